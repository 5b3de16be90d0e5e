// Key codes carried by the stage's keyboard events. They are the classic browser/desktop
// runtime key codes (arrows 37-40, letters 65-90 by their capital, backquote 192), because
// the game's key tables and the console's toggle key are written in these numbers.
// The window backend maps its own key symbols onto them.
#pragma once

#include <cstdint>

namespace tw::KeyCode {

constexpr std::uint32_t BACKSPACE = 8;
constexpr std::uint32_t TAB = 9;
constexpr std::uint32_t ENTER = 13;
constexpr std::uint32_t SHIFT = 16;
constexpr std::uint32_t CONTROL = 17;
constexpr std::uint32_t ALT = 18;
constexpr std::uint32_t ESCAPE = 27;
constexpr std::uint32_t SPACE = 32;
constexpr std::uint32_t PAGE_UP = 33;
constexpr std::uint32_t PAGE_DOWN = 34;
constexpr std::uint32_t END = 35;
constexpr std::uint32_t HOME = 36;
constexpr std::uint32_t LEFT = 37;
constexpr std::uint32_t UP = 38;
constexpr std::uint32_t RIGHT = 39;
constexpr std::uint32_t DOWN = 40;
constexpr std::uint32_t INSERT = 45;
constexpr std::uint32_t DELETE_KEY = 46;
constexpr std::uint32_t DIGIT_0 = 48;  // DIGIT_0 + n for '0'..'9'
constexpr std::uint32_t A = 65;        // A + n for 'A'..'Z'
constexpr std::uint32_t NUMPAD_0 = 96;  // NUMPAD_0 + n for the keypad digits
constexpr std::uint32_t F1 = 112;       // F1 + n - 1 for F1..F12
constexpr std::uint32_t SEMICOLON = 186;
constexpr std::uint32_t EQUAL = 187;
constexpr std::uint32_t COMMA = 188;
constexpr std::uint32_t MINUS = 189;
constexpr std::uint32_t PERIOD = 190;
constexpr std::uint32_t SLASH = 191;
constexpr std::uint32_t BACKQUOTE = 192;
constexpr std::uint32_t LEFT_BRACKET = 219;
constexpr std::uint32_t BACKSLASH = 220;
constexpr std::uint32_t RIGHT_BRACKET = 221;
constexpr std::uint32_t QUOTE = 222;

constexpr std::uint32_t letter(char c) { return A + static_cast<std::uint32_t>(c - 'A'); }
constexpr std::uint32_t digit(int n) { return DIGIT_0 + static_cast<std::uint32_t>(n); }

}  // namespace tw::KeyCode
