// Grid: the level's one authority on what stands where. It keeps two layers of the level's
// size, the static layer (walls, switches, doors, holes, keys, pickups, monster walls) and
// the dynamic layer (characters, monsters, push blocks), answers every occupancy and range
// question the rules ask, and runs the path search of the chasing monsters.
//
// Tiles join and leave it through its inputs "tileActivated" and "tileDeactivated", which
// the "tile" prototype wires to every tile's "onActivate" and "onDeactivate".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Prop.h"
#include "world/Grid2D.h"
#include "world/PathSearch.h"

namespace tw {

class Tile;

class Grid : public Prop {
  public:
    Grid();
    static void defineClass();

    void init(Kernel* kernel, Text targetname = std::nullopt, Model* owner = nullptr) override;
    void destroy() override;

    int columns = 10;
    int rows = 10;

    Grid2D* staticTiles() const { return staticTiles_.get(); }
    Grid2D* dynamicTiles() const { return dynamicTiles_.get(); }

    void handleTileActivated(const InputData& data);
    void handleTileDeactivated(const InputData& data);
    void addTile(Tile& tile);
    void removeTile(Tile& tile);

    bool isValid(std::uint32_t column, std::uint32_t row) const;
    // Every cell the tile would cover is empty and piece-free in both layers.
    bool canAddTile(const Tile& tile, GridValues values = {}) const;
    bool isEmpty(std::uint32_t column, std::uint32_t row, GridValues values = {}) const;
    bool isOccupied(std::uint32_t column, std::uint32_t row, GridValues values = {}) const;
    // The static value when it is not 0, else the dynamic one; -1 out of range.
    std::int64_t getValue(std::uint32_t column, std::uint32_t row) const;
    std::int64_t getStaticValue(std::uint32_t column, std::uint32_t row) const;
    std::int64_t getDynamicValue(std::uint32_t column, std::uint32_t row) const;
    // Static first, else dynamic; null when neither or out of range.
    Tile* getTileAt(std::uint32_t column, std::uint32_t row) const;
    Tile* getStaticTileAt(std::uint32_t column, std::uint32_t row) const;
    Tile* getDynamicTileAt(std::uint32_t column, std::uint32_t row) const;
    // Distinct dynamic tiles from the top row down / from the left column rightwards.
    std::vector<Tile*> getDynamicTilesInColumn(std::uint32_t column) const;
    std::vector<Tile*> getDynamicTilesInRow(std::uint32_t row) const;
    // The tiles of one layer in the (2 x range + 1) square around the cell, clipped to the
    // grid, scanned column by column from the left and each column from the top.
    std::vector<Tile*> getTilesInRange(std::uint32_t column, std::uint32_t row, int range = 1,
                                       bool staticLayer = false) const;
    // The union of the dynamic tiles in range of each cell the tile covers, first seen first.
    std::vector<Tile*> getDynamicTilesInRangeOfTile(const Tile& tile, int range = 1) const;
    // Whether a tile whose classname is exactly one of the names lies in that square.
    bool isWithinRange(std::uint32_t column, std::uint32_t row,
                       const std::vector<std::string>& classnames, int range = 1,
                       bool staticLayer = false) const;

    void calculateNeighbors();
    std::optional<PathSearch::Path> aStar2(std::uint32_t startColumn, std::uint32_t startRow,
                                           std::uint32_t targetColumn, std::uint32_t targetRow,
                                           const PathSearch::WalkableTest& walkable = nullptr);
    static double getHeuristics(const PathSearch::Node& node, const PathSearch::Node& target,
                                double weight = 10) {
        return PathSearch::getHeuristics(node, target, weight);
    }
    PathSearch* pathSearch() const { return search_.get(); }

  private:
    template <class Visit>
    void forEachInRange(std::uint32_t column, std::uint32_t row, int range, bool staticLayer,
                        Visit visit) const;

    std::unique_ptr<Grid2D> staticTiles_;
    std::unique_ptr<Grid2D> dynamicTiles_;
    std::unique_ptr<PathSearch> search_;
};

}  // namespace tw
