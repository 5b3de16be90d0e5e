// Keyboard and pointer state that the game polls once per frame: which keys are held,
// whether a key or the pointer button went down or up since the question was last asked
// (the "once" tests), the four direction keys in two keyboard layouts, and callbacks for
// the application losing or regaining activation, the stage resizing and the wheel.
//
// A single static facility. The level play and the editor init it on their stage when they
// start and destroy it when they end; the HUD's touch buttons feed it ordinary key events.
// The stage's listeners call the handle* entry points, and so can tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/KeyBindings.h"
#include "platform/Time.h"

namespace tw {

// What GameInput needs from the stage it listens to. The display stage provides it; tests
// use a fake.
class Stage;

class InputStage {
  public:
    virtual ~InputStage() = default;
    // Starts sending key, pointer, wheel, activation, deactivation and resize events (and,
    // with watchFocus, loss of keyboard focus) to GameInput's handlers.
    virtual void attachInput(bool watchFocus) = 0;
    virtual void detachInput() = 0;
    virtual void takeFocus() = 0;
    virtual double pointerX() const = 0;
    virtual double pointerY() const = 0;
};

class GameInput {
  public:
    using KeyList = std::array<std::uint32_t, 4>;  // up, left, down, right

    static constexpr std::string_view QWERTY = "qwerty";
    static constexpr std::string_view AZERTY = "azerty";
    static constexpr KeyList WASD = {87, 65, 83, 68};
    static constexpr KeyList ZQSD = {90, 81, 83, 68};
    static constexpr KeyList NONE = {0, 0, 0, 0};
    static constexpr std::uint32_t KEY_COUNT = 256;

    struct Point {
        double x = 0;
        double y = 0;
    };

    // Starts from a clean state on the stage: destroys first, listens, takes the keyboard
    // focus, and with trackPointer samples the pointer position every frame.
    static void init(InputStage* stage, bool keepFocus = true, bool trackPointer = false);
    // The same on the display stage, through a StageInput kept until destroy.
    static void init(Stage& stage, bool keepFocus = true, bool trackPointer = false);
    static void destroy();
    static bool initialized();
    // Releases every key and the pointer button and arms every once-report.
    static void clearInput();

    static bool enabled();
    // Stores the value, then clears the input. While disabled every query answers false.
    static void setEnabled(bool enabled);

    // The game's own keys of the rebindable actions ("r", "p", "1" to "5") ask the action:
    // its bound keys and its controller buttons. Every other code asks that key alone.
    static bool isKeyDown(std::uint32_t code);
    static bool isKeyDownOnce(std::uint32_t code);
    static bool isKeyUpOnce(std::uint32_t code);

    // The arrow key or the layout's alternative key (the bound keys once the player changed
    // them), or the controller's direction.
    static bool upKey();
    static bool leftKey();
    static bool downKey();
    static bool rightKey();
    // The alternative key is asked, and its report consumed, only when the arrow gave false.
    static bool upKeyOnce();
    static bool leftKeyOnce();
    static bool downKeyOnce();
    static bool rightKeyOnce();

    // The action key: space unless the player bound another, or the controller's A.
    static bool spaceKey();
    static bool spaceKeyOnce();
    static bool shiftKey();
    static bool shiftKeyDownOnce();
    static bool shiftKeyUpOnce();
    static bool ctrlKey();
    static bool ctrlKeyDownOnce();
    static bool ctrlKeyUpOnce();

    // Any key at all, as left by the most recent key event.
    static bool keyDown();
    static bool keyDownOnce();
    static bool keyUpOnce();

    static bool mouseDown();
    static bool mouseDownOnce();
    static bool mouseUpOnce();
    static Point mousePos();
    static double mouseX();
    static double mouseY();

    // "qwerty" takes WASD and "azerty" ZQSD as alternative keys when applyKeys is set; any
    // other layout leaves them.
    static void setKeyboardLayout(const std::string& layout, bool applyKeys = true);
    static const std::string& keyboardLayout();
    static void setAltDirKeys(std::uint32_t up, std::uint32_t left, std::uint32_t down,
                              std::uint32_t right);
    static void setAltDirKeysList(const KeyList& keys);
    static const KeyList& altDirKeys();

    static void setOffScreenClickCallback(std::function<void()> offScreen,
                                          std::function<void()> onScreen = {});
    static void setMouseWheelChangedCallback(std::function<void(int delta)> callback);
    static void setScreenResizeCallback(std::function<void(InputStage& stage)> callback);

    // The player's key bindings (empty: the game's own keys). Setting them also applies
    // their keyboard layout when they name one.
    static void setKeyBindings(KeyBindings bindings);
    static const KeyBindings& keyBindings();
    // Reads the bindings from their local store and applies them; false when there was no
    // store to open. Call once at start-up.
    static bool loadKeyBindings();
    // Writes the bindings in use, with the current layout, to their store.
    static bool saveKeyBindings();

    // Whether any key or button of the action is held; the once form reports one press, as
    // upKeyOnce does: the keys are asked in order until one answers, and the controller's
    // buttons are always asked so that a button press is reported once only.
    static bool actionKey(GameAction action);
    static bool actionKeyOnce(GameAction action);
    static bool rewindKeyOnce();
    // The key an on-screen button of the action sends so that it drives that action alone
    // whatever the player bound: the action's first default key while that key still
    // drives the action and nothing else, otherwise the controller's button for it, which
    // no binding takes.
    static std::uint32_t keyForAction(GameAction action);
    // The previous and next character actions (X and Z unless rebound, the HUD's X and Z
    // buttons, the controller's shoulder buttons): -1 for the previous character, 1 for the
    // next, 0 for none (both at once cancel out).
    static int characterCycleOnce();
    // The classname to select after one of those: the neighbour of selected in the list of
    // the characters the player may choose (in key order), wrapping round; empty when
    // neither was pressed or there is nothing else to choose.
    static std::string cycledCharacter(const std::vector<std::string>& selectable,
                                       const std::string& selected);

    // Key code of the first character of a text; 0 for anything not in the key table.
    static std::uint32_t toKeyCode(std::string_view text);

    // Event entry points.
    static void handleKeyDown(std::uint32_t code);
    static void handleKeyUp(std::uint32_t code);
    static void handlePointerDown();
    static void handlePointerUp();
    static void handleWheel(int delta);
    static void handleActivate();
    static void handleDeactivate();
    static void handleResize();
    static void handleFocusOut();

    // Everything back to the program's start, layout included. Tests start from here.
    static void reset();

  private:
    struct State;
    static State& state();
};

}  // namespace tw
