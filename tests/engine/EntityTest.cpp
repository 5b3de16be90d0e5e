/*
 * Checks entities, props and a standalone state machine, mostly by having their callbacks write to
 * a string log and comparing the whole log, so both the set of calls and their order are fixed.
 * The entity tests run against a real kernel built for each test, which creates the objects by
 * classname. The FSM tests need no kernel and call update() themselves. The two differ in timing:
 * an entity changes state within changeState(), while an FSM ends the old state at once and starts
 * the new one at the next update unless told to do it immediately. Tests usually clear the log
 * after reaching their starting state, so the expected list covers just the step under test.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "debug/Debug.h"
#include "engine/Entity.h"
#include "engine/FSM.h"
#include "engine/Kernel.h"
#include "engine/Renderer.h"
#include "platform/Time.h"

namespace tw {
namespace {

// An entity with states A and B whose handlers and outputs write to a shared log.
class Machine : public Entity {
  public:
    // The lambdas capture this, so they are tied to this one object and must not outlive it.
    Machine() {
        setClassname("machine");
        addState(
            "A", [this] { log.push_back("start A"); },
            [this](std::uint64_t t, std::uint64_t dt) {
                log.push_back("update A " + std::to_string(t) + " " + std::to_string(dt));
            },
            [this] { log.push_back("end A"); });
        // B has no update handler, so a model pass in B would have nothing to log; A is the state
        // to use for update tests.
        addState(
            "B", [this] { log.push_back("start B"); }, nullptr, [this] { log.push_back("end B"); });
        // The first registration must win: "end A" still appears in the logs and totalStates()
        // stays 2.
        addState("A", [this] { log.push_back("duplicate"); });  // ignored
        // The listeners read the state fields at the moment the output fires, with "-" standing
        // for an absent id. That makes the log show which fields are already set during a
        // transition, not just which callbacks ran.
        addOutputListener(EntityEvent::START_STATE, {this, "start"}, [this](const InputData&) {
            log.push_back("onStartState cur=" + curState().value_or("-"));
        });
        // When this fires the ended state has already moved to prevState() and the target, if
        // there is one, is in nextState().
        addOutputListener(EntityEvent::END_STATE, {this, "end"}, [this](const InputData&) {
            log.push_back("onEndState next=" + nextState().value_or("-") +
                          " prev=" + prevState().value_or("-"));
        });
    }
    // Registers the class under the same name the constructor sets; kernel->create("machine")
    // finds it by that name. The begin and end calls form a pair, even with no properties between
    // them.
    static void defineClass() {
        Kernel::beginModelDef("machine", classOf<Machine>(), classOf<Entity>());
        Kernel::endModelDef();
    }
    using Entity::removeState;
    using Entity::startState;
    std::vector<std::string> log;
};

class EntityTest : public ::testing::Test {
  protected:
    // The class registry is static and outlives a kernel, so it is emptied here and again in
    // TearDown to keep one test's classes out of the next. The unchecked cast at the end holds
    // because "machine" was registered for Machine just before.
    void SetUp() override {
        Kernel::destroyClasses();
        kernel = std::make_unique<Kernel>(10);
        test::defineTestClasses();
        Kernel::defineClasses({classOf<Machine>()});
        machine = std::static_pointer_cast<Machine>(kernel->create("machine"));
    }
    // The fixture's own reference is dropped first, then the kernel, and the class definitions go
    // last, once the objects built from them have been released.
    void TearDown() override {
        machine.reset();
        kernel.reset();
        Kernel::destroyClasses();
    }
    std::unique_ptr<Kernel> kernel;
    std::shared_ptr<Machine> machine;
};

TEST_F(EntityTest, ChangeFromAToB) {
    machine->changeState("A");
    machine->log.clear();
    EXPECT_EQ(machine->changeState("B"), "B");
    // The order is fixed: the old state's end handler, the end output, the new state's start
    // handler, the start output. The machine's own handler therefore runs before outside listeners
    // hear of the change.
    EXPECT_EQ(machine->log, (std::vector<std::string>{"end A", "onEndState next=B prev=A",
                                                      "start B", "onStartState cur=B"}));
    EXPECT_EQ(machine->prevState(), "A");
    // nextState() is set just for the duration of the change and is absent again afterwards, while
    // prevState() keeps the state that was left.
    EXPECT_EQ(machine->nextState(), std::nullopt);
    EXPECT_EQ(machine->totalStates(), 2);
}

TEST_F(EntityTest, ChangeToTheCurrentStateDoesNothing) {
    machine->changeState("A");
    machine->log.clear();
    // The return value is the current id, so the caller cannot tell a real change from this no-op.
    // restartCurState() is the way to run the handlers again.
    EXPECT_EQ(machine->changeState("A"), "A");
    EXPECT_TRUE(machine->log.empty());
}

TEST_F(EntityTest, StartWhileAnotherStateIsCurrentIsIgnored) {
    machine->changeState("A");
    machine->log.clear();
    // startState() does not end a running state for the caller; it returns absent and leaves A
    // alone. changeState() is the call that does both halves.
    EXPECT_EQ(machine->startState("B"), std::nullopt);
    EXPECT_EQ(machine->curState(), "A");
    EXPECT_TRUE(machine->log.empty());
}

TEST_F(EntityTest, RestartWithoutAStateReturnsAbsentAndFiresNothing) {
    EXPECT_EQ(machine->restartCurState(), std::nullopt);
    EXPECT_TRUE(machine->log.empty());
    machine->changeState("B");
    machine->log.clear();
    EXPECT_EQ(machine->restartCurState(), "B");
    // A restart is a full end and start of one state, so B shows up as both next and prev while it
    // is ending.
    EXPECT_EQ(machine->log, (std::vector<std::string>{"end B", "onEndState next=B prev=B",
                                                      "start B", "onStartState cur=B"}));
}

// No state was current, so nothing ends. The start output fires although no state was entered, so
// a listener must be ready for an absent curState().
TEST_F(EntityTest, UnknownStateStillFiresOnStartState) {
    EXPECT_EQ(machine->changeState("nowhere"), std::nullopt);
    EXPECT_EQ(machine->log, (std::vector<std::string>{"onStartState cur=-"}));
}

TEST_F(EntityTest, RemovingTheCurrentStateEndsItFirst) {
    machine->changeState("A");
    machine->log.clear();
    machine->removeState("A");
    // The end handler must run while the state still exists. Next is absent here because removal
    // leads to no other state.
    EXPECT_EQ(machine->log, (std::vector<std::string>{"end A", "onEndState next=- prev=A"}));
    EXPECT_EQ(machine->totalStates(), 1);
    EXPECT_FALSE(machine->hasState("A"));
}

TEST_F(EntityTest, ModelPassRunsTheCurrentStateUpdateWithStepTimes) {
    // The kernel is built at 10 steps per second, so one step is 1000 / 10 = 100 ms. With the
    // clock at 5000 the handler should receive t = 5000 and dt = 100.
    ManualClock clock(5000);
    setProcessClock(&clock);
    machine->changeState("A");
    machine->log.clear();
    kernel->update();  // the first frame runs one step
    // Uninstalled before the ASSERT, which leaves the test on failure; the process clock would
    // otherwise keep pointing at this local object.
    setProcessClock(nullptr);
    ASSERT_EQ(machine->log.size(), 1u);
    EXPECT_EQ(machine->log[0], "update A 5000 100");
}

// Loading a save puts the state ids back without entering the state, so start handlers with side
// effects do not run a second time. Saving again must write the same curState.
TEST_F(EntityTest, RestoringStatesRunsNoHandler) {
    Bundle save;
    save.putUtfString("curState", "B");
    save.putUtfString("prevState", "A");
    machine->restore(save);
    EXPECT_EQ(machine->curState(), "B");
    EXPECT_EQ(machine->prevState(), "A");
    EXPECT_TRUE(machine->log.empty());
    Bundle written;
    machine->save(written);
    EXPECT_EQ(written.getUtfString("curState"), "B");
}

// A prop whose x accessor snaps to whole numbers.
class SnappingProp : public Prop {
  public:
    SnappingProp() { setClassname("snapping"); }
    static void defineClass() {
        Kernel::beginModelDef("snapping", classOf<SnappingProp>(), classOf<Prop>());
        Kernel::endModelDef();
    }
    // Only x is overridden, so y serves as the control: a value that reaches x without this method
    // would keep its fraction.
    void setX(double x) override { Prop::setX(std::floor(x)); }
};

TEST_F(EntityTest, SetToGoesThroughOverriddenAccessors) {
    Kernel::defineClasses({classOf<SnappingProp>()});
    auto prop = std::static_pointer_cast<Prop>(kernel->create("snapping"));
    // floor(2.7) gives 2.0, while y keeps 3.5. If setTo() wrote the fields directly, x would read
    // 2.7.
    prop->setTo(2.7, 3.5);
    EXPECT_EQ(prop->x(), 2.0);
    EXPECT_EQ(prop->y(), 3.5);
    Bundle save;
    save.putDouble("x", 9.9);
    // Restoring takes the same route through the accessor, so the saved 9.9 comes back as 9.0.
    prop->restore(save);
    EXPECT_EQ(prop->x(), 9.0);
}

// The false passed to create() keeps the prop out of the kernel, which lets the test attach
// renderers before it becomes active. Until then they belong to the prop alone and the kernel
// counts none.
TEST_F(EntityTest, PropRegistersItsRenderersInOrderWhileActive) {
    auto prop =
        std::static_pointer_cast<Prop>(kernel->create("effect", std::nullopt, nullptr, false));
    auto first = std::make_shared<Renderer>();
    auto second = std::make_shared<Renderer>();
    // There is no list until the first renderer is added, so callers have to expect null here and
    // not an empty list.
    EXPECT_EQ(prop->renderers(), nullptr);
    prop->addRenderer(first);
    prop->addRenderer(second);
    EXPECT_EQ(prop->renderer(), first.get());
    EXPECT_EQ(kernel->totalRenderers(), 0);
    kernel->add(prop);
    ASSERT_EQ(kernel->totalRenderers(), 2);
    // Registration keeps the order of attachment, and renderer() on the prop is the first of them.
    EXPECT_EQ(kernel->renderManager()->renderers()[0], first);
    EXPECT_EQ(kernel->renderManager()->renderers()[1], second);
    EXPECT_TRUE(first->isActive());
    prop->deactivate();
    EXPECT_EQ(kernel->totalRenderers(), 0);
    EXPECT_FALSE(second->isActive());
}

TEST_F(EntityTest, RendererAddedToAnActivePropIsRegisteredAtOnceAndRemovedOnRequest) {
    auto prop = std::static_pointer_cast<Prop>(kernel->create("effect"));
    auto renderer = std::make_shared<Renderer>();
    prop->addRenderer(renderer);
    EXPECT_EQ(kernel->totalRenderers(), 1);
    // Removal hands back the owning pointer, and the local reference keeps the object alive, so
    // its cleared prop link can still be inspected. A second removal finds nothing and returns
    // null.
    EXPECT_EQ(prop->removeRenderer(renderer.get()), renderer);
    EXPECT_EQ(kernel->totalRenderers(), 0);
    EXPECT_EQ(renderer->prop(), nullptr);  // destroyed
    EXPECT_EQ(prop->removeRenderer(renderer.get()), nullptr);
}

// The prop is built directly, not by the kernel, so the renderer is attached while the prop has no
// kernel yet. init() has to pass both links on to renderers that were there before it.
TEST_F(EntityTest, PropInitInitialisesRenderersAttachedBefore) {
    auto prop = std::make_shared<Prop>();
    auto renderer = std::make_shared<Renderer>();
    prop->addRenderer(renderer);
    prop->init(kernel.get());
    EXPECT_EQ(renderer->prop(), prop.get());
    EXPECT_EQ(renderer->kernel(), kernel.get());
}

// ---- FSM ----

class FsmTest : public ::testing::Test {
  protected:
    // The debug writer is global and captures this fixture, so it is reset on both sides of a
    // test; TearDown must do it before the fixture is destroyed. The handlers capture name by
    // value because it ends with each loop pass. The number in "start game 2" is the count of
    // arguments received.
    void SetUp() override {
        Debug::reset();
        Debug::setOutputWriter([this](const std::string& line) { diagnostics.push_back(line); });
        for (const char* id : {"menu", "game"}) {
            const std::string name = id;
            FSM::StateOptions options;
            options.onStart = [this, name](const FSM::Args& args) {
                log.push_back("start " + name + " " + std::to_string(args.size()));
            };
            options.onComplete = [this, name](const FSM::Args&) { log.push_back("end " + name); };
            fsm.addState(name, options);
        }
        // Logs both ids as they stand between the two states, where cur is already absent and next
        // is still set.
        fsm.onChangeState = [this](FSM& m) {
            log.push_back("change cur=" + m.curState().value_or("-") +
                          " next=" + m.nextState().value_or("-"));
        };
    }
    void TearDown() override { Debug::reset(); }
    FSM fsm;
    std::vector<std::string> log;
    std::vector<std::string> diagnostics;
};

TEST_F(FsmTest, DeferredChangeStartsAtTheNextUpdate) {
    fsm.startState("menu");
    log.clear();
    // The absent result means the change is pending, not refused. The old state has ended by now,
    // so until update() no state is current and nextState() holds the target.
    EXPECT_EQ(fsm.changeState("game"), std::nullopt);
    EXPECT_EQ(fsm.curState(), std::nullopt);
    EXPECT_EQ(fsm.nextState(), "game");
    EXPECT_EQ(log, (std::vector<std::string>{"end menu"}));
    fsm.update();
    EXPECT_EQ(log,
              (std::vector<std::string>{"end menu", "change cur=- next=game", "start game 0"}));
    EXPECT_EQ(fsm.curState(), "game");
    EXPECT_EQ(fsm.prevState(), "menu");
    EXPECT_EQ(fsm.nextState(), std::nullopt);
}

TEST_F(FsmTest, ImmediateChangeAndArguments) {
    fsm.startState("menu");
    log.clear();
    // The final true skips the wait for update(). The two arguments, 1 and "x", reach the start
    // handler, which logs their count.
    EXPECT_EQ(fsm.changeState("game", std::nullopt, FSM::Args{1, std::string("x")}, true), "game");
    EXPECT_EQ(log,
              (std::vector<std::string>{"end menu", "change cur=- next=game", "start game 2"}));
    EXPECT_EQ(fsm.nextState(), std::nullopt);
}

TEST_F(FsmTest, DefaultParamsWhenNoArgumentsAreGiven) {
    std::vector<int> seen;
    FSM::StateOptions options;
    options.onUpdate = [&](const FSM::Args& args) { seen.push_back(std::any_cast<int>(args[0])); };
    // These stand in when update() is called without arguments, giving 7; arguments passed to the
    // call replace them, giving 9. The handler's any_cast throws if the stored type is not exactly
    // int.
    options.onUpdateParams = FSM::Args{7};
    fsm.addState("busy", options);
    fsm.startState("busy");
    fsm.update();
    fsm.update(FSM::Args{9});
    EXPECT_EQ(seen, (std::vector<int>{7, 9}));
}

TEST_F(FsmTest, UpdateOfAStateWithoutOnUpdateDoesNothing) {
    fsm.startState("menu");
    log.clear();
    fsm.update();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(fsm.curState(), "menu");
}

// A repeated id is not an exception: it is reported as text and the existing state stays, so the
// total remains 2.
TEST_F(FsmTest, DuplicateIdIsReportedOnTheDebugOutput) {
    fsm.addState("menu");
    EXPECT_EQ(diagnostics,
              (std::vector<std::string>{"Error FSM::addState() -> State id must be unique"}));
    EXPECT_EQ(fsm.totalStates(), 2);
}

// Here an unknown id is silent even for the onStartState observer, unlike an entity, whose start
// output still fires.
TEST_F(FsmTest, StartIsIgnoredWhileAStateIsCurrentAndUnknownIdsRunNothing) {
    fsm.onStartState = [this](FSM&) { log.push_back("observer"); };
    EXPECT_EQ(fsm.startState("nowhere"), std::nullopt);
    EXPECT_TRUE(log.empty());
    fsm.startState("menu");
    log.clear();
    EXPECT_EQ(fsm.startState("game"), std::nullopt);
    EXPECT_TRUE(log.empty());
}

TEST_F(FsmTest, RestartAndChangeToTheSameState) {
    EXPECT_EQ(fsm.restartCurState(), std::nullopt);
    fsm.startState("menu");
    log.clear();
    EXPECT_EQ(fsm.changeState("menu"), "menu");
    EXPECT_TRUE(log.empty());
    // The restart is deferred like any other change: menu ends now, waits in nextState(), and
    // starts again in update().
    fsm.restartCurState();
    EXPECT_EQ(fsm.nextState(), "menu");
    fsm.update();
    EXPECT_EQ(log,
              (std::vector<std::string>{"end menu", "change cur=- next=menu", "start menu 0"}));
}

// nextState() has to be cleared before the start handler runs or without touching a newer request.
// Clearing it unconditionally afterwards would lose the change to menu made inside the handler.
TEST_F(FsmTest, ChangeRequestedByAStartHandlerIsKept) {
    FSM::StateOptions options;
    options.onStart = [this](const FSM::Args&) { fsm.changeState("menu"); };
    fsm.addState("bounce", options);
    fsm.changeState("bounce");
    fsm.update();  // starts bounce, whose start asks for menu
    EXPECT_EQ(fsm.nextState(), "menu");
    fsm.update();
    EXPECT_EQ(fsm.curState(), "menu");
}

TEST_F(FsmTest, StartHandlerErrorPropagatesAndClearsNextState) {
    FSM::StateOptions options;
    options.onStart = [](const FSM::Args&) { throw std::runtime_error("boom"); };
    fsm.addState("broken", options);
    fsm.changeState("broken");
    EXPECT_THROW(fsm.update(), std::runtime_error);
    // The pending id must be dropped even when the handler throws, so the failed change does not
    // stay queued.
    EXPECT_EQ(fsm.nextState(), std::nullopt);
}

TEST_F(FsmTest, RemoveAllStatesEndsTheCurrentOne) {
    fsm.startState("game");
    log.clear();
    fsm.removeAllStates();
    // The current state gets its end handler, but no change callback follows, since there is no
    // state to go to.
    EXPECT_EQ(log, (std::vector<std::string>{"end game"}));
    EXPECT_EQ(fsm.totalStates(), 0);
    EXPECT_EQ(fsm.curState(), std::nullopt);
}

}  // namespace
}  // namespace tw
