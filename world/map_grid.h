// The map grid: the in-memory battlefield. One record per hex (`tmapcell`: ground, height, slope, occupancy,
// vision and marker state) and one per node (`tmapnode`, the centres and corners of the hexes: pixel heights,
// shading, ground cover). A map file announces its size, CreateMapGrid builds the grid, the map reader fills it,
// PrepareMapTerrain (map_preparation.h) derives heights, slopes and shading, and the grid is freed with the world.
//
// Everything that reads the grid itself lives here too: whether a hex or node lies on the map, screen positions
// that include node heights, the screen rectangle of a hex and of a node, and the grass amount of a hex.
//
// Hex row y holds up to 261 cells indexed directly by column (not by column minus the row's first column); node row
// ny holds 724 nodes indexed by node column. Only the rows a map uses are allocated. The hex and node tests answer
// false for any coordinate outside the map, so callers test a position from outside before touching the grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/rect.h"
#include "platform/error.h"
#include "world/hex_geometry.h"

namespace world {

struct tmapobject;
struct tenvelement;

inline constexpr int32_t MaxMapRows = 200;    // hex rows of a map
inline constexpr int32_t CellsPerRow = 261;   // columns 0..260 of every hex row
inline constexpr int32_t NodeRowCount = 463;  // node rows of the node tables
inline constexpr int32_t NodesPerRow = 724;   // node columns of every node row
inline constexpr int32_t SideSlots = 9;       // per-side counters of a hex: sides 0..8

// A map size outside what the grid holds; the size comes from a map file.
class MapSizeError : public platform::Error {
public:
    using Error::Error;
};

// node2rect on a node that is not on the map.
class BadNodeError : public platform::Error {
public:
    using Error::Error;
};

// One hex. The defaults are the state of a fresh map: inside the map, ground type 1, explored-looking fog that asks
// for a redraw, never seen by any side, no screen sector links.
struct tmapcell {
    uint8_t borderClass =
        1;               // 1 inside, 2 next to the map edge, 4 on the edge; 3 and 5 also accepted; not 1..3 is invalid
    uint8_t ground = 1;  // ground type of the rules
    uint8_t heightLevel = 0;
    // Bits 3..5: rise from this hex up to its highest neighbour (0..6); bits 0..2: direction of that rise (0..5,
    // 6 = none or undecided). See SlopeRise and SlopeDirection.
    uint8_t slope = 0;
    uint8_t topLevel = 0;  // second height level; the higher of the two is the top for sight and fire
    tmapobject* occupant = nullptr;
    uint8_t neighbourBits = 0;  // bit d: the hex in direction d holds an object
    tenvelement* element = nullptr;
    uint8_t spotCount = 0;  // ground spots covering the hex
    // Bit 0: an object is drawn from this hex; bit 1: an object's own position; bit 2: an element is drawn from
    // this hex; bit 3: an element's own position.
    uint8_t drawBits = 0;
    std::array<int32_t, SideSlots> vision{};  // vision counter of each side
    // Kind of the object each side last saw here; 255 never seen.
    std::array<uint8_t, SideSlots> lastSeenKind{255, 255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t walkFlags = 0;               // bits 0 and 1 block vehicles, bits 2 and 3 block walkers
    uint8_t groundValue = 0;             // ground-cover index 0..63 for walking costs; 64 impassable ground
    std::array<int16_t, 7> moveIndex{};  // per direction 0..6, index into the vehicle speed tables; 1216 impassable
    uint8_t explored = 0;                // one bit per side
    uint8_t fog = 130;                   // 1 seen, 2 explored, 4 never explored; bit 7 asks for a redraw
    uint8_t fogObject = 0;               // a remembered object lies under the fog here
    uint8_t areaColour = 0;              // colour digit of the map area painted here, 0 none
    int32_t debugValue = 0;              // shown by the hex debug overlay
    int16_t sectorLink1 = -1;
    int16_t sectorLink2 = -1;
    uint8_t sectorFlag = 0;
    uint8_t markerIndex = 0;  // 1-based position of the hex's map marker, 0 none
    uint8_t linkCount = 0;    // link lines crossing the hex
    int16_t timeField = 0;    // accumulated slow-down strength
    uint8_t effectCount = 0;  // lasting area effects covering the hex
    uint8_t blocked = 0;      // not 0: impassable to walkers and vehicles, and no path goal
    // Display state: the hex's terrain colour on the minimap (a screen pixel; 0 not computed), written only by the
    // minimap.
    uint16_t minimapColour = 0;
};

// Node kinds.
inline constexpr uint8_t NodeCornerA = 1;  // corners 0, 2 and 4 of a hex
inline constexpr uint8_t NodeCornerB = 2;  // corners 1, 3 and 5 of a hex
inline constexpr uint8_t NodeCentre = 4;
inline constexpr uint8_t NodeEdgeCornerA = 8;   // a corner of kind 1 on the map's edge
inline constexpr uint8_t NodeEdgeCornerB = 16;  // a corner of kind 2 on the map's edge
inline constexpr uint8_t NodeOfNoHex = 255;

// One node. A saved game keeps the first eight bytes of every node: `height` to `flags` and the first two spare
// bytes. The defaults are the state of a fresh map but for `relief`, which CreateMapGrid draws.
struct tmapnode {
    uint8_t height = 0;  // pixel height
    int8_t shade = 0;    // light value -3..3 for drawing
    int8_t relief = 0;   // relief offset -3..3; craters lower it
    // Bits 0..3: bits 3..6 of the ground-cover level; bits 4..7: set by the map for the terrain drawing.
    uint8_t cover = 0;
    // Bits 0..2: bits 0..2 of the ground-cover level; bits 3..7: ground-cover growth 0..31.
    uint8_t growth = 255;
    uint8_t flags = 0;  // bit 0: the node's look changed and must be redrawn
    std::array<uint8_t, 3> spare{};
    int8_t lightSum = 0;  // raw light sum of the shading (low eight bits)
    uint8_t kind = NodeOfNoHex;
    uint8_t sectorByte = 0;
    // The copy of cover, growth and flags the viewing side saw last.
    uint8_t rememberedCover = 0;
    uint8_t rememberedGrowth = 255;
    uint8_t rememberedFlags = 0;
};

using CellRow = std::array<tmapcell, CellsPerRow>;
using NodeRow = std::array<tmapnode, NodesPerRow>;

struct tmapgrid {
    std::array<int16_t, MaxMapRows> rowFirstColumn{};  // (y + 1) div 2
    std::array<int16_t, MaxMapRows> rowLastColumn{};   // w + (y + 1) div 2 - 1
    uint16_t firstRow = 0;
    uint16_t lastRow = 0;
    // Node columns used in each node row, node rows used in each node column, and the overall ranges;
    // "empty" (first above last) until a hex widens them.
    std::array<int16_t, NodeRowCount> nodeRowFirst{};
    std::array<int16_t, NodeRowCount> nodeRowLast{};
    uint16_t firstNodeRow = NodeRowCount;
    uint16_t lastNodeRow = 0;
    std::array<int16_t, NodesPerRow> nodeColumnFirstRow{};
    std::array<int16_t, NodesPerRow> nodeColumnLastRow{};
    uint16_t firstNodeColumn = NodesPerRow;
    uint16_t lastNodeColumn = 0;
    // Rows in use only; the others stay empty.
    std::array<std::unique_ptr<NodeRow>, NodeRowCount> nodeRows;
    std::array<std::unique_ptr<CellRow>, MaxMapRows> hexRows;
    core::Rectangle pixelBounds;   // the map's pixel area with margins
    core::Rectangle scrollBounds;  // pixelBounds without the horizontal margins

    // These and the free functions below stand in the header: the simulation asks them of every object every tick.
    bool HasHex(int32_t x, int32_t y) const {
        return y >= firstRow && y <= lastRow && x >= rowFirstColumn[static_cast<size_t>(y)] &&
               x <= rowLastColumn[static_cast<size_t>(y)];
    }
    bool HasNode(int32_t nx, int32_t ny) const {
        return nx >= firstNodeColumn && nx <= lastNodeColumn && ny >= firstNodeRow && ny <= lastNodeRow &&
               nx >= nodeRowFirst[static_cast<size_t>(ny)] && nx <= nodeRowLast[static_cast<size_t>(ny)];
    }
    // A cell or node of an allocated row. Raises an assertion for a position outside the allocated rows; callers
    // test positions from outside with HasHex and HasNode (or the free functions below) first.
    tmapcell& Cell(int32_t x, int32_t y) {
        return const_cast<tmapcell&>(static_cast<const tmapgrid&>(*this).Cell(x, y));
    }
    const tmapcell& Cell(int32_t x, int32_t y) const {
        TREV_ASSERT(y >= 0 && y < MaxMapRows && x >= 0 && x < CellsPerRow && hexRows[static_cast<size_t>(y)],
                    "hex outside the map grid");
        return (*hexRows[static_cast<size_t>(y)])[static_cast<size_t>(x)];
    }
    tmapnode& Node(int32_t nx, int32_t ny) {
        return const_cast<tmapnode&>(static_cast<const tmapgrid&>(*this).Node(nx, ny));
    }
    const tmapnode& Node(int32_t nx, int32_t ny) const {
        TREV_ASSERT(ny >= 0 && ny < NodeRowCount && nx >= 0 && nx < NodesPerRow && nodeRows[static_cast<size_t>(ny)],
                    "node outside the map grid");
        return (*nodeRows[static_cast<size_t>(ny)])[static_cast<size_t>(nx)];
    }
};

// The current grid, or nil before a map was read and after the world was cleared.
extern tmapgrid* MapGrid;

// Builds the grid of a map w columns wide and h rows high, frees any previous grid and makes the new one MapGrid.
// Relief draws from random stream 3, two draws per node in node row order. A size the grid cannot hold (w < 1,
// h < 1, h > 200, or w + h div 2 > 261) raises MapSizeError before anything is allocated or drawn.
tmapgrid* CreateMapGrid(int32_t w, int32_t h);
// The number of nodes the grid of that size holds, without building it or drawing anything; the same MapSizeError.
size_t MapGridNodeCount(int32_t w, int32_t h);
// Frees a grid; MapGrid becomes nil when it was the grid freed. Nil is accepted.
void FreeMapGrid(tmapgrid* grid);

// The cell of a hex and a node of the current grid (see tmapgrid::Cell and Node).
inline tmapcell& MapCell(int32_t x, int32_t y) {
    TREV_ASSERT(MapGrid != nullptr, "no map grid");
    return MapGrid->Cell(x, y);
}
inline tmapnode& MapNode(int32_t nx, int32_t ny) {
    TREV_ASSERT(MapGrid != nullptr, "no map grid");
    return MapGrid->Node(nx, ny);
}

inline bool IsHexOnMap(int32_t x, int32_t y) {
    return MapGrid != nullptr && MapGrid->HasHex(x, y);
}
bool IsOutOfMap(int32_t x, int32_t y);
// The occupant of the hex; nil off the map.
inline tmapobject* OccupantAt(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) ? MapCell(x, y).occupant : nullptr;
}
// Off the map, or a border class other than 1..3 (the edge hexes, once the border classes are built).
bool IsInvalidHex(int32_t x, int32_t y);
// Moves y into the map's rows, then x into the columns of row y. Nothing without a map.
void ClampToMap(int32_t& x, int32_t& y);
bool IsNodeOnMap(int32_t nx, int32_t ny);
bool IsNodeOutOfMap(int32_t nx, int32_t ny);

// Calls f(x, y) for every hex of the grid, row by row.
template <typename F>
void ForEachHex(const tmapgrid& g, F&& f) {
    for (int32_t y = g.firstRow; y <= g.lastRow; ++y) {
        for (int32_t x = g.rowFirstColumn[y]; x <= g.rowLastColumn[y]; ++x) f(x, y);
    }
}

// Calls f(nx, ny) for every node of the grid, row by row.
template <typename F>
void ForEachNode(const tmapgrid& g, F&& f) {
    for (int32_t ny = g.firstNodeRow; ny <= g.lastNodeRow; ++ny) {
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) f(nx, ny);
    }
}

// The global display switch of the renderer: when heights are off, hex rectangles ignore the corner heights.
// On at start.
bool HeightsShown();
void SetHeightsShown(bool shown);

// Screen position of a node with its height.
int32_t NodeScreenY(int32_t nx, int32_t ny);
ScreenPos NodeToScreen(int32_t nx, int32_t ny);
inline ScreenPos NodeScreenPos(int32_t nx, int32_t ny) {
    return NodeToScreen(nx, ny);
}
// Screen position of a hex centre, lifted by the height of its centre node.
ScreenPos HexToScreen(int32_t x, int32_t y);
// The screen rectangle of a hex with its corner heights (flat when heights are off).
core::Rectangle HexScreenRect(int32_t x, int32_t y);
// The rectangle around a node's screen point: 30 to either side, 45 above and 20 below. Raises BadNodeError
// "node2rect, bad node!" for a node not on the map.
core::Rectangle node2rect(int32_t nx, int32_t ny);

// Grass of a hex: the low four cover bits of its six corners plus three times those of its centre (0..135).
int32_t HexGrassAmount(int32_t x, int32_t y);

// Parts of the slope byte.
constexpr int32_t SlopeRise(uint8_t slope) {
    return slope >> 3;
}
constexpr int32_t SlopeDirection(uint8_t slope) {
    return slope & 7;
}

// The ground-cover level of a node (0..127) and its growth (0..31).
constexpr int32_t NodeCoverLevel(const tmapnode& n) {
    return (n.cover & 15) * 8 + (n.growth & 7);
}
constexpr int32_t NodeCoverGrowth(const tmapnode& n) {
    return n.growth >> 3;
}

// Tests: frees the current grid and switches heights back on.
void ResetMapGrid();

}  // namespace world
