// Order execution: a walk over bare ground planned four moves at a time, the wait for the path budget, an order that
// cannot be reached, the orders dropped as inapplicable, the rewrites of the first order, the automatic letters, the
// moves of a plan with the hover take-off and the tiger's leap, the applicability tests and the moving exclamation.
#include "simulation/order_execution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "platform/scoped_hook.h"
#include "simulation/auto_choice.h"
#include "simulation/delayed_events.h"
#include "simulation/path_search.h"
#include "simulation/sim_hooks.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_micrologic.h"
#include "world/side_options.h"
#include "world/unit_stats.h"

namespace sim {
namespace {

using namespace world;
using fixtures::HexRect;
namespace tiny = fixtures::tiny;

class BuildOrderHooks : public SimHooks {
public:
    std::vector<int32_t> told;  // CurrentTick of each McOnOrderDropped
    void McOnOrderDropped(tmapobject&) override { told.push_back(CurrentTick); }
};

class OrderExecutionTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(40, 24);
        PathSearchBudget = 4000;
    }
    void TearDown() override {
        MicroLogicParams = saved;
        PlayerSide = 0;
        AutoChoiceLetter = ' ';
        AutoChoiceObject = nullptr;
        SetSideMessageHook({});
        SimulationTest::TearDown();
    }
    tclovek* Soldier(int32_t x, int32_t y, int32_t dir, int32_t side = 1) {
        return Human({side, side == 2 ? tiny::NationB : tiny::NationA, x, y, dir}, tiny::Soldier);
    }
    static OrderNode* Add(tmapobject& unit, uint8_t letter, int32_t x = 0, int32_t y = 0, bool planFlag = false) {
        OrderNode* order = AddOrder(unit, planFlag);
        order->letter = letter;
        order->x = x;
        order->y = y;
        return order;
    }
    // The side's messages, as text numbers 457 (any other text: -1).
    void RecordMessages() {
        SetSideMessageHook([this](std::u16string_view text, int32_t ms, bool) {
            messages.push_back(text == core::GetText(457) && ms == 3000 ? 457 : -1);
        });
    }
    int32_t Events(int32_t event) {
        int32_t n = 0;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
            n += call.rfind("RaiseScriptEvent(" + std::to_string(event) + ",", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    std::vector<int32_t> messages;
    tmicrologic saved = MicroLogicParams;
};

// A soldier 10 hexes west of its goal on bare ground, with MIN_PLAN 4096: each search packs four moves east (code
// 2, direction 1 + 1), and the soldier searches again once it has made them. The pass begins with the budget spent,
// so the soldier waits the first tick and the next pass starts with it.
TEST_F(OrderExecutionTest, ASoldierWalksTenHexesEastOnTheWorkedTicks) {
    MicroLogicParams.minPlan = 4096;
    tclovek* idle = Soldier(15, 20, 0);
    tclovek* h = Soldier(10, 10, 1);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->id, 2);
    Add(*h, 'M', 20, 10);
    // Speed 10 (the second attribute; a soldier has no bonus): a step of 25 takes ((7 x 25 - 1) div 10) + 1 = 18
    // ticks.
    h->attributes[2] = 10;
    RecomputeHumanStats(*h);
    ASSERT_EQ(h->speed, 10);
    const int32_t L = 18;
    ASSERT_EQ(StepTicks(h->speed, 25), L);
    PathSearchBudget = -SearchBudgetPerTick - 1;  // the refill of the first tick leaves -1
    RunTicks(1);
    EXPECT_EQ(h->activity, actWait);
    EXPECT_EQ(h->activityValue1, 1);
    EXPECT_EQ(WorldPassStart, 2);
    EXPECT_EQ(h->plan, 0);

    std::vector<int32_t> searchTicks;
    std::vector<int32_t> stepTicks;
    std::vector<int32_t> plans;
    int32_t arrivedTick = 0;
    int32_t doneTick = 0;
    for (int32_t t = 2; t <= 2 + 10 * L + 5; ++t) {
        const int32_t before = PathSearchBudget;
        RunTicks(1);
        if (PathSearchBudget != std::min(before, SearchBudgetPerTick) + SearchBudgetPerTick) searchTicks.push_back(t);
        if (h->activity >= actStep && h->activity <= actStepLast && h->activityValue2 == 1) {
            stepTicks.push_back(t);
            plans.push_back(h->plan);
            EXPECT_EQ(h->moveDir, 1) << t;
            EXPECT_EQ(h->activity, 2u) << t;
        }
        if (arrivedTick == 0 && h->x == 20) arrivedTick = t;
        if (doneTick == 0 && h->orders == nullptr) doneTick = t;
    }
    std::vector<int32_t> expectedSteps;
    for (int32_t k = 0; k < 10; ++k) expectedSteps.push_back(2 + k * L);
    EXPECT_EQ(stepTicks, expectedSteps);
    EXPECT_EQ(plans, (std::vector<int32_t>{0x222, 0x22, 0x2, 0, 0x222, 0x22, 0x2, 0, 0x2, 0}));
    // Searches at the first, fifth and ninth step, and on the goal, where the search answers 0 and the order ends.
    EXPECT_EQ(searchTicks, (std::vector<int32_t>{2, 2 + 4 * L, 2 + 8 * L, 2 + 10 * L}));
    // Past half of the tenth step it stands on the goal.
    EXPECT_EQ(arrivedTick, 2 + 9 * L + (L + 1) / 2);
    EXPECT_EQ(doneTick, 2 + 10 * L);
    EXPECT_EQ((HexPos{h->x, h->y}), (HexPos{20, 10}));
    EXPECT_EQ(h->activity, actIdle);
}

TEST_F(OrderExecutionTest, WithTheBudgetSpentTheFirstObjectToWaitStartsTheNextPass) {
    tclovek* a = Soldier(5, 5, 0);
    tclovek* b = Soldier(9, 5, 0);
    ASSERT_NE(b, nullptr);
    Add(*a, 'M', 20, 5);
    Add(*b, 'M', 20, 8);
    PathSearchBudget = -1;
    WorldPassResume = 0;
    ExecuteHeadOrder(*b);
    ExecuteHeadOrder(*a);
    EXPECT_EQ(WorldPassResume, b->id);
    for (tclovek* h : {a, b}) {
        EXPECT_EQ(h->activity, actWait);
        EXPECT_EQ(h->activityValue1, 1);
        EXPECT_EQ(h->activityValue2, 0);
        EXPECT_EQ(Letters(*h), "M");
    }
    // With a plan left there is nothing to search: the step is made.
    a->activity = actIdle;
    a->plan = 0x2;  // east, to the right of its facing 0
    ExecuteHeadOrder(*a);
    EXPECT_EQ(a->activity, 3u);
}

// A unit ordered into a pocket walled in on every side. Each try raises event 16; an order of a player or script
// also posts text 457 and says the exclamation. An order that the actions at the target leave alone is given up on
// the first try more than 140 ticks after the first failure: a group task's 'P' (a following 's' goes with it), a
// player's move, or a player's use of a teleport inside a pocket. A player's 'P' ends after its first search, so
// its first failure gives it up at once.
TEST_F(OrderExecutionTest, AnOrderThatCannotBeReachedIsGivenUpAfterMoreThan140Ticks) {
    MakeBareMap(28, 14);
    const HexPos pocket{12, 7};
    for (int32_t d = 0; d < 6; ++d) {
        const HexPos w = StepHex(pocket, d);
        fixtures::PutWall(HexRect{w.x, w.y, w.x, w.y});
    }
    // The teleport's entrances lie within three hexes of it.
    const HexPos teleportPocket{21, 7};
    for (int32_t r = 1; r <= 3; ++r) {
        ForEachRingHex(teleportPocket.x, teleportPocket.y, r, [](int32_t x, int32_t y) {
            fixtures::PutWall(HexRect{x, y, x, y});
        });
    }
    DefBuildings.building[tiny::Bunker].kind = BuildingKind::Teleport;
    tbuilding* teleport = Building({1, tiny::NationA, teleportPocket.x, teleportPocket.y, 0}, tiny::Bunker);
    ASSERT_NE(teleport, nullptr);
    PlayerSide = 1;
    RecordMessages();
    BuildOrderHooks tasks;
    platform::ScopedDevice<SimHooks> guard(CurrentSimHooks, SetSimHooks, &tasks);
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    struct Case {
        const char* name;
        uint8_t letter;
        bool planFlag;
        int32_t givenUpAfter;  // ticks after the first try
    };
    const std::vector<Case> cases = {
        {"a group task's approach", 'P', false, 141}, {"a player's move", 'M', true, 141},
        {"a script's move", 'M', false, 141},         {"a player's teleport use", 'q', true, 141},
        {"a player's approach", 'P', true, 0},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.ClearCalls();
        messages.clear();
        tasks.told.clear();
        tclovek* h = Soldier(8, 2 + 2 * row++, 1);
        ASSERT_NE(h, nullptr);
        h->taskHandle = 6;
        OrderNode* order = Add(*h, c.letter, pocket.x, pocket.y, c.planFlag);
        if (c.letter == 'q') {
            order->target = ObjectRef(teleport);
            order->x = teleportPocket.x;
            order->y = teleportPocket.y;
        }
        if (c.letter == 'P') Add(*h, 's', 6, 3, c.planFlag);
        const int32_t first = CurrentTick + 1;
        int32_t dropped = 0;
        for (int32_t t = first; t <= first + 150 && dropped == 0; ++t) {
            RunTicks(1);
            EXPECT_EQ(Events(16), t - first + 1) << t;
            if (h->orders == nullptr || h->orders->letter != c.letter) dropped = t;
            if (dropped == 0) {
                EXPECT_EQ(h->expireStopsAttack, first) << t;
                EXPECT_EQ(h->plan, 0);
            }
        }
        EXPECT_EQ(dropped, first + c.givenUpAfter);
        // The 's' went with the 'P'.
        EXPECT_EQ(h->orders, nullptr);
        if (c.givenUpAfter > 0) {
            EXPECT_EQ(h->expireStopsAttack, 0);
        }
        EXPECT_EQ(tasks.told, std::vector<int32_t>{first + c.givenUpAfter});
        // One message and exclamation a try, and the drop after 140 ticks repeats them.
        const size_t said = c.givenUpAfter > 0 ? c.givenUpAfter + 2 : 1;
        EXPECT_EQ(messages, std::vector<int32_t>(c.planFlag ? said : 0, 457));
        size_t exclamations = 0;
        for (const std::string& call : hooks.Calls(fixtures::HookGroup::Sound)) {
            exclamations += call == "SayExclamation(8, #" + std::to_string(h->id) + ", 0, 0, 0)" ? 1 : 0;
        }
        EXPECT_EQ(exclamations, c.planFlag ? said : 0);
        ClearOrders(h);
    }
}

// A move whose way is shut for a while: the hex's only way in is held by a bunker. The failed searches do not end
// the move; once the bunker is gone, within the 140 ticks, the move goes on and arrives.
TEST_F(OrderExecutionTest, ABlockedMoveIsTriedAgainAndArrivesWhenTheWayOpens) {
    const HexPos goal{20, 12};
    for (int32_t d = 1; d < 6; ++d) {
        const HexPos w = StepHex(goal, d);
        fixtures::PutWall(HexRect{w.x, w.y, w.x, w.y});
    }
    const HexPos door = StepHex(goal, 0);
    tbuilding* blocker = Building({2, tiny::NationB, door.x, door.y, 0}, tiny::Bunker + 10);
    ASSERT_NE(blocker, nullptr);
    PlayerSide = 1;
    RecordMessages();
    RecordHooks();
    tclovek* h = Human({1, tiny::NationA, 5, 5, 0}, tiny::Soldier, {10, 12});
    ASSERT_NE(h, nullptr);
    Add(*h, 'M', goal.x, goal.y, true);
    const int32_t first = CurrentTick + 1;
    RunTicks(100);
    EXPECT_EQ(Events(16), 100);
    ASSERT_NE(h->orders, nullptr);
    EXPECT_EQ(h->orders->letter, 'M');
    EXPECT_EQ(h->expireStopsAttack, first);
    // The bunker goes; the next search finds the way.
    RemoveGameObject(*blocker, false);
    for (int32_t t = 0; t < 2000 && h->orders != nullptr; ++t) RunTicks(1);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ((HexPos{h->x, h->y}), goal);
    EXPECT_EQ(Events(16), 100);
    EXPECT_EQ(h->expireStopsAttack, 0);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(OrderExecutionTest, InapplicableOrdersAreDroppedAndARepeatingOneEndsTheCall) {
    tclovek* h = Soldier(6, 6, 1);
    ASSERT_NE(h, nullptr);
    // A soldier is no builder ('B'), no desert warrior ('Z') and no Russian scientist ('L').
    Add(*h, 'B', 9, 9);
    Add(*h, 'Z');
    Add(*h, 'L', 9, 9);
    Add(*h, 'M', 16, 6);
    h->plan = 0x333;
    h->expireStopsAttack = 12;
    ExecuteHeadOrder(*h);
    EXPECT_EQ(Letters(*h), "M");
    EXPECT_EQ(h->activity, 2u);  // the first step east, with a new plan
    EXPECT_EQ(h->moveDir, 1);
    EXPECT_EQ(h->expireStopsAttack, 0);

    tclovek* g = Soldier(10, 12, 1);
    Add(*g, 'B', 9, 9)->repeat = true;
    Add(*g, 'Z')->repeat = true;
    Add(*g, 'M', 20, 12)->repeat = true;
    g->plan = 0x333;
    ExecuteHeadOrder(*g);
    EXPECT_EQ(Letters(*g), "ZM");
    EXPECT_EQ(g->activity, actIdle);
    EXPECT_EQ(g->plan, 0);
}

TEST_F(OrderExecutionTest, APlanRunsItsMovesLowestFirst) {
    tclovek* h = Soldier(10, 10, 0);
    ASSERT_NE(h, nullptr);
    h->attributes[2] = 10;
    RecomputeHumanStats(*h);
    Add(*h, 'M', 30, 20);
    h->plan = 0x231;  // directions 0, 2, 1
    ExecuteHeadOrder(*h);
    std::vector<int32_t> moves;
    std::vector<int32_t> plans;
    for (int32_t t = 0; t < 100 && moves.size() < 3; ++t) {
        RunTicks(1);
        if (h->activity >= actStep && h->activity <= actStepLast && h->activityValue2 == 1) {
            moves.push_back(h->moveDir);
            plans.push_back(h->plan);
        }
    }
    EXPECT_EQ(moves, (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(plans, (std::vector<int32_t>{0x23, 0x2, 0}));
}

TEST_F(OrderExecutionTest, ALandedHoverVehicleTakesOffBeforeItsFirstStep) {
    tvehicle* v = Vehicle({1, tiny::NationA, 10, 10, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    v->movementType = 7;
    v->animState3 = 0;
    Add(*v, 'M', 30, 10);
    v->plan = 0x2;
    ExecuteHeadOrder(*v);
    EXPECT_EQ(v->activity, actTakeOff);
    EXPECT_EQ(v->activityValue1, 20);
    EXPECT_EQ(v->activityValue2, 0);
    EXPECT_TRUE(v->activityFlag);
    EXPECT_EQ(v->plan, 0x2);
    // Airborne, it steps.
    v->activity = actIdle;
    v->animState3 = 1;
    ExecuteHeadOrder(*v);
    EXPECT_EQ(v->activity, 2u);
    EXPECT_EQ(v->plan, 0);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(OrderExecutionTest, ATigerLeapsOverTwoMovesStraightAheadInHalfTheTime) {
    struct Case {
        const char* what;
        int32_t dir;
        int32_t plan;
        std::vector<int32_t> leaps;  // leapState at each of the two steps
        bool halved;
    };
    const Case cases[] = {
        {"east twice", 1, 0x22, {1, 2}, true},
        {"south-west twice", 4, 0x55, {1, 2}, true},
        {"east, then south-east", 1, 0x32, {0, 0}, false},
    };
    int32_t y = 4;
    for (const Case& c : cases) {
        tclovek* tiger = Human({0, 0, 20, y, c.dir}, tiny::Tiger);
        ASSERT_NE(tiger, nullptr);
        tiger->attributes[2] = 10;
        RecomputeHumanStats(*tiger);
        y += 6;
        Add(*tiger, 'M', 39, 23);
        tiger->plan = c.plan;
        const int32_t full = StepTicks(tiger->speed, 25);
        std::vector<int32_t> leaps;
        std::vector<int32_t> lengths;
        ExecuteHeadOrder(*tiger);
        for (int32_t t = 0; t < 100 && lengths.size() < 2; ++t) {
            RunTicks(1);
            if (tiger->activity >= actStep && tiger->activity <= actStepLast && tiger->activityValue2 == 1) {
                leaps.push_back(tiger->leapState);
                lengths.push_back(tiger->activityValue1);
            }
        }
        EXPECT_EQ(leaps, c.leaps) << c.what;
        const int32_t each = c.halved ? full / 2 : full;
        EXPECT_EQ(lengths, (std::vector<int32_t>{each, each})) << c.what;
        ClearOrders(tiger);
    }
}

TEST_F(OrderExecutionTest, TheFirstOrderIsRewrittenBeforeItIsCarriedOut) {
    // With the budget spent the call ends right after the rewrites, before any search.
    PathSearchBudget = -1;
    tclovek* h = Soldier(6, 6, 1);
    tvehicle* enemy =
        Vehicle({2, tiny::NationB, 14, 6, 4}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(enemy, nullptr);
    struct Case {
        const char* what;
        std::function<void()> give;
        std::string letters;
        bool targetsEnemy;
    };
    const Case cases[] = {
        {"s before a give-cargo becomes C",
         [&] {
             Add(*h, 's', 3, 3);
             Add(*h, 'M', 5, 5);
             Add(*h, 'v', 5, 5);
         },
         "CMv", false},
        {"s before moves only stays",
         [&] {
             Add(*h, 's', 3, 3);
             Add(*h, 'M', 5, 5);
         },
         "sM", false},
        {"6 on a seen object of the kind becomes A",
         [&] { Add(*h, '6', enemy->x, enemy->y)->param1 = ObjectKind::Vehicle; }, "A", true},
        {"6 on an object of another kind stays", [&] { Add(*h, '6', enemy->x, enemy->y)->param1 = ObjectKind::Human; },
         "6", false},
        {"} on a seen enemy vehicle becomes A", [&] { Add(*h, '}', enemy->x, enemy->y); }, "A", true},
    };
    for (const Case& c : cases) {
        ClearOrders(h);
        h->activity = actIdle;
        enemy->seenBy[SideTeam[1]] = 1;
        c.give();
        ExecuteHeadOrder(*h);
        EXPECT_EQ(Letters(*h), c.letters) << c.what;
        EXPECT_EQ(h->orders->target.get() == enemy, c.targetsEnemy) << c.what;
        EXPECT_EQ(h->activity, actWait) << c.what;
    }
    // Unseen, '}' waits for the hex to be seen.
    ClearOrders(h);
    h->activity = actIdle;
    enemy->seenBy[SideTeam[1]] = 0;
    Add(*h, '}', enemy->x, enemy->y);
    ExecuteHeadOrder(*h);
    EXPECT_EQ(Letters(*h), "}");
}

TEST_F(OrderExecutionTest, TheRewritesThatEndTheCall) {
    // '{' makes the hex the post and goes on with the plan.
    tclovek* h = Soldier(6, 6, 1);
    Add(*h, '{', 20, 20);
    h->plan = 0x2;
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->postX, 6);
    EXPECT_EQ(h->postY, 6);
    EXPECT_EQ(h->activity, 2u);

    // '\' on a driven vehicle: out, act on the automatic choice, back in; unless the vehicle's next order is '\'.
    tvehicle* v = Vehicle({1, tiny::NationA, 20, 12, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->driver.get(), nullptr);
    Add(*v, '\\');
    Add(*v, 'M', 30, 12);
    ExecuteHeadOrder(*v);
    EXPECT_EQ(Letters(*v), "U/EM");
    EXPECT_EQ(v->orders->next->next->target.get(), v);
    ClearOrders(v);
    Add(*v, '\\');
    Add(*v, '\\');
    ExecuteHeadOrder(*v);
    EXPECT_EQ(Letters(*v), "\\");
    // The driver does the same with its vehicle.
    tclovek* driver = v->driver.get();
    Add(*driver, '\\');
    ClearOrders(v);
    ExecuteHeadOrder(*driver);
    EXPECT_EQ(Letters(*driver), "U/E");
    EXPECT_EQ(driver->orders->next->next->target.get(), v);
    // A walker outside any vehicle only drops it.
    tclovek* walker = Soldier(8, 12, 1);
    Add(*walker, '\\');
    Add(*walker, '0');
    ExecuteHeadOrder(*walker);
    EXPECT_EQ(Letters(*walker), "0");

    // '<' given to a depot names where its material goes, or nothing.
    tbuilding* depot = Building({1, tiny::NationA, 14, 18, 0}, tiny::Depot);
    tbuilding* other = Building({1, tiny::NationA, 30, 18, 0}, tiny::Depot);
    ASSERT_NE(other, nullptr);
    OrderNode* fetch = Add(*depot, '<');
    fetch->target = other;
    fetch->param1 = 2;
    ExecuteHeadOrder(*depot);
    EXPECT_EQ(depot->orders, nullptr);
    EXPECT_EQ(depot->transport.get(), other);
    EXPECT_EQ(depot->buildingMaterial, 2);
    Add(*depot, '<')->target = other;
    ExecuteHeadOrder(*depot);
    EXPECT_EQ(depot->orders, nullptr);
    EXPECT_EQ(depot->transport.get(), nullptr);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(OrderExecutionTest, EachFamilyOfLettersIsCarriedOutItsOwnWay) {
    tclovek* h = Soldier(6, 6, 1);
    tbuilding* depot = Building({1, tiny::NationA, 20, 12, 0}, tiny::Depot);
    ASSERT_NE(depot, nullptr);
    // Immediate: carried out and finished. Passive: left alone.
    Add(*h, 'H');
    Add(*h, '0');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(Letters(*h), "0");
    ExecuteHeadOrder(*h);
    EXPECT_EQ(Letters(*h), "0");
    EXPECT_EQ(h->activity, actIdle);
    // A building does nothing with a moving order; it stays on the grid.
    Add(*depot, 'A', 6, 6)->target = h;
    ExecuteHeadOrder(*depot);
    EXPECT_EQ(Letters(*depot), "A");
    EXPECT_EQ(depot->activity, actIdle);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(OrderExecutionTest, AutomaticOrdersWithoutAChoice) {
    tclovek* h = Soldier(6, 6, 1);
    ASSERT_NE(h, nullptr);
    // '/': no target anywhere: finished, and the unit waits.
    Add(*h, '/');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actWait);
    EXPECT_EQ(h->activityValue1, 35);
    EXPECT_EQ(h->activityValue2, 1);
    EXPECT_EQ(h->plan, 0);
    // '~': finished, one more failed search.
    h->activity = actIdle;
    h->autoFailCount = 2;
    Add(*h, '~');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->autoFailCount, 3);
    EXPECT_EQ(h->plan, 0);
    // '^' and 'a': become a plain move to the order's hex.
    for (const uint8_t letter : {uint8_t{'^'}, uint8_t{'a'}}) {
        ClearOrders(h);
        h->activity = actIdle;
        Add(*h, letter, 16, 6, true);
        ExecuteHeadOrder(*h);
        EXPECT_EQ(Letters(*h), "a") << letter;
        EXPECT_EQ(h->activity, 2u) << letter;
        EXPECT_EQ(h->moveDir, 1) << letter;
        RunTicks(StepTicks(h->speed, 25));
    }
    // A retreat chosen beside the unit's own empty vehicle: it goes to board it.
    tvehicle* v = Vehicle({1, tiny::NationA, 20, 16, 1}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    tclovek* driver = v->driver.get();
    ASSERT_NE(driver, nullptr);
    LeaveVehicle(*driver, 24, 16);
    ASSERT_EQ(v->driver.get(), nullptr);
    driver->postX = -1;
    driver->postY = v->id;
    driver->activity = actIdle;
    ClearOrders(driver);
    Add(*driver, '~');
    // The choice of a retreat: hit by another side while its side lets wounded units run.
    tclovek* attacker = Soldier(30, 16, 4, 2);
    ASSERT_NE(attacker, nullptr);
    SideWoundedRetreat[1] = 1;
    driver->lives = 400;
    driver->lastAttackerId = attacker->id;
    ExecuteHeadOrder(*driver);
    EXPECT_EQ(AutoChoiceLetter, '{');
    ASSERT_EQ(Letters(*driver), "E");
    EXPECT_EQ(driver->orders->target.get(), v);
    EXPECT_EQ(driver->orders->x, 0);
    EXPECT_EQ(driver->plan, 0);  // no plan of "no path" is kept
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(OrderExecutionTest, ApplicabilityByLetter) {
    tclovek* soldier = Soldier(4, 4, 0);
    tclovek* engineer = Human({1, tiny::NationA, 8, 4, 0}, tiny::Engineer);
    tvehicle* gun =
        Vehicle({1, tiny::NationA, 14, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    tvehicle* bay =
        Vehicle({1, tiny::NationA, 24, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::CargoBay);
    tbuilding* depot = Building({1, tiny::NationA, 12, 14, 0}, tiny::Depot);
    tbuilding* bunker = Building({1, tiny::NationA, 18, 14, 0}, tiny::Bunker);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(bay, nullptr);
    struct Case {
        const char* what;
        tmapobject* object;
        uint8_t letter;
        bool applicable;
        std::function<void(OrderNode&)> set = {};
    };
    const Case cases[] = {
        {"a soldier moves", soldier, 'M', true},
        {"a building does not move", depot, 'M', false},
        {"nor takes a passive order", depot, '0', false},
        {"a human does not move onto its own container", gun->driver.get(), 'M', false,
         [&](OrderNode& o) { o.target = gun; }},
        {"a gun attacks", gun, 'A', true},
        {"a cargo bay does not", bay, 'A', false},
        {"an engineer builds", engineer, 'B', true},
        {"a soldier does not", soldier, 'B', false},
        {"an engineer dismantles", engineer, 'Y', true},
        {"a soldier takes a posture", soldier, 'c', true},
        {"a bunker changes type", bunker, '2', true},
        {"a depot does not", depot, '3', false},
        {"a building uses an artefact", depot, '9', true},
        {"a human does not", soldier, '9', false},
        {"a depot fetches from a depot", depot, '<', true, [&](OrderNode& o) { o.target = depot; }},
        {"not from a bunker", soldier, '<', false, [&](OrderNode& o) { o.target = bunker; }},
        {"a depot links a building", depot, ']', true, [&](OrderNode& o) { o.target = bunker; }},
        {"not a soldier", depot, ']', false, [&](OrderNode& o) { o.target = soldier; }},
        {"a hex attack by a gun needs its shot kind", gun, '|', false},
        {"a human is told to leave", soldier, 131, true},
        {"a vehicle is not", gun, 131, false},
        {"a human boards from inside", soldier, 130, true, [&](OrderNode& o) { o.target = gun; }},
        {"not a building", soldier, 130, false, [&](OrderNode& o) { o.target = depot; }},
        {"the last automatic order", soldier, '^', true},
        {"a retreat needs a plan", soldier, '{', false},
        {"a human outside a building does not leave it", soldier, 'u', false},
        {"anything is refuelled", depot, 'O', true},
    };
    for (const Case& c : cases) {
        ClearOrders(c.object);
        OrderNode* order = Add(*c.object, c.letter, 30, 20);
        if (c.set) c.set(*order);
        EXPECT_EQ(OrderIsApplicable(*c.object), c.applicable) << c.what;
        ClearOrders(c.object);
    }
    EXPECT_TRUE(OrderIsApplicable(*soldier));  // no order

    // The automatic letters and the retreat look at the queue and the plan.
    Add(*soldier, '^');
    Add(*soldier, 'M');
    EXPECT_FALSE(OrderIsApplicable(*soldier));
    soldier->orders->next->repeat = true;
    EXPECT_TRUE(OrderIsApplicable(*soldier));
    ClearOrders(soldier);
    Add(*soldier, '{');
    soldier->plan = 0x12;
    EXPECT_TRUE(OrderIsApplicable(*soldier));
    soldier->plan = 0;
    ClearOrders(soldier);
    // A hex attack with a shot kind that can fire at a hex.
    Add(*gun, '|');
    gun->shotKind = 6;
    EXPECT_TRUE(OrderIsApplicable(*gun));
    ClearOrders(gun);
}

TEST_F(OrderExecutionTest, TheTimedWaitAndTheCrateOrderKeepTheirBookkeepingInTheOrder) {
    tclovek* h = Soldier(10, 10, 0);
    ASSERT_NE(h, nullptr);
    OrderNode* wait = Add(*h, '4');
    wait->param1 = 10;
    CurrentTick = 100;
    EXPECT_TRUE(OrderIsApplicable(*h));
    EXPECT_EQ(wait->param2, 100);
    CurrentTick = 109;
    EXPECT_TRUE(OrderIsApplicable(*h));
    CurrentTick = 110;
    EXPECT_FALSE(OrderIsApplicable(*h));
    // Without a length it lasts while it is the last order.
    wait->param1 = 0;
    EXPECT_TRUE(OrderIsApplicable(*h));
    Add(*h, 'M');
    EXPECT_FALSE(OrderIsApplicable(*h));
    ClearOrders(h);

    // 's': while the side does not see the hex, the crate may be there.
    OrderNode* collect = Add(*h, 's', 11, 10);
    collect->param1 = 3;
    Add(*h, 'M', 20, 20);
    const int32_t team = SideTeam[1];
    MapCell(11, 10).vision[static_cast<size_t>(team)] = 0;
    EXPECT_TRUE(OrderIsApplicable(*h));
    EXPECT_EQ(collect->param1, 3);
    EXPECT_EQ(collect->param2, 1);  // the unit came within a hex of it
    // Seen and without a crate: the material is forgotten, and a unit that came near it and carries nothing with
    // more orders to do gives it up.
    MapCell(11, 10).vision[static_cast<size_t>(team)] = 1;
    EXPECT_FALSE(OrderIsApplicable(*h));
    EXPECT_EQ(collect->param1, 0);
    // A unit that never came near it goes on.
    collect->param2 = 0;
    RemoveObjectFromMap(*h, false);
    h->x = 20;
    PlaceObjectOnMap(*h, false);
    EXPECT_TRUE(OrderIsApplicable(*h));
    EXPECT_EQ(collect->param2, 0);
    ClearOrders(h);
}

TEST_F(OrderExecutionTest, AMakeWayOrderLastsWhileItsOwnerWantsTheWay) {
    tclovek* owner = Soldier(10, 10, 0);
    tclovek* h = Soldier(14, 10, 0);
    ASSERT_NE(h, nullptr);
    tmakeway* request = NewMakeWayRequest(*owner);
    request->users = 1;
    h->serveFor = request;
    Add(*h, '>');
    Add(*owner, 'M', 30, 10);
    EXPECT_TRUE(OrderIsApplicable(*h));
    EXPECT_TRUE(h->serveFor);
    ClearOrders(owner);
    owner->activity = actDeliverVehicle;
    EXPECT_TRUE(OrderIsApplicable(*h));
    owner->activity = actIdle;
    EXPECT_FALSE(OrderIsApplicable(*h));
    EXPECT_FALSE(h->serveFor);
    // And once dropped, order execution drops the order with it.
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    ClearOrders(h);
}

TEST_F(OrderExecutionTest, TheMovingExclamationDrawsFromStream7OnEveryMachine) {
    PlayerSide = 1;
    tclovek* h = Soldier(10, 10, 0);
    ASSERT_NE(h, nullptr);
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    // The draws of a seed: the first below 100, the second below 500.
    const auto draws = [](uint32_t seed) {
        core::SetRandomStreamSeed(7, seed);
        const int32_t first = core::RandomStream7(100);
        const uint32_t afterFirst = core::RandomStreamSeed(7);
        const int32_t second = core::RandomStream7(500);
        return std::tuple{first, afterFirst, second, core::RandomStreamSeed(7)};
    };
    // Seeds whose first draw is at most 4 and one whose first draw is above.
    std::vector<uint32_t> lowSeeds;
    uint32_t highSeed = 0;
    for (uint32_t s = 1; lowSeeds.size() < 6 || highSeed == 0; ++s) {
        if (std::get<0>(draws(s)) <= 4) {
            lowSeeds.push_back(s);
        } else if (highSeed == 0) {
            highSeed = s;
        }
    }
    struct Case {
        const char* what;
        uint8_t letter;
        int32_t plan;
        bool planFlag;
        int32_t bestScore;
    };
    const Case cases[] = {
        {"a move", 'M', 0x12, true, 0},        {"no plan", 'M', 0, true, 0},
        {"no path", 'M', -1, true, 0},         {"no order flag", 'M', 0x12, false, 0},
        {"an attack", 'A', 0x1, true, 250},    {"a near attack", 'A', 0x1, true, 150},
        {"another letter", 'B', 0x1, true, 0}, {"an attack without flag", 'A', 0x1, false, 250},
    };
    for (const Case& c : cases) {
        ClearOrders(h);
        Add(*h, c.letter, 20, 20, c.planFlag);
        h->plan = c.plan;
        PathSearch().bestScore = c.bestScore;
        for (const uint32_t seed : {lowSeeds[0], lowSeeds[1], lowSeeds[2], lowSeeds[3], highSeed}) {
            const auto [first, afterFirst, second, afterSecond] = draws(seed);
            hooks.ClearCalls();
            core::SetRandomStreamSeed(7, seed);
            SayMovingExclamation(*h);
            const bool drew = c.plan > 0;
            const bool secondDraw = drew && first <= 4 && c.letter == 'A' && c.bestScore >= 200;
            EXPECT_EQ(core::RandomStreamSeed(7), secondDraw ? afterSecond
                                                 : drew     ? afterFirst
                                                            : seed)
                << c.what << " " << seed;
            std::vector<std::string> said;
            if (drew && first <= 4 && c.planFlag) {
                const bool moving = c.letter == 'M' || (c.letter == 'A' && c.bestScore >= 200 && second < 50);
                if (moving) said.push_back("SayExclamation(1, #" + std::to_string(h->id) + ", 2, 0, 77)");
                if (c.letter == 'A' && !moving)
                    said.push_back("SayExclamation(4, #" + std::to_string(h->id) + ", 0, 0, 0)");
            }
            EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Sound), said) << c.what << " " << seed;
        }
    }
}

}  // namespace
}  // namespace sim
