// Fills and pastes of full 1024 x 768 layers, beside a plain memcpy of the same bytes. Each reports the pixel rate
// ("pixels", e.g. 786M/s is 786 megapixels per second) and the bytes per second of the pixel plane; the layers carry
// depth planes, and the pastes that copy depth move twice those bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/drawing_state.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"

namespace {

constexpr int32_t Width = 1024;
constexpr int32_t Height = 768;
constexpr double Pixels = double(Width) * Height;

void Report(benchmark::State& state) {
    state.counters["pixels"] = benchmark::Counter(Pixels * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * Width * Height * 2);
}

struct Layers {
    engine::TLayer* a;
    engine::TLayer* b;
    explicit Layers(bool floating) {
        a = floating ? engine::create_floating_layer_zbuffer(Width, Height, "bench a")
                     : engine::create_layer_zbuffer(Width, Height, "bench a");
        b = engine::create_layer_zbuffer(Width, Height, "bench b");
        if (floating) engine::layer_scroll(a, 333, 222);  // an origin inside, so rows and columns wrap
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x) engine::layer_put_pixel(a, x, y, uint16_t(x * 7 + y * 13));
    }
    ~Layers() {
        engine::free_layer(a);
        engine::free_layer(b);
    }
};

const engine::Rectangle Whole{0, 0, Width, Height};

void Memcpy(benchmark::State& state) {
    std::vector<uint16_t> from(size_t(Width) * Height, 1), to(size_t(Width) * Height);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(Memcpy);

void ClearLayer(benchmark::State& state) {
    Layers l(state.range(0) != 0);
    for (auto _ : state) {
        engine::clear_layer(l.a, 0x1234);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(ClearLayer)->Arg(0)->Arg(1)->ArgName("floating");

void ClearZBuffer(benchmark::State& state) {
    Layers l(false);
    for (auto _ : state) {
        engine::clear_layer_zbuffer(l.a, 32);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(ClearZBuffer);

void PasteLayer2Layer(benchmark::State& state) {
    Layers l(state.range(0) != 0);
    for (auto _ : state) {
        engine::paste_layer2layer(l.a, l.b);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(PasteLayer2Layer)->Arg(0)->Arg(1)->ArgName("floating");

void PasteRect(benchmark::State& state) {
    Layers l(false);
    for (auto _ : state) {
        engine::paste_layer2layer_rect(Whole, l.a, Whole, l.b);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(PasteRect);

void PasteRectTransparent(benchmark::State& state) {
    Layers l(false);
    for (auto _ : state) {
        engine::paste_layer2layer_rect_transparent(Whole, l.a, Whole, 0, l.b);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(PasteRectTransparent);

// The battlefield's modes: 9 copy with depth, 10 fog with depth, 12 mask with depth, from the floating ground.
void PasteRectEx(benchmark::State& state) {
    Layers l(true);
    std::vector<uint8_t> mask(size_t(Width) * Height);
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i % 3);
    int flags = int(state.range(0));
    for (auto _ : state) {
        engine::paste_layer2layer_rect_ex(Whole, l.a, Whole, mask.data(), 0x0F0F, flags, l.b);
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(PasteRectEx)->Arg(9)->Arg(10)->Arg(12)->ArgName("mode");

}  // namespace
