// Idle units of our data's rules take up work near them by themselves, through the world's own tick: a scientist
// heals a wounded friend a few hexes away, a soldier fires at an enemy within its weapon's reach, an engineer repairs
// its side's damaged depot and a mechanic a damaged vehicle. The repair steps divide a worker's rate by the defence of
// the building or the chassis, as the hits divide a weapon's damage: our data's defence values must leave both
// worth doing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/work_steps.h"
#include "tests/fixtures/headless_tick.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_records.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {
namespace {

using namespace world;

class IdleWorkTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        LoadDefaultRules();
        MakeFlatMap(40, 30);
    }
    // Our data's soldier and scientist classes.
    static constexpr int32_t Soldier = 1, Engineer = 2, Mechanic = 3, Scientist = 4;
    static constexpr int32_t Depot = 1, MediumWheeled = 2, Combustion = 1, Manual = 1, MachineGun = 2;
    static constexpr int32_t Minute = 35 * 60;
    static constexpr fixtures::HumanAttributes Fit{.stamina = 10, .agility = 11};
};

TEST_F(IdleWorkTest, AScientistHealsAWoundedFriendFiveHexesAwayWithoutAnOrder) {
    tclovek* scientist = Human({1, 1, 20, 10, 0}, Scientist, Fit);
    tclovek* wounded = Human({1, 1, 20, 15, 0}, Soldier, Fit);
    ASSERT_NE(scientist, nullptr);
    ASSERT_NE(wounded, nullptr);
    wounded->lives = 600;
    for (int32_t t = 0; t < 3000 && wounded->lives < 1000; ++t) fixtures::HeadlessTick();
    EXPECT_EQ(wounded->lives, 1000);
}

TEST_F(IdleWorkTest, AnIdleSoldierFiresAtAnEnemyWithinItsReachWithoutAnOrder) {
    tclovek* soldier = Human({1, 1, 10, 10, 0}, Soldier, Fit);
    tclovek* enemy = Human({3, 3, 14, 10, 3}, Soldier, Fit);
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(enemy, nullptr);
    for (int32_t t = 0; t < 700 && enemy->lives == 1000; ++t) fixtures::HeadlessTick();
    EXPECT_LT(enemy->lives, 1000);
}

TEST_F(IdleWorkTest, AnEngineerRepairsItsSidesDamagedDepotFiveHexesAwayWithoutAnOrder) {
    tclovek* engineer = Human({1, 1, 20, 10, 0}, Engineer, Fit);
    tbuilding* depot = Building({1, 1, 22, 15, 0}, Depot);
    ASSERT_NE(engineer, nullptr);
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(HexDistance(engineer->x, engineer->y, depot->x, depot->y), 5);
    depot->lives = 750;
    depot->initialLives = 750;
    // A quarter of its lives back, walk included, within a minute of game time.
    int32_t t = 0;
    for (; t < Minute && depot->lives < depot->maxLives; ++t) fixtures::HeadlessTick();
    EXPECT_EQ(depot->lives, depot->maxLives) << "after " << t << " ticks";
    EXPECT_EQ(engineer->orders, nullptr);
}

TEST_F(IdleWorkTest, AnIdleMechanicRepairsADamagedVehicleOfItsSideWithoutAnOrder) {
    tclovek* mechanic = Human({1, 1, 30, 12, 0}, Mechanic, Fit);
    tvehicle* car = Vehicle({1, 1, 34, 16, 0}, MediumWheeled, Combustion, Manual, MachineGun);
    ASSERT_NE(mechanic, nullptr);
    ASSERT_NE(car, nullptr);
    car->lives = 700;
    for (int32_t t = 0; t < Minute && car->lives < 1000; ++t) fixtures::HeadlessTick();
    EXPECT_EQ(car->lives, 1000);
}

// Rifles against a building: one soldier alone does not bring an enemy depot down within a minute, four together do
// within two more (a defence that made buildings paper fails the first check, one that made them fortresses the
// second).
TEST_F(IdleWorkTest, SoldiersBringAnEnemyDepotDownInMinutesNotSeconds) {
    tbuilding* depot = Building({3, 3, 22, 15, 0}, Depot);
    ASSERT_NE(depot, nullptr);
    const ObjectRef target(depot);
    std::vector<tclovek*> soldiers;
    for (int32_t k = 0; k < 4; ++k) {
        tclovek* s = Human({1, 1, 14 + k, 8, 0}, Soldier, Fit);
        ASSERT_NE(s, nullptr);
        soldiers.push_back(s);
    }
    const auto attack = [&](tclovek& s) {
        OrderNode* order = AddOrder(s, true);
        order->letter = 'A';
        order->target = depot;
    };
    attack(*soldiers[0]);
    for (int32_t t = 0; t < Minute; ++t) fixtures::HeadlessTick();
    ASSERT_NE(target.get(), nullptr);
    EXPECT_GT(depot->lives, 0);
    const int32_t afterOne = depot->lives;
    EXPECT_LT(afterOne, 1000);
    for (size_t k = 1; k < soldiers.size(); ++k) attack(*soldiers[k]);
    int32_t t = 0;
    for (; t < 2 * Minute && target.get() != nullptr && depot->lives > 0; ++t) fixtures::HeadlessTick();
    EXPECT_TRUE(target.get() == nullptr || depot->lives == 0) << "lives " << depot->lives << " of " << afterOne;
}

// Every building type and chassis of our data: one repair step of a worker without experience gives lives back.
TEST_F(IdleWorkTest, EveryBuildingAndChassisOfOurDataIsWorthRepairing) {
    tclovek* engineer = Human({1, 1, 10, 10, 0}, Engineer, Fit);
    tclovek* mechanic = Human({1, 1, 12, 10, 0}, Mechanic, Fit);
    tbuilding* building = Building({1, 1, 22, 15, 0}, Depot);
    tvehicle* car = Vehicle({1, 1, 30, 20, 0}, MediumWheeled, Combustion, Manual, MachineGun);
    ASSERT_NE(engineer, nullptr);
    ASSERT_NE(mechanic, nullptr);
    ASSERT_NE(building, nullptr);
    ASSERT_NE(car, nullptr);
    // Each step earns the worker experience; the next starts from none again.
    const auto fresh = [](tclovek& worker) {
        worker.skillLevel = {};
        worker.experience = {};
        RecomputeHumanStats(worker);
    };
    constexpr int32_t Damaged = 500;
    int32_t types = 0;
    for (int32_t type = 1; type <= BuildingCount; ++type) {
        const tdefbuilding& def = DefBuildings.building[static_cast<size_t>(type)];
        if (def.name.empty() || def.defence <= 0) continue;
        ++types;
        fresh(*engineer);
        building->buildingType = type;
        building->lives = Damaged;
        RepairBuildingStep(*engineer, building);
        EXPECT_GT(building->lives, Damaged) << def.name << " (type " << type << ")";
    }
    EXPECT_GT(types, 0);
    int32_t chassisCount = 0;
    for (int32_t chassis = 1; chassis <= MaxChassis; ++chassis) {
        const tdefchassis& def = DefVehicles.chassis[static_cast<size_t>(chassis)];
        if (def.name.empty()) continue;
        ++chassisCount;
        fresh(*mechanic);
        car->chassis = chassis;
        car->lives = Damaged;
        RepairVehicleStep(*mechanic, *car);
        EXPECT_GT(car->lives, Damaged) << def.name << " (chassis " << chassis << ")";
    }
    EXPECT_GT(chassisCount, 0);
}

// An engineer better than a whole building raises its level, and the building's pictures of the new level are loaded
// with it: they come by level, and a depot raised from 1 to 2 was no longer drawn.
TEST_F(IdleWorkTest, ARaisedBuildingHasThePicturesOfItsNewLevelLoaded) {
    struct Looks : WorldHooks {
        std::vector<int32_t> spriteLevels, paletteLevels;
        void LoadBuildingSpriteSets(tbuilding& b) override { spriteLevels.push_back(b.level); }
        void priprav_paletu_pro_budovu(tbuilding& b) override { paletteLevels.push_back(b.level); }
    } looks;
    tclovek* engineer = Human({1, 1, 10, 10, 0}, Engineer, Fit);
    tbuilding* depot = Building({1, 1, 22, 15, 0}, Depot);
    ASSERT_NE(engineer, nullptr);
    ASSERT_NE(depot, nullptr);
    engineer->skillLevel[2] = 5;  // engineering
    depot->level = 1;
    depot->lives = depot->maxLives;
    SetWorldHooks(&looks);
    RepairBuildingStep(*engineer, depot);
    SetWorldHooks(nullptr);
    EXPECT_EQ(depot->level, 2);
    EXPECT_EQ(looks.spriteLevels, std::vector<int32_t>{2});
    EXPECT_EQ(looks.paletteLevels, std::vector<int32_t>{2});
}

}  // namespace
}  // namespace sim
