/*
 * Carries SDL controller events to a key sink in two stages. Gamepad owns the open controller
 * handles and passes button and left stick changes to its mapper under the controller's instance
 * id. The mapper keeps, for each key code, the set of controls holding it, and calls the sink only
 * when that set stops being empty or becomes empty again. Stick motion is first reduced to a side
 * per axis and then goes through the same holding step as a button.
 */
#include "platform/sdl/Gamepad.h"

#include <SDL.h>

#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"

namespace tw {

namespace {

// Sources of a controller beyond its buttons: the four directions of the stick.
constexpr int STICK_SOURCE = 100;

std::optional<PadButton> buttonOf(std::uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

}  // namespace

// B and Start both list ESCAPE: with both held, letting go of B releases only PadKey::B, and
// ESCAPE stays down until Start is let go too.
std::vector<std::uint32_t> GamepadMapper::keysOf(PadButton button) {
    switch (button) {
        case PadButton::A:
            return {KeyCode::SPACE, PadKey::A};
        case PadButton::B:
            return {KeyCode::ESCAPE, PadKey::B};
        case PadButton::X:
            return {PadKey::X};
        case PadButton::Y:
            return {PadKey::Y};
        case PadButton::Back:
            return {PadKey::BACK};
        case PadButton::Start:
            return {KeyCode::ESCAPE, PadKey::START};
        case PadButton::LeftShoulder:
            return {PadKey::LEFT_SHOULDER};
        case PadButton::RightShoulder:
            return {PadKey::RIGHT_SHOULDER};
        case PadButton::DpadUp:
            return {KeyCode::UP, PadKey::UP};
        case PadButton::DpadDown:
            return {KeyCode::DOWN, PadKey::DOWN};
        case PadButton::DpadLeft:
            return {KeyCode::LEFT, PadKey::LEFT};
        case PadButton::DpadRight:
            return {KeyCode::RIGHT, PadKey::RIGHT};
    }
    return {};
}

void GamepadMapper::hold(const Holder& holder, const std::vector<std::uint32_t>& codes, bool down) {
    for (std::uint32_t code : codes) {
        auto& set = holders_[code];
        if (down) {
            // A repeated down from one holder inserts nothing and a second holder makes the set
            // larger than one, so neither sends another press. Likewise an up without a matching
            // down erases nothing and stays silent.
            if (set.insert(holder).second && set.size() == 1 && sink_) sink_(code, true);
        } else if (set.erase(holder) > 0 && set.empty() && sink_) {
            sink_(code, false);
        }
    }
}

void GamepadMapper::button(int pad, PadButton button, bool down) {
    hold({pad, static_cast<int>(button)}, keysOf(button), down);
}

// The offset keeps stick holders (100 to 103) apart from button holders (0 to 11), so the d-pad
// and the stick can hold the same direction's keys side by side.
void GamepadMapper::stickDirection(int pad, int source, PadButton asButton, bool active) {
    hold({pad, STICK_SOURCE + source}, keysOf(asButton), active);
}

void GamepadMapper::axis(int pad, PadAxis axis, int value) {
    int& side = stickSide_[{pad, static_cast<int>(axis)}];
    int wanted = side;
    const int magnitude = value < 0 ? -value : value;
    // Between the two thresholds the side normally stays as it was: 13000 keeps a stick that is
    // already right pressed, but does not press one coming from the centre.
    if (magnitude >= STICK_PRESS) {
        wanted = value < 0 ? -1 : 1;
    } else if (magnitude < STICK_RELEASE) {
        wanted = 0;
    } else if (side != 0 && (value < 0) != (side < 0)) {
        wanted = 0;  // swung across the centre into the band of the other side
    }
    if (wanted == side) return;
    const bool horizontal = axis == PadAxis::LeftX;
    const PadButton negative = horizontal ? PadButton::DpadLeft : PadButton::DpadUp;
    const PadButton positive = horizontal ? PadButton::DpadRight : PadButton::DpadDown;
    const int base = horizontal ? 0 : 2;
    // The old direction is released before the new one is pressed: a jump from -20000 to 20000 on
    // LeftX sends the left keys up, then the right keys down.
    if (side < 0) stickDirection(pad, base, negative, false);
    if (side > 0) stickDirection(pad, base + 1, positive, false);
    side = wanted;
    if (side < 0) stickDirection(pad, base, negative, true);
    if (side > 0) stickDirection(pad, base + 1, positive, true);
}

void GamepadMapper::release(int pad) {
    // Releasing in key order keeps the order of the sink's calls stable.
    for (auto& [code, set] : holders_) {
        // Emptied sets stay in the map, so this count keeps a key that is already up from being
        // released again.
        const auto before = set.size();
        std::erase_if(set, [pad](const Holder& h) { return h.first == pad; });
        if (before > 0 && set.empty() && sink_) sink_(code, false);
    }
    // With the old side left in place, a later push the same way under this id would look
    // unchanged to axis() and send nothing.
    std::erase_if(stickSide_, [pad](const auto& entry) { return entry.first.first == pad; });
}

// Controls may still be physically down: a button's later up event then erases nothing, while a
// stick still pushed presses again at its next motion event of at least STICK_PRESS.
void GamepadMapper::releaseAll() {
    for (auto& [code, set] : holders_) {
        const bool held = !set.empty();
        set.clear();
        if (held && sink_) sink_(code, false);
    }
    stickSide_.clear();
}

bool GamepadMapper::isHeld(std::uint32_t code) const {
    auto it = holders_.find(code);
    return it != holders_.end() && !it->second.empty();
}

Gamepad::Gamepad(GamepadMapper::KeySink sink) : mapper_(std::move(sink)) {
    // Controllers plugged in before start-up also arrive as device-added events; opening
    // them here as well makes them work from the first frame. open() ignores repeats.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) open(i);
}

// Closes the handles only; the sink gets no key releases from here.
Gamepad::~Gamepad() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

// Takes a device index, which can shift as devices come and go, and files the handle under the
// instance id, which stays with the controller while it is connected and is what its later events
// carry.
void Gamepad::open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || controllers_.contains(id)) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex))
        controllers_[id] = controller;
}

void Gamepad::close(int instanceId) {
    // Done before the lookup, so held keys are let go even when no open handle is filed under this
    // id.
    mapper_.release(instanceId);
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
}

// SDL_NumJoysticks() also counts joysticks that are not game controllers, hence the check of each
// device. Its negative error result skips the loop and gives false.
bool anyGamepadPluggedIn() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return false;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (SDL_IsGameController(i)) return true;
    }
    return false;
}

bool Gamepad::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // Here which is a device index, but for a removed device it is the instance id; open()
            // and close() each expect their own kind.
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (auto button = buttonOf(event.cbutton.button))
                mapper_.button(event.cbutton.which, *button,
                               event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            // The other axes (right stick, triggers) are taken as handled but send nothing.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                mapper_.axis(event.caxis.which, PadAxis::LeftX, event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                mapper_.axis(event.caxis.which, PadAxis::LeftY, event.caxis.value);
            }
            return true;
        default:
            return false;
    }
}

}  // namespace tw
