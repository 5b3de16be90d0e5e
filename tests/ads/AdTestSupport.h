// Shared pieces of the advert tests: a trace collector and the process clock on a manual
// clock, so the interstitial reload timer runs when the test says.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "ads/AdTrace.h"
#include "platform/Time.h"
#include "ScratchStores.h"

namespace tw::test {

struct TraceLog {
    std::vector<std::string> lines;
    TraceSink sink() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool has(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    long count(const std::string& line) const {
        return std::count(lines.begin(), lines.end(), line);
    }
};

class ManualTime {
  public:
    ManualTime() { setProcessClock(&clock_); }
    ~ManualTime() {
        setProcessClock(nullptr);
        enterFrame().clear();
    }
    // Moves the clock and runs one frame.
    void advance(std::uint64_t ms) {
        clock_.advance(ms);
        enterFrame().dispatch();
    }

  private:
    ManualClock clock_{1000};
};

}  // namespace tw::test
