// The map's unit-identifier list: every object of the object table with an identifier, kept sorted by identifier
// (letter case ignored) for the compiler's lookup of unit names, each with its object number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorl {

struct UnitName {
    std::string ident;
    int32_t number;
};

// Builds the list anew from the object table.
void ZORL_build_unit_names();
void ZORL_free_unit_names();
// Takes the list a saved game holds, sorted into the list's order.
void ZORL_set_unit_names(std::vector<UnitName> names);
// The number of the object whose identifier is `name`, letter case ignored; 0 when none has it. Of two objects with
// one identifier the one with the lower number is found.
int32_t ZORL_find_unit_name(std::string_view name);

// The list in its order: by identifier, then by number.
const std::vector<UnitName>& UnitNameList();

}  // namespace zorl
