// The colour codes of the sides for coded text: a side's name or a speaker line in the side's text colour, the
// minimap colour brightened towards white (tdefside::lightColor).
#pragma once

#include <cstdint>
#include <string>

namespace world {

// ColourCodeText of the text colour of side 0..8; "^FFFFFF" (white) for any other number.
std::u16string SideColourCode(int32_t side);

}  // namespace world
