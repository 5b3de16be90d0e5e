/*
 * Keeps pixels in a cairo image surface that is changed in two ways: through cairo drawing calls
 * and by direct writes to its memory. Direct access needs a flush before it and, after writing,
 * markDirty(), while the drawing calls only raise the version. The single-pixel accessors convert
 * colours between the callers' plain form and the premultiplied stored form. The display object at
 * the end shares such an image and paints, measures and hit-tests it.
 */
#include "platform/display/Bitmap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/display/Compositor.h"

namespace tw {

namespace {
// Adding 127 before the division rounds to the nearest value. 0x80FF0000 has alpha 128, so red
// becomes (255 * 128 + 127) / 255 = 128 and the result is 0x80800000.
std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
           mul(argb & 0xFF);
}
// Alpha 0 returns early because it cannot be a divisor, and its colour is already lost. 0x80800000
// gives red (128 * 255 + 64) / 128 = 255; the cap handles stored components larger than their
// alpha.
std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}
}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : width_(std::max(1, width)), height_(std::max(1, height)), transparent_(transparent) {
    surface_ = cairo_image_surface_create(transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                          width_, height_);
    fillRect(rect(), transparent ? fillColor : (fillColor | 0xFF000000u));
}

BitmapData::~BitmapData() {
    cairo_surface_destroy(surface_);
}

std::uint32_t* BitmapData::pixelRow(int y) {
    if (y < 0 || y >= height_) return nullptr;
    // Drawing cairo has queued lands before the caller reads or writes the row.
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    if (!data) return nullptr;
    // Rows are a stride apart in bytes, which may be more than the width times 4.
    return reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface_));
}

void BitmapData::markDirty() {
    cairo_surface_mark_dirty(surface_);
    bumpVersion();
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::uint32_t p;
    std::memcpy(&p, data + y * stride + x * 4, 4);
    // The fourth byte of an RGB24 pixel is undefined, so full alpha is put in.
    if (!transparent_) return p | 0xFF000000u;
    return unpremultiply(p);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    std::uint32_t p = transparent_ ? premultiply(argb) : (argb | 0xFF000000u);
    std::memcpy(data + y * stride + x * 4, &p, 4);
    markDirty();
}

void BitmapData::fillRect(const Rect& r, std::uint32_t argb) {
    cairo_t* cr = cairo_create(surface_);
    // SOURCE replaces pixels instead of blending, so filling with 0 clears a transparent image.
    // The colour goes in unpremultiplied, as cairo expects.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    double a = transparent_ ? ((argb >> 24) & 0xFF) / 255.0 : 1.0;
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                          (argb & 0xFF) / 255.0, a);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    bumpVersion();
}

void BitmapData::draw(const DisplayObject& source, const Matrix& matrix,
                      const ColorTransform* colorTransform) {
    cairo_t* cr = cairo_create(surface_);
    Compositor::drawObject(cr, source, matrix, colorTransform ? *colorTransform : ColorTransform{},
                           false);
    cairo_destroy(cr);
    bumpVersion();
}

void BitmapData::copyPixels(const BitmapData& source, const Rect& sourceRect, Point destPoint) {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset puts the rectangle's corner on destPoint: for a corner at (10, 5) and a
    // destination of (30, 20) the source's origin lies at (20, 15). Parts of the rectangle outside
    // the source are written as empty pixels, not skipped.
    cairo_set_source_surface(cr, source.surface_, destPoint.x - sourceRect.x,
                             destPoint.y - sourceRect.y);
    cairo_rectangle(cr, destPoint.x, destPoint.y, sourceRect.width, sourceRect.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    bumpVersion();
}

void BitmapData::colorTransform(const Rect& r, const ColorTransform& ct) {
    // Partly covered pixels are included and the range is clipped to the image: x from 1.5 to 3.5
    // covers pixels 1, 2 and 3.
    int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
    int x1 = std::min(width_, int(std::ceil(r.right()))),
        y1 = std::min(height_, int(std::ceil(r.bottom())));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            std::uint32_t c = ct.apply(getPixel32(x, y));
            cairo_surface_flush(surface_);
            unsigned char* data = cairo_image_surface_get_data(surface_);
            std::uint32_t p = transparent_ ? premultiply(c) : (c | 0xFF000000u);
            std::memcpy(data + y * cairo_image_surface_get_stride(surface_) + x * 4, &p, 4);
        }
    // Called once after the loop, so the whole rectangle counts as a single version change.
    markDirty();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
    auto copy = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
    copy->copyPixels(*this, rect(), {0, 0});
    return copy;
}

bool BitmapData::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, bool smoothing)
    : data_(std::move(data)), smoothing_(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
    data_ = std::move(data);
    invalidateContent();
}

void Bitmap::setSmoothing(bool on) {
    smoothing_ = on;
    invalidateContent();
}

Rect Bitmap::contentBounds() const {
    return data_ ? Rect{0, 0, double(data_->width()), double(data_->height())} : Rect{};
}

bool Bitmap::hitTestLocal(Point local, bool shapeFlag) const {
    if (!contentBounds().contains(local.x, local.y)) return false;
    if (!shapeFlag || !hitByAlpha_) return true;
    // Any alpha above 0 is a hit; the fraction is cut off, so (2.7, 3.2) tests pixel (2, 3).
    return (data_->getPixel32(int(local.x), int(local.y)) >> 24) != 0;
}

void Bitmap::drawContent(DrawContext& ctx) const {
    if (!data_) return;
    cairo_surface_flush(data_->surface());
    ctx.paintRaster(data_->surface(), 0, 0, 1, 1, smoothing_);
}

}  // namespace tw
