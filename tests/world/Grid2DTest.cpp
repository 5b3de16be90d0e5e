/*
 * Exercises a grid layer that keeps a value and a piece pointer for its cells, together with the
 * pieces that stand on it. The link runs both ways, since a piece knows its layer and the layer's
 * cells point to the piece. Most of the tests therefore change one side by adding, moving,
 * removing or destroying, then check that the other side followed. The rest cover range checks and
 * how cell values are read as empty or occupied.
 */
#include "world/Grid2D.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tw {
namespace {

// A minimal piece: a rectangle with a settable position.
class TestPiece : public IGrid2DPiece {
  public:
    TestPiece(std::uint32_t c, std::uint32_t r, std::uint32_t w = 1, std::uint32_t h = 1)
        : c_(c), r_(r), w_(w), h_(h) {}
    // Order matters here. The piece leaves the layer while the old position is still set, so that
    // its old cells can be cleared, and joins again at the new one. The layer pointer is copied
    // first because leaving drops the piece's link to it. Off any layer, just the position
    // changes.
    void setToGridPos(std::uint32_t c, std::uint32_t r) override {
        Grid2D* layer = layer_;
        if (layer) removeFromGrid(*layer);
        c_ = c;
        r_ = r;
        if (layer) addToGrid(*layer);
    }
    std::uint32_t column() const override { return c_; }
    std::uint32_t row() const override { return r_; }
    std::uint32_t gridWidth() const override { return w_; }
    std::uint32_t gridHeight() const override { return h_; }
    // This is the number a covered cell shows through getValue; setValue ignores its argument, so
    // it stays 1.
    std::uint32_t value() const override { return 1; }
    void setValue(std::uint32_t) override {}

  private:
    std::uint32_t c_, r_, w_, h_;
};

TEST(Grid2DTest, NegativeCoordinatesWrapOutOfRange) {
    Grid2D layer(22, 17);
    // The cast wraps to 4294967295, which lies beyond any column or row here, so an upper bound
    // check also catches negative input.
    const auto minusOne = static_cast<std::uint32_t>(-1);
    EXPECT_FALSE(layer.isValid(minusOne, 0));
    EXPECT_FALSE(layer.isValid(0, minusOne));
    EXPECT_EQ(layer.getValue(minusOne, 3), -1);
    EXPECT_EQ(layer.getPieceAt(3, minusOne), nullptr);
    // Outside the grid both questions are answered with false, so "not empty" must not be taken to
    // mean "occupied".
    EXPECT_FALSE(layer.isEmpty(minusOne, 0));
    EXPECT_FALSE(layer.isOccupied(minusOne, 0));
    EXPECT_FALSE(layer.isValid(22, 0));
    EXPECT_TRUE(layer.isValid(21, 16));
}

TEST(Grid2DTest, ValueListsChangeWhatCountsAsEmptyOrOccupied) {
    Grid2D layer(4, 4);
    layer.occupy(1, 1);
    layer.occupy(2, 2, 7);
    // With the list {1}, the 1 at (1, 1) counts as empty for isEmpty and as occupied for
    // isOccupied. The 7 at (2, 2) is neither, though without a list it is occupied.
    const std::uint32_t one[] = {1};
    EXPECT_FALSE(layer.isEmpty(1, 1));
    EXPECT_TRUE(layer.isEmpty(1, 1, one));
    EXPECT_FALSE(layer.isEmpty(2, 2, one));
    EXPECT_TRUE(layer.isOccupied(2, 2));
    EXPECT_FALSE(layer.isOccupied(2, 2, one));
    EXPECT_TRUE(layer.isOccupied(1, 1, one));
    layer.clear();
    EXPECT_EQ(layer.getValue(2, 2), 0);
}

TEST(Grid2DTest, ConstructorFillsValuesAndClearKeepsPieces) {
    Grid2D layer(3, 2, 5);
    EXPECT_EQ(layer.getValue(2, 1), 5);
    TestPiece piece(0, 0);
    layer.addPiece(piece);
    // Clearing writes 0, not the 5 given to the constructor, and leaves piece pointers alone, so a
    // cell may hold a piece while its value is 0.
    layer.clear();
    EXPECT_EQ(layer.getValue(0, 0), 0);
    EXPECT_EQ(layer.getPieceAt(0, 0), &piece);
}

TEST(Grid2DTest, PieceCoversItsRectangleColumnMajor) {
    Grid2D layer(5, 5);
    // Column 1, row 2, two wide and two high: columns 1 to 2 and rows 2 to 3, with the row
    // changing fastest in the list.
    TestPiece wide(1, 2, 2, 2);
    const auto cells = wide.getOccupiedGridSpaces();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], (GridPoint{1, 2}));
    EXPECT_EQ(cells[1], (GridPoint{1, 3}));
    EXPECT_EQ(cells[2], (GridPoint{2, 2}));
    EXPECT_EQ(cells[3], (GridPoint{2, 3}));
    EXPECT_TRUE(layer.canAddPiece(wide));
    layer.addPiece(wide);
    EXPECT_TRUE(layer.contains(wide));
    EXPECT_EQ(layer.getPieceAt(2, 3), &wide);
    EXPECT_EQ(layer.getValue(2, 3), 1);

    TestPiece other(2, 3);
    EXPECT_FALSE(layer.canAddPiece(other));
    EXPECT_TRUE(wide.intersectsGridPiece(other));
    EXPECT_FALSE(other.isOnGrid());

    // Adding a piece that is already on the layer moves it: the old cells are cleared and it now
    // covers (3, 3) to (4, 4), the last cell of the 5 by 5 layer.
    layer.addPieceAt(wide, 3, 3);
    EXPECT_EQ(layer.getPieceAt(1, 2), nullptr);
    EXPECT_EQ(layer.getValue(1, 2), 0);
    EXPECT_EQ(layer.getPieceAt(4, 4), &wide);
    layer.removePiece(wide);
    EXPECT_FALSE(wide.isOnGrid());
    EXPECT_EQ(layer.getValue(4, 4), 0);
}

TEST(Grid2DTest, LaterPieceInACellWinsAndEitherRemovalClearsIt) {
    // The first pass removes b, the piece the cell shows; the second removes a, which b had
    // covered. A cell remembers one piece, so a doesn't reappear when b goes.
    for (int removeFirst = 0; removeFirst < 2; ++removeFirst) {
        Grid2D layer(3, 3);
        TestPiece a(1, 1), b(1, 1);
        layer.addPiece(a);
        layer.addPiece(b);
        EXPECT_EQ(layer.getPieceAt(1, 1), &b);
        layer.removePiece(removeFirst ? a : b);
        EXPECT_EQ(layer.getPieceAt(1, 1), nullptr);
        EXPECT_EQ(layer.getValue(1, 1), 0);
    }
}

TEST(Grid2DTest, RemovingFromAnotherLayerDoesNothing) {
    Grid2D first(3, 3), second(3, 3);
    TestPiece piece(0, 0);
    first.addPiece(piece);
    second.removePiece(piece);
    EXPECT_TRUE(first.contains(piece));
    second.addPiece(piece);  // leaves the first layer
    EXPECT_EQ(first.getPieceAt(0, 0), nullptr);
    EXPECT_TRUE(second.contains(piece));
}

TEST(Grid2DTest, APieceFreedOnALayerLeavesNoReference) {
    Grid2D layer(3, 3);
    {
        TestPiece piece(2, 1);
        layer.addPiece(piece);
    }
    EXPECT_EQ(layer.getPieceAt(2, 1), nullptr);
    EXPECT_EQ(layer.getValue(2, 1), 0);

    // And a layer freed first leaves its pieces off any layer.
    TestPiece survivor(0, 0);
    {
        // In this order the layer has to cut the link, since the piece would otherwise still point
        // to it when destroyed itself.
        Grid2D temporary(3, 3);
        temporary.addPiece(survivor);
    }
    EXPECT_FALSE(survivor.isOnGrid());
}

}  // namespace
}  // namespace tw
