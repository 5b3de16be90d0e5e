// The levels the benchmarks run on: a game kernel at ten steps a second on a manual clock,
// with the game's configuration and a grid, filled with a busy room of the full 22 x 17
// grid: a wall border and 300 fixed tiles in all (walls, push blocks, plates, doors, holes,
// spikes, collectibles), the five characters, and six monsters chasing them.
#pragma once

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Caller.h"
#include "level/Zlib.h"
#include "platform/Embedded.h"
#include "platform/Time.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/Tile.h"
#include "world/WorldSound.h"

namespace tw::bench {

inline constexpr std::uint32_t COLUMNS = 22;
inline constexpr std::uint32_t ROWS = 17;
inline constexpr int STATIC_TILES = 300;
inline constexpr int CHASERS = 6;

// The process clock and the world's sound hook, for as long as a benchmark runs.
class BenchWorld {
  public:
    BenchWorld() {
        setProcessClock(&clock);
        Caller::reset();
        WorldSound::setListener([](const std::string&, double) {});
    }
    ~BenchWorld() {
        WorldSound::setListener({});
        Caller::reset();
        setProcessClock(nullptr);
    }
    BenchWorld(const BenchWorld&) = delete;
    BenchWorld& operator=(const BenchWorld&) = delete;

    ManualClock clock{10000};
};

inline const pugi::xml_document& gameConfig() {
    static pugi::xml_document doc = [] {
        pugi::xml_document d;
        const EmbeddedFile* file = embedded::config::find("Game_Config.xml");
        if (!file || !d.load_buffer(file->bytes.data(), file->bytes.size())) {
            throw std::runtime_error("the game configuration is not built in");
        }
        return d;
    }();
    return doc;
}

// A kernel as a level play makes one: configured, with its grid.
struct LevelKernel {
    std::unique_ptr<GameKernel> kernel;
    ModelPtr grid;

    LevelKernel() : kernel(std::make_unique<GameKernel>(10)) {
        if (!kernel->init(gameConfig())) throw std::runtime_error("configuration refused");
        grid = kernel->create("grid");
    }
    ~LevelKernel() {
        if (kernel) kernel->destroy();
    }
    LevelKernel(LevelKernel&&) = default;

    std::vector<ChaseMonster*> chasers;

    Tile* place(const std::string& classname, std::uint32_t column, std::uint32_t row) {
        ModelPtr model = kernel->create(classname, std::nullopt, nullptr, false);
        auto* tile = dynamic_cast<Tile*>(model.get());
        if (!tile) throw std::runtime_error("no tile class " + classname);
        tile->setToGridPos(column, row);
        kernel->add(model);
        return tile;
    }

    // How many of the chasers are after a character right now.
    int chasing() const {
        int n = 0;
        for (const ChaseMonster* chaser : chasers) n += chaser->target() != nullptr;
        return n;
    }
};

// Corridors the chasers run along to the characters: row 8 from column 4 to 16, row 11
// from column 8 to 12, and columns 8, 10 and 12 below and above row 8.
inline bool isCorridor(std::uint32_t column, std::uint32_t row) {
    if (row == 8) return column >= 4 && column <= 16;
    if (row == 11) return column >= 8 && column <= 12;
    if (column == 10) return row >= 9 && row <= 11;
    return (column == 8 || column == 12) && row >= 5 && row <= 11;
}

// Fills the kernel with the busy room. The characters stand in row 8 and each chaser starts
// three cells from one of them, within the range at which it notices a character. The
// other cells are dealt out in a fixed pseudo-random order, so every run builds the same
// level.
inline void buildBusyLevel(LevelKernel& level) {
    std::vector<std::vector<bool>> used(COLUMNS, std::vector<bool>(ROWS, false));
    int placed = 0;
    auto put = [&](const std::string& classname, std::uint32_t c, std::uint32_t r) {
        used[c][r] = true;
        return level.place(classname, c, r);
    };
    for (std::uint32_t c = 0; c < COLUMNS; ++c) {
        put("wall", c, 0);
        put("wall", c, ROWS - 1);
        placed += 2;
    }
    for (std::uint32_t r = 1; r + 1 < ROWS; ++r) {
        put("wall", 0, r);
        put("wall", COLUMNS - 1, r);
        placed += 2;
    }
    const char* characters[] = {"dog", "bigKid", "girlKid", "heavyKid", "nerdKid"};
    for (std::uint32_t i = 0; i < 5; ++i) put(characters[i], 8 + i, 8);
    const std::uint32_t chasers[CHASERS][2] = {{8, 5},   {12, 5}, {8, 11},
                                               {12, 11}, {5, 8},  {10, 11}};
    for (const auto& cell : chasers) {
        level.chasers.push_back(dynamic_cast<ChaseMonster*>(put("chaseMonster", cell[0], cell[1])));
    }

    const char* kinds[] = {"wall",        "wall", "pushBlock", "pressurePlate", "collectible",
                           "floorSpikes", "wall", "hole",      "door",          "collectible"};
    std::uint32_t seed = 12345;
    int kind = 0;
    while (placed < STATIC_TILES) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t c = 1 + (seed >> 8) % (COLUMNS - 2);
        const std::uint32_t r = 1 + (seed >> 20) % (ROWS - 2);
        if (used[c][r] || isCorridor(c, r)) continue;
        put(kinds[kind++ % 10], c, r);
        ++placed;
    }
}

// The busy room in the built-in levels' form: zlib-compressed binary.
inline std::vector<std::uint8_t> busyLevelFile() {
    LevelKernel level;
    buildBusyLevel(level);
    ByteBufferPtr bytes = level.kernel->saveAsByteArray();
    if (!bytes) throw std::runtime_error("the level does not save: " + level.kernel->lastError());
    return zlibCompress(bytes->bytes());
}

}  // namespace tw::bench
