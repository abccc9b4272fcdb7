#include "world/world_reset.h"

#include "core/random_streams.h"
#include "platform/clock.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace world {

namespace {

// The start-up steps that follow the seeding; the reset repeats them.
void PrepareTables() {
    ClearObjectTable();

    RecordAllocator::Free(IconPrototypes.human.get());
    RecordAllocator::Free(IconPrototypes.vehicle.get());
    RecordAllocator::Free(IconPrototypes.building.get());
    IconPrototypes.human = NewDetachedRecord<tclovek>();
    IconPrototypes.vehicle = NewDetachedRecord<tvehicle>();
    IconPrototypes.building = NewDetachedRecord<tbuilding>();
    IconPrototypes.current = nullptr;

    BaseList.clear();
    PoolList.clear();
    MultiBaseMode = true;
    PoolPerBase = true;
    BattleFlagCount = 0;
    LastBattleFlagId = 0;

    ResetSideTeams();
    ResetTechnologyTables();
    ResetSideAttitudes();
    ResetMapMarkerList();

    GameStateLoading = false;
    PreviewPlacement = false;
    CreatingObject = false;

    GameOptions = {1, 0, 0, 1, 0};

    InstallCampaignQuery();
}

}  // namespace

uint32_t StartUpSeed() {
    return platform::GetTickCount();
}

void InitWorldState(uint32_t seed) {
    core::SeedRandomStreams(seed);
    PrepareTables();
}

void ResetWorldState() {
    ClearGameState();
    ClearObjectTable();
    RecordAllocator::FreeAll();
    ResetMapGrid();
    SetRenderReleaseHook(nullptr);
    SetRecordTeardownHook(nullptr);
    PrepareTables();
}

}  // namespace world
