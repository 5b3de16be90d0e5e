// What the menu, level select, story and end screens share: finding a control of the
// artwork by its instance name and listening for its clicks, the button sound every press
// plays first, and listening for key releases on the stage while the screen is on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "platform/display/Event.h"

namespace tw {

// Every button press of the screens plays this first.
void playButtonSound();

// A click listener on a named child of a screen. Without such a child an error is logged
// and nothing listens. remove() (and destruction) stops listening.
class ChildClick {
  public:
    ChildClick() = default;
    ChildClick(const Container& screen, const std::string& name, std::function<void()> onClick);
    ~ChildClick();
    ChildClick(ChildClick&& other) noexcept;
    ChildClick& operator=(ChildClick&& other) noexcept;
    ChildClick(const ChildClick&) = delete;
    ChildClick& operator=(const ChildClick&) = delete;

    void remove();
    bool listening() const { return listener_ != 0 && !child_.expired(); }

  private:
    std::weak_ptr<DisplayObject> child_;
    EventDispatcher::ListenerId listener_ = 0;
};

// Key releases anywhere on the stage, delivered while the owner is on the stage. Reaching
// the stage gives the stage itself the keyboard focus; leaving it stops the listening.
class StageKeyUp {
  public:
    StageKeyUp(DisplayObject& owner, std::function<void(std::uint32_t keyCode)> onKeyUp);
    ~StageKeyUp();
    StageKeyUp(const StageKeyUp&) = delete;
    StageKeyUp& operator=(const StageKeyUp&) = delete;

    // Stops for good, even if the owner comes back to the stage.
    void stop();
    bool listening() const { return keyListener_ != 0; }

  private:
    void attach();
    void detach();

    DisplayObject& owner_;
    std::function<void(std::uint32_t)> onKeyUp_;
    EventDispatcher::ListenerId addedListener_ = 0;
    EventDispatcher::ListenerId removedListener_ = 0;
    std::weak_ptr<DisplayObject> stage_;
    EventDispatcher::ListenerId keyListener_ = 0;
    bool stopped_ = false;
};

}  // namespace tw
