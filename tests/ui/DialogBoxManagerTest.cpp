/*
 * Checks that a DialogBoxManager keeps its list of open dialogs in step with the stage: show adds
 * to both until maxDialogBoxes is reached, and closing takes from both. A click on a close button
 * closes the dialog and frees its place in the list before the button's callback runs, so the
 * callback can open the next dialog. Closing also destroys a managed dialog and empties its
 * graphic, which is why tests fetch the panel before they click.
 */
#include "ui/DialogBoxManager.h"

#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using testing::UiTest;

// Builds the smallest dialog that can be clicked: a panel with one named button. The name matters
// because callbacks are registered by child name. The button is drawn around its own origin, from
// -20 to 20 across and -10 to 10 down, so it sits in the middle of the panel.
std::shared_ptr<DialogBox> makeDialog(const std::string& buttonName = "close_btn",
                                      const DialogBoxOptions& options = {}) {
    auto panel = std::make_shared<Sprite>();
    auto button = std::make_shared<Sprite>();
    button->setName(buttonName);
    button->graphics().beginFill(0xFF0000);
    button->graphics().drawRect(-20, -10, 40, 20);
    panel->addChild(button);
    return std::make_shared<DialogBox>(panel, options);
}

class DialogBoxManagerTest : public UiTest {
  protected:
    // Built together with the fixture, before SetUp runs, so the base class must have made the
    // stage in its own construction. With a null stage the manager would refuse every dialog.
    DialogBoxManager manager{stage.get()};
};

TEST_F(DialogBoxManagerTest, ShowsOneDialogAndDropsFurtherRequests) {
    EXPECT_EQ(manager.maxDialogBoxes, 1u);
    auto first = makeDialog(), second = makeDialog();
    manager.show(first);
    manager.show(second);
    EXPECT_EQ(manager.totalDialogBoxes(), 1u);
    EXPECT_TRUE(manager.hasDialogBox());
    EXPECT_EQ(first->stage(), stage.get());
    // A request over the limit is refused, not queued: the dialog stays off the stage, counts as
    // closed and keeps no onClose handler.
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_TRUE(second->closed());
    EXPECT_FALSE(second->onClose);
}

TEST_F(DialogBoxManagerTest, RaisedLimitStacksDialogs) {
    manager.maxDialogBoxes = 2;
    auto first = makeDialog(), second = makeDialog(), third = makeDialog();
    manager.show(first);
    manager.show(second);
    manager.show(third);
    EXPECT_EQ(manager.totalDialogBoxes(), 2u);
    // A higher child index is drawn later, so the second dialog lies over the first.
    EXPECT_GT(stage->getChildIndex(*second), stage->getChildIndex(*first));
    EXPECT_EQ(third->parent(), nullptr);
}

TEST_F(DialogBoxManagerTest, WithoutAStageNothingIsShown) {
    DialogBoxManager noStage(nullptr);
    auto dialog = makeDialog();
    noStage.show(dialog);
    EXPECT_FALSE(noStage.hasDialogBox());
    EXPECT_TRUE(dialog->closed());
}

TEST_F(DialogBoxManagerTest, ClosingRemovesAndDestroysTheDialog) {
    auto dialog = makeDialog();
    auto panel = dialog->graphic();
    dialog->addCloseCallback("close_btn");
    manager.show(dialog);
    clickChild(*panel, "close_btn");
    EXPECT_FALSE(manager.hasDialogBox());
    EXPECT_EQ(dialog->parent(), nullptr);
    EXPECT_EQ(dialog->graphic(), nullptr);
    EXPECT_FALSE(dialog->onClose);
}

TEST_F(DialogBoxManagerTest, CloseCallbackMayOpenTheNextDialog) {
    auto next = makeDialog();
    auto dialog = makeDialog();
    auto panel = dialog->graphic();
    // With the limit at 1 this show succeeds only because the closing dialog has already left the
    // list.
    dialog->addCloseCallback("close_btn", [&] { manager.show(next); });
    manager.show(dialog);
    clickChild(*panel, "close_btn");
    ASSERT_EQ(manager.totalDialogBoxes(), 1u);
    EXPECT_EQ(manager.dialogs().front(), next);
    EXPECT_EQ(next->stage(), stage.get());
}

TEST_F(DialogBoxManagerTest, TheLastReferenceMayBeTheManagers) {
    int clicked = 0;
    auto dialog = makeDialog();
    auto panel = dialog->graphic();
    dialog->addCloseCallback("close_btn", [&] { ++clicked; });
    manager.show(dialog);
    // Watches the dialog without owning it. Once the test's own pointer is reset, the click makes
    // the manager let go of the dialog in the middle of that dialog's click handling. The callback
    // must still run, and nothing may keep the dialog alive afterwards.
    std::weak_ptr<DialogBox> watch = dialog;
    dialog.reset();
    clickChild(*panel, "close_btn");
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(watch.expired());
}

TEST_F(DialogBoxManagerTest, FadeAndScaleOutCloseOnce) {
    auto dialog = makeDialog("close_btn", {.fadeOut = true, .scaleOut = true, .scaleOutTime = 0.4});
    auto panel = dialog->graphic();
    int done = 0;
    dialog->addCloseCallback("close_btn", [&] { ++done; });
    manager.show(dialog);
    auto other = makeDialog();
    clickChild(*panel, "close_btn");
    runFor(200);
    // Closed by the fade; the shrink's own end later changes nothing.
    EXPECT_FALSE(manager.hasDialogBox());
    // The fade takes the default 0.2 s and the shrink 0.4 s. The other dialog opens at 200 ms and
    // the clock then runs to 500 ms, past the point at 400 ms where the shrink would end, so a
    // late second close would show up here.
    manager.show(other);
    runFor(300);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(manager.totalDialogBoxes(), 1u);
    EXPECT_EQ(manager.dialogs().front(), other);
}

TEST_F(DialogBoxManagerTest, CloseAllClosesEveryDialogWithoutCallingBack) {
    manager.closeAll();
    EXPECT_FALSE(manager.hasDialogBox());

    manager.maxDialogBoxes = 3;
    int callbacks = 0;
    std::vector<std::shared_ptr<DialogBox>> dialogs;
    for (int i = 0; i < 3; ++i) {
        dialogs.push_back(makeDialog());
        dialogs.back()->addCloseCallback("close_btn", [&] { ++callbacks; });
        manager.show(dialogs.back());
    }
    // All three must go, even though the list shrinks on the way; a loop that skipped an entry
    // would leave a dialog behind.
    manager.closeAll();
    EXPECT_EQ(manager.totalDialogBoxes(), 0u);
    EXPECT_EQ(callbacks, 0);
    for (const auto& dialog : dialogs) {
        EXPECT_EQ(dialog->parent(), nullptr);
        EXPECT_EQ(dialog->graphic(), nullptr);
    }
}

TEST_F(DialogBoxManagerTest, ClosingAnUnknownDialogOnlyTakesItOffTheStage) {
    auto stray = makeDialog();
    // Shown directly, so the manager's list does not hold it. Closing it through the manager
    // removes it from the stage but does not destroy it, and its graphic remains.
    stray->show(*stage);
    manager.close(*stray);
    EXPECT_EQ(stray->parent(), nullptr);
    EXPECT_NE(stray->graphic(), nullptr);
}

}  // namespace
}  // namespace tw
