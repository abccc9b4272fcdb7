// Activity completion and the work activities: the take-over of a computer vehicle and its new number, buildings
// completed (plants, depots, messages and events), contamination and the rocket launch by their cycles, research
// completed and cancelled, production to the delivery in front of the factory and the refund of a cancel, mines and
// power plants with and without material, the teleport's move and the lowered mastodont's random rise.
#include "simulation/activity_completion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_effects.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "simulation/world_tick.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/anim_length.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// Keeps the low byte of each UTF-16 unit, which is enough for the plain ASCII texts loaded in
// SetUp. A character above 0xFF would lose its upper bits and compare wrongly.
std::string Narrow(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) s += static_cast<char>(c);
    return s;
}

// Stands in for the simulation hooks while a test runs: a shot asked of LaunchShot ends in the
// count here, and the hooks not overridden keep what SimHooks does.
class CompletionSimHooks : public SimHooks {
public:
    int32_t shots = 0;
    void LaunchShot(tmapobject&, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++shots; }
};

// Gives each test a bare 40 by 30 map, the tiny rules, a clock that stands still and recorders for
// messages and script events. Most tests put an object into the middle of an activity with Start,
// then either call FinishActivity directly or run Tick until the effect shows, and compare the
// object, its base's pool and the records.
class ActivityCompletionTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
        // Four short texts are all the tests need: each line is a text number, a tab and the text.
        // The expected messages below are these words followed by the display time.
        core::LoadTextTable(core::BuildTextTable("452\tcaptured\n453\tbuilt\n454\tupgraded\n462\tresearched\n", "test"),
                            "test");
        // The replacements are put in only after the base class has set up its own state, which is
        // why the guards are optionals filled here and not constructed with the fixture.
        clockGuard.emplace(platform::CurrentClock, platform::SetClock, &clock);
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &simHooks);
        // Records a message as its text and milliseconds, for example "built 1500". The lambda
        // holds `this`, so TearDown has to take the hook out before the fixture is destroyed.
        SetSideMessageHook([this](std::u16string_view text, int32_t ms, bool) {
            messages.push_back(Narrow(text) + " " + std::to_string(ms));
        });
        PlayerSide = 1;
        // All four entries of both upgrades start at 100 in each test. The contamination test
        // raises upgrade 25 to 150 for itself.
        for (int32_t u : {25, 29}) Upgrades[static_cast<size_t>(u)].level = {100, 100, 100, 100};
    }
    // Undoes SetUp from the outside in: first the message hook that points into this fixture, then
    // the two guards in the reverse order of their making, then the text table and the base class.
    void TearDown() override {
        SetSideMessageHook({});
        simGuard.reset();
        clockGuard.reset();
        core::ResetTextTable();
        SimulationTest::TearDown();
        // Tests write into the global rule tables, such as a building's kind or a weapon's record.
        // Loading the tiny rules again keeps those edits from reaching the next test.
        fixtures::LoadTinyRules();
    }

    // Queues an order and overwrites its target and position, with null and 0 for whatever the
    // caller leaves out. The returned node stays in the unit's queue.
    static OrderNode* Add(tmapobject& unit, uint8_t letter, tmapobject* target = nullptr, int32_t x = 0,
                          int32_t y = 0) {
        OrderNode* order = AddOrder(unit, true);
        order->letter = letter;
        order->target = target;
        order->x = x;
        order->y = y;
        return order;
    }
    // Puts the object straight into an activity without the checks or costs of a regular start. A
    // counter equal to the length means the activity is due to complete, in a direct
    // FinishActivity or on the next tick. Other working fields, such as `noStop` and the activity
    // parameters, keep their values, so a test that depends on them sets them itself.
    static void Start(tmapobject& o, uint32_t activity, int32_t length, int32_t counter) {
        o.activity = activity;
        o.activityValue1 = length;
        o.activityValue2 = counter;
    }
    std::vector<std::string> Events() {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
            // A search backwards from position 0 can match only at the very start, so this is a
            // prefix test. Other script calls in the group are left out, and the order of the
            // events is kept.
            if (call.rfind("RaiseScriptEvent(", 0) == 0) found.push_back(call);
        }
        return found;
    }
    // Tests that loop over cases call this first in each round, or the exact comparisons of events
    // and messages would also see those of the round before.
    void ClearRecords() {
        RecordHooks().ClearCalls();
        messages.clear();
    }
    // One tick of the world for the object alone.
    static void Tick(tmapobject& o) {
        // The tick number is advanced by hand because ObjectTick serves one object. Nothing else
        // gets a tick of its own, so a test with a factory and a waiting bunker decides which of
        // them moves.
        ++CurrentTick;
        ObjectTick(o);
    }
    // A human moved into the building as its next occupant.
    static void PutInside(tbuilding& b, tclovek& h) {
        // The human leaves the map grid first, while its position is still the one it occupies
        // there; only then is it marked as not placed and tied to the building.
        RemoveObjectFromMap(h, false);
        h.placed = false;
        h.container = &b;
        // Occupant slots count from 1: with an empty building the count becomes 1 before it is
        // used as the index. The caller must leave room for the new occupant.
        b.occupants[++b.occupantCount] = &h;
    }
    // A depot of side 1 whose base the buildings made after it join.
    tbuilding* Depot() {
        // Has to be called before the buildings that are to share its base are made. The check is
        // an EXPECT since an ASSERT cannot be used in a function that returns a value; callers
        // therefore assert on the result.
        tbuilding* depot = Building({1, tiny::NationA, 14, 20, 0}, tiny::Depot);
        EXPECT_TRUE(depot != nullptr && depot->baseNumber > 0);
        return depot;
    }
    // The pool pointer is dereferenced unchecked, so the building must belong to a base. The tests
    // assert a base number above 0 before they come here.
    static ResourcePool& Pool(const tbuilding& b) { return *PoolOfBase(b.baseNumber); }
    // Builds the text the recorder writes for a script event, the event number first: Event(8,
    // {5}) gives "RaiseScriptEvent(8, 5)".
    static std::string Event(int32_t n, std::initializer_list<int32_t> args) {
        std::string s = "RaiseScriptEvent(" + std::to_string(n);
        for (int32_t a : args) s += ", " + std::to_string(a);
        return s + ")";
    }

    // The time stays at 5000 ms unless a test moves it, so a completion is stamped 5000 and an
    // effect due one second later is stamped 6000.
    platform::FakeClock clock{5000};
    CompletionSimHooks simHooks;
    std::vector<std::string> messages;
    // Declared after the clock and the hooks they install: members are destroyed in reverse order,
    // so the guards are gone before the objects they refer to.
    std::optional<platform::ScopedDevice<platform::Clock>> clockGuard;
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

// ---------------------------------------------------------------------------------------------------------------
// The take-over of a computer vehicle

TEST_F(ActivityCompletionTest, AComputerVehicleIsTakenOverAfterEighteenCyclesAndGetsTheNextNumber) {
    // The full table comes second because the numbers used up are not given back within the test.
    // Each round has its own column, x 10 and then 25, so the objects of the first round are not
    // in the way.
    for (const bool fullTable : {false, true}) {
        SCOPED_TRACE(fullTable ? "a full table" : "room in the table");
        ClearRecords();
        const int32_t x = fullTable ? 25 : 10;
        tvehicle* v =
            Vehicle({2, tiny::NationB, x, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
        tclovek* scientist = Human({1, tiny::NationA, x, 12, 0}, tiny::Scientist);
        ASSERT_TRUE(v && scientist);
        v->control = VehicleControl::Computer;
        // Taken before the take-over, to show that a reference made under the old number still
        // leads to the same vehicle after its number changes.
        const ObjectRef handle = v;
        const int32_t oldNumber = v->id;
        Add(*scientist, 'k', v);
        scientist->actionTarget = v;
        scientist->noStop = 0;
        Start(*scientist, actHack, 10, 0);
        if (fullTable) {
            // Uses up numbers until none is left, so that the take-over finds no new one and the
            // vehicle has to keep its own.
            while (UseUpObjectNumber()) {
            }
        }
        // Read after the filling loop and before the first tick: with room in the table the
        // vehicle's new number is this count plus 1.
        const int32_t count = ObjectCount();
        int32_t ticks = 0;
        int32_t beforeLastTick = 0;
        // The side change ends the loop. The bound of 400 ticks makes a take-over that does not
        // happen fail the tick count below and not hang the test.
        while (v->side == 2 && ticks < 400) {
            beforeLastTick = scientist->noStop;
            Tick(*scientist);
            ++ticks;
        }
        // Ten ticks for each cycle of `noStop` + 10 up to 180, and the tick of the last completion (whose idle
        // scientist may be given an order in the same tick, which clears `noStop`).
        EXPECT_EQ(ticks, 181);
        // The 18th completion adds 10 to 170 and reaches 180. Completions fall on ticks 11, 21 and
        // so on to 181, as the first ten ticks only bring the counter from 0 to 10.
        EXPECT_EQ(beforeLastTick, 170);
        EXPECT_EQ(v->side, 1);
        EXPECT_EQ(handle.get(), v);
        const int32_t newNumber = fullTable ? oldNumber : count + 1;
        EXPECT_EQ(v->id, newNumber);
        EXPECT_EQ(ObjectAt(newNumber), v);
        // With a new number given, the old slot must be empty, or the vehicle would be found twice
        // in the table.
        if (!fullTable) {
            EXPECT_EQ(ObjectAt(oldNumber), nullptr);
        }
        EXPECT_EQ(scientist->orders, nullptr);
        // The event carries the new number, the old number, the side the vehicle was taken from
        // and the scientist. In the full table the first two are equal.
        EXPECT_EQ(Events(), std::vector<std::string>{Event(13, {newNumber, oldNumber, 2, scientist->id})});
        EXPECT_EQ(messages, std::vector<std::string>{"captured 3000"});
        EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings completed

TEST_F(ActivityCompletionTest, APlantOrMineCompletedNearlyDeadStartsBrokenWithItsWorkToResume) {
    tbuilding* b = Building({1, tiny::NationA, 10, 10, 0}, tiny::Bunker);
    ASSERT_NE(b, nullptr);
    // The expected results: `suspend` holds the activity to resume after the repair when the
    // building starts broken, and 0 when it starts working.
    struct Case {
        int32_t kind;
        int32_t lives;
        uint32_t activity;
        uint8_t suspend;
    };
    // The first two cases stand on both sides of the limit: 250 lives is still broken, 251 works.
    // Kinds 26 and 28 generate, 29 and 30 mine.
    const Case cases[] = {
        {26, 250, actBroken, actGenerate},
        {28, 251, actGenerate, 0},
        {29, 100, actBroken, actMine},
        {30, 900, actMine, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " at " + std::to_string(c.lives));
        // The kind is changed in the rules and not in the object, so one building on the map
        // serves all four cases.
        DefBuildings.building[tiny::Bunker].kind = static_cast<uint8_t>(c.kind);
        // A broken case leaves its work in `suspend`; without the reset the next case could pass
        // or fail on that leftover.
        b->suspend = 0;
        b->lives = c.lives;
        Start(*b, actUnderConstruction, 500, 500);
        FinishActivity(*b);
        EXPECT_EQ(b->activity, c.activity);
        EXPECT_EQ(b->suspend, c.suspend);
        EXPECT_EQ(b->maxLives, 1000);
    }
}

TEST_F(ActivityCompletionTest, ADepotCompletedNearlyDeadGathersNoBuildings) {
    // Both sides of the limit again: at 250 lives the workshop stays without a base, at 251 the
    // depot takes it in.
    for (const int32_t lives : {250, 251}) {
        SCOPED_TRACE(lives);
        tbuilding* depot = Building({1, tiny::NationA, 10, 10, 0}, tiny::Depot);
        tbuilding* workshop = Building({1, tiny::NationA, 18, 10, 0}, tiny::Workshop);
        ASSERT_TRUE(depot && workshop && depot->baseNumber > 0);
        // The workshop joined the depot's base when it was made. It is taken out by hand, so that
        // only the completion below can bring it back.
        workshop->baseNumber = 0;
        depot->lives = lives;
        Start(*depot, actUnderConstruction, 300, 300);
        FinishActivity(*depot);
        EXPECT_EQ(workshop->baseNumber, lives > 250 ? depot->baseNumber : 0);
        // Both buildings go, so the next round can build on the same hexes and finds no older
        // depot to join.
        RemoveGameObject(*workshop, false);
        RemoveGameObject(*depot, false);
    }
}

TEST_F(ActivityCompletionTest, ANewBuildingAndAnUpgradeEachPostTheirTextAndRaiseTheirEvent) {
    tbuilding* b = Building({1, tiny::NationA, 10, 10, 0}, tiny::Workshop);
    ASSERT_NE(b, nullptr);
    struct Case {
        int32_t upgradedFrom;
        const char* message;
        int32_t event;
    };
    // An `upgradedFrom` of -1 is a building made new, text 453 and event 8; a building kind there
    // makes it an upgrade, text 454 and event 9.
    for (const Case c : {Case{-1, "built 1500", 8}, Case{BuildingKind::Workshop, "upgraded 1500", 9}}) {
        SCOPED_TRACE(c.event);
        ClearRecords();
        DefBuildings.building[tiny::Workshop].upgradedFrom = c.upgradedFrom;
        Start(*b, actUnderConstruction, 300, 300);
        FinishActivity(*b);
        EXPECT_EQ(b->activity, actIdle);
        EXPECT_EQ(b->completedAt, 5000);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(Events(), std::vector<std::string>{Event(c.event, {b->id})});
    }
}

TEST_F(ActivityCompletionTest, TheBuilderBecomesAnOccupantAndIsToldToLeave) {
    tbuilding* b = Building({1, tiny::NationA, 10, 10, 0}, tiny::Workshop);
    tclovek* builder = Human({1, tiny::NationA, 20, 20, 0}, tiny::Engineer);
    ASSERT_TRUE(b && builder);
    // Sets up a builder at work: off the map and with the building as container, but known to it
    // only as its `mason` and not yet counted among the occupants.
    RemoveObjectFromMap(*builder, false);
    builder->container = b;
    b->mason = builder;
    Start(*b, actUnderConstruction, 300, 300);
    FinishActivity(*b);
    // The completion moves the builder from `mason` to the first occupant slot. Both sides of the
    // move are checked, as a builder left in both places would be handled twice.
    EXPECT_EQ(b->mason, nullptr);
    ASSERT_EQ(b->occupantCount, 1);
    EXPECT_EQ(b->occupants[1], builder);
    ASSERT_NE(builder->orders, nullptr);
    EXPECT_EQ(builder->orders->letter, 'u');
}

// ---------------------------------------------------------------------------------------------------------------
// Work counted in cycles

TEST_F(ActivityCompletionTest, ContaminationSchedulesTheDepositEffectAfterFifteenCyclesOfTwenty) {
    // Set before the work begins; the cycles and damage expected below are those for a level of
    // 150.
    Upgrades[25].level = {150, 150, 150, 150};
    tclovek* scientist = Human({1, tiny::NationA, 10, 10, 0}, tiny::Scientist);
    ASSERT_NE(scientist, nullptr);
    // The target hex comes from this order. The delayed event and the script event must both name
    // (12, 11) although the scientist stands at (10, 10).
    Add(*scientist, 'G', nullptr, 12, 11);
    scientist->noStop = 0;
    Start(*scientist, actContaminate, 20, 0);
    int32_t ticks = 0;
    while (DelayedEventList == nullptr && ticks < 500) {
        Tick(*scientist);
        ++ticks;
    }
    // Fifteen cycles of 20 ticks, and the tick in which the last one completes: 15 x 20 + 1.
    EXPECT_EQ(ticks, 301);
    ASSERT_NE(DelayedEventList, nullptr);
    const DelayedEvent& e = *DelayedEventList;
    EXPECT_EQ(e.kind, DepositContaminationKind);
    EXPECT_EQ(e.due, 6000);
    EXPECT_EQ(e.damage, (std::array<int32_t, 3>{15, 15, 0}));
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 11);
    // A single event is in the list: the effect is scheduled once, at the end, and not by every
    // cycle.
    EXPECT_EQ(e.next, nullptr);
    EXPECT_EQ(scientist->contaminated(), 127);
    EXPECT_EQ(scientist->orders, nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(11, {scientist->id, 12, 11})});
}

TEST_F(ActivityCompletionTest, AContaminationStopsWithoutItsOrderOrWhenTheScientistIsTooHurt) {
    tclovek* scientist = Human({1, tiny::NationA, 10, 10, 0}, tiny::Scientist);
    ASSERT_NE(scientist, nullptr);
    struct Case {
        bool order;
        int32_t lives;
        int32_t noStop;
    };
    // Both cases have a cycle due at 20 of 20. The first has no order to say where to work; the
    // second has one, but 250 lives is already too few. Neither adds to `noStop`.
    for (const Case c : {Case{false, 1000, 0}, Case{true, 250, 0}}) {
        ClearOrders(scientist);
        if (c.order) Add(*scientist, 'G', nullptr, 12, 11);
        scientist->lives = c.lives;
        scientist->noStop = 0;
        Start(*scientist, actContaminate, 20, 20);
        FinishActivity(*scientist);
        EXPECT_EQ(scientist->activity, actIdle);
        EXPECT_EQ(scientist->noStop, c.noStop);
    }
    EXPECT_EQ(DelayedEventList, nullptr);
}

TEST_F(ActivityCompletionTest, ARocketIsLaunchedAfterNineCyclesOfTwentyAndTheWeaponBecomesItsRest) {
    // Weapons 8 and 15, the loaded rocket and what remains of it, are given the gun's record, so
    // that the test has usable rules for both numbers.
    DefVehicles.weapon[8] = DefVehicles.weapon[tiny::Gun];
    DefVehicles.weapon[15] = DefVehicles.weapon[tiny::Gun];
    tvehicle* v = Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    v->weapon = 8;
    v->noStop = 0;
    v->unitMode = false;  // free: a post keeper's return order would clear noStop on the last tick
    v->activityParam1 = 25;
    v->activityParam2 = 12;
    Start(*v, actRocketLaunch, 20, 1);
    int32_t ticks = 0;
    while (v->weapon == 8 && ticks < 400) {
        Tick(*v);
        ++ticks;
    }
    // The first cycle has its 19 ticks from counter 1; each restart counts from 1 in its own tick.
    EXPECT_EQ(ticks, 19 + 8 * 19 + 1);
    // Nine cycles add 20 each. From counter 1 the completions fall on ticks 20, 39, 58 and so on,
    // 19 apart, and the ninth on tick 172.
    EXPECT_EQ(v->noStop, 180);
    EXPECT_EQ(v->weapon, 15);
}

// ---------------------------------------------------------------------------------------------------------------
// Research

TEST_F(ActivityCompletionTest, AFinishedResearchRaisesItsEventOnlyForANewTechnology) {
    tbuilding* lab = Building({1, tiny::NationA, 10, 10, 0}, tiny::Lab);
    ASSERT_NE(lab, nullptr);
    constexpr int32_t Tech = 3;
    // The same completion is run on a technology the side already has and on one it lacks. Only
    // the second may raise event 10 and post its text, so nothing is announced twice.
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "known" : "new");
        ClearRecords();
        SideTechState[Tech][1].researched = known ? 1 : 0;
        SideTechState[Tech][1].enabled = 1;
        lab->researchTech = Tech;
        // No target means an ordinary technology. The cancel test below marks special research by
        // making the lab its own target.
        lab->actionTarget = nullptr;
        Start(*lab, actResearch, 500, 500);
        FinishActivity(*lab);
        EXPECT_EQ(lab->activity, actIdle);
        EXPECT_EQ(SideTechState[Tech][1].researched, 1);
        if (known) {
            EXPECT_TRUE(Events().empty());
            EXPECT_TRUE(messages.empty());
        } else {
            // Completing a new technology also clears `enabled`, which was set to 1 above so that
            // the change can be seen.
            EXPECT_EQ(SideTechState[Tech][1].enabled, 0);
            EXPECT_EQ(Events(), std::vector<std::string>{Event(10, {Tech, lab->id})});
            EXPECT_EQ(messages, std::vector<std::string>{"researched 1500"});
        }
    }
}

TEST_F(ActivityCompletionTest, ACancelDuringResearchRaisesItsEventWithTheTechnologyOrTheShareDone) {
    tbuilding* lab = Building({1, tiny::NationA, 10, 10, 0}, tiny::Lab);
    ASSERT_NE(lab, nullptr);
    // The two kinds of research report a cancel differently: a technology by its number in event
    // 58, special research by the percentage done in event 47.
    struct Case {
        const char* what;
        bool special;
        int32_t progress;
        std::string event;
    };
    const Case cases[] = {
        {"a technology", false, 120, Event(58, {3, lab->id})},
        // 100 x 25 / 200 = 12.5 goes to the even 12.
        {"special research", true, 25, Event(47, {lab->id, 12})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        lab->researchTech = c.special ? 0 : 3;
        lab->actionTarget = c.special ? lab : nullptr;
        SideTechState[3][1] = {};
        SideTechState[3][1].progress = c.progress;
        Start(*lab, actResearch, 200, c.progress);
        // The order is taken up and removed in the same tick that ends the research, which is why
        // one Tick is enough.
        Add(*lab, 'x');
        Tick(*lab);
        EXPECT_EQ(lab->activity, actIdle);
        EXPECT_EQ(lab->orders, nullptr);
        EXPECT_EQ(Events(), std::vector<std::string>{c.event});
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Production and delivery

TEST_F(ActivityCompletionTest, AFinishedVehicleIsDeliveredOnceTheHexesInFrontAreFree) {
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 3}, tiny::Factory);
    ASSERT_NE(factory, nullptr);
    tclovek* mechanic = Human({1, tiny::NationA, 30, 25, 0}, tiny::Mechanic);
    tclovek* engineer = Human({1, tiny::NationA, 32, 25, 0}, tiny::Engineer);
    tclovek* soldier = Human({1, tiny::NationA, 34, 25, 0}, tiny::Soldier);
    ASSERT_TRUE(mechanic && engineer && soldier);
    // The slots matter below: mechanic 1, engineer 2, soldier 3. The engineer in the middle is the
    // one who drives out, so the test also sees the list close up behind him.
    for (tclovek* h : {mechanic, engineer, soldier}) PutInside(*factory, *h);
    factory->research[1] = tiny::SmallChassis;
    factory->research[2] = tiny::Combustion;
    factory->research[3] = tiny::Manual;
    factory->research[4] = tiny::Rifle;
    // The counter already stands at the length, so FinishActivity turns the finished production
    // into the delivery, which starts from counter 1 with a length of 105.
    Start(*factory, actProduce, 801, 801);
    FinishActivity(*factory);
    EXPECT_EQ(factory->activity, actDeliverVehicle);
    EXPECT_EQ(factory->activityValue1, 105);
    EXPECT_EQ(factory->activityValue2, 1);

    // The small chassis comes out four hexes ahead of the factory; a crate there blocks it.
    const int32_t x = 20, y = 12;
    // The crate lies one row beyond the hex the vehicle will stand on. It blocks all the same,
    // since the vehicle needs more than its centre hex.
    tcrate* crate = Crate({0, 0, x, y + 1, 0}, 0, 1);
    ASSERT_NE(crate, nullptr);
    ClearRecords();
    const int32_t count = ObjectCount();
    // Starting from 0 lets the loops read as factory ticks: 43 ticks take the counter from 1 to
    // 44. With the crate gone after tick 43 the vehicle still does not appear at once, but on tick
    // 50.
    CurrentTick = 0;
    while (CurrentTick < 43) Tick(*factory);
    EXPECT_EQ(ObjectCount(), count);
    EXPECT_EQ(factory->activityValue2, 44);
    RemoveGameObject(*crate, false);
    while (CurrentTick < 49) Tick(*factory);
    EXPECT_EQ(ObjectCount(), count);
    Tick(*factory);
    ASSERT_EQ(ObjectCount(), count + 1);
    auto* v = As<tvehicle>(ObjectAt(count + 1));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, x);
    EXPECT_EQ(v->y, y);
    EXPECT_EQ(v->activity, actRollOut);
    EXPECT_EQ(v->activityValue1, 150);
    EXPECT_EQ(v->driver, engineer);
    // The driver's post becomes the vehicle itself: -1 in `postX` says it is no hex, and `postY`
    // holds the vehicle's number.
    EXPECT_EQ(engineer->postX, -1);
    EXPECT_EQ(engineer->postY, v->id);
    // The remaining occupants move up without a gap, so the soldier goes from slot 3 to slot 2.
    ASSERT_EQ(factory->occupantCount, 2);
    EXPECT_EQ(factory->occupants[1], mechanic);
    EXPECT_EQ(factory->occupants[2], soldier);
    // Entries 1 and 2 hold where the roll-out starts, the factory's hex; entries 4 and 5 hold the
    // hex where it ends.
    EXPECT_EQ(v->fromToPos[1], 20);
    EXPECT_EQ(v->fromToPos[2], 8);
    EXPECT_EQ(v->fromToPos[4], x);
    EXPECT_EQ(v->fromToPos[5], y);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(5, {v->id, factory->id})});
    Tick(*factory);
    EXPECT_EQ(factory->activity, actIdle);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(ActivityCompletionTest, ACancelledProductionRefundsByTheShareNotDoneAndKeepsTheOilWhole) {
    // Cans 11 + 3 + 1 + 4 = 19, oil 4 + 5 = 9, aldurite 7 on the chassis.
    DefVehicles.chassis[tiny::SmallChassis].aldurCost = 7;
    ASSERT_NE(Depot(), nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 20, 8, 3}, tiny::Factory);
    ASSERT_TRUE(factory != nullptr && factory->baseNumber > 0);
    ResourcePool& pool = Pool(*factory);
    // The pool starts empty, so what it holds after the cancel is the refund alone.
    pool.cans = pool.oil = pool.aldurite = 0;
    factory->research[1] = tiny::SmallChassis;
    factory->research[2] = tiny::Combustion;
    factory->research[3] = tiny::Manual;
    factory->research[4] = tiny::Rifle;
    // Half of the 400 ticks worked counts against the refund, the 200 in the sum below. Oil is not
    // reduced by that share and comes back in full.
    Start(*factory, actProduce, 801, 400);
    Add(*factory, 'x');
    ObjectTick(*factory);
    EXPECT_EQ(factory->activity, actIdle);
    EXPECT_EQ(factory->orders, nullptr);
    // x (1 - 200 / 801): 19 gives 14.26, 7 gives 5.25.
    EXPECT_EQ(pool.cans, 14);
    EXPECT_EQ(pool.aldurite, 5);
    EXPECT_EQ(pool.oil, 9);
}

// ---------------------------------------------------------------------------------------------------------------
// Mines and power plants

TEST_F(ActivityCompletionTest, AMineYieldsAtEachLengthWhileItHasABase) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* mine = Building({1, tiny::NationA, 10, 10, 0}, tiny::Bunker);
    ASSERT_TRUE(mine != nullptr && mine->baseNumber > 0);
    // Changed only after the mine was built and had joined the depot's base.
    DefBuildings.building[tiny::Bunker].kind = BuildingKind::OilMine;
    ResourcePool& pool = Pool(*mine);
    pool.oil = 0;
    Start(*mine, actMine, 5, 1);
    // From 1 to the length of 5 takes four ticks, so twelve ticks hold three yields of one oil.
    for (int32_t i = 0; i < 12; ++i) Tick(*mine);
    EXPECT_EQ(mine->activity, actMine);
    EXPECT_EQ(pool.oil, 3);
    const int32_t base = mine->baseNumber;
    // Without a base there is no pool to deliver to. The mine stops within one more length, and
    // the first tick with its base back starts it again from counter 1.
    mine->baseNumber = 0;
    for (int32_t i = 0; i < 4; ++i) Tick(*mine);
    EXPECT_EQ(mine->activity, actNoFuel);
    mine->baseNumber = static_cast<int16_t>(base);
    Tick(*mine);
    EXPECT_EQ(mine->activity, actMine);
    EXPECT_EQ(mine->activityValue2, 1);
}

TEST_F(ActivityCompletionTest, AnOilPlantBurnsOneOilAtCounterTwoOrStandsWithoutMaterial) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* plant = Building({1, tiny::NationA, 10, 10, 0}, tiny::Bunker);
    ASSERT_TRUE(plant != nullptr && plant->baseNumber > 0);
    DefBuildings.building[tiny::Bunker].kind = 26;
    ResourcePool& pool = Pool(*plant);
    pool.oil = 2;
    // The first tick brings the counter from 1 to 2, where the oil is taken. The eight ticks after
    // it go on to 10 and must cost nothing.
    Start(*plant, actGenerate, 10, 1);
    Tick(*plant);
    EXPECT_EQ(pool.oil, 1);
    for (int32_t i = 0; i < 8; ++i) Tick(*plant);
    EXPECT_EQ(pool.oil, 1);
    // The counter starts again at 1 and comes to 2 once more.
    Tick(*plant);
    Tick(*plant);
    // The last oil is gone, yet the plant goes on: the current cycle is already paid for.
    EXPECT_EQ(pool.oil, 0);
    EXPECT_EQ(plant->activity, actGenerate);
    // Eight ticks finish the paid cycle at counter 10. The ninth would begin a new one and finds
    // the pool empty, so the plant stops there.
    for (int32_t i = 0; i < 9; ++i) Tick(*plant);
    EXPECT_EQ(plant->activity, actNoFuel);
    Tick(*plant);
    EXPECT_EQ(plant->activity, actNoFuel);
    // One unit is enough to get the plant out of its stop, and it takes a single tick.
    pool.oil = 1;
    Tick(*plant);
    EXPECT_EQ(plant->activity, actGenerate);
}

// ---------------------------------------------------------------------------------------------------------------
// The steps of the work activities

TEST_F(ActivityCompletionTest, ResearchCountsTheSideProgressAndEndsAtOnceOnAKnownTechnology) {
    tbuilding* lab = Building({1, tiny::NationA, 10, 10, 0}, tiny::Lab);
    ASSERT_NE(lab, nullptr);
    struct Case {
        int32_t progress;
        bool researched;
        int32_t counter;
    };
    // The lab starts with its own counter at 5, which must not count. The side's progress of 77
    // replaces it, a progress of 0 becomes 1, and a known technology jumps to the full length of
    // 300 and ends in the next tick without an event.
    for (const Case c : {Case{77, false, 77}, Case{0, false, 1}, Case{40, true, 300}}) {
        SCOPED_TRACE(c.progress);
        ClearRecords();
        SideTechState[3][1] = {};
        SideTechState[3][1].progress = c.progress;
        SideTechState[3][1].researched = c.researched ? 1 : 0;
        lab->researchTech = 3;
        lab->actionTarget = nullptr;
        Start(*lab, actResearch, 300, 5);
        Tick(*lab);
        EXPECT_EQ(lab->activityValue2, c.counter);
        EXPECT_EQ(SideTechState[3][1].progress, c.counter);
        Tick(*lab);
        EXPECT_EQ(lab->activity, c.researched ? actIdle : actResearch);
        EXPECT_TRUE(Events().empty());
    }
}

TEST_F(ActivityCompletionTest, APauseOrderStopsTheWorkAndASecondOneResumesIt) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 22, 8, 3}, tiny::Factory);
    tbuilding* lab = Building({1, tiny::NationA, 10, 8, 0}, tiny::Lab);
    tbuilding* plant = Building({1, tiny::NationA, 22, 16, 0}, tiny::Bunker);
    ASSERT_TRUE(factory && lab && plant && plant->baseNumber > 0);
    DefBuildings.building[tiny::Bunker].kind = 26;
    factory->research[1] = tiny::SmallChassis;
    lab->researchTech = 3;
    SideTechState[3][1].progress = 50;
    struct Case {
        tbuilding* building;
        uint32_t working;
        int32_t oil;
        uint32_t resumed;
    };
    // The plant appears twice. Pausing needs no material, but resuming does: with 5 oil it
    // generates again, with none it goes from the pause to actNoFuel.
    const Case cases[] = {
        {factory, actProduce, 0, actProduce},
        {lab, actResearch, 0, actResearch},
        {plant, actGenerate, 5, actGenerate},
        {plant, actGenerate, 0, actNoFuel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building->id);
        Pool(*plant).oil = c.oil;
        Start(*c.building, c.working, 300, 50);
        Add(*c.building, '_');
        Tick(*c.building);
        EXPECT_EQ(c.building->activity, actPaused);
        EXPECT_EQ(c.building->orders, nullptr);
        // Read after the pause has begun, so the next tick can show that a paused building does
        // not count on.
        const int32_t counter = c.building->activityValue2;
        Tick(*c.building);
        EXPECT_EQ(c.building->activity, actPaused);
        EXPECT_EQ(c.building->activityValue2, counter);
        // The same order letter serves both ways; what it does depends on whether the building is
        // paused when the order is taken up.
        Add(*c.building, '_');
        Tick(*c.building);
        EXPECT_EQ(c.building->activity, c.resumed);
        EXPECT_EQ(c.building->orders, nullptr);
    }
}

TEST_F(ActivityCompletionTest, AWaitingBunkerFollowsItsFactoryAndStopsWhenNothingIsMadeForIt) {
    tbuilding* factory = Building({1, tiny::NationA, 22, 8, 3}, tiny::Factory);
    tbuilding* bunker = Building({1, tiny::NationA, 10, 8, 0}, tiny::Bunker);
    ASSERT_TRUE(factory && bunker);
    bunker->actionTarget = factory;
    factory->actionTarget = bunker;
    // No chassis and only a weapon: the factory is making a weapon for the bunker and not a
    // vehicle.
    factory->research[1] = 0;
    factory->research[4] = tiny::Gun;
    Start(*bunker, actAwaitWeapon, 35, 0);
    Start(*factory, actProduce, 300, 120);
    // The bunker takes over the factory's counter and length, 120 of 300, in place of its own 0 of
    // 35.
    Tick(*bunker);
    EXPECT_EQ(bunker->activity, actAwaitWeapon);
    EXPECT_EQ(bunker->activityValue2, 120);
    EXPECT_EQ(bunker->activityValue1, 300);
    // The factory has not come to the order yet: the bunker waits.
    factory->activity = actIdle;
    // An order in the factory's queue that names the bunker keeps the wait alive even while the
    // factory does nothing.
    Add(*factory, 'j', bunker);
    Tick(*bunker);
    EXPECT_EQ(bunker->activity, actAwaitWeapon);
    // A cancel takes the order back from the factory.
    Add(*bunker, 'x');
    Tick(*bunker);
    EXPECT_EQ(bunker->activity, actIdle);
    EXPECT_EQ(bunker->orders, nullptr);
    EXPECT_EQ(factory->orders, nullptr);
    // Nothing made and nothing ordered: the wait ends.
    Start(*bunker, actAwaitWeapon, 35, 0);
    // The factory is idle and its order went with the cancel, so nothing is left that could bring
    // a weapon.
    Tick(*bunker);
    EXPECT_EQ(bunker->activity, actIdle);
}

TEST_F(ActivityCompletionTest, AProductionWhosePlacerStoppedWaitingIsCancelled) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 22, 8, 3}, tiny::Factory);
    tbuilding* bunker = Building({1, tiny::NationA, 10, 8, 0}, tiny::Bunker);
    ASSERT_TRUE(factory && bunker && factory->baseNumber > 0);
    Pool(*factory).cans = 0;
    factory->research = {};
    factory->research[4] = tiny::Gun;
    factory->actionTarget = bunker;
    Start(*bunker, actAwaitWeapon, 35, 0);
    Start(*factory, actProduce, 300, 0);
    // While the bunker still waits, the production must run on. This tick shows that the cancel
    // below comes from the bunker's change alone.
    Tick(*factory);
    EXPECT_EQ(factory->activity, actProduce);
    bunker->activity = actIdle;
    Tick(*factory);
    EXPECT_EQ(factory->activity, actIdle);
    // Nothing of the gun's 7 cans was worked yet: they all come back.
    EXPECT_EQ(Pool(*factory).cans, 7);
}

TEST_F(ActivityCompletionTest, APusherLetsGoWhenTheVehicleHasFuelAgain) {
    tvehicle* v =
        Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    tclovek* pusher = Human({1, tiny::NationA, 10, 13, 0}, tiny::Mechanic);
    ASSERT_TRUE(v && pusher);
    v->outOfFuel = true;
    pusher->actionTarget = v;
    // The activity is far from its length, so it can end below only because the fuel is back and
    // not because it ran out.
    Start(*pusher, actLink, 100, 1);
    Tick(*pusher);
    EXPECT_EQ(pusher->activity, actLink);
    v->outOfFuel = false;
    Tick(*pusher);
    EXPECT_EQ(pusher->activity, actIdle);
    EXPECT_EQ(pusher->actionTarget, nullptr);
}

TEST_F(ActivityCompletionTest, ARecycledVehicleGoesInsideAndHalfItsPriceComesBack) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* workshop = Building({1, tiny::NationA, 22, 8, 0}, tiny::Workshop);
    tvehicle* v =
        Vehicle({1, tiny::NationA, 22, 14, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_TRUE(workshop && v && workshop->baseNumber > 0);
    tclovek* driver = v->driver.get();
    ASSERT_NE(driver, nullptr);
    v->actionTarget = workshop;
    v->fromToPos[4] = 22;
    v->fromToPos[5] = 8;
    // At 147 of 150 the vehicle is about to go inside. The one tick that follows moves it in,
    // shortly before the full length is reached.
    Start(*v, actRecycleEnter, 150, 147);
    Tick(*v);
    EXPECT_EQ(v->activity, actRecycled);
    EXPECT_EQ(v->activityValue1, 20);
    EXPECT_EQ(v->x, 22);
    EXPECT_EQ(v->y, 8);
    // The vehicle's position now equals the workshop's, so its old hex must be released or it
    // would stay blocked.
    EXPECT_NE(MapCell(22, 14).occupant, v);
    EXPECT_EQ(v->driver, nullptr);
    ASSERT_EQ(workshop->occupantCount, 1);
    EXPECT_EQ(workshop->occupants[1], driver);
    EXPECT_EQ(driver->container, workshop);
    EXPECT_EQ(workshop->activity, actRecycle);
    EXPECT_EQ(workshop->activityValue1, 300);
    // The workshop keeps the vehicle as its target for the whole recycling; the completion below
    // removes that vehicle and pays for it.
    EXPECT_EQ(workshop->actionTarget, v);
    // The recycled vehicle waits inside in its repeating activity.
    Start(*v, actRecycled, 20, 20);
    FinishActivity(*v);
    EXPECT_EQ(v->activity, actRecycled);
    EXPECT_EQ(v->activityValue2, 1);

    // Half of 19 cans is 9.5, to the even 10; the oil is the fuel's: 10,000 div 3,334 = 2.
    ResourcePool& pool = Pool(*workshop);
    pool.cans = pool.oil = pool.aldurite = 0;
    v->fuel = 10000;
    const int32_t count = ObjectCount();
    const int32_t number = v->id;
    Start(*workshop, actRecycle, 300, 300);
    FinishActivity(*workshop);
    EXPECT_EQ(pool.cans, 10);
    EXPECT_EQ(pool.oil, 2);
    EXPECT_EQ(ObjectAt(number), nullptr);
    // The vehicle's number is empty, yet the count is unchanged: it does not go down when an
    // object is removed.
    EXPECT_EQ(ObjectCount(), count);
    EXPECT_EQ(workshop->activity, actIdle);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(ActivityCompletionTest, SomeActivitiesAreFollowedByTheirNextOne) {
    // The two values differ, so the length of 45 expected below can come only from the second.
    DefVehicles.weapon[tiny::Gun].attack.frequency = {3, 45};
    tvehicle* v = Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    tclovek* h = Human({1, tiny::NationA, 20, 10, 0}, tiny::Soldier);
    ASSERT_TRUE(v && h);
    struct Case {
        const char* what;
        tmapobject* object;
        uint32_t activity;
        uint32_t next;
        int32_t length;
        int32_t counter;
    };
    const Case cases[] = {
        {"bulldozing reloads for the weapon's second frequency", v, actBulldoze, actBulldozeReload, 45, 1},
        {"camouflage hides", h, actCamouflage, actHide, 10, 0},
        {"a teleported object waits", h, actTeleported, actWait, 10, 1},
        {"a recycled vehicle goes on", v, actRecycled, actRecycled, 20, 1},
        {"a wait ends", h, actWait, actIdle, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each activity begins at 10 of 10. Where the next one has a length of 45 or 20, that
        // shows it was set anew and not carried over.
        Start(*c.object, c.activity, 10, 10);
        FinishActivity(*c.object);
        EXPECT_EQ(c.object->activity, c.next);
        EXPECT_EQ(c.object->activityValue1, c.length);
        EXPECT_EQ(c.object->activityValue2, c.counter);
    }
}

TEST_F(ActivityCompletionTest, AStudyOfAForeignPlanGoesOnUntilItsTotalOrABuildingOnTheHex) {
    tclovek* engineer = Human({1, tiny::NationA, 10, 10, 0}, tiny::Engineer);
    tbuilding* there = Building({2, tiny::NationB, 20, 20, 0}, tiny::Depot + 10);
    ASSERT_TRUE(engineer && there);
    struct Case {
        int32_t total;
        int32_t x, y;
        bool goesOn;
    };
    // A total of 155 is raised by the cycle's 20 to 175 and the study goes on; one that already
    // stands at 175 ends and is left as it is. The last case has a low total and ends because a
    // building stands on the hex.
    for (const Case c : {Case{155, 14, 14, true}, Case{175, 14, 14, false}, Case{20, 20, 20, false}}) {
        SCOPED_TRACE(c.total);
        ClearOrders(engineer);
        Add(*engineer, 'B', nullptr, c.x, c.y);
        engineer->activityParam3 = c.total;
        Start(*engineer, actStudyPlan, 20, 20);
        FinishActivity(*engineer);
        EXPECT_EQ(engineer->activity, c.goesOn ? actStudyPlan : actIdle);
        EXPECT_EQ(engineer->activityParam3, c.goesOn ? c.total + 20 : c.total);
        EXPECT_EQ(engineer->orders == nullptr, !c.goesOn);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Teleport and the mastodont

TEST_F(ActivityCompletionTest, ATeleportedObjectMovesHalfWayAndWaitsTenTicksAfter) {
    tclovek* human = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    ASSERT_NE(human, nullptr);
    // The first two parameters are the destination hex and the third is the direction to face on
    // arrival.
    human->activityParam1 = 25;
    human->activityParam2 = 20;
    human->activityParam3 = 4;
    Start(*human, actTeleported, 60, 0);
    // Half of 60 is 30: after 29 ticks the human has not moved, and the next tick carries it over.
    // The 31 ticks further down are the other half and the tick of the completion.
    for (int32_t i = 0; i < 29; ++i) Tick(*human);
    EXPECT_EQ(human->x, 10);
    Tick(*human);
    EXPECT_EQ(human->x, 25);
    EXPECT_EQ(human->y, 20);
    EXPECT_EQ(human->dir, 4);
    EXPECT_EQ(MapCell(25, 20).occupant, human);
    for (int32_t i = 0; i < 31; ++i) Tick(*human);
    EXPECT_EQ(human->activity, actWait);
    EXPECT_EQ(human->activityValue1, 10);
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(ActivityCompletionTest, ALoweredMastodontWithoutRiderRisesOnTheChecksWhoseDrawIsBelowTwenty) {
    tvehicle* m =
        Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(m, nullptr);
    // The random rise is for a mastodont without a rider, so the driver the vehicle came with has
    // to get out first.
    if (tclovek* rider = m->driver.get()) {
        LeaveVehicle(*rider, 14, 14);
    }
    ASSERT_EQ(m->driver, nullptr);
    m->chassis = 31;
    // A fixed seed makes the draws repeatable, so the second half of the test can draw the same
    // series and compare.
    core::SetRandomStreamSeed(6, 4711);
    m->phase = 12;
    // Started at its full length, so the very first tick already holds a check.
    Start(*m, actAnimate, AnimLength[12], AnimLength[12]);
    std::vector<int32_t> checks;
    int32_t rose = 0;
    for (int32_t t = 1; t <= 2000 && rose == 0; ++t) {
        // Must be read before the tick, since the tick itself starts the counter again and the
        // sign of a due check would be gone.
        const bool due = m->activityValue2 == m->activityValue1;
        Tick(*m);
        if (!due) continue;
        checks.push_back(t);
        if (m->phase != 12) rose = t;
    }
    ASSERT_NE(rose, 0);
    EXPECT_EQ(m->phase, 13);
    // The same draws again: every check before the rise drew 20 or more, the rise drew below 20.
    core::SetRandomStreamSeed(6, 4711);
    // One draw out of 1000 stands for one check. If anything else had drawn from this stream, or a
    // check had drawn twice, the series would shift and the comparison would fail.
    for (size_t i = 0; i < checks.size(); ++i) {
        const int32_t draw = core::RandomStream6(1000);
        EXPECT_EQ(draw < 20, i + 1 == checks.size()) << "check " << i << " at tick " << checks[i];
    }
    EXPECT_GT(checks.size(), 1u);
    ASSERT_GT(checks.size(), 2u);
    // The checks come at a steady distance, one per run of the animation. Comparing two distances
    // takes three checks, which the assertion above makes sure of.
    EXPECT_EQ(checks[1] - checks[0], checks[2] - checks[1]);
}

// ---------------------------------------------------------------------------------------------------------------
// Hover flags, the take-over of a building, a weapon for a waiting bunker

TEST_F(ActivityCompletionTest, AHoverVehicleIsAirborneAfterAStepOrTakeOffAndLandedAfterALanding) {
    tvehicle* v =
        Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(v, nullptr);
    struct Case {
        uint8_t movement;
        uint32_t activity;
        int32_t before;
        int32_t after;
    };
    // Movement type 7 is the hovering one. Taking off and the step activities 2 and 4 give 1
    // whatever the value was, landing gives 0, and a wait leaves it alone. Type 5 stays at 0 even
    // after a take-off.
    const Case cases[] = {
        {7, actTakeOff, 0, 1}, {7, 4, 0, 1},         {7, 2, 120, 1},
        {7, actLand, 260, 0},  {7, actWait, 30, 30}, {5, actTakeOff, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.movement) + " after " + std::to_string(c.activity));
        v->movementType = c.movement;
        v->animState3 = c.before;
        Start(*v, c.activity, 20, 20);
        FinishActivity(*v);
        EXPECT_EQ(v->animState3, c.after);
        EXPECT_EQ(v->activity, actIdle);
    }
}

TEST_F(ActivityCompletionTest, AnEmptyBuildingOfAnotherSideChangesSideOnceTheTakeOverLengthIsDown) {
    tclovek* soldier = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tbuilding* b = Building({2, tiny::NationB, 16, 10, 0}, tiny::Workshop + 10);
    ASSERT_TRUE(soldier && b);
    ASSERT_EQ(b->baseNumber, 0);
    // The length decides and not the counter, which is complete in both rounds. At 51 the soldier
    // stops and the building keeps its side; at 50 it changes hands. The order of the rounds
    // matters, as the second leaves a building of side 1.
    for (const int32_t length : {51, 50}) {
        SCOPED_TRACE(length);
        ClearRecords();
        ClearOrders(soldier);
        Add(*soldier, 'e', b);
        soldier->actionTarget = b;
        Start(*soldier, actCapture, length, length);
        FinishActivity(*soldier);
        EXPECT_EQ(soldier->activity, actIdle);
        if (length > 50) {
            EXPECT_EQ(b->side, 2);
            EXPECT_TRUE(Events().empty());
            continue;
        }
        EXPECT_EQ(b->side, 1);
        EXPECT_EQ(soldier->orders, nullptr);
        EXPECT_EQ(soldier->actionTarget, nullptr);
        ASSERT_NE(b->orders, nullptr);
        // The building is given a cancel order with its new side, the same letter that stops
        // research and production in the tests above.
        EXPECT_EQ(b->orders->letter, 'x');
        // A mark of -1 is the neutral one for target choice: the building is then ranked by its
        // kind for side 1.
        EXPECT_EQ(b->sideMark[1], -1);
        EXPECT_EQ(Events(), std::vector<std::string>{Event(14, {b->id, 2, soldier->id})});
    }
    EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
}

TEST_F(ActivityCompletionTest, AWeaponMadeForAWaitingBunkerIsMountedOnIt) {
    ASSERT_NE(Depot(), nullptr);
    tbuilding* factory = Building({1, tiny::NationA, 22, 8, 3}, tiny::Factory);
    tbuilding* bunker = Building({1, tiny::NationA, 10, 8, 0}, tiny::Bunker);
    ASSERT_TRUE(factory && bunker);
    factory->research[1] = 0;
    factory->research[4] = tiny::Gun;
    factory->actionTarget = bunker;
    Start(*bunker, actAwaitWeapon, 35, 0);
    Start(*factory, actProduce, 300, 300);
    // With no chassis in the production, the completion goes straight to the bunker: no delivery
    // follows, both buildings are idle at once, and event 7 names the bunker before the factory.
    FinishActivity(*factory);
    EXPECT_EQ(factory->activity, actIdle);
    EXPECT_EQ(bunker->activity, actIdle);
    EXPECT_EQ(bunker->turretWeapon, tiny::Gun);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(7, {bunker->id, factory->id})});
}

}  // namespace
}  // namespace sim
