// The predefined constants of the script language: names that the lexer replaces by their integer values, looked
// up with the letter case ignored.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zorl {

struct PredefinedConstant {
    std::string_view name;
    int32_t value;
};

// Every constant, in the order of the language's reference.
std::span<const PredefinedConstant> PredefinedConstants();

// Whether `name` is a predefined constant (letter case ignored); when it is, `value` receives its value, otherwise
// `value` is left alone.
bool ZORL_find_constant(std::string_view name, int32_t& value);

}  // namespace zorl
