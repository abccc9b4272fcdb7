// The built-ins of the economy: the material stocks and power words of the bases' pools, the crates lying on the map,
// what engineers and cargo vehicles carry, the buildings under construction and the building list of a base, the
// resource sources and which teams know them, and the artefact tables.
//
// A pool is read and written as a row of words: 1 cans, 2 oil, 3 aldurite, 4 power demand, 5 nominal power, 6 the
// supply of the running plants, 7 the total plant output; a word number outside 1..7 gives the neutral answer and
// changes nothing. A crate counts as available once the tick has reached its appearance tick (-1 always); one still
// falling from the sky is on its hex but not counted by the area built-ins. A human carrier holds one material, at
// most 10; a cargo vehicle four amounts and their total, at most 100, its artefact amount being the number of the
// artefact aboard.
#pragma once

namespace zorl {

// Puts the handlers of this family in the game's table.
void InstallResourceBuiltins();

}  // namespace zorl
