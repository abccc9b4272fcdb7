// Water waves: soft light patches that slide along the shore paths of the map's terrain file, cross-fading from one
// wave picture to the next, drawn by tinting the water pixels of the object layer. The paths come with the terrain
// file; the wanted number of waves and the wave colour with the map's game state. The waves step only where the
// water animations are switched on, a setting of each machine, so they draw from the machine-local stream. They are
// not saved: after loading a game the tick makes them anew. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/rect.h"

namespace engine {
struct TLayer;
}

namespace render {

inline constexpr int32_t MaxShorePaths = 256;
inline constexpr int32_t WaveSlots = 50;
// A wave runs over at least this many steps; shorter paths give none.
inline constexpr int32_t MinWaveSteps = 41;

struct ShorePath {
    // Full-size map pixels.
    int32_t x = 0;
    int32_t y = 0;
    // 0..7: the wave pictures "vlnka_2" .. "vlnka_9".
    int32_t picture = 0;
    // Low four bits the direction 0..7, high four bits the speed class.
    std::vector<uint8_t> steps;
};
std::vector<ShorePath>& ShorePathList();

struct Wave {
    // From 1.
    int32_t path = 0;
    int32_t firstStep = 0;
    int32_t lastStep = 0;
    int32_t step = 0;
    // In 1/64 of a step.
    int32_t accumulator = 0;
    // Full-size map pixels.
    int32_t x = 0;
    int32_t y = 0;
    int32_t fade = 0;
    int32_t fadeLength = 0;
    // 0..6; 0 none.
    int32_t previousFrame = 0;
    int32_t currentFrame = 0;
};
// Waves 1..WaveCount at index 0..; the running ones only.
std::vector<Wave>& WaveList();

// The direction's step (0 up, then clockwise).
struct WaveStep {
    int32_t dx, dy;
};
WaveStep WaveDirection(int32_t direction);

// Reads the path block of the terrain file; every read is bounded: a count above 256 or a block cut short gives no
// paths. Empties the waves.
void LoadShorePaths(std::span<const uint8_t> block);
void FreeShorePaths();
// No running waves.
void ClearPaths();

// The wanted number of waves (0..50) and the map's second and third water colours (0x00BBGGRR) with the two integers
// written before them: the waves tint with the second colour and divide by the first integer.
int32_t WantedWaves();
void SetWantedWaves(int32_t count);
struct WaveColour {
    uint32_t colour = 0x00FFE0D0;
    int32_t divisor = 3;
    uint32_t colour3 = 0x00FFE0D0;
    int32_t value2 = 3;
};
WaveColour& WaveTint();

// Makes wave k (from 1) on a path of at least 42 steps; false, the wave untouched, when no path has so many.
bool NewWave(int32_t k);
void WavesTick();
void DrawWaves();
// Measure mode: the wave's rectangle in view pixels clipped to the object layer, or the none rectangle (out of
// sight or nothing to draw). Draw mode tints the layer (the object layer when nil) and returns the rectangle.
core::Rectangle DrawWave(int32_t wave, bool measure, engine::TLayer* layer = nullptr);

// One pixel of the tint: P and C the previous and current mask bytes (0 for no frame), c the cross-fade 0..255.
uint16_t WaveBlend(uint16_t pixel, uint8_t previous, uint8_t current, int32_t c, int32_t divisor, uint32_t colour,
                   bool is565);

// Sets the wave members of the overlay stages and the wave drawing of the register; Remove puts the neutral ones
// back.
void InstallWaveStages();
void RemoveWaveStages();

}  // namespace render
