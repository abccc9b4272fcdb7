// The overlay pass of the game view: everything that changes from frame to frame is drawn over the object layer
// without dirtying it. Every part registers its items with the one background register through the adders below;
// the register saves the background under them, draws them, and the next frame puts the background back first.
// Registration order is drawing order. This file holds the register, the adders, the fixed order of the per-tick
// steps and of the frame's drawing, and the two walks over the visible hexes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/pic_set.h"
#include "render/reg_back.h"
#include "world/object_records.h"

namespace render {

// The register of the view; nil before InitGameOverlays.
TRegBack* OverlayRegister();

// The adders: coordinates in view pixels. A set that is nil or not loaded, a line of length 0 and an empty text
// register nothing; so does everything before InitGameOverlays.
void OverlayAddPic(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame, const uint16_t* palette);
void OverlayAddPicZ(int32_t x, int32_t y, int32_t depth, const engine::TPicSet* set, int32_t frame,
                    const uint16_t* palette);
void OverlayAddPicOpaque(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame);
void OverlayAddPicX(int32_t x, int32_t y, const engine::TPicSet* set, int32_t frame, const uint16_t* palette);
void OverlayAddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour);
void OverlayAddText(int32_t x, int32_t y, uint16_t colour, std::u16string_view text);
// Water wave n by the rectangle the waves report for it; nothing for the none rectangle.
void OverlayAddPath(int32_t wave);

// The frame meters (150 columns, 5 series, 50 high; those before are freed) and the register made anew, the meters
// handed to the meter layers; the effects emptied.
void InitGameOverlays();
// The waves emptied, the birds started over the map.
void StartGameOverlays();
void ResetGameOverlays();
void ClearGameOverlays();
void RestoreGameOverlays();
// Once per game tick: waves (with the water option), explosions, shots, lasers, the two shimmers, link lines, warp
// effects, birds (with the birds option).
void UpdateGameOverlays();
// Once per display frame, on the object layer.
void DrawGameOverlays();

// The hexes a walk takes: rows firstRow..lastRow, in row r the columns (r + 1) div 2 + columnBase and the
// columnSpan columns after it.
struct HexWalkWindow {
    int32_t firstRow = 0;
    int32_t lastRow = -1;
    int32_t columnBase = 0;
    int32_t columnSpan = 0;
    int32_t FirstColumn(int32_t row) const { return (row + 1) / 2 + columnBase; }
};
// The windows of the two walks for a view at (x, y) of w x h pixels in the current edition.
HexWalkWindow FirstWalkWindow(int32_t x, int32_t y, int32_t w, int32_t h);
HexWalkWindow SecondWalkWindow(int32_t x, int32_t y, int32_t w, int32_t h);
// Rows in increasing order, columns in increasing order in each: every hex on the map whose occupant stands there
// (its own position hex) hands the occupant over, so each object is visited once.
void WalkHexes(const HexWalkWindow& window, const std::function<void(world::tmapobject& object)>& visit);
// Both walks in one: the hexes of either window in the same order, each occupant of the first handed over at once,
// each of the second appended to `inSecond` (in the order WalkHexes would visit it).
void WalkHexWindows(const HexWalkWindow& first, const HexWalkWindow& second, std::vector<world::tmapobject*>& inSecond,
                    const std::function<void(world::tmapobject& object)>& visitFirst);

// The screen position of a hex in view pixels (HexToScreen less the view origin).
world::ScreenPos HexInView(int32_t x, int32_t y);

// Sets the overlay members of ViewStages to the functions above; Uninstall puts the neutral ones back.
void InstallOverlayStage();
void UninstallOverlayStage();
// Frees the register and the frame meters (the meter layers hold none after) and forgets the overlay pass's picture
// look-ups. For tests and the end of the program.
void FreeGameOverlays();

}  // namespace render
