/*
 * Checks box queries and exact-shape queries against vector shapes, stroked lines, SVG art and
 * bitmaps. The last argument picks the kind: false asks about the bounding box, true about what is
 * drawn, though a bitmap keeps answering by its box until alpha testing is turned on. hitTestPoint
 * takes stage coordinates and so passes through the parents' transforms, while hitTestLocal takes
 * the object's own.
 */
#include <gtest/gtest.h>

#include "platform/assets/SvgArt.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"

namespace tw {
namespace {

TEST(HitTest, BoxAndShapeOfAVectorCircle) {
    auto stage = std::make_shared<Stage>();
    auto parent = std::make_shared<Sprite>();
    parent->setPosition(100, 0);
    parent->setScale(2);
    auto circle = std::make_shared<Shape>();
    circle->graphics().beginFill(0x00FF00);
    circle->graphics().drawCircle(25, 25, 25);  // box 0..50 locally, 100..200 on the stage
    parent->addChild(circle);
    stage->addChild(parent);

    struct Case {
        double x, y;
        bool box, shape;
    };
    // Stage points map to the circle by subtracting 100 from x and halving both. So (104, 4)
    // becomes (2, 2), inside the box but about 32.5 from the centre, beyond the radius of 25.
    const Case cases[] = {
        {150, 50, true, true},    // centre
        {104, 4, true, false},    // box corner, off the circle
        {199, 50, true, true},    // right edge of the circle
        {201, 50, false, false},  // outside
        {50, 50, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(circle->hitTestPoint(c.x, c.y, false), c.box) << c.x << "," << c.y;
        EXPECT_EQ(circle->hitTestPoint(c.x, c.y, true), c.shape) << c.x << "," << c.y;
        EXPECT_EQ(parent->hitTestPoint(c.x, c.y, true), c.shape) << "containers test children";
    }
    circle->setVisible(false);
    EXPECT_TRUE(circle->hitTestPoint(150, 50, true)) << "a point query ignores visibility";
}

TEST(HitTest, StrokedLinesAreHitAlongTheLine) {
    Shape line;
    line.graphics().lineStyle(4, 0xFFFFFF);
    line.graphics().moveTo(0, 0);
    line.graphics().lineTo(100, 0);
    EXPECT_TRUE(line.hitTestLocal({50, 1}, true));
    EXPECT_FALSE(line.hitTestLocal({50, 10}, true));
    // A stroke of 4 reaches 2 to either side and past both ends, so the box runs from -2 to 102.
    EXPECT_EQ(line.contentBounds(), (Rect{-2, -2, 104, 4}));
}

TEST(HitTest, SvgArtIsHitOnItsDrawnPixels) {
    std::string error;
    auto doc = SvgDocument::loadFile(TW_TEST_DATA_DIR "/assets/graphics/tiles.svg", &error);
    ASSERT_NE(doc, nullptr) << error;
    auto pair = std::make_shared<VectorArt>(doc, "pair");
    // The art's box starts at x = 60, so the points below use those coordinates.
    EXPECT_EQ(pair->bounds(), (Rect{60, 0, 30, 30}));
    SvgArt art(pair);
    EXPECT_TRUE(art.hitTestLocal({65, 5}, true));
    EXPECT_FALSE(art.hitTestLocal({75, 15}, true)) << "the gap between the two squares";
    EXPECT_TRUE(art.hitTestLocal({75, 15}, false)) << "but inside the box";
}

TEST(HitTest, BitmapsAreHitByTheirBoxUnlessAskedForAlpha) {
    auto data = std::make_shared<BitmapData>(10, 10, true, 0);
    data->setPixel32(2, 2, 0xFFFFFFFF);
    Bitmap bitmap(data);
    EXPECT_TRUE(bitmap.hitTestLocal({5, 5}, true));
    bitmap.setHitByAlpha(true);
    EXPECT_FALSE(bitmap.hitTestLocal({5, 5}, true));
    // This falls within pixel (2, 2), the one opaque pixel.
    EXPECT_TRUE(bitmap.hitTestLocal({2.5, 2.5}, true));
    EXPECT_FALSE(bitmap.hitTestLocal({11, 5}, false));
}

}  // namespace
}  // namespace tw
