/*
 * Turns numbers into zero-padded decimal fields through one shared helper, and builds the object
 * list from the four-digit fields.
 */
#include "world/command_fields.h"

#include <charconv>

#include "world/object_table.h"

namespace world {

namespace {

std::string ZeroPadded(int64_t value, size_t width) {
    // An int64 takes at most 20 characters with its sign, so to_chars cannot run out of room.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    std::string text(digits, end);
    const bool negative = value < 0;
    // The sign does not count towards the width: -42 at width 6 becomes -000042.
    const size_t length = text.size() - (negative ? 1 : 0);
    if (length < width) text.insert(negative ? 1 : 0, width - length, '0');
    return text;
}

}  // namespace

std::string ZeroPadInt6(int32_t value) {
    return ZeroPadded(value, 6);
}

std::string ZeroPadWord4(int32_t value) {
    return ZeroPadded(static_cast<uint16_t>(value), 4);
}

std::string ZeroPadInt10(int32_t value) {
    return ZeroPadded(static_cast<uint32_t>(value), 10);
}

std::string FormatObjectList(std::span<const int32_t> numbers) {
    std::string list;
    size_t kept = 0;
    for (const int32_t number : numbers) {
        if (number < 0 || number > ObjectTableSize) continue;
        // Tests kept rather than the position, so skipped leading numbers leave no stray comma.
        if (kept > 0) list += ',';
        list += ZeroPadWord4(number);
        ++kept;
    }
    if (kept == 0 || kept > MaxListedObjects) return {};
    return ZeroPadWord4(static_cast<int32_t>(kept)) + ':' + list;
}

}  // namespace world
