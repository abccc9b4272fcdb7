// Pasting a 1024 x 768 layer onto a locked surface of the same size, the way every frame copies its changed
// rectangles: with no flag (block copies of rows), the transparent colour (1), the quarter mix (4) and the half mix
// (8), beside a plain memcpy of the same pixels. Each reports "px/s", pixels a second with the counter's prefix
// (M for megapixels, G for thousands of them).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/display_cells.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "platform/headless_display.h"

namespace {

constexpr int32_t PasteW = 1024, PasteH = 768;
constexpr double PastePixels = double(PasteW) * PasteH;

void CountPixels(benchmark::State& state) {
    state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * PastePixels, benchmark::Counter::kIsRate);
}

void PasteMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(size_t(PasteW) * PasteH, 0x1234), to(size_t(PasteW) * PasteH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountPixels(state);
}
BENCHMARK(PasteMemcpy);

void PasteLayerFlags(benchmark::State& state) {
    engine::ScreenIs565 = true;
    platform::HeadlessDisplay display;
    engine::DisplayState.display = &display;
    {
        engine::TSurf surface("bench", nullptr);
        surface.InitBlank(PasteW, PasteH, true);
        engine::TLayer* layer = engine::create_layer(PasteW, PasteH, "bench");
        // Varied pixels, a fifth of them the transparent colour 0.
        for (int32_t y = 0; y < PasteH; ++y)
            for (int32_t x = 0; x < PasteW; ++x)
                engine::layer_put_pixel(layer, x, y, uint16_t((x * 7 + y * 13) % 5 ? x * 31 + y : 0));
        surface.Lock();
        const int32_t flags = int32_t(state.range(0));
        for (auto _ : state) {
            surface.PasteLayer(0, 0, engine::RgbColor(0), flags, PasteW, PasteH, 0, 0, layer);
            benchmark::ClobberMemory();
        }
        surface.Unlock();
        engine::free_layer(layer);
    }
    engine::DisplayState.display = nullptr;
    CountPixels(state);
}
BENCHMARK(PasteLayerFlags)->ArgName("flags")->Arg(0)->Arg(1)->Arg(4)->Arg(8);

}  // namespace
