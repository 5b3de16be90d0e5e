/*
 * Checks the rules of the player's progress in memory: level states, the limit on skips, the
 * ending flag, and the sets of met monsters and unlocked characters. No test here calls load or
 * store; the record passes straight from save() to restore() as JSON. The first tests drive a
 * fresh Player through its setters and read the result back through its queries. The later ones
 * feed restore() a valid record, then a table of damaged ones, and check both its report and the
 * state it leaves, which must save as a record that needs no further mending.
 */
#include "game/Player.h"

#include <gtest/gtest.h>

#include <climits>

#include "ScratchStores.h"

namespace tw {
namespace {

TEST(PlayerTest, NewPlayerHasEverythingLocked) {
    Player player;
    EXPECT_EQ(Player::TOTAL_LEVELS, 39u);
    // Level 0 is counted here too: a new Player has no open level until reset() opens the first
    // one.
    EXPECT_EQ(player.totalLockedLevels(), 39);
    EXPECT_TRUE(player.canSkip());
    EXPECT_EQ(player.charactersUnlocked(), 0);
    EXPECT_FALSE(player.completedAllLevels());
    EXPECT_FALSE(player.playedEnding());
}

// What was met outlives a reset, while level states and the ending flag do not. The count of 2 is
// girlKid, unlocked before the reset, plus dog, which reset() itself adds.
TEST(PlayerTest, ResetOpensTheFirstLevelAndKeepsWhatWasMet) {
    Player player;
    player.seeMonster("patrolMonster");
    player.unlockCharacter("girlKid");
    player.completeLevel(10);
    player.setPlayedEnding(true);
    player.reset();
    EXPECT_TRUE(player.isLevelNew(0));
    for (std::int32_t i = 1; i < 39; ++i) EXPECT_TRUE(player.isLevelLocked(i)) << i;
    EXPECT_TRUE(player.hasUnlockedCharacter("dog"));
    EXPECT_TRUE(player.hasUnlockedCharacter("girlKid"));
    EXPECT_EQ(player.charactersUnlocked(), 2);
    EXPECT_TRUE(player.seenMonster("patrolMonster"));
    EXPECT_FALSE(player.seenMonster("chaseMonster"));
    EXPECT_FALSE(player.playedEnding());
}

// The limit counts levels that are skipped at the moment, not skips ever made. Levels 0 to 2 use
// up all three, and the last pass of the loop opens level 3, so the refused fourth skip must leave
// it new. Completing level 1 turns a skipped level into a completed one, the count drops to 2, and
// the same skip then works.
TEST(PlayerTest, AtMostThreeSkipsAndCompletingOneFreesASkip) {
    Player player;
    player.reset();
    for (std::int32_t i = 0; i < 3; ++i) {
        player.skipLevel(i);
        player.unlockNextLevel(i);
    }
    EXPECT_EQ(player.totalSkippedLevels(), 3);
    EXPECT_FALSE(player.canSkip());
    player.skipLevel(3);
    EXPECT_TRUE(player.isLevelNew(3));
    player.completeLevel(1);
    EXPECT_TRUE(player.canSkip());
    player.skipLevel(3);
    EXPECT_TRUE(player.isLevelSkipped(3));
}

TEST(PlayerTest, UnlockNextLevelOverridesButTheLastHasNone) {
    Player player;
    player.completeLevel(6);
    player.unlockNextLevel(5);
    // Opening the next level overwrites its state, so the completed level 6 is new again.
    EXPECT_TRUE(player.isLevelNew(6));
    player.unlockNextLevel(38);
    // Only level 6 has left the locked state, hence 39 - 1 = 38; the call on the last level
    // changed nothing.
    EXPECT_EQ(player.totalLockedLevels(), 38);
}

TEST(PlayerTest, SkippedLevelsKeepTheEndingAway) {
    Player player;
    for (std::int32_t i = 0; i < 39; ++i) player.completeLevel(i);
    EXPECT_TRUE(player.completedAllLevels());
    player.reset();
    for (std::int32_t i = 0; i < 39; ++i) player.completeLevel(i);
    // Skipping replaces the completed state of level 20, and that one level is enough to withhold
    // completion.
    player.skipLevel(20);
    EXPECT_FALSE(player.completedAllLevels());
}

TEST(PlayerTest, IndexesOutsideTheLevelsAreIgnored) {
    Player player;
    // Both edges and both extremes: 39 is the first index past the end, and adding 1 to INT32_MAX
    // would overflow. Each state query answers false here, so "not locked" does not mean a level
    // is playable.
    for (std::int32_t index : {-1, 39, 40, INT32_MIN, INT32_MAX}) {
        player.completeLevel(index);
        player.skipLevel(index);
        player.unlockNextLevel(index);
        EXPECT_FALSE(player.isLevelLocked(index));
        EXPECT_FALSE(player.isLevelCompleted(index));
        EXPECT_FALSE(player.isLevelNew(index));
        EXPECT_FALSE(player.isLevelSkipped(index));
    }
    player.unlockNextLevel(-1);  // would name level 0
    EXPECT_EQ(player.totalLockedLevels(), 39);
}

TEST(PlayerTest, RecordHasExactlyTheFourKeys) {
    Player player;
    player.reset();
    player.completeLevel(0);
    player.unlockNextLevel(0);
    player.seeMonster("patrolMonster");
    const nlohmann::json record = player.save();
    EXPECT_EQ(record.size(), 4u);
    // Stops the test before the list is indexed by number below.
    ASSERT_TRUE(record["levels"].is_array());
    EXPECT_EQ(record["levels"].size(), 39u);
    EXPECT_EQ(record["levels"][0], Player::LEVEL_COMPLETED);
    EXPECT_EQ(record["levels"][1], Player::LEVEL_NEW);
    EXPECT_EQ(record["playedEnding"], false);
    EXPECT_EQ(record["seenMonster"], nlohmann::json({{"patrolMonster", true}}));
    EXPECT_EQ(record["unlockedCharacter"], nlohmann::json({{"dog", true}}));
}

TEST(PlayerTest, ValidRecordIsRestoredUnchanged) {
    Player original;
    original.reset();
    original.skipLevel(0);
    original.unlockNextLevel(0);
    original.unlockCharacter("nerdKid");
    original.seeMonster("chargeMonster");
    original.setPlayedEnding(true);
    Player copy;
    const Player::RestoreReport report = copy.restore(original.save());
    // Both checks are needed: the report shows nothing was mended, the comparison that nothing was
    // lost.
    EXPECT_FALSE(report.repaired());
    EXPECT_EQ(copy.save(), original.save());
}

// One damaged record and the state expected after mending. The name becomes part of the test's
// name, so it must be unique and made of letters and digits. The characters are the full expected
// set, since their count is compared too.
struct DamagedCase {
    const char* name;
    nlohmann::json record;
    std::vector<int> expectedLevelsPrefix;  // first states after mending
    bool playedEnding;
    std::vector<std::string> characters;
};

class PlayerRepairTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(PlayerRepairTest, DamagedRecordIsMendedToTheNearestValidOne) {
    const DamagedCase& c = GetParam();
    Player player;
    const Player::RestoreReport report = player.restore(c.record);
    EXPECT_TRUE(report.repaired());
    const nlohmann::json mended = player.save();
    EXPECT_EQ(mended.size(), 4u);
    ASSERT_EQ(player.levels().size(), 39u);
    for (int state : player.levels()) {
        EXPECT_GE(state, Player::LEVEL_LOCKED);
        EXPECT_LE(state, Player::LEVEL_SKIPPED);
    }
    for (std::size_t i = 0; i < c.expectedLevelsPrefix.size(); ++i) {
        EXPECT_EQ(player.levels()[i], c.expectedLevelsPrefix[i]) << "level " << i;
    }
    EXPECT_EQ(player.playedEnding(), c.playedEnding);
    EXPECT_EQ(player.charactersUnlocked(), static_cast<int>(c.characters.size()));
    for (const std::string& name : c.characters) EXPECT_TRUE(player.hasUnlockedCharacter(name));
    // The mended record is itself valid.
    Player again;
    EXPECT_FALSE(again.restore(mended).repaired());
}

// Going through a vector makes the result a JSON array whatever the elements are, so numbers,
// strings and null can be mixed.
nlohmann::json levelsOf(std::vector<nlohmann::json> states) {
    return states;
}

const nlohmann::json dogOnly = {{"dog", true}};

// Level states are plain numbers here. In the wrong-type row, 7 is out of range and falls back to
// 0, but it follows a completed level, so it is opened as 2; the string "2", null, 1.5 and -1 end
// as 0. With no progress at all, nothing is opened, not even level 0. A non-empty string counts as
// true for the ending, a list of names stands in for a map with its non-strings dropped, and a map
// value of 1 counts as unlocked while false does not.
INSTANTIATE_TEST_SUITE_P(
    Records, PlayerRepairTest,
    ::testing::Values(
        DamagedCase{"NotAnObject", nlohmann::json::array({1, 2}), {0, 0}, false, {}},
        DamagedCase{"MissingKeys", {{"levels", levelsOf({1, 1, 2})}}, {1, 1, 2, 0}, false, {}},
        DamagedCase{"ShortListKeepsItsProgressReachable",
                    {{"levels", levelsOf({1, 1, 1})},
                     {"playedEnding", false},
                     {"seenMonster", nlohmann::json::object()},
                     {"unlockedCharacter", dogOnly}},
                    {1, 1, 1, 2, 0},
                    false,
                    {"dog"}},
        DamagedCase{"StatesOutsideTheRangeOrOfWrongType",
                    {{"levels", levelsOf({1, 7, "2", nullptr, 1.5, -1})},
                     {"playedEnding", "yes"},
                     {"seenMonster", nlohmann::json::object()},
                     {"unlockedCharacter", dogOnly}},
                    {1, 2, 0, 0, 0, 0, 0},
                    true,
                    {"dog"}},
        DamagedCase{"WrongTypesOfMaps",
                    {{"levels", std::vector<int>(39, 1)},
                     {"playedEnding", true},
                     {"seenMonster", 5},
                     {"unlockedCharacter", nlohmann::json::array({"dog", "bigKid", 3})}},
                    {1, 1, 1},
                    true,
                    {"dog", "bigKid"}},
        DamagedCase{"MapValuesOtherThanTrue",
                    {{"levels", std::vector<int>(39, 0)},
                     {"playedEnding", false},
                     {"seenMonster", nlohmann::json::object()},
                     {"unlockedCharacter", {{"dog", true}, {"girlKid", false}, {"bigKid", 1}}}},
                    {0},
                    false,
                    {"dog", "bigKid"}},
        DamagedCase{"TooLongListAndAnExtraKey",
                    {{"levels", std::vector<int>(45, 1)},
                     {"playedEnding", false},
                     {"seenMonster", nlohmann::json::object()},
                     {"unlockedCharacter", dogOnly},
                     {"cheat", true}},
                    {1, 1},
                    false,
                    {"dog"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw
