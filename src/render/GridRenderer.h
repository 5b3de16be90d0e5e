// GridRenderer: the floor of the whole level, drawn once per activation into one opaque
// image of the grid's size. Each cell is the repeating floor tile with a faint bevel and a
// random light or dark blue tint, so the floor looks a little different at every start.
//
// Built-in levels only write the walls that touch a room, so the grid outside the rooms is
// open floor nobody can reach. Those cells show a dark void instead, so that the rooms read
// as the only places there are. A cell is void when it lies in a region of wall-free cells
// that reaches the grid's border and holds no tile at all; a level with no such empty
// border region, or one where every open cell would be void (an empty grid), keeps its
// floor everywhere.
//
// The grid is active before the level's tiles report to it, so the picture is made on the
// first render pass, when they all stand on the grid. The random numbers of every cell are
// still drawn at activation, void or not, so the tints of the floor cells, and whatever
// draws from the random source after the floor, stay as they have always been.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DisplayObjectRenderer.h"

namespace tw {

class BitmapData;
class Grid;

class GridRenderer : public DisplayObjectRenderer {
  public:
    static constexpr int LAYER = -100;
    // The floor's blue, and the two tints made from it.
    static constexpr std::uint32_t FLOOR_BLUE = 0x035BE3;
    // The void: far from any room, and where it meets the rooms' walls.
    static constexpr std::uint32_t VOID_DEEP = 0x060814;
    static constexpr std::uint32_t VOID_NEAR = 0x141A33;

    // What a floor cell takes from the random source, in the order it takes it.
    struct CellLook {
        double highlightAlpha = 0;
        double shadowAlpha = 0;
        bool dark = false;
        double amount = 0;
    };

    // Which cells are void, column by column and each column from the top (column * rows +
    // row), as the looks are.
    using VoidMask = std::vector<bool>;

    // `tileClass`: the linked class of the repeating floor image.
    explicit GridRenderer(std::string tileClass = "TileBitmap");

    void activate() override;
    void update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) override;
    void destroy() override;

    const std::shared_ptr<BitmapData>& bitmap() const { return bitmap_; }
    // Empty until the first render pass has made the picture.
    const VoidMask& voidMask() const { return void_; }
    bool painted() const { return painted_; }
    // For a grid that is a canvas still being built (the editor's): the floor everywhere,
    // so the designer meets the void only in the test play. Before the first render pass.
    void keepFloor() { keepFloor_ = true; }

    // Each channel halved (truncated) / moved half way to 255.
    static std::uint32_t darken(std::uint32_t rgb);
    static std::uint32_t lighten(std::uint32_t rgb);
    // The looks of columns x rows cells from the process source.
    static std::vector<CellLook> drawLooks(int columns, int rows);
    // The void cells of the grid as its tiles stand now.
    static VoidMask findVoid(const Grid& grid);
    // The rooms in world pixels: the smallest rectangle holding every cell that is neither
    // void nor wall, grown by the one cell of wall that closes them (within the grid); the
    // whole grid when there is no such cell.
    static Rect roomsArea(const Grid& grid);
    // Floor cells as the looks say, void cells dark; an empty mask means no void.
    static void paint(BitmapData& floor, int columns, int rows,
                      const std::vector<CellLook>& looks, const VoidMask& outside,
                      const std::shared_ptr<BitmapData>& tile);
    // The floor of columns x rows cells with no void; random numbers from the process source.
    static std::shared_ptr<BitmapData> drawFloor(int columns, int rows,
                                                 const std::shared_ptr<BitmapData>& tile);

  private:
    void paintOnce();

    std::string tileClass_;
    std::shared_ptr<BitmapData> bitmap_;
    std::shared_ptr<BitmapData> tile_;
    std::vector<CellLook> looks_;
    VoidMask void_;
    int columns_ = 1;
    int rows_ = 1;
    bool painted_ = false;
    bool keepFloor_ = false;
};

}  // namespace tw
