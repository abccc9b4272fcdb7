// The built-ins of battle flags and side contacts: flags planted, found, recoloured, reconfigured and removed (a
// flag is named by its identifier, except that FindBattleFlag answers its position in the flag table), and how long
// ago sides last fought and whether they are in battle.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallFlagBuiltins();

}  // namespace zorl
