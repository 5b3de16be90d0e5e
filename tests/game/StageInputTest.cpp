/*
 * Feeds key, pointer, wheel and activation events into a Stage and checks that GameInput picks
 * them up through the listeners that init() adds. GameInput is static, so the fixture resets it
 * before and after each test, and every test calls init() on its own new stage.
 */
#include "game/StageInput.h"

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"

namespace tw {
namespace {

class StageInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameInput::reset();
        stage = std::make_shared<Stage>();
    }
    void TearDown() override { GameInput::reset(); }

    std::shared_ptr<Stage> stage;
};

TEST_F(StageInputTest, StageEventsReachTheKeyAndPointerState) {
    GameInput::init(*stage, true, true);
    stage->keyDown(KeyCode::RIGHT);
    EXPECT_TRUE(GameInput::rightKey());
    EXPECT_TRUE(GameInput::rightKeyOnce());
    stage->keyUp(KeyCode::RIGHT);
    EXPECT_FALSE(GameInput::rightKey());

    stage->pointerMove(120, 45);
    stage->pointerDown(120, 45);
    EXPECT_TRUE(GameInput::mouseDownOnce());
    stage->pointerUp(120, 45);
    EXPECT_TRUE(GameInput::mouseUpOnce());
    enterFrame().dispatch();
    EXPECT_EQ(GameInput::mouseX(), 120);
    EXPECT_EQ(GameInput::mouseY(), 45);
}

TEST_F(StageInputTest, KeysPressedOnAFocusedChildBubbleToTheStage) {
    auto child = std::make_shared<Sprite>();
    stage->addChild(child);
    // The false leaves the focus with the child, so the key event starts there and has to bubble
    // up. With the default argument the stage would take the focus back, as the next test shows.
    GameInput::init(*stage, false);
    stage->setFocus(child.get());
    stage->keyDown(KeyCode::SPACE);
    EXPECT_TRUE(GameInput::spaceKeyOnce());
}

TEST_F(StageInputTest, TheStageTakesTheFocusBack) {
    auto child = std::make_shared<Sprite>();
    stage->addChild(child);
    GameInput::init(*stage);
    stage->setFocus(child.get());
    // A null focus means that no child holds it, so keys go to the stage itself.
    EXPECT_EQ(stage->focus(), nullptr);
}

TEST_F(StageInputTest, ActivationWheelAndDestroy) {
    int off = 0, on = 0, wheel = 0;
    GameInput::init(*stage);
    GameInput::setOffScreenClickCallback([&] { ++off; }, [&] { ++on; });
    GameInput::setMouseWheelChangedCallback([&](int delta) { wheel += delta; });
    stage->deactivate();
    stage->activate();
    stage->wheel(10, 10, 2);
    EXPECT_EQ(off, 1);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(wheel, 2);

    GameInput::destroy();
    GameInput::setEnabled(true);  // even enabled, a destroyed input no longer listens
    stage->keyDown(KeyCode::SPACE);
    EXPECT_FALSE(GameInput::spaceKey());
    // Checks the stage directly, since a silent key state alone would not prove that the listener
    // was removed.
    EXPECT_FALSE(stage->hasEventListener(KeyboardEvent::KEY_DOWN));
}

}  // namespace
}  // namespace tw
