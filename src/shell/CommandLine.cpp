/*
 * Turns the argument words into a CommandLine value, and supplies the help and version texts.
 * parseCommandLine makes one pass from left to right: help, version and the first error return at
 * once, so words after them are not looked at and whichever comes first wins. The disk is never
 * touched; a file word is judged by its extension alone. TW_VERSION falls back to a placeholder
 * when the build does not define it.
 */
#include "shell/CommandLine.h"

#include <algorithm>
#include <cctype>

#ifndef TW_VERSION
#define TW_VERSION "unknown"
#endif

namespace tw {

namespace {

// Starts from a fresh CommandLine, so options read before the error are dropped and the caller
// sees only Action::Error and the message.
CommandLine failure(std::string message) {
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = std::move(message);
    return line;
}

}  // namespace

bool isLevelFileName(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Case is ignored: "maps/ROOM.LVL" gives ".lvl" and passes. The lambda takes unsigned char
    // because std::tolower is undefined for negative char values. A file named just ".lvl" has no
    // extension by std::filesystem's rules and is refused.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".lvl" || ext == ".bin" || ext == ".lxl" || ext == ".xml" || ext == ".txt";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only the first "--" is swallowed. After it each word is taken as a file, so "--
        // -room.lvl" plays a file whose name starts with a dash.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (!optionsEnded && (arg == "--version" || arg == "-V")) {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (!optionsEnded && (arg == "--windowed" || arg == "--fullscreen")) {
            bool full = arg == "--fullscreen";
            // Repeating the same mode is accepted; only a contradiction fails.
            if (line.fullscreen && *line.fullscreen != full)
                return failure("--windowed and --fullscreen cannot both be given");
            line.fullscreen = full;
        } else if (!optionsEnded && (arg == "--data-dir" || arg.rfind("--data-dir=", 0) == 0)) {
            std::string value;
            if (arg == "--data-dir") {
                if (i + 1 >= args.size()) return failure("--data-dir needs a folder");
                // The next word is taken whatever it looks like, even with a leading dash, and ++i
                // keeps the loop from reading it again. If the option is repeated, the last folder
                // wins.
                value = args[++i];
            } else {
                value = arg.substr(std::string("--data-dir=").size());
            }
            if (value.empty()) return failure("--data-dir needs a folder");
            line.dataDir = value;
        } else if (!optionsEnded && arg == "--from-desktop") {
            // The size test lets a lone "-" through to the file branch, where it fails for lack of
            // a level extension.
            line.fromDesktop = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return failure("unknown option '" + arg + "' (see tarrowind --help)");
        } else {
            if (line.levelFile) return failure("only one level file can be played at a time");
            if (!isLevelFileName(arg))
                return failure(arg + ": not a level file (.lvl, .bin, .lxl, .xml or .txt)");
            line.levelFile = arg;
        }
    }
    return line;
}

std::string commandLineHelp() {
    return "Usage: tarrowind [OPTION]... [FILE]\n"
           "A real-time grid puzzle game: guide a dog and four kids out of every room.\n"
           "\n"
           "  FILE              play this level file (.lvl, .bin, .lxl, .xml or .txt)\n"
           "      --windowed    start in a window\n"
           "      --fullscreen  start in full screen\n"
           "      --data-dir DIR\n"
           "                    keep progress, settings and replays in DIR instead of\n"
           "                    the user's data folder (for tests and portable installs)\n"
           "  -h, --help        show this help and exit\n"
           "  -V, --version     show the version and exit\n"
           "\n"
           "Without --windowed or --fullscreen the window comes back as it was last time.\n"
           "Exit status: 0 when the game closes normally, 1 when no window can open,\n"
           "2 for a bad argument or a level file that cannot be read.\n";
}

std::string commandLineVersion() {
    return std::string("tarrowind ") + TW_VERSION + "\n";
}

}  // namespace tw
