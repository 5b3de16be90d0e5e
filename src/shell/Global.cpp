/*
 * Derives the store's name from the title by dropping whitespace, keeping letter case.
 */
#include "shell/Global.h"

#include <algorithm>

namespace tw {

std::string Global::storeName() {
    std::string name = GAME_NAME;
    std::erase_if(name, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    return name;
}

}  // namespace tw
