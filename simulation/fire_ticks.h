// The fire ticks: once per tick and object, the weapon pass lets each armed object aim, count its burst and reload,
// and fire.
//
// Every fire tick starts alike: the aim flag drops, and a running reload counts down (a building only when its
// base's power roll succeeds); when the reload runs out, a burst that was cut short is lost. An object on target
// fires while its burst lasts or once its reload is over: a new burst of B burst ticks, and a reload of R + 1 ticks
// from every burst tick on. What a burst tick fires depends on the shot kind and on the kind of object (a single
// shot, every fourth tick, every other tick, a charged shot after a wait, a launch). An object that does not fire
// leaves its aiming activities (32, 33, 34 fall back to 0, 7, 8), and its shot phase counter, which the drawing
// reads, runs down by the shot kind. Main thread only, inside the weapon pass.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

void HumanFireTick(world::tclovek& human);
void VehicleFireTick(world::tvehicle& vehicle);
// Bunkers and turrets fire; other buildings do nothing here.
void BuildingTick(world::tbuilding& building);
// The Behemoth (isTurret false), which also ticks its turret vehicles (isTurret true).
void BehemothFireTick(world::tvehicle& vehicle, bool isTurret);

// The burst length B and reload time R a vehicle's, building's or turret's weapon fires with for the side: those of
// the weapon's attack, B scaled by upgrade 11 for the machine guns (weapons 2, 24, 42) and R by upgrade 14 for the
// heavy guns (6, 46), in percent, rounded down. 0, 0 without an attack.
struct BurstCycle {
    int32_t burst = 0;
    int32_t reload = 0;
};
BurstCycle WeaponBurstCycle(int32_t weapon, int32_t side);

// What the fire ticks have done since the counts were last cleared, for the benchmarks: the shots they fired and
// the value recomputations they caused (an attack selected, a vehicle run dry). Not game state.
struct FireTickStats {
    int64_t shots = 0;
    int64_t recomputations = 0;
};
const FireTickStats& FireTickCounts();
void ClearFireTickCounts();

}  // namespace sim
