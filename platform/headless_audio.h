// The sound device without sound hardware: the same mixer on a virtual clock. Tests move it with Advance and read
// what it mixed; in a program run it follows the platform clock instead, so sounds end when they would on hardware.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_mixer.h"

namespace platform {

struct HeadlessAudioOptions {
    // Every call on the device or its buffers first mixes up to CurrentClock()'s time.
    bool followClock = false;
    // How much of the output is kept for Output(): the last this many milliseconds.
    uint32_t keepMs = 5000;
};

class HeadlessAudioDevice final : public MixingAudioDevice {
public:
    explicit HeadlessAudioDevice(HeadlessAudioOptions options = {}) : options_(options) {}
    ~HeadlessAudioDevice() override;

    // Always opens, for any rate from 100 to 200,000.
    bool Open(uint32_t outputRate) override;
    std::string LastError() const override { return error_; }

    // Mixes the output frames of that many milliseconds; a part of a frame carries over to the next call.
    void Advance(uint32_t milliseconds);
    // The output kept, oldest first: left, right, left, ...
    std::vector<int16_t> Output();
    void ClearOutput();

private:
    void MixMilliseconds(uint64_t milliseconds);  // lock held
    void FollowClock();                           // lock held

    HeadlessAudioOptions options_;
    std::string error_;
    std::vector<int16_t> kept_;  // a ring of stereo frames
    size_t keptStart_ = 0;       // in frames
    size_t keptCount_ = 0;
    uint64_t partFrame_ = 0;  // thousandths of an output frame not mixed yet
    uint32_t lastTick_ = 0;
};

}  // namespace platform
