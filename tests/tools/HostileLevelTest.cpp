// tarrowind-level against level files made to hurt: inflation bombs, more records than the
// grid can hold, files too large to be levels. Every command must refuse them with the one
// line "error: FILE: reason", at once and in little memory, and still read every level the
// grid can hold.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <regex>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "engine/Bundle.h"
#include "level/LevelBinary.h"
#include "level/LevelFormatError.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"
#include "platform/ByteBuffer.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::ToolRun;

// The address sanitizer's shadow memory alone is more than the bound below.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MEASURES_MEMORY = false;
#else
constexpr bool MEASURES_MEMORY = true;
#endif
constexpr long MAX_RSS_KB = 200 * 1024;

void spit(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}
void spit(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

BundlePtr tile(const std::string& classname, double x, double y) {
    auto b = std::make_shared<Bundle>();
    b->putUtfString("classname", classname);
    b->putDouble("x", x);
    b->putDouble("y", y);
    b->putDouble("rotation", 0);
    return b;
}

// One wall carrying `arrays` byte arrays of `size` zero bytes each: a few hundred bytes
// apiece once compressed.
BundleList wallWithArrays(int arrays, std::size_t size) {
    BundlePtr wall = tile("wall", 0, 0);
    for (int i = 0; i < arrays; ++i) {
        wall->putByteArray("blob" + std::to_string(i),
                           std::make_shared<ByteBuffer>(std::vector<std::uint8_t>(size, 0)));
    }
    return {wall};
}

BundleList walls(int count) {
    BundleList saves;
    for (int i = 0; i < count; ++i) saves.push_back(tile("wall", i % 22, (i / 22) % 17));
    return saves;
}

std::vector<std::uint8_t> binaryOf(const BundleList& saves) {
    ByteBuffer out;
    LevelBinary::write(saves, out);
    return out.bytes();
}

std::string xmlOf(const BundleList& saves) {
    pugi::xml_document doc;
    LevelXml::write(saves, doc);
    return LevelXml::toText(doc);
}

long maxResidentKb(const std::string& timeReport) {
    std::smatch m;
    static const std::regex line(R"(Maximum resident set size \(kbytes\): (\d+))");
    return std::regex_search(timeReport, m, line) ? std::stol(m[1]) : -1;
}

class HostileLevel : public tooltest::ScratchFolderTest<> {
  protected:
    HostileLevel() : ScratchFolderTest("tw-hostile-level-") {}

    struct Measured {
        ToolRun run;
        double seconds;
        long maxRssKb;
    };
    // The tool under /usr/bin/time -v: its own lines, then time's report, on stderr.
    Measured measure(const std::vector<std::string>& args) const {
        std::vector<std::string> timed{"-v", TW_TOOL_LEVEL};
        timed.insert(timed.end(), args.begin(), args.end());
        const auto start = std::chrono::steady_clock::now();
        ToolRun r = runTool("/usr/bin/time", timed, dir_);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long rss = maxResidentKb(r.err);
        // time's report starts with a tab-indented "Command being timed" line.
        const auto report = r.err.find("\tCommand being timed");
        if (report != std::string::npos) r.err.erase(report);
        return {std::move(r), seconds, rss};
    }
};

TEST_F(HostileLevel, EveryCommandRefusesAtOnceInLittleMemoryWithTheFileAndWhy) {
    ASSERT_TRUE(fs::exists("/usr/bin/time")) << "GNU time measures the tool's memory";
    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::string reason;  // a part of the reason the error line must give
    };
    // 40 arrays of 1 MiB each: 40 KiB on disk, 40 MiB inflated, past the level's budget.
    const BundleList manyArrays = wallWithArrays(40, std::size_t{1} << 20);
    const std::vector<std::uint8_t> manyArraysBinary = binaryOf(manyArrays);
    const std::string manyArraysXml = xmlOf(manyArrays);
    // 100 MiB of zeros in the file's own zlib stream.
    const std::vector<std::uint8_t> bomb =
        zlibCompress(std::vector<std::uint8_t>(std::size_t{100} << 20, 0));
    const std::string tooManyXml = xmlOf(walls(LEVEL_MAX_RECORDS + 1));
    // Larger than a level file may be: a valid level padded with white space.
    std::string huge = xmlOf(walls(1));
    huge.insert(huge.find("<models>") + 8, std::string(LEVEL_MAX_FILE_BYTES, ' '));

    const std::vector<Case> cases = {
        {"manyArrays.bin", manyArraysBinary, "decompresses to more than"},
        {"manyArrays.lvl", zlibCompress(manyArraysBinary), "decompresses to more than"},
        {"manyArrays.lxl",
         {manyArraysXml.begin(), manyArraysXml.end()},
         "decompresses to more than"},
        {"bomb.lvl", bomb, "decompresses to more than"},
        {"tooMany.bin", binaryOf(walls(LEVEL_MAX_RECORDS + 1)), "749 records"},
        {"tooMany.lxl", {tooManyXml.begin(), tooManyXml.end()}, "749 records"},
        {"huge.lxl", {huge.begin(), huge.end()}, "bytes, more than"},
    };
    for (const Case& c : cases) {
        spit(at(c.name), c.bytes);
        for (const std::string command : {"info", "validate", "convert", "play", "render"}) {
            std::vector<std::string> args{command, at(c.name).string()};
            if (command == "convert") args.push_back(at("out.lxl").string());
            if (command == "render") args.insert(args.end(), {"--out", at("out.png").string()});
            const Measured m = measure(args);
            const std::string what = c.name + " " + command;
            EXPECT_EQ(m.run.status, 2) << what << ": " << m.run.err;
            EXPECT_EQ(m.run.err.rfind("error: " + at(c.name).string() + ": ", 0), 0u)
                << what << ": " << m.run.err;
            EXPECT_NE(m.run.err.find(c.reason), std::string::npos) << what << ": " << m.run.err;
            EXPECT_LT(m.seconds, 10.0) << what;
            ASSERT_GT(m.maxRssKb, 0) << what << ": no report from /usr/bin/time";
            if (MEASURES_MEMORY) EXPECT_LT(m.maxRssKb, MAX_RSS_KB) << what;
            EXPECT_FALSE(fs::exists(at("out.lxl")) || fs::exists(at("out.png"))) << what;
        }
    }
}

TEST_F(HostileLevel, ALevelAsLargeAsTheGridHoldsIsReadAndPlayedInEveryForm) {
    // As many records as the grid takes, inflating to just under the budget.
    BundleList full = walls(LEVEL_MAX_RECORDS - 1);
    full.push_back(wallWithArrays(7, std::size_t{1} << 20).front());
    const std::string xml = xmlOf(full);
    spit(at("full.lxl"), xml);
    spit(at("full.bin"), binaryOf(full));
    spit(at("full.lvl"), zlibCompress(binaryOf(full)));
    for (const std::string name : {"full.lxl", "full.bin", "full.lvl"}) {
        const Measured info = measure({"info", at(name).string()});
        EXPECT_EQ(info.run.status, 0) << name << ": " << info.run.err;
        EXPECT_EQ(std::count(info.run.out.begin(), info.run.out.end(), '\n'),
                  static_cast<long>(full.size()))
            << name;
        // The walls overlap, so the level play refuses it for what it is, not for its size.
        const Measured play = measure({"play", at(name).string(), "--until-ms", "100"});
        EXPECT_EQ(play.run.err.find("limit"), std::string::npos) << name << ": " << play.run.err;
        EXPECT_EQ(play.run.err.find("records"), std::string::npos) << name << ": " << play.run.err;
        if (MEASURES_MEMORY) {
            EXPECT_LT(info.maxRssKb, MAX_RSS_KB) << name;
            EXPECT_LT(play.maxRssKb, MAX_RSS_KB) << name;
        }
    }
}

}  // namespace
}  // namespace tw
