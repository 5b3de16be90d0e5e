/*
 * Runs the static SaveUtil and the Player records kept in it, first over a MemoryStore whose
 * flushes can be scripted and inspected, then over files in a temporary folder. Player::save()
 * yields the record as JSON, store() puts it under "player" and flushes, and load() reads it back,
 * mending a damaged record or taking a sound one from the backup. SaveUtil's state is shared by
 * the whole process, so each test starts from reset(). The file tests also reset and open the
 * store again halfway, so that what they check second time round has come from disk.
 */
#include "game/SaveUtil.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/Player.h"
#include "platform/store/MemoryStore.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

// SaveUtil owns the store, while the fixture keeps a raw pointer for scripting flushes and looking
// at what was written. That pointer is for use between SetUp and TearDown, not after a reset().
class SaveUtilTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveUtil::reset();
        auto owned = std::make_unique<MemoryStore>("Tarrowind");
        // Taken before the move, because the unique_ptr is null once init() has received it.
        memory = owned.get();
        SaveUtil::init(std::move(owned));
    }
    void TearDown() override { SaveUtil::reset(); }

    MemoryStore* memory = nullptr;
};

// Uses plain TEST, so no fixture opens a store first. Every call must then answer false or null
// instead of failing, and the value given to setData is dropped, as the null read back right after
// it shows.
TEST(SaveUtilClosedTest, EverythingIsInertWithoutAStore) {
    SaveUtil::reset();
    EXPECT_FALSE(SaveUtil::loaded());
    EXPECT_FALSE(SaveUtil::hasData());
    SaveUtil::setData("player", 1);
    EXPECT_TRUE(SaveUtil::getData("player").is_null());
    EXPECT_TRUE(SaveUtil::getData().is_null());
    EXPECT_FALSE(SaveUtil::exists("player"));
    EXPECT_FALSE(SaveUtil::save());
    Player player;
    EXPECT_FALSE(player.load());
    EXPECT_FALSE(player.store());
}

TEST_F(SaveUtilTest, PlayerExistsOnlyAfterTheFirstSave) {
    Player player;
    player.reset();
    EXPECT_FALSE(SaveUtil::exists("player"));
    EXPECT_TRUE(player.store());
    EXPECT_TRUE(SaveUtil::exists("player"));
    // One store() makes one flush. ASSERT stops the test here if nothing was written, since the
    // next line indexes the first snapshot.
    ASSERT_EQ(memory->flushed().size(), 1u);
    EXPECT_EQ(memory->flushed()[0]["player"], player.save());
}

// Existence depends on the value and not just on the key: null, false and both zeros count as
// absent, while an object or array counts as present even when it has no elements.
TEST_F(SaveUtilTest, ExistsWantsATruthyValue) {
    struct Case {
        nlohmann::json value;
        bool truthy;
    };
    const Case cases[] = {{nullptr, false},
                          {false, false},
                          {0, false},
                          {0.0, false},
                          {"", false},
                          {true, true},
                          {2, true},
                          {"x", true},
                          {nlohmann::json::object(), true},
                          {nlohmann::json::array(), true}};
    for (const Case& c : cases) {
        SaveUtil::setData("k", c.value);
        // The dumped value names the failing row, as all rows share the key "k".
        EXPECT_EQ(SaveUtil::exists("k"), c.truthy) << c.value.dump();
    }
    EXPECT_FALSE(SaveUtil::exists("absent"));
}

TEST_F(SaveUtilTest, DataFromAnObjectAndClearing) {
    SaveUtil::setDataFromObject({{"a", 1}, {"b", "two"}});
    // An array has no keys to copy, so "a" and "b" must remain as they were; the size of 2 below
    // confirms it.
    SaveUtil::setDataFromObject(nlohmann::json::array({1}));  // ignored
    EXPECT_TRUE(SaveUtil::hasData());
    EXPECT_EQ(SaveUtil::getData("b"), "two");
    EXPECT_EQ(SaveUtil::getData().size(), 2u);
    SaveUtil::clearData("a");
    EXPECT_TRUE(SaveUtil::getData("a").is_null());
    SaveUtil::clear();
    EXPECT_FALSE(SaveUtil::hasData());
}

// Scripted results are used up in order, one for each save(): the first answers Pending, the
// second Failed, and the third finds no script left and succeeds. Pending counts as a failure for
// the caller, and both outcomes call the settings handler, hence shown == 2.
TEST_F(SaveUtilTest, PendingOrFailedWritesAnswerFalseAndShowSettings) {
    int shown = 0;
    SaveUtil::setStorageSettingsHandler([&] { ++shown; });
    memory->scriptFlush({FlushStatus::Pending, ""});
    memory->scriptFlush({FlushStatus::Failed, "disk full"});
    // GoogleTest allows one stderr capture at a time, so each CaptureStderr needs its
    // GetCapturedStderr before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveUtil::save());
    EXPECT_FALSE(SaveUtil::save());
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, 2);
    EXPECT_NE(output.find("[SaveUtil] -> Not enough memory for local storage."), std::string::npos);
    EXPECT_NE(output.find("[SaveUtil] -> Unable to save.\n disk full"), std::string::npos);
    EXPECT_TRUE(SaveUtil::save());
}

// Loading a sound record has to be a pure read. The record is set in memory only, so a flush count
// of 0 shows that load() wrote nothing, and a size of 1 shows that it added no "player.damaged"
// entry.
TEST_F(SaveUtilTest, ValidRecordLoadsWithoutTouchingTheStore) {
    Player saved;
    saved.reset();
    saved.completeLevel(0);
    saved.unlockNextLevel(0);
    SaveUtil::setData("player", saved.save());
    Player loaded;
    EXPECT_TRUE(loaded.load());
    EXPECT_EQ(loaded.save(), saved.save());
    EXPECT_EQ(memory->flushCount(), 0);
    EXPECT_EQ(SaveUtil::getData().size(), 1u);
}

// The record has just three levels, one with the invalid state 9, a number where a boolean
// belongs, and no other fields. Mending keeps what is usable: index 1 holds 1 and stays completed,
// while the 9 at index 2 becomes new.
TEST_F(SaveUtilTest, DamagedRecordIsMendedAndItsOriginalKeptAside) {
    const nlohmann::json damaged = {{"levels", {1, 1, 9}}, {"playedEnding", 0}};
    SaveUtil::setData("player", damaged);
    Player player;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("WARNING"), std::string::npos);
    EXPECT_NE(output.find("player.damaged"), std::string::npos);

    EXPECT_TRUE(player.isLevelCompleted(1));
    EXPECT_TRUE(player.isLevelNew(2));
    EXPECT_EQ(SaveUtil::getData("player.damaged"), damaged);
    EXPECT_EQ(SaveUtil::getData("player"), player.save());
    // The mended record and the copy of the original go out in a single flush, so the stored data
    // does not pass through a state where the original is already replaced but not yet kept.
    ASSERT_EQ(memory->flushed().size(), 1u);
    EXPECT_EQ(memory->flushed()[0]["player.damaged"], damaged);

    // A second damaged record does not overwrite the first copy.
    SaveUtil::setData("player", "garbage");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    // The text is not needed, but the capture still has to be ended.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SaveUtil::getData("player.damaged"), damaged);
    // The key for the copy is already taken, so the next one gets the suffix ".2".
    EXPECT_EQ(SaveUtil::getData("player.damaged.2"), "garbage");
    // A bare string offers no levels to keep. The progress this same Player gained from the first
    // load is gone too, so load() replaces the state and does not merge into it.
    EXPECT_EQ(player.totalLockedLevels(), 39);
}

TEST(SaveUtilFileTest, ProgressSurvivesReopeningTheStore) {
    SaveUtil::reset();
    TemporaryStoreFolder folder;
    // Has to come before init(), which opens the named store inside the installed folder.
    folder.install();
    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player player;
    player.reset();
    player.completeLevel(0);
    player.unlockNextLevel(0);
    player.seeMonster("patrolMonster");
    ASSERT_TRUE(player.store());
    // Drops the values held in memory, so the second init() can find the progress only in the
    // file.
    SaveUtil::reset();

    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player reloaded;
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.save(), player.save());
    SaveUtil::reset();
}

TEST(SaveUtilFileTest, DamagedFileRecordIsMendedOnDisk) {
    SaveUtil::reset();
    TemporaryStoreFolder folder;
    folder.install();
    {
        // The inner block closes the stream, which puts the whole text on disk before init() reads
        // it. Only "levels" has the wrong type here; the ending and the unlocked dog are sound and
        // must survive the mending.
        std::ofstream file(folder.path() / "Tarrowind.json");
        file << R"({"player": {"levels": "lots", "playedEnding": true,
                   "seenMonster": {}, "unlockedCharacter": {"dog": true}}})";
    }
    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player player;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(player.playedEnding());
    EXPECT_TRUE(player.hasUnlockedCharacter("dog"));
    // The test never calls store(), so whatever the reopened store holds was written by load()
    // itself.
    SaveUtil::reset();

    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    EXPECT_EQ(SaveUtil::getData("player.damaged")["levels"], "lots");
    Player reloaded;
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(reloaded.save(), player.save());
    SaveUtil::reset();
}

// A record that parses as JSON but is damaged, beside a backup that holds a sound record
// with nine levels won: the backup is the progress to open from, and it stays the backup.
struct DamagedBesideBackupCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char* label;
    nlohmann::json damaged;
};

// Levels 0 to 8 are won and each opens the next, which leaves level 9 open but not won. The
// unlocked "bigKid" appears in none of the damaged records, so a result taken from those would
// differ from this one.
nlohmann::json nineLevelsWon() {
    Player player;
    player.reset();
    for (int i = 0; i < 9; ++i) {
        player.completeLevel(i);
        player.unlockNextLevel(i);
    }
    player.unlockCharacter("bigKid");
    return player.save();
}

// With exceptions turned off, text that does not parse gives a discarded value instead of a parse
// error being thrown.
nlohmann::json readJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The folder is a member, so it outlives TearDown: the store is closed by reset() before its
// directory goes away.
class SaveUtilDamagedBesideBackupTest : public testing::TestWithParam<DamagedBesideBackupCase> {
  protected:
    void SetUp() override {
        SaveUtil::reset();
        folder.install();
    }
    void TearDown() override { SaveUtil::reset(); }
    TemporaryStoreFolder folder;
};

TEST_P(SaveUtilDamagedBesideBackupTest, SoundBackupIsOpenedAndNeverOverwritten) {
    const nlohmann::json sound = nineLevelsWon();
    const auto file = folder.path() / "Tarrowind.json";
    const auto backup = folder.path() / "Tarrowind.json.bak";
    // Each temporary stream is destroyed at the end of its statement, so both files are complete
    // before init() opens them.
    std::ofstream(file) << nlohmann::json{{"player", GetParam().damaged}}.dump();
    std::ofstream(backup) << nlohmann::json{{"player", sound}}.dump();

    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player player;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("sound copy"), std::string::npos) << log;
    EXPECT_EQ(player.save(), sound);
    // Although the progress comes from the backup, the damaged record is still kept aside.
    EXPECT_EQ(SaveUtil::getData("player.damaged"), GetParam().damaged);

    // The backup still holds the sound record, and so does the file written over the
    // damaged one; a normal save later rotates as usual.
    EXPECT_EQ(readJsonFile(backup)["player"], sound);
    EXPECT_EQ(readJsonFile(file)["player"], sound);
    SaveUtil::reset();

    // On the second opening nothing may be logged: the main file is sound by now, so load() has
    // nothing to repair or report.
    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player reloaded;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(reloaded.load());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reloaded.save(), sound);
    reloaded.completeLevel(9);
    ASSERT_TRUE(reloaded.store());
    // This save turns the previous file, with nine levels won, into the backup, and the main file
    // gets the record with level 9 won as well.
    EXPECT_EQ(readJsonFile(backup)["player"], sound);
    EXPECT_EQ(readJsonFile(file)["player"], reloaded.save());
}

// The first two cases still hold a usable unlocked dog that mending could have saved, so they show
// that a sound backup is preferred to a mended record. The third has a wrong type in each field,
// and in the last the record is not an object at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveUtilDamagedBesideBackupTest,
    testing::Values(DamagedBesideBackupCase{"noLevels",
                                            {{"playedEnding", false},
                                             {"seenMonster", nlohmann::json::object()},
                                             {"unlockedCharacter", {{"dog", true}}}}},
                    DamagedBesideBackupCase{"levelStateNine",
                                            {{"levels", std::vector<int>(39, 9)},
                                             {"playedEnding", false},
                                             {"seenMonster", nlohmann::json::object()},
                                             {"unlockedCharacter", {{"dog", true}}}}},
                    DamagedBesideBackupCase{"wrongTypes",
                                            {{"levels", "1,1,1"},
                                             {"playedEnding", "no"},
                                             {"seenMonster", 3},
                                             {"unlockedCharacter", {"dog"}}}},
                    DamagedBesideBackupCase{"playerNotAnObject", {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.label); });

// With "levels" set to 7 the backup is no better than the main record, so the main one is mended
// as if there were no backup. The write that follows must leave the backup file as it was.
TEST(SaveUtilFileTest, DamagedRecordWithDamagedBackupIsMendedAndTheBackupKept) {
    SaveUtil::reset();
    TemporaryStoreFolder folder;
    folder.install();
    const auto backup = folder.path() / "Tarrowind.json.bak";
    const nlohmann::json damagedBackup = {{"player", {{"levels", 7}}}};
    std::ofstream(folder.path() / "Tarrowind.json")
        << R"({"player": {"levels": [1, 1, 9], "playedEnding": false,
                          "seenMonster": {}, "unlockedCharacter": {}}})";
    std::ofstream(backup) << damagedBackup.dump();

    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player player;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("mended"), std::string::npos);
    EXPECT_TRUE(player.isLevelCompleted(1));
    EXPECT_TRUE(player.isLevelNew(2));
    EXPECT_EQ(readJsonFile(backup), damagedBackup);
    SaveUtil::reset();
}

// The same rule without files: the backup's record is loaded and flushed once as the current one,
// and the backup itself is unchanged afterwards.
TEST_F(SaveUtilTest, DamagedRecordGivesWayToASoundBackupOfTheMemoryStore) {
    const nlohmann::json sound = nineLevelsWon();
    memory->setBackup(nlohmann::json{{"player", sound}});
    SaveUtil::setData("player", {{"levels", {1, 1, 9}}});
    Player player;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(player.load());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.save(), sound);
    ASSERT_EQ(memory->flushed().size(), 1u);
    EXPECT_EQ(memory->flushed()[0]["player"], sound);
    EXPECT_EQ((*memory->backupValues())["player"], sound);
}

// A name that leads out of the store's folder is refused. init() reports this by returning false
// and logging a reason, and SaveUtil stays closed.
TEST(SaveUtilFileTest, InvalidStoreNameFailsToOpen) {
    SaveUtil::reset();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveUtil::init("../escape"));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("[SaveUtil] -> Unable to create the local shared object.\n "),
              std::string::npos);
    EXPECT_FALSE(SaveUtil::loaded());
}

}  // namespace
}  // namespace tw
