// The menus' keyboard and pad way through their buttons: arrows move a glow to the nearest
// button in their direction, Space or Enter presses it, Escape goes back; nothing glows for
// a mouse player, and only the newest ring on the stage answers.
#include "ui/FocusRing.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/display/TextField.h"
#include "ui/UiTestSupport.h"

namespace tw {
namespace {

using Dir = FocusRing::Direction;

//   a       b       c          row 1
//   d            e             row 2
//           f                  row 3
const std::map<std::string, Point> LAYOUT = {
    {"a", {100, 100}}, {"b", {300, 100}}, {"c", {500, 100}},
    {"d", {100, 260}}, {"e", {420, 260}}, {"f", {300, 420}},
};

// Puts six named buttons on one screen sprite with a ring over them. The tests drive the ring with
// key events sent to the stage and read back the focus, the glow filters and the list of clicks.
class FocusRingTest : public testing::UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        screen = std::make_shared<Sprite>();
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            auto button = std::make_shared<Sprite>();
            button->setName(name);
            button->graphics().beginFill(0x3D7BFF);
            button->graphics().drawRoundRect(-50, -20, 100, 40, 12, 12);
            button->graphics().endFill();
            // The shape is drawn around the sprite's own origin, so the table's points are button
            // centres: "b" at (300, 100) covers x 250 to 350 and y 80 to 120.
            button->setPosition(LAYOUT.at(name).x, LAYOUT.at(name).y);
            button->setButtonMode(true);
            // The name is captured by value because the loop variable is gone by the time a click
            // arrives; the pointer itself stays good, as it points to a string literal.
            button->addEventListener(MouseEvent::CLICK,
                                     [this, name](Event&) { clicked.push_back(name); });
            screen->addChild(button);
            buttons[name] = button;
        }
        ring = std::make_unique<FocusRing>(*screen);
        // The order of adding matters: "a" goes in first, and it is the button the first arrow is
        // expected to focus.
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) ring->addButton(buttons[name]);
        stage->addChild(screen);
    }
    void TearDown() override {
        // The ring was built on a reference to the screen, so it goes while the screen, the stage
        // and the rest of the base fixture are still up.
        ring.reset();
        UiTest::TearDown();
    }
    // Sends both halves of a key stroke, since a focused button is pressed on the release and not
    // on the way down.
    void tap(std::uint32_t code) {
        stage->keyDown(code);
        stage->keyUp(code);
    }
    std::string focusedName() const {
        // Nothing focused is a null pointer, which must be checked before the name is read.
        DisplayObject* focused = ring->focused();
        return focused ? focused->name() : std::string();
    }
    // Matches on filter type and colour together, so a blur, or a glow of another colour, does not
    // count as focus.
    bool glows(const std::string& name) const {
        for (const auto& filter : buttons.at(name)->filters()) {
            if (const auto* glow = std::get_if<GlowFilter>(&filter);
                glow && glow->color == FocusRing::GLOW_COLOR)
                return true;
        }
        return false;
    }
    int glowing() const {
        int n = 0;
        // Each bool adds 0 or 1. Counting over all the buttons catches a glow left behind on the
        // button the focus came from.
        for (const auto& [name, button] : buttons) n += glows(name);
        return n;
    }
    // Must be called while nothing is focused, because the first arrow is spent on reaching "a".
    // For "e" the keys are Down (a), Down (d), Right (e). The closing ASSERT leaves only this
    // helper: it marks the test failed, but the caller's next lines still run.
    void focusOn(const std::string& name) {
        tap(KeyCode::DOWN);  // the first arrow focuses "a"
        // Walk there by the table's own moves.
        const std::map<std::string, std::vector<std::uint32_t>> paths = {
            {"a", {}},
            {"b", {KeyCode::RIGHT}},
            {"c", {KeyCode::RIGHT, KeyCode::RIGHT}},
            {"d", {KeyCode::DOWN}},
            {"e", {KeyCode::DOWN, KeyCode::RIGHT}},
            {"f", {KeyCode::DOWN, KeyCode::DOWN}},  // d, then f below it
        };
        for (std::uint32_t key : paths.at(name)) tap(key);
        ASSERT_EQ(focusedName(), name);
    }

    std::shared_ptr<Sprite> screen;
    std::map<std::string, std::shared_ptr<Sprite>> buttons;
    std::unique_ptr<FocusRing> ring;
    std::vector<std::string> clicked;
};

struct Move {
    const char* from;
    Dir direction;
    const char* to;
};

// GoogleTest finds this by argument lookup and uses it to name a failing case. The array is
// indexed by the enum's value, so its order has to match the order of the directions.
void PrintTo(const Move& m, std::ostream* out) {
    static const char* names[] = {"up", "down", "left", "right"};
    *out << m.from << " " << names[static_cast<int>(m.direction)] << " -> " << m.to;
}

// Adds a Move parameter to the same fixture, so each row of the table runs with a fresh stage,
// ring and click list.
class FocusRingMoves : public FocusRingTest, public ::testing::WithParamInterface<Move> {};

TEST_P(FocusRingMoves, GoesToTheNearestButtonThatWay) {
    const Move& m = GetParam();
    focusOn(m.from);
    const std::map<Dir, std::uint32_t> keys = {{Dir::Up, KeyCode::UP},
                                               {Dir::Down, KeyCode::DOWN},
                                               {Dir::Left, KeyCode::LEFT},
                                               {Dir::Right, KeyCode::RIGHT}};
    tap(keys.at(m.direction));
    EXPECT_EQ(focusedName(), m.to);
    EXPECT_TRUE(glows(m.to));
    // Exactly one glow shows that the old button lost its own, or kept it where the move has
    // nowhere to go.
    EXPECT_EQ(glowing(), 1);
    EXPECT_TRUE(clicked.empty());
}

// Offsets from the layout explain the choices. Up from "e", "c" is 80 to the side and "b" 120,
// both 160 up, so "c" wins. Down from "b", "f" is 320 straight below and wins over "e", which is
// only 200 away but 120 to the side.
INSTANTIATE_TEST_SUITE_P(Layout, FocusRingMoves,
                         ::testing::Values(Move{"a", Dir::Right, "b"}, Move{"b", Dir::Right, "c"},
                                           Move{"c", Dir::Right, "c"},  // the edge: it stays
                                           Move{"c", Dir::Left, "b"}, Move{"a", Dir::Down, "d"},
                                           Move{"d", Dir::Up, "a"}, Move{"d", Dir::Right, "e"},
                                           Move{"e", Dir::Left, "d"},
                                           Move{"e", Dir::Up, "c"},  // less to the side
                                           // Straight ahead beats a nearer button off to the side.
                                           Move{"b", Dir::Down, "f"}, Move{"f", Dir::Up, "b"},
                                           Move{"e", Dir::Down, "f"}, Move{"f", Dir::Right, "e"},
                                           Move{"f", Dir::Left, "d"}, Move{"d", Dir::Down, "f"},
                                           Move{"a", Dir::Up, "a"},
                                           // Too far to the side to count as that way at all.
                                           Move{"a", Dir::Right, "b"}, Move{"c", Dir::Down, "e"}));

TEST_F(FocusRingTest, NothingGlowsUntilAnArrowAndTheFirstArrowFocusesTheFirstButton) {
    // A mouse player's keys: Space and Escape do nothing here.
    tap(KeyCode::SPACE);
    tap(KeyCode::ENTER);
    tap(KeyCode::ESCAPE);
    // A real mouse click reaches "c" through the stage, yet must leave the ring without a focus.
    click(*buttons["c"]);
    EXPECT_EQ(glowing(), 0);
    EXPECT_EQ(ring->focused(), nullptr);
    EXPECT_EQ(clicked, (std::vector<std::string>{"c"}));
    EXPECT_FALSE(FocusRing::anyFocusShown());
    // Right lands on "a" and not "b": the first arrow only brings up the focus, whatever its
    // direction.
    tap(KeyCode::RIGHT);
    EXPECT_EQ(focusedName(), "a");
    EXPECT_TRUE(FocusRing::anyFocusShown());
}

TEST_F(FocusRingTest, SpaceOrEnterPressesTheFocusedButtonOnRelease) {
    focusOn("e");
    // Down and up are sent apart here to show that the click comes with the release.
    stage->keyDown(KeyCode::ENTER);
    EXPECT_TRUE(clicked.empty());
    stage->keyUp(KeyCode::ENTER);
    EXPECT_EQ(clicked, (std::vector<std::string>{"e"}));
    tap(KeyCode::LEFT);
    tap(KeyCode::SPACE);
    EXPECT_EQ(clicked, (std::vector<std::string>{"e", "d"}));
    // A release whose key went down before the ring listened presses nothing.
    stage->keyUp(KeyCode::SPACE);
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(FocusRingTest, ADefaultPressTakesSpaceOrEnterOnlyWhileNothingGlows) {
    int defaults = 0;
    ring->setDefaultPress([&defaults] { ++defaults; });
    tap(KeyCode::SPACE);
    tap(KeyCode::ENTER);
    EXPECT_EQ(defaults, 2);
    EXPECT_TRUE(clicked.empty());
    EXPECT_EQ(ring->focused(), nullptr) << "the default press lights nothing";
    // A release whose key went down before the ring listened is not a press.
    stage->removeChild(*screen);
    // The screen is off the stage, so the ring misses this key going down. The release after the
    // screen returns therefore has no matching press, and the count stays at 2.
    stage->keyDown(KeyCode::ENTER);
    stage->addChild(screen);
    stage->keyUp(KeyCode::ENTER);
    EXPECT_EQ(defaults, 2);
    // Once something glows, the keys press it instead.
    focusOn("c");
    tap(KeyCode::SPACE);
    EXPECT_EQ(clicked, (std::vector<std::string>{"c"}));
    EXPECT_EQ(defaults, 2);
}

TEST_F(FocusRingTest, HiddenOrClickProofButtonsArePassedOver) {
    buttons["b"]->setVisible(false);
    buttons["c"]->setMouseEnabled(false);
    tap(KeyCode::DOWN);
    ASSERT_EQ(focusedName(), "a");
    // b is hidden and c takes no clicks: the next button that way is e, further down.
    tap(KeyCode::RIGHT);
    EXPECT_EQ(focusedName(), "e");
    // Only "a" is left above "e", but it lies 320 to the side for 160 up, too far aside to count
    // as up. "f" from "d", at 200 to the side for 160 down, still counts as down.
    tap(KeyCode::UP);
    EXPECT_EQ(focusedName(), "e");
    // Hidden while focused, the focus starts again from the first button.
    buttons["e"]->setVisible(false);
    tap(KeyCode::RIGHT);
    EXPECT_EQ(focusedName(), "a");
}

TEST_F(FocusRingTest, EscapeGoesBackOnlyWhereTheOwnerHasAWayBack) {
    int backs = 0;
    ring->setBack([&backs] { ++backs; });
    // Nothing is focused at this point, so going back does not depend on a glow.
    tap(KeyCode::ESCAPE);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(clicked.empty());
}

TEST_F(FocusRingTest, OnlyTheNewestRingAnswersAndTheOneBelowComesBackAfter) {
    focusOn("b");
    auto dialog = std::make_shared<Sprite>();
    auto yes = std::make_shared<Sprite>();
    yes->graphics().beginFill(0x35B86B);
    yes->graphics().drawRect(0, 0, 80, 30);
    yes->setPosition(360, 480);
    int yeses = 0;
    // Closes the dialog from inside its own click, which puts the screen's ring back in charge
    // while the Space release is still being handled.
    yes->addEventListener(MouseEvent::CLICK, [&](Event&) {
        ++yeses;
        stage->removeChild(*dialog);  // the dialog closes on its button
    });
    dialog->addChild(yes);
    // Declared after the dialog and its button, so it is destroyed before both.
    FocusRing dialogRing(*dialog);
    dialogRing.addButton(yes);
    stage->addChild(dialog);
    tap(KeyCode::RIGHT);
    EXPECT_EQ(focusedName(), "b") << "the screen below keeps still";
    EXPECT_EQ(dialogRing.focused(), yes.get());
    tap(KeyCode::SPACE);
    EXPECT_EQ(yeses, 1);
    EXPECT_TRUE(clicked.empty()) << "the same Space does not press the screen's button too";
    EXPECT_EQ(dialogRing.focused(), nullptr);
    // The lower ring resumes from "b", where it was left, so Right gives "c" instead of starting
    // over at "a".
    tap(KeyCode::RIGHT);
    EXPECT_EQ(focusedName(), "c");
}

TEST_F(FocusRingTest, QuietWhileATextFieldTakesTheKeysOrTheOwnerSaysSo) {
    auto field = std::make_shared<TextField>();
    field->setType(TextField::Type::Input);
    stage->addChild(field);
    stage->setFocus(field.get());
    tap(KeyCode::DOWN);
    EXPECT_EQ(ring->focused(), nullptr);
    stage->setFocus(nullptr);
    bool menuUp = false;
    // The condition reads the local by reference, so changing menuUp takes effect without setting
    // it again.
    ring->setActiveWhen([&menuUp] { return menuUp; });
    tap(KeyCode::DOWN);
    EXPECT_EQ(ring->focused(), nullptr);
    menuUp = true;
    // The arrows ignored earlier leave no trace: this one still counts as the first and focuses
    // "a", not "d".
    tap(KeyCode::DOWN);
    EXPECT_EQ(focusedName(), "a");
}

TEST_F(FocusRingTest, LeavingTheStageTakesTheGlowAwayAndKeepsOtherFilters) {
    BlurFilter blur;
    buttons["a"]->setFilters({blur});
    focusOn("a");
    // The blur set beforehand plus the ring's glow make two; leaving the stage must take off only
    // the glow.
    EXPECT_EQ(buttons["a"]->filters().size(), 2u);
    stage->removeChild(*screen);
    EXPECT_EQ(buttons["a"]->filters().size(), 1u);
    EXPECT_TRUE(std::holds_alternative<BlurFilter>(buttons["a"]->filters().front()));
    tap(KeyCode::DOWN);
    EXPECT_EQ(ring->focused(), nullptr);
    stage->addChild(screen);
    EXPECT_EQ(glowing(), 0) << "back on the stage, nothing glows until an arrow";
}

TEST_F(FocusRingTest, TheGlowIsDrawnAroundTheFocusedButton) {
    // The sample lies at y 76, 4 pixels above the button's top edge at 80.
    const Point b = LAYOUT.at("b");
    // Just outside the button's edge, above its middle.
    const auto around = [&](const Image& image) { return image.pixel(int(b.x), int(b.y) - 24); };
    // The pixel is copied out as a number before the next render, since render returns a reference
    // to an image and not a copy.
    const std::uint32_t before = around(render("focus_none"));
    focusOn("b");
    const std::uint32_t after = around(render("focus_b"));
    EXPECT_NE(before, after);
    // The button's own fill has a red of 0x3D, below this limit of 0x60, so fill colour alone
    // could not pass.
    EXPECT_GT(testing::red(after), 0x60);
    EXPECT_GT(testing::green(after), 0x50);
}

}  // namespace
}  // namespace tw
