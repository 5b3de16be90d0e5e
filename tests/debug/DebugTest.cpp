/*
 * Checks the text, routing and filtering of the static debug log. Small helpers log from inside a
 * class and from a free function, so that the call location printed in front of a message can be
 * compared with known names. The fixture's writer collects finished lines, and a test may add a
 * console sink as a second receiver. Tests that compare whole messages usually switch location
 * information off first, since its line number changes with edits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/Debug.h"
#include "platform/Time.h"

namespace tw {
namespace {

class Game {
  public:
    // Logs from a member function of a class named Game, as the level play would.
    static void init() { Debug::error("Level", 3, "cannot be restored."); }
    // The printed location is that of this call, and FormatOutputChoosesTheParts expects its line
    // number to start with 1, so moving it can break that test.
    static void sayScreen() { Debug::out("Screen:", "menu"); }
};

void freeFunction() {
    Debug::warn("careful");
}

class DebugTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Debug::reset();
        Debug::setOutputWriter([this](const std::string& line) { lines.push_back(line); });
    }
    // The writer captures this, so the log is reset before the fixture and its lines go away.
    void TearDown() override { Debug::reset(); }
    std::vector<std::string> lines;
};

TEST_F(DebugTest, PlainLineOfTwoTextsEndsWithABlank) {
    Debug::setLocationInfo(false);
    Game::sayScreen();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Screen: menu ");
}

TEST_F(DebugTest, LocationComesFirstThenOneMoreBlank) {
    const unsigned line = __LINE__ + 1;
    Game::sayScreen();
    ASSERT_EQ(lines.size(), 1u);
    // The location is that of the call inside Game::sayScreen, in this test folder.
    EXPECT_EQ(lines[0].rfind("[ debug::Game/sayScreen() : ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" ] ->  Screen: menu "), std::string::npos) << lines[0];
    (void)line;
}

TEST_F(DebugTest, LevelPrefixes) {
    Debug::setLocationInfo(false);
    Debug::out("a");
    Debug::error("a");
    Debug::warn("a");
    Debug::fatal("a");
    Debug::debug("a");
    Debug::info("a");
    // The custom title comes out in capitals; the colour does not show in the written line.
    Debug::outEx("custom", 0x123456u, false, "a");
    EXPECT_EQ(lines, (std::vector<std::string>{"a ", "ERROR:\n\ta ", "WARNING:\n\ta ",
                                               "FATAL ERROR:\n\ta ", "DEBUG:\n\ta ", "INFO:\n\ta ",
                                               "CUSTOM:\n\ta "}));
}

TEST_F(DebugTest, ValueTexts) {
    Debug::setLocationInfo(false);
    const char* none = nullptr;
    std::optional<std::string> absent;
    // A null pointer and an empty optional both print as null.
    Debug::out("n", 3, 2.5, true, none, absent, "line\n", "x");
    ASSERT_EQ(lines.size(), 1u);
    // A text ending in a line feed gets no blank after it; everything else does.
    EXPECT_EQ(lines[0], "n 3 2.5 true null null line\nx ");
}

TEST_F(DebugTest, ErrorLocationNamesPackageClassFunctionAndLine) {
    Game::init();
    ASSERT_EQ(lines.size(), 1u);
    const std::string& text = lines[0];
    EXPECT_EQ(text.rfind("[ debug::Game/init() : ", 0), 0u) << text;
    EXPECT_NE(text.find(" ] ->  ERROR:\n\tLevel 3 cannot be restored. "), std::string::npos)
        << text;
}

TEST_F(DebugTest, FreeFunctionHasNoClass) {
    freeFunction();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[ debug/freeFunction() : ", 0), 0u) << lines[0];
}

TEST_F(DebugTest, FormatOutputChoosesTheParts) {
    struct Case {
        bool package, cls, function, line;
        std::string start;
    };
    // Cases that print the line number stop at the colon, or at the number's first digit, because
    // only the start of the line is compared; the others run up to the arrow.
    const std::vector<Case> cases = {
        {true, true, true, false, "[ debug::Game/sayScreen() ] -> "},
        {false, true, true, true, "[ Game/sayScreen() : "},
        {false, false, true, true, "[ sayScreen() : "},
        {false, false, false, true, "[ 1"},
        {true, false, false, false, "[ debug ] -> "},
    };
    for (const auto& c : cases) {
        lines.clear();
        Debug::formatOutput(c.package, c.cls, c.function, c.line);
        Game::sayScreen();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind(c.start, 0), 0u) << lines[0];
    }
}

TEST_F(DebugTest, FiltersKeepOnlyMatchingLocations) {
    // A filter is matched against the location text: debug::Game/sayScreen() contains Game,
    // debug/freeFunction() does not.
    Debug::addFilter("Game");
    Debug::addFilter("Game");  // duplicate ignored
    Debug::addFilter("");      // empty ignored
    EXPECT_EQ(Debug::filters().size(), 1u);
    Game::sayScreen();
    freeFunction();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Game/sayScreen"), std::string::npos);

    // Without location information, filters do not apply.
    lines.clear();
    Debug::setLocationInfo(false);
    freeFunction();
    EXPECT_EQ(lines.size(), 1u);

    Debug::removeFilter("Game");
    EXPECT_TRUE(Debug::filters().empty());
}

TEST_F(DebugTest, ConsoleSinkGetsColourAndOpenFlag) {
    struct Seen {
        std::string line;
        // Plain output carries no colour, so the sink gets nullopt rather than a default.
        std::optional<std::uint32_t> color;
        bool open;
    };
    std::vector<Seen> seen;
    Debug::setLocationInfo(false);
    Debug::out("before");  // no sink yet: console output is off
    Debug::setConsoleSink(
        [&](const std::string& line, std::optional<std::uint32_t> color, bool open) {
            seen.push_back({line, color, open});
        });
    EXPECT_TRUE(Debug::consoleOutput());
    Debug::out("plain");
    Debug::error("bad");
    Debug::warn("hm");
    Debug::fatal("end");
    // Errors still reach the sink after this, but with the open flag false.
    Debug::setOpenConsoleOnError(false);
    Debug::error("quiet");
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].line, "plain ");
    EXPECT_EQ(seen[0].color, std::nullopt);
    EXPECT_FALSE(seen[0].open);
    EXPECT_EQ(seen[1].color, Debug::COLOR_ERROR);
    EXPECT_TRUE(seen[1].open);
    EXPECT_EQ(seen[2].color, Debug::COLOR_WARN);
    EXPECT_FALSE(seen[2].open);
    EXPECT_EQ(seen[3].color, Debug::COLOR_FATAL);
    EXPECT_TRUE(seen[3].open);
    EXPECT_FALSE(seen[4].open);
    Debug::turnOffConsoleOutput();
    Debug::out("gone");
    EXPECT_EQ(seen.size(), 5u);
    // Seven calls were logged; the sink missed the first, made before it was set, and the last,
    // made after it was turned off, which leaves five.
    EXPECT_EQ(lines.size(), 7u);  // debug output got every line
}

TEST_F(DebugTest, TurningOutputsOff) {
    Debug::turnOffTraceOutput();
    Debug::out("x");
    EXPECT_TRUE(lines.empty());
    // Trace output is switched on again so that the next empty result is due to turnOffAllOutput
    // alone.
    Debug::setTraceOutput(true);
    Debug::turnOffAllOutput();
    Debug::error("x");
    EXPECT_TRUE(lines.empty());
}

TEST_F(DebugTest, EndTestReportsElapsedMilliseconds) {
    ManualClock clock(100);
    setProcessClock(&clock);
    Debug::setLocationInfo(false);
    Debug::beginTest();
    clock.advance(42);
    Debug::endTest("load");
    // The start time survives the first endTest, so this one also measures 142 - 100 = 42 ms,
    // under the default title.
    Debug::endTest();
    // The process clock points to a local, so it must be cleared before clock goes out of scope.
    setProcessClock(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"LOAD:\n\t42ms ", "TEST:\n\t42ms "}));
}

TEST_F(DebugTest, NoWebPageConsoleOnTheDesktop) {
    Debug::outputToJavacriptConsole();
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{"[ Debug ] WARNING -> \n\tJavascript Console is unavailable."}));
    EXPECT_TRUE(Debug::isDebugPermitted());
}

TEST_F(DebugTest, ParseLocationOfNestedFolders) {
    const auto here = Debug::parseLocation(std::source_location::current());
    // The package is the folder debug alone, without the tests folder above it.
    EXPECT_EQ(here.package, "debug");
    EXPECT_GT(here.line, 0u);
}

}  // namespace
}  // namespace tw
