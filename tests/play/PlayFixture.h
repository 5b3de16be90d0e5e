// Small levels played for real: a level is written as a list of tile records, turned into
// the uncompressed binary form and played by a HeadlessPlay on the manual clock. Sounds the
// play asks for are recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Bundle.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "level/LevelBinary.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "play/Game.h"
#include "play/HeadlessPlay.h"
#include "play/Hud.h"
#include "ui/DBManager.h"
#include "world/Character.h"
#include "world/GameKernel.h"
#include "world/WorldSound.h"
#include "ScratchStores.h"

namespace tw::test {

struct TileRecord {
    std::string classname;
    int x = 0;
    int y = 0;
    std::optional<std::string> targetname = std::nullopt;
    std::map<std::string, bool> bools = {};
    std::map<std::string, int> ints = {};
    std::optional<double> rotation = std::nullopt;
};

inline ByteBufferPtr levelBytes(const std::vector<TileRecord>& tiles) {
    BundleList saves;
    for (const auto& tile : tiles) {
        auto bundle = std::make_shared<Bundle>();
        bundle->putUtfString("classname", tile.classname);
        if (tile.targetname) bundle->putUtfString("targetname", *tile.targetname);
        bundle->putDouble("x", tile.x);
        bundle->putDouble("y", tile.y);
        if (tile.rotation) bundle->putDouble("rotation", *tile.rotation);
        for (const auto& [key, value] : tile.bools) bundle->putBool(key, value);
        for (const auto& [key, value] : tile.ints) bundle->putInt(key, value);
        saves.push_back(bundle);
    }
    auto bytes = std::make_shared<ByteBuffer>();
    LevelBinary::write(saves, *bytes);
    return bytes;
}

// A play's models as its dump shows them, without the headless play's own clock, so two
// plays reached by different roads compare equal when their worlds are.
inline nlohmann::json worldState(const nlohmann::json& dump) {
    nlohmann::json state = dump;
    state.erase("time_ms");
    return state;
}

// Four characters for the tests that step through them: the dog starts, the big kid is
// missing and the heavy kid caged, so a step goes dog, girl, nerd and round again.
inline const std::vector<TileRecord> THREE_FREE_KIDS = {
    {"dog", 2, 2, "start"},
    {"girlKid", 6, 6},
    {"heavyKid", 9, 3, std::nullopt, {{"isLocked", true}}},
    {"nerdKid", 12, 8},
    {"collectible", 15, 12},
};

class PlayFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        WorldSound::setListener(
            [this](const std::string& name, double volume) { sounds.emplace_back(name, volume); });
    }
    void TearDown() override {
        play.reset();
        WorldSound::setListener({});
    }

    // Starts the level; the player has seen everything unless one is given.
    void start(const std::vector<TileRecord>& tiles, std::optional<Player> player = std::nullopt,
               std::uint64_t frameMs = 20) {
        play = std::make_unique<HeadlessPlay>(frameMs);
        ASSERT_TRUE(
            play->startBytes(levelBytes(tiles), player ? *player : HeadlessPlay::seasonedPlayer()))
            << play->error();
        game().addEventListener(std::string(GameEvent::COMPLETE), [this](Event& e) {
            auto* event = e.as<GameEvent>();
            events.push_back(event->type() +
                             (event->params().getBool("leave").value_or(false) ? ":leave" : ""));
        });
        for (auto type : {GameEvent::RESET, GameEvent::SKIP, GameEvent::QUIT, GameEvent::EDIT}) {
            game().addEventListener(std::string(type),
                                    [this](Event& e) { events.push_back(e.type()); });
        }
    }

    void script(const std::string& text) { play->setActions(HeadlessPlay::parseInputs(text)); }

    Game& game() { return play->game(); }
    Hud& hud() { return *game().hud(); }
    Character* character(const std::string& classname) {
        return dynamic_cast<Character*>(game().kernel()->findFirst(classname).get());
    }
    MovieClip* hudClip(const std::string& name) { return hud().getChild<MovieClip>(name).get(); }

    int timesPlayed(const std::string& name) const {
        int n = 0;
        for (const auto& s : sounds) n += s.first == name;
        return n;
    }
    bool sawLine(const std::string& text) const {
        for (const auto& line : play->lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Past the characters' 2000 ms arrival.
    static constexpr std::uint64_t ARRIVED_MS = 2200;

    std::unique_ptr<HeadlessPlay> play;
    std::vector<std::pair<std::string, double>> sounds;
    std::vector<std::string> events;
};

// A player who has seen every monster and freed every character but the named ones.
inline Player playerWithout(const std::vector<std::string>& notFreed,
                            const std::vector<std::string>& notSeen = {}) {
    Player seasoned = HeadlessPlay::seasonedPlayer();
    nlohmann::json record = seasoned.save();
    for (const auto& name : notFreed) record["unlockedCharacter"].erase(name);
    for (const auto& name : notSeen) record["seenMonster"].erase(name);
    Player player;
    player.restore(record);
    return player;
}

}  // namespace tw::test
