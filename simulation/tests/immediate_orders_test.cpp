// The immediate orders: production of vehicles and weapons with its payment, limits and retries; bunkers and
// turrets, upgrades and research; waits, animations and turns; lying down and standing up; getting out of vehicles
// and mounts; the links of bases and remote vehicles; the small letters; and the values from outside that index the
// rules, which finish the order without reading anything.
#include "simulation/immediate_orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_events.h"
#include "simulation/order_execution.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/side_relations.h"
#include "world/side_summary.h"

namespace sim {
namespace {

using namespace world;
using fixtures::HexRect;
namespace tiny = fixtures::tiny;

// Writes each call it hears down as one line of text, in the order of the calls, so a test can
// compare the whole list at once. A hook not overridden here keeps what SimHooks does by itself.
class ImmediateSimHooks : public SimHooks {
public:
    std::vector<std::string> calls;
    void PlaySpecialSound(tmapobject& object, int32_t code) override {
        calls.push_back("PlaySpecialSound(#" + std::to_string(object.id) + ", " + std::to_string(code) + ")");
    }
    // Refreshes of panels other than Base leave no trace, so the exact comparisons of the list in
    // the tests do not depend on them.
    void RequestPanelRefresh(Panel panel) override {
        if (panel == Panel::Base) calls.push_back("RequestPanelRefresh(Base)");
    }
};

// Each UTF-16 unit is cut down to one char. That is enough for the plain ASCII texts SetUp loads;
// a character beyond one byte would come out changed.
std::string Narrow(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) s += static_cast<char>(c);
    return s;
}

// Puts a small bare map, a fake clock, a five-line text table and recording hooks under each test.
// A test then adds an order by its letter, runs it and compares the unit, the pool of the base and
// the recorded texts.
class ImmediateOrdersTest : public fixtures::SimulationTest {
protected:
    // The base fixture goes first, since the steps after it build on its world. The rules values
    // at the end are written straight into the global tables, which is why TearDown has to load
    // the tiny rules again.
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
        // Short texts under the numbers the orders ask for, so that a recorded line tells which
        // message was chosen and which number was put in: 411 with a 6 reads "computer 6".
        core::LoadTextTable(core::BuildTextTable("411\tcomputer %d\n"
                                                 "412\tcomputer at last %d\n"
                                                 "413\tremote %d\n"
                                                 "414\tremote at last %d\n"
                                                 "455\tno means\n",
                                                 "test"),
                            "test");
        // The clock stands still at 5000 ms unless a test moves it, so an alert that lasts one
        // second is found as exactly 6000.
        clockGuard.emplace(platform::CurrentClock, platform::SetClock, &clock);
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &simHooks);
        // One line per message: the text, the time it is shown and " local" if it does not go to
        // the console. The tests expect "no means 3000", which thus also says that the message
        // went to the console. The lambda holds this fixture, so the hook must be taken away
        // before the fixture ends.
        SetSideMessageHook([this](std::u16string_view text, int32_t ms, bool toConsole) {
            messages.push_back(Narrow(text) + " " + std::to_string(ms) + (toConsole ? "" : " local"));
        });
        // The units under test mostly belong to side 1. Hints and messages of the control limits
        // are given to the player's own side, so with another value here the lists would stay
        // empty.
        PlayerSide = 1;
        // Production times 10, 5, 5 and 20 for chassis, engine, control (each control) and the rifle, upgrade 8
        // (production speed) at 100.
        DefVehicles.chassis[tiny::SmallChassis].buildTime = 10;
        DefVehicles.engine[tiny::Combustion].buildTime = 5;
        for (int32_t c = 1; c <= 3; ++c) DefVehicles.control[static_cast<size_t>(c)].buildTime = 5;
        DefVehicles.weapon[tiny::Rifle].buildTime = 20;
        // A level of 100 leaves the work unscaled: the work is multiplied by 100 and divided by
        // the level. The four entries get the same value, so a test does not depend on which of
        // them is read.
        Upgrades[8].level = {100, 100, 100, 100};
        Upgrades[6].level = {100, 100, 100, 100};
    }
    // Undoes SetUp in reverse. The message hook goes first because it points into this fixture,
    // then the guards let go of the hooks and the clock while both still exist. The tiny rules are
    // loaded last, since tests change costs, kinds and times in the global tables and the next
    // test would otherwise start with them.
    void TearDown() override {
        SetSideMessageHook({});
        simGuard.reset();
        clockGuard.reset();
        core::ResetTextTable();
        SimulationTest::TearDown();
        fixtures::LoadTinyRules();
    }

    // Puts the order behind those the unit already has and hands it back, so that the caller can
    // still set its target, hex or repeat flag before it runs.
    static OrderNode* Add(tmapobject& unit, uint8_t letter, int32_t param1 = 0, int32_t param2 = 0) {
        OrderNode* order = AddOrder(unit, false);
        order->letter = letter;
        order->param1 = param1;
        order->param2 = param2;
        return order;
    }
    // Picks the recorded calls of one hook group that begin with the prefix and keeps their order.
    // A comparison with a list of one therefore also proves that the call was not made twice.
    std::vector<std::string> Calls(fixtures::HookGroup group, const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(group)) {
            // With a start position of 0, rfind can match at the beginning of the text and nowhere
            // else, which makes it a test for a prefix.
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        }
        return found;
    }
    std::vector<std::string> Hints() { return Calls(fixtures::HookGroup::Shell, "AddHint("); }
    std::vector<std::string> Events() { return Calls(fixtures::HookGroup::Scripts, "RaiseScriptEvent("); }
    // Empties the three places where calls are kept. The tests compare whole lists, so what the
    // set-up or an earlier case recorded has to go before the step under test.
    void ClearRecords() {
        RecordHooks().ClearCalls();
        simHooks.calls.clear();
        messages.clear();
    }

    // A depot of side 1 at (8, 8) with its base, and its pool filled.
    tbuilding* DepotWithBase() {
        tbuilding* depot = Building({1, tiny::NationA, 8, 8, 0}, tiny::Depot);
        // The rest of a production test needs the base, because the pool is found by its number. A
        // fatal assertion cannot be used in a function that returns a value, so the failure is
        // added by hand and the caller has to check for null.
        if (depot == nullptr || depot->baseNumber < 1) {
            ADD_FAILURE() << "the depot founds no base";
            return nullptr;
        }
        Fill(depot->baseNumber, 1000, 1000, 1000);
        return depot;
    }
    // Sets the three amounts, whatever was there before. The assertion leaves this function and
    // not the calling test, so for a base without a pool the test goes on with a failure noted.
    static void Fill(int32_t base, int32_t cans, int32_t oil, int32_t aldurite) {
        ResourcePool* pool = PoolOfBase(base);
        ASSERT_NE(pool, nullptr);
        pool->cans = cans;
        pool->oil = oil;
        pool->aldurite = aldurite;
    }
    // A base without a pool reads as three zeros, so a comparison with the expected stores fails
    // instead of reading through a null pointer.
    static MaterialAmounts Stores(int32_t base) {
        const ResourcePool* pool = PoolOfBase(base);
        return pool != nullptr ? MaterialAmounts{pool->cans, pool->oil, pool->aldurite} : MaterialAmounts{};
    }
    // The number as the recorded calls write it, for building the expected text. The object must
    // not be null.
    static std::string Id(const tmapobject* object) { return std::to_string(object->id); }

    // The clock and the hooks are declared before the guards that refer to them. Members are
    // destroyed in reverse order, so the guards go first even if TearDown did not run to its end.
    platform::FakeClock clock{5000};
    ImmediateSimHooks simHooks;
    std::vector<std::string> messages;
    std::optional<platform::ScopedDevice<platform::Clock>> clockGuard;
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

// ---------------------------------------------------------------------------------------------------------------
// Production

TEST_F(ImmediateOrdersTest, AVehicleTakesItsPartsTimesPerUnitOfTheBuildingScaledByTheUpgrade) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    tbuilding* workshop = Building({1, tiny::NationA, 20, 18, 0}, tiny::Workshop);
    ASSERT_TRUE(factory && workshop);
    // The payment comes out of the pool of the producer's own base. Both producers must have
    // joined the depot's base, or the stores checked below would not be the ones that pay.
    ASSERT_EQ(factory->baseNumber, depot->baseNumber);
    ASSERT_EQ(workshop->baseNumber, depot->baseNumber);
    // The fields length, remote and computer are what is expected: the length of the production
    // and the two counters of the side afterwards.
    struct Case {
        const char* what;
        tbuilding* building;
        int32_t control;
        int32_t upgrade8;
        int32_t length;
        int32_t remote;
        int32_t computer;
    };
    // The parts add up to 10 + 5 + 5 + 20 = 40. A factory takes 40 x 20 = 800 and a workshop 40 x
    // 30 = 1200, each with 1 added after the scaling: at level 200 the 800 become 400 and the
    // length 401. A level of 0 is taken as no scaling, which also keeps it from being a divisor.
    const Case cases[] = {
        {"a factory: (10 + 5 + 5 + 20) x 20 + 1", factory, VehicleControl::Manual, 100, 801, 0, 0},
        {"a workshop: x 30", workshop, VehicleControl::Manual, 100, 1201, 0, 0},
        {"a remote product is counted", factory, VehicleControl::Remote, 100, 801, 1, 0},
        {"a computer product is counted", factory, VehicleControl::Computer, 100, 801, 0, 1},
        {"upgrade 8 at 200 halves the work", factory, VehicleControl::Manual, 200, 401, 0, 0},
        {"a rules set without upgrade 8 does not scale it", factory, VehicleControl::Manual, 0, 801, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        // The counters of remote and computer units add up, so they start from zero in each case.
        SideSummary[1] = {};
        Upgrades[8].level = {c.upgrade8, c.upgrade8, c.upgrade8, c.upgrade8};
        Fill(depot->baseNumber, 1000, 1000, 1000);
        tbuilding& b = *c.building;
        b.activity = actIdle;
        // A target left from something else. Production of a whole vehicle works for no waiting
        // bunker, so the target has to be cleared, which is checked below.
        b.actionTarget = depot;
        // The parts travel in two numbers: param1 is chassis + 256 x engine, param2 is control +
        // 256 x weapon. The order is added twice so that one is left over, which shows that a
        // single call uses up a single order.
        Add(b, 'j', tiny::SmallChassis + 256 * tiny::Combustion, c.control + 256 * tiny::Rifle);
        Add(b, 'j', tiny::SmallChassis + 256 * tiny::Combustion, c.control + 256 * tiny::Rifle);
        ExecuteHeadOrder(b);
        EXPECT_EQ(b.activity, actProduce);
        EXPECT_EQ(b.activityValue1, c.length);
        EXPECT_EQ(b.activityValue2, 1);
        EXPECT_EQ(b.actionTarget.get(), nullptr);
        EXPECT_EQ(Letters(b), "j");
        // The four parts are unpacked into research[1] to research[4] in the order chassis,
        // engine, control, weapon.
        EXPECT_EQ(b.research[1], tiny::SmallChassis);
        EXPECT_EQ(b.research[2], tiny::Combustion);
        EXPECT_EQ(b.research[3], c.control);
        EXPECT_EQ(b.research[4], tiny::Rifle);
        // The cost comes from the same function for the order and for the test, so this checks
        // that the price is taken once from the right pool, not what the price is. Aldurite must
        // stay at 1000.
        const MaterialAmounts cost = VehicleCost(tiny::SmallChassis, tiny::Combustion, c.control, tiny::Rifle);
        EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000 - cost.cans, 1000 - cost.oil, 1000}));
        // Event 6 carries the building's id and then chassis, engine, control and weapon, here 1,
        // 1, the control of the case and 2.
        EXPECT_EQ(Events(), std::vector<std::string>{"RaiseScriptEvent(6, " + Id(&b) + ", 1, 1, " +
                                                     std::to_string(c.control) + ", 2)"});
        EXPECT_EQ(SideSummary[1].remoteUnits, c.remote);
        EXPECT_EQ(SideSummary[1].computerUnits, c.computer);
        EXPECT_TRUE(messages.empty());
        // The second order is still queued. Left there, it would be the head order the next time a
        // case uses the same building.
        ClearOrders(&b);
    }
}

// A bunker orders its weapon from a factory, which makes it alone and keeps the bunker as what it works for.
TEST_F(ImmediateOrdersTest, ABunkersWeaponIsMadeAloneForTheWaitingBunker) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    tbuilding* bunker = Building({1, tiny::NationA, 14, 14, 0}, tiny::Bunker);
    ASSERT_TRUE(factory && bunker);
    // A weapon alone leaves the other parts at 0: param2 is 256 x the weapon with control 0, and
    // param1 is 0. The target names the factory that is to make it.
    OrderNode* w = Add(*bunker, 'W', 0, 256 * tiny::Rifle);
    w->target = factory;
    // Set here so that the check of the factory's flag further down shows that it is handed on
    // with the order.
    bunker->planFlag = true;
    ExecuteHeadOrder(*bunker);
    EXPECT_EQ(bunker->orders, nullptr);
    // Both ends now point at each other: the bunker waits with the factory as its target, and the
    // factory's new 'j' has the bunker as its target, which is how the weapon finds its way back.
    EXPECT_EQ(bunker->activity, actAwaitWeapon);
    EXPECT_EQ(bunker->activityValue1, 35);
    EXPECT_EQ(bunker->activityValue2, 1);
    EXPECT_TRUE(bunker->activityFlag);
    EXPECT_EQ(bunker->actionTarget.get(), factory);
    ASSERT_EQ(Letters(*factory), "j");
    EXPECT_EQ(factory->orders->param2, 256 * tiny::Rifle);
    EXPECT_EQ(factory->orders->target.get(), bunker);
    EXPECT_TRUE(factory->planFlag);

    // Even a repeating order is done with.
    factory->orders->repeat = true;
    ExecuteHeadOrder(*factory);
    EXPECT_EQ(factory->activity, actProduce);
    // Only the rifle's time of 20 counts: 20 x 20 + 1 = 401. Chassis, engine and control are 0 and
    // add nothing.
    EXPECT_EQ(factory->activityValue1, 20 * 20 + 1);
    EXPECT_EQ(factory->activityValue2, 1);
    EXPECT_EQ(factory->actionTarget.get(), bunker);
    EXPECT_EQ(factory->orders, nullptr);
    const MaterialAmounts cost = VehicleCost(0, 0, 0, tiny::Rifle);
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000 - cost.cans, 1000 - cost.oil, 1000}));
    // The three missing parts are passed on as zeros in the event.
    EXPECT_EQ(Events(), std::vector<std::string>{"RaiseScriptEvent(6, " + Id(factory) + ", 0, 0, 0, 2)"});

    // Unpaid, the weapon is given up at once with the hint and the message.
    factory->activity = actIdle;
    Fill(depot->baseNumber, 0, 0, 0);
    Add(*factory, 'j', 0, 256 * tiny::Rifle)->target = bunker;
    ClearRecords();
    ExecuteHeadOrder(*factory);
    // A weapon alone is not kept for another try, unlike a whole vehicle, whose order stays at the
    // head and is tried again.
    EXPECT_EQ(factory->orders, nullptr);
    EXPECT_EQ(factory->activity, actIdle);
    EXPECT_EQ(Hints(), std::vector<std::string>{"AddHint(\"no means\", 10000, 2, " + Id(factory) + ", -1)"});
    EXPECT_EQ(messages, std::vector<std::string>{"no means 3000"});
    // The clock stands at 5000 and the alert lasts 1000 ms.
    EXPECT_EQ(factory->alertUntilMs, 6000);

    // Without a factory: message 455.
    tbuilding* lone = Building({1, tiny::NationA, 36, 26, 0}, tiny::Bunker);
    ASSERT_NE(lone, nullptr);
    // This bunker stands outside the depot's base, and its order has no target either, so there is
    // no factory to ask and none to be found through the base.
    ASSERT_EQ(lone->baseNumber, 0);
    ClearRecords();
    Add(*lone, 'W', 0, 256 * tiny::Rifle);
    ExecuteHeadOrder(*lone);
    EXPECT_EQ(lone->orders, nullptr);
    EXPECT_EQ(lone->activity, actIdle);
    EXPECT_EQ(messages, std::vector<std::string>{"no means 3000"});
}

// A vehicle the base cannot pay waits in activity 60 and tries again when it ends; only the first failure is told.
TEST_F(ImmediateOrdersTest, AnUnpaidVehicleIsToldOnceAndRetriedEvery35Ticks) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    ASSERT_NE(factory, nullptr);
    // Run once with the vehicle as the last order and once with an 'S' behind it. The order behind
    // changes the time of the hint from 10000 to 20000, nothing else.
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more);
        ClearRecords();
        // The factory is used for both rounds, and the first one leaves it producing, so its queue
        // and its activity are cleared before the pool is emptied.
        ClearOrders(factory);
        factory->activity = actIdle;
        Fill(depot->baseNumber, 0, 0, 0);
        const int32_t product2 = VehicleControl::Manual + 256 * tiny::Rifle;
        Add(*factory, 'j', tiny::SmallChassis + 256 * tiny::Combustion, product2);
        if (more) Add(*factory, 'S');
        // The tick that starts the wait (at counter 1) also takes its first step, so each try ends the tick at 2:
        // the 35 ticks of the wait begin with one already counted.
        std::vector<int32_t> tries;
        // 110 ticks hold four tries; a fifth would come at tick 137.
        for (int32_t t = 1; t <= 110; ++t) {
            RunTicks(1);
            if (factory->activity == actWaitMaterial && factory->activityValue2 == 2) tries.push_back(t);
        }
        // The counter starts at 1 and the wait ends at 35, so two tries lie 34 ticks apart: 1, 35,
        // 69, 103.
        EXPECT_EQ(tries, (std::vector<int32_t>{1, 35, 69, 103}));
        EXPECT_EQ(factory->activityValue1, 35);
        EXPECT_TRUE(factory->activityFlag);
        ASSERT_NE(factory->orders, nullptr);
        EXPECT_EQ(factory->orders->letter, 'j');
        // The failed try leaves a 1 in the order's x, and the order stays at the head. After four
        // tries there is still one hint and one message, as the two lists below show.
        EXPECT_EQ(factory->orders->x, 1);
        const std::string hint = more ? "20000" : "10000";
        EXPECT_EQ(Hints(), std::vector<std::string>{"AddHint(\"no means\", " + hint + ", 2, " + Id(factory) + ", -1)"});
        EXPECT_EQ(messages, std::vector<std::string>{"no means 3000"});
        // Once the base can pay, the vehicle is made and the next failure is told again.
        Fill(depot->baseNumber, 1000, 1000, 1000);
        // Forty ticks are longer than one wait of 34, so at least one new try finds the pool
        // filled. They are far fewer than the 801 of the production, which is thus still running
        // when it is checked.
        RunTicks(40);
        EXPECT_EQ(factory->activity, actProduce);
        EXPECT_EQ(Letters(*factory), more ? "S" : "");
    }
}

// The limits of computer and remote control hold only in a multiplayer game of a standalone mission.
TEST_F(ImmediateOrdersTest, ASideAtItsControlLimitIsToldTheLimit) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    ASSERT_NE(factory, nullptr);
    // Both flags are needed for the limits to be looked at; with one of them missing the cases
    // below would simply produce.
    MultiplayerGame = true;
    StandaloneMission = true;
    // The field topTech is the technology that raises the limit to its last level, 59 for computer
    // control and 62 for remote control; 0 leaves both unresearched.
    struct Case {
        const char* what;
        int32_t control;
        int32_t topTech;  // researched: the last level of the limit
        int32_t units;
        std::string text;  // empty: produced
    };
    // The limit is 6, and 15 once the technology is researched. A side that has reached the number
    // is refused, one below it is not: 6 units are told the limit while 5 go on to production.
    const Case cases[] = {
        {"computer control at 6", VehicleControl::Computer, 0, 6, "computer 6"},
        {"computer control below 6", VehicleControl::Computer, 0, 5, ""},
        {"computer control at its last level", VehicleControl::Computer, 59, 15, "computer at last 15"},
        {"remote control at 6", VehicleControl::Remote, 0, 6, "remote 6"},
        {"remote control at its last level", VehicleControl::Remote, 62, 15, "remote at last 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        ClearOrders(factory);
        factory->activity = actIdle;
        // Both technologies are written in each case, set or cleared, so that the last level of an
        // earlier case does not raise the limit of a later one.
        for (int32_t t : {59, 62}) SideTechState[t][1].researched = c.topTech == t ? 1 : 0;
        SideSummary[1] = {};
        (c.control == VehicleControl::Computer ? SideSummary[1].computerUnits : SideSummary[1].remoteUnits) = c.units;
        Add(*factory, 'j', tiny::SmallChassis + 256 * tiny::Combustion, c.control + 256 * tiny::Rifle);
        ExecuteHeadOrder(*factory);
        // At the limit the order is dropped and not kept for another try, as it would be if only
        // the means were lacking.
        EXPECT_EQ(factory->orders, nullptr);
        if (c.text.empty()) {
            EXPECT_EQ(factory->activity, actProduce);
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_EQ(factory->activity, actIdle);
        EXPECT_EQ(Hints(), std::vector<std::string>{"AddHint(\"" + c.text + "\", 10000, 2, " + Id(factory) + ", -1)"});
        // The limit is shown for 5000 ms, the lack of means for 3000, so the time tells the two
        // refusals apart as well.
        EXPECT_EQ(messages, std::vector<std::string>{c.text + " 5000"});
        // Without the event there was no start of production, and the refusal came before it.
        EXPECT_TRUE(Events().empty());
    }
    // Another side's limit is only told to its own player.
    PlayerSide = 2;
    ClearRecords();
    // The last case above left technology 62 researched, so 15 remote units are still exactly at
    // the limit. The order ends as before; with the player on side 2 nothing is told.
    SideSummary[1].remoteUnits = 15;
    Add(*factory, 'j', tiny::SmallChassis + 256 * tiny::Combustion, VehicleControl::Remote + 256 * tiny::Rifle);
    ExecuteHeadOrder(*factory);
    EXPECT_EQ(factory->orders, nullptr);
    EXPECT_TRUE(Hints().empty());
    EXPECT_TRUE(messages.empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Bunkers, turrets, upgrades and research

// Type 6 of nation 1: a turret (kind 33) with the bunker's footprint and a TIME of 200.
void AddTurretType() {
    // Starts from a full copy of the bunker's entry, so footprint and nation match and only kind,
    // time and cans differ. The entry stays in the global table until TearDown loads the tiny
    // rules again.
    DefBuildings.building[6] = DefBuildings.building[tiny::Bunker];
    DefBuildings.building[6].kind = BuildingKind::Turret;
    DefBuildings.building[6].buildTime = 200;
    DefBuildings.building[6].cansCost = 30;
}

// The bunker's refund (half of its 24 cans) pays a part of the new type; the rest comes from the base.
TEST_F(ImmediateOrdersTest, ABunkerBecomesABunkerOrATurretPaidPartlyByItsRefund) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    AddTurretType();
    struct Case {
        const char* what;
        uint8_t letter;
        int32_t upgrade6;
        int32_t cans;  // in the pool before
        int32_t type;
        int32_t length;
        int32_t cansAfter;
    };
    // The refund of 12 is taken off the price first: the bunker costs the pool 24 - 12 = 12 and
    // leaves 988, the turret 30 - 12 = 18 and leaves 982. The length is the type's time x 20 x 100
    // / upgrade 6, so 310 at level 50 gives 310 x 40. The last case has exactly the 12 cans that
    // are needed.
    const Case cases[] = {
        {"2: 24 cans, 12 from the refund", '2', 100, 1000, tiny::Bunker, 310 * 20, 988},
        {"3: 30 cans, 12 from the refund", '3', 100, 1000, 6, 200 * 20, 982},
        {"upgrade 6 at 50 doubles the work", '2', 50, 1000, tiny::Bunker, 310 * 40, 988},
        {"the refund and 12 cans pay the bunker exactly", '2', 100, 12, tiny::Bunker, 310 * 20, 0},
    };
    // Each case changes its bunker for good, so each gets a new one, three hexes further along.
    int32_t x = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        Upgrades[6].level = {c.upgrade6, c.upgrade6, c.upgrade6, c.upgrade6};
        Fill(depot->baseNumber, c.cans, 0, 0);
        tbuilding* b = Building({1, tiny::NationA, x, 16, 0}, tiny::Bunker);
        x += 3;
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->baseNumber, depot->baseNumber);
        // The weapon has to outlast the rebuilding: the order moves it from turretWeapon to
        // activityParam3 and leaves the turret empty, as checked below.
        b->turretWeapon = tiny::Rifle;
        Add(*b, c.letter);
        ExecuteHeadOrder(*b);
        EXPECT_EQ(b->orders, nullptr);
        EXPECT_EQ(b->buildingType, c.type);
        EXPECT_EQ(b->activity, actUnderConstruction);
        EXPECT_EQ(b->activityValue1, c.length);
        EXPECT_EQ(b->activityValue2, 1);
        EXPECT_TRUE(b->activityFlag);
        EXPECT_EQ(b->state, TrafficState::Standing);
        // The rebuilt building begins with a single life of a maximum of one, like something that
        // is yet to be built.
        EXPECT_EQ(b->lives, 1);
        EXPECT_EQ(b->maxLives, 1);
        EXPECT_EQ(b->activityParam3, tiny::Rifle);  // the weapon it gets back
        EXPECT_EQ(b->turretWeapon, 0);
        EXPECT_EQ(Stores(depot->baseNumber).cans, c.cansAfter);
        // The list holds exactly one refresh, so the base panel is told of the change and no
        // special sound is played.
        EXPECT_EQ(simHooks.calls, std::vector<std::string>{"RequestPanelRefresh(Base)"});
        EXPECT_TRUE(messages.empty());
    }
    // An empty text means that the grid agrees with the objects. Changing the type of a building
    // that stands on the map must leave its hexes entered correctly.
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// Three reasons to refuse, one after the other on the same bunker: no such type, the limit of
// computer control, too few cans. In each the order ends, and type and pool stay as they were;
// what differs is what the player is told.
TEST_F(ImmediateOrdersTest, ABunkerThatCannotChangeKeepsItsTypeAndPaysNothing) {
    tbuilding* depot = DepotWithBase();
    ASSERT_NE(depot, nullptr);
    tbuilding* b = Building({1, tiny::NationA, 14, 16, 0}, tiny::Bunker);
    ASSERT_NE(b, nullptr);
    // The nation has no turret type: nothing is paid.
    Add(*b, '3');
    ExecuteHeadOrder(*b);
    EXPECT_EQ(b->orders, nullptr);
    EXPECT_EQ(b->buildingType, tiny::Bunker);
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000, 1000, 1000}));
    EXPECT_TRUE(messages.empty());

    // At the computer-control limit, which turrets count against.
    AddTurretType();
    MultiplayerGame = true;
    StandaloneMission = true;
    // Six is the limit without technology 59, so the turret is refused by the count although its
    // type now exists and the pool is full.
    SideSummary[1].computerUnits = 6;
    Add(*b, '3');
    ExecuteHeadOrder(*b);
    EXPECT_EQ(b->orders, nullptr);
    EXPECT_EQ(b->buildingType, tiny::Bunker);
    EXPECT_EQ(Hints(), std::vector<std::string>{"AddHint(\"computer 6\", 10000, 2, " + Id(b) + ", -1)"});
    EXPECT_EQ(messages, std::vector<std::string>{"computer 6 5000"});
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000, 1000, 1000}));

    // The refund and the pool together fall short: message 455 and the alert, no hint.
    ClearRecords();
    // One can too few: the refund of 12 and the 11 in the pool make 23, and the bunker costs 24.
    Fill(depot->baseNumber, 11, 0, 0);
    Add(*b, '2');
    ExecuteHeadOrder(*b);
    EXPECT_EQ(b->orders, nullptr);
    EXPECT_EQ(b->activity, actIdle);
    EXPECT_EQ(Stores(depot->baseNumber).cans, 11);
    EXPECT_EQ(messages, std::vector<std::string>{"no means 3000"});
    EXPECT_TRUE(Hints().empty());
    EXPECT_EQ(b->alertUntilMs, 6000);
}

// With occupants the first is sent out, once, and the order waits for the building to be empty.
TEST_F(ImmediateOrdersTest, AnOccupiedBunkerSendsItsFirstOccupantOutAndWaits) {
    tbuilding* depot = DepotWithBase();
    tbuilding* b = Building({1, tiny::NationA, 14, 16, 0}, tiny::Bunker);
    tclovek* first = Human({1, tiny::NationA, 20, 20, 0}, tiny::Soldier);
    tclovek* second = Human({1, tiny::NationA, 22, 20, 0}, tiny::Soldier);
    ASSERT_TRUE(depot && b && first && second);
    for (tclovek* h : {first, second}) {
        // Puts the soldiers inside by hand. Each is taken off the map before it gets its
        // container, so the grid does not keep an entry for somebody who is indoors.
        RemoveObjectFromMap(*h, false);
        h->placed = false;
        h->container = b;
        // The list of occupants is counted from 1, so the count goes up before it is used as the
        // index.
        b->occupants[++b->occupantCount] = h;
    }
    // Gives the first occupant an order of its own, which shows that the 'u' is put in front of it
    // and does not replace it.
    Add(*first, 'M');
    Add(*b, '2');
    ExecuteHeadOrder(*b);
    // The second call meets the same waiting order again. The first occupant already has its 'u',
    // so it must not get another, and its queue stays "uM".
    ExecuteImmediateOrder(*b);
    EXPECT_EQ(Letters(*b), "2");
    EXPECT_EQ(Letters(*first), "uM");
    EXPECT_EQ(Letters(*second), "");
    EXPECT_EQ(b->buildingType, tiny::Bunker);
    EXPECT_EQ(Stores(depot->baseNumber).cans, 1000);
    // 'u' sends every occupant out that is not on its way already.
    ClearOrders(b);
    Add(*b, 'u');
    ExecuteImmediateOrder(*b);
    EXPECT_EQ(b->orders, nullptr);
    EXPECT_EQ(Letters(*first), "uM");
    // The first occupant keeps its single 'u'; the second, which had no order, gets one now.
    EXPECT_EQ(Letters(*second), "u");
    // The soldiers were put inside by hand, so both sides of the link are also undone by hand: the
    // containers here and the count of the building below.
    for (tclovek* h : {first, second}) h->container = nullptr;
    b->occupantCount = 0;
}

// Three rounds on one workshop: a type without an upgrade, a pool one can short, and a pool that
// pays exactly. The first two leave it a workshop with its stores untouched.
TEST_F(ImmediateOrdersTest, AnUpgradeIsPaidFromTheBaseAndBuiltWithoutTheUpgradeValue) {
    tbuilding* depot = DepotWithBase();
    tbuilding* workshop = Building({1, tiny::NationA, 20, 16, 0}, tiny::Workshop);
    ASSERT_TRUE(depot && workshop);
    // Without UPGRADED_TO the order is done with.
    Add(*workshop, 'b');
    ExecuteHeadOrder(*workshop);
    EXPECT_EQ(workshop->orders, nullptr);
    EXPECT_EQ(workshop->buildingType, tiny::Workshop);
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000, 1000, 1000}));

    // A workshop that upgrades to a factory (45 cans, 15 oil, TIME 590); upgrade 6 would halve the time.
    DefBuildings.building[tiny::Workshop].upgradedTo = BuildingKind::Factory;
    // At 200 the length would be 590 x 10 if this order looked at upgrade 6. The check of 590 x 20
    // below shows that it does not, unlike the rebuilding of a bunker.
    Upgrades[6].level = {200, 200, 200, 200};
    // One can short of the 45; the oil is plentiful, so a single lacking material is enough to
    // refuse.
    Fill(depot->baseNumber, 44, 1000, 0);
    Add(*workshop, 'b');
    ExecuteHeadOrder(*workshop);
    EXPECT_EQ(workshop->orders, nullptr);
    EXPECT_EQ(workshop->buildingType, tiny::Workshop);
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{44, 1000, 0}));
    EXPECT_EQ(Hints(), std::vector<std::string>{"AddHint(\"no means\", 10000, 2, " + Id(workshop) + ", -1)"});
    EXPECT_EQ(messages, std::vector<std::string>{"no means 3000"});
    EXPECT_EQ(workshop->alertUntilMs, 6000);

    ClearRecords();
    Fill(depot->baseNumber, 45, 1000, 0);
    // Cleared first, so that a true afterwards can only come from the order.
    ObjectsChanged = false;
    // A leftover value. A bunker being rebuilt keeps its weapon in this field, so an upgrade has
    // to clear it.
    workshop->activityParam3 = 9;
    Add(*workshop, 'b');
    ExecuteHeadOrder(*workshop);
    EXPECT_EQ(workshop->orders, nullptr);
    EXPECT_EQ(workshop->buildingType, tiny::Factory);
    EXPECT_EQ(workshop->activity, actUnderConstruction);
    EXPECT_EQ(workshop->activityValue1, 590 * 20);
    // The counter starts at 0 here, while the rebuilding of a bunker starts it at 1.
    EXPECT_EQ(workshop->activityValue2, 0);
    EXPECT_EQ(workshop->activityParam3, 0);
    EXPECT_TRUE(workshop->activityFlag);
    EXPECT_TRUE(workshop->changed);
    EXPECT_TRUE(ObjectsChanged);
    EXPECT_EQ(workshop->state, TrafficState::Standing);
    // 45 - 45 = 0 cans and 1000 - 15 = 985 oil. There is no refund for the old building as there
    // is for a bunker.
    EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{0, 985, 0}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// A lab pays for the part it gains (the type of kind param1), not for the lab it becomes.
TEST_F(ImmediateOrdersTest, ALabUpgradePaysForItsNewPart) {
    tbuilding* depot = DepotWithBase();
    tbuilding* lab = Building({1, tiny::NationA, 20, 16, 0}, tiny::Lab);
    ASSERT_TRUE(depot && lab);
    ASSERT_TRUE(lab->isLab);
    DefBuildings.building[tiny::Lab].upgradedTo = BuildingKind::LabHalf;
    // Type 6 is what the lab becomes and type 7 is the part it gains. The two are kept apart so
    // that their prices can differ, and the stores then show which of them was paid.
    DefBuildings.building[6] = DefBuildings.building[tiny::Lab];
    DefBuildings.building[6].kind = BuildingKind::LabHalf;
    DefBuildings.building[6].upgradedTo = -1;
    DefBuildings.building[6].buildTime = 100;
    DefBuildings.building[7] = DefBuildings.building[tiny::Lab];
    DefBuildings.building[7].kind = 10;
    DefBuildings.building[7].cansCost = 20;
    Fill(depot->baseNumber, 25, 0, 0);
    // The param1 is a kind, not a type: the order has to find the nation's type of kind 10, which
    // is type 7.
    Add(*lab, 'b', 10);
    ExecuteHeadOrder(*lab);
    EXPECT_EQ(lab->orders, nullptr);
    EXPECT_EQ(lab->buildingType, 6);
    // The lab remembers the type of its part, 7, and not the kind 10 that the order named.
    EXPECT_EQ(lab->labPartA, 7);
    // The time is that of the building it becomes, 100 x 20, though the price is that of the part.
    EXPECT_EQ(lab->activityValue1, 100 * 20);
    // 25 - 20 = 5: the part's 20 cans are paid and nothing for type 6.
    EXPECT_EQ(Stores(depot->baseNumber).cans, 5);
    // A part kind the nation lacks: no payment, no upgrade.
    lab->activity = actIdle;
    // Gives the half lab a further step, so that the refusal below comes from the missing part and
    // not from the lack of an upgrade.
    DefBuildings.building[6].upgradedTo = 8;
    Add(*lab, 'b', 11);
    ExecuteHeadOrder(*lab);
    EXPECT_EQ(lab->orders, nullptr);
    EXPECT_EQ(lab->buildingType, 6);
    EXPECT_EQ(Stores(depot->baseNumber).cans, 5);
    EXPECT_TRUE(messages.empty());
}

// Tiny rules: technology 1 (lab kind 9, no prerequisites, time 130), 2 (kind 9, needs 1) and 3 (kind 10, needs 1).
TEST_F(ImmediateOrdersTest, ResearchStartsWhereTheLabAndThePrerequisitesAllowIt) {
    tbuilding* depot = DepotWithBase();
    tbuilding* lab = Building({1, tiny::NationA, 20, 16, 0}, tiny::Lab);
    ASSERT_TRUE(depot && lab);
    // A type of kind 10 that is never built here; it serves as the part that lets the lab research
    // technologies of that kind.
    DefBuildings.building[7] = DefBuildings.building[tiny::Lab];
    DefBuildings.building[7].kind = 10;
    struct Case {
        const char* what;
        int32_t tech;
        bool hasFirst;  // technology 1 researched
        int32_t part;   // lab part A's type
        int32_t stored;
        int32_t counter;  // 0: no research
    };
    // The counter goes on from the stored progress, but starts at 1 if nothing is stored: 0 gives
    // 1, 77 stays 77. A counter of 0 marks the cases in which research must not begin. Technology
    // 3 needs both technology 1 and a lab part of kind 10.
    const Case cases[] = {
        {"a first technology from the start", 1, false, 0, 0, 1},
        {"its stored progress resumes", 1, false, 0, 77, 77},
        {"a prerequisite missing", 2, false, 0, 0, 0},
        {"the prerequisite researched", 2, true, 0, 40, 40},
        {"a lab kind the lab lacks", 3, true, 0, 0, 0},
        {"the kind of the lab's part", 3, true, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        // The same lab serves each case, so what the last one set is cleared; otherwise a refused
        // case would still show the research of the one before.
        lab->activity = actIdle;
        lab->researchTech = 0;
        lab->changed = false;
        lab->labPartA = static_cast<uint8_t>(c.part);
        // The table is indexed by technology first and by side second.
        SideTechState[1][1].researched = c.hasFirst ? 1 : 0;
        SideTechState[c.tech][1].progress = c.stored;
        Add(*lab, 'i', c.tech);
        ExecuteHeadOrder(*lab);
        EXPECT_EQ(lab->orders, nullptr);
        // A refused order ends without a message and without marking the lab as changed.
        if (c.counter == 0) {
            EXPECT_EQ(lab->activity, actIdle);
            EXPECT_FALSE(lab->changed);
            EXPECT_TRUE(Events().empty());
            continue;
        }
        EXPECT_EQ(lab->activity, actResearch);
        EXPECT_EQ(lab->researchTech, c.tech);
        // The length is the technology's time x 50, for technology 1 thus 130 x 50 = 6500. A
        // stored progress does not shorten it, as the counter simply starts further on.
        EXPECT_EQ(lab->activityValue1, DefTechnologies[static_cast<size_t>(c.tech)].researchTime * 50);
        EXPECT_EQ(lab->activityValue2, c.counter);
        // The starting value is written back, so a technology that had 0 now stands at 1.
        EXPECT_EQ(SideTechState[c.tech][1].progress, c.counter);
        EXPECT_TRUE(lab->activityFlag);
        EXPECT_TRUE(lab->changed);
        EXPECT_EQ(Events(),
                  std::vector<std::string>{"RaiseScriptEvent(57, " + std::to_string(c.tech) + ", " + Id(lab) + ")"});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Waits, animations and turns

TEST_F(ImmediateOrdersTest, AWaitAndAnAnimationLastTheirTicks) {
    struct Case {
        const char* what;
        uint8_t letter;
        int32_t param1;
        ActivityCode activity;
        int32_t ticks;
    };
    // For 'S' a param1 of 0 or below becomes 35 ticks, any other tried here is taken as it is. For
    // '-' param1 is the number of an animation, and its length comes from that animation.
    const Case cases[] = {
        {"S with 0 waits 35", 'S', 0, actWait, 35},       {"S below 0 too", 'S', -4, actWait, 35},
        {"S with 100 waits 100", 'S', 100, actWait, 100}, {"animation 9 lasts 65", '-', 9, actAnimate, 65},
        {"animation 33 lasts 5", '-', 33, actAnimate, 5}, {"animation 1 lasts 1", '-', 1, actAnimate, 1},
    };
    int32_t x = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tclovek* h = Human({1, tiny::NationA, x, 8, 0}, tiny::Soldier);
        x += 3;
        ASSERT_NE(h, nullptr);
        Add(*h, c.letter, c.param1);
        int32_t started = 0;
        int32_t ended = 0;
        // 120 ticks are enough for the longest case, the wait of 100, with room for the tick in
        // which it starts.
        for (int32_t t = 1; t <= 120 && ended == 0; ++t) {
            RunTicks(1);
            // Notes the first tick that ends in the activity and the first one after it that ends
            // idle. Their difference is the length, whichever tick took the order up.
            if (started == 0 && h->activity == c.activity) {
                started = t;
                EXPECT_EQ(h->orders, nullptr);
                if (c.letter == '-') {
                    // The unit's phase holds the number of the animation while it plays.
                    EXPECT_EQ(h->phase, static_cast<uint32_t>(c.param1));
                    EXPECT_TRUE(h->activityFlag);
                }
            }
            if (started != 0 && h->activity == actIdle) ended = t;
        }
        // A case that never starts gives 0 and one that never ends gives a negative number, so
        // both fail here.
        EXPECT_EQ(ended - started, c.ticks);
    }
}

// The turn of 'R': to the target's hex (or the order's), kept as the last order so that the unit keeps facing a
// target that moves, and done with once another order follows.
TEST_F(ImmediateOrdersTest, ATurnAsTheLastOrderKeepsFacingTheTarget) {
    tclovek* h = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tclovek* target = Human({2, tiny::NationB, 15, 10, 0}, tiny::Soldier);
    ASSERT_TRUE(h && target);
    Add(*h, 'R')->target = target;
    RunTicks(1);
    EXPECT_EQ(h->dir, HexDirection(10, 10, 15, 10));
    EXPECT_EQ(Letters(*h), "R");
    // The same order turns the unit again each tick, which is what keeping it as the last order is
    // for.
    for (const HexPos to : {HexPos{10, 16}, HexPos{5, 4}, HexPos{4, 10}}) {
        // The target is taken off the grid before its hex changes and put back after, since the
        // grid is kept by the hex the unit has at that moment.
        RemoveObjectFromMap(*target, false);
        target->x = to.x;
        target->y = to.y;
        PlaceObjectOnMap(*target, false);
        RunTicks(1);
        EXPECT_EQ(h->dir, HexDirection(10, 10, to.x, to.y)) << to.x << "," << to.y;
        EXPECT_EQ(Letters(*h), "R");
    }
    // Followed by another order it turns once and is done with.
    OrderNode* turn = h->orders;
    // Without a target the order's own hex counts, so x and y are set along with it.
    turn->target = nullptr;
    turn->x = 16;
    turn->y = 10;
    Add(*h, 'M', 30, 10);
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->dir, HexDirection(10, 10, 16, 10));
    // One call does the turn and ends it; the move behind it is still waiting and has not begun.
    EXPECT_EQ(Letters(*h), "M");
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");

    // A lying soldier whose body would not fit turned keeps its facing.
    tclovek* lying = Human({1, tiny::NationA, 20, 12, 0}, tiny::Soldier);
    ASSERT_NE(lying, nullptr);
    // Off the map while size and posture change. A lying soldier covers two hexes, so it must be
    // placed again with the new size for the grid to hold both.
    RemoveObjectFromMap(*lying, false);
    lying->unitSize = 2;
    lying->crawl = true;
    PlaceObjectOnMap(*lying, false);
    const int32_t wanted = HexDirection(20, 12, 26, 12);
    // The body lies behind the head, so turned towards (26, 12) its second hex would be the
    // neighbour opposite to that facing. A wall goes there.
    const HexPos tail = StepHex({20, 12}, wanted + 3);
    fixtures::PutWall(HexRect{tail.x, tail.y, tail.x, tail.y});
    OrderNode* blocked = Add(*lying, 'R');
    blocked->x = 26;
    blocked->y = 12;
    // Something behind the turn, so that the order would end by itself if it could turn; the test
    // then shows that it also ends when it cannot, with the facing still at 0.
    Add(*lying, 'S');
    ExecuteHeadOrder(*lying);
    EXPECT_EQ(lying->dir, 0);
    EXPECT_EQ(Letters(*lying), "S");
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Lying down and standing up

// A soldier facing direction 1 whose only free neighbour lies k steps round from its facing: the hexes ahead and
// to either side of it, it moves into head first; any other, it lies down where it stands with its body on it.
TEST_F(ImmediateOrdersTest, ASoldierLiesDownTowardsItsOnlyFreeNeighbour) {
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Each soldier gets its own spot five hexes on, so the walls around one do not touch the
        // neighbours of the next.
        const HexPos at{6 + 5 * k, 8};
        for (int32_t d = 0; d < 6; ++d) {
            // Of the six neighbours, the one k steps round from facing 1 stays open; for k = 5
            // that is direction 0.
            if (d == (1 + k) % 6) continue;
            const HexPos w = StepHex(at, d);
            fixtures::PutWall(HexRect{w.x, w.y, w.x, w.y});
        }
        tclovek* h = Human({1, tiny::NationA, at.x, at.y, 1}, tiny::Soldier);
        ASSERT_NE(h, nullptr);
        // A post far from the soldier, so that it is plain whether the order moved it.
        h->postX = 1;
        h->postY = 1;
        h->planFlag = true;
        Add(*h, 'c');
        // Set again after the order was added, so that what the step sees does not depend on what
        // adding an order does to the flag.
        h->planFlag = true;
        ExecuteHeadOrder(*h);
        const int32_t free = (1 + k) % 6;
        // Straight ahead or one step to either side; 5 steps round is the same as one step back.
        const bool ahead = k == 0 || k == 1 || k == 5;
        EXPECT_EQ(h->orders, nullptr);
        EXPECT_EQ(h->activity, actLieDown);
        EXPECT_EQ(h->activityValue1, 10);
        EXPECT_EQ(h->activityValue2, 0);
        EXPECT_TRUE(h->activityFlag);
        EXPECT_TRUE(h->crawl);
        EXPECT_EQ(h->unitSize, 2);
        const HexPos now = ahead ? StepHex(at, free) : at;
        EXPECT_EQ((HexPos{h->x, h->y}), now);
        // If it stays where it is, the head points away from the free hex so that the body can lie
        // on it. For k = 2 the free direction is 3 and the soldier faces 0.
        EXPECT_EQ(h->dir, ahead ? free : (free + 3) % 6);
        // A direction of 6 stands for no movement, outside the real ones from 0 to 5.
        EXPECT_EQ(h->moveDir, ahead ? free : 6);
        // The post follows an order of the player's.
        EXPECT_EQ((HexPos{h->postX, h->postY}), ahead ? now : (HexPos{1, 1}));
        // The body lists the head's hex first. After a move the body lies on the hex the soldier
        // left, otherwise on the free neighbour.
        const std::vector<HexPos> body = ObjectBodyHexes(*h);
        EXPECT_EQ(body, (std::vector<HexPos>{now, ahead ? at : StepHex(at, free)}));
    }
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// Goes through the posture both ways: no room to lie down, lying down, a second 'c' that has
// nothing to do, standing up, and a 'w' that has nothing to do.
TEST_F(ImmediateOrdersTest, ASoldierWithoutRoomWaitsAndACrawlingOneStandsUp) {
    const HexPos at{20, 20};
    for (int32_t d = 0; d < 6; ++d) {
        const HexPos w = StepHex(at, d);
        fixtures::PutWall(HexRect{w.x, w.y, w.x, w.y});
    }
    tclovek* boxed = Human({1, tiny::NationA, at.x, at.y, 2}, tiny::Soldier);
    ASSERT_NE(boxed, nullptr);
    Add(*boxed, 'c');
    ExecuteHeadOrder(*boxed);
    // The order is kept, so the soldier tries again once its wait of 6 ticks is over.
    EXPECT_EQ(Letters(*boxed), "c");
    EXPECT_EQ(boxed->activity, actWait);
    EXPECT_EQ(boxed->activityValue1, 6);
    EXPECT_FALSE(boxed->crawl);

    // Down without the player's order: the post stays. Lying already, another 'c' is done with.
    tclovek* h = Human({1, tiny::NationA, 14, 20, 1}, tiny::Soldier);
    ASSERT_NE(h, nullptr);
    h->postX = 3;
    h->postY = 3;
    Add(*h, 'c');
    ExecuteHeadOrder(*h);
    ASSERT_TRUE(h->crawl);
    // All neighbours are free here, so it crawls straight ahead in direction 1, from (14, 20) to
    // (15, 20).
    EXPECT_EQ((HexPos{h->x, h->y}), (HexPos{15, 20}));
    EXPECT_EQ((HexPos{h->postX, h->postY}), (HexPos{3, 3}));
    // Longer than the 10 ticks of lying down, so that the next order meets an idle soldier.
    RunTicks(12);
    ASSERT_EQ(h->activity, actIdle);
    Add(*h, 'c');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actIdle);

    // 'w': up again, back onto the hex its body lay on.
    Add(*h, 'w');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actStandUp);
    EXPECT_EQ(h->activityValue1, 15);
    EXPECT_EQ(h->activityValue2, 0);
    // Direction 4 is the opposite of its facing 1: it goes back to where its body lies.
    EXPECT_EQ(h->moveDir, 4);
    // One tick more than the 15 of standing up, after which size, posture and hex are those of a
    // standing soldier again.
    RunTicks(16);
    EXPECT_FALSE(h->crawl);
    EXPECT_EQ(h->unitSize, 1);
    EXPECT_EQ((HexPos{h->x, h->y}), (HexPos{14, 20}));
    // Standing, 'w' is done with.
    Add(*h, 'w');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actIdle);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Getting out

TEST_F(ImmediateOrdersTest, GettingOutOfAVehicleOrOffAMount) {
    struct Case {
        const char* what;
        bool byVehicle;  // the vehicle's order, else the driver's
        bool vehicleOrders;
        int32_t driverLives;
        bool mastodon;
        uint32_t mountPhase;  // the mastodon in activity 11 at this phase; 0 idle
        bool out;             // the driver is out
        bool lowered;         // the mastodon lowers itself
        bool stays;           // the order stays (while the driver is in)
    };
    // The driver's own order is obeyed if the vehicle has no orders or the driver is unfit, 200
    // lives being unfit and 250 just fit. The vehicle's order does not ask for that. A mastodon
    // must be lying before anybody gets off, so one that stands is lowered first and the order is
    // kept until then.
    const Case cases[] = {
        {"a fit driver of a vehicle with orders stays in", false, true, 1000, false, 0, false, false, false},
        {"a driver of a vehicle without orders gets out", false, false, 1000, false, 0, true, false, true},
        {"an unfit driver gets out", false, true, 200, false, 0, true, false, true},
        {"a driver at 250 lives is fit", false, true, 250, false, 0, false, false, false},
        {"the vehicle lets its driver out", true, true, 1000, false, 0, true, false, true},
        {"a rider's mastodon lowers first", false, true, 1000, true, 0, false, true, true},
        {"the mastodon's own order lowers it", true, true, 1000, true, 0, false, true, true},
        {"a lying mastodon lets its rider off", true, true, 1000, true, MountLying, true, false, true},
        {"a rider of a lying mastodon without orders gets off", false, false, 1000, true, MountLying, true, false,
         true},
        {"a rider of a lying mastodon with orders stays on", false, true, 1000, true, MountLying, false, false, false},
    };
    int32_t x = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new vehicle for each case, since getting out changes it; with manual control it comes
        // with a driver.
        tvehicle* v =
            Vehicle({1, tiny::NationA, x, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        x += 3;
        ASSERT_NE(v, nullptr);
        tclovek* driver = v->driver.get();
        ASSERT_NE(driver, nullptr);
        if (c.mastodon) v->chassis = MastodonChassis;
        if (c.mountPhase != 0) {
            v->activity = actAnimate;
            v->phase = c.mountPhase;
        }
        driver->lives = c.driverLives;
        if (c.vehicleOrders) Add(*v, 'S');
        // The order is the same for both, but the conditions depend on who holds it, so the case
        // picks the vehicle or its driver.
        tmapobject& giver = c.byVehicle ? static_cast<tmapobject&>(*v) : *driver;
        // Put in front, so that an 'S' the vehicle already has stays behind it and still counts as
        // its orders.
        PushOrder(giver, false)->letter = 'U';
        ExecuteImmediateOrder(giver);
        EXPECT_EQ(v->driver.get() == nullptr, c.out);
        EXPECT_EQ(driver->container.get() == nullptr, c.out);
        // Out, leaving the vehicle may clear the vehicle's queue; what is left is done with by the next call.
        if (!c.out) {
            EXPECT_EQ(Letters(giver).rfind('U', 0) == 0, c.stays);
        }
        if (c.lowered) {
            EXPECT_EQ(v->activity, actAnimate);
            EXPECT_EQ(v->phase, MountLowering);
        }
        if (c.out) {
            ExecuteImmediateOrder(giver);
            // The queue need not be empty: the 'S' of the vehicle may be left. What must be gone
            // is the 'U' at its head.
            EXPECT_EQ(giver.orders == nullptr || giver.orders->letter != 'U', true);
        }
        // Ends the case with empty queues on both sides, so nothing is left over from it on the
        // map.
        ClearOrders(v);
        ClearOrders(driver);
    }
    // Teleporting, nothing is done and the order stays.
    tvehicle* v = Vehicle({1, tiny::NationA, 30, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    // The order is neither carried out nor dropped in this state, so it can still be obeyed later.
    v->activity = TeleportingActivity;
    Add(*v, 'U');
    ExecuteImmediateOrder(*v);
    EXPECT_EQ(Letters(*v), "U");
    EXPECT_NE(v->driver.get(), nullptr);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

// ---------------------------------------------------------------------------------------------------------------
// Bases, remote links and the small letters

// ']' from a depot: the target joins the depot's base, a factory with its five extensions.
TEST_F(ImmediateOrdersTest, ADepotTakesABuildingAndAFactorysExtensionsIntoItsBase) {
    tbuilding* depot = DepotWithBase();
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    tbuilding* bunker = Building({1, tiny::NationA, 14, 14, 0}, tiny::Bunker);
    ASSERT_TRUE(depot && factory && bunker);
    const int16_t base = depot->baseNumber;
    std::vector<tbuilding*> extensions;
    // Bunkers serve as extensions here. Their base is cleared because a new building near the
    // depot may have joined it already, and the check would then prove nothing. The slots are
    // counted from 1.
    for (int32_t slot = 1; slot <= 5; ++slot) {
        tbuilding* e = Building({1, tiny::NationA, 12 + 3 * slot, 20, 0}, tiny::Bunker);
        ASSERT_NE(e, nullptr);
        e->baseNumber = 0;
        factory->extensionSlots[slot] = e;
        extensions.push_back(e);
    }
    // Not from a building that is not the base's depot.
    factory->baseNumber = 0;
    // The bunker belongs to the base itself, but only the depot may take buildings in, so the
    // factory stays without one.
    Add(*bunker, ']')->target = factory;
    ExecuteHeadOrder(*bunker);
    EXPECT_EQ(bunker->orders, nullptr);
    EXPECT_EQ(factory->baseNumber, 0);

    Add(*depot, ']')->target = factory;
    ExecuteHeadOrder(*depot);
    EXPECT_EQ(depot->orders, nullptr);
    EXPECT_EQ(factory->baseNumber, base);
    // The extensions were not named in the order; they follow the factory they are attached to.
    for (tbuilding* e : extensions) EXPECT_EQ(e->baseNumber, base);

    // Out of the depot's reach nothing changes.
    tbuilding* far = Building({1, tiny::NationA, 46, 26, 0}, tiny::Bunker);
    ASSERT_NE(far, nullptr);
    // The case rests on this distance: nearer than that the building could be taken in, and the
    // check below would test something else.
    ASSERT_GT(HexDistance(depot->x, depot->y, far->x, far->y), 26);
    far->baseNumber = 0;
    Add(*depot, ']')->target = far;
    ExecuteHeadOrder(*depot);
    EXPECT_EQ(far->baseNumber, 0);
}

// Runs 'H' and 'F' without a selection, with the unit as the main selection, and on an unfit unit.
// The unit's own mode changes each time; the flags of the side follow only while something is
// selected.
TEST_F(ImmediateOrdersTest, FreeingAndHoldingAUnitSetTheSelectionsFlags) {
    tclovek* h = Human({1, tiny::NationA, 12, 10, 0}, tiny::Soldier);
    ASSERT_NE(h, nullptr);
    // Without a main selection the flags stay.
    Add(*h, 'H');
    ExecuteHeadOrder(*h);
    EXPECT_FALSE(h->unitMode);
    EXPECT_EQ(h->state, TrafficState::Standing);
    // Holding makes the hex the unit stands on its post, with or without a selection.
    EXPECT_EQ((HexPos{h->postX, h->postY}), (HexPos{12, 10}));
    EXPECT_FALSE(SideSummary[1].selectionHeld);

    MainSelectedObject = h;
    // Cleared first, so that the refresh seen below comes from the order.
    InfoRefreshPending = false;
    Add(*h, 'F');
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_TRUE(h->unitMode);
    EXPECT_EQ(h->state, TrafficState::IdleGivingWay);
    EXPECT_TRUE(SideSummary[1].selectionFree);
    EXPECT_FALSE(SideSummary[1].selectionHeld);
    EXPECT_TRUE(InfoRefreshPending);

    // Moved by hand between two grid updates, so that the next 'H' has a new hex to take as the
    // post.
    RemoveObjectFromMap(*h, false);
    h->x = 14;
    PlaceObjectOnMap(*h, false);
    Add(*h, 'H');
    ExecuteHeadOrder(*h);
    EXPECT_FALSE(h->unitMode);
    EXPECT_EQ(h->state, TrafficState::Standing);
    EXPECT_EQ((HexPos{h->postX, h->postY}), (HexPos{14, 10}));
    // The two flags exclude each other: setting one takes the other back, as 'F' did the other way
    // round.
    EXPECT_FALSE(SideSummary[1].selectionFree);
    EXPECT_TRUE(SideSummary[1].selectionHeld);
    // An unfit unit is freed; its state stays.
    h->lives = 100;
    Add(*h, 'F');
    // A state that neither order would set by itself. It is written after the order was added,
    // directly before the step, and must still be there afterwards.
    h->state = TrafficState::BlockedWaiting;
    ExecuteImmediateOrder(*h);
    EXPECT_TRUE(h->unitMode);
    EXPECT_EQ(h->state, TrafficState::BlockedWaiting);
}

// A remote vehicle that has lost its operator can no longer lead the player's selection.
TEST_F(ImmediateOrdersTest, AnUnlinkedVehicleDropsTheMainSelection) {
    tclovek* leader = Human({1, tiny::NationA, 12, 10, 0}, tiny::Soldier);
    tvehicle* v = Vehicle({1, tiny::NationA, 20, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_TRUE(leader && v);
    tclovek* driver = v->driver.get();
    // The driver leaves before the control is changed to remote, so the vehicle has neither a
    // driver nor an operator, which makes it uncontrollable.
    LeaveVehicle(*driver, 24, 10);
    v->control = VehicleControl::Remote;
    ASSERT_FALSE(IsPlayerControllable(v));
    // The selection holds the soldier and not the vehicle. What is asked is whether the object
    // that runs the order can be controlled, not the one that is selected.
    MainSelectedObject = leader;
    Add(*v, 'D');
    ExecuteImmediateOrder(*v);
    EXPECT_EQ(v->orders, nullptr);
    EXPECT_EQ(MainSelectedObject.get(), nullptr);
    EXPECT_EQ(Calls(fixtures::HookGroup::Interface, "PickLeaderOfSelection"),
              std::vector<std::string>{"PickLeaderOfSelection()"});
    // A controllable object keeps it.
    MainSelectedObject = leader;
    RecordHooks().ClearCalls();
    // The soldier is controllable, so the selection stays and no new leader is looked for.
    DropMainSelectionIfUncontrollable(*leader);
    EXPECT_EQ(MainSelectedObject.get(), leader);
    EXPECT_TRUE(Calls(fixtures::HookGroup::Interface, "PickLeaderOfSelection").empty());
    // 'd' and '7' without an operator with a free link leave the vehicle unlinked.
    Add(*v, 'd')->target = driver;
    ExecuteImmediateOrder(*v);
    EXPECT_EQ(v->orders, nullptr);
    EXPECT_EQ(v->remoteOperator.get(), nullptr);
    // The two link orders name the operator differently: 'd' has it as the target, '7' has its id
    // in param1 and the vehicle as the target.
    OrderNode* link = Add(*v, '7', driver->id);
    link->target = v;
    ExecuteImmediateOrder(*v);
    EXPECT_EQ(v->orders, nullptr);
    EXPECT_EQ(v->remoteOperator.get(), nullptr);
}

// Both letters do nothing but raise an event: ';' passes its param1 on in event 23, and '9' raises
// event 41 if the artefact may be used.
TEST_F(ImmediateOrdersTest, ScriptEventsOfTheOrdersAndTheArtefacts) {
    tbuilding* depot = DepotWithBase();
    tclovek* h = Human({1, tiny::NationA, 20, 20, 0}, tiny::Soldier);
    ASSERT_TRUE(depot && h);
    Add(*h, ';', 17);
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"RaiseScriptEvent(23, 17)"});
    struct Case {
        int32_t artifact;
        int16_t state;
        bool raised;
    };
    // The artefact's state (the first value of its entry) from 2 to 15 may be used; others not.
    const Case cases[] = {{3, 2, true},  {3, 15, true}, {3, 1, false},  {3, 16, false},
                          {15, 5, true}, {0, 5, false}, {16, 5, false}, {-1, 5, false}};
    // The state must lie from 2 to 15 and the number must be a valid artefact: 15 is still
    // accepted, while 0, 16 and -1 end the order without an event.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.artifact) + " " + std::to_string(c.state));
        RecordHooks().ClearCalls();
        // The entries under index 1 all get the same state, so where it is a good one, a refusal
        // can only come from the number.
        for (auto& entry : ArtifactUse[1]) entry = {c.state, 0};
        OrderNode* use = Add(*depot, '9', c.artifact);
        // The order's hex is handed on as the last two values of the event.
        use->x = 21;
        use->y = 12;
        ExecuteHeadOrder(*depot);
        EXPECT_EQ(depot->orders, nullptr);
        EXPECT_EQ(Events(), c.raised ? std::vector<std::string>{"RaiseScriptEvent(41, 1, " +
                                                                std::to_string(c.artifact) + ", 21, 12)"}
                                     : std::vector<std::string>{});
    }
}

// One letter after the other on a soldier, a vehicle and a depot. Each block leaves its unit idle
// with an empty queue before the next begins.
TEST_F(ImmediateOrdersTest, TheSmallLettersOfHumansVehiclesAndBuildings) {
    // '*': only a charge that waits (its kind byte negative) is set off; the human forgets its charge either way.
    tclovek* h = Human({1, tiny::NationA, 12, 10, 0}, tiny::Soldier);
    ASSERT_NE(h, nullptr);
    // Three markers are in use, so 4 lies behind the end of the list and 0 means that the soldier
    // has no charge.
    MapMarkerList.count = 3;
    struct Charge {
        int32_t marker;
        uint8_t kind;
        uint8_t after;
    };
    // A byte of 128 or more is negative when read as signed: 200 and 155 wait and become 0, 100
    // does not and stays. For markers 4 and 0 the 200 must stay as well, since neither number
    // points into the list.
    const Charge charges[] = {{2, 200, 0}, {3, 155, 0}, {3, 100, 100}, {4, 200, 200}, {0, 200, 200}};
    for (const Charge& c : charges) {
        SCOPED_TRACE(c.marker);
        // Marker 0 has no entry of its own to watch, so entry 1 is filled and checked instead; it
        // must not be touched.
        MapMarkerList.entries[std::max(c.marker, 1)].kind = c.kind;
        h->chargeMarker = c.marker;
        Add(*h, '*');
        ExecuteHeadOrder(*h);
        EXPECT_EQ(h->orders, nullptr);
        EXPECT_EQ(h->chargeMarker, 0);
        EXPECT_EQ(MapMarkerList.entries[std::max(c.marker, 1)].kind, c.after);
    }

    // 'K': the bomb of an Arabian vehicle, due at the next tick at its hex.
    tvehicle* v = Vehicle({2, tiny::NationB, 24, 12, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    // A fixed tick, so that the next one, 41, can be compared exactly.
    CurrentTick = 40;
    Add(*v, 'K');
    ExecuteHeadOrder(*v);
    EXPECT_EQ(v->orders, nullptr);
    ASSERT_NE(DelayedEventList, nullptr);
    EXPECT_EQ(DelayedEventList->due, 41);
    EXPECT_EQ(DelayedEventList->kind, 22);
    EXPECT_EQ((HexPos{DelayedEventList->x, DelayedEventList->y}), (HexPos{24, 12}));
    EXPECT_EQ(DelayedEventList->damage, (std::array<int32_t, 3>{1500, 250, 187}));
    // The source and its side are stored separately, and both are checked.
    EXPECT_EQ(DelayedEventList->source.get(), v);
    EXPECT_EQ(DelayedEventList->sourceSide, 2);
    EXPECT_EQ(DelayedEventList->next, nullptr);

    // 'I' forced: the camouflage with its sound.
    Add(*h, 'I', 1);
    // With param1 at 1 the camouflage starts without asking whether the soldier could do it by
    // itself; the 1 is kept in activityParam1.
    ExecuteHeadOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actCamouflage);
    EXPECT_EQ(h->activityValue1, 50);
    EXPECT_EQ(h->activityValue2, 0);
    EXPECT_EQ(h->activityParam1, 1);
    EXPECT_EQ(simHooks.calls, std::vector<std::string>{"PlaySpecialSound(#" + Id(h) + ", 0)"});
    // Not camouflaged: nothing but the end of the order.
    h->activity = actIdle;
    simHooks.calls.clear();
    Add(*h, 'I', 0);
    // With param1 at 0 on a soldier that is not camouflaged there is nothing to take off, so no
    // activity starts and no sound is played.
    ExecuteImmediateOrder(*h);
    EXPECT_EQ(h->orders, nullptr);
    EXPECT_EQ(h->activity, actIdle);
    EXPECT_TRUE(simHooks.calls.empty());

    // 'y' drops a depot's material source; '_' and 'x' are dropped.
    tbuilding* depot = DepotWithBase();
    tbuilding* other = Building({1, tiny::NationA, 20, 18, 0}, tiny::Depot);
    ASSERT_TRUE(depot && other);
    // The link and the amount go together: 'y' has to clear both, so both are set.
    depot->transport = other;
    depot->buildingMaterial = 2;
    Add(*depot, 'y');
    Add(*depot, '_');
    Add(*depot, 'x');
    // One call for each of the three orders; the two that are dropped must still be taken off the
    // queue, or the third would never be reached.
    for (int32_t i = 0; i < 3; ++i) ExecuteHeadOrder(*depot);
    EXPECT_EQ(depot->orders, nullptr);
    EXPECT_EQ(depot->transport.get(), nullptr);
    EXPECT_EQ(depot->buildingMaterial, 0);
    EXPECT_EQ(depot->activity, actIdle);
}

// ---------------------------------------------------------------------------------------------------------------
// Values from outside

// An animation, a technology or a part that the tables do not hold (from a command, a script or a saved game)
// finishes the order: nothing is paid, posted, raised or read.
TEST_F(ImmediateOrdersTest, ValuesOutsideTheRulesTablesFinishTheOrder) {
    tbuilding* depot = DepotWithBase();
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 0}, tiny::Factory);
    tbuilding* lab = Building({1, tiny::NationA, 22, 18, 0}, tiny::Lab);
    tbuilding* bunker = Building({1, tiny::NationA, 14, 14, 0}, tiny::Bunker);
    tclovek* h = Human({1, tiny::NationA, 12, 10, 0}, tiny::Soldier);
    ASSERT_TRUE(depot && factory && lab && bunker && h);
    // Valid values for both numbers. Each case replaces one part and keeps the rest good, so the
    // order can only fail on that part.
    const int32_t parts1 = tiny::SmallChassis + 256 * tiny::Combustion;
    const int32_t parts2 = VehicleControl::Manual + 256 * tiny::Rifle;
    struct Case {
        const char* what;
        tmapobject* object;
        uint8_t letter;
        int32_t param1;
        int32_t param2;
    };
    // Each table is tried at or beyond its ends: numbers below the first entry, such as 0 and -3,
    // and numbers above the last. A part of 150 or 250 still fits the byte it is packed in, so it
    // arrives unchanged and has to be refused by the table's size.
    const Case cases[] = {
        {"animation 40", h, '-', 40, 0},
        {"animation 0", h, '-', 0, 0},
        {"animation -3", h, '-', -3, 0},
        {"technology 99", lab, 'i', 99, 0},
        {"technology 0", lab, 'i', 0, 0},
        {"technology 73", lab, 'i', 73, 0},
        {"weapon 250", factory, 'j', parts1, VehicleControl::Manual + 256 * 250},
        {"chassis 150", factory, 'j', 150 + 256 * tiny::Combustion, parts2},
        {"engine 9", factory, 'j', tiny::SmallChassis + 256 * 9, parts2},
        {"control 7", factory, 'j', parts1, 7 + 256 * tiny::Rifle},
        {"negative parts", factory, 'j', -1, parts2},
        {"a weapon alone of 250", factory, 'j', 0, 256 * 250},
        {"a bunker's weapon 250", bunker, 'W', 0, 256 * 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        OrderNode* order = Add(*c.object, c.letter, c.param1, c.param2);
        // The bunker needs a factory to ask; without one the order would end for that reason and
        // the weapon's number would not be tested.
        if (c.letter == 'W') order->target = factory;
        ExecuteHeadOrder(*c.object);
        EXPECT_EQ(c.object->orders, nullptr);
        EXPECT_EQ(c.object->activity, actIdle);
        // Checked for the bunker's case too: the bad weapon must not be passed on to the factory
        // as a 'j'.
        EXPECT_EQ(factory->orders, nullptr);
        // Still all zeros, so no part was stored before the check refused the order.
        EXPECT_EQ(factory->research, (IndexedArray<int32_t, 1, 4>{}));
        EXPECT_EQ(Stores(depot->baseNumber), (MaterialAmounts{1000, 1000, 1000}));
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(Hints().empty());
        EXPECT_TRUE(Events().empty());
    }
}

}  // namespace
}  // namespace sim
