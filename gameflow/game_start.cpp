/*
 * Sets the program up once and then starts games, from a mission name, a multiplayer definition, a
 * campaign save or a script's request for another map. A start resets the state tables, loads the
 * mission, chooses the store files, resets the mission state and prepares the loaded map, with
 * world::GameRunning set as the last preparation. RunStart wraps this, so that a failure cleans up
 * and is thrown on to the caller. The reset clears the campaign node and the store paths, so they
 * have to be set after it; what has to outlive it is copied and put back.
 */
#include "gameflow/game_start.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/task_table.h"
#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/path_services.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "engine/assets/game_graphics.h"
#include "engine/engine_cells.h"
#include "engine/soft_cursor.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_frame.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "script/builtins_interface.h"
#include "script/compile_mission.h"
#include "script/mission_result.h"
#include "script/script_game_state.h"
#include "simulation/command_queue.h"
#include "simulation/simulation_cells.h"
#include "simulation/sync_check.h"
#include "simulation/world_tick.h"
#include "world/base_seams.h"
#include "world/character_names.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/hex_debug_values.h"
#include "world/map_grid.h"
#include "world/map_preparation.h"
#include "world/message_log.h"
#include "world/movement_data.h"
#include "world/movement_tables.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/side_contacts.h"
#include "world/side_options.h"
#include "world/state_cells.h"
#include "world/stats_history.h"
#include "world/world_hooks.h"

namespace flow {

bool StartInProgress = false;
// Holds the node's name without ".txt" from TakeFollowOnMission until ChooseStoreFiles; the
// pointer itself would not do, because ResetGameState clears the current node in between.
std::string PendingCampaignSave;
int32_t CampaignNation = 0;

namespace {

// The multiplayer definition goes to the game flow's log channel.
constexpr uint8_t DefinitionLogChannel = 7;

// The campaign folders by campaign number.
const char* CampaignFolderOf(int32_t campaign) {
    // Callers take null as "no campaign": there is no Start.txt to load and CampaignNation becomes
    // 0.
    switch (campaign) {
        case 1: return "Am";
        case 2: return "Ar";
        case 3: return "Ru";
        default: return nullptr;
    }
}

// What a start takes from before it: the player's choices and the lobby's game, which the reset of the tables would
// otherwise lose.
struct StartInputs {
    // The copies are taken when the object is made, so it has to exist before the first table is
    // reset. A value added here also needs its line in Restore, or the reset wins.
    decltype(world::GameOptions) gameOptions = world::GameOptions;
    uint16_t commonHintsShown = world::CommonHintsShown;
    decltype(world::WeaponHintsShown) weaponHintsShown = world::WeaponHintsShown;
    bool multiplayerGame = world::MultiplayerGame;
    world::PlayerTableState playerTable = world::PlayerTable;
    decltype(world::SidePlayerTable) sidePlayerTable = world::SidePlayerTable;
    world::MultiplayerSetupState multiplayerSetup = world::MultiplayerSetup;
    world::ViewState viewOrigin = world::ViewOrigin;
    // The difficulty the campaign screen chose for the mission being started, which the mission's scripts read.
    uint8_t difficulty = zorl::ScriptGameState.difficulty;

    void Restore() const {
        world::GameOptions = gameOptions;
        world::CommonHintsShown = commonHintsShown;
        world::WeaponHintsShown = weaponHintsShown;
        world::MultiplayerGame = multiplayerGame;
        world::PlayerTable = playerTable;
        world::SidePlayerTable = sidePlayerTable;
        world::MultiplayerSetup = multiplayerSetup;
        world::ViewOrigin = viewOrigin;
        zorl::ScriptGameState.difficulty = difficulty;
    }
};

// The start's common frame: the flag set while it runs, and a failure that leaves nothing half built behind.
template <class Body>
void RunStart(Body body) {
    // Starts must not be nested: the inner one would clear the flag while the outer is still
    // running.
    StartInProgress = true;
    try {
        body();
        // Inside the try, so a failure in this hook also ends in the clean-up.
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

// Steps 5 to 7 of a start, after the mission is loaded.
void FinishStart(const StartCalls& calls) {
    calls.resetMissionState();
    ClearStartEffects();
    calls.prepareLoadedGame();
}

std::string FormatValue(int32_t value) {
    char text[16];
    // Numbers are padded to three places, so 7 gets two more spaces in front. The longest int32_t
    // takes 11 characters, 14 with the two spaces and the terminator, which fits the 16.
    std::snprintf(text, sizeof text, " %3d ", value);
    return text;
}

}  // namespace

void ResetGameResult() {
    GameResult = 0;
}

std::string ProfileFolder() {
    return core::UserProfileFolder() + world::GetProfileName();
}

// The one-time set-up ---------------------------------------------------------------------------------------------

const GameInitCalls& DefaultGameInitCalls() {
    // Entries are matched to members by position, so their order has to follow GameInitCalls.
    static const GameInitCalls calls{
        LoadGameOptions,
        world::LoadGameRules,
        [] { LoadCampaignDefinition("Am"); },
        [] {
            CounterTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\Counters.wri"));
            world::BNamesTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\BNames.wri"));
            world::CharNameTexts.LoadFromFile(core::LocalizeGamePakName("Texts\\CharName.wri"));
        },
        [] { CurrentGameFlowHooks().InitMinimap(); },
        engine::LoadGameGraphics,
        world::InitMovementTables,
        sim::ClearCommandQueue,
        engine::CreateMouseLayer,
        [] { CurrentGameFlowHooks().CreateScratchPicture(100, 100); },
        zorl::ZORL_reset,
        [] { CurrentGameFlowHooks().LoadExtraOptions(); },
        [] { CurrentGameFlowHooks().InitGameView(); },
        [] { CurrentGameFlowHooks().ListExplosionSounds(); },
    };
    return calls;
}

void GameInitOnce(const GameInitCalls& calls) {
    calls.loadGameOptions();
    ShowLoadingStatus(LoadingRulesStatus);
    calls.loadGameRules();
    calls.loadCampaign();
    calls.loadTextLists();
    calls.initMinimap();
    ShowLoadingStatus(LoadingGraphicsStatus);
    calls.loadGameGraphics();
    calls.initMovementTables();
    calls.clearCommandQueue();
    calls.createMouseLayer();
    world::ViewOrigin.x = 0;
    world::ViewOrigin.y = 0;
    // Both size pairs are filled, because GlideViewTo picks one of them by world::AltViewFlag.
    world::ViewOrigin.width1 = world::ViewOrigin.width2 = 100;
    world::ViewOrigin.height1 = world::ViewOrigin.height2 = 100;
    calls.createScratchPicture();
    calls.resetScripts();
    calls.loadExtraOptions();
    calls.initGameView();
    calls.listExplosionSounds();
    world::SideHoldMode.Fill(0);
    world::SideWoundedRetreat.Fill(0);
    world::SideNonSoldierRetreat.Fill(0);
    world::SideVehicleRetreat.Fill(0);
}

void GameInitOnce() {
    GameInitOnce(DefaultGameInitCalls());
}

// The phases of a start ---------------------------------------------------------------------------------------------

void ResetGameState() {
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    // Each pack the cells name is unlinked before its name goes, so that every link is undone exactly once.
    UnlinkMissionSpeechPack();
    ReleaseGroundPak();
    hooks.StopMusic();

    const StartInputs inputs;
    // The scripts first: their threads and variables may hold objects of the world.
    zorl::ZORL_reset();
    core::ResetCells(ai::GroupTaskStateCells());
    core::ResetCells(world::WorldStateCells());
    core::ResetCells(sim::SimulationStateCells());
    core::ResetCells(engine::EngineStateCells());
    core::ResetCells(FlowStateCells());
    // Has to follow the last ResetCells, which would otherwise wipe the values again.
    inputs.Restore();

    CurrentCampaignNode = nullptr;
    StoreInputFile.clear();
    StoreOutputFile.clear();
    Camera.followedUnit = 0;
    world::CameraTarget = {};
    hooks.CreateMissionDialogueTexts();
    hooks.ResetUnitGroups();
    hooks.StopAllSounds();
    world::ClearStatsHistory();
    world::ClearMessageLog();
    zorl::SavedAndLoaded = false;
    CampaignNation = 0;
    // The objects the sides remember under the fog, and the view's effects.
    world::CurrentWorldHooks().ClearFogObjects();
    hooks.ResetGameView();
}

void ResetMissionState() {
    world::CurrentTick = 0;
    world::ResetSideContacts();
    if (world::MapGrid != nullptr) world::ClearNodeDepressions();
    // Tasks and handles go together: with the tasks cleared, a handle kept in an object would
    // refer to a task that no longer exists.
    ai::McClearAll();
    for (world::tmapobject& object : world::TableObjects()) object.taskHandle = 0;
    // ResetGameState cleared these before the load; this second pass drops what the load itself
    // may have recorded.
    world::ClearStatsHistory();
    world::ClearMessageLog();
    // Campaign 2 gives 2, while 7 has no folder and gives 0.
    CampaignNation = CampaignFolderOf(world::CurrentCampaign) != nullptr ? world::CurrentCampaign : 0;
}

void ChooseStoreFiles() {
    if (CampaignMode) {
        // This branch leaves StoreOutputFile empty, as the reset left it; with a node current,
        // VictoryResult stores the progress through the node.
        StoreInputFile = ProfileFolder() + "\\TempSaves\\tmp.txt";
        if (!PendingCampaignSave.empty()) CurrentCampaignNode = FindCampaignSave(PendingCampaignSave + ".txt");
        PendingCampaignSave.clear();
    } else if (StoreFilesEnabled) {
        // The input is read through the game pack; the output is written into the game's folder.
        const std::string folder = "Missions\\" + zorl::ScriptMission() + "\\";
        // For the mission M1 and the name in, the path is "Missions\M1\in.txt"; an empty name
        // gives an empty path, which PrepareLoadedGame takes as no store to read.
        StoreInputFile = StoreInputName.empty() ? std::string() : folder + StoreInputName + ".txt";
        StoreOutputFile =
            StoreOutputName.empty() ? std::string() : core::GameFolder() + folder + StoreOutputName + ".txt";
    }
}

void ClearStartEffects() {
    EffectStateHooks& effects = CurrentEffectStateHooks();
    effects.ClearMissiles();
    effects.ClearLaserBeams();
    effects.ClearExplosions();
    effects.ClearLapserEffects();
}

void PrepareLoadedGame() {
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    ShowLoadingStatus(PreparingGameStatus);
    // ChooseStoreFiles has used the flag by now; left set, it would send a later plain start into
    // the campaign branch.
    CampaignMode = false;
    hooks.SwitchOffGround256();
    // ResetGameState put back the view from before the start, which may lie outside the new map.
    world::ClampViewToMap();
    sim::ClearCommandQueue();
    world::PrepareMapTerrain();
    sim::ResetWorldTick();
    world::ClearSideUnitLists();
    hooks.ResetInputState();
    world::RebuildMovementData();
    world::FillHexDebugValues(-1, 0);
    hooks.LayoutMinimap();
    hooks.StartGameView();
    hooks.RequestViewRedraw();
    hooks.StartAmbientSounds();
    world::TakeStatsSample(true);
    // Both sets are emptied first, so a start without an input file or a campaign has none of the
    // last game's values. Set 0 takes the input file, set 1 the campaign's Start.txt.
    ClearCampaignStore(0);
    ClearCampaignStore(1);
    if (!StoreInputFile.empty()) LoadCampaignStore(StoreInputFile, 0);
    if (const char* campaign = CampaignFolderOf(world::CurrentCampaign)) {
        LoadCampaignStore(std::string("Campaigns\\") + campaign + "\\Start.txt", 1);
    }
    // Set last, so that what depends on a running game, such as ApplyGameOptions, holds off until
    // the map and the view are ready.
    world::GameRunning = true;
}

const StartCalls& DefaultStartCalls() {
    static const StartCalls calls{
        ResetGameState,
        [](std::string_view name) {
            // ChooseStoreFiles comes second because it builds its paths from the name of the
            // mission now loaded.
            StartMission(name, true);
            ChooseStoreFiles();
        },
        ResetMissionState,
        PrepareLoadedGame,
    };
    return calls;
}

void StartMissionGame(std::string_view name, const StartCalls& calls) {
    RunStart([&] {
        calls.resetGameState();
        calls.startMission(name);
        FinishStart(calls);
    });
}

void StartMissionGame(std::string_view name) {
    StartMissionGame(name, DefaultStartCalls());
}

// Not wrapped in RunStart: StartInProgress is not set, AfterStart is not called and a failure is
// not cleaned up here, so these stay with the caller.
void FinishMissionStart() {
    FinishStart(DefaultStartCalls());
}

// Multiplayer -------------------------------------------------------------------------------------------------------

std::vector<std::string> MultiDefLines(const MultiplayerDefinition& definition) {
    // Eight colour lines, three for each team and three to close: two teams give 8 + 6 + 3 = 17
    // lines.
    std::vector<std::string> lines;
    for (int32_t k = 1; k <= 8; ++k) {
        const MultiplayerColourDef& c = definition.colours[static_cast<size_t>(k - 1)];
        std::string line = "MultiDef.Colors[" + std::to_string(k) + "]";
        for (int32_t v : {c.nation, c.team, c.position, c.extra, c.playerCount}) line += FormatValue(v);
        line += " Players: ";
        for (int32_t v : c.players) line += FormatValue(v);
        lines.push_back(line);
    }
    for (const MultiplayerTeamDef& t : definition.teams) {
        lines.push_back("SideCount: " + std::to_string(t.sideCount));
        std::string positions;
        for (int32_t v : t.positions) positions += FormatValue(v);
        lines.push_back(positions);
        std::string colours;
        for (int32_t v : t.colours) colours += FormatValue(v);
        lines.push_back(colours);
    }
    lines.push_back("END OF DumpMultiDef");
    lines.push_back("");
    std::string params = "MultiMap.MapParams";
    for (int32_t v : definition.mapParams) params += FormatValue(v);
    lines.push_back(params);
    return lines;
}

void DumpMultiDef(const MultiplayerDefinition& definition) {
    for (const std::string& line : MultiDefLines(definition)) core::WriteLog(DefinitionLogChannel, line);
}

void StartMultiplayerMap() {
    // Checked first, so a call outside multiplayer throws before anything is changed.
    if (!world::MultiplayerGame) throw GameStartError("Tak se rozhodni, jestli to je nebo neni multiplayer");
    sim::ClearSyncChecks();
    const MultiplayerDefinition definition = CurrentGameFlowHooks().GameMultiplayerDefinition();
    // The map's folder below "_Multiplayer\"; the mission start adds the "\" that ends it.
    StartMissionGame("_Multiplayer\\" + definition.mapName);
    DumpMultiDef(definition);
    // Seeded after the start, so the numbers drawn while loading do not shift the streams the game
    // begins with.
    core::SeedRandomStreams(world::MultiplayerSetup.seed);
    const int32_t side = world::MultiplayerSetup.localSide;
    if (side >= 1 && side <= 8) {
        world::PlayerSide = static_cast<uint8_t>(side);
        world::ViewingSide = static_cast<uint8_t>(world::SideTeam[side]);
    }
    // std::copy checks no bounds, so MultiplayerSettings needs room for every map parameter.
    std::copy(definition.mapParams.begin(), definition.mapParams.end(), zorl::MultiplayerSettings.begin());
}

// Campaigns ---------------------------------------------------------------------------------------------------------

void StartCampaignMission(std::string_view saveName, int32_t answer) {
    RunStart([&] {
        // The first two characters name the campaign: "Ar_5.txt" gives "Ar". A shorter name is
        // taken whole.
        const std::string campaign(saveName.substr(0, std::min<size_t>(2, saveName.size())));
        if (campaign != CampaignName) LoadCampaignDefinition(campaign);
        ResetGameState();
        tcampsave* node = FindCampaignSave(saveName);
        if (node == nullptr) throw GameStartError("No campaign save '" + std::string(saveName) + "'");
        CurrentCampaignNode = node;
        // A node without a parent begins at the campaign's Start.txt; others read the file
        // RecordCampaignVictory saved under the node's name.
        if (node->parent != nullptr) {
            StoreInputFile = CampaignSavesFolder() + std::string(saveName);
        } else {
            StoreInputFile = "Campaigns\\" + campaign + "\\Start.txt";
        }
        StoreOutputFile.clear();
        const CampaignMission& played = LoadedCampaign.missions[static_cast<size_t>(node->mission)];
        // A node with mission 0 has one way on, to mission 1, whatever successors its entry lists.
        const int32_t answers = node->mission == 0 ? 1 : played.successorCount;
        // Has to come before the clamp, which is undefined when the upper bound is below the
        // lower.
        if (answers < 1) throw GameStartError("The campaign ends after '" + std::string(saveName) + "'");
        // With the successors 4 and 5, answer 3 is held to 2 and leads to mission 5, while answer
        // 0 becomes 1 and leads to mission 4.
        CampaignAnswer = std::clamp(answer, 1, answers);
        const int32_t next = node->mission == 0 ? 1 : played.successors[static_cast<size_t>(CampaignAnswer - 1)];
        const std::string mission = "__" + campaign + "\\" + LoadedCampaign.missions[static_cast<size_t>(next)].map;
        ShowLoadingStatus(PreparingGameStatus);
        StartMission(mission, true);
        FinishStart(DefaultStartCalls());
    });
}

void RestartMission() {
    const std::string before = zorl::ScriptMission();
    if (CurrentCampaignNode) {
        // The name is a temporary that lives until the call returns, so the view stays valid when
        // the reset clears the current node.
        StartCampaignMission(CurrentCampaignNode->name + ".txt", CampaignAnswer);
    } else {
        StartMissionGame(before);
    }
    if (zorl::ScriptMission() == before) world::ShowCommonHintOnce(RestartHint);
}

std::optional<std::string> TakeFollowOnMission() {
    if (!zorl::ChangeMapRequested) return std::nullopt;
    std::string mission = std::exchange(zorl::PendingMapChange, std::string());
    // Cleared before the name is checked, so a refused name is logged once and not tried again.
    zorl::ChangeMapRequested = false;
    if (!core::IsSafeDataName(mission)) {
        core::WriteLog(core::LogMulti2, std::string(FollowOnRefusedText) + mission);
        return std::nullopt;
    }
    // Inside a campaign the follow-on mission continues from the node the running mission was started from.
    const tcampsave* node = CurrentCampaignNode.get();
    CampaignMode = node != nullptr;
    PendingCampaignSave = node != nullptr ? node->name : std::string();
    return mission;
}

bool StartFollowOnMission() {
    // A game that has ended goes to its end first, as on the game screen.
    if (GameResult != 0) return false;
    // Reached only while GameResult is 0, so a request made in a game that has ended stays
    // pending.
    const std::optional<std::string> mission = TakeFollowOnMission();
    if (!mission) return false;
    // The mission name is a copy of its own, so freeing the scripts here does not touch it.
    EndGameCleanup();
    StartMissionGame(*mission);
    return true;
}

}  // namespace flow
