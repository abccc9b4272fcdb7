// The pieces every simulation test stands on: the tick's order of steps, the tiny rules, the map makers, the object
// makers and the grid check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/object_creation.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"
#include "world/rules_micrologic.h"
#include "world/rules_people.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/step_costs.h"

namespace {

using namespace world;
using fixtures::MakeAt;
using fixtures::SimulationTest;

using HeadlessTickTest = SimulationTest;

// The steps with every one but the tick counter replaced by a recorder of its name and the tick it saw.
std::vector<fixtures::TickStep> RecordingSteps(std::vector<std::string>& log) {
    std::vector<fixtures::TickStep> steps;
    for (const fixtures::TickStep& s : fixtures::HeadlessTickSteps()) {
        fixtures::TickStep copy = s;
        if (s.name != "CurrentTick + 1") {
            copy.run = [&log, name = std::string(s.name)] { log.push_back(name + "@" + std::to_string(CurrentTick)); };
        }
        steps.push_back(copy);
    }
    return steps;
}

TEST_F(HeadlessTickTest, StepsRunInTheGameTicksOrderGrassOnEveryFifthTickAndOnlyCommandsWhileFrozen) {
    const std::vector<std::string> fullFive = {"RunTickCommands@4",   "GrowGrassStep@5",
                                               "WorldTick@5",         "ChargesTick@5",
                                               "DelayedEventsTick@5", "LivesTick@5",
                                               "CorpseTick@5",        "UpdateSideContacts@5",
                                               "TickSeeingPlaces@5",  "RemoveDestroyedObjects@5"};
    struct Case {
        int32_t tickBefore;
        bool frozen;
        std::vector<std::string> expected;
        int32_t tickAfter;
    } cases[] = {
        {4, false, fullFive, 5},
        // The new tick 6 is no multiple of 5: no grass.
        {5,
         false,
         {"RunTickCommands@5", "WorldTick@6", "ChargesTick@6", "DelayedEventsTick@6", "LivesTick@6", "CorpseTick@6",
          "UpdateSideContacts@6", "TickSeeingPlaces@6", "RemoveDestroyedObjects@6"},
         6},
        {9,
         false,
         {"RunTickCommands@9", "GrowGrassStep@10", "WorldTick@10", "ChargesTick@10", "DelayedEventsTick@10",
          "LivesTick@10", "CorpseTick@10", "UpdateSideContacts@10", "TickSeeingPlaces@10", "RemoveDestroyedObjects@10"},
         10},
        // Frozen: the commands run, the tick stays, nothing else happens.
        {4, true, {"RunTickCommands@4"}, 4},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const std::vector<fixtures::TickStep> steps = RecordingSteps(log);
        CurrentTick = c.tickBefore;
        WorldFrozen = c.frozen;
        fixtures::HeadlessTick(steps);
        EXPECT_EQ(log, c.expected) << "from tick " << c.tickBefore << (c.frozen ? ", frozen" : "");
        EXPECT_EQ(CurrentTick, c.tickAfter) << "from tick " << c.tickBefore;
    }
}

TEST_F(HeadlessTickTest, ACommandThatFreezesTheWorldStopsTheRestOfItsTick) {
    std::vector<std::string> log;
    std::vector<fixtures::TickStep> steps = RecordingSteps(log);
    steps[0].run = [] { WorldFrozen = true; };
    fixtures::HeadlessTick(steps);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(CurrentTick, 0);
}

using TinyRulesTest = SimulationTest;

TEST_F(TinyRulesTest, ValuesReadBackAsWritten) {
    const tdefvehicles& v = DefVehicles;
    struct Case {
        const char* what;
        int32_t actual;
        int32_t written;
    } cases[] = {
        {"NERVOUSNESS BASE", MicroLogicParams.nervousBase, 6},
        {"NERVOUSNESS INCR", MicroLogicParams.nervousIncr, 3},
        {"SEARCHING MIN_PLAN", MicroLogicParams.minPlan, 16},
        {"WAITING CANNOT", MicroLogicParams.waitCannot, 60},
        {"chassis 1 SPEED", v.chassis[1].speed, 13},
        {"chassis 2 SPEED", v.chassis[2].speed, 9},
        // UNIT_SIZE 7 and 10 are the size codes 3 and 4.
        {"chassis 1 size code", v.chassis[1].unitSize, 3},
        {"chassis 2 size code", v.chassis[2].unitSize, 4},
        {"solar engine CANS", v.engine[2].cansCost, 9},
        {"gun max range", v.weapon[3].attack.range, 8},
        {"rifle shots a burst", v.weapon[2].attack.frequency[0], 4},
        {"cargo bay has no attack", v.weapon[12].hasAttack, 0},
        {"soldier class type", DefHuman.humanClass[1].classType, 1},
        {"apeman class type", DefHuman.humanClass[12].classType, 6},
        {"tiger attack damage", DefHuman.humanClass[14].attacks[0].damage[0], 45},
        {"people SIGHT", DefHuman.sight, 9},
        {"bunker kind", DefBuildings.building[5].kind, 32},
        {"nation 2 factory kind", DefBuildings.building[12].kind, 3},
        {"upgrade 1 level 2", Upgrades[1].level[2], 17},
        {"upgrade 9 level 3", Upgrades[9].level[3], 15},
        {"technology 3 time", DefTechnologies[3].researchTime, 270},
        {"technology 2 requires", DefTechnologies[2].required[0], 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.written) << c.what;
}

using MapMakersTest = SimulationTest;

TEST_F(MapMakersTest, EachHexKindCostsWhatItKeepsOut) {
    MakeBareMap(40, 30);
    // A wall across the map on row 15, water and obstacles in blocks above it, a step of two levels below it.
    fixtures::PutWall({0, 15, 60, 15});
    fixtures::PutWater({10, 5, 12, 7});
    fixtures::PutObstacles({20, 5, 21, 6});
    fixtures::PutHeightStep({10, 22, 14, 25}, 2);
    struct Case {
        const char* what;
        int32_t x, y;
        int32_t foot;  // FootStepCost toward direction 0
    } cases[] = {
        {"bare hex", 30, 8, 25}, {"wall hex", 20, 15, 0},    {"wall hex at the row's first column", 8, 15, 0},
        {"water hex", 11, 6, 0}, {"obstacle hex", 20, 5, 0}, {"bare hex next to the wall", 20, 14, 25},
    };
    for (const Case& c : cases) EXPECT_EQ(FootStepCost(c.x, c.y, 0), c.foot) << c.what;
    EXPECT_EQ(VehicleStepCost(20, 14, 3, MovementType::Wheeled), 0) << "a wheeled step onto the wall";
    EXPECT_EQ(VehicleStepCost(30, 8, 3, MovementType::Wheeled), 25);
    // The hexes at the foot of the step climb: its walk is no longer flat ground.
    EXPECT_NE(FootStepCost(12, 21, 3), 25);
    EXPECT_EQ(MapCell(12, 23).heightLevel, 2);
}

TEST_F(MapMakersTest, APictureTheGridCannotHoldRaisesItsSizeError) {
    EXPECT_THROW(fixtures::MakeBareMapOf(200, 130), MapSizeError);
    EXPECT_THROW(fixtures::MakeMapOfRows({"01 01", "01"}), fixtures::FixtureError);
}

using ObjectMakersTest = SimulationTest;

TEST_F(ObjectMakersTest, EachMakerPlacesItsObjectAndARefusalCarriesTheChecksText) {
    MakeBareMap(30, 30);
    tclovek* soldier = Human({1, 1, 10, 10, 2}, fixtures::tiny::Soldier);
    tvehicle* car = Vehicle({2, 1, 20, 10, 0}, fixtures::tiny::SmallChassis, fixtures::tiny::Combustion,
                            fixtures::tiny::Manual, fixtures::tiny::CargoBay);
    tbuilding* depot = Building({1, 1, 16, 20, 0}, fixtures::tiny::Depot);
    tcrate* crate = Crate({0, 0, 24, 20, 0}, 1, 5);
    ASSERT_TRUE(soldier && car && depot && crate);
    EXPECT_EQ(MapCell(10, 10).occupant, soldier);
    EXPECT_EQ(MapCell(20, 10).occupant, car);
    ASSERT_NE(car->driver.get(), nullptr);
    EXPECT_EQ(car->driver.get()->container.get(), car);
    EXPECT_EQ(MapCell(16, 20).occupant, depot);
    EXPECT_EQ(MapCell(24, 20).occupant, crate);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");

    // A second human on the soldier's hex is refused with the human check's message.
    LastPlacementError.clear();
    try {
        fixtures::MakeHuman({1, 1, 10, 10, 0}, fixtures::tiny::Engineer);
        ADD_FAILURE() << "not refused";
    } catch (const fixtures::FixtureError& e) {
        EXPECT_FALSE(LastPlacementError.empty());
        EXPECT_EQ(e.what(), LastPlacementError);
    }
    // A vehicle that does not fit leaves no driver behind.
    const int32_t before = ObjectCount();
    EXPECT_THROW(fixtures::MakeVehicle({1, 1, 11, 10, 0}, 1, 1, 1, 2), fixtures::FixtureError);
    EXPECT_EQ(MapCell(11, 10).occupant, nullptr);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "") << "after " << ObjectCount() - before << " numbers";
}

using GridOccupancyTest = SimulationTest;

TEST_F(GridOccupancyTest, NamesAnOverlapAndATurnWhilePlacedButNotTheSameMovesDoneProperly) {
    MakeBareMap(30, 30);
    tclovek* a = Human({1, 1, 10, 10, 0}, fixtures::tiny::Soldier);
    tclovek* b = Human({2, 2, 14, 10, 0}, fixtures::tiny::Soldier);
    tvehicle* v = Vehicle({1, 1, 20, 20, 0}, fixtures::tiny::LongChassis, fixtures::tiny::Combustion,
                          fixtures::tiny::Manual, fixtures::tiny::Rifle);
    ASSERT_TRUE(a && b && v);
    ASSERT_EQ(v->unitSize, 4);
    ASSERT_EQ(fixtures::CheckGridOccupancy(), "");

    // b taken off and put onto a's hex: a's hex now names b.
    RemoveObjectFromMap(*b, false);
    b->x = 10;
    PlaceObjectOnMap(*b, false);
    EXPECT_EQ(fixtures::CheckGridOccupancy(),
              "#" + std::to_string(a->id) + " covers hex (10, 10), which names #" + std::to_string(b->id));
    RemoveObjectFromMap(*b, false);
    b->x = 14;
    PlaceObjectOnMap(*b, false);
    PlaceObjectOnMap(*a, false);  // a's own hex back to a
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");

    // The long vehicle turned while placed: its old tail hex names it, its body no longer covers that hex.
    const std::vector<HexPos> oldBody = ObjectBodyHexes(*v);
    v->dir = 2;
    const std::string turned = fixtures::CheckGridOccupancy();
    EXPECT_NE(turned.find("names #" + std::to_string(v->id) + ", whose body at (20, 20) does not cover it"),
              std::string::npos)
        << turned;
    v->dir = 0;
    RemoveObjectFromMap(*v, false);
    v->dir = 2;
    PlaceObjectOnMap(*v, false);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");

    // Removed properly, nothing is left on the grid.
    RemoveGameObject(*v);
    RemoveGameObject(*a);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
    for (const HexPos& h : oldBody) EXPECT_EQ(MapCell(h.x, h.y).occupant, nullptr);
}

TEST_F(GridOccupancyTest, AMovingObjectIsCheckedAtBothItsHexes) {
    MakeBareMap(20, 20);
    tclovek* a = Human({1, 1, 8, 8, 0}, fixtures::tiny::Soldier);
    ASSERT_NE(a, nullptr);
    RemoveObjectFromMap(*a, false);
    a->prevX = 8;
    a->prevY = 8;
    a->moveFacing = 0;
    a->y = 7;
    a->betweenHexes = true;
    PlaceMovingObject(*a, false);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
    // Left at its previous hex alone: its new hex names nothing.
    RemoveObjectFromMap(*a, false);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "#" + std::to_string(a->id) + " covers hex (8, 7), which names nothing");
}

}  // namespace
