// Rules section BIOGRAPHIES: the database the names of new characters are drawn from. Nationality rows give
// cumulative weights per name column; names are listed per nationality row, name kind and band; band weights say
// how often each band is drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/rules_reader.h"

namespace world {

inline constexpr int32_t MaxNationalityRow = 28;
inline constexpr int32_t MaxNameColumn = 4;
inline constexpr int32_t MaxCharacterName = 4000;
inline constexpr int32_t MaxNameListEntries = 6500;
inline constexpr int32_t MaxNameKind = 3;  // 1 male surname, 2 male first name, 3 female first name
inline constexpr int32_t MaxNameBand = 4;

// Name columns: 1 American, 2 Arabian desert warriors, 3 other Arabians, 4 Russians. The weight of row r in column
// c is the row's cumulative value minus that of row r - 1.
struct NationalityRow {
    std::string code;                              // at most 2 characters
    std::array<uint16_t, MaxNameColumn> weight{};  // column c at index c - 1, cumulative over the rows
};

struct tnamedatabase {
    std::array<NationalityRow, MaxNationalityRow + 1> row;  // row r at index r; row 0 stays all zero
    std::vector<std::string> names;                         // name i at index i - 1
    // Name numbers by row, kind (index 1..3) and band (0..4), in the order the names were listed.
    std::array<std::array<std::array<std::vector<int16_t>, MaxNameBand + 1>, MaxNameKind + 1>, MaxNationalityRow + 1>
        lists;
    int32_t listEntries = 0;
    // Band weights 1..4 (index 1..4), cumulative: band 1, bands 1 + 2, ... Band 0 is never drawn.
    std::array<uint8_t, MaxNameBand + 1> bandWeight{};
};

inline tnamedatabase NameDatabase;

// Reads the section after its keyword, up to END_OF_BIOGRAPHIES. A NATIONALITY subsection numbers its rows from 1
// and fills the rows after its last one with the last one's totals; a NAMES subsection starts the names and the
// lists again from empty.
void ReadBiographiesSection(RulesReader& reader);

}  // namespace world
