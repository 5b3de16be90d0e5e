// The game's sound effects and music, played by name ("DoorOpenSnd", "InGameMusic").
// Everything is static: any part of the game calls SoundEngine::play(name) without holding
// anything. Each name gets one SoundObject on first use, kept for the rest of the run.
// Fades and delays are advanced by a 10 ms update timer that exists only while a sound
// fades or waits; a coarse tick (100 ms in the game) lets one sound start at most once per
// tick, however many events ask for it at the same moment.
//
// With captions on, every sound that starts is also announced by its caption (Captions.h)
// to the caption listeners, for an on-screen overlay; sounds the tick holds back, and
// names without a caption, announce nothing.
//
// The one SoundEngine instance is made by the application shell at start-up; it sets the
// tick and the master volume and reports the loading of an external sound library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace tw {

class ByteBuffer;
class SoundObject;

// How a sound starts. Absent fields take their defaults: start position 0, start volume
// 1 (0 when fading in), end volume 1, no repeat, no delay, no fade, no stop at the end.
struct SoundOptions {
    std::optional<double> startTime;    // milliseconds into the sound
    std::optional<double> volume;       // start volume
    std::optional<double> startVolume;  // the same; wins over volume
    std::optional<double> endVolume;    // volume at the end of the fade
    std::optional<int> repeat;          // loop count; negative is endless
    std::optional<double> delay;        // seconds to wait before starting
    std::optional<double> fadeTime;     // seconds from the start volume to endVolume
    std::optional<bool> stopOnComplete;

    // Reads the keys "startTime", "volume", "startVolume", "endVolume", "repeat", "delay",
    // "fadeTime" and "stopOnComplete" of an object; other keys and values of the wrong
    // type are ignored.
    static SoundOptions fromObject(const nlohmann::json& object);
};

class SoundEngine {
  public:
    // Throws std::logic_error when an instance already exists.
    explicit SoundEngine(std::uint32_t tickTime = 200, double volume = 1);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    static SoundEngine* instance();

    static void play(const std::string& name, const SoundOptions& options = {});
    static void play(const std::string& name, double volume);
    // As play, with repeat forced to endless.
    static void loop(const std::string& name, const SoundOptions& options = {});
    static bool isPlaying(const std::string& name);
    static void stop(const std::string& name);
    static void fadeTo(const std::string& name, double seconds, double volume = 0,
                       double delay = 0);
    static void fadeOut(const std::string& name, double seconds, double delay = 0,
                        bool stop = true);
    static void fadeOutAll(double seconds, double delay = 0, bool stop = true);
    // Stops everything the mixer plays, known names or not.
    static void stopAll();

    // The engine's own off switch: while muted, play, loop, stop and the fades do nothing.
    static void mute();
    static void unMute();
    static bool isMuted();
    // The master volume, applied at once (also while muted).
    static double volume();
    static void setVolume(double volume);

    // The sound object of a name, made on first use; nullptr (and an error line) when no
    // sound of that name exists.
    static SoundObject* createSoundObject(const std::string& name);
    // The object of a name already used, or nullptr.
    static SoundObject* findSoundObject(const std::string& name);
    // Entries in the list of fading or waiting sounds (0 when the list does not exist).
    static std::size_t activeCount();
    static bool updateTimerRunning();

    // Captions: off until switched on; the listeners stay while they are switched off.
    using CaptionListener =
        std::function<void(const std::string& caption, const std::string& name)>;
    static void setCaptionsEnabled(bool on);
    static bool captionsEnabled();
    static std::uint64_t addCaptionListener(CaptionListener listener);
    static void removeCaptionListener(std::uint64_t id);
    // While held, no sound is announced, whether or not the engine is muted: for sounds
    // the player never hears, such as a rewind's rebuild. Holds nest; each release undoes
    // one hold.
    static void holdCaptions();
    static void releaseCaptions();
    static bool captionsHeld();

    // Stops the last playback of every sound object and forgets the sounds and the loader.
    static void destroy();
    // Back to the state before any use: no instance, no sounds, not muted, volume 1,
    // tick 100 ms restarting. Tests start from here.
    static void reset();

    // An external library of sounds, looked up before the game's own from then on.
    // load takes a folder of NAME.wav files. loadBytes takes a packed library: a 32-bit
    // count, then per sound its name (length-prefixed UTF-8) and a 32-bit byte length
    // followed by the bytes of a WAV file. Either reports through the callbacks below.
    void load(const std::filesystem::path& location);
    void loadBytes(const ByteBuffer& bytes);
    std::function<void()> onLoadComplete;
    std::function<void(std::size_t loaded, std::size_t total)> onLoadProgress;
    std::function<void()> onLoadError;

  private:
    struct State;
    static State& state();
    static SoundObject* objectToUse(const std::string& name);
    static void addActive(SoundObject* object);
    static void onUpdateTimer();
    static void dropActiveList();
    static void forgetLoader();
    static void announce(const std::string& name);
    void reportLoad(bool ok, std::size_t total);
};

}  // namespace tw
