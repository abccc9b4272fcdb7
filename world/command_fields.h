// The number fields of a command text: decimal, left-padded with zeros to a fixed width. The interpreter reads
// exactly the width, so a number wider than its field shifts every later field; the writers of commands keep their
// values in range.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace world {

// The most object numbers one command text lists; a longer list would not fit in the text.
inline constexpr size_t MaxListedObjects = 42;

// The value in at least six digits (a tick).
std::string ZeroPadInt6(int32_t value);
// The value as a 16-bit unsigned number (a negative one as its 16-bit form) in at least four digits (a unit,
// coordinate, parameter, count or side).
std::string ZeroPadWord4(int32_t value);
// The value as a 32-bit unsigned number in at least ten digits (a state check value).
std::string ZeroPadInt10(int32_t value);

// The unit list of a command text: the count, ":" and the numbers joined by ",", each in four digits, for example
// "0003:0012,0045,0101". Numbers outside 0..2000 are left out, and the count is that of the numbers kept, so it
// always matches the list that follows. With no number kept, or more than MaxListedObjects kept, the result is the
// empty text: the caller then posts nothing.
std::string FormatObjectList(std::span<const int32_t> numbers);

}  // namespace world
