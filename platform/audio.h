// The sound device: secondary sound buffers, each in its sound's own PCM format, mixed by us to 16-bit stereo.
// Volumes and pans are in hundredths of a decibel. Two backends: SDL (a device with an audio callback that runs the
// mixer) and headless (a virtual clock that tests step, or that follows the platform clock in a program run).
// Nothing outside platform/ sees SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform {

enum class SoundResult {
    Ok,
    InvalidArgument,  // a bad format, size, offset, cursor, volume or pan
    OutOfMemory,
    InvalidCall,  // the device is not open, a buffer is locked twice or unlocked without a lock
};

struct PcmFormat {
    uint16_t channels = 1;          // 1 or 2
    uint32_t samplesPerSecond = 0;  // 100 to 200,000
    uint16_t bitsPerSample = 16;    // 8 (unsigned, centred on 128) or 16 (signed)

    uint32_t BlockAlign() const { return uint32_t(channels) * (bitsPerSample / 8); }
    uint32_t AverageBytesPerSecond() const { return samplesPerSecond * BlockAlign(); }
    bool IsValid() const;
};

// Buffer flags. They are accepted and change nothing: every buffer has volume and pan and plays without the focus.
inline constexpr uint32_t SoundControlPan = 0x40;
inline constexpr uint32_t SoundControlVolume = 0x80;
inline constexpr uint32_t SoundGlobalFocus = 0x8000;

inline constexpr int32_t SoundVolumeMin = -10000;  // silent
inline constexpr int32_t SoundVolumeMax = 0;
inline constexpr int32_t SoundPanLeft = -10000;
inline constexpr int32_t SoundPanRight = 10000;
inline constexpr uint32_t SoundBufferMaxBytes = 0x0FFFFFFF;

struct SoundBufferDescription {
    PcmFormat format;
    uint32_t bytes = 0;  // at least one sample frame, at most SoundBufferMaxBytes
    uint32_t flags = 0;  // the flags above; any other bit is an invalid argument
};

class SoundBuffer {
public:
    // A writable copy of bytes [offset, offset + bytes) of the buffer, which must lie inside it and be the buffer's
    // only lock. It holds the buffer's current bytes; Unlock puts it back under the device's lock, so the mixer never
    // reads half-written bytes. A failed lock changes nothing.
    virtual SoundResult Lock(uint32_t offset, uint32_t bytes, std::span<uint8_t>& region) = 0;
    virtual SoundResult Unlock() = 0;
    // Plays from the play cursor, once or looping. A one-shot buffer stops at its end and its cursor stays there;
    // playing it again starts at 0. Playing a buffer that plays changes only whether it loops.
    virtual SoundResult Play(bool looping) = 0;
    // The cursor stays where it is.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // In bytes, whole sample frames. Setting rounds down to a frame and must lie inside the buffer.
    virtual uint32_t GetPlayCursor() = 0;
    virtual SoundResult SetPlayCursor(uint32_t bytes) = 0;
    // SoundVolumeMin to 0: the gain is 10^(volume / 2000); SoundVolumeMin is silent.
    virtual SoundResult SetVolume(int32_t volume) = 0;
    // SoundPanLeft to SoundPanRight: the other side loses |pan| / 100 dB.
    virtual SoundResult SetPan(int32_t pan) = 0;
    // Stops the buffer and frees it; nothing may use it afterwards. A buffer may outlive its device.
    virtual void Release() = 0;

protected:
    ~SoundBuffer() = default;
};

struct ReleaseSoundBuffer {
    void operator()(SoundBuffer* buffer) const { buffer->Release(); }
};
using SoundBufferPtr = std::unique_ptr<SoundBuffer, ReleaseSoundBuffer>;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts the output: 16-bit stereo at outputRate samples a second. False when there is no sound: LastError
    // says why and the caller stays silent. A device that failed to open is not tried again.
    virtual bool Open(uint32_t outputRate) = 0;
    virtual bool IsOpen() const = 0;
    virtual std::string LastError() const = 0;
    virtual uint32_t OutputRate() const = 0;
    // A silent, stopped buffer at cursor 0, volume 0, pan 0. On failure `buffer` stays empty.
    virtual SoundResult CreateSoundBuffer(const SoundBufferDescription& description, SoundBufferPtr& buffer) = 0;
};

// The device in use. The default never opens ("No sound device"), so nothing is played.
// SetAudioDevice(nullptr) puts the default back; the caller keeps the one set alive while it is set.
AudioDevice& CurrentAudioDevice();
void SetAudioDevice(AudioDevice* device);

// The device the environment asks for: headless (following the platform clock) with TREV_HEADLESS=1, else SDL.
std::unique_ptr<AudioDevice> MakeAudioDevice();

// The gain of an attenuation in hundredths of a decibel, 65,536 for 0 dB; SoundVolumeMin and below give 0.
int32_t AttenuationGain(int32_t hundredthsDb);

}  // namespace platform
