/*
 * Checks how a folder of levels with a pack.json manifest is read, listed, played and remembered,
 * from the reader alone up to the running shell. The first fixture compresses one known level in
 * memory and writes it into packs built in a fresh temporary folder, so a test decides which
 * entries are good and which are broken. The later fixture puts a two-level pack in such a folder
 * and drives the shell with PLAY events that name a folder and a file. Wins go to a store named
 * after the pack; its file could outlive a test, so that fixture removes it before and after.
 */
#include "shell/LevelPacks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "level/Zlib.h"
#include "platform/store/MemoryStore.h"
#include "shell/ShellTestSupport.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

class LevelPacksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
        // folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "tw-packs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        // Compressed once per test; writeLevel puts these same playable bytes wherever a good
        // level is wanted.
        level_ = zlibCompress(testing::editorLevelBytes(0)->bytes());
    }
    void TearDown() override { fs::remove_all(root_); }
    // Makes the parent folders first, because an ofstream does not create them. Tests can
    // therefore name a pack that does not exist yet.
    void write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void writeLevel(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(level_.data()),
                   static_cast<std::streamsize>(level_.size()));
    }
    fs::path root_;
    std::vector<std::uint8_t> level_;
};

TEST_F(LevelPacksTest, APackListsItsLevelsInTheManifestsOrderEachCheckedOnRead) {
    const fs::path pack = root_ / "winter";
    // Two good entries, one that is not zlib, one without a file and one that is a number. Each
    // keeps its slot in the result, so the size is 5, and b.lvl stays ahead of a.lvl as listed.
    write(pack / "pack.json",
          R"({"title": "Winter rooms", "author": "Ana",
              "levels": ["b.lvl", "a.lvl", "broken.lvl", "gone.lvl", 7]})");
    writeLevel(pack / "a.lvl");
    writeLevel(pack / "b.lvl");
    write(pack / "broken.lvl", "not zlib");
    LevelPack read = readLevelPack(pack);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.id, "winter");
    EXPECT_EQ(read.title, "Winter rooms");
    EXPECT_EQ(read.author, "Ana");
    ASSERT_EQ(read.levels.size(), 5u);
    EXPECT_EQ(read.levels[0].file, "b.lvl");
    EXPECT_TRUE(read.levels[0].playable());
    EXPECT_TRUE(read.levels[1].playable());
    // The entry holds the level after decompression, so it equals the bytes that went into
    // zlibCompress.
    EXPECT_EQ(read.levels[0].bytes->bytes(), testing::editorLevelBytes(0)->bytes());
    for (std::size_t i : {2u, 3u, 4u}) {
        EXPECT_FALSE(read.levels[i].playable()) << i;
        EXPECT_FALSE(read.levels[i].error.empty()) << i;
    }
    EXPECT_EQ(read.levels[3].error, "missing");
    // The reason does not repeat the folder the player never typed.
    EXPECT_EQ(read.levels[2].error.find(root_.string()), std::string::npos) << read.levels[2].error;
}

TEST_F(LevelPacksTest, NamesThatLeaveThePackAreNeverRead) {
    // The file outside the pack is a good level, so entries that lead to it fail for where they
    // point and not for what they hold.
    writeLevel(root_ / "outside.lvl");
    const fs::path pack = root_ / "sneaky";
    fs::create_directories(pack / "sub");
    writeLevel(pack / "sub" / "inner.lvl");
    // The link's own name looks like any file of the pack; only its target lies outside.
    fs::create_symlink(root_ / "outside.lvl", pack / "link.lvl");
    // The raw string is split to insert the absolute path. That makes seven entries, and a refused
    // one still takes a slot and carries an error while the pack itself reads as ok.
    write(pack / "pack.json", R"({"levels": ["../outside.lvl", ")" +
                                  (root_ / "outside.lvl").string() +
                                  R"(", "sub/inner.lvl", "link.lvl", ".hidden.lvl", "..", ""]})");
    LevelPack read = readLevelPack(pack);
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.levels.size(), 7u);
    for (const PackLevel& level : read.levels) {
        EXPECT_FALSE(level.playable()) << level.file;
        EXPECT_FALSE(level.error.empty()) << level.file;
    }
    EXPECT_EQ(read.title, "sneaky") << "a pack without a title is named after its folder";
}

TEST_F(LevelPacksTest, ABrokenPackSaysWhyAndTheOthersStillList) {
    struct Case {
        std::string folder;
        std::string manifest;
        // A fragment looked for inside the pack's error, not the whole text.
        std::string says;
    };
    // The letter prefixes give the folders the order in which the packs are expected back, so
    // packs[i] can be compared with cases[i]. The huge manifest is one byte over the limit and all
    // spaces, yet must be reported for its size.
    const Case cases[] = {
        {"a-not-json", "{ title: ", "not JSON"},
        {"b-no-levels", R"({"title": "x"})", "lists no levels"},
        {"c-empty", R"({"levels": []})", "lists no levels"},
        {"d-huge", std::string(PACK_MANIFEST_MAX_BYTES + 1, ' '), "too large"},
    };
    for (const Case& c : cases) write(root_ / c.folder / "pack.json", c.manifest);
    write(root_ / "e-good" / "pack.json", R"({"levels": ["one.lvl"]})");
    writeLevel(root_ / "e-good" / "one.lvl");
    // Neither a folder without a manifest nor a loose file counts as a pack: four broken ones and
    // e-good make the 5 expected below.
    fs::create_directories(root_ / "f-not-a-pack");
    write(root_ / "loose-file.json", "{}");

    const std::vector<LevelPack> packs = findLevelPacks(root_);
    ASSERT_EQ(packs.size(), 5u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(packs[i].id, cases[i].folder);
        EXPECT_FALSE(packs[i].ok()) << cases[i].folder;
        EXPECT_NE(packs[i].error.find(cases[i].says), std::string::npos) << packs[i].error;
        EXPECT_TRUE(packs[i].levels.empty());
    }
    EXPECT_TRUE(packs[4].ok());
    EXPECT_TRUE(packs[4].levels.at(0).playable());
    EXPECT_TRUE(findLevelPacks(root_ / "no-such-folder").empty());
}

TEST(PackProgress, KeepsWhatWasWonInThePacksOwnStore) {
    // The space and the slash both become underscores in the store's name.
    EXPECT_EQ(PackProgress::storeName("winter rooms/2"), "TarrowindPack_winter_rooms_2");
    auto store = std::make_unique<MemoryStore>(PackProgress::storeName("w"));
    // Ownership moves into progress on the next line. The raw pointer is good only while progress
    // lives.
    MemoryStore* raw = store.get();
    PackProgress progress(std::move(store));
    EXPECT_FALSE(progress.isWon("a.lvl"));
    EXPECT_TRUE(progress.recordWin("a.lvl"));
    // Winning again succeeds and flushes again but adds no second entry: two flushes, one level
    // won.
    EXPECT_TRUE(progress.recordWin("a.lvl"));
    EXPECT_TRUE(progress.isWon("a.lvl"));
    EXPECT_FALSE(progress.isWon("b.lvl"));
    EXPECT_EQ(progress.wonCount(), 1u);
    EXPECT_EQ(raw->flushCount(), 2);
}

}  // namespace
}  // namespace tw

#include "game/GameEvent.h"
#include "shell/screens/LevelSelectScreen.h"
#include "shell/screens/PacksPanel.h"

namespace tw::testing {
namespace {

namespace fs = std::filesystem;

// Short names for the lists given to progressRecord, where the position is the level index: {C, N}
// has level 0 completed and level 1 new.
constexpr int C = Player::LEVEL_COMPLETED;
constexpr int N = Player::LEVEL_NEW;

// A pack of two levels, the second broken, in a scratch folder.
class PackShellTest : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "tw-packshell-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        pack_ = root_ / "winter";
        fs::create_directories(pack_);
        std::ofstream(pack_ / "pack.json")
            << R"({"title": "Winter", "levels": ["one.lvl", "two.lvl"]})";
        const auto level = zlibCompress(editorLevelBytes(0)->bytes());
        std::ofstream(pack_ / "one.lvl", std::ios::binary)
            .write(reinterpret_cast<const char*>(level.data()),
                   static_cast<std::streamsize>(level.size()));
        std::ofstream(pack_ / "two.lvl") << "broken";
        // What an earlier test of this program won of a pack of the same name is forgotten.
        PackProgress::open("winter");
        // Removing a file that does not exist is no error for fs::remove, so a first run passes
        // here too.
        fs::remove(localStoreRoot() / (PackProgress::storeName("winter") + ".json"));
    }
    void TearDown() override {
        fs::remove(localStoreRoot() / (PackProgress::storeName("winter") + ".json"));
        fs::remove_all(root_);
        ShellTest::TearDown();
    }
    fs::path root_, pack_;
};

TEST_F(PackShellTest, APacksLevelPlaysAndItsWinIsKeptInThePacksOwnProgress) {
    start(progressRecord({C, N}));
    goToLevels();
    report(GameEvent::PLAY,
           EventParams::make({{"packFolder", pack_.string()}, {"packLevel", "one.lvl"}}));
    settle();
    ASSERT_EQ(state(), Main::GAME);
    ASSERT_NE(shell->game(), nullptr);
    EXPECT_TRUE(shell->game()->initialised());
    EXPECT_FALSE(PackProgress::open("winter").isWon("one.lvl"));
    // Counts flushes of the built-in record's store, so the pack's own saving does not show in it.
    const int flushesBefore = flushes();
    reportWin(false);
    settle();
    EXPECT_EQ(state(), Main::LEVELS);
    EXPECT_TRUE(PackProgress::open("winter").isWon("one.lvl"));
    // The built-in progress record is untouched.
    EXPECT_EQ(flushes(), flushesBefore);
    // Had the win counted for the built-in game, level 1 would now be completed and level 2 new.
    EXPECT_TRUE(shell->player().isLevelNew(1));
    EXPECT_TRUE(shell->player().isLevelLocked(2));
    // And the built-in levels play as before.
    playLevel(1);
    EXPECT_EQ(shell->game()->levelIndex(), 1);
}

TEST_F(PackShellTest, ABrokenPackLevelIsNeverPlayedAndSaysSo) {
    start(progressRecord({C, N}));
    goToLevels();
    report(GameEvent::PLAY,
           EventParams::make({{"packFolder", pack_.string()}, {"packLevel", "two.lvl"}}));
    settle();
    EXPECT_EQ(state(), Main::LEVELS);
    EXPECT_TRUE(DBManager::hasDialogBox());
}

TEST_F(PackShellTest, ThePanelGreysTheBrokenLevelAndHandsOverThePlayableOne) {
    std::vector<std::string> chosen;
    bool closed = false;
    // The panel is built without a shell. Its callbacks write to the locals above by reference, so
    // those are declared first and outlive it.
    PacksPanel panel(
        {readLevelPack(pack_)},
        [&](const LevelPack& pack, const PackLevel& level) {
            chosen.push_back(pack.id + "/" + level.file);
        },
        [&] { closed = true; });
    // The broken level counts in the total, hence 2 and not 1.
    EXPECT_EQ(panel.packLine(0), "Winter   0/2 won");
    auto one = panel.levelButton(0, 0);
    auto two = panel.levelButton(0, 1);
    ASSERT_TRUE(one && two);
    EXPECT_LT(two->alpha(), one->alpha());
    MouseEvent click(MouseEvent::CLICK, 0, 0);
    // The greyed button still takes clicks, but answers in the status text instead of calling the
    // choice callback.
    two->dispatchEvent(click);
    EXPECT_TRUE(chosen.empty());
    EXPECT_NE(panel.statusText().find("two.lvl"), std::string::npos) << panel.statusText();
    EXPECT_NE(panel.statusText().find("cannot be played"), std::string::npos);
    MouseEvent again(MouseEvent::CLICK, 0, 0);
    one->dispatchEvent(again);
    EXPECT_EQ(chosen, std::vector<std::string>{"winter/one.lvl"});
    EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace tw::testing
