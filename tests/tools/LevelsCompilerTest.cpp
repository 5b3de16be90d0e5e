// tw-levelc, the build-time compiler of the built-in levels' text form: what a source
// becomes, and the one-line errors it gives for a source it cannot compile.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "level/LevelBinary.h"
#include "level/Zlib.h"

#include "ToolRun.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Runs the level compiler as a child process on sources built in memory, and checks its exit
// status, its error text and the records it writes. A test builds its text with source(), hands it
// to compile(), which saves it in a scratch folder and runs the tool there, and then reads the
// result back through output(). The input, output and error files live in that one folder, so
// output() is meaningful only after a compile() that returned 0 in the same test.
const std::string kCompiler = std::string(TW_BUILD_DIR) + "/bin/tw-levelc";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A map of walls with the given rows written over its top rows.
std::string source(const std::string& header, const std::vector<std::string>& top) {
    // The map comes out as 17 rows, and rows missing from top become 22 walls. A given row is
    // copied whatever its length, which is how a test gets a 23-cell row in.
    std::string text = header + "map\n";
    for (int r = 0; r < 17; ++r) {
        text += (r < static_cast<int>(top.size()) ? top[r] : std::string(22, '#')) + "\n";
    }
    return text;
}

class LevelCompiler : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = tooltest::scratchFolder("tw-levelc");
    }
    void TearDown() override { fs::remove_all(dir_); }

    int compile(const std::string& text, std::string* err = nullptr) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the compiler opens it.
        std::ofstream(dir_ / "in.level") << text;
        const std::string command = "'" + kCompiler + "' '" + (dir_ / "in.level").string() + "' '" +
                                    (dir_ / "out.lvl").string() + "' 2>'" +
                                    (dir_ / "err.txt").string() + "'";
        const int raw = std::system(command.c_str());
        if (err) *err = slurp(dir_ / "err.txt");
        // std::system returns a wait status, not the exit code, so it has to be decoded. An
        // abnormal end gives -1, which equals neither status the tests expect.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Unpacks the compiled file and parses its records. GoogleTest's ASSERT macros need a void
    // function, so bad data adds a failure and returns an empty list, which the caller's size
    // check then stops on.
    BundleList output() {
        const std::string packed = slurp(dir_ / "out.lvl");
        auto raw = zlibUncompress(std::vector<std::uint8_t>(packed.begin(), packed.end()));
        if (!raw) {
            ADD_FAILURE() << "not zlib";
            return {};
        }
        ByteBuffer buffer(std::move(*raw));
        return LevelBinary::read(buffer);
    }

    fs::path dir_;
};

TEST_F(LevelCompiler, CellsBecomeRecordsInMapOrderWithTheirLegendSettings) {
    const std::string text = source(
        "title Test\nlegend d dog name=start\nlegend b bigKid name=big locked\n"
        "legend D door name=gate or on\nlegend P patrolMonster patrol=ccw rot=3\n"
        "legend @ tutorial frame=4\n",
        {"######################", "#d.D.P@*==b###########"});
    std::string err;
    ASSERT_EQ(compile(text, &err), 0) << err;
    const BundleList records = output();
    // 22 walls on row 0, then row 1: a wall, the dog, door, patrol, tutorial, collectible,
    // the monster wall (one record for two cells), the big kid and 11 walls; then 15 rows
    // of walls.
    ASSERT_EQ(records.size(), 22u + 19u + 15u * 22u);
    // Skips the 22 records of row 0. Floor cells make no record, so the index is not the column:
    // the monster wall is at(6) but has x 8, and the big kid after its two cells is at(7) with x
    // 10.
    auto at = [&](std::size_t i) { return records[22 + i]; };
    EXPECT_EQ(at(1)->getUtfString("classname"), Text("dog"));
    EXPECT_EQ(at(1)->getUtfString("targetname"), Text("start"));
    EXPECT_EQ(at(1)->getType("rotation"), 0);  // characters carry no facing
    EXPECT_EQ(at(1)->getDouble("x"), 1);
    EXPECT_EQ(at(1)->getDouble("y"), 1);
    EXPECT_EQ(at(2)->getUtfString("classname"), Text("door"));
    // The legend's "or on" becomes two separate flags: "or" clears isAnd and "on" sets isOn.
    EXPECT_FALSE(at(2)->getBool("isAnd"));
    EXPECT_TRUE(at(2)->getBool("isOn"));
    EXPECT_EQ(at(3)->getInt("patrolType"), 1);
    EXPECT_EQ(at(3)->getDouble("rotation"), 3);
    EXPECT_EQ(at(4)->getInt("frame"), 4);
    EXPECT_EQ(at(5)->getUtfString("classname"), Text("collectible"));
    EXPECT_EQ(at(5)->getInt("frame"), 1);  // collectibles get fixed pictures in turn
    EXPECT_EQ(at(6)->getUtfString("classname"), Text("monsterWall"));
    EXPECT_EQ(at(6)->getDouble("x"), 8);
    EXPECT_EQ(at(7)->getUtfString("classname"), Text("bigKid"));
    EXPECT_EQ(at(7)->getDouble("x"), 10);
    EXPECT_TRUE(at(7)->getBool("isLocked"));
    EXPECT_EQ(at(7)->getUtfString("targetname"), Text("big"));
}

TEST_F(LevelCompiler, MalformedSourcesFailWithOneErrorLine) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"long row", source("", {std::string(23, '#')}), "22 cells, this one 23"},
        {"missing rows", "map\n" + std::string(22, '#') + "\n", "rows"},
        {"unknown symbol", source("", {"#!####################"}), "no legend for '!'"},
        {"lone monster wall cell", source("", {"#=####################"}), "two cells"},
        {"unknown setting", source("legend d dog colour=red\n", {"#d####################"}),
         "unknown setting 'colour'"},
        {"bad number", source("legend @ tutorial frame=x\n", {"#@####################"}),
         "whole number"},
        {"unknown header", "size 3\n" + source("", {}), "unknown header line"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(compile(c.text, &err), 2) << c.name;
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(err.rfind("error: ", 0), 0u) << c.name << ": " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
        // Exactly one newline: a second line of output fails, and so does a message without its
        // line end.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
    }
}

}  // namespace
}  // namespace tw
