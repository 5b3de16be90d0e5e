/*
 * Drives timers with a manual clock and hand-made frames, so each firing happens at a chosen time.
 * A timer does nothing between frames: it compares the clock with its due time when the frame
 * signal is dispatched.
 */
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tw {
namespace {

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override { setProcessClock(nullptr); }
    void frameAt(std::uint64_t ms) {
        // The clock must move before the dispatch, because the timers read it during the frame.
        clock.set(ms);
        enterFrame().dispatch();
    }
    ManualClock clock{0};
};

TEST_F(TimerTest, FiresItsRepeatCountThenCompletes) {
    Timer timer(100, 3);
    std::vector<int> ticks;
    int completions = 0;
    timer.setOnTimer([&](Timer& t) { ticks.push_back(t.currentCount()); });
    timer.setOnComplete([&](Timer&) { ++completions; });
    timer.start();
    frameAt(99);
    EXPECT_TRUE(ticks.empty());
    frameAt(100);
    frameAt(150);
    // The firing comes 16 ms late, yet the next is still due at 300 and not at 316.
    frameAt(216);
    frameAt(300);
    frameAt(500);
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(timer.running());
    timer.start();
    frameAt(700);
    EXPECT_EQ(ticks.size(), 3u) << "a completed timer starts again only after reset";
}

TEST_F(TimerTest, FiresAtMostOncePerFrameAndKeepsItsPhase) {
    Timer timer(100);
    std::vector<std::uint64_t> when;
    timer.setOnTimer([&](Timer&) { when.push_back(getTimer()); });
    timer.start();
    frameAt(350);  // three periods passed: one firing, the missed ones dropped
    frameAt(399);
    frameAt(400);
    frameAt(450);
    frameAt(500);
    EXPECT_EQ(when, (std::vector<std::uint64_t>{350, 400, 500}));
    // Counts firings, not periods: five periods have passed by 500, but two were dropped.
    EXPECT_EQ(timer.currentCount(), 3);
}

TEST_F(TimerTest, StopAndResetAndDestroyingInsideTheCallback) {
    Timer timer(10);
    int ticks = 0;
    timer.setOnTimer([&](Timer&) { ++ticks; });
    timer.start();
    frameAt(10);
    timer.stop();
    frameAt(100);
    EXPECT_EQ(ticks, 1);
    timer.reset();
    EXPECT_EQ(timer.currentCount(), 0);
    timer.start();
    // Started again at 100, so it is due at 110.
    frameAt(110);
    EXPECT_EQ(ticks, 2);

    auto owned = std::make_unique<Timer>(10, 1);
    int completions = 0;
    // The callback destroys the timer that is calling it, so the timer must not touch its own
    // members afterwards. This would have been its last tick, yet no completion follows.
    owned->setOnTimer([&](Timer&) { owned.reset(); });
    owned->setOnComplete([&](Timer&) { ++completions; });
    owned->start();
    frameAt(200);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(completions, 0);
    // One more frame shows that the destroyed timer is no longer called.
    frameAt(300);
}

TEST_F(TimerTest, TheRuntimeComesBackAfterTheFrameSignalIsCleared) {
    Timer first(100), second(100);
    int firstTicks = 0, secondTicks = 0;
    first.setOnTimer([&](Timer&) { ++firstTicks; });
    second.setOnTimer([&](Timer&) { ++secondTicks; });
    first.start();
    enterFrame().clear();
    frameAt(100);
    EXPECT_EQ(firstTicks, 0) << "nothing runs while the runtime is unsubscribed";
    // Starting any timer subscribes the runtime again, which also revives the first one.
    second.start();  // at 100
    frameAt(200);
    EXPECT_EQ(firstTicks, 1) << "the running timer is picked up again";
    EXPECT_EQ(secondTicks, 1);
}

}  // namespace
}  // namespace tw
