#include "gameflow/game_start.h"

#include <exception>

#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "script/mission_result.h"
#include "simulation/command_queue.h"
#include "simulation/world_tick.h"
#include "world/game_state.h"
#include "world/map_preparation.h"
#include "world/message_log.h"

namespace flow {

bool StartInProgress = false;

void ResetGameResult() {
    GameResult = 0;
}

void ResetGameState() {
    // Each pack the cells name is unlinked before its name goes, so that every link is undone exactly once.
    UnlinkMissionSpeechPack();
    ReleaseGroundPak();
    CurrentCampaignNode = nullptr;
    StoreInputFile.clear();
    StoreOutputFile.clear();
    Camera.followedUnit = 0;
    world::CameraTarget = {};
    ResetGameResult();
    CurrentGameFlowHooks().StopAllSounds();
    world::ClearMessageLog();
    zorl::SavedAndLoaded = false;
}

void ResetMissionState() {
    world::CurrentTick = 0;
}

void PrepareLoadedGame() {
    ShowLoadingStatus(PreparingGameStatus);
    CampaignMode = false;
    world::ClampViewToMap();
    sim::ClearCommandQueue();
    world::PrepareMapTerrain();
    sim::ResetWorldTick();
    world::GameRunning = true;
}

const StartCalls& DefaultStartCalls() {
    static const StartCalls calls{
        ResetGameState,
        [](std::string_view name) { StartMission(name, true); },
        ResetMissionState,
        PrepareLoadedGame,
    };
    return calls;
}

void StartMissionGame(std::string_view name, const StartCalls& calls) {
    StartInProgress = true;
    try {
        calls.resetGameState();
        calls.startMission(name);
        calls.resetMissionState();
        calls.prepareLoadedGame();
        CurrentGameFlowHooks().AfterStart();
        ShowLoadingStatus(GameStartedStatus);
    } catch (...) {
        // A failed start leaves nothing half built behind: the next start begins clean.
        StartInProgress = false;
        EndGameCleanup();
        throw;
    }
    StartInProgress = false;
}

void StartMissionGame(std::string_view name) {
    StartMissionGame(name, DefaultStartCalls());
}

}  // namespace flow
