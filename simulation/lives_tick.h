// The lives pass and the corpses' ageing, run by the game tick after the delayed effects: falling, bleeding, burning
// down and getting up again of every object, and the corpses growing old.
#pragma once

namespace sim {

void LivesTick();
void CorpseTick();

}  // namespace sim
