// Shimmers, waves and birds in the installed game: a map read by the game state reader hands its terrain file's
// shore paths, its wanted waves, its water colours and its birds to the drawing, and a saved game writes the
// time-lapse shimmers and reads them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "gameflow/effect_sections.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "render/birds.h"
#include "render/overlay_stages.h"
#include "render/shimmers.h"
#include "render/terrain_tiles.h"
#include "render/waves.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "wiring/install_game.h"

namespace wiring {
namespace {

namespace kw = flow::kw;
using fixtures::GameStateBuilder;

class SceneryEffectsWiring : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        render::FreeTerrain();
        InstallGame(Mode::Headless);
        fixtures::TerrainFileSpec spec;
        spec.columns = 1;
        spec.rows = 1;
        spec.tiles = {{1, std::vector<uint8_t>(2688, 7)}};
        // One shore path of 50 steps from (30, 40), wave picture 2.
        auto u32 = [&](uint32_t v) {
            for (int32_t i = 0; i < 4; ++i) spec.shorePaths.push_back(uint8_t(v >> (8 * i)));
        };
        for (uint32_t v : {1u, 30u, 40u, 50u, 2u}) u32(v);
        spec.shorePaths.insert(spec.shorePaths.end(), 50, uint8_t(0x12));
        PutFile("groundbi/shore.gbi", fixtures::TerrainFile(spec));
    }
    void TearDown() override {
        render::ClearTimeLapsers();
        render::ResetBirds();
        render::SetWantedWaves(0);
        render::WaveTint() = render::WaveColour();
        UninstallGame();
        render::FreeTerrain();
        GameStateTest::TearDown();
    }
    void LoadMap(const std::function<void(GameStateBuilder&)>& items) {
        GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SMALL_VERSION).Key(kw::SIZE).Ints({6, 4}).Line();
        items(b);
        b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        LoadBuilt(b, flow::GsMode::Text);
    }
};

TEST_F(SceneryEffectsWiring, AMapSetsItsWavesWaterColoursAndBirdsThroughTheDrawing) {
    core::ScopedEdition small(core::EditionKind::Small);
    LoadMap([](GameStateBuilder& b) {
        b.Key(kw::MAP_GBI).Str("shore.gbi").Line();
        b.Key(kw::EAGLES).Ints({10, 30}).Line();
        b.Key(kw::WAVES).Int(7).Line();
        b.Key(kw::WATER_COLORS).Hex(0x00E8E860).Int(4).Hex(0x00102030).Int(5).Hex(0x00405060).Line();
    });
    ASSERT_EQ(render::ShorePathList().size(), 1u);
    EXPECT_EQ(render::ShorePathList()[0].x, 30);
    EXPECT_EQ(render::ShorePathList()[0].picture, 2);
    EXPECT_EQ(render::WantedWaves(), 7);
    EXPECT_EQ(render::WaveTint().colour, 0x00102030u);
    EXPECT_EQ(render::WaveTint().divisor, 4);
    int32_t wanted = 0, percent = 0;
    render::GetBirdsState(wanted, percent);
    EXPECT_EQ(wanted, 10);
    EXPECT_EQ(percent, 30);
    // The writer gets them back as read.
    flow::MapSceneryHooks& hooks = flow::CurrentMapSceneryHooks();
    EXPECT_EQ(hooks.GetWaterColours(), (flow::WaterColours{4, 0x00102030, 5, 0x00405060}));
    EXPECT_EQ(hooks.GetBirdsState(), (flow::BirdsState{10, 30}));
    EXPECT_EQ(hooks.WaveCount(), 7);
    // A script asking for more waves or birds than the pools hold gets the pools' size.
    hooks.SetWaveCount(90);
    EXPECT_EQ(hooks.WaveCount(), flow::MaxShoreWaves);
    hooks.SetBirdsState({80, 30});
    EXPECT_EQ(hooks.GetBirdsState().wanted, render::BirdSlots);
    // The overlay pass's stages are the drawing's: the birds step once the area is set.
    render::OverlayStages& s = render::OverlayStageTable();
    s.startBirds({0, 0, 200, 100});
    s.stepBirds();
    EXPECT_EQ(render::BirdCount(), render::BirdSlots);
}

TEST_F(SceneryEffectsWiring, ASaveWritesTheTimeLapseShimmersAndReadsThemBack) {
    LoadMap([](GameStateBuilder&) {});
    render::LoadTimeLapser(100, 200, 1, 17);
    render::LoadTimeLapser(-4, 9, 0, 3);
    const std::vector<render::Shimmer> saved = render::TimeLapseShimmers();
    flow::WriteGameState(tree.Root().string() + "/", "save.txt", flow::GsMode::Text);
    const std::vector<uint8_t> text = FileBytes("save.txt");
    const std::string s(text.begin(), text.end());
    EXPECT_NE(s.find("LAPSER_EFECTS"), std::string::npos);
    render::ClearTimeLapsers();
    render::LoadTimeLapser(1, 1, 1, 1);  // emptied by the reading
    Load("save.txt", flow::GsMode::Text, flow::GsFileKind::SavedGame);
    EXPECT_EQ(render::TimeLapseShimmers(), saved);
}

}  // namespace
}  // namespace wiring
