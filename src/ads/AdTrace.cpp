/*
 * Forwards the default trace sink's lines to the debug log.
 */
#include "ads/AdTrace.h"

#include "debug/Debug.h"

namespace tw {

void traceToDebugOutput(const std::string& line) {
    Debug::trace(line);
}

}  // namespace tw
