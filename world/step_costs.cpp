/*
 * Prices one step of a unit by reading the map cells and speed tables, changing neither.
 * MoveCostFor picks the rule from the object's size and kind. The forms that also take a stand hex
 * (tx, ty) run a step rule and then let StepCostOccupiedOr replace its result with -1 when that
 * hex is taken. ClearingStepCost and BehemothStepCost share PushingStepCost and differ only in the
 * prices they pass, while LargeVehicleCostAt combines seven BehemothCostAt results.
 */
#include "world/step_costs.h"

#include "world/environment_elements.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/movement_tables.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_environments.h"

namespace world {
namespace {

constexpr int32_t HoverCostOnWater = 25;
constexpr int32_t HoverCostBesideWater = 50;

// Ground types a hover vehicle crosses as open water.
bool IsHoverWater(uint8_t ground) {
    return ground == 4 || ground == 5 || ground == 8;
}

bool IsStepCostDirection(int32_t d) {
    return d >= 0 && d <= 6;
}

int32_t StepCostMovementType(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    return vehicle != nullptr ? vehicle->movementType : 0;
}

// A type or move index outside the table reads as 0, impassable, so callers may pass a cell's
// index unchecked.
int32_t StepCostFromVehicleTable(int32_t type, int32_t moveIndex) {
    if (type < 0 || type >= VehicleMovementTypes || moveIndex < 0 || moveIndex >= VehicleTableSize) return 0;
    return VehicleSpeed[static_cast<size_t>(type)][static_cast<size_t>(moveIndex)];
}

// Whether the environment set of an element carries the DESTROY flag.
bool StepCostDestroyable(const tenvelement* element) {
    return IsDestroyableElement(element);
}

// The pushing step of ClearingStepCost and BehemothStepCost: `aheadCost` and `asideCost` are what a step next to
// destroyable elements costs straight ahead and in any other direction.
int32_t PushingStepCost(int32_t x, int32_t y, int32_t type, int32_t d, bool ahead, int32_t aheadCost,
                        int32_t asideCost) {
    if (!IsStepCostDirection(d)) return 0;
    const int32_t tx = x + HexDx[static_cast<size_t>(d)];
    const int32_t ty = y + HexDy[static_cast<size_t>(d)];
    if (IsInvalidHex(tx, ty)) return 0;
    const tmapcell& target = MapCell(tx, ty);
    if (target.blocked != 0) return 0;
    // Open ground takes the plain table cost, without the hover rules of VehicleStepCost.
    if ((target.walkFlags & WalkBlocksVehicles) == 0)
        return StepCostFromVehicleTable(type, target.moveIndex[static_cast<size_t>(d)]);
    int32_t cost = 0;
    // A destroyable element on the target settles the cost at 25 before the neighbours are looked
    // at, so a lasting element beside it does not matter.
    if (StepCostDestroyable(target.element)) {
        cost = 25;
    } else {
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t nx = tx + HexDx[static_cast<size_t>(i)];
            const int32_t ny = ty + HexDy[static_cast<size_t>(i)];
            if (IsInvalidHex(nx, ny)) continue;
            const tenvelement* element = MapCell(nx, ny).element;
            if (element == nullptr) continue;
            // One lasting neighbour rules the step out, even after destroyable ones have set a
            // cost, so the loop must run through all six. With no element around, cost stays 0 and
            // the hex remains closed.
            if (!StepCostDestroyable(element)) return 0;
            cost = ahead ? aheadCost : asideCost;
        }
    }
    return target.groundValue != ImpassableGroundValue ? cost : 0;
}

// -1 when the hex a vehicle would stand on is taken or marked by a neighbour, else the cost.
int32_t StepCostOccupiedOr(int32_t cost, int32_t tx, int32_t ty) {
    // Occupancy takes precedence over whatever cost was passed in. A stand hex off the map is not
    // tested and leaves the cost as it is.
    if (IsHexOnMap(tx, ty)) {
        const tmapcell& stand = MapCell(tx, ty);
        if (stand.occupant != nullptr || stand.neighbourBits != 0) return -1;
    }
    return cost;
}

// d, or for d = 6 the slope direction of the hex (which may itself be undecided).
int32_t StepCostWalkingDirection(int32_t x, int32_t y, int32_t d) {
    // Reads the cell without a range test for d = 6, so callers check that (x, y) is on the map
    // first.
    return d == 6 ? SlopeDirection(MapCell(x, y).slope) : d;
}

}  // namespace

int32_t FootStepCost(int32_t x, int32_t y, int32_t d) {
    if (!IsStepCostDirection(d) || !IsHexOnMap(x, y)) return 0;
    const tmapcell& cell = MapCell(x, y);
    if ((cell.walkFlags & WalkBlocksWalkers) != 0 || cell.blocked != 0) return 0;
    // Both values index FootSpeed below, so these limits also keep the look-up inside the table.
    // Only the cell (x, y) is read, not the one that lies in direction d.
    if (cell.slope >= FootSlopeBlocks || cell.groundValue >= FootGroundValues) return 0;
    return FootSpeed[static_cast<size_t>(d)][cell.slope][cell.groundValue] * GroundFactorOf(cell.ground);
}

int32_t VehicleStepCost(int32_t x, int32_t y, int32_t d, int32_t type) {
    if (!IsStepCostDirection(d)) return 0;
    const int32_t tx = x + HexDx[static_cast<size_t>(d)];
    const int32_t ty = y + HexDy[static_cast<size_t>(d)];
    if (!IsHexOnMap(tx, ty)) return 0;
    const tmapcell& target = MapCell(tx, ty);
    if ((target.walkFlags & WalkBlocksVehicles) != 0 || target.blocked != 0) return 0;
    if (type == MovementType::Hover && IsHoverWater(target.ground)) return HoverCostOnWater;
    int32_t cost = StepCostFromVehicleTable(type, target.moveIndex[static_cast<size_t>(d)]);
    // Tried only when the table gives 0. The loop does not stop at the first water hex, because a
    // later neighbour can still cancel the step: water at neighbour 1 sets 50, but an element at
    // neighbour 4 returns 0.
    if (cost == 0 && type == MovementType::Hover) {
        for (int32_t i = 0; i < 6; ++i) {
            const int32_t nx = tx + HexDx[static_cast<size_t>(i)];
            const int32_t ny = ty + HexDy[static_cast<size_t>(i)];
            if (!IsHexOnMap(nx, ny)) continue;
            const tmapcell& n = MapCell(nx, ny);
            if (n.occupant != nullptr || n.element != nullptr) return 0;
            if (IsHoverWater(n.ground)) cost = HoverCostBesideWater;
        }
    }
    return cost;
}

int32_t ClearingStepCost(const tmapobject*, int32_t x, int32_t y, int32_t type, int32_t facing, int32_t d) {
    // With facing 2, a step beside destroyable elements costs 35 for d = 2 or 6 and 50 for d = 3.
    return PushingStepCost(x, y, type, d, d == 6 || d == facing, 35, 50);
}

int32_t BehemothStepCost(const tmapobject*, int32_t x, int32_t y, int32_t type, int32_t d) {
    return PushingStepCost(x, y, type, d, false, 75, 75);
}

int32_t FootCostAt(const tmapobject*, int32_t x, int32_t y, int32_t d) {
    if (!IsHexOnMap(x, y)) return 0;
    const int32_t cost = FootStepCost(x, y, StepCostWalkingDirection(x, y, d));
    return MapCell(x, y).occupant != nullptr ? -1 : cost;
}

bool IsFreeWalkableHex(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return false;
    const tmapcell& cell = MapCell(x, y);
    if (cell.element != nullptr || cell.occupant != nullptr) return false;
    // Loading skips only the terrain test; an element or occupant has already refused the hex by
    // then.
    return GameStateLoading || FootStepCost(x, y, SlopeDirection(cell.slope)) != 0;
}

int32_t VehicleCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty) {
    if (!IsHexOnMap(x, y)) return 0;
    return StepCostOccupiedOr(VehicleStepCost(x, y, d, StepCostMovementType(object)), tx, ty);
}

int32_t VehicleStepCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty) {
    return VehicleCostAt(object, x, y, d, tx, ty);
}

int32_t BehemothCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty) {
    if (!IsHexOnMap(x, y)) return 0;
    return StepCostOccupiedOr(BehemothStepCost(object, x, y, StepCostMovementType(object), d), tx, ty);
}

// The direction stays the same for all seven hexes, and the whole footprint has to be on the map,
// since a part outside it costs 0.
int32_t LargeVehicleCostAt(const tmapobject* object, int32_t x, int32_t y, int32_t d, int32_t tx, int32_t ty) {
    bool occupied = false;
    int32_t largest = 0;
    for (size_t i = 0; i <= 6; ++i) {  // offset 6 is the hex itself
        const int32_t cost = BehemothCostAt(object, x + HexDx[i], y + HexDy[i], d, tx + HexDx[i], ty + HexDy[i]);
        // A 0 ends the search at once, but a -1 is only remembered, because a later hex may still
        // be impassable. Costs of 25, -1 and 75 with no 0 among the rest give -1; without the -1
        // they would give 75.
        if (cost == 0) return 0;
        if (cost < 0) {
            occupied = true;
        } else if (cost > largest) {
            largest = cost;
        }
    }
    return occupied ? -1 : largest;
}

// Gives the bare step cost without the stand-hex test, so an occupant on the destination does not
// turn it into -1.
int32_t MoveCostFor(const tmapobject* object, int32_t x, int32_t y, int32_t d) {
    if (object == nullptr) return 0;
    switch (object->unitSize) {
        case 1:
        case 2:
            if (!IsHexOnMap(x, y)) return 0;
            return FootStepCost(x, y, StepCostWalkingDirection(x, y, d));
        case 3:
        case 4:
        case 5: {
            const int32_t type = StepCostMovementType(object);
            // Tested before IsBehemoth, so an object that satisfies both is priced by the clearing
            // rule.
            if (IsEnvironmentClearer(object)) return ClearingStepCost(object, x, y, type, object->dir, d);
            if (IsBehemoth(object)) return BehemothStepCost(object, x, y, type, d);
            return VehicleStepCost(x, y, d, type);
        }
        default: return 0;
    }
}

}  // namespace world
