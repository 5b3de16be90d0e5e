/*
 * Covers the queries of the grid model, which answers from a static and a dynamic layer that
 * placed tiles join according to their kind. Tiles are placed through the fixture, then looked up
 * by cell, row, column or range, and a path search runs over a small drawn map. Results are
 * compared with their order, because callers receive tiles in scan order and not in the order of
 * creation.
 */
#include <gtest/gtest.h>

#include "WorldFixture.h"

namespace tw::test {
namespace {

class GridModelTest : public WorldFixture {};

TEST_F(GridModelTest, ConfiguredSizeAndTilesJoinTheirLayers) {
    EXPECT_EQ(grid->columns, 22);
    EXPECT_EQ(grid->rows, 17);
    EXPECT_TRUE(grid->isValid(21, 16));
    EXPECT_FALSE(grid->isValid(22, 0));
    auto* wall = place("wall", 3, 4);
    auto* block = place("pushBlock", 3, 4);
    EXPECT_EQ(grid->getStaticTileAt(3, 4), wall);
    EXPECT_EQ(grid->getDynamicTileAt(3, 4), block);
    // Both layers have a tile in this cell and the static one is returned first; the block shows
    // up here once the wall is removed.
    EXPECT_EQ(grid->getTileAt(3, 4), wall);
    EXPECT_EQ(grid->getValue(3, 4), 1);
    EXPECT_EQ(grid->getValue(0, 0), 0);
    kernel->remove(wall);
    EXPECT_EQ(grid->getTileAt(3, 4), block);
    kernel->remove(block);
    EXPECT_EQ(grid->getTileAt(3, 4), nullptr);
    EXPECT_FALSE(grid->isOccupied(3, 4));
}

TEST_F(GridModelTest, OutOfRangeArgumentsAreHarmless) {
    const auto minusOne = static_cast<std::uint32_t>(-1);
    EXPECT_FALSE(grid->isValid(minusOne, 0));
    EXPECT_EQ(grid->getTileAt(minusOne, 0), nullptr);
    EXPECT_EQ(grid->getValue(0, minusOne), -1);
    EXPECT_TRUE(grid->getTilesInRange(minusOne, 0).empty());
    EXPECT_TRUE(grid->getDynamicTilesInColumn(22).empty());
    EXPECT_FALSE(grid->isWithinRange(minusOne, 0, {"wall"}));
}

TEST_F(GridModelTest, RangeSquareIsClippedAndScannedColumnByColumn) {
    for (std::uint32_t c = 0; c < 5; ++c) {
        for (std::uint32_t r = 0; r < 5; ++r) place("pushBlock", c, r);
    }
    // The square is cut at the grid's edge: range 1 around (0, 0) leaves columns and rows 0 to 1,
    // so 4 tiles, and range 3 leaves 4 by 4. Around (2, 2) nothing is cut and 3 by 3 remain.
    EXPECT_EQ(grid->getTilesInRange(0, 0, 1).size(), 4u);
    EXPECT_EQ(grid->getTilesInRange(0, 0, 3).size(), 16u);
    EXPECT_EQ(grid->getTilesInRange(2, 2, 1).size(), 9u);
    // With the last argument true the dynamic layer is left out, so the push blocks aren't found.
    EXPECT_TRUE(grid->getTilesInRange(0, 0, 1, true).empty());
    const auto tiles = grid->getTilesInRange(1, 1, 1);
    ASSERT_EQ(tiles.size(), 9u);
    EXPECT_EQ(tiles[0]->column(), 0u);
    EXPECT_EQ(tiles[0]->row(), 0u);
    EXPECT_EQ(tiles[1]->row(), 1u);
    // Indices 0 to 2 are column 0 with rows 0 to 2, so index 3 is the top of column 1.
    EXPECT_EQ(tiles[3]->column(), 1u);
    EXPECT_EQ(tiles[3]->row(), 0u);
}

TEST_F(GridModelTest, RowColumnAndWallRangeQueries) {
    auto* a = place("pushBlock", 5, 2);
    auto* b = place("pushBlock", 1, 2);
    auto* c = place("pushBlock", 1, 7);
    // b comes first because of its smaller column, although a was placed earlier.
    EXPECT_EQ(grid->getDynamicTilesInRow(2), (std::vector<Tile*>{b, a}));
    EXPECT_EQ(grid->getDynamicTilesInColumn(1), (std::vector<Tile*>{b, c}));

    auto* wall = place("monsterWall", 10, 10);
    EXPECT_EQ(grid->getStaticTileAt(11, 10), wall);
    auto* left = place("pushBlock", 7, 10);
    auto* right = place("pushBlock", 14, 10);
    auto* far = place("pushBlock", 15, 10);
    // The wall covers columns 10 and 11, and the range counts from its edges: 10 - 3 = 7 and 11 +
    // 3 = 14 are inside, 15 is not.
    EXPECT_EQ(grid->getDynamicTilesInRangeOfTile(*wall, 3), (std::vector<Tile*>{left, right}));
    (void)far;
    EXPECT_TRUE(grid->isWithinRange(9, 10, {"monsterWall"}, 1, true));
    EXPECT_FALSE(grid->isWithinRange(9, 10, {"avatar"}, 1, true));  // exact names only
}

TEST_F(GridModelTest, PathSearchUsesTheCallersTest) {
    build({
        "..#..",
        "..#..",
        ".....",
    });
    // Which cells may be entered is decided by this callback. The shortest way goes two down, four
    // right and two up, which is 8 steps and 9 cells with both ends counted; a diagonal step would
    // make it shorter.
    auto path = grid->aStar2(0, 0, 4, 0, [this](std::uint32_t c, std::uint32_t r) {
        return grid->getStaticTileAt(c, r) == nullptr;
    });
    ASSERT_TRUE(path);
    EXPECT_EQ(path->front(), (GridPoint{0, 0}));
    EXPECT_EQ(path->back(), (GridPoint{4, 0}));
    EXPECT_EQ(path->size(), 9u);
}

}  // namespace
}  // namespace tw::test
