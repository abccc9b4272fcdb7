// Contamination and time-lapse shimmers: short animations scattered over random hexes around aldurium
// contamination and where time runs slow. Each list retires finished shimmers and scatters new ones every game tick;
// the overlay pass draws them every frame. The scatter draws from stream 17, which the synchronisation value leaves
// out. The time-lapse shimmers are saved with the game (display state: only seen hexes get them, so they are not
// hashed); the contamination shimmers are not. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace render {

inline constexpr int32_t ShimmerSlots = 300;
inline constexpr int32_t ContaminationSources = 10;
// A hex of this time-distortion level or more shimmers.
inline constexpr int32_t TimeLapseLevel = 150;

struct Shimmer {
    // Map pixels.
    int32_t x = 0;
    int32_t y = 0;
    uint8_t picture = 0;
    uint8_t countdown = 0;
    friend bool operator==(const Shimmer&, const Shimmer&) = default;
};

std::vector<Shimmer>& ContaminationShimmers();
std::vector<Shimmer>& TimeLapseShimmers();

struct ContaminationSource {
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
};
// From the delayed effects in list order: kind 20 with radius 10, kind 25 with radius 20; at most 10.
std::vector<ContaminationSource> ContaminationSourceList();

// The hex a linear index stands for: row n div W, column (first column of the row) + n mod W, W the last column of
// row 0 plus 1. False when that hex is off the map.
bool SampleHex(int32_t n, int32_t& x, int32_t& y);

void ContaminationTick();
void DrawContamination();
void ClearContamination();

void TimeLapseTick();
void DrawTimeLapse();
void ClearTimeLapsers();
int32_t TimeLapserCount();
Shimmer GetTimeLapser(int32_t n);
// Appends a shimmer; nothing when 300 exist.
void LoadTimeLapser(int32_t x, int32_t y, uint8_t picture, uint8_t countdown);

// The frame a shimmer of the list shows: countdown div 10 + 1 (contamination) or div 4 + 1 (time lapse).
int32_t ContaminationFrame(const Shimmer& s);
int32_t TimeLapseFrame(const Shimmer& s);

// Sets the shimmer members of the overlay stages; Remove puts the neutral ones back.
void InstallShimmerStages();
void RemoveShimmerStages();

}  // namespace render
