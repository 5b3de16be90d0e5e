#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
    EXPECT_GT(view->totalInView(), 100);

    Compositor compositor;
    stage->setBackgroundColor(0x202020);
    const Image& image = compositor.render(*stage, 800, 550);
    const std::string path = std::string(TW_BUILD_DIR) + "/render-level.png";
    ASSERT_TRUE(image.writePng(path));

    // Empty floor is blue; walls, characters and monsters are drawn over it on their cells.
    const std::uint32_t floor = pixelOfCell(image, 5, 13);
    EXPECT_GT(floor & 0xFF, (floor >> 16) & 0xFF);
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
    EXPECT_EQ(overlay.pixel(120 + 17 * 30 + 15, 20 + 2 * 30), 0xFFFFFFFFu);
}

class BuiltInLevelPictureTest : public RenderFixture, public ::testing::WithParamInterface<int> {
  protected:
    void TestBody() override {}
};

// Every built-in level draws with a graphic for every renderer, each shown in the view.
TEST_P(BuiltInLevelPictureTest, EveryRendererHasItsGraphicInTheView) {
    const int index = GetParam();
    ByteBufferPtr compressed = Levels::getLevel(index);
    if (!compressed) GTEST_SKIP() << "level " << index << " is not built in";
    auto bytes = zlibUncompress(compressed->bytes());
    ASSERT_TRUE(bytes);
    ByteBuffer buffer(std::move(*bytes));
    ASSERT_TRUE(kernel->restoreFromByteArray(buffer)) << kernel->lastError();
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
    EXPECT_EQ(view->totalInView(), shown);
    if (index == 12) {
        Compositor compositor;
        ASSERT_TRUE(compositor.render(*stage, 800, 550)
                        .writePng(std::string(TW_BUILD_DIR) + "/render-level12.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInLevelPictureTest, ::testing::Range(0, Levels::LEVEL_COUNT));

}  // namespace
}  // namespace tw::test
