// Writing and reading a whole game state: a 130 x 100 map with 2000 crates on it, and an entry in every table the
// file carries (bases, markers, battle flags, areas, seeing places, 300 delayed effects, objectives, statistics of
// every side). BM_WriteGameState and BM_LoadGameStateFile report the time of one write and of one load, in
// milliseconds, for the text form (0) and the binary form (1). The load reads into a world emptied before each run.
// BM_WorldStateHash reports one hash of the same world, the one a tick takes, in microseconds: of the world's table
// alone (0) and with the rules digest (1), as HashWorldState takes it, on average (hash_us) and the fastest of the
// runs (best_hash_us, what the hash costs when nothing else on the machine gets in its way); beside it the bytes
// hashed, one memcpy of that many bytes (memcpy_us) and the ratio of the average to it (hash_per_memcpy), and the
// hash itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "gameflow/game_state_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "script/objectives.h"
#include "simulation/delayed_events.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/map_preparation.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/seeing_places.h"
#include "world/state_cells.h"
#include "world/stats_history.h"
#include "world/world_reset.h"

namespace {

constexpr int32_t BenchColumns = 130;
constexpr int32_t BenchRows = 100;
constexpr int32_t BenchCrates = 2000;

void MakeBenchMap() {
    world::CreateMapGrid(BenchColumns, BenchRows);
    world::ForEachHex(*world::MapGrid, [](int32_t x, int32_t y) {
        world::MapCell(x, y).heightLevel = static_cast<uint8_t>((x * 3 + y) % 7);
    });
    world::PrepareMapTerrain();
}

void FillBenchState() {
    world::ResetWorldState();
    core::SeedRandomStreams(77);
    MakeBenchMap();
    int32_t made = 0;
    for (int32_t y = 1; y < BenchRows - 1 && made < BenchCrates; ++y) {
        for (int32_t i = 1; i < BenchColumns - 1 && made < BenchCrates; i += 2) {
            world::tcratecreate r;
            r.id = made + 1;
            r.placed = true;
            r.x = world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i;
            r.y = y;
            r.amount = 1 + made % 5;
            r.material = static_cast<uint8_t>(1 + made % 3);
            if (world::CanCreateCrate(r) && world::NewCrateObject(r) != nullptr) ++made;
        }
    }
    for (int32_t n = 0; n < 20; ++n) {
        world::PoolList.push_back(std::make_unique<world::ResourcePool>());
        world::PoolList.back()->cans = 100 + n;
        world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        world::BaseList.back()->side = 1 + n % 8;
        world::BaseList.back()->pool = world::PoolList.back().get();
    }
    for (int32_t n = 0; n < 40; ++n) world::AddMapMarker(2 + n, 3, world::MarkerKind::OilSource, -1);
    for (int32_t n = 1; n <= 10; ++n) world::AddBattleFlag(n % 8, 5 + n, 6), world::CreateBattleFlagPics(n);
    for (int32_t n = 0; n < 50; ++n) {
        world::NewArea("area " + std::to_string(n), n, n % 2 == 0, world::NoAreaShortcut, n, n, 30, 20);
        world::ComputeAreaBounds(n + 1);
    }
    for (int32_t n = 0; n < 50; ++n) world::NewSeeingPlace(1 + n % 8, 10 + n, 20, 4, 100);
    for (int32_t n = 0; n < 300; ++n) sim::AddDelayedEvent(n, 13, nullptr, {n, n, n}, n % 100, 10, 6, -1, -1);
    for (int32_t n = 0; n < 12; ++n) zorl::AddObjective("objective " + std::to_string(n), {1 + n % 3, 'O', "key"});
    zorl::RebuildObjectivesDisplay();
    world::ClearStatsHistory();
    for (auto& list : world::StatsHistory) {
        for (int32_t n = 0; n < 600; ++n) list->emplace_back().cans = static_cast<int16_t>(n / 7);
    }
}

// A folder of its own for the files, read through the game pack as disk files.
struct BenchFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "trev_game_state_bench";
    BenchFolder() {
        std::filesystem::create_directories(root);
        platform::SetProgramFolder(root.string() + "/");
        core::SetGamePakEntryReader([](std::string_view name) -> core::EntryBytes {
            const auto path = platform::ResolveExisting(name);
            if (!path) return std::nullopt;
            return platform::ReadFileBytes(*path);
        });
        FillBenchState();
        flow::WriteGameState("", "state.txt", flow::GsMode::Text);
        flow::WriteGameState("", "state.bin", flow::GsMode::Binary);
    }
    ~BenchFolder() { std::filesystem::remove_all(root); }
};

BenchFolder& TheBenchFolder() {
    static BenchFolder folder;
    return folder;
}

flow::GsMode BenchForm(const benchmark::State& state) {
    return state.range(0) == 0 ? flow::GsMode::Text : flow::GsMode::Binary;
}

void BM_WriteGameState(benchmark::State& state) {
    TheBenchFolder();
    const flow::GsMode form = BenchForm(state);
    for (auto _ : state) flow::WriteGameState("", form == flow::GsMode::Text ? "out.txt" : "out.bin", form);
}

BENCHMARK(BM_WriteGameState)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadGameStateFile(benchmark::State& state) {
    TheBenchFolder();
    const flow::GsMode form = BenchForm(state);
    for (auto _ : state) {
        state.PauseTiming();
        world::ResetWorldState();
        state.ResumeTiming();
        flow::LoadGameStateFile("", form == flow::GsMode::Text ? "state.txt" : "state.bin", form,
                                flow::GsFileKind::SavedGame);
    }
}

BENCHMARK(BM_LoadGameStateFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The world's table alone (0) or with the rules digest after it (1), as a tick takes it.
uint64_t BenchHash(bool withDigest, uint64_t* bytes) {
    core::StateHasher hasher;
    core::HashCells(hasher, world::WorldStateCells());
    if (withDigest) hasher.Add(world::RulesDigest());
    if (bytes != nullptr) *bytes = hasher.ByteCount();
    return hasher.Value();
}

// One memcpy of as many bytes as the hash reads, the floor a hash over the state's bytes cannot go below.
double MemcpyMicroseconds(size_t bytes) {
    std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes);
    constexpr int Rounds = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < Rounds; ++n) {
        from[static_cast<size_t>(n) % bytes] = static_cast<uint8_t>(n);
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / Rounds;
}

void BM_WorldStateHash(benchmark::State& state) {
    TheBenchFolder();
    FillBenchState();
    const bool withDigest = state.range(0) == 1;
    uint64_t bytes = 0;
    const uint64_t value = BenchHash(withDigest, &bytes);
    double spentUs = 0;
    double bestUs = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BenchHash(withDigest, nullptr));
        const std::chrono::duration<double, std::micro> one = std::chrono::steady_clock::now() - start;
        spentUs += one.count();
        bestUs = std::min(bestUs, one.count());
    }
    const double hashUs = spentUs / static_cast<double>(state.iterations());
    const double memcpyUs = MemcpyMicroseconds(bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["hash_us"] = hashUs;
    state.counters["best_hash_us"] = bestUs;
    state.counters["memcpy_us"] = memcpyUs;
    state.counters["hash_per_memcpy"] = hashUs / memcpyUs;
    state.SetLabel("hash " + std::to_string(value));
}

BENCHMARK(BM_WorldStateHash)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Appends to one object's order queue, as the command interpreter and the game-state loader make them: appends per
// second for a queue of 1,000, 10,000 and 100,000 orders, which stays flat when an append costs the same at any
// length.
void BM_AppendOrders(benchmark::State& state) {
    world::ResetWorldState();
    world::tmapobject* object = world::NewNumberedRecord<world::tcrate>(world::OffTableNumber);
    const int64_t count = state.range(0);
    for (auto _ : state) {
        for (int64_t n = 0; n < count; ++n) world::AddOrder(*object, true)->x = static_cast<int32_t>(n);
        state.PauseTiming();
        world::ClearOrders(object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    world::ResetWorldState();
}

BENCHMARK(BM_AppendOrders)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
