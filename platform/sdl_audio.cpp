/*
 * Connects a shared mixer to SDL's sound output. Open creates the mixer, opens the device and
 * starts it; from then on SDL calls Callback, which fills each buffer from the mixer and adds to
 * the frame count.
 */
#include "platform/sdl_audio.h"

#include <SDL2/SDL.h>

namespace platform {

SdlAudioDevice::~SdlAudioDevice() {
    // Closing waits for the callback to return; nothing mixes afterwards.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // A frame is 4 bytes: two channels of 16-bit samples.
    const uint32_t frames = uint32_t(bytes) / 4;
    device->mixer_->Mix(reinterpret_cast<int16_t*>(stream), frames);
    device->framesMixed_.fetch_add(frames);
}

bool SdlAudioDevice::Open(uint32_t outputRate) {
    // A set mixer_ means the device is open, and a different rate is then ignored. After a failed
    // start later calls fail at once with error_ unchanged.
    if (mixer_) return true;
    if (failed_) return false;
    if (outputRate < 100 || outputRate > 200000) {
        error_ = "Unsupported output rate " + std::to_string(outputRate);
        return false;
    }
    failed_ = true;  // until it has opened
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return false;
    }
    audioStarted_ = true;
    // Must exist before the device starts, because the callback uses it unchecked.
    mixer_ = std::make_shared<AudioMixer>(outputRate);
    SDL_AudioSpec wanted{};
    wanted.freq = int(outputRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    // About 25 ms a callback.
    uint16_t samples = 256;
    while (samples < 4096 && samples * 40u < outputRate) samples *= 2;
    // At 44100 Hz the doubling ends at 2048, since 1024 * 40 = 40960 is still below the rate.
    wanted.samples = samples;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = this;
    // No changes allowed: SDL converts our format to the hardware's.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        error_ = SDL_GetError();
        mixer_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioStarted_ = false;
        return false;
    }
    failed_ = false;
    // SDL opens devices paused; the callbacks begin here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

}  // namespace platform
