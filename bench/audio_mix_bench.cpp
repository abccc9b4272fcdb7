// The mixer as the audio thread runs it: 32 looping voices of mixed formats (8 and 16 bits, mono and stereo, 11,025
// to 44,100 Hz, at various volumes and pans) mixed to 44,100 Hz stereo for 10 s of output per iteration. Reports
// "realtime", how many times faster than the sound plays (200 means 10 s of sound mixed in 50 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/headless_audio.h"

namespace {

using namespace platform;

void MixThirtyTwoVoices(benchmark::State& state) {
    constexpr uint32_t Rate = 44100, Seconds = 10;
    HeadlessAudioOptions options;
    options.keepMs = Seconds * 1000;
    HeadlessAudioDevice device(options);
    if (!device.Open(Rate)) {
        state.SkipWithError("the headless device did not open");
        return;
    }
    const uint32_t rates[] = {11025, 22050, 44100, 32000};
    std::vector<SoundBufferPtr> voices;
    for (int i = 0; i < 32; ++i) {
        PcmFormat format{uint16_t(1 + i % 2), rates[(i / 2) % 4], uint16_t(i % 3 == 0 ? 8 : 16)};
        const uint32_t bytes = format.AverageBytesPerSecond() / 2 / format.BlockAlign() * format.BlockAlign();
        SoundBufferPtr buffer;
        if (device.CreateSoundBuffer({format, bytes, SoundControlPan | SoundControlVolume}, buffer) !=
            SoundResult::Ok) {
            state.SkipWithError("a buffer was not made");
            return;
        }
        std::span<uint8_t> region;
        buffer->Lock(0, bytes, region);
        for (uint32_t b = 0; b < bytes; ++b) region[b] = uint8_t((b * 37 + i * 11) ^ (b >> 5));
        buffer->Unlock();
        buffer->SetVolume(-(i * 97) % 3000);
        buffer->SetPan((i * 331) % 1601 - 800);
        buffer->Play(true);
        voices.push_back(std::move(buffer));
    }
    for (auto _ : state) {
        device.Advance(Seconds * 1000);
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] =
        benchmark::Counter(double(Seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

}  // namespace
