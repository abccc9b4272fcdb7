// One frame of the credits roll: every line of the default credits drawn into an 800 x 600 screen over a background
// copy, at three positions of the roll (the first lines entering, a full screen with lines cross-fading at its middle,
// the last lines). The roll draws at most one such frame per pixel it moves, one every 14 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "frontend/credits_roll.h"
#include "platform/file_io.h"

namespace {

constexpr int32_t W = 800, H = 600;

engine::TLayer Layer(std::vector<uint16_t>& pixels) {
    engine::TLayer layer;
    layer.width = W;
    layer.height = H;
    layer.pitch = W * 2;
    layer.pixels = pixels.data();
    layer.clipRight = W;
    layer.clipBottom = H;
    layer.is565 = true;
    return layer;
}

// The default credits as the build renders them into the game pack's tree.
void LoadDefaultCredits() {
    static bool loaded = false;
    if (loaded) return;
    const std::filesystem::path folder = TREV_CREDITS_DIR;
    core::SetGamePakEntryReader([folder](std::string_view name) -> core::EntryBytes {
        const std::string file(name.substr(name.rfind('\\') + 1));
        return platform::ReadFileBytes(folder / file);
    });
    frontend::LoadCredits(frontend::CreditRecordsFile, frontend::CreditPixelsFile);
    frontend::InitCreditStyles();
    core::SetGamePakEntryReader({});
    loaded = true;
}

void BM_CreditsFrame(benchmark::State& state) {
    engine::ScreenIs565 = true;
    LoadDefaultCredits();
    std::vector<uint16_t> screenPixels(W * H), backgroundPixels(W * H);
    for (size_t i = 0; i < backgroundPixels.size(); ++i) backgroundPixels[i] = static_cast<uint16_t>(0x18E3 + i % 97);
    engine::TLayer screen = Layer(screenPixels), background = Layer(backgroundPixels);
    const auto scroll = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        screenPixels = backgroundPixels;
        frontend::DrawCredits(screen, background, scroll);
        benchmark::DoNotOptimize(screenPixels.data());
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreditsFrame)->Arg(-300)->Arg(300)->Arg(900)->Unit(benchmark::kMicrosecond);

}  // namespace
