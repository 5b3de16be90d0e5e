// A controller's events, pushed into SDL's queue on a hidden window, reach the same input
// state as the keyboard's: GameInput listening to the application's stage.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"

namespace tw {
namespace {

// Runs the real application and stage, so an event takes the whole path from SDL's queue to
// GameInput. The helpers merely queue events; nothing changes in the input state until app->step()
// handles them.
class GamepadInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ApplicationOptions options;
        options.hidden = true;
        std::string error;
        app = Application::create(options, &error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use app
        // without checking it.
        ASSERT_TRUE(app) << error;
        GameInput::reset();
        GameInput::init(app->stage(), true);
    }
    void TearDown() override {
        // GameInput was given a stage that comes from the application, so it must let go before
        // the application is destroyed.
        GameInput::reset();
        app.reset();
    }
    // The default pad id is the same here and in stick, so both helpers speak for one controller.
    void button(Uint8 which, bool down, SDL_JoystickID pad = 3) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = pad;
        event.cbutton.button = which;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        // An assertion in a helper leaves the helper, not the test, but still marks the test as
        // failed.
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // SDL axis values run from -32768 to 32767, with 0 at the centre and negative Y pointing up.
    void stick(Uint8 axis, Sint16 value, SDL_JoystickID pad = 3) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = pad;
        event.caxis.axis = axis;
        event.caxis.value = value;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void key(SDL_Keycode sym, SDL_Scancode scancode, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Key events carry a window id, so they are addressed to the application's own hidden
        // window.
        event.key.windowID = SDL_GetWindowID(app->window());
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    std::unique_ptr<Application> app;
};

TEST_F(GamepadInputTest, DpadAndStickMoveLikeTheArrowKeys) {
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    app->step();
    EXPECT_TRUE(GameInput::rightKey());
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::RIGHT));
    EXPECT_TRUE(GameInput::rightKeyOnce());
    EXPECT_FALSE(GameInput::rightKeyOnce());
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    // About nine tenths of the way up, far enough to count as the up arrow. Returning to 0 below
    // releases it again.
    stick(SDL_CONTROLLER_AXIS_LEFTY, -30000);
    app->step();
    EXPECT_FALSE(GameInput::rightKey());
    EXPECT_TRUE(GameInput::upKey());
    stick(SDL_CONTROLLER_AXIS_LEFTY, 0);
    app->step();
    EXPECT_FALSE(GameInput::upKey());
}

// Four buttons go down in one step, and each must reach its own query: A acts, B pauses, Back
// resets and the right shoulder moves on from dog to bigKid.
TEST_F(GamepadInputTest, ButtonsActPauseResetAndSwitchCharacters) {
    button(SDL_CONTROLLER_BUTTON_A, true);
    button(SDL_CONTROLLER_BUTTON_B, true);
    button(SDL_CONTROLLER_BUTTON_BACK, true);
    button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    app->step();
    EXPECT_TRUE(GameInput::spaceKeyOnce());
    EXPECT_FALSE(GameInput::spaceKeyOnce());
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("p")));
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    EXPECT_EQ(GameInput::cycledCharacter({"dog", "bigKid"}, "dog"), "bigKid");
    // Menus hear the keys they listen to.
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::SPACE));
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::ESCAPE));
}

// With the action moved to E, Space on the keyboard must do nothing while the A button still acts.
// The bindings therefore tell a real Space from the pad's.
TEST_F(GamepadInputTest, ThePadStillActsWhenTheKeyboardActionIsRebound) {
    KeyBindings bindings;
    bindings.bind(GameAction::Action, {KeyCode::letter('E')}, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    key(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    app->step();
    EXPECT_FALSE(GameInput::spaceKeyOnce());
    button(SDL_CONTROLLER_BUTTON_A, true);
    app->step();
    EXPECT_TRUE(GameInput::spaceKeyOnce());
}

// The pad's release must not lift a key the keyboard still holds, and the other way round. The
// second half presses the pad before releasing the keyboard, so the two holds overlap and the key
// goes up only with the last release.
TEST_F(GamepadInputTest, AKeyHeldOnTheKeyboardAndThePadStaysDownUntilBothLetGo) {
    key(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    app->step();
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::LEFT));
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    key(SDLK_LEFT, SDL_SCANCODE_LEFT, false);
    app->step();
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::LEFT));
    button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
    app->step();
    EXPECT_FALSE(GameInput::isKeyDown(KeyCode::LEFT));
    EXPECT_FALSE(GameInput::leftKey());
}

}  // namespace
}  // namespace tw
