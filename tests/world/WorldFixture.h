// A small world for the rule tests: a game kernel at ten steps a second on a manual clock,
// loaded with the game's configuration, holding a grid; tiles are placed by classname and
// cell, or from a text picture of the level. Sounds the world plays are recorded.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Caller.h"
#include "engine/Kernel.h"
#include "platform/Embedded.h"
#include "platform/Time.h"
#include "world/Character.h"
#include "world/Effect.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/Movable.h"
#include "world/Switches.h"
#include "world/WorldSound.h"

namespace tw::test {

inline bool loadConfig(GameKernel& kernel, const char* name = "Game_Config.xml") {
    const EmbeddedFile* file = embedded::config::find(name);
    if (!file) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(file->bytes.data(), file->bytes.size())) return false;
    return kernel.init(doc);
}

class WorldFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        Caller::reset();
        WorldSound::setListener(
            [this](const std::string& name, double volume) { sounds.emplace_back(name, volume); });
        kernel = std::make_unique<GameKernel>(10);
        ASSERT_TRUE(loadConfig(*kernel));
        gridModel = kernel->create("grid");
        grid = dynamic_cast<Grid*>(gridModel.get());
        ASSERT_NE(grid, nullptr);
    }

    void TearDown() override {
        kernel->destroy();
        kernel.reset();
        // Let pending delayed calls run against the destroyed level: they must do nothing.
        clock.advance(1000);
        enterFrame().dispatch();
        WorldSound::setListener({});
        Caller::reset();
        setProcessClock(nullptr);
    }

    // Creates a tile of the classname at a cell, lets `configure` set it up while it is not
    // yet active, then adds (and activates) it.
    template <class T = Tile>
    T* place(const std::string& classname, std::uint32_t column, std::uint32_t row,
             Text targetname = std::nullopt, const std::function<void(T&)>& configure = nullptr) {
        ModelPtr model = kernel->create(classname, targetname, nullptr, false);
        auto* tile = dynamic_cast<T*>(model.get());
        EXPECT_NE(tile, nullptr) << classname;
        if (!tile) return nullptr;
        tile->setToGridPos(column, row);
        if (configure) configure(*tile);
        kernel->add(model);
        return tile;
    }

    // Places one tile per character of the picture; '.' and ' ' are empty floor.
    void build(const std::vector<std::string>& picture,
               const std::map<char, std::string>& legend = defaultLegend()) {
        for (std::uint32_t r = 0; r < picture.size(); ++r) {
            for (std::uint32_t c = 0; c < picture[r].size(); ++c) {
                auto it = legend.find(picture[r][c]);
                if (it != legend.end()) place(it->second, c, r);
            }
        }
    }

    static std::map<char, std::string> defaultLegend() {
        return {{'#', "wall"},          {'B', "pushBlock"},    {'O', "hole"},
                {'P', "pressurePlate"}, {'^', "floorSpikes"},  {'T', "tunnel"},
                {'|', "bars"},          {'*', "collectible"},  {'S', "spikes"},
                {'D', "door"},          {'W', "wire"},         {'M', "patrolMonster"},
                {'G', "genieMonster"},  {'H', "ghostMonster"}, {'X', "bullMonster"}};
    }

    // One kernel step of 100 ms, with the frame on which delayed calls run.
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advance(100);
            enterFrame().dispatch();
            kernel->update();
        }
    }

    // Display frames only (delayed calls), no kernel step.
    void frames(std::uint64_t ms, std::uint64_t every = 10) {
        for (std::uint64_t t = 0; t < ms; t += every) {
            clock.advance(every);
            enterFrame().dispatch();
        }
    }

    bool played(const std::string& name) const {
        for (const auto& s : sounds) {
            if (s.first == name) return true;
        }
        return false;
    }
    int timesPlayed(const std::string& name) const {
        int n = 0;
        for (const auto& s : sounds) n += s.first == name;
        return n;
    }

    static bool isGone(const ModelRef& ref) {
        auto m = ref.lock();
        return !m || m->isDestroyed() || !m->kernel();
    }

    ManualClock clock{10000};
    std::unique_ptr<GameKernel> kernel;
    ModelPtr gridModel;
    Grid* grid = nullptr;
    std::vector<std::pair<std::string, double>> sounds;
};

}  // namespace tw::test
