// The wind of the battlefield: one smoothed random value, stepped once per game tick, that pushes the smoke puffs
// sideways. A segment runs from its start tick to its end tick and moves the wind from the previous level to the
// next one; each new segment draws its level and length from random stream 5. The gust is stepped and saved but
// read by nothing else.
//
// The state is display state of every machine (a cell of the drawing's table, not hashed); the draws of stream 5
// and the puffs it moves are the battlefield's. Stepped only on the game tick, never from a display frame. Main
// thread only.
#pragma once

#include <cstdint>

#include "gameflow/flow_hooks.h"

namespace render {

struct WindState {
    int32_t start = 0;    // S: the tick the segment began
    int32_t end = 0;      // E: the tick it ends
    int32_t tick = 0;     // T: the wind's own tick
    double previous = 0;  // A: the level at the start of the segment
    double next = 0;      // B: the level at its end
    double wind = 0;      // W: the current wind
    double gust = 0;      // G
    int32_t value = 0;    // WindValue: the current wind as an integer
    friend bool operator==(const WindState&, const WindState&) = default;
};

extern WindState Wind;

// One step of the wind (the game tick, while the world is not frozen).
void UpdateWind();
// The current wind as an integer, as the smoke reads it.
int32_t WindValue();

// The saved form: times S, T, E; strengths A, W, B; the gust. SetWindRecord takes the values as they come; times a
// file gives that leave no room for a segment (E <= S) make the next step begin a new one.
flow::WindRecord GetWindRecord();
void SetWindRecord(const flow::WindRecord& record);

}  // namespace render
