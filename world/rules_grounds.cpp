/*
 * Fills DefGrounds from the GROUNDS section: GROUND picks the entry that NAME and DUMMY_COLOR
 * write to, while GROUND_LABEL belongs to the whole table.
 */
#include "world/rules_grounds.h"

namespace world {

void ReadGroundsSection(RulesReader& reader) {
    RulesSection section(reader, "GROUNDS");
    GroundCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefground& ground = DefGrounds.ground[static_cast<size_t>(current)];
        if (keyword == "GROUND_LABEL") {
            DefGrounds.label = section.String();
        } else if (keyword == "GROUND") {
            current = section.Int(1, MaxGround);
            // GroundCount is the highest number seen, not how many were given: GROUND 5 alone
            // makes it 5.
            if (current > GroundCount) GroundCount = current;
            tdefground& chosen = DefGrounds.ground[static_cast<size_t>(current)];
            chosen.name.clear();
            chosen.dummyColor = DefaultDummyColor;
            chosen.spare = 0;
        } else if (keyword == "NAME") {
            ground.name = section.String();
        } else if (keyword == "DUMMY_COLOR") {
            ground.dummyColor = section.Hex();
        } else if (keyword == "ACTIONS") {
            // Noted before SkipTo moves the reader on, so that the error points at the ACTIONS
            // left open and not at the place where the search stopped.
            const int32_t line = reader.Line();
            if (!reader.SkipTo("END_OF_ACTIONS")) reader.FailAt(line, "Missing END_OF_ACTIONS in GROUNDS");
        } else if (keyword == "END_OF_GROUNDS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
