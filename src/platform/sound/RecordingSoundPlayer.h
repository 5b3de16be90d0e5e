// A sound player for tests: plays nothing, records every start and stop, and ends a
// playback only when the test says so (or when its length has passed on the process clock,
// for sounds given a length). Names are known when added with addSound, or all names when
// acceptAll is set.
#pragma once

#include <map>
#include <optional>
#include <set>

#include "platform/sound/SoundPlayer.h"

namespace tw {

class RecordingSoundPlayer final : public SoundPlayer {
  public:
    struct Start {
        std::string name;
        PlayOptions options;
        Playback::Id id;  // 0 when no channel was free
    };

    RecordingSoundPlayer() = default;

    // Makes a name playable; with a length, its playbacks end by themselves on the clock.
    void addSound(const std::string& name, std::optional<std::uint64_t> lengthMs = {});
    void setAcceptAll(bool acceptAll) { acceptAll_ = acceptAll; }
    // Fewer channels than the real pool, to exercise a full mixer.
    void setChannelLimit(int channels) { channelLimit_ = channels; }

    const std::vector<Start>& starts() const { return starts_; }
    std::vector<std::string> startedNames() const;
    const std::vector<Playback::Id>& stops() const { return stops_; }
    int stopAllCount() const { return stopAllCount_; }
    int activeCount() const { return static_cast<int>(active_.size()); }
    // Ends a playback as if it had played out; its listener runs at the next update().
    void finish(Playback::Id id);
    void clearRecords();

    bool hasSound(const std::string& name) override;
    Playback play(const std::string& name, const PlayOptions& options = {},
                  std::function<void()> onEnd = {}) override;
    void stopAll() override;
    void setMasterVolume(double volume) override { master_ = volume; }
    double masterVolume() const override { return master_; }
    bool setExternalLibrary(const std::filesystem::path& folder) override;
    const std::filesystem::path& externalLibrary() const { return external_; }
    void update() override;

    bool isPlaying(Playback::Id id) const override;
    void stop(Playback::Id id) override;
    double volume(Playback::Id id) const override;
    void setVolume(Playback::Id id, double volume) override;
    void setEndListener(Playback::Id id, std::function<void()> listener) override;

  private:
    struct Active {
        double volume;
        std::function<void()> onEnd;
        std::optional<std::uint64_t> endsAtMs;
    };
    std::map<std::string, std::optional<std::uint64_t>> sounds_;
    bool acceptAll_ = false;
    int channelLimit_ = CHANNELS;
    std::vector<Start> starts_;
    std::vector<Playback::Id> stops_;
    int stopAllCount_ = 0;
    std::map<Playback::Id, Active> active_;
    std::vector<std::function<void()>> due_;
    Playback::Id nextId_ = 1;
    double master_ = 1;
    std::filesystem::path external_;
};

}  // namespace tw
