// The game's command line, as a Linux desktop program takes one:
//
//     tarrowind [--windowed | --fullscreen] [--data-dir DIR] [FILE]
//     tarrowind --help | --version
//
// FILE is a level file to play at once (.lvl, .bin, .lxl or .xml). parseCommandLine only
// reads the words; whether FILE can be read is main's to check, since that needs the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // For Error: one line saying what is wrong.
    std::string error;
    // Unset: the mode the window had last time.
    std::optional<bool> fullscreen;
    // Unset: the user's own data folder.
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> levelFile;
    // The level file came from the desktop (a double click): a file that cannot be played
    // is reported in the game, then the menu opens, instead of on a terminal nobody reads.
    bool fromDesktop = false;
};

// args are the words after the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text of --help, ending with a newline.
std::string commandLineHelp();

// The line --version prints, ending with a newline.
std::string commandLineVersion();

// The level file extensions the game plays.
bool isLevelFileName(const std::filesystem::path& path);

}  // namespace tw
