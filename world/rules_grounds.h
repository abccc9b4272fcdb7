// Rules section GROUNDS: the names of the ground types and the colours the map editor shows them in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxGround = 20;
// The colour a ground type gets when GROUND selects it (00BBGGRR).
inline constexpr uint32_t DefaultDummyColor = 0x507090;

struct tdefground {
    std::string name;
    uint32_t dummyColor = 0;
    // Set to 0 by GROUND and never read from the file.
    int32_t spare = 0;
};

struct tdefgrounds {
    std::string label;
    std::array<tdefground, MaxGround + 1> ground;  // ground n at index n (1..20)
};

inline tdefgrounds DefGrounds;
inline int32_t GroundCount = 0;

// Reads the section after its keyword, up to END_OF_GROUNDS. The ACTIONS lists are passed over to END_OF_ACTIONS;
// one the file never closes raises "Missing END_OF_ACTIONS in GROUNDS" with the line of its ACTIONS.
void ReadGroundsSection(RulesReader& reader);

}  // namespace world
