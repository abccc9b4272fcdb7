// The statistics history: per side 0..8 a series of samples of the side's counts, strengths and resources, one per
// period of play, each with the events (losses, kills, gains) that happened in it. The last sample of a side's list
// is the open sample of the current period: events go into it, and its counts are filled when the next is opened.
// The debriefing screens draw it; it is part of the game state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace world {

// Kinds of events raised by the world itself; the other kinds belong to the code that raises them.
struct StatsEventKind {
    enum : uint8_t {
        LostHuman = 6,  // value: the side that destroyed it
        LostVehicle = 7,
        LostBuilding = 8,
        DestroyedHuman = 9,  // value: the side that lost it
        DestroyedVehicle = 10,
        DestroyedBuilding = 11,
    };
};

struct StatsEvent {
    uint8_t kind = 0;
    uint8_t value = 0;  // the low 8 bits of the value given
};

// In this order.
struct StatsSample {
    int16_t humans = 0;  // placed objects of the side at the end of the period
    int16_t vehicles = 0;
    int16_t buildings = 0;
    int16_t humanStrength = 0;
    int16_t vehicleStrength = 0;
    int16_t buildingStrength = 0;
    int16_t cans = 0;  // over the side's bases, low 16 bits
    int16_t oil = 0;
    int16_t aldurium = 0;
    std::unique_ptr<std::vector<StatsEvent>> events;  // the period's events; nil until the first
};

using StatsList = std::vector<StatsSample>;

// One list per side 0..8; a missing list is nil.
extern std::array<std::unique_ptr<StatsList>, 9> StatsHistory;

// For each side: makes its list when it is missing, else empties it (freeing every sample with its events).
void ClearStatsHistory();

// Appends the event (kind, value) to the last sample of the side's list, making the sample's event list when it has
// none. Nothing for a side outside 0..8; nothing either before the side's first sample (there is no period yet that
// the event could belong to).
void AddStatsEvent(int32_t kind, int32_t side, int32_t value);

}  // namespace world
