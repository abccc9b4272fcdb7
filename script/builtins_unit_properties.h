// The built-ins that read and change the stored properties of single objects: remembered hex, direction, lives and
// side; the skills, attributes and campaign values of humans; fuel and parts of vehicles; level, kind, laboratory
// halves, extension slots, base and name of buildings; the script mark, the display number and the last hit.
//
// They work on the object records at once and post no command text. A number that names no object gives each
// built-in's neutral answer (false, 0, -1, the empty list or the empty string); a list built-in skips such elements.
// Means over lists are integer sums divided with truncation.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallUnitPropertyBuiltins();

}  // namespace zorl
