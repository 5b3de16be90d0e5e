// PlayAction: one timed input of a level play in the level tool's script language, the
// words a replay log and a headless play's script are written in.
//
// Script lines: "MS down KEY", "MS up KEY", "MS press KEY" (down at MS, up one frame
// later), "MS click X Y" (stage pixels; the button goes up one frame later); "# " comments
// and blank lines are ignored. KEY is one of left right up down space r p 1 2 3 4 5 w a s d.
// The HUD's own controls, as a play's log records them: "MS choose CLASSNAME" (a character
// button), "MS pause" and "MS resume" (the menu button, or the application losing focus).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

struct PlayAction {
    enum class Kind { Down, Up, Press, Click, Choose, Pause, Resume };
    std::uint64_t ms = 0;
    Kind kind = Kind::Press;
    std::uint32_t keyCode = 0;
    double x = 0;
    double y = 0;
    // Choose: the character's classname.
    std::string classname = {};
};

// Throws std::invalid_argument naming the line for anything that is not an action.
std::vector<PlayAction> parsePlayActions(const std::string& text);
// The key code of a script key name, or absent.
std::optional<std::uint32_t> playKeyCode(const std::string& name);
// The script key name of a key code; empty for a key the language has no name for.
std::string playKeyName(std::uint32_t code);
// The actions as script lines ("120 down right").
std::string playActionsScript(const std::vector<PlayAction>& actions);

}  // namespace tw
