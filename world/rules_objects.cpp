/*
 * Copies six label texts from the OBJECTS section into DefObjects, each keyword followed by one
 * string.
 */
#include "world/rules_objects.h"

namespace world {

void ReadObjectsSection(RulesReader& reader) {
    RulesSection section(reader, "OBJECTS");
    // No keyword is required and none depends on another, so they may come in any order; a label
    // left out keeps its earlier text, and one given twice keeps the later.
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "OBJECT_LABEL") {
            DefObjects.objectLabel = section.String();
        } else if (keyword == "XCOORD_LABEL") {
            DefObjects.xCoordLabel = section.String();
        } else if (keyword == "YCOORD_LABEL") {
            DefObjects.yCoordLabel = section.String();
        } else if (keyword == "DIRECTION_LABEL") {
            DefObjects.directionLabel = section.String();
        } else if (keyword == "FRAME_LABEL") {
            DefObjects.frameLabel = section.String();
        } else if (keyword == "RANDOM_LABEL") {
            DefObjects.randomLabel = section.String();
        } else if (keyword == "END_OF_OBJECTS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
