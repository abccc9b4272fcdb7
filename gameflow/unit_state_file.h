// The run state side file "units.bin" of a saved game: the cells of the objects and of the hexes that no item of the
// game-state file holds but that the simulation goes on from (the clocks and counters of the units' activities, the
// fire target, the idle count, the damage that earns no experience, the ticks away from its post, the tick a crate
// appeared at, the third activity parameter, the remembered container, the unit's own options, what each side last
// saw on a hex). A map needs none of them: a mission starts them afresh. The binary stream of the game-state files,
// no end byte:
//   string      "Unit State 4"
//   integer     the number of objects n, then n times: the object's number and one value per object cell in the
//               order of UnitStateCells (reals as reals, the rest as integers)
//   integer     the number of hexes of the map, then per hex in row order the nine bytes of the sides' last seen
//               kinds, the nine vision counters of the sides (integers) and the byte of the sides' explored bits: a
//               unit's sight (saved with it) may stand apart from its kind's, and the counters follow the sight they
//               were counted with; the load's placing of the units sweeps their sight over the fresh map, which marks
//               hexes explored that the game had not explored
//   the make-way requests: per object (in the order above) the length of its list, then per request (newest first)
//               the count of its users and the 252 bytes of its path; per object the request it serves (0 none; 1,
//               the owner's number and the place in its list; 2 and the place among the requests given up by their
//               owners); the count of those, then per request its users and its path. The map state keeps only each
//               owner's first followed request, with the followers that name the owner
//   per object (in the order above): the mark and the display number the scripts gave it (integers) and, for a
//               building, the name the scripts gave it (a string, empty for the other kinds)
//   integer     the number of objects off the table m (the crates made in play), then m times one value per object
//               cell as above, in the order of OffTableObjects, which the load of the map state makes again
//   per object (in the order above): the number of the unit that tends it (an integer, 0 none)
// A file of version 3 ("Unit State 3") ends after the names; one of version 2 ("Unit State 2") after the
// requests; one of version 1 ("Unit State 1") holds the object cells up to the sight, no explored bits and no
// requests.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace flow {

inline constexpr std::string_view UnitStateFileName = "units.bin";

// The names of the record fields the file carries, in file order, and of the hex fields.
std::span<const std::string_view> UnitStateCells();
inline constexpr std::string_view HexStateCells[] = {"lastSeenKind", "vision", "explored"};

// Writes the file (a system name) for the objects of the object table and the hexes of the map.
void WriteUnitStateFile(std::string_view path);
// The same bytes into `out`; its room is kept.
void WriteUnitStateBytes(std::vector<uint8_t>& out);
// Reads the file through the game pack into the objects and the hexes the map state made. A number that names no
// object, a hex count that is not the map's or a file that ends early raises EGameStateError.
void LoadUnitStateFile(std::string_view path);

}  // namespace flow
