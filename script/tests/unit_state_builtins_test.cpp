// The built-ins that ask about units and buildings, run as mission scripts on the dozen units and two areas of the
// unit query fixture: life and fitness, busy and idle, positions and distances with their sentinels, who is inside
// whom, what a hex holds, the best and worst skilled, the building status table, the attack priorities and the
// selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/tests/unit_query_fixture.h"
#include "world/game_state.h"
#include "world/order_queue.h"

namespace zorl::testing {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tvehicle;

class UnitStateBuiltinsTest : public UnitQueryTest {
protected:
    static tclovek* HumanAt(int32_t n) { return world::As<tclovek>(world::ObjectAt(n)); }
};

// ---------------------------------------------------------------------------------------------------------------
// Life, fitness and work

TEST_F(UnitStateBuiltinsTest, LifeFitnessAndWorkFollowTheRecords) {
    ExpectResults({
        {"[IsDead(13), IsLive(13)]", "[1,0]"},  // an empty slot
        {"[IsDead(0), IsDead(2001), IsLive(0)]", "[1,1,0]"},
        {"[IsDead(10), IsLive(10), IsPlaced(10)]", "[0,0,0]"},  // whole but not placed
        {"[IsPlaced(7), IsPlaced(0), IsPlaced(-1)]", "[1,0,0]"},
        {"[IsOK(8), IsDying(8)]", "[1,1]"},  // stimulated, 800 lives
        {"[IsOK(5), IsDying(5)]", "[1,0]"},
        {"[IsOK(10), IsDying(10)]", "[0,0]"},
        {"[IsConstructed(11), IsConstructed(3), IsConstructed(13)]", "[1,0,0]"},
        {"[IsBusy(11), IsIdle(11)]", "[1,0]"},  // under construction, no orders
        {"[IsBusy(3), IsIdle(3), IsBusy(13), IsIdle(13)]", "[0,1,0,0]"},
        {"[HasTask(1), GetFreeMode(1), GetUnitActivity(11), GetUnitActivity(10)]", "[0,0,18,0]"},
    });

    // Lives of 100: the stimulated human is both OK and dying, another human dying only; 0 lives is dead.
    HumanAt(8)->lives = 100;
    HumanAt(5)->lives = 250;
    HumanAt(1)->lives = 0;
    world::ObjectAt(10)->lives = 0;
    ExpectResults({
        {"[IsOK(8), IsDying(8)]", "[1,1]"},
        {"[IsOK(5), IsDying(5)]", "[0,1]"},
        {"[IsDead(1), IsLive(1), IsDead(10)]", "[1,0,1]"},
    });

    // Orders: given ones are a task; any makes the unit busy and not idle. Some activities are busy, others not.
    world::AddOrder(*world::ObjectAt(2), true);
    world::AddOrder(*world::ObjectAt(5), false);
    world::ObjectAt(3)->activity = world::actResearch;
    world::ObjectAt(9)->activity = world::actBulldoze;
    world::ObjectAt(9)->unitMode = true;
    world::ObjectAt(10)->unitMode = true;
    ExpectResults({
        {"[HasTask(2), IsBusy(2), IsIdle(2)]", "[1,1,0]"},
        {"[HasTask(5), IsBusy(5), IsIdle(5)]", "[0,1,0]"},
        {"[IsBusy(3), IsIdle(3), IsBusy(9), IsIdle(9)]", "[1,0,0,0]"},
        {"[GetFreeMode(9), GetFreeMode(10)]", "[1,0]"},  // 10 is not placed
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Positions and distances

TEST_F(UnitStateBuiltinsTest, DistancesGiveTheirSentinelsForWhatIsMissing) {
    // An area whose hexes all lie off the map, and one of a single hex.
    const int32_t away = world::NewArea("away", 0, false, world::NoAreaShortcut, 30, 30, 2, 2);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 2; ++j) world::AreaAt(away)->hexes.At(i, j) = 1;
    const int32_t spot = world::NewArea("spot", 0, false, world::NoAreaShortcut, 16, 10, 1, 1);
    world::AreaAt(spot)->hexes.At(0, 0) = 1;
    ExpectResults({
        {"GetDistUnits(1, 2)", "3"},
        {"GetDistUnits(9, 6)", "4"},  // two columns and two rows, in opposite directions
        {"GetDistUnits(1, 10)", "99999"},
        {"GetDistUnits(13, 1)", "99999"},
        {"GetDistUnitXY(9, 14, 10)", "4"},
        {"GetDistUnitXY(10, 0, 0)", "99999"},
        {"GetDistXY(0, 0, 3, -2)", "5"},
        {"GetDistXY(0, 0, -3, -2)", "3"},
        {"GetDistUnitArea(1, 1)", "0"},  // standing inside
        {"GetDistUnitArea(7, 2)", "0"},  // at its vehicle's hex
        {"GetDistUnitArea(9, 2)", "1"},
        {"GetDistUnitArea(5, 4)", "9"},  // from (9, 1) to (16, 10)
        {"GetDistUnitArea(1, 3)", "9999"},
        {"GetDistUnitArea(1, 5)", "99999"},
        {"GetDistUnitArea(1, 0)", "99999"},
        {"GetDistUnitArea(10, 1)", "99999"},
        {"GetDistUnitArea(13, 1)", "99999"},
        {"[IsAt(1, 5, 2), IsAt(1, 5, 3), IsAt(10, 0, 0)]", "[1,0,0]"},
        {"[IsInArea(7, 2), IsInArea(6, 2), IsInArea(8, 2), IsInArea(1, 9)]", "[1,1,0,0]"},
        {"[InArea(13, 10, 2), InArea(14, 10, 2), InArea(30, 30, 3), InArea(13, 10, 6)]", "[1,0,0,0]"},
        {"FindNearestPoint([5, 5, 9, 9], 7, 7)", "[5,5]"},  // both two steps away
        {"FindNearestPoint([9, 9, 5, 5], 7, 7)", "[9,9]"},
        {"FindNearestPoint([5, 5, 9], 7, 7)", "[5,5]"},  // the odd value is not used
        {"FindNearestPoint([1, 1, 8, 6, 7], 7, 7)", "[8,6]"},
        {"FindNearestPoint([9], 7, 7)", "[]"},
        {"FindNearestPoint([], 7, 7)", "[]"},
    });
}

TEST_F(UnitStateBuiltinsTest, HexesContainersAndOccupantsNameTheirUnits) {
    world::tenvelement tree;
    world::MapCell(3, 5).element = &tree;
    tvehicle* remote = world::As<tvehicle>(world::ObjectAt(9));
    ExpectResults({
        {"[HexInfo(3, 5), HexInfo(8, 4), HexInfo(5, 2), HexInfo(4, 4), HexInfo(60, 2)]", "[-1,3,1,0,0]"},
        {"[GetUnitNumber(9, 3), GetUnitNumber(3, 5), GetUnitNumber(-1, 0)]", "[3,0,0]"},
        {"UnitsInside(3)", "[12,4]"},  // the seat first, then the occupants
        {"UnitsInside(6)", "[7]"},
        {"UnitsInside(9)", "[]"},
        {"UnitsInside(1)", "[]"},
        {"UnitsInside(13)", "[]"},
        {"[IsInUnit(4), IsInUnit(12), IsInUnit(7), IsInUnit(1), IsInUnit(6)]", "[3,3,6,0,0]"},
        {"[IsDrivenBy(6), IsDrivenBy(9), IsDrivenBy(7), IsControledBy(9), IsControledBy(6)]", "[7,0,0,0,0]"},
    });
    world::MapCell(3, 5).element = nullptr;

    remote->remoteOperator = HumanAt(4);
    HumanAt(4)->remoteCount = 1;
    world::As<tvehicle>(world::ObjectAt(6))->control = world::VehicleControl::Rider;
    HumanAt(8)->tamer = HumanAt(5);
    HumanAt(1)->crawl = true;
    HumanAt(10)->crawl = true;
    world::OrderNode* attack = world::AddOrder(*world::ObjectAt(5), true);
    attack->letter = 'A';
    attack->target = world::ObjectAt(9);
    world::ObjectAt(6)->fireTarget = world::ObjectAt(8);
    world::ObjectAt(10)->fireTarget = world::ObjectAt(8);
    ExpectResults({
        {"[IsControledBy(9), IsDrivenBy(6), UnitsLinked(4), UnitsLinked(9), UnitsLinked(0)]", "[4,7,1,0,0]"},
        {"[IsTamedBy(8), IsTamedBy(5), IsTamedBy(9)]", "[5,0,0]"},
        {"[Crawls([1, 10, 2, 1, 9, 13]), Crawls([])]", "[3,0]"},  // counted as often as listed
        {"[WantsToAttack(5), WantsToAttack(6), Attacks(6), Attacks(10), Attacks(5)]", "[9,0,8,0,0]"},
        {"[IsBusy(5), HasTask(5)]", "[1,1]"},
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Skills

TEST_F(UnitStateBuiltinsTest, TheBestAndWorstSkilledAreFoundBySkillThenBySumThenByOrder) {
    // 1 and 2 both have combat level 5; their sums are 12 and 14. 10 is not placed.
    for (int32_t k = 1; k <= 4; ++k) HumanAt(10)->skillLevel[k] = 9;
    ExpectResults({
        {"[FindMaxSkill([1, 2], 1), FindMaxSkill([2, 1], 1)]", "[2,2]"},
        {"[FindMinSkill([1, 2], 1), FindMinSkill([2, 1], 1)]", "[1,1]"},
        {"[FindMaxSkill([1, 2], 2), FindMinSkill([1, 2], 2)]", "[2,1]"},
        {"[FindMaxSkill([12, 4], 3), FindMinSkill([4, 12], 3)]", "[12,4]"},  // a full tie: the earlier
        {"[FindMaxSkill([1, 2, 10], 1), FindMaxSkill2([1, 2, 10], 1)]", "[2,10]"},
        {"[FindMinSkill([1, 12, 5], 1), FindMaxSkill([3, 6, 13], 1)]", "[12,0]"},
        {"[FindMaxSkill([1, 2], 5), FindMinSkill([1, 2], 0), FindMaxSkill2([], 1)]", "[0,0,0]"},
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

TEST_F(UnitStateBuiltinsTest, TheBuildingStatusFollowsTheActivityAndWhatTheBuildingLacks) {
    // A lab with a scientist, of no base (so without power), and a factory with a mechanic.
    tbuilding* lab = Building(20, 1, 16, 2, LabType);
    Inside(*Human(21, 1, 16, 2, world::HumanClass::Scientist, {}, false), *lab);
    tbuilding* factory = Building(22, 1, 18, 4, FactoryType);
    Inside(*Human(23, 1, 18, 4, world::HumanClass::Mechanic, {}, false), *factory);
    tbuilding* empty = Building(24, 1, 12, 12, FactoryType);
    tbuilding* workshop = world::As<tbuilding>(world::ObjectAt(3));

    struct Case {
        tbuilding* building;
        uint32_t activity;
        int32_t status;
    };
    const Case cases[] = {
        {lab, world::actResearch, 7},    // can work, draws power, no powered base
        {workshop, world::actIdle, 2},   // a workshop doing nothing
        {empty, world::actProduce, 6},   // no mechanic
        {empty, world::actResearch, 6},  //
        {lab, world::actUnderConstruction, 1},
        {lab, world::actDeliverVehicle, 9},
        {lab, world::actRollOut, 9},
        {lab, world::actNoFuel, 9},
        {lab, world::actMine, 3},
        {lab, world::actGenerate, 3},
        {lab, world::actBroken, 5},
        {lab, world::actPaused, 4},
        {lab, 31, 2},
        {lab, world::actRetrain, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.building->id) + " in activity " + std::to_string(c.activity));
        c.building->activity = c.activity;
        EXPECT_EQ(Results({"BuildingStatus(" + std::to_string(c.building->id) + ")"}),
                  std::vector<std::string>{std::to_string(c.status)});
    }

    // A factory producing an apeman-controlled vehicle, under a quarter done, with no apeman inside: 10.
    factory->activity = world::actProduce;
    factory->research[3] = world::VehicleControl::Apeman;
    factory->activityValue1 = 100;
    factory->activityValue2 = 24;
    EXPECT_EQ(Results({"BuildingStatus(22)"}), std::vector<std::string>{"10"});
    // Researching without being able to work, though staffed: 10 too; anything but a building 0.
    lab->activity = world::actResearch;
    lab->researchTech = 2;  // needs an apeman
    EXPECT_EQ(Results({"[BuildingStatus(20), BuildingStatus(1), BuildingStatus(6), BuildingStatus(13)]"}),
              std::vector<std::string>{"[10,0,0,0]"});
}

TEST_F(UnitStateBuiltinsTest, NoActivityIdlesAPlacedBuildingOnly) {
    tbuilding* depot = world::As<tbuilding>(world::ObjectAt(11));
    depot->activityValue1 = 500;
    depot->activityValue2 = 300;
    depot->activityFlag = false;
    tbuilding* off = Put<tbuilding>(25, 1, 1, 1);
    off->activity = world::actResearch;
    ExpectResults({{"[SetNoActivity(11), SetNoActivity(25), SetNoActivity(1), SetNoActivity(13)]", "[1,0,0,0]"}});
    EXPECT_EQ(depot->activity, 0u);
    EXPECT_EQ(std::vector<int32_t>({depot->activityFlag, depot->activityValue2, depot->activityValue1}),
              std::vector<int32_t>({1, 1, 2}));
    EXPECT_EQ(off->activity, world::actResearch);
}

// ---------------------------------------------------------------------------------------------------------------
// Attack priorities and the selection

TEST_F(UnitStateBuiltinsTest, AttackPrioritiesAreSetForSidesZeroToEight) {
    world::tmapobject* unit = world::ObjectAt(5);
    const struct {
        const char* call;
        const char* result;
        int16_t priority;  // side 2's priority of unit 5 afterwards
    } cases[] = {
        {"PriorityAttack(9, 5)", "0", -1},  {"PriorityAttack(-1, 5)", "0", -1}, {"PriorityAttack(2, 0)", "0", -1},
        {"PriorityAttack(2, 13)", "0", -1}, {"PriorityAttack(2, 5)", "1", 0},   {"DoNotAttack(2, 5)", "1", -2},
        {"NormalAttack(2, 5)", "1", -1},    {"DoNotAttack(2, 10)", "1", -1},  // an unplaced unit has them too
    };
    for (int16_t& mark : unit->sideMark) mark = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(Results({c.call}), std::vector<std::string>{c.result});
        EXPECT_EQ(unit->sideMark[2], c.priority);
    }
    EXPECT_EQ(world::ObjectAt(10)->sideMark[2], -2);
    ExpectResults({{"[PriorityAttack(0, 5), PriorityAttack(8, 5)]", "[1,1]"}});
    EXPECT_EQ(unit->sideMark[0], 0);
    EXPECT_EQ(unit->sideMark[8], 0);
}

TEST_F(UnitStateBuiltinsTest, SelectingAndDeselectingGoThroughTheInterfaceAndPickALeaderOnce) {
    RecordHooks().ClearCalls();
    ExpectResults({{"[IsSelected([1, 2, 10]), SelectUnits([1, 13, 10, 2]), IsSelected([13, 2])]", "[0,---,1]"}});
    EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Interface),
              (std::vector<std::string>{"SetObjectSelected(#1, true)", "SetObjectSelected(#10, true)",
                                        "SetObjectSelected(#2, true)", "PickLeaderOfSelection()"}));
    // 10 is selected but not placed.
    ExpectResults({{"[IsSelected([10]), IsSelected([0, -1, 2])]", "[0,1]"}});

    world::MainSelectedObject = world::ObjectAt(2);
    RecordHooks().ClearCalls();
    Run("DeselectUnits([2, 13]);");
    EXPECT_EQ(world::MainSelectedObject.get(), nullptr);
    EXPECT_FALSE(world::ObjectAt(2)->selected);
    EXPECT_EQ(RecordHooks().Calls(fixtures::HookGroup::Interface),
              (std::vector<std::string>{"SetObjectSelected(#2, false)", "PickLeaderOfSelection()"}));

    world::MainSelectedObject = world::ObjectAt(1);
    Run("DeselectUnits([10]);");
    EXPECT_EQ(world::MainSelectedObject.get(), world::ObjectAt(1));  // not the info panel's unit: kept
    world::MainSelectedObject = nullptr;
}

}  // namespace
}  // namespace zorl::testing
