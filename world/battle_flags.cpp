/*
 * Keeps the battle flags packed in entries 1..BattleFlagCount, so an entry number is only a
 * position and shifts when an earlier flag goes, while flagId stays with its flag. A flag is added
 * without pictures; CreateBattleFlagPics fetches them through the world hooks afterwards, and
 * DeleteBattleFlag hands them back before it closes the gap.
 */
#include "world/battle_flags.h"

#include <utility>

#include "world/object_table.h"
#include "world/world_hooks.h"

namespace world {
namespace {

// The values a new flag's five parameters start at; the script that plants it sets its own afterwards.
constexpr int16_t BattleFlagStartParams[5] = {56, 71, 100, 17, 100};

bool IsBattleFlagEntry(int32_t n) {
    return n >= 1 && n <= BattleFlagCount;
}

}  // namespace

int32_t AddBattleFlag(int32_t side, int32_t x, int32_t y) {
    if (BattleFlagCount >= MaxBattleFlags) return 0;
    ++BattleFlagCount;
    ++LastBattleFlagId;
    tbattleflag& flag = BattleFlagTable[BattleFlagCount];
    flag = tbattleflag{};
    flag.flagId = static_cast<int16_t>(LastBattleFlagId);
    flag.x = x;
    flag.y = y;
    flag.side = static_cast<int16_t>(side);
    for (int32_t i = 1; i <= 5; ++i) flag.params[i] = BattleFlagStartParams[i - 1];
    return flag.flagId;
}

void CreateBattleFlagPics(int32_t n) {
    if (!IsBattleFlagEntry(n)) return;
    tbattleflag& flag = BattleFlagTable[n];
    WorldHooks& hooks = CurrentWorldHooks();
    flag.pic1 = hooks.CreateRegPic("battleflag");
    flag.pic2 = hooks.CreateRegPic("battleflag");
    flag.stateWord = 0;
    hooks.prepare_battle_flag_palette(flag);
}

void DeleteBattleFlag(int32_t n) {
    if (!IsBattleFlagEntry(n)) return;
    WorldHooks& hooks = CurrentWorldHooks();
    // The hooks must run while entry n still holds this flag; after the shift the same number
    // names the next one.
    hooks.ReleaseFlagPics(BattleFlagTable[n]);
    hooks.free_battle_flag_palette(n);
    BattleFlagTable[n].pic1.reset();
    BattleFlagTable[n].pic2.reset();
    for (int32_t i = n; i < BattleFlagCount; ++i) BattleFlagTable[i] = std::move(BattleFlagTable[i + 1]);
    // Clears the leftover last entry; for the last flag the loop above moves nothing.
    BattleFlagTable[BattleFlagCount] = tbattleflag{};
    --BattleFlagCount;
}

}  // namespace world
