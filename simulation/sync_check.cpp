/*
 * Gathers the check values that players report for a tick and decides whether their games still
 * agree. CheckSyncValues files each value in the tick's record, then scans the active players; the
 * record is freed on agreement, kept while values are due, or published through SyncFailure. That
 * pointer refers into SyncCheckList and owns nothing, so its record must stay in the list while it
 * is set.
 */
#include "simulation/sync_check.h"

#include <algorithm>
#include <optional>

#include "world/game_state.h"

namespace sim {

std::unique_ptr<SyncCheckRecord> SyncCheckList;
SyncCheckRecord* SyncFailure = nullptr;

namespace {

SyncCheckRecord& RecordOfTick(int32_t tick) {
    for (SyncCheckRecord* r = SyncCheckList.get(); r != nullptr; r = r->next.get()) {
        if (r->tick == tick) return *r;
    }
    auto record = std::make_unique<SyncCheckRecord>();
    record->tick = tick;
    record->next = std::move(SyncCheckList);
    SyncCheckList = std::move(record);
    return *SyncCheckList;
}

void FreeRecord(const SyncCheckRecord& record) {
    std::unique_ptr<SyncCheckRecord>* link = &SyncCheckList;
    while (*link && link->get() != &record) link = &(*link)->next;
    // The successor is detached before the old record is destroyed, so the rest of the list
    // survives; the caller's reference is dead afterwards.
    if (*link) *link = std::move((*link)->next);
}

}  // namespace

void CheckSyncValues(int32_t tick, int32_t player, uint32_t value) {
    if (SyncFailure != nullptr) return;
    if (player < 0 || player >= world::MaxPlayers) return;
    SyncCheckRecord& record = RecordOfTick(tick);
    record.received[static_cast<size_t>(player)] = 1;
    record.values[static_cast<size_t>(player)] = value;

    bool expired = false;
    bool waiting = false;
    bool mismatch = false;
    std::optional<uint32_t> reference;
    const int32_t count = std::clamp(world::PlayerTable.count, 0, world::MaxPlayers);
    for (int32_t p = 0; p < count; ++p) {
        if (!world::PlayerTable.players[p].active) continue;
        const auto i = static_cast<size_t>(p);
        if (record.received[i] == 0) {
            // Widened to 64 bits so the sum cannot overflow. For tick 1000 a silent player is
            // still awaited at 3100 and expired at 3101.
            if (static_cast<int64_t>(world::CurrentTick) > static_cast<int64_t>(tick) + SyncExpiryTicks) {
                expired = true;
            } else {
                waiting = true;
            }
        } else if (!reference) {
            reference = record.values[i];
        } else if (record.values[i] != *reference) {
            mismatch = true;
        }
    }
    // A mismatch waits for the missing values, but one expired player fails the check at once.
    if (expired || (mismatch && !waiting)) {
        SyncFailure = &record;
    } else if (!waiting) {
        FreeRecord(record);
    }
}

void ClearSyncChecks() {
    SyncFailure = nullptr;
    // One record at a time, so that a long list is not freed recursively.
    while (SyncCheckList) SyncCheckList = std::move(SyncCheckList->next);
}

}  // namespace sim
