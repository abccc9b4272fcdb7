// The options a player sets for all units of a side at once, one byte per side, 0 off: units hold their posts,
// wounded units run away, units that are no soldiers run away, damaged vehicles run away. The command interpreter
// sets them from the side-option command; the units' predicates and behaviour read them.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

inline SideArray<uint8_t> SideHoldMode;
inline SideArray<uint8_t> SideWoundedRetreat;
inline SideArray<uint8_t> SideNonSoldierRetreat;
inline SideArray<uint8_t> SideVehicleRetreat;

}  // namespace world
