// Rules section UPGRADES: values that improve as a side researches technologies, four levels each.
#pragma once

#include <array>
#include <cstdint>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxUpgrade = 50;
inline constexpr int32_t MaxUpgradeLevel = 3;

struct UpgradeRecord {
    std::array<int32_t, MaxUpgradeLevel + 1> level{};  // the value at level 0..3
    // The technology that gives each level; level 0's is always 0.
    std::array<int32_t, MaxUpgradeLevel + 1> tech{};
    bool uhp = false;
    bool uvp = false;
    bool ubp = false;
    bool los = false;
};

// The upgrade entries the code reads by number (the rules give each one's values).
struct UpgradeEntry {
    enum : int32_t {
        OilMineOutput = 1,
        PlantOutput = 3,
        SolarEngineSpeed = 4,
        CombustionEngineSpeed = 5,
        BuildingLevel = 7,
        SoldierRange = 9,
        SoldierDamage = 10,
        MachineGunRate = 11,
        GunDamage = 12,
        RocketRange = 13,
        HeavyGunRate = 14,
        BehemothDamage = 15,
        ChemicalDamage = 16,
        SpecialChassisDefence = 17,
        MortarRange = 18,
        SniperRange = 20,
        AlduriumSpeed = 21,
        AlduriteMineOutput = 22,
        AldurPlantOutput = 23,
        ComputerSight = 26,
        ComputerLevel = 27,
        SpecialChassisSpeed = 28,
        HumanSight = 30,
        WeaponSight = 31,
        RemoteLevel = 32,
        RemoteSight = 33,
        LaserDamage = 34,
        CameraRadius = 35,
        TimeLapseStrength = 37,
        LapserStrength = 38,
        ApemanLevel = 43,
        StimulatedDefence = 44,
        AlduriumRocketRange = 48,
        LaserRange = 49,
        SolarPlantOutput = 50,
    };
};

inline std::array<UpgradeRecord, MaxUpgrade + 1> Upgrades;  // upgrade n at index n
inline int32_t UpgradeCount = 0;

// Reads the section after its keyword, up to END_OF_UPGRADES. UPGRADE n clears record n only when n is above the
// count so far; LEVEL a v sets levels a..3 to v.
void ReadUpgradesSection(RulesReader& reader);

}  // namespace world
