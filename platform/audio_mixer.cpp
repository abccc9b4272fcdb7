/*
 * Turns the buffers' PCM bytes into one clamped 16-bit stereo stream. CreateSoundBuffer checks a
 * request, builds a buffer and registers its voice with the mixer by raw pointer; the buffer's
 * methods then change that voice under the lock from Enter. A mix goes through the playing voices
 * block by block, and each adds its resampled, scaled samples to a shared 32-bit sum. Positions
 * are 32.32 fixed point in source frames, and a position equal to the voice's length marks a
 * one-shot that has finished.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

// Bounds the scratch sum at 1024 values however long the request is. Voices carry their position
// from block to block, so the split does not change the output.
constexpr uint32_t BlockFrames = 512;

inline int32_t Clamp16(int32_t value) {
    return std::clamp(value, -32768, 32767);
}

// Sample `channel` of frame `frame`, as a signed 16-bit value.
template <bool Sixteen, bool Stereo>
inline int32_t Sample(const uint8_t* data, uint32_t frame, int channel) {
    constexpr uint32_t bytesPerSample = Sixteen ? 2 : 1;
    constexpr uint32_t frameBytes = bytesPerSample * (Stereo ? 2 : 1);
    const uint8_t* p = data + size_t(frame) * frameBytes + (Stereo ? channel * bytesPerSample : 0);
    if constexpr (Sixteen) {
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    } else {
        // Widens 8-bit samples to the 16-bit scale: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        return (int32_t(p[0]) - 128) << 8;
    }
}

// The fraction has 15 bits so that the product fits in 32: the widest step, 65535 * 32767, is
// 2147385345, just below the limit. With 16 bits it would overflow.
inline int32_t Lerp(int32_t a, int32_t b, int32_t fraction15) {
    return a + (((b - a) * fraction15) >> 15);
}

// Rounds to nearest. A gain of 65536 returns the sample unchanged; a larger gain could overflow
// the product, and AttenuationGain never gives one.
inline int32_t Scale(int32_t sample, int32_t gain) {
    return (sample * gain + 32768) >> 16;
}

// After a run: a looping voice's cursor back inside the buffer, a one-shot voice that passed its end stopped there.
void SettleAtEnd(MixVoice& v) {
    const uint64_t end = uint64_t(v.frames) << 32;
    if (v.position < end) return;
    if (v.looping) {
        // A remainder rather than one subtraction, as a large step can pass a short loop several
        // times.
        v.position %= end;
    } else {
        v.position = end;
        v.playing = false;
    }
}

// Adds `count` output frames of the voice to `sum`, with the sample format fixed at compile time
// to keep that choice out of the inner loop. Needs at least one frame, or `frames - 1` wraps, and
// a non-zero step, which is a divisor below.
template <bool Sixteen, bool Stereo>
void MixVoiceInto(MixVoice& v, int32_t* sum, uint32_t count) {
    const uint8_t* data = v.bytes.data();
    const uint32_t frames = v.frames;
    const uint64_t step = v.step;
    const uint64_t end = uint64_t(frames) << 32;
    const uint64_t lastFrame = uint64_t(frames - 1) << 32;
    const int32_t gl = v.gainLeft, gr = v.gainRight;
    uint64_t pos = v.position;
    uint32_t i = 0;
    while (i < count) {
        if (pos < lastFrame) {
            // Every frame of this run has its successor inside the buffer.
            const uint64_t ahead = (lastFrame - pos + step - 1) / step;
            // `ahead` is the distance to the last frame divided by the step, rounded up. With 10
            // frames, position 0 and a step of 2 frames, it is 5: frames 0, 2, 4, 6 and 8 are
            // read, each with its successor. It can exceed 32 bits, so the minimum is taken in 64.
            const uint32_t run = uint32_t(std::min<uint64_t>(ahead, count - i));
            int32_t* out = sum + 2 * size_t(i);
            for (uint32_t k = 0; k < run; ++k) {
                const uint32_t frame = uint32_t(pos >> 32);
                // The top 15 bits of the fractional half: position 2.5 gives 16384.
                const int32_t fraction = int32_t((pos >> 17) & 0x7FFF);
                const int32_t left = Lerp(Sample<Sixteen, Stereo>(data, frame, 0),
                                          Sample<Sixteen, Stereo>(data, frame + 1, 0), fraction);
                const int32_t right = Stereo ? Lerp(Sample<Sixteen, Stereo>(data, frame, 1),
                                                    Sample<Sixteen, Stereo>(data, frame + 1, 1), fraction)
                                             : left;
                out[2 * k] += Scale(left, gl);
                out[2 * k + 1] += Scale(right, gr);
                pos += step;
            }
            i += run;
            continue;
        }
        if (pos >= end) {
            // A finished one-shot adds nothing to the remaining frames of the block.
            if (!v.looping) break;
            pos %= end;
            continue;
        }
        // The last frame leads to the first of a loop, or holds.
        const int32_t fraction = int32_t((pos >> 17) & 0x7FFF);
        // Blending into frame 0 joins the loop's ends smoothly. A one-shot blends its last frame
        // with itself, so no read passes the end.
        const uint32_t next = v.looping ? 0 : frames - 1;
        const int32_t left =
            Lerp(Sample<Sixteen, Stereo>(data, frames - 1, 0), Sample<Sixteen, Stereo>(data, next, 0), fraction);
        const int32_t right = Stereo ? Lerp(Sample<Sixteen, Stereo>(data, frames - 1, 1),
                                            Sample<Sixteen, Stereo>(data, next, 1), fraction)
                                     : left;
        sum[2 * size_t(i)] += Scale(left, gl);
        sum[2 * size_t(i) + 1] += Scale(right, gr);
        pos += step;
        ++i;
    }
    v.position = pos;
    SettleAtEnd(v);
}

// Reaches in one step the position and play state that mixing `count` frames would. The product of
// step and count can exceed 64 bits, hence the 128-bit target.
void SkipVoice(MixVoice& v, uint64_t count) {
    const uint64_t end = uint64_t(v.frames) << 32;
    const unsigned __int128 target = (unsigned __int128)v.position + (unsigned __int128)v.step * count;
    if (v.looping) {
        v.position = uint64_t(target % end);
    } else if (target >= end) {
        v.position = end;
        v.playing = false;
    } else {
        v.position = uint64_t(target);
    }
}

void MixOne(MixVoice& v, int32_t* sum, uint32_t count) {
    // An inaudible voice still advances, so it ends or loops on time and is in the right place
    // when its volume returns.
    if (v.gainLeft == 0 && v.gainRight == 0) {
        SkipVoice(v, count);
        return;
    }
    const bool sixteen = v.format.bitsPerSample == 16;
    const bool stereo = v.format.channels == 2;
    if (sixteen) {
        stereo ? MixVoiceInto<true, true>(v, sum, count) : MixVoiceInto<true, false>(v, sum, count);
    } else {
        stereo ? MixVoiceInto<false, true>(v, sum, count) : MixVoiceInto<false, false>(v, sum, count);
    }
}

// A buffer whose bytes the mixer plays. Every call takes the device's lock.
class MixedSoundBuffer final : public SoundBuffer {
public:
    MixedSoundBuffer(std::shared_ptr<AudioMixer> mixer, const SoundBufferDescription& description)
        : mixer_(std::move(mixer)) {
        voice_.format = description.format;
        // Silence is 128 in unsigned 8-bit samples and 0 in signed 16-bit ones.
        voice_.bytes.assign(description.bytes, description.format.bitsPerSample == 8 ? 128 : 0);
        // Bytes beyond the last whole frame can be locked but are not played: 10 bytes of 16-bit
        // stereo make 2 frames.
        voice_.frames = description.bytes / description.format.BlockAlign();
        voice_.step = ResampleStep(description.format.samplesPerSecond, mixer_->OutputRate());
    }

    SoundResult Lock(uint32_t offset, uint32_t bytes, std::span<uint8_t>& region) override {
        auto lock = mixer_->Enter();
        if (locked_) return SoundResult::InvalidCall;
        // Subtracting after the offset check avoids `offset + bytes`, which could wrap in 32 bits.
        if (bytes == 0 || offset > voice_.bytes.size() || bytes > voice_.bytes.size() - offset)
            return SoundResult::InvalidArgument;
        try {
            staging_.assign(voice_.bytes.begin() + offset, voice_.bytes.begin() + offset + bytes);
        } catch (const std::bad_alloc&) {
            return SoundResult::OutOfMemory;
        }
        // Set only once the copy has succeeded, so running out of memory leaves the buffer
        // unlocked.
        locked_ = true;
        lockOffset_ = offset;
        region = std::span<uint8_t>(staging_);
        return SoundResult::Ok;
    }

    SoundResult Unlock() override {
        auto lock = mixer_->Enter();
        if (!locked_) return SoundResult::InvalidCall;
        std::memcpy(voice_.bytes.data() + lockOffset_, staging_.data(), staging_.size());
        locked_ = false;
        return SoundResult::Ok;
    }

    SoundResult Play(bool looping) override {
        auto lock = mixer_->Enter();
        // Only a finished sound rewinds; one stopped midway resumes where it was.
        if (!voice_.playing && voice_.position >= uint64_t(voice_.frames) << 32) voice_.position = 0;
        voice_.playing = true;
        voice_.looping = looping;
        return SoundResult::Ok;
    }

    void Stop() override {
        auto lock = mixer_->Enter();
        voice_.playing = false;
    }

    bool IsPlaying() override {
        auto lock = mixer_->Enter();
        return voice_.playing;
    }

    uint32_t GetPlayCursor() override {
        auto lock = mixer_->Enter();
        // A finished one-shot reports the byte just past its last whole frame.
        return uint32_t(voice_.position >> 32) * voice_.format.BlockAlign();
    }

    SoundResult SetPlayCursor(uint32_t bytes) override {
        auto lock = mixer_->Enter();
        // Drops any partial frame: byte 7 of 16-bit stereo selects frame 1, so the cursor reads
        // back as 4.
        const uint32_t frame = bytes / voice_.format.BlockAlign();
        if (frame >= voice_.frames) return SoundResult::InvalidArgument;
        voice_.position = uint64_t(frame) << 32;
        return SoundResult::Ok;
    }

    SoundResult SetVolume(int32_t volume) override {
        if (volume < SoundVolumeMin || volume > SoundVolumeMax) return SoundResult::InvalidArgument;
        auto lock = mixer_->Enter();
        voice_.volume = volume;
        voice_.UpdateGains();
        return SoundResult::Ok;
    }

    SoundResult SetPan(int32_t pan) override {
        if (pan < SoundPanLeft || pan > SoundPanRight) return SoundResult::InvalidArgument;
        auto lock = mixer_->Enter();
        voice_.pan = pan;
        voice_.UpdateGains();
        return SoundResult::Ok;
    }

    void Release() override {
        {
            // The voice leaves the mixer's list under the lock, so no mix can still be reading it.
            // The lock must end before the delete, which may drop the last reference to the mixer
            // and destroy its mutex.
            auto lock = mixer_->Enter();
            mixer_->Remove(&voice_);
        }
        delete this;
    }

    MixVoice& Voice() { return voice_; }

private:
    ~MixedSoundBuffer() = default;

    // Shared, so the lock and the list still exist when the buffer outlives its device.
    std::shared_ptr<AudioMixer> mixer_;
    MixVoice voice_;
    std::vector<uint8_t> staging_;
    uint32_t lockOffset_ = 0;
    bool locked_ = false;
};

}  // namespace

void MixVoice::UpdateGains() {
    // Pan only attenuates the far side: volume -600 with pan 1000 gives left -1600 and right -600,
    // so gains of 10387 and 32846. Sums below -10000 become silent.
    gainLeft = AttenuationGain(volume + (pan > 0 ? -pan : 0));
    gainRight = AttenuationGain(volume + (pan < 0 ? pan : 0));
}

uint64_t ResampleStep(uint32_t sourceRate, uint32_t outputRate) {
    // 22050 Hz on a 44100 Hz output gives 0x80000000, half a source frame per output frame. The
    // output rate must not be zero.
    return (uint64_t(sourceRate) << 32) / outputRate;
}

// The caller must keep the returned lock for as long as it touches a voice. The mutex is not
// recursive, so a pacer must use the Locked methods and never Enter or Mix.
std::unique_lock<std::mutex> AudioMixer::Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pacer_) pacer_();
    return lock;
}

void AudioMixer::Remove(MixVoice* voice) {
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioMixer::MixLocked(int16_t* out, uint32_t frames) {
    sum_.resize(2 * BlockFrames);
    while (frames > 0) {
        const uint32_t count = std::min(frames, BlockFrames);
        std::fill_n(sum_.begin(), 2 * count, 0);
        for (MixVoice* voice : voices_)
            if (voice->playing) MixOne(*voice, sum_.data(), count);
        // Clamping waits until all voices are in, so peaks that cancel survive: 30000 + 10000 -
        // 20000 gives 20000.
        for (uint32_t i = 0; i < 2 * count; ++i) out[i] = int16_t(Clamp16(sum_[i]));
        out += 2 * count;
        frames -= count;
    }
}

void AudioMixer::SkipLocked(uint64_t frames) {
    for (MixVoice* voice : voices_)
        if (voice->playing) SkipVoice(*voice, frames);
}

void AudioMixer::Mix(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    MixLocked(out, frames);
}

SoundResult MixingAudioDevice::CreateSoundBuffer(const SoundBufferDescription& description, SoundBufferPtr& buffer) {
    // Releases any buffer the caller passed in. That takes its mixer's lock, so it must happen
    // before the lock is taken below.
    buffer.reset();
    if (!mixer_) return SoundResult::InvalidCall;
    const uint32_t knownFlags = SoundControlPan | SoundControlVolume | SoundGlobalFocus;
    if ((description.flags & ~knownFlags) != 0 || !description.format.IsValid() ||
        description.bytes < description.format.BlockAlign() || description.bytes > SoundBufferMaxBytes)
        return SoundResult::InvalidArgument;
    if (createFailure_) {
        const SoundResult forced = createFailure_(description);
        if (forced != SoundResult::Ok) return forced;
    }
    MixedSoundBuffer* made = nullptr;
    try {
        made = new MixedSoundBuffer(mixer_, description);
    } catch (const std::bad_alloc&) {
        return SoundResult::OutOfMemory;
    }
    SoundBufferPtr owned(made);
    {
        auto lock = mixer_->Enter();
        try {
            mixer_->Add(&made->Voice());
        } catch (const std::bad_alloc&) {
            // Destroying `owned` calls Release, which takes the lock again, so it must be free by
            // then. Remove finds no such voice and changes nothing.
            lock.unlock();
            return SoundResult::OutOfMemory;  // `owned` releases it
        }
    }
    buffer = std::move(owned);
    return SoundResult::Ok;
}

}  // namespace platform
