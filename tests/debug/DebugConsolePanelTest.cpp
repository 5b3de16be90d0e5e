/*
 * Checks the panel that shows a debug console on a stage, from stage events down to drawn pixels.
 * Keys, text, pointer and wheel events enter through the stage and change the console, while
 * messages added to the console come out as pixels and scroll bars. Drawing is deferred: a test
 * has to dispatch a frame or call render before it reads pixels, content size or bars. The frame
 * dispatcher is shared between tests, so it is cleared at the end of each one.
 */
#include "debug/ConsolePanel.h"

#include <gtest/gtest.h>

#include "debug/DebugConsole.h"
#include "platform/KeyCodes.h"
#include "platform/display/Stage.h"
#include "platform/system/Clipboard.h"

namespace tw {
namespace {

class ConsolePanelTest : public ::testing::Test {
  protected:
    ~ConsolePanelTest() override { enterFrame().clear(); }

    ConsolePanel& panel() { return *console.panel(); }
    void click(const DisplayObject& object) {
        Rect box = object.stageBounds();
        double x = box.x + box.width / 2, y = box.y + box.height / 2;
        stage.pointerDown(x, y);
        stage.pointerUp(x, y);
    }
    // The top byte of a 32-bit pixel is its alpha, so this counts the pixels that are not fully
    // transparent.
    int inkedPixels() {
        const BitmapData& data = *panel().messageView()->bitmapData();
        int n = 0;
        for (int y = 0; y < data.height(); ++y)
            for (int x = 0; x < data.width(); ++x)
                if ((data.getPixel32(x, y) >> 24) != 0) ++n;
        return n;
    }

    // Declared before the console, which keeps a pointer to it, so that it is destroyed after it.
    Stage stage;
    DebugConsole console{&stage, true};
};

TEST_F(ConsolePanelTest, OpenPutsTheConsoleOnTopAtTheBottomEdgeAndFocusesTheInput) {
    stage.addChild(std::make_shared<Sprite>());
    ASSERT_NE(console.panel(), nullptr);
    EXPECT_EQ(panel().root()->parent(), nullptr);
    console.open();
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1), panel().root());
    // The stage is 550 high and the console 220, which is 0.4 of it.
    EXPECT_DOUBLE_EQ(panel().root()->y(), 550 - 220);
    EXPECT_EQ(stage.focus(), panel().inputField().get());
    EXPECT_TRUE(panel().inputField()->visible());

    console.close();
    EXPECT_EQ(panel().root()->parent(), nullptr);
    EXPECT_EQ(stage.focus(), nullptr);
}

TEST_F(ConsolePanelTest, WithoutDeveloperModeThereIsNoInputLine) {
    console.setDeveloperMode(false);
    console.open();
    EXPECT_FALSE(panel().inputField()->visible());
    EXPECT_EQ(stage.focus(), nullptr);
}

TEST_F(ConsolePanelTest, TheConsoleStaysAboveWhateverIsAddedToTheStage) {
    console.open();
    auto later = std::make_shared<Sprite>();
    stage.addChild(later);
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1), panel().root());
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 2), later);
    auto nested = std::make_shared<Sprite>();
    later->addChild(nested);  // not a child of the stage: nothing moves
    EXPECT_EQ(stage.getChildAt(stage.numChildren() - 1), panel().root());
}

TEST_F(ConsolePanelTest, StageKeysAndTextReachTheConsole) {
    stage.keyUp(192);
    ASSERT_TRUE(console.isOpen());
    // The backquote shares the toggle key, so it is kept out of the input.
    stage.textInput("hel`p");
    EXPECT_EQ(console.input(), "help");
    stage.keyDown(KeyCode::BACKSPACE);
    EXPECT_EQ(console.input(), "hel");
    stage.keyDown(KeyCode::LEFT);
    // After LEFT the caret stands between "he" and "l", so the key removes the "l" and Tab can
    // complete "he".
    stage.keyDown(KeyCode::DELETE_KEY);
    EXPECT_EQ(console.input(), "he");
    stage.keyUp(KeyCode::TAB);
    EXPECT_EQ(console.input(), "help");
    stage.keyUp(KeyCode::ENTER);
    ASSERT_FALSE(console.messages().empty());
    EXPECT_EQ(console.messages().front().text, "=> help");
    stage.keyUp(192);
    EXPECT_FALSE(console.isOpen());
    stage.textInput("x");
    EXPECT_EQ(console.input(), "");
}

TEST_F(ConsolePanelTest, TitleBarButtons) {
    console.open();
    Rect close = panel().closeButton()->stageBounds();
    Rect max = panel().maximizeButton()->stageBounds();
    Rect copy = panel().copyButton()->stageBounds();
    // Buttons are placed from the right edge inwards with 3 pixels between them.
    EXPECT_DOUBLE_EQ(close.right(), 800 - 3);
    EXPECT_DOUBLE_EQ(max.right() + 3, close.x);
    EXPECT_DOUBLE_EQ(copy.right() + 3, max.x);

    console.outputMessage("kept");
    click(*panel().copyButton());
    EXPECT_EQ(clipboardText(), "kept\n");
    click(*panel().maximizeButton());
    EXPECT_TRUE(console.maximized());
    EXPECT_DOUBLE_EQ(panel().root()->y(), 0);
    click(*panel().maximizeButton());
    EXPECT_FALSE(console.maximized());
    click(*panel().closeButton());
    EXPECT_FALSE(console.isOpen());
}

TEST_F(ConsolePanelTest, MessagesAreDrawnIntoTheMessageArea) {
    console.open();
    EXPECT_EQ(inkedPixels(), 0);
    console.outputMessage("Hello, console", 0xFF5555);
    enterFrame().dispatch();
    EXPECT_GT(inkedPixels(), 0);
    Rect area = console.layout().messageArea;
    EXPECT_EQ(panel().messageView()->bitmapData()->width(), static_cast<int>(area.width));
    EXPECT_DOUBLE_EQ(panel().messageView()->x(), area.x);
    console.clear();
    enterFrame().dispatch();
    EXPECT_EQ(inkedPixels(), 0);
    EXPECT_EQ(panel().contentHeight(), 0);
}

TEST_F(ConsolePanelTest, ALongListScrollsToItsEndAndTheWheelMovesItFourPixelsAStep) {
    console.open();
    for (int i = 0; i < 40; ++i) console.outputMessage("line " + std::to_string(i));
    panel().render();
    Rect area = console.layout().messageArea;
    double max = panel().contentHeight() - area.height;
    ASSERT_GT(max, 0);
    EXPECT_DOUBLE_EQ(panel().scrollY(), max);
    EXPECT_TRUE(panel().verticalBar()->visible());
    // The bar covers the same share of the track as the area does of the content: twice as much
    // content as area gives a bar of half the area's height.
    EXPECT_NEAR(panel().verticalBar()->height(),
                area.height * area.height / panel().contentHeight(), 0.01);
    EXPECT_FALSE(panel().horizontalBar()->visible());

    // Four pixels a step, positive towards the start: 2 steps give max - 8, and one back gives max
    // - 4. Larger turns are clamped to 0 and max.
    panel().wheel(2);
    EXPECT_DOUBLE_EQ(panel().scrollY(), max - 8);
    panel().wheel(-1);
    EXPECT_DOUBLE_EQ(panel().scrollY(), max - 4);
    panel().wheel(1000);
    EXPECT_DOUBLE_EQ(panel().scrollY(), 0);
    panel().wheel(-1000);
    EXPECT_DOUBLE_EQ(panel().scrollY(), max);

    // Wheel events over the console reach it.
    Rect box = panel().messageView()->stageBounds();
    stage.wheel(box.x + 10, box.y + 10, 3);
    EXPECT_DOUBLE_EQ(panel().scrollY(), max - 12);
}

TEST_F(ConsolePanelTest, DraggingTheBarScrollsInProportion) {
    console.open();
    for (int i = 0; i < 60; ++i) console.outputMessage("line " + std::to_string(i));
    panel().render();
    // The list was left at its end; from the top, the bar can be dragged down.
    panel().setScroll(0, 0);
    Rect bar = panel().verticalBar()->stageBounds();
    Rect area = console.layout().messageArea;
    double x = bar.x + 2, y = bar.y + 2;
    stage.pointerDown(x, y);
    stage.pointerMove(x, y + 10);
    // Ten pixels of bar travel stand for ten pixels scaled by content over area, since the bar's
    // track is the area's height.
    EXPECT_NEAR(panel().scrollY(), 10 * panel().contentHeight() / area.height, 1e-6);
    stage.pointerUp(x, y + 10);
    // Moves after the release must leave the scroll position alone.
    stage.pointerMove(x, y + 50);
    EXPECT_NEAR(panel().scrollY(), 10 * panel().contentHeight() / area.height, 1e-6);
}

TEST_F(ConsolePanelTest, AWideLineShowsTheHorizontalBar) {
    console.open();
    console.outputMessage(std::string(400, 'w'));
    panel().render();
    EXPECT_TRUE(panel().horizontalBar()->visible());
    EXPECT_GT(panel().contentWidth(), console.layout().messageArea.width);
}

TEST(ConsolePanelLifetime, DestroyingTheConsoleLeavesTheStageClean) {
    Stage stage;
    {
        DebugConsole console(&stage, true);
        console.open();
        EXPECT_EQ(stage.numChildren(), 1);
    }
    EXPECT_EQ(stage.numChildren(), 0);
    // The stage outlives the console here, so a key or frame would reach a destroyed object if the
    // console had left its listeners behind.
    EXPECT_NO_THROW(stage.keyUp(192));
    EXPECT_NO_THROW(enterFrame().dispatch());
    enterFrame().clear();
}

TEST(ConsolePanelLifetime, AnApplicationStageMayGoFirst) {
    auto stage = std::make_shared<Stage>();
    auto console = std::make_unique<DebugConsole>(stage.get(), true);
    console->open();
    // The reverse order: the console was given a plain pointer, and its destructor has to cope
    // with a stage that is already gone.
    stage.reset();
    EXPECT_NO_THROW(console.reset());
    enterFrame().clear();
}

}  // namespace
}  // namespace tw
