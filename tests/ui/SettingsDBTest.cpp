/*
 * Opens the settings dialog through the dialog manager and clicks its buttons as a player would,
 * then compares what the dialog shows with the settings and the mixer behind it. The sound state
 * lives outside the dialog, so it can be set before opening and survives closing. A second fixture
 * registers an extra on/off button before the dialog is opened, because the dialog picks up such
 * toggles when it is built, and takes it off again afterwards.
 */
#include "ui/SettingsDB.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ControlsDB.h"

#include "ui/DBManager.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using testing::UiTest;

class SettingsDBTest : public UiTest {
  protected:
    // Looked up afresh on each call, so after a reopening it finds the new dialog's button.
    std::shared_ptr<DisplayObject> soundOn() { return child(*dialog->graphic(), "soundOn_btn"); }
    std::shared_ptr<DisplayObject> soundOff() { return child(*dialog->graphic(), "soundOff_btn"); }
    void open() {
        dialog = DBManager::showSettings();
        // Ends only this helper when the dialog is missing; the calling test goes on.
        ASSERT_TRUE(dialog);
        runFor(300);
    }
    std::shared_ptr<DialogBox> dialog;
};

TEST_F(SettingsDBTest, ShowsOnlySoundOffWhileSoundPlays) {
    open();
    EXPECT_FALSE(soundOn()->visible());
    EXPECT_TRUE(soundOff()->visible());
}

TEST_F(SettingsDBTest, ShowsOnlySoundOnWhenOpenedMuted) {
    // Muted before the dialog exists, so the buttons must take their state from the setting and
    // not from a click.
    GameSettings::toggleSound();
    open();
    EXPECT_TRUE(soundOn()->visible());
    EXPECT_FALSE(soundOff()->visible());
    render("settings_muted");
}

TEST_F(SettingsDBTest, ToggleMutesAndUnmutesTheMasterVolume) {
    open();
    click(*soundOff());
    EXPECT_TRUE(GameSettings::muted());
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 0);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_TRUE(soundOn()->visible());
    EXPECT_FALSE(soundOff()->visible());
    EXPECT_FALSE(dialog->closed());

    // Moves past the 100 ms sound tick; otherwise the second button sound would be swallowed and
    // the count below would stay at 1.
    nextTick();
    click(*soundOn());
    EXPECT_FALSE(GameSettings::muted());
    EXPECT_DOUBLE_EQ(mixer.masterVolume(), 1);
    EXPECT_EQ(buttonSounds(), 2);
    EXPECT_FALSE(soundOn()->visible());
    EXPECT_TRUE(soundOff()->visible());
}

TEST_F(SettingsDBTest, TheSettingOutlivesTheDialog) {
    open();
    click(*soundOff());
    DBManager::closeAll();
    open();
    EXPECT_TRUE(soundOn()->visible());
    EXPECT_FALSE(soundOff()->visible());
}

// A setting of a layer above the dialog, switched from the dialog's row of extras.
class SettingsDBToggleTest : public SettingsDBTest {
  protected:
    // The toggle is registered with the class, not with one dialog, so it has to be in place
    // before open().
    void SetUp() override {
        SettingsDBTest::SetUp();
        SettingsDB::addToggle("hints_btn", "HINTS", [this] { return on; },
                              [this](bool value) {
                                  on = value;
                                  ++sets;
                              });
    }
    void TearDown() override {
        // The registered callbacks hold this fixture's address and would outlive it if the toggle
        // stayed registered.
        SettingsDB::removeToggle("hints_btn");
        SettingsDBTest::TearDown();
    }
    // Gives null both for a missing child and for one that is no DialogButton, so callers assert
    // on it first.
    std::shared_ptr<DialogButton> button(const std::string& name) {
        return std::dynamic_pointer_cast<DialogButton>(child(*dialog->graphic(), name));
    }
    bool on = false;
    int sets = 0;
};

TEST_F(SettingsDBToggleTest, AnAddedToggleShowsItsStateAndFlipsIt) {
    open();
    auto hints = button("hints_btn");
    ASSERT_TRUE(hints);
    EXPECT_EQ(hints->label(), "HINTS: OFF");
    EXPECT_EQ(hints->tone(), DialogButton::Tone::Grey);

    click(*hints);
    EXPECT_TRUE(on);
    // Counting the calls shows that one click sets the value once, which the flag alone could not
    // tell.
    EXPECT_EQ(sets, 1);
    EXPECT_EQ(hints->label(), "HINTS: ON");
    EXPECT_EQ(hints->tone(), DialogButton::Tone::Green);
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_FALSE(dialog->closed());
    render("settings_with_toggle");

    nextTick();
    click(*hints);
    EXPECT_FALSE(on);
    EXPECT_EQ(sets, 2);
    EXPECT_EQ(hints->label(), "HINTS: OFF");
}

TEST_F(SettingsDBToggleTest, TheRowStillHoldsEveryButtonSideBySideUnderTheDialog) {
    open();
    std::vector<std::shared_ptr<DisplayObject>> row;
    for (const char* name : {"captions_btn", "speed_btn", "hints_btn", "controls_btn"})
        row.push_back(child(*dialog->graphic(), name));
    const auto strip = child(*dialog->graphic(), "extras_mc");
    ASSERT_TRUE(strip);
    // All bounds are taken in stage coordinates, so boxes with different parents can be compared.
    const Rect area = strip->getBounds(*stage);
    for (std::size_t i = 0; i < row.size(); ++i) {
        ASSERT_TRUE(row[i]);
        const Rect box = row[i]->getBounds(*stage);
        EXPECT_GE(box.x, area.x) << i;
        EXPECT_LE(box.x + box.width, area.x + area.width) << i;
        if (i > 0) {
            const Rect before = row[i - 1]->getBounds(*stage);
            // Each button must end at or before the start of the next; touching edges are allowed.
            EXPECT_LE(before.x + before.width, box.x) << i;
        }
    }
    EXPECT_GE(area.x, 0);
    EXPECT_LE(area.x + area.width, 800);
}

TEST_F(SettingsDBToggleTest, ARemovedToggleIsGoneFromTheNextDialog) {
    // TearDown removes the same name again, so removing an absent toggle has to be harmless.
    SettingsDB::removeToggle("hints_btn");
    open();
    // Asks the container directly, because the child() helper fails the test when a name is
    // absent.
    auto* holder = dynamic_cast<Container*>(dialog->graphic().get());
    ASSERT_TRUE(holder);
    EXPECT_FALSE(holder->getChildByName("hints_btn"));
    EXPECT_TRUE(holder->getChildByName("controls_btn"));
}

}  // namespace
}  // namespace tw
