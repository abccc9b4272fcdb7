/*
 * Keeps a single sorted vector, filled from the object table or from a given list, and searches it
 * by bisection. Both ways of filling sort with the same order, which the search depends on.
 */
#include "script/unit_names.h"

#include <algorithm>
#include <utility>

#include "platform/text.h"
#include "world/object_table.h"

namespace zorl {

namespace {

std::vector<UnitName>& UnitNames() {
    static std::vector<UnitName> names;
    return names;
}

// Equal identifiers order by number: "Alpha" 7 and "alpha" 3 put 3 first.
bool UnitNameBefore(const UnitName& a, const UnitName& b) {
    int order = platform::CompareFolded(a.ident, b.ident);
    return order != 0 ? order < 0 : a.number < b.number;
}

}  // namespace

void ZORL_build_unit_names() {
    std::vector<UnitName>& names = UnitNames();
    names.clear();
    for (const world::tmapobject& object : world::TableObjects()) {
        if (!object.ident.empty()) names.push_back({object.ident.str(), object.id});
    }
    std::sort(names.begin(), names.end(), UnitNameBefore);
}

void ZORL_free_unit_names() {
    // Swapping with a temporary also gives back the buffer, which clear() would keep.
    std::vector<UnitName>().swap(UnitNames());
}

void ZORL_set_unit_names(std::vector<UnitName> names) {
    std::sort(names.begin(), names.end(), UnitNameBefore);
    UnitNames() = std::move(names);
}

int32_t ZORL_find_unit_name(std::string_view name) {
    const std::vector<UnitName>& names = UnitNames();
    // Lands on the first of several equal identifiers, hence the lowest number.
    auto it = std::lower_bound(names.begin(), names.end(), name, [](const UnitName& entry, std::string_view key) {
        return platform::CompareFolded(entry.ident, key) < 0;
    });
    return it != names.end() && platform::CompareFolded(it->ident, name) == 0 ? it->number : 0;
}

const std::vector<UnitName>& UnitNameList() {
    return UnitNames();
}

}  // namespace zorl
