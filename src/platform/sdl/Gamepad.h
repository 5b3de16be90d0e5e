// Game controllers as one more keyboard. GamepadMapper turns button and stick changes into
// key presses and releases: every control sends its own controller key (PadKey, which the
// game's key tables answer to) and, where menus have a key for it, that key too, so that
// menus and dialogs can be driven as with the keyboard:
//
//     d-pad, left stick   arrows          A       space
//     B, Start            escape          Back, X, Y, shoulders: their controller key only
//
// A key goes down when the first control holding it does and up when the last one lets
// go, so the d-pad and the stick, or two controllers, never release each other's keys.
// The stick has a dead zone with hysteresis so that a resting stick sends nothing.
//
// Gamepad opens the SDL game controllers as they are plugged in, closes them as they are
// pulled out (releasing whatever they held), and feeds their events to a mapper.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace tw {

enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
};

enum class PadAxis { LeftX, LeftY };

class GamepadMapper {
  public:
    using KeySink = std::function<void(std::uint32_t code, bool down)>;

    // A stick leaves the dead zone past PRESS and comes back inside below RELEASE.
    static constexpr int STICK_PRESS = 16000;
    static constexpr int STICK_RELEASE = 12000;

    explicit GamepadMapper(KeySink sink) : sink_(std::move(sink)) {}

    // The keys a control sends, the menu key first.
    static std::vector<std::uint32_t> keysOf(PadButton button);

    // pad tells controllers apart (SDL's instance id).
    void button(int pad, PadButton button, bool down);
    // value from -32768 to 32767; negative is left or up.
    void axis(int pad, PadAxis axis, int value);
    // Releases what one controller holds (it was pulled out), or every controller.
    void release(int pad);
    void releaseAll();

    // Whether some control holds the key now.
    bool isHeld(std::uint32_t code) const;

  private:
    // A holder is a controller and one of its sources: a button, or one stick direction.
    using Holder = std::pair<int, int>;
    void hold(const Holder& holder, const std::vector<std::uint32_t>& codes, bool down);
    void stickDirection(int pad, int source, PadButton asButton, bool active);

    KeySink sink_;
    std::map<std::uint32_t, std::set<Holder>> holders_;
    std::map<std::pair<int, int>, int> stickSide_;  // (pad, axis) -> -1, 0, 1
};

// Whether a game controller is plugged in now; false while SDL's game controller
// subsystem is off (tests, the headless tools).
bool anyGamepadPluggedIn();

class Gamepad {
  public:
    // Opens the controllers already plugged in (needs SDL's game controller subsystem).
    explicit Gamepad(GamepadMapper::KeySink sink);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Takes controller events (device added and removed, buttons, axes); false for any
    // other event, which it leaves alone.
    bool handleEvent(const SDL_Event& event);
    std::size_t connectedCount() const { return controllers_.size(); }
    GamepadMapper& mapper() { return mapper_; }

  private:
    void open(int deviceIndex);
    void close(int instanceId);

    GamepadMapper mapper_;
    std::map<int, _SDL_GameController*> controllers_;
};

}  // namespace tw
