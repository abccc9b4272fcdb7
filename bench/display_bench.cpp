// The display's surface operations and presentation on a 1024 x 768 screen, beside a plain memcpy of the same
// 1.5 MB of 16-bit pixels. Each reports "bytes_per_second" of frame pixels (two bytes each) handled: the
// destination's bytes for fills and blits, the primary's for presentation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/headless_display.h"
#include "platform/sdl_display.h"
#include "platform/sdl_window.h"

namespace {

using namespace platform;

constexpr int32_t ScreenW = 1024, ScreenH = 768;
constexpr int64_t FrameBytes = int64_t{ScreenW} * ScreenH * 2;

// A back surface of varied pixels, a fifth of them the colour key, and the primary.
struct Screen {
    HeadlessDisplay display;
    std::unique_ptr<Surface> back;
    Screen() {
        display.CreateSurface(ScreenW, ScreenH, back);
        display.CreatePrimary(ScreenW, ScreenH);
        uint16_t* pixels;
        int32_t pitch;
        back->Lock(pixels, pitch);
        for (int32_t y = 0; y < ScreenH; ++y)
            for (int32_t x = 0; x < ScreenW; ++x) pixels[y * (pitch / 2) + x] = (x * 7 + y * 13) % 5 ? x * 31 + y : 0;
        back->Unlock();
        back->SetColorKey(0);
    }
};

void Memcpy(benchmark::State& state) {
    std::vector<uint16_t> from(FrameBytes / 2, 0x1234), to(FrameBytes / 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(Memcpy);

void Fill(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.Primary()->Fill(0x5A5A);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(Fill);

void Blit(benchmark::State& state) {
    Screen s;
    const bool keyed = state.range(0) != 0;
    for (auto _ : state) {
        s.display.Primary()->Blt(s.back->Bounds(), *s.back, s.back->Bounds(), keyed);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(Blit)->ArgName("keyed")->Arg(0)->Arg(1);

void StretchDouble(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.display.Primary()->Blt({0, 0, ScreenW, ScreenH}, *s.back, {0, 0, ScreenW / 2, ScreenH / 2}, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(StretchDouble);

void PresentHeadless(benchmark::State& state) {
    Screen s;
    FakeClock clock;
    HeadlessDisplay display(&clock);
    display.CreatePrimary(ScreenW, ScreenH);
    for (auto _ : state) display.ShowPrimary();
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(PresentHeadless);

// Under SDL's dummy driver unless another is asked for: the software renderer's copy to the window is included.
void PresentSdl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlWindowSystem window;
    if (!window.CreateMainWindow("bench", ScreenW, ScreenH, false,
                                 [&](const Message& m) { return window.DefWindowProc(m); })) {
        state.SkipWithError(window.LastError().c_str());
        return;
    }
    SdlDisplay display(window);
    display.CreatePrimary(ScreenW, ScreenH);
    for (auto _ : state) display.ShowPrimary();
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(PresentSdl);

}  // namespace
