/*
 * Turns script calls into the outcome of a mission. Medals gather in two lists of ScriptGameState,
 * one for those won and one for those missed, while each result handler replaces the single
 * missionResult list with a code and a text. The side query scans the player table, and the tag
 * handlers pass their arguments straight on to the tag functions. Scripts reach the handlers
 * through the game's table, which InstallResultBuiltins fills.
 */
#include "script/builtins_results.h"

#include <algorithm>
#include <string_view>

#include "script/game_builtins.h"
#include "script/mission_result.h"
#include "script/script_game_state.h"
#include "script/script_tags.h"
#include "world/game_state.h"

namespace zorl {
namespace {

// ---- Medals

// Appends [name, variant] to a medal list (made a list first when it is none).
void AppendMedal(tvar& list, std::string_view name, int32_t variant) {
    tvar entry{};
    // The same cursor serves both appends, so the name stays first and the variant second.
    ListNode* cursor = nullptr;
    tvar text{};
    set_var_string(text, new_str_rec(name));
    list_append_var(entry, cursor, text);
    list_append_int(entry, cursor, variant);
    ListNode* end = nullptr;
    list_append_var(list, end, entry);
    finalize_var(text);
    finalize_var(entry);
}

void BuiltinAddMedal(tvar&, BuiltinArgs& args) {
    // The sign of the second argument picks the list and its size is what gets stored: 2 goes to
    // the gained medals as 2, -3 to the missing ones as 3.
    const int32_t variant = args.Int(1);
    if (variant > 0) {
        AppendMedal(ScriptGameState.gainedMedals, args.String(0), variant);
    } else {
        // 0 counts as -1; the negation wraps for the smallest integer.
        const int32_t missed = variant == 0 ? 1 : static_cast<int32_t>(0u - static_cast<uint32_t>(variant));
        AppendMedal(ScriptGameState.missingMedals, args.String(0), missed);
    }
}

void BuiltinGiveMedals(tvar&, BuiltinArgs& args) {
    ShowMissionResult(args.String(0));
}

// ---- The mission result

void SetMissionResult(int32_t code, std::string_view text) {
    tvar& result = ScriptGameState.missionResult;
    tvar words{};
    set_var_string(words, new_str_rec(text));
    // Emptying the list first makes a later result replace an earlier one instead of growing the
    // list past its two elements.
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    list_append_int(result, cursor, code);
    list_append_var(result, cursor, words);
    finalize_var(words);
}

void BuiltinYouWin(tvar&, BuiltinArgs&) {
    SetMissionResult(MissionResultCode::Victory, {});
}
void BuiltinYouLost(tvar&, BuiltinArgs& args) {
    SetMissionResult(MissionResultCode::Defeat, args.String(0));
}
void BuiltinYouDidSomethingExtraordinary(tvar&, BuiltinArgs&) {
    SetMissionResult(MissionResultCode::Extraordinary, {});
}
void BuiltinYouWinInMultiplayer(tvar&, BuiltinArgs&) {
    SetMissionResult(MissionResultCode::MultiplayerVictory, {});
}
void BuiltinYouLostInMultiplayer(tvar&, BuiltinArgs&) {
    SetMissionResult(MissionResultCode::MultiplayerDefeat, {});
}

void BuiltinMultiplayerSideAlive(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, MultiplayerSideAlive(args.Int(0)));
}

// ---- Tags

void BuiltinSetTag(tvar& result, BuiltinArgs& args) {
    ZORL_set_tag(args.Int(0), args.Int(1));
    // The answer is true whatever the arguments were, so it tells a script nothing about the tag
    // number.
    set_var_bool(result, true);
}

void BuiltinGetTag(tvar& result, BuiltinArgs& args) {
    set_var_int(result, ZORL_get_tag(args.Int(0)));
}

struct ResultRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr ResultRow ResultBuiltins[] = {
    {101, BuiltinAddMedal},
    {102, BuiltinGiveMedals},
    {103, BuiltinYouWin},
    {104, BuiltinYouLost},
    {105, BuiltinYouDidSomethingExtraordinary},
    {106, BuiltinYouWinInMultiplayer},
    {107, BuiltinYouLostInMultiplayer},
    {108, BuiltinMultiplayerSideAlive},
    {109, BuiltinSetTag},
    {110, BuiltinGetTag},
};

}  // namespace

bool MultiplayerSideAlive(int32_t side) {
    if (side < 0 || side > 8) return false;
    // The clamp keeps the index below MaxPlayers even if the stored count is out of range; a
    // negative count gives no players at all.
    const int32_t count = std::clamp(world::PlayerTable.count, 0, world::MaxPlayers);
    for (int32_t p = 0; p < count; ++p) {
        const world::PlayerEntry& player = world::PlayerTable.players[p];
        if (player.side == side && player.active) return true;
    }
    return false;
}

void InstallResultBuiltins() {
    for (const ResultRow& row : ResultBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
