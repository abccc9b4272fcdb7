// The cargo goals: the depots a loaded carrier heads for, the crates it fetches by material, distance, reservation
// and plan flag, the retry for any material, and the two straight paths to a crate.
#include "simulation/cargo_goals.h"

#include <gtest/gtest.h>

#include <string>

#include "simulation/auto_choice.h"
#include "simulation/path_search.h"
#include "tests/fixtures/simulation_test.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_removal.h"

namespace sim {
namespace {

using fixtures::HexRect;
using fixtures::MakeAt;
namespace tiny = fixtures::tiny;
using world::tbuilding;
using world::tclovek;
using world::tcrate;

class CargoGoalsTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeFlatMap(90, 30);
        AutoChoiceLetter = ' ';
        AutoChoiceObject = nullptr;
        AutoChoiceValue = 1000;
    }
    void TearDown() override {
        AutoChoiceLetter = ' ';
        AutoChoiceObject = nullptr;
        SimulationTest::TearDown();
    }

    static tclovek* Carrier(int32_t x, int32_t y, int32_t material = 0) {
        tclovek* h = Human(MakeAt{1, tiny::NationA, x, y, 0}, tiny::Engineer);
        if (h != nullptr && material != 0) {
            h->cargoMaterial = material;
            h->cargoAmount = 10;
        }
        return h;
    }
    static tbuilding* Depot(int32_t x, int32_t y) { return Building(MakeAt{1, tiny::NationA, x, y, 0}, tiny::Depot); }
    // Side 1's team sees the whole map.
    static void SeeAll() {
        ForEachHex([](int32_t x, int32_t y) { world::MapCell(x, y).vision[1] = 1; });
    }
    static tpathsearch& Fresh() {
        tpathsearch& search = PathSearch();
        search.goalMarked = 0;
        return search;
    }
    static uint8_t GoalAt(int32_t x, int32_t y) { return PathSearch().Goal(x, y); }
    // The goal byte next to the crate (its first neighbour), where a walker picks it up.
    static uint8_t BesideCrate(const tcrate& k) { return GoalAt(k.x, k.y - 1); }
};

// The carrier at (10, 15) holds cans. The near depot stands 20 hexes east, the far one 60.
TEST_F(CargoGoalsTest, ALoadedCarrierHeadsForTheNearestDepotThatTakesItsLoad) {
    tclovek* u = Carrier(10, 15, world::Material::Cans);
    ASSERT_NE(u, nullptr);
    const struct {
        const char* name;
        int32_t x;
        bool planFlag;
        int32_t lives;
        uint8_t material;  // the depot's own material, 0 none
        bool site;         // under construction
        bool painted;
    } cases[] = {
        {"20 hexes away", 30, false, 1000, 0, false, true},
        {"60 hexes away", 70, false, 1000, 0, false, false},
        {"60 hexes away with the plan flag", 70, true, 1000, 0, false, true},
        {"one that uses any material", 30, false, 1000, world::Material::AnyOfThree, false, false},
        {"one that uses oil takes cans", 30, false, 1000, world::Material::Oil, false, true},
        {"one that uses cans", 30, false, 1000, world::Material::Cans, false, false},
        {"one under construction", 30, true, 1000, 0, true, false},
        {"one at 250 lives", 30, true, 250, 0, false, false},
        {"one at 251 lives", 30, false, 251, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tbuilding* d = Depot(c.x, 15);
        ASSERT_NE(d, nullptr);
        d->lives = c.lives;
        d->buildingMaterial = c.material;
        if (c.material != 0) d->transport = d;
        if (c.site) d->activity = world::actUnderConstruction;
        u->planFlag = c.planFlag;
        AutoChoiceLetter = ' ';
        AutoChoiceValue = 1000;
        EXPECT_EQ(ChooseDepot(Fresh(), *u, nullptr), c.painted ? d : nullptr);
        EXPECT_EQ(PathSearch().goalMarked, c.painted ? 1 : 0);
        if (c.painted) {
            EXPECT_EQ(GoalAt(c.x + 1, 17), 0) << "the entrance";
            EXPECT_EQ(AutoChoiceLetter, 'v');
        }
        world::RemoveGameObject(*d, false);
    }
    // Of two, the nearer; the one it fetched its load from is passed over.
    tbuilding* far = Depot(40, 15);
    tbuilding* near = Depot(25, 15);
    ASSERT_NE(near, nullptr);
    u->planFlag = false;
    EXPECT_EQ(ChooseDepot(Fresh(), *u, nullptr), near);
    u->transport = near;
    EXPECT_EQ(ChooseDepot(Fresh(), *u, nullptr), far);
    // A depot asked for is painted whatever its distance, unless it is under construction.
    u->transport = nullptr;
    tbuilding* asked = Depot(85, 15);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(ChooseDepot(Fresh(), *u, asked), asked);
    asked->activity = world::actUnderConstruction;
    EXPECT_EQ(ChooseDepot(Fresh(), *u, asked), near);
}

// A carrier at (20, 15) asked for oil at (24, 15). Crates of cans stand next to it and on the asked hex.
TEST_F(CargoGoalsTest, ACarrierFetchesTheMaterialAskedForAndFallsBackToAnyOnTheAskedHex) {
    SeeAll();
    tclovek* u = Carrier(20, 15);
    tcrate* beside = Crate(MakeAt{0, 0, 21, 15, 0}, world::Material::Cans, 2);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(beside, nullptr);
    const uint8_t oil = world::Material::Oil;

    // Nothing of oil and no crate on the asked hex: nothing.
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 0, false, oil, 24, 15), nullptr);
    EXPECT_EQ(PathSearch().goalMarked, 0);
    // A crate of cans on the asked hex: the search is made again for any material, and takes the one beside it.
    tcrate* onAsked = Crate(MakeAt{0, 0, 24, 15, 0}, world::Material::Cans, 1);
    ASSERT_NE(onAsked, nullptr);
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 0, false, oil, 24, 15), beside);
    EXPECT_EQ(BesideCrate(*beside), 0);
    EXPECT_EQ(BesideCrate(*onAsked), tpathsearch::NoGoal);
    EXPECT_EQ(AutoChoiceLetter, 'C');
    // One oil crate found still lets the search be made again; two do not.
    tcrate* oil1 = Crate(MakeAt{0, 0, 26, 15, 0}, oil, 1);
    ASSERT_NE(oil1, nullptr);
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 0, false, oil, 24, 15), oil1);
    EXPECT_EQ(BesideCrate(*beside), 0);
    tcrate* oil2 = Crate(MakeAt{0, 0, 24, 20, 0}, oil, 1);
    ASSERT_NE(oil2, nullptr);
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 0, false, oil, 24, 15), oil1);
    EXPECT_EQ(BesideCrate(*oil1), 0);
    EXPECT_EQ(BesideCrate(*oil2), 0);
    EXPECT_EQ(BesideCrate(*beside), tpathsearch::NoGoal);
    // Unseen, the asked hex gives no second search.
    world::RemoveGameObject(*oil1, false);
    world::RemoveGameObject(*oil2, false);
    world::MapCell(24, 15).vision[1] = 0;
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 0, false, oil, 24, 15), nullptr);
}

// The crates around the asked hex (30, 15) by distance, plan flag and reservation; the carrier stands 20 hexes west.
TEST_F(CargoGoalsTest, CratesNearTheAskedHexAreScoredByThePlanFlag) {
    SeeAll();
    tclovek* u = Carrier(10, 15);
    ASSERT_NE(u, nullptr);
    const struct {
        const char* name;
        int32_t x;
        bool planFlag;
        bool reserved;
        int32_t value;  // the goal byte beside it, 255 none
    } cases[] = {
        {"3 hexes away", 33, false, false, 20},
        {"3 hexes away with the plan flag", 33, true, false, 20 + 45},
        {"12 hexes away with the plan flag", 42, true, false, 20 + 180},
        {"13 hexes away", 43, true, false, 255},
        {"reserved by the carrier", 33, false, true, 255},
        {"reserved, with the plan flag", 33, true, true, 20 + 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tcrate* k = Crate(MakeAt{0, 0, c.x, 15, 0}, world::Material::Cans, 1);
        ASSERT_NE(k, nullptr);
        k->reservedBy() = c.reserved ? static_cast<uint32_t>(u->id) : 0;
        u->planFlag = c.planFlag;
        EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 20, c.planFlag, 0, 30, 15), c.value == 255 ? nullptr : k);
        EXPECT_EQ(BesideCrate(*k), c.value);
        world::RemoveGameObject(*k, false);
    }
}

// Plan-flag crates near the carrier along a clear straight path count even far from the asked hex.
TEST_F(CargoGoalsTest, APlanFlagCarrierTakesACrateNearItAlongAClearPath) {
    SeeAll();
    tclovek* u = Carrier(10, 15);
    tcrate* k = Crate(MakeAt{0, 0, 16, 18, 0}, world::Material::Cans, 1);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(k, nullptr);
    u->planFlag = true;
    // 6 hexes from the carrier, 14 + 3 from the asked hex (30, 15): 20 + 15 x d1 is held at 250.
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 20, true, 0, 30, 15), k);
    EXPECT_EQ(BesideCrate(*k), 250);
    // Walls across both straight paths.
    fixtures::PutWall(HexRect{13, 15, 13, 15});
    fixtures::PutWall(HexRect{10, 17, 10, 17});
    EXPECT_EQ(ChooseCrate(Fresh(), *u, nullptr, 20, true, 0, 30, 15), nullptr);
}

// From (20, 10) to the target: along the row then the column, or the column then the row. Each fixture walls a
// rectangle; a part running left or up is not walked.
TEST_F(CargoGoalsTest, RectPathClearTriesBothStraightPaths) {
    tclovek* u = Carrier(20, 10);
    ASSERT_NE(u, nullptr);
    const struct {
        const char* name;
        HexRect wall;
        int32_t x2;
        int32_t y2;
        bool clear;
    } cases[] = {
        {"both paths clear", {40, 5, 40, 5}, 24, 14, true},
        {"the first path walled on its row, the second clear", {22, 10, 22, 10}, 24, 14, true},
        {"the first path walled on its column, the second clear", {24, 12, 24, 12}, 24, 14, true},
        {"the second path walled, the first clear", {20, 12, 20, 12}, 24, 14, true},
        {"both walled at the target", {24, 14, 24, 14}, 24, 14, false},
        {"both walled across the map", {0, 12, 60, 12}, 24, 14, false},
        {"a walled row running left is not walked", {17, 10, 20, 12}, 16, 14, true},
        {"a walled column running up is not walked", {20, 7, 24, 9}, 24, 6, true},
        {"walled at the start, a row running right is", {20, 10, 20, 10}, 24, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PutWall(c.wall);
        EXPECT_EQ(RectPathClear(*u, 20, 10, c.x2, c.y2), c.clear);
        for (int32_t y = c.wall.y0; y <= c.wall.y1; ++y)
            for (int32_t x = c.wall.x0; x <= c.wall.x1; ++x) world::MapCell(x, y).blocked = 0;
    }
}

// A carrier asked for a crate gets that one when it is of the material; a load to carry turns it to a depot
// unless it could take more crates.
TEST_F(CargoGoalsTest, TheCargoGoalsOfAPlayersOrder) {
    SeeAll();
    tclovek* u = Carrier(20, 15);
    tcrate* k = Crate(MakeAt{0, 0, 28, 15, 0}, world::Material::Oil, 1);
    tbuilding* d = Depot(40, 15);
    ASSERT_NE(u, nullptr);
    ASSERT_NE(k, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ChooseCrate(Fresh(), *u, k, 0, false, world::Material::Oil, 28, 15), k);
    // Asked for cans, it finds none: the crate on the asked hex is taken whatever it holds.
    EXPECT_EQ(ChooseCrate(Fresh(), *u, k, 0, false, world::Material::Cans, 28, 15), k);

    PaintCargoGoals(Fresh(), *u, k, false, false, world::Material::Oil, 28, 15);
    EXPECT_EQ(PathSearch().goalX, 28);
    EXPECT_EQ(BesideCrate(*k), 0);
    EXPECT_EQ(GoalAt(41, 17), tpathsearch::NoGoal) << "carrying nothing, it looks for no depot";
    // Loaded, it can take no more: the depot.
    u->cargoMaterial = world::Material::Cans;
    u->cargoAmount = 10;
    PaintCargoGoals(Fresh(), *u, k, false, false, world::Material::Oil, 28, 15);
    EXPECT_EQ(PathSearch().goalX, 40);
    EXPECT_EQ(GoalAt(41, 17), 0);
    EXPECT_EQ(BesideCrate(*k), tpathsearch::NoGoal);
}

}  // namespace
}  // namespace sim
