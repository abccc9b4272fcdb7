/*
 * Holds the music and speech volumes at their defaults until LoadSoundVolumes reads them, together
 * with the effects volume, from the program's settings; a missing setting gives its default again.
 */
#include "sounds/sound_volumes.h"

#include "core/reg_tree.h"
#include "engine/sound_system.h"

namespace engine {

int32_t MusicVolume = DefaultMusicVolume;
int32_t SpeechVolume = DefaultSpeechVolume;

void LoadSoundVolumes() {
    if (SoundUnitStarted()) SoundSystem().SetEnabled(true);
    const core::TRegTree& settings = core::ProgramSettings();
    MusicVolume = settings.ReadInt(MusicVolumeSetting, DefaultMusicVolume);
    EffectsVolume = settings.ReadInt(EffectsVolumeSetting, DefaultEffectsVolume);
    SpeechVolume = settings.ReadInt(SpeechVolumeSetting, DefaultSpeechVolume);
}

void InitGameSounds() {}

}  // namespace engine
