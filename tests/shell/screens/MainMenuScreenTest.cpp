/*
 * Clicks the main menu's buttons on the test stage and checks what each reports, how many button
 * sounds start and which dialog or panel opens. The fixture records the menu's events, while
 * dialogs are reached through DBManager and their buttons clicked by name. Play and a confirmed
 * reset report an event; settings, ranking and a refused reset report none.
 */
#include "shell/screens/MainMenuScreen.h"

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "shell/screens/ScreenTestSupport.h"

namespace tw {
namespace {

using testing::ScreenTest;

class MainMenuScreenTest : public ScreenTest {
  protected:
    // The menu needs `ad` from the base SetUp, and recording starts before a test can click
    // anything.
    void SetUp() override {
        ScreenTest::SetUp();
        menu = std::make_shared<MainMenuScreen>(ad.get());
        stage->addChild(menu);
        record(*menu);
    }
    // The open dialog's graphic.
    std::shared_ptr<DisplayObject> dialogGraphic() {
        // The manager itself can be null, so no manager and no open dialog both give null here.
        auto* manager = DBManager::manager();
        if (!manager || manager->dialogs().empty()) return nullptr;
        return manager->dialogs().front()->graphic();
    }
    std::shared_ptr<MainMenuScreen> menu;
};

TEST_F(MainMenuScreenTest, ShowsTheBannerWhenMade) {
    ASSERT_EQ(advertising->banners.size(), 1u);
    EXPECT_EQ(advertising->banners[0].vertical, VerticalAlign::Bottom);
    EXPECT_EQ(advertising->banners[0].horizontal, HorizontalAlign::Center);
    // Without a service the menu still works.
    MainMenuScreen plain;
    // This menu has no advert service and is never put on the stage; only the building of its
    // children is checked.
    EXPECT_NE(plain.getChildByName("play_btn"), nullptr);
}

TEST_F(MainMenuScreenTest, PlayReportsPlayAfterTheButtonSound) {
    clickChild(*menu, "play_btn");
    ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_play"});
    EXPECT_EQ(events[0].soundsBefore, 1);
    EXPECT_TRUE(events[0].params->empty());
}

TEST_F(MainMenuScreenTest, SettingsOpensTheDialogAndSoundsAgainWhenDone) {
    clickChild(*menu, "settings_btn");
    EXPECT_EQ(buttonSounds(), 1);
    // The shared pointer keeps the graphic usable whatever the manager does with the dialog.
    auto graphic = dialogGraphic();
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->className(), "SettingsDB");
    nextTick();
    clickChild(*graphic, "done_btn");
    EXPECT_FALSE(DBManager::hasDialogBox());
    // One sound for the settings button and one for the done button.
    EXPECT_EQ(buttonSounds(), 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(MainMenuScreenTest, ClearSaveAsksFirstAndYesReportsReset) {
    clickChild(*menu, "clearSave_btn");
    EXPECT_EQ(buttonSounds(), 1);
    auto graphic = dialogGraphic();
    ASSERT_TRUE(graphic);
    // A missing child or one of another type gives null, which the assertion below catches before
    // the texts are read.
    auto title = std::dynamic_pointer_cast<TextField>(child(*graphic, "title_txt"));
    auto text = std::dynamic_pointer_cast<TextField>(child(*graphic, "text_txt"));
    ASSERT_TRUE(title && text);
    EXPECT_EQ(title->text(), "ARE YOU SURE?");
    EXPECT_EQ(text->text(), "Are you sure you want to delete your saves?");
    EXPECT_TRUE(events.empty());

    nextTick();
    clickChild(*graphic, "yes_btn");
    ASSERT_EQ(eventTypes(), std::vector<std::string>{"gameEvent_reset"});
    // The clear button made the first sound and Yes the second, both before the reset event was
    // dispatched.
    EXPECT_EQ(events[0].soundsBefore, 2);
    EXPECT_FALSE(DBManager::hasDialogBox());
    // The menu stays.
    EXPECT_EQ(menu->stage(), stage.get());
}

TEST_F(MainMenuScreenTest, ClearSaveAnsweredNoOnlySounds) {
    clickChild(*menu, "clearSave_btn");
    nextTick();
    clickChild(*dialogGraphic(), "no_btn");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(buttonSounds(), 2);
    EXPECT_FALSE(DBManager::hasDialogBox());
}

TEST_F(MainMenuScreenTest, YesAfterTheMenuIsGoneReportsNothing) {
    clickChild(*menu, "clearSave_btn");
    // The graphic is fetched while the menu is there. The next two lines then drop the stage's and
    // the fixture's hold on the menu, so Yes is pressed in a dialog that has outlived it: the
    // answer must close the dialog without reaching for the menu.
    auto graphic = dialogGraphic();
    stage->removeChild(*menu);
    menu.reset();
    clickChild(*graphic, "yes_btn");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(DBManager::hasDialogBox());
}

TEST_F(MainMenuScreenTest, RankingOpensThePlayersRecordsAndReportsNothing) {
    clickChild(*menu, "RankingBtn");
    EXPECT_EQ(buttonSounds(), 1);
    EXPECT_TRUE(events.empty());
    // The records are a panel held by the menu, not a dialog, so DBManager knows nothing of them.
    EXPECT_FALSE(DBManager::hasDialogBox());
    ASSERT_NE(menu->records(), nullptr);
    // A second click on the covered button opens no second panel.
    clickChild(*menu, "RankingBtn");
    // The count staying at 1 shows that the click never reached the button under the panel.
    EXPECT_EQ(buttonSounds(), 1);
}

TEST_F(MainMenuScreenTest, ButtonsOfTheDialogAreOverTheMenu) {
    render("main_menu");
    clickChild(*menu, "clearSave_btn");
    // Time runs on first so that the picture is not taken at the very start of the dialog's
    // fade-in.
    runFor(300);
    render("main_menu_clear_save");
    // The modal background takes a click on the play button.
    clickChild(*menu, "play_btn");
    EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tw
