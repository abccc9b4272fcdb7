/*
 * Fills a shared table of powers and serves clamped look-ups from it. BuildRateTable has to run
 * before RateAt or CustomRate gives usable factors.
 */
#include "world/rate_table.h"

#include "platform/rounding.h"
#include "world/helpers.h"

namespace world {

IndexedArray<RateRow, 0, RateRows> RateTable;

void BuildRateTable() {
    RateTable[0].Fill(0.0);
    for (int32_t r = 1; r <= RateRows; ++r) {
        // (50 + r) / 50 is the nearest double to 1 + 0.02 r; 1.0 + 0.02 * r would round twice.
        const double base = static_cast<double>(50 + r) / 50.0;
        RateRow& row = RateTable[r];
        row[0] = 1.0;
        // Each step reads the neighbour nearer column 0, so column 0 comes first; row 3 has base
        // 1.06 and column 2 about 1.1236.
        for (int32_t j = 1; j <= RateLastColumn; ++j) row[j] = row[j - 1] * base;
        for (int32_t j = -1; j >= RateFirstColumn; --j) row[j] = row[j + 1] / base;
    }
}

double RateAt(int32_t row, int32_t column) {
    return RateTable[Min(Max(row, 0), RateRows)][Min(Max(column, RateFirstColumn), RateLastColumn)];
}

int32_t CustomRate(int32_t value, int32_t level, int32_t x) {
    return platform::RoundHalfEven32(static_cast<double>(value) * RateAt(level, x));
}

}  // namespace world
