/*
 * Turns presses on the menu artwork into GameEvents dispatched by the screen itself. Every handler
 * plays the button sound, and the same four buttons are given to focus_ for the keyboard. Play
 * dispatches at once, while clearing the saves dispatches only from the dialog's yes callback.
 * Ranking adds a records panel as a child, and the panel's callbacks come back here to request a
 * watched run or to take the panel down.
 */
#include "shell/screens/MainMenuScreen.h"

#include <memory>

#include "ads/Ad.h"
#include "debug/Debug.h"
#include "game/GameEvent.h"
#include "game/Player.h"
#include "platform/assets/Assets.h"
#include "shell/screens/RecordsPanel.h"
#include "ui/DBManager.h"

namespace tw {

MainMenuScreen::MainMenuScreen(Ad* ad, const Player* player) : player_(player) {
    // Has to run before the lookups below: a ChildClick that finds no child of its name logs an
    // error and listens to nothing.
    Assets::populate(*this, "MainMenuScreen");
    // The handlers capture a bare this, which holds because each ChildClick removes its listener
    // when clicks_ is destroyed with the screen.
    clicks_.emplace_back(*this, "play_btn", [this] { play(); });
    clicks_.emplace_back(*this, "settings_btn", [this] { openSettings(); });
    clicks_.emplace_back(*this, "clearSave_btn", [this] { askClearSave(); });
    clicks_.emplace_back(*this, "RankingBtn", [this] { showRanking(); });
    for (const char* name : {"play_btn", "settings_btn", "clearSave_btn", "RankingBtn"}) {
        focus_.addButton(getChildByName(name));
    }
    // The title's one obvious choice: Space or Enter plays without an arrow first.
    focus_.setDefaultPress([this] { play(); });
    if (ad) ad->showads();
}

void MainMenuScreen::play() {
    playButtonSound();
    GameEvent event(std::string(GameEvent::PLAY));
    dispatchEvent(event);
}

void MainMenuScreen::openSettings() {
    playButtonSound();
    DBManager::showSettings(playButtonSound);
}

void MainMenuScreen::askClearSave() {
    playButtonSound();
    // The dialog may outlive the menu (a screen change meanwhile): answer only while it lives.
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    DBManager::showYesNo(
        CLEAR_SAVE_TITLE, CLEAR_SAVE_TEXT,
        [weakSelf] {
            playButtonSound();
            if (auto self = weakSelf.lock()) {
                GameEvent event(std::string(GameEvent::RESET));
                self->dispatchEvent(event);
            }
        },
        [] { playButtonSound(); });
}

void MainMenuScreen::showRanking() {
    // One panel at a time: a press while it is open does nothing, not even the sound.
    if (records_) return;
    playButtonSound();
    // No leaderboard is online: the ranking is this player's own best runs.
    std::weak_ptr<DisplayObject> weakSelf = weak_from_this();
    // Without a player, a default-constructed one answers which levels are won; the best times
    // come from ReplayStore either way.
    records_ = std::make_shared<RecordsPanel>(
        levelRecords(player_ ? *player_ : Player()),
        [weakSelf](int level) {
            auto self = std::dynamic_pointer_cast<MainMenuScreen>(weakSelf.lock());
            if (!self) return;
            playButtonSound();
            // The level stays zero-based, so the row numbered 05 sends 4.
            GameEvent event(std::string(GameEvent::PLAY),
                            EventParams::make({{"level", level}, {"watch", true}}));
            self->dispatchEvent(event);
        },
        [weakSelf] {
            if (auto self = std::dynamic_pointer_cast<MainMenuScreen>(weakSelf.lock()))
                self->closeRanking();
        });
    addChild(records_);
}

void MainMenuScreen::closeRanking() {
    // A repeated close finds records_ empty and stops before the sound.
    if (!records_) return;
    playButtonSound();
    removeChild(*records_);
    records_.reset();
}

}  // namespace tw
