/*
 * Plain arithmetic on rectangles, with no state kept between calls. The editing functions treat
 * each edge on its own and accept inverted rectangles, so a result can have right < left or bottom
 * < top. The view conversions are shifts by the view's origin, negated on the way from map to
 * view.
 */
#include "core/rect.h"

#include <algorithm>
#include <cstdlib>

namespace core {

// Widening before the subtraction keeps large sides from overflowing. Because of the absolute
// value, inverted rectangles count too: NoneRect has area 1, not 0.
int64_t RectArea(const Rectangle& r) {
    int64_t height = int64_t{r.bottom} - r.top;
    int64_t width = int64_t{r.right} - r.left;
    return std::llabs(height * width);
}

bool IsUnsetRect(const Rectangle& r) {
    return r == UnsetRect;
}

bool IsNoneRect(const Rectangle& r) {
    return r == NoneRect;
}

bool IsWildRect(const Rectangle& r) {
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
        if (v > RectCoordLimit || v < -RectCoordLimit) return true;
    }
    return false;
}

bool RectsIntersect(const Rectangle& a, const Rectangle& b) {
    // An inverted rectangle could pass the comparisons below: left 6, right 4 against 0..10
    // satisfies both 6 < 10 and 4 > 0.
    if (a.right < a.left || b.right < b.left) return false;
    return a.top < b.bottom && a.left < b.right && a.right > b.left && a.bottom > b.top;
}

bool RectInsideRect(const Rectangle& a, const Rectangle& b) {
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

bool RectsEqual(const Rectangle& a, const Rectangle& b) {
    return a == b;
}

void ClipRect(Rectangle& a, const Rectangle& b) {
    // Clipping 0..10 to 20..30 gives left 20 and right 10, an inverted rectangle in which
    // PointInRect finds no point.
    a.left = std::max(a.left, b.left);
    a.top = std::max(a.top, b.top);
    a.right = std::min(a.right, b.right);
    a.bottom = std::min(a.bottom, b.bottom);
}

Rectangle RectUnion(const Rectangle& a, const Rectangle& b) {
    return Rectangle{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
}

bool RectUnionWorthMerging(const Rectangle& a, const Rectangle& b, Rectangle& out) {
    // Summed before out is written, so out may be a or b itself. Two 10 x 10 squares side by side
    // give 200 against 200 and merge; one pixel apart, the union is 210 and they don't. out
    // receives the union either way.
    int64_t separate = RectArea(a) + RectArea(b);
    out = RectUnion(a, b);
    return separate >= RectArea(out);
}

void ExtendRectToCell(Rectangle& r, int32_t x, int32_t y) {
    // Right and bottom are exclusive, hence the + 1. Starting from UnsetRect, cell (3, 4) gives 3,
    // 4, 4, 5.
    r.left = std::min(r.left, x);
    r.right = std::max(r.right, x + 1);
    r.top = std::min(r.top, y);
    r.bottom = std::max(r.bottom, y + 1);
}

void GrowRect(Rectangle& r, int32_t n) {
    r.left -= n;
    r.top -= n;
    r.right += n;
    r.bottom += n;
}

void ShiftRect(Rectangle& r, int32_t dx, int32_t dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

Rectangle ShiftRectTo(const Rectangle& r, int32_t dx, int32_t dy) {
    Rectangle out = r;
    ShiftRect(out, dx, dy);
    return out;
}

bool PointInRect(int32_t x, int32_t y, const Rectangle& r) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

void RectQuarter(const Rectangle& r, int32_t q, Rectangle& out) {
    // Halving the size, not the sum of the edges, makes the split independent of position: -5..0
    // splits at -3, just as 0..5 splits at 2. Neighbouring quarters share the midpoint, so they
    // leave no gap.
    int32_t mx = (r.right - r.left) / 2 + r.left;
    int32_t my = (r.bottom - r.top) / 2 + r.top;
    switch (q) {
        case 0: out = Rectangle{r.left, r.top, mx, my}; break;
        case 1: out = Rectangle{mx, r.top, r.right, my}; break;
        case 2: out = Rectangle{r.left, my, mx, r.bottom}; break;
        case 3: out = Rectangle{mx, my, r.right, r.bottom}; break;
        default: break;
    }
}

void AlignRectEven(Rectangle& r) {
    // The bit test also holds for negative odd numbers: -3 becomes -2 here. A rectangle 3..5 ends
    // as 4..4, which is empty.
    if (r.left & 1) ++r.left;
    if (r.top & 1) ++r.top;
    if (r.right & 1) --r.right;
    if (r.bottom & 1) --r.bottom;
}

Rectangle WorldRectToView(const Rectangle& r, int32_t originX, int32_t originY) {
    return ShiftRectTo(r, -originX, -originY);
}

void WorldRectToViewInPlace(Rectangle& r, int32_t originX, int32_t originY) {
    ShiftRect(r, -originX, -originY);
}

Rectangle ViewRectToWorld(const Rectangle& r, int32_t originX, int32_t originY) {
    return ShiftRectTo(r, originX, originY);
}

void ViewRectToWorldInPlace(Rectangle& r, int32_t originX, int32_t originY) {
    ShiftRect(r, originX, originY);
}

}  // namespace core
