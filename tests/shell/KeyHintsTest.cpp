// The key hints over the first levels, driven through the shell as a player reaches them:
// which levels show them, when they stay away, what they say, how they dim and go, and the
// player's switch to turn them off.
#include "shell/KeyHints.h"

#include "platform/KeyCodes.h"
#include "platform/store/MemoryStore.h"
#include "play/Hud.h"
#include "play/ReplayStore.h"
#include "shell/ShellTestSupport.h"
#include "ui/ControlsDB.h"
#include "ui/DBManager.h"
#include "ui/DialogBox.h"
#include "world/Character.h"
#include "world/GameKernel.h"
#include "world/Grid.h"

namespace tw::testing {
namespace {

// Short names for the level states, so that progress records read as compact lists.
constexpr int C = Player::LEVEL_COMPLETED;
constexpr int N = Player::LEVEL_NEW;

// Adds to ShellTest a replay store held in memory and clean input and hint state, so that nothing
// pressed, bound or recorded in one test reaches the next.
class KeyHintsTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        GameInput::reset();
        KeyHints::reset();
        // use() hands back the store that was installed before; it is kept in replays_ and put
        // back in TearDown.
        replays_ = ReplayStore::use(std::make_unique<MemoryStore>(ReplayStore::STORE_NAME));
    }
    void TearDown() override {
        // The base class is torn down first, while the in-memory replay store is still installed,
        // and only then is the earlier store put back.
        ShellTest::TearDown();
        ReplayStore::use(std::move(replays_));
        KeyHints::reset();
        GameInput::reset();
    }

    // A player who has reached the level (the ones before it completed), in it and past
    // the characters' arrival.
    void enterLevel(int index) {
        // For index 2 this gives C, C, N: two completed levels and the new one to be played.
        std::vector<int> levels(static_cast<std::size_t>(index), C);
        levels.push_back(N);
        start(progressRecord(levels));
        goToLevels();
        ASSERT_NO_FATAL_FAILURE(playLevel(index));
        ASSERT_TRUE(shell->game() && shell->game()->initialised());
        runFor(2500);
    }
    KeyHints& hints() { return *shell->keyHints(); }

    // Frames run both while the key is down and after its release, so consecutive taps are seen as
    // separate presses. A tap takes heldMs plus 50 ms of game time.
    void tap(std::uint32_t code, std::uint64_t heldMs = 50) {
        GameInput::handleKeyDown(code);
        runFor(heldMs);
        GameInput::handleKeyUp(code);
        runFor(50);
    }

    std::unique_ptr<LocalStore> replays_;
};

// The level is a zero-based index, and hints lists what is expected in display order. An empty
// list means that no strip may show.
struct LevelCase {
    int level;
    std::vector<KeyHint> hints;
};

class KeyHintsLevels : public KeyHintsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(KeyHintsLevels, TheFirstLevelsShowTheirHintsAndLaterOnesNone) {
    const LevelCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(enterLevel(c.level));
    ASSERT_NE(shell->keyHints(), nullptr);
    EXPECT_EQ(hints().showing(), !c.hints.empty());
    EXPECT_EQ(hints().hints(), c.hints);
    // The static table and the strip on screen must agree, so a change to one without the other
    // fails here.
    EXPECT_EQ(KeyHints::hintsFor(c.level), c.hints);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, KeyHintsLevels,
    ::testing::Values(LevelCase{0, {KeyHint::Move, KeyHint::Pause}},
                      LevelCase{1, {KeyHint::Move, KeyHint::Rewind, KeyHint::Restart}},
                      LevelCase{2, {KeyHint::Move, KeyHint::Act, KeyHint::Rewind}},
                      LevelCase{3, {KeyHint::Choose, KeyHint::Act, KeyHint::Pause}},
                      LevelCase{4, {}}, LevelCase{32, {}}));

TEST_F(KeyHintsTest, TheStripNamesTheGameKeysAndKeepsOffTheRoomsAndTheHud) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(3));
    EXPECT_EQ(hints().text(), "1 2, X Z or click choose \u00B7 Space bark \u00B7 P pause");

    // No cell the level uses lies under the strip, and the HUD's column stays clear.
    const Rect strip = hints().stripBounds();
    // An empty strip would overlap nothing and pass the checks below, so its width is established
    // first.
    ASSERT_GT(strip.width, 100);
    EXPECT_GE(strip.x, Game::VIEW_X);
    EXPECT_LE(strip.x + strip.width, Game::VIEW_X + Game::VIEW_WIDTH);
    auto* grid = dynamic_cast<Grid*>(shell->game()->kernel()->findFirst("grid").get());
    ASSERT_NE(grid, nullptr);
    int used = 0;
    for (int row = 0; row < grid->rows; ++row) {
        for (int column = 0; column < grid->columns; ++column) {
            if (!grid->isOccupied(column, row)) continue;
            ++used;
            // Turns a cell into stage coordinates: column 2, row 3 starts 60 pixels right of
            // VIEW_X and 90 below VIEW_Y. The strict comparisons let the strip touch a cell's edge
            // without counting as an overlap.
            const double top = Game::VIEW_Y + row * 30.0, left = Game::VIEW_X + column * 30.0;
            const bool overlaps = left < strip.x + strip.width && strip.x < left + 30 &&
                                  top < strip.y + strip.height && strip.y < top + 30;
            EXPECT_FALSE(overlaps) << "cell " << column << "," << row;
        }
    }
    EXPECT_GT(used, 40) << "the rooms' walls are in the grid";
}

TEST_F(KeyHintsTest, TheActionHintSaysWhatTheChosenCharacterDoes) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(3));
    // One key press has two effects: it uses the Choose hint, which then dims, and it changes the
    // selected character, so the Act hint says jump where it said bark.
    tap(KeyCode::digit(2));
    ASSERT_EQ(shell->game()->selectedCharacter()->classname(), "bigKid");
    EXPECT_EQ(hints().text(), "1 2, X Z or click choose \u00B7 Space jump \u00B7 P pause");
    runFor(KeyHints::DIM_MS + 50);
    EXPECT_NEAR(hints().hintAlpha(KeyHint::Choose), KeyHints::USED_ALPHA, 1e-9);
    EXPECT_DOUBLE_EQ(hints().hintAlpha(KeyHint::Act), 1);
}

TEST_F(KeyHintsTest, ReboundKeysAndAControllerChangeTheText) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    EXPECT_EQ(hints().text(), "Arrows or WASD walk \u00B7 P pause");

    // Rebound while the level is up: the strip follows at once.
    KeyBindings bindings;
    // Passed along with each binding below so that the alternative direction keys stay as they
    // are.
    const auto alt = GameInput::altDirKeys();
    // bind replaces an action's whole key list. With one key left per direction there is no second
    // group, so the text has no "or" part. The letters appear in the order up, left, down, right.
    bindings.bind(GameAction::Up, {KeyCode::letter('I')}, alt);
    bindings.bind(GameAction::Left, {KeyCode::letter('J')}, alt);
    bindings.bind(GameAction::Down, {KeyCode::letter('K')}, alt);
    bindings.bind(GameAction::Right, {KeyCode::letter('L')}, alt);
    bindings.bind(GameAction::Pause, {KeyCode::ESCAPE}, alt);
    GameInput::setKeyBindings(bindings);
    frame();
    EXPECT_EQ(hints().text(), "IJKL walk \u00B7 Escape pause");

    // Only one direction moved: the arrows stay arrows.
    KeyBindings one;
    one.bind(GameAction::Up, {KeyCode::letter('I'), KeyCode::UP}, alt);
    GameInput::setKeyBindings(one);
    frame();
    EXPECT_EQ(hints().text(),
              "I \u2190 \u2193 \u2192 or \u2191 A S D walk \u00B7 P pause");

    // Empty bindings bring back the defaults, so the new text comes from the keyboard layout
    // alone.
    GameInput::setKeyBindings({});
    GameInput::setKeyboardLayout(std::string(GameInput::AZERTY));
    frame();
    EXPECT_EQ(hints().text(), "Arrows or ZQSD walk \u00B7 P pause");

    // The controller takes over the text on the next frame, without the strip leaving the screen.
    KeyHints::setGamepadProbe([] { return true; });
    frame();
    EXPECT_EQ(hints().text(), "D-pad walk \u00B7 Start pause");
    EXPECT_TRUE(hints().showing());
}

TEST_F(KeyHintsTest, ThePadNamesItsButtonsForEveryHint) {
    const std::vector<std::pair<KeyHint, KeyHints::Label>> cases = {
        {KeyHint::Move, {"D-pad", "walk"}},      {KeyHint::Act, {"A", "bark"}},
        {KeyHint::Choose, {"LB/RB", "choose"}},  {KeyHint::Rewind, {"Y", "hold to rewind"}},
        {KeyHint::Restart, {"Back", "restart"}}, {KeyHint::Pause, {"Start", "pause"}},
    };
    for (const auto& [hint, expected] : cases) {
        // The third argument is the character's class name. It decides the word for the action
        // button, here bark for the dog.
        EXPECT_EQ(KeyHints::label(hint, true, "dog"), expected) << static_cast<int>(hint);
    }
    // All five characters on the keyboard read as a range; an action without keys says
    // nothing.
    EXPECT_EQ(KeyHints::label(KeyHint::Choose, false)->keys, "1-5, X Z or click");
    // The step keys follow their bindings, and leave the hint when either has none.
    KeyBindings steps;
    // Only the step forward is rebound, so X for the step back stays and the pair reads X C.
    steps.bind(GameAction::NextCharacter, {KeyCode::letter('C')}, GameInput::altDirKeys());
    GameInput::setKeyBindings(steps);
    EXPECT_EQ(KeyHints::label(KeyHint::Choose, false)->keys, "1-5, X C or click");
    // An empty key list unbinds the action. C still steps forward, but the pair is named only when
    // both directions have a key.
    steps.bind(GameAction::PreviousCharacter, {}, GameInput::altDirKeys());
    GameInput::setKeyBindings(steps);
    EXPECT_EQ(KeyHints::label(KeyHint::Choose, false)->keys, "1-5 or click");
    KeyBindings cleared;
    cleared.bind(GameAction::Rewind, {}, GameInput::altDirKeys());
    GameInput::setKeyBindings(cleared);
    // Without a key the keyboard label is absent altogether, while the controller's label does not
    // depend on key bindings.
    EXPECT_FALSE(KeyHints::label(KeyHint::Rewind, false).has_value());
    EXPECT_TRUE(KeyHints::label(KeyHint::Rewind, true).has_value());
}

// A mix of short presses and one optional long press, with whether together they are enough to
// mark the walk hint as used.
struct MoveCase {
    const char* what;
    int taps;
    std::uint64_t holdMs;  // then one press held this long
    bool used;
};

class KeyHintsMoves : public KeyHintsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(KeyHintsMoves, WalkingDimsTheWalkHintAfterAFewSteps) {
    const MoveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    // Alternates D and the left arrow, so keys from both direction sets have to count towards the
    // same total.
    for (int i = 0; i < c.taps; ++i) tap(i % 2 ? KeyCode::LEFT : KeyCode::letter('D'));
    if (c.holdMs) tap(KeyCode::DOWN, c.holdMs);
    runFor(KeyHints::DIM_MS + 50);
    EXPECT_EQ(hints().used(KeyHint::Move), c.used) << c.what;
    EXPECT_NEAR(hints().hintAlpha(KeyHint::Move), c.used ? KeyHints::USED_ALPHA : 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(hints().hintAlpha(KeyHint::Pause), 1) << "the other hint stays bright";
    EXPECT_TRUE(hints().showing());
}

// Holding a key earns steps too, and they add to the taps. A hold of 600 ms alone falls short, yet
// 550 ms after two taps reaches MOVE_STEPS, so the count must not start again with each kind of
// press.
INSTANTIATE_TEST_SUITE_P(Steps, KeyHintsMoves,
                         ::testing::Values(MoveCase{"three taps", 3, 0, false},
                                           MoveCase{"four taps", KeyHints::MOVE_STEPS, 0, true},
                                           MoveCase{"a short hold", 0, 600, false},
                                           MoveCase{"a long hold", 0, 1000, true},
                                           MoveCase{"two taps and a hold", 2, 550, true}));

TEST_F(KeyHintsTest, KeysPressedWhileTheStripIsAwayDoNotCount) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    shell->game()->showPause();
    runFor(100);
    EXPECT_FALSE(hints().showing());
    // Six taps are more than MOVE_STEPS, so the walk hint would be marked as used if presses were
    // counted while the strip is hidden.
    for (int i = 0; i < 6; ++i) tap(KeyCode::RIGHT);
    shell->game()->hud()->hidePauseMenu();
    shell->game()->resume();
    // Long enough for the strip to fade back in and for a used hint to finish dimming, so a
    // wrongly counted walk would show by now.
    runFor(KeyHints::FADE_IN_MS + KeyHints::DIM_MS);
    EXPECT_TRUE(hints().showing());
    EXPECT_FALSE(hints().used(KeyHint::Move));
    EXPECT_TRUE(hints().used(KeyHint::Pause)) << "the pause menu was opened";
}

TEST_F(KeyHintsTest, EveryHintUsedTheStripGoesAndStaysGoneOnARestart) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    // The first level has just two hints, Move and Pause. These taps use up the first, and opening
    // the pause menu below uses the second, after which nothing is left to show.
    for (int i = 0; i < KeyHints::MOVE_STEPS; ++i) tap(KeyCode::RIGHT);
    ASSERT_TRUE(hints().showing());
    tap(KeyCode::letter('P'));
    ASSERT_TRUE(shell->game()->paused());
    EXPECT_FALSE(hints().showing()) << "never over the pause menu";
    tap(KeyCode::letter('P'));
    ASSERT_FALSE(shell->game()->paused());
    runFor(KeyHints::FADE_OUT_MS + 100);
    EXPECT_FALSE(hints().showing());

    // Fading to GAME while already in the game starts the same level again. What was used carries
    // over, so the strip has no reason to return.
    shell->fadeToState(Main::GAME);
    settle();
    runFor(1500);
    ASSERT_TRUE(shell->game() && shell->game()->initialised());
    EXPECT_FALSE(hints().showing());
}

TEST_F(KeyHintsTest, AHintWithoutAKeyIsLeftOffAndDoesNotHoldTheStripUp) {
    KeyBindings bindings;
    bindings.bind(GameAction::Pause, {}, GameInput::altDirKeys());
    // The bindings are set before the level is entered, so the pause hint has no key from the
    // first frame on.
    GameInput::setKeyBindings(bindings);
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    EXPECT_EQ(hints().text(), "Arrows or WASD walk");
    // Walking is the only hint left in the strip. Once it is used the strip goes, although the
    // game was never paused.
    for (int i = 0; i < KeyHints::MOVE_STEPS; ++i) tap(KeyCode::UP);
    runFor(KeyHints::FADE_OUT_MS + 50);
    EXPECT_FALSE(hints().showing());
}

TEST_F(KeyHintsTest, TheRestartKeyDimsTheRestartHintOnTheNewPlay) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(1));
    EXPECT_FALSE(hints().used(KeyHint::Restart));
    // The key replaces the running game with a new one, so its use has to be remembered across the
    // restart for the new strip to show the hint as dimmed.
    tap(KeyCode::letter('R'));
    settle();
    ASSERT_NE(shell->game(), nullptr);
    ASSERT_TRUE(shell->game()->initialised());
    EXPECT_EQ(shell->game()->levelIndex(), 1);
    runFor(KeyHints::FADE_IN_MS + KeyHints::DIM_MS);
    EXPECT_TRUE(hints().showing());
    EXPECT_TRUE(hints().used(KeyHint::Restart));
    EXPECT_NEAR(hints().hintAlpha(KeyHint::Restart), KeyHints::USED_ALPHA, 1e-9);
    EXPECT_DOUBLE_EQ(hints().hintAlpha(KeyHint::Move), 1);

    // Out to the level select and back in is a fresh start, not a restart.
    goToLevels();
    // The same level is entered twice by way of the level select. Meeting the same index again
    // must not be enough to count as a restart.
    ASSERT_NO_FATAL_FAILURE(playLevel(0));
    goToLevels();
    ASSERT_NO_FATAL_FAILURE(playLevel(0));
    runFor(500);
    EXPECT_FALSE(hints().used(KeyHint::Restart));
}

TEST_F(KeyHintsTest, NeverShownWhileWatchingASolutionOrAReplay) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    ASSERT_TRUE(hints().showing());
    // Records as many losses as the level requires before its solution may be watched.
    for (int i = 0; i < ReplayStore::LOSSES_BEFORE_SOLUTION; ++i) ReplayStore::recordLoss(0);
    ASSERT_TRUE(shell->game()->watchSolution());
    // Checked on every frame, because a strip that flashed up briefly would be missed by a single
    // check at the end.
    for (int i = 0; i < 100; ++i) {
        frame();
        ASSERT_FALSE(hints().showing()) << "frame " << i;
    }
    // Confirms that the solution was still playing, so the frames above really were watched ones.
    ASSERT_TRUE(shell->game()->isWatching());

    // The level select's replay of the best run.
    auto run = ReplayStore::solution(0);
    ASSERT_TRUE(run);
    // The built-in solution is stored as a win, which gives the level a best run to replay without
    // playing it here.
    ASSERT_TRUE(ReplayStore::recordWin(0, *run));
    goToLevels();
    // The same event that starts a level normally; the watch flag turns it into a replay.
    report(GameEvent::PLAY, EventParams::make({{"level", 0}, {"watch", true}}));
    settle();
    ASSERT_TRUE(shell->game() && shell->game()->isWatching());
    for (int i = 0; i < 200; ++i) {
        frame();
        ASSERT_FALSE(hints().showing()) << "frame " << i;
    }
}

TEST_F(KeyHintsTest, NeverOverADialogNorForALevelFromTheEditor) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    DBManager::showSettings();
    runFor(100);
    EXPECT_FALSE(hints().showing());
    DBManager::closeAll();
    runFor(1000);
    EXPECT_TRUE(hints().showing());

    shell->fadeToState(Main::EDITOR);
    settle();
    ASSERT_NE(lastEditor(), nullptr);
    lastEditor()->test(editorLevelBytes(0));
    settle();
    ASSERT_TRUE(shell->game() && shell->game()->isEditorLevel());
    runFor(2000);
    EXPECT_FALSE(hints().showing());
    // The hint list itself is empty, so the strip is not merely hidden and cannot appear later in
    // this play.
    EXPECT_TRUE(hints().hints().empty());
}

TEST_F(KeyHintsTest, TheOffSettingKeepsThemAway) {
    start(progressRecord({N}));
    // The store holds just the switch, set to off, and is in place before the level is entered.
    KeyHints::setStore(std::make_unique<MemoryStore>(
        KeyHints::STORE_NAME, nlohmann::json{{KeyHints::SHOW_KEY, false}}));
    goToLevels();
    ASSERT_NO_FATAL_FAILURE(playLevel(0));
    for (int i = 0; i < 300; ++i) {
        frame();
        ASSERT_FALSE(hints().showing()) << "frame " << i;
    }
    // Turning the hints on works in the middle of a level: the strip fades in without a restart.
    KeyHints::setEnabled(true);
    runFor(KeyHints::FADE_IN_MS + 20);
    EXPECT_TRUE(hints().showing());
}

TEST_F(KeyHintsTest, TheHideButtonTurnsThemOffAndTheStoreKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    ASSERT_TRUE(hints().showing());
    auto strip = hints().getChild<Container>("keyHintsStrip_mc");
    ASSERT_NE(strip, nullptr);
    auto hide = strip->getChildByName(KeyHints::HIDE_BUTTON);
    ASSERT_NE(hide, nullptr);
    // stageBounds is in stage coordinates, the same ones the pointer calls take, so the centre of
    // this rectangle lands on the button wherever the strip is placed.
    const Rect r = hide->stageBounds();
    stage->pointerMove(r.x + r.width / 2, r.y + r.height / 2);
    stage->pointerDown(r.x + r.width / 2, r.y + r.height / 2);
    stage->pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_FALSE(KeyHints::enabled());
    EXPECT_EQ(startsOf("ButtonSnd"), 1);
    auto* store = dynamic_cast<MemoryStore*>(KeyHints::store());
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(store->flushed().empty());
    // The fallback of true is the opposite of what is expected, so a missing key fails the test
    // instead of passing unnoticed.
    EXPECT_EQ(store->flushed().back().value(KeyHints::SHOW_KEY, true), false);
    runFor(KeyHints::FADE_OUT_MS + 50);
    EXPECT_FALSE(hints().showing());
    // The progress record holds nothing of it.
    ASSERT_TRUE(memoryStore());
    EXPECT_EQ(memoryStore()->values().size(), 1u);
    ASSERT_TRUE(memoryStore()->values().contains("player"));
    std::vector<std::string> keys;
    // A JSON object is walked in key order, so the expected names are listed alphabetically and
    // not in the order they were saved.
    for (const auto& [key, value] : memoryStore()->values()["player"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"levels", "playedEnding", "seenMonster",
                                              "unlockedCharacter"}));
}

TEST_F(KeyHintsTest, TheSettingsDialogSwitchesHiddenHintsBackOn) {
    ASSERT_NO_FATAL_FAILURE(enterLevel(0));
    // The hints are off before the dialog is built, so its button has to take its first label from
    // the current setting.
    KeyHints::setEnabled(false);
    auto dialog = DBManager::showSettings();
    ASSERT_TRUE(dialog);
    runFor(300);
    auto* graphic = dynamic_cast<Container*>(dialog->graphic().get());
    ASSERT_NE(graphic, nullptr);
    // The cast yields null both when no child has that name and when the child is not a
    // DialogButton.
    auto toggle = std::dynamic_pointer_cast<DialogButton>(graphic->getChildByName(Main::HINTS_TOGGLE));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->label(), "HINTS: OFF");
    const Rect r = toggle->stageBounds();
    stage->pointerMove(r.x + r.width / 2, r.y + r.height / 2);
    stage->pointerDown(r.x + r.width / 2, r.y + r.height / 2);
    stage->pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_TRUE(KeyHints::enabled());
    EXPECT_EQ(toggle->label(), "HINTS: ON");
    auto* store = dynamic_cast<MemoryStore*>(KeyHints::store());
    ASSERT_NE(store, nullptr);
    ASSERT_FALSE(store->flushed().empty());
    // Here the fallback is false, so only a stored true can satisfy the check.
    EXPECT_EQ(store->flushed().back().value(KeyHints::SHOW_KEY, false), true);
}

}  // namespace
}  // namespace tw::testing
