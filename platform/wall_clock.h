// The calendar clock: the local date and time of day, for the time stamps of logs. Nothing the game computes may
// read it (the tick clock is platform/clock.h).
#pragma once

#include <cstdint>

namespace platform {

struct WallTime {
    int32_t year = 0;
    int32_t month = 0;  // 1..12
    int32_t day = 0;    // 1..31
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// The local date and time now, to the second.
WallTime LocalWallTime();

}  // namespace platform
