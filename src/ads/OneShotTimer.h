// A callback due once after a delay on the process clock, checked on every displayed frame.
// Cancelled when destroyed, so an owner that goes away is never called back.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Time.h"

namespace tw {

class OneShotTimer {
  public:
    OneShotTimer() = default;
    ~OneShotTimer() { cancel(); }
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // Replaces any pending callback.
    void start(std::uint64_t delayMs, std::function<void()> callback);
    void cancel();
    bool pending() const { return frameId_ != 0; }

  private:
    void check();

    FrameSignal::Id frameId_ = 0;
    std::uint64_t dueMs_ = 0;
    std::function<void()> callback_;
};

}  // namespace tw
