// The timed charges lying on the map: counted down once per tick, before the delayed effects, and set off at zero.
#pragma once

namespace sim {

void ChargesTick();

}  // namespace sim
