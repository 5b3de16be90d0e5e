// The values that travel through the developer console and the value tracker: nothing,
// a number, a truth value or a text. Typed command lines give numbers, true/false and
// texts; handlers may return any of them, and tracked properties read as one.
#pragma once

#include <string>
#include <variant>

namespace tw {

using ConsoleValue = std::variant<std::monostate, double, bool, std::string>;

// "null", the number in its shortest form ("5", "0.25"), "true"/"false", or the text.
std::string consoleValueText(const ConsoleValue& value);

// The conversions a handler's typed parameters apply to what was typed, in the manner of
// the scripting runtimes the console language comes from: a number's text, a text's number
// (NaN when it is none), the truth of a non-empty text or a non-zero number.
std::string consoleValueToString(const ConsoleValue& value);
double consoleValueToNumber(const ConsoleValue& value);
bool consoleValueToBool(const ConsoleValue& value);

}  // namespace tw
