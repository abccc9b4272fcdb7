/*
 * Script handlers that read or change the environment element a map hex can hold. A handler checks
 * its hex or area, then goes through CreateElement or the world's free call. Walk flags, slopes
 * and vision depend on the elements, so changes are followed by rebuilds, except in the one
 * handler that leaves them out. Handlers that change many hexes rebuild once at the end, so the
 * dependent data is out of date while their loops run. Sets and variants are drawn from one shared
 * stream, so an extra or reordered draw changes later results.
 */
#include "script/builtins_environment.h"

#include <cstddef>
#include <vector>

#include "core/random_streams.h"
#include "script/builtin_support.h"
#include "script/builtins_vision.h"
#include "script/game_builtins.h"
#include "script/random_hexes.h"
#include "script/runtime_error.h"
#include "world/creation_checks.h"
#include "world/environment_elements.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/sight.h"

namespace zorl {
namespace {

// Callers rely on a result of 0 to n - 1: one uses it as a vector index, another adds 1 to it.
int32_t ScriptDraw(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::ScriptBuiltIns, n);
}

// The number of pictures of a set; 0 for a number that names none.
int32_t VariantCount(int32_t set) {
    // MaxEnvironment itself is still a valid index, hence > and not >=.
    if (set < 0 || set > world::MaxEnvironment) return 0;
    return world::DefEnvironments.element[static_cast<size_t>(set)].count;
}

// A variant drawn from those of the set (1 when it has none).
int32_t RandomVariant(int32_t set) {
    // Variants count from 1: for a set of 5 pictures the draw gives 0..4 and the result is 1..5.
    return ScriptDraw(VariantCount(set)) + 1;
}

// Fills the creation record and creates the element when the creation check allows it. A set or variant the
// record's bytes cannot hold names no picture: the check refuses it as an unknown number.
bool CreateElement(int32_t x, int32_t y, int32_t set, int32_t variant) {
    constexpr int32_t NoSuchSet = 255;
    // Tested before the casts, because a uint8_t keeps only the low 8 bits: set 258 would become 2
    // and create an element of another set.
    const bool fits = set >= 0 && set <= 255 && variant >= 0 && variant <= 255;
    world::tenvcreate record;
    record.x = x;
    record.y = y;
    record.set = static_cast<uint8_t>(fits ? set : NoSuchSet);
    record.variant = static_cast<uint8_t>(fits ? variant : 0);
    record.variantCheck = record.variant;
    if (!world::CanCreateEnvironment(record)) return false;
    return world::NewEnvironmentElement(record) != nullptr;
}

// Null stands for an empty hex as well as for one off the map; the test comes first so that no
// cell is looked up outside the map.
world::tenvelement* ElementAt(int32_t x, int32_t y) {
    return HexOnMap(x, y) ? world::MapCell(x, y).element : nullptr;
}

// The rebuilds after elements went: walk flags, slopes, vision.
void RebuildAfterRemoval() {
    world::RebuildWalkFlags();
    world::RebuildSlopeData();
    world::RecomputeVision();
}

// The rebuilds after elements came: vision, then all movement data.
void RebuildAfterPlacing() {
    world::RecomputeVision();
    world::RebuildMovementData();
}

// ---- Single elements

void BuiltinReplaceEnvironment(tvar& result, BuiltinArgs& args) {
    // The old element goes before the new one is checked, so a refused set or variant still costs
    // the hex its element. The result only tells whether the hex is on the map.
    const int32_t x = args.Int(0), y = args.Int(1);
    const bool onMap = HexOnMap(x, y);
    if (onMap) {
        world::FreeEnvironmentElement(world::MapCell(x, y).element);
        CreateElement(x, y, args.Int(2), args.Int(3));
        world::RebuildMovementData();
    }
    set_var_bool(result, onMap);
}

void BuiltinRemoveEnvironment(tvar& result, BuiltinArgs& args) {
    world::tenvelement* element = ElementAt(args.Int(0), args.Int(1));
    if (element != nullptr) {
        world::FreeEnvironmentElement(element);
        RebuildAfterRemoval();
    }
    set_var_bool(result, element != nullptr);
}

// For scripts that remove many elements in a row: walk flags, slopes and vision are not refreshed
// here and wait for a later call that rebuilds them.
void BuiltinRemoveEnvironmentWithoutRebuild(tvar& result, BuiltinArgs& args) {
    world::tenvelement* element = ElementAt(args.Int(0), args.Int(1));
    world::FreeEnvironmentElement(element);
    set_var_bool(result, element != nullptr);
}

// True means the hex is on the map, not that an element was created; the rebuild runs even when
// the creation was refused.
void PlaceOne(tvar& result, int32_t x, int32_t y, int32_t set, int32_t variant) {
    const bool onMap = HexOnMap(x, y);
    if (onMap) {
        CreateElement(x, y, set, variant);
        RebuildAfterPlacing();
    }
    set_var_bool(result, onMap);
}

void BuiltinPlaceEnvironment(tvar& result, BuiltinArgs& args) {
    PlaceOne(result, args.Int(0), args.Int(1), args.Int(2), args.Int(3));
}

void BuiltinPlaceRandEnvironment(tvar& result, BuiltinArgs& args) {
    // The variant is drawn before PlaceOne tests the hex, so a call with a hex off the map also
    // uses up a draw.
    const int32_t set = args.Int(2);
    PlaceOne(result, args.Int(0), args.Int(1), set, RandomVariant(set));
}

void BuiltinIsEnvironment(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, ElementAt(args.Int(0), args.Int(1)) != nullptr);
}

// ---- Trees scattered over an area

constexpr int32_t MaxTreeSets = 30;
// Ring j has 6 x j hexes, so a full ring adds at most 720. Completely full surroundings score 9930
// at radius 14, still below this limit, but 10650 at radius 15, where the candidate is passed
// over.
constexpr int32_t NoScore = 10000;
constexpr int32_t CandidateDraws = 100;
constexpr int32_t RingWeight = 120;

// How crowded the hex's surroundings are: every element j rings away (1..radius) adds 120 div j.
int32_t CrowdScore(int32_t x, int32_t y, int32_t radius) {
    int32_t score = 0;
    for (int32_t j = 1; j <= radius; ++j) {
        // One element next to the hex and two at ring 3 give 120 + 40 + 40 = 200. Hexes off the
        // map count as empty, and beyond ring 120 the division yields 0.
        world::ForEachHexOfRing(x, y, j, [&](int32_t hx, int32_t hy) {
            if (ElementAt(hx, hy) != nullptr) score += RingWeight / j;
        });
    }
    return score;
}

void BuiltinPlaceTreesToArea(tvar& result, BuiltinArgs& args) {
    const int32_t number = args.Int(0), count = args.Int(2), tries = args.Int(3), radius = args.Int(4);
    int32_t created = 0;
    set_var_int(result, 0);
    if (count <= 0 || AreaWithHexes(number) == nullptr) return;
    std::vector<int32_t> sets;
    // Entries past the thirtieth accepted one are ignored. Duplicates stay in, so a set listed
    // twice is drawn twice as often.
    ForEachListArg(args, 1, [&sets](const tvar& value) {
        const int32_t set = var_to_int(value);
        if (sets.size() < MaxTreeSets && set >= 1 && set <= 99 &&
            world::DefEnvironments.element[static_cast<size_t>(set)].defined)
            sets.push_back(set);
    });
    if (sets.empty()) return;
    // Each round places at most one tree, at the least crowded of its candidates. Trees from
    // earlier rounds already stand in the map cells and raise the scores of later ones.
    for (int32_t round = 0; round < count; ++round) {
        int32_t best = NoScore;
        world::HexPos bestHex{};
        // A score of 0 cannot be beaten, so the search stops there.
        for (int32_t t = 0; t < tries && best != 0; ++t) {
            world::HexPos candidate{-1, -1};
            bool found = false;
            for (int32_t draw = 0; draw < CandidateDraws && !found; ++draw) {
                candidate = RandomHexInArea(number);
                found = !world::IsInvalidHex(candidate.x, candidate.y);
            }
            // An occupied hex, or 100 draws without a valid one, uses up the try.
            if (!found || world::MapCell(candidate.x, candidate.y).element != nullptr) continue;
            const int32_t score = CrowdScore(candidate.x, candidate.y, radius);
            if (score < best) {
                best = score;
                bestHex = candidate;
            }
        }
        if (best >= NoScore) continue;
        const int32_t set = sets[static_cast<size_t>(ScriptDraw(static_cast<int32_t>(sets.size())))];
        if (CreateElement(bestHex.x, bestHex.y, set, RandomVariant(set))) ++created;
    }
    RebuildAfterPlacing();
    set_var_int(result, created);
}

// ---- Lists of elements

void BuiltinListEnvironmentArea(tvar& result, BuiltinArgs& args) {
    set_var_empty_list(result);
    const world::tarea* area = AreaWithHexes(args.Int(0));
    if (area == nullptr) return;
    ListNode* cursor = nullptr;
    for (int32_t i = 1; i <= world::EnvElementCount(); ++i) {
        const world::tenvelement* e = world::EnvElementAt(i);
        if (!area->hexes.Holds(e->x, e->y)) continue;
        tvar entry{};
        // Same order as BuiltinPlaceEnvironmentList reads, so {12, 7, 3, 2} puts variant 2 of set
        // 3 back at (12, 7).
        SetResultInts(entry, {e->x, e->y, e->set, e->variant});
        list_append_var(result, cursor, entry);
        finalize_var(entry);
    }
}

void BuiltinPlaceEnvironmentList(tvar& result, BuiltinArgs& args) {
    int32_t incomplete = 0, failed = 0, created = 0;
    ForEachListArg(args, 0, [&](const tvar& element) {
        // A single value is a list of one.
        int32_t values[4] = {};
        int32_t n = 0;
        if (element.kind == VarKind::List) {
            for (const ListNode* node = element.first; node != nullptr && n < 4; node = node->next)
                values[n++] = var_to_int(node->value);
        } else {
            values[n++] = var_to_int(element);
        }
        // {12, 7} is incomplete, {12, 7, 3} gets a random variant, and numbers after the fourth
        // are ignored.
        if (n < 3) {
            ++incomplete;
            return;
        }
        const int32_t x = values[0], y = values[1], set = values[2];
        const int32_t variant = n >= 4 ? values[3] : RandomVariant(set);
        if (HexOnMap(x, y) && CreateElement(x, y, set, variant)) {
            ++created;
        } else {
            ++failed;
        }
    });
    // Bad entries do not stop the good ones: all are tried and the rebuild is done before the
    // errors are raised, one per sort however many entries were bad.
    RebuildAfterPlacing();
    if (incomplete > 0) ZORL_runtime_error(&args.Caller(), "PlaceEnvironmentList: list format error.");
    if (failed > 0) ZORL_runtime_error(&args.Caller(), "PlaceEnvironmentList: creating environment error.");
    set_var_int(result, created);
}

void BuiltinRemoveEnvironmentArea(tvar& result, BuiltinArgs& args) {
    const world::tarea* area = AreaWithHexes(args.Int(0));
    if (area != nullptr) {
        ForEachAreaHex(*area,
                       [](int32_t x, int32_t y) { world::FreeEnvironmentElement(world::MapCell(x, y).element); });
        RebuildAfterRemoval();
    }
    // True for a known area even when it held no element.
    set_var_bool(result, area != nullptr);
}

struct EnvironmentRow {
    int32_t id;
    BuiltinHandler handler;
};

// Each row carries its own number, so the order of rows has no meaning.
constexpr EnvironmentRow EnvironmentBuiltins[] = {
    {346, BuiltinReplaceEnvironment},
    {347, BuiltinRemoveEnvironment},
    {348, BuiltinRemoveEnvironmentWithoutRebuild},
    {349, BuiltinPlaceEnvironment},
    {350, BuiltinPlaceRandEnvironment},
    {351, BuiltinIsEnvironment},
    {352, BuiltinPlaceTreesToArea},
    {353, BuiltinListEnvironmentArea},
    {354, BuiltinPlaceEnvironmentList},
    {355, BuiltinRemoveEnvironmentArea},
};

}  // namespace

void InstallEnvironmentBuiltins() {
    for (const EnvironmentRow& row : EnvironmentBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
