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

    static bool isKeyDown(std::uint32_t code);
    static bool isKeyDownOnce(std::uint32_t code);
    static bool isKeyUpOnce(std::uint32_t code);

    // The arrow key or the layout's alternative key.
    static bool upKey();
    static bool leftKey();
    static bool downKey();
    static bool rightKey();
    // The alternative key is asked, and its report consumed, only when the arrow gave false.
    static bool upKeyOnce();
    static bool leftKeyOnce();
    static bool downKeyOnce();
    static bool rightKeyOnce();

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
