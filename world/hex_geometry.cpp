#include "world/hex_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/edition.h"
#include "platform/error.h"
#include "platform/rounding.h"
#include "world/helpers.h"

namespace world {

NodePos HexToNode(int32_t x, int32_t y) {
    return NodePos{2 * x - y + 1, x + y + 1};
}

NodePos HexCornerNode(int32_t x, int32_t y, int32_t d) {
    TREV_ASSERT(d >= 0 && d <= 6, "hex corner out of range");
    NodePos centre = HexToNode(x, y);
    return NodePos{centre.nx + HexDx[static_cast<size_t>(d)], centre.ny + HexDy[static_cast<size_t>(d)]};
}

HexPos NodeToHex(int32_t nx, int32_t ny) {
    return HexPos{(nx + ny - 2) / 3, (2 * ny - nx - 1) / 3};
}

HexPos NodeToHexRounded(int32_t nx, int32_t ny) {
    double t = static_cast<double>(nx + ny - 2) / 3.0;
    return HexPos{platform::RoundHalfEven32(t), platform::RoundHalfEven32(static_cast<double>(ny) - t - 1.0)};
}

int32_t HexDeltaLength(int32_t dx, int32_t dy) {
    int64_t a = 86 * int64_t{dx} - 43 * int64_t{dy};
    int64_t squared = a * a + 5625 * int64_t{dy} * dy;
    return platform::RoundHalfEven32(std::sqrt(static_cast<double>(squared)));
}

int32_t HexDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t dx = x2 - x1;
    int32_t dy = y2 - y1;
    int32_t base = 0;
    if (dx < 0) {
        dx = -dx;
        dy = -dy;
        base = 3;
    }
    int32_t step;
    if (dy >= 0) {
        int32_t hi = std::max(dx, dy);
        int32_t lo = std::min(dx, dy);
        if (hi - lo <= lo) {
            step = 2;
        } else {
            step = dx >= dy ? 1 : 3;
        }
    } else {
        step = -dy < dx ? 1 : 0;
    }
    return (step + base) % 6;
}

int32_t HexAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A screen-like vector: 20 per column, 15 per row, rows shifted by 10; y grows downward.
    constexpr double pi = std::numbers::pi;
    int32_t screenDx = (20 * x2 - 10 * y2) - (20 * x1 - 10 * y1);
    int32_t screenDy = 15 * y2 - 15 * y1;
    double t = 0.866 * screenDx;
    double angle;  // clockwise from straight up
    if (screenDy == 0) {
        angle = t >= 0 ? pi / 2 : 3 * pi / 2;
    } else {
        angle = std::atan(t / -screenDy);
        if (screenDy > 0) angle += pi;
    }
    // Kept as one left-to-right expression: step 0 is the upper-right neighbour, 30 degrees from up.
    return PositiveMod(platform::RoundHalfEven32(angle * 18 / pi + 36 - 3), 36);
}

tshape HexLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Walk from the end with the smaller column.
    const bool forward = x1 < x2;
    const int64_t sx = forward ? x1 : x2;
    const int64_t sy = forward ? y1 : y2;
    const int64_t ex = forward ? x2 : x1;
    const int64_t ey = forward ? y2 : y1;

    // The offset splits into dx steps along a row and dy steps down the lower-right diagonal (dy > 0), or into
    // dx row steps and -dy steps up (dy <= 0).
    int64_t dy = ey - sy;
    int64_t dx = ex - sx;
    if (dy > 0) dx -= dy;
    if (dx == 0 && dy == 0) return {};
    const int64_t n = std::llabs(dy) < dx ? std::llabs(dx) : std::llabs(dy);

    tshape line;
    auto append = [&line](int64_t x, int64_t y) {
        if (line.Count() < HexLineLimit) {
            line.entries.push_back(ShapeEntry{static_cast<int16_t>(x), static_cast<int16_t>(y)});
        }
    };
    // The previous point starts at column 0, row 0, not at the start hex: a line that starts elsewhere gets a
    // connecting hex before its first point where one from (0, 0) would not.
    int64_t px = 0;
    int64_t py = 0;
    for (int64_t k = 1; k < n && line.Count() < HexLineLimit; ++k) {
        const int64_t y = sy + dy * k / n;
        const int64_t x = y < sy ? sx + dx * k / n : sx + dx * k / n + (y - sy);
        if (y < sy) {
            if (!((px == x && py == y + 1) || (px == x - 1 && py == y))) append(x - 1, y);
        } else if (y > sy && x - sx > y - sy) {
            if (!((px == x - 1 && py == y - 1) || (px == x - 1 && py == y))) append(x - 1, y);
        }
        append(x, y);
        px = x;
        py = y;
    }
    if (!forward) std::reverse(line.entries.begin(), line.entries.end());
    return line;
}

ScreenPos HexToScreenFlat(int32_t x, int32_t y) {
    const core::EditionConstants& e = core::CurrentEdition();
    return ScreenPos{e.columnStep * x - e.halfWidth * y, e.rowStep * y};
}

int32_t NodeScreenX(int32_t nx) {
    const core::EditionConstants& e = core::CurrentEdition();
    return e.halfWidth * nx - e.halfWidth;
}

int32_t NodeScreenYFlat(int32_t nx, int32_t ny) {
    const core::EditionConstants& e = core::CurrentEdition();
    return e.cornerTip * ny - e.cornerRise * nx - e.cornerRise;
}

core::Rectangle ScreenRectToNodeRect(const core::Rectangle& r) {
    const core::EditionConstants& e = core::CurrentEdition();
    // The first column, the first row and the row count are 16-bit values.
    const int16_t c = static_cast<int16_t>((r.left + e.halfWidth) / e.halfWidth);
    const int16_t t = static_cast<int16_t>((r.top + e.cornerRise * c + e.cornerRise) / e.cornerTip);
    const int16_t rows = static_cast<int16_t>((r.bottom - r.top) / e.rowStep + 1);
    return core::Rectangle{c - 1, t - 2, (r.right + e.halfWidth) / e.halfWidth + 3, t + 2 * rows + 8};
}

namespace {

// v * num div den. The product wraps at 32 bits, so a damaged saved value cannot overflow.
int32_t ScalePixel(int32_t v, int32_t num, int32_t den) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) * static_cast<uint32_t>(num)) / den;
}

}  // namespace

void ScaleStoredPixels(int32_t& x, int32_t& y, bool storedSmall) {
    const core::EditionConstants& here = core::CurrentEdition();
    if (here.small == storedSmall) return;
    const core::EditionConstants& there =
        core::EditionConstantsOf(storedSmall ? core::EditionKind::Small : core::EditionKind::Full);
    x = ScalePixel(x, here.halfWidth, there.halfWidth);
    y = ScalePixel(y, here.cornerTip, there.cornerTip);
}

}  // namespace world
