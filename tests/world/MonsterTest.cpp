/*
 * Runs the monsters through the kernel's fixed steps of 100 ms and checks where they stand, whom
 * they target and which sounds and effects they cause. The patrol monster follows a direction
 * table, the genie and the ghost pursue a target, and the bull waits for a character in line,
 * charges and slams. Exact step counts are part of the expectations, so a change to a delay or to
 * the order of updates shows up here. Models that may be removed during a test are followed
 * through a ModelRef, as their plain pointers may no longer be valid.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "WorldFixture.h"

namespace tw::test {
namespace {

// One row of the direction table: how the monster starts, which cells around it are walled, and
// the cell and facing expected after its first step. Type 0 turns clockwise, 1 counter-clockwise,
// and the table expects 2 and 7 alike to go back and forth.
struct PatrolCase {
    const char* name;
    int patrolType;
    int facing;
    std::vector<GridPoint> walls;
    GridPoint expected;
    int expectedFacing;
};

// GoogleTest finds this overload by argument lookup and prints the case name in failure messages
// in place of the raw bytes.
void PrintTo(const PatrolCase& c, std::ostream* os) {
    *os << c.name;
}

class PatrolTest : public WorldFixture, public ::testing::WithParamInterface<PatrolCase> {};

// The monster stands at (5, 5); its first step comes on the fifth free kernel step.
TEST_P(PatrolTest, FirstStepFollowsTheDirectionTable) {
    const PatrolCase& p = GetParam();
    for (const GridPoint& w : p.walls) place("wall", w.column, w.row);
    auto* monster =
        place<PatrolMonster>("patrolMonster", 5, 5, std::nullopt, [&](PatrolMonster& m) {
            m.patrolType = p.patrolType;
            m.setRotation(p.facing);
        });
    // Four steps must leave the monster in place, so that an early move is caught as well as a
    // missing one.
    step(4);
    EXPECT_EQ(monster->column(), 5u);
    EXPECT_EQ(monster->row(), 5u);
    step();
    EXPECT_EQ((GridPoint{monster->column(), monster->row()}), p.expected);
    EXPECT_EQ(monster->facing(), p.expectedFacing);
}

// Rows grow downward, so DOWN from (5, 5) leads to (5, 6). Types 0 and 1 try ahead, then their own
// turn, then the other turn, then back. Facing UP with (5, 4) and (6, 5) walled, the clockwise
// monster has lost ahead and right and so goes left to (4, 5). Back and forth knows just ahead and
// back; with both walled it stays and keeps its facing.
INSTANTIATE_TEST_SUITE_P(
    Patrol, PatrolTest,
    ::testing::Values(
        PatrolCase{"ClockwiseAheadFree", 0, RIGHT, {}, {6, 5}, RIGHT},
        PatrolCase{"ClockwiseWallAheadTurnsDown", 0, RIGHT, {{6, 5}}, {5, 6}, DOWN},
        PatrolCase{"CounterClockwiseWallAheadTurnsUp", 1, RIGHT, {{6, 5}}, {5, 4}, UP},
        PatrolCase{"ClockwiseFacingDownTurnsLeft", 0, DOWN, {{5, 6}}, {4, 5}, LEFT},
        PatrolCase{"ClockwiseOnlyTheOtherTurn", 0, UP, {{5, 4}, {6, 5}}, {4, 5}, LEFT},
        PatrolCase{"ClockwiseDeadEndGoesBack", 0, LEFT, {{4, 5}, {5, 4}, {5, 6}}, {6, 5}, RIGHT},
        PatrolCase{"BackForthDeadEndReverses", 2, RIGHT, {{6, 5}}, {4, 5}, LEFT},
        PatrolCase{"BackForthBoxedInStays", 2, RIGHT, {{6, 5}, {4, 5}}, {5, 5}, RIGHT},
        PatrolCase{"OtherTypesBehaveAsBackForth", 7, UP, {{5, 4}}, {5, 6}, DOWN}));

class MonsterTest : public WorldFixture {};

TEST_F(MonsterTest, PatrolKillsByEnteringAndTheCellStaysEmptyAfterTheRemoval) {
    auto* kid = place<NerdKid>("nerdKid", 6, 5);
    auto* monster = place<PatrolMonster>("patrolMonster", 5, 5);
    ModelRef kidRef = kid->handle();
    step(5);
    EXPECT_EQ(monster->column(), 6u);
    // The reference is tested first, so that kid is not touched once it has been removed.
    EXPECT_TRUE(kidRef.lock() == nullptr || kid->isDead());
    step();
    EXPECT_TRUE(isGone(kidRef));
    // The monster stands in this cell, yet the dynamic layer is empty there: the kid shared the
    // cell, and its removal cleared it.
    EXPECT_EQ(grid->getDynamicTileAt(6, 5), nullptr);
    EXPECT_EQ(monster->column(), 6u);
    EXPECT_EQ(kernel->find("effect", std::string("characterDeath")).size(), 1u);
}

TEST_F(MonsterTest, PatrolStepsAtItsOwnPaceAndStunStopsIt) {
    auto* monster = place<PatrolMonster>("patrolMonster", 0, 5);
    step(5);
    EXPECT_EQ(monster->column(), 1u);
    step(4);
    EXPECT_EQ(monster->column(), 1u);
    step(1);  // 500 ms later
    EXPECT_EQ(monster->column(), 2u);
    monster->stun();
    step(10);
    EXPECT_EQ(monster->column(), 2u);
    // The stun outlasted the 500 ms delay, so the monster moves on the very next step and doesn't
    // wait for a new delay.
    monster->unstun();
    step(1);
    EXPECT_EQ(monster->column(), 3u);
}

TEST_F(MonsterTest, ChaserIgnoresSneakyAndUnreachableCharacters) {
    place<NerdKid>("nerdKid", 7, 7);  // sneaky
    // The walls close off (7, 5) on its four sides. Both characters are within range 3 of (5, 5),
    // so distance can't be why the genie sleeps on.
    build({
        "..........",
        "..........",
        "..........",
        "..........",
        ".......#..",
        "......#.#.",
        ".......#..",
    });
    place<Dog>("dog", 7, 5);  // boxed in, two cells from the genie
    auto* genie = place<GenieMonster>("genieMonster", 5, 5);
    EXPECT_TRUE(genie->isSleeping());
    // Calling the handler directly makes the genie look again after its own creation, and the
    // answer has to stay the same.
    InputData data(genie);
    genie->handleCharacterMove(data);
    EXPECT_TRUE(genie->isSleeping());
    step(10);
    EXPECT_EQ(genie->column(), 5u);
    EXPECT_FALSE(played("ChaseMonsterWakeSnd"));
}

// Several routes are equally short; the search's open-list rule sends the genie right
// first, where a down-first ordering would send it down.
TEST_F(MonsterTest, ChaserWakesAndTakesTheSearchsRoute) {
    // The dog is placed before the genie, which has its target on creation, before a single step
    // has run.
    auto* dog = place<Dog>("dog", 7, 7);
    auto* genie = place<GenieMonster>("genieMonster", 5, 5);
    EXPECT_EQ(genie->target(), dog);
    EXPECT_TRUE(played("ChaseMonsterWakeSnd"));
    step();
    EXPECT_EQ((GridPoint{genie->column(), genie->row()}), (GridPoint{6, 5}));
    step(6);
    EXPECT_EQ((GridPoint{genie->column(), genie->row()}), (GridPoint{6, 6}));
    // The target is followed beyond range 3.
    dog->setToGridPos(15, 6);
    step(6);
    EXPECT_EQ(genie->target(), dog);
    EXPECT_EQ(genie->column(), 7u);
}

TEST_F(MonsterTest, BarkStunKeepsTheTargetAndItsEndSearchesAgain) {
    auto* girl = place<GirlKid>("girlKid", 8, 5);
    auto* genie = place<GenieMonster>("genieMonster", 5, 5);
    ASSERT_EQ(genie->target(), girl);
    // At this point the dog is nearer than the girl, but a target once taken is kept until the
    // genie searches again.
    auto* dog = place<Dog>("dog", 4, 4);
    ASSERT_TRUE(dog->performAction());
    EXPECT_TRUE(genie->isStunned);
    // The bark lasts 300 ms, so after two steps the genie is still stunned, and the third releases
    // it.
    step(2);
    EXPECT_EQ(genie->column(), 5u);
    EXPECT_EQ(genie->target(), girl);
    step(1);  // the bark ends
    EXPECT_FALSE(genie->isStunned);
    EXPECT_EQ(genie->target(), dog);  // the scan meets the dog's column first
}

TEST_F(MonsterTest, GhostWalksThroughWallsAndSurvivesSpikesAndDoors) {
    // The wall stands between ghost and dog, so the ghost can reach column 6 in one step only by
    // entering the wall's cell.
    place("wall", 6, 5);
    auto* spikes = place<FloorSpikes>("floorSpikes", 6, 5);
    (void)spikes;
    auto* dog = place<Dog>("dog", 8, 5);
    auto* ghost = place<GhostMonster>("ghostMonster", 5, 5);
    EXPECT_EQ(ghost->target(), dog);
    step();
    EXPECT_EQ(ghost->column(), 6u);
    // Fresh spikes are placed under the ghost and switched on, with enough frames for them to act.
    // The direct kill below then shows that the ghost refuses death from other causes too.
    auto* onSpikes = place<FloorSpikes>("floorSpikes", 6, 5);
    onSpikes->turnOn();
    frames(200);
    EXPECT_FALSE(ghost->isDead());
    ghost->kill();
    EXPECT_FALSE(ghost->isDead());
}

TEST_F(MonsterTest, BullPrefersTheColumnAndStartsOnTheNextStep) {
    place<Dog>("dog", 9, 5);
    place<GirlKid>("girlKid", 5, 9);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    // Both characters are in line, the dog along the row and the girl along the column. The first
    // step merely turns the bull and sets it running; the second moves it one cell.
    step();
    EXPECT_TRUE(bull->isRunning);
    EXPECT_EQ(bull->facing(), DOWN);
    EXPECT_EQ(bull->row(), 5u);
    step();
    EXPECT_EQ(bull->row(), 6u);
}

TEST_F(MonsterTest, ClosedDoorsHideCharactersFromTheBull) {
    place<Door>("door", 7, 5);
    place<Dog>("dog", 9, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    step(3);
    EXPECT_FALSE(bull->isRunning);
}

TEST_F(MonsterTest, BullSlamsIntoADoorClosingAheadAndLooksAgainAfterTheSlam) {
    // The door starts open so that the bull can see the dog through it. It must close after the
    // charge has begun, as a closed door would keep the bull idle.
    auto* door = place<Door>("door", 7, 5, std::nullopt, [](Door& d) { d.setIsOn(true); });
    place<Dog>("dog", 9, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    step();
    ASSERT_TRUE(bull->isRunning);
    step();
    EXPECT_EQ(bull->column(), 6u);
    door->turnOff();
    step();
    EXPECT_TRUE(bull->isSlammed);
    EXPECT_FALSE(bull->isRunning);
    EXPECT_EQ(bull->column(), 6u);
    // The step of the slam counts toward the 1500 ms, so 1 + 13 steps leave it slammed and the
    // fifteenth ends it.
    step(13);
    EXPECT_TRUE(bull->isSlammed);
    step();  // 1500 ms of slam
    EXPECT_FALSE(bull->isSlammed);
    // Reopening the door gives the bull a clear view again; one step is enough for it to start.
    door->turnOn();
    step();
    EXPECT_TRUE(bull->isRunning);
}

TEST_F(MonsterTest, StunReturnsTheBullToIdle) {
    place<Dog>("dog", 9, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    step(2);
    ASSERT_TRUE(bull->isRunning);
    EXPECT_TRUE(bull->movingh);
    // The stun has to clear the movement flag along with the running state, or the bull couldn't
    // start again after unstun.
    bull->stun();
    EXPECT_FALSE(bull->isRunning);
    EXPECT_FALSE(bull->isSlammed);
    EXPECT_FALSE(bull->movingh);
    step(3);
    EXPECT_EQ(bull->column(), 6u);
    bull->unstun();
    step();
    EXPECT_TRUE(bull->isRunning);
}

TEST_F(MonsterTest, ChaserFallsAsleepWhenItsTargetIsGone) {
    auto* dog = place<Dog>("dog", 8, 5);
    auto* genie = place<GenieMonster>("genieMonster", 5, 5);
    ASSERT_EQ(genie->target(), dog);
    // Removal takes the dog away without a death, so the genie has to notice by itself that its
    // target no longer exists.
    kernel->remove(dog);
    step();
    EXPECT_TRUE(genie->isSleeping());
    EXPECT_EQ(genie->column(), 5u);
}

TEST_F(MonsterTest, RunningBullBreaksAMonsterWall) {
    auto* wall = place<MonsterWall>("monsterWall", 6, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    ModelRef wallRef = wall->handle();
    bull->setRotation(RIGHT);
    // There is no character to charge at, so the run is started by hand after the bull is turned
    // to the wall.
    bull->run();
    step();
    EXPECT_TRUE(bull->isSlammed);
    step();
    EXPECT_TRUE(isGone(wallRef));
    EXPECT_EQ(kernel->find("effect", std::string("monsterWallDeath")).size(), 1u);
}

// Each turn of a bull's charge is heard once: the start, the wall it breaks, the slam.
TEST_F(MonsterTest, TheBullsChargeSmashAndSlamAreEachHeardOnce) {
    place<MonsterWall>("monsterWall", 6, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    bull->setRotation(RIGHT);
    bull->run();
    bull->run();  // already charging: no second snort
    EXPECT_EQ(timesPlayed("BullChargeSnd"), 1);
    EXPECT_FALSE(played("BullSlamSnd"));
    // One step brings both sounds, since the bull stands right beside the wall; the three steps
    // after it must add nothing.
    step();
    EXPECT_EQ(timesPlayed("MonsterWallSmashSnd"), 1);
    EXPECT_EQ(timesPlayed("BullSlamSnd"), 1);
    step(3);
    EXPECT_EQ(timesPlayed("BullSlamSnd"), 1);
    EXPECT_EQ(timesPlayed("BullChargeSnd"), 1);
    for (const auto& [name, volume] : sounds) {
        EXPECT_DOUBLE_EQ(volume, 0.5) << name;
    }
}

// Stunned once, heard once: a second bark at a dazed monster adds no sound.
TEST_F(MonsterTest, AStunIsHeardWhenItLandsOnly) {
    auto* patrol = place<PatrolMonster>("patrolMonster", 5, 5);
    auto* bull = place<BullMonster>("bullMonster", 9, 9);
    patrol->stun();
    patrol->stun();
    EXPECT_EQ(timesPlayed("MonsterStunSnd"), 1);
    bull->stun();
    // The count runs over both monsters: one from the patrol monster, whose second stun was
    // silent, and one from the bull. After unstun a new stun is heard again and makes three.
    EXPECT_EQ(timesPlayed("MonsterStunSnd"), 2);
    patrol->unstun();
    patrol->stun();
    EXPECT_EQ(timesPlayed("MonsterStunSnd"), 3);
}

TEST_F(MonsterTest, ChargingBullFallsIntoAHole) {
    auto* hole = place<Hole>("hole", 6, 5);
    auto* bull = place<BullMonster>("bullMonster", 5, 5);
    std::string fallen;
    // The listener copies the classname at once, because the bull is removed before the
    // comparison. It captures a local by reference, so the hole must not report after this test's
    // body ends.
    hole->addOutputListener("killedSomething", {this, "fall"},
                            [&](const InputData& d) { fallen = d.activator->classname(); });
    ModelRef ref = bull->handle();
    bull->setRotation(RIGHT);
    bull->run();
    step();
    // The hole doesn't stop the charge: the bull enters the cell first, and the frames that follow
    // let the fall finish.
    EXPECT_EQ(bull->column(), 6u);
    frames(160);
    EXPECT_EQ(fallen, "bullMonster");
    EXPECT_TRUE(isGone(ref));
}

struct NearCase {
    const char* name;
    const char* classname;
    GridPoint cell;
    bool active;  // rolling heavy kid or running bull
    bool near;
    bool heavy;
};

void PrintTo(const NearCase& c, std::ostream* os) {
    *os << c.name;
}

class MonsterWallNearTest : public WorldFixture, public ::testing::WithParamInterface<NearCase> {};

TEST_P(MonsterWallNearTest, ChoosesItsPicture) {
    const NearCase& p = GetParam();
    auto* wall = place<MonsterWall>("monsterWall", 10, 5);
    Tile* who = place(p.classname, p.cell.column, p.cell.row);
    // The flag is set directly, so the kid counts as rolling without leaving its cell. The casts
    // give null for other classes, which then stay as placed.
    if (auto* heavy = dynamic_cast<HeavyKid*>(who); heavy && p.active)
        heavy->performingAction = true;
    if (auto* bull = dynamic_cast<BullMonster*>(who); bull && p.active) bull->run();
    InputData data(wall);
    wall->handleCharacterMove(data);
    EXPECT_EQ(wall->isCharacterNear, p.near);
    EXPECT_EQ(wall->isHeavyCharacterNear, p.heavy);
}

// The wall at (10, 5) also covers column 11, so range 3 reaches from column 7 to 14: a dog at (14,
// 8) is near, one at (15, 5) isn't. A heavy kid counts as heavy only while rolling. Among the
// monsters shown, a running bull counts as near and heavy, a patrol monster as neither.
INSTANTIATE_TEST_SUITE_P(
    Near, MonsterWallNearTest,
    ::testing::Values(NearCase{"DogLeft", "dog", {7, 5}, false, true, false},
                      NearCase{"DogBeyondTheRightCell", "dog", {14, 8}, false, true, false},
                      NearCase{"DogTooFar", "dog", {15, 5}, false, false, false},
                      NearCase{"HeavyKidIdle", "heavyKid", {8, 5}, false, true, false},
                      NearCase{"HeavyKidRolling", "heavyKid", {8, 5}, true, true, true},
                      NearCase{"BullRunning", "bullMonster", {10, 8}, true, true, true},
                      NearCase{
                          "PatrolMonsterIsIgnored", "patrolMonster", {9, 5}, false, false, false}));

}  // namespace
}  // namespace tw::test
