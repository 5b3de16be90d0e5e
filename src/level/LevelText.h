// A level as one line of text, to share it where only text goes (a chat, a forum post, the
// clipboard):
//
//     TWL1:<base64 of the zlib-compressed binary level>:<CRC-32 of those bytes, 8 hex digits>
//
// "TWL" says what it is and "1" the version of the form; the checksum catches a line that
// was cut or changed on its way. The text around the line (a greeting, quotes, line breaks
// a mail program added) is ignored on reading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

inline constexpr std::string_view LEVEL_TEXT_PREFIX = "TWL1:";
// Longer texts are refused before any decoding: a real level is a few kilobytes.
inline constexpr std::size_t LEVEL_TEXT_MAX_CHARS = std::size_t{1} << 20;
// The binary level a text may expand to.
inline constexpr std::size_t LEVEL_TEXT_MAX_LEVEL_BYTES = std::size_t{8} << 20;

// The text form of an uncompressed binary level.
std::string levelToText(const std::vector<std::uint8_t>& binaryLevel);

struct LevelTextRead {
    // The uncompressed binary level.
    std::vector<std::uint8_t> binary;
    // Empty when read; otherwise why not, in words for the player.
    std::string error;
    bool ok() const { return error.empty(); }
};

LevelTextRead levelFromText(std::string_view text);

}  // namespace tw
