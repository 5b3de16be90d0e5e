/*
 * Puts a level select screen on the test stage and checks the frames its buttons show, the events
 * it reports and the labels and portraits it draws. The fixture adds the screen and starts
 * recording before each test, but leaves init to the test, which first shapes the shared Player
 * and then hands it over. Input goes in through the stage's pointer; results are read from the
 * buttons' current frames, the recorded events and the count of button sounds. Level indices are
 * zero-based throughout, so index 0 is the button labelled "01".
 */
#include "shell/screens/LevelSelectScreen.h"

#include <gtest/gtest.h>

#include "game/Player.h"
#include "platform/display/TextField.h"
#include "shell/screens/ScreenTestSupport.h"

namespace tw {
namespace {

using testing::ScreenTest;

class LevelSelectScreenTest : public ScreenTest {
  protected:
    // The base SetUp has to come first: it makes `ad`, whose pointer the screen's constructor
    // takes.
    void SetUp() override {
        ScreenTest::SetUp();
        screen = std::make_shared<LevelSelectScreen>(ad.get());
        stage->addChild(screen);
        record(*screen);
    }
    // Level 1 completed, 2 skipped, 3 new, the rest locked; three characters unlocked.
    void mixedProgress() {
        // Each unlockNextLevel opens the index after the one given: 0 opens 1, which is then
        // skipped, and 1 opens 2, which stays new. Index 3 and up are never opened. One character
        // is there after reset(), so two unlocks make three.
        player.reset();
        player.completeLevel(0);
        player.unlockNextLevel(0);
        player.skipLevel(1);
        player.unlockNextLevel(1);
        player.unlockCharacter("bigKid");
        player.unlockCharacter("girlKid");
    }
    void hover(int index) {
        Point p = centreOf(*screen->levelButton(index));
        stage->pointerMove(p.x, p.y);
    }
    // The point must lie off all the level buttons, or the rest frame would not come back.
    void hoverAway() { stage->pointerMove(400, 5); }
    int frameOf(int index) { return screen->levelButton(index)->currentFrame(); }

    // The screen goes on reading this object after init, so a test that changes progress later
    // must change this one, not a copy.
    Player player;
    std::shared_ptr<LevelSelectScreen> screen;
};

TEST_F(LevelSelectScreenTest, EachStateHasItsRestAndHoverFrame) {
    mixedProgress();
    screen->init(player);
    struct Case {
        int index;
        int rest;
        int over;
    };
    // Completed, skipped, new and locked in that order, then the last of the 39 buttons. A locked
    // button has frame 7 for both, so the pointer changes nothing on it.
    for (const Case& c :
         {Case{0, 5, 6}, Case{1, 3, 4}, Case{2, 1, 2}, Case{3, 7, 7}, Case{38, 7, 7}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(frameOf(c.index), c.rest);
        hover(c.index);
        EXPECT_EQ(frameOf(c.index), c.over);
        hoverAway();
        EXPECT_EQ(frameOf(c.index), c.rest);
    }
}

TEST_F(LevelSelectScreenTest, LockedButtonsShowNoHandAndReactToNothing) {
    mixedProgress();
    screen->init(player);
    // The open button goes first: the hand there proves that the cursor does change, so the arrow
    // over the locked one is not just its starting value.
    hover(2);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Hand);
    hover(3);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);
    click(*screen->levelButton(3));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(buttonSounds(), 0);
}

TEST_F(LevelSelectScreenTest, NewPlayerHasEveryButtonLocked) {
    // The player is used as constructed, without reset(), and in that state even the first level
    // is locked.
    screen->init(player);
    for (int index = 0; index < 39; ++index) EXPECT_EQ(frameOf(index), 7) << index;
    click(*screen->levelButton(0));
    EXPECT_TRUE(events.empty());
}

TEST_F(LevelSelectScreenTest, ClickReportsTheZeroBasedLevel) {
    mixedProgress();
    screen->init(player);
    for (int index : {0, 1, 2}) {
        events.clear();
        nextTick();
        // The click's own sound must start before its event goes out. With two sounds already
        // counted, the third click's event has to carry 3.
        const int soundsBefore = buttonSounds();
        click(*screen->levelButton(index));
        ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_play"});
        EXPECT_EQ(events[0].params->getInt("level"), index);
        EXPECT_EQ(events[0].soundsBefore, soundsBefore + 1);
    }
}

TEST_F(LevelSelectScreenTest, LabelsAreTwoDigitLevelNumbersThatTakeNoPointer) {
    screen->init(player);
    // Indices 8 and 9 stand on either side of the step from a padded digit to two real ones.
    for (auto [index, label] :
         {std::pair{0, "01"}, std::pair{8, "09"}, std::pair{9, "10"}, std::pair{38, "39"}}) {
        auto field = screen->levelButton(index)->getChild<TextField>("level_txt");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), label);
        EXPECT_FALSE(field->mouseEnabled());
    }
}

TEST_F(LevelSelectScreenTest, CharacterPortraitsFollowTheUnlockedCount) {
    auto characters = screen->getChild<MovieClip>("characters_mc");
    ASSERT_TRUE(characters);
    player.reset();
    const char* names[] = {"bigKid", "girlKid", "heavyKid", "nerdKid"};
    for (int unlocked = 1; unlocked <= 5; ++unlocked) {
        // A count of 1 is the state after reset(), so unlocking begins at 2 with names[0] and ends
        // at 5 with names[3].
        if (unlocked > 1) player.unlockCharacter(names[unlocked - 2]);
        screen->init(player);
        EXPECT_EQ(characters->currentFrame(), unlocked);
    }
}

TEST_F(LevelSelectScreenTest, RollOverReadsTheCurrentState) {
    mixedProgress();
    screen->init(player);
    // The level is completed after init, so frame 6 instead of 2 shows that the frame is chosen at
    // roll over and not remembered from init.
    player.completeLevel(2);
    hover(2);
    EXPECT_EQ(frameOf(2), 6);
    hoverAway();
    EXPECT_EQ(frameOf(2), 5);
}

TEST_F(LevelSelectScreenTest, MenuReportsBackAndSettingsOpensTheDialog) {
    screen->init(player);
    clickChild(*screen, "menu_btn");
    ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_back"});
    EXPECT_EQ(events[0].soundsBefore, 1);
    EXPECT_TRUE(events[0].params->empty());

    nextTick();
    clickChild(*screen, "settings_btn");
    EXPECT_EQ(buttonSounds(), 2);
    ASSERT_TRUE(DBManager::hasDialogBox());
    nextTick();
    clickChild(*DBManager::manager()->dialogs().front()->graphic(), "done_btn");
    EXPECT_EQ(buttonSounds(), 3);
    // Settings and its done button add sounds but no event, so only the menu button's event is
    // there.
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(LevelSelectScreenTest, ShowsTheBannerWhenMade) {
    EXPECT_EQ(advertising->banners.size(), 1u);
}

TEST_F(LevelSelectScreenTest, RendersMixedProgress) {
    mixedProgress();
    screen->init(player);
    hover(2);
    const Image& image = render("level_select");
    // A locked button and the new one under the pointer are drawn differently.
    Point locked = centreOf(*screen->levelButton(3)), open = centreOf(*screen->levelButton(2));
    // Both samples are taken at the same offset from their button's centre, so like places are
    // compared: frame 7 against hover frame 2.
    EXPECT_NE(image.pixel(int(locked.x) - 20, int(locked.y) + 10),
              image.pixel(int(open.x) - 20, int(open.y) + 10));
}

}  // namespace
}  // namespace tw
