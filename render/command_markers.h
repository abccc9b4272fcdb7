// The click markers: a short animation that travels from the point where an order was clicked to its target hex
// or unit. The command input adds them; the view ages them in 30-millisecond steps whatever the game speed, and the
// overlay pass draws them. Interface state of this machine, kept by no table of game state. Main thread only.
#pragma once

#include <array>
#include <cstdint>

namespace world {
struct tmapobject;
}

namespace render {

inline constexpr int32_t CommandMarkerSlots = 100;

struct CommandMarker {
    bool active = false;
    int32_t startX = 0;  // map pixels: where the pointer was clicked
    int32_t startY = 0;
    int32_t targetX = 0;  // map pixels: the target hex or unit when the order was given
    int32_t targetY = 0;
    int32_t set = 1;  // 1 green, 2 red, 3 yellow
    int32_t frames = 0;
    int32_t age = 0;
};

struct CommandMarkerState {
    std::array<CommandMarker, CommandMarkerSlots + 1> slots{};  // 1..100
    int32_t count = 0;                                          // the highest slot in use
};
extern CommandMarkerState CommandMarkers;

// Nothing when the hex is off the map or every slot is in use; otherwise the first free slot takes the click point,
// the target (the object's screen position when one is given, else the hex's), the set 1..3, its frame count and
// age 0. The marker does not follow the object afterwards. Returns the slot, 0 when refused.
int32_t AddCommandMarker(int32_t startX, int32_t startY, int32_t hexX, int32_t hexY, const world::tmapobject* object,
                         int32_t set);
// One 30-millisecond step: each active marker one older, freed past its frame count.
void AgeCommandMarkers();
// Each active marker of age c above 0 at frame c of its set, on its way: rnd((t - s) c / n) + s.
void DrawCommandMarkers();
void ClearCommandMarkers();

// Where a marker of age c of n frames stands between s and t.
int32_t MarkerPoint(int32_t s, int32_t t, int32_t c, int32_t n);

}  // namespace render
