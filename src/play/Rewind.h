// Rewind: holding the rewind control rebuilds the play from the level's start and runs its
// log again, silently, up to a point that moves back REWIND_SPEED times as fast as the
// control is held; letting go plays on from there.
//
// RewindHold is the point: it stands still on the frame the control goes down and moves
// back with the display clock while it stays down. RebuildDrawing says which frames of the
// run up to the point must be drawn: nobody sees the frames in between, and drawing and
// stacking them is most of a frame's cost, so only the frames whose picture matters are
// drawn: those before a logged click, whose hit test reads the drawn shapes and the
// stacking order (restacked every few drawn frames), those where an effect plays out (it
// ends its model when its clip is done), and the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "play/ReplayLog.h"

namespace tw {

class RewindHold {
  public:
    // Play time rewound per millisecond the control is held.
    static constexpr std::uint64_t REWIND_SPEED = 4;

    // The control went down at clockMs with the play at playTimeMs.
    RewindHold(std::uint64_t playTimeMs, std::uint64_t clockMs)
        : target_(playTimeMs), lastClock_(clockMs) {}
    // Still held at clockMs: the play time to rebuild at, or none when the point stays.
    std::optional<std::uint64_t> heldAt(std::uint64_t clockMs);
    std::uint64_t target() const { return target_; }

  private:
    std::uint64_t target_;
    std::uint64_t lastClock_;
};

class RebuildDrawing {
  public:
    // sortInterval: how many drawn frames pass between two restackings of the view.
    RebuildDrawing(const ReplayLog& log, std::size_t sortInterval);
    // Whether frame n of the log is drawn; effectShowing: an effect is in the level.
    bool draws(std::size_t n, bool effectShowing) const;

  private:
    std::vector<std::uint64_t> frames_;
    std::vector<std::uint64_t> clicks_;
    std::size_t sortInterval_;
};

}  // namespace tw
