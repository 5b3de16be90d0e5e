// The HUD on its own, served by a fake level play: level number, key indicator, panels and
// their continuations, the pause menu and its buttons; and the touch buttons of KeyMode.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Caller.h"
#include "platform/Time.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/tween/Tween.h"
#include "play/Hud.h"
#include "play/KeyMode.h"
#include "ui/DBManager.h"
#include "world/WorldSound.h"

namespace tw::test {
namespace {

// Stands in for the level play behind the HUD. Tests set the public fields to choose what the HUD
// is told, and read isPaused back to see what it asked for.
class FakeHost : public HudHost {
  public:
    int levelIndex() const override { return index; }
    const std::vector<ModelPtr>& characters() const override { return models; }
    // No character is selected in these tests, so the HUD has to cope with null here.
    Character* selectedCharacter() const override { return nullptr; }
    bool paused() const override { return isPaused; }
    // Pausing only flips the flag. No play stops, so a test sees exactly which calls the HUD made.
    void pause() override { isPaused = true; }
    void resume() override { isPaused = false; }
    bool isKeyLevel() const override { return keyLevel; }
    bool hasKeys() const override { return keys; }

    int index = 0;
    std::vector<ModelPtr> models;
    bool isPaused = false;
    bool keyLevel = false;
    bool keys = false;
};

// Gives each test a fresh stage and HUD on a clock that moves only by hand. The clock, the tweens,
// the dialogs and the sound listener are global, so they are set up before each test and cleared
// after it. A test calls hud->init itself, once the host fields are as it wants them.
class HudFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manual clock goes in before anything that might read the time is created.
        setProcessClock(&clock);
        Tween::killAll();
        DBManager::reset();
        // Records the names of the sounds played, so tests can count them. The listener holds this
        // fixture's address and must be removed in TearDown.
        WorldSound::setListener(
            [this](const std::string& name, double) { sounds.push_back(name); });
        stage = std::make_shared<Stage>();
        // The dialogs are attached to this stage, so it has to exist first.
        DBManager::init(*stage);
        hud = std::make_shared<Hud>();
        stage->addChild(hud);
    }
    void TearDown() override {
        // The HUD goes first, while the host it was given and its stage still exist. The test's
        // own members are destroyed only after TearDown.
        hud.reset();
        DBManager::reset();
        Tween::killAll();
        WorldSound::setListener({});
        stage.reset();
        // Last of all, since the clock is a member of this fixture and the global pointer to it
        // would otherwise dangle.
        setProcessClock(nullptr);
    }
    // Clicks the middle of the object through the stage rather than calling the button directly.
    // Whatever lies on top there takes the click, which the test with the modal settings dialog
    // relies on.
    void click(const DisplayObject& object) {
        const Rect box = object.stageBounds();
        const double x = box.x + box.width / 2, y = box.y + box.height / 2;
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    std::shared_ptr<DisplayObject> pauseChild(const std::string& name) {
        return hud->getChild<Container>("pause_mc")->getChildByName(name);
    }
    // Moves the clock in steps of 10 ms and dispatches a frame after each, so tweens see the new
    // time. A length that is no multiple of 10 is rounded up: 15 runs two steps, 20 ms.
    void frames(int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            enterFrame().dispatch();
        }
    }

    ManualClock clock{5000};
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Hud> hud;
    FakeHost host;
    std::vector<std::string> sounds;
};

// The index counts from 0 and the text from 1: index 8 gives "09" with its leading zero, index 9
// gives "10" without one.
TEST(HudLevelText, IsTheLevelNumberPaddedToTwoDigits) {
    const std::pair<int, const char*> cases[] = {{0, "01"}, {8, "09"}, {9, "10"}, {38, "39"}};
    for (const auto& [index, text] : cases) EXPECT_EQ(Hud::levelText(index), text) << index;
}

TEST_F(HudFixture, InitShowsTheLevelNumberAndHidesPanelsAndKeys) {
    host.index = 8;
    hud->init(host);
    EXPECT_EQ(hud->getChild<TextField>("level_txt")->text(), "09");
    for (const char* name : {"pause_mc", "monster_mc", "character_mc", "info_mc", "key_mc"}) {
        EXPECT_FALSE(hud->getChildByName(name)->visible()) << name;
    }
    // The host has no characters here, so every character button starts as unavailable.
    for (const auto& name : Hud::characterClassnames()) {
        EXPECT_EQ(hud->getChild<MovieClip>(name)->currentFrame(), Hud::BUTTON_UNAVAILABLE);
    }
    // In a level that does not come from the editor this button is not just hidden: it is not
    // among the children at all.
    EXPECT_EQ(hud->getChildByName(Hud::BACK_TO_EDITOR_NAME), nullptr);
    ASSERT_NE(hud->keyMode(), nullptr);
    EXPECT_EQ(hud->keyMode()->parent(), hud->getChildByName("KeymodeMc").get());
}

// The host must be a key level before init, which decides whether the indicator shows. A later
// change of the held keys is passed on by updateKeys, which turns the clip from frame 1 to frame
// 2.
TEST_F(HudFixture, TheKeyIndicatorShowsOnKeyLevelsAndTurnsWhenAKeyIsHeld) {
    host.keyLevel = true;
    hud->init(host);
    auto key = hud->getChild<MovieClip>("key_mc");
    EXPECT_TRUE(key->visible());
    EXPECT_EQ(key->currentFrame(), 1);
    host.keys = true;
    hud->updateKeys();
    EXPECT_EQ(key->currentFrame(), 2);
}

TEST_F(HudFixture, TheObjectiveShowsCollectiblesLeftOrTheCharacterToFree) {
    hud->init(host);
    auto objective = hud->getChild<MovieClip>("objective_mc");
    // The first number is the count left, shown as text. The second is the frame of the
    // collectible icon.
    hud->updateCollectibles(7, 4);
    EXPECT_EQ(objective->currentFrame(), 1);
    EXPECT_EQ(objective->getChild<TextField>("totalLeft_txt")->text(), "7");
    EXPECT_EQ(objective->getChild<MovieClip>("collectible_mc")->currentFrame(), 4);
    // Switches the same clip to its second frame, where a character label takes the place of the
    // count.
    hud->updateCharacterHelp("heavyKid");
    EXPECT_EQ(objective->currentFrame(), 2);
    EXPECT_EQ(objective->getChild<MovieClip>("character_mc")->currentFrameLabel(), "heavyKid");
}

// The continuation is what the game does once the player has read the panel, so it has to run on
// hiding, and only once.
TEST_F(HudFixture, APanelFadesInAndItsContinuationRunsOnceWhenHidden) {
    hud->init(host);
    int runs = 0;
    hud->showMonsterPanel("bullMonster", [&] { ++runs; });
    auto panel = hud->getChild<MovieClip>("monster_mc");
    EXPECT_TRUE(hud->isMonsterPanelVisible());
    EXPECT_EQ(panel->currentFrameLabel(), "bullMonster");
    // The panel counts as visible from the first moment, although it is still fully transparent.
    EXPECT_DOUBLE_EQ(panel->alpha(), 0);
    // Half the opacity at 150 ms, within 0.05 for the frame steps, and the full value at 350 ms,
    // when the fade is over.
    frames(150);
    EXPECT_NEAR(panel->alpha(), 0.5, 0.05);
    frames(200);
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    hud->hideMonsterPanel();
    // A second hide finds no open panel and must not run the continuation again.
    hud->hideMonsterPanel();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(hud->isMonsterPanelVisible());
}

// The button takes the same way out as hiding the panel from code: the continuation runs once and
// the panel goes, with a click sound on top.
TEST_F(HudFixture, TheContinueButtonHidesTheCharacterPanel) {
    hud->init(host);
    int runs = 0;
    hud->showCharacterInfoPanel("girlKid", [&] { ++runs; });
    click(*hud->getChild<Container>("character_mc")->getChildByName("continue_btn"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(hud->isCharacterPanelVisible());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ButtonSnd"), 1);
}

// Two panels are open at once, and both continuations run before the menu shows, the monster's
// first. Without that, what was waiting on a panel would be lost behind the menu.
TEST_F(HudFixture, ThePauseMenuClosesOpenPanelsFirst) {
    hud->init(host);
    std::vector<std::string> order;
    hud->showMonsterPanel("patrolMonster", [&] { order.push_back("monster"); });
    hud->showCharacterInfoPanel("dog", [&] { order.push_back("character"); });
    hud->showPauseMenu();
    EXPECT_EQ(order, (std::vector<std::string>{"monster", "character"}));
    EXPECT_TRUE(hud->isPauseMenuVisible());
    EXPECT_FALSE(host.isPaused);  // the HUD never pauses by itself here
}

// One button does both: it pauses the host and opens the menu, and clicked again it undoes both.
TEST_F(HudFixture, TheMenuButtonPausesAndResumes) {
    hud->init(host);
    click(*hud->getChildByName("menu_btn"));
    EXPECT_TRUE(host.isPaused);
    EXPECT_TRUE(hud->isPauseMenuVisible());
    click(*hud->getChildByName("menu_btn"));
    EXPECT_FALSE(host.isPaused);
    EXPECT_FALSE(hud->isPauseMenuVisible());
}

// The HUD and the pause menu each have a reset button, and both lead to onReset, hence the two
// "reset" entries. The settings button has no callback and opens a dialog instead.
TEST_F(HudFixture, PauseMenuButtonsReachTheirCallbacks) {
    hud->init(host);
    std::vector<std::string> calls;
    hud->onReset = [&] { calls.push_back("reset"); };
    hud->onQuit = [&] { calls.push_back("quit"); };
    click(*hud->getChildByName("reset_btn"));
    click(*hud->getChildByName("menu_btn"));
    frames(400);
    click(*pauseChild("reset_btn"));
    click(*pauseChild("quit_btn"));
    click(*pauseChild("settings_btn"));
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "reset", "quit"}));
    EXPECT_TRUE(DBManager::hasDialogBox());
    click(*pauseChild("resume_btn"));  // under the modal settings dialog: not reached
    EXPECT_TRUE(host.isPaused);
    // With the modal dialog gone, the same click on the same button now resumes the play.
    DBManager::closeAll();
    click(*pauseChild("resume_btn"));
    EXPECT_FALSE(host.isPaused);
    EXPECT_FALSE(hud->isPauseMenuVisible());
}

// The second argument of init marks a level opened from the editor and adds the button. Its click
// reaches the callback without a button sound, unlike the reset click in the next test.
TEST_F(HudFixture, TheEditorButtonAppearsOnlyForEditorLevels) {
    hud->init(host, true);
    auto button = hud->getChildByName(Hud::BACK_TO_EDITOR_NAME);
    ASSERT_NE(button, nullptr);
    int back = 0;
    hud->onBackToEditor = [&] { ++back; };
    click(*button);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ButtonSnd"), 0);
}

// Neither onReset nor onBackToEditor is assigned, so the buttons must check for a callback before
// they call it.
TEST_F(HudFixture, UnsetCallbacksAreSkipped) {
    hud->init(host, true);
    click(*hud->getChildByName("reset_btn"));
    click(*hud->getChildByName(Hud::BACK_TO_EDITOR_NAME));
    // The reset click still sounds; neither click reaches anything.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "ButtonSnd"), 1);
}

// An unknown name must leave the current selection standing rather than clear it. A known one
// moves it: the dog falls back from selected to selectable as bigKid becomes selected.
TEST_F(HudFixture, SelectingAnUnknownNameChangesNothing) {
    hud->init(host);
    // The host has no characters to make buttons available, so the frames are set by hand.
    hud->getChild<MovieClip>("dog")->gotoAndStop(Hud::BUTTON_SELECTED);
    hud->selectCharacter("pushBlock");
    EXPECT_EQ(hud->getChild<MovieClip>("dog")->currentFrame(), Hud::BUTTON_SELECTED);
    hud->getChild<MovieClip>("bigKid")->gotoAndStop(Hud::BUTTON_SELECTABLE);
    hud->selectCharacter("bigKid");
    EXPECT_EQ(hud->getChild<MovieClip>("dog")->currentFrame(), Hud::BUTTON_SELECTABLE);
    EXPECT_EQ(hud->getChild<MovieClip>("bigKid")->currentFrame(), Hud::BUTTON_SELECTED);
    EXPECT_EQ(hud->getChild<MovieClip>("nerdKid")->currentFrame(), Hud::BUTTON_UNAVAILABLE);
}

// Touch buttons on a touch device, with the key events they send on the stage.
class KeyModeFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        stage = std::make_shared<Stage>();
        // Set before KeyMode is built, because its constructor chooses the stage's input mode by
        // it. Without touch support the mode stays Gesture, as the last test shows.
        stage->setSupportsTouchEvents(true);
        keyMode = std::make_shared<KeyMode>(*stage);
        stage->addChild(keyMode);
        // Both kinds of key event go into one list, as "down 39" or "up 39", so a test can check
        // their order across buttons.
        for (const char* type : {KeyboardEvent::KEY_DOWN, KeyboardEvent::KEY_UP}) {
            stage->on<KeyboardEvent>(type, [this](KeyboardEvent& e) {
                keys.push_back((e.type() == KeyboardEvent::KEY_DOWN ? "down " : "up ") +
                               std::to_string(e.keyCode));
            });
        }
    }
    Point centreOf(const std::string& name) {
        const Rect box = keyMode->getChildByName(name)->stageBounds();
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    // The id tells fingers apart. Tests that hold two buttons at once pass 2 for the second
    // finger.
    void touchBegin(const std::string& name, int id = 1) {
        const Point p = centreOf(name);
        stage->touchBegin(id, p.x, p.y);
    }
    void touchEnd(const std::string& name, int id = 1) {
        const Point p = centreOf(name);
        stage->touchEnd(id, p.x, p.y);
    }
    // Frame 1 is the button at rest, frame 2 the button held down.
    int frameOf(const std::string& name) {
        return keyMode->getChild<MovieClip>(name)->currentFrame();
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<KeyMode> keyMode;
    std::vector<std::string> keys;
};

TEST_F(KeyModeFixture, SwitchesTheStageToTouchPoints) {
    EXPECT_EQ(stage->multitouchInputMode(), Stage::MultitouchInputMode::TouchPoint);
    EXPECT_EQ(keyMode->currentFrame(), 1);
}

// Left and right form one group, in which a single button can be held. The first finger never
// lifts, yet 39 goes up before 37 goes down, so the game does not see both directions together.
TEST_F(KeyModeFixture, ATouchInTheSameGroupReleasesTheHeldButtonFirst) {
    touchBegin("RightBtn");
    EXPECT_EQ(frameOf("RightBtn"), 2);
    touchBegin("LeftBtn", 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 39", "up 39", "down 37"}));
    EXPECT_EQ(frameOf("RightBtn"), 1);
    EXPECT_EQ(frameOf("LeftBtn"), 2);
}

// Up is outside the left and right group, so the second finger adds to the first. Lifting finger 2
// releases only its own button, and the right one stays held.
TEST_F(KeyModeFixture, AHorizontalAndAnotherButtonAreHeldTogether) {
    touchBegin("RightBtn");
    touchBegin("UpBtn", 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 39", "down 38"}));
    touchEnd("UpBtn", 2);
    EXPECT_EQ(keys.back(), "up 38");
    EXPECT_EQ(frameOf("UpBtn"), 1);
    EXPECT_EQ(frameOf("RightBtn"), 2);
}

TEST_F(KeyModeFixture, EveryButtonSendsItsKey) {
    const std::pair<const char*, int> cases[] = {{"RightBtn", 39}, {"LeftBtn", 37},  {"UpBtn", 38},
                                                 {"DownBtn", 40},  {"SpaceBtn", 32}, {"med", 88},
                                                 {"krot", 90}};
    // The list is cleared for each button, so a key sent by an earlier one cannot satisfy the
    // checks.
    for (const auto& [name, code] : cases) {
        keys.clear();
        touchBegin(name);
        touchEnd(name);
        // Stops the test if nothing was sent, since back() on an empty vector is undefined.
        ASSERT_FALSE(keys.empty()) << name;
        EXPECT_EQ(keys.back(), "up " + std::to_string(code)) << name;
        EXPECT_NE(std::find(keys.begin(), keys.end(), "down " + std::to_string(code)), keys.end())
            << name;
    }
}

// Removing the buttons in the middle of a touch has to send the missing key up, or the key would
// seem held from then on.
TEST_F(KeyModeFixture, RemoveReleasesHeldButtonsAndStopsListening) {
    touchBegin("DownBtn");
    keyMode->remove();
    EXPECT_EQ(keys, (std::vector<std::string>{"down 40", "up 40"}));
    // The fixture still owns the removed clip, so its bounds can be asked for. The touch itself
    // must add nothing to the two events.
    touchBegin("DownBtn");
    EXPECT_EQ(keys.size(), 2u);
}

// For the mouse, the release counts wherever it happens. If only a release over the button
// counted, dragging off it would leave the key stuck down.
TEST_F(KeyModeFixture, TheMouseHoldsAButtonUntilItsButtonGoesUpAnywhere) {
    struct Case {
        const char* button;
        int code;
    };
    for (const Case& c : {Case{"RightBtn", 39}, Case{"SpaceBtn", 32}, Case{"krot", 90}}) {
        SCOPED_TRACE(c.button);
        keys.clear();
        const Point p = centreOf(c.button);
        stage->pointerDown(p.x, p.y);
        EXPECT_EQ(keys, (std::vector<std::string>{"down " + std::to_string(c.code)}));
        EXPECT_EQ(frameOf(c.button), 2);
        // Held while the pointer wanders off; let go outside the button, it goes up.
        stage->pointerMove(p.x + 200, p.y - 200);
        // Still just the key down: leaving the button does not release it.
        EXPECT_EQ(keys.size(), 1u);
        stage->pointerUp(p.x + 200, p.y - 200);
        EXPECT_EQ(keys.back(), "up " + std::to_string(c.code));
        EXPECT_EQ(frameOf(c.button), 1);
        // A click elsewhere is no button's.
        stage->pointerDown(p.x + 200, p.y - 200);
        stage->pointerUp(p.x + 200, p.y - 200);
        EXPECT_EQ(keys.size(), 2u);
    }
}

// One finger may be reported both as a touch and as a mouse press. The touch came first and owns
// the button, so the mouse pair neither presses it again nor releases it early.
TEST_F(KeyModeFixture, AFingerThatAlsoComesAsTheMousePressesOnce) {
    const Point p = centreOf("UpBtn");
    touchBegin("UpBtn");
    stage->pointerDown(p.x, p.y);
    stage->pointerUp(p.x, p.y);
    EXPECT_EQ(keys, (std::vector<std::string>{"down 38"})) << "the touch still holds it";
    touchEnd("UpBtn");
    EXPECT_EQ(keys, (std::vector<std::string>{"down 38", "up 38"}));
}

// Touch support is not switched on for this stage, yet the buttons must still turn mouse presses
// into key events.
TEST(KeyModeWithoutTouch, TheMouseWorksTheButtonsOnADesktop) {
    auto stage = std::make_shared<Stage>();
    auto keyMode = std::make_shared<KeyMode>(*stage);
    stage->addChild(keyMode);
    std::vector<std::uint32_t> downs;
    stage->on<KeyboardEvent>(KeyboardEvent::KEY_DOWN,
                             [&downs](KeyboardEvent& e) { downs.push_back(e.keyCode); });
    // The bounds are taken once, while the clip is on the stage, and the same point is pressed
    // again after the removal.
    const Rect box = keyMode->getChildByName("LeftBtn")->stageBounds();
    stage->pointerDown(box.x + box.width / 2, box.y + box.height / 2);
    EXPECT_EQ(downs, (std::vector<std::uint32_t>{37}));
    // The pointer was never released, so this removes the clip with its button still held. Only
    // key downs are recorded here, so a key up would not show in the list.
    keyMode->remove();
    stage->pointerDown(box.x + box.width / 2, box.y + box.height / 2);
    EXPECT_EQ(downs.size(), 1u) << "removed, it listens no more";
}

// The counterpart of the touch test: building KeyMode must not switch a stage without touch
// support to TouchPoint.
TEST(KeyModeWithoutTouch, LeavesTheStageAlone) {
    auto stage = std::make_shared<Stage>();
    auto keyMode = std::make_shared<KeyMode>(*stage);
    EXPECT_EQ(stage->multitouchInputMode(), Stage::MultitouchInputMode::Gesture);
}

}  // namespace
}  // namespace tw::test
