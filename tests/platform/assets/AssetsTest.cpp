/*
 * Loads a fixture manifest and checks the display objects that Assets builds from it: clips,
 * buttons, text fields and bitmaps. Assets keeps its library in static state, so the fixture
 * resets it around each test and loads it before the body runs. Most tests create an object by
 * name and then move its playhead to see which children each frame shows. Failures are expected to
 * reach stderr, which the tests capture to inspect the message. The last test stands outside the
 * fixture because it looks for the real asset root.
 */
#include "platform/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/assets/SvgArt.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Button.h"
#include "platform/display/Compositor.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace tw {
namespace {

const std::string FIXTURES = TW_TEST_DATA_DIR "/assets/graphics";

class AssetsTest : public ::testing::Test {
  protected:
    // The reset comes first so that nothing left over from earlier use of the static library can
    // influence this test. A failed load ends the test here, before its body could run on an empty
    // library.
    void SetUp() override {
        Assets::reset();
        ASSERT_TRUE(Assets::loadFrom(FIXTURES));
    }
    void TearDown() override { Assets::reset(); }
};

TEST_F(AssetsTest, CreatesClipsWithNumberedAndLabelledFrames) {
    auto door = Assets::createAs<MovieClip>("DoorGraphic");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->totalFrames(), 3);
    EXPECT_EQ(door->currentFrame(), 1);
    EXPECT_TRUE(door->isPlaying()) << "clips of several frames play unless told not to";
    EXPECT_EQ(door->currentFrameLabel(), "closed");
    door->gotoAndStop("open");
    EXPECT_EQ(door->currentFrame(), 2);
    ASSERT_EQ(door->numChildren(), 1);
    // Bounds are in the clip's own coordinates. The art keeps its offset of (35, 5) from the
    // document instead of being moved to the origin.
    EXPECT_EQ(door->bounds(), (Rect{35, 5, 20, 20})) << "art stands where it is in the document";
    door->gotoAndStop(3);
    EXPECT_EQ(door->numChildren(), 0) << "a null art is an empty frame";

    auto other = Assets::createAs<MovieClip>("DoorGraphic");
    EXPECT_NE(other, door) << "every create is a new instance";
    // The first door is on frame 3 by now, so frame 1 here shows that instances do not share a
    // playhead.
    EXPECT_EQ(other->currentFrame(), 1);
}

TEST_F(AssetsTest, NamedChildrenAndTheirFrameRanges) {
    auto hero = Assets::createAs<MovieClip>("HeroGraphic");
    ASSERT_NE(hero, nullptr);
    EXPECT_FALSE(hero->isPlaying());
    auto mark = hero->getChild<MovieClip>("mark_mc");
    ASSERT_NE(mark, nullptr);
    EXPECT_DOUBLE_EQ(mark->x(), 15);
    EXPECT_DOUBLE_EQ(mark->y(), -4);
    EXPECT_FALSE(mark->loop());
    EXPECT_EQ(mark->numChildren(), 0) << "its first frame shows nothing";
    // A child can begin on a later frame: late_mc is absent on frame 1 and appears from frame 2.
    EXPECT_EQ(hero->getChildByName("late_mc"), nullptr);

    hero->gotoAndStop(2);
    // Comparing pointers, not names, matters: a child whose range spans both frames must be the
    // same instance, or its state and any references held to it would be lost on a frame change.
    EXPECT_EQ(hero->getChild<MovieClip>("mark_mc"), mark) << "kept across frames";
    EXPECT_NE(hero->getChildByName("late_mc"), nullptr);
    auto hat = hero->getChildByName("hat_mc");
    ASSERT_NE(hat, nullptr) << "a frame's own child";
    EXPECT_DOUBLE_EQ(hat->y(), -30);
    EXPECT_EQ(hero->getChildByName("inline_mc"), nullptr);

    hero->gotoAndStop(3);
    // hat_mc belongs to frame 2 alone, so moving on removes it, just as inline_mc was still
    // missing there.
    EXPECT_EQ(hero->getChildByName("hat_mc"), nullptr);
    auto inlineClip = hero->getChild<MovieClip>("inline_mc");
    ASSERT_NE(inlineClip, nullptr);
    EXPECT_EQ(inlineClip->bounds(), (Rect{60, 0, 30, 30}));
    // Two arts on frame 3, then mark_mc, late_mc and inline_mc above them.
    EXPECT_EQ(hero->getChildIndex(*mark), 2);
    EXPECT_EQ(hero->numChildren(), 5);
}

TEST_F(AssetsTest, ButtonsAndTextChildren) {
    auto hud = Assets::createAs<MovieClip>("HudGraphic");
    ASSERT_NE(hud, nullptr);
    auto text = hud->getChild<TextField>("level_txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "01");
    EXPECT_EQ(text->format().color, 0xFFFFFFu);
    EXPECT_EQ(text->format().align, TextFormat::Align::Right);
    EXPECT_DOUBLE_EQ(text->x(), 5);
    EXPECT_DOUBLE_EQ(text->fieldWidth(), 60);

    auto button = hud->getChild<Button>("ok_btn");
    ASSERT_NE(button, nullptr);
    EXPECT_DOUBLE_EQ(button->x(), 50);
    ASSERT_NE(button->upState(), nullptr);
    ASSERT_NE(button->overState(), nullptr);
    ASSERT_NE(button->downState(), nullptr);
    EXPECT_EQ(button->hitTestState(), nullptr) << "hit defaults to the up art";
    // The down state is made of several arts, so it comes back as a group whose bounds are the
    // union of its parts, here 55 x 30.
    auto down = std::dynamic_pointer_cast<ArtGroup>(button->downState());
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->parts().size(), 2u);
    EXPECT_EQ(down->bounds(), (Rect{0, 0, 55, 30}));
    // With no hit state set, the up art decides. The point (10, 10) lies on it, while (45, 15)
    // does not and must miss.
    EXPECT_TRUE(button->hitTestLocal({10, 10}, true));
    EXPECT_FALSE(button->hitTestLocal({45, 15}, true)) << "over art is not the hit area";
}

TEST_F(AssetsTest, UnknownNamesAreLoggedAndGiveNothing) {
    // Capturing starts before the call and must be ended by GetCapturedStderr, because GoogleTest
    // allows only one stderr capture at a time.
    testing::internal::CaptureStderr();
    auto none = Assets::create("NoSuchGraphic");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(err.find("NoSuchGraphic"), std::string::npos);
    EXPECT_FALSE(Assets::has("NoSuchGraphic"));
    EXPECT_TRUE(Assets::has("DoorGraphic"));
}

TEST_F(AssetsTest, MissingArtIsLoggedAndLeavesAnEmptyFrame) {
    // Art that cannot be found costs only its frame: the clip itself is still created, so callers
    // get a usable object and the log tells what was missing.
    for (const char* name : {"MissingFileGraphic", "MissingElementGraphic"}) {
        testing::internal::CaptureStderr();
        auto clip = Assets::createAs<MovieClip>(name);
        std::string err = testing::internal::GetCapturedStderr();
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->numChildren(), 0) << name;
        EXPECT_FALSE(err.empty()) << name;
    }
}

TEST_F(AssetsTest, BrokenOrMissingManifestsFailWithAReason) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Assets::loadFrom(TW_TEST_DATA_DIR "/assets/broken"));
    EXPECT_FALSE(Assets::loadFrom(TW_TEST_DATA_DIR "/assets/nowhere"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not a valid asset manifest"), std::string::npos);
    EXPECT_NE(err.find("cannot open"), std::string::npos);
    // SetUp had loaded a valid library, so this shows that a failed load does not leave the
    // earlier one in place.
    EXPECT_FALSE(Assets::isLoaded());
}

// Serves only as a distinct type, so that a cast can tell whether the registered class was built
// instead of a plain MovieClip.
class DoorClip : public MovieClip {
  public:
    std::string className() const override { return "DoorClip"; }
};

TEST_F(AssetsTest, RegisteredClassesAndPopulatedClips) {
    Assets::registerClass<DoorClip>("DoorGraphic");
    auto door = Assets::create("DoorGraphic");
    ASSERT_NE(std::dynamic_pointer_cast<DoorClip>(door), nullptr);
    // The registered subclass must still receive its frames from the manifest, not just have the
    // right type.
    EXPECT_EQ(std::dynamic_pointer_cast<MovieClip>(door)->totalFrames(), 3);

    // Populating fills a clip that the caller already owns, where create would make a new one.
    auto screen = std::make_shared<MovieClip>();
    EXPECT_TRUE(Assets::populate(*screen, "HeroGraphic"));
    EXPECT_EQ(screen->totalFrames(), 3);
    EXPECT_NE(screen->getChildByName("mark_mc"), nullptr);
    // The refusal writes to stderr; capturing it and dropping the text keeps the test output
    // quiet.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Assets::populate(*screen, "OkButton"));
    testing::internal::GetCapturedStderr();
}

TEST_F(AssetsTest, BitmapClassesDrawIntoImages) {
    auto floor = Assets::createBitmapData("TileBitmap");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->width(), 30);
    EXPECT_EQ(floor->height(), 30);
    // Pixels are 0xAARRGGBB, so this is opaque red. Checking opposite corners shows that the art
    // fills the whole 30 x 30 image.
    EXPECT_EQ(floor->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(floor->getPixel32(29, 29), 0xFFFF0000u);
    // The second argument scales the image size: 30 * 2 = 60.
    auto doubled = Assets::createBitmapData("TileBitmap", 2);
    EXPECT_EQ(doubled->width(), 60);
}

TEST_F(AssetsTest, CreatedGraphicsRenderOnTheStage) {
    auto stage = std::make_shared<Stage>();
    auto door = Assets::createAs<MovieClip>("DoorGraphic");
    // The door plays by itself after creation; stopping it keeps frame 1 in place for the first
    // render.
    door->stop();
    door->setPosition(60, 30);
    stage->addChild(door);
    Compositor compositor;
    const Image& img = compositor.render(*stage, 800, 550);
    EXPECT_EQ(img.pixel(60, 30), 0xFFFF0000u);
    // The art covers 30 pixels from (60, 30), so its last pixel is (89, 59) and x = 90 already
    // shows the black background.
    EXPECT_EQ(img.pixel(89, 59), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(90, 59), 0xFF000000u);
    door->gotoAndStop("open");
    // The open art spans 35 to 55 across and 5 to 25 down, so (45, 15) is its centre, shifted by
    // the door's position.
    EXPECT_EQ(compositor.render(*stage, 800, 550).pixel(60 + 45, 30 + 15), 0xFF00FF00u);
}

TEST(AssetRoot, ARunFromTheBuildTreeFindsTheSourceTreesGraphics) {
    const std::string root = Assets::findAssetRoot();
    ASSERT_FALSE(root.empty()) << "no asset root with graphics/library.json";
    // Both sides are made canonical so that symlinks or relative parts cannot make equal folders
    // look different. The call throws for a path that does not exist, which is why an empty root
    // is ruled out first.
    EXPECT_EQ(
        std::filesystem::canonical(std::filesystem::path(root) / "graphics"),
        std::filesystem::canonical(std::filesystem::path(TW_SOURCE_DIR) / "assets" / "graphics"));
}

}  // namespace
}  // namespace tw
