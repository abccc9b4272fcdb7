// The sound calls: how the code above the sound system plays, stops, moves and re-levels sounds, links sub-packs
// into the sound packs, and asks whether the sound pack holds a sound. The default calls go to the sound unit's system
// and its pack; before StartSoundUnit nothing plays (every play gives 0, no sound plays) and the pack holds nothing.
// Tests put a recording fake in their place.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class SoundCalls {
public:
    virtual ~SoundCalls() = default;
    // As TSoundSystem::PlaySound: a sound id, 0 when the sound does not play, -1 for a position out of range.
    virtual int32_t PlaySound(std::string_view name, bool positional, int32_t x, int32_t y, bool loop, int32_t volume,
                              bool fadeIn);
    int32_t Play(std::string_view name, bool loop, int32_t volume, bool fadeIn) {
        return PlaySound(name, false, 0, 0, loop, volume, fadeIn);
    }
    int32_t PlayAt(std::string_view name, int32_t x, int32_t y, bool loop, int32_t volume, bool fadeIn) {
        return PlaySound(name, true, x, y, loop, volume, fadeIn);
    }
    // soft: a loop plays out its tail, any other sound fades out; otherwise the sound stops at once.
    virtual void Stop(int32_t id, bool soft);
    virtual void StopAll();
    virtual void SetPosition(int32_t id, int32_t x, int32_t y);
    virtual void SetVolume(int32_t id, int32_t volume);
    virtual void SetFadeStep(int32_t id, int32_t step);
    // A new id that counts as playing for the milliseconds given; nothing plays.
    virtual int32_t AddTimedId(int32_t milliseconds);
    virtual bool IsPlaying(int32_t id);
    // Whether the sound pack (with the packs linked into it) holds the named sound.
    virtual bool PackHolds(std::string_view name);
    // Links the sub-pack `name` into the sound packs, or unlinks it (LinkSoundPack); nothing before the unit starts.
    virtual void LinkPack(std::string_view name, bool link);
};

// The calls in use. SetSoundCalls(nullptr) restores the default. The caller keeps the calls alive while they are set.
SoundCalls& CurrentSoundCalls();
void SetSoundCalls(SoundCalls* calls);

}  // namespace engine
