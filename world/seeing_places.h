// Seeing places: sight without a unit. A temporary place (a glimpse) lights a disc around its hex for `time` ticks;
// a permanent one (a hidden camera, `time` 0 or below) sweeps like a unit, with shadows. A place serves one side, or
// every side 1..8 when bit 7 of its side is set; for each side it serves it keeps the radius it applied, so that
// removing its sight takes away exactly what was given. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <forward_list>

namespace world {

inline constexpr uint8_t EverySideBit = 0x80;

struct SeeingPlace {
    uint8_t side = 0;  // bit 7: every side 1..8
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
    int32_t time = 0;                     // above 0: ticks left; 0 or below: permanent
    std::array<int32_t, 9> sideRadius{};  // the radius applied for each side 1..8
};

// Newest first.
extern std::forward_list<SeeingPlace> SeeingPlaceList;

// Whether the place serves side s.
bool ServesSide(const SeeingPlace& place, int32_t s);

// A new place at the head of the list, its radius kept for every side; no sight yet.
SeeingPlace& NewSeeingPlace(int32_t side, int32_t x, int32_t y, int32_t radius, int32_t time);
// NewSeeingPlace and ApplySeeingPlace.
SeeingPlace& AddSeeingPlace(int32_t side, int32_t x, int32_t y, int32_t radius, int32_t time);
// Gives and takes away the place's sight for every side it serves: a disc for a temporary place, a sweep for a
// permanent one.
void ApplySeeingPlace(const SeeingPlace& place);
void RemoveSeeingPlaceSight(const SeeingPlace& place);
// Takes the sight of and removes every place at (x, y) whose side is `side`, or every place there for a negative
// side.
void RemoveSeeingPlace(int32_t side, int32_t x, int32_t y);
// One game tick: every temporary place counts down; one that reaches 0 takes its disc away and is removed.
void TickSeeingPlaces();
// Empties the list without touching the counters (mission set-up).
void ClearSeeingPlaces();
// For every camera (time below 0) and every side it serves, in side order: its sight is taken away, its radius
// becomes the side's value of upgrade 35 and the sight is given again.
void RefreshCameraRadii();
// Gives (add) or takes away the sweep of every camera 1..r hexes from (x, y).
void RefreshCamerasNear(int32_t x, int32_t y, int32_t r, bool add);
// Applies every place again, newest first (the recount).
void ApplyAllSeeingPlaces();

}  // namespace world
