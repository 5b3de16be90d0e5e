/*
 * Registers listeners on the stage that pass its events to GameInput, and answers GameInput's
 * questions about the pointer. The listeners capture nothing, so the ids in listeners_ are the
 * only link back to them. Since the destructor detaches through stage_, the stage must outlive
 * this object.
 */
#include "game/StageInput.h"

#include "platform/display/Stage.h"

namespace tw {

void StageInput::attachInput(bool watchFocus) {
    // Removing the earlier listeners first means a second attach cannot deliver each event twice,
    // and lets watchFocus change between calls.
    detachInput();
    // Key and pointer events bubble up to the stage from whatever holds the focus or lies
    // under the pointer.
    listeners_.push_back(stage_.on<KeyboardEvent>(
        KeyboardEvent::KEY_DOWN, [](KeyboardEvent& e) { GameInput::handleKeyDown(e.keyCode); }));
    listeners_.push_back(stage_.on<KeyboardEvent>(
        KeyboardEvent::KEY_UP, [](KeyboardEvent& e) { GameInput::handleKeyUp(e.keyCode); }));
    listeners_.push_back(stage_.on<MouseEvent>(
        MouseEvent::MOUSE_DOWN, [](MouseEvent&) { GameInput::handlePointerDown(); }));
    listeners_.push_back(stage_.on<MouseEvent>(MouseEvent::MOUSE_UP,
                                               [](MouseEvent&) { GameInput::handlePointerUp(); }));
    listeners_.push_back(stage_.on<MouseEvent>(
        MouseEvent::MOUSE_WHEEL, [](MouseEvent& e) { GameInput::handleWheel(e.delta); }));
    listeners_.push_back(
        stage_.addEventListener(Event::ACTIVATE, [](Event&) { GameInput::handleActivate(); }));
    listeners_.push_back(
        stage_.addEventListener(Event::DEACTIVATE, [](Event&) { GameInput::handleDeactivate(); }));
    listeners_.push_back(
        stage_.addEventListener(Event::RESIZE, [](Event&) { GameInput::handleResize(); }));
    // Without watchFocus, focus loss inside the stage goes unreported, while deactivation is still
    // passed on.
    if (watchFocus) {
        listeners_.push_back(stage_.addEventListener(FocusEvent::FOCUS_OUT,
                                                     [](Event&) { GameInput::handleFocusOut(); }));
    }
}

void StageInput::detachInput() {
    for (EventDispatcher::ListenerId id : listeners_) stage_.removeEventListener(id);
    // Forgetting the ids makes a repeated detach, such as the destructor's, do nothing.
    listeners_.clear();
}

void StageInput::takeFocus() {
    stage_.setFocus(nullptr);
}
// Read from the stage at each call, so no position is kept here that could go stale.
double StageInput::pointerX() const {
    return stage_.pointerX();
}
double StageInput::pointerY() const {
    return stage_.pointerY();
}

}  // namespace tw
