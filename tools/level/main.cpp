// tarrowind-level: drives levels without the GUI. Dispatches to the commands of the table.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Command.h"

namespace {

// Each column is printed with an explicit length, so the text behind data() needs no terminating
// null. The casts are needed because the star in the format takes an int.
void printUsage() {
    std::fputs("usage: tarrowind-level COMMAND ARGS...\n", stderr);
    for (const auto& command : tw::leveltool::commands()) {
        std::fprintf(stderr, "  %-8.*s %-10.*s %.*s\n", static_cast<int>(command.name.size()),
                     command.name.data(), static_cast<int>(command.arguments.size()),
                     command.arguments.data(), static_cast<int>(command.summary.size()),
                     command.summary.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tw::leveltool;
    if (argc < 2) {
        printUsage();
        return 2;
    }
    // The copy into a string makes the comparison below one of text, not of pointers.
    const std::string name = argv[1];
    for (const auto& command : commands()) {
        if (command.name != name) continue;
        // Arguments start after the command name; with argc 2 both pointers are equal and the list
        // is empty.
        const std::vector<std::string> args(argv + 2, argv + argc);
        try {
            // The command's own return value becomes the exit status. The handlers below are tried
            // in order, so the general one has to stay last; after any of them control reaches the
            // shared return of 2.
            return command.run(args);
        } catch (const ToolError& e) {
            std::fprintf(stderr, "error: %s: %s\n", e.file().c_str(), e.what());
        } catch (const UsageError& e) {
            std::fprintf(stderr, "error: %s\nusage: tarrowind-level %s %.*s\n", e.what(),
                         name.c_str(), static_cast<int>(command.arguments.size()),
                         command.arguments.data());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s: %s\n", name.c_str(), e.what());
        }
        return 2;
    }
    std::fprintf(stderr, "error: unknown command '%s'\n", name.c_str());
    printUsage();
    return 2;
}
