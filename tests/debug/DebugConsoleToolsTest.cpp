/*
 * Checks the process-wide debug tools through their static interface: a console and a tracker that
 * attach to a stage on init. The fixture collects written lines in a vector, so a test can tell
 * log output from console output. Messages travel from the log calls to the console once init has
 * connected the two, and reset cuts that path again.
 */
#include <gtest/gtest.h>

#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "platform/display/Stage.h"

namespace tw {
namespace {

class DebugToolsTest : public ::testing::Test {
  protected:
    // The log is reset first because its state is static and would otherwise carry over from an
    // earlier test.
    DebugToolsTest() {
        Debug::reset();
        Debug::setOutputWriter([this](const std::string& line) { written.push_back(line); });
        Debug::setLocationInfo(false);
    }
    // Runs before stage and written are destroyed, so the static tools and the writer, which
    // captures this, are reset while both still exist.
    ~DebugToolsTest() override {
        DebugTools::reset();
        Debug::reset();
        enterFrame().clear();
    }

    std::vector<std::string> written;
    Stage stage;
};

TEST_F(DebugToolsTest, BeforeInitTheToolsAreInert) {
    EXPECT_FALSE(DebugTools::initialized());
    EXPECT_FALSE(DebugTools::console().hasStage());
    EXPECT_FALSE(DebugTools::tracker().hasStage());
    Debug::error("nothing to show it on");
    EXPECT_FALSE(DebugTools::console().isOpen());
    EXPECT_FALSE(written.empty());
}

TEST_F(DebugToolsTest, AnErrorOpensTheConsoleEvenWithoutDeveloperModeAndTheKeyClosesIt) {
    DebugTools::init(stage, false);
    EXPECT_TRUE(Debug::consoleOutput());
    Debug::out("Screen:", "menu");
    DebugConsole& console = DebugTools::console();
    ASSERT_EQ(console.messages().size(), 1u);
    EXPECT_EQ(console.messages()[0].text, "Screen: menu ");
    EXPECT_EQ(console.messages()[0].color, console.defaultTextColor());
    EXPECT_FALSE(console.isOpen());

    Debug::warn("careful");
    EXPECT_EQ(console.messages().back().color, Debug::COLOR_WARN);
    EXPECT_FALSE(console.isOpen());

    Debug::error("Level", 3, "cannot be restored.");
    EXPECT_EQ(console.messages().back().color, Debug::COLOR_ERROR);
    EXPECT_TRUE(console.isOpen());
    stage.keyUp(192);
    EXPECT_FALSE(console.isOpen());
}

TEST_F(DebugToolsTest, InitHappensOnceAndCommandsCanBeRegistered) {
    DebugTools::init(stage, false);
    DebugConsole* first = &DebugTools::console();
    Stage other;
    // The second call is ignored: the console keeps its address and developer mode stays false
    // despite the true passed here.
    DebugTools::init(other, true);
    EXPECT_EQ(&DebugTools::console(), first);
    EXPECT_FALSE(DebugTools::console().developerMode());

    std::string state;
    EXPECT_TRUE(DebugTools::console().addCommand("cs", [&](std::string id) { state = id; },
                                                 {.autoClose = true}));
    DebugTools::console().enterLine("cs editor");
    EXPECT_EQ(state, "");  // no typed commands without developer mode

    DebugTools::setDeveloperMode(true);
    EXPECT_TRUE(DebugTools::tracker().developerMode());
    DebugTools::console().open();
    // The same input now runs the command, and autoClose shuts the console opened just above.
    DebugTools::console().enterLine("cs editor");
    EXPECT_EQ(state, "editor");
    EXPECT_FALSE(DebugTools::console().isOpen());
}

TEST_F(DebugToolsTest, ResetDetachesFromTheLog) {
    DebugTools::init(stage, true);
    DebugTools::reset();
    EXPECT_FALSE(Debug::consoleOutput());
    Debug::error("after");
    EXPECT_TRUE(DebugTools::console().messages().empty());
    EXPECT_EQ(stage.numChildren(), 0);
}

}  // namespace
}  // namespace tw
