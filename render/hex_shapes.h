// The outline shapes of the fog: where the fog changes between hexes, the per-pixel fog mask follows curved borders
// that rise and fall with the terrain. Every node of a hex (centre or corner) has a patch around its screen point
// whose bounds are the midpoints towards its neighbours; nodes with the same patch geometry share one shape, and a
// corner shape holds a precomputed mask for every mixed triple of fog values of the three hexes meeting there.
// BuildRectHexMask pastes the patches of the nodes a rectangle touches into a byte mask: 0 seen (copy), 1 explored
// (shade), 2 never seen or outside every hex (black).
//
// The shapes and the node shape numbers are derived from the map at every game start (nothing of them is saved).
// The three hexes of a corner are A, C and B: for a kind-1 corner ("Y") the hex below, the upper-left and the
// upper-right one; for a kind-2 corner (inverted "Y") the hex above, the lower-right and the lower-left one. A
// centre node's three are its own hex. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/rect.h"
#include "world/hex_outline_masks.h"

namespace render {

inline constexpr int32_t MaxHexShapes = 1000;
// A mask covers node-relative x from -7 to 7 and y from -20 to 20; byte (x, y) is (y + 20) * 15 + (x + 7).
inline constexpr int32_t ShapeMaskLeft = -7;
inline constexpr int32_t ShapeMaskTop = -20;
inline constexpr int32_t ShapeMaskWidth = 15;
inline constexpr int32_t ShapeMaskHeight = 41;
using ShapeMask = std::array<uint8_t, ShapeMaskWidth * ShapeMaskHeight>;
// Mask values.
inline constexpr uint8_t MaskSeen = 0;
inline constexpr uint8_t MaskExplored = 1;
inline constexpr uint8_t MaskBlack = 2;

struct HexOutlineShape {
    uint8_t kind = 0;                             // 1, 2, 4, 8 or 16, as the node's
    core::Rectangle rect;                         // relative to the node's screen point, right and bottom exclusive
    std::array<world::OutlinePoint, 4> points{};  // p1..p4, relative likewise
    std::array<std::unique_ptr<ShapeMask>, 27> masks;  // by 9 A + 3 C + B; the uniform three and centres have none
};

// The table, in first-occurrence order; a node's shape number is its index.
std::vector<HexOutlineShape>& HexShapeTable();
// The shape number of a node (-1 none): every node of no hex, and every node before BuildHexShapes.
int32_t NodeShape(int32_t nx, int32_t ny);

// Empties the table without freeing masks (the view's set-up, when the table is known to be empty).
void ClearHexShapes();
// Frees every shape with its masks and forgets every node's shape number.
void FreeHexShapes();
// FreeHexShapes; then for every hex of the map, rows first, its six corners (ring order from the top) and its
// centre get their shape (MakeNodeShape); then every shape's masks are built.
void BuildHexShapes();

// The patch geometry of a node (kind, rectangle and key points relative to its screen point), unregistered.
HexOutlineShape NodeShapeGeometry(int32_t nx, int32_t ny);
// The node's geometry, registered: its shape number, which is also stored as the node's.
int32_t MakeNodeShape(int32_t nx, int32_t ny);
// The number of an equal shape in the table (same kind, rectangle and key points; centres: same rectangle), else
// the shape appended without masks. A full table gives the first shape of the same kind with the nearest key points
// (sum of the differences of the eight values), -1 when it holds none of that kind; the first time in a build one
// line on the drawing's log channel says so.
int32_t RegisterHexShape(const HexOutlineShape& shape);

// The masks of every mixed triple of a corner shape; nothing for a centre shape.
void BuildShapeMasks(HexOutlineShape& shape);
void BuildAllShapeMasks();
// Draws the regions of the work record's triple (its `levels`: fog values of A, C and B) into its cells through
// the outline-mask builder: the odd hex's region over the others' value when two agree, the seen and then the
// never-seen hex's region over the explored value when all three differ. The work record's mode and edge flags
// are set here (edge flags 1 to 3 stand for the regions of A, C and B).
void SelectShapeRegions(world::HexOutlineWork& work);

struct FogTriple {
    int32_t a = 2;
    int32_t c = 2;
    int32_t b = 2;
};
// The fog values (0, 1, 2) of the three hexes of a node; a hex whose centre is off the map counts as 2.
FogTriple GetNodeFogTriple(int32_t nx, int32_t ny);

// Makes `mask` at least the rectangle's width x height bytes (it only grows), fills that many with 2 and pastes
// the shape of every node the rectangle (map pixels) touches. Byte (x, y) is (y - top) * width + (x - left).
void BuildRectHexMask(const core::Rectangle& rect, std::vector<uint8_t>& mask);
// Pastes one node's patch into a mask of the rectangle: uniform fog fills the shape's rectangle, mixed fog copies
// the triple's mask. Nothing for a node without a shape or whose patch misses the rectangle.
void PasteNodeShape(std::vector<uint8_t>& mask, const core::Rectangle& rect, int32_t nx, int32_t ny);

}  // namespace render
