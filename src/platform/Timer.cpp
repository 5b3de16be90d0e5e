#include "platform/Timer.h"

#include <cmath>

namespace tw {

Timer::Timer(double delayMs, int repeatCount)
    : delayMs_(std::max(0.0, delayMs)), repeatCount_(std::max(0, repeatCount)) {}

Timer::~Timer() {
    if (destroyedFlag_) *destroyedFlag_ = true;
    unsubscribe();
}

void Timer::subscribe() {
    if (frameId_ != 0 && enterFrame().contains(frameId_)) return;
    frameId_ = enterFrame().subscribe([this] { tick(static_cast<double>(getTimer())); });
}

void Timer::unsubscribe() {
    if (frameId_ != 0) enterFrame().unsubscribe(frameId_);
    frameId_ = 0;
}

void Timer::start() {
    if (running_) return;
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
    if (nextDueMs_ <= nowMs) nextDueMs_ += std::ceil((nowMs - nextDueMs_ + 1e-9) / period) * period;
    ++currentCount_;
    bool complete = repeatCount_ > 0 && currentCount_ >= repeatCount_;
    if (complete) stop();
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
