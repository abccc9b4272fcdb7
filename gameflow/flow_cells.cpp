#include "gameflow/flow_cells.h"

#include "engine/blit_depth.h"
#include "gameflow/area_sections.h"
#include "gameflow/campaign_store.h"
#include "gameflow/game_state_file.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"

namespace flow {
namespace {

using core::Hashed;
using core::HashOf;
using core::NotHashed;

// Every machine of a multiplayer game reaches its end at the same tick, but whether it was won is the local
// player's (won on one machine, lost on another): the two multiplayer ends hash alike. An end asked for and not
// carried out yet belongs to the game's end as well; it is hashed only while one is pending, so that a game without
// one hashes the same as ever.
void HashGameResult(core::StateHasher& hasher) {
    hasher.Add(GameResult == WonInMultiplayerResult ? LostInMultiplayerResult : GameResult);
    if (GameEndRequest != 0) hasher.Add(GameEndRequest);
}

const core::StateCell flowCells[] = {
    {"GroundPictureName", Hashed, [] { GroundPictureName.clear(); }, HashOf<GroundPictureName>},
    // The pack is unlinked by the end of the game; a reset only forgets it.
    {"GroundPakName", NotHashed, [] { GroundPakName.clear(); }, HashOf<GroundPakName>},
    // The water colour of the drawing, kept by the engine.
    {"WaterTintColor", NotHashed, [] { engine::WaterTintColor = 0; }, HashOf<engine::WaterTintColor>},
    {"AreaListActive", Hashed, [] { AreaListActive = 0; }, HashOf<AreaListActive>},
    {"AreaListLast", Hashed, [] { AreaListLast = 0; }, HashOf<AreaListLast>},
    // Set only while a load finishes, as the world's loading flag is while it reads.
    {"GameStateAfterLoad", Hashed, [] { GameStateAfterLoad = false; }, HashOf<GameStateAfterLoad>},
    // The mission's set-up from its description, the same on every machine.
    {"MissionAuthor", Hashed, [] { MissionAuthor.clear(); }, HashOf<MissionAuthor>},
    {"MissionTextName", Hashed, [] { MissionTextName.clear(); }, HashOf<MissionTextName>},
    {"StoreInputName", Hashed, [] { StoreInputName.clear(); }, HashOf<StoreInputName>},
    {"StoreOutputName", Hashed, [] { StoreOutputName.clear(); }, HashOf<StoreOutputName>},
    {"StoreFilesEnabled", Hashed, [] { StoreFilesEnabled = false; }, HashOf<StoreFilesEnabled>},
    // What the scripts carry from mission to mission; a saved game holds set 0 beside the game state.
    {"CampaignStore", Hashed, ClearCampaignStores, HashCampaignStores},
    // Only single-player games link one; as the ground pack, it is unlinked by the end of the game and a reset only
    // forgets it.
    {"MissionSpeechPack", NotHashed, [] { MissionSpeechPack.clear(); }, HashOf<MissionSpeechPack>},
    // Quick restarts and the loaded mark belong to this machine's game screen.
    {"QuickRestartAvailable", NotHashed, [] { QuickRestartAvailable = false; }, HashOf<QuickRestartAvailable>},
    {"MissionLoaded", NotHashed, [] { MissionLoaded = false; }, HashOf<MissionLoaded>},
    // How the game ended for this machine's player, 0 while it runs, and the end the next tick is asked to carry out.
    {"GameResult", Hashed,
     [] {
         GameResult = 0;
         GameEndRequest = 0;
     },
     HashGameResult},
    // The developer console's stop of the script step and the group tasks changes what every later tick does.
    {"ScriptTickOff", Hashed, [] { ScriptTickOff = false; }, HashOf<ScriptTickOff>},
};

}  // namespace

std::span<const core::StateCell> FlowStateCells() {
    return flowCells;
}

}  // namespace flow
