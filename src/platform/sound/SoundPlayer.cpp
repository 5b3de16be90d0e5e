/*
 * Connects playback handles to their player and holds the process-wide player. Each handle
 * operation first calls lock(), which yields null for an empty handle or a destroyed player, and
 * otherwise passes its id on.
 */
#include "platform/sound/SoundPlayer.h"

#include <memory>

#include "platform/sound/SilentSoundPlayer.h"
#include "platform/system/DataFolders.h"

namespace tw {

// The shared cell holds only a pointer to the player and dies with it. Locking it does not keep
// the player alive, so the result is for immediate use on the same thread.
SoundPlayer* Playback::lock() const {
    if (id_ == 0) return nullptr;
    auto self = player_.lock();
    return self ? *self : nullptr;
}

bool Playback::isPlaying() const {
    auto* player = lock();
    return player && player->isPlaying(id_);
}

void Playback::stop() const {
    if (auto* player = lock()) player->stop(id_);
}

double Playback::volume() const {
    auto* player = lock();
    return player ? player->volume(id_) : 0.0;
}

void Playback::setVolume(double volume) const {
    if (auto* player = lock()) player->setVolume(id_, volume);
}

void Playback::onEnd(std::function<void()> listener) const {
    if (auto* player = lock()) player->setEndListener(id_, std::move(listener));
}

SoundPlayer::SoundPlayer() : self_(std::make_shared<SoundPlayer*>(this)) {}

SoundPlayer::~SoundPlayer() = default;

namespace {

SoundPlayer*& installedPlayer() {
    static SoundPlayer* player = nullptr;
    return player;
}

}  // namespace

SoundPlayer& soundPlayer() {
    if (installedPlayer()) return *installedPlayer();
    // Built on the first call that finds no installed player, which is also when the default
    // folders are searched.
    static SilentSoundPlayer fallback;
    return fallback;
}

void setSoundPlayer(SoundPlayer* player) {
    // Existing handles stay with the player that made them.
    installedPlayer() = player;
}

std::vector<std::filesystem::path> defaultSoundFolders() {
    std::vector<std::filesystem::path> roots = assetRootCandidates();
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    for (const auto& root : roots) {
        auto folder = root / "sounds";
        if (std::filesystem::is_directory(folder, ec)) folders.push_back(folder);
    }
    return folders;
}

}  // namespace tw
