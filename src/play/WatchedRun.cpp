/*
 * Hands out a log's frames as the play time reaches them, measures the time spent paused, and owns
 * at most one pause of the delayed calls, which is given back on release, reassignment or
 * destruction.
 */
#include "play/WatchedRun.h"

#include <utility>

#include "engine/Caller.h"

namespace tw {

WatchedRun::WatchedRun(ReplayLog log, End end, std::uint64_t clockMs)
    : log_(std::move(log)), end_(end), lastClock_(clockMs) {}

WatchedRun::WatchedRun(WatchedRun&& other) noexcept
    : log_(std::move(other.log_)),
      end_(other.end_),
      nextFrame_(other.nextFrame_),
      paused_(other.paused_),
      endedAt_(other.endedAt_),
      lastClock_(other.lastClock_),
      holdsCalls_(std::exchange(other.holdsCalls_, false)) {}

WatchedRun& WatchedRun::operator=(WatchedRun&& other) noexcept {
    if (this == &other) return *this;
    // Any hold of this run's own must end before its flag is overwritten, or nothing would resume
    // those calls.
    releaseCalls();
    log_ = std::move(other.log_);
    end_ = other.end_;
    nextFrame_ = other.nextFrame_;
    paused_ = other.paused_;
    endedAt_ = other.endedAt_;
    lastClock_ = other.lastClock_;
    holdsCalls_ = std::exchange(other.holdsCalls_, false);
    return *this;
}

WatchedRun::~WatchedRun() {
    releaseCalls();
}

std::uint64_t WatchedRun::tick(std::uint64_t clockMs) {
    const std::uint64_t stood = paused_ ? clockMs - lastClock_ : 0;
    // The clock is stored while playing too, so a pause counts only from the last tick.
    lastClock_ = clockMs;
    return stood;
}

std::optional<std::uint64_t> WatchedRun::nextFrameDue(std::uint64_t playTimeMs) {
    const std::uint64_t ms = log_.frameTime(nextFrame_);
    if (ms > playTimeMs) return std::nullopt;
    ++nextFrame_;
    return ms;
}

void WatchedRun::holdCallsUntilNextFrame() {
    // If the calls are already paused elsewhere, no hold is taken, so releaseCalls will not end a
    // pause this run did not start.
    if (log_.callsBeforeUpdate || holdsCalls_ || Caller::paused()) return;
    Caller::pauseAllCalls();
    holdsCalls_ = true;
}

void WatchedRun::releaseCalls() {
    if (!holdsCalls_) return;
    Caller::resumeAllCalls();
    holdsCalls_ = false;
}

}  // namespace tw
