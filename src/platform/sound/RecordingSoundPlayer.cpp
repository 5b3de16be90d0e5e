/*
 * Simulates playbacks as entries in a table, without making a sound. play() files an entry with an
 * optional end time; finish() or an expired end time takes it out and queues its listener, which
 * update() then calls. stop() and stopAll() take entries out too, but drop their listeners.
 */
#include "platform/sound/RecordingSoundPlayer.h"

#include <algorithm>

#include "platform/Time.h"

namespace tw {

void RecordingSoundPlayer::addSound(const std::string& name,
                                    std::optional<std::uint64_t> lengthMs) {
    sounds_[name] = lengthMs;
}

std::vector<std::string> RecordingSoundPlayer::startedNames() const {
    std::vector<std::string> names;
    for (const auto& start : starts_) names.push_back(start.name);
    return names;
}

// The channel is free at once, before the listener has run. A second call for the same id finds
// nothing and queues nothing.
void RecordingSoundPlayer::finish(Playback::Id id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    if (it->second.onEnd) due_.push_back(std::move(it->second.onEnd));
    active_.erase(it);
}

void RecordingSoundPlayer::clearRecords() {
    starts_.clear();
    stops_.clear();
    stopAllCount_ = 0;
}

bool RecordingSoundPlayer::hasSound(const std::string& name) {
    return acceptAll_ || sounds_.count(name) > 0;
}

Playback RecordingSoundPlayer::play(const std::string& name, const PlayOptions& options,
                                    std::function<void()> onEnd) {
    if (!hasSound(name)) return {};
    // A start refused for want of a channel is still recorded, and its onEnd is discarded.
    if (activeCount() >= channelLimit_) {
        starts_.push_back({name, options, 0});
        return {};
    }
    const Playback::Id id = nextId_++;
    Active active{std::clamp(options.volume, 0.0, 1.0), std::move(onEnd), std::nullopt};
    auto known = sounds_.find(name);
    if (known != sounds_.end() && known->second && options.loops >= 0) {
        const auto start = static_cast<std::uint64_t>(std::max(0.0, options.startMs));
        // Each pass runs from the start offset to the end: length 1000, start 200 and 2 loops end
        // 800 * 3 = 2400 ms from now. An offset past the end gives 0 instead of wrapping around.
        // With negative loops no end time is set.
        const std::uint64_t once = start >= *known->second ? 0 : *known->second - start;
        active.endsAtMs = getTimer() + once * (static_cast<std::uint64_t>(options.loops) + 1);
    }
    active_.emplace(id, std::move(active));
    starts_.push_back({name, options, id});
    return makeHandle(id);
}

void RecordingSoundPlayer::stopAll() {
    ++stopAllCount_;
    // Listeners already queued by finish() are not in this table and still run at the next
    // update().
    active_.clear();
}

bool RecordingSoundPlayer::setExternalLibrary(const std::filesystem::path& folder) {
    external_ = folder;
    return true;
}

void RecordingSoundPlayer::update() {
    const std::uint64_t now = getTimer();
    for (auto it = active_.begin(); it != active_.end();) {
        if (it->second.endsAtMs && *it->second.endsAtMs <= now) {
            if (it->second.onEnd) due_.push_back(std::move(it->second.onEnd));
            it = active_.erase(it);
        } else {
            ++it;
        }
    }
    // Listeners run from a local list once the walk over active_ is over, so they may call play()
    // or finish(); what they queue waits for the next update().
    auto due = std::move(due_);
    due_.clear();
    for (auto& listener : due) listener();
}

bool RecordingSoundPlayer::isPlaying(Playback::Id id) const {
    return active_.count(id) > 0;
}

void RecordingSoundPlayer::stop(Playback::Id id) {
    // Recorded even when the playback has already ended.
    stops_.push_back(id);
    active_.erase(id);
}

double RecordingSoundPlayer::volume(Playback::Id id) const {
    auto it = active_.find(id);
    return it == active_.end() ? 0.0 : it->second.volume;
}

void RecordingSoundPlayer::setVolume(Playback::Id id, double volume) {
    auto it = active_.find(id);
    if (it != active_.end()) it->second.volume = std::clamp(volume, 0.0, 1.0);
}

void RecordingSoundPlayer::setEndListener(Playback::Id id, std::function<void()> listener) {
    auto it = active_.find(id);
    if (it != active_.end()) it->second.onEnd = std::move(listener);
}

}  // namespace tw
