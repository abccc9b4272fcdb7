// The goals of a unit making way for a mover, of a building site and of a retreat, in the walker and the vehicle
// layouts of the goal map.
#include <algorithm>
#include <climits>
#include <vector>

#include "simulation/goal_maps.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_shapes.h"
#include "world/shape.h"
#include "world/side_relations.h"

namespace sim {
// The helpers keep to a namespace of their own: they are built together with the other painters.
namespace way_goals {
namespace {

using world::HexPos;
using world::IsHexOnMap;

constexpr uint8_t NoGoal = tpathsearch::NoGoal;
constexpr int32_t AnyFacing = 6;
// The threats that count towards a retreat, and how far the unit goes.
constexpr int32_t ThreatReach = 10;
constexpr int32_t VehicleRetreatSteps = 7;
constexpr int32_t WalkerRetreatSteps = 5;

int32_t StepDx(int32_t d) {
    return world::HexDx[static_cast<size_t>(((d % 6) + 6) % 6)];
}
int32_t StepDy(int32_t d) {
    return world::HexDy[static_cast<size_t>(((d % 6) + 6) % 6)];
}

bool WalkerLayout(const tpathsearch& search) {
    return search.layout == SearchLayout::Walker;
}

// The byte that the marks of a make-way clearance use: the hex's own in the walker layout, facing 6 in the others
// (a mark is written at facings 0 and 6).
uint8_t& MarkByte(tpathsearch& search, int32_t x, int32_t y) {
    return search.Goal(x, y, AnyFacing);
}
void Mark(tpathsearch& search, int32_t x, int32_t y, uint8_t value) {
    search.Goal(x, y, AnyFacing) = value;
    if (!WalkerLayout(search)) search.Goal(x, y, 0) = value;
}
// A goal at the hex: the hex's byte, or every facing.
void SetWholeHex(tpathsearch& search, int32_t x, int32_t y, uint8_t value) {
    if (WalkerLayout(search)) {
        search.Goal(x, y) = value;
        return;
    }
    for (int32_t f = 0; f < tpathsearch::Facings; ++f) search.Goal(x, y, f) = value;
}

// The hexes of the served request's path that lie on the map, in the path's order.
std::vector<HexPos> MakeWayPath(const world::tmakeway& request) {
    std::vector<HexPos> path;
    const int32_t points = std::min(world::MakeWayPointCount(request), world::MakeWayMaxPoints);
    for (int32_t i = 0; i < points; ++i) {
        const auto [x, y] = world::MakeWayPoint(request, i);
        if (IsHexOnMap(x, y)) path.push_back({x, y});
    }
    return path;
}

// Lists (with `value`) every free hex next to one of list[from .. to); the list grows without limit, so a long path
// with a wide clearance keeps every hex it meets.
void ListNeighbours(tpathsearch& search, std::vector<HexPos>& list, size_t from, size_t to, uint8_t value) {
    for (size_t i = from; i < to; ++i) {
        const HexPos h = list[i];
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + StepDx(d);
            const int32_t ny = h.y + StepDy(d);
            if (!IsHexOnMap(nx, ny) || MarkByte(search, nx, ny) != NoGoal) continue;
            Mark(search, nx, ny, value);
            list.push_back({nx, ny});
        }
    }
}

// Every free hex next to a listed one becomes a goal.
void GoalsBeside(tpathsearch& search, const std::vector<HexPos>& list) {
    for (const HexPos& h : list) {
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + StepDx(d);
            const int32_t ny = h.y + StepDy(d);
            if (IsHexOnMap(nx, ny) && MarkByte(search, nx, ny) == NoGoal) SetWholeHex(search, nx, ny, 0);
        }
    }
}

void Unmark(tpathsearch& search, const std::vector<HexPos>& list) {
    for (const HexPos& h : list) Mark(search, h.x, h.y, NoGoal);
}

bool IsVehicleSize(int32_t unitSize) {
    return unitSize >= 3 && unitSize <= 5;
}

// A walker: off the path, and for a vehicle owner one ring farther (two for `unitSize` 5).
void PaintWalkerMakeWay(tpathsearch& search, const std::vector<HexPos>& path, const world::tmapobject* owner) {
    for (const HexPos& h : path) Mark(search, h.x, h.y, 1);
    std::vector<HexPos> list(path);
    if (owner != nullptr && IsVehicleSize(owner->unitSize)) {
        const size_t pathEnd = list.size();
        ListNeighbours(search, list, 0, pathEnd, 2);
        if (owner->unitSize == 5) ListNeighbours(search, list, pathEnd, list.size(), 3);
        GoalsBeside(search, std::vector<HexPos>(list.begin() + static_cast<std::ptrdiff_t>(pathEnd), list.end()));
    } else {
        GoalsBeside(search, path);
    }
    Unmark(search, list);
}

// A vehicle: beyond the clearance its own size and the owner's ask for.
void PaintVehicleMakeWay(tpathsearch& search, const world::tmapobject& object, const std::vector<HexPos>& path,
                         const world::tmapobject* owner) {
    int32_t rings = object.unitSize <= 1 ? 0 : object.unitSize <= 3 ? 1 : 2;
    if (owner != nullptr && (owner->unitSize == 3 || owner->unitSize == 4)) rings += 1;
    if (owner != nullptr && owner->unitSize == 5) rings += 2;
    std::vector<HexPos> list;
    for (const HexPos& h : path) {
        if (MarkByte(search, h.x, h.y) != NoGoal) continue;
        Mark(search, h.x, h.y, 1);
        list.push_back(h);
    }
    for (int32_t r = 0; r < rings; ++r) ListNeighbours(search, list, 0, list.size(), 1);
    GoalsBeside(search, list);
    Unmark(search, list);
}

// The walker form of the building site: the ring around the footprint.
void PaintWalkerBuildSite(tpathsearch& search, const world::tshape& footprint, int32_t px, int32_t py, int32_t value) {
    if (search.goalMarked == 0) ResetWalkerSearch(search);
    for (const world::ShapeEntry& e : world::ShapeRing(footprint).entries) {
        const int32_t x = px + e.dx;
        const int32_t y = py + e.dy;
        if (IsHexOnMap(x, y)) search.Goal(x, y) = static_cast<uint8_t>(value);
    }
}

// The vehicle form: n rings out (2 for `unitSize` 3, else 3), facing the footprint, where the vehicle's body as it
// stands now stays off it.
void PaintVehicleBuildSite(tpathsearch& search, const world::tmapobject& object, const world::tshape& footprint,
                           int32_t px, int32_t py, int32_t value) {
    const int32_t n = object.unitSize == 3 ? 2 : 3;
    world::tshape inner = footprint;
    world::tshape ring;
    for (int32_t i = 0; i < n; ++i) {
        ring = world::ShapeRing(inner);
        inner = world::ShapeUnion(inner, ring);
    }
    const world::tshape& body = world::ShapeDefinitions[object.unitSize == 3 ? 4 : 5];
    std::vector<world::ShapeEntry> turned;
    for (const world::ShapeEntry& e : body.entries) turned.push_back(world::RotateOffset(e, object.dir % 6));
    const auto inFootprint = [&](int32_t dx, int32_t dy) {
        return world::in_shape(world::PackShapeEntry(static_cast<int16_t>(dx), static_cast<int16_t>(dy)), footprint);
    };
    int32_t nearest = INT32_MAX;
    for (const world::ShapeEntry& r : ring.entries) {
        const bool bodyOff = std::none_of(turned.begin(), turned.end(), [&](const world::ShapeEntry& b) {
            return inFootprint(r.dx + b.dx, r.dy + b.dy);
        });
        if (!bodyOff) continue;
        const int32_t x = px + r.dx;
        const int32_t y = py + r.dy;
        bool painted = false;
        for (int32_t j = 0; j < 6; ++j) {
            if (!inFootprint(r.dx - n * StepDx(j), r.dy - n * StepDy(j))) continue;
            if (!IsHexOnMap(x, y)) continue;
            search.Goal(x, y, j) = static_cast<uint8_t>(value);
            search.Goal(x, y, AnyFacing) = static_cast<uint8_t>(value);
            painted = true;
        }
        if (painted) nearest = std::min(nearest, world::HexDistance(object.x, object.y, x, y));
    }
    if (nearest != INT32_MAX && WantsFullFacing(object, nearest))
        search.facingDepthLimit = tpathsearch::FullFacingDepth;
}

// A share of a threat's pull, kept only when it does not point back towards the threat.
int32_t ShareAway(int32_t share, int32_t away) {
    if (away > 0 && share < 0) return 0;
    if (away < 0 && share > 0) return 0;
    return share;
}

}  // namespace
}  // namespace way_goals

using namespace way_goals;

void PaintMakeWayGoals(tpathsearch& search, world::tmapobject& object) {
    const world::tmakeway* request = object.serveFor.get();
    if (request == nullptr) return;
    const std::vector<HexPos> path = MakeWayPath(*request);
    const world::tmapobject* owner = request->owner.get();
    if (WalkerLayout(search)) {
        PaintWalkerMakeWay(search, path, owner);
    } else {
        PaintVehicleMakeWay(search, object, path, owner);
    }
}

void PaintBuildSite(tpathsearch& search, const world::tmapobject& object, const world::tshape& footprint, int32_t x,
                    int32_t y, int32_t value) {
    if (footprint.Empty()) return;
    if (WalkerLayout(search)) {
        PaintWalkerBuildSite(search, footprint, x, y, value);
    } else {
        PaintVehicleBuildSite(search, object, footprint, x, y, value);
    }
}

void PaintBuildOrderSite(tpathsearch& search, world::tmapobject& object) {
    const world::OrderNode* order = object.orders;
    if (order == nullptr) return;
    // The check indexes the type's rules and turns the footprint by the facing: a type or facing out of range is no
    // site at all.
    if (order->param1 < 1 || order->param1 > world::MaxBuilding || order->param2 < 0 || order->param2 > 5) return;
    world::tbuildingcreate record;
    record.placed = true;
    record.x = order->x;
    record.y = order->y;
    record.buildingType = order->param1;
    record.dir = static_cast<uint8_t>(order->param2);
    record.side = object.side;
    record.nation = object.nation;
    record.lives = 1;
    int32_t messageId = 0;
    const bool fits = world::CanCreateBuilding(record, true, messageId, true);
    if (fits || record.footprintMade) PaintBuildSite(search, object, record.footprint, order->x, order->y, 0);
    world::FreeShape(record.footprint);
}

void PaintRetreatGoal(tpathsearch& search, world::tmapobject& object, world::tmapobject* threat, int32_t x, int32_t y) {
    const int32_t tx = threat != nullptr ? threat->x : x;
    const int32_t ty = threat != nullptr ? threat->y : y;
    if (tx == 0 && ty == 0) return;
    const int32_t awayX = object.x - tx;
    const int32_t awayY = object.y - ty;
    int64_t vx = 2 * int64_t{awayX};
    int64_t vy = 2 * int64_t{awayY};
    const int32_t team = world::IsSideNumber(object.side) ? world::SideTeam[object.side] : -1;
    for (world::tmapobject& o : world::TableObjects()) {
        if (!o.placed || o.maxRange <= 0 || &o == threat || &o == &object) continue;
        if (!world::IsSideNumber(team) || o.seenBy[team] == 0) continue;
        if (!world::IsEnemy(&o, &object)) continue;
        const int32_t distance = world::HexDistance(object.x, object.y, o.x, o.y);
        if (distance > ThreatReach) continue;
        const int32_t w = 100 - 10 * distance;
        vx += ShareAway(w * (object.x - o.x) / 10, awayX);
        vy += ShareAway(w * (object.y - o.y) / 10, awayY);
    }
    // Standing on the threat with nothing else to flee from gives no way to go.
    if (vx == 0 && vy == 0) return;
    const auto length = world::HexDistance(0, 0, static_cast<int32_t>(vx), static_cast<int32_t>(vy));
    if (length == 0) return;
    const world::tvehicle* vehicle = world::As<world::tvehicle>(&object);
    const bool asVehicle = vehicle != nullptr && !WalkerLayout(search);
    const int64_t k = vehicle != nullptr ? VehicleRetreatSteps : WalkerRetreatSteps;
    const auto rx = static_cast<int32_t>(object.x + vx * k / length);
    const auto ry = static_cast<int32_t>(object.y + vy * k / length);
    if (asVehicle) {
        PaintVehicleHexGoal(search, *vehicle, rx, ry);
    } else {
        PaintHexGoal(search, object, rx, ry);
    }
    search.goalX = rx;
    search.goalY = ry;
    search.goalMarked = 1;
}

}  // namespace sim
