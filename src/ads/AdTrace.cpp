#include "ads/AdTrace.h"

#include <iostream>

namespace tw {

void traceToDebugOutput(const std::string& line) {
    std::cerr << line << '\n';
}

}  // namespace tw
