// Where the advert wrappers write their plain progress lines: the platform's debug output
// (standard error) unless a caller, typically a test, collects them itself.
#pragma once

#include <functional>
#include <string>

namespace tw {

using TraceSink = std::function<void(const std::string& line)>;

// Writes the line and a line feed to standard error.
void traceToDebugOutput(const std::string& line);

// The given sink, or traceToDebugOutput when it is empty.
inline TraceSink traceOrDefault(TraceSink sink) {
    return sink ? std::move(sink) : TraceSink(traceToDebugOutput);
}

}  // namespace tw
