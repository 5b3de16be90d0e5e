// ReplayLog: everything needed to play a level's run again exactly. A play is deterministic
// given the play time of every frame and the input the level play read in each, so the log
// keeps both: the frames (play time in ms from the start, one per update) and the input as
// a script of timed key presses, holds and clicks in the level tool's own language, always
// in the game's default keys whatever the player has bound.
//
// The order of a frame matters to the delayed calls: in the game a frame updates the play
// before the delayed calls run; the headless play runs them first. A log remembers which.
//
// Logs without frames (a level's written solution) run one frame every periodMs.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "play/PlayAction.h"

namespace tw {

struct ReplayLog {
    // The headless play's frame period.
    static constexpr std::uint64_t DEFAULT_PERIOD_MS = 16;

    std::vector<std::uint64_t> frames;
    std::vector<PlayAction> actions;
    std::uint64_t periodMs = DEFAULT_PERIOD_MS;
    bool callsBeforeUpdate = false;
    // The monster whose panel opened the play, if one did; a play run from the log shows it
    // again, so that its frames behind the panel replay as they were.
    std::string introduced;

    // The play time of frame n: the recorded one, or one period after the last recorded.
    std::uint64_t frameTime(std::size_t n) const;
    // The play time of the last recorded frame; 0 without frames.
    std::uint64_t durationMs() const { return frames.empty() ? 0 : frames.back(); }
    // Drops the frames and actions after ms.
    void truncate(std::uint64_t ms);

    // The actions as script lines ("120 down right").
    std::string script() const;
    // {"frames": [[delta, count], ...], "input": script, "callsBeforeUpdate": bool,
    //  "introduced": classname}.
    nlohmann::json toJson() const;
    // Absent for anything that is not a log written by toJson.
    static std::optional<ReplayLog> fromJson(const nlohmann::json& value);
    // A written solution: the script, one frame every periodMs, delayed calls first as the
    // level tool runs it. Throws std::invalid_argument as the script parser does.
    static ReplayLog fromScript(const std::string& text,
                                std::uint64_t periodMs = DEFAULT_PERIOD_MS);
};

}  // namespace tw
