// Rewinding: a play rebuilt from its log to a moment is the play as it stood then; holding
// the rewind key walks back four times as fast as it is held; a rebuild is quick, silent,
// and off once the play has ended.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlayFixture.h"
#include "engine/Caller.h"
#include "platform/KeyCodes.h"
#include "play/ReplayLog.h"
#include "play/ReplayStore.h"
#include "render/AvatarRenderer.h"
#include "sound/SoundEngine.h"

namespace tw::test {

namespace {

std::unique_ptr<HeadlessPlay> startSolution(int level) {
    auto play = std::make_unique<HeadlessPlay>();
    EXPECT_TRUE(play->startBuiltIn(level, HeadlessPlay::seasonedPlayer())) << play->error();
    auto solution = ReplayStore::solution(level);
    EXPECT_TRUE(solution.has_value());
    if (solution) play->setActions(solution->actions);
    return play;
}

// The play time of the winning frame: the run the play keeps as the level's best.
std::uint64_t winningTime(int level) {
    auto play = startSolution(level);
    play->run();
    EXPECT_EQ(play->outcome(), "won") << "level " << level;
    return ReplayStore::bestRunMs(level).value_or(0);
}

}  // namespace

class RewindEquivalence : public ::testing::TestWithParam<int> {};

TEST_P(RewindEquivalence, RewindingToAMomentGivesThePlayAsItStoodThen) {
    const int level = GetParam();
    const std::uint64_t won = winningTime(level);
    ASSERT_GT(won, 1000u);
    for (double fraction : {0.2, 0.55, 0.9}) {
        const std::uint64_t target = static_cast<std::uint64_t>(won * fraction) / 16 * 16;
        nlohmann::json expected;
        {
            auto play = startSolution(level);
            play->runTo(target);
            expected = worldState(play->dump());
        }
        auto play = startSolution(level);
        play->runTo(std::min(target + 4000, won - 16));
        ASSERT_EQ(play->outcome(), "playing");
        const nlohmann::json before = worldState(play->dump());
        ASSERT_TRUE(play->game().rewindTo(target));
        EXPECT_EQ(play->game().playTimeMs(), target);
        const nlohmann::json difference = nlohmann::json::diff(expected, worldState(play->dump()));
        EXPECT_TRUE(difference.empty())
            << "level " << level << " rewound to " << target << " ms: " << difference.dump();
        if (target + 400 < won) {
            EXPECT_NE(before, expected) << "nothing happened in between";
        }
    }
}

TEST_P(RewindEquivalence, InTheGamesOwnFrameOrderToo) {
    const int level = GetParam();
    const std::uint64_t won = winningTime(level);
    int compared = 0;
    for (double fraction : {0.3, 0.8}) {
        const std::uint64_t target = static_cast<std::uint64_t>(won * fraction) / 16 * 16;
        auto play = std::make_unique<HeadlessPlay>();
        play->useGameLoopOrder();
        ASSERT_TRUE(play->startBuiltIn(level, HeadlessPlay::seasonedPlayer()));
        play->setActions(ReplayStore::solution(level)->actions);
        play->runTo(target);
        const nlohmann::json atTarget = worldState(play->dump());
        play->runTo(target + 3000);
        if (play->outcome() != "playing") continue;
        EXPECT_FALSE(play->game().inputLog().callsBeforeUpdate);
        ASSERT_TRUE(play->game().rewindTo(target));
        const nlohmann::json difference = nlohmann::json::diff(atTarget, worldState(play->dump()));
        EXPECT_TRUE(difference.empty())
            << "level " << level << " rewound to " << target << " ms: " << difference.dump();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// A walk-through, a level with holes and blocks, and one with monsters.
INSTANTIATE_TEST_SUITE_P(BuiltInLevels, RewindEquivalence, ::testing::Values(0, 9, 20, 30));

class Rewind : public PlayFixture {
  protected:
    void clickOn(const DisplayObject& object) {
        const Rect box = object.stageBounds();
        play->stage().pointerMove(box.x + box.width / 2, box.y + box.height / 2);
        play->stage().pointerDown(box.x + box.width / 2, box.y + box.height / 2);
        play->stage().pointerUp(box.x + box.width / 2, box.y + box.height / 2);
    }
};

TEST_F(Rewind, ClicksOnCharactersAreReplayedOnTheShapesDrawnThen) {
    start({{"dog", 2, 2, "start"}, {"girlKid", 6, 6}, {"collectible", 15, 12}});
    // The girl walks right, then a click where she stands selects the dog's way back.
    const double girlX = Game::VIEW_X + 7 * 30 + 15, girlY = Game::VIEW_Y + 6 * 30 + 15;
    const double dogX = Game::VIEW_X + 2 * 30 + 15, dogY = Game::VIEW_Y + 2 * 30 + 15;
    script("2200 press 3\n2300 down right\n2500 up right\n3000 click " + std::to_string(dogX) +
           " " + std::to_string(dogY) + "\n3200 down down\n" + "3500 up down\n4000 click " +
           std::to_string(girlX) + " " + std::to_string(girlY) + "\n4200 down up\n4400 up up\n");
    play->runTo(3100);
    ASSERT_EQ(game().selectedCharacter(), character("dog"));
    play->runTo(5000);
    ASSERT_EQ(game().selectedCharacter(), character("girlKid"));
    const nlohmann::json atFive = worldState(play->dump());
    const std::string log = game().inputLog().script();
    EXPECT_NE(log.find("click"), std::string::npos) << log;
    play->runTo(6000);
    ASSERT_TRUE(game().rewindTo(5000));
    const nlohmann::json difference = nlohmann::json::diff(atFive, worldState(play->dump()));
    EXPECT_TRUE(difference.empty()) << difference.dump() << "\n" << log;
    EXPECT_EQ(game().selectedCharacter(), character("girlKid"));
}

TEST_F(Rewind, TheHudsControlsAreLoggedAndReplayedInTheirFrames) {
    start({{"dog", 2, 2, "start"}, {"heavyKid", 9, 6}, {"collectible", 15, 12}});
    script(
        "2200 down right\n2600 up right\n3000 down down\n3400 up down\n"
        "4000 down up\n4300 up up\n");
    play->runTo(2400);
    // The heavy kid's button, while the dog walks.
    clickOn(*hud().getChild<MovieClip>("heavyKid"));
    play->runTo(3200);
    clickOn(*hud().getChildByName("menu_btn"));  // pause
    play->runTo(3500);
    clickOn(*hud().getChild<Container>("pause_mc")->getChildByName("resume_btn"));
    play->runTo(5000);
    const nlohmann::json atFive = worldState(play->dump());
    const std::string log = game().inputLog().script();
    EXPECT_NE(log.find("choose heavyKid"), std::string::npos) << log;
    EXPECT_NE(log.find("pause"), std::string::npos) << log;
    EXPECT_NE(log.find("resume"), std::string::npos) << log;
    play->runTo(7000);
    ASSERT_TRUE(game().rewindTo(5000));
    const nlohmann::json difference = nlohmann::json::diff(atFive, worldState(play->dump()));
    EXPECT_TRUE(difference.empty()) << difference.dump() << "\n" << log;
    EXPECT_EQ(game().selectedCharacter(), character("heavyKid"));
}

TEST_F(Rewind, HoldingTheKeyGoesBackFourTimesAsFastAndLettingGoPlaysOnFromThere) {
    play = startSolution(3);
    play->runTo(5008);
    play->stage().keyDown(KeyCode::BACKSPACE);
    // The first held frame (5024) stands still; each of the next fifteen goes back 4 x 16 ms.
    play->runTo(5008 + 16 * 16);
    EXPECT_TRUE(game().isRewinding());
    EXPECT_EQ(game().playTimeMs(), 5024u - 15 * 64);
    play->stage().keyUp(KeyCode::BACKSPACE);
    play->runTo(5008 + 16 * 16 + 160);
    EXPECT_FALSE(game().isRewinding());
    EXPECT_EQ(game().playTimeMs(), 5024u - 15 * 64 + 160);
    EXPECT_EQ(game().inputLog().durationMs(), game().playTimeMs());
}

TEST_F(Rewind, HoldingTheKeyLongStopsAtTheLevelStart) {
    play = startSolution(3);
    play->runTo(800);
    play->stage().keyDown(KeyCode::BACKSPACE);
    play->runTo(800 + 500);
    EXPECT_EQ(game().playTimeMs(), 0u);
    EXPECT_EQ(play->outcome(), "playing");
}

TEST_F(Rewind, AnotherControlCanRewindToo) {
    bool held = false;
    play = startSolution(3);
    game().setRewindButton([&held] { return held; });
    play->runTo(3008);
    held = true;
    play->runTo(3008 + 5 * 16);
    held = false;
    // Held from the frame at 3024, which stands still, through four more.
    EXPECT_EQ(game().playTimeMs(), 3024u - 4 * 64);
}

TEST_F(Rewind, TheRebuildIsSilent) {
    play = startSolution(0);
    play->runTo(4000);
    std::vector<bool> mutedWhenHeard;
    WorldSound::setListener(
        [&](const std::string&, double) { mutedWhenHeard.push_back(SoundEngine::isMuted()); });
    ASSERT_TRUE(game().rewindTo(1000));
    ASSERT_FALSE(mutedWhenHeard.empty());  // the rebuilt play's arrival sound at least
    for (bool muted : mutedWhenHeard) EXPECT_TRUE(muted);
    EXPECT_FALSE(SoundEngine::isMuted());
}

TEST_F(Rewind, TheRebuiltPlaysDelayedCallsRunOnItsOwnTimeline) {
    start({{"dog", 1, 1, "start"}});
    play->runTo(1500);
    ASSERT_TRUE(game().rewindTo(500));
    auto* renderer = dynamic_cast<CharacterRenderer*>(character("dog")->renderer());
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->displayObject(), nullptr);
    // The discarded play's glow was due 500 ms from here; the rebuilt one's is 1500 ms away.
    play->runTo(1500 + 1000);
    EXPECT_TRUE(renderer->displayObject()->filters().empty());
    play->runTo(1500 + 1540);
    EXPECT_FALSE(renderer->displayObject()->filters().empty());
}

TEST_F(Rewind, IsOffOnceThePlayHasEnded) {
    play = startSolution(0);
    play->run();
    ASSERT_EQ(play->outcome(), "won");
    const nlohmann::json ended = worldState(play->dump());
    EXPECT_FALSE(game().canRewind());
    EXPECT_FALSE(game().rewindTo(0));
    play->stage().keyDown(KeyCode::BACKSPACE);
    play->runTo(play->timeMs() + 300);
    EXPECT_FALSE(game().isRewinding());
    EXPECT_EQ(worldState(play->dump())["models"], ended["models"]);
}

TEST_F(Rewind, AMinuteOfPlayRebuildsToAnyMomentQuickly) {
    play = std::make_unique<HeadlessPlay>();
    ASSERT_TRUE(play->startBuiltIn(0, HeadlessPlay::seasonedPlayer()));
    // Walking back and forth for a minute.
    std::string text;
    for (int second = 3; second < 60; second += 2) {
        text += std::to_string(second * 1000) + " down right\n";
        text += std::to_string(second * 1000 + 600) + " up right\n";
        text += std::to_string(second * 1000 + 1000) + " down left\n";
        text += std::to_string(second * 1000 + 1600) + " up left\n";
    }
    script(text);
    play->runTo(60000);
    ASSERT_EQ(play->outcome(), "playing");
    ASSERT_GT(game().inputLog().frames.size(), 3700u);
    double slowest = 0;
    double slowestReplay = 0;
    for (std::uint64_t target : {59000u, 45000u, 30000u, 1000u}) {
        ASSERT_TRUE(game().rewindTo(target));
        slowest = std::max(slowest, game().lastRebuildMs());
        slowestReplay = std::max(slowestReplay, game().lastRebuildMs() - game().lastBuildMs());
        play->runTo(play->timeMs() + (60000 - target));
    }
    std::cout << "[ rebuild ] slowest of four rebuilds of up to a minute: " << slowest
              << " ms, of which running the log " << slowestReplay << " ms\n";
#if !defined(__SANITIZE_ADDRESS__)
    // On a quiet machine the whole rebuild takes about 70 ms, of which loading the level is
    // about 30 and the same for every target. The bounds leave room for a loaded CI machine
    // running tests side by side; they catch a rebuild that stops scaling with the log.
    EXPECT_LT(slowestReplay, 250.0);
    EXPECT_LT(slowest, 500.0);
#endif
}

}  // namespace tw::test
