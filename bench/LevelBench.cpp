// Restoring a level and stepping a busy one: the work of loading a level play and of each
// 100 ms kernel step while six monsters chase the characters.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "BenchLevel.h"
#include "platform/Time.h"

namespace tw::bench {
namespace {

// The benchmarks timed by hand count this thread's CPU time, as the budgets do, so a busy
// machine does not inflate them.
double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Everything a level play does to get a built-in level going: decompress the file, make
// and configure a kernel with its grid, restore the models.
void BM_LevelLoad(benchmark::State& state) {
    BenchWorld world;
    const std::vector<std::uint8_t> file = busyLevelFile();
    for (auto _ : state) {
        auto bytes = zlibUncompress(file);
        ByteBuffer buffer(std::move(*bytes));
        LevelKernel level;
        if (!level.kernel->restoreFromByteArray(buffer)) state.SkipWithError("restore failed");
        benchmark::DoNotOptimize(level.kernel.get());
    }
    state.SetLabel(std::to_string(file.size()) + " bytes compressed");
}
BENCHMARK(BM_LevelLoad)->Unit(benchmark::kMillisecond);

// The restore alone, into a kernel that is already configured (timed by hand, so making and
// destroying the kernel stay out of the figure).
void BM_LevelRestore(benchmark::State& state) {
    BenchWorld world;
    const std::vector<std::uint8_t> file = busyLevelFile();
    const std::vector<std::uint8_t> raw = *zlibUncompress(file);
    int models = 0;
    for (auto _ : state) {
        ByteBuffer buffer(raw);
        LevelKernel level;
        const double start = threadCpuSeconds();
        if (!level.kernel->restoreFromByteArray(buffer)) state.SkipWithError("restore failed");
        state.SetIterationTime(threadCpuSeconds() - start);
        models = static_cast<int>(level.kernel->saveManager()->saves()->size());
    }
    state.SetLabel(std::to_string(models) + " records");
}
BENCHMARK(BM_LevelRestore)->UseManualTime()->Unit(benchmark::kMillisecond);

// One kernel step of 100 ms with the frame before it (delayed calls, timers). The room is
// rebuilt every 20 steps, untimed, before the chasers have caught anyone.
void BM_KernelStepBusyLevel(benchmark::State& state) {
    BenchWorld world;
    std::unique_ptr<LevelKernel> level;
    int steps = 0;
    long chasing = 0;
    for (auto _ : state) {
        if (steps % 20 == 0) {
            level.reset();
            level = std::make_unique<LevelKernel>();
            buildBusyLevel(*level);
        }
        ++steps;
        world.clock.advance(100);
        const double start = threadCpuSeconds();
        enterFrame().dispatch();
        level->kernel->update();
        state.SetIterationTime(threadCpuSeconds() - start);
        chasing += level->chasing();
    }
    state.SetLabel(std::to_string(static_cast<double>(chasing) / steps) + " of 6 chasing");
}
BENCHMARK(BM_KernelStepBusyLevel)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tw::bench
