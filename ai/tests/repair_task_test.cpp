// The repair task on the default rules: the demand of each kind of target worked out by hand, the sharing of the
// workers by loads, when it runs, whom it sends where (a change of class through the nearest laboratory, a vehicle
// found in the repair area taken and handed back, an empty enemy vehicle picked up, the safety test against nearby
// enemies), the events of the registry's hooks, and its saved block.
#include "ai/repair_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/tests/care_task_fixture.h"
#include "platform/scoped_hook.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/world_hooks.h"

namespace ai {
namespace {

// The script hooks turn each registry event into a log line that the tests compare as text. The
// first two log only the unit. The last two also log the task, so a test sees which handle was
// passed, 256 for the one task here.
const std::string RepairEvents =
    "on McRepairTakesUnit(task, unit) do DebugLog(['takes', unit]);\n"
    "on McRepairReturnsUnit(task, unit) do DebugLog(['returns', unit]);\n"
    "on McRepairCapturedVehicle(task, vehicle) do DebugLog(['captured', task, vehicle]);\n"
    "on McRepairSavedVehicle(task, vehicle) do DebugLog(['saved', task, vehicle]);\n";

// Each test builds its scene, calls Start and then counts ticks. From there on it reads the events
// from the log and the orders as short texts through Orders.
class RepairTaskTest : public CareTaskTest {
protected:
    // McRepair(5, workers, patients, options) from a starting block.
    void Start(const std::string& workers, const std::string& patients, const std::string& options = "[]") {
        // The workers, patients and options are pasted in as script source, so an empty list has
        // to be passed as "[]", not as an empty string.
        Run(RepairEvents + "starting begin McRepair(5, " + workers + ", " + patients + ", " + options + "); end;");
        // Whatever the start itself logged is dropped here, so that later comparisons hold only
        // the events of the ticks.
        TakeLog();
    }
    // The argument is the place in the task table, not the handle: the task at 0 is the one whose
    // units carry handle 256. The pointer is not checked, so a task must have been started or
    // loaded first.
    static McRepairState& State() { return *McRepairStateOf(0); }
    static std::string Takes(const world::tmapobject& unit) { return "[\"takes\"," + U(unit) + "]"; }
    static std::string Returns(const world::tmapobject& unit) { return "[\"returns\"," + U(unit) + "]"; }
};

// The demand function is called directly, without a script or a tick. The expected numbers follow
// from lives, side, kind and area alone.
TEST_F(RepairTaskTest, EachKindOfTargetHasTheDemandOfItsTable) {
    const int32_t area = Area(20, 20, 4, 2);
    world::SideTechState[5][1].researched = 1;  // stimulants, for the Arabian soldier below
    McRepairState plain;
    plain.side = 1;
    // Copied after the side is set, so both states belong to side 1 and differ only in the area
    // settings. The one area serves humans and vehicles alike: it starts at 20,20 and is 4 by 2,
    // so 21,20 and 23,21 lie inside, while 13,10 and 21,14 lie outside.
    McRepairState areaOnly = plain;
    areaOnly.settings.areaOnly = true;
    areaOnly.settings.humanArea = static_cast<int16_t>(area);
    areaOnly.settings.vehicleArea = static_cast<int16_t>(area);

    auto human = [](int32_t x, int32_t y, int32_t lives, int32_t side = 1, int32_t nation = 1) -> world::tmapobject& {
        world::tclovek& h = fixtures::MakeHuman({.side = side, .nation = nation, .x = x, .y = y}, 1);
        h.lives = lives;
        return h;
    };
    // The vehicle comes with a driver, which LeaveVehicle needs. To empty it, the driver is set
    // down two rows further on, clear of the vehicle's own hex.
    auto vehicle = [](int32_t x, int32_t y, int32_t lives, int32_t side = 1, bool empty = false) -> world::tmapobject& {
        world::tvehicle& v = Vehicle(x, y, MachineGun, side);
        v.lives = lives;
        if (empty) world::LeaveVehicle(*v.driver.get(), x, y + 2);
        return v;
    };
    auto building = [](int32_t x, int32_t y, int32_t type, int32_t lives, int32_t side = 1) -> world::tmapobject& {
        world::tbuilding& b = Building(x, y, type, side);
        b.lives = lives;
        return b;
    };
    world::tbuilding& site = Building(30, 4, 3);
    site.activity = world::actUnderConstruction;
    site.maxLives = 1000;
    site.lives = 100;

    // The state and the target are held by reference. A target is an object in the world, so it
    // stays valid after the lambda that made it returns.
    struct Case {
        const char* name;
        const McRepairState& state;
        world::tmapobject& target;
        int32_t demand;
    };
    // All targets are made while this table is filled, before the first demand is computed, so
    // they share one map and need hexes of their own. The division is whole: 400 x 2 / 3 gives
    // 266, and 1 more makes 267. For the badly damaged the lives are subtracted twice, hence 1500
    // - 400 at 200 lives.
    const Case cases[] = {
        {"human at 600: (1000 - 600) x 2 / 3 + 1", plain, human(8, 10, 600), 267},
        {"human at full lives still counts 1", plain, human(9, 10, 1000), 1},
        {"human at 400: 1050 - 400", plain, human(10, 10, 400), 650},
        {"human at 200, stimulated: 1400 - 400", plain, human(11, 10, 200, 1, 2), 1000},
        {"human at 200: 1500 - 400", plain, human(12, 10, 200), 1100},
        {"human at 200, area only, outside the area", areaOnly, human(13, 10, 200), 0},
        {"human at 200, area only, inside the area", areaOnly, human(21, 20, 200), 1100},
        {"human of an enemy side", plain, human(14, 10, 400, 2), 0},
        {"vehicle at 600: 1000 - 600", plain, vehicle(12, 14, 600), 400},
        {"vehicle at full lives", plain, vehicle(15, 14, 1000), 0},
        {"vehicle at 200: 1400 - 400", plain, vehicle(18, 14, 200), 1000},
        {"vehicle at 200, area only, inside the area", areaOnly, vehicle(23, 21, 200), 1000},
        {"vehicle at 200, area only, outside the area", areaOnly, vehicle(21, 14, 200), 0},
        {"enemy vehicle, manual without a driver", plain, vehicle(24, 14, 200, 2, true), 500},
        {"enemy vehicle with its driver", plain, vehicle(28, 14, 200, 2), 0},
        {"building at 600: 1000 - 600", plain, building(16, 26, 3, 600), 400},
        {"depot at 600 counts double", plain, building(22, 26, DepotType, 600), 800},
        {"building at 200: 1500 - 400", plain, building(28, 26, 3, 200), 1100},
        {"building at full lives", plain, building(34, 26, 3, 1000), 0},
        {"building under construction: (1000 - 100) / 3", plain, site, 300},
        {"building of another side", plain, building(40, 26, 3, 1000, 2), 500},
        {"depot of another side", plain, building(38, 4, DepotType, 900, 2), 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(McRepairDemand(c.state, c.target), c.demand);
    }
}

// The sharing is a plain calculation on a pool of counts, so no units are made. The loads noted on
// each pass are compared as well as the result, which also pins the order in which workers are
// handed out.
TEST_F(RepairTaskTest, TheWorkersAreSharedByTheLoadsOfTheThreeKinds) {
    using Loads = std::vector<McRepairLoads>;
    // A pass holds three loads in the order humans, vehicles, buildings. The people count covers
    // healers, mechanics and engineers but not cranes, which is why two cranes at work still leave
    // it at 0.
    struct Case {
        const char* name;
        McRepairPool pool;
        int32_t healers, mechanics, engineers, cranes, people;
        Loads passes;
    };
    // A load is the demand divided by the workers given to it so far. In the last case one healer
    // and one mechanic leave 600 and 900. The vehicles get the second mechanic, 900 / 2 = 450; now
    // 600 is larger, so the humans get the second healer, 600 / 2 = 300. All four people are then
    // used and the loads drop to 0. The same person may be counted under several skills, so the
    // people count is what limits the sum.
    const Case cases[] = {
        {"three scientists for 900: a healer more until none is left",
         {.people = 3, .scientists = 3, .humanDemand = 900},
         3,
         0,
         0,
         0,
         3,
         {{900, 0, 0}, {450, 0, 0}, {300, 0, 0}, {0, 0, 0}}},
        {"no scientist: the demand drops",
         {.people = 2, .mechanics = 2, .humanDemand = 900},
         0,
         0,
         0,
         0,
         0,
         {{10000, 0, 0}, {0, 0, 0}}},
        {"500 does not count without second targets",
         {.people = 1, .scientists = 1, .humanDemand = 500},
         0,
         0,
         0,
         0,
         0,
         {{0, 0, 0}}},
        {"with second targets any demand counts",
         {.people = 1, .scientists = 1, .humanDemand = 100, .secondTargets = true},
         1,
         0,
         0,
         0,
         1,
         {{100, 0, 0}}},
        {"a crane counts twice, and cranes come before engineers",
         {.people = 1, .engineers = 1, .cranes = 2, .buildingDemand = 1000},
         0,
         0,
         0,
         2,
         0,
         {{0, 0, 500}, {0, 0, 250}}},
        {"two people for healing and vehicles: both used, then nobody is left",
         {.people = 2, .scientists = 2, .mechanics = 2, .humanDemand = 1000, .vehicleDemand = 1000},
         1,
         1,
         0,
         0,
         2,
         {{1000, 1000, 0}, {0, 0, 0}}},
        {"the larger load gets the worker",
         {.people = 4, .scientists = 4, .mechanics = 4, .humanDemand = 600, .vehicleDemand = 900},
         2,
         2,
         0,
         0,
         4,
         {{600, 900, 0}, {600, 450, 0}, {300, 450, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const McRepairShare share = McRepairShareWorkers(c.pool);
        EXPECT_EQ(share.healers, c.healers);
        EXPECT_EQ(share.mechanics, c.mechanics);
        EXPECT_EQ(share.engineers, c.engineers);
        EXPECT_EQ(share.cranes, c.cranes);
        EXPECT_EQ(share.people, c.people);
        EXPECT_EQ(share.passes, c.passes);
    }
}

// Eight ticks must pass without a trace and the ninth must do everything at once: take the units
// and give the order. The patient's demand of 650 is above the 500 that does not count, so the
// silence before comes from the counter alone.
TEST_F(RepairTaskTest, ItRunsEveryNinthTickAndOnlyCranesGiveNoOrders) {
    world::tclovek& scientist = Human(10, 10, world::HumanClass::Scientist);
    world::tclovek& patient = Human(12, 10, world::HumanClass::Soldier);
    patient.lives = 400;
    Start(List({&scientist}), List({&patient}));
    EXPECT_TRUE(Ticks(8).empty());
    EXPECT_EQ(Orders(scientist), "");
    EXPECT_EQ(Ticks(1), (std::vector<std::string>{Takes(scientist), Takes(patient)}));
    EXPECT_EQ(Orders(scientist), "l@" + U(patient) + " " + std::to_string(patient.x) + ",10");
    EXPECT_EQ(patient.taskHandle, 256);
    EXPECT_EQ(State().side, 1);

    // Cranes alone: nobody to share, so nothing is ordered or taken.
    world::tvehicle& crane = Vehicle(10, 16, CraneWeapon);
    world::tvehicle& other = Vehicle(14, 16, CraneWeapon);
    world::tbuilding& depot = Building(20, 24, DepotType);
    // At 600 lives the depot's demand is 800, well above 500. The cranes therefore stay idle for
    // want of people, not for want of work.
    depot.lives = 600;
    // Without this the first half's task would stay in the table beside the new one, and its
    // events could mix with those of the nine ticks below.
    McClearAll();
    Start(List({&crane, &other}), List({&depot}));
    EXPECT_TRUE(Ticks(9).empty());
    EXPECT_EQ(Orders(crane) + Orders(other), "");
    EXPECT_EQ(crane.taskHandle, 0);
}

// Both patients are human, so healers are wanted, and neither worker is a scientist. Each is sent
// to a laboratory with the class to take up at the end of the order, and the engineer must first
// come out of the factory.
TEST_F(RepairTaskTest, WorkersOfAnotherClassChangeItInTheNearestLaboratoryFirstLeavingTheirBuilding) {
    world::tclovek& soldier = Human(10, 10, world::HumanClass::Soldier);
    world::tclovek& engineer = Human(12, 10, world::HumanClass::Engineer);
    world::tbuilding& near = Building(14, 20, LabType);
    world::tbuilding& far = Building(36, 20, LabType);
    world::tbuilding& factory = Building(12, 4, FactoryType);
    Inside(engineer, factory);
    world::tclovek& first = Human(20, 10, world::HumanClass::Soldier);
    world::tclovek& second = Human(22, 10, world::HumanClass::Soldier);
    first.lives = second.lives = 400;
    // The far laboratory is listed before the near one, so picking the first in the list would
    // fail the test; only the distance can lead to the right one.
    Start(List({&soldier, &engineer, &far, &near}), List({&first, &second}));
    Ticks(9);
    const std::string toLab = "e@" + U(near) + " " + std::to_string(near.x) + ",20 !4";
    EXPECT_EQ(Orders(soldier), toLab);
    EXPECT_EQ(Orders(engineer), "u " + toLab);
    EXPECT_EQ(soldier.taskHandle, 256);
}

// No patients are given: the vehicle at 20,10 is found only because it stands in the area of 6 by
// 5 from 18,8. At 200 lives its demand is 1000.
TEST_F(RepairTaskTest, ADamagedVehicleInTheRepairAreaIsTakenAndHandedBackOnceRepaired) {
    world::tclovek& mechanic = Human(10, 10, world::HumanClass::Mechanic);
    world::tvehicle& vehicle = Vehicle(20, 10, MachineGun);
    vehicle.lives = 200;
    const int32_t area = Area(18, 8, 6, 5);
    Start(List({&mechanic}), "[]", "[[mcr_repv_area, " + std::to_string(area) + "]]");
    EXPECT_EQ(Ticks(9), (std::vector<std::string>{Takes(mechanic), Takes(vehicle)}));
    EXPECT_EQ(Orders(mechanic), "r@" + U(vehicle) + " 20,10");
    EXPECT_EQ(vehicle.taskHandle, 256);

    // Full lives bring the demand to 0. Nine more ticks reach exactly the next run, which hands
    // back the mechanic as well, since nothing is left for it to do.
    vehicle.lives = 1000;
    EXPECT_EQ(Ticks(9), (std::vector<std::string>{Returns(mechanic), Returns(vehicle)}));
    EXPECT_EQ(vehicle.taskHandle, 0);
}

// Both vehicles stand inside the area, which covers columns 18 to 27 and rows 8 to 10, so only the
// driver tells them apart. The safety tests are switched off because the manned vehicle and the
// driver who got out are enemies close by.
TEST_F(RepairTaskTest, AnEmptyEnemyVehicleInTheCaptureAreaGetsAMechanicAMannedOneNone) {
    world::tclovek& mechanic = Human(10, 10, world::HumanClass::Mechanic);
    world::tvehicle& manned = Vehicle(20, 10, MachineGun, 2);
    world::tvehicle& empty = Vehicle(24, 10, MachineGun, 2);
    world::LeaveVehicle(*empty.driver.get(), 24, 12);
    const int32_t area = Area(18, 8, 10, 3);
    Start(List({&mechanic}), "[]", "[[mcr_capv_area, " + std::to_string(area) + "], [mcr_safety, 0]]");
    EXPECT_EQ(Ticks(9), std::vector<std::string>{Takes(mechanic)});  // another side's vehicle is not taken
    EXPECT_EQ(Orders(mechanic), "r@" + U(empty) + " 24,10");
    EXPECT_EQ(manned.taskHandle + empty.taskHandle, 0);
}

// The running vehicle is 8 hexes from the enemy and the wreck 12, so nearness alone would speak
// for the wreck. What decides is that the running one is operational.
TEST_F(RepairTaskTest, WithSafetyBitFourAWreckNearAnEnemyIsLeftAloneAnOperationalTargetApproached) {
    world::tclovek& mechanic = Human(10, 10, world::HumanClass::Mechanic);
    world::tvehicle& wreck = Vehicle(14, 10, MachineGun);
    world::tvehicle& running = Vehicle(18, 10, MachineGun);
    wreck.lives = 200;    // demand 1000, but not operational
    running.lives = 450;  // demand 550, operational with its driver
    const std::string workers = List({&mechanic});
    const std::string patients = List({&wreck, &running});
    struct Case {
        const char* name;
        std::string options;
        bool enemy;
        const world::tvehicle& repaired;
    };
    // Safety is a set of bits. The value 4 turns on the test meant here, while 3 sets only the two
    // lower bits, so in the last case the enemy changes nothing and the larger demand wins again.
    const Case cases[] = {
        {"no enemy near: the larger demand first", "[[mcr_safety, 4]]", false, wreck},
        {"an enemy soldier 12 hexes away", "[[mcr_safety, 4]]", true, running},
        {"the enemy, and only the other tests on", "[[mcr_safety, 3]]", true, wreck},
    };
    // One soldier serves all cases. Putting him on side 1 removes the enemy without changing
    // anything else on the map.
    world::tclovek& enemy = Human(26, 10, world::HumanClass::Soldier, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enemy.side = c.enemy ? 2 : 1;
        // The units live on through the loop, so the task, the mechanic's orders and the handles
        // of the last case are cleared by hand. Otherwise a case could start with a mechanic
        // already bound or under way.
        McClearAll();
        world::ClearOrders(&mechanic);
        mechanic.taskHandle = running.taskHandle = wreck.taskHandle = 0;
        Start(workers, patients, c.options);
        Ticks(9);
        EXPECT_EQ(Orders(mechanic), "r@" + U(c.repaired) + " " + std::to_string(c.repaired.x) + ",10");
    }
}

// The area covers columns 30 to 33 and rows 8 to 12. The patient at 31,10 is already inside: it is
// taken like the other but gets no order. The one at 20,10 is sent into the area, and the
// scientist's order names both that patient and the area.
TEST_F(RepairTaskTest, WithAHumanAreaAFarScientistLeadsItsPatientThereAndPatientsInsideItStayPut) {
    const int32_t area = Area(30, 8, 4, 5);
    world::tclovek& scientist = Human(10, 10, world::HumanClass::Scientist);
    world::tclovek& walking = Human(20, 10, world::HumanClass::Soldier);
    world::tclovek& arrived = Human(31, 10, world::HumanClass::Soldier);
    walking.lives = arrived.lives = 400;
    Start(List({&scientist}), List({&walking, &arrived}), "[[mcr_hum_area, " + std::to_string(area) + "]]");
    EXPECT_EQ(Ticks(9), (std::vector<std::string>{Takes(scientist), Takes(walking), Takes(arrived)}));
    const std::string into = "area " + std::to_string(area);
    EXPECT_EQ(Orders(scientist), "M@" + U(walking) + " " + into);
    EXPECT_EQ(Orders(walking), "M " + into);
    EXPECT_EQ(Orders(arrived), "");
}

TEST_F(RepairTaskTest, AMechanicDrivesAnEmptySecondTargetIntoTheVehicleArea) {
    const int32_t area = Area(30, 8, 4, 5);
    world::tclovek& mechanic = Human(10, 10, world::HumanClass::Mechanic);
    world::tvehicle& vehicle = Vehicle(20, 14, MachineGun);
    world::LeaveVehicle(*vehicle.driver.get(), 20, 17);
    vehicle.lives = 600;  // 400, which counts with second targets
    // Start cannot pass second targets, so the script keeps the task's handle and adds the vehicle
    // to list 2 itself. The demand of 400 would not count for an ordinary patient, as it is not
    // above 500.
    Run(RepairEvents + "starting var t; begin t := McRepair(5, " + List({&mechanic}) + ", [], [[mcr_veh_area, " +
        std::to_string(area) + "]]); AddMcUnitsSpec(t, " + List({&vehicle}) + ", 2); end;");
    TakeLog();
    EXPECT_EQ(State().secondTargets, McIntList{vehicle.id});
    EXPECT_EQ(Ticks(9), std::vector<std::string>{Takes(mechanic)});  // a second target is cared for, not taken
    // After the first run the mechanic has only the order to the vehicle at its own hex; no order
    // into the area is queued behind it yet.
    EXPECT_EQ(Orders(mechanic), "E@" + U(vehicle) + " 20,14");
}

// The world's capture hook, as the game installs it.
class CaptureHooks final : public world::WorldHooks {
public:
    void McOnVehicleCaptured(world::tmapobject& capturer, world::tmapobject& vehicle) override {
        ai::McOnVehicleCaptured(capturer, vehicle);
    }
};

TEST_F(RepairTaskTest, ACaptureByTheTasksMechanicAndARepairOfAVehicleNotAmongThePatientsAreReported) {
    world::tclovek& mechanic = Human(10, 10, world::HumanClass::Mechanic);
    world::tvehicle& patient = Vehicle(14, 10, MachineGun);
    world::tvehicle& stranger = Vehicle(18, 10, MachineGun);
    world::tvehicle& enemy = Vehicle(22, 10, MachineGun, 2);
    patient.lives = 400;
    Start(List({&mechanic}), List({&patient}));
    // The first run binds the mechanic to the task. Both events below are reported under the
    // worker's handle, hence the hard check that it is 256 before going on.
    Ticks(9);
    ASSERT_EQ(mechanic.taskHandle, 256);

    // Both repairs are made before the log is read, so the single line expected also shows that
    // repairing a patient of the task raises no event.
    McOnVehicleRepaired(mechanic, patient);
    McOnVehicleRepaired(mechanic, stranger);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"saved\",256," + U(stranger) + "]"});

    CaptureHooks hooks;
    // Declared after the hooks object and therefore destroyed before it, so the hooks are
    // uninstalled while the object still exists.
    platform::ScopedDevice<world::WorldHooks> installed(world::CurrentWorldHooks, world::SetWorldHooks, &hooks);
    world::LeaveVehicle(*enemy.driver.get(), 22, 12);
    world::CaptureObject(mechanic, enemy);
    EXPECT_EQ(enemy.side, 1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"[\"captured\",256," + U(enemy) + "]"});
}

// Each UNITS line gives the list, the count and the ids: 0 for workers, 1 for patients, 2 for
// second targets. AREA gives the kind, the count and the areas, so "AREA 1 1 2" is the human area
// 2 and "AREA 3 0" an unset one. SEQ_REC is the run counter, and FLAG holds the safety bits.
const std::string RepairGolden =
    "MC_COMMANDS\r\n"
    "  IDENT 256 9\r\n"
    "  IMPORTANCE 5\r\n"
    "  SPECS\r\n"
    "    IDENT 256\r\n"
    "    SIDE 0\r\n"
    "    SEQ_REC 4\r\n"
    "    UNITS 0 2 7 8\r\n"
    "    UNITS 1 1 9\r\n"
    "    UNITS 2 1 11\r\n"
    "    AREA 1 1 2\r\n"
    "    AREA 2 0\r\n"
    "    ONLY_IMPORTANT\r\n"
    "    FLAG 3\r\n"
    "    LIMITS 3 700 1000 1000\r\n"
    "    AREA 3 0\r\n"
    "    AREA 4 1 4\r\n"
    "    AREA 5 0\r\n"
    "    AREA 6 0\r\n"
    "  END_OF_SPECS\r\n"
    "  LAST\r\n"
    "END_OF_MC_COMMANDS\r\n";

TEST_F(RepairTaskTest, TheBlockIsWrittenAsItsFormSaysAndReadsBackToTheSameTable) {
    // The units are bare ids with no objects behind them, which is enough as long as the task
    // never runs.
    Start("[7, 8]", "[9]",
          "[mcr_area_only, [mcr_hum_area, 2], [mcr_safety, 3], [mcr_hum_limit, 700], [mcr_capv_area, 4]]");
    EXPECT_TRUE(TakeLog().empty());
    State().secondTargets = {11};
    // Four ticks stay short of the ninth, so nothing runs and the counter is saved as 4.
    Ticks(4);
    EXPECT_EQ(Saved(), RepairGolden);
    const uint64_t hash = GroupTaskTableHash();
    // The load returns an empty text on success and an error message otherwise. The hash and a
    // second save then check the table in two ways, since a field could be hashed without being
    // written.
    ASSERT_EQ(Load(RepairGolden), "");
    EXPECT_EQ(GroupTaskTableHash(), hash);
    EXPECT_EQ(Saved(), RepairGolden);
    State().settings.captureBuildingArea = 7;  // stored without effect, and hashed all the same
    EXPECT_NE(GroupTaskTableHash(), hash);

    // A LIMITS count other than 3 reads nothing more: the limits stay those of a zero-filled state.
    std::string odd = RepairGolden;
    // 22 is the length of the replaced text, so the line end behind it stays in place and the
    // lines that follow still read normally.
    odd.replace(odd.find("LIMITS 3 700 1000 1000"), 22, "LIMITS 2");
    ASSERT_EQ(Load(odd), "");
    EXPECT_EQ(State().settings.humanLimit, 0);
    EXPECT_EQ(State().settings.safety, 3);
    std::string foreign = RepairGolden;
    // A keyword that this kind of task does not know makes the load fail with a message that names
    // it; it is not skipped.
    foreign.replace(foreign.find("FLAG 3"), 6, "REGID 3");
    EXPECT_EQ(Load(foreign), "Unexpected keyword 'REGID'");
}

TEST_F(RepairTaskTest, ASaveAndLoadAtEachPhaseOfTheRunCounterKeepsTheRun) {
    // Kept as a function because RunHashes needs the same start for every run; one scene could not
    // be used again once its tasks had moved the units.
    const auto scene = [this]() {
        world::tclovek& scientist = Human(10, 10, world::HumanClass::Scientist);
        world::tclovek& mechanic = Human(10, 12, world::HumanClass::Mechanic);
        world::tclovek& patient = Human(20, 10, world::HumanClass::Soldier);
        world::tvehicle& vehicle = Vehicle(24, 14, MachineGun);
        patient.lives = 380;
        vehicle.lives = 420;
        Start(List({&scientist, &mechanic}), List({&patient, &vehicle}));
    };
    // The run without a save is the yardstick. Its 30 ticks take in three runs of the task, at 9,
    // 18 and 27, so a counter lost on loading would shift the later ones and change the hashes.
    const std::vector<uint64_t> unsaved = RunHashes(scene, 30, 0);
    // Starting at 1 and ending at the interval itself puts the save once at each position of the
    // counter, including the tick on which the task runs.
    for (int32_t phase = 1; phase <= McRepairRunEvery; ++phase) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(RunHashes(scene, 30, phase), unsaved);
    }
}

}  // namespace
}  // namespace ai
