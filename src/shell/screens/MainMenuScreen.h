// The main menu: play, settings, clearing the saved progress and the ranking button, drawn
// in the asset class "MainMenuScreen". It reports the player's choice to the shell as a
// GameEvent: PLAY to start playing (the shell picks the level select or the first story),
// PLAY with a level and "watch" to watch a best run chosen in the records that RANKING
// opens, and RESET, after a confirmation, to clear the saves. It changes no progress itself.
#pragma once

#include <string>
#include <vector>

#include "platform/display/MovieClip.h"
#include "shell/screens/ScreenControls.h"
#include "ui/FocusRing.h"

namespace tw {

class Ad;
class Player;

class MainMenuScreen : public MovieClip {
  public:
    static constexpr const char* CLEAR_SAVE_TITLE = "ARE YOU SURE?";
    static constexpr const char* CLEAR_SAVE_TEXT = "Are you sure you want to delete your saves?";

    // Shows the banner advert of the service, when there is one. The player's progress,
    // when given, marks the won levels in the records.
    explicit MainMenuScreen(Ad* ad = nullptr, const Player* player = nullptr);

    // The records panel while it is open, or nullptr.
    class RecordsPanel* records() const { return records_.get(); }

    std::string className() const override { return "MainMenuScreen"; }

  private:
    void play();
    void openSettings();
    void askClearSave();
    void showRanking();
    void closeRanking();

    std::vector<ChildClick> clicks_;
    std::shared_ptr<class RecordsPanel> records_;
    const Player* player_ = nullptr;
    FocusRing focus_{*this};
};

}  // namespace tw
