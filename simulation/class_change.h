// A human's change of class, with its graphics, portrait and values and those of its building made consistent.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

void ChangeUnitClass(world::tclovek& human, int32_t humanClass);

}  // namespace sim
