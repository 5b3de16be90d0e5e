/*
 * Runs timers from a shared registry of raw pointers, which start() enters and stop() or the
 * destructor leaves. tickAll() walks a snapshot with a single time reading, and tick() decides
 * whether a timer is due. Callbacks may stop, restart or destroy timers, including their own.
 */
#include "platform/Timer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/display/DisplayRuntime.h"

namespace tw {

namespace {
struct RunningTimers {
    std::vector<Timer*> order;
    std::unordered_set<Timer*> live;
};
RunningTimers& runningTimers() {
    static RunningTimers r;
    return r;
}
}  // namespace

Timer::Timer(double delayMs, int repeatCount)
    : delayMs_(std::max(0.0, delayMs)), repeatCount_(std::max(0, repeatCount)) {}

Timer::~Timer() {
    if (destroyedFlag_) *destroyedFlag_ = true;
    unsubscribe();
}

void Timer::subscribe() {
    auto& r = runningTimers();
    if (r.live.insert(this).second) r.order.push_back(this);
    display_detail::ensureFrameHook();
}

void Timer::unsubscribe() {
    auto& r = runningTimers();
    if (r.live.erase(this)) std::erase(r.order, this);
}

void Timer::tickAll() {
    auto& r = runningTimers();
    const std::vector<Timer*> snapshot = r.order;
    double now = static_cast<double>(getTimer());
    for (Timer* t : snapshot) {
        // A snapshot pointer may dangle by now, so it is looked up before it is dereferenced.
        if (r.live.count(t)) t->tick(now);  // skips timers stopped or destroyed meanwhile
    }
}

void Timer::start() {
    if (running_) return;
    // A completed timer stays stopped until reset() clears its count.
    if (repeatCount_ > 0 && currentCount_ >= repeatCount_) return;
    running_ = true;
    nextDueMs_ = static_cast<double>(getTimer()) + delayMs_;
    subscribe();
}

void Timer::stop() {
    running_ = false;
    unsubscribe();
}

void Timer::reset() {
    stop();
    currentCount_ = 0;
}

void Timer::setDelay(double delayMs) {
    delayMs_ = std::max(0.0, delayMs);
}

void Timer::tick(double nowMs) {
    if (!running_ || nowMs < nextDueMs_) return;
    // Keep the phase; periods that a long frame skipped are dropped.
    double period = std::max(delayMs_, 1.0);
    nextDueMs_ += period;
    // With period 100, due at 100 and now 300, the due time goes to 200, then 400. The small
    // addend pushes an exact hit past now.
    if (nextDueMs_ <= nowMs) nextDueMs_ += std::ceil((nowMs - nextDueMs_ + 1e-9) / period) * period;
    ++currentCount_;
    bool complete = repeatCount_ > 0 && currentCount_ >= repeatCount_;
    // Stopping before the callbacks lets them reset and start the timer again.
    if (complete) stop();
    // Lives on the stack, so it can still be read once the callback has destroyed the members.
    bool destroyed = false;
    destroyedFlag_ = &destroyed;
    if (onTimer_) {
        auto fn = onTimer_;
        fn(*this);
    }
    if (destroyed) return;
    if (complete && onComplete_) {
        auto fn = onComplete_;
        fn(*this);
    }
    if (destroyed) return;
    destroyedFlag_ = nullptr;
}

}  // namespace tw
