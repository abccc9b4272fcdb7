// The game's sounds that no object slot keeps: the scripts' sound files and named sounds, the explosions', the
// environment's, the detection beep and the creatures' calls. Every one plays once, through the engine's sound calls
// (engine/sound_calls.h). Positions are the caller's map pixels divided by 10.
//
// Names that come from the scripts, maps or saved games pass IsSafeDataName before they reach the sound calls; a
// refused name plays nothing and writes one line on the script channel ("Sound name refused: " + name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace world {
struct tmapobject;
}

namespace engine {

inline constexpr std::string_view EffectsFolder = "Effects\\";
inline constexpr std::string_view ExplosionsFolder = "Effects\\Explosions\\";
inline constexpr std::string_view DetectionSoundName = "Effects\\Explosions\\Detection\\Detection.wav";
inline constexpr std::string_view ApemanYellName = "Effects\\Nature\\ApemanYell.wav";
// The creature kind whose call is the apeman's yell; other kinds make no sound.
inline constexpr int32_t ApemanYellKind = 1;

// Whether a name from outside may reach the sound calls; false writes the refusal's log line.
bool SafeSoundName(std::string_view name);

// Every sound stops at once.
void StopAllSounds();
// The named sound of the pack at full volume, not positioned, without fade-in. The first serves the sound file the
// scripts queue, the second the dialogue built-ins.
void PlaySoundFile(std::string_view name);
void PlayNamedSound(std::string_view name);
// "Effects\Explosions\" + name at the effects volume: at (x / 10, y / 10) when positional, else not positioned.
void PlayExplosionSound(std::string_view name, int32_t x, int32_t y, bool positional);
// The name at (x / 10, y / 10), at the effects volume.
void PlayEnvSound(int32_t x, int32_t y, std::string_view name);
// Unless silent: the detection sound, not positioned, at the speech volume.
void PlayDetectionSound(bool silent);
// Kind 1: the apeman's yell at the object, at the effects volume; other kinds nothing.
void PlayCreatureSound(const world::tmapobject& object, int32_t kind);

// The sound file the scripts queued for the game tick to play; empty for none. Not game state: it is played on the
// tick it was queued in and forgotten by the game's clean-up.
extern std::string QueuedScriptSound;
// Plays the queued sound file (PlaySoundFile), when there is one, and empties the queue.
void PlayQueuedScriptSound();

}  // namespace engine
