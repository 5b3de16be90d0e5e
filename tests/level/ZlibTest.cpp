// zlib helpers: round trip and clean failure on bad data.
#include "level/Zlib.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

std::vector<std::uint8_t> sample() {
    std::vector<std::uint8_t> bytes;
    // The values cycle through 0 to 12 with a period of 13 (0, 7, 1, 8, ...), so the 5000 bytes
    // repeat heavily and give the compressor real matches to encode.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 % 13));
    return bytes;
}

TEST(Zlib, RoundTripsAndWritesAnRfc1950Header) {
    const auto packed = zlibCompress(sample());
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0] & 0x0F, 8);  // deflate
    // RFC 1950 requires the first two bytes, read as a big-endian number, to be a multiple of 31.
    // For example 0x789C is 30876, which is 31 * 996.
    EXPECT_EQ(((packed[0] << 8) | packed[1]) % 31, 0);
    EXPECT_EQ(zlibUncompress(packed), sample());
    EXPECT_EQ(zlibUncompress(zlibCompress({})), std::vector<std::uint8_t>{});
}

TEST(Zlib, BadDataFailsWithAReason) {
    const auto packed = zlibCompress(sample());
    auto corrupt = packed;
    corrupt[packed.size() / 2] ^= 0xFF;
    auto badChecksum = packed;
    // The stream ends with its Adler-32 checksum, so this flip leaves the deflate data intact and
    // only the final comparison can catch it.
    badChecksum.back() ^= 0x01;
    auto trailing = packed;
    trailing.push_back(0);
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'h', 'e', 'l', 'l', 'o'},
        std::vector<std::uint8_t>(packed.begin(), packed.begin() + packed.size() / 2),
        corrupt,
        badChecksum,
        trailing,
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string reason;
        EXPECT_FALSE(zlibUncompress(cases[i], &reason).has_value()) << "case " << i;
        EXPECT_FALSE(reason.empty()) << "case " << i;
    }
}

TEST(Zlib, RefusesToExpandBeyondTheLimit) {
    const std::vector<std::uint8_t> zeros(100000, 0);
    std::string reason;
    // The limit is inclusive: 100000 zeros fail against 50000 here, yet pass below when the limit
    // equals their size exactly.
    EXPECT_FALSE(zlibUncompress(zlibCompress(zeros), &reason, 50000).has_value());
    EXPECT_NE(reason.find("beyond"), std::string::npos);
    EXPECT_EQ(zlibUncompress(zlibCompress(zeros), nullptr, 100000), zeros);
}

}  // namespace
}  // namespace tw
