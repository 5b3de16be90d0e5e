/*
 * Splits a typed line into tokens in one left-to-right scan, then reads single tokens as numbers,
 * truth values or texts. tokenizeConsoleLine makes the token list; consoleArguments passes over
 * its first entry and hands the others one by one to consoleArgument, which decides by the kinds
 * of characters a token holds. Nothing is kept between calls.
 */
#include "debug/ConsoleTokenizer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tw {

namespace {

bool isSeparator(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\r':
        case '\n':
        case '\v':
        case '\f':
        case ',':
        case '(':
        case ')':
        case ';':
            return true;
        default:
            return false;
    }
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters count as words; so do the bytes of non-ASCII characters, which are letters of
// other scripts far more often than anything else.
bool isWordChar(char c) {
    // isalpha is undefined for negative arguments, which a plain char above 0x7F can be, hence the
    // unsigned value.
    auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == '-' || u >= 0x80;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<std::string> tokenizeConsoleLine(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isSeparator(line[i])) {
            ++i;
            continue;
        }
        if (isQuote(line[i])) {
            // Only the same quote character closes the text, but the copy below drops both kinds:
            // "it's" in double quotes gives its.
            std::size_t close = line.find(line[i], i + 1);
            if (close != std::string_view::npos) {
                std::string token;
                for (std::size_t k = i; k <= close; ++k)
                    if (!isQuote(line[k])) token += line[k];
                tokens.push_back(std::move(token));
                i = close + 1;
                continue;
            }
        }
        // An unclosed quote ends up here too. A quote inside a token does not start a text, so a"b
        // c" gives a"b and c".
        std::size_t end = i;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        tokens.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return tokens;
}

std::optional<ConsoleValue> consoleArgument(const std::string& token) {
    bool hasWord = std::any_of(token.begin(), token.end(), isWordChar);
    auto digit = std::find_if(token.begin(), token.end(), isDigit);
    if (!hasWord && digit != token.end()) {
        auto end = std::find_if_not(digit, token.end(), isDigit);
        // A dot belongs to the number only when a digit follows: "3." reads as 3 and "1.2.3" as
        // 1.2.
        if (end != token.end() && *end == '.' && end + 1 != token.end() && isDigit(*(end + 1)))
            end = std::find_if_not(end + 1, token.end(), isDigit);
        double number = 0;
        // from_chars ignores the locale, so the decimal point is a dot everywhere. It leaves
        // number at 0 when the digits exceed the range of a double.
        std::from_chars(&*digit, &*digit + (end - digit), number);
        return number;
    }
    if (hasWord) {
        std::string folded = lower(token);
        if (folded == "true") return true;
        if (folded == "false") return false;
        return token;
    }
    return std::nullopt;
}

std::vector<ConsoleValue> consoleArguments(const std::vector<std::string>& tokens) {
    std::vector<ConsoleValue> arguments;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        // Dropped tokens leave no gap: with an empty quoted text before 5, the 5 becomes the first
        // argument.
        if (tokens[i].empty()) continue;
        if (auto argument = consoleArgument(tokens[i])) arguments.push_back(std::move(*argument));
    }
    return arguments;
}

}  // namespace tw
