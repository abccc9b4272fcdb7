// Reach between units: the line of fire over walls and distance, close combat of a tiger, the speaker nearest to a
// hex, and the elements a vehicle runs into or picks.
#include "world/line_of_fire.h"

#include <gtest/gtest.h>

#include "core/random_streams.h"
#include "tests/fixtures/world_state.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"

namespace world {
namespace {

// Tests firing lines, sight and fire ranges, close combat, the choice of a speaker and the search
// for elements on small flat maps. Each case shapes the map through heights, occupants or elements
// and then asks about records placed by the helper. Such a record has coordinates but does not
// occupy its hex, so where that matters a case calls PutOnMap or sets the occupant itself. The
// tiger query may rewrite the tiger's activity and the element pick draws random numbers, so the
// order of calls counts there.
class LineOfFireTest : public fixtures::WorldTest {
protected:
    tclovek* Human(int32_t x, int32_t y, int32_t side = 1) {
        tclovek* h = Put<tclovek>(0, side, x, y);
        h->unitSize = 1;
        return h;
    }
};

TEST_F(LineOfFireTest, NeighboursAlwaysHaveALineAndAWallOrADistanceOverAHundredBreaksIt) {
    MakeFlatMap(110, 5);
    DefBuildings.building[1].obstacle = true;
    tclovek* target = Human(10, 2);
    tclovek* shooter = Human(15, 2);
    // The minimum range comes before the maximum here, the reverse of InFireRange. The distance of
    // 15 - 10 = 5 lies within 0 to 8.
    EXPECT_TRUE(HasLineOfFire(*shooter, *target, 0, 8));
    tbuilding* wall = Put<tbuilding>(0, 3, 12, 2);
    wall->buildingType = 1;
    MapCell(12, 2).occupant = wall;
    EXPECT_FALSE(HasLineOfFire(*shooter, *target, 0, 8));
    // Out of range and inside the minimum range.
    EXPECT_FALSE(HasLineOfFire(*shooter, *target, 0, 3));
    EXPECT_FALSE(HasLineOfFire(*shooter, *target, 6, 8));

    // Walls all around neighbours do not matter.
    tclovek* next = Human(11, 2);
    // The ring covers the shooter's own hex (11, 2) too.
    for (int32_t d = 0; d < 6; ++d) MapCell(10 + HexDx[d], 2 + HexDy[d]).occupant = wall;
    EXPECT_TRUE(HasLineOfFire(*next, *target, 0, 1));
    EXPECT_TRUE(HasLineOfFire(*target, *target, 0, 1)) << "the target's own hex";

    for (int32_t d = 0; d < 6; ++d) MapCell(10 + HexDx[d], 2 + HexDy[d]).occupant = nullptr;
    MapCell(12, 2).occupant = nullptr;
    // Far over flat ground the slopes truncate to 0 and block; from a height the line holds up to 100 hexes.
    MapCell(110, 2).heightLevel = 9;
    tclovek* far = Human(111, 2);
    // 110 - 10 is 100 hexes and 111 - 10 is 101, both well inside the maximum range of 200, so
    // that range does not decide.
    tclovek* at100 = Human(110, 2);
    EXPECT_TRUE(HasLineOfFire(*at100, *target, 0, 200));
    EXPECT_FALSE(HasLineOfFire(*far, *target, 0, 200));
}

TEST_F(LineOfFireTest, RisingGroundBlocksAndAHighShooterFiresOverIt) {
    MakeFlatMap(30, 5);
    tclovek* target = Human(10, 2);
    tclovek* shooter = Human(16, 2);
    // The ridge stands midway between 10 and 16, and the 6 hexes are within the range of 10, so
    // only the ground can break the line.
    MapCell(13, 2).heightLevel = 9;
    EXPECT_FALSE(HasLineOfFire(*shooter, *target, 0, 10));
    MapCell(16, 2).heightLevel = 9;
    EXPECT_TRUE(HasLineOfFire(*shooter, *target, 0, 10));
}

TEST_F(LineOfFireTest, RangeTestsCountHeightAndTheTableLimit) {
    MakeFlatMap(30, 5);
    tclovek* h = Human(10, 2);
    h->sight = 3;
    // With sight 3, hex 13 is 3 away and seen, while hex 14 is 4 away and is not. The last
    // argument extends the sight, so a 1 brings hex 14 in.
    EXPECT_TRUE(CanSeeHex(*h, 13, 2, 0));
    EXPECT_FALSE(CanSeeHex(*h, 14, 2, 0));
    EXPECT_TRUE(CanSeeHex(*h, 14, 2, 1));
    MapCell(10, 2).heightLevel = 3;  // 72 units further
    EXPECT_TRUE(CanSeeHex(*h, 14, 2, 0));
    // At 101 hexes even an extra 200 does not help.
    EXPECT_FALSE(CanSeeHex(*h, 111, 2, 200));
    // Maximum first, then minimum: 4 hexes just fit, and the 1 hex of the next check is under the
    // minimum of 2.
    EXPECT_TRUE(InFireRange(*h, 14, 2, 4, 2));
    EXPECT_FALSE(InFireRange(*h, 11, 2, 4, 2));
    EXPECT_TRUE(InFireRange(*h, 110, 2, 100, 0)) << "beyond the table the distance is computed";
}

TEST_F(LineOfFireTest, ATigerReachesItsFrontAndTurnsToATargetBehindItsShoulder) {
    RecordHooks();
    MakeFlatMap(12, 9);
    struct Case {
        int32_t offset;  // direction of the target from the tiger, relative to its facing
        uint32_t activity;
        bool reached;
        bool turns;
    };
    // A target at offset 2 is not reached at once: with activity 0 or 9 the tiger starts a turn,
    // with 11 it does nothing. Activity 5 refuses even a target straight ahead.
    const Case cases[] = {{0, 0, true, false}, {-2, 9, true, false},  {1, 0, true, false},  {2, 0, false, true},
                          {2, 9, false, true}, {2, 11, false, false}, {3, 0, false, false}, {0, 5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " activity " << c.activity);
        // Each row starts from an empty world, so no tiger or prey of the row before is left.
        // Hooks and map are set after the reset, not before.
        ResetWorldState();
        SetWorldHooks(&RecordHooks());
        MakeFlatMap(12, 9);
        tclovek* tiger = Human(6, 4, 0);
        tiger->humanClass = HumanClass::Tiger;
        tiger->dir = 1;
        tiger->activity = c.activity;
        PutOnMap(*tiger, false);
        // The added 6 keeps the sum from going negative, as % keeps the sign in C++: offset -2
        // gives (1 - 2 + 6) % 6 = 5.
        const auto d = static_cast<size_t>((1 + c.offset + 6) % 6);
        tclovek* prey = Human(6 + HexDx[d], 4 + HexDy[d], 2);
        PutOnMap(*prey, false);
        // This call itself may change the activity, so the checks of it must follow.
        EXPECT_EQ(IsTargetInReach(*tiger, prey->x, prey->y), c.reached);
        if (c.turns) {
            // For facing 1 the turn is activity (1 + 3) % 6 + 1 = 5, and the call that starts it
            // still answers false.
            EXPECT_EQ(tiger->activity, static_cast<uint32_t>((1 + 3) % 6 + 1));
            EXPECT_EQ(tiger->activityValue2, 1);
        } else {
            EXPECT_EQ(tiger->activity, c.activity);
        }
    }
}

TEST_F(LineOfFireTest, CloseCombatOfHumansAndVehicles) {
    MakeFlatMap(12, 9);
    tclovek* man = Human(6, 4);
    EXPECT_TRUE(IsTargetInReach(*man, 6, 4));
    EXPECT_TRUE(IsTargetInReach(*man, 7, 4));
    EXPECT_FALSE(IsTargetInReach(*man, 8, 4));

    tvehicle* v = Put<tvehicle>(0, 1, 6, 6);
    v->dir = 1;  // facing right: the hex ahead is (7, 6)
    tclovek* foe = Human(8, 6, 2);
    EXPECT_FALSE(IsTargetInReach(*v, 8, 6)) << "nothing stands there yet";
    // Only the occupant changes between the two checks, so a vehicle needs someone standing on the
    // hex.
    MapCell(8, 6).occupant = foe;
    EXPECT_TRUE(IsTargetInReach(*v, 8, 6)) << "a neighbour of the hex ahead";
    v->shotKind = ClearingShotKind;
    EXPECT_TRUE(IsTargetInReach(*v, 8, 6));
    EXPECT_FALSE(IsTargetInReach(*v, 7, 7)) << "a pusher reaches only the three hexes beyond the one ahead";
    // Back to 0, so that the chassis alone makes the difference in the next two checks.
    v->shotKind = 0;
    v->chassis = MastodonChassis;
    EXPECT_TRUE(IsTargetInReach(*v, 8, 6));
    EXPECT_FALSE(IsTargetInReach(*v, 7, 6));
}

TEST_F(LineOfFireTest, TheNearestHumanWhoSeesTheHexSpeaksAndTheFirstInTheTableAmongEquals) {
    MakeFlatMap(30, 9);
    tclovek* blind = Human(9, 4);
    tclovek* a = Human(13, 4);
    tclovek* b = Human(7, 4);
    tclovek* enemy = Human(10, 3, 2);
    for (tclovek* h : {blind, a, b, enemy}) {
        h->sight = 8;
        PutOnMap(*h, false);
    }
    blind->sight = 0;
    // The human at (9, 4) is nearer, at 1 hex, but has sight 0, and the one at (10, 3) is of
    // another side.
    EXPECT_EQ(NearestHumanOfSide(10, 4, 1), a) << "a and b stand 3 hexes off; a comes first in the table";
    tclovek* nearer = Human(11, 4);
    nearer->sight = 1;
    PutOnMap(*nearer, false);
    EXPECT_EQ(NearestHumanOfSide(10, 4, 1), nearer);
    nearer->sight = 0;
    EXPECT_EQ(NearestHumanOfSide(29, 4, 1), nullptr) << "out of sight";
}

TEST_F(LineOfFireTest, ElementsAheadOfAVehicleAndThePickOfADestroyableOne) {
    MakeFlatMap(20, 9);
    tvehicle* v = Put<tvehicle>(0, 1, 8, 4);
    v->dir = 1;
    tenvelement left, ahead, far;
    ahead.set = 1;
    left.set = 1;
    far.set = 2;
    // Only set 2 can be destroyed, so of the three elements just the far one can be picked.
    DefEnvironments.element[2].destroyable = true;
    // The hexes before the front hex (9, 4): straight ahead (10, 4), left (9, 3), right (10, 5).
    MapCell(9, 3).element = &left;
    EXPECT_EQ(EnvironmentAhead(v), &left);
    MapCell(10, 4).element = &ahead;
    EXPECT_EQ(EnvironmentAhead(v), &left) << "left is looked at first";
    EXPECT_EQ(EnvironmentAhead(Human(3, 3)), nullptr);

    MapCell(12, 4).element = &far;  // ring 4, destroyable
    // The element is 12 - 8 = 4 hexes away, so ranges 1 and 3 fall short.
    EXPECT_EQ(PickEnvironmentInRange(v, 1), nullptr);
    EXPECT_EQ(PickEnvironmentInRange(v, 3), nullptr);
    // A fixed seed makes the 40 tries repeatable. Even a single candidate is left to chance: some
    // tries must return it and some must not.
    core::SeedRandomStreams(5);
    int32_t picks = 0;
    for (int32_t i = 0; i < 40; ++i) picks += PickEnvironmentInRange(v, 4) == &far;
    EXPECT_GT(picks, 0);
    EXPECT_LT(picks, 40);
    // One draw per destroyable element met: the stream moves on exactly as one draw of its own.
    core::SeedRandomStreams(5);
    // The other two elements are in range too but not destroyable. If they took a draw, the next
    // number would come from further along the stream than after the single draw below.
    PickEnvironmentInRange(v, 4);
    const int32_t next = core::RandomStream6(1000);
    core::SeedRandomStreams(5);
    core::RandomStream6(100);
    EXPECT_EQ(core::RandomStream6(1000), next);
}

}  // namespace
}  // namespace world
