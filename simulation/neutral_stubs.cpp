// The functions of the simulation that are not built yet, each with its neutral answer: it does nothing, reports
// false or finds nothing. The change that builds one takes it out of here.
#include "simulation/goal_maps.h"
#include "simulation/order_execution.h"
#include "simulation/path_search.h"
#include "simulation/unit_operations.h"
#include "simulation/wild_creatures.h"
#include "simulation/world_tick.h"
#include "world/activity_codes.h"
#include "world/order_queue.h"

namespace sim {

// ---- Wild creatures
void WildApemanTick(world::tclovek&) {}
void WildMastodonTick(world::tvehicle&) {}
void WildTigerTick(world::tclovek&) {}
void WildBirdTick(world::tclovek&) {}
world::tmapobject* FindTameTarget(world::tmapobject&, world::tmapobject*) {
    return nullptr;
}

}  // namespace sim
