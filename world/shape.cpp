/*
 * Builds and searches lists of hex offsets. The operations that derive a shape leave their inputs
 * alone and return a new one, keeping the order of entries, while duplicates are found by linear
 * search, so union and ring grow costly with large shapes. Offsets are computed in 32 bits and
 * then narrowed to 16.
 */
#include "world/shape.h"

#include <algorithm>

#include "world/hex_geometry.h"

namespace world {
namespace {

bool Holds(const std::vector<ShapeEntry>& list, ShapeEntry e) {
    return std::find(list.begin(), list.end(), e) != list.end();
}

ShapeEntry Offset16(int32_t dx, int32_t dy) {
    return ShapeEntry{static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
}

}  // namespace

// For example, (1, 0) at facing 1 uses the row {1, -1, 1, 0} and becomes (1, 1); at facing 2 it
// becomes (0, 1).
ShapeEntry RotateOffset(ShapeEntry offset, int32_t d) {
    TREV_ASSERT(d >= 0 && d < 6, "shape facing out of range");
    const auto& m = ShapeRotation[static_cast<size_t>(d)];
    return Offset16(m[0] * offset.dx + m[1] * offset.dy, m[2] * offset.dx + m[3] * offset.dy);
}

tshape NewShape(int32_t n) {
    TREV_ASSERT(n >= 0, "negative shape size");
    tshape s;
    s.entries.resize(static_cast<size_t>(n));
    return s;
}

tshape NewShapeLike(const tshape& s) {
    return NewShape(s.Count());
}

tshape RotatedShape(const tshape& s, int32_t d) {
    tshape out = NewShapeLike(s);
    for (int32_t i = 0; i < s.Count(); ++i) out[i] = RotateOffset(s[i], d);
    return out;
}

tshape ShapeAt(const tshape& s, int32_t x, int32_t y) {
    tshape out = NewShapeLike(s);
    for (int32_t i = 0; i < s.Count(); ++i) out[i] = Offset16(s[i].dx + x, s[i].dy + y);
    return out;
}

tshape ShapeUnion(const tshape& s, const tshape& t) {
    tshape out;
    out.entries.reserve(s.entries.size() + t.entries.size());
    out.entries = s.entries;
    for (const ShapeEntry& e : t.entries) {
        // Checking the growing result also drops repeats within t; repeats already in s stay.
        if (!Holds(out.entries, e)) out.entries.push_back(e);
    }
    out.entries.shrink_to_fit();
    return out;
}

tshape ShapeRing(const tshape& s) {
    tshape out;
    out.entries.reserve(s.entries.size() * 6);
    for (const ShapeEntry& e : s.entries) {
        for (int k = 0; k < 6; ++k) {
            ShapeEntry n = Offset16(e.dx + HexDx[k], e.dy + HexDy[k]);
            if (!Holds(s.entries, n) && !Holds(out.entries, n)) out.entries.push_back(n);
        }
    }
    out.entries.shrink_to_fit();
    return out;
}

// An empty shape throws instead of answering false, so callers must test for it first. The offset
// (1, -1) is searched as 0xFFFF0001.
bool in_shape(uint32_t v, const tshape& s) {
    if (s.Count() < 1 || s.Count() > 1000) throw ShapeError("Shape error (in_shape)");
    for (const ShapeEntry& e : s.entries) {
        if (PackShapeEntry(e) == v) return true;
    }
    return false;
}

void FreeShape(tshape& s) {
    s.entries.clear();
    // clear() alone would keep the vector's capacity.
    s.entries.shrink_to_fit();
}

}  // namespace world
