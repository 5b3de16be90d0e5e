/*
 * Imitates playback by arithmetic on the process clock. play() takes the sound's length from its
 * WAV header, works out when the playback would end and records that; update() removes the records
 * whose time has come and then runs their listeners. A playback therefore counts as playing, and
 * holds one of the limited places, until an update() after its end, or until it is stopped.
 */
#include "platform/sound/SilentSoundPlayer.h"

#include <algorithm>

#include "platform/Time.h"

namespace tw {

SilentSoundPlayer::SilentSoundPlayer(std::vector<std::filesystem::path> folders)
    : library_(std::move(folders)) {}

// Lengths are cached on success only, so a sound whose file appears later is still found.
bool SilentSoundPlayer::hasSound(const std::string& name) {
    if (lengths_.count(name)) return true;
    auto file = library_.find(name);
    if (!file) return false;
    auto length = wavLengthMs(*file);
    if (!length) return false;
    lengths_[name] = *length;
    return true;
}

Playback SilentSoundPlayer::play(const std::string& name, const PlayOptions& options,
                                 std::function<void()> onEnd) {
    if (!hasSound(name)) return {};
    if (active_.size() >= static_cast<std::size_t>(CHANNELS)) return {};
    const std::uint64_t length = lengths_[name];
    const auto start = static_cast<std::uint64_t>(std::max(0.0, options.startMs));
    const std::uint64_t once = start >= length ? 0 : length - start;
    Active active{std::clamp(options.volume, 0.0, 1.0), std::move(onEnd), std::nullopt};
    if (options.loops >= 0) {
        // A 2000 ms sound started at 500 with 2 loops lasts 1500 * 3 = 4500 ms. A start past the
        // end gives 0, so the playback ends at the next update().
        active.endsAtMs = getTimer() + once * (static_cast<std::uint64_t>(options.loops) + 1);
    }
    const Playback::Id id = nextId_++;
    active_.emplace(id, std::move(active));
    return makeHandle(id);
}

bool SilentSoundPlayer::setExternalLibrary(const std::filesystem::path& folder) {
    if (!library_.setExternal(folder)) return false;
    // The same name may now lead to another file with another length.
    lengths_.clear();
    return true;
}

void SilentSoundPlayer::update() {
    const std::uint64_t now = getTimer();
    std::vector<std::function<void()>> due;
    for (auto it = active_.begin(); it != active_.end();) {
        if (it->second.endsAtMs && *it->second.endsAtMs <= now) {
            if (it->second.onEnd) due.push_back(std::move(it->second.onEnd));
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    // Run after the loop, since a listener may start or stop playbacks and so change the table
    // being walked.
    for (auto& listener : due) listener();
}

double SilentSoundPlayer::volume(Playback::Id id) const {
    auto it = active_.find(id);
    return it == active_.end() ? 0.0 : it->second.volume;
}

void SilentSoundPlayer::setVolume(Playback::Id id, double volume) {
    auto it = active_.find(id);
    if (it != active_.end()) it->second.volume = std::clamp(volume, 0.0, 1.0);
}

void SilentSoundPlayer::setEndListener(Playback::Id id, std::function<void()> listener) {
    auto it = active_.find(id);
    if (it != active_.end()) it->second.onEnd = std::move(listener);
}

}  // namespace tw
