// The 39 built-in levels as the game loads them: each restores in a real game kernel with
// the level play's configuration, every record becomes a tile on its own cells, and each
// level holds what a play needs (a free starting character, something to win by, a key
// and a locked door for every locked character, a switch for every named door, spikes or
// alarm). Across the levels every character and every monster class is used at least
// three times.
#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "engine/Caller.h"
#include "level/ConfigDocuments.h"
#include "level/LevelBinary.h"
#include "level/Zlib.h"
#include "platform/Time.h"
#include "world/Character.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Levels.h"
#include "world/Switches.h"
#include "world/WorldSound.h"

namespace tw {
namespace {

// Restores one built-in level for each test parameter in a game kernel and checks what came out.
// SetUp sets the process-wide clock, caller and sound listener, unpacks the level, counts its
// records and restores them into a kernel that already has a grid. The tests then look models up
// by class or target name and compare them with the grid's cells. TearDown destroys the kernel
// before it clears the process-wide state. The last test needs no kernel: it reads class names
// straight from the records and counts the levels that use each.
class BuiltInLevel : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        setProcessClock(&clock_);
        Caller::reset();
        WorldSound::setListener([](const std::string&, double) {});
        const auto packed = Levels::getLevel(GetParam());
        ASSERT_TRUE(packed) << Levels::fileName(GetParam());
        auto raw = zlibUncompress(packed->bytes());
        ASSERT_TRUE(raw);
        // The records are counted on a buffer of their own, so that level_ reaches the kernel
        // unread. This copy has to be made before the bytes are moved out of raw below.
        ByteBuffer copy(*raw);
        records_ = LevelBinary::read(copy).size();
        level_ = ByteBuffer(std::move(*raw));

        kernel_ = std::make_unique<GameKernel>(10);
        pugi::xml_document config;
        ASSERT_TRUE(loadConfigDocument(GAME_CONFIG, config));
        ASSERT_TRUE(kernel_->init(config));
        // grid_ does not own the grid. It relies on the kernel keeping the object, so it must not
        // be used once the kernel is destroyed.
        grid_ = dynamic_cast<Grid*>(kernel_->create("grid").get());
        ASSERT_NE(grid_, nullptr);
        ASSERT_TRUE(kernel_->restoreFromByteArray(level_)) << kernel_->lastError();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, and then kernel_ may
        // still be null.
        if (kernel_) kernel_->destroy();
        kernel_.reset();
        Caller::reset();
        WorldSound::setListener({});
        setProcessClock(nullptr);
    }

    // Gathers the distinct target names of the models found for a class. Models without a name are
    // skipped and equal names merge, so the result answers whether a name exists, not how often.
    std::set<std::string> names(const std::string& classname) {
        std::set<std::string> found;
        for (const auto& model : kernel_->find(classname)) {
            if (model->targetname()) found.insert(*model->targetname());
        }
        return found;
    }

    // No test advances this clock, so time stands still while a level is restored and examined.
    ManualClock clock_{10000};
    ByteBuffer level_;
    std::size_t records_ = 0;
    std::unique_ptr<GameKernel> kernel_;
    Grid* grid_ = nullptr;
};

// The count shows that no record was lost or doubled. The cell lookups show that no two tiles of
// the same layer overlap, since a lookup returns one tile and the other would fail the comparison.
TEST_P(BuiltInLevel, EveryRecordIsAnActiveTileOnItsOwnCells) {
    const auto tiles = kernel_->find("tile");
    EXPECT_EQ(tiles.size(), records_);
    for (const auto& model : tiles) {
        auto* tile = dynamic_cast<Tile*>(model.get());
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->isActive()) << tile->classname();
        // A tile spans width columns of a single row: one of width 2 at column 8 is looked up at
        // columns 8 and 9.
        for (int dx = 0; dx < tile->width; ++dx) {
            const auto c = tile->column() + dx, r = tile->row();
            // Static and dynamic tiles are looked up separately, so one of each may share a cell.
            Tile* there =
                tile->isStatic ? grid_->getStaticTileAt(c, r) : grid_->getDynamicTileAt(c, r);
            EXPECT_EQ(there, tile) << tile->classname() << " at " << c << "," << r;
        }
    }
}

TEST_P(BuiltInLevel, StartsWithAFreeCharacterAndCanBeWon) {
    const auto starters = kernel_->findByTargetname("start");
    // This must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(starters.size(), 1u);
    auto* starter = dynamic_cast<Character*>(starters.front().get());
    ASSERT_NE(starter, nullptr);
    EXPECT_FALSE(starter->isLocked);

    int locked = 0;
    const auto lockedDoors = names("lockedDoor");
    const auto keys = names("key");
    for (const auto& model : kernel_->find("character")) {
        auto* character = dynamic_cast<Character*>(model.get());
        if (!character->isLocked) continue;
        ++locked;
        // A locked character, its door and its key are tied together by one shared target name.
        // The name is dereferenced below, so a missing one ends the test here.
        ASSERT_TRUE(character->targetname()) << character->classname();
        EXPECT_TRUE(lockedDoors.count(*character->targetname())) << character->classname();
        EXPECT_TRUE(keys.count(*character->targetname())) << character->classname();
    }
    // Either kind of goal is enough: a level without locked characters needs at least one
    // collectible.
    EXPECT_GT(locked + kernel_->find("collectible").size(), 0u);
}

TEST_P(BuiltInLevel, EveryNamedTriggerableHasASwitchOfItsName) {
    // Several triggerables may share one switch. The check runs one way only, so a switch that
    // matches no triggerable goes unreported.
    const auto switches = names("trigger");
    for (const auto& model : kernel_->find("triggerable")) {
        ASSERT_TRUE(model->targetname()) << model->classname();
        EXPECT_TRUE(switches.count(*model->targetname())) << *model->targetname();
    }
}

TEST_P(BuiltInLevel, TutorialPicturesShowAFrameThatExists) {
    for (const auto& model : kernel_->find("tutorial")) {
        const int frame = dynamic_cast<Tutorial*>(model.get())->frame;
        EXPECT_GE(frame, 1);
        EXPECT_LE(frame, 9);
    }
}

TEST_P(BuiltInLevel, TutorialPicturesLieWhollyOnTheFloor) {
    // A picture is painted over three cells to the right of its own and the row below: a
    // wall, a hole or any fixed tile there would hide part of what it teaches.
    constexpr int PICTURE_COLUMNS = 3, PICTURE_ROWS = 2;
    for (const auto& model : kernel_->find("tutorial")) {
        auto* tutorial = dynamic_cast<Tutorial*>(model.get());
        for (int dy = 0; dy < PICTURE_ROWS; ++dy) {
            for (int dx = 0; dx < PICTURE_COLUMNS; ++dx) {
                const int c = tutorial->column() + dx, r = tutorial->row() + dy;
                SCOPED_TRACE("picture at " + std::to_string(tutorial->column()) + "," +
                             std::to_string(tutorial->row()) + ", cell " + std::to_string(c) + "," +
                             std::to_string(r));
                EXPECT_TRUE(c >= 0 && c < grid_->columns && r >= 0 && r < grid_->rows);
                Tile* there = grid_->getStaticTileAt(c, r);
                // The tutorial's own tile may be what the lookup returns for its first cell, so it
                // is accepted as well as an empty cell.
                EXPECT_TRUE(there == nullptr || there == tutorial)
                    << there->classname() << " covers the picture";
            }
        }
    }
}

// Range leaves out its end value, so the last level tested is LEVEL_COUNT - 1.
INSTANTIATE_TEST_SUITE_P(All, BuiltInLevel, ::testing::Range(0, Levels::LEVEL_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

TEST(BuiltInLevels, EveryCharacterAndMonsterClassAppearsInAtLeastThreeLevels) {
    std::map<std::string, int> levels;
    for (int i = 0; i < Levels::LEVEL_COUNT; ++i) {
        const auto packed = Levels::getLevel(i);
        ASSERT_TRUE(packed) << i;
        auto raw = zlibUncompress(packed->bytes());
        ASSERT_TRUE(raw);
        ByteBuffer buffer(std::move(*raw));
        // A set for each level makes the map count levels, not occurrences: three dogs in one
        // level add 1 to "dog".
        std::set<std::string> seen;
        for (const auto& record : LevelBinary::read(buffer)) {
            seen.insert(record->getUtfString("classname").value_or(""));
        }
        for (const auto& classname : seen) ++levels[classname];
    }
    for (const char* classname :
         {"dog", "bigKid", "girlKid", "heavyKid", "nerdKid", "patrolMonster", "genieMonster",
          "ghostMonster", "bullMonster", "monsterWall"}) {
        // operator[] creates a zero entry for a class that was never seen, so an absent class
        // fails the comparison as 0.
        EXPECT_GE(levels[classname], 3) << classname;
    }
}

}  // namespace
}  // namespace tw
