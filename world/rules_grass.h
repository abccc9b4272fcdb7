// Rules section GRASS: the grass types and the names of their pictures, standing and trampled.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxGrassType = 10;
// Pictures per list, and the characters a picture name keeps.
inline constexpr int32_t MaxGrassPictures = 16;
inline constexpr size_t GrassPictureNameLength = 16;

struct tdefgrasstype {
    std::string name;
    uint8_t untrampledCount = 0;
    uint8_t trampledCount = 0;
    // Picture n at index n - 1, each at most 16 characters.
    std::array<std::string, MaxGrassPictures> untrampled;
    std::array<std::string, MaxGrassPictures> trampled;
};

struct tdefgrass {
    std::array<tdefgrasstype, MaxGrassType + 1> type;  // grass type n at index n (1..10)
};

inline tdefgrass DefGrass;
inline int32_t GrassCount = 0;

// Reads the section after its keyword, up to END_OF_GRASS.
void ReadGrassSection(RulesReader& reader);

}  // namespace world
