/*
 * Stores one layer of a grid as two parallel arrays, a number and a piece pointer per cell, and
 * defines how pieces enter and leave it. The layer's add and remove calls hand over to the piece,
 * which writes its covered cells back through occupy and occupyPiece. A piece remembers the one
 * layer it is on and the layer keeps its members, so whichever is destroyed first can release the
 * other.
 */
#include "world/Grid2D.h"

#include <algorithm>

namespace tw {

// Position and size are virtual and belong to the derived class, already gone at this point, so
// the layer finds the cells by pointer instead.
IGrid2DPiece::~IGrid2DPiece() {
    if (layer_) layer_->dropPiece(this);
}

// A cell off the layer is not empty, so a piece that sticks out over the edge is refused. The
// piece test is separate because a piece's value may itself count as empty or be among the
// accepted values.
bool IGrid2DPiece::canBeAddedToGrid(const Grid2D& layer, GridValues values) const {
    for (const GridPoint& p : getOccupiedGridSpaces()) {
        if (!layer.isEmpty(p.column, p.row, values) || layer.getPieceAt(p.column, p.row)) {
            return false;
        }
    }
    return true;
}

bool IGrid2DPiece::isOnGrid(const Grid2D* layer) const {
    return layer ? layer_ == layer : layer_ != nullptr;
}

void IGrid2DPiece::addToGrid(Grid2D& layer) {
    // A piece stands on one layer at a time; adding it again first takes it off the old one.
    if (layer_) removeFromGrid(*layer_);
    for (const GridPoint& p : getOccupiedGridSpaces()) {
        layer.occupy(p.column, p.row, value());
        layer.occupyPiece(this, p.column, p.row);
    }
    layer_ = &layer;
    layer.notePiece(this);
}

// The cells to clear are worked out from the current position and size, so these must still be the
// ones the piece was added with. A layer that does not hold the piece is left untouched.
void IGrid2DPiece::removeFromGrid(Grid2D& layer) {
    if (layer_ != &layer) return;
    for (const GridPoint& p : getOccupiedGridSpaces()) {
        layer.empty(p.column, p.row);
        layer.emptyPiece(p.column, p.row);
    }
    layer_ = nullptr;
    layer.forgetPiece(this);
}

bool IGrid2DPiece::containsColRow(std::uint32_t c, std::uint32_t r) const {
    // Widened to 64 bits so that adding the width or height cannot wrap round.
    const std::uint64_t c0 = column(), r0 = row();
    return c >= c0 && c < c0 + gridWidth() && r >= r0 && r < r0 + gridHeight();
}

bool IGrid2DPiece::intersectsGridPiece(const IGrid2DPiece& other) const {
    const auto cells = other.getOccupiedGridSpaces();
    return std::any_of(cells.begin(), cells.end(),
                       [this](const GridPoint& p) { return containsColRow(p.column, p.row); });
}

// Lists cells column by column: a 2 by 2 piece at (3, 4) gives (3, 4), (3, 5), (4, 4), (4, 5).
std::vector<GridPoint> IGrid2DPiece::getOccupiedGridSpaces() const {
    std::vector<GridPoint> cells;
    cells.reserve(static_cast<std::size_t>(gridWidth()) * gridHeight());
    for (std::uint32_t dc = 0; dc < gridWidth(); ++dc) {
        for (std::uint32_t dr = 0; dr < gridHeight(); ++dr) {
            cells.push_back({column() + dc, row() + dr});
        }
    }
    return cells;
}

GridRect IGrid2DPiece::getGridBounds() const {
    return {column(), row(), gridWidth(), gridHeight()};
}

Grid2D::Grid2D(std::uint32_t columns, std::uint32_t rows, std::uint32_t fillValue)
    : columns_(columns),
      rows_(rows),
      values_(static_cast<std::size_t>(columns) * rows, fillValue),
      pieces_(static_cast<std::size_t>(columns) * rows, nullptr) {}

Grid2D::~Grid2D() {
    // Members may outlive the layer, and their destructors would otherwise call into it.
    for (IGrid2DPiece* piece : members_) piece->detachFrom(*this);
}

// Changes the numbers only; the piece pointers stay.
void Grid2D::fill(std::uint32_t value) {
    std::fill(values_.begin(), values_.end(), value);
}

void Grid2D::occupy(std::uint32_t column, std::uint32_t row, std::uint32_t value) {
    if (isValid(column, row)) values_[index(column, row)] = value;
}

void Grid2D::empty(std::uint32_t column, std::uint32_t row) {
    occupy(column, row, EMPTY);
}

bool Grid2D::isOccupied(std::uint32_t column, std::uint32_t row, GridValues values) const {
    if (!isValid(column, row)) return false;
    const std::uint32_t v = values_[index(column, row)];
    if (!values.empty()) return std::find(values.begin(), values.end(), v) != values.end();
    return v != EMPTY;
}

// With a list given, the cell passes when its value is in the list, and EMPTY passes only if
// listed.
bool Grid2D::isEmpty(std::uint32_t column, std::uint32_t row, GridValues values) const {
    if (!isValid(column, row)) return false;
    const std::uint32_t v = values_[index(column, row)];
    if (!values.empty()) return std::find(values.begin(), values.end(), v) != values.end();
    return v == EMPTY;
}

// The wider signed result keeps -1 apart from every 32-bit cell value.
std::int64_t Grid2D::getValue(std::uint32_t column, std::uint32_t row) const {
    if (!isValid(column, row)) return -1;
    return values_[index(column, row)];
}

void Grid2D::occupyPiece(IGrid2DPiece* piece, std::uint32_t column, std::uint32_t row) {
    if (isValid(column, row)) pieces_[index(column, row)] = piece;
}

// Scans every cell and asks the piece nothing, so it works on one that is half destroyed.
void Grid2D::dropPiece(IGrid2DPiece* piece) {
    members_.erase(piece);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (pieces_[i] == piece) {
            pieces_[i] = nullptr;
            values_[i] = EMPTY;
        }
    }
}

IGrid2DPiece* Grid2D::addPiece(IGrid2DPiece& piece) {
    piece.addToGrid(*this);
    return &piece;
}

IGrid2DPiece* Grid2D::removePiece(IGrid2DPiece& piece) {
    piece.removeFromGrid(*this);
    return &piece;
}

// The position is set first because adding reads the covered cells from it.
IGrid2DPiece* Grid2D::addPieceAt(IGrid2DPiece& piece, std::uint32_t column, std::uint32_t row) {
    piece.setToGridPos(column, row);
    return addPiece(piece);
}

IGrid2DPiece* Grid2D::getPieceAt(std::uint32_t column, std::uint32_t row) const {
    return isValid(column, row) ? pieces_[index(column, row)] : nullptr;
}

}  // namespace tw
