#include "ui/SettingsDB.h"

#include <gtest/gtest.h>

#include "ui/DBManager.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using testing::UiTest;

class SettingsDBTest : public UiTest {
  protected:
    std::shared_ptr<DisplayObject> soundOn() { return child(*dialog->graphic(), "soundOn_btn"); }
    std::shared_ptr<DisplayObject> soundOff() { return child(*dialog->graphic(), "soundOff_btn"); }
    void open() {
        dialog = DBManager::showSettings();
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

}  // namespace
}  // namespace tw
