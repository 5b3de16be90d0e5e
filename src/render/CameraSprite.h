// CameraSprite: a display container moved and scaled so that a chosen world point (the
// camera centre, in world pixels) appears at the centre of a fixed-size window, optionally
// kept inside a bounds rectangle of the world. Its children are the world; viewRect is the
// part of the world the window shows, which views use for culling.
//
// width and height here are the window's size, not the size of the content.
#pragma once

#include <limits>
#include <optional>

#include "platform/display/Container.h"

namespace tw {

class CameraSprite : public Sprite {
  public:
    CameraSprite(double width, double height, std::optional<Rect> bounds = std::nullopt);

    void setCameraBounds(double left, double top, double right, double bottom);
    // min above max becomes max; min never below 0.001. The zoom is not re-applied.
    void setZoomCap(double min = 0.001, double max = std::numeric_limits<double>::infinity());
    bool capZoomToCameraBounds() const { return _zoomCapped; }
    void setCapZoomToCameraBounds(bool capped);

    double cameraX() const { return _pos.x; }
    double cameraY() const { return _pos.y; }
    void setCameraX(double x);
    void setCameraY(double y);
    double cameraZoom() const { return _zoom; }
    void setCameraZoom(double zoom);
    double width() const { return _viewSize.x; }
    double height() const { return _viewSize.y; }
    void setWidth(double width);
    void setHeight(double height);
    double minZoom() const { return _minZoom; }
    double maxZoom() const { return _maxZoom; }

    const Rect& viewRect() const { return _viewRect; }
    const std::optional<Rect>& cameraBounds() const { return _cameraBounds; }

    void setTo(double x, double y);
    // The view rectangle in the coordinates of another object, through the stage.
    Rect getViewRectBounds(const DisplayObject& target) const;
    void removeAllChildren();

    std::string className() const override { return "CameraSprite"; }

  private:
    void clampX();
    void clampY();
    // When the zoomed window is wider (taller) than the bounds, it shows the bounds centred.
    void fitOversizeX();
    void fitOversizeY();
    void place();

    Point _pos;
    Point _viewSize;
    double _zoom = 1, _i_zoom = 1;
    double _halfZoomWidth = 0, _halfZoomHeight = 0;
    Rect _viewRect;
    double _minZoom = 0.001;
    double _maxZoom = std::numeric_limits<double>::max();
    bool _zoomCapped = false;
    std::optional<Rect> _cameraBounds;
};

}  // namespace tw
