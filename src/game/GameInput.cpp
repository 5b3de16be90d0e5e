/*
 * Keeps one program-wide keyboard and pointer state, which the handle methods write and game code
 * polls. A query reports either that something is held or, in its Once form, a single press or
 * release. Once reports rest on armed flags: a release arms the press report, a press arms the
 * release report, and a successful query disarms it. Queries for actions and for their default
 * keys go through the key bindings, so callers follow a rebinding. init must come first, since key
 * and button events are ignored while input is disabled.
 */
#include "game/GameInput.h"

#include <algorithm>

#include <optional>

#include "game/StageInput.h"
#include "platform/KeyCodes.h"
#include "platform/store/LocalStore.h"

namespace tw {

struct GameInput::State {
    // Before any use every once-report is armed, as after a clear.
    State() {
        keysDownOnce.fill(true);
        keysUpOnce.fill(true);
    }

    // Indexed by key code, so codes are checked against KEY_COUNT before each access. The two Once
    // arrays hold armed flags, not key states.
    std::array<bool, KEY_COUNT> keysDown{};
    std::array<bool, KEY_COUNT> keysDownOnce{};
    std::array<bool, KEY_COUNT> keysUpOnce{};
    bool keyDown = false;
    bool keyDownOnce = true;
    bool keyUpOnce = true;
    bool mouseDown = false;
    bool mouseDownOnce = true;
    bool mouseUpOnce = true;
    Point mousePos;
    KeyList altDirKeys = WASD;
    std::string keyboardLayout{QWERTY};
    KeyBindings bindings;
    bool enabled = false;
    bool initialized = false;
    bool keepFocus = false;
    std::function<void()> offScreen;
    std::function<void()> onScreen;
    std::function<void(int)> wheelChanged;
    std::function<void(InputStage&)> screenResize;
    InputStage* stage = nullptr;
    // Filled only by the init overload that takes a Stage; stage then points at this adapter, so
    // destroy clears stage before releasing it.
    std::unique_ptr<StageInput> ownedStage;
    std::optional<FrameSignal::Id> pointerSampler;
};

GameInput::State& GameInput::state() {
    static State s;
    return s;
}

namespace {

// Reports an armed flag once and disarms it.
bool consume(bool held, bool& armed) {
    // After a press the first query returns true and disarms; further queries return false however
    // long the key is held, until the release arms it again. A query while nothing is held leaves
    // the flag armed.
    if (!held || !armed) return false;
    armed = false;
    return true;
}

}  // namespace

void GameInput::init(InputStage* stage, bool keepFocus, bool trackPointer) {
    // Detaches an earlier stage and ends its pointer sampling, so a repeated init does not leave
    // two subscriptions running.
    destroy();
    State& s = state();
    s.stage = stage;
    s.keepFocus = keepFocus;
    if (stage) {
        stage->attachInput(keepFocus);
        stage->takeFocus();
        if (trackPointer) {
            // The callback captures nothing and looks the stage up on each frame.
            s.pointerSampler = enterFrame().subscribe([] {
                State& st = state();
                if (st.stage) st.mousePos = {st.stage->pointerX(), st.stage->pointerY()};
            });
        }
    }
    clearInput();
    s.enabled = true;
    s.initialized = true;
}

void GameInput::init(Stage& stage, bool keepFocus, bool trackPointer) {
    auto adapter = std::make_unique<StageInput>(stage);
    InputStage* raw = adapter.get();
    // Must run before the new adapter is stored, because destroy releases ownedStage. The destroy
    // inside the other init then returns early, as initialized is already false, and the new
    // adapter survives.
    destroy();
    state().ownedStage = std::move(adapter);
    init(raw, keepFocus, trackPointer);
}

void GameInput::destroy() {
    State& s = state();
    if (!s.initialized) return;
    clearInput();
    if (s.stage) s.stage->detachInput();
    s.stage = nullptr;
    s.ownedStage.reset();
    s.offScreen = nullptr;
    s.onScreen = nullptr;
    s.wheelChanged = nullptr;
    if (s.pointerSampler) enterFrame().unsubscribe(*s.pointerSampler);
    s.pointerSampler.reset();
    // Bindings, layout and direction keys are kept, so a later init continues with them; reset
    // puts them back to their defaults.
    s.enabled = false;
    s.initialized = false;
}

bool GameInput::initialized() {
    return state().initialized;
}

// Keys physically held now count as up until their next key-down event. As the release reports are
// armed too, each of them can report once after a clear without any press.
void GameInput::clearInput() {
    State& s = state();
    s.keysDown.fill(false);
    s.keysDownOnce.fill(true);
    s.keysUpOnce.fill(true);
    s.keyDown = false;
    s.keyDownOnce = true;
    s.keyUpOnce = true;
    s.mouseDown = false;
    s.mouseDownOnce = true;
    s.mouseUpOnce = true;
    s.mousePos = {};
}

bool GameInput::enabled() {
    return state().enabled;
}

void GameInput::setEnabled(bool enabled) {
    state().enabled = enabled;
    // Clears in both directions: a release that arrives while input is disabled is ignored, and
    // without this the key would still read as held after enabling.
    clearInput();
}

bool GameInput::isKeyDown(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return false;
    // A default key stands for its action here, so the result can be true through another bound
    // key or a controller key while this one is up.
    if (auto action = KeyBindings::actionOfDefaultKey(code)) return actionKey(*action);
    return s.keysDown[code];
}

bool GameInput::isKeyDownOnce(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return false;
    if (auto action = KeyBindings::actionOfDefaultKey(code)) return actionKeyOnce(*action);
    return consume(s.keysDown[code], s.keysDownOnce[code]);
}

bool GameInput::actionKey(GameAction action) {
    State& s = state();
    if (!s.enabled) return false;
    // The range check keeps a code from the bindings, which may have been loaded from the store,
    // from indexing past the array.
    auto held = [&s](std::uint32_t code) { return code < KEY_COUNT && s.keysDown[code]; };
    for (std::uint32_t code : s.bindings.keys(action, s.altDirKeys))
        if (held(code)) return true;
    for (std::uint32_t code : KeyBindings::padKeys(action))
        if (held(code)) return true;
    return false;
}

bool GameInput::actionKeyOnce(GameAction action) {
    State& s = state();
    if (!s.enabled) return false;
    auto once = [&s](std::uint32_t code) {
        return code < KEY_COUNT && consume(s.keysDown[code], s.keysDownOnce[code]);
    };
    bool pressed = false;
    for (std::uint32_t code : s.bindings.keys(action, s.altDirKeys)) {
        // Stops at the first key that reports, so a second bound key pressed at the same time
        // keeps its report for the next call. The controller loop further down calls once before
        // the ||, so short-circuiting cannot skip a key there.
        if (once(code)) {
            pressed = true;
            break;
        }
    }
    // A controller press also sends its menu key (an arrow, space): both reports are taken
    // now so that one press acts once.
    for (std::uint32_t code : KeyBindings::padKeys(action)) pressed = once(code) || pressed;
    return pressed;
}

bool GameInput::rewindKeyOnce() {
    return actionKeyOnce(GameAction::Rewind);
}

// Chooses one key to stand for the action: its first default key if that is still bound and
// clashes with nothing, else its first controller key, else the default key regardless. Returns 0
// when the action has neither kind.
std::uint32_t GameInput::keyForAction(GameAction action) {
    const State& s = state();
    const KeyBindings::Keys defaults = KeyBindings::defaultKeys(action, s.altDirKeys);
    const KeyBindings::Keys bound = s.bindings.keys(action, s.altDirKeys);
    if (!defaults.empty()) {
        const std::uint32_t own = defaults.front();
        if (std::find(bound.begin(), bound.end(), own) != bound.end() &&
            s.bindings.clashes(action, own, s.altDirKeys).empty()) {
            return own;
        }
    }
    const KeyBindings::Keys pad = KeyBindings::padKeys(action);
    if (!pad.empty()) return pad.front();
    return defaults.empty() ? 0 : defaults.front();
}

int GameInput::characterCycleOnce() {
    if (!state().enabled) return 0;
    // Both are asked every time, so a press of one is never left armed behind the other.
    const bool previous = actionKeyOnce(GameAction::PreviousCharacter);
    const bool next = actionKeyOnce(GameAction::NextCharacter);
    // Gives 1 for next, -1 for previous, and 0 when neither or both were pressed.
    return (next ? 1 : 0) - (previous ? 1 : 0);
}

std::string GameInput::cycledCharacter(const std::vector<std::string>& selectable,
                                       const std::string& selected) {
    // The press is consumed before the list is looked at, so it is used up even when nothing can
    // be selected. An empty string means no change.
    const int step = characterCycleOnce();
    if (step == 0 || selectable.empty()) return {};
    // Signed because the wrap below handles negatives: with 3 entries, index 0 and step -1, -1 % 3
    // is -1, and (-1 + 3) % 3 gives 2, the last entry.
    const auto count = static_cast<int>(selectable.size());
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (selectable[static_cast<std::size_t>(i)] == selected) index = i;
    }
    // From no selection, "next" is the first and "previous" the last.
    const int target =
        index < 0 ? (step > 0 ? 0 : count - 1) : ((index + step) % count + count) % count;
    const std::string& chosen = selectable[static_cast<std::size_t>(target)];
    // A list holding only the selected character wraps onto itself and so reports no change.
    return chosen == selected ? std::string() : chosen;
}

void GameInput::setKeyBindings(KeyBindings bindings) {
    State& s = state();
    s.bindings = std::move(bindings);
    // A named layout may also replace the direction keys; an empty one keeps the current layout
    // and keys.
    if (!s.bindings.layout.empty()) setKeyboardLayout(s.bindings.layout);
}

const KeyBindings& GameInput::keyBindings() {
    return state().bindings;
}

bool GameInput::loadKeyBindings() {
    OpenStoreResult opened = openLocalStore(KeyBindings::STORE_NAME);
    // When the store does not open, the current bindings stay in force.
    if (!opened.store) return false;
    setKeyBindings(KeyBindings::load(*opened.store));
    return true;
}

bool GameInput::saveKeyBindings() {
    OpenStoreResult opened = openLocalStore(KeyBindings::STORE_NAME);
    if (!opened.store) return false;
    KeyBindings bindings = state().bindings;
    // setKeyboardLayout records the layout outside the bindings, so it is copied in here before
    // saving. The live bindings receive it too, whether or not the save succeeds.
    bindings.layout = state().keyboardLayout;
    state().bindings.layout = bindings.layout;
    return bindings.save(*opened.store);
}

// Reads the key code as given, without the detour through its action that isKeyDownOnce takes.
bool GameInput::isKeyUpOnce(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return false;
    return consume(!s.keysDown[code], s.keysUpOnce[code]);
}

// The direction and space queries ask for actions, so they cover rebound, alternative direction
// and controller keys alike.
bool GameInput::upKey() {
    return actionKey(GameAction::Up);
}
bool GameInput::leftKey() {
    return actionKey(GameAction::Left);
}
bool GameInput::downKey() {
    return actionKey(GameAction::Down);
}
bool GameInput::rightKey() {
    return actionKey(GameAction::Right);
}

// The armed flag belongs to the key, not to the caller: a press taken here is gone for any other
// Once query that reads the same key.
bool GameInput::upKeyOnce() {
    return actionKeyOnce(GameAction::Up);
}
bool GameInput::leftKeyOnce() {
    return actionKeyOnce(GameAction::Left);
}
bool GameInput::downKeyOnce() {
    return actionKeyOnce(GameAction::Down);
}
bool GameInput::rightKeyOnce() {
    return actionKeyOnce(GameAction::Right);
}

bool GameInput::spaceKey() {
    return actionKey(GameAction::Action);
}
bool GameInput::spaceKeyOnce() {
    return actionKeyOnce(GameAction::Action);
}
bool GameInput::shiftKey() {
    return isKeyDown(KeyCode::SHIFT);
}
bool GameInput::shiftKeyDownOnce() {
    return isKeyDownOnce(KeyCode::SHIFT);
}
bool GameInput::shiftKeyUpOnce() {
    return isKeyUpOnce(KeyCode::SHIFT);
}
bool GameInput::ctrlKey() {
    return isKeyDown(KeyCode::CONTROL);
}
bool GameInput::ctrlKeyDownOnce() {
    return isKeyDownOnce(KeyCode::CONTROL);
}
bool GameInput::ctrlKeyUpOnce() {
    return isKeyUpOnce(KeyCode::CONTROL);
}

bool GameInput::keyDown() {
    return state().enabled && state().keyDown;
}
// Has its own armed flag, so taking this report leaves the pressed key's own report available.
// While input is disabled nothing is consumed.
bool GameInput::keyDownOnce() {
    State& s = state();
    return s.enabled && consume(s.keyDown, s.keyDownOnce);
}
bool GameInput::keyUpOnce() {
    State& s = state();
    return s.enabled && consume(!s.keyDown, s.keyUpOnce);
}

bool GameInput::mouseDown() {
    return state().enabled && state().mouseDown;
}
bool GameInput::mouseDownOnce() {
    State& s = state();
    return s.enabled && consume(s.mouseDown, s.mouseDownOnce);
}
bool GameInput::mouseUpOnce() {
    State& s = state();
    return s.enabled && consume(!s.mouseDown, s.mouseUpOnce);
}
// Not gated by enabled. The position is sampled once per frame, and only if init was asked to
// track the pointer; otherwise it stays at its cleared value.
GameInput::Point GameInput::mousePos() {
    return state().mousePos;
}
double GameInput::mouseX() {
    return state().mousePos.x;
}
double GameInput::mouseY() {
    return state().mousePos.y;
}

void GameInput::setKeyboardLayout(const std::string& layout, bool applyKeys) {
    State& s = state();
    s.keyboardLayout = layout;
    // Without applyKeys only the name is recorded. A name other than the two known ones likewise
    // leaves the direction keys alone.
    if (!applyKeys) return;
    if (layout == QWERTY) {
        s.altDirKeys = WASD;
    } else if (layout == AZERTY) {
        s.altDirKeys = ZQSD;
    }
}

const std::string& GameInput::keyboardLayout() {
    return state().keyboardLayout;
}

// Lasts until the next change, which includes setKeyboardLayout applying a known layout.
void GameInput::setAltDirKeys(std::uint32_t up, std::uint32_t left, std::uint32_t down,
                              std::uint32_t right) {
    state().altDirKeys = {up, left, down, right};
}

void GameInput::setAltDirKeysList(const KeyList& keys) {
    state().altDirKeys = keys;
}
const GameInput::KeyList& GameInput::altDirKeys() {
    return state().altDirKeys;
}

void GameInput::setOffScreenClickCallback(std::function<void()> offScreen,
                                          std::function<void()> onScreen) {
    state().offScreen = std::move(offScreen);
    state().onScreen = std::move(onScreen);
}

void GameInput::setMouseWheelChangedCallback(std::function<void(int)> callback) {
    state().wheelChanged = std::move(callback);
}

void GameInput::setScreenResizeCallback(std::function<void(InputStage&)> callback) {
    state().screenResize = std::move(callback);
}

// Looks at the first character only and returns 0 for an empty text or a character without a
// mapping.
std::uint32_t GameInput::toKeyCode(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.front();
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint32_t>(c);
    // Lower case maps to the upper-case letter's code: 'c' gives 2 + 65 = 67, the same as 'C'.
    if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a' + 'A');
    switch (c) {
        case ';':
            return KeyCode::SEMICOLON;
        case '=':
            return KeyCode::EQUAL;
        case ',':
            return KeyCode::COMMA;
        case '-':
            return KeyCode::MINUS;
        case '.':
            return KeyCode::PERIOD;
        case '/':
            return KeyCode::SLASH;
        case '`':
            return KeyCode::BACKQUOTE;
        case '[':
            return KeyCode::LEFT_BRACKET;
        case '\\':
            return KeyCode::BACKSLASH;
        case ']':
            return KeyCode::RIGHT_BRACKET;
        case '\'':
            return KeyCode::QUOTE;
        default:
            return 0;
    }
}

void GameInput::handleKeyDown(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return;
    s.keyDown = true;
    s.keyUpOnce = true;
    // Leaves the down report as it is, so repeated key-down events for a held key do not produce
    // further presses.
    s.keysDown[code] = true;
    s.keysUpOnce[code] = true;
}

void GameInput::handleKeyUp(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return;
    // The any-key state follows the latest event only, even while other keys are held.
    s.keyDown = false;
    s.keyDownOnce = true;
    // Per-key state is independent of the any-key flag: releasing one of two held keys leaves the
    // other reading as down.
    s.keysDown[code] = false;
    s.keysDownOnce[code] = true;
}

void GameInput::handlePointerDown() {
    State& s = state();
    if (!s.enabled) return;
    s.mouseDown = true;
    s.mouseUpOnce = true;
}

void GameInput::handlePointerUp() {
    State& s = state();
    if (!s.enabled) return;
    s.mouseDown = false;
    s.mouseDownOnce = true;
}

void GameInput::handleWheel(int delta) {
    // Calls a copy, so the callback may replace itself or call destroy without ending the function
    // object that is still running. The activation, deactivation and resize handlers do the same.
    if (auto callback = state().wheelChanged) callback(delta);
}

void GameInput::handleActivate() {
    if (auto callback = state().onScreen) callback();
}

void GameInput::handleDeactivate() {
    if (auto callback = state().offScreen) callback();
}

void GameInput::handleResize() {
    State& s = state();
    // Needs a stage because the callback receives it by reference.
    if (s.screenResize && s.stage) {
        auto callback = s.screenResize;
        callback(*s.stage);
    }
}

void GameInput::handleFocusOut() {
    State& s = state();
    // Takes focus back only if init asked to keep it.
    if (s.initialized && s.keepFocus && s.stage) s.stage->takeFocus();
}

void GameInput::reset() {
    // Must precede the assignment: overwriting the state alone would lose the subscription id and
    // leave the stage attached.
    destroy();
    state() = State{};
}

}  // namespace tw
