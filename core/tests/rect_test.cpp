// Rectangle operations: intersection rules, unions with the marker values, quarters and even alignment.
#include "core/rect.h"

#include <gtest/gtest.h>

namespace core {
namespace {

// Edges that only touch do not count, since right and bottom lie outside. The upright check is
// needed besides the edge comparisons: {0, 0, -1, -1} against {-5, -5, 5, 5} has 0 < 5 and -1 > -5
// on both axes, so the comparisons alone would report an overlap. Each case also runs swapped,
// because the answer may not depend on the order.
TEST(Rect, IntersectionNeedsOverlapAndUprightRectangles) {
    struct Case {
        const char* what;
        Rectangle a, b;
        bool expected;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, true},
        {"one inside the other", {2, 2, 3, 3}, {0, 0, 10, 10}, true},
        {"touching left to right", {0, 0, 10, 10}, {10, 0, 20, 10}, false},
        {"touching top to bottom", {0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {"touching at a corner", {0, 0, 10, 10}, {10, 10, 20, 20}, false},
        {"apart", {0, 0, 10, 10}, {30, 30, 40, 40}, false},
        {"first inverted, spanning the other", {20, 0, -20, 10}, {0, 0, 10, 10}, false},
        {"second inverted, spanning the other", {0, 0, 10, 10}, {20, 0, -20, 10}, false},
        {"the none marker", NoneRect, {-5, -5, 5, 5}, false},
        // Only right >= left is required: a rectangle of no width still meets one around it.
        {"no width", {5, 0, 5, 10}, {0, 0, 10, 10}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RectsIntersect(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(RectsIntersect(c.b, c.a), c.expected) << c.what << ", swapped";
    }
}

// UnsetRect is the neutral start of a union: joined with r from either side it gives r. Code can
// therefore gather rectangles or cells in a loop without treating the first one specially.
TEST(Rect, UnionsStartFromTheUnsetMarker) {
    const Rectangle r{-3, 4, 7, 9};
    EXPECT_EQ(RectUnion(UnsetRect, r), r);
    EXPECT_EQ(RectUnion(r, UnsetRect), r);
    EXPECT_EQ(RectUnion(r, Rectangle{10, -2, 12, 5}), (Rectangle{-3, -2, 12, 9}));

    Rectangle cells = UnsetRect;
    // A cell covers one unit, so (5, 6) becomes {5, 6, 6, 7}. Adding (2, 8) then lowers left to 2
    // and raises bottom to 9, while top and right stay.
    ExtendRectToCell(cells, 5, 6);
    EXPECT_EQ(cells, (Rectangle{5, 6, 6, 7}));
    ExtendRectToCell(cells, 2, 8);
    EXPECT_EQ(cells, (Rectangle{2, 6, 6, 9}));

    struct Case {
        const char* what;
        Rectangle a, b;
        bool worth;
        Rectangle unionRect;
    };
    // The expected answers fit comparing the area of the union with the sum of the two areas. Side
    // by side gives 200 against 200 and is worth it, so equality counts; diagonal apart gives 900
    // against 200 and is not. The sliver adds only 50000 to 20000000000, far below the 40000000000
    // of the union.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, 0, 15, 10}, true, {0, 0, 15, 10}},
        {"side by side", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {0, 0, 20, 10}},
        {"diagonal apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false, {0, 0, 30, 30}},
        // Areas beyond 32 bits: two halves of the whole coordinate range make up exactly their union.
        {"two halves of everything",
         {-100000, -100000, 100000, 0},
         {-100000, 0, 100000, 100000},
         true,
         {-100000, -100000, 100000, 100000}},
        {"a sliver beside a half",
         {-100000, -100000, 100000, 0},
         {-100000, 50000, -99999, 100000},
         false,
         {-100000, -100000, 100000, 100000}},
    };
    for (const Case& c : cases) {
        Rectangle out;
        EXPECT_EQ(RectUnionWorthMerging(c.a, c.b, out), c.worth) << c.what;
        // The union is written out even when merging is not worth it.
        EXPECT_EQ(out, c.unionRect) << c.what;
    }
    EXPECT_EQ(RectArea(Rectangle{-100000, -100000, 100000, 100000}), 40000000000);
    EXPECT_EQ(RectArea(Rectangle{10, 10, 0, 5}), 50);  // inverted: still the absolute value
}

// Quarters 0 and 1 are the upper left and right, 2 and 3 the lower ones. They share the middle
// edges, so no unit is lost or counted twice when the size is odd. For {-9, -5, 0, 0} the middle
// is -9 + 9 / 2 = -5 and -5 + 5 / 2 = -3; halving the sum of left and right would give -4 instead.
TEST(Rect, QuartersSplitAtTheTruncatedMiddle) {
    struct Case {
        Rectangle r;
        int q;
        Rectangle expected;
    };
    // Preset in the output, so a quarter number outside 0 to 3 can be seen to leave it as it was.
    const Rectangle untouched{1, 2, 3, 4};
    const Case cases[] = {
        {{0, 0, 11, 7}, 0, {0, 0, 5, 3}},
        {{0, 0, 11, 7}, 1, {5, 0, 11, 3}},
        {{0, 0, 11, 7}, 2, {0, 3, 5, 7}},
        {{0, 0, 11, 7}, 3, {5, 3, 11, 7}},
        // Halving the size truncates towards zero, then adds the left (top) edge.
        {{-9, -5, 0, 0}, 0, {-9, -5, -5, -3}},
        {{-9, -5, 0, 0}, 3, {-5, -3, 0, 0}},
        {{0, 0, 11, 7}, 4, untouched},
        {{0, 0, 11, 7}, -1, untouched},
    };
    for (const Case& c : cases) {
        Rectangle out = untouched;
        RectQuarter(c.r, c.q, out);
        EXPECT_EQ(out, c.expected) << "quarter " << c.q;
    }
}

// Left and top go up to the next even number, right and bottom down, also below zero: -3 becomes
// -2 as a left edge, and -5 becomes -6 as a right edge. A rectangle one unit wide can lose all its
// width, as {0, 1, 1, 2} does.
TEST(Rect, AlignEvenOnlyShrinks) {
    struct Case {
        Rectangle r, expected;
    };
    const Case cases[] = {
        {{1, 3, 9, 7}, {2, 4, 8, 6}},
        {{2, 4, 8, 6}, {2, 4, 8, 6}},
        {{-3, -1, -5, 1}, {-2, 0, -6, 0}},
        {{0, 1, 1, 2}, {0, 2, 0, 2}},
    };
    for (const Case& c : cases) {
        Rectangle r = c.r;
        AlignRectEven(r);
        EXPECT_EQ(r, c.expected);
    }
}

// The two markers are told apart by their own tests. The coordinate range includes its limits:
// 100000 is still ordinary, 100001 on any one edge is wild.
TEST(Rect, MarkersAndTheCoordinateRange) {
    EXPECT_TRUE(IsUnsetRect(UnsetRect));
    EXPECT_FALSE(IsUnsetRect(NoneRect));
    EXPECT_TRUE(IsNoneRect(Rectangle{0, 0, -1, -1}));
    EXPECT_FALSE(IsNoneRect(Rectangle{0, 0, 0, 0}));

    EXPECT_TRUE(IsWildRect(UnsetRect));
    EXPECT_FALSE(IsWildRect(Rectangle{-100000, -100000, 100000, 100000}));
    EXPECT_TRUE(IsWildRect(Rectangle{0, 0, 100001, 0}));
    EXPECT_TRUE(IsWildRect(Rectangle{0, -100001, 0, 0}));
}

TEST(Rect, ContainmentClippingAndMoving) {
    const Rectangle r{0, 0, 10, 5};
    EXPECT_TRUE(PointInRect(0, 0, r));
    EXPECT_TRUE(PointInRect(9, 4, r));
    EXPECT_FALSE(PointInRect(10, 4, r));  // right and bottom are outside
    EXPECT_FALSE(PointInRect(9, 5, r));
    EXPECT_FALSE(PointInRect(-1, 0, r));

    EXPECT_TRUE(RectInsideRect(r, r));
    EXPECT_TRUE(RectInsideRect(Rectangle{1, 1, 9, 4}, r));
    EXPECT_FALSE(RectInsideRect(Rectangle{1, 1, 11, 4}, r));

    Rectangle clipped{-5, 2, 20, 30};
    // Each edge is limited on its own. For the rectangle apart from r, left stays max(20, 0) = 20
    // while right becomes min(30, 10) = 10, so callers must expect an inverted result.
    ClipRect(clipped, r);
    EXPECT_EQ(clipped, (Rectangle{0, 2, 10, 5}));
    Rectangle apart{20, 20, 30, 30};
    ClipRect(apart, r);
    EXPECT_EQ(apart, (Rectangle{20, 20, 10, 5}));  // no overlap: an inverted rectangle
    EXPECT_FALSE(RectsIntersect(apart, r));

    Rectangle grown = r;
    GrowRect(grown, 3);
    EXPECT_EQ(grown, (Rectangle{-3, -3, 13, 8}));
    Rectangle moved = r;
    ShiftRect(moved, 4, -2);
    EXPECT_EQ(moved, (Rectangle{4, -2, 14, 3}));
    EXPECT_EQ(ShiftRectTo(r, 4, -2), moved);

    // View coordinates are world coordinates minus the view's origin, so 0 - 100 gives -100 and 5
    // - 50 gives -45. The way back adds the same origin, and the in-place forms must agree with
    // the copying ones.
    EXPECT_EQ(WorldRectToView(r, 100, 50), (Rectangle{-100, -50, -90, -45}));
    EXPECT_EQ(ViewRectToWorld(WorldRectToView(r, 100, 50), 100, 50), r);
    Rectangle inPlace = r;
    WorldRectToViewInPlace(inPlace, 100, 50);
    EXPECT_EQ(inPlace, WorldRectToView(r, 100, 50));
    ViewRectToWorldInPlace(inPlace, 100, 50);
    EXPECT_EQ(inPlace, r);
}

}  // namespace
}  // namespace core
