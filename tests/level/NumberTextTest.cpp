// Numbers as text in level files: ECMAScript Number-to-String and ToNumber.
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A double and the exact text that numberToText must produce for it.
struct ToTextCase {
    double value;
    const char* text;
};

class NumberToText : public ::testing::TestWithParam<ToTextCase> {};

TEST_P(NumberToText, WritesEcmaScriptText) {
    EXPECT_EQ(numberToText(GetParam().value), GetParam().text);
}

// The text uses the fewest digits that still identify the double: 0.1 stays "0.1", but the same
// number narrowed to float and widened again needs "0.10000000149011612". Plain digits are used
// below 1e21 and down to 0.000001; beyond that the exponent form takes over, with an explicit plus
// sign for large values. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberToText,
    ::testing::Values(ToTextCase{0, "0"}, ToTextCase{-0.0, "0"}, ToTextCase{3, "3"},
                      ToTextCase{-42, "-42"}, ToTextCase{0.1, "0.1"}, ToTextCase{-2.5, "-2.5"},
                      ToTextCase{1.0 / 3, "0.3333333333333333"},
                      ToTextCase{static_cast<float>(0.1), "0.10000000149011612"},
                      ToTextCase{123456789012345680000.0, "123456789012345680000"},
                      ToTextCase{1e21, "1e+21"}, ToTextCase{1.5e21, "1.5e+21"},
                      ToTextCase{0.000001, "0.000001"}, ToTextCase{1.5e-7, "1.5e-7"},
                      ToTextCase{1e-7, "1e-7"}, ToTextCase{5e-324, "5e-324"},
                      ToTextCase{1.7976931348623157e308, "1.7976931348623157e+308"},
                      ToTextCase{std::nan(""), "NaN"}, ToTextCase{kInf, "Infinity"},
                      ToTextCase{-kInf, "-Infinity"}, ToTextCase{2147483648.0, "2147483648"}));

struct ToNumberCase {
    const char* text;
    double value;  // NaN expects NaN
};

class TextToNumber : public ::testing::TestWithParam<ToNumberCase> {};

TEST_P(TextToNumber, ReadsEcmaScriptToNumber) {
    const double got = textToNumber(GetParam().text);
    // NaN never equals itself, so EXPECT_EQ would fail even for a correct result.
    if (std::isnan(GetParam().value)) {
        EXPECT_TRUE(std::isnan(got)) << GetParam().text << " gave " << got;
    } else {
        EXPECT_EQ(got, GetParam().value) << GetParam().text;
    }
}

const double kNaN = std::nan("");

// Blank text counts as 0, and a number must fill the whole trimmed text, so "3px" and "1 2" give
// NaN. Too large becomes infinity and too small becomes 0. A hexadecimal number takes no sign, and
// Infinity must be spelled with its capital. The literals with Unicode spaces are split because a
// hex escape swallows following hex digits: the 8 would otherwise join \xA0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToNumber,
    ::testing::Values(
        ToNumberCase{"", 0}, ToNumberCase{"  \t\n ", 0}, ToNumberCase{"42", 42},
        ToNumberCase{"  3.9  ", 3.9}, ToNumberCase{"-2.5", -2.5}, ToNumberCase{"+7", 7},
        ToNumberCase{"5.", 5}, ToNumberCase{".5", 0.5}, ToNumberCase{"1e3", 1000},
        ToNumberCase{"1.5E-7", 1.5e-7}, ToNumberCase{"0.1", 0.1}, ToNumberCase{"Infinity", kInf},
        ToNumberCase{"-Infinity", -kInf}, ToNumberCase{"0x1F", 31}, ToNumberCase{"0XfF", 255},
        ToNumberCase{"1e400", kInf}, ToNumberCase{"-1e400", -kInf}, ToNumberCase{"1e-400", 0},
        ToNumberCase{"5e-324", 5e-324},
        ToNumberCase{"\xC2\xA0"
                     "8\xE2\x80\xA8",
                     8},
        ToNumberCase{"\xEF\xBB\xBF"
                     "9",
                     9},
        ToNumberCase{"abc", kNaN}, ToNumberCase{"3px", kNaN}, ToNumberCase{".", kNaN},
        ToNumberCase{"1e", kNaN}, ToNumberCase{"1e+", kNaN}, ToNumberCase{"0x", kNaN},
        ToNumberCase{"-0x10", kNaN}, ToNumberCase{"0x1G", kNaN}, ToNumberCase{"infinity", kNaN},
        ToNumberCase{"1 2", kNaN}, ToNumberCase{"NaN", kNaN}, ToNumberCase{"++1", kNaN}));

TEST(NumberText, ShortestTextReadsBackToTheSameDouble) {
    const double values[] = {0.1 + 0.2, 1e-7 / 3, 123.456, -9.87654321e-100, 4.35e21, 1e300 / 7};
    // Compared exactly and without tolerance: losing even the last bit, as in 0.1 + 0.2, is an
    // error.
    for (double v : values) EXPECT_EQ(textToNumber(numberToText(v)), v) << numberToText(v);
}

TEST(NumberText, HugeHexadecimalIsRoundedNotRejected) {
    // Seventeen F digits are 2^68 - 1, which needs more than 64 bits and more than a double's
    // 53-bit precision. The nearest double is 2^68, the value expected here.
    EXPECT_EQ(textToNumber("0xFFFFFFFFFFFFFFFFF"), 295147905179352825856.0);
}

}  // namespace
}  // namespace tw
