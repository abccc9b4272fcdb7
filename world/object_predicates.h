// Small questions about objects that the movement, placement and simulation code all ask alike.
#pragma once

#include <cstdint>

namespace world {

struct tmapobject;

// The weapon number of the time lapser.
inline constexpr uint8_t TimeLapserWeapon = 49;
// The shot kind of a vehicle that pushes through destroyable environment elements.
inline constexpr uint8_t ClearingShotKind = 12;

// A vehicle of vehicle type 2 (Behemoth). No for nil.
bool IsBehemoth(const tmapobject* object);
// A vehicle whose `shotKind` is 12: it clears destroyable environment elements out of its way. No for nil.
bool IsEnvironmentClearer(const tmapobject* object);
// A vehicle with weapon 49, or a building with turret weapon 49. No for nil.
bool HasTimeLapser(const tmapobject* object);

}  // namespace world
