// The progress record against the faults of real storage: the process killed while it saves,
// a full disk, a data folder that cannot be written or made. Each test saves through
// Player::store and SaveUtil onto the file store, then plays "the next start" by opening the
// store again and loading a fresh Player, which must find the previous or the new record,
// intact, or keep running on what it has in memory with the failure logged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/Player.h"
#include "game/SaveUtil.h"
#include "platform/store/FileStoreHooks.h"
#include "platform/store/LocalStore.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// A Player whose level states spell `round` in base 4, so every record a saving loop writes
// is distinct, valid and can be read back as the round that wrote it.
Player playerOfRound(std::uint64_t round) {
    std::vector<int> levels;
    for (std::uint32_t i = 0; i < Player::TOTAL_LEVELS; ++i, round /= 4) {
        levels.push_back(static_cast<int>(round % 4));
    }
    Player player;
    const auto report = player.restore({{"levels", levels},
                                        {"playedEnding", false},
                                        {"seenMonster", {{"patrolMonster", true}}},
                                        {"unlockedCharacter", {{"dog", true}}}});
    EXPECT_FALSE(report.repaired());
    return player;
}

std::uint64_t roundOf(const Player& player) {
    std::uint64_t round = 0;
    for (auto state = player.levels().rbegin(); state != player.levels().rend(); ++state) {
        round = round * 4 + static_cast<std::uint64_t>(*state);
    }
    return round;
}

// Collects what the save store's front writes to the debug output (std::clog) without a
// file in between, so it works while file writes are made to fail.
class DebugOutputCapture {
  public:
    DebugOutputCapture() : previous_(std::clog.rdbuf(text_.rdbuf())) {}
    ~DebugOutputCapture() { std::clog.rdbuf(previous_); }
    std::string text() const { return text_.str(); }

  private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

class PlayerCrashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveUtil::reset();
        folder.install();
    }
    void TearDown() override {
        setFileStoreBeforeRenameHook({});
        SaveUtil::reset();
    }

    // Opens the store the way start-up does and loads a fresh Player from it. The record
    // must come back as written: a mended one would mean the file was damaged.
    Player nextStart() {
        SaveUtil::reset();
        testing::internal::CaptureStderr();
        const bool opened = SaveUtil::init("Tarrowind");
        Player player;
        const bool loaded = opened && player.load();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened) << log;
        EXPECT_TRUE(loaded) << log;
        EXPECT_TRUE(SaveUtil::getData(Player::DAMAGED_KEY).is_null()) << log;
        EXPECT_EQ(log, "") << "the next start found something wrong";
        return player;
    }

    void storeFirstRecord(const Player& player) {
        ASSERT_TRUE(SaveUtil::init("Tarrowind"));
        ASSERT_TRUE(player.store());
        SaveUtil::reset();
    }

    TemporaryStoreFolder folder;
};

TEST_F(PlayerCrashTest, RoundsSurviveTheirWayThroughTheRecord) {
    for (std::uint64_t round : {0ull, 1ull, 2ull, 3ull, 4ull, 1234567ull, 987654321ull}) {
        Player restored;
        EXPECT_FALSE(restored.restore(playerOfRound(round).save()).repaired()) << round;
        EXPECT_EQ(roundOf(restored), round);
    }
    EXPECT_NE(playerOfRound(6).save(), playerOfRound(7).save());
}

TEST_F(PlayerCrashTest, KilledBetweenWriteAndRenameTheNextStartHasThePreviousRecord) {
    const Player previous = playerOfRound(5);
    storeFirstRecord(previous);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!SaveUtil::init("Tarrowind")) _exit(2);
        Player player;
        if (!player.load()) _exit(3);
        player.completeLevel(20);
        player.seeMonster("bullMonster");
        setFileStoreBeforeRenameHook([&] {
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            for (;;) pause();
        });
        player.store();
        _exit(4);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never reached the rename";
    // The new record is complete on disk under the temporary name at this point.
    EXPECT_TRUE(fs::exists(folder.path() / "Tarrowind.json.tmp"));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(WIFSIGNALED(status));

    Player next = nextStart();
    EXPECT_EQ(next.save(), previous.save());
    // The game goes on saving over the leftover of the killed write.
    next.completeLevel(7);
    EXPECT_TRUE(next.store());
    EXPECT_EQ(nextStart().save(), next.save());
}

TEST_F(PlayerCrashTest, KilledRightAfterStoringTheNextStartHasTheNewRecord) {
    storeFirstRecord(playerOfRound(5));
    const Player newer = playerOfRound(77);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!SaveUtil::init("Tarrowind") || !newer.store()) _exit(2);
        raise(SIGKILL);
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(nextStart().save(), newer.save());
}

// A child saves round after round as fast as it can and is killed at a random moment once
// it has saved one; every start after a kill must load a record the child wrote, newer than
// the one the last start saw, and pick up from there.
TEST_F(PlayerCrashTest, KilledAtRandomMomentsWhileSavingEveryStartFindsAWrittenRecord) {
    storeFirstRecord(playerOfRound(1));
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> delayMicros(0, 15000);
    std::uint64_t lastRound = 1;
    for (int kill = 0; kill < 25; ++kill) {
        int saved[2];
        ASSERT_EQ(pipe(saved), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!SaveUtil::init("Tarrowind")) _exit(2);
            Player player;
            if (!player.load()) _exit(3);
            for (std::uint64_t round = roundOf(player) + 1;; ++round) {
                if (!playerOfRound(round).store()) _exit(4);
                const char byte = 1;
                if (write(saved[1], &byte, 1) != 1) _exit(5);
            }
        }
        char byte = 0;
        const bool savedOne = read(saved[0], &byte, 1) == 1;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(saved[0]);
        close(saved[1]);
        ASSERT_TRUE(savedOne) << "the child saved nothing";
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);

        const Player next = nextStart();
        const std::uint64_t round = roundOf(next);
        EXPECT_EQ(next.save(), playerOfRound(round).save()) << "kill " << kill;
        EXPECT_GT(round, lastRound) << "kill " << kill << " lost saved progress";
        lastRound = round;
        if (HasFailure()) break;
    }
    SaveUtil::reset();
}

// Lowers the soft file size limit, so writes fail with EFBIG as they would on a full disk,
// and puts it back afterwards.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    bool ok() const { return ok_; }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool ok_ = false;
};

// Makes the data folder read-only for the duration. Root writes through any mode, so it
// also gives up root for the effective user id, which it can take back.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        chmod(folder_.c_str(), 0555);
        if (geteuid() == 0) droppedRoot_ = seteuid(65534) == 0;
        ok_ = geteuid() != 0;
    }
    ~ReadOnlyFolder() {
        if (droppedRoot_) (void)!seteuid(0);
        chmod(folder_.c_str(), 0700);
    }
    bool ok() const { return ok_; }

  private:
    fs::path folder_;
    bool droppedRoot_ = false;
    bool ok_ = false;
};

struct StorageFault {
    const char* label;
    std::function<std::shared_ptr<void>(const fs::path& folder)> apply;  // null when unusable
};

class PlayerStorageFaultTest : public PlayerCrashTest,
                               public ::testing::WithParamInterface<StorageFault> {};

TEST_P(PlayerStorageFaultTest, StoringFailsWithALoggedErrorAndTheGameKeepsItsProgress) {
    const Player saved = playerOfRound(9);
    storeFirstRecord(saved);
    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    Player player;
    ASSERT_TRUE(player.load());
    player.completeLevel(30);
    player.seeMonster("genieMonster");

    std::string log;
    {
        DebugOutputCapture output;
        auto fault = GetParam().apply(folder.path());
        ASSERT_TRUE(fault) << "cannot set up the fault here";
        EXPECT_FALSE(player.store());
        // The game keeps running: the progress stays in memory and saving again just fails.
        EXPECT_TRUE(player.isLevelCompleted(30));
        EXPECT_FALSE(player.store());
        log = output.text();
    }
    EXPECT_NE(log.find("[SaveUtil] -> Unable to save."), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(folder.path() / "Tarrowind.json.tmp"));

    // What is on disk is the last record that made it, intact; once the fault is gone the
    // progress kept in memory is saved.
    EXPECT_EQ(nextStart().save(), saved.save());
    ASSERT_TRUE(SaveUtil::init("Tarrowind"));
    EXPECT_TRUE(player.store());
    EXPECT_EQ(nextStart().save(), player.save());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PlayerStorageFaultTest,
    ::testing::Values(StorageFault{"FullDisk",
                                   [](const fs::path&) -> std::shared_ptr<void> {
                                       auto limit = std::make_shared<FileSizeLimit>(64);
                                       return limit->ok() ? limit : nullptr;
                                   }},
                      StorageFault{"ReadOnlyDataFolder",
                                   [](const fs::path& folder) -> std::shared_ptr<void> {
                                       auto readOnly = std::make_shared<ReadOnlyFolder>(folder);
                                       return readOnly->ok() ? readOnly : nullptr;
                                   }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(PlayerCrashTest, DataFolderThatCannotBeMadeLeavesAPlayerThatOnlyKeepsItInMemory) {
    // A file where the data folder should be.
    const fs::path blocked = folder.path() / "blocked";
    { std::ofstream(blocked) << "not a folder"; }
    setLocalStoreRoot(blocked / "data");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveUtil::init("Tarrowind"));
    Player player;
    EXPECT_FALSE(player.load());
    player.reset();
    player.completeLevel(0);
    EXPECT_FALSE(player.store());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[SaveUtil] -> Unable to create the local shared object."),
              std::string::npos)
        << log;
    EXPECT_TRUE(player.isLevelCompleted(0));
    folder.install();
}

}  // namespace
}  // namespace tw
