/*
 * Tracks the level's tiles in two layers of equal size and answers questions about cells, rows,
 * columns and squares. A tile arrives as the activator of an input, and its isStatic flag picks
 * the layer that it joins or leaves. Single-cell lookups ask the static layer first; the range
 * queries share one scanning helper and work on one layer at a time. The layers and the path
 * search exist only between init and destroy, and outside that span queries give false, -1, null
 * or an empty result.
 */
#include "world/Grid.h"

#include <algorithm>

#include "engine/Kernel.h"
#include "world/RendererFactory.h"
#include "world/Tile.h"

namespace tw {

namespace {
Tile* asTile(IGrid2DPiece* piece) {
    return dynamic_cast<Tile*>(piece);
}

// A tile wider or taller than one cell is met once per covered cell; this keeps its first
// appearance and drops the rest, so the order of the scan survives. Null tiles, from empty cells,
// are skipped.
void appendOnce(std::vector<Tile*>& list, Tile* tile) {
    if (tile && std::find(list.begin(), list.end(), tile) == list.end()) list.push_back(tile);
}
}  // namespace

Grid::Grid() {
    setClassname("grid");
    setSavable(false);
    bindProperty("columns", columns);
    bindProperty("rows", rows);
    createInput("tileActivated", &Grid::handleTileActivated);
    createInput("tileDeactivated", &Grid::handleTileDeactivated);
    RendererFactory::attach(*this, "GridRenderer", "TileBitmap", -100);
}

void Grid::defineClass() {
    Kernel::beginModelDef("grid", classOf<Grid>(), classOf<Prop>());
    Kernel::definePrototypeProperty("columns", DataType::INT);
    Kernel::definePrototypeProperty("rows", DataType::INT);
    Kernel::defineInput("tileActivated", "Handle tile activated");
    Kernel::defineInput("tileDeactivated", "Handle tile deactivated");
    Kernel::endModelDef();
}

void Grid::init(Kernel* kernel, Text targetname, Model* owner) {
    Prop::init(kernel, std::move(targetname), owner);
    // Clamped before the cast: -3 becomes 0 and gives an empty grid, where a direct cast would ask
    // for 4294967293 columns.
    const auto c = static_cast<std::uint32_t>(std::max(columns, 0));
    const auto r = static_cast<std::uint32_t>(std::max(rows, 0));
    // The search and both layers take the same size and are built together, which is why other
    // methods test only one layer pointer before using both.
    search_ = std::make_unique<PathSearch>(c, r);
    staticTiles_ = std::make_unique<Grid2D>(c, r);
    dynamicTiles_ = std::make_unique<Grid2D>(c, r);
}

void Grid::destroy() {
    if (staticTiles_) staticTiles_->clear();
    if (dynamicTiles_) dynamicTiles_->clear();
    staticTiles_.reset();
    dynamicTiles_.reset();
    search_.reset();
    Prop::destroy();
}

void Grid::handleTileActivated(const InputData& data) {
    if (auto* tile = dynamic_cast<Tile*>(data.activator)) addTile(*tile);
}

void Grid::handleTileDeactivated(const InputData& data) {
    if (auto* tile = dynamic_cast<Tile*>(data.activator)) removeTile(*tile);
}

// Adding and removing both choose the layer by isStatic, so the flag must not change while the
// tile is on the grid. If it did, the removal would go to the other layer, which ignores a piece
// it does not hold.
void Grid::addTile(Tile& tile) {
    Grid2D* layer = tile.isStatic ? staticTiles_.get() : dynamicTiles_.get();
    if (layer) layer->addPiece(tile);
}

void Grid::removeTile(Tile& tile) {
    Grid2D* layer = tile.isStatic ? staticTiles_.get() : dynamicTiles_.get();
    if (layer) layer->removePiece(tile);
}

bool Grid::isValid(std::uint32_t c, std::uint32_t r) const {
    return staticTiles_ && staticTiles_->isValid(c, r) && dynamicTiles_->isValid(c, r);
}

// The tile must fit in both layers, so a mover cannot be placed on a wall, nor a wall on a mover.
bool Grid::canAddTile(const Tile& tile, GridValues values) const {
    return staticTiles_ && tile.canBeAddedToGrid(*staticTiles_, values) &&
           tile.canBeAddedToGrid(*dynamicTiles_, values);
}

// Outside the grid both this and isOccupied return false, so one is not the negation of the other.
bool Grid::isEmpty(std::uint32_t c, std::uint32_t r, GridValues values) const {
    return staticTiles_ && staticTiles_->isEmpty(c, r, values) &&
           dynamicTiles_->isEmpty(c, r, values);
}

bool Grid::isOccupied(std::uint32_t c, std::uint32_t r, GridValues values) const {
    return staticTiles_ &&
           (staticTiles_->isOccupied(c, r, values) || dynamicTiles_->isOccupied(c, r, values));
}

// A static 0 lets the dynamic value through: static 0 with dynamic 3 gives 3. Out of range the
// static layer gives -1, which is not 0 and is returned at once.
std::int64_t Grid::getValue(std::uint32_t c, std::uint32_t r) const {
    const std::int64_t s = getStaticValue(c, r);
    return s != 0 ? s : getDynamicValue(c, r);
}

std::int64_t Grid::getStaticValue(std::uint32_t c, std::uint32_t r) const {
    return staticTiles_ ? staticTiles_->getValue(c, r) : -1;
}

std::int64_t Grid::getDynamicValue(std::uint32_t c, std::uint32_t r) const {
    return dynamicTiles_ ? dynamicTiles_->getValue(c, r) : -1;
}

Tile* Grid::getTileAt(std::uint32_t c, std::uint32_t r) const {
    if (Tile* t = getStaticTileAt(c, r)) return t;
    return getDynamicTileAt(c, r);
}

Tile* Grid::getStaticTileAt(std::uint32_t c, std::uint32_t r) const {
    return staticTiles_ ? asTile(staticTiles_->getPieceAt(c, r)) : nullptr;
}

Tile* Grid::getDynamicTileAt(std::uint32_t c, std::uint32_t r) const {
    return dynamicTiles_ ? asTile(dynamicTiles_->getPieceAt(c, r)) : nullptr;
}

// A tile two cells tall in this column is listed once, at its upper cell. A column past the edge
// gives an empty list.
std::vector<Tile*> Grid::getDynamicTilesInColumn(std::uint32_t column) const {
    std::vector<Tile*> tiles;
    if (!dynamicTiles_ || column >= dynamicTiles_->columns()) return tiles;
    for (std::uint32_t r = 0; r < dynamicTiles_->rows(); ++r) {
        appendOnce(tiles, getDynamicTileAt(column, r));
    }
    return tiles;
}

std::vector<Tile*> Grid::getDynamicTilesInRow(std::uint32_t row) const {
    std::vector<Tile*> tiles;
    if (!dynamicTiles_ || row >= dynamicTiles_->rows()) return tiles;
    for (std::uint32_t c = 0; c < dynamicTiles_->columns(); ++c) {
        appendOnce(tiles, getDynamicTileAt(c, row));
    }
    return tiles;
}

// Visits the tiles of a clipped square; the visitor returns false to end the whole scan, not just
// the current column. A tile covering several cells is visited once for each of them, so visitors
// that collect must remove duplicates themselves.
template <class Visit>
void Grid::forEachInRange(std::uint32_t column, std::uint32_t row, int range, bool staticLayer,
                          Visit visit) const {
    // Beyond rejecting a bad centre, this ensures at least one column and row, so that the
    // unsigned columns() - 1 and rows() - 1 below cannot wrap.
    if (!isValid(column, row)) return;
    const Grid2D& layer = staticLayer ? *staticTiles_ : *dynamicTiles_;
    // Signed 64-bit arithmetic lets the lower bound go negative before clamping. In a 10 by 10
    // grid, cell (0, 9) with range 1 gives columns 0 to 1 and rows 8 to 9.
    const std::int64_t c0 = std::max<std::int64_t>(0, std::int64_t(column) - range);
    const std::int64_t c1 =
        std::min<std::int64_t>(layer.columns() - 1, std::int64_t(column) + range);
    const std::int64_t r0 = std::max<std::int64_t>(0, std::int64_t(row) - range);
    const std::int64_t r1 = std::min<std::int64_t>(layer.rows() - 1, std::int64_t(row) + range);
    for (std::int64_t c = c0; c <= c1; ++c) {
        for (std::int64_t r = r0; r <= r1; ++r) {
            Tile* tile = asTile(layer.getPieceAt(std::uint32_t(c), std::uint32_t(r)));
            if (tile && !visit(tile)) return;
        }
    }
}

std::vector<Tile*> Grid::getTilesInRange(std::uint32_t column, std::uint32_t row, int range,
                                         bool staticLayer) const {
    std::vector<Tile*> tiles;
    forEachInRange(column, row, range, staticLayer, [&](Tile* t) {
        appendOnce(tiles, t);
        return true;
    });
    return tiles;
}

// The range is measured from each covered cell, so a larger tile reaches further. The tile itself
// is in the result when it stands on the dynamic layer.
std::vector<Tile*> Grid::getDynamicTilesInRangeOfTile(const Tile& tile, int range) const {
    std::vector<Tile*> tiles;
    for (const GridPoint& p : tile.getOccupiedGridSpaces()) {
        for (Tile* t : getTilesInRange(p.column, p.row, range)) appendOnce(tiles, t);
    }
    return tiles;
}

// The centre cell counts too, and the scan stops at the first match. An empty name list matches
// nothing.
bool Grid::isWithinRange(std::uint32_t column, std::uint32_t row,
                         const std::vector<std::string>& classnames, int range,
                         bool staticLayer) const {
    if (classnames.empty()) return false;
    bool found = false;
    forEachInRange(column, row, range, staticLayer, [&](Tile* t) {
        found = std::find(classnames.begin(), classnames.end(), t->classname()) != classnames.end();
        return !found;
    });
    return found;
}

void Grid::calculateNeighbors() {
    if (search_) search_->calculateNeighbors();
}

std::optional<PathSearch::Path> Grid::aStar2(std::uint32_t startColumn, std::uint32_t startRow,
                                             std::uint32_t targetColumn, std::uint32_t targetRow,
                                             const PathSearch::WalkableTest& walkable) {
    // No search object, before init or after destroy, looks to the caller like no path.
    if (!search_) return std::nullopt;
    return search_->aStar2(startColumn, startRow, targetColumn, targetRow, walkable);
}

}  // namespace tw
