/*
 * Runs tweens against a hand-set clock and checks the sprite's values and the completion
 * callbacks. A test starts a tween, then frameAt moves the clock and dispatches one enter-frame
 * event, which advances the running tweens. The clock starts at 10000, so a frame at 10250 is 250
 * ms into a tween begun at the start. Running tweens are shared by the whole process, so teardown
 * must clear them between tests.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include "platform/Time.h"
#include "platform/display/Container.h"

namespace tw {
namespace {

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override {
        // Killed while the clock is still installed; the clock is a member of the fixture, so its
        // pointer must be withdrawn before it dies.
        Tween::killAll();
        setProcessClock(nullptr);
    }
    void frameAt(std::uint64_t ms) {
        // The time is set before the dispatch, since the tweens read it during the event. Skipped
        // times get no frame.
        clock.set(ms);
        enterFrame().dispatch();
    }
    ManualClock clock{10000};
    std::shared_ptr<Sprite> target = std::make_shared<Sprite>();
};

TEST_F(TweenTest, EasingCurves) {
    struct Case {
        Ease ease;
        double t, expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.25, 0.25},     {Ease::QuadIn, 0.5, 0.25},      {Ease::QuadOut, 0.5, 0.75},
        {Ease::QuadInOut, 0.25, 0.125}, {Ease::QuadInOut, 0.75, 0.875}, {Ease::QuadOut, 1.5, 1},
    };
    // QuadInOut at 0.25 gives 2 * 0.25² = 0.125. The time is clamped: at 1.5 an unclamped QuadOut
    // would fall back to 0.75 instead of holding 1.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(applyEase(c.ease, c.t), c.expected);
}

TEST_F(TweenTest, MovesExactlyOnTheProcessClock) {
    target->setPosition(0, 10);
    int completions = 0;
    Tween::to(target, 1000, {.x = 100, .y = 30}, {.onComplete = [&] { ++completions; }});
    EXPECT_TRUE(Tween::isTweening(*target));
    // A quarter of the way: x is 0 + 0.25 * 100, y is 10 + 0.25 * 20.
    frameAt(10250);
    EXPECT_DOUBLE_EQ(target->x(), 25);
    EXPECT_DOUBLE_EQ(target->y(), 15);
    frameAt(10999);
    EXPECT_EQ(completions, 0);
    // 500 ms late, yet the values stop exactly at their ends.
    frameAt(11500);
    EXPECT_DOUBLE_EQ(target->x(), 100);
    EXPECT_DOUBLE_EQ(target->y(), 30);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Tween::isTweening(*target));
    frameAt(12000);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, QuadraticEaseOutOfScaleAndAlpha) {
    target->setAlpha(0);
    target->setScale(0.1);
    Tween::to(target, 300, {.scaleX = 1, .scaleY = 1, .alpha = 1}, {.ease = Ease::QuadOut});
    // Half of 300 ms, which QuadOut turns into 0.75.
    frameAt(10150);
    EXPECT_DOUBLE_EQ(target->alpha(), 0.75);
    EXPECT_DOUBLE_EQ(target->scaleX(), 0.1 + 0.9 * 0.75);
}

TEST_F(TweenTest, DelaysWaitAndReadTheStartValueWhenTheyEnd) {
    target->setX(0);
    Tween::to(target, 1000, {.x = 100}, {.delayMs = 500});
    frameAt(10400);
    EXPECT_DOUBLE_EQ(target->x(), 0);
    EXPECT_TRUE(Tween::isTweening(*target)) << "waiting out a delay counts as running";
    // Moved during the delay: a start value read at the call would give 50 at 11000, not 75.
    target->setX(50);
    frameAt(11000);
    EXPECT_DOUBLE_EQ(target->x(), 75) << "halfway from 50, read when the delay ended";
}

TEST_F(TweenTest, ANewTweenOfAPropertyReplacesTheRunningOne) {
    int firstDone = 0, secondDone = 0;
    Tween::to(target, 1000, {.x = 100}, {.onComplete = [&] { ++firstDone; }});
    frameAt(10500);
    // Starts from x = 50 and takes over; the first tween's completion is never called.
    Tween::to(target, 1000, {.x = 0}, {.onComplete = [&] { ++secondDone; }});
    EXPECT_EQ(Tween::count(), 1u);
    frameAt(12000);
    EXPECT_DOUBLE_EQ(target->x(), 0);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

TEST_F(TweenTest, TweensOfOtherPropertiesRunSideBySide) {
    target->setFilters({GlowFilter{0xFFFFFF, 1, 5, 5, 10}});
    int fadeDone = 0;
    Tween::to(target, 1000, {.glowAlpha = 0}, {.delayMs = 1000, .onComplete = [&] {
                                                   ++fadeDone;
                                                   target->setFilters({});
                                               }});
    Tween::to(target, 320, {.x = 30, .y = 60});
    frameAt(10320);
    EXPECT_DOUBLE_EQ(target->x(), 30);
    EXPECT_TRUE(Tween::isTweening(*target)) << "the glow fade still runs";
    // The delay ended at 11000, so the fade is 500 ms in; only the glow's alpha changes, not its
    // strength.
    frameAt(11500);
    ASSERT_EQ(target->filters().size(), 1u);
    EXPECT_DOUBLE_EQ(std::get<GlowFilter>(target->filters()[0]).alpha, 0.5);
    EXPECT_DOUBLE_EQ(std::get<GlowFilter>(target->filters()[0]).strength, 10);
    frameAt(12000);
    EXPECT_EQ(fadeDone, 1);
    EXPECT_TRUE(target->filters().empty());
    EXPECT_FALSE(Tween::isTweening(*target));
}

TEST_F(TweenTest, KillingTheTweensOfATarget) {
    int done = 0;
    Tween::to(target, 1000, {.x = 100}, {.onComplete = [&] { ++done; }});
    Tween::to(target, 1000, {.alpha = 0});
    frameAt(10500);
    Tween::killTweensOf(*target);
    EXPECT_FALSE(Tween::isTweening(*target));
    EXPECT_DOUBLE_EQ(target->x(), 50) << "stopped where it was";
    frameAt(12000);
    EXPECT_DOUBLE_EQ(target->x(), 50);
    EXPECT_EQ(done, 0);

    Tween::to(target, 1000, {.x = 80}, {.onComplete = [&] { ++done; }});
    // With true the tween jumps to its end and completes, instead of stopping midway.
    Tween::killTweensOf(*target, true);
    EXPECT_DOUBLE_EQ(target->x(), 80);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, FromSetsTheStartAtOnce) {
    target->setAlpha(1);
    // The current alpha, 1, becomes the end value.
    Tween::from(target, 300, {.alpha = 0});
    EXPECT_DOUBLE_EQ(target->alpha(), 0);
    frameAt(10150);
    EXPECT_DOUBLE_EQ(target->alpha(), 0.5);
    frameAt(10300);
    EXPECT_DOUBLE_EQ(target->alpha(), 1);
}

TEST_F(TweenTest, ACompletionMayStartTheNextTween) {
    // The callback adds a tween while the frame is still finishing the old one. The new one starts
    // at 10100, so 10150 is halfway from 10 to 0.
    Tween::to(target, 100, {.y = 10}, {.onComplete = [&] { Tween::to(target, 100, {.y = 0}); }});
    frameAt(10100);
    EXPECT_DOUBLE_EQ(target->y(), 10);
    EXPECT_TRUE(Tween::isTweening(*target));
    frameAt(10150);
    EXPECT_DOUBLE_EQ(target->y(), 5);
}

TEST_F(TweenTest, ATweenOfADestroyedTargetIsDropped) {
    auto temporary = std::make_shared<Sprite>();
    bool done = false;
    Tween::to(temporary, 100, {.x = 10}, {.onComplete = [&] { done = true; }});
    // Drops the only owner. If the tween kept the sprite alive, it would complete at 10200.
    temporary.reset();
    frameAt(10200);
    EXPECT_EQ(Tween::count(), 0u);
    EXPECT_FALSE(done);
    EXPECT_THROW(Tween::to(nullptr, 100, {.x = 1}), std::invalid_argument);
}

}  // namespace
}  // namespace tw
