// The embedded configuration documents read into a kernel's prototypes.
#include "level/ConfigDocuments.h"

#include <gtest/gtest.h>

#include "level/LevelTestKernel.h"

namespace tw {
namespace {

// Lists the classnames in document order. A missing output or target list gives an empty result,
// while a target without a classname still adds an empty entry, so the lengths stay comparable.
std::vector<std::string> targetClassnames(const BundlePtr& output) {
    std::vector<std::string> names;
    if (!output || !output->getBundleArray("targets")) return names;
    for (const auto& t : *output->getBundleArray("targets")) {
        names.push_back(t->getUtfString("classname").value_or(""));
    }
    return names;
}

TEST(ConfigDocuments, BothDocumentsLoadEveryPrototype) {
    for (std::string_view name : {GAME_CONFIG, EDITOR_CONFIG}) {
        pugi::xml_document doc;
        std::string error;
        ASSERT_TRUE(loadConfigDocument(name, doc, &error)) << error;
        // A new kernel for each document, so the second cannot pass on prototypes left by the
        // first.
        test::LevelTestKernel kernel;
        EXPECT_TRUE(kernel.prototypes().fromXML(doc))
            << name << ": " << kernel.prototypes().lastError();
        const auto grid = kernel.findPrototype("grid");
        ASSERT_TRUE(grid) << name;
        EXPECT_EQ(grid->getInt("columns"), 22) << name;
        EXPECT_EQ(grid->getInt("rows"), 17) << name;
    }
}

// The dog reacts to five kinds of target when it moves and the pushBlock to two. The exact
// comparison checks their order as well, and shows that a derived prototype's list does not pick
// up extra targets from elsewhere in the tree.
TEST(ConfigDocuments, EditorDocumentMergesAlongTheClassTree) {
    pugi::xml_document doc;
    ASSERT_TRUE(loadConfigDocument(EDITOR_CONFIG, doc));
    test::LevelTestKernel kernel;
    ASSERT_TRUE(kernel.prototypes().fromXML(doc));
    const auto dog = kernel.findPrototype("dog");
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->getInt("moveDelayTime"), 200);
    EXPECT_EQ(dog->getInt("pushMoveDelayTime"), 400);
    EXPECT_EQ(targetClassnames(dog->getBundle("onMove")),
              (std::vector<std::string>{"pushBlock", "monsterWall", "hole", "floorSpikes",
                                        "chaseMonster"}));
    const auto block = kernel.findPrototype("pushBlock");
    ASSERT_TRUE(block);
    EXPECT_EQ(targetClassnames(block->getBundle("onMove")),
              (std::vector<std::string>{"hole", "floorSpikes"}));
    EXPECT_EQ(block->getInt("moveDelayTime"), 450);
    EXPECT_EQ(block->getInt("tweenTime"), 520);
}

// The error has to name the document, because the caller gets nothing else that tells which one
// was missing.
TEST(ConfigDocuments, UnknownNameFails) {
    pugi::xml_document doc;
    std::string error;
    EXPECT_FALSE(loadConfigDocument("Missing_Config.xml", doc, &error));
    EXPECT_NE(error.find("Missing_Config.xml"), std::string::npos);
}

}  // namespace
}  // namespace tw
