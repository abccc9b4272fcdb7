// Shots: immediate hits, the delays and spreads of scheduled impacts, the scatter of kinds 6, 9 and 10, the
// bulldozer's shot, the damage factors of kinds 17 and 28, and who learns of the shooter.
#include "simulation/shots.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "core/edition.h"
#include "core/random_streams.h"
#include "simulation/delayed_events.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_shared_readers.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/side_contacts.h"
#include "world/unit_stats.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

// The tests call FireShot or ScatterImpacts and read the result without running a tick. A close
// hit shows at once in the target's lives; a shot that travels shows as an entry in
// DelayedEventList, with its hex, due tick, spread and damage. That list is global and grows with
// each shot, so tests that fire repeatedly clear it in between. Where a scatter is measured or
// compared, the random streams are seeded first so that a run can be repeated.
class ShotsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(40, 30);
    }
    tclovek* Soldier(int32_t side, int32_t x, int32_t y) {
        return Human({side, tiny::NationA, x, y, 0}, tiny::Soldier);
    }
    tvehicle* Tank(int32_t x, int32_t y, int32_t dir) {
        return Vehicle({1, tiny::NationA, x, y, dir}, tiny::SmallChassis, tiny::Combustion, tiny::Manual, tiny::Gun);
    }
    // Tests ask for exactly one entry before reading the front of the list, which is then surely
    // the shot just fired.
    static int32_t EventCount() {
        int32_t n = 0;
        for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) ++n;
        return n;
    }
};

TEST_F(ShotsTest, DelaysAndSpreadsByKind) {
    tclovek* shooter = Soldier(1, 10, 10);
    ASSERT_NE(shooter, nullptr);
    // The shooter's damage values are used from index 1, while the event's array starts at 0: [1],
    // [2] and [3] arrive as elements 0, 1 and 2.
    shooter->damage[1] = 10;
    shooter->damage[2] = 21;
    shooter->damage[3] = 7;
    struct Case {
        uint8_t kind;
        int32_t delay;   // at 6 hexes
        int32_t spread;  // -1: drawn
        std::array<int32_t, 3> damage;
    };
    // Over these 6 hexes kind 2 takes one tick a hex, kinds 4 and 23 take two. Kind 17 multiplies
    // the damage by 4. Kind 28 divides it by 4 and drops the fraction: 7 / 4 is 1.75 and gives 1,
    // where rounding would give 2.
    const Case cases[] = {
        {2, 6, -1, {10, 21, 7}}, {4, 12, -1, {10, 21, 7}},  {23, 12, -1, {10, 21, 7}},
        {8, 5, 6, {10, 21, 7}},  {17, 10, 6, {40, 84, 28}}, {28, 10, 6, {2, 5, 1}},
    };
    CurrentTick = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ClearDelayedEvents();
        // With no target object the shot goes to the hex alone. The fifth argument tells whether
        // this is the first shot of a burst.
        FireShot(*shooter, nullptr, 16, 10, false, c.kind);
        ASSERT_EQ(EventCount(), 1);
        const DelayedEvent& e = *DelayedEventList;
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.due, 100 + c.delay);
        EXPECT_EQ(std::make_pair(e.x, e.y), std::make_pair(16, 10));
        // A drawn spread stays below 6, so it cannot be mistaken for the fixed 6 of the other
        // kinds.
        if (c.spread >= 0)
            EXPECT_EQ(e.spread, c.spread);
        else
            EXPECT_LT(e.spread, 6);
        EXPECT_EQ(e.damage, c.damage);
        EXPECT_EQ(e.sourceId, shooter->id);
    }
    ClearDelayedEvents();
    // Kind 19 does not go to the aimed hex: it falls on the shooter's own, one tick later,
    // although the aim is 6 hexes away.
    FireShot(*shooter, nullptr, 16, 10, false, 19);
    ASSERT_EQ(EventCount(), 1);
    EXPECT_EQ(std::make_pair(DelayedEventList->x, DelayedEventList->y), std::make_pair(10, 10));
    EXPECT_EQ(DelayedEventList->due, 101);
}

TEST_F(ShotsTest, AShotAtTheOwnHexFallsDueAtOnce) {
    tclovek* shooter = Soldier(1, 10, 10);
    ASSERT_NE(shooter, nullptr);
    CurrentTick = 55;
    // At distance 0 the delay of kind 2 is 0 as well. No least delay of one tick is added.
    FireShot(*shooter, nullptr, 10, 10, true, 2);
    ASSERT_EQ(EventCount(), 1);
    EXPECT_EQ(DelayedEventList->due, 55);
}

TEST_F(ShotsTest, CloseRangeKindsHitAtOnce) {
    tclovek* shooter = Soldier(1, 10, 10);
    tclovek* target = Soldier(2, 11, 10);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    target->defence = 1;
    // The first damage value is the one that counts against a human, and lives fall by ten times
    // the damage over the defence: 3 * 10 / 1 is 30, so 1000 becomes 970.
    shooter->damage[1] = 3;
    for (uint8_t kind : {0, 1, 3, 5, 26}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Refilled for each kind, so that 970 judges one hit and not the sum of several.
        target->lives = 1000;
        FireShot(*shooter, target, 11, 10, false, kind);
        EXPECT_EQ(target->lives, 970);
    }
    EXPECT_EQ(DelayedEventList, nullptr);
    FireShot(*shooter, nullptr, 12, 10, false, 1);  // nothing stands there
    EXPECT_EQ(DelayedEventList, nullptr);
}

TEST_F(ShotsTest, OnlyTheFirstShotOfABurstRevealsTheShooter) {
    tclovek* shooter = Soldier(1, 10, 10);
    tclovek* target = Soldier(2, 14, 10);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    // The checks compare with the count taken before the first shot, so places already in the list
    // do not matter.
    const auto places = [] { return std::distance(SeeingPlaceList.begin(), SeeingPlaceList.end()); };
    const auto before = places();
    CurrentTick = 10;
    FireShot(*shooter, target, 14, 10, true, 2);
    EXPECT_EQ(places(), before + 1);
    // The place goes to the side shot at and lies on the shooter's hex, so side 2 gets to see (10,
    // 10).
    EXPECT_EQ(SeeingPlaceList.front().side, 2);
    EXPECT_EQ(std::make_pair(SeeingPlaceList.front().x, SeeingPlaceList.front().y), std::make_pair(10, 10));
    EXPECT_EQ(SeeingPlaceList.front().radius, 1);
    EXPECT_EQ(SeeingPlaceList.front().time, 50);
    // The first index is the shooter's side, the second the side shot at. The first shot of a
    // burst adds 2 and later shots add nothing, so the second burst brings it to 4.
    EXPECT_EQ(SideContactTable.Intensity[1][2], 2);
    FireShot(*shooter, target, 14, 10, false, 2);
    FireShot(*shooter, target, 14, 10, false, 2);
    EXPECT_EQ(places(), before + 1);
    EXPECT_EQ(SideContactTable.Intensity[1][2], 2);
    // With no target given, the side to inform is found from the unit on the aimed hex. The new
    // burst adds a second place and does not merely renew the first.
    FireShot(*shooter, nullptr, 14, 10, true, 2);  // the next burst, at the hex the target stands on
    EXPECT_EQ(places(), before + 2);
    EXPECT_EQ(SideContactTable.Intensity[1][2], 4);
}

TEST_F(ShotsTest, KindTenStraysByTheTable) {
    tclovek* shooter = Soldier(1, 10, 10);
    ASSERT_NE(shooter, nullptr);
    core::SeedRandomStreams(1234);
    struct Case {
        int32_t tx;
        double aimed;
        double forward;
    };
    // The aimed hex, the neighbour straight ahead and the five other neighbours at 0.1 each make
    // up the whole: 0.3 + 0.2 + 0.5 at 5 hexes, 0.4 + 0.1 + 0.5 at 2 hexes.
    for (const Case& c : {Case{15, 0.3, 0.2}, Case{12, 0.4, 0.1}}) {
        SCOPED_TRACE(c.tx);
        const int32_t forward = HexDirection(10, 10, c.tx, 10);
        std::map<std::pair<int32_t, int32_t>, int32_t> landed;
        // With this many shots the standard deviation of a 0.3 share is about 0.005, so the
        // tolerance of 0.015 is some three times that. Fewer shots would need a wider one.
        constexpr int32_t shots = 10000;
        for (int32_t i = 0; i < shots; ++i) {
            ClearDelayedEvents();
            FireShot(*shooter, nullptr, c.tx, 10, false, 10);
            ASSERT_EQ(EventCount(), 1);
            ++landed[{DelayedEventList->x, DelayedEventList->y}];
            // The spread keeps the direction of fire even when the shot strays to a neighbour.
            EXPECT_EQ(DelayedEventList->spread, forward);
        }
        // Must come before the shares are read: indexing the map adds a missing hex with a count
        // of 0, which could fill it up to 7 by itself.
        EXPECT_EQ(landed.size(), 7u);
        const double aimedShare = landed[{c.tx, 10}] / double(shots);
        EXPECT_NEAR(aimedShare, c.aimed, 0.015);
        for (int32_t d = 0; d < 6; ++d) {
            const HexPos n = StepHex({c.tx, 10}, d);
            const double share = landed[{n.x, n.y}] / double(shots);
            EXPECT_NEAR(share, d == forward ? c.forward : 0.1, 0.015) << d;
        }
    }
}

TEST_F(ShotsTest, KindSixWithTheSureAimLandsOnTheAimedHexAndStillDraws) {
    tclovek* shooter = Soldier(1, 10, 10);
    ASSERT_NE(shooter, nullptr);
    // Counts the draws one shot takes from stream 11. It notes the seed after the shot, returns to
    // the starting seed and draws until the two agree; only seeds are compared, not drawn values.
    // The limit of 5 ends the search if they never meet. The shot's event stays in the list for
    // the caller to read.
    const auto drawsOf = [&](uint32_t seed) {
        core::SetRandomStreamSeed(11, seed);
        ClearDelayedEvents();
        FireShot(*shooter, nullptr, 16, 10, false, 6);
        const uint32_t after = core::RandomStreamSeed(11);
        core::SetRandomStreamSeed(11, seed);
        int32_t draws = 0;
        while (core::RandomStreamSeed(11) != after && draws < 5) {
            core::RandomStream11(7);
            ++draws;
        }
        return draws;
    };
    EXPECT_EQ(drawsOf(77), 2);
    // With this upgrade the landing hex no longer depends on chance, yet one of the two draws
    // remains. Dropping it would shift what later users of stream 11 get.
    Upgrades[19].level[0] = 1;
    // Twenty seeds show that the remaining draw does not move the landing hex.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        EXPECT_EQ(drawsOf(seed), 1);
        ASSERT_EQ(EventCount(), 1);
        EXPECT_EQ(std::make_pair(DelayedEventList->x, DelayedEventList->y), std::make_pair(16, 10));
        // Three ticks a hex over 6 hexes.
        EXPECT_EQ(DelayedEventList->due, CurrentTick + 18);
        EXPECT_EQ(DelayedEventList->spread, 6);
    }
}

TEST_F(ShotsTest, TheBulldozerClearsTwoHexesAheadForItsBurst) {
    tvehicle* dozer = Tank(10, 10, 1);
    ASSERT_NE(dozer, nullptr);
    CurrentTick = 5;
    // Direction 1 runs along the row with growing x, so two hexes ahead of (10, 10) is (12, 10).
    // The aimed hex (20, 20) plays no part, and the direction is passed on as the spread.
    FireShot(*dozer, nullptr, 20, 20, true, 12);
    ASSERT_EQ(EventCount(), 1);
    EXPECT_EQ(std::make_pair(DelayedEventList->x, DelayedEventList->y), std::make_pair(12, 10));
    EXPECT_EQ(DelayedEventList->spread, 1);
    EXPECT_EQ(DelayedEventList->due, 6);
    EXPECT_EQ(dozer->activity, actBulldoze);
    EXPECT_EQ(dozer->activityValue1, WeaponAttackOf(tiny::Gun)->frequency[0]);
    // Reset by hand, so that the second call can show that a shot which is not the first of its
    // burst leaves the activity alone.
    dozer->activity = actIdle;
    FireShot(*dozer, nullptr, 20, 20, false, 12);
    EXPECT_EQ(dozer->activity, actIdle);
}

TEST_F(ShotsTest, ATigerTurnsItsHeadToItsPrey) {
    tclovek* tiger = Human({0, 0, 10, 10, 0}, tiny::Tiger);
    tclovek* prey = Soldier(1, 11, 10);
    ASSERT_NE(tiger, nullptr);
    ASSERT_NE(prey, nullptr);
    // The prey stands on the next hex and is hit within this call; no tick is run before its lives
    // are read.
    FireShot(*tiger, prey, 11, 10, true, 11);
    EXPECT_EQ(tiger->activity, actAnimate);
    EXPECT_EQ(tiger->phase, 19u);
    EXPECT_EQ(tiger->activityValue1, 1 + 24);
    EXPECT_EQ(tiger->turretAngle, 1);  // direction 1, facing 0
    EXPECT_LT(prey->lives, 1000);
}

TEST_F(ShotsTest, ASalvoLandsOnTheMapAndDropsWhatFallsOff) {
    tclovek* shooter = Soldier(1, 10, 10);
    ASSERT_NE(shooter, nullptr);
    for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        core::SetRandomStreamSeed(11, 99);
        const auto first = ScatterImpacts(10, 10, 20, 10);
        // The same seed again, so the second salvo must match the first missile by missile.
        core::SetRandomStreamSeed(11, 99);
        const auto again = ScatterImpacts(10, 10, 20, 10);
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(first[i].x, again[i].x);
            EXPECT_EQ(first[i].y, again[i].y);
            EXPECT_EQ(first[i].spread, again[i].spread);
            // A missile that falls off the map has x = -1. None may do so this far from the edge,
            // and the distance below would mean nothing for one that did.
            ASSERT_GE(first[i].x, 0);
            const int32_t d = HexDistance(10, 10, first[i].x, first[i].y);
            // Aimed 10 hexes away, a missile may fall up to 3 hexes short or 3 too far.
            EXPECT_GE(d, 7);
            EXPECT_LE(d, 13);
            EXPECT_LE(first[i].spread, 6);
        }
        // Fired along the top row out of the map's corner: the missiles above the row fall off.
        const int32_t row = MapGrid->firstRow;
        const int32_t left = MapGrid->rowFirstColumn[row];
        ClearDelayedEvents();
        core::SetRandomStreamSeed(11, 99);
        const auto edge = ScatterImpacts(left + 3, row, left + 13, row);
        int32_t landing = 0;
        for (const ScatterImpact& m : edge) landing += m.x >= 0 ? 1 : 0;
        // Some must land and some must fall off, or the event count below could not show that only
        // the landing ones are scheduled.
        EXPECT_GT(landing, 0);
        EXPECT_LT(landing, 5);
        // With the seed, start and aim of the edge salvo, kind 9 has to repeat it, and each
        // missile that lands becomes one event.
        core::SetRandomStreamSeed(11, 99);
        shooter->x = left + 3;
        shooter->y = row;
        FireShot(*shooter, nullptr, left + 13, row, false, 9);
        EXPECT_EQ(EventCount(), landing);
        shooter->x = 10;
        shooter->y = 10;
    }
}

// Lines of scatter_impacts_model.py, which works the salvos out apart from the code.
TEST_F(ShotsTest, SalvosEqualTheModelInBothEditions) {
    // Each missile is given as x, y and spread, in salvo order. Three times -1 marks one that fell
    // off the map; it keeps its slot, so the later ones do not move up.
    struct Case {
        core::EditionKind edition;
        uint32_t seed;
        int32_t sx, sy, tx, ty;
        std::array<std::array<int32_t, 3>, 5> missiles;
    };
    // The same five salvos stand here for both editions, and in each pair exactly one missile
    // differs. For seed 99 from (10, 10) the first has spread 4 in Small and 6 in Full; for seed
    // 12345 the third lands on (12, 6) or on (13, 7). The missiles after it agree, so a change in
    // the number or order of draws is likely to show in the later slots.
    const Case cases[] = {
        {core::EditionKind::Small,
         99,
         10,
         10,
         20,
         10,
         {{{17, 7, 4}, {17, 8, 2}, {21, 10, 6}, {23, 13, 1}, {21, 14, 6}}}},
        {core::EditionKind::Small,
         7,
         10,
         10,
         14,
         18,
         {{{17, 19, 0}, {15, 18, 3}, {13, 17, 1}, {13, 18, 3}, {11, 16, 6}}}},
        {core::EditionKind::Small,
         12345,
         20,
         15,
         12,
         6,
         {{{11, 8, 3}, {11, 6, 3}, {12, 6, 3}, {14, 7, 6}, {13, 4, 0}}}},
        {core::EditionKind::Small, 99, 3, 0, 13, 0, {{{-1, -1, -1}, {11, 0, 0}, {14, 0, 6}, {16, 3, 1}, {14, 4, 6}}}},
        {core::EditionKind::Small,
         4242,
         30,
         25,
         22,
         28,
         {{{24, 29, 3}, {23, 29, 3}, {22, 28, 1}, {19, 26, 6}, {20, 25, 5}}}},
        {core::EditionKind::Full,
         99,
         10,
         10,
         20,
         10,
         {{{17, 7, 6}, {17, 8, 2}, {21, 10, 6}, {23, 13, 1}, {21, 14, 6}}}},
        {core::EditionKind::Full,
         7,
         10,
         10,
         14,
         18,
         {{{17, 19, 0}, {15, 18, 3}, {13, 17, 2}, {13, 18, 3}, {11, 16, 6}}}},
        {core::EditionKind::Full, 12345, 20, 15, 12, 6, {{{11, 8, 3}, {11, 6, 3}, {13, 7, 5}, {14, 7, 6}, {13, 4, 0}}}},
        {core::EditionKind::Full, 99, 3, 0, 13, 0, {{{-1, -1, -1}, {-1, -1, -1}, {14, 0, 6}, {16, 3, 1}, {14, 4, 6}}}},
        {core::EditionKind::Full,
         4242,
         30,
         25,
         22,
         28,
         {{{-1, -1, -1}, {23, 29, 3}, {22, 28, 1}, {19, 26, 6}, {20, 25, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seed << " " << c.sx << "," << c.sy << " to " << c.tx << "," << c.ty);
        core::ScopedEdition scoped(c.edition);
        // Seeded anew for each case, so a salvo does not depend on the cases before it.
        core::SetRandomStreamSeed(11, c.seed);
        const auto salvo = ScatterImpacts(c.sx, c.sy, c.tx, c.ty);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ((std::array<int32_t, 3>{salvo[i].x, salvo[i].y, salvo[i].spread}), c.missiles[i]) << i;
        }
    }
}

}  // namespace
}  // namespace sim
