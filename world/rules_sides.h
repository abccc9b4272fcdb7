// Rules section SIDES: the names and colours of the nine sides (side 0 is nature).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxSide = 8;

// Colours are 32-bit colour values with red in the low byte, then green, then blue (00BBGGRR).
struct tdefside {
    std::string name;
    uint32_t color = 0;
    uint32_t minimapColor = 0;
    // The minimap colour brightened towards white; made from it when MINIMAP_COLOR is read.
    uint32_t lightColor = 0;
    int32_t defaultNation = 0;
};

struct tdefsides {
    std::string label;
    std::array<tdefside, MaxSide + 1> side;  // side n at index n
};

inline tdefsides DefSides;
// The highest side number the last SIDES section defined.
inline int32_t DefinedSideCount = 0;

// Each of red, green and blue c becomes c + 0.7 (255 - c), rounded to the nearest (halves to the even one).
uint32_t LightColorOf(uint32_t color);

// Reads the section after its keyword, up to END_OF_SIDES.
void ReadSidesSection(RulesReader& reader);

}  // namespace world
