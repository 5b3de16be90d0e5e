// The save manager's level forms with real models: what a kernel writes and reads back.
#include "level/GameSaveManager.h"

#include <gtest/gtest.h>

#include "engine/Prop.h"
#include "level/LevelBinary.h"
#include "level/LevelFixtures.h"
#include "level/LevelTestKernel.h"
#include "level/LevelXml.h"

namespace tw {
namespace {

using test::LevelTestKernel;

// Creates a model through the kernel, as a level would, and puts it at a grid position; the
// kernel's next save() then includes it.
std::shared_ptr<Prop> place(Kernel& kernel, const std::string& classname, double x, double y,
                            Text targetname = std::nullopt) {
    auto prop = std::dynamic_pointer_cast<Prop>(kernel.create(classname, targetname));
    EXPECT_TRUE(prop) << classname;
    prop->setTo(x, y);
    return prop;
}

// Returns a separate list, empty when the kernel has none, so that later changes to the kernel's
// own list do not alter it.
BundleList savesOf(LevelTestKernel& kernel) {
    const auto* saves = kernel.saves().saves();
    return saves ? BundleList(saves->begin(), saves->end()) : BundleList{};
}

TEST(GameSaveManager, AWallIsWrittenAsTheFourEntriesOfItsSave) {
    LevelTestKernel kernel;
    place(kernel, "wall", 3, 4);
    ASSERT_TRUE(kernel.save());
    const auto bytes = kernel.saves().toByteArray();
    ASSERT_TRUE(bytes);
    // The buffer comes back rewound, so a reader can start on it straight away.
    EXPECT_EQ(bytes->position(), 0u);
    ByteBuffer expected;
    LevelBinary::write({test::wallBundle()}, expected);
    EXPECT_EQ(bytes->bytes(), expected.bytes());
}

// Takes two models through saving, writing, reading, restoring and saving again, then compares the
// bundles, types included. The block gets a frame, a state, a rotation and a targetname, so each
// of those has to survive as well.
TEST(GameSaveManager, LevelSurvivesBothFormsWithTypes) {
    LevelTestKernel source;
    place(source, "wall", 3, 4);
    auto block = place(source, "pushBlock", 21, 16, "blockA");
    std::static_pointer_cast<test::StandInMovable>(block)->frame = 5;
    std::static_pointer_cast<test::StandInMovable>(block)->isOn = true;
    block->setRotation(2);
    ASSERT_TRUE(source.save());
    const BundleList original = savesOf(source);
    ASSERT_EQ(original.size(), 2u);
    EXPECT_EQ(original[1]->getType("frame"), DataType::INT);

    const auto bytes = source.saves().toByteArray();
    const auto doc = source.saves().toXML();
    ASSERT_TRUE(bytes && doc);
    pugi::xml_document reparsed;
    // Goes through text instead of handing over the tree in memory, so anything the text cannot
    // carry would show up as a difference.
    ASSERT_TRUE(LevelXml::parse(LevelXml::toText(*doc), reparsed));

    // Each form is read into a kernel of its own, so neither pass can lean on the other's models.
    for (const bool binary : {true, false}) {
        LevelTestKernel target;
        ASSERT_TRUE(binary ? target.saves().fromByteArray(*bytes)
                           : target.saves().fromXML(reparsed));
        ASSERT_TRUE(target.restore());
        ASSERT_EQ(target.totalModels(), 2);
        ASSERT_TRUE(target.save());
        const BundleList back = savesOf(target);
        // Two entries and not four: after a restore, save() does not add to the list that was
        // read.
        ASSERT_EQ(back.size(), original.size());
        for (std::size_t i = 0; i < back.size(); ++i) {
            EXPECT_EQ(*back[i], *original[i]) << (binary ? "binary " : "xml ") << i << "\n"
                                              << back[i]->toString() << "\n"
                                              << original[i]->toString();
        }
        auto restored =
            std::dynamic_pointer_cast<test::StandInMovable>(target.findFirst("pushBlock"));
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->targetname(), Text("blockA"));
        EXPECT_TRUE(restored->isActive());
    }
}

// A level may give x and y as "int" elements, and the restored wall must still stand at 3, 4.
TEST(GameSaveManager, PositionStoredAsIntReadsTheSame) {
    pugi::xml_document doc;
    ASSERT_TRUE(
        LevelXml::parse("<models><model><utfString name=\"classname\">wall</utfString>"
                        "<int name=\"x\">3</int><int name=\"y\">4</int></model></models>",
                        doc));
    LevelTestKernel kernel;
    ASSERT_TRUE(kernel.saves().fromXML(doc));
    ASSERT_TRUE(kernel.restore());
    auto wall = std::dynamic_pointer_cast<Prop>(kernel.findFirst("wall"));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->x(), 3);
    EXPECT_EQ(wall->y(), 4);
}

TEST(GameSaveManager, ReadersAppendAndBadDataAppendsNothing) {
    ByteBuffer level;
    LevelBinary::write({test::wallBundle(), test::wallBundle()}, level);
    LevelTestKernel kernel;
    // Writing and reading both move the buffer's position, so it has to go back to 0 before each
    // read.
    level.setPosition(0);
    ASSERT_TRUE(kernel.saves().fromByteArray(level));
    level.setPosition(0);
    ASSERT_TRUE(kernel.saves().fromByteArray(level));
    // Two walls read twice make four, because a reader adds to the list and does not replace it.
    EXPECT_EQ(kernel.saves().total(), 4);

    // Without its last byte the first wall is still complete and only the second is broken. The
    // total stays 4, so a reader must not add anything until the whole input has been read.
    ByteBuffer cut(std::vector<std::uint8_t>(level.bytes().begin(), level.bytes().end() - 1));
    EXPECT_FALSE(kernel.saves().fromByteArray(cut));
    EXPECT_NE(kernel.saves().lastError().find("cut off"), std::string::npos);
    EXPECT_EQ(kernel.saves().total(), 4);

    pugi::xml_document doc;
    ASSERT_TRUE(LevelXml::parse(
        "<models><model/><model><byteArray name=\"b\">AAAA</byteArray></model></models>", doc));
    // The same rule for XML: the empty first model is acceptable, but the faulty second one keeps
    // both out.
    EXPECT_FALSE(kernel.saves().fromXML(doc));
    EXPECT_EQ(kernel.saves().total(), 4);
    EXPECT_TRUE(kernel.saves().fromByteArray(
        *std::make_shared<ByteBuffer>(std::vector<std::uint8_t>{0, 0})));
    // A successful read clears the message left by the failed ones, so lastError() speaks only for
    // the latest call.
    EXPECT_EQ(kernel.saves().lastError(), "");
}

TEST(GameSaveManager, NoSaveListWritesNothing) {
    LevelTestKernel kernel;
    EXPECT_EQ(kernel.saves().toXML(), nullptr);
    EXPECT_EQ(kernel.saves().toByteArray(), nullptr);
    ASSERT_TRUE(kernel.save());  // no models: the list stays absent
    EXPECT_EQ(kernel.saves().toByteArray(), nullptr);
}

// A list of 32768 strings is more than the binary form accepts, so the writer returns null and
// leaves a reason. The XML form takes the same save, so the limit belongs to the binary form and
// not to the bundle.
TEST(GameSaveManager, WriterLimitsFailWithAReason) {
    LevelTestKernel kernel;
    auto save = std::make_shared<Bundle>();
    save->putUtfStringArray("l", std::make_shared<StringList>(32768, "a"));
    kernel.addSave(save);
    EXPECT_EQ(kernel.saves().toByteArray(), nullptr);
    EXPECT_NE(kernel.saves().lastError().find("limit"), std::string::npos);
    EXPECT_TRUE(kernel.saves().toXML());
}

// The static functions for a single bundle must give back an equal bundle of every type by
// themselves, without a kernel or a save list.
TEST(GameSaveManager, PerBundleOperationsAreTheFormsSteps) {
    const auto bundle = test::everyTypeBundle();
    ByteBuffer buffer;
    GameSaveManager::writeToByteArray(*bundle, buffer);
    buffer.setPosition(0);
    Bundle back;
    GameSaveManager::readFromByteArray(buffer, back);
    EXPECT_EQ(back, *bundle);

    pugi::xml_document doc;
    pugi::xml_node element = doc.append_child("model");
    GameSaveManager::writeToXML(*bundle, element);
    Bundle fromXml;
    GameSaveManager::readFromXML(element, fromXml);
    EXPECT_EQ(fromXml, *bundle);

    // Adds a child to the element, so it comes after the read above, which would otherwise meet
    // the extra node.
    EXPECT_STREQ(GameSaveManager::createXMLTypeNode(element, DataType::BUNDLE_ARRAY).name(),
                 "bundleArray");
    // These types have no element of their own, so the result is a null node, which tests as
    // false.
    for (int code : {DataType::VOID, DataType::OUTPUT, DataType::INPUT, DataType::SERIALIZABLE}) {
        EXPECT_FALSE(GameSaveManager::createXMLTypeNode(element, code)) << code;
    }
}

}  // namespace
}  // namespace tw
