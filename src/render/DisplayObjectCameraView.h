// DisplayObjectCameraView: the game's view of a kernel's world. It is a display container
// placed on the screen holding two cameras over the same window: the content camera, which
// holds the renderers' graphics, and an overlay camera above it for vector drawing (bounds
// outlines and the renderers' drawing hook), in world pixels.
//
// Each frame it renders the renderers whose bounds meet the camera's view rectangle,
// adding the graphics of those that come into view and removing those that leave. Every
// few frames, while asked to (sortList), it sorts the kernel's renderer list by layer, then
// row, and re-appends the graphics in view in that order, so that later ones cover earlier
// ones. Between restacks a newcomer is drawn on top.
//
// Adding and removing children of the view reaches the content camera: that is where the
// renderers put their graphics. width and height are the window's size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IView.h"
#include "render/CameraSprite.h"
#include "render/DisplayView.h"

namespace tw {

class IRenderer;
class Kernel;

class DisplayObjectCameraView : public Sprite, public IView, public DisplayView {
  public:
    // Restacks happen on every this-many-th frame in which one is pending.
    static constexpr int SORT_INTERVAL = 5;

    DisplayObjectCameraView(double width, double height);

    // The stacking order: lower layer first, then smaller y, then larger id.
    static bool drawsBefore(const IRenderer& a, const IRenderer& b);

    // IView
    void init(Kernel* kernel) override { _kernel = kernel; }
    void destroy() override;
    void setID(int id) override {
        if (_id < 0) _id = id;
    }
    int id() const override { return _id; }
    void activate() override;
    void deactivate() override { _isActive = false; }
    bool isActive() const override { return _isActive; }
    void update(std::uint64_t renderTime, std::uint64_t frameDt) override;
    void render() override;
    Rect viewRect() const override { return _camera->viewRect(); }
    int totalInView() const override { return _totalInView; }

    // Sorts the kernel's renderer list and restacks the graphics in view.
    void sort();

    // DisplayView: the content camera.
    void addDisplayChild(const std::shared_ptr<DisplayObject>& child) override;
    bool removeDisplayChild(const DisplayObject& child) override;
    bool hasDisplayChild(const DisplayObject& child) const override;
    Graphics* drawingSurface() override { return &graphics(); }

    // The overlay's drawing, above every graphic, in world pixels.
    Graphics& graphics() { return _drawCamera->graphics(); }

    // Screen position of the view.
    void setTo(double x, double y) { setPosition(x, y); }
    // The zoom is left alone when NaN.
    void setCameraTo(double x, double y, double zoom = std::numeric_limits<double>::quiet_NaN());
    double cameraX() const { return _camera->cameraX(); }
    double cameraY() const { return _camera->cameraY(); }
    double cameraZoom() const { return _camera->cameraZoom(); }
    void setCameraX(double x);
    void setCameraY(double y);
    void setCameraZoom(double zoom);
    void setCameraBounds(double left, double top, double right, double bottom);
    // Frames `area` (world pixels) in the window: the largest zoom up to `maxZoom` at which
    // all of it shows, centred on it, with the bounds set to what the window then shows so
    // that nothing moves the camera off it. Along the axis with room to spare (both, when
    // the zoom is capped) the window shows beyond the area.
    void fitTo(const Rect& area, double maxZoom = std::numeric_limits<double>::infinity());
    const std::optional<Rect>& cameraBounds() const { return _camera->cameraBounds(); }
    // The window on the screen: (view x, view y, width, height).
    Rect cameraRect() const;
    double width() const { return _camera->width(); }
    double height() const { return _camera->height(); }
    void setWidth(double width);
    void setHeight(double height);
    // The pointer in world pixels.
    double mouseX() const { return _camera->mouseX(); }
    double mouseY() const { return _camera->mouseY(); }

    // Children go to the content camera.
    Ptr addChild(Ptr child) { return _camera->addChild(std::move(child)); }
    Ptr addChildAt(Ptr child, int index) { return _camera->addChildAt(std::move(child), index); }
    bool removeChild(const DisplayObject& child) { return _camera->removeChild(child); }
    Ptr removeChildAt(int index) { return _camera->removeChildAt(index); }
    bool contains(const DisplayObject& object) const { return _camera->contains(object); }

    // A 1-pixel white outline of the renderer's bounds on the overlay.
    void renderBounds(const IRenderer& renderer);

    CameraSprite& camera() const { return *_camera; }
    CameraSprite& drawCamera() const { return *_drawCamera; }
    Kernel* kernel() const { return _kernel; }

    // True asks for a restack within the next SORT_INTERVAL frames.
    bool sortList = true;
    // Outlines of the renderers' bounds and of the view rectangle.
    bool showBounds = false;
    // The developer console's "td": the bounds on or off, and the renderers' debug details
    // with them. Both follow the view, because a new level's view starts without bounds
    // while the renderers' switch is shared, and flipping each on its own would leave them
    // out of step.
    void toggleDebugDrawing();

    std::string className() const override { return "DisplayObjectCameraView"; }

  private:
    int _id = -1;
    bool _isActive = false;
    Kernel* _kernel = nullptr;
    std::shared_ptr<CameraSprite> _camera;
    std::shared_ptr<CameraSprite> _drawCamera;
    int _totalInView = 0;
    int _cntr = 0;
    // During a restack: the graphics re-appended so far, in order, instead of moving each
    // to the top on its own.
    bool _restacking = false;
    std::vector<std::shared_ptr<DisplayObject>> _restacked;
};

}  // namespace tw
