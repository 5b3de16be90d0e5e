/*
 * Checks the debug console itself: its input line, commands, message list, scripts and layout. A
 * line typed or scripted is echoed, split into a name and arguments, looked up without regard to
 * case and run, and its result or error becomes a message. Messages go both into a capped list and
 * into a history that a plain clear does not empty. The fixtures differ in their start: closed in
 * developer mode, already open, without developer mode, or with a folder for script files. Scripts
 * loaded from a file run on the next dispatched frame, so those tests dispatch one before they
 * look.
 */
#include "debug/DebugConsole.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/KeyCodes.h"
#include "platform/Time.h"
#include "platform/system/Clipboard.h"

namespace tw {
namespace {

// Opens and closes the console by itself in developer mode; without it, opening also takes Ctrl
// and Shift.
constexpr std::uint32_t TOGGLE = 192;
constexpr std::uint32_t WHITE = 0xFFFFFF;

class DebugConsoleTest : public ::testing::Test {
  protected:
    // The frame dispatcher outlives the test, so callbacks left in it are removed before the next
    // one runs.
    ~DebugConsoleTest() override { enterFrame().clear(); }

    // Types a line into the open console and presses Enter.
    void type(const std::string& line) {
        // A name that is an incomplete but unique match would be completed by Enter instead of
        // run, so a test has to pass full names to run a command.
        console.setInput(line);
        console.keyUp(KeyCode::ENTER);
    }
    const DebugConsole::Message& last() const { return console.messages().back(); }
    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const auto& m : console.messages()) all.push_back(m.text);
        return all;
    }
    std::string lastText() const { return console.messages().empty() ? "" : last().text; }

    Stage stage;
    DebugConsole console{&stage, true};
};

class DeveloperConsoleTest : public DebugConsoleTest {
  protected:
    // Open from the start, because Enter and Tab do nothing while the console is closed.
    DeveloperConsoleTest() { console.open(); }
};

// Sorted by name, with names in capitals and descriptions starting two spaces after the longest
// name.
const std::string HELP_LIST =
    "  Enter 'help [command]' to get a more info about that command.\n"
    "  Alternately, add '-h' after any command to get the same info.\n"
    "  Use '-a' after the 'help' command to get more info.\n"
    "  CLEAR  Clears the console screen.\n"
    "  COPY   Copies all output to clipboard.\n"
    "  EXIT   Closes the console window.\n"
    "  HELP   Provides helpful info for commands.\n"
    "  LOAD   Loads a text file and executes commands within.\n"
    "  MAX    Maximizes the console window.\n"
    "  MIN    Minimizes the console window.\n"
    "  RUN    Runs a series of commands delimited by a semicolon (;).\n";

TEST_F(DeveloperConsoleTest, HelpListsTheCommands) {
    type("help");
    EXPECT_EQ(console.messages().size(), 2u);
    EXPECT_EQ(console.messages()[0].text, "=> help");
    EXPECT_EQ(lastText(), HELP_LIST);
    EXPECT_EQ(last().color, WHITE);
    EXPECT_EQ(console.input(), "");
}

TEST_F(DeveloperConsoleTest, HelpListLeavesHiddenCommandsOutAndPadsToTheLongestName) {
    console.addCommand("teleport", [] {}, {.hidden = true});
    console.addCommand("zoomLevel", [] {}, {.description = "Zooms."});
    type("help");
    EXPECT_EQ(lastText().find("TELEPORT"), std::string::npos);
    // ZOOMLEVEL has nine letters, so the five of CLEAR are followed by four spaces of padding and
    // the two that separate the columns.
    EXPECT_NE(lastText().find("  CLEAR      Clears the console screen.\n"), std::string::npos);
    EXPECT_NE(lastText().find("  ZOOMLEVEL  Zooms.\n"), std::string::npos);
}

TEST_F(DeveloperConsoleTest, HelpDashATableHasColumnsSizedToTheirWidestEntry) {
    type("help -a");
    // A column is as wide as its longest entry plus a space on both sides: "Commands" gives 10,
    // "Parameters" 12, and the 55 characters of the RUN description 57.
    const std::string border = "+----------+------------+" + std::string(57, '-') + "+";
    std::string expected =
        "  Enter 'help [command]' to get a more info about that command.\n"
        "  Alternately, add '-h' after any command to get the same info.\n" +
        border + "\n";
    auto row = [](std::string a, std::string b, std::string c) {
        a.resize(10, ' ');
        b.resize(12, ' ');
        c.resize(57, ' ');
        return "|" + a + "|" + b + "|" + c + "|\n";
    };
    expected += row(" Commands ", " Parameters ", " Descriptions ");
    expected += border + "\n";
    expected += row(" CLEAR ", " [Boolean] ", " Clears the console screen. ");
    expected += row(" COPY ", "  ", " Copies all output to clipboard. ");
    expected += row(" EXIT ", "  ", " Closes the console window. ");
    expected += row(" HELP ", " [command] ", " Provides helpful info for commands. ");
    expected += row(" LOAD ", " url ", " Loads a text file and executes commands within. ");
    expected += row(" MAX ", "  ", " Maximizes the console window. ");
    expected += row(" MIN ", "  ", " Minimizes the console window. ");
    expected +=
        row(" RUN ", " script ", " Runs a series of commands delimited by a semicolon (;). ");
    expected += border + "\n";
    EXPECT_EQ(lastText(), expected);
}

TEST_F(DeveloperConsoleTest, HelpOfOneCommand) {
    const std::string clearHelp =
        "  Clears the console screen.\n"
        "  CLEAR [Boolean]\n"
        "    Boolean - (Optional) Pass true to clear all history, not just what's in the "
        "console.\n";
    const std::string runHelp =
        "  Runs a series of commands delimited by a semicolon (;).\n"
        "  RUN script\n"
        "    script - The script to execute.\n";
    const struct {
        std::string line;
        std::string help;
    } cases[] = {{"help clear", clearHelp}, {"HELP Clear", clearHelp},
                 {"clear -h", clearHelp},   {"run -h", runHelp},
                 {"help run", runHelp},     {"exit -h", "  Closes the console window.\n  EXIT \n"}};
    for (const auto& c : cases) {
        // Consecutive cases can expect the same text, so the marker makes sure that a line which
        // prints nothing cannot pass on the previous answer.
        console.outputMessage("marker");
        type(c.line);
        EXPECT_EQ(lastText(), c.help) << c.line;
        EXPECT_TRUE(console.isOpen()) << c.line;  // the help switch runs nothing else
        // "clear -h" must explain the command without clearing the list.
        EXPECT_NE(console.messages().size(), 0u);
    }
}

TEST_F(DeveloperConsoleTest, AnUnknownCommandIsReportedAndStillEntered) {
    type("Warp 3");
    EXPECT_EQ(texts(), (std::vector<std::string>{"=> Warp 3",
                                                 "ERROR => 'Warp' is not a recognized command."}));
    EXPECT_EQ(last().color, DebugConsole::COLOR_ERROR);
    // An unknown line is kept as well, newest first, so that it can be called back with Up and
    // corrected.
    EXPECT_EQ(console.enteredLines().front(), "Warp 3");
    EXPECT_EQ(console.input(), "");
}

TEST_F(DeveloperConsoleTest, CommandsAreFoundInAnyCase) {
    std::vector<std::string> seen;
    console.addCommand("CS", [&](std::string state) { seen.push_back(state); });
    EXPECT_TRUE(console.hasCommand("cs"));
    EXPECT_TRUE(console.hasCommand("Cs"));
    // The table is keyed by the lower-case name, while the entry keeps the spelling it was
    // registered with.
    EXPECT_EQ(console.commands().at("cs").command, "CS");
    type("cs editor");
    type("cS(menu)");
    EXPECT_EQ(seen, (std::vector<std::string>{"editor", "menu"}));
}

TEST_F(DeveloperConsoleTest, ReservedAndTakenNamesAreRefused) {
    // Two kinds of refusal: internal names can't be taken even when no such command is listed,
    // like "close", while the others are refused because a command of that name exists. The
    // message shows the name in lower case.
    const struct {
        std::string name;
        std::string message;
    } cases[] = {
        {"help", "ERROR => 'help' is an internal command and cannot be added."},
        {"Close", "ERROR => 'close' is an internal command and cannot be added."},
        {"CLEAR", "ERROR => 'clear' is an internal command and cannot be added."},
        {"copy", "ERROR => 'copy' is an internal command and cannot be added."},
        {"toString", "ERROR => 'tostring' is an internal command and cannot be added."},
        {"exit", "ERROR => 'exit' is already a predefined command and cannot be added."},
        {"RUN", "ERROR => 'run' is already a predefined command and cannot be added."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(console.addCommand(c.name, [] {})) << c.name;
        EXPECT_EQ(lastText(), c.message);
        EXPECT_EQ(last().color, DebugConsole::COLOR_ERROR);
    }
    EXPECT_TRUE(console.addCommand("td", [] {}));
    EXPECT_FALSE(console.addCommand("TD", [] {}));
    EXPECT_EQ(lastText(), "ERROR => 'td' is already a predefined command and cannot be added.");
}

TEST_F(DeveloperConsoleTest, RemovingCommandsKeepsTheInternalOnes) {
    console.addCommand("td", [] {});
    console.addCommand("cs", [](std::string) {});
    console.removeCommand("TD");
    EXPECT_FALSE(console.hasCommand("td"));
    // Neither an internal nor an unknown name has any effect here.
    console.removeCommand("help");
    console.removeCommand("nothing");
    EXPECT_TRUE(console.hasCommand("help"));
    console.removeAllCommands();
    EXPECT_FALSE(console.hasCommand("cs"));
    for (const char* name : {"help", "exit", "clear", "copy", "min", "max", "run", "load"})
        EXPECT_TRUE(console.hasCommand(name)) << name;
    // removeAllCommands spares exit, but it can still be removed by name, unlike help.
    console.removeCommand("exit");
    EXPECT_FALSE(console.hasCommand("exit"));
}

TEST_F(DeveloperConsoleTest, ResultsAreShownWhenAsked) {
    console.addCommand("add", [](double a, double b) { return a + b; },
                       {.outputReturnValue = true});
    console.addCommand("quiet", [] { return 1; });
    console.addCommand("nothing", [] {}, {.outputReturnValue = true});
    type("add 2 3.5");
    EXPECT_EQ(lastText(), "OUTPUT => 5.5");
    type("add -5 2");  // "-5" arrives as text and becomes a number
    EXPECT_EQ(lastText(), "OUTPUT => -3");
    // Without outputReturnValue the result is dropped and the echo stays the last message.
    type("quiet");
    EXPECT_EQ(lastText(), "=> quiet");
    type("nothing");
    EXPECT_EQ(lastText(), "OUTPUT => null");
}

TEST_F(DeveloperConsoleTest, AutoCloseClosesOnlyAfterSuccess) {
    std::string state;
    console.addCommand("cs", [&](std::string id) { state = id; }, {.autoClose = true});
    type("cs");
    EXPECT_TRUE(console.isOpen());
    EXPECT_EQ(lastText(),
              "ERROR => Failed to execute command. Incorrect number of arguments.\n"
              "Argument count mismatch. Expected 1, got 0.");
    EXPECT_EQ(last().color, DebugConsole::COLOR_ERROR);
    // Too many arguments are refused like too few: the handler is not called and autoClose has no
    // effect.
    type("cs editor level");
    EXPECT_TRUE(console.isOpen());
    EXPECT_EQ(state, "");
    type("cs editor");
    EXPECT_EQ(state, "editor");
    EXPECT_FALSE(console.isOpen());
}

TEST_F(DeveloperConsoleTest, AFailingHandlerIsReportedAndTheConsoleStaysOpen) {
    // The exception's text goes on a second line of the error, and autoClose is skipped because
    // the command did not succeed.
    console.addCommand("boom", []() -> int { throw std::runtime_error("no level loaded"); },
                       {.autoClose = true});
    type("boom");
    EXPECT_EQ(lastText(), "ERROR => Failed to execute command.\nno level loaded");
    EXPECT_EQ(last().color, DebugConsole::COLOR_ERROR);
    EXPECT_TRUE(console.isOpen());
}

TEST_F(DeveloperConsoleTest, RawHandlersGetEveryArgument) {
    ConsoleArgs seen;
    // A raw handler has no signature to learn from, so the parameters given here serve the help
    // text and do not limit the arguments.
    console.addCommand("raw", [&](const ConsoleArgs& args) { seen = args; },
                       {.params = {{"level", false, "Level number."}}});
    // Just a plain "-h" asks for help; "-h2" is passed on as text.
    type("raw 12 true x -h2");
    EXPECT_EQ(seen, (ConsoleArgs{12.0, true, std::string("x"), std::string("-h2")}));
    type("raw -h");
    EXPECT_EQ(lastText(), "  No description available.\n  RAW level\n    level - Level number.\n");
}

TEST_F(DeveloperConsoleTest, AHandlerMayRemoveItsOwnCommand) {
    int runs = 0;
    // The handler erases its own table entry while it runs, so the call must not depend on that
    // entry staying alive.
    console.addCommand("once", [&] {
        ++runs;
        console.removeCommand("once");
    });
    type("once");
    type("once");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(lastText(), "ERROR => 'once' is not a recognized command.");
}

TEST_F(DeveloperConsoleTest, RunTakesItsScriptAsOneQuotedArgument) {
    int pings = 0;
    console.addCommand("ping", [&] { ++pings; });
    // The quotes keep the semicolons inside one token. The script is then cut at them without
    // trimming, which is why the second echo has two spaces after the arrow.
    type("run \"ping; ping;ping\"");
    EXPECT_EQ(pings, 3);
    std::vector<std::string> all = texts();
    EXPECT_EQ(all[1], "  -- Running script...");
    EXPECT_EQ(all[2], "=> ping");
    EXPECT_EQ(all[3], "=>  ping");
    EXPECT_EQ(all.back(), "  -- Finished running script.");

    // Without quotes the semicolon separates tokens, so run gets "ping" twice as two arguments.
    type("run ping; ping");
    EXPECT_EQ(pings, 3);
    EXPECT_EQ(lastText(),
              "ERROR => Failed to execute command. Incorrect number of arguments.\n"
              "Argument count mismatch. Expected 1, got 2.");
}

TEST_F(DeveloperConsoleTest, RunScriptSkipsEmptyParts) {
    int pings = 0;
    console.addCommand("ping", [&] { ++pings; });
    // Cut at the semicolons this gives "ping", "", "ping" and ""; the empty parts are neither run
    // nor kept as entered lines.
    console.runScript("ping;;ping;");
    EXPECT_EQ(pings, 2);
    EXPECT_EQ(console.enteredLines().size(), 2u);
}

TEST_F(DeveloperConsoleTest, TabCompletesAUniqueCommand) {
    console.addCommand("editor", [] {});
    console.addCommand("edit", [] {});
    // The typed text may match anywhere in a name: "ea" is found in "clear" alone. With more than
    // one match nothing changes, so "edit" stays as it is although a command has that exact name,
    // because "editor" contains it too.
    const struct {
        std::string typed;
        std::string after;
    } cases[] = {{"he", "help"}, {"HE", "help"},   {"c", "c"},   {"ea", "clear"},    {"ru", "run"},
                 {"edi", "edi"}, {"edit", "edit"}, {"zz", "zz"}, {"ditor", "editor"}};
    for (const auto& c : cases) {
        console.setInput(c.typed);
        console.keyUp(KeyCode::TAB);
        EXPECT_EQ(console.input(), c.after) << c.typed;
        EXPECT_EQ(console.caret(), console.input().size());
    }
    EXPECT_TRUE(console.messages().empty());
}

TEST_F(DeveloperConsoleTest, EnterCompletesInsteadOfRunning) {
    console.setInput("he");
    console.keyUp(KeyCode::ENTER);
    EXPECT_EQ(console.input(), "help");
    EXPECT_TRUE(console.messages().empty());
    // Now the input is a full name with nothing left to complete, so Enter runs it.
    console.keyUp(KeyCode::ENTER);
    EXPECT_EQ(lastText(), HELP_LIST);
    EXPECT_TRUE(console.inputFocused());
}

TEST_F(DeveloperConsoleTest, UpAndDownWalkTheEnteredLines) {
    for (const char* line : {"a1", "b2", "c3"}) type(line);
    // The position is an index into the lines, newest first. Up shows the line at it and then
    // moves on, stopping at the last index, which is why "a1" repeats at 2. Down moves back first
    // and then shows, so from 2 it gives "b2" at 1; at 0 it empties the input.
    const struct {
        std::uint32_t key;
        std::string input;
        std::size_t position;
    } steps[] = {{KeyCode::UP, "c3", 1}, {KeyCode::UP, "b2", 2},   {KeyCode::UP, "a1", 2},
                 {KeyCode::UP, "a1", 2}, {KeyCode::DOWN, "b2", 1}, {KeyCode::DOWN, "c3", 0},
                 {KeyCode::DOWN, "", 0}, {KeyCode::UP, "c3", 1}};
    int i = 0;
    for (const auto& step : steps) {
        console.keyUp(step.key);
        EXPECT_EQ(console.input(), step.input) << "step " << i;
        EXPECT_EQ(console.enteredPosition(), step.position) << "step " << i;
        EXPECT_EQ(console.caret(), step.input.size());
        ++i;
    }
    type("d4");
    EXPECT_EQ(console.enteredPosition(), 0u);
    EXPECT_EQ(console.enteredLines().front(), "d4");
}

TEST_F(DeveloperConsoleTest, UpAndDownWithoutEnteredLinesDoNothing) {
    console.setInput("draft");
    console.keyUp(KeyCode::UP);
    console.keyUp(KeyCode::DOWN);
    EXPECT_EQ(console.input(), "draft");
}

TEST_F(DeveloperConsoleTest, TheInputTakesEveryCharacterButBackquoteAndLineFeed) {
    console.typeText("he`l\nlo");
    EXPECT_EQ(console.input(), "hello");
    // Caret 2 lies between "he" and "llo". The "é" takes more than one byte in UTF-8, yet one
    // backspace has to remove it whole; the caret is then at 2 again, and after one step left the
    // delete takes the "e".
    console.setCaret(2);
    console.typeText("é");
    EXPECT_EQ(console.input(), "heéllo");
    console.backspace();
    EXPECT_EQ(console.input(), "hello");
    console.caretLeft();
    console.deleteForward();
    EXPECT_EQ(console.input(), "hllo");
    console.setInput("a`b");
    EXPECT_EQ(console.input(), "ab");
}

TEST_F(DeveloperConsoleTest, ClearTrueEmptiesTheHistoryAndCopyTakesWhatCameAfter) {
    console.outputMessage("one");
    type("clear");
    EXPECT_TRUE(console.messages().empty());
    // The echo is recorded before the command runs, so it is still in the history after a plain
    // clear. With true, the history goes as well, that echo included.
    EXPECT_EQ(console.getHistory(), "one\n=> clear\n");

    type("clear true");
    EXPECT_TRUE(console.messages().empty());
    EXPECT_EQ(console.getHistory(), "");
    console.outputMessage("two");
    type("copy");
    EXPECT_EQ(clipboardText(), "two\n=> copy\n");
    EXPECT_EQ(lastText(), "Output copied to clipboard.");
    EXPECT_EQ(console.getHistory(), "two\n=> copy\nOutput copied to clipboard.\n");
}

TEST_F(DeveloperConsoleTest, ExitMinAndMaxWork) {
    type("max");
    EXPECT_TRUE(console.maximized());
    EXPECT_EQ(console.height(), stage.stageHeight());
    EXPECT_TRUE(console.isOpen());
    type("min");
    EXPECT_FALSE(console.maximized());
    EXPECT_DOUBLE_EQ(console.height(), 0.4 * stage.stageHeight());
    type("exit");
    EXPECT_FALSE(console.isOpen());
}

TEST_F(DebugConsoleTest, TheToggleKeyOpensAndClosesInDeveloperMode) {
    int opened = 0, closed = 0;
    console.onOpen = [&] { ++opened; };
    console.onClose = [&] { ++closed; };
    console.keyUp(TOGGLE);
    EXPECT_TRUE(console.isOpen());
    EXPECT_TRUE(console.inputFocused());
    console.keyUp(TOGGLE);
    EXPECT_FALSE(console.isOpen());
    EXPECT_FALSE(console.inputFocused());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(DebugConsoleTest, MaximisingAnOpenConsoleReopensIt) {
    int opened = 0, closed = 0;
    console.onOpen = [&] { ++opened; };
    console.onClose = [&] { ++closed; };
    console.maximize();
    EXPECT_EQ(opened, 0);  // closed: only the size changes
    console.open();
    console.setInput("draft");
    // Resizing an open console closes and opens it, which explains the second onOpen, the one
    // onClose and the lost draft.
    console.minimize();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(console.input(), "");
}

TEST_F(DebugConsoleTest, KeysOtherThanTheToggleDoNothingWhileClosed) {
    console.setInput("he");
    console.keyUp(KeyCode::TAB);
    console.keyUp(KeyCode::ENTER);
    EXPECT_EQ(console.input(), "he");
    EXPECT_TRUE(console.messages().empty());
}

TEST_F(DebugConsoleTest, LayoutFollowsTheStageAndTheMode) {
    // On a stage of 800 by 550 the height is 0.4 * 550 = 220 and the top 550 - 220 = 330. Margins
    // are 3 and the title bar 12, so messages start at 3 + 12 + 3 = 18 and get 220 - 12 - 32 - 5 =
    // 171; the input line ends 3 above the bottom edge.
    DebugConsole::Layout l = console.layout();
    EXPECT_DOUBLE_EQ(console.width(), 800);
    EXPECT_DOUBLE_EQ(console.height(), 220);
    EXPECT_DOUBLE_EQ(l.y, 330);
    EXPECT_EQ(l.titleBar, (Rect{3, 3, 794, 12}));
    EXPECT_EQ(l.messageArea, (Rect{3, 18, 789, 220 - 12 - 32 - 5}));
    ASSERT_TRUE(l.inputLine);
    EXPECT_EQ(*l.inputLine, (Rect{3, 18 + 171 + 3 + 5, 794, 20}));
    EXPECT_DOUBLE_EQ(l.inputLine->y + l.inputLine->height, 220 - 3);

    console.setDeveloperMode(false);
    l = console.layout();
    // Without the input line its 32 pixels shrink to a margin of 3, and the messages gain 29.
    EXPECT_EQ(l.messageArea, (Rect{3, 18, 789, 220 - 12 - 3 - 5}));
    EXPECT_FALSE(l.inputLine);

    console.maximize();
    EXPECT_DOUBLE_EQ(console.layout().y, 0);
    console.setHeight(300);
    // A resize of the stage sets a maximized console back to the full height, whatever height was
    // set before.
    console.stageResized();
    EXPECT_DOUBLE_EQ(console.height(), 550);
}

TEST_F(DebugConsoleTest, MessagesAreCappedByMode) {
    for (int i = 1; i <= 257; ++i) console.outputMessage("m" + std::to_string(i));
    EXPECT_EQ(console.messages().size(), 256u);
    // 256 is the limit in developer mode, so the 257th message pushes out the first.
    EXPECT_EQ(console.messages().front().text, "m2");

    console.setDeveloperMode(false);
    // The lower limit applies as soon as the mode changes, not at the next message.
    EXPECT_EQ(console.messages().size(), 64u);
    console.clear();
    for (int i = 1; i <= 65; ++i) console.outputMessage("n" + std::to_string(i), 0x123456);
    EXPECT_EQ(console.messages().size(), 64u);
    EXPECT_EQ(console.messages().front().text, "n2");
    EXPECT_EQ(console.messages().front().color, 0x123456u);
    // The history keeps everything.
    EXPECT_NE(console.getHistory().find("m1\n"), std::string::npos);
    EXPECT_NE(console.getHistory().find("n1\n"), std::string::npos);
}

class PlainConsoleTest : public ::testing::Test {
  protected:
    Stage stage;
    DebugConsole console{&stage, false};
};

TEST_F(PlainConsoleTest, OpensOnlyWithCtrlShiftAndClosesWithTheKeyAlone) {
    console.keyUp(TOGGLE);
    EXPECT_FALSE(console.isOpen());
    console.keyUp(TOGGLE, {.shift = false, .ctrl = true});
    EXPECT_FALSE(console.isOpen());
    console.keyUp(TOGGLE, {.shift = true, .ctrl = false});
    EXPECT_FALSE(console.isOpen());
    console.keyUp(TOGGLE, {.shift = true, .ctrl = true});
    EXPECT_TRUE(console.isOpen());
    EXPECT_FALSE(console.inputFocused());
    console.keyUp(TOGGLE);
    EXPECT_FALSE(console.isOpen());
}

TEST_F(PlainConsoleTest, NothingTypedOrScriptedRuns) {
    int runs = 0;
    // Registering works without developer mode; it is the running that is blocked, on each of the
    // ways tried below.
    EXPECT_TRUE(console.addCommand("ping", [&] { ++runs; }));
    console.open();
    console.typeText("ping");
    EXPECT_EQ(console.input(), "");
    console.setInput("ping");
    console.keyUp(KeyCode::ENTER);
    console.enterLine("ping");
    console.executeCommand("ping", {});
    console.runScript("ping;ping");
    console.loadScript("/dev/null");
    enterFrame().dispatch();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(console.messages().empty());
    EXPECT_TRUE(console.enteredLines().empty());

    // Registered commands stay for a later switch of the mode.
    console.setDeveloperMode(true);
    console.enterLine("ping");
    EXPECT_EQ(runs, 1);
    enterFrame().clear();
}

TEST(InertConsole, DoesNothingWithoutAStage) {
    // Without a stage not even the built-in commands exist, and switching on developer mode later
    // does not bring the console to life.
    DebugConsole console;
    EXPECT_FALSE(console.hasStage());
    EXPECT_FALSE(console.addCommand("td", [] {}));
    EXPECT_FALSE(console.hasCommand("td"));
    EXPECT_FALSE(console.hasCommand("help"));
    console.open();
    EXPECT_FALSE(console.isOpen());
    console.outputMessage("lost");
    console.keyUp(TOGGLE, {.shift = true, .ctrl = true});
    console.setDeveloperMode(true);
    console.enterLine("help");
    EXPECT_FALSE(console.isOpen());
    EXPECT_TRUE(console.messages().empty());
    EXPECT_EQ(console.getHistory(), "");
}

class ScriptFileTest : public DeveloperConsoleTest {
  protected:
    ScriptFileTest() {
        // The test's name in the path keeps tests of this fixture from sharing a folder when they
        // run side by side.
        dir = std::filesystem::temp_directory_path() /
              ("tw-console-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        console.addCommand("ping", [this] { ++pings; });
    }
    ~ScriptFileTest() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\r\n" as written. The temporary stream closes at the end of the
        // statement, so the file is complete when a script is read from it.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    std::filesystem::path dir;
    int pings = 0;
};

TEST_F(ScriptFileTest, LoadRunsEachLineOfALocalFileOnTheNextFrame) {
    std::string path = write("s.txt", "ping\r\nhelp run\n\nping");
    // Quoted, so that separators in the path don't split it into several arguments.
    type("load \"" + path + "\"");
    EXPECT_TRUE(console.loading());
    EXPECT_EQ(lastText(), "  Loading script from url: " + path);
    EXPECT_EQ(pings, 0);
    enterFrame().dispatch();
    EXPECT_FALSE(console.loading());
    // Line ends of both kinds are cut off and the blank line is skipped, leaving ping, help run
    // and ping.
    EXPECT_EQ(pings, 2);
    std::vector<std::string> all = texts();
    auto at = std::find(all.begin(), all.end(), "  Script successfully loaded.");
    ASSERT_NE(at, all.end());
    EXPECT_EQ(*(at + 1), "=> ping");
    EXPECT_EQ(*(at + 2), "=> help run");
}

TEST_F(ScriptFileTest, FileUrlsWork) {
    std::string path = write("u.txt", "ping");
    console.loadScript("file://" + path);
    enterFrame().dispatch();
    EXPECT_EQ(pings, 1);
}

TEST_F(ScriptFileTest, NetworkAndMissingLocationsFailToLoad) {
    for (std::string url :
         {std::string("http://example.com/s.txt"), std::string("https://example.com/s.txt"),
          (dir / "missing.txt").string()}) {
        // A failure also has to end the load, or the next address in the loop would be ignored as
        // a second load.
        console.loadScript(url);
        enterFrame().dispatch();
        EXPECT_EQ(lastText(), "ERROR => Script failed to load.") << url;
        EXPECT_EQ(last().color, DebugConsole::COLOR_ERROR);
        EXPECT_FALSE(console.loading());
    }
    EXPECT_EQ(pings, 0);
}

TEST_F(ScriptFileTest, OneLoadAtATimeAndAScriptCannotLoadItself) {
    std::string other = write("other.txt", "ping");
    std::string self = write("self.txt", "ping\nload " + (dir / "self.txt").string());
    console.loadScript(self);
    console.loadScript(other);  // ignored: a load is under way
    // The first load still counts as under way while its lines run, so the "load" inside it is
    // ignored. The second frame would run the script again if it had been accepted.
    enterFrame().dispatch();
    enterFrame().dispatch();
    EXPECT_EQ(pings, 1);
    EXPECT_EQ(console.enteredLines().front(), "load " + self);
    console.loadScript(other);
    enterFrame().dispatch();
    EXPECT_EQ(pings, 2);
}

TEST(ScriptLoad, AConsoleDestroyedBeforeTheLoadEndsIsNotCalled) {
    Stage stage;
    auto console = std::make_unique<DebugConsole>(&stage, true);
    console->loadScript("/dev/null");
    console.reset();
    EXPECT_NO_THROW(enterFrame().dispatch());
    enterFrame().clear();
}

}  // namespace
}  // namespace tw
