/*
 * Keeps a tile's stored cell and its place on a grid layer in step. setX, setY and the "column"
 * and "row" properties all end in setToGridPos, which takes the tile off its layer, stores the new
 * cell and puts it back on the same layer. Activation looks up the level's grid and keeps a handle
 * to it, and deactivation and destruction drop that handle. Positions hold whole cells, and a
 * negative one lives on as a wrapped unsigned cell.
 */
#include "world/Tile.h"

#include <cmath>

#include "engine/Kernel.h"
#include "world/Grid.h"

namespace tw {

// The remainder of a negative number is negative in C++, so 4 is added before the second modulo:
// -1 becomes 3, which is UP and falls to the default case. Unsigned arithmetic wraps at the edge,
// so LEFT of column 0 is column 4294967295.
GridPoint neighbourCell(std::uint32_t column, std::uint32_t row, int direction) {
    switch (((direction % 4) + 4) % 4) {
        case RIGHT:
            return {column + 1, row};
        case DOWN:
            return {column, row + 1};
        case LEFT:
            return {column - 1, row};
        default:
            return {column, row - 1};
    }
}

Tile::Tile() {
    setClassname("tile");
    // "column" and "row" are read from Bundles as another spelling of x and y; they are
    // never written (see serializeProperty).
    bindProperty(
        "column", [this] { return static_cast<std::int32_t>(column()); },
        [this](std::int32_t v) { setX(v); });
    bindProperty(
        "row", [this] { return static_cast<std::int32_t>(row()); },
        [this](std::int32_t v) { setY(v); });
}

void Tile::defineClass() {
    Kernel::beginModelDef("tile", classOf<Tile>(), classOf<Entity>());
    Kernel::omitSaveProperty("onActivate");
    Kernel::omitSaveProperty("onDeactivate");
    Kernel::omitSaveProperty("onDeath");
    Kernel::omitProperty("id");
    Kernel::omitProperty("curState");
    Kernel::omitProperty("prevState");
    Kernel::omitProperty("onStartState");
    Kernel::omitProperty("onEndState");
    Kernel::defineProperty("column", DataType::INT);
    Kernel::defineProperty("row", DataType::INT);
    Kernel::endModelDef();
}

void Tile::deserializeProperty(const std::string& name, int type, const Bundle& bundle) {
    if (name == "column") {
        setX(bundle.getInt("column"));
    } else if (name == "row") {
        setY(bundle.getInt("row"));
    } else {
        Entity::deserializeProperty(name, type, bundle);
    }
}

void Tile::serializeProperty(Bundle& bundle, const std::string& name, int type) {
    if (name == "column" || name == "row") return;
    Entity::serializeProperty(bundle, name, type);
}

void Tile::activate() {
    if (isActive()) return;
    Entity::activate();
    // A tile without a kernel, or in a level without a grid, gets an empty handle, so grid()
    // returns null even while the tile is active.
    grid_ = kernel() ? ModelRef(kernel()->findFirstByClassname("grid")) : ModelRef();
}

void Tile::deactivate() {
    if (!isActive()) return;
    grid_.reset();
    Entity::deactivate();
}

void Tile::destroy() {
    grid_.reset();
    // A tile on no layer has a null layer_, so there is nothing to leave.
    if (layer_) removeFromGrid(*layer_);
    Entity::destroy();
}

Grid* Tile::grid() const {
    auto g = grid_.lock();
    // A grid can be destroyed while something else still holds it, so a handle that locks is not
    // enough.
    if (!g || g->isDestroyed()) return nullptr;
    return static_cast<Grid*>(g.get());
}

int Tile::facing() const {
    // A rotation that is no finite number faces right, as its integer part would be 0.
    if (!std::isfinite(rotation())) return 0;
    // fmod runs before the cast so that a huge rotation still fits an int. It keeps the sign: 5.7
    // truncates to 5 and gives 1, while -1 stays -1 and becomes 3 on the next line.
    int f = static_cast<int>(std::fmod(std::trunc(rotation()), 4.0));
    return f < 0 ? f + 4 : f;
}

void Tile::setX(double x) {
    setToGridPos(toCell(x), row());
}
void Tile::setY(double y) {
    setToGridPos(column(), toCell(y));
}

void Tile::setToGridPos(std::uint32_t column, std::uint32_t row) {
    // The layer is remembered before removal, so the tile goes back to the same one whatever
    // removal does to layer_.
    Grid2D* layer = layer_;
    if (layer) removeFromGrid(*layer);
    // Stored as signed cells so that a wrapped coordinate reads back as the same cell.
    x_ = static_cast<double>(static_cast<std::int32_t>(column));
    // For example, row 4294967295 is stored as -1.0, and toCell(-1.0) gives 4294967295 again.
    y_ = static_cast<double>(static_cast<std::int32_t>(row));
    if (layer) addToGrid(*layer);
}

}  // namespace tw
