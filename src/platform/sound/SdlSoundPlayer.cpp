/*
 * Plays named sounds through SDL_mixer channels and keeps a table from playback id to channel.
 * play() decodes or reuses a sound, starts it on a free channel and records it; the operations
 * that take an id go through that record and do nothing once it is gone. settle() compares the
 * records with the mixer, and update() runs the end listeners it queued. Start offsets use views
 * that borrow the samples of a decoded sound, so views must be freed before the sounds they point
 * into.
 */
#include "platform/sound/SdlSoundPlayer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/sound/SilentSoundPlayer.h"

namespace tw {

namespace {

// A failed mixer open is paired with a quit of the subsystem, so a second call starts it afresh
// and can pick another driver.
bool openAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

// Scales 0..1 to the mixer's integer range, rounding to nearest: with a maximum of 128, 0.3 gives
// 38.4 and so 38.
int mixVolume(double volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SoundPlayer> SdlSoundPlayer::create(std::vector<std::filesystem::path> folders) {
    bool opened = openAudio();
    if (!opened) {
        std::cerr << "[SoundPlayer] -> no audio device (" << SDL_GetError()
                  << "); using the dummy driver\n";
        // SDL picks its driver while the subsystem starts, so the hint has to be set before the
        // second attempt.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        opened = openAudio();
    }
    if (!opened) {
        std::cerr << "[SoundPlayer] -> audio unavailable (" << SDL_GetError()
                  << "); sounds are silent\n";
        return std::make_unique<SilentSoundPlayer>(std::move(folders));
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::unique_ptr<SoundPlayer>(
        new SdlSoundPlayer(std::move(folders), driver ? driver : "unknown"));
}

SdlSoundPlayer::SdlSoundPlayer(std::vector<std::filesystem::path> folders, std::string driver)
    : library_(std::move(folders)), driver_(std::move(driver)) {
    Mix_AllocateChannels(CHANNELS);
    Uint16 format = 0;
    int channels = 2;
    Mix_QuerySpec(&frequency_, &format, &channels);
    // Uses the format the device really opened with: 2 channels of 16 bits give 4 bytes. The floor
    // of 1 covers a query that leaves the format at 0.
    bytesPerFrame_ = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8));
    Mix_MasterVolume(MIX_MAX_VOLUME);
}

SdlSoundPlayer::~SdlSoundPlayer() {
    // Channels stop first, so the mixer is no longer reading the samples freed below.
    Mix_HaltChannel(-1);
    for (auto& [id, active] : active_) release(active);
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    for (auto* chunk : retired_) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Failures are not remembered: a name that gave null is looked up and loaded again on the next
// call.
Mix_Chunk* SdlSoundPlayer::chunk(const std::string& name) {
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    auto file = library_.find(name);
    if (!file) return nullptr;
    Mix_Chunk* loaded = Mix_LoadWAV(file->c_str());
    if (!loaded) {
        std::cerr << "[SoundPlayer] -> cannot load " << file->string() << ": " << Mix_GetError()
                  << '\n';
        return nullptr;
    }
    chunks_[name] = loaded;
    return loaded;
}

bool SdlSoundPlayer::hasSound(const std::string& name) {
    return chunk(name) != nullptr;
}

Playback SdlSoundPlayer::play(const std::string& name, const PlayOptions& options,
                              std::function<void()> onEnd) {
    Mix_Chunk* whole = chunk(name);
    if (!whole) return {};
    // A channel that fell silent since the last update may be chosen again: settle it first
    // so the new playback never inherits the old one's bookkeeping.
    settle();
    Mix_Chunk* view = nullptr;
    Mix_Chunk* toPlay = whole;
    if (options.startMs > 0) {
        const auto frames = static_cast<Uint32>(options.startMs * frequency_ / 1000.0);
        // Counting whole frames keeps left and right samples in step: 500 ms at 44100 Hz is 22050
        // frames, or 88200 bytes at 4 bytes each. An offset at or past the end starts nothing.
        const Uint32 offset = std::min(whole->alen, frames * static_cast<Uint32>(bytesPerFrame_));
        if (offset >= whole->alen) return {};
        view = Mix_QuickLoad_RAW(whole->abuf + offset, whole->alen - offset);
        if (!view) return {};
        toPlay = view;
    }
    const int loops = options.loops < 0 ? -1 : options.loops;
    const int channel = Mix_PlayChannel(-1, toPlay, loops);
    if (channel < 0) {
        if (view) Mix_FreeChunk(view);
        return {};
    }
    const double volume = std::clamp(options.volume, 0.0, 1.0);
    // A mixer channel keeps the volume its last user set, so each new playback sets its own.
    Mix_Volume(channel, mixVolume(volume));
    // Ids only count up, so an old handle cannot reach a later playback on the same channel.
    const Playback::Id id = nextId_++;
    active_.emplace(id, Active{channel, view, volume, std::move(onEnd)});
    return makeHandle(id);
}

void SdlSoundPlayer::release(Active& active) {
    if (active.view) {
        Mix_FreeChunk(active.view);
        active.view = nullptr;
    }
}

void SdlSoundPlayer::settle() {
    for (auto it = active_.begin(); it != active_.end();) {
        if (Mix_Playing(it->second.channel)) {
            ++it;
            continue;
        }
        release(it->second);
        // Queued rather than called, because play() also comes through here and a listener could
        // change the table during this loop.
        if (it->second.onEnd) due_.push_back(std::move(it->second.onEnd));
        it = active_.erase(it);
    }
}

void SdlSoundPlayer::update() {
    settle();
    // Listeners run from a local list: one that calls play() may queue further ends, and those
    // wait for the next update().
    auto due = std::move(due_);
    due_.clear();
    for (auto& listener : due) listener();
}

void SdlSoundPlayer::stopAll() {
    Mix_HaltChannel(-1);
    for (auto& [id, active] : active_) release(active);
    active_.clear();
}

void SdlSoundPlayer::setMasterVolume(double volume) {
    master_ = std::clamp(volume, 0.0, 1.0);
    Mix_MasterVolume(mixVolume(master_));
}

bool SdlSoundPlayer::setExternalLibrary(const std::filesystem::path& folder) {
    if (!library_.setExternal(folder)) return false;
    // Names are looked up again; decoded sounds may still be playing, so they are kept
    // until the player goes.
    for (auto& [name, chunk] : chunks_) retired_.push_back(chunk);
    chunks_.clear();
    return true;
}

bool SdlSoundPlayer::isPlaying(Playback::Id id) const {
    auto it = active_.find(id);
    // The record outlives the sound until the next settle(), so the mixer is asked as well.
    return it != active_.end() && Mix_Playing(it->second.channel);
}

void SdlSoundPlayer::stop(Playback::Id id) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    Mix_HaltChannel(it->second.channel);
    release(it->second);
    // Erasing the record drops its listener before settle() could take the halt for a natural end.
    active_.erase(it);
}

double SdlSoundPlayer::volume(Playback::Id id) const {
    auto it = active_.find(id);
    return it == active_.end() ? 0.0 : it->second.volume;
}

void SdlSoundPlayer::setVolume(Playback::Id id, double volume) {
    auto it = active_.find(id);
    if (it == active_.end()) return;
    it->second.volume = std::clamp(volume, 0.0, 1.0);
    Mix_Volume(it->second.channel, mixVolume(it->second.volume));
}

void SdlSoundPlayer::setEndListener(Playback::Id id, std::function<void()> listener) {
    auto it = active_.find(id);
    if (it != active_.end()) it->second.onEnd = std::move(listener);
}

}  // namespace tw
