// The built-ins of the landscape's environment elements (trees, boulders and the like): replacing, removing and
// placing single elements, testing a hex, scattering trees over an area so that they keep apart, listing the
// elements of an area, placing such a list again and clearing an area. After a change the movement data and the
// vision that depend on the landscape are rebuilt, as each built-in says. The set and variant draws come from the
// scripts' random stream (14), the hexes of an area from the random hexes' stream (12).
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallEnvironmentBuiltins();

}  // namespace zorl
