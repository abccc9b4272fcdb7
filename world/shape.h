// Shapes: ordered sets of hex offsets around an anchor hex. Building footprints, entrances and the rings around
// them, the shapes of the rules and the goal areas of the path search are all shapes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace world {

// One hex offset. Offsets are 16-bit and their arithmetic wraps at 16 bits.
struct ShapeEntry {
    int16_t dx = 0;
    int16_t dy = 0;

    friend bool operator==(const ShapeEntry&, const ShapeEntry&) = default;
};

// An entry as one 32-bit value: dx in the low 16 bits, dy in the high 16 bits. Membership tests compare these.
constexpr uint32_t PackShapeEntry(int16_t dx, int16_t dy) {
    return uint32_t{static_cast<uint16_t>(dx)} | (uint32_t{static_cast<uint16_t>(dy)} << 16);
}
constexpr uint32_t PackShapeEntry(ShapeEntry e) {
    return PackShapeEntry(e.dx, e.dy);
}

// A counted list of entries in a fixed order. An empty shape stands for "no shape": the operations that find
// nothing return one.
struct tshape {
    std::vector<ShapeEntry> entries;

    int32_t Count() const { return static_cast<int32_t>(entries.size()); }
    bool Empty() const { return entries.empty(); }
    ShapeEntry& operator[](int32_t i) { return entries[static_cast<size_t>(i)]; }
    const ShapeEntry& operator[](int32_t i) const { return entries[static_cast<size_t>(i)]; }

    friend bool operator==(const tshape&, const tshape&) = default;
};

// Raised by in_shape on a shape it cannot search.
class ShapeError : public platform::Error {
public:
    using platform::Error::Error;
};

// Rotation of an offset (x, y) to facing d: x' = a x + b y, y' = c x + e y, one row {a, b, c, e} per facing.
// Each facing step turns a neighbour offset one direction further clockwise.
inline constexpr std::array<std::array<int16_t, 4>, 6> ShapeRotation{{
    {1, 0, 0, 1},
    {1, -1, 1, 0},
    {0, -1, 1, -1},
    {-1, 0, 0, -1},
    {-1, 1, -1, 0},
    {0, 1, -1, 1},
}};

// The offset (x, y) rotated to facing d (0..5).
ShapeEntry RotateOffset(ShapeEntry offset, int32_t d);

// n entries, all (0, 0).
tshape NewShape(int32_t n);
// As many entries as s has, for the caller to fill (they start as (0, 0)).
tshape NewShapeLike(const tshape& s);
// Every entry of s rotated to facing d (0..5), in the same order.
tshape RotatedShape(const tshape& s, int32_t d);
// Every entry of s moved by (x, y).
tshape ShapeAt(const tshape& s, int32_t x, int32_t y);
// The entries of s in order, then each entry of t that the result does not hold yet.
tshape ShapeUnion(const tshape& s, const tshape& t);
// The hexes next to s that are not in s: for each entry in order, its neighbours in directions 0..5, each taken
// the first time it is met.
tshape ShapeRing(const tshape& s);
// Whether some entry of s packs to v. s must hold 1 to 1000 entries; otherwise "Shape error (in_shape)".
bool in_shape(uint32_t v, const tshape& s);
// Releases the entries; s is empty afterwards.
void FreeShape(tshape& s);

}  // namespace world
