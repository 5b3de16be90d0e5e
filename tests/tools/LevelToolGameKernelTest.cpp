// GameKernel and the built-in level table, which the level tool's future commands (validate,
// play) drive: levels restored and saved through a kernel, failures reported, not thrown.
#include <gtest/gtest.h>

#include "engine/Prop.h"
#include "level/LevelBinary.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"
#include "platform/Embedded.h"
#include "world/GameKernel.h"
#include "world/Levels.h"

// Saves a small prop class through one GameKernel and restores it in fresh ones, from bytes and
// from XML, to check that its state survives and that faulty levels are refused with a false
// result. The class has to be defined before a kernel can create or restore it, which the fixture
// does ahead of each of its tests. The Levels tests need no kernel: they fetch built-in levels by
// index, unpack and read them, and match their number against the embedded group declared here.
TW_DECLARE_EMBEDDED_GROUP(levels)

namespace tw {
namespace {

// A savable prop of its own classname, so these tests do not depend on the game's classes.
class LevelToolCrate : public Prop {
  public:
    LevelToolCrate() {
        setClassname("levelToolCrate");
        // The name bound here has to match the one in defineClass, so that a saved weight finds
        // its way back to this member.
        bindProperty("weight", weight);
    }
    static void defineClass() {
        Kernel::beginModelDef("levelToolCrate", classOf<LevelToolCrate>(), classOf<Prop>());
        Kernel::omitProperty("id");
        // The member is an int but is declared as SHORT, which the binary form stores in two
        // bytes, so a weight outside -32768 to 32767 cannot survive a save.
        Kernel::defineProperty("weight", DataType::SHORT);
        Kernel::endModelDef();
    }
    int weight = 1;
};

class GameKernelLevels : public ::testing::Test {
  protected:
    void SetUp() override { Kernel::defineClasses({classOf<LevelToolCrate>()}); }
};

pugi::xml_document parsed(const std::string& text) {
    pugi::xml_document doc;
    std::string error;
    // A function that returns a value cannot use ASSERT, so a parse failure is recorded here and
    // the test goes on with whatever doc holds.
    EXPECT_TRUE(LevelXml::parse(text, doc, &error)) << error;
    return doc;
}

TEST_F(GameKernelLevels, StartsWithNoKeysAndTheGameManagers) {
    GameKernel kernel(10);
    EXPECT_TRUE(kernel.keys.empty());
    EXPECT_TRUE(kernel.gamePrototypeManager());
    EXPECT_TRUE(kernel.gameSaveManager());
    EXPECT_EQ(kernel.stepPeriod(), 100u);
}

TEST_F(GameKernelLevels, SavesAndRestoresInBothForms) {
    GameKernel source(10);
    auto crate = std::dynamic_pointer_cast<LevelToolCrate>(source.create("levelToolCrate", "c1"));
    ASSERT_TRUE(crate);
    crate->setTo(7, 9);
    crate->weight = 3;
    const auto bytes = source.saveAsByteArray();
    const auto doc = source.saveAsXML();
    ASSERT_TRUE(bytes && doc);

    GameKernel fromBinary(10);
    bytes->setPosition(bytes->length());  // restoring starts at 0 whatever the position
    ASSERT_TRUE(fromBinary.restoreFromByteArray(*bytes)) << fromBinary.lastError();
    GameKernel fromXml(10);
    // The XML goes out to text and is parsed again, so the written text is tested and not just the
    // document in memory.
    ASSERT_TRUE(fromXml.restoreFromXML(parsed(LevelXml::toText(*doc)))) << fromXml.lastError();
    for (GameKernel* kernel : {&fromBinary, &fromXml}) {
        auto back = std::dynamic_pointer_cast<LevelToolCrate>(kernel->findFirst("levelToolCrate"));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->x(), 7);
        EXPECT_EQ(back->y(), 9);
        EXPECT_EQ(back->weight, 3);
        EXPECT_EQ(back->targetname(), Text("c1"));
        EXPECT_TRUE(back->isActive());
        const auto again = kernel->saveAsByteArray();
        ASSERT_TRUE(again);
        // Saving again must give the source's bytes from both kernels, so a property lost on the
        // XML path shows even though no line above names it.
        EXPECT_EQ(again->bytes(), bytes->bytes());
    }
}

TEST_F(GameKernelLevels, NothingSavableSavesAbsent) {
    GameKernel kernel(10);
    EXPECT_EQ(kernel.saveAsXML(), nullptr);
    EXPECT_EQ(kernel.saveAsByteArray(), nullptr);
    auto crate = kernel.create("levelToolCrate");
    crate->setSavable(false);
    // One object that is not savable counts the same as an empty kernel: the result is null, not
    // an empty buffer, and callers have to check for it.
    EXPECT_EQ(kernel.saveAsByteArray(), nullptr);
}

TEST_F(GameKernelLevels, BadLevelsFailWithAReasonInsteadOfThrowing) {
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown classname",
         "<models><model><utfString name=\"classname\">noSuchThing</utfString></model></models>",
         "noSuchThing"},
        {"no models", "<models/>", "no models"},
        {"bad byte array", "<models><model><byteArray name=\"b\">AAAA</byteArray></model></models>",
         "byte array"},
    };
    for (const auto& c : cases) {
        GameKernel kernel(10);
        // Starts as true so that a throw, which skips the assignment, fails the next check as
        // well.
        bool restored = true;
        EXPECT_NO_THROW(restored = kernel.restoreFromXML(parsed(c.xml))) << c.name;
        EXPECT_FALSE(restored) << c.name;
        EXPECT_NE(kernel.lastError().find(c.reason), std::string::npos)
            << c.name << ": " << kernel.lastError();
    }
    GameKernel kernel(10);
    // One record with one entry, then only the first of the two bytes of the key's length.
    ByteBuffer truncated(std::vector<std::uint8_t>{0, 1, 0, 1, 0});
    EXPECT_FALSE(kernel.restoreFromByteArray(truncated));
    EXPECT_NE(kernel.lastError().find("cut off"), std::string::npos) << kernel.lastError();
}

TEST_F(GameKernelLevels, InitFailsAtAPrototypeWithoutClassname) {
    GameKernel kernel(10);
    EXPECT_FALSE(kernel.init(
        parsed("<data><prototype><utfString name=\"classname\">levelToolCrate</utfString>"
               "<int name=\"weight\">5</int></prototype><prototype/></data>")));
    // Prototypes are taken in order and a failure does not undo the earlier ones: the first stays
    // registered, and its weight of 5 replaces the default 1.
    EXPECT_EQ(kernel.prototypeManager()->total(), 1);
    auto crate = std::dynamic_pointer_cast<LevelToolCrate>(kernel.create("levelToolCrate"));
    EXPECT_EQ(crate->weight, 5);
}

TEST(Levels, IndexOutsideTheTableIsAbsent) {
    EXPECT_EQ(Levels::getLevel(-1), nullptr);
    EXPECT_EQ(Levels::getLevel(Levels::LEVEL_COUNT), nullptr);
    EXPECT_EQ(Levels::fileName(7), "level07.lvl");
}

TEST(Levels, EveryBuiltInLevelIsAFreshCompressedBinaryLevel) {
    int found = 0;
    for (int i = 0; i < Levels::LEVEL_COUNT; ++i) {
        const auto a = Levels::getLevel(i);
        // An index inside the table may have no file behind it, so null is skipped here and the
        // count is settled after the loop.
        if (!a) continue;
        ++found;
        const auto b = Levels::getLevel(i);
        ASSERT_TRUE(b);
        // Each call must hand out its own buffer, or one reader's position would carry over to the
        // next.
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(a->bytes(), b->bytes());
        std::string reason;
        auto raw = zlibUncompress(a->bytes(), &reason);
        ASSERT_TRUE(raw) << Levels::fileName(i) << ": " << reason;
        ByteBuffer level(std::move(*raw));
        EXPECT_NO_THROW(LevelBinary::read(level)) << Levels::fileName(i);
        // The reader must end exactly at the last byte; leftovers would mean a wrong count or a
        // damaged file.
        EXPECT_EQ(level.bytesAvailable(), 0u) << Levels::fileName(i);
    }
    // Only files named levelNN.lvl for NN in 00..38 are embedded.
    EXPECT_EQ(static_cast<int>(embedded::levels::all().size()), found);
    // With nothing embedded, the comparison above would pass as 0 == 0.
    EXPECT_GT(found, 0) << "no built-in level files are embedded";
}

}  // namespace
}  // namespace tw
