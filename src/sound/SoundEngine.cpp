// Silent stand-in: the interface works and plays nothing until the mixer lands.
#include "sound/SoundEngine.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tw {

struct SoundEngine::State {
    SoundEngine* instance = nullptr;
    bool isOff = false;
    double volume = 1;
};

SoundEngine::State& SoundEngine::state() {
    static State s;
    return s;
}

SoundOptions SoundOptions::fromObject(const nlohmann::json&) {
    return {};
}

SoundEngine::SoundEngine(std::uint32_t, double volume) {
    if (state().instance) {
        throw std::logic_error(
            "An instance of SoundEngine already exists. SoundEngine is a singleton class and "
            "can only be instatiated once.");
    }
    state().instance = this;
    state().volume = volume;
}

SoundEngine::~SoundEngine() {
    if (state().instance == this) state().instance = nullptr;
}

SoundEngine* SoundEngine::instance() {
    return state().instance;
}
void SoundEngine::play(const std::string&, const SoundOptions&) {}
void SoundEngine::play(const std::string&, double) {}
void SoundEngine::loop(const std::string&, const SoundOptions&) {}
bool SoundEngine::isPlaying(const std::string&) {
    return false;
}
void SoundEngine::stop(const std::string&) {}
void SoundEngine::fadeTo(const std::string&, double, double, double) {}
void SoundEngine::fadeOut(const std::string&, double, double, bool) {}
void SoundEngine::fadeOutAll(double, double, bool) {}
void SoundEngine::stopAll() {}
void SoundEngine::mute() {
    state().isOff = true;
}
void SoundEngine::unMute() {
    state().isOff = false;
}
bool SoundEngine::isMuted() {
    return state().isOff;
}
double SoundEngine::volume() {
    return state().volume;
}
void SoundEngine::setVolume(double volume) {
    state().volume = volume;
}
SoundObject* SoundEngine::createSoundObject(const std::string&) {
    return nullptr;
}
SoundObject* SoundEngine::findSoundObject(const std::string&) {
    return nullptr;
}
std::size_t SoundEngine::activeCount() {
    return 0;
}
bool SoundEngine::updateTimerRunning() {
    return false;
}
void SoundEngine::destroy() {}
void SoundEngine::reset() {
    state() = State{};
}
void SoundEngine::load(const std::filesystem::path&) {}
void SoundEngine::loadBytes(const ByteBuffer&) {}

}  // namespace tw
