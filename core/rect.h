// Rectangles of screen and map pixels: the redraw lists, the layers' clipping and the map bounds all use them.
// A rectangle holds the points left <= x < right and top <= y < bottom. Coordinates are meaningful within
// -100,000 .. 100,000; anything outside is a "wild" rectangle that callers treat as garbage.
#pragma once

#include <cstdint>

namespace core {

struct Rectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

// The largest magnitude a meaningful coordinate has.
inline constexpr int32_t RectCoordLimit = 100000;

// Start value of a union: any union with it gives the other rectangle.
inline constexpr Rectangle UnsetRect{100000000, 100000000, -100000000, -100000000};
// An empty result.
inline constexpr Rectangle NoneRect{0, 0, -1, -1};

// |(bottom - top) * (right - left)|, in 64 bits: a rectangle spanning the whole coordinate range is 4e10.
int64_t RectArea(const Rectangle& r);

bool IsUnsetRect(const Rectangle& r);
bool IsNoneRect(const Rectangle& r);
// Whether any coordinate lies beyond +-100,000.
bool IsWildRect(const Rectangle& r);

// True only when both rectangles have right >= left and they overlap; rectangles that merely touch
// (a.right == b.left) do not intersect.
bool RectsIntersect(const Rectangle& a, const Rectangle& b);
// Whether a lies inside b (edges may coincide).
bool RectInsideRect(const Rectangle& a, const Rectangle& b);
bool RectsEqual(const Rectangle& a, const Rectangle& b);

// In place: a becomes its overlap with b (the result may be inverted when they do not overlap).
void ClipRect(Rectangle& a, const Rectangle& b);
// The smallest rectangle holding both.
Rectangle RectUnion(const Rectangle& a, const Rectangle& b);
// out = the union; true when the two areas together are at least the union's area, so one redraw of the union
// costs no more than two separate ones.
bool RectUnionWorthMerging(const Rectangle& a, const Rectangle& b, Rectangle& out);
// In place: grows r so that it holds the cell (x, y, x + 1, y + 1).
void ExtendRectToCell(Rectangle& r, int32_t x, int32_t y);
// In place: n more on every side (a negative n shrinks).
void GrowRect(Rectangle& r, int32_t n);
void ShiftRect(Rectangle& r, int32_t dx, int32_t dy);
Rectangle ShiftRectTo(const Rectangle& r, int32_t dx, int32_t dy);
bool PointInRect(int32_t x, int32_t y, const Rectangle& r);
// Quarter q of r: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, split at the truncated midpoint.
// Any other q leaves out as it was.
void RectQuarter(const Rectangle& r, int32_t q, Rectangle& out);
// In place: an odd left or top moves up by one, an odd right or bottom down by one (the rectangle only shrinks).
void AlignRectEven(Rectangle& r);

// Conversion between map pixels and pixels of the game view, whose top-left corner lies at the map pixel
// (originX, originY).
Rectangle WorldRectToView(const Rectangle& r, int32_t originX, int32_t originY);
void WorldRectToViewInPlace(Rectangle& r, int32_t originX, int32_t originY);
Rectangle ViewRectToWorld(const Rectangle& r, int32_t originX, int32_t originY);
void ViewRectToWorldInPlace(Rectangle& r, int32_t originX, int32_t originY);

}  // namespace core
