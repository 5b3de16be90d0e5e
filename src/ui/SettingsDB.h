// The settings dialog's graphic: a clip of the asset class "SettingsDB" whose sound toggle
// shows only the button for the action available, "soundOn_btn" while sound is muted and
// "soundOff_btn" while it plays. Either button plays the button sound, flips the mute
// setting of GameSettings and swaps the two.
//
// Below the dialog a row of three more buttons: "captions_btn" switches the sound captions
// on and off, "speed_btn" steps the game speed through 100, 75 and 50%, and "controls_btn"
// opens the controls panel (ControlsDB) over the dialog. Escape (a controller's B) works as
// "done_btn" does, or closes the controls panel first when it is open.
//
// Layers above this one add their own on/off settings to that row with addToggle (the key
// hints of the shell), so the dialog does not have to know them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/MovieClip.h"

namespace tw {

class ControlsDB;

class SettingsDB : public MovieClip {
  public:
    static constexpr const char* CLASS_NAME = "SettingsDB";
    static constexpr const char* SOUND_ON_BUTTON = "soundOn_btn";
    static constexpr const char* SOUND_OFF_BUTTON = "soundOff_btn";
    static constexpr const char* CAPTIONS_BUTTON = "captions_btn";
    static constexpr const char* SPEED_BUTTON = "speed_btn";
    static constexpr const char* CONTROLS_BUTTON = "controls_btn";

    // The buttons are hooked when the clip first reaches the stage, so the graphic may be
    // made by the asset library (which gives it its timeline after construction).
    SettingsDB();
    ~SettingsDB() override;

    // Makes Assets::create("SettingsDB") give a SettingsDB. Safe to call again.
    static void registerClass();

    std::string className() const override { return "SettingsDB"; }

    // The controls panel while it is open.
    std::shared_ptr<ControlsDB> controls() const;

    // One more button in the row under the dialog, named `name` and labelled
    // "CAPTION: ON" or "CAPTION: OFF" by isOn; a click calls setOn with the opposite.
    // A name added again replaces the earlier one. Dialogs opened later show it.
    static void addToggle(std::string name, std::string caption, std::function<bool()> isOn,
                          std::function<void(bool)> setOn);
    static void removeToggle(const std::string& name);

  private:
    struct Toggle {
        std::string name;
        std::string caption;
        std::function<bool()> isOn;
        std::function<void(bool)> setOn;
    };
    static std::vector<Toggle>& toggles();

    void hookButtons();
    void toggleSound();
    void showSoundButtons();
    void addExtraRow();
    void toggleCaptions();
    void cycleSpeed();
    void openControls();
    void showExtraLabels();
    void listenForEscape();
    void stopListening();
    void escape();

    ListenerId addedListener_ = 0;
    bool hooked_ = false;
    std::weak_ptr<ControlsDB> controls_;
    std::weak_ptr<DisplayObject> stage_;
    ListenerId escapeListener_ = 0;
};

}  // namespace tw
