#include "ads/OneShotTimer.h"

namespace tw {

void OneShotTimer::start(std::uint64_t delayMs, std::function<void()> callback) {
    cancel();
    dueMs_ = getTimer() + delayMs;
    callback_ = std::move(callback);
    frameId_ = enterFrame().subscribe([this] { check(); });
}

void OneShotTimer::cancel() {
    if (frameId_ != 0) enterFrame().unsubscribe(frameId_);
    frameId_ = 0;
    callback_ = nullptr;
}

void OneShotTimer::check() {
    if (getTimer() < dueMs_) return;
    // Cleared before the call so that the callback may start the timer again.
    auto callback = std::move(callback_);
    cancel();
    if (callback) callback();
}

}  // namespace tw
