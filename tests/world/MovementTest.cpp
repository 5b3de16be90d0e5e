/*
 * Checks who may enter which tile and what a step does: turning, axis locks, pressure plates and
 * death effects. A table asks a character and a push block about the same cell, and the other
 * tests move models and let kernel steps pass between moves. A move locks its axis for the model's
 * delay, so a second move along that axis needs enough steps of 100 ms before it, or it is
 * refused.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "WorldFixture.h"

namespace tw::test {
namespace {

// One tile kind and its state, with the answers expected for a character and for a push block.
struct PassCase {
    const char* classname;
    bool on;  // for doors and floor spikes
    bool characterMayEnter;
    bool blockMayEnter;
};

void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.classname << (c.on ? " (on)" : "");
}

class PassabilityTest : public WorldFixture, public ::testing::WithParamInterface<PassCase> {};

// A plain character (not short, skinny or strong) and a push block next to the cell.
TEST_P(PassabilityTest, FollowsTheConfiguredLists) {
    const PassCase& p = GetParam();
    Tile* subject = place(p.classname, 5, 5);
    // Tiles without an on state fail the cast and ignore the flag.
    if (auto* t = dynamic_cast<Triggerable*>(subject)) t->setIsOn(p.on);
    auto* walker = place<NerdKid>("nerdKid", 4, 5);
    auto* block = place<PushBlock>("pushBlock", 5, 4);
    // Asking doesn't move anyone, so both can be tested against the same cell in one run.
    EXPECT_EQ(walker->canMoveTo(5, 5), p.characterMayEnter) << p.classname;
    EXPECT_EQ(block->canMoveTo(5, 5), p.blockMayEnter) << p.classname;
}

// An open door admits both and a closed one neither. Floor spikes differ: when on they still let
// the character in but stop the block, so the two columns can't be merged into one.
INSTANTIATE_TEST_SUITE_P(
    Tiles, PassabilityTest,
    ::testing::Values(
        PassCase{"wall", false, false, false}, PassCase{"spikes", false, false, false},
        PassCase{"powerSource", false, false, false}, PassCase{"soundAlarm", false, false, false},
        PassCase{"soundTrigger", false, false, false}, PassCase{"lockedDoor", false, false, false},
        PassCase{"hole", false, false, false}, PassCase{"door", false, false, false},
        PassCase{"door", true, true, true}, PassCase{"bars", false, false, false},
        PassCase{"tunnel", false, false, false}, PassCase{"floorSpikes", false, true, true},
        PassCase{"floorSpikes", true, true, false}, PassCase{"pressurePlate", false, true, true},
        PassCase{"brokenWire", false, true, true}, PassCase{"wire", false, true, true},
        PassCase{"key", false, true, true}, PassCase{"collectible", false, true, true},
        PassCase{"tutorial", false, true, true}, PassCase{"dog", false, false, false},
        PassCase{"patrolMonster", false, false, false},
        PassCase{"monsterWall", false, false, false}, PassCase{"pushBlock", false, false, false}));

class MovementTest : public WorldFixture {};

// Each ability opens just its own kind of passage, hence the crosswise checks: the short dog is
// refused by the bars and the skinny girl by the tunnel.
TEST_F(MovementTest, TunnelsAndBarsNeedTheRightBody) {
    place("tunnel", 5, 5);
    place("bars", 5, 7);
    auto* dog = place<Dog>("dog", 4, 5);
    auto* girl = place<GirlKid>("girlKid", 4, 7);
    EXPECT_TRUE(dog->canMoveTo(5, 5));
    EXPECT_FALSE(dog->canMoveTo(5, 7));
    EXPECT_TRUE(girl->canMoveTo(5, 7));
    EXPECT_FALSE(girl->canMoveTo(5, 5));
}

TEST_F(MovementTest, StepOutsideTheGridIsRefusedButTurns) {
    auto* block = place<PushBlock>("pushBlock", 0, 0);
    // A step left from column 0 would wrap to a huge column number. The move is refused, but the
    // block still turns, and the axis stays unlocked because nothing moved.
    EXPECT_FALSE(block->moveLeft());
    EXPECT_EQ(block->rotation(), LEFT);
    EXPECT_FALSE(block->moveUp());
    EXPECT_EQ(block->rotation(), UP);
    EXPECT_EQ(block->column(), 0u);
    EXPECT_FALSE(block->movingh);
}

TEST_F(MovementTest, HeldKeyStepsEvery300Ms) {
    auto* kid = place<NerdKid>("nerdKid", 0, 0);
    kid->setRotation(RIGHT);
    int steps = 0;
    for (int i = 0; i < 12; ++i) {  // 1200 ms of holding right
        if (kid->moveRight()) ++steps;
        step();
    }
    // The lock is released on a whole 100 ms step, so a delay of 250 ms lasts 300 ms in practice.
    // Moves succeed at i = 0, 3, 6 and 9, which makes 4 in 1200 ms.
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(kid->column(), 4u);
}

TEST_F(MovementTest, TwoAxesStepInTheSameFrame) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    kid->setRotation(RIGHT);
    EXPECT_TRUE(kid->moveRight());
    kid->setRotation(UP);
    // The two axes have separate locks, so the move up succeeds right after the move right and the
    // kid ends one cell away diagonally.
    EXPECT_TRUE(kid->moveUp());
    EXPECT_EQ(kid->column(), 6u);
    EXPECT_EQ(kid->row(), 4u);
    EXPECT_FALSE(kid->moveLeft());  // horizontal axis still locked
}

TEST_F(MovementTest, HeavyAvatarTogglesPlatesItLeavesAndEnters) {
    auto* a = place<PressurePlate>("pressurePlate", 5, 5);
    auto* b = place<PressurePlate>("pressurePlate", 6, 5);
    auto* heavy = place<HeavyKid>("heavyKid", 4, 5);
    heavy->setRotation(RIGHT);
    ASSERT_TRUE(heavy->moveRight());
    EXPECT_TRUE(a->isOn());
    // The first move's lock has to run out before the next, otherwise moveRight would be refused
    // and the assertion below would stop the test.
    step(4);
    ASSERT_TRUE(heavy->moveRight());
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());

    // A light character does nothing to a plate.
    auto* light = place<NerdKid>("nerdKid", 4, 7);
    auto* c = place<PressurePlate>("pressurePlate", 5, 7);
    light->setRotation(RIGHT);
    ASSERT_TRUE(light->moveRight());
    EXPECT_FALSE(c->isOn());
}

TEST_F(MovementTest, PushBlockTurnsPlatesOffAndOn) {
    auto* a = place<PressurePlate>("pressurePlate", 5, 5);
    auto* b = place<PressurePlate>("pressurePlate", 6, 5);
    auto* block = place<PushBlock>("pushBlock", 4, 5);
    ASSERT_TRUE(block->moveRight());
    EXPECT_TRUE(a->isOn());
    // A push block is slower than a character: its 450 ms delay takes five steps to pass.
    step(5);
    ASSERT_TRUE(block->moveRight());
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
}

TEST_F(MovementTest, DeathEffectOnlyWhenNamed) {
    auto* block = place<PushBlock>("pushBlock", 3, 3);
    // The callback takes away the effect name that the configuration may have given. This model is
    // killed first, so that an empty effect list can be checked before the block adds its own.
    auto* bare = place<Avatar>("patrolMonster", 8, 8, std::nullopt,
                               [](Avatar& a) { a.deathEffect = std::nullopt; });
    bare->kill();
    EXPECT_TRUE(kernel->find("effect").empty());
    block->kill();
    auto effects = kernel->find("effect");
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0]->targetname(), Text("pushBlockDeath"));
    auto* effect = dynamic_cast<Effect*>(effects[0].get());
    // The block died in column 3 and its effect appears at x = 90, which is 30 units for a column.
    EXPECT_EQ(effect->x(), 90);
    EXPECT_EQ(effect->graphicClass, "PushBlockDeathEffect");
}

}  // namespace
}  // namespace tw::test
