// validate FILE: the level checks of the editor on a level file or on a built-in level
// ("builtin:N", N from 0 to 38). One line per finding, errors first, then a summary line.
// Exit status 1 when there is an error, 0 when there are warnings only or nothing; an
// unreadable file is a ToolError (exit 2) like in every other command.
#include <charconv>
#include <iostream>

#include "Command.h"
#include "LevelFiles.h"
#include "level/LevelBinary.h"
#include "level/Zlib.h"
#include "world/LevelValidator.h"
#include "world/Levels.h"

namespace tw::leveltool {

namespace {

constexpr std::string_view BUILTIN = "builtin:";

BundleList readBuiltin(const std::string& name) {
    const std::string_view digits = std::string_view(name).substr(BUILTIN.size());
    int index = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        throw ToolError(name, "a built-in level is named builtin:N with N from 0 to " +
                                  std::to_string(Levels::LEVEL_COUNT - 1));
    }
    ByteBufferPtr compressed = Levels::getLevel(index);
    if (!compressed) throw ToolError(name, "no such built-in level");
    const InflateBudget budget;
    std::string reason;
    auto raw = zlibUncompress(compressed->bytes(), &reason);
    if (!raw) throw ToolError(name, reason);
    ByteBuffer in(std::move(*raw));
    try {
        return LevelBinary::read(in);
    } catch (const LevelFormatError& e) {
        throw ToolError(name, e.what());
    }
}

}  // namespace

int runValidate(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError("validate needs one level file or builtin:N");
    const std::string& name = args[0];
    const BundleList records = name.starts_with(BUILTIN) ? readBuiltin(name) : readLevelFile(name);
    const LevelReport report = LevelValidator::validateRecords(records);
    for (const auto& line : report.lines()) std::cout << name << ": " << line << '\n';
    std::cout << name << ": " << report.errorCount() << " errors, " << report.warningCount()
              << " warnings" << std::endl;
    if (!std::cout) throw ToolError(name, "cannot write the findings to standard output");
    return report.hasErrors() ? 1 : 0;
}

}  // namespace tw::leveltool
