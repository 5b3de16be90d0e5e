/*
 * Exercises the UI controls without a screen: controls are placed in a UiLayer, pointer, key and
 * text input is fed to it, and frames are run so that the controls draw and react. The callbacks
 * record what happened, and the tests compare that with the controls' state. Input needs frames
 * after it to take effect, and a control must have been drawn before it can be clicked. The tests
 * of selection and stepping rules call the controls directly, with no layer at all.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/KeyCodes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiLayer.h"

namespace tw::ui {
namespace {

// A layer with one fixed window at (100, 50), 300 x 200; helpers click at points given in
// the window's content space.
class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_shared<Window>("TOOLS");
        window_->setPosition(100, 50);
        window_->setSize(300, 200);
        // A press in the window must not move it, or the positions worked out by clickInWindow
        // would no longer fit.
        window_->setDraggable(false);
        layer_.add(window_);
        layer_.frame();
    }

    // The 50 is the window's y from SetUp; content begins under the title bar.
    double contentTop() const { return 50 + Window::titleBarHeight(); }

    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) layer_.frame();
    }
    // The move gets a frame of its own so the control is hovered before the press. Press and
    // release then arrive with no frame between them, so a quick click must still count as one;
    // the three frames after it give the layer time to work through both.
    void clickAt(double stageX, double stageY) {
        layer_.pointerMove(stageX, stageY);
        layer_.frame();
        layer_.pointerButton(true);
        layer_.pointerButton(false);
        frames(3);
    }
    // The 100 is the window's x from SetUp; x and y are relative to the content's top left corner.
    void clickInWindow(double x, double y) { clickAt(100 + x, contentTop() + y); }

    UiLayer layer_;
    std::shared_ptr<Window> window_;
};

TEST_F(UiTest, ButtonsClickOnceAndNotWhenDisabled) {
    int clicks = 0;
    auto button = std::make_shared<PushButton>("EDIT", [&] { ++clicks; });
    button->setPosition(10, 10);
    button->setSize(80, 20);
    window_->addChild(button);
    frames();
    // The button spans x 10 to 90 and y 10 to 30, so this is its middle, and x = 150 below is
    // clear of it.
    clickInWindow(50, 20);
    EXPECT_EQ(clicks, 1);
    clickInWindow(150, 20);
    EXPECT_EQ(clicks, 1) << "a click beside the button";
    button->setEnabled(false);
    clickInWindow(50, 20);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, VBoxStacksChildrenWithItsSpacing) {
    std::vector<int> clicked;
    auto box = std::make_shared<VBox>();
    box->setPosition(5, 5);
    box->setSpacing(10);
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, as the loop variable is gone by the time a button is
        // clicked.
        auto button =
            std::make_shared<PushButton>("B" + std::to_string(i), [&, i] { clicked.push_back(i); });
        button->setSize(100, 20);
        box->addChild(button);
    }
    window_->addChild(box);
    // Three heights of 20 and two gaps of 10; no gap follows the last child, and the box's own
    // offset does not count.
    EXPECT_DOUBLE_EQ(box->naturalHeight(), 80);
    frames();
    clickInWindow(50, 5 + 30 * 2 + 10);  // the third button: 5 + 2 * (20 + 10), mid-height
    // At y = 27, between the first button's bottom edge at 25 and the second's top at 35.
    clickInWindow(50, 5 + 22);           // in the gap between the first two
    EXPECT_EQ(clicked, std::vector<int>{2});
}

TEST_F(UiTest, TextInputReportsEveryEditAndKeepsItsLimit) {
    auto input = std::make_shared<TextInput>("ab");
    input->setPosition(10, 40);
    input->setSize(200, 20);
    // The limit counts characters, not bytes: "abcdé" is five characters but six bytes in UTF-8.
    input->setMaxChars(5);
    std::vector<std::string> changes;
    input->setOnChange([&](const std::string& text) { changes.push_back(text); });
    window_->addChild(input);
    frames();
    clickInWindow(100, 50);
    EXPECT_TRUE(layer_.wantsKeyboard());
    // The click may leave the caret anywhere, so END moves it behind "ab" and the "c" is appended.
    layer_.key(KeyCode::END, true);
    layer_.key(KeyCode::END, false);
    frames();
    layer_.textInput("c");
    frames();
    // Only two places are left: "d" and "é" go in and "f" is dropped.
    layer_.textInput("déf");
    frames();
    ASSERT_FALSE(changes.empty());
    // Frames ran between the two inputs, so the first edit was reported by itself.
    EXPECT_EQ(changes.front(), "abc");
    EXPECT_EQ(input->text(), "abcdé");
    EXPECT_EQ(changes.back(), "abcdé");
}

// One row of the stepper test: steps may be negative, and reported says whether the change
// callback should fire.
struct StepCase {
    double start, minimum, maximum, step;
    int steps;
    double expected;
    bool reported;
};

class NumericStepperTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(NumericStepperTest, StepsWithinItsRange) {
    const auto& c = GetParam();
    NumericStepper stepper;
    stepper.setRange(c.minimum, c.maximum);
    stepper.setStep(c.step);
    // Set after the range, so the start value is held to the case's own limits, and before the
    // callback is installed, so it cannot count as a report.
    stepper.setValue(c.start);
    int reports = 0;
    stepper.setOnChange([&](double value) {
        ++reports;
        // The callback receives the value after clamping: 9 + 3 steps reports 10, not 12.
        EXPECT_EQ(value, c.expected);
    });
    stepper.stepBy(c.steps);
    EXPECT_DOUBLE_EQ(stepper.value(), c.expected);
    // A step that leaves the value where it was is silent: from 10 with a maximum of 10, one step
    // up reports nothing.
    EXPECT_EQ(reports, c.reported ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumericStepperTest,
                         ::testing::Values(StepCase{0, 0, 10, 1, 3, 3, true},
                                           StepCase{9, 0, 10, 1, 3, 10, true},
                                           StepCase{10, 0, 10, 1, 1, 10, false},
                                           StepCase{0, -5, 5, 2.5, -1, -2.5, true},
                                           StepCase{0, 0, 10, 1, -1, 0, false}));

TEST_F(UiTest, StepperButtonsChangeTheValue) {
    auto stepper = std::make_shared<NumericStepper>();
    stepper->setPosition(10, 10);
    stepper->setSize(200, 20);
    stepper->setValue(4);
    // Differs from both the old and the new value, so the 5 checked below must come from the
    // callback.
    double reported = 0;
    stepper->setOnChange([&](double value) { reported = value; });
    window_->addChild(stepper);
    frames();
    // The plus button is the last square of the row.
    clickInWindow(10 + 200 - 8, 20);
    EXPECT_DOUBLE_EQ(stepper->value(), 5);
    EXPECT_DOUBLE_EQ(reported, 5);
}

TEST_F(UiTest, ListSelectsTheClickedItem) {
    auto list = std::make_shared<List>();
    list->setPosition(0, 0);
    list->setSize(200, 150);
    list->setItems({"bars", "bigKid", "brokenWire", "bullMonster"});
    int chosen = -1;
    list->setOnSelect([&](int index) { chosen = index; });
    window_->addChild(list);
    frames();
    const double row = List::ITEM_HEIGHT;
    // Two and a half rows down is the middle of the third item, index 2. The list sits at the
    // content's origin, so no offset is added.
    clickInWindow(50, row * 2 + row / 2);
    EXPECT_EQ(chosen, 2);
    // An assertion, because the next line dereferences the pointer.
    ASSERT_NE(list->selectedItem(), nullptr);
    EXPECT_EQ(*list->selectedItem(), "brokenWire");
}

TEST(ItemControlTest, SelectionStaysWithinTheItems) {
    DropDown dropDown;
    dropDown.setItems({"true", "false"});
    int reports = 0;
    dropDown.setOnSelect([&](int) { ++reports; });
    // Setting the index from code is silent; choose, further down, acts as the user's pick and
    // does report.
    dropDown.setSelectedIndex(1);
    EXPECT_EQ(dropDown.selectedIndex(), 1);
    EXPECT_EQ(reports, 0);
    // An index past the end clears the selection instead of being clamped to the last item.
    dropDown.setSelectedIndex(5);
    EXPECT_EQ(dropDown.selectedIndex(), -1);
    EXPECT_EQ(dropDown.selectedItem(), nullptr);
    // An invalid choice is ignored and reports nothing.
    dropDown.choose(7);
    EXPECT_EQ(reports, 0);
    dropDown.choose(0);
    EXPECT_EQ(reports, 1);
    dropDown.setSelectedIndex(1);
    // The old index 1 does not exist among one item, so the selection falls back to none.
    dropDown.setItems({"only"});
    EXPECT_EQ(dropDown.selectedIndex(), -1);
}

TEST_F(UiTest, DropDownOpensAndChoosesAnItem) {
    auto dropDown = std::make_shared<DropDown>();
    dropDown->setPosition(10, 10);
    dropDown->setSize(150, 20);
    dropDown->setItems({"true", "false"});
    // Starts on the first item, so the index 1 checked at the end can only come from the click.
    dropDown->setSelectedIndex(0);
    int chosen = -1;
    dropDown->setOnSelect([&](int index) { chosen = index; });
    window_->addChild(dropDown);
    frames();
    clickInWindow(60, 20);
    // The popup opens below the box; its second row.
    const double row = List::ITEM_HEIGHT;
    // The box ends at 10 + 20 = 30, and one and a half rows below that is the middle of the second
    // item.
    clickInWindow(60, 30 + row * 1.5);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(dropDown->selectedIndex(), 1);
}

TEST(WindowStackTest, AtMostOneWindowIsOpen) {
    WindowStack stack;
    stack.setSize(110, 550);
    stack.addWindow("FILE");
    stack.addWindow("LIBRARY");
    stack.addWindow("PROPERTIES");
    std::vector<int> selected;
    stack.setOnSelect([&](int index) { selected.push_back(index); });
    EXPECT_EQ(stack.openIndex(), -1);
    stack.select(1);
    EXPECT_EQ(stack.openIndex(), 1);
    // The open window gets what all the title bars leave, its own included.
    EXPECT_DOUBLE_EQ(stack.contentHeight(), 550 - 3 * WindowStack::TITLE_HEIGHT);
    stack.select(2);
    EXPECT_EQ(stack.openIndex(), 2);
    // Selecting the open window changes nothing but still calls the callback, hence the second 2
    // in the list at the end.
    stack.select(2);
    EXPECT_EQ(stack.openIndex(), 2) << "pressing the open window's title keeps it open";
    // Closes the open window without calling the select callback.
    stack.setOpenIndex(-1);
    EXPECT_EQ(stack.openIndex(), -1);
    EXPECT_DOUBLE_EQ(stack.contentHeight(), 0);
    // Out of range: it is not reported.
    stack.select(9);
    EXPECT_EQ(selected, (std::vector<int>{1, 2, 2}));
}

TEST(WindowStackTest, TitleBarsOpenTheirWindowAndContentDraws) {
    UiLayer layer;
    auto stack = std::make_shared<WindowStack>();
    stack->setSize(110, 550);
    auto file = stack->addWindow("FILE");
    stack->addWindow("LIBRARY");
    int newClicks = 0;
    auto newButton = std::make_shared<PushButton>("NEW...", [&] { ++newClicks; });
    newButton->setPosition(5, 5);
    newButton->setSize(100, 20);
    file->addChild(newButton);
    layer.add(stack);
    // Same order as the fixture's clickAt, for a layer of its own. The stack is never positioned,
    // so these are plain stage coordinates from its top left corner.
    auto click = [&](double x, double y) {
        layer.pointerMove(x, y);
        layer.frame();
        layer.pointerButton(true);
        layer.pointerButton(false);
        for (int i = 0; i < 3; ++i) layer.frame();
    };
    click(50, 10);  // the FILE title bar
    EXPECT_EQ(stack->openIndex(), 0);
    // 20 for the title bar, 5 for the button's offset and 10 for half its height.
    click(50, 20 + 5 + 10);  // NEW... inside the open FILE window
    EXPECT_EQ(newClicks, 1);
    // LIBRARY's title bar now sits below FILE's content.
    click(50, 20 + stack->contentHeight() + 10);
    EXPECT_EQ(stack->openIndex(), 1);
    // The spot where NEW... was clicked before.
    click(50, 20 + 5 + 10);
    EXPECT_EQ(newClicks, 1) << "FILE is closed";
}

TEST_F(UiTest, CallbacksMayRemoveTheirOwnWindow) {
    // The window goes away while its own button is still being handled, so the layer must cope
    // with losing it in mid-frame. The lambda captures the fixture, not the button, so it does not
    // keep the button alive.
    auto button = std::make_shared<PushButton>("CLOSE", [&] { layer_.remove(window_); });
    button->setPosition(10, 10);
    button->setSize(80, 20);
    window_->addChild(button);
    std::weak_ptr<PushButton> weak = button;
    // From here the window is the button's only owner in this test.
    button.reset();
    frames();
    clickInWindow(50, 20);
    EXPECT_FALSE(layer_.contains(window_));
    // Drops the test's last reference; once more frames have run, nothing in the layer may still
    // hold the window or its button.
    window_.reset();
    frames();
    EXPECT_TRUE(weak.expired());
}

TEST(WindowTest, CloseButtonAndDragging) {
    UiLayer layer;
    auto window = std::make_shared<Window>("PROPERTIES");
    window->setPosition(200, 100);
    window->setSize(400, 350);
    window->setHasCloseButton(true);
    int closes = 0;
    window->setOnClose([&] { ++closes; });
    layer.add(window);
    layer.frame();
    const double title = Window::titleBarHeight();
    // Drag by the title bar, 30 right and 20 down.
    layer.pointerMove(300, 100 + title / 2);
    layer.frame();
    layer.pointerButton(true);
    // The press is handled over the title bar before the pointer moves, so the drag begins there.
    layer.frame();
    // Five moves of 6 and 4 units add up to 30 and 20, taking the window from (200, 100) to (230,
    // 120).
    for (int i = 1; i <= 5; ++i) {
        layer.pointerMove(300 + 6 * i, 100 + title / 2 + 4 * i);
        layer.frame();
    }
    layer.pointerButton(false);
    layer.frame();
    layer.frame();
    // Half a unit of tolerance leaves room for a rounded position.
    EXPECT_NEAR(window->x(), 230, 0.5);
    EXPECT_NEAR(window->y(), 120, 0.5);
    EXPECT_EQ(closes, 0);
    // The close button is at the right end of the title bar.
    layer.pointerMove(230 + 400 - title / 2 - 1, 120 + title / 2);
    layer.frame();
    layer.pointerButton(true);
    layer.pointerButton(false);
    for (int i = 0; i < 3; ++i) layer.frame();
    EXPECT_EQ(closes, 1);
}

TEST(WindowTest, WindowInsideAPanelOpensAtItsPlaceOnTheStage) {
    UiLayer layer;
    auto panel = std::make_shared<Panel>();
    panel->setPosition(10, 20);
    panel->setSize(110, 530);
    auto window = std::make_shared<Window>("PROPERTIES");
    // Relative to the panel, so the window opens at (200, 100) on the stage.
    window->setPosition(190, 80);
    window->setSize(400, 350);
    int clicks = 0;
    auto button = std::make_shared<PushButton>("OK", [&] { ++clicks; });
    button->setPosition(5, 5);
    button->setSize(100, 20);
    window->addChild(button);
    panel->addChild(window);
    layer.add(panel);
    layer.frame();
    // Aims 15 below the title bar, the button's middle. If the panel's offset were ignored, the
    // click would land 35 down the content, past the button's lower edge at 25.
    layer.pointerMove(10 + 190 + 50, 20 + 80 + Window::titleBarHeight() + 15);
    layer.frame();
    layer.pointerButton(true);
    layer.pointerButton(false);
    for (int i = 0; i < 3; ++i) layer.frame();
    EXPECT_EQ(clicks, 1);
}

TEST(UiLayerTest, DrawsInStageUnitsScaledToThePixels) {
    UiLayer layer;
    auto window = std::make_shared<Window>("W");
    window->setSize(100, 100);
    layer.add(window);
    // Clears any change noted so far, so the true expected further down comes from the new scale.
    layer.takeFontsChanged();
    layer.setPixelScale(2, 1.5);
    ImDrawData* data = layer.frame();
    ASSERT_NE(data, nullptr);
    // The display size stays in stage units at any scale; the factors travel separately, here for
    // 1600 x 825 pixels.
    EXPECT_FLOAT_EQ(data->DisplaySize.x, 800);
    EXPECT_FLOAT_EQ(data->DisplaySize.y, 550);
    EXPECT_FLOAT_EQ(data->FramebufferScale.x, 2);
    EXPECT_FLOAT_EQ(data->FramebufferScale.y, 1.5);
    EXPECT_GT(data->TotalVtxCount, 0);
    EXPECT_TRUE(layer.takeFontsChanged());
    // Reading the flag resets it, so one change is seen once.
    EXPECT_FALSE(layer.takeFontsChanged());
    // The calls below read whichever ImGui context is current, so the layer's own must be selected
    // first.
    ImGui::SetCurrentContext(layer.context());
    EXPECT_FLOAT_EQ(ImGui::GetFontSize(), 13) << "the font stays 13 units at any scale";
    // ImGui derives the frame height from font size and padding, so changing either would put the
    // constant out of step.
    EXPECT_FLOAT_EQ(ImGui::GetFrameHeight(), Window::TITLE_HEIGHT);
}

}  // namespace
}  // namespace tw::ui
