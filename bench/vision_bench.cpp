// Vision on a seeded hilly map of 200 rows of 130 hexes (levels 0..12 in rolling hills with some tall tops and
// obstacle-free ground). BM_SightSweep gives and takes away one unit's sight at 64 spots spread over the map and
// reports "sweeps_per_s" for sights 4, 8 and 15. BM_RecomputeVision recounts the whole map with 500 units of sight
// 4..15 on it and reports the time of one recount.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/random_streams.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/placement_seams.h"
#include "world/sight.h"
#include "world/vision_tables.h"

namespace {

using namespace world;

struct HillyMap {
    std::vector<HexPos> spots;

    HillyMap() {
        core::SeedRandomStreams(11);
        BuildVisionTables();
        CreateMapGrid(130, 200);
        std::mt19937 rng(2114);
        ForEachHex(*MapGrid, [&rng](int32_t x, int32_t y) {
            const int32_t wave = ((x * 7 + y * 3) % 40 < 20 ? (x * 7 + y * 3) % 20 : 20 - (x * 7 + y * 3) % 20) / 3;
            tmapcell& c = MapCell(x, y);
            c.heightLevel = static_cast<uint8_t>(wave + static_cast<int32_t>(rng() % 3));
            if (rng() % 9 == 0) c.topLevel = static_cast<uint8_t>(c.heightLevel + rng() % 6);
        });
        for (int32_t i = 0; i < 64; ++i) {
            const int32_t y = 20 + (i * 37) % 160;
            spots.push_back(HexPos{MapGrid->rowFirstColumn[y] + 15 + (i * 53) % 100, y});
        }
    }
};

HillyMap& TheHillyMap() {
    static HillyMap map;
    return map;
}

void BM_SightSweep(benchmark::State& state) {
    HillyMap& map = TheHillyMap();
    tclovek* viewer = NewDetachedRecord<tclovek>();
    viewer->side = 1;
    viewer->sight = static_cast<int32_t>(state.range(0));
    int64_t sweeps = 0;
    size_t next = 0;
    for (auto _ : state) {
        const HexPos& at = map.spots[next];
        next = (next + 1) % map.spots.size();
        viewer->x = at.x;
        viewer->y = at.y;
        ApplyObjectSight(*viewer, true);
        ApplyObjectSight(*viewer, false);
        benchmark::DoNotOptimize(MapCell(at.x, at.y).vision[1]);
        sweeps += 2;
    }
    state.counters["sweeps_per_s"] = benchmark::Counter(static_cast<double>(sweeps), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SightSweep)->Arg(4)->Arg(8)->Arg(15);

void BM_RecomputeVision(benchmark::State& state) {
    HillyMap& map = TheHillyMap();
    static bool populated = false;
    if (!populated) {
        populated = true;
        std::mt19937 rng(500);
        int32_t made = 0;
        while (made < 500) {
            const int32_t y = MapGrid->firstRow + static_cast<int32_t>(rng() % 200);
            const int32_t x = MapGrid->rowFirstColumn[y] + static_cast<int32_t>(rng() % 130);
            if (MapCell(x, y).occupant != nullptr) continue;
            tclovek* h = NewNumberedRecord<tclovek>(0);
            h->side = static_cast<uint8_t>(1 + made % 8);
            h->x = x;
            h->y = y;
            h->unitSize = 1;
            h->sight = 4 + static_cast<int32_t>(rng() % 12);
            PutOnMap(*h, true);
            ++made;
        }
    }
    benchmark::DoNotOptimize(map.spots.size());
    for (auto _ : state) RecomputeVision();
}

BENCHMARK(BM_RecomputeVision)->Unit(benchmark::kMillisecond);

}  // namespace
