// The texts and table cells of the selection and info panels: for a human, vehicle or building its name, class,
// parts, crew and control, and a table that explains each shown value (base value, modifiers, result); the
// production and research queues of a factory or lab; the two status icon codes of an object. Nothing here feeds
// the simulation: every number comes from the unit statistics and the records.
//
// Info tables have rows 1 speed, 2 defence, 3 to 5 attack values 1 to 3 (k = row - 2) and columns 1 base value, 2
// and 3 modifiers, 4 result; a cell the rules leave unfilled is the empty cell. Labels are localised texts
// (core::GetText) and the display-name lists; a list look-up outside its list gives an empty text. U(k) is
// UpgradeValue(k, the object's side). Where a text or cell is "left as it was", the function takes it in and gives
// it back unchanged. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/object_records.h"

namespace world {

struct InfoCell {
    std::u16string label;
    std::u16string value;

    bool empty() const { return label.empty() && value.empty(); }
    friend bool operator==(const InfoCell&, const InfoCell&) = default;
};

// ---------------------------------------------------------------------------------------------------------------
// Number forms and cell makers

std::u16string NumberText(int64_t n);        // plain decimal
std::u16string SignedText(int32_t n);        // "+5", "+0", "-3"
std::u16string SpacedSignedText(int32_t n);  // " + 5", " - 3"
// The change a factor makes in percent: p = x - 1, "+" round(100 p) "%" for p >= 0, else "-" round(-100 p) "%".
std::u16string FactorPercentText(double x);
InfoCell NumberCell(std::u16string label, int32_t n);
InfoCell SignedNumberCell(std::u16string label, int32_t n);
InfoCell PercentCell(std::u16string label, double x);

// The display-name lists read with a checked index: empty outside the list.
std::u16string BonusNameText(int32_t bonus);
std::u16string BuildNameText(int32_t kind);
std::u16string PeopleNameText(int32_t humanClass);
std::u16string VehicleNameText(int32_t partKind, int32_t number);

// ---------------------------------------------------------------------------------------------------------------
// Humans (D below is ATTR 1 with the stimulant upgrade, S the four skill levels summed)

InfoCell HumanInfoCell(const tclovek& human, int32_t row, int32_t column);
// Row 1 speed, row 2 defence, rows 3 to 5 the combat level; "???" for any other row.
std::u16string HumanAttributeLine(const tclovek& human, int32_t row);
// Skill k (1..4): column 1 level, 2 shown experience (level <= 10), 3 where the next level begins (level < 10),
// 4 a note when the skill may gain no more in this mission.
InfoCell HumanSkillCell(const tclovek& human, int32_t k, int32_t column);
std::u16string HumanSpeedLine(const tclovek& human);
std::u16string HumanDefenceLine(const tclovek& human);
std::u16string HumanAttackLine(const tclovek& human, int32_t k);
// The character's display name, text 353 when it has none.
std::u16string HumanNameText(const tclovek& human);
// The class name, and but for a wild creature the level of the class's own skill.
std::u16string HumanClassText(const tclovek& human);

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

InfoCell VehicleInfoCell(const tvehicle& vehicle, int32_t row, int32_t column);
// The share of the operator in the value of rate row r (1 speed, 3 defence and attack), by the control.
InfoCell VehicleOperatorCell(const tvehicle& vehicle, int32_t rateRow);
// The operator's skill; for a rider control with its rider `previous` is given back.
std::u16string OperatorSkillText(const tvehicle& vehicle, const std::u16string& previous);
std::u16string VehicleSpeedLine(const tvehicle& vehicle);
std::u16string VehicleDefenceLine(const tvehicle& vehicle);
std::u16string VehicleAttackLine(const tvehicle& vehicle, int32_t k);
std::u16string ChassisNameText(const tvehicle& vehicle);
std::u16string EngineNameText(const tvehicle& vehicle);
// The weapon's name; a cargo bay adds its load in percent.
std::u16string WeaponNameText(const tvehicle& vehicle);
std::u16string ControlStateText(const tvehicle& vehicle, const std::u16string& previous);
std::u16string OperatorText(const tvehicle& vehicle, const std::u16string& previous);

// ---------------------------------------------------------------------------------------------------------------
// Buildings

InfoCell BuildingInfoCell(const tbuilding& building, int32_t row, int32_t column);
// A bunker's gunner or a turret's computer; for other kinds `previous` is given back.
InfoCell BuildingOperatorCell(const tbuilding& building, int32_t rateRow, const InfoCell& previous);
std::u16string BuildingAttackLine(const tbuilding& building, int32_t k);
std::u16string BuildingKindText(const tbuilding& building);
std::u16string BuildingWeaponText(const tbuilding& building);
std::u16string BuildingCrewText(const tbuilding& building);

// ---------------------------------------------------------------------------------------------------------------
// Queues and status

inline constexpr int32_t MaxShownQueue = 10;

struct ProductEntry {
    int32_t chassis = 0;
    int32_t engine = 0;
    int32_t control = 0;
    int32_t weapon = 0;
    friend bool operator==(const ProductEntry&, const ProductEntry&) = default;
};

struct ProductQueue {
    std::array<ProductEntry, MaxShownQueue> entries{};
    int32_t count = 0;
};

struct TechQueue {
    std::array<int32_t, MaxShownQueue> techs{};
    int32_t count = 0;
};

// The current product while producing, then the queued production orders (`j`), at most 10.
ProductQueue FactoryQueue(const tbuilding& factory);
// The technology under research, then the queued research orders (`i`), at most 10.
TechQueue ResearchQueue(const tbuilding& lab);

struct StatusIcons {
    int32_t first = -1;
    int32_t second = -1;
    friend bool operator==(const StatusIcons&, const StatusIcons&) = default;
};
// The two status icon codes 0..10 of an object, -1 for none.
StatusIcons UnitStatusIcons(const tmapobject* object);

}  // namespace world
