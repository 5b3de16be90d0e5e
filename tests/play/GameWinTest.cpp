// The win and loss rules of a level play, end to end on small levels: collectibles, locked
// characters freed by keys and locked doors, the character panel, deaths, and the dialogs
// that follow each outcome after their pause.
#include "PlayFixture.h"

namespace tw::test {
namespace {

// Dog at (1,5); a key and a locked door (above (3,5)) that free the locked big kid "kid".
std::vector<TileRecord> lockedKidLevel(bool withCollectible) {
    // The key, the locked door and the kid share the target name "kid", and that name ties them
    // together. The dog, the key and the later collectible lie on row 5, so a script needs only
    // the right key to reach them.
    std::vector<TileRecord> tiles = {
        {"dog", 1, 5, "start"},
        {"key", 2, 5, "kid"},
        {"lockedDoor", 3, 4, "kid"},
        {"bigKid", 3, 2, "kid", {{"isLocked", true}}},
    };
    // At column 5 the collectible lies past the key (column 2) and the door (column 3). A dog that
    // stops under the door leaves it alone, while one that keeps walking takes it.
    if (withCollectible) tiles.push_back({"collectible", 5, 5});
    return tiles;
}

// Runs frames until the condition holds, at most `limitMs` of play time.
template <class F>
bool runUntil(HeadlessPlay& play, F condition, std::uint64_t limitMs = 20000) {
    // The condition is tested before the time, so one that already holds returns true without
    // running a frame. The limit is compared with the total play time, not the time since this
    // call, so several calls in one test share the same 20000 ms.
    while (!condition()) {
        if (play.timeMs() > limitMs) return false;
        play.frame();
    }
    return true;
}

class GameWin : public PlayFixture {};

// Walks over five collectibles in a row and follows the win through its whole course: the sounds,
// the HUD, the pause, the dialog and the step to the next level.
TEST_F(GameWin, LastCollectibleWinsAndTheDialogFollowsAfterItsPause) {
    // The first and last collectibles carry their own frames, 3 and 7. The objective icon is
    // expected on frame 7 at the end, which is the frame of the last one picked up.
    start({{"dog", 1, 1, "start"},
           {"collectible", 2, 1, std::nullopt, {}, {{"frame", 3}}},
           {"collectible", 3, 1},
           {"collectible", 4, 1},
           {"collectible", 5, 1},
           {"collectible", 6, 1, std::nullopt, {}, {{"frame", 7}}}});
    EXPECT_EQ(hudClip("objective_mc")->currentFrame(), 1);
    EXPECT_FALSE(hudClip("key_mc")->visible());
    script("2200 down right\n");
    ASSERT_TRUE(runUntil(*play, [&] { return game().ended(); }));
    const std::uint64_t endedAt = play->timeMs();
    EXPECT_TRUE(game().won());
    EXPECT_EQ(game().collected(), 5);
    // "Collectible" + the count so far, at most 4, + "Snd".
    EXPECT_EQ(timesPlayed("Collectible1Snd"), 1);
    EXPECT_EQ(timesPlayed("Collectible2Snd"), 1);
    EXPECT_EQ(timesPlayed("Collectible3Snd"), 1);
    // The five pickups give counts 1, 2, 3, 4 and 5. The last is capped to 4, so this sound plays
    // twice and the others once.
    EXPECT_EQ(timesPlayed("Collectible4Snd"), 2);
    auto objective = hud().getChild<MovieClip>("objective_mc");
    EXPECT_EQ(objective->getChild<TextField>("totalLeft_txt")->text(), "0");
    EXPECT_EQ(objective->getChild<MovieClip>("collectible_mc")->currentFrame(), 7);
    EXPECT_TRUE(game().paused());
    // The characters are held as plain model pointers, so each is cast to reach isEnding.
    for (const auto& model : game().characters()) {
        EXPECT_TRUE(dynamic_cast<Character*>(model.get())->isEnding);
    }

    // The dialog is due 2100 ms after the end. At 2060 ms neither it nor its sound may have come,
    // and below it must appear between 2100 and 2120 ms, which leaves 20 ms for the frame step.
    ASSERT_TRUE(runUntil(*play, [&] { return play->timeMs() >= endedAt + 2060; }));
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_EQ(timesPlayed("LevelSuccessSnd"), 0);
    ASSERT_TRUE(runUntil(*play, [&] { return DBManager::hasDialogBox(); }));
    EXPECT_GE(play->timeMs(), endedAt + 2100);
    EXPECT_LE(play->timeMs(), endedAt + 2100 + 20);
    EXPECT_EQ(timesPlayed("LevelSuccessSnd"), 1);

    // The action key goes on to the next level.
    script(std::to_string(play->timeMs() + 20) + " press space\n");
    // The press is scripted 20 ms ahead because script times are absolute play times. Running 100
    // ms on takes the play past it.
    play->runTo(play->timeMs() + 100);
    EXPECT_EQ(events, std::vector<std::string>{"gameEvent_complete"});
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_FALSE(GameInput::initialized());
}

// Freeing the kid is only half of the goal here: with one collectible left the level must go on,
// and the win comes with that pickup.
TEST_F(GameWin, FreedCharacterWithCollectiblesLeftWinsOnlyWithTheLastCollectible) {
    start(lockedKidLevel(true));
    EXPECT_EQ(hudClip("objective_mc")->currentFrame(), 2);  // free the big kid
    EXPECT_TRUE(hudClip("key_mc")->visible());
    EXPECT_EQ(hudClip("key_mc")->currentFrame(), 1);
    // Walk onto the key and under the locked door, wait there until the kid is free.
    script("2200 down right\n2700 up right\n");
    // The right key is held from 2200 to 2700 ms, which leaves the dog under the door and short of
    // the collectible at column 5.
    ASSERT_TRUE(runUntil(*play, [&] { return !character("bigKid")->isLocked; }));
    EXPECT_TRUE(sawLine("picked-up key kid"));
    EXPECT_EQ(hudClip("key_mc")->currentFrame(), 2);
    // The key plays the collectible sound with the count so far. Nothing has been collected yet,
    // so the number in the name is 0.
    EXPECT_EQ(timesPlayed("Collectible0Snd"), 1);
    EXPECT_TRUE(sawLine("freed bigKid"));
    // Another second of play shows that the win is not merely delayed after the freeing.
    play->runTo(play->timeMs() + 1000);
    EXPECT_FALSE(game().ended());

    script(std::to_string(play->timeMs() + 20) + " down right\n");
    ASSERT_TRUE(runUntil(*play, [&] { return game().ended(); }));
    EXPECT_TRUE(game().won());
    EXPECT_TRUE(sawLine("picked-up collectible"));
}

// The reverse order of the test above: the collectible comes first, and the win has to wait for
// the kid.
TEST_F(GameWin, LastCollectibleWithACharacterLockedWinsOnlyWhenHeIsFreed) {
    start(lockedKidLevel(true));
    script("2200 down right\n");
    // The right key is never released, so the dog runs on past the door column and reaches the
    // collectible while the kid is still locked.
    ASSERT_TRUE(runUntil(*play, [&] { return game().collected() == 1; }));
    EXPECT_TRUE(character("bigKid")->isLocked);
    EXPECT_FALSE(game().ended());
    ASSERT_TRUE(runUntil(*play, [&] { return game().ended(); }));
    EXPECT_TRUE(game().won());
    EXPECT_FALSE(character("bigKid")->isLocked);
}

// With no collectible in the level, freeing the kid completes it, but this player has not met the
// kid yet. The panel comes first and holds back the win until it is closed.
TEST_F(GameWin, FirstFreeingOfACharacterShowsItsPanelAndTheWinFollowsItsClosing) {
    Player player = playerWithout({"bigKid"});
    start(lockedKidLevel(false), player);
    script("2200 down right\n2700 up right\n");
    ASSERT_TRUE(runUntil(*play, [&] { return !character("bigKid")->isLocked; }));
    EXPECT_TRUE(hud().isCharacterPanelVisible());
    EXPECT_EQ(hudClip("character_mc")->currentFrameLabel(), "bigKid");
    EXPECT_TRUE(game().paused());
    EXPECT_FALSE(game().ended());
    // The unlock is recorded as soon as the kid is freed, while the panel is still open.
    EXPECT_TRUE(play->player().hasUnlockedCharacter("bigKid"));

    // A second passes without input: time alone neither closes the panel nor ends the game.
    play->runTo(play->timeMs() + 1000);
    EXPECT_FALSE(game().ended());
    script(std::to_string(play->timeMs() + 20) + " press space\n");
    // The press comes at +20 ms, so 60 ms is enough for it to close the panel and for the win to
    // follow.
    play->runTo(play->timeMs() + 60);
    EXPECT_FALSE(hud().isCharacterPanelVisible());
    EXPECT_TRUE(game().ended());
    EXPECT_TRUE(game().won());
}

// The same level and walk as the test before, but with the fixture's default player. No panel
// opens, so the win is already there when the loop sees the kid free.
TEST_F(GameWin, FreeingACharacterAlreadyMetWinsAtOnce) {
    start(lockedKidLevel(false));
    script("2200 down right\n2700 up right\n");
    ASSERT_TRUE(runUntil(*play, [&] { return !character("bigKid")->isLocked; }));
    EXPECT_FALSE(hud().isCharacterPanelVisible());
    EXPECT_TRUE(game().ended());
    EXPECT_TRUE(game().won());
}

// A patrol monster walking left along the dog's row.
std::vector<TileRecord> monsterLevel() {
    // The collectible at (8,8) lies off the dog's row and stays uncollected, so the only ending
    // these tests meet is the loss.
    return {{"dog", 1, 1, "start"},
            {"patrolMonster", 4, 1, std::nullopt, {}, {{"patrolType", 2}}, 2.0},
            {"collectible", 8, 8}};
}

// No input is scripted: the dog stays where it starts and the monster comes to it. The loss dialog
// is due after 1500 ms, sooner than the 2100 ms of a win.
TEST_F(GameWin, ACharacterKilledLosesAndTheLossDialogFollows) {
    start(monsterLevel());
    ASSERT_TRUE(runUntil(*play, [&] { return game().ended(); }));
    const std::uint64_t endedAt = play->timeMs();
    EXPECT_FALSE(game().won());
    EXPECT_TRUE(sawLine("left-level dog"));
    ASSERT_TRUE(runUntil(*play, [&] { return DBManager::hasDialogBox(); }));
    EXPECT_GE(play->timeMs(), endedAt + 1500);
    EXPECT_LE(play->timeMs(), endedAt + 1500 + 20);
    EXPECT_EQ(timesPlayed("GameOverSnd"), 1);
    EXPECT_EQ(play->outcome(), "lost");
}

// The key goes down 200 ms after the loss, well inside the 1500 ms pause. Running to 3000 ms
// passes the moment the dialog was due, which proves it was cancelled and not just late.
TEST_F(GameWin, TheActionKeyBeforeTheLossDialogAlreadyRestartsAndNoDialogFollows) {
    start(monsterLevel());
    ASSERT_TRUE(runUntil(*play, [&] { return game().ended(); }));
    script(std::to_string(play->timeMs() + 200) + " press space\n");
    play->runTo(play->timeMs() + 3000);
    EXPECT_EQ(events, std::vector<std::string>{"gameEvent_reset"});
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_EQ(timesPlayed("GameOverSnd"), 0);
}

// Nothing left to collect must not count as a win when there was nothing to begin with. The dog
// walks for 800 ms so that moving gets its chance to trigger one.
TEST_F(GameWin, ALevelWithNothingToCollectOrFreeIsNeverWon) {
    start({{"dog", 1, 1, "start"}, {"wall", 5, 5}});
    script("2200 down right\n3000 up right\n");
    play->run(8000);
    EXPECT_EQ(play->outcome(), "playing");
    EXPECT_FALSE(game().ended());
}

}  // namespace
}  // namespace tw::test
