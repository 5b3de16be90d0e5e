// A player that makes no sound but keeps time: sounds are known when their WAV file exists,
// and each playback ends when its length (times its loops, less the start offset) has passed
// on the process clock. Used when no audio device can be opened, and as the default player.
#pragma once

#include <map>

#include "platform/sound/SoundLibrary.h"
#include "platform/sound/SoundPlayer.h"

namespace tw {

class SilentSoundPlayer final : public SoundPlayer {
  public:
    explicit SilentSoundPlayer(std::vector<std::filesystem::path> folders = defaultSoundFolders());

    bool hasSound(const std::string& name) override;
    Playback play(const std::string& name, const PlayOptions& options = {},
                  std::function<void()> onEnd = {}) override;
    void stopAll() override { active_.clear(); }
    void setMasterVolume(double volume) override { master_ = volume; }
    double masterVolume() const override { return master_; }
    bool setExternalLibrary(const std::filesystem::path& folder) override;
    void update() override;

    bool isPlaying(Playback::Id id) const override { return active_.count(id) > 0; }
    void stop(Playback::Id id) override { active_.erase(id); }
    double volume(Playback::Id id) const override;
    void setVolume(Playback::Id id, double volume) override;
    void setEndListener(Playback::Id id, std::function<void()> listener) override;

  private:
    struct Active {
        double volume;
        std::function<void()> onEnd;
        std::optional<std::uint64_t> endsAtMs;  // none: endless
    };
    SoundLibrary library_;
    std::map<std::string, std::uint64_t> lengths_;
    std::map<Playback::Id, Active> active_;
    Playback::Id nextId_ = 1;
    double master_ = 1;
};

}  // namespace tw
