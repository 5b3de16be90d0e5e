/*
 * Computes how far back a held rewind has reached, and which frames of the rebuild need a picture.
 */
#include "play/Rewind.h"

#include <algorithm>

namespace tw {

std::optional<std::uint64_t> RewindHold::heldAt(std::uint64_t clockMs) {
    const std::uint64_t back = (clockMs - lastClock_) * REWIND_SPEED;
    lastClock_ = clockMs;
    if (back == 0) return std::nullopt;
    // Holding for 16 ms takes 64 ms off the target. The comparison comes first because the
    // unsigned subtraction would wrap below zero.
    target_ = back >= target_ ? 0 : target_ - back;
    return target_;
}

RebuildDrawing::RebuildDrawing(const ReplayLog& log, std::size_t sortInterval)
    : frames_(log.frames), sortInterval_(sortInterval) {
    for (const auto& action : log.actions) {
        if (action.kind == PlayAction::Kind::Click) clicks_.push_back(action.ms);
    }
}

bool RebuildDrawing::draws(std::size_t n, bool effectShowing) const {
    const std::size_t count = frames_.size();
    if (n >= count) return false;
    if (n + 1 == count || effectShowing) return true;
    const std::uint64_t from = frames_[n];
    // With a sortInterval of 4, frame 10 is drawn if a click falls after its time and no later
    // than frame 15's.
    const std::uint64_t to = frames_[std::min(n + sortInterval_ + 1, count - 1)];
    return std::any_of(clicks_.begin(), clicks_.end(),
                       [from, to](std::uint64_t ms) { return ms > from && ms <= to; });
}

}  // namespace tw
