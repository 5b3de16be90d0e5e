/*
 * Drives a single DialogBox with simulated clicks and a simulated clock, without a manager. A
 * dialog is built around a graphic, gets callbacks by child name, and counts as closed until show
 * puts it on a stage. A close button or closeAnim then ends it, at once or after a fade or shrink,
 * and onClose reports the end. Since no manager is there to take a closed dialog off the stage,
 * tests that need it gone remove it themselves. Option times are in seconds, while runFor takes
 * milliseconds.
 */
#include "ui/DialogBox.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using testing::blue;
using testing::green;
using testing::red;
using testing::UiTest;

// A 200 x 120 panel drawn around its centre with two 60 x 30 buttons and a piece of art.
std::shared_ptr<Sprite> makePanel() {
    auto panel = std::make_shared<Sprite>();
    panel->graphics().beginFill(0x3366CC);
    panel->graphics().drawRect(-100, -60, 200, 120);
    // The buttons reach from x -80 to -20 and from 20 to 80, both from y 10 to 40, so they lie
    // inside the panel and do not overlap.
    for (auto [name, x] : {std::pair{"ok_btn", -80.0}, std::pair{"apply_btn", 20.0}}) {
        auto button = std::make_shared<Sprite>();
        button->setName(name);
        button->graphics().beginFill(0xFFCC00);
        button->graphics().drawRect(0, 0, 60, 30);
        button->setPosition(x, 10);
        panel->addChild(button);
    }
    // A Shape, unlike the Sprites used for the buttons, cannot receive clicks. It gives the
    // registration test a child that exists but must still be refused.
    auto art = std::make_shared<Shape>();
    art->setName("art_shape");
    art->graphics().beginFill(0xFFFFFF);
    art->graphics().drawRect(-90, -50, 20, 20);
    panel->addChild(art);
    return panel;
}

class DialogBoxTest : public UiTest {
  protected:
    std::shared_ptr<DialogBox> makeDialog(const DialogBoxOptions& options = {}) {
        // The fixture shares the panel with the dialog, so a test can still reach the buttons
        // after the dialog has dropped its graphic. Another call replaces the panel held here.
        panel = makePanel();
        return std::make_shared<DialogBox>(panel, options);
    }
    std::shared_ptr<Sprite> panel;
};

TEST_F(DialogBoxTest, RefusesAMissingGraphic) {
    EXPECT_THROW(DialogBox(nullptr), std::invalid_argument);
}

TEST_F(DialogBoxTest, InitResetsEveryOptionBeforeTakingTheGivenOnes) {
    auto dialog = makeDialog({.showBackground = true,
                              .backgroundColor = 0x112233,
                              .backgroundAlpha = 0.8,
                              .fadeIn = true,
                              .fadeOutTime = 1.5,
                              .scaleInEase = Ease::Linear});
    EXPECT_TRUE(dialog->showBackground());
    EXPECT_EQ(dialog->backgroundColor(), 0x112233u);
    EXPECT_DOUBLE_EQ(dialog->backgroundAlpha(), 0.8);
    EXPECT_TRUE(dialog->fadeIn());
    EXPECT_DOUBLE_EQ(dialog->fadeOutTime(), 1.5);
    EXPECT_EQ(dialog->scaleInEase(), Ease::Linear);

    // Only scaleOut is given, yet every earlier value goes back to its default: the colour from
    // 0x112233 to black, the alpha from 0.8 to 0.5 and the fade-out time from 1.5 to 0.2. Options
    // from one init never carry over to the next.
    dialog->init({.scaleOut = true});
    EXPECT_FALSE(dialog->showBackground());
    EXPECT_EQ(dialog->backgroundColor(), 0x000000u);
    EXPECT_DOUBLE_EQ(dialog->backgroundAlpha(), 0.5);
    EXPECT_FALSE(dialog->fadeIn());
    EXPECT_DOUBLE_EQ(dialog->fadeInTime(), 0.3);
    EXPECT_FALSE(dialog->fadeOut());
    EXPECT_DOUBLE_EQ(dialog->fadeOutTime(), 0.2);
    EXPECT_FALSE(dialog->scaleIn());
    EXPECT_DOUBLE_EQ(dialog->scaleInTime(), 0.3);
    EXPECT_EQ(dialog->scaleInEase(), Ease::QuadOut);
    EXPECT_TRUE(dialog->scaleOut());
    EXPECT_DOUBLE_EQ(dialog->scaleOutTime(), 0.2);
    EXPECT_EQ(dialog->scaleOutEase(), Ease::QuadIn);
}

TEST_F(DialogBoxTest, ShowPutsTheGraphicAtTheStageCentreOnTop) {
    // Something must already be on the stage, or being the last child would say nothing about
    // being on top.
    stage->addChild(std::make_shared<Sprite>());
    auto dialog = makeDialog();
    EXPECT_TRUE(dialog->closed());
    dialog->show(*stage);
    EXPECT_FALSE(dialog->closed());
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1).get(), dialog.get());
    EXPECT_EQ(panel->parent(), dialog.get());
    // Half of the 800 x 550 stage. The panel is drawn around its own origin, so placing that
    // origin here centres it.
    EXPECT_DOUBLE_EQ(panel->x(), 400);
    EXPECT_DOUBLE_EQ(panel->y(), 275);
    EXPECT_DOUBLE_EQ(dialog->alpha(), 1);
    EXPECT_DOUBLE_EQ(panel->scaleX(), 1);
}

TEST_F(DialogBoxTest, BackgroundDarkensTowardsTheEdgesAndBlocksClicksBelow) {
    stage->setBackgroundColor(0xFFFFFF);
    auto below = std::make_shared<Sprite>();
    below->graphics().beginFill(0xFFFFFF);
    below->graphics().drawRect(0, 0, 800, 550);
    int clicksBelow = 0;
    // The sprite fills the whole stage, so a click that gets past the dialog anywhere is counted.
    below->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicksBelow; });
    stage->addChild(below);

    auto dialog = makeDialog({.showBackground = true});
    dialog->show(*stage);
    // Both where the background is dark and where it is still clear.
    clickAt({20, 20});
    // This point is 195 left of the centre: outside the panel, which starts at x 300, but within
    // the clear part, which reaches 200, half of the 400 to the edge. The background must stop
    // clicks even where it cannot be seen.
    clickAt({205, 275});
    EXPECT_EQ(clicksBelow, 0);

    const Image& image = render("dialog_background");
    // Clear up to half the radius, 0.5 black at the edges (and beyond, in the corners).
    EXPECT_EQ(red(image.pixel(400, 150)), 255);
    EXPECT_EQ(red(image.pixel(205, 275)), 255);
    EXPECT_NEAR(red(image.pixel(1, 275)), 128, 3);
    EXPECT_NEAR(red(image.pixel(400, 1)), 128, 3);
    EXPECT_NEAR(red(image.pixel(2, 2)), 128, 3);
    // 300 from the centre lies midway between the clear part's end at 200 and the edge at 400. An
    // even ramp would give about 191; the wide limits only ask for a shade clearly between the two
    // ends.
    int between = red(image.pixel(100, 275));
    EXPECT_GT(between, 140);
    EXPECT_LT(between, 250);

    // Closing ends the dialog, and the test then takes it off the stage as a manager would. Only
    // after that can a click reach the sprite below.
    dialog->closeAnim();
    stage->removeChild(*dialog);
    clickAt({20, 20});
    EXPECT_EQ(clicksBelow, 1);
}

TEST_F(DialogBoxTest, FadesInLinearlyAndScalesInEased) {
    auto dialog = makeDialog({.fadeIn = true, .scaleIn = true});
    dialog->show(*stage);
    EXPECT_DOUBLE_EQ(dialog->alpha(), 0);
    EXPECT_DOUBLE_EQ(panel->scaleX(), 0.1);
    // Half of the default 0.3 s. The linear fade is at 0.5, while the eased growth has covered 1 -
    // 0.5 * 0.5 = 0.75 of the way from 0.1 to 1, a scale of 0.775.
    runFor(150);
    EXPECT_NEAR(dialog->alpha(), 0.5, 1e-9);
    // Quadratic ease-out is three quarters of the way at half the time.
    EXPECT_NEAR(panel->scaleX(), 0.1 + 0.9 * 0.75, 1e-9);
    EXPECT_NEAR(panel->scaleY(), 0.1 + 0.9 * 0.75, 1e-9);
    runFor(150);
    EXPECT_DOUBLE_EQ(dialog->alpha(), 1);
    EXPECT_DOUBLE_EQ(panel->scaleX(), 1);
}

TEST_F(DialogBoxTest, CloseClickClosesFirstThenCallsBack) {
    auto dialog = makeDialog();
    std::vector<std::string> order;
    // The name of the clicked button is still set while onClose runs, so a handler can tell what
    // closed the dialog. It is empty again once the click has been dealt with.
    dialog->onClose = [&](DialogBox& closed) {
        EXPECT_EQ(&closed, dialog.get());
        EXPECT_EQ(closed.clickedProp(), "ok_btn");
        order.push_back("onClose");
    };
    dialog->addCloseCallback("ok_btn", [&] {
        // Without a closing animation the dialog is fully closed before the button's callback
        // starts, so the callback may already open another one.
        EXPECT_TRUE(dialog->closed());
        EXPECT_FALSE(dialog->closing());
        order.push_back("ok");
    });
    dialog->show(*stage);
    clickChild(*panel, "ok_btn");
    EXPECT_EQ(order, (std::vector<std::string>{"onClose", "ok"}));
    EXPECT_EQ(dialog->clickedProp(), "");
    // Closed: further clicks do nothing.
    clickChild(*panel, "ok_btn");
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(DialogBoxTest, CloseCallbackMayBeEmpty) {
    auto dialog = makeDialog();
    int closes = 0;
    dialog->onClose = [&](DialogBox&) { ++closes; };
    // With no callback given there is nothing to call after closing. Calling an empty
    // std::function would throw, so the dialog has to check first.
    dialog->addCloseCallback("ok_btn");
    dialog->show(*stage);
    clickChild(*panel, "ok_btn");
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog->closed());
}

TEST_F(DialogBoxTest, PlainCallbackLeavesTheDialogOpen) {
    auto dialog = makeDialog();
    int applied = 0;
    dialog->addCallback("apply_btn", [&] {
        EXPECT_EQ(dialog->clickedProp(), "apply_btn");
        ++applied;
    });
    dialog->show(*stage);
    clickChild(*panel, "apply_btn");
    // A second click shows that a plain callback stays registered after it has run.
    clickChild(*panel, "apply_btn");
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(dialog->closed());
    EXPECT_FALSE(dialog->closing());
}

TEST_F(DialogBoxTest, ClicksBeforeShowAreIgnored) {
    auto dialog = makeDialog();
    int applied = 0;
    dialog->addCallback("apply_btn", [&] { ++applied; });
    // The panel goes on the stage without its dialog, so the click does reach the button. The
    // callback stays silent because the dialog has not been shown.
    stage->addChild(panel);
    clickChild(*panel, "apply_btn");
    EXPECT_EQ(applied, 0);
}

TEST_F(DialogBoxTest, SecondRegistrationReplacesTheFirst) {
    auto dialog = makeDialog();
    int first = 0, second = 0;
    dialog->addCallback("apply_btn", [&] { ++first; });
    // The later registration replaces the closing behaviour along with the function: the same
    // button now closes the dialog, which the plain callback would not have done.
    dialog->addCloseCallback("apply_btn", [&] { ++second; });
    dialog->show(*stage);
    clickChild(*panel, "apply_btn");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(dialog->closed());
}

TEST_F(DialogBoxTest, RegisteringAMissingOrUnclickableChildFails) {
    struct Case {
        std::string name;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"nope_btn", "Property nope_btn does not exist on object [object Sprite]"},
        {"art_shape",
         "Property art_shape is not an object that can receive clicks on object [object Sprite]"},
    };
    auto dialog = makeDialog();
    for (const Case& c : cases) {
        // Both ways of registering must refuse the name with the same message, and do so at
        // registration, not at the first click.
        for (bool closes : {false, true}) {
            try {
                if (closes)
                    dialog->addCloseCallback(c.name, [] {});
                else
                    dialog->addCallback(c.name, [] {});
                ADD_FAILURE() << c.name << " was accepted";
            } catch (const std::invalid_argument& error) {
                EXPECT_EQ(error.what(), c.message);
            }
        }
    }
}

TEST_F(DialogBoxTest, FadeOutIgnoresASecondClickAndClosesWhenFaded) {
    auto dialog = makeDialog({.fadeOut = true});
    int closes = 0, oks = 0;
    dialog->onClose = [&](DialogBox&) { ++closes; };
    dialog->addCloseCallback("ok_btn", [&] { ++oks; });
    dialog->show(*stage);
    clickChild(*panel, "ok_btn");
    EXPECT_TRUE(dialog->closing());
    // With a fade the order differs from a plain close: the button's callback runs at the click,
    // and onClose only follows when the 0.2 s fade has ended.
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(closes, 0);
    runFor(100);
    EXPECT_NEAR(dialog->alpha(), 0.5, 1e-9);
    // The button is still on the stage halfway through the fade, so the dialog itself has to
    // ignore clicks while it is closing.
    clickChild(*panel, "ok_btn");
    EXPECT_EQ(oks, 1);
    runFor(100);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(dialog->closed());
    EXPECT_FALSE(dialog->closing());
}

TEST_F(DialogBoxTest, ScaleOutShrinksWithEaseInBeforeClosing) {
    auto dialog = makeDialog({.scaleOut = true});
    int closes = 0;
    dialog->onClose = [&](DialogBox&) { ++closes; };
    dialog->show(*stage);
    // closeAnim starts the same closing as a button would, without a click. After 100 of 200 ms
    // the ease-in has covered 0.5 * 0.5 = 0.25 of the way from 1 down to 0.1, a scale of 0.775.
    dialog->closeAnim();
    runFor(100);
    // Quadratic ease-in is a quarter of the way at half the time.
    EXPECT_NEAR(panel->scaleX(), 1 - 0.9 * 0.25, 1e-9);
    EXPECT_EQ(closes, 0);
    runFor(100);
    EXPECT_DOUBLE_EQ(panel->scaleX(), 0.1);
    EXPECT_EQ(closes, 1);
}

TEST_F(DialogBoxTest, DestroyDropsTheGraphicAndItsClickHandlers) {
    auto dialog = makeDialog();
    int oks = 0;
    dialog->addCloseCallback("ok_btn", [&] { ++oks; });
    dialog->onClose = [](DialogBox&) {};
    dialog->show(*stage);
    auto button = child(*panel, "ok_btn");
    // Takes the panel out of the dialog and the click handlers off its buttons, but leaves the
    // dialog itself on the stage. The fixture's pointer keeps the panel alive for the checks that
    // follow.
    dialog->destroy();
    EXPECT_EQ(dialog->graphic(), nullptr);
    EXPECT_FALSE(dialog->onClose);
    EXPECT_EQ(panel->parent(), nullptr);
    // Put the old panel on the stage by itself: its button no longer reaches the dialog.
    stage->addChild(panel);
    click(*button);
    EXPECT_EQ(oks, 0);
    // A destroyed dialog is not shown again.
    stage->removeChild(*dialog);
    // With no graphic left, show must not add the dialog to the stage, so its parent stays null.
    dialog->show(*stage);
    EXPECT_EQ(dialog->parent(), nullptr);
}

}  // namespace
}  // namespace tw
