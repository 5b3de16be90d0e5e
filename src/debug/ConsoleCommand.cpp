/*
 * Merges the parameters learned from a handler's signature with what a caller says about them, and
 * words the message for a wrong argument count.
 */
#include "debug/ConsoleCommand.h"

namespace tw {

std::vector<ConsoleParam> mergeConsoleParams(std::optional<std::vector<ConsoleParam>> learned,
                                             const std::vector<ConsoleParamInfo>& given) {
    std::vector<ConsoleParam> params = learned ? std::move(*learned) : std::vector<ConsoleParam>{};
    for (std::size_t i = 0; i < given.size(); ++i) {
        // A position past the learned ones starts as a required "*" parameter, so a raw handler,
        // with nothing learned, is described by the caller's entries alone.
        if (i >= params.size()) params.push_back(ConsoleParam{"*", false, NO_DESCRIPTION});
        if (given[i].type) params[i].type = *given[i].type;
        if (given[i].optional) params[i].optional = *given[i].optional;
        if (given[i].description) params[i].description = *given[i].description;
    }
    return params;
}

namespace console_detail {

std::string countMismatch(std::size_t required, std::size_t total, std::size_t given) {
    // One required of three in all reads "1 to 3"; without optional ones it is a single number.
    std::string expected = required == total
                               ? std::to_string(total)
                               : std::to_string(required) + " to " + std::to_string(total);
    return "Argument count mismatch. Expected " + expected + ", got " + std::to_string(given) + ".";
}

}  // namespace console_detail

}  // namespace tw
