// The sound player on SDL_mixer. Sounds are WAV files found by a SoundLibrary, decoded on
// first use and kept for the rest of the run; music-length tracks are ordinary sounds.
// A start offset plays a view into the decoded samples, so loops go back to the offset.
// Ends are found by polling the mixer's channels in update(), so notifications never come
// from the mixer's thread.
#pragma once

#include <map>
#include <memory>

#include "platform/sound/SoundLibrary.h"
#include "platform/sound/SoundPlayer.h"

struct Mix_Chunk;

namespace tw {

class SdlSoundPlayer final : public SoundPlayer {
  public:
    // Opens the audio device; with none, SDL's dummy driver; if even that fails, a
    // SilentSoundPlayer. Never fails.
    static std::unique_ptr<SoundPlayer> create(
        std::vector<std::filesystem::path> folders = defaultSoundFolders());

    ~SdlSoundPlayer() override;

    // The SDL audio driver in use ("pulseaudio", "dummy", ...).
    const std::string& driver() const { return driver_; }

    bool hasSound(const std::string& name) override;
    Playback play(const std::string& name, const PlayOptions& options = {},
                  std::function<void()> onEnd = {}) override;
    void stopAll() override;
    void setMasterVolume(double volume) override;
    double masterVolume() const override { return master_; }
    bool setExternalLibrary(const std::filesystem::path& folder) override;
    void update() override;

    bool isPlaying(Playback::Id id) const override;
    void stop(Playback::Id id) override;
    double volume(Playback::Id id) const override;
    void setVolume(Playback::Id id, double volume) override;
    void setEndListener(Playback::Id id, std::function<void()> listener) override;

  private:
    struct Active {
        int channel;
        Mix_Chunk* view;  // owned when it is a view at a start offset, else null
        double volume;
        std::function<void()> onEnd;
    };

    SdlSoundPlayer(std::vector<std::filesystem::path> folders, std::string driver);
    Mix_Chunk* chunk(const std::string& name);
    void release(Active& active);
    // Takes playbacks that have ended by themselves off the books; their listeners are
    // queued for the next update().
    void settle();

    SoundLibrary library_;
    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<Playback::Id, Active> active_;
    std::vector<Mix_Chunk*> retired_;
    std::vector<std::function<void()>> due_;
    Playback::Id nextId_ = 1;
    double master_ = 1;
    int frequency_ = 0;
    int bytesPerFrame_ = 4;
};

}  // namespace tw
