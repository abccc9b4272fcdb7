// The functions of the simulation that are not built yet, each with its neutral answer: it does nothing, reports
// false or finds nothing. The change that builds one takes it out of here.
#include "simulation/auto_choice.h"
#include "simulation/cargo_goals.h"
#include "simulation/goal_maps.h"
#include "simulation/order_execution.h"
#include "simulation/path_search.h"
#include "simulation/unit_operations.h"
#include "simulation/world_tick.h"
#include "world/activity_codes.h"
#include "world/order_queue.h"

namespace sim {

// ---- Goals
void ChooseHumanTarget(tpathsearch&, world::tclovek&) {}
void ChooseVehicleTarget(tpathsearch&, world::tvehicle&, bool) {}
void PaintCargoGoals(tpathsearch&, world::tmapobject&, world::tcrate*, bool, bool, uint8_t, int32_t, int32_t) {}
world::tcrate* ChooseCrate(tpathsearch&, world::tmapobject&, world::tcrate*, int32_t, bool, uint8_t, int32_t, int32_t) {
    return nullptr;
}
bool PaintCrateGoal(tpathsearch&, world::tmapobject&, world::tcrate&, int32_t) {
    return false;
}
void PaintDepotGoal(tpathsearch&, world::tmapobject&, world::tbuilding&) {}
world::tbuilding* ChooseDepot(tpathsearch&, world::tmapobject&, world::tbuilding*) {
    return nullptr;
}

}  // namespace sim
