// The general built-ins: list editing and sorting, the modes in which one thread runs alone or the world stands
// still for a dialogue, random numbers and random hexes, and the quick-restart save; with the sort and the decoding
// of battle-flag option lists that other families use.
#pragma once

#include <cstdint>

#include "script/builtin_table.h"
#include "script/values.h"
#include "world/object_records.h"

namespace zorl {

// The text of the message log entry that the dialogue and in-game modes write when they begin and end.
inline constexpr char16_t ModeSeparator[] = u"----------------------------------------------";

// The items sorted by their keys (each key as an integer, times `direction`, 1 or -1), stable; single: only the
// first item of the smallest sort key. Only the first n items and keys count (n at most both counts). The sort key is
// computed in 64 bits, so the smallest 32-bit key sorts first ascending and last descending. `result` becomes the
// list of deep copies, or the one item copied; with n of 0 the empty list, or 0 when single.
void SortByKeys(tvar& result, const ListNode* items, const ListNode* keys, bool single, int32_t direction, int32_t n);

// Applies an option list [[option, value], ...] to a battle flag: options 1, 2 and 3 set the defence factor for
// humans, vehicles and buildings to 10000 / (value + 100) rounded, 10 the range and 20 the height, which ends up
// limited to 0..100. An element with fewer than two values, or a bonus of -100 (it would divide by zero), reports
// "BFoptions list format error." and an unknown option "BFoptions unknown option " + its number + "."; either
// element is skipped. Faults go to `thread`'s fault report.
void DecodeBattleFlagOptions(world::tbattleflag& flag, const ListNode* options, const tscriptthread* thread);

// The number the clock seeding reads: the platform clock, or in a multiplayer game the game's shared seed plus the
// tick counter, which every machine of the game reads alike.
uint32_t RandomizeReading();

// Puts the handlers of this family in the game's table.
void InstallGeneralBuiltins();

}  // namespace zorl
