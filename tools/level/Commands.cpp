#include "Command.h"

namespace tw::leveltool {

int runConvert(const std::vector<std::string>& args);
int runInfo(const std::vector<std::string>& args);

std::span<const Command> commands() {
    static const Command table[] = {
        {"convert", "IN OUT", "rewrite a level in the form OUT's extension names", runConvert},
        {"info", "FILE", "one line per record: classname, targetname, x, y, other keys", runInfo},
    };
    return table;
}

}  // namespace tw::leveltool
