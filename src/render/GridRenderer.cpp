/*
 * Makes the floor picture of a level: tinted, bevelled tiles in the rooms and a dark void with a
 * glowing edge outside them. activate() draws the random looks and puts a plain black bitmap on
 * display; the first update() after it finds the void cells from the grid's tiles and paints into
 * that same bitmap. Looks, masks and distances share one index, column * rows + row, so they have
 * to be sized for the same grid. roomsArea() uses the same void search to frame the rooms.
 */
#include "render/GridRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "engine/Kernel.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/system/Random.h"
#include "render/TileRenderer.h"
#include "world/FixedTiles.h"
#include "world/Grid.h"
#include "world/PlayField.h"

namespace tw {

namespace {

double randomIn(double lo, double hi) {
    // Each call takes one number from the shared source, so adding or dropping a call shifts
    // whatever is drawn after it.
    return lo + randomSource().next() * (hi - lo);
}

std::uint32_t mapChannels(std::uint32_t rgb, std::uint32_t (*channel)(std::uint32_t)) {
    // Red, green and blue are handled apart, so nothing carries from one into the next. The
    // function must return at most 255, and the top byte of the input is dropped.
    return channel((rgb >> 16) & 0xFF) << 16 | channel((rgb >> 8) & 0xFF) << 8 |
           channel(rgb & 0xFF);
}

// How many steps each void cell is from the nearest cell that is not void; 0 off the void.
std::vector<int> stepsFromRooms(int columns, int rows, const GridRenderer::VoidMask& outside) {
    // -1 marks a cell not reached yet. The search starts from all the cells off the void at once,
    // so each void cell gets its shortest four-way distance: 1 beside a wall, 2 one cell further
    // out.
    std::vector<int> steps(outside.size(), -1);
    std::deque<int> open;
    for (std::size_t i = 0; i < outside.size(); ++i) {
        if (!outside[i]) {
            steps[i] = 0;
            open.push_back(int(i));
        }
    }
    while (!open.empty()) {
        const int i = open.front();
        open.pop_front();
        // Undoes column * rows + row: with 10 rows, cell 23 is column 2, row 3.
        const int column = i / rows, row = i % rows;
        const int next[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1},
                                {column, row + 1}};
        for (const auto& [c, r] : next) {
            if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
            const int j = c * rows + r;
            // The queue runs in order of distance, so the first visit is the shortest and must not
            // be overwritten.
            if (steps[j] >= 0) continue;
            steps[j] = steps[i] + 1;
            open.push_back(j);
        }
    }
    // A grid all void (only reachable by hand-made masks) is uniformly deep.
    for (int& s : steps) {
        if (s < 0) s = 8;
    }
    return steps;
}

// A fixed grain in place of a random one: the void must not take numbers from the source
// the floor's tints and the level's chances come from.
int grain(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the same pixel gets the same grain at each
    // painting.
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The remainder is 0 to 4, so the grain is -2 to 2. The cast has to come before the
    // subtraction, or a remainder of 0 would wrap to a huge unsigned value.
    return int(h % 5) - 2;
}

int channel(std::uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xFF);
}

// The void cells: a soft glow of navy where they meet the rooms, fading into the deep over
// two or three cells, with a grain too faint to read as anything but texture. The distance
// to the rooms is read between cell centres, so the glow has no steps; the reading is split
// into a pass along each pixel row and a table along the columns, so a pixel costs a few
// multiplications.
void paintVoid(BitmapData& floor, int columns, int rows, const GridRenderer::VoidMask& outside) {
    constexpr int w = TileRenderer::TILE_WIDTH, h = TileRenderer::TILE_HEIGHT;
    const std::vector<int> steps = stepsFromRooms(columns, rows, outside);
    const auto stepsAt = [&](int column, int row) {
        // Cells beyond the edge repeat the border cell, so the blend below can read one cell too
        // far on each side and the glow runs level to the edge of the picture.
        column = std::clamp(column, 0, columns - 1);
        row = std::clamp(row, 0, rows - 1);
        return double(steps[column * rows + row]);
    };
    const int width = std::min(floor.width(), columns * w);
    const int height = std::min(floor.height(), rows * h);
    // Along x: the cell column on the left of the pixel's centre and how far past it.
    std::vector<int> left(width);
    std::vector<double> past(width);
    for (int x = 0; x < width; ++x) {
        // Measures x in cells from the centre of column 0. Were a cell 40 pixels wide, x = 0 would
        // give u = -0.4875, left = -1 and past = 0.5125. floor() is needed here, as a plain cast
        // would round -0.4875 up to 0.
        const double u = (x + 0.5) / w - 0.5;
        left[x] = int(std::floor(u));
        past[x] = u - left[x];
    }
    // left runs from -1 to columns - 1 and its right neighbour goes up to columns, which takes
    // columns + 2 slots.
    std::vector<double> acrossRow(columns + 2);
    const int deep[3] = {channel(GridRenderer::VOID_DEEP, 16), channel(GridRenderer::VOID_DEEP, 8),
                         channel(GridRenderer::VOID_DEEP, 0)};
    const int rise[3] = {channel(GridRenderer::VOID_NEAR, 16) - deep[0],
                         channel(GridRenderer::VOID_NEAR, 8) - deep[1],
                         channel(GridRenderer::VOID_NEAR, 0) - deep[2]};
    for (int y = 0; y < height; ++y) {
        const int row = y / h;
        const double v = (y + 0.5) / h - 0.5;
        const int top = int(std::floor(v));
        const double fy = v - top;
        // acrossRow[c + 1]: the distance at this pixel row, at the centre of column c.
        for (int c = -1; c <= columns; ++c) {
            acrossRow[c + 1] = stepsAt(c, top) * (1 - fy) + stepsAt(c, top + 1) * fy;
        }
        std::uint32_t* line = floor.pixelRow(y);
        if (!line) break;
        for (int column = 0; column < columns; ++column) {
            // Floor cells are skipped, so the tiles painted there stay as they are.
            if (!outside[column * rows + row]) continue;
            for (int x = column * w; x < (column + 1) * w && x < width; ++x) {
                const double d = acrossRow[left[x] + 1] * (1 - past[x]) +
                                 acrossRow[left[x] + 2] * past[x];
                // The glow is full up to half a step from the rooms and gone at 3 steps: d = 0.5
                // gives a fade of 1, d = 1.75 gives 0.5 and d = 3 gives 0. Squared, the middle
                // value drops to 0.25, so the light falls fast near the rooms and trails off
                // softly.
                const double fade = std::clamp(1.0 - (d - 0.5) / 2.5, 0.0, 1.0);
                const double glow = fade * fade;
                const int noise = grain(x, y);
                std::uint32_t pixel = 0xFF000000u;
                for (int k = 0; k < 3; ++k) {
                    // Red at a glow of 0.25 is 6 + int(14 * 0.25 + 0.5) = 10, and the grain makes
                    // it 8 to 12. Adding 0.5 rounds to the nearest value only while no rise is
                    // negative, so VOID_NEAR must not be darker than VOID_DEEP in any channel.
                    const int value = deep[k] + int(rise[k] * glow + 0.5) + noise;
                    pixel |= std::uint32_t(std::clamp(value, 0, 255)) << (16 - 8 * k);
                }
                line[x] = pixel;
            }
        }
    }
    // The pixels were written straight into the rows, so the bitmap has to be told that its
    // picture has changed.
    floor.markDirty();
}

}  // namespace

GridRenderer::GridRenderer(std::string tileClass) : tileClass_(std::move(tileClass)) {
    setLayer(LAYER);
}

std::uint32_t GridRenderer::darken(std::uint32_t rgb) {
    // Subtracting the half rounded up leaves the half rounded down: FLOOR_BLUE, 0x035BE3, becomes
    // 0x012D71.
    return mapChannels(rgb, [](std::uint32_t c) { return c - (c + 1) / 2; });
}

std::uint32_t GridRenderer::lighten(std::uint32_t rgb) {
    // The distance to 255 is halved and rounded down: FLOOR_BLUE becomes 0x81ADF1.
    return mapChannels(rgb, [](std::uint32_t c) { return c + (255 - c) / 2; });
}

std::vector<GridRenderer::CellLook> GridRenderer::drawLooks(int columns, int rows) {
    std::vector<CellLook> looks;
    looks.reserve(std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0)));
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            CellLook look;
            // Each cell takes four numbers, column by column. Swapping these lines or the two
            // loops would give other looks from the same random state.
            look.highlightAlpha = randomIn(0, 0.1);
            look.shadowAlpha = randomIn(0, 0.1);
            look.dark = randomSource().next() < 0.5;
            look.amount = randomIn(0, 0.2);
            looks.push_back(look);
        }
    }
    return looks;
}

GridRenderer::VoidMask GridRenderer::findVoid(const Grid& grid) {
    const Grid2D* layer = grid.staticTiles();
    // Without a layer of static tiles the mask is empty, which paint() takes as no void.
    if (!layer) return {};
    const int columns = int(layer->columns()), rows = int(layer->rows());
    const auto index = [rows](int column, int row) { return column * rows + row; };
    std::vector<bool> wall(std::size_t(columns) * rows), holds(wall.size());
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const Tile* fixed = grid.getStaticTileAt(column, row);
            wall[index(column, row)] = dynamic_cast<const Wall*>(fixed) != nullptr;
            // Movable tiles count as well as fixed ones, so a region with nothing but a dynamic
            // tile in it is not empty.
            holds[index(column, row)] = fixed || grid.getDynamicTileAt(column, row);
        }
    }
    // Each wall-free region that reaches the border, flooded from the border inwards.
    VoidMask outside(wall.size(), false);
    std::vector<int> region(wall.size(), -1);
    bool anyFloorLeft = false;
    std::vector<int> cells;
    for (int start = 0; start < int(wall.size()); ++start) {
        if (wall[start] || region[start] >= 0) continue;
        cells.clear();
        cells.push_back(start);
        region[start] = start;
        bool border = false, empty = true;
        // cells is both the queue and the record of the region. It grows while the loop walks it,
        // so size() is read at each turn, and the finished list then carries the verdict to each
        // of its cells.
        for (std::size_t next = 0; next < cells.size(); ++next) {
            const int i = cells[next];
            const int column = i / rows, row = i % rows;
            border = border || column == 0 || row == 0 || column == columns - 1 || row == rows - 1;
            empty = empty && !holds[i];
            const int around[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1},
                                      {column, row + 1}};
            for (const auto& [c, r] : around) {
                if (c < 0 || r < 0 || c >= columns || r >= rows) continue;
                const int j = index(c, r);
                if (wall[j] || region[j] >= 0) continue;
                region[j] = start;
                cells.push_back(j);
            }
        }
        // Both conditions are needed. An empty room closed by walls does not reach the border and
        // keeps its floor; a region open to the border that holds a single tile keeps its floor as
        // a whole.
        const bool isVoid = border && empty;
        if (!isVoid) anyFloorLeft = true;
        for (int i : cells) outside[i] = isVoid;
    }
    // Nothing to stand outside of: a grid whose every open cell would be void (a new level,
    // or walls alone) is all floor.
    if (!anyFloorLeft) return VoidMask(wall.size(), false);
    return outside;
}

Rect GridRenderer::roomsArea(const Grid& grid) {
    const Grid2D* layer = grid.staticTiles();
    if (!layer) return Rect{};
    const int columns = int(layer->columns()), rows = int(layer->rows());
    const Rect whole{0, 0, double(columns * PlayField::CELL_PIXELS),
                     double(rows * PlayField::CELL_PIXELS)};
    const VoidMask outside = findVoid(grid);
    // The limits start the wrong way round, so that the first cell found sets all four. If none is
    // found, right stays at -1 and the whole grid is returned.
    int left = columns, top = rows, right = -1, bottom = -1;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const std::size_t i = std::size_t(column) * rows + row;
            if (i < outside.size() && outside[i]) continue;
            if (dynamic_cast<const Wall*>(grid.getStaticTileAt(column, row))) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) return whole;
    // The walls that close the rooms, and no more of a solid mass of them.
    left = std::max(0, left - 1);
    top = std::max(0, top - 1);
    right = std::min(columns - 1, right + 1);
    bottom = std::min(rows - 1, bottom + 1);
    // The limits include both end cells, hence the + 1. One room cell at column 3, row 4, well
    // inside the grid, has grown to columns 2 to 4 and rows 3 to 5, an area of 3 by 3 cells.
    return Rect{double(left * PlayField::CELL_PIXELS), double(top * PlayField::CELL_PIXELS),
                double((right - left + 1) * PlayField::CELL_PIXELS),
                double((bottom - top + 1) * PlayField::CELL_PIXELS)};
}

void GridRenderer::paint(BitmapData& floor, int columns, int rows,
                         const std::vector<CellLook>& looks, const VoidMask& outside,
                         const std::shared_ptr<BitmapData>& tile) {
    constexpr int w = TileRenderer::TILE_WIDTH, h = TileRenderer::TILE_HEIGHT;
    const std::uint32_t dark = darken(FLOOR_BLUE), light = lighten(FLOOR_BLUE);
    // An empty mask gives false, which keeps outside[i] below from being read. A mask with a void
    // cell in it must cover columns * rows cells.
    const bool anyVoid = std::find(outside.begin(), outside.end(), true) != outside.end();
    Shape cell;
    if (tile) {
        cell.graphics().beginBitmapFill(tile, Matrix{}, true);
    } else {
        // Without a tile image the cell is a plain black square, which still gets the bevel and
        // the tint.
        cell.graphics().beginFill(0x000000);
    }
    cell.graphics().drawRect(0, 0, w, h);
    cell.graphics().endFill();
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const std::size_t i = std::size_t(column) * rows + row;
            // Too few looks end the painting here, before the void is drawn.
            if (i >= looks.size()) return;
            if (anyVoid && outside[i]) continue;
            const CellLook& look = looks[i];
            BevelFilter bevel;
            bevel.distance = 1;
            bevel.angle = 45;
            bevel.blurX = bevel.blurY = 4;
            bevel.highlightColor = 0xFFFFFF;
            bevel.highlightAlpha = look.highlightAlpha;
            bevel.shadowColor = 0x000000;
            bevel.shadowAlpha = look.shadowAlpha;
            bevel.type = BevelFilter::Type::Inner;
            // One shape serves for the whole floor; its filter is replaced before each draw, so no
            // bevel carries over to the next cell.
            cell.setFilters({bevel});
            const ColorTransform ct = ColorTransform::tint(look.dark ? dark : light, look.amount);
            floor.draw(cell, Matrix::translation(column * w, row * h), &ct);
        }
    }
    if (anyVoid) paintVoid(floor, columns, rows, outside);
}

std::shared_ptr<BitmapData> GridRenderer::drawFloor(int columns, int rows,
                                                    const std::shared_ptr<BitmapData>& tile) {
    constexpr int w = TileRenderer::TILE_WIDTH, h = TileRenderer::TILE_HEIGHT;
    auto floor = std::make_shared<BitmapData>(columns * w, rows * h, false, 0xFF000000);
    paint(*floor, columns, rows, drawLooks(columns, rows), {}, tile);
    return floor;
}

void GridRenderer::activate() {
    // A second call while active must not draw new random numbers or swap the picture on display.
    if (isActive()) return;
    const auto* grid = dynamic_cast<const Grid*>(prop());
    // A model that is not a Grid gets a floor of a single cell.
    columns_ = grid ? grid->columns : 1;
    rows_ = grid ? grid->rows : 1;
    constexpr int w = TileRenderer::TILE_WIDTH, h = TileRenderer::TILE_HEIGHT;
    tile_ = Assets::createBitmapData(tileClass_);
    looks_ = drawLooks(columns_, rows_);
    painted_ = false;
    void_.clear();
    bitmap_ = std::make_shared<BitmapData>(columns_ * w, rows_ * h, false, 0xFF000000);
    // The display object shares this bitmap, so paintOnce() has to paint into it; a new bitmap
    // would not be shown.
    setDisplayObject(std::make_shared<Bitmap>(bitmap_));
    bounds_.width = bitmap_->width();
    bounds_.height = bitmap_->height();
    DisplayObjectRenderer::activate();
}

void GridRenderer::update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) {
    paintOnce();
    DisplayObjectRenderer::update(renderTime, frameDt, stepDt);
}

void GridRenderer::paintOnce() {
    if (painted_ || !bitmap_) return;
    painted_ = true;
    const auto* grid = dynamic_cast<const Grid*>(prop());
    void_ = grid && !keepFloor_ ? findVoid(*grid) : VoidMask{};
    // The empty mask of a kept floor or of a grid without static tiles becomes one false per look,
    // so paint() can index it by cell.
    if (void_.size() != looks_.size()) void_.assign(looks_.size(), false);
    paint(*bitmap_, columns_, rows_, looks_, void_, tile_);
    // The tile image has served its purpose once the floor is painted; activate() makes it anew.
    tile_.reset();
}

void GridRenderer::destroy() {
    DisplayObjectRenderer::destroy();
    // With the bitmap gone, paintOnce() returns at once should update() still be called.
    bitmap_.reset();
    tile_.reset();
    looks_.clear();
    void_.clear();
}

}  // namespace tw
