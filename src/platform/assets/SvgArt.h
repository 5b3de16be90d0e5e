// SVG art for the display tree. An SvgDocument is one parsed SVG file; a VectorArt is the
// whole document or one element of it (by id), drawn where it stands in the document's user
// space, rasterised through librsvg at each scale it is shown at and cached per scale (so
// every tile of a class shares one raster). SvgArt is the display object that shows it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/DisplayObject.h"

typedef struct _RsvgHandle RsvgHandle;
typedef struct _cairo_surface cairo_surface_t;

namespace tw {

class SvgDocument {
  public:
    // nullptr (and the reason in `error`) when the file cannot be read or parsed.
    static std::shared_ptr<SvgDocument> loadFile(const std::string& path, std::string* error);
    static std::shared_ptr<SvgDocument> loadData(const std::string& svg, std::string* error);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // The viewBox (or the width and height) in user units.
    const Rect& viewBox() const { return viewBox_; }
    bool hasElement(const std::string& id) const;
    // Ink bounds of an element ("" for the whole document) in user units.
    Rect inkBounds(const std::string& id) const;
    RsvgHandle* handle() const { return handle_; }

  private:
    explicit SvgDocument(RsvgHandle* handle);
    RsvgHandle* handle_;
    Rect viewBox_;
};

class VectorArt {
  public:
    // id "" is the whole document.
    VectorArt(std::shared_ptr<SvgDocument> document, std::string id);
    ~VectorArt();
    VectorArt(const VectorArt&) = delete;
    VectorArt& operator=(const VectorArt&) = delete;

    const std::string& id() const { return id_; }
    const Rect& bounds() const { return bounds_; }

    struct Raster {
        cairo_surface_t* surface = nullptr;  // owned by the art
        double originX = 0, originY = 0;     // top left of the raster in user units
    };
    // The raster at device scale (sx, sy), made on first use. A few scales are kept.
    const Raster& rasterAt(double sx, double sy) const;
    // Whether the art covers the user-space point with a visible pixel (tested at 1x).
    bool covers(Point p) const;
    std::size_t cachedScales() const { return rasters_.size(); }

  private:
    std::shared_ptr<SvgDocument> document_;
    std::string id_;
    Rect bounds_;
    mutable std::map<std::pair<long, long>, Raster> rasters_;
};

class SvgArt : public DisplayObject {
  public:
    explicit SvgArt(std::shared_ptr<const VectorArt> art);
    const std::shared_ptr<const VectorArt>& art() const { return art_; }

    Rect contentBounds() const override;
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "Shape"; }

  private:
    std::shared_ptr<const VectorArt> art_;
};

// Several arts drawn in order as one non-interactive graphic (a frame or button state made
// of more than one element).
class ArtGroup : public DisplayObject {
  public:
    explicit ArtGroup(std::vector<std::shared_ptr<DisplayObject>> parts);
    const std::vector<std::shared_ptr<DisplayObject>>& parts() const { return parts_; }

    Rect contentBounds() const override;
    bool hitTestLocal(Point local, bool shapeFlag) const override;
    void drawContent(DrawContext& ctx) const override;
    std::string className() const override { return "Shape"; }

  private:
    std::vector<std::shared_ptr<DisplayObject>> parts_;
};

}  // namespace tw
