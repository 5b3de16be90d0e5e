/*
 * Drives a Stage through its input methods and checks which listeners hear the resulting pointer,
 * keyboard, focus, text, touch and frame events. The fixture puts a hand-set clock behind the
 * process clock for the length of a test. A typical test builds a small tree with box(), attaches
 * listeners that append strings to a vector or count calls, feeds in input such as pointerDown or
 * keyDown, and compares the record with the expected one. Where whole vectors are compared, an
 * extra, missing or reordered event fails the test just as a wrong target does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/display/Button.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace tw {
namespace {

// The rectangle is drawn in the sprite's own coordinates and the position then moves the whole
// sprite, so a box at x = 100 with width 50 spans 100 to 150 in its parent. The fill gives the
// sprite something for the pointer to hit.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->setName(name);
    s->setPosition(x, y);
    s->graphics().beginFill(0xFFFFFF);
    s->graphics().drawRect(0, 0, w, h);
    return s;
}

class EventsTest : public ::testing::Test {
  protected:
    // The process clock is handed the address of a fixture member, so TearDown must withdraw it
    // while that member still exists.
    void SetUp() override { setProcessClock(&clock); }
    void TearDown() override { setProcessClock(nullptr); }

    // Records "name:type" for pointer events reaching the listened objects.
    void listen(DisplayObject& o, std::initializer_list<const char*> types) {
        for (const char* t : types) {
            // The capture of o refers to the listened object itself, not to the parameter, so it
            // stays valid after listen() returns for as long as that object lives. An entry reads
            // listener, type, target, as in "top:click@top"; an event that bubbled up from a child
            // would show two different names.
            o.addEventListener(t, [this, &o](Event& e) {
                log.push_back(o.name() + ":" + e.type() + "@" + e.targetObject()->name());
            });
        }
    }

    ManualClock clock;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::string> log;
};

TEST_F(EventsTest, CaptureTargetAndBubblePhasesInOrder) {
    auto a = box("a", 0, 0, 10, 10), b = box("b", 0, 0, 10, 10);
    stage->setName("stage");
    stage->addChild(a);
    a->addChild(b);
    std::vector<std::string> order;
    // The name is copied into the returned closure because the parameter dies when record returns.
    // The vector is captured by reference, so all five listeners append to one common sequence.
    auto record = [&](const std::string& who) {
        return [&order, who](Event& e) {
            order.push_back(who + (e.eventPhase() == Event::Phase::Capturing ? "/capture" : "") +
                            "@" + e.currentTargetObject()->name());
        };
    };
    // Passing true as the third argument registers for the capture phase, which runs from the
    // stage down before the target is reached. The three registrations without it run at the
    // target and on the way back up.
    stage->addEventListener("ping", record("stage"), true);
    a->addEventListener("ping", record("a"), true);
    b->addEventListener("ping", record("b"));
    a->addEventListener("ping", record("a"));
    stage->addEventListener("ping", record("stage"));

    Event bubbling("ping", true);
    b->dispatchEvent(bubbling);
    EXPECT_EQ(order, (std::vector<std::string>{"stage/capture@stage", "a/capture@a", "b@b", "a@a",
                                               "stage@stage"}));
    // Once dispatch is over there is no current listener object, so that pointer is cleared, while
    // the target stays readable for whoever sent the event.
    EXPECT_EQ(bubbling.currentTarget(), nullptr);
    EXPECT_EQ(bubbling.targetObject(), b.get());

    order.clear();
    // An event that does not bubble still goes through the capture phase; compared with the first
    // run it loses just the two entries of the way up, "a@a" and "stage@stage".
    Event flat("ping", false);
    b->dispatchEvent(flat);
    EXPECT_EQ(order, (std::vector<std::string>{"stage/capture@stage", "a/capture@a", "b@b"}));
}

TEST_F(EventsTest, StopPropagationAndStopImmediatePropagation) {
    auto a = box("a", 0, 0, 10, 10), b = box("b", 0, 0, 10, 10);
    stage->addChild(a);
    a->addChild(b);
    int aFirst = 0, aSecond = 0, atStage = 0;
    // The event is sent to b, so it reaches a while bubbling. Stopping it there lets a's second
    // listener run but keeps it from the stage, which gives the counts 1, 1 and 0.
    a->addEventListener("ping", [&](Event& e) {
        ++aFirst;
        e.stopPropagation();
    });
    a->addEventListener("ping", [&](Event&) { ++aSecond; });
    stage->addEventListener("ping", [&](Event&) { ++atStage; });
    Event e("ping", true);
    b->dispatchEvent(e);
    EXPECT_EQ(aFirst, 1);
    EXPECT_EQ(aSecond, 1) << "the current object's listeners still run";
    EXPECT_EQ(atStage, 0);

    auto c = box("c", 0, 0, 1, 1);
    int second = 0;
    // Both listeners sit on the same object, so stopPropagation would not keep the second from
    // running; it takes the immediate form to leave the count at 0.
    c->addEventListener("ping", [](Event& ev) { ev.stopImmediatePropagation(); });
    c->addEventListener("ping", [&](Event&) { ++second; });
    Event f("ping", true);
    c->dispatchEvent(f);
    EXPECT_EQ(second, 0);
}

TEST_F(EventsTest, ListenersRemovedDuringDispatchDoNotRun) {
    auto a = box("a", 0, 0, 1, 1);
    int later = 0;
    EventDispatcher::ListenerId second = 0;
    // The id is captured by reference because it does not exist yet; the next statement stores it
    // before the dispatch. The removal then happens while the second listener is still waiting its
    // turn, and it must be skipped.
    a->addEventListener("ping", [&](Event&) { a->removeEventListener(second); });
    second = a->addEventListener("ping", [&](Event&) { ++later; });
    Event e("ping");
    a->dispatchEvent(e);
    EXPECT_EQ(later, 0);
    // The first listener removed the other one, not itself, so the type still has a listener.
    EXPECT_TRUE(a->hasEventListener("ping"));
}

TEST_F(EventsTest, PointerDownUpAndClickGoToTheTopmostObject) {
    auto bottom = box("bottom", 0, 0, 100, 100), top = box("top", 50, 50, 100, 100);
    stage->addChild(bottom);
    stage->addChild(top);
    listen(*bottom, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});
    listen(*top, {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP, MouseEvent::CLICK});

    // The point (75, 75) lies in both boxes, which span 0 to 100 and 50 to 150. The later child
    // wins, and bottom hears nothing because it is a sibling of top and not its ancestor.
    stage->pointerDown(75, 75);
    stage->pointerUp(75, 75);
    EXPECT_EQ(log,
              (std::vector<std::string>{"top:mouseDown@top", "top:mouseUp@top", "top:click@top"}));

    log.clear();
    // The point (10, 10) lies in bottom alone and (120, 120) in top alone. The up event goes to
    // the object under the pointer at release, not to the one that was pressed.
    stage->pointerDown(10, 10);
    stage->pointerUp(120, 120);  // released over another object: no click
    EXPECT_EQ(log, (std::vector<std::string>{"bottom:mouseDown@bottom", "top:mouseUp@top"}));
}

TEST_F(EventsTest, MouseEnabledAndMouseChildrenDecideTheTarget) {
    auto panel = box("panel", 0, 0, 100, 100);
    auto inner = box("inner", 10, 10, 20, 20);
    panel->addChild(inner);
    auto cover = box("cover", 0, 0, 100, 100);
    stage->addChild(panel);
    stage->addChild(cover);

    // The point (15, 15) lies inside cover, panel and inner at once, since inner spans 10 to 30.
    // Each step below changes one flag, so a changed answer can be put down to that flag.
    EXPECT_EQ(stage->objectUnderPoint(15, 15), cover.get());
    cover->setMouseEnabled(false);
    EXPECT_EQ(stage->objectUnderPoint(15, 15), inner.get())
        << "a deaf cover lets the click through";
    // With its children shut off, a hit on inner is reported as a hit on panel itself. Once panel
    // is deaf too, the stage is what remains.
    panel->setMouseChildren(false);
    EXPECT_EQ(stage->objectUnderPoint(15, 15), panel.get());
    panel->setMouseEnabled(false);
    EXPECT_EQ(stage->objectUnderPoint(15, 15), stage.get());
    // The pointer is let in again first, so that invisibility alone accounts for the next result.
    panel->setMouseEnabled(true);
    panel->setVisible(false);
    EXPECT_EQ(stage->objectUnderPoint(15, 15), stage.get()) << "invisible objects take no pointer";
}

TEST_F(EventsTest, ShapesHandTheirHitsToTheirContainer) {
    auto holder = std::make_shared<Sprite>();
    holder->setName("holder");
    auto art = std::make_shared<Shape>();
    art->graphics().beginFill(0);
    art->graphics().drawCircle(50, 50, 10);
    holder->addChild(art);
    stage->addChild(holder);
    // A bare Shape is not reported as a pointer target; the Sprite that holds it is.
    EXPECT_EQ(stage->objectUnderPoint(50, 50), holder.get());
    // The point is 9 left of and 9 above the centre, about 12.7 away, which is beyond the radius
    // of 10 although the circle's box spans 40 to 60.
    EXPECT_EQ(stage->objectUnderPoint(41, 41), stage.get()) << "inside the box but off the circle";
}

TEST_F(EventsTest, OverAndOutFollowThePointer) {
    auto a = box("a", 0, 0, 50, 50), b = box("b", 100, 0, 50, 50);
    stage->addChild(a);
    stage->addChild(b);
    // The roll events are listened for on a but not on b, which is why the expected log has no
    // roll entries for b.
    listen(*a, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT, MouseEvent::ROLL_OVER,
                MouseEvent::ROLL_OUT});
    listen(*b, {MouseEvent::MOUSE_OVER, MouseEvent::MOUSE_OUT});
    stage->pointerMove(10, 10);
    // This move stays within a and must add nothing to the log. The next one goes straight from a
    // to b, so a is left before b is entered, and the last one lands on neither box.
    stage->pointerMove(20, 20);
    stage->pointerMove(110, 10);
    stage->pointerMove(300, 300);
    EXPECT_EQ(log, (std::vector<std::string>{"a:rollOver@a", "a:mouseOver@a", "a:mouseOut@a",
                                             "a:rollOut@a", "b:mouseOver@b", "b:mouseOut@b"}));
}

TEST_F(EventsTest, WheelCarriesItsDelta) {
    auto a = box("a", 0, 0, 50, 50);
    stage->addChild(a);
    int delta = 0;
    // The wheel turns over a while the listener sits on the stage, so the event has to bubble to
    // get here. The typed form hands over a MouseEvent, so delta can be read without a cast.
    stage->on<MouseEvent>(MouseEvent::MOUSE_WHEEL, [&](MouseEvent& e) { delta = e.delta; });
    stage->wheel(10, 10, -3);
    EXPECT_EQ(delta, -3);
}

TEST_F(EventsTest, ButtonsChangeStateAndShowTheHandCursor) {
    auto up = box("up", 0, 0, 40, 20), over = box("over", 0, 0, 40, 20),
         down = box("down", 0, 0, 40, 20);
    // The three graphics have the same size, so (110, 110) stays inside the button, placed at
    // (100, 100), whichever state is shown.
    auto button = std::make_shared<Button>(up, over, down);
    button->setName("ok_btn");
    button->setPosition(100, 100);
    stage->addChild(button);
    int clicks = 0;
    button->addEventListener(MouseEvent::CLICK, [&](Event&) { ++clicks; });

    EXPECT_EQ(button->currentStateGraphic(), up);
    stage->pointerMove(110, 110);
    EXPECT_EQ(button->state(), Button::State::Over);
    // The graphic of the current state is swapped in as the button's child 0, so a change of state
    // changes the child list.
    EXPECT_EQ(button->getChildAt(0), over);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Hand);
    stage->pointerDown(110, 110);
    EXPECT_EQ(button->state(), Button::State::Down);
    stage->pointerUp(110, 110);
    // The pointer is still over the button after the release, so it goes back to Over and not to
    // Up.
    EXPECT_EQ(button->state(), Button::State::Over);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(stage->objectUnderPoint(110, 110), button.get())
        << "state art never takes the pointer";
    stage->pointerMove(300, 300);
    EXPECT_EQ(button->state(), Button::State::Up);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);

    // The button is disabled while the pointer is away, so the next move is a fresh entry, and it
    // must change neither the state nor the cursor.
    button->setEnabled(false);
    stage->pointerMove(110, 110);
    EXPECT_EQ(button->state(), Button::State::Up);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);
}

TEST_F(EventsTest, ButtonModeSpritesShowTheHandCursor) {
    auto level = box("l0", 0, 0, 50, 50);
    stage->addChild(level);
    stage->pointerMove(10, 10);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);
    // The pointer does not move again from here on, so the cursor has to follow the flags
    // themselves. Turning the hand cursor off wins even though button mode stays on.
    level->setButtonMode(true);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Hand);
    level->setUseHandCursor(false);
    EXPECT_EQ(stage->cursor(), Stage::Cursor::Arrow);
}

TEST_F(EventsTest, RealAndSyntheticKeyEventsReachStageListenersAlike) {
    std::vector<std::string> seen;
    auto keys = [&](Event& e) {
        auto* k = e.as<KeyboardEvent>();
        // ASSERT_NE returns from this lambda and not from the test, so a wrong event type is
        // recorded as a failure and the rest still runs.
        ASSERT_NE(k, nullptr);
        seen.push_back(e.type() + ":" + std::to_string(k->keyCode) + (e.bubbles() ? ":b" : ""));
    };
    stage->addEventListener(KeyboardEvent::KEY_DOWN, keys);
    stage->addEventListener(KeyboardEvent::KEY_UP, keys);
    stage->keyDown(KeyCode::RIGHT);
    stage->keyUp(KeyCode::RIGHT);
    // No bubbling argument is given, yet the expected entries end in ":b", so key events made by
    // hand must bubble by default just as the stage's own do.
    KeyboardEvent synthetic(KeyboardEvent::KEY_DOWN, KeyCode::RIGHT);
    stage->dispatchEvent(synthetic);
    KeyboardEvent syntheticUp(KeyboardEvent::KEY_UP, KeyCode::RIGHT);
    stage->dispatchEvent(syntheticUp);
    EXPECT_EQ(seen, (std::vector<std::string>{"keyDown:39:b", "keyUp:39:b", "keyDown:39:b",
                                              "keyUp:39:b"}));
}

TEST_F(EventsTest, KeyEventsGoToTheFocusAndBubbleToTheStage) {
    auto field = std::make_shared<TextField>();
    field->setName("input_txt");
    stage->addChild(field);
    std::string target;
    // The listener sits on the stage but records the target, so seeing "input_txt" proves both
    // that the key went to the focus and that it bubbled up.
    stage->addEventListener(KeyboardEvent::KEY_DOWN,
                            [&](Event& e) { target = e.targetObject()->name(); });
    stage->setFocus(field.get());
    stage->keyDown(KeyCode::A);
    EXPECT_EQ(target, "input_txt");
    stage->removeChild(*field);
    EXPECT_EQ(stage->focus(), nullptr) << "an object off the stage loses the focus";
    stage->setName("stage");
    // With no focus left, the stage itself becomes the target of key events.
    stage->keyDown(KeyCode::A);
    EXPECT_EQ(target, "stage");
}

TEST_F(EventsTest, FocusEventsAndTakingTheFocusBack) {
    auto field = std::make_shared<TextField>();
    field->setName("field");
    stage->addChild(field);
    std::vector<std::string> seen;
    stage->addEventListener(FocusEvent::FOCUS_OUT, [&](Event& e) {
        seen.push_back("out@" + std::string(e.targetObject() == stage.get() ? "stage" : "field"));
    });
    stage->addEventListener(FocusEvent::FOCUS_IN, [&](Event& e) {
        seen.push_back("in@" + std::string(e.targetObject() == stage.get() ? "stage" : "field"));
    });
    // Having no focus counts as the stage in the events: gaining focus starts with "out@stage" and
    // dropping it ends with "in@stage", although focus() then returns null.
    stage->setFocus(field.get());
    EXPECT_EQ(stage->focus(), field.get());
    stage->setFocus(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"out@stage", "in@field", "out@field", "in@stage"}));

    // A stage that keeps the focus for itself.
    auto keeper =
        stage->addEventListener(FocusEvent::FOCUS_OUT, [&](Event&) { stage->setFocus(nullptr); });
    stage->setFocus(field.get());
    EXPECT_EQ(stage->focus(), nullptr);
    stage->removeEventListener(keeper);
}

TEST_F(EventsTest, InputFieldsTakeTypedTextWhileFocused) {
    auto field = std::make_shared<TextField>();
    field->setType(TextField::Type::Input);
    field->setSize(100, 20);
    stage->addChild(field);
    int changes = 0;
    field->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    stage->textInput("x");
    EXPECT_EQ(field->text(), "") << "not focused yet";
    // Pressing inside the field is what gives it the focus; there is no setFocus call in this
    // test.
    stage->pointerDown(5, 5);
    EXPECT_EQ(stage->focus(), field.get());
    EXPECT_EQ(stage->cursor(), Stage::Cursor::IBeam);
    // The two escaped bytes are one character in UTF-8, so the second backspace has to take both
    // away. Removing a single byte would leave broken text.
    stage->textInput("h\xC3\xA9");
    stage->textInput("!");
    stage->keyDown(KeyCode::BACKSPACE);
    EXPECT_EQ(field->text(), "h\xC3\xA9");
    stage->keyDown(KeyCode::BACKSPACE);
    EXPECT_EQ(field->text(), "h") << "backspace removes a whole character";
    // Two insertions and two backspaces make four changes; the "x" typed without focus does not
    // count.
    EXPECT_EQ(changes, 4);
    field->setMaxChars(2);
    // The field holds "h" and may hold 2 characters, so one of the three fits and the rest are
    // dropped.
    stage->textInput("abc");
    EXPECT_EQ(field->text(), "ha");
    stage->pointerDown(500, 500);
    EXPECT_EQ(stage->focus(), nullptr);
}

TEST_F(EventsTest, ActivationDeactivationAndResizeOnTheStage) {
    std::vector<std::string> seen;
    for (const char* t : {Event::ACTIVATE, Event::DEACTIVATE, Event::RESIZE})
        stage->addEventListener(t, [&](Event& e) { seen.push_back(e.type()); });
    stage->deactivate();
    EXPECT_FALSE(stage->isActive());
    stage->activate();
    stage->setWindowSize(1600, 1100);
    // The same size again must not send a second resize event.
    stage->setWindowSize(1600, 1100);
    EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate", "resize"}));
    // The stage measures 800 by 550, so a window of 1600 by 1100 halves both axes: (800, 550)
    // becomes (400, 275). With the window at 1600 by 550, x is still halved while y stays as it
    // is.
    Point p = stage->windowToStage(800, 550);
    EXPECT_DOUBLE_EQ(p.x, 400);
    EXPECT_DOUBLE_EQ(p.y, 275);
    stage->setWindowSize(1600, 550);
    p = stage->windowToStage(1600, 275);
    EXPECT_DOUBLE_EQ(p.x, 800) << "x and y scale independently";
    EXPECT_DOUBLE_EQ(p.y, 275);
}

TEST_F(EventsTest, EnterFrameReachesListenersOnAndOffStage) {
    auto offStage = box("off", 0, 0, 1, 1);
    int frames = 0;
    auto id = offStage->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    // The frame signal does not travel through a display tree, so the sprite hears it without
    // having been added to a stage.
    enterFrame().dispatch();
    enterFrame().dispatch();
    EXPECT_EQ(frames, 2);
    offStage->removeEventListener(id);
    enterFrame().dispatch();
    EXPECT_EQ(frames, 2);

    {
        // This scope is the sprite's owner, so it dies at the closing brace with its frame
        // listener still registered.
        auto temporary = box("temp", 0, 0, 1, 1);
        temporary->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; });
    }
    enterFrame().dispatch();  // a destroyed listener is forgotten, not called
    EXPECT_EQ(frames, 2);
}

TEST_F(EventsTest, TouchPointsOnlyInTouchPointMode) {
    auto right = box("RightBtn", 0, 0, 50, 50);
    stage->addChild(right);
    std::vector<std::string> seen;
    auto onTouch = [&](TouchEvent& e) {
        seen.push_back(e.type() + ":" + e.targetObject()->name() + ":" +
                       std::to_string(e.touchPointID));
    };
    stage->on<TouchEvent>(TouchEvent::TOUCH_BEGIN, onTouch);
    stage->on<TouchEvent>(TouchEvent::TOUCH_END, onTouch);
    // Touch events are not sent in the default input mode, so this one must leave no trace. The
    // same touch id is then used afresh after the switch.
    stage->touchBegin(1, 10, 10);
    EXPECT_TRUE(seen.empty());
    stage->setMultitouchInputMode(Stage::MultitouchInputMode::TouchPoint);
    stage->touchBegin(1, 10, 10);
    stage->touchEnd(1, 10, 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"touchBegin:RightBtn:1", "touchEnd:RightBtn:1"}));
}

TEST_F(EventsTest, ListenerRemovingItsTargetDuringDispatchIsSafe) {
    auto a = box("a", 0, 0, 50, 50);
    stage->addChild(a);
    bool bubbled = false;
    DisplayObject* raw = a.get();
    // The listener holds a raw pointer because a shared one, stored in the object's own listener,
    // would keep the object alive in a cycle.
    a->addEventListener(MouseEvent::CLICK, [&, raw](Event&) { stage->removeChild(*raw); });
    stage->addEventListener(MouseEvent::CLICK, [&](Event&) { bubbled = true; });
    // Giving up the test's reference leaves the stage holding the object, so removeChild in the
    // listener drops that hold in the middle of the dispatch. The click must still bubble to the
    // stage afterwards.
    a.reset();
    stage->pointerDown(10, 10);
    stage->pointerUp(10, 10);
    EXPECT_TRUE(bubbled);
    EXPECT_EQ(stage->numChildren(), 0);
}

}  // namespace
}  // namespace tw
