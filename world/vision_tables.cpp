/*
 * Fills the shared tables that sight and line of fire read. Apart from the distance reciprocals,
 * which have their own initialiser, they hold nothing useful until BuildVisionTables has run.
 * ComputeVisionTables writes the global tables directly, walking every ring once, and the first
 * call keeps a snapshot that later calls copy back.
 */
#include "world/vision_tables.h"

#include "platform/rounding.h"

namespace world {

std::array<std::array<uint16_t, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> SightDistanceTable;

const std::array<uint32_t, ReciprocalDistances> DistanceReciprocal = [] {
    std::array<uint32_t, ReciprocalDistances> r{};
    // Adding d - 1 rounds the quotient up: entry 9 is 3817748708, which still fits 32 bits.
    for (uint64_t d = 9; d < ReciprocalDistances; ++d) r[d] = static_cast<uint32_t>(((uint64_t{1} << 35) + d - 1) / d);
    return r;
}();
RingAngleTable RingAngleFirst;
RingAngleTable RingAngleLast;
std::array<std::array<HexPos, RingAngles>, MaxRing + 1> RingOffset;
std::array<std::array<RingStep, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> RingPlace;

namespace {

struct VisionTables {
    std::array<std::array<uint16_t, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> distance;
    RingAngleTable first;
    RingAngleTable last;
    std::array<std::array<HexPos, RingAngles>, MaxRing + 1> offset;
    std::array<std::array<RingStep, 2 * MaxSightOffset + 1>, 2 * MaxSightOffset + 1> place;
};

// The angles that a ring hex covers, seen from the ring's centre.
RingAngleSpan ComputeRingAngles(int32_t r, int32_t s, int32_t k) {
    // A side spans 20 angles and a step 20 / r of them, centred on its hex. The 0.501 and 0.499
    // leave out the lower bound and keep the upper one: ring 1, side 0, step 1 gives -9..10 and
    // side 1 starts at 11. On ring 100, step 2 of side 0 gives 1..0, an empty span.
    const double rr = r;
    return {static_cast<int32_t>(platform::RoundHalfEven((k - 1.5) * 20.0 / rr + 20.0 * s + 0.501)),
            static_cast<int32_t>(platform::RoundHalfEven((k - 0.5) * 20.0 / rr + 20.0 * s - 0.499))};
}

void ComputeVisionTables() {
    for (int32_t dx = -MaxSightOffset; dx <= MaxSightOffset; ++dx) {
        for (int32_t dy = -MaxSightOffset; dy <= MaxSightOffset; ++dy) {
            SightDistanceTable[static_cast<size_t>(dx + MaxSightOffset)][static_cast<size_t>(dy + MaxSightOffset)] =
                static_cast<uint16_t>(HexDeltaLength(dx, dy));
        }
    }
    for (int32_t r = 1; r <= MaxRing; ++r) {
        WalkRing(0, 0, r, [r](int32_t hx, int32_t hy, int32_t s, int32_t k) {
            const auto [first, last] = ComputeRingAngles(r, s, k);
            RingAngleFirst[static_cast<size_t>(r)][static_cast<size_t>(s)][static_cast<size_t>(k)] =
                static_cast<int8_t>(first);
            RingAngleLast[static_cast<size_t>(r)][static_cast<size_t>(s)][static_cast<size_t>(k)] =
                static_cast<int8_t>(last);
            for (int32_t a = first; a <= last; ++a) {
                // Adding 120 first keeps the index from going negative: angle -9 lands in slot
                // 111.
                RingOffset[static_cast<size_t>(r)][static_cast<size_t>((a + RingAngles) % RingAngles)] = {hx, hy};
            }
            if (InSightTable(hx, hy)) {
                RingPlace[static_cast<size_t>(hx + MaxSightOffset)][static_cast<size_t>(hy + MaxSightOffset)] = {
                    static_cast<uint8_t>(s), static_cast<uint8_t>(k)};
            }
        });
    }
}

}  // namespace

RingAngleSpan RingAnglesBeyondTables(int32_t r, int32_t s, int32_t k) {
    return ComputeRingAngles(r, s, k);
}

void BuildVisionTables() {
    // Computed once: a reset of the world (every test, every damaged file a test loads) only copies them back.
    static const VisionTables* const built = [] {
        ComputeVisionTables();
        // The list is positional. First and last share a type, so swapping them would still
        // compile and exchange the two tables.
        return new VisionTables{SightDistanceTable, RingAngleFirst, RingAngleLast, RingOffset, RingPlace};
    }();
    SightDistanceTable = built->distance;
    RingAngleFirst = built->first;
    RingAngleLast = built->last;
    RingOffset = built->offset;
    RingPlace = built->place;
}

}  // namespace world
