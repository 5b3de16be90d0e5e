// The one event by which screens, the level play and the editor tell the application shell
// what the user did. A screen never creates another screen: it sends a GameEvent with a
// type from the fixed vocabulary below and an optional payload, and the shell decides.
//
// Screens dispatch it like any display event; the shell listens for the types it handles.
// The payload is a key/value object that is never absent (empty unless the sender gives
// one) and is shared by reference between an event and its copies.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ByteBuffer.h"
#include "platform/display/Event.h"

namespace tw {

// One payload value. Level bytes travel as a shared buffer, as the editor hands them over.
using EventValue =
    std::variant<bool, std::int32_t, double, std::string, std::shared_ptr<ByteBuffer>>;

class EventParams {
  public:
    EventParams() = default;
    EventParams(std::initializer_list<std::pair<const std::string, EventValue>> values)
        : values_(values) {}
    static std::shared_ptr<EventParams> make(
        std::initializer_list<std::pair<const std::string, EventValue>> values) {
        return std::make_shared<EventParams>(values);
    }

    void set(const std::string& key, EventValue value) { values_[key] = std::move(value); }
    bool has(const std::string& key) const { return values_.contains(key); }
    bool erase(const std::string& key) { return values_.erase(key) > 0; }
    bool empty() const { return values_.empty(); }
    std::size_t size() const { return values_.size(); }
    // The value under the key, or nullptr.
    const EventValue* get(const std::string& key) const;

    // Typed reads: absent when the key is missing or holds another type. getNumber also
    // reads an integer.
    std::optional<bool> getBool(const std::string& key) const;
    std::optional<std::int32_t> getInt(const std::string& key) const;
    std::optional<double> getNumber(const std::string& key) const;
    std::optional<std::string> getString(const std::string& key) const;
    std::shared_ptr<ByteBuffer> getBytes(const std::string& key) const;

  private:
    std::map<std::string, EventValue> values_;
};

class GameEvent : public Event {
  public:
    static constexpr std::string_view GAME = "gameEvent_game";
    static constexpr std::string_view PLAY = "gameEvent_play";
    static constexpr std::string_view LEVEL = "gameEvent_level";
    static constexpr std::string_view COMPLETE = "gameEvent_complete";
    static constexpr std::string_view GAME_OVER = "gameEvent_gameOver";
    static constexpr std::string_view WIN = "gameEvent_win";
    static constexpr std::string_view LOSE = "gameEvent_lose";
    static constexpr std::string_view MENU = "gameEvent_menu";
    static constexpr std::string_view QUIT = "gameEvent_quit";
    static constexpr std::string_view PAUSE = "gameEvent_pause";
    static constexpr std::string_view RESUME = "gameEvent_resume";
    static constexpr std::string_view RESET = "gameEvent_reset";
    static constexpr std::string_view START = "gameEvent_start";
    static constexpr std::string_view STOP = "gameEvent_stop";
    static constexpr std::string_view SKIP = "gameEvent_skip";
    static constexpr std::string_view EDIT = "gameEvent_edit";
    static constexpr std::string_view TEST = "gameEvent_test";
    static constexpr std::string_view CONTINUE = "gameEvent_continue";
    static constexpr std::string_view NEW = "gameEvent_new";
    static constexpr std::string_view CHECKPOINT = "gameEvent_checkpoint";
    static constexpr std::string_view SPECIAL = "gameEvent_special";
    static constexpr std::string_view SAVE = "gameEvent_save";
    static constexpr std::string_view DONE = "gameEvent_done";
    static constexpr std::string_view BACK = "gameEvent_back";

    // Every type string, in the order above.
    static const std::array<std::string_view, 24>& types();

    // Does not bubble and is cancelable. Without params the event gets a new empty object.
    explicit GameEvent(std::string type, std::shared_ptr<EventParams> params = nullptr);

    EventParams& params() const { return *params_; }
    const std::shared_ptr<EventParams>& sharedParams() const { return params_; }

    // A new event of the same type sharing the same params object.
    GameEvent clone() const;
    // [GameEvent type="..." bubbles=false cancelable=true eventPhase=2]
    std::string toString() const;

  private:
    std::shared_ptr<EventParams> params_;
};

}  // namespace tw
