/*
 * Keeps one Settings object for the whole program, built on first use. Captions and game speed are
 * reached through opened(), which loads them from the local store the first time; their setters
 * change the value in memory and then write both to the store. Muting uses settings() directly, so
 * it works without opening a store. setStore() counts as the opening, so calling it or reset()
 * before the first use keeps the default store from being opened.
 */
#include "game/GameSettings.h"

#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/sound/SoundPlayer.h"
#include "platform/store/LocalStore.h"
#include "platform/store/MemoryStore.h"

namespace tw {

namespace {

struct Settings {
    bool muted = false;
    bool captions = false;
    double gameSpeed = 1;
    bool opened = false;
    std::unique_ptr<LocalStore> store;
};

Settings& settings() {
    static Settings s;
    return s;
}

// The strict comparison gives a tie to the earlier, faster speed: 0.875 is 0.125 away from both 1
// and 0.75 and becomes 1.
double nearestSpeed(double speed) {
    double best = GameSettings::GAME_SPEEDS[0];
    for (double offered : GameSettings::GAME_SPEEDS) {
        if (std::abs(offered - speed) < std::abs(best - speed)) best = offered;
    }
    return best;
}

void readStore() {
    Settings& s = settings();
    // Start from the defaults, so that values read from a previous store do not survive when this
    // one lacks them or holds another type.
    s.captions = false;
    s.gameSpeed = 1;
    if (!s.store) return;
    if (const nlohmann::json* value = s.store->get("captions"); value && value->is_boolean())
        s.captions = value->get<bool>();
    if (const nlohmann::json* value = s.store->get("gameSpeed"); value && value->is_number())
        s.gameSpeed = nearestSpeed(value->get<double>());
}

Settings& opened() {
    Settings& s = settings();
    if (!s.opened) {
        // Set before opening, so that a failed open is logged once and not tried again on each
        // later call.
        s.opened = true;
        OpenStoreResult result = openLocalStore(GameSettings::STORE_NAME);
        if (!result.store) {
            std::clog << "[GameSettings] -> cannot open the settings: " << result.error << '\n';
        }
        s.store = std::move(result.store);
        readStore();
    }
    return s;
}

void writeStore() {
    Settings& s = opened();
    if (!s.store) return;
    s.store->set("captions", s.captions);
    s.store->set("gameSpeed", s.gameSpeed);
    FlushResult result = s.store->flush();
    if (!result.ok())
        std::clog << "[GameSettings] -> cannot keep the settings: " << result.error << '\n';
}

}  // namespace

bool GameSettings::toggleSound() {
    Settings& s = settings();
    s.muted = !s.muted;
    soundPlayer().setMasterVolume(s.muted ? 0 : 1);
    return s.muted;
}

bool GameSettings::muted() {
    return settings().muted;
}

bool GameSettings::captions() {
    return opened().captions;
}

void GameSettings::setCaptions(bool on) {
    opened().captions = on;
    writeStore();
}

bool GameSettings::toggleCaptions() {
    setCaptions(!captions());
    return captions();
}

double GameSettings::gameSpeed() {
    return opened().gameSpeed;
}

void GameSettings::setGameSpeed(double speed) {
    opened().gameSpeed = nearestSpeed(speed);
    writeStore();
}

double GameSettings::cycleGameSpeed() {
    const double current = gameSpeed();
    std::size_t index = 0;
    for (std::size_t i = 0; i < GAME_SPEEDS.size(); ++i) {
        // Exact comparison works because the speed is only ever 1 or a result of nearestSpeed().
        if (GAME_SPEEDS[i] == current) index = i;
    }
    setGameSpeed(GAME_SPEEDS[(index + 1) % GAME_SPEEDS.size()]);
    return gameSpeed();
}

void GameSettings::setStore(std::unique_ptr<LocalStore> store) {
    Settings& s = settings();
    s.store = std::move(store);
    s.opened = true;
    readStore();
}

LocalStore* GameSettings::store() {
    return opened().store.get();
}

void GameSettings::reset() {
    Settings& s = settings();
    s.muted = false;
    setStore(std::make_unique<MemoryStore>(STORE_NAME));
}

}  // namespace tw
