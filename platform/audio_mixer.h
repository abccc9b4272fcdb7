// The mixer both sound devices share: the voices of the live buffers, resampled to the output rate by linear
// interpolation with a fixed-point step, scaled by their gains, summed in 32 bits and clamped to 16. Integer only,
// so a mix is the same on every machine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace platform {

// One buffer's samples and play state, as the mixer reads them.
struct MixVoice {
    PcmFormat format;
    std::vector<uint8_t> bytes;
    uint32_t frames = 0;    // whole sample frames in bytes
    uint64_t position = 0;  // source frames, 32.32 fixed point
    uint64_t step = 0;      // source frames per output frame, 32.32 fixed point
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    int32_t gainLeft = 65536;  // 16.16 fixed point
    int32_t gainRight = 65536;

    // The gains from volume and pan.
    void UpdateGains();
};

class AudioMixer {
public:
    explicit AudioMixer(uint32_t outputRate) : outputRate_(outputRate) {}

    uint32_t OutputRate() const { return outputRate_; }

    // The device's lock, taken at the start of every call on the device and its buffers; the pacer then runs with
    // it held (the headless device mixes up to its clock's time there).
    using Pacer = std::function<void()>;
    std::unique_lock<std::mutex> Enter();
    // Lock held, or before anyone else shares the mixer.
    void SetPacer(Pacer pacer) { pacer_ = std::move(pacer); }
    void Add(MixVoice* voice) { voices_.push_back(voice); }
    void Remove(MixVoice* voice);
    // Lock held: mixes `frames` stereo output frames into `out` (left, right, ...), moving the play cursors.
    void MixLocked(int16_t* out, uint32_t frames);
    // Lock held: moves the play cursors as mixing `frames` would, without making the output.
    void SkipLocked(uint64_t frames);
    // Takes the lock, without the pacer: the audio callback.
    void Mix(int16_t* out, uint32_t frames);

private:
    const uint32_t outputRate_;
    std::mutex mutex_;
    Pacer pacer_;
    std::vector<MixVoice*> voices_;
    std::vector<int32_t> sum_;
};

// A voice's step for its own rate on this output rate.
uint64_t ResampleStep(uint32_t sourceRate, uint32_t outputRate);

// What both devices share: the mixer once open, and the buffers made on it.
class MixingAudioDevice : public AudioDevice {
public:
    bool IsOpen() const override { return mixer_ != nullptr; }
    uint32_t OutputRate() const override { return mixer_ ? mixer_->OutputRate() : 0; }
    SoundResult CreateSoundBuffer(const SoundBufferDescription& description, SoundBufferPtr& buffer) override;

    // For tests: a hook that answers each valid creation first; any code but Ok fails it with that code.
    using CreateFailure = std::function<SoundResult(const SoundBufferDescription&)>;
    void SetCreateFailure(CreateFailure hook) { createFailure_ = std::move(hook); }

protected:
    std::shared_ptr<AudioMixer> mixer_;

private:
    CreateFailure createFailure_;
};

}  // namespace platform
