// Battle flags: the flags that scripts plant on the map, entries 1..BattleFlagCount of BattleFlagTable
// (world/object_table.h). Each keeps the identifier it got when planted; identifiers are never reused while a mission
// runs, so a deleted flag's identifier is never handed out again. The pictures and palettes belong to the drawing,
// reached through the world hooks. Main thread only.
#pragma once

#include <cstdint>

namespace world {

// Appends an entry for the side at (x, y) with the next identifier and the parameters 56, 71, 100, 17, 100, and returns
// that identifier. The caller has refused a side outside 0..8, a hex off the map and a full table; a full table gives 0
// with nothing changed.
int32_t AddBattleFlag(int32_t side, int32_t x, int32_t y);
// Makes the two registered pictures "battleflag" of entry n, clears its state word and prepares its palette from the
// side's colour. An entry outside 1..BattleFlagCount is left alone.
void CreateBattleFlagPics(int32_t n);
// Releases entry n's pictures and palette, moves the entries after it down one place and shortens the table. An
// entry outside 1..BattleFlagCount is left alone.
void DeleteBattleFlag(int32_t n);

}  // namespace world
