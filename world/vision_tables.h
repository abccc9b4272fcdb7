// The geometry tables of sight and fire, built once at start-up: the straight distance of every hex offset up to
// 100 columns and rows, and for every ring around a hex the angles (in 1/120 of a turn) each of its hexes covers
// seen from the centre, with the ring hex that covers each angle. No trigonometry runs in the game; the sweeps and
// the line of fire read these.
//
// A ring of radius r around (x, y) is walked from (x, y) + r steps in direction 4: for each side s = 0..5 in turn
// r hexes are visited, stepping once in direction s after each. Step k (1..r) of side s is the hex's place on the
// ring.
#pragma once

#include <array>
#include <cstdint>

#include "world/hex_geometry.h"

namespace world {

inline constexpr int32_t MaxSightOffset = 100;  // columns or rows the distance table covers either way
inline constexpr int32_t MaxRing = 100;
inline constexpr int32_t RingAngles = 120;

// SightDistanceTable[dx + 100][dy + 100] = HexDeltaLength(dx, dy).
extern std::array<std::array<uint16_t, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> SightDistanceTable;
// [ring 1..100][side 0..5][step 1..100]; index 0 of ring and step unused. The angles may run below 0 and up to 119;
// they are read mod 120.
using RingAngleTable = std::array<std::array<std::array<int8_t, MaxRing + 1>, 6>, MaxRing + 1>;
extern RingAngleTable RingAngleFirst;
extern RingAngleTable RingAngleLast;
// RingOffset[ring 1..100][angle 0..119]: the offset of the ring hex that covers the angle (the later hex of the walk
// where two overlap).
extern std::array<std::array<HexPos, RingAngles>, MaxRing + 1> RingOffset;

// The place of an offset on its ring (the ring of radius HexDistance(dx, dy)): side s and step k of the ring walk.
struct RingStep {
    uint8_t side = 0;
    uint8_t step = 0;  // 0: the offset lies on no ring of the tables (the centre, or farther than ring 100)
};
// RingPlace[dx + 100][dy + 100].
extern std::array<std::array<RingStep, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> RingPlace;

// Fills the tables. Cheap enough to run again; the results never change.
void BuildVisionTables();

// The first and last angle that step k (1..r) of side s of the ring of radius r >= 1 covers, read mod 120; none when
// the last is below the first. Up to ring 100 these are the entries of RingAngleFirst and RingAngleLast; beyond it
// the same rule is worked out for the ring asked.
struct RingAngleSpan {
    int32_t first = 0;
    int32_t last = -1;
};
// The rule worked out for a ring past the tables.
RingAngleSpan RingAnglesBeyondTables(int32_t r, int32_t s, int32_t k);
// In the header, as the walk of firing positions asks it of every hex it passes.
inline RingAngleSpan RingAnglesOf(int32_t r, int32_t s, int32_t k) {
    if (r > MaxRing) return RingAnglesBeyondTables(r, s, k);
    return {RingAngleFirst[static_cast<size_t>(r)][static_cast<size_t>(s)][static_cast<size_t>(k)],
            RingAngleLast[static_cast<size_t>(r)][static_cast<size_t>(s)][static_cast<size_t>(k)]};
}

// Calls f(slot) for the angles first..last in turn, each read mod 120 as its slot 0..119, for the spans of the rings
// (which run from -120 up to 239 at the widest) without a division per angle.
template <typename F>
void ForEachRingAngle(int32_t first, int32_t last, F&& f) {
    int32_t a = first;
    for (; a <= last && a < 0; ++a) f(a + RingAngles);
    for (; a <= last && a < RingAngles; ++a) f(a);
    for (; a <= last; ++a) f(a - RingAngles);
}

// Whether low < n / d in the language's division (truncating toward 0), for d > 0, without dividing: the slopes of
// the sweeps are compared with a horizon far more often than they are stored.
constexpr bool BelowQuotient(int32_t low, int32_t n, int32_t d) {
    // From 0 up the quotient is the floor of n / d, so low < it when (low + 1) * d <= n, that is low * d < n - d + 1;
    // below 0 it is the ceiling, so low < it when low * d < n. One comparison with a selected bound, no branch on n.
    const int64_t bound = int64_t{n} - (n >= 0 ? d - 1 : 0);
    return int64_t{low} * d < bound;
}

// The slopes of the sweeps, n / d for a distance d > 0 as the language divides (truncating toward 0), by a
// multiplication with the distance's reciprocal instead of a division: ceil(2^35 / d) times |n|, shifted down by 35, is
// the floor of |n| / d for every |n| < 2^19 and d < 2^16, as the error the rounding up adds stays below 2^-16, under
// the least fraction 1 / d that a remainder leaves. A height difference of the map times 1000 is far below 2^19;
// other values, and distances below 9 (whose reciprocal needs more than 32 bits), are divided.
inline constexpr int32_t ReciprocalDistances = 32768;
extern const std::array<uint32_t, ReciprocalDistances> DistanceReciprocal;  // 0 below 9
inline int32_t DivideByDistance(int32_t n, int32_t d) {
    const uint32_t a = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    if (d < 9 || d >= ReciprocalDistances || a >= (1u << 19)) return n / d;
    const auto q = static_cast<int32_t>((uint64_t{a} * DistanceReciprocal[static_cast<size_t>(d)]) >> 35);
    return n < 0 ? -q : q;
}

// Whether |dx| and |dy| are within the distance table.
constexpr bool InSightTable(int32_t dx, int32_t dy) {
    return dx >= -MaxSightOffset && dx <= MaxSightOffset && dy >= -MaxSightOffset && dy <= MaxSightOffset;
}
// The place on its ring of an offset inside the table.
inline RingStep RingPlaceOf(int32_t dx, int32_t dy) {
    return RingPlace[static_cast<size_t>(dx + MaxSightOffset)][static_cast<size_t>(dy + MaxSightOffset)];
}
// The distance of an offset inside the table.
inline int32_t SightDistance(int32_t dx, int32_t dy) {
    return SightDistanceTable[static_cast<size_t>(dx + MaxSightOffset)][static_cast<size_t>(dy + MaxSightOffset)];
}

// Calls f(hx, hy, side, step) for every hex of the ring of radius r >= 1 around (x, y) in walk order, on the map
// or not.
template <typename F>
void WalkRing(int32_t x, int32_t y, int32_t r, F&& f) {
    int32_t hx = x + r * HexDx[4];
    int32_t hy = y + r * HexDy[4];
    for (int32_t s = 0; s < 6; ++s) {
        for (int32_t k = 1; k <= r; ++k) {
            f(hx, hy, s, k);
            hx += HexDx[static_cast<size_t>(s)];
            hy += HexDy[static_cast<size_t>(s)];
        }
    }
}

}  // namespace world
