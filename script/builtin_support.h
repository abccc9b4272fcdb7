// What the built-in families share: the object an argument numbers, the walk of a list argument, list results, and
// the tests of area numbers and map positions. Each family has one installer (`Install...Builtins`) that puts its
// handlers in the game's table; `InstallFamilyHandlers` (script/game_builtins.cpp) calls every one.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "script/builtin_table.h"
#include "script/values.h"
#include "world/map_areas.h"
#include "world/object_records.h"

namespace zorl {

// The object numbered `number`: none outside 1..2000 or for an empty slot.
world::tmapobject* ObjectOfNumber(int32_t number);
// The object that argument k ('i') numbers, or none.
world::tmapobject* ArgObject(const BuiltinArgs& args, int k);
// The same when it is of kind T (a human, vehicle, building or crate record), else none.
template <class T>
T* ArgObjectOf(const BuiltinArgs& args, int k) {
    return world::As<T>(ArgObject(args, k));
}
// The same when it is placed on the map, else none.
world::tmapobject* ArgPlacedObject(const BuiltinArgs& args, int k);

// Calls f(value) for each element of list argument k ('l'), in order. The chain belongs to the stack value, so f
// must not keep the references it is given.
template <class F>
void ForEachListArg(const BuiltinArgs& args, int k, F&& f) {
    for (ListNode* node = args.List(k); node != nullptr; node = node->next) f(node->value);
}
// Calls f(object) for each element of list argument k ('l'), in order: the object the element numbers, or null.
template <class F>
void ForEachListObject(const BuiltinArgs& args, int k, F&& f) {
    ForEachListArg(args, k, [&](const tvar& element) { f(ObjectOfNumber(var_to_int(element))); });
}
// The element `index` (1-based) of a chain, or null past its end.
const tvar* ListElement(const ListNode* first, int32_t index);

// `result` becomes the list of the integers given, in order.
void SetResultInts(tvar& result, std::initializer_list<int32_t> values);
// `result` becomes the hex [x, y].
inline void SetResultHex(tvar& result, int32_t x, int32_t y) {
    SetResultInts(result, {x, y});
}

// The team through whose eyes the side sees (SideTeam); -1 for a side outside 0..8 or a team no hex counter or
// marker byte belongs to.
int32_t TeamOf(int32_t side);
// A laboratory: of the kind b_lab, b_lab_half or b_lab_full.
bool IsLabKind(int32_t kind);

// Area `number` when it is 1..AreaCount and has a box of non-zero size, else none.
world::tarea* AreaWithHexes(int32_t number);
// Whether the hex lies on the current map (none: never).
bool HexOnMap(int32_t x, int32_t y);

}  // namespace zorl
