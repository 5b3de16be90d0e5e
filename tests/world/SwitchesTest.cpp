/*
 * Tests tiles that switch one another or act on whatever enters their cell: doors, plates, spikes,
 * alarms, locked doors and holes. Tiles are linked by sharing a targetname, so a test places a few
 * under one name, changes one and looks at the others. Switching takes effect within the call,
 * while kills, swallowing and unlocking wait until the test moves the manual clock. For that,
 * frames() runs delayed calls alone, and step() also updates the kernel.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "WorldFixture.h"

namespace tw::test {
namespace {

class SwitchesTest : public WorldFixture {};

// The two lists run in parallel: doorOpen needs an entry for each change in presses, because the
// test reads both with the same index.
struct LogicCase {
    bool isAnd;
    // Plate presses and releases, and the door state after each.
    std::vector<std::pair<int, bool>> presses;  // plate index, press (true) or release
    std::vector<bool> doorOpen;
};

// GoogleTest finds this function by argument lookup and uses it to describe the parameter when it
// prints a case.
void PrintTo(const LogicCase& c, std::ostream* os) {
    *os << (c.isAnd ? "AND" : "toggle");
}

class TriggerLogicTest : public WorldFixture, public ::testing::WithParamInterface<LogicCase> {};

TEST_P(TriggerLogicTest, DoorFollowsItsPlates) {
    const LogicCase& p = GetParam();
    // The logic is chosen in the configure callback, before the door is added to the kernel.
    auto* door = place<Door>("door", 10, 10, std::string("T"), [&](Door& d) { d.isAnd = p.isAnd; });
    PressurePlate* plates[] = {place<PressurePlate>("pressurePlate", 2, 2, std::string("T")),
                               place<PressurePlate>("pressurePlate", 4, 2, std::string("T"))};
    for (std::size_t i = 0; i < p.presses.size(); ++i) {
        auto [plate, press] = p.presses[i];
        press ? plates[plate]->turnOn() : plates[plate]->turnOff();
        // No time passes between change and check, so the door has to follow its plates within the
        // turnOn or turnOff call.
        EXPECT_EQ(door->isOn(), p.doorOpen[i]) << "after change " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logic, TriggerLogicTest,
    ::testing::Values(
        // AND: opens only with both plates pressed, closes when either is released.
        LogicCase{true,
                  {{0, true}, {1, true}, {0, false}, {0, true}, {1, false}},
                  {false, true, false, true, false}},
        // Toggle: every press and every release flips the door.
        LogicCase{
            false, {{0, true}, {1, true}, {0, false}, {1, false}}, {true, false, true, false}}));

TEST_F(SwitchesTest, TriggerableWithoutSwitchesOpensOnFirstTrigger) {
    // No switch carries the name "lonely", so there is nothing whose state could hold the door
    // shut.
    auto* door = place<Door>("door", 1, 1, std::string("lonely"));
    auto* nameless = place<Door>("door", 2, 1);
    InputData data(door);
    door->handleTrigger(data);
    nameless->handleTrigger(data);
    EXPECT_TRUE(door->isOn());
    // The same trigger leaves a door without a targetname closed.
    EXPECT_FALSE(nameless->isOn());
    EXPECT_TRUE(played("DoorOpenSnd"));
}

TEST_F(SwitchesTest, ClosingAClosedDoorPlaysTheSoundAgain) {
    auto* door = place<Door>("door", 1, 1);
    door->turnOff();
    door->turnOff();
    // The sound follows the call and not a change of state, so code that calls turnOff repeatedly
    // repeats the sound too.
    EXPECT_EQ(timesPlayed("DoorCloseSnd"), 2);
}

TEST_F(SwitchesTest, DoorCrushesWhatStandsInItAfter150Ms) {
    // Setting the state in the callback makes the door open from the start, so the block can be
    // put in its cell.
    auto* door = place<Door>("door", 5, 5, std::nullopt, [](Door& d) { d.setIsOn(true); });
    auto* block = place<PushBlock>("pushBlock", 5, 5);
    ModelRef ref = block->handle();
    door->turnOff();
    // The checks at 140 and 160 ms enclose the 150 ms delay; frames() moves in steps of 10 ms.
    frames(140);
    EXPECT_FALSE(block->isDead());
    frames(20);
    EXPECT_TRUE(block->isDead());
    // The block is already dead here, but its removal is checked after a kernel update, which
    // frames() does not run.
    step();
    EXPECT_TRUE(isGone(ref));
    EXPECT_EQ(grid->getDynamicTileAt(5, 5), nullptr);
}

TEST_F(SwitchesTest, ReopeningInTimeSavesTheVictimAndGhostsAreNeverCrushed) {
    auto* door = place<Door>("door", 5, 5, std::nullopt, [](Door& d) { d.setIsOn(true); });
    auto* block = place<PushBlock>("pushBlock", 5, 5);
    door->turnOff();
    frames(100);
    // Reopening comes at 100 ms; the next 100 ms carry the clock past 150, when the kill would
    // have been due.
    door->turnOn();
    frames(100);
    EXPECT_FALSE(block->isDead());

    auto* ghostDoor = place<Door>("door", 8, 8, std::nullopt, [](Door& d) { d.setIsOn(true); });
    auto* ghost = place<GhostMonster>("ghostMonster", 8, 8);
    ghostDoor->turnOff();
    frames(300);
    EXPECT_FALSE(ghost->isDead());
}

TEST_F(SwitchesTest, DelayedKillsDoNothingOnADestroyedLevel) {
    auto* door = place<Door>("door", 5, 5, std::nullopt, [](Door& d) { d.setIsOn(true); });
    auto* block = place<PushBlock>("pushBlock", 5, 5);
    // The shared pointer keeps the block alive through destroy(), so that its state can still be
    // read afterwards.
    ModelPtr held = block->handle().lock();
    door->turnOff();
    // The kill is still pending at this point. TearDown calls destroy() again, so the kernel must
    // accept a second call.
    kernel->destroy();
    frames(300);
    EXPECT_FALSE(held->isDead());
}

TEST_F(SwitchesTest, RisingSpikesKillUnlessTheyDropWithin150Ms) {
    auto* spikes = place<FloorSpikes>("floorSpikes", 3, 3);
    auto* kid = place<NerdKid>("nerdKid", 3, 3);
    int reports = 0;
    // Counting reports whose activator is the kid checks both that the kill is reported and who is
    // named as its victim.
    spikes->addOutputListener("killedSomething", {this, "count"},
                              [&](const InputData& d) { reports += d.activator == kid; });
    spikes->turnOn();
    frames(100);
    spikes->turnOff();
    frames(100);
    EXPECT_FALSE(kid->isDead());
    // The second rise starts a new delay: the 100 ms of the first do not count towards it.
    spikes->turnOn();
    frames(160);
    EXPECT_TRUE(kid->isDead());
    EXPECT_EQ(reports, 1);
    // Up and down are told apart by ear: two rises, one retract.
    EXPECT_EQ(timesPlayed("FloorSpikesOnSnd"), 2);
    EXPECT_EQ(timesPlayed("FloorSpikesOffSnd"), 1);
}

TEST_F(SwitchesTest, SteppingOntoRaisedSpikesKills) {
    // The spikes are up before the kid arrives, so it is the step onto them that starts the delay,
    // not a rise.
    place<FloorSpikes>("floorSpikes", 4, 3, std::nullopt, [](FloorSpikes& s) { s.setIsOn(true); });
    auto* kid = place<NerdKid>("nerdKid", 3, 3);
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());
    frames(160);
    EXPECT_TRUE(kid->isDead());
}

// Range is measured per axis, not as a straight distance. The near monster is 3 columns and 3 rows
// away and is stunned, while the far one, 4 columns away in the same row, is not. The trigger at
// (2, 2) is also 3 away on both axes.
TEST_F(SwitchesTest, SoundAlarmStunsMonstersAndSetsOffTriggersInRange) {
    auto* alarm = place<SoundAlarm>("soundAlarm", 5, 5);
    auto* near = place<PatrolMonster>("patrolMonster", 8, 8);
    auto* far = place<PatrolMonster>("patrolMonster", 9, 5);
    auto* trigger = place<SoundTrigger>("soundTrigger", 2, 2);
    alarm->turnOn();
    EXPECT_TRUE(near->isStunned);
    EXPECT_FALSE(far->isStunned);
    EXPECT_TRUE(trigger->isOn());
    EXPECT_EQ(kernel->find("effect", std::string("soundWave")).size(), 1u);
    EXPECT_TRUE(played("SoundAlarmSnd"));
    // Switching the alarm off undoes both effects at once, with no step in between.
    alarm->turnOff();
    EXPECT_FALSE(near->isStunned);
    EXPECT_FALSE(trigger->isOn());
}

// An alarm in toggle logic that sets off a sound trigger of its own name hears that change
// while it toggles; counting it again would flip the alarm forever.
TEST_F(SwitchesTest, ToggleAlarmSettingOffItsOwnTriggerSettles) {
    auto* plate = place<PressurePlate>("pressurePlate", 1, 1, std::string("T"));
    auto* alarm = place<SoundAlarm>("soundAlarm", 5, 5, std::string("T"),
                                    [](SoundAlarm& a) { a.isAnd = false; });
    auto* trigger = place<SoundTrigger>("soundTrigger", 6, 5, std::string("T"));
    plate->turnOn();
    // The press turns the alarm on, the alarm turns on the trigger, and the trigger's change comes
    // back to the alarm under the name "T". Ignoring that echo leaves both on.
    EXPECT_TRUE(alarm->isOn());
    EXPECT_TRUE(trigger->isOn());
    plate->turnOff();
    EXPECT_FALSE(alarm->isOn());
    EXPECT_FALSE(trigger->isOn());
}

// Door, prisoner and key share the name "girlKid", which ties them together. The kid starts one
// cell left of the key, so a single move to the right picks it up.
class LockedDoorTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        door = place<LockedDoor>("lockedDoor", 5, 5, std::string("girlKid"));
        prisoner = place<GirlKid>("girlKid", 5, 7, std::string("girlKid"),
                                  [](GirlKid& g) { g.isLocked = true; });
        prisoner->addOutputListener("onUnlock", {this, "unlock"},
                                    [this](const InputData& d) { freedBy = d.activator; });
        key = place<Key>("key", 1, 1, std::string("girlKid"));
        kid = place<NerdKid>("nerdKid", 0, 1);
        // The door is removed after opening, so the test keeps a handle with which it can ask
        // whether the door is gone without touching the raw pointer.
        doorRef = door->handle();
    }
    LockedDoor* door = nullptr;
    GirlKid* prisoner = nullptr;
    Key* key = nullptr;
    NerdKid* kid = nullptr;
    Model* freedBy = nullptr;
    ModelRef doorRef;
};

TEST_F(LockedDoorTest, KeyThenAboveOpensAndFreesTheCharacter) {
    kid->setRotation(RIGHT);
    ASSERT_TRUE(kid->moveRight());  // onto the key
    // What the kernel keeps is the key's targetname, and the door is matched by that.
    EXPECT_EQ(kernel->keys, (std::vector<std::string>{"girlKid"}));
    EXPECT_TRUE(key->isDead());
    EXPECT_TRUE(played("KeySnd"));
    kid->setToGridPos(4, 5);  // beside the door: nothing
    EXPECT_FALSE(door->isOn());
    kid->setToGridPos(5, 4);  // directly above
    EXPECT_TRUE(door->isOn());
    EXPECT_TRUE(played("LockedDoorOpenSnd"));
    // Ten steps make 1000 ms, just short of the unlocking.
    step(10);
    EXPECT_TRUE(prisoner->isLocked);
    step(1);  // 1100 ms
    EXPECT_FALSE(prisoner->isLocked);
    // The prisoner is told that the door freed it, not the kid who brought the key.
    EXPECT_EQ(freedBy, door);
    step();
    EXPECT_TRUE(isGone(doorRef));
    EXPECT_EQ(grid->getStaticTileAt(5, 5), nullptr);
}

TEST_F(LockedDoorTest, WithoutTheKeyNothingOpensAndNamelessKeysStay) {
    auto* nameless = place<Key>("key", 8, 8);
    kid->setToGridPos(8, 8);
    EXPECT_FALSE(nameless->isDead());
    // With the key this cell does open the door, as the next test shows, so here the missing key
    // is what keeps it shut.
    kid->setToGridPos(5, 6);  // below the door, no key yet
    EXPECT_FALSE(door->isOn());
}

TEST_F(LockedDoorTest, UnlockingCountsAsAnOnSwitch) {
    auto* gate = place<Door>("door", 12, 12, std::string("girlKid"));
    // Adding the name directly stands in for picking up a key.
    kernel->keys.push_back("girlKid");
    kid->setToGridPos(5, 6);
    EXPECT_TRUE(door->isOn());
    // The gate has the same name as the locked door and opens with it, as it would for a plate.
    EXPECT_TRUE(gate->isOn());
}

class HoleTest : public WorldFixture {};

TEST_F(HoleTest, SwallowsTheTileEvenIfItSteppedOn) {
    auto* hole = place<Hole>("hole", 5, 5);
    auto* monster = place<PatrolMonster>("patrolMonster", 4, 5, std::nullopt, [](PatrolMonster& m) {
        // The list is emptied before the monster is added, because the test needs the move onto
        // the hole to succeed.
        m.occupiedClassnames = std::make_shared<StringList>();
    });
    int reports = 0;
    hole->addOutputListener("killedSomething", {this, "count"},
                            [&](const InputData&) { ++reports; });
    ModelRef ref = monster->handle();
    monster->setRotation(RIGHT);
    ASSERT_TRUE(monster->moveRight());
    frames(50);
    monster->setToGridPos(6, 5);  // and on, within the 150 ms
    // This brings the total to 170 ms since the step onto the hole, past the 150 ms delay.
    frames(120);
    EXPECT_EQ(reports, 1);
    // Unlike a crushed block, the monster is gone without a kernel update.
    EXPECT_TRUE(isGone(ref));
    EXPECT_EQ(grid->getDynamicTileAt(6, 5), nullptr);
    EXPECT_EQ(timesPlayed("HoleAnimSnd"), 1);
    EXPECT_TRUE(kernel->find("effect").empty());  // removed, not killed
}

TEST_F(HoleTest, TwoCallsSwallowOnce) {
    auto* hole = place<Hole>("hole", 5, 5);
    place<PushBlock>("pushBlock", 5, 5);
    int reports = 0;
    hole->addOutputListener("killedSomething", {this, "count"},
                            [&](const InputData&) { ++reports; });
    InputData data(hole);
    hole->handleCharacterMove(data);
    frames(50);
    // The second call arrives 50 ms into the first one's delay. The 300 ms that follow would cover
    // a delay started by either call, so a double swallow would show up in the counts.
    hole->handleCharacterMove(data);
    frames(300);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(timesPlayed("HoleAnimSnd"), 1);
}

TEST_F(HoleTest, CollectibleKeepsItsSavedFrameAndLeavesItsEffect) {
    Bundle save;
    save.putUtfString("classname", std::string("collectible"));
    save.putDouble("x", 2);
    save.putDouble("y", 3);
    save.putInt("frame", 7);
    ModelPtr model = kernel->create("collectible", std::nullopt, nullptr, false);
    model->restore(save);
    kernel->add(model);
    auto* c = dynamic_cast<Collectible*>(model.get());
    // Adding the model must not replace the restored frame with a newly picked one.
    EXPECT_EQ(c->frame, 7);
    EXPECT_EQ(c->column(), 2u);
    EXPECT_EQ(grid->getStaticTileAt(2, 3), c);
    // Fifty fresh collectibles sample the default frame, which has to stay within 1 to 12.
    for (int i = 0; i < 50; ++i) {
        int f = place<Collectible>("collectible", 10, 10)->frame;
        EXPECT_GE(f, 1);
        EXPECT_LE(f, 12);
    }
    c->kill();
    EXPECT_EQ(kernel->find("effect", std::string("collectiblePickup")).size(), 1u);
}

}  // namespace
}  // namespace tw::test
