// FocusRing: the menus and dialogs driven without a mouse. It is given the buttons of one
// screen or dialog and, while its owner is on the stage, answers the stage's keys: the
// arrows (which the d-pad and the left stick send too) move a glow to the nearest button
// in that direction, Space or Enter (the pad's A) presses the glowing button as a click
// would, and Escape (the pad's B) calls the owner's way back, if it has one.
//
// A mouse player never sees it: nothing glows until an arrow is pressed, and a ring that
// never had focus lets Space and Escape alone. Only the ring that reached the stage last
// (a dialog over a screen, the controls over the settings) answers, and none answers while
// a text field holds the keyboard. A press answers the key's release, and only of a key
// that went down while the ring was listening, so the key that opened a screen never
// presses anything on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/Event.h"

namespace tw {

class DisplayObject;
class Stage;

class FocusRing {
  public:
    enum class Direction { Up, Down, Left, Right };

    // The glow around the focused button: the warm yellow of the game's highlights.
    static constexpr std::uint32_t GLOW_COLOR = 0xFFD84A;
    static GlowFilter glow();

    // With listen, the ring takes its keys from the stage while the owner is on it; without,
    // the owner hands them over (keyDown, keyUp), for an owner that reads the keys itself.
    explicit FocusRing(DisplayObject& owner, bool listen = true);
    ~FocusRing();
    FocusRing(const FocusRing&) = delete;
    FocusRing& operator=(const FocusRing&) = delete;

    // The buttons, the first being where the focus starts. Hidden ones, and ones that take
    // no clicks, are passed over.
    void setButtons(const std::vector<std::shared_ptr<DisplayObject>>& buttons);
    void addButton(const std::shared_ptr<DisplayObject>& button);
    // For owners whose buttons come and go: asked at every move, in place of the list.
    using ButtonSource = std::function<std::vector<std::shared_ptr<DisplayObject>>()>;
    void setButtonSource(ButtonSource source) { source_ = std::move(source); }
    // Every clickable descendant of a container, in display order (children listening for
    // clicks; what is inside a clickable one is not looked into).
    static std::vector<std::shared_ptr<DisplayObject>> clickablesIn(const DisplayObject& root);
    // What Escape does; without it, Escape is left to others.
    void setBack(std::function<void()> back) { back_ = std::move(back); }
    // Asked before every key: false keeps the ring quiet (the pause menu while hidden).
    void setActiveWhen(std::function<bool()> active) { activeWhen_ = std::move(active); }
    // What a press key does while nothing glows: a screen with one obvious choice (the
    // title's PLAY) takes Space or Enter without an arrow first. Without it, a press key
    // with nothing focused is left to others.
    void setDefaultPress(std::function<void()> press) { defaultPress_ = std::move(press); }
    // The keys that press: Space and Enter unless given.
    void setPressKeys(std::vector<std::uint32_t> keys) { pressKeys_ = std::move(keys); }
    // A list of buttons one above the other answers Up and Down only, and leaves Left and
    // Right to whoever else reads them.
    void setVerticalOnly(bool only) { verticalOnly_ = only; }

    // True when the key was the ring's.
    bool keyDown(std::uint32_t code);
    bool keyUp(std::uint32_t code);

    // The first arrow focuses the first button; later ones move.
    bool move(Direction direction);
    // Clicks the focused button; false without one.
    bool press();
    // The focused button, or nullptr while nothing glows.
    DisplayObject* focused() const;
    void clearFocus();
    // Whether this ring would answer a key now.
    bool answering() const;

    // Whether any ring on the stage shows its glow now.
    static bool anyFocusShown();

  private:
    void attach();
    void detach();
    bool usable(const DisplayObject& button) const;
    void focus(const std::shared_ptr<DisplayObject>& button);
    bool isPressKey(std::uint32_t code) const;

    DisplayObject& owner_;
    bool listen_;
    std::vector<std::weak_ptr<DisplayObject>> buttons_;
    ButtonSource source_;
    std::weak_ptr<DisplayObject> focused_;
    FilterList focusedFilters_;
    std::function<void()> back_;
    std::function<void()> defaultPress_;
    std::function<bool()> activeWhen_;
    std::vector<std::uint32_t> pressKeys_;
    std::vector<std::uint32_t> armed_;
    EventDispatcher::ListenerId addedListener_ = 0;
    EventDispatcher::ListenerId removedListener_ = 0;
    EventDispatcher::ListenerId downListener_ = 0;
    EventDispatcher::ListenerId upListener_ = 0;
    std::weak_ptr<DisplayObject> stage_;
    bool attached_ = false;
    bool verticalOnly_ = false;
    std::uint64_t order_ = 0;
};

}  // namespace tw
