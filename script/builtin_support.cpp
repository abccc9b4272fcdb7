/*
 * Turns numbers that come from scripts into objects, areas and teams, answering null or -1 where a
 * number does not fit, so that a handler tests the answer and not the range. The object lookups
 * build on each other down to ObjectOfNumber, which holds the range test.
 */
#include "script/builtin_support.h"

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"

namespace zorl {

world::tmapobject* ObjectOfNumber(int32_t number) {
    if (number < 1 || number > world::ObjectTableSize) return nullptr;
    return world::ObjectAt(number);
}

world::tmapobject* ArgObject(const BuiltinArgs& args, int k) {
    return ObjectOfNumber(args.Int(k));
}

world::tmapobject* ArgPlacedObject(const BuiltinArgs& args, int k) {
    world::tmapobject* object = ArgObject(args, k);
    return object != nullptr && object->placed ? object : nullptr;
}

const tvar* ListElement(const ListNode* first, int32_t index) {
    if (index < 1) return nullptr;
    for (int32_t i = 1; first != nullptr; ++i, first = first->next) {
        if (i == index) return &first->value;
    }
    return nullptr;
}

// The cursor starts null on the emptied list and is handed to each append, which keeps the values
// in order.
void SetResultInts(tvar& result, std::initializer_list<int32_t> values) {
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    for (int32_t v : values) list_append_int(result, cursor, v);
}

int32_t TeamOf(int32_t side) {
    // This test has to come before SideTeam is indexed with the side.
    if (!world::IsSideNumber(side)) return -1;
    const int32_t team = world::SideTeam[side];
    return team >= 0 && team < world::SideSlots ? team : -1;
}

bool IsLabKind(int32_t kind) {
    return kind == world::BuildingKind::Lab || kind == world::BuildingKind::LabHalf ||
           kind == world::BuildingKind::LabFull;
}

world::tarea* AreaWithHexes(int32_t number) {
    world::tarea* area = world::AreaAt(number);
    if (area == nullptr || area->hexes.width <= 0 || area->hexes.height <= 0) return nullptr;
    return area;
}

bool HexOnMap(int32_t x, int32_t y) {
    return !world::IsOutOfMap(x, y);
}

}  // namespace zorl
