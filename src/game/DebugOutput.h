// Plain lines for the platform's debug output (standard error), used by the save store's
// front and the progress record for messages that bypass the developer log.
#pragma once

#include <iostream>
#include <string_view>

namespace tw {

inline void writeDebugOutput(std::string_view line) {
    std::clog << line << '\n';
}

}  // namespace tw
