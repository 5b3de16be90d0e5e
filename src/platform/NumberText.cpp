/*
 * Converts doubles to text and back by the ECMAScript rules, without regard to the locale. Writing
 * takes the shortest digits from std::to_chars and lays them out again, because its own layout
 * differs. Reading trims the text and hands it to the hexadecimal or the decimal parser. Both
 * check the grammar by hand before calling std::from_chars, which also accepts forms such as "inf"
 * that must give NaN here. No state is kept, and malformed text comes out as NaN rather than as an
 * exception.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace tw {

std::string numberToText(double value) {
    if (std::isnan(value)) return "NaN";
    // Negative zero compares equal to 0, so it leaves here before a sign is chosen.
    if (value == 0) return "0";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string sign = value < 0 ? "-" : "";
    value = std::fabs(value);

    // Shortest round-trip digits in scientific form ("d.ddde+XX"), laid out below by the
    // ECMAScript rules: k digits, decimal point after n of them.
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // atoi copes with the sign and the leading zero of the exponent. For 150 the text is
    // "1.5e+02", so digits is "15", k is 2 and n is 3.
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    // Integers: "15" with n = 3 is padded with one zero to "150".
    if (k <= n && n <= 21) return sign + digits + std::string(static_cast<std::size_t>(n - k), '0');
    // The point falls inside the digits: 12.5 has "125" and n = 2.
    if (0 < n && n <= 21) return sign + digits.substr(0, n) + "." + digits.substr(n);
    // Small fractions: 0.00015 has "15" and n = -3, so three zeros follow "0.". 1e-7 has n = -6
    // and takes the exponent form below.
    if (-6 < n && n <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    const int shown = n - 1;
    std::string exp = std::string(shown < 0 ? "-" : "+") + std::to_string(std::abs(shown));
    if (k == 1) return sign + digits + "e" + exp;
    return sign + digits.substr(0, 1) + "." + digits.substr(1) + "e" + exp;
}

namespace {

// Byte length of the ECMAScript white space or line terminator starting at s[i], or 0.
std::size_t whiteSpaceAt(std::string_view s, std::size_t i) {
    // Past the end this yields 0, so a sequence cut off by the end of the text matches nothing.
    // The cast keeps bytes from 0x80 up comparable where char is signed.
    const auto at = [&](std::size_t j) {
        return j < s.size() ? static_cast<unsigned char>(s[j]) : 0u;
    };
    const unsigned c = at(i);
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20) return 1;
    if (c == 0xC2 && at(i + 1) == 0xA0) return 2;                       // U+00A0
    if (c == 0xE1 && at(i + 1) == 0x9A && at(i + 2) == 0x80) return 3;  // U+1680
    if (c == 0xE2 && at(i + 1) == 0x80) {
        // Third byte of U+2000 to U+200A, U+2028, U+2029 and U+202F.
        const unsigned d = at(i + 2);
        if ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF) return 3;
    }
    if (c == 0xE2 && at(i + 1) == 0x81 && at(i + 2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && at(i + 1) == 0x80 && at(i + 2) == 0x80) return 3;  // U+3000
    if (c == 0xEF && at(i + 1) == 0xBB && at(i + 2) == 0xBF) return 3;  // U+FEFF
    return 0;
}

// Length of the white space that ends s, found by trying each possible start.
std::size_t trailingWhiteSpace(std::string_view s) {
    for (std::size_t len = 1; len <= 3 && len <= s.size(); ++len) {
        // The match must reach exactly to the end: for a text ending in E2 80 89, lengths 1 and 2
        // fail and 3 succeeds.
        if (whiteSpaceAt(s, s.size() - len) == len) return len;
    }
    return 0;
}

// The result is a view into the caller's text, valid only as long as that text is.
std::string_view trimmed(std::string_view s) {
    while (!s.empty()) {
        const std::size_t n = whiteSpaceAt(s, 0);
        if (n == 0) break;
        s.remove_prefix(n);
    }
    while (!s.empty()) {
        const std::size_t n = trailingWhiteSpace(s);
        if (n == 0) break;
        s.remove_suffix(n);
    }
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double hexToNumber(std::string_view digits) {
    if (digits.empty()) return kNaN;
    // In hex format from_chars would also take a minus sign, a point or a "p" exponent, so digits
    // alone are let through.
    for (char c : digits) {
        if (!isHexDigit(c)) return kNaN;
    }
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                  std::chars_format::hex);
    // Plain hex digits have no fraction or exponent, so out of range can only mean too large.
    if (result.ec == std::errc::result_out_of_range) return kInfinity;
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return kNaN;
    return value;
}

double decimalToNumber(std::string_view s) {
    double sign = 1;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        if (s[0] == '-') sign = -1;
        s.remove_prefix(1);
    }
    if (s == "Infinity") return sign * kInfinity;

    std::size_t i = 0;
    const std::size_t intStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    std::string_view intDigits = s.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < s.size() && s[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < s.size() && isDigit(s[i])) ++i;
        fracDigits = s.substr(fracStart, i - fracStart);
    }
    // Catches the empty rest after a lone sign, "." and "e5"; "5." and ".5" pass.
    if (intDigits.empty() && fracDigits.empty()) return kNaN;
    std::string_view expDigits;
    bool expNegative = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) expNegative = s[i++] == '-';
        const std::size_t expStart = i;
        while (i < s.size() && isDigit(s[i])) ++i;
        expDigits = s.substr(expStart, i - expStart);
        if (expDigits.empty()) return kNaN;
    }
    if (i != s.size()) return kNaN;

    // A normalised form that from_chars reads whatever parts were left out ("5.", ".5").
    std::string normal(intDigits.empty() ? "0" : intDigits);
    normal += '.';
    normal += fracDigits.empty() ? "0" : fracDigits;
    if (!expDigits.empty()) {
        normal += expNegative ? "e-" : "e";
        normal += expDigits;
    }
    double value = 0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: which one depends on where the first
        // significant digit stands once the exponent is applied.
        long long exponent = 0;
        for (char c : expDigits) {
            // The cap keeps an exponent with very many digits from overflowing long long.
            exponent = std::min(exponent * 10 + (c - '0'), 1000000000LL);
        }
        if (expNegative) exponent = -exponent;
        const auto firstInt = intDigits.find_first_not_of('0');
        long long magnitude;
        if (firstInt != std::string_view::npos) {
            // "1e400" has one integer digit, so magnitude is 1 + 400 = 401 and the result is
            // infinite.
            magnitude = static_cast<long long>(intDigits.size() - firstInt) + exponent;
        } else {
            const auto firstFrac = fracDigits.find_first_not_of('0');
            if (firstFrac == std::string_view::npos) return sign * 0.0;
            // "0.001e-400" has two zeros before its first significant digit, so magnitude is -402
            // and the result is zero.
            magnitude = exponent - static_cast<long long>(firstFrac);
        }
        return magnitude > 0 ? sign * kInfinity : sign * 0.0;
    }
    if (result.ec != std::errc()) return kNaN;
    // The sign is applied last, so "-0" reads as negative zero.
    return sign * value;
}

}  // namespace

double textToNumber(std::string_view text) {
    const std::string_view s = trimmed(text);
    if (s.empty()) return 0;
    // A bare "0x" and a signed "-0x10" fall through to the decimal parser, which rejects them at
    // the "x".
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        return hexToNumber(s.substr(2));
    return decimalToNumber(s);
}

}  // namespace tw
