/*
 * Keeps one process-wide pointer to the sound device in use, falling back to a device that refuses
 * to open while none is set, picks the headless or SDL backend, and turns attenuations into the
 * integer gains the mixer multiplies by.
 */
#include "platform/audio.h"

#include <atomic>
#include <cmath>

#include "platform/headless_audio.h"
#include "platform/rounding.h"
#include "platform/sdl_audio.h"
#include "platform/window.h"

namespace platform {

namespace {

// The default: there is no sound.
class NoAudioDevice final : public AudioDevice {
public:
    bool Open(uint32_t) override { return false; }
    bool IsOpen() const override { return false; }
    std::string LastError() const override { return "No sound device"; }
    uint32_t OutputRate() const override { return 0; }
    SoundResult CreateSoundBuffer(const SoundBufferDescription&, SoundBufferPtr& buffer) override {
        buffer.reset();
        return SoundResult::InvalidCall;
    }
};

// Not owned: storing another pointer frees nothing. Being atomic, it can be replaced while another
// thread loads it.
std::atomic<AudioDevice*> currentDevice{nullptr};

}  // namespace

bool PcmFormat::IsValid() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && samplesPerSecond >= 100 &&
           samplesPerSecond <= 200000;
}

int32_t AttenuationGain(int32_t hundredthsDb) {
    if (hundredthsDb <= SoundVolumeMin) return 0;
    if (hundredthsDb >= 0) return 65536;
    // Dividing by 2000 turns hundredths of a decibel into a power of ten for amplitude: -600 gives
    // 65536 * 10^-0.3, about 32845.8, so 32846.
    return int32_t(RoundHalfEven(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

AudioDevice& CurrentAudioDevice() {
    static NoAudioDevice none;
    AudioDevice* device = currentDevice.load();
    return device ? *device : none;
}

void SetAudioDevice(AudioDevice* device) {
    currentDevice.store(device);
}

std::unique_ptr<AudioDevice> MakeAudioDevice() {
    if (IsHeadless()) {
        HeadlessAudioOptions options;
        options.followClock = true;
        return std::make_unique<HeadlessAudioDevice>(options);
    }
    return std::make_unique<SdlAudioDevice>();
}

}  // namespace platform
