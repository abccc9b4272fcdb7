// Rules section PEOPLE: the human colours, classes (professions), genders, attributes and skills.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "world/rules_reader.h"
#include "world/rules_shared_readers.h"

namespace world {

inline constexpr int32_t MaxHumanColor = 2;
inline constexpr int32_t MaxClass = 21;
inline constexpr int32_t MaxGender = 2;
inline constexpr int32_t MaxAttribute = 2;
inline constexpr int32_t MaxSkill = 4;
inline constexpr int32_t MaxClassAttacks = 3;

// Class types: 1 soldier, 2 engineer, 3 mechanic, 4 scientist, 5 noble, 6 apeman, 7 critter, 8 tiger. Types 1 to 4
// are also the number of the class's own skill (1 combat, 2 engineering, 3 mechanical, 4 scientific).
struct tdefclass {
    std::string name;
    int32_t classType = 0;
    // -1: every nation.
    int32_t nation = 0;
    // By nation 0..3 and variant v at index v - 1.
    std::array<std::array<std::string, 2>, MaxNation + 1> symbols;
    // Whether the picture set of each symbol is in the game pack; set by SYMBOLS.
    std::array<std::array<bool, 2>, MaxNation + 1> symbolFilePresent{};
    int32_t defenceBonus = 0;
    int32_t speedBonus = 0;
    int32_t sightBonus = 0;
    uint8_t defenceBonusByte = 0;
    uint8_t speedBonusByte = 0;
    uint8_t sightBonusByte = 0;
    int32_t animCount = 0;
    std::array<std::array<int32_t, 2>, MaxNation + 1> fallDirections{};  // indexed as the symbols
    int32_t attackCount = 0;
    std::array<AttackBlock, MaxClassAttacks> attacks;  // attack k at index k - 1
    int32_t selX = 0;
    int32_t selY = 0;
    std::string soundName;
    bool soundCycles = false;
};

struct tdefhumancolor {
    std::string name;
};
struct tdefgender {
    std::string name;
    std::string symbol;
};
struct tdefattribute {
    std::string name;
};
struct tdefskill {
    std::string name;
};

// Entry n of each table at index n.
struct tdefhuman {
    std::string humanLabel;
    std::string nameLabel;
    std::string descriptionLabel;
    int32_t sight = 0;
    std::string colorsLabel;
    std::array<tdefhumancolor, MaxHumanColor + 1> color;
    std::string classesLabel;
    std::array<tdefclass, MaxClass + 1> humanClass;
    std::string gendersLabel;
    std::array<tdefgender, MaxGender + 1> gender;
    std::string attributesLabel;
    std::array<tdefattribute, MaxAttribute + 1> attribute;
    std::string skillsLabel;
    std::array<tdefskill, MaxSkill + 1> skill;
};

inline tdefhuman DefHuman;
inline int32_t HumanColorCount = 0;
inline int32_t ClassCount = 0;
inline int32_t GenderCount = 0;
inline int32_t AttributeCount = 0;
inline int32_t SkillCount = 0;

// The entry a class symbol's picture set lies in: "people_small\" + symbol + ".gmz" in the small edition,
// "people\" + symbol + ".gmz" in the full one.
std::string PeopleSymbolFile(std::string_view symbol);

// Reads the section after its keyword, up to END_OF_PEOPLE.
void ReadPeopleSection(RulesReader& reader);

}  // namespace world
