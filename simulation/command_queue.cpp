/*
 * Keeps command texts in a linked list in posting order and hands them out once the current tick
 * reaches them. PostCommand chooses between the network and this list, while PostLocalCommand goes
 * straight to the list. Taking looks only at the head, so an entry not yet due holds back those
 * behind it.
 */
#include "simulation/command_queue.h"

#include <utility>

#include "simulation/sim_hooks.h"
#include "world/game_state.h"

namespace sim {

namespace {

CommandQueue& LocalQueue() {
    static CommandQueue queue;
    return queue;
}

}  // namespace

void CommandQueue::Append(std::string_view text, int32_t dueTick) {
    auto entry = std::make_unique<QueuedCommand>();
    entry->text = CommandText(text);
    entry->dueTick = dueTick;
    // Taken before the move below, which leaves entry null.
    QueuedCommand* const added = entry.get();
    if (tail_ == nullptr) {
        head_ = std::move(entry);
    } else {
        tail_->next = std::move(entry);
    }
    tail_ = added;
}

bool CommandQueue::TakeDue(int32_t tick, CommandText& text) {
    if (head_ == nullptr || head_->dueTick > tick) return false;
    text = head_->text;
    head_ = std::move(head_->next);
    // The last entry has just been freed; a tail_ still pointing at it would make the next Append
    // write into freed memory.
    if (head_ == nullptr) tail_ = nullptr;
    return true;
}

void CommandQueue::Clear() {
    // One entry at a time, so a long queue does not free itself through a deep chain of destructors.
    while (head_ != nullptr) head_ = std::move(head_->next);
    tail_ = nullptr;
}

void PostCommand(std::string_view text) {
    if (world::MultiplayerGame) {
        CurrentSimHooks().NetSendCommand(text);
        return;
    }
    LocalQueue().Append(text, world::CurrentTick);
}

void PostLocalCommand(std::string_view text) {
    LocalQueue().Append(text, world::CurrentTick);
}

bool TakeDueCommand(CommandText& text) {
    return LocalQueue().TakeDue(world::CurrentTick, text);
}

void ClearCommandQueue() {
    LocalQueue().Clear();
}

}  // namespace sim
