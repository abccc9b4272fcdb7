/*
 * Takes the game screen from the menu into a running game and clears it again afterwards.
 * StartGame picks one of six starts, and each follows the same path: a ScreenStart guard, the
 * loading form filled and shown, BeforeStart, one call into the game flow, then FinishStart, which
 * settles the look and hides the form. The game flow is reached through a replaceable set of
 * calls, so the sequence can run without the real game. The engine's interface index and the
 * multiplayer flag are shared state that these steps set and read in turn, so their order matters.
 * Closing a game is a fixed list of steps run in order.
 */
#include "ingame/screen/game_screen_start.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/data_setup.h"
#include "core/keyword_reader.h"
#include "core/log_channels.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/path_services.h"
#include "core/text_sources.h"
#include "core/unicode_string_list.h"
#include "engine/display_cells.h"
#include "engine/layer_blit.h"
#include "engine/music_cells.h"
#include "engine/redraw_rects.h"
#include "engine/sequence_script.h"
#include "engine/sound_calls.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "gameflow/sync_trace.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/input/cursor.h"
#include "ingame/input/panel_model.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/face_panel.h"
#include "ingame/screen/map_view.h"
#include "ingame/screen/resource_panel.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "render/ground_layer.h"
#include "render/object_layer.h"
#include "render/terrain_tiles.h"
#include "render/view_frame.h"
#include "script/builtins_interface.h"
#include "shell/hint_list.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"
#include "sounds/music.h"
#include "world/game_state.h"

namespace ingame {

// Holds for the whole run of the program, not for one game: BeforeStart does the one-time set-up
// while this is false.
bool GameInitDone = false;

namespace {

GameStartCalls gDefaultCalls;
// Not owned; null means the default set is in use.
GameStartCalls* gCalls = nullptr;
// A start of the game screen under way. A start that fails takes its loading form down again, so that the menu the
// error returns to can be shown (it plays in another screen mode).
class ScreenStart {
public:
    // Remembers how many exceptions are already in flight, so that the destructor reacts only to
    // one thrown during this start. From 0, a normal end still sees 0 and does nothing; an error
    // makes it 1 and hides the form.
    ScreenStart() : exceptions_(std::uncaught_exceptions()) {}
    ~ScreenStart() {
        if (std::uncaught_exceptions() <= exceptions_) return;
        try {
            // This runs while another exception unwinds the stack, where an exception leaving the
            // destructor would end the program; hence the catch around it.
            if (TLoadingForm* form = GameLoadingForm(); form != nullptr && form->visible) form->Hide();
        } catch (const std::exception&) {
            // The error of the start is the one that counts.
        }
    }
    ScreenStart(const ScreenStart&) = delete;
    ScreenStart& operator=(const ScreenStart&) = delete;

private:
    int exceptions_;
};

// The nation whose look is the second one, and the campaign of that nation.
constexpr int32_t SecondLookNation = 3;
constexpr int32_t SecondLookCampaign = 3;
// The first look's index at each width of the game mode.
struct WidthIndex {
    int32_t width;
    int32_t index;
};
// The base index for each width; FinishStart adds one for the second look, so 1024 gives 1 or 2,
// 800 gives 4 or 5 and 640 gives 7 or 8.
constexpr WidthIndex widthIndexes[] = {{640, 7}, {800, 4}, {1024, 1}};
// The looks a campaign's name selects.
constexpr int32_t AmericanLook = 1;
constexpr int32_t RussianLook = 2;
constexpr std::string_view ContinuationMark = "_cont";

[[noreturn]] void BadSaveName(std::string_view name) {
    throw flow::SavedGameError(std::string(flow::BadSaveNameText) + std::string(name));
}

// A name of a save description that joins a path; the end of the file is the corrupted save.
std::string DescriptionName(core::tsoubor& file) {
    // The end mark is tested before the name check, so that a description cut short is reported as
    // corrupted and not as a bad name.
    std::string name = core::ReadToken(file);
    if (core::IsEndMark(name)) throw flow::SavedGameError(std::string(SaveCorruptedText));
    if (!core::IsSafeDataName(name)) BadSaveName(name);
    return name;
}

// The save's pack linked into the game pack while the description is read from it.
class LinkedSave {
public:
    // If linking throws, the object was never constructed and its destructor does not run, so only
    // a link that succeeded is taken back. The name is kept because the unlink needs the same one.
    explicit LinkedSave(std::string name) : name_(std::move(name)) { core::AddPakFile(core::GamePak(), name_); }
    ~LinkedSave() {
        try {
            core::RemovePakFile(core::GamePak(), name_);
        } catch (const std::exception&) {
            // The description is closed before the unlink; an error leaving the reader is the one that counts.
        }
    }
    LinkedSave(const LinkedSave&) = delete;
    LinkedSave& operator=(const LinkedSave&) = delete;

private:
    std::string name_;
};

// The fields of a save description the loading form needs, read to END_OF_SAVE.
SaveLoadingInfo ReadLoadingFields(core::tsoubor& file) {
    // Fields whose keyword does not occur keep the defaults of SaveLoadingInfo. The loop has no
    // grammar for other words: their values come through it as words of their own.
    SaveLoadingInfo info;
    for (std::string word = core::ReadToken(file); word != "END_OF_SAVE"; word = core::ReadToken(file)) {
        if (core::IsEndMark(word)) throw flow::SavedGameError(std::string(SaveCorruptedText));
        if (word == "CAMPAIGN") {
            const std::string campaign = DescriptionName(file);
            const std::string key = DescriptionName(file);
            // CAMPAIGN is followed by two names, the campaign and then the save's key. The
            // definition is switched first, because the key is looked up in whichever campaign is
            // loaded.
            if (campaign != flow::CampaignName) flow::LoadCampaignDefinition(campaign);
            info.node = flow::FindCampaignSave(key + ".txt");
        } else if (word == "ANSWER") {
            info.answer = core::ReadInt(file);
        } else if (word == "MISSION") {
            info.continuation = DescriptionName(file).find(ContinuationMark) != std::string::npos;
        }
        // Every other word is passed over.
    }
    return info;
}

std::u16string LineAfter(const core::TUnicodeStringList& list, int32_t keyLine, int32_t offset) {
    const int32_t line = keyLine + offset;
    return line < list.Count() ? list.Get(line) : std::u16string();
}

void ReloadInterfaceFiles() {
    shell::LoadImageSizes();
    shell::LoadUITemplates(shell::UITemplateState.templates);
    shell::LoadUIComponents();
}

// Without a loading form the start simply goes on unseen. The picture and the texts are set before
// Show, so the form never appears with those of the previous start.
void SetLoadingInfo(TLoadingForm* form, std::string pictureName, const CampaignHeader& header) {
    if (form == nullptr) return;
    form->pictureName = std::move(pictureName);
    form->SetMissionInfo(header.missionName, header.coordinate, header.briefing);
    form->Show();
}

// The local player's nation in the player table of a multiplayer game; 0 when the player has no place in it.
int32_t LocalPlayerNation() {
    // The number is checked before it indexes the player table. The 0 returned otherwise differs
    // from SecondLookNation, so such a player gets the first look.
    const int32_t player = flow::LocalPlayerNumber();
    if (player < 0 || player >= world::MaxPlayers) return 0;
    return world::MultiplayerSetup.playerNations[player];
}

}  // namespace

// ---- The loading form's inputs

CampaignHeader ReadCampaignHeader(std::string_view key) {
    // A missing headers file or an unknown key gives a default header instead of an error: the
    // texts are decoration and must not stop a start.
    const std::string file = core::LocalizeGamePakName(CampaignHeadersFile);
    if (!core::GamePakHasEntry(file)) return {};
    core::TUnicodeStringList lines;
    lines.LoadFromFile(file);
    const int32_t keyLine = lines.IndexOf(platform::Utf8ToUtf16(key));
    if (keyLine < 0) return {};
    // The fields are not in file order: the second comes from the fifth line after the key, the
    // third from the third line.
    return {LineAfter(lines, keyLine, 1), LineAfter(lines, keyLine, 5), LineAfter(lines, keyLine, 3)};
}

// Works out which mission is about to be played from the one just finished. With campaign "AM", a
// node of mission 3 whose successors are 4 and 5, and answer 2, the name is "AM05" and the key
// "__AM\05"; a continuation appends "_cont" to both. With no node, or a mission number out of
// range, mission 1 is used, giving "AM01".
CampaignLoadingNames CampaignLoadingNamesOf(const flow::tcampsave* node, int32_t answer, bool continuation) {
    int32_t mission = 1;
    if (node != nullptr && node->mission > 0 && node->mission <= flow::MaxCampaignMission) {
        const flow::CampaignMission& played = flow::LoadedCampaign.missions[static_cast<size_t>(node->mission)];
        // Answers count from 1 and the successor array from 0. The inner max keeps the upper bound
        // at least 1, since clamp is undefined when its bounds cross; with two successors, answer
        // 0 becomes 1 and answer 7 becomes 2.
        const int32_t chosen = std::clamp(answer, 1, std::max(1, played.successorCount));
        mission = played.successors[static_cast<size_t>(chosen - 1)];
    }
    char number[16];
    std::snprintf(number, sizeof number, "%02d", static_cast<int>(mission));
    CampaignLoadingNames names{flow::CampaignName + number, "__" + flow::CampaignName + "\\" + number};
    if (continuation) {
        names.name += ContinuationMark;
        names.key += ContinuationMark;
    }
    return names;
}

SaveLoadingInfo ReadSaveDescriptionForLoading(std::string_view saveName) {
    // Both checks come before the name is used to build a path or link a pack.
    if (!flow::IsGoodSaveName(saveName) || !core::IsSafeDataName(flow::SaveBaseName(saveName))) BadSaveName(saveName);
    // Declared before the file so that it is destroyed after it; the link has to last until the
    // description has been read and closed.
    std::optional<LinkedSave> link;
    std::string prefix;
    if (flow::SavePackExists(saveName)) {
        // The description is at the root of the linked pack.
        link.emplace(flow::SaveLinkName(saveName));
    } else {
        // A save without a pack is read from its own folder instead.
        prefix = flow::SaveRoot(saveName) + flow::SaveBaseName(saveName) + "\\";
    }
    // Cleared before the reading and not put back here if that fails. RestartCurrentMission takes
    // the plain loading form while no node is current.
    flow::CurrentCampaignNode = nullptr;
    core::tsoubor file;
    core::OpenTextFile(file, prefix + "description.txt");
    SaveLoadingInfo info;
    try {
        info = ReadLoadingFields(file);
    } catch (...) {
        // Closed before the pack is unlinked, so that no entry of it is in use then.
        core::CloseTextFile(file);
        throw;
    }
    core::CloseTextFile(file);
    return info;
}

std::string MultiplayerLoadingPicture(std::string_view mapPath) {
    if (!core::IsSafeDataName(mapPath)) return {};
    // Trailing separators are dropped because the folder's name becomes the end of a picture name.
    std::string folder(mapPath);
    while (!folder.empty() && platform::IsNameSeparator(folder.back())) folder.pop_back();
    return std::string(MultiplayerPicturePrefix) + folder;
}

TLoadingForm* GameLoadingForm() {
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    if (desktop == nullptr) return nullptr;
    for (shell::TDXControl* child : desktop->children) {
        if (child->name != "LoadingForm") continue;
        if (auto* form = dynamic_cast<TLoadingForm*>(child)) return form;
    }
    return nullptr;
}

// ---- The calls below

void GameStartCalls::GameInitOnce() {
    flow::GameInitOnce();
}
void GameStartCalls::StartMissionGame(const std::string& name) {
    flow::StartMissionGame(name);
}
void GameStartCalls::StartMultiplayerMap() {
    flow::StartMultiplayerMap();
}
void GameStartCalls::StartCampaignMission(const std::string& saveName, int32_t answer) {
    flow::StartCampaignMission(saveName, answer);
}
void GameStartCalls::StartSavedGame(const std::string& name) {
    flow::StartSavedGame(name);
}
void GameStartCalls::RestartMission() {
    flow::RestartMission();
}
bool GameStartCalls::RestartFromQuickSave() {
    return flow::RestartFromQuickSave();
}
void GameStartCalls::EndGameCleanup() {
    flow::EndGameCleanup();
}
void GameStartCalls::ApplyInterface(TGameScreen& screen, int32_t index) {
    screen.ApplyInterface(index);
}
bool GameStartCalls::TerrainMissing() {
    return render::TerrainMissing();
}
void GameStartCalls::BuildGround256() {
    // The image is made before the mode is switched on, so an error while making it leaves the
    // mode as it was.
    render::CreateGroundImage256();
    render::SetGround256Mode(true);
    render::RequestViewRedraw();
}

GameStartCalls& CurrentGameStartCalls() {
    return gCalls != nullptr ? *gCalls : gDefaultCalls;
}
// Null goes back to the default set. The caller keeps ownership, and the set must stay alive while
// installed.
void SetGameStartCalls(GameStartCalls* calls) {
    gCalls = calls;
}

// ---- The starts

void TGameScreen::StartGame(int32_t kind, const std::string& name) {
    switch (kind) {
        case StartKind::Mission: StartMission(name); break;
        case StartKind::Multiplayer: StartMultiplayerGame(); break;
        case StartKind::CampaignMission: PlayCampaignMission(name); break;
        case StartKind::SavedGame: PlaySavedGame(name); break;
        case StartKind::RestartMission: RestartCurrentMission(); break;
        case StartKind::QuickRestart: QuickRestart(); break;
        // An unknown kind leaves everything as it is: no form is shown and no flag changes.
        default: break;
    }
}

void TGameScreen::RestartGame(int32_t kind, const std::string& name) {
    // The name is a reference that is read only after this clean-up, so it must not refer to a
    // string the clean-up changes.
    CurrentGameStartCalls().EndGameCleanup();
    StartGame(kind, name);
}

void TGameScreen::StartMission(const std::string& name) {
    const ScreenStart start;
    // A follow-on mission inside a campaign continues the campaign's mission: its loading texts are the "_cont" ones.
    if (flow::CampaignMode && !flow::PendingCampaignSave.empty()) {
        // The pending save is stored without its extension, which the lookup needs. If no node is
        // found, the names fall back to those of mission 1.
        PrepareCampaignLoading(flow::FindCampaignSave(flow::PendingCampaignSave + ".txt"), flow::CampaignAnswer, true);
    } else {
        PreparePlainLoading();
    }
    BeforeStart();
    CurrentGameStartCalls().StartMissionGame(name);
    FinishStart();
}

void TGameScreen::StartMultiplayerGame() {
    const ScreenStart start;
    PrepareMultiplayerLoading(flow::CurrentGameFlowHooks().GameMultiplayerDefinition().mapName);
    BeforeStart();
    // Has to stand between the two calls around it: BeforeStart clears the flag, and FinishStart
    // reads it to choose whose nation decides the look.
    world::MultiplayerGame = true;
    CurrentGameStartCalls().StartMultiplayerMap();
    FinishStart();
}

void TGameScreen::PlayCampaignMission(const std::string& saveName) {
    const ScreenStart start;
    // Copied first, so that the loading texts and the game start use the same answer whatever the
    // steps between do to the engine's value.
    const int32_t answer = engine::SequenceResult;
    // The save may belong to another campaign than the loaded one; its node is found in its own campaign's tree.
    const std::string campaign = saveName.substr(0, std::min<size_t>(2, saveName.size()));
    // The first two characters of the save name are the campaign; an empty name keeps the loaded
    // one. Unlike the other lookups here, the name is used as given, with no extension added.
    if (!campaign.empty() && campaign != flow::CampaignName) flow::LoadCampaignDefinition(campaign);
    PrepareCampaignLoading(flow::FindCampaignSave(saveName), answer, false);
    BeforeStart();
    CurrentGameStartCalls().StartCampaignMission(saveName, answer);
    FinishStart();
}

void TGameScreen::PlaySavedGame(const std::string& name) {
    const ScreenStart start;
    // Read before BeforeStart, so an unreadable description ends the start before the music and
    // the multiplayer flag are touched.
    ReadSaveForLoading(name);
    BeforeStart();
    CurrentGameStartCalls().StartSavedGame(name);
    FinishStart();
}

void TGameScreen::RestartCurrentMission() {
    const ScreenStart start;
    if (flow::tcampsave* node = flow::CurrentCampaignNode.get()) {
        PrepareCampaignLoading(node, flow::CampaignAnswer, false);
    } else {
        PreparePlainLoading();
    }
    BeforeStart();
    CurrentGameStartCalls().RestartMission();
    FinishStart();
}

void TGameScreen::QuickRestart() {
    const ScreenStart start;
    ReadSaveForLoading(std::string(flow::QuickRestartSaveName));
    BeforeStart();
    CurrentGameStartCalls().RestartFromQuickSave();
    FinishStart();
}

// ---- The preparations

void TGameScreen::PreparePlainLoading() {
    SetLoadingInfo(GameLoadingForm(), {}, {});
}

void TGameScreen::PrepareMultiplayerLoading(const std::string& mapPath) {
    SetLoadingInfo(GameLoadingForm(), MultiplayerLoadingPicture(mapPath), {});
}

void TGameScreen::PrepareCampaignLoading(flow::tcampsave* node, int32_t answer, bool continuation) {
    const CampaignLoadingNames names = CampaignLoadingNamesOf(node, answer, continuation);
    const CampaignHeader header = ReadCampaignHeader(names.key);
    // This look serves the loading form; for a width in the table FinishStart replaces it. A
    // campaign with any other prefix keeps the index it finds.
    if (platform::StartsWithFolded(names.name, "AM")) {
        engine::InterfaceIndex = AmericanLook;
    } else if (platform::StartsWithFolded(names.name, "RU")) {
        engine::InterfaceIndex = RussianLook;
    }
    // Follows the choice of the look and comes before the form is shown.
    ReloadInterfaceFiles();
    SetLoadingInfo(GameLoadingForm(), names.name, header);
}

void TGameScreen::ReadSaveForLoading(const std::string& saveName) {
    const SaveLoadingInfo info = ReadSaveDescriptionForLoading(saveName);
    PrepareCampaignLoading(info.node, info.answer, info.continuation);
}

void TGameScreen::BeforeStart() {
    // A track a script chose stays no longer once the music is held back for the start.
    engine::ReleaseChosenMusic();
    LoadingPhase(0);
    if (!GameInitDone) {
        LoadingPhase(FirstStartText);
        // The list is set to the map view's size before the one-time set-up runs; without a map
        // view this is skipped.
        if (gameWindow != nullptr) engine::ChListReset(gameWindow->width, gameWindow->height);
        CurrentGameStartCalls().GameInitOnce();
        // Only a set-up that went through counts: a start after a failed one tries it again.
        GameInitDone = true;
    }
    hideCursorOnce = true;
    clearViewOnce = true;
    // Single player is the default for every start; only StartMultiplayerGame sets the flag again,
    // after this method returns.
    world::MultiplayerGame = false;
}

void TGameScreen::FinishStart() {
    GameStartCalls& calls = CurrentGameStartCalls();
    // 1
    const int32_t width = shell::ScreenModes.sizes[shell::ScreenModeGame].width;
    for (const WidthIndex& w : widthIndexes) {
        // Assigning the base afresh, not adjusting the old index, keeps the increment of the next
        // step from adding up over several games. At width 800 the index is 4, and a second-look
        // player then gets 5.
        if (w.width == width) engine::InterfaceIndex = w.index;
    }
    // 2
    if (world::MultiplayerGame) {
        if (LocalPlayerNation() == SecondLookNation) ++engine::InterfaceIndex;
    } else if (flow::CampaignNation == SecondLookCampaign) {
        ++engine::InterfaceIndex;
    }
    // 3
    if (engine::InterfaceIndex != appliedInterfaceIndex) calls.ApplyInterface(*this, engine::InterfaceIndex);
    // 4
    LayoutMinimap();
    // 5
    if (calls.TerrainMissing()) {
        LoadingPhase(Ground256Text);
        calls.BuildGround256();
    }
    // 6
    if (TLoadingForm* form = GameLoadingForm()) form->Hide();
}

bool TGameScreen::StartPendingMission() {
    // Held in a local, so the name outlives the clean-up that RestartGame does before it starts
    // the mission.
    const std::optional<std::string> name = flow::TakeFollowOnMission();
    if (!name) return false;
    RestartGame(StartKind::Mission, *name);
    return true;
}

// ---- The clean-up

CloseGameSteps DefaultCloseGameSteps(TGameScreen& screen) {
    // Some steps capture the screen by reference, so the set must not outlive it.
    CloseGameSteps steps;
    steps.clearObjectLayer = [] {
        if (engine::TLayer* layer = render::ObjectLayer()) engine::clear_layer(layer, 0);
    };
    steps.clearPauseFlags = [] {
        // These flags are globals that neither BeforeStart nor FinishStart resets, so a pause left
        // standing here would carry over into the next game.
        engine::GamePaused = false;
        PauseLabelShown = false;
        MultiplayerPaused = false;
    };
    steps.clearInfoSubject = [] {
        SelectionInfo.subject = 0;
        SelectionInfo.kind = static_cast<uint8_t>(-1);
        SelectionInfo.subjectRecord = nullptr;
    };
    steps.requestPanelRefresh = [] {
        world::GameScreenRefreshRequest = true;
        world::InfoRefreshPending = true;
    };
    steps.clearMainSelection = [] { world::MainSelectedObject = nullptr; };
    steps.clearResourceBases = [&screen] {
        if (screen.resourcePanel == nullptr) return;
        // The row count and the current row are reset together, so that no current row points into
        // an emptied list.
        screen.resourcePanel->rowCount = 0;
        screen.resourcePanel->currentRow = -1;
    };
    steps.freeFaces = [&screen] {
        if (screen.facePanel != nullptr) screen.facePanel->FreeFaces();
    };
    steps.clearHints = shell::ClearHints;
    steps.releaseMouseCapture = [] {
        if (shell::TDXControl* holder = shell::WidgetState.hover) {
            // The control hears that the mouse left while it is still recorded as the hovered one;
            // only then is the record dropped.
            holder->MouseLeave();
            shell::WidgetState.hover = nullptr;
        }
    };
    steps.clearFocus = [] { shell::TDXControl::SetFocus(nullptr); };
    steps.stopAllSounds = [] { engine::CurrentSoundCalls().StopAll(); };
    steps.drawMouseLayer = DrawMouseLayer;
    return steps;
}

// Runs the steps without conditions, the drawing of the mouse layer last, after the state it could
// show has been cleared. A step that throws keeps the later ones from running.
void CloseGame(const CloseGameSteps& steps) {
    steps.clearObjectLayer();
    steps.clearPauseFlags();
    steps.clearInfoSubject();
    steps.requestPanelRefresh();
    steps.clearMainSelection();
    steps.clearResourceBases();
    steps.freeFaces();
    steps.clearHints();
    steps.releaseMouseCapture();
    steps.clearFocus();
    steps.stopAllSounds();
    steps.drawMouseLayer();
}

void TGameScreen::CloseGame() {
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments, and hides the free function.
    ingame::CloseGame(DefaultCloseGameSteps(*this));
}

}  // namespace ingame
