// What a run of a level play through its log needs around it: the process clock handed to
// a manual one for the run, and sounds nobody hears. Both put things back however the run
// is left.
#pragma once

#include <cstdint>

#include "platform/Time.h"
#include "sound/SoundEngine.h"

namespace tw {

class ClockSwap {
  public:
    explicit ClockSwap(std::uint64_t startMs) : previous_(processClock()), manual_(startMs) {
        setProcessClock(&manual_);
    }
    ~ClockSwap() { setProcessClock(&previous_); }
    ClockSwap(const ClockSwap&) = delete;
    ClockSwap& operator=(const ClockSwap&) = delete;
    ManualClock& manual() { return manual_; }

  private:
    Clock& previous_;
    ManualClock manual_;
};

// Neither played nor captioned. The captions are held apart from the mute, since a player
// who plays without sound may still read them.
class Silence {
  public:
    Silence() : wasMuted_(SoundEngine::isMuted()) {
        if (!wasMuted_) SoundEngine::mute();
        SoundEngine::holdCaptions();
    }
    ~Silence() {
        SoundEngine::releaseCaptions();
        if (!wasMuted_) SoundEngine::unMute();
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;

  private:
    bool wasMuted_;
};

}  // namespace tw
