// tarrowind-level assets: a contact sheet per linked class, sheets for inline child clips, a
// sound sheet, the same pictures every run, and the usual error lines.
#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "ToolRun.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolRun;

class AssetsCommand : public tooltest::ScratchFolderTest<> {
  protected:
    AssetsCommand() : ScratchFolderTest("tw-assets-tool-") {}

    int run(std::vector<std::string> args, std::string* out = nullptr,
            std::string* err = nullptr) const {
        args.insert(args.begin(), "assets");
        const ToolRun r = runTool(TW_TOOL_LEVEL, args, dir_);
        if (out) *out = r.out;
        if (err) *err = r.err;
        return r.status;
    }
};

std::set<std::string> lines(const std::string& text) {
    std::set<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.insert(line);
    return result;
}

// Counts pixels of the floor's blue (blue well above red and green) and of everything else
// that is not the sheet's dark margin.
struct Colours {
    int floor = 0, other = 0;
};

Colours coloursOf(const fs::path& png) {
    Colours c;
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return c;
    }
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            const int r = row[x] >> 16 & 0xFF, g = row[x] >> 8 & 0xFF, b = row[x] & 0xFF;
            if (r < 40 && g < 40 && b < 50) continue;  // margin
            if (b > r + 60 && b > g + 30) {
                ++c.floor;
            } else {
                ++c.other;
            }
        }
    }
    cairo_surface_destroy(image);
    return c;
}

TEST_F(AssetsCommand, DrawsASheetForEveryLinkedClassAndOneForTheSounds) {
    std::string out, err;
    ASSERT_EQ(run({"--out", at("sheets").string()}, &out, &err), 0) << err;
    const auto written = lines(out);
    ASSERT_TRUE(Assets::loadFrom(Assets::findAssetRoot() + "/graphics"));
    const auto names = Assets::classNames();
    ASSERT_GT(names.size(), 40u);
    for (const auto& name : names) {
        const std::string bytes = slurp(at("sheets") / (name + ".png"));
        EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << name;
    }
    // One line per sheet: the file and how many pictures it shows.
    EXPECT_TRUE(written.count("DoorGraphic.png 4 pictures"));
    EXPECT_TRUE(written.count("DogGraphic.png 18 pictures"));
    EXPECT_TRUE(written.count("HudMenuButton.png 4 pictures"));  // up, over, down, hit
    EXPECT_TRUE(written.count("BarsGraphic.png 1 picture"));
    // The sound sheet lists every rendered sound.
    bool soundLine = false;
    for (const auto& line : written) soundLine |= line.rfind("sounds.png ", 0) == 0;
    EXPECT_TRUE(soundLine) << out;
    EXPECT_TRUE(fs::exists(at("sheets") / "sounds.png"));
}

TEST_F(AssetsCommand, InlineChildClipsGetASheetLinkedOnesDoNot) {
    std::string out, err;
    ASSERT_EQ(run({"--out", at("hud").string(), "--class", "HudGraphic"}, &out, &err), 0) << err;
    // The monster panel is drawn inside the HUD manifest entry; the character buttons are
    // linked classes with sheets of their own.
    EXPECT_TRUE(fs::exists(at("hud") / "HudGraphic.monster_mc.png")) << out;
    EXPECT_FALSE(fs::exists(at("hud") / "HudGraphic.dog.png")) << out;
    EXPECT_FALSE(fs::exists(at("hud") / "sounds.png"));
    ASSERT_EQ(run({"--out", at("dog").string(), "--class", "DogGraphic"}, &out, &err), 0) << err;
    EXPECT_FALSE(fs::exists(at("dog") / "DogGraphic.mark_mc.png")) << out;
}

TEST_F(AssetsCommand, ArtStandsOnTheFloorAndSheetsAreTheSameEveryRun) {
    ASSERT_EQ(run({"--out", at("a").string(), "--class", "DoorGraphic"}), 0);
    ASSERT_EQ(run({"--out", at("b").string(), "--class", "DoorGraphic"}), 0);
    const std::string first = slurp(at("a") / "DoorGraphic.png");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == slurp(at("b") / "DoorGraphic.png"));
    const Colours c = coloursOf(at("a") / "DoorGraphic.png");
    EXPECT_GT(c.floor, 10000);  // four cells of floor
    EXPECT_GT(c.other, 5000);   // metal and hazard stripes on it
}

TEST_F(AssetsCommand, WrongArgumentsAndUnknownClassesFailWithOneLine) {
    std::string out, err;
    EXPECT_EQ(run({}, &out, &err), 2);
    EXPECT_NE(err.find("missing --out DIR"), std::string::npos) << err;
    EXPECT_EQ(run({"--out", at("x").string(), "--frames"}, &out, &err), 2);
    EXPECT_NE(err.find("unexpected argument --frames"), std::string::npos) << err;
    EXPECT_EQ(run({"--out", at("x").string(), "--class", "NoSuchGraphic"}, &out, &err), 2);
    EXPECT_EQ(err, "error: NoSuchGraphic: no such class in the asset library\n");
    EXPECT_FALSE(fs::exists(at("x") / "NoSuchGraphic.png"));
}

}  // namespace
}  // namespace tw
