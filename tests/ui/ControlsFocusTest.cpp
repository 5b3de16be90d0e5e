// The controls panel with the keys alone: the arrows move over its buttons, Enter starts
// waiting for a key, and the key it waits for is bound, never taken as a move or a press.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "ui/ControlsDB.h"
#include "ui/FocusRing.h"
#include "ui/SettingsDB.h"
#include "ui/SettingsFixture.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

class ControlsFocus : public testing::SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        if (HasFatalFailure()) return;
        panel = openControls();
        ASSERT_TRUE(panel);
    }
    void tap(std::uint32_t code) { press(code); }
    // The panel's glowing button, or nullptr.
    DisplayObject* glowing() const {
        DisplayObject* found = nullptr;
        for (const auto& button : FocusRing::clickablesIn(*panel)) {
            for (const auto& filter : button->filters()) {
                if (const auto* glow = std::get_if<GlowFilter>(&filter);
                    glow && glow->color == FocusRing::GLOW_COLOR) {
                    EXPECT_EQ(found, nullptr) << "two buttons glow";
                    found = button.get();
                }
            }
        }
        return found;
    }
    std::shared_ptr<DisplayObject> keyButton(GameAction action, std::size_t slot) {
        return child(*panel, ControlsDB::keyButtonName(action, slot));
    }
};

TEST_F(ControlsFocus, TheArrowsMoveOverThePanelNotTheDialogBelow) {
    tap(KeyCode::DOWN);
    ASSERT_NE(glowing(), nullptr);
    DisplayObject* first = glowing();
    tap(KeyCode::DOWN);
    EXPECT_NE(glowing(), first);
    EXPECT_EQ(dialog->focusRing().focused(), nullptr);
}

TEST_F(ControlsFocus, TheKeyBeingWaitedForIsBoundNotTakenAsAMove) {
    tap(KeyCode::DOWN);
    DisplayObject* focused = glowing();
    ASSERT_NE(focused, nullptr);
    // A mouse click starts the wait; the arrow pressed then is the new key.
    nextTick();
    click(*keyButton(GameAction::Reset, 0));
    ASSERT_TRUE(panel->capturing());
    tap(KeyCode::DOWN);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(GameInput::keyBindings().keys(GameAction::Reset, GameInput::altDirKeys()).front(),
              KeyCode::DOWN);
    EXPECT_EQ(glowing(), focused) << "the glow did not move";
    // Waiting no more, the next arrow moves again.
    tap(KeyCode::DOWN);
    EXPECT_NE(glowing(), focused);
}

TEST_F(ControlsFocus, EnterOnAKeyWaitsForTheNextKeyWhichIsNotAPress) {
    // Walk the glow onto a key button of the list.
    auto target = keyButton(GameAction::Pause, 0);
    ASSERT_TRUE(target);
    tap(KeyCode::DOWN);
    for (int i = 0; i < 40 && glowing() != target.get(); ++i) tap(KeyCode::DOWN);
    for (int i = 0; i < 40 && glowing() != target.get(); ++i) tap(KeyCode::UP);
    ASSERT_EQ(glowing(), target.get());
    tap(KeyCode::ENTER);
    ASSERT_TRUE(panel->capturing());
    // Enter again: bound to the pause, and nothing pressed (no second wait begins).
    tap(KeyCode::ENTER);
    EXPECT_FALSE(panel->capturing());
    EXPECT_EQ(GameInput::keyBindings().keys(GameAction::Pause, GameInput::altDirKeys()).front(),
              KeyCode::ENTER);
    // Escape, waiting for nothing, closes the panel as before.
    tap(KeyCode::ESCAPE);
    EXPECT_EQ(settings->controls(), nullptr);
    EXPECT_FALSE(dialog->closed());
}

}  // namespace
}  // namespace tw
