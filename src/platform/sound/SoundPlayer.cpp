#include "platform/sound/SoundPlayer.h"

#include <memory>

#include "platform/sound/SilentSoundPlayer.h"

namespace tw {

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

std::filesystem::path executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

SoundPlayer& soundPlayer() {
    if (installedPlayer()) return *installedPlayer();
    static SilentSoundPlayer fallback;
    return fallback;
}

void setSoundPlayer(SoundPlayer* player) {
    installedPlayer() = player;
}

std::vector<std::filesystem::path> defaultSoundFolders() {
    std::vector<std::filesystem::path> roots;
    auto exeFolder = executableFolder();
    if (!exeFolder.empty()) {
        roots.push_back(exeFolder / "assets");
        roots.push_back(exeFolder.parent_path() / "assets");
    }
#ifdef TW_BUILD_DIR
    roots.emplace_back(std::filesystem::path(TW_BUILD_DIR) / "assets");
#endif
#ifdef TW_SOURCE_DIR
    roots.emplace_back(std::filesystem::path(TW_SOURCE_DIR) / "assets");
#endif
    std::vector<std::filesystem::path> folders;
    std::error_code ec;
    for (const auto& root : roots) {
        auto folder = root / "sounds";
        if (std::filesystem::is_directory(folder, ec)) folders.push_back(folder);
    }
    return folders;
}

}  // namespace tw
