// What the world frees with an object record, besides the record itself.
#pragma once

#include "world/object_records.h"

namespace world {

// Frees the object's order queue, gives up its make-way requests and drops the one it serves. The record allocator
// calls it just before it frees a record; the world's reset installs it (world/state_cells.cpp), so that every way a
// record goes (its removal, a table cleared, the reset) takes its queue along.
void TearDownObjectRecord(tmapobject& record);

}  // namespace world
