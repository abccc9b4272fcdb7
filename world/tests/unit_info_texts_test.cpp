// The info panel texts on a small rules set made here. Every localised text k reads "t<k>", so a label shows which
// text it was built from; the figures were worked out by hand from the unit value formulas.
#include "world/unit_info_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "world/order_queue.h"
#include "world/rules_display_names.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// These are arbitrary slots in the rules tables that SetUp fills in. The chassis and gun numbers
// also index the VehicleNames lists.
constexpr int32_t InfoChassis = 4;
constexpr int32_t InfoGun = 3;
// Weapon number 12 is the one WeaponNameText treats as a cargo bay, adding the load in percent
// behind the name, so this value cannot be changed freely.
constexpr int32_t CargoBay = 12;

// Fixture with round base figures, so that each expected number can be redone by hand: chassis
// speed 100 and defence 300, gun attacks 200, 100 and 0, soldier attacks 100, 50 and 20. Person
// and Car build units on these rules, and each test then changes just the upgrades, skills or crew
// it is about.
class UnitInfoTextsTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        std::string source;
        // Each source line is the text number, a tab and the text, for example "311", tab, "t311".
        // Only 311 to 396 are filled, so a label built from a text outside that range would not
        // read as "t" and its number.
        for (int32_t k = 311; k <= 396; ++k) source += std::to_string(k) + "\tt" + std::to_string(k) + "\n";
        core::LoadTextTable(core::BuildTextTable(source, "test"), "test");
        // Most entries are percentages, for which 100 changes nothing. Entries 27, 32 and 43 are
        // levels that get added or used as an exponent, so their neutral value is 0. The second
        // loop has to come after the first, which sets them to 100 as well.
        for (int32_t k = 1; k <= MaxUpgrade; ++k) SetUpgrade(k, 100);
        for (int32_t k : {27, 32, 43}) SetUpgrade(k, 0);
        tdefclass& soldier = DefHuman.humanClass[HumanClass::Soldier];
        soldier.attackCount = 1;
        soldier.attacks[0].efficiency = {100, 50, 20};
        DefVehicles.chassis[InfoChassis].speed = 100;
        DefVehicles.chassis[InfoChassis].defence = 300;
        DefVehicles.weapon[InfoGun].hasAttack = true;
        DefVehicles.weapon[InfoGun].attack.efficiency = {200, 100, 0};
        DefVehicles.weapon[InfoGun].attack.frequency = {3, 20};
    }

    void TearDown() override {
        // The text table and the display name lists are global. Without these resets, a name set
        // in one test, such as BonusNames[3], would still be there for a later test that expects
        // an empty label.
        core::ResetTextTable();
        ResetDisplayNameLists();
        PredicateTest::TearDown();
    }

    // Writes the value into every level of the entry, so the result does not depend on which level
    // the unit's side has reached.
    static void SetUpgrade(int32_t k, int32_t value) { Upgrades[static_cast<size_t>(k)].level.fill(value); }

    // Skill 1 is combat and skill 3 is mechanical. Attribute 1 is the base defence of 300 and
    // attribute 2 the base speed of 10. The selected attack is counted from 1, so 1 means
    // attacks[0] of the class.
    static tclovek* Person(int32_t humanClass, int32_t combat, int32_t mechanical) {
        tclovek* human = Human(humanClass);
        human->skillLevel[1] = static_cast<uint8_t>(combat);
        human->skillLevel[3] = static_cast<uint8_t>(mechanical);
        human->selectedAttack = 1;
        human->attributes[1] = 300;
        human->attributes[2] = 10;
        return human;
    }

    // The engine matters for the speed figures: with combustion the speed row reads upgrade entry
    // 5. The movement type stays as the base fixture leaves it until a test changes it.
    static tvehicle* Car(int32_t control) {
        tvehicle* vehicle = Vehicle(control);
        vehicle->chassis = InfoChassis;
        vehicle->weapon = InfoGun;
        vehicle->engine = EngineKind::Combustion;
        vehicle->unitSize = 1;
        return vehicle;
    }
};

// A plain TEST is enough, since these helpers work on their arguments alone and need no rules or
// text table.
TEST(UnitInfoNumberFormsTest, SignsAndPercents) {
    struct Case {
        int32_t n;
        const char16_t* signedText;
        const char16_t* spaced;
    };
    // Zero takes a plus sign. The spaced form puts a blank on both sides of the sign, so it can be
    // appended directly to a sum such as "2x3 + 5 - 2".
    const Case cases[] = {{0, u"+0", u" + 0"}, {5, u"+5", u" + 5"}, {-3, u"-3", u" - 3"}, {-4, u"-4", u" - 4"}};
    for (const Case& c : cases) {
        EXPECT_EQ(SignedText(c.n), c.signedText) << c.n;
        EXPECT_EQ(SpacedSignedText(c.n), c.spaced) << c.n;
    }
    // The smallest 32-bit number has no positive counterpart, so an implementation that negated
    // the value before printing it would overflow here.
    EXPECT_EQ(SignedText(INT32_MIN), u"-2147483648");

    struct PercentCase {
        double x;
        const char16_t* text;
    };
    // 1.586874 is 1.08^6; 1.005 lies a hair below the half and 1.125 halves to the even 12.
    const PercentCase percents[] = {{1.0, u"+0%"},  {1.08, u"+8%"},   {0.9, u"-10%"}, {1.586874322944, u"+59%"},
                                    {0.5, u"-50%"}, {1.125, u"+12%"}, {2.0, u"+100%"}};
    for (const PercentCase& c : percents) EXPECT_EQ(FactorPercentText(c.x), c.text) << c.x;
    EXPECT_EQ(PercentCell(u"L", 1.08), (InfoCell{u"L", u"+8%"}));
    EXPECT_EQ(SignedNumberCell(u"L", -2), (InfoCell{u"L", u"-2"}));
    EXPECT_EQ(NumberCell(u"L", 7), (InfoCell{u"L", u"7"}));
}

TEST_F(UnitInfoTextsTest, ListLookUpsOutsideTheirListsAreEmpty) {
    // The Max constants are the last valid index, not a count, so the entry at MaxBuildName itself
    // must be found and the one after it must not.
    BonusNames[3] = u"Quick";
    BuildNames[MaxBuildName] = u"Last";
    VehicleNames[3][MaxVehicleName] = u"Top";
    EXPECT_EQ(BonusNameText(3), u"Quick");
    EXPECT_EQ(BuildNameText(MaxBuildName), u"Last");
    EXPECT_EQ(VehicleNameText(3, MaxVehicleName), u"Top");
    // 200 and 255 are tried because the index can come from a byte in the class rules, as in the
    // case below, where such values fit.
    for (int32_t bad : {-1, MaxBonusName + 1, 200, 255}) EXPECT_EQ(BonusNameText(bad), u"") << bad;
    for (int32_t bad : {-5, MaxBuildName + 1, 1000000}) EXPECT_EQ(BuildNameText(bad), u"") << bad;
    EXPECT_EQ(VehicleNameText(3, MaxVehicleName + 1), u"");
    // The list number is checked as well as the position within the list.
    EXPECT_EQ(VehicleNameText(5, 1), u"");
    EXPECT_EQ(PeopleNameText(MaxPeopleName + 1), u"");

    // A class whose bonus byte lies past the list shows the bonus with an empty label.
    tdefclass& soldier = DefHuman.humanClass[HumanClass::Soldier];
    soldier.speedBonus = 2;
    soldier.speedBonusByte = 200;
    const tclovek* human = Person(HumanClass::Soldier, 0, 0);
    EXPECT_EQ(HumanInfoCell(*human, 1, 2), (InfoCell{u"", u"+2"}));
    // The bonus is 2, so the separator is written even though the name behind it is empty. That is
    // why the line ends in a comma and a blank.
    EXPECT_EQ(HumanAttributeLine(*human, 1), u"t311 10, ");

    // A building type whose kind lies past the list has no kind name.
    tbuilding* building = Building(BuildingKind::Bunker);
    DefBuildings.building[building->buildingType].kind = 60;
    EXPECT_EQ(BuildingKindText(*building), u"");
}

TEST_F(UnitInfoTextsTest, HumanTableCells) {
    tdefclass& soldier = DefHuman.humanClass[HumanClass::Soldier];
    soldier.speedBonus = 2;
    soldier.speedBonusByte = 3;
    soldier.defenceBonus = 7;
    soldier.defenceBonusByte = 4;
    BonusNames[3] = u"Quick";
    BonusNames[4] = u"Tough";
    SetUpgrade(10, 120);
    // A soldier's combat level 3 counts 6: 1.08^6 = 1.586874, so attack 1 is round(100 x 1.586874) = 159, attack 2
    // round(50 x 120/100 x 1.586874) = 95. S = 6 + 2 = 8, so the defence factor is 1.04^8 = 1.368569.
    tclovek* soldierHuman = Person(HumanClass::Soldier, 3, 2);
    // Column 1 holds the base value, columns 2 and 3 what modifies it and column 4 the total. Row
    // 1 is speed, row 2 defence and rows 3 to 5 the three attack values; rows 0 and 6 lie outside
    // and give empty cells.
    struct Case {
        int32_t row, column;
        InfoCell cell;
    };
    const Case cases[] = {
        {1, 1, {u"t311", u"10"}},
        {1, 2, {u"Quick", u"+2"}},
        {1, 3, {}},
        {1, 4, {u"t312", u"12"}},
        {2, 1, {u"t313", u"300"}},
        {2, 2, {u"t314 8", u"+37%"}},
        {2, 3, {u"Tough", u"+7"}},
        {2, 4, {u"t315", u"418"}},  // round(300 x 1.368569) + 7
        {3, 1, {u"t316", u"100"}},
        {3, 2, {u"t317 2x3", u"+59%"}},
        {3, 3, {}},  // the first attack value takes no upgrade
        {4, 3, {u"t325", u"+20%"}},
        {3, 4, {u"t350", u"159"}},
        {4, 4, {u"t351", u"95"}},
        {5, 1, {u"t316", u"20"}},
        {5, 4, {u"t352", u"38"}},  // round(24 x 1.586874)
        {6, 1, {}},
        {0, 4, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HumanInfoCell(*soldierHuman, c.row, c.column), c.cell) << c.row << "," << c.column;
    }
    EXPECT_EQ(HumanAttributeLine(*soldierHuman, 1), u"t311 10, Quick");
    EXPECT_EQ(HumanAttributeLine(*soldierHuman, 2), u"t313 300, t314 +8, Tough");
    // The skill is shown as it counts, so a soldier's combat level 3 appears as 6. An attribute
    // number without a line gives the question marks.
    EXPECT_EQ(HumanAttributeLine(*soldierHuman, 4), u"t318 +6");
    EXPECT_EQ(HumanAttributeLine(*soldierHuman, 7), u"???");
    EXPECT_EQ(HumanSpeedLine(*soldierHuman), u"t312: 10 + 2");
    // The parts are base, gain from skill and flat class bonus: 300 x 1.368569 = 410.57, rounded
    // to 411, gives the 111. The 7 is added after the factor and is not multiplied by it.
    EXPECT_EQ(HumanDefenceLine(*soldierHuman), u"t315: 300 + 111 + 7");
    EXPECT_EQ(HumanAttackLine(*soldierHuman, 2), u"t351: 50 + 45");

    // A mechanic's combat level is not doubled: no "2x", 1.08^3 = 1.259712.
    const tclovek* mechanic = Person(HumanClass::Mechanic, 3, 0);
    EXPECT_EQ(HumanInfoCell(*mechanic, 3, 2), (InfoCell{u"t317 3", u"+26%"}));
    // Without an upgrade above 100 the attack rows have no third column; a class without bonuses none either.
    SetUpgrade(10, 100);
    EXPECT_EQ(HumanInfoCell(*mechanic, 4, 3), InfoCell{});
    EXPECT_EQ(HumanInfoCell(*mechanic, 1, 2), InfoCell{});
    // 300 x 1.124864 = 337.46, rounded to 337, gives 37. With no class bonus the third part is
    // dropped instead of being written as "+ 0".
    EXPECT_EQ(HumanDefenceLine(*mechanic), u"t315: 300 + 37");  // 1.04^3 = 1.124864
}

TEST_F(UnitInfoTextsTest, HumanSkillsNameAndClass) {
    tclovek* human = Person(HumanClass::Mechanic, 10, 4);
    // The two limits separate the cases in column 4: a limit of 0 gives text 396 with an empty
    // value, while -1 leaves the cell empty.
    human->skillLimit[1] = 0;
    human->skillLimit[3] = -1;
    EXPECT_EQ(HumanSkillCell(*human, 1, 1), (InfoCell{u"t318", u"10"}));
    EXPECT_EQ(HumanSkillCell(*human, 3, 1), (InfoCell{u"t320", u"4"}));
    EXPECT_EQ(HumanSkillCell(*human, 1, 3), InfoCell{});  // no next level after 10
    // Only the labels are compared for these two cells; their values are not covered here.
    EXPECT_EQ(HumanSkillCell(*human, 3, 3).label, u"t323:");
    EXPECT_EQ(HumanSkillCell(*human, 3, 2).label, u"t322:");
    EXPECT_EQ(HumanSkillCell(*human, 1, 4), (InfoCell{u"t396", u""}));
    EXPECT_EQ(HumanSkillCell(*human, 3, 4), InfoCell{});
    EXPECT_EQ(HumanSkillCell(*human, 5, 1), InfoCell{});

    PeopleNames[HumanClass::Mechanic] = u"Mechanic";
    // The class text shows the mechanic's own skill, 4, as it is stored and without doubling. The
    // combat level of 10 plays no part in it.
    EXPECT_EQ(HumanClassText(*human), u"Mechanic t354 4");
    EXPECT_EQ(HumanNameText(*human), u"t353");
    human->name = "Ann Lee";
    EXPECT_EQ(HumanNameText(*human), u"Ann Lee");
}

// In the speed and defence rows an upgrade that differs from 100 takes column 2 and pushes the
// operator to column 3. At 100 there is no upgrade cell and the operator moves up into column 2.
TEST_F(UnitInfoTextsTest, VehicleSpeedRowMovesTheOperatorByTheEngineUpgrade) {
    tvehicle* vehicle = Car(VehicleControl::Computer);
    SetUpgrade(27, 2);  // computer level 2: 1.02^2 = 1.0404
    const InfoCell computer{u"t331 2", u"+4%"};
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 1), (InfoCell{u"t333", u"100"}));
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 2), computer);
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 3), InfoCell{});
    SetUpgrade(5, 120);
    // The speed upgrade is written as a plain number, not as a percentage: 100 x 120 / 100 - 100 =
    // 20.
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 2), (InfoCell{u"t337", u"+20"}));
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 3), computer);
    // A solar engine reads its own upgrade, still 100.
    vehicle->engine = EngineKind::Solar;
    EXPECT_EQ(VehicleInfoCell(*vehicle, 1, 2), computer);
    // The defence row: movement type 5 reads the special chassis upgrade, the operator from rate row 3 (1.06^2).
    const InfoCell defenceOperator{u"t331 2", u"+12%"};
    EXPECT_EQ(VehicleInfoCell(*vehicle, 2, 2), defenceOperator);
    vehicle->movementType = 5;
    SetUpgrade(17, 90);
    // An upgrade below 100 gets its cell too, here 90 - 100 = -10%, and pushes the operator aside
    // in the same way.
    EXPECT_EQ(VehicleInfoCell(*vehicle, 2, 2), (InfoCell{u"t338", u"-10%"}));
    EXPECT_EQ(VehicleInfoCell(*vehicle, 2, 3), defenceOperator);
    // Attack rows: a gun with the gun upgrade at 110 adds 10%.
    EXPECT_EQ(VehicleInfoCell(*vehicle, 3, 1), (InfoCell{u"t336", u"200"}));
    EXPECT_EQ(VehicleInfoCell(*vehicle, 3, 3), InfoCell{});
    SetUpgrade(12, 110);
    EXPECT_EQ(VehicleInfoCell(*vehicle, 3, 3), (InfoCell{u"t349", u"+10%"}));
    // In the attack rows the order is the other way round: the operator keeps column 2 and the
    // weapon upgrade takes column 3, so setting entry 12 did not move it.
    EXPECT_EQ(VehicleInfoCell(*vehicle, 4, 2), defenceOperator);
    EXPECT_EQ(VehicleInfoCell(*vehicle, 6, 1), InfoCell{});
}

TEST_F(UnitInfoTextsTest, VehicleOperatorsByControl) {
    // Manual without driver: empty operator cell and text 343 for skill and state.
    tvehicle* manual = Car(VehicleControl::Manual);
    EXPECT_EQ(VehicleOperatorCell(*manual, 1), InfoCell{});
    // The second argument is the text shown so far. It comes back unchanged when the control type
    // has nothing to say, so "old" in a result means that no branch replaced it.
    EXPECT_EQ(OperatorSkillText(*manual, u"old"), u"t343");
    EXPECT_EQ(ControlStateText(*manual, u"old"), u"t343");
    EXPECT_EQ(OperatorText(*manual, u"old"), u"old");
    // A mechanic driver with level 4 counts 8: 1.02^8 = 1.171659.
    tclovek* driver = Person(HumanClass::Mechanic, 0, 4);
    driver->name = "Max";
    PutInside(driver, manual);
    EXPECT_EQ(VehicleOperatorCell(*manual, 1), (InfoCell{u"t327 2x4", u"+17%"}));
    EXPECT_EQ(OperatorSkillText(*manual, u"old"), u"t346 +8");
    EXPECT_EQ(ControlStateText(*manual, u"old"), u"t340");
    EXPECT_EQ(OperatorText(*manual, u"old"), u"Max (8)");

    // Remote: the operator's level, U(32) and the correction for two linked vehicles, "2x3 + 5 - 2".
    tvehicle* remote = Car(VehicleControl::Remote);
    EXPECT_EQ(VehicleOperatorCell(*remote, 1), InfoCell{});
    EXPECT_EQ(OperatorSkillText(*remote, u"old"), u"t345");
    EXPECT_EQ(ControlStateText(*remote, u"old"), u"t345");
    SetUpgrade(32, 5);
    tclovek* op = Person(HumanClass::Mechanic, 0, 3);
    op->remoteCount = 2;
    remote->remoteOperator = op;
    // Level 5 + 6 - 4 + 2 = 9: 1.02^9 = 1.195093.
    EXPECT_EQ(VehicleOperatorCell(*remote, 1), (InfoCell{u"t329 2x3 + 5 - 2", u"+20%"}));
    // The skill text adds the doubled level and the upgrade, 6 + 5 = 11, and leaves out the loss
    // for the second linked vehicle. The operator cell does count that loss and arrives at 9.
    EXPECT_EQ(OperatorSkillText(*remote, u"old"), u"t347 +11");
    op->remoteCount = 1;
    // With a single linked vehicle the correction is -2 x 1 + 2 = 0, and its part disappears from
    // the label.
    EXPECT_EQ(VehicleOperatorCell(*remote, 1).label, u"t329 2x3 + 5");

    // Rider control with a rider leaves the texts as they were; without one, text 344.
    tvehicle* ridden = Car(VehicleControl::Rider);
    EXPECT_EQ(VehicleOperatorCell(*ridden, 1), InfoCell{});
    EXPECT_EQ(OperatorSkillText(*ridden, u"old"), u"t344");
    EXPECT_EQ(ControlStateText(*ridden, u"old"), u"t344");
    tclovek* rider = Person(HumanClass::Soldier, 0, 0);
    rider->name = "Rex";
    ridden->driver = rider;
    EXPECT_EQ(OperatorSkillText(*ridden, u"old"), u"old");
    EXPECT_EQ(ControlStateText(*ridden, u"old"), u"old");
    // A rider is shown by name alone, without the level in brackets that a driver gets.
    EXPECT_EQ(OperatorText(*ridden, u"old"), u"Rex");
    EXPECT_EQ(VehicleOperatorCell(*ridden, 1).label, u"t328 ");

    // Computer and apeman controls read their upgrades; an unknown control leaves the texts.
    SetUpgrade(43, 3);
    tvehicle* apeman = Car(VehicleControl::Apeman);
    EXPECT_EQ(OperatorText(*apeman, u"old"), u"t332 3");
    EXPECT_EQ(ControlStateText(*apeman, u"old"), u"t340");
    // The result is an empty text, not "old": for an apeman the previous skill text is cleared.
    EXPECT_EQ(OperatorSkillText(*apeman, u"old"), u"");
    tvehicle* odd = Car(9);
    EXPECT_EQ(ControlStateText(*odd, u"old"), u"old");
    EXPECT_EQ(OperatorText(*odd, u"old"), u"old");
    EXPECT_EQ(VehicleOperatorCell(*odd, 1), InfoCell{});
}

TEST_F(UnitInfoTextsTest, VehiclePartNamesAndLines) {
    tvehicle* vehicle = Car(VehicleControl::Computer);
    VehicleNames[0][InfoChassis] = u"Light";
    VehicleNames[1][EngineKind::Combustion] = u"Petrol";
    VehicleNames[3][CargoBay] = u"Cargo bay";
    VehicleNames[3][InfoGun] = u"Gun";
    EXPECT_EQ(ChassisNameText(*vehicle), u"Light");
    EXPECT_EQ(EngineNameText(*vehicle), u"Petrol");
    EXPECT_EQ(WeaponNameText(*vehicle), u"Gun");
    vehicle->weapon = CargoBay;
    // The load is read only for the cargo bay; the gun above shows its bare name.
    vehicle->cargoTotal = 40;
    EXPECT_EQ(WeaponNameText(*vehicle), u"Cargo bay (40%)");
    vehicle->weapon = 0;
    EXPECT_EQ(WeaponNameText(*vehicle), u"");
    vehicle->weapon = 150;  // past the list
    EXPECT_EQ(WeaponNameText(*vehicle), u"");

    tvehicle* gun = Car(VehicleControl::Computer);
    SetUpgrade(12, 110);
    // Attack 1: 200 x 110 / 100 = 220; the difference written after " + " even when negative.
    EXPECT_EQ(VehicleAttackLine(*gun, 1), u"t350: 200 + 20");
    EXPECT_EQ(VehicleSpeedLine(*gun), u"t334: 100 + 0");
    SetUpgrade(12, 50);
    // 200 x 50 / 100 = 100, which is 100 below the base value. Computer level 0 leaves the
    // operator factor at 1.
    EXPECT_EQ(VehicleAttackLine(*gun, 1), u"t350: 200 + -100");
    // Attacks are numbered 1 to 3, so 4 gives an empty line.
    EXPECT_EQ(VehicleAttackLine(*gun, 4), u"");
}

TEST_F(UnitInfoTextsTest, BuildingCellsAndTexts) {
    // The computer level also drives an unmanned turret, with the same 1.06 per level as a
    // vehicle's attack rows.
    SetUpgrade(27, 5);
    tbuilding* turret = Building(BuildingKind::Turret);
    turret->turretWeapon = InfoGun;
    // 1.06^5 = 1.338226: round(200 x 1.338226) = 268.
    EXPECT_EQ(BuildingInfoCell(*turret, 3, 1), (InfoCell{u"t336", u"200"}));
    EXPECT_EQ(BuildingInfoCell(*turret, 3, 2), (InfoCell{u"t331 5", u"+34%"}));
    EXPECT_EQ(BuildingInfoCell(*turret, 3, 3), InfoCell{});
    EXPECT_EQ(BuildingInfoCell(*turret, 3, 4), (InfoCell{u"t350", u"268"}));
    EXPECT_EQ(BuildingInfoCell(*turret, 1, 1), InfoCell{});
    EXPECT_EQ(BuildingAttackLine(*turret, 1), u"t350: 200 + 68");

    tbuilding* bunker = Building(BuildingKind::Bunker);
    bunker->turretWeapon = 0;
    // A bunker without a gunner clears the cell it is handed. The depot further down, which has no
    // operator at all, returns it unchanged.
    EXPECT_EQ(BuildingOperatorCell(*bunker, 3, {u"x", u"y"}), InfoCell{});
    EXPECT_EQ(BuildingWeaponText(*bunker), u"t357");
    DefBuildings.building[bunker->buildingType].humans = 1;
    EXPECT_EQ(BuildingCrewText(*bunker), u"t358");
    tclovek* gunner = Person(HumanClass::Soldier, 2, 0);
    PutInside(gunner, bunker);
    // A soldier's combat 2 counts 4: 1.06^4 = 1.262477.
    EXPECT_EQ(BuildingOperatorCell(*bunker, 3, {}), (InfoCell{u"t326 2x2", u"+26%"}));
    // The gunner has no name, so text 353 stands in for it; the number in brackets is his doubled
    // combat level.
    EXPECT_EQ(BuildingCrewText(*bunker), u"t353 (4)");

    const InfoCell previous{u"x", u"y"};
    tbuilding* depot = Building(BuildingKind::Depot);
    EXPECT_EQ(BuildingOperatorCell(*depot, 3, previous), previous);
    EXPECT_EQ(BuildingCrewText(*depot), u"");
    BuildNames[BuildingKind::Depot] = u"Depot";
    EXPECT_EQ(BuildingKindText(*depot), u"Depot");
}

TEST_F(UnitInfoTextsTest, FactoryAndResearchQueues) {
    tbuilding* factory = Building(BuildingKind::Factory);
    // With activity 23 the factory is producing, and the product in work comes from research[1] to
    // research[4], ahead of the waiting orders.
    factory->activity = 23;
    factory->research[1] = 4;
    factory->research[2] = 1;
    factory->research[3] = 2;
    factory->research[4] = 3;
    for (int32_t i = 1; i <= 12; ++i) {
        OrderNode* order = AddOrder(*factory, false);
        order->letter = 'j';
        // Each parameter packs two parts of a product, the first in the low byte and the second
        // above it. For i = 1, param1 is 513, giving 1 and 2, and param2 is 10499, giving 3 and
        // 41.
        order->param1 = i + 256 * 2;
        order->param2 = 3 + 256 * (40 + i);
    }
    ProductQueue queue = FactoryQueue(*factory);
    // One product in work and twelve orders make thirteen, but the queue holds ten. The last entry
    // is therefore the ninth order, {9, 2, 3, 49}.
    ASSERT_EQ(queue.count, 10);
    EXPECT_EQ(queue.entries[0], (ProductEntry{4, 1, 2, 3}));
    EXPECT_EQ(queue.entries[1], (ProductEntry{1, 2, 3, 41}));
    EXPECT_EQ(queue.entries[9], (ProductEntry{9, 2, 3, 49}));
    // Not producing: only the orders, and other letters are skipped.
    factory->activity = 0;
    PushOrder(*factory, false)->letter = 'M';
    queue = FactoryQueue(*factory);
    ASSERT_EQ(queue.count, 10);
    EXPECT_EQ(queue.entries[0], (ProductEntry{1, 2, 3, 41}));
    ClearOrders(factory);
    EXPECT_EQ(FactoryQueue(*factory).count, 0);

    tbuilding* lab = Building(BuildingKind::Lab);
    // Activity 26 puts the technology being researched first, followed by the 'i' orders in the
    // sequence they were added: 7, 11, 12.
    lab->activity = 26;
    lab->researchTech = 7;
    for (int32_t tech : {11, 12}) {
        OrderNode* order = AddOrder(*lab, false);
        order->letter = 'i';
        order->param1 = tech;
    }
    const TechQueue techs = ResearchQueue(*lab);
    ASSERT_EQ(techs.count, 3);
    EXPECT_EQ(techs.techs[0], 7);
    EXPECT_EQ(techs.techs[2], 12);
    ClearOrders(factory);
    ClearOrders(lab);
}

// The answer is a pair of icon numbers in which -1 means no icon. The cases mostly differ from a
// neighbour in one condition, to show which one decides.
TEST_F(UnitInfoTextsTest, StatusIcons) {
    struct Case {
        const char* what;
        tmapobject* object;
        StatusIcons icons;
    };
    tbuilding* turret0 = Building(BuildingKind::Turret);
    tbuilding* turret1 = Building(BuildingKind::Turret);
    turret1->turretWeapon = 1;
    tbuilding* building = Building(BuildingKind::Workshop);
    building->activity = 18;
    // Low power is marked here as well, to show that construction suppresses both icons. The
    // workshop below carries the same mark without construction and gets 0 and 6.
    building->lowPowerMark = true;
    tbuilding* lowPower = Building(BuildingKind::Workshop);
    lowPower->lowPowerMark = true;
    tbuilding* emptyBunker = Building(BuildingKind::Bunker);
    emptyBunker->turretWeapon = InfoGun;
    tvehicle* dry = Car(VehicleControl::Remote);
    // Lack of fuel sets the first icon and the missing operator the second, so one vehicle can
    // show both.
    dry->outOfFuel = true;
    tvehicle* linked = Car(VehicleControl::Remote);
    linked->remoteOperator = Person(HumanClass::Mechanic, 0, 3);
    tvehicle* driverless = Car(VehicleControl::Manual);
    tvehicle* wreck = Car(VehicleControl::Manual);
    // 100 lives count as unfit, and the missing-driver icon that the otherwise equal vehicle above
    // gets is then left out.
    wreck->lives = 100;
    tclovek* passenger = Person(HumanClass::Soldier, 0, 0);
    tvehicle* carrier = Car(VehicleControl::Manual);
    // The passenger and the vehicle holding him are both asked for their icons, and both answer 3.
    PutInside(passenger, carrier);
    const Case cases[] = {
        {"a fit turret with weapon 0", turret0, {-1, 5}},
        {"a fit turret with weapon 1", turret1, {-1, 5}},
        {"a building under construction", building, {-1, -1}},
        {"a workshop with low power", lowPower, {0, 6}},
        {"an empty bunker", emptyBunker, {-1, 4}},
        {"an out-of-fuel remote vehicle without operator", dry, {7, 8}},
        {"a remote vehicle with operator", linked, {-1, 9}},
        {"a fit manual vehicle without driver", driverless, {-1, 4}},
        {"an unfit manual vehicle without driver", wreck, {-1, -1}},
        {"a human inside a vehicle", passenger, {-1, 3}},
        {"a manual vehicle with driver", carrier, {-1, 3}},
        {"nothing", nullptr, {-1, -1}},
    };
    for (const Case& c : cases) EXPECT_EQ(UnitStatusIcons(c.object), c.icons) << c.what;
}

}  // namespace
}  // namespace world
