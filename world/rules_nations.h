// Rules section NATIONS: the names and symbols of the four nations (0 nature, 1 American, 2 Arabian, 3 Russian).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/rules_reader.h"
#include "world/rules_shared_readers.h"

namespace world {

struct tdefnation {
    std::string name;
    std::string symbol;
};

struct tdefnations {
    std::string label;
    std::array<tdefnation, MaxNation + 1> nation;  // nation n at index n
};

inline tdefnations DefNations;
inline int32_t NationCount = 0;

// Reads the section after its keyword, up to END_OF_NATIONS.
void ReadNationsSection(RulesReader& reader);

}  // namespace world
