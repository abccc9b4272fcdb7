// The synchronisation check of a multiplayer game: every machine sends the check value of its state at a tick as a
// ":" command, and each machine compares the values of all active players once they are in. The records are the
// check's own bookkeeping (they differ while lines are on their way), so they stay out of the state hash. The game
// flow reads SyncFailure, shows the loss and clears it again once the local value agrees with the majority.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "world/game_state.h"

namespace sim {

// The values received for one checked tick.
struct SyncCheckRecord {
    int32_t tick = 0;
    std::array<uint8_t, world::MaxPlayers> received{};  // per player index 0..11
    std::array<uint32_t, world::MaxPlayers> values{};
    std::unique_ptr<SyncCheckRecord> next;
};

// The records of the ticks still open, newest first.
extern std::unique_ptr<SyncCheckRecord> SyncCheckList;
// The record of the first tick whose check failed or expired; nil while the game is in step. While it is set no
// line is checked.
extern SyncCheckRecord* SyncFailure;

// How many ticks an active player may stay silent about a checked tick.
inline constexpr int32_t SyncExpiryTicks = 2100;

// One check line: player `player` found `value` at tick `tick`. Ignored while SyncFailure is set and for a player
// index outside 0..11. Once every active player has sent a value for the tick the record is freed when all agree;
// a mismatch, or an active player still silent when CurrentTick has passed tick + SyncExpiryTicks, sets
// SyncFailure.
void CheckSyncValues(int32_t tick, int32_t player, uint32_t value);

// Frees every record and clears SyncFailure: as a multiplayer game starts.
void ClearSyncChecks();

}  // namespace sim
