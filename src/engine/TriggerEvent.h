// Output names of the game's switches: a trigger turning on, turning off, or firing once.
// Kept beside the engine's event names so every switch class and the level play agree.
#pragma once

namespace tw {

struct TriggerEvent {
    static constexpr const char* ON = "onTurnOn";
    static constexpr const char* OFF = "onTurnOff";
    static constexpr const char* TRIGGER = "onTrigger";
};

}  // namespace tw
