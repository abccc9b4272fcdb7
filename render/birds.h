// Birds: scenery flying over the battlefield, each with a shadow on the ground, gliding, flapping and turning at
// random. The mission sets how many are wanted and how often the second kind comes; a bird that leaves the area is
// spawned anew or given up when fewer are wanted. Positions are map pixels times 1000, speeds thousandths of a
// pixel per tick. The draws come from stream 9, which the synchronisation value leaves out. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/rect.h"

namespace render {

inline constexpr int32_t BirdSlots = 50;
inline constexpr int32_t BirdMinHeight = 100000;
inline constexpr int32_t BirdMaxHeight = 200000;
inline constexpr int32_t BirdOutOfArea = 99;
// Ticks a bird stays drawn after it was last over a seen part of the map.
inline constexpr int32_t BirdSeenGrace = 30;

struct Bird {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t speed = 0;
    int32_t speedChange = 0;
    int32_t heightChange = 0;
    int32_t turnRate = 0;
    int32_t direction = 0;
    // 0 new; 1 gliding; 2 flapping; 3 turning; -1..-3 that manoeuvre has just ended; 99 out of the area.
    int32_t state = 0;
    int32_t ticksLeft = 0;
    int32_t targetDirection = 0;
    uint8_t flapPhase = 0;
    int32_t kind = 1;
    // 1: the kind's set has more than 77 frames (24 flap frames a heading group); 2: 6 flap frames.
    int32_t frameClass = 1;
    int32_t lastSeenTick = 0;
};

// Records 1..BirdSlots at their number; index 0 is unused.
std::array<Bird, BirdSlots + 1>& BirdPool();
int32_t& BirdCount();

// sin((d + 30) degrees) x 1000 and cos((d + 30) degrees) x 1000 x sin(48.5 degrees), to the nearest integer; d is
// taken mod 360.
int32_t BirdDirX(int32_t d);
int32_t BirdDirY(int32_t d);

// No birds, the area unset, both kinds' pictures loaded while they exist.
void InitBirds();
// Map pixels; birds spawn and tick only once an area is set.
void SetBirdArea(const core::Rectangle& area);
const core::Rectangle& BirdArea();
// No birds, none wanted, the second kind at 50 percent.
void ResetBirds();
void GetBirdsState(int32_t& wanted, int32_t& percent);
// A wanted number above the pool is kept at the pool's size; below 0 at 0.
void SetBirdsState(int32_t wanted, int32_t percent);

void SpawnBird(int32_t n);
void BirdTick(int32_t n);
// Spawns the missing birds, then ticks each; nothing while the area is unset.
void BirdsTick();
// The frame bird n shows; 0 when it shows none (new or out of the area).
int32_t BirdFrame(int32_t n);
// Registers the shadow and the body of bird n; false when it is not drawn (no frame, outside the area, or out of
// sight for more than BirdSeenGrace ticks).
bool DrawBird(int32_t n);
void DrawBirds();

// Sets the bird members of the overlay stages; Remove puts the neutral ones back and frees the pictures.
void InstallBirdStages();
void RemoveBirdStages();

}  // namespace render
