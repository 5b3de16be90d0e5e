/*
 * Implements the payload's typed reads and the event's construction, copying and text form. The
 * typed getters go through get and test which type the variant holds before reading it, so a
 * missing key and a mismatched type both give an absent result instead of an exception.
 */
#include "game/GameEvent.h"

namespace tw {

namespace {

// The runtime's numbering of phases; an event not yet dispatched reads as at target.
int phaseNumber(Event::Phase phase) {
    switch (phase) {
        case Event::Phase::Capturing:
            return 1;
        case Event::Phase::Bubbling:
            return 3;
        case Event::Phase::AtTarget:
        case Event::Phase::None:
            return 2;
    }
    return 2;
}

}  // namespace

// The pointer leads into the map itself: it stays valid while other keys are added, but not after
// its own key is erased.
const EventValue* EventParams::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

std::optional<bool> EventParams::getBool(const std::string& key) const {
    const EventValue* value = get(key);
    if (value && std::holds_alternative<bool>(*value)) return std::get<bool>(*value);
    return std::nullopt;
}

std::optional<std::int32_t> EventParams::getInt(const std::string& key) const {
    const EventValue* value = get(key);
    if (value && std::holds_alternative<std::int32_t>(*value)) {
        return std::get<std::int32_t>(*value);
    }
    return std::nullopt;
}

std::optional<double> EventParams::getNumber(const std::string& key) const {
    const EventValue* value = get(key);
    if (!value) return std::nullopt;
    if (std::holds_alternative<double>(*value)) return std::get<double>(*value);
    // The one conversion among the getters: a stored 3 reads as 3.0, while getInt on a stored 3.0
    // is absent. A double holds every 32-bit integer exactly.
    if (std::holds_alternative<std::int32_t>(*value)) return std::get<std::int32_t>(*value);
    return std::nullopt;
}

std::optional<std::string> EventParams::getString(const std::string& key) const {
    const EventValue* value = get(key);
    if (value && std::holds_alternative<std::string>(*value)) {
        return std::get<std::string>(*value);
    }
    return std::nullopt;
}

// Hands out the same buffer, not a copy of its bytes. Null may also mean that a null pointer was
// stored under the key.
std::shared_ptr<ByteBuffer> EventParams::getBytes(const std::string& key) const {
    const EventValue* value = get(key);
    if (value && std::holds_alternative<std::shared_ptr<ByteBuffer>>(*value)) {
        return std::get<std::shared_ptr<ByteBuffer>>(*value);
    }
    return nullptr;
}

const std::array<std::string_view, 24>& GameEvent::types() {
    static const std::array<std::string_view, 24> all = {
        GAME, PLAY,     LEVEL,  COMPLETE,   GAME_OVER, WIN,  LOSE, MENU,
        QUIT, PAUSE,    RESUME, RESET,      START,     STOP, SKIP, EDIT,
        TEST, CONTINUE, NEW,    CHECKPOINT, SPECIAL,   SAVE, DONE, BACK};
    return all;
}

GameEvent::GameEvent(std::string type, std::shared_ptr<EventParams> params)
    : Event(std::move(type), false, true),
      params_(params ? std::move(params) : std::make_shared<EventParams>()) {}

// Builds a new event from the type, so dispatch state is not carried over, while a payload change
// made through either event shows in both.
GameEvent GameEvent::clone() const {
    return GameEvent(type(), params_);
}

std::string GameEvent::toString() const {
    return "[GameEvent type=\"" + type() + "\" bubbles=" + (bubbles() ? "true" : "false") +
           " cancelable=" + (cancelable() ? "true" : "false") +
           " eventPhase=" + std::to_string(phaseNumber(eventPhase())) + "]";
}

}  // namespace tw
