/*
 * Turns a console value into text, a number or a truth value by testing which alternative the
 * variant holds; the empty value passes every test and takes the last return.
 */
#include "debug/ConsoleValue.h"

#include <cmath>
#include <limits>

#include "platform/NumberText.h"

namespace tw {

std::string consoleValueText(const ConsoleValue& value) {
    if (std::holds_alternative<std::monostate>(value)) return "null";
    return consoleValueToString(value);
}

std::string consoleValueToString(const ConsoleValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return numberToText(*number);
    if (const auto* truth = std::get_if<bool>(&value)) return *truth ? "true" : "false";
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return "null";
}

double consoleValueToNumber(const ConsoleValue& value) {
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* truth = std::get_if<bool>(&value)) return *truth ? 1 : 0;
    if (const auto* text = std::get_if<std::string>(&value)) return textToNumber(*text);
    return 0;
}

bool consoleValueToBool(const ConsoleValue& value) {
    // NaN compares unequal to 0, so without the isnan test it would count as true.
    if (const auto* number = std::get_if<double>(&value))
        return *number != 0 && !std::isnan(*number);
    if (const auto* truth = std::get_if<bool>(&value)) return *truth;
    // Only emptiness counts, so the texts "false" and "0" are both true.
    if (const auto* text = std::get_if<std::string>(&value)) return !text->empty();
    return false;
}

}  // namespace tw
