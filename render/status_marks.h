// The status marks over humans, vehicles and buildings: life bars with the selection frame, progress and fuel bars,
// cargo pips, the bars of the humans inside a building, the talk mark over the speaker, the display number, the
// logos of detected, powerless and orphaned units and of bunkers without a weapon, the names of named buildings,
// the fire of burning vehicles and the animated parts of buildings. All are overlay items registered during the
// overlay pass's two hex walks; they vanish by themselves the next frame. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "world/object_records.h"

namespace render {

// ---- The arithmetic of the marks

// The steps of the four bars in the current edition: 16, 32, 32, 60 (small), 20, 40, 40, 80 (full).
struct BarSteps {
    int32_t human = 0;
    int32_t vehicle = 0;
    int32_t smallBuilding = 0;
    int32_t largeBuilding = 0;
};
BarSteps CurrentBarSteps();

// A bar of n steps holds blocks of n + 1 frames; block k covers frames k (n + 1) + 1 to (k + 1) (n + 1). A life
// value v of a maximum m is shown rounded up, ceil(n v / m) + 1; a progress or fuel value rounded down,
// (n v) div m + 1. A maximum of 0 or less has no bar: 0.
int32_t LifeBarFrame(int32_t n, int32_t v, int32_t m, int32_t block);
int32_t FillBarFrame(int32_t n, int32_t v, int32_t m, int32_t block);

// The selection frame of a vehicle: g = 3 (5 with a cargo weapon), or 7 (9) with a fuel maximum; 8 more with a
// driver, 22 more for an enemy; g for the main selected object, g + 1 for the others.
int32_t VehicleSelectionFrame(bool main, bool driver, bool cargoWeapon, bool fuel, bool enemy);

// The digits of a display number above 0, each with its offset from the mark point: the hundreds at -8 when the
// number exceeds 99; at 0 the tens when the number exceeds 9, else the units; the units at +8 when it exceeds 9.
struct NumberDigit {
    int32_t dx = 0;
    int32_t digit = 0;
    friend bool operator==(const NumberDigit&, const NumberDigit&) = default;
};
std::vector<NumberDigit> DisplayNumberDigits(int32_t number);

// The marks of `count` selected humans inside a building whose mark point is (x, y), w apart: the first three in
// the lower row, the others above. Each has its bar's point and its frame's point.
struct CrewMark {
    int32_t barX = 0;
    int32_t barY = 0;
    int32_t frameX = 0;
    int32_t frameY = 0;
    friend bool operator==(const CrewMark&, const CrewMark&) = default;
};
std::vector<CrewMark> CrewMarkPoints(int32_t x, int32_t y, int32_t count, int32_t w);

// ---- What the marks ask of the object

// The mark point in view pixels: the screen position, the rules' "SEL_XY" (class, type or chassis scaled by 2 div 3
// in the small edition, plus the weapon's), a ridden mastodon higher.
world::ScreenPos MarkPoint(const world::tmapobject& object);
// 22 when the player's side is the object's enemy, else 0.
int32_t AttitudeBase(const world::tmapobject& object);
// Selected, or hit by a friend of the player's side while the player's team sees it and it is not the player's.
bool BarsShown(const world::tmapobject& object);
// Seen by the player's team, or the map revealed.
bool SeenByPlayer(const world::tmapobject& object);

// ---- The marks, as the overlay pass calls them

void DrawDetectionLogo(world::tmapobject& object);
// The fire of a burning vehicle; its smoke puffs (DrawVehicleSmoke) for the same vehicles: placed on the map, seen.
void DrawVehicleFire(world::tvehicle& vehicle);
void DrawVehicleSmoke(world::tvehicle& vehicle);
void DrawBuildingAnimParts(world::tbuilding& building);
void DrawHumanMarks(world::tclovek& human);
void DrawVehicleMarks(world::tvehicle& vehicle);
void DrawBuildingMarks(world::tbuilding& building);

// Sets the marks, the smoke and the click markers into the overlay pass (OverlayStages) and the ageing and emptying
// of the click markers into the view (ViewStages); Uninstall puts the neutral ones back.
void InstallStatusMarks();
void UninstallStatusMarks();

}  // namespace render
