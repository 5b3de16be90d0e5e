/*
 * Translates an SDL key into the two numbers the stage uses, a key code and a character code, by
 * separate lookups that keep no state. Key codes try the symbol first and then the key's place on
 * a US keyboard, going through the same symbol table both times. Character codes come from the
 * symbol and shift alone, without that second try. A result of 0 means no match, which is what
 * lets one lookup hand over to the next.
 */
#include "platform/sdl/SdlKeys.h"

#include <cstring>

#include "platform/KeyCodes.h"

namespace tw {

namespace {

std::uint32_t punctuationCode(SDL_Keycode sym) {
    switch (sym) {
        case SDLK_SEMICOLON:
            return KeyCode::SEMICOLON;
        case SDLK_EQUALS:
            return KeyCode::EQUAL;
        case SDLK_COMMA:
            return KeyCode::COMMA;
        case SDLK_MINUS:
            return KeyCode::MINUS;
        case SDLK_PERIOD:
            return KeyCode::PERIOD;
        case SDLK_SLASH:
            return KeyCode::SLASH;
        case SDLK_BACKQUOTE:
            return KeyCode::BACKQUOTE;
        case SDLK_LEFTBRACKET:
            return KeyCode::LEFT_BRACKET;
        case SDLK_BACKSLASH:
            return KeyCode::BACKSLASH;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RIGHT_BRACKET;
        case SDLK_QUOTE:
            return KeyCode::QUOTE;
        default:
            return 0;
    }
}

// Runs that are consecutive in SDL are mapped by offset, which needs the KeyCode runs to be
// consecutive as well: SDLK_c gives KeyCode::A + 2.
std::uint32_t symbolCode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return KeyCode::A + static_cast<std::uint32_t>(sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return KeyCode::DIGIT_0 + static_cast<std::uint32_t>(sym - SDLK_0);
    // SDL places keypad 0 after keypad 9, so this run starts at 1 and keypad 0 has its own case
    // below. Keypad 5 gives NUMPAD_0 + 1 + 4.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
        return KeyCode::NUMPAD_0 + 1 + static_cast<std::uint32_t>(sym - SDLK_KP_1);
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return KeyCode::F1 + static_cast<std::uint32_t>(sym - SDLK_F1);
    switch (sym) {
        case SDLK_KP_0:
            return KeyCode::NUMPAD_0;
        case SDLK_BACKSPACE:
            return KeyCode::BACKSPACE;
        case SDLK_TAB:
            return KeyCode::TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::ENTER;
        // Left and right modifiers share one code, so the code alone cannot tell them apart.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KeyCode::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KeyCode::CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return KeyCode::ALT;
        case SDLK_ESCAPE:
            return KeyCode::ESCAPE;
        case SDLK_SPACE:
            return KeyCode::SPACE;
        case SDLK_PAGEUP:
            return KeyCode::PAGE_UP;
        case SDLK_PAGEDOWN:
            return KeyCode::PAGE_DOWN;
        case SDLK_END:
            return KeyCode::END;
        case SDLK_HOME:
            return KeyCode::HOME;
        case SDLK_LEFT:
            return KeyCode::LEFT;
        case SDLK_UP:
            return KeyCode::UP;
        case SDLK_RIGHT:
            return KeyCode::RIGHT;
        case SDLK_DOWN:
            return KeyCode::DOWN;
        case SDLK_INSERT:
            return KeyCode::INSERT;
        case SDLK_DELETE:
            return KeyCode::DELETE_KEY;
        default:
            return punctuationCode(sym);
    }
}

// The symbol a key has on a US layout.
SDL_Keycode usSymbol(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return SDLK_a + (scancode - SDL_SCANCODE_A);
    }
    // Scancodes run from 1 to 9 and then 0, unlike the symbols, so 0 is handled apart.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return SDLK_1 + (scancode - SDL_SCANCODE_1);
    }
    switch (scancode) {
        case SDL_SCANCODE_0:
            return SDLK_0;
        case SDL_SCANCODE_GRAVE:
            return SDLK_BACKQUOTE;
        case SDL_SCANCODE_MINUS:
            return SDLK_MINUS;
        case SDL_SCANCODE_EQUALS:
            return SDLK_EQUALS;
        case SDL_SCANCODE_LEFTBRACKET:
            return SDLK_LEFTBRACKET;
        case SDL_SCANCODE_RIGHTBRACKET:
            return SDLK_RIGHTBRACKET;
        case SDL_SCANCODE_BACKSLASH:
            return SDLK_BACKSLASH;
        case SDL_SCANCODE_SEMICOLON:
            return SDLK_SEMICOLON;
        case SDL_SCANCODE_APOSTROPHE:
            return SDLK_QUOTE;
        case SDL_SCANCODE_COMMA:
            return SDLK_COMMA;
        case SDL_SCANCODE_PERIOD:
            return SDLK_PERIOD;
        case SDL_SCANCODE_SLASH:
            return SDLK_SLASH;
        default:
            return SDLK_UNKNOWN;
    }
}

}  // namespace

// On a German layout the key right of L has an o umlaut as its symbol, which has no code; its
// scancode is the US semicolon's, so it yields KeyCode::SEMICOLON. On a French layout the key in
// the US Q place has the symbol a and yields KeyCode::A, because the symbol goes first.
std::uint32_t stageKeyCode(SDL_Keycode sym, SDL_Scancode scancode) {
    if (std::uint32_t code = symbolCode(sym)) return code;
    // A symbol of another layout (a dead key, an umlaut): fall back to the key's place.
    return symbolCode(usSymbol(scancode));
}

std::uint32_t stageCharCode(SDL_Keycode sym, bool shift) {
    if (sym >= SDLK_a && sym <= SDLK_z) {
        return static_cast<std::uint32_t>(shift ? sym - SDLK_a + 'A' : sym);
    }
    // The strings are parallel: a character's index in plain picks its shifted form, so both must
    // keep the same length and order. Shift with 2 finds index 2 and gives @.
    static const char plain[] = "0123456789;=,-./`[\\]' ";
    static const char shifted[] = ")!@#$%^&*(:+<_>?~{|}\" ";
    // strchr() compares a single char, so without the range check a large symbol such as Caps Lock
    // (0x40000039) would match 9. The *at test rejects symbol 0, which strchr() finds at the
    // string's terminator.
    if (sym >= 0 && sym < 128) {
        if (const char* at = std::strchr(plain, static_cast<int>(sym)); at && *at) {
            return static_cast<std::uint32_t>(shift ? shifted[at - plain] : *at);
        }
    }
    // These give the ASCII control character, with or without shift.
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_TAB:
            return 9;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_DELETE:
            return 127;
        default:
            break;
    }
    // Keypad digits ignore shift: keypad 7 gives '1' + 6, which is '7'.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<std::uint32_t>('1' + sym - SDLK_KP_1);
    if (sym == SDLK_KP_0) return '0';
    return 0;
}

}  // namespace tw
