// The node side file "nodes.bin": the first eight bytes of every node of the map grid, a plain disk file beside the
// game-state file. Little-endian throughout:
//   2 bytes      the length L of the tag (12)
//   L bytes      the tag "VySvOdT1T2Oj"
//   2 + 2 bytes  the first and the last node row (signed)
//   8 bytes      per node, for every node row from the first to the last, for every node of the row from its first
//                to its last: height, shade, relief, cover, growth, flags and the first two spare bytes
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace flow {

inline constexpr std::string_view NodeFileName = "nodes.bin";
inline constexpr std::string_view NodeFileTag = "VySvOdT1T2Oj";

// Writes folder + "nodes.bin" for the current grid (nothing without one). A failed write raises platform::FileError
// "Cannot write to file. Disk full ?".
void WriteNodeFile(std::string_view folder);
// The same bytes into `out` (emptied without a grid); its room is kept.
void WriteNodeBytes(std::vector<uint8_t>& out);

// Reads the node side file at the path (a system name) into the current grid: false, with nothing changed, when
// there is no grid or no such file, when its tag differs, or when it is too short for the grid. Otherwise every node
// of the grid takes its eight bytes in the grid's own row order, with the redraw bit of its flags cleared and its
// remembered copy of cover, growth and flags set from them; then, when the file and the running edition disagree
// on the cell size (the small edition reads a file whose main definitions lacked SMALL_VERSION, or the full edition
// one that held it), the node heights are computed again from the hex heights.
bool ReadNodeFile(std::string_view path, bool fileSmallVersion);
// Whether the bytes are a node file (its tag) long enough for a grid of that many nodes: what the reading of the bytes
// below requires of them.
bool NodeBytesHoldNodes(std::span<const uint8_t> bytes, size_t nodeCount);
// The same for the bytes of a node file (a saved game's, read through its pack).
bool ReadNodeBytes(const std::vector<uint8_t>& bytes, bool fileSmallVersion);

}  // namespace flow
