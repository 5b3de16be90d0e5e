/*
 * Maps each game action to the keys that trigger it. Only the actions the player changed are held,
 * in changed_; for the others keys() works out the defaults on each call from the alternative
 * direction keys the caller passes in, so they follow the keyboard layout. Edits go through
 * setKey() or bind(), which clean the list and drop an entry that equals the default. toJson() and
 * fromJson() carry the changed entries, the layout and the one-step option to and from the local
 * store, and the clash queries compare the keys in effect across the whole action table.
 */
#include "game/KeyBindings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"
#include "platform/store/LocalStore.h"

namespace tw {

namespace {

// The ids are the names under which bindings are saved. Renaming one makes fromJson() skip the
// player's saved keys for that action.
constexpr std::array<KeyBindings::ActionInfo, KeyBindings::ACTION_COUNT> ACTIONS = {{
    {GameAction::Up, "up", "Move up"},
    {GameAction::Left, "left", "Move left"},
    {GameAction::Down, "down", "Move down"},
    {GameAction::Right, "right", "Move right"},
    {GameAction::Action, "action", "Action"},
    {GameAction::Reset, "reset", "Reset level"},
    {GameAction::Pause, "pause", "Pause"},
    {GameAction::Dog, "dog", "Dog"},
    {GameAction::BigKid, "bigKid", "Big kid"},
    {GameAction::GirlKid, "girlKid", "Girl"},
    {GameAction::HeavyKid, "heavyKid", "Heavy kid"},
    {GameAction::NerdKid, "nerdKid", "Nerd kid"},
    {GameAction::PreviousCharacter, "previousCharacter", "Previous character"},
    {GameAction::NextCharacter, "nextCharacter", "Next character"},
    {GameAction::Rewind, "rewind", "Rewind"},
}};

// info() finds an action by its place in the table.
constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < ACTIONS.size(); ++i) {
        if (static_cast<std::size_t>(ACTIONS[i].action) != i) return false;
    }
    return true;
}
// A row inserted in the wrong place, or missing from the middle, shifts the later ones and stops
// the build here, instead of letting info() return another action's row.
static_assert(inEnumOrder(), "ACTIONS must list the actions in the order GameAction declares them");

// The position decides the default number key: the first entry gets 1, the fifth gets 5.
// defaultKeys() and actionOfDefaultKey() both count through this list, so they agree with each
// other when it is reordered.
constexpr std::array<GameAction, 5> CHARACTERS = {GameAction::Dog, GameAction::BigKid,
                                                  GameAction::GirlKid, GameAction::HeavyKid,
                                                  GameAction::NerdKid};

// Keeps the order and the first use of each code, and stops at MAX_KEYS. Code 0 and codes from 256
// up are dropped, so {0, 65, 65, 300} becomes {65}. Each list stored in changed_ has passed
// through here.
KeyBindings::Keys cleaned(const KeyBindings::Keys& keys) {
    KeyBindings::Keys out;
    for (std::uint32_t code : keys) {
        if (code == 0 || code >= 256 || std::find(out.begin(), out.end(), code) != out.end())
            continue;
        out.push_back(code);
        if (out.size() == KeyBindings::MAX_KEYS) break;
    }
    return out;
}

}  // namespace

const std::array<KeyBindings::ActionInfo, KeyBindings::ACTION_COUNT>& KeyBindings::actions() {
    return ACTIONS;
}

const KeyBindings::ActionInfo& KeyBindings::info(GameAction action) {
    return ACTIONS[static_cast<std::size_t>(action)];
}

std::optional<GameAction> KeyBindings::actionById(std::string_view id) {
    for (const auto& entry : ACTIONS) {
        if (id == entry.id) return entry.action;
    }
    return std::nullopt;
}

// The result depends on altDirKeys, which holds up, left, down and right in that order. With W, A,
// S, D the Up action gets the up arrow and W; with four zeros it gets the arrow alone.
KeyBindings::Keys KeyBindings::defaultKeys(GameAction action, const DirKeys& altDirKeys) {
    // An alternative of 0 means there is none, and one equal to the arrow is left out so that the
    // list holds no key twice.
    auto withAlt = [](std::uint32_t arrow, std::uint32_t alt) {
        return alt != 0 && alt != arrow ? Keys{arrow, alt} : Keys{arrow};
    };
    auto walksWith = [&altDirKeys](std::uint32_t code) {
        return std::find(altDirKeys.begin(), altDirKeys.end(), code) != altDirKeys.end();
    };
    switch (action) {
        case GameAction::Up:
            return withAlt(KeyCode::UP, altDirKeys[0]);
        case GameAction::Left:
            return withAlt(KeyCode::LEFT, altDirKeys[1]);
        case GameAction::Down:
            return withAlt(KeyCode::DOWN, altDirKeys[2]);
        case GameAction::Right:
            return withAlt(KeyCode::RIGHT, altDirKeys[3]);
        case GameAction::Action:
            return {KeyCode::SPACE};
        case GameAction::Reset:
            return {KeyCode::letter('R')};
        case GameAction::Pause:
            // Escape is where a desktop player looks for a way out of the level.
            return {KeyCode::letter('P'), KeyCode::ESCAPE};
        case GameAction::Rewind:
            return {KeyCode::BACKSPACE};
        case GameAction::PreviousCharacter:
            return walksWith(KeyCode::letter('X')) ? Keys{} : Keys{KeyCode::letter('X')};
        case GameAction::NextCharacter:
            // Z gives way when it is a walking key. With Z, Q, S, D as direction keys the next
            // character moves to W, which that layout leaves free; if both Z and W walk, the
            // action has no default key.
            if (!walksWith(KeyCode::letter('Z'))) return {KeyCode::letter('Z')};
            return walksWith(KeyCode::letter('W')) ? Keys{} : Keys{KeyCode::letter('W')};
        default:
            break;
    }
    for (std::size_t i = 0; i < CHARACTERS.size(); ++i) {
        if (CHARACTERS[i] == action) return {KeyCode::digit(static_cast<int>(i) + 1)};
    }
    return {};
}

// Controller buttons are fixed and kept apart from keys(), so rebinding does not touch them and
// the clash queries do not see them. The five direct character choices have no button and give an
// empty list; a controller reaches characters through the shoulder buttons.
KeyBindings::Keys KeyBindings::padKeys(GameAction action) {
    switch (action) {
        case GameAction::Up:
            return {PadKey::UP};
        case GameAction::Left:
            return {PadKey::LEFT};
        case GameAction::Down:
            return {PadKey::DOWN};
        case GameAction::Right:
            return {PadKey::RIGHT};
        case GameAction::Action:
            return {PadKey::A};
        case GameAction::Reset:
            return {PadKey::BACK};
        case GameAction::Pause:
            return {PadKey::B, PadKey::START};
        case GameAction::Rewind:
            return {PadKey::Y};
        case GameAction::PreviousCharacter:
            return {PadKey::LEFT_SHOULDER};
        case GameAction::NextCharacter:
            return {PadKey::RIGHT_SHOULDER};
        default:
            return {};
    }
}

// Reverses defaultKeys() only for R, P and the digits 1 to 5, whose defaults do not depend on the
// layout. Other default keys, such as Escape for Pause, give nothing here.
std::optional<GameAction> KeyBindings::actionOfDefaultKey(std::uint32_t code) {
    if (code == KeyCode::letter('R')) return GameAction::Reset;
    if (code == KeyCode::letter('P')) return GameAction::Pause;
    for (std::size_t i = 0; i < CHARACTERS.size(); ++i) {
        if (code == KeyCode::digit(static_cast<int>(i) + 1)) return CHARACTERS[i];
    }
    return std::nullopt;
}

KeyBindings::Keys KeyBindings::keys(GameAction action, const DirKeys& altDirKeys) const {
    auto it = changed_.find(action);
    // An entry with an empty list still wins over the defaults, so an action whose keys were
    // cleared stays without keys.
    return it != changed_.end() ? it->second : defaultKeys(action, altDirKeys);
}

void KeyBindings::bind(GameAction action, Keys keys, const DirKeys& altDirKeys) {
    Keys clean = cleaned(keys);
    // Keys equal to the defaults are not stored, so the action goes on following the layout: Up
    // set to its arrow and W under W, A, S, D gets its arrow and Z once the direction keys are Z,
    // Q, S, D. The order counts, so the same keys swapped are stored as a change.
    if (clean == defaultKeys(action, altDirKeys)) {
        changed_.erase(action);
    } else {
        changed_[action] = std::move(clean);
    }
}

void KeyBindings::setKey(GameAction action, std::size_t slot, std::uint32_t code,
                         const DirKeys& altDirKeys) {
    Keys current = keys(action, altDirKeys);
    // The key leaves the other slot, so one key never fills both.
    std::erase(current, code);
    // A slot past the end appends, so the list has no gaps: filling the second slot of an action
    // without keys puts the key in the first.
    if (slot >= current.size()) {
        current.push_back(code);
    } else {
        current.insert(current.begin() + static_cast<std::ptrdiff_t>(slot), code);
        current.erase(current.begin() + static_cast<std::ptrdiff_t>(slot) + 1);
    }
    // bind() drops code 0, so passing 0 for a filled slot removes its key and moves any later one
    // up.
    bind(action, current, altDirKeys);
}

void KeyBindings::restoreDefaults() {
    // The layout and the one-step option are separate fields and keep their values.
    changed_.clear();
}

// Lists the other actions that the code would also trigger, in table order. The given action is
// skipped, so the code may already be bound to it. Code 0 stands for no key and clashes with
// nothing.
std::vector<GameAction> KeyBindings::clashes(GameAction action, std::uint32_t code,
                                             const DirKeys& altDirKeys) const {
    std::vector<GameAction> out;
    if (code == 0) return out;
    for (const auto& entry : ACTIONS) {
        if (entry.action == action) continue;
        Keys other = keys(entry.action, altDirKeys);
        if (std::find(other.begin(), other.end(), code) != other.end()) out.push_back(entry.action);
    }
    return out;
}

std::vector<std::uint32_t> KeyBindings::clashingKeys(const DirKeys& altDirKeys) const {
    std::map<std::uint32_t, int> uses;
    for (const auto& entry : ACTIONS) {
        // No single list holds a key twice, so a count above one means that different actions
        // share it. With Action bound to R while Reset keeps its default, R is counted twice and
        // reported once.
        for (std::uint32_t code : keys(entry.action, altDirKeys)) ++uses[code];
    }
    std::vector<std::uint32_t> out;
    for (const auto& [code, count] : uses) {
        if (count > 1) out.push_back(code);
    }
    return out;
}

// Writes only what differs from a fresh object, except that "keys" is there even when empty.
// Unchanged actions are left out, so they take their defaults from the layout in use after
// loading.
nlohmann::json KeyBindings::toJson() const {
    nlohmann::json keysObject = nlohmann::json::object();
    for (const auto& [action, codes] : changed_) keysObject[info(action).id] = codes;
    nlohmann::json out = nlohmann::json::object();
    if (!layout.empty()) out["layout"] = layout;
    if (oneStepPerTap) out["oneStepPerTap"] = true;
    out["keys"] = std::move(keysObject);
    return out;
}

// Reads each part on its own: a missing or mistyped value keeps its default, and unknown action
// ids are skipped. Entries are not compared with the defaults as in bind(), so each action listed
// counts as changed.
KeyBindings KeyBindings::fromJson(const nlohmann::json& value) {
    KeyBindings out;
    if (!value.is_object()) return out;
    if (auto it = value.find("layout"); it != value.end() && it->is_string())
        out.layout = it->get<std::string>();
    if (auto it = value.find("oneStepPerTap"); it != value.end() && it->is_boolean())
        out.oneStepPerTap = it->get<bool>();
    auto keysIt = value.find("keys");
    if (keysIt == value.end() || !keysIt->is_object()) return out;
    for (const auto& [id, codes] : keysIt->items()) {
        auto action = actionById(id);
        if (!action || !codes.is_array()) continue;
        Keys read;
        for (const auto& code : codes) {
            if (!code.is_number_integer()) continue;
            const auto number = code.get<std::int64_t>();
            // The range is checked on the 64-bit value before narrowing; otherwise 4294967361
            // would wrap round to 65 and pass as the A key.
            if (number > 0 && number < 256) read.push_back(static_cast<std::uint32_t>(number));
        }
        // An empty list is a choice too: the player cleared the action's keys.
        out.changed_[*action] = cleaned(read);
    }
    return out;
}

bool KeyBindings::save(LocalStore& store) const {
    const nlohmann::json value = toJson();
    // toJson() leaves out an empty layout and an option that is off, so the old values are erased
    // first; otherwise an earlier save would come back on the next load.
    store.erase("layout");
    // The condition must match the one in toJson(): value is const, and indexing it with an absent
    // name is undefined behaviour.
    if (!layout.empty()) store.set("layout", value["layout"]);
    store.erase("oneStepPerTap");
    if (oneStepPerTap) store.set("oneStepPerTap", true);
    store.set("keys", value["keys"]);
    return store.flush().ok();
}

KeyBindings KeyBindings::load(const LocalStore& store) {
    // save() puts its entries at the top level of the store, the same shape that toJson() builds,
    // so one reader serves both.
    return fromJson(store.values());
}

std::string KeyBindings::keyName(std::uint32_t code) {
    // Letter and digit key codes equal their ASCII characters, so 87 becomes "W" directly.
    if (code >= 'A' && code <= 'Z') return std::string(1, static_cast<char>(code));
    if (code >= '0' && code <= '9') return std::string(1, static_cast<char>(code));
    // Subtracting 111 gives the right number only with F1 at 112; the last code in the range, 123,
    // then reads "F12".
    if (code >= KeyCode::F1 && code < KeyCode::F1 + 12) return "F" + std::to_string(code - 111);
    if (code >= KeyCode::NUMPAD_0 && code < KeyCode::NUMPAD_0 + 10)
        return "Keypad " + std::to_string(code - KeyCode::NUMPAD_0);
    switch (code) {
        case 0:
            return "(none)";
        case KeyCode::BACKSPACE:
            return "Backspace";
        case KeyCode::TAB:
            return "Tab";
        case KeyCode::ENTER:
            return "Enter";
        case KeyCode::SHIFT:
            return "Shift";
        case KeyCode::CONTROL:
            return "Ctrl";
        case KeyCode::ALT:
            return "Alt";
        case KeyCode::ESCAPE:
            return "Escape";
        case KeyCode::SPACE:
            return "Space";
        case KeyCode::PAGE_UP:
            return "Page up";
        case KeyCode::PAGE_DOWN:
            return "Page down";
        case KeyCode::END:
            return "End";
        case KeyCode::HOME:
            return "Home";
        case KeyCode::LEFT:
            return "Left arrow";
        case KeyCode::UP:
            return "Up arrow";
        case KeyCode::RIGHT:
            return "Right arrow";
        case KeyCode::DOWN:
            return "Down arrow";
        case KeyCode::INSERT:
            return "Insert";
        case KeyCode::DELETE_KEY:
            return "Delete";
        case KeyCode::SEMICOLON:
            return "Semicolon";
        case KeyCode::EQUAL:
            return "Equals";
        case KeyCode::COMMA:
            return "Comma";
        case KeyCode::MINUS:
            return "Minus";
        case KeyCode::PERIOD:
            return "Period";
        case KeyCode::SLASH:
            return "Slash";
        case KeyCode::BACKQUOTE:
            return "Backquote";
        case KeyCode::LEFT_BRACKET:
            return "Left bracket";
        case KeyCode::BACKSLASH:
            return "Backslash";
        case KeyCode::RIGHT_BRACKET:
            return "Right bracket";
        case KeyCode::QUOTE:
            return "Quote";
        default:
            return "Key " + std::to_string(code);
    }
}

}  // namespace tw
