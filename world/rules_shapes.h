// Rules section SHAPES: ten hex shapes that the links, fields and goal areas use by number.
#pragma once

#include <array>
#include <cstdint>

#include "world/rules_reader.h"
#include "world/shape.h"

namespace world {

inline constexpr int32_t MaxShapeDefinition = 10;

inline std::array<tshape, MaxShapeDefinition + 1> ShapeDefinitions;  // shape n at index n

// Reads the section after its keyword, up to END_OF_SHAPES.
void ReadShapesSection(RulesReader& reader);

}  // namespace world
