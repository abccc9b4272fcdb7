// Rules section OBJECTS: six label texts, stored for the drawing and the interface.
#pragma once

#include <string>

#include "world/rules_reader.h"

namespace world {

struct tdefobjects {
    std::string objectLabel;
    std::string xCoordLabel;
    std::string yCoordLabel;
    std::string directionLabel;
    std::string frameLabel;
    std::string randomLabel;
};

inline tdefobjects DefObjects;

// Reads the section after its keyword, up to END_OF_OBJECTS.
void ReadObjectsSection(RulesReader& reader);

}  // namespace world
