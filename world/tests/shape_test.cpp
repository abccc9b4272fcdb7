// Shapes: rings in their exact order, rotation, moving, union and membership.
#include "world/shape.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/error.h"
#include "world/hex_geometry.h"

namespace world {
namespace {

using Offsets = std::vector<std::pair<int, int>>;

tshape Make(const Offsets& offsets) {
    tshape s = NewShape(static_cast<int32_t>(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
        s.entries[i] = ShapeEntry{static_cast<int16_t>(offsets[i].first), static_cast<int16_t>(offsets[i].second)};
    }
    return s;
}

Offsets ToOffsets(const tshape& s) {
    Offsets out;
    for (const ShapeEntry& e : s.entries) out.emplace_back(e.dx, e.dy);
    return out;
}

TEST(Shape, RingsInTheirExactOrder) {
    struct Case {
        Offsets shape;
        Offsets ring;
    };
    const Case cases[] = {
        {{{0, 0}}, {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}}},
        // The neighbours of (0, 0) first, skipping (1, 0), then the new neighbours of (1, 0).
        {{{0, 0}, {1, 0}}, {{0, -1}, {1, 1}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {2, 0}, {2, 1}}},
        // A repeated entry adds nothing the second time.
        {{{3, 2}, {3, 2}}, {{3, 1}, {4, 2}, {4, 3}, {3, 3}, {2, 2}, {2, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ToOffsets(ShapeRing(Make(c.shape))), c.ring);

    // The ring around a hex and its ring is the twelve hexes two steps out.
    tshape disc = ShapeUnion(Make({{0, 0}}), ShapeRing(Make({{0, 0}})));
    tshape ring2 = ShapeRing(disc);
    ASSERT_EQ(ring2.Count(), 12);
    for (const ShapeEntry& e : ring2.entries) EXPECT_EQ(HexDistance(0, 0, e.dx, e.dy), 2);
}

TEST(Shape, RotationTurnsOneDirectionPerStep) {
    // A neighbour offset turned by d is the neighbour offset d directions further.
    for (int k = 0; k < 6; ++k) {
        for (int d = 0; d < 6; ++d) {
            ShapeEntry turned =
                RotateOffset(ShapeEntry{static_cast<int16_t>(HexDx[k]), static_cast<int16_t>(HexDy[k])}, d);
            int j = (k + d) % 6;
            EXPECT_EQ(turned, (ShapeEntry{static_cast<int16_t>(HexDx[j]), static_cast<int16_t>(HexDy[j])}))
                << "direction " << k << " turned by " << d;
        }
    }

    // Six single steps bring any shape back; each facing equals that many single steps; order is kept.
    const tshape start = Make({{2, -3}, {0, 0}, {-4, 1}, {5, 5}, {1, 0}});
    tshape stepped = start;
    for (int d = 1; d <= 6; ++d) {
        stepped = RotatedShape(stepped, 1);
        if (d < 6) {
            EXPECT_EQ(stepped, RotatedShape(start, d)) << "facing " << d;
        }
    }
    EXPECT_EQ(stepped, start);

    EXPECT_EQ(ToOffsets(RotatedShape(Make({{0, -1}}), 1)), (Offsets{{1, 0}}));
    EXPECT_EQ(ToOffsets(RotatedShape(Make({{0, -1}}), 3)), (Offsets{{0, 1}}));
    EXPECT_EQ(ToOffsets(RotatedShape(Make({{2, 1}, {1, 3}}), 2)), (Offsets{{-1, 1}, {-3, -2}}));
    EXPECT_THROW(RotatedShape(start, 6), platform::AssertionError);
    EXPECT_THROW(RotatedShape(start, -1), platform::AssertionError);
}

TEST(Shape, MovingAndUnion) {
    EXPECT_EQ(ToOffsets(ShapeAt(Make({{0, 0}, {1, -1}}), 10, 20)), (Offsets{{10, 20}, {11, 19}}));
    // Offsets are 16-bit and wrap.
    EXPECT_EQ(ToOffsets(ShapeAt(Make({{32767, -32768}}), 1, -1)), (Offsets{{-32768, 32767}}));

    struct Case {
        Offsets s, t, expected;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}},
        // The first shape is copied as it stands, repeats included; only the second one is filtered.
        {{{0, 0}, {0, 0}}, {{1, 0}, {0, 0}}, {{0, 0}, {0, 0}, {1, 0}}},
        {{}, {{5, 5}, {5, 5}}, {{5, 5}}},
        {{{3, 4}}, {}, {{3, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(ToOffsets(ShapeUnion(Make(c.s), Make(c.t))), c.expected);
}

TEST(Shape, MembershipComparesPackedEntries) {
    EXPECT_EQ(PackShapeEntry(-1, 2), 0x0002FFFFu);
    EXPECT_EQ(PackShapeEntry(3, -1), 0xFFFF0003u);

    const tshape s = Make({{-1, 2}, {0, 0}, {7, -300}});
    EXPECT_TRUE(in_shape(PackShapeEntry(-1, 2), s));
    EXPECT_TRUE(in_shape(PackShapeEntry(7, -300), s));
    EXPECT_FALSE(in_shape(PackShapeEntry(2, -1), s));
    EXPECT_FALSE(in_shape(PackShapeEntry(1, 0), s));

    tshape big = NewShape(1000);
    big[999] = ShapeEntry{4, 4};
    EXPECT_TRUE(in_shape(PackShapeEntry(4, 4), big));
    EXPECT_FALSE(in_shape(PackShapeEntry(4, 5), big));

    for (int32_t count : {0, 1001}) {
        try {
            in_shape(0, NewShape(count));
            ADD_FAILURE() << "no error for " << count << " entries";
        } catch (const ShapeError& e) {
            EXPECT_STREQ(e.what(), "Shape error (in_shape)");
        }
    }
}

TEST(Shape, MakingAndFreeing) {
    EXPECT_EQ(ToOffsets(NewShape(3)), (Offsets{{0, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(NewShapeLike(Make({{1, 1}, {2, 2}})).Count(), 2);
    EXPECT_THROW(NewShape(-1), platform::AssertionError);
    tshape s = Make({{1, 2}});
    FreeShape(s);
    EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace world
