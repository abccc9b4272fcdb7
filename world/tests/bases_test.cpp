// Bases and pools: founding, handing over and dissolving bases, the reach of a depot, and the prices paid from and
// refunded to a pool.
#include "world/bases.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log_channels.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Everything under test lives in global tables and lists (BaseList, PoolList, the mode flags,
// DefBuildings, DefVehicles), so a test changes those directly and then calls the free functions.
// Base and pool numbers start at 1, and 0 stands for no base; a raw PoolList index is one lower
// than the pool's number.
class BasesTest : public PredicateTest {
protected:
    static tbuilding* Placed(int32_t kind, int32_t side, int32_t x, int32_t y) {
        tbuilding* building = Building(kind, side, x, y);
        building->placed = true;
        return building;
    }
    // A placed depot of the side at (x, y), registered as the game does when it creates one.
    static tbuilding* Depot(int32_t side, int32_t x, int32_t y, int32_t kind = BuildingKind::Depot) {
        // The placed flag is set before registration, and RegisterBase writes the result into the
        // depot's baseNumber: the number of a new or joined base, or 0 when the base is refused.
        tbuilding* depot = Placed(kind, side, x, y);
        RegisterBase(*depot);
        return depot;
    }
    static void SetCost(int32_t kind, int32_t cans, int32_t oil, int32_t aldurite) {
        // The table is indexed by type, not kind, so each kind goes through TypeOfKind first. Only
        // the three costs are written; upgradedFrom keeps its value, and a test that needs it sets
        // it separately.
        tdefbuilding& def = DefBuildings.building[TypeOfKind(kind)];
        def.cansCost = cans;
        def.oilCost = oil;
        def.aldurCost = aldurite;
    }
};

TEST_F(BasesTest, WithOneBaseASecondDepotJoinsTheFirstAndTakesItOver) {
    MultiBaseMode = false;
    tbuilding* first = Depot(1, 10, 10);
    tbuilding* second = Depot(1, 80, 80);  // far beyond reach: with one base a side's buildings all join it
    tbuilding* other = Depot(2, 12, 12);
    EXPECT_EQ(first->baseNumber, 1);
    EXPECT_EQ(second->baseNumber, 1);
    EXPECT_EQ(other->baseNumber, 2);
    ASSERT_EQ(BaseCount(), 2);
    EXPECT_EQ(PoolList.size(), 2U);

    UnregisterBase(*second);  // not the base's depot: nothing
    EXPECT_EQ(BaseAt(1)->depot.get(), first);
    // This time the depot is the base's own. The second depot carries the same base number, so it
    // takes the base over: the count stays at 2 and no numbers move.
    UnregisterBase(*first);
    EXPECT_EQ(BaseCount(), 2);
    EXPECT_EQ(BaseAt(1)->depot.get(), second);
    EXPECT_EQ(first->baseNumber, 1);
    EXPECT_EQ(second->baseNumber, 1);
}

// The depots stand 50 hexes apart, so each founds its own base. Removing base 1 turns 2 into 1 and
// 3 into 2, and the buildings' numbers and the pool list must follow in step.
TEST_F(BasesTest, DissolvingABaseRenumbersTheLaterBasesAndShiftsThePools) {
    tbuilding* d1 = Depot(1, 10, 10);
    tbuilding* d2 = Depot(1, 60, 10);
    tbuilding* d3 = Depot(1, 110, 10, BuildingKind::Fort);
    tbuilding* near1 = Placed(BuildingKind::Workshop, 1, 12, 10);
    tbuilding* near3 = Placed(BuildingKind::Workshop, 1, 112, 10);
    tbuilding* offMap = Building(BuildingKind::Workshop, 1, 113, 10);
    AssignBuildingsToBases();
    // Set by hand on a building that is not placed, to show that renumbering covers such buildings
    // too: 3 must become 2 below.
    offMap->baseNumber = 3;
    ASSERT_EQ(near1->baseNumber, 1);
    ASSERT_EQ(near3->baseNumber, 3);
    // The pool addresses are taken before the removal, so the later comparison proves that the
    // same pool objects moved down the list with their contents and were not made anew.
    ResourcePool* pool2 = BaseAt(2)->pool;
    ResourcePool* pool3 = BaseAt(3)->pool;
    ASSERT_EQ(PoolList.size(), 3U);

    UnregisterBase(*d1);
    ASSERT_EQ(BaseCount(), 2);
    EXPECT_EQ(BaseAt(1)->depot.get(), d2);
    EXPECT_EQ(BaseAt(2)->depot.get(), d3);
    EXPECT_EQ(d2->baseNumber, 1);
    EXPECT_EQ(d3->baseNumber, 2);
    EXPECT_EQ(near3->baseNumber, 2);
    EXPECT_EQ(offMap->baseNumber, 2);
    EXPECT_EQ(near1->baseNumber, 0);  // no base within reach
    EXPECT_EQ(d1->baseNumber, 3);     // the count + 1: it is about to leave the map
    ASSERT_EQ(PoolList.size(), 2U);
    EXPECT_EQ(PoolList[0].get(), pool2);
    EXPECT_EQ(PoolList[1].get(), pool3);
    EXPECT_EQ(PoolIndex(pool3), 2);
}

TEST_F(BasesTest, BasesSharingAPoolKeepItWhenOneGoes) {
    // With the flag clear, the two bases of side 1 draw on one pool, so three bases give only two
    // pools and pool numbers no longer match base numbers.
    PoolPerBase = false;
    tbuilding* d1 = Depot(1, 10, 10);
    tbuilding* d2 = Depot(1, 60, 10, BuildingKind::Warehouse);
    Depot(2, 100, 10);
    ASSERT_EQ(PoolList.size(), 2U);
    EXPECT_EQ(BaseAt(1)->pool, BaseAt(2)->pool);
    EXPECT_EQ(LastPoolOfSide(1), 1);
    EXPECT_EQ(LastPoolOfSide(2), 2);
    EXPECT_EQ(LastBaseOfSide(1), 2);
    EXPECT_EQ(LastBaseOfSide(3), 0);
    ResourcePool* shared = BaseAt(1)->pool;

    // Base 2 still uses the pool, so only the base record goes. The second depot becomes base 1
    // with the same pool as before.
    UnregisterBase(*d1);
    ASSERT_EQ(BaseCount(), 2);
    EXPECT_EQ(PoolList.size(), 2U);
    EXPECT_EQ(BaseAt(1)->pool, shared);
    EXPECT_EQ(d2->baseNumber, 1);

    UnregisterBase(*d2);  // the last base of the pool: the pool goes too
    EXPECT_EQ(PoolList.size(), 1U);
    EXPECT_EQ(PoolList[0]->side, 2);
}

TEST_F(BasesTest, AFiftyFirstBaseIsRefusedWithALogLineAndPlayGoesOn) {
    // The log is written below this temporary folder. The program folder has to be set before the
    // channels are initialised, and both are put back at the end so that later tests do not
    // inherit them.
    fixtures::TempTree tree;
    core::ResetLogChannels();
    platform::SetProgramFolder(tree.Folder());
    core::InitLogChannels("TESTBOX");
    // Each side gets its own column, with its depots 30 rows apart: i = 9 gives side 2 at (30,
    // 30). Bases are numbered in order of registration, so base 2 is the depot of side 2 at (30,
    // 0).
    for (int32_t i = 0; i < MaxBases; ++i) Depot(1 + i % 8, 30 * (i % 8), 30 * (i / 8));
    ASSERT_EQ(BaseCount(), MaxBases);

    tbuilding* extra = nullptr;
    EXPECT_NO_THROW(extra = Depot(1, 250, 199));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->baseNumber, 0);
    EXPECT_EQ(BaseCount(), MaxBases);
    EXPECT_EQ(PoolList.size(), static_cast<size_t>(MaxBases));
    // Once more for the depot still without a base: the gathering logs it and goes on.
    tbuilding* workshop = Placed(BuildingKind::Workshop, 2, 32, 2);
    EXPECT_NO_THROW(AssignBuildingsToBases());
    EXPECT_EQ(workshop->baseNumber, 2);

    // The refused registration accounts for the first two lines and the later gathering for the
    // third. The bytes are compared whole, so the CRLF line ends count as well.
    const auto bytes = platform::ReadFileBytes(tree.Root() / "LOG_TESTBOX_Crash.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "Too many bases!\r\nDepot with no base.\r\nDepot with no base.\r\n");
    core::ResetLogChannels();
    platform::SetProgramFolder("");
}

TEST_F(BasesTest, BrokenListsRaise) {
    // The records are pushed straight into the list, past the limit RegisterBase keeps. A list
    // that is merely full is logged and play goes on; one that is already overfull raises.
    for (int32_t i = 0; i < 100; ++i) BaseList.push_back(std::make_unique<BaseRecord>());
    tbuilding* depot = Placed(BuildingKind::Depot, 1, 0, 0);
    // The inner catch checks the message and rethrows, so that the outer macro can still check the
    // exception type.
    EXPECT_THROW(
        {
            try {
                RegisterBase(*depot);
            } catch (const platform::Error& e) {
                EXPECT_STREQ(e.what(), "Fatal error in bases!");
                throw;
            }
        },
        platform::Error);
    // The error comes before anything is appended, so the list keeps its length.
    EXPECT_EQ(BaseCount(), 100);

    // This pool was never in PoolList. Looking it up raises instead of returning 0.
    ResourcePool stray;
    EXPECT_THROW(
        {
            try {
                PoolIndex(&stray);
            } catch (const platform::Error& e) {
                EXPECT_STREQ(e.what(), "Pool error.");
                throw;
            }
        },
        platform::Error);
}

TEST_F(BasesTest, DepotReach) {
    // A warehouse still under construction counts as the depot it is upgraded from. That is why
    // the last case keeps reach 30 while a plain depot under construction reaches nothing.
    DefBuildings.building[TypeOfKind(BuildingKind::Warehouse)].upgradedFrom = BuildingKind::Depot;
    struct Case {
        const char* name;
        int32_t kind;
        int32_t lives;
        uint32_t activity;
        // The expected value is a distance, not a range: 30 hexes from (10, 10) to (40, 10), less
        // the warehouse's 8 where it applies, so 30 - 8 = 22. A smaller value means the depot
        // reaches farther.
        int32_t reach;
    };
    const Case cases[] = {
        {"a depot", BuildingKind::Depot, 1000, 0, 30},
        {"a depot at 251 lives", BuildingKind::Depot, 251, 0, 30},
        {"a depot at 250 lives", BuildingKind::Depot, 250, 0, OutOfReach},
        {"a depot under construction", BuildingKind::Depot, 1000, actUnderConstruction, OutOfReach},
        {"a warehouse reaches 8 farther", BuildingKind::Warehouse, 1000, 0, 22},
        {"a warehouse being upgraded to", BuildingKind::Warehouse, 1000, actUnderConstruction, 30},
    };
    for (const Case& c : cases) {
        tbuilding* depot = Placed(c.kind, 1, 10, 10);
        depot->lives = c.lives;
        depot->activity = c.activity;
        EXPECT_EQ(DepotReachDistance(depot, 40, 10), c.reach) << c.name;
    }
    EXPECT_EQ(DepotReachDistance(nullptr, 0, 0), OutOfReach);
}

TEST_F(BasesTest, NearestBaseInReachAndItsReplacementRule) {
    struct Case {
        const char* name;
        // At 20 the first base is in reach. At 30 it already counts as out of reach, although
        // DepotReachDistance still returns 30 for a depot that far away; the limit is applied by
        // the search, not by the distance.
        int32_t firstX;
        int32_t firstCans;
        int32_t secondCans;
        bool multiBase;
        int32_t expected;
    };
    // The point asked about is at x 0; the second base's depot stands 10 hexes from it.
    const Case cases[] = {
        {"a nearer base with fewer cans does not replace one in reach", 20, 100, 50, true, 1},
        {"a nearer base with as many cans does", 20, 100, 100, true, 2},
        {"a nearer base replaces one out of reach whatever its cans", 30, 100, 0, true, 2},
        {"a farther base never replaces", 5, 0, 100, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop stays inside one test, so the world is reset and set up by hand. Otherwise
        // depots of the previous case would remain and the numbers would not start at 1 again.
        ResetWorldState();
        SetUp();
        MultiBaseMode = c.multiBase;
        Depot(1, c.firstX, 0);
        Depot(1, 10, 0);
        BaseAt(1)->pool->cans = c.firstCans;
        BaseAt(2)->pool->cans = c.secondCans;
        // In the first case the second base is nearer, 10 against 20, but holds 50 cans against
        // 100, so base 1 stays. With 100 cans each, the nearer base 2 wins.
        EXPECT_EQ(NearestBaseInReach(1, 0, 0), c.expected);
        EXPECT_EQ(NearestBaseInReach(2, 0, 0), 0);
    }

    for (const bool multiBase : {false, true}) {
        SCOPED_TRACE(multiBase ? "multi-base on" : "multi-base off");
        ResetWorldState();
        SetUp();
        MultiBaseMode = multiBase;
        Depot(1, 40, 0);
        // With multi-base off a side's base is found at any distance, so 40 hexes still give base
        // 1; with it on, that is too far and the answer is 0.
        EXPECT_EQ(NearestBaseInReach(1, 0, 0), multiBase ? 0 : 1);
        EXPECT_EQ(NearestBaseInReach(1, 14, 0), 1);  // 26 hexes away
        // The plain distance ignores both reach and mode. A side without a base gets the
        // NoBaseDistance marker instead of a number of hexes.
        EXPECT_EQ(DistanceToNearestBase(1, 0, 0), 40);
        EXPECT_EQ(DistanceToNearestBase(2, 0, 0), NoBaseDistance);
    }
}

TEST_F(BasesTest, AnExtensionJoinsTheBaseOfTheBuildingAheadOfIt) {
    MakeFlatMap(20, 20);
    Depot(1, 2, 2);
    tbuilding* factory = Placed(BuildingKind::Factory, 1, 10, 8);
    // The number and the map cell are filled in by hand because Placed does neither; the extension
    // finds the factory through the cell's occupant.
    factory->baseNumber = 1;
    MapCell(10, 8).occupant = factory;
    const int32_t extension = TypeOfKind(BuildingKind::ExtTrack);
    EXPECT_EQ(BaseOfHex(extension, 0, 1, 10, 10), 1);  // two steps in direction 0 (up) from (10, 10)
    EXPECT_EQ(BaseOfHex(extension, 6, 1, 10, 10), 1);  // facings count mod 6
    // The depot at (2, 2) is near enough for the workshop below, yet the extension gets 0: it
    // takes its base only from the building ahead and does not fall back on the nearest depot.
    EXPECT_EQ(BaseOfHex(extension, 3, 1, 10, 10), 0);  // nothing there
    // Two steps up from row 1 lead to row -1, which must give 0 and not read outside the map.
    EXPECT_EQ(BaseOfHex(extension, 0, 1, 10, 1), 0);   // off the map
    // The facing does not matter for an ordinary building; its base comes from the depot in reach.
    EXPECT_EQ(BaseOfHex(TypeOfKind(BuildingKind::Workshop), 3, 1, 10, 10), 1);
    EXPECT_EQ(BuildingBaseNumber(Human(1)), 0);
}

TEST_F(BasesTest, ReachOfABaseAndJoiningAnother) {
    tbuilding* d1 = Depot(1, 0, 0);
    Depot(1, 100, 0);
    tbuilding* near = Placed(BuildingKind::Workshop, 1, 20, 0);
    AssignBuildingsToBases();
    ASSERT_EQ(near->baseNumber, 1);
    // Placed after the gathering, so it has no base yet. It stands 26 hexes from the first depot,
    // while the next one is 60 from the first and 40 from the second, beyond both.
    tbuilding* outside = Placed(BuildingKind::Workshop, 1, 26, 0);
    tbuilding* lone = Placed(BuildingKind::Workshop, 1, 60, 0);

    EXPECT_FALSE(InBaseReach(near, 1));  // already in it
    EXPECT_TRUE(InBaseReach(outside, 1));
    EXPECT_FALSE(InBaseReach(lone, 1));
    // This building and the next two stand only 5 hexes away, so distance is not what rules them
    // out: an extension, a depot kind and another side's building are refused for what they are.
    EXPECT_FALSE(InBaseReach(Placed(BuildingKind::ExtTrack, 1, 5, 0), 1));
    EXPECT_FALSE(InBaseReach(Placed(BuildingKind::Warehouse, 1, 5, 0), 1));
    EXPECT_FALSE(InBaseReach(Placed(BuildingKind::Workshop, 2, 5, 0), 1));
    // There are only two bases; a number past the end gives false.
    EXPECT_FALSE(InBaseReach(outside, 3));

    EXPECT_TRUE(CanJoinOtherBase(near));
    EXPECT_FALSE(CanJoinOtherBase(d1));  // the base's own depot
    EXPECT_FALSE(CanJoinOtherBase(lone));
    EXPECT_FALSE(CanJoinOtherBase(nullptr));

    ReleaseBaseBuildings(1);
    EXPECT_EQ(near->baseNumber, 1);  // gathered again at once
    EXPECT_EQ(outside->baseNumber, 1);
    // Moved to base 2 by hand, to show that reassigning also pulls back a building that already
    // has another base, not just those without one.
    outside->baseNumber = 2;
    ReassignToBase(1);
    EXPECT_EQ(outside->baseNumber, 1);
    EXPECT_EQ(lone->baseNumber, 0);
}

TEST_F(BasesTest, RefundsRoundHalfToEvenAndGiveCansOnly) {
    SetCost(BuildingKind::Armoury, 30, 10, 0);
    SetCost(BuildingKind::Barracks, 25, 0, 0);
    SetCost(BuildingKind::Lab, 20, 0, 0);
    SetCost(9, 100, 0, 0);  // the basic lab part
    SetCost(10, 7, 0, 0);   // a lab part
    SetCost(BuildingKind::LabHalf, 3, 0, 0);
    // The predecessor adds only its cans: (25 + 30) * 0.5 = 27.5, rounded to the even 28. The
    // armoury's 10 oil is left out here, though it counts towards the total when the armoury
    // itself is refunded.
    DefBuildings.building[TypeOfKind(BuildingKind::Barracks)].upgradedFrom = BuildingKind::Armoury;
    struct Case {
        const char* name;
        int32_t kind;
        int32_t total;
        int32_t cans;
    };
    // The armoury's total is (30 + 10) * 0.5 = 20, of which the cans are 15. For the lab, 20 + 7
    // cans halve to 13.5 and round to 14; neither the basic part's 100 nor the half lab's 3 is
    // added.
    const Case cases[] = {
        {"30 cans and 10 oil", BuildingKind::Armoury, 20, 15},
        {"25 + 30 cans of the type upgraded from", BuildingKind::Barracks, 28, 28},
        {"a lab with its part above the basic one", BuildingKind::Lab, 14, 14},
    };
    for (const Case& c : cases) {
        tbuilding* building = Building(c.kind);
        building->labPartA = TypeOfKind(9);
        building->labPartB = TypeOfKind(10);
        EXPECT_EQ(BuildingRefund(building, 0.5), (CostRefund{c.total, {c.cans, 0, 0}})) << c.name;
    }
    // With -1 there is no predecessor to add, so 25 * 0.5 = 12.5 rounds down to the even 12.
    DefBuildings.building[TypeOfKind(BuildingKind::Barracks)].upgradedFrom = -1;
    EXPECT_EQ(BuildingRefund(Building(BuildingKind::Barracks), 0.5), (CostRefund{12, {12, 0, 0}}));
    EXPECT_EQ(BuildingRefund(Human(1), 0.5), CostRefund{});

    DefVehicles.chassis[1] = {};
    DefVehicles.chassis[1].cansCost = 15;
    DefVehicles.chassis[1].oilCost = 9;
    DefVehicles.weapon[2] = {};
    DefVehicles.weapon[2].aldurCost = 5;
    // Cans 7.5 -> 8, oil whole, aldurite 2.5 -> 2.
    EXPECT_EQ(ScaledVehicleCost(1, 0, 0, 2, 0.5), (CostRefund{29, {8, 9, 2}}));

    Depot(1, 0, 0);
    RefundToBase(1, CostRefund{29, {8, 9, 2}});
    // Base 0 credits nobody: the pool below holds 8 cans, not 16. Only the three materials are
    // paid in, not the total.
    RefundToBase(0, CostRefund{29, {8, 9, 2}});
    EXPECT_EQ(BaseAt(1)->pool->cans, 8);
    EXPECT_EQ(BaseAt(1)->pool->oil, 9);
    EXPECT_EQ(BaseAt(1)->pool->aldurite, 2);
}

TEST_F(BasesTest, PayingForBuildingsFromStockAndPool) {
    SetCost(BuildingKind::Armoury, 30, 10, 0);
    Depot(1, 0, 0);
    ResourcePool& pool = *BaseAt(1)->pool;
    const int32_t armoury = TypeOfKind(BuildingKind::Armoury);
    const int32_t free = TypeOfKind(BuildingKind::Barracks);
    struct Case {
        const char* name;
        int32_t type;
        int32_t base;
        MaterialAmounts pool;
        MaterialAmounts stock;
        bool useStock;
        bool paid;
        MaterialAmounts poolAfter;
        MaterialAmounts stockAfter;
    };
    // In the mixed case the stock gives 12 of the 30 cans and the pool 18, leaving 22; the oil
    // comes wholly from the stock, which keeps 10. In the last case 5 + 4 oil fall short of 10, so
    // nothing at all is taken, not even the cans.
    const Case cases[] = {
        {"the flag clear takes nothing", armoury, 1, {40, 10, 0}, {}, false, true, {40, 10, 0}, {}},
        {"base 0", armoury, 0, {40, 10, 0}, {}, true, false, {40, 10, 0}, {}},
        {"a type that costs nothing, base 0", free, 0, {}, {}, true, true, {}, {}},
        {"stock first, the rest from the pool",
         armoury,
         1,
         {40, 10, 0},
         {12, 20, 3},
         true,
         true,
         {22, 10, 0},
         {0, 10, 3}},
        {"pool and stock short of oil", armoury, 1, {40, 4, 0}, {0, 5, 0}, true, false, {40, 4, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        pool.cans = c.pool.cans;
        pool.oil = c.pool.oil;
        pool.aldurite = c.pool.aldurite;
        // PayForBuilding changes the stock in place, so each case pays from a copy.
        MaterialAmounts stock = c.stock;
        EXPECT_EQ(PayForBuilding(c.type, c.base, stock, c.useStock), c.paid) << c.name;
        EXPECT_EQ((MaterialAmounts{pool.cans, pool.oil, pool.aldurite}), c.poolAfter) << c.name;
        EXPECT_EQ(stock, c.stockAfter) << c.name;
    }
    MaterialAmounts stock{30, 10, 0};
    pool.cans = 0;
    pool.oil = 0;
    // The pool is empty, so the stock alone has to cover the price, which it does exactly.
    EXPECT_TRUE(PayForBuildingFromStock(armoury, 1, stock));
    EXPECT_EQ(stock, MaterialAmounts{});
}

TEST_F(BasesTest, PayingForVehicles) {
    // Each entry is cleared first, so a part contributes only the one cost set after it.
    DefVehicles.chassis[3] = {};
    DefVehicles.chassis[3].cansCost = 10;
    DefVehicles.engine[1] = {};
    DefVehicles.engine[1].oilCost = 5;
    DefVehicles.control[2] = {};
    DefVehicles.control[2].aldurCost = 2;
    DefVehicles.weapon[4] = {};
    DefVehicles.weapon[4].cansCost = 6;
    EXPECT_EQ(VehicleCost(3, 1, 2, 4), (MaterialAmounts{16, 5, 2}));
    EXPECT_EQ(VehicleCost(3, 1, 2, -1), (MaterialAmounts{10, 5, 2}));  // no weapon
    Depot(1, 0, 0);
    ResourcePool& pool = *BaseAt(1)->pool;
    pool.cans = 20;
    pool.oil = 5;
    pool.aldurite = 1;
    // One aldurite short of the 2 needed. Paying is all or nothing, so the 20 cans must still be
    // there afterwards.
    EXPECT_FALSE(CanAffordVehicle(3, 1, 2, 4, 1));
    EXPECT_FALSE(PayForVehicle(3, 1, 2, 4, 1));
    EXPECT_EQ(pool.cans, 20);
    pool.aldurite = 2;
    EXPECT_TRUE(PayForVehicle(3, 1, 2, 4, 1));
    EXPECT_EQ((MaterialAmounts{pool.cans, pool.oil, pool.aldurite}), (MaterialAmounts{4, 0, 0}));
    // The vehicle left 20 - 16 = 4 cans, and the weapon costs 6. The next call fails because there
    // is no base to pay.
    EXPECT_FALSE(PayForWeapon(4, 1));
    EXPECT_FALSE(PayForWeapon(4, 0));
    pool.cans = 6;
    EXPECT_TRUE(PayForWeapon(4, 1));
    EXPECT_EQ(pool.cans, 0);
}

}  // namespace
}  // namespace world
