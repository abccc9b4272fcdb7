// The small records the group-task kinds share: an array of object numbers, the test whether an object stands in a
// task's place, the strength record that sums the fighting value of a group by class with the comparison of two of
// them, and the integer lists a kind keeps. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "script/group_task_calls.h"
#include "script/values.h"
#include "world/imagined_properties.h"
#include "world/object_records.h"

namespace ai {

// Object numbers ---------------------------------------------------------------------------------------------------

inline constexpr int32_t McIdArrayCapacity = 200;

// Entries 1 to count (ids[0] to ids[count - 1]) are used, in the order they were added.
struct McIdArray {
    int32_t count = 0;
    std::array<int32_t, McIdArrayCapacity> ids{};
};

// Appends the id unless the array is full.
void McIdArrayAdd(McIdArray& array, int32_t id);
bool McIdArrayHas(int32_t id, const McIdArray& array);
// Removes the first entry equal to the id, moving the later ones down; whether it was there.
bool McIdArrayRemove(int32_t id, McIdArray& array);
// True when the id was there already; otherwise appends it (unless the array is full) and gives false.
bool McIdArrayInclude(int32_t id, McIdArray& array);
// As McIdArrayInclude, but false at once, adding nothing, when the count is above the capacity.
bool McIdArrayIncludeBounded(int32_t id, McIdArray& array);
// Removes the entry at the 1-based position; false for a position below 1 or above the count.
bool McIdArrayDeleteAt(int32_t position, McIdArray& array);
void McIdArrayClear(McIdArray& array);

// Places ----------------------------------------------------------------------------------------------------------

// Whether the object stands inside the place: a human inside a vehicle or building counts at its container's hex.
// No place holds nothing; a circle holds the hexes at most its radius from its centre; an area the hexes of its mask
// (an area number without an area holds nothing).
bool McPlaceContains(const world::tmapobject& object, const zorl::McPlace& place);

// Strength --------------------------------------------------------------------------------------------------------

// The classes of the strength rows: what the object is.
inline constexpr int32_t McStrengthRows = 3;  // 1 living units, 2 vehicles, 3 buildings

// The fighting value of a group: reff[r - 1][k - 1] sums the contributions of attack value k of the objects of
// class row r; ceff[r - 1] is the total of row r and sum the total of all.
struct McStrength {
    std::array<std::array<int32_t, 3>, McStrengthRows> reff{};
    std::array<int32_t, McStrengthRows> ceff{};
    int32_t sum = 0;
    friend bool operator==(const McStrength&, const McStrength&) = default;
};

// One object's contributions to attack values 1 to 3.
using McContribution = std::array<int32_t, 3>;

void McClearStrength(McStrength& strength);
// The contributions of an object with these properties and lives: r = D x sqrt(sqrt(V / 10) x S / 20 x A / 10)
// with speed S, sight V and attack byte (range) A taken as at least 5, rounded to the nearest, halves to even; above
// 250 lives r becomes ((lives - 180) x r) div 820, otherwise 0; the contributions are r times each attack value.
McContribution McUnitContribution(const world::ObjectPropertyValues& values, int32_t lives);
// The contributions of an object by its own properties (ObjectProperties) and lives.
McContribution McUnitStrength(const world::tmapobject& object);
// Adds the contributions of an object with these properties and lives to class row `row` (1..3), its total and the
// sum.
void McAddStrength(McStrength& strength, int32_t row, const world::ObjectPropertyValues& values, int32_t lives);
// McAddStrength with the object's own properties and lives, in the row of its kind (human 1, vehicle 2, building
// 3); any other object adds nothing.
void McAddObjectStrength(McStrength& strength, const world::tmapobject& object);

// The two weight vectors of the last comparison that weighed anything, shared by the whole program: the attack task
// reads w2 right after its comparison.
struct McWeightTable {
    std::array<double, 3> w1{};
    std::array<double, 3> w2{};
};
extern McWeightTable McWeights;

// The advantage of A over B. Both sums 0 gives 1.0, only A's 0.0, only B's 99999.0 (and McWeights stays as it was).
// Otherwise six passes weigh the attack values against the classes of the other side, starting from equal weights:
// the odd passes W2[j] = sum over k of B.reff[j][k] x W1[k], the even ones W1[j] = sum over k of A.reff[j][k] x W2[k],
// each vector then divided by its sum (a vector whose sum is 0 stays 0). The result is E_A / E_B with
// E_A = sum over k of A's column k x W2[k] and E_B = sum over k of B's column k x W1[k]; an E_B of 0 gives 99999.0
// when E_A is above 0, else 1.0. McWeights holds the final W1 and W2.
double McCompareStrength(const McStrength& a, const McStrength& b);

// Integer lists ---------------------------------------------------------------------------------------------------

// A list of object numbers or other integers that a kind keeps, in order.
using McIntList = std::vector<int32_t>;

int32_t VarListLength(const McIntList& list);
bool IntListContains(int32_t value, const McIntList& list);
// The target becomes one integer per element of the script list, in order, each read as an integer.
void CopyIntList(const zorl::ListNode* list, McIntList& target);

}  // namespace ai
