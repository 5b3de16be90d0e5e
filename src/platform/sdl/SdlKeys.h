// SDL key symbols to the stage's key codes (tw::KeyCode) and typed character codes.
// The symbol decides where the layout gives one of the known keys; otherwise the physical
// key of a US layout does, so that the console key (backquote, 192) works on every layout.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace tw {

// 0 when the key has no stage code.
std::uint32_t stageKeyCode(SDL_Keycode sym, SDL_Scancode scancode);
// The character a key types with the given modifiers on a US layout, 0 for none.
std::uint32_t stageCharCode(SDL_Keycode sym, bool shift);

}  // namespace tw
