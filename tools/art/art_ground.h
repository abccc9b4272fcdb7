// The ground art of the default data set: a map's terrain file ("groundbi\" + the map's MAP_GBI name) and the frames
// of an animated ground item.
//
// The terrain file covers the map's full-size pixel bounds with the ground of each hex drawn in its own texture:
// grass in blades, dirt in clods and pebbles, rock with cracks, cliffs in layers, sand in ripples, swamp with dark
// pools, road in fine gravel, gravel in coarse stones, forest floor with fallen leaves, ash with specks, and water
// in waves, darker when deep; the borders between kinds wander, and the land along the water is wet shore. The
// textures repeat with the tile size, so tiles of one kind alone are equal: such a tile refers to the first equal
// plain one (4). Tiles inside the map are plain (1); tiles of the margins outside it take the reduced kinds in turn
// (half-width 2, quarter 3, and 130, 131 with a depth block that is never drawn). Every tile over water (ground 4
// or 5) is a kind-129 tile whose depth bytes carry the water flag (bit 7) under the water. After the tiles come the
// shore paths: one closed loop of 48 steps around each water hex (at most 256).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/art/art_tga.h"

namespace art {

struct GroundMap {
    int32_t columns = 0;
    int32_t rows = 0;
    // Hex (column, row) of every hex whose ground is water.
    std::vector<std::pair<int32_t, int32_t>> water;
    // The ground of every hex the HEXES rows name other than grassland (1), by (column, row).
    std::vector<std::pair<std::pair<int32_t, int32_t>, int32_t>> grounds;
};

// The SIZE of a text map and the grounds of its hexes (the 'r' field of the HEXES rows, 1 when left out). Raises
// EArtError for a text without a size.
GroundMap ReadGroundMap(const std::string& text);

// Grounds that are water.
inline constexpr int32_t DeepWaterGround = 4;
inline constexpr int32_t ShallowWaterGround = 5;

// The grounds of the rules the textures draw (1..12); other grounds are drawn as gravel.
inline constexpr int32_t DrawnGrounds = 12;

// The terrain file of the map. Uses the map grid of the world (made and freed here) in the full edition.
std::vector<uint8_t> MakeTerrainFile(const GroundMap& map);

// A hex of ground `ground` in its texture, as the terrain files draw it, the hex filling a picture of `width` x
// `height` (transparent around it); ground 0 is the wet shore.
RgbaImage GroundSwatch(int32_t ground, int32_t width, int32_t height);

// Frame `frame` (0..2) of the animated pond: an 8-bit BMP of 42 x 24 pixels whose values index the blues of the
// terrain palette the terrain files carry, in rings that move outwards from frame to frame.
std::vector<uint8_t> MakePondFrame(int32_t frame);
inline constexpr int32_t PondFrames = 3;

}  // namespace art
