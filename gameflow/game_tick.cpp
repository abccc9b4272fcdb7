/*
 * Runs one step of the game in a fixed order, reaching the lower layers through a table of calls
 * and the view, sound and wind through the flow hooks. The scripts run before the test for the end
 * of the game, and the commands and world passes after it, so a tick that ends the game moves
 * nothing further. GameResult, GameEndRequest and MusicCountdown carry state from one tick to the
 * next.
 */
#include "gameflow/game_tick.h"

#include <utility>

#include "ai/task_table.h"
#include "engine/meter.h"
#include "gameflow/destroyed_objects.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_start.h"
#include "gameflow/message_lines.h"
#include "gameflow/sync_trace.h"
#include "platform/clock.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/values.h"
#include "simulation/charges.h"
#include "simulation/delayed_events.h"
#include "simulation/lives_tick.h"
#include "simulation/world_tick.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/seeing_places.h"
#include "world/side_contacts.h"

namespace flow {

int32_t GameResult = 0;
int32_t GameEndRequest = 0;
int32_t MusicCountdown = 0;
bool ScriptTickOff = false;
std::array<int32_t, 2> PathSearchTimes{};
uint32_t LastMouseHandling = 0;

namespace {

int32_t MillisecondsSince(uint32_t since) {
    return static_cast<int32_t>(platform::TicksElapsed(since, platform::GetTickCount()));
}

}  // namespace

void MouseHandlingStep() {
    const uint32_t now = platform::GetTickCount();
    // With the last handling at 1000, a call at 1049 returns and one at 1050 runs. The next period
    // counts from the actual time, so a late call is not followed by catch-up calls.
    if (platform::TicksElapsed(LastMouseHandling, now) < MouseHandlingPeriod) return;
    LastMouseHandling = now;
    CurrentGameFlowHooks().ViewMouseHandling();
}

const GameTickCalls& DefaultGameTickCalls() {
    // The entries are matched to the members of GameTickCalls by position. All have the same type,
    // so two swapped entries would still compile and run in the wrong step.
    static const GameTickCalls calls{
        ApplyGameOptions,
        zorl::ZORL_tick,
        ai::McTick,
        [] { sim::RunTickCommands(false); },
        world::GrowGrassStep,
        sim::WorldTick,
        sim::ChargesTick,
        sim::DelayedEventsTick,
        sim::LivesTick,
        sim::CorpseTick,
        world::UpdateSideContacts,
        world::TickSeeingPlaces,
        RemoveDestroyedObjects,
        UpdateMessageLines,
        SyncTraceStep,
        SyncVoteStep,
    };
    return calls;
}

void GameTick(const GameTickCalls& calls) {
    GameFlowHooks& hooks = CurrentGameFlowHooks();
    // 1
    engine::TMeter* meter = hooks.TickMeter();
    if (meter != nullptr) meter->Shift();
    const uint32_t tickStart = platform::GetTickCount();
    // 2
    if (world::CurrentTick == 1) calls.applyGameOptions();
    // 3
    if (!ScriptTickOff) {
        const uint32_t scriptStart = platform::GetTickCount();
        calls.scriptTick();
        // Asked after the scripts, so a freeze they set holds the group tasks back in this same
        // tick.
        if (!world::WorldFrozen) calls.groupTasksTick();
        if (meter != nullptr) meter->AddSample(MillisecondsSince(scriptStart), 0);
    }
    // 4
    PathSearchTimes = {};
    // 5
    if (MusicCountdown > 0) {
        --MusicCountdown;
        if (MusicCountdown == 0) hooks.ForcedMusicStep();
    }
    // 6
    zorl::ScriptGameStateRecord& script = zorl::ScriptGameState;
    if (!script.inGameVideo && !world::WorldFrozen) script.dialogueSkipped = false;
    // 7
    if (GameEndRequest != 0) {
        // The request is cleared before RunGameEnd, so a new one made during that call stays
        // pending for the next tick.
        const int32_t kind = std::exchange(GameEndRequest, 0);
        GameResult = kind;
        RunGameEnd(kind);
        return;
    }
    // A stored result is not tested again, so it starts the game end only once.
    if (GameResult == 0) {
        const int32_t result = ComputeGameResult();
        if (result != 0) {
            GameResult = result;
            RunGameEnd(result);
            return;
        }
    }
    // 8, 9
    hooks.PlayQueuedScriptSound();
    calls.runTickCommands();
    // 10: the commands may have frozen the world or freed it.
    if (!world::WorldFrozen) {
        ++world::CurrentTick;
        // The counter has already moved: a tick entered at 4 grows the grass as tick 5, while its
        // commands still ran at 4.
        if (world::CurrentTick % 5 == 0) calls.growGrass();
        hooks.UpdateWind();
        MouseHandlingStep();
        calls.worldTick();
        calls.chargesTick();
        calls.delayedEventsTick();
        calls.livesTick();
        calls.corpseTick();
        hooks.ViewTick();
        calls.updateSideContacts();
        calls.tickSeeingPlaces();
        hooks.EnvironmentSoundsTick();
        calls.removeDestroyedObjects();
    }
    // 11
    calls.updateMessageLines();
    // 12
    if (meter != nullptr) {
        // Of 30 ms with path searches of 8 and 4, series 1 gets 18. The script step's time is
        // included here as well.
        meter->AddSample(MillisecondsSince(tickStart) - PathSearchTimes[0] - PathSearchTimes[1], 1);
        meter->AddSample(PathSearchTimes[0], 2);
        meter->AddSample(PathSearchTimes[1], 3);
    }
    // 13
    calls.syncTraceStep();
    calls.syncVoteStep();
}

void GameTick() {
    GameTick(DefaultGameTickCalls());
}

void RequestGameEnd(int32_t kind) {
    // A second request before the next tick replaces the first.
    GameEndRequest = kind;
}

int32_t ComputeGameResult() {
    const zorl::tvar& value = zorl::ScriptGameState.missionResult;
    if (value.kind != zorl::VarKind::List || value.first == nullptr) return 0;
    const zorl::ListNode* first = value.first;
    const int32_t code = zorl::var_to_int(first->value);
    const std::string text = first->next != nullptr ? zorl::var_to_string(first->next->value) : std::string();
    if (code == -1) return DefeatResult(text);
    if (code == 1) return VictoryResult();
    return code;
}

}  // namespace flow
