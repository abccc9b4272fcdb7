// Speed of the unit filters that triggers run every tick over the whole object table: FilterAllUnits with the
// filter [[f_side, 1], [f_type, 1], [f_ok]] over 2,000 objects (humans, vehicles and buildings of sides 1 to 3 in
// turn, every seventh one unfit), called as a script calls it. Reports the calls per second and the units listed.
#include <benchmark/benchmark.h>

#include <memory>

#include "script/builtin_table.h"
#include "script/game_builtins.h"
#include "script/threads.h"
#include "script/values.h"
#include "world/object_table.h"
#include "world/world_reset.h"

namespace {

using zorl::ListNode;
using zorl::tvar;

constexpr int32_t FilterAllUnitsId = 69;

// The list of the integers given.
void MakeIntList(tvar& list, std::initializer_list<int32_t> values) {
    zorl::set_var_empty_list(list);
    ListNode* cursor = nullptr;
    for (int32_t v : values) zorl::list_append_int(list, cursor, v);
}

void PlaceObjects() {
    for (int32_t n = 1; n <= world::ObjectTableSize; ++n) {
        world::tmapobject* object = nullptr;
        switch (n % 3) {
            case 0: object = world::NewNumberedRecord<world::tclovek>(n); break;
            case 1: object = world::NewNumberedRecord<world::tvehicle>(n); break;
            default: object = world::NewNumberedRecord<world::tbuilding>(n); break;
        }
        object->kind = world::AllocatedKind(*object);
        object->side = static_cast<uint8_t>(n % 3 + 1);
        object->placed = true;
        object->lives = n % 7 == 0 ? 200 : 1000;
    }
}

void BM_FilterAllUnits(benchmark::State& state) {
    world::ResetWorldState();
    PlaceObjects();
    const std::span<const zorl::BuiltinEntry> previous = zorl::SetBuiltinTable(zorl::GameBuiltinTable());

    tvar filter{}, part{};
    zorl::set_var_empty_list(filter);
    ListNode* cursor = nullptr;
    for (auto values : {std::initializer_list<int32_t>{22, 1}, {21, 1}, {50}}) {
        MakeIntList(part, values);
        zorl::list_append_var(filter, cursor, part);
    }
    zorl::finalize_var(part);

    auto thread = std::make_unique<zorl::tscriptthread>();
    tvar result{};
    int32_t listed = 0;
    for (auto _ : state) {
        zorl::copy_var_raw(thread->P[0], filter);
        thread->paramDepth = 1;
        zorl::CallBuiltin(FilterAllUnitsId, result, *thread);
        listed = result.word;
        benchmark::DoNotOptimize(result);
    }
    state.counters["calls_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["units_listed"] = listed;

    zorl::finalize_var(result);
    zorl::finalize_var(filter);
    zorl::SetBuiltinTable(previous);
    world::ResetWorldState();
}
BENCHMARK(BM_FilterAllUnits)->Unit(benchmark::kMicrosecond);

}  // namespace
