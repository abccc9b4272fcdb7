// The number fields of a command text: decimal, left-padded with zeros to a fixed width. The interpreter reads
// exactly the width, so a number wider than its field shifts every later field; the writers of commands keep their
// values in range.
#pragma once

#include <cstdint>
#include <string>

namespace world {

// The value in at least six digits (a tick).
std::string ZeroPadInt6(int32_t value);
// The value as a 16-bit unsigned number (a negative one as its 16-bit form) in at least four digits (a unit,
// coordinate, parameter, count or side).
std::string ZeroPadWord4(int32_t value);

}  // namespace world
