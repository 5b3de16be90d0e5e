/*
 * Passes each sound request first to the listener, when one is set, and then to the sound engine.
 */
#include "world/WorldSound.h"

#include "sound/SoundEngine.h"

namespace tw {

namespace {
// A function-local static is built on first use, so static initialization order does not matter.
WorldSound::Listener& listener() {
    static WorldSound::Listener instance;
    return instance;
}
}  // namespace

void WorldSound::play(const std::string& name, double volume) {
    if (listener()) listener()(name, volume);
    SoundEngine::play(name, volume);
}

void WorldSound::setListener(Listener l) {
    listener() = std::move(l);
}

}  // namespace tw
