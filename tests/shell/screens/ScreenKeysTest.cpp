// The screens driven by keys alone (the pad sends the same keys): the main menu's buttons
// and the dialog it opens, and the level select's way back.
#include <gtest/gtest.h>

#include "game/Player.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/MainMenuScreen.h"
#include "shell/screens/ScreenTestSupport.h"
#include "shell/screens/StoryScreen.h"
#include "ui/FocusRing.h"

namespace tw {
namespace {

using testing::ScreenTest;

class ScreenKeys : public ScreenTest {
  protected:
    // A full press and release, as some screens act only when the key goes up.
    void tap(std::uint32_t code) {
        stage->keyDown(code);
        stage->keyUp(code);
    }
    // Tells whether an object has the focus as the player sees it. The colour is compared as well
    // as the filter's type, so a glow of another colour on the object does not count as focus.
    static bool glows(const DisplayObject& object) {
        for (const auto& filter : object.filters()) {
            if (const auto* glow = std::get_if<GlowFilter>(&filter);
                glow && glow->color == FocusRing::GLOW_COLOR)
                return true;
        }
        return false;
    }
    // Null both without a manager and with no dialog open, so it also serves to check that a
    // dialog has closed.
    std::shared_ptr<DisplayObject> dialogGraphic() {
        auto* manager = DBManager::manager();
        if (!manager || manager->dialogs().empty()) return nullptr;
        return manager->dialogs().front()->graphic();
    }
};

// The focus goes from nothing to play, clear-saves and settings, then into the dialog and back out
// to the menu. Each step starts from where the one before left the glow, so the order of the taps
// matters.
TEST_F(ScreenKeys, TheMainMenuIsPlayedWithArrowsAndSpace) {
    auto menu = std::make_shared<MainMenuScreen>(ad.get());
    stage->addChild(menu);
    record(*menu);
    auto play = child(*menu, "play_btn");
    auto settings = child(*menu, "settings_btn");
    ASSERT_TRUE(play && settings);
    // Nothing glows for a mouse player.
    EXPECT_FALSE(glows(*play));

    // With nothing focused yet, the first arrow only brings up the glow, on play, and does not
    // move past it.
    tap(KeyCode::DOWN);
    EXPECT_TRUE(glows(*play));
    render("menu_focus_play");
    // Below play lies the clear-saves button; settings is left of it.
    tap(KeyCode::DOWN);
    EXPECT_TRUE(glows(*child(*menu, "clearSave_btn")));
    EXPECT_FALSE(glows(*play));
    tap(KeyCode::LEFT);
    EXPECT_TRUE(glows(*settings));
    tap(KeyCode::ENTER);
    auto graphic = dialogGraphic();
    ASSERT_NE(graphic, nullptr) << "Enter on settings opens the settings";
    EXPECT_TRUE(events.empty());

    // The dialog takes the arrows now; the menu's glow stays where it was.
    tap(KeyCode::DOWN);
    EXPECT_TRUE(glows(*settings));
    int glowingInDialog = 0;
    // Each button adds 0 or 1, so the sum is the number of glowing buttons: the arrow must have
    // lit exactly one.
    for (const auto& button : FocusRing::clickablesIn(*graphic)) glowingInDialog += glows(*button);
    EXPECT_EQ(glowingInDialog, 1);
    runFor(400);  // past the fade-in
    render("settings_focus");
    // Escape leaves the settings; the menu answers again.
    tap(KeyCode::ESCAPE);
    EXPECT_EQ(dialogGraphic(), nullptr);
    // The menu kept its focus on settings while the dialog was open, so one step up from there
    // reaches play.
    tap(KeyCode::UP);
    EXPECT_TRUE(glows(*play));
    nextTick();
    tap(KeyCode::SPACE);
    ASSERT_EQ(eventTypes(), (std::vector<std::string>{std::string(GameEvent::PLAY)}));
    // Equal counts mean that the sound of this press started before the event and that none
    // followed it.
    EXPECT_EQ(events[0].soundsBefore, buttonSounds());
}

TEST_F(ScreenKeys, TheTitlePlaysOnSpaceOrEnterWithoutAnArrowFirst) {
    for (std::uint32_t key : {KeyCode::SPACE, KeyCode::ENTER}) {
        SCOPED_TRACE(key);
        // The second round must not see the first round's PLAY.
        events.clear();
        auto menu = std::make_shared<MainMenuScreen>(ad.get());
        // The key that brought the player here goes up on the title: it starts nothing.
        stage->keyDown(key);
        stage->addChild(menu);
        record(*menu);
        stage->keyUp(key);
        EXPECT_TRUE(events.empty());
        tap(key);
        ASSERT_EQ(eventTypes(), (std::vector<std::string>{std::string(GameEvent::PLAY)}));
        EXPECT_EQ(events[0].soundsBefore, buttonSounds());
        // Playing by Space or Enter alone must not bring up the glow.
        EXPECT_FALSE(FocusRing::anyFocusShown());
        // The old menu leaves the stage so that the next round's key reaches only the new one.
        stage->removeChild(*menu);
    }
}

TEST_F(ScreenKeys, TheTitlesEnterPressesWhatGlowsOnceSomethingDoes) {
    auto menu = std::make_shared<MainMenuScreen>(ad.get());
    stage->addChild(menu);
    record(*menu);
    // The same path as in the first test: play, clear-saves, settings. From here on Enter belongs
    // to the glowing button and no longer stands for PLAY.
    tap(KeyCode::DOWN);
    tap(KeyCode::DOWN);
    tap(KeyCode::LEFT);
    ASSERT_TRUE(glows(*child(*menu, "settings_btn")));
    tap(KeyCode::ENTER);
    EXPECT_NE(dialogGraphic(), nullptr);
    EXPECT_TRUE(events.empty()) << "Enter on settings is not PLAY";
}

TEST_F(ScreenKeys, TheClearSaveQuestionAnswersNoToEscape) {
    auto menu = std::make_shared<MainMenuScreen>(ad.get());
    stage->addChild(menu);
    record(*menu);
    // Opened by a click and not by keys, so that the check for a shown focus at the end means
    // something.
    click(*child(*menu, "clearSave_btn"));
    ASSERT_NE(dialogGraphic(), nullptr);
    tap(KeyCode::ESCAPE);
    EXPECT_EQ(dialogGraphic(), nullptr);
    EXPECT_TRUE(events.empty()) << "no is not yes";
    // A mouse player saw no glow anywhere.
    EXPECT_FALSE(FocusRing::anyFocusShown());
}

TEST_F(ScreenKeys, TheLevelSelectGoesBackOnEscapeAndOpensTheFocusedLevel) {
    Player player;
    player.reset();
    player.completeLevel(0);
    // Opens index 1, so "l0" and "l1" are the only open levels and two taps to the right visit
    // both.
    player.unlockNextLevel(0);
    auto select = std::make_shared<LevelSelectScreen>(ad.get());
    stage->addChild(select);
    select->init(player);
    record(*select);
    tap(KeyCode::RIGHT);
    auto first = child(*select, "l0");
    ASSERT_TRUE(first);
    EXPECT_TRUE(glows(*first));
    // The second open level, right of the first.
    tap(KeyCode::RIGHT);
    EXPECT_TRUE(glows(*child(*select, "l1")));
    tap(KeyCode::SPACE);
    ASSERT_EQ(eventTypes(), (std::vector<std::string>{std::string(GameEvent::PLAY)}));
    // A missing level reads as -1, which is no level's index, so it cannot pass for a real one.
    EXPECT_EQ(events[0].params->getInt("level").value_or(-1), 1);
    tap(KeyCode::ESCAPE);
    // The PLAY from before is still in the list, so only the last event is looked at.
    EXPECT_EQ(eventTypes().back(), std::string(GameEvent::BACK));
}

TEST_F(ScreenKeys, AStoryPageTurnsOnceForSpaceAndOnEnterOnceItsButtonGlows) {
    auto story = std::make_shared<Story2Screen>();
    stage->addChild(story);
    // The test ends on page 3, so a shorter story could not carry it.
    ASSERT_GE(story->totalFrames(), 3);
    // On a story, unlike on the title, Enter does nothing until a button glows.
    tap(KeyCode::ENTER);
    EXPECT_EQ(story->currentFrame(), 1) << "Enter with nothing glowing";
    tap(KeyCode::RIGHT);
    EXPECT_TRUE(glows(*child(*story, "continue_btn")));
    nextTick();
    // Space is heard by the story itself while the focused button could take it too. Landing on
    // page 2 and not 3 shows that one press counts once.
    tap(KeyCode::SPACE);
    EXPECT_EQ(story->currentFrame(), 2) << "Space turns one page, glow or not";
    nextTick();
    // The glow is still on the continue button after the page turn, so Enter presses it without
    // another arrow.
    tap(KeyCode::ENTER);
    EXPECT_EQ(story->currentFrame(), 3);
}

}  // namespace
}  // namespace tw
