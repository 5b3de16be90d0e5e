/*
 * Paints a tree of display objects onto a cairo context. A Walker holds the current device matrix
 * and colour transform: drawPlain() sets them and calls the object's drawContent(), which calls
 * back into drawChild() and paintRaster(), and then restores them for the next sibling. Objects
 * with filters or cacheAsBitmap take a detour through an offscreen layer, which is stored in the
 * object's renderCache() and reused while its content version and scale or rotation stay the same.
 * render() prepares the background and root matrix for a whole stage, while drawObject() starts
 * the same walk at a single object.
 */
#include "platform/display/Compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/display/DisplayObject.h"
#include "platform/display/Filters.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {

// Larger isolated layers are clipped to the target (plus the filter margin).
constexpr int MAX_LAYER = 4096;

// The order matches cairo's own fields xx, yx, xy, yy, x0, y0; the initialiser is positional, so
// it must not be rearranged.
cairo_matrix_t toCairo(const Matrix& m) {
    return cairo_matrix_t{m.a, m.b, m.c, m.d, m.tx, m.ty};
}

// The bitmap cache of a cacheAsBitmap object.
struct BitmapCache {
    cairo_surface_t* surface = nullptr;
    std::uint64_t version = 0;
    // Only the linear part of the matrix is a key. Translation is left out so that a moving object
    // can reuse its layer.
    double a = 0, b = 0, c = 0, d = 0;
    double relX = 0, relY = 0;  // device origin relative to the matrix translation
    // The entry owns the surface, which is released when the object's cache is reset or replaced.
    ~BitmapCache() {
        if (surface) cairo_surface_destroy(surface);
    }
};

class Walker final : public DrawContext {
  public:
    Walker(cairo_t* cr, int width, int height, Compositor::Stats* stats)
        : cr_(cr), width_(width), height_(height), stats_(stats) {}

    // Sets the matrix again on each call, because drawing a child or a raster leaves another one
    // on the shared context. Content that draws on its own after a child must call this again.
    cairo_t* cairo() override {
        cairo_matrix_t m = toCairo(m_);
        cairo_set_matrix(cr_, &m);
        return cr_;
    }
    const Matrix& matrix() const override { return m_; }
    const ColorTransform& colorTransform() const override { return ct_; }

    void drawChild(const DisplayObject& child) override {
        if (!child.visible()) return;
        ColorTransform own = child.colorTransform();
        own.alphaMultiplier *= child.alpha();
        ColorTransform ct = ct_.after(own);
        // A positive alpha offset can make an object visible even with a multiplier of 0, so both
        // are tested before the whole subtree is skipped.
        if (ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0) return;
        drawNode(child, m_.after(child.localMatrix()), ct);
    }

    void paintRaster(cairo_surface_t* raster, double originX, double originY, double rsx,
                     double rsy, bool smooth) override {
        if (!raster) return;
        int rw = cairo_image_surface_get_width(raster), rh = cairo_image_surface_get_height(raster);
        // Plain alpha is applied while painting, so a fade needs no recoloured copy of the raster.
        double alpha = std::clamp(ct_.alphaMultiplier, 0.0, 1.0);
        // True when one raster pixel covers exactly one device pixel, for example a raster of 2
        // pixels per unit under a matrix with a = d = 2. A mirrored matrix has a negative a or d
        // and is resampled instead.
        bool direct =
            m_.isAxisAligned() && std::abs(m_.a - rsx) < 1e-6 && std::abs(m_.d - rsy) < 1e-6;
        double dx = 0, dy = 0;
        if (direct) {
            // Snaps to whole pixels: a = 2, originX = 3.2 and tx = 10.5 give 16.9, painted at 17.
            dx = std::round(m_.a * originX + m_.tx);
            dy = std::round(m_.d * originY + m_.ty);
            if (dx >= width_ || dy >= height_ || dx + rw <= 0 || dy + rh <= 0) return;
        } else {
            // Dividing by the raster scale turns pixels into own units before mapping, so the box
            // can be tested against the target.
            Rect dev = m_.mapRect(Rect{originX, originY, rw / rsx, rh / rsy});
            if (!dev.intersects(Rect{0, 0, double(width_), double(height_)})) return;
        }
        cairo_surface_t* source = raster;
        cairo_surface_t* tinted = nullptr;
        if (!ct_.isAlphaOnly()) {
            ColorTransform colours = ct_;
            // The multiplier is taken out of the copy because it is applied at paint time below;
            // leaving it in would apply it twice.
            colours.alphaMultiplier = 1;
            source = tinted = filters::transformed(raster, colours);
        }
        if (direct) {
            // dx and dy are already device pixels, so no matrix may act on them.
            cairo_identity_matrix(cr_);
            cairo_set_source_surface(cr_, source, dx, dy);
        } else {
            cairo_matrix_t m = toCairo(m_);
            cairo_set_matrix(cr_, &m);
            cairo_translate(cr_, originX, originY);
            // Undoes the raster scale: 200 pixels at 2 per unit cover 100 units.
            cairo_scale(cr_, 1 / rsx, 1 / rsy);
            cairo_set_source_surface(cr_, source, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr_),
                                     smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        }
        if (alpha >= 1) {
            cairo_paint(cr_);
        } else {
            cairo_paint_with_alpha(cr_, alpha);
        }
        // The context's source pattern holds its own reference to the surface, so ours can be
        // dropped here.
        if (tinted) cairo_surface_destroy(tinted);
    }

    // Draws an object whose device matrix and colour transform are already known.
    void drawNode(const DisplayObject& o, const Matrix& m, const ColorTransform& ct) {
        // The clip is set in the object's own space but lies outside any layer, so it also cuts
        // off glow or blur that spreads past it, and a kept layer holds the unclipped content. The
        // save and restore pair stops it from reaching siblings.
        if (const auto& clip = o.clipRect()) {
            cairo_save(cr_);
            cairo_matrix_t cm = toCairo(m);
            cairo_set_matrix(cr_, &cm);
            cairo_rectangle(cr_, clip->x, clip->y, clip->width, clip->height);
            cairo_clip(cr_);
            drawUnclipped(o, m, ct);
            cairo_restore(cr_);
            return;
        }
        drawUnclipped(o, m, ct);
    }

    void drawUnclipped(const DisplayObject& o, const Matrix& m, const ColorTransform& ct) {
        if (!o.filters().empty() || o.cacheAsBitmap()) {
            drawIsolated(o, m, ct);
            return;
        }
        if (o.renderCache()) o.renderCache().reset();  // no longer filtered or cached
        drawPlain(o, m, ct);
    }

    // Ignores the object's own visibility, clip and filters. drawIsolated() relies on this: going
    // through drawNode() for the same object would isolate it again without end.
    void drawPlain(const DisplayObject& o, const Matrix& m, const ColorTransform& ct) {
        Matrix savedM = m_;
        ColorTransform savedCt = ct_;
        m_ = m;
        ct_ = ct;
        if (stats_) ++stats_->objectsDrawn;
        o.drawContent(*this);
        m_ = savedM;
        ct_ = savedCt;
    }

  private:
    // Draws the object alone into a layer, runs its filters, and composites the layer.
    void drawIsolated(const DisplayObject& o, const Matrix& m, const ColorTransform& ct) {
        double sx = m.scaleX(), sy = m.scaleY();
        // Filtered objects keep their filtered layer as cached ones do, so a sliding cover or
        // a glowing character is filtered again only when it changes.
        auto* cache = static_cast<BitmapCache*>(o.renderCache().get());
        // The colour transform is not part of the key, since composite() applies it afresh each
        // time; fading or tinting an object therefore reuses its layer.
        if (cache && cache->surface && cache->version == o.contentVersion() && cache->a == m.a &&
            cache->b == m.b && cache->c == m.c && cache->d == m.d) {
            composite(cache->surface, std::round(m.tx + cache->relX),
                      std::round(m.ty + cache->relY), ct);
            return;
        }
        Rect content = o.contentBounds();
        if (content.isEmpty()) return;
        // Filters run one after another on the same layer, so their margins add up.
        double mx = 0, my = 0;
        for (const auto& f : o.filters()) {
            mx += filters::marginX(f, sx);
            my += filters::marginY(f, sy);
        }
        Rect dev = m.mapRect(content);
        dev = Rect{dev.x - mx, dev.y - my, dev.width + 2 * mx, dev.height + 2 * my};
        bool keep = dev.width <= MAX_LAYER && dev.height <= MAX_LAYER;
        if (!keep) {
            // Too large to keep: only what can reach the target is drawn.
            double l = std::max(dev.x, -mx), t = std::max(dev.y, -my);
            // With a target 800 wide and a margin of 10, the layer covers at most -10 to 810. The
            // extra strip lets content just outside the target still spread into view.
            double r = std::min(dev.right(), width_ + mx), b = std::min(dev.bottom(), height_ + my);
            if (r <= l || b <= t) return;
            dev = Rect{l, t, r - l, b - t};
        }
        // Grows the box outward to whole pixels: 10.3 to 20.2 becomes a start of 10 and a width of
        // 11. That rounding can exceed the limit by a pixel, hence the min.
        int ox = int(std::floor(dev.x)), oy = int(std::floor(dev.y));
        int w = std::min(MAX_LAYER, int(std::ceil(dev.right())) - ox);
        int h = std::min(MAX_LAYER, int(std::ceil(dev.bottom())) - oy);
        if (w <= 0 || h <= 0) return;
        cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* lcr = cairo_create(layer);
        {
            Walker inner(lcr, w, h, stats_);
            // Shifts device position (ox, oy) to the layer's pixel (0, 0). The identity colour
            // transform keeps the layer neutral, because composite() adds the real one afterwards.
            inner.drawPlain(o, Matrix::translation(-ox, -oy).after(m), ColorTransform{});
        }
        cairo_destroy(lcr);
        // Pending cairo drawing has to reach the pixels before the filters work on the layer.
        cairo_surface_flush(layer);
        for (const auto& f : o.filters()) filters::apply(layer, f, sx, sy);
        if (stats_) ++stats_->layersDrawn;
        composite(layer, ox, oy, ct);
        // The layer passes to the cache entry, or is destroyed here. A cropped layer is not kept
        // because its contents depend on where the object stood.
        if (keep) {
            auto entry = std::make_shared<BitmapCache>();
            entry->surface = layer;
            entry->version = o.contentVersion();
            entry->a = m.a;
            entry->b = m.b;
            entry->c = m.c;
            entry->d = m.d;
            // With tx = 100.4 and ox = 95 this stores -5.4; after a move to tx = 110.4 the cached
            // layer is placed at 105.
            entry->relX = ox - m.tx;
            entry->relY = oy - m.ty;
            o.renderCache() = entry;
        } else {
            cairo_surface_destroy(layer);
        }
    }

    // Under an identity matrix and a raster scale of 1, paintRaster() takes its direct path, so
    // the layer is copied pixel for pixel with only the colour transform applied.
    void composite(cairo_surface_t* layer, double x, double y, const ColorTransform& ct) {
        Matrix saved = m_;
        ColorTransform savedCt = ct_;
        m_ = Matrix{};
        ct_ = ct;
        paintRaster(layer, x, y, 1, 1, false);
        m_ = saved;
        ct_ = savedCt;
    }

    cairo_t* cr_;
    int width_, height_;
    Compositor::Stats* stats_;
    Matrix m_;
    ColorTransform ct_;
};

// Only image surfaces can report their size this way. For other targets the limit stands in as the
// extent used for culling and for cropping large layers.
int targetWidth(cairo_t* cr) {
    cairo_surface_t* s = cairo_get_target(cr);
    return cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE ? cairo_image_surface_get_width(s)
                                                                 : MAX_LAYER;
}
int targetHeight(cairo_t* cr) {
    cairo_surface_t* s = cairo_get_target(cr);
    return cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE ? cairo_image_surface_get_height(s)
                                                                 : MAX_LAYER;
}

}  // namespace

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

// Sizes below 1 become 1. An unchanged size keeps the surface and its old pixels; otherwise the
// surface is replaced and earlier data() and surface() pointers become invalid.
void Image::resize(int w, int h) {
    w = std::max(1, w);
    h = std::max(1, h);
    if (surface_ && w == width_ && h == height_) return;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    width_ = w;
    height_ = h;
    stride_ = cairo_image_surface_get_stride(surface_);
}

const std::uint8_t* Image::data() const {
    return surface_ ? cairo_image_surface_get_data(surface_) : nullptr;
}

std::uint32_t Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::uint32_t p;
    // Copies the bytes rather than casting the pointer, which avoids alignment and aliasing
    // trouble.
    std::memcpy(&p, data() + y * stride_ + x * 4, 4);
    std::uint32_t a = p >> 24;
    // Opaque pixels need no conversion, and alpha 0 would divide by zero below.
    if (a == 255 || a == 0) return a ? p : 0;
    // Divides by alpha with rounding: a stored 64 at alpha 128 becomes (16320 + 64) / 128 = 128.
    auto un = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

bool Image::writePng(const std::string& path) const {
    return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

const Image& Compositor::render(const Stage& stage, int widthPx, int heightPx) {
    image_.resize(widthPx, heightPx);
    stats_ = Stats{};
    cairo_t* cr = cairo_create(image_.surface_);

    // The stage's content mapped onto the image as the scale mode maps it onto a window.
    Matrix root;
    double sx = image_.width_ / stage.stageWidth(), sy = image_.height_ / stage.stageHeight();
    switch (stage.scaleMode()) {
        case Stage::ScaleMode::ExactFit:
            root = Matrix::scaling(sx, sy);
            break;
        case Stage::ScaleMode::ShowAll:
        case Stage::ScaleMode::NoBorder: {
            // An 800 x 600 stage on a 1600 x 900 image has sx = 2 and sy = 1.5. ShowAll takes 1.5
            // and leaves 200 pixels on each side; NoBorder takes 2 and cuts 150 pixels from the
            // top and bottom.
            double s = stage.scaleMode() == Stage::ScaleMode::ShowAll ? std::min(sx, sy)
                                                                      : std::max(sx, sy);
            root = Matrix{s,
                          0,
                          0,
                          s,
                          (image_.width_ - stage.stageWidth() * s) / 2,
                          (image_.height_ - stage.stageHeight() * s) / 2};
            break;
        }
        case Stage::ScaleMode::NoScale:
            break;
    }
    std::uint32_t bg = stage.backgroundColor();
    // The image is reused between frames, so the background must replace old pixels instead of
    // blending with them. OVER is restored before any object is drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (stage.scaleMode() == Stage::ScaleMode::ShowAll) {
        // Black bars beside a letterboxed stage, and nothing of the stage drawn on them.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        const Rect inside = root.mapRect(Rect{0, 0, stage.stageWidth(), stage.stageHeight()});
        // Whole-pixel edges keep the clip from blending a soft seam between the bars and the
        // stage.
        const double l = std::round(inside.x), t = std::round(inside.y);
        cairo_rectangle(cr, l, t, std::round(inside.right()) - l, std::round(inside.bottom()) - t);
        cairo_clip(cr);
    }
    cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                         (bg & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Walker walker(cr, image_.width_, image_.height_, &stats_);
    // Starts at drawPlain(), so the stage's own alpha, visibility and filters are not consulted.
    walker.drawPlain(stage, root, ColorTransform{});
    cairo_destroy(cr);
    // Needed before callers read the pixels directly through data().
    cairo_surface_flush(image_.surface_);
    return image_;
}

// The walk sets absolute matrices, so one already on the context is replaced, not combined;
// toDevice must carry the full mapping. The context is left with whatever matrix was set last.
void Compositor::drawObject(cairo_t* cr, const DisplayObject& object, const Matrix& toDevice,
                            const ColorTransform& ct, bool ownTransform) {
    Walker walker(cr, targetWidth(cr), targetHeight(cr), nullptr);
    if (!ownTransform) {
        walker.drawNode(object, toDevice, ct);
        return;
    }
    if (!object.visible()) return;
    ColorTransform own = object.colorTransform();
    own.alphaMultiplier *= object.alpha();
    walker.drawNode(object, toDevice.after(object.localMatrix()), ct.after(own));
}

}  // namespace tw
