// WatchedRun: a log played to the player with no keyboard at all: the best run kept for a
// level, or the level's written solution. It paces the log's frames against the display
// clock, stands still while paused (the play's clock is moved on by the time it stood), and
// says when its end has been shown long enough to leave.
//
// Between frames the game's own loop would run the run's delayed calls at the wrong
// moment for a log made in that loop; the run holds them until its next frame instead, and
// lets them go however it is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "play/ReplayLog.h"

namespace tw {

class WatchedRun {
  public:
    // What leaving does: back to where the run was asked for ("gameEvent_quit"), or to the
    // level played afresh.
    enum class End { Quit, PlayAgain };

    WatchedRun(ReplayLog log, End end, std::uint64_t clockMs);
    ~WatchedRun();
    WatchedRun(WatchedRun&& other) noexcept;
    WatchedRun& operator=(WatchedRun&& other) noexcept;
    WatchedRun(const WatchedRun&) = delete;
    WatchedRun& operator=(const WatchedRun&) = delete;

    const ReplayLog& log() const { return log_; }
    End end() const { return end_; }
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // The display clock moved on to clockMs: how long the run stood paused since the last
    // tick (0 while it plays).
    std::uint64_t tick(std::uint64_t clockMs);
    // The play time of the next frame, taken, when it is due by playTimeMs.
    std::optional<std::uint64_t> nextFrameDue(std::uint64_t playTimeMs);

    // The run's play ended at playTimeMs; it leaves once holdMs have passed.
    void markEnded(std::uint64_t playTimeMs) { endedAt_ = playTimeMs; }
    bool leaveDue(std::uint64_t playTimeMs, std::uint64_t holdMs) const {
        return playTimeMs >= endedAt_ + holdMs;
    }

    // Holds the delayed calls until the next frame when the log was made in the game's loop.
    void holdCallsUntilNextFrame();
    void releaseCalls();

  private:
    ReplayLog log_;
    End end_;
    std::size_t nextFrame_ = 0;
    bool paused_ = false;
    std::uint64_t endedAt_ = 0;
    std::uint64_t lastClock_;
    bool holdsCalls_ = false;
};

}  // namespace tw
