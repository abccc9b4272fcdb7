/*
 * Uses the side number as an index into DefSides, so the range is checked first.
 */
#include "world/side_colour_code.h"

#include "engine/coded_text.h"
#include "world/rules_sides.h"

namespace world {

std::u16string SideColourCode(int32_t side) {
    if (side < 0 || side > MaxSide) return engine::ColourCodeText(0xFFFFFF);
    return engine::ColourCodeText(DefSides.side[static_cast<size_t>(side)].lightColor);
}

}  // namespace world
