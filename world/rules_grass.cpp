/*
 * Fills DefGrass from the keyword loop of the GRASS section: GRASS_TYPE picks the current entry,
 * and NAME, UNTRAMPLED and TRAMPLED then write to it until END_OF_GRASS.
 */
#include "world/rules_grass.h"

#include <utility>

namespace world {

namespace {

// A count, then that many picture names; a 17th name is a range error.
void ReadPictures(RulesSection& section, uint8_t& count, std::array<std::string, MaxGrassPictures>& names) {
    count = section.Byte();
    for (int32_t i = 1; i <= count; ++i) {
        std::string name = section.String();
        if (i > MaxGrassPictures) section.OutOfRange(i, 1, MaxGrassPictures);
        // A longer name is cut, not refused: one of 20 characters keeps its first 16.
        if (name.size() > GrassPictureNameLength) name.resize(GrassPictureNameLength);
        names[static_cast<size_t>(i - 1)] = std::move(name);
    }
}

}  // namespace

void ReadGrassSection(RulesReader& reader) {
    RulesSection section(reader, "GRASS");
    GrassCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        // Taken again on every pass, so it follows the last GRASS_TYPE; keywords ahead of the
        // first one write to entry 1 without raising GrassCount.
        tdefgrasstype& type = DefGrass.type[static_cast<size_t>(current)];
        if (keyword == "GRASS_TYPE") {
            current = section.Int(1, MaxGrassType);
            if (current > GrassCount) GrassCount = current;
            tdefgrasstype& chosen = DefGrass.type[static_cast<size_t>(current)];
            // Only the list lengths go back to 0; the type's name and the old picture names stay
            // until overwritten.
            chosen.untrampledCount = 0;
            chosen.trampledCount = 0;
        } else if (keyword == "NAME") {
            type.name = section.String();
        } else if (keyword == "UNTRAMPLED") {
            ReadPictures(section, type.untrampledCount, type.untrampled);
        } else if (keyword == "TRAMPLED") {
            ReadPictures(section, type.trampledCount, type.trampled);
        } else if (keyword == "END_OF_GRASS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
