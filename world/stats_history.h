// The statistics history: per side 0..8 a series of samples of the side's counts, strengths and resources, one per
// period of play, each with the events (losses, kills, gains) that happened in it. The last sample of a side's list
// is the open sample of the current period: events go into it, and its counts are filled when the next is opened.
// The debriefing screens draw it; it is part of the game state.
//
// Also here: the strength figures of a side that the samples record, and the events of a unit's loss. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace world {

struct tmapobject;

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

// MarkActiveSides; then each side, 0 to 8, gets a new zeroed sample when its list is empty or, unless startOnly, when
// it is active. Without startOnly the sample before the new last one of PlayerSide's list is closed, at the same
// position in every active side's list: it counts the side's placed humans, vehicles and buildings, adds up the cans,
// oil and aldurium of the pools of the side's bases (base by base, each amount and the sums in 16 bits) and takes
// the side's SideStrength. While PlayerSide's list holds fewer than two samples there is nothing to close, and a side
// whose list has no sample at that position is not filled. A missing list is made.
void TakeStatsSample(bool startOnly);

// The events of a unit's loss: for a human, vehicle or building, event 6, 7 or 8 for its side with the destroyer's
// side as value, then 9, 10 or 11 for the destroyer's side with the unit's side as value. A destroyer side of -1
// counts as side 0. Nothing for nil, a crate, or an object of side 0 and nation 0 (nature's animals).
void RecordObjectLoss(const tmapobject* object, int32_t destroyerSide);

// The three strength figures of a side the samples keep.
struct SideStrengthValues {
    uint16_t humans = 0;
    uint16_t vehicles = 0;
    uint16_t buildings = 0;
};

// The strength of the side's placed units, from their lives, defence and attack strengths (world/unit_stats.h),
// scaled by the side's researched technologies:
// - a human of the side above its nation's life floor F, or a tamed tiger of side 0 whose tamer is of the side:
//   f x defence x (lives - B), f the attack strength of its class at its combat level and B its nation's life base,
//   divided by 196 for a desert warrior, by 365 for the tiger, else by 256 (a soldier of nation 2 and a sniper scaled
//   by the technologies that raise them);
// - a vehicle above 250 lives with fuel: its chassis's defence x its weapon strength x (lives - 240) / 256, and 195
//   more for a vehicle of nation 2 once the side has technology 43;
// - a bunker or turret of a base above 250 lives: defence x its weapon strength scaled by the power of its base x
//   (lives - 235) / 256; an armoury, barracks, breastwork or fort above 250 lives: (its type's HUMANS + 1) x 10 x
//   defence x (lives - 235) / 256.
// The first armed vehicle or building of the table that carries the double laser (weapon 10) adds nothing. The
// sums are taken in 64 bits, every division drops the remainder, and the figures are the sums divided by 200, 260
// and 330, kept within 0..65535.
SideStrengthValues SideStrength(int32_t side);

}  // namespace world
