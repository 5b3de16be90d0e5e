// Which keys drive each of the player's actions in a level: the four directions, the
// action, reset, pause, the five characters, the previous and next character, and rewind.
// A binding set holds only what the player changed; an action left alone keeps the game's
// own keys (the arrows with the layout's letter keys, space, "r", "p", "1" to "5", "x" and
// "z"), so an empty set is the game as it always was. Each action takes up to two keyboard
// keys; a game controller's buttons are fixed beside them (padKeys).
//
// The set lives in its own local store, "TarrowindControls": the keyboard layout and, for
// each changed action, its keys, e.g. {"layout": "azerty", "keys": {"reset": [84]}}. A set
// stored before an action existed simply lacks it, and the action keeps its own keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class LocalStore;

enum class GameAction {
    Up,
    Left,
    Down,
    Right,
    Action,
    Reset,
    Pause,
    Dog,
    BigKid,
    GirlKid,
    HeavyKid,
    NerdKid,
    PreviousCharacter,
    NextCharacter,
    Rewind,
};

class KeyBindings {
  public:
    static constexpr const char* STORE_NAME = "TarrowindControls";
    static constexpr std::size_t ACTION_COUNT = 15;
    static constexpr std::size_t MAX_KEYS = 2;
    using Keys = std::vector<std::uint32_t>;
    using DirKeys = std::array<std::uint32_t, 4>;  // up, left, down, right

    struct ActionInfo {
        GameAction action;
        const char* id;     // the store's name for it
        const char* label;  // what the controls panel shows
    };
    // Every action in the order the controls panel lists them.
    static const std::array<ActionInfo, ACTION_COUNT>& actions();
    static const ActionInfo& info(GameAction action);
    static std::optional<GameAction> actionById(std::string_view id);

    // The game's own keys; the directions take the layout's letter keys as their second.
    // The previous and next character take X and Z, the letters beside the HUD's up arrow;
    // when the layout walks with one of them (azerty's Z), the key in the same place on
    // that keyboard (W) stands in, so no default ever drives two actions.
    static Keys defaultKeys(GameAction action, const DirKeys& altDirKeys);
    // The controller buttons that also drive the action (none for the five character keys;
    // the shoulder buttons are the previous and next character).
    static Keys padKeys(GameAction action);
    // The action whose own key the level play asks for by code ("r", "p", "1" to "5").
    static std::optional<GameAction> actionOfDefaultKey(std::uint32_t code);

    // The keys the action answers to now: the player's when changed, else the defaults.
    Keys keys(GameAction action, const DirKeys& altDirKeys) const;
    bool isChanged(GameAction action) const { return changed_.contains(action); }
    bool empty() const { return changed_.empty() && layout.empty() && !oneStepPerTap; }
    // Replaces the action's keys (at most MAX_KEYS, zeros and repeats dropped). Binding an
    // action to exactly its defaults forgets the change.
    void bind(GameAction action, Keys keys, const DirKeys& altDirKeys);
    // Puts one key in slot 0 or 1 of the action's current keys.
    void setKey(GameAction action, std::size_t slot, std::uint32_t code, const DirKeys& altDirKeys);
    void restoreDefault(GameAction action) { changed_.erase(action); }
    void restoreDefaults();

    // The other actions that the key would also drive.
    std::vector<GameAction> clashes(GameAction action, std::uint32_t code,
                                    const DirKeys& altDirKeys) const;
    // Every key that drives more than one action.
    std::vector<std::uint32_t> clashingKeys(const DirKeys& altDirKeys) const;

    // "qwerty", "azerty", or empty when the player never chose.
    std::string layout;
    // A press shorter than one step of the character moves it exactly one cell; a held key
    // still walks. Off, a tap longer than the first step's lock (which may clear after as
    // little as one kernel step) sometimes moves two cells.
    bool oneStepPerTap = false;

    nlohmann::json toJson() const;
    // Unknown actions, codes outside 1..255 and values of the wrong type are skipped.
    static KeyBindings fromJson(const nlohmann::json& value);
    // Writes the set into the store (replacing its keys) and flushes; false when it failed.
    bool save(LocalStore& store) const;
    static KeyBindings load(const LocalStore& store);

    // What a key is called on the panel: "Left arrow", "Space", "R", "F5".
    static std::string keyName(std::uint32_t code);

    friend bool operator==(const KeyBindings&, const KeyBindings&) = default;

  private:
    std::map<GameAction, Keys> changed_;
};

}  // namespace tw
