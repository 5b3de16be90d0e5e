#include "render/DisplayObjectCameraView.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/IRenderer.h"
#include "engine/Kernel.h"
#include "render/DisplayObjectRenderer.h"

namespace tw {

namespace {

bool shows(const IRenderer& renderer, const Rect& view) {
    return renderer.visible() && renderer.bounds().intersects(view);
}

// A 1-pixel line along the inside of the rectangle: centred on the half pixel, so that at
// zoom 1 it covers one row of pixels instead of two at half strength.
void outline(Graphics& g, const Rect& r, std::uint32_t color) {
    g.lineStyle(1, color, 1);
    g.drawRect(r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    g.lineStyle();
}

}  // namespace

DisplayObjectCameraView::DisplayObjectCameraView(double width, double height)
    : _camera(std::make_shared<CameraSprite>(width, height)),
      _drawCamera(std::make_shared<CameraSprite>(width, height)) {
    Sprite::addChild(_camera);
    Sprite::addChild(_drawCamera);
}

bool DisplayObjectCameraView::drawsBefore(const IRenderer& a, const IRenderer& b) {
    if (a.layer() != b.layer()) return a.layer() < b.layer();
    if (a.y() != b.y()) return a.y() < b.y();
    // In a row, the renderer registered first is drawn last, above the others.
    return a.id() > b.id();
}

void DisplayObjectCameraView::destroy() {
    _kernel = nullptr;
    Sprite::removeChild(*_camera);
    Sprite::removeChild(*_drawCamera);
    _camera->removeAllChildren();
    _drawCamera->removeAllChildren();
    _drawCamera->graphics().clear();
}

void DisplayObjectCameraView::activate() {
    if (_isActive) return;
    _isActive = true;
    sort();
}

void DisplayObjectCameraView::update(std::uint64_t, std::uint64_t) {
    if (!sortList) return;
    ++_cntr;
    if (_cntr % SORT_INTERVAL == 0) {
        sort();
        sortList = false;
    }
}

void DisplayObjectCameraView::sort() {
    if (!_kernel || !_kernel->renderManager()) return;
    RenderManager& manager = *_kernel->renderManager();
    manager.sortRenderers([](const auto& a, const auto& b) { return drawsBefore(*a, *b); });
    const Rect view = viewRect();
    // Each graphic in view is re-appended in the sorted order, which leaves the content
    // stacked as that order says. The appends are gathered and the content put in its new
    // order once, so a restack is linear after the sort and moves nothing when the order
    // stands.
    _restacking = true;
    _restacked.clear();
    manager.forEachRenderer([this, &view](const auto& renderer) {
        if (shows(*renderer, view)) renderer->enterView(this);
    });
    _restacking = false;
    std::unordered_map<const DisplayObject*, std::size_t> last;
    last.reserve(_restacked.size());
    for (std::size_t i = 0; i < _restacked.size(); ++i) last[_restacked[i].get()] = i;
    std::vector<std::shared_ptr<DisplayObject>> order;
    order.reserve(static_cast<std::size_t>(_camera->numChildren()));
    // Graphics that were not re-appended keep their place below, in their order.
    for (const auto& child : _camera->children()) {
        if (!last.contains(child.get())) order.push_back(child);
    }
    // A graphic appended twice stands where it was appended last.
    for (std::size_t i = 0; i < _restacked.size(); ++i) {
        if (last[_restacked[i].get()] == i) order.push_back(_restacked[i]);
    }
    _restacked.clear();
    _camera->reorderChildren(order);
}

void DisplayObjectCameraView::render() {
    if (!_kernel || !_kernel->renderManager()) return;
    Graphics& overlay = graphics();
    overlay.clear();
    _totalInView = 0;
    const Rect view = viewRect();
    // A copy: a renderer may end its model while it renders.
    const std::vector<std::shared_ptr<IRenderer>> renderers = _kernel->renderManager()->renderers();
    for (const auto& renderer : renderers) {
        if (shows(*renderer, view)) {
            if (!renderer->isInView(this)) {
                renderer->enterView(this);
                sortList = true;
            }
            renderer->render(this);
            ++_totalInView;
            if (showBounds) renderBounds(*renderer);
        } else if (renderer->isInView(this)) {
            renderer->exitView(this);
            sortList = true;
        }
    }
    if (showBounds) outline(overlay, view, 0xFFFF00);
}

void DisplayObjectCameraView::addDisplayChild(const std::shared_ptr<DisplayObject>& child) {
    if (_restacking && child && child->parent() == _camera.get()) {
        _restacked.push_back(child);
        return;
    }
    _camera->addChild(child);
    if (_restacking && child && child->parent() == _camera.get()) _restacked.push_back(child);
}

bool DisplayObjectCameraView::removeDisplayChild(const DisplayObject& child) {
    return _camera->removeChild(child);
}

bool DisplayObjectCameraView::hasDisplayChild(const DisplayObject& child) const {
    return child.parent() == _camera.get();
}

void DisplayObjectCameraView::setCameraTo(double x, double y, double zoom) {
    setCameraX(x);
    setCameraY(y);
    if (!std::isnan(zoom)) setCameraZoom(zoom);
}

void DisplayObjectCameraView::setCameraX(double x) {
    _camera->setCameraX(x);
    _drawCamera->setCameraX(x);
    sortList = true;
}

void DisplayObjectCameraView::setCameraY(double y) {
    _camera->setCameraY(y);
    _drawCamera->setCameraY(y);
    sortList = true;
}

void DisplayObjectCameraView::setCameraZoom(double zoom) {
    _camera->setCameraZoom(zoom);
    _drawCamera->setCameraZoom(zoom);
    sortList = true;
}

void DisplayObjectCameraView::setCameraBounds(double left, double top, double right,
                                              double bottom) {
    _camera->setCameraBounds(left, top, right, bottom);
    _drawCamera->setCameraBounds(left, top, right, bottom);
    sortList = true;
}

void DisplayObjectCameraView::fitTo(const Rect& area, double maxZoom) {
    if (area.width <= 0 || area.height <= 0) return;
    const double zoom = std::min({width() / area.width, height() / area.height, maxZoom});
    // The bounds are what the window shows, not the area: culling follows the view
    // rectangle, which bounds smaller than the window would shrink to them.
    const double centreX = area.x + area.width / 2, centreY = area.y + area.height / 2;
    const double halfWidth = width() / zoom / 2, halfHeight = height() / zoom / 2;
    setCameraBounds(centreX - halfWidth, centreY - halfHeight, centreX + halfWidth,
                    centreY + halfHeight);
    setCameraZoom(zoom);
    setCameraTo(centreX, centreY);
}

Rect DisplayObjectCameraView::cameraRect() const {
    return Rect{x(), y(), width(), height()};
}

void DisplayObjectCameraView::setWidth(double width) {
    _camera->setWidth(width);
    _drawCamera->setWidth(width);
}

void DisplayObjectCameraView::setHeight(double height) {
    _camera->setHeight(height);
    _drawCamera->setHeight(height);
}

void DisplayObjectCameraView::renderBounds(const IRenderer& renderer) {
    outline(graphics(), renderer.bounds(), 0xFFFFFF);
}

void DisplayObjectCameraView::toggleDebugDrawing() {
    showBounds = !showBounds;
    DisplayObjectRenderer::showDebugInfo = showBounds;
}

}  // namespace tw
