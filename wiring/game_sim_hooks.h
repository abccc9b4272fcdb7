// The unit simulation's calls up into the running game. Every member forwards to the function that builds it; the
// calls whose function is not built yet keep the simulation's neutral default.
#pragma once

#include "render/ground_marks.h"
#include "render/smoke.h"
#include "simulation/sim_hooks.h"

namespace wiring {

class GameSimHooks final : public sim::SimHooks {
public:
    // ---- Battlefield effects: the smoke of the object tick and the ground marks of timed charges, on every machine
    void SetSmokeLevel(world::tmapobject& object, int32_t level) override { render::SetSmokeLevel(object, level); }
    void SmokeTick(world::tmapobject& object) override { render::SmokeTick(object); }
    void ResetGroundMarks(int32_t nx, int32_t ny) override { render::ResetGroundMarks(nx, ny); }
};

}  // namespace wiring
