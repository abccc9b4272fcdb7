/*
 * Answers questions of position by stepping from an object's hex through the `HexDx` and `HexDy`
 * tables, then comparing either the occupant of the hex reached or another object's own
 * coordinates. The tests for the hex behind a vehicle and for its rear go through PositionBehind,
 * so they agree on which way is back. Tests that read a map cell first make sure that the hex is
 * on the map. The entrance test works on the offset from the building, looked up in a shape of
 * packed offsets. No results are kept between calls, so each answer reflects the map and table as
 * they stand.
 */
#include "world/object_positions.h"

#include "world/game_state.h"
#include "world/helpers.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/shape.h"
#include "world/step_costs.h"

namespace world {

namespace {

// How far a building's entrance can lie from it.
constexpr int32_t EntranceReach = 32;
// The hex in front of a new building is this many steps away.
constexpr int32_t BuildingFrontSteps = 5;

// The direction is reduced to 0..5 before it indexes the tables, so callers may pass sums: for
// `dir` 4 the way back is 4 + 3 = 7, which becomes 1. The result can lie off the map and needs
// IsHexOnMap before a cell is read.
HexPos PositionStepped(int32_t x, int32_t y, int32_t dir, int32_t steps) {
    const size_t d = static_cast<size_t>(PositiveMod(dir, 6));
    return {x + steps * HexDx[d], y + steps * HexDy[d]};
}

// The hex `steps` steps behind the object.
HexPos PositionBehind(const tmapobject& object, int32_t steps) {
    return PositionStepped(object.x, object.y, object.dir + 3, steps);
}

// b must not be nil, or an empty hex would count as a match; IsNeighbourObject turns nil away
// before it gets here.
bool PositionHolds(HexPos hex, const tmapobject* b) {
    return IsHexOnMap(hex.x, hex.y) && MapCell(hex.x, hex.y).occupant == b;
}

// The hex 2 (size 3) or 3 (size 4) steps behind a large vehicle; false for any other object.
bool PositionRearHex(const tmapobject* v, HexPos& rear) {
    // On false `rear` is left unwritten, so callers read it only after a true answer.
    if (As<tvehicle>(v) == nullptr || (v->unitSize != 3 && v->unitSize != 4)) return false;
    rear = PositionBehind(*v, v->unitSize == 3 ? 2 : 3);
    return true;
}

bool PositionStandsOn(const tmapobject& o, HexPos hex) {
    return o.x == hex.x && o.y == hex.y;
}

}  // namespace

bool IsNeighbourObject(const tmapobject* a, const tmapobject* b) {
    if (a == nullptr || b == nullptr) return false;
    if (As<tvehicle>(a) != nullptr) {
        const int32_t steps = a->unitSize == 3 ? 2 : a->unitSize == 4 ? 3 : 1;
        return PositionHolds(PositionBehind(*a, steps), b);
    }
    for (int32_t d = 0; d < 6; ++d) {
        if (PositionHolds(PositionStepped(a->x, a->y, d, 1), b)) return true;
    }
    return false;
}

bool IsNearBigVehicle(const tmapobject* v, const tmapobject* b) {
    if (As<tvehicle>(v) == nullptr || b == nullptr) return false;
    bool found = false;
    const auto look = [&found, b](int32_t x, int32_t y) { found = found || MapCell(x, y).occupant == b; };
    ForEachRingHex(v->x, v->y, 2, look);
    // Size 3 stops at ring 2, while other sizes also get ring 3. The vehicle's own hex and ring 1
    // are not looked at.
    if (!found && v->unitSize != 3) ForEachRingHex(v->x, v->y, 3, look);
    return found;
}

bool TouchesObject(const tmapobject* a, const tmapobject* b) {
    if (As<tclovek>(a) != nullptr) return IsNeighbourObject(a, b);
    if (As<tvehicle>(a) != nullptr) return IsNearBigVehicle(a, b);
    return false;
}

bool IsAtVehicleRear(const tmapobject* o, const tmapobject* v) {
    HexPos rear;
    if (o == nullptr || !PositionRearHex(v, rear)) return false;
    // The two side hexes lie one direction to either side of the vehicle's facing: for `dir` 5
    // these are 6, reduced to 0, and 10, reduced to 4.
    return PositionStandsOn(*o, rear) || PositionStandsOn(*o, PositionStepped(rear.x, rear.y, v->dir + 1, 1)) ||
           PositionStandsOn(*o, PositionStepped(rear.x, rear.y, v->dir + 5, 1));
}

bool IsAtVehicleRearHex(const tmapobject* o, const tmapobject* v) {
    HexPos rear;
    return o != nullptr && PositionRearHex(v, rear) && PositionStandsOn(*o, rear);
}

bool IsAtBuildingEntrance(const tmapobject* o, const tmapobject* b) {
    const tbuilding* building = As<tbuilding>(b);
    if (o == nullptr || building == nullptr) return false;
    HexPos reference{0, 0};
    if (As<tclovek>(o) != nullptr) {
        reference = {o->x, o->y};
    } else if (As<tvehicle>(o) != nullptr && (o->unitSize == 3 || o->unitSize == 4)) {
        reference = PositionBehind(*o, o->unitSize == 3 ? 1 : 2);
    }
    const int32_t dx = reference.x - building->x;
    const int32_t dy = reference.y - building->y;
    // The range test comes before the narrowing to int16_t below, so the packed offset is the true
    // one. A human at (52, 41) and a building at (50, 40) give the offset (2, 1).
    if (dx < -EntranceReach || dx > EntranceReach || dy < -EntranceReach || dy > EntranceReach) return false;
    const tshape& entrances = building->entrances.Empty() ? building->ring : building->entrances;
    if (entrances.Empty()) return false;
    return in_shape(PackShapeEntry(static_cast<int16_t>(dx), static_cast<int16_t>(dy)), entrances);
}

tmapobject* FindBuildingAtEntrance(const tmapobject* object) {
    if (object == nullptr) return nullptr;
    for (tmapobject& candidate : TableObjects()) {
        if (As<tbuilding>(&candidate) != nullptr && IsAtBuildingEntrance(object, &candidate)) return &candidate;
    }
    return nullptr;
}

bool IsBuildingFrontFree(int32_t x, int32_t y, int32_t facing) {
    const HexPos front = PositionStepped(x, y, facing, BuildingFrontSteps);
    if (!IsHexOnMap(front.x, front.y)) return false;
    // The step onto the front hex in its own slope direction: the step cost answers for the hex a step ends on.
    const size_t slopeDir = static_cast<size_t>(SlopeDirection(MapCell(front.x, front.y).slope));
    // The cast to an unsigned type turns a negative slope direction into a huge number, so this
    // one test refuses values on both sides of 0..6.
    if (slopeDir > 6) return false;
    const int32_t fromX = front.x - HexDx[slopeDir];
    const int32_t fromY = front.y - HexDy[slopeDir];
    if (VehicleStepCost(fromX, fromY, static_cast<int32_t>(slopeDir), 1) == 0) return false;
    for (size_t d = 0; d <= 6; ++d) {  // direction 6 is the hex itself
        const int32_t hx = front.x + HexDx[d];
        const int32_t hy = front.y + HexDy[d];
        if (!IsHexOnMap(hx, hy) || As<tbuilding>(MapCell(hx, hy).occupant) != nullptr) return false;
    }
    return true;
}

int32_t MapCellContent(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return 0;
    const tmapcell& cell = MapCell(x, y);
    if (cell.occupant != nullptr) return 1;
    if (cell.element != nullptr) return 2;
    return 0;
}

int32_t MapMarkerKindAt(int32_t x, int32_t y, int32_t side) {
    // Entries count from 1, and the clamp keeps the loop inside the list whatever `count` says.
    const int32_t count = Min(MapMarkerList.count, MaxMapMarkers);
    for (int32_t i = 1; i <= count; ++i) {
        const MapMarker& marker = MapMarkerList.entries[i];
        if (marker.x != x || marker.y != y) continue;
        // The first marker on the hex settles the answer: if the side's team cannot see it, the
        // result is -1 even when a later marker on the same hex is visible.
        if (side == -1) return marker.kind;
        if (!IsSideNumber(side)) return -1;
        const int32_t team = SideTeam[side];
        return team >= 0 && team <= 8 && marker.visible[team] != 0 ? marker.kind : -1;
    }
    return -1;
}

bool IsAlduriumSourceAt(int32_t x, int32_t y, int32_t side) {
    return MapMarkerKindAt(x, y, side) == AlduriumSourceMarker;
}

}  // namespace world
