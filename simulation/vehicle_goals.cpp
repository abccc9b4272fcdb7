// The vehicles' goal maps: the set-ups by the head order and the painters of hexes at facings.
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "simulation/auto_choice.h"
#include "simulation/cargo_goals.h"
#include "simulation/firing_positions.h"
#include "simulation/goal_maps.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/rules_shapes.h"
#include "world/shape.h"
#include "world/step_costs.h"
#include "world/vision_tables.h"

namespace sim {
namespace {

using world::IsHexOnMap;

// The weight given to AimAt for most letters; '>' passes 0 instead.
constexpr int32_t GoalWeight = 25;
constexpr int32_t AnyFacingIndex = 6;
// The most hexes of one object that the flood in PaintVehicleAroundObject will hold; further ones
// are left out.
constexpr int32_t FloodQueueSize = 200;
// The two marks live in the goal bytes themselves only while PaintVehicleAroundObject runs, and it
// must take them out before the search reads the map.
constexpr uint8_t BodyMark = 254;
constexpr uint8_t BesideMark = 253;
// From a centre on the map no ring beyond this radius can touch it, so it bounds ring walks whose
// radius comes from an order.
constexpr int32_t MaxRingRadius = world::CellsPerRow + world::MaxMapRows;

// Any integer is accepted, negative ones too: 7 becomes 1 and -1 becomes 5. Callers can therefore
// pass i + 5 for the facing before i.
int32_t FacingDx(int32_t d) {
    return world::HexDx[static_cast<size_t>(((d % 6) + 6) % 6)];
}
int32_t FacingDy(int32_t d) {
    return world::HexDy[static_cast<size_t>(((d % 6) + 6) % 6)];
}

// With `lower` set the smaller byte stays, so overlapping painters keep the best value whatever
// order they run in. Without it the last writer wins.
void Write(uint8_t& goal, uint8_t byte, bool lower) {
    if (!lower || byte < goal) goal = byte;
}

// The byte of a hex at one facing and at facing 6.
void MarkAt(tpathsearch& search, int32_t x, int32_t y, int32_t facing, int32_t value, bool lower) {
    // Values outside the range are dropped before the cast to a byte, since 256 would otherwise
    // turn into 0 and pass for the best goal.
    if (!IsHexOnMap(x, y) || value < 0 || value > tpathsearch::NoGoal) return;
    const auto byte = static_cast<uint8_t>(value);
    Write(search.Goal(x, y, ((facing % 6) + 6) % 6), byte, lower);
    // When lowering, facing 6 ends up with the smallest value of the hex's painted facings; when
    // setting, it holds the last one written.
    Write(search.Goal(x, y, AnyFacingIndex), byte, lower);
}
void LowerAt(tpathsearch& search, int32_t x, int32_t y, int32_t facing, int32_t value) {
    MarkAt(search, x, y, facing, value, true);
}
void SetAt(tpathsearch& search, int32_t x, int32_t y, int32_t facing, int32_t value) {
    MarkAt(search, x, y, facing, value, false);
}
// Writes one value for all facings of the hex, for goals where it does not matter which way the
// vehicle ends up pointing.
void MarkAll(tpathsearch& search, int32_t x, int32_t y, int32_t value, bool lower) {
    if (!IsHexOnMap(x, y) || value < 0 || value > tpathsearch::NoGoal) return;
    for (int32_t f = 0; f < tpathsearch::Facings; ++f) Write(search.Goal(x, y, f), static_cast<uint8_t>(value), lower);
}

// Only switches the full depth on. When the vehicle does not want it the limit keeps its present
// value, so a later call cannot undo an earlier one.
void FullFacingWithin(tpathsearch& search, const world::tvehicle& vehicle, int32_t distance) {
    if (WantsFullFacing(vehicle, distance)) search.facingDepthLimit = tpathsearch::FullFacingDepth;
}

// Paints by the letter; false when the letter pushes no start.
bool PaintVehicleByLetter(tpathsearch& search, world::tvehicle& vehicle, world::OrderNode& order, bool twoMode) {
    // The aim is set from the order's x and y, which SetUpVehicleForm has already moved to the
    // target's position if there is one. True means that the search may start, not that a goal was
    // painted.
    world::tmapobject* target = order.target.get();
    world::tbuilding* building = world::As<world::tbuilding>(target);
    const int32_t x = order.x;
    const int32_t y = order.y;
    switch (order.letter) {
        case '+':
            AimAt(search, x, y, GoalWeight);
            PaintVehicleFleePlace(search, vehicle, x, y, order.param1);
            return true;
        case '6':
        case 'M':
        case 'P':
        case 'X':
        case 'a':
            // A positive param2 makes the goal an area, so only the weight is set and no single
            // hex is aimed at.
            if (order.param2 > 0) {
                search.heuristicWeight = GoalWeight;
                PaintAreaGoal(search, order.param2);
                return true;
            }
            AimAt(search, x, y, GoalWeight);
            if (target != nullptr) {
                PaintVehicleAroundObject(search, *target, 0);
            } else {
                PaintVehicleHexGoal(search, vehicle, x, y);
            }
            return true;
        case '<':
        case 'v':
            AimAt(search, x, y, GoalWeight);
            // A vehicle of size 5 gets entrance goals only in the two-mode form. Otherwise nothing
            // is painted, yet the search still starts.
            if (building != nullptr && (twoMode || vehicle.unitSize != 5))
                PaintVehicleEntranceGoals(search, vehicle, *building);
            return true;
        case '>':
            // Making way has no place to head for, so the aim is the vehicle's own hex with weight
            // 0.
            AimAt(search, vehicle.x, vehicle.y, 0);
            PaintMakeWayGoals(search, vehicle);
            return true;
        case 'A':
        case '|':
            // The aim is the vehicle's own hex, while the order's place and target go to the
            // painter that looks for positions to fire from.
            AimAt(search, vehicle.x, vehicle.y, GoalWeight);
            PaintFiringPositions(search, vehicle, x, y, 0, target);
            return true;
        case 'B':
        case 'f':
            AimAt(search, x, y, GoalWeight);
            PaintBuildOrderSite(search, vehicle);
            return true;
        case 'C':
            AimAt(search, x, y, GoalWeight);
            PaintApproachHex(search, vehicle, x, y, 0);
            return true;
        case 'N':
            AimAt(search, x, y, GoalWeight);
            // Under planFlag the goal mark is cleared before the choice; the cases 'V' and 's' do
            // the same.
            if (vehicle.planFlag) search.goalMarked = 0;
            ChooseCrate(search, vehicle, world::As<world::tcrate>(target), 0, vehicle.planFlag, 0, x, y);
            return true;
        case 'O':
        case 'h':
        case 'o':
            AimAt(search, x, y, GoalWeight);
            PaintWorkPositions(search, vehicle, target, 0);
            return true;
        case 'Q':
            // Docking has no meaning without another object, so the search is left reset and
            // without a start.
            if (target == nullptr) return false;
            AimAt(search, target->x, target->y, GoalWeight);
            PaintDockingGoal(search, vehicle, *target, 0);
            return true;
        case 'V':
            AimAt(search, x, y, GoalWeight);
            if (vehicle.planFlag) search.goalMarked = 0;
            ChooseDepot(search, vehicle, building);
            return true;
        case '^':
        case '~':
            // The choice resets the search when it paints a first goal; without one there is nothing to start.
            ChooseVehicleTarget(search, vehicle, twoMode);
            return search.goalMarked != 0;
        case 'q':
            if (target == nullptr) return false;
            AimAt(search, target->x, target->y, GoalWeight);
            PaintFaceTarget(search, vehicle, target->x, target->y, 0);
            return true;
        case 's':
            AimAt(search, x, y, GoalWeight);
            if (vehicle.planFlag) search.goalMarked = 0;
            PaintCargoGoals(search, vehicle, world::As<world::tcrate>(target), order.param2 != 0, vehicle.planFlag,
                            static_cast<uint8_t>(order.param1), x, y);
            return true;
        case '{':
            // A vehicle's retreat is painted by its automatic choice; as a head order it has no goal, and with no
            // retreat hex the search has nothing to do whatever the search before it aimed at.
            AimAt(search, 0, 0, GoalWeight);
            return false;
        default: return false;
    }
}

// The order of steps matters: reset, refresh the order's place, paint the goals, then push the
// start state. A reset after painting would wipe the goals. With no orders the search is left
// reset and empty.
void SetUpVehicleForm(tpathsearch& search, world::tvehicle& vehicle, bool twoMode) {
    world::OrderNode* order = vehicle.orders;
    const uint8_t letter = order != nullptr ? order->letter : ' ';
    // These two letters reset the search inside their choice, so it still holds the previous state
    // when they are painted.
    if (letter != '^' && letter != '~') {
        if (twoMode) {
            ResetTwoModeSearch(search);
        } else {
            ResetVehicleSearch(search);
        }
    }
    if (order == nullptr) return;
    // The target's position is written into the order itself, so if the target is gone at a later
    // set-up, the order still holds the last place seen.
    if (const world::tmapobject* target = order->target.get()) {
        order->x = target->x;
        order->y = target->y;
    }
    if (!PaintVehicleByLetter(search, vehicle, *order, twoMode)) return;
    if (!tpathsearch::InTable(vehicle.x, vehicle.y)) return;
    // In the two-mode form the start mode comes from the movement type: type 4 gives mode 0 and
    // type 5 gives mode 1. The one-mode form always starts in 0.
    const int32_t mode = twoMode ? vehicle.movementType - 4 : 0;
    PushSearchState(search, {vehicle.x, vehicle.y, vehicle.dir % 6, mode}, true, 0, 0, 0,
                    world::MicroLogicParams.minPlan, false);
}

}  // namespace

void SetUpVehicleGoals(tpathsearch& search, world::tvehicle& vehicle) {
    SetUpVehicleForm(search, vehicle, false);
}

void SetUpTwoModeGoals(tpathsearch& search, world::tvehicle& vehicle) {
    SetUpVehicleForm(search, vehicle, true);
}

// The hex itself becomes a goal of 0 at all facings even when it is blocked; the substitute rings
// are then added around it, so the vehicle can stop nearby.
void PaintVehicleHexGoal(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    const int32_t c = vehicle.unitSize == 5 ? world::LargeVehicleCostAt(&vehicle, x, y, 6, x, y)
                                            : world::VehicleCostAt(&vehicle, x, y, 6, x, y);
    // A cost of 0 blocks outright, while -1 leaves the decision to the occupants. With state -1 a
    // single waiting, idle or standing one blocks; with another state everything but Moving does.
    // A hex whose occupants are just passing through thus needs no substitute.
    bool blocked = c == 0;
    if (c == -1) {
        OccupantCounts counts;
        const int32_t state = VehicleOccupantState(x, y, counts);
        blocked =
            state == -1 ? counts.waiting + counts.idle + counts.standing > 0 : state != world::TrafficState::Moving;
    }
    MarkAll(search, x, y, 0, false);
    if (blocked) PaintSubstituteRings(search, x, y);
}

void PaintVehicleAroundObject(tpathsearch& search, const world::tmapobject& target, int32_t value) {
    const world::tmapobject* o = &target;
    if (const world::tclovek* human = world::As<world::tclovek>(o)) {
        // A human inside something is approached through the container, as the flood below looks
        // for hexes whose occupant is the object itself.
        if (const world::tmapobject* container = human->container.get()) o = container;
    }
    if (!IsHexOnMap(o->x, o->y)) return;
    // The object's own hexes are marked 254 (a flood from its hex), the hexes next to them 253; the hexes next to
    // those are the goals. The marks are taken out again.
    std::array<world::HexPos, FloodQueueSize> body;
    int32_t bodyCount = 0;
    body[static_cast<size_t>(bodyCount++)] = {o->x, o->y};
    search.Goal(o->x, o->y) = BodyMark;
    // The list is both queue and result: hexes are appended while `head` walks over it, and the
    // mark in the goal byte keeps a hex from being added twice.
    for (int32_t head = 0; head < bodyCount; ++head) {
        const world::HexPos h = body[static_cast<size_t>(head)];
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + FacingDx(d);
            const int32_t ny = h.y + FacingDy(d);
            if (!IsHexOnMap(nx, ny) || world::MapCell(nx, ny).occupant != o) continue;
            if (search.Goal(nx, ny) == BodyMark || bodyCount >= FloodQueueSize) continue;
            search.Goal(nx, ny) = BodyMark;
            body[static_cast<size_t>(bodyCount++)] = {nx, ny};
        }
    }
    std::vector<world::HexPos> beside;
    for (int32_t i = 0; i < bodyCount; ++i) {
        const world::HexPos h = body[static_cast<size_t>(i)];
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + FacingDx(d);
            const int32_t ny = h.y + FacingDy(d);
            // Occupants are not looked at here, so a neighbouring hex counts as beside the object
            // even when something else stands on it.
            if (!IsHexOnMap(nx, ny) || search.Goal(nx, ny) == BodyMark || search.Goal(nx, ny) == BesideMark) continue;
            search.Goal(nx, ny) = BesideMark;
            beside.push_back({nx, ny});
        }
    }
    // For an object on one hex in open map, the body is 1 hex, 6 lie beside it and the 12 of the
    // second ring become goals. Both marks must still be in place here, or the hexes nearer the
    // object would be painted too.
    for (const world::HexPos& h : beside) {
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + FacingDx(d);
            const int32_t ny = h.y + FacingDy(d);
            if (!IsHexOnMap(nx, ny) || search.Goal(nx, ny) == BodyMark || search.Goal(nx, ny) == BesideMark) continue;
            // A goal hex is usually reached from more than one neighbour; lowering makes the
            // repeats harmless and keeps a better value already there.
            MarkAll(search, nx, ny, value, true);
        }
    }
    // The marks are replaced by NoGoal, not by what was there before, so a goal painted earlier on
    // these hexes is lost in this layer.
    for (int32_t i = 0; i < bodyCount; ++i)
        search.Goal(body[static_cast<size_t>(i)].x, body[static_cast<size_t>(i)].y) = tpathsearch::NoGoal;
    for (const world::HexPos& h : beside) search.Goal(h.x, h.y) = tpathsearch::NoGoal;
}

// The values fall outwards, so farther rings are better goals: 250 at the centre, 230 on ring 1,
// 10 on ring 12 and 1 from ring 13 on. Only the facing equal to the ring's side is painted,
// besides facing 6.
void PaintVehicleFleePlace(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t rings) {
    MarkAll(search, x, y, 250, false);
    // The sum is made in 64 bits because `rings` comes from the order and could overflow when 1 or
    // 2 is added; the cap then brings it back into range.
    const auto last =
        static_cast<int32_t>(std::min<int64_t>(int64_t{rings} + (vehicle.unitSize == 3 ? 1 : 2), MaxRingRadius));
    for (int32_t r = 1; r <= last; ++r) {
        // Past twelve rings the values would go below 0; they stay at the lowest approximate goal.
        const int32_t value = std::max(1, 250 - 20 * r);
        world::WalkRing(x, y, r,
                        [&](int32_t hx, int32_t hy, int32_t side, int32_t) { LowerAt(search, hx, hy, side, value); });
    }
}

// Each goal lies k hexes out in direction i with facing i, so the vehicle points away from (x, y)
// and has that hex behind it. PaintFaceTarget does the opposite.
void PaintFacingRing(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value) {
    const int32_t k = vehicle.unitSize == 3 ? 1 : 2;
    for (int32_t i = 0; i < 6; ++i) LowerAt(search, x + k * FacingDx(i), y + k * FacingDy(i), i, value);
}

// An entrance with a foot cost of 0 is skipped. The distance to the nearest remaining one decides
// about the full facing depth; when none remains, `nearest` keeps its starting value and the depth
// is not touched.
void PaintVehicleEntranceGoals(tpathsearch& search, const world::tvehicle& vehicle, const world::tbuilding& building) {
    int32_t nearest = INT32_MAX;
    for (const world::ShapeEntry& e : building.entrances.entries) {
        const int32_t ex = building.x + e.dx;
        const int32_t ey = building.y + e.dy;
        if (world::FootCostAt(&vehicle, ex, ey, 6) == 0) continue;
        PaintFacingRing(search, vehicle, ex, ey, 0);
        nearest = std::min(nearest, world::HexDistance(vehicle.x, vehicle.y, ex, ey));
    }
    if (nearest != INT32_MAX) FullFacingWithin(search, vehicle, nearest);
}

// For each direction there is one straight position and two bent ones, a step to either side, that
// cost 10 more and so serve as second choice. With size 3 and value 0, the hex two steps out gets
// 0, and the hexes one step out and one aside get 10.
void PaintApproachHex(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value) {
    FullFacingWithin(search, vehicle, world::HexDistance(vehicle.x, vehicle.y, x, y));
    const int32_t k = vehicle.unitSize == 3 ? 1 : 2;
    for (int32_t i = 0; i < 6; ++i) {
        LowerAt(search, x + (k + 1) * FacingDx(i), y + (k + 1) * FacingDy(i), i, value);
        LowerAt(search, x + k * FacingDx(i) + FacingDx(i + 5), y + k * FacingDy(i) + FacingDy(i + 5), i, value + 10);
        LowerAt(search, x + k * FacingDx(i) + FacingDx(i + 1), y + k * FacingDy(i) + FacingDy(i + 1), i, value + 10);
    }
    // Set without checking whether a position was on the map.
    search.goalMarked = 1;
}

// The goal hex lies two steps back from (x, y) against its facing, so the vehicle ends up with the
// target straight ahead.
void PaintFaceTarget(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value) {
    FullFacingWithin(search, vehicle, world::HexDistance(vehicle.x, vehicle.y, x, y));
    for (int32_t i = 0; i < 6; ++i) LowerAt(search, x - 2 * FacingDx(i), y - 2 * FacingDy(i), i, value);
}

void PaintDockingGoal(tpathsearch& search, const world::tvehicle& vehicle, const world::tmapobject& other,
                      int32_t value) {
    if (WantsFullFacing(vehicle, other)) search.facingDepthLimit = tpathsearch::FullFacingDepth;
    const int32_t c = other.dir % 6;
    // The first goal lies four hexes ahead of the other object and faces back at it; c + 3 may
    // exceed 5 and is wrapped when marked, so c = 4 gives facing 1.
    LowerAt(search, other.x + 4 * FacingDx(c), other.y + 4 * FacingDy(c), c + 3, value);
    // The second goal keeps the other's own facing. For size 4 it is one hex farther out; for
    // other sizes it is the same hex as the first, turned the other way.
    const int32_t n = vehicle.unitSize == 4 ? 5 : 4;
    LowerAt(search, other.x + n * FacingDx(c), other.y + n * FacingDy(c), c, value);
}

// The target's kind picks the layout: vehicles by size, buildings by their outline, and anything
// else by a plain ring of six positions. In the plain ring and around a building the vehicle's
// back is to the target.
void PaintWorkPositions(tpathsearch& search, const world::tvehicle& vehicle, const world::tmapobject* target,
                        int32_t value) {
    if (target == nullptr) return;
    if (WantsFullFacing(vehicle, *target)) search.facingDepthLimit = tpathsearch::FullFacingDepth;
    const int32_t k = vehicle.unitSize == 3 ? 2 : 3;
    const int32_t ox = target->x;
    const int32_t oy = target->y;
    if (world::As<world::tvehicle>(target) != nullptr) {
        if (target->unitSize == 3) {
            for (int32_t i = 0; i < 6; ++i)
                SetAt(search, ox + (k + 1) * FacingDx(i), oy + (k + 1) * FacingDy(i), i, value);
        } else if (target->unitSize == 4 && vehicle.unitSize != 5) {
            const world::tshape& offsets = world::ShapeDefinitions[vehicle.unitSize == 3 ? 2 : 3];
            const int32_t facing = (world::HexDirection(vehicle.x, vehicle.y, ox, oy) + 3) % 6;
            for (const world::ShapeEntry& e : offsets.entries) {
                const world::ShapeEntry r = world::RotateOffset(e, target->dir % 6);
                SetAt(search, ox + r.dx, oy + r.dy, facing, value);
            }
        }
        return;
    }
    if (const world::tbuilding* building = world::As<world::tbuilding>(target)) {
        // The candidates start one hex outside the footprint and its ring; for a vehicle of size 4
        // they move out by one more.
        const world::tshape inner = world::ShapeUnion(building->footprint, building->ring);
        world::tshape ring = world::ShapeRing(inner);
        if (vehicle.unitSize == 4) ring = world::ShapeRing(world::ShapeUnion(inner, ring));
        for (const world::ShapeEntry& e : ring.entries) {
            const int32_t rx = ox + e.dx;
            const int32_t ry = oy + e.dy;
            if (!IsHexOnMap(rx, ry)) continue;
            for (int32_t j = 0; j < 6; ++j) {
                // Stepping k hexes back against facing j must land on the building, which leaves
                // only facings that turn the vehicle's back to it. A candidate hex can pass at
                // several facings, or at none.
                const int32_t bx = rx - k * FacingDx(j);
                const int32_t by = ry - k * FacingDy(j);
                if (IsHexOnMap(bx, by) && world::MapCell(bx, by).occupant == building) SetAt(search, rx, ry, j, value);
            }
        }
        search.goalMarked = 1;
        return;
    }
    for (int32_t i = 0; i < 6; ++i) LowerAt(search, ox + k * FacingDx(i), oy + k * FacingDy(i), i, value);
}

}  // namespace sim
