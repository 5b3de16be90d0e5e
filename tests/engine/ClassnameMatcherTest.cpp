/*
 * Checks which models a list of classnames takes, where a name stands for its class and the
 * classes derived from it. The fixture fills the class registry in Kernel with the test classes,
 * and the tests ask a ClassnameMatcher about single models and lists. The registry is shared by
 * the whole program and decides the answers, so it is emptied before and after each test.
 */
#include "engine/ClassnameMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>

#include "TestClasses.h"
#include "engine/Kernel.h"

namespace tw {
namespace {

class ClassnameMatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Kernel::destroyClasses();
        test::defineTestClasses();
    }
    void TearDown() override { Kernel::destroyClasses(); }
};

// One list and the answer expected for each of the four model classes.
struct MatchCase {
    StringList list;
    bool dog, wall, pushBlock, genie;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of MatchCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << '[';
    for (const auto& name : c.list) *os << name << ' ';
    *os << ']';
}

class ClassnameMatcherCases : public ClassnameMatcherTest,
                              public ::testing::WithParamInterface<MatchCase> {};

// The answers the base chain gives: a name takes its own class and every class below it.
TEST_P(ClassnameMatcherCases, NamesTakeTheirClassAndEveryDerivedClass) {
    const MatchCase& c = GetParam();
    const auto list = std::make_shared<StringList>(c.list);
    // One matcher serves all four models with the same list, so an answer given for one class must
    // not leak into the next.
    ClassnameMatcher matcher;
    test::Dog dog;
    test::Wall wall;
    test::PushBlock block;
    test::GenieMonster genie;
    EXPECT_EQ(matcher.matches(dog, list), c.dog);
    EXPECT_EQ(matcher.matches(wall, list), c.wall);
    EXPECT_EQ(matcher.matches(block, list), c.pushBlock);
    EXPECT_EQ(matcher.matches(genie, list), c.genie);
    // Each answer agrees with the walk up the class names.
    for (const Model* m : {static_cast<const Model*>(&dog), static_cast<const Model*>(&wall),
                           static_cast<const Model*>(&block), static_cast<const Model*>(&genie)}) {
        // Works the answer out a second way, by looking for each name of the model's class tree in
        // the list. It also puts the same question to the matcher again, which must not change the
        // answer.
        bool named = false;
        for (const auto& name : Kernel::getClassnameTree(m->classname()))
            named = named || std::find(c.list.begin(), c.list.end(), name) != c.list.end();
        EXPECT_EQ(matcher.matches(*m, list), named) << m->classname();
    }
}

// An empty list takes nothing, and an unknown name such as "unicorn" does not spoil the "dog"
// beside it.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClassnameMatcherCases,
    ::testing::Values(MatchCase{{}, false, false, false, false},
                      MatchCase{{"avatar"}, true, false, false, true},
                      MatchCase{{"wall", "pushBlock"}, false, true, true, false},
                      MatchCase{{"movable"}, true, false, true, true},
                      MatchCase{{"chaseMonster"}, false, false, false, true},
                      MatchCase{{"tile"}, true, true, true, true},
                      MatchCase{{"unicorn", "dog"}, true, false, false, false}));

// The first two lists are temporaries, so unless the matcher keeps the first alive the second may
// land at the same address. An address alone is then no proof that the list is the same.
TEST_F(ClassnameMatcherTest, AnotherListOrAChangedRegistryIsResolvedAgain) {
    ClassnameMatcher matcher;
    test::Dog dog;
    EXPECT_TRUE(matcher.matches(dog, std::make_shared<StringList>(StringList{"character"})));
    EXPECT_FALSE(matcher.matches(dog, std::make_shared<StringList>(StringList{"wall"})));
    const auto monsters = std::make_shared<StringList>(StringList{"monster"});
    EXPECT_FALSE(matcher.matches(dog, monsters));
    // The same list after the classes were defined again, "dog" now under "monster".
    Kernel::destroyClasses();
    Kernel::defineClasses({classOf<test::Monster>()});
    // The model and the list stay the same and only the registered base changes, so an answer kept
    // from the old registry would be wrong here.
    Kernel::beginModelDef("dog", classOf<test::Dog>(), classOf<test::Monster>());
    Kernel::endModelDef();
    EXPECT_TRUE(matcher.matches(dog, monsters));
}

// Although test::Dog is its template argument, the model does not match "dog", because the names
// come from the registry, not from C++ types. A null list matches nothing.
TEST_F(ClassnameMatcherTest, AClassnameTheRegistryDoesNotKnowIsItsOwnTree) {
    ClassnameMatcher matcher;
    test::Fake<"unicorn", test::Dog> unicorn;  // never defined
    EXPECT_TRUE(matcher.matches(unicorn, std::make_shared<StringList>(StringList{"unicorn"})));
    EXPECT_FALSE(matcher.matches(unicorn, std::make_shared<StringList>(StringList{"dog"})));
    EXPECT_FALSE(matcher.matches(unicorn, nullptr));
}

}  // namespace
}  // namespace tw
