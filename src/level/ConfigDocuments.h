// The prototype configuration documents compiled into the program: one for the level play,
// one for the level editor. A kernel's init reads one of them.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace tw {

inline constexpr std::string_view GAME_CONFIG = "Game_Config.xml";
inline constexpr std::string_view EDITOR_CONFIG = "Editor_Config.xml";

// Parses the embedded document of that name into doc; false with the reason in `error`
// when there is no such document or it is not well-formed XML.
bool loadConfigDocument(std::string_view name, pugi::xml_document& doc,
                        std::string* error = nullptr);

}  // namespace tw
