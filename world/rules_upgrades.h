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

inline std::array<UpgradeRecord, MaxUpgrade + 1> Upgrades;  // upgrade n at index n
inline int32_t UpgradeCount = 0;

// Reads the section after its keyword, up to END_OF_UPGRADES. UPGRADE n clears record n only when n is above the
// count so far; LEVEL a v sets levels a..3 to v.
void ReadUpgradesSection(RulesReader& reader);

}  // namespace world
