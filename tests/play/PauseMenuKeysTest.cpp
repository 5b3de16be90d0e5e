// The menus of a level driven by keys: the pause menu's buttons answer the arrows only
// while it is up, so in play the arrows stay the characters'; on the win dialog, once the
// arrows have chosen a button, Space presses that one rather than the first choice.
#include "PlayFixture.h"
#include "platform/KeyCodes.h"
#include "ui/FocusRing.h"

namespace tw::test {
namespace {

class PauseMenuKeys : public PlayFixture {
  protected:
    void tap(std::uint32_t code) {
        play->stage().keyDown(code);
        play->frame();
        play->stage().keyUp(code);
        play->frame();
    }
    std::shared_ptr<DisplayObject> menuButton(const std::string& name) {
        return hud().getChild<Container>("pause_mc")->getChildByName(name);
    }
};

TEST_F(PauseMenuKeys, ArrowsWalkTheCharacterInPlayAndTheMenuWhenPaused) {
    start({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    play->runTo(ARRIVED_MS);
    const double x = character("dog")->x();
    tap(KeyCode::RIGHT);
    play->runTo(play->timeMs() + 400);
    EXPECT_GT(character("dog")->x(), x);
    EXPECT_FALSE(FocusRing::anyFocusShown()) << "no glow anywhere while playing";

    tap(*HeadlessPlay::keyCodeOf("p"));
    ASSERT_TRUE(game().paused());
    ASSERT_TRUE(hud().isPauseMenuVisible());
    FocusRing* ring = hud().pauseFocus();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->focused(), nullptr) << "a paused mouse player sees no glow";
    tap(KeyCode::DOWN);
    EXPECT_EQ(ring->focused(), menuButton("resume_btn").get());
    // Escape is the menu's way back: the play goes on, and the glow is gone next time.
    tap(KeyCode::ESCAPE);
    EXPECT_FALSE(game().paused());
    EXPECT_FALSE(hud().isPauseMenuVisible());
    EXPECT_EQ(ring->focused(), nullptr);
    tap(KeyCode::DOWN);
    EXPECT_EQ(ring->focused(), nullptr);
}

TEST_F(PauseMenuKeys, TheSettingsTakeThePauseMenusPlaceAndGiveItBack) {
    start({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    play->runTo(ARRIVED_MS);
    tap(*HeadlessPlay::keyCodeOf("p"));
    ASSERT_TRUE(hud().isPauseMenuVisible());
    MouseEvent click(MouseEvent::CLICK, 0, 0);
    menuButton("settings_btn")->dispatchEvent(click);
    ASSERT_TRUE(DBManager::hasDialogBox());
    EXPECT_FALSE(hud().isPauseMenuVisible()) << "not stacked under the settings";
    // The keys that steer the settings do not walk the paused dog.
    const double x = character("dog")->x();
    tap(KeyCode::RIGHT);
    EXPECT_EQ(character("dog")->x(), x);
    play->runTo(play->timeMs() + 400);
    // Escape closes the settings: back on the pause menu, still paused.
    tap(KeyCode::ESCAPE);
    EXPECT_FALSE(DBManager::hasDialogBox());
    EXPECT_TRUE(game().paused());
    EXPECT_TRUE(hud().isPauseMenuVisible());
    EXPECT_FALSE(hud().isSettingsOverPause());
}

TEST_F(PauseMenuKeys, SpacePressesTheFocusedButton) {
    start({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    play->runTo(ARRIVED_MS);
    tap(*HeadlessPlay::keyCodeOf("p"));
    ASSERT_TRUE(hud().isPauseMenuVisible());
    tap(KeyCode::DOWN);
    FocusRing* ring = hud().pauseFocus();
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->focused(), nullptr);
    // Down the menu until the quit button glows, then press it.
    for (int i = 0; i < 6 && ring->focused() != menuButton("quit_btn").get(); ++i) {
        tap(KeyCode::DOWN);
    }
    ASSERT_EQ(ring->focused(), menuButton("quit_btn").get());
    tap(KeyCode::SPACE);
    EXPECT_EQ(events, (std::vector<std::string>{std::string(GameEvent::QUIT)}));
}

TEST_F(PauseMenuKeys, SteeringTheMenuLeavesTheCharacterWhereItStands) {
    start({{"dog", 4, 4, "start"}, {"collectible", 15, 12}});
    play->runTo(ARRIVED_MS);
    tap(*HeadlessPlay::keyCodeOf("p"));
    ASSERT_TRUE(hud().isPauseMenuVisible());
    FocusRing* ring = hud().pauseFocus();
    ASSERT_NE(ring, nullptr);

    // Left and Right do not steer a column of buttons: before the menu is steered the
    // paused play keeps them, and the dog takes its step.
    tap(KeyCode::RIGHT);
    EXPECT_EQ(ring->focused(), nullptr);
    EXPECT_EQ(character("dog")->x(), 5);

    tap(KeyCode::DOWN);
    ASSERT_NE(ring->focused(), nullptr);
    EXPECT_TRUE(hud().isPauseMenuSteered());
    for (std::uint32_t code : {KeyCode::DOWN, KeyCode::UP, KeyCode::RIGHT, KeyCode::LEFT}) {
        tap(code);
        play->runTo(play->timeMs() + 300);
        EXPECT_EQ(character("dog")->x(), 5) << code;
        EXPECT_EQ(character("dog")->y(), 4) << code;
    }
    // Once resumed, the arrows are the dog's again.
    tap(*HeadlessPlay::keyCodeOf("p"));
    ASSERT_FALSE(game().paused());
    EXPECT_FALSE(hud().isPauseMenuSteered());
    tap(KeyCode::DOWN);
    play->runTo(play->timeMs() + 400);
    EXPECT_GT(character("dog")->y(), 4);
}

class WinDialogKeys : public PauseMenuKeys {
  protected:
    // A one-step level, won and its dialog up.
    void win() {
        start({{"dog", 1, 1, "start"}, {"collectible", 2, 1}});
        script("2200 down right\n2400 up right\n");
        while (!game().ended() && play->timeMs() < 6000) play->frame();
        ASSERT_TRUE(game().won());
        play->runTo(play->timeMs() + Game::WIN_DIALOG_DELAY_MS + 400);
        ASSERT_TRUE(DBManager::hasDialogBox());
    }
    FocusRing& dialogRing() { return DBManager::manager()->dialogs().front()->focusRing(); }
    std::string focusedName() {
        DisplayObject* focused = dialogRing().focused();
        return focused ? focused->name() : std::string();
    }
};

TEST_F(WinDialogKeys, SpaceWithoutArrowsGoesOnToTheNextLevel) {
    win();
    tap(KeyCode::SPACE);
    EXPECT_EQ(events, (std::vector<std::string>{std::string(GameEvent::COMPLETE)}));
}

TEST_F(WinDialogKeys, SpaceAfterTheArrowsPressesTheButtonThatGlows) {
    win();
    tap(KeyCode::DOWN);
    ASSERT_EQ(focusedName(), "next_btn");
    for (std::uint32_t key : {KeyCode::RIGHT, KeyCode::DOWN, KeyCode::LEFT, KeyCode::UP}) {
        if (focusedName() == "retry_btn") break;
        tap(key);
    }
    ASSERT_EQ(focusedName(), "retry_btn");
    tap(KeyCode::SPACE);
    EXPECT_EQ(events, (std::vector<std::string>{std::string(GameEvent::RESET)}));
}

}  // namespace
}  // namespace tw::test
