/*
 * Fills the side table and derives a lighter tint from each minimap colour. SIDE picks the entry
 * that the following keywords write to, and the tint is worked out at once when MINIMAP_COLOR is
 * read.
 */
#include "world/rules_sides.h"

namespace world {

namespace {

// c + 0.7 (255 - c) is (3 c + 1785) / 10 exactly; rounded in whole numbers, halves to the even neighbour.
uint32_t Brighten(uint32_t c) {
    // c = 10 gives 1815, so whole is 181 and rest 5; 181 is odd and goes up to 182. c = 0 gives
    // 1785, and 178 is even and stays.
    const uint32_t tenths = 3 * c + 1785;
    uint32_t whole = tenths / 10;
    const uint32_t rest = tenths % 10;
    if (rest > 5 || (rest == 5 && (whole & 1) != 0)) ++whole;
    return whole;
}

}  // namespace

uint32_t LightColorOf(uint32_t color) {
    const uint32_t red = Brighten(color & 0xFF);
    const uint32_t green = Brighten((color >> 8) & 0xFF);
    const uint32_t blue = Brighten((color >> 16) & 0xFF);
    // 0x0000FF becomes 0xB2B2FF: red stays 255, green and blue rise from 0 to 178. The top byte is
    // dropped.
    return red | (green << 8) | (blue << 16);
}

void ReadSidesSection(RulesReader& reader) {
    RulesSection section(reader, "SIDES");
    DefinedSideCount = 0;
    int32_t current = 0;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefside& side = DefSides.side[static_cast<size_t>(current)];
        if (keyword == "SIDE_LABEL") {
            DefSides.label = section.String();
        } else if (keyword == "SIDE") {
            current = section.Int(0, MaxSide);
            if (current > DefinedSideCount) DefinedSideCount = current;
            // side was bound before current changed, so the new entry is looked up again. Its
            // colours are not cleared.
            tdefside& chosen = DefSides.side[static_cast<size_t>(current)];
            chosen.name.clear();
            chosen.defaultNation = -1;
        } else if (keyword == "NAME") {
            side.name = section.String();
        } else if (keyword == "DEFAULT_NATION") {
            side.defaultNation = section.Int();
        } else if (keyword == "COLOR") {
            side.color = section.Hex();
        } else if (keyword == "MINIMAP_COLOR") {
            side.minimapColor = section.Hex();
            side.lightColor = LightColorOf(side.minimapColor);
        } else if (keyword == "END_OF_SIDES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
