// One game tick: the fixed order in which the scripts, the group tasks, the commands due, the world's passes, the
// removal of the destroyed objects, the message lines and the synchronisation trace run, the test for the end of
// the mission, and the clocks and counters the tick keeps. The game screen paces the ticks; the work of each step
// belongs to its own subsystem. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace flow {

// 0 while the game runs; the code the game ended with once the end test found one (the game screen stops ticking
// then). Battlefield state, hashed (FlowStateCells).
extern int32_t GameResult;
// An end asked for from outside the tick (the team selection's confirmed cancel asks -4, leaving the game), 0 when
// none is pending; the next tick carries it out first. Battlefield state, hashed with GameResult (FlowStateCells).
extern int32_t GameEndRequest;
// Asks the next tick to end the game with the kind.
void RequestGameEnd(int32_t kind);
// The results of a multiplayer game's scripts: this machine's player won or lost.
inline constexpr int32_t WonInMultiplayerResult = 11;
inline constexpr int32_t LostInMultiplayerResult = 10;

// While above 0 the music stays silent; the tick counts it down and forces a music step when it runs out from 1.
// Sound state of this machine, in no table of game state.
extern int32_t MusicCountdown;

// The developer console's switch: while set, neither the scripts' step nor the group tasks run. Battlefield state,
// hashed (FlowStateCells), off after a reset.
extern bool ScriptTickOff;

// The two time accumulators (milliseconds) of the path search of this tick, cleared at its start and kept apart
// from the rest of the tick on the meter.
extern std::array<int32_t, 2> PathSearchTimes;

// The wall-clock time (milliseconds) of the last mouse handling of the game view, which the tick and the frame
// share. Machine-local: nothing of the battlefield depends on it.
extern uint32_t LastMouseHandling;
inline constexpr uint32_t MouseHandlingPeriod = 50;

// The game view's mouse handling, when at least MouseHandlingPeriod milliseconds have passed since the last one.
void MouseHandlingStep();

// The calls of the tick into the lower layers, one member per step; the default set calls the real functions. A
// test replaces members by recorders.
struct GameTickCalls {
    std::function<void()> applyGameOptions;
    std::function<void()> scriptTick;      // ZORL_tick
    std::function<void()> groupTasksTick;  // ai::McTick
    std::function<void()> runTickCommands;
    std::function<void()> growGrass;
    std::function<void()> worldTick;
    std::function<void()> chargesTick;
    std::function<void()> delayedEventsTick;
    std::function<void()> livesTick;
    std::function<void()> corpseTick;
    std::function<void()> updateSideContacts;
    std::function<void()> tickSeeingPlaces;
    std::function<void()> removeDestroyedObjects;
    std::function<void()> updateMessageLines;
    std::function<void()> syncTraceStep;
    std::function<void()> syncVoteStep;
};
const GameTickCalls& DefaultGameTickCalls();

// One tick, in this order:
//  1. the tick meter shifts one column and the time is noted;
//  2. when CurrentTick is 1, the game options are applied;
//  3. unless ScriptTickOff: the scripts' step, then, unless the world is frozen (world::WorldFrozen, the scripts'
//     dialogue mode), the group tasks (McTick); their time goes to meter series 0;
//  4. the path-search time accumulators are cleared;
//  5. a MusicCountdown above 0 goes down by one; going from 1 to 0 forces a music step;
//  6. the dialogue-skip request is cleared unless an in-game sequence or the dialogue mode is on;
//  7. a pending GameEndRequest is carried out first: GameResult := the kind, the request cleared, the game end runs
//     (RunGameEnd) and the tick ends here; otherwise, while GameResult is 0 the end test runs (ComputeGameResult); a
//     code other than 0 is stored, the game end runs (RunGameEnd) and the tick ends here;
//  8. the sound file the scripts queued is played;
//  9. the commands due at this tick run;
// 10. unless the world is frozen (asked after the commands): CurrentTick + 1; ground-cover growth when the new tick
//     is a multiple of 5; the wind; the mouse handling (MouseHandlingStep); the world pass; the timed charges; the
//     delayed effects; lives and bleeding; the corpses; the view's tick (animations, overlay effects); the side
//     contacts; the temporary seeing places; the environment sounds; the removal of the destroyed objects;
// 11. the message lines, frozen or not;
// 12. meter series 1 takes the tick's time less the path search's, series 2 and 3 the path search's;
// 13. the synchronisation trace's step and the synchronisation vote.
void GameTick(const GameTickCalls& calls);
void GameTick();

// The end test over the scripts' mission_result: 0 unless it is a non-empty list; else its first element as an
// integer is the code and its second as text (empty when missing) the text. A defeat (-1) and a victory (1) go
// through DefeatResult and VictoryResult; any other code is the result as it stands.
int32_t ComputeGameResult();
// What a defeat and a victory end with. The offer of a restart and the debriefing come with the game's start and
// end; until then they give -1 and 1.
int32_t DefeatResult(const std::string& text);
int32_t VictoryResult();
// What the end of the game does for the code; nothing yet (the game's start and end build it).
void RunGameEnd(int32_t code);
// Applies the player's game options to the own side; nothing yet (the game's start and end build it).
void ApplyGameOptions();

}  // namespace flow
