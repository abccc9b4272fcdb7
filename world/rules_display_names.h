// The display names of the rules entries: six UTF-16 lists of the game-initialisation folder, in the language's own
// copy where the pack has one, and the choice of a language's part of a bilingual label.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace world {

struct tExclamationsText {
    std::u16string text;
};

// One key of ExclamationTexts (8-bit) with its text.
struct ExclamationTextEntry {
    std::string key;
    tExclamationsText record;
};

// Sorted by key without regard to case; a key given twice stays twice, in file order.
inline std::vector<ExclamationTextEntry> ExclamationTexts;
// The record of the first entry whose key equals `key` without regard to case, or none.
const tExclamationsText* FindExclamationText(std::string_view key);

inline constexpr int32_t MaxTechName = 72;
inline constexpr int32_t MaxBuildName = 50;
inline constexpr int32_t MaxPeopleName = 30;
inline constexpr int32_t MaxBonusName = 10;
inline constexpr int32_t MaxVehicleNameKind = 4;
inline constexpr int32_t MaxVehicleName = 100;

// Text n at index n.
inline std::array<std::u16string, MaxTechName + 1> TechNames;
inline std::array<std::u16string, MaxBuildName + 1> BuildNames;
inline std::array<std::u16string, MaxPeopleName + 1> PeopleNames;
inline std::array<std::u16string, MaxBonusName + 1> BonusNames;
// By part kind (0 chassis, 1 engine, 2 control, 3 weapon, 4 others) and number; (4, 0) is localised text 472.
inline std::array<std::array<std::u16string, MaxVehicleName + 1>, MaxVehicleNameKind + 1> VehicleNames;

// The entry of a list: "data\gameinit\" + stem + ".wri", in the language's copy where the pack has one.
std::string DisplayNameFile(std::string_view stem);

// Reads Exclamations, TechNames, BuildNames, PeopleNames, BonusNames and VehicleNames, in this order. A missing file
// raises the wide reader's "Cannot open " + name; a number that is not one raises "'t' is not a valid integer value
// in <stem>", a number outside its list "Value v out of range lo..hi in <stem>", both EReadException with the line.
// A group that the end of the file cuts short is dropped.
void LoadDisplayNameLists();

// The current language's part of a bilingual label such as C(Tank)E(Tank II): the text after "E(", else after the
// first "(", up to ")" or the end; a label without "(" stands as it is.
std::string PickLanguageText(std::string_view label);

// Tests: the lists emptied.
void ResetDisplayNameLists();

}  // namespace world
