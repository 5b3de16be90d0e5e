/*
 * Checks how a list of words turns into a CommandLine value, without starting the game. Each test
 * hands its words to parseCommandLine and looks at the action first, since the options only matter
 * when that is Run. Refused input comes back as Action::Error with a text in the error field.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, NoWordsRunsTheGameAsLastTime) {
    CommandLine line = parseCommandLine({});
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_FALSE(line.fullscreen);
    EXPECT_FALSE(line.dataDir);
    EXPECT_FALSE(line.levelFile);
}

TEST(CommandLine, ReadsEachOption) {
    CommandLine line = parseCommandLine({"--fullscreen", "--data-dir", "/tmp/d", "my level.lxl"});
    // Asserted before the options are read, so a refused line prints its own error instead of a
    // row of mismatches.
    ASSERT_EQ(line.action, Action::Run) << line.error;
    EXPECT_EQ(line.fullscreen, true);
    EXPECT_EQ(line.dataDir, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(line.levelFile, std::filesystem::path("my level.lxl"));
    EXPECT_FALSE(line.fromDesktop);

    // The bare -- ends the options, so -odd.LVL is taken as the level file despite its leading
    // dash. The extension is matched whatever its case.
    line = parseCommandLine({"--data-dir=rel", "--windowed", "--from-desktop", "--", "-odd.LVL"});
    ASSERT_EQ(line.action, Action::Run) << line.error;
    EXPECT_EQ(line.fullscreen, false);
    EXPECT_EQ(line.dataDir, std::filesystem::path("rel"));
    EXPECT_EQ(line.levelFile, std::filesystem::path("-odd.LVL"));
    EXPECT_TRUE(line.fromDesktop);
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
    // --bogus alone is an error, as the table below shows, but --help before it still wins.
    EXPECT_EQ(parseCommandLine({"--windowed", "--help", "--bogus"}).action, Action::Help);
    EXPECT_EQ(parseCommandLine({"-h"}).action, Action::Help);
    EXPECT_EQ(parseCommandLine({"--version"}).action, Action::Version);
    EXPECT_NE(commandLineHelp().find("--data-dir DIR"), std::string::npos);
    // rfind from position 0 can only match at the very start, so this is a prefix check.
    EXPECT_EQ(commandLineVersion().rfind("tarrowind ", 0), 0u);
}

TEST(CommandLine, BadWordsGiveOneLineSayingWhat) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--windowed", "--fullscreen"}, "cannot both be given"},
        {{"a.lvl", "b.lvl"}, "only one level file"},
        {{"notes.doc"}, "notes.doc: not a level file"},
        {{"noextension"}, "not a level file"},
    };
    for (const Case& c : cases) {
        CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, Action::Error) << c.says;
        EXPECT_NE(line.error.find(c.says), std::string::npos) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
}

}  // namespace
}  // namespace tw
