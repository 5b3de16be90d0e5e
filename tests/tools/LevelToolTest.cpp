// tarrowind-level convert and info, run as a separate process on files in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/wait.h>
#include "ToolRun.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "level/LevelBinary.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using tooltest::runTool;
using tooltest::slurp;
using tooltest::ToolRun;

// Runs the level tool as a child process on scratch files and judges it by its exit status, its
// output and the files it leaves. Inputs are the shared fixture or bytes written by spit;
// converted files are slurped, decoded with the level library's own readers and compared record by
// record with the original. Bad input, failed writes and wrong usage must end in status 2, and for
// the first two the folder listing must be the same before and after the run.
void spit(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Built from a pair of iterators, so zero bytes are kept and the size equals the byte count.
std::string bytesText(const std::vector<std::uint8_t>& b) {
    return {b.begin(), b.end()};
}

class LevelTool : public tooltest::ScratchFolderTest<> {
  protected:
    LevelTool() : ScratchFolderTest("tw-level-tool-") {}

    ToolRun run(const std::vector<std::string>& args) const {
        return runTool(TW_TOOL_LEVEL, args, dir_);
    }

    // Files in the scratch folder, so a failed write can be seen to leave nothing behind.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        // A directory is listed in no fixed order, so the names are sorted to make two listings
        // comparable. Only names are compared: changed contents would not show.
        std::sort(names.begin(), names.end());
        return names;
    }
};

BundleList readXml(const std::string& text) {
    pugi::xml_document doc;
    std::string error;
    // The failure is recorded but does not stop the function, which still reads what the document
    // holds.
    if (!LevelXml::parse(text, doc, &error)) ADD_FAILURE() << error;
    return LevelXml::read(doc);
}

BundleList readBinary(const std::string& bytes) {
    ByteBuffer in(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return LevelBinary::read(in);
}

BundleList readCompressed(const std::string& bytes) {
    const auto raw = zlibUncompress(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!raw) ADD_FAILURE() << "not zlib";
    // The empty list avoids dereferencing a missing result, and the size check in expectSameLevel
    // then stops the comparison.
    return raw ? readBinary(bytesText(*raw)) : BundleList{};
}

void expectSameLevel(const BundleList& got, const BundleList& want, const std::string& what) {
    // Keeps the loop from indexing past the end of got. It leaves only this helper; the calling
    // test carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Compares the bundles themselves, not the pointers, which always differ between two
        // reads.
        EXPECT_EQ(*got[i], *want[i]) << what << " record " << i << "\n got " << got[i]->toString()
                                     << "\nwant " << want[i]->toString();
    }
}

// Several tests depend on its exact contents: the info test spells out both records, and the
// bad-input test cuts bytes off its end.
const std::string kFixture = std::string(TW_TEST_DATA_DIR) + "/levels/every-type.lxl";

TEST_F(LevelTool, ConvertRoundTripsEveryTypeCodeThroughEveryForm) {
    const BundleList original = readXml(slurp(kFixture));
    ASSERT_EQ(original.size(), 2u);
    // Guards the fixture itself: if it lost entries, the round trip would still pass while
    // covering fewer types.
    ASSERT_GT(original[0]->size(), 20);

    // Each file is the input of the next conversion, so a loss in one form reaches those after it.
    // The extension picks the form, and the last name checks that upper case works too.
    const std::string chain[] = {kFixture,    at("a.lvl"), at("b.bin"), at("c.lxl"),
                                 at("d.xml"), at("t.txt"), at("e.LVL")};
    for (std::size_t i = 1; i < std::size(chain); ++i) {
        const ToolRun r = run({"convert", chain[i - 1], chain[i]});
        // Stops at the first failure, because the next step would have no input.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    expectSameLevel(readCompressed(slurp(at("a.lvl"))), original, "a.lvl");
    expectSameLevel(readBinary(slurp(at("b.bin"))), original, "b.bin");
    expectSameLevel(readXml(slurp(at("c.lxl"))), original, "c.lxl");
    expectSameLevel(readXml(slurp(at("d.xml"))), original, "d.xml");
    expectSameLevel(readCompressed(slurp(at("e.LVL"))), original, "e.LVL");
    // The second file has been through the binary, XML and text forms, so equal bytes also show
    // that the order of entries was kept.
    EXPECT_EQ(slurp(at("a.lvl")), slurp(at("e.LVL")));
    // The text form is one line of text, the level compressed in it.
    const std::string text = slurp(at("t.txt"));
    EXPECT_EQ(text.rfind("TWL1:", 0), 0u);
    // Together with the check of the last character, this allows a line break at the very end and
    // nowhere else.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
    // The pattern begins with a line break and four spaces, five characters ahead of the tag, so
    // the positions agree only if the first model is indented by four and its first child by
    // eight.
    EXPECT_EQ(slurp(at("c.lxl")).find("\n    <model>\n        <"),
              slurp(at("c.lxl")).find("<model>") - 5);
}

TEST_F(LevelTool, ConvertDropsOnlyTheEntriesThatCarryNoValue) {
    // Counts are two bytes, high byte first: one record, holding three entries.
    std::vector<std::uint8_t> data = {0, 1, 0, 3};
    const auto entry = [&](std::string_view key, int code) {
        // The high byte of the key's length is fixed at 0, so keys here must stay under 256 bytes.
        data.insert(data.end(), {0, static_cast<std::uint8_t>(key.size())});
        data.insert(data.end(), key.begin(), key.end());
        data.push_back(static_cast<std::uint8_t>(code));
    };
    // The first two entries have no bytes after their type code, so the next key follows at once.
    // A reader that expected a value there would lose its place and miss the third entry.
    entry("gone", DataType::VOID);
    entry("long", DataType::LONG);
    entry("kept", DataType::SHORT);
    // The value of the third entry: 0xFFFE is 65534, and as a signed 16-bit number 65534 - 65536 =
    // -2.
    data.insert(data.end(), {0xFF, 0xFE});
    spit(at("in.bin"), bytesText(data));
    ASSERT_EQ(run({"convert", at("in.bin"), at("out.lxl")}).status, 0);
    const auto back = readXml(slurp(at("out.lxl")));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->size(), 1);
    EXPECT_EQ(back[0]->getType("kept"), DataType::SHORT);
    EXPECT_EQ(back[0]->getShort("kept"), -2);
}

TEST_F(LevelTool, InfoListsOneLinePerRecord) {
    const ToolRun r = run({"info", kFixture});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto firstEnd = r.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = r.out.substr(0, firstEnd);
    EXPECT_EQ(first.rfind("0 classname=door targetname=\"gate & \\\"one\\\"\" x=3 y=4 ", 0), 0u)
        << first;
    // Each part is searched for on its own, so the order of the properties after x and y is left
    // open.
    for (const char* part :
         {" rotation:DOUBLE=0.1", " smallByte:BYTE=-128", " isOn:BOOL=true",
          " flags:BOOL_ARRAY=[true, false, true]", " blob:BYTE_ARRAY=<6 bytes 00 01 02 7f 80 ff>",
          " reals:DOUBLE_ARRAY=[1.5, -1e+300, 5e-324]",
          " occupiedClassnames:UTF_STRING_ARRAY=[avatar, wall]", " empty:UTF_STRING=\"\"",
          "{inputName:UTF_STRING=trigger, classname:UTF_STRING=door, "
          "targetname:UTF_STRING=\"gate 2\"}"}) {
        EXPECT_NE(first.find(part), std::string::npos) << part << "\n" << first;
    }
    // Compares all the remaining output, so a third line or a stray character fails.
    EXPECT_EQ(r.out.substr(firstEnd + 1), "1 classname=wall x=21 y=16 rotation:DOUBLE=2\n");
}

TEST_F(LevelTool, BadInputGivesOneErrorLineStatusTwoAndNoOutput) {
    const std::string good = slurp(kFixture);
    std::vector<std::uint8_t> raw;
    {
        ByteBuffer out;
        LevelBinary::write(readXml(good), out);
        raw = out.bytes();
    }
    const std::string binary = bytesText(raw);
    const std::string packed = bytesText(zlibCompress(raw));
    // The fixed seed gives the same garbage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(4000, '\0');
    for (auto& c : garbage) c = static_cast<char>(random());

    struct Case {
        std::string name;
        std::string content;
        bool create;
    };
    // Strings holding zero bytes are given their length, since they would otherwise end at the
    // first zero. The count in countbeyond.bin promises 0x7FFF = 32767 records with two bytes
    // left, and level.txt holds good XML under the wrong extension, so the name must decide the
    // reader.
    const Case cases[] = {
        {"missing.lvl", "", false},
        {"empty.lvl", "", true},
        {"empty.bin", "", true},
        {"empty.lxl", "", true},
        {"garbage.lvl", garbage, true},
        {"garbage.bin", garbage, true},
        {"garbage.xml", garbage, true},
        {"truncated.lvl", packed.substr(0, packed.size() / 2), true},
        {"truncated.bin", binary.substr(0, binary.size() - 3), true},
        {"trailing.bin", binary + "x", true},
        {"unknowncode.bin", std::string("\0\1\0\1\0\1k\x16", 8), true},
        {"countbeyond.bin", std::string("\x7F\xFF\0\0", 4), true},
        {"unclosed.lxl", good.substr(0, good.size() - 12), true},
        {"badblob.lxl", "<models><model><byteArray name=\"b\">AAAA</byteArray></model></models>",
         true},
        {"level.txt", good, true},
    };
    for (const auto& c : cases) {
        if (c.create) spit(at(c.name), c.content);
        // Taken after the input is written, so any difference later comes from the tool, be it
        // out.lvl or a temporary file.
        const auto before = files();
        for (const auto& args : {std::vector<std::string>{"convert", at(c.name), at("out.lvl")},
                                 std::vector<std::string>{"info", at(c.name)}}) {
            const ToolRun r = run(args);
            EXPECT_EQ(r.status, 2) << c.name << " " << args[0];
            // Searching backwards from position 0 can match only at the start, so the line must
            // open with the input's path, for convert too.
            EXPECT_EQ(r.err.rfind("error: " + at(c.name).string() + ": ", 0), 0u)
                << c.name << " " << args[0] << ": " << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.out, "") << c.name;
            EXPECT_EQ(files(), before) << c.name << " " << args[0];
        }
    }
}

TEST_F(LevelTool, WriteFailuresLeaveNoFileBehind) {
    fs::create_directory(at("taken.lvl"));
    std::string tooLong = "<models><model><intArray name=\"l\">";
    // 32768 elements are one more than a signed 16-bit count can hold (32767). The XML itself
    // reads well, so the failure comes on writing and must name the output.
    for (int i = 0; i < 32768; ++i) tooLong += "<int>1</int>";
    tooLong += "</intArray></model></models>";
    spit(at("big.lxl"), tooLong);
    const auto before = files();
    const std::string outputs[] = {at("taken.lvl"), at("no/such/dir.bin"), at("big.bin")};
    const std::string inputs[] = {kFixture, kFixture, at("big.lxl")};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const ToolRun r = run({"convert", inputs[i], outputs[i]});
        EXPECT_EQ(r.status, 2) << outputs[i];
        EXPECT_EQ(r.err.rfind("error: " + outputs[i] + ": ", 0), 0u) << r.err;
        EXPECT_EQ(files(), before) << outputs[i];
    }
    // The listing holds names only, so a file put in the folder's place would have gone unnoticed
    // there.
    EXPECT_TRUE(fs::is_directory(at("taken.lvl")));
}

TEST_F(LevelTool, UsageErrorsExitWithStatusTwo) {
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"frobnicate"}).status, 2);
    // An input without an output is wrong usage; no default name is made up.
    EXPECT_EQ(run({"convert", kFixture}).status, 2);
    EXPECT_EQ(run({"info"}).status, 2);
}

}  // namespace
}  // namespace tw
