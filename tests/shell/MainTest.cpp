/*
 * Drives the whole shell with the events its screens would report and checks which screen comes
 * next, what the player's record holds, how often it is stored and which music plays. A typical
 * test starts the shell on a chosen record, sends events, lets the transition settle and then
 * looks at the state. The rules for winning, skipping and closing are tables of cases with one
 * body each, and flush counts are taken as differences so that only the step under test counts.
 * Further tests cover the editor, the cover that slides between screens, input that arrives during
 * a transition, and levels, messages and settings that come from outside the built-in game.
 */
#include "shell/Main.h"

#include <filesystem>
#include <memory>

#include "ScratchStores.h"
#include "platform/KeyCodes.h"
#include "platform/display/TextField.h"
#include "platform/store/LocalStore.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "play/ReplayStore.h"
#include "shell/Global.h"
#include "shell/ShellTestSupport.h"
#include "shell/screens/EndScreen.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/MainMenuScreen.h"
#include "shell/screens/StoryScreen.h"
#include "ui/DBManager.h"

namespace tw::testing {
namespace {

// Used in the lists for progressRecord, where the position is the level index. Levels past the end
// of a list are locked: after {C, N}, level 2 is L.
constexpr int L = Player::LEVEL_LOCKED;
constexpr int C = Player::LEVEL_COMPLETED;
constexpr int N = Player::LEVEL_NEW;
constexpr int S = Player::LEVEL_SKIPPED;

// Counts lines that contain the text, so a line holding it twice still counts once and a longer
// message around it matches as well.
int countPrinted(const std::vector<std::string>& output, const std::string& text) {
    return static_cast<int>(std::count_if(output.begin(), output.end(), [&](const auto& line) {
        return line.find(text) != std::string::npos;
    }));
}

// Key down and key up together, so that a second call is a new press and not a key still held.
void pressSpace(Stage& stage) {
    stage.keyDown(KeyCode::SPACE);
    stage.keyUp(KeyCode::SPACE);
}

// Sends the click through the stage instead of dispatching it on the object, so a click that is
// blocked on its way stays without effect. The point is the middle of the bounds: x = 100 with
// width 40 gives 120.
void clickCentre(Stage& stage, const DisplayObject& object) {
    Rect r = object.stageBounds();
    double x = r.x + r.width / 2, y = r.y + r.height / 2;
    stage.pointerMove(x, y);
    stage.pointerDown(x, y);
    stage.pointerUp(x, y);
}

// ---- Start-up ----

TEST_F(ShellTest, StartUpOpensTheStoreLoadsAndShowsTheMenu) {
    start(progressRecord({C, N}));

    EXPECT_EQ(openedStore, "Tarrowind");
    EXPECT_EQ(Global::storeName(), "Tarrowind");
    EXPECT_TRUE(shell->player().isLevelCompleted(0));
    EXPECT_TRUE(shell->player().isLevelNew(1));
    EXPECT_EQ(state(), Main::MENU);
    ASSERT_NE(shell->menu(), nullptr);
    // The current screen is the last child, so it is drawn above anything else in the shell.
    EXPECT_EQ(shell->getChildIndex(*shell->currentScreen()), shell->numChildren() - 1);
    EXPECT_EQ(stage->scaleMode(), Stage::ScaleMode::ShowAll);
    EXPECT_NE(Main::myad(), nullptr);
    EXPECT_FALSE(advertising->banners.empty()) << "the menu asks the shell's advert service";
    EXPECT_TRUE(DebugTools::console().hasCommand("cs"));

    // Both iterators point into the same vector, so comparing them compares the order in which the
    // lines were printed.
    auto loading = std::find(output.begin(), output.end(), "loading save...");
    auto loaded = std::find(output.begin(), output.end(), "save loaded.");
    ASSERT_NE(loading, output.end());
    EXPECT_LT(loading, loaded);
    EXPECT_TRUE(printed("Screen: menu"));

    ASSERT_EQ(startsOf(Main::MAIN_MENU_MUSIC), 1);
    EXPECT_NE(mixer.starts().front().options.loops, 0) << "looping";
    EXPECT_DOUBLE_EQ(volumeOf(Main::MAIN_MENU_MUSIC), 1.0);
}

TEST_F(ShellTest, WithoutAStoredRecordThePlayerStartsAllLocked) {
    start();
    // All 39 levels count as locked, the first one included. It takes the reset on PLAY to open
    // level 0, which brings the count down to 38.
    EXPECT_EQ(shell->player().totalLockedLevels(), 39);
    EXPECT_EQ(state(), Main::MENU);
}

TEST_F(ShellTest, AStoreThatCannotBeReadIsAnnouncedOnceAndNothingIsSaved) {
    // Set before start(), because the shell announces the warning while it starts up.
    readOnlyStoreWarning = "store 'Tarrowind': cannot read Tarrowind.json: Permission denied";
    start(progressRecord({C, N}));
    // The reason is printed once and also shown in a single dialog, which stays until its OK
    // button is clicked.
    EXPECT_EQ(countPrinted(output, "Permission denied"), 1);
    ASSERT_TRUE(DBManager::hasDialogBox());
    ASSERT_EQ(DBManager::manager()->dialogs().size(), 1u);
    auto dialog = DBManager::manager()->dialogs().front();
    auto* graphic = dynamic_cast<Container*>(dialog->graphic().get());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->getChild<TextField>("title_txt")->text(), "PROGRESS NOT SAVED");
    runFor(500);
    clickCentre(*stage, *graphic->getChild<DisplayObject>("ok_btn"));
    runFor(100);
    EXPECT_FALSE(DBManager::hasDialogBox());

    goToLevels();
    playLevel(1);
    // A win with the store unreadable: the player in memory moves on, but no record is flushed and
    // no second dialog appears.
    reportWin(false);
    settle();
    EXPECT_TRUE(shell->player().isLevelCompleted(1)) << "play goes on in memory";
    EXPECT_TRUE(memoryStore()->flushed().empty());
    EXPECT_FALSE(DBManager::hasDialogBox()) << "said once, not at every save";
}

TEST_F(ShellTest, AReadableStoreShowsNoNotice) {
    start(progressRecord({C, N}));
    EXPECT_FALSE(DBManager::hasDialogBox());
}

// ---- The main menu ----

TEST_F(ShellTest, FirstRunPlaysTheFirstStoryThenOffersOneLevel) {
    start();
    report(GameEvent::PLAY);

    // Reset and saved before the story starts.
    ASSERT_TRUE(lastFlushedRecord().is_object());
    EXPECT_EQ(lastFlushedRecord()["levels"][0], N);
    EXPECT_EQ(lastFlushedRecord()["levels"][1], L);
    // The reset hands out the dog as well as opening level 0.
    EXPECT_TRUE(shell->player().hasUnlockedCharacter("dog"));

    settle();
    ASSERT_EQ(state(), Main::STORY1);
    // The two themes are exclusive here: the story stops the menu theme, and the level select
    // stops the story's and starts the menu's again.
    EXPECT_FALSE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));
    EXPECT_TRUE(SoundEngine::isPlaying(Main::CUTSCENE_MUSIC));

    StoryScreen* story = shell->story();
    ASSERT_NE(story, nullptr);
    // One press for each page; the last has no page left to turn to and ends the story. The
    // pointer is still good for the loop's final check, because a screen lives until the cover has
    // closed over it, about 300 ms, and only 100 ms pass here.
    for (int page = 0; page < story->totalFrames(); ++page) {
        pressSpace(*stage);
        runFor(100);
    }
    settle();
    ASSERT_EQ(state(), Main::LEVELS);
    EXPECT_FALSE(SoundEngine::isPlaying(Main::CUTSCENE_MUSIC));
    EXPECT_TRUE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));
    // The buttons show what the reset left: level 0 can be played, level 1 is locked.
    EXPECT_EQ(shell->levels()->levelButton(0)->currentFrame(), LevelSelectScreen::FRAME_NEW);
    EXPECT_EQ(shell->levels()->levelButton(1)->currentFrame(), LevelSelectScreen::FRAME_LOCKED);
}

struct MenuPlayCase {
    const char* name;
    std::vector<int> levels;
    const char* expectedState;
    // Whether PLAY is expected to wipe the record first. A reset saves exactly once, so it also
    // fixes the expected number of flushes.
    bool resets;
};

class MenuPlayTest : public ShellTest, public ::testing::WithParamInterface<MenuPlayCase> {};

TEST_P(MenuPlayTest, OneOpenLevelReplaysTheStoryTwoGoStraightToTheLevels) {
    const MenuPlayCase& c = GetParam();
    start(progressRecord(c.levels));
    const int flushesBefore = flushes();
    report(GameEvent::PLAY);
    settle();
    EXPECT_EQ(state(), c.expectedState);
    EXPECT_EQ(flushes() - flushesBefore, c.resets ? 1 : 0);
    if (c.resets) {
        // Holds for the {C} case too: the one completed level is new again after the reset.
        EXPECT_TRUE(shell->player().isLevelNew(0));
        EXPECT_EQ(shell->player().totalLockedLevels(), 38);
    } else {
        // Without a reset the first level keeps the state it started with, completed or skipped.
        EXPECT_EQ(shell->player().levels()[0], c.levels[0]);
    }
}

// What decides is how many levels are open. With one, {N} or {C}, PLAY resets and shows the first
// story. With two, {C, N} or {S, N}, it leaves the record alone and goes to the level select, so a
// skipped level counts as open.
INSTANTIATE_TEST_SUITE_P(
    Shell, MenuPlayTest,
    ::testing::Values(MenuPlayCase{"FirstLevelNew", {N}, Main::STORY1, true},
                      MenuPlayCase{"FirstLevelCompletedOnly", {C}, Main::STORY1, true},
                      MenuPlayCase{"TwoOpen", {C, N}, Main::LEVELS, false},
                      MenuPlayCase{"SkippedAndNew", {S, N}, Main::LEVELS, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, ClearingTheSavesResetsAndStoresButStaysOnTheMenu) {
    start(progressRecord({C, C, S, N}));
    MainMenuScreen* menu = shell->menu();
    report(GameEvent::RESET);

    // Checked before any frame runs: the reset is done within the event and asks for no
    // transition.
    EXPECT_FALSE(shell->fadingToState());
    EXPECT_TRUE(shell->player().isLevelNew(0));
    EXPECT_TRUE(shell->player().isLevelLocked(1));
    EXPECT_EQ(lastFlushedRecord()["levels"][0], N);
    // Level 2 was skipped before the reset and is locked in the stored record after it.
    EXPECT_EQ(lastFlushedRecord()["levels"][2], L);
    auto resetting = std::find(output.begin(), output.end(), "reseting...");
    ASSERT_NE(resetting, output.end());
    EXPECT_LT(resetting, std::find(output.begin(), output.end(), "reset."));
    settle();
    EXPECT_EQ(state(), Main::MENU);
    // The same pointer as before, so the menu was neither left nor rebuilt.
    EXPECT_EQ(shell->menu(), menu);
}

// ---- Menu, level select and music ----

TEST_F(ShellTest, MenuAndLevelSelectShareTheMenuThemeWithoutRestart) {
    start(progressRecord({C, N}));
    report(GameEvent::PLAY);
    settle();
    ASSERT_EQ(state(), Main::LEVELS);
    report(GameEvent::BACK);
    settle();
    ASSERT_EQ(state(), Main::MENU);
    report(GameEvent::PLAY);
    settle();
    ASSERT_EQ(state(), Main::LEVELS);

    // One start over four screens, from menu to level select and through both again, so the theme
    // played on instead of being stopped and begun anew.
    EXPECT_EQ(startsOf(Main::MAIN_MENU_MUSIC), 1);
    EXPECT_TRUE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));
    EXPECT_DOUBLE_EQ(volumeOf(Main::MAIN_MENU_MUSIC), 1.0);
}

TEST_F(ShellTest, ChoosingALevelFadesTheMenuThemeAndFadesTheGameMusicInToHalf) {
    start(progressRecord({C, N}));
    goToLevels();
    report(GameEvent::PLAY, EventParams::make({{"level", 1}}));
    // Looked at before settle(), because the theme fades while the transition runs and has stopped
    // by the time it is over.
    EXPECT_TRUE(SoundEngine::findSoundObject(Main::MAIN_MENU_MUSIC)->isFading());
    settle();

    ASSERT_EQ(state(), Main::GAME);
    EXPECT_EQ(shell->levelIndex(), 1);
    ASSERT_NE(shell->game(), nullptr);
    EXPECT_TRUE(shell->game()->initialised());
    EXPECT_EQ(shell->game()->levelIndex(), 1);
    EXPECT_FALSE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));
    EXPECT_EQ(startsOf(Main::IN_GAME_MUSIC), 1);
    // The volume is reached by a fade, so it is compared with a tolerance instead of exactly.
    EXPECT_NEAR(volumeOf(Main::IN_GAME_MUSIC), 0.5, 1e-9);
}

// ---- Winning a level ----

struct WinCase {
    const char* name;
    nlohmann::json record;
    int level;
    // Sent with the win: true when the player leaves for the level select, false when the next
    // level is wanted.
    bool leave;
    const char* expectedState;
    // Checked on the shell even when no game is showing. Winning new level 1 moves the index to 2
    // although the player leaves.
    int expectedLevelIndex;
    bool saves;
    // The states expected afterwards, by level index.
    std::vector<std::pair<int, int>> expectedLevels;
};

class WinTest : public ShellTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(WinTest, FollowsTheProgressRules) {
    const WinCase& c = GetParam();
    start(c.record);
    goToLevels();
    playLevel(c.level);
    // Taken once the level is running, so saves made on the way there do not count.
    const int flushesBefore = flushes();
    reportWin(c.leave);
    // Compared here and again after settle(): the save happens with the report, and the transition
    // adds no second one.
    EXPECT_EQ(flushes() - flushesBefore, c.saves ? 1 : 0) << "saved before the transition";
    settle();

    EXPECT_EQ(state(), c.expectedState);
    EXPECT_EQ(shell->levelIndex(), c.expectedLevelIndex);
    EXPECT_EQ(flushes() - flushesBefore, c.saves ? 1 : 0);
    for (auto [index, levelState] : c.expectedLevels) {
        EXPECT_EQ(shell->player().levelState(index), levelState) << "level " << index;
        // Only a case that saves has a flushed record to look into; for the others the player in
        // memory is all there is to check.
        if (c.saves) {
            EXPECT_EQ(lastFlushedRecord()["levels"][index], levelState);
        }
    }
    if (state() == Main::GAME) {
        EXPECT_EQ(shell->game()->levelIndex(), c.expectedLevelIndex);
    }
}

// Winning new level 1 of {C, N} completes it, opens level 2 and moves the index to 2. Winning a
// completed level changes nothing and leads to the level select. A skipped level becomes
// completed, with the index left where it was. Once all levels are completed and the ending has
// not been played, a win leads to the second story, and that saves even for a level completed
// before. With level 4 still skipped, winning level 38 moves the index to 39, one past the last,
// and ends at the level select.
INSTANTIATE_TEST_SUITE_P(Shell, WinTest,
                         ::testing::Values(WinCase{"NewLevelThenNext",
                                                   progressRecord({C, N}),
                                                   1,
                                                   false,
                                                   Main::GAME,
                                                   2,
                                                   true,
                                                   {{1, C}, {2, N}}},
                                           WinCase{"NewLevelThenLeave",
                                                   progressRecord({C, N}),
                                                   1,
                                                   true,
                                                   Main::LEVELS,
                                                   2,
                                                   true,
                                                   {{1, C}, {2, N}}},
                                           WinCase{"CompletedLevelSavesNothing",
                                                   progressRecord({C, N}),
                                                   0,
                                                   false,
                                                   Main::LEVELS,
                                                   0,
                                                   false,
                                                   {{0, C}, {1, N}}},
                                           WinCase{"SkippedLevelCompletesEvenTheLastOne",
                                                   allCompletedBut({{5, S}}),
                                                   5,
                                                   false,
                                                   Main::LEVELS,
                                                   5,
                                                   true,
                                                   {{5, C}}},
                                           WinCase{"SkippedLevelAmongOthers",
                                                   progressRecord({C, S, N}),
                                                   1,
                                                   false,
                                                   Main::LEVELS,
                                                   1,
                                                   true,
                                                   {{1, C}, {2, N}}},
                                           WinCase{"LastNewLevelPlaysTheEnding",
                                                   allCompletedBut({{38, N}}),
                                                   38,
                                                   false,
                                                   Main::STORY2,
                                                   38,
                                                   true,
                                                   {{38, C}}},
                                           WinCase{"AllDoneEndingNotPlayed",
                                                   allCompletedBut({}),
                                                   3,
                                                   false,
                                                   Main::STORY2,
                                                   3,
                                                   true,
                                                   {{3, C}}},
                                           WinCase{"NoLevelAfterTheLast",
                                                   allCompletedBut({{4, S}, {38, N}}),
                                                   38,
                                                   false,
                                                   Main::LEVELS,
                                                   39,
                                                   true,
                                                   {{38, C}, {4, S}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, EndingIsRecordedBeforeTheSecondStoryThenEndThenMenu) {
    // Level 38 is the last and the only one not completed, so winning it makes the ending due.
    start(allCompletedBut({{38, N}}));
    goToLevels();
    playLevel(38);
    reportWin(false);
    // Read before settle(): the ending counts as played from the moment the win is reported, not
    // from the end of the story.
    EXPECT_EQ(lastFlushedRecord()["playedEnding"], true);
    EXPECT_EQ(state(), Main::GAME) << "the game ends only when the cover is over it";
    settle();
    ASSERT_EQ(state(), Main::STORY2);
    EXPECT_TRUE(shell->player().playedEnding());
    EXPECT_FALSE(SoundEngine::isPlaying(Main::IN_GAME_MUSIC));
    EXPECT_TRUE(SoundEngine::isPlaying(Main::CUTSCENE_MUSIC));

    report(GameEvent::COMPLETE);
    settle();
    ASSERT_EQ(state(), Main::END);
    EXPECT_EQ(startsOf(Main::CUTSCENE_MUSIC), 1) << "the end screen keeps the story's music";
    EXPECT_TRUE(SoundEngine::isPlaying(Main::CUTSCENE_MUSIC));

    report(GameEvent::COMPLETE);
    settle();
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_FALSE(SoundEngine::isPlaying(Main::CUTSCENE_MUSIC));
    EXPECT_TRUE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));

    // Played once: the next win of any level goes back to the level select.
    report(GameEvent::PLAY);
    settle();
    // Level 0 was completed long ago, and all levels still are. Only the stored mark that the
    // ending was played keeps this win from leading to the story again.
    playLevel(0);
    reportWin(false);
    settle();
    EXPECT_EQ(state(), Main::LEVELS);
}

TEST_F(ShellTest, NextLevelKeepsTheGameMusicLeavingFadesItOut) {
    start(progressRecord({C, N}));
    goToLevels();
    playLevel(1);
    reportWin(false);
    settle();
    ASSERT_EQ(state(), Main::GAME);
    // Two levels in a row, one start: the music is not begun again for the second.
    EXPECT_EQ(startsOf(Main::IN_GAME_MUSIC), 1);
    EXPECT_TRUE(SoundEngine::isPlaying(Main::IN_GAME_MUSIC));
    EXPECT_NEAR(volumeOf(Main::IN_GAME_MUSIC), 0.5, 1e-9);

    // This time the player leaves, so the game music goes and the menu theme, which had stopped
    // for the game, starts a second time.
    reportWin(true);
    settle();
    ASSERT_EQ(state(), Main::LEVELS);
    EXPECT_FALSE(SoundEngine::isPlaying(Main::IN_GAME_MUSIC));
    EXPECT_EQ(startsOf(Main::MAIN_MENU_MUSIC), 2);
}

// ---- Skipping, leaving and retrying ----

struct SkipCase {
    const char* name;
    nlohmann::json record;
    int level;
    const char* expectedState;
    int expectedLevelIndex;
    bool saves;
    std::vector<std::pair<int, int>> expectedLevels;
};

class SkipTest : public ShellTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(SkipTest, FollowsTheProgressRules) {
    const SkipCase& c = GetParam();
    start(c.record);
    goToLevels();
    playLevel(c.level);
    // Held weakly so that the test does not keep the old screen alive. Once it has expired, the
    // screen was really replaced, which the index alone cannot show when the same level is played
    // again.
    std::weak_ptr<DisplayObject> before = shell->currentScreen();
    const int flushesBefore = flushes();
    report(GameEvent::SKIP);
    settle();

    EXPECT_EQ(state(), c.expectedState);
    EXPECT_EQ(shell->levelIndex(), c.expectedLevelIndex);
    EXPECT_EQ(flushes() - flushesBefore, c.saves ? 1 : 0);
    for (auto [index, levelState] : c.expectedLevels)
        EXPECT_EQ(shell->player().levelState(index), levelState) << "level " << index;
    if (state() == Main::GAME) {
        EXPECT_TRUE(before.expired()) << "a new play of the level";
        EXPECT_EQ(shell->game()->levelIndex(), c.expectedLevelIndex);
    }
}

// Skipping new level 1 of {C, N} marks it S, opens level 2 and saves. In {S, S, S, N} three levels
// are skipped already, so level 3 restarts, stays new and level 4 stays locked. A completed or
// already skipped level only leads back to the level select. Skipping level 38 saves it and leaves
// the index at 39, one past the last. With all levels completed and the ending not played, a skip
// leads to the second story and saves, while the level stays completed.
INSTANTIATE_TEST_SUITE_P(
    Shell, SkipTest,
    ::testing::Values(
        SkipCase{
            "NewLevelSkipped", progressRecord({C, N}), 1, Main::GAME, 2, true, {{1, S}, {2, N}}},
        SkipCase{"ThreeSkippedReplaysTheLevel",
                 progressRecord({S, S, S, N}),
                 3,
                 Main::GAME,
                 3,
                 false,
                 {{3, N}, {4, L}}},
        SkipCase{
            "CompletedLevel", progressRecord({C, N}), 0, Main::LEVELS, 0, false, {{0, C}, {1, N}}},
        SkipCase{"SkippedLevel", progressRecord({S, N}), 0, Main::LEVELS, 0, false, {{0, S}}},
        SkipCase{"LastLevelHasNoNext",
                 allCompletedBut({{38, N}}),
                 38,
                 Main::LEVELS,
                 39,
                 true,
                 {{38, S}}},
        SkipCase{
            "AllDoneEndingNotPlayed", allCompletedBut({}), 2, Main::STORY2, 2, true, {{2, C}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShellTest, QuitGoesToTheLevelSelectWithoutSaving) {
    start(progressRecord({C, N}));
    goToLevels();
    playLevel(1);
    const int flushesBefore = flushes();
    report(GameEvent::QUIT);
    settle();
    EXPECT_EQ(state(), Main::LEVELS);
    // Neither an extra flush nor a changed state: quitting is not treated as a skip.
    EXPECT_EQ(flushes(), flushesBefore);
    EXPECT_TRUE(shell->player().isLevelNew(1));
}

TEST_F(ShellTest, RetryRestartsTheSameLevelAndRecordsNothing) {
    start(progressRecord({C, N}));
    goToLevels();
    playLevel(1);
    std::weak_ptr<DisplayObject> first = shell->currentScreen();
    const int flushesBefore = flushes();
    // The play was won (dialog up) but the player chose to retry.
    shell->game()->end(true);
    // During play RESET restarts the level. The same event from the menu clears the saves instead.
    report(GameEvent::RESET);
    settle();

    ASSERT_EQ(state(), Main::GAME);
    // The old screen is gone and the new game has not ended, so the win of the first play cannot
    // be recorded later.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(shell->game()->levelIndex(), 1);
    EXPECT_FALSE(shell->game()->ended());
    EXPECT_EQ(flushes(), flushesBefore);
    EXPECT_TRUE(shell->player().isLevelNew(1));
    EXPECT_EQ(startsOf(Main::IN_GAME_MUSIC), 1) << "the music carries over the restart";
    EXPECT_TRUE(SoundEngine::isPlaying(Main::IN_GAME_MUSIC));
}

// ---- Closing the game ----

// How the play stands when the window closes.
enum class AtClose { WinDialogUp, WinDialogStillToCome, NextAnswered, RetriedAfterWin, Lost };

struct CloseCase {
    const char* name;
    nlohmann::json record;
    int level;
    AtClose at;
    // A number of flushes caused by close() alone, not a flag.
    int saves;
    std::vector<std::pair<int, int>> expectedLevels;
    // Stays false in each case below, the one for the last level included, as closing leaves the
    // ending unplayed.
    bool playedEnding = false;
};

class CloseTest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, AWinNotYetAnsweredIsRecordedAsItsNextWould) {
    const CloseCase& c = GetParam();
    start(c.record);
    goToLevels();
    playLevel(c.level);
    switch (c.at) {
        case AtClose::WinDialogUp:
            shell->game()->end(true);
            // Long enough for the dialog to come up after the end of the level. The next case
            // skips this wait, so the shell closes between the win and its dialog.
            runFor(3000);
            ASSERT_TRUE(DBManager::hasDialogBox());
            break;
        case AtClose::WinDialogStillToCome:
            shell->game()->end(true);
            break;
        case AtClose::NextAnswered:
            shell->game()->end(true);
            // This answer records the win itself. The transition it starts is still running when
            // the shell closes.
            reportWin(false);
            break;
        case AtClose::RetriedAfterWin:
            shell->game()->end(true);
            report(GameEvent::RESET);
            // Lets the restart finish, so that close() meets a fresh game instead of the one that
            // was won.
            settle();
            break;
        case AtClose::Lost:
            shell->game()->end(false);
            runFor(3000);
            break;
    }
    // Taken after the switch: whatever an answered dialog has saved already is left out, and only
    // the saves of close() are counted.
    const int flushesBefore = flushes();
    shell->close();
    EXPECT_EQ(flushes() - flushesBefore, c.saves);
    // What the next start would find: the last record flushed, or the one it started with.
    const nlohmann::json stored = flushes() > 0 ? lastFlushedRecord() : c.record;
    // Memory and stored record are both checked, so a change that reaches only one of them fails.
    for (auto [index, levelState] : c.expectedLevels) {
        EXPECT_EQ(shell->player().levelState(index), levelState) << "level " << index;
        EXPECT_EQ(stored["levels"][index], levelState) << "level " << index;
    }
    EXPECT_EQ(stored["playedEnding"], c.playedEnding);
    // Closing twice records nothing more.
    shell->close();
    EXPECT_EQ(flushes() - flushesBefore, c.saves);
}

// A pending win of level 1 in {C, N} is saved by closing: level 1 completed, level 2 new. For
// level 38 the win is saved but the ending stays unplayed, whereas answering the dialog would have
// marked it. Once the dialog was answered, closing adds no flush, though the levels have moved on.
// After a retry or a loss nothing is flushed, level 1 stays new and level 2 locked, and the check
// falls back on the record the case started with.
INSTANTIATE_TEST_SUITE_P(Shell, CloseTest,
                         ::testing::Values(CloseCase{"NewLevelWithTheDialogUp",
                                                     progressRecord({C, N}),
                                                     1,
                                                     AtClose::WinDialogUp,
                                                     1,
                                                     {{1, C}, {2, N}}},
                                           CloseCase{"NewLevelBeforeTheDialogAppears",
                                                     progressRecord({C, N}),
                                                     1,
                                                     AtClose::WinDialogStillToCome,
                                                     1,
                                                     {{1, C}, {2, N}}},
                                           CloseCase{"SkippedLevel",
                                                     progressRecord({C, S, N}),
                                                     1,
                                                     AtClose::WinDialogUp,
                                                     1,
                                                     {{1, C}, {2, N}}},
                                           CloseCase{"LastLevelSavesTheWinButLeavesTheEndingToPlay",
                                                     allCompletedBut({{38, N}}),
                                                     38,
                                                     AtClose::WinDialogUp,
                                                     1,
                                                     {{38, C}}},
                                           CloseCase{"NextAlreadyAnsweredIsNotRecordedTwice",
                                                     progressRecord({C, N}),
                                                     1,
                                                     AtClose::NextAnswered,
                                                     0,
                                                     {{1, C}, {2, N}}},
                                           CloseCase{"RetryAfterAWinRecordsNothing",
                                                     progressRecord({C, N}),
                                                     1,
                                                     AtClose::RetriedAfterWin,
                                                     0,
                                                     {{1, N}, {2, L}}},
                                           CloseCase{"LossRecordsNothing",
                                                     progressRecord({C, N}),
                                                     1,
                                                     AtClose::Lost,
                                                     0,
                                                     {{1, N}, {2, L}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The editor ----

TEST_F(ShellTest, EditorTestPlayReturnsToTheEditorWithTheSameLevel) {
    start(progressRecord({C, N}));
    shell->fadeToState(Main::EDITOR);
    settle();
    ASSERT_EQ(state(), Main::EDITOR);
    FakeEditor* editor = lastEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->inits, 1);
    // The first visit has no level to give back, so the editor is opened with null.
    EXPECT_EQ(editor->initBytes, nullptr);
    EXPECT_GT(editor->updates, 0) << "ticked every frame";

    auto bytes = editorLevelBytes(2);
    ASSERT_TRUE(bytes);
    editor->test(bytes);
    settle();
    ASSERT_EQ(state(), Main::GAME);
    EXPECT_EQ(editor->destroys, 1);
    // Compares pointers: the shell holds the very buffer the editor handed over, not an equal
    // copy.
    EXPECT_EQ(shell->editorLevel(), bytes);
    ASSERT_NE(shell->game(), nullptr);
    EXPECT_TRUE(shell->game()->initialised());
    EXPECT_TRUE(shell->game()->isEditorLevel());

    const int flushesBefore = flushes();
    // A win of an editor level goes to no record and no next level. It leads back to the editor.
    reportWin(false);
    settle();
    ASSERT_EQ(state(), Main::EDITOR);
    // The editor is asked for anew after the return, and it was opened with the same buffer that
    // was played.
    EXPECT_EQ(lastEditor()->initBytes, bytes);
    EXPECT_EQ(flushes(), flushesBefore);
}

TEST_F(ShellTest, EveryWayOutOfAnEditorLevelLeadsBackToTheEditor) {
    start(progressRecord({C, N}));
    shell->fadeToState(Main::EDITOR);
    settle();
    lastEditor()->test(editorLevelBytes(0));
    settle();
    // Each pass leaves the game by one event and then tests the same level again, so the next pass
    // finds the game running. After the last pass the editor level is still set, which the check
    // below the loop relies on.
    for (std::string_view type :
         {GameEvent::COMPLETE, GameEvent::SKIP, GameEvent::QUIT, GameEvent::EDIT}) {
        ASSERT_EQ(state(), Main::GAME);
        // The parameter is there for COMPLETE; sending it with each type lets one call serve them
        // all.
        report(type, EventParams::make({{"leave", false}}));
        settle();
        EXPECT_EQ(state(), Main::EDITOR) << type;
        lastEditor()->test(shell->editorLevel());
        settle();
    }
    // Even a level chosen on the level select plays the editor level.
    goToLevels();
    playLevel(1);
    EXPECT_TRUE(shell->game()->isEditorLevel());
    EXPECT_TRUE(shell->player().isLevelNew(1));
}

TEST_F(ShellTest, TestWithoutLevelBytesStaysInTheEditor) {
    start(progressRecord({C, N}));
    shell->fadeToState(Main::EDITOR);
    settle();
    // Null and an empty buffer are both turned down before a transition begins, hence the checks
    // without letting time pass.
    lastEditor()->test(nullptr);
    EXPECT_FALSE(shell->fadingToState());
    lastEditor()->test(std::make_shared<ByteBuffer>());
    EXPECT_FALSE(shell->fadingToState());
    settle();
    EXPECT_EQ(state(), Main::EDITOR);
    // Refused bytes are not kept either, so they cannot be taken for a level to play later.
    EXPECT_EQ(shell->editorLevel(), nullptr);
}

TEST_F(ShellTest, ConsoleCommandChangesTheScreen) {
    start(progressRecord({C, N}));
    const auto& commands = DebugTools::console().commands();
    auto cs = commands.find("cs");
    ASSERT_NE(cs, commands.end());
    EXPECT_TRUE(cs->second.autoClose);
    // The command's handler is called directly, with the name of the state as its single argument.
    cs->second.method({ConsoleValue(std::string("levels"))});
    settle();
    EXPECT_EQ(state(), Main::LEVELS);
}

TEST_F(ShellTest, ThePlaceholderEditorLeadsBackToTheMenu) {
    // The shell is built by hand here because the fixture's start() supplies a fake editor. These
    // options name none, so the shell falls back on its own placeholder.
    MainOptions options;
    options.openStore = [](const std::string& name) {
        // Memory stores, here and for the adverts below, keep this shell's data off the disk.
        SaveUtil::init(std::make_unique<MemoryStore>(name));
    };
    options.createAd = [] {
        AdServices services;
        services.advertising = std::make_unique<RecordingAdvertising>();
        services.rating = std::make_unique<RecordingRating>();
        services.openStore = [](const std::string& name) {
            return std::make_shared<MemoryStore>(name);
        };
        services.trace = [](const std::string&) {};
        return std::make_unique<Ad>(std::move(services));
    };
    shell = std::make_shared<Main>(std::move(options));
    stage->addChild(shell);
    shell->fadeToState(Main::EDITOR);
    settle();
    ASSERT_EQ(state(), Main::EDITOR);
    EXPECT_NE(dynamic_cast<EditorPlaceholder*>(shell->editor()), nullptr);
    // The placeholder is left with the space key.
    pressSpace(*stage);
    settle();
    EXPECT_EQ(state(), Main::MENU);
}

// ---- The transition ----

TEST_F(ShellTest, CoverSlidesOverTheOldScreenThenAway) {
    start(progressRecord({C, N}));
    MainMenuScreen* menu = shell->menu();
    // Asked of the shell directly, so the transition is watched apart from any screen's event.
    shell->fadeToState(Main::LEVELS);

    ASSERT_TRUE(shell->fadingToState());
    // A weak pointer shows later whether the cover is gone without the test keeping it alive.
    std::weak_ptr<DisplayObject> cover = shell->cover();
    ASSERT_TRUE(onStage(cover));
    EXPECT_DOUBLE_EQ(cover.lock()->y(), 550 + 50);
    ASSERT_EQ(cover.lock()->filters().size(), 1u);
    const auto* blur = std::get_if<BlurFilter>(&cover.lock()->filters()[0]);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurX, 10);
    EXPECT_EQ(blur->quality, 3);
    // The cover is a child of the stage, above the shell and not inside it, so it hides whatever
    // screen the shell holds.
    EXPECT_GT(stage->getChildIndex(*cover.lock()), stage->getChildIndex(*shell));
    // Pointer input to the screens is off while the cover comes in. It is on again as soon as the
    // cover has closed, checked below.
    EXPECT_FALSE(shell->mouseChildren());

    // Half of the 300 ms the cover needs to close: it is somewhere between its start at 600 and 0.
    runFor(150);
    EXPECT_GT(cover.lock()->y(), 0);
    EXPECT_LT(cover.lock()->y(), 600);
    EXPECT_EQ(shell->menu(), menu) << "the old screen stays until it is covered";

    // Now 300 ms in all. The old screen ends at exactly this point, and for the moment there is no
    // current screen.
    runFor(150);
    EXPECT_DOUBLE_EQ(cover.lock()->y(), 0);
    EXPECT_EQ(shell->currentScreen(), nullptr) << "ended when covered, the next not started";
    EXPECT_TRUE(shell->mouseChildren());
    // One more frame starts the new state, and the cover is already moving on past 0 to negative
    // y.
    frame();
    EXPECT_EQ(state(), Main::LEVELS);
    EXPECT_NE(shell->levels(), nullptr);
    EXPECT_TRUE(shell->fadingToState());
    EXPECT_LT(cover.lock()->y(), 0);

    // Enough for the way out. Only then does the shell stop reporting a transition and let go of
    // the cover.
    runFor(200);
    EXPECT_FALSE(shell->fadingToState());
    EXPECT_FALSE(onStage(cover));
    EXPECT_EQ(shell->cover(), nullptr);
}

TEST_F(ShellTest, WithoutSlideOutTheCoverGoesAtOnce) {
    start(progressRecord({C, N}));
    // The last argument turns the way out off, so the cover is removed when it has closed after
    // 300 ms, and the new state follows on the next frame.
    shell->fadeToState(Main::LEVELS, std::nullopt, std::nullopt, false);
    std::weak_ptr<DisplayObject> cover = shell->cover();
    runFor(300);
    EXPECT_FALSE(shell->fadingToState());
    EXPECT_FALSE(onStage(cover));
    frame();
    EXPECT_EQ(state(), Main::LEVELS);
}

TEST_F(ShellTest, SecondRequestWhileTheCoverComesIsIgnored) {
    start(progressRecord({C, N}));
    goToLevels();
    playLevel(1);
    reportWin(false);
    std::weak_ptr<DisplayObject> cover = shell->cover();
    // A third of the way in, so the three requests that follow arrive while the cover is still
    // coming and are dropped, not queued.
    runFor(100);
    reportWin(false);  // a second report of the same win
    report(GameEvent::QUIT);
    shell->fadeToState(Main::MENU);
    settle();

    EXPECT_EQ(state(), Main::GAME);
    // A second count of the win would have completed level 2, opened level 3 and moved the index
    // to 3.
    EXPECT_EQ(shell->levelIndex(), 2) << "the win counted once";
    EXPECT_TRUE(shell->player().isLevelNew(2));
    EXPECT_TRUE(shell->player().isLevelLocked(3));
    EXPECT_FALSE(onStage(cover));
    // A dropped request must not turn up late, so more time passes before the state is checked
    // again.
    runFor(1000);
    EXPECT_EQ(state(), Main::GAME);
    EXPECT_FALSE(shell->fadingToState());
}

TEST_F(ShellTest, SpaceTwiceOnTheEndScreenLeavesOnceAndNoCover) {
    start(progressRecord({C, N}));
    shell->fadeToState(Main::END);
    settle();
    ASSERT_EQ(state(), Main::END);
    // The menu was already announced at start-up, so only the increase is compared.
    const int menusBefore = countPrinted(output, "Screen: menu");
    pressSpace(*stage);
    // The cover made by the first press. The second press, 100 ms later, must neither start
    // another nor leave this one on the stage.
    std::weak_ptr<DisplayObject> cover = shell->cover();
    runFor(100);
    pressSpace(*stage);
    settle();
    runFor(1000);
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_EQ(countPrinted(output, "Screen: menu") - menusBefore, 1);
    EXPECT_FALSE(onStage(cover));
    EXPECT_EQ(shell->cover(), nullptr);
}

TEST_F(ShellTest, TheNewScreensRequestWhileTheCoverLeavesRunsAfterwards) {
    start(progressRecord({C, N}));
    shell->fadeToState(Main::END);
    // Just past the 300 ms of the way in: the end screen is running, but the cover has not yet
    // gone.
    runFor(310);
    ASSERT_EQ(state(), Main::END);
    ASSERT_TRUE(shell->fadingToState());
    // Unlike a request made while the cover comes in, this one is from the new screen. It is held
    // back and carried out once the cover has left.
    report(GameEvent::COMPLETE);
    report(GameEvent::COMPLETE);  // the screen's further reports are not queued again
    settle();
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_FALSE(shell->fadingToState());
    EXPECT_EQ(shell->cover(), nullptr);
    // A second queued report would start another transition in this time.
    runFor(1000);
    EXPECT_EQ(state(), Main::MENU);
}

TEST_F(ShellTest, PointerReachesNoScreenDuringATransition) {
    start(progressRecord({C, N, N}));
    goToLevels();
    shell->fadeToState(Main::MENU);
    // The level select is still the current screen at this point, so its button exists, but the
    // shell lets no pointer through to it.
    runFor(100);
    clickCentre(*stage, *shell->levels()->levelButton(1));
    settle();
    EXPECT_EQ(state(), Main::MENU);

    // The same click without a transition chooses the level.
    report(GameEvent::PLAY);
    settle();
    ASSERT_EQ(state(), Main::LEVELS);
    // The button is fetched again, because the level select was left and rebuilt in between.
    clickCentre(*stage, *shell->levels()->levelButton(1));
    settle();
    EXPECT_EQ(state(), Main::GAME);
    EXPECT_EQ(shell->levelIndex(), 1);
}

TEST_F(ShellTest, UnknownStateShowsNoScreenUntilTheNextTransition) {
    start(progressRecord({C, N}));
    shell->fadeToState("nowhere");
    settle();
    // The old screen ends as usual, but with no state of that name the machine is left without a
    // current one.
    EXPECT_FALSE(shell->fsm().curState().has_value());
    EXPECT_EQ(shell->currentScreen(), nullptr);
    // Neither an old screen nor the cover stays behind.
    EXPECT_EQ(shell->numChildren(), 0);
    EXPECT_EQ(shell->cover(), nullptr);
    // An empty machine is no dead end: the next known state starts normally.
    shell->fadeToState(Main::MENU);
    settle();
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_NE(shell->menu(), nullptr);
}

TEST_F(ShellTest, RestartingTheMenuMakesANewScreenAndKeepsItsMusic) {
    start(progressRecord({C, N}));
    std::weak_ptr<DisplayObject> first = shell->currentScreen();
    // Asking for the current state is not ignored. The menu is ended and made anew, as the expired
    // pointer below shows.
    shell->fadeToState(Main::MENU);
    settle();
    runFor(1000);
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_TRUE(first.expired());
    EXPECT_NE(shell->menu(), nullptr);
    // One child, so the old menu was taken out and not just covered by the new one.
    EXPECT_EQ(shell->numChildren(), 1);
    EXPECT_TRUE(SoundEngine::isPlaying(Main::MAIN_MENU_MUSIC));
    EXPECT_EQ(startsOf(Main::MAIN_MENU_MUSIC), 1);
}

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

TEST_F(ShellTest, ClickingPlayOnTheMenuReachesTheShell) {
    // With no stored record PLAY resets and leads to the first story, which tells here that the
    // click came through.
    start();
    auto play = shell->menu()->getChildByName("play_btn");
    ASSERT_NE(play, nullptr);
    // A real click at the button's place on the stage, where the other tests report PLAY
    // themselves.
    clickCentre(*stage, *play);
    settle();
    EXPECT_EQ(state(), Main::STORY1);
}

}  // namespace
}  // namespace tw::testing

// ---- The user's data folder ----
//
// The shell reads the player's settings (the game speed above all) from a local store. A
// developer who plays the game at 50 % must not see different results here, and no test may
// write into the developer's data folder: every store of this test program opens in a
// scratch folder (ScratchStores.h), and the fixture reads its settings from memory.

namespace tw::testing {
namespace {

TEST_F(ShellTest, StoresOpenInAScratchFolderNotTheUsersDataFolder) {
    const std::filesystem::path root = localStoreRoot();
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    EXPECT_EQ(root.parent_path(), temp) << root;
    // rfind with position 0 can match only at the start, so a result of 0 means the name begins
    // with the prefix.
    EXPECT_EQ(root.filename().string().rfind("tw-store-", 0), 0u) << root;
    OpenStoreResult opened = openLocalStore("TarrowindScratchCheck");
    ASSERT_TRUE(opened.store) << opened.error;
    opened.store->set("written", true);
    ASSERT_TRUE(opened.store->flush().ok());
    // A flushed store is a file in the root, named after the store with .json added.
    EXPECT_TRUE(std::filesystem::exists(root / "TarrowindScratchCheck.json"));
    opened.store->clear();
}

TEST_F(ShellTest, SettingsStoredAtHalfSpeedDoNotSlowTheShellsLevelPlay) {
    // What a developer's own settings store would hold after choosing 50 %, where the
    // shell's settings would be opened from (a folder of this test's, so that no later test
    // of the program finds it).
    TemporaryStoreFolder folder;
    folder.install();
    {
        // The inner scope lets go of this store once it is flushed, before the shell starts.
        OpenStoreResult opened = openLocalStore(GameSettings::STORE_NAME);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->set("gameSpeed", 0.5);
        ASSERT_TRUE(opened.store->flush().ok());
    }
    start(progressRecord({C, N}));
    goToLevels();
    playLevel(1);
    // The speed is 1.0 although 0.5 lies on disk, because the fixture's settings come from memory.
    EXPECT_EQ(GameSettings::gameSpeed(), 1.0);
    EXPECT_EQ(shell->game()->speed(), 1.0);

    // The shell does follow a settings store once it is the one it reads: the level
    // restarted after that plays at half speed. So the check above can tell.
    GameSettings::setStore(openLocalStore(GameSettings::STORE_NAME).store);
    ASSERT_EQ(GameSettings::gameSpeed(), 0.5);
    report(GameEvent::RESET);
    settle();
    ASSERT_EQ(state(), Main::GAME);
    EXPECT_EQ(shell->game()->speed(), 0.5);
}

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

// The parameter is the type of the event by which the level is left.
class FileLevelExitTest : public ShellTest, public ::testing::WithParamInterface<std::string_view> {};

TEST_P(FileLevelExitTest, ALevelFromTheCommandLinePlaysFirstAndLeavingItLeadsToTheMenu) {
    // Set before start(), as the shell goes straight to this level on starting.
    startLevel = editorLevelBytes(2);
    ASSERT_TRUE(startLevel);
    start(progressRecord({C, N}));
    settle();
    ASSERT_EQ(state(), Main::GAME);
    ASSERT_NE(shell->game(), nullptr);
    EXPECT_TRUE(shell->game()->initialised());
    EXPECT_FALSE(shell->game()->isEditorLevel()) << "no BACK TO EDITOR for a file";
    EXPECT_EQ(shell->fileLevel(), startLevel);

    // A retry plays the same file again.
    report(GameEvent::RESET);
    settle();
    ASSERT_EQ(state(), Main::GAME);
    // The same buffer is still held, so a retry does not need the file to be read again.
    EXPECT_EQ(shell->fileLevel(), startLevel);

    const int flushesBefore = flushes();
    report(GetParam(), EventParams::make({{"leave", false}}));
    settle();
    EXPECT_EQ(state(), Main::MENU);
    EXPECT_EQ(flushes(), flushesBefore) << "nothing is recorded for a file's level";
    EXPECT_TRUE(shell->player().isLevelNew(1));
    // Leaving drops the level, so the next one chosen is a built-in level again. An editor level,
    // by contrast, stays set and takes the place of the level chosen.
    EXPECT_EQ(shell->fileLevel(), nullptr);

    // The game's own levels play as before afterwards.
    goToLevels();
    playLevel(1);
    EXPECT_FALSE(shell->game()->isEditorLevel());
    EXPECT_EQ(shell->game()->levelIndex(), 1);
}

// EDIT is not among the ways out here, since a level from a file does not count as an editor
// level.
INSTANTIATE_TEST_SUITE_P(EveryWayOut, FileLevelExitTest,
                         ::testing::Values(GameEvent::COMPLETE, GameEvent::SKIP, GameEvent::QUIT));

TEST_F(ShellTest, AStartMessageIsShownOnceOverTheMenu) {
    // Given before start(), like the level above, but the shell opens the menu as usual and puts
    // the message over it.
    startMessage = "odd.lvl: data is not zlib";
    start(progressRecord({C, N}));
    settle();
    EXPECT_EQ(state(), Main::MENU);
    ASSERT_TRUE(DBManager::hasDialogBox());
    auto dialog = DBManager::manager()->dialogs().front();
    auto* graphic = dynamic_cast<Container*>(dialog->graphic().get());
    ASSERT_TRUE(graphic);
    auto text = std::dynamic_pointer_cast<TextField>(graphic->getChildByName("text_txt"));
    ASSERT_TRUE(text);
    // The message appears word for word.
    EXPECT_EQ(text->text(), "odd.lvl: data is not zlib");
}

}  // namespace
}  // namespace tw::testing

namespace tw::testing {
namespace {

TEST_F(ShellTest, ARunChosenInTheMenusRecordsIsWatched) {
    // use() swaps the store and returns the one before, which the end of the test puts back. Runs
    // recorded here stay in memory.
    auto previous = ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME));
    // The built-in solution of level 0 serves as a run that is known to win.
    auto solution = ReplayStore::solution(0);
    ASSERT_TRUE(solution);
    ASSERT_TRUE(ReplayStore::recordWin(0, *solution, "2026-12-24"));
    start(progressRecord({C, N}));
    settle();
    ASSERT_EQ(state(), Main::MENU);
    // The watch parameter plays the recorded run instead of handing the level to the player.
    report(GameEvent::PLAY, EventParams::make({{"level", 0}, {"watch", true}}));
    settle();
    ASSERT_EQ(state(), Main::GAME);
    ASSERT_NE(shell->game(), nullptr);
    EXPECT_TRUE(shell->game()->isWatching());
    EXPECT_EQ(shell->game()->levelIndex(), 0);
    // PLAY alone still goes on as the menu's PLAY always did.
    shell->fadeToState(Main::MENU);
    settle();
    report(GameEvent::PLAY);
    settle();
    // Two levels are open, so PLAY without parameters goes to the level select and not to the
    // first story.
    EXPECT_EQ(state(), Main::LEVELS);
    ReplayStore::use(std::move(previous));
}

}  // namespace
}  // namespace tw::testing
