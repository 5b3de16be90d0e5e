// Playback of named sounds: the runtime's mixer as the sound engine sees it.
// A sound is known by its linked name ("DoorOpenSnd", "InGameMusic"); each start gives a
// Playback handle that stops it, reads and changes its volume and reports when it has ended.
// Channels come from a fixed pool; when every channel is busy a start gives an empty handle.
// End-of-playback notifications are delivered on the program thread from update(), never
// from the mixer's own thread, so listeners may call back into the player freely.
//
// The process-wide player is reached through soundPlayer(); the application installs the
// SDL mixer player at start-up, tests install a RecordingSoundPlayer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

struct PlayOptions {
    // Position in the sound to start from; loops restart from here too.
    double startMs = 0;
    // Repetitions after the first play: 0 plays once, 2 plays three times, negative is endless.
    int loops = 0;
    // Volume of this playback, 0 to 1, before the master volume.
    double volume = 1;
};

class SoundPlayer;

// A weak handle to one playback. Copyable; every operation on an empty or finished
// handle, or on one whose player is gone, is a harmless no-op.
class Playback {
  public:
    using Id = std::uint64_t;

    Playback() = default;
    Playback(std::weak_ptr<SoundPlayer*> player, Id id) : player_(std::move(player)), id_(id) {}

    explicit operator bool() const { return id_ != 0; }
    Id id() const { return id_; }
    bool isPlaying() const;
    // Stops it now; a stopped playback does not report its end.
    void stop() const;
    double volume() const;
    void setVolume(double volume) const;
    // Replaces the end listener; an empty function stops listening.
    void onEnd(std::function<void()> listener) const;

    friend bool operator==(const Playback& a, const Playback& b) { return a.id_ == b.id_; }

  private:
    SoundPlayer* lock() const;
    std::weak_ptr<SoundPlayer*> player_;
    Id id_ = 0;
};

class SoundPlayer {
  public:
    // Channels every player offers.
    static constexpr int CHANNELS = 32;

    SoundPlayer();
    virtual ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // True when a sound of that name can be played (it is loaded on first use and kept).
    virtual bool hasSound(const std::string& name) = 0;
    // Starts the sound; the listener runs once when it ends by itself. An unknown name or
    // no free channel gives an empty handle and no notification.
    virtual Playback play(const std::string& name, const PlayOptions& options = {},
                          std::function<void()> onEnd = {}) = 0;
    // Stops every playback, without end notifications.
    virtual void stopAll() = 0;

    virtual void setMasterVolume(double volume) = 0;
    virtual double masterVolume() const = 0;

    // A folder of NAME.wav files looked in before the asset library's own sounds,
    // replacing any earlier one; an empty path removes it. False when it is not a folder.
    virtual bool setExternalLibrary(const std::filesystem::path& folder) = 0;

    // Delivers end notifications that are due. The application calls it every frame.
    virtual void update() = 0;

    // Per-playback operations behind Playback.
    virtual bool isPlaying(Playback::Id id) const = 0;
    virtual void stop(Playback::Id id) = 0;
    virtual double volume(Playback::Id id) const = 0;
    virtual void setVolume(Playback::Id id, double volume) = 0;
    virtual void setEndListener(Playback::Id id, std::function<void()> listener) = 0;

  protected:
    Playback makeHandle(Playback::Id id) const { return Playback(self_, id); }

  private:
    std::shared_ptr<SoundPlayer*> self_;
};

// The process-wide player. Until one is installed this is a silent player over the
// default asset folders.
SoundPlayer& soundPlayer();
// Installs a player (not owned); nullptr restores the default silent player.
void setSoundPlayer(SoundPlayer* player);

// The folders searched for NAME.wav, in order: the sounds folder of each asset root.
std::vector<std::filesystem::path> defaultSoundFolders();

}  // namespace tw
