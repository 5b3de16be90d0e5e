#include "sound/SoundObject.h"

#include <iostream>
#include <optional>

#include "platform/Time.h"

namespace tw {

namespace {

// The shared tick. It is counted from the clock rather than by a timer of its own, so it
// advances exactly every tickTime milliseconds whatever the frame rate.
struct Ticks {
    std::uint32_t tickTime = 100;
    std::optional<std::uint64_t> anchorMs;  // when tick `anchorCount` began
    std::uint64_t anchorCount = 1;
};

Ticks& ticks() {
    static Ticks t;
    return t;
}

void startTicks() {
    Ticks& t = ticks();
    if (t.anchorMs) return;
    t.anchorMs = getTimer();
    t.anchorCount = 1;
}

// Seconds as whole milliseconds, truncated; a negative time counts as none.
std::uint32_t toMs(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<std::uint32_t>(seconds * 1000);
}

void writeLine(const std::string& line) {
    std::clog << line << '\n';
}

}  // namespace

std::uint32_t SoundObject::tickTime() {
    return ticks().tickTime;
}

void SoundObject::setTickTime(std::uint32_t ms) {
    Ticks& t = ticks();
    if (ms == 0) ms = 1;
    if (t.anchorMs) {
        t.anchorCount = tickCount();
        t.anchorMs = getTimer();
    }
    t.tickTime = ms;
}

std::uint64_t SoundObject::tickCount() {
    Ticks& t = ticks();
    if (!t.anchorMs) return 0;
    const std::uint64_t now = getTimer();
    // A clock swapped for one that reads earlier restarts the count from here.
    if (now < *t.anchorMs) t.anchorMs = now;
    return t.anchorCount + (now - *t.anchorMs) / t.tickTime;
}

void SoundObject::resetTicks() {
    ticks() = Ticks{};
}

SoundObject::SoundObject(std::string linkage) : linkage_(std::move(linkage)) {
    startTicks();
}

SoundObject::~SoundObject() {
    channel_.onEnd({});
}

void SoundObject::start(const SoundOptions& options) {
    startTime_ = options.startTime.value_or(0);
    startVolume_ = options.startVolume.value_or(options.volume.value_or(UNSET_VOLUME));
    endVolume_ = options.endVolume.value_or(1);
    repeat_ = options.repeat.value_or(0);
    fadeTime_ = toMs(options.fadeTime.value_or(0));
    delay_ = toMs(options.delay.value_or(0));
    stopOnComplete_ = options.stopOnComplete.value_or(false);
    writeLine("started " + linkage_);

    elapsed_ = 0;
    lastTime_ = getTimer();
    delayed_ = delay_ > 0;
    fading_ = fadeTime_ > 0;

    if (fading_) {
        // A fade continues from what is heard.
        if (channel_ && channel_.isPlaying()) {
            startVolume_ = channel_.volume();
        } else if (startVolume_ == UNSET_VOLUME) {
            startVolume_ = 0;
        }
    } else if (delayed_ && startVolume_ == UNSET_VOLUME) {
        startVolume_ = 1;
    }

    if (!delayed_) {
        if (startVolume_ == UNSET_VOLUME) startVolume_ = 1;
        play(startTime_, startVolume_, repeat_);
    }
}

bool SoundObject::play(double startTime, double volume, int repeat) {
    const std::uint64_t tick = tickCount();
    if (playTime_ == tick) return false;
    playTime_ = tick;
    // The previous playback keeps sounding until it ends; only the new one is followed.
    channel_.onEnd({});
    PlayOptions options;
    options.startMs = startTime;
    options.loops = repeat < 0 ? ENDLESS_LOOPS : repeat;
    options.volume = volume;
    channel_ = soundPlayer().play(linkage_, options, [this] { markStopped(); });
    // Without a free channel there is no playback, yet the sound counts as playing.
    playing_ = true;
    writeLine("playing " + linkage_);
    return true;
}

void SoundObject::markStopped() {
    playing_ = false;
    fading_ = false;
}

void SoundObject::stop() {
    channel_.stop();
    playing_ = false;
}

void SoundObject::fadeTo(double seconds, double volume, double delay, bool stopOnComplete) {
    if (!channel_ || !playing_) return;
    fadeTime_ = toMs(seconds);
    startVolume_ = channel_.volume();
    endVolume_ = volume;
    delay_ = toMs(delay);
    stopOnComplete_ = stopOnComplete;
    // Even without a delay the fade waits one update, as a delayed start would.
    delayed_ = true;
    elapsed_ = 0;
    lastTime_ = getTimer();
    fading_ = true;
}

void SoundObject::update() {
    if (!isActive()) return;
    const std::uint64_t now = getTimer();
    if (now > lastTime_) elapsed_ += now - lastTime_;
    lastTime_ = now;

    if (delayed_) {
        if (elapsed_ >= delay_) {
            elapsed_ = 0;
            delayed_ = false;
            if (!playing_) play(startTime_, startVolume_, repeat_);
        }
        return;
    }

    if (!channel_) {
        fading_ = false;
        return;
    }
    if (fadeTime_ == 0) {
        channel_.setVolume(endVolume_);
    } else {
        // The last step may pass the end volume by up to one update's share; the mixer
        // keeps volumes within 0 to 1.
        channel_.setVolume(startVolume_ +
                           (endVolume_ - startVolume_) * static_cast<double>(elapsed_) / fadeTime_);
    }
    if (elapsed_ >= fadeTime_) {
        if (stopOnComplete_) {
            channel_.stop();
            playing_ = false;
        }
        fading_ = false;
    }
}

}  // namespace tw
