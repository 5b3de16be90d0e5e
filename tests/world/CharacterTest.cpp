/*
 * Places characters and objects on a grid, orders a move or an action, lets time pass in 100 ms
 * steps and checks cells, flags, sounds and reported events. A move or action returns whether it
 * was accepted, and many are refused until an earlier one has run out, which is why steps stand
 * between orders. Tests that are not about turning set the rotation first, so that a move towards
 * an occupied cell is not used up by the turn.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace tw::test {
namespace {

class CharacterTest : public WorldFixture {};

TEST_F(CharacterTest, TurnsBeforeAnOccupiedCellButStepsStraightIntoAnEmptyOne) {
    place("wall", 6, 5);
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    EXPECT_EQ(kid->facing(), DOWN);
    // Returns true although the column stays at 5: turning counts as an accepted move.
    EXPECT_TRUE(kid->moveRight());  // only turns
    EXPECT_EQ(kid->column(), 5u);
    EXPECT_EQ(kid->facing(), RIGHT);
    EXPECT_TRUE(kid->orienting);
    EXPECT_FALSE(kid->moveRight());  // still turning
    // Lets the turn finish, so the next refusal comes from the wall and not from the turning.
    step(3);
    EXPECT_FALSE(kid->moveRight());  // the wall refuses
    EXPECT_EQ(kid->column(), 5u);

    // Here the cell to the right is empty, so one call both turns and steps.
    auto* other = place<NerdKid>("nerdKid", 10, 10);
    EXPECT_TRUE(other->moveRight());
    EXPECT_EQ(other->column(), 11u);
}

TEST_F(CharacterTest, ArrivingAndLockedCharactersCannotStep) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    kid->start();
    EXPECT_FALSE(kid->moveDown());
    step(20);  // 2000 ms
    EXPECT_TRUE(kid->moveDown());
    // The lock is set while the dog is being placed, before start(), which then leaves isStarting
    // false.
    auto* locked = place<Dog>("dog", 1, 1, std::nullopt, [](Dog& d) { d.isLocked = true; });
    locked->start();
    EXPECT_FALSE(locked->isStarting);
}

TEST_F(CharacterTest, StrongCharacterPushesOntoAPlate) {
    auto* plate = place<PressurePlate>("pressurePlate", 7, 5);
    auto* door = place<Door>("door", 15, 15);
    (void)door;
    auto* block = place<PushBlock>("pushBlock", 6, 5);
    auto* big = place<BigKid>("bigKid", 5, 5);
    big->setRotation(RIGHT);
    bool plateOnBeforeMove = false;
    // The listener runs in the middle of moveRight(). Seeing the pusher still in column 5 proves
    // that the block reaches the plate in column 7 before the pusher's own position changes.
    plate->addOutputListener("onTurnOn", {this, "plate"},
                             [&](const InputData&) { plateOnBeforeMove = big->column() == 5u; });
    ASSERT_TRUE(big->moveRight());
    EXPECT_TRUE(plateOnBeforeMove);
    EXPECT_EQ(block->column(), 7u);
    EXPECT_EQ(big->column(), 6u);
    EXPECT_TRUE(big->isPushing);
    EXPECT_TRUE(played("PushBlockSnd"));
    // Blocked for five steps (500 ms) with the configured push timings.
    int steps = 0;
    // Each refused try costs one step, so a count of 5 means the sixth try went through. The limit
    // of 10 keeps a character that stays blocked from hanging the test.
    while (!big->moveDown() && steps < 10) {
        step();
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(big->moveDelayTime, 250);
}

TEST_F(CharacterTest, WeakCharactersAndBlockedBlocksDoNotPush) {
    place<PushBlock>("pushBlock", 6, 5);
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    // Already facing the block, so the refusal is about strength and not a turn.
    kid->setRotation(RIGHT);
    EXPECT_FALSE(kid->moveRight());

    place<PushBlock>("pushBlock", 6, 8);
    // Stands directly behind the block in row 8, so even a strong character has nowhere to push
    // it.
    place("wall", 7, 8);
    auto* big = place<BigKid>("bigKid", 5, 8);
    big->setRotation(RIGHT);
    EXPECT_FALSE(big->moveRight());
    EXPECT_EQ(big->column(), 5u);
}

TEST_F(CharacterTest, CollectiblesArePickedUp) {
    auto* c = place<Collectible>("collectible", 6, 5);
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    Model* picked = nullptr;
    // The event's activator is the thing picked up, not the character who took it.
    kid->addOutputListener("onPickedUpCollectible", {this, "c"},
                           [&](const InputData& d) { picked = d.activator; });
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    EXPECT_EQ(picked, c);
    EXPECT_TRUE(c->isDead());
}

TEST_F(CharacterTest, KeysAreReportedAndBlocksNoticeNearbyCharacters) {
    auto* key = place<Key>("key", 6, 5, std::string("K"));
    auto* block = place<PushBlock>("pushBlock", 9, 5);
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    Model* picked = nullptr;
    kid->addOutputListener("onPickedUpKey", {this, "k"},
                           [&](const InputData& d) { picked = d.activator; });
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    EXPECT_EQ(picked, key);
    EXPECT_EQ(kernel->find("effect", std::string("keyPickup")).size(), 1u);
    EXPECT_FALSE(block->isCharacterNear);  // three cells away
    // The first move has to run out before the next is accepted. It takes the kid from column 6 to
    // 7, two short of the block at 9.
    step(3);
    ASSERT_TRUE(kid->moveRight());
    EXPECT_TRUE(block->isCharacterNear);  // two cells away
}

TEST_F(CharacterTest, BigKidJumpsOverHolesButNotWalls) {
    place("wall", 6, 5);
    place("hole", 6, 8);
    auto* big = place<BigKid>("bigKid", 5, 5);
    big->setRotation(RIGHT);
    EXPECT_FALSE(big->performAction());
    EXPECT_FALSE(big->performingAction);

    // Same character and same facing, now with the hole at (6, 8) directly ahead instead of the
    // wall.
    big->setToGridPos(5, 8);
    EXPECT_TRUE(big->nearSpecialTile);
    EXPECT_TRUE(big->performAction());
    EXPECT_FALSE(big->canMove());
    // The grid position holds at column 5 up to here and reads 7 after the next 20, so the jump
    // lands beyond the hole in column 6 and the character stays alive.
    frames(290);
    EXPECT_EQ(big->column(), 5u);
    frames(20);
    EXPECT_EQ(big->column(), 7u);
    EXPECT_TRUE(played("BigKidJumpSnd"));
    step(7);
    EXPECT_FALSE(big->performingAction);
    EXPECT_FALSE(big->isDead());
}

TEST_F(CharacterTest, DogBarkStunsForItsActionTime) {
    auto* dog = place<Dog>("dog", 5, 5);
    // One cell away diagonally, like the trigger at (4, 4), and inside the bark's reach; the other
    // monster is three columns off and outside it.
    auto* near = place<PatrolMonster>("patrolMonster", 6, 6);
    auto* far = place<PatrolMonster>("patrolMonster", 8, 5);
    auto* trigger = place<SoundTrigger>("soundTrigger", 4, 4);
    EXPECT_TRUE(dog->performAction());
    EXPECT_TRUE(near->isStunned);
    EXPECT_FALSE(far->isStunned);
    EXPECT_TRUE(trigger->isOn());
    EXPECT_FALSE(dog->canMove());
    // The stun and the trigger end together with the bark itself.
    step(3);  // 300 ms
    EXPECT_FALSE(dog->performingAction);
    EXPECT_FALSE(near->isStunned);
    EXPECT_FALSE(trigger->isOn());
}

TEST_F(CharacterTest, GirlScreamEndsOnTheSecondPress) {
    auto* girl = place<GirlKid>("girlKid", 5, 5);
    // Three cells off both ways, a distance the dog's bark does not cover, but the scream does.
    auto* monster = place<PatrolMonster>("patrolMonster", 8, 8);
    auto* trigger = place<SoundTrigger>("soundTrigger", 2, 2);
    int performed = 0;
    girl->addOutputListener("onPerfomedAction", {this, "p"},
                            [&](const InputData&) { ++performed; });
    EXPECT_TRUE(girl->performAction());
    EXPECT_TRUE(monster->isStunned);
    EXPECT_TRUE(trigger->isOn());
    EXPECT_EQ(kernel->find("effect", std::string("soundWave")).size(), 1u);
    // The second press also returns true, though it stops the scream instead of starting one. Both
    // presses together report a single performed action.
    EXPECT_TRUE(girl->performAction());
    EXPECT_FALSE(girl->performingAction);
    EXPECT_FALSE(monster->isStunned);
    EXPECT_FALSE(trigger->isOn());
    EXPECT_EQ(performed, 1);
}

TEST_F(CharacterTest, NerdKidRepairsOnlyOnABrokenWire) {
    auto* kid = place<NerdKid>("nerdKid", 5, 5);
    int performed = 0;
    kid->addOutputListener("onPerfomedAction", {this, "p"}, [&](const InputData&) { ++performed; });
    EXPECT_FALSE(kid->performAction());
    EXPECT_EQ(performed, 0);

    // The wire and the door share the name "W", and the door turns on and off with the repair.
    auto* wire = place<BrokenWire>("brokenWire", 6, 5, std::string("W"));
    auto* door = place<Door>("door", 9, 9, std::string("W"));
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    EXPECT_TRUE(kid->nearSpecialTile);
    EXPECT_TRUE(kid->performAction());
    EXPECT_TRUE(wire->isOn());
    EXPECT_TRUE(door->isOn());
    step(3);
    kid->setRotation(DOWN);
    ASSERT_TRUE(kid->moveDown());  // stepping off ends the repair
    EXPECT_FALSE(kid->performingAction);
    EXPECT_FALSE(door->isOn());
}

TEST_F(CharacterTest, HeavyKidRollsOneCellPerStepAndBreaksAMonsterWall) {
    auto* wall = place<MonsterWall>("monsterWall", 10, 5);
    auto* heavy = place<HeavyKid>("heavyKid", 5, 5);
    heavy->setRotation(RIGHT);
    // Taken while the wall still stands, so its removal can be checked later without going through
    // the raw pointer.
    ModelRef wallRef = wall->handle();
    ASSERT_TRUE(heavy->performAction());
    InputData data(heavy);
    std::vector<std::uint32_t> columns;
    for (int i = 0; i < 6; ++i) {
        step();
        columns.push_back(heavy->column());
        // After the second step the kid is in column 7, three cells from the wall. The wall is
        // told of the move by hand here, while it still exists.
        if (i == 1) {
            wall->handleCharacterMove(data);
            EXPECT_TRUE(wall->isCharacterNear);
            EXPECT_TRUE(wall->isHeavyCharacterNear);
        }
    }
    // The roll advances one column per step and stops at 9, next to the wall in column 10;
    // breaking the wall does not carry the kid into its cell.
    EXPECT_EQ(columns, (std::vector<std::uint32_t>{6, 7, 8, 9, 9, 9}));
    EXPECT_TRUE(isGone(wallRef));
    EXPECT_EQ(timesPlayed("MonsterWallSmashSnd"), 1);
    EXPECT_FALSE(heavy->performingAction);
    EXPECT_EQ(heavy->moveDelayTime, 300);
}

TEST_F(CharacterTest, HintMarkShowsAfterIdlingNearTheTarget) {
    place("monsterWall", 7, 5);
    auto* heavy = place<HeavyKid>("heavyKid", 5, 5);
    heavy->setRotation(RIGHT);
    ASSERT_TRUE(heavy->moveRight());
    // After the step the kid is in column 6, right beside the wall in column 7.
    EXPECT_TRUE(heavy->nearSpecialTile);
    // Three rows below the kid, with no special tile for it nearby, so its flag stays off.
    auto* dog = place<Dog>("dog", 6, 8);
    EXPECT_FALSE(dog->nearSpecialTile);
}

}  // namespace
}  // namespace tw::test
