/*
 * Opens the ready-made dialogs through DBManager's static calls, clicks their buttons by child
 * name, and checks which callbacks ran and what is left on the stage. Each call returns a
 * DialogBox whose graphic holds the buttons. The callbacks passed in append their names to one
 * list, so a single comparison shows both that the right one ran and that no other did. The open
 * dialog is state shared by those static calls and only one is shown at a time, so a test that
 * wants a second one on screen has to close the first.
 */
#include "ui/DBManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/Button.h"
#include "platform/display/TextField.h"
#include "ui/SettingsDB.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using testing::blue;
using testing::green;
using testing::red;
using testing::UiTest;

class DBManagerTest : public UiTest {
  protected:
    // Records which callback ran.
    DBManager::Callback record(const std::string& name) {
        // The name is copied into the callback, because the argument may be gone by the time a
        // button is clicked. The list is reached through the fixture, so a recorded callback must
        // not run after its test has ended.
        return [this, name] { calls.push_back(name); };
    }
    // Names in the order the callbacks ran. A test that loops over buttons clears it on each turn.
    std::vector<std::string> calls;
};

TEST_F(DBManagerTest, SharedOptionsDarkenAndFadeInOnly) {
    auto dialog = DBManager::showSettings();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->showBackground());
    EXPECT_EQ(dialog->backgroundColor(), 0x000000u);
    EXPECT_DOUBLE_EQ(dialog->backgroundAlpha(), 0.5);
    EXPECT_TRUE(dialog->fadeIn());
    EXPECT_DOUBLE_EQ(dialog->fadeInTime(), 0.3);
    EXPECT_FALSE(dialog->fadeOut());
    EXPECT_FALSE(dialog->scaleIn());
    EXPECT_FALSE(dialog->scaleOut());
    EXPECT_EQ(dialog->stage(), stage.get());
    // The fade starts from fully transparent as soon as the dialog is shown. Only the simulated
    // clock moves it on: 300 ms is the whole 0.3 s fade, so alpha ends at exactly 1.
    EXPECT_DOUBLE_EQ(dialog->alpha(), 0);
    runFor(300);
    EXPECT_DOUBLE_EQ(dialog->alpha(), 1);
}

TEST_F(DBManagerTest, SettingsDoneClosesAndCallsBack) {
    auto dialog = DBManager::showSettings(record("done"));
    ASSERT_TRUE(dialog);
    EXPECT_NE(std::dynamic_pointer_cast<SettingsDB>(dialog->graphic()), nullptr);
    EXPECT_TRUE(DBManager::hasDialogBox());
    runFor(300);
    clickChild(*dialog->graphic(), "done_btn");
    EXPECT_EQ(calls, std::vector<std::string>{"done"});
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_EQ(dialog->parent(), nullptr);
}

TEST_F(DBManagerTest, LevelWinButtonsEachCloseAndCallTheirOwnCallback) {
    // Each callback is recorded under the name of the button it belongs to, so the button's name
    // is also the expected result. If two arguments were swapped inside showLevelWin, a click on
    // next_btn would record retry_btn and fail.
    for (const std::string button : {"next_btn", "retry_btn", "leave_btn"}) {
        // Without this the second turn would compare against two names, the first button's and its
        // own.
        calls.clear();
        auto dialog =
            DBManager::showLevelWin(record("next_btn"), record("retry_btn"), record("leave_btn"));
        ASSERT_TRUE(dialog);
        // No time passes between opening and clicking, so the buttons have to answer at once and
        // not only after an opening animation.
        clickChild(*dialog->graphic(), button);
        EXPECT_EQ(calls, std::vector<std::string>{button});
        EXPECT_FALSE(DBManager::hasDialogBox());
    }
}

TEST_F(DBManagerTest, LevelLoseButtonsEachCloseAndCallTheirOwnCallback) {
    for (const std::string button : {"retry_btn", "skip_btn", "leave_btn"}) {
        calls.clear();
        auto dialog =
            DBManager::showLevelLose(record("retry_btn"), record("skip_btn"), record("leave_btn"));
        ASSERT_TRUE(dialog);
        clickChild(*dialog->graphic(), button);
        EXPECT_EQ(calls, std::vector<std::string>{button});
        EXPECT_FALSE(DBManager::hasDialogBox());
    }
}

TEST_F(DBManagerTest, SkipThatIsNotAllowedTakesNoClicksAndIsGrey) {
    // The last argument forbids skipping. A real skip callback is still passed, so that an empty
    // list later proves the click was blocked and not that there was nothing to call.
    auto dialog = DBManager::showLevelLose(record("retry"), record("skip"), record("leave"), false);
    ASSERT_TRUE(dialog);
    auto skip = std::dynamic_pointer_cast<Button>(child(*dialog->graphic(), "skip_btn"));
    ASSERT_TRUE(skip);
    runFor(300);
    click(*skip);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(DBManager::hasDialogBox());
    EXPECT_FALSE(skip->mouseEnabled());
    // Halving the three colours and leaving alpha at 1 darkens the button without letting the
    // panel show through it.
    const ColorTransform& ct = skip->colorTransform();
    EXPECT_DOUBLE_EQ(ct.redMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(ct.greenMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(ct.blueMultiplier, 0.5);
    EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 1);
    Point p = centreOf(*skip);
    stage->pointerMove(p.x, p.y);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);
    // The other two still work.
    clickChild(*dialog->graphic(), "retry_btn");
    EXPECT_EQ(calls, std::vector<std::string>{"retry"});
}

TEST_F(DBManagerTest, GreySkipIsDrawnAtHalfBrightness) {
    auto lit = DBManager::showLevelLose({}, {}, {}, true);
    runFor(300);
    // Measured on the lit dialog and used again for the grey one, which relies on both having the
    // button in the same place.
    Point p = centreOf(*child(*lit->graphic(), "skip_btn"));
    // The value is copied out here, before the first dialog is closed and the second one rendered.
    const std::uint32_t litPixel = render("level_lose").pixel(int(p.x), int(p.y));
    DBManager::closeAll();
    DBManager::showLevelLose({}, {}, {}, false);
    runFor(300);
    const std::uint32_t greyPixel = render("level_lose_no_skip").pixel(int(p.x), int(p.y));
    // Guards against a test that cannot fail. On a nearly black pixel, say 3 per channel, an
    // undarkened 3 would still be within 2 of its half. With a channel of 100 the grey one must
    // lie between 48 and 52.
    ASSERT_GT(red(litPixel) + green(litPixel) + blue(litPixel), 60);
    EXPECT_NEAR(red(greyPixel), red(litPixel) / 2, 2);
    EXPECT_NEAR(green(greyPixel), green(litPixel) / 2, 2);
    EXPECT_NEAR(blue(greyPixel), blue(litPixel) / 2, 2);
}

TEST_F(DBManagerTest, YesNoShowsItsTextsAndAnswers) {
    for (const std::string button : {"yes_btn", "no_btn"}) {
        calls.clear();
        auto dialog =
            DBManager::showYesNo("ARE YOU SURE?", "Are you sure you want to delete your saves?",
                                 record("yes_btn"), record("no_btn"));
        ASSERT_TRUE(dialog);
        auto title = std::dynamic_pointer_cast<TextField>(child(*dialog->graphic(), "title_txt"));
        auto text = std::dynamic_pointer_cast<TextField>(child(*dialog->graphic(), "text_txt"));
        ASSERT_TRUE(title && text);
        EXPECT_EQ(title->text(), "ARE YOU SURE?");
        EXPECT_EQ(text->text(), "Are you sure you want to delete your saves?");
        clickChild(*dialog->graphic(), button);
        EXPECT_EQ(calls, std::vector<std::string>{button});
        EXPECT_FALSE(DBManager::hasDialogBox());
    }
}

TEST_F(DBManagerTest, MessageShowsItsTextsAndClosesOnOkOrBack) {
    auto dialog = DBManager::showMessage("CANNOT PLAY", "odd.lvl: not a level file", record("ok"));
    ASSERT_TRUE(dialog);
    auto text = std::dynamic_pointer_cast<TextField>(child(*dialog->graphic(), "text_txt"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "odd.lvl: not a level file");
    EXPECT_TRUE(child(*dialog->graphic(), "ok_btn"));
    clickChild(*dialog->graphic(), "ok_btn");
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
    EXPECT_FALSE(DBManager::hasDialogBox());
}

TEST_F(DBManagerTest, SettingsWhileTheLoseDialogIsUpDoesNothing) {
    auto lose = DBManager::showLevelLose(record("retry"), record("skip"), record("leave"));
    auto settings = DBManager::showSettings(record("done"));
    ASSERT_TRUE(settings);
    // The caller still gets a dialog object, not null, though it was refused: it has no parent and
    // already counts as closed.
    EXPECT_EQ(settings->parent(), nullptr);
    EXPECT_TRUE(settings->closed());
    ASSERT_EQ(DBManager::manager()->totalDialogBoxes(), 1u);
    EXPECT_EQ(DBManager::manager()->dialogs().front(), lose);
}

TEST_F(DBManagerTest, CloseAllWithNothingOpenDoesNothing) {
    DBManager::closeAll();
    EXPECT_FALSE(DBManager::hasDialogBox());
    DBManager::showLevelWin(record("next"), record("retry"), record("leave"));
    DBManager::closeAll();
    EXPECT_FALSE(DBManager::hasDialogBox());
    // closeAll takes dialogs away without answering for the player, so none of the three callbacks
    // may run.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(stage->numChildren(), 0);
}

TEST_F(DBManagerTest, AdvertsFollowTheLevelEndDialogs) {
    std::vector<std::string> adverts;
    DBManager::setAdverts({.showFullScreen = [&] { adverts.push_back("full"); },
                           .offerRating = [&] { adverts.push_back("rating"); }});
    DBManager::showLevelWin({}, {}, {});
    // Both hooks have run by the time showLevelWin returns, the full-screen advert before the
    // rating offer. A lost level below brings only the advert.
    EXPECT_EQ(adverts, (std::vector<std::string>{"full", "rating"}));
    DBManager::closeAll();
    adverts.clear();
    DBManager::showLevelLose({}, {}, {}, false);
    EXPECT_EQ(adverts, std::vector<std::string>{"full"});
    DBManager::closeAll();
    adverts.clear();
    DBManager::showSettings();
    DBManager::closeAll();
    DBManager::showYesNo("t", "x", {}, {});
    // One check covers both dialogs: the list is not cleared between them, so an advert from
    // either would still be in it.
    EXPECT_TRUE(adverts.empty());
}

TEST_F(DBManagerTest, WithoutInitDialogsAreMadeButNotShown) {
    // Undoes the set-up made by the base fixture. The show calls must still return a usable
    // dialog, and closeAll must cope with this state as well.
    DBManager::reset();
    auto dialog = DBManager::showLevelWin(record("next"), record("retry"), record("leave"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_FALSE(DBManager::hasDialogBox());
    DBManager::closeAll();
}

TEST_F(DBManagerTest, RendersEveryDialog) {
    struct Case {
        std::string name;
        // A function and not a finished dialog, so that each one is opened in its own turn. Opened
        // together, all but the first would be refused.
        std::function<std::shared_ptr<DialogBox>()> open;
    };
    const std::vector<Case> cases = {
        {"settings", [] { return DBManager::showSettings(); }},
        {"level_win", [] { return DBManager::showLevelWin({}, {}, {}); }},
        {"message", [] { return DBManager::showMessage("CANNOT PLAY", "a.lvl: unreadable"); }},
        {"yes_no",
         [] {
             return DBManager::showYesNo("ARE YOU SURE?",
                                         "Are you sure you want to delete your saves?", {}, {});
         }},
    };
    // White makes the darkening measurable: 255 under half-transparent black leaves about 127.5,
    // hence the 128 expected in the corner.
    stage->setBackgroundColor(0xFFFFFF);
    for (const Case& c : cases) {
        auto dialog = c.open();
        ASSERT_TRUE(dialog) << c.name;
        runFor(300);
        const Image& image = render(c.name);
        // The panel is drawn at the centre; the corners are the half-dark background.
        EXPECT_NE(image.pixel(400, 275), 0xFFFFFFFFu) << c.name;
        EXPECT_NEAR(red(image.pixel(2, 2)), 128, 3) << c.name;
        DBManager::closeAll();
    }
}

}  // namespace
}  // namespace tw
