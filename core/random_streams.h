// The 22 random streams. They share one generator but keep separate seeds, so each user of randomness draws from a
// sequence no other user disturbs: on every machine of a multiplayer game the streams the simulation draws from
// advance alike as long as each stream keeps its callers. All streams are seeded together from one number when a
// game starts, and their seeds go into a saved game.
//
// The generator: a draw with range n advances the seed to seed * 134775813 + 1 (mod 2^32) and gives the upper 32
// bits of the 64-bit unsigned product of the new seed and n, a number from 0 to n - 1.
//
// Beside them lies the machine-local stream for callers that run on one machine only (the in-game interface, voice
// exclamations, subtitles): it is neither saved nor traced, so drawing from it never parts the machines of a game.
// Whenever the streams are seeded it takes the clock, so its picks differ from run to run.
//
// Main thread only, but the machine-local stream, which any thread may draw from.
#pragma once

#include <cstdint>
#include <span>

#include "core/state_table.h"
#include "platform/error.h"

namespace core {

inline constexpr int RandomStreamCount = 22;
// The number that stands for the machine-local stream in DrawRandomStream.
inline constexpr int MachineLocalStream = 0;

// A stream number outside 1..22.
class RandomStreamRangeError : public platform::Error {
public:
    using Error::Error;
};

// Which callers draw from which stream. Callers that share a stream must keep drawing in the same order on every
// machine; those that run on one machine only draw from the machine-local stream.
struct RandomStreamOf {
    static constexpr int GroundCoverRegrowth = 1;
    static constexpr int GroundLayer = 2;
    static constexpr int MapGridCreation = 3;
    // Drawing objects in a frame; not hashed, so nothing of the world may come from it.
    static constexpr int ObjectDrawing = 4;
    static constexpr int SmokeAndGroundMarks = 5;  // the battlefield's per-tick random process
    // Idle behaviour, object tick, wild creatures, damage and effects.
    static constexpr int UnitSimulation = 6;
    // The animation tick's step variants of humans and the wobble of vehicles: they stand in the objects' hashed
    // records and are drawn at the tick on every machine, so they come from the object tick's stream rather than
    // the drawing's (stream 4), which is not hashed.
    static constexpr int AnimationSteps = 6;
    // Placement, bases, vision and object predicates of the world.
    static constexpr int WorldPlacement = 6;
    static constexpr int ObjectCreation = 7;
    static constexpr int OrderExecution = 7;
    static constexpr int CommandInterpreter = 7;
    // Stream 7 once; local because they run on one machine only.
    static constexpr int InGameInterface = MachineLocalStream;
    static constexpr int VoiceExclamations = MachineLocalStream;
    static constexpr int AnimatedPaths = 8;
    static constexpr int Birds = 9;
    static constexpr int OverlaySprites = 10;       // wandering sprites of the game-view overlays
    static constexpr int DamageAndExplosions = 11;  // damage, delayed effects and explosions
    static constexpr int ScriptAreaDamage = 12;
    static constexpr int PatrolTask = 12;
    static constexpr int FacePortraitSeeds = 13;  // face portraits; a new face takes this stream's seed
    static constexpr int GroundCover = 14;
    static constexpr int ScriptBuiltIns = 14;  // also the waypoints of the scripting language
    static constexpr int CampaignStore = 14;
    // Skills, character names, object creation, placement and predicates of the world; some script built-ins;
    // effects of the simulation.
    static constexpr int WorldCreation = 15;
    static constexpr int WildCreatures = 16;
    // Object drawing, ground spots, shots in flight, contamination and smoke effects.
    static constexpr int DrawnEffects = 17;
    static constexpr int OverlaysAndSoundEvents = 18;
    static constexpr int PictureVariant = 19;  // object creation: the picture variant drawn for a new object
    static constexpr int ExplosionEffects = 19;
    // Stream 19 once; local because they run on one machine only.
    static constexpr int Subtitles = MachineLocalStream;
    static constexpr int ShellAndStatsOverlay = 20;  // the program shell and the multiplayer statistics overlay
    static constexpr int FacePortraits = 21;
    static constexpr int Lobby = 22;
};

// One draw from stream 1..22: the stream's seed goes into the shared generator, one value 0..n-1 is drawn, and the
// generator's new seed is stored back as the stream's seed. The shared generator keeps the seed of the stream drawn
// last. A range of 0 gives 0; a negative range gives what the unsigned computation gives.
int32_t RandomStream1(int32_t n);
int32_t RandomStream2(int32_t n);
int32_t RandomStream3(int32_t n);
int32_t RandomStream4(int32_t n);
int32_t RandomStream5(int32_t n);
int32_t RandomStream6(int32_t n);
int32_t RandomStream7(int32_t n);
int32_t RandomStream8(int32_t n);
int32_t RandomStream9(int32_t n);
int32_t RandomStream10(int32_t n);
int32_t RandomStream11(int32_t n);
int32_t RandomStream12(int32_t n);
int32_t RandomStream13(int32_t n);
int32_t RandomStream14(int32_t n);
int32_t RandomStream15(int32_t n);
int32_t RandomStream16(int32_t n);
int32_t RandomStream17(int32_t n);
int32_t RandomStream18(int32_t n);
int32_t RandomStream19(int32_t n);
int32_t RandomStream20(int32_t n);
int32_t RandomStream21(int32_t n);
int32_t RandomStream22(int32_t n);

// A draw from stream 1..22, or from the machine-local stream for MachineLocalStream, so that the RandomStreamOf
// constants can be used as they stand. Raises RandomStreamRangeError for any other number.
int32_t DrawRandomStream(int stream, int32_t n);

// Seeds every stream from one number: from `seed`, 22 draws with range 2147483647 give the seeds of streams 1..22
// in order; stream 1 is selected and its seed goes into the shared generator. The machine-local stream is seeded
// with it from the clock (platform::GetTickCount), which stays out of the 22 streams and of saved games.
void SeedRandomStreams(uint32_t seed);

// A stream's seed (the lobby seeds stream 22 this way; the saved-game reader restores all 22). Raises
// RandomStreamRangeError outside 1..22.
void SetRandomStreamSeed(int stream, uint32_t seed);
uint32_t RandomStreamSeed(int stream);

// The selected stream: always 1.
int SelectedRandomStream();

// The saved-game writer calls this before it writes the numbers and seeds of the 22 streams. Every stream's seed
// already stands in the table, stream 1's included, so nothing changes: the saved seeds are the ones every peer holds.
void SaveRandomStream();
// The saved-game reader calls this after it has restored the 22 seeds: the shared generator takes the selected
// stream's seed.
void LoadRandomStream();

// The machine-local stream: the same generator with a seed of its own, which no other draw touches.
int32_t MachineLocalRandom(int32_t n);
void SeedMachineLocalRandom(uint32_t seed);

// Tests: every seed (streams, shared generator, machine-local stream) back to 0, stream 1 selected.
void ResetRandomStreams();

// The streams' table of game state: one cell per stream 1..22 ("RandomStream1" ..), its seed. None has a reset: a
// start seeds them all with SeedRandomStreams. The streams that only frames, the shell and the lobby draw from (2,
// 4, 8, 9, 10, 17, 18 and 20 to 22) may stand elsewhere on another machine and are not hashed; the others are. The
// machine-local stream is in no table.
std::span<const StateCell> RandomStreamCells();

}  // namespace core
