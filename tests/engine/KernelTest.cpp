/*
 * Runs a kernel on a hand-set clock and checks its frame stepping, prototypes, model lookup,
 * removal, saving and outputs. The fixture installs the clock, registers the test classes and
 * listens to the events in KernelEvent::ALL, writing their names to one list that tests read or
 * clear. Timing tests move the clock and update in one call, then compare what an entity recorded
 * in its steps. By default create() also adds and activates the model; passing false as its last
 * argument leaves that to a later add(), so a test can set ids or flags first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestClasses.h"
#include "engine/Kernel.h"
#include "engine/Renderer.h"
#include "engine/View.h"
#include "platform/Time.h"

namespace tw {
namespace {

using test::Grid;

// Counts the model steps it receives and the step dt of each.
class Counter : public Entity {
  public:
    // The bound names must match the properties declared in defineClass(), since prototype values
    // reach label and names through them.
    Counter() {
        setClassname("counter");
        addState("run", nullptr, [this](std::uint64_t t, std::uint64_t dt) {
            stepTimes.push_back(t);
            stepDts.push_back(dt);
        });
        bindProperty("label", label);
        bindProperty("names", names);
    }
    static void defineClass() {
        Kernel::beginModelDef("counter", classOf<Counter>(), classOf<Entity>());
        Kernel::defineProperty("label", DataType::UTF_STRING, "Label");
        Kernel::defineProperty("names", DataType::UTF_STRING_ARRAY, "Names");
        Kernel::endModelDef();
    }
    // Entering "run" on activation means that any counter made by the kernel records steps without
    // further setup. The base call comes first so that the state starts on an active entity. Tests
    // needing another behaviour must remove "run" first.
    void activate() override {
        Entity::activate();
        changeState("run");
    }
    using Entity::addState;
    using Entity::removeState;
    std::vector<std::uint64_t> stepTimes;
    std::vector<std::uint64_t> stepDts;
    Text label;
    StringListPtr names;
};

class KernelTest : public ::testing::Test {
  protected:
    // The clock is installed before the kernel is built, so the kernel sees test time from the
    // start. Each listener captures its own copy of the event name, and the pair of fixture and
    // name identifies it.
    void SetUp() override {
        setProcessClock(&clock);
        Kernel::destroyClasses();
        kernel = std::make_unique<Kernel>(10);
        test::defineTestClasses();
        Kernel::defineClasses({classOf<Counter>()});
        for (const char* name : KernelEvent::ALL) {
            const std::string event = name;
            kernel->addOutputListener(event, {this, event},
                                      [this, event](const InputData&) { events.push_back(event); });
        }
    }
    // The kernel goes first because it reads the clock; the clock is uninstalled last, before the
    // member it points to is destroyed.
    void TearDown() override {
        kernel.reset();
        Kernel::destroyClasses();
        setProcessClock(nullptr);
    }
    // The kernel reads the time inside update(), so the clock has to be set first. Calls within a
    // test should go forward in time.
    void updateAt(std::uint64_t ms) {
        clock.set(ms);
        kernel->update();
    }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    ManualClock clock{0};
    std::unique_ptr<Kernel> kernel;
    std::vector<std::string> events;
};

TEST_F(KernelTest, StepTimingsAndBacklogCap) {
    auto counter = std::static_pointer_cast<Counter>(kernel->create("counter"));
    const std::uint64_t t = 5000;
    struct Frame {
        std::uint64_t at;
        std::uint64_t loopAfter;
    };
    // Steps are 100 ms. The first frame runs one at once; 16 ms later none is due, so loop() stays
    // at 1; at t + 116 the second runs. The last frame runs two, taking loop() from 2 to 4.
    const Frame frames[] = {{t, 1}, {t + 16, 1}, {t + 116, 2}, {t + 400, 4}};
    for (const auto& f : frames) {
        updateAt(f.at);
        EXPECT_EQ(kernel->loop(), f.loopAfter) << f.at;
    }
    // This is the gap between the last two frames, 400 - 116 = 284. frame() counts the frame that
    // ran no step too, hence 4.
    EXPECT_EQ(kernel->frameDt(), 284u);
    EXPECT_EQ(kernel->frame(), 4u);
    // Every step of one frame gets the same step time; the fixed clock moves 100 per step.
    EXPECT_EQ(counter->stepTimes, (std::vector<std::uint64_t>{t, t + 100, t + 200, t + 200}));
    // Four steps of 100 from a start at t, which shows that the fixed clock moves with steps and
    // not with frames.
    EXPECT_EQ(kernel->fixedElapsed(), t + 400);
}

// Lengths are whole milliseconds: 1000 / 30 is cut to 33, and 1000 / 10 gives 100.
TEST_F(KernelTest, DefaultRateIs30WithStepsOf33) {
    Kernel k;
    EXPECT_EQ(k.fps(), 30u);
    EXPECT_EQ(k.stepLength(), 33u);
    EXPECT_EQ(k.stepPeriod(), 33u);
    EXPECT_EQ(kernel->stepLength(), 100u);
}

// Pausing does not stop the loop: steps are still counted and update handlers still run, but with
// dt 0. Code that moves things by dt stands still, while code that counts calls does not. The
// frame from 1000 to 1100 adds 100 to pausedTime().
TEST_F(KernelTest, PausedStepsRunWithZeroDtAndTheRenderPassStillRuns) {
    auto counter = std::static_pointer_cast<Counter>(kernel->create("counter"));
    updateAt(1000);
    kernel->pause();
    events.clear();
    updateAt(1100);
    EXPECT_EQ(kernel->loop(), 2u);
    EXPECT_EQ(counter->stepDts.back(), 0u);
    EXPECT_EQ(count("onPreRender"), 1);
    EXPECT_EQ(kernel->pausedTime(), 100u);
    kernel->resume();
    updateAt(1200);
    EXPECT_EQ(counter->stepDts.back(), 100u);
}

// Like a pause, steps go on with dt 0, but here the render outputs do not fire either.
TEST_F(KernelTest, SleepingSkipsTheRenderPass) {
    auto counter = std::static_pointer_cast<Counter>(kernel->create("counter"));
    updateAt(1000);
    kernel->sleep();
    events.clear();
    updateAt(1100);
    EXPECT_EQ(kernel->loop(), 2u);
    EXPECT_EQ(counter->stepDts.back(), 0u);
    EXPECT_EQ(count("onPreUpdate"), 1);
    EXPECT_EQ(count("onPreRender"), 0);
    EXPECT_EQ(count("onPostRender"), 0);
}

// Setting 20 makes the dt handed to handlers 1000 / 20 = 50, yet steps still come every 100 ms of
// clock time, so two frames 100 apart give one step each. Speed then multiplies dt: 50 * 2 = 100.
TEST_F(KernelTest, SettingFpsChangesTheStepDtButNotThePeriod) {
    auto counter = std::static_pointer_cast<Counter>(kernel->create("counter"));
    kernel->setFps(20);
    updateAt(1000);
    updateAt(1100);
    EXPECT_EQ(kernel->loop(), 2u);
    EXPECT_EQ(counter->stepDts, (std::vector<std::uint64_t>{50, 50}));
    kernel->setSpeed(2);
    updateAt(1200);
    EXPECT_EQ(counter->stepDts.back(), 100u);
}

TEST_F(KernelTest, CreateAppliesThePrototypesOfTheWholeTreeInOrder) {
    // Each prototype appends its own name to "order" by replacing the list; the last wins.
    const std::vector<std::string> tree = {"model",   "prop",   "entity",    "tile",
                                           "movable", "avatar", "character", "dog"};
    for (const auto& classname : tree) {
        auto prototype = std::make_shared<Bundle>();
        prototype->putUtfString("classname", classname);
        // The two nearest classes disagree on purpose, so the flag on a created model shows which
        // prototype was applied last.
        if (classname == "character" || classname == "dog") {
            prototype->putBool("isSavable", classname == "character");
        }
        prototype->putUtfString("last", classname);
        kernel->addPrototype(prototype);
    }
    BundlePtr merged = kernel->findPrototype("dog");
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->getUtfString("last"), "dog");
    EXPECT_EQ(merged->getUtfString("classname"), "dog");
    auto dog = kernel->create("dog");
    EXPECT_FALSE(dog->isSavable());  // "dog" overrides "character"
    // bigKid has no prototype of its own and must not pick up the false meant for dog.
    auto kid = kernel->create("bigKid");
    EXPECT_TRUE(kid->isSavable());
}

// The key is the two names joined, here "counter" + "red" = "counterred". The named prototype is
// added before the plain one and still wins for red, so the more specific match counts, not the
// order of adding. blue has no such entry and falls back to the plain label.
TEST_F(KernelTest, TargetnamePrototypesAreStoredUnderClassnamePlusTargetname) {
    auto named = std::make_shared<Bundle>();
    named->putUtfString("classname", "counter");
    named->putUtfString("targetname", "red");
    named->putUtfString("label", "special");
    auto plain = std::make_shared<Bundle>();
    plain->putUtfString("classname", "counter");
    plain->putUtfString("label", "plain");
    ASSERT_TRUE(kernel->addPrototype(named));
    ASSERT_TRUE(kernel->addPrototype(plain));
    EXPECT_EQ(kernel->prototypeManager()->prototypes().count("counterred"), 1u);
    auto red = std::static_pointer_cast<Counter>(kernel->create("counter", std::string("red")));
    auto blue = std::static_pointer_cast<Counter>(kernel->create("counter", std::string("blue")));
    EXPECT_EQ(red->label, "special");
    EXPECT_EQ(blue->label, "plain");
    EXPECT_EQ(red->targetname(), "red");
    Bundle noClass;
    // Without a classname there is nothing to file the prototype under, so it is refused with
    // false.
    EXPECT_FALSE(kernel->addPrototype(std::make_shared<Bundle>(noClass)));
}

TEST_F(KernelTest, PrototypeListsAreSharedByEveryModel) {
    auto prototype = std::make_shared<Bundle>();
    prototype->putUtfString("classname", "counter");
    prototype->putUtfStringArray("names", std::make_shared<StringList>(StringList{"a"}));
    kernel->addPrototype(prototype);
    auto a = std::static_pointer_cast<Counter>(kernel->create("counter"));
    auto b = std::static_pointer_cast<Counter>(kernel->create("counter"));
    // These compare pointers, not contents. The models and the prototype hold the same list, so
    // changing it through one model changes it for the others; code that needs its own list has to
    // copy it first.
    EXPECT_EQ(a->names, b->names);
    EXPECT_EQ(a->names, prototype->getUtfStringArray("names"));
}

TEST_F(KernelTest, NoPrototypeEverAdded) {
    EXPECT_EQ(kernel->findPrototype("dog"), nullptr);
    auto prototype = std::make_shared<Bundle>();
    prototype->putUtfString("classname", "wall");
    kernel->addPrototype(prototype);
    // A prototype for an unrelated class gives null just as having none does, so callers must
    // check the result in both cases.
    EXPECT_EQ(kernel->findPrototype("dog"), nullptr);  // nothing on its tree
}

TEST_F(KernelTest, CreateOfAnUnknownClassnameRaisesTheRegistryError) {
    // A bad classname is an exception, not a null result.
    EXPECT_THROW(kernel->create("unicorn"), ReferenceError);
}

TEST_F(KernelTest, CreateAddAndRemoveFireKernelOutputs) {
    auto wall = kernel->create("wall");
    // Creation is announced before the add, so a create listener can see a model the kernel does
    // not hold yet.
    EXPECT_EQ(events, (std::vector<std::string>{"onModelCreate", "onModelAdd"}));
    EXPECT_TRUE(wall->isActive());
    EXPECT_FALSE(kernel->add(wall));  // already held
    // Removal also destroys the model. The local shared pointer keeps the object readable for the
    // checks, and a second removal returns false.
    EXPECT_TRUE(kernel->remove(wall.get()));
    EXPECT_EQ(events.back(), "onModelRemove");
    EXPECT_TRUE(wall->isDestroyed());
    EXPECT_FALSE(kernel->remove(wall.get()));
}

TEST_F(KernelTest, RemoveWithoutDeactivationDoesNotDestroy) {
    auto wall = kernel->create("wall");
    // With false as the second argument the model leaves the kernel still active and undestroyed,
    // so whoever holds it has to end it.
    EXPECT_TRUE(kernel->remove(wall.get(), false, true));
    EXPECT_FALSE(wall->isDestroyed());
    EXPECT_TRUE(wall->isActive());
    EXPECT_TRUE(kernel->find("wall").empty());
}

TEST_F(KernelTest, IdsComeFromTheCounterAndRestoredIdsPushItPast) {
    auto a = kernel->create("wall");
    auto b = kernel->create("wall");
    EXPECT_EQ(a->id(), 0);
    EXPECT_EQ(b->id(), 1);
    auto c = kernel->create("wall", std::nullopt, nullptr, false);
    // The id is set before add(), as a restored model would have it. Adding 9 moves the counter to
    // 10, which d takes.
    c->setID(9);
    kernel->add(c);
    auto d = kernel->create("wall");
    EXPECT_EQ(d->id(), 10);
    auto low = kernel->create("wall", std::nullopt, nullptr, false);
    // An id below the counter is kept and leaves the counter alone, so the next model gets 11.
    // Creating a model without adding it uses up no id.
    low->setID(4);
    kernel->add(low);
    EXPECT_EQ(kernel->create("wall")->id(), 11);
    EXPECT_EQ(kernel->findByID(9), c);
    EXPECT_EQ(kernel->findByID(-1), nullptr);
}

TEST_F(KernelTest, FindsByClassnameAndTargetname) {
    auto a = kernel->create("dog", std::string("a"));
    auto b = kernel->create("wall", std::string("a"));
    auto c = kernel->create("dog");
    // find() matches descendants too, so "character" returns both dogs, and "tile" with the name
    // "a" leads to a dog as well. Results come in the order the models were added.
    EXPECT_EQ(kernel->find("character"), (std::vector<ModelPtr>{a, c}));
    EXPECT_EQ(kernel->find("model", std::string("a")), (std::vector<ModelPtr>{a, b}));
    EXPECT_EQ(kernel->findFirst("tile", std::string("a")), a);
    EXPECT_EQ(kernel->findByTargetname("a"), (std::vector<ModelPtr>{a, b}));
    EXPECT_TRUE(kernel->findByTargetname("").empty());
    EXPECT_TRUE(kernel->findByClassname("").empty());
    // The second argument is an id here, where find() takes a targetname. Both conditions must
    // hold, so an id that no dog has yields nothing.
    EXPECT_EQ(kernel->findByClassname("dog", c->id()), (std::vector<ModelPtr>{c}));
    EXPECT_TRUE(kernel->findByClassname("dog", 99).empty());
    EXPECT_EQ(kernel->findFirstByClassname("wall"), b);
    EXPECT_EQ(kernel->findFirstByTargetname(""), nullptr);
}

// The flag and name are set before add(). The kernel still holds the model and counts it, so
// totalModels() can be larger than what the searches return.
TEST_F(KernelTest, UnindexableModelsAreNotFound) {
    auto wall = kernel->create("wall", std::nullopt, nullptr, false);
    wall->setIndexable(false);
    wall->setTargetname(std::string("hidden"));
    kernel->add(wall);
    EXPECT_TRUE(kernel->find("wall").empty());
    EXPECT_TRUE(kernel->findByTargetname("hidden").empty());
    EXPECT_EQ(kernel->totalModels(), 1);
}

TEST_F(KernelTest, ModelKilledDuringThePass) {
    // The first counter kills the one after it (before the pass reaches it) and the one
    // before it (already passed).
    auto before = std::static_pointer_cast<Counter>(kernel->create("counter"));
    auto killer = std::static_pointer_cast<Counter>(kernel->create("counter"));
    auto after = std::static_pointer_cast<Counter>(kernel->create("counter"));
    int deactivations = 0;
    before->addOutputListener("onDeactivate", {this, "d"},
                              [&](const InputData&) { ++deactivations; });
    after->addOutputListener("onDeactivate", {this, "d"},
                             [&](const InputData&) { ++deactivations; });
    // The counter entered "run" when it was activated, so that state is taken out and the
    // replacement entered by hand.
    killer->removeState("run");
    killer->addState("kill", nullptr, [&](std::uint64_t, std::uint64_t) {
        after->kill();
        before->kill();
    });
    killer->changeState("kill");
    events.clear();
    updateAt(1000);
    EXPECT_EQ(after->stepTimes.size(), 0u);  // killed before its turn: not updated
    // before had its turn earlier in the pass, so it keeps one recorded step and stays in the
    // kernel, dead, until the next frame.
    EXPECT_EQ(before->stepTimes.size(), 1u);
    // Only the model killed ahead of the pass was removed at its end.
    EXPECT_EQ(kernel->find("counter"), (std::vector<ModelPtr>{before, killer}));
    EXPECT_EQ(deactivations, 1);
    EXPECT_EQ(count("onModelRemove"), 0);  // this removal fires no kernel output
    // The kill handler runs again and calls kill() on the two dead models, which the local
    // pointers keep alive. Only before's removal adds to the count, taking it from 1 to 2.
    updateAt(1100);
    EXPECT_EQ(kernel->find("counter"), (std::vector<ModelPtr>{killer}));
    EXPECT_EQ(deactivations, 2);
}

// The pass has to cope with the model list growing under it: the new counter joins while its
// creator is being updated and still gets its step. The check on spawned stops the handler from
// creating another one each step.
TEST_F(KernelTest, ModelAddedDuringThePassIsUpdatedInIt) {
    auto spawner = std::static_pointer_cast<Counter>(kernel->create("counter"));
    std::shared_ptr<Counter> spawned;
    Kernel* k = kernel.get();
    spawner->removeState("run");
    spawner->addState("spawn", nullptr, [&, k](std::uint64_t, std::uint64_t) {
        if (!spawned) spawned = std::static_pointer_cast<Counter>(k->create("counter"));
    });
    spawner->changeState("spawn");
    updateAt(1000);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->stepTimes.size(), 1u);
}

TEST_F(KernelTest, SaveAndRestoreThreeModels) {
    kernel->create("wall", std::string("w"));
    auto dog = kernel->create("dog");
    std::static_pointer_cast<Prop>(dog)->setTo(3, 4);
    auto hidden = kernel->create("wall");
    // The fourth model opts out, which is why three saves are expected.
    hidden->setSavable(false);
    kernel->create("grid");
    ASSERT_TRUE(kernel->save());
    ASSERT_TRUE(kernel->hasSave());
    // Takes a copy of the list, so the saves are read independently of the first kernel's save
    // manager.
    const auto saves = *kernel->saveManager()->saves();
    ASSERT_EQ(saves.size(), 3u);

    // The class registry is shared by kernels, so the second one can create these classes without
    // defining them again.
    Kernel fresh(10);
    for (const auto& save : saves) fresh.addSave(save);
    std::vector<std::string> order;
    fresh.addOutputListener(KernelEvent::MODEL_ADD, {this, "add"}, [&](const InputData& d) {
        // The suffix would show if a model were active when it is added. The expected list has
        // none, so restoring adds models first and activates them later.
        order.push_back("add " + d.activator->classname() +
                        (d.activator->isActive() ? " active" : ""));
    });
    fresh.addOutputListener(KernelEvent::MODEL_CREATE, {this, "create"}, [&](const InputData& d) {
        order.push_back("create " + d.activator->classname());
    });
    ASSERT_TRUE(fresh.restore());
    EXPECT_EQ(order, (std::vector<std::string>{"create wall", "add wall", "create dog", "add dog",
                                               "create grid", "add grid"}));
    ASSERT_EQ(fresh.totalModels(), 3);
    for (const auto& model : fresh.modelManager()->models()) EXPECT_TRUE(model->isActive());
    auto restoredDog = std::static_pointer_cast<Prop>(fresh.findFirstByClassname("dog"));
    EXPECT_EQ(restoredDog->x(), 3.0);
    EXPECT_EQ(restoredDog->y(), 4.0);
    EXPECT_EQ(restoredDog->id(), dog->id());
    EXPECT_EQ(fresh.findFirstByTargetname("w")->classname(), "wall");
}

TEST_F(KernelTest, RestoreActivatesOnlyAfterEveryModelExists) {
    auto save = [](const char* classname) {
        auto b = std::make_shared<Bundle>();
        b->putUtfString("classname", classname);
        return b;
    };
    kernel->addSave(save("grid"));
    kernel->addSave(save("wall"));
    // Each activation records how many models the kernel holds. Two entries of 2 prove that both
    // existed before the first was activated; activating one by one would give 1 and then 2. The
    // onActivate listener can be attached in the add event because activation comes after it.
    std::vector<int> totalsAtActivation;
    Kernel* k = kernel.get();
    kernel->addOutputListener(KernelEvent::MODEL_ADD, {this, "watch"}, [&, k](const InputData& d) {
        d.activator->addOutputListener("onActivate", {this, "a"}, [&, k](const InputData&) {
            totalsAtActivation.push_back(k->totalModels());
        });
    });
    ASSERT_TRUE(kernel->restore());
    EXPECT_EQ(totalsAtActivation, (std::vector<int>{2, 2}));
}

// The two failures differ: having no saves returns false, while a save with an unknown classname
// throws.
TEST_F(KernelTest, RestoreFailures) {
    EXPECT_FALSE(kernel->restore());  // no saves at all
    auto bad = std::make_shared<Bundle>();
    bad->putUtfString("classname", "unicorn");
    kernel->addSave(bad);
    EXPECT_THROW(kernel->restore(), ReferenceError);
}

TEST_F(KernelTest, NoSavableModelLeavesNoSaveList) {
    auto wall = kernel->create("wall");
    wall->setSavable(false);
    // The result is true even though nothing was savable, so hasSave() is the call that tells
    // whether there is anything to restore.
    EXPECT_TRUE(kernel->save());
    EXPECT_FALSE(kernel->hasSave());
}

TEST_F(KernelTest, SaveManagerRefusals) {
    SaveManager* saves = kernel->saveManager();
    Bundle loose;
    // Before a list exists, removing anything counts as success; once there is one, an unknown
    // save is refused with false.
    EXPECT_TRUE(saves->remove(&loose));  // no list yet
    auto save = std::make_shared<Bundle>();
    EXPECT_TRUE(saves->add(save));
    EXPECT_FALSE(saves->add(save));
    EXPECT_FALSE(saves->remove(&loose));
    EXPECT_TRUE(saves->remove(save.get()));
    // Taking out the last save leaves an empty list, which still counts as having saves.
    // removeAll() is what drops the list itself.
    EXPECT_TRUE(saves->hasSaves());
    saves->removeAll();
    EXPECT_FALSE(saves->hasSaves());
}

TEST_F(KernelTest, IOManagerNumbersOnceAndCountsTheKernelOutputs) {
    // The kernel's own 11 outputs are registered from the start, and the wall's five bring the
    // total to 16. They are numbered first, so the wall's ids are at least 11, and an id must
    // survive a deactivation and reactivation.
    EXPECT_EQ(kernel->ioManager()->totalOutputs(), 11);
    auto wall = kernel->create("wall");
    EXPECT_EQ(kernel->ioManager()->totalOutputs(), 16);  // an entity has five
    const int id = wall->getOutput("onDeath")->id();
    EXPECT_GE(id, 11);
    wall->deactivate();
    wall->activate();
    EXPECT_EQ(wall->getOutput("onDeath")->id(), id);
}

TEST_F(KernelTest, DestroyFiresNoDeactivationAndLeavesAnInertKernel) {
    auto wall = kernel->create("wall");
    int deactivations = 0;
    wall->addOutputListener("onDeactivate", {this, "d"},
                            [&](const InputData&) { ++deactivations; });
    // This teardown destroys the models without their onDeactivate output, unlike a normal
    // removal. Afterwards the managers are gone, so calls return null, false or nothing, and
    // TearDown can still release the kernel.
    kernel->destroy();
    EXPECT_EQ(deactivations, 0);
    EXPECT_TRUE(wall->isDestroyed());
    EXPECT_EQ(kernel->create("wall"), nullptr);
    EXPECT_FALSE(kernel->add(wall));
    EXPECT_TRUE(kernel->find("wall").empty());
    EXPECT_EQ(kernel->modelManager(), nullptr);
    EXPECT_FALSE(kernel->restore());
    kernel->update();  // does nothing
}

TEST_F(KernelTest, KillAll) {
    auto a = kernel->create("wall");
    auto b = kernel->create("dog");
    // Killing just marks the models dead; the next update is what removes them.
    kernel->killAll();
    EXPECT_TRUE(a->isDead());
    EXPECT_TRUE(b->isDead());
    updateAt(1000);
    EXPECT_EQ(kernel->totalModels(), 0);
}

}  // namespace
}  // namespace tw
