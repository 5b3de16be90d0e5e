// zlib (RFC 1950) compression of level files and of byte-array values inside a level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tw {

// A level is a few kilobytes; this bound only keeps a hostile file from exhausting memory.
inline constexpr std::size_t ZLIB_MAX_OUTPUT = std::size_t{256} << 20;

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> bytes);

// The decompressed bytes, or absent with the reason in `error` when the data is not one
// complete zlib stream (bad header, bad checksum, cut off, or followed by other bytes), or
// when it would expand beyond maxOutput bytes.
std::optional<std::vector<std::uint8_t>> zlibUncompress(std::span<const std::uint8_t> bytes,
                                                        std::string* error = nullptr,
                                                        std::size_t maxOutput = ZLIB_MAX_OUTPUT);

}  // namespace tw
