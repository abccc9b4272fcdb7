// The outline shapes of the fog: each node kind's patch geometry, the masks of the 24 mixed triples on flat ground
// (both editions), uniform fog without masks, the patches tiling a rectangle's mask, and the numbering of a large
// hilly map against a plain linear search, with and without more shapes than the table holds.
#include "render/hex_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "tests/fixtures/map_makers.h"
#include "world/map_grid.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::EditionKind;
using core::Rectangle;

class HexShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        world::ResetWorldState();
        FreeHexShapes();
    }
    void TearDown() override {
        FreeHexShapes();
        world::ResetWorldState();
    }
};

// The first node of a kind, in node rows.
world::NodePos FirstNodeOfKind(uint8_t kind) {
    world::NodePos found{-1, -1};
    world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
        if (found.nx < 0 && world::MapNode(nx, ny).kind == kind) found = {nx, ny};
    });
    return found;
}

const char* EditionName(EditionKind kind) {
    return kind == EditionKind::Small ? "small" : "full";
}

TEST_F(HexShapesTest, EachNodeKindHasItsPatchAroundTheNode) {
    // Hex (3, 3) of a flat 8 x 8 map: its centre, its top corner (kind 1) and its upper-right corner (kind 2); the
    // edge corners are the first of their kind. A lift raises the node (or, for the centre, its top corner).
    struct Case {
        EditionKind edition;
        uint8_t kind;
        uint8_t lift;
        Rectangle rect;
        std::array<int32_t, 4> y;  // of p1..p4
    };
    const Case cases[] = {
        {EditionKind::Small, 1, 0, {-4, -4, 5, 2}, {2, 0, 2, -4}},
        {EditionKind::Small, 2, 0, {-4, -2, 5, 4}, {-2, 0, -2, 4}},
        {EditionKind::Small, 4, 0, {-4, -6, 5, 6}, {-6, -6, 6, 6}},
        {EditionKind::Small, 8, 0, {-4, -4, 5, 2}, {2, 0, 2, -4}},
        {EditionKind::Small, 16, 0, {-4, -2, 5, 4}, {-2, 0, -2, 4}},
        {EditionKind::Full, 1, 0, {-7, -6, 7, 3}, {3, 0, 3, -6}},
        {EditionKind::Full, 2, 0, {-7, -3, 7, 6}, {-3, 0, -3, 6}},
        {EditionKind::Full, 4, 0, {-7, -9, 7, 9}, {-9, -9, 9, 9}},
        {EditionKind::Full, 8, 0, {-7, -6, 7, 3}, {3, 0, 3, -6}},
        {EditionKind::Full, 16, 0, {-7, -3, 7, 6}, {-3, 0, -3, 6}},
        // Lifted by 6: the neighbours lie 10 lower (midpoints 5) and the top one 2 lower (its midpoint rounds
        // toward the neighbour: -2 + 2 div 2).
        {EditionKind::Small, 1, 6, {-4, -1, 5, 5}, {5, 0, 5, -1}},
        // Lifted by 1: the upper neighbours lie 3 higher, and -3 div 2 drops the fraction toward 0.
        {EditionKind::Small, 2, 1, {-4, -1, 5, 4}, {-1, 0, -1, 4}},
        // The top corner lifted by 3: its midpoints with the side corners lie at -11 + 7 div 2 = -8.
        {EditionKind::Small, 4, 3, {-4, -8, 5, 6}, {-8, -8, 6, 6}},
        // Edge corners keep their fixed patch whatever their height.
        {EditionKind::Small, 8, 5, {-4, -4, 5, 2}, {2, 0, 2, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EditionName(c.edition)) + " kind " + std::to_string(c.kind) + " lift " +
                     std::to_string(c.lift));
        core::ScopedEdition edition(c.edition);
        fixtures::MakeFlatMapOf(8, 8);
        world::NodePos n = FirstNodeOfKind(c.kind);
        if (c.kind == 1) n = world::HexCornerNode(3, 3, 0);
        if (c.kind == 2) n = world::HexCornerNode(3, 3, 1);
        if (c.kind == 4) n = world::HexToNode(3, 3);
        ASSERT_EQ(world::MapNode(n.nx, n.ny).kind, c.kind);
        const world::NodePos lifted = c.kind == 4 ? world::HexCornerNode(3, 3, 0) : n;
        world::MapNode(lifted.nx, lifted.ny).height = c.lift;
        const HexOutlineShape s = NodeShapeGeometry(n.nx, n.ny);
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(s.rect, c.rect);
        const int32_t side = c.edition == EditionKind::Small ? 4 : 7;
        const int32_t right = c.edition == EditionKind::Small ? 5 : 7;
        const std::array<int32_t, 4> x{-side, 0, right, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(s.points[i].x, x[i]) << "p" << i + 1;
            EXPECT_EQ(s.points[i].y, c.y[i]) << "p" << i + 1;
        }
    }
}

TEST_F(HexShapesTest, FlatGroundHasOneShapeOfEachKindAndNodesOfNoHexHaveNone) {
    fixtures::MakeFlatMapOf(7, 6);
    BuildHexShapes();
    std::array<int32_t, 17> kinds{};
    for (const HexOutlineShape& s : HexShapeTable()) ++kinds[s.kind];
    for (uint8_t kind : {1, 2, 4, 8, 16}) EXPECT_EQ(kinds[kind], 1) << "kind " << int(kind);
    world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
        const uint8_t kind = world::MapNode(nx, ny).kind;
        const int32_t number = NodeShape(nx, ny);
        if (kind == world::NodeOfNoHex) {
            EXPECT_EQ(number, -1);
            return;
        }
        ASSERT_GE(number, 0);
        EXPECT_EQ(HexShapeTable()[static_cast<size_t>(number)].kind, kind);
    });
    // Nodes of a used node row beyond its first and last belong to no hex.
    const int32_t ny = world::MapGrid->firstNodeRow + 3;
    const int32_t nx = world::MapGrid->nodeRowLast[size_t(ny)] + 1;
    EXPECT_EQ(world::MapNode(nx, ny).kind, world::NodeOfNoHex);
    EXPECT_EQ(NodeShape(nx, ny), -1);
    EXPECT_EQ(NodeShape(-1, 0), -1);
    FreeHexShapes();
    EXPECT_TRUE(HexShapeTable().empty());
    EXPECT_EQ(NodeShape(3, 3), -1);
}

int32_t MaskAt(const HexOutlineShape& s, int32_t code, int32_t x, int32_t y) {
    return (*s.masks[static_cast<size_t>(code)])[static_cast<size_t>((y - ShapeMaskTop) * ShapeMaskWidth +
                                                                     (x - ShapeMaskLeft))];
}

// The masks of every mixed triple of a flat corner. Each region of the patch (the pixels the hex A, C or B draws on
// its own, found through the three triples with one explored hex) has its pixel count; neighbouring regions share
// a few pixels at the patch's edge. A pixel takes the value of the odd hex when it lies in its region and the
// others' value elsewhere; when all three differ, the never-seen hex's region comes last, over the seen hex's,
// over explored.
TEST_F(HexShapesTest, TheMasksOfTheMixedTriplesFollowTheRegionTable) {
    struct Case {
        EditionKind edition;
        uint8_t kind;
        std::array<int32_t, 3> sizes;  // pixels of regions A, C and B
        int32_t none;                  // pixels in no region
        int32_t shared;                // pixels in two regions
    };
    const Case cases[] = {
        {EditionKind::Small, 1, {5, 16, 22}, 11, 0},
        {EditionKind::Small, 2, {14, 18, 13}, 11, 2},
        {EditionKind::Full, 1, {10, 48, 48}, 22, 2},
        {EditionKind::Full, 2, {24, 42, 42}, 22, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EditionName(c.edition)) + " kind " + std::to_string(c.kind));
        core::ScopedEdition edition(c.edition);
        fixtures::MakeFlatMapOf(8, 8);
        BuildHexShapes();
        const world::NodePos n = c.kind == 1 ? world::HexCornerNode(3, 3, 0) : world::HexCornerNode(3, 3, 1);
        const HexOutlineShape& s = HexShapeTable()[static_cast<size_t>(NodeShape(n.nx, n.ny))];
        ASSERT_EQ(s.kind, c.kind);
        const Rectangle& r = s.rect;
        // The regions of every pixel, one bit each: 1 A, 2 C, 4 B.
        std::vector<int32_t> in;
        std::array<int32_t, 3> sizes{};
        int32_t none = 0;
        int32_t shared = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const int32_t bits = (MaskAt(s, 9, x, y) == 1 ? 1 : 0) | (MaskAt(s, 3, x, y) == 1 ? 2 : 0) |
                                     (MaskAt(s, 1, x, y) == 1 ? 4 : 0);
                in.push_back(bits);
                for (int32_t k = 0; k < 3; ++k) sizes[size_t(k)] += (bits >> k) & 1;
                none += bits == 0;
                shared += bits == 3 || bits == 5 || bits == 6;
                EXPECT_NE(bits, 7);
            }
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(none, c.none);
        EXPECT_EQ(shared, c.shared);
        int32_t codes = 0;
        for (int32_t a = 0; a < 3; ++a)
            for (int32_t cc = 0; cc < 3; ++cc)
                for (int32_t b = 0; b < 3; ++b) {
                    const int32_t code = 9 * a + 3 * cc + b;
                    if (a == cc && cc == b) {
                        EXPECT_EQ(s.masks[static_cast<size_t>(code)], nullptr) << "uniform " << a;
                        continue;
                    }
                    ++codes;
                    SCOPED_TRACE("code " + std::to_string(100 * a + 10 * cc + b));
                    ASSERT_NE(s.masks[static_cast<size_t>(code)], nullptr);
                    const std::array<int32_t, 3> fog{a, cc, b};
                    auto expected = [&](int32_t bits) {
                        // The odd one of two that agree.
                        for (int32_t k = 0; k < 3; ++k) {
                            const int32_t o1 = fog[size_t((k + 1) % 3)];
                            const int32_t o2 = fog[size_t((k + 2) % 3)];
                            if (o1 == o2) return (bits >> k & 1) != 0 ? fog[size_t(k)] : o1;
                        }
                        auto bitOf = [&](int32_t value) {
                            for (int32_t k = 0; k < 3; ++k)
                                if (fog[size_t(k)] == value) return 1 << k;
                            return 0;
                        };
                        if ((bits & bitOf(2)) != 0) return 2;
                        if ((bits & bitOf(0)) != 0) return 0;
                        return 1;
                    };
                    // Counts of values 0, 1 and 2 per region set, against those the rule gives.
                    std::array<std::array<int32_t, 3>, 8> counts{};
                    std::array<std::array<int32_t, 3>, 8> wanted{};
                    size_t i = 0;
                    for (int32_t y = r.top; y < r.bottom; ++y)
                        for (int32_t x = r.left; x < r.right; ++x, ++i) {
                            ++counts[size_t(in[i])][size_t(MaskAt(s, code, x, y))];
                            ++wanted[size_t(in[i])][size_t(expected(in[i]))];
                        }
                    EXPECT_EQ(counts, wanted);
                }
        EXPECT_EQ(codes, 24);
        // The edge corner of the same kind bends the same way.
        const world::NodePos edge = FirstNodeOfKind(c.kind == 1 ? world::NodeEdgeCornerA : world::NodeEdgeCornerB);
        const HexOutlineShape& e = HexShapeTable()[static_cast<size_t>(NodeShape(edge.nx, edge.ny))];
        ASSERT_EQ(e.rect, s.rect);
        for (int32_t code : {1, 5, 11, 19, 25}) EXPECT_EQ(*e.masks[size_t(code)], *s.masks[size_t(code)]);
        const world::NodePos centre = world::HexToNode(3, 3);
        for (const auto& m : HexShapeTable()[size_t(NodeShape(centre.nx, centre.ny))].masks)
            EXPECT_EQ(m, nullptr) << "a centre has no masks";
        FreeHexShapes();
    }
}

class RectMaskTest : public HexShapesTest {
protected:
    void SetUp() override {
        HexShapesTest::SetUp();
        fixtures::MakeFlatMapOf(10, 10);
        BuildHexShapes();
    }
    void SetAllFog(uint8_t fog) {
        world::ForEachHex(*world::MapGrid, [fog](int32_t x, int32_t y) { world::MapCell(x, y).fog = fog; });
    }
    int32_t At(const Rectangle& r, int32_t x, int32_t y) {
        return mask_[static_cast<size_t>((y - r.top) * (r.right - r.left) + (x - r.left))];
    }
    std::vector<uint8_t> mask_;
};

TEST_F(RectMaskTest, UniformFogFillsEveryPatchAndTheRestStaysBlack) {
    // Inside the hexes' area the patches leave no hole; above the first row nothing is drawn.
    const world::ScreenPos a = world::HexToScreen(3, 2);
    const world::ScreenPos b = world::HexToScreen(8, 7);
    const Rectangle inside{a.x, a.y, b.x, b.y};
    for (uint8_t fog : {1, 2, 4}) {
        SCOPED_TRACE(static_cast<int>(fog));
        SetAllFog(fog);
        BuildRectHexMask(inside, mask_);
        const int32_t value = fog == 1 ? 0 : fog == 2 ? 1 : 2;
        int32_t others = 0;
        for (int32_t y = inside.top; y < inside.bottom; ++y)
            for (int32_t x = inside.left; x < inside.right; ++x) others += At(inside, x, y) != value;
        EXPECT_EQ(others, 0);
    }
    SetAllFog(1);
    const world::ScreenPos top = world::HexToScreen(4, 0);
    const Rectangle across{top.x - 20, top.y - 40, top.x + 20, top.y + 10};
    BuildRectHexMask(across, mask_);
    EXPECT_EQ(At(across, top.x, top.y - 30), 2) << "above the map";
    EXPECT_EQ(At(across, top.x, top.y - 4), 0);
    EXPECT_EQ(At(across, top.x, top.y + 5), 0);
    // The buffer only grows.
    const size_t size = mask_.size();
    BuildRectHexMask(Rectangle{0, 0, 2, 2}, mask_);
    EXPECT_EQ(mask_.size(), size);
}

TEST_F(RectMaskTest, AFogBorderRunsBetweenTheHexes) {
    // Columns left of 5 seen, the others never seen: hex centres take their own value, and a row of pixels
    // across the border changes once, from 0 to 2.
    world::ForEachHex(*world::MapGrid,
                      [](int32_t x, int32_t y) { world::MapCell(x, y).fog = x - (y + 1) / 2 < 4 ? 1 : 4; });
    const world::ScreenPos l = world::HexToScreen(3, 4);
    const world::ScreenPos r = world::HexToScreen(8, 4);
    const Rectangle row{l.x, l.y - 6, r.x, l.y + 7};
    BuildRectHexMask(row, mask_);
    for (int32_t y = row.top; y < row.bottom; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(At(row, row.left, y), 0);
        EXPECT_EQ(At(row, row.right - 1, y), 2);
        int32_t changes = 0;
        for (int32_t x = row.left + 1; x < row.right; ++x) changes += At(row, x, y) != At(row, x - 1, y);
        EXPECT_EQ(changes, 1);
    }
}

// A plain reference of the numbering: the same walk, each shape compared with every earlier one, and for a full
// table the first shape of the kind with the smallest sum of key point differences.
std::vector<int32_t> ReferenceNumbers(int32_t& distinct) {
    std::vector<HexOutlineShape> table;
    std::vector<int32_t> numbers(size_t(world::NodeRowCount) * world::NodesPerRow, -1);
    distinct = 0;
    auto equal = [](const HexOutlineShape& a, const HexOutlineShape& b) {
        if (a.kind != b.kind || !(a.rect == b.rect)) return false;
        if (a.kind == 4) return true;
        for (size_t i = 0; i < 4; ++i)
            if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
        return true;
    };
    std::vector<HexOutlineShape> seen;  // every distinct shape, past the table's limit too
    const int32_t ring[7][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {0, 0}};
    world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) {
        const world::NodePos c = world::HexToNode(x, y);
        for (const auto& o : ring) {
            const int32_t nx = c.nx + o[0];
            const int32_t ny = c.ny + o[1];
            HexOutlineShape s = NodeShapeGeometry(nx, ny);
            bool known = false;
            for (const HexOutlineShape& t : seen) known = known || equal(t, s);
            if (!known) {
                HexOutlineShape& added = seen.emplace_back();
                added.kind = s.kind;
                added.rect = s.rect;
                added.points = s.points;
            }
            int32_t number = -1;
            for (size_t i = 0; i < table.size() && number < 0; ++i)
                if (equal(table[i], s)) number = int32_t(i);
            if (number < 0 && table.size() < 1000) {
                number = int32_t(table.size());
                HexOutlineShape& added = table.emplace_back();
                added.kind = s.kind;
                added.rect = s.rect;
                added.points = s.points;
            } else if (number < 0) {
                int64_t best = 0;
                for (size_t i = 0; i < table.size(); ++i) {
                    if (table[i].kind != s.kind) continue;
                    int64_t d = 0;
                    for (size_t j = 0; j < 4; ++j)
                        d += std::llabs(table[i].points[j].x - s.points[j].x) +
                             std::llabs(table[i].points[j].y - s.points[j].y);
                    if (number < 0 || d < best) {
                        number = int32_t(i);
                        best = d;
                    }
                }
            }
            numbers[size_t(ny) * world::NodesPerRow + size_t(nx)] = number;
        }
    });
    distinct = int32_t(seen.size());
    return numbers;
}

TEST_F(HexShapesTest, ALargeHillyMapIsNumberedAsALinearSearchNumbersIt) {
    std::vector<std::pair<int, std::string>> lines;
    core::SetDevLogWriter([&](int channel, const std::string& text) { lines.emplace_back(channel, text); });
    struct Case {
        const char* name;
        // Rough ground: a flat 40 x 40 map whose first nodes (in node rows) get heights 0..30 drawn at random.
        int32_t roughNodes;
        int32_t distinct;  // shapes, counted by the reference; 0 when not pinned
    };
    const Case cases[] = {
        {"161 x 200 hexes of smooth hills, levels 0 to 7", 0, 0},
        {"1000 distinct shapes fill the table", 1068, 1000},
        {"the 1001st takes the nearest", 1069, 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        world::ResetWorldState();
        core::SeedRandomStreams(17);
        std::mt19937 rng(17);
        if (c.roughNodes == 0) {
            // The largest map the grid holds with 200 rows is 161 columns wide. A level differs by at most one from
            // the hex before it in the row.
            std::vector<std::string> picture;
            for (int32_t y = 0; y < 200; ++y) {
                std::string line;
                int32_t level = 3;
                for (int32_t x = 0; x < 161; ++x) {
                    level = std::clamp(level + int32_t(rng() % 3) - 1, 0, 7);
                    line += (x > 0 ? " " : "") + std::to_string(level) + "1";
                }
                picture.push_back(line);
            }
            fixtures::MakeMapOfRows(picture);
        } else {
            fixtures::MakeFlatMapOf(40, 40);
            int32_t i = 0;
            world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
                if (i++ < c.roughNodes) world::MapNode(nx, ny).height = uint8_t(rng() % 31);
            });
        }
        int32_t distinct = 0;
        const std::vector<int32_t> reference = ReferenceNumbers(distinct);
        if (c.distinct != 0) {
            EXPECT_EQ(distinct, c.distinct);
        } else {
            EXPECT_GT(distinct, 100) << "hills give many shapes";
        }
        BuildHexShapes();
        EXPECT_EQ(int32_t(HexShapeTable().size()), std::min(distinct, MaxHexShapes));
        int32_t differ = 0;
        world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
            differ += NodeShape(nx, ny) != reference[size_t(ny) * world::NodesPerRow + size_t(nx)];
        });
        EXPECT_EQ(differ, 0);
        const std::vector<std::pair<int, std::string>> logged =
            distinct > MaxHexShapes
                ? std::vector<std::pair<int, std::string>>{{core::LogGrError,
                                                            "RegisterHexShape: more than 1000 hex outline shapes, the "
                                                            "others take the nearest shape of their kind"}}
                : std::vector<std::pair<int, std::string>>{};
        EXPECT_EQ(lines, logged);
    }
    core::SetDevLogWriter(nullptr);
}

}  // namespace
}  // namespace render
