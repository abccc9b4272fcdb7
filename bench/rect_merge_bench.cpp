// Merging the redraw pool: every pass compares each pair of rectangles, so the time grows with the square of the
// count. Random small rectangles (4..24 pixels) on a 1024 x 768 view.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/redraw_rects.h"

namespace {

std::vector<engine::Rectangle> RandomSmallRects(int32_t count) {
    std::mt19937 random(56);
    std::uniform_int_distribution<int32_t> x(0, 1000), y(0, 744), size(4, 24);
    std::vector<engine::Rectangle> out;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t l = x(random), t = y(random);
        out.push_back({l, t, l + size(random), t + size(random)});
    }
    return out;
}

void BM_MergeRedrawPool(benchmark::State& state) {
    const std::vector<engine::Rectangle> rects = RandomSmallRects(static_cast<int32_t>(state.range(0)));
    engine::TRedrawPool pool("gr_rect");
    for (auto _ : state) {
        state.PauseTiming();
        pool.Clear();
        for (const auto& r : rects) pool.Add(r);
        state.ResumeTiming();
        pool.Merge({0, 0, 1024, 768});
        benchmark::DoNotOptimize(pool.Count());
    }
    state.counters["left"] = pool.Count();
}
BENCHMARK(BM_MergeRedrawPool)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
