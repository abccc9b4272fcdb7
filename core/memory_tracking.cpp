/*
 * Empty bodies: callers may bracket their steps, but nothing is recorded.
 */
#include "core/memory_tracking.h"

namespace core {

void StartMemoryTracking() {}

void StopMemoryTracking() {}

void DumpMemoryBlocks() {}

}  // namespace core
