/*
 * Serves script calls that manage battle flags and ask about fighting between sides. A handler
 * reads its arguments, works on the world's flag table or contact records, and writes one answer
 * into the result. Handlers given a flag's identifier first turn it into a table position with
 * FlagPosition, and the two contact handlers check their list with ContactSides.
 * InstallFlagBuiltins ties the handlers to their script ids.
 */
#include "script/builtins_flags.h"

#include "script/builtin_support.h"
#include "script/builtins_general.h"
#include "script/game_builtins.h"
#include "world/battle_flags.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/side_contacts.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

// The position in the flag table of the flag with that identifier; 0 when none has it.
int32_t FlagPosition(int32_t id) {
    // Positions run from 1 to BattleFlagCount, which leaves 0 free to mean that no flag was found.
    for (int32_t n = 1; n <= world::BattleFlagCount; ++n) {
        if (world::BattleFlagTable[n].flagId == id) return n;
    }
    return 0;
}

// ---- Battle flags

void BuiltinSetBattleFlag(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(0), x = args.Int(1), y = args.Int(2);
    int32_t id = 0;
    // A bad side, a hex off the map or a full table leaves the identifier at 0, and that is the
    // script's answer.
    if (world::IsSideNumber(side) && HexOnMap(x, y) && world::BattleFlagCount < world::MaxBattleFlags) {
        id = world::AddBattleFlag(side, x, y);
        if (id != 0) {
            // The new flag is taken to be the last in the table, so BattleFlagCount is read again
            // after AddBattleFlag. The options are decoded before the pictures are created.
            DecodeBattleFlagOptions(world::BattleFlagTable[world::BattleFlagCount], args.List(3), &args.Caller());
            world::CreateBattleFlagPics(world::BattleFlagCount);
        }
    }
    set_var_int(result, id);
}

void BuiltinKillBattleFlag(tvar& result, BuiltinArgs& args) {
    const int32_t n = FlagPosition(args.Int(0));
    if (n != 0) world::DeleteBattleFlag(n);
    set_var_bool(result, n != 0);
}

void BuiltinFindBattleFlag(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    // None is -1 here, unlike the 0 of FlagPosition. The search ends at the first flag on the hex.
    int32_t found = -1;
    for (int32_t n = 1; n <= world::BattleFlagCount && found < 0; ++n) {
        if (world::BattleFlagTable[n].x == x && world::BattleFlagTable[n].y == y) found = n;
    }
    set_var_int(result, found);
}

void BuiltinGetBattleFlagSide(tvar& result, BuiltinArgs& args) {
    const int32_t n = FlagPosition(args.Int(0));
    set_var_int(result, n != 0 ? world::BattleFlagTable[n].side : 0);
}

void BuiltinChangeBattleFlagSide(tvar& result, BuiltinArgs& args) {
    const int32_t n = FlagPosition(args.Int(0)), side = args.Int(1);
    // The palette takes the side's colours: a side without any is refused.
    const bool changed = n != 0 && world::IsSideNumber(side);
    if (changed) {
        world::tbattleflag& flag = world::BattleFlagTable[n];
        flag.side = static_cast<int16_t>(side);
        // The hook is given only the flag, so the new side has to be stored before the call.
        world::CurrentWorldHooks().prepare_battle_flag_palette(flag);
    }
    set_var_bool(result, changed);
}

void BuiltinChangeBattleFlagOptions(tvar& result, BuiltinArgs& args) {
    const int32_t n = FlagPosition(args.Int(0));
    if (n != 0) DecodeBattleFlagOptions(world::BattleFlagTable[n], args.List(1), &args.Caller());
    set_var_bool(result, n != 0);
}

// ---- Side contacts

// The sides of a list [a] or [a, b]: false for an empty list or a side outside 0..8; b is -1 when absent or -1.
bool ContactSides(const BuiltinArgs& args, int32_t& a, int32_t& b) {
    const ListNode* first = args.List(0);
    if (first == nullptr) return false;
    a = var_to_int(first->value);
    b = first->next != nullptr ? var_to_int(first->next->value) : -1;
    return world::IsSideNumber(a) && (b == -1 || world::IsSideNumber(b));
}

void BuiltinContactTime(tvar& result, BuiltinArgs& args) {
    int32_t a = 0, b = 0, ticks = -1;
    // The list [2] asks about side 2 against anyone, [2, 5] about those two sides; a list that
    // ContactSides refuses leaves -1.
    if (ContactSides(args, a, b)) ticks = b == -1 ? world::TicksSinceAnyContact(a) : world::TicksSinceContact(a, b);
    set_var_int(result, ticks);
}

void BuiltinInBattle(tvar& result, BuiltinArgs& args) {
    int32_t a = 0, b = 0;
    bool fighting = false;
    // A refused list answers false, the same as sides that are not fighting.
    if (ContactSides(args, a, b)) fighting = b == -1 ? world::SideInBattle(a) : world::SidesInBattle(a, b);
    set_var_bool(result, fighting);
}

struct FlagRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr FlagRow FlagBuiltins[] = {
    {418, BuiltinSetBattleFlag},        {419, BuiltinKillBattleFlag},
    {420, BuiltinFindBattleFlag},       {421, BuiltinGetBattleFlagSide},
    {422, BuiltinChangeBattleFlagSide}, {423, BuiltinChangeBattleFlagOptions},
    {462, BuiltinContactTime},          {463, BuiltinInBattle},
};

}  // namespace

void InstallFlagBuiltins() {
    for (const FlagRow& row : FlagBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
