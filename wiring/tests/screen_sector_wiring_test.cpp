// The screen sectors in the installed game: the world's fog changes queue the sectors over a hex, the map loader's
// calls rebuild the grid, and the view pops the sectors and asks their fog.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "gameflow/flow_hooks.h"
#include "render/screen_sectors.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"
#include "world/hex_fog.h"
#include "world/map_grid.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

class ScreenSectorWiringTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        world::ResetWorldState();
        render::FreeSectorGrid();
        InstallGame(Mode::Headless);
        fixtures::MakeFlatMapOf(12, 10);
    }
    void TearDown() override {
        UninstallGame();
        render::FreeSectorGrid();
        world::ResetWorldState();
        PakTest::TearDown();
    }
};

TEST_F(ScreenSectorWiringTest, ALoadedGameRebuildsTheGridAndItsSideFileHoldsNothing) {
    // What the game state reader does with the sectors' side file.
    flow::ScreenSectorHooks& hooks = flow::CurrentScreenSectorHooks();
    const std::string file = (tree.Root() / "sectors.bin").string();
    hooks.LoadSectors(file);
    EXPECT_FALSE(hooks.SectorsReady());
    hooks.FreeSectorsAndReset();
    EXPECT_TRUE(hooks.SectorsReady());
    EXPECT_GE(world::MapCell(3, 3).sectorLink1, 0) << "the hexes have their homes";
    hooks.SaveSectors(file);
    EXPECT_FALSE(std::filesystem::exists(file));
    // The grid is the map's: the view's end keeps it for a view made again over the same map; the game's clean-up
    // frees it with the map.
    render::FreeGameView();
    EXPECT_TRUE(hooks.SectorsReady());
    EXPECT_GE(world::MapCell(3, 3).sectorLink1, 0);
    hooks.FreeSectors();
    EXPECT_FALSE(hooks.SectorsReady());
}

TEST_F(ScreenSectorWiringTest, AFogChangeWithTheRedrawBitQueuesTheHexsSectorsForTheView) {
    flow::CurrentScreenSectorHooks().FreeSectorsAndReset();
    render::ViewStageHooks& view = render::ViewStages();
    core::Rectangle r;
    EXPECT_FALSE(view.popDirtySector(r));
    world::SetHexFog(5, 5, 1);  // no redraw asked
    EXPECT_FALSE(view.popDirtySector(r));
    world::SetHexFog(5, 5, 129);
    std::set<std::pair<int32_t, int32_t>> popped;
    const core::Rectangle hex = world::HexScreenRect(5, 5);
    while (view.popDirtySector(r)) {
        EXPECT_TRUE(core::RectsIntersect(r, hex));
        popped.insert({r.left, r.top});
    }
    EXPECT_EQ(popped.size(), 1u + static_cast<size_t>(__builtin_popcount(world::MapCell(5, 5).sectorFlag)));
    // The rectangle's fog: the hex seen, its neighbours explored as a fresh map has them.
    const world::ScreenPos centre = world::HexToScreen(5, 5);
    EXPECT_EQ(view.getRectFog(core::Rectangle{centre.x, centre.y, centre.x + 1, centre.y + 1}), 1 | 2);
    UninstallGame();
    EXPECT_EQ(view.getRectFog(core::Rectangle{centre.x, centre.y, centre.x + 1, centre.y + 1}), 1) << "neutral";
    world::SetHexFog(5, 5, 132);
    EXPECT_EQ(render::DirtySectorCount(), 0) << "the world's neutral hook queues nothing";
}

}  // namespace
}  // namespace wiring
