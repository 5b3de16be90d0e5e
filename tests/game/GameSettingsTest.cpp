#include "game/GameSettings.h"

#include <gtest/gtest.h>

#include "platform/sound/RecordingSoundPlayer.h"

namespace tw {
namespace {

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
    setSoundPlayer(nullptr);
}

}  // namespace
}  // namespace tw
