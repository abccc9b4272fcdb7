// The fog memories in the installed game: the world's calls reach them, and a saved game keeps them through a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state_table.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "render/fog_memories.h"
#include "tests/fixtures/game_state_files.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/state_cells.h"
#include "world/world_hooks.h"

namespace wiring {
namespace {

class FogMemoryWiringTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        savedCount = world::BuildingCount;
        savedTypes = {world::DefBuildings.building[1], world::DefBuildings.building[2]};
        world::BuildingCount = 2;
        for (int32_t type = 1; type <= 2; ++type) {
            world::DefBuildings.building[type].nation = 1;
            world::DefBuildings.building[type].ident = "b" + std::to_string(type);
            // A row of three or two hexes from the anchor.
            world::DefBuildings.building[type].shape = world::NewShape(4 - type);
            for (int32_t i = 0; i < 4 - type; ++i) world::DefBuildings.building[type].shape[i] = {int16_t(i), 0};
        }
        MakeFlatMap(10, 8);
        InstallGame(Mode::Headless);
    }
    void TearDown() override {
        UninstallGame();
        world::BuildingCount = savedCount;
        world::DefBuildings.building[1] = savedTypes[0];
        world::DefBuildings.building[2] = savedTypes[1];
        GameStateTest::TearDown();
    }

    static world::tbuilding& Building(int32_t type, int32_t x, int32_t y) {
        auto* b = world::NewNumberedRecord<world::tbuilding>(0);
        b->kind = world::ObjectKind::Building;
        b->placed = true;
        b->buildingType = uint8_t(type);
        b->x = x;
        b->y = y;
        b->side = 2;
        b->nation = 1;
        b->lives = 640;
        b->maxLives = 900;
        b->activity = 23;
        b->turretAngle = 11;
        b->footprint = world::DefBuildings.building[type].shape;
        return *b;
    }
    // The FOGOBJ section of a text file: from its keyword to the end of it.
    std::string FogSection(const std::string& name) const {
        const std::vector<uint8_t> bytes = FileBytes(name);
        const std::string text(bytes.begin(), bytes.end());
        const size_t from = text.find("FOGOBJ");
        const size_t to = text.find("END_OF_FOGOBJ");
        if (from == std::string::npos || to == std::string::npos) return {};
        return text.substr(from, to - from);
    }

    int32_t savedCount = 0;
    std::vector<world::tdefbuilding> savedTypes;
};

TEST_F(FogMemoryWiringTest, TheWorldsCallsReachTheMemoriesAndASavedGameKeepsThemThroughALoad) {
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    world::tbuilding& tower = Building(1, 2, 2);
    world::tbuilding& hall = Building(2, 6, 4);
    auto* crate = world::NewNumberedRecord<world::tcrate>(-1);
    crate->kind = world::ObjectKind::Crate;
    crate->x = 4;
    crate->y = 6;
    crate->dir = 2;
    crate->material = 3;
    crate->amount() = 5;
    hooks.RememberFogBuildingAt(tower);
    hooks.RememberFogBuilding(hall);
    hooks.RememberFogCrateAt(*crate);
    ASSERT_EQ(hooks.FogObjectList().size(), 3u);
    EXPECT_EQ(hooks.FogCrateAt(4, 6), 2);
    EXPECT_EQ(world::MapCell(4, 2).fogObject, 1);
    // The tower is destroyed out of sight: its memory stays.
    world::ReleaseObjectRecord(&tower);
    world::ReleaseObjectRecord(crate);
    ASSERT_EQ(hooks.FogObjectList().size(), 3u);

    MakeFolder("first");
    MakeFolder("second");
    flow::WriteGameState("first/", "map.txt", flow::GsMode::Text);
    hooks.ClearFogObjects();
    EXPECT_TRUE(hooks.FogObjectList().empty());
    EXPECT_EQ(world::MapCell(4, 2).fogObject, 0);
    Load("first/map.txt", flow::GsMode::Text);
    ASSERT_EQ(hooks.FogObjectList().size(), 3u);
    EXPECT_EQ(world::MapCell(4, 2).fogObject, 1) << "the loaded memories mark their hexes";
    EXPECT_EQ(hooks.FogObjectList()[0].footprint, (std::vector<world::HexPos>{{2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(hooks.FogCrateAt(4, 6), 2);
    flow::WriteGameState("second/", "map.txt", flow::GsMode::Text);
    const std::string first = FogSection("first/map.txt");
    EXPECT_NE(first.find("FOG_BUILDING"), first.rfind("FOG_BUILDING")) << "two buildings";
    EXPECT_NE(first.find("FOG_CRATE"), std::string::npos);
    EXPECT_EQ(FogSection("second/map.txt"), first);

    // The load made the hall anew; seeing it forgets its memory.
    world::tmapobject* loadedHall = nullptr;
    for (world::tmapobject& o : world::TableObjects())
        if (o.kind == world::ObjectKind::Building) loadedHall = &o;
    ASSERT_NE(loadedHall, nullptr);
    hooks.ForgetFogObjectsUnder(loadedHall);
    EXPECT_EQ(hooks.FogObjectList().size(), 2u);
    hooks.ForgetFogObjectsAt(4, 6);
    ASSERT_EQ(hooks.FogObjectList().size(), 1u);
    EXPECT_EQ(hooks.FogObjectList()[0].buildingType, 1);
}

// A memory's snapshot is a record of the world's own: the reset of the world's cells at a new start, which frees every
// record, lets the memories go first, so that each snapshot is freed once, with its pictures and palettes.
TEST_F(FogMemoryWiringTest, TheResetOfTheWorldFreesEachMemorysSnapshotOnce) {
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    // The records a reset makes for itself.
    core::ResetCells(world::WorldStateCells());
    const int32_t fresh = world::RecordAllocator::LiveCount();
    MakeFlatMap(10, 8);
    world::tbuilding& tower = Building(1, 2, 2);
    hooks.RememberFogBuildingAt(tower);
    hooks.RememberFogBuilding(Building(2, 6, 4));
    world::ReleaseObjectRecord(&tower);
    ASSERT_EQ(hooks.FogObjectList().size(), 2u);

    core::ResetCells(world::WorldStateCells());
    EXPECT_TRUE(hooks.FogObjectList().empty());
    EXPECT_EQ(world::RecordAllocator::LiveCount(), fresh);
    // And again, as a second start after the first resets.
    MakeFlatMap(10, 8);
    hooks.RememberFogBuilding(Building(1, 2, 2));
    core::ResetCells(world::WorldStateCells());
    EXPECT_TRUE(hooks.FogObjectList().empty());
    EXPECT_EQ(world::RecordAllocator::LiveCount(), fresh);
}

}  // namespace
}  // namespace wiring
