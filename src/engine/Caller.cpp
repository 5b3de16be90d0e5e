/*
 * Runs stored functions after a delay in milliseconds or frames, once, several times or without
 * end. Adding a call stores a Record in the one shared State and subscribes tick to the frame
 * signal. tick runs the records that are due and erases those that have had all their runs. It
 * ends the subscription itself after a frame that began with no records.
 */
#include "engine/Caller.h"

#include <map>
#include <optional>
#include <vector>

#include "platform/Time.h"

namespace tw {

namespace {

struct Record {
    // delay, elapsed and last count frames when byFrames is set, otherwise milliseconds.
    std::uint64_t delay = 0;
    std::uint64_t elapsed = 0;
    std::uint64_t last = 0;
    FunctionKey key;
    Caller::Function function;
    unsigned loops = 0;
    // 0 means no limit.
    unsigned maxLoops = 1;
    bool byFrames = false;
};

struct State {
    // By record number, so records due on the same frame fire in the order they were added.
    std::map<std::uint64_t, Record> calls;
    std::optional<FrameSignal::Id> ticker;
    std::uint64_t idCounter = 0;
    bool paused = false;
    // Stands still while paused or unsubscribed, and frame delays with it.
    std::uint64_t frame = 0;
};

State& state() {
    static State instance;
    return instance;
}

void stopTicker() {
    State& s = state();
    if (s.ticker) {
        enterFrame().unsubscribe(*s.ticker);
        s.ticker.reset();
    }
}

void tick() {
    State& s = state();
    if (s.paused) return;
    ++s.frame;
    const std::uint64_t now = getTimer();
    const bool hadCalls = !s.calls.empty();
    // Only the records present at the start of the frame are considered; a function may
    // add or remove calls while it runs.
    std::vector<std::uint64_t> ids;
    ids.reserve(s.calls.size());
    for (const auto& [id, record] : s.calls) ids.push_back(id);
    for (std::uint64_t id : ids) {
        auto it = s.calls.find(id);
        if (it == s.calls.end()) continue;
        Record& record = it->second;
        const std::uint64_t current = record.byFrames ? s.frame : now;
        // The test keeps the unsigned subtraction from wrapping to a huge value.
        record.elapsed = current >= record.last ? current - record.last : 0;
        // Added at frame 5 with delay 3, a call runs at frame 8.
        if (record.elapsed < record.delay) continue;
        // Counts from the actual run: a 100 ms call that runs at 130 is next due at 230.
        record.last = current;
        // A copy, because the function may remove its own record while it runs.
        Caller::Function function = record.function;
        function();
        // The function may have erased the record, so the old iterator cannot be used.
        it = s.calls.find(id);
        if (it == s.calls.end()) continue;
        ++it->second.loops;
        if (it->second.maxLoops != 0 && it->second.loops >= it->second.maxLoops) s.calls.erase(it);
    }
    if (!hadCalls) stopTicker();
}

void startTicker() {
    State& s = state();
    // The signal may have been cleared behind our back (tests do): subscribe again then.
    if (s.ticker && !enterFrame().contains(*s.ticker)) s.ticker.reset();
    if (!s.ticker) s.ticker = enterFrame().subscribe(tick);
}

void add(std::uint64_t delay, FunctionKey key, Caller::Function function, unsigned repeatCount,
         bool byFrames) {
    // An empty function is dropped without a record.
    if (!function) return;
    State& s = state();
    Record record;
    record.delay = delay;
    record.last = byFrames ? s.frame : getTimer();
    record.key = std::move(key);
    record.function = std::move(function);
    record.maxLoops = repeatCount;
    record.byFrames = byFrames;
    s.calls.emplace(s.idCounter++, std::move(record));
    startTicker();
}

}  // namespace

void Caller::addCall(std::uint64_t delayMs, FunctionKey key, Function function,
                     unsigned repeatCount) {
    add(delayMs, std::move(key), std::move(function), repeatCount, false);
}

void Caller::addFrameCall(std::uint64_t delayFrames, FunctionKey key, Function function,
                          unsigned repeatCount) {
    add(delayFrames, std::move(key), std::move(function), repeatCount, true);
}

// Still true during a call's last run, since tick erases the record afterwards.
bool Caller::isCalling(const FunctionKey& key) {
    for (const auto& [id, record] : state().calls) {
        if (record.key == key) return true;
    }
    return false;
}

void Caller::removeCall(const FunctionKey& key) {
    State& s = state();
    if (s.calls.empty()) {
        stopTicker();
        return;
    }
    // Drops every record with this key; tick ends the subscription later.
    std::erase_if(s.calls, [&key](const auto& entry) { return entry.second.key == key; });
}

// Also lifts a pause, but keeps the frame count.
void Caller::removeAllCalls() {
    State& s = state();
    s.calls.clear();
    stopTicker();
    s.paused = false;
}

void Caller::pauseAllCalls() {
    state().paused = true;
}
void Caller::resumeAllCalls() {
    state().paused = false;
}
bool Caller::paused() {
    return state().paused;
}
std::uint64_t Caller::frame() {
    return state().frame;
}
std::size_t Caller::totalCalls() {
    return state().calls.size();
}
bool Caller::isTicking() {
    return state().ticker.has_value();
}

void Caller::reset() {
    removeAllCalls();
    State& s = state();
    s.frame = 0;
    s.idCounter = 0;
}

}  // namespace tw
