// Software rendering of the display tree with cairo. render() draws a stage into an ARGB32
// image of any size, the stage stretched onto it with x and y scaled independently; the
// window uploads that image each frame and headless runs write it as PNG.
// Vector art is drawn at the scale it is shown: SVG art and text are rasterised once per
// scale and reused, vector drawing is replayed, bitmaps are blitted, and objects with
// filters (or cacheAsBitmap) keep their layer until their content or scale changes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display/ColorTransform.h"
#include "platform/display/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace tw {

class DisplayObject;
class Stage;

// An ARGB32 image owned by the compositor: 4 bytes a pixel, premultiplied alpha, native
// byte order (SDL_PIXELFORMAT_ARGB8888). A rendered stage is opaque.
class Image {
  public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }
    const std::uint8_t* data() const;
    // Unpremultiplied 0xAARRGGBB; 0 outside the image.
    std::uint32_t pixel(int x, int y) const;
    bool writePng(const std::string& path) const;
    cairo_surface_t* surface() const { return surface_; }

  private:
    friend class Compositor;
    void resize(int w, int h);
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
};

// What a display object sees while it draws its content: a cairo context whose user space
// is the object's own space, the device matrix and the colour transform accumulated down
// the tree (alpha included).
class DrawContext {
  public:
    virtual ~DrawContext() = default;
    virtual cairo_t* cairo() = 0;
    virtual const Matrix& matrix() const = 0;
    virtual const ColorTransform& colorTransform() const = 0;
    // Draws a child (or state graphic) with its own transform, visibility and filters.
    virtual void drawChild(const DisplayObject& child) = 0;
    // Paints a raster of `rasterScaleX` x `rasterScaleY` pixels per unit whose top left pixel
    // lies at (originX, originY) in own coordinates. When that is the device scale and the
    // matrix does not rotate, it is copied pixel for pixel onto whole device pixels, so
    // cached art stays crisp; otherwise it is resampled (smoothly when `smooth`).
    virtual void paintRaster(cairo_surface_t* raster, double originX, double originY,
                             double rasterScaleX, double rasterScaleY, bool smooth = true) = 0;
};

class Compositor {
  public:
    Compositor() = default;
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Draws the stage over its background colour into a widthPx x heightPx image. The
    // returned image stays valid until the next call.
    const Image& render(const Stage& stage, int widthPx, int heightPx);
    const Image& image() const { return image_; }

    // Draws one object onto any cairo target: its own transform followed by `toDevice`
    // (with `ownTransform` false, only `toDevice`, and its visibility and alpha are ignored;
    // its filters always apply).
    static void drawObject(cairo_t* cr, const DisplayObject& object, const Matrix& toDevice,
                           const ColorTransform& ct = {}, bool ownTransform = true);

    struct Stats {
        int objectsDrawn = 0;  // objects visited in the last render
        int layersDrawn = 0;   // filtered or cached layers drawn afresh (not from cache)
    };
    const Stats& stats() const { return stats_; }

  private:
    Image image_;
    Stats stats_;
};

}  // namespace tw
