/*
 * Turns presses on the on-screen buttons into keyboard events dispatched on the stage. Mouse and
 * touch handlers find the button from the event's target; press then sends a key-down, and the
 * matching end sends a key-up. Left and Right form one group and the other buttons a second, each
 * remembering its last pressed button. A press first releases the one remembered in its group, so
 * a direction and another button can be down together. The stage listeners call back into this
 * object, so remove must run before it goes.
 */
#include "play/KeyMode.h"

#include <array>
#include <utility>

#include "debug/Debug.h"
#include "game/GameInput.h"
#include "platform/assets/Assets.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {

// code identifies the button and is what keyCodeOf returns. The key really sent is looked up from
// action, so the two can differ.
struct TouchKey {
    const char* name;
    std::uint32_t code;
    GameAction action;
};

// Codes must not be 0, which keyCodeOf returns for a name that is not in this table.
const std::array<TouchKey, 7> TOUCH_KEYS = {{{"RightBtn", 39, GameAction::Right},
                                             {"LeftBtn", 37, GameAction::Left},
                                             {"UpBtn", 38, GameAction::Up},
                                             {"DownBtn", 40, GameAction::Down},
                                             {"SpaceBtn", 32, GameAction::Action},
                                             {"med", 88, GameAction::PreviousCharacter},
                                             {"krot", 90, GameAction::NextCharacter}}};

}  // namespace

KeyMode::KeyMode(Stage& stage) {
    Assets::populate(*this, CLASS_NAME);
    gotoAndStop(1);
    stage_ = stage.weak_from_this();
    // Touches go to the button itself, never to the art inside it.
    for (const auto& key : TOUCH_KEYS) {
        if (auto button = getChild<Container>(key.name)) button->setMouseChildren(false);
    }
    mouseDownListener_ =
        stage.on<MouseEvent>(MouseEvent::MOUSE_DOWN, [this](MouseEvent& e) { mouseDown(e); });
    mouseUpListener_ =
        stage.on<MouseEvent>(MouseEvent::MOUSE_UP, [this](MouseEvent&) { mouseUp(); });
    if (!stage.supportsTouchEvents()) return;
    stage.setMultitouchInputMode(Stage::MultitouchInputMode::TouchPoint);
    touchBeginListener_ =
        stage.on<TouchEvent>(TouchEvent::TOUCH_BEGIN, [this](TouchEvent& e) { touchBegin(e); });
    touchEndListener_ =
        stage.on<TouchEvent>(TouchEvent::TOUCH_END, [this](TouchEvent& e) { touchEnd(e); });
}

KeyMode::~KeyMode() {
    remove();
}

// Can be called more than once: afterwards the names are empty and the ids 0, so a second call
// finds nothing to do. The key-ups go out before the stage listeners are removed.
void KeyMode::remove() {
    // As a new touch would: the remembered buttons go up.
    release(std::exchange(lastHorizontal_, std::string()));
    release(std::exchange(lastOther_, std::string()));
    mouseHeld_.clear();
    touchHeld_.clear();
    if (auto stage = stage_.lock()) {
        for (ListenerId id :
             {touchBeginListener_, touchEndListener_, mouseDownListener_, mouseUpListener_}) {
            if (id) stage->removeEventListener(id);
        }
    }
    touchBeginListener_ = touchEndListener_ = mouseDownListener_ = mouseUpListener_ = 0;
}

std::uint32_t KeyMode::keyCodeOf(const std::string& buttonName) {
    for (const auto& key : TOUCH_KEYS) {
        if (buttonName == key.name) return key.code;
    }
    return 0;
}

std::uint32_t KeyMode::sentKeyCodeOf(const std::string& buttonName) {
    for (const auto& key : TOUCH_KEYS) {
        if (buttonName != key.name) continue;
        return GameInput::keyForAction(key.action);
    }
    return 0;
}

bool KeyMode::isHorizontal(const std::string& buttonName) {
    return buttonName == "RightBtn" || buttonName == "LeftBtn";
}

// Climbs from the touched object towards this one. A name counts only on a direct child, so
// something deeper with the same name is passed over. Gives an empty string for anything else,
// null included.
std::string KeyMode::buttonNameOf(const DisplayObject* object) const {
    for (; object && object != this; object = object->parent()) {
        if (keyCodeOf(object->name()) != 0 && object->parent() == this) return object->name();
    }
    return {};
}

void KeyMode::touchBegin(TouchEvent& event) {
    const std::string name = buttonNameOf(event.targetObject());
    if (name.empty()) return;
    // Counts touches per button: two fingers on one button make 2, and the entry stays until both
    // have ended.
    ++touchHeld_[name];
    press(name);
}

void KeyMode::mouseDown(MouseEvent& event) {
    const std::string name = buttonNameOf(event.targetObject());
    if (name.empty()) return;
    // A touch device's finger may come as a touch and as the mouse: it presses once.
    if (touchHeld_.contains(name)) return;
    mouseHeld_ = name;
    press(name);
}

// Uses the button remembered at mouse-down, not what is under the pointer now, so sliding off
// before letting go still releases the key. If a touch holds the same button, the release is left
// to touchEnd.
void KeyMode::mouseUp() {
    const std::string name = std::exchange(mouseHeld_, std::string());
    if (name.empty() || touchHeld_.contains(name)) return;
    // Let go, it is no longer its group's held button.
    for (std::string* last : {&lastHorizontal_, &lastOther_}) {
        if (*last == name) last->clear();
    }
    showButtonFrame(name, 1);
    dispatchKey(KeyboardEvent::KEY_UP, releaseCode(name));
}

// Going from Right to Left sends Right's key-up before Left's key-down, so both are not held at
// once. Pressing Up while Right is held leaves Right down, as they are in different groups.
void KeyMode::press(const std::string& name) {
    std::string& last = isHorizontal(name) ? lastHorizontal_ : lastOther_;
    release(last);
    last = name;
    showButtonFrame(name, 2);
    const std::uint32_t code = sentKeyCodeOf(name);
    // Stored before the dispatch, so a release set off by the key-down already finds the code.
    sent_[name] = code;
    dispatchKey(KeyboardEvent::KEY_DOWN, code);
}

void KeyMode::touchEnd(TouchEvent& event) {
    const DisplayObject* target = event.targetObject();
    Debug::trace("onTOUCH_ENDBtn: " + (target ? target->name() : std::string()));
    const std::string name = buttonNameOf(target);
    if (name.empty()) return;
    if (auto held = touchHeld_.find(name); held != touchHeld_.end() && --held->second <= 0)
        touchHeld_.erase(held);
    // The button stays remembered: a later touch in its group sends one more key-up, which
    // the keyboard state takes as a plain release.
    showButtonFrame(name, 1);
    dispatchKey(KeyboardEvent::KEY_UP, releaseCode(name));
}

void KeyMode::release(const std::string& buttonName) {
    if (buttonName.empty()) return;
    showButtonFrame(buttonName, 1);
    dispatchKey(KeyboardEvent::KEY_UP, releaseCode(buttonName));
}

// Gives the code the button went down with, even if the action's key has changed since. If a press
// sent 39 and the action now maps to 68, the release still sends 39, so that key does not stay
// down. A button not yet pressed gets the current key.
std::uint32_t KeyMode::releaseCode(const std::string& buttonName) const {
    auto it = sent_.find(buttonName);
    return it != sent_.end() ? it->second : sentKeyCodeOf(buttonName);
}

void KeyMode::showButtonFrame(const std::string& buttonName, int frame) {
    if (auto button = getChild<MovieClip>(buttonName)) button->gotoAndStop(frame);
}

// Does nothing once the stage is gone, so remove can run from the destructor after it.
void KeyMode::dispatchKey(const char* type, std::uint32_t code) {
    auto stage = stage_.lock();
    if (!stage) return;
    KeyboardEvent event(type, code, 0, true);
    stage->dispatchEvent(event);
}

}  // namespace tw
