// The unit values on a small rules set made here: every figure below was worked out by hand from the formulas,
// with the upgrades set to round values so that a wrong upgrade, a wrong skill or a wrong rounding shows.
#include "world/unit_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rate_table.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// These numbers index the rules tables DefVehicles.weapon and DefVehicles.chassis. The fixture
// fills those entries along with DefHuman and Upgrades, and the tests build units that refer to
// them, run the recompute functions or call the value functions directly, and compare with figures
// worked out by hand. Rules, upgrades and mode flags are global, so a test that needs a different
// rule changes it before it recomputes. Stored values such as damage or sight stay as they were
// until a recomputation runs.
constexpr int32_t Gun = 3;         // a gun
constexpr int32_t MachineGun = 2;  // a machine gun
constexpr int32_t HeavyGun = 6;    // a heavy gun, also a gun
constexpr int32_t Rockets = 7;     // a rocket launcher
constexpr int32_t Laser = 9;       // a laser
constexpr int32_t NoAttack = 12;   // a weapon without an attack
constexpr int32_t Chassis = 4;     // a plain chassis
constexpr int32_t Mastodon = 15;   // the mastodon's chassis in the rules

// Supplies the rules and the ready-made units for the tests. With the upgrades at their neutral
// values and skills at level 0, a unit's result is its plain table figure, so each test can raise
// a few upgrades or skills and trace the change to them.
class UnitStatsTest : public PredicateTest {
protected:
    // Fills two human classes, two chassis and the weapons, then the upgrades. The order of the
    // two upgrade loops matters: the first writes 100 to every slot, the second overwrites some
    // slots with 0, and slot 30 is set last because the second loop clears it as well.
    void SetUp() override {
        PredicateTest::SetUp();
        // Class 1 (soldier) has a rifle (shot kind 1) and a sniper attack (shot kind 3); class 17 one attack.
        tdefclass& soldier = DefHuman.humanClass[HumanClass::Soldier];
        // Attack numbers count from 1 while this array counts from 0: selectedAttack 1 reads
        // attacks[0] and selectedAttack 2 reads attacks[1]. The damage triple shifts the same way,
        // so its first entry ends up in the unit's damage[1].
        soldier.attackCount = 2;
        soldier.attacks[0] = Attack(1, 8, {100, 50, 20}, {100, 33, 0}, 1);
        soldier.attacks[1] = Attack(2, 12, {200, 0, 0}, {10, 0, 0}, 3);
        soldier.defenceBonus = 7;
        soldier.speedBonus = 2;
        soldier.sightBonus = 1;
        tdefclass& kamikaze = DefHuman.humanClass[HumanClass::ApemanKamikaze];
        kamikaze.attackCount = 1;
        // The efficiencies equal those of the soldier's first attack, so the two classes'
        // strengths can be compared directly: 155 for the soldier and 77 for this class at level
        // 1.
        kamikaze.attacks[0] = Attack(0, 1, {0, 0, 0}, {100, 33, 0}, 0);
        // Chassis and weapons.
        DefVehicles.chassis[Chassis].speed = 100;
        // An odd figure makes the direction of rounding visible: halved with truncation it gives
        // 150, where rounding up would give 151.
        DefVehicles.chassis[Chassis].defence = 301;
        DefVehicles.chassis[Mastodon].speed = 50;
        DefVehicles.chassis[Mastodon].defence = 400;
        // Damage and efficiency are separate triples. Damage feeds the stored damage[] of a unit,
        // efficiency feeds the displayed attack and the strength values, so the numbers differ:
        // 200 against 300 for the first entry.
        Weapon(Gun, Attack(0, 6, {200, 100, 0}, {300, 200, 100}, 7), 7);
        Weapon(MachineGun, Attack(0, 5, {40, 0, 0}, {500, 0, 0}, 2), 6);
        Weapon(HeavyGun, Attack(0, 7, {300, 0, 0}, {400, 0, 0}, 8), 6);
        // The efficiencies sit just past two limits. 701 is above 700, where the operator's
        // percentage stops applying, and the sum 701 x 3 = 2103 is above 2100, where the strength
        // is cut to a quarter.
        Weapon(Rockets, Attack(2, 9, {100, 100, 100}, {701, 701, 701}, 9), 8);
        Weapon(Laser, Attack(0, 10, {100, 0, 0}, {100, 0, 0}, 10), 8);
        // Gets a sight but no call to Weapon, so hasAttack is not set here. Its ranges, damage,
        // shot kind and strength are expected to be 0.
        DefVehicles.weapon[NoAttack].sight = 4;
        // Every upgrade the values read starts at 100 (no change) and level 0 elsewhere.
        for (int32_t k = 1; k <= MaxUpgrade; ++k) SetUpgrade(k, 100);
        // Upgrades that are added to a value need 0 to be neutral, where a percentage needs 100.
        // Slot 9, for example, is added to a human's range: left at 100 it would turn the rifle's
        // range 8 into 108.
        for (int32_t k : {7, 9, 13, 18, 20, 26, 27, 30, 31, 32, 33, 43, 49}) SetUpgrade(k, 0);
        SetUpgrade(30, 1);  // a human's sight before its class bonus
    }

    // Builds an attack block with the given ranges and triples. The frequencies are fixed at 3 and
    // 20, whose sum 23 is the divisor in the machine gun's percentage, and the shot kind goes into
    // the middle entry of anim.
    static AttackBlock Attack(int32_t minRange, int32_t range, std::array<int32_t, 3> damage,
                              std::array<int32_t, 3> efficiency, uint8_t shotKind) {
        AttackBlock a;
        a.minRange = minRange;
        a.range = range;
        a.damage = damage;
        a.efficiency = efficiency;
        a.frequency = {3, 20};
        a.anim = {0, shotKind, 0};
        return a;
    }

    // Replaces the whole attack of a weapon in the global rules and marks it as having one. Tests
    // call it again for further weapon numbers, and units pick up the change at their next
    // computation because they hold just the weapon's number.
    static void Weapon(int32_t weapon, const AttackBlock& attack, int32_t sight) {
        DefVehicles.weapon[static_cast<size_t>(weapon)].hasAttack = true;
        DefVehicles.weapon[static_cast<size_t>(weapon)].attack = attack;
        DefVehicles.weapon[static_cast<size_t>(weapon)].sight = sight;
    }

    // The upgrade has the value at every level.
    static void SetUpgrade(int32_t k, int32_t value) { Upgrades[static_cast<size_t>(k)].level.fill(value); }

    // Makes a soldier with the rifle selected, a base defence of 300 and a base speed of 10. With
    // the class bonuses 7 and 2 a soldier without skills gets defence 307 and speed 12. Combat is
    // a soldier's own skill, so the argument counts double: 2 means level 4.
    static tclovek* Soldier(int32_t combat) {
        tclovek* human = Human(HumanClass::Soldier);
        human->skillLevel[1] = static_cast<uint8_t>(combat);
        human->selectedAttack = 1;
        human->attributes[1] = 300;
        human->attributes[2] = 10;
        return human;
    }

    // Makes a mechanic with the given level in skill 3, the class's own skill, which therefore
    // counts double: 1 gives an operator level of 2. No attack is selected and no attributes are
    // set.
    static tclovek* Mechanic(int32_t mechanical) {
        tclovek* human = Human(HumanClass::Mechanic);
        human->skillLevel[3] = static_cast<uint8_t>(mechanical);
        return human;
    }

    // Makes a vehicle on the plain chassis with unit size 1. It is neither placed on the map nor
    // given a crew, so a manual car counts as driverless until the test puts somebody inside.
    static tvehicle* Car(int32_t control, int32_t weapon) {
        tvehicle* vehicle = Vehicle(control);
        vehicle->chassis = Chassis;
        vehicle->weapon = static_cast<uint8_t>(weapon);
        vehicle->unitSize = 1;
        return vehicle;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Humans

TEST_F(UnitStatsTest, TheClassOwnSkillCountsDouble) {
    // The level field is what SkillLevel should return after any doubling, and damage1 is the
    // rifle's 100 times 1.08 to that level, rounded.
    struct Case {
        const char* what;
        int32_t humanClass, combat, level, damage1;
    };
    const Case cases[] = {
        {"a soldier's combat level 3 counts 6", HumanClass::Soldier, 3, 6, 159},   // 100 x 1.586874
        {"a mechanic's combat level 3 stays 3", HumanClass::Mechanic, 3, 3, 126},  // 100 x 1.259712
        {"level 0", HumanClass::Soldier, 0, 0, 100},
    };
    // The mechanic gets the soldier's attacks for the damage to show.
    DefHuman.humanClass[HumanClass::Mechanic].attackCount = 1;
    // This copies the rifle, so both classes start from the same 100 damage and the difference
    // between 159 and 126 comes from the skill level alone.
    DefHuman.humanClass[HumanClass::Mechanic].attacks[0] = DefHuman.humanClass[HumanClass::Soldier].attacks[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* human = Soldier(c.combat);
        // The class is changed after Soldier has filled in skills and selected attack, so the
        // mechanic case keeps combat 3 and attack 1 and differs from the soldier in its class
        // only.
        human->humanClass = static_cast<uint8_t>(c.humanClass);
        EXPECT_EQ(SkillLevel(human, 1), c.level);
        RecomputeHumanStats(*human);
        EXPECT_EQ(human->damage[1], c.damage1);
    }
    // SkillFactor expects a level that is already doubled and does not double it again. A null
    // human and a skill number outside 1 to 4 both give level 0.
    EXPECT_DOUBLE_EQ(SkillFactor(SkillLevel(Soldier(3), 1)), SkillFactor(6));
    EXPECT_EQ(SkillLevel(nullptr, 1), 0);
    EXPECT_EQ(SkillLevel(Soldier(3), 5), 0);
}

// Defence is the base times 1.04 to the sum of the four skill levels, with the class's own skill
// doubled, rounded, and then increased by the class bonus. Speed is the base plus its bonus and
// does not move with the skills. Damage upgrade 10 is applied to the second and third damage, not
// the first.
TEST_F(UnitStatsTest, HumanDefenceSpeedAndDamageUpgrades) {
    struct Case {
        const char* what;
        int32_t nation;
        bool stimDrugs;
        int32_t defence;
    };
    // Skills 1, 2, 0, 1 of a soldier: S = 2 + 2 + 0 + 1 = 5, 1.04^5 = 1.2166529.
    const Case cases[] = {
        {"round(300 x 1.04^5) + 7", 1, false, 365 + 7},                        // 364.996
        {"an Arabian without the drugs", 2, false, 365 + 7},                   //
        {"an Arabian with the drugs: D = 300 x 120 / 100", 2, true, 438 + 7},  // 437.995
        {"the drugs help Arabians only", 3, true, 365 + 7},
    };
    // Upgrade 44 is the drugs' percentage and takes effect before the skill factor: 300 x 120 /
    // 100 = 360, then 360 x 1.2166529 = 437.995, which rounds to 438. The other cases run with it
    // set too, which shows that nation and technology both have to match.
    SetUpgrade(44, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* human = Soldier(1);
        human->skillLevel[2] = 2;
        human->skillLevel[4] = 1;
        human->nation = static_cast<uint8_t>(c.nation);
        // Technology 5 of side 1 is written in both directions, so a case does not inherit the
        // state of the one before it.
        SideTechState[5][1].researched = c.stimDrugs ? 1 : 0;
        RecomputeHumanStats(*human);
        EXPECT_EQ(human->defence, c.defence);
        EXPECT_EQ(human->speed, 12);
    }
    // The rifle's second and third damage go through upgrade 10, a sniper's attack does not.
    SetUpgrade(10, 150);
    // At combat level 0 the skill factor is 1, so the upgrade shows by itself: 50 x 150 / 100 = 75
    // and 20 x 150 / 100 = 30, while the first damage keeps its 100.
    tclovek* rifle = Soldier(0);
    RecomputeHumanStats(*rifle);
    EXPECT_EQ(rifle->damage[1], 100);
    EXPECT_EQ(rifle->damage[2], 75);
    EXPECT_EQ(rifle->damage[3], 30);
    // A speed below 1 becomes 1.
    rifle->attributes[2] = -9;
    // The base -9 plus the class bonus 2 gives -7, which is raised to the minimum of 1.
    RecomputeHumanStats(*rifle);
    EXPECT_EQ(rifle->speed, 1);
}

// A human at 250 lives or fewer sees -1, and so does a sleeping one. The drugs lift the limit on
// lives but not the sleep. Crawling sets the concealment to 255 whatever the sight is, and
// shortens the sight only when it is above 2.
TEST_F(UnitStatsTest, HumanSightAndConcealment) {
    struct Case {
        const char* what;
        int32_t lives;
        bool stimulated;
        int32_t sleepTicks;
        bool crawl;
        int32_t sight, concealment;
    };
    // U(30) = 1, sight bonus 1, U(20) = 4 for the sniper attack; the rifle gets none.
    const Case cases[] = {
        {"fit", 1000, false, 0, false, 2, 0},
        {"251 lives", 251, false, 0, false, 2, 0},
        {"250 lives", 250, false, 0, false, -1, 0},
        {"250 lives, stimulated", 250, true, 0, false, 2, 0},
        {"asleep", 1000, false, 5, false, -1, 0},
        {"asleep and stimulated", 250, true, 5, false, -1, 0},
        {"crawling: sight 2 is not above 2", 1000, false, 0, true, 2, 255},
        {"crawling and unfit", 250, false, 0, true, -1, 255},
    };
    SetUpgrade(20, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* human = Soldier(0);
        human->lives = c.lives;
        human->sleepTicks = c.sleepTicks;
        human->crawl = c.crawl;
        // Being stimulated takes two things, nation 2 and technology 5 for the human's side, so
        // both are set here.
        if (c.stimulated) {
            human->nation = 2;
            Research(1, 5);
        }
        RecomputeHumanStats(*human);
        EXPECT_EQ(human->sight, c.sight);
        EXPECT_EQ(human->concealment, c.concealment);
        // The technology is global and outlives the human, so it is cleared for the next case.
        SideTechState[5][1].researched = 0;
    }
    // The sniper attack sees U(20) further; crawling takes 2 off a sight above 2.
    tclovek* sniper = Soldier(0);
    // With the sniper attack upgrade 20 goes into two values: sight 1 + 1 + 4 = 6 and range 12 + 4
    // = 16. Crawling afterwards takes the sight from 6 to 4.
    sniper->selectedAttack = 2;
    RecomputeHumanStats(*sniper);
    EXPECT_EQ(sniper->sight, 6);
    EXPECT_EQ(sniper->shotKind, 3);
    EXPECT_EQ(sniper->maxRange, 16);
    sniper->crawl = true;
    RecomputeHumanStats(*sniper);
    EXPECT_EQ(sniper->sight, 4);
}

// The far range grows by 2 in a campaign and by 4 in a standalone mission or a multiplayer game,
// inside an armoury, barracks or breastwork: 8 + 1 + 2 = 11 or 8 + 1 + 4 = 13. The near range
// stays at 1. Protection is a separate value, as the fort shows with protectedIn 2 and no bonus.
TEST_F(UnitStatsTest, RangeBonusInsideProtectingBuildingsByRuleSet) {
    struct Case {
        const char* what;
        int32_t kind;  // -1 outside
        bool standalone, multiplayer;
        int32_t maxRange, protectedIn;
    };
    // Rifle range 8 + U(9) = 1.
    const Case cases[] = {
        {"outside", -1, false, false, 9, 0},
        {"armoury, campaign", BuildingKind::Armoury, false, false, 11, 2},
        {"armoury, standalone mission", BuildingKind::Armoury, true, false, 13, 2},
        {"barracks, multiplayer", BuildingKind::Barracks, false, true, 13, 2},
        {"breastwork, campaign", BuildingKind::Breastwork, false, false, 11, 1},
        {"fort: protected but no range bonus", BuildingKind::Fort, false, false, 9, 2},
        {"depot", BuildingKind::Depot, false, false, 9, 0},
    };
    SetUpgrade(9, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both mode flags are written for every case, since the range bonus is chosen from them at
        // the time of the recomputation.
        StandaloneMission = c.standalone;
        MultiplayerGame = c.multiplayer;
        tclovek* human = Soldier(0);
        human->placed = true;
        // A kind of -1 leaves the human without a container, the case that shows the range with no
        // bonus.
        if (c.kind >= 0) PutInside(human, Building(c.kind));
        RecomputeHumanStats(*human);
        EXPECT_EQ(human->maxRange, c.maxRange);
        EXPECT_EQ(human->minRange, 1);
        EXPECT_EQ(human->protectedIn, c.protectedIn);
    }
}

// The work rate is a base for the class times 1.08 to twice the level of its own skill, rounded:
// 245 x 1.08^2 = 285.77 gives 286. A soldier gets a flat 1 even at combat level 5.
TEST_F(UnitStatsTest, WorkRateByClassType) {
    struct Case {
        const char* what;
        int32_t humanClass, skill, level, workRate;
    };
    const Case cases[] = {
        {"engineer: 10 x 1.08^(2 x 2)", HumanClass::Engineer, 2, 2, 14},    // 13.6
        {"mechanic: 245 x 1.08^(2 x 1)", HumanClass::Mechanic, 3, 1, 286},  // 285.77
        {"scientist: 12 x 1.08^(2 x 3)", HumanClass::Scientist, 4, 3, 19},  // 19.04
        {"soldier", HumanClass::Soldier, 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* human = Human(c.humanClass);
        human->skillLevel[c.skill] = static_cast<uint8_t>(c.level);
        RecomputeHumanStats(*human);
        EXPECT_EQ(human->workRate, c.workRate);
        // A class without attacks has no ranges and no shot kind.
        if (c.humanClass != HumanClass::Soldier) {
            // The soldier is left out because the fixture gives that class attacks. The other
            // three classes have none, and the sum checks three fields in one go.
            EXPECT_EQ(human->maxRange + human->shotKind + human->damage[1], 0);
        }
    }
    // A human of one class can be asked for the rates of the others. The doubling depends on the
    // class, so this scientist's mechanical level 1 stays 1, 10 x 1.08 = 10.8, while its
    // scientific level 2 becomes 4, 5 x 1.3605 = 6.80. Results round to the nearest whole number.
    tclovek* worker = Human(HumanClass::Scientist);
    worker->skillLevel[3] = 1;                        // not its own skill: 1.08^1
    worker->skillLevel[4] = 2;                        // its own: 1.08^4 for the rates, 1.08^2 for the taming factor
    EXPECT_EQ(MechanicalRate(*worker), 11);           // 10.8
    EXPECT_EQ(MechanicalProductionRate(*worker), 5);  // 5.4
    EXPECT_EQ(ScientificRate(*worker), 7);            // 6.80
    EXPECT_EQ(EngineeringRate(*worker), 10);          // level 0
    // The taming factor takes the plain level 2 without the doubling for a scientist, unlike
    // ScientificRate two lines above.
    EXPECT_DOUBLE_EQ(ScientificSkillFactor(*worker), SkillFactor(2));
    // A charge: round(1.04^combat x 1000), 1000 without a human.
    EXPECT_EQ(ChargeValuesFor(Soldier(2)), (std::array<int32_t, 3>{1170, 1170, 1170}));  // 1.04^4 = 1.16986
    EXPECT_EQ(ChargeValuesFor(nullptr), (std::array<int32_t, 3>{1000, 1000, 1000}));
}

// Changing the attack can change the sight, and the map's vision was laid with the old one. The
// test follows one cell, 4 hexes from the human, which lies outside sight 2 and inside sight 6.
TEST_F(UnitStatsTest, SelectHumanAttackRefusesAndRenewsTheSight) {
    MakeFlatMap(15, 15);
    SetUpgrade(20, 4);
    tclovek* human = Soldier(0);
    human->x = 11;
    human->y = 7;
    human->unitSize = 1;
    human->placed = true;
    // The stats are computed before the human goes on the map, because placing it marks vision
    // with the sight it has at that moment. With a later recomputation the checks below would not
    // start from a vision of radius 2.
    RecomputeHumanStats(*human);
    ASSERT_EQ(human->sight, 2);
    PlaceObjectOnMap(*human, true);
    // Vision is kept per team and not per side, so the side's team has to be looked up first.
    const int32_t teamOfSide1 = SideTeam[1];
    EXPECT_EQ(MapCell(15, 7).vision[static_cast<size_t>(teamOfSide1)], 0);  // 4 hexes away

    // Refused are number 0, a number above the class's attackCount and the attack already in use.
    // A refusal returns false and leaves the selection as it was.
    EXPECT_FALSE(SelectHumanAttack(*human, 0));
    EXPECT_FALSE(SelectHumanAttack(*human, 3));  // the class has 2 attacks
    EXPECT_FALSE(SelectHumanAttack(*human, 1));  // selected already
    EXPECT_EQ(human->selectedAttack, 1);
    EXPECT_TRUE(SelectHumanAttack(*human, 2));
    EXPECT_EQ(human->selectedAttack, 2);
    EXPECT_EQ(human->sight, 6);
    EXPECT_GT(MapCell(15, 7).vision[static_cast<size_t>(teamOfSide1)], 0);
    // The human must occupy its own cell again after the change, as renewing the vision must not
    // leave the cell empty.
    EXPECT_EQ(MapCell(11, 7).occupant, human);
    // Back to the rifle: the wider sight is withdrawn, not left behind.
    EXPECT_TRUE(SelectHumanAttack(*human, 1));
    EXPECT_EQ(MapCell(15, 7).vision[static_cast<size_t>(teamOfSide1)], 0);
    EXPECT_EQ(MapCell(11, 7).occupant, human);

    // Inside a building the human is only recomputed.
    tclovek* inside = Soldier(0);
    // A human in a building has no cell of its own, so placing it as part of the change would be
    // wrong. Its shot kind changes to 3 all the same, so the values are recomputed.
    PutInside(inside, Building(BuildingKind::Armoury, 1, 3, 3));
    inside->placed = true;
    EXPECT_TRUE(SelectHumanAttack(*inside, 2));
    EXPECT_EQ(inside->shotKind, 3);
    EXPECT_EQ(inside->placeCount, 0);  // never taken off the map
}

// While GameStateLoading is set the recompute functions for humans, vehicles and buildings return
// without writing a value or asking for a panel refresh. Once it is cleared, recomputing the
// selected object sets both refresh flags.
TEST_F(UnitStatsTest, NothingWhileLoadingAndTheInfoPanelRebuildsOtherwise) {
    tclovek* human = Soldier(3);
    tvehicle* vehicle = Car(VehicleControl::Computer, Gun);
    tbuilding* bunker = Building(BuildingKind::Bunker);
    // The panel is refreshed for the selected object, so the human has to be selected for the
    // flags to be a meaningful check.
    MainSelectedObject = human;
    GameStateLoading = true;
    RecomputeHumanStats(*human);
    RecomputeVehicleStats(*vehicle);
    RecomputeBuildingStats(*bunker);
    EXPECT_EQ(human->speed + human->defence + human->damage[1], 0);
    EXPECT_EQ(vehicle->speed + vehicle->defence, 0);
    EXPECT_EQ(bunker->defence, 0);
    EXPECT_FALSE(InfoRefreshPending);
    GameStateLoading = false;
    RecomputeHumanStats(*human);
    EXPECT_EQ(human->speed, 12);
    EXPECT_TRUE(InfoRefreshPending);
    EXPECT_TRUE(InfoFullRefreshPending);
}

TEST_F(UnitStatsTest, ATamedTigerTakesItsTamersColours) {
    // Recording starts before the first recomputation. The expected list has one entry after two
    // recomputations, so the untamed tiger must cause no drawing call and the tamed one exactly
    // one.
    auto& hooks = RecordHooks();
    tclovek* tiger = Human(HumanClass::Tiger, 0);
    RecomputeHumanStats(*tiger);
    tiger->tamer = Human(HumanClass::DesertWarrior, 2);
    RecomputeHumanStats(*tiger);
    EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Drawing), std::vector<std::string>{"recolor_by_master_side(#1)"});
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

TEST_F(UnitStatsTest, AManualVehicleWithoutDriver) {
    tvehicle* empty = Car(VehicleControl::Manual, Gun);
    RecomputeVehicleStats(*empty);
    // Without a driver the defence is halved, the damage is 0 and the sight is -1, but the speed
    // keeps the chassis value.
    EXPECT_EQ(empty->defence, 150);  // 301 div 2
    EXPECT_EQ(empty->damage[1], 0);
    EXPECT_EQ(empty->damage[2], 0);
    EXPECT_EQ(empty->sight, -1);
    EXPECT_EQ(empty->speed, 100);

    tvehicle* driven = Car(VehicleControl::Manual, Gun);
    tclovek* driver = Mechanic(1);  // mechanical level 2 for a mechanic
    PutInside(driver, driven);
    RecomputeVehicleStats(*driven);
    // One operator level drives three values with two bases: 1.06 per level for defence and
    // damage, 1.02 per level for speed. At level 2 that makes 1.1236 and 1.0404.
    EXPECT_EQ(OperatorLevel(*driven), 2);
    EXPECT_EQ(driven->defence, 338);    // 301 x 1.1236 = 338.2
    EXPECT_EQ(driven->damage[1], 225);  // 200 x 1.1236 = 224.7
    EXPECT_EQ(driven->damage[2], 112);  // 112.36
    EXPECT_EQ(driven->sight, 7);
    EXPECT_EQ(driven->speed, 104);  // 100 x 1.0404
    EXPECT_EQ(driven->shotKind, 7);
    EXPECT_EQ(driven->maxRange, 6);
}

// An empty tank replaces the computed speed with a small one chosen by unit size: 3 for size 4, 5
// for size 3 and 0 for the smaller two. Shot kind and range drop to 0, which is what stops the
// firing, as the damage keeps its 200.
TEST_F(UnitStatsTest, AnOutOfFuelVehicleCreepsAndCannotFire) {
    struct Case {
        int32_t unitSize, speed;
    };
    const Case cases[] = {{4, 3}, {3, 5}, {2, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitSize);
        tvehicle* vehicle = Car(VehicleControl::Computer, Gun);
        vehicle->unitSize = static_cast<uint8_t>(c.unitSize);
        vehicle->outOfFuel = true;
        RecomputeVehicleStats(*vehicle);
        EXPECT_EQ(vehicle->speed, c.speed);
        EXPECT_EQ(vehicle->shotKind, 0);
        EXPECT_EQ(vehicle->maxRange, 0);
        EXPECT_EQ(vehicle->damage[1], 200);  // the damage stays
    }
}

// The upgrades differ in value so that a wrong one gives a different speed. The operator level
// comes from upgrade 27 for computer control, from upgrade 43 for apemen and from the crew's
// skills otherwise. A percentage is cut to a whole number before the level factor: 301 x 150 / 100
// = 451, then x 1.06 = 478.
TEST_F(UnitStatsTest, VehicleSpeedDefenceAndDamageByTypeAndControl) {
    struct Case {
        const char* what;
        int32_t vehicleType, control, engine, movementType;
        bool crew;
        int32_t speed, defence, damage1;
    };
    // Chassis speed 100, defence 301; the gun's damage 200. U(5) = 110, U(21) = 90, U(28) = 120, U(17) = 150,
    // U(27) = 3, U(43) = 1, U(15) = 50. The crew: a mechanic of mechanical level 1 (2), scientific level 3.
    const Case cases[] = {
        {"combustion, manual", 1, 1, 1, 1, true, 114, 338, 225},       // 110 x 1.0404 = 114.4
        {"aldurium, computer", 1, 3, 3, 1, false, 96, 358, 238},       // 90 x 1.0612; 301 x 1.191; 200 x 1.191
        {"apeman, special wheels", 1, 5, 2, 5, false, 122, 478, 212},  // 102 x 1.2 = 122.4; 451 x 1.06
        {"remote without operator", 1, 2, 2, 1, false, 100, 301, 200},
        {"rider on a combined vehicle", 1, 4, 2, 1, true, 100, 301, 200},
        {"Behemoth: damage unscaled by the crew, x U(15)/100", 2, 3, 1, 3, false, 90, 358, 100},
        {"mastodont, computer", 3, 3, 0, 4, false, 100, 301, 200},
        {"mastodont, rider", 3, 4, 0, 4, true, 106, 358, 238},  // 1.02^3; 1.06^3 = 1.191016
    };
    SetUpgrade(5, 110);
    SetUpgrade(21, 90);
    SetUpgrade(28, 120);
    SetUpgrade(17, 150);
    SetUpgrade(27, 3);
    SetUpgrade(43, 1);
    SetUpgrade(15, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvehicle* vehicle = Car(c.control, Gun);
        vehicle->vehicleType = static_cast<uint8_t>(c.vehicleType);
        vehicle->engine = static_cast<uint8_t>(c.engine);
        vehicle->movementType = static_cast<uint8_t>(c.movementType);
        if (c.crew) {
            // The two skills are unequal on purpose of the check: mechanical 1 doubles to 2 and
            // gives damage 225 to the manual vehicle, scientific 3 stays 3 and gives 238 to the
            // ridden mastodont. Reading the wrong skill would swap those figures.
            tclovek* crew = Mechanic(1);
            crew->skillLevel[4] = 3;
            PutInside(crew, vehicle);
        }
        RecomputeVehicleStats(*vehicle);
        EXPECT_EQ(vehicle->speed, c.speed);
        EXPECT_EQ(vehicle->defence, c.defence);
        EXPECT_EQ(vehicle->damage[1], c.damage1);
    }
    // The ridden mastodon is stored as chassis 31 and reads the rules' chassis 15.
    tvehicle* mastodon = Car(VehicleControl::Rider, 0);
    mastodon->vehicleType = VehicleType::Mastodont;
    mastodon->chassis = MastodonChassis;
    // Reading the stored chassis number directly would miss the entry that the fixture filled.
    // With no rider inside, the results are the plain table values 50 and 400.
    EXPECT_EQ(EffectiveVehicleSpeed(*mastodon), 50);
    EXPECT_EQ(EffectiveVehicleDefence(*mastodon), 400);
}

// The rate table covers levels -10 to 50. OperatorLevel may return a number beyond either end, and
// the limit is applied when the table is read, so a level of -14 counts as -10 and 62 counts as
// 50.
TEST_F(UnitStatsTest, ARemoteOperatorsLevelOutsideTheTableReadsItsEdge) {
    tbuilding* tower = Building(BuildingKind::ControlTower);
    tclovek* op = Mechanic(0);
    PutInside(op, tower);
    // The number of linked vehicles is set by hand here. Each one costs the operator 2 levels, and
    // a fixed 2 is added, so a single link costs nothing.
    op->remoteCount = 8;  // U(32) 0 + 0 - 16 + 2 = -14
    tvehicle* vehicle = Car(VehicleControl::Remote, Gun);
    vehicle->remoteOperator = op;
    // The larger base keeps the two possible answers far apart: 558 at the table's edge against
    // 442 for the unlimited exponent.
    DefVehicles.chassis[Chassis].defence = 1000;
    EXPECT_EQ(OperatorLevel(*vehicle), -14);
    EXPECT_EQ(EffectiveVehicleDefence(*vehicle), 558);  // 1000 / 1.06^10 = 558.39, not 1.06^-14's 442
    EXPECT_EQ(VehicleDamage(*vehicle, 1), 112);         // 200 / 1.06^10 = 111.68
    EXPECT_EQ(EffectiveVehicleSpeed(*vehicle), 82);     // 100 / 1.02^10 = 82.03
    op->remoteCount = 0;
    // With no links the level is 60 + 0 - 0 + 2 = 62. The expected value is read from the table's
    // last column instead of being written out.
    SetUpgrade(32, 60);  // 62: column 50
    EXPECT_EQ(EffectiveVehicleDefence(*vehicle), CustomRate(1000, 3, 50));
}

// The sight is settled in steps. No operator or too few lives gives -1 at once; weapon 0 or 1
// gives 9 whatever its entry says; a weapon's sight below -1 is replaced by upgrade 31, while -1
// itself is kept. Computer control then adds upgrade 26: 12 + 2 = 14.
TEST_F(UnitStatsTest, VehicleSightByWeaponAndControl) {
    struct Case {
        const char* what;
        int32_t weapon, weaponSight, control, lives;
        bool crew;
        int32_t sight;
    };
    // U(31) = 12, U(26) = 2.
    const Case cases[] = {
        {"a weapon's SIGHT", Gun, 7, 1, 1000, true, 7}, {"below -1: U(31)", Gun, -2, 1, 1000, true, 12},
        {"-1 stays", Gun, -1, 1, 1000, true, -1},       {"weapon 1: 9", 1, 3, 1, 1000, true, 9},
        {"no weapon: 9", 0, 0, 1, 1000, true, 9},       {"computer: + U(26)", Gun, -2, 3, 1000, false, 14},
        {"no driver", Gun, 7, 1, 1000, false, -1},      {"remote without link", Gun, 7, 2, 1000, false, -1},
        {"250 lives", Gun, 7, 3, 250, false, -1},       {"apeman", Gun, 7, 5, 1000, false, 7},
    };
    SetUpgrade(31, 12);
    SetUpgrade(26, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvehicle* vehicle = Car(c.control, c.weapon);
        // The rules entries are global, so both are rewritten for every case. Weapon 1 gets the
        // case's 3, which the expected 9 shows to be ignored.
        DefVehicles.weapon[static_cast<size_t>(Gun)].sight = c.weaponSight;
        DefVehicles.weapon[1].sight = c.weaponSight;
        vehicle->lives = c.lives;
        // A mechanic of level 0 is enough, because the sight depends on there being a driver and
        // not on the skill.
        if (c.crew) PutInside(Mechanic(0), vehicle);
        EXPECT_EQ(VehicleSight(*vehicle), c.sight);
    }
}

// Which upgrade applies depends on the weapon's group, so the upgrades are set together and each
// row shows that the others leave it alone. The additions go to the far range: rockets reach 9 + 2
// = 11 and their near range stays 2.
TEST_F(UnitStatsTest, VehicleRangesAndDamageUpgradesByWeaponGroup) {
    struct Case {
        const char* what;
        int32_t weapon, minRange, maxRange, damage1, shotKind;
    };
    // Computer control at level 0. U(13) = 2, U(48) = 150, U(49) = 3, U(34) = 110, U(12) = 120.
    const Case cases[] = {
        {"gun: damage x U(12)/100", Gun, 0, 6, 240, 7},
        {"rockets: + U(13)", Rockets, 2, 11, 100, 9},
        {"laser: + U(49), damage x U(34)/100", Laser, 0, 13, 110, 10},
        {"a weapon without attack", NoAttack, 0, 0, 0, 0},
    };
    SetUpgrade(13, 2);
    SetUpgrade(48, 150);
    SetUpgrade(49, 3);
    SetUpgrade(34, 110);
    SetUpgrade(12, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tvehicle* vehicle = Car(VehicleControl::Computer, c.weapon);
        RecomputeVehicleStats(*vehicle);
        EXPECT_EQ(vehicle->minRange, c.minRange);
        EXPECT_EQ(vehicle->maxRange, c.maxRange);
        EXPECT_EQ(vehicle->damage[1], c.damage1);
        EXPECT_EQ(vehicle->shotKind, c.shotKind);
    }
    // Aldurium rockets: the range times U(48)/100.
    Weapon(8, Attack(0, 9, {10, 0, 0}, {0, 0, 0}, 11), 8);
    tvehicle* aldurium = Car(VehicleControl::Computer, 8);
    RecomputeVehicleStats(*aldurium);
    // The result 13.5 is cut to 13. The 2 of upgrade 13 that ordinary rockets get is not added
    // here.
    EXPECT_EQ(aldurium->maxRange, 13);  // 9 x 150 / 100
}

// Recounting walks the placed vehicles linked to the operator, stores their number in remoteCount
// and recomputes them. If the operator can no longer hold a link, it also cuts the links and
// returns false.
TEST_F(UnitStatsTest, RecountRemoteLinksFollowsTheOperator) {
    MakeFlatMap(12, 12);
    tbuilding* tower = Building(BuildingKind::ControlTower);
    tower->baseNumber = AddBase(1, 100, 10);  // a powered tower keeps the link
    tclovek* op = Mechanic(2);
    PutInside(op, tower);
    std::vector<tvehicle*> vehicles;
    for (int32_t x : {6, 8}) {
        tvehicle* v = Car(VehicleControl::Remote, Gun);
        v->x = x;
        v->y = 6;
        v->remoteOperator = op;
        // Being placed is what makes a vehicle count, so the flag is set together with putting the
        // vehicle on the map. The third vehicle below gets the link without either.
        v->placed = true;
        PlaceObjectOnMap(*v, true);
        vehicles.push_back(v);
    }
    tvehicle* unplaced = Car(VehicleControl::Remote, Gun);
    unplaced->remoteOperator = op;

    // The count must be stored before the vehicles are recomputed, since their level depends on
    // it: with 2 links it is 0 + 4 - 4 + 2 = 2, while a stale count of 0 would give 6.
    EXPECT_TRUE(RecountRemoteLinks(*op));
    EXPECT_EQ(op->remoteCount, 2);  // the unplaced one is not counted
    // Level 0 + 4 - 4 + 2 = 2: 301 x 1.06^2.
    EXPECT_EQ(vehicles[0]->defence, 338);
    EXPECT_EQ(vehicles[0]->sight, 7);

    // The operator leaves the tower: its vehicles lose the link, are recomputed and stand where they stood.
    op->container = nullptr;
    EXPECT_FALSE(RecountRemoteLinks(*op));
    EXPECT_EQ(op->remoteCount, 0);
    for (tvehicle* v : vehicles) {
        // After the link is cut a remote vehicle falls back to the unscaled defence 301 and to
        // sight -1. Its cell must still hold it, and placeCount 1 shows that it stands on the map
        // once.
        EXPECT_FALSE(v->remoteOperator);
        EXPECT_EQ(v->defence, 301);
        EXPECT_EQ(v->sight, -1);
        EXPECT_EQ(MapCell(v->x, v->y).occupant, v);
        EXPECT_EQ(v->placeCount, 1);
    }
    EXPECT_EQ(unplaced->remoteOperator, op);  // only placed vehicles are touched
}

// A remote vehicle's values depend on its operator's skill, so recomputing the operator has to
// carry on to its vehicles. RefreshRemoteVehicles does that part by itself.
TEST_F(UnitStatsTest, AnOperatorsRecomputationRefreshesItsVehicles) {
    MakeFlatMap(8, 8);
    tbuilding* tower = Building(BuildingKind::ControlTower);
    tclovek* op = Mechanic(0);
    PutInside(op, tower);
    tvehicle* vehicle = Car(VehicleControl::Remote, Gun);
    vehicle->remoteOperator = op;
    vehicle->x = 4;
    vehicle->y = 4;
    vehicle->placed = true;
    PlaceObjectOnMap(*vehicle, true);
    op->remoteCount = 1;  // level 0 + 0 - 2 + 2 = 0
    RecomputeVehicleStats(*vehicle);
    EXPECT_EQ(vehicle->defence, 301);
    op->skillLevel[3] = 1;  // level 2
    RecomputeHumanStats(*op);
    EXPECT_EQ(vehicle->defence, 338);
    op->skillLevel[3] = 2;  // level 4: 301 x 1.262477 = 380.0
    // The operator itself is not recomputed this time. The vehicle's level is taken from the skill
    // as it stands, 4 - 2 + 2 = 4, and needs no stored value of the operator to be renewed first.
    RefreshRemoteVehicles(*op);
    EXPECT_EQ(vehicle->defence, 380);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

TEST_F(UnitStatsTest, ABuildingsLevelIsRaisedWhileItsValuesAreComputed) {
    tbuilding* depot = Building(BuildingKind::Depot);
    // The building rules are indexed by type, not by kind, so the kind has to be converted first.
    DefBuildings.building[TypeOfKind(BuildingKind::Depot)].defence = 500;
    depot->level = 2;
    RecomputeBuildingStats(*depot);
    EXPECT_EQ(depot->defence, 583);  // 500 x 1.08^2 = 583.2
    SetUpgrade(7, 3);
    RecomputeBuildingStats(*depot);
    EXPECT_EQ(depot->defence, 735);  // 500 x 1.08^5 = 734.66
    // Upgrade 7 counts as 3 extra levels during the computation, 2 + 3 = 5. The stored level must
    // be 2 again afterwards, or every recomputation would raise the building further.
    EXPECT_EQ(depot->level, 2);
    EXPECT_EQ(depot->speed, 0);
}

// Turret weapons are scaled by the operator level first, rounded, and then by the upgrade with the
// fraction cut: 252 x 120 / 100 = 302. The opposite order, 240 x 1.262477 = 302.99, would round to
// 303.
TEST_F(UnitStatsTest, BunkerAndTurretDamageAndSight) {
    // Gun damage 200, 100, 0; U(12) = 120, U(27) = 2.
    SetUpgrade(12, 120);
    SetUpgrade(27, 2);
    tbuilding* bunker = Building(BuildingKind::Bunker);
    bunker->turretWeapon = Gun;
    RecomputeBuildingStats(*bunker);
    EXPECT_EQ(bunker->damage[1], 0);  // empty
    EXPECT_EQ(bunker->sight, 0);      // empty
    // An empty bunker loses its damage and sight but keeps the weapon's shot kind and range.
    EXPECT_EQ(bunker->shotKind, 7);
    EXPECT_EQ(bunker->maxRange, 7);  // 6 + campaign bonus 1

    tclovek* first = Soldier(2);  // combat 4 for a soldier
    PutInside(first, bunker);
    // The second soldier is the better one, combat 10 after doubling, yet the level stays 4: the
    // first occupant operates the weapon.
    PutInside(Soldier(5), bunker);
    RecomputeBuildingStats(*bunker);
    EXPECT_EQ(BuildingOperatorLevel(*bunker), 4);
    EXPECT_EQ(bunker->damage[1], 302);  // round(200 x 1.262477) = 252, x 120 / 100
    EXPECT_EQ(bunker->damage[2], 151);  // round(100 x 1.262477) = 126, x 120 / 100
    EXPECT_EQ(bunker->sight, 8);        // SIGHT 7 + bonus 1

    tbuilding* turret = Building(BuildingKind::Turret);
    // A turret takes its level from upgrade 27, here 2, and not from occupants, so it has full
    // damage and sight while empty.
    turret->turretWeapon = Gun;
    RecomputeBuildingStats(*turret);
    EXPECT_EQ(turret->damage[1], 270);  // round(200 x 1.1236) = 225, x 120 / 100
    EXPECT_EQ(turret->sight, 8);        // a turret needs no occupant
    turret->activity = actUnderConstruction;
    RecomputeBuildingStats(*turret);
    EXPECT_EQ(turret->sight, 0);
    // Weapon 0 or 1 sees 5.
    turret->activity = 0;
    turret->turretWeapon = 1;
    RecomputeBuildingStats(*turret);
    EXPECT_EQ(turret->sight, 5);
    // The fixture defines no attack for weapon 1, so no damage comes from it.
    EXPECT_EQ(turret->damage[1], 0);
}

// Three rules are told apart here. A depot or fort with anybody inside sees a fixed 7, an armoury
// or barracks uses its largest occupant's sight plus 1, and a breastwork uses the first occupant's
// plus 1. The extra 1 is the same in a standalone mission, unlike the range bonus.
TEST_F(UnitStatsTest, BuildingSightFromItsOccupants) {
    struct Case {
        const char* what;
        int32_t kind, lives;
        std::vector<int32_t> sights;
        bool standalone;
        int32_t sight;
    };
    const Case cases[] = {
        {"an empty depot", BuildingKind::Depot, 1000, {}, false, 0},
        {"an occupied depot", BuildingKind::Depot, 1000, {3}, false, 7},
        {"an occupied depot at 250 lives", BuildingKind::Depot, 250, {3}, false, 0},
        {"armoury: the largest occupant's sight + 1", BuildingKind::Armoury, 1000, {3, 9, 5}, false, 10},
        {"barracks, standalone: the same bonus", BuildingKind::Barracks, 1000, {-1, 4}, true, 5},
        {"breastwork: the first occupant's", BuildingKind::Breastwork, 1000, {3, 9}, false, 4},
        {"fort", BuildingKind::Fort, 1000, {3, 9}, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneMission = c.standalone;
        tbuilding* building = Building(c.kind);
        building->lives = c.lives;
        for (int32_t s : c.sights) {
            tclovek* human = Human(HumanClass::Soldier);
            // The sight is written directly and the human is not recomputed, so the building must
            // work from the stored value. The value -1 beside a 4 does not matter, as the largest
            // one counts.
            human->sight = s;
            PutInside(human, building);
        }
        RecomputeBuildingStats(*building);
        EXPECT_EQ(building->sight, c.sight);
    }
}

// An interval is a constant divided by an upgrade, so a larger upgrade means a shorter interval.
// An upgrade of 0 gives 0 and not a division by zero, the same result as a building that produces
// nothing.
TEST_F(UnitStatsTest, ProductionInterval) {
    struct Case {
        const char* what;
        int32_t kind, upgrade, value, interval;
    };
    const Case cases[] = {
        {"oil mine: 10000 / U(1)", BuildingKind::OilMine, 1, 30, 333},
        {"oil mine, a half goes to even: 10000 / 4000", BuildingKind::OilMine, 1, 4000, 2},
        {"oil mine with U(1) at 0", BuildingKind::OilMine, 1, 0, 0},
        {"aldurite mine: 40000 / U(22)", BuildingKind::AlduriteMine, 22, 16, 2500},
        {"aldurite mine with U(22) at 0", BuildingKind::AlduriteMine, 22, 0, 0},
        {"a plant with U(3) at 0", 26, 3, 0, 0},
        {"a depot", BuildingKind::Depot, 1, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpgrade(c.upgrade, c.value);
        tbuilding* building = Building(c.kind);
        EXPECT_EQ(ProductionInterval(*building), c.interval);
        RecomputeBuildingStats(*building);
        // The recomputation stores the interval in activityValue1, where the last part of this
        // test finds it untouched during construction.
        EXPECT_EQ(building->activityValue1, c.interval);
        // Upgrade 1 is shared by several rows, so it goes back to 100 before the next case.
        SetUpgrade(c.upgrade, 100);
    }
    // A plant divides the level-0 value of U(3) by the side's: 100 x 100 / 125.
    Upgrades[3].level = {100, 125, 125, 125};
    // Level 1 of the upgrade needs technology 9, which is then researched for side 1. The plant
    // therefore reads 125 for its side, while the level-0 value stays 100.
    Upgrades[3].tech = {0, 9, 0, 0};
    Research(1, 9);
    tbuilding* plant = Building(27);
    EXPECT_EQ(ProductionInterval(*plant), 80);
    // Under construction the interval is left alone.
    plant->activity = actUnderConstruction;
    // The 44 is an arbitrary mark: if the interval were written during construction, it would turn
    // into 80.
    plant->activityValue1 = 44;
    RecomputeBuildingStats(*plant);
    EXPECT_EQ(plant->activityValue1, 44);
}

// A container's values depend on who is inside, so a change to a human has to reach the bunker or
// vehicle around it. One call renews both.
TEST_F(UnitStatsTest, TheContainerIsRecomputedWithTheHuman) {
    tbuilding* bunker = Building(BuildingKind::Bunker);
    bunker->turretWeapon = Gun;
    tclovek* soldier = Soldier(0);
    PutInside(soldier, bunker);
    soldier->placed = true;
    RecomputeStatsWithContainer(*soldier);
    EXPECT_EQ(bunker->damage[1], 200);
    EXPECT_EQ(soldier->protectedIn, 0);  // a bunker protects no one
    soldier->skillLevel[1] = 1;          // combat 2: 200 x 1.1236
    RecomputeStatsWithContainer(*soldier);
    EXPECT_EQ(bunker->damage[1], 225);
    // The same combat level 2 enters with different bases: 1.08^2 for the soldier's own rifle and
    // 1.06^2 for the bunker's gun.
    EXPECT_EQ(soldier->damage[1], 117);  // 100 x 1.1664

    tvehicle* car = Car(VehicleControl::Manual, Gun);
    tclovek* driver = Mechanic(0);
    PutInside(driver, car);
    RecomputeStatsWithContainer(*driver);
    // The car had not been recomputed before, so the full 301 shows that the call reached it and
    // found the driver. Without one it would be 150.
    EXPECT_EQ(car->defence, 301);
}

// The first flag selects humans and the second vehicles, and a side of -1 stands for all sides. A
// speed still at 0 marks a unit that was not recomputed.
TEST_F(UnitStatsTest, RecomputeStatsOfSideChoosesKindsAndSide) {
    tclovek* human1 = Soldier(0);
    tclovek* human2 = Human(HumanClass::Soldier, 2);
    tvehicle* vehicle1 = Car(VehicleControl::Computer, Gun);
    RecomputeStatsOfSide(true, false, false, 1);
    EXPECT_EQ(human1->speed, 12);
    EXPECT_EQ(human2->speed, 0);
    EXPECT_EQ(vehicle1->speed, 0);
    RecomputeStatsOfSide(false, true, false, -1);
    EXPECT_EQ(vehicle1->speed, 100);
    EXPECT_EQ(human2->speed, 0);
    RecomputeStatsOfSide(true, true, true, -1);
    EXPECT_EQ(human2->speed, 2);  // attributes 0 + bonus 2
}

// The recompute functions do nothing while GameStateLoading is set, so RecomputeAfterLoad has to
// clear it for its own work. It restores the flag at the end, because the loading around it is
// still going on.
TEST_F(UnitStatsTest, RecomputeAfterLoadRunsWithLoadingClearedAndPutsItBack) {
    tbuilding* breastwork = Building(BuildingKind::Breastwork);
    tclovek* inside = Soldier(0);
    PutInside(inside, breastwork);
    inside->placed = true;
    tclovek* outside = Soldier(0);
    outside->placed = true;
    // A leftover value from outside the rules for this human: it stands in no building, so the
    // recomputation must bring it down to 0.
    outside->protectedIn = 2;
    GameStateLoading = true;
    RecomputeAfterLoad();
    EXPECT_EQ(inside->protectedIn, 1);
    EXPECT_EQ(outside->protectedIn, 0);
    EXPECT_TRUE(InfoRefreshPending);
    EXPECT_TRUE(ObjectsChanged);
    EXPECT_TRUE(GameStateLoading);
}

// ---------------------------------------------------------------------------------------------------------------
// Displayed and strength values

TEST_F(UnitStatsTest, DisplayedAttackValues) {
    SetUpgrade(10, 150);
    tclovek* soldier = Soldier(1);                      // combat 2: 1.1664
    // The displayed attack uses efficiency and not damage. For the second entry the upgrade is
    // applied and cut first, 33 x 150 / 100 = 49, and the skill factor follows, 57.2. An entry
    // number beyond 3 gives 0.
    EXPECT_EQ(EffectiveHumanAttack(*soldier, 1), 117);  // 100 x 1.1664
    EXPECT_EQ(EffectiveHumanAttack(*soldier, 2), 57);   // 33 x 150 / 100 = 49, x 1.1664 = 57.2
    EXPECT_EQ(EffectiveHumanAttack(*soldier, 4), 0);

    // The percentages are added together and applied once: for the heavy gun 40 + 10 + 12 = 62, so
    // 400 becomes 648. The limit of 700 is compared with the weapon's own efficiency and does not
    // cap the result, as the 710 shows.
    struct Case {
        const char* what;
        int32_t weapon, vehicleType, control;
        std::array<int32_t, 2> frequency;
        int32_t attack;
    };
    // U(11) = 150, U(14) = 50, U(12) = 110, U(15) = 130, U(27) = 2; frequencies 3, 20 unless given.
    const Case cases[] = {
        {"machine gun: (20 + 4) x 100 / 23 - 100 = 4 %, computer 1.06^2 + 12 %", MachineGun, 1, 3, {3, 20}, 580},
        {"machine gun whose frequencies sum to 0", MachineGun, 1, 3, {0, 0}, 560},
        {"heavy gun: 100 - 6 x 100 / 10 = 40 %, gun + 10 %, computer + 12 %", HeavyGun, 1, 3, {2, 8}, 648},
        {"heavy gun whose frequencies sum to 0: gun + 10 %", HeavyGun, 1, 3, {0, 0}, 488},
        {"Behemoth: U(15) - 100 replaces, computer + 12 %", MachineGun, 2, 3, {3, 20}, 710},
        {"above 700: no operator percentage", Rockets, 1, 3, {3, 20}, 701},
        {"no weapon attack", NoAttack, 1, 3, {3, 20}, 0},
    };
    // Upgrades 11 and 14 act on the frequencies. For the machine gun 3 x 150 / 100 becomes 4, so
    // (20 + 4) x 100 / 23 is 104. For the heavy gun 8 x 50 / 100 becomes 4, and 2 + 4 = 6 out of
    // 10 leaves 40 percent. A frequency sum of 0 drops this percentage instead of dividing by it.
    SetUpgrade(11, 150);
    SetUpgrade(14, 50);
    SetUpgrade(12, 110);
    SetUpgrade(15, 130);
    SetUpgrade(27, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefVehicles.weapon[static_cast<size_t>(c.weapon)].attack.frequency = c.frequency;
        tvehicle* vehicle = Car(c.control, c.weapon);
        vehicle->vehicleType = static_cast<uint8_t>(c.vehicleType);
        EXPECT_EQ(EffectiveVehicleAttack(*vehicle, 1), c.attack);
    }
    // This gives the plain table figure. With the 10 percent of upgrade 12 it would be 110.
    EXPECT_EQ(VehicleWeaponAttack(*Car(1, Gun), 3), 100);

    // A building: below 700 scaled by its operator level.
    tbuilding* turret = Building(BuildingKind::Turret);
    turret->turretWeapon = Gun;
    // The level factor applies but the gun's percentage does not: 300 x 1.1236 = 337.08, although
    // upgrade 12 stands at 110.
    EXPECT_EQ(EffectiveBuildingAttack(*turret, 1), 337);  // 300 x 1.1236
    turret->turretWeapon = Rockets;
    EXPECT_EQ(EffectiveBuildingAttack(*turret, 1), 701);
}

// Strength values add up the three efficiencies of an attack and scale the sum by level. Some
// units are then halved or quartered, with the fraction cut each time.
TEST_F(UnitStatsTest, StrengthValues) {
    // Class attack 1 efficiencies 100 + 33 + 0 at level 1: round(133 x 1.1664) = 155.
    EXPECT_EQ(ClassAttackStrength(HumanClass::Soldier, 1), 155);
    // The sum and factor are the soldier's, 155, then halved to 77. A class without attacks and a
    // class number beyond the table both give 0.
    EXPECT_EQ(ClassAttackStrength(HumanClass::ApemanKamikaze, 1), 77);
    EXPECT_EQ(ClassAttackStrength(HumanClass::Engineer, 1), 0);  // no attacks
    EXPECT_EQ(ClassAttackStrength(99, 1), 0);

    struct Case {
        const char* what;
        int32_t weapon, control;
        int32_t strength;
    };
    // Gun 300 + 200 + 100 = 600, rockets 2103; U(27) = 2 (1.1236), U(43) = 0.
    SetUpgrade(27, 2);
    // Both weapons copy the gun's efficiencies, so their rows can be compared with its 600 and
    // 674.
    Weapon(29, Attack(0, 5, {0, 0, 0}, {300, 200, 100}, 1), 5);
    Weapon(DoubleLaserWeapon, Attack(0, 5, {0, 0, 0}, {300, 200, 100}, 1), 5);
    const Case cases[] = {
        {"manual: unscaled", Gun, 1, 600},
        {"computer: 600 x 1.1236", Gun, 3, 674},
        {"apeman at level 0", Gun, 5, 600},
        {"weapon 29 halves", 29, 1, 300},
        {"from 2100 a quarter", Rockets, 3, 525},
        {"double laser halves the result", DoubleLaserWeapon, 3, 337},
        {"no attack", NoAttack, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sum from 2100 up skips the operator's factor and is quartered, 2103 / 4 = 525. The
        // double laser is halved after the factor: 674 / 2 = 337.
        EXPECT_EQ(VehicleWeaponStrength(*Car(c.control, c.weapon)), c.strength);
    }
    tbuilding* turret = Building(BuildingKind::Turret);
    turret->turretWeapon = Gun;
    EXPECT_EQ(TurretWeaponStrength(*turret), 674);
    tbuilding* bunker = Building(BuildingKind::Bunker);
    bunker->turretWeapon = Gun;
    EXPECT_EQ(TurretWeaponStrength(*bunker), 600);  // a bunker is not scaled
    bunker->turretWeapon = Rockets;
    // The quartering from 2100 up holds for a bunker too, even though its weapons get no level
    // factor.
    EXPECT_EQ(TurretWeaponStrength(*bunker), 525);
}

}  // namespace
}  // namespace world
