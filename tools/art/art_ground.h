// The ground art of the default data set: a map's terrain file ("groundbi\" + the map's MAP_GBI name) and the frames
// of an animated ground item.
//
// The terrain file covers the map's full-size pixel bounds with tiles of every kind: plain ones (1), half-width (2)
// and quarter (3) ones, references (4), ones with a depth block (129), and reduced ones whose depth block is never
// drawn (130, 131). Every tile over water (ground 4 or 5) is a kind-129 tile whose depth bytes carry the water flag
// (bit 7) under the water. After the tiles come the shore paths: one closed loop of 48 steps around each water hex
// (at most 256).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct GroundMap {
    int32_t columns = 0;
    int32_t rows = 0;
    // Hex (column, row) of every hex whose ground is water.
    std::vector<std::pair<int32_t, int32_t>> water;
};

// The SIZE of a text map and its water hexes (the 'r' field of the HEXES rows). Raises EArtError for a text
// without a size.
GroundMap ReadGroundMap(const std::string& text);

// Grounds that are water.
inline constexpr int32_t DeepWaterGround = 4;
inline constexpr int32_t ShallowWaterGround = 5;

// The terrain file of the map. Uses the map grid of the world (made and freed here) in the full edition.
std::vector<uint8_t> MakeTerrainFile(const GroundMap& map);

// Frame `frame` (0..2) of the animated pond: an 8-bit BMP of 42 x 24 pixels whose values index the blues of the
// terrain palette the terrain files carry, in rings that move outwards from frame to frame.
std::vector<uint8_t> MakePondFrame(int32_t frame);
inline constexpr int32_t PondFrames = 3;

}  // namespace art
