// The minimap: one 16-bit picture of the whole battlefield, drawn hex by hex in terrain colours with objects in their
// side colours, the player's fog of war, remembered buildings and crates, resource sources and the rings that
// announce arrivals. The minimap frame of the game screen shows the drawn part of it and passes clicks back here,
// which move the view or give the game view a press at the clicked place.
//
// Interface state only: nothing here is battlefield state (the per-hex terrain colour lives in the map grid's hex
// record as display state).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {
struct TLayer;
}

namespace ingame {

inline constexpr int32_t MinimapWidth = 256;
inline constexpr int32_t MinimapHeight = 200;
inline constexpr int32_t MaxMinimapRings = 30;
// A full redraw at most this often; the terrain colours recomputed at most this often.
inline constexpr uint32_t MinimapRedrawMs = 500;
inline constexpr uint32_t MinimapTerrainMs = 5000;

// The minimap picture and the drawn part of it (left, top inclusive; right, bottom exclusive), which the minimap
// frame shows.
struct MinimapImageState {
    const engine::TLayer* layer = nullptr;  // none: no minimap to show
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
extern MinimapImageState MinimapImage;

// The colours of the table, as screen pixels (converted once by InitMinimap).
struct MinimapColours {
    uint16_t enemy = 0;
    uint16_t aldurite = 0;
    uint16_t oil = 0;
    uint16_t cans = 0;
    uint16_t artefact = 0;
    uint16_t ringBefore = 0;
    uint16_t ringAfter = 0;
    uint16_t cratePulse = 0;
    uint16_t delayedRing = 0;
    uint16_t underAttack = 0;
    uint16_t destroyable = 0;
    uint16_t environment = 0;
    std::array<uint16_t, 9> sides{};
};

struct MinimapRing {
    int32_t x = 0;  // hex
    int32_t y = 0;
    uint16_t colour = 0;
    double radius = 0;  // in hexes
};

struct MinimapPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const MinimapPoint&, const MinimapPoint&) = default;
};

// Everything the minimap keeps between frames.
struct MinimapState {
    engine::TLayer* layer = nullptr;  // "minimap", owned
    int32_t scale = 1;
    // The drawn bounds: every pixel written outside ring mode (1000 / -1000 before the first).
    int32_t minX = 1000, minY = 1000, maxX = -1000, maxY = -1000;
    bool ringMode = false;
    bool blink = false;
    bool drawnOnce = false;  // a full redraw took place since the layout
    uint32_t lastFullMs = 0;
    uint32_t lastTerrainMs = 0;
    bool terrainComputed = false;
    int32_t lastRingTick = 0;
    MinimapColours colours;
    std::vector<MinimapRing> rings;
};
extern MinimapState Minimap;

// The one-time set-up: the picture, the bounds and times, the colour table.
void InitMinimap();
// Frees the picture and forgets everything (tests, the program's end).
void FreeMinimap();
// For a new map or look: the scale, the bounds reset, the picture cleared. Nothing without a map grid or before
// InitMinimap.
void LayoutMinimap();
// The scale of a map of `columns` x `rows` in a minimap area of w x h: min(4w div columns, 4h div rows) in 1..8.
inline constexpr int32_t MinimapLargestScale = 8;
int32_t MinimapScaleFor(int32_t w, int32_t h, int32_t columns, int32_t rows);
// Once a frame: a full redraw when forced or due, then the rings; true when anything was drawn (the frame is then
// asked to show it again).
bool UpdateMinimap(bool force);
// Radius 0: every hex of the map; a positive radius (hexes): the hexes around (x, y); then the fog memories and the
// sources. The first call after 5 s recomputes the terrain colours instead and draws nothing.
void RedrawMinimap(int32_t x, int32_t y, int32_t radius);
// The minimap pixel of a hex at the current scale.
MinimapPoint HexToMinimap(int32_t c, int32_t r);
// Plots a hex in a colour, or with colour 0 in its own (MinimapHexColour).
void PlotMinimapHex(int32_t c, int32_t r, uint16_t colour);
// The terrain colour of every hex into the map grid.
void ComputeMinimapTerrain();
// The terrain colour of one hex, as ComputeMinimapTerrain stores it.
uint16_t MinimapTerrainColour(int32_t c, int32_t r);
// The colour a hex shows now; `objectShown` tells whether a visible object stands there.
uint16_t MinimapHexColour(int32_t c, int32_t r, bool& objectShown);
// The rings of this update; `full` when the update redrew the whole map. True when a ring was drawn.
bool DrawMinimapPings(bool full);
// A press on the minimap at a position of its picture: the left button moves the view there, the right one gives
// the game view a press and a release at the matching place.
void MinimapClick(int32_t x, int32_t y, bool leftButton, int32_t shift);
// Where a click goes besides (tests); none set: nowhere. Returns the previous hook.
using MinimapClickHook = std::function<void(int32_t x, int32_t y, bool leftButton, int32_t shift)>;
MinimapClickHook SetMinimapClickHook(MinimapClickHook hook);

}  // namespace ingame
