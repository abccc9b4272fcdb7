// The growth factors every unit value is scaled by: six rows of powers (1 + 0.02 r)^j for the columns j = -10..50,
// so that a skill, an operator's level or a building's level of n multiplies by 1.02^n, 1.04^n, ... 1.12^n.
//
// The table is made once at start-up by repeated multiplication and division from column 0 outward, never with
// std::pow: the last bit of a library's power function may differ between the machines of one game, and every
// machine must read the same factors. Every look-up clamps its row to 0..6 (row 0 reads 0) and its column to
// -10..50, so a level that a rule set or a remote operator drives outside the table reads the nearest column.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace world {

inline constexpr int32_t RateRows = 6;
inline constexpr int32_t RateFirstColumn = -10;
inline constexpr int32_t RateLastColumn = 50;

// RateTable[r][j] for r = 0..6 (row 0 all 0) and j = -10..50.
using RateRow = IndexedArray<double, RateFirstColumn, RateLastColumn>;
extern IndexedArray<RateRow, 0, RateRows> RateTable;

// Fills the table: row r has the base (50 + r) / 50, column 0 is 1, each column above is the one below times the
// base and each column below is the one above divided by it. Cheap; the results never change.
void BuildRateTable();

// RateTable[row][column] with the row clamped to 0..6 and the column to -10..50.
double RateAt(int32_t row, int32_t column);

// The named rows: 1.02^n, 1.04^n, 1.06^n and 1.08^n.
inline double SpeedFactor(int32_t n) {
    return RateAt(1, n);
}
inline double DefenceFactor(int32_t n) {
    return RateAt(2, n);
}
inline double OperatorFactor(int32_t n) {
    return RateAt(3, n);
}
inline double SkillFactor(int32_t n) {
    return RateAt(4, n);
}

// value x RateAt(level, x), rounded half to even (the scripts' GetCustomRate).
int32_t CustomRate(int32_t value, int32_t level, int32_t x);

}  // namespace world
