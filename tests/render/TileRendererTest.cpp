/*
 * Places single tiles and effects in the fixture's kernel and checks what their renderers show of
 * the model: position, layer, clip frame or label, debug text and the life of the graphic. A plain
 * frame() moves the clock 20 ms while the kernel steps every 100 ms, so tests that wait for a
 * model step pass a longer time or run several frames. Checks made without any frame rely on the
 * renderer reacting at activation or to an event. The wall quarter and floor tint tests call
 * static functions and need no kernel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "debug/Debug.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"
#include "platform/system/Random.h"
#include "render/EffectRenderer.h"
#include "render/GridRenderer.h"
#include "render/TileRenderer.h"
#include "world/Effect.h"
#include "world/FixedTiles.h"
#include "world/Monsters.h"
#include "world/Movable.h"
#include "world/Switches.h"

namespace tw::test {
namespace {

class TileRendererTest : public RenderFixture {};

TEST_F(TileRendererTest, TileGraphicSitsOnItsCellUnrotated) {
    // place() cannot deduce its tile type from a bare lambda, so the lambda is wrapped in
    // std::function here; calls that name the type, such as place<Door>, may pass one directly.
    auto* wall = place("wall", 3, 4, std::function<void(Tile&)>([](Tile& t) { t.setRotation(2); }));
    frame();
    auto* r = rendererOf(wall);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->displayObject(), nullptr);
    // Column 3 and row 4 times 30 pixels give (90, 120); the model's rotation of 2 does not reach
    // the graphic.
    EXPECT_DOUBLE_EQ(r->displayObject()->x(), 90);
    EXPECT_DOUBLE_EQ(r->displayObject()->y(), 120);
    EXPECT_DOUBLE_EQ(r->displayObject()->rotation(), 0);
    EXPECT_EQ(r->bounds(), (Rect{90, 120, 30, 30}));
    EXPECT_EQ(r->displayObject()->parent(), &view->camera());
    EXPECT_TRUE(r->displayObject()->cacheAsBitmap());
}

TEST_F(TileRendererTest, MonsterWallIsTwoCellsWideAndShowsWhatIsNear) {
    auto* wall = place<MonsterWall>("monsterWall", 4, 4);
    frame();
    EXPECT_EQ(rendererOf(wall)->bounds(), (Rect{120, 120, 60, 30}));
    struct Case {
        bool near, heavy;
        int frame;
    };
    // A heavy character decides the frame whether or not the other flag is set. The last case goes
    // back to frame 1, so an earlier frame does not stick.
    for (const Case& c :
         {Case{true, false, 2}, Case{true, true, 3}, Case{false, true, 3}, Case{false, false, 1}}) {
        wall->isCharacterNear = c.near;
        wall->isHeavyCharacterNear = c.heavy;
        frame();
        EXPECT_EQ(frameOf(wall), c.frame) << c.near << c.heavy;
    }
}

TEST_F(TileRendererTest, DoorFramesFollowOrientationAndOpenDoorsSink) {
    struct Case {
        int rotation;
        bool open;
        int frame;
        int layer;
    };
    // Rotations 0 and 2 share frames 1 and 2, rotations 1 and 3 share frames 3 and 4; being open
    // picks the second of the pair and drops the layer from 0 to -90.
    const Case cases[] = {{0, false, 1, 0}, {0, true, 2, -90}, {2, false, 1, 0}, {2, true, 2, -90},
                          {1, false, 3, 0}, {1, true, 4, -90}, {3, false, 3, 0}, {3, true, 4, -90}};
    for (const Case& c : cases) {
        auto* door = place<Door>("door", 2 + c.rotation * 2 + c.open, 2,
                                 [&](Door& d) { d.setRotation(c.rotation); });
        door->setIsOn(c.open);
        frame();
        EXPECT_EQ(frameOf(door), c.frame) << c.rotation << c.open;
        EXPECT_EQ(rendererOf(door)->layer(), c.layer) << c.rotation << c.open;
    }
}

TEST_F(TileRendererTest, SwitchesShowTheirStateAtOnce) {
    auto* plate = place<PressurePlate>("pressurePlate", 1, 1);
    auto* spikes = place<FloorSpikes>("floorSpikes", 3, 1);
    EXPECT_EQ(frameOf(plate), 1);
    EXPECT_EQ(rendererOf(plate)->layer(), -90);
    plate->turnOn();  // no frame needed: the renderer hears "onTrigger"
    spikes->turnOn();
    EXPECT_EQ(frameOf(plate), 2);
    EXPECT_EQ(frameOf(spikes), 2);
    plate->turnOff();
    EXPECT_EQ(frameOf(plate), 1);
    EXPECT_EQ(frameOf(spikes), 2);
}

TEST_F(TileRendererTest, SwitchAlreadyOnAtActivationShowsFrameTwo) {
    // The alarm is switched on while inactive and no frame runs, so the picture must be right from
    // activation on.
    auto* alarm = place<SoundAlarm>("soundAlarm", 5, 5, [](SoundAlarm& a) { a.setIsOn(true); });
    EXPECT_EQ(frameOf(alarm), 2);
}

TEST_F(TileRendererTest, WireShapeFollowsConnectingNeighbours) {
    struct Case {
        std::string sides;  // of R, L, U, D
        int frame;
    };
    // The letters name the sides on which another wire is placed. One neighbour already gives a
    // straight piece, so R, L and RL share frame 1 while U, D and UD share frame 2.
    const Case cases[] = {{"RLUD", 11}, {"RLU", 10}, {"LUD", 9}, {"RLD", 8}, {"RUD", 7},
                          {"LU", 6},    {"LD", 5},   {"RD", 4},  {"RU", 3},  {"U", 2},
                          {"D", 2},     {"UD", 2},   {"R", 1},   {"L", 1},   {"RL", 1}};
    std::uint32_t column = 1;
    for (const Case& c : cases) {
        // The running column is folded into rows of 20 cells, four rows apart, so that one case's
        // neighbours do not touch another's centre wire. Column 19 gives cell (19, 1), column 22
        // gives cell (2, 5).
        const std::uint32_t row = 1 + (column / 20) * 4, col = column % 20;
        auto* wire = place("wire", col, row);
        for (char side : c.sides) {
            if (side == 'R') place("wire", col + 1, row);
            if (side == 'L') place("wire", col - 1, row);
            if (side == 'U') place("wire", col, row - 1);
            if (side == 'D') place("wire", col, row + 1);
        }
        frames(2, 100);
        EXPECT_EQ(frameOf(wire), c.frame) << c.sides;
        column += 3;
        // Skips columns 0 and 1 after a wrap, as column 0 has no room for a left neighbour: 40
        // becomes 42, which is cell (2, 9).
        if (column % 20 < 2) column += 2;
    }
}

TEST_F(TileRendererTest, WireJoinsSwitchesAndPowerButNotWalls) {
    struct Case {
        std::string neighbour;
        int frame;  // with the neighbour above the wire
    };
    // With the neighbour above, a joined wire turns upright, frame 2, and one that ignores it
    // shows frame 1.
    const Case cases[] = {{"door", 2},        {"pressurePlate", 2}, {"powerSource", 2},
                          {"soundAlarm", 2},  {"lockedDoor", 2},    {"wall", 1},
                          {"collectible", 1}, {"pushBlock", 1}};
    std::uint32_t column = 1;
    for (const Case& c : cases) {
        auto* wire = place("wire", column, 5);
        place(c.neighbour, column, 4);
        frames(2, 100);
        EXPECT_EQ(frameOf(wire), c.frame) << c.neighbour;
        column += 2;
    }
}

// A wire that has joined nothing yet shows frame 1, as the test before shows, but one that loses
// its last neighbour stays on frame 2.
TEST_F(TileRendererTest, WireWithoutNeighboursKeepsItsShape) {
    auto* wire = place("wire", 5, 5);
    auto* above = place("wire", 5, 4);
    frames(2, 100);
    ASSERT_EQ(frameOf(wire), 2);
    kernel->remove(above);
    frames(2, 100);
    EXPECT_EQ(frameOf(wire), 2);
}

TEST(WallQuarterTest, EachQuarterReadsItsSideItsRowAndItsCorner) {
    struct Case {
        bool side, across, corner;
        WallRenderer::Quarter quarter;
    };
    // These are all eight combinations. The corner matters only when side and across are both set,
    // where it separates INNER from INSIDE.
    const Case cases[] = {{false, false, false, WallRenderer::OUTER},
                          {false, false, true, WallRenderer::OUTER},
                          {true, false, false, WallRenderer::ALONG_ROW},
                          {true, false, true, WallRenderer::ALONG_ROW},
                          {false, true, false, WallRenderer::ALONG_COLUMN},
                          {false, true, true, WallRenderer::ALONG_COLUMN},
                          {true, true, false, WallRenderer::INNER},
                          {true, true, true, WallRenderer::INSIDE}};
    for (const Case& c : cases) {
        EXPECT_EQ(WallRenderer::quarter(c.side, c.across, c.corner), c.quarter)
            << c.side << c.across << c.corner;
    }
}

// Walls drawn from this map ('#' a wall), each checked against the label of its look.
TEST_F(TileRendererTest, WallsJoinTheWallsAroundThem) {
    const std::vector<std::string> map = {
        ".........",  //
        ".#.###...",  //
        "...#.#.##",  //
        "...###.#.",  //
        ".........",
    };
    struct Case {
        std::uint32_t column, row;
        std::string label;
    };
    // The digits stand for the top-left, top-right, bottom-left and bottom-right quarter. 0 has no
    // wall on either side, 1 continues along the row, 2 along the column, and 3 continues both
    // ways around an open corner. For (3, 1) the walls to the right and below with an empty
    // diagonal give 0, 1, 2, 3.
    const Case cases[] = {
        {1, 1, "w0000"},  // alone
        {3, 1, "w0123"},  // the top-left corner of a ring, open inside
        {4, 1, "w1111"},  // the ring's top, open above and below
        {3, 2, "w2222"},  // the ring's left side
        {5, 3, "w3210"},  // the ring's bottom-right corner, open inside
        {7, 2, "w0123"},  // an L: on to the right and down, its inner corner open
        {8, 2, "w1010"},  // the L's right end
        {7, 3, "w2200"},  // the L's foot
    };
    std::vector<std::vector<Tile*>> walls(map.size(), std::vector<Tile*>(map[0].size(), nullptr));
    for (std::uint32_t row = 0; row < map.size(); ++row) {
        for (std::uint32_t column = 0; column < map[row].size(); ++column) {
            // The map is shifted by one cell each way, so map position (3, 1) is grid cell (4, 2).
            // The pointers stay indexed by map position, which the cases use.
            if (map[row][column] == '#') walls[row][column] = place("wall", column + 1, row + 1);
        }
    }
    frames(2, 100);
    for (const Case& c : cases) {
        const MovieClip* mc = clipOf(walls[c.row][c.column]);
        ASSERT_NE(mc, nullptr);
        EXPECT_EQ(mc->currentFrameLabel(), c.label) << c.column << "," << c.row;
    }
}

TEST_F(TileRendererTest, AWallThatLosesItsNeighbourStandsAloneAgain) {
    auto* wall = place("wall", 4, 4);
    auto* right = place("wall", 5, 4);
    auto* below = place("wall", 4, 5);
    auto* corner = place("wall", 5, 5);
    frames(2, 100);
    // In a full 2 x 2 block the bottom-right quarter is surrounded, digit 4. Removing the diagonal
    // wall turns it into 3, and removing the other two brings the lone look back.
    ASSERT_EQ(clipOf(wall)->currentFrameLabel(), "w0124");
    kernel->remove(corner);
    frames(2, 100);
    EXPECT_EQ(clipOf(wall)->currentFrameLabel(), "w0123");
    kernel->remove(right);
    kernel->remove(below);
    frames(2, 100);
    EXPECT_EQ(clipOf(wall)->currentFrameLabel(), "w0000");
}

TEST_F(TileRendererTest, WallsDoNotJoinOtherStoneOrTheGridsEdge) {
    auto* edge = place("wall", 0, 0);
    auto* wall = place("wall", 6, 6);
    place("tunnel", 7, 6);
    place("lockedDoor", 6, 7);
    // A monster wall is two cells wide, so from column 4 it reaches column 5 and touches the wall
    // at column 6.
    place("monsterWall", 4, 6);
    frames(2, 100);
    EXPECT_EQ(clipOf(edge)->currentFrameLabel(), "w0000");
    EXPECT_EQ(clipOf(wall)->currentFrameLabel(), "w0000");
}

TEST_F(TileRendererTest, HoleShowsTheLastVictimWithAPicture) {
    auto* hole = place<Hole>("hole", 5, 5);
    struct Case {
        std::string victim;
        int frame;
    };
    // The order matters: a pushBlock leaves the frame alone, so it shows 1 at the start but 4
    // after the dog.
    const Case cases[] = {{"pushBlock", 1}, {"patrolMonster", 1}, {"nerdKid", 3},
                          {"dog", 4},       {"pushBlock", 4},     {"bullMonster", 2},
                          {"girlKid", 5},   {"bigKid", 6},        {"heavyKid", 7}};
    for (const Case& c : cases) {
        // The victim is not added to the kernel; the hole's output is fired by hand and the
        // renderer must answer without a frame.
        ModelPtr victim = kernel->create(c.victim, std::nullopt, nullptr, false);
        hole->fireOutput("killedSomething", victim.get());
        EXPECT_EQ(frameOf(hole), c.frame) << c.victim;
    }
}

TEST_F(TileRendererTest, CollectibleAndTutorialShowTheModelsFrame) {
    auto* gem = place<Collectible>("collectible", 1, 1, [](Collectible& c) { c.frame = 7; });
    auto* picture = place<Tutorial>("tutorial", 2, 1, [](Tutorial& t) { t.frame = 4; });
    frame();
    EXPECT_EQ(frameOf(gem), 7);
    EXPECT_EQ(frameOf(picture), 4);
    EXPECT_EQ(rendererOf(picture)->layer(), -95);
}

TEST_F(TileRendererTest, PushBlockFrameStaysMovingUntilItsSlideEnds) {
    auto* block = place<PushBlock>("pushBlock", 5, 5);
    frame();
    EXPECT_EQ(frameOf(block), 1);
    block->isCharacterNear = true;
    frame();
    EXPECT_EQ(frameOf(block), 2);

    ASSERT_TRUE(block->moveRight());
    const auto graphic = rendererOf(block)->displayObject();
    frame();
    EXPECT_EQ(frameOf(block), 3);
    // The lock holds 500 ms (five steps of 100), the slide 520 ms after the last restart.
    double lastX = graphic->x();
    while (block->movingh) {
        frame();
        EXPECT_EQ(frameOf(block), 3);
        EXPECT_GE(graphic->x(), lastX);
        lastX = graphic->x();
    }
    EXPECT_LT(graphic->x(), 180);
    frames(5);
    EXPECT_EQ(frameOf(block), 3);  // still sliding with the flags clear
    // 30 frames are 600 ms, longer than the whole slide from x = 150 to 180. The block then shows
    // frame 2 and not 1, because isCharacterNear is still set.
    frames(30);
    EXPECT_DOUBLE_EQ(graphic->x(), 180);
    EXPECT_EQ(frameOf(block), 2);
}

TEST_F(TileRendererTest, DebugTextListsTheModel) {
    auto* wall = place("wall", 3, 4);
    auto* r = rendererOf(wall);
    r->showDebug = true;
    frame();
    ASSERT_NE(r->debugInfo(), nullptr);
    const std::string expected =
        "cls=wall\nid=" + std::to_string(wall->id()) + "\nx=3.0\ny=4.0\nr=0.0";
    EXPECT_EQ(r->debugInfo()->text(), expected);
    EXPECT_EQ(r->debugInfo()->parent(), &view->camera());
    EXPECT_DOUBLE_EQ(r->debugInfo()->x(), 90);
    EXPECT_NEAR(r->debugInfo()->y(), 120 - r->debugInfo()->textHeight() - 5, 1e-9);

    wall->setTargetname(std::string("gate"));
    frame();
    EXPECT_EQ(r->debugInfo()->text().find("cls=wall\ntgt=gate\nid="), 0u);

    r->showDebug = false;
    // Holding the field keeps it alive after the renderer lets go, so its missing parent can be
    // checked.
    const auto field = r->debugInfo();
    frame();
    EXPECT_EQ(r->debugInfo(), nullptr);
    EXPECT_EQ(field->parent(), nullptr);
}

TEST_F(TileRendererTest, SharedSwitchShowsEveryRenderersDebugText) {
    auto* a = place("wall", 1, 1);
    auto* b = place("key", 2, 1);
    // The static switch covers renderers whose own showDebug was not set; the fixture's TearDown
    // clears it for the next test.
    DisplayObjectRenderer::showDebugInfo = true;
    frame();
    EXPECT_NE(rendererOf(a)->debugInfo(), nullptr);
    EXPECT_NE(rendererOf(b)->debugInfo(), nullptr);
    DisplayObjectRenderer::showDebugInfo = false;
    frame();
    EXPECT_EQ(rendererOf(a)->debugInfo(), nullptr);
}

TEST_F(TileRendererTest, EffectPlaysOnceAndEnds) {
    ModelPtr effect = Effect::make(kernel.get(), "collectiblePickup", 2, 3);
    ASSERT_NE(effect, nullptr);
    auto* r = rendererOf<EffectRenderer>(static_cast<Prop*>(effect.get()));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->layer(), 10);
    frame();
    const auto graphic = r->displayObject();
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->parent(), &view->camera());
    EXPECT_DOUBLE_EQ(graphic->x(), 60);
    EXPECT_DOUBLE_EQ(graphic->y(), 90);
    // This local hides the fixture's frames() in this scope. The limit of 100 ends the loop if the
    // effect does not die, and 42 ms is just over one frame at 24 a second.
    int frames = 0;
    while (!effect->isDead() && frames < 100) {
        frame(42);
        ++frames;
    }
    EXPECT_TRUE(effect->isDead());
    EXPECT_GE(frames, 10);  // twelve frames at 24 a second
    frame(100);             // the next model pass removes it
    EXPECT_EQ(kernel->findByID(effect->id()), nullptr);
    EXPECT_EQ(graphic->parent(), nullptr);
}

TEST_F(TileRendererTest, EffectWithUnknownGraphicLogsAndDisappears) {
    auto prototype = std::make_shared<Bundle>();
    prototype->putUtfString("classname", std::string("effect"));
    prototype->putUtfString("targetname", std::string("bogus"));
    prototype->putUtfString("graphicClass", std::string("NoSuchEffect"));
    ASSERT_TRUE(kernel->addPrototype(prototype));
    std::vector<std::string> lines;
    // The writer captures a local vector by reference, so it must not stay installed when the test
    // returns; Debug::reset() follows right after the one call that should log.
    Debug::setOutputWriter([&](const std::string& line) { lines.push_back(line); });
    ModelPtr effect = Effect::make(kernel.get(), "bogus", 1, 1);
    Debug::reset();
    ASSERT_NE(effect, nullptr);
    bool logged = false;
    for (const auto& line : lines) {
        logged |= line.find("ERROR:") != std::string::npos &&
                  line.find(
                      "Failed to initialized EffectRenderer. Graphic 'NoSuchEffect' does "
                      "not exist.") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    EXPECT_TRUE(effect->isDead());
    frame(100);
    EXPECT_EQ(kernel->findByID(effect->id()), nullptr);
}

TEST_F(TileRendererTest, EffectWithoutGraphicClassHasNoRenderer) {
    auto prototype = std::make_shared<Bundle>();
    prototype->putUtfString("classname", std::string("effect"));
    prototype->putUtfString("targetname", std::string("blank"));
    ASSERT_TRUE(kernel->addPrototype(prototype));
    // A missing graphicClass gives no renderer at all, while an unknown one gives a dead effect.
    ModelPtr effect = Effect::make(kernel.get(), "blank", 1, 1);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(static_cast<Prop*>(effect.get())->renderer(), nullptr);
}

TEST_F(TileRendererTest, DestroyedRendererLeavesNoGraphicBehind) {
    auto* wall = place("wall", 1, 1);
    frame();
    auto graphic = rendererOf(wall)->displayObject();
    ASSERT_EQ(graphic->parent(), &view->camera());
    wall->destroy();  // while active and shown
    EXPECT_EQ(graphic->parent(), nullptr);
    frame();
}

// ---- The floor ----

TEST_F(TileRendererTest, FloorCoversTheGridBelowEverything) {
    auto* r = rendererOf<GridRenderer>(grid);
    ASSERT_NE(r, nullptr);
    // No frame has run, so the bitmap exists as soon as the grid is active. Its size is 22 x 30 by
    // 17 x 30 pixels.
    ASSERT_NE(r->bitmap(), nullptr);
    EXPECT_EQ(r->bitmap()->width(), 660);
    EXPECT_EQ(r->bitmap()->height(), 510);
    EXPECT_FALSE(r->bitmap()->transparent());
    EXPECT_EQ(r->layer(), -100);
    EXPECT_EQ(r->bounds(), (Rect{0, 0, 660, 510}));
}

TEST(FloorTest, TintsAreTheFloorBlueHalvedAndHalfLightened) {
    // Halving a channel and moving it halfway to 255 give results about 128 apart, which is why
    // the two colours differ by 0x80 in each channel.
    EXPECT_EQ(GridRenderer::darken(GridRenderer::FLOOR_BLUE), 0x012D71u);
    EXPECT_EQ(GridRenderer::lighten(GridRenderer::FLOOR_BLUE), 0x81ADF1u);
}

TEST(FloorTest, EachCellIsTintedByOneOfTheTwoBluesByLessThanAFifth) {
    seedRandom(7);
    // Every channel of the plain tile is 128, so a difference in the centre of a cell comes from
    // its tint.
    auto tile = std::make_shared<BitmapData>(30, 30, false, 0xFF808080);
    auto floor = GridRenderer::drawFloor(22, 17, tile);
    ASSERT_EQ(floor->width(), 660);
    int dark = 0, light = 0;
    double maxAmount = 0;
    for (int column = 0; column < 22; ++column) {
        for (int row = 0; row < 17; ++row) {
            const std::uint32_t p = floor->getPixel32(column * 30 + 15, row * 30 + 15);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // 128 (1 - a) + tint a: the amount is read from the channel the tint moves most.
            const bool isDark = r < 128;
            const std::uint32_t tint = isDark ? 0x012D71 : 0x81ADF1;
            // Solves the blend for a: a dark cell with r = 115 gives (115 - 128) / (1 - 128) =
            // 0.10, a light one with b = 150 gives 22 / 113 = 0.19.
            const int far = isDark ? r : b;
            const int farTint = isDark ? 0x01 : 0xF1;
            const double a = (far - 128.0) / (farTint - 128.0);
            // One colour step is 0.008 to 0.009 of the amount, so the margin of 0.01 absorbs
            // rounding to whole values.
            EXPECT_GE(a, -0.01);
            EXPECT_LT(a, 0.2 + 0.01);
            EXPECT_NEAR(r, 128 * (1 - a) + ((tint >> 16) & 0xFF) * a, 1.5);
            EXPECT_NEAR(g, 128 * (1 - a) + ((tint >> 8) & 0xFF) * a, 1.5);
            EXPECT_NEAR(b, 128 * (1 - a) + (tint & 0xFF) * a, 1.5);
            (isDark ? dark : light)++;
            maxAmount = std::max(maxAmount, a);
        }
    }
    // Of the 374 cells each tint must take more than a third, and some amount must come near the
    // limit of 0.2.
    EXPECT_GT(dark, 130);
    EXPECT_GT(light, 130);
    EXPECT_GT(maxAmount, 0.15);
    // The bevel darkens the bottom-right edge of a cell a little, never the centre.
    seedRandom(7);
    // The same seed repeats the same numbers, so the first cell's centre must match.
    auto again = GridRenderer::drawFloor(22, 17, tile);
    EXPECT_EQ(again->getPixel32(15, 15), floor->getPixel32(15, 15));
}

}  // namespace
}  // namespace tw::test
