/*
 * Checks the text form in which a level's bytes are shared: a prefix, the compressed bytes in
 * base64, a colon and a checksum of eight hex digits. Bytes go through levelToText and come back
 * through levelFromText, which reports problems in its result's error text and leaves the binary
 * empty. Valid texts are read plain and buried in a quoted message. Broken ones are either cut
 * from a valid text or built by wrap, which gives arbitrary bytes a matching checksum so that
 * later checks are reached.
 */
#include "level/LevelText.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>

#include "level/Zlib.h"
#include "platform/Base64.h"

namespace tw {
namespace {

std::vector<std::uint8_t> sampleLevel() {
    std::vector<std::uint8_t> bytes;
    // The pattern repeats every 251 bytes, so 3000 bytes compress well; the size comparison in the
    // round trip depends on that.
    for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<std::uint8_t>((i * 37) % 251));
    return bytes;
}

// A text in the form, around any bytes, with a checksum that matches them.
std::string wrap(const std::vector<std::uint8_t>& compressed) {
    // Eight hex digits and the terminating zero. The format pads with zeros, so the checksum
    // always has the same width.
    char sum[9];
    std::snprintf(
        sum, sizeof sum, "%08x",
        static_cast<unsigned>(crc32(0L, compressed.data(), static_cast<uInt>(compressed.size()))));
    return std::string(LEVEL_TEXT_PREFIX) + base64Encode(compressed) + ":" + sum;
}

TEST(LevelText, RoundTripsAndSurvivesTheWayTextIsShared) {
    const auto level = sampleLevel();
    const std::string text = levelToText(level);
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix.
    ASSERT_EQ(text.rfind("TWL1:", 0), 0u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_LT(text.size(), level.size()) << "compressed before it is written out";

    // In a message, broken over lines by a mail program and quoted.
    std::string shared = "Try my level!\n\n";
    // Cuts the text into pieces of 60 characters, each behind a quote mark and followed by a line
    // break; the reader must drop all of these and also ignore the prose around them.
    for (std::size_t i = 0; i < text.size(); i += 60) shared += "> " + text.substr(i, 60) + "\n";
    shared += "\nHave fun\n";
    for (const std::string& t : {text, shared, "  " + text + "  \r\n"}) {
        LevelTextRead read = levelFromText(t);
        ASSERT_TRUE(read.ok()) << read.error;
        EXPECT_EQ(read.binary, level);
    }
}

TEST(LevelText, DamagedOrForeignTextSaysWhat) {
    const std::string text = levelToText(sampleLevel());
    std::string flipped = text;
    // Index 10 lies behind the five-character prefix, inside the base64 part. Swapping one letter
    // for another keeps the form valid and changes only the content.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    std::string badSum = text;
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    struct Case {
        std::string text;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"", "holds no Tarrowind level"},
        {"hello world", "holds no Tarrowind level"},
        {"TWL9:abcd:00000000", "newer form"},
        {text.substr(0, text.size() / 2), "cut off"},
        {text.substr(0, text.size() - 3), "cut off"},
        {flipped, "damaged"},
        {badSum, "checksum"},
        {wrap({1, 2, 3, 4}), "damaged"},  // sums up, but is no zlib stream
        {std::string(LEVEL_TEXT_MAX_CHARS + 1, 'A'), "too long"},
    };
    for (const Case& c : cases) {
        LevelTextRead read = levelFromText(c.text);
        EXPECT_FALSE(read.ok()) << c.says;
        // A failed read must not hand out partly decoded bytes.
        EXPECT_TRUE(read.binary.empty());
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
}

TEST(LevelText, ASmallTextThatWouldInflateHugelyIsRefused) {
    // 64 MiB of zeros compress to a text of about 90 KB.
    const std::vector<std::uint8_t> zeros(std::size_t{64} << 20, 0);
    const std::string bomb = wrap(zlibCompress(zeros));
    // Staying below the character limit rules out the "too long" refusal, and wrap supplies a
    // correct checksum, so the refusal has to come from the inflated size.
    ASSERT_LT(bomb.size(), LEVEL_TEXT_MAX_CHARS);
    LevelTextRead read = levelFromText(bomb);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.binary.empty());
}

}  // namespace
}  // namespace tw
