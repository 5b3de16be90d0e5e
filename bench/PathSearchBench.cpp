// The chasing monsters' path search across the level grid, corner to corner: on an open
// floor, and through a serpentine maze where the route visits nearly every free cell.
#include <benchmark/benchmark.h>

#include <string>

#include "world/PathSearch.h"

namespace tw::bench {
namespace {

constexpr std::uint32_t COLUMNS = 22;
constexpr std::uint32_t ROWS = 17;

// Walls on every odd column, open at the bottom and the top in turn.
bool mazeWalkable(std::uint32_t column, std::uint32_t row) {
    if (column % 2 == 0) return true;
    const bool gapAtBottom = (column / 2) % 2 == 0;
    return gapAtBottom ? row == ROWS - 1 : row == 0;
}

void runSearch(benchmark::State& state, const PathSearch::WalkableTest& walkable) {
    PathSearch search(COLUMNS, ROWS);
    search.calculateNeighbors();
    std::size_t length = 0;
    for (auto _ : state) {
        auto path = search.aStar2(0, 0, COLUMNS - 2, ROWS - 1, walkable);
        if (!path) state.SkipWithError("no path");
        length = path ? path->size() : 0;
        benchmark::DoNotOptimize(path);
    }
    state.SetLabel(std::to_string(length) + " cells");
}

void BM_PathSearchOpen(benchmark::State& state) {
    runSearch(state, nullptr);
}
BENCHMARK(BM_PathSearchOpen)->Unit(benchmark::kMicrosecond);

void BM_PathSearchMaze(benchmark::State& state) {
    runSearch(state, mazeWalkable);
}
BENCHMARK(BM_PathSearchMaze)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::bench
