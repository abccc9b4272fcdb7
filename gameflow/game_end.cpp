/*
 * Turns the end of a game into a result code and carries that code out. DefeatResult asks the
 * player, VictoryResult stores the progress and runs the debriefing, and both return codes that
 * RunGameEnd handles; there 2, 3, -4 and 4 free the game through EndGameCleanup. The clean-up
 * works from a table of calls, so its order stands in one function while each step can be
 * replaced. The player's options are moved here between the profile settings and
 * world::GameOptions.
 */
#include "gameflow/game_end.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>
#include <vector>

#include "ai/task_table.h"
#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/reg_tree.h"
#include "core/text_table.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/mission_result.h"
#include "script/mission_texts.h"
#include "script/script_game_state.h"
#include "script/unit_names.h"
#include "script/values.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/object_removal.h"
#include "world/side_options.h"
#include "world/world_hooks.h"

namespace flow {

int32_t CampaignAnswer = 1;
// TakeFollowOnMission sets it when a campaign node is current, ChooseStoreFiles reads it and
// PrepareLoadedGame clears it, so code that runs during a mission has to test CurrentCampaignNode
// instead.
bool CampaignMode = false;
std::string StoreInputFile;
std::string StoreOutputFile;
bool RejectionFlag = false;
bool WonFlag = false;

namespace {

constexpr uint8_t FlowLogChannel = 7;

// The medals of a won mission: gained_medals as a number (a list counts its entries), held within 0..3.
uint8_t GainedMedalCount() {
    const zorl::tvar& value = zorl::ScriptGameState.gainedMedals;
    int32_t count = 0;
    if (value.kind == zorl::VarKind::List) {
        for (const zorl::ListNode* node = value.first; node != nullptr; node = node->next) ++count;
    } else {
        count = zorl::var_to_int(value);
    }
    // The clamp has to come before the narrowing: a script's -1 would otherwise turn into 255 and
    // 256 into 0. A list of five entries gives 3.
    return static_cast<uint8_t>(std::clamp(count, 0, 3));
}

// The campaign's part of a victory: the new progress node, its store in the profile's campaign saves, and the node
// made current.
void RecordCampaignVictory() {
    tcampsave* node = AddCampaignChild(CurrentCampaignNode.get(), std::max(CampaignAnswer, 1),
                                       zorl::ScriptGameState.difficulty, GainedMedalCount(), !zorl::SavedAndLoaded);
    const std::string folder = CampaignSavesFolder();
    platform::CreateFolders(folder);
    // The file is named after the node plus ".txt", the form in which StartCampaignMission and
    // ChooseStoreFiles look a save up. The node becomes current only after the save, so a save
    // that throws leaves the old one current.
    SaveCampaignStore(folder + node->name + ".txt", 0, true);
    CurrentCampaignNode = node;
}

}  // namespace

std::u16string DefeatMessage(std::string_view key) {
    const core::TUnicodeStringList& texts = zorl::MissionTextList();
    std::u16string message;
    // With the lines "Lost", "| hq" and "The base fell", the key hq is found at 1 and gives "The
    // base fell."; an unlisted key gives "Lost.". A space and the trailer follow in both cases.
    const int32_t at = texts.IndexOf(u"| " + platform::Utf8ToUtf16(key));
    if (at < 0) {
        if (texts.Count() > 0) message = texts.Get(0);
    } else if (at + 1 < texts.Count()) {
        message = texts.Get(at + 1);
    }
    if (!message.empty() && message.back() != u'.') message += u'.';
    return message + u" " + core::GetText(DefeatTrailerText);
}

int32_t DefeatResult(const std::string& text) {
    const std::u16string message = DefeatMessage(text);
    // Buttons and codes are filled in step, because the query's answer is used as an index into
    // the codes. Without a quick restart, answer 1 is the load button and gives -3; with it,
    // answer 1 gives -2 and loading moves to 2.
    std::vector<std::u16string> buttons{core::GetText(RestartMissionText)};
    std::vector<int32_t> codes{-1};
    if (QuickRestartAvailable) {
        buttons.push_back(core::GetText(QuickRestartText));
        codes.push_back(-2);
    }
    buttons.push_back(core::GetText(LoadGameText));
    codes.push_back(-3);
    buttons.push_back(core::GetText(LeaveToMenuText));
    codes.push_back(-4);
    // Escape is not accepted: the query has to be answered by a button.
    const int32_t chosen = world::CurrentWorldHooks().ShowQuery(message, buttons, false);
    // An answer that matches no button counts as the first one, a restart of the mission.
    if (chosen < 0 || chosen >= static_cast<int32_t>(codes.size())) return codes.front();
    return codes[static_cast<size_t>(chosen)];
}

bool StoreOutputAllowed(std::string_view path) {
    const std::string profile = core::UserProfileFolder() + world::GetProfileName() + "\\";
    if (!world::GetProfileName().empty() && !core::UserProfileFolder().empty() &&
        platform::StartsWithFolded(path, profile)) {
        return platform::IsSafeDataName(path.substr(profile.size()));
    }
    const std::string game = core::GameFolder();
    // ChooseStoreFiles puts the game folder in front of its output path, so it is taken off here;
    // "Missions\" stays in the part that IsSafeDataName judges.
    std::string_view rest = path;
    if (!game.empty() && platform::StartsWithFolded(rest, game)) rest.remove_prefix(game.size());
    return platform::StartsWithFolded(rest, "Missions\\") && platform::IsSafeDataName(rest);
}

int32_t VictoryResult() {
    // A campaign mission runs from its progress node (the campaign mode flag only marks a start from a change of
    // map, and the start clears it).
    if (CurrentCampaignNode) {
        // Progress is stored before the debriefing, so it is kept whatever the player answers
        // there. A current node also takes precedence over StoreOutputFile.
        RecordCampaignVictory();
    } else if (!StoreOutputFile.empty()) {
        if (StoreOutputAllowed(StoreOutputFile)) {
            SaveCampaignStore(StoreOutputFile, 0, false);
        } else {
            core::WriteLog(FlowLogChannel, "Campaign store not written to '" + StoreOutputFile + "'");
        }
    }
    const int32_t answer = CurrentGameFlowHooks().RunDebriefing();
    // RunGameEnd takes -4 as the end of the game and 4 as the next campaign mission; for 1, which
    // stands for the other answers, it just hides the game screen.
    if (answer == 700) return -4;
    if (answer == 701 || answer == 702) return 4;
    return 1;
}

void RunGameEnd(int32_t code) {
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    switch (code) {
        case 1: hooks.HideGameScreen(); break;
        case 2:
        case 3:
        case -4:
            hooks.HideGameScreen();
            // The flags are set before the clean-up and EndOfGame, so whatever EndOfGame starts
            // finds them in place.
            if (code == 2) RejectionFlag = true;
            if (code == 3) WonFlag = true;
            EndGameCleanup();
            hooks.EndOfGame();
            break;
        case 4:
            hooks.BeforeNextCampaignMission();
            EndGameCleanup();
            hooks.StartNextCampaignMission();
            hooks.AfterCampaignStart();
            hooks.SendScreenCommand(CampaignStartedCommand);
            break;
        // The offers after a defeat only send a command, with no clean-up here; the numbers equal
        // those of the button texts for loading, quick restart and restart.
        case -3: hooks.SendScreenCommand(590); break;
        case -2: hooks.SendScreenCommand(595); break;
        case -1: hooks.SendScreenCommand(596); break;
        default: break;
    }
}

// Options ----------------------------------------------------------------------------------------------------------

namespace {

struct OptionKey {
    uint8_t option;
    const char* name;
    bool defaultValue;
};
// LoadGameOptions and SaveGameOptions both walk this table, so a new row is read and written at
// once. The array size has to match the rows: a larger one would leave an entry with a null name.
constexpr std::array<OptionKey, 5> OptionKeys{{
    {world::GameOption::AutoMissionObjectives, "GO_AutoMissionObjectives", true},
    {world::GameOption::PermanentStandGround, "GO_PermanentStandGround", false},
    {world::GameOption::RunAwayWounded, "GO_RunAwayWounded", false},
    {world::GameOption::RunAwayNonCombat, "GO_RunAwayNonCombat", true},
    {world::GameOption::RunAwayVehicles, "GO_RunAwayVehicles", false},
}};

}  // namespace

void LoadGameOptions() {
    const core::TRegTree& settings = core::ProfileSettings();
    for (const OptionKey& key : OptionKeys) {
        world::GameOptions[key.option] = settings.ReadBool(key.name, key.defaultValue) ? 1 : 0;
    }
    world::CommonHintsShown = static_cast<uint16_t>(settings.ReadInt("GO_CommonHints", 0));
    for (int32_t word = 1; word <= LoadedWeaponHintWords; ++word) {
        world::WeaponHintsShown[word] =
            static_cast<uint16_t>(settings.ReadInt("GO_WeaponHints" + std::to_string(word), 0));
    }
}

void SaveGameOptions() {
    core::TRegTree& settings = core::ProfileSettings();
    for (const OptionKey& key : OptionKeys) settings.WriteBool(key.name, world::GameOptions[key.option] != 0);
}

void ApplyGameOptions() {
    if (!world::GameRunning) return;
    CurrentGameFlowHooks().SetSideOptions(world::GameOptions[world::GameOption::PermanentStandGround] != 0,
                                          world::GameOptions[world::GameOption::RunAwayWounded] != 0,
                                          world::GameOptions[world::GameOption::RunAwayNonCombat] != 0,
                                          world::GameOptions[world::GameOption::RunAwayVehicles] != 0);
}

// Clean-up -----------------------------------------------------------------------------------------------------------

const CleanupCalls& DefaultCleanupCalls() {
    // The entries are matched to the members by position and share one type, so a swapped pair
    // would compile and run in the wrong place. The hooks are looked up inside the lambdas at each
    // call, so replacing them after this table is built still takes effect.
    static const CleanupCalls calls{
        [] { CurrentGameFlowHooks().StopAllSounds(); },
        zorl::ZORL_free_all,
        [] { CurrentGameFlowHooks().FreeUnitGroups(); },
        // The screen sectors go with the map they were built over, view or none: the next map's load builds its own.
        [] {
            world::ClearWorld();
            CurrentScreenSectorHooks().FreeSectors();
        },
        [] { CurrentGameFlowHooks().FreeGameView(); },
        [] {
            ClearCampaignStore(0);
            ClearCampaignStore(1);
        },
        zorl::ZORL_free_unit_names,
        [] { CurrentGameFlowHooks().FreeMissionDialogueTexts(); },
        ai::McReleaseAll,
        [] { CurrentGameFlowHooks().StopAmbientSounds(); },
        world::FreeAllAreas,
        [] { CurrentGameFlowHooks().FirstCleanupHook(); },
        [] { CurrentGameFlowHooks().ClearPlacementPreview(); },
        [] { CurrentGameFlowHooks().SecondCleanupHook(); },
        UnlinkMissionSpeechPack,
        ReleaseGroundPak,
        ClearMessageLines,
    };
    return calls;
}

void EndGameCleanup(const CleanupCalls& calls) {
    if (MusicCountdown == 0) MusicCountdown = 1;
    calls.stopAllSounds();
    // Cleared before the game's data is freed, so that ApplyGameOptions does nothing on a game
    // being taken down.
    world::GameRunning = false;
    calls.freeScripts();
    calls.freeUnitGroups();
    calls.clearWorld();
    calls.freeGameView();
    calls.clearCampaignStore();
    GroundPictureName.clear();
    calls.freeUnitNames();
    zorl::ScriptGameState.inGameVideo = false;
    calls.freeMissionDialogueTexts();
    calls.releaseGroupTasks();
    calls.stopAmbientSounds();
    calls.freeAreas();
    calls.firstCleanupHook();
    calls.clearPlacementPreview();
    calls.secondCleanupHook();
    calls.unlinkSpeechPack();
    calls.releaseGroundPak();
    calls.clearMessageLines();
}

// RunStart calls this after a failed start too, so the steps have to cope with a game that is only
// partly built.
void EndGameCleanup() {
    EndGameCleanup(DefaultCleanupCalls());
}

}  // namespace flow
