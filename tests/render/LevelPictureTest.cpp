/*
 * Places or restores whole levels in the fixture's kernel, lets frames run so that the renderers
 * attach their graphics to the camera, and has a Compositor draw the stage into an 800 x 550
 * image. One hand-made level is checked by pixels at known cells. The built-in levels are checked
 * once for a graphic behind every renderer and once for how strongly tiles stand out from the
 * walls. Pixel positions rest on the view's place at (120, 20) and on cells of 30 pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "level/Zlib.h"
#include "platform/display/Compositor.h"
#include "platform/system/Random.h"
#include "render/AvatarRenderer.h"
#include "world/Character.h"
#include "world/Levels.h"
#include "world/Switches.h"

namespace tw::test {
namespace {

class LevelPictureTest : public RenderFixture {
  protected:
    // Puts one tile on the grid for each character found in the legend, with the string index as
    // column and the line index as row. A character without an entry, such as '.', leaves its cell
    // empty.
    void build(const std::vector<std::string>& picture) {
        const std::map<char, std::string> legend = {
            {'#', "wall"},          {'B', "pushBlock"},    {'O', "hole"},
            {'P', "pressurePlate"}, {'^', "floorSpikes"},  {'T', "tunnel"},
            {'|', "bars"},          {'*', "collectible"},  {'S', "spikes"},
            {'D', "door"},          {'W', "wire"},         {'M', "patrolMonster"},
            {'G', "genieMonster"},  {'H', "ghostMonster"}, {'X', "bullMonster"},
            {'d', "dog"},           {'b', "bigKid"},       {'g', "girlKid"},
            {'h', "heavyKid"},      {'n', "nerdKid"},      {'k', "key"},
            {'L', "lockedDoor"},    {'E', "powerSource"},  {'A', "soundAlarm"},
            {'R', "soundTrigger"},  {'w', "brokenWire"},   {'V', "monsterWall"},
            {'t', "tutorial"}};
        for (std::uint32_t r = 0; r < picture.size(); ++r) {
            for (std::uint32_t c = 0; c < picture[r].size(); ++c) {
                auto it = legend.find(picture[r][c]);
                if (it != legend.end()) place(it->second, c, r);
            }
        }
    }
    // Reads the middle of a cell in stage coordinates: cell (5, 13) is sampled at x = 120 + 150 +
    // 15 = 285 and y = 20 + 390 + 15 = 425. This holds only while the camera is neither scrolled
    // nor scaled.
    std::uint32_t pixelOfCell(const Image& image, int column, int row) const {
        return image.pixel(120 + column * 30 + 15, 20 + row * 30 + 15);
    }
};

TEST_F(LevelPictureTest, SmallLevelDrawsEveryTileOnItsCell) {
    seedRandom(3);
    build({
        "######################",
        "#.........#..........#",
        "#.d.b.g.h.n..*.*.k...#",
        "#.........#..........#",
        "#..B..P...D...O..^...#",
        "#.........#..........#",
        "#..EWWWWWWw...L..A.R.#",
        "#.........#..........#",
        "#..M...G...H...X.....#",
        "#.........#..........#",
        "#..T..|..S...V.......#",
        "#.........#..........#",
        "#..t.................#",
        "#.........#..........#",
        "#.........#..........#",
        "#.........#..........#",
        "######################",
    });
    auto* dog = kernel->findFirstByClassname("dog").get();
    rendererOf<CharacterRenderer>(static_cast<Prop*>(dog))->showSelect();
    frames(10);
    // The picture places 116 tiles, 83 of them walls, so a total above 100 cannot be reached if a
    // large share of them is missing from the view.
    EXPECT_GT(view->totalInView(), 100);

    Compositor compositor;
    stage->setBackgroundColor(0x202020);
    const Image& image = compositor.render(*stage, 800, 550);
    const std::string path = std::string(TW_BUILD_DIR) + "/render-level.png";
    ASSERT_TRUE(image.writePng(path));

    // Empty floor is blue; walls, characters and monsters are drawn over it on their cells.
    const std::uint32_t floor = pixelOfCell(image, 5, 13);
    EXPECT_GT(floor & 0xFF, (floor >> 16) & 0xFF);
    // By the picture these pairs of column and row are a wall, the dog, the bigKid, the
    // patrolMonster, the bullMonster and the pushBlock.
    for (auto [column, row] : {std::pair{0, 0}, std::pair{2, 2}, std::pair{4, 2}, std::pair{3, 8},
                               std::pair{15, 8}, std::pair{3, 4}}) {
        EXPECT_NE(pixelOfCell(image, column, row), floor) << column << "," << row;
    }
    // Outside the view the stage background shows.
    EXPECT_EQ(image.pixel(60, 300), 0xFF202020u);

    // The overlay: bounds outlines and the debug text of one tile, mid-slide of the girl.
    auto* girl = static_cast<Prop*>(kernel->findFirstByClassname("girlKid").get());
    auto* key = static_cast<Prop*>(kernel->findFirstByClassname("key").get());
    rendererOf(key)->showDebug = true;
    view->showBounds = true;
    ASSERT_TRUE(dynamic_cast<Character*>(girl)->moveDown());
    frames(6);
    const Image& overlay = compositor.render(*stage, 800, 550);
    ASSERT_TRUE(overlay.writePng(std::string(TW_BUILD_DIR) + "/render-level-overlay.png"));
    // The view rectangle in yellow along the top edge, a white outline around the key.
    EXPECT_EQ(overlay.pixel(120 + 300, 20) & 0xFFFFFF00u, 0xFFFFFF00u);
    // The key is at (17, 2), so its cell starts at x = 120 + 510 and y = 20 + 60. The sample at
    // (645, 80) is the middle of the cell's top edge, where the outline runs.
    EXPECT_EQ(overlay.pixel(120 + 17 * 30 + 15, 20 + 2 * 30), 0xFFFFFFFFu);
}

class BuiltInLevelPictureTest : public RenderFixture, public ::testing::WithParamInterface<int> {
  protected:
    void TestBody() override {}
};

// Every built-in level draws with a graphic for every renderer, each shown in the view.
TEST_P(BuiltInLevelPictureTest, EveryRendererHasItsGraphicInTheView) {
    const int index = GetParam();
    // An ASSERT inside restoreBuiltIn only leaves that helper, so this wrapper is what stops the
    // test when a level cannot be restored.
    ASSERT_NO_FATAL_FAILURE(restoreBuiltIn(index));
    frames(10);
    int shown = 0;
    for (const auto& renderer : kernel->renderManager()->renderers()) {
        auto* drawn = dynamic_cast<DisplayObjectRenderer*>(renderer.get());
        ASSERT_NE(drawn, nullptr);
        const std::string name = drawn->prop() ? drawn->prop()->classname() : "?";
        ASSERT_NE(drawn->displayObject(), nullptr) << name;
        EXPECT_TRUE(drawn->isInView(view.get())) << name;
        EXPECT_EQ(drawn->displayObject()->parent(), &view->camera()) << name;
        ++shown;
    }
    // Each renderer was counted once above, so equal totals also rule out extra graphics that the
    // view counts without a renderer behind them.
    EXPECT_EQ(view->totalInView(), shown);
    if (index == 12) {
        Compositor compositor;
        ASSERT_TRUE(compositor.render(*stage, 800, 550)
                        .writePng(std::string(TW_BUILD_DIR) + "/render-level12.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInLevelPictureTest, ::testing::Range(0, Levels::LEVEL_COUNT));

// The walls are the calm backdrop of a level: in a greyscale copy of a built-in level, the
// characters and the tiles a player works with (switches, doors, pickups, blocks, holes)
// must each show more local contrast than the walls. Local contrast is the spread (standard
// deviation) of the luma over a cell, averaged over the cells of each kind.
class CalmWallsTest : public RenderFixture, public ::testing::WithParamInterface<int> {
  protected:
    // The values index the sum and count arrays of the test below, which have four slots, so a new
    // kind needs larger arrays.
    enum Kind { WALL, CHARACTER, INTERACTIVE, OTHER };

    // Sorts a tile by its class name. Names in neither set, such as monsters, tunnels, bars and
    // plain wires, become OTHER and take no part in the comparison.
    static Kind kindOf(const std::string& classname) {
        static const std::set<std::string> characters = {"dog", "bigKid", "girlKid", "heavyKid",
                                                         "nerdKid"};
        static const std::set<std::string> interactive = {
            "door",         "pressurePlate", "floorSpikes", "soundAlarm",
            "soundTrigger", "brokenWire",    "lockedDoor",  "key",
            "collectible",  "pushBlock",     "hole",        "powerSource"};
        if (classname == "wall") return WALL;
        if (characters.count(classname)) return CHARACTER;
        if (interactive.count(classname)) return INTERACTIVE;
        return OTHER;
    }

    // The spread of the luma over the stage pixels of a cell; negative off the picture.
    double contrastOfCell(const Image& image, std::uint32_t column, std::uint32_t row) const {
        // Mapping both corners through the camera accounts for scrolling and scaling. Rounding the
        // start up and the end down leaves out pixels that the cell only partly covers, which
        // would mix in its neighbours.
        const Point a = view->camera().localToGlobal({column * 30.0, row * 30.0});
        const Point b = view->camera().localToGlobal({(column + 1) * 30.0, (row + 1) * 30.0});
        const int x0 = int(std::ceil(a.x)), y0 = int(std::ceil(a.y));
        const int x1 = int(std::floor(b.x)), y1 = int(std::floor(b.y));
        // A cell must lie wholly inside the view, from (120, 20) to (780, 530). The result -1
        // cannot be mistaken for a spread, since a standard deviation is zero or more.
        if (x0 < 120 || y0 < 20 || x1 > 120 + 660 || y1 > 20 + 510 || x1 <= x0 || y1 <= y0)
            return -1;
        double sum = 0, squares = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = image.pixel(x, y);
                const double luma =
                    0.2126 * ((p >> 16) & 0xFF) + 0.7152 * ((p >> 8) & 0xFF) + 0.0722 * (p & 0xFF);
                sum += luma;
                squares += luma * luma;
                ++n;
            }
        }
        const double mean = sum / n;
        // The variance is the mean of the squares minus the square of the mean. With half the
        // pixels at 0 and half at 100 that is 5000 - 2500 = 2500, a spread of 50. In an even cell
        // rounding can push the difference just below zero, and the clamp keeps sqrt from
        // returning NaN.
        return std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
};

TEST_P(CalmWallsTest, CharactersAndInteractiveTilesStandOutMoreThanTheWalls) {
    const int index = GetParam();
    ASSERT_NO_FATAL_FAILURE(restoreBuiltIn(index));
    // past the characters' arrival, so every one stands in full on its cell
    frames(150);
    Compositor compositor;
    const Image& image = compositor.render(*stage, 800, 550);
    double sum[4] = {0, 0, 0, 0};
    int count[4] = {0, 0, 0, 0};
    for (const auto& renderer : kernel->renderManager()->renderers()) {
        const auto* tile = dynamic_cast<const Tile*>(renderer->prop());
        if (!tile) continue;
        const Kind kind = kindOf(tile->classname());
        if (kind == OTHER) continue;
        const double contrast = contrastOfCell(image, tile->column(), tile->row());
        // A tile outside the view adds neither to the sum nor to the count, so it cannot drag the
        // mean down.
        if (contrast < 0) continue;
        sum[kind] += contrast;
        ++count[kind];
    }
    ASSERT_GT(count[WALL], 0);
    const double walls = sum[WALL] / count[WALL];
    std::printf("level %2d: walls %5.1f (%d cells)", index + 1, walls, count[WALL]);
    for (Kind kind : {CHARACTER, INTERACTIVE}) {
        // A level may hold no tile of a kind; it is then skipped rather than divided by zero.
        if (count[kind] == 0) continue;
        const double mean = sum[kind] / count[kind];
        std::printf(", %s %5.1f (%d)", kind == CHARACTER ? "characters" : "interactive", mean,
                    count[kind]);
        EXPECT_GT(mean, walls) << (kind == CHARACTER ? "characters" : "interactive tiles");
    }
    std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(Levels, CalmWallsTest, ::testing::Range(0, Levels::LEVEL_COUNT));

}  // namespace
}  // namespace tw::test
