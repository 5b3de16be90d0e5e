// Screens that show kept best runs (the level select's watch buttons, the records): a
// memory store of runs for one test, and runs of a given length to keep in it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/store/MemoryStore.h"
#include "play/ReplayStore.h"

namespace tw::testing {

// A run whose last frame is at `ms`.
inline ReplayLog runOf(std::uint64_t ms) {
    ReplayLog log;
    for (std::uint64_t t = 0; t <= ms; t += 16) log.frames.push_back(t);
    if (log.frames.back() != ms) log.frames.push_back(ms);
    return log;
}

// Puts an empty memory store in place of the best runs while it lives.
class KeptRuns {
  public:
    KeptRuns()
        : previous_(ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME))) {}
    ~KeptRuns() { ReplayStore::use(std::move(previous_)); }
    KeptRuns(const KeptRuns&) = delete;
    KeptRuns& operator=(const KeptRuns&) = delete;

  private:
    std::unique_ptr<LocalStore> previous_;
};

}  // namespace tw::testing
