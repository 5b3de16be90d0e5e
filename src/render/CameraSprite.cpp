/*
 * Turns a camera centre, a zoom and a window size into the container's position and scale, and
 * into the world rectangle on show. The centre, zoom and size setters share one order: store the
 * value, clamp the centre to the bounds, update the view rectangle, let the oversize fit override
 * it, then place the container. The clamps read the cached half sizes, so these must be refreshed
 * first.
 */
#include "render/CameraSprite.h"

#include <algorithm>

namespace tw {

CameraSprite::CameraSprite(double width, double height, std::optional<Rect> bounds)
    : _pos{width / 2, height / 2}, _viewSize{width, height}, _viewRect{0, 0, width, height} {
    setCameraZoom(1);
    // Stored after the first zoom pass; the bounds take effect through the setCameraZoom inside
    // the next call.
    _cameraBounds = bounds;
    setCapZoomToCameraBounds(false);
}

void CameraSprite::setCameraBounds(double left, double top, double right, double bottom) {
    _cameraBounds = Rect{left, top, right - left, bottom - top};
    setCameraZoom(_zoom);
}

void CameraSprite::setZoomCap(double min, double max) {
    if (min > max) min = max;
    // The floor above zero keeps 1 / _zoom finite.
    _minZoom = min > 0.001 ? min : 0.001;
    _maxZoom = max;
}

void CameraSprite::setCapZoomToCameraBounds(bool capped) {
    _zoomCapped = capped;
    setCameraZoom(_zoom);
}

void CameraSprite::clampX() {
    if (!_cameraBounds) return;
    const Rect& b = *_cameraBounds;
    // At most one edge is corrected; a window wider than the bounds cannot satisfy both and is
    // left to fitOversizeX. With bounds from 0 to 1000 and a half width of 200, a centre of 900
    // becomes 800.
    if (_pos.x + _halfZoomWidth > b.right()) {
        _pos.x = b.right() - _halfZoomWidth;
    } else if (_pos.x - _halfZoomWidth < b.left()) {
        _pos.x = b.left() + _halfZoomWidth;
    }
}

void CameraSprite::clampY() {
    if (!_cameraBounds) return;
    const Rect& b = *_cameraBounds;
    if (_pos.y - _halfZoomHeight < b.top()) {
        _pos.y = b.top() + _halfZoomHeight;
    } else if (_pos.y + _halfZoomHeight > b.bottom()) {
        _pos.y = b.bottom() - _halfZoomHeight;
    }
}

void CameraSprite::fitOversizeX() {
    if (!_cameraBounds || _viewSize.x / _zoom <= _cameraBounds->width) return;
    // Centred on the bounds (for bounds at the origin, half their width).
    _pos.x = _cameraBounds->left() + _cameraBounds->width * 0.5;
    _viewRect.x = _cameraBounds->left();
    _viewRect.width = _cameraBounds->width;
}

void CameraSprite::fitOversizeY() {
    if (!_cameraBounds || _viewSize.y / _zoom <= _cameraBounds->height) return;
    _pos.y = _cameraBounds->top() + _cameraBounds->height * 0.5;
    _viewRect.y = _cameraBounds->top();
    _viewRect.height = _cameraBounds->height;
}

void CameraSprite::place() {
    // Solves position + centre * zoom = half the window. For an 800 wide window, centre 500 and
    // zoom 2, x is 400 - 1000 = -600.
    setPosition(_viewSize.x * 0.5 - _pos.x * _zoom, _viewSize.y * 0.5 - _pos.y * _zoom);
    setScale(_zoom);
}

void CameraSprite::setCameraZoom(double zoom) {
    _zoom = zoom;
    if (_cameraBounds && _zoomCapped) {
        // The larger ratio keeps both axes inside the bounds: an 800x600 window over 1600x600
        // gives max(0.5, 1) = 1. It replaces the minimum given to setZoomCap.
        _minZoom =
            std::max(_viewSize.x / _cameraBounds->width, _viewSize.y / _cameraBounds->height);
    }
    if (_zoom < _minZoom) {
        _zoom = _minZoom;
    } else if (_zoom > _maxZoom) {
        _zoom = _maxZoom;
    }
    _i_zoom = 1 / _zoom;
    _halfZoomWidth = _viewSize.x * 0.5 * _i_zoom;
    _halfZoomHeight = _viewSize.y * 0.5 * _i_zoom;
    clampX();
    clampY();
    _viewRect = Rect{_pos.x - _halfZoomWidth, _pos.y - _halfZoomHeight, _viewSize.x * _i_zoom,
                     _viewSize.y * _i_zoom};
    fitOversizeX();
    fitOversizeY();
    place();
}

void CameraSprite::setCameraX(double x) {
    _pos.x = x;
    clampX();
    _viewRect.x = _pos.x - _halfZoomWidth;
    fitOversizeX();
    place();
}

void CameraSprite::setCameraY(double y) {
    _pos.y = y;
    clampY();
    _viewRect.y = _pos.y - _halfZoomHeight;
    fitOversizeY();
    place();
}

void CameraSprite::setWidth(double width) {
    _viewSize.x = width;
    _halfZoomWidth = _viewSize.x * 0.5 * _i_zoom;
    clampX();
    _viewRect.x = _pos.x - _halfZoomWidth;
    _viewRect.width = _viewSize.x * _i_zoom;
    fitOversizeX();
    place();
}

void CameraSprite::setHeight(double height) {
    _viewSize.y = height;
    _halfZoomHeight = _viewSize.y * 0.5 * _i_zoom;
    clampY();
    _viewRect.y = _pos.y - _halfZoomHeight;
    _viewRect.height = _viewSize.y * _i_zoom;
    fitOversizeY();
    place();
}

void CameraSprite::setTo(double x, double y) {
    setCameraX(x);
    setCameraY(y);
}

Rect CameraSprite::getViewRectBounds(const DisplayObject& target) const {
    // The view rectangle is in this container's own coordinates, so localToGlobal applies the
    // camera's position and scale. Two opposite corners describe the result only while no rotation
    // lies between the two objects.
    const Point topLeft = target.globalToLocal(localToGlobal({_viewRect.left(), _viewRect.top()}));
    const Point bottomRight =
        target.globalToLocal(localToGlobal({_viewRect.right(), _viewRect.bottom()}));
    return Rect{topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

void CameraSprite::removeAllChildren() {
    while (numChildren() > 0) removeChildAt(0);
}

}  // namespace tw
