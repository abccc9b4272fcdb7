// The three volumes of the game's sounds, in hundredths of a decibel (0 full, -10,000 silent): the music, the effects
// (engine::EffectsVolume of the sound system, which the interface's sounds share) and the speech. They live for the
// run: LoadSoundVolumes reads them once the sound system runs, and the options screen changes and stores them.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// The settings of the program's tree and the volumes they give when missing.
inline constexpr std::string_view MusicVolumeSetting = "VolumeMusic";
inline constexpr std::string_view EffectsVolumeSetting = "VolumeEffects";
inline constexpr std::string_view SpeechVolumeSetting = "VolumeSpeech";
inline constexpr int32_t DefaultMusicVolume = -400;
inline constexpr int32_t DefaultEffectsVolume = -500;
inline constexpr int32_t DefaultSpeechVolume = -100;

// The defaults until LoadSoundVolumes.
extern int32_t MusicVolume;
extern int32_t SpeechVolume;

// After the sound system starts: the sound system is enabled (when the sound unit runs), then the three volumes are
// read from the program's settings.
void LoadSoundVolumes();
// The game set-up's hook of the game sounds; it has nothing to do.
void InitGameSounds();

}  // namespace engine
