// What the game screen reads of the multiplayer layer: three hooks that the layer fills (the tick gate asked before
// every game tick of a multiplayer game, the per-frame work and the key handler), the flags that switch the last two
// on and off while a game runs, and the cells the layer leaves for the pacing and the pause display. Main thread.
#pragma once

#include <cstdint>
#include <functional>

namespace ingame {

// The tick gate: true when the commands of the next tick have arrived. None installed: true.
using TickGateHook = std::function<bool()>;
TickGateHook SetTickGateHook(TickGateHook hook);
bool AskTickGate();

// The multiplayer work of every displayed frame. None installed: nothing.
using MultiFrameHook = std::function<void()>;
MultiFrameHook SetMultiFrameHook(MultiFrameHook hook);
// Runs the hook while MultiFrameHookOn is set.
void RunMultiFrameHook();

// Every key of the game screen, after its own handling. None installed: nothing.
using MultiKeyHook = std::function<void(int32_t key)>;
MultiKeyHook SetMultiKeyHook(MultiKeyHook hook);
// Passes the key on while MultiKeyHookOn is set.
void PassMultiKey(int32_t key);

// What the multiplayer game start installs and its end removes.
extern bool MultiFrameHookOn;
extern bool MultiKeyHookOn;
// The records the host has sent beyond the tick the gate last released; above 20 the game screen runs extra ticks.
extern int32_t MultiLagCount;
// Milliseconds per tick as the host announced them.
extern int32_t HostTickPeriod;
// The pause of a multiplayer game, as the host announced it.
extern bool MultiplayerPaused;

// The backlog above which the pacing runs further ticks.
inline constexpr int32_t MultiLagLimit = 20;

// The pacing's step in a multiplayer game: the gate, and when it answers true the tick; then, while the lag count is
// above 20, further ticks as long as the gate answers true. `tick` runs one game tick and answers false when the
// game has ended, which ends the step at once. False when the gate held the first tick back or the game ended: the
// frame's ticks are over. Outside a multiplayer game only the one tick runs.
bool PaceMultiplayerTicks(const std::function<bool()>& tick);

}  // namespace ingame
