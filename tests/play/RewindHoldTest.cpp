// The rewind point and the frames a rebuild draws, on their own.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "play/Rewind.h"
#include "play/WatchedRun.h"

namespace tw::test {

TEST(RewindHoldTest, ThePointMovesBackFourTimesAsFastAsTheClockAndStopsAtTheStart) {
    RewindHold hold(1000, 50000);
    EXPECT_EQ(hold.target(), 1000u);
    // No time passed: the point stays, nothing to rebuild.
    EXPECT_EQ(hold.heldAt(50000), std::nullopt);
    EXPECT_EQ(hold.heldAt(50016), std::optional<std::uint64_t>(1000 - 64));
    EXPECT_EQ(hold.heldAt(50100), std::optional<std::uint64_t>(1000 - 64 - 84 * 4));
    EXPECT_EQ(hold.heldAt(51000), std::optional<std::uint64_t>(0));
    EXPECT_EQ(hold.target(), 0u);
}

TEST(RebuildDrawingTest, OnlyTheLastFramesThoseBeforeAClickAndThoseWithAnEffectAreDrawn) {
    ReplayLog log;
    for (std::uint64_t ms = 0; ms <= 160; ms += 16) log.frames.push_back(ms);  // 11 frames
    PlayAction click;
    click.kind = PlayAction::Kind::Click;
    click.ms = 100;
    log.actions.push_back(click);
    PlayAction press;
    press.kind = PlayAction::Kind::Press;
    press.ms = 20;
    log.actions.push_back(press);
    const RebuildDrawing drawing(log, 2);
    std::vector<bool> drawn;
    for (std::size_t n = 0; n < log.frames.size(); ++n) drawn.push_back(drawing.draws(n, false));
    // Frame n is drawn when the click at 100 lies after it and within the next three
    // frames (two restacking frames and the one that reads them): frames 4 (64), 5 (80)
    // and 6 (96); the press needs no picture; the last frame is always drawn.
    const std::vector<bool> expected = {false, false, false, false, true, true,
                                        true,  false, false, false, true};
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(drawing.draws(0, true));
    EXPECT_FALSE(drawing.draws(log.frames.size(), true));
}

TEST(WatchedRunTest, FramesComeWhenDueAndAPauseStandsTheClockStill) {
    ReplayLog log;
    log.frames = {0, 16, 33};
    log.periodMs = 16;
    WatchedRun run(log, WatchedRun::End::Quit, 5000);
    EXPECT_EQ(run.nextFrameDue(20), std::optional<std::uint64_t>(0));
    EXPECT_EQ(run.nextFrameDue(20), std::optional<std::uint64_t>(16));
    EXPECT_EQ(run.nextFrameDue(20), std::nullopt);
    EXPECT_EQ(run.nextFrameDue(33), std::optional<std::uint64_t>(33));
    // Past the recorded frames, one period after the last.
    EXPECT_EQ(run.nextFrameDue(100), std::optional<std::uint64_t>(49));

    EXPECT_EQ(run.tick(5100), 0u);
    run.setPaused(true);
    EXPECT_EQ(run.tick(5130), 30u);
    EXPECT_EQ(run.tick(5135), 5u);
    run.setPaused(false);
    EXPECT_EQ(run.tick(5200), 0u);

    run.markEnded(400);
    EXPECT_FALSE(run.leaveDue(400 + 2099, 2100));
    EXPECT_TRUE(run.leaveDue(400 + 2100, 2100));
}

}  // namespace tw::test
