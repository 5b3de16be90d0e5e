/*
 * Supplies the process-wide millisecond clock and the frame signal. Readers go through
 * processClock(), which picks the installed clock or a built-in steady one. FrameSignal walks its
 * slots by index, so while a dispatch runs, removals only mark slots; the outermost dispatch
 * erases them when it ends.
 */
#include "platform/Time.h"

#include <algorithm>

namespace tw {

std::uint64_t SteadyClock::nowMs() const {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

namespace {
Clock*& currentClock() {
    static Clock* clock = nullptr;
    return clock;
}
// Built on first use, so its zero is the first processClock() call that finds no replacement.
// Restoring it later does not restart its count.
SteadyClock& defaultClock() {
    static SteadyClock clock;
    return clock;
}
}  // namespace

Clock& processClock() {
    Clock* clock = currentClock();
    return clock ? *clock : defaultClock();
}

void setProcessClock(Clock* clock) { currentClock() = clock; }

std::uint64_t getTimer() { return processClock().nowMs(); }

FrameSignal::Id FrameSignal::subscribe(std::function<void()> callback) {
    Id id = nextId_++;
    slots_.push_back(Slot{id, std::move(callback)});
    return id;
}

bool FrameSignal::unsubscribe(Id id) {
    for (auto& slot : slots_) {
        if (slot.id == id && !slot.removed) {
            slot.removed = true;
            if (dispatchDepth_ == 0) {
                // Erasing during a dispatch would shift later slots under the loop's index and
                // skip a callback.
                std::erase_if(slots_, [](const Slot& s) { return s.removed; });
            }
            return true;
        }
    }
    return false;
}

bool FrameSignal::contains(Id id) const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [id](const Slot& s) { return s.id == id && !s.removed; });
}

void FrameSignal::dispatch() {
    ++dispatchDepth_;
    // Only the slots present when the frame began run in it.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count && i < slots_.size(); ++i) {
        if (slots_[i].removed) continue;
        // Copy: the callback may subscribe, which can move the vector's storage.
        auto callback = slots_[i].callback;
        callback();
    }
    // A callback may dispatch again; only the outermost level may compact the list.
    if (--dispatchDepth_ == 0) {
        std::erase_if(slots_, [](const Slot& s) { return s.removed; });
    }
}

std::size_t FrameSignal::size() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.removed; }));
}

void FrameSignal::clear() {
    if (dispatchDepth_ > 0) {
        for (auto& slot : slots_) slot.removed = true;
    } else {
        // nextId_ is left alone, so an id from before the clear cannot match a later subscriber.
        slots_.clear();
    }
}

FrameSignal& enterFrame() {
    static FrameSignal signal;
    return signal;
}

}  // namespace tw
