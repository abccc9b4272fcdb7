// The synchronisation trace of a multiplayer game. Every 20 ticks each machine sends the check value of its state to
// the others as a ":" command; the command interpreter compares the values (simulation/sync_check.h) and, on a
// mismatch, the vote below decides which machine is out of step. To find the cause afterwards each machine keeps the
// last 10,000 lines describing its state tick by tick and writes them to the script log (core::LogZorl) when a
// mismatch is seen. Nothing of it runs in a single-player game.
//
// The check value is not the state hash of the game (flow::GameStateHash, which the headless runs print): it is the
// weighted sum of a fixed list of values that every peer of a game computes alike. The ring and the dumped flag are
// this machine's own diagnostics, outside every table of game state. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace flow {

inline constexpr int32_t SyncTraceSize = 10000;
// The check is posted at the ticks whose remainder by SyncCheckPeriod is SyncCheckPhase.
inline constexpr int32_t SyncCheckPeriod = 20;
inline constexpr int32_t SyncCheckPhase = 5;
// The vote acts once CurrentTick is more than this many ticks past the failed tick.
inline constexpr int32_t SyncVoteDelay = 100;
// The side values enter the check value only once CurrentTick is above this.
inline constexpr int32_t SyncSideValuesAfter = 99;

// The trace: the lines and the slot the next line goes to (0..SyncTraceSize - 1, wrapping); the oldest line stands
// in that slot once the ring has gone round.
struct SyncTraceRing {
    std::array<std::string, SyncTraceSize> lines;
    int32_t next = 0;
};
extern SyncTraceRing SyncTrace;
// Set by DumpSyncTrace; cleared when the vote lets the game go on, so that each failure is dumped once.
extern bool SyncTraceDumped;

// Stores the text in the next slot and advances the index.
void AddTraceLine(std::string_view text);

// Adds this tick's lines, each beginning with CurrentTick and ": ":
//   "Rand" and, per random stream 1..22, " " + its state as a signed 32-bit decimal, or " +" for the streams that
//   stay out of the check (2, 7, 9, 17 to 20);
//   "Searchcredits B, first F,  specs M,  bases N": the path-search budget, the start index of the per-object pass,
//   the number of map markers and of bases;
//   "LS " + the sides in play (digits, no separators) + " HF " + per side in play "+" or "-" for its hold mode, and
//   likewise " RW " wounded, " RN " non-combatant and " RV " vehicle retreat;
//   for each placed object of the table, in table order:
//     "Human N (class;skill sum) /side/nation; inside C; L<lives>" for a human inside object C, else
//     "Human N (class;skill sum) /side/nation; XYS:x,y,dir; L<lives> z<height>";
//     "Vehicle N (fuel;weapon) /side/nation; XYS:x,y,dir; L<lives> z<height>";
//     "Building N (type;weapon) /side/nation; XYS:x,y,dir L<lives> z<height>";
//     each of these followed by the line " A." + (when A > 0) "p1.p2" + (plan P not 0) " PP" + (P > 0) " " and
//     "+d" per hexadecimal digit of P from the lowest + " L" per queued order letter L + " |" + no-stop value;
//     "Crates N; XY:x,y", one line.
// The height is the object's `state`.
void TraceTickState();

// The check value: a running 32-bit sum of value x weight, the weight going 1, 2, .. 20, 1, ..; the values, in order:
// the states of the random streams but 2, 7, 9 and 17 to 20; the path-search budget, the per-object pass start, the
// map marker count, the base count; once CurrentTick is above SyncSideValuesAfter the number of every side in play,
// then per side in play 7 / 13 (hold mode on / off), then 5 / 3 (wounded), then 17 / 23 (non-combatants), then 19 / 1
// (vehicles), each list over all sides before the next; then per placed object in table order:
//   human: 1, number, class, skill sum, side, nation; inside: the container's number and lives; outside: x, y,
//     direction, lives, height; then the activity, its two parameters when it is above 0, the plan when not 0, the
//     letter of every queued order and the no-stop value;
//   vehicle: 2, number, fuel, weapon, side, nation, x, y, direction, lives, height, then as a human's from the
//     activity on;
//   building: 3, number, type, turret weapon, side, nation, x, y, direction, lives, height, then likewise;
//   crate: 4, number, x, y.
uint32_t StateChecksum();

// The local player's number in the player table, which the lobby sets (core::LogPlayerNumber).
int32_t LocalPlayerNumber();

// Posts (sim::PostCommand) the check line "tttttt>:tttttt,pppp,cccccccccc": CurrentTick, the local player's number
// and the check value as an unsigned 32-bit number, zero-padded to ten digits.
void PostSyncCheck();

// The trace's step of the game tick, after the message lines. In a multiplayer game only: PostSyncCheck when
// CurrentTick mod SyncCheckPeriod is SyncCheckPhase, then TraceTickState.
void SyncTraceStep();

// Writes the ring to core::LogZorl: two empty lines, a line of 68 "-", "DUMPED: " + date + " " + time (local,
// "YYYY-MM-DD hh:mm:ss"), the dash line and an empty line; every non-empty slot from the oldest to the newest,
// emptying it; the dash line and two empty lines. The index goes back to 0 and SyncTraceDumped is set.
void DumpSyncTrace();

// The vote of the game tick, after the trace step. In a multiplayer game while sim::SyncFailure is set: the trace is
// dumped once; once CurrentTick is more than SyncVoteDelay past the failed tick, the winner is the value sent by the
// most active players (scanning the players in order, a later value wins only with strictly more holders). When the
// local player's value is the winner, SyncFailure and SyncTraceDumped are cleared and the game goes on; otherwise the
// script game variable mission_result becomes [10, ""], which ends the game as a multiplayer defeat.
void SyncVoteStep();

// Empties the ring, sets the index to 0 and clears SyncTraceDumped (a multiplayer start, tests).
void ResetSyncTrace();

}  // namespace flow
