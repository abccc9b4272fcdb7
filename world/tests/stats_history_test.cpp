// The statistics history: clearing makes or empties the nine lists, events go into the open sample of a side, a
// sample closes the period before it with the side's counts, resources and strengths, and a unit's loss raises its
// two events. The strength figures were worked out by hand on a small rules set made here.
#include "world/stats_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using StatsHistoryTest = fixtures::WorldTest;

// One open sample per side, as the mission start leaves the lists.
void OpenOneSamplePerSide() {
    ClearStatsHistory();
    for (auto& list : StatsHistory) list->emplace_back();
}

TEST_F(StatsHistoryTest, ClearMakesTheNineListsThenEmptiesThem) {
    for (const auto& list : StatsHistory) EXPECT_EQ(list, nullptr);
    ClearStatsHistory();
    for (const auto& list : StatsHistory) {
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    const StatsList* side4 = StatsHistory[4].get();
    OpenOneSamplePerSide();
    AddStatsEvent(StatsEventKind::LostHuman, 4, 2);
    StatsHistory[4]->emplace_back();
    ClearStatsHistory();
    EXPECT_EQ(StatsHistory[4].get(), side4) << "an existing list is emptied, not made again";
    for (const auto& list : StatsHistory) EXPECT_TRUE(list->empty());
}

TEST_F(StatsHistoryTest, AnEventGoesIntoTheSidesLastSampleWithItsLow8Bits) {
    OpenOneSamplePerSide();
    StatsHistory[3]->emplace_back();
    EXPECT_EQ(StatsHistory[3]->back().events, nullptr);
    AddStatsEvent(StatsEventKind::DestroyedVehicle, 3, 300);
    AddStatsEvent(StatsEventKind::LostBuilding, 3, -1);
    AddStatsEvent(12, 3, 5);
    ASSERT_NE(StatsHistory[3]->back().events, nullptr) << "the missing event list is made";
    const std::vector<StatsEvent>& events = *StatsHistory[3]->back().events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, 10);
    EXPECT_EQ(events[0].value, 44);
    EXPECT_EQ(events[1].kind, 8);
    EXPECT_EQ(events[1].value, 255);
    EXPECT_EQ(events[2].kind, 12);
    EXPECT_EQ(events[2].value, 5);
    EXPECT_EQ(StatsHistory[3]->front().events, nullptr) << "a closed sample takes no events";
    for (int32_t side : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(StatsHistory[static_cast<size_t>(side)]->back().events, nullptr) << side;
}

TEST_F(StatsHistoryTest, AnEventOfNoSideOrBeforeTheFirstSampleIsDropped) {
    AddStatsEvent(6, 2, 1);  // no lists yet
    ClearStatsHistory();
    AddStatsEvent(6, 2, 1);  // no sample yet
    EXPECT_TRUE(StatsHistory[2]->empty());
    OpenOneSamplePerSide();
    for (int32_t side : {-1, 9, 1000}) AddStatsEvent(6, side, 1);
    for (const auto& list : StatsHistory) EXPECT_EQ(list->back().events, nullptr);
}

// The events of each side's open sample, as "kind:value" texts.
std::vector<std::string> OpenEvents(int32_t side) {
    std::vector<std::string> out;
    const StatsSample& open = StatsHistory[static_cast<size_t>(side)]->back();
    if (open.events == nullptr) return out;
    for (const StatsEvent& e : *open.events) out.push_back(std::to_string(e.kind) + ":" + std::to_string(e.value));
    return out;
}

TEST_F(StatsHistoryTest, ALossRaisesTheLosersAndTheDestroyersEvent) {
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t side, nation, destroyer;
        std::vector<std::string> loser, destroyerEvents;  // of the object's side, of the destroyer's side
    };
    const Case cases[] = {
        {"a vehicle of side 2 destroyed by side 3", ObjectKind::Vehicle, 2, 1, 3, {"7:3"}, {"10:2"}},
        {"a destroyer of -1 counts as side 0", ObjectKind::Human, 4, 1, -1, {"6:0"}, {"9:4"}},
        {"a building", ObjectKind::Building, 5, 2, 6, {"8:6"}, {"11:5"}},
        {"a crate adds nothing", ObjectKind::Crate, 2, 1, 3, {}, {}},
        {"nature's animal (side 0, nation 0) adds nothing", ObjectKind::Human, 0, 0, 3, {}, {}},
        {"a human of side 0 of a nation counts", ObjectKind::Human, 0, 3, 3, {"6:3"}, {"9:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOneSamplePerSide();
        tmapobject* object = NewNumberedRecord(c.kind, 0);
        object->side = static_cast<uint8_t>(c.side);
        object->nation = static_cast<uint8_t>(c.nation);
        RecordObjectLoss(object, c.destroyer);
        const int32_t destroyerSide = c.destroyer == -1 ? 0 : c.destroyer;
        EXPECT_EQ(OpenEvents(c.side), c.loser);
        EXPECT_EQ(OpenEvents(destroyerSide), c.destroyerEvents);
        for (int32_t side = 0; side < SideCount; ++side) {
            if (side != c.side && side != destroyerSide) {
                EXPECT_TRUE(OpenEvents(side).empty()) << side;
            }
        }
    }
    OpenOneSamplePerSide();
    RecordObjectLoss(nullptr, 3);
    EXPECT_TRUE(OpenEvents(3).empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Strengths and samples

constexpr int32_t StrengthChassis = 4;  // DEFEND 301
constexpr int32_t StrengthGun = 3;      // efficiencies 300 + 200 + 100
constexpr int32_t StrongClass = 7;      // efficiency 4000

class SideStrengthTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        // Soldiers, snipers, desert warriors and tigers share one attack of efficiencies 100 + 50 + 20: at combat
        // level 1 the class strength is round(170 x 1.08^2) = 198.
        for (int32_t c : {HumanClass::Soldier, HumanClass::Sniper, HumanClass::DesertWarrior, HumanClass::Tiger}) {
            DefHuman.humanClass[c].attackCount = 1;
            DefHuman.humanClass[c].attacks[0].efficiency = {100, 50, 20};
        }
        DefHuman.humanClass[StrongClass].attackCount = 1;
        DefHuman.humanClass[StrongClass].attacks[0].efficiency = {4000, 0, 0};
        DefVehicles.chassis[StrengthChassis].defence = 301;
        Arm(StrengthGun, {300, 200, 100});
        Arm(DoubleLaserWeapon, {100, 0, 0});  // 100, halved for the double laser: 50
        DefBuildings.building[TypeOfKind(BuildingKind::Armoury)].humans = 5;
    }

    static void Arm(int32_t weapon, std::array<int32_t, 3> efficiency) {
        tdefweapon& w = DefVehicles.weapon[static_cast<size_t>(weapon)];
        w.hasAttack = true;
        w.attack.efficiency = efficiency;
    }

    // A placed human with the defence its strength reads.
    static tclovek* Fighter(int32_t humanClass, int32_t side, int32_t nation, int32_t combat, int32_t defence,
                            int32_t lives) {
        tclovek* human = Human(humanClass, side);
        human->nation = static_cast<uint8_t>(nation);
        human->skillLevel[1] = static_cast<uint8_t>(combat);
        human->defence = defence;
        human->lives = lives;
        human->placed = true;
        return human;
    }

    static tvehicle* ArmedVehicle(int32_t weapon, int32_t lives, int32_t nation = 1) {
        tvehicle* vehicle = Vehicle(VehicleControl::Manual);
        vehicle->chassis = StrengthChassis;
        vehicle->weapon = static_cast<uint8_t>(weapon);
        vehicle->nation = static_cast<uint8_t>(nation);
        vehicle->lives = lives;
        vehicle->placed = true;
        return vehicle;
    }

    static tbuilding* PlacedBuilding(int32_t kind, int32_t defence, int32_t lives, int16_t base = 0) {
        tbuilding* building = Building(kind);
        building->defence = defence;
        building->lives = lives;
        building->baseNumber = base;
        building->placed = true;
        return building;
    }
};

TEST_F(SideStrengthTest, HumansByClassNationAndResearch) {
    // x = f x defence x (lives - B); with f = 198, defence 300 and 1000 lives, x = 198 x 300 x 760 = 45144000.
    struct Case {
        const char* what;
        int32_t humanClass, side, nation, combat, defence, lives;
        std::vector<int32_t> research;  // of side 1
        uint16_t expected;
    };
    const Case cases[] = {
        {"a soldier: x / 256 / 200", HumanClass::Soldier, 1, 1, 1, 300, 1000, {}, 881},
        {"at the life floor of 250 nothing", HumanClass::Soldier, 1, 1, 1, 300, 250, {}, 0},
        {"a human of another side nothing", HumanClass::Soldier, 2, 1, 1, 300, 1000, {}, 0},
        {"a desert warrior: x / 196", HumanClass::DesertWarrior, 1, 1, 1, 300, 1000, {}, 1151},
        // 115 x 45144000 passes 32 bits.
        {"a soldier of nation 2 with technology 18: 115 x / 25600",
         HumanClass::Soldier,
         1,
         2,
         1,
         300,
         1000,
         {18},
         1013},
        {"technology 42 alone: 110", HumanClass::Soldier, 1, 2, 1, 300, 1000, {42}, 969},
        {"18 before 42", HumanClass::Soldier, 1, 2, 1, 300, 1000, {42, 18}, 1013},
        {"a soldier of nation 1 ignores the factor", HumanClass::Soldier, 1, 1, 1, 300, 1000, {18}, 881},
        // 198 x 300 x 360 = 21384000, x 115 / 25600.
        {"a sniper with technology 13: 115 x / 25600", HumanClass::Sniper, 1, 1, 1, 300, 600, {13}, 480},
        {"a sniper without: x / 256", HumanClass::Sniper, 1, 1, 1, 300, 600, {}, 417},
        // 198 x 300 x (100 + 5) / 256.
        {"nation 2 with technology 5: from 1 life, base -5", HumanClass::Soldier, 1, 2, 1, 300, 100, {5}, 121},
        {"nation 2 without: floor 250", HumanClass::Soldier, 1, 2, 1, 300, 100, {}, 0},
        // 198 x 300 x 770 / 256.
        {"nation 3 with technology 30: base 230", HumanClass::Soldier, 1, 3, 1, 300, 1000, {30}, 893},
        {"nation 3 with technology 5 keeps 240", HumanClass::Soldier, 1, 3, 1, 300, 1000, {5}, 881},
        // 4000 x 1000 x 760 = 3040000000 passes 31 bits: / 256 / 200 = 59375.
        {"a product past 32 bits", StrongClass, 1, 1, 0, 1000, 1000, {}, 59375},
        // round(4000 x 1.08^10) = 8636: 8636 x 1000 x 760 / 256 / 200 = 128190.
        {"capped at 65535", StrongClass, 1, 1, 5, 1000, 1000, {}, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorldState();
        SetUp();
        for (int32_t tech : c.research) Research(1, tech);
        Fighter(c.humanClass, c.side, c.nation, c.combat, c.defence, c.lives);
        const SideStrengthValues strength = SideStrength(1);
        EXPECT_EQ(strength.humans, c.expected);
        EXPECT_EQ(strength.vehicles, 0);
        EXPECT_EQ(strength.buildings, 0);
    }
}

TEST_F(SideStrengthTest, ATamedTigerOfNatureCountsForItsTamersSide) {
    // The tamer's class has no attacks, so it adds nothing itself. 45144000 / 365 = 123682, / 200.
    tclovek* tamer = Fighter(HumanClass::Engineer, 1, 1, 0, 300, 1000);
    tclovek* tiger = Fighter(HumanClass::Tiger, 0, 0, 1, 300, 1000);
    tiger->tamer = tamer;
    EXPECT_EQ(SideStrength(1).humans, 618);
    EXPECT_EQ(SideStrength(2).humans, 0);
    tiger->side = 2;  // not nature's any more: it counts only as a human of side 2
    EXPECT_EQ(SideStrength(1).humans, 0);
    EXPECT_EQ(SideStrength(2).humans, 881);
    tiger->side = 0;
    tiger->placed = false;
    EXPECT_EQ(SideStrength(1).humans, 0);
}

TEST_F(SideStrengthTest, VehiclesAndBuildingsWithTheFirstDoubleLaserLeftOut) {
    Fighter(HumanClass::Soldier, 1, 1, 1, 300, 1000);  // 881
    Research(1, 43);
    // The first double laser adds nothing; the second 301 x 50 x (800 - 240) / 256 = 32921.
    ArmedVehicle(DoubleLaserWeapon, 1000);
    ArmedVehicle(DoubleLaserWeapon, 800);
    // 301 x 600 x 760 / 256 = 536156, and 195 for nation 2 with technology 43.
    ArmedVehicle(StrengthGun, 1000, 2);
    ArmedVehicle(StrengthGun, 250);  // unfit
    ArmedVehicle(StrengthGun, 1000)->outOfFuel = true;
    ArmedVehicle(0, 1000, 2);                   // unarmed: only the 195
    ArmedVehicle(StrengthGun, 1000)->side = 2;  // another side's
    // At 50 % power p = floor(10 x sqrt(51)) = 71: w = 600 x 71 / 100 = 426; 500 x 426 x 765 / 256 = 636503.
    const int16_t halfPower = AddBase(1, 50, 0);
    PlacedBuilding(BuildingKind::Bunker, 500, 1000, halfPower)->turretWeapon = StrengthGun;
    PlacedBuilding(BuildingKind::Bunker, 500, 1000)->turretWeapon = StrengthGun;  // of no base
    // (5 + 1) x 10 x 200 x (900 - 235) / 256 = 31171.
    PlacedBuilding(BuildingKind::Armoury, 200, 900);
    PlacedBuilding(BuildingKind::Armoury, 200, 250);  // unfit
    PlacedBuilding(BuildingKind::Factory, 900, 1000);

    const SideStrengthValues strength = SideStrength(1);
    EXPECT_EQ(strength.humans, 881);
    EXPECT_EQ(strength.vehicles, 2190);   // (32921 + 536156 + 195 + 195) / 260
    EXPECT_EQ(strength.buildings, 2023);  // (636503 + 31171) / 330
}

TEST_F(SideStrengthTest, TheBunkersPowerGoesThroughTheSquareRootBelow100) {
    struct Case {
        int32_t power;
        uint16_t expected;  // 500 x (600 x p / 100) x 765 / 256 / 330
    };
    const Case cases[] = {
        {100, 2716},  // p = 100
        {99, 2716},   // 10 x sqrt(100) = 100
        {50, 1928},   // 71
        {0, 271},     // 10 x sqrt(1) = 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        ResetWorldState();
        SetUp();
        const int16_t base = AddBase(1, static_cast<uint8_t>(c.power), 0);
        PlacedBuilding(BuildingKind::Bunker, 500, 1000, base)->turretWeapon = StrengthGun;
        EXPECT_EQ(SideStrength(1).buildings, c.expected);
    }
}

TEST_F(SideStrengthTest, TheFirstDoubleLaserIsLookedForAcrossVehiclesAndBuildings) {
    // A double-laser turret before a double-laser vehicle: the turret is the one left out.
    const int16_t base = AddBase(1, 100, 0);
    PlacedBuilding(BuildingKind::Bunker, 500, 1000, base)->turretWeapon = DoubleLaserWeapon;
    ArmedVehicle(DoubleLaserWeapon, 800);
    EXPECT_EQ(SideStrength(1).buildings, 0);
    EXPECT_EQ(SideStrength(1).vehicles, 126);  // 32921 / 260
}

class StatsSampleTest : public SideStrengthTest {
protected:
    static const StatsList& List(int32_t side) { return *StatsHistory[static_cast<size_t>(side)]; }
};

TEST_F(StatsSampleTest, TheMissionStartOpensOneSamplePerSideOnce) {
    TakeStatsSample(true);  // the lists are made too
    for (const auto& list : StatsHistory) ASSERT_EQ(list->size(), 1u);
    ClearStatsHistory();
    PlayerSide = 3;
    TakeStatsSample(true);
    TakeStatsSample(true);
    for (const auto& list : StatsHistory) EXPECT_EQ(list->size(), 1u);
    EXPECT_EQ(SideActive[3], 1);
}

TEST_F(StatsSampleTest, ASampleOfThreeActiveSidesClosesThePeriodBefore) {
    MultiplayerGame = true;
    PlayerSide = 2;
    SidePlayerTable[3] = 0;
    SidePlayerTable[5] = 1;
    ClearStatsHistory();
    TakeStatsSample(true);
    // Side 2: two placed humans (one a soldier of strength 881), a vehicle, a building; an unplaced human and a
    // crate do not count. Side 3: a building. Side 4 is not in play.
    Fighter(HumanClass::Soldier, 2, 1, 1, 300, 1000);
    Human(HumanClass::Engineer, 2)->placed = true;
    Human(HumanClass::Engineer, 2);
    Vehicle(VehicleControl::Manual, 2)->placed = true;
    Building(BuildingKind::Factory, 2)->placed = true;
    tcrate* crate = NewNumberedRecord<tcrate>(0);
    crate->side = 2;
    crate->placed = true;
    Building(BuildingKind::Factory, 3)->placed = true;
    Human(HumanClass::Engineer, 4)->placed = true;
    // Two bases of side 2 whose cans pass 16 bits together, one of side 5, one of side 4.
    for (int32_t side : {2, 2, 5, 4}) {
        ResourcePool& pool = *PoolOfBase(AddBase(side, 100, 0));
        pool.cans = side == 2 ? 40000 : 5;
        pool.oil = 7;
        pool.aldurite = 70000;  // its low 16 bits: 4464
    }
    StatsHistory[2]->back().events = std::make_unique<std::vector<StatsEvent>>(1, StatsEvent{12, 1});

    TakeStatsSample(false);
    for (int32_t side = 0; side < SideCount; ++side) {
        const bool active = side == 2 || side == 3 || side == 5;
        EXPECT_EQ(List(side).size(), active ? 2u : 1u) << side;
    }
    const StatsSample& two = List(2)[0];
    EXPECT_EQ(two.humans, 2);
    EXPECT_EQ(two.vehicles, 1);
    EXPECT_EQ(two.buildings, 1);
    EXPECT_EQ(two.humanStrength, 881);
    EXPECT_EQ(two.cans, 14464);  // 80000 in 16 bits
    EXPECT_EQ(two.oil, 14);
    EXPECT_EQ(two.aldurium, static_cast<int16_t>(2 * 4464));
    ASSERT_NE(two.events, nullptr) << "the closed sample keeps its events";
    EXPECT_EQ(List(3)[0].buildings, 1);
    EXPECT_EQ(List(3)[0].humans, 0);
    EXPECT_EQ(List(5)[0].cans, 5);
    EXPECT_EQ(List(5)[0].aldurium, 4464);
    const StatsSample& inactive = List(4)[0];
    EXPECT_EQ(inactive.humans, 0);
    EXPECT_EQ(inactive.cans, 0);
    for (int32_t side : {2, 3, 5}) {
        const StatsSample& open = List(side)[1];
        EXPECT_EQ(open.humans + open.vehicles + open.buildings + open.cans + open.humanStrength, 0) << side;
        EXPECT_EQ(open.events, nullptr) << side;
    }
}

TEST_F(StatsSampleTest, ASideWithoutASampleAtTheClosedPlaceIsNotFilled) {
    PlayerSide = 2;
    ClearStatsHistory();
    Human(HumanClass::Engineer, 2)->placed = true;
    Human(HumanClass::Engineer, 3)->placed = true;
    TakeStatsSample(false);  // the player's first sample: nothing to close yet
    ASSERT_EQ(List(2).size(), 1u);
    EXPECT_EQ(List(2)[0].humans, 0);
    TakeStatsSample(false);
    TakeStatsSample(false);
    ASSERT_EQ(List(2).size(), 3u);
    EXPECT_EQ(List(2)[1].humans, 1);
    ASSERT_EQ(List(3).size(), 1u);
    // Side 3 comes into play with a list two samples shorter than the player's.
    MultiplayerGame = true;
    SidePlayerTable[3] = 0;
    TakeStatsSample(false);
    ASSERT_EQ(List(3).size(), 2u);
    EXPECT_EQ(List(3)[0].humans, 0);
    EXPECT_EQ(List(3)[1].humans, 0);
    EXPECT_EQ(List(2)[2].humans, 1);
}

}  // namespace
}  // namespace world
