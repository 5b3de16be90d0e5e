// Pixel images and their display object. BitmapData is a cairo ARGB32 image (premultiplied
// in memory; the pixel accessors speak unpremultiplied 0xAARRGGBB). A display object can be
// drawn into it (with a matrix, a colour transform and its filters), and it can be tinted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayObject.h"

typedef struct _cairo_surface cairo_surface_t;

namespace tw {

class BitmapData {
  public:
    // Opaque images ignore the alpha of fillColor. Sizes below 1 become 1.
    BitmapData(int width, int height, bool transparent = true,
               std::uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rect rect() const { return Rect{0, 0, double(width_), double(height_)}; }

    // Out-of-range reads give 0; writes are ignored.
    std::uint32_t getPixel32(int x, int y) const;
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rect& rect, std::uint32_t argb);
    // Draws `source` with its children and filters into this image, its own origin mapped by
    // `matrix` (its own position, alpha and visibility do not count).
    void draw(const DisplayObject& source, const Matrix& matrix = {},
              const ColorTransform* colorTransform = nullptr);
    void copyPixels(const BitmapData& source, const Rect& sourceRect, Point destPoint);
    // Passes every pixel of the rectangle through the colour transform.
    void colorTransform(const Rect& rect, const ColorTransform& ct);
    std::shared_ptr<BitmapData> clone() const;
    bool writePng(const std::string& path) const;

    // The pixels of row y, width() of them as premultiplied ARGB (an opaque image leaves the
    // alpha byte unused), to read and write in place without a pixel call each; markDirty
    // once the writing is done. Null outside the image.
    std::uint32_t* pixelRow(int y);
    cairo_surface_t* surface() const { return surface_; }
    // Bumped by every change, so caches of drawings that use this image can notice.
    std::uint64_t version() const { return version_; }
    void markDirty();

  private:
    void bumpVersion() {
        ++version_;
        noteDisplayChange();
    }
    int width_, height_;
    bool transparent_;
    cairo_surface_t* surface_;
    std::uint64_t version_ = 1;
};

class Bitmap : public DisplayObject {
  public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false);
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> data);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool on);

    Rect contentBounds() const override;
    // Bitmaps are hit by their box even with shapeFlag, unless hitByAlpha is set.
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void setHitByAlpha(bool on) { hitByAlpha_ = on; }
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "Bitmap"; }

  private:
    std::shared_ptr<BitmapData> data_;
    bool smoothing_;
    bool hitByAlpha_ = false;
};

}  // namespace tw
