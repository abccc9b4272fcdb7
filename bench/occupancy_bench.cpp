// Placing and removing one object on a crowded 120 x 120 map: every third hex of every second row holds a placed
// human, and the object is placed and taken off again at 64 positions spread over the map, without sight. Each
// benchmark (unitSize 1, 3 and 5) reports "pairs_per_s", the place-and-remove pairs per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/random_streams.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/occupancy.h"

namespace {

using namespace world;

struct CrowdedMap {
    std::vector<HexPos> spots;
    std::vector<tmapobject*> crowd;

    CrowdedMap() {
        core::SeedRandomStreams(7);
        CreateMapGrid(120, 120);
        PrepareMapTerrain();
        for (int32_t y = MapGrid->firstRow + 2; y <= MapGrid->lastRow - 2; y += 2) {
            for (int32_t x = MapGrid->rowFirstColumn[y] + 2; x <= MapGrid->rowLastColumn[y] - 2; x += 3) {
                tmapobject* human = NewDetachedRecord<tclovek>();
                human->x = x;
                human->y = y;
                human->unitSize = 1;
                PlaceObjectOnMap(*human, false);
                crowd.push_back(human);
            }
        }
        for (int32_t i = 0; i < 64; ++i) {
            const int32_t y = 10 + (i * 37) % 100;
            spots.push_back(HexPos{MapGrid->rowFirstColumn[y] + 10 + (i * 53) % 100, y});
        }
    }
};

CrowdedMap& TheCrowdedMap() {
    static CrowdedMap map;
    return map;
}

void BM_PlaceAndRemove(benchmark::State& state) {
    CrowdedMap& map = TheCrowdedMap();
    tvehicle* v = NewDetachedRecord<tvehicle>();
    v->unitSize = static_cast<uint8_t>(state.range(0));
    int64_t pairs = 0;
    size_t next = 0;
    for (auto _ : state) {
        const HexPos& at = map.spots[next];
        next = (next + 1) % map.spots.size();
        v->x = at.x;
        v->y = at.y;
        v->dir = static_cast<uint8_t>(next % 6);
        PlaceObjectOnMap(*v, false);
        RemoveObjectFromMap(*v, false);
        benchmark::DoNotOptimize(MapCell(at.x, at.y).neighbourBits);
        ++pairs;
    }
    state.counters["pairs_per_s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PlaceAndRemove)->Arg(1)->Arg(3)->Arg(5);

}  // namespace
