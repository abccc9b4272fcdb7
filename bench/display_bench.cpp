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

// A frame of a running mission onto the SDL window, unpaced: each frame changes a pixel, so that every present
// converts and shows it. Under SDL's dummy driver unless SDL_VIDEODRIVER asks for another (x11 with DISPLAY set: a
// real window system, where the window surface goes to the server). Arguments: full screen (the desktop's size, the
// frame scaled to it with its aspect kept) or a window of the frame's size. "ms_per_frame" is the present's cost.
// Under x11 SDL does not reach the display a second time in one process: give one present benchmark a run
// (--benchmark_filter=PresentSdl/full_screen:1).
void PresentSdl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const bool fullScreen = state.range(0) != 0;
    SdlWindowSystem window;
    if (!window.CreateMainWindow("bench", ScreenW, ScreenH, fullScreen,
                                 [&](const Message& m) { return window.DefWindowProc(m); })) {
        state.SkipWithError(window.LastError().c_str());
        return;
    }
    window.ShowMainWindow();
    window.SetPictureSize({ScreenW, ScreenH});
    SdlDisplay display(window);
    display.SetPaced(false);
    display.CreatePrimary(ScreenW, ScreenH);
    Screen s;
    display.Primary()->Blt(s.back->Bounds(), *s.back, s.back->Bounds(), false);
    uint16_t pixel = 0;
    for (auto _ : state) {
        display.Primary()->Fill({0, 0, 1, 1}, ++pixel);
        if (display.ShowPrimary() != DisplayOk) {
            state.SkipWithError(display.LastError().c_str());
            return;
        }
    }
    const WindowRect area = window.PictureArea();
    state.SetLabel(std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top));
    state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000.0,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(PresentSdl)->ArgName("full_screen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame presented again unchanged: the display sees that nothing is new and shows nothing.
void PresentSdlUnchanged(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    SdlWindowSystem window;
    if (!window.CreateMainWindow("bench", ScreenW, ScreenH, false,
                                 [&](const Message& m) { return window.DefWindowProc(m); })) {
        state.SkipWithError(window.LastError().c_str());
        return;
    }
    window.ShowMainWindow();
    SdlDisplay display(window);
    display.SetPaced(false);
    display.CreatePrimary(ScreenW, ScreenH);
    display.ShowPrimary();
    for (auto _ : state) display.ShowPrimary();
    state.SetBytesProcessed(state.iterations() * FrameBytes);
}
BENCHMARK(PresentSdlUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
