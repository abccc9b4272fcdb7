/*
 * Moves the wind between random levels along segments laid end to end. UpdateWind advances the
 * shared Wind state, WindValue reads its rounded level, and the two record functions carry the
 * state to and from its saved form.
 */
#include "render/wind.h"

#include <algorithm>

#include "core/random_streams.h"
#include "platform/rounding.h"

namespace render {

WindState Wind;

namespace {

int32_t WindDraw(int32_t n) {
    return core::RandomStream5(n);
}

int32_t NextTick(int32_t t) {
    return static_cast<int32_t>(static_cast<uint32_t>(t) + 1u);
}

}  // namespace

void UpdateWind() {
    WindState& w = Wind;
    w.tick = NextTick(w.tick);
    // A segment of no length (only a loaded file can give one) would divide by zero below.
    if (w.end < w.tick || w.end <= w.start) {
        w.start = w.end;
        w.previous = w.next;
        // The lowest of four draws favours calm. With previous 40 and calmest 20, next is 30; a
        // length draw of 50 then gives 60 * 0.7 = 42 ticks, so stronger winds get shorter
        // segments.
        int32_t calmest = WindDraw(100);
        for (int i = 0; i < 3; ++i) calmest = std::min(calmest, WindDraw(100));
        w.next = (calmest + w.previous) / 2;
        const double length = (WindDraw(90) + 10) * (1 - w.next / 100);
        w.end = platform::RoundHalfEven32(length + w.start);
        if (w.end <= w.start) w.end = NextTick(w.start);
    }
    const double span = static_cast<double>(w.end) - w.start;
    const double toEnd = static_cast<double>(w.end) - w.tick;
    const double fromStart = static_cast<double>(w.tick) - w.start;
    // Squared weights ease the change: a quarter of the way from 40 to 30, k is 0.5625 and j
    // 0.0625, which gives 39 instead of 37.5.
    const double k = (toEnd * toEnd) / (span * span);
    const double j = (fromStart * fromStart) / (span * span);
    const double now = static_cast<double>(platform::RoundHalfEven32((w.previous * k + w.next * j) / (k + j)));
    w.value = static_cast<int32_t>(now);
    // w.wind still holds the previous step's level here, so it is updated last.
    const double g = now > w.wind ? (now - w.previous) + 0.2 * now : 0.2 * now;
    w.gust = std::max(w.gust - 0.3, (w.gust + g) / 2);
    w.wind = now;
}

int32_t WindValue() {
    return Wind.value;
}

flow::WindRecord GetWindRecord() {
    flow::WindRecord r;
    r.time = {Wind.start, Wind.tick, Wind.end};
    r.strength = {Wind.previous, Wind.wind, Wind.next};
    r.scatter = Wind.gust;
    return r;
}

void SetWindRecord(const flow::WindRecord& record) {
    Wind.start = record.time[0];
    Wind.tick = record.time[1];
    Wind.end = record.time[2];
    Wind.previous = record.strength[0];
    Wind.wind = record.strength[1];
    Wind.next = record.strength[2];
    Wind.gust = record.scatter;
    Wind.value = platform::RoundHalfEven32(Wind.wind);
}

}  // namespace render
