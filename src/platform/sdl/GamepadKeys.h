// Key codes of the game controller's controls. A controller is one more keyboard: each of
// its controls is a key of its own in the stage's key codes, in a range that no keyboard
// key uses, so the game's key tables can answer to a pad and a keyboard alike. The d-pad
// and the left stick share the four direction codes.
#pragma once

#include <cstdint>

namespace tw::PadKey {

constexpr std::uint32_t UP = 240;
constexpr std::uint32_t DOWN = 241;
constexpr std::uint32_t LEFT = 242;
constexpr std::uint32_t RIGHT = 243;
constexpr std::uint32_t A = 244;
constexpr std::uint32_t B = 245;
constexpr std::uint32_t X = 246;
constexpr std::uint32_t Y = 247;
constexpr std::uint32_t BACK = 248;
constexpr std::uint32_t START = 249;
constexpr std::uint32_t LEFT_SHOULDER = 250;
constexpr std::uint32_t RIGHT_SHOULDER = 251;

constexpr std::uint32_t FIRST = UP;
constexpr std::uint32_t LAST = RIGHT_SHOULDER;

constexpr bool isPadKey(std::uint32_t code) {
    return code >= FIRST && code <= LAST;
}

}  // namespace tw::PadKey
