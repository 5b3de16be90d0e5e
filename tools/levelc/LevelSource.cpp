/*
 * Turns level text into tile records in two stages. parseLevelSource reads header lines until the
 * word map, takes the lines after it as rows, and hands over a grid padded to full size with a
 * legend that began as defaultLegend. toRecords walks that grid, looks each symbol up and writes
 * one bundle per tile. Settings stay plain strings through parsing, so an unknown key or a bad
 * number surfaces only in toRecords, and only when its symbol is on the map. Malformed input in
 * either stage ends in a std::runtime_error.
 */
#include "LevelSource.h"

#include <sstream>
#include <stdexcept>

#include "world/CharacterRoster.h"

namespace tw::levelc {

namespace {

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

std::string trimmed(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    const auto end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// The whole text must be consumed: for "12x" stoi returns 12 but used is 2 of 3, so it is refused.
// Empty, non-numeric and out-of-range values make stoi throw, and the empty handler lets them fall
// through to the same message.
int toInt(const std::string& key, const std::string& value) {
    try {
        std::size_t used = 0;
        const int n = std::stoi(value, &used);
        if (used == value.size()) return n;
    } catch (const std::exception&) {
    }
    throw std::runtime_error("setting " + key + " wants a whole number, not '" + value + "'");
}

}  // namespace

std::map<char, TileKind> defaultLegend() {
    std::map<char, TileKind> legend = {
        {'#', {"wall", {}}},         {'S', {"spikes", {}}},        {'T', {"tunnel", {}}},
        {'|', {"bars", {}}},         {'O', {"hole", {}}},          {'*', {"collectible", {}}},
        {'B', {"pushBlock", {}}},    {'w', {"wire", {}}},          {'+', {"powerSource", {}}},
        {'=', {"monsterWall", {}}},  {'P', {"patrolMonster", {}}}, {'G', {"genieMonster", {}}},
        {'H', {"ghostMonster", {}}}, {'X', {"bullMonster", {}}},
    };
    // Roster letters are assigned after the fixed symbols, so a letter used by both would end up
    // as the character.
    for (const auto& entry : CHARACTER_ROSTER) {
        legend[entry.mapLetter] = {std::string(entry.classname), {}};
    }
    return legend;
}

LevelSource parseLevelSource(const std::string& text) {
    LevelSource source;
    source.legend = defaultLegend();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inMap = false;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the carriage return of CRLF text in place; it must go before the width
        // check, or a full row of 22 cells would count as 23.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Nothing leaves map mode again, so from here a line starting with ';' or a header word is
        // cells, and an empty line is a blank row.
        if (inMap) {
            if (static_cast<int>(source.rows.size()) == ROWS) {
                if (!trimmed(line).empty()) fail(number, "text after the map's last row");
                continue;
            }
            // Blank cells at the end of a row may be left out (editors strip them).
            if (static_cast<int>(line.size()) > COLUMNS) {
                fail(number, "a map row has " + std::to_string(COLUMNS) + " cells, this one " +
                                 std::to_string(line.size()));
            }
            // Padding gives each row exactly COLUMNS characters, which toRecords relies on when it
            // indexes cells without a check.
            line.resize(COLUMNS, ' ');
            source.rows.push_back(line);
            continue;
        }
        const std::string content = trimmed(line);
        if (content.empty() || content[0] == ';') continue;
        std::istringstream words(content);
        std::string word;
        words >> word;
        if (word == "map") {
            inMap = true;
        } else if (word == "title") {
            source.title = trimmed(content.substr(5));
        } else if (word == "legend") {
            std::string symbol;
            TileKind kind;
            if (!(words >> symbol >> kind.classname) || symbol.size() != 1) {
                fail(number, "legend wants one character and a classname");
            }
            std::string setting;
            while (words >> setting) {
                const auto eq = setting.find('=');
                if (eq == std::string::npos) {
                    // A bare word such as locked is stored with an empty value; otherwise the
                    // split is at the first '=', so name=a=b gives the value a=b.
                    kind.settings[setting] = "";
                } else {
                    kind.settings[setting.substr(0, eq)] = setting.substr(eq + 1);
                }
            }
            // Replaces the symbol's whole entry, built-in or earlier, without merging settings;
            // the last legend line for a symbol wins.
            source.legend[symbol[0]] = kind;
        } else {
            fail(number, "unknown header line '" + word + "'");
        }
    }
    // Also catches text with no map line at all, which arrives here with 0 rows.
    if (static_cast<int>(source.rows.size()) != ROWS) {
        fail(number, "the map has " + std::to_string(source.rows.size()) + " rows, not " +
                         std::to_string(ROWS));
    }
    return source;
}

// Expects the grid parseLevelSource builds: ROWS rows of COLUMNS characters each.
BundleList toRecords(const LevelSource& source) {
    BundleList records;
    int nextFrame = 0;
    for (int r = 0; r < ROWS; ++r) {
        const std::string& row = source.rows[r];
        for (int c = 0; c < COLUMNS; ++c) {
            const char symbol = row[c];
            if (symbol == '.' || symbol == ' ') continue;
            const auto found = source.legend.find(symbol);
            if (found == source.legend.end()) {
                throw std::runtime_error("cell " + std::to_string(c) + "," + std::to_string(r) +
                                         ": no legend for '" + std::string(1, symbol) + "'");
            }
            const TileKind& kind = found->second;
            if (kind.classname == "monsterWall") {
                // Both cells carry the symbol; the wall is written at the left one.
                if (c + 1 >= COLUMNS || row[c + 1] != symbol) {
                    throw std::runtime_error("cell " + std::to_string(c) + "," + std::to_string(r) +
                                             ": a monster wall needs two cells");
                }
            }
            auto bundle = std::make_shared<Bundle>();
            bundle->putUtfString("classname", kind.classname);
            if (auto name = kind.settings.find("name"); name != kind.settings.end()) {
                bundle->putUtfString("targetname", name->second);
            }
            bundle->putDouble("x", c);
            bundle->putDouble("y", r);
            // Roster characters get no rotation entry; other tiles get one, 0 when rot is absent.
            if (!isRosterCharacter(kind.classname)) {
                const auto rot = kind.settings.find("rot");
                bundle->putDouble("rotation",
                                  rot == kind.settings.end() ? 0 : toInt("rot", rot->second));
            }
            for (const auto& [key, value] : kind.settings) {
                if (key == "name" || key == "rot") continue;
                // For on, or and locked the presence of the key decides; the value is not looked
                // at.
                if (key == "on") {
                    bundle->putBool("isOn", true);
                } else if (key == "or") {
                    bundle->putBool("isAnd", false);
                } else if (key == "locked") {
                    bundle->putBool("isLocked", true);
                } else if (key == "frame") {
                    bundle->putInt("frame", toInt(key, value));
                } else if (key == "patrol") {
                    const int type = value == "cw"    ? 0
                                     : value == "ccw" ? 1
                                     : value == "bf"  ? 2
                                                      : -1;
                    if (type < 0) throw std::runtime_error("patrol is cw, ccw or bf, not " + value);
                    bundle->putInt("patrolType", type);
                } else {
                    throw std::runtime_error("unknown setting '" + key + "' for " + kind.classname);
                }
            }
            // Collectibles keep fixed pictures, cycling through the twelve.
            if (kind.classname == "collectible" && !kind.settings.count("frame")) {
                // nextFrame counts only collectibles without their own frame, so an explicit one
                // does not shift the cycle. The first gets 0 % 12 + 1 = 1, the twelfth 12, the
                // thirteenth 1 again.
                bundle->putInt("frame", nextFrame % 12 + 1);
                ++nextFrame;
            }
            records.push_back(bundle);
            // Steps over the right half, so "====" from column 3 makes two walls, at 3 and 5.
            if (kind.classname == "monsterWall") ++c;
        }
    }
    return records;
}

}  // namespace tw::levelc
