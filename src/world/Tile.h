// Tile: everything that stands in a level cell. A tile keeps its column and row in the x
// and y of its Prop, joins one layer of the Grid while it is active (the static layer, or
// the dynamic one for things that move), and leaves it when it is deactivated or removed.
// Writing x or y goes through setToGridPos, so a tile on a layer moves on that layer.
#pragma once

#include <cstdint>

#include "engine/Entity.h"
#include "world/Grid2D.h"

namespace tw {

class Grid;

// Facing as a quarter-turn count.
enum Direction : int { RIGHT = 0, DOWN = 1, LEFT = 2, UP = 3 };

class Tile : public Entity, public IGrid2DPiece {
  public:
    Tile();
    static void defineClass();

    void activate() override;
    void deactivate() override;
    void destroy() override;

    void setX(double x) override;
    void setY(double y) override;

    void setToGridPos(std::uint32_t column, std::uint32_t row) override;
    std::uint32_t column() const override { return toCell(x_); }
    std::uint32_t row() const override { return toCell(y_); }
    std::uint32_t gridWidth() const override { return static_cast<std::uint32_t>(width); }
    std::uint32_t gridHeight() const override { return static_cast<std::uint32_t>(height); }
    // Always 1; writing it does nothing.
    std::uint32_t value() const override { return 1; }
    void setValue(std::uint32_t) override {}

    // The level's grid while the tile is active; null otherwise.
    Grid* grid() const;
    // rotation taken modulo 4.
    int facing() const;

    bool isStatic = true;
    int width = 1;
    int height = 1;

  protected:
    // A negative position wraps to a huge unsigned cell, which is out of range. So does one
    // that is no number or beyond 32 bits, which a cast would leave undefined.
    static std::uint32_t toCell(double v) {
        if (!(v >= -2147483648.0 && v < 2147483648.0)) return UINT32_MAX;
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
    }
    void deserializeProperty(const std::string& name, int type, const Bundle& bundle) override;
    void serializeProperty(Bundle& bundle, const std::string& name, int type) override;

  private:
    ModelRef grid_;
};

// The cell next to (column, row) in a direction; may wrap out of range at the edges.
GridPoint neighbourCell(std::uint32_t column, std::uint32_t row, int direction);

}  // namespace tw
