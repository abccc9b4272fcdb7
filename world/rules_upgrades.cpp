/*
 * Fills the upgrade table: UPGRADE picks a record, LEVEL and TECH fill its levels, and the flag
 * words can only switch a flag on.
 */
#include "world/rules_upgrades.h"

#include <limits>

namespace world {

void ReadUpgradesSection(RulesReader& reader) {
    RulesSection section(reader, "UPGRADES");
    UpgradeCount = 0;
    int32_t current = 1;
    for (;;) {
        const std::string keyword = section.Keyword();
        UpgradeRecord& u = Upgrades[static_cast<size_t>(current)];
        if (keyword == "UPGRADE") {
            current = section.Int(1, MaxUpgrade);
            if (current > UpgradeCount) {
                UpgradeCount = current;
                // Indexed by the new current, as u still refers to the record chosen before.
                Upgrades[static_cast<size_t>(current)] = UpgradeRecord();
            }
        } else if (keyword == "LEVEL") {
            const int32_t a = section.Int(0, std::numeric_limits<int32_t>::max());
            const int32_t v = section.Int();
            // LEVEL 0 100 and then LEVEL 2 150 give 100, 100, 150, 150; in the opposite order the
            // 100 would overwrite all four. An a above 3 changes nothing.
            for (int32_t l = a; l <= MaxUpgradeLevel; ++l) u.level[static_cast<size_t>(l)] = v;
        } else if (keyword == "TECH") {
            for (int32_t l = 1; l <= MaxUpgradeLevel; ++l) u.tech[static_cast<size_t>(l)] = section.Int();
        } else if (keyword == "UHP") {
            u.uhp = true;
        } else if (keyword == "UVP") {
            u.uvp = true;
        } else if (keyword == "UBP") {
            u.ubp = true;
        } else if (keyword == "LOS") {
            u.los = true;
        } else if (keyword == "END_OF_UPGRADES") {
            return;
        } else {
            section.Unexpected(keyword);
        }
    }
}

}  // namespace world
