// The floor picture a level start makes (and the rewind rebuild makes again): the numbers of
// every cell, the search for the void, and the painting, on built-in levels with void
// (level 6) and without (level 33), beside the floor drawn without any void.
#include <benchmark/benchmark.h>

#include "BenchLevel.h"
#include "world/Levels.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/system/Random.h"
#include "render/GridRenderer.h"
#include "render/TileRenderer.h"

namespace tw::bench {
namespace {

LevelKernel restoredLevel(int index) {
    LevelKernel level;
    ByteBufferPtr compressed = Levels::getLevel(index);
    if (!compressed) throw std::runtime_error("level not built in");
    auto bytes = zlibUncompress(compressed->bytes());
    if (!bytes) throw std::runtime_error("level does not decompress");
    ByteBuffer buffer(std::move(*bytes));
    if (!level.kernel->restoreFromByteArray(buffer)) throw std::runtime_error("level refused");
    return level;
}

// What the floor renderer does for one level: looks at activation, void and paint on the
// first render pass.
void BM_FloorPicture(benchmark::State& state) {
    BenchWorld world;
    LevelKernel level = restoredLevel(int(state.range(0)));
    const auto& grid = dynamic_cast<const Grid&>(*level.grid);
    const auto tile = Assets::createBitmapData("TileBitmap");
    constexpr int w = TileRenderer::tilew, h = TileRenderer::tileh;
    seedRandom(1);
    for (auto _ : state) {
        BitmapData floor(grid.columns * w, grid.rows * h, false, 0xFF000000);
        const auto looks = GridRenderer::drawLooks(grid.columns, grid.rows);
        const auto outside = GridRenderer::findVoid(grid);
        GridRenderer::paint(floor, grid.columns, grid.rows, looks, outside, tile);
        benchmark::DoNotOptimize(floor.getPixel32(0, 0));
    }
}
BENCHMARK(BM_FloorPicture)->Arg(5)->Arg(32)->Unit(benchmark::kMillisecond);

// The whole grid as floor, as every level was drawn before the void.
void BM_FloorAllCells(benchmark::State& state) {
    BenchWorld world;
    const auto tile = Assets::createBitmapData("TileBitmap");
    seedRandom(1);
    for (auto _ : state) {
        auto floor = GridRenderer::drawFloor(int(COLUMNS), int(ROWS), tile);
        benchmark::DoNotOptimize(floor->getPixel32(0, 0));
    }
}
BENCHMARK(BM_FloorAllCells)->Unit(benchmark::kMillisecond);

// The search for the void alone.
void BM_FloorFindVoid(benchmark::State& state) {
    BenchWorld world;
    LevelKernel level = restoredLevel(int(state.range(0)));
    const auto& grid = dynamic_cast<const Grid&>(*level.grid);
    for (auto _ : state) benchmark::DoNotOptimize(GridRenderer::findVoid(grid));
}
BENCHMARK(BM_FloorFindVoid)->Arg(5)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::bench
