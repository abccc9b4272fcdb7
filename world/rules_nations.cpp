/*
 * Fills DefNations from the NATIONS section, NATION choosing the entry that NAME and SYMBOL then
 * write to.
 */
#include "world/rules_nations.h"

namespace world {

void ReadNationsSection(RulesReader& reader) {
    RulesSection section(reader, "NATIONS");
    NationCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        tdefnation& nation = DefNations.nation[static_cast<size_t>(current)];
        if (keyword == "NATION_LABEL") {
            DefNations.label = section.String();
        } else if (keyword == "NATION") {
            // Nation 0 is a valid entry but never raises NationCount, so nations 0 to 3 give a
            // count of 3, not 4.
            current = section.Int(0, MaxNation);
            if (current > NationCount) NationCount = current;
            // The symbol of an earlier reading stays.
            DefNations.nation[static_cast<size_t>(current)].name.clear();
        } else if (keyword == "NAME") {
            nation.name = section.String();
        } else if (keyword == "SYMBOL") {
            nation.symbol = section.String();
        } else if (keyword == "END_OF_NATIONS") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
