// The synchronisation trace of one tick of a multiplayer game over 2000 placed objects (humans with plans, vehicles,
// buildings and crates in turn, each unit with three queued orders), at a tick past 99 so that the side values count
// too, with all eight sides in play. BM_StateChecksum reports one check value, BM_TraceTickState one tick's trace
// lines added to the ring (one or two per object), both in microseconds.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/random_streams.h"
#include "gameflow/sync_trace.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/order_queue.h"

namespace {

constexpr int32_t Objects = 2000;

void BuildWorld() {
    static bool built = false;
    if (built) return;
    built = true;
    core::SeedRandomStreams(7);
    world::CurrentTick = 1000;
    for (int32_t side = 1; side <= 8; ++side) world::SideActive[side] = 1;
    for (int32_t n = 1; n <= Objects; ++n) {
        const uint8_t kind = static_cast<uint8_t>(1 + n % 4);
        world::tmapobject* o = world::NewNumberedRecord(kind, n);
        o->placed = true;
        o->side = static_cast<uint8_t>(1 + n % 8);
        o->nation = 1;
        o->x = n % 130;
        o->y = n / 130;
        o->dir = static_cast<uint8_t>(n % 6);
        o->lives = 1000 - n % 500;
        if (kind == world::ObjectKind::Crate) continue;
        for (const uint8_t letter : {'M', 'a', 'e'}) world::AddOrder(*o, true)->letter = letter;
        o->activity = static_cast<uint32_t>(n % 3);
        o->activityParam1 = n;
        o->activityParam2 = -n;
        o->plan = n % 2 == 0 ? 0x123456 : -1;
        o->noStop = n % 7;
        if (auto* human = world::As<world::tclovek>(o)) human->humanClass = 1;
    }
}

void BM_StateChecksum(benchmark::State& state) {
    BuildWorld();
    for (auto _ : state) benchmark::DoNotOptimize(flow::StateChecksum());
}
BENCHMARK(BM_StateChecksum)->Unit(benchmark::kMicrosecond);

void BM_TraceTickState(benchmark::State& state) {
    BuildWorld();
    for (auto _ : state) flow::TraceTickState();
}
BENCHMARK(BM_TraceTickState)->Unit(benchmark::kMicrosecond);

}  // namespace
