// The player's settings for this run: at present the sound toggle of the settings dialog.
// Muting here is a single master volume for everything that plays; sounds keep being
// started, silently. The setting lives only while the program runs.
#pragma once

namespace tw {

class GameSettings {
  public:
    // Flips the mute setting and sets the mixer's master volume to 0 when muted, 1
    // otherwise. Returns the new muted state.
    static bool toggleSound();
    static bool muted();
    // Not muted again, without touching the mixer. Tests start from here.
    static void reset();
};

}  // namespace tw
