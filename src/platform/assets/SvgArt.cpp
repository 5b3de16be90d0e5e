/*
 * Turns parsed SVG into pixels for the display tree and answers hit tests on it. A document owns
 * the librsvg handle and measures elements in user units; a vector art shares that document, keeps
 * the ink bounds of one element and rasterises it on demand into a cache keyed by scale. The
 * display objects draw by asking that cache for the raster at the context's current scale, so one
 * art can serve many of them. Hit tests use the same cache at scale 1.
 */
#include "platform/assets/SvgArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

#include "platform/display/Compositor.h"

namespace tw {

namespace {
// Rasters kept per art; scales beyond this drop the older ones.
constexpr std::size_t MAX_SCALES = 6;

// librsvg names an element by a fragment such as "#door", while ids are kept here without the "#".
std::string elementRef(const std::string& id) {
    return id.empty() ? std::string() : "#" + id;
}
}  // namespace

// Takes over the caller's reference to the handle, which the destructor gives back. Without a
// viewBox the pixel size is used with its origin at 0, 0; if neither is known, the rectangle keeps
// its default.
SvgDocument::SvgDocument(RsvgHandle* handle) : handle_(handle) {
    gboolean hasW = FALSE, hasH = FALSE, hasViewBox = FALSE;
    RsvgLength w{}, h{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle_, &hasW, &w, &hasH, &h, &hasViewBox, &vb);
    if (hasViewBox) {
        viewBox_ = Rect{vb.x, vb.y, vb.width, vb.height};
    } else {
        double pw = 0, ph = 0;
        if (rsvg_handle_get_intrinsic_size_in_pixels(handle_, &pw, &ph))
            viewBox_ = Rect{0, 0, pw, ph};
    }
}

SvgDocument::~SvgDocument() {
    g_object_unref(handle_);
}

std::shared_ptr<SvgDocument> SvgDocument::loadFile(const std::string& path, std::string* error) {
    GError* err = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!h) {
        if (error) *error = err ? err->message : "cannot read " + path;
        if (err) g_error_free(err);
        return nullptr;
    }
    return std::shared_ptr<SvgDocument>(new SvgDocument(h));
}

std::shared_ptr<SvgDocument> SvgDocument::loadData(const std::string& svg, std::string* error) {
    GError* err = nullptr;
    RsvgHandle* h =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!h) {
        if (error) *error = err ? err->message : "cannot parse SVG";
        if (err) g_error_free(err);
        return nullptr;
    }
    return std::shared_ptr<SvgDocument>(new SvgDocument(h));
}

// The empty id stands for the whole document, so it is present without asking librsvg.
bool SvgDocument::hasElement(const std::string& id) const {
    if (id.empty()) return true;
    return rsvg_handle_has_sub(handle_, elementRef(id).c_str());
}

Rect SvgDocument::inkBounds(const std::string& id) const {
    // A viewport equal to the viewBox makes one user unit one cairo unit at the origin.
    RsvgRectangle viewport{viewBox_.x, viewBox_.y, viewBox_.width, viewBox_.height};
    RsvgRectangle ink{}, logical{};
    GError* err = nullptr;
    std::string ref = elementRef(id);
    if (!rsvg_handle_get_geometry_for_layer(handle_, id.empty() ? nullptr : ref.c_str(), &viewport,
                                            &ink, &logical, &err)) {
        if (err) g_error_free(err);
        return Rect{};
    }
    return Rect{ink.x, ink.y, ink.width, ink.height};
}

// The bounds are measured once here, so the document must not be null. An element that cannot be
// measured gets a default rectangle.
VectorArt::VectorArt(std::shared_ptr<SvgDocument> document, std::string id)
    : document_(std::move(document)), id_(std::move(id)) {
    bounds_ = document_->inkBounds(id_);
}

VectorArt::~VectorArt() {
    for (auto& [key, r] : rasters_)
        if (r.surface) cairo_surface_destroy(r.surface);
}

// Scales are rounded to four decimals for the key, so 1.5 and 1.50001 both give 15000 and share a
// raster. The returned reference lasts only until a later call empties the cache, so use it at
// once.
const VectorArt::Raster& VectorArt::rasterAt(double sx, double sy) const {
    auto key = std::make_pair(std::lround(sx * 10000), std::lround(sy * 10000));
    if (auto it = rasters_.find(key); it != rasters_.end()) return it->second;
    // A seventh scale empties the whole cache, not just its oldest entry; the surfaces must be
    // destroyed first because the map does not own them.
    if (rasters_.size() >= MAX_SCALES) {
        for (auto& [k, r] : rasters_)
            if (r.surface) cairo_surface_destroy(r.surface);
        rasters_.clear();
    }
    Raster r;
    if (!bounds_.isEmpty() && sx > 0 && sy > 0) {
        // The edges are widened to whole device pixels. With x 1.3, width 2 and sx 2, the left
        // edge 2.6 becomes 2 and the right edge 6.6 becomes 7, giving 5 pixels and an originX of
        // 1.
        double left = std::floor(bounds_.x * sx), top = std::floor(bounds_.y * sy);
        int w = std::max(1, int(std::ceil(bounds_.right() * sx) - left));
        int h = std::max(1, int(std::ceil(bounds_.bottom() * sy) - top));
        r.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        r.originX = left / sx;
        r.originY = top / sy;
        cairo_t* cr = cairo_create(r.surface);
        // Cairo applies the later call first: a user point is scaled, then shifted so that the
        // raster's corner lands on pixel 0, 0.
        cairo_translate(cr, -left, -top);
        cairo_scale(cr, sx, sy);
        const Rect& vb = document_->viewBox();
        RsvgRectangle viewport{vb.x, vb.y, vb.width, vb.height};
        std::string ref = elementRef(id_);
        GError* err = nullptr;
        if (id_.empty()) {
            rsvg_handle_render_document(document_->handle(), cr, &viewport, &err);
        } else {
            rsvg_handle_render_layer(document_->handle(), cr, ref.c_str(), &viewport, &err);
        }
        if (err) g_error_free(err);
        cairo_destroy(cr);
        cairo_surface_flush(r.surface);
    }
    // Empty bounds or a scale of zero or less are cached too, as an entry with a null surface.
    return rasters_.emplace(key, r).first->second;
}

bool VectorArt::covers(Point p) const {
    if (!bounds_.contains(p.x, p.y)) return false;
    const Raster& r = rasterAt(1, 1);
    if (!r.surface) return false;
    // At scale 1 a user unit is one pixel, so the distance from the raster's origin is the pixel
    // index. A point on the far edge can fall one past the end, hence the range check.
    int x = int(std::floor(p.x - r.originX)), y = int(std::floor(p.y - r.originY));
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(r.surface) ||
        y >= cairo_image_surface_get_height(r.surface))
        return false;
    const unsigned char* data = cairo_image_surface_get_data(r.surface);
    int stride = cairo_image_surface_get_stride(r.surface);
    std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    // ARGB32 keeps alpha in the top byte of a native 32-bit word, so even a faintly opaque pixel
    // counts as a hit.
    return (px >> 24) != 0;
}

SvgArt::SvgArt(std::shared_ptr<const VectorArt> art) : art_(std::move(art)) {}

Rect SvgArt::contentBounds() const {
    return art_ ? art_->bounds() : Rect{};
}

bool SvgArt::hitTestLocal(Point local, bool shapeFlag) const {
    if (!art_) return false;
    if (!shapeFlag) return art_->bounds().contains(local.x, local.y);
    return art_->covers(local);
}

void SvgArt::drawContent(DrawContext& ctx) const {
    if (!art_) return;
    const Matrix& m = ctx.matrix();
    double sx = m.scaleX(), sy = m.scaleY();
    if (sx <= 0 || sy <= 0) return;
    const auto& r = art_->rasterAt(sx, sy);
    ctx.paintRaster(r.surface, r.originX, r.originY, sx, sy, true);
}

ArtGroup::ArtGroup(std::vector<std::shared_ptr<DisplayObject>> parts) : parts_(std::move(parts)) {}

Rect ArtGroup::contentBounds() const {
    Rect r;
    for (const auto& p : parts_) r = r.united(p->localMatrix().mapRect(p->contentBounds()));
    return r;
}

// Each part has its own matrix, so the point goes through its inverse before the part tests its
// shape. Without the shape flag, the united box of the parts decides, gaps included.
bool ArtGroup::hitTestLocal(Point local, bool shapeFlag) const {
    if (!shapeFlag) return contentBounds().contains(local.x, local.y);
    for (const auto& p : parts_)
        if (p->hitTestLocal(p->localMatrix().inverted().apply(local), true)) return true;
    return false;
}

void ArtGroup::drawContent(DrawContext& ctx) const {
    for (const auto& p : parts_) ctx.drawChild(*p);
}

}  // namespace tw
