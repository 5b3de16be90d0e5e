/*
 * Follows configuration values along the path from XML document to prototype to placed model. The
 * fixture-based tests read merged prototypes from the fixture's kernel, or place models and read
 * the fields they were given. The last two tests do without the fixture: one loads both documents
 * into kernels of its own, the other parses the embedded XML directly and so sees the entries
 * before any merging. Expected values are literals, so a deliberate change to the configuration
 * has to be repeated here.
 */
#include <gtest/gtest.h>

#include <set>

#include "WorldFixture.h"

namespace tw::test {
namespace {

// Gives the names in bundle order, which callers compare as a sequence. A null prototype, a
// missing output and an output without targets give the same empty list, so a caller can't tell
// them apart. A target without a classname adds an empty string, which keeps the later names at
// their positions.
std::vector<std::string> targetClassnames(const BundlePtr& proto, const std::string& output) {
    std::vector<std::string> names;
    if (!proto || !proto->getBundle(output)) return names;
    auto targets = proto->getBundle(output)->getBundleArray("targets");
    if (!targets) return names;
    for (const auto& t : *targets) names.push_back(t->getUtfString("classname").value_or(""));
    return names;
}

class ConfigTest : public WorldFixture {};

TEST_F(ConfigTest, PrototypesMergeDownTheClassTree) {
    auto dog = kernel->findPrototype("dog");
    ASSERT_TRUE(dog);
    // In the entry list at the end of this file, 200 stands under dog and 400 under character, so
    // the pair covers an own value and an inherited one.
    EXPECT_EQ(dog->getInt("moveDelayTime"), 200);
    EXPECT_EQ(dog->getInt("pushMoveDelayTime"), 400);
    EXPECT_EQ(targetClassnames(dog, "onMove"),
              (std::vector<std::string>{"pushBlock", "monsterWall", "hole", "floorSpikes",
                                        "chaseMonster"}));
    auto block = kernel->findPrototype("pushBlock");
    EXPECT_EQ(targetClassnames(block, "onMove"), (std::vector<std::string>{"hole", "floorSpikes"}));
    EXPECT_EQ(block->getInt("moveDelayTime"), 450);
    // The editor's document types this entry as float, yet it is read through getInt here, so an
    // integer read has to accept a float entry.
    EXPECT_EQ(block->getInt("tweenTime"), 520);
    // The assertion ends the test on a missing array; without it the next statement would
    // dereference an empty result.
    ASSERT_TRUE(block->getUtfStringArray("occupiedClassnames"));
    EXPECT_EQ(*block->getUtfStringArray("occupiedClassnames"),
              (StringList{"avatar", "bars", "hole", "movable", "powerSource", "pushBlock",
                          "soundAlarm", "soundTrigger", "spikes", "lockedDoor", "tunnel", "wall"}));
    ASSERT_TRUE(dog->getUtfStringArray("occupiedClassnames"));
    // Neither tunnel nor bars is in the dog's list. The movement tests let the dog into a tunnel
    // but not into bars, so bars must be refused by something other than this list.
    EXPECT_EQ(*dog->getUtfStringArray("occupiedClassnames"),
              (StringList{"avatar", "powerSource", "spikes", "soundAlarm", "soundTrigger", "wall",
                          "lockedDoor", "hole"}));
}

TEST_F(ConfigTest, CreatedModelsTakeTheirValues) {
    auto* door = place<LockedDoor>("lockedDoor", 1, 1);
    EXPECT_EQ(door->totalUnlockTime, 1100);
    auto* wall = place("wall", 2, 2);
    // The editor's document declares onActivate on tile, so a plain wall shows that outputs reach
    // a model through its base class as well.
    auto activate = wall->getOutput("onActivate");
    ASSERT_TRUE(activate && activate->targets());
    ASSERT_EQ(activate->targets()->size(), 1u);
    EXPECT_EQ(activate->targets()->front().inputName, "tileActivated");
    auto* big = place<BigKid>("bigKid", 3, 3);
    EXPECT_TRUE(big->isStrong);
    EXPECT_TRUE(big->isHeavy);
    ASSERT_TRUE(big->jumpOverClassnames);
    EXPECT_EQ(*big->jumpOverClassnames, (StringList{"hole", "floorSpikes"}));
    auto* dog = place<Dog>("dog", 4, 4);
    EXPECT_TRUE(dog->isShort);
    EXPECT_EQ(dog->tweenTime, 250);
    EXPECT_TRUE(place<HeavyKid>("heavyKid", 5, 5)->isHeavy);
    EXPECT_TRUE(place<GirlKid>("girlKid", 6, 6)->isSkinny);
    EXPECT_TRUE(place<NerdKid>("nerdKid", 7, 7)->isSneaky);
}

// Each character class is the only one with its body ability.
TEST_F(ConfigTest, EveryCharacterIsNeededForSomething) {
    // isHeavy is left out because bigKid and heavyKid both have it, so its count would be 2.
    struct Abilities {
        bool strong, shortBody, skinny, sneaky;
    };
    std::map<std::string, Abilities> seen;
    for (const char* name : {"dog", "bigKid", "girlKid", "heavyKid", "nerdKid"}) {
        // The map's size serves as the column. The entry is added one statement later, so the
        // characters land in columns 0 to 4 of row 0, one to a cell.
        auto* c = place<Character>(name, seen.size(), 0);
        seen[name] = {c->isStrong, c->isShort, c->isSkinny, c->isSneaky};
    }
    // Takes a pointer to one of the Abilities fields and adds up the bools as 0 or 1, so the
    // result is the number of characters with that ability.
    auto count = [&](auto field) {
        int n = 0;
        for (auto& [name, a] : seen) n += a.*field;
        return n;
    };
    EXPECT_EQ(count(&Abilities::strong), 1);
    EXPECT_EQ(count(&Abilities::shortBody), 1);
    EXPECT_EQ(count(&Abilities::skinny), 1);
    EXPECT_EQ(count(&Abilities::sneaky), 1);
}

TEST_F(ConfigTest, EveryEffectTheGameMakesHasAPrototype) {
    // soundWave is put in by hand since the loop gathers death effects alone. The set lets an
    // effect shared by several classes be looked up once.
    std::set<std::string> names{"soundWave"};
    for (const char* cls :
         {"pushBlock", "collectible", "key", "dog", "bigKid", "girlKid", "heavyKid", "nerdKid",
          "patrolMonster", "genieMonster", "ghostMonster", "bullMonster", "monsterWall"}) {
        auto proto = kernel->findPrototype(cls);
        ASSERT_TRUE(proto) << cls;
        // A class that names no death effect is passed over and doesn't fail the test.
        if (auto effect = proto->getUtfString("deathEffect")) names.insert(*effect);
    }
    for (const auto& name : names) {
        // Effects share one classname, so the second argument picks the prototype by its own name.
        auto proto = kernel->findPrototype("effect", name);
        ASSERT_TRUE(proto) << name;
        EXPECT_TRUE(proto->contains("graphicClass")) << name;
    }
}

TEST(ConfigDocumentTest, BothDocumentsLoad) {
    for (const char* doc : {"Game_Config.xml", "Editor_Config.xml"}) {
        // A new kernel for each document keeps the second load from finding prototypes left by the
        // first.
        GameKernel kernel(10);
        EXPECT_TRUE(loadConfig(kernel, doc)) << doc;
        EXPECT_EQ(kernel.findPrototype("grid")->getInt("columns"), 22);
        kernel.destroy();
    }
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

// The editor's document opens with these entries, in this order, with these element kinds.
TEST(EditorDocumentTest, OpensWithTheFixedEntriesInOrder) {
    const EmbeddedFile* file = embedded::config::find("Editor_Config.xml");
    ASSERT_NE(file, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(file->bytes.data(), file->bytes.size()));
    std::vector<std::string> entries;
    for (pugi::xml_node proto : doc.document_element().children("prototype")) {
        std::string classname;
        for (pugi::xml_node e : proto.children()) {
            const std::string name = e.attribute("name").value();
            // The classname entry isn't recorded itself; it becomes the prefix for the entries
            // after it. It must therefore come first in its prototype, or earlier entries would
            // get an empty prefix and the comparison would fail.
            if (name == "classname") {
                classname = e.text().get();
                continue;
            }
            std::string value = e.text().get();
            // An int entry becomes "dog.moveDelayTime:int=200". Bundles and arrays have no text of
            // their own and end after the kind, as in "movable.onMove:bundle".
            entries.push_back(classname + "." + name + ":" + e.name() +
                              (value.empty() ? "" : "=" + value));
        }
        // The count is checked after a whole prototype, so there may be more than 25 entries by
        // then. The resize below cuts the surplus; if the document had fewer, it would pad with
        // empty strings and the comparison would fail.
        if (entries.size() >= 25) break;
    }
    entries.resize(25);
    const std::vector<std::string> expected{
        "grid.columns:int=22",
        "grid.rows:int=17",
        "tile.onActivate:bundle",
        "tile.onDeactivate:bundle",
        "movable.moveDelayTime:int=250",
        "movable.tweenTime:float=320",
        "movable.onMove:bundle",
        "pushBlock.occupiedClassnames:utfStringArray",
        "pushBlock.deathEffect:utfString=pushBlockDeath",
        "pushBlock.moveDelayTime:int=450",
        "pushBlock.tweenTime:float=520",
        "collectible.deathEffect:utfString=collectiblePickup",
        "soundAlarm.soundRange:int=3",
        "lockedDoor.totalUnlockTime:int=1100",
        "lockedDoor.deathEffect:utfString=collectiblePickup",
        "character.occupiedClassnames:utfStringArray",
        "character.totalStartTime:int=2000",
        "character.totalEndTime:int=2000",
        "character.pushMoveDelayTime:int=400",
        "character.pushTweenTime:int=470",
        "character.onMove:bundle",
        "dog.isShort:bool=true",
        "dog.totalActionTime:int=300",
        "dog.moveDelayTime:int=200",
        "dog.tweenTime:int=250",
    };
    EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace tw::test
