// Reading a configuration document into a kernel's prototypes.
#include "level/GamePrototypeManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "level/LevelTestKernel.h"
#include "level/LevelXml.h"

namespace tw {
namespace {

using test::LevelTestKernel;

// A parse error is recorded as a test failure, but the document is still returned, so the calling
// test goes on.
pugi::xml_document loadDocument(const std::string& text) {
    pugi::xml_document doc;
    std::string error;
    EXPECT_TRUE(LevelXml::parse(text, doc, &error)) << error;
    return doc;
}

// TW_TEST_DATA_DIR has to be defined by the build as a string literal. The whole file is read as
// text.
std::string fixture() {
    std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/levels/prototypes.xml");
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> targetClassnames(const BundlePtr& output) {
    std::vector<std::string> names;
    if (!output || !output->getBundleArray("targets")) return names;
    for (const auto& t : *output->getBundleArray("targets")) {
        names.push_back(t->getUtfString("classname").value_or(""));
    }
    return names;
}

// A key set by a derived prototype replaces the inherited one completely, type included. So
// tweenTime is an INT on the dog but a FLOAT on the pushBlock, and the target lists of onMove are
// not joined.
TEST(GamePrototypeManager, DerivedPrototypesReplaceWholeKeys) {
    LevelTestKernel kernel;
    ASSERT_TRUE(kernel.prototypes().fromXML(loadDocument(fixture())));
    EXPECT_EQ(kernel.prototypes().total(), 7);

    const auto dog = kernel.findPrototype("dog");
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->getInt("moveDelayTime"), 200);
    EXPECT_EQ(dog->getInt("pushMoveDelayTime"), 400);
    EXPECT_EQ(dog->getType("tweenTime"), DataType::INT);
    EXPECT_EQ(targetClassnames(dog->getBundle("onMove")),
              (std::vector<std::string>{"pushBlock", "monsterWall", "hole", "floorSpikes",
                                        "chaseMonster"}));

    const auto block = kernel.findPrototype("pushBlock");
    ASSERT_TRUE(block);
    EXPECT_EQ(targetClassnames(block->getBundle("onMove")),
              (std::vector<std::string>{"hole", "floorSpikes"}));
    EXPECT_EQ(block->getInt("moveDelayTime"), 450);
    EXPECT_EQ(block->getType("tweenTime"), DataType::FLOAT);
    // getInt also reads a value stored as FLOAT, so callers need not know which element the
    // document used.
    EXPECT_EQ(block->getInt("tweenTime"), 520);
    EXPECT_EQ(block->getUtfStringArray("occupiedClassnames")->size(), 12u);
}

// Follows the values one step further, from the prototype into the properties of a model the
// kernel creates.
TEST(GamePrototypeManager, PrototypesReachCreatedModels) {
    LevelTestKernel kernel;
    ASSERT_TRUE(kernel.prototypes().fromXML(loadDocument(fixture())));
    auto dog = std::dynamic_pointer_cast<test::StandInMovable>(kernel.create("dog"));
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->moveDelayTime, 200);
    EXPECT_EQ(dog->tweenTime, 250);
    auto block = std::dynamic_pointer_cast<test::StandInMovable>(kernel.create("pushBlock"));
    EXPECT_EQ(block->tweenTime, 520);  // a "float" element into an integer property
    // The targetname-specific prototype is stored under classname + targetname.
    EXPECT_EQ(kernel.prototypes().prototypes().count("effectpushBlockDeath"), 1u);
}

// Reading stops at the first faulty prototype but keeps what came before it: "grid" stays, and
// "tile" is never reached, so the total is 1. The index in the message counts from 0, which makes
// the second element "prototype 1".
TEST(GamePrototypeManager, StopsAtThePrototypeWithoutClassname) {
    LevelTestKernel kernel;
    EXPECT_FALSE(kernel.prototypes().fromXML(loadDocument(
        "<data><prototype><utfString name=\"classname\">grid</utfString></prototype>"
        "<prototype><int name=\"rows\">17</int></prototype>"
        "<prototype><utfString name=\"classname\">tile</utfString></prototype></data>")));
    EXPECT_EQ(kernel.prototypes().total(), 1);
    EXPECT_TRUE(kernel.findPrototype("grid"));
    EXPECT_NE(kernel.prototypes().lastError().find("prototype 1"), std::string::npos);
}

// The root is called "config" here and the "comment" element is passed over without an error or a
// place in the total. Reading 2.7 as an integer cuts off the fraction and gives 2, where rounding
// would give 3.
TEST(GamePrototypeManager, OnlyPrototypeElementsCountAndTheRootNameIsFree) {
    LevelTestKernel kernel;
    EXPECT_TRUE(kernel.prototypes().fromXML(
        loadDocument("<config><comment>x</comment><prototype><utfString name=\"classname\">wall"
                     "</utfString><float name=\"frame\">2.7</float></prototype></config>")));
    EXPECT_EQ(kernel.prototypes().total(), 1);
    EXPECT_EQ(kernel.findPrototype("wall")->getInt("frame"), 2);
}

}  // namespace
}  // namespace tw
