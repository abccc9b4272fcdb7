// The world pass and the object tick: the rotating order of the pass and where the next one starts, the idle
// counter's long-idle line, smoke by damage, the fuel tick, the half-way move of a step, the counters of the held
// and restarting codes, the removal of an object during its own tick, and the per-side summary.
#include "simulation/world_tick.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "platform/scoped_hook.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/laser_link_seams.h"
#include "world/laser_links.h"
#include "world/message_log.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/side_summary.h"
#include "world/ticking_object.h"
#include "world/world_hooks.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// World hooks that run a test's action whenever a unit says something, the long-idle exclamation among them.
class ExclamationHooks : public WorldHooks {
public:
    // May be left empty; the override checks it before the call, because calling an empty
    // std::function throws.
    std::function<void(tmapobject*, int32_t code, int32_t flag)> onSay;
    // Passes on the object, the code and the first of the two trailing numbers, which the tests
    // read as a flag. The other two arguments are dropped.
    void SayExclamation(int32_t, tmapobject* object, int32_t code, int32_t a, int32_t) override {
        if (onSay) onSay(object, code, a);
    }
};

class SmokeHooks : public SimHooks {
public:
    // A list and not just the last level, so that "not called" (empty) differs from "called with
    // 0".
    std::vector<int32_t> levels;
    void SetSmokeLevel(tmapobject&, int32_t level) override { levels.push_back(level); }
};

class WorldTickTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(30, 20);
        PlayerSide = 1;
    }
    tclovek* Soldier(int32_t x, int32_t y) { return Human({1, tiny::NationA, x, y, 0}, tiny::Soldier); }
};

// Numbers start at 1 and each appears once: from 7 of 10 the order runs up to 10 and goes on at 1
// until 6. With no objects there is no order, even though the start is 1.
TEST(WorldPassOrderTest, StartsAtTheStartAndWrapsAround) {
    EXPECT_EQ(WorldPassOrder(7, 10), (std::vector<int32_t>{7, 8, 9, 10, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(WorldPassOrder(1, 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(WorldPassOrder(1, 0).empty());
}

TEST_F(WorldTickTest, TheNextPassStartsAtTheFirstObjectThatHadToWait) {
    std::vector<tclovek*> humans;
    for (int32_t i = 0; i < 6; ++i) humans.push_back(Soldier(6 + i, 6));
    // Numbers are given from 1 in the order of creation, so humans[2] is object 3 and humans[4] is
    // object 5. The numbers expected below depend on this.
    ASSERT_EQ(humans[2]->id, 3);
    // Objects 3 and 5 come to the long-idle count in this tick; each notes itself as the first that had to wait.
    humans[2]->idleTicks = 4199;
    humans[4]->idleTicks = 4199;
    ExclamationHooks hooks;
    std::vector<int32_t> visited;
    hooks.onSay = [&](tmapobject* o, int32_t code, int32_t) {
        // Code 34 is the long-idle line; other exclamations in the same pass are ignored.
        if (code != 34) return;
        visited.push_back(o->id);
        // The hook plays the part of work that could not be done in this pass. It writes its
        // number just when none is noted yet, so the first object met keeps its place.
        if (WorldPassResume == 0) WorldPassResume = o->id;
    };
    platform::ScopedDevice<WorldHooks> guard(CurrentWorldHooks, SetWorldHooks, &hooks);
    // With six objects the order is 5, 6, 1, 2, 3, 4, so object 5 speaks before object 3.
    WorldPassStart = 5;
    CurrentTick = 1;
    WorldTick();
    EXPECT_EQ(visited, (std::vector<int32_t>{5, 3}));
    EXPECT_EQ(WorldPassStart, 5);  // object 5 was met first in this rotation
    WorldPassStart = 1;
    humans[2]->idleTicks = 4199;
    humans[4]->idleTicks = 4199;
    WorldTick();
    // From 1 upwards object 3 comes before 5. This also needs WorldPassResume to be back at 0
    // after the first pass, or the hook would have kept the old number.
    EXPECT_EQ(WorldPassStart, 3);
    // No object may stay marked as ticking or as waiting for removal once the pass is over.
    EXPECT_EQ(TickingObjectId, 0);
    EXPECT_EQ(DeferredRemovalId, 0);
}

TEST_F(WorldTickTest, ALongIdleHumanWritesOneLogLineAtItsOwnCount) {
    tclovek* human = Soldier(4, 4);
    human->name = "Ansel";
    // The count grows by 100 with the object's number: object 1 writes its line at 4300, object 2
    // at 4400. Units that idle equally long thus do not log in the same tick.
    const int32_t own = 4200 + 100 * human->id;
    ExclamationHooks hooks;
    std::vector<int32_t> flags;
    hooks.onSay = [&](tmapobject*, int32_t code, int32_t flag) {
        if (code == 34) flags.push_back(flag);
    };
    platform::ScopedDevice<WorldHooks> guard(CurrentWorldHooks, SetWorldHooks, &hooks);
    ClearMessageLog();
    struct Case {
        int32_t before;
        bool line;
    };
    // The tick raises the count before it is tested: 4198 becomes 4199 and stays silent, own - 1
    // becomes own and writes the line. Later counts write none, so the test is for the exact count
    // and not for having passed it.
    for (const Case c : {Case{4198, false}, Case{own - 1, true}, Case{own, false}, Case{own + 5000, false}}) {
        flags.clear();
        // The log is not cleared between the rows, so each row compares against the size it found.
        const size_t lines = MessageLog->size();
        human->idleTicks = c.before;
        ObjectTick(*human);
        EXPECT_EQ(MessageLog->size(), lines + (c.line ? 1 : 0)) << c.before;
        if (c.before + 1 < 4200) {
            EXPECT_TRUE(flags.empty()) << c.before;
        } else {
            // From 4200 on the exclamation comes in each of these ticks, and its flag is 1 just in
            // the one that writes the log line.
            EXPECT_EQ(flags, std::vector<int32_t>{c.line ? 1 : 0}) << c.before;
        }
    }
    ASSERT_EQ(MessageLog->size(), 1u);
    EXPECT_EQ(MessageLog->front().text, core::GetText(380) + u": " + CharacterDisplayName("Ansel"));
    EXPECT_EQ(MessageLog->front().kind, 6);
}

TEST_F(WorldTickTest, SmokeFollowsTheShareOfLivesLeft) {
    tvehicle* v = Vehicle({1, tiny::NationA, 6, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    SmokeHooks smoke;
    platform::ScopedDevice<SimHooks> guard(CurrentSimHooks, SetSimHooks, &smoke);
    // The rows fit 1000 / (lives + 1) in whole numbers: 400 gives 2 and level 4, 300 gives 3 and
    // level 2, 220 gives 4 and level 1, 199 gives 5 and no call, 600 gives 1 and level 0. At -30
    // the result is negative and also sets level 0.
    v->maxLives = 1000;
    // An empty list means that the tick must not set the smoke at all, which leaves the earlier
    // level as it was.
    struct Case {
        int32_t lives;
        std::vector<int32_t> levels;
    };
    // At -1 lives the share has no divisor and counts as the largest; below, it is negative.
    const Case cases[] = {{400, {4}}, {300, {2}}, {220, {1}}, {199, {}}, {600, {0}}, {-1, {}}, {-30, {0}}};
    for (const Case& c : cases) {
        smoke.levels.clear();
        v->lives = c.lives;
        ObjectTick(*v);
        EXPECT_EQ(smoke.levels, c.levels) << c.lives;
    }
}

// Eight ticks in a row hold two refills whatever the phase: 985 + 2 x 10 = 1005. That just passes
// 1000, the limit for moving again.
TEST_F(WorldTickTest, ASolarVehicleRefillsEveryFourthTickAndMovesAgainAboveAThousand) {
    tvehicle* v = Vehicle({1, tiny::NationA, 6, 6, 0}, tiny::SmallChassis, tiny::Solar, tiny::Manual, tiny::Gun);
    // A capacity well above 1005, so that the refills are not cut short.
    v->fuelCapacity = 5000;
    v->fuel = 985;
    v->outOfFuel = true;
    std::vector<int32_t> fuel;
    for (int32_t tick = 100; tick < 108; ++tick) {
        CurrentTick = tick;
        VehicleFuelTick(*v);
        fuel.push_back(v->fuel);
        // Having some fuel is not enough: up to and including 1000 the vehicle must stay marked as
        // out of fuel.
        if (v->fuel <= 1000) {
            EXPECT_TRUE(v->outOfFuel) << tick;
        }
    }
    EXPECT_EQ(fuel.back(), 1005);
    EXPECT_FALSE(v->outOfFuel);
}

TEST_F(WorldTickTest, ACombustionVehicleRunningDryWithAMechanicDriverIsLeftAndPushed) {
    tvehicle* v = Vehicle({1, tiny::NationA, 6, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    ASSERT_NE(v->driver, nullptr);
    // The driver is made a mechanic after the vehicle is built; the orders checked below belong to
    // this case.
    v->driver->humanClass = tiny::Mechanic;
    Upgrades[3].level = {5, 5, 5, 5};  // a combustion engine burns 5 a tick
    v->activity = actStep;
    // One less than the 5 burnt in a tick, so the result must stop at 0 and not go to -1.
    v->fuel = 4;
    VehicleFuelTick(*v);
    EXPECT_EQ(v->fuel, 0);
    EXPECT_TRUE(v->outOfFuel);
    // The sequence matters: 'U' takes the driver out first, and 't' then names the vehicle itself
    // as its target.
    ASSERT_NE(v->orders, nullptr);
    EXPECT_EQ(v->orders->letter, 'U');
    ASSERT_NE(v->orders->next, nullptr);
    EXPECT_EQ(v->orders->next->letter, 't');
    EXPECT_EQ(v->orders->next->target, v);
}

TEST_F(WorldTickTest, AStepMovesTheObjectPastHalfWay) {
    tclovek* human = Soldier(5, 5);
    // The human is taken off the map as a standing object before its fields are changed, and put
    // back further down as a moving one, so that the map matches its state.
    RemoveObjectFromMap(*human, true);
    // Despite the name, prevX and prevY hold the hex the step leads to: the human stands on (5, 5)
    // and ends on (6, 5).
    human->prevX = 6;
    human->prevY = 5;
    human->betweenHexes = true;
    human->moveFacing = 1;
    human->planFlag = true;
    human->activity = actStep + 1;
    // Of a length of 7 the counter has done 3. The next tick makes it 4 and leaves the human where
    // it is, the one after makes it 5 and moves it.
    human->activityValue1 = 7;
    human->activityValue2 = 3;
    PlaceMovingObject(*human, true);
    ObjectTick(*human);  // counter 4: not yet
    EXPECT_EQ(human->x, 5);
    EXPECT_TRUE(human->betweenHexes);
    ObjectTick(*human);  // counter 5
    EXPECT_EQ(human->activityValue2, 5);
    // All of this changes in one tick: the position, the facing taken from moveFacing, the flag
    // for being between hexes, and postX and postY, which follow the new place.
    EXPECT_EQ(human->x, 6);
    EXPECT_EQ(human->y, 5);
    EXPECT_EQ(human->dir, 1);
    EXPECT_FALSE(human->betweenHexes);
    EXPECT_EQ(human->postX, 6);
    EXPECT_EQ(human->postY, 5);
}

TEST_F(WorldTickTest, HeldAndRestartingCodesKeepTheirCounters) {
    tclovek* human = Soldier(5, 5);
    struct Case {
        uint32_t activity;
        int32_t length, counter;
        uint32_t activityAfter;
        int32_t counterAfter;
    };
    // A broken object counts up to one below its length and stops: 0 becomes 1, but 9 of 10 stays.
    // A held one does not count at all and is cut back to its length, so 12 of 10 becomes 10. The
    // idle generating code starts again at 1 past its length, and aiming stays at 1. Code 70 falls
    // back to idle with a counter of 1, while waiting simply counts on from 3 to 4.
    const Case cases[] = {
        {actBroken, 10, 9, actBroken, 9},
        {actBroken, 10, 0, actBroken, 1},
        {actHeld, 10, 12, actHeld, 10},
        {actHeld, 10, 4, actHeld, 4},
        {actGenerateIdle, 5, 6, actGenerateIdle, 1},
        {actAim, 2, 1, actAim, 1},
        {70, 40, 12, actIdle, 1},
        {actWait, 20, 3, actWait, 4},
    };
    for (const Case& c : cases) {
        // One human serves all rows, so the code, length and counter are set again for each; the
        // tick may have changed any of them.
        human->activity = c.activity;
        human->activityValue1 = c.length;
        human->activityValue2 = c.counter;
        ObjectTick(*human);
        EXPECT_EQ(human->activityValue2, c.counterAfter) << c.activity << "/" << c.counter;
        EXPECT_EQ(human->activity, c.activityAfter) << c.activity;
    }
}

// With a length of 5 the counter may hold 1 to 4. Twelve ticks are enough to go round more than
// once, and at no point may it reach 0 or 5 or the code change.
TEST_F(WorldTickTest, APlantInReserveStaysInReserveRoundItsCycle) {
    tclovek* unit = Soldier(5, 5);
    unit->activity = actGenerateIdle;
    unit->activityValue1 = 5;
    unit->activityValue2 = 1;
    for (int32_t t = 0; t < 12; ++t) {
        ObjectTick(*unit);
        ASSERT_EQ(unit->activity, actGenerateIdle) << "tick " << t;
        ASSERT_GE(unit->activityValue2, 1);
        ASSERT_LT(unit->activityValue2, unit->activityValue1);
    }
}

TEST_F(WorldTickTest, ARemovalDuringTheObjectsOwnTickWaitsForItsEnd) {
    tclovek* human = Soldier(5, 5);
    // One short of 4200, so this tick makes the exclamation and the hook gets to run in the middle
    // of it.
    human->idleTicks = 4199;
    // Copied before the tick, because the human is gone afterwards and must not be read any more.
    const int32_t number = human->id;
    ExclamationHooks hooks;
    bool stillThere = false;
    hooks.onSay = [&](tmapobject* o, int32_t code, int32_t) {
        if (code != 34) return;
        RemoveGameObject(*o, true);
        // Asked inside the hook, as this state exists just during the tick: the removal is noted
        // under the object's number while the table still holds the object. The end of the tick
        // carries it out and clears the note.
        stillThere = ObjectAt(number) == o && DeferredRemovalId == number;
    };
    platform::ScopedDevice<WorldHooks> guard(CurrentWorldHooks, SetWorldHooks, &hooks);
    ObjectTick(*human);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(ObjectAt(number), nullptr);
    EXPECT_EQ(DeferredRemovalId, 0);
    EXPECT_EQ(TickingObjectId, 0);
}

TEST_F(WorldTickTest, TheSummaryCountsSelectionsAndProductions) {
    tvehicle* held =
        Vehicle({1, tiny::NationA, 6, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    held->selected = true;
    // A selected vehicle with unitMode off counts as held; the summary must not count it as free
    // at the same time.
    held->unitMode = false;
    tbuilding* factory = Building({2, tiny::NationA, 14, 10, 0}, tiny::Factory);
    factory->activity = actProduce;
    factory->activityValue1 = 100;
    factory->activityValue2 = 10;
    // While the factory produces, this entry holds the control of the vehicle being made. The
    // unfinished vehicle already counts among the remote units of side 2, which has no vehicle on
    // the map.
    factory->research[3] = VehicleControl::Remote;
    CurrentTick = 1;
    WorldTick();
    EXPECT_TRUE(SideSummary[1].selectionHeld);
    EXPECT_FALSE(SideSummary[1].selectionFree);
    EXPECT_EQ(SideSummary[2].remoteUnits, 1);
}

class EffectHooks : public SimHooks {
public:
    std::vector<std::string> effects;
    // Notes each effect as "x,y:kind", for instance "14,8:1", in the order of the calls.
    void AddMaterializationEffect(int32_t x, int32_t y, int32_t kind) override {
        effects.push_back(std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(kind));
    }
};

// A crate made for later (off the object table, not placed), due at the tick.
tcrate* WaitingCrate(int32_t x, int32_t y, int32_t appearTick) {
    tcratecreate record;
    // Keeps the crate out of the object table; it is then found through OffTableObjects, which
    // IsWaiting searches.
    record.id = OffTableNumber;
    record.x = x;
    record.y = y;
    record.lives = 200;
    record.material = 1;
    record.amount = 2;
    record.timed = true;
    record.placeLater = true;
    tcrate* crate = NewCrateObject(record);
    EXPECT_NE(crate, nullptr);
    // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns a
    // value, so null is handled by hand.
    if (crate == nullptr) return nullptr;
    EXPECT_FALSE(crate->placed);
    // appearTick() gives back a reference, so this writes the due tick into the crate itself.
    crate->appearTick() = appearTick;
    return crate;
}

// Compares addresses and never reads through the pointer, so it may be asked about a crate that
// has already been removed.
bool IsWaiting(const tmapobject* crate) {
    for (const tmapobject* o : OffTableObjects()) {
        if (o == crate) return true;
    }
    return false;
}

// Both crates are due at 1100. At 1000 that is 100 ticks away and nothing happens; at 1040 it is
// 60 and both are placed. The effect is of kind 1 for the crate the player sees and 0 for the
// other.
TEST_F(WorldTickTest, ACrateFallsInSixtyTicksAheadAndIsAnnouncedOnlyWhenKnown) {
    EffectHooks effects;
    platform::ScopedDevice<SimHooks> guard(CurrentSimHooks, SetSimHooks, &effects);
    ClearMessageLog();
    // Detection without an opto lab and prediction without a computer lab tell nothing.
    SideTechState[7][1].researched = 1;
    SideTechState[9][1].researched = 1;
    tcrate* unseen = WaitingCrate(8, 8, 1100);
    tcrate* seen = WaitingCrate(14, 8, 1100);
    CurrentTick = 1000;
    WorldTick();
    EXPECT_FALSE(unseen->placed);
    EXPECT_TRUE(effects.effects.empty());
    // Index 1 is the player's side. The mark is set for one crate alone, and this is the whole
    // difference between the two.
    seen->seenBy[1] = 1;  // the player's team sees where it falls
    CurrentTick = 1040;
    WorldTick();
    seen->seenBy[1] = 1;
    ASSERT_TRUE(unseen->placed);
    ASSERT_TRUE(seen->placed);
    // The crate made second comes first here, so this order is part of what is checked. The hexes
    // are read from the crates, since placing may choose one near the wanted hex.
    EXPECT_EQ(effects.effects,
              (std::vector<std::string>{std::to_string(seen->x) + "," + std::to_string(seen->y) + ":1",
                                        std::to_string(unseen->x) + "," + std::to_string(unseen->y) + ":0"}));
    seen->seenBy[1] = 1;
    // Placing the crate writes nothing; the message waits until the crate is due.
    ASSERT_TRUE(MessageLog->empty());
    // The global clock itself is the loop variable, so each pass sees its own tick. Running on to
    // 1101 goes past the due tick, and there must still be one message, for the seen crate.
    for (CurrentTick = 1041; CurrentTick <= 1101; ++CurrentTick) WorldTick();
    ASSERT_EQ(MessageLog->size(), 1u);
    EXPECT_EQ(MessageLog->front().text, core::GetText(381));
    EXPECT_EQ(MessageLog->front().x, seen->x);
    EXPECT_EQ(MessageLog->front().y, seen->y);
}

TEST_F(WorldTickTest, ACrateWithoutAFreeHexWithinThreeIsRemoved) {
    // Due in exactly 60 ticks at tick 1000, so the first pass already tries to place it.
    tcrate* crate = WaitingCrate(12, 10, 1060);
    ASSERT_TRUE(IsWaiting(crate));
    // The wall reaches four hexes to each side of (12, 10), one more than the search goes, so no
    // free hex can be found.
    fixtures::PutWall({8, 6, 16, 14});
    CurrentTick = 1000;
    WorldTick();
    EXPECT_FALSE(IsWaiting(crate));
}

TEST_F(WorldTickTest, ARemoteVehicleWithoutLinkDropsItsOrdersOnItsHundredAndFortiethIdleTick) {
    tvehicle* v = Vehicle({1, tiny::NationA, 8, 8, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    v->control = VehicleControl::Remote;
    // The order at the head decides: 'M' is dropped when the time is up, while 'D' and 'd' stay.
    for (const uint8_t head : {'M', 'D', 'd'}) {
        // The counter and the orders are reset because the same vehicle is used for all three
        // letters.
        v->animState4 = -1;
        ClearOrders(v);
        // Order execution carries out 'D' and 'd' even without the link; repeating, each stays first when it ends.
        OrderNode* order = AddOrder(*v, false);
        order->letter = head;
        order->repeat = true;
        // 139 ticks, after which any of the orders must still be there; the single tick below is
        // the 140th.
        for (int32_t i = 1; i < 140; ++i) ObjectTick(*v);
        EXPECT_NE(v->orders, nullptr) << head;
        ObjectTick(*v);
        // After 140 ticks the counter reads 141, one ahead of the ticks, although it was set to -1
        // before the first.
        EXPECT_EQ(v->animState4, 141) << head;
        EXPECT_EQ(v->orders == nullptr, head == 'M') << head;
    }
}

TEST_F(WorldTickTest, AUnitAcrossALinkOfTwoPoweredDoubleLasersMakesBothReload) {
    // This value is what reloadLeft is set to when the link fires, so 30 on both ends means that
    // both have fired.
    DefVehicles.weapon[DoubleLaserWeapon].attack.frequency[1] = 30;
    const auto laser = [&](int32_t x) {
        // The lasers belong to side 2 and the walker to side 1, so the unit between them is an
        // enemy.
        tvehicle* v =
            Vehicle({2, tiny::NationA, x, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
        v->weapon = DoubleLaserWeapon;
        return v;
    };
    tvehicle* a = laser(5);
    tvehicle* b = laser(15);
    LinkDoubleLasers(*a);
    // On the same row as the lasers at 5 and 15, and so across the line between them.
    tclovek* walker = Soldier(10, 6);
    CurrentTick = 1;
    WorldTick();
    ASSERT_EQ(SideSummary[2].doubleLaserCount, 2);
    ASSERT_EQ(FindCrossedLink(*walker), (LinkEnds{a, b}));
    EXPECT_EQ(a->reloadLeft, 30);
    EXPECT_EQ(b->reloadLeft, 30);
    // While one end reloads, nobody fires: the reloading end only counts down in its fire tick.
    a->reloadLeft = 0;
    // Had the link fired, both ends would be back at 30. Instead a stays at 0 though it is ready,
    // and b goes from 4 to 3.
    b->reloadLeft = 4;
    WorldTick();
    EXPECT_EQ(a->reloadLeft, 0);
    EXPECT_EQ(b->reloadLeft, 3);
}

TEST_F(WorldTickTest, AnUnpoweredEndStopsTheLinkFromFiring) {
    DefVehicles.weapon[DoubleLaserWeapon].attack.frequency[1] = 30;
    tvehicle* a = Vehicle({2, tiny::NationA, 5, 6, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    a->weapon = DoubleLaserWeapon;
    tbuilding* bunker = Building({2, tiny::NationA, 16, 6, 0}, tiny::Bunker);
    bunker->turretWeapon = DoubleLaserWeapon;
    // The whole test rests on this: the bunker has a double laser but no power.
    ASSERT_FALSE(HasPowerSource(bunker));
    LinkDoubleLaserPair(*a, *bunker);
    tclovek* walker = Soldier(10, 6);
    CurrentTick = 1;
    WorldTick();
    // The crossing is found all the same, so the zeros below come from the missing power and not
    // from a link that failed to see the walker. The powered vehicle must hold its fire too.
    ASSERT_EQ(FindCrossedLink(*walker), (LinkEnds{a, bunker}));
    EXPECT_EQ(a->reloadLeft, 0);
    EXPECT_EQ(bunker->reloadLeft, 0);
}

TEST_F(WorldTickTest, TheFirstFiftyDoubleLasersOfASideAreListed) {
    std::vector<tvehicle*> lasers;
    // One more than the list takes, so the last laser has to be left out.
    for (int32_t i = 0; i < 51; ++i) {
        // The records are filled by hand and all stand on one hex; the side, the weapon and the
        // placed mark are what this test needs of them.
        tvehicle* v = NewNumberedRecord<tvehicle>(0);
        ASSERT_NE(v, nullptr);
        v->side = 3;
        v->x = 20;
        v->y = 15;
        v->lives = 1000;
        v->placed = true;
        v->weapon = DoubleLaserWeapon;
        lasers.push_back(v);
    }
    CurrentTick = 1;
    WorldTick();
    EXPECT_EQ(SideSummary[3].doubleLaserCount, 50);
    // The list counts from 1, so entry 50 is the fiftieth laser made, lasers[49]. The fifty-first
    // is not stored.
    EXPECT_EQ(SideSummary[3].doubleLasers[50], lasers[49]);
    EXPECT_TRUE(SideSummaryAnyLaser);
}

TEST_F(WorldTickTest, ATurnFacesTheNewWayPastHalfOfIt) {
    tclovek* human = Soldier(5, 5);
    human->activity = actTurnRight;
    // With a length of 3 the counter goes from 1 to 2 and then to 3. The human keeps facing 0
    // after the first tick and takes moveDir after the second.
    human->activityValue1 = 3;
    human->activityValue2 = 1;
    human->moveDir = 5;
    ObjectTick(*human);  // counter 2 of 3: half way, not past it
    EXPECT_EQ(human->dir, 0);
    // The unit already counts as moving while it still faces the old way.
    EXPECT_EQ(human->state, TrafficState::Moving);
    ObjectTick(*human);
    EXPECT_EQ(human->activityValue2, 3);
    EXPECT_EQ(human->dir, 5);
}

TEST_F(WorldTickTest, BehemothTurretsFollowTheTurnedMountOffsets) {
    tvehicle& behemoth = *NewNumberedRecord<tvehicle>(0);
    tvehicle& turret = *NewNumberedRecord<tvehicle>(0);
    behemoth.x = 10;
    behemoth.y = 10;
    behemoth.dir = 1;
    behemoth.drawX = 7;
    behemoth.drawY = -3;
    turret.mountOffsetA = 2;
    turret.mountOffsetB = 1;
    // The turret sits in slot 4 alone, so the slots have to be searched and not just the first one
    // read.
    behemoth.turretSlots[4] = &turret;
    PlaceBehemothTurrets(behemoth);
    // Facing 1 turns (a, b) into (a - b, a).
    EXPECT_EQ(turret.x, 11);
    EXPECT_EQ(turret.y, 12);
    EXPECT_EQ(turret.dir, 1);
    // Facing 1 goes with a hull angle of 6, and the behemoth and its turret must both get it.
    EXPECT_EQ(turret.hullAngle, 6);
    EXPECT_EQ(behemoth.hullAngle, 6);
    // The drawing offset is taken over from the behemoth as it is, without the turn applied to the
    // mount offsets.
    EXPECT_EQ(turret.drawX, 7);
    EXPECT_EQ(turret.drawY, -3);
}

}  // namespace
}  // namespace sim
