/*
 * Drives the controls panel and the settings dialog beneath it as a player would, with clicks and
 * key presses on the stage. A click on a key button starts a capture, the next suitable key
 * becomes the binding, and the change goes both to GameInput and to the local store. The tests
 * therefore compare three places: the labels on the panel, the bindings in GameInput and the
 * values read back from the store. While the panel is open the game's key input is off, and it has
 * to come back however the panel goes away.
 */
#include "ui/ControlsDB.h"

#include <gtest/gtest.h>

#include <memory>

#include "ScratchStores.h"
#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/display/TextField.h"
#include "platform/sdl/GamepadKeys.h"
#include "platform/store/LocalStore.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "ui/CaptionOverlay.h"
#include "ui/SettingsDB.h"
#include "ui/SettingsFixture.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

// These codes equal the capital letters' ASCII values, 82 for R and 84 for T, which is why such
// numbers appear in the stored JSON below.
const std::uint32_t KEY_R = KeyCode::letter('R');
const std::uint32_t KEY_T = KeyCode::letter('T');

// Adds lookups by action and slot to the settings fixture. Slot 0 is an action's first key and
// slot 1 its second.
class SettingsPanelTest : public testing::SettingsFixture {
  protected:
    // A missing child or one that is no button gives "?", so a wrong name shows up as a failed
    // comparison and not as a null access.
    std::string label(const DisplayObject& parent, const std::string& name) {
        auto button = std::dynamic_pointer_cast<DialogButton>(child(parent, name));
        return button ? button->label() : "?";
    }
    std::string keyLabel(GameAction action, std::size_t slot) {
        return label(*panel, ControlsDB::keyButtonName(action, slot));
    }
    DialogButton::Tone keyTone(GameAction action, std::size_t slot) {
        return std::dynamic_pointer_cast<DialogButton>(
                   child(*panel, ControlsDB::keyButtonName(action, slot)))
            ->tone();
    }
    // Steps to the next tick before clicking, so that repeated calls within a test do not land in
    // the same tick.
    void clickKey(GameAction action, std::size_t slot) {
        nextTick();
        clickChild(*panel, ControlsDB::keyButtonName(action, slot));
    }
    // Opens the store by name and reads its values, so a check covers what was saved and not just
    // what the panel shows. If the store cannot be opened the result is a null JSON value, in
    // which a lookup such as ["keys"] gives null and fails to match the expected object.
    nlohmann::json stored(const std::string& name) {
        OpenStoreResult opened = openLocalStore(name);
        return opened.store ? opened.store->values() : nlohmann::json();
    }
};

TEST_F(SettingsPanelTest, ListsEveryActionWithItsKeys) {
    panel = openControls();
    ASSERT_TRUE(panel);
    struct Case {
        GameAction action;
        std::string first, second;
    };
    // The default keys on a QWERTY layout. A dash is the label of an empty slot, so most actions
    // here have one key and a free second slot.
    const Case cases[] = {
        {GameAction::Up, "Up arrow", "W"},      {GameAction::Left, "Left arrow", "A"},
        {GameAction::Down, "Down arrow", "S"},  {GameAction::Right, "Right arrow", "D"},
        {GameAction::Action, "Space", "-"},     {GameAction::Reset, "R", "-"},
        {GameAction::Pause, "P", "Escape"},     {GameAction::Dog, "1", "-"},
        {GameAction::BigKid, "2", "-"},         {GameAction::GirlKid, "3", "-"},
        {GameAction::HeavyKid, "4", "-"},       {GameAction::NerdKid, "5", "-"},
        {GameAction::Rewind, "Backspace", "-"}, {GameAction::PreviousCharacter, "X", "-"},
        {GameAction::NextCharacter, "Z", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyLabel(c.action, 0), c.first);
        EXPECT_EQ(keyLabel(c.action, 1), c.second);
    }
    EXPECT_EQ(label(*panel, ControlsDB::LAYOUT_BUTTON), "LAYOUT: QWERTY");
    EXPECT_TRUE(panel->warning().empty());
    render("controls");
}

TEST_F(SettingsPanelTest, APressedKeyIsBoundAppliedAndStored) {
    panel = openControls();
    clickKey(GameAction::Reset, 0);
    // During a capture the button's label turns into the prompt. The new key's name replaces it
    // once a key is accepted.
    EXPECT_TRUE(panel->capturing());
    EXPECT_EQ(keyLabel(GameAction::Reset, 0), "Press a key...");
    press(KEY_T);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(keyLabel(GameAction::Reset, 0), "T");
    // Just the changed action is stored, with its key list: 84 is T, and actions still on their
    // defaults are absent.
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["keys"], nlohmann::json::parse(R"({"reset":[84]})"));

    clickChild(*panel, ControlsDB::DONE_BUTTON);
    // DONE closes the panel alone; the settings dialog under it stays open.
    EXPECT_FALSE(settings->controls());
    EXPECT_FALSE(dialog->closed());
    // The game follows the new key, and the old one no longer resets.
    stage->keyDown(KEY_R);
    // The game goes on asking for its built-in key, here "r", and the bindings decide which
    // physical key answers. With reset moved to T, pressing R gives false and pressing T gives
    // true for the same question.
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    stage->keyDown(KEY_T);
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
}

TEST_F(SettingsPanelTest, KeysPressedOnThePanelNeverReachTheGame) {
    panel = openControls();
    stage->keyDown(KEY_R);
    EXPECT_FALSE(GameInput::isKeyDownOnce(KEY_R));
    clickChild(*panel, ControlsDB::DONE_BUTTON);
    EXPECT_TRUE(GameInput::enabled());
    // Asked again once input is back on: the press made while the panel was open must be dropped,
    // not kept for later.
    EXPECT_FALSE(GameInput::isKeyDownOnce(KEY_R));
}

TEST_F(SettingsPanelTest, ClosingTheDialogUnderThePanelGivesTheGameItsKeysBack) {
    panel = openControls();
    EXPECT_FALSE(GameInput::enabled());
    // This takes the dialog away without going through DONE, so giving the keys back cannot depend
    // on that button.
    DBManager::closeAll();
    EXPECT_TRUE(GameInput::enabled());
    stage->keyDown(KEY_R);
    EXPECT_TRUE(GameInput::isKeyDownOnce(KEY_R));
}

TEST_F(SettingsPanelTest, EscapeKeepsTheOldKeyThenClosesThePanel) {
    panel = openControls();
    clickKey(GameAction::Pause, 0);
    // Escape during a capture cancels it and is not bound, so P stays and no change is recorded.
    press(KeyCode::ESCAPE);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(keyLabel(GameAction::Pause, 0), "P");
    EXPECT_TRUE(GameInput::keyBindings().empty());
    // A controller's own buttons are not keys to bind.
    clickKey(GameAction::Pause, 0);
    // A controller button neither binds nor cancels; the capture keeps waiting. That is why two
    // Escapes follow, the first to end the capture and the second to close the panel.
    press(PadKey::X);
    EXPECT_TRUE(panel->capturing());
    press(KeyCode::ESCAPE);
    press(KeyCode::ESCAPE);
    EXPECT_FALSE(settings->controls());
    EXPECT_EQ(panel->parent(), nullptr);
}

TEST_F(SettingsPanelTest, TheEscapeThatClosesTheDialogIsNotAlsoTheLevelsPause) {
    // Escape pauses a level; closing the settings over a paused level with it must not
    // resume the level as well.
    stage->keyDown(KeyCode::ESCAPE);
    // The key is still held down at this point. The dialog has used up the press, so the pause
    // action must not see it even though no dialog is left.
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_FALSE(GameInput::actionKeyOnce(GameAction::Pause));
    // The release matters: without it the next keyDown would not be a new press.
    stage->keyUp(KeyCode::ESCAPE);
    // The next press is the level's again.
    stage->keyDown(KeyCode::ESCAPE);
    EXPECT_TRUE(GameInput::actionKeyOnce(GameAction::Pause));
}

TEST_F(SettingsPanelTest, AKeyOnTwoActionsIsMarkedAndNamed) {
    panel = openControls();
    clickKey(GameAction::Action, 1);
    // R is already the default for reset, so binding it to the second slot of Action makes a
    // clash. The tone belongs to the key and not the row: both R buttons turn orange while Space,
    // in the first slot of Action, stays grey.
    press(KEY_R);
    EXPECT_EQ(keyTone(GameAction::Action, 1), DialogButton::Tone::Orange);
    EXPECT_EQ(keyTone(GameAction::Reset, 0), DialogButton::Tone::Orange);
    EXPECT_EQ(keyTone(GameAction::Action, 0), DialogButton::Tone::Grey);
    EXPECT_EQ(panel->warning(), "R drives both Action and Reset level");
    auto text = std::dynamic_pointer_cast<TextField>(child(*panel, ControlsDB::WARNING_TEXT));
    ASSERT_TRUE(text);
    // The warning must reach the text field the player sees, not just the panel's own value.
    EXPECT_EQ(text->text(), panel->warning());
    // Moving reset elsewhere clears it.
    clickKey(GameAction::Reset, 0);
    press(KEY_T);
    EXPECT_TRUE(panel->warning().empty());
    EXPECT_EQ(keyTone(GameAction::Action, 1), DialogButton::Tone::Grey);
}

TEST_F(SettingsPanelTest, LayoutAndDefaults) {
    panel = openControls();
    clickChild(*panel, ControlsDB::LAYOUT_BUTTON);
    EXPECT_EQ(GameInput::keyboardLayout(), "azerty");
    // The second keys follow the letter's position on the keyboard: W for up becomes Z, and A for
    // left becomes Q.
    EXPECT_EQ(keyLabel(GameAction::Up, 1), "Z");
    EXPECT_EQ(keyLabel(GameAction::Left, 1), "Q");
    EXPECT_EQ(label(*panel, ControlsDB::LAYOUT_BUTTON), "LAYOUT: AZERTY");
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["layout"], "azerty");

    clickKey(GameAction::Rewind, 0);
    press(KeyCode::letter('U'));
    // Makes sure there is a changed key for DEFAULTS to undo; otherwise the checks after it would
    // prove nothing.
    ASSERT_FALSE(GameInput::keyBindings().empty());
    nextTick();
    clickChild(*panel, ControlsDB::DEFAULTS_BUTTON);
    EXPECT_EQ(keyLabel(GameAction::Rewind, 0), "Backspace");
    EXPECT_FALSE(GameInput::keyBindings().isChanged(GameAction::Rewind));
    // With nothing changed, keys is stored as an empty object.
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["keys"], nlohmann::json::object());
}

TEST_F(SettingsPanelTest, TheCharacterStepsAreListedAndFollowTheLayout) {
    panel = openControls();
    struct Case {
        const char* layout;
        std::string previous, next;
    };
    // Azerty walks up with Z, so its next character is the key in Z's place there.
    const Case cases[] = {
        {"LAYOUT: QWERTY", "X", "Z"}, {"LAYOUT: AZERTY", "X", "W"}, {"LAYOUT: QWERTY", "X", "Z"}};
    for (const Case& c : cases) {
        // The first case already matches and is not clicked. Each later case needs one click,
        // since the button switches between the two layouts, and the third shows that going back
        // restores Z.
        if (label(*panel, ControlsDB::LAYOUT_BUTTON) != c.layout) {
            nextTick();
            clickChild(*panel, ControlsDB::LAYOUT_BUTTON);
        }
        ASSERT_EQ(label(*panel, ControlsDB::LAYOUT_BUTTON), c.layout);
        EXPECT_EQ(keyLabel(GameAction::PreviousCharacter, 0), c.previous) << c.layout;
        EXPECT_EQ(keyLabel(GameAction::PreviousCharacter, 1), "-") << c.layout;
        EXPECT_EQ(keyLabel(GameAction::NextCharacter, 0), c.next) << c.layout;
        EXPECT_EQ(keyLabel(GameAction::NextCharacter, 1), "-") << c.layout;
        // On AZERTY, Z moves to walking up while the next character moves to W, so the two must
        // not be reported as a clash.
        EXPECT_TRUE(panel->warning().empty()) << c.layout << ": " << panel->warning();
        EXPECT_EQ(keyTone(GameAction::NextCharacter, 0), DialogButton::Tone::Grey) << c.layout;
        EXPECT_EQ(keyTone(GameAction::Up, 1), DialogButton::Tone::Grey) << c.layout;
    }
    // Only the layout is stored: the steps are still the game's own keys.
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["keys"], nlohmann::json::object());
}

TEST_F(SettingsPanelTest, AStepKeyTakenByAnotherActionIsMarkedAndNamed) {
    panel = openControls();
    clickKey(GameAction::Reset, 1);
    // Z is the next character's default on QWERTY, so adding it as a second reset key clashes with
    // a default that was never changed by the player.
    press(KeyCode::letter('Z'));
    EXPECT_EQ(panel->warning(), "Z drives both Reset level and Next character");
    EXPECT_EQ(keyTone(GameAction::Reset, 1), DialogButton::Tone::Orange);
    EXPECT_EQ(keyTone(GameAction::NextCharacter, 0), DialogButton::Tone::Orange);
    EXPECT_EQ(keyTone(GameAction::PreviousCharacter, 0), DialogButton::Tone::Grey);
    // Moving the next character to another key clears it, and is kept.
    clickKey(GameAction::NextCharacter, 0);
    press(KeyCode::letter('C'));
    EXPECT_TRUE(panel->warning().empty()) << panel->warning();
    EXPECT_EQ(keyLabel(GameAction::NextCharacter, 0), "C");
    EXPECT_EQ(keyTone(GameAction::Reset, 1), DialogButton::Tone::Grey);
    // Reset keeps its default R beside the added Z, giving 82 and 90, because the stored list
    // holds the action's whole set of keys. 67 is C.
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["keys"],
              nlohmann::json::parse(R"({"reset":[82,90],"nextCharacter":[67]})"));
}

TEST_F(SettingsPanelTest, TheOneStepPerTapChoiceFlipsAndIsKeptInTheControlsStore) {
    panel = openControls();
    auto tap = std::dynamic_pointer_cast<DialogButton>(child(*panel, ControlsDB::TAP_BUTTON));
    ASSERT_TRUE(tap);
    EXPECT_EQ(tap->label(), "Off");
    EXPECT_FALSE(GameInput::keyBindings().oneStepPerTap);
    click(*tap);
    EXPECT_EQ(tap->label(), "On");
    EXPECT_TRUE(GameInput::keyBindings().oneStepPerTap);
    EXPECT_EQ(stored(KeyBindings::STORE_NAME)["oneStepPerTap"], true);
    // DEFAULTS puts the keys back; the choice is not a key and stays.
    clickChild(*panel, ControlsDB::DEFAULTS_BUTTON);
    EXPECT_EQ(tap->label(), "On");
    // A new panel shows what the store holds.
    clickChild(*panel, ControlsDB::DONE_BUTTON);
    // Clears the bindings in memory before loading, so the "On" shown by the new panel can come
    // from nowhere but the store.
    GameInput::setKeyBindings({});
    ASSERT_TRUE(GameInput::loadKeyBindings());
    panel = openControls();
    auto again = std::dynamic_pointer_cast<DialogButton>(child(*panel, ControlsDB::TAP_BUTTON));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->label(), "On");
    click(*again);
    // Switching the choice off removes its entry; false is not written.
    EXPECT_FALSE(stored(KeyBindings::STORE_NAME).contains("oneStepPerTap"));
}

// Every row, the warning line, the controller line and the bottom buttons lie inside the
// panel, one below the other without overlapping.
TEST_F(SettingsPanelTest, EveryRowFitsThePanel) {
    panel = openControls();
    // A warning, so its line has a height to check.
    clickKey(GameAction::Action, 1);
    // X is the default for the previous character, so giving it to Action as well brings up the
    // warning line.
    press(KeyCode::letter('X'));
    ASSERT_FALSE(panel->warning().empty());
    // The panel's origin is its centre, so its edges lie half the width and half the height to
    // either side. The boxes are measured in the panel's own coordinates to match.
    const double left = -ControlsDB::WIDTH / 2, right = ControlsDB::WIDTH / 2;
    const double top = -ControlsDB::HEIGHT / 2, bottom = ControlsDB::HEIGHT / 2;
    auto boxOf = [this](const std::string& name) { return child(*panel, name)->getBounds(*panel); };
    auto inside = [&](const Rect& r, const std::string& what) {
        EXPECT_GE(r.x, left) << what;
        EXPECT_LE(r.x + r.width, right) << what;
        EXPECT_GE(r.y, top) << what;
        EXPECT_LE(r.y + r.height, bottom) << what;
    };
    // Holds the lowest edge reached so far, starting at the panel's top. Each row must begin at or
    // below it, then moves it down to its own bottom edge.
    double above = top;
    for (const auto& info : KeyBindings::actions()) {
        for (std::size_t slot = 0; slot < KeyBindings::MAX_KEYS; ++slot) {
            const std::string name = ControlsDB::keyButtonName(info.action, slot);
            const Rect key = boxOf(name);
            inside(key, name);
            // The first slot stands for its row in the overlap check. The second slot is checked
            // just for lying inside the panel, as it sits in the same row.
            if (slot == 0) {
                EXPECT_GE(key.y, above) << name << " overlaps the row above";
                above = key.y + key.height;
            }
        }
    }
    const Rect tap = boxOf(ControlsDB::TAP_BUTTON);
    inside(tap, "tap choice");
    EXPECT_GE(tap.y, above) << "the tap choice overlaps the last row of keys";
    above = tap.y + tap.height;
    const Rect warning = boxOf(ControlsDB::WARNING_TEXT);
    const Rect controller = boxOf(ControlsDB::CONTROLLER_TEXT);
    inside(warning, "warning");
    inside(controller, "controller line");
    EXPECT_GE(warning.y, above) << "the warning overlaps the last row";
    EXPECT_GE(controller.y, warning.y + warning.height)
        << "the controller line overlaps the warning";
    // The bottom buttons are each compared with the controller line and not with one another, so
    // they may stand side by side.
    for (const char* name :
         {ControlsDB::LAYOUT_BUTTON, ControlsDB::DEFAULTS_BUTTON, ControlsDB::DONE_BUTTON}) {
        const Rect button = boxOf(name);
        inside(button, name);
        EXPECT_GE(button.y, controller.y + controller.height) << name;
    }
    render("controls_clash");
}

TEST_F(SettingsPanelTest, ThePanelTakesTheClicksMeantForTheDialogBelow) {
    auto done = child(*settings, "done_btn");
    // Taken before the panel opens, so the later clicks use the exact spot of the dialog's own
    // button.
    const Point doneAt = centreOf(*done);
    panel = openControls();
    clickAt(doneAt);
    EXPECT_FALSE(dialog->closed());
    clickChild(*panel, ControlsDB::DONE_BUTTON);
    // The same point closes the dialog once the panel is gone, which shows that the earlier click
    // was stopped by the panel and did not simply miss.
    clickAt(doneAt);
    EXPECT_TRUE(dialog->closed());
}

TEST_F(SettingsPanelTest, EscapeClosesThePanelFirstThenTheDialog) {
    int done = 0;
    // Replaces the fixture's dialog with one that has a callback, so closings can be counted. The
    // settings pointer is then set again, since the old one belongs to the closed dialog.
    DBManager::closeAll();
    dialog = DBManager::showSettings([&] { ++done; });
    runFor(300);
    settings = std::dynamic_pointer_cast<SettingsDB>(dialog->graphic());
    panel = openControls();
    press(KeyCode::ESCAPE);
    EXPECT_FALSE(settings->controls());
    EXPECT_FALSE(dialog->closed());
    press(KeyCode::ESCAPE);
    EXPECT_TRUE(dialog->closed());
    EXPECT_EQ(done, 1);
    // A closed dialog no longer listens.
    dialog = DBManager::showSettings();
    runFor(300);
    press(KeyCode::ESCAPE);
    // The second dialog has no callback. A count still at 1 means that the first dialog did not
    // react to this Escape.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(dialog->closed());
}

TEST_F(SettingsPanelTest, CaptionsButtonSwitchesTheSettingAndTheEngine) {
    auto overlay = CaptionOverlay::install(*stage);
    EXPECT_EQ(label(*settings, SettingsDB::CAPTIONS_BUTTON), "CAPTIONS: OFF");
    clickChild(*settings, SettingsDB::CAPTIONS_BUTTON);
    EXPECT_TRUE(GameSettings::captions());
    EXPECT_TRUE(SoundEngine::captionsEnabled());
    EXPECT_EQ(label(*settings, SettingsDB::CAPTIONS_BUTTON), "CAPTIONS: ON");
    nextTick();
    SoundEngine::play("DogBarkSnd", 0.6);
    // Looks at the newest caption, so one left by the button click itself would not matter.
    EXPECT_EQ(overlay->captions().back(), "[bark]");
    nextTick();
    clickChild(*settings, SettingsDB::CAPTIONS_BUTTON);
    EXPECT_FALSE(SoundEngine::captionsEnabled());
    // Two clicks on the button, two button sounds; the bark in between is not counted.
    EXPECT_EQ(buttonSounds(), 2);
}

TEST_F(SettingsPanelTest, SpeedButtonStepsThroughTheSpeeds) {
    const std::pair<double, const char*> steps[] = {
        {0.75, "SPEED: 75%"}, {0.5, "SPEED: 50%"}, {1.0, "SPEED: 100%"}};
    EXPECT_EQ(label(*settings, SettingsDB::SPEED_BUTTON), "SPEED: 100%");
    for (const auto& [speed, text] : steps) {
        clickChild(*settings, SettingsDB::SPEED_BUTTON);
        // Exact comparison works here because 0.75, 0.5 and 1.0 have exact binary values. The
        // third click wraps from 50% back to full speed.
        EXPECT_EQ(GameSettings::gameSpeed(), speed);
        EXPECT_EQ(label(*settings, SettingsDB::SPEED_BUTTON), text);
    }
}

TEST_F(SettingsPanelTest, ReopenedDialogShowsTheStoredChoices) {
    GameSettings::setGameSpeed(0.5);
    GameSettings::setCaptions(true);
    // The open dialog was built before the settings changed, so it is closed and a new one has to
    // read them while building its labels.
    DBManager::closeAll();
    dialog = DBManager::showSettings();
    runFor(300);
    EXPECT_EQ(label(*dialog->graphic(), SettingsDB::SPEED_BUTTON), "SPEED: 50%");
    EXPECT_EQ(label(*dialog->graphic(), SettingsDB::CAPTIONS_BUTTON), "CAPTIONS: ON");
}

}  // namespace
}  // namespace tw
