// The sound device on SDL: one output opened with an audio callback that runs the mixer; SDL converts our 16-bit
// stereo to what the hardware takes. SDL's audio starts with Open and ends with this object.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio_mixer.h"

namespace platform {

class SdlAudioDevice final : public MixingAudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool Open(uint32_t outputRate) override;
    std::string LastError() const override { return error_; }

    // Output frames the callback has mixed so far.
    uint64_t FramesMixed() const { return framesMixed_.load(); }

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    bool audioStarted_ = false;
    bool failed_ = false;
    std::string error_;
    std::atomic<uint64_t> framesMixed_{0};
};

}  // namespace platform
