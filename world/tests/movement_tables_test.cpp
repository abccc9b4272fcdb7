// The speed tables and the step duration. The whole-table checksum comes from movement_tables_model.py, a separate
// model of both tables in exact rational arithmetic; the single entries were worked out by hand.
#include "world/movement_tables.h"

#include <gtest/gtest.h>

#include "core/pakformat/crc32.h"
#include "tests/fixtures/world_state.h"

namespace world {
namespace {

using MovementTablesTest = fixtures::WorldTest;

// Ties are what matter here. 32.5 gives 32 and 22.5 gives 22, where rounding halves up would give
// 33 and 23. 17.5 and 247.5 go up to the even 18 and 248.
TEST_F(MovementTablesTest, EntriesOnHalvesRoundToEven) {
    InitMovementTables();
    struct Case {
        const char* what;
        int32_t value, expected;
    };
    // A foot index is direction, then 8 x rise + slope direction, then cover + 16 x growth: block
    // 16 + 2 is rise 2, slope direction 2, and 17 is cover 1, growth 1. A vehicle index is 64 x
    // class + factor, so 1216 = 64 x 19 begins class 19.
    const Case cases[] = {
        {"flat bare ground", FootSpeed[0][0][0], 25},
        {"rise 1 straight up (32.5)", FootSpeed[0][8][0], 32},
        {"rise 1 straight down (17.5)", FootSpeed[3][8 + 0][0], 18},
        {"rise 1 across, slope direction 2 moving 1", FootSpeed[1][8 + 2][0], 30},              // 100 x 12 / 40
        {"rise 2 up on full growth of cover class 15", FootSpeed[2][16 + 2][16 * 3 + 15], 76},  // 190 x 16 / 40
        {"cover class 1, growth class 1 (102 + 4/3) x 10 / 40 = 25.83", FootSpeed[4][2][17], 26},
        {"rise 5 is impassable", FootSpeed[0][40][0], 0},
        {"ground value 64 is impassable", FootSpeed[0][0][64], 0},
        {"wheeled, class 10, factor 4 (22.5)", VehicleSpeed[1][64 * 10 + 4], 22},
        {"wheeled, class 0, factor 4", VehicleSpeed[1][4], 25},
        {"special tracks, class 8, factor 12 (247.5)", VehicleSpeed[6][64 * 8 + 12], 248},
        {"hover, class 5", VehicleSpeed[7][64 * 5 + 4], 0},
        {"factor 0 is impassable", VehicleSpeed[2][64 * 3], 0},
        {"index 1216 is impassable", VehicleSpeed[2][1216], 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.what;
}

// The running checksum is passed from entry to entry, so the loop order counts as much as the
// values. Splitting each entry low byte first keeps the result the same on hosts of either byte
// order. Vehicle row 0 is left out here; the next test covers it.
TEST_F(MovementTablesTest, BothTablesMatchTheExactModel) {
    InitMovementTables();
    uint32_t crc = 0;
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t block = 0; block < 54; ++block) {
            for (int16_t v : FootSpeed[i][block]) {
                const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)};
                crc = core::Crc32(bytes, 2, crc);
            }
        }
    }
    for (int32_t t = 1; t <= 7; ++t) {
        for (int16_t v : VehicleSpeed[t]) {
            const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF)};
            crc = core::Crc32(bytes, 2, crc);
        }
    }
    EXPECT_EQ(crc, 0x11CA1567u);
}

TEST_F(MovementTablesTest, TheExtraBlocksAndDirectionsStayImpassable) {
    InitMovementTables();
    for (int32_t d = 0; d < FootDirections; ++d) {
        for (int32_t block = 0; block < FootSlopeBlocks; ++block) {
            // Block 13 (rise 1, slope direction 5) is skipped, while block 14 (rise 1, 6) must
            // hold zeros, since only slope directions 0 to 5 carry costs.
            const bool holdsCosts = d < 6 && block < 40 && block % 8 < 6;  // rises 5 and 6 cost 0 too
            if (holdsCosts) continue;
            for (int16_t v : FootSpeed[d][block]) ASSERT_EQ(v, 0) << "direction " << d << ", block " << block;
        }
    }
    for (int16_t v : VehicleSpeed[0]) ASSERT_EQ(v, 0);
}

// Both entries are spoilt first, so a 25 afterwards can only come from the reset filling the
// tables anew.
TEST_F(MovementTablesTest, TheWorldResetBuildsTheTablesAgain) {
    FootSpeed[0][0][0] = 1;
    VehicleSpeed[1][4] = 1;
    ResetWorldState();
    EXPECT_EQ(FootSpeed[0][0][0], 25);
    EXPECT_EQ(VehicleSpeed[1][4], 25);
}

TEST_F(MovementTablesTest, StepTicksIsTheCeilingInSixteenBits) {
    struct Case {
        int32_t speed, cost;
        uint16_t expected;
    };
    // The values fit (7 x cost - 1) div speed + 1, with the difference cut to sixteen bits: 174
    // div 10 + 1 = 18.
    const Case cases[] = {
        {25, 25, 7},         // 175 / 25
        {10, 25, 18},        // 17.5 up
        {7, 1, 1},           // exactly one tick
        {0, 25, 65535},      // out of fuel: the longest step instead of a division by zero
        {25, 0, 2622},       // a cost of 0 wraps: 65535 div 25 + 1
        {1, 10000, 4464},    // 69999 wraps to 4463
        {65536, 25, 65535},  // a speed that is 0 in sixteen bits
    };
    for (const Case& c : cases) EXPECT_EQ(StepTicks(c.speed, c.cost), c.expected) << c.speed << ", " << c.cost;
}

}  // namespace
}  // namespace world
