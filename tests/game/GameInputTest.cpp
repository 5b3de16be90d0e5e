/*
 * Drives the static input state by calling its event handlers directly and then asking its
 * queries, with a fake stage standing in for the window. Handlers record what is down; plain
 * queries read that state, while the "once" queries also use up a report, so the order and number
 * of calls in a test matter. The direction queries combine an arrow key with an alternative key
 * chosen by the keyboard layout. The later tests cover attaching to a stage, focus, pointer
 * sampling per frame and callbacks.
 */
#include "game/GameInput.h"

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace tw {
namespace {

// Stands in for the window: it notes what GameInput asks of it and hands out the pointer position
// a test has set. takeFocus counts its calls instead of setting a flag, so a test can tell a
// second grab from the first.
class FakeStage final : public InputStage {
  public:
    void attachInput(bool watchFocus) override {
        attached = true;
        watchingFocus = watchFocus;
    }
    void detachInput() override { attached = false; }
    void takeFocus() override { ++focusTaken; }
    double pointerX() const override { return x; }
    double pointerY() const override { return y; }

    bool attached = false;
    bool watchingFocus = false;
    int focusTaken = 0;
    double x = 0;
    double y = 0;
};

// GameInput keeps its state in statics, so it is reset on both sides of a test to keep keys,
// layout and callbacks from leaking into the next. The reset in TearDown also comes before the
// stage member is destroyed, while the pointer given to init is still valid.
class GameInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameInput::reset();
        GameInput::init(&stage);
    }
    void TearDown() override { GameInput::reset(); }

    FakeStage stage;
};

// Asking uses up the press, and repeated key-down events from a held key do not arm it again; a
// release followed by a new press does.
TEST_F(GameInputTest, HeldKeyIsReportedDownOncePerPress) {
    GameInput::handleKeyDown(KeyCode::RIGHT);
    EXPECT_TRUE(GameInput::isKeyDownOnce(KeyCode::RIGHT));
    for (int frame = 0; frame < 10; ++frame) {
        GameInput::handleKeyDown(KeyCode::RIGHT);  // key repeat while held
        EXPECT_FALSE(GameInput::isKeyDownOnce(KeyCode::RIGHT));
        EXPECT_TRUE(GameInput::isKeyDown(KeyCode::RIGHT));
    }
    GameInput::handleKeyUp(KeyCode::RIGHT);
    EXPECT_FALSE(GameInput::isKeyDownOnce(KeyCode::RIGHT));
    GameInput::handleKeyDown(KeyCode::RIGHT);
    EXPECT_TRUE(GameInput::isKeyDownOnce(KeyCode::RIGHT));
}

TEST_F(GameInputTest, ReleaseIsReportedOncePerRelease) {
    // After a clear every key reports one release.
    EXPECT_TRUE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
    EXPECT_FALSE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
    GameInput::handleKeyDown(KeyCode::letter('Q'));
    // The new press withdraws the pending release, so nothing is reported until the key goes up.
    EXPECT_FALSE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
    GameInput::handleKeyUp(KeyCode::letter('Q'));
    EXPECT_TRUE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
    EXPECT_FALSE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
    GameInput::clearInput();
    EXPECT_TRUE(GameInput::isKeyUpOnce(KeyCode::letter('Q')));
}

// The any-key state is one flag set by the last event, not a count of held keys: releasing A makes
// keyDown false although D is still down.
TEST_F(GameInputTest, AnyKeyFollowsTheLatestEventOnly) {
    GameInput::handleKeyDown(KeyCode::letter('A'));
    GameInput::handleKeyDown(KeyCode::letter('D'));
    EXPECT_TRUE(GameInput::keyDownOnce());
    EXPECT_FALSE(GameInput::keyDownOnce());
    GameInput::handleKeyUp(KeyCode::letter('A'));
    EXPECT_FALSE(GameInput::keyDown());
    EXPECT_TRUE(GameInput::isKeyDown(KeyCode::letter('D')));
    EXPECT_TRUE(GameInput::keyUpOnce());
    EXPECT_FALSE(GameInput::keyUpOnce());
}

TEST_F(GameInputTest, PointerButtonOnceReports) {
    GameInput::handlePointerDown();
    EXPECT_TRUE(GameInput::mouseDown());
    EXPECT_TRUE(GameInput::mouseDownOnce());
    EXPECT_FALSE(GameInput::mouseDownOnce());
    GameInput::handlePointerUp();
    EXPECT_FALSE(GameInput::mouseDown());
    EXPECT_TRUE(GameInput::mouseUpOnce());
    EXPECT_FALSE(GameInput::mouseUpOnce());
    // A new press arms the report again after the earlier one was used up.
    GameInput::handlePointerDown();
    EXPECT_TRUE(GameInput::mouseDownOnce());
}

TEST_F(GameInputTest, QwertyUsesWasdBesideTheArrows) {
    ASSERT_EQ(GameInput::keyboardLayout(), "qwerty");
    GameInput::handleKeyDown(KeyCode::letter('W'));
    EXPECT_TRUE(GameInput::upKey());
    GameInput::handleKeyDown(KeyCode::letter('A'));
    EXPECT_TRUE(GameInput::leftKey());
    // S has not been pressed, which shows that W and A each drive their own direction alone.
    EXPECT_FALSE(GameInput::downKey());
    GameInput::handleKeyDown(KeyCode::RIGHT);
    EXPECT_TRUE(GameInput::rightKey());
}

// With azerty the alternatives are Z, Q, S and D, so W and A must do nothing before Z and Q are
// tried.
TEST_F(GameInputTest, AzertyUsesZqsdAndIgnoresWandA) {
    GameInput::setKeyboardLayout("azerty");
    EXPECT_EQ(GameInput::altDirKeys(), GameInput::ZQSD);
    GameInput::handleKeyDown(KeyCode::letter('W'));
    GameInput::handleKeyDown(KeyCode::letter('A'));
    EXPECT_FALSE(GameInput::upKey());
    EXPECT_FALSE(GameInput::leftKey());
    GameInput::handleKeyDown(KeyCode::letter('Z'));
    GameInput::handleKeyDown(KeyCode::letter('Q'));
    EXPECT_TRUE(GameInput::upKey());
    EXPECT_TRUE(GameInput::leftKey());
    EXPECT_TRUE(GameInput::upKeyOnce());
    EXPECT_FALSE(GameInput::upKeyOnce());
}

// Passing false records the layout's name but leaves the direction keys at WASD, and an unknown
// name such as dvorak does the same. With NONE even W no longer moves up, leaving the arrows.
TEST_F(GameInputTest, LayoutWithoutKeysOrUnknownLeavesAlternatives) {
    GameInput::setKeyboardLayout("azerty", false);
    EXPECT_EQ(GameInput::keyboardLayout(), "azerty");
    EXPECT_EQ(GameInput::altDirKeys(), GameInput::WASD);
    GameInput::setKeyboardLayout("dvorak");
    EXPECT_EQ(GameInput::keyboardLayout(), "dvorak");
    EXPECT_EQ(GameInput::altDirKeys(), GameInput::WASD);
    GameInput::setAltDirKeysList(GameInput::NONE);
    GameInput::handleKeyDown(KeyCode::letter('W'));
    EXPECT_FALSE(GameInput::upKey());
    EXPECT_FALSE(GameInput::upKeyOnce());
}

// upKeyOnce asks the arrow first and stops when that answers true, so W keeps its own report. The
// direct query on W then uses it up, and the last call finds neither key armed.
TEST_F(GameInputTest, AlternativeReportIsConsumedOnlyWhenTheArrowGaveFalse) {
    GameInput::handleKeyDown(KeyCode::UP);
    GameInput::handleKeyDown(KeyCode::letter('W'));
    EXPECT_TRUE(GameInput::upKeyOnce());                          // the arrow's report
    EXPECT_TRUE(GameInput::isKeyDownOnce(KeyCode::letter('W')));  // W's still armed
    EXPECT_FALSE(GameInput::upKeyOnce());
}

// The layout is a setting rather than input state, so destroy and init keep it; the reset in the
// fixture is what clears it between tests.
TEST_F(GameInputTest, LayoutSurvivesInitAndDestroy) {
    GameInput::setKeyboardLayout("azerty");
    GameInput::destroy();
    GameInput::init(&stage);
    EXPECT_EQ(GameInput::keyboardLayout(), "azerty");
    EXPECT_EQ(GameInput::altDirKeys(), GameInput::ZQSD);
}

// The first character alone decides, so "zed" gives 90, the code of Z, and letters ignore case:
// "p" and "P" both give 80. Empty text and characters without a code, such as "*" or a space, give
// 0.
TEST_F(GameInputTest, KeyCodesOfText) {
    struct Case {
        const char* text;
        std::uint32_t code;
    };
    const Case cases[] = {{"p", 80},  {"r", 82},  {"P", 80},  {"5", 53},  {"0", 48},
                          {"", 0},    {";", 186}, {"=", 187}, {",", 188}, {"-", 189},
                          {".", 190}, {"/", 191}, {"`", 192}, {"[", 219}, {"\\", 220},
                          {"]", 221}, {"'", 222}, {"*", 0},   {" ", 0},   {"zed", 90}};
    for (const Case& c : cases) EXPECT_EQ(GameInput::toKeyCode(c.text), c.code) << c.text;
}

// 256 and 300 lie beyond the key table. Even the release query is false for 256, whereas a key
// inside the table reports one release after a clear.
TEST_F(GameInputTest, CodesOutsideTheTableAreIgnored) {
    GameInput::handleKeyDown(300);
    EXPECT_FALSE(GameInput::isKeyDown(300));
    EXPECT_FALSE(GameInput::isKeyDownOnce(300));
    EXPECT_FALSE(GameInput::isKeyUpOnce(256));
    EXPECT_FALSE(GameInput::keyDown());  // the any-key state was not touched either
}

// Disabling drops held keys without reporting a release for them. Enabling again does not bring
// them back, so Space has to be pressed anew before it counts.
TEST_F(GameInputTest, DisablingReleasesEverythingUntilEnabledAgain) {
    GameInput::handleKeyDown(KeyCode::SPACE);
    GameInput::handlePointerDown();
    GameInput::setEnabled(false);
    EXPECT_FALSE(GameInput::spaceKey());
    EXPECT_FALSE(GameInput::isKeyUpOnce(KeyCode::SPACE));
    GameInput::handleKeyDown(KeyCode::SPACE);  // ignored while disabled
    GameInput::setEnabled(true);
    EXPECT_FALSE(GameInput::spaceKey());
    EXPECT_FALSE(GameInput::mouseDown());
    GameInput::handleKeyDown(KeyCode::SPACE);
    EXPECT_TRUE(GameInput::spaceKeyOnce());
}

TEST_F(GameInputTest, ShiftAndControlQueries) {
    GameInput::handleKeyDown(KeyCode::SHIFT);
    GameInput::handleKeyDown(KeyCode::CONTROL);
    EXPECT_TRUE(GameInput::shiftKey());
    EXPECT_TRUE(GameInput::shiftKeyDownOnce());
    EXPECT_TRUE(GameInput::ctrlKeyDownOnce());
    GameInput::handleKeyUp(KeyCode::SHIFT);
    EXPECT_TRUE(GameInput::shiftKeyUpOnce());
    EXPECT_FALSE(GameInput::ctrlKeyUpOnce());
    EXPECT_TRUE(GameInput::ctrlKey());
}

TEST_F(GameInputTest, InitListensAndDestroyLetsGo) {
    EXPECT_TRUE(stage.attached);
    EXPECT_TRUE(stage.watchingFocus);
    // Taken once by init; losing focus below makes it two, because init keeps focus by default.
    EXPECT_EQ(stage.focusTaken, 1);
    GameInput::handleFocusOut();
    EXPECT_EQ(stage.focusTaken, 2);
    GameInput::destroy();
    EXPECT_FALSE(stage.attached);
    EXPECT_FALSE(GameInput::initialized());
    EXPECT_FALSE(GameInput::enabled());
    GameInput::handleKeyDown(KeyCode::SPACE);
    EXPECT_FALSE(GameInput::spaceKey());
}

TEST_F(GameInputTest, FocusIsNotRetakenWithoutKeepFocus) {
    // A second init without a destroy in between replaces the earlier choice, so the stage stops
    // watching focus.
    GameInput::init(&stage, false);
    EXPECT_FALSE(stage.watchingFocus);
    const int before = stage.focusTaken;
    GameInput::handleFocusOut();
    EXPECT_EQ(stage.focusTaken, before);
}

// The position is copied from the stage when a frame is dispatched, and then only if init was
// given true as its third argument. The first dispatch therefore leaves mouseX at 0 although the
// stage already says 120.
TEST_F(GameInputTest, PointerIsSampledEachFrameOnlyWhenTracked) {
    stage.x = 120;
    stage.y = 45;
    enterFrame().dispatch();
    EXPECT_EQ(GameInput::mouseX(), 0);
    GameInput::init(&stage, true, true);
    enterFrame().dispatch();
    EXPECT_EQ(GameInput::mouseX(), 120);
    EXPECT_EQ(GameInput::mouseY(), 45);
    GameInput::destroy();
    stage.x = 5;
    enterFrame().dispatch();
    EXPECT_EQ(GameInput::mouseX(), 0);  // cleared by destroy, no longer sampled
}

TEST_F(GameInputTest, CallbacksRunAndDestroyForgetsTheOffScreenOnes) {
    int off = 0, on = 0, wheel = 0, resized = 0;
    GameInput::setOffScreenClickCallback([&] { ++off; }, [&] { ++on; });
    GameInput::setMouseWheelChangedCallback([&](int delta) { wheel += delta; });
    // Adds 1 only if the callback is given the very stage passed to init, so the count checks the
    // argument as well as the call.
    GameInput::setScreenResizeCallback([&](InputStage& s) { resized += (&s == &stage); });
    GameInput::setEnabled(false);  // these events still reach their callbacks
    GameInput::handleDeactivate();
    GameInput::handleActivate();
    GameInput::handleWheel(-3);
    GameInput::handleResize();
    EXPECT_EQ(off, 1);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(wheel, -3);
    EXPECT_EQ(resized, 1);
    GameInput::destroy();
    GameInput::handleDeactivate();
    GameInput::handleActivate();
    // The wheel total stays at -3 instead of reaching -1, because the event is not delivered after
    // destroy.
    GameInput::handleWheel(2);
    EXPECT_EQ(off, 1);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(wheel, -3);
}

}  // namespace
}  // namespace tw
