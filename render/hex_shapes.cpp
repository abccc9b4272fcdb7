/*
 * Works out how fog borders cross the small patch of ground around a map node, and pastes such
 * patches into a mask for a screen rectangle. BuildHexShapes derives the outlines from the terrain
 * heights, stores equal ones once in gShapes, notes their numbers per node and then draws a mask
 * for each mixed fog combination. BuildRectHexMask later visits the nodes near a rectangle, and
 * PasteNodeShape picks the mask by the fog of the three hexes that meet at the node. Shapes are
 * referred to by number, so the shape table, its index and the node table have to be kept in step.
 */
#include "render/hex_shapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "world/hex_fog.h"
#include "world/map_grid.h"

namespace render {

namespace {

std::vector<HexOutlineShape> gShapes;

// The geometry that decides whether two shapes are equal: kind, rectangle and the eight key point values (for a
// centre the rectangle alone, its key points follow from it).
struct ShapeKey {
    // One kind, four rectangle sides and four points of two values make the thirteen; a centre
    // leaves the last eight at 0.
    std::array<int32_t, 13> v{};
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};
struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const {
        uint64_t h = 1469598103934665603ull;
        // The cast to 32 bits keeps a negative coordinate from spreading its sign into the upper
        // half of the hash: -1 enters as 0xFFFFFFFF.
        for (int32_t x : k.v) h = (h ^ static_cast<uint32_t>(x)) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
// Look-up only: the numbers come from the table's order, never from the map's.
std::unordered_map<ShapeKey, int32_t, ShapeKeyHash> gShapeIndex;
// Limits the message about a full table to one per build; FreeHexShapes arms it again.
bool gFallbackLogged = false;

// Shape numbers over the whole node grid, -1 none.
std::vector<int32_t> gNodeShapes;

ShapeKey KeyOf(const HexOutlineShape& s) {
    ShapeKey k;
    k.v[0] = s.kind;
    k.v[1] = s.rect.left;
    k.v[2] = s.rect.top;
    k.v[3] = s.rect.right;
    k.v[4] = s.rect.bottom;
    if (s.kind == world::NodeCentre) return k;
    for (size_t i = 0; i < 4; ++i) {
        k.v[5 + 2 * i] = s.points[i].x;
        k.v[6 + 2 * i] = s.points[i].y;
    }
    return k;
}

// Row by row. The position must lie inside the tables, since a negative value would turn into a
// huge index.
size_t NodeIndex(int32_t nx, int32_t ny) {
    return static_cast<size_t>(ny) * world::NodesPerRow + static_cast<size_t>(nx);
}

bool NodeInTables(int32_t nx, int32_t ny) {
    return nx >= 0 && nx < world::NodesPerRow && ny >= 0 && ny < world::NodeRowCount;
}

// The screen y of a node with its height; the flat y for a position off the map.
int32_t NodeY(int32_t nx, int32_t ny) {
    return world::IsNodeOnMap(nx, ny) ? world::NodeScreenY(nx, ny) : world::NodeScreenYFlat(nx, ny);
}

// The division rounds toward the first node, so the order of the nodes matters: heights 10 and 13
// give 11, and 13 and 10 give 12. Patches that share a border must name its nodes in the same
// order.
int32_t MidNodeY(int32_t nx1, int32_t ny1, int32_t nx2, int32_t ny2) {
    const int32_t y1 = NodeY(nx1, ny1);
    return y1 + (NodeY(nx2, ny2) - y1) / 2;
}

// Which region each call draws: A 0, C 1, B 2.
enum : int8_t { RegionA = 0, RegionC = 1, RegionB = 2, NoRegion = -1 };
// One row: the fog code, the first call's region with the level inside and outside it, and a
// second region with its inside level where three levels meet.
struct RegionCalls {
    int16_t code;
    int8_t first;
    uint8_t inner;
    uint8_t outer;
    int8_t second;
    uint8_t secondInner;
};
// The decimal digits of the code are the levels of A, C and B. Code 12 is A 0, C 1, B 2: region A
// is drawn as 0 with 1 around it, then region B as 2 on top. Two distinct levels need one call,
// three need two. The uniform codes 0, 111 and 222 have no row.
constexpr RegionCalls RegionTable[] = {
    {1, RegionB, 1, 0, NoRegion, 0},   {2, RegionB, 2, 0, NoRegion, 0},   {10, RegionC, 1, 0, NoRegion, 0},
    {11, RegionA, 0, 1, NoRegion, 0},  {12, RegionA, 0, 1, RegionB, 2},   {20, RegionC, 2, 0, NoRegion, 0},
    {21, RegionA, 0, 1, RegionC, 2},   {22, RegionA, 0, 2, NoRegion, 0},  {100, RegionA, 1, 0, NoRegion, 0},
    {101, RegionC, 0, 1, NoRegion, 0}, {102, RegionC, 0, 1, RegionB, 2},  {110, RegionB, 0, 1, NoRegion, 0},
    {112, RegionB, 2, 1, NoRegion, 0}, {120, RegionB, 0, 1, RegionC, 2},  {121, RegionC, 2, 1, NoRegion, 0},
    {122, RegionA, 1, 2, NoRegion, 0}, {200, RegionA, 2, 0, NoRegion, 0}, {201, RegionC, 0, 1, RegionA, 2},
    {202, RegionC, 0, 2, NoRegion, 0}, {210, RegionB, 0, 1, RegionA, 2},  {211, RegionA, 2, 1, NoRegion, 0},
    {212, RegionC, 1, 2, NoRegion, 0}, {220, RegionB, 0, 2, NoRegion, 0}, {221, RegionB, 1, 2, NoRegion, 0},
};

void DrawRegion(world::HexOutlineWork& work, uint8_t mode, int8_t region, uint8_t inner, uint8_t outer,
                bool fillFirst) {
    // Mode and flags are set anew for each call, so the second region of a pair starts from the
    // same mode with its own flag alone.
    work.mode = mode;
    work.edgeFlags.fill(0);
    work.edgeFlags[static_cast<size_t>(region)] = 1;
    world::BuildHexOutlineMask(work, world::OutlineFill{inner, outer, fillFirst});
}

int32_t FogOfCentre(int32_t nx, int32_t ny) {
    // A hex beyond the map edge counts as black, so the border of the map gets a shaped edge like
    // that of unseen ground.
    if (!world::IsNodeOnMap(nx, ny)) return MaskBlack;
    const world::HexPos h = world::NodeToHex(nx, ny);
    return world::GetHexFog(h.x, h.y);
}

// Base three, for levels 0 to 2: a 0, c 1, b 2 gives 5, and the range is 0 to 26. BuildShapeMasks
// stores and PasteNodeShape reads through this one formula.
int32_t MaskIndex(int32_t a, int32_t c, int32_t b) {
    return 9 * a + 3 * c + b;
}

}  // namespace

std::vector<HexOutlineShape>& HexShapeTable() {
    return gShapes;
}

int32_t NodeShape(int32_t nx, int32_t ny) {
    if (!NodeInTables(nx, ny) || gNodeShapes.empty()) return -1;
    return gNodeShapes[NodeIndex(nx, ny)];
}

void ClearHexShapes() {
    // The masks are known to be absent here; releasing the records would free them anyway.
    gShapes.clear();
    // Must be emptied along with the table, or RegisterHexShape would return numbers of shapes
    // that are gone. The node table keeps its numbers, which PasteNodeShape skips while the shape
    // table is empty.
    gShapeIndex.clear();
}

void FreeHexShapes() {
    gShapes.clear();
    gShapes.shrink_to_fit();
    gShapeIndex.clear();
    gNodeShapes.clear();
    gNodeShapes.shrink_to_fit();
    gFallbackLogged = false;
}

void BuildHexShapes() {
    FreeHexShapes();
    world::tmapgrid* map = world::MapGrid;
    if (map == nullptr) return;
    // Nodes that belong to no hex stay at -1 and are not pasted.
    gNodeShapes.assign(static_cast<size_t>(world::NodeRowCount) * world::NodesPerRow, -1);
    // Node offsets from a hex centre to its six corners, then the centre itself.
    constexpr int32_t Ring[7][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {0, 0}};
    std::vector<uint8_t> done(gNodeShapes.size(), 0);
    // Shapes are numbered in the order of this walk, so the same map gives the same numbers.
    world::ForEachHex(*map, [&](int32_t x, int32_t y) {
        const world::NodePos c = world::HexToNode(x, y);
        for (const auto& o : Ring) {
            const int32_t nx = c.nx + o[0];
            const int32_t ny = c.ny + o[1];
            // A node shared with an earlier hex has its shape: the same geometry would give the same number.
            uint8_t& d = done[NodeIndex(nx, ny)];
            if (d != 0) continue;
            d = 1;
            MakeNodeShape(nx, ny);
        }
    });
    // Done after the walk, when equal outlines have been merged, so the masks of a shape are drawn
    // once however many nodes use it.
    BuildAllShapeMasks();
}

// Works in screen pixels first and shifts the result to the node at the end. Point 0 is the left
// side, 1 the node itself, 2 the right side and 3 the end above or below the node; a centre uses
// the points for its top and bottom instead.
HexOutlineShape NodeShapeGeometry(int32_t nx, int32_t ny) {
    const bool small = core::CurrentEdition().small;
    HexOutlineShape s;
    s.kind = world::MapNode(nx, ny).kind;
    const int32_t x = world::NodeScreenX(nx);
    const int32_t y = world::NodeScreenY(nx, ny);
    // The patch is 14 pixels wide, or 9 in the small edition, where it reaches one pixel further
    // to the right than to the left.
    const int32_t side = small ? 4 : 7;
    const int32_t rightSide = small ? 5 : 7;
    auto mid = [&](int32_t dc, int32_t dr) { return MidNodeY(nx, ny, nx + dc, ny + dr); };
    std::array<world::OutlinePoint, 4>& p = s.points;
    p[0].x = x - side;
    p[1].x = x;
    p[2].x = x + rightSide;
    p[3].x = x;
    s.rect.left = x - side;
    s.rect.right = x + rightSide;
    switch (s.kind) {
        case world::NodeCornerA:
            p[0].y = mid(-1, 0);
            p[1].y = y;
            p[2].y = mid(1, 1);
            // The upper node is named first, as mid(0, 1) does for a corner B above, so both
            // patches round the shared border to the same row and leave no gap.
            p[3].y = MidNodeY(nx, ny - 1, nx, ny);
            s.rect.top = p[3].y;
            s.rect.bottom = std::max({p[0].y, p[1].y, p[2].y});
            break;
        // The mirror image of corner A: point 3 lies below the node, so the top is the least of
        // the other three and the bottom is point 3.
        case world::NodeCornerB:
            p[0].y = mid(-1, -1);
            p[1].y = y;
            p[2].y = mid(1, 0);
            p[3].y = mid(0, 1);
            s.rect.top = std::min({p[0].y, p[1].y, p[2].y});
            s.rect.bottom = p[3].y;
            break;
        // Fixed offsets instead of the neighbours' heights, so within an edition these nodes all
        // share one shape whatever the terrain. In the large one it runs from 6 above the node to
        // 3 below.
        case world::NodeEdgeCornerA: {
            const int32_t low = small ? 2 : 3;
            const int32_t high = small ? 4 : 6;
            p[0].y = y + low;
            p[1].y = y;
            p[2].y = y + low;
            p[3].y = y - high;
            s.rect.top = p[3].y;
            s.rect.bottom = y + low;
            break;
        }
        case world::NodeEdgeCornerB: {
            const int32_t high = small ? 2 : 3;
            const int32_t low = small ? 4 : 6;
            p[0].y = y - high;
            p[1].y = y;
            p[2].y = y - high;
            p[3].y = y + low;
            s.rect.top = y - high;
            s.rect.bottom = p[3].y;
            break;
        }
        default: {  // a centre
            // The three values are the side points and node height that a corner A at (nx, ny - 1)
            // uses, so top equals that patch's bottom and the two abut. In the same way bottom
            // equals the top of a corner B at (nx, ny + 1).
            const int32_t top =
                std::max({MidNodeY(nx, ny - 1, nx - 1, ny - 1), NodeY(nx, ny - 1), MidNodeY(nx, ny - 1, nx + 1, ny)});
            const int32_t bottom =
                std::min({MidNodeY(nx, ny + 1, nx - 1, ny), NodeY(nx, ny + 1), MidNodeY(nx, ny + 1, nx + 1, ny + 1)});
            p[0].y = p[1].y = top;
            p[2].y = p[3].y = bottom;
            s.rect.top = top;
            s.rect.bottom = bottom;
            break;
        }
    }
    // Relative to the node's screen point.
    core::ShiftRect(s.rect, -x, -y);
    // With the position taken out, nodes with the same slopes around them get equal keys wherever
    // they lie, which is what keeps the table small.
    for (world::OutlinePoint& q : p) {
        q.x -= x;
        q.y -= y;
    }
    return s;
}

// Registers the outline only. A shape that is new here has no masks until BuildShapeMasks runs on
// it, and its mixed patches are pasted black until then.
int32_t MakeNodeShape(int32_t nx, int32_t ny) {
    const int32_t number = RegisterHexShape(NodeShapeGeometry(nx, ny));
    // Lets a single node be set before any full build; the other nodes then have no shape.
    if (gNodeShapes.empty()) gNodeShapes.assign(static_cast<size_t>(world::NodeRowCount) * world::NodesPerRow, -1);
    gNodeShapes[NodeIndex(nx, ny)] = number;
    return number;
}

int32_t RegisterHexShape(const HexOutlineShape& shape) {
    const ShapeKey key = KeyOf(shape);
    if (auto it = gShapeIndex.find(key); it != gShapeIndex.end()) return it->second;
    if (static_cast<int32_t>(gShapes.size()) < MaxHexShapes) {
        // Filled field by field because the masks are held by unique pointers and cannot be
        // copied. Adding may move the table in memory, so callers get a number rather than a
        // reference.
        HexOutlineShape& added = gShapes.emplace_back();
        added.kind = shape.kind;
        added.rect = shape.rect;
        added.points = shape.points;
        const auto number = static_cast<int32_t>(gShapes.size() - 1);
        gShapeIndex.emplace(key, number);
        return number;
    }
    if (!gFallbackLogged) {
        gFallbackLogged = true;
        core::WriteDevLog(core::LogGrError,
                          "RegisterHexShape: more than 1000 hex outline shapes, the others take "
                          "the nearest shape of their kind");
    }
    // Stays -1 when the full table has no shape of this kind; the node is then not pasted.
    int32_t best = -1;
    int64_t bestDistance = 0;
    for (size_t i = 0; i < gShapes.size(); ++i) {
        const HexOutlineShape& s = gShapes[i];
        if (s.kind != shape.kind) continue;
        int64_t d = 0;
        for (size_t j = 0; j < 4; ++j) {
            // Widened before subtracting, so the difference of two 32-bit values cannot overflow.
            d += std::llabs(static_cast<int64_t>(s.points[j].x) - shape.points[j].x);
            d += std::llabs(static_cast<int64_t>(s.points[j].y) - shape.points[j].y);
        }
        // On a tie the lower number stays. The result is not entered in the index, so the search
        // runs again for the next equal outline.
        if (best == -1 || d < bestDistance) {
            best = static_cast<int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

void SelectShapeRegions(world::HexOutlineWork& work) {
    const int32_t code = 100 * work.levels[0] + 10 * work.levels[1] + work.levels[2];
    work.edgeFlags.fill(0);
    // Kept aside because DrawRegion writes the mode back into the work record for each call.
    const uint8_t mode = work.mode;
    for (const RegionCalls& calls : RegionTable) {
        if (calls.code != code) continue;
        DrawRegion(work, mode, calls.first, calls.inner, calls.outer, true);
        // The last argument is false here so that the fill made by the first call is kept under
        // the second region.
        if (calls.second != NoRegion) DrawRegion(work, mode, calls.second, calls.secondInner, 0, false);
        return;
    }
}

void BuildShapeMasks(HexOutlineShape& shape) {
    uint8_t mode = 0;
    if (shape.kind == world::NodeCornerA || shape.kind == world::NodeEdgeCornerA) mode = 1;
    if (shape.kind == world::NodeCornerB || shape.kind == world::NodeEdgeCornerB) mode = 2;
    // A centre lies in a single hex, so its three levels are equal and PasteNodeShape fills it
    // without a mask.
    if (mode == 0) return;
    const core::Rectangle& r = shape.rect;
    const int32_t width = std::max(0, r.right - r.left);
    for (uint8_t a = 0; a < 3; ++a) {
        for (uint8_t c = 0; c < 3; ++c) {
            for (uint8_t b = 0; b < 3; ++b) {
                // Uniform combinations keep a null mask; PasteNodeShape writes their level
                // directly.
                if (a == c && c == b) continue;
                world::HexOutlineWork work;
                work.mode = mode;
                work.levels = {a, c, b};
                work.clip = r;
                work.points = shape.points;
                work.cells.assign(static_cast<size_t>(width) * world::OutlineColumnBytes, MaskBlack);
                SelectShapeRegions(work);
                auto mask = std::make_unique<ShapeMask>();
                mask->fill(MaskBlack);
                // The grid's pixels that the mask can hold (on steep ground a patch may reach past it).
                const int32_t x0 = std::max(r.left, ShapeMaskLeft);
                const int32_t x1 = std::min(r.right, ShapeMaskLeft + ShapeMaskWidth);
                const int32_t y0 = std::max(r.top, ShapeMaskTop);
                // The last bound is there because a column of `cells` holds no more than
                // OutlineColumnBytes rows.
                const int32_t y1 =
                    std::min({r.bottom, ShapeMaskTop + ShapeMaskHeight, r.top + world::OutlineColumnBytes});
                // The work cells run column by column from the rectangle's corner, the mask row by
                // row from the mask grid's corner, so the copy swaps the axes and shifts both
                // origins.
                for (int32_t y = y0; y < y1; ++y) {
                    for (int32_t x = x0; x < x1; ++x) {
                        (*mask)[static_cast<size_t>((y - ShapeMaskTop) * ShapeMaskWidth + (x - ShapeMaskLeft))] =
                            work.cells[static_cast<size_t>((x - r.left) * world::OutlineColumnBytes + (y - r.top))];
                    }
                }
                shape.masks[static_cast<size_t>(MaskIndex(a, c, b))] = std::move(mask);
            }
        }
    }
}

void BuildAllShapeMasks() {
    for (HexOutlineShape& s : gShapes) BuildShapeMasks(s);
}

// The order a, c, b must match the regions the masks were drawn with. For a corner A the hexes are
// the one below, the upper left and the right one; for a corner B each offset is negated.
FogTriple GetNodeFogTriple(int32_t nx, int32_t ny) {
    if (!world::IsNodeOnMap(nx, ny)) return {};
    switch (world::MapNode(nx, ny).kind) {
        case world::NodeCornerA:
        case world::NodeEdgeCornerA:
            return {FogOfCentre(nx, ny + 1), FogOfCentre(nx - 1, ny - 1), FogOfCentre(nx + 1, ny)};
        case world::NodeCornerB:
        case world::NodeEdgeCornerB:
            return {FogOfCentre(nx, ny - 1), FogOfCentre(nx + 1, ny + 1), FogOfCentre(nx - 1, ny)};
        case world::NodeCentre: {
            const int32_t f = FogOfCentre(nx, ny);
            return {f, f, f};
        }
        default: return {};
    }
}

void PasteNodeShape(std::vector<uint8_t>& mask, const core::Rectangle& rect, int32_t nx, int32_t ny) {
    const int32_t number = NodeShape(nx, ny);
    // Also catches a number left over from a table that has since been emptied.
    if (number < 0 || number >= static_cast<int32_t>(gShapes.size())) return;
    const HexOutlineShape& s = gShapes[static_cast<size_t>(number)];
    const world::ScreenPos at = world::NodeToScreen(nx, ny);
    const core::Rectangle placed = core::ShiftRectTo(s.rect, at.x, at.y);
    if (!core::RectsIntersect(placed, rect)) return;
    const FogTriple f = GetNodeFogTriple(nx, ny);
    const bool uniform = f.a == f.c && f.c == f.b;
    // Null for a uniform node, which needs none, and for a shape whose masks have not been built.
    const ShapeMask* m = uniform ? nullptr : s.masks[static_cast<size_t>(MaskIndex(f.a, f.c, f.b))].get();
    // Only the part inside the rectangle is written; a wholly inside patch is simply all of it.
    core::Rectangle part = placed;
    core::ClipRect(part, rect);
    const int32_t width = rect.right - rect.left;
    TREV_ASSERT(mask.size() >= static_cast<size_t>(width) * static_cast<size_t>(rect.bottom - rect.top),
                "PasteNodeShape: the mask is smaller than its rectangle");
    for (int32_t y = part.top; y < part.bottom; ++y) {
        uint8_t* row = mask.data() + static_cast<size_t>(y - rect.top) * static_cast<size_t>(width);
        if (uniform) {
            std::memset(row + (part.left - rect.left), f.a, static_cast<size_t>(part.right - part.left));
            continue;
        }
        // The mask is addressed relative to the node, while `row` is addressed relative to the
        // rectangle.
        const int32_t ry = y - at.y;
        for (int32_t x = part.left; x < part.right; ++x) {
            const int32_t rx = x - at.x;
            // Pixels outside the mask grid, and a mixed patch without a mask, come out black.
            uint8_t v = MaskBlack;
            if (m != nullptr && rx >= ShapeMaskLeft && rx < ShapeMaskLeft + ShapeMaskWidth && ry >= ShapeMaskTop &&
                ry < ShapeMaskTop + ShapeMaskHeight)
                v = (*m)[static_cast<size_t>((ry - ShapeMaskTop) * ShapeMaskWidth + (rx - ShapeMaskLeft))];
            row[x - rect.left] = v;
        }
    }
}

void BuildRectHexMask(const core::Rectangle& rect, std::vector<uint8_t>& mask) {
    const int32_t width = std::max(0, rect.right - rect.left);
    const int32_t height = std::max(0, rect.bottom - rect.top);
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A larger buffer keeps its size, so bytes past width times height are left from earlier use;
    // the row stride is this rectangle's width.
    if (mask.size() < size) mask.resize(size);
    // Pixels that no patch reaches, such as those beyond the map, keep this black.
    std::fill_n(mask.begin(), size, MaskBlack);
    if (size == 0 || world::MapGrid == nullptr) return;
    const core::Rectangle nodes = world::ScreenRectToNodeRect(rect);
    for (int32_t c = nodes.left; c < nodes.right; ++c) {
        // Node rows shift down by one for every two columns. Four columns right of the left edge
        // the skew is 2, so rows top + 2 up to bottom + 2 are visited.
        const int32_t skew = (c - nodes.left) / 2;
        for (int32_t r = nodes.top + skew; r < nodes.bottom + skew; ++r) {
            if (world::IsNodeOnMap(c, r)) PasteNodeShape(mask, rect, c, r);
        }
    }
}

}  // namespace render
