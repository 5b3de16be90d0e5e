// The program's sense of time: a millisecond clock counting from program start, and the
// per-displayed-frame signal that delayed calls, tweens and timers run on.
// Tests swap in a ManualClock and dispatch frames by hand, so every timing rule is exact.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace tw {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint64_t nowMs() const = 0;
};

// Monotonic wall time since the clock was made.
class SteadyClock final : public Clock {
public:
    SteadyClock() : start_(std::chrono::steady_clock::now()) {}
    std::uint64_t nowMs() const override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Time that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint64_t startMs = 0) : now_(startMs) {}
    std::uint64_t nowMs() const override { return now_; }
    void set(std::uint64_t ms) { now_ = ms; }
    void advance(std::uint64_t ms) { now_ += ms; }

private:
    std::uint64_t now_;
};

// The clock everything reads. Defaults to a SteadyClock started with the program.
Clock& processClock();
// Replaces the process clock (not owned); nullptr restores the default steady clock.
void setProcessClock(Clock* clock);
// Milliseconds on the process clock.
std::uint64_t getTimer();

// A list of callbacks run once per displayed frame. Callbacks may subscribe and
// unsubscribe during a dispatch: one removed mid-frame is not called again, one added
// mid-frame first runs on the next frame.
class FrameSignal {
public:
    using Id = std::uint64_t;
    Id subscribe(std::function<void()> callback);
    bool unsubscribe(Id id);
    bool contains(Id id) const;
    void dispatch();
    std::size_t size() const;
    void clear();

private:
    struct Slot {
        Id id;
        std::function<void()> callback;
        bool removed = false;
    };
    std::vector<Slot> slots_;
    Id nextId_ = 1;
    int dispatchDepth_ = 0;
};

// The display's per-frame signal. The application loop dispatches it once per frame,
// before drawing; headless runs and tests dispatch it themselves.
FrameSignal& enterFrame();

}  // namespace tw
