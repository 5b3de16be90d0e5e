/*
 * Checks the class registry that Kernel keeps in static state: classnames, the tree of base
 * classes, and the property definitions with their prototype and save flags. No Kernel object is
 * needed. Each test starts from the shared test classes, often reopens a class's definition block
 * to change it, and then queries that class and its relatives. Lookups start at the class asked
 * for and move towards the root, so a change made in one class is seen by its subclasses but not
 * by its bases.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TestClasses.h"
#include "engine/Kernel.h"

namespace tw {
namespace {

using test::Character;
using test::Dog;
using test::Tile;

bool containsName(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives the text of a std::logic_error thrown by fn, or "no error". ReferenceError is caught here
// as well, as the unknown classname test shows.
template <class T>
std::string errorOf(T&& fn) {
    try {
        fn();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    return "no error";
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Kernel::destroyClasses();
        test::defineTestClasses();
    }
    // Blocks reopened by a test alter static state, so the registry is emptied rather than left
    // for the next test.
    void TearDown() override { Kernel::destroyClasses(); }

    // Reopens a class's block to change it, as a later definition block would.
    template <class T, class Fn>
    void reopen(const std::string& classname, Fn&& declarations) {
        // No base class is passed; a class that is already registered keeps the one it has.
        Kernel::beginModelDef(classname, classOf<T>());
        // The declarations must not throw, or endModelDef() is skipped and the block stays open.
        declarations();
        Kernel::endModelDef();
    }
};

// The tree starts with the class itself and ends at "model", which has no base and so returns
// nullopt.
TEST_F(RegistryTest, BasesAreDefinedFirstAndTheTreeRunsToTheRoot) {
    EXPECT_EQ(Kernel::getClassnameTree("dog"),
              (std::vector<std::string>{"dog", "character", "avatar", "movable", "tile", "entity",
                                        "prop", "model"}));
    EXPECT_EQ(Kernel::getBaseClassname("tile"), "entity");
    EXPECT_EQ(Kernel::getBaseClassname("model"), std::nullopt);
    EXPECT_EQ(Kernel::getClassnameFromClass(classOf<Dog>()), "dog");
    EXPECT_EQ(Kernel::getClassFromClassname("dog")->type, classOf<Dog>().type);
}

// The queries treat an unknown name differently: the tree holds just that name, property lookups
// come back empty, and the class lookup throws. Once the registry has been emptied, the class
// lookup returns null instead.
TEST_F(RegistryTest, UnknownClassname) {
    EXPECT_EQ(Kernel::getClassnameTree("unicorn"), (std::vector<std::string>{"unicorn"}));
    EXPECT_EQ(errorOf([] { Kernel::getClassFromClassname("unicorn"); }),
              "Definition for 'unicorn' cannot be found. Please point to the Class reference "
              "using Kernel.defineClasses().");
    EXPECT_THROW(Kernel::getClassFromClassname("unicorn"), ReferenceError);
    EXPECT_EQ(Kernel::getPropertyDef("unicorn", "id"), std::nullopt);
    EXPECT_TRUE(Kernel::getPropertyNames("unicorn").empty());
    Kernel::destroyClasses();
    EXPECT_EQ(Kernel::getClassFromClassname("dog"), nullptr);  // nothing registered at all
    EXPECT_TRUE(Kernel::getModelDefs().empty());
}

// The relation is strict and one-way: a class does not extend itself, and a base does not extend
// its subclass. An unknown name extends nothing, not even "model".
TEST_F(RegistryTest, ExtendsBaseClassname) {
    struct Case {
        const char* classname;
        const char* base;
        bool expected;
    };
    const Case cases[] = {{"dog", "dog", false},        {"dog", "tile", true},
                          {"tile", "dog", false},       {"dog", "model", true},
                          {"wall", "character", false}, {"unicorn", "model", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Kernel::extendsBaseClassname(c.classname, c.base), c.expected)
            << c.classname << " / " << c.base;
    }
}

// The full list includes model, prop and entity, while the defined list leaves these three out.
// Top level here means the far end of the tree: a class such as dog that no other class extends.
TEST_F(RegistryTest, DefinedAndTopLevelClassnames) {
    const auto all = Kernel::getAllClassnames();
    EXPECT_TRUE(containsName(all, "model"));
    EXPECT_TRUE(containsName(all, "entity"));
    const auto defined = Kernel::getDefinedClassnames();
    EXPECT_FALSE(containsName(defined, "model"));
    EXPECT_FALSE(containsName(defined, "prop"));
    EXPECT_FALSE(containsName(defined, "entity"));
    EXPECT_TRUE(containsName(defined, "tile"));
    const auto top = Kernel::getDefinedTopLevelClassnames();
    for (const char* name : {"genieMonster", "ghostMonster", "grid", "effect", "dog", "wall"}) {
        EXPECT_TRUE(containsName(top, name)) << name;
    }
    for (const char* name : {"chaseMonster", "character", "trigger" /* no subclass here */}) {
        // The conversion to std::string compares characters; comparing the two pointers directly
        // would compare addresses.
        if (std::string(name) == "trigger") {
            EXPECT_TRUE(containsName(top, name));
        } else {
            EXPECT_FALSE(containsName(top, name)) << name;
        }
    }
}

// The omission is recorded on tile, so tile and dog lose the property while model, where it is
// declared, and prop, which sits above tile, still have it.
TEST_F(RegistryTest, OmitPropertyHidesItForTheClassAndItsSubclasses) {
    reopen<Tile>("tile", [] { Kernel::omitProperty("id"); });
    EXPECT_EQ(Kernel::getPropertyDef("tile", "id"), std::nullopt);
    EXPECT_EQ(Kernel::getPropertyDef("dog", "id"), std::nullopt);
    auto modelId = Kernel::getPropertyDef("model", "id");
    ASSERT_TRUE(modelId);
    EXPECT_EQ(modelId->type, DataType::INT);
    EXPECT_FALSE(modelId->prototype);
    EXPECT_TRUE(modelId->save);
    EXPECT_FALSE(containsName(Kernel::getPropertyNames("dog"), "id"));
    EXPECT_TRUE(containsName(Kernel::getPropertyNames("prop"), "id"));
}

// Turning off one flag gives tile its own version of the inherited definition, with type, pretty
// name and prototype flag carried over. The definition in model keeps its save flag.
TEST_F(RegistryTest, OmitSavePropertyKeepsThePrototypeFlag) {
    reopen<Tile>("tile", [] { Kernel::omitSaveProperty("onActivate"); });
    auto def = Kernel::getPropertyDef("wall", "onActivate");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->type, DataType::OUTPUT);
    EXPECT_TRUE(def->prototype);
    EXPECT_FALSE(def->save);
    EXPECT_EQ(def->prettyName, "On Activate");
    EXPECT_TRUE(Kernel::getPropertyDef("model", "onActivate")->save);
}

// Both changes leave the remaining parts alone: targetname can still be saved, and the renamed
// isSavable stays prototype-only.
TEST_F(RegistryTest, OmitPrototypePropertyAndRename) {
    reopen<Tile>("tile", [] {
        Kernel::omitPrototypeProperty("targetname");
        Kernel::changePropertyPrettyName("isSavable", std::string("Savable"));
    });
    auto targetname = Kernel::getPropertyDef("dog", "targetname");
    ASSERT_TRUE(targetname);
    EXPECT_FALSE(targetname->prototype);
    EXPECT_TRUE(targetname->save);
    auto savable = Kernel::getPropertyDef("dog", "isSavable");
    ASSERT_TRUE(savable);
    EXPECT_EQ(savable->prettyName, "Savable");
    EXPECT_EQ(savable->type, DataType::BOOL);
    EXPECT_TRUE(savable->prototype);
    EXPECT_FALSE(savable->save);
}

// Both classes inherit "facing" from tile. Character's omission hides it for dog, and pushBlock,
// on another branch, still lists it.
TEST_F(RegistryTest, OmittedInOneClassListedInItsSiblings) {
    reopen<Tile>("tile", [] { Kernel::defineSaveProperty("facing", DataType::DOUBLE); });
    reopen<Character>("character", [] { Kernel::omitProperty("facing"); });
    EXPECT_TRUE(containsName(Kernel::getPropertyNames("pushBlock"), "facing"));
    EXPECT_FALSE(containsName(Kernel::getPropertyNames("dog"), "facing"));
}

// The dog declares again a name that tile had omitted. The name comes back at the end of the list,
// at dog's level, and not at the place it had in model.
TEST_F(RegistryTest, PropertyNamesListBasesFirstAndReDeclaredNamesMoveToTheEnd) {
    reopen<Tile>("tile", [] {
        Kernel::defineProperty("weight", DataType::INT);
        Kernel::omitProperty("isSavable");
    });
    reopen<Dog>("dog", [] { Kernel::defineProperty("isSavable", DataType::BOOL); });
    const auto names = Kernel::getPropertyNames("dog");
    // Guards front() and back(), which must not be called on an empty list.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "id");
    EXPECT_EQ(names.back(), "isSavable");
    // Passing false limits a query to the class's own declarations, so "weight" from tile
    // disappears in the next check.
    EXPECT_EQ(Kernel::getPropertyNames("dog", false), (std::vector<std::string>{"isSavable"}));
    EXPECT_EQ(Kernel::getPropertyDef("dog", "weight", false), std::nullopt);
    EXPECT_TRUE(Kernel::getPropertyDef("dog", "weight", true));
    const auto defs = Kernel::getPropertyDefs("dog");
    ASSERT_EQ(defs.size(), names.size());
    EXPECT_EQ(defs.back().name, "isSavable");
    EXPECT_TRUE(defs.back().save);  // the dog's own declaration, both flags
}

// The second declaration replaces the first completely instead of merging with it, so the
// prototype flag set by defineProperty() is lost.
TEST_F(RegistryTest, DeclaringTwiceKeepsTheSecond) {
    reopen<Tile>("tile", [] {
        Kernel::defineProperty("speed", DataType::INT, std::string("First"));
        Kernel::defineSaveProperty("speed", DataType::DOUBLE, std::string("Second"));
    });
    auto def = Kernel::getPropertyDef("tile", "speed");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->type, DataType::DOUBLE);
    EXPECT_EQ(def->prettyName, "Second");
    EXPECT_FALSE(def->prototype);
}

// There are two messages, one for defining and one for changing; properties, outputs and inputs
// share the first.
TEST_F(RegistryTest, DeclarationsOutsideABlockAreErrors) {
    const std::string defineError =
        "Property cannot be defined. Properties must be defined within beginModelDef() and "
        "endModelDef() block.";
    const std::string changeError =
        "Property cannot be changed. Properties can only be changed within beginModelDef() and "
        "endModelDef() block.";
    EXPECT_EQ(errorOf([] { Kernel::defineProperty("a", DataType::INT); }), defineError);
    EXPECT_EQ(errorOf([] { Kernel::defineOutput("onA"); }), defineError);
    EXPECT_EQ(errorOf([] { Kernel::defineInput("a"); }), defineError);
    EXPECT_EQ(errorOf([] { Kernel::omitProperty("id"); }), changeError);
    EXPECT_EQ(errorOf([] { Kernel::changePropertyPrettyName("id", std::string("x")); }),
              changeError);
}

// A change needs a property that is visible from the open class, and one already omitted there no
// longer counts. The errors do not close the block, so it is ended explicitly.
TEST_F(RegistryTest, ChangingAnUnknownPropertyIsAnError) {
    Kernel::beginModelDef("tile", classOf<Tile>());
    EXPECT_THROW(Kernel::omitProperty("nothing"), ReferenceError);
    Kernel::omitProperty("id");
    EXPECT_THROW(Kernel::omitSaveProperty("id"), ReferenceError);  // already omitted
    Kernel::endModelDef();
}

// Blocks do not nest. The second begin has no effect, so the property lands on tile, and a single
// endModelDef() closes the block.
TEST_F(RegistryTest, BeginWhileABlockIsOpenIsIgnored) {
    Kernel::beginModelDef("tile", classOf<Tile>());
    Kernel::beginModelDef("dog", classOf<Dog>());
    Kernel::defineProperty("lands", DataType::INT);
    Kernel::endModelDef();
    EXPECT_TRUE(Kernel::getPropertyDef("tile", "lands", false));
    EXPECT_FALSE(Kernel::getPropertyDef("dog", "lands", false));
    EXPECT_FALSE(Kernel::isDefiningModel());
}

// The dog was defined before tile gained "late" and still sees it, so definitions are looked up
// through the bases at each query and not copied when a class is defined.
TEST_F(RegistryTest, InheritedDefinitionsResolveAtCallTime) {
    EXPECT_FALSE(Kernel::getPropertyDef("dog", "late"));
    reopen<Tile>("tile", [] { Kernel::defineProperty("late", DataType::BOOL); });
    EXPECT_TRUE(Kernel::getPropertyDef("dog", "late"));
}

// Both classes are registered already, so naming them again must leave tile's added property in
// place.
TEST_F(RegistryTest, DefineClassesRunsEachBlockOnce) {
    reopen<Tile>("tile", [] { Kernel::defineProperty("kept", DataType::INT); });
    Kernel::defineClasses({classOf<Tile>(), classOf<Dog>()});
    EXPECT_TRUE(Kernel::getPropertyDef("tile", "kept"));
    EXPECT_TRUE(Kernel::isRegistered(classOf<Dog>()));
}

}  // namespace
}  // namespace tw
