/*
 * Passes calls on to the sound unit while it is started, and otherwise answers as if there were no
 * sounds: 0, false, or nothing done. The check has to come first, because SoundSystem and SoundPak
 * assert that the unit is there. Callers reach these methods through CurrentSoundCalls, which
 * gives the object that was set or else a shared default.
 */
#include "engine/sound_calls.h"

#include "core/pak.h"
#include "core/pak_vfs.h"
#include "engine/sound_system.h"

namespace engine {

int32_t SoundCalls::PlaySound(std::string_view name, bool positional, int32_t x, int32_t y, bool loop, int32_t volume,
                              bool fadeIn) {
    if (!SoundUnitStarted()) return 0;
    return SoundSystem().PlaySound(name, positional, x, y, loop, volume, fadeIn);
}

void SoundCalls::Stop(int32_t id, bool soft) {
    if (SoundUnitStarted()) SoundSystem().Stop(id, soft);
}

void SoundCalls::StopAll() {
    if (SoundUnitStarted()) SoundSystem().StopAll();
}

void SoundCalls::SetPosition(int32_t id, int32_t x, int32_t y) {
    if (SoundUnitStarted()) SoundSystem().SetPosition(id, x, y);
}

void SoundCalls::SetVolume(int32_t id, int32_t volume) {
    if (SoundUnitStarted()) SoundSystem().SetVolume(id, volume);
}

void SoundCalls::SetFadeStep(int32_t id, int32_t step) {
    if (SoundUnitStarted()) SoundSystem().SetFadeStep(id, step);
}

int32_t SoundCalls::AddTimedId(int32_t milliseconds) {
    if (!SoundUnitStarted()) return 0;
    return SoundSystem().AddTimedId(milliseconds);
}

bool SoundCalls::IsPlaying(int32_t id) {
    return SoundUnitStarted() && SoundSystem().IsPlaying(id);
}

// Asks the main pack, not the worker's, so the caller's thread stays off the handle the worker
// reads from.
bool SoundCalls::PackHolds(std::string_view name) {
    return SoundUnitStarted() && SoundPak().Vfs().FileExists(name);
}

void SoundCalls::LinkPack(std::string_view name, bool link) {
    if (SoundUnitStarted()) LinkSoundPack(name, link);
}

namespace {

SoundCalls* currentCalls = nullptr;

// Built on first use, so the order of static initialisation does not matter.
SoundCalls& DefaultSoundCalls() {
    static SoundCalls calls;
    return calls;
}

}  // namespace

SoundCalls& CurrentSoundCalls() {
    return currentCalls != nullptr ? *currentCalls : DefaultSoundCalls();
}

void SetSoundCalls(SoundCalls* calls) {
    currentCalls = calls;
}

}  // namespace engine
