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

// The most bytes one level file may decompress to: its own zlib stream and every byte array
// inside it together. The largest built-in level is a few kilobytes, so this leaves room
// for any real level while a hostile file of many small arrays costs milliseconds, not
// gigabytes and minutes.
inline constexpr std::size_t LEVEL_MAX_INFLATED = std::size_t{8} << 20;

// Shares one allowance between every zlibUncompress on this thread while it lives: each
// call may produce no more than what is left, and what it produces is taken off. A budget
// opened while another lives joins it, so a reader deep inside a file's load cannot hand
// itself a fresh allowance.
class InflateBudget {
  public:
    explicit InflateBudget(std::size_t total = LEVEL_MAX_INFLATED);
    ~InflateBudget();
    InflateBudget(const InflateBudget&) = delete;
    InflateBudget& operator=(const InflateBudget&) = delete;

    // Bytes the living budget still allows, or nothing while none lives.
    static std::optional<std::size_t> left();

  private:
    bool owner_ = false;
};

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> bytes);

// The decompressed bytes, or absent with the reason in `error` when the data is not one
// complete zlib stream (bad header, bad checksum, cut off, or followed by other bytes), or
// when it would expand beyond maxOutput bytes or beyond what the living InflateBudget leaves;
// it stops inflating as soon as either is passed.
std::optional<std::vector<std::uint8_t>> zlibUncompress(std::span<const std::uint8_t> bytes,
                                                        std::string* error = nullptr,
                                                        std::size_t maxOutput = ZLIB_MAX_OUTPUT);

}  // namespace tw
