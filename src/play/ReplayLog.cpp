/*
 * Turns a recorded run into JSON and back, and a written solution into a log of the same type.
 * Frame times are absolute in memory but saved as gaps with counts, so fromJson adds them up again
 * from zero. Actions go through script text both ways. A log from fromScript has no frames, and
 * frameTime then derives its times from periodMs.
 */
#include "play/ReplayLog.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tw {

namespace {

// The unsigned test comes first, so a value too large for long long is accepted without being
// converted to it.
bool isCount(const nlohmann::json& value) {
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<long long>() >= 0);
}

}  // namespace

std::uint64_t ReplayLog::frameTime(std::size_t n) const {
    if (n < frames.size()) return frames[n];
    const std::uint64_t period = periodMs == 0 ? DEFAULT_PERIOD_MS : periodMs;
    if (frames.empty()) return n * period;
    // With five frames ending at 100 and a period of 16, frame 5 comes at 116 and frame 6 at 132.
    return frames.back() + (n - frames.size() + 1) * period;
}

// Entries at exactly ms stay. Popping from the back relies on ascending frame times; the actions
// may be in any order.
void ReplayLog::truncate(std::uint64_t ms) {
    while (!frames.empty() && frames.back() > ms) frames.pop_back();
    std::erase_if(actions, [ms](const PlayAction& a) { return a.ms > ms; });
}

std::string ReplayLog::script() const {
    return playActionsScript(actions);
}

nlohmann::json ReplayLog::toJson() const {
    // Frames come every 16 or 17 ms, so runs of equal gaps keep a minute's log small.
    nlohmann::json runs = nlohmann::json::array();
    std::uint64_t previous = 0;
    for (std::uint64_t time : frames) {
        const std::uint64_t delta = time - previous;
        previous = time;
        // Frames at 16, 32 and 49 become [16, 2] and [17, 1]; the first gap counts from 0.
        if (!runs.empty() && runs.back()[0].get<std::uint64_t>() == delta) {
            runs.back()[1] = runs.back()[1].get<std::uint64_t>() + 1;
        } else {
            runs.push_back({delta, std::uint64_t{1}});
        }
    }
    return {{"frames", runs},
            {"input", script()},
            {"callsBeforeUpdate", callsBeforeUpdate},
            {"introduced", introduced}};
}

std::optional<ReplayLog> ReplayLog::fromJson(const nlohmann::json& value) {
    if (!value.is_object() || !value.contains("frames") || !value["frames"].is_array() ||
        !value.contains("input") || !value["input"].is_string()) {
        return std::nullopt;
    }
    ReplayLog log;
    std::uint64_t time = 0;
    for (const auto& run : value["frames"]) {
        if (!run.is_array() || run.size() != 2 || !isCount(run[0]) || !isCount(run[1])) {
            return std::nullopt;
        }
        const auto delta = run[0].get<std::uint64_t>();
        const auto count = run[1].get<std::uint64_t>();
        if (count > 10'000'000) return std::nullopt;
        for (std::uint64_t i = 0; i < count; ++i) {
            time += delta;
            log.frames.push_back(time);
        }
    }
    try {
        log.actions = parsePlayActions(value["input"].get<std::string>());
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    // The last two fields are optional: missing or of the wrong type, they keep their defaults and
    // the log still loads.
    if (value.contains("callsBeforeUpdate") && value["callsBeforeUpdate"].is_boolean()) {
        log.callsBeforeUpdate = value["callsBeforeUpdate"].get<bool>();
    }
    if (value.contains("introduced") && value["introduced"].is_string()) {
        log.introduced = value["introduced"].get<std::string>();
    }
    return log;
}

ReplayLog ReplayLog::fromScript(const std::string& text, std::uint64_t periodMs) {
    ReplayLog log;
    log.actions = parsePlayActions(text);
    // A stable sort keeps actions with the same time in the order they were written.
    std::stable_sort(log.actions.begin(), log.actions.end(),
                     [](const PlayAction& a, const PlayAction& b) { return a.ms < b.ms; });
    log.periodMs = periodMs == 0 ? DEFAULT_PERIOD_MS : periodMs;
    log.callsBeforeUpdate = true;
    return log;
}

}  // namespace tw
