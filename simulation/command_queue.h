// The local command queue: the command texts posted on this machine, each kept until its due tick, first in, first
// out. In a single-player game every command goes through it; in a multiplayer game the player's commands go to the
// network instead and only the texts of the scripts and the computer players are queued here.
//
// The queue is not game state: it is emptied whenever a game is set up or prepared and is never saved, so it stays
// out of the simulation's table and the state hash. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "simulation/command_layouts.h"

namespace sim {

// One entry of the queue.
struct QueuedCommand {
    CommandText text;
    int32_t dueTick = 0;
    std::unique_ptr<QueuedCommand> next;
};

// A singly linked list of entries with its head and tail.
class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;
    ~CommandQueue() { Clear(); }

    // Appends a copy of the text (cut to CommandText::MaxLength) due at the tick.
    void Append(std::string_view text, int32_t dueTick);
    // When the head is due at `tick` (its due tick is not greater), moves its text into `text`, unlinks the head
    // and gives true; else gives false and changes nothing.
    bool TakeDue(int32_t tick, CommandText& text);
    // Frees every entry.
    void Clear();
    bool Empty() const { return head_ == nullptr; }

private:
    std::unique_ptr<QueuedCommand> head_;
    QueuedCommand* tail_ = nullptr;
};

// Posts one command text; the text is copied, so the caller may reuse its buffer at once. In a multiplayer game it
// goes to the network (SimHooks::NetSendCommand), which sends it to every machine, and nothing is queued here;
// otherwise it is queued, due at the current tick.
void PostCommand(std::string_view text);
// Queues the text on this machine in every game, due at the current tick, and never sends it: the texts of the
// scripts and the computer players, which every machine of a multiplayer game makes alike in lockstep. Their
// sender is none.
void PostLocalCommand(std::string_view text);
// Takes the head of the queue when it is due at the current tick (see CommandQueue::TakeDue).
bool TakeDueCommand(CommandText& text);
// Empties the queue: at the one-time game set-up and whenever a new game is prepared.
void ClearCommandQueue();

}  // namespace sim
