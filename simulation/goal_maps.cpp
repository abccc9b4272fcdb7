/*
 * Turns a walker's head order into a painted goal map and then pushes the start state of the
 * search. SetUpWalkerGoals refreshes the order's hex from its target and calls PaintByLetter,
 * which aims the distance estimate and picks painters by the order letter. The painters here write
 * goal bytes through SetGoal and LowerGoal, which share one guard for the map's edge and the
 * byte's range. Setting overwrites while lowering keeps the better byte, so the order matters
 * where they overlap. The painting has to come after the reset and before the push, because
 * PaintAroundObject borrows the cost table while it works.
 */
#include "simulation/goal_maps.h"

#include <algorithm>
#include <array>

#include "simulation/auto_choice.h"
#include "simulation/cargo_goals.h"
#include "simulation/firing_positions.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_positions.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/step_costs.h"

namespace sim {
namespace {

using world::HexDx;
using world::HexDy;
using world::IsHexOnMap;

constexpr int32_t GoalWeight = 25;
// Caps the body hexes that PaintAroundObject can spread from; the queue has a fixed size, and body
// hexes past it are not queued.
constexpr int32_t FloodQueueSize = 200;
// A ring farther out than the grid is wide and high lies wholly off any map.
constexpr int32_t MaxRingRadius = world::CellsPerRow + world::MaxMapRows;

// Directions wrap around 0 .. 5, so callers may add offsets to a facing freely: 8 gives 2. Adding
// 6 before the second remainder is for negative values, whose sign C++ keeps: -1 % 6 is -1, and
// the addition makes it 5.
int32_t GoalDx(int32_t d) {
    return HexDx[static_cast<size_t>(((d % 6) + 6) % 6)];
}
int32_t GoalDy(int32_t d) {
    return HexDy[static_cast<size_t>(((d % 6) + 6) % 6)];
}

// Writes the byte of a hex on the map, at every facing in the vehicle layouts; `lower` only when below the byte there.
void MarkGoal(tpathsearch& search, int32_t x, int32_t y, int32_t value, bool lower) {
    // Values out of range are dropped before the cast, which would wrap them: 256 would become 0,
    // an exact goal. NoGoal itself passes, so a setting call can take a goal away while a lowering
    // one cannot.
    if (!IsHexOnMap(x, y) || value < 0 || value > tpathsearch::NoGoal) return;
    const auto byte = static_cast<uint8_t>(value);
    const int32_t facings = search.layout == SearchLayout::Walker ? 1 : tpathsearch::Facings;
    for (int32_t f = 0; f < facings; ++f) {
        // A walker has one byte for a hex, in the slot of facing 6, the same facing its start
        // state is pushed with.
        uint8_t& goal = search.Goal(x, y, search.layout == SearchLayout::Walker ? 6 : f);
        if (!lower || byte < goal) goal = byte;
    }
}
void LowerGoal(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    MarkGoal(search, x, y, value, true);
}
void SetGoal(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    MarkGoal(search, x, y, value, false);
}

bool IsAutomaticLetter(uint8_t letter) {
    return letter == '/' || letter == '^' || letter == '~';
}

// Letters of orders that lead to a place. PaintByLetter treats them alike: an area first, then a
// bare hex, a building or another object.
bool IsPlaceLetter(uint8_t letter) {
    switch (letter) {
        case '5':
        case '6':
        case 'L':
        case 'M':
        case 'P':
        case 'Y':
        case 'a':
        case 'g':
        case 'h':
        case 'k':
        case 'l':
        case 'o':
        case 'p':
        case 'r':
        case '}': return true;
        default: return false;
    }
}

// Paints by the letter; false when the letter pushes no start.
bool PaintByLetter(tpathsearch& search, world::tmapobject& object, world::OrderNode& order) {
    world::tmapobject* target = order.target.get();
    world::tbuilding* building = world::As<world::tbuilding>(target);
    world::tclovek* human = world::As<world::tclovek>(&object);
    const int32_t x = order.x;
    const int32_t y = order.y;
    const uint8_t letter = order.letter;
    if (IsPlaceLetter(letter)) {
        // An area number in param2 takes precedence over the target and the hex. An area has no
        // single hex to aim at, so just the weight is set and goalX and goalY are left alone.
        if (order.param2 > 0) {
            search.heuristicWeight = GoalWeight;
            PaintAreaGoal(search, order.param2);
            return true;
        }
        AimAt(search, x, y, GoalWeight);
        if (target == nullptr) {
            PaintHexGoal(search, object, x, y);
        } else if (building != nullptr) {
            PaintBuildingRing(search, *building, 0);
        } else {
            PaintAroundObject(search, *target, 0);
        }
        return true;
    }
    switch (letter) {
        case '%':
        case '&':
        case 'A':
        case 'n':
        case '|':
            AimAt(search, x, y, GoalWeight);
            if (human != nullptr) PaintFiringPositions(search, *human, x, y, 0, target);
            return true;
        case '+':
            AimAt(search, x, y, GoalWeight);
            PaintFleePlace(search, x, y, order.param1);
            return true;
        case ',':
        case 't':
            AimAt(search, x, y, GoalWeight);
            if (target != nullptr) PaintBehindVehicle(search, *target);
            return true;
        case '/':
        case '^':
        case '~':
            if (human != nullptr) ChooseHumanTarget(search, *human);
            // The automatic choice may find nothing worth doing; goalMarked then stays 0 and no
            // start is pushed.
            return search.goalMarked != 0;
        case '<':
        case 'e':
        case 'q':
        case 'v':
            AimAt(search, x, y, GoalWeight);
            if (building != nullptr) PaintEntranceGoals(search, object, *building);
            return true;
        case '>':
            // The estimate aims at the unit's own hex with weight 0, so the distance to that hex
            // plays no part in ranking the states.
            AimAt(search, object.x, object.y, 0);
            PaintMakeWayGoals(search, object);
            return true;
        case 'B':
        case 'f':
            AimAt(search, x, y, GoalWeight);
            PaintBuildOrderSite(search, object);
            return true;
        case 'C':
            AimAt(search, x, y, GoalWeight);
            PaintNeighbourGoals(search, x, y, 0);
            return true;
        case 'E':
        case 'O':
            AimAt(search, x, y, GoalWeight);
            if (target != nullptr) PaintVehicleCorners(search, *target);
            return true;
        case 'G':
            AimAt(search, x, y, GoalWeight);
            if (target == nullptr) {
                PaintAdjacentGoals(search, x, y, 0);
            } else if (building != nullptr) {
                PaintBuildingRing(search, *building, 0);
            }
            return true;
        case 'N':
            AimAt(search, x, y, GoalWeight);
            // With planFlag set the mark is cleared first, so that afterwards goalMarked tells
            // whether this choice marked the map and not an earlier one.
            if (object.planFlag) search.goalMarked = 0;
            ChooseCrate(search, object, world::As<world::tcrate>(target), 0, object.planFlag, 0, x, y);
            return true;
        case 'R':
            AimAt(search, x, y, GoalWeight);
            PaintExactHex(search, x, y);
            return true;
        case 'T':
            AimAt(search, x, y, GoalWeight);
            if (target != nullptr) {
                PaintNearTarget(search, *target);
            } else {
                PaintHexGoal(search, object, x, y);
            }
            return true;
        case 'V':
            AimAt(search, x, y, GoalWeight);
            if (object.planFlag) search.goalMarked = 0;
            ChooseDepot(search, object, building);
            return true;
        case 's':
            AimAt(search, x, y, GoalWeight);
            if (object.planFlag) search.goalMarked = 0;
            PaintCargoGoals(search, object, world::As<world::tcrate>(target), order.param2 != 0, object.planFlag,
                            static_cast<uint8_t>(order.param1), x, y);
            return true;
        case '{':
            // The painter names the retreat hex; (0, 0) is none.
            AimAt(search, 0, 0, GoalWeight);
            PaintRetreatGoal(search, object, target, x, y);
            return true;
        default: return false;
    }
}

}  // namespace

void SetUpWalkerGoals(tpathsearch& search, world::tmapobject& object) {
    world::OrderNode* order = object.orders;
    const uint8_t letter = order != nullptr ? order->letter : ' ';
    // Without an order the letter is a blank, so the record is still reset but gets neither goals
    // nor a start.
    if (!IsAutomaticLetter(letter)) ResetWalkerSearch(search);
    if (order == nullptr) return;
    // A target that moves is followed by rewriting the order's own x and y before the painting,
    // since the aim and the painters take the hex from the order.
    if (const world::tmapobject* target = order->target.get()) {
        order->x = target->x;
        order->y = target->y;
    }
    if (!PaintByLetter(search, object, *order)) return;
    // Keeps a unit whose hex lies outside the search tables from being pushed as a start.
    if (!tpathsearch::InTable(object.x, object.y)) return;
    PushSearchState(search, {object.x, object.y, 6, 0}, true, 0, 0, 0, world::MicroLogicParams.minPlan, false);
}

// A foot cost of 0 means impassable ground and -1 an occupant. An occupant that is not Standing
// does not block, since it may be gone when the walker arrives. The hex gets its 0 even when
// blocked, so the substitute rings come on top of it and not in its place.
void PaintHexGoal(tpathsearch& search, const world::tmapobject& object, int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    const int32_t c = world::FootCostAt(&object, x, y, 6);
    const bool blocked = c == 0 || (c == -1 && OccupantState(object, x, y) == world::TrafficState::Standing);
    SetGoal(search, x, y, 0);
    if (blocked) PaintSubstituteRings(search, x, y);
}

// A near substitute is better than a far one: with an increment of 100, rings 1 and 2 get 100 and
// 200, while ring 3 comes to 300 and is skipped. Lowering leaves a better goal painted earlier in
// place.
void PaintSubstituteRings(tpathsearch& search, int32_t x, int32_t y) {
    const world::tmicrologic& m = world::MicroLogicParams;
    const int32_t rings = std::min(m.substTargetCount, MaxRingRadius);
    for (int32_t r = 1; r <= rings; ++r) {
        const int32_t value = r * m.substTargetIncr;
        if (value >= tpathsearch::NoGoal) continue;
        world::ForEachRingHex(x, y, r, [&](int32_t hx, int32_t hy) { LowerGoal(search, hx, hy, value); });
    }
}

// Bit 0 of a bitmap cell says that the hex belongs to the area. Cells count from the bitmap's
// corner: cell (2, 3) of a bitmap at (10, 20) paints hex (12, 23). A number without an area paints
// nothing.
void PaintAreaGoal(tpathsearch& search, int32_t n) {
    const world::tarea* area = world::AreaAt(n);
    if (area == nullptr) return;
    const world::AreaBitmap& hexes = area->hexes;
    for (int32_t j = 0; j < hexes.height; ++j) {
        for (int32_t i = 0; i < hexes.width; ++i) {
            if ((hexes.At(i, j) & 1) != 0) SetGoal(search, hexes.x0 + i, hexes.y0 + j, 0);
        }
    }
}

void PaintExactHex(tpathsearch& search, int32_t x, int32_t y) {
    SetGoal(search, x, y, 0);
}

void PaintNeighbourGoals(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    PaintAdjacentGoals(search, x, y, value);
    search.goalMarked = 1;
}

void PaintAdjacentGoals(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    for (int32_t d = 0; d < 6; ++d) LowerGoal(search, x + GoalDx(d), y + GoalDy(d), value);
}

// The surcharge keeps walkers who just want to stand by the building out of its doorways when
// another ring hex will do. With a value of 250 an entrance comes to 260, which MarkGoal drops, so
// it keeps its old byte.
void PaintBuildingRing(tpathsearch& search, const world::tbuilding& building, int32_t value) {
    if (!IsHexOnMap(building.x, building.y)) return;
    const bool hasEntrances = !building.entrances.Empty();
    for (const world::ShapeEntry& e : building.ring.entries) {
        const bool entrance = hasEntrances && world::in_shape(world::PackShapeEntry(e), building.entrances);
        LowerGoal(search, building.x + e.dx, building.y + e.dy, entrance ? value + 10 : value);
    }
}

void PaintEntranceGoals(tpathsearch& search, const world::tmapobject& object, const world::tbuilding& building) {
    if (!IsHexOnMap(building.x, building.y)) return;
    const world::tshape& hexes = building.entrances.Empty() ? building.ring : building.entrances;
    bool painted = false;
    for (const world::ShapeEntry& e : hexes.entries) {
        const int32_t x = building.x + e.dx;
        const int32_t y = building.y + e.dy;
        // Cost 0 alone rules an entrance out; one that is occupied (-1) stays a goal. If this test
        // rejects them all, the fallback rings centre on the building's own hex.
        if (world::FootCostAt(&object, x, y, 6) == 0) continue;
        SetGoal(search, x, y, 0);
        painted = true;
    }
    if (!painted) PaintSubstituteRings(search, building.x, building.y);
}

void PaintAroundObject(tpathsearch& search, const world::tmapobject& target, int32_t value) {
    const world::tmapobject* o = &target;
    // A human inside something is reached by way of its container, whose hexes the flood below
    // then follows as the occupant.
    if (const world::tclovek* human = world::As<world::tclovek>(o)) {
        if (const world::tmapobject* container = human->container.get()) o = container;
    }
    if (!IsHexOnMap(o->x, o->y)) return;
    // A flood over the object's own hexes, marked in the cost table while it runs.
    std::array<world::HexPos, FloodQueueSize> queue;
    int32_t head = 0;
    int32_t tail = 0;
    queue[static_cast<size_t>(tail++)] = {o->x, o->y};
    // The cost table doubles as the visited mark. This relies on the entries being Unreached when
    // the flood starts: a body hex with another cost would not be queued and the border beyond it
    // would be missed.
    search.Cost(o->x, o->y) = 0;
    while (head < tail) {
        const world::HexPos h = queue[static_cast<size_t>(head++)];
        for (int32_t d = 0; d < 6; ++d) {
            const int32_t nx = h.x + GoalDx(d);
            const int32_t ny = h.y + GoalDy(d);
            if (!IsHexOnMap(nx, ny)) continue;
            // Hexes not held by this object are its border and are lowered even if something else
            // stands there. Hexes it does hold are queued once and spread from in turn.
            if (world::MapCell(nx, ny).occupant != o) {
                LowerGoal(search, nx, ny, value);
            } else if (search.Cost(nx, ny) == tpathsearch::Unreached && tail < FloodQueueSize) {
                search.Cost(nx, ny) = 0;
                queue[static_cast<size_t>(tail++)] = {nx, ny};
            }
        }
    }
    // The queue still lists each hex whose cost was touched, so walking it again undoes the marks.
    // Left at 0, they would look to the search like hexes already reached for free.
    for (int32_t i = 0; i < tail; ++i) {
        const world::HexPos h = queue[static_cast<size_t>(i)];
        search.Cost(h.x, h.y) = tpathsearch::Unreached;
    }
}

// The target's own hex keeps its byte, as the rings start at 1. Ring 9 serves as a slightly worse
// fallback to the eight inside it.
void PaintNearTarget(tpathsearch& search, const world::tmapobject& target) {
    for (int32_t r = 1; r <= 9; ++r) {
        const int32_t value = r <= 8 ? 0 : 10;
        world::ForEachRingHex(target.x, target.y, r, [&](int32_t hx, int32_t hy) { LowerGoal(search, hx, hy, value); });
    }
}

// The place itself is the worst goal and the values fall outward by 20 a ring: ring 1 gets 230,
// ring 5 gets 150, ring 12 gets 10 and ring 13 the floor of 1. A 0 would make the ring an exact
// goal.
void PaintFleePlace(tpathsearch& search, int32_t x, int32_t y, int32_t rings) {
    SetGoal(search, x, y, 250);
    const int32_t last = std::min(rings, MaxRingRadius);
    for (int32_t r = 1; r <= last; ++r) {
        // Past twelve rings the values would go below 0; they stay at the lowest approximate goal.
        const int32_t value = std::max(1, 230 - 20 * (r - 1));
        world::ForEachRingHex(x, y, r, [&](int32_t hx, int32_t hy) { LowerGoal(search, hx, hy, value); });
    }
}

// Direction c + 3 is opposite to the facing c. The two hexes at 50 are one step from the rear hex,
// slanting forward on either side: for facing 0, steps in directions 1 and 5.
void PaintBehindVehicle(tpathsearch& search, const world::tmapobject& vehicle) {
    const int32_t c = vehicle.dir;
    const int32_t k = vehicle.unitSize == 4 ? 3 : 2;
    const int32_t bx = vehicle.x + k * GoalDx(c + 3);
    const int32_t by = vehicle.y + k * GoalDy(c + 3);
    SetGoal(search, bx, by, 0);
    SetGoal(search, bx + GoalDx(c + 1), by + GoalDy(c + 1), 50);
    SetGoal(search, bx + GoalDx(c + 5), by + GoalDy(c + 5), 50);
}

// A step in one direction plus a step in the next one lands on the corner between them, two hexes
// out. For facing 0, i = 0 adds directions 0 and 5. The corners i = 3 and i = 4 both use direction
// c + 3, so they are the rear ones, and a body of size 4 pushes them one hex further back.
void PaintVehicleCorners(tpathsearch& search, const world::tmapobject& vehicle) {
    const int32_t c = vehicle.dir;
    for (int32_t i = 0; i < 6; ++i) {
        int32_t x = vehicle.x + GoalDx(c + i) + GoalDx(c + i + 5);
        int32_t y = vehicle.y + GoalDy(c + i) + GoalDy(c + i + 5);
        if (vehicle.unitSize == 4 && (i == 3 || i == 4)) {
            x += GoalDx(c + 3);
            y += GoalDy(c + 3);
        }
        SetGoal(search, x, y, 0);
    }
}

}  // namespace sim
