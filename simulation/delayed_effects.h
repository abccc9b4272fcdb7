// What the entries of the delayed-effect list do when their tick comes: the impacts of shots and their area
// patterns, the special weapons, the self-destruction and the bomb, the contaminated deposits, the time-lapse
// fields, the aldurite rocket with its blast and radiation, and the oil crates that explode. The list itself and
// its entry are in simulation/delayed_events.h. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "simulation/delayed_events.h"
#include "world/world_hooks.h"

namespace sim {

// The fixed damage values (against humans, vehicles, buildings) of the deposit's last blast, the rocket's blast and
// the radiation it leaves.
inline constexpr std::array<int32_t, 3> DepositBlastDamage{1500, 1200, 900};
inline constexpr std::array<int32_t, 3> RocketBlastDamage{2000, 20000, 17000};
inline constexpr std::array<int32_t, 3> RocketRadiationDamage{2000, 2000, 0};

// The effect kinds that keep running and count `due` down instead of waiting for it.
inline constexpr uint8_t DepositContaminationKind = 20;
inline constexpr uint8_t TimeLapseEndKind = 21;
inline constexpr uint8_t RocketBlastKind = 24;
inline constexpr uint8_t RadiationKind = 25;
bool IsContinuousEffect(uint8_t kind);

// The rocket blast's ticks, and the countdown of the radiation it leaves.
inline constexpr int32_t RocketBlastTicks = 125;
inline constexpr int32_t RadiationTicks = 6000;

// ScheduleObjectEvent with three zero damage values.
DelayedEvent* ScheduleObjectEventNoDamage(int32_t due, uint8_t kind, world::tmapobject* source, int32_t x, int32_t y,
                                          uint8_t spread);

// Calls visit for every entry of the kind that is not finished, in list order, as the world reads it: its hex, its
// `due` as the countdown and its source side (the low eight bits: -1 reads as 255).
void VisitDelayedEffects(int32_t kind, const std::function<void(const world::DelayedEffectView&)>& visit);

// Add 1 to, or take 1 from, the time-field count (`effectCount`) of the hex and of every hex of the rings 1..n
// around it; hexes off the map are skipped.
void AddTimeField(int32_t x, int32_t y, int32_t n);
void RemoveTimeField(int32_t x, int32_t y, int32_t n);

// What the rocket impact keeps of the single-player game while its blast runs: the game speed it found and whether
// the slow motion is on. Display state of one machine: reset with the simulation's state, never hashed.
extern int32_t RocketRememberedSpeed;
extern bool RocketSlowMotion;

}  // namespace sim
