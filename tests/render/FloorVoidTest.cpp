// The void outside the rooms: which cells the floor renderer leaves dark, and that the floor
// inside the rooms is drawn exactly as it was before there was a void.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "level/Zlib.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/system/Random.h"
#include "render/GridRenderer.h"
#include "render/TileRenderer.h"
#include "world/FixedTiles.h"
#include "world/Levels.h"

namespace tw::test {
namespace {

constexpr int COLUMNS = 22;
constexpr int ROWS = 17;
constexpr std::uint64_t SEED = 41;

// A level picture: '#' wall, a letter or '*' a tile, ',' an empty cell that must be void,
// '.' an empty cell that must keep its floor. Cells the picture leaves out are empty and
// must be void when `restIsVoid`, floor otherwise.
struct VoidCase {
    std::string name;
    std::vector<std::string> picture;
    bool restIsVoid = false;
};

void PrintTo(const VoidCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<std::string> splitDownTheMiddle() {
    // A wall from the top edge to the bottom one: the left part holds the dog, the right part
    // nothing.
    std::vector<std::string> rows(ROWS, "...#" + std::string(COLUMNS - 4, ','));
    rows[2][1] = 'd';
    return rows;
}

const std::vector<VoidCase> CASES = {
    {"RoomWithACharacterFloatsInTheVoid",
     {",,,,,,,",
      ",#####,",
      ",#.d.#,",
      ",#...#,",
      ",#####,"},
     true},
    {"EmptyClosedRoomIsStillARoom",
     {",,,,,",
      ",###,",
      ",#.#,",
      ",###,"},
     true},
    {"CharacterInTheOpenKeepsTheFloorThere",
     {".......",
      ".#####.",
      ".#...#..d",
      ".#####."},
     false},
    {"RoomWithAGapIsOpenToTheBorder",
     {".......",
      ".##.##.",
      ".#.d.#.",
      ".#####."},
     false},
    {"PickupInTheOpenKeepsTheFloorThere",
     {".......",
      ".#####.",
      ".#.d.#.",
      ".#####.",
      "..*"},
     false},
    {"MonsterInTheOpenKeepsTheFloorThere",
     {".......",
      ".#####.",
      ".#.d.#.",
      ".#####.",
      "...........M"},
     false},
    {"EmptyGridIsAllFloor", {}, false},
    {"WallsThatEncloseNothingLeaveTheFloor",
     {"..........",
      "..######..",
      ".........."},
     false},
    {"EachBorderRegionIsJudgedOnItsOwn", splitDownTheMiddle(), false},
};

class FloorVoidTest : public RenderFixture {
  protected:
    void SetUp() override {
        // Seeded before the grid is made: the floor takes its numbers at activation.
        seedRandom(SEED);
        RenderFixture::SetUp();
    }

    void build(const std::vector<std::string>& picture) {
        const std::map<char, std::string> legend = {
            {'#', "wall"}, {'d', "dog"}, {'M', "patrolMonster"}, {'*', "collectible"}};
        for (std::uint32_t r = 0; r < picture.size(); ++r) {
            for (std::uint32_t c = 0; c < picture[r].size(); ++c) {
                auto it = legend.find(picture[r][c]);
                if (it != legend.end()) place(it->second, c, r);
            }
        }
    }

    GridRenderer* floorRenderer() const { return rendererOf<GridRenderer>(grid); }

    bool isVoid(int column, int row) const {
        const auto& mask = floorRenderer()->voidMask();
        return mask.at(std::size_t(column) * ROWS + row);
    }

    // The floor as it was drawn before the void: every cell from the same numbers.
    static std::shared_ptr<BitmapData> floorBefore() {
        seedRandom(SEED);
        return GridRenderer::drawFloor(COLUMNS, ROWS, Assets::createBitmapData("TileBitmap"));
    }

    // Cells of the floor that differ from the reference in some pixel.
    static std::vector<bool> changedCells(const BitmapData& floor, const BitmapData& reference) {
        std::vector<bool> changed(COLUMNS * ROWS, false);
        for (int y = 0; y < floor.height(); ++y) {
            for (int x = 0; x < floor.width(); ++x) {
                if (floor.getPixel32(x, y) != reference.getPixel32(x, y)) {
                    changed[(x / TileRenderer::TILE_WIDTH) * ROWS + y / TileRenderer::TILE_HEIGHT] = true;
                }
            }
        }
        return changed;
    }
};

class FloorVoidCaseTest : public FloorVoidTest, public ::testing::WithParamInterface<VoidCase> {
  protected:
    void TestBody() override {}
};

TEST_P(FloorVoidCaseTest, VoidCellsAreTheEmptyBorderRegions) {
    const VoidCase& c = GetParam();
    build(c.picture);
    ASSERT_FALSE(floorRenderer()->painted());
    frame();
    ASSERT_TRUE(floorRenderer()->painted());
    ASSERT_EQ(floorRenderer()->voidMask().size(), std::size_t(COLUMNS * ROWS));
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            const bool inPicture =
                row < int(c.picture.size()) && column < int(c.picture[row].size());
            const char cell = inPicture ? c.picture[row][column] : (c.restIsVoid ? ',' : '.');
            EXPECT_EQ(isVoid(column, row), cell == ',')
                << "cell (" << column << ", " << row << ") '" << cell << "'";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorVoidCaseTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return info.param.name; });

TEST_F(FloorVoidTest, VoidIsDarkAndEveryOtherCellIsTheFloorOfBefore) {
    build(CASES.front().picture);
    frame();
    const auto reference = floorBefore();
    const BitmapData& floor = *floorRenderer()->bitmap();
    const std::vector<bool> changed = changedCells(floor, *reference);
    int voidCells = 0;
    for (int column = 0; column < COLUMNS; ++column) {
        for (int row = 0; row < ROWS; ++row) {
            EXPECT_EQ(changed[column * ROWS + row], isVoid(column, row))
                << "cell (" << column << ", " << row << ")";
            if (!isVoid(column, row)) continue;
            ++voidCells;
            // Darker than any floor: the floor's blue never falls this low.
            const int x = column * TileRenderer::TILE_WIDTH, y = row * TileRenderer::TILE_HEIGHT;
            for (const auto& [dx, dy] : {std::pair{0, 0}, {15, 15}, {29, 29}}) {
                const std::uint32_t p = floor.getPixel32(x + dx, y + dy);
                EXPECT_LE(p & 0xFF, 0x40u) << "cell (" << column << ", " << row << ")";
                EXPECT_GT(reference->getPixel32(x + dx, y + dy) & 0xFF, 0x60u);
            }
        }
    }
    EXPECT_EQ(voidCells, COLUMNS * ROWS - 5 * 4);
    // Deeper away from the rooms than beside them.
    const auto brightness = [&](int column, int row) {
        const std::uint32_t p = floor.getPixel32(column * 30 + 15, row * 30 + 15);
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
    };
    EXPECT_GT(brightness(6, 2), brightness(20, 15) + 20);
}

TEST_F(FloorVoidTest, GridWithoutVoidIsTheFloorOfBeforeEverywhere) {
    build(CASES[2].picture);  // the character in the open
    frame();
    const auto reference = floorBefore();
    const std::vector<bool> changed = changedCells(*floorRenderer()->bitmap(), *reference);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 0);
}

TEST_F(FloorVoidTest, PictureIsMadeOnceAndKeptWhenTilesMoveLater) {
    build(CASES.front().picture);
    frame();
    const std::uint32_t before = floorRenderer()->bitmap()->getPixel32(10 * 30 + 15, 10 * 30 + 15);
    // A character appearing in the void afterwards does not turn it back into floor.
    place("dog", 10, 10);
    frames(3);
    EXPECT_TRUE(isVoid(10, 10));
    EXPECT_EQ(floorRenderer()->bitmap()->getPixel32(10 * 30 + 15, 10 * 30 + 15), before);
}

TEST_F(FloorVoidTest, AGridBeingEditedKeepsItsFloorEverywhere) {
    build(CASES.front().picture);
    floorRenderer()->keepFloor();
    frame();
    const auto reference = floorBefore();
    const std::vector<bool> changed = changedCells(*floorRenderer()->bitmap(), *reference);
    EXPECT_EQ(std::count(changed.begin(), changed.end(), true), 0);
    const auto& mask = floorRenderer()->voidMask();
    EXPECT_EQ(std::count(mask.begin(), mask.end(), true), 0);
}

// Built-in levels: no void cell holds a tile or opens onto a cell of a room, the level with
// full walls has none, and levels that write only the walls touching a room have some.
class BuiltInFloorTest : public FloorVoidTest, public ::testing::WithParamInterface<int> {
  protected:
    void TestBody() override {}
};

TEST_P(BuiltInFloorTest, VoidIsEmptyAndBoundedByWallsOrTheBorder) {
    const int index = GetParam();
    ASSERT_NO_FATAL_FAILURE(restoreBuiltIn(index));
    frame();
    const auto isWall = [&](int column, int row) {
        return dynamic_cast<const Wall*>(grid->getStaticTileAt(column, row)) != nullptr;
    };
    int voidCells = 0;
    for (int column = 0; column < COLUMNS; ++column) {
        for (int row = 0; row < ROWS; ++row) {
            if (!isVoid(column, row)) continue;
            ++voidCells;
            EXPECT_EQ(grid->getTileAt(column, row), nullptr)
                << "level " << index << " cell (" << column << ", " << row << ")";
            for (const auto& [c, r] : {std::pair{column - 1, row}, {column + 1, row},
                                       {column, row - 1}, {column, row + 1}}) {
                if (c < 0 || r < 0 || c >= COLUMNS || r >= ROWS) continue;
                EXPECT_TRUE(isVoid(c, r) || isWall(c, r))
                    << "level " << index << " void (" << column << ", " << row
                    << ") opens onto (" << c << ", " << r << ")";
            }
        }
    }
    if (index == 32) {
        EXPECT_EQ(voidCells, 0);  // its walls run round the whole grid
    }
    if (index == 5 || index == 12) {
        EXPECT_GT(voidCells, 0) << "level " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInFloorTest, ::testing::Range(0, Levels::LEVEL_COUNT));

}  // namespace
}  // namespace tw::test
