// The steps of the work activities that the object tick runs for factories, labs, mines, power plants, waiting
// bunkers, pushers, teleports and recycling buildings.
#pragma once

#include "world/object_records.h"

namespace sim {

enum class WorkStep {
    NotWork,   // the activity is not one of these; the object tick runs its own step
    Done,      // the step ran
    EndsTick,  // the step ran and the object tick ends at once, without its after-step upkeep
};

WorkStep WorkActivityStep(world::tmapobject& object);

// What cancelling a production gives back to the factory's base: the product's price times
// (1 - counter x 0.5 / length).
void RefundProduction(world::tbuilding& factory);

}  // namespace sim
