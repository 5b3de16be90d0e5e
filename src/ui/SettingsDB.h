// The settings dialog's graphic: a clip of the asset class "SettingsDB" whose sound toggle
// shows only the button for the action available, "soundOn_btn" while sound is muted and
// "soundOff_btn" while it plays. Either button plays the button sound, flips the mute
// setting of GameSettings and swaps the two.
#pragma once

#include <string>

#include "platform/display/MovieClip.h"

namespace tw {

class SettingsDB : public MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "SettingsDB";
    static constexpr const char* SOUND_ON_BUTTON = "soundOn_btn";
    static constexpr const char* SOUND_OFF_BUTTON = "soundOff_btn";

    // The buttons are hooked when the clip first reaches the stage, so the graphic may be
    // made by the asset library (which gives it its timeline after construction).
    SettingsDB();
    ~SettingsDB() override;

    // Makes Assets::create("SettingsDB") give a SettingsDB. Safe to call again.
    static void registerClass();

    std::string className() const override { return "SettingsDB"; }

  private:
    void hookButtons();
    void toggleSound();
    void showSoundButtons();

    ListenerId addedListener_ = 0;
    bool hooked_ = false;
};

}  // namespace tw
