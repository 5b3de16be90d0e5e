/*
 * Checks the two translations from SDL keys as plain functions, with no window or event queue:
 * stageKeyCode() turns a keycode and scancode pair into a stage key code, and stageCharCode()
 * turns a keycode and the Shift state into a character. Both answer 0 when there is nothing to
 * give.
 */
#include "platform/sdl/SdlKeys.h"

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace tw {
namespace {

// One pressed key as SDL describes it, by layout (sym) and by position (scancode), with the stage
// code expected for it.
struct KeyCase {
    SDL_Keycode sym;
    SDL_Scancode scancode;
    std::uint32_t code;
};

class SdlKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeysTest, MapsToStageKeyCodes) {
    EXPECT_EQ(stageKeyCode(GetParam().sym, GetParam().scancode), GetParam().code);
}

// Keypad digits and function keys are counted up from the first of their row: keypad 7 is NUMPAD_0
// + 7 and F12 is F1 + 11. Letters follow the layout's keycode, not the position. Keypad Enter and
// right Shift share the codes of the ordinary keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, SdlKeysTest,
    ::testing::Values(KeyCase{SDLK_LEFT, SDL_SCANCODE_LEFT, KeyCode::LEFT},
                      KeyCase{SDLK_DOWN, SDL_SCANCODE_DOWN, KeyCode::DOWN},
                      KeyCase{SDLK_a, SDL_SCANCODE_A, KeyCode::letter('A')},
                      KeyCase{SDLK_z, SDL_SCANCODE_Y, KeyCode::letter('Z')},  // German layout
                      KeyCase{SDLK_5, SDL_SCANCODE_5, KeyCode::digit(5)},
                      KeyCase{SDLK_KP_0, SDL_SCANCODE_KP_0, KeyCode::NUMPAD_0},
                      KeyCase{SDLK_KP_7, SDL_SCANCODE_KP_7, KeyCode::NUMPAD_0 + 7},
                      KeyCase{SDLK_F12, SDL_SCANCODE_F12, KeyCode::F1 + 11},
                      KeyCase{SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KeyCode::BACKQUOTE},
                      // A layout whose key under Escape types a caret still opens the console.
                      KeyCase{SDLK_CARET, SDL_SCANCODE_GRAVE, KeyCode::BACKQUOTE},
                      KeyCase{SDLK_DELETE, SDL_SCANCODE_DELETE, KeyCode::DELETE_KEY},
                      KeyCase{SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KeyCode::ENTER},
                      KeyCase{SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KeyCode::SHIFT},
                      KeyCase{SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0u}));

TEST(SdlCharCodeTest, FollowsShiftOnAUsLayout) {
    EXPECT_EQ(stageCharCode(SDLK_a, false), static_cast<std::uint32_t>('a'));
    EXPECT_EQ(stageCharCode(SDLK_a, true), static_cast<std::uint32_t>('A'));
    EXPECT_EQ(stageCharCode(SDLK_1, true), static_cast<std::uint32_t>('!'));
    EXPECT_EQ(stageCharCode(SDLK_BACKQUOTE, false), static_cast<std::uint32_t>('`'));
    EXPECT_EQ(stageCharCode(SDLK_SPACE, true), static_cast<std::uint32_t>(' '));
    // Enter gives a carriage return, 13, not a line feed; an arrow key types no character and
    // gives 0.
    EXPECT_EQ(stageCharCode(SDLK_RETURN, false), 13u);
    EXPECT_EQ(stageCharCode(SDLK_LEFT, false), 0u);
}

}  // namespace
}  // namespace tw
