/*
 * Checks the file dialog implementations and the filter and file helpers they rely on. A dialog
 * call returns before the user has answered, and the result arrives later through a callback. The
 * scripted and system dialogs deliver it while enterFrame() is dispatched, so those tests pump
 * frames themselves; the in-game dialog is driven by its own methods or by pointer input on a
 * UiLayer. The system dialog is run against a small shell script in place of a real tool. Files
 * live in temporary folders owned by each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Time.h"
#include "platform/dialogs/InGameFileDialogs.h"
#include "platform/dialogs/ScriptedFileDialogs.h"
#include "platform/dialogs/SystemFileDialogs.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "platform/ui/UiLayer.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Two separate filters with the same label. Their order matters, because the in-game tests pick
// them by index: 0 is *.lxl and 1 is *.xml.
const std::vector<FileFilter> XML_FILTERS = {{"XML", {"*.lxl"}}, {"XML", {"*.xml"}}};

// Binary mode keeps the bytes as they are, so the result can be compared exactly with what was
// written.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FileFilterTest, MatchesPatternsIgnoringCase) {
    struct Case {
        const char* name;
        bool matches;
    };
    // The pattern must cover the whole name, so level.lxl.bak fails. A star may match nothing, so
    // .lxl passes, but the dot is required and lxl fails.
    for (auto [name, matches] :
         {Case{"level.lxl", true}, Case{"LEVEL.LXL", true}, Case{"level.xml", true},
          Case{"level.lxl.bak", false}, Case{"lxl", false}, Case{".lxl", true}}) {
        EXPECT_EQ(matchesFilters(name, XML_FILTERS), matches) << name;
    }
    // An empty filter list accepts every name.
    EXPECT_TRUE(matchesFilters("anything", {}));
    EXPECT_TRUE(matchesFilters("level7.lvl", {{"Binary", {"level?.lvl"}}}));
    // A question mark stands for exactly one character: 7 fits, 10 does not.
    EXPECT_FALSE(matchesFilters("level10.lvl", {{"Binary", {"level?.lvl"}}}));
}

TEST(WriteFileAtomicallyTest, ReplacesWholeFilesAndReportsFailures) {
    TemporaryStoreFolder folder;
    const fs::path file = folder.path() / "level.lvl";
    // An empty string means success; otherwise the returned text is the error. The first content
    // is longer than the second, so leftovers of an old file would show up in the comparison
    // below.
    EXPECT_EQ(writeFileAtomically(file, {'o', 'l', 'd', ' ', 'd', 'a', 't', 'a'}), "");
    EXPECT_EQ(writeFileAtomically(file, {'n', 'e', 'w'}), "");
    EXPECT_EQ(readFile(file), "new");
    // No temporary file may remain beside the target after a successful write.
    EXPECT_FALSE(fs::exists(folder.path() / "level.lvl.tmp"));
    // Neither a missing parent folder nor a target that is itself a folder can be written; both
    // must be reported, not thrown.
    EXPECT_NE(writeFileAtomically(folder.path() / "missing" / "level.lvl", {'x'}), "");
    EXPECT_NE(writeFileAtomically(folder.path(), {'x'}), "");
}

TEST(ScriptedFileDialogsTest, LoadAndSaveGoThroughTheChosenFiles) {
    TemporaryStoreFolder folder;
    const fs::path levelFile = folder.path() / "level.lxl";
    std::ofstream(levelFile) << "<level/>";
    ScriptedFileDialogs dialogs;
    // Scripted answers are used up in order, one for each dialog that opens: the load, the save,
    // then the cancel.
    dialogs.scriptChoice(levelFile);
    dialogs.scriptChoice(folder.path() / "copy.lvl");
    dialogs.scriptCancel();

    FileLoadResult loaded;
    dialogs.openAndLoad("LOAD XML...", XML_FILTERS, [&](const FileLoadResult& r) { loaded = r; });
    EXPECT_TRUE(dialogs.isOpen());
    DialogResult second;
    // This refusal arrives at once, without a frame. It also uses up no scripted answer and
    // records no request: copy.lvl is still there for the save, and only 3 requests are counted at
    // the end.
    dialogs.openFile("again", {}, [&](const DialogResult& r) { second = r; });
    EXPECT_EQ(second.outcome, DialogOutcome::Failed) << "one dialog at a time";
    enterFrame().dispatch();
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_EQ(std::string(loaded.data.begin(), loaded.data.end()), "<level/>");

    DialogResult saved;
    dialogs.saveData("SAVE AS BINARY...", {1, 2, 3}, "level.lvl", {{"Binary", {"*.lvl"}}},
                     [&](const DialogResult& r) { saved = r; });
    enterFrame().dispatch();
    EXPECT_TRUE(saved.chosen());
    // The explicit length makes the expected string exactly the three saved bytes.
    EXPECT_EQ(readFile(folder.path() / "copy.lvl"), std::string("\x01\x02\x03", 3));

    FileLoadResult cancelled;
    // Preset to a different outcome, so the check below can pass only if the callback really ran.
    cancelled.outcome = DialogOutcome::Chosen;
    dialogs.openAndLoad("LOAD BINARY...", {}, [&](const FileLoadResult& r) { cancelled = r; });
    enterFrame().dispatch();
    EXPECT_EQ(cancelled.outcome, DialogOutcome::Cancelled);

    ASSERT_EQ(dialogs.requests().size(), 3u);
    EXPECT_TRUE(dialogs.requests()[1].save);
    EXPECT_EQ(dialogs.requests()[1].proposedName, "level.lvl");
    EXPECT_EQ(dialogs.requests()[0].filters.size(), 2u);
}

TEST(ScriptedFileDialogsTest, UnreadableChoiceFailsTheLoad) {
    TemporaryStoreFolder folder;
    ScriptedFileDialogs dialogs;
    // The file is never created. Choosing it succeeds as a dialog, but reading it fails, and the
    // load must report that as Failed with a reason.
    dialogs.scriptChoice(folder.path() / "gone.lvl");
    FileLoadResult result;
    dialogs.openAndLoad("LOAD BINARY...", {}, [&](const FileLoadResult& r) { result = r; });
    enterFrame().dispatch();
    EXPECT_EQ(result.outcome, DialogOutcome::Failed);
    EXPECT_FALSE(result.error.empty());
}

TEST(SystemFileDialogsTest, ArgumentsForEachTool) {
    using Tool = SystemFileDialogs::Tool;
    // The folder gets a trailing slash, which tells zenity to start inside /home/dev and not to
    // treat dev as a proposed file name. Each filter becomes its own argument.
    auto zenity =
        SystemFileDialogs::openArguments(Tool::Zenity, "LOAD XML...", XML_FILTERS, "/home/dev");
    EXPECT_EQ(zenity, (std::vector<std::string>{
                          "--file-selection", "--title=LOAD XML...", "--filename=/home/dev/",
                          "--file-filter=XML | *.lxl", "--file-filter=XML | *.xml"}));
    // Only the last part of the proposed name is kept, so ../../level.lxl cannot lead out of the
    // start folder. The bar in the label turns into a space because kdialog uses it to separate
    // patterns from the label.
    auto kdialog = SystemFileDialogs::saveArguments(Tool::Kdialog, "Save", "../../level.lxl",
                                                    {{"X|ML", {"*.lxl"}}}, "/home/dev");
    EXPECT_EQ(kdialog, (std::vector<std::string>{"--title", "Save", "--getsavefilename",
                                                 "/home/dev/level.lxl", "*.lxl|X ML"}));
}

// A stand-in for zenity: writes its arguments, one a line, where TW_FAKE_ARGS says, prints
// TW_FAKE_ANSWER and exits with TW_FAKE_STATUS.
class FakeDialogToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tool_ = folder_.path() / "fake-zenity";
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement. It must be closed before it runs, since Linux refuses to execute a file that
        // is open for writing.
        std::ofstream(tool_) << "#!/bin/sh\n"
                                "printf '%s\\n' \"$@\" > \"$TW_FAKE_ARGS\"\n"
                                "printf '%s\\n' \"$TW_FAKE_ANSWER\"\n"
                                "exit \"$TW_FAKE_STATUS\"\n";
        ::chmod(tool_.c_str(), 0755);
        args_ = folder_.path() / "args.txt";
        // The script learns its settings through the environment, which the started process
        // inherits.
        setenv("TW_FAKE_ARGS", args_.c_str(), 1);
    }
    // Opens a dialog and pumps frames until the callback has stored a result. The pause between
    // frames gives the child process time to finish, and the 10 second deadline turns a lost
    // answer into a failure instead of a hang.
    DialogResult run(SystemFileDialogs& dialogs, const std::string& title, const char* answer,
                     const char* status) {
        setenv("TW_FAKE_ANSWER", answer, 1);
        setenv("TW_FAKE_STATUS", status, 1);
        std::optional<DialogResult> result;
        dialogs.openFile(title, XML_FILTERS, [&](const DialogResult& r) { result = r; });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!result && std::chrono::steady_clock::now() < until) {
            enterFrame().dispatch();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(result) << "no answer";
        EXPECT_FALSE(dialogs.isOpen());
        // value_or avoids reading an empty optional after a timeout, since EXPECT_TRUE above does
        // not stop the function.
        return result.value_or(DialogResult{DialogOutcome::Failed, {}, "timeout"});
    }
    TemporaryStoreFolder folder_;
    fs::path tool_;
    fs::path args_;
};

TEST_F(FakeDialogToolTest, ArgumentsReachTheToolUntouchedByAnyShell) {
    SystemFileDialogs dialogs(SystemFileDialogs::Tool::Zenity, tool_);
    const fs::path marker = folder_.path() / "pwned";
    // The title holds quotes, semicolons and a command substitution. If any shell parsed it, touch
    // would create the marker file, so the missing marker and the unchanged title below together
    // prove direct passing.
    const std::string title =
        "x'; touch " + marker.string() + "; echo '$(touch " + marker.string() + ")";
    auto result = run(dialogs, title, "/levels/my level.lxl", "0");
    ASSERT_TRUE(result.chosen()) << result.error;
    EXPECT_EQ(result.path, "/levels/my level.lxl");
    EXPECT_FALSE(fs::exists(marker));
    std::string args = readFile(args_);
    // The script writes one argument a line, so the closing newline checks that the title ends
    // there and was not split or extended.
    EXPECT_NE(args.find("--title=" + title + "\n"), std::string::npos) << args;
}

TEST_F(FakeDialogToolTest, ExitStatusTellsCancelFromFailure) {
    SystemFileDialogs dialogs(SystemFileDialogs::Tool::Zenity, tool_);
    // Status 1 is how zenity reports a cancel. Any other nonzero status, such as 5 below, is a
    // failure and its number must appear in the error.
    EXPECT_EQ(run(dialogs, "t", "", "1").outcome, DialogOutcome::Cancelled);
    auto failed = run(dialogs, "t", "", "5");
    EXPECT_EQ(failed.outcome, DialogOutcome::Failed);
    EXPECT_NE(failed.error.find("5"), std::string::npos);
    // A tool that cannot be started must still answer through the callback, or run would wait
    // until its deadline.
    SystemFileDialogs missing(SystemFileDialogs::Tool::Zenity, folder_.path() / "no-such-tool");
    EXPECT_EQ(run(missing, "t", "", "0").outcome, DialogOutcome::Failed);
}

class InGameFileDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One file for each filter, one that matches neither, and a hidden one that matches *.lxl
        // by name but must stay out of the listings.
        for (const char* name : {"a.lxl", "b.xml", "c.txt", ".hidden.lxl"}) {
            std::ofstream(folder_.path() / name) << name;
        }
        fs::create_directories(folder_.path() / "sub");
        dialogs_.setFolder(folder_.path());
    }
    TemporaryStoreFolder folder_;
    // Must be declared before dialogs_, which takes its address. Members are destroyed in reverse
    // order, so the layer also outlives the dialogs.
    ui::UiLayer layer_;
    InGameFileDialogs dialogs_{&layer_};
};

TEST_F(InGameFileDialogsTest, BrowsesFoldersAndFilters) {
    std::optional<DialogResult> result;
    dialogs_.openFile("LOAD XML...", XML_FILTERS, [&](const DialogResult& r) { result = r; });
    ASSERT_TRUE(dialogs_.isOpen());
    EXPECT_TRUE(layer_.contains(dialogs_.window()));
    EXPECT_EQ(dialogs_.window()->title(), "LOAD XML...");
    // Folders are listed first and ignore the filter, so the user can always move on. The hidden
    // .lxl file is left out.
    EXPECT_EQ(dialogs_.entries(), (std::vector<std::string>{"../", "sub/", "a.lxl"}));
    dialogs_.chooseFilter(1);
    EXPECT_EQ(dialogs_.entries(), (std::vector<std::string>{"../", "sub/", "b.xml"}));
    // Two filters were given, so index 2 is the extra choice after them, which shows all files.
    // Hidden ones stay out even here.
    dialogs_.chooseFilter(2);
    EXPECT_EQ(dialogs_.entries(),
              (std::vector<std::string>{"../", "sub/", "a.lxl", "b.xml", "c.txt"}));
    EXPECT_TRUE(dialogs_.chooseEntry("sub/"));
    // The dialog reports canonical paths, so the expected one is resolved too in case the
    // temporary folder is reached through a symlink.
    EXPECT_EQ(dialogs_.folder(), fs::canonical(folder_.path() / "sub"));
    EXPECT_TRUE(dialogs_.chooseEntry("../"));
    EXPECT_FALSE(dialogs_.chooseEntry("nothing.lxl"));

    // Opening needs an existing file. A bad name does not end the dialog; it stays open and
    // explains itself in the status text.
    dialogs_.setFileName("missing.lxl");
    dialogs_.confirm();
    EXPECT_TRUE(dialogs_.isOpen());
    EXPECT_FALSE(dialogs_.status().empty());
    dialogs_.setFileName("../c.txt");
    dialogs_.confirm();
    EXPECT_TRUE(dialogs_.isOpen()) << "names cannot reach other folders";

    // Choosing a file only selects it; confirm is what delivers the result and closes the window.
    EXPECT_TRUE(dialogs_.chooseEntry("a.lxl"));
    dialogs_.confirm();
    ASSERT_TRUE(result && result->chosen());
    EXPECT_EQ(result->path, fs::canonical(folder_.path()) / "a.lxl");
    EXPECT_FALSE(dialogs_.isOpen());
    EXPECT_TRUE(layer_.controls().empty());
}

TEST_F(InGameFileDialogsTest, SavingOverAFileNeedsASecondPress) {
    std::optional<DialogResult> result;
    dialogs_.saveFile("SAVE AS XML...", "a.lxl", XML_FILTERS,
                      [&](const DialogResult& r) { result = r; });
    EXPECT_EQ(dialogs_.fileName(), "a.lxl");
    // a.lxl already exists, so the first press only asks for another one through the status text
    // and the callback has not run yet.
    dialogs_.confirm();
    EXPECT_FALSE(result);
    EXPECT_NE(dialogs_.status().find("again"), std::string::npos);
    dialogs_.confirm();
    ASSERT_TRUE(result && result->chosen());
    EXPECT_EQ(result->path.filename(), "a.lxl");
}

TEST_F(InGameFileDialogsTest, CancelButtonOfTheWindowCancels) {
    std::optional<DialogResult> result;
    dialogs_.openFile("LOAD BINARY...", {{"Binary", {"*.lvl"}}},
                      [&](const DialogResult& r) { result = r; });
    // A frame runs before the window's position is read for the click.
    layer_.frame();
    const auto& window = dialogs_.window();
    // CANCEL sits at (290, 280) in the window's content, 100 x 20.
    const double x = window->x() + 290 + 50;
    // The content starts below the title bar, so its height is added to the window's y. Adding
    // half the button's size, 50 and 10, aims at its centre.
    const double y = window->y() + ui::Window::titleBarHeight() + 280 + 10;
    layer_.pointerMove(x, y);
    layer_.frame();
    layer_.pointerButton(true);
    layer_.pointerButton(false);
    // The result is checked only after a few more frames, so the click need not be handled in the
    // frame of the release.
    for (int i = 0; i < 3; ++i) layer_.frame();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, DialogOutcome::Cancelled);
    EXPECT_FALSE(dialogs_.isOpen());
}

}  // namespace
}  // namespace tw
