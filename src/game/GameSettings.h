// The player's settings: the sound toggle of the settings dialog, on-screen captions for
// sounds, and a slower game speed.
//
// Muting is a single master volume for everything that plays; sounds keep being started,
// silently. It lives only while the program runs. Captions and the game speed are kept in
// their own local store, "TarrowindSettings" (keys "captions" and "gameSpeed"), opened on
// first use; the progress record never holds them.
#pragma once

#include <array>
#include <memory>

namespace tw {

class LocalStore;

class GameSettings {
  public:
    static constexpr const char* STORE_NAME = "TarrowindSettings";
    // The speeds offered, fastest first; 1 is the game as designed.
    static constexpr std::array<double, 3> GAME_SPEEDS = {1.0, 0.75, 0.5};

    // Flips the mute setting and sets the mixer's master volume to 0 when muted, 1
    // otherwise. Returns the new muted state.
    static bool toggleSound();
    static bool muted();

    // Whether sounds are shown as captions. Off unless the player turned it on.
    static bool captions();
    static void setCaptions(bool on);
    static bool toggleCaptions();

    // The factor the level play applies to its kernel's speed: 1, 0.75 or 0.5.
    static double gameSpeed();
    // Takes the nearest offered speed.
    static void setGameSpeed(double speed);
    // 100% -> 75% -> 50% -> 100%. Returns the new speed.
    static double cycleGameSpeed();

    // The store the settings are read from and written to. Without one, the first use
    // opens "TarrowindSettings" in the user's data folder. Setting one reads it at once.
    static void setStore(std::unique_ptr<LocalStore> store);
    static LocalStore* store();

    // Not muted, no captions, full speed, and an empty store in memory, so that tests
    // never reach the user's data folder. Leaves the mixer alone.
    static void reset();
};

}  // namespace tw
