/*
 * Turns the game's requests for one-shot sounds into calls on the engine's current sound calls and
 * keeps no id of what it starts. Script and dialogue names pass SafeSoundName first, which logs a
 * refusal. The queued script sound goes through PlaySoundFile, so its name is checked when it is
 * played.
 */
#include "sounds/plain_sounds.h"

#include "core/log_channels.h"
#include "core/path_services.h"
#include "engine/sound_calls.h"
#include "engine/sound_system.h"
#include "sounds/object_sounds.h"
#include "sounds/sound_volumes.h"
#include "world/object_records.h"

namespace engine {

std::string QueuedScriptSound;

bool SafeSoundName(std::string_view name) {
    if (core::IsSafeDataName(name)) return true;
    core::WriteLog(core::LogZorl, "Sound name refused: " + std::string(name));
    return false;
}

void StopAllSounds() {
    CurrentSoundCalls().StopAll();
}

void PlaySoundFile(std::string_view name) {
    if (SafeSoundName(name)) CurrentSoundCalls().Play(name, false, 0, false);
}

void PlayNamedSound(std::string_view name) {
    if (SafeSoundName(name)) CurrentSoundCalls().Play(name, false, 0, false);
}

void PlayExplosionSound(std::string_view name, int32_t x, int32_t y, bool positional) {
    const std::string file = std::string(ExplosionsFolder) + std::string(name);
    // Integer division drops the remainder: a positional x of 305 becomes 30. Without a position
    // both coordinates go in as 0.
    CurrentSoundCalls().PlaySound(file, positional, positional ? x / 10 : 0, positional ? y / 10 : 0, false,
                                  EffectsVolume, false);
}

void PlayEnvSound(int32_t x, int32_t y, std::string_view name) {
    CurrentSoundCalls().PlayAt(name, x / 10, y / 10, false, EffectsVolume, false);
}

void PlayDetectionSound(bool silent) {
    if (!silent) CurrentSoundCalls().Play(DetectionSoundName, false, SpeechVolume, false);
}

void PlayCreatureSound(const world::tmapobject& object, int32_t kind) {
    if (kind != ApemanYellKind) return;
    const ObjectSoundPosition at = SoundPositionOf(object);
    CurrentSoundCalls().PlayAt(ApemanYellName, at.x, at.y, false, EffectsVolume, false);
}

void PlayQueuedScriptSound() {
    if (QueuedScriptSound.empty()) return;
    // The queue is emptied before playing, so a refused name is not tried again; clear() is needed
    // because a moved-from string has no promised content.
    const std::string name = std::move(QueuedScriptSound);
    QueuedScriptSound.clear();
    PlaySoundFile(name);
}

}  // namespace engine
