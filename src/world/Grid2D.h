// One occupancy layer of the level grid, and the contract of anything placed on it.
//
// A Grid2D is a plain table of rows x columns cells. Each cell holds a value (EMPTY = 0
// means nothing there) and a reference to the piece that covers it. Cells are addressed by
// (column, row), both unsigned: a negative coordinate wraps to a huge number and is simply
// out of range, which is what callers computing "column - 1" at the left edge rely on.
//
// IGrid2DPiece is what a Grid2D holds. The operations that only depend on the piece's
// rectangle and value have default implementations here; a piece supplies its position,
// size and value, and how it moves (setToGridPos).
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace tw {

struct GridPoint {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

struct GridRect {
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
};

// Cell values that count as empty (or as occupied) for one query; empty means "use the
// plain EMPTY test".
using GridValues = std::span<const std::uint32_t>;

class Grid2D;

class IGrid2DPiece {
  public:
    // A piece freed while still on a layer takes its references off the layer.
    virtual ~IGrid2DPiece();

    // Moves the top-left cell; a piece on a layer leaves it and re-enters at the new place.
    virtual void setToGridPos(std::uint32_t column, std::uint32_t row) = 0;
    virtual std::uint32_t column() const = 0;
    virtual std::uint32_t row() const = 0;
    virtual std::uint32_t gridWidth() const { return 1; }
    virtual std::uint32_t gridHeight() const { return 1; }
    virtual std::uint32_t value() const = 0;
    virtual void setValue(std::uint32_t value) = 0;

    virtual bool canBeAddedToGrid(const Grid2D& layer, GridValues values = {}) const;
    // With a layer: whether the piece is on it; without: whether it is on any.
    virtual bool isOnGrid(const Grid2D* layer = nullptr) const;
    virtual void addToGrid(Grid2D& layer);
    virtual void removeFromGrid(Grid2D& layer);
    virtual bool containsColRow(std::uint32_t column, std::uint32_t row) const;
    virtual bool intersectsGridPiece(const IGrid2DPiece& other) const;
    // Column-major: each column offset, then each row offset.
    virtual std::vector<GridPoint> getOccupiedGridSpaces() const;
    virtual GridRect getGridBounds() const;

    // The layer the piece is on, or null.
    Grid2D* gridLayer() const { return layer_; }
    // Forgets the layer without touching it; a layer being destroyed calls this.
    void detachFrom(const Grid2D& layer) {
        if (layer_ == &layer) layer_ = nullptr;
    }

  protected:
    Grid2D* layer_ = nullptr;
};

class Grid2D {
  public:
    static constexpr std::uint32_t EMPTY = 0;

    explicit Grid2D(std::uint32_t columns = 10, std::uint32_t rows = 10,
                    std::uint32_t fillValue = 0);
    // Pieces still on the layer forget it, so none keeps a dangling reference.
    ~Grid2D();
    Grid2D(const Grid2D&) = delete;
    Grid2D& operator=(const Grid2D&) = delete;

    std::uint32_t columns() const { return columns_; }
    std::uint32_t rows() const { return rows_; }

    // Every value becomes EMPTY; piece references stay.
    void clear() { fill(EMPTY); }
    void fill(std::uint32_t value = 0);
    void occupy(std::uint32_t column, std::uint32_t row, std::uint32_t value = 1);
    void empty(std::uint32_t column, std::uint32_t row);
    // With values: true only if the cell holds one of them. Out of range: false.
    bool isOccupied(std::uint32_t column, std::uint32_t row, GridValues values = {}) const;
    // With values: the listed values count as empty. Out of range: false.
    bool isEmpty(std::uint32_t column, std::uint32_t row, GridValues values = {}) const;
    // The cell's value, or -1 out of range.
    std::int64_t getValue(std::uint32_t column, std::uint32_t row) const;
    bool isValid(std::uint32_t column, std::uint32_t row) const {
        return column < columns_ && row < rows_;
    }

    bool canAddPiece(const IGrid2DPiece& piece, GridValues values = {}) const {
        return piece.canBeAddedToGrid(*this, values);
    }
    void occupyPiece(IGrid2DPiece* piece, std::uint32_t column, std::uint32_t row);
    void emptyPiece(std::uint32_t column, std::uint32_t row) { occupyPiece(nullptr, column, row); }
    IGrid2DPiece* addPiece(IGrid2DPiece& piece);
    IGrid2DPiece* removePiece(IGrid2DPiece& piece);
    IGrid2DPiece* addPieceAt(IGrid2DPiece& piece, std::uint32_t column, std::uint32_t row);
    // Null when out of range or nothing covers the cell.
    IGrid2DPiece* getPieceAt(std::uint32_t column, std::uint32_t row) const;
    bool contains(const IGrid2DPiece& piece) const { return piece.isOnGrid(this); }

    // Bookkeeping of the pieces that consider themselves on this layer (also those whose
    // cells a later piece took over), so that none outlives the layer holding a reference.
    void notePiece(IGrid2DPiece* piece) { members_.insert(piece); }
    void forgetPiece(IGrid2DPiece* piece) { members_.erase(piece); }
    // Forgets the piece and clears every cell that still refers to it, values included.
    void dropPiece(IGrid2DPiece* piece);

  private:
    std::size_t index(std::uint32_t column, std::uint32_t row) const {
        return static_cast<std::size_t>(row) * columns_ + column;
    }

    std::uint32_t columns_;
    std::uint32_t rows_;
    std::vector<std::uint32_t> values_;  // row-major
    std::vector<IGrid2DPiece*> pieces_;  // row-major
    std::unordered_set<IGrid2DPiece*> members_;
};

}  // namespace tw
