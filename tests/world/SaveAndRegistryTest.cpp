/*
 * Checks how models are saved and restored, and what the class registry answers about classnames
 * and their bases. The single-tile tests write to a Bundle or fill one by hand; the last test
 * carries a whole level from one kernel to another as bytes. Restoring by hand keeps to one order:
 * create the model without adding it, restore it, then add it, so that the grid receives it at its
 * restored position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "WorldFixture.h"

namespace tw::test {
namespace {

// Returning a set makes comparisons independent of key order, and an unexpected key fails a test
// just as a missing one does.
std::set<std::string> keysOf(const Bundle& b) {
    auto keys = b.getAllKeys();
    return {keys.begin(), keys.end()};
}

class SaveAndRegistryTest : public WorldFixture {};

TEST_F(SaveAndRegistryTest, TileSavesHoldOnlyTheirLevelKeys) {
    auto* wall = place("wall", 3, 4);
    Bundle save;
    wall->save(save);
    EXPECT_EQ(keysOf(save), (std::set<std::string>{"classname", "x", "y", "rotation"}));
    // The position is stored as a double although the tile was placed by whole cell numbers.
    EXPECT_EQ(save.getType("x"), DataType::DOUBLE);
    EXPECT_EQ(save.getDouble("y"), 4);

    auto* dog = place<Dog>("dog", 1, 1, std::string("dog"));
    Bundle dogSave;
    dog->save(dogSave);
    // The dog's targetname is saved because it was given one, unlike the wall's, and there is no
    // rotation key.
    EXPECT_EQ(keysOf(dogSave),
              (std::set<std::string>{"classname", "targetname", "x", "y", "isLocked"}));

    auto* door = place<Door>("door", 2, 2, std::string("T"));
    Bundle doorSave;
    door->save(doorSave);
    EXPECT_TRUE(doorSave.getAllKeys().size() == 7u) << doorSave.toString();
    EXPECT_TRUE(doorSave.getType("isAnd") == DataType::BOOL);
    EXPECT_FALSE(kernel->findFirst("grid")->isSavable());
}

TEST_F(SaveAndRegistryTest, PositionsReadFromIntegersAndFromColumnAndRow) {
    // Both forms name the cell (6, 2), once as integer x and y and once as column and row.
    for (const char* form : {"xy-int", "column-row"}) {
        Bundle save;
        save.putUtfString("classname", std::string("wall"));
        if (std::string(form) == "xy-int") {
            save.putInt("x", 6);
            save.putInt("y", 2);
        } else {
            save.putInt("column", 6);
            save.putInt("row", 2);
        }
        ModelPtr model = kernel->create("wall", std::nullopt, nullptr, false);
        model->restore(save);
        kernel->add(model);
        EXPECT_EQ(grid->getStaticTileAt(6, 2), model.get()) << form;
        // Clearing the cell lets the second form be checked against its own tile.
        kernel->remove(model.get());
    }
}

// Level files can hold any double: positions that are no number or too large for a cell
// put the tile off the grid, and such a rotation faces right, without undefined casts.
TEST_F(SaveAndRegistryTest, PositionsAndRotationsThatAreNoCellLeaveTheTileOffTheGrid) {
    // The last value is three times 2^32, which a conversion that wraps at 32 bits would turn into
    // column 0, a valid cell.
    const double values[] = {NAN, INFINITY, -INFINITY, 1e300, -1e300, 4294967296.0 * 3};
    for (double value : values) {
        Bundle save;
        save.putUtfString("classname", std::string("wall"));
        save.putDouble("x", value);
        // Row 3 is valid, so the column alone has to put the tile off the grid.
        save.putDouble("y", 3);
        save.putDouble("rotation", value);
        ModelPtr model = kernel->create("wall", std::nullopt, nullptr, false);
        model->restore(save);
        kernel->add(model);
        auto* tile = dynamic_cast<Tile*>(model.get());
        ASSERT_NE(tile, nullptr);
        EXPECT_FALSE(grid->isValid(tile->column(), tile->row())) << value;
        EXPECT_EQ(tile->facing(), 0) << value;
        kernel->remove(model.get());
    }
}

TEST_F(SaveAndRegistryTest, AllGameClassesAreRegisteredWithTheirBases) {
    const auto defined = Kernel::getDefinedClassnames();
    // This count must be changed whenever a game class is registered or dropped.
    EXPECT_EQ(defined.size(), 38u);
    // The tree starts with the class itself and climbs base by base to "model".
    EXPECT_EQ(Kernel::getClassnameTree("dog"),
              (std::vector<std::string>{"dog", "character", "avatar", "movable", "tile", "entity",
                                        "prop", "model"}));
    EXPECT_EQ(Kernel::getClassnameTree("ghostMonster"),
              (std::vector<std::string>{"ghostMonster", "chaseMonster", "monster", "avatar",
                                        "movable", "tile", "entity", "prop", "model"}));
    // Classes that serve as a base, such as chaseMonster for ghostMonster and character for dog,
    // are left out of the top-level names.
    const auto top = Kernel::getDefinedTopLevelClassnames();
    auto has = [&](const char* n) { return std::find(top.begin(), top.end(), n) != top.end(); };
    EXPECT_TRUE(has("genieMonster"));
    EXPECT_TRUE(has("grid"));
    EXPECT_TRUE(has("effect"));
    EXPECT_FALSE(has("chaseMonster"));
    EXPECT_FALSE(has("character"));
    auto names = Kernel::getPropertyNames("pushBlock");
    EXPECT_NE(std::find(names.begin(), names.end(), "rotation"), names.end());
    names = Kernel::getPropertyNames("dog");
    EXPECT_EQ(std::find(names.begin(), names.end(), "rotation"), names.end());
    EXPECT_FALSE(Kernel::getPropertyDef("dog", "id"));
    auto onActivate = Kernel::getPropertyDef("wall", "onActivate");
    ASSERT_TRUE(onActivate);
    EXPECT_TRUE(onActivate->prototype);
    EXPECT_FALSE(onActivate->save);
}

TEST_F(SaveAndRegistryTest, SearchesForMonsterDoNotFindTheMonsterWall) {
    place("monsterWall", 2, 2);
    place("patrolMonster", 5, 5);
    // Placing the wall adds an avatar but no monster, so the search cannot be matching on the
    // start of a classname.
    EXPECT_EQ(kernel->find("monster").size(), 1u);
    EXPECT_EQ(kernel->find("avatar").size(), 2u);
}

}  // namespace
}  // namespace tw::test

namespace tw::test {
namespace {

class LevelRoundTripTest : public WorldFixture {};

TEST_F(LevelRoundTripTest, ALevelSavedAndRestoredKeepsItsTiles) {
    place<Door>("door", 4, 4, std::string("T"), [](Door& d) {
        d.setIsOn(true);
        d.isAnd = false;
    });
    place<Collectible>("collectible", 5, 4, std::nullopt, [](Collectible& c) { c.frame = 9; });
    place<PatrolMonster>("patrolMonster", 6, 4, std::nullopt, [](PatrolMonster& m) {
        m.patrolType = PatrolMonster::BACK_FORTH;
        m.setRotation(UP);
    });
    place<Dog>("dog", 7, 4, std::string("start"), [](Dog& d) { d.isLocked = true; });
    place("monsterWall", 8, 6);
    ByteBufferPtr bytes = kernel->saveAsByteArray();
    ASSERT_TRUE(bytes);

    GameKernel other(10);
    ASSERT_TRUE(loadConfig(other));
    // The grid is not savable, so the receiving kernel needs its own before the tiles are
    // restored.
    ModelPtr otherGrid = other.create("grid");
    ASSERT_TRUE(other.restoreFromByteArray(*bytes)) << other.lastError();
    auto* g = dynamic_cast<Grid*>(otherGrid.get());
    auto* door = dynamic_cast<Door*>(g->getStaticTileAt(4, 4));
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->isOn());
    EXPECT_FALSE(door->isAnd);
    EXPECT_EQ(dynamic_cast<Collectible*>(g->getStaticTileAt(5, 4))->frame, 9);
    auto* monster = dynamic_cast<PatrolMonster*>(g->getDynamicTileAt(6, 4));
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->patrolType, PatrolMonster::BACK_FORTH);
    EXPECT_EQ(monster->facing(), UP);
    auto* dog = dynamic_cast<Dog*>(g->getDynamicTileAt(7, 4));
    ASSERT_NE(dog, nullptr);
    EXPECT_TRUE(dog->isLocked);
    // A dog's save has neither a rotation nor a delay, so this facing and the 200 below must come
    // from the receiving side.
    EXPECT_EQ(dog->facing(), DOWN);
    EXPECT_EQ(dog->moveDelayTime, 200);
    // The monster wall was placed at (8, 6), yet the cell to its right is filled as well.
    EXPECT_NE(g->getStaticTileAt(9, 6), nullptr);
    // TearDown destroys the fixture's kernel, not this one.
    other.destroy();
}

}  // namespace
}  // namespace tw::test
