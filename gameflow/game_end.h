// How a game ends: the offer of a restart after a defeat, the campaign progress and the store a victory writes, the
// debriefing's answer, what each result code does to the game screen, and the player's game options. Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace flow {

// The game flow's cells of the running game (FlowStateCells holds those that are battlefield state).
// In a campaign: the mission variant chosen (at least 1).
extern int32_t CampaignAnswer;
// A campaign mission is running.
extern bool CampaignMode;
// Where a victory writes the campaign store and where a start reads it from; empty for none.
extern std::string StoreInputFile;
extern std::string StoreOutputFile;
// Set by result 2: the campaign screen plays its rejection sequence. Set by result 3: the outro reads the win.
extern bool RejectionFlag;
extern bool WonFlag;

// The texts of the game end.
inline constexpr int32_t DefeatTrailerText = 605;
inline constexpr int32_t RestartMissionText = 596;
inline constexpr int32_t QuickRestartText = 595;
inline constexpr int32_t LoadGameText = 590;
inline constexpr int32_t LeaveToMenuText = 592;
// The game screen's command after a campaign start.
inline constexpr int32_t CampaignStartedCommand = 701;

// The message of a defeat with the key: the line after "| " + key in the mission text list (empty when the key is
// the last line, the list's first line when the key is missing), ended by "." when it is not (an empty one stays
// empty), then " " and text 605.
std::u16string DefeatMessage(std::string_view key);

// Whether a store may be written to the path: a safe data name below "Missions\", or below the profile folder.
bool StoreOutputAllowed(std::string_view path);

// Options ----------------------------------------------------------------------------------------------------------

// The words of the weapon hints read with the options ("GO_WeaponHints1" to "GO_WeaponHints5").
inline constexpr int32_t LoadedWeaponHintWords = 5;

// Reads the five options and the hint bit sets shown (world::CommonHintsShown, world::WeaponHintsShown 1..5) from the
// profile settings (defaults T, F, F, T, F and 0).
void LoadGameOptions();
// Writes the five options to the profile settings.
void SaveGameOptions();

}  // namespace flow

namespace flow {

// The steps of the clean-up after a game, one member each; the default set calls the real functions and the game
// flow's hooks. A test replaces members by recorders.
struct CleanupCalls {
    std::function<void()> stopAllSounds;
    std::function<void()> freeScripts;  // image, scopes, threads
    std::function<void()> freeUnitGroups;
    std::function<void()> clearWorld;
    std::function<void()> freeGameView;
    std::function<void()> clearCampaignStore;
    std::function<void()> freeUnitNames;
    std::function<void()> freeMissionDialogueTexts;
    std::function<void()> releaseGroupTasks;  // ai::McReleaseAll
    std::function<void()> stopAmbientSounds;
    std::function<void()> freeAreas;
    std::function<void()> firstCleanupHook;
    std::function<void()> clearPlacementPreview;
    std::function<void()> secondCleanupHook;
    std::function<void()> unlinkSpeechPack;
    std::function<void()> releaseGroundPak;
    std::function<void()> clearMessageLines;
};
const CleanupCalls& DefaultCleanupCalls();

// Frees everything of one game, in this order: the music countdown becomes 1 when it is 0; every sound stops;
// GameRunning is cleared; the scripts' image, scopes and threads; the unit groups; the world (objects, corpses,
// environment, battle flags, map grid, and the screen sectors built over it); the colour profiles and the view's
// resources; both sets of the campaign store; the ground picture names; the scripts' unit names; the in-game sequence
// mode; the mission dialogue texts; the group tasks; the ambient sounds; the map areas; the first clean-up hook; the
// placement preview; the second hook; the speech pack and the ground pack are unlinked; the message lines are emptied.
void EndGameCleanup(const CleanupCalls& calls);
void EndGameCleanup();

}  // namespace flow
