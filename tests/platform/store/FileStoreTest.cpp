/*
 * Checks that a file store keeps its saved values through crashes, damaged files, refused access
 * and a full disk. Values are set in memory, reach the disk on flush(), and are checked by opening
 * the store again or reading its files directly. A flush leaves the previous file as a backup,
 * which a later open falls back on. Tests that must kill a process, drop privileges or limit file
 * sizes do so in a forked child and read the result from its exit status, so the test process
 * itself stays unchanged.
 */
#include "platform/store/FileStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/store/FileStoreHooks.h"
#include "platform/store/TemporaryStoreFolder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty string, not an error.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller goes on. Existing contents are replaced.
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<fs::path> filesMatching(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Searching backwards from position 0 can only match at the start of the name, which makes
        // this a prefix test.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// Runs body in a forked child and answers its exit status (-1 when it did not exit).
int runInChild(const std::function<int()>& body) {
    pid_t pid = fork();
    // _exit keeps the child from returning into the test, and from running exit handlers or
    // flushing output buffers copied from the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Root ignores file modes; a child that must meet them gives up its privileges first.
bool dropRoot() {
    // For root, setuid gives up the privileges for good, so this belongs in a child only. It
    // answers false only if root could not switch.
    return geteuid() != 0 || setuid(65534) == 0;
}

std::unique_ptr<LocalStore> openOrFail(const TemporaryStoreFolder& folder,
                                       const std::string& name) {
    auto result = folder.open(name);
    // Fatal assertions need a void function, so a failed open is recorded here and the caller
    // still gets the null pointer.
    EXPECT_TRUE(result.store) << result.error;
    // The store is a member of result, not a local of its own, so it has to be moved out
    // explicitly.
    return std::move(result.store);
}

TEST(FileStoreTest, FlushedValuesSurviveReopening) {
    TemporaryStoreFolder folder;
    json record = {{"levels", {2, 0, 0}}, {"playedEnding", false}, {"seenMonster", json::object()}};
    {
        auto store = openOrFail(folder, "Tarrowind");
        EXPECT_TRUE(store->empty());
        EXPECT_TRUE(store->openWarning().empty());
        store->set("player", record);
        EXPECT_TRUE(store->flush().ok());
    }
    // The first store is destroyed by now, so these values can only come from the disk.
    auto store = openOrFail(folder, "Tarrowind");
    ASSERT_NE(store->get("player"), nullptr);
    EXPECT_EQ(*store->get("player"), record);
    EXPECT_TRUE(store->openWarning().empty());
}

TEST(FileStoreTest, FlushKeepsThePreviousFileAsBackupAndLeavesNoTemporary) {
    TemporaryStoreFolder folder;
    auto result = FileStore::open("Ostrevane", folder.path());
    auto& store = *result.store;
    store.set("Didrate", false);
    ASSERT_TRUE(store.flush().ok());
    // The second flush turns the file holding false into the backup and puts true in its place.
    store.set("Didrate", true);
    ASSERT_TRUE(store.flush().ok());
    auto* fileStore = static_cast<FileStore*>(&store);
    EXPECT_EQ(json::parse(readFile(fileStore->file()))["Didrate"], true);
    EXPECT_EQ(json::parse(readFile(fileStore->backupFile()))["Didrate"], false);
    EXPECT_FALSE(fs::exists(fileStore->tempFile()));
}

TEST(FileStoreTest, ProcessKilledBetweenWriteAndRenameLeavesTheOldValues) {
    TemporaryStoreFolder folder;
    {
        auto store = openOrFail(folder, "Tarrowind");
        store->set("player", "old");
        ASSERT_TRUE(store->flush().ok());
    }
    // The child uses this pipe to tell the parent that its flush has reached the hook.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        auto store = FileStore::open("Tarrowind", folder.path()).store;
        store->set("player", "new");
        // Set after the fork, so the hook exists only in the child and the parent's later flush
        // runs normally.
        setFileStoreBeforeRenameHook([&] {
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            // pause() returns after a handled signal, so the loop holds the child inside flush()
            // until it is killed.
            for (;;) pause();
        });
        store->flush();
        _exit(3);
    }
    char byte = 0;
    // Blocks until the child is inside the hook, so the kill lands at a known point without any
    // sleeping.
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before the files are opened again.
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = openOrFail(folder, "Tarrowind");
    EXPECT_EQ(*store->get("player"), "old");
    EXPECT_TRUE(store->openWarning().empty());
    // The half-done write does not get in the way of the next one.
    store->set("player", "newer");
    EXPECT_TRUE(store->flush().ok());
    EXPECT_EQ(*openOrFail(folder, "Tarrowind")->get("player"), "newer");
}

TEST(FileStoreTest, ProcessKilledRightAfterFlushKeepsTheNewValues) {
    TemporaryStoreFolder folder;
    int status = runInChild([&] {
        auto store = FileStore::open("Tarrowind", folder.path()).store;
        store->set("player", "saved");
        if (!store->flush().ok()) return 1;
        // SIGKILL lets no destructor run, so anything flush() had left for later would be lost.
        // The child status tells the cases apart: 1 for a failed flush, 2 for surviving the
        // signal, -1 for the expected kill.
        raise(SIGKILL);
        return 2;
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(*openOrFail(folder, "Tarrowind")->get("player"), "saved");
}

// One unusable main file, with or without a good backup beside it. The label becomes part of the
// test name, so it must be unique and hold only letters, digits or underscores.
struct BadFileCase {
    const char* label;
    std::string contents;
    bool withBackup;
};

class FileStoreBadFileTest : public testing::TestWithParam<BadFileCase> {};

TEST_P(FileStoreBadFileTest, OpensFromBackupOrEmptyAndSetsTheBadFileAside) {
    const auto& param = GetParam();
    TemporaryStoreFolder folder;
    const fs::path file = folder.path() / "Tarrowind.json";
    writeFile(file, param.contents);
    if (param.withBackup) writeFile(folder.path() / "Tarrowind.json.bak", R"({"player":"backup"})");

    auto store = openOrFail(folder, "Tarrowind");
    // The warning is due in both cases: falling back to the backup must not pass unnoticed either.
    EXPECT_FALSE(store->openWarning().empty());
    if (param.withBackup) {
        EXPECT_EQ(*store->get("player"), "backup");
    } else {
        EXPECT_TRUE(store->empty());
    }
    // Only the start of the name is fixed, so the file set aside is looked up by prefix.
    auto aside = filesMatching(folder.path(), "Tarrowind.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), param.contents);

    store->set("player", "fresh");
    EXPECT_TRUE(store->flush().ok());
    // A later flush must leave the damaged file byte for byte as it was, so its contents can still
    // be recovered by hand.
    EXPECT_EQ(readFile(aside[0]), param.contents);
    EXPECT_EQ(*openOrFail(folder, "Tarrowind")->get("player"), "fresh");
}

// "[1, 2, 3]" is valid JSON but counts as bad all the same, because the top level has to be an
// object with keys.
INSTANTIATE_TEST_SUITE_P(Cases, FileStoreBadFileTest,
                         testing::Values(BadFileCase{"garbage", "{\"player\": [1, 2", true},
                                         BadFileCase{"garbageNoBackup", "\x01\x02 not json", false},
                                         BadFileCase{"notAnObject", "[1, 2, 3]", true},
                                         BadFileCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FileStoreTest, MissingFileWithBackupOpensFromTheBackup) {
    TemporaryStoreFolder folder;
    writeFile(folder.path() / "Tarrowind.json.bak", R"({"player":"backup"})");
    auto store = openOrFail(folder, "Tarrowind");
    EXPECT_EQ(*store->get("player"), "backup");
}

TEST(FileStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
    TemporaryStoreFolder folder;
    // The length 3 keeps the zero byte inside the last name; without it the string would end there
    // and become the valid name "a".
    for (const std::string& name :
         std::vector<std::string>{"", ".", "..", "a/b", "../up", "a\\b", std::string("a\0b", 3)}) {
        auto result = FileStore::open(name, folder.path());
        EXPECT_FALSE(result.store) << name;
        EXPECT_FALSE(result.error.empty());
    }
    // A refused name must not leave a file or folder behind.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(FileStoreTest, OpenLocalStoreUsesTheRootAndRefusesClimbingPaths) {
    TemporaryStoreFolder folder;
    // Makes the temporary folder the root that openLocalStore resolves its paths against.
    folder.install();
    auto narrowed = openLocalStore("Tarrowind", "saves/slot1");
    ASSERT_TRUE(narrowed.store) << narrowed.error;
    narrowed.store->set("k", 1);
    ASSERT_TRUE(narrowed.store->flush().ok());
    EXPECT_TRUE(fs::exists(folder.path() / "saves" / "slot1" / "Tarrowind.json"));
    EXPECT_FALSE(openLocalStore("Tarrowind", "../elsewhere").store);
    // "a/.." is back at the root, so the second ".." climbs out even though the path begins
    // inside.
    EXPECT_FALSE(openLocalStore("Tarrowind", "a/../../b").store);
    EXPECT_FALSE(openLocalStore("../Tarrowind").store);
}

TEST(FileStoreTest, FolderThatCannotBeCreatedFailsTheOpen) {
    TemporaryStoreFolder folder;
    // A plain file stands where a parent folder is needed, so creating the folder below it must
    // fail.
    writeFile(folder.path() / "plainFile", "x");
    auto result = FileStore::open("Tarrowind", folder.path() / "plainFile" / "stores");
    EXPECT_FALSE(result.store);
    EXPECT_FALSE(result.error.empty());
}

TEST(FileStoreTest, ReadOnlyFolderGivesAFailedFlushAndKeepsTheFile) {
    TemporaryStoreFolder folder;
    {
        auto store = openOrFail(folder, "Tarrowind");
        store->set("player", "kept");
        ASSERT_TRUE(store->flush().ok());
    }
    // Mode 0555 still allows listing and opening files but not creating or renaming them, so the
    // open works and the flush cannot.
    chmod(folder.path().c_str(), 0555);
    // Each failing step has its own exit code, so the status printed by the parent names the step.
    int status = runInChild([&] {
        if (!dropRoot()) return 10;
        auto result = FileStore::open("Tarrowind", folder.path());
        if (!result.store) return 11;
        if (*result.store->get("player") != "kept") return 12;
        result.store->set("player", "lost?");
        auto flushed = result.store->flush();
        if (flushed.status != FlushStatus::Failed || flushed.error.empty()) return 13;
        return 0;
    });
    // Write access comes back before the checks, so the folder can be emptied afterwards whatever
    // they find.
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(json::parse(readFile(folder.path() / "Tarrowind.json"))["player"], "kept");
}

TEST(FileStoreTest, UnreadableFolderOpensEmptyAndNeverOverwrites) {
    TemporaryStoreFolder folder;
    {
        auto store = openOrFail(folder, "Tarrowind");
        store->set("player", "kept");
        ASSERT_TRUE(store->flush().ok());
    }
    // Without search permission the store cannot even tell whether a file exists. Taking that for
    // a new, empty store would let a later flush replace the real save.
    chmod(folder.path().c_str(), 0);
    int status = runInChild([&] {
        if (!dropRoot()) return 10;
        auto result = FileStore::open("Tarrowind", folder.path());
        if (!result.store) return 0;  // refusing outright is also safe
        if (!result.store->empty() || result.store->openWarning().empty()) return 12;
        // Writing this value would destroy the save, so the flush has to fail even though the
        // store looks empty.
        result.store->set("player", "empty");
        if (result.store->flush().ok()) return 13;
        return 0;
    });
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(json::parse(readFile(folder.path() / "Tarrowind.json"))["player"], "kept");
}

TEST(FileStoreTest, UnreadableFileOpensReadOnlyFromTheBackupAndWritesNothing) {
    TemporaryStoreFolder folder;
    const fs::path file = folder.path() / "Tarrowind.json";
    const fs::path backup = folder.path() / "Tarrowind.json.bak";
    writeFile(file, R"({"player":"newest"})");
    writeFile(backup, R"({"player":"older"})");
    // Lets a child that has changed its user still enter the folder, so that only the main file is
    // out of reach.
    chmod(folder.path().c_str(), 0755);
    chmod(backup.c_str(), 0644);
    chmod(file.c_str(), 0);
    int status = runInChild([&] {
        if (!dropRoot()) return 10;
        auto result = FileStore::open("Tarrowind", folder.path());
        if (!result.store) return 11;
        LocalStore& store = *result.store;
        if (!store.readOnly()) return 12;
        if (store.openWarning().find("read-only") == std::string::npos) return 13;
        if (*store.get("player") != "older") return 14;
        store.set("player", "played on");
        // For an ordinary user the folder is still writable and a rename could replace the
        // unreadable file, so here the refusal must come from the store itself.
        if (store.flush().ok()) return 15;
        if (store.clear().ok()) return 16;
        return 0;
    });
    chmod(file.c_str(), 0644);
    chmod(folder.path().c_str(), 0700);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(file), R"({"player":"newest"})");
    EXPECT_EQ(readFile(backup), R"({"player":"older"})");
    // A file that cannot be read is not known to be damaged, so it must not be set aside.
    EXPECT_TRUE(filesMatching(folder.path(), "Tarrowind.json.corrupt-").empty());
    EXPECT_FALSE(fs::exists(folder.path() / "Tarrowind.json.tmp"));

    // Readable again, the next start has the newest save.
    auto store = openOrFail(folder, "Tarrowind");
    EXPECT_FALSE(store->readOnly());
    EXPECT_EQ(*store->get("player"), "newest");
}

TEST(FileStoreTest, FlushAfterDamageKeepsTheBackupOnce) {
    TemporaryStoreFolder folder;
    const fs::path backup = folder.path() / "Tarrowind.json.bak";
    // Valid JSON, so the open takes it as it is; the damage lies in the values, where only the
    // caller can see it.
    writeFile(folder.path() / "Tarrowind.json", R"({"player":"damaged"})");
    writeFile(backup, R"({"player":"sound"})");
    auto store = openOrFail(folder, "Tarrowind");
    ASSERT_EQ(store->backupValues(), json({{"player", "sound"}}));

    // Without this call the flush would move the damaged file over the only good backup.
    store->keepBackupAtNextFlush();
    store->set("player", "mended");
    ASSERT_TRUE(store->flush().ok());
    EXPECT_EQ(readFile(backup), R"({"player":"sound"})");
    // Only once: the file it wrote is sound, and becomes the backup as usual.
    store->set("player", "next");
    ASSERT_TRUE(store->flush().ok());
    EXPECT_EQ(json::parse(readFile(backup))["player"], "mended");
}

TEST(FileStoreTest, FullDiskGivesAFailedFlushAndKeepsTheFile) {
    TemporaryStoreFolder folder;
    {
        auto store = openOrFail(folder, "Tarrowind");
        store->set("player", "kept");
        ASSERT_TRUE(store->flush().ok());
    }
    int status = runInChild([&] {
        // A file size limit makes writes fail the way a full disk does.
        signal(SIGXFSZ, SIG_IGN);
        // The value of 1000 characters cannot fit in 64 bytes. With the signal ignored, the write
        // returns an error instead of ending the process. The limit holds for the whole process,
        // hence the child.
        rlimit limit{64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        auto store = FileStore::open("Tarrowind", folder.path()).store;
        store->set("player", std::string(1000, 'x'));
        auto flushed = store->flush();
        return flushed.status == FlushStatus::Failed ? 0 : 11;
    });
    EXPECT_EQ(status, 0);
    auto store = openOrFail(folder, "Tarrowind");
    EXPECT_EQ(*store->get("player"), "kept");
    // A failed flush must also clean up its half-written temporary file.
    EXPECT_FALSE(fs::exists(folder.path() / "Tarrowind.json.tmp"));
}

TEST(FileStoreTest, ClearRemovesKeysAndStoredData) {
    TemporaryStoreFolder folder;
    auto store = openOrFail(folder, "Tarrowind");
    store->set("player", 1);
    ASSERT_TRUE(store->flush().ok());
    // The second flush gives the store a chance to make a backup. clear() must remove that too, or
    // the next open would bring the old values back from it.
    ASSERT_TRUE(store->flush().ok());
    EXPECT_TRUE(store->clear().ok());
    EXPECT_TRUE(store->empty());
    EXPECT_TRUE(openOrFail(folder, "Tarrowind")->empty());
}

}  // namespace
}  // namespace tw
