// The run state side file "units.bin" of a saved game: the cells of the objects and of the hexes that no item of the
// game-state file holds but that the simulation goes on from (the clocks and counters of the units' activities, the
// fire target, the idle count, what each side last saw on a hex). A map needs none of them: a mission starts them
// afresh. The binary stream of the game-state files, no end byte:
//   string      "Unit State 1"
//   integer     the number of objects n, then n times: the object's number and one value per object cell in the
//               order of UnitStateCells (reals as reals, the rest as integers)
//   integer     the number of hexes of the map, then per hex in row order the nine bytes of the sides' last seen
//               kinds and the nine vision counters of the sides (integers): a unit's sight (saved with it) may stand
//               apart from its kind's, and the counters follow the sight they were counted with
// Main thread only.
#pragma once

#include <span>
#include <string_view>

namespace flow {

inline constexpr std::string_view UnitStateFileName = "units.bin";

// The names of the record fields the file carries, in file order, and of the hex fields.
std::span<const std::string_view> UnitStateCells();
inline constexpr std::string_view HexStateCells[] = {"lastSeenKind", "vision"};

// Writes the file (a system name) for the objects of the object table and the hexes of the map.
void WriteUnitStateFile(std::string_view path);
// Reads the file through the game pack into the objects and the hexes the map state made. A number that names no
// object, a hex count that is not the map's or a file that ends early raises EGameStateError.
void LoadUnitStateFile(std::string_view path);

}  // namespace flow
