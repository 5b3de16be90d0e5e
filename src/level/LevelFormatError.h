// The error by which the level file readers and writers report data they cannot handle:
// a truncated or corrupt file, an unknown type code, or a value too large for the format.
#pragma once

#include <cstddef>

#include <stdexcept>
#include <string>

namespace tw {

class LevelFormatError : public std::runtime_error {
  public:
    explicit LevelFormatError(const std::string& what) : std::runtime_error(what) {}
};

// Bundles nested deeper than this are refused on reading and writing: a level nests three
// deep (record, output, target list), and a hostile file must not exhaust the stack.
inline constexpr int LEVEL_MAX_NESTING = 64;

// The most records a level may hold: a tile for every one of the grid's 22 x 17 cells in
// each of its two layers. More cannot be placed, and a file of hundreds of thousands would
// take minutes to build and stall every frame; the readers refuse it before reading any.
inline constexpr int LEVEL_MAX_RECORDS = 2 * 22 * 17;
// The largest level file the editor and the level tool open. A level that fills the grid
// is well under a megabyte in either form.
inline constexpr std::size_t LEVEL_MAX_FILE_BYTES = std::size_t{16} << 20;

// The refusal of a level with `records` records, above LEVEL_MAX_RECORDS.
inline std::string tooManyRecords(std::size_t records) {
    return "the level holds " + std::to_string(records) + " records, more than the " +
           std::to_string(LEVEL_MAX_RECORDS) + " tiles the grid's 22 x 17 cells can hold";
}

}  // namespace tw
