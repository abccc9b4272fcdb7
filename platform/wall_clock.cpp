/*
 * Breaks the system time into local calendar fields; tm counts years from 1900 and months from 0,
 * hence the two additions.
 */
#include "platform/wall_clock.h"

#include <ctime>

namespace platform {

WallTime LocalWallTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    WallTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

}  // namespace platform
