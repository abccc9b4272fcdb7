// The game tick's, the game frame's and the start's calls up into the running game: the view's tick, frame, meter
// and life cycle of the battlefield drawing, the forced music step of the main window, and the game sounds' queued
// script sound and dialogue line. The view's frame and life cycle run only where a window is, and so do the sounds;
// the view's tick runs in both modes, as every machine of a game runs it. The in-game interface, the group tasks and
// the rest of the game sounds keep the game flow's neutral defaults until they are built.
#pragma once

#include "gameflow/flow_hooks.h"
#include "ingame/screen/game_screen.h"
#include "wiring/game_mode.h"

namespace wiring {

class GameFlowCalls final : public flow::GameFlowHooks {
public:
    explicit GameFlowCalls(Mode mode) : mode_(mode) {}

    // The wind of the drawing steps on every machine: its stream is the battlefield's.
    void UpdateWind() override;
    void ViewTick() override;
    void ViewFrame(int32_t frameTime) override;
    engine::TMeter* TickMeter() override;
    void ForcedMusicStep() override;
    // The sound file the scripts queued, and the stop of the playing dialogue line, where a window is.
    void PlayQueuedScriptSound() override;
    void StopDialogLine() override;
    // The clean-up: every sound stops and the queued sound file is forgotten, in both modes.
    void StopAllSounds() override;
    // The view's life cycle and its extra options: the view's, where a window is; nothing headless.
    void LoadExtraOptions() override;
    void InitGameView() override;
    // The drawing's table of game state in both modes, the view where a window is.
    void ResetGameView() override;
    void StartGameView() override;
    void RequestViewRedraw() override;
    // The player's input state, in both modes.
    void ResetInputState() override;
    // The unit groups and the selection counts of the interface's table at a start, and the groups freed at the end,
    // in both modes.
    void ResetUnitGroups() override;
    void FreeUnitGroups() override;
    void SetSideOptions(bool holdMode, bool woundedRetreat, bool nonSoldiersRetreat, bool vehiclesRetreat) override;
    // The game client's definition of the game the lobby set up.
    flow::MultiplayerDefinition GameMultiplayerDefinition() override;
    // The colour profiles in both modes, the view's resources where a window is.
    void FreeGameView() override;
    // The explosions' sound lists, in both modes.
    void ListExplosionSounds() override;
    // The game sounds' ambient sounds at the start and the clean-up, the environment sounds of the tick and the
    // music's stop at the reset, where a window is; nothing headless.
    void StartAmbientSounds() override;
    void StopAmbientSounds() override;
    void EnvironmentSoundsTick() override;
    void StopMusic() override;
    // The player's input on the map, in both modes: the map view's mouse events, the game screen's keys, whether
    // the scripts hide the interface, and the drag points that move with the view.
    void GameMouseEvent(int32_t flags, int32_t x, int32_t y, int32_t delta) override;
    bool GameScreenKeyDown(int32_t key, int32_t shift) override;
    bool GameScreenKeyUp(int32_t key, int32_t shift) override;
    bool InterfaceHidden() override;
    void AddViewDragPoints(int32_t dx, int32_t dy) override;
    // The command input's mouse step (cursor, placement, default action), which the game tick gates to every 50 ms,
    // and the placement preview cleared between the screens' clean-up hooks.
    void ViewMouseHandling() override;
    void ClearPlacementPreview() override;
    // A won campaign mission that goes on (where a window is): the game screen hides before the game is cleaned up,
    // so that a sequence form of another screen mode may show; the campaign screen starts what follows the node the
    // victory added; a final mission without a sequence starts nothing, and then the campaign screen comes back.
    void BeforeNextCampaignMission() override;
    void StartNextCampaignMission() override;
    void AfterCampaignStart() override;
    // The game screen: the pace of its ticks, what it shows after a game, its hide and its commands (load 590, the
    // restarts 595 and 596, the campaign start 701), its share of the clean-up, and the minimap's layout. Nothing
    // where no game screen was made.
    int32_t TicksPerSecond() override;
    // The debriefing of a won mission, where a window is (headless the neutral answer). Outside a campaign there is
    // nothing to go on with: continuing would start nothing and leave the game screen released, so it answers 700
    // and the game leaves as a leave does.
    int32_t RunDebriefing() override;
    void EndOfGame() override;
    void HideGameScreen() override;
    void SendScreenCommand(int32_t command) override;
    void FirstCleanupHook() override;
    void InitMinimap() override;
    void LayoutMinimap() override;

private:
    Mode mode_;
};

// The game screen's calls up: the pause of a multiplayer game goes to the multiplayer client.
class GameScreenHooks final : public ingame::ScreenHooks {
public:
    void MultiPause() override;
    void MultiUnpause() override;
    // The multiplayer layer's chat form and diplomacy window.
    void ShowChatForm() override;
    void ShowDiplomacyForm() override;
    void RelayoutDiplomacyForm() override;
    // The player stays after the quit question: the wait window may show again.
    void AllowWaitingForm() override;
    // Until the first frame of the running game the multiplayer game waits for its start.
    bool WaitingForStart() override;
    // The game screen's review form around its modal run; nothing without one.
    void ReviewClearLists() override;
    void ReviewCollectUnits(int32_t humans, int32_t vehicles, int32_t buildings) override;
    void ReviewLoadGroups() override;
    void ReviewSaveGroups() override;
};

// The unit groups of a saved game: the interface's ten groups as they stand.
class GameInterfaceState final : public flow::InterfaceStateHooks {
public:
    // The map's pointer texts, as the command input keeps them.
    bool MouseTextsEnabled() override;
    void SetMouseTextsEnabled(bool enabled) override;
    flow::UnitGroupState UnitGroup(int32_t group) override;
    void SetUnitGroup(int32_t group, const flow::UnitGroupState& state) override;
};

// The wind of a saved game: the drawing's wind state as it stands.
class GameWindHooks final : public flow::WindHooks {
public:
    flow::WindRecord GetWind() override;
    void SetWind(const flow::WindRecord& wind) override;
};

}  // namespace wiring
