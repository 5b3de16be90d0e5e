/*
 * Checks the player's settings: the sound switch, captions and game speed. Muting acts on the
 * current sound player, while captions and speed are read from and written to a key-value store
 * handed over with setStore. Most cases use a store in memory and inspect what was written; the
 * last one goes through a file, to show that values outlive a reset.
 */
#include "game/GameSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/store/MemoryStore.h"

namespace tw {
namespace {

// The earlier volume is not remembered: 0.7 goes to 0 when muted and comes back as 1.
TEST(GameSettingsTest, ToggleSwitchesTheMasterVolume) {
    RecordingSoundPlayer player;
    setSoundPlayer(&player);
    GameSettings::reset();
    player.setMasterVolume(0.7);
    EXPECT_TRUE(GameSettings::toggleSound());
    EXPECT_TRUE(GameSettings::muted());
    EXPECT_EQ(player.masterVolume(), 0);
    EXPECT_FALSE(GameSettings::toggleSound());
    EXPECT_FALSE(GameSettings::muted());
    EXPECT_EQ(player.masterVolume(), 1);
    // The player is a local of this test, so the global pointer to it has to be cleared before it
    // goes out of scope.
    setSoundPlayer(nullptr);
}

class StoredSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { GameSettings::reset(); }
    void TearDown() override { GameSettings::reset(); }
    // A store of the given values, handed to the settings; the test keeps a view of it.
    MemoryStore& useStore(nlohmann::json values = nlohmann::json::object()) {
        auto owned = std::make_unique<MemoryStore>(GameSettings::STORE_NAME, std::move(values));
        MemoryStore& view = *owned;
        // Ownership moves to the settings here, so the returned reference is good only while they
        // keep this store; do not use it after a reset or another useStore.
        GameSettings::setStore(std::move(owned));
        return view;
    }
};

TEST_F(StoredSettingsTest, WithNothingStoredCaptionsAreOffAndSpeedIsFull) {
    useStore();
    EXPECT_FALSE(GameSettings::captions());
    EXPECT_EQ(GameSettings::gameSpeed(), 1.0);
}

// Starting from full speed, three steps go 0.75, 0.5 and back to 1.0. Each step writes and flushes
// once, hence the count of three.
TEST_F(StoredSettingsTest, SpeedCyclesThroughTheOfferedSpeedsAndIsStored) {
    MemoryStore& store = useStore();
    const double expected[] = {0.75, 0.5, 1.0};
    for (double speed : expected) {
        EXPECT_EQ(GameSettings::cycleGameSpeed(), speed);
        ASSERT_TRUE(store.get("gameSpeed"));
        EXPECT_EQ(*store.get("gameSpeed"), speed);
    }
    EXPECT_EQ(store.flushCount(), 3);
}

// 0.8 is 0.05 from 0.75 but 0.2 from 1.0, so it reads as 0.75. Values beyond the ends go to the
// nearest end, 0.1 to 0.5 and 3 to 1.0, and text falls back to full speed.
TEST_F(StoredSettingsTest, StoredValuesAreReadBackAndOddSpeedsSnapToTheNearest) {
    struct Case {
        nlohmann::json stored;
        double speed;
    };
    const Case cases[] = {{0.5, 0.5}, {0.75, 0.75}, {0.8, 0.75},
                          {0.1, 0.5}, {3, 1.0},     {"slow", 1.0}};
    for (const Case& c : cases) {
        useStore({{"gameSpeed", c.stored}, {"captions", true}});
        EXPECT_EQ(GameSettings::gameSpeed(), c.speed) << c.stored;
        EXPECT_TRUE(GameSettings::captions());
    }
}

TEST_F(StoredSettingsTest, CaptionsToggleAndAreStored) {
    MemoryStore& store = useStore();
    EXPECT_TRUE(GameSettings::toggleCaptions());
    EXPECT_EQ(*store.get("captions"), true);
    EXPECT_FALSE(GameSettings::toggleCaptions());
    EXPECT_EQ(*store.get("captions"), false);
    // Muting is not among the stored settings.
    EXPECT_FALSE(store.contains("muted"));
}

TEST_F(StoredSettingsTest, TheSettingsStoreOnDiskOutlivesARestart) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto root =
        std::filesystem::temp_directory_path() / ("tw-settings-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    setLocalStoreRoot(root);
    GameSettings::setStore(openLocalStore(GameSettings::STORE_NAME).store);
    GameSettings::setGameSpeed(0.5);
    GameSettings::setCaptions(true);
    // Drops the store and the values in memory but not the file, so the default speed shows until
    // the store is opened again.
    GameSettings::reset();
    EXPECT_EQ(GameSettings::gameSpeed(), 1.0);
    GameSettings::setStore(openLocalStore(GameSettings::STORE_NAME).store);
    EXPECT_EQ(GameSettings::gameSpeed(), 0.5);
    EXPECT_TRUE(GameSettings::captions());
    EXPECT_TRUE(std::filesystem::exists(root / "TarrowindSettings.json"));
    // The progress record's store is untouched.
    EXPECT_FALSE(std::filesystem::exists(root / "Tarrowind.json"));
    // The root outlasts this test, so it is cleared before the directory it names is removed.
    setLocalStoreRoot(std::nullopt);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tw
