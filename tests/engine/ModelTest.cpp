/*
 * Exercises models, their outputs and inputs, and the saving and loading of their properties
 * against a live Kernel. The fixture rebuilds the static class registry and a fresh kernel around
 * each test, so ids start again from 0 and reopened definitions do not leak. Gadget ties the two
 * halves of the property system together: its constructor binds names to members, while its
 * definition block declares those names with types. Saving, restoring and prototyping look up the
 * declarations and then move values through the bindings. The event tests fire an output on one
 * model and watch which inputs and listeners run, in what order and with which caller, activator
 * and parameters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestClasses.h"
#include "engine/Kernel.h"
#include "engine/Model.h"

namespace tw {
namespace {

using test::Character;
using test::Dog;
using test::Grid;
using test::Wall;

// A class with one member of every bindable kind, some as fields, one as accessors.
class Gadget : public Model {
  public:
    // Reports itself as having nothing to store when steps is 0, so the save test can tell an
    // absent serializable from a stored one.
    struct Path : ISerializable {
        void deserialize(const Bundle& bundle) override { steps = bundle.getInt("steps"); }
        BundlePtr serialize() override {
            // A null result makes the model leave the key out of the save; with 3 steps a Bundle
            // holding 3 is written instead.
            if (steps == 0) return nullptr;
            auto b = std::make_shared<Bundle>();
            b->putInt("steps", steps);
            return b;
        }
        int steps = 0;
    };

    Gadget() {
        setClassname("gadget");
        bindProperty("flag", flag);
        bindProperty("count", count);
        bindProperty("small", small);
        bindProperty("ratio", ratio);
        bindProperty("speed", speed);
        bindProperty("label", label);
        bindProperty("title", title);
        bindProperty("list", list);
        bindProperty("names", names);
        bindProperty("bytes", bytes);
        bindProperty("nested", nested);
        // The getter returns level_ unchanged but the setter multiplies by ten, so a value that
        // went through the setter can be told from one written straight to the field. Restoring 4
        // gives 40, and saving after that would write 40, not 4.
        bindProperty(
            "level", [this] { return level_; }, [this](int v) { level_ = v * 10; });
        bindSerializable("path", path);
        createOutput("onUse");
        createInput("use", &Gadget::use);
    }
    // Each name declared here needs a binding of the same name in the constructor. A declared name
    // with no binding is accepted at this point and raises an error later, when the property is
    // loaded or saved.
    static void defineClass() {
        Kernel::beginModelDef("gadget", classOf<Gadget>(), classOf<Model>());
        Kernel::defineProperty("flag", DataType::BOOL);
        Kernel::defineProperty("count", DataType::INT);
        Kernel::defineProperty("small", DataType::BYTE);
        Kernel::defineProperty("ratio", DataType::DOUBLE);
        Kernel::defineProperty("speed", DataType::FLOAT);
        Kernel::defineProperty("label", DataType::UTF_STRING);
        Kernel::defineProperty("title", DataType::UTF_STRING);
        Kernel::defineProperty("list", DataType::INT_ARRAY);
        Kernel::defineProperty("names", DataType::UTF_STRING_ARRAY);
        Kernel::defineProperty("bytes", DataType::BYTE_ARRAY);
        Kernel::defineProperty("nested", DataType::BUNDLE);
        // Save properties are read by restore() but ignored by prototype(), which the prototype
        // test checks with this very name.
        Kernel::defineSaveProperty("level", DataType::INT);
        Kernel::defineSaveProperty("path", DataType::SERIALIZABLE);
        Kernel::defineOutput("onUse", "On Use");
        Kernel::defineInput("use", "Use");
        Kernel::endModelDef();
    }
    void use(const InputData&) { ++uses; }

    bool flag = false;
    int count = 0;
    std::int8_t small = 0;
    // NaN plays the part of "no value" for a double: save() writes no key for it, where 0 would be
    // a value like other numbers.
    double ratio = std::nan("");
    float speed = 0;
    Text label;
    std::string title;
    // These four pointers start null. A null list is still put into the save, while a null Bundle
    // is left out.
    IntListPtr list;
    StringListPtr names;
    ByteBufferPtr bytes;
    BundlePtr nested;
    Path path;
    int uses = 0;

  private:
    int level_ = 0;
};

class ModelTest : public ::testing::Test {
  protected:
    // The registry is static and outlives a single Kernel, so it is emptied before the classes are
    // defined again. Gadget comes after the shared test classes, and after this kernel->create()
    // can build each of them by classname.
    void SetUp() override {
        Kernel::destroyClasses();
        kernel = std::make_unique<Kernel>(10);
        test::defineTestClasses();
        Kernel::defineClasses({classOf<Gadget>()});
    }
    // The kernel and the models it holds go first, while their class definitions still exist.
    void TearDown() override {
        kernel.reset();
        Kernel::destroyClasses();
    }
    std::unique_ptr<Kernel> kernel;
};

// Runs fn and returns the message of the std::logic_error it throws, or "no error" if it returns
// normally, so that one string comparison checks both the throw and its text. Exceptions of other
// types pass through and fail the test.
template <class T>
std::string errorOf(T&& fn) {
    try {
        fn();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no error";
}

// A model built directly, without a kernel, has id -1, which stands for "not set yet". The order
// of the three built-in outputs is checked as well as their names.
TEST_F(ModelTest, FreshModelDefaults) {
    Model model;
    EXPECT_EQ(model.id(), -1);
    EXPECT_EQ(model.classname(), "model");
    EXPECT_TRUE(model.isIndexable());
    EXPECT_TRUE(model.isSavable());
    EXPECT_FALSE(model.isActive());
    EXPECT_FALSE(model.targetname().has_value());
    // ASSERT stops the test here if the count is wrong, because the next lines index into the
    // list.
    ASSERT_EQ(model.outputs().size(), 3u);
    EXPECT_EQ(model.outputs()[0]->name(), "onActivate");
    EXPECT_EQ(model.outputs()[1]->name(), "onDeactivate");
    EXPECT_EQ(model.outputs()[2]->name(), "onDeath");
    EXPECT_TRUE(model.inputs().empty());
}

// Names are unique per model within outputs and within inputs. "onDeath" and "onActivate" clash
// with outputs that the constructor has already made.
TEST_F(ModelTest, DuplicateOutputAndInputNamesAreErrors) {
    Model model;
    EXPECT_EQ(errorOf([&] { model.createOutput("onDeath"); }),
              "Cannot add Output 'onDeath'. An Output with that name already exists.");
    model.createInput("go", [](const InputData&) {});
    EXPECT_EQ(errorOf([&] { model.createInput("go", [](const InputData&) {}); }),
              "Cannot add Input 'go'. An Input with that name already exists.");
    // errorOf() compares text alone, so the exception type gets its own check.
    EXPECT_THROW(model.createOutput("onActivate"), ReferenceError);
}

// A null handler is accepted by createInput(); the error comes when the input is fired, and its
// message names the model's classname.
TEST_F(ModelTest, InputWithoutHandlerIsAnError) {
    auto model = kernel->create("wall");
    auto input = model->createInput("broken", nullptr);
    InputData data(model.get());
    EXPECT_EQ(errorOf([&] { input->fire(data); }),
              "Undefined method for Input 'broken'. Method does not exist on model 'wall'.");
}

// A target needs a classname or a targetname, and empty strings count as missing, just like
// nullopt.
TEST_F(ModelTest, TargetWithoutNamesIsAnArgumentError) {
    Output output("onMove");
    EXPECT_EQ(errorOf([&] { output.addTarget("characterMove"); }),
              "Cannot add target to OutputEvent 'onMove'. Invalid classname or targetname.");
    EXPECT_THROW(output.addTarget("characterMove", std::string(), std::string()),
                 std::invalid_argument);
    EXPECT_TRUE(output.addTarget("characterMove", std::string("hole")));
    // The same input name, classname and targetname were added one line earlier, so the second
    // call changes nothing and returns false.
    EXPECT_FALSE(output.addTarget("characterMove", std::string("hole")));
    EXPECT_TRUE(output.hasTarget("characterMove", std::string("hole"), std::nullopt));
    // hasTarget() compares all three parts: a target stored without a targetname does not match a
    // query for "a".
    EXPECT_FALSE(output.hasTarget("characterMove", std::string("hole"), std::string("a")));
}

// Passing false as the last argument of create() leaves the model inactive. Firing then returns
// false without running listeners, and an unknown output name gives the same result instead of an
// error.
TEST_F(ModelTest, OutputsOfAnInactiveModelDoNotFire) {
    auto model = kernel->create("wall", std::nullopt, nullptr, false);
    int calls = 0;
    model->addOutputListener("onActivate", {nullptr, "count"}, [&](const InputData&) { ++calls; });
    EXPECT_FALSE(model->fireOutput("onActivate"));
    EXPECT_FALSE(model->fireOutput("noSuchOutput"));
    EXPECT_EQ(calls, 0);
}

// The listeners must be attached before add(), because onActivate fires during that call. On the
// way out onDeactivate has to fire before the outputs are switched off, since an inactive output
// reaches nobody.
TEST_F(ModelTest, ActivationFiresOnActivateAndDeactivationFiresBeforeUnregistering) {
    auto model = kernel->create("wall", std::nullopt, nullptr, false);
    std::vector<std::string> seen;
    model->addOutputListener("onActivate", {nullptr, "a"},
                             [&](const InputData&) { seen.push_back("activate"); });
    model->addOutputListener("onDeactivate", {nullptr, "d"},
                             [&](const InputData&) { seen.push_back("deactivate"); });
    ASSERT_TRUE(kernel->add(model));
    // Activation also registers outputs that have not fired, such as onDeath, with the kernel's
    // I/O manager; deactivate() takes them out again.
    EXPECT_TRUE(kernel->ioManager()->hasOutput(model->getOutput("onDeath").get()));
    model->deactivate();
    EXPECT_EQ(seen, (std::vector<std::string>{"activate", "deactivate"}));
    EXPECT_FALSE(model->getOutput("onDeath")->isActive());
    EXPECT_FALSE(kernel->ioManager()->hasOutput(model->getOutput("onDeath").get()));
}

// A listener is identified by its key, a pointer plus a name, not by its function. The second add
// with the same key is refused, so kill() raises the counter to 1 rather than 2.
TEST_F(ModelTest, ListenerKeysAreUnique) {
    auto model = kernel->create("wall");
    int a = 0;
    const FunctionKey key{&a, "count"};
    EXPECT_TRUE(model->addOutputListener("onDeath", key, [&](const InputData&) { ++a; }));
    EXPECT_FALSE(model->addOutputListener("onDeath", key, [&](const InputData&) { ++a; }));
    // An output name the model does not have gives false here, not an exception.
    EXPECT_FALSE(model->addOutputListener("missing", {&a, "other"}, [](const InputData&) {}));
    model->kill();
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(model->getOutput("onDeath")->removeListener(key));
    EXPECT_FALSE(model->getOutput("onDeath")->hasListener(key));
}

// With no activator given, the firing model is reported as both caller and activator. Missing
// parameters arrive as an empty Bundle rather than null, so handlers can read them without a null
// check.
TEST_F(ModelTest, NoActivatorMeansTheCallerAndNoParamsAnEmptyBundle) {
    auto wall = kernel->create("wall");
    auto grid = std::static_pointer_cast<Grid>(kernel->create("grid"));
    wall->createOutput("onPing");
    wall->addOutputTarget("onPing", "tileActivated", std::string("grid"));
    ASSERT_TRUE(wall->fireOutput("onPing"));
    ASSERT_EQ(grid->callers.size(), 1u);
    EXPECT_EQ(grid->callers[0], wall.get());
    EXPECT_EQ(grid->activators[0], wall.get());
    ASSERT_NE(grid->params[0], nullptr);
    EXPECT_TRUE(grid->params[0]->isEmpty());

    auto payload = std::make_shared<Bundle>();
    payload->putInt("n", 3);
    ASSERT_TRUE(wall->fireOutput("onPing", grid.get(), payload));
    EXPECT_EQ(grid->activators[1], grid.get());
    // The pointers are equal: the handler receives the sender's own Bundle, not a copy, and
    // changes made to it would be seen by the sender.
    EXPECT_EQ(grid->params[1], payload);
}

// Two grids share one classname target and each gets one call. The second target matches the
// firing wall itself, which has no such input; it is skipped without an error and the listener
// still runs.
TEST_F(ModelTest, TargetsReachIndexedModelsInOrderAndSkipThoseWithoutTheInput) {
    auto first = std::static_pointer_cast<Grid>(kernel->create("grid"));
    auto wall = kernel->create("wall");
    auto second = std::static_pointer_cast<Grid>(kernel->create("grid"));
    std::vector<int> order;
    first->createOutput("unused");
    wall->createOutput("onPing");
    wall->addOutputTarget("onPing", "tileActivated", std::string("grid"));
    wall->addOutputTarget("onPing", "tileActivated", std::string("wall"));  // wall lacks it
    wall->addOutputListener("onPing", {nullptr, "after"},
                            [&](const InputData&) { order.push_back(3); });
    // Calling init() by hand on the input must not lead to a second delivery, which the count of 1
    // below checks.
    first->getInput("tileActivated")->init(first.get());
    EXPECT_TRUE(wall->fireOutput("onPing"));
    EXPECT_EQ(first->callers.size(), 1u);
    EXPECT_EQ(second->callers.size(), 1u);
    EXPECT_EQ(order.size(), 1u);
}

// The three receivers are attached in the reverse of the expected order, so the result shows that
// their kind decides the order and not the time they were added.
TEST_F(ModelTest, DeliveryOrderIsBoundInputsThenTargetsThenListeners) {
    auto wall = kernel->create("wall");
    auto grid = kernel->create("grid");
    std::vector<std::string> order;
    // The grid already has this input and a duplicate name would throw, so it is removed before
    // the recording version takes its place.
    grid->removeInput("tileActivated");
    grid->createInput("tileActivated", [&](const InputData&) { order.push_back("target"); });
    auto bound = wall->createInput("bound", [&](const InputData&) { order.push_back("input"); });
    wall->createOutput("onPing");
    wall->addOutputListener("onPing", {nullptr, "l"},
                            [&](const InputData&) { order.push_back("listener"); });
    wall->addOutputTarget("onPing", "tileActivated", std::string("grid"));
    wall->addOutputInput("onPing", bound);
    EXPECT_FALSE(wall->addOutputInput("onPing", bound));
    wall->fireOutput("onPing");
    EXPECT_EQ(order, (std::vector<std::string>{"input", "target", "listener"}));
}

// The dog and the bigKid are characters and the wall is not, while the dog and the wall share the
// targetname "a". Giving all three the "unlock" input leaves the target's filters as the one thing
// that decides who is hit.
TEST_F(ModelTest, ClassnameTargetsReachDerivedClassesAndTargetnamesNarrow) {
    auto dog = kernel->create("dog", std::string("a"));
    auto kid = kernel->create("bigKid", std::string("b"));
    auto wall = kernel->create("wall", std::string("a"));
    std::vector<Model*> hit;
    for (const auto& m : {dog, kid, wall}) {
        // The handler captures a plain pointer; a shared one would let the model keep itself alive
        // through its own input.
        Model* self = m.get();
        m->createInput("unlock", [&hit, self](const InputData&) { hit.push_back(self); });
    }
    auto source = kernel->create("wall");
    source->createOutput("onAll");
    source->addOutputTarget("onAll", "unlock", std::string("character"));
    source->fireOutput("onAll");
    // Matches arrive in the order the models were created.
    EXPECT_EQ(hit, (std::vector<Model*>{dog.get(), kid.get()}));

    hit.clear();
    source->createOutput("onNamed");
    // With both filters set, both must match: the kid fails on the name, the wall on the class,
    // and the dog alone remains.
    source->addOutputTarget("onNamed", "unlock", std::string("character"), std::string("a"));
    source->fireOutput("onNamed");
    EXPECT_EQ(hit, (std::vector<Model*>{dog.get()}));

    hit.clear();
    source->createOutput("onByName");
    source->addOutputTarget("onByName", "unlock", std::nullopt, std::string("a"));
    source->fireOutput("onByName");
    EXPECT_EQ(hit, (std::vector<Model*>{dog.get(), wall.get()}));

    hit.clear();
    source->createOutput("onNobody");
    source->addOutputTarget("onNobody", "unlock", std::string("character"), std::string("zz"));
    // The result tells whether the output fired, not whether a model was reached, so it is true
    // with no match.
    EXPECT_TRUE(source->fireOutput("onNobody"));
    EXPECT_TRUE(hit.empty());
}

// Deactivating a model stops its outputs but not its inputs, so the grid still gets the first
// ping. Removing it from the kernel ends delivery.
TEST_F(ModelTest, RemovedModelsAreNotReachedButDeactivatedOnesAre) {
    auto grid = std::static_pointer_cast<Grid>(kernel->create("grid"));
    auto source = kernel->create("wall");
    source->createOutput("onPing");
    source->addOutputTarget("onPing", "tileActivated", std::string("grid"));
    grid->deactivate();
    source->fireOutput("onPing");
    EXPECT_EQ(grid->callers.size(), 1u);
    ModelRef handle = grid->handle();
    Grid* raw = grid.get();
    // Dropping the test's own reference leaves the kernel holding the last one, so the weak handle
    // expires as soon as remove() lets go of the grid.
    grid.reset();
    kernel->remove(raw);
    EXPECT_TRUE(handle.expired());
    EXPECT_TRUE(source->fireOutput("onPing"));
}

// The model is released while its own input handler is running, so delivery has to cope with a
// receiver that vanishes halfway through. The source is a wall too, but without the "vanish" input
// it is passed over and is the one model left.
TEST_F(ModelTest, HandlerMayRemoveItsOwnModel) {
    auto victim = kernel->create("wall");
    ModelRef handle = victim->handle();
    Kernel* k = kernel.get();
    victim->createInput("vanish", [k, handle](const InputData&) {
        // lock() holds the model for the length of the remove() call; the captured handle is weak
        // and does not prolong its life.
        if (auto self = handle.lock()) k->remove(self.get());
    });
    auto source = kernel->create("wall");
    source->createOutput("onPing");
    source->addOutputTarget("onPing", "vanish", std::string("wall"));
    victim.reset();
    EXPECT_TRUE(source->fireOutput("onPing"));
    EXPECT_TRUE(handle.expired());
    EXPECT_EQ(kernel->totalModels(), 1);
}

// Setting a targetname takes the model out of the indexes and appends it again, even when the name
// is unchanged. So [a, b] becomes [b, a], in the targetname index and in the classname index
// alike, and code that relies on creation order must expect this.
TEST_F(ModelTest, SetTargetnameReindexesAtTheEnd) {
    auto a = kernel->create("wall", std::string("x"));
    auto b = kernel->create("wall", std::string("x"));
    a->setTargetname(std::string("x"));
    EXPECT_EQ(kernel->findByTargetname("x"), (std::vector<ModelPtr>{b, a}));
    EXPECT_EQ(kernel->find("wall"), (std::vector<ModelPtr>{b, a}));
    a->setTargetname(std::string("y"));
    EXPECT_EQ(kernel->findByTargetname("x"), (std::vector<ModelPtr>{b}));
    EXPECT_EQ(kernel->findFirstByTargetname("y"), a);
}

// The targetname part is left out altogether when there is none.
TEST_F(ModelTest, ToString) {
    auto a = kernel->create("wall", std::string("gate"));
    auto b = kernel->create("wall");
    EXPECT_EQ(a->toString(), "{classname='wall', targetname='gate', id=0}");
    EXPECT_EQ(b->toString(), "{classname='wall', id=1}");
}

// Most members are left at their defaults, so this fixes which of those produce a key. Reading the
// type of a key that was not written gives VOID, which serves as the absence check.
TEST_F(ModelTest, SaveLeavesOutAbsentValues) {
    auto gadget = std::static_pointer_cast<Gadget>(kernel->create("gadget"));
    Bundle save;
    gadget->save(save);
    EXPECT_EQ(save.getUtfString("classname"), "gadget");
    EXPECT_EQ(save.getType("targetname"), DataType::VOID);
    EXPECT_EQ(save.getType("ratio"), DataType::VOID);  // NaN double
    EXPECT_EQ(save.getType("label"), DataType::VOID);  // absent text
    EXPECT_EQ(save.getType("nested"), DataType::VOID);
    EXPECT_EQ(save.getType("onUse"), DataType::VOID);        // output without targets
    EXPECT_EQ(save.getType("use"), DataType::VOID);          // inputs are never saved
    EXPECT_EQ(save.getType("path"), DataType::VOID);         // serializable with nothing to store
    EXPECT_EQ(save.getType("isIndexable"), DataType::VOID);  // prototype-only
    EXPECT_EQ(save.getType("id"), DataType::INT);
    EXPECT_EQ(save.getType("list"), DataType::INT_ARRAY);  // lists are put as they are
    // The entry has a type but its value is a null pointer, so getType() and contains() disagree
    // about it.
    EXPECT_FALSE(save.contains("list"));
}

// Each member gets a value different from its default, so a property skipped on either side would
// show up. The fractions 0.25 and 1.5 are exact in binary, which is why plain equality is enough
// for them.
TEST_F(ModelTest, SaveAndRestoreRoundTripEveryKind) {
    auto gadget = std::static_pointer_cast<Gadget>(kernel->create("gadget", std::string("g1")));
    gadget->flag = true;
    gadget->count = 42;
    gadget->small = -5;
    gadget->ratio = 0.25;
    gadget->speed = 1.5f;
    gadget->label = "hello";
    gadget->title = "title";
    gadget->list = std::make_shared<IntList>(IntList{1, 2});
    gadget->names = std::make_shared<StringList>(StringList{"a"});
    gadget->bytes = std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{9});
    gadget->nested = std::make_shared<Bundle>();
    gadget->nested->putInt("k", 1);
    gadget->path.steps = 3;
    gadget->getOutput("onUse")->addTarget("use", std::string("gadget"), std::string("g2"));
    Bundle save;
    gadget->save(save);
    EXPECT_EQ(save.getType("small"), DataType::BYTE);
    EXPECT_EQ(save.getType("speed"), DataType::FLOAT);
    EXPECT_EQ(save.getType("onUse"), DataType::BUNDLE);
    EXPECT_EQ(save.getInt("level"), 0);

    // The copy stays inactive, so it has no id of its own until restore() gives it the saved one,
    // the same as the original's.
    auto copy =
        std::static_pointer_cast<Gadget>(kernel->create("gadget", std::nullopt, nullptr, false));
    // The saved level is 0, and 0 times ten is still 0, so it could not show whether the setter
    // ran. Writing 4 makes the expected result 40.
    save.putInt("level", 4);
    copy->restore(save);
    EXPECT_EQ(copy->targetname(), "g1");
    EXPECT_EQ(copy->id(), gadget->id());
    EXPECT_TRUE(copy->flag);
    EXPECT_EQ(copy->count, 42);
    EXPECT_EQ(copy->small, -5);
    EXPECT_EQ(copy->ratio, 0.25);
    EXPECT_EQ(copy->speed, 1.5f);
    EXPECT_EQ(copy->label, "hello");
    EXPECT_EQ(copy->title, "title");
    EXPECT_EQ(copy->list, gadget->list);  // shared, as the Bundle holds it
    EXPECT_EQ(copy->names, gadget->names);
    EXPECT_EQ(copy->bytes, gadget->bytes);
    EXPECT_EQ(copy->nested, gadget->nested);
    EXPECT_EQ(copy->path.steps, 3);
    EXPECT_EQ(copy->getMember("level"), BundleValue(40));  // through the setter
    // Targets are held by the output, so they come back through the "onUse" property rather than
    // through a member of Gadget.
    const auto* targets = copy->getOutput("onUse")->targets();
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->size(), 1u);
    EXPECT_EQ((*targets)[0], (OutputEventTarget{"use", "gadget", "g2"}));
}

// The bundle mixes prototype properties with save-only and undeclared keys. The first kind is
// applied, with numbers converted to the member's type; the others are ignored without an error,
// so level stays 0 instead of becoming 90.
TEST_F(ModelTest, PrototypeReadsOnlyPrototypePropertiesAndConvertsNumbers) {
    auto gadget =
        std::static_pointer_cast<Gadget>(kernel->create("gadget", std::nullopt, nullptr, false));
    Bundle prototype;
    prototype.putFloat("count", 320);  // written as a float, read into an int
    prototype.putInt("ratio", 2);      // an integer into a double
    prototype.putBool("isSavable", false);
    prototype.putInt("level", 9);       // save-only: ignored by prototype
    prototype.putInt("unknownKey", 1);  // not declared: ignored
    prototype.putInt("id", 77);         // save-only: ignored
    gadget->prototype(prototype);
    EXPECT_EQ(gadget->count, 320);
    EXPECT_EQ(gadget->ratio, 2.0);
    EXPECT_FALSE(gadget->isSavable());
    EXPECT_EQ(gadget->getMember("level"), BundleValue(0));
    EXPECT_EQ(gadget->id(), -1);
}

// After put and remove the key is still listed but has no value. restore() then assigns what the
// missing key reads as, 0 for an int, and neither the old 5 nor the removed 1 survives.
TEST_F(ModelTest, MissingKeyOfADeclaredPropertyAssignsTheMissingValue) {
    auto gadget =
        std::static_pointer_cast<Gadget>(kernel->create("gadget", std::nullopt, nullptr, false));
    gadget->count = 5;
    Bundle save;
    save.putInt("count", 1);
    save.remove("count");  // listed, reads as missing
    gadget->restore(save);
    EXPECT_EQ(gadget->count, 0);
}

// Id 0 counts as set, so setID(5) has no effect. restore() is not bound by that rule and replaces
// 0 with 7.
TEST_F(ModelTest, RestoreSetsTheIdEvenWhenOneIsSet) {
    auto wall = kernel->create("wall");
    ASSERT_EQ(wall->id(), 0);
    wall->setID(5);
    EXPECT_EQ(wall->id(), 0);  // setID takes effect only once
    Bundle save;
    save.putInt("id", 7);
    wall->restore(save);
    EXPECT_EQ(wall->id(), 7);
}

// Deserializing adds to the targets already present, skipping equal ones, so reading the same form
// twice leaves one target. The record has no targetname, and the written form leaves that key out
// too.
TEST_F(ModelTest, OutputDeserializeAddsEachRecordOnce) {
    Output output("onMove");
    Bundle form;
    auto record = std::make_shared<Bundle>();
    record->putUtfString("inputName", "characterMove");
    record->putUtfString("classname", "hole");
    form.putBundleArray("targets", std::make_shared<BundleList>(BundleList{record}));
    output.deserialize(form);
    output.deserialize(form);
    ASSERT_NE(output.targets(), nullptr);
    EXPECT_EQ(output.targets()->size(), 1u);
    BundlePtr written = output.serialize();
    ASSERT_NE(written, nullptr);
    auto list = written->getBundleArray("targets");
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->at(0)->getUtfString("classname"), "hole");
    EXPECT_EQ(list->at(0)->getType("targetname"), DataType::VOID);
    // An output without targets has nothing to store, which is why it leaves no key in a model's
    // save.
    EXPECT_EQ(Output("x").serialize(), nullptr);
}

// Declaring a name without a binding succeeds; using it fails. prototype() needs the key in the
// bundle to get that far, whereas save() goes through the declared properties and fails on an
// empty bundle.
TEST_F(ModelTest, UnknownPropertyIsAnError) {
    Kernel::beginModelDef("wall", classOf<Wall>());
    Kernel::defineProperty("ghost", DataType::INT);
    Kernel::endModelDef();
    auto wall = kernel->create("wall", std::nullopt, nullptr, false);
    Bundle bundle;
    bundle.putInt("ghost", 1);
    EXPECT_EQ(errorOf([&] { wall->prototype(bundle); }),
              "Property 'ghost' does not exist on model 'wall'.");
    Bundle save;
    EXPECT_EQ(errorOf([&] { wall->save(save); }),
              "Property 'ghost' does not exist on model 'wall'.");
}

TEST_F(ModelTest, TypeThatCannotBeReadOrWrittenIsAnError) {
    Kernel::beginModelDef("wall", classOf<Wall>());
    // The name belongs to a real output, so the lookup succeeds and the type itself is what gets
    // rejected. VOID appears as '0' in the messages.
    Kernel::defineProperty("onActivate", DataType::VOID);
    Kernel::endModelDef();
    auto wall = kernel->create("wall", std::nullopt, nullptr, false);
    Bundle bundle;
    bundle.putInt("onActivate", 1);
    EXPECT_EQ(errorOf([&] { wall->prototype(bundle); }),
              "Property type '0' not deserializable. Unable to deserialize 'onActivate'.");
    Bundle save;
    EXPECT_EQ(errorOf([&] { wall->save(save); }),
              "Property type '0' not serializable. Unable to serialize 'onActivate'.");
}

// An input can take a new name from a bundle, yet it gives null back, in line with inputs being
// absent from saves.
TEST_F(ModelTest, InputDeserializeRenamesButKeepsNothingToSave) {
    Input input("old", [](const InputData&) {});
    Bundle b;
    b.putUtfString("name", "new");
    input.deserialize(b);
    EXPECT_EQ(input.name(), "new");
    EXPECT_EQ(input.serialize(), nullptr);
}

// The test keeps its own references to the wall and the input, so both can still be inspected
// after destroy() has cut their links to each other and to the kernel.
TEST_F(ModelTest, DestroyDropsOutputsAndInputs) {
    auto wall = kernel->create("wall");
    auto input = wall->createInput("go", [](const InputData&) {});
    wall->destroy();
    EXPECT_TRUE(wall->isDestroyed());
    EXPECT_TRUE(wall->outputs().empty());
    EXPECT_FALSE(wall->hasInput("go"));
    EXPECT_EQ(input->target(), nullptr);
    EXPECT_EQ(wall->kernel(), nullptr);
}

}  // namespace
}  // namespace tw
