// The built-ins that pick units: the four filter built-ins, which list the units that pass a unit filter
// (script/unit_filter.h), and the three nearest-unit searches.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallFilterBuiltins();

}  // namespace zorl
