/*
 * Checks how a MovieClip walks through a Timeline: its pace, looping, jumps by number or label,
 * the children that come and go, and the callbacks on entering a frame. Apart from the empty clip,
 * the tests share the four-frame timeline built by makeTimeline and move through it with goto
 * calls or by dispatching enterFrame. A clip reads the process clock to decide whether its next
 * frame is due, so the fixture installs a clock that moves when a test sets it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Time.h"
#include "platform/display/MovieClip.h"

namespace tw {
namespace {

class MovieClipTest : public ::testing::Test {
  protected:
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override { setProcessClock(nullptr); }

    // Four frames labelled "start" (1) and "walk" (3); a named child lives on frames 2 and 3.
    std::shared_ptr<Timeline> makeTimeline(double fps = 10) {
        auto t = std::make_shared<Timeline>();
        t->frames = {{"start"}, {""}, {"walk"}, {""}};
        t->frameRate = fps;
        Timeline::Item art;
        // Frame numbers count from 1 and the last frame is included, so this item is present on
        // all four frames.
        art.firstFrame = 1;
        art.lastFrame = 4;
        art.make = [] { return std::make_shared<Shape>(); };
        Timeline::Item child;
        child.firstFrame = 2;
        child.lastFrame = 3;
        child.name = "mark_mc";
        child.x = 15;
        // The factory runs each time the child comes onto the timeline, and the counter shows how
        // often. It captures the fixture, so the timeline must not be played after the fixture is
        // gone.
        child.make = [this] {
            ++childrenMade;
            return std::make_shared<MovieClip>();
        };
        t->items = {art, child};
        return t;
    }

    void frameAt(std::uint64_t ms) {
        // The time must be set before the dispatch, since clips look at the clock while handling
        // the frame.
        clock.set(ms);
        enterFrame().dispatch();
    }

    ManualClock clock{1000};
    int childrenMade = 0;
};

TEST_F(MovieClipTest, StartsOnFrameOneAndPlaysAtItsFrameRate) {
    auto clip = std::make_shared<MovieClip>(makeTimeline());
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(clip->totalFrames(), 4);
    EXPECT_TRUE(clip->isPlaying());
    // At 10 frames a second a frame lasts 100 ms, counted from the clock's start at 1000. At 1050
    // nothing is due; at 1100 the second frame is.
    frameAt(1050);
    EXPECT_EQ(clip->currentFrame(), 1);
    frameAt(1100);
    EXPECT_EQ(clip->currentFrame(), 2);
    frameAt(5000);
    EXPECT_EQ(clip->currentFrame(), 3) << "a late clip shows every frame, one per display frame";
    // The late step at 5000 restarts the count, so 1 ms later nothing is due and the next frame
    // comes at 5100. The missed time is not made up.
    frameAt(5001);
    EXPECT_EQ(clip->currentFrame(), 3);
    frameAt(5100);
    EXPECT_EQ(clip->currentFrame(), 4);
    frameAt(5200);
    EXPECT_EQ(clip->currentFrame(), 1) << "looping clips wrap";
}

TEST_F(MovieClipTest, ANonLoopingClipStopsOnItsLastFrame) {
    auto t = makeTimeline(0);
    t->loop = false;
    auto clip = std::make_shared<MovieClip>(t);
    // Three dispatches reach frame 4; the other seven must neither wrap nor move the clip.
    for (int i = 0; i < 10; ++i) enterFrame().dispatch();
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(MovieClipTest, FrameRateZeroAdvancesEveryDisplayedFrame) {
    auto clip = std::make_shared<MovieClip>(makeTimeline(0));
    enterFrame().dispatch();
    enterFrame().dispatch();
    EXPECT_EQ(clip->currentFrame(), 3);
}

TEST_F(MovieClipTest, GotoByNumberAndLabel) {
    auto clip = std::make_shared<MovieClip>(makeTimeline());
    clip->gotoAndStop("walk");
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->currentFrameLabel(), "walk");
    // The frame label belongs to that very frame, while the current label is the last one passed,
    // so frame 4 has none of its own but still counts as "walk".
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->currentFrameLabel(), "");
    EXPECT_EQ(clip->currentLabel(), "walk");
    // Numbers out of range are brought to the nearest end: 0 becomes 1 and 99 becomes 4.
    clip->gotoAndStop(0);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 4);
    clip->gotoAndPlay("start");
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(clip->labels(),
              (std::vector<std::pair<std::string, int>>{{"start", 1}, {"walk", 3}}));
}

TEST_F(MovieClipTest, AnUnknownLabelIsLoggedAndLeavesTheClipAlone) {
    auto clip = std::make_shared<MovieClip>(makeTimeline());
    clip->gotoAndStop(2);
    testing::internal::CaptureStderr();
    clip->gotoAndStop("nowhere");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_NE(err.find("nowhere"), std::string::npos);
}

TEST_F(MovieClipTest, NamedChildrenKeepTheirInstanceWhileOnTheTimeline) {
    auto clip = std::make_shared<MovieClip>(makeTimeline());
    clip->stop();
    EXPECT_EQ(clip->getChildByName("mark_mc"), nullptr);
    clip->gotoAndStop(2);
    auto mark = clip->getChild<MovieClip>("mark_mc");
    ASSERT_NE(mark, nullptr);
    EXPECT_DOUBLE_EQ(mark->x(), 15);
    mark->setY(7);  // state the child keeps
    clip->gotoAndStop(3);
    EXPECT_EQ(clip->getChildByName("mark_mc"), mark);
    EXPECT_DOUBLE_EQ(mark->y(), 7);
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->getChildByName("mark_mc"), nullptr);
    clip->gotoAndStop(2);
    EXPECT_NE(clip->getChildByName("mark_mc"), mark) << "a child that comes back is made anew";
    // One child was made for frames 2 and 3 and another on the return to frame 2; a jump within
    // the child's span makes none.
    EXPECT_EQ(childrenMade, 2);
    EXPECT_EQ(clip->getChildIndex(*clip->getChildByName("mark_mc")), 1) << "above the art";
}

TEST_F(MovieClipTest, CodeAddedChildrenStayAboveTheTimeline) {
    auto clip = std::make_shared<MovieClip>(makeTimeline());
    clip->stop();
    auto extra = std::make_shared<Sprite>();
    clip->addChild(extra);
    clip->gotoAndStop(2);
    // The art and the named child take places 0 and 1 on frame 2, pushing the added sprite to 2.
    // On frame 4 the named child is gone and the sprite drops to 1.
    EXPECT_EQ(clip->getChildIndex(*extra), 2);
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->getChildIndex(*extra), 1);
}

TEST_F(MovieClipTest, FrameScriptsAndTheFrameCallback) {
    auto clip = std::make_shared<MovieClip>(makeTimeline(0));
    std::vector<int> entered;
    int scriptRuns = 0;
    clip->setOnFrame([&](MovieClip&, int frame) { entered.push_back(frame); });
    clip->addFrameScript(4, [&](MovieClip& c) {
        ++scriptRuns;
        c.stop();
    });
    for (int i = 0; i < 6; ++i) enterFrame().dispatch();
    // The callback is set after the clip is already on frame 1, so that frame is not reported. The
    // script stops the clip on frame 4, and the last three dispatches do nothing.
    EXPECT_EQ(entered, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(scriptRuns, 1);
    EXPECT_EQ(clip->currentFrame(), 4);
    clip->gotoAndStop(4);
    EXPECT_EQ(scriptRuns, 1) << "staying on a frame does not enter it again";
}

TEST_F(MovieClipTest, DestroyedClipsStopPlaying) {
    // The count is shared by all clips in the process, so the test compares with a starting value
    // and not with zero.
    auto before = MovieClip::playingCount();
    {
        auto clip = std::make_shared<MovieClip>(makeTimeline());
        EXPECT_EQ(MovieClip::playingCount(), before + 1);
    }
    EXPECT_EQ(MovieClip::playingCount(), before);
    // A frame after the clip's destruction must not reach it.
    enterFrame().dispatch();
}

TEST_F(MovieClipTest, AnEmptyClipHasOneFrame) {
    MovieClip clip;
    EXPECT_EQ(clip.totalFrames(), 1);
    EXPECT_FALSE(clip.isPlaying());
    clip.gotoAndStop(5);
    EXPECT_EQ(clip.currentFrame(), 1);
}

}  // namespace
}  // namespace tw
