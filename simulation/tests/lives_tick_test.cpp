// The lives pass, the corpses' ageing and the timed charges: when a human falls, bleeds, dies and gets up, when a
// vehicle starts burning and how fast it burns down, how a building goes into ruin and comes back, which corpse goes,
// and when a charge goes off and its impact lands.
#include "simulation/lives_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "platform/clock.h"
#include "platform/scoped_hook.h"
#include "simulation/charges.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/grid_occupancy.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/recording_world_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_markers.h"
#include "world/mines.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// These three are technology numbers, the first index into SideTechState; Research puts the side
// second.
constexpr int32_t StimulantTechnology = 5;
constexpr int32_t TauFieldTechnology = 30;
constexpr int32_t LimitedTeleportTechnology = 37;

// Writes each sound request down as text so that a test can compare it exactly. The id is turned
// into text at the call, so the record holds even if the object is removed later.
class LivesSimHooks : public SimHooks {
public:
    std::vector<std::string> calls;
    void PlaySpecialSound(tmapobject& o, int32_t code) override {
        calls.push_back("PlaySpecialSound(#" + std::to_string(o.id) + ", " + std::to_string(code) + ")");
    }
    void RestartBuildingSound(tbuilding& b) override {
        calls.push_back("RestartBuildingSound(#" + std::to_string(b.id) + ")");
    }
};

// The tests share a flat 40 by 30 map, recorded world hooks, a fake clock and recorded sound
// hooks. A test sets fields by hand, calls Tick once per simulated tick and then reads the
// objects, the order letters and the recorded calls.
class LivesTickTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeFlatMap(40, 30);
        // Entry 387 is the text that the hint about a fallen depot is expected to carry.
        core::LoadTextTable(core::BuildTextTable("387\tstore lost\n", "test"), "test");
        clockGuard.emplace(platform::CurrentClock, platform::SetClock, &clock);
        simGuard.emplace(CurrentSimHooks, SetSimHooks, &simHooks);
        CurrentTick = 1;
    }
    // The two world flags are globals, so they are put back here even when a test stops early at a
    // failed ASSERT. The guards go in the reverse order of their installation, before the base
    // fixture is taken down.
    void TearDown() override {
        Armageddon = false;
        WorldFrozen = false;
        simGuard.reset();
        clockGuard.reset();
        core::ResetTextTable();
        SimulationTest::TearDown();
    }

    // Builds the text under which the recorder keeps a script event: n is the event number, number
    // the id of the object it is about.
    static std::string Event(int32_t n, int32_t number) {
        return "RaiseScriptEvent(" + std::to_string(n) + ", " + std::to_string(number) + ")";
    }
    // Keeps the script events in the order they were raised and drops the other calls of that
    // group, so a test can demand the exact list. ClearCalls empties the record between two phases
    // of a test.
    std::vector<std::string> Events() {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Scripts)) {
            if (call.rfind("RaiseScriptEvent(", 0) == 0) found.push_back(call);
        }
        return found;
    }
    std::vector<std::string> Hints() {
        std::vector<std::string> found;
        for (const std::string& call : RecordHooks().Calls(fixtures::HookGroup::Shell)) {
            if (call.rfind("AddHint(", 0) == 0) found.push_back(call);
        }
        return found;
    }
    // One lives pass at the next tick.
    static void Tick() {
        // The counter goes up before the pass, so after Tick returns CurrentTick is still the tick
        // the pass ran in. From the start value 1 the first pass runs at tick 2.
        ++CurrentTick;
        LivesTick();
    }
    static void Research(int32_t side, int32_t tech) { SideTechState[tech][side].researched = 1; }
    // Writes the same value into all four levels, so a test need not care which of them the pass
    // reads.
    static void SetUpgrade(int32_t upgrade, int32_t value) {
        Upgrades[static_cast<size_t>(upgrade)].level = {value, value, value, value};
    }
    // Makes a soldier of side 1 that is ready to fall, not one already down: dying is still 0
    // until the next pass. The nation is overwritten after creation, so it can differ from the one
    // the soldier was made with. Use x to keep a second soldier off the first one's hex; the
    // result can be null and callers must check it.
    tclovek* Lying(int32_t lives, int32_t stamina, int32_t nation = tiny::NationA, int32_t x = 10) {
        tclovek* h = Human({1, tiny::NationA, x, 10, 0}, tiny::Soldier);
        if (h == nullptr) return nullptr;
        h->nation = static_cast<uint8_t>(nation);
        h->attributes[1] = static_cast<int16_t>(stamina);
        h->lives = lives;
        return h;
    }

    // Declared before the guards, so the clock and the hooks outlive the guards that point to
    // them. The building test expects the 7000 again in alertUntilMs.
    platform::FakeClock clock{7000};
    std::optional<platform::ScopedDevice<platform::Clock>> clockGuard;
    LivesSimHooks simHooks;
    std::optional<platform::ScopedDevice<SimHooks>> simGuard;
};

// ---- Humans

// The hit timer of a human runs down a tick at a time; a crate keeps its amount in the same field and keeps it.
TEST_F(LivesTickTest, AHitHumansTimerRunsDownAndACrateKeepsItsAmount) {
    tclovek* h = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tcrate* crate = As<tcrate>(Crate({0, 0, 14, 10, 0}, Material::Cans, 3));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(crate, nullptr);
    h->animState2 = 250;
    for (int32_t t = 0; t < 10; ++t) Tick();
    EXPECT_EQ(h->animState2, 240);
    EXPECT_EQ(crate->amount(), 3);
}

// Stamina 10 gives an interval of 2 x 10 = 20 counts. From 250 lives, 124 losses of two make 248
// and leave 2 at count 2480; the 125th loss, at count 2500, takes the last two and turns dying to
// -1.
TEST_F(LivesTickTest, AFallenHumanWithStaminaTenBleedsTwoLivesEveryTwentyCountsAndIsDeadAtCount2500) {
    tclovek* h = Lying(250, 10);
    ASSERT_NE(h, nullptr);
    Tick();
    EXPECT_EQ(h->dying, 1);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(1, h->id)});
    std::vector<int32_t> lossCounts;
    // The test for dying > 0 ends the loop if death comes too early; a dead human's negative count
    // would otherwise stay below 2480 for good.
    while (h->dying > 0 && h->dying < 2480) {
        const int32_t before = h->lives;
        Tick();
        if (h->lives != before) lossCounts.push_back(h->dying);
    }
    EXPECT_EQ(h->lives, 2);
    ASSERT_EQ(lossCounts.size(), 124u);
    for (size_t i = 0; i < lossCounts.size(); ++i) EXPECT_EQ(lossCounts[i], 20 * static_cast<int32_t>(i + 1));
    while (h->dying > 0 && h->dying < 2499) Tick();
    EXPECT_EQ(h->lives, 2);
    Tick();
    EXPECT_EQ(h->dying, -1);
    EXPECT_EQ(h->lives, 0);
}

// The upgrade acts as a percentage of the normal bleeding, held between 1 and 100. At 50 one of
// two due losses is skipped, so 250 lives stay 250 at count 20, drop to 248 at 40 and are still
// 248 at 60. The first case has the technology and the upgrade too, but a nation the field does
// not serve.
TEST_F(LivesTickTest, TheTauFieldSlowsTheBleedingOfItsNations) {
    struct Case {
        const char* what;
        int32_t nation;
        int32_t tauUpgrade;
        int32_t livesAt20, livesAt40, livesAt60;  // after the counts 20, 40 and 60
    };
    const Case cases[] = {
        {"nation 1 has no field", tiny::NationA, 50, 248, 246, 244},
        {"at 50: every other such count", 0, 50, 250, 248, 248},
        {"above 100 bleeds as 100 does", 0, 150, 248, 246, 244},
        {"below 1 bleeds as 1, the slowest", 0, 0, 250, 250, 250},
    };
    Research(1, TauFieldTechnology);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUpgrade(36, c.tauUpgrade);
        tclovek* h = Lying(250, 10, c.nation);
        ASSERT_NE(h, nullptr);
        Tick();
        std::vector<int32_t> lives;
        while (h->dying < 60) {
            Tick();
            // Lives are noted at the counts 20, 40 and 60 whether or not a loss fell there, so a
            // skipped loss shows as a repeated number.
            if (h->dying % 20 == 0) lives.push_back(h->lives);
        }
        EXPECT_EQ(lives, (std::vector<int32_t>{c.livesAt20, c.livesAt40, c.livesAt60}));
        // Frees the hex (10, 10) for the next case's soldier.
        RemoveGameObject(*h, false);
    }
}

// The interval is twice the stamina, so a stamina of 0 would give an interval of 0, by which no
// count can be divided. Raised to 1, it gives a loss at each even count.
TEST_F(LivesTickTest, AStaminaBelowOneCountsAsOne) {
    for (int32_t stamina : {0, -4}) {
        SCOPED_TRACE(stamina);
        tclovek* h = Lying(250, stamina);
        ASSERT_NE(h, nullptr);
        Tick();
        Tick();  // count 2: divisible by 2 x 1
        EXPECT_EQ(h->lives, 248);
        RemoveGameObject(*h, false);
    }
}

// A fall clears the human's own orders and what others hold against it, with one exception: the
// scientist's 'l' order keeps its fallen target, while the guard's 'F' order and actionTarget go.
TEST_F(LivesTickTest, AFallingHumanDropsItsOrdersAndTheReferencesToIt) {
    tclovek* h = Lying(250, 10);
    tclovek* medic = Human({1, tiny::NationA, 14, 10, 0}, tiny::Scientist);
    tclovek* guard = Human({1, tiny::NationA, 16, 10, 0}, tiny::Soldier);
    ASSERT_NE(medic, nullptr);
    ASSERT_NE(guard, nullptr);
    AddOrder(*h, false)->letter = 'M';
    OrderNode* heal = AddOrder(*medic, false);
    heal->letter = 'l';
    heal->target = h;
    OrderNode* follow = AddOrder(*guard, false);
    follow->letter = 'F';
    follow->target = h;
    guard->actionTarget = h;
    Tick();
    EXPECT_EQ(h->dying, 1);
    EXPECT_EQ(Letters(*h), "");
    EXPECT_EQ(Letters(*medic), "l");
    EXPECT_EQ(Letters(*guard), "");
    EXPECT_EQ(guard->actionTarget.get(), nullptr);
}

// Both have few enough lives to fall, yet neither does and no event is raised. The one inside is
// given the order 'u' instead, the walker is held up by its activity.
TEST_F(LivesTickTest, AHumanMovingOrInsideABuildingDoesNotFall) {
    tclovek* walker = Lying(250, 10);
    ASSERT_NE(walker, nullptr);
    walker->activity = 1;
    tbuilding* bunker = Building({1, tiny::NationA, 20, 20, 0}, tiny::Depot);
    tclovek* inside = Human({1, tiny::NationA, 24, 20, 0}, tiny::Soldier);
    ASSERT_NE(bunker, nullptr);
    ASSERT_NE(inside, nullptr);
    // The human is taken off its own hex before it is tied to the building, or the map would still
    // show it at (24, 20). The tie has two sides that must agree: container on the human, and the
    // slot with the count on the building, whose slots start at 1.
    RemoveObjectFromMap(*inside, true);
    inside->x = bunker->x;
    inside->y = bunker->y;
    inside->container = bunker;
    bunker->occupants[1] = inside;
    bunker->occupantCount = 1;
    inside->lives = 250;
    Tick();
    EXPECT_EQ(walker->dying, 0);
    EXPECT_EQ(inside->dying, 0);
    EXPECT_EQ(Letters(*inside), "u");
    EXPECT_TRUE(Events().empty());
}

// With 600 lives the fall comes from sleepTicks alone, and it is announced by event 4 where a fall
// from low lives raises event 1. Getting up raises event 59 in both cases.
TEST_F(LivesTickTest, ASleeperFallsAndGetsUpWhenItsSleepHasRunOut) {
    tclovek* h = Lying(600, 10);
    ASSERT_NE(h, nullptr);
    h->sleepTicks = 30;
    RunTicks(1);
    EXPECT_EQ(h->dying, 1);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(4, h->id)});
    RecordHooks().ClearCalls();
    int32_t ticks = 1;
    // The limit of 100 keeps a sleeper that never gets up from hanging the test.
    while (h->dying > 0 && ticks < 100) {
        RunTicks(1);
        ++ticks;
    }
    EXPECT_EQ(h->dying, 0);
    EXPECT_EQ(h->sleepTicks, 0);
    // The 30 ticks of sleep may take up to two ticks more, counting the one in which it fell.
    EXPECT_LE(ticks, 32);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(59, h->id)});
}

// Someone on their feet has no dying count to measure by, so the losses follow the tick number:
// those divisible by 2 x 10. Two losses of two in 45 ticks leave 246.
TEST_F(LivesTickTest, AStimulatedHumanStaysUpAndLosesTwoLivesEveryTwiceStaminaTicks) {
    Research(1, StimulantTechnology);
    tclovek* h = Lying(250, 10, tiny::NationB);
    ASSERT_NE(h, nullptr);
    // Starting from 0 makes the passes run at ticks 1 to 45, which hold just the multiples 20 and
    // 40.
    CurrentTick = 0;
    std::vector<int32_t> lossTicks;
    for (int32_t i = 0; i < 45; ++i) {
        const int32_t before = h->lives;
        Tick();
        if (h->lives != before) lossTicks.push_back(CurrentTick);
    }
    EXPECT_EQ(h->dying, 0);
    EXPECT_EQ(lossTicks, (std::vector<int32_t>{20, 40}));
    EXPECT_EQ(h->lives, 246);
    EXPECT_TRUE(Events().empty());
}

// Lives raised to 400 end the fall at the next pass. An order given while the human lay there is
// dropped as it gets up, so it does not rise and act on it.
TEST_F(LivesTickTest, AHumanHealedWhileLyingGetsUp) {
    tclovek* h = Lying(250, 10);
    ASSERT_NE(h, nullptr);
    Tick();
    ASSERT_EQ(h->dying, 1);
    AddOrder(*h, false)->letter = 'M';
    h->lives = 400;
    RecordHooks().ClearCalls();
    Tick();
    EXPECT_EQ(h->dying, 0);
    EXPECT_EQ(Letters(*h), "");
    EXPECT_EQ(Events(), std::vector<std::string>{Event(59, h->id)});
}

// The script handler runs in the middle of the pass and may delete the very object being worked
// on. The pass must not touch that object afterwards, and must still reach the second soldier in
// the same tick.
TEST_F(LivesTickTest, AnObjectThatAHandlerRemovesAsItFallsIsLeftAloneAndTheNextOneGoesOn) {
    struct Case {
        const char* what;
        std::function<tmapobject*()> make;
    };
    const Case cases[] = {
        {"a human", [&]() -> tmapobject* { return Lying(250, 10); }},
        {"a vehicle",
         [&]() -> tmapobject* {
             return Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual,
                            tiny::Gun);
         }},
        {"a building",
         [&]() -> tmapobject* {
             return Building({1, tiny::NationA, 10, 10, 0}, tiny::Lab);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmapobject* o = c.make();
        tclovek* next = Lying(250, 10, tiny::NationA, 30);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(next, nullptr);
        o->lives = 250;
        // The id is copied because o dangles once the handler has removed the object; from then on
        // it is looked up by number.
        const int32_t number = o->id;
        RecordHooks().scriptHandler = [&](int32_t event, std::span<const int32_t> args) {
            // The second soldier's fall raises event 1 as well, so the id has to match too.
            if (event == 1 && args[0] == number) RemoveGameObject(*ObjectAt(number), false);
        };
        Tick();
        // The handler holds a reference to number, which ends with this round of the loop, so it
        // must be taken off before then.
        RecordHooks().scriptHandler = nullptr;
        EXPECT_EQ(ObjectAt(number), nullptr);
        EXPECT_EQ(next->dying, 1);
        EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
        RemoveGameObject(*next, false);
    }
}

// Calls the step back directly, without a lives pass. The expected moveDir differs as well: 4
// after a step to x 9, 6 when the vehicle stays at x 10.
TEST_F(LivesTickTest, AFallenMastodontStepsBackUnlessThatHexIsClosed) {
    struct Case {
        const char* what;
        bool wall;
        int32_t x;
        uint8_t moveDir;
    };
    for (const Case& c : {Case{"a free hex behind it", false, 9, 4}, Case{"a wall behind it", true, 10, 6}}) {
        SCOPED_TRACE(c.what);
        tvehicle* v =
            Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(v, nullptr);
        // Closes the single hex (9, 10), the one the free case steps onto. The wall is not taken
        // away again, so this case has to come last.
        if (c.wall) fixtures::PutWall({9, 10, 9, 10});
        MastodontFallBack(*v);
        EXPECT_EQ(v->x, c.x);
        EXPECT_EQ(v->y, 10);
        EXPECT_EQ(v->moveDir, c.moveDir);
        EXPECT_EQ(fixtures::CheckGridOccupancy(), "");
        RemoveGameObject(*v, false);
    }
}

// ---- Vehicles

TEST_F(LivesTickTest, AVehicleStartsBurningOnlyOnceItIsIdle) {
    tvehicle* v = Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    v->lives = 250;
    v->activity = 2;
    Tick();
    EXPECT_EQ(v->dying, 0);
    EXPECT_TRUE(Events().empty());
    v->activity = actIdle;
    Tick();
    EXPECT_EQ(v->dying, 1);
    EXPECT_EQ(Events(), std::vector<std::string>{Event(1, v->id)});
    EXPECT_EQ(Letters(*v), "U");
}

// The interval is half the chassis defence in whole numbers plus one, and at least 1: 7 gives 3 +
// 1 = 4, 420 gives 211, and -2 would give 0 and is raised to 1.
TEST_F(LivesTickTest, ABurningVehicleLosesThreeLivesPerIntervalAndItsDriverIsToldOutEveryTick) {
    struct Case {
        int32_t defend;
        int32_t interval;
    };
    for (const Case& c : {Case{7, 4}, Case{420, 211}, Case{-2, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.defend);
        // The defence is set in the table for the chassis type, not on the vehicle, and before the
        // vehicle is made.
        DefVehicles.chassis[tiny::SmallChassis].defence = c.defend;
        tvehicle* v =
            Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(v, nullptr);
        v->lives = 250;
        Tick();
        ASSERT_EQ(v->dying, 1);
        std::vector<int32_t> lossCounts;
        // Two intervals of ticks after count 1 hold just two multiples of the interval, hence two
        // losses of three: 250 - 6 = 244.
        for (int32_t i = 0; i < 2 * c.interval; ++i) {
            // With the orders emptied before each pass, a 'U' found afterwards must have been
            // given in that same pass.
            ClearOrders(v);
            const int32_t before = v->lives;
            Tick();
            if (v->lives != before) lossCounts.push_back(v->dying);
            EXPECT_EQ(Letters(*v), "U");
        }
        EXPECT_EQ(lossCounts.size(), 2u);
        if (lossCounts.size() == 2u) {
            EXPECT_EQ(lossCounts[1] - lossCounts[0], c.interval);
            EXPECT_EQ(lossCounts[0] % c.interval, 0);
        }
        EXPECT_EQ(v->lives, 244);
        RemoveGameObject(*v, false);
    }
}

TEST_F(LivesTickTest, AVehicleBurntDownBecomesAWreckThatCountsDown) {
    // Defence 1 gives 1 / 2 + 1 = 1, so the vehicle loses lives at each tick and the steps below
    // are easy to follow.
    DefVehicles.chassis[tiny::SmallChassis].defence = 1;
    tvehicle* v = Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v, nullptr);
    v->lives = 5;
    Tick();  // starts burning
    Tick();  // 5 -> 2
    EXPECT_EQ(v->lives, 2);
    Tick();  // below 4: 0, a wreck
    EXPECT_EQ(v->lives, 0);
    EXPECT_EQ(v->dying, -1);
    Tick();
    Tick();
    // Below zero the count goes on downwards: -1 when it became a wreck, then -2 and -3.
    EXPECT_EQ(v->dying, -3);
}

// The jump needs a store at least half the reach away. The first depot is ten hexes off with a
// reach of 6, so the vehicle jumps; the second is 3 hexes off, less than 8 / 2 = 4, so it just
// burns.
TEST_F(LivesTickTest, ABurningVehicleOfALimitedTeleportSideJumpsTowardsItsStore) {
    struct Case {
        const char* what;
        int32_t depotX;
        int32_t reach;
        bool jumps;
    };
    const Case cases[] = {
        {"ten hexes from its depot", 20, 6, true},
        {"closer than half its reach", 13, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Research(1, LimitedTeleportTechnology);
        SetUpgrade(40, c.reach);
        tbuilding* depot = Building({1, tiny::NationA, c.depotX, 10, 0}, tiny::Depot);
        tvehicle* v =
            Vehicle({1, tiny::NationA, 10, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        ASSERT_NE(depot, nullptr);
        ASSERT_NE(v, nullptr);
        v->nation = 3;
        v->lives = 250;
        // Drops what making the objects may have recorded, leaving the calls of the one pass
        // below.
        RecordHooks().ClearCalls();
        simHooks.calls.clear();
        Tick();
        if (c.jumps) {
            EXPECT_EQ(Events(), (std::vector<std::string>{Event(1, v->id), Event(45, v->id)}));
            EXPECT_EQ(simHooks.calls, std::vector<std::string>{"PlaySpecialSound(#" + std::to_string(v->id) + ", 2)"});
            ASSERT_EQ(v->activity, 45u);
            // While activity 45 runs, its two parameters hold the hex the vehicle is bound for.
            // The distance may miss the reach of 6 by one, and the hex must lie closer to the
            // depot than 6, against ten before.
            const int32_t jump = HexDistance(10, 10, v->activityParam1, v->activityParam2);
            EXPECT_GE(jump, 5);
            EXPECT_LE(jump, 7);
            EXPECT_LT(HexDistance(v->activityParam1, v->activityParam2, depot->x, depot->y), 6);
        } else {
            EXPECT_EQ(Events(), std::vector<std::string>{Event(1, v->id)});
            EXPECT_NE(v->activity, 45u);
        }
        RemoveGameObject(*v, false);
        RemoveGameObject(*depot, false);
    }
}

// ---- Buildings

TEST_F(LivesTickTest, ABuildingFallsIntoRuinAndComesBackWhenRepaired) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t playerSide;
        uint32_t activity;
        bool hint;
    };
    const Case cases[] = {
        {"the player's depot", tiny::Depot, 1, actIdle, true},
        {"another side's depot", tiny::Depot, 2, actIdle, false},
        {"a producing factory", tiny::Factory, 1, 23, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerSide = static_cast<uint8_t>(c.playerSide);
        tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, c.type);
        tbuilding* lab = Building({1, tiny::NationA, 24, 20, 0}, tiny::Lab);
        tclovek* inside = Human({1, tiny::NationA, 28, 24, 0}, tiny::Soldier);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(lab, nullptr);
        ASSERT_NE(inside, nullptr);
        // Remembered now because the lab's base number drops to 0 while the depot lies in ruin and
        // must return to this same value.
        const int32_t base = b->baseNumber;
        if (c.type == tiny::Depot) {
            EXPECT_EQ(lab->baseNumber, base);
        }
        RemoveObjectFromMap(*inside, true);
        inside->x = b->x;
        inside->y = b->y;
        inside->container = b;
        b->occupants[1] = inside;
        b->occupantCount = 1;
        b->activity = c.activity;
        // Values far from 1 and 2, so that the check after the fall proves an idle building's
        // values were rewritten and not merely left alone.
        b->activityValue1 = 500;
        b->activityValue2 = 100;
        b->lives = 250;
        RecordHooks().ClearCalls();
        Tick();
        EXPECT_EQ(b->dying, 1);
        EXPECT_EQ(b->activity, actBroken);
        EXPECT_EQ(b->suspend, c.activity);
        EXPECT_EQ(Letters(*inside), "u");
        EXPECT_EQ(Events(), std::vector<std::string>{Event(1, b->id)});
        if (c.activity == actIdle) {
            EXPECT_EQ(b->activityValue1, 1);
            EXPECT_EQ(b->activityValue2, 2);
        }
        if (c.type == tiny::Depot) {
            EXPECT_EQ(lab->baseNumber, 0);
        }
        if (c.hint) {
            EXPECT_EQ(Hints(),
                      std::vector<std::string>{"AddHint(\"store lost\", 30000, 2, " + std::to_string(b->id) + ", -1)"});
            // This is the time of the fake clock, which does not move during the test.
            EXPECT_EQ(b->alertUntilMs, 7000);
        } else {
            EXPECT_TRUE(Hints().empty());
            EXPECT_EQ(b->alertUntilMs, 0);
        }

        // One life above the level at which it fell is enough; no repair order is needed for the
        // pass to notice.
        b->lives = 251;
        RecordHooks().ClearCalls();
        Tick();
        EXPECT_EQ(b->dying, 0);
        EXPECT_EQ(b->activity, c.activity);
        EXPECT_EQ(Events(), std::vector<std::string>{Event(59, b->id)});
        if (c.type == tiny::Depot) {
            EXPECT_EQ(lab->baseNumber, base);
        }
        if (c.activity == actIdle) {
            EXPECT_EQ(b->activityValue1, 1);
        }

        // Both sides of the tie are undone before anything is removed, so neither removal meets an
        // object that still refers to the other.
        b->occupantCount = 0;
        b->occupants[1] = nullptr;
        inside->container = nullptr;
        RemoveGameObject(*inside, false);
        RemoveGameObject(*lab, false);
        RemoveGameObject(*b, false);
    }
}

TEST_F(LivesTickTest, ARuinLosesFourLivesPerIntervalUntilItIsDeadAndThenCountsDown) {
    tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
    ASSERT_NE(b, nullptr);
    // The same rule as for vehicles, half the defence plus one: 6 / 2 + 1 = 4.
    b->defence = 6;  // every 4th count
    b->lives = 9;
    std::vector<int32_t> lives;
    for (int32_t i = 0; i < 16; ++i) {
        Tick();
        lives.push_back(b->lives);
        if (i == 0) {
            EXPECT_EQ(b->dying, 1);
        }
    }
    // Down at the first tick, then counts 4, 8 and 12: 9 - 4, 5 - 4, and below 5 none left.
    EXPECT_EQ(lives, (std::vector<int32_t>{9, 9, 9, 5, 5, 5, 5, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    // The twelfth pass takes the last life and sets dying to -1; the four passes after it bring it
    // to -5.
    EXPECT_EQ(b->dying, -5);
}

// With the building at 0 lives the occupants are hurt in the very first pass: 900 becomes 880,
// while 15 - 20 would be below zero and stops at 1. They are ordered out by 'u' as well.
TEST_F(LivesTickTest, OccupantsOfARuinWithoutLivesLoseTwentyButKeepOne) {
    tbuilding* b = Building({1, tiny::NationA, 20, 20, 0}, tiny::Lab);
    tclovek* a = Human({1, tiny::NationA, 28, 24, 0}, tiny::Soldier);
    tclovek* z = Human({1, tiny::NationA, 30, 24, 0}, tiny::Soldier);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(z, nullptr);
    for (tclovek* h : {a, z}) {
        RemoveObjectFromMap(*h, true);
        h->container = b;
        // The count goes up first because the slots start at 1.
        b->occupants[++b->occupantCount] = h;
    }
    a->lives = 900;
    z->lives = 15;
    b->lives = 0;
    Tick();
    EXPECT_EQ(a->lives, 880);
    EXPECT_EQ(z->lives, 1);
    EXPECT_EQ(Letters(*a), "u");
    // Unties the occupants on both sides, so that taking the world down finds no links between
    // them.
    b->occupantCount = 0;
    for (tclovek* h : {a, z}) h->container = nullptr;
}

// ---- Corpses

TEST_F(LivesTickTest, OnlyOneOldCorpseGoesATickAndThoseAfterItWait) {
    // Pushed oldest first, so the list holds them newest first: young, oldA, oldB, last.
    tcorpse* last = PushCorpse(std::make_unique<tcorpse>());
    tcorpse* oldB = PushCorpse(std::make_unique<tcorpse>());
    tcorpse* oldA = PushCorpse(std::make_unique<tcorpse>());
    tcorpse* young = PushCorpse(std::make_unique<tcorpse>());
    last->age = 7;
    oldB->age = 10999;
    oldA->age = 10999;
    young->age = 5;
    auto ages = [] {
        std::vector<int32_t> a;
        for (const auto& c : CorpseList()) a.push_back(c->age);
        return a;
    };
    // The young corpse ages from 5 to 6, then oldA reaches 11000 and goes, which ends the pass:
    // oldB stays at 10999 and last at 7. The second pass does the same with oldB, and only the
    // third reaches the end of the list.
    CorpseTick();
    EXPECT_EQ(ages(), (std::vector<int32_t>{6, 10999, 7}));
    CorpseTick();
    EXPECT_EQ(ages(), (std::vector<int32_t>{7, 7}));
    CorpseTick();
    EXPECT_EQ(ages(), (std::vector<int32_t>{8, 8}));
}

// ---- Timed charges

class ChargesTickTest : public LivesTickTest {
protected:
    // Entries are numbered from 1, with the newest charge first. The kind of a charge is also its
    // timer, one byte wide.
    static uint8_t KindAt(int32_t n) { return MapMarkerList.entries[n].kind; }
    // Tells whether an impact, a delayed event of kind 13, is queued and not yet carried out.
    static bool ImpactWaits() {
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get())
            if (e->kind == 13 && !e->done) return true;
        return false;
    }
};

// The kind counts up from 156 and the charge goes off when a pass finds it at 0. The pass in the
// tick of laying makes it 157, 99 more reach 256, which a byte holds as 0, and the hundredth tick
// after laying sets it off.
TEST_F(ChargesTickTest, AChargeLaidAs156GoesOffAHundredTicksLaterAndItsImpactLandsTheTickAfter) {
    tclovek* layer = Human({1, tiny::NationA, 10, 10, 0}, tiny::Soldier);
    tvehicle* victim =
        Vehicle({2, tiny::NationB, 14, 10, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(victim, nullptr);
    const int32_t laid = CurrentTick;
    const NodePos node = HexToNode(layer->x, layer->y);
    // Sets all four low bits of the cover beforehand, so that finding them 0 later shows the
    // charge going off cleared them.
    MapNode(node.nx, node.ny).cover |= 0x0F;
    ASSERT_TRUE(LayMine(layer));
    ChargesTick();  // the rest of the tick it was laid in
    DelayedEventsTick();
    int32_t wentOff = 0;
    int32_t landed = 0;
    // Stops once the impact has landed; 110 ticks leave room for the expected 101 and keep a dud
    // from looping without end.
    for (int32_t i = 0; i < 110 && landed == 0; ++i) {
        ++CurrentTick;
        const int32_t count = MapMarkerList.count;
        ChargesTick();
        // A shorter marker list is the sign that the charge has gone off. Its impact must already
        // be queued at that moment, but not yet carried out.
        if (MapMarkerList.count < count) {
            wentOff = CurrentTick;
            EXPECT_TRUE(ImpactWaits());
            // The ground marks where it lay are reset at once; the impact's crater comes only the next tick.
            EXPECT_EQ(MapNode(node.nx, node.ny).cover & 15, 0);
        }
        // Read after ChargesTick, so a loss seen below can come only from the delayed events. That
        // separates the tick of going off from the tick of landing.
        const int32_t lives = victim->lives;
        DelayedEventsTick();
        if (victim->lives < lives) landed = CurrentTick;
    }
    EXPECT_EQ(wentOff - laid, 100);
    EXPECT_EQ(landed - wentOff, 1);
}

// The list starts as 0, 255, 200. The first entry goes, 255 slides into slot 1, which the scan has
// already passed, and 200 in slot 2 becomes 201. One pass later 255 wraps to 0 and 201 becomes
// 202.
TEST_F(ChargesTickTest, TheEntryThatMovesUpIntoAGoneChargesPlaceWaitsForTheNextTick) {
    // Newest first: the charge at 0 goes off; the one counting (255) moves up into its place unseen.
    ASSERT_TRUE(AddMine(5, 5, 1, 200));
    ASSERT_TRUE(AddMine(6, 5, 1, 255));
    ASSERT_TRUE(AddMine(7, 5, 1, 0));
    ChargesTick();
    ASSERT_EQ(MapMarkerList.count, 2);
    EXPECT_EQ(KindAt(1), 255);
    EXPECT_EQ(KindAt(2), 201);
    ChargesTick();
    EXPECT_EQ(KindAt(1), 0);
    EXPECT_EQ(KindAt(2), 202);
}

// Of the charges, 156 counts on to 157, while 155 and 128 stay as they are: the timer runs from
// 156 upwards. With WorldFrozen set not even the 156 moves.
TEST_F(ChargesTickTest, WaitingChargesAFrozenWorldAndTheEntriesBehindTheChargesDoNotCount) {
    ASSERT_TRUE(AddMine(5, 5, 1, 128));
    ASSERT_TRUE(AddMine(6, 5, 1, 155));
    ASSERT_TRUE(AddMine(7, 5, 1, 156));
    // A permanent marker behind the charges ends the scan: a timed kind after it is not counted.
    MapMarkerList.entries[4] = {8, 5, static_cast<uint8_t>(MarkerKind::OilSource), {}, 0};
    // A kind of 160 would become 161 if the scan went past the permanent marker before it. Both
    // entries are written by hand, so the count has to be raised to 5 as well.
    MapMarkerList.entries[5] = {9, 5, 160, {}, 0};
    MapMarkerList.count = 5;
    WorldFrozen = true;
    ChargesTick();
    EXPECT_EQ(KindAt(1), 156);
    WorldFrozen = false;
    ChargesTick();
    EXPECT_EQ(KindAt(1), 157);
    EXPECT_EQ(KindAt(2), 155);
    EXPECT_EQ(KindAt(3), 128);
    EXPECT_EQ(KindAt(5), 160);
}

}  // namespace
}  // namespace sim
