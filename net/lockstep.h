// The lockstep road of a multiplayer game's commands, on the game's side of the client: the send hook puts a posted
// command into the client's outgoing commands, the tick gate moves the commands of the tick about to run from the
// received ticks into `Cmds`, and the next-command hook hands them to the command interpreter one by one, each with
// the player who sent it. No tick runs before every command that belongs to it is known.
//
// The gate counts the ticks it has released itself: the game's tick counter stands still while a script holds the
// world frozen, and a gate that waited for that counter would wait for a tick already taken. The first lockstep tick
// also takes the records of tick 0, which the loading step's one tick ran without the gate.
//
// The hooks run on the main thread; the received ticks are shared with the client's socket thread under its command
// lock, which the gate never holds while it sleeps. The game has one TLockstep on its client (Lockstep()); tests make
// one per client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/mp_containers.h"

namespace net {

class TMulti;

// One command the gate released, as the command interpreter takes it: "000000" and the text (the six tick digits
// the interpreter expects), or the empty text of a tick without commands; the sender is the player index in the
// command's sequence, -1 for an empty tick.
struct LockstepCommand {
    std::string text;
    int32_t sender = -1;
    bool operator==(const LockstepCommand&) const = default;
};

class TLockstep {
public:
    static constexpr uint32_t GateLimitMs = 2000;
    static constexpr uint32_t GateSleepMs = 50;
    static constexpr uint32_t CmdsRoom = 200;

    explicit TLockstep(TMulti& multi);
    TLockstep(const TLockstep&) = delete;
    TLockstep& operator=(const TLockstep&) = delete;

    // The game start's part: `Cmds` empty, the first lockstep tick next.
    void Start();

    // The send hook: the text without its leading digits (the tick that PostCommand put in front) goes to the
    // client's outgoing commands; the host decides the tick.
    void SendCommand(std::string_view text);

    // The tick gate: true once the records of the next tick are in `Cmds`. False at once while the client waits for
    // a player or the host, while the host migrates, after the game's end and while the game is paused; otherwise
    // false when no record came within 2000 ms, polling every 50 ms. Leaves the backlog and the queue text behind.
    bool WaitForTick();

    // The next-command hook: the first record of `Cmds`, taken off; none when `Cmds` is empty.
    std::optional<LockstepCommand> NextCommand();

    // The tick the next gate releases (1 at the start).
    int32_t NextTick() const { return nextTick_; }
    // The records left in the received ticks after the last gate.
    int32_t Backlog() const { return backlog_; }
    // " TickQueue: <backlog>, CmdsToSend: <outgoing commands>" of the last gate.
    const std::string& QueueText() const { return queueText_; }
    int32_t CmdsCount() const { return cmds_.Count(); }

private:
    TMulti& multi_;
    core::TTickList cmds_;
    int32_t nextTick_ = 1;
    int32_t backlog_ = 0;
    std::string queueText_;
};

// The game's lockstep, on the game's client (Multi()).
TLockstep& Lockstep();

// The hooks of the game's lockstep. The gate also leaves the backlog, the host's tick period and the pause flag in the
// game screen's cells.
void MultiSendCommand(std::string_view text);
bool MultiWaitForTick();
std::optional<LockstepCommand> MultiNextCommand();

}  // namespace net
