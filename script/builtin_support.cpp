#include "script/builtin_support.h"

#include "world/map_grid.h"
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

void SetResultInts(tvar& result, std::initializer_list<int32_t> values) {
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    for (int32_t v : values) list_append_int(result, cursor, v);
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
