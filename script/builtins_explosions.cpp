/*
 * Script handlers for blasts, mines, contamination and teleports. The aldurite rocket works in
 * steps: one handler marks the present objects in AlduriteRocketTargets, then a script calls the
 * blast with growing ring numbers, and each call hits the marked objects the front has reached and
 * changes the terrain. Strikes and contaminations are only put on the simulation's delayed event
 * list here and take effect later. Mines are entries of the shared map marker list, addressed by
 * position from 1, so 0 can mean none. Handlers check the hex before they act and report a refusal
 * as false.
 */
#include "script/builtins_explosions.h"

#include <algorithm>
#include <cstdlib>

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/script_events.h"
#include "simulation/damage.h"
#include "simulation/delayed_events.h"
#include "simulation/explosions.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/hex_summaries.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/mines.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/vision_tables.h"
#include "world/world_hooks.h"

namespace zorl {

// All zero until BuiltinPrepareAlduriteRocket runs, so a blast without that call changes terrain
// but hits no object.
std::array<uint8_t, world::ObjectTableSize + 1> AlduriteRocketTargets{};

namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// ---- The aldurite rocket

// Map units of one ring of the blast: three hexes.
constexpr int32_t RocketRingWidth = 3 * 86;
// Also fixes the size of the blast tables, which have one more entry because rings count from 1.
constexpr int32_t RocketRings = 10;
// What the blast does at each ring 1..10 (index 0 unused): -1 removes the object, any other v deals v x 10.
constexpr int32_t Removed = -1;
// A human hit at ring 3 takes 100 x 10 = 1000 damage, one hit at ring 10 takes 200; at rings 1 and
// 2 the human is removed.
constexpr std::array<int32_t, RocketRings + 1> HumanBlast{0, Removed, Removed, 100, 100, 90, 80, 70, 60, 40, 20};
constexpr std::array<int32_t, RocketRings + 1> VehicleBlast{0, Removed, 100, 95, 90, 80, 60, 45, 25, 5, 0};
constexpr std::array<int32_t, RocketRings + 1> BuildingBlast{0, Removed, Removed, 100, 90, 75, 55, 35, 15, 0, 0};
// The ground at each ring: grass taken, relief set and what becomes of an element (2 destroyed, 1 burnt, 0 kept).
constexpr std::array<int32_t, RocketRings + 1> BlastGrass{0, 150, 100, 67, 44, 30, 20, 13, 9, 6, 4};
constexpr std::array<int32_t, RocketRings + 1> BlastRelief{0, 400, 360, 320, 280, 240, 200, 160, 120, 80, 40};
// Elements are destroyed at rings 1 and 2, burnt at 3 to 7 and left alone at 8 to 10.
constexpr std::array<int32_t, RocketRings + 1> BlastOnElement{0, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0};
constexpr int32_t DestroyElement = 2;
constexpr int32_t BurnElement = 1;

void BuiltinPrepareAlduriteRocket(tvar&, BuiltinArgs&) {
    // Every flag is written again, so marks left from an earlier rocket are lost. Objects that are
    // not placed are marked too and can be hit if they are placed by the time the front arrives.
    AlduriteRocketTargets[0] = 0;
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) AlduriteRocketTargets[n] = ObjectOfNumber(n) != nullptr;
}

// The blast's value for the object at the ring: none (nothing happens) for a crate.
const std::array<int32_t, RocketRings + 1>* BlastTableOf(const tmapobject& object) {
    if (world::As<tclovek>(&object) != nullptr) return &HumanBlast;
    if (world::As<tvehicle>(&object) != nullptr) return &VehicleBlast;
    if (world::As<tbuilding>(&object) != nullptr) return &BuildingBlast;
    return nullptr;
}

// The value is taken for the ring of this call, not for the object's own distance. With calls 1,
// 2, 3 and so on the two agree; a script that starts at ring 5 deals the ring 5 value to
// everything nearer as well.
void RocketDamage(int32_t x, int32_t y, int32_t ring) {
    if (ring < 1 || ring > RocketRings) return;
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) {
        if (AlduriteRocketTargets[n] == 0) continue;
        tmapobject* object = ObjectOfNumber(n);
        // The flag stays set here, so an object that is off the map for now can still be hit by a
        // later ring.
        if (object == nullptr || !object->placed) continue;
        // With a ring width of 258, a distance of 600 gives 600 / 258 + 1 = 3: the object is
        // skipped at rings 1 and 2 and hit at ring 3.
        if (world::HexDeltaLength(object->x - x, object->y - y) / RocketRingWidth + 1 > ring) continue;
        // Cleared before the table lookup, so a crate is also used up and not examined again at
        // later rings.
        AlduriteRocketTargets[n] = 0;
        const auto* table = BlastTableOf(*object);
        if (table == nullptr) continue;
        const int32_t value = (*table)[static_cast<size_t>(ring)];
        if (value == Removed) {
            world::RemoveGameObject(*object, true);
        } else {
            sim::DamageObject(*object, value * 10, 0, false);
        }
    }
}

// The burnt set of an element's set; the set itself when it does not burn.
int32_t BurntSet(int32_t set) {
    // The burnt sets 30 to 34 have no case of their own and come back unchanged, so burning an
    // element a second time does nothing.
    switch (set) {
        case 2: return 33;
        case 3: return 34;
        case 27: return 30;
        case 28: return 31;
        case 29: return 32;
        default: return set;
    }
}

void BlastElement(int32_t hx, int32_t hy, int32_t effect) {
    world::tenvelement* element = world::MapCell(hx, hy).element;
    if (element == nullptr) return;
    if (effect == DestroyElement) {
        world::DestroyEnvironmentAt(hx, hy);
    } else if (effect == BurnElement) {
        const int32_t burnt = BurntSet(element->set);
        // Nothing changed, so the content change and the sprite loading are skipped.
        if (burnt == element->set) return;
        // Set before the hook is called, because the hook receives the element and loads sprites
        // for what it now is. The variant number is kept.
        element->set = static_cast<uint8_t>(burnt);
        world::NoteHexContentChange();
        world::CurrentWorldHooks().LoadEnvironmentSprites(*element);
    }
}

// The hex rings around the centre, each walked from its hex in direction 4; a hex ring counts as in range while one
// of its hexes lies within the blast's ten rings.
void RocketTerrain(int32_t x, int32_t y, int32_t ring) {
    // k counts single hex rings of the walk, while d below counts blast rings three hexes wide;
    // only d is used to read the tables.
    for (int32_t k = 1; k <= world::MaxSightOffset; ++k) {
        bool inRange = false;
        world::WalkRing(x, y, k, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            if (world::IsOutOfMap(hx, hy)) return;
            // A hex 7 hexes away gives 7 / 3 + 1 = 3 and so belongs to blast ring 3.
            const int32_t d = world::SightDistance(hx - x, hy - y) / 3 / sim::MapUnitsPerHex + 1;
            // Must come before the table reads, which end at index 10.
            if (d > RocketRings) return;
            inRange = true;
            const auto at = static_cast<size_t>(d);
            // Grass and relief change only where the front is now, so each ring should be called
            // once: a repeated ring takes its grass a second time.
            if (d == ring) {
                world::ReduceHexGrass(hx, hy, BlastGrass[at]);
                world::SetHexNodesRelief(hx, hy, BlastRelief[at]);
            }
            // Not tied to the current ring: every call treats all elements in range, so they are
            // already destroyed or burnt at the first call. Repeats leave burnt ones as they are.
            BlastElement(hx, hy, BlastOnElement[at]);
        });
        // Hexes off the map do not count as in range, so the walk also ends at a ring that lies
        // wholly outside.
        if (!inRange) return;
    }
}

// A ring outside 1..10 lies beyond the tables: no object is touched and no hex has its ground changed, the
// elements in range still get the effect of their own distance.
void BuiltinAlduriteRocket(tvar& result, BuiltinArgs& args) {
    // Objects are hit before the terrain changes. The fourth argument is handed back as the
    // result.
    const int32_t x = args.Int(0), y = args.Int(1), ring = args.Int(2);
    RocketDamage(x, y, ring);
    RocketTerrain(x, y, ring);
    copy_var(result, args.Value(3));
}

// The explosion effects' kinds (the effect takes its kind fourth: corner, kind, mode, frame, fog switch).
constexpr int32_t MineExplosionKind = 5;
constexpr int32_t AlduriteHitKind = 7;

void BuiltinAlduriteExplosion(tvar&, BuiltinArgs& args) {
    sim::CurrentSimHooks().AddExplosion(args.Int(0), args.Int(1), 6, AlduriteHitKind, 1, 0, 0);
}

// ---- Strikes and contaminations scheduled

constexpr uint8_t RocketStrikeKind = 24;
constexpr uint8_t ContaminationKind = 20;
constexpr uint8_t ArtefactContaminationKind = 25;
constexpr uint8_t ExplosionKind = 13;
constexpr uint8_t OnTheHex = 6;
constexpr int32_t ContaminationTime = 6000;
constexpr int32_t ContaminationUpgrade = 25;
constexpr int32_t DepositContaminatedEvent = 11;

void BuiltinSendAlduriteRocket(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    // Only schedules the strike, with a delay of 125; true means that the hex is on the map, not
    // that anything has been hit yet.
    if (onMap) sim::ScheduleObjectEvent(125, RocketStrikeKind, nullptr, {2000, 20000, 17000}, x, y, 0);
    set_var_bool(result, onMap);
}

void BuiltinMineExplosion(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    // The effect and the damage come at once, and no mine is looked up in the marker list. A third
    // argument other than 0 schedules a further explosion on the hex with a delay of 1.
    if (onMap) {
        sim::CurrentSimHooks().AddExplosion(x, y, 6, MineExplosionKind, 0, 0, 1);
        sim::ExplosionDamage(nullptr, x, y);
        if (args.Int(2) != 0) sim::ScheduleExplosion(1, ExplosionKind, nullptr, {1000, 1000, 1000}, x, y, OnTheHex);
    }
    set_var_bool(result, onMap);
}

void BuiltinArtContamination(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    if (onMap) {
        // The argument is a percentage of 6000: 50 gives 3000. The product is formed in 64 bits
        // because 400000 x 6000 would already overflow 32.
        const auto due = static_cast<int32_t>(int64_t{args.Int(2)} * 6000 / 100);
        sim::ScheduleObjectEvent(due, ArtefactContaminationKind, nullptr, {2000, 2000, 0}, x, y, 0);
    }
    set_var_bool(result, onMap);
}

bool MarkerAt(int32_t x, int32_t y, int32_t kind) {
    // The second bound keeps the index inside the array whatever the count says; the other walks
    // of the marker list do the same.
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        const world::MapMarker& m = world::MapMarkerList.entries[n];
        if (m.x == x && m.y == y && m.kind == kind) return true;
    }
    return false;
}

// Events already done are passed over, so a source can be contaminated again afterwards. Artefact
// contaminations have another kind and do not block this one.
bool ContaminationPending(int32_t x, int32_t y) {
    for (const sim::DelayedEvent* e = sim::DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        if (e->kind == ContaminationKind && !e->done && e->x == x && e->y == y) return true;
    }
    return false;
}

void BuiltinContaminate(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0), x = args.Int(1), y = args.Int(2);
    // Refused unless the side is valid and the hex is on the map, holds an aldurium source and has
    // no contamination waiting.
    if (!world::IsSideNumber(side) || !HexOnMap(x, y) || !MarkerAt(x, y, world::MarkerKind::AlduriumSource) ||
        ContaminationPending(x, y)) {
        set_var_bool(result, false);
        return;
    }
    // Multiplied before dividing to keep the fraction: an upgrade value of 125 gives 1250 / 100 =
    // 12, where dividing first would give 10.
    const int32_t strength = 10 * world::UpgradeValue(ContaminationUpgrade, side) / 100;
    sim::ScheduleObjectEvent(ContaminationTime, ContaminationKind, nullptr, {strength, strength, 0}, x, y, 0);
    // Raised when the contamination is scheduled, not when it takes effect.
    ZORL_raise_event3(DepositContaminatedEvent, 0, x, y);
    set_var_bool(result, true);
}

// ---- Mines and charges

constexpr int32_t LongestFuse = 100;

// Calls f(entry) for every mine of the list lying at (x, y).
template <class F>
void ForEachMineAt(int32_t x, int32_t y, F&& f) {
    // f receives the entry itself and may edit it in place; it should not add or remove entries,
    // since the walk continues by position.
    for (int32_t n = 1; n <= world::MapMarkerList.count && n <= world::MaxMapMarkers; ++n) {
        world::MapMarker& m = world::MapMarkerList.entries[n];
        if (world::IsMineMarker(m) && m.x == x && m.y == y) f(m);
    }
}

// A hex off the map is refused like a full list: no charge there could ever be reached or go off on the map.
void BuiltinPlaceMine(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1), side = args.Int(2);
    // The sign is dropped and the length capped at 100. Widening to 64 bits first keeps the
    // absolute value defined even for the smallest 32-bit number.
    const int64_t fuse = std::min<int64_t>(std::llabs(int64_t{args.Int(3)}), LongestFuse);
    bool added = false;
    if (HexOnMap(x, y)) {
        // A fuse is passed as 256 - fuse: -30 becomes 30 and then 226, 250 is capped to 100 and
        // gives 156. The value thus stays within 156..255, and a fuse of 0 lays an owned mine
        // instead.
        added =
            fuse != 0 ? world::AddMine(x, y, side, static_cast<int32_t>(256 - fuse)) : world::AddOwnedMine(x, y, side);
    }
    set_var_bool(result, added);
}

// The argument is a position in the marker list. Its bounds are tested first, so the entry is read
// only for a valid position.
void BuiltinLaunchMine(tvar& result, BuiltinArgs& args) {
    const int32_t n = args.Int(0);
    const bool mine = n >= 1 && n <= world::MapMarkerList.count && n <= world::MaxMapMarkers &&
                      world::IsMineMarker(world::MapMarkerList.entries[n]);
    // Launching only sets the kind to 0; the entry keeps its place and the count does not change,
    // so other positions stay valid.
    if (mine) world::MapMarkerList.entries[n].kind = 0;
    set_var_bool(result, mine);
}

void BuiltinLaunchMineAtPos(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1), team = TeamOf(args.Int(2));
    bool launched = false;
    if (team >= 0 && HexOnMap(x, y)) {
        ForEachMineAt(x, y, [&](world::MapMarker& m) {
            // A team can launch only mines it sees; all such mines on the hex go, not just the
            // first.
            if (m.visible[team] == 0) return;
            m.kind = 0;
            launched = true;
        });
    }
    set_var_bool(result, launched);
}

void BuiltinViewMineAtPos(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1), team = TeamOf(args.Int(2));
    bool seen = false;
    if (team >= 0 && HexOnMap(x, y)) {
        // True also when the team could already see the mine.
        ForEachMineAt(x, y, [&](world::MapMarker& m) {
            m.visible[team] = 1;
            seen = true;
        });
    }
    set_var_bool(result, seen);
}

void BuiltinMineAtPos(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    bool found = false;
    if (HexOnMap(x, y)) ForEachMineAt(x, y, [&](world::MapMarker&) { found = true; });
    set_var_bool(result, found);
}

// The position of the charge the human laid; 0 for anything else.
int32_t ChargeOf(const BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    if (human == nullptr) return 0;
    // The stored position is checked against the list again, because the human's number alone does
    // not prove that a mine still lies there.
    const int32_t n = human->chargeMarker;
    if (n < 1 || n > world::MapMarkerList.count || n > world::MaxMapMarkers) return 0;
    return world::IsMineMarker(world::MapMarkerList.entries[n]) ? n : 0;
}

void BuiltinMineOfUnit(tvar& result, BuiltinArgs& args) {
    const int32_t n = ChargeOf(args);
    if (n == 0) {
        // The result is either false or a hex, so a script has to test it before using it as a
        // position.
        set_var_bool(result, false);
        return;
    }
    const world::MapMarker& m = world::MapMarkerList.entries[n];
    SetResultHex(result, m.x, m.y);
}

void BuiltinRemoveMineOfUnit(tvar& result, BuiltinArgs& args) {
    const int32_t n = ChargeOf(args);
    // The test for 0 comes first, so RemoveMine is called only with the position of a mine.
    set_var_bool(result, n != 0 && world::RemoveMine(n));
}

// ---- Teleports

constexpr int32_t TeleportSound = 1;

void BuiltinTeleportUnit(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = ArgObject(args, 0);
    const int32_t x = args.Int(1), y = args.Int(2);
    const tclovek* human = world::As<tclovek>(unit);
    // Only vehicles and humans outside containers can go; buildings and crates are refused.
    const bool goes = (human != nullptr && !human->container) || world::As<tvehicle>(unit) != nullptr;
    const bool moved = goes && HexOnMap(x, y) && sim::TeleportObject(unit, x, y, args.Int(3));
    // The sound needs both a successful move and the fifth argument.
    if (moved && args.Bool(4)) sim::CurrentSimHooks().PlaySpecialSound(*unit, TeleportSound);
    set_var_bool(result, moved);
}

void BuiltinEffectTeleport(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    if (onMap) sim::CurrentSimHooks().AddWarpEffect(x, y, 1);
    set_var_bool(result, onMap);
}

void BuiltinTeleportExit(tvar& result, BuiltinArgs& args) {
    tbuilding* teleport = ArgObjectOf<tbuilding>(args, 0);
    const int32_t x = args.Int(1), y = args.Int(2);
    if (world::ObjectBuildingKind(teleport) != world::BuildingKind::Teleport || !HexOnMap(x, y)) {
        set_var_bool(result, false);
        return;
    }
    // Exit coordinates of (0, 0) mean that none was set. An earlier exit's marker is removed
    // first, so that the old hex no longer counts as this teleport's exit.
    if (teleport->teleportExitX != 0 || teleport->teleportExitY != 0)
        world::RemoveMapMarker(teleport->teleportExitX, teleport->teleportExitY, world::MarkerKind::TeleportExit);
    const bool added = world::AddMapMarker(x, y, world::MarkerKind::TeleportExit, teleport->side);
    // The building stores the new exit only once its marker exists.
    if (added) {
        teleport->teleportExitX = x;
        teleport->teleportExitY = y;
    }
    set_var_bool(result, added);
}

struct ExplosionRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr ExplosionRow ExplosionBuiltins[] = {
    {243, BuiltinTeleportExit},      {356, BuiltinAlduriteRocket},     {357, BuiltinPrepareAlduriteRocket},
    {358, BuiltinAlduriteExplosion}, {429, BuiltinSendAlduriteRocket}, {453, BuiltinMineExplosion},
    {454, BuiltinPlaceMine},         {455, BuiltinLaunchMine},         {456, BuiltinLaunchMineAtPos},
    {457, BuiltinViewMineAtPos},     {458, BuiltinMineAtPos},          {459, BuiltinMineOfUnit},
    {460, BuiltinRemoveMineOfUnit},  {483, BuiltinTeleportUnit},       {489, BuiltinContaminate},
    {494, BuiltinEffectTeleport},    {495, BuiltinArtContamination},
};

}  // namespace

// Puts each handler under the number in its row; a new built-in needs only a row in the table.
void InstallExplosionBuiltins() {
    for (const ExplosionRow& row : ExplosionBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
