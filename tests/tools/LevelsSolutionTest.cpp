// Every built-in level is winnable: its recorded solution, replayed by the level tool's
// play command on the real level play, wins, both for a player who has met everything
// and for a new player who must close the monster and character panels, and at every
// frame length a player's display may draw at. And no level is
// won by doing nothing, or by pressing only the action key.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ToolRun.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

constexpr int LEVEL_COUNT = 39;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string number(int level) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", level);
    return text;
}

fs::path solutionOf(int level) {
    return fs::path(TW_SOURCE_DIR) / "assets/levels/src" / (number(level) + ".solution");
}

class LevelPlay : public tooltest::ScratchFolderTest<::testing::TestWithParam<int>> {
  protected:
    LevelPlay() : ScratchFolderTest("tw-levels-") {}

    // The outcome line the play command ends with ("outcome: won" and so on).
    std::string play(const std::string& arguments) const {
        const fs::path out = dir_ / "out.txt";
        const std::string command = std::string("'") + TW_TOOL_LEVEL +
                                    "' play builtin:" + std::to_string(GetParam()) + " " +
                                    arguments + " >'" + out.string() + "' 2>/dev/null";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
        const std::string text = slurp(out);
        const auto start = text.rfind("outcome:");
        if (start == std::string::npos) return "no outcome in:\n" + text;
        return text.substr(start, text.find('\n', start) - start);
    }

    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }
};

TEST_P(LevelPlay, RecordedSolutionWins) {
    const fs::path solution = solutionOf(GetParam());
    ASSERT_TRUE(fs::exists(solution)) << solution;
    EXPECT_EQ(play("--inputs '" + solution.string() + "'"), "outcome: won");
}

TEST_P(LevelPlay, RecordedSolutionWinsForANewPlayer) {
    // An empty progress record: every monster is new and every freed character greets the
    // player with its panel; the solution's action presses close them.
    const fs::path progress = write("progress.json", "{}");
    EXPECT_EQ(play("--inputs '" + solutionOf(GetParam()).string() + "' --progress '" +
                   progress.string() + "'"),
              "outcome: won");
}

TEST_P(LevelPlay, RecordedSolutionWinsAtEveryFrameLength) {
    // Players' machines draw at different rates: a 100 Hz display, a 60 Hz one with and
    // without a dropped millisecond, a busy 50 Hz one and a slow 30 Hz one. The kernel steps
    // on its own clock, so the same inputs must win at each of them.
    const fs::path solution = solutionOf(GetParam());
    for (const int frameMs : {10, 16, 17, 20, 33}) {
        SCOPED_TRACE("frame length " + std::to_string(frameMs) + " ms");
        EXPECT_EQ(
            play("--inputs '" + solution.string() + "' --frame-ms " + std::to_string(frameMs)),
            "outcome: won");
    }
}

TEST_P(LevelPlay, DoingNothingNeverWins) {
    EXPECT_NE(play("--until-ms 40000"), "outcome: won");
}

TEST_P(LevelPlay, PressingOnlyTheActionKeyNeverWins) {
    std::string inputs;
    for (int ms = 0; ms < 40000; ms += 450) inputs += std::to_string(ms) + " press space\n";
    const fs::path path = write("space.txt", inputs);
    EXPECT_NE(play("--inputs '" + path.string() + "' --until-ms 41000"), "outcome: won");
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, LevelPlay, ::testing::Range(0, LEVEL_COUNT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + number(info.param);
                         });

}  // namespace
}  // namespace tw
