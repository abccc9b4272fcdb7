#include "world/sight.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/text_table.h"
#include "world/game_state.h"
#include "world/ground_memory.h"
#include "world/helpers.h"
#include "world/hex_fog.h"
#include "world/hex_summaries.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/placement_seams.h"
#include "world/seeing_places.h"
#include "world/side_relations.h"
#include "world/target_candidates.h"
#include "world/vision_tables.h"
#include "world/world_hooks.h"

namespace world {

namespace {

constexpr bool IsVisionTeam(int32_t side) {
    return side >= 0 && side <= 8;
}

// Distance the sweep gives a hex beyond the distance table: out of every range.
constexpr int32_t SweepFarDistance = 65535;

constexpr int32_t CrateCallOut = 26;
constexpr int32_t EnemyCallOut = 27;
constexpr int32_t OilFoundCallOut = 24;
constexpr int32_t AlduriumFoundCallOut = 25;
constexpr int32_t CrateSpottedText = 381;
constexpr int32_t DepositFoundText = 382;
constexpr int32_t DepositHintMs = 30000;
constexpr int32_t SightLogKind = 2;

// Whether a moving object counts the hex for its seen count: while between hexes a one-hex object counts only its
// own hex, and a large chassis not the three hexes on the side it is leaving.
bool CountsHexForSeen(const tmapobject& o, int32_t x, int32_t y) {
    if (!o.betweenHexes) return true;
    if (o.unitSize == 1) return o.x == x && o.y == y;
    if (o.unitSize == 3 || o.unitSize == 4) {
        for (int32_t i = 2; i <= 4; ++i) {
            const auto d = static_cast<size_t>(PositiveMod(o.moveDir + i, 6));
            if (o.x + HexDx[d] == x && o.y + HexDy[d] == y) return false;
        }
    }
    return true;
}

void CallOutNearest(int32_t x, int32_t y, int32_t code) {
    if (tmapobject* h = NearestHumanOfSide(x, y, PlayerSide)) CurrentWorldHooks().SayExclamation(6, h, code, 0, 0);
}

bool IsInsideContainer(const tmapobject& o) {
    const auto* h = As<tclovek>(&o);
    return h != nullptr && h->container;
}

// The humans outside containers, the vehicles and the buildings on the map: the objects whose sight the recounts
// give back.
bool IsRecountedViewer(const tmapobject& o) {
    if (!o.placed) return false;
    if (o.kind == ObjectKind::Human) return !IsInsideContainer(o);
    return o.kind == ObjectKind::Vehicle || o.kind == ObjectKind::Building;
}

// The value a hex at distance dist with the viewer dh levels above it gets.
int32_t SweepValue(int32_t full, int32_t part, int32_t nearUnits, int32_t rangeUnits, int32_t dh, int32_t dist) {
    if (nearUnits + 12 * dh + 15 >= dist) return full;
    if (rangeUnits + 24 * dh + 30 < dist) return 0;
    return part;
}

void DiscoverDeposit(tmapobject* viewer, int32_t x, int32_t y, int32_t k, int32_t side) {
    const tmapcell& cell = MapCell(x, y);
    if (cell.markerIndex == 0 || cell.markerIndex > MapMarkerList.count) return;
    MapMarker& marker = MapMarkerList.entries[cell.markerIndex];
    const int32_t m = marker.kind;
    if (m <= 0 || m > k || marker.visible[side] != 0) return;
    if (const auto* b = As<tbuilding>(cell.occupant)) {
        if (SideTeam[b->side] != side) return;
        const int32_t kind = BuildingKindOf(b->buildingType);
        if (kind == BuildingKind::OilMine || kind == BuildingKind::AlduriteMine) return;
    }
    marker.visible[side] = 1;
    if (viewer == nullptr || viewer->side != PlayerSide) return;
    CurrentWorldHooks().SayExclamation(6, viewer, m == 1 ? OilFoundCallOut : AlduriumFoundCallOut, 0, 0);
    const std::u16string text = core::GetText(DepositFoundText);
    if (CurrentTick > 0) CurrentWorldHooks().AddHint(text, DepositHintMs, 2, x, y);
    AddLogMessage(nullptr, text, SightLogKind, LogJump::ToHex, x, y);
}

void ApplySightAt(tmapobject& object, int32_t x, int32_t y, bool add) {
    const int32_t a = object.sight;
    if (a == -1 || object.side > 8) return;
    int32_t k = 0;
    if (add && object.kind == ObjectKind::Human) {
        const auto* h = As<tclovek>(&object);
        if (h != nullptr && h->humanClass == HumanClass::Scientist) k = SideHasTechnology(object.side, 20) ? 2 : 1;
    }
    const int32_t sign = add ? 1 : -1;
    SightSweep(&object, x, y, k, sign * StrongSight, sign * WeakSight, SideTeam[object.side], a, (2 * a + 2) / 3);
}

}  // namespace

void AddVisionAt(int32_t x, int32_t y, int32_t side, int32_t delta) {
    if (!IsVisionTeam(side) || !IsHexOnMap(x, y)) return;
    tmapcell& cell = MapCell(x, y);
    tmapobject* o = cell.occupant;
    const int32_t old = cell.vision[static_cast<size_t>(side)];
    const bool wasSeen = o != nullptr && o->concealment < old;
    const int32_t now = old + delta;
    cell.vision[static_cast<size_t>(side)] = now;
    if (now >= 0) cell.explored |= ExploredBit(side);
    bool hadFogObjects = false;
    if (side == ViewingSide && RevealAll == 0) {
        if (now > 0 && old <= 0) {
            SetHexFog(x, y, FogSeenRedraw);
            hadFogObjects = cell.fogObject != 0;
            CurrentWorldHooks().ForgetFogObjectsAt(x, y);
            RefreshHexGroundMemory(x, y);
        } else if (now == 0) {
            SetHexFog(x, y, FogExploredRedraw);
            CurrentWorldHooks().RefreshSpotsAt(x, y);
            RefreshHexGroundMemory(x, y);
        }
    }
    const int32_t change = static_cast<int32_t>(o != nullptr && o->concealment < now) - static_cast<int32_t>(wasSeen);
    if (change != 0) UpdateSeenCount(side, x, y, hadFogObjects, change);
    if (now >= 1) cell.lastSeenKind[static_cast<size_t>(side)] = o != nullptr ? o->kind : 0;
}

void UpdateSeenCount(int32_t side, int32_t x, int32_t y, bool hadFogObjects, int32_t change) {
    if (!IsVisionTeam(side) || !IsHexOnMap(x, y)) return;
    tmapobject* o = MapCell(x, y).occupant;
    if (o == nullptr || !CountsHexForSeen(*o, x, y)) return;
    uint8_t& count = o->seenBy[side];
    const int32_t before = count;
    count = static_cast<uint8_t>(before + change);
    if (before == 0 && count != 0) NoteCandidateChange();
    if (side != ViewingSide || RevealAll != 0) return;
    if (count != 0 && before != 0) return;
    const bool seen = count != 0;
    switch (o->kind) {
        case ObjectKind::Human:
        case ObjectKind::Vehicle:
            if (seen && o->side != PlayerSide && o->x == x && o->y == y && IsEnemyOfSide(PlayerSide, o) &&
                IsPlayerTeamSide(side) && IsOperational(o)) {
                CallOutNearest(x, y, EnemyCallOut);
            }
            break;
        case ObjectKind::Building:
            if (seen) {
                CurrentWorldHooks().ForgetFogObjectsUnder(o);
            } else {
                CurrentWorldHooks().RememberFogBuilding(*As<tbuilding>(o));
            }
            break;
        case ObjectKind::Crate:
            if (!seen) {
                CurrentWorldHooks().RememberFogCrate(*o);
            } else if (!hadFogObjects && IsPlayerTeamSide(side) && o->material != Material::Artefact) {
                CallOutNearest(x, y, CrateCallOut);
                AddLogMessage(nullptr, core::GetText(CrateSpottedText), SightLogKind, LogJump::ToHex, x, y);
            }
            break;
        default: break;
    }
}

namespace {

// What a sweep from a hex reaches, apart from the values it adds: the hexes it adds vision to (at the near value or
// the far one) and those where a scientist's sweep may find a deposit, in the order the sweep meets them. It depends
// on the hexes' heights, elements and buildings only, so a sweep kept under the hex summaries' revision serves every
// later sweep with the same start, range, near radius and shadows until something there changes: a unit's removal
// takes back the sight its placement gave without sweeping again. Derived scratch, not game state.
struct SweepSpot {
    int16_t x;
    int16_t y;
    uint8_t what;  // SpotNear or SpotFar (the value it gets), SpotSeen, SpotFinds
};
constexpr uint8_t SpotNear = 1;
constexpr uint8_t SpotFar = 2;
constexpr uint8_t SpotSeen = 4;
constexpr uint8_t SpotFinds = 8;

struct KeptSweep {
    bool valid = false;
    bool noShadow = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t range = 0;
    int32_t near = 0;
    uint64_t revision = 0;
    uint64_t lastUse = 0;
    std::vector<SweepSpot> spots;
};
// Two per object number (a unit between two hexes sees from both), and one for the sweeps of no object: a new sweep
// takes the place of the one used longer ago, and its storage, so that a unit stepping on sweeps into the storage it
// took back its last sight with.
constexpr size_t KeptSweepWays = 2;
std::vector<KeptSweep> keptSweeps;
uint64_t sweepUses = 0;

void RecordSweep(int32_t x, int32_t y, int32_t range, int32_t near, bool noShadow, std::vector<SweepSpot>& spots) {
    spots.clear();
    const int32_t rangeUnits = 86 * range;
    const int32_t nearUnits = 86 * near;
    const int32_t h0 = MapCell(x, y).heightLevel;
    const int32_t eye = h0 + 8;
    std::array<int8_t, RingAngles> line;
    line.fill(-128);
    for (int32_t ring = 1; ring <= MaxRing; ++ring) {
        bool productive = false;
        WalkRing(x, y, ring, [&](int32_t hx, int32_t hy, int32_t s, int32_t step) {
            if (!IsHexOnMap(hx, hy)) return;
            const tmapcell& cell = MapCell(hx, hy);
            const int32_t dx = hx - x;
            const int32_t dy = hy - y;
            const int32_t dist = InSightTable(dx, dy) ? SightDistance(dx, dy) : SweepFarDistance;
            bool visible = true;
            if (!noShadow) {
                const int32_t top = std::max(cell.heightLevel, cell.topLevel);
                int32_t own = 0;
                if ((ring > 2 && cell.element != nullptr && IsObstacleElement(cell.element)) ||
                    (cell.occupant != nullptr && IsObstacleBuilding(cell.occupant))) {
                    own = 127;
                } else {
                    own = std::clamp(DivideByDistance((cell.heightLevel - eye) * 1000, dist), -128, 127);
                }
                int32_t low = 127;
                const int32_t first =
                    RingAngleFirst[static_cast<size_t>(ring)][static_cast<size_t>(s)][static_cast<size_t>(step)];
                const int32_t last =
                    RingAngleLast[static_cast<size_t>(ring)][static_cast<size_t>(s)][static_cast<size_t>(step)];
                ForEachRingAngle(first, last, [&](int32_t a) {
                    int8_t& slot = line[static_cast<size_t>(a)];
                    low = std::min<int32_t>(low, slot);
                    slot = static_cast<int8_t>(std::max<int32_t>(slot, own));
                });
                // The hex's top seen over the horizon: its slope (top - h0) * 1000 / dist above the lowest.
                visible = BelowQuotient(low, (top - h0) * 1000, dist);
            }
            const int32_t dh = std::max(h0 - cell.heightLevel, 0);
            const int32_t value = SweepValue(SpotNear, SpotFar, nearUnits, rangeUnits, dh, dist);
            if (value == 0) return;
            auto what = static_cast<uint8_t>(value);
            if (visible) {
                what |= SpotSeen;
                productive = true;
            }
            if (visible || As<tbuilding>(cell.occupant) != nullptr) what |= SpotFinds;
            if ((what & (SpotSeen | SpotFinds)) != 0)
                spots.push_back({static_cast<int16_t>(hx), static_cast<int16_t>(hy), what});
        });
        if (!productive) break;
    }
}

// The spots of the sweep of the object (nil: none) from (x, y) on the map: kept ones while they still hold, else a
// new record.
const std::vector<SweepSpot>& SweepSpotsFrom(const tmapobject* object, int32_t x, int32_t y, int32_t range,
                                             int32_t near, bool noShadow) {
    if (keptSweeps.empty()) keptSweeps.resize(KeptSweepWays * (ObjectTableSize + 1));
    const int32_t number = object != nullptr && object->id >= 1 && object->id <= ObjectTableSize ? object->id : 0;
    KeptSweep* ways = &keptSweeps[KeptSweepWays * static_cast<size_t>(number)];
    const uint64_t revision = HexSummaryRevision();
    ++sweepUses;
    KeptSweep* older = &ways[0];
    for (size_t w = 0; w < KeptSweepWays; ++w) {
        KeptSweep& kept = ways[w];
        if (kept.valid && kept.revision == revision && kept.x == x && kept.y == y && kept.range == range &&
            kept.near == near && kept.noShadow == noShadow) {
            kept.lastUse = sweepUses;
            return kept.spots;
        }
        if (kept.lastUse < older->lastUse) older = &kept;
    }
    KeptSweep& kept = *older;
    RecordSweep(x, y, range, near, noShadow, kept.spots);
    kept.valid = true;
    kept.revision = revision;
    kept.lastUse = sweepUses;
    kept.x = x;
    kept.y = y;
    kept.range = range;
    kept.near = near;
    kept.noShadow = noShadow;
    return kept.spots;
}

}  // namespace

void SightSweep(tmapobject* object, int32_t x, int32_t y, int32_t k, int32_t full, int32_t part, int32_t side,
                int32_t range, int32_t near) {
    if (!IsVisionTeam(side) || !IsHexOnMap(x, y)) return;
    const bool noShadow = range < -1;
    // A range past every distance a sweep measures sees as far as any larger one, so a range from a script or a file
    // is cut there before it is scaled to distance units.
    constexpr int64_t farthestRange = SweepFarDistance / 86 + 1;
    range = static_cast<int32_t>(std::min(std::abs(int64_t{range}), farthestRange));
    near = static_cast<int32_t>(std::min(std::abs(int64_t{near}), farthestRange));
    AddVisionAt(x, y, side, full);
    for (const SweepSpot& spot : SweepSpotsFrom(object, x, y, range, near, noShadow)) {
        const int32_t value = (spot.what & SpotNear) != 0 ? full : part;
        if ((spot.what & SpotSeen) != 0) AddVisionAt(spot.x, spot.y, side, value);
        if (k > 0 && value > 0 && (spot.what & SpotFinds) != 0) DiscoverDeposit(object, spot.x, spot.y, k, side);
    }
}

void ForgetSightSweeps() {
    for (KeptSweep& kept : keptSweeps) kept.valid = false;
}

int32_t CheckKeptSightSweeps() {
    int32_t checked = 0;
    std::vector<SweepSpot> fresh;
    for (const KeptSweep& kept : keptSweeps) {
        if (!kept.valid || kept.revision != HexSummaryRevision()) continue;
        RecordSweep(kept.x, kept.y, kept.range, kept.near, kept.noShadow, fresh);
        const auto same = [](const SweepSpot& a, const SweepSpot& b) {
            return a.x == b.x && a.y == b.y && a.what == b.what;
        };
        if (!std::equal(fresh.begin(), fresh.end(), kept.spots.begin(), kept.spots.end(), same)) return -1;
        ++checked;
    }
    return checked;
}

void SightDisc(int32_t x, int32_t y, int32_t r, int32_t value, int32_t side) {
    if (!IsVisionTeam(side)) return;
    AddVisionAt(x, y, side, value);
    // No two hexes of a map lie farther apart than its widest row and its rows together, so a ring beyond that
    // holds none of the map's hexes; a radius from a file or a script ends there instead of running on for ever.
    const int32_t farthestRing = CellsPerRow + MaxMapRows;
    for (int32_t ring = 1; ring <= std::min(r, farthestRing); ++ring) {
        WalkRing(x, y, ring, [&](int32_t hx, int32_t hy, int32_t, int32_t) { AddVisionAt(hx, hy, side, value); });
    }
}

void ApplyObjectSight(tmapobject& object, bool add) {
    ApplySightAt(object, object.x, object.y, add);
}

void ApplyMovingObjectSight(tmapobject& object, bool add) {
    ApplySightAt(object, object.x, object.y, add);
    if (object.betweenHexes) ApplySightAt(object, object.prevX, object.prevY, add);
}

void RefreshViewersAround(tmapobject* except, int32_t x, int32_t y, bool add, int32_t extra) {
    for (tmapobject& o : TableObjects()) {
        if (&o == except || !o.placed || o.sight <= 0 || IsInsideContainer(o)) continue;
        if (HexDistance(o.x, o.y, x, y) >= extra + 30 || !CanSeeHex(o, x, y, extra)) continue;
        if (o.kind == ObjectKind::Building) {
            RemoveObjectFromMap(o, !add);
            PlaceObjectOnMap(o, add);
        } else {
            ApplyMovingObjectSight(o, add);
        }
    }
}

void RefreshScientistSight(int32_t side) {
    for (tmapobject& o : TableObjects()) {
        const auto* h = As<tclovek>(&o);
        if (h == nullptr || !o.placed || h->container || h->humanClass != HumanClass::Scientist) continue;
        if (side > 0 && o.side != side) continue;
        ApplyMovingObjectSight(o, false);
        ApplyMovingObjectSight(o, true);
    }
}

void ResetVision() {
    if (MapGrid == nullptr) return;
    ForEachHex(*MapGrid, [](int32_t x, int32_t y) {
        tmapcell& c = MapCell(x, y);
        c.explored = 0;
        c.vision.fill(0);
        c.lastSeenKind.fill(255);
    });
    for (tmapobject& o : TableObjects()) {
        if (!IsRecountedViewer(o)) continue;
        RemoveMovingObject(o, false);
        PlaceMovingObject(o, true);
    }
    CurrentWorldHooks().ClearFogObjects();
    MarkAllHexesForRedraw();
}

void RecomputeVision() {
    if (MapGrid == nullptr) return;
    ForEachHex(*MapGrid, [](int32_t x, int32_t y) {
        for (int32_t& v : MapCell(x, y).vision) v = v < PermanentMarkBelow ? PermanentMark : 0;
    });
    for (tmapobject& o : TableObjects()) {
        if (o.placed) o.seenBy.Fill(0);
    }
    for (tmapobject* o : OffTableObjects()) o->seenBy.Fill(0);
    for (tmapobject& o : TableObjects()) {
        if (!IsRecountedViewer(o)) continue;
        RemoveMovingObject(o, false);
        PlaceMovingObject(o, true);
        if (o.betweenHexes && IsHexOnMap(o.prevX, o.prevY)) MapCell(o.prevX, o.prevY).drawBits &= ~uint8_t{3};
    }
    ApplyAllSeeingPlaces();
    MarkAllHexesForRedraw();
}

void MarkAllHexesForRedraw() {
    if (MapGrid == nullptr) return;
    ForEachHex(*MapGrid, [](int32_t x, int32_t y) {
        const tmapcell& c = MapCell(x, y);
        uint8_t state = FogUnexploredRedraw;
        if (IsVisionTeam(ViewingSide) && c.vision[ViewingSide] >= 1) {
            state = FogSeenRedraw;
        } else if ((c.explored & ExploredBit(ViewingSide)) != 0) {
            state = FogExploredRedraw;
        }
        SetHexFog(x, y, state);
    });
}

void MarkHexExplored(int32_t side, int32_t x, int32_t y) {
    if (!IsVisionTeam(side) || !IsHexOnMap(x, y)) return;
    const int32_t team = SideTeam[side];
    if (!IsVisionTeam(team)) return;
    tmapcell& cell = MapCell(x, y);
    const uint8_t bit = ExploredBit(team);
    if ((cell.explored & bit) != 0) return;
    cell.explored |= bit;
    if (team != ViewingSide) return;
    SetHexFog(x, y, FogExploredRedraw);
    RefreshHexGroundMemory(x, y);
    if (auto* b = As<tbuilding>(cell.occupant); b != nullptr && b->seenBy[ViewingSide] == 0 && RevealAll == 0) {
        CurrentWorldHooks().RememberFogBuildingAt(*b);
    }
}

bool PlayerTeamSees(const tmapobject& object) {
    return PlayerSide < SideCount && object.seenBy[PlayerSide] != 0;
}

}  // namespace world
