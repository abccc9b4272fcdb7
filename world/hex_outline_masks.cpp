/*
 * Paints the bent outline of a hex into the byte grid of a work record. BuildHexOutlineMask first
 * fills the clip, then for each flagged edge lets CurveMask draw a Bezier curve into the shared
 * CurveMaskCells and copies that scratch mask through SetMaskCell. Every curve clears the scratch,
 * so each must be copied before the next is drawn. The edition in force sets the number of rows
 * and the x they start at, so it must not change during a build.
 */
#include "world/hex_outline_masks.h"

#include <algorithm>

#include "core/edition.h"
#include "platform/rounding.h"

namespace world {

namespace {

constexpr uint8_t OutlineUnmarked = 255;
constexpr uint8_t OutlineMarked = 0;
constexpr double OutlineFirstStep = 0.000025;

struct CurveShape {
    int32_t a0 = 0;
    int32_t a3 = 0;
    bool symmetric = false;      // both control points pulled by the same factor (types 0 and 3)
    bool mirroredX = false;      // row f is x = -1 - f
    bool negatedY = false;       // value j marks y = -j
    bool boundByLarger = false;  // j runs up to the larger end value, else up to A
};

// The ranges keep every curve inside the scratch rows. In the full edition types 0 and 3 span x =
// -7..6, the mirrored types turn f = 0..6 into x = -1..-7, and types 2 and 4 use x = 0..6.
CurveShape ShapeOfCurve(int32_t type, bool small) {
    const int32_t wideFrom = small ? -4 : -7;
    const int32_t wideTo = small ? 4 : 6;
    switch (type) {
        case 0: return {wideFrom, wideTo, true, false, false, true};
        case 3: return {wideFrom, wideTo, true, false, true, true};
        case 1: return {0, small ? 3 : 6, false, true, true, false};
        case 5: return {0, small ? 3 : 6, false, true, false, false};
        case 2: return {0, small ? 4 : 6, false, false, true, false};
        default: return {0, small ? 4 : 6, false, false, false, false};  // type 4
    }
}

// A difference of two pixel offsets, kept inside the 32-bit range.
int32_t OutlineDifference(int32_t p, int32_t q) {
    // Widened first because the difference of two 32-bit values may not fit in 32 bits.
    const int64_t d = static_cast<int64_t>(p) - q;
    return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

double RoundedCoordinate(double v) {
    return static_cast<double>(platform::RoundHalfEven(v));
}

// Marks row f with curve value i: value j from i up to the bound, only where the row and the y lie in the mask.
void MarkCurveRow(const CurveShape& shape, int32_t f, int64_t i, int64_t bound) {
    const int32_t x = shape.mirroredX ? -1 - f : f;
    const int32_t r = x - CurveMaskFirstX();
    if (r < 0 || r >= CurveMaskRows()) return;
    // The values whose y lies in -13..12.
    const int64_t lowest = shape.negatedY ? -(CurveMaskTopY + CurveMaskWidth - 1) : CurveMaskTopY;
    const int64_t highest = shape.negatedY ? -CurveMaskTopY : CurveMaskTopY + CurveMaskWidth - 1;
    // Clamping before the loop keeps the index inside the row and the loop at 26 passes or fewer,
    // however large the end values are. When i lies beyond the bound the range is empty and the
    // row stays unmarked.
    const int64_t from = std::max(i, lowest);
    const int64_t to = std::min(bound, highest);
    CurveMaskRow& row = CurveMaskCells[static_cast<size_t>(r)];
    for (int64_t j = from; j <= to; ++j) {
        const int64_t y = shape.negatedY ? -j : j;
        row[static_cast<size_t>(y - CurveMaskTopY)] = OutlineMarked;
    }
}

}  // namespace

int32_t CurveMaskRows() {
    return core::CurrentEdition().small ? 9 : 14;
}

int32_t CurveMaskFirstX() {
    return core::CurrentEdition().small ? -4 : -7;
}

void SetMaskCell(HexOutlineWork& work, int32_t x, int32_t y, uint8_t m, const OutlineFill& fill) {
    if (!core::PointInRect(x, y, work.clip)) return;
    const int64_t dy = static_cast<int64_t>(y) - work.clip.top;
    if (dy >= OutlineColumnBytes) return;  // would land in the next column
    // The grid is stored column by column: x two right of clip.left and y five below clip.top give
    // byte 2 x 51 + 5 = 107.
    const int64_t index = (static_cast<int64_t>(x) - work.clip.left) * OutlineColumnBytes + dy;
    if (index < 0 || index >= static_cast<int64_t>(work.cells.size())) return;
    uint8_t& cell = work.cells[static_cast<size_t>(index)];
    if (m == OutlineMarked) {
        cell = fill.inside;
    } else if (m == OutlineUnmarked && fill.fillOutside) {
        cell = fill.outside;
    }
}

void CurveMask(int32_t a, int32_t b, int32_t type) {
    // Cleared before the type test, so an unknown type leaves no marks of the previous curve
    // behind.
    for (CurveMaskRow& row : CurveMaskCells) row.fill(OutlineUnmarked);
    if (type < 0 || type > 5) return;
    const bool small = core::CurrentEdition().small;
    const double k = small ? 0.5 : 0.25;
    const CurveShape shape = ShapeOfCurve(type, small);
    const double p0a = shape.a0, p0b = a, p3a = shape.a3, p3b = b;
    // Q1 = P0 + f1 (C - P0) and Q2 = P3 + (1 - k)(C - P3) with C the origin, each coordinate rounded.
    const double f1 = shape.symmetric ? 1.0 - k : k;
    // In the full edition k is 0.25: type 0 has its inner points at -7 x 0.25 = -1.75, rounded to
    // -2, and 6 x 0.25 = 1.5, rounded to 2. For type 4 with A = 8 the first inner value is 8 x
    // 0.75 = 6.
    const double q1a = RoundedCoordinate(p0a * (1.0 - f1)), q1b = RoundedCoordinate(p0b * (1.0 - f1));
    const double q2a = RoundedCoordinate(p3a * k), q2b = RoundedCoordinate(p3b * k);
    const int64_t bound = shape.boundByLarger ? std::max(a, b) : a;

    double t = 0.0;
    double step = OutlineFirstStep;
    bool first = true;
    int32_t last = shape.a0;
    for (;;) {
        const double u = 1.0 - t;
        const double w0 = u * u * u, w1 = 3.0 * t * u * u, w2 = 3.0 * t * t * u, w3 = t * t * t;
        const int32_t f = static_cast<int32_t>(platform::RoundHalfEven(w0 * p0a + w1 * q1a + w2 * q2a + w3 * p3a));
        const int64_t i = platform::RoundHalfEven(w0 * p0b + w1 * q1b + w2 * q2b + w3 * p3b);
        // Still on a row already drawn: move on with a doubled step. The first sample is exempt
        // because at t = 0 its row equals `last`.
        if (!first && f <= last) {
            step *= 2.0;
            t += step;
            continue;
        }
        // A row was skipped: halving the step and going back by it lands midway between the last
        // two values of t, and the search goes on from there.
        if (!first && f > last + 1) {
            step /= 2.0;
            t -= step;
            continue;
        }
        first = false;
        MarkCurveRow(shape, f, i, bound);
        last = f;
        if (f >= shape.a3) break;
        // Jumping to t = 1 makes the last row use exactly a3 and the end value B, which also ends
        // the loop.
        if (f == shape.a3 - 1) {
            t = 1.0;
        } else {
            t += step;
        }
    }
}

void BuildHexOutlineMask(HexOutlineWork& work, const OutlineFill& fill) {
    // Mode 2 uses up the edge flags in the record, so they must be set again before another build
    // in this mode, or no curve is drawn.
    if (work.mode == 2) {
        work.mirroredEdgeFlags = work.edgeFlags;
        work.edgeFlags.fill(0);
    } else {
        work.mirroredEdgeFlags.fill(0);
    }
    // Without `fillOutside` this pass writes nothing and the cells keep what the caller put there.
    for (int32_t y = work.clip.top; y < work.clip.bottom; ++y) {
        for (int32_t x = work.clip.left; x < work.clip.right; ++x) SetMaskCell(work, x, y, OutlineUnmarked, fill);
    }
    if (work.mode == 4) return;

    const int32_t y1 = work.points[0].y, y2 = work.points[1].y, y3 = work.points[2].y, y4 = work.points[3].y;
    struct EdgeCurve {
        uint8_t flag;
        int32_t type, a, b;
    };
    // Types 0 and 3 describe the same curve with opposite signs and fill opposite sides. With y1 =
    // 5, y2 = 0 and y3 = 2, type 0 gets A = 5, B = 2 and fills down to y = 5; type 3 gets -5 and
    // -2 and fills up to y = 2.
    const EdgeCurve curves[] = {
        {work.mirroredEdgeFlags[1], 4, OutlineDifference(y4, y2), OutlineDifference(y3, y2)},
        {work.mirroredEdgeFlags[2], 5, OutlineDifference(y4, y2), OutlineDifference(y1, y2)},
        {work.mirroredEdgeFlags[0], 3, OutlineDifference(y2, y1), OutlineDifference(y2, y3)},
        {work.edgeFlags[0], 0, OutlineDifference(y1, y2), OutlineDifference(y3, y2)},
        {work.edgeFlags[1], 1, OutlineDifference(y2, y4), OutlineDifference(y2, y1)},
        {work.edgeFlags[2], 2, OutlineDifference(y2, y4), OutlineDifference(y2, y3)},
    };
    const int32_t rows = CurveMaskRows();
    const int32_t firstX = CurveMaskFirstX();
    for (const EdgeCurve& curve : curves) {
        if (curve.flag == 0) continue;
        CurveMask(curve.a, curve.b, curve.type);
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < CurveMaskWidth; ++c) {
                // Unmarked cells are passed on too, so with `fillOutside` a later curve overwrites
                // an earlier one wherever their masks overlap; the order of the table matters.
                SetMaskCell(work, firstX + r, CurveMaskTopY + c,
                            CurveMaskCells[static_cast<size_t>(r)][static_cast<size_t>(c)], fill);
            }
        }
    }
}

}  // namespace world
