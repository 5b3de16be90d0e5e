// tarrowind-level render: a PNG of what the player sees, at the size asked for.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "ToolRun.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolRun;

// Width and height from the PNG header; 0, 0 when the file is not a PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    // A PNG opens with an 8-byte signature, then the header chunk's length and type, 4 bytes each.
    // Width is therefore at byte 16 and height at byte 20, and 24 bytes must be present before
    // either is read.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        // PNG numbers are big-endian: bytes 00 00 03 20 in hex give 3 x 256 + 32 = 800. The cast
        // keeps a byte of 0x80 or more from being sign-extended where char is signed.
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return v;
    };
    return {word(16), word(20)};
}

const std::string kData = std::string(TW_TEST_DATA_DIR) + "/play/";

class RenderCommand : public tooltest::ScratchFolderTest<> {
  protected:
    RenderCommand() : ScratchFolderTest("tw-render-tool-") {}

    // Adds the subcommand and returns the exit status. The error text is copied out only when the
    // caller passes a place for it.
    int run(std::vector<std::string> args, std::string* err = nullptr) const {
        args.insert(args.begin(), "render");
        const ToolRun r = runTool(TW_TOOL_LEVEL, args, dir_);
        if (err) *err = r.err;
        return r.status;
    }
};

TEST_F(RenderCommand, WritesTheStageAtTheScaleAsked) {
    std::string err;
    ASSERT_EQ(
        run({kData + "collect.lxl", "--out", at("one.png").string(), "--at-ms", "2500"}, &err), 0)
        << err;
    // Without --scale the picture is 800 x 550, so a scale of 0.5 must halve both sides to 400 x
    // 275.
    EXPECT_EQ(pngSize(slurp(at("one.png"))), std::make_pair(800u, 550u));
    ASSERT_EQ(
        run({kData + "collect.lxl", "--out", at("half.png").string(), "--scale", "0.5"}, &err), 0)
        << err;
    EXPECT_EQ(pngSize(slurp(at("half.png"))), std::make_pair(400u, 275u));
}

TEST_F(RenderCommand, TheMomentChangesThePicture) {
    ASSERT_EQ(run({kData + "collect.lxl", "--out", at("start.png").string()}), 0);
    ASSERT_EQ(run({kData + "collect.lxl", "--out", at("won.png").string(), "--inputs",
                   kData + "collect-win.txt", "--at-ms", "6000"}),
              0);
    // Repeats the first command exactly, so the comparison below shows that rendering is
    // repeatable down to the bytes of the file.
    ASSERT_EQ(run({kData + "collect.lxl", "--out", at("again.png").string()}), 0);
    // Compared as booleans: a failure should not print two images.
    EXPECT_TRUE(slurp(at("start.png")) != slurp(at("won.png")));
    EXPECT_TRUE(slurp(at("start.png")) == slurp(at("again.png")));
}

TEST_F(RenderCommand, RefusesWithoutAnOutputOrWithABadScale) {
    std::string err;
    EXPECT_EQ(run({kData + "collect.lxl"}, &err), 2);
    EXPECT_NE(err.find("--out"), std::string::npos);
    EXPECT_EQ(run({kData + "collect.lxl", "--out", at("x.png").string(), "--scale", "0"}, &err), 2);
    EXPECT_NE(err.find("--scale"), std::string::npos);
    // The refused scale must leave no file behind at the path it was given.
    EXPECT_FALSE(fs::exists(at("x.png")));
    // The folder "no" is never created, so the output cannot be opened and the error must begin
    // with the full path.
    EXPECT_EQ(run({kData + "collect.lxl", "--out", (dir_ / "no" / "x.png").string()}, &err), 2);
    EXPECT_EQ(err.rfind("error: " + (dir_ / "no" / "x.png").string() + ": ", 0), 0u) << err;
}

}  // namespace
}  // namespace tw
