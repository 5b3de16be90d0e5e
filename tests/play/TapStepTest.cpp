// A tap of a direction key, as people tap (100 to 200 ms): the dog's axis lock is two
// kernel steps, and the first of them may come at once after the press, so a tap longer
// than one kernel step sometimes moves two cells. The player's "one step per tap" choice
// makes every press shorter than one step time move exactly one cell, whatever the
// phase of the kernel steps, while a held key still walks; and the log of such a play
// replays it as it was.
#include <set>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "game/KeyBindings.h"
#include "platform/KeyCodes.h"
#include "play/ReplayLog.h"

namespace tw::test {
namespace {

const std::vector<TileRecord> OPEN_FLOOR = {{"dog", 2, 5, "start"}, {"collectible", 20, 15}};

class TapSteps : public PlayFixture {
  protected:
    void TearDown() override {
        PlayFixture::TearDown();
        GameInput::reset();
    }
    // The player's choice, given to the keyboard state of each play started.
    void choose(bool oneStepPerTap) { oneStepPerTap_ = oneStepPerTap; }
    void startOpenFloor() {
        play.reset();
        start(OPEN_FLOOR, std::nullopt, 10);
        KeyBindings bindings;
        bindings.oneStepPerTap = oneStepPerTap_;
        GameInput::setKeyBindings(bindings);
    }
    bool oneStepPerTap_ = false;
    // Holds right for holdMs from phaseMs after the arrival, in 10 ms frames, and gives
    // how many cells the dog moved.
    int cellsForHold(std::uint64_t phaseMs, std::uint64_t holdMs) {
        startOpenFloor();
        play->runTo(ARRIVED_MS + phaseMs);
        const double from = character("dog")->x();
        play->stage().keyDown(KeyCode::RIGHT);
        play->runTo(play->timeMs() + holdMs);
        play->stage().keyUp(KeyCode::RIGHT);
        play->runTo(play->timeMs() + 800);
        return static_cast<int>(character("dog")->x() - from);
    }
    // The cells moved by a tap of holdMs over every phase of the kernel steps.
    std::set<int> cellsOverPhases(std::uint64_t holdMs) {
        std::set<int> seen;
        for (std::uint64_t phase = 0; phase < 100; phase += 10) {
            seen.insert(cellsForHold(phase, holdMs));
        }
        return seen;
    }
};

TEST_F(TapSteps, WithoutTheChoiceATapLongerThanOneKernelStepSometimesMovesTwoCells) {
    choose(false);
    EXPECT_EQ(cellsOverPhases(80), (std::set<int>{1}));
    // The fault the choice is for: the same tap moves one or two cells by chance.
    EXPECT_EQ(cellsOverPhases(160), (std::set<int>{1, 2}));
}

TEST_F(TapSteps, WithTheChoiceAPressShorterThanOneStepTimeMovesExactlyOneCell) {
    choose(true);
    for (std::uint64_t hold : {30u, 80u, 120u, 160u, 190u}) {
        SCOPED_TRACE(hold);
        EXPECT_EQ(cellsOverPhases(hold), (std::set<int>{1}));
    }
}

TEST_F(TapSteps, WithTheChoiceAHeldKeyStillWalks) {
    choose(true);
    // The dog steps every 200 ms while the key is held: a second of holding walks on.
    for (std::uint64_t phase : {0u, 50u}) {
        const int cells = cellsForHold(phase, 1000);
        EXPECT_GE(cells, 4) << phase;
        EXPECT_LE(cells, 6) << phase;
    }
}

TEST_F(TapSteps, QuickTapsAreOneStepEachAndTheLogReplaysThem) {
    choose(true);
    startOpenFloor();
    play->runTo(ARRIVED_MS + 90);
    for (int tap = 0; tap < 3; ++tap) {
        play->stage().keyDown(KeyCode::RIGHT);
        play->runTo(play->timeMs() + 170);
        play->stage().keyUp(KeyCode::RIGHT);
        play->runTo(play->timeMs() + 150);
    }
    play->runTo(play->timeMs() + 500);
    const double reached = character("dog")->x();
    EXPECT_EQ(reached, 5);
    const ReplayLog log = game().inputLog();
    const std::uint64_t end = play->timeMs();

    // Fed its own log, with the choice off, the play takes the same three steps: the log
    // holds what the play saw, not the keys.
    choose(false);
    startOpenFloor();
    play->setActions(log.actions);
    play->runTo(end);
    EXPECT_EQ(character("dog")->x(), reached);
}

}  // namespace
}  // namespace tw::test
