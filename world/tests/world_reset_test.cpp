// The world's start-up values and the one call that clears the world between tests.
#include "world/world_reset.h"

#include <gtest/gtest.h>

#include "core/random_streams.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_options.h"
#include "world/side_summary.h"
#include "world/ticking_object.h"

namespace world {
namespace {

using WorldResetTest = fixtures::WorldTest;

// Dirties a cell of every kind the world keeps.
void DirtyTheWorld() {
    // The order gives the record a queue, so the later check for live order nodes also shows that
    // queues are freed along with their records.
    AddOrder(*NewNumberedRecord<tclovek>(1700), true);
    // This crate lives outside the numbered table, and the building after it is detached, so the
    // reset has to find records that a walk over the table would miss.
    NewNumberedRecord<tcrate>(OffTableNumber);
    NewDetachedRecord<tbuilding>();
    auto element = std::make_unique<tenvelement>();
    AppendEnvElement(element);
    PushCorpse(std::make_unique<tcorpse>());
    BattleFlagCount = 3;
    LastBattleFlagId = 9;
    GameStateLoading = PreviewPlacement = CreatingObject = true;
    SideAttitudes[1][2] = 1;
    SideTeam[4] = 1;
    SideTechState[7][3].researched = 1;
    RestrictTable[5][5] = 0;
    PlayerSide = 4;
    // A dirty value must differ from its start value, or the check proves nothing. These options
    // are the exact opposite of the start values 1, 0, 0, 1, 0.
    GameOptions = {0, 1, 1, 0, 1};
    MapMarkerList.count = 5;
    BaseList.push_back(std::make_unique<BaseRecord>());
    PoolList.push_back(std::make_unique<ResourcePool>());
    MultiBaseMode = PoolPerBase = false;
    MultiplayerGame = true;
    SidePlayerTable[2] = 0;
    MissionScriptSources = {"#x"};
    IconPrototypes.current = IconPrototypes.human;
    IconPrototypes.human->lives = 5;
    CreateMapGrid(3, 3);
    // A summary slot now refers to a prototype, so the reset has to empty references held in other
    // tables too.
    SideSummary[8].doubleLasers[50] = IconPrototypes.human;
    SideSummary[3].specialists = 2;
    SideSummaryAnyLaser = true;
    SideVehicleRetreat[8] = 1;
    DeferredRemovalId = 4;
}

// What the start-up leaves, checked cell by cell.
void ExpectStartUpState() {
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(ObjectAt(1700), nullptr);
    EXPECT_TRUE(OffTableObjects().empty());
    EXPECT_EQ(EnvElementCount(), 0);
    EXPECT_TRUE(CorpseList().empty());
    EXPECT_EQ(BattleFlagCount, 0);
    EXPECT_EQ(LastBattleFlagId, 0);
    EXPECT_FALSE(GameStateLoading || PreviewPlacement || CreatingObject);
    EXPECT_EQ(SideAttitudes[1][2], 2);
    // At the start each side is its own team, so side 4 is back in team 4 rather than at zero.
    EXPECT_EQ(SideTeam[4], 4);
    EXPECT_EQ(SideTechState[7][3].researched, 0);
    EXPECT_EQ(SideTechState[7][3].untouched, 1);
    EXPECT_EQ(RestrictTable[5][5], 1);
    EXPECT_EQ(PlayerSide, 0);
    EXPECT_EQ(GameOptions, (std::array<uint8_t, 5>{1, 0, 0, 1, 0}));
    EXPECT_EQ(MapMarkerList.count, 0);
    EXPECT_TRUE(BaseList.empty());
    EXPECT_TRUE(PoolList.empty());
    EXPECT_TRUE(MultiBaseMode);
    EXPECT_TRUE(PoolPerBase);
    EXPECT_FALSE(MultiplayerGame);
    EXPECT_EQ(SidePlayerTable[2], NoPlayer);
    EXPECT_TRUE(MissionScriptSources.empty());
    EXPECT_EQ(RevealAll, 0);
    // Three zeroed icon prototypes, none of them current, outside the table.
    ASSERT_TRUE(IconPrototypes.human && IconPrototypes.vehicle && IconPrototypes.building);
    EXPECT_EQ(IconPrototypes.human->lives, 0);
    EXPECT_EQ(IconPrototypes.human->id, 0);
    EXPECT_EQ(IconPrototypes.building->kind, ObjectKind::Building);
    EXPECT_FALSE(IconPrototypes.current);
    // The three icon prototypes account for every live record, so the numbered, off-table and
    // detached ones are all gone.
    EXPECT_EQ(RecordAllocator::LiveCount(), 3);
    EXPECT_EQ(MapGrid, nullptr);
    EXPECT_EQ(LiveOrderNodes(), 0);
    EXPECT_FALSE(SideSummary[8].doubleLasers[50]);
    EXPECT_EQ(SideSummary[3].specialists, 0);
    EXPECT_FALSE(SideSummaryAnyLaser);
    EXPECT_EQ(SideVehicleRetreat[8], 0);
    EXPECT_EQ(DeferredRemovalId, 0);
}

// Runs the start-up after a reset of a dirtied world and checks the same state that the reset
// alone must leave.
TEST_F(WorldResetTest, StartUpSeedsTheStreamsAndSetsTheStartValues) {
    DirtyTheWorld();
    ResetWorldState();
    InitWorldState(12345);
    ExpectStartUpState();
    // The start-up has the allocator take each record's queue along.
    tmapobject* unit = NewNumberedRecord<tvehicle>(0);
    AddOrder(*unit, true);
    ReleaseObjectRecord(unit);
    EXPECT_EQ(LiveOrderNodes(), 0);
    // Stream 7's seed is noted as the start-up left it, then the streams are seeded directly with
    // the same 12345. Equal seeds show that the start-up passed its number on.
    const uint32_t seed7 = core::RandomStreamSeed(7);
    core::SeedRandomStreams(12345);
    EXPECT_EQ(core::RandomStreamSeed(7), seed7);
    // Leaves no seeded streams behind for the tests that follow.
    core::ResetRandomStreams();
}

TEST_F(WorldResetTest, OneCallClearsEverythingAndEveryReferenceGoesStale) {
    DirtyTheWorld();
    // The references are taken before the reset, one to a record in the table, one to a record
    // outside it and one to a prototype. Each must read as empty afterwards instead of pointing at
    // a freed record.
    ObjectRef inTable = ObjectAt(1700);
    ObjectRef offTable = OffTableObjects().front();
    Ref<tclovek> oldPrototype = IconPrototypes.human;
    // A hook that does nothing, installed only so that the reset has one to remove.
    SetRenderReleaseHook([](RenderResource, void*) {});
    ResetWorldState();
    ExpectStartUpState();
    EXPECT_FALSE(inTable);
    EXPECT_FALSE(offTable);
    EXPECT_FALSE(oldPrototype);  // the prototypes are made anew
    EXPECT_EQ(GetRenderReleaseHook(), nullptr);
}

}  // namespace
}  // namespace world
