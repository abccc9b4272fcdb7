/*
 * Fills the shape table from text: SHAPE_TYPE picks the entry and HEXES replaces its whole hex
 * list.
 */
#include "world/rules_shapes.h"

#include "world/rules_shared_readers.h"

namespace world {

void ReadShapesSection(RulesReader& reader) {
    RulesSection section(reader, "SHAPES");
    int32_t current = 0;
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "SHAPE_TYPE") {
            current = section.Int();
            if (current > MaxShapeDefinition) reader.Fail("in SHAPES_TYPE");
        } else if (keyword == "HEXES") {
            // Still 0 before the first SHAPE_TYPE; zero and negative numbers pass the check there
            // and are refused here, before they become an index.
            if (current < 1) section.OutOfRange(current, 1, MaxShapeDefinition);
            ShapeDefinitions[static_cast<size_t>(current)] = ReadHexList(section);
        } else if (keyword == "END_OF_SHAPES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
