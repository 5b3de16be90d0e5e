#include "game/GameSettings.h"

#include "platform/sound/SoundPlayer.h"

namespace tw {

namespace {

bool& mutedFlag() {
    static bool muted = false;
    return muted;
}

}  // namespace

bool GameSettings::toggleSound() {
    mutedFlag() = !mutedFlag();
    soundPlayer().setMasterVolume(mutedFlag() ? 0 : 1);
    return mutedFlag();
}

bool GameSettings::muted() {
    return mutedFlag();
}

void GameSettings::reset() {
    mutedFlag() = false;
}

}  // namespace tw
