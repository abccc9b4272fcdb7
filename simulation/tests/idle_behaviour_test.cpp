// Idle behaviour: homesickness, the wander near the post, the flight of the class 13 human, the ticks of the idle
// animations, the make-way order of an idle unit, and the animals' routines.
#include "simulation/idle_behaviour.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "simulation/animal_idle.h"
#include "simulation/step_activity.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// The tests here call the idle routines directly on a small bare map, or through IdleBehaviour,
// and read the result from the unit's fields and its order letters. Where a routine draws at
// random, the test seeds this stream, takes the same draw itself, seeds again with the same number
// and only then calls the routine, so the expected outcome can be worked out from the draw. A
// started step or turn is undone before the unit is used again, because the routines are tried on
// a unit that stands idle.
constexpr int Stream6 = 6;

class IdleBehaviourTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        RecordHooks();
        MakeBareMap(40, 30);
        // Set after the base SetUp, which has loaded the tiny rules by then; set earlier, these
        // two values would be overwritten. The distances and counts in the homesickness tests rest
        // on 3 and 2.
        MicroLogicParams.homeDistance = 3;
        MicroLogicParams.homeDelay = 2;
    }

    // Side 2 gets nation B, any other side nation A. The result can be null when the placement
    // fails, so callers check it before use.
    tclovek* Soldier(int32_t x, int32_t y, int32_t side = 1) {
        return Human({side, side == 2 ? tiny::NationB : tiny::NationA, x, y, 0}, tiny::Soldier);
    }
    // Ends a started step or turn where it began: the hex reserved ahead is given up.
    static void StandStill(tmapobject& unit) {
        // Taken off first and put back last: fields changed while the unit is placed could leave
        // hexes naming it that its body no longer covers.
        RemoveMovingObject(unit, false);
        unit.betweenHexes = false;
        unit.activity = actIdle;
        PlaceObjectOnMap(unit, false);
    }
    // The post is a hex here. A postX of -1 would instead make postY the id of an object, a form
    // the test of posts on objects sets by hand.
    static void PostAt(tmapobject& unit, int32_t x, int32_t y) {
        unit.unitMode = true;
        unit.postX = x;
        unit.postY = y;
    }
};

// ---- Homesickness

TEST_F(IdleBehaviourTest, AUnitFarFromItsPostIsSentBackOnceTheDelayHasPassed) {
    tclovek* unit = Soldier(10, 10);
    ASSERT_NE(unit, nullptr);
    PostAt(*unit, 14, 10);  // 4 hexes: beyond DISTANCE 3
    std::vector<std::string> orders;
    std::vector<int32_t> counts;
    for (int32_t i = 0; i < 3; ++i) {
        // CurrentTick stands still between the calls: the counter counts checks, not ticks.
        Homesickness(*unit);
        orders.push_back(Letters(*unit));
        counts.push_back(unit->homesickCount);
    }
    // The counter passes DELAY 2 on the third check.
    EXPECT_EQ(orders, (std::vector<std::string>{"", "", "a"}));
    // The closing 0 shows that the check which gives the order also resets the counter, so the
    // next order needs a full delay again.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(unit->orders->x, 14);
    EXPECT_EQ(unit->orders->y, 10);

    // Within DISTANCE the counter returns to 0.
    tclovek* near = Soldier(10, 14);
    ASSERT_NE(near, nullptr);
    // Exactly 3 hexes away, the edge case: a distance equal to DISTANCE still counts as at home.
    PostAt(*near, 13, 14);
    // One more count would make 3 and pass the delay, so a unit wrongly taken as far away would
    // show an order at once.
    near->homesickCount = 2;
    Homesickness(*near);
    EXPECT_EQ(near->homesickCount, 0);
    EXPECT_EQ(near->orders, nullptr);
}

// The holder spares the unit its order only if it has a post of its own less than 3 hexes from
// where it stands. At 2 hexes the counter falls from 2 to 1; at 3 hexes, or with no post in force,
// the unit counts on to 3, is sent back and starts again from 0.
TEST_F(IdleBehaviourTest, AnotherUnitHoldingThePostHalvesTheCounter) {
    struct Case {
        const char* name;
        int32_t holderPostX;  // the holder stands on the post hex (14, 10)
        bool holderKeepsPost;
        std::string orders;
        int32_t count;
    };
    const Case cases[] = {
        {"holder posted 2 hexes away", 16, true, "", 1},
        {"holder posted 3 hexes away", 17, true, "a", 0},
        {"holder without a post", 14, false, "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs both hexes free and a fresh counter, so the world is rebuilt. Loading
        // the rules again undoes the distance and delay from SetUp, which is why they are set once
        // more below.
        ResetWorldState();
        ResetSimulationState();
        fixtures::LoadTinyRules();
        MakeBareMap(40, 30);
        MicroLogicParams.homeDistance = 3;
        MicroLogicParams.homeDelay = 2;
        tclovek* unit = Soldier(10, 10);
        tclovek* holder = Soldier(14, 10);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(holder, nullptr);
        PostAt(*unit, 14, 10);
        PostAt(*holder, c.holderPostX, 10);
        // Overrides the true that PostAt has just set. In the third case the coordinates still
        // point at the holder's own hex, so the missing mode alone makes the difference.
        holder->unitMode = c.holderKeepsPost;
        unit->homesickCount = 2;
        Homesickness(*unit);
        EXPECT_EQ(Letters(*unit), c.orders);
        EXPECT_EQ(unit->homesickCount, c.count);
    }
}

TEST_F(IdleBehaviourTest, AUnitPostedToAnObjectIsSentToItByItsKind) {
    tclovek* driver = Soldier(10, 10);
    tvehicle* vehicle =
        Vehicle({1, tiny::NationA, 20, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    tbuilding* depot = Building({1, tiny::NationA, 30, 10, 0}, tiny::Depot);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(depot, nullptr);
    struct Case {
        tmapobject* post;
        char letter;
    };
    for (const Case& c : {Case{vehicle, 'E'}, Case{depot, 'e'}}) {
        SCOPED_TRACE(c.letter);
        // The order and counter of the vehicle case must not carry over into the depot case.
        ClearOrders(driver);
        driver->unitMode = true;
        // With postX at -1, postY holds the id of the object the unit is posted to.
        driver->postX = -1;
        driver->postY = c.post->id;
        driver->homesickCount = 2;
        Homesickness(*driver);
        EXPECT_EQ(Letters(*driver), std::string(1, c.letter));
        EXPECT_EQ(driver->orders->target.get(), c.post);
        EXPECT_EQ(driver->homesickCount, 0);
    }
}

// ---- Wander

TEST_F(IdleBehaviourTest, TheWanderWeighsEachDirectionByTheDistanceToThePost) {
    tclovek* human = Soldier(10, 10);
    ASSERT_NE(human, nullptr);
    PostAt(*human, 12, 10);  // two hexes east
    // The neighbours in directions 0..5 are 2, 1, 2, 3, 3 and 3 hexes from the post.
    const std::array<int32_t, 6> weights{32, 64, 32, 16, 16, 16};
    EXPECT_EQ(WanderWeights(*human), weights);
    // Cumulative 32, 96, 128, 144, 160, 176: the first that exceeds the draw r of 176.
    const auto expected = [](int32_t r) {
        return r < 32 ? 0 : r < 96 ? 1 : r < 128 ? 2 : r < 144 ? 3 : r < 160 ? 4 : 5;
    };

    // The twin supplies the step value to compare with. It stands apart from the wandering human,
    // so neither blocks the other's hexes.
    tclovek* twin = Soldier(20, 20);
    ASSERT_NE(twin, nullptr);
    for (const uint32_t seed : {1u, 2u, 3u, 7u, 11u, 12345u}) {
        SCOPED_TRACE(seed);
        core::SetRandomStreamSeed(Stream6, seed);
        const int32_t r = core::RandomStream6(176);
        const int32_t d = expected(r);
        // A plain step of the same direction on the same ground.
        twin->activity = static_cast<uint32_t>(d + 1);
        RemoveObjectFromMap(*twin, false);
        BeginStepActivity(*twin);
        // Put back on the map before StandStill, which begins by taking the unit off.
        PlaceObjectOnMap(*twin, false);
        const int32_t plain = twin->activityValue1;
        StandStill(*twin);

        human->activity = actIdle;
        // Seeded again, so the wander's own draw is r whatever the twin's step may have drawn in
        // between.
        core::SetRandomStreamSeed(Stream6, seed);
        HumanWander(*human);
        EXPECT_EQ(human->moveDir, d) << "r " << r;
        // A wandering step has one and a half times the plain step's value, rounded down by the
        // integer division: 25 would give 37.
        EXPECT_EQ(human->activityValue1, plain * 3 / 2);
        StandStill(*human);
    }
}

TEST_F(IdleBehaviourTest, APostEightOrMoreHexesAwayGivesNoWanderAndNoDraw) {
    tclovek* human = Soldier(10, 10);
    ASSERT_NE(human, nullptr);
    for (const int32_t away : {8, 9, 15}) {
        SCOPED_TRACE(away);
        PostAt(*human, 10 + away + 1, 10);  // the nearest neighbour is `away` hexes from it
        EXPECT_EQ(WanderWeights(*human), (std::array<int32_t, 6>{}));
        // An unchanged seed proves that nothing was drawn. A needless draw would shift the
        // sequence for everything else that uses this stream.
        const uint32_t before = core::RandomStreamSeed(Stream6);
        HumanWander(*human);
        EXPECT_EQ(core::RandomStreamSeed(Stream6), before);
        EXPECT_EQ(human->activity, actIdle);
    }
    // The last distance that still counts: the neighbour in direction 1 is 7 hexes from the post,
    // and 128 halved seven times is 1. One hex more gives 0.
    PostAt(*human, 10 + 7 + 1, 10);
    EXPECT_EQ(WanderWeights(*human)[1], 1);
}

// ---- Flight

TEST_F(IdleBehaviourTest, TheFleeingHumanStepsAwayFromItsFoesAndAlarmsItsKind) {
    tclovek* fleeing = Human({0, 0, 10, 10, 0}, tiny::Soldier);
    tclovek* other = Human({0, 0, 7, 10, 0}, tiny::Soldier);
    tclovek* foe1 = Soldier(13, 10, 2);
    tclovek* foe2 = Soldier(14, 10, 2);
    ASSERT_NE(fleeing, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(foe1, nullptr);
    ASSERT_NE(foe2, nullptr);
    fleeing->humanClass = 13;
    other->humanClass = 13;
    fleeing->animState2 = 100;
    other->animState2 = 10;
    // The neighbours in directions 0..5 lie 3+4, 2+3, 3+4, 4+5, 4+5 and 4+5 hexes from the two foes: each foe adds
    // 11000 - 1000 x its distance.
    const std::array<int32_t, 6> fromFoes{15000, 17000, 15000, 13000, 13000, 13000};
    for (const uint32_t seed : {1u, 5u, 99u, 4242u}) {
        SCOPED_TRACE(seed);
        core::SetRandomStreamSeed(Stream6, seed);
        std::array<int32_t, 6> score{};
        // One draw for each direction, in the order 0 to 5; another order would give the draws to
        // the wrong hexes. As a draw adds at most 2999, directions 3 to 5 stay below 16000 and
        // direction 1, at 17000 or more, can never win.
        for (int32_t k = 0; k < 6; ++k) score[k] = core::RandomStream6(3000) + fromFoes[k];
        int32_t best = 0;
        for (int32_t k = 1; k < 6; ++k) {
            // The strict comparison leaves a tie with the lower direction.
            if (score[k] < score[best]) best = k;
        }
        core::SetRandomStreamSeed(Stream6, seed);
        // Put back to 10, so that each seed shows the alarm raising it to 50 anew.
        other->animState2 = 10;
        FleeFromEnemies(*fleeing);
        EXPECT_EQ(fleeing->moveDir, best);
        EXPECT_GE(fleeing->activity, actStep);
        EXPECT_LE(fleeing->activity, actStepLast);
        EXPECT_EQ(other->animState2, 50);
        StandStill(*fleeing);
    }
    // Calm, it stays.
    fleeing->animState2 = 0;
    FleeFromEnemies(*fleeing);
    EXPECT_EQ(fleeing->activity, actIdle);
}

// ---- The idle steps

TEST_F(IdleBehaviourTest, IdleAnimationsOfObjects5And9FallOnTheSameTicks) {
    std::vector<tclovek*> units;
    // Nine are made only to reach the ids 5 and 9, which the asserts below confirm. Both leave 1
    // when divided by 4, as do the ticks 1, 5 and 9 on which they draw.
    for (int32_t i = 0; i < 9; ++i) units.push_back(Soldier(8 + 3 * i, 12));
    tclovek* five = units[4];
    tclovek* nine = units[8];
    ASSERT_EQ(five->id, 5);
    ASSERT_EQ(nine->id, 9);
    // A free soldier without a post takes one draw for its turn on each of its animation ticks.
    for (tclovek* u : {five, nine}) {
        u->unitMode = false;
        u->activityValue2 = 1;
    }
    std::vector<int32_t> drawTicks5;
    std::vector<int32_t> drawTicks9;
    for (int32_t tick = 0; tick < 12; ++tick) {
        CurrentTick = tick;
        for (auto [u, ticks] : {std::pair{five, &drawTicks5}, std::pair{nine, &drawTicks9}}) {
            // Both units share the stream, so the seed is read afresh before each call; otherwise
            // the first unit's draw would be counted for the second too.
            const uint32_t before = core::RandomStreamSeed(Stream6);
            IdleBehaviour(*u);
            if (core::RandomStreamSeed(Stream6) != before) ticks->push_back(tick);
            if (u->activity != actIdle) {
                // A turn left running would keep the unit from being idle on the next tick.
                StandStill(*u);
            }
        }
    }
    EXPECT_EQ(drawTicks5, (std::vector<int32_t>{1, 5, 9}));
    EXPECT_EQ(drawTicks9, drawTicks5);
}

// The make-way order goes in front of order 4, which stays queued behind it, while order M keeps
// it out altogether.
TEST_F(IdleBehaviourTest, AnIdleUnitMakesWayOnlyWhenItsOrdersLetIt) {
    tclovek* asker = Soldier(20, 20);
    ASSERT_NE(asker, nullptr);
    struct Case {
        const char* name;
        char head;  // 0: no order
        std::string orders;
    };
    const Case cases[] = {
        {"no order", 0, ">"},
        {"order 4", '4', ">4"},
        {"order M", 'M', "M"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index picks the column, 5, 8 or 11, because the units of earlier cases stay
        // on the map.
        tclovek* unit = Soldier(5 + 3 * static_cast<int32_t>(&c - cases), 5);
        ASSERT_NE(unit, nullptr);
        unit->unitMode = false;
        unit->activityValue2 = 1;
        if (c.head != 0) {
            OrderNode* order = AddOrder(*unit, true);
            order->letter = static_cast<uint8_t>(c.head);
            order->x = 30;
            order->y = 20;
        }
        tmakeway* request = NewMakeWayRequest(*asker);
        // The unit is made to serve the request by hand, so its use is counted by hand as well.
        ++request->users;
        unit->serveFor = request;
        IdleBehaviour(*unit);
        EXPECT_EQ(Letters(*unit), c.orders);
    }
}

TEST_F(IdleBehaviourTest, AMakeWayOrderWhoseRequestLostItsOwnerEnds) {
    tclovek* asker = Soldier(20, 20);
    tclovek* unit = Soldier(10, 10);
    ASSERT_NE(asker, nullptr);
    ASSERT_NE(unit, nullptr);
    unit->unitMode = false;
    unit->activityValue2 = 1;
    tmakeway* request = NewMakeWayRequest(*asker);
    ++request->users;
    unit->serveFor = request;
    AddOrder(*unit, false)->letter = '>';
    // Cancelled only after the unit has its order, so the unit is left serving a request without
    // an owner.
    CancelMakeWayRequests(*asker);
    // Any value but 0 would do: it lets the check below show that the plan is cleared along with
    // the order.
    unit->plan = 0x22;
    IdleBehaviour(*unit);
    EXPECT_EQ(unit->orders, nullptr);
    EXPECT_EQ(unit->plan, 0);
    EXPECT_EQ(unit->serveFor.get(), nullptr);
}

TEST_F(IdleBehaviourTest, AnOrderOnTheUnitItselfEndsAndARestedHoverVehicleLands) {
    tclovek* unit = Soldier(10, 10);
    ASSERT_NE(unit, nullptr);
    unit->unitMode = false;
    OrderNode* order = AddOrder(*unit, true);
    order->letter = 'l';
    order->target = ObjectRef(unit);
    unit->plan = 0x12;
    IdleBehaviour(*unit);
    EXPECT_EQ(unit->orders, nullptr);
    EXPECT_EQ(unit->plan, 0);

    tvehicle* hover =
        Vehicle({1, tiny::NationA, 25, 20, 0}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Rifle);
    ASSERT_NE(hover, nullptr);
    hover->unitMode = false;
    hover->movementType = 7;
    hover->activityValue2 = 1;
    struct Case {
        int32_t tickOffset;
        int32_t rested;
        uint32_t activity;
    };
    // Landing needs both the unit's own tick, one in four, and a rest above 250. The first case
    // has rest enough on the wrong tick, the second misses by one.
    for (const Case& c : {Case{1, 300, actIdle}, Case{0, 250, actIdle}, Case{0, 251, actLand}}) {
        SCOPED_TRACE(std::to_string(c.tickOffset) + " " + std::to_string(c.rested));
        // 40 is a multiple of 4, so offset 0 gives a tick with the same remainder as the id: id 6
        // gives tick 42, and offset 1 gives 43, which is not its turn.
        CurrentTick = 40 + hover->id % 4 + c.tickOffset;
        hover->activity = actIdle;
        hover->animState3 = c.rested;
        IdleBehaviour(*hover);
        EXPECT_EQ(hover->activity, c.activity);
        if (c.activity == actLand) {
            EXPECT_EQ(hover->activityValue1, 20);
            EXPECT_EQ(hover->activityValue2, 0);
            EXPECT_TRUE(hover->activityFlag);
        }
    }
}

// ---- Animals

TEST_F(IdleBehaviourTest, AFishOnDryLandLosesItsLivesDownTo250) {
    fixtures::PutWater(fixtures::HexRect{20, 10, 26, 16});
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t lives;
        int32_t livesAfter;
        int32_t shieldAfter;
    };
    // 250 is a floor for the loss, not a value to set: the weak fish keeps its 200 and its shield
    // stays at 0.
    const Case cases[] = {
        {"on dry land", 8, 8, 1000, 250, -1000},
        {"on dry land, weak", 8, 12, 200, 200, 0},
        {"in water", 23, 13, 1000, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* fish = Human({0, 0, c.x, c.y, 0}, tiny::Soldier);
        ASSERT_NE(fish, nullptr);
        fish->humanClass = 20;
        fish->lives = c.lives;
        fish->expShield = 0;
        FishIdle(*fish);
        EXPECT_EQ(fish->lives, c.livesAfter);
        EXPECT_EQ(fish->expShield, c.shieldAfter);
        EXPECT_EQ(fish->state, TrafficState::Standing);
    }
}

TEST_F(IdleBehaviourTest, ATamedTigerNeverMovesByItself) {
    tclovek* tiger = Human({0, 0, 15, 15, 0}, tiny::Tiger);
    tclovek* tamer = Soldier(5, 5);
    ASSERT_NE(tiger, nullptr);
    ASSERT_NE(tamer, nullptr);
    tiger->tamer = ObjectRef(tamer);
    // The same arguments make the free tiger below move at its first call, so being tamed is what
    // holds it here.
    for (int32_t i = 0; i < 50; ++i) EXPECT_FALSE(TigerIdle(*tiger, 100, true));
    EXPECT_EQ(tiger->activity, actIdle);
    EXPECT_EQ((HexPos{tiger->x, tiger->y}), (HexPos{15, 15}));

    tiger->tamer = ObjectRef();
    EXPECT_TRUE(TigerIdle(*tiger, 100, true));
    EXPECT_EQ(tiger->activity, 2u) << "a step straight ahead";
    EXPECT_EQ(tiger->activityValue1, 30);
    // The free tiger has the hex it stood on as its post.
    EXPECT_EQ((HexPos{tiger->postX, tiger->postY}), (HexPos{15, 15}));
}

// The class 21 creature moves with a draw of 100 below a, or a + 40 after it was attacked.
TEST_F(IdleBehaviourTest, AnAttackedCreatureMovesWithTheRaisedChance) {
    tclovek* creature = Human({0, 0, 15, 15, 0}, tiny::Soldier);
    ASSERT_NE(creature, nullptr);
    creature->humanClass = 21;
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        for (const bool attacked : {false, true}) {
            SCOPED_TRACE(std::to_string(seed) + (attacked ? " attacked" : ""));
            core::SetRandomStreamSeed(Stream6, seed);
            const int32_t draw = core::RandomStream6(100);
            core::SetRandomStreamSeed(Stream6, seed);
            // No object here has the id 7; a value other than -1 is enough to raise the chance
            // from 10 to 50. A draw of 30 thus moves the creature only when attacked.
            creature->lastAttackerId = attacked ? 7 : -1;
            const bool moved = CreatureIdle(*creature, 10, false);
            EXPECT_EQ(moved, draw < (attacked ? 50 : 10)) << "draw " << draw;
            // The move uses up the mark of the attack, so it is set again for each case.
            if (moved) {
                EXPECT_EQ(creature->lastAttackerId, -1);
            }
            StandStill(*creature);
        }
    }
}

}  // namespace
}  // namespace sim
