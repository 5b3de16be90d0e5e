// tarrowind-level play, run as a separate process on the small levels of tests/data/play:
// scripts that win and lose them end to end, the JSON dump, the progress record, errors.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include "ToolRun.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tw {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolRun;

// Runs the level tool's play command as a child process and pins down its output, errors, exit
// status and JSON dump. Shared levels and input scripts come from this folder, while files made by
// a test go to the fixture's scratch folder. Each test passes its arguments to run(), which adds
// the subcommand and returns what the process printed and its status. Most expected outputs are
// compared whole, event times included, so a change in frame stepping or event order shows up
// here.
const std::string kData = std::string(TW_TEST_DATA_DIR) + "/play/";

class PlayCommand : public tooltest::ScratchFolderTest<> {
  protected:
    PlayCommand() : ScratchFolderTest("tw-play-tool-") {}
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(at(name), std::ios::binary) << text;
    }

    ToolRun run(std::vector<std::string> args) const {
        // args is a copy, so the caller's list stays without the subcommand and can be passed
        // again, as the repeat test does.
        args.insert(args.begin(), "play");
        return runTool(TW_TOOL_LEVEL, args, dir_);
    }
};

TEST_F(PlayCommand, AScriptWinsTheLevelWithEveryEventOnItsLine) {
    const ToolRun r = run({kData + "collect.lxl", "--inputs", kData + "collect-win.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2320 picked-up key kid\n"
              "2928 picked-up collectible\n"
              "3328 picked-up collectible\n"
              "3600 freed bigKid\n"
              "outcome: won\n");
}

TEST_F(PlayCommand, WithoutInputsTheMonsterCatchesTheDog) {
    const ToolRun r = run({kData + "monster.lxl", "--dump-json", at("dump.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The times fall on 16 ms frames: the loss is at 94 x 16 = 1504. The dialog is due at 1504 +
    // 1500 = 3004, and the next frame time is 188 x 16 = 3008, the time in the dump.
    EXPECT_EQ(r.out, "1504 left-level dog\noutcome: lost\n");
    const auto dump = nlohmann::json::parse(slurp(at("dump.json")));
    EXPECT_EQ(dump["outcome"], "lost");
    EXPECT_EQ(dump["collected"], 0);
    // The dialog appears 1500 ms after the loss, on the first frame at or after it.
    EXPECT_EQ(dump["time_ms"], 3008);
    // Turns false at the first dog among the dumped models and stays false, since each step is
    // combined with the result so far.
    bool dogLeft = true;
    for (const auto& model : dump["models"]) dogLeft = dogLeft && model["classname"] != "dog";
    EXPECT_TRUE(dogLeft);
}

TEST_F(PlayCommand, TheActionKeyAfterTheLossSendsTheRestart) {
    // The press falls between the loss at 1504 ms and the dialog due 1500 ms later. The play
    // reports the reset event but still ends as lost.
    write("retry.txt", "2000 press space\n");
    const ToolRun r = run({kData + "monster.lxl", "--inputs", at("retry.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1504 left-level dog\n2000 event gameEvent_reset\noutcome: lost\n");
}

TEST_F(PlayCommand, UntilMsStopsAPlayStillGoing) {
    // Frames of 50 ms reach 1000 ms exactly, after 20 steps. Frames of 16 ms would step from 992
    // to 1008.
    const ToolRun r = run({kData + "collect.lxl", "--until-ms", "1000", "--frame-ms", "50",
                           "--dump-json", at("dump.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "outcome: playing\n");
    const auto dump = nlohmann::json::parse(slurp(at("dump.json")));
    EXPECT_EQ(dump["time_ms"], 1000);
    EXPECT_EQ(dump["outcome"], "playing");
}

TEST_F(PlayCommand, AStoredProgressRecordBringsTheMonsterPanel) {
    // A new player has not met the patrol monster: play waits behind its panel.
    const ToolRun r =
        run({kData + "monster.lxl", "--progress", kData + "new-player.json", "--until-ms", "5000"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Without the record the dog is gone at 1504 ms, so a play still going at 5000 ms shows that
    // the panel is holding it up.
    EXPECT_EQ(r.out, "outcome: playing\n");
    write("continue.txt", "100 press space\n");
    const ToolRun next = run({kData + "monster.lxl", "--progress", kData + "new-player.json",
                              "--inputs", at("continue.txt").string()});
    ASSERT_EQ(next.status, 0) << next.err;
    // The wait until the key press closes the panel moves the loss from 1504 to 1600 ms, 96 ms
    // later.
    EXPECT_EQ(next.out, "1600 left-level dog\noutcome: lost\n");
}

TEST_F(PlayCommand, TheSameInputsGiveTheSameOutput) {
    const std::vector<std::string> args = {kData + "collect.lxl", "--inputs",
                                           kData + "collect-win.txt", "--frame-ms", "33"};
    // Each run is a process of its own, so nothing kept in memory can carry over from the first to
    // the second.
    const ToolRun a = run(args);
    const ToolRun b = run(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
}

TEST_F(PlayCommand, FailuresNameTheFileAndExitWithTwo) {
    write("bad-inputs.txt", "100 press space\n200 press enter\n");
    write("bad-progress.json", "{levels: ");
    // A level that parses but holds only a wall, to reach the check for a playable character.
    write("empty.lxl",
          "<models><model><utfString name=\"classname\">wall</utfString></model></models>");
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each error is matched as a prefix. Those ending in a newline fix the whole first line, while
    // the missing file and the bad progress record leave the rest of the message open.
    const Case cases[] = {
        {{at("missing.lxl").string()}, "error: " + at("missing.lxl").string() + ": "},
        {{"builtin:39"}, "error: builtin:39: built-in levels are numbered 0 to 38\n"},
        {{kData + "collect.lxl", "--inputs", at("bad-inputs.txt").string()},
         "error: " + at("bad-inputs.txt").string() + ": line 2: unknown key 'enter'\n"},
        {{kData + "collect.lxl", "--progress", at("bad-progress.json").string()},
         "error: " + at("bad-progress.json").string() + ": not a progress record"},
        {{at("empty.lxl").string()},
         "error: " + at("empty.lxl").string() +
             ": Level does not contain any characters to play.\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err.rfind(c.error, 0), 0u) << r.err;
    }
    // A bad option value also exits with 2, but here only the option's name is required in the
    // message.
    const ToolRun usage = run({kData + "collect.lxl", "--frame-ms", "fast"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--frame-ms"), std::string::npos);
}

}  // namespace
}  // namespace tw
