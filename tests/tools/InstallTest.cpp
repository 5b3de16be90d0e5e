// The installed game: `cmake --install` into a scratch prefix, then the installed
// executables run from there and find their data there, not in the build or source tree
// (an installed executable never looks at them).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ToolRun.h"

namespace fs = std::filesystem;
using namespace tw::tooltest;

namespace {

class Installed : public ScratchFolderTest<> {
  protected:
    Installed() : ScratchFolderTest("tw-install-") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        prefix_ = at("prefix");
        ToolRun r = runTool(TW_CMAKE_COMMAND,
                            {"--install", TW_BUILD_DIR, "--prefix", prefix_.string()}, dir_);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
    fs::path prefix_;
};

TEST_F(Installed, LaysOutTheDesktopProgram) {
    for (const char* path :
         {"bin/tarrowind", "bin/tarrowind-level", "share/tarrowind/graphics/library.json",
          "share/tarrowind/graphics/tiles.svg", "share/tarrowind/sounds/InGameMusic.wav",
                             "share/tarrowind/packs/garden-paths/pack.json",
          "share/applications/tarrowind.desktop",
          "share/metainfo/io.github.tarrowind.Tarrowind.metainfo.xml",
          "share/mime/packages/tarrowind.xml", "share/icons/hicolor/48x48/apps/tarrowind.png",
          "share/icons/hicolor/128x128/apps/tarrowind.png",
          "share/icons/hicolor/256x256/apps/tarrowind.png",
          "share/icons/hicolor/scalable/apps/tarrowind.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix_ / path)) << path;
    }
    // A PNG of the size its folder names: width and height are the IHDR's first words.
    std::string png = slurp(prefix_ / "share/icons/hicolor/128x128/apps/tarrowind.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto word = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(word(16), 128u);
    EXPECT_EQ(word(20), 128u);
}

TEST_F(Installed, TheLevelToolPlaysAndDrawsFromTheInstalledData) {
    const std::string tool = (prefix_ / "bin/tarrowind-level").string();
    ToolRun play = runTool(tool,
                           {"play", "builtin:0", "--inputs",
                            std::string(TW_SOURCE_DIR) + "/assets/levels/src/00.solution"},
                           dir_);
    EXPECT_EQ(play.status, 0) << play.err;
    EXPECT_NE(play.out.find("outcome: won"), std::string::npos) << play.out;

    ToolRun render = runTool(
        tool, {"render", "builtin:0", "--out", at("l1.png").string(), "--at-ms", "3000"}, dir_);
    EXPECT_EQ(render.status, 0) << render.err;
    EXPECT_EQ(render.err.find("[Assets] ERROR"), std::string::npos) << render.err;
    EXPECT_GT(fs::file_size(at("l1.png")), 10000u);

    // The same render with the installed graphics gone fails to find its art: the installed
    // tool did not fall back on the build or source tree.
    fs::rename(prefix_ / "share/tarrowind", prefix_ / "share/moved-away");
    ToolRun bare = runTool(
        tool, {"render", "builtin:0", "--out", at("l2.png").string(), "--at-ms", "3000"}, dir_);
    EXPECT_NE(bare.err.find("[Assets] ERROR"), std::string::npos) << bare.err;
}

TEST_F(Installed, TheGameStartsAndClosesOnTermKeepingItsDataInTheDataDir) {
    const fs::path game = prefix_ / "bin/tarrowind";
    const fs::path data = at("data");
    const fs::path err = at("game.err");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE* f = std::freopen(err.c_str(), "w", stderr);
        (void)f;
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(game.c_str(), game.c_str(), "--windowed", "--data-dir", data.c_str(), nullptr);
        ::_exit(127);
    }
    // The menu is up well within this; the process must still be running then.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the game ended on its own: " << slurp(err);
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the game did not close on SIGTERM";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    const std::string log = slurp(err);
    EXPECT_EQ(log.find("[Assets] ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    // The stores went to the data folder given, where the window remembered its place.
    EXPECT_TRUE(fs::is_directory(data / "stores")) << log;
    EXPECT_FALSE(fs::is_empty(data / "stores")) << log;
}

}  // namespace

namespace {

// The desktop files pass the checks the distributions run on them.
TEST(DesktopFiles, ValidateWithTheDesktopsOwnTools) {
    const std::string dist = std::string(TW_SOURCE_DIR) + "/dist/";
    auto scratch = scratchFolder("tw-desktop-files");
    ToolRun metainfo = runTool(
        "appstreamcli",
        {"validate", "--no-net", dist + "io.github.tarrowind.Tarrowind.metainfo.xml"}, scratch);
    EXPECT_EQ(metainfo.status, 0) << metainfo.out << metainfo.err;
    ToolRun desktop = runTool("desktop-file-validate", {dist + "tarrowind.desktop"}, scratch);
    EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out, "");
    fs::remove_all(scratch);
}

}  // namespace

namespace {

// The pack that comes with the game: every level reads, and its written solution wins.
TEST(ShippedPack, EveryLevelOfGardenPathsWinsWithItsSolution) {
    const fs::path pack = fs::path(TW_SOURCE_DIR) / "assets/packs/garden-paths";
    auto scratch = scratchFolder("tw-shipped-pack");
    for (const char* level : {"block-the-gate", "two-ways-over"}) {
        const std::string file = (pack / (std::string(level) + ".lxl")).string();
        ToolRun check = runTool(TW_TOOL_LEVEL, {"validate", file}, scratch);
        EXPECT_EQ(check.status, 0) << check.out;
        EXPECT_NE(check.out.find("0 errors, 0 warnings"), std::string::npos) << check.out;
        const std::string solution =
            std::string(TW_TEST_DATA_DIR) + "/packs/" + level + ".solution";
        ToolRun won = runTool(TW_TOOL_LEVEL, {"play", file, "--inputs", solution}, scratch);
        EXPECT_NE(won.out.find("outcome: won"), std::string::npos) << level << won.out;
        ToolRun idle = runTool(TW_TOOL_LEVEL, {"play", file, "--until-ms", "60000"}, scratch);
        EXPECT_EQ(idle.out.find("outcome: won"), std::string::npos) << level;
    }
    fs::remove_all(scratch);
}

}  // namespace
