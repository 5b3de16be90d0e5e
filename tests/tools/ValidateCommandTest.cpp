// tarrowind-level validate, run as a separate process: its exit status says whether the level
// has errors (1), only warnings or nothing (0), or could not be read (2).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ToolRun.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A null contents means no file is written and file goes to the tool unchanged, as with builtin:0.
// The status must match exactly, while outputPart may appear anywhere in the output.
struct ValidateCase {
    const char* label;
    const char* file;      // written into the scratch folder; empty for a name as it is
    const char* contents;  // the level as XML
    int status;
    const char* outputPart;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ValidateCommand : public ::testing::TestWithParam<ValidateCase> {
  protected:
    // Each case gets a fresh folder, so the two cases that both write broken.lxl cannot meet.
    void SetUp() override {
        dir_ = tooltest::scratchFolder("tw-validate");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool through the shell and returns its exit status. The argument stands inside
    // single quotes, so it must not contain one. The 2>&1 comes after the file redirection, which
    // sends both streams to out.txt; an abnormal end gives -1, which no case expects.
    int run(const std::string& argument, std::string& output) const {
        const fs::path out = dir_ / "out.txt";
        const std::string command = std::string("'") + TW_TOOL_LEVEL + "' validate '" + argument +
                                    "' >'" + out.string() + "' 2>&1";
        const int raw = std::system(command.c_str());
        output = slurp(out);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path dir_;
};

const char* GOOD = R"(<models>
<model><utfString name="classname">dog</utfString><utfString name="targetname">start</utfString><double name="x">1</double><double name="y">1</double></model>
<model><utfString name="classname">collectible</utfString><double name="x">4</double><double name="y">1</double></model>
</models>)";

// Differs from GOOD in one thing: the dog has no targetname of start, which is what brings the
// warning.
const char* WARNED = R"(<models>
<model><utfString name="classname">dog</utfString><double name="x">1</double><double name="y">1</double></model>
<model><utfString name="classname">collectible</utfString><double name="x">4</double><double name="y">1</double></model>
</models>)";

// Carries two faults at once: no character, and a collectible and a wall both at 4,1. The Errors
// and Overlap cases each look for one of them.
const char* BROKEN = R"(<models>
<model><utfString name="classname">collectible</utfString><double name="x">4</double><double name="y">1</double></model>
<model><utfString name="classname">wall</utfString><double name="x">4</double><double name="y">1</double></model>
</models>)";

TEST_P(ValidateCommand, ExitStatusAndFindings) {
    const ValidateCase& c = GetParam();
    std::string argument = c.file;
    if (c.contents) {
        argument = (dir_ / c.file).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tool opens the file.
        std::ofstream(argument, std::ios::binary) << c.contents;
    }
    std::string output;
    // The captured output is attached to a failure, as the status alone would not show what the
    // tool complained about.
    EXPECT_EQ(run(argument, output), c.status) << output;
    EXPECT_NE(output.find(c.outputPart), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ValidateCommand,
    ::testing::Values(
        ValidateCase{"Good", "good.lxl", GOOD, 0, "0 errors, 0 warnings"},
        ValidateCase{"WarningsOnly", "warned.lxl", WARNED, 0, "warning: no character is named"},
        ValidateCase{"Errors", "broken.lxl", BROKEN, 1, "error: the level has no character"},
        ValidateCase{"Overlap", "broken.lxl", BROKEN, 1, "[overlap]"},
        ValidateCase{"Malformed", "bad.lxl", "<models><model>", 2, "error: "},
        ValidateCase{"Missing", "/nonexistent/level.lvl", nullptr, 2, "error: /nonexistent"},
        ValidateCase{"BuiltIn", "builtin:0", nullptr, 0, "builtin:0: 0 errors"},
        ValidateCase{"NoSuchBuiltIn", "builtin:99", nullptr, 2, "no such built-in level"},
        ValidateCase{"BadBuiltInName", "builtin:x", nullptr, 2, "builtin:N"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace tw
