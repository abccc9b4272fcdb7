/*
 * Turns the current state of a human, vehicle or building into panel strings, queue lists and icon
 * codes, reading the objects without changing them. The small helpers at the top look up rule
 * records and give null or 0 for an unknown number; the number formatters and cell makers turn
 * what comes back into text. The table functions take a row and a column, show base value and
 * modifiers from the records, and fetch the result from the Effective... functions of unit_stats,
 * so a formula changed there has to be followed in the modifier cells here. The line functions put
 * the same numbers into one string, mostly as base and difference.
 */
#include "world/unit_info_texts.h"

#include <algorithm>

#include "core/text_table.h"
#include "platform/rounding.h"
#include "world/carriers.h"
#include "world/character_names.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"
#include "world/rate_table.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/unit_stats.h"

namespace world {

namespace {

// UnitStatusIcons returns no codes for a building with this activity, before it looks at weapon,
// crew or power.
constexpr int32_t InfoBuildingUnderConstruction = 18;
constexpr char16_t InfoBlank[] = u" ";

std::u16string Txt(int32_t k) {
    return core::GetText(k);
}

// Class numbers start at 1 and index the table directly, so 0 and numbers above MaxClass give
// null. Callers read null as a class without bonuses.
const tdefclass* InfoClassRecord(int32_t humanClass) {
    if (humanClass < 1 || humanClass > MaxClass) return nullptr;
    return &DefHuman.humanClass[static_cast<size_t>(humanClass)];
}

// The shown values are numbered 1 to 3 while the efficiency array starts at 0. A missing attack
// gives 0, so an unarmed unit shows a zero instead of an empty cell.
int32_t InfoAttackEfficiency(const AttackBlock* attack, int32_t k) {
    if (attack == nullptr || k < 1 || k > 3) return 0;
    return attack->efficiency[static_cast<size_t>(k - 1)];
}

// S: the four skill levels summed.
int32_t InfoSkillSum(const tclovek& human) {
    // Goes through SkillLevel, which doubles the skill that belongs to the class: raw levels 3, 1,
    // 0, 2 with class type 1 give 6 + 1 + 0 + 2 = 9. RecomputeHumanStats forms the same sum for
    // the defence factor, so the two must stay equal.
    int32_t s = 0;
    for (int32_t k = 1; k <= 4; ++k) s += SkillLevel(&human, k);
    return s;
}

// The raw level with "2x" in front when the class counts it double.
std::u16string InfoLevelLabel(int32_t level, bool doubled) {
    // Level 4 reads "2x4" when doubled and "4" otherwise; the product itself is left to the
    // reader.
    return (doubled ? std::u16string(u"2x") : std::u16string()) + NumberText(level);
}

// The raw combat level as the combat factor label shows it.
std::u16string InfoCombatLabel(const tclovek& human) {
    // Doubling is detected by comparing raw and effective level. At raw level 0 both are 0, so the
    // label is plain "0" even for a class that doubles combat.
    const int32_t raw = human.skillLevel[1];
    return InfoLevelLabel(raw, SkillLevel(&human, 1) != raw);
}

// Tests the class itself, so a mechanic at level 0 still reads "2x0", unlike the combat label.
std::u16string InfoMechanicLabel(const tclovek& human) {
    return InfoLevelLabel(human.skillLevel[3], human.humanClass == HumanClass::Mechanic);
}

// The weapon's percentage in its shown attack: the rate and gun upgrades, and a Behemoth's upgrade added on top
// (where the attack value itself replaces the percentage with it).
int32_t InfoWeaponPercentage(const tvehicle& vehicle) {
    // With a rate and gun percentage of 10 and a Behemoth upgrade of 120 the result is 10 + 20 =
    // 30. An upgrade of 100 changes nothing.
    int32_t d = WeaponRatePercentage(vehicle);
    if (vehicle.vehicleType == VehicleType::Behemoth)
        d += UpgradeValue(UpgradeEntry::BehemothDamage, vehicle.side) - 100;
    return d;
}

// "label: base + difference", the difference written plainly.
std::u16string InfoPlainAttackLine(int32_t k, int32_t base, int32_t effective) {
    // Base 40 and effective 52 give "40 + 12". The plus is fixed and a negative difference keeps
    // its own minus, so 40 and 30 give "40 + -10". The text numbers 350 to 352 belong to k 1 to 3,
    // hence the empty result for other k.
    if (k < 1 || k > 3) return std::u16string();
    return Txt(350 + k - 1) + u": " + NumberText(base) + u" + " + NumberText(effective - base);
}

const tdefbuilding* InfoBuildingRecord(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return nullptr;
    return &DefBuildings.building[static_cast<size_t>(buildingType)];
}

// Occupant slots count from 1. The count is tested before the slot is read, and the reference in
// the slot may still be null, so callers test the result again.
const tclovek* InfoFirstOccupant(const tbuilding& building) {
    return building.occupantCount >= 1 ? building.occupants[1].get() : nullptr;
}

// The building kinds for which UnitStatusIcons marks missing activity or long idling.
bool IsWorkshopLikeKind(int32_t kind) {
    return kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Number forms and cell makers

std::u16string NumberText(int64_t n) {
    // std::to_string yields only ASCII digits and a minus here, so each char widens to one
    // char16_t unchanged. The 64-bit parameter lets the signed forms below pass the negated
    // smallest int32_t.
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string SignedText(int32_t n) {
    // Widened before the negation, because 2147483648, the negation of the smallest int32_t, does
    // not fit in 32 bits.
    return n >= 0 ? u"+" + NumberText(n) : u"-" + NumberText(-static_cast<int64_t>(n));
}

std::u16string SpacedSignedText(int32_t n) {
    // Zero becomes " + 0", so a line keeps its shape when a unit has no bonus.
    return n >= 0 ? u" + " + NumberText(n) : u" - " + NumberText(-static_cast<int64_t>(n));
}

std::u16string FactorPercentText(double x) {
    // A factor of 1.25 gives "+25%" and 0.9 gives "-10%". The size is rounded first and the sign
    // put in front, with halves going to the even number: 1.125 is 12.5 percent and reads "+12%".
    const double p = x - 1.0;
    if (p >= 0) return u"+" + NumberText(platform::RoundHalfEven(p * 100.0)) + u"%";
    return u"-" + NumberText(platform::RoundHalfEven(-p * 100.0)) + u"%";
}

InfoCell NumberCell(std::u16string label, int32_t n) {
    return {std::move(label), NumberText(n)};
}

InfoCell SignedNumberCell(std::u16string label, int32_t n) {
    return {std::move(label), SignedText(n)};
}

InfoCell PercentCell(std::u16string label, double x) {
    return {std::move(label), FactorPercentText(x)};
}

std::u16string BonusNameText(int32_t bonus) {
    // Index 0 is a valid entry of the name lists, unlike the class and building records, which
    // start at 1.
    if (bonus < 0 || bonus > MaxBonusName) return std::u16string();
    return BonusNames[static_cast<size_t>(bonus)];
}

std::u16string BuildNameText(int32_t kind) {
    if (kind < 0 || kind > MaxBuildName) return std::u16string();
    return BuildNames[static_cast<size_t>(kind)];
}

std::u16string PeopleNameText(int32_t humanClass) {
    if (humanClass < 0 || humanClass > MaxPeopleName) return std::u16string();
    return PeopleNames[static_cast<size_t>(humanClass)];
}

std::u16string VehicleNameText(int32_t partKind, int32_t number) {
    // Both indices are tested because the list is two-dimensional. The callers here use part kind
    // 0 for chassis, 1 for engines and 3 for weapons.
    if (partKind < 0 || partKind > MaxVehicleNameKind || number < 0 || number > MaxVehicleName) {
        return std::u16string();
    }
    return VehicleNames[static_cast<size_t>(partKind)][static_cast<size_t>(number)];
}

// ---------------------------------------------------------------------------------------------------------------
// Humans

InfoCell HumanInfoCell(const tclovek& human, int32_t row, int32_t column) {
    // With an unknown class both bonuses become 0. That also guards the reads of c further down: a
    // bonus other than 0 can only come from a record that exists.
    const tdefclass* c = InfoClassRecord(human.humanClass);
    const int32_t speedBonus = c != nullptr ? c->speedBonus : 0;
    const int32_t defenceBonus = c != nullptr ? c->defenceBonus : 0;
    if (row == 1) {
        switch (column) {
            case 1: return NumberCell(Txt(311), human.attributes[2]);
            case 2:
                if (speedBonus != 0) return SignedNumberCell(BonusNameText(c->speedBonusByte), speedBonus);
                return {};
            // Repeats the lower bound of RecomputeHumanStats: an attribute of 2 with a bonus of -5
            // shows 1, so the columns need not add up at the bottom end.
            case 4: return NumberCell(Txt(312), std::max(1, human.attributes[2] + speedBonus));
            default: return {};
        }
    }
    if (row == 2) {
        // The base already holds the stimulant upgrade, which therefore gets no modifier cell of
        // its own.
        const int32_t d = HumanDefenceBase(human);
        const int32_t s = InfoSkillSum(human);
        switch (column) {
            case 1: return NumberCell(Txt(313), d);
            case 2: return PercentCell(Txt(314) + InfoBlank + NumberText(s), DefenceFactor(s));
            case 3:
                if (defenceBonus != 0) return SignedNumberCell(BonusNameText(c->defenceBonusByte), defenceBonus);
                return {};
            // The skill factor is rounded in before the class bonus is added, so the bonus is not
            // scaled: base 20, factor 1.15 and bonus 5 give 23 + 5 = 28. RecomputeHumanStats keeps
            // the same order.
            case 4: return NumberCell(Txt(315), platform::RoundHalfEven32(d * DefenceFactor(s)) + defenceBonus);
            default: return {};
        }
    }
    if (row >= 3 && row <= 5) {
        const int32_t k = row - 2;
        switch (column) {
            case 1: return NumberCell(Txt(316), InfoAttackEfficiency(SelectedAttackOf(human), k));
            case 2:
                // The label carries the raw level with its "2x" mark, while the percentage comes
                // from the level after doubling.
                return PercentCell(Txt(317) + InfoBlank + InfoCombatLabel(human), SkillFactor(SkillLevel(&human, 1)));
            case 3: {
                const int32_t u = UpgradeValue(UpgradeEntry::SoldierDamage, human.side);
                // The soldier upgrade counts for the second and third attack value, as in
                // EffectiveHumanAttack. 100 means no change, so the cell appears only above it:
                // 130 becomes the factor 1.3 and reads "+30%".
                if (k >= 2 && u > 100) return PercentCell(Txt(325), u / 100.0);
                return {};
            }
            case 4: return NumberCell(Txt(350 + k - 1), EffectiveHumanAttack(human, k));
            default: return {};
        }
    }
    return {};
}

std::u16string HumanAttributeLine(const tclovek& human, int32_t row) {
    const tdefclass* c = InfoClassRecord(human.humanClass);
    if (row == 1) {
        std::u16string text = Txt(311) + InfoBlank + NumberText(human.attributes[2]);
        // Names the bonus without its number, and only when it is positive; the table cell of
        // HumanInfoCell also shows a negative one.
        if (c != nullptr && c->speedBonus > 0) text += u", " + BonusNameText(c->speedBonusByte);
        return text;
    }
    if (row == 2) {
        std::u16string text = Txt(313) + InfoBlank + NumberText(human.attributes[1]) + u", " + Txt(314) + InfoBlank +
                              SignedText(InfoSkillSum(human));
        if (c != nullptr && c->defenceBonus > 0) text += u", " + BonusNameText(c->defenceBonusByte);
        return text;
    }
    if (row >= 3 && row <= 5) return Txt(318) + InfoBlank + SignedText(SkillLevel(&human, 1));
    return u"???";
}

InfoCell HumanSkillCell(const tclovek& human, int32_t k, int32_t column) {
    if (k < 1 || k > 4) return {};
    // The raw level is shown here, without the doubling for the class's own skill.
    const int32_t level = human.skillLevel[k];
    switch (column) {
        case 1: return NumberCell(Txt(318 + k - 1), level);
        case 2:
            // At the highest level the experience is still shown, but the next cell stays empty
            // because no further level begins.
            if (level <= MaxSkillLevel) return NumberCell(Txt(322) + u":", ShownExperience(human, k));
            return {};
        case 3:
            if (level < MaxSkillLevel) return NumberCell(Txt(323) + u":", SkillLevelValue(human, k));
            return {};
        case 4:
            // The cell has a label and an empty value, so InfoCell::empty() is still false for it.
            if (human.skillLimit[k] == 0) return {Txt(396), std::u16string()};
            return {};
        default: return {};
    }
}

std::u16string HumanSpeedLine(const tclovek& human) {
    const tdefclass* c = InfoClassRecord(human.humanClass);
    // Writes the two parts as they are, without the lower bound of 1; a human without a class
    // record reads " + 0".
    return Txt(312) + u": " + NumberText(human.attributes[2]) + SpacedSignedText(c != nullptr ? c->speedBonus : 0);
}

std::u16string HumanDefenceLine(const tclovek& human) {
    const tdefclass* c = InfoClassRecord(human.humanClass);
    const int32_t d = HumanDefenceBase(human);
    // Separates the growth by skill from the class bonus: base 20, factor 1.15 and bonus 5 read
    // "20 + 3 + 5".
    const int32_t grown = platform::RoundHalfEven32(d * DefenceFactor(InfoSkillSum(human)));
    std::u16string text = Txt(315) + u": " + NumberText(d) + SpacedSignedText(grown - d);
    if (c != nullptr && c->defenceBonus > 0) text += SpacedSignedText(c->defenceBonus);
    return text;
}

std::u16string HumanAttackLine(const tclovek& human, int32_t k) {
    if (k < 1 || k > 3) return std::u16string();
    const int32_t e = InfoAttackEfficiency(SelectedAttackOf(human), k);
    // The difference holds the soldier upgrade and the combat skill together: efficiency 40 and
    // effective 52 read "40 + 12". A result below the base is written with " - ".
    return Txt(350 + k - 1) + u": " + NumberText(e) + SpacedSignedText(EffectiveHumanAttack(human, k) - e);
}

std::u16string HumanNameText(const tclovek& human) {
    std::u16string name = CharacterDisplayName(human.name.str());
    return name.empty() ? Txt(353) : name;
}

std::u16string HumanClassText(const tclovek& human) {
    std::u16string text = PeopleNameText(human.humanClass);
    if (!IsWildCreature(&human)) {
        // A class type that names no skill (noble, apeman, ...) shows level 0.
        const int32_t type = ClassTypeOfClass(human.humanClass);
        // The range test keeps the index within the four skills. The level is the raw one, so a
        // doubled skill shows its plain level.
        const int32_t level = type >= 1 && type <= 4 ? human.skillLevel[type] : 0;
        text += InfoBlank + Txt(354) + InfoBlank + NumberText(level);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

InfoCell VehicleOperatorCell(const tvehicle& vehicle, int32_t rateRow) {
    // The factor is looked up once for every control, because OperatorLevel chooses by the same
    // control field. With a missing driver or operator the level is 0 and the branches below drop
    // the factor by returning an empty cell.
    const double x = RateAt(rateRow, OperatorLevel(vehicle));
    const int32_t side = vehicle.side;
    switch (vehicle.control) {
        case VehicleControl::Manual: {
            const tclovek* driver = vehicle.driver.get();
            if (driver == nullptr) return {};
            return PercentCell(Txt(327) + InfoBlank + InfoMechanicLabel(*driver), x);
        }
        case VehicleControl::Remote: {
            const tclovek* op = vehicle.remoteOperator.get();
            if (op == nullptr) return {};
            std::u16string label =
                InfoMechanicLabel(*op) + SpacedSignedText(UpgradeValue(UpgradeEntry::RemoteLevel, side));
            // Writes out the deduction that RemoteOperatorLevel applies for further vehicles: a
            // remoteCount of 3 gives 2 - 6 and reads " - 4". One vehicle costs nothing, so the
            // term is left out.
            if (op->remoteCount > 1) label += SpacedSignedText(2 - 2 * static_cast<int32_t>(op->remoteCount));
            return PercentCell(Txt(329) + InfoBlank + label, x);
        }
        case VehicleControl::Computer:
            return PercentCell(Txt(331) + InfoBlank + NumberText(UpgradeValue(UpgradeEntry::ComputerLevel, side)), x);
        case VehicleControl::Rider:
            // A rider's share comes from skill 4 through OperatorLevel; the label names no level.
            if (!vehicle.driver) return {};
            return PercentCell(Txt(328) + InfoBlank, x);
        case VehicleControl::Apeman:
            return PercentCell(Txt(332) + InfoBlank + NumberText(UpgradeValue(UpgradeEntry::ApemanLevel, side)), x);
        default: return {};
    }
}

InfoCell VehicleInfoCell(const tvehicle& vehicle, int32_t row, int32_t column) {
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    const int32_t side = vehicle.side;
    const bool mastodon = IsMastodon(&vehicle);
    if (row == 1 || row == 2) {
        // A mastodon shows only the result for speed and defence; base and modifiers stay empty.
        if (mastodon && column >= 1 && column <= 3) return {};
        const int32_t base = chassis == nullptr ? 0 : (row == 1 ? chassis->speed : chassis->defence);
        // 100 stands for no change and doubles as the mark that there is no upgrade to show. In
        // that case the operator cell moves up from column 3 to column 2, so no gap is left
        // between the filled columns.
        int32_t q = 100;
        if (row == 1) {
            switch (vehicle.engine) {
                case EngineKind::Combustion: q = UpgradeValue(UpgradeEntry::CombustionEngineSpeed, side); break;
                case EngineKind::Solar: q = UpgradeValue(UpgradeEntry::SolarEngineSpeed, side); break;
                case EngineKind::Aldurium: q = UpgradeValue(UpgradeEntry::AlduriumSpeed, side); break;
                default: break;
            }
        } else if (vehicle.movementType == 5 || vehicle.movementType == 6) {
            q = UpgradeValue(UpgradeEntry::SpecialChassisDefence, side);
        }
        const int32_t rateRow = row == 1 ? 1 : 3;
        switch (column) {
            case 1: return NumberCell(Txt(333), base);
            case 2:
                if (q == 100) return VehicleOperatorCell(vehicle, rateRow);
                if (row == 1) {
                    // Speed shows its upgrade in points: base 45 at 110 is 4950 / 100 = 49, cut
                    // down from 49.5, and reads "+4". The product is formed in 64 bits, as
                    // TimesUpgrade does, so both cut off alike.
                    return SignedNumberCell(Txt(337),
                                            static_cast<int32_t>(static_cast<int64_t>(base) * q / 100 - base));
                }
                return PercentCell(Txt(338), q / 100.0);
            case 3:
                if (q == 100) return {};
                return VehicleOperatorCell(vehicle, rateRow);
            case 4:
                return row == 1 ? NumberCell(Txt(334), EffectiveVehicleSpeed(vehicle))
                                : NumberCell(Txt(335), EffectiveVehicleDefence(vehicle));
            default: return {};
        }
    }
    if (row >= 3 && row <= 5) {
        const int32_t k = row - 2;
        switch (column) {
            case 1: return NumberCell(Txt(336), VehicleWeaponAttack(vehicle, k));
            // Attack uses rate row 3, the one defence uses too.
            case 2: return VehicleOperatorCell(vehicle, 3);
            case 3: {
                const int32_t d = InfoWeaponPercentage(vehicle);
                // The helper returns a change, while PercentCell wants a factor: 25 becomes 1.25
                // and reads "+25%". A change of 0 or below leaves the cell empty.
                if (d > 0) return PercentCell(Txt(349), (d + 100) / 100.0);
                return {};
            }
            case 4: return NumberCell(Txt(350 + k - 1), EffectiveVehicleAttack(vehicle, k));
            default: return {};
        }
    }
    return {};
}

std::u16string OperatorSkillText(const tvehicle& vehicle, const std::u16string& previous) {
    switch (vehicle.control) {
        case VehicleControl::Manual:
            if (const tclovek* driver = vehicle.driver.get()) {
                // The level is the one after doubling, so a mechanic of raw level 4 reads "+8".
                return Txt(346) + InfoBlank + SignedText(SkillLevel(driver, 3));
            }
            return Txt(343);
        case VehicleControl::Remote:
            if (const tclovek* op = vehicle.remoteOperator.get()) {
                return Txt(347) + InfoBlank +
                       SignedText(UpgradeValue(UpgradeEntry::RemoteLevel, vehicle.side) + SkillLevel(op, 3));
            }
            return Txt(345);
        case VehicleControl::Computer: return Txt(339);
        case VehicleControl::Rider: return vehicle.driver ? previous : Txt(344);
        // Apeman control ends here as well and gives an empty text.
        default: return std::u16string();
    }
}

std::u16string VehicleSpeedLine(const tvehicle& vehicle) {
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    const int32_t base = chassis != nullptr ? chassis->speed : 0;
    // One signed difference covers engine, operator and chassis together: 40 and 36 read "40 - 4".
    // The speed is computed afresh and not read from the vehicle, so the fixed speeds for an empty
    // tank do not appear here.
    return Txt(334) + u": " + NumberText(base) + SpacedSignedText(EffectiveVehicleSpeed(vehicle) - base);
}

std::u16string VehicleDefenceLine(const tvehicle& vehicle) {
    const tdefchassis* chassis = ChassisRecordOf(vehicle);
    const int32_t base = chassis != nullptr ? chassis->defence : 0;
    // A combined vehicle under manual control without a driver has half its defence, so a base of
    // 40 without a chassis upgrade reads "40 - 20".
    return Txt(335) + u": " + NumberText(base) + SpacedSignedText(EffectiveVehicleDefence(vehicle) - base);
}

std::u16string VehicleAttackLine(const tvehicle& vehicle, int32_t k) {
    // The arguments are evaluated before the helper tests k; both give 0 for a k outside 1 to 3,
    // and the line then comes out empty.
    return InfoPlainAttackLine(k, VehicleWeaponAttack(vehicle, k), EffectiveVehicleAttack(vehicle, k));
}

std::u16string ChassisNameText(const tvehicle& vehicle) {
    return VehicleNameText(0, vehicle.chassis);
}

std::u16string EngineNameText(const tvehicle& vehicle) {
    if (IsMastodon(&vehicle)) return std::u16string();
    // Engine and weapon names pass through the text substitution; the chassis name is used as
    // listed.
    return core::ApplyTextSubstitution(VehicleNameText(1, vehicle.engine));
}

std::u16string WeaponNameText(const tvehicle& vehicle) {
    // Weapon 0 means none and must not reach the name list, where index 0 is a valid entry.
    if (vehicle.weapon == 0) return std::u16string();
    std::u16string text = core::ApplyTextSubstitution(VehicleNameText(3, vehicle.weapon));
    if (IsCargoBayWeapon(vehicle.weapon)) text += u" (" + NumberText(vehicle.cargoTotal) + u"%)";
    return text;
}

std::u16string ControlStateText(const tvehicle& vehicle, const std::u16string& previous) {
    switch (vehicle.control) {
        case VehicleControl::Manual: return Txt(vehicle.driver ? 340 : 343);
        case VehicleControl::Remote: {
            const tclovek* op = vehicle.remoteOperator.get();
            if (op == nullptr) return Txt(345);
            // An assigned operator whom IsRemoteOperator does not accept at the moment gets a text
            // of its own, apart from the case of no operator at all.
            return Txt(IsRemoteOperator(op) ? 341 : 342);
        }
        case VehicleControl::Computer: return Txt(341);
        case VehicleControl::Rider: return vehicle.driver ? previous : Txt(344);
        case VehicleControl::Apeman: return Txt(340);
        default: return previous;
    }
}

std::u16string OperatorText(const tvehicle& vehicle, const std::u16string& previous) {
    const int32_t side = vehicle.side;
    switch (vehicle.control) {
        case VehicleControl::Manual:
            if (const tclovek* driver = vehicle.driver.get()) {
                // The level in brackets is the doubled one: a mechanic of raw level 4 is shown
                // with "(8)".
                return HumanNameText(*driver) + u" (" + NumberText(SkillLevel(driver, 3)) + u")";
            }
            // An empty seat leaves the old text in place here, while ControlStateText has a text
            // for it.
            return previous;
        case VehicleControl::Remote:
            if (const tclovek* op = vehicle.remoteOperator.get()) {
                return HumanNameText(*op) + u" (" + NumberText(SkillLevel(op, 3)) + u")";
            }
            return previous;
        case VehicleControl::Computer:
            return Txt(330) + InfoBlank + NumberText(UpgradeValue(UpgradeEntry::ComputerLevel, side));
        case VehicleControl::Rider:
            if (const tclovek* rider = vehicle.driver.get()) return HumanNameText(*rider);
            return previous;
        case VehicleControl::Apeman:
            return Txt(332) + InfoBlank + NumberText(UpgradeValue(UpgradeEntry::ApemanLevel, side));
        default: return previous;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

InfoCell BuildingOperatorCell(const tbuilding& building, int32_t rateRow, const InfoCell& previous) {
    // The rate row is passed in by the caller, which also decides what a building without a gunner
    // or computer shows: BuildingInfoCell hands in an empty cell.
    const int32_t kind = BuildingKindOf(building.buildingType);
    if (kind == BuildingKind::Bunker) {
        const tclovek* first = InfoFirstOccupant(building);
        if (first == nullptr) return {};
        // The first occupant serves the weapon, so his combat skill counts. The label shows the
        // raw level with the "2x" mark for a soldier, and the rate comes from the level after
        // doubling.
        const std::u16string level = InfoLevelLabel(first->skillLevel[1], first->humanClass == HumanClass::Soldier);
        return PercentCell(Txt(326) + InfoBlank + level, RateAt(rateRow, SkillLevel(first, 1)));
    }
    if (kind == BuildingKind::Turret) {
        const int32_t u = UpgradeValue(UpgradeEntry::ComputerLevel, building.side);
        return PercentCell(Txt(331) + InfoBlank + NumberText(u), RateAt(rateRow, u));
    }
    return previous;
}

InfoCell BuildingInfoCell(const tbuilding& building, int32_t row, int32_t column) {
    // Buildings explain only their attack values; speed and defence rows stay empty. Column 3
    // stays empty too, since the operator is the one modifier shown.
    if (row < 3 || row > 5) return {};
    const int32_t k = row - 2;
    switch (column) {
        case 1: return NumberCell(Txt(336), InfoAttackEfficiency(WeaponAttackOf(building.turretWeapon), k));
        case 2: return BuildingOperatorCell(building, 3, {});
        case 4: return NumberCell(Txt(350 + k - 1), EffectiveBuildingAttack(building, k));
        default: return {};
    }
}

std::u16string BuildingAttackLine(const tbuilding& building, int32_t k) {
    return InfoPlainAttackLine(k, InfoAttackEfficiency(WeaponAttackOf(building.turretWeapon), k),
                               EffectiveBuildingAttack(building, k));
}

std::u16string BuildingKindText(const tbuilding& building) {
    return core::ApplyTextSubstitution(BuildNameText(BuildingKindOf(building.buildingType)));
}

std::u16string BuildingWeaponText(const tbuilding& building) {
    // Weapon 0 has a text of its own, so an unarmed building does not show entry 0 of the weapon
    // list.
    if (building.turretWeapon == 0) return Txt(357);
    return VehicleNameText(3, building.turretWeapon);
}

std::u16string BuildingCrewText(const tbuilding& building) {
    if (const tclovek* first = InfoFirstOccupant(building)) {
        return HumanNameText(*first) + u" (" + NumberText(SkillLevel(first, 1)) + u")";
    }
    const tdefbuilding* type = InfoBuildingRecord(building.buildingType);
    // The text for a missing crew appears only where the building type takes humans at all; other
    // types leave the line empty.
    if (type != nullptr && type->humans != 0) return Txt(358);
    return std::u16string();
}

// ---------------------------------------------------------------------------------------------------------------
// Queues and status

ProductQueue FactoryQueue(const tbuilding& factory) {
    ProductQueue queue;
    if (factory.activity == 23 || factory.activity == 30) {
        // The product in work is not in the order list but in research[1] to research[4], in the
        // order of the ProductEntry fields. It takes the first place, ahead of the waiting orders.
        queue.entries[0] = {factory.research[1], factory.research[2], factory.research[3], factory.research[4]};
        queue.count = 1;
    }
    for (const OrderNode* order = factory.orders; order != nullptr && queue.count < MaxShownQueue;
         order = order->next) {
        if (order->letter != 'j') continue;
        // Each parameter packs two part numbers, the first in the low byte. A param1 of 770 is 3 *
        // 256 + 2, so chassis 2 and engine 3; param2 holds control and weapon the same way.
        queue.entries[static_cast<size_t>(queue.count++)] = {order->param1 % 256, order->param1 / 256,
                                                             order->param2 % 256, order->param2 / 256};
    }
    return queue;
}

TechQueue ResearchQueue(const tbuilding& lab) {
    TechQueue queue;
    // The technology in work comes from the lab itself and takes entry 0; the list then fills up
    // behind it. Orders with other letters are passed over and use up no place.
    if (lab.activity == 26 || lab.activity == 30) queue.techs[static_cast<size_t>(queue.count++)] = lab.researchTech;
    for (const OrderNode* order = lab.orders; order != nullptr && queue.count < MaxShownQueue; order = order->next) {
        if (order->letter == 'i') queue.techs[static_cast<size_t>(queue.count++)] = order->param1;
    }
    return queue;
}

StatusIcons UnitStatusIcons(const tmapobject* object) {
    if (object == nullptr) return {};
    const bool op = IsOperational(object);
    // A stimulated object counts as fit even at or below UnfitLives.
    const bool fit = object->lives > UnfitLives || IsStimulated(object);
    const int32_t posture = UnitPostureCode(object);
    // d collects the mark for what the object is doing and c the one for its crew, place or power.
    // They are found separately and put into the two icon places at the end.
    int32_t d = -1;
    int32_t c = -1;
    if (const tclovek* human = As<tclovek>(object)) {
        const tmapobject* container = human->container.get();
        const bool inBuilding = As<tbuilding>(container) != nullptr;
        const bool inVehicle = As<tvehicle>(container) != nullptr;
        // The first match wins: posture 1 needs a fit human, posture 2 an operational one, and the
        // long idling counts only inside a building.
        if (fit && posture == 1) {
            d = 0;
        } else if (op && posture == 2) {
            d = 1;
        } else if (human->idleTicks > 50 && inBuilding) {
            d = 0;
        }
        c = inBuilding ? 2 : (inVehicle ? 3 : -1);
    } else if (const tvehicle* vehicle = As<tvehicle>(object)) {
        // An empty tank hides the posture marks, which come after it in the chain.
        if (vehicle->outOfFuel) {
            d = 7;
        } else if (op && posture == 1 && IsNonCombatWeapon(vehicle->weapon)) {
            d = 0;
        } else if (op && posture == 2) {
            d = 1;
        }
        const bool manual = vehicle->control == VehicleControl::Manual;
        const bool remote = vehicle->control == VehicleControl::Remote;
        // A missing driver is marked only on a fit vehicle, while a driver who is present is shown
        // whatever its condition.
        if (fit && manual && !vehicle->driver) {
            c = 4;
        } else if (manual && vehicle->driver) {
            c = 3;
        } else if (remote) {
            c = vehicle->remoteOperator ? 9 : 8;
        }
    } else if (const tbuilding* building = As<tbuilding>(object)) {
        if (building->activity == InfoBuildingUnderConstruction) return {};
        const int32_t kind = BuildingKindOf(building->buildingType);
        const uint32_t activity = building->activity;
        const bool armedKind = kind == BuildingKind::Bunker || kind == BuildingKind::Turret;
        if (fit && activity == 30) {
            // Activity 30 is tested first and so hides a missing weapon.
            d = 10;
        } else if (armedKind && building->turretWeapon <= 1) {
            // Weapon numbers 0 and 1 both count as unarmed here.
            d = 5;
        } else if (fit && (activity == 0 || activity == 24) && IsWorkshopLikeKind(kind)) {
            d = 0;
        }
        if (fit && building->lowPowerMark) {
            // Low power comes before the two marks for missing work or crew, so it hides them.
            c = 6;
        } else if (fit && building->idleTicks > 50 && activity != 0 && activity != 24 && activity != 30 &&
                   IsWorkshopLikeKind(kind)) {
            c = 4;
        } else if (fit && kind == BuildingKind::Bunker && building->occupantCount == 0) {
            c = 4;
        }
    }
    // The second place is filled first. With d 0 and c 2 the result is 0 and 2; with d 0 alone it
    // is -1 and 0, so a single icon sits in the second place.
    if (c != -1) return {d, c};
    if (d != -1) return {-1, d};
    return {};
}

}  // namespace world
