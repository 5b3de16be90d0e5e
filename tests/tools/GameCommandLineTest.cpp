// The game's command line, run as a user would: words it cannot take end it at once with
// one line on standard error and exit status 2, before any window opens.
#include <gtest/gtest.h>

#include <fstream>

#include "ToolRun.h"

using namespace tw::tooltest;

namespace {

class GameCommandLine : public ScratchFolderTest<> {
  protected:
    GameCommandLine() : ScratchFolderTest("tw-cmdline-") {}
    ToolRun game(const std::vector<std::string>& args) { return runTool(TW_TOOL_GAME, args, dir_); }
};

TEST_F(GameCommandLine, HelpAndVersionPrintAndExit) {
    ToolRun help = game({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tarrowind", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    ToolRun version = game({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tarrowind ", 0), 0u) << version.out;
}

TEST_F(GameCommandLine, ABadArgumentOrAnUnplayableFileGivesOneLineAndExitTwo) {
    std::ofstream(at("garbage.lvl")) << "this is not a level";
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, "tarrowind: unknown option '--bogus'"},
        {{"notes.doc"}, "tarrowind: notes.doc: not a level file"},
        {{at("missing.lvl").string()}, "missing.lvl: No such file or directory"},
        {{at("garbage.lvl").string()}, "garbage.lvl: "},
    };
    for (const Case& c : cases) {
        ToolRun r = game(c.args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
