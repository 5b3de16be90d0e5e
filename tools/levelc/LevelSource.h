// The text form of a built-in level: a header of settings and legend lines, then a map of
// 22 x 17 characters, one per cell. Each map character stands for a tile classname with
// optional settings (targetname, facing, switch state, logic, lock, picture, patrol).
//
//     title Walk and gather
//     legend D door name=gate
//     legend b bigKid name=big locked
//     map
//     ######################
//     ...
//
// A monster wall is two cells wide: two '=' side by side make one wall. '.' and blanks are
// empty cells; a row may end early, the rest of it blank.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Bundle.h"

namespace tw::levelc {

inline constexpr int COLUMNS = 22;
inline constexpr int ROWS = 17;

struct TileKind {
    std::string classname;
    std::map<std::string, std::string> settings;
};

struct LevelSource {
    std::string title;
    std::vector<std::string> rows;
    std::map<char, TileKind> legend;
};

// The built-in legend every level starts from.
std::map<char, TileKind> defaultLegend();

// Parses the text; throws std::runtime_error with a line number on a malformed source.
LevelSource parseLevelSource(const std::string& text);

// The save records of the level, in map order (row by row, left to right). Throws
// std::runtime_error for an unknown setting or a lone monster-wall cell.
BundleList toRecords(const LevelSource& source);

}  // namespace tw::levelc
