/*
 * Carries the game flow's hook calls to the drawing, sound, input, network and front-end code. The
 * mode given at construction decides what runs: calls that need a window do nothing headless or
 * fall back to the base class, while calls that touch shared game state run in both modes. Calls
 * that go through the game screen or one of its forms look it up afresh and do nothing without it.
 * The hook classes for the screen, the saved interface and the saved wind keep no state of their
 * own; they read and write the globals of the subsystems behind them.
 */
#include "wiring/game_flow_calls.h"

#include "core/state_table.h"
#include "engine/color_profile.h"
#include "frontend/campaign_form.h"
#include "frontend/campaign_start.h"
#include "frontend/debriefing_form.h"
#include "frontend/main_menu.h"
#include "frontend/review_form.h"
#include "gameflow/campaign_tree.h"
#include "ingame/dialogs/minimap.h"
#include "ingame/ingame_state.h"
#include "ingame/input/command_texts.h"
#include "ingame/input/cursor.h"
#include "ingame/input/input_state.h"
#include "ingame/input/map_input.h"
#include "ingame/input/selection.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "net/chat_form.h"
#include "net/diplomacy_form.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "render/explosion_effects.h"
#include "render/render_state.h"
#include "render/view_frame.h"
#include "render/wind.h"
#include "script/script_game_state.h"
#include "shell/main_window.h"
#include "shell/video_forms.h"
#include "sounds/ambient_sounds.h"
#include "sounds/dialog_lines.h"
#include "sounds/env_sounds.h"
#include "sounds/music.h"
#include "sounds/plain_sounds.h"
#include "wiring/game_in_game_forms.h"
#include "world/game_state.h"

namespace wiring {

void GameFlowCalls::UpdateWind() {
    render::UpdateWind();
}

void GameFlowCalls::ViewTick() {
    render::ViewTick();
}

void GameFlowCalls::ViewFrame(int32_t frameTime) {
    if (mode_ != Mode::Window) return;
    // ViewFrame takes no argument, so the frame time has to be in the drawing's global before the
    // call. Headless, the global is left as it was.
    render::FrameTime = frameTime;
    render::ViewFrame();
}

// The meter is lent: render::Meters() keeps owning it, so the caller must not delete it.
engine::TMeter* GameFlowCalls::TickMeter() {
    return render::Meters().gameTick.get();
}

void GameFlowCalls::ForcedMusicStep() {
    shell::UpdateMusic(true);
}

void GameFlowCalls::PlayQueuedScriptSound() {
    if (mode_ == Mode::Window) {
        engine::PlayQueuedScriptSound();
    } else {
        // Headless, the queued sound is dropped instead of played, so that a request does not stay
        // queued for the rest of the run.
        engine::QueuedScriptSound.clear();
    }
}

void GameFlowCalls::StopDialogLine() {
    if (mode_ == Mode::Window) engine::StopDialogLine();
}

void GameFlowCalls::StopAllSounds() {
    engine::StopAllSounds();
    // Stopping what plays is not enough: a sound still queued would start at the next
    // PlayQueuedScriptSound.
    engine::QueuedScriptSound.clear();
}

void GameFlowCalls::LoadExtraOptions() {
    if (mode_ == Mode::Window) render::LoadExtraOptions();
}

void GameFlowCalls::InitGameView() {
    if (mode_ == Mode::Window) render::InitGameView();
}

void GameFlowCalls::ResetGameView() {
    // The cells go first, so that the view's own reset already finds them at their starting
    // values.
    core::ResetCells(render::RenderStateCells());
    if (mode_ == Mode::Window) render::ResetGameView();
}

void GameFlowCalls::StartGameView() {
    if (mode_ == Mode::Window) render::StartGameView();
}

void GameFlowCalls::RequestViewRedraw() {
    if (mode_ == Mode::Window) render::RequestViewRedraw();
}

void GameFlowCalls::ResetInputState() {
    ingame::ResetInputState();
}

// Works on the whole table of cells rather than group by group, so a cell added to that table is
// reset here too.
void GameFlowCalls::ResetUnitGroups() {
    core::ResetCells(ingame::InGameStateCells());
}

void GameFlowCalls::FreeUnitGroups() {
    ingame::FreeUnitGroups();
}

// Four bools in a row: swapped arguments would still compile, so the order has to match the flow's
// call.
void GameFlowCalls::SetSideOptions(bool holdMode, bool woundedRetreat, bool nonSoldiersRetreat, bool vehiclesRetreat) {
    ingame::SetHoldModeOption(holdMode);
    ingame::SetWoundedRetreatOption(woundedRetreat);
    ingame::SetNonSoldiersRetreatOption(nonSoldiersRetreat);
    ingame::SetVehiclesRetreatOption(vehiclesRetreat);
}

// Converted from the client's game at each call; nothing is cached here.
flow::MultiplayerDefinition GameFlowCalls::GameMultiplayerDefinition() {
    return net::MultiplayerDefinitionOf(net::Multi().Game());
}

void GameFlowCalls::FreeGameView() {
    engine::FreeColorProfiles();
    if (mode_ == Mode::Window) render::FreeGameView();
}

void GameFlowCalls::ListExplosionSounds() {
    render::LoadExplosionSounds();
}

void GameFlowCalls::StartAmbientSounds() {
    if (mode_ != Mode::Window) return;
    engine::StartAmbientSounds();
    // The music is told of the loaded game here as well, so this hook does more than start the
    // ambient sounds.
    engine::MusicGameLoaded();
}

void GameFlowCalls::StopAmbientSounds() {
    if (mode_ == Mode::Window) engine::StopAmbientSounds();
}

void GameFlowCalls::EnvironmentSoundsTick() {
    if (mode_ == Mode::Window) engine::PlayEnvSounds(world::CurrentTick);
}

void GameFlowCalls::StopMusic() {
    if (mode_ == Mode::Window) engine::StopMusic();
}

// The flags come first here but last in the call. The cast keeps their low eight bits, so 0x101
// arrives as 0x01, and the fourth argument is not passed on.
void GameFlowCalls::GameMouseEvent(int32_t flags, int32_t x, int32_t y, int32_t) {
    ingame::GameMouseEvent(x, y, static_cast<uint8_t>(flags));
}

bool GameFlowCalls::GameScreenKeyDown(int32_t key, int32_t shift) {
    return ingame::HandleGameKey(key, shift);
}

bool GameFlowCalls::GameScreenKeyUp(int32_t key, int32_t shift) {
    return ingame::HandleGameKeyUp(key, shift);
}

bool GameFlowCalls::InterfaceHidden() {
    return zorl::ScriptGameState.interfaceHidden;
}

void GameFlowCalls::AddViewDragPoints(int32_t dx, int32_t dy) {
    ingame::AddViewDragPoints(dx, dy);
}

bool GameInterfaceState::MouseTextsEnabled() {
    return ingame::MouseTextsEnabled;
}

void GameInterfaceState::SetMouseTextsEnabled(bool enabled) {
    ingame::MouseTextsEnabled = enabled;
}

flow::UnitGroupState GameInterfaceState::UnitGroup(int32_t group) {
    const ingame::UnitGroup& kept = ingame::UnitGroupOf(group);
    return {kept.members, kept.active};
}

// Replaces the group's members instead of adding to them, so restoring the same record twice gives
// no duplicates.
void GameInterfaceState::SetUnitGroup(int32_t group, const flow::UnitGroupState& state) {
    ingame::UnitGroup& kept = ingame::UnitGroupOf(group);
    kept.members.clear();
    for (const world::ObjectRef& member : state.members) {
        // Empty references are left out, so a group may come back shorter than its record: of
        // three members with the second empty, the first and third are kept in that order.
        if (member) kept.members.push_back(member);
    }
    kept.active = state.flag;
}

flow::WindRecord GameWindHooks::GetWind() {
    return render::GetWindRecord();
}

void GameWindHooks::SetWind(const flow::WindRecord& wind) {
    render::SetWindRecord(wind);
}

void GameFlowCalls::ViewMouseHandling() {
    ingame::HandleGameMouse();
}

void GameFlowCalls::ClearPlacementPreview() {
    ingame::ClearPlacementPreview();
}

void GameFlowCalls::BeforeNextCampaignMission() {
    if (mode_ != Mode::Window) return;
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->Hide();
}

// The node is read from the global here and not passed in, so the flow has to set it before this
// call.
void GameFlowCalls::StartNextCampaignMission() {
    if (mode_ != Mode::Window) return;
    if (frontend::TCampForm* campaign = frontend::CampaignForm())
        campaign->StartMission(flow::CurrentCampaignNode.get());
}

void GameFlowCalls::AfterCampaignStart() {
    if (mode_ != Mode::Window) return;
    const ingame::TGameScreen* screen = ingame::GameScreen();
    const shell::TVexSeqForm* fullScreen = frontend::FullScreenSequenceForm();
    const shell::TVexSeqForm* receiver = frontend::ReceiverSequenceForm();
    // One visible form of the three is enough to show that something started; a form that does not
    // exist counts as hidden. With the game screen hidden by BeforeNextCampaignMission and no
    // sequence running, this is false and the campaign screen is shown.
    const bool shown =
        (screen && screen->visible) || (fullScreen && fullScreen->visible) || (receiver && receiver->visible);
    if (!shown) frontend::ShowWithDesktopImage(frontend::CampaignForm());
}

int32_t GameFlowCalls::TicksPerSecond() {
    return ingame::PacingTicksPerSecond();
}

void GameFlowCalls::EndOfGame() {
    ingame::CallEndOfGameHook();
}

// The base class answers headless, and also when the game screen has no debriefing form or that
// row holds a form of another class.
int32_t GameFlowCalls::RunDebriefing() {
    if (mode_ != Mode::Window) return GameFlowHooks::RunDebriefing();
    auto* form = InGameFormOf<frontend::TDebrief>("Debriefing");
    if (!form) return GameFlowHooks::RunDebriefing();
    const int32_t answer = frontend::ShowDebriefing(*form);
    // A null node means no campaign. ContinueCommand then becomes LeaveCommand, while with a node
    // it is returned unchanged; answers other than these two pass through either way.
    if (!flow::CurrentCampaignNode && (answer == frontend::ContinueCommand || answer == frontend::LastMissionCommand))
        return frontend::LeaveCommand;
    return answer;
}

// No mode check here or in the next two calls: whether a game screen exists decides.
void GameFlowCalls::HideGameScreen() {
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->Hide();
}

void GameFlowCalls::SendScreenCommand(int32_t command) {
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->Command(command);
}

void GameFlowCalls::FirstCleanupHook() {
    if (ingame::TGameScreen* screen = ingame::GameScreen()) screen->CloseGame();
}

void GameFlowCalls::InitMinimap() {
    if (mode_ == Mode::Window) ingame::InitMinimap();
}

void GameFlowCalls::LayoutMinimap() {
    ingame::LayoutMinimap();
}

void GameScreenHooks::MultiPause() {
    net::Multi().Pause();
}

void GameScreenHooks::MultiUnpause() {
    net::Multi().Unpause();
}

void GameScreenHooks::ShowChatForm() {
    net::ShowChatForm();
}

void GameScreenHooks::ShowDiplomacyForm() {
    net::ShowDiplomacyForm();
}

void GameScreenHooks::RelayoutDiplomacyForm() {
    net::RelayoutDiplomacyForm();
}

// Only sets the permission; no form is shown from here.
void GameScreenHooks::AllowWaitingForm() {
    net::WaitWindowEnabled = true;
}

bool GameScreenHooks::WaitingForStart() {
    return net::MultiFirstFrame;
}

namespace {
// Looked up for each call, so that no pointer is kept to a form that may be gone with its game
// screen. Null makes the four review calls below do nothing.
frontend::TReview* ScreenReviewForm() {
    return InGameFormOf<frontend::TReview>("ReviewTeamForm");
}
}  // namespace

void GameScreenHooks::ReviewClearLists() {
    if (frontend::TReview* form = ScreenReviewForm()) form->ClearLists();
}

// The switches come as integers and any nonzero value means yes: 1, 0, -1 collects humans and
// buildings but no vehicles.
void GameScreenHooks::ReviewCollectUnits(int32_t humans, int32_t vehicles, int32_t buildings) {
    if (frontend::TReview* form = ScreenReviewForm()) form->CollectUnits(humans != 0, vehicles != 0, buildings != 0);
}

void GameScreenHooks::ReviewLoadGroups() {
    if (frontend::TReview* form = ScreenReviewForm()) form->LoadGroups();
}

void GameScreenHooks::ReviewSaveGroups() {
    if (frontend::TReview* form = ScreenReviewForm()) form->SaveGroups();
}

}  // namespace wiring
