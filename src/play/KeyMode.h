// KeyMode: the on-screen touch buttons of the level HUD. Each button turns a touch into the
// key event a keyboard would send, dispatched on the stage, so the keyboard state and the
// level play need no touch code of their own.
//
// Each button is one of the player's actions: the arrows, the action, and the X and Z
// beside the up arrow, the previous and the next character. A button sends the key that
// drives its action alone, so it keeps its meaning when the player rebinds keys
// (GameInput::keyForAction): with the game's own bindings, its default key.
//
// Buttons come in two groups, the horizontal pair (RightBtn, LeftBtn) and the rest (UpBtn,
// DownBtn, SpaceBtn, med, krot). A touch on a button first releases the last button touched
// in its group, so one horizontal and one other key can be held together (walking
// diagonally), but never two of the same group.
//
// The mouse presses them too, as one finger would: a button goes down with the primary
// button over it and stays down (so holding an arrow walks) until the mouse button goes up
// anywhere. A press that a touch already holds is not pressed a second time by the mouse
// event a touch device may send with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/display/MovieClip.h"

namespace tw {

class Stage;
class MouseEvent;
class TouchEvent;

class KeyMode : public MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "KeyMode";

    // Takes the "KeyMode" graphic, stops on frame 1 and, when the device delivers touches,
    // switches the stage to plain touch points and listens for touch begin and end.
    explicit KeyMode(Stage& stage);
    ~KeyMode() override;

    // Releases the remembered buttons and stops listening to the stage.
    void remove();

    // The key code a button stands for, in the game's own keys; 0 for a name that is not a
    // button.
    static std::uint32_t keyCodeOf(const std::string& buttonName);
    // The key code a button sends now, under the player's bindings.
    static std::uint32_t sentKeyCodeOf(const std::string& buttonName);
    static bool isHorizontal(const std::string& buttonName);

    std::string className() const override { return "KeyMode"; }

  private:
    void touchBegin(TouchEvent& event);
    void touchEnd(TouchEvent& event);
    void mouseDown(MouseEvent& event);
    void mouseUp();
    void press(const std::string& buttonName);
    // The touch buttons are named; the touched object may be art inside one.
    std::string buttonNameOf(const DisplayObject* object) const;
    void release(const std::string& buttonName);
    std::uint32_t releaseCode(const std::string& buttonName) const;
    void showButtonFrame(const std::string& buttonName, int frame);
    void dispatchKey(const char* type, std::uint32_t code);

    std::weak_ptr<DisplayObject> stage_;
    ListenerId touchBeginListener_ = 0;
    ListenerId touchEndListener_ = 0;
    ListenerId mouseDownListener_ = 0;
    ListenerId mouseUpListener_ = 0;
    // The button the mouse holds down, and those touches hold.
    std::string mouseHeld_;
    std::map<std::string, int> touchHeld_;
    std::string lastHorizontal_;
    std::string lastOther_;
    // What each held button sent, so its release matches whatever is bound by then.
    std::map<std::string, std::uint32_t> sent_;
};

}  // namespace tw
