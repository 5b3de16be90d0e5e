// The error by which the level file readers and writers report data they cannot handle:
// a truncated or corrupt file, an unknown type code, or a value too large for the format.
#pragma once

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

}  // namespace tw
