#include "game/GameInput.h"

#include <optional>

#include "game/StageInput.h"
#include "platform/KeyCodes.h"

namespace tw {

struct GameInput::State {
    // Before any use every once-report is armed, as after a clear.
    State() {
        keysDownOnce.fill(true);
        keysUpOnce.fill(true);
    }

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
    bool enabled = false;
    bool initialized = false;
    bool keepFocus = false;
    std::function<void()> offScreen;
    std::function<void()> onScreen;
    std::function<void(int)> wheelChanged;
    std::function<void(InputStage&)> screenResize;
    InputStage* stage = nullptr;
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
    if (!held || !armed) return false;
    armed = false;
    return true;
}

}  // namespace

void GameInput::init(InputStage* stage, bool keepFocus, bool trackPointer) {
    destroy();
    State& s = state();
    s.stage = stage;
    s.keepFocus = keepFocus;
    if (stage) {
        stage->attachInput(keepFocus);
        stage->takeFocus();
        if (trackPointer) {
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
    s.enabled = false;
    s.initialized = false;
}

bool GameInput::initialized() {
    return state().initialized;
}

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
    clearInput();
}

bool GameInput::isKeyDown(std::uint32_t code) {
    State& s = state();
    return s.enabled && code < KEY_COUNT && s.keysDown[code];
}

bool GameInput::isKeyDownOnce(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return false;
    return consume(s.keysDown[code], s.keysDownOnce[code]);
}

bool GameInput::isKeyUpOnce(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return false;
    return consume(!s.keysDown[code], s.keysUpOnce[code]);
}

bool GameInput::upKey() {
    return isKeyDown(KeyCode::UP) || isKeyDown(state().altDirKeys[0]);
}
bool GameInput::leftKey() {
    return isKeyDown(KeyCode::LEFT) || isKeyDown(state().altDirKeys[1]);
}
bool GameInput::downKey() {
    return isKeyDown(KeyCode::DOWN) || isKeyDown(state().altDirKeys[2]);
}
bool GameInput::rightKey() {
    return isKeyDown(KeyCode::RIGHT) || isKeyDown(state().altDirKeys[3]);
}

// The alternative key code 0 of NONE is never pressed, so it always answers false.
bool GameInput::upKeyOnce() {
    return isKeyDownOnce(KeyCode::UP) || isKeyDownOnce(state().altDirKeys[0]);
}
bool GameInput::leftKeyOnce() {
    return isKeyDownOnce(KeyCode::LEFT) || isKeyDownOnce(state().altDirKeys[1]);
}
bool GameInput::downKeyOnce() {
    return isKeyDownOnce(KeyCode::DOWN) || isKeyDownOnce(state().altDirKeys[2]);
}
bool GameInput::rightKeyOnce() {
    return isKeyDownOnce(KeyCode::RIGHT) || isKeyDownOnce(state().altDirKeys[3]);
}

bool GameInput::spaceKey() {
    return isKeyDown(KeyCode::SPACE);
}
bool GameInput::spaceKeyOnce() {
    return isKeyDownOnce(KeyCode::SPACE);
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

std::uint32_t GameInput::toKeyCode(std::string_view text) {
    if (text.empty()) return 0;
    const char c = text.front();
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint32_t>(c);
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
    s.keysDown[code] = true;
    s.keysUpOnce[code] = true;
}

void GameInput::handleKeyUp(std::uint32_t code) {
    State& s = state();
    if (!s.enabled || code >= KEY_COUNT) return;
    // The any-key state follows the latest event only, even while other keys are held.
    s.keyDown = false;
    s.keyDownOnce = true;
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
    if (s.screenResize && s.stage) {
        auto callback = s.screenResize;
        callback(*s.stage);
    }
}

void GameInput::handleFocusOut() {
    State& s = state();
    if (s.initialized && s.keepFocus && s.stage) s.stage->takeFocus();
}

void GameInput::reset() {
    destroy();
    state() = State{};
}

}  // namespace tw
