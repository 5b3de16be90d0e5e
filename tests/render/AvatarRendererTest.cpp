/*
 * Checks how the renderers of characters and monsters turn the state of the model into a displayed
 * frame and a position. A test places a prop on a grid cell, moves it or sets its flags directly,
 * runs frames through the fixture, and reads the graphic. Cells are 30 pixels wide, so column 5
 * stands at x 150. The move flags of the model and the slide of the graphic are separate and may
 * end at different times, which is what many of the cases turn on. A fixture frame steps the
 * kernel as well, while advancing the clock and dispatching enterFrame runs only the display side.
 */
#include <gtest/gtest.h>

#include <variant>

#include "RenderFixture.h"
#include "render/AvatarRenderer.h"
#include "world/Character.h"
#include "world/Monsters.h"
#include "world/Movable.h"

namespace tw::test {
namespace {

class AvatarRendererTest : public RenderFixture {
  protected:
    // Frames until the move flags clear and the slide has ended.
    void settle(Movable* m) {
        // Waits for the flags and the slide alike, since either may outlast the other. The limit
        // of 200 frames keeps a prop that never stops from hanging the test.
        for (int i = 0; i < 200 && (m->movingh || m->movingv || sliding(m)); ++i) frame();
    }
    bool sliding(const Prop* p) {
        // A prop without a renderer or a graphic counts as not sliding. Any tween on the graphic
        // counts, so a running selection fade also makes this true.
        auto* r = rendererOf(p);
        return r && r->displayObject() && Tween::isTweening(*r->displayObject());
    }
    // Dereferences without a check, so use it only on props known to have a renderer with a
    // graphic.
    const DisplayObject& graphicOf(const Prop* p) { return *rendererOf(p)->displayObject(); }
    // Displayed frames without kernel steps (the character's own hint rule would hide the
    // mark on every step away from a special tile).
    void displayFrames(int count, std::uint64_t ms) {
        for (int i = 0; i < count; ++i) {
            // The clock moves first, so that the listeners of the event see the new time.
            clock.advance(ms);
            enterFrame().dispatch();
        }
    }
    // Gives the first glow in the filter list, or null when there is none. The fade changes that
    // list and in the end removes the glow, so callers look it up again after running frames.
    static const GlowFilter* glowOf(const DisplayObject& g) {
        for (const auto& f : g.filters())
            if (const auto* glow = std::get_if<GlowFilter>(&f)) return glow;
        return nullptr;
    }
};

// Rotations outside 0 to 3 wrap around by four: 5 counts as 1 and shows frame 1, and -1 counts as
// 3 and shows frame 3.
TEST_F(AvatarRendererTest, CharacterStandsFacingItsRotation) {
    struct Case {
        int rotation, frame;
    };
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    for (const Case& c :
         {Case{1, 1}, Case{0, 2}, Case{3, 3}, Case{2, 4}, Case{5, 1}, Case{-1, 3}}) {
        kid->setRotation(c.rotation);
        frame();
        EXPECT_EQ(frameOf(kid), c.frame) << c.rotation;
    }
}

TEST_F(AvatarRendererTest, WalkingFramesThenStandingAtTheEnd) {
    struct Case {
        int direction, walking, standing;
    };
    // The walking frame is the standing frame of the same direction plus 8, as in 2 and 10 for
    // right. The four steps go round a square, (9,8), (9,9), (8,9) and back to (8,8), so these
    // cells must be free.
    const Case cases[] = {{RIGHT, 10, 2}, {DOWN, 9, 1}, {LEFT, 12, 4}, {UP, 11, 3}};
    auto* kid = place<NerdKid>("nerdKid", 8, 8);
    for (const Case& c : cases) {
        ASSERT_TRUE(kid->move(c.direction)) << c.direction;
        // Read before the test runs any frame: the walk must show at once, not a frame late.
        EXPECT_EQ(frameOf(kid), c.walking);
        frames(3);
        EXPECT_EQ(frameOf(kid), c.walking);
        settle(kid);
        EXPECT_EQ(frameOf(kid), c.standing);
    }
}

// Both steps are taken before a frame runs, so both directions are active together. Right with
// down shows 10 and not 9; left with up shows 12 and not 11, though the vertical step came last.
TEST_F(AvatarRendererTest, DiagonalPairOfStepsShowsTheSidewaysWalk) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    ASSERT_TRUE(kid->moveRight());
    ASSERT_TRUE(kid->moveDown());
    EXPECT_EQ(frameOf(kid), 10);
    settle(kid);
    ASSERT_TRUE(kid->moveLeft());
    ASSERT_TRUE(kid->moveUp());
    EXPECT_EQ(frameOf(kid), 12);
}

// The block stands in the next cell to the right, so the step becomes a push. The push frame takes
// the place of walking frame 10 until the move is over.
TEST_F(AvatarRendererTest, PushingShowsThePushFrameThenStands) {
    place<PushBlock>("pushBlock", 6, 5);
    auto* big = place<BigKid>("bigKid", 5, 5, [](BigKid& k) { k.setRotation(RIGHT); });
    ASSERT_TRUE(big->moveRight());
    ASSERT_TRUE(big->isPushing);
    EXPECT_EQ(frameOf(big), 16);
    settle(big);
    EXPECT_EQ(frameOf(big), 2);
}

TEST_F(AvatarRendererTest, ArrivingAndLeavingWinOverMoving) {
    auto* kid = place<GirlKid>("girlKid", 5, 5);
    kid->start();
    // Set by hand, without a real step: the flags alone ask for a walk while the cell stays the
    // same. That is why x is still 150 at the end.
    kid->movingh = kid->movingr = true;
    frame();
    EXPECT_EQ(frameOf(kid), 13);
    // Cleared before isEnding is set, so that only one of the two states is active in each check.
    kid->isStarting = false;
    kid->isEnding = true;
    frame();
    EXPECT_EQ(frameOf(kid), 14);
    EXPECT_DOUBLE_EQ(graphicOf(kid).x(), 150);
}

TEST_F(AvatarRendererTest, ActionFrameLastsUntilTheActionEnds) {
    auto* dog = place<Dog>("dog", 5, 5, [](Dog& d) { d.setRotation(LEFT); });
    ASSERT_TRUE(dog->performAction());
    EXPECT_EQ(frameOf(dog), 8);
    frame();
    EXPECT_EQ(frameOf(dog), 8);
    settle(dog);
    // The action may outlast the movement, so it gets its own wait, again with a limit. The settle
    // after it covers a slide that is still running when the action ends.
    for (int i = 0; i < 40 && dog->performingAction; ++i) frame();
    ASSERT_FALSE(dog->performingAction);
    settle(dog);
    EXPECT_EQ(frameOf(dog), 4);
}

TEST_F(AvatarRendererTest, SlideMovesTheGraphicTowardTheNewCellAndViewsSortByIt) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    auto* r = rendererOf(kid);
    ASSERT_TRUE(kid->moveDown());
    frame();
    double lastY = graphicOf(kid).y();
    // Set once a position strictly between the rows 150 and 180 is seen. Without it, a graphic
    // that jumped straight to 180 would pass the other checks in the loop.
    bool between = false;
    for (int i = 0; i < 10; ++i) {
        frame();
        const double y = graphicOf(kid).y();
        EXPECT_GE(y, lastY);
        EXPECT_LE(y, 180);
        between |= y > 150 && y < 180;
        EXPECT_DOUBLE_EQ(r->y(), y);  // the sliding position, not the cell
        lastY = y;
    }
    EXPECT_TRUE(between);
    // The bounds follow the cell, 6 x 30 = 180, whereas y() follows the slide.
    EXPECT_DOUBLE_EQ(r->bounds().y, 180);
    settle(kid);
    EXPECT_DOUBLE_EQ(graphicOf(kid).y(), 180);
    EXPECT_DOUBLE_EQ(graphicOf(kid).x(), 150);
}

TEST_F(AvatarRendererTest, PatrolMonsterJumpsToItsCellWhileOthersFinishTheirSlide) {
    auto* patrol = place<PatrolMonster>("patrolMonster", 2, 2);
    // A charging bull steps faster than it slides; slowed down here to show the rule.
    auto* bull = place<BullMonster>("bullMonster", 2, 8, [](BullMonster& b) {
        // 500 against 520 makes the slide one 20 ms frame longer than the step; the loop below
        // looks into that gap.
        b.moveDelayTime = 500;
        b.tweenTime = 520;
    });
    ASSERT_TRUE(patrol->moveRight());
    ASSERT_TRUE(bull->moveRight());
    EXPECT_EQ(frameOf(patrol), 2);
    EXPECT_EQ(frameOf(bull), 6);
    bool patrolSeen = false, bullSeen = false;
    for (int i = 0; i < 100 && !(patrolSeen && bullSeen); ++i) {
        frame();
        // Only the first frame with the flag cleared tells the two rules apart. The patrol monster
        // must already be at 3 x 30 = 90, while the bull is still short of it and keeps its
        // walking frame.
        if (!patrolSeen && !patrol->movingh) {
            patrolSeen = true;
            EXPECT_DOUBLE_EQ(graphicOf(patrol).x(), 90);
            EXPECT_EQ(frameOf(patrol), 2);
        }
        if (!bullSeen && !bull->movingh) {
            bullSeen = true;
            EXPECT_LT(graphicOf(bull).x(), 90);  // still sliding
            EXPECT_EQ(frameOf(bull), 6);
        }
    }
    settle(bull);
    EXPECT_DOUBLE_EQ(graphicOf(bull).x(), 90);
    EXPECT_EQ(frameOf(bull), 2);
}

TEST_F(AvatarRendererTest, StunnedMonsterIsPlacedAtOnceEvenWhileSliding) {
    struct Case {
        std::string classname;
        int stunned;
    };
    std::uint32_t row = 2;
    for (const Case& c : {Case{"patrolMonster", 5}, Case{"bullMonster", 13},
                          Case{"genieMonster", 6}, Case{"ghostMonster", 6}}) {
        auto* monster = place<Monster>(c.classname, 2, row);
        ASSERT_TRUE(monster->moveRight()) << c.classname;
        frames(2);
        // Makes sure the stun arrives in the middle of the slide from 60 to 90; on a monster
        // already in place the test would prove nothing.
        ASSERT_LT(graphicOf(monster).x(), 90) << c.classname;
        monster->stun();
        frame();
        EXPECT_DOUBLE_EQ(graphicOf(monster).x(), 90) << c.classname;
        EXPECT_EQ(frameOf(monster), c.stunned) << c.classname;
        // Gives each monster a row of its own, with an empty one between, so that none gets in
        // another's way.
        row += 2;
    }
}

TEST_F(AvatarRendererTest, MonsterFramesAtRest) {
    auto* genie =
        place<GenieMonster>("genieMonster", 3, 3, [](GenieMonster& g) { g.setRotation(UP); });
    auto* bull =
        place<BullMonster>("bullMonster", 6, 3, [](BullMonster& b) { b.setRotation(LEFT); });
    frame();
    EXPECT_EQ(frameOf(genie), 5);  // asleep: nobody to chase
    EXPECT_EQ(frameOf(bull), 4);
    // Set directly on the model. The slammed frame replaces the one for facing left, although the
    // rotation has not changed.
    bull->isSlammed = true;
    frame();
    EXPECT_EQ(frameOf(bull), 12);
}

TEST_F(AvatarRendererTest, SelectionGlowFadesAfterASecondAndHoldsTheStandingFrame) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    auto* r = rendererOf<CharacterRenderer>(kid);
    ASSERT_NE(r, nullptr);
    frame();
    r->showSelect();
    const GlowFilter* glow = glowOf(graphicOf(kid));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->color, 0xFFFFFFu);
    EXPECT_DOUBLE_EQ(glow->alpha, 1);
    EXPECT_DOUBLE_EQ(glow->blurX, 5);
    EXPECT_DOUBLE_EQ(glow->blurY, 5);
    EXPECT_DOUBLE_EQ(glow->strength, 10);

    kid->setRotation(RIGHT);  // the fade counts as a running tween: no standing frame yet
    frames(50);               // 1000 ms
    ASSERT_NE(glowOf(graphicOf(kid)), nullptr);
    EXPECT_DOUBLE_EQ(glowOf(graphicOf(kid))->alpha, 1);
    // Still the frame from before the turn to the right; frame 2 shows only after the fade has
    // ended.
    EXPECT_EQ(frameOf(kid), 1);
    // The glow stays full for the first 1000 ms and fades over the next 1000, so at 1500 ms half
    // is left. One frame is worth 20 / 1000 = 0.02, which the tolerance of 0.03 covers.
    frames(25);  // 1500 ms
    ASSERT_NE(glowOf(graphicOf(kid)), nullptr);
    EXPECT_NEAR(glowOf(graphicOf(kid))->alpha, 0.5, 0.03);
    frames(26);  // past 2000 ms
    EXPECT_EQ(glowOf(graphicOf(kid)), nullptr);
    EXPECT_EQ(frameOf(kid), 2);
}

// Removing the selection stops the slide of the graphic together with the fade, although the model
// is still moving.
TEST_F(AvatarRendererTest, RemoveSelectStopsTheSlideWhereItIs) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    auto* r = rendererOf<CharacterRenderer>(kid);
    r->showSelect();
    ASSERT_TRUE(kid->moveRight());
    frames(3);
    r->removeSelect();
    EXPECT_TRUE(graphicOf(kid).filters().empty());
    const double stopped = graphicOf(kid).x();
    // The graphic must have been caught between its two cells, or the stop could not be told from
    // a slide not begun or already finished.
    ASSERT_GT(stopped, 150);
    ASSERT_LT(stopped, 180);
    clock.advance(20);
    enterFrame().dispatch();  // tweens only
    EXPECT_DOUBLE_EQ(graphicOf(kid).x(), stopped);
    // Still moving: the next render slides on; once still, it is placed on its cell.
    kid->stopMoving();
    // The flags are now clear and no tween is left, so the next frame puts the graphic on column
    // 6, at 6 x 30 = 180.
    r->removeSelect();
    frame();
    EXPECT_DOUBLE_EQ(graphicOf(kid).x(), 180);
}

TEST_F(AvatarRendererTest, ExclamationMarkPlaysOnceAndHides) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    auto* r = rendererOf<CharacterRenderer>(kid);
    auto* graphic = dynamic_cast<Container*>(r->displayObject().get());
    ASSERT_NE(graphic, nullptr);
    auto mark = graphic->getChild<MovieClip>("mark_mc");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->currentFrame(), 1);
    r->showExclamation();
    EXPECT_EQ(mark->currentFrame(), 2);
    EXPECT_TRUE(mark->isPlaying());
    displayFrames(5, 60);
    const int playedTo = mark->currentFrame();
    // The mark has to be past frame 2 here, or the next check could not tell a restart from a mark
    // left running.
    ASSERT_GT(playedTo, 2);
    r->showExclamation();  // already showing: not restarted
    EXPECT_EQ(mark->currentFrame(), playedTo);
    r->hideExclamation();
    EXPECT_EQ(mark->currentFrame(), 1);
    EXPECT_FALSE(mark->isPlaying());
}

TEST_F(AvatarRendererTest, ClickOnTheExclamationMarkNeverPicksTheCharacter) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    auto* r = rendererOf<CharacterRenderer>(kid);
    frame();
    // The body: the middle of the cell on the stage (the view sits at 120, 20).
    EXPECT_TRUE(r->contains(120 + 165, 20 + 165, true));
    // 300 pixels down is row 10, well below the character's cell in row 5.
    EXPECT_FALSE(r->contains(120 + 165, 20 + 300, true));

    r->showExclamation();
    displayFrames(3, 60);
    auto* graphic = dynamic_cast<Container*>(r->displayObject().get());
    auto mark = graphic->getChild<MovieClip>("mark_mc");
    const Rect box = mark->stageBounds();
    ASSERT_FALSE(box.isEmpty());
    const double px = box.x + box.width / 2, py = box.y + box.height / 2;
    // The graphic as a whole is hit at this point, so the false below comes from contains leaving
    // the mark out and not from a point that missed.
    ASSERT_TRUE(graphic->hitTestPoint(px, py, false));
    EXPECT_FALSE(r->contains(px, py, false));
}

}  // namespace
}  // namespace tw::test
