/*
 * Copies text to and from SDL's clipboard, with a process-private string as the fallback.
 */
#include "platform/system/Clipboard.h"

#include <SDL.h>

namespace tw {

namespace {

std::string& privateClipboard() {
    static std::string text;
    return text;
}

}  // namespace

bool setClipboardText(const std::string& utf8) {
    // The private copy is written first, so it holds the text even when SDL refuses it.
    privateClipboard() = utf8;
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string clipboardText() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return privateClipboard();
    char* text = SDL_GetClipboardText();
    if (!text) return privateClipboard();
    std::string result(text);
    SDL_free(text);
    return result;
}

}  // namespace tw
