// CharacterRoster: the five playable characters, in key order, and what every part of the
// game says about each: the number key that selects it, the verb of its action, the name
// the controls list shows, the letter that stands for it in a level's text map, and the
// picture a hole shows once it has swallowed it. The play, the HUD, the key hints, the key
// bindings' check, the hole's renderer, the level compiler and the art generator all read
// this one table. Header only, so the build-time tools can read it without the world.
//
// The rows are kept one to a line in this exact shape; tools/artgen reads them from here.
#pragma once

#include <array>
#include <string_view>

namespace tw {

struct CharacterEntry {
    std::string_view classname;
    // The number key that selects it: '1' for the first in key order.
    char numberKey;
    std::string_view verb;
    std::string_view displayName;
    char mapLetter;
    int holeFrame;
};

// clang-format off
inline constexpr std::array<CharacterEntry, 5> CHARACTER_ROSTER = {{
    {"dog",      '1', "bark",   "Dog",       'd', 4},
    {"bigKid",   '2', "jump",   "Big kid",   'b', 6},
    {"girlKid",  '3', "scream", "Girl",      'g', 5},
    {"heavyKid", '4', "roll",   "Heavy kid", 'h', 7},
    {"nerdKid",  '5', "repair", "Nerd kid",  'n', 3},
}};
// clang-format on

// The roster's row for a classname, or null for anything that is not a character.
constexpr const CharacterEntry* rosterEntry(std::string_view classname) {
    for (const auto& entry : CHARACTER_ROSTER) {
        if (entry.classname == classname) return &entry;
    }
    return nullptr;
}

constexpr bool isRosterCharacter(std::string_view classname) {
    return rosterEntry(classname) != nullptr;
}

}  // namespace tw
