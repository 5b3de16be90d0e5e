/*
 * Lays out text with Pango, edits it for typed input and draws it through a cached Cairo image.
 * Changes to text, format or size run relayout(), which measures the text, resizes an auto-sized
 * box and raises a version number. drawContent() keeps its image until that version, the scale or
 * the resulting text colour differs. All fields share one Pango context, whose matrix is altered
 * by drawing and reset by measuring.
 */
#include "platform/display/TextField.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/display/Compositor.h"

namespace tw {

namespace {
constexpr double GUTTER = 2;

// One layout context for every field: 72 dpi so that font sizes are content units, and
// unhinted metrics so that a text measures the same at every scale.
PangoContext* sharedContext() {
    // Built on first use and kept for the life of the process. Every field's layout hangs on it,
    // so a change to its options affects them all.
    static PangoContext* ctx = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        pango_cairo_context_set_resolution(c, 72);
        cairo_font_options_t* opts = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, opts);
        cairo_font_options_destroy(opts);
        return c;
    }();
    return ctx;
}
}  // namespace

// Owns both the Pango layout and the image, and releases them with the field. Width and height are
// in content units, without the gutter.
struct TextField::Layout {
    PangoLayout* layout = nullptr;
    double textWidth = 0, textHeight = 0;
    int lines = 0;
    std::uint64_t version = 0;
    // The last raster made for drawing.
    cairo_surface_t* raster = nullptr;
    double rasterSx = 0, rasterSy = 0;
    std::uint64_t rasterVersion = 0;
    std::uint32_t rasterColor = 0;
    ~Layout() {
        if (layout) g_object_unref(layout);
        if (raster) cairo_surface_destroy(raster);
    }
};

TextField::TextField() {
    // Creates layout_, which the getters and drawContent() dereference without a check.
    relayout();
}
TextField::~TextField() = default;

void TextField::setText(std::string text) {
    // Setting the same text costs no layout. CHANGE is not sent from here, only from the two
    // typing methods.
    if (text == text_) return;
    text_ = std::move(text);
    relayout();
}
void TextField::appendText(const std::string& text) {
    setText(text_ + text);
}
void TextField::setFormat(const TextFormat& format) {
    format_ = format;
    relayout();
}
void TextField::setTextColor(std::uint32_t rgb) {
    format_.color = rgb;
    // Colour does not affect measurements, so no relayout is needed; drawContent() compares the
    // colour itself.
    invalidateContent();
}
void TextField::setSize(double width, double height) {
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    // With auto-size on, relayout() overrides the height given here, and the width too unless word
    // wrap is on.
    relayout();
}
void TextField::setMultiline(bool on) {
    multiline_ = on;
    relayout();
}
void TextField::setWordWrap(bool on) {
    wordWrap_ = on;
    relayout();
}
void TextField::setAutoSize(AutoSize mode) {
    autoSize_ = mode;
    relayout();
}
void TextField::setBackground(bool on, std::uint32_t rgb) {
    background_ = on;
    backgroundColor_ = rgb;
    invalidateContent();
}
void TextField::setBorder(bool on, std::uint32_t rgb) {
    border_ = on;
    borderColor_ = rgb;
    invalidateContent();
}

double TextField::textWidth() const {
    return layout().textWidth;
}
double TextField::textHeight() const {
    return layout().textHeight;
}
int TextField::numLines() const {
    return layout().lines;
}

// Typed text goes at the end; there is no caret position.
void TextField::insertTyped(const std::string& utf8) {
    std::string add = utf8;
    if (!multiline_) std::erase(add, '\n');
    // The limit binds typed text only, as setText() stores what it is given. Zero or less means no
    // limit.
    if (maxChars_ > 0) {
        // Count code points, not bytes.
        auto count = [](const std::string& s) {
            // Bytes of the form 10xxxxxx continue a character, so they are not counted: C3 A9 is
            // two bytes but one code point.
            return std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; });
        };
        while (!add.empty() && count(text_) + count(add) > maxChars_) {
            do add.pop_back();
            while (!add.empty() && (add.back() & 0xC0) == 0x80);
            if (!add.empty() && (static_cast<unsigned char>(add.back()) & 0xC0) == 0xC0)
                add.pop_back();
        }
    }
    // When nothing is left to add, no CHANGE is sent.
    if (add.empty()) return;
    setText(text_ + add);
    Event change(Event::CHANGE, true);
    dispatchEvent(change);
}

// Removes one whole code point, the continuation bytes first and then the lead byte. From 61 C3 A9
// it drops A9 and C3 and leaves 61. Empty text sends no CHANGE.
void TextField::deleteBackward() {
    if (text_.empty()) return;
    std::string t = text_;
    while (!t.empty() && (t.back() & 0xC0) == 0x80) t.pop_back();
    if (!t.empty()) t.pop_back();
    setText(t);
    Event change(Event::CHANGE, true);
    dispatchEvent(change);
}

void TextField::relayout() {
    if (!layout_) layout_ = std::make_unique<Layout>();
    Layout& l = *layout_;
    if (!l.layout) l.layout = pango_layout_new(sharedContext());
    // Measure in content units whatever scale the last drawing left on the shared context.
    pango_context_set_matrix(sharedContext(), nullptr);
    // Makes the layout drop what it worked out under the previous matrix.
    pango_layout_context_changed(l.layout);
    PangoFontDescription* desc = pango_font_description_from_string(format_.font.c_str());
    // Replaces any size named in the font string, and is never below 1 unit. Bold and italic below
    // are only added, so a style in the font string stays when the flags are off.
    pango_font_description_set_absolute_size(desc, std::max(1.0, format_.size) * PANGO_SCALE);
    if (format_.bold) pango_font_description_set_weight(desc, PANGO_WEIGHT_BOLD);
    if (format_.italic) pango_font_description_set_style(desc, PANGO_STYLE_ITALIC);
    pango_layout_set_font_description(l.layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(l.layout, text_.c_str(), -1);
    pango_layout_set_spacing(l.layout, static_cast<int>(format_.leading * PANGO_SCALE));
    // The wrap width is the box less both gutters, so a box of 100 wraps at 96; -1 turns wrapping
    // off.
    pango_layout_set_width(
        l.layout,
        wordWrap_ ? static_cast<int>(std::max(1.0, width_ - 2 * GUTTER) * PANGO_SCALE) : -1);
    pango_layout_set_wrap(l.layout, PANGO_WRAP_WORD_CHAR);
    PangoRectangle logical;
    pango_layout_get_extents(l.layout, nullptr, &logical);
    l.textWidth = double(logical.width) / PANGO_SCALE;
    l.textHeight = double(logical.height) / PANGO_SCALE;
    l.lines = pango_layout_get_line_count(l.layout);

    if (autoSize_ != AutoSize::None) {
        double oldWidth = width_;
        if (!wordWrap_) width_ = l.textWidth + 2 * GUTTER;
        height_ = l.textHeight + 2 * GUTTER;
        // Keeps the centre or the right edge in place, for an unscaled field. With x 10, width 100
        // and text 56 wide, the new width is 60: Center moves x to 30 and the middle stays at 60,
        // Right moves x to 50 and the edge stays at 110.
        if (autoSize_ == AutoSize::Center) setX(x() + (oldWidth - width_) / 2);
        if (autoSize_ == AutoSize::Right) setX(x() + (oldWidth - width_));
    }
    // Alignment is applied when drawing, inside the box.
    ++l.version;
    invalidateContent();
}

const TextField::Layout& TextField::layout() const {
    return *layout_;
}

// The entire box takes the pointer, gaps between letters included.
bool TextField::hitTestLocal(Point local, bool) const {
    return Rect{0, 0, width_, height_}.contains(local.x, local.y);
}

void TextField::drawContent(DrawContext& ctx) const {
    Layout& l = *layout_;
    const Matrix& m = ctx.matrix();
    double sx = m.scaleX(), sy = m.scaleY();
    // A box or scale without extent has no pixels to make an image from.
    if (sx <= 0 || sy <= 0 || width_ <= 0 || height_ <= 0) return;
    const ColorTransform& ct = ctx.colorTransform();
    ColorTransform colourOnly = ct;
    // Alpha stays out of the image and its key, so a change of the alpha multiplier alone reuses
    // the image.
    colourOnly.alphaMultiplier = 1;
    std::uint32_t color = colourOnly.apply(0xFF000000u | format_.color);
    if (!l.raster || l.rasterVersion != l.version || l.rasterSx != sx || l.rasterSy != sy ||
        l.rasterColor != color) {
        if (l.raster) cairo_surface_destroy(l.raster);
        // Rounded up so that a partly covered last pixel is kept: 33.4 units at scale 1 need 34
        // pixels.
        int w = std::max(1, int(std::ceil(width_ * sx))),
            h = std::max(1, int(std::ceil(height_ * sy)));
        l.raster = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(l.raster);
        cairo_scale(cr, sx, sy);
        if (background_) {
            std::uint32_t bg = colourOnly.apply(0xFF000000u | backgroundColor_);
            cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                                 (bg & 0xFF) / 255.0);
            cairo_paint(cr);
        }
        if (border_) {
            std::uint32_t bc = colourOnly.apply(0xFF000000u | borderColor_);
            cairo_set_source_rgb(cr, ((bc >> 16) & 0xFF) / 255.0, ((bc >> 8) & 0xFF) / 255.0,
                                 (bc & 0xFF) / 255.0);
            // One pixel wide at the horizontal scale, and inset by half of that so the stroke is
            // not clipped at the box edge. At scale 2 the line is 0.5 units wide and starts at
            // 0.25.
            double lw = 1 / sx;
            cairo_set_line_width(cr, lw);
            cairo_rectangle(cr, lw / 2, lw / 2, width_ - lw, height_ - lw);
            cairo_stroke(cr);
        }
        double dx = GUTTER;
        double room = width_ - 2 * GUTTER;
        // An unwrapped layout has no width to align in, so the block is shifted by hand. With a
        // box of 100 and text 56 wide the room is 96: Center gives 2 + 20 = 22, Right gives 2 + 40
        // = 42. Pango's own alignment then only arranges the lines within the block.
        if (format_.align == TextFormat::Align::Center) dx += (room - l.textWidth) / 2;
        if (format_.align == TextFormat::Align::Right) dx += room - l.textWidth;
        pango_layout_set_alignment(l.layout,
                                   format_.align == TextFormat::Align::Center  ? PANGO_ALIGN_CENTER
                                   : format_.align == TextFormat::Align::Right ? PANGO_ALIGN_RIGHT
                                                                               : PANGO_ALIGN_LEFT);
        if (pango_layout_get_width(l.layout) > 0) dx = GUTTER;  // wrapped: pango aligns
        cairo_move_to(cr, dx, GUTTER);
        cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             (color & 0xFF) / 255.0);
        // Gives the shared context this image's scale, so glyphs are rendered at their final size.
        // It stays set afterwards, which is why relayout() clears the matrix before measuring.
        pango_cairo_update_context(cr, sharedContext());
        pango_layout_context_changed(l.layout);
        pango_cairo_show_layout(cr, l.layout);
        cairo_destroy(cr);
        l.rasterSx = sx;
        l.rasterSy = sy;
        l.rasterVersion = l.version;
        l.rasterColor = color;
    }
    ctx.paintRaster(l.raster, 0, 0, sx, sy, true);
}

}  // namespace tw
