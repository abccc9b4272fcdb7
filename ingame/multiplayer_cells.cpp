/*
 * Keeps three replaceable callbacks and paces the ticks of a multiplayer game with one of them.
 * Each setter returns the callback it displaced, so a caller can put it back later. The gate is
 * asked anew before each tick.
 */
#include "ingame/multiplayer_cells.h"

#include <utility>

#include "world/game_state.h"

namespace ingame {

namespace {

TickGateHook tickGate;
MultiFrameHook frameHook;
MultiKeyHook keyHook;

}  // namespace

bool MultiFrameHookOn = false;
bool MultiKeyHookOn = false;
int32_t MultiLagCount = 0;
int32_t HostTickPeriod = 30;
bool MultiplayerPaused = false;

TickGateHook SetTickGateHook(TickGateHook hook) {
    return std::exchange(tickGate, std::move(hook));
}

bool AskTickGate() {
    return tickGate ? tickGate() : true;
}

MultiFrameHook SetMultiFrameHook(MultiFrameHook hook) {
    return std::exchange(frameHook, std::move(hook));
}

void RunMultiFrameHook() {
    if (MultiFrameHookOn && frameHook) frameHook();
}

MultiKeyHook SetMultiKeyHook(MultiKeyHook hook) {
    return std::exchange(keyHook, std::move(hook));
}

void PassMultiKey(int32_t key) {
    if (MultiKeyHookOn && keyHook) keyHook(key);
}

bool PaceMultiplayerTicks(const std::function<bool()>& tick) {
    if (!world::MultiplayerGame) return tick();
    if (!AskTickGate()) return false;
    if (!tick()) return false;
    // The count is read again on each pass: at 22 the loop goes on until the gate or the tick has
    // brought it to 20.
    while (MultiLagCount > MultiLagLimit) {
        if (!AskTickGate()) return true;
        if (!tick()) return false;
    }
    return true;
}

}  // namespace ingame
