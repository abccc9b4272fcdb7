// Which object's tick is running. An object asked to be removed during its own tick is only noted here and removed
// when its tick ends, so the tick never goes on with a freed record.
#pragma once

#include <cstdint>

namespace world {

// The number of the object whose tick is running; 0 outside an object tick.
inline int32_t TickingObjectId = 0;
// The number of the ticking object when its removal was asked for during its own tick; else 0.
inline int32_t DeferredRemovalId = 0;

}  // namespace world
