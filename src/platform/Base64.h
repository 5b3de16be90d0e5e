// Base64 (RFC 4648 alphabet, "=" padding, no line breaks), as byte-array values are written
// in XML level files and configuration documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

std::string base64Encode(const std::vector<std::uint8_t>& bytes);

// Tolerant in the way hand-edited files need: white space and every other character outside
// the alphabet are skipped, characters are taken in groups of four, and "=" ends the output
// of its group. Absent only when the last group holds a single character, which cannot
// form a byte, so a cut-off text is reported rather than silently shortened.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace tw
