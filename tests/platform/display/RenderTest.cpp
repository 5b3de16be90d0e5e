/*
 * Renders small display trees through a Compositor and checks chosen pixels of the image, and also
 * draws into BitmapData directly. The fixture keeps one stage and one compositor for a test, and
 * draw() renders that stage at a given output size; the default of 800 by 550 shows it one to one.
 * Many tests draw, change one property and draw again, so what the compositor and the art keep
 * between renders is tested as well. Blended values are compared with a tolerance or a bound where
 * rounding may shift them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/assets/SvgArt.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Compositor.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace tw {
namespace {

// Pixels read back carry alpha in the top byte, while fill colours are given without it: a fill of
// 0xFF0000 is read back as RED.
constexpr std::uint32_t BLACK = 0xFF000000, RED = 0xFFFF0000, BLUE = 0xFF0000FF;

std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(rgb);
    s->graphics().drawRect(0, 0, w, h);
    s->setPosition(x, y);
    return s;
}

// A shift of 16 gives red, 8 green and 0 blue.
int channel(std::uint32_t argb, int shift) {
    return int((argb >> shift) & 0xFF);
}

class RenderTest : public ::testing::Test {
  protected:
    // Passes on the compositor's reference without copying, so the tests finish reading one image
    // before they draw the next.
    const Image& draw(int w = 800, int h = 550) { return compositor.render(*stage, w, h); }
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    Compositor compositor;
};

TEST_F(RenderTest, DrawsShapesOverTheBackground) {
    stage->addChild(rect(100, 100, 100, 50, 0xFF0000));
    const Image& img = draw();
    EXPECT_EQ(img.width(), 800);
    EXPECT_EQ(img.height(), 550);
    EXPECT_EQ(img.pixel(150, 125), RED);
    // The rectangle covers columns 100 to 199, so 99 and 200 are the first pixels outside it on
    // either side.
    EXPECT_EQ(img.pixel(99, 125), BLACK);
    EXPECT_EQ(img.pixel(200, 125), BLACK);
    stage->setBackgroundColor(0x336699);
    EXPECT_EQ(draw().pixel(10, 10), 0xFF336699);
}

TEST_F(RenderTest, StretchesTheStageWithIndependentAxes) {
    stage->addChild(rect(100, 100, 100, 50, 0xFF0000));
    // The output is twice as wide and half as high as the stage, so the rectangle lands on x 200
    // to 400 and y 50 to 75. The points lie just inside and outside those edges.
    const Image& img = draw(1600, 275);
    EXPECT_EQ(img.pixel(201, 51), RED);
    EXPECT_EQ(img.pixel(399, 74), RED);
    EXPECT_EQ(img.pixel(150, 60), BLACK);
    EXPECT_EQ(img.pixel(300, 76), BLACK);
}

TEST_F(RenderTest, LaterChildrenCoverEarlierOnes) {
    auto red = rect(0, 0, 50, 50, 0xFF0000), blue = rect(25, 0, 50, 50, 0x0000FF);
    stage->addChild(red);
    stage->addChild(blue);
    EXPECT_EQ(draw().pixel(30, 10), BLUE);
    // Adding a child that is already there moves it to the top, so red now covers blue where they
    // overlap, from 25 to 50.
    stage->addChild(red);
    EXPECT_EQ(draw().pixel(30, 10), RED);
}

TEST_F(RenderTest, AlphaVisibilityAndColourTransformsMultiplyDownTheTree) {
    auto holder = std::make_shared<Sprite>();
    auto red = rect(0, 0, 50, 50, 0xFF0000);
    holder->addChild(red);
    stage->addChild(holder);

    holder->setAlpha(0.5);
    // Half of 255 over a black background gives about 128; a second half on the child brings it to
    // about 64, which shows that the two alphas multiply.
    EXPECT_NEAR(channel(draw().pixel(10, 10), 16), 128, 1);
    red->setAlpha(0.5);
    EXPECT_NEAR(channel(draw().pixel(10, 10), 16), 64, 1);
    red->setAlpha(1);
    holder->setAlpha(1);

    // The transform sits on the holder but recolours the child: red is multiplied by 0 and blue
    // gets 255 added, so pure red turns into pure blue.
    ColorTransform toBlue;
    toBlue.redMultiplier = 0;
    toBlue.blueOffset = 255;
    holder->setColorTransform(toBlue);
    EXPECT_EQ(draw().pixel(10, 10), BLUE);

    ColorTransform grey;
    grey.redMultiplier = grey.greenMultiplier = grey.blueMultiplier = 0.5;
    holder->setColorTransform(grey);
    EXPECT_NEAR(channel(draw().pixel(10, 10), 16), 128, 1);

    holder->setVisible(false);
    EXPECT_EQ(draw().pixel(10, 10), BLACK);
}

TEST_F(RenderTest, GradientsRunFromTheFirstStopToTheLast) {
    auto s = std::make_shared<Shape>();
    GradientFill g;
    g.colors = {0xFF0000, 0x0000FF};
    g.alphas = {1, 1};
    g.ratios = {0, 255};
    g.box = Rect{0, 0, 200, 20};
    s->graphics().beginGradientFill(g);
    s->graphics().drawRect(0, 0, 200, 20);
    stage->addChild(s);
    const Image& img = draw();
    EXPECT_GT(channel(img.pixel(2, 10), 16), 240);
    EXPECT_GT(channel(img.pixel(197, 10), 0), 240);
    // Halfway between the stops red has fallen to about half.
    EXPECT_NEAR(channel(img.pixel(100, 10), 16), 128, 6);
}

TEST_F(RenderTest, RadialGradientIsClearInTheMiddleAndDarkAtTheEdge) {
    auto s = std::make_shared<Shape>();
    GradientFill g;
    g.type = GradientFill::Type::Radial;
    g.colors = {0xFFFFFF, 0xFFFFFF};
    g.alphas = {0, 1};
    // The ratios run from 0 to 255, so 127 keeps the first stop's zero alpha up to about half the
    // radius. The point (500, 275) is 100 of 400 from the centre, a quarter of the way out, and
    // the black background shows through.
    g.ratios = {127, 255};
    g.box = Rect{0, 0, 800, 550};
    s->graphics().beginGradientFill(g);
    s->graphics().drawRect(0, 0, 800, 550);
    stage->addChild(s);
    const Image& img = draw();
    EXPECT_EQ(img.pixel(400, 275), BLACK);
    EXPECT_EQ(img.pixel(500, 275), BLACK) << "inside half the radius";
    EXPECT_GT(channel(img.pixel(2, 2), 16), 250) << "the corners lie beyond the edge";
}

TEST_F(RenderTest, RoundedRectanglesLeaveTheirCornersOut) {
    auto s = std::make_shared<Shape>();
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRoundRect(0, 0, 100, 100, 40);
    stage->addChild(s);
    const Image& img = draw();
    EXPECT_EQ(img.pixel(1, 1), BLACK);
    EXPECT_EQ(img.pixel(50, 1), RED);
    EXPECT_EQ(img.pixel(50, 50), RED);
}

TEST_F(RenderTest, BitmapsDrawTintAndTakeDrawings) {
    auto data = std::make_shared<BitmapData>(20, 10, false, 0x00FF00);
    auto bitmap = std::make_shared<Bitmap>(data);
    bitmap->setPosition(10, 10);
    stage->addChild(bitmap);
    EXPECT_EQ(draw().pixel(15, 15), 0xFF00FF00);

    // A tint of strength 1 replaces the colour altogether, and the rectangle limits it to the left
    // half of the image.
    data->colorTransform(Rect{0, 0, 10, 10}, ColorTransform::tint(0x0000FF, 1));
    EXPECT_EQ(data->getPixel32(2, 2), BLUE);
    EXPECT_EQ(data->getPixel32(15, 2), 0xFF00FF00);
    EXPECT_EQ(draw().pixel(12, 12), BLUE) << "a changed image shows at the next render";

    auto square = rect(0, 0, 5, 5, 0xFF0000);
    square->setPosition(300, 300);  // its own position does not count when drawn into a bitmap
    ColorTransform half = ColorTransform::tint(0xFFFFFF, 0.5);
    // The matrix puts the 5 by 5 square at (12, 2), so (13, 3) is inside and (11, 3) is not. Red
    // tinted half way to white keeps red at 255 and lifts green and blue from 0 to 0x80.
    data->draw(*square, Matrix::translation(12, 2), &half);
    EXPECT_EQ(data->getPixel32(13, 3), 0xFFFF8080);
    EXPECT_EQ(data->getPixel32(11, 3), 0xFF00FF00);
}

TEST_F(RenderTest, TiledFloorCellsWithBevelAndTint) {
    // The floor's way of working: a repeating image in a cell, bevelled, tinted into a bitmap.
    auto tile = std::make_shared<BitmapData>(2, 2, false, 0x808080);
    // One dark pixel in a 2 by 2 image makes the repeat visible: the floor is dark where both
    // coordinates are even, as at (14, 14), and lighter at (15, 14).
    tile->setPixel32(0, 0, 0xFF404040);
    auto cell = std::make_shared<Shape>();
    cell->graphics().beginBitmapFill(tile);
    cell->graphics().drawRect(0, 0, 30, 30);
    BevelFilter bevel;
    bevel.distance = 1;
    bevel.blurX = bevel.blurY = 4;
    bevel.highlightAlpha = 0.1;
    bevel.shadowAlpha = 0.1;
    cell->setFilters({bevel});
    auto floor = std::make_shared<BitmapData>(60, 30, false, 0);
    ColorTransform plain;
    ColorTransform blue = ColorTransform::tint(0x0000FF, 0.5);
    floor->draw(*cell, Matrix::translation(0, 0), &plain);
    floor->draw(*cell, Matrix::translation(30, 0), &blue);
    EXPECT_EQ(floor->getPixel32(14, 14), 0xFF404040) << "the image repeats every 2 pixels";
    EXPECT_EQ(floor->getPixel32(15, 14), 0xFF808080);
    // This is (15, 14) within the second cell, a pixel of 0x80 grey. Half way to blue, red and
    // green drop to 0x40 and blue rises to 0xC0.
    EXPECT_EQ(floor->getPixel32(45, 14), 0xFF4040C0) << "tinted half way to blue";
    // These are columns 1 and 28 of the second cell on an odd row, where the image has the same
    // grey, so the difference comes from the bevel.
    EXPECT_GT(channel(floor->getPixel32(31, 15), 16), channel(floor->getPixel32(58, 15), 16))
        << "the lit left edge is brighter than the shaded right edge";
}

TEST_F(RenderTest, VectorArtIsRasterisedAtTheScaleItIsShown) {
    std::string error;
    auto doc = SvgDocument::loadFile(TW_TEST_DATA_DIR "/assets/graphics/tiles.svg", &error);
    ASSERT_NE(doc, nullptr) << error;
    // One VectorArt is shared by the three SvgArt objects, so its raster cache serves them all.
    auto art = std::make_shared<VectorArt>(doc, "red");
    for (int i = 0; i < 3; ++i) {
        auto tile = std::make_shared<SvgArt>(art);
        tile->setPosition(30.0 * i, 0);
        stage->addChild(tile);
    }
    const Image& one = draw();
    EXPECT_EQ(one.pixel(0, 0), RED);
    EXPECT_EQ(one.pixel(89, 29), RED);
    EXPECT_EQ(one.pixel(90, 10), BLACK);
    EXPECT_EQ(art->cachedScales(), 1u) << "tiles of one art share one raster";

    const Image& two = draw(1600, 1100);
    EXPECT_EQ(two.pixel(179, 59), RED) << "edges stay sharp at 2x";
    EXPECT_EQ(two.pixel(180, 59), BLACK);
    // Drawing at 2x adds a second raster beside the first, and drawing again at that size must
    // reuse it.
    EXPECT_EQ(art->cachedScales(), 2u);
    draw(1600, 1100);
    EXPECT_EQ(art->cachedScales(), 2u);
}

TEST_F(RenderTest, GlowAndBlurReachBeyondTheShape) {
    auto s = rect(100, 100, 50, 50, 0xFFFFFF);
    stage->addChild(s);
    // This pixel lies 3 to the left of the shape; it is checked without a filter first, so any
    // light found there later comes from the filter.
    EXPECT_EQ(draw().pixel(97, 125), BLACK);
    GlowFilter glow;
    glow.color = 0xFF0000;
    glow.blurX = glow.blurY = 10;
    glow.strength = 2;
    s->setFilters({glow});
    const Image& img = draw();
    EXPECT_GT(channel(img.pixel(97, 125), 16), 100);
    EXPECT_EQ(channel(img.pixel(97, 125), 8), 0) << "the glow has the glow's colour";
    EXPECT_EQ(img.pixel(125, 125), 0xFFFFFFFF) << "an outer glow leaves the shape as it is";

    s->setFilters({BlurFilter{10, 10, 2}});
    const Image& blurred = draw();
    // Blur spreads the white outwards and thins it inside the edge: the pixel beyond the shape
    // gains light and the one just within falls short of full white.
    EXPECT_GT(channel(blurred.pixel(97, 125), 0), 10);
    EXPECT_LT(channel(blurred.pixel(101, 125), 0), 250);
}

TEST_F(RenderTest, FilteredObjectsMoveWithoutBeingFilteredAgain) {
    auto cover = rect(0, 0, 100, 100, 0xFFFFFF);
    cover->setFilters({BlurFilter{10, 10, 3}});
    stage->addChild(cover);
    draw();
    EXPECT_EQ(compositor.stats().layersDrawn, 1);
    cover->setY(200);
    const Image& moved = draw();
    // The count covers the latest render alone, so 0 means the filtered layer was taken over from
    // the one before.
    EXPECT_EQ(compositor.stats().layersDrawn, 0) << "only the position changed";
    EXPECT_EQ(moved.pixel(50, 250), 0xFFFFFFFF);
    EXPECT_EQ(moved.pixel(50, 50), BLACK);
    EXPECT_GT(channel(moved.pixel(50, 197), 0), 0) << "the blur moved along";
    cover->setFilters({BlurFilter{4, 4, 1}});
    draw();
    EXPECT_EQ(compositor.stats().layersDrawn, 1) << "a new filter draws the layer again";
}

TEST_F(RenderTest, BevelLightsTheTopLeftAndShadesTheBottomRight) {
    auto s = rect(0, 0, 30, 30, 0x808080);
    BevelFilter bevel;
    bevel.distance = 2;
    bevel.blurX = bevel.blurY = 2;
    s->setFilters({bevel});
    stage->addChild(s);
    const Image& img = draw();
    // The two points lie near the left and right edges, and the grey is 0x80: one must be clearly
    // lighter and the other clearly darker. The middle is out of the bevel's reach and keeps its
    // colour.
    EXPECT_GT(channel(img.pixel(1, 15), 16), 0x90);
    EXPECT_LT(channel(img.pixel(28, 15), 16), 0x70);
    EXPECT_EQ(img.pixel(15, 15), 0xFF808080);
}

TEST_F(RenderTest, TextIsDrawnInItsColour) {
    auto field = std::make_shared<TextField>();
    TextFormat f;
    f.size = 20;
    f.color = 0xFFFFFF;
    field->setFormat(f);
    field->setSize(200, 40);
    field->setText("WWW");
    stage->addChild(field);
    EXPECT_GT(field->textWidth(), 30);
    EXPECT_LT(field->textWidth(), 100);
    double narrow = field->textWidth();
    field->setText("WWWWWW");
    // Twice the letters should be twice as wide, give or take 2 for rounding.
    EXPECT_NEAR(field->textWidth(), 2 * narrow, 2);

    const Image& img = draw();
    int lit = 0;
    // The comparison adds 1 for a lit pixel and 0 otherwise.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) lit += channel(img.pixel(x, y), 16) > 128;
    EXPECT_GT(lit, 50);
    // Column 300 is outside the field, which is 200 wide, so no text may show there.
    for (int y = 0; y < 550; y += 5) EXPECT_EQ(img.pixel(300, y), BLACK);
}

TEST_F(RenderTest, TextAlignmentAndAutoSize) {
    auto field = std::make_shared<TextField>();
    TextFormat f;
    f.size = 16;
    f.color = 0xFFFFFF;
    f.align = TextFormat::Align::Right;
    field->setFormat(f);
    field->setSize(300, 30);
    field->setText("09");
    stage->addChild(field);
    const Image& img = draw();
    // Lit pixels are counted separately for the two halves of the 300 wide field; right alignment
    // has to leave the left half empty.
    int left = 0, right = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            (x < 150 ? left : right) += channel(img.pixel(x, y), 16) > 100;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 10);

    auto sized = std::make_shared<TextField>();
    sized->setSize(10, 10);
    sized->setX(100);
    sized->setAutoSize(TextField::AutoSize::Center);
    sized->setText("a longer line");
    EXPECT_NEAR(sized->fieldWidth(), sized->textWidth() + 4, 1e-9);
    // The field starts at x = 100 with a width of 10, so its centre is 105. Growing to fit the
    // text must widen it to both sides, which moves x.
    EXPECT_NEAR(sized->x() + sized->fieldWidth() / 2, 105, 1e-9) << "the centre stays put";
    sized->setText("two\nlines");
    EXPECT_EQ(sized->numLines(), 2);
    EXPECT_GT(sized->fieldHeight(), 2 * 12);
}

TEST_F(RenderTest, CachedBitmapsFollowTheirContent) {
    auto holder = std::make_shared<Sprite>();
    auto inner = rect(0, 0, 20, 20, 0xFF0000);
    holder->addChild(inner);
    holder->setCacheAsBitmap(true);
    holder->setPosition(10, 10);
    stage->addChild(holder);
    EXPECT_EQ(draw().pixel(15, 15), RED);
    holder->setX(100);
    const Image& moved = draw();
    EXPECT_EQ(moved.pixel(105, 15), RED);
    EXPECT_EQ(moved.pixel(15, 15), BLACK);
    // The change is made to a child inside the cached holder, not to the holder itself, so the
    // cache has to notice changes further down or the old red would still show.
    inner->graphics().clear();
    inner->graphics().beginFill(0x0000FF);
    inner->graphics().drawRect(0, 0, 20, 20);
    EXPECT_EQ(draw().pixel(105, 15), BLUE);
}

TEST_F(RenderTest, WritesPng) {
    stage->addChild(rect(0, 0, 10, 10, 0xFF0000));
    auto path = std::filesystem::temp_directory_path() / "tw_render_test.png";
    EXPECT_TRUE(draw(80, 55).writePng(path.string()));
    EXPECT_GT(std::filesystem::file_size(path), 50u);
    std::filesystem::remove(path);
}

TEST(BitmapDataTest, APixelRowReadsWhatWasDrawnAndWritesWhatIsRead) {
    BitmapData image(4, 3, true, 0xFF000000u);
    image.fillRect(Rect{0, 1, 2, 1}, 0xFF00FF00u);
    // The version is read after the fill, so the increase checked below comes from the later steps
    // and not from fillRect.
    const std::uint64_t before = image.version();
    std::uint32_t* row = image.pixelRow(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0xFF00FF00u);
    EXPECT_EQ(row[2], 0xFF000000u);
    // Writing through the row pointer goes straight into the image without a call such as
    // setPixel32, so markDirty follows to announce the change. The check of (3, 0) makes sure the
    // row above was not touched.
    row[3] = 0xFFFF0000u;
    image.markDirty();
    EXPECT_EQ(image.getPixel32(3, 1), 0xFFFF0000u);
    EXPECT_EQ(image.getPixel32(3, 0), 0xFF000000u);
    EXPECT_GT(image.version(), before);
    // The image has rows 0 to 2, so -1 and 3 are the nearest rows outside it; both give null,
    // which a caller must check before writing.
    EXPECT_EQ(image.pixelRow(-1), nullptr);
    EXPECT_EQ(image.pixelRow(3), nullptr);
}

}  // namespace
}  // namespace tw
