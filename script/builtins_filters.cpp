#include "script/builtins_filters.h"

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/unit_filter.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace zorl {
namespace {

using world::tmapobject;

// Distances are never this large, so the first candidate always replaces it.
constexpr int32_t NoNearestDistance = 100000;

// Appends `unit` to the result list when it passes the filter.
void AppendWhenPassing(tvar& result, ListNode*& cursor, const tmapobject& unit, const ListNode* filter) {
    if (EvalUnitFilter(unit, filter)) list_append_int(result, cursor, unit.id);
}

void BuiltinFilterAllUnits(tvar& result, BuiltinArgs& args) {
    const ListNode* filter = args.List(0);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    const int32_t last = world::ObjectCount();
    for (int32_t n = 1; n <= last; ++n) {
        const tmapobject* unit = world::ObjectAt(n);
        if (unit != nullptr && unit->placed) AppendWhenPassing(result, cursor, *unit, filter);
    }
}

// The area's box row by row from the top, each row from the left: the object whose own hex is an area hex on the
// map, once for each object however many hexes it covers. Humans inside containers occupy no hex.
void BuiltinFilterUnitsInArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    const ListNode* filter = args.List(1);
    set_var_empty_list(result);
    if (area == nullptr) return;
    ListNode* cursor = nullptr;
    const world::AreaBitmap& box = area->hexes;
    for (int32_t j = 0; j < box.height; ++j) {
        for (int32_t i = 0; i < box.width; ++i) {
            const int32_t x = box.x0 + i, y = box.y0 + j;
            if ((box.At(i, j) & 1) == 0 || !HexOnMap(x, y)) continue;
            const tmapobject* unit = world::MapCell(x, y).occupant;
            if (unit != nullptr && unit->x == x && unit->y == y) AppendWhenPassing(result, cursor, *unit, filter);
        }
    }
}

void BuiltinFilterUnitsExceptArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = world::AreaAt(args.Int(0));
    const ListNode* filter = args.List(1);
    set_var_empty_list(result);
    if (area == nullptr) return;
    ListNode* cursor = nullptr;
    const int32_t last = world::ObjectCount();
    for (int32_t n = 1; n <= last; ++n) {
        const tmapobject* unit = world::ObjectAt(n);
        if (unit == nullptr || !unit->placed || area->hexes.Holds(unit->x, unit->y)) continue;
        AppendWhenPassing(result, cursor, *unit, filter);
    }
}

void BuiltinUnitFilter(tvar& result, BuiltinArgs& args) {
    const ListNode* filter = args.List(1);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    ForEachListArg(args, 0, [&](const tvar& element) {
        if (const tmapobject* unit = ObjectOfNumber(var_to_int(element)))
            AppendWhenPassing(result, cursor, *unit, filter);
    });
}

bool IsHumanInside(const tmapobject& unit) {
    return &PositionHolder(unit) != &unit;
}

// The listed unit nearest to (x, y): of the placed ones, humans inside containers left out or, with
// `insideAtContainer`, counted at their container's hex; a strictly smaller distance replaces the best, so the first
// of equally near units wins. 0 when none counts.
int32_t NearestListedUnit(const BuiltinArgs& args, int32_t x, int32_t y, bool insideAtContainer) {
    int32_t best = NoNearestDistance, found = 0;
    ForEachListArg(args, 0, [&](const tvar& element) {
        const tmapobject* unit = ObjectOfNumber(var_to_int(element));
        if (unit == nullptr || !unit->placed) return;
        if (IsHumanInside(*unit) && !insideAtContainer) return;
        const tmapobject& at = PositionHolder(*unit);
        const int32_t d = world::HexDistance(at.x, at.y, x, y);
        if (d < best) {
            best = d;
            found = unit->id;
        }
    });
    return found;
}

void BuiltinNearestUnitToXY(tvar& result, BuiltinArgs& args) {
    set_var_int(result, NearestListedUnit(args, args.Int(1), args.Int(2), false));
}

void NearestToUnit(tvar& result, BuiltinArgs& args, bool insideAtContainer) {
    const tmapobject* n = ArgPlacedObject(args, 1);
    const bool counts = n != nullptr && !IsHumanInside(*n);
    set_var_int(result, counts ? NearestListedUnit(args, n->x, n->y, insideAtContainer) : 0);
}

void BuiltinNearestUnitToUnit(tvar& result, BuiltinArgs& args) {
    NearestToUnit(result, args, false);
}

void BuiltinAllNearestUnitToUnit(tvar& result, BuiltinArgs& args) {
    NearestToUnit(result, args, true);
}

struct FilterRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr FilterRow FilterBuiltins[] = {
    {69, BuiltinFilterAllUnits},       {70, BuiltinFilterUnitsInArea}, {71, BuiltinFilterUnitsExceptArea},
    {72, BuiltinUnitFilter},           {73, BuiltinNearestUnitToXY},   {74, BuiltinNearestUnitToUnit},
    {75, BuiltinAllNearestUnitToUnit},
};

}  // namespace

void InstallFilterBuiltins() {
    for (const FilterRow& row : FilterBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
