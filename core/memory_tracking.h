// Memory tracking: entry points that the game flow and the shell call around memory-heavy steps. Tracking is not
// active in this program: no block is ever recorded.
#pragma once

namespace core {

// The log channel of the memory block dump.
constexpr int MemoryLogChannel = 10;

void StartMemoryTracking();
void StopMemoryTracking();

// Writes one line per recorded block to the memory log channel: its size, a blank, the caller value, six blanks,
// "ID:" and its serial number. With tracking inactive nothing is recorded, so nothing is written.
void DumpMemoryBlocks();

}  // namespace core
