/*
 * Asks the units standing on wanted hexes to move aside. Each entry point builds a list with the
 * asker's own hex in slot 0 and the hexes to free after it, then asks the occupants hex by hex.
 * The first one that agrees creates a request holding the whole list, and later ones join the same
 * request through the `request` reference. Occupants that cannot join may instead be passed to the
 * asker's group task. The plan walk asks without force; entrances, exit lanes and building sites
 * ask with it.
 */
#include "simulation/make_way_asks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/error.h"
#include "simulation/sim_hooks.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/shape.h"
#include "world/side_relations.h"

namespace sim {

using namespace world;

namespace {

constexpr uint8_t WillingState = 3;    // idle, steps aside when asked
constexpr uint8_t TaskMovedState = 4;  // moved by its group task
// One slot less than the capacity, because slot 0 belongs to the asker.
constexpr int32_t MaxListed = MakeWayMaxPoints - 1;
constexpr int32_t PlanMoveCount = 8;  // four bits each in `plan`

bool InGroupTask(const tmapobject& o) {
    return o.taskHandle != 0;
}

// Does nothing unless the unit is in state 4 and the asker has a group task.
void HandToTask(tmapobject& asker, tmapobject& unit) {
    if (unit.state == TaskMovedState && InGroupTask(asker)) {
        CurrentSimHooks().McMoveAskToGiveWay(asker.taskHandle, asker, unit);
    }
}

// Callers must have checked that the unit serves no other request, as `serveFor` is overwritten.
// `users` counts the units that joined.
void JoinRequest(tmapobject& asker, tmapobject& unit, int32_t count, const MakeWayList& list, tmakeway*& request) {
    if (request == nullptr) {
        request = NewMakeWayRequest(asker);
        const int32_t listed = std::clamp(count, 0, MaxListed);
        // The count includes slot 0, so 3 listed hexes give 4 points.
        SetMakeWayPointCount(*request, listed + 1);
        for (int32_t i = 0; i < MakeWayMaxPoints; ++i) {
            const HexPos& h = list[static_cast<size_t>(i)];
            SetMakeWayPoint(*request, i, h.x, h.y);
        }
    }
    ++request->users;
    unit.serveFor = request;
}

// The occupants of the neighbours of (x, y) that the cell marks as taken.
void AskMarkedNeighbours(tmapobject& asker, int32_t x, int32_t y, int32_t count, const MakeWayList& list,
                         tmakeway*& request) {
    // Only directions whose bit is set in the cell are looked at; an occupant must be willing,
    // unengaged and no enemy to join.
    const uint8_t bits = MapCell(x, y).neighbourBits;
    for (int32_t d = 0; d < 6; ++d) {
        if ((bits & HexDirBit[static_cast<size_t>(d)]) == 0) continue;
        const HexPos n = StepHex({x, y}, d);
        if (IsInvalidHex(n.x, n.y)) continue;
        tmapobject* o = MapCell(n.x, n.y).occupant;
        if (o == nullptr || o == &asker) continue;
        if (o->state == WillingState && !o->serveFor && !IsEnemy(o, &asker)) {
            JoinRequest(asker, *o, count, list, request);
        } else {
            HandToTask(asker, *o);
        }
    }
}

void AskAll(tmapobject& asker, const MakeWayList& list, int32_t count) {
    tmakeway* request = nullptr;
    // Hexes that did not fit in the list are not asked about here.
    for (int32_t i = 1; i <= std::min(count, MaxListed); ++i) {
        const HexPos& h = list[static_cast<size_t>(i)];
        AskToMakeWay(asker, h.x, h.y, true, count, list, request);
    }
}

}  // namespace

void AskToMakeWay(tmapobject& asker, int32_t x, int32_t y, bool force, int32_t count, const MakeWayList& list,
                  tmakeway*& request) {
    if (IsInvalidHex(x, y)) return;
    tmapobject* o = MapCell(x, y).occupant;
    if (o != nullptr && o != &asker) {
        const bool building = As<tbuilding>(&asker) != nullptr;
        // Force works on nation 0 alone, and there even on an enemy. Others must not be enemies
        // and must be willing, though a building may also ask units in state 4.
        const bool asked =
            (force && o->nation == 0) ||
            (!IsEnemy(o, &asker) && (o->state == WillingState || (building && o->state == TaskMovedState)));
        // The target of the asker's head order is not asked to join, so it is not sent away from
        // the asker heading for it.
        const bool headTarget = asker.orders != nullptr && asker.orders->target.get() == o;
        if (asked && !o->serveFor && !headTarget) {
            JoinRequest(asker, *o, count, list, request);
        } else {
            HandToTask(asker, *o);
        }
    }
    // Sizes 3 to 5 also need marked neighbours cleared. Size 5 repeats this around each of the six
    // hexes next to (x, y), reaching two hexes out.
    if (asker.unitSize < 3 || asker.unitSize > 5) return;
    AskMarkedNeighbours(asker, x, y, count, list, request);
    if (asker.unitSize != 5) return;
    for (int32_t d = 0; d < 6; ++d) {
        const HexPos n = StepHex({x, y}, d);
        if (IsHexOnMap(n.x, n.y)) AskMarkedNeighbours(asker, n.x, n.y, count, list, request);
    }
}

void MakeWayAlongPlan(tmapobject& unit) {
    MakeWayList list{};
    list[0] = {unit.x, unit.y};
    int32_t count = 0;
    HexPos at{unit.x, unit.y};
    int32_t facing = unit.dir % 6;
    const bool vehicle = unit.unitSize >= 3 && unit.unitSize <= 5;
    const auto plan = static_cast<uint32_t>(unit.plan);
    for (int32_t m = 0; m < PlanMoveCount && count < MaxListed; ++m) {
        // Moves are read from the lowest four bits upwards; 0 is an empty place and is skipped,
        // not taken as the end.
        const auto n = static_cast<int32_t>((plan >> (4 * m)) & 15U);
        if (n == 0) continue;
        if (!vehicle) {
            if (n > 6) continue;
            // For other sizes, codes 1 to 6 are directions 0 to 5 shifted by one.
            at = StepHex(at, n - 1);
            list[static_cast<size_t>(++count)] = at;
            continue;
        }
        // Vehicle codes are relative to the facing: from facing 0, code 1 gives 5, code 2 gives 0
        // and code 3 gives 1. Codes above 6 add no hex.
        facing = (facing + n + 4) % 6;
        if (n - 1 < 6) {
            at = StepHex(at, facing);
            list[static_cast<size_t>(++count)] = at;
        }
        if (n - 1 > 3) facing = (facing + 3) % 6;
    }
    tmakeway* request = nullptr;
    for (int32_t i = 1; i <= count; ++i) {
        const HexPos& h = list[static_cast<size_t>(i)];
        AskToMakeWay(unit, h.x, h.y, false, count, list, request);
    }
}

void ClearEntrances(tmapobject& object) {
    if (As<tvehicle>(&object) != nullptr) throw platform::Error("Vehicle not supported in 'vyklidit_vstupy'");
    tbuilding* building = As<tbuilding>(&object);
    // A human asks on behalf of the building it is in; outside one, nothing happens.
    if (const tclovek* human = As<tclovek>(&object)) building = As<tbuilding>(human->container.get());
    if (building == nullptr) return;
    MakeWayList list{};
    list[0] = {object.x, object.y};
    int32_t count = 0;
    for (const ShapeEntry& e : building->entrances.entries) {
        if (count == MaxListed) break;
        list[static_cast<size_t>(++count)] = {building->x + e.dx, building->y + e.dy};
    }
    tmakeway* request = nullptr;
    // Goes through all entrances, including those beyond the list's capacity.
    for (const ShapeEntry& e : building->entrances.entries) {
        AskToMakeWay(object, building->x + e.dx, building->y + e.dy, true, count, list, request);
    }
}

void ClearExitLanes(tmapobject& building, int32_t n) {
    if (As<tbuilding>(&building) == nullptr) {
        throw platform::Error("Nikdo jiny nez budova nema vyjezd, aby ho vyklidil");
    }
    const HexPos self{building.x, building.y};
    const HexPos starts[3] = {StepHex(self, building.dir + 4), self, StepHex(self, building.dir + 2)};
    MakeWayList list{};
    list[0] = self;
    int32_t count = 0;
    std::vector<HexPos> hexes;
    for (const HexPos& start : starts) {
        // Each of the three lanes skips its first step: `n` = 3 takes steps 2, 3 and 4, giving 9
        // hexes, and `n` = 0 gives none.
        for (int32_t k = 2; k <= n + 1; ++k) hexes.push_back(StepHex(start, building.dir, k));
    }
    for (const HexPos& h : hexes) {
        if (count == MaxListed) break;
        list[static_cast<size_t>(++count)] = h;
    }
    tmakeway* request = nullptr;
    for (const HexPos& h : hexes) AskToMakeWay(building, h.x, h.y, true, count, list, request);
}

void ClearBuildingSite(tmapobject& unit, const tbuildingcreate& site) {
    // The type indexes the rules table below, so a number outside it ends the call.
    if (site.buildingType < 1 || site.buildingType > MaxBuilding) return;
    tshape shape = RotatedShape(DefBuildings.building[static_cast<size_t>(site.buildingType)].shape, site.dir % 6);
    MakeWayList list{};
    list[0] = {unit.x, unit.y};
    int32_t count = 0;
    for (const ShapeEntry& e : shape.entries) {
        if (count == MaxListed) break;
        list[static_cast<size_t>(++count)] = {site.x + e.dx, site.y + e.dy};
    }
    AskAll(unit, list, count);
    // The rotated shape belongs to this call and is released once its hexes have been copied and
    // asked about.
    FreeShape(shape);
}

}  // namespace sim
