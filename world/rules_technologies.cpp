/*
 * Fills the technology table. TECHNOLOGY picks the entry, the later keywords write to it through
 * the tech helper, and the highest number and the order of definition are kept alongside.
 */
#include "world/rules_technologies.h"

namespace world {

void ReadTechnologiesSection(RulesReader& reader) {
    RulesSection section(reader, "TECHNOLOGIES");
    DefinedTechnologyCount = 0;
    int32_t defined = 0;
    // 0 until the first TECHNOLOGY: a value given before it has no entry to go to.
    int32_t current = 0;
    auto tech = [&]() -> tdeftech& {
        if (current < 1) section.OutOfRange(current, 1, MaxTechnology);
        return DefTechnologies[static_cast<size_t>(current)];
    };
    for (;;) {
        const std::string keyword = section.Keyword();
        if (keyword == "TECHNOLOGY") {
            current = section.Int(1, MaxTechnology);
            if (current > DefinedTechnologyCount) DefinedTechnologyCount = static_cast<uint8_t>(current);
            ++defined;
            // Counts keywords, not entries: TECHNOLOGY 5, 3, 5 leaves order 3 in entry 5 and order
            // 2 in entry 3.
            DefTechnologies[static_cast<size_t>(current)].definitionOrder = static_cast<uint8_t>(defined);
        } else if (keyword == "NAME") {
            tech().name = section.String();
        } else if (keyword == "LAB") {
            // Looked up before the value is read, so a missing TECHNOLOGY is reported with the
            // line of the LAB keyword.
            tdeftech& t = tech();
            t.laboratory = section.Byte();
        } else if (keyword == "NATIONS") {
            tdeftech& t = tech();
            for (bool& available : t.availableToNation) available = section.Int() > 0;
        } else if (keyword == "REQUIRES") {
            tdeftech& t = tech();
            const int32_t k = section.Int();
            if (k < 0 || k > 2) reader.Fail("TECHNOLOGY " + std::to_string(current) + " requires too much");
            // Both places are emptied first, so REQUIRES 1 7 leaves 7 and 0 whatever stood there
            // before.
            t.required = {};
            for (int32_t i = 0; i < k; ++i) t.required[static_cast<size_t>(i)] = section.Byte();
        } else if (keyword == "TIME") {
            tdeftech& t = tech();
            t.researchTime = section.Int16();
        } else if (keyword == "END_OF_TECHNOLOGIES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
