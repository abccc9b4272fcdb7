// The ground in the installed game: a map read by the game state reader loads its terrain file and its animated
// ground items through the drawing, the writer gets the items back, an unsafe item name ends the load, and a map
// without a terrain file starts without the previous map's tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edition.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "render/ground_layer.h"
#include "render/terrain_tiles.h"
#include "tests/fixtures/bmp_builder.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "wiring/install_game.h"

namespace wiring {
namespace {

namespace kw = flow::kw;
using fixtures::GameStateBuilder;

class GroundWiringTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        render::FreeTerrain();
        InstallGame(Mode::Headless);
        fixtures::TerrainFileSpec spec;
        spec.columns = 1;
        spec.rows = 1;
        spec.tiles = {{1, std::vector<uint8_t>(2688, 7)}};
        PutFile("groundbi/plain.gbi", fixtures::TerrainFile(spec));
        for (int32_t j = 0; j < 3; ++j)
            PutFile("misc/pond000" + std::to_string(j) + ".bmp",
                    fixtures::BmpFile(14, 12, 8, std::vector<uint8_t>(168, uint8_t(j))));
    }
    void TearDown() override {
        UninstallGame();
        render::FreeTerrain();
        GameStateTest::TearDown();
    }

    // A map of 6 x 4 hexes with the given main definitions.
    void LoadMap(const std::function<void(GameStateBuilder&)>& items) {
        GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SMALL_VERSION).Key(kw::SIZE).Ints({6, 4}).Line();
        items(b);
        b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        LoadBuilt(b, flow::GsMode::Text);
    }
};

TEST_F(GroundWiringTest, AMapLoadsItsTerrainAndAnimatedGroundThroughTheDrawing) {
    core::ScopedEdition small(core::EditionKind::Small);
    LoadMap([](GameStateBuilder& b) {
        b.Key(kw::MAP_GBI).Str("plain.gbi").Line();
        b.Key(kw::ANIMGROUND).Int(1).Int(3).Str("misc\\pond0000.bmp").Ints({40, 24}).Key(kw::END_OF_ANIMGROUND);
        b.Line();
    });
    EXPECT_TRUE(render::TerrainLoaded());
    EXPECT_EQ(render::TerrainName(), "groundbi\\plain.gbi");
    EXPECT_TRUE(render::TerrainSetFlag());
    ASSERT_NE(render::AnimGround(3), nullptr);
    EXPECT_EQ(render::AnimGround(3)->frameCount, 3);
    const std::vector<flow::AnimatedGroundItem> items = flow::CurrentMapSceneryHooks().AnimatedGround();
    EXPECT_EQ(items, (std::vector<flow::AnimatedGroundItem>{{3, "misc\\pond0000.bmp", 40, 24}}));
    // The next game's map names no terrain file: its start drops the tiles of this one.
    render::ResetGround();
    EXPECT_EQ(render::AnimGround(3), nullptr);
    LoadMap([](GameStateBuilder&) {});
    render::StartGround();
    EXPECT_TRUE(render::TerrainMissing());
    EXPECT_EQ(render::TerrainName(), "");
}

TEST_F(GroundWiringTest, AnAnimatedGroundNameThatLeavesThePackEndsTheLoad) {
    try {
        LoadMap([](GameStateBuilder& b) {
            b.Key(kw::ANIMGROUND).Int(1).Int(0).Str("..\\pond0000.bmp").Ints({0, 0}).Key(kw::END_OF_ANIMGROUND);
            b.Line();
        });
        ADD_FAILURE() << "the map loaded";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Bad animated ground name ..\\pond0000.bmp"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(render::AnimGround(0), nullptr);
}

}  // namespace
}  // namespace wiring
