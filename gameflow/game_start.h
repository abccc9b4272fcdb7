// The life of a game up to its first tick: the one-time set-up of the game screen, the start of a single mission in
// its three phases (the reset for a start, the reset after the mission is loaded and the preparation of the loaded
// game), the start of a multiplayer map and of a campaign mission, the restart, and the change of map the scripts
// ask for. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace flow {

struct MultiplayerDefinition;

// A start that cannot begin ("Tak se rozhodni, jestli to je nebo neni multiplayer").
class GameStartError : public platform::Error {
public:
    using Error::Error;
};

// Set while a start runs; a start that fails clears it again.
extern bool StartInProgress;
// A change of map inside a campaign: the save name of the progress node the new mission continues from. The start
// that CampaignMode marks makes that node current again, and forgets the name.
extern std::string PendingCampaignSave;
// The nation whose look the interface takes in a campaign mission: 1, 2, 3 for campaigns 1 to 3, else 0.
extern int32_t CampaignNation;

// The texts the start shows as its loading status.
inline constexpr int32_t LoadingRulesStatus = 429;
inline constexpr int32_t LoadingGraphicsStatus = 425;
inline constexpr int32_t PreparingGameStatus = 434;
inline constexpr int32_t GameStartedStatus = 435;
// The common hint shown once when a mission is restarted.
inline constexpr int32_t RestartHint = 14;

// The game result back to 0 (the scripts' reset asks for it when they make their run-time storage).
void ResetGameResult();

// The profile folder: the game's "UserProfiles\" + the profile name.
std::string ProfileFolder();

// The one-time set-up, one member per step; the default set calls the real functions and the game flow's hooks.
struct GameInitCalls {
    std::function<void()> loadGameOptions;
    std::function<void()> loadGameRules;
    std::function<void()> loadCampaign;   // campaign "Am", its saves scanned
    std::function<void()> loadTextLists;  // Texts\Counters.wri, Texts\BNames.wri, Texts\CharName.wri
    std::function<void()> initMinimap;
    std::function<void()> loadGameGraphics;
    std::function<void()> initMovementTables;
    std::function<void()> clearCommandQueue;
    std::function<void()> createMouseLayer;
    std::function<void()> createScratchPicture;  // 100 x 100
    std::function<void()> resetScripts;
    std::function<void()> loadExtraOptions;
    std::function<void()> initGameView;
    std::function<void()> listExplosionSounds;
};
const GameInitCalls& DefaultGameInitCalls();

// The first time the game screen is shown, in this order: the game options; loading status 429; the rules; the
// campaign "Am"; the three text lists; the minimap; status 425; the game graphics; the movement tables; the command
// queue emptied; the mouse layer; the view origin 0, 0 with the size 100 x 100; the scratch picture; the scripts
// reset; the extra options and the game view; the explosion sounds; the four per-side option tables cleared.
void GameInitOnce(const GameInitCalls& calls);
void GameInitOnce();

// The reset for a start. The packs the game flow names are unlinked before they are forgotten; then every table of
// game state goes back to a fresh program's (the scripts' through ZORL_reset, the group tasks', the world's cells,
// the simulation's, the engine's and the game flow's), but for what a start takes from before it: the player's game
// options and the hints seen, the multiplayer game the lobby set up and the view's place and size. The music stops, the
// campaign node, the store files, the followed unit and the camera target are forgotten, the two mission dialogue text
// lists are made, every sound stops, the statistics and the message log are emptied, the sides' memories under the fog
// are cleared and the view is reset.
void ResetGameState();
// After the mission is loaded: the tick counter is 0, whatever the map said; the side contacts, the map's node
// depressions, the group tasks (cleared, ai::McClearAll, and every object's task), the statistics and the message log
// are reset; the campaign nation is set.
void ResetMissionState();
// Where the campaign store comes from and goes to: in CampaignMode the profile's "TempSaves\tmp.txt", with the
// progress node of PendingCampaignSave made current; otherwise, when the description enabled store files, the game
// pack's "Missions\" + mission + "\" + the input and output names + ".txt".
void ChooseStoreFiles();
// The shots, lasers, explosions and time-lapser effects cleared.
void ClearStartEffects();
// The loaded game made ready: loading status 434; out of campaign mode; the 256-colour ground off; the view kept in
// the map; the command queue emptied; the map terrain prepared; the world tick reset; the per-side unit lists and
// the input state cleared; the movement data and the debug values rebuilt; the minimap laid out; the view started
// and redrawn whole; the ambient sounds started; the first statistics sample; both store sets cleared, set 0 read
// from the store input file (when set) and set 1 from "Campaigns\" + folder + "\Start.txt" for a campaign's
// mission; the game running.
void PrepareLoadedGame();
// The steps of a mission's start after its map is read: its mission state reset, the start's effects cleared and the
// game prepared (PrepareLoadedGame). The tools that run a mission's scripts over its map call it as the start does.
void FinishMissionStart();

// The steps of a mission start, one member each; the default set calls the functions above and StartMission.
struct StartCalls {
    std::function<void()> resetGameState;
    std::function<void(std::string_view)> startMission;
    std::function<void()> resetMissionState;
    std::function<void()> prepareLoadedGame;
};
const StartCalls& DefaultStartCalls();

// Starts the mission of the name: StartInProgress is set; the reset for a start; the mission is loaded with its map;
// the store files chosen; the reset after the load; the start effects cleared; the game is prepared; the
// after-start hook; loading status 435; StartInProgress is cleared. An error of any step clears StartInProgress,
// cleans the half-built game up as the end of a game does (EndGameCleanup) and reaches the caller.
void StartMissionGame(std::string_view name, const StartCalls& calls);
void StartMissionGame(std::string_view name);

// The multiplayer definition as log channel 7 takes it after a multiplayer start: its lines, and their writing.
std::vector<std::string> MultiDefLines(const MultiplayerDefinition& definition);
void DumpMultiDef(const MultiplayerDefinition& definition);

// Starts the map the lobby chose ("_Multiplayer\" + its folder), writes the definition to log channel 7, seeds the
// random streams with the game's seed, sets the player's side and the side whose vision the player sees, and takes
// the map parameters over as the scripts' multiplayer settings. Outside a multiplayer game it raises
// GameStartError before anything changes.
void StartMultiplayerMap();

// Starts the campaign mission that follows the progress node of the save name for the answer (held within 1 and
// the node's mission's answer count): the campaign's definition is loaded when the save belongs to another one; the
// store input is the node's save in the profile's campaign saves, or the campaign's "Start.txt" for its root; no
// store output. A save name the progress tree does not hold raises GameStartError.
void StartCampaignMission(std::string_view saveName, int32_t answer);

// Starts the running mission again: in a campaign, from the current node with the current answer; otherwise by its
// name. When the mission's name is the same as before, common hint 14 is shown once.
void RestartMission();

// The log line of a follow-on mission refused, before its name.
inline constexpr std::string_view FollowOnRefusedText = "Follow-on mission refused: ";

// Takes the follow-on mission a script asked for (zorl::ChangeMapRequested with zorl::PendingMapChange), which the
// game tick leaves standing: the request is cleared, and the start that follows continues the campaign when a
// campaign node is current (CampaignMode and PendingCampaignSave are set from it, so its store comes from the
// profile's temporary file). A name that could leave the missions' folder is refused with a log line and the game
// goes on. Returns the mission to start, or nothing.
std::optional<std::string> TakeFollowOnMission();

// The follow-on mission for the drivers of ticks without a game screen: taken as above, then the game is cleaned up
// and the mission started; nothing while the game has ended (GameResult set), whose end comes first as on the game
// screen. Returns whether one was started.
bool StartFollowOnMission();

}  // namespace flow
