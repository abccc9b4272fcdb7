/*
 * Start-up and full reset share one core: reset the cell table, drop the sight sweeps, then
 * install the campaign query and the movement-data rebuild; the reset wraps this in unhooking and
 * in clearing rules and profile name.
 */
#include "world/world_reset.h"

#include "core/random_streams.h"
#include "platform/clock.h"
#include "world/game_state.h"
#include "world/map_preparation.h"
#include "world/movement_data.h"
#include "world/object_records.h"
#include "world/portraits.h"
#include "world/rules_loader.h"
#include "world/sight.h"
#include "world/state_cells.h"
#include "world/world_hooks.h"

namespace world {

uint32_t StartUpSeed() {
    return platform::GetTickCount();
}

void InitWorldState(uint32_t seed) {
    core::SeedRandomStreams(seed);
    core::ResetCells(WorldStateCells());
    // Derived scratch outside the table: a reset leaves none of an earlier world's behind.
    ForgetSightSweeps();
    InstallCampaignQuery();
    SetRebuildMovementDataHook(RebuildMovementData);
}

void ResetWorldState() {
    SetSideMessageHook(nullptr);
    SetRenderReleaseHook(nullptr);
    SetRecordTeardownHook(nullptr);
    SetWorldHooks(nullptr);
    SetPortraits(nullptr);
    // The hooks above are already null here, so nothing the cell reset sets off can call through
    // them.
    core::ResetCells(WorldStateCells());
    ForgetSightSweeps();
    ResetGameRules();
    ResetProfileName();
    // Installed again as at start-up, so the next world needs no second InitWorldState call.
    InstallCampaignQuery();
    SetRebuildMovementDataHook(RebuildMovementData);
}

}  // namespace world
