// tarrowind-level play LEVEL [--inputs FILE] [--until-ms N] [--frame-ms N] [--progress FILE]
//                          [--dump-json FILE]
// Plays a level with the real level play, without a window, on a manual clock, fed by a
// script of timed inputs. Prints one line per event of the play and then the outcome.
//
// The option parsing and the start of a headless play are shared with the render command,
// which declares the three functions below.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Command.h"
#include "LevelFiles.h"
#include "level/LevelBinary.h"
#include "play/Game.h"
#include "play/HeadlessPlay.h"

namespace tw::leveltool {

namespace {

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ToolError(path, std::strerror(errno));
    std::string text{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) throw ToolError(path, "cannot read");
    return text;
}

// The inner block closes the stream before the rename. Errors name the final path, not the
// temporary one, since that is the file the user asked for.
void writeTextFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw ToolError(path, std::strerror(errno));
        out << text;
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            throw ToolError(path, "cannot write");
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved first, because std::remove may change errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw ToolError(path, std::strerror(error));
    }
}

// Only the parse is covered by the catch; a ToolError from readTextFile is no JSON exception and
// passes through with its own reason.
Player progressFrom(const std::string& path) {
    nlohmann::json record;
    try {
        record = nlohmann::json::parse(readTextFile(path));
    } catch (const nlohmann::json::exception& e) {
        throw ToolError(path, std::string("not a progress record: ") + e.what());
    }
    if (!record.is_object()) throw ToolError(path, "not a progress record: not an object");
    Player player;
    player.restore(record);
    return player;
}

}  // namespace

// Accepts the text only when stoull uses all of it: 12ms stops after 2 of 4 characters and is
// refused. Text without digits and values too large for stoull make it throw, which ends in the
// same UsageError through used = 0. A missing option gives the fallback unchecked.
std::uint64_t optionNumber(const std::map<std::string, std::string>& options,
                           const std::string& name, std::uint64_t fallback) {
    auto it = options.find(name);
    if (it == options.end()) return fallback;
    const std::string& text = it->second;
    std::size_t used = 0;
    std::uint64_t value = 0;
    try {
        // stoull would take -1 and wrap it to a huge value, so a leading minus is refused by hand.
        if (text.empty() || text[0] == '-') throw std::invalid_argument("negative");
        value = std::stoull(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) {
        throw UsageError(name + " takes a whole number of milliseconds, not '" + text + "'");
    }
    return value;
}

// An option takes the next argument as its value whatever that looks like, and a repeated option
// keeps the last value. The one argument outside the options is the level, handed back through the
// reference.
std::map<std::string, std::string> parsePlayOptions(const std::vector<std::string>& args,
                                                    const std::set<std::string>& allowed,
                                                    std::string& level) {
    std::map<std::string, std::string> options;
    level.clear();
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) == 0) {
            if (!allowed.count(arg)) throw UsageError("unknown option " + arg);
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            options[arg] = args[++i];
        } else if (level.empty()) {
            level = arg;
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    if (level.empty()) throw UsageError("missing LEVEL");
    return options;
}

// Prepares a play in a fixed order: inputs, frame length, player, level, then the play itself, so
// a bad argument is reported before a HeadlessPlay exists. The caller must still advance it, with
// run here or runTo in the render command.
std::unique_ptr<HeadlessPlay> startHeadlessPlay(const std::string& level,
                                                const std::map<std::string, std::string>& options) {
    // The sound objects' diagnostics would drown the play's own lines.
    std::clog.rdbuf(nullptr);

    std::vector<PlayAction> actions;
    if (auto it = options.find("--inputs"); it != options.end()) {
        try {
            actions = HeadlessPlay::parseInputs(readTextFile(it->second));
        } catch (const std::invalid_argument& e) {
            throw ToolError(it->second, e.what());
        }
    }
    const std::uint64_t frameMs =
        optionNumber(options, "--frame-ms", HeadlessPlay::DEFAULT_FRAME_MS);
    if (frameMs == 0) throw UsageError("--frame-ms must be at least 1");

    Player player;
    if (auto it = options.find("--progress"); it != options.end()) {
        player = progressFrom(it->second);
    } else {
        player = HeadlessPlay::seasonedPlayer();
    }

    // Read before the play takes the process clock and the log.
    ByteBufferPtr bytes;
    // bytes stays null for a built-in level, and that is what picks the start call further down;
    // builtIn counts only then.
    int builtIn = -1;
    if (level.rfind("builtin:", 0) == 0) {
        // Skips the 8 characters of the prefix: builtin:7 leaves 7. As in optionNumber, the number
        // must use up the rest, so builtin:7x is refused.
        const std::string number = level.substr(8);
        std::size_t used = 0;
        try {
            builtIn = std::stoi(number, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != number.size() || builtIn < 0 || builtIn > 38) {
            throw ToolError(level, "built-in levels are numbered 0 to 38");
        }
    } else {
        const BundleList saves = readLevelFile(level);
        bytes = std::make_shared<ByteBuffer>();
        // The play takes the binary form, so an XML level must fit it; say which file does not.
        try {
            LevelBinary::write(saves, *bytes);
        } catch (const LevelFormatError& e) {
            throw ToolError(level, e.what());
        }
    }

    auto play = std::make_unique<HeadlessPlay>(frameMs);
    // Only one branch is evaluated, so player is moved from once.
    const bool ok = bytes ? play->startBytes(bytes, std::move(player))
                          : play->startBuiltIn(builtIn, std::move(player));
    if (!ok) throw ToolError(level, play->error());
    play->setActions(std::move(actions));
    return play;
}

int runPlay(const std::vector<std::string>& args) {
    std::string level;
    const auto options = parsePlayOptions(
        args, {"--inputs", "--until-ms", "--frame-ms", "--progress", "--dump-json"}, level);
    // Read before the play starts, so a wrong number fails before the level is loaded.
    const std::uint64_t untilMs =
        optionNumber(options, "--until-ms", HeadlessPlay::DEFAULT_UNTIL_MS);
    auto play = startHeadlessPlay(level, options);
    play->run(untilMs);

    // The lines are printed once the run is over, and flushed before the dump is written, so a
    // failing dump does not lose them.
    for (const auto& line : play->lines()) std::printf("%s\n", line.c_str());
    std::printf("outcome: %s\n", play->outcome().c_str());
    std::fflush(stdout);

    if (auto it = options.find("--dump-json"); it != options.end()) {
        writeTextFile(it->second, play->dump().dump(1) + "\n");
    }
    // The status is 0 whatever the outcome of the play was; failures leave by exception.
    return 0;
}

}  // namespace tw::leveltool
