/*
 * Carries out the script calls for editing and sorting lists, for running one thread alone, and
 * for random numbers and hexes. The list handlers build a new list in the result by walking the
 * argument once. The paired mode handlers share BeginMode and EndMode, which keep the script
 * clock's reading in ScriptGameState and the running thread in ExclusiveThread, so a start needs
 * its matching end. Random numbers come from one script stream, which the two seeding calls
 * restart from RandomizeReading. SortByKeys, DecodeBattleFlagOptions and RandomizeReading stand
 * outside the unnamed namespace because other families may call them.
 */
#include "script/builtins_general.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/random_hexes.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_hooks.h"
#include "script/threads.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"

namespace zorl {
namespace {

// ---- Lists

int32_t ListCount(const BuiltinArgs& args, int k) {
    // The word holds the element count only once the value is a list, so var_to_list has to come
    // first.
    return args.Value(k).word;
}

// Fills positions from..to, both included, and appends nothing when from is greater than to. The
// cursor is a reference, so the caller goes on appending after the last empty element.
void AppendEmpties(tvar& out, ListNode*& cursor, int32_t from, int32_t to) {
    const tvar empty{};
    for (int32_t i = from; i <= to; ++i) list_append_var(out, cursor, empty);
}

// The farthest position Replace and Insert fill a list up to: a position beyond it would make millions of empty
// elements in one call (and hold the game for seconds); it is a fault, and the list comes back unchanged.
constexpr int32_t MaxFilledPosition = 2'000'000;

// A position beyond the bound: the fault is reported, and the copy is made as for a position before the list.
int32_t CheckedPosition(BuiltinArgs& args, const char* name) {
    const int32_t n = args.Int(1);
    if (n <= MaxFilledPosition) return n;
    ZORL_runtime_error(&args.Caller(), std::string(name) + ": position " + std::to_string(n) + " beyond " +
                                           std::to_string(MaxFilledPosition));
    // Positions count from 1, so 0 matches no element and is not past the end either: the caller
    // then makes a plain copy.
    return 0;
}

// When the loop ends, i is one more than the element count. Replacing position 4 of [a, b] leaves
// i at 3, so one empty element goes in at 3 and the value at 4. A position below 1 changes
// nothing.
void BuiltinReplace(tvar& result, BuiltinArgs& args) {
    const int32_t n = CheckedPosition(args, "Replace");
    const tvar& value = args.Value(2);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    int32_t i = 1;
    for (ListNode* node = args.List(0); node != nullptr; node = node->next, ++i)
        list_append_var(result, cursor, i == n ? value : node->value);
    if (n >= i) {
        AppendEmpties(result, cursor, i, n - 1);
        list_append_var(result, cursor, value);
    }
}

void BuiltinInsert(tvar& result, BuiltinArgs& args) {
    const int32_t n = CheckedPosition(args, "Insert");
    const tvar& value = args.Value(2);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    int32_t i = 1;
    for (ListNode* node = args.List(0); node != nullptr; node = node->next, ++i) {
        // The value goes in before the element that held position n, so the later elements move up
        // by one.
        if (i == n) list_append_var(result, cursor, value);
        list_append_var(result, cursor, node->value);
    }
    // Here n lies past the last element. For a list of two and n of 3 there is nothing to fill,
    // and the value is simply appended; n of 5 first adds empties at 3 and 4.
    if (n >= i) {
        AppendEmpties(result, cursor, i, n - 1);
        list_append_var(result, cursor, value);
    }
}

void BuiltinDelete(tvar& result, BuiltinArgs& args) {
    // A position outside the list matches no element, so the result is a full copy and no fault is
    // reported.
    const int32_t n = args.Int(1);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    int32_t i = 1;
    for (ListNode* node = args.List(0); node != nullptr; node = node->next, ++i) {
        if (i != n) list_append_var(result, cursor, node->value);
    }
}

// Ids 76 to 79: both arguments made lists in place, n the smaller count.
void SortBuiltin(tvar& result, BuiltinArgs& args, bool single, int32_t direction) {
    // Both conversions happen before the counts are read, since ListCount relies on the values
    // being lists.
    const ListNode* items = var_to_list(args.Value(0));
    const ListNode* keys = var_to_list(args.Value(1));
    const int32_t n = std::min(ListCount(args, 0), ListCount(args, 1));
    SortByKeys(result, items, keys, single, direction, n);
}

void BuiltinSortListByListAsc(tvar& result, BuiltinArgs& args) {
    SortBuiltin(result, args, false, 1);
}
void BuiltinSortListByListDesc(tvar& result, BuiltinArgs& args) {
    SortBuiltin(result, args, false, -1);
}
// Ascending order puts the smallest key first, so this picks the item with the lowest key, and the
// earliest such item on a tie. BestFromListByList turns the direction round to pick the highest.
void BuiltinWorstFromListByList(tvar& result, BuiltinArgs& args) {
    SortBuiltin(result, args, true, 1);
}
void BuiltinBestFromListByList(tvar& result, BuiltinArgs& args) {
    SortBuiltin(result, args, true, -1);
}

// ---- Modes

void WriteSeparator() {
    world::AddLogMessage(nullptr, ModeSeparator, 0, 4, 0, 0);
}

void BeginMode(BuiltinArgs& args) {
    WriteSeparator();
    // The clock is read before the mode takes hold, and EndMode works from this reading. There is
    // one stored reading, so a second start replaces the first.
    ScriptGameState.storedTick = ScriptClock();
    ExclusiveThread = &args.Caller();
}

void EndMode() {
    WriteSeparator();
    // The offset is chosen so that offset plus CurrentTick equals the reading taken in BeginMode.
    // With 1000 stored and CurrentTick at 1300 it is -300. The unsigned subtraction lets the
    // difference wrap without signed overflow.
    ScriptClockOffset = static_cast<int32_t>(static_cast<uint32_t>(ScriptGameState.storedTick) -
                                             static_cast<uint32_t>(world::CurrentTick));
    ExclusiveThread = nullptr;
}

void BuiltinExclusiveOn(tvar&, BuiltinArgs& args) {
    ExclusiveThread = &args.Caller();
}
void BuiltinExclusiveOff(tvar&, BuiltinArgs&) {
    ExclusiveThread = nullptr;
}

void BuiltinDialogueOn(tvar&, BuiltinArgs& args) {
    BeginMode(args);
    world::WorldFrozen = true;
}
void BuiltinDialogueOff(tvar&, BuiltinArgs&) {
    EndMode();
    world::WorldFrozen = false;
}

void BuiltinInGameOn(tvar&, BuiltinArgs& args) {
    BeginMode(args);
    ScriptGameState.inGameVideo = true;
    // The interface is hidden here, and shown again at the end, only under the automatic setting;
    // otherwise the flag stays as it was.
    if (ScriptGameState.hideInterfaceAutomatically) ScriptGameState.interfaceHidden = true;
}
void BuiltinInGameOff(tvar&, BuiltinArgs&) {
    EndMode();
    ScriptGameState.inGameVideo = false;
    if (ScriptGameState.hideInterfaceAutomatically) ScriptGameState.interfaceHidden = false;
}

// ---- Random numbers

// The run-time generator: the streams' formula on a seed of its own.
uint32_t runtimeSeed = 0;

// Advances the seed by one step, wrapping at 32 bits: from 0 it goes to 1, then to 134775814.
void RuntimeDraw() {
    runtimeSeed = runtimeSeed * 134775813u + 1u;
}

// Rand, Prob and MultiRand all draw through here, so a call to one of them shifts the numbers the
// others get next.
int32_t Draw14(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::ScriptBuiltIns, n);
}

// a + a draw of b - a + 1, in wrapping arithmetic; b >= a.
int32_t DrawBetween(int32_t a, int32_t b) {
    // The subtraction is unsigned because b - a can exceed the signed range. For a of -2 and b of
    // 3 the range is 6, giving results from -2 to 3.
    const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(Draw14(static_cast<int32_t>(range))));
}

void BuiltinRandomize(tvar&, BuiltinArgs&) {
    runtimeSeed = RandomizeReading();
    // The stream gets the reading as it is, whereas RandomizeAll advances the reading one step
    // before handing it over.
    core::SetRandomStreamSeed(core::RandomStreamOf::ScriptBuiltIns, runtimeSeed);
    RuntimeDraw();
    runtimeSeed = RandomizeReading();
    core::SetRandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage, runtimeSeed);
}

void BuiltinRandomizeAll(tvar&, BuiltinArgs&) {
    for (int stream = 1; stream <= core::RandomStreamCount; ++stream) {
        runtimeSeed = RandomizeReading();
        RuntimeDraw();
        core::SetRandomStreamSeed(stream, runtimeSeed);
    }
}

void BuiltinRand(tvar& result, BuiltinArgs& args) {
    const int32_t a = args.Int(0), b = args.Int(1);
    // A reversed range answers 0 without drawing, so the stream does not move.
    set_var_int(result, b < a ? 0 : DrawBetween(a, b));
}

void BuiltinProb(tvar& result, BuiltinArgs& args) {
    // The draw is made whatever the argument, so the stream moves on even for 0 or 100. Draws run
    // from 0 to 99: an argument of 30 is met by 0 to 29, one of 0 by none, one of 100 by all.
    set_var_bool(result, Draw14(100) < args.Int(0));
}

void BuiltinMultiRand(tvar& result, BuiltinArgs& args) {
    const int32_t a = args.Int(0), b = args.Int(1), n = args.Int(2);
    if (b < a || n <= 0) {
        set_var_int(result, 0);
        return;
    }
    // The 64-bit sum keeps many large draws from overflowing. Only the mean is rounded, not the
    // single draws: 1 and 2 give 1.5, which becomes 2.
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) sum += DrawBetween(a, b);
    set_var_int(result, platform::RoundHalfEven32(static_cast<double>(sum) / static_cast<double>(n)));
}

// ---- Random hexes

constexpr int RandomHexTries = 100;

bool HexPasses(const world::HexPos& h, bool anyOnMap) {
    return anyOnMap ? !world::IsOutOfMap(h.x, h.y) : !world::IsInvalidHex(h.x, h.y);
}

template <class Pick>
void RandomHexResult(tvar& result, bool anyOnMap, Pick&& pick) {
    // The limit on tries keeps the call from running on when few or no hexes pass. After 100
    // misses the script gets the number 0 instead of a hex, so it has to expect both.
    for (int tries = 0; tries < RandomHexTries; ++tries) {
        const world::HexPos h = pick();
        if (HexPasses(h, anyOnMap)) {
            SetResultHex(result, h.x, h.y);
            return;
        }
    }
    set_var_int(result, 0);
}

void BuiltinRandHex(tvar& result, BuiltinArgs& args) {
    RandomHexResult(result, args.Bool(0), [] { return RandomHexAnywhere(); });
}

void BuiltinRandHexArea(tvar& result, BuiltinArgs& args) {
    const int32_t area = args.Int(0);
    // An area without hexes is refused up front, so RandomHexInArea is not asked to pick from
    // nothing.
    if (AreaWithHexes(area) == nullptr) {
        set_var_int(result, 0);
        return;
    }
    RandomHexResult(result, args.Bool(1), [area] { return RandomHexInArea(area); });
}

void BuiltinRandHexXYR(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1), r = args.Int(2);
    RandomHexResult(result, args.Bool(3), [x, y, r] { return RandomHexNear(x, y, r); });
}

// ---- The quick-restart save

void BuiltinSaveForQuickRestart(tvar&, BuiltinArgs&) {
    CurrentScriptHooks().SaveQuickRestart();
}

struct GeneralRow {
    int32_t id;
    BuiltinHandler handler;
};

constexpr GeneralRow GeneralBuiltins[] = {
    {1, BuiltinReplace},
    {2, BuiltinInsert},
    {3, BuiltinDelete},
    {4, BuiltinExclusiveOn},
    {5, BuiltinExclusiveOff},
    {6, BuiltinDialogueOn},
    {7, BuiltinDialogueOff},
    {8, BuiltinInGameOn},
    {9, BuiltinInGameOff},
    {10, BuiltinRandomize},
    {11, BuiltinRandomizeAll},
    {12, BuiltinRand},
    {13, BuiltinProb},
    {14, BuiltinMultiRand},
    {15, BuiltinRandHex},
    {16, BuiltinRandHexArea},
    {17, BuiltinRandHexXYR},
    {22, BuiltinSaveForQuickRestart},
    {76, BuiltinSortListByListAsc},
    {77, BuiltinSortListByListDesc},
    {78, BuiltinWorstFromListByList},
    {79, BuiltinBestFromListByList},
};

}  // namespace

// The pairs point at the items and copy nothing until the order is settled, so `result` must not
// be the value that owns `items`. For items a, b, c with keys 5, 2, 5 and direction -1 the sort
// keys are -5, -2, -5, and the result is a, c, b: equal keys keep their order.
void SortByKeys(tvar& result, const ListNode* items, const ListNode* keys, bool single, int32_t direction, int32_t n) {
    struct Pair {
        int64_t key;
        const tvar* item;
    };
    std::vector<Pair> pairs;
    pairs.reserve(static_cast<size_t>(std::max(n, 0)));
    // The null checks end the walk at the shorter list even if n is larger than either count.
    for (int32_t i = 0; i < n && items != nullptr && keys != nullptr; ++i, items = items->next, keys = keys->next)
        pairs.push_back({static_cast<int64_t>(var_to_int(keys->value)) * direction, &items->value});
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    if (single) {
        if (pairs.empty()) {
            set_var_int(result, 0);
        } else {
            copy_var(result, *pairs.front().item);
        }
        return;
    }
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    for (const Pair& p : pairs) list_append_var(result, cursor, *p.item);
}

void DecodeBattleFlagOptions(world::tbattleflag& flag, const ListNode* options, const tscriptthread* thread) {
    // The height is held in full width until the end, so 70000 becomes 100 instead of wrapping in
    // 16 bits. Starting from the stored height keeps it when option 20 is absent.
    int32_t height = flag.params[5];
    for (const ListNode* element = options; element != nullptr; element = element->next) {
        const tvar& entry = element->value;
        const ListNode* first = entry.kind == VarKind::List ? entry.first : nullptr;
        if (first == nullptr || first->next == nullptr) {
            ZORL_runtime_error(thread, "BFoptions list format error.");
            // Later elements are still read, and what earlier ones changed stays changed.
            continue;
        }
        const int32_t option = var_to_int(first->value);
        const int32_t value = var_to_int(first->next->value);
        switch (option) {
            case 1:
            case 2:
            case 3:
                // 10000 / 0 has no factor.
                if (value == -100) {
                    ZORL_runtime_error(thread, "BFoptions list format error.");
                    continue;
                }
                // The option number is also the index into params. A value of 0 gives 100, and 25
                // gives 10000 / 125 = 80.
                flag.params[option] =
                    static_cast<int16_t>(platform::RoundHalfEven32(10000.0 / (static_cast<double>(value) + 100.0)));
                break;
            case 10: flag.params[4] = static_cast<int16_t>(value); break;
            case 20: height = value; break;
            default: ZORL_runtime_error(thread, "BFoptions unknown option " + std::to_string(option) + "."); break;
        }
    }
    flag.params[5] = static_cast<int16_t>(std::clamp(height, 0, 100));
}

uint32_t RandomizeReading() {
    // In a multiplayer game the platform clock is left out, since it differs between machines and
    // their random streams would part. The sum wraps at 32 bits.
    if (world::MultiplayerGame) return world::MultiplayerSetup.seed + static_cast<uint32_t>(world::CurrentTick);
    return platform::GetTickCount();
}

void InstallGeneralBuiltins() {
    for (const GeneralRow& row : GeneralBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
