#include "world/WorldSupport.h"

#include <memory>
#include <vector>

#include "platform/Time.h"
#include "world/GameKernel.h"

namespace tw {

namespace {
// Pending calls of the world, run on the display's frame signal against the process clock.
struct PendingCall {
    std::uint64_t due;
    std::function<void()> fn;
};

struct Scheduler {
    std::vector<PendingCall> calls;
    FrameSignal::Id ticker = 0;

    void tick() {
        const std::uint64_t now = getTimer();
        std::vector<PendingCall> due;
        for (auto it = calls.begin(); it != calls.end();) {
            if (now >= it->due) {
                due.push_back(std::move(*it));
                it = calls.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& call : due) call.fn();
        if (calls.empty() && ticker) {
            enterFrame().unsubscribe(ticker);
            ticker = 0;
        }
    }
};

Scheduler& scheduler() {
    static Scheduler instance;
    return instance;
}
}  // namespace

void callLater(std::uint64_t delayMs, std::function<void()> fn) {
    Scheduler& s = scheduler();
    s.calls.push_back({getTimer() + delayMs, std::move(fn)});
    if (!s.ticker || !enterFrame().contains(s.ticker)) {
        s.ticker = enterFrame().subscribe([] { scheduler().tick(); });
    }
}

StringList* levelKeys(Kernel* kernel) {
    auto* game = dynamic_cast<GameKernel*>(kernel);
    return game ? &game->keys : nullptr;
}

}  // namespace tw
