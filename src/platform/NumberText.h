// Numbers as text the way the level files and configuration documents write and read them:
// the ECMAScript Number-to-String conversion for writing and ToNumber for reading, so that
// files written here and by any other conforming writer read back to the same 64-bit values.
#pragma once

#include <string>
#include <string_view>

namespace tw {

// The shortest text that reads back to the same double: integers without a decimal point,
// exponent form from 1e21 up and below 1e-6 ("1e+21", "1.5e-7"), "NaN", "Infinity",
// "-Infinity"; negative zero is written "0".
std::string numberToText(double value);

// ECMAScript ToNumber of a text: surrounding white space ignored, the empty text is 0,
// decimal literals with optional sign, fraction and exponent, "Infinity" with optional
// sign, and unsigned hexadecimal "0x1F". Anything else is NaN.
double textToNumber(std::string_view text);

}  // namespace tw
