#include "render/GridRenderer.h"

#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/system/Random.h"
#include "render/TileRenderer.h"
#include "world/Grid.h"

namespace tw {

namespace {

double randomIn(double lo, double hi) {
    return lo + randomSource().next() * (hi - lo);
}

std::uint32_t mapChannels(std::uint32_t rgb, std::uint32_t (*channel)(std::uint32_t)) {
    return channel((rgb >> 16) & 0xFF) << 16 | channel((rgb >> 8) & 0xFF) << 8 |
           channel(rgb & 0xFF);
}

}  // namespace

GridRenderer::GridRenderer(std::string tileClass) : tileClass_(std::move(tileClass)) {
    setLayer(LAYER);
}

std::uint32_t GridRenderer::darken(std::uint32_t rgb) {
    return mapChannels(rgb, [](std::uint32_t c) { return c - (c + 1) / 2; });
}

std::uint32_t GridRenderer::lighten(std::uint32_t rgb) {
    return mapChannels(rgb, [](std::uint32_t c) { return c + (255 - c) / 2; });
}

std::shared_ptr<BitmapData> GridRenderer::drawFloor(int columns, int rows,
                                                    const std::shared_ptr<BitmapData>& tile) {
    constexpr int w = TileRenderer::tilew, h = TileRenderer::tileh;
    auto floor = std::make_shared<BitmapData>(columns * w, rows * h, false, 0xFF000000);
    const std::uint32_t dark = darken(FLOOR_BLUE), light = lighten(FLOOR_BLUE);
    Shape cell;
    if (tile) {
        cell.graphics().beginBitmapFill(tile, Matrix{}, true);
    } else {
        cell.graphics().beginFill(0x000000);
    }
    cell.graphics().drawRect(0, 0, w, h);
    cell.graphics().endFill();
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            BevelFilter bevel;
            bevel.distance = 1;
            bevel.angle = 45;
            bevel.blurX = bevel.blurY = 4;
            bevel.highlightColor = 0xFFFFFF;
            bevel.highlightAlpha = randomIn(0, 0.1);
            bevel.shadowColor = 0x000000;
            bevel.shadowAlpha = randomIn(0, 0.1);
            bevel.type = BevelFilter::Type::Inner;
            const std::uint32_t tint = randomSource().next() < 0.5 ? dark : light;
            const double amount = randomIn(0, 0.2);
            cell.setFilters({bevel});
            const ColorTransform ct = ColorTransform::tint(tint, amount);
            floor->draw(cell, Matrix::translation(column * w, row * h), &ct);
        }
    }
    return floor;
}

void GridRenderer::activate() {
    if (isActive()) return;
    const auto* grid = dynamic_cast<const Grid*>(prop());
    const int columns = grid ? grid->columns : 1, rows = grid ? grid->rows : 1;
    bitmap_ = drawFloor(columns, rows, Assets::createBitmapData(tileClass_));
    setDisplayObject(std::make_shared<Bitmap>(bitmap_));
    bounds_.width = bitmap_->width();
    bounds_.height = bitmap_->height();
    DisplayObjectRenderer::activate();
}

void GridRenderer::destroy() {
    DisplayObjectRenderer::destroy();
    bitmap_.reset();
}

}  // namespace tw
