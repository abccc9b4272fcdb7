// The smoke and the wind in the installed game: the world's, the simulation's and the game
// flow's calls reach the drawing, and a saved game brings back the puffs of a smoking vehicle and the wind's times
// with its stream going on alike.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/random_streams.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/stream_sections.h"
#include "render/render_state.h"
#include "render/smoke.h"
#include "render/wind.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/game_state_files.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_vehicles.h"
#include "world/world_hooks.h"

namespace wiring {
namespace {

namespace kw = flow::kw;
using flow::GsMode;

class SmokeWindWiring : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        InstallGame(Mode::Headless);
        core::ResetCells(render::RenderStateCells());
        core::ResetRandomStreams();
        Rules();
        MakeFlatMap(10, 8);
    }
    void TearDown() override {
        // The records first, while the installed game takes their emitters back.
        world::ClearObjectTable();
        world::ResetWorldState();
        UninstallGame();
        core::ResetCells(render::RenderStateCells());
        core::ResetRandomStreams();
        GameStateTest::TearDown();
    }
    static void Rules() {
        world::DefVehicles.chassis[3].vehicleType = world::VehicleType::Combined;
        world::DefVehicles.chassis[3].unitSize = 1;
    }
    // What a load starts from: a fresh world on the same map, the game installed anew (the world's reset puts its
    // hooks back), the drawing's cells reset.
    void ForgetEverything() {
        world::ClearObjectTable();
        UninstallGame();
        world::ResetWorldState();
        InstallGame(Mode::Headless);
        core::ResetCells(render::RenderStateCells());
        Rules();
        MakeFlatMap(10, 8);
    }
    // A vehicle of side 2 read from a mission map, made through the installed world hooks.
    world::tvehicle& LoadVehicle() {
        fixtures::GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({10, 8}).Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        b.Key(kw::NEW_UNITS).Line().Key(kw::UNIT).Int(1).Line().Key(kw::VEHICLE).Key(kw::DEFINITION).Line();
        b.Key(kw::POS).Ints({5, 3, 0}).Key(kw::SIDE).Int(2).Key(kw::HP).Int(1000).Line();
        b.Key(kw::VEHICLE).Key(kw::CHASSIS).Int(3).Key(kw::COMBINATION).Ints({1, 3, 0}).Line();
        b.Key(kw::END_OF_DEFINITION).Key(kw::GAME_STATE).Line().Key(kw::END_OF_GAME_STATE).Line();
        b.Key(kw::END_OF_NEW_UNITS).Line();
        LoadBuilt(b, GsMode::Text);
        auto* v = world::As<world::tvehicle>(world::ObjectAt(1));
        if (v == nullptr) throw std::runtime_error("no vehicle was made");
        return *v;
    }
    // The puffs in ring order from the head.
    static std::vector<world::tvehicle::SmokeElement> Puffs(const world::tvehicle& v) {
        std::vector<world::tvehicle::SmokeElement> puffs;
        for (int32_t i = 0; i < v.smokeCount; ++i)
            puffs.push_back(v.smokeRing[static_cast<size_t>((v.smokeStart + i) % 15)]);
        return puffs;
    }
};

TEST_F(SmokeWindWiring, TheInstalledHooksReachTheSmokeAndTheWind) {
    // The vehicle maker's emitter: puffs live 12 steps, no smoke yet.
    world::tvehicle& v = LoadVehicle();
    const render::SmokeEmitter* e = render::EmitterOf(v);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxAge, 12);
    EXPECT_EQ(e->maxDelay, 0);
    sim::CurrentSimHooks().SetSmokeLevel(v, 4);
    EXPECT_EQ(e->minDelay, 6);
    EXPECT_EQ(e->maxDelay, 12);
    EXPECT_EQ(v.smokeCount, 1) << "a puff is due at once";
    world::CurrentTick = 4;
    sim::CurrentSimHooks().SmokeTick(v);
    EXPECT_EQ(v.smokeCount, 2) << "born, and the next one waits";
    // The game tick's wind step and the saved game's view of the wind.
    flow::CurrentGameFlowHooks().UpdateWind();
    EXPECT_EQ(render::Wind.tick, 1);
    EXPECT_EQ(flow::CurrentWindHooks().GetWind(), render::GetWindRecord());
    flow::CurrentWindHooks().SetWind({{3, 4, 50}, {1.0, 2.0, 3.0}, 4.0});
    EXPECT_EQ(render::Wind.end, 50);
    EXPECT_EQ(render::Wind.gust, 4.0);
    // A new game resets the wind.
    flow::CurrentGameFlowHooks().ResetGameView();
    EXPECT_EQ(render::Wind, render::WindState());
}

TEST_F(SmokeWindWiring, ASavedGameKeepsThePuffsAndTheWindGoesOnFromItsTimes) {
    world::tvehicle& v = LoadVehicle();
    core::SetRandomStreamSeed(5, 12345);
    core::SetRandomStreamSeed(17, 777);
    v.screenX = 300;
    v.screenY = 200;
    for (int32_t t = 1; t <= 333; ++t) {
        world::CurrentTick = t;
        flow::CurrentGameFlowHooks().UpdateWind();
        sim::CurrentSimHooks().SetSmokeLevel(v, 2);
        sim::CurrentSimHooks().SmokeTick(v);
    }
    const std::vector<world::tvehicle::SmokeElement> puffs = Puffs(v);
    ASSERT_GT(puffs.size(), 2u);
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(form == GsMode::Text ? "text" : "binary");
        const render::WindState wind = render::Wind;
        const uint32_t stream5 = core::RandomStreamSeed(5);
        const std::string file = form == GsMode::Text ? "saved.txt" : "saved.bin";
        flow::WriteGameState("", file, form);
        // The game as it goes on without the save: the times to the end of the segment, then each segment's draws.
        std::vector<std::array<int32_t, 3>> times;
        std::vector<uint32_t> draws;
        for (int32_t t = 0; t < 500; ++t) {
            render::UpdateWind();
            if (render::Wind.start == wind.start) times.push_back(render::GetWindRecord().time);
            if (draws.empty() || draws.back() != core::RandomStreamSeed(5)) draws.push_back(core::RandomStreamSeed(5));
        }
        ForgetEverything();
        Load(file, form, flow::GsFileKind::SavedGame);
        auto* loaded = world::As<world::tvehicle>(world::ObjectAt(1));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Puffs(*loaded), puffs);
        ASSERT_NE(render::EmitterOf(*loaded), nullptr);
        EXPECT_EQ(render::GetWindRecord().time, (std::array{wind.start, wind.tick, wind.end}));
        EXPECT_EQ(render::GetWindRecord().strength, flow::LoadedWindStrength);
        EXPECT_EQ(render::Wind.gust, flow::LoadedWindScatter);
        ASSERT_EQ(core::RandomStreamSeed(5), stream5);
        // The segment runs to its end as it would have; the next ones draw the same numbers from stream 5 (their
        // lengths follow from the levels, which the load set anew).
        std::vector<uint32_t> loadedDraws;
        for (int32_t t = 0; t < 5000 && (t < 500 || loadedDraws.size() < draws.size()); ++t) {
            render::UpdateWind();
            if (static_cast<size_t>(t) < times.size()) {
                ASSERT_EQ(render::GetWindRecord().time, times[static_cast<size_t>(t)]) << t;
            }
            if (loadedDraws.empty() || loadedDraws.back() != core::RandomStreamSeed(5))
                loadedDraws.push_back(core::RandomStreamSeed(5));
        }
        loadedDraws.resize(draws.size());
        EXPECT_EQ(loadedDraws, draws);
        ASSERT_GT(draws.size(), 3u);
        // Back to the saved moment for the other form.
        ForgetEverything();
        Load(file, form, flow::GsFileKind::SavedGame);
        render::Wind = wind;
    }
}

}  // namespace
}  // namespace wiring
