/*
 * Decides whether one map object passes a filter written as a nested script list. `EvalUnitFilter`
 * starts a `FilterWalk`, in which `Filter` looks at the head of a list and hands the rest either
 * to `Operands`, which calls `Filter` again for each sublist it needs, or to `PredicateOf`, which
 * checks the arguments and calls `TestPredicate`. A malformed filter is reported through
 * `ReportFilterError` and makes the whole result false. The predicates about places take a unit's
 * position from `PositionHolder`, so a person inside something counts as being where that
 * container is.
 */
#include "script/unit_filter.h"

#include <array>
#include <string>

#include "script/builtin_support.h"
#include "script/builtin_table.h"
#include "script/runtime_error.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/rules_buildings.h"

namespace zorl {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// These share the head position of a list with the predicate numbers, so no predicate may use 1, 2
// or 3.
constexpr int32_t FilterAnd = 1;
constexpr int32_t FilterOr = 2;
constexpr int32_t FilterNot = 3;

// The constants a predicate is written with, and how many arguments it takes (least and most).
struct Predicate {
    int32_t value;
    std::string_view name;
    int minArgs;
    int maxArgs;
};

// Each row needs a case in `TestPredicate`: a row without one gives false, and a case without a
// row is never reached, because the table is searched first.
constexpr Predicate Predicates[] = {
    {21, "f_type", 1, 1},       {22, "f_side", 1, 1},        {23, "f_nation", 1, 1},   {24, "f_lives", 1, 1},
    {25, "f_class", 1, 1},      {26, "f_sex", 1, 1},         {28, "f_minskill", 2, 2}, {29, "f_maxskill", 2, 2},
    {30, "f_btype", 1, 1},      {31, "f_chassis", 1, 1},     {32, "f_engine", 1, 1},   {33, "f_control", 1, 1},
    {34, "f_weapon", 1, 1},     {35, "f_bweapon", 1, 1},     {50, "f_ok", 0, 0},       {51, "f_alive", 0, 0},
    {52, "f_placed", 0, 0},     {53, "f_ready", 0, 0},       {54, "f_inside", 0, 0},   {55, "f_driving", 0, 0},
    {56, "f_outside", 0, 0},    {57, "f_constructed", 0, 0}, {58, "f_empty", 0, 0},    {59, "f_occupied", 0, 0},
    {60, "f_hastask", 0, 0},    {61, "f_linked", 0, 1},      {81, "f_enemy", 1, 1},    {82, "f_ally", 1, 1},
    {83, "f_neutral", 1, 1},    {91, "f_dist", 2, 2},        {92, "f_distxy", 3, 3},   {95, "f_inarea", 1, 1},
    {96, "f_exceptarea", 1, 1}, {101, "f_see", 1, 1},
};

// Must not be less than the largest `maxArgs` in the table, now the 3 of f_distxy, whose test
// reads a[2].
constexpr int MostPredicateArgs = 3;

const Predicate* FindPredicate(int32_t value) {
    for (const Predicate& p : Predicates) {
        if (p.value == value) return &p;
    }
    return nullptr;
}

bool IsList(const tvar& v) {
    return v.kind == VarKind::List;
}

// A non-list element read as f_not.
bool IsNot(const tvar& v) {
    return !IsList(v) && var_to_int(v) == FilterNot;
}

const tvehicle* VehicleOf(const tmapobject& u) {
    return world::As<tvehicle>(&u);
}
const tbuilding* BuildingOf(const tmapobject& u) {
    return world::As<tbuilding>(&u);
}
const tclovek* HumanOf(const tmapobject& u) {
    return world::As<tclovek>(&u);
}

// The type is checked before it indexes the table. A type out of range has 0 seats, so such a
// building never passes f_empty.
int32_t BuildingSeats(const tbuilding& b) {
    if (b.buildingType < 1 || b.buildingType > world::MaxBuilding) return 0;
    return world::DefBuildings.building[b.buildingType].humans;
}

// Anything that is not a human, or a skill outside 1 to 4, fails both ways, so f_maxskill is not
// the opposite of f_minskill. Both limits are inclusive: level 5 passes a minimum of 5 and a
// maximum of 5.
bool SkillAtLeast(const tmapobject& u, int32_t skill, int32_t level, bool atLeast) {
    const tclovek* h = HumanOf(u);
    if (h == nullptr || skill < 1 || skill > 4) return false;
    return atLeast ? h->skillLevel[skill] >= level : h->skillLevel[skill] <= level;
}

// The row is the side named in the filter and the column is the side of the unit; swapping them
// would read the other side's attitude.
bool AttitudeIs(const tmapobject& u, int32_t side, int32_t attitude) {
    if (!world::IsSideNumber(side) || !world::IsSideNumber(u.side)) return false;
    return world::SideAttitudes[side][u.side] == attitude;
}

// Kind None asks for a human without a container. Other objects fail for every kind, so a vehicle
// is not f_outside either.
bool ContainerIs(const tmapobject& u, uint8_t kind) {
    const tclovek* h = HumanOf(u);
    if (h == nullptr) return false;
    const tmapobject* container = h->container.get();
    if (kind == world::ObjectKind::None) return container == nullptr;
    return container != nullptr && world::AllocatedKind(*container) == kind;
}

// The predicate with its arguments read; `count` of them are given (at least its least number).
bool TestPredicate(const tmapobject& u, int32_t value, const std::array<int32_t, MostPredicateArgs>& a, int count) {
    switch (value) {
        case 21: return u.kind == a[0];
        case 22: return u.side == a[0];
        case 23: return u.nation == a[0];
        case 24: return u.lives >= a[0];
        case 25: return HumanOf(u) != nullptr && HumanOf(u)->humanClass == a[0];
        case 26: return HumanOf(u) != nullptr && HumanOf(u)->gender == a[0];
        case 28: return SkillAtLeast(u, a[0], a[1], true);
        case 29: return SkillAtLeast(u, a[0], a[1], false);
        case 30: return BuildingOf(u) != nullptr && world::ObjectBuildingKind(&u) == a[0];
        case 31: return VehicleOf(u) != nullptr && VehicleOf(u)->chassis == a[0];
        case 32: return VehicleOf(u) != nullptr && VehicleOf(u)->engine == a[0];
        case 33: return VehicleOf(u) != nullptr && VehicleOf(u)->control == a[0];
        case 34: return VehicleOf(u) != nullptr && VehicleOf(u)->weapon == a[0];
        case 35: return BuildingOf(u) != nullptr && BuildingOf(u)->turretWeapon == a[0];
        case 50: return u.placed && world::IsFit(&u);
        case 51: return u.placed && u.lives > 0;
        case 52: return u.placed;
        case 53: return world::UnitIsReady(&u);
        case 54: return ContainerIs(u, world::ObjectKind::Building);
        case 55: return ContainerIs(u, world::ObjectKind::Vehicle);
        case 56: return ContainerIs(u, world::ObjectKind::None);
        case 57: return BuildingOf(u) != nullptr && u.activity == world::actUnderConstruction;
        case 58: {
            // A vehicle without a driver counts as empty only if it is combined and manually
            // controlled. Any other driverless vehicle is neither f_empty nor f_occupied.
            if (const tvehicle* v = VehicleOf(u)) {
                return v->vehicleType == world::VehicleType::Combined && v->control == world::VehicleControl::Manual &&
                       v->driver.get() == nullptr;
            }
            const tbuilding* b = BuildingOf(u);
            return b != nullptr && BuildingSeats(*b) > 0 && b->occupantCount == 0;
        }
        case 59: {
            if (const tvehicle* v = VehicleOf(u)) return v->driver.get() != nullptr;
            const tbuilding* b = BuildingOf(u);
            return b != nullptr && b->occupantCount >= 1;
        }
        case 60: return u.orders != nullptr && u.planFlag;
        case 61: {
            const tvehicle* v = VehicleOf(u);
            const tclovek* op = v != nullptr ? v->remoteOperator.get() : nullptr;
            if (op == nullptr) return false;
            // The count tells a missing argument, which accepts any operator, from an explicit 0,
            // which is compared with the operator's id.
            return count == 0 || op->id == a[0];
        }
        case 81: return AttitudeIs(u, a[0], 2);
        case 82: return AttitudeIs(u, a[0], 1);
        case 83: return AttitudeIs(u, a[0], 0);
        case 91: {
            const tmapobject* n = ObjectOfNumber(a[0]);
            // Both objects must be placed themselves, even though the distance is then measured
            // between their position holders.
            if (n == nullptr || !n->placed || !u.placed) return false;
            return world::ObjectDistance(PositionHolder(u), PositionHolder(*n)) <= a[1];
        }
        case 92: {
            if (!u.placed) return false;
            const tmapobject& p = PositionHolder(u);
            return world::HexDistance(p.x, p.y, a[0], a[1]) <= a[2];
        }
        case 95: return IsUnitInArea(&u, a[0]);
        // A plain negation, so an unplaced unit or an unknown area, which fail f_inarea, pass
        // here.
        case 96: return !IsUnitInArea(&u, a[0]);
        // The side number is checked first because it indexes `seenBy`.
        case 101: return world::IsSideNumber(a[0]) && u.seenBy[a[0]] != 0;
        default: return false;
    }
}

// One evaluation of a filter. A filter error ends the whole evaluation with false, so no f_not around the operand
// that failed turns the result into true.
class FilterWalk {
public:
    explicit FilterWalk(const tmapobject& unit) : unit_(unit) {}

    // No list at all passes everything. A head that is itself a list means an implied "and": {{22,
    // 1}, {51}} passes units of side 1 that are alive.
    bool Filter(const ListNode* filter) {
        if (filter == nullptr) return true;
        if (IsList(filter->value)) return Operands(filter, true);
        const int32_t head = var_to_int(filter->value);
        switch (head) {
            case FilterAnd: return Operands(filter->next, true);
            case FilterOr: return Operands(filter->next, false);
            // Passes the list from its head, not from the next node, because `Operands` has to see
            // the f_not constant itself. In {3, {22, 1}, {51}} it inverts just the first operand,
            // and the second must pass as well.
            case FilterNot: return Operands(filter, true);
            default: return PredicateOf(head, filter->next);
        }
    }

    bool Failed() const { return failed_; }

private:
    bool Fail(std::string_view message, std::string_view name = {}) {
        std::string text(message);
        text += name;
        ReportFilterError(text);
        failed_ = true;
        return false;
    }

    // The predicate `value` whose arguments are the nodes from `args` on.
    bool PredicateOf(int32_t value, const ListNode* args) {
        const Predicate* p = FindPredicate(value);
        // An unknown number is false without being an error, so unlike a wrong argument count it
        // becomes true under f_not.
        if (p == nullptr) return false;
        std::array<int32_t, MostPredicateArgs> a{};
        int count = 0;
        for (const ListNode* node = args; node != nullptr; node = node->next) {
            // Arguments beyond the array are counted but not stored. Four arguments for f_dist
            // give a count of 4, which exceeds its 2 and is reported below.
            if (count < MostPredicateArgs) a[static_cast<size_t>(count)] = var_to_int(node->value);
            ++count;
        }
        if (count < p->minArgs) return Fail("parameters missing in ", p->name);
        // The predicate itself has nothing to do first, so an extra argument gives false at once.
        if (count > p->maxArgs) return Fail("too many parameters in ", p->name);
        return TestPredicate(unit_, value, a, count);
    }

    // The operands from `node` on: all must pass (`all`), or one.
    bool Operands(const ListNode* node, bool all) {
        while (node != nullptr) {
            bool invert = false;
            while (node != nullptr && IsNot(node->value)) {
                // Each f_not flips the result, so two in a row cancel out: {3, 3, {51}} tests the
                // same as {51}.
                invert = !invert;
                node = node->next;
            }
            // f_not constants with nothing after them are a missing operand too.
            if (node == nullptr || !IsList(node->value)) return Fail("list or 'not' expected");
            const bool passes = Filter(node->value.first) != invert;
            // Has to precede the two tests below: a failed operand returns false, which an f_not
            // has just turned into true, and an "or" would accept it.
            if (failed_) return false;
            if (all && !passes) return false;
            // The walk stops as soon as the result is settled, so a mistake in a later operand is
            // not reported.
            if (!all && passes) return true;
            node = node->next;
        }
        // Reached when no operand settled the result: an "and" passes, an "or" fails. Without
        // operands, {1} is therefore true and {2} false.
        return all;
    }

    const tmapobject& unit_;
    bool failed_ = false;
};

}  // namespace

bool EvalUnitFilter(const tmapobject& unit, const ListNode* filter) {
    FilterWalk walk(unit);
    const bool passes = walk.Filter(filter);
    return passes && !walk.Failed();
}

// The report goes to the thread in `BuiltinCallerThread`, so that global has to be right whenever
// a filter is evaluated.
void ReportFilterError(std::string_view message) {
    ZORL_runtime_error(BuiltinCallerThread, "Filter error: " + std::string(message) + "  Result set to false");
}

// Goes one level up and for humans only; the container's own surroundings are not followed. The
// result refers to the container or the unit itself, not to a copy.
const tmapobject& PositionHolder(const tmapobject& unit) {
    if (const tclovek* h = world::As<tclovek>(&unit)) {
        if (const tmapobject* container = h->container.get()) return *container;
    }
    return unit;
}

// An unknown area, a null unit or an unplaced one gives false. Being placed is asked of the unit,
// the coordinates of its position holder.
bool IsUnitInArea(const tmapobject* unit, int32_t area) {
    const world::tarea* a = world::AreaAt(area);
    if (a == nullptr || unit == nullptr || !unit->placed) return false;
    const tmapobject& p = PositionHolder(*unit);
    return a->hexes.Holds(p.x, p.y);
}

}  // namespace zorl
