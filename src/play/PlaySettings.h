// PlaySettings: what the one who starts a level play tells it beforehand. Each play keeps
// its own, so a headless play, a test or the shell's game never leave a choice behind for
// the next play to find.
#pragma once

#include <functional>

namespace tw {

struct PlaySettings {
    // The player's choice of a slower game (1, 0.75 or 0.5). Every build of the play uses
    // it, so a rewind rebuilds at the speed that was played. Only full-speed wins are kept
    // as replays, since a replay runs at full speed.
    double speed = 1.0;
    // Whether each frame runs the delayed calls before the play, as the headless play's
    // frames do, or after it, as the game's frame loop does. The play's log remembers it.
    bool callsBeforeUpdate = false;
    // Another control that rewinds while it is held (a gamepad button); the rewind
    // action's keys (Backspace unless rebound) always do.
    std::function<bool()> rewindButton;

    // A speed outside (0, 1] is full speed.
    static double validSpeed(double speed) { return speed > 0 && speed <= 1 ? speed : 1.0; }
};

}  // namespace tw
