/*
 * Carries commands between the network client and the game's tick loop. Outgoing text loses its
 * leading tick digits and is queued on the client. The gate pulls one tick's records into `cmds_`,
 * and NextCommand must empty that list before the gate is called again. The free functions at the
 * end do the same on one shared instance.
 */
#include "net/lockstep.h"

#include <cstdio>

#include "gameflow/game_tick.h"
#include "ingame/multiplayer_cells.h"
#include "net/messages.h"
#include "net/multi.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace net {

TLockstep::TLockstep(TMulti& multi) : multi_(multi), cmds_("Cmds", core::SlotCount(CmdsRoom)) {}

void TLockstep::Start() {
    cmds_.Clear();
    nextTick_ = 1;
    backlog_ = 0;
    queueText_.clear();
}

void TLockstep::SendCommand(std::string_view text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    multi_.AddMyCommand(std::string(text.substr(digits)));
}

bool TLockstep::WaitForTick() {
    if (multi_.Waiting() || multi_.Migrating() || flow::GameResult != 0) return false;
    // Records left over from the last tick would mix with those of the next one, so a list that is
    // not drained is an error.
    if (cmds_.Count() > 0) throw platform::Error("Multiplayer: CmdsCount>0 in MultiWaitForTick");
    bool released = false;
    const uint32_t start = platform::GetTickCount();
    while (!multi_.PauseFlag()) {
        backlog_ = multi_.MoveTickRecords(nextTick_, cmds_);
        if (cmds_.Count() > 0) {
            released = true;
            break;
        }
        // The limit is tested after the move, so at least one attempt is made unless the game is
        // paused.
        if (platform::TicksElapsed(start, platform::GetTickCount()) > GateLimitMs) break;
        platform::Sleep(GateSleepMs);
    }
    // A gate that timed out or met a pause keeps the number, so the next call asks for the same
    // tick again.
    if (released) ++nextTick_;
    char text[64];
    std::snprintf(text, sizeof text, " TickQueue: %d, CmdsToSend: %d", static_cast<int>(backlog_),
                  static_cast<int>(multi_.MyCommandCount()));
    queueText_ = text;
    return released;
}

std::optional<LockstepCommand> TLockstep::NextCommand() {
    if (cmds_.Count() == 0) return std::nullopt;
    const core::TickRecord record = cmds_.Get(0);
    cmds_.Delete(0);
    LockstepCommand command;
    // A record without text still counts as a released tick and yields an empty command with
    // sender -1.
    if (record.textLength > 0) {
        command.text = "000000" + record.Text();
        command.sender = SequencePlayer(record.playerSequence);
    }
    return command;
}

TLockstep& Lockstep() {
    static TLockstep lockstep(Multi());
    return lockstep;
}

void MultiSendCommand(std::string_view text) {
    Lockstep().SendCommand(text);
}

bool MultiWaitForTick() {
    TLockstep& lockstep = Lockstep();
    ingame::MultiplayerPaused = Multi().PauseFlag();
    ingame::HostTickPeriod = static_cast<int32_t>(Multi().MsPerTick());
    const bool released = lockstep.WaitForTick();
    ingame::MultiLagCount = lockstep.Backlog();
    return released;
}

std::optional<LockstepCommand> MultiNextCommand() {
    return Lockstep().NextCommand();
}

}  // namespace net
