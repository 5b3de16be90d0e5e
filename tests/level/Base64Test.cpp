// Base64 of byte-array values in XML level files.
#include "platform/Base64.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// Three bytes make four characters, and a shorter last group is filled up with "=": one byte gives
// two characters and "==", two bytes give three and "=".
TEST(Base64, EncodesWithPadding) {
    EXPECT_EQ(base64Encode({}), "");
    EXPECT_EQ(base64Encode(bytesOf("f")), "Zg==");
    EXPECT_EQ(base64Encode(bytesOf("fo")), "Zm8=");
    EXPECT_EQ(base64Encode(bytesOf("foo")), "Zm9v");
    EXPECT_EQ(base64Encode(bytesOf("foobar")), "Zm9vYmFy");
    // The bits split into the values 62, 63, 62, 63, which covers the last two characters of the
    // alphabet.
    EXPECT_EQ(base64Encode({0xFB, 0xFF, 0xBF}), "+/+/");
}

struct DecodeCase {
    const char* text;
    // Plain text compared byte by byte; being a C string, it cannot hold a zero byte.
    const char* bytes;
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, DecodesTolerantly) {
    const auto got = base64Decode(GetParam().text);
    ASSERT_TRUE(got.has_value()) << GetParam().text;
    EXPECT_EQ(*got, bytesOf(GetParam().bytes)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Decode,
                         ::testing::Values(DecodeCase{"", ""}, DecodeCase{"Zg==", "f"},
                                           DecodeCase{"Zm8=", "fo"},
                                           DecodeCase{"Zm9vYmFy", "foobar"},
                                           // white space and characters outside the alphabet
                                           DecodeCase{" Zm9v\n\tYm Fy\r\n", "foobar"},
                                           DecodeCase{"Zm!9v*", "foo"},
                                           // unpadded tails still give their bytes
                                           DecodeCase{"Zg", "f"}, DecodeCase{"Zm8", "fo"},
                                           // "=" ends the output of its group only
                                           DecodeCase{"Zg==Zm8=", "ffo"}));

// 256 is 85 groups of three and one byte over, so this also passes through the "==" ending.
TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

// One character carries 6 bits, too few for a byte. The whole text is then refused, even where
// "Zm9v" before it would decode to "foo".
TEST(Base64, ALoneTrailingCharacterIsRejected) {
    EXPECT_FALSE(base64Decode("Zm9vY").has_value());
    EXPECT_FALSE(base64Decode("Q").has_value());
}

}  // namespace
}  // namespace tw
