// The level select's "watch" buttons: one on each reachable level with a kept best run,
// reporting PLAY with the level and "watch", and never also the level's own PLAY.
#include <gtest/gtest.h>

#include "game/Player.h"
#include "platform/store/MemoryStore.h"
#include "play/ReplayLog.h"
#include "play/ReplayStore.h"
#include "shell/screens/KeptRuns.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/ScreenTestSupport.h"

namespace tw {
namespace {

using testing::runOf;
using testing::ScreenTest;

class LevelSelectWatchTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        runs_ = std::make_unique<testing::KeptRuns>();
        screen = std::make_shared<LevelSelectScreen>(ad.get());
        stage->addChild(screen);
        record(*screen);
        player.reset();
        player.completeLevel(0);
        player.unlockNextLevel(0);
    }
    void TearDown() override {
        runs_.reset();
        ScreenTest::TearDown();
    }

    Player player;
    std::shared_ptr<LevelSelectScreen> screen;

  private:
    std::unique_ptr<testing::KeptRuns> runs_;
};

TEST_F(LevelSelectWatchTest, OnlyReachableLevelsWithAKeptRunHaveOne) {
    ReplayStore::recordWin(0, runOf(5000));
    ReplayStore::recordWin(5, runOf(5000));  // kept, but the level is locked
    screen->init(player);
    EXPECT_NE(screen->watchButton(0), nullptr);
    EXPECT_EQ(screen->watchButton(1), nullptr);
    EXPECT_EQ(screen->watchButton(5), nullptr);
}

TEST_F(LevelSelectWatchTest, ItsClickAsksToWatchThatLevelAndNothingElse) {
    ReplayStore::recordWin(0, runOf(5000));
    screen->init(player);
    auto watch = screen->watchButton(0);
    ASSERT_NE(watch, nullptr);
    click(*watch);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, GameEvent::PLAY);
    EXPECT_EQ(events[0].params->getInt("level"), 0);
    EXPECT_EQ(events[0].params->getBool("watch"), true);
    EXPECT_EQ(events[0].soundsBefore, 1);
    // The level's own button still plays it.
    click(*screen->levelButton(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].params->getBool("watch").value_or(false));
}

TEST_F(LevelSelectWatchTest, WithoutAnOpenStoreThereAreNone) {
    auto kept = ReplayStore::use(nullptr);
    screen->init(player);
    EXPECT_EQ(screen->watchButton(0), nullptr);
    ReplayStore::use(std::move(kept));
}

}  // namespace
}  // namespace tw
