/*
 * Answers what a team sees and changes it on a script's request. The seeing queries turn the side
 * into a team and read that team's vision counter in the map cell, or the unit's own seenBy flag.
 * Hiding or showing an area and giving a side another team end with a recount of vision. A change
 * in what the viewer sees also clears the fog objects, redraws the map and asks for a screen
 * refresh. The handlers are reached by number through a table that InstallVisionBuiltins enters in
 * the game's table.
 */
#include "script/builtins_vision.h"

#include <cstddef>

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "world/game_state.h"
#include "world/ground_memory.h"
#include "world/hex_fog.h"
#include "world/object_predicates.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/sight.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

// What a hidden mark takes from a vision counter, and what lifts it again.
constexpr int32_t HiddenMarkStep = 16384;
// A seeing place's time: 0 is a watch post of its own radius, -1 a camera whose radius follows the side's upgrade.
constexpr int32_t WatchPostTime = 0;
constexpr int32_t CameraTime = -1;

// Neither index is checked here, so callers must first make sure that the team is not negative and
// the hex is on the map. A hidden mark drives the counter below zero, which reads as not seen.
bool TeamSees(int32_t team, int32_t x, int32_t y) {
    return world::MapCell(x, y).vision[static_cast<size_t>(team)] > 0;
}

// ---- What a side sees

void BuiltinSee(tvar& result, BuiltinArgs& args) {
    const int32_t team = TeamOf(args.Int(0));
    const world::tmapobject* object = ArgPlacedObject(args, 1);
    // The team is tested before it indexes seenBy, and a missing or unplaced unit gives false.
    set_var_bool(result, team >= 0 && object != nullptr && object->seenBy[team] != 0);
}

void BuiltinSeeXY(tvar& result, BuiltinArgs& args) {
    const int32_t team = TeamOf(args.Int(0)), x = args.Int(1), y = args.Int(2);
    set_var_bool(result, team >= 0 && HexOnMap(x, y) && TeamSees(team, x, y));
}

// The hexes of the area the team sees now; with `explored`, also those the viewing side has explored.
int32_t CountSeenHexes(int32_t side, int32_t number, bool explored) {
    const int32_t team = TeamOf(side);
    const world::tarea* area = world::AreaAt(number);
    if (team < 0 || area == nullptr) return 0;
    int32_t count = 0;
    ForEachAreaHex(*area, [&](int32_t x, int32_t y) {
        // A hex that is both seen and explored counts once. The fog value belongs to the viewing
        // side whatever side was asked about, so only the first test depends on the team.
        if (TeamSees(team, x, y) || (explored && world::GetHexFog(x, y) != 2)) ++count;
    });
    return count;
}

void BuiltinSeeArea(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CountSeenHexes(args.Int(0), args.Int(1), false));
}

void BuiltinSeeGreyArea(tvar& result, BuiltinArgs& args) {
    set_var_int(result, CountSeenHexes(args.Int(0), args.Int(1), true));
}

// ---- Seeing places

// The side a seeing place serves: every side for a negative one; none (false) above 8.
bool SeeingSide(int32_t side, int32_t& placeSide) {
    // Side 0 passes as itself, and -5 becomes -1. On false placeSide keeps its old value, so
    // callers must not use it then.
    if (side > 8) return false;
    placeSide = side < 0 ? -1 : side;
    return true;
}

void BuiltinPlaceSeeing(tvar&, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    int32_t side = 0;
    if (HexOnMap(x, y) && SeeingSide(args.Int(2), side)) world::AddSeeingPlace(side, x, y, args.Int(3), WatchPostTime);
}

void BuiltinRemoveSeeing(tvar&, BuiltinArgs& args) {
    // The script gives x, y, side, while RemoveSeeingPlace takes the side first.
    world::RemoveSeeingPlace(args.Int(2), args.Int(0), args.Int(1));
}

void BuiltinHiddenCamera(tvar&, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    int32_t side = 0;
    // The map test must come before MapCell. A hex without an element can hide no camera, so
    // nothing is placed there.
    if (!HexOnMap(x, y) || world::MapCell(x, y).element == nullptr || !SeeingSide(args.Int(2), side)) return;
    world::AddSeeingPlace(side, x, y, world::UpgradeValue(world::UpgradeEntry::CameraRadius, side), CameraTime);
}

// ---- Areas explored, hidden and shown

void BuiltinRevealFogArea(tvar&, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    const world::tarea* area = world::AreaAt(args.Int(1));
    if (TeamOf(side) < 0 || area == nullptr) return;
    ForEachAreaHex(*area, [side](int32_t x, int32_t y) { world::MarkHexExplored(side, x, y); });
}

// Adds `step` to the team's counter of every hex of the area (a hidden mark also takes the explored bit) and
// counts again: counters a mark keeps below the recount's threshold stay hidden, all others are counted afresh.
void ShiftAreaCounters(int32_t side, int32_t number, int32_t step) {
    // A counter of 3 becomes 3 - 16384 = -16381 under a hidden mark, so TeamSees turns false; the
    // opposite step brings it back to 3 before the recount.
    const int32_t team = TeamOf(side);
    const world::tarea* area = world::AreaAt(number);
    if (team < 0 || area == nullptr) return;
    ForEachAreaHex(*area, [team, step](int32_t x, int32_t y) {
        world::tmapcell& cell = world::MapCell(x, y);
        cell.vision[static_cast<size_t>(team)] += step;
        // Only this team's bit is cleared, so other teams keep what they explored. Showing the
        // area again does not set the bit here.
        if (step < 0) cell.explored &= static_cast<uint8_t>(~world::ExploredBit(team));
    });
    // One recount after the whole area is enough, and it has to follow the loop to take in every
    // shifted counter.
    world::RecomputeVision();
}

void BuiltinHideArea(tvar&, BuiltinArgs& args) {
    ShiftAreaCounters(args.Int(0), args.Int(1), -HiddenMarkStep);
}

void BuiltinShowArea(tvar&, BuiltinArgs& args) {
    ShiftAreaCounters(args.Int(0), args.Int(1), HiddenMarkStep);
}

void BuiltinResetFog(tvar&, BuiltinArgs&) {
    world::ResetVision();
}

// ---- Teams and the fog itself

void BuiltinGetSideFog(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0);
    set_var_int(result, side >= 1 && side <= 8 ? world::SideTeam[side] : 0);
}

void BuiltinChangeSideFog(tvar&, BuiltinArgs& args) {
    const int32_t side = args.Int(0), team = args.Int(1);
    // The range test protects the SideTeam index, and a side already in that team returns early,
    // sparing the redraw and the recount.
    if (side < 1 || side > 8 || team < 1 || team > 8 || world::SideTeam[side] == team) return;
    world::SideTeam[side] = team;
    if (side == world::PlayerSide) {
        // The viewer must be switched before RedrawMapForViewer, which marks the hexes as the
        // viewing side sees them.
        world::ViewingSide = static_cast<uint8_t>(team);
        world::WorldHooks& hooks = world::CurrentWorldHooks();
        hooks.ClearFogObjects();
        RedrawMapForViewer();
        hooks.ClearSelection();
        world::GameScreenRefreshRequest = true;
    }
    // Counters are kept by team, so a recount is due whichever side moved, not just the player's.
    world::RecomputeVision();
}

constexpr uint8_t RevealWholeMap = 2;

void BuiltinFogOff(tvar&, BuiltinArgs& args) {
    // Any nonzero argument reveals the map, so 1 and 7 both store 2, and a repeated call with
    // either finds nothing to change.
    const uint8_t reveal = args.Int(0) != 0 ? RevealWholeMap : 0;
    if (world::RevealAll == reveal) return;
    world::RevealAll = reveal;
    world::CurrentWorldHooks().ClearFogObjects();
    RedrawMapForViewer();
    world::GameScreenRefreshRequest = true;
    world::InfoRefreshPending = true;
}

// ---- Map areas and hexes

constexpr int32_t MaxAreaColour = 10;

void BuiltinSetAreaMapShow(tvar&, BuiltinArgs& args) {
    const int32_t number = args.Int(0), colour = args.Int(1);
    world::tarea* area = world::AreaAt(number);
    // Colours 0 to 10 are accepted, 10 included; 11 leaves the area as it was. The bound also
    // keeps the narrowing to a byte lossless.
    if (area == nullptr || colour < 0 || colour > MaxAreaColour) return;
    area->shownColour = static_cast<uint8_t>(colour);
    world::PaintAreaOnMap(number, true);
}

void BuiltinMoveAreaXY(tvar&, BuiltinArgs& args) {
    const int32_t number = args.Int(0);
    world::tarea* area = world::AreaAt(number);
    if (area == nullptr) return;
    // Only the corner of the box moves. Width, height and bitmap stay, so the shape is kept, and
    // the bounds derived from the position are computed anew afterwards.
    area->hexes.x0 = args.Int(1);
    area->hexes.y0 = args.Int(2);
    world::ComputeAreaBounds(number);
}

void BuiltinValidHex(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    int32_t answer = 0;
    // The answer is 0 off the map, 1 for an invalid hex on it and 2 for a usable one; IsInvalidHex
    // is asked only about hexes on the map.
    if (HexOnMap(x, y)) answer = world::IsInvalidHex(x, y) ? 1 : 2;
    set_var_int(result, answer);
}

struct VisionRow {
    int32_t id;
    BuiltinHandler handler;
};

// Each row pairs the built-in's number with its handler; a new row is installed without further
// code.
constexpr VisionRow VisionBuiltins[] = {
    {244, BuiltinHiddenCamera},  {292, BuiltinSee},
    {293, BuiltinSeeXY},         {294, BuiltinSeeArea},
    {330, BuiltinPlaceSeeing},   {331, BuiltinRemoveSeeing},
    {332, BuiltinRevealFogArea}, {333, BuiltinHideArea},
    {334, BuiltinShowArea},      {335, BuiltinResetFog},
    {342, BuiltinGetSideFog},    {343, BuiltinChangeSideFog},
    {344, BuiltinFogOff},        {424, BuiltinSetAreaMapShow},
    {425, BuiltinMoveAreaXY},    {452, BuiltinSeeGreyArea},
    {488, BuiltinValidHex},
};

}  // namespace

void RedrawMapForViewer() {
    world::MarkAllHexesForRedraw();
    world::RememberAllGround();
}

void InstallVisionBuiltins() {
    for (const VisionRow& row : VisionBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
