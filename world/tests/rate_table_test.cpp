// The rate table. The whole-table checksum comes from rate_table_model.py, a separate model that makes the table by
// the same procedure in Python's doubles; the single values were worked out by hand.
#include "world/rate_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/pakformat/crc32.h"
#include "tests/fixtures/world_state.h"

namespace world {
namespace {

using RateTableTest = fixtures::WorldTest;

TEST_F(RateTableTest, EveryEntryIsTheModelsBitForBit) {
    BuildRateTable();
    std::vector<uint8_t> bytes;
    for (int32_t r = 0; r <= RateRows; ++r) {
        for (int32_t j = RateFirstColumn; j <= RateLastColumn; ++j) {
            uint64_t bits = 0;
            std::memcpy(&bits, &RateTable[r][j], sizeof bits);
            for (int32_t b = 0; b < 8; ++b) bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
        }
    }
    EXPECT_EQ(core::Crc32(bytes), 0x3A9DC54Bu);
}

TEST_F(RateTableTest, LookUpsClampTheirRowAndColumn) {
    // The world's reset builds the table, as the start-up does.
    struct Case {
        const char* what;
        double value, expected;
    };
    const Case cases[] = {
        {"column 0 of every row is 1", DefenceFactor(0), 1.0},
        {"1.02^1", SpeedFactor(1), 1.02},
        {"1.06^-1", OperatorFactor(-1), 1.0 / 1.06},
        {"row 0 reads 0", RateAt(0, 5), 0.0},
        {"a row below 0 reads row 0", RateAt(-3, 5), 0.0},
        {"a row above 6 reads row 6", RateAt(9, 2), RateTable[6][2]},
        {"a column below -10 reads column -10", OperatorFactor(-14), RateTable[3][-10]},
        {"a column above 50 reads column 50", SkillFactor(60), RateTable[4][50]},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.what;
    // 1.08^6 = 1.586874322944 exactly; the table is within a few last places of it.
    EXPECT_NEAR(SkillFactor(6), 1.586874322944, 5e-13);
}

TEST_F(RateTableTest, CustomRateScalesByTheClampedEntry) {
    struct Case {
        int32_t value, level, x, expected;
    };
    const Case cases[] = {
        {100, 0, 5, 0},      // row 0
        {100, 4, 60, 4690},  // column 50: 100 x 1.08^50 = 4690.16
        {100, 4, 50, 4690},  // the same column asked for directly
        {50, 1, 1, 51},      // 51 exactly
        {25, 2, 1, 26},      // 26.0
        {1000, 3, -1, 943},  // 943.396
        {-100, 6, 2, -125},  // 125.44 below 0
        {250, 1, 0, 250},    // column 0
        {100, 7, 1, 112},    // a level above 6 reads row 6
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CustomRate(c.value, c.level, c.x), c.expected) << c.value << ", " << c.level << ", " << c.x;
    }
}

}  // namespace
}  // namespace world
