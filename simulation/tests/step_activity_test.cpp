// The start of steps and turns: the relative codes of walkers and vehicles, the costs by body, the reservation of the
// hex entered, the waits of a blocked or impassable step and the give-up of a nervous unit.
#include "simulation/step_activity.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/scoped_hook.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using namespace world;
using fixtures::HexRect;
namespace tiny = fixtures::tiny;

class StepTaskHooks : public SimHooks {
public:
    uint8_t kind = 0;
    std::vector<int32_t> noted;  // the unit's nervousness at each note
    uint8_t McTaskKind(int32_t) override { return kind; }
    void McNoteBlockedUnit(int32_t, tmapobject& unit) override { noted.push_back(unit.stateValue); }
};

class StepActivityTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(40, 24);
    }
    void TearDown() override {
        MicroLogicParams = saved;
        SimulationTest::TearDown();
    }
    tclovek* Soldier(int32_t x, int32_t y, int32_t dir) { return Human({1, tiny::NationA, x, y, dir}, tiny::Soldier); }
    // As order execution starts a step: off the grid while the step is worked out, back on it afterwards.
    static void Start(tmapobject& unit, uint32_t code) {
        RemoveObjectFromMap(unit, false);
        unit.activity = code;
        BeginStepActivity(unit);
        PlaceObjectOnMap(unit, false);
    }
    static OrderNode* Order(tmapobject& unit, uint8_t letter) {
        OrderNode* order = SetOrder(unit, false);
        order->letter = letter;
        return order;
    }

    tmicrologic saved = MicroLogicParams;
};

TEST_F(StepActivityTest, AWalkerGivesItsDirectionAndKeepsTheCodeRelativeToItsFacing) {
    struct Case {
        int32_t dir;
        int32_t direction;
        uint32_t code;
    };
    // (direction - dir + 7) mod 6 + 1: 2 ahead, 5 straight back.
    const Case cases[] = {{0, 3, 5}, {0, 0, 2}, {2, 1, 1}, {5, 0, 3}, {1, 5, 6}, {3, 1, 6}, {4, 0, 4}};
    int32_t x = 10;
    for (const Case& c : cases) {
        tclovek* h = Soldier(x, 10, c.dir);
        ASSERT_NE(h, nullptr);
        x += 4;
        const HexPos to = StepHex({h->x, h->y}, c.direction);
        h->stateValue = 30;
        Start(*h, static_cast<uint32_t>(c.direction + 1));
        EXPECT_EQ(h->activity, c.code) << c.dir << ", " << c.direction;
        EXPECT_EQ(h->moveDir, c.direction);
        EXPECT_EQ(h->moveFacing, c.direction);
        EXPECT_EQ((HexPos{h->prevX, h->prevY}), to);
        EXPECT_EQ(h->activityValue1, StepTicks(h->speed, 25));
        EXPECT_EQ(h->activityValue2, 0);
        EXPECT_TRUE(h->activityFlag);
        EXPECT_EQ(h->stateValue, 0);
        // The hex entered is held for the unit, without the marks of an object's own hex.
        EXPECT_TRUE(h->betweenHexes);
        EXPECT_EQ(MapCell(to.x, to.y).occupant, h);
        EXPECT_EQ(MapCell(to.x, to.y).drawBits & 3, 0);
        EXPECT_EQ(MapCell(h->x, h->y).occupant, h);
    }
}

TEST_F(StepActivityTest, AVehicleStepsByItsRelativeCodeAndKeepsItsFacingWhenReversing) {
    struct Case {
        int32_t chassis;
        uint32_t code;
        int32_t moveDir;
        int32_t moveFacing;
        int32_t cost;  // of a step of 25 on bare ground
    };
    // Facing 1: direction (1 + code + 4) mod 6; reversing (codes 4..6) faces away from the movement and costs
    // 25 x 3 / 2. A long body always backs straight out, turning by the code.
    const Case cases[] = {
        {tiny::SmallChassis, 2, 1, 1, 25}, {tiny::SmallChassis, 1, 0, 0, 25}, {tiny::SmallChassis, 3, 2, 2, 25},
        {tiny::SmallChassis, 5, 4, 1, 37}, {tiny::SmallChassis, 4, 3, 0, 37}, {tiny::LongChassis, 5, 4, 1, 37},
        {tiny::LongChassis, 4, 4, 0, 37},  {tiny::LongChassis, 2, 1, 1, 25},
    };
    int32_t x = 10;
    int32_t y = 6;
    for (const Case& c : cases) {
        tvehicle* v = Vehicle({1, tiny::NationA, x, y, 1}, c.chassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(v, nullptr);
        x += 8;
        if (x > 34) {
            x = 10;
            y += 8;
        }
        Start(*v, c.code);
        EXPECT_EQ(v->activity, c.code) << c.chassis << " " << c.code;
        EXPECT_EQ(v->moveDir, c.moveDir) << c.chassis << " " << c.code;
        EXPECT_EQ(v->moveFacing, c.moveFacing) << c.chassis << " " << c.code;
        EXPECT_EQ(v->dir, 1);
        EXPECT_EQ(v->activityValue1, StepTicks(v->speed, c.cost)) << c.chassis << " " << c.code;
        EXPECT_TRUE(v->betweenHexes);
    }
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(StepActivityTest, TheBodyAndTheUnitChangeTheCostAndTheLength) {
    struct Case {
        const char* what;
        int32_t direction;
        bool crawl;
        int32_t humanClass;  // 0: the soldier's own
        int32_t hit;         // animState2
        int32_t cost;
        bool threeQuarters;
    };
    // Facing 1. Crawling: three times forward, round(1.5 x) (37.5 to 38) backward.
    const Case cases[] = {
        {"crawling forward", 1, true, 0, 0, 75, false},
        {"crawling backward", 4, true, 0, 0, 38, false},
        {"crawling to the side ahead", 2, true, 0, 0, 75, false},
        {"crawling to the side behind", 3, true, 0, 0, 38, false},
        {"class 13 recently hit", 1, false, 13, 1, 25, true},
        {"class 13 not hit", 1, false, 13, 0, 25, false},
        {"a soldier recently hit", 1, false, 0, 1, 25, false},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        tclovek* h = Soldier(x, 12, 1);
        ASSERT_NE(h, nullptr);
        x += 5;
        RemoveObjectFromMap(*h, false);
        h->crawl = c.crawl;
        h->unitSize = c.crawl ? 2 : 1;
        if (c.humanClass != 0) h->humanClass = static_cast<uint8_t>(c.humanClass);
        h->animState2 = c.hit;
        PlaceObjectOnMap(*h, false);
        Start(*h, static_cast<uint32_t>(c.direction + 1));
        const int32_t ticks = StepTicks(h->speed, c.cost);
        EXPECT_EQ(h->activityValue1, c.threeQuarters ? ticks * 3 / 4 : ticks) << c.what;
    }
}

TEST_F(StepActivityTest, AWaterCreatureSwimsAndGoesNowhereElse) {
    fixtures::PutWater(HexRect{10, 8, 14, 14});
    tclovek* h = Soldier(9, 10, 1);
    ASSERT_NE(h, nullptr);
    h->humanClass = 20;
    MicroLogicParams.waitCannot = 60;
    Order(*h, 'M');
    Start(*h, 2);  // into the water
    EXPECT_EQ(h->activityValue1, StepTicks(h->speed, 25));
    EXPECT_TRUE(h->betweenHexes);
    tclovek* g = Soldier(20, 10, 1);
    g->humanClass = 20;
    Order(*g, 'M');
    Start(*g, 2);  // onto land
    EXPECT_EQ(g->activity, actWait);
    EXPECT_EQ(g->activityValue1, 60);
}

TEST_F(StepActivityTest, TurnsAndTheModeChangeTakeTheirTicksOnTheSpot) {
    tclovek* h = Soldier(6, 6, 2);
    tvehicle* v = Vehicle({1, tiny::NationA, 16, 10, 2}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    struct Case {
        tmapobject* unit;
        uint32_t code;
        int32_t moveDir;
        int32_t ticks;
    };
    const Case cases[] = {
        {h, actTurnLeft, 1, 3},      {h, actTurnRight, 3, 3},           {h, actAimTurnLeft, 1, 3},
        {v, actAimTurnRight, 3, 16}, {v, actTurnLeft, 1, v->turnTicks},
    };
    for (const Case& c : cases) {
        c.unit->activity = c.code;
        c.unit->state = 0;
        BeginStepActivity(*c.unit);
        EXPECT_EQ(c.unit->activity, c.code);
        EXPECT_EQ(c.unit->moveDir, c.moveDir) << c.code;
        EXPECT_EQ(c.unit->moveFacing, c.moveDir) << c.code;
        EXPECT_EQ(c.unit->activityValue1, c.ticks) << c.code;
        EXPECT_EQ((HexPos{c.unit->prevX, c.unit->prevY}), (HexPos{c.unit->x, c.unit->y}));
        EXPECT_EQ(c.unit->state, TrafficState::Moving);
        EXPECT_FALSE(c.unit->betweenHexes);
    }
    // Wheels and tracks: 6 becomes 5, anything else 6.
    for (const auto& [from, to] : {std::pair{5, 6}, std::pair{6, 5}, std::pair{1, 6}}) {
        v->movementType = static_cast<uint8_t>(from);
        v->activity = actSwitchRunning;
        BeginStepActivity(*v);
        EXPECT_EQ(v->movementType, to) << from;
        EXPECT_EQ(v->activityValue1, 40);
        EXPECT_EQ(v->moveDir, 6);
        EXPECT_EQ(v->moveFacing, 2);
    }
    // Other codes are left alone.
    h->activity = actHeal;
    h->activityValue1 = 77;
    BeginStepActivity(*h);
    EXPECT_EQ(h->activity, actHeal);
    EXPECT_EQ(h->activityValue1, 77);
}

TEST_F(StepActivityTest, ABlockedUnitWaitsGrowsNervousAndGivesUpItsOrderOnTheEleventhBlock) {
    MicroLogicParams.nervousIncr = 40;
    MicroLogicParams.nervousBase = 0;
    MicroLogicParams.waitSomeone = 45;
    tclovek* h = Soldier(10, 10, 1);
    tclovek* other = Soldier(11, 10, 0);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(other, nullptr);
    StepTaskHooks task;
    platform::ScopedDevice<SimHooks> guard(CurrentSimHooks, SetSimHooks, &task);
    h->taskHandle = 3;
    for (const uint8_t kind : {uint8_t{1}, uint8_t{2}}) {
        task.kind = kind;
        task.noted.clear();
        h->stateValue = 0;
        Order(*h, 'M');
        for (int32_t block = 1; block <= 11; ++block) {
            h->plan = 0x22;
            Start(*h, 2);
            EXPECT_EQ(h->activity, actWait) << block;
            EXPECT_EQ(h->activityValue1, 45);
            EXPECT_EQ(h->activityValue2, 0);
            EXPECT_EQ(h->state, TrafficState::BlockedWaiting);
            EXPECT_EQ(h->plan, 0);
            EXPECT_FALSE(h->betweenHexes);
            EXPECT_EQ(h->orders == nullptr, block == 11) << block;
            EXPECT_EQ(h->stateValue, block == 11 ? 0 : 40 * block) << block;
        }
        // A pushing task (kind 2) hears of every block past 100.
        if (kind == 2) {
            EXPECT_EQ(task.noted, (std::vector<int32_t>{120, 160, 200, 240, 280, 320, 360, 400, 440}));
        } else {
            EXPECT_TRUE(task.noted.empty());
        }
    }
    // A recycling order is kept, the nervousness goes back to the base all the same.
    MicroLogicParams.nervousBase = 7;
    Order(*h, 'Q');
    h->stateValue = 380;
    Start(*h, 2);
    ASSERT_NE(h->orders, nullptr);
    EXPECT_EQ(h->orders->letter, 'Q');
    EXPECT_EQ(h->stateValue, 7);
    // Without orders the unit just stops, as nervous as it was.
    ClearOrders(h);
    h->stateValue = 55;
    Start(*h, 2);
    EXPECT_EQ(h->activity, actIdle);
    EXPECT_EQ(h->stateValue, 55);
}

TEST_F(StepActivityTest, AStepIntoAWallWaitsAndAClearerLooksForSomethingToClear) {
    MicroLogicParams.waitCannot = 60;
    fixtures::PutWall(HexRect{11, 4, 11, 4});
    tclovek* h = Soldier(10, 4, 1);
    ASSERT_NE(h, nullptr);
    Order(*h, 'M');
    h->plan = 0x2;
    Start(*h, 2);
    EXPECT_EQ(h->activity, actWait);
    EXPECT_EQ(h->activityValue1, 60);
    EXPECT_EQ(h->plan, 0);
    ClearOrders(h);
    Start(*h, 2);
    EXPECT_EQ(h->activity, actIdle);

    // A vehicle that clears environment: before an obstacle it goes for it ('|' pushed at its hex, in front of the
    // order), before a wall with nothing to clear around it gives up its order. It is off the grid, as order
    // execution has it while it plans, so that the hexes ahead can be made impassable under its body.
    struct Case {
        const char* what;
        bool obstacles;
    };
    int32_t y = 10;
    for (const Case c : {Case{"obstacles", true}, Case{"wall", false}}) {
        tvehicle* v =
            Vehicle({1, tiny::NationA, 17, y, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(v, nullptr);
        v->shotKind = 12;
        Order(*v, 'M')->x = 30;
        RemoveObjectFromMap(*v, false);
        if (c.obstacles) {
            fixtures::PutObstacles(HexRect{18, y - 1, 19, y + 1});
        } else {
            fixtures::PutWall(HexRect{18, y, 18, y});
        }
        const tenvelement* ahead = EnvironmentAhead(v);
        EXPECT_EQ(ahead != nullptr, c.obstacles) << c.what;
        v->activity = 2;
        BeginStepActivity(*v);
        EXPECT_EQ(v->activity, actIdle) << c.what;
        EXPECT_EQ(v->plan, 0);
        if (!c.obstacles) {
            EXPECT_EQ(v->orders, nullptr) << c.what;
        } else if (ahead != nullptr) {
            ASSERT_NE(v->orders, nullptr);
            EXPECT_EQ(v->orders->letter, '|');
            EXPECT_EQ((HexPos{v->orders->x, v->orders->y}), (HexPos{ahead->x, ahead->y}));
            ASSERT_NE(v->orders->next, nullptr);
            EXPECT_EQ(v->orders->next->letter, 'M');
        }
        y += 8;
    }
}

TEST_F(StepActivityTest, AStepOntoTheVehicleToBoardCostsOneStepAndReservesNothing) {
    tvehicle* v = Vehicle({1, tiny::NationA, 14, 10, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    // Two hexes east of the vehicle's middle; the step west enters its body.
    const HexPos next{16, 10};
    const int32_t direction = 4;
    ASSERT_EQ(MapCell(15, 10).occupant, v);
    tclovek* h = Soldier(next.x, next.y, 0);
    ASSERT_NE(h, nullptr);
    OrderNode* board = Order(*h, 'E');
    board->target = v;
    CurrentTick = 321;
    v->driverLockTick = 0;
    Start(*h, static_cast<uint32_t>(direction + 1));
    EXPECT_EQ(h->activityValue1, StepTicks(h->speed, 25));
    EXPECT_EQ(v->driverLockTick, 321);
    EXPECT_FALSE(h->betweenHexes);
    const HexPos to = StepHex(next, direction);
    EXPECT_EQ(MapCell(to.x, to.y).occupant, v);
}

TEST_F(StepActivityTest, TheUnitHoldsTheHexItEntersUntilItStandsOnIt) {
    tclovek* h = Soldier(8, 8, 1);
    ASSERT_NE(h, nullptr);
    h->activity = 2;  // direction 1, without leaving the grid first
    BeginStepActivity(*h);
    const int32_t ticks = h->activityValue1;
    ASSERT_GT(ticks, 2);
    for (int32_t t = 1; t <= ticks; ++t) {
        RunTicks(1);
        EXPECT_EQ(MapCell(9, 8).occupant, h) << t;
        EXPECT_EQ(MapCell(8, 8).occupant == h, t <= (ticks + 1) / 2) << t;
    }
    EXPECT_EQ((HexPos{h->x, h->y}), (HexPos{9, 8}));
}

}  // namespace
}  // namespace sim
