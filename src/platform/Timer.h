// Timers on the process clock, checked on each displayed frame (tw::enterFrame()).
// A running timer fires when `delayMs` has passed since it started or last fired, at most
// once per displayed frame; periods keep their phase, and periods missed during a long
// frame are dropped, not queued. With a repeat count of n it fires n times and then
// completes; 0 repeats forever.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Time.h"

namespace tw {

class Timer {
  public:
    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setOnTimer(std::function<void(Timer&)> fn) { onTimer_ = std::move(fn); }
    void setOnComplete(std::function<void(Timer&)> fn) { onComplete_ = std::move(fn); }

    // Starts (or continues) counting from now; does nothing while running.
    void start();
    void stop();
    // Stops and sets the count back to 0.
    void reset();
    bool running() const { return running_; }
    int currentCount() const { return currentCount_; }
    double delay() const { return delayMs_; }
    // Takes effect from the next firing.
    void setDelay(double delayMs);
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n) { repeatCount_ = n; }

    // Fires if due; the runtime calls it on every displayed frame.
    void tick(double nowMs);
    // Ticks every running timer with the process clock (the runtime's per-frame work).
    static void tickAll();

  private:
    void subscribe();
    void unsubscribe();
    double delayMs_;
    int repeatCount_;
    int currentCount_ = 0;
    bool running_ = false;
    double nextDueMs_ = 0;
    std::function<void(Timer&)> onTimer_;
    std::function<void(Timer&)> onComplete_;
    // Set while this timer is being destroyed from within its own callback.
    bool* destroyedFlag_ = nullptr;
};

}  // namespace tw
