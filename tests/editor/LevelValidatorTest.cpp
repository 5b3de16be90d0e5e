/*
 * Runs LevelValidator over small levels written as text and compares the checks it reports with
 * the expected ones. level() turns each line into a Bundle record, validateRecords() returns a
 * LevelReport, and checksOf() picks the check names of one severity out of its findings. The Case
 * table tries the rules on whole levels, while the single tests after it look at record indices,
 * messages, links and a built-in level. GOOD is the common base, and with() extends a copy of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "level/LevelBinary.h"
#include "level/Zlib.h"
#include "world/LevelValidator.h"
#include "world/Levels.h"

namespace tw::test {
namespace {

// One record of a fixture level: "classname name x y", name "-" for none, and an optional
// "locked" for a locked character.
BundleList level(const std::vector<std::string>& lines) {
    BundleList records;
    for (const auto& line : lines) {
        std::istringstream in(line);
        // A line with no fifth word leaves flag empty, and then isLocked is not put at all rather
        // than put as false.
        std::string classname, name, flag;
        double x = 0, y = 0;
        in >> classname >> name >> x >> y >> flag;
        auto record = std::make_shared<Bundle>();
        record->putUtfString("classname", classname);
        if (name != "-") record->putUtfString("targetname", name);
        record->putDouble("x", x);
        record->putDouble("y", y);
        if (flag == "locked") record->putBool("isLocked", true);
        records.push_back(record);
    }
    return records;
}

// A small level that passes every check.
const std::vector<std::string> GOOD = {"dog start 1 1", "collectible - 5 5",
                                       "pressurePlate gate 2 2", "door gate 3 2"};

// The base is taken by value, so appending to it leaves GOOD as it was for the other cases.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A check is listed once per finding, not once per level: three tiles off the grid need three
// entries.
struct Case {
    const char* label;
    std::vector<std::string> level;
    std::vector<std::string> errors;    // expected checks, in any order
    std::vector<std::string> warnings;  // expected checks, in any order
};

// Sorting makes the comparison independent of the order of the findings but keeps duplicates, so a
// check reported twice does not pass for one reported once.
std::vector<std::string> checksOf(const LevelReport& report, FindingSeverity severity) {
    std::vector<std::string> out;
    for (const auto& f : report.findings) {
        if (f.severity == severity) out.push_back(f.check);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class LevelValidatorCases : public ::testing::TestWithParam<Case> {};

TEST_P(LevelValidatorCases, FindsWhatTheLevelHas) {
    const Case& c = GetParam();
    const LevelReport report = LevelValidator::validateRecords(level(c.level));
    // The parameter is const, so the expected lists are copied before they are sorted the same way
    // as checksOf() sorts the found ones.
    auto errors = c.errors, warnings = c.warnings;
    std::sort(errors.begin(), errors.end());
    std::sort(warnings.begin(), warnings.end());
    EXPECT_EQ(checksOf(report, FindingSeverity::Error), errors);
    EXPECT_EQ(checksOf(report, FindingSeverity::Warning), warnings);
    // Warnings alone must not count as errors: the NoStart case has one warning and expects
    // hasErrors() to be false.
    EXPECT_EQ(report.hasErrors(), !errors.empty());
}

// Both lists of a row are exact, so a row also proves that no other check fires: NoCharacter
// expects no never-winnable beside its own error. The lambda at the end makes the label the test's
// name, so labels must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelValidatorCases,
    ::testing::Values(
        Case{"Good", GOOD, {}, {}},
        Case{"UnknownClassname", with(GOOD, {"dragon - 7 7"}), {"unknown-classname"}, {}},
        Case{"NotATile", with(GOOD, {"grid - 0 0"}), {"unknown-classname"}, {}},
        Case{"NoCharacter", {"collectible - 5 5"}, {"no-character"}, {}},
        Case{"NeverWinnable", {"dog start 1 1"}, {"never-winnable"}, {}},
        Case{"LockedCharacterWinsWithoutCollectible",
             {"dog start 1 1", "girlKid kid 8 8 locked", "lockedDoor kid 8 7", "key kid 3 3"},
             {},
             {}},
        Case{"LockedCharacterWithoutDoor",
             {"dog start 1 1", "girlKid kid 8 8 locked"},
             {"locked-character-without-door"},
             {}},
        Case{"LockedDoorWithoutKey",
             {"dog start 1 1", "girlKid kid 8 8 locked", "lockedDoor kid 8 7"},
             {"locked-door-without-key"},
             {}},
        Case{"OutsideTheGrid",
             with(GOOD, {"wall - 22 3", "wall - -1 3", "wall - 4 17"}),
             {"outside-grid", "outside-grid", "outside-grid"},
             {}},
        Case{"TwoInOneCellOfALayer", with(GOOD, {"wall - 5 5"}), {"overlap"}, {}},
        Case{"DifferentLayersMayShareACell", with(GOOD, {"pushBlock - 2 2"}), {}, {}},
        Case{"NoStart", {"dog - 1 1", "collectible - 5 5"}, {}, {"no-start"}},
        Case{"TriggerableWithoutSwitch",
             with(GOOD, {"door other 9 9"}),
             {},
             {"triggerable-without-switch"}},
        Case{"SwitchWithoutTriggerable",
             with(GOOD, {"pressurePlate lonely 9 9"}),
             {},
             {"switch-without-triggerable"}},
        Case{"LockedDoorIsASwitchForItsName",
             {"dog start 1 1", "girlKid kid 8 8 locked", "lockedDoor kid 8 7", "key kid 3 3",
              "door kid 10 10"},
             {},
             {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The broken record has an x but no classname. It goes in at index 1, between the dog and the
// collectible, so the test sees both that the finding carries the zero-based index and that the
// records behind it are still read: four tiles remain out of five records.
TEST(LevelValidator, AnUnreadableRecordIsAnErrorAndTheRestIsStillChecked) {
    BundleList records = level(GOOD);
    auto broken = std::make_shared<Bundle>();
    broken->putDouble("x", 1);
    records.insert(records.begin() + 1, broken);
    const LevelReport report = LevelValidator::validateRecords(records);
    ASSERT_EQ(report.errorCount(), 1) << report.lines().front();
    EXPECT_EQ(report.findings[0].check, "unreadable-record");
    EXPECT_EQ(report.findings[0].record, 1);
    EXPECT_EQ(report.tiles.size(), 4u);
}

// The message must show the coordinates as stored, not rounded or clamped to a cell: 2.5 stays
// 2.5. NaN matters because every ordered comparison with it is false, so a test for "below zero or
// past the edge" alone would let it through.
TEST(LevelValidator, ATileOffTheGridIsReportedWhereTheFilePutIt) {
    struct Off {
        double x, y;
        const char* at;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Off& off : {Off{std::nan(""), 2, "wall at NaN,2"}, Off{inf, 2, "wall at Infinity,2"},
                           Off{2, -inf, "wall at 2,-Infinity"}, Off{1e300, 2, "wall at 1e+300,2"},
                           Off{-5, 2, "wall at -5,2"}, Off{2.5, 40, "wall at 2.5,40"}}) {
        BundleList records = level(GOOD);
        // The record is built by hand because stream extraction, which level() uses, does not read
        // NaN or infinity.
        auto wall = std::make_shared<Bundle>();
        wall->putUtfString("classname", "wall");
        wall->putDouble("x", off.x);
        wall->putDouble("y", off.y);
        records.push_back(wall);
        const LevelReport report = LevelValidator::validateRecords(records);
        // Stops the test when there is no single error, since the lines below index findings[0].
        ASSERT_EQ(report.errorCount(), 1) << off.at;
        EXPECT_EQ(report.findings[0].check, "outside-grid") << off.at;
        EXPECT_NE(report.findings[0].message.find(off.at), std::string::npos)
            << report.findings[0].message;
    }
}

// The one gate plate links to both gate doors, which gives two links of the first kind. The kid
// key, locked door and character form a chain of one link each. Only the spare key lacks a
// partner; the dog's name "start" is also borne by no other tile, yet it is not marked.
TEST(LevelValidator, LinksFollowTheNamesAndUnpartneredTilesAreMarked) {
    const LevelReport report = LevelValidator::validateRecords(
        level({"dog start 1 1", "girlKid kid 8 8 locked", "lockedDoor kid 8 7", "key kid 3 3",
               "pressurePlate gate 2 2", "door gate 3 2", "door gate 4 2", "key spare 6 6"}));
    const auto count = [&](LinkKind kind) {
        return std::count_if(report.links.begin(), report.links.end(),
                             [kind](const LevelLink& l) { return l.kind == kind; });
    };
    EXPECT_EQ(count(LinkKind::SwitchToTriggerable), 2);
    EXPECT_EQ(count(LinkKind::KeyToLockedDoor), 1);
    EXPECT_EQ(count(LinkKind::LockedDoorToCharacter), 1);
    ASSERT_EQ(report.unpartnered.size(), 1u);
    // The entries of unpartnered are indices into report.tiles, not tiles themselves.
    EXPECT_EQ(report.tiles[report.unpartnered[0]].targetname, "spare");
}

// Takes a real level through the whole path: compressed bytes, zlib, the binary reader, then the
// validator. Each ASSERT guards a pointer or result that the next step dereferences. The tiles are
// checked too, because an empty report would have no errors either.
TEST(LevelValidator, TheFirstBuiltInLevelHasNoErrors) {
    ByteBufferPtr compressed = Levels::getLevel(0);
    ASSERT_TRUE(compressed) << "the built-in levels are not built in";
    auto raw = zlibUncompress(compressed->bytes());
    ASSERT_TRUE(raw);
    ByteBuffer in(std::move(*raw));
    const LevelReport report = LevelValidator::validateRecords(LevelBinary::read(in));
    EXPECT_FALSE(report.hasErrors()) << report.lines().front();
    EXPECT_FALSE(report.tiles.empty());
}

}  // namespace
}  // namespace tw::test
