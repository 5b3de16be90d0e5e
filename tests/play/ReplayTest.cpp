// Replays: the log's stored form, the best run kept per level (shorter runs replace it,
// longer ones do not), the loss counter that makes the pause menu offer the level's
// solution, and watching a log, which plays to the win from the log alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PlayFixture.h"
#include "platform/KeyCodes.h"
#include "platform/store/MemoryStore.h"
#include "play/ReplayLog.h"
#include "play/ReplayStore.h"

namespace tw::test {

namespace {

// Fills in what key events need. Clicks and choices also carry x and y or a classname, which the
// caller sets on the returned action.
PlayAction action(std::uint64_t ms, PlayAction::Kind kind, std::uint32_t code = 0) {
    PlayAction a;
    a.ms = ms;
    a.kind = kind;
    a.keyCode = code;
    return a;
}

// Builds a run with a frame every 16 ms whose last frame falls exactly on ms. For 9000 the loop
// stops at 8992 and 9000 is added as a short last step; 7008 is 438 times 16 and needs no extra
// frame.
ReplayLog logOfLength(std::uint64_t ms) {
    ReplayLog log;
    for (std::uint64_t t = 0; t <= ms; t += 16) log.frames.push_back(t);
    if (log.frames.back() != ms) log.frames.push_back(ms);
    log.actions.push_back(action(32, PlayAction::Kind::Down, 39));
    return log;
}

// Puts a memory store in place for one test and takes it away after.
class StoreFixture : public ::testing::Test {
  protected:
    // use() hands back the store it replaces, and the fixture owns that one until TearDown puts it
    // back. Runs and losses recorded in one test thus do not reach the next.
    void SetUp() override {
        previous_ = ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME));
    }
    void TearDown() override { ReplayStore::use(std::move(previous_)); }

  private:
    std::unique_ptr<LocalStore> previous_;
};

}  // namespace

TEST(ReplayLogForm, KeepsFramesInputAndTheIntroducedMonsterThroughItsStoredForm) {
    ReplayLog log;
    // The gaps are 0, 16, 17, 16, 16, 16 and 119, counting the first frame from zero. Stored as
    // pairs of gap and count, the three 16s in a row become [16,3], while the earlier 16 stays on
    // its own because a 17 follows it.
    log.frames = {0, 16, 33, 49, 65, 81, 200};
    log.actions = {action(16, PlayAction::Kind::Down, 39), action(49, PlayAction::Kind::Up, 39),
                   action(65, PlayAction::Kind::Press, 32)};
    PlayAction click = action(81, PlayAction::Kind::Click);
    click.x = 250.5;
    click.y = 120;
    log.actions.push_back(click);
    PlayAction choose = action(81, PlayAction::Kind::Choose);
    choose.classname = "bigKid";
    log.actions.push_back(choose);
    log.actions.push_back(action(200, PlayAction::Kind::Pause));
    log.actions.push_back(action(200, PlayAction::Kind::Resume));
    log.introduced = "chaseMonster";
    log.callsBeforeUpdate = true;

    const nlohmann::json stored = log.toJson();
    // Equal gaps are stored as one run.
    EXPECT_EQ(stored["frames"], nlohmann::json::parse("[[0,1],[16,1],[17,1],[16,3],[119,1]]"));
    // Going through dump and parse checks the text that would be stored, not just the JSON object
    // in memory.
    auto back = ReplayLog::fromJson(nlohmann::json::parse(stored.dump()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->frames, log.frames);
    // Comparing the scripts compares all seven actions at once, with their times, keys, click
    // position and chosen character.
    EXPECT_EQ(back->script(), log.script());
    EXPECT_EQ(back->introduced, "chaseMonster");
    EXPECT_TRUE(back->callsBeforeUpdate);
    EXPECT_EQ(back->script(),
              "16 down right\n49 up right\n65 press space\n81 click 250.5 120\n"
              "81 choose bigKid\n200 pause\n200 resume\n");
}

// Each text is valid JSON with the wrong content: an array, an object without fields, a run
// without its count, an input that is not a string, a negative count and an unknown action. All
// must give an empty result instead of an exception or half a log.
TEST(ReplayLogForm, RefusesWhatItDidNotWrite) {
    for (const char* text :
         {"[]", "{}", R"({"frames": [[16]], "input": ""})", R"({"frames": [], "input": 3})",
          R"({"frames": [[16, -1]], "input": ""})", R"({"frames": [], "input": "5 fly away"})"}) {
        EXPECT_FALSE(ReplayLog::fromJson(nlohmann::json::parse(text)).has_value()) << text;
    }
}

// Frames lie on multiples of 16, so cutting at 250 leaves 240 as the last one, and the duration
// follows that frame rather than the cut. The key release at 300 goes, and the press at 32 stays.
TEST(ReplayLogForm, TruncatingDropsLaterFramesAndInput) {
    ReplayLog log = logOfLength(400);
    log.actions.push_back(action(300, PlayAction::Kind::Up, 39));
    log.truncate(250);
    EXPECT_EQ(log.durationMs(), 240u);
    ASSERT_EQ(log.actions.size(), 1u);
    EXPECT_EQ(log.actions[0].ms, 32u);
}

using BestRuns = StoreFixture;

// A run has to be strictly shorter to replace the kept one, so the second 9000 is refused.
TEST_F(BestRuns, TheShortestWinningRunIsKeptAndLongerOnesAreIgnored) {
    struct Case {
        std::uint64_t ms;
        bool kept;
        std::uint64_t best;
    };
    const Case cases[] = {{9000, true, 9000},
                          {12000, false, 9000},
                          {9000, false, 9000},
                          {7008, true, 7008},
                          {7040, false, 7008}};
    // The rows share one store and depend on their order: each is judged against the best left by
    // those before it.
    for (const auto& c : cases) {
        EXPECT_EQ(ReplayStore::recordWin(4, logOfLength(c.ms)), c.kept) << c.ms;
        EXPECT_EQ(ReplayStore::bestRunMs(4), c.best) << c.ms;
    }
    auto best = ReplayStore::bestRun(4);
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->durationMs(), 7008u);
    // Each level keeps its own; levels that are not built in keep none.
    EXPECT_FALSE(ReplayStore::hasBestRun(5));
    // Levels 39 and -1 lie outside the built-in ones, so even a first win is refused there.
    EXPECT_FALSE(ReplayStore::recordWin(39, logOfLength(100)));
    EXPECT_FALSE(ReplayStore::recordWin(-1, logOfLength(100)));
    // Nothing but the replays' own keys is written.
    auto* store = dynamic_cast<MemoryStore*>(ReplayStore::store());
    // The cast reaches the counters that only the memory store offers. A null result would mean
    // that the fixture's store is not the one in use.
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->name(), "TarrowindReplays");
    EXPECT_EQ(store->size(), 1u);
    EXPECT_TRUE(store->contains("best"));
    // Two of the five wins on level 4 were kept, 9000 and 7008, and each was flushed once. Refused
    // wins write nothing.
    EXPECT_EQ(store->flushCount(), 2);
}

using BestRunDay = StoreFixture;

TEST_F(BestRunDay, TheDayOfTheKeptRunIsKeptWithItAndOnlyThen) {
    EXPECT_FALSE(ReplayStore::bestRunDate(4));
    ASSERT_TRUE(ReplayStore::recordWin(4, logOfLength(9000), "2026-12-20"));
    EXPECT_EQ(ReplayStore::bestRunDate(4), "2026-12-20");
    // A slower win keeps the old run and its day; a faster one brings its own.
    EXPECT_FALSE(ReplayStore::recordWin(4, logOfLength(9500), "2026-12-21"));
    EXPECT_EQ(ReplayStore::bestRunDate(4), "2026-12-20");
    ASSERT_TRUE(ReplayStore::recordWin(4, logOfLength(8000), "2026-12-22"));
    EXPECT_EQ(ReplayStore::bestRunDate(4), "2026-12-22");
    // The run still plays back with the day beside it.
    ASSERT_TRUE(ReplayStore::bestRun(4).has_value());
    EXPECT_EQ(ReplayStore::bestRun(4)->durationMs(), 8000u);
    // Today is a day in the same form.
    const std::string today = ReplayStore::today();
    ASSERT_EQ(today.size(), 10u);
    EXPECT_EQ(today[4], '-');
    EXPECT_EQ(today[7], '-');
}

// A missing or malformed day must not cost the player the run: its time still counts, and only the
// date comes back empty.
TEST_F(BestRunDay, RunsKeptWithoutADayOrWithAStrangeOneShowNone) {
    ReplayLog log = logOfLength(5000);
    nlohmann::json entry = log.toJson();
    entry["ms"] = 5000;
    // The entry is copied into the object, so the dates given to it afterwards do not reach level
    // 3. That level stays without a day, level 6 gets free text and level 7 a number.
    nlohmann::json best = {{"3", entry}};
    entry["date"] = "yesterday, or so";
    best["6"] = entry;
    entry["date"] = 20261224;
    best["7"] = entry;
    // Written straight to the store, past recordWin, to plant records in these odd forms.
    ReplayStore::store()->set("best", best);
    for (int level : {3, 6, 7}) {
        EXPECT_EQ(ReplayStore::bestRunMs(level), 5000u) << level;
        EXPECT_FALSE(ReplayStore::bestRunDate(level)) << level;
    }
}

using Losses = StoreFixture;

// recordLoss returns the level's new count, and the offer begins when it reaches 2. Counts are
// kept per level, so level 8 stays at 0, and level 39, which is not built in, counts nothing.
TEST_F(Losses, TheSolutionIsOfferedFromTheSecondLossOfABuiltInLevel) {
    // The offer needs a solution to show, so its presence is checked before the losses are
    // counted.
    ASSERT_TRUE(ReplayStore::solution(7).has_value());
    EXPECT_FALSE(ReplayStore::offersSolution(7));
    EXPECT_EQ(ReplayStore::recordLoss(7), 1);
    EXPECT_FALSE(ReplayStore::offersSolution(7));
    EXPECT_EQ(ReplayStore::recordLoss(7), 2);
    EXPECT_TRUE(ReplayStore::offersSolution(7));
    EXPECT_EQ(ReplayStore::losses(7), 2);
    EXPECT_EQ(ReplayStore::losses(8), 0);
    EXPECT_FALSE(ReplayStore::offersSolution(8));
    EXPECT_EQ(ReplayStore::recordLoss(39), 0);
    EXPECT_FALSE(ReplayStore::offersSolution(39));
}

class Watching : public PlayFixture {
  protected:
    void startLevel(int level) {
        play = std::make_unique<HeadlessPlay>();
        ASSERT_TRUE(play->startBuiltIn(level, HeadlessPlay::seasonedPlayer())) << play->error();
    }
    // Frames until the play ends (or a minute passes).
    void runUntilEnded() {
        // Steps of 16 ms stop the play close to its end, before the win dialog's delay has run
        // out, so a test can look at the moment between. The minute is measured on the play's own
        // clock, not from the call.
        while (play->outcome() == "playing" && play->timeMs() < 60000) {
            play->runTo(play->timeMs() + 16);
        }
    }
};

TEST_F(Watching, APlayedLossCountsAndTheSecondOffersTheSolution) {
    startLevel(0);
    EXPECT_FALSE(game().canWatchSolution());
    game().end(false);
    EXPECT_EQ(ReplayStore::losses(0), 1);
    EXPECT_FALSE(game().canWatchSolution());  // and not once the play has ended
    // Taken as plain JSON before the play is dropped, so the loss can be carried into the next
    // play's store.
    const nlohmann::json kept = ReplayStore::store()->values();
    play.reset();
    // The next play of the level, on the same store as in the game, loses again.
    startLevel(0);
    // The first loss is put back after the level has started, and the next loss then makes two.
    // This works because the count is looked up in the store when it is asked for.
    ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME, kept));
    EXPECT_FALSE(game().canWatchSolution());
    play->runTo(500);
    game().end(false);
    EXPECT_EQ(ReplayStore::losses(0), 2);
    play.reset();
    startLevel(0);
    // The counts are kept under the level number written as a string, here two losses for level 0.
    ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME,
                                                   nlohmann::json{{"losses", {{"0", 2}}}}));
    EXPECT_TRUE(game().canWatchSolution());
    EXPECT_FALSE(ReplayStore::hasBestRun(0));
}

// A level started from bytes is not a built-in one, so two losses recorded under level 0 must not
// make it offer that level's solution.
TEST_F(Watching, AnEditorLevelNeverOffersTheSolution) {
    start({{"dog", 1, 1, "start"}, {"collectible", 5, 5}});
    ReplayStore::recordLoss(0);
    ReplayStore::recordLoss(0);
    EXPECT_FALSE(game().canWatchSolution());
    EXPECT_FALSE(game().watchSolution());
}

// Covers the whole round: a real play is left at 1000 ms for the solution, the solution wins, and
// after the win delay the same level begins again as a real play.
TEST_F(Watching, TheSolutionPlaysToTheWinThenTheLevelStartsAgainForReal) {
    startLevel(2);
    // Two losses are what it takes for watchSolution to accept.
    ReplayStore::recordLoss(2);
    ReplayStore::recordLoss(2);
    play->runTo(1000);
    ASSERT_TRUE(game().watchSolution());
    EXPECT_TRUE(game().isWatching());
    runUntilEnded();
    EXPECT_EQ(play->outcome(), "won");
    // Watching changes no progress and keeps no run.
    EXPECT_FALSE(ReplayStore::hasBestRun(2));
    EXPECT_FALSE(DBManager::hasDialogBox());
    // Two frames past the delay after which a real win shows its dialog. A watched solution
    // restarts the level at that point instead.
    play->runTo(play->timeMs() + Game::WIN_DIALOG_DELAY_MS + 32);
    EXPECT_FALSE(game().isWatching());
    EXPECT_EQ(play->outcome(), "playing");
    EXPECT_FALSE(game().reported());
    // The game's play time begins again with the restart while the headless clock runs on, so a
    // small value proves that the level is new.
    EXPECT_LE(game().playTimeMs(), 64u);
}

TEST_F(Watching, TheKeptBestRunPlaysToTheWinAndThenLeaves) {
    // A win played for real is kept...
    nlohmann::json kept;
    {
        startLevel(3);
        // Feeding the solution's actions to an ordinary play makes this a real win, which is kept.
        // Watching the same solution would keep nothing.
        play->setActions(ReplayStore::solution(3)->actions);
        runUntilEnded();
        ASSERT_EQ(play->outcome(), "won");
        ASSERT_TRUE(ReplayStore::hasBestRun(3));
        kept = ReplayStore::store()->values();
        play.reset();
    }
    // ...and watched from the store alone.
    play = std::make_unique<HeadlessPlay>();
    ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME, kept));
    auto best = ReplayStore::bestRun(3);
    ASSERT_TRUE(best.has_value());
    ASSERT_TRUE(play->startWatching(3, HeadlessPlay::seasonedPlayer(), *best));
    runUntilEnded();
    EXPECT_EQ(play->outcome(), "won");
    // Equal times show that the watched run won on the same frame as the recorded one, not merely
    // that it won.
    EXPECT_EQ(game().playTimeMs(), best->durationMs());
    // Runs on past the win until the game reports. A watched best run reports quit and not
    // complete, so it does not count as finishing the level.
    play->run();
    EXPECT_TRUE(sawLine("event gameEvent_quit"));
    EXPECT_FALSE(sawLine("event gameEvent_complete"));
}

TEST_F(Watching, ARunKeptInTheGameLoopsFrameOrderPlaysToTheWinToo) {
    nlohmann::json kept;
    {
        play = std::make_unique<HeadlessPlay>();
        // The order is chosen before the level starts, so the whole recording is made in it. The
        // log notes it as callsBeforeUpdate being false, and the watching play below uses the same
        // order.
        play->useGameLoopOrder();
        ASSERT_TRUE(play->startBuiltIn(3, HeadlessPlay::seasonedPlayer()));
        play->setActions(ReplayStore::solution(3)->actions);
        runUntilEnded();
        ASSERT_EQ(play->outcome(), "won");
        kept = ReplayStore::store()->values();
        play.reset();
    }
    play = std::make_unique<HeadlessPlay>();
    play->useGameLoopOrder();
    ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME, kept));
    auto best = ReplayStore::bestRun(3);
    ASSERT_TRUE(best.has_value());
    EXPECT_FALSE(best->callsBeforeUpdate);
    ASSERT_TRUE(play->startWatching(3, HeadlessPlay::seasonedPlayer(), *best));
    runUntilEnded();
    EXPECT_EQ(play->outcome(), "won");
    // A difference in order between recording and watching could shift what happens on a frame, so
    // the time of the win is compared as well.
    EXPECT_EQ(game().playTimeMs(), best->durationMs());
}

TEST_F(Watching, AnyKeyButPauseLeavesTheWatch) {
    play = std::make_unique<HeadlessPlay>();
    ASSERT_TRUE(play->startWatching(3, HeadlessPlay::seasonedPlayer(), *ReplayStore::solution(3)));
    play->runTo(1000);
    const std::uint64_t before = game().playTimeMs();
    // The first press pauses the watched run and the second resumes it. Neither counts as a key
    // that leaves.
    script("1016 press p\n1500 press p\n");
    play->runTo(1400);
    // Paused: the run stands still.
    EXPECT_EQ(game().playTimeMs(), before + 16);
    EXPECT_FALSE(sawLine("event"));
    play->runTo(1600);
    EXPECT_TRUE(game().isWatching());
    // A letter with no part in the pause stands for any other key and ends the watch with a quit.
    play->stage().keyDown(KeyCode::letter('X'));
    play->runTo(1632);
    EXPECT_TRUE(sawLine("event gameEvent_quit"));
}

TEST_F(Watching, ThePauseMenuOffersTheSolutionFromTheSecondLoss) {
    // The order of the counts matters: the play made last, with 2 losses, is the one still running
    // after the loop, and its menu has the button that is pressed below.
    for (int losses : {0, 1, 2}) {
        play.reset();
        play = std::make_unique<HeadlessPlay>();
        ReplayStore::use(std::make_unique<MemoryStore>(
            ReplayStore::STORE_NAME, nlohmann::json{{"losses", {{"5", losses}}}}));
        ASSERT_TRUE(play->startBuiltIn(5, HeadlessPlay::seasonedPlayer()));
        script("512 press p\n");
        play->runTo(600);
        ASSERT_TRUE(hud().isPauseMenuVisible());
        EXPECT_EQ(hud().isWatchSolutionOffered(), losses >= 2) << losses << " losses";
    }
    auto menu = hud().getChild<Container>("pause_mc");
    auto button = menu->getChildByName(Hud::WATCH_SOLUTION_NAME);
    ASSERT_NE(button, nullptr);
    const Rect box = button->stageBounds();
    // The press goes through the stage at the centre of the button, as a real pointer would, so it
    // also needs the button to be visible and within reach.
    play->stage().pointerMove(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerDown(box.x + box.width / 2, box.y + box.height / 2);
    play->stage().pointerUp(box.x + box.width / 2, box.y + box.height / 2);
    play->runTo(632);
    EXPECT_TRUE(game().isWatching());
    runUntilEnded();
    EXPECT_EQ(play->outcome(), "won");
}

// A bare Game is put on the stage without starting a level. With no run kept for level 6,
// initWatchingBestRun has to refuse and leave the game uninitialised, not half set up.
TEST_F(Watching, NothingToWatchWithoutAKeptRun) {
    play = std::make_unique<HeadlessPlay>();
    auto game = std::make_shared<Game>();
    play->stage().addChild(game);
    Player player = HeadlessPlay::seasonedPlayer();
    EXPECT_FALSE(game->initWatchingBestRun(player, 6));
    EXPECT_FALSE(game->initialised());
    // The stage was given a share of the game, so it is taken off again before the test ends.
    play->stage().removeChild(*game);
}

}  // namespace tw::test
