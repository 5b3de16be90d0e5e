// One named sound of the SoundEngine: its last playback, how it was started, and the state
// of a fade or a delayed start that the engine's update timer advances.
//
// Starting a sound again overlaps the new playback with the old one, which plays out by
// itself; the object follows only the newest. A coarse tick shared by all sound objects
// lets each sound start at most once per tick.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/SoundPlayer.h"
#include "sound/SoundEngine.h"

namespace tw {

class SoundObject {
  public:
    // The loop count handed to the mixer for a negative repeat.
    static constexpr int ENDLESS_LOOPS = 2147483647;
    // The start volume before a start has settled it.
    static constexpr double UNSET_VOLUME = -1;

    // Starts the shared tick on first use.
    explicit SoundObject(std::string linkage);
    ~SoundObject();
    SoundObject(const SoundObject&) = delete;
    SoundObject& operator=(const SoundObject&) = delete;

    // Takes the options (defaults for absent ones) and plays now, or after the delay.
    void start(const SoundOptions& options = {});
    // Starts a playback unless this sound already started in the current tick.
    bool play(double startTime = 0, double volume = 1, int repeat = 0);
    void stop();
    // For a playback the mixer stopped behind this object's back.
    void markNotPlaying() { playing_ = false; }
    // Fades the running playback to the volume, beginning after the delay; nothing when
    // nothing plays.
    void fadeTo(double seconds, double volume, double delay = 0, bool stopOnComplete = false);
    // Advances a delay or a fade by the time since the last update.
    void update();
    bool isActive() const { return fading_ || delayed_; }

    const std::string& linkage() const { return linkage_; }
    const Playback& channel() const { return channel_; }
    std::uint64_t playTime() const { return playTime_; }
    double startTime() const { return startTime_; }
    double startVolume() const { return startVolume_; }
    double endVolume() const { return endVolume_; }
    int repeat() const { return repeat_; }
    std::uint32_t fadeTime() const { return fadeTime_; }
    std::uint32_t delay() const { return delay_; }
    bool stopOnComplete() const { return stopOnComplete_; }
    bool delayed() const { return delayed_; }
    bool isFading() const { return fading_; }
    bool isPlaying() const { return playing_; }
    std::uint64_t elapsed() const { return elapsed_; }

    // Length of a tick in milliseconds (100 unless the engine sets it).
    static std::uint32_t tickTime();
    static void setTickTime(std::uint32_t ms);
    // The current tick: 1 from the first sound object on, one more every tickTime; 0 before.
    static std::uint64_t tickCount();
    // Stops the tick; the next sound object starts it again at 1, with a tick of 100 ms.
    static void resetTicks();

  private:
    void markStopped();

    std::string linkage_;
    Playback channel_;
    std::uint64_t playTime_ = 0;
    double startTime_ = 0;
    double startVolume_ = UNSET_VOLUME;
    double endVolume_ = 1;
    int repeat_ = 0;
    std::uint32_t fadeTime_ = 0;
    std::uint32_t delay_ = 0;
    bool stopOnComplete_ = false;
    bool delayed_ = false;
    bool fading_ = false;
    bool playing_ = false;
    std::uint64_t elapsed_ = 0;
    std::uint64_t lastTime_ = 0;
};

}  // namespace tw
