// Where the advert wrappers write their plain progress lines: the platform's debug output
// (through the log's plain trace) unless a caller, typically a test, collects them itself.
#pragma once

#include <functional>
#include <string>

namespace tw {

using TraceSink = std::function<void(const std::string& line)>;

// Writes the line to the platform's debug output.
void traceToDebugOutput(const std::string& line);

// The given sink, or traceToDebugOutput when it is empty.
inline TraceSink traceOrDefault(TraceSink sink) {
    return sink ? std::move(sink) : TraceSink(traceToDebugOutput);
}

}  // namespace tw
