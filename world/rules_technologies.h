// Rules section TECHNOLOGIES: the research tree.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxTechnology = 72;

struct tdeftech {
    std::string name;
    // A text no section fills.
    std::string spare;
    std::array<bool, 3> availableToNation{};  // nation n at index n - 1
    uint8_t laboratory = 0;
    std::array<uint8_t, 2> required{};  // 0: none
    int16_t researchTime = 0;
    // 1 for the first TECHNOLOGY keyword of the section, 2 for the second, ...
    uint8_t definitionOrder = 0;
};

inline std::array<tdeftech, MaxTechnology + 1> DefTechnologies;  // technology n at index n
inline uint8_t DefinedTechnologyCount = 0;

// Reads the section after its keyword, up to END_OF_TECHNOLOGIES.
void ReadTechnologiesSection(RulesReader& reader);

}  // namespace world
