/*
 * Keeps the global marker list as a permanent front part followed by a dynamic tail, which is
 * thrown away and rebuilt from the state of vehicles and buildings. Positions count from 1 and 0
 * means no marker, so hexes and humans can name an entry by its position. Inserting or erasing
 * shifts entries and renumbers those stored positions in the same call. Adding a permanent marker
 * cuts the tail, appends, then rebuilds the tail, so the front part stays unbroken.
 */
#include "world/map_markers.h"

#include <initializer_list>

#include "world/base_seams.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/power.h"

namespace world {

namespace {

// The entries the list really holds, whatever the count says.
int32_t MarkerCount() {
    return Min(Max(MapMarkerList.count, 0), MaxMapMarkers);
}

// Kinds from 128 up turn negative, 155 into -101 and 156 into -100, so one signed comparison tells
// mines from other entries.
int8_t SignedKind(const MapMarker& marker) {
    return static_cast<int8_t>(marker.kind);
}

// Moves every position 1..count kept in the hexes and the humans through the mapping, after the list changed.
template <typename F>
void RenumberMarkerPositions(int32_t oldCount, F&& map) {
    if (MapGrid != nullptr) {
        world::ForEachHex(*MapGrid, [&](int32_t x, int32_t y) {
            tmapcell& cell = MapCell(x, y);
            // 0 and values past oldCount name no entry and stay as they are.
            if (cell.markerIndex >= 1 && cell.markerIndex <= oldCount)
                cell.markerIndex = static_cast<uint8_t>(map(cell.markerIndex));
        });
    }
    for (tmapobject& object : TableObjects()) {
        tclovek* human = As<tclovek>(&object);
        if (human != nullptr && human->chargeMarker >= 1 && human->chargeMarker <= oldCount)
            human->chargeMarker = map(human->chargeMarker);
    }
}

// The nearest source of the kind visible to the side's team (any for -1); see NearestOilSource.
bool NearestSourceOfKind(int32_t& x, int32_t& y, int32_t side, int32_t kind) {
    if (side != -1 && !IsSideNumber(side)) return false;
    const int32_t team = side == -1 ? -1 : SideTeam[side];
    const MapMarker* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (int32_t i = 1; i <= MarkerCount(); ++i) {
        const MapMarker& marker = MapMarkerList.entries[i];
        if (marker.kind != kind) continue;
        // A side whose team number is out of range sees nothing; the range test comes first
        // because team indexes the visible array.
        if (side != -1 && (!IsSideNumber(team) || marker.visible[team] == 0)) continue;
        const int32_t distance = HexDistance(x, y, marker.x, marker.y);
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &marker;
            nearestDistance = distance;
        }
    }
    // x and y are written only past this test, so a failed search leaves the caller's hex alone. A
    // source at distance 4 still counts.
    if (nearest == nullptr || nearestDistance > SourceSearchDistance) return false;
    x = nearest->x;
    y = nearest->y;
    return true;
}

// Activities the dynamic markers read: a workshop or factory waiting for its mechanic, and a construction step.
constexpr uint32_t MarkerAwaitingMechanic = 52;
constexpr uint32_t MarkerConstructing = 24;
// Dynamic marker kinds.
struct DynamicMarker {
    // The kind also serves as the hint number in AppendDynamicMarker. New values must lie in
    // 3..127 and differ from 10, since ClearDynamicMarkers keeps all others as permanent.
    enum : int32_t {
        PowerHigh = 3,  // 85..99 %
        PowerFair = 4,  // 60..84 %
        PowerLow = 5,   // 25..59 %
        NoPower = 6,    // below 25 %, no base, no output, or a remote-controlled vehicle
        NoScientist = 7,
        NoMechanic = 8,
        NoExtension = 9,
        NoTeleportExit = 11,
        AlmostBuilt = 12,
        ApemanNeeded = 13,
    };
};

// Appends a dynamic entry for the object, seen by team 0 and the object's team; shows the kind's hint to the local
// player once. Nothing once the list is full.
void AppendDynamicMarker(const tmapobject& object, int32_t kind, bool hint) {
    const int32_t count = MarkerCount();
    if (count >= MaxMapMarkers) return;
    MapMarker& marker = MapMarkerList.entries[count + 1];
    // Wipes the slot so that no visibility flag of an earlier entry survives.
    marker = MapMarker{};
    marker.x = object.x;
    marker.y = object.y;
    marker.kind = static_cast<uint8_t>(kind);
    marker.visible[0] = 1;
    if (IsSideNumber(object.side) && IsSideNumber(SideTeam[object.side])) marker.visible[SideTeam[object.side]] = 1;
    MapMarkerList.count = count + 1;
    if (hint && object.side == PlayerSide) ShowCommonHintOnce(kind);
}

bool MarkerKindIn(int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
        if (kind == k) return true;
    }
    return false;
}

// The marker a base's power level calls for; 0 at full power.
int32_t PowerLevelMarker(int32_t level) {
    // Ascending tests need only an upper bound each: 59 fails the first and yields PowerLow, 60
    // yields PowerFair, 100 fails all four and yields 0.
    if (level < 25) return DynamicMarker::NoPower;
    if (level < 60) return DynamicMarker::PowerLow;
    if (level < 85) return DynamicMarker::PowerFair;
    if (level < 100) return DynamicMarker::PowerHigh;
    return 0;
}

// The marker a building calls for, 0 none; sets `lowPowerMark` for the power markers.
int32_t BuildingMarker(tbuilding& building) {
    // Cleared before any return, so a mark from an earlier refresh cannot outlast its cause. The
    // first test below that applies decides, so their order is the priority of the markers.
    building.lowPowerMark = false;
    const int32_t kind = ObjectBuildingKind(&building);
    const bool workshopOrFactory = kind == BuildingKind::Workshop || kind == BuildingKind::Factory;
    const bool working = building.activity == actProduce || building.activity == actResearch;
    const bool bunkerOrTurret = kind == BuildingKind::Bunker || kind == BuildingKind::Turret;
    if (kind == BuildingKind::Teleport && building.teleportExitX == 0) return DynamicMarker::NoTeleportExit;
    if (building.activity == MarkerAwaitingMechanic && workshopOrFactory && !IsStaffed(&building))
        return DynamicMarker::NoMechanic;
    // activityValue1 must lead by one or two: with activityValue2 at 10, only 11 and 12 qualify.
    if (building.activity == MarkerConstructing && (building.activityValue1 == building.activityValue2 + 1 ||
                                                    building.activityValue1 == building.activityValue2 + 2))
        return DynamicMarker::AlmostBuilt;

    const bool producing = working && MarkerKindIn(kind, {2, 3, 6, 7, 8}) && CanBuildingWork(&building);
    const bool armed = bunkerOrTurret && !MarkerKindIn(building.turretWeapon, {0, 11, 30, 49});
    if (producing || armed) {
        const ResourcePool* pool = PoolOfBase(building.baseNumber);
        int32_t marker = 0;
        // For the listed kinds a missing pool means NoPower. Zero output does so only for a bunker
        // or turret; other buildings with a pool are judged by its power level below, if they have
        // any demand.
        if (MarkerKindIn(kind, {3, 7, 8, 32, 33}) && (pool == nullptr || (bunkerOrTurret && pool->output == 0))) {
            marker = DynamicMarker::NoPower;
        } else if (pool != nullptr && BuildingPowerDemand(&building) > 0) {
            marker = PowerLevelMarker(pool->powerLevel);
        }
        // The mark follows the pool's level, not the marker kind: level 59 sets it along with
        // PowerLow, level 60 gives PowerFair without it.
        if (marker != 0) building.lowPowerMark = pool == nullptr || pool->powerLevel < 60;
        return marker;
    }
    if (working && workshopOrFactory) {
        if (!IsStaffed(&building)) return DynamicMarker::NoMechanic;
        // The division rounds down: with activityValue1 at 10 the limit is 2, so an activityValue2
        // of 1 still asks for an apeman and 2 does not.
        const bool apemanWork = building.research[3] == VehicleControl::Apeman &&
                                building.activityValue2 < building.activityValue1 / 4 &&
                                FindApemanInside(&building) == nullptr;
        return apemanWork ? DynamicMarker::ApemanNeeded : DynamicMarker::NoExtension;
    }
    if (working && kind >= BuildingKind::Lab && kind <= BuildingKind::LabFull)
        return IsStaffed(&building) ? DynamicMarker::ApemanNeeded : DynamicMarker::NoScientist;
    if (kind == BuildingKind::ControlTower && IsStaffed(&building) && BaseUnpowered(building.baseNumber)) {
        building.lowPowerMark = true;
        return DynamicMarker::NoPower;
    }
    return 0;
}

}  // namespace

bool IsMineMarker(const MapMarker& marker) {
    return SignedKind(marker) <= 0;
}

void ClearDynamicMarkers() {
    const int32_t count = MarkerCount();
    int32_t kept = 0;
    // Stops at the first dynamic entry and drops everything behind it whatever its kind, so a
    // permanent entry must never stand after a dynamic one.
    while (kept < count) {
        const MapMarker& marker = MapMarkerList.entries[kept + 1];
        if (SignedKind(marker) > 2 && marker.kind != MarkerKind::TeleportExit) break;
        ++kept;
    }
    for (int32_t i = kept + 1; i <= count; ++i) MapMarkerList.entries[i] = MapMarker{};
    MapMarkerList.count = Min(MapMarkerList.count, kept);
}

void RefreshMapMarkers() {
    ClearDynamicMarkers();
    for (tmapobject& object : TableObjects()) {
        if (!object.placed) continue;
        if (const tvehicle* vehicle = As<tvehicle>(&object)) {
            if (vehicle->control == VehicleControl::Remote && vehicle->remoteOperator.get() != nullptr &&
                vehicle->animState4 > 0)
                AppendDynamicMarker(object, DynamicMarker::NoPower, false);
        } else if (tbuilding* building = As<tbuilding>(&object)) {
            // Called even when the list is full, because it also updates the building's
            // lowPowerMark.
            const int32_t kind = BuildingMarker(*building);
            if (kind != 0) AppendDynamicMarker(object, kind, true);
        }
    }
}

bool AddMapMarker(int32_t x, int32_t y, int32_t kind, int32_t side) {
    if (!IsHexOnMap(x, y) || (side != -1 && !IsSideNumber(side))) return false;
    tmapcell& cell = MapCell(x, y);
    if (cell.markerIndex != 0 || cell.occupant != nullptr) return false;
    // Cut before counting, so the new entry lands right behind the permanent ones; placed after
    // the dynamic tail, it would be lost at the next cut.
    ClearDynamicMarkers();
    if (MarkerCount() >= MaxMapMarkers) return false;
    const int32_t n = MarkerCount() + 1;
    MapMarker& marker = MapMarkerList.entries[n];
    marker = MapMarker{};
    marker.x = x;
    marker.y = y;
    marker.kind = static_cast<uint8_t>(kind);
    // The wiped entry is visible to no team until set here, and stays so when the side's team is
    // out of range.
    if (side == -1) {
        marker.visible.Fill(1);
    } else if (IsSideNumber(SideTeam[side])) {
        marker.visible[SideTeam[side]] = 1;
    }
    MapMarkerList.count = n;
    cell.markerIndex = static_cast<uint8_t>(n);
    // This cuts the list again, so the new entry survives only if its kind is one
    // ClearDynamicMarkers keeps.
    RefreshMapMarkers();
    return true;
}

bool RemoveMapMarker(int32_t x, int32_t y, int32_t kind) {
    for (int32_t i = 1; i <= MarkerCount(); ++i) {
        const MapMarker& marker = MapMarkerList.entries[i];
        if (marker.x == x && marker.y == y && marker.kind == kind) {
            // The erase shifts later entries into this slot or clears it, so the marker reference
            // must not be used afterwards.
            EraseMarker(i);
            return true;
        }
    }
    return false;
}

bool NearestOilSource(int32_t& x, int32_t& y, int32_t side) {
    return NearestSourceOfKind(x, y, side, MarkerKind::OilSource);
}

bool NearestAlduriumSource(int32_t& x, int32_t& y, int32_t side) {
    return NearestSourceOfKind(x, y, side, MarkerKind::AlduriumSource);
}

void InsertMarkerAtHead(const MapMarker& marker) {
    const int32_t count = MarkerCount();
    TREV_ASSERT(count < MaxMapMarkers, "the map marker list is full");
    // Runs from the back so no entry is overwritten before it is copied: with three entries, 3
    // goes to 4, 2 to 3 and 1 to 2. The marker passed in must not be an entry of this list, as the
    // shift can overwrite it.
    for (int32_t i = count; i >= 1; --i) MapMarkerList.entries[i + 1] = MapMarkerList.entries[i];
    MapMarkerList.entries[1] = marker;
    MapMarkerList.count = count + 1;
    // The new entry's own position 1 is not recorded in any hex or human here; that is left to the
    // caller.
    RenumberMarkerPositions(count, [](int32_t position) { return position + 1; });
}

void EraseMarker(int32_t n) {
    const int32_t count = MarkerCount();
    if (n < 1 || n > count) return;
    for (int32_t i = n; i < count; ++i) MapMarkerList.entries[i] = MapMarkerList.entries[i + 1];
    MapMarkerList.entries[count] = MapMarker{};
    MapMarkerList.count = count - 1;
    // Takes the count before the erase, or the last entry's position would be skipped. Erasing 2
    // of 4 leaves 1 alone, turns 2 into 0, 3 into 2 and 4 into 3.
    RenumberMarkerPositions(count, [n](int32_t position) {
        if (position == n) return 0;
        return position > n ? position - 1 : position;
    });
}

}  // namespace world
