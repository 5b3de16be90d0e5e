/*
 * Follows controller input at two levels: first GamepadMapper alone, with a callback that records
 * the keys it sends, then a whole Application fed with SDL controller events, where stage
 * listeners do the recording. The remaining tests cover the window's size and full-screen mode and
 * how they are kept in a store between runs. Those that open a shown window install a scratch
 * folder first, and close the application before they open it again or look into the store.
 */
#include "platform/sdl/Gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "platform/sdl/GamepadKeys.h"
#include "platform/store/LocalStore.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "ScratchStores.h"

namespace tw {
namespace {

// The whole platform test program keeps its stores in a scratch folder (ScratchStores.h):
// an Application keeps its window there, and the user's window would change the test.

struct Key {
    // Either a KeyCode or a PadKey value; both kinds travel through the same callback and the same
    // key events.
    std::uint32_t code;
    bool down;
    // Compares member by member, which lets EXPECT_EQ check whole lists of keys, their order
    // included.
    friend bool operator==(const Key&, const Key&) = default;
};

class GamepadMapperTest : public ::testing::Test {
  protected:
    // Declared before mapper and so destroyed after it: the mapper's callback writes here through
    // the captured fixture pointer.
    std::vector<Key> sent;
    GamepadMapper mapper{[this](std::uint32_t code, bool down) { sent.push_back({code, down}); }};
};

TEST_F(GamepadMapperTest, EachButtonSendsItsMenuKeyAndItsControllerKey) {
    struct Case {
        PadButton button;
        // In the order they are sent, which is the same for the press and the release. Buttons
        // without a menu key have the controller key alone.
        std::vector<std::uint32_t> codes;
    };
    const Case cases[] = {
        {PadButton::DpadUp, {KeyCode::UP, PadKey::UP}},
        {PadButton::DpadDown, {KeyCode::DOWN, PadKey::DOWN}},
        {PadButton::DpadLeft, {KeyCode::LEFT, PadKey::LEFT}},
        {PadButton::DpadRight, {KeyCode::RIGHT, PadKey::RIGHT}},
        {PadButton::A, {KeyCode::SPACE, PadKey::A}},
        {PadButton::B, {KeyCode::ESCAPE, PadKey::B}},
        {PadButton::Start, {KeyCode::ESCAPE, PadKey::START}},
        {PadButton::Back, {PadKey::BACK}},
        {PadButton::X, {PadKey::X}},
        {PadButton::Y, {PadKey::Y}},
        {PadButton::LeftShoulder, {PadKey::LEFT_SHOULDER}},
        {PadButton::RightShoulder, {PadKey::RIGHT_SHOULDER}},
    };
    // Button A, for example, must give SPACE down, PadKey::A down, SPACE up, PadKey::A up, and
    // nothing for the repeated press. The list is cleared for each case, while the mapper lives
    // on, so a key left held by one button would disturb a later case that shares it, as B and
    // Start share ESCAPE.
    for (const Case& c : cases) {
        sent.clear();
        mapper.button(0, c.button, true);
        mapper.button(0, c.button, true);  // a repeated report changes nothing
        mapper.button(0, c.button, false);
        std::vector<Key> expected;
        for (auto code : c.codes) expected.push_back({code, true});
        for (auto code : c.codes) expected.push_back({code, false});
        EXPECT_EQ(sent, expected) << static_cast<int>(c.button);
    }
}

TEST_F(GamepadMapperTest, StickMovesPastTheDeadZoneAndBackWithHysteresis) {
    mapper.axis(0, PadAxis::LeftX, 8000);  // resting noise
    EXPECT_TRUE(sent.empty());
    // Reaching the threshold exactly is already a press. Letting go needs a lower value than
    // pressing, so a stick trembling around the threshold does not send a stream of presses and
    // releases.
    mapper.axis(0, PadAxis::LeftX, GamepadMapper::STICK_PRESS);
    EXPECT_EQ(sent, (std::vector<Key>{{KeyCode::RIGHT, true}, {PadKey::RIGHT, true}}));
    sent.clear();
    mapper.axis(0, PadAxis::LeftX, 14000);  // inside the band: still held
    EXPECT_TRUE(sent.empty());
    // The lowest 16-bit value, which has no positive counterpart of the same width. A single
    // report crosses from right to left, and the old side must come up before the new one goes
    // down, so that the two are never held together.
    mapper.axis(0, PadAxis::LeftX, -32768);  // straight across to the other side
    EXPECT_EQ(sent, (std::vector<Key>{{KeyCode::RIGHT, false},
                                      {PadKey::RIGHT, false},
                                      {KeyCode::LEFT, true},
                                      {PadKey::LEFT, true}}));
    sent.clear();
    mapper.axis(0, PadAxis::LeftX, -1000);
    EXPECT_EQ(sent, (std::vector<Key>{{KeyCode::LEFT, false}, {PadKey::LEFT, false}}));
    sent.clear();
    // Negative Y is up, as SDL reports stick axes.
    mapper.axis(0, PadAxis::LeftY, -20000);
    EXPECT_EQ(sent, (std::vector<Key>{{KeyCode::UP, true}, {PadKey::UP, true}}));
}

TEST_F(GamepadMapperTest, DpadAndStickAndTwoPadsDoNotReleaseEachOther) {
    // LEFT gets three holders: the first pad's button, its stick, and the second pad's button.
    // Only the first of them sends anything, the two key-downs. Releasing two holders sends
    // nothing, and the keys come up when the last one goes.
    mapper.button(0, PadButton::DpadLeft, true);
    mapper.axis(0, PadAxis::LeftX, -30000);
    mapper.button(1, PadButton::DpadLeft, true);
    EXPECT_EQ(sent.size(), 2u);
    mapper.button(0, PadButton::DpadLeft, false);
    mapper.axis(0, PadAxis::LeftX, 0);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(mapper.isHeld(KeyCode::LEFT));
    // Pulling the second controller out lets go of what it held.
    mapper.release(1);
    // The list is not cleared in this test, so this is the full history: two presses and two
    // releases for three holders.
    EXPECT_EQ(sent, (std::vector<Key>{{KeyCode::LEFT, true},
                                      {PadKey::LEFT, true},
                                      {KeyCode::LEFT, false},
                                      {PadKey::LEFT, false}}));
    EXPECT_FALSE(mapper.isHeld(PadKey::LEFT));
}

TEST_F(GamepadMapperTest, BAndStartShareEscape) {
    mapper.button(0, PadButton::B, true);
    mapper.button(0, PadButton::Start, true);
    // Start still holds ESCAPE, so releasing B may bring up only B's own controller key.
    mapper.button(0, PadButton::B, false);
    EXPECT_TRUE(mapper.isHeld(KeyCode::ESCAPE));
    mapper.releaseAll();
    EXPECT_FALSE(mapper.isHeld(KeyCode::ESCAPE));
    EXPECT_FALSE(mapper.isHeld(PadKey::START));
    // ESCAPE comes up before it: the menu key precedes the controller key in releaseAll() too.
    EXPECT_EQ(sent.back(), (Key{PadKey::START, false}));
}

// Controller events pushed into SDL's queue reach the stage as key events.
class ApplicationGamepadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ApplicationOptions options;
        options.hidden = true;
        std::string error;
        app = Application::create(options, &error);
        ASSERT_TRUE(app) << error;
        auto record = [this](KeyboardEvent& e) {
            keys.push_back({e.keyCode, e.type() == KeyboardEvent::KEY_DOWN});
        };
        app->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, record);
        app->stage().on<KeyboardEvent>(KeyboardEvent::KEY_UP, record);
    }
    // The test opens no controller with this id; the id only ties the presses to the later
    // removal. Pushed events are enough to reach the stage.
    void pushButton(Uint8 button, bool down, SDL_JoystickID pad = 7) {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.which = pad;
        event.cbutton.button = button;
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    void pushRemoved(SDL_JoystickID pad) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERDEVICEREMOVED;
        // For a removal, SDL gives the instance id, the same number that button events carry in
        // their which field.
        event.cdevice.which = pad;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    std::unique_ptr<Application> app;
    std::vector<Key> keys;
};

TEST_F(ApplicationGamepadTest, ButtonsArriveOnTheStageAsKeys) {
    pushButton(SDL_CONTROLLER_BUTTON_A, true);
    pushButton(SDL_CONTROLLER_BUTTON_A, false);
    pushButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    app->step();
    EXPECT_EQ(keys, (std::vector<Key>{{KeyCode::SPACE, true},
                                      {PadKey::A, true},
                                      {KeyCode::SPACE, false},
                                      {PadKey::A, false},
                                      {KeyCode::RIGHT, true},
                                      {PadKey::RIGHT, true}}));
    // Unplugged while held: the keys come up.
    keys.clear();
    // Button A was released before, so only the two keys of the right direction are still held and
    // have to come up.
    pushRemoved(7);
    app->step();
    EXPECT_EQ(keys, (std::vector<Key>{{KeyCode::RIGHT, false}, {PadKey::RIGHT, false}}));
    EXPECT_EQ(app->gamepadCount(), 0u);
}

TEST_F(ApplicationGamepadTest, LosingTheFocusLetsGoOfTheButtons) {
    // No release is pushed. Both events are handled in the same step in queue order, so the keys
    // go down first and the loss of focus then brings them up.
    pushButton(SDL_CONTROLLER_BUTTON_B, true);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    focus.window.windowID = SDL_GetWindowID(app->window());
    ASSERT_EQ(SDL_PushEvent(&focus), 1);
    app->step();
    EXPECT_EQ(keys, (std::vector<Key>{{KeyCode::ESCAPE, true},
                                      {PadKey::B, true},
                                      {KeyCode::ESCAPE, false},
                                      {PadKey::B, false}}));
}

TEST(WindowPlacementTest, ReadsWhatWasWrittenAndIgnoresNonsense) {
    MemoryStore store("TarrowindWindow");
    const WindowPlacement fallback;
    EXPECT_EQ(WindowPlacement::read(store, fallback), fallback);
    WindowPlacement placed{1280, 880, true};
    placed.write(store);
    EXPECT_EQ(WindowPlacement::read(store, fallback), placed);
    // Each entry is unusable in its own way: a width too small, text for a height, and a number
    // where a boolean belongs. None of them is converted, and the 1 does not count as true; each
    // field takes its fallback value by itself.
    store.set("width", 50);
    store.set("height", "tall");
    store.set("fullscreen", 1);
    EXPECT_EQ(WindowPlacement::read(store, fallback), (WindowPlacement{800, 550, false}));
}

// A shown window on the dummy video driver, its store in a scratch folder of its own. The
// folder is made fresh (mkdtemp), not named after the process: test processes in other
// sandboxes that share the temporary directory can have the same process id, and then
// cleared and wrote each other's window store.
class WindowModeTest : public ::testing::Test {
  protected:
    // Has to come before any application is created, because that is when the saved window is
    // read. Creating the application is left to each test, since they differ in options and one of
    // them starts twice.
    void SetUp() override { folder.install(); }
    // Closes the application while the scratch folder is still in place, so that whatever it
    // writes on the way out stays in there.
    void TearDown() override { app.reset(); }
    // Default options give a shown window. Calling this again after app.reset() plays the part of
    // the next program start.
    void open() {
        std::string error;
        app = Application::create({}, &error);
        ASSERT_TRUE(app) << error;
    }
    // Queues a press and its release. The modifier travels inside the event, so Alt+Enter needs no
    // separate press of Alt.
    void pushKey(SDL_Keycode sym, Uint16 mod) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.windowID = SDL_GetWindowID(app->window());
            event.key.keysym.sym = sym;
            event.key.keysym.mod = mod;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
    }
    // Frames until the window system has told the window what the test asked of it. The
    // dummy driver answers within the first frame; a real display server (xvfb) sends its
    // resize events when it gets to them, which on a loaded machine can take a while.
    void stepUntil(const std::function<bool()>& arrived) {
        app->step();
        // Waits at most 400 times 5 ms, about two seconds plus the steps themselves. Running out
        // of time is not reported here; the caller's own expectations fail instead.
        for (int i = 0; i < 400 && !arrived(); ++i) {
            SDL_Delay(5);
            app->step();
        }
    }
    bool windowSizeIs(int width, int height) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(app->window(), &w, &h);
        // SDL's size and the application's recorded placement must both agree, because the
        // application learns of a resize through an event and can lag behind SDL.
        return w == width && h == height && app->placement().width == width &&
               app->placement().height == height;
    }
    TemporaryStoreFolder folder;
    std::unique_ptr<Application> app;
};

TEST_F(WindowModeTest, F11AndAltEnterToggleFullScreenWithoutReachingTheGame) {
    open();
    int stageKeys = 0;
    app->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [&](KeyboardEvent&) { ++stageKeys; });
    EXPECT_FALSE(app->fullscreen());
    pushKey(SDLK_F11, 0);
    app->step();
    EXPECT_TRUE(app->fullscreen());
    // The other shortcut undoes the first one, which shows that both toggle the same state.
    // Neither may be seen by the stage listener.
    pushKey(SDLK_RETURN, KMOD_LALT);
    app->step();
    EXPECT_FALSE(app->fullscreen());
    EXPECT_EQ(stageKeys, 0);
    // A plain Enter is the game's.
    pushKey(SDLK_RETURN, 0);
    app->step();
    EXPECT_EQ(stageKeys, 1);
}

TEST_F(WindowModeTest, SizeAndModeAreRestoredAtTheNextStart) {
    open();
    SDL_SetWindowSize(app->window(), 1000, 700);
    // The new size must be recorded before full screen is entered, as it is the one to go back to
    // later.
    stepUntil([&] { return windowSizeIs(1000, 700); });
    app->setFullscreen(true);
    // In full-screen mode the placement keeps the windowed size, not that of the screen.
    EXPECT_EQ(app->placement(), (WindowPlacement{1000, 700, true}));
    app.reset();

    open();
    EXPECT_TRUE(app->fullscreen());
    // Leaving full screen brings out the windowed size saved by the first run. The window has it
    // at once, while the pixel width may follow only after a resize event, hence the wait below.
    app->setFullscreen(false);
    int w = 0, h = 0;
    SDL_GetWindowSize(app->window(), &w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 700);
    stepUntil([&] { return app->pixelWidth() == 1000; });
    EXPECT_EQ(app->pixelWidth(), 1000);
}

TEST_F(WindowModeTest, HiddenWindowsLeaveTheStoreAlone) {
    ApplicationOptions options;
    options.hidden = true;
    app = Application::create(options);
    ASSERT_TRUE(app);
    // This would change the saved placement of a shown window. The application is closed before
    // the store is opened, so a write made while closing would be noticed too.
    app->setFullscreen(true);
    app.reset();
    OpenStoreResult opened = openLocalStore("TarrowindWindow");
    ASSERT_TRUE(opened.store);
    EXPECT_TRUE(opened.store->empty());
}

}  // namespace
}  // namespace tw
