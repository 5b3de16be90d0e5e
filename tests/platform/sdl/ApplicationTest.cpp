/*
 * Runs a real Application one step at a time: a test queues synthetic SDL events or changes the
 * scene, calls step(), and then checks what reached the stage, the UI layer or the frame counters.
 * Queued events take effect inside step(), so checks on their result come after it. The fixture
 * gives each of its tests a fresh application with its own window; the last test works without the
 * fixture so that it can create two applications in turn.
 */
#include "platform/sdl/Application.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>

#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/ui/UiLayer.h"

namespace tw {
namespace {

// A hidden window on SDL's dummy video driver (the test run sets SDL_VIDEODRIVER=dummy).
class ApplicationTest : public ::testing::Test {
  protected:
    // A failed assertion in SetUp() keeps googletest from running the test body, so the tests use
    // app_ without checking it again.
    void SetUp() override {
        ApplicationOptions options;
        options.hidden = true;
        std::string error;
        app_ = Application::create(options, &error);
        ASSERT_TRUE(app_) << error;
    }

    // The event comes in by value, so stamping the time leaves the caller's copy alone and a test
    // can push the same object again. SDL_PushEvent() returns 1 when the event was queued, 0 when
    // a filter dropped it and a negative number on error. A failed assertion here leaves only this
    // helper, not the test that called it.
    void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    // x and y are in window coordinates, as SDL reports them, not in stage units; the two differ
    // once the window is resized.
    void pushButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = SDL_GetWindowID(app_->window());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }
    void pushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode) {
        SDL_Event event{};
        event.type = type;
        event.key.windowID = SDL_GetWindowID(app_->window());
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        push(event);
    }

    // Destroyed with the fixture object after each test, so one test's window is gone before the
    // next test creates its own.
    std::unique_ptr<Application> app_;
};

TEST_F(ApplicationTest, OpensTheTitledResizableWindowAtStageSize) {
    EXPECT_STREQ(SDL_GetWindowTitle(app_->window()), "Tarrowind");
    EXPECT_TRUE(SDL_GetWindowFlags(app_->window()) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(app_->pixelWidth(), 800);
    EXPECT_EQ(app_->pixelHeight(), 550);
    EXPECT_EQ(app_->stage().windowWidth(), 800);
    // The addresses are compared, not values: the free functions must hand out the very objects
    // this application owns.
    EXPECT_EQ(&ui::uiLayer(), &app_->ui());
    EXPECT_EQ(&soundPlayer(), &app_->sound());
}

TEST_F(ApplicationTest, EachStepDispatchesOneFrameAndQuitEndsTheLoop) {
    int frames = 0;
    // The callback refers to the local counter and the subscription is not made through app_, so
    // it has to be removed before the test returns.
    auto id = enterFrame().subscribe([&] { ++frames; });
    EXPECT_TRUE(app_->step());
    EXPECT_TRUE(app_->step());
    EXPECT_EQ(frames, 2);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_FALSE(app_->step());
    enterFrame().unsubscribe(id);
    // run() returns at once when quit was asked for already.
    app_->run();
}

TEST_F(ApplicationTest, PointerArrivesInStageUnitsAfterAResize) {
    // Twice the 800 by 550 stage in both directions, so the scale is exactly 2. The step lets the
    // application take in the resize before a pointer position is converted.
    SDL_SetWindowSize(app_->window(), 1600, 1100);
    app_->step();
    EXPECT_EQ(app_->pixelWidth(), 1600);
    EXPECT_EQ(app_->stage().windowHeight(), 1100);
    EXPECT_DOUBLE_EQ(app_->ui().pixelScaleX(), 2.0);
    int downs = 0;
    double downX = -1, downY = -1;
    app_->stage().on<MouseEvent>(MouseEvent::MOUSE_DOWN, [&](MouseEvent& e) {
        ++downs;
        downX = e.stageX;
        downY = e.stageY;
    });
    // Both events are handled in the one step, in queue order. The press at (800, 220) is divided
    // by the scale of 2 and arrives at (400, 110); the release after it leaves the pointer button
    // up.
    pushButton(SDL_MOUSEBUTTONDOWN, 800, 220);
    pushButton(SDL_MOUSEBUTTONUP, 800, 220);
    app_->step();
    EXPECT_EQ(downs, 1);
    EXPECT_DOUBLE_EQ(downX, 400);
    EXPECT_DOUBLE_EQ(downY, 110);
    EXPECT_FALSE(app_->stage().pointerButtonDown());
}

TEST_F(ApplicationTest, KeysArriveWithStageCodes) {
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    // Both listeners append to one list, so the comparison also checks that every release comes
    // after its press.
    auto record = [&](KeyboardEvent& e) { keys.emplace_back(e.type(), e.keyCode); };
    app_->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, record);
    app_->stage().on<KeyboardEvent>(KeyboardEvent::KEY_UP, record);
    pushKey(SDL_KEYDOWN, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    pushKey(SDL_KEYUP, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
    pushKey(SDL_KEYDOWN, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
    pushKey(SDL_KEYUP, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
    app_->step();
    using Key = std::pair<std::string, std::uint32_t>;
    EXPECT_EQ(keys, (std::vector<Key>{{"keyDown", KeyCode::RIGHT},
                                      {"keyUp", KeyCode::RIGHT},
                                      {"keyDown", KeyCode::BACKQUOTE},
                                      {"keyUp", KeyCode::BACKQUOTE}}));
}

TEST_F(ApplicationTest, KeysTypedIntoAUiTextFieldStayThere) {
    auto window = std::make_shared<ui::Window>("PROPERTIES");
    window->setPosition(100, 100);
    window->setSize(300, 100);
    auto input = std::make_shared<ui::TextInput>("name");
    input->setSize(200, 20);
    window->addChild(input);
    app_->ui().add(window);
    app_->step();
    // Aims at the middle of the field: the window's top at 100, then the title bar, then half of
    // the field's height of 20. The window is still 800 by 550 here, so stage units and window
    // coordinates agree.
    const int fieldY = static_cast<int>(100 + ui::Window::titleBarHeight() + 10);
    // The press gets a step of its own, so the UI has a frame with the button down before the
    // release arrives. The further steps give it time to move the keyboard focus into the field.
    pushButton(SDL_MOUSEBUTTONDOWN, 150, fieldY);
    app_->step();
    pushButton(SDL_MOUSEBUTTONUP, 150, fieldY);
    for (int i = 0; i < 3; ++i) app_->step();
    // Fatal on purpose: without the focus in the field, the counts below would say nothing about
    // keys being kept from the stage.
    ASSERT_TRUE(app_->ui().wantsKeyboard());
    int stageKeys = 0;
    app_->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN, [&](KeyboardEvent&) { ++stageKeys; });
    int stageReleases = 0;
    app_->stage().on<KeyboardEvent>(KeyboardEvent::KEY_UP,
                                    [&](KeyboardEvent&) { ++stageReleases; });
    pushKey(SDL_KEYDOWN, SDLK_DELETE, SDL_SCANCODE_DELETE);
    pushKey(SDL_KEYUP, SDLK_DELETE, SDL_SCANCODE_DELETE);
    app_->step();
    EXPECT_EQ(stageKeys, 0);
    EXPECT_EQ(stageReleases, 0) << "no release of a press the stage never heard";
}

TEST_F(ApplicationTest, WindowFocusActivatesAndDeactivatesTheStage) {
    int activations = 0, deactivations = 0;
    app_->stage().addEventListener(Event::ACTIVATE, [&](Event&) { ++activations; });
    app_->stage().addEventListener(Event::DEACTIVATE, [&](Event&) { ++deactivations; });
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(app_->window());
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
    app_->step();
    EXPECT_FALSE(app_->stage().isActive());
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(event);
    app_->step();
    EXPECT_TRUE(app_->stage().isActive());
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(activations, 1);
}

// A frame is drawn and presented when something drawn changed, and only then.
TEST_F(ApplicationTest, FramesAreDrawnOnlyWhenSomethingChanged) {
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(0, 0, 50, 50);
    auto pixels = std::make_shared<BitmapData>(8, 8, true, 0xFF00FF00);
    auto bitmap = std::make_shared<Bitmap>(pixels);
    bitmap->setPosition(100, 100);
    app_->stage().addChild(shape);
    app_->stage().addChild(bitmap);
    // One row of the table: the label shown on failure, the change to make, and whether the next
    // step has to draw because of it.
    struct Change {
        const char* what;
        std::function<void()> make;
        bool drawn;
    };
    // The rows run in order on the same scene and their effects add up. The bitmap is therefore
    // hidden last, after the row that needs its pixels visible. Setting a position to its present
    // value must not count as a change.
    const std::vector<Change> changes = {
        {"nothing", [] {}, false},
        {"a shape moved", [&] { shape->setX(shape->x() + 5); }, true},
        {"a shape set where it is", [&] { shape->setPosition(shape->x(), shape->y()); }, false},
        {"a vector drawing", [&] { shape->graphics().drawRect(60, 0, 5, 5); }, true},
        {"a bitmap's pixels", [&] { pixels->setPixel32(1, 1, 0xFF0000FF); }, true},
        {"the background", [&] { app_->stage().setBackgroundColor(0x204060); }, true},
        {"the window's size", [&] { SDL_SetWindowSize(app_->window(), 900, 600); }, true},
        {"a child hidden", [&] { bitmap->setVisible(false); }, true},
    };
    const std::uint64_t first = app_->framesDrawn();
    // Brings the newly built scene to rest: something must have been drawn in these steps, and the
    // last of them must have drawn nothing. Otherwise the first row could not tell its own change
    // from leftovers.
    for (int i = 0; i < 3; ++i) app_->step();
    EXPECT_GT(app_->framesDrawn(), first);
    EXPECT_FALSE(app_->frameDrawn());
    for (const Change& change : changes) {
        change.make();
        app_->step();
        EXPECT_EQ(app_->frameDrawn(), change.drawn) << change.what;
        // A second step with no further change must draw nothing, so each change costs one drawn
        // frame and does not keep the scene dirty.
        app_->step();
        EXPECT_FALSE(app_->frameDrawn()) << "the frame after " << change.what;
    }
}

TEST_F(ApplicationTest, PixelsOfAnUndrawnFrameAreTheLastFramesPixels) {
    app_->stage().setBackgroundColor(0x336699);
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFFCC00);
    shape->graphics().drawRect(0, 0, 100, 100);
    app_->stage().addChild(shape);
    app_->step();
    // The step before has already drawn the scene and nothing has changed since, so this frame is
    // skipped. The assertion makes sure that the readback below really follows an undrawn frame.
    app_->renderFrame();
    ASSERT_FALSE(app_->frameDrawn());
    const auto pixels = app_->readPixels();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(app_->pixelWidth() * app_->pixelHeight()));
    // Pixels are stored row by row, so the index is y * width + x. At a width of 800, (50, 50) is
    // 40050, inside the square, and (400, 300) is 240400, on the background. The 24-bit colours
    // come back with a full alpha byte in front.
    EXPECT_EQ(pixels[50 * app_->pixelWidth() + 50], 0xFFFFCC00u);
    EXPECT_EQ(pixels[300 * app_->pixelWidth() + 400], 0xFF336699u);
    app_->present();
}

TEST_F(ApplicationTest, RunIsPacedAtSixtyFramesASecond) {
    int frames = 0;
    auto id = enterFrame().subscribe([&] {
        // Quit is asked for during the 45th frame. An exact count of 45 then shows that the loop
        // finishes that frame and starts no other.
        if (++frames == 45) app_->requestQuit();
    });
    const auto started = std::chrono::steady_clock::now();
    app_->run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    enterFrame().unsubscribe(id);
    EXPECT_EQ(frames, 45);
    // 45 frames at 60 a second take 0.75 s; the dummy driver has no vsync to do it.
    EXPECT_GT(seconds, 0.70);
    // Together the bounds accept about 64 down to 22.5 frames a second: tight enough to catch a
    // loop without pacing, loose enough for a busy machine.
    EXPECT_LT(seconds, 2.0);
    std::cout << "45 frames in " << seconds << " s\n";
}

TEST(ApplicationLifetimeTest, SecondWindowAfterTheFirstHasClosed) {
    ApplicationOptions options;
    options.hidden = true;
    for (int i = 0; i < 2; ++i) {
        // The application goes out of scope at the end of each pass, so the first is fully
        // destroyed before the second is created. The second pass shows that closing leaves
        // nothing behind that blocks a new start.
        auto app = Application::create(options);
        ASSERT_TRUE(app);
        EXPECT_TRUE(app->step());
    }
    EXPECT_NE(&ui::uiLayer(), nullptr);
}

}  // namespace
}  // namespace tw
