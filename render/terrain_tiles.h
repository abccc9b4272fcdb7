// The picture of the ground: the terrain tiles a map names (a grid of pre-drawn 8-bit tiles with one palette, some
// at reduced resolution, some repeating another tile, some with a depth plane), drawn into the ground layer colours
// and depth together; and the 256-colour ground image built from the map's ground types and shading when the map
// has no terrain file.
//
// Terrain space is map pixels plus the terrain margin ((36, 64) small, (56, 96) full); tile (i, j) covers x from
// i W to i W + W - 1 and y from j H to j H + H - 1 there, W x H being the tile size (36 x 32 small, 56 x 48 full).
// Terrain files always hold full-size tiles; the small edition resamples them when they are read.
//
// The terrain file (little-endian): version 1, tile width 56, tile height 48, columns, rows (32 bits each); 256
// palette entries of 16 bits (5-6-5); per tile in index order a kind byte, its payload and a 32-bit value passed
// over; after the tiles a 32-bit value passed over, then the map's shore path block. Kinds and payloads:
//   1 a 56 x 48 colour block; 2 a 28 x 48 one (each byte two pixels side by side); 3 a 28 x 24 one (2 x 2 pixels);
//   4 a signed 16-bit index of the tile whose picture this one repeats; 129, 130, 131 kinds 1, 2, 3 followed by a
//   56 x 48 depth block. Any other kind has no payload and no picture.
// Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rect.h"
#include "engine/layer.h"

namespace render {

// One tile as kept: its kind and its block, resampled in the small edition (colours, then for kind 129 the depth
// bytes). A kind-4 tile keeps the index it names in `reference`.
struct TerrainTile {
    uint8_t kind = 0;
    int32_t reference = -1;
    std::vector<uint8_t> block;
};

struct TerrainGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<TerrainTile> tiles;  // tile (i, j) at i + j * columns
};

// The tile size and the terrain margin of the current edition.
int32_t TerrainTileWidth();
int32_t TerrainTileHeight();
int32_t TerrainMarginX();
int32_t TerrainMarginY();

// The loaded tiles, nil when none.
const TerrainGrid* Terrain();
// The terrain's 512-entry palette (the first 256 from the file), nil when none.
uint16_t* TerrainPalette();
// The name of the loaded terrain file, empty when none.
const std::string& TerrainName();
// Set by SetTerrain, cleared by ResetGround.
bool TerrainSetFlag();
void ClearTerrainSetFlag();

// The map's "MAP_GBI": sets the terrain-set flag and, when the path differs from the loaded terrain's name, frees
// the terrain, reads the file and remembers the path.
void SetTerrain(std::string_view path);
// Reads a terrain file from the game pack. A missing entry, a version other than 1 or a tile size other than
// 56 x 48 leaves no terrain without a message; a file that ends early, names more than 65,536 tiles or is otherwise
// inconsistent leaves no terrain with one line on the drawing's error channel. Never raises for the file's content.
void LoadTerrainFile(std::string_view path);
// Parses terrain file bytes (as LoadTerrainFile after reading the entry); true when a terrain was loaded.
bool LoadTerrainBytes(std::span<const uint8_t> bytes);
// Frees the tiles, the palette (unregistered) and the shore paths of the file; forgets the name.
void FreeTerrain();
bool TerrainLoaded();
bool TerrainMissing();

// The shore path block that follows the tiles, kept by the water waves (render/waves.h).
void LoadShorePaths(std::span<const uint8_t> block);
void FreeShorePaths();

// The tiles under a rectangle of the layer (view coordinates) into its colours and depth plane.
void DrawTerrainRect(engine::TLayer* layer, const core::Rectangle& viewRect);
// The same into any layer whose pixel (0, 0) lies at the map pixel (originX, originY): DrawTerrainRect is this at
// the view origin.
void DrawTerrainRectAt(engine::TLayer* layer, const core::Rectangle& layerRect, int32_t originX, int32_t originY);
// Whether tiles with a picture lie under every pixel of a rectangle of map pixels (nothing of the layer under it
// is left as it was); false when no terrain is loaded.
bool TerrainCoversRect(const core::Rectangle& worldRect);
// Part of tile (i, j): `layerRect` the clipped part in the layer (view coordinates), `tileRect` the same part in
// tile-local coordinates. A floating layer wraps: a row crossing its right edge is written in two pieces of the
// same layer row, rows past its bottom continue at its top. A kind-4 tile draws the tile it names (one step); a
// reference outside the table, to itself, to another kind-4 or to an empty tile draws nothing.
void DrawTerrainTile(engine::TLayer* layer, int32_t i, int32_t j, const core::Rectangle& layerRect,
                     const core::Rectangle& tileRect);
// The raw depth byte of the terrain at a map pixel: only a tile of kind 129 itself answers; 0 otherwise.
uint8_t TerrainDepthAt(int32_t x, int32_t y);

// The 256-colour ground image: the map's pixel bounds, pixel 16 (t - 1) + s for ground type t (1..16; types 17 to
// 20 take type 16's colours) and shade s (0..15), its own 512-entry palette ("Terrain", with its fog half).
engine::TLayer256* GroundImage256();
// Frees an image that exists, builds it from the map (random stream 2), registers its palette and switches
// Ground256Mode on.
void CreateGroundImage256();
void FreeGroundImage256();
// The colour of ground type t (1..16) at shade s: each channel of its DUMMY_COLOR times s div 10, at most 255.
uint16_t GroundShadeColour(int32_t groundType, int32_t shade);

struct GroundCorner {
    int32_t x = 0;
    int32_t y = 0;
    int32_t shade = 0;
};
// One triangle of a hex into the image, the shade interpolated between the corners with noise from stream 2.
void FillGroundTriangle(engine::TLayer256* image, int32_t groundType, GroundCorner a, GroundCorner b, GroundCorner c);

}  // namespace render
