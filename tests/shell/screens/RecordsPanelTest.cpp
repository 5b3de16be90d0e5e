/*
 * Checks the players' records from the stored run to the click on a watch button. The fixture
 * marks levels as won in a Player and keeps runs in a memory store; levelRecords joins the two
 * into one record per level, and RecordsPanel turns these into row texts, watch buttons and a
 * summary. The later tests open the same panel through the main menu and close it with its back
 * button or Escape. Rows and levels are zero-based, so row 0 reads "01".
 */
#include "shell/screens/RecordsPanel.h"

#include <gtest/gtest.h>

#include "game/Player.h"
#include "platform/store/MemoryStore.h"
#include "play/ReplayStore.h"
#include "shell/screens/KeptRuns.h"
#include "shell/screens/MainMenuScreen.h"
#include "shell/screens/ScreenTestSupport.h"

namespace tw {
namespace {

using testing::runOf;
using testing::ScreenTest;

class RecordsTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The memory store has to be in place before recordWin is called, or the runs would go to
        // whatever store was in use before.
        runs_ = std::make_unique<testing::KeptRuns>();
        // Level 1 won with a kept run, level 3 won long ago (no run), level 5 with a run kept
        // before days were recorded.
        player.completeLevel(0);
        // Completed without recordWin, so the level counts as won but has no time to show.
        player.completeLevel(2);
        player.completeLevel(4);
        // runOf steps by 16 and then adds the exact end: 2643 steps reach 42288, so a last frame
        // at 42300 is appended and gives the run its length.
        ReplayStore::recordWin(0, runOf(42300), "2026-12-24");
        ReplayStore::recordWin(4, runOf(61000), "");
    }
    // The previous store is put back before the base takes the stage down; left to the destructor,
    // this would happen only afterwards.
    void TearDown() override {
        runs_.reset();
        ScreenTest::TearDown();
    }
    Player player;
    std::unique_ptr<testing::KeptRuns> runs_;
};

TEST(RunTime, ReadsAsMinutesSecondsAndTenths) {
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    // Times round to the nearest tenth, halves up: 949 stays at 0.9 and 950 becomes 1.0. The
    // rounding carries, so 59990 reads as a full minute, and minutes run on past 59 instead of
    // turning into hours.
    const Case cases[] = {{0, "0:00.0"},       {949, "0:00.9"},   {950, "0:01.0"},
                          {42300, "0:42.3"},   {59990, "1:00.0"}, {61000, "1:01.0"},
                          {3600000, "60:00.0"}};
    for (const Case& c : cases) EXPECT_EQ(formatRunTime(c.ms), c.text) << c.ms;
}

TEST_F(RecordsTest, EveryLevelHasARowWithItsBestTimeAndDay) {
    const auto records = levelRecords(player);
    ASSERT_EQ(records.size(), Player::TOTAL_LEVELS);
    RecordsPanel panel(records, {}, {});
    EXPECT_EQ(panel.rowText(0), "01 0:42.3 2026-12-24");
    EXPECT_EQ(panel.rowText(1), "02 -");
    EXPECT_EQ(panel.rowText(2), "03 won");
    EXPECT_EQ(panel.rowText(4), "05 1:01.0");
    EXPECT_EQ(panel.rowText(38), "39 -");
    // Only kept runs can be watched.
    EXPECT_TRUE(panel.watchButton(0));
    EXPECT_TRUE(panel.watchButton(4));
    EXPECT_FALSE(panel.watchButton(2));
    EXPECT_FALSE(panel.watchButton(1));
    // The sum is 42300 + 61000 = 103300, which reads 1:43.3. Level 3 counts among the three won
    // but adds no time.
    EXPECT_EQ(panel.summaryText(), "3 of 39 levels won   -   best times together 1:43.3");
}

TEST_F(RecordsTest, TheMenusRankingOpensTheRecordsWhoseWatchAsksForTheRun) {
    auto menu = std::make_shared<MainMenuScreen>(ad.get(), &player);
    stage->addChild(menu);
    record(*menu);
    clickChild(*menu, "RankingBtn");
    ASSERT_NE(menu->records(), nullptr);
    EXPECT_EQ(menu->records()->rowText(0), "01 0:42.3 2026-12-24");
    // The panel covers the menu: PLAY beneath it takes no click.
    clickChild(*menu, "play_btn");
    EXPECT_TRUE(events.empty());

    // Level index 4 holds the second kept run, so a button that reported its place among the runs
    // would give 1 and fail.
    click(*menu->records()->watchButton(4));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GameEvent::PLAY);
    EXPECT_EQ(events[0].params->getNumber("level"), 4);
    EXPECT_EQ(events[0].params->getBool("watch"), true);

    clickChild(*menu->records(), "back_btn");
    EXPECT_EQ(menu->records(), nullptr);
    clickChild(*menu, "play_btn");
    // With the panel closed the same click reaches PLAY again and adds the second event.
    EXPECT_EQ(events.size(), 2u);
    stage->removeChild(*menu);
}

TEST_F(RecordsTest, EscapeClosesTheRecords) {
    auto menu = std::make_shared<MainMenuScreen>(ad.get(), &player);
    stage->addChild(menu);
    clickChild(*menu, "RankingBtn");
    ASSERT_NE(menu->records(), nullptr);
    stage->keyDown(KeyCode::ESCAPE);
    stage->keyUp(KeyCode::ESCAPE);
    EXPECT_EQ(menu->records(), nullptr);
    stage->removeChild(*menu);
}

}  // namespace
}  // namespace tw
