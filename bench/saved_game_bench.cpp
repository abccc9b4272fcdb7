// A saved game of 2000 objects with orders: a mission of the tiny rules on a 130 x 100 map with 1600 humans of four
// sides, each with three queued orders, and 400 crates, in a program folder of the bench's own. BM_SaveGame reports
// the milliseconds of one SaveGame (every file of the save made in memory, the pack built there, written, synced and
// renamed over the old one); BM_StartSavedGame those of one start from that save (its pack linked, the description and
// every file read, the game prepared), with the clean-up of the game before it left out of the timing. Both report the
// bytes of the save's pack.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pakformat/pack_entry.h"
#include "core/reg_tree.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "gameflow/saved_games.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "script/script_install.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/order_queue.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t Columns = 130;
constexpr int32_t Rows = 100;
constexpr int32_t Humans = 1600;
constexpr int32_t Crates = 400;
constexpr int32_t OrdersEach = 3;
constexpr const char* SaveName = "Bench";

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> EmptyMap() {
    namespace kw = flow::kw;
    fixtures::GameStateBuilder b;
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({Columns, Rows}).Line().Key(kw::TICK).Int(0).Line();
    b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    return b.Bytes(flow::GsMode::Text);
}

// The program folder with its game pack, the settings and a profile; the mission started and filled.
struct BenchGame {
    fixtures::TempTree tree;
    fixtures::TempTree config;

    BenchGame() {
        platform::SetProgramFolder(tree.Folder());
        setenv("TREV_CONFIG_DIR", config.Folder().c_str(), 1);
        platform::ResetRegistry();
        core::OpenProgramSettings();
        flow::ResetCampaigns();
        core::PackImageWriter game;
        game.Add("Missions\\m\\description.txt", core::PackMethod::Stored,
                 Bytes("MISSION\r\nMAP map.txt\r\nEND_OF_MISSION\r\n"));
        game.Add("Missions\\m\\map.txt", core::PackMethod::Stored, EmptyMap());
        game.Add("Campaigns\\hints.wri", core::PackMethod::Stored, fixtures::WideFileBytes(u"Restart\r\nAgain.\r\n"));
        platform::WriteFileAtomic(tree.Root() / "Data1.TVP", game.Finish());
        core::PackImageWriter faces;
        faces.Add("Faces\\none.txt", core::PackMethod::Stored, Bytes(""));
        platform::WriteFileAtomic(tree.Root() / "Data3.TVP", faces.Finish());
        core::SetUpData({});
        world::SetProfileName("Bench");
        zorl::InstallScriptTables();
        flow::SetSpeechPackLinkHook([](const std::string&, bool) {});
        fixtures::LoadTinyRules();
        Start();
    }
    ~BenchGame() { flow::EndGameCleanup(); }

    void Start() {
        flow::StartMissionGame("m");
        int32_t made = 0;
        for (int32_t y = 2; y < Rows - 2; ++y) {
            const int32_t first = world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + 2;
            for (int32_t x = first; x < first + Columns - 4; x += 3, ++made) {
                if (made < Humans) {
                    const int32_t side = 1 + made % 4;
                    world::tclovek& h = fixtures::MakeHuman({side, side % 2 == 1 ? 1 : 2, x, y, made % 6}, 1);
                    for (int32_t n = 0; n < OrdersEach; ++n) {
                        world::OrderNode* order = world::AddOrder(h, true);
                        order->letter = n == 1 ? 'A' : 'M';
                        order->x = first + (x + 7 * n) % (Columns - 4);
                        order->y = 2 + (y + 5 * n) % (Rows - 4);
                        order->param1 = n;
                    }
                } else if (made < Humans + Crates) {
                    fixtures::MakeCrate({0, 0, x, y, 0}, 1 + made % 3, 5 + made % 20);
                } else {
                    return;
                }
            }
        }
    }
    double PackBytes() const {
        return static_cast<double>(fs::file_size(tree.Root() / "UserProfiles" / "Bench" / "GameSaves" / "Bench.tvp"));
    }
};

BenchGame& TheGame() {
    static BenchGame game;
    return game;
}

void BM_SaveGame(benchmark::State& state) {
    BenchGame& game = TheGame();
    state.counters["objects"] = world::ObjectCount();
    for (auto _ : state) {
        if (!flow::SaveGame(SaveName)) state.SkipWithError("the save failed");
    }
    state.counters["pack_bytes"] = game.PackBytes();
}

BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_StartSavedGame(benchmark::State& state) {
    BenchGame& game = TheGame();
    if (!flow::SaveGame(SaveName)) state.SkipWithError("the save failed");
    const int32_t objects = world::ObjectCount();
    for (auto _ : state) {
        state.PauseTiming();
        flow::EndGameCleanup();
        state.ResumeTiming();
        flow::StartSavedGame(SaveName);
    }
    if (world::ObjectCount() != objects) state.SkipWithError("the load lost objects");
    state.counters["objects"] = world::ObjectCount();
    state.counters["pack_bytes"] = game.PackBytes();
}

BENCHMARK(BM_StartSavedGame)->Unit(benchmark::kMillisecond);

}  // namespace
