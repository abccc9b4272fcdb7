// The unit filter language of the scripts: a list that tests one unit. Its first element decides its form:
//   a list            the filter is the conjunction of all its elements (each a filter itself);
//   f_and (1)         the operands after it must all pass;
//   f_or (2)          one operand after it must pass;
//   f_not (3)         the conjunction of its operands, each with its own f_not prefix;
//   any other value   a predicate constant, its arguments the elements after it.
// In a combination every operand is a list, which may be preceded by any number of f_not constants (an odd number
// inverts it). A malformed filter is reported once per unit tested ("Filter error: ...  Result set to false") and
// makes the filter false for that unit: the error ends the whole evaluation, so an f_not around the part that failed
// does not turn it into true. Any other predicate value (27 among them) is false without a report.
//
// Triggers run filters over the whole object table every tick, so an evaluation walks the list as it stands and
// allocates nothing; only a report builds its text.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/values.h"

namespace world {
struct tmapobject;
}

namespace zorl {

// Whether the unit passes the filter whose first node is `filter` (null: the empty filter, which every unit passes).
bool EvalUnitFilter(const world::tmapobject& unit, const ListNode* filter);

// Reports "Filter error: " + message + "  Result set to false" as a run-time error of BuiltinCallerThread.
void ReportFilterError(std::string_view message);

// Whether the unit stands in area `area`: false for an area number outside 1..AreaCount and for a unit that is nil or
// not placed. A human inside a vehicle or building stands where its container does.
bool IsUnitInArea(const world::tmapobject* unit, int32_t area);

// The object whose hex stands for the unit's position: a human's container while it is inside one, else the unit.
const world::tmapobject& PositionHolder(const world::tmapobject& unit);

}  // namespace zorl
