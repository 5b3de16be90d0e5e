// The root of the display tree: 800 x 550 content units, stretched onto the window.
// The window backend feeds it input in stage units (see windowToStage) and reads back the
// cursor; headless tests feed it the same way. Pointer events go to the topmost object
// under the pointer that takes them and bubble up to the stage; keyboard events go to the
// focused object (the stage itself when nothing else has the focus) and bubble likewise.
// The stage also carries activation, deactivation and resize, and broadcasts the per-frame
// event to every display object that listens for it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/display/Container.h"

namespace tw {

struct KeyModifiers {
    bool shift = false, ctrl = false, alt = false;
};

class Stage : public Container {
  public:
    enum class ScaleMode { ExactFit, ShowAll, NoBorder, NoScale };
    enum class Cursor { Arrow, Hand, IBeam };
    enum class MultitouchInputMode { None, TouchPoint, Gesture };

    static constexpr double DEFAULT_WIDTH = 800;
    static constexpr double DEFAULT_HEIGHT = 550;

    explicit Stage(double width = DEFAULT_WIDTH, double height = DEFAULT_HEIGHT);
    ~Stage() override;

    // Content size in units; fixed for the run.
    double stageWidth() const { return stageWidth_; }
    double stageHeight() const { return stageHeight_; }
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::uint32_t rgb);
    ScaleMode scaleMode() const { return scaleMode_; }
    void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }

    // The window's drawable size in pixels; a change dispatches "resize" on the stage.
    int windowWidth() const { return windowWidth_; }
    int windowHeight() const { return windowHeight_; }
    void setWindowSize(int widthPx, int heightPx);
    // The screen's full size in pixels (what a full-screen window would get).
    int fullScreenWidth() const { return fullScreenWidth_; }
    int fullScreenHeight() const { return fullScreenHeight_; }
    void setFullScreenSize(int widthPx, int heightPx);
    // Window pixels to stage units and back, for the current scale mode.
    Point windowToStage(double px, double py) const;
    Point stageToWindow(double sx, double sy) const;

    // Input. Coordinates are stage units.
    void pointerMove(double stageX, double stageY);
    void pointerDown(double stageX, double stageY);
    void pointerUp(double stageX, double stageY);
    void wheel(double stageX, double stageY, int delta);
    // Returns false when a listener prevented the default.
    bool keyDown(std::uint32_t keyCode, std::uint32_t charCode = 0, KeyModifiers mods = {});
    bool keyUp(std::uint32_t keyCode, std::uint32_t charCode = 0, KeyModifiers mods = {});
    // Typed text (UTF-8) for the focused input field.
    void textInput(const std::string& utf8);
    void touchBegin(int touchPointID, double stageX, double stageY);
    void touchMove(int touchPointID, double stageX, double stageY);
    void touchEnd(int touchPointID, double stageX, double stageY);
    void activate();
    void deactivate();
    bool isActive() const { return active_; }

    // The last pointer position, in stage units.
    double pointerX() const { return pointerX_; }
    double pointerY() const { return pointerY_; }
    bool pointerButtonDown() const { return pressed_; }
    // What the window should show as the pointer.
    Cursor cursor() const;
    // The topmost object under the stage point that takes the pointer (this stage when none).
    InteractiveObject* objectUnderPoint(double stageX, double stageY) const;

    // Keyboard focus: nullptr means the stage itself. Dispatches focusOut and focusIn.
    InteractiveObject* focus() const;
    void setFocus(InteractiveObject* object);

    // Touch input: the backend says whether the device delivers touches; the game chooses
    // plain touch points.
    bool supportsTouchEvents() const { return supportsTouch_; }
    void setSupportsTouchEvents(bool on) { supportsTouch_ = on; }
    MultitouchInputMode multitouchInputMode() const { return touchMode_; }
    void setMultitouchInputMode(MultitouchInputMode mode) { touchMode_ = mode; }

    std::string className() const override { return "Stage"; }

    // Dispatches "enterFrame" to every display object with a listener for it. The runtime
    // does this once per tw::enterFrame(); exposed for tools and tests.
    static void broadcastEnterFrame();

  private:
    void updateHover();
    std::weak_ptr<DisplayObject> weakOf(InteractiveObject* o) const;
    void dispatchMouse(InteractiveObject* target, const char* type, double sx, double sy,
                       InteractiveObject* related = nullptr, int delta = 0);

    double stageWidth_, stageHeight_;
    std::uint32_t backgroundColor_ = 0x000000;
    ScaleMode scaleMode_ = ScaleMode::ExactFit;
    int windowWidth_, windowHeight_;
    int fullScreenWidth_, fullScreenHeight_;
    double pointerX_ = 0, pointerY_ = 0;
    bool pressed_ = false;
    bool pressOnStage_ = false;
    bool active_ = true;
    bool supportsTouch_ = false;
    MultitouchInputMode touchMode_ = MultitouchInputMode::Gesture;
    std::weak_ptr<DisplayObject> hover_;
    std::weak_ptr<DisplayObject> pressTarget_;
    std::weak_ptr<DisplayObject> focus_;
    KeyModifiers mods_;
};

}  // namespace tw
