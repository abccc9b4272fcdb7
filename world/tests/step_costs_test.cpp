// Step costs on small prepared maps: flat bare ground, slopes that cannot be walked, the hover, clearing and
// Behemoth special cases, the occupied forms and the choice by unit size. Expected costs were worked out by hand
// from the speed tables.
#include "world/step_costs.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"
#include "world/movement_data.h"
#include "world/movement_tables.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_environments.h"

namespace world {
namespace {

// A 9 x 9 map at level 0 on ground 1 with bare nodes (no cover, no growth), its movement data built. Hex (5, 4) lies
// in the middle; the hexes within two steps of it are away from the edge.
class StepCostsTest : public fixtures::WorldTest {
protected:
    static constexpr int32_t X = 5;
    static constexpr int32_t Y = 4;

    void SetUp() override {
        WorldTest::SetUp();
        MakeBareMap(9, 9);
        DefEnvironments.element[1].destroyable = true;   // set 1: bushes that a clearer pushes through
        DefEnvironments.element[2].destroyable = false;  // set 2: boulders that stay
    }

    // Puts an element of the set on the hex and rebuilds the walk flags around it.
    void PutElement(tenvelement& element, int32_t set, int32_t x, int32_t y) {
        element.set = static_cast<uint8_t>(set);
        element.x = x;
        element.y = y;
        MapCell(x, y).element = &element;
        RebuildWalkFlagsAround(x, y, 1);
    }

    static tvehicle* Vehicle(int32_t size, int32_t movementType, int32_t vehicleType = VehicleType::Combined) {
        tvehicle* v = Put<tvehicle>(0, 1, X, Y);
        v->unitSize = static_cast<uint8_t>(size);
        v->movementType = static_cast<uint8_t>(movementType);
        v->vehicleType = static_cast<uint8_t>(vehicleType);
        return v;
    }
};

TEST_F(StepCostsTest, FlatBareGroundCostsOneStepEverywhere) {
    for (int32_t d = 0; d < 6; ++d) EXPECT_EQ(FootStepCost(X, Y, d), 25) << d;
    for (int32_t d = 0; d <= 6; ++d) EXPECT_EQ(VehicleStepCost(X, Y, d, MovementType::Wheeled), 25) << d;
    for (int32_t d = 0; d <= 6; ++d) EXPECT_EQ(MapCell(X, Y).moveIndex[static_cast<size_t>(d)], 4) << d;
    // Standing in place on foot: the "at" form uses the hex's own slope direction, the plain form is impassable.
    EXPECT_EQ(FootCostAt(nullptr, X, Y, 6), 25);
    EXPECT_EQ(FootStepCost(X, Y, 6), 0);
}

TEST_F(StepCostsTest, SteepAndUndecidedSlopesCannotBeWalked) {
    struct Case {
        const char* what;
        int32_t slope;
    };
    const Case cases[] = {
        {"rise 5, direction 0", 40}, {"rise 5, direction 5", 45},       {"rise 6, direction 2", 50},
        {"rise 1, undecided", 14},   {"rise 6, undecided", 54},         {"slope byte 55", 55},
        {"slope byte 56", 56},       {"levels wrapped, byte 200", 200}, {"slope byte 255", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapCell(X, Y).slope = static_cast<uint8_t>(c.slope);
        for (int32_t d = 0; d <= 6; ++d) EXPECT_EQ(FootStepCost(X, Y, d), 0) << d;
        EXPECT_EQ(FootCostAt(nullptr, X, Y, 6), 0);  // direction 6 becomes the hex's own, undecided or past the table
        EXPECT_FALSE(IsFreeWalkableHex(X, Y));
    }
    MapCell(X, Y).slope = 8;  // rise 1 towards direction 0: walkable, dearer up than down
    EXPECT_EQ(FootStepCost(X, Y, 0), 32);
    EXPECT_EQ(FootStepCost(X, Y, 3), 18);
    EXPECT_EQ(FootCostAt(nullptr, X, Y, 6), 32);
}

TEST_F(StepCostsTest, GroundFactorAndBlockingScaleOrStopEveryStep) {
    tmapcell& hex = MapCell(X, Y);
    hex.ground = 5;  // factor 2
    EXPECT_EQ(FootStepCost(X, Y, 1), 50);
    hex.ground = 1;
    for (uint8_t flags : {uint8_t{4}, uint8_t{8}}) {
        hex.walkFlags = flags;
        EXPECT_EQ(FootStepCost(X, Y, 1), 0) << int{flags};
        EXPECT_EQ(VehicleStepCost(X, Y, 6, MovementType::Wheeled), 25) << "walker flags leave vehicles alone";
    }
    hex.walkFlags = 0;
    hex.blocked = 1;
    EXPECT_EQ(FootStepCost(X, Y, 1), 0);
    EXPECT_EQ(VehicleStepCost(X - 1, Y, 1, MovementType::Wheeled), 0);
    EXPECT_EQ(VehicleStepCost(X, Y, 6, MovementType::Hover), 0);
    EXPECT_EQ(ClearingStepCost(nullptr, X - 1, Y, MovementType::Wheeled, 1, 1), 0);
    EXPECT_EQ(FootStepCost(-1, Y, 1), 0);
    EXPECT_EQ(VehicleStepCost(1, 0, 0, MovementType::Wheeled), 0) << "a step off the map";
}

TEST_F(StepCostsTest, HoverCrossesWaterButNotVehicleBlocks) {
    const int32_t tx = X + 1;  // the hex entered with direction 1
    tmapcell& target = MapCell(tx, Y);
    struct Case {
        const char* what;
        uint8_t ground, walkFlags, blocked;
        int16_t moveIndex;
        int32_t expected;
    };
    const Case cases[] = {
        {"ground 8 whatever the table", 8, 0, 0, ImpassableMoveIndex, 25},
        {"ground 4", 4, 0, 0, ImpassableMoveIndex, 25},
        {"ground 5", 5, 0, 0, 64 * 9 + 4, 25},
        {"ground 8 behind walk flag 1", 8, 1, 0, 4, 0},
        {"ground 8 behind walk flag 2", 8, 2, 0, 4, 0},
        {"ground 8 blocked", 8, 0, 1, 4, 0},
        {"dry land from the table", 1, 0, 0, 4, 25},
        {"dry land the table forbids, no water near", 1, 0, 0, ImpassableMoveIndex, 0},
    };
    for (const Case& c : cases) {
        target.ground = c.ground;
        target.walkFlags = c.walkFlags;
        target.blocked = c.blocked;
        target.moveIndex[1] = c.moveIndex;
        EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Hover), c.expected) << c.what;
        if (c.ground == 8 && c.walkFlags == 0 && c.blocked == 0) {
            EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Tracked), 0) << "only hover ignores the table";
        }
    }
    // Dry land the table forbids next to water: 50, unless a neighbour holds an object or an element.
    target.ground = 1;
    target.moveIndex[1] = ImpassableMoveIndex;
    MapCell(tx + 1, Y).ground = 8;
    EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Hover), 50);
    tclovek* human = Put<tclovek>(0, 1, tx, Y + 1);
    MapCell(tx, Y + 1).occupant = human;
    EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Hover), 0);
    MapCell(tx, Y + 1).occupant = nullptr;
    tenvelement element;
    MapCell(tx, Y + 1).element = &element;
    EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Hover), 0);
    MapCell(tx, Y + 1).element = nullptr;
}

TEST_F(StepCostsTest, ClearingAndBehemothStepsPushThroughDestroyableElements) {
    tenvelement bush, boulder, bush2;
    const int32_t tx = X + 1;  // the hex entered with direction 1
    struct Step {
        int32_t facing, d;
        int32_t clearing, behemoth;
    };
    // On a bush, with a boulder right beside it: 25 whatever stands around.
    PutElement(bush, 1, tx, Y);
    PutElement(boulder, 2, tx + 1, Y);
    EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, 4, 1), 25);
    EXPECT_EQ(BehemothStepCost(nullptr, X, Y, MovementType::Halftracked, 1), 25);
    EXPECT_EQ(VehicleStepCost(X, Y, 1, MovementType::Tracked), 0) << "an ordinary vehicle stops";
    // No element, a boulder next to it: impassable.
    MapCell(tx, Y).element = nullptr;
    RebuildWalkFlagsAround(tx, Y, 1);
    EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, 1, 1), 0);
    EXPECT_EQ(BehemothStepCost(nullptr, X, Y, MovementType::Halftracked, 1), 0);
    // A boulder on the hex itself counts for nothing; next to bushes only it is the neighbours that decide.
    MapCell(tx + 1, Y).element = nullptr;
    PutElement(boulder, 2, tx, Y);
    PutElement(bush2, 1, tx, Y + 1);
    EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, 1, 1), 35);
    MapCell(tx, Y).element = nullptr;
    RebuildWalkFlagsAround(tx, Y, 1);
    const Step steps[] = {
        {1, 1, 35, 75},  // straight ahead
        {3, 1, 50, 75},  // aside
    };
    for (const Step& s : steps) {
        EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, s.facing, s.d), s.clearing) << s.facing;
        EXPECT_EQ(BehemothStepCost(nullptr, X, Y, MovementType::Halftracked, s.d), s.behemoth) << s.facing;
    }
    EXPECT_EQ(ClearingStepCost(nullptr, tx, Y, MovementType::Tracked, 3, 6), 35) << "turning in place";
    // Ground value 64 under a pushing step, and the edge of the map.
    MapCell(tx, Y).groundValue = ImpassableGroundValue;
    EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, 1, 1), 0);
    EXPECT_EQ(BehemothStepCost(nullptr, X, Y, MovementType::Halftracked, 1), 0);
    EXPECT_EQ(ClearingStepCost(nullptr, 2, 1, MovementType::Tracked, 5, 5), 0) << "onto an edge hex";
    // Where the walk flags let vehicles in, the table decides.
    MapCell(tx, Y + 1).element = nullptr;
    RebuildWalkFlagsAround(tx, Y, 2);
    MapCell(tx, Y).groundValue = 0;
    EXPECT_EQ(ClearingStepCost(nullptr, X, Y, MovementType::Tracked, 1, 1), 25);
}

TEST_F(StepCostsTest, OccupiedFormsAnswerMinusOne) {
    tvehicle* tank = Vehicle(3, MovementType::Tracked);
    tclovek* human = Put<tclovek>(0, 1, X + 1, Y);
    MapCell(X + 1, Y).occupant = human;
    EXPECT_EQ(FootCostAt(nullptr, X + 1, Y, 0), -1);
    EXPECT_EQ(FootCostAt(nullptr, X, Y, 0), 25);
    EXPECT_EQ(FootCostAt(nullptr, -3, Y, 0), 0);
    EXPECT_EQ(VehicleCostAt(tank, X, Y, 1, X + 1, Y), -1);
    EXPECT_EQ(VehicleStepCostAt(tank, X, Y, 1, X + 1, Y), -1);
    EXPECT_EQ(VehicleCostAt(tank, X, Y, 3, X, Y + 1), 25);
    MapCell(X, Y + 1).neighbourBits = 4;
    EXPECT_EQ(VehicleCostAt(tank, X, Y, 3, X, Y + 1), -1) << "marked by a neighbour's body";
    EXPECT_EQ(VehicleCostAt(tank, -3, Y, 3, X, Y + 1), 0);
    EXPECT_EQ(VehicleCostAt(human, X, Y, 3, X, Y + 2), 0) << "no movement type";
}

TEST_F(StepCostsTest, LargeVehicleCostIsTheWorstOfItsSevenHexes) {
    tvehicle* behemoth = Vehicle(5, MovementType::Halftracked, VehicleType::Behemoth);
    const int32_t tx = X + 1;  // stepping in direction 1; the body's seven hexes step alike
    EXPECT_EQ(LargeVehicleCostAt(behemoth, X, Y, 1, tx, Y), 25);
    MapCell(tx + 1, Y + 1).moveIndex[1] = 64 * 1 + 4;  // one hex climbs: class 1 costs 30 for type 3
    EXPECT_EQ(LargeVehicleCostAt(behemoth, X, Y, 1, tx, Y), 30);
    tclovek* human = Put<tclovek>(0, 1, tx - 1, Y - 1);
    MapCell(tx - 1, Y - 1).occupant = human;  // a hex the body will stand on
    EXPECT_EQ(LargeVehicleCostAt(behemoth, X, Y, 1, tx, Y), -1);
    MapCell(tx, Y + 1).moveIndex[1] = ImpassableMoveIndex;  // another hex of the body cannot be entered
    EXPECT_EQ(LargeVehicleCostAt(behemoth, X, Y, 1, tx, Y), 0) << "impassable wins over occupied";
}

TEST_F(StepCostsTest, MoveCostForPicksTheCostByUnitSize) {
    tenvelement bush;
    PutElement(bush, 1, X + 1, Y);
    struct Case {
        const char* what;
        tmapobject* object;
        int32_t d, expected;
    };
    tclovek* human = Put<tclovek>(0, 1, X, Y);
    human->unitSize = 1;
    tclovek* crawler = Put<tclovek>(0, 1, X, Y);
    crawler->unitSize = 2;
    tvehicle* tank = Vehicle(3, MovementType::Tracked);
    tvehicle* clearer = Vehicle(4, MovementType::Tracked);
    clearer->shotKind = ClearingShotKind;
    clearer->dir = 1;
    tvehicle* behemoth = Vehicle(5, MovementType::Halftracked, VehicleType::Behemoth);
    tvehicle* custom = Vehicle(0, MovementType::Tracked);
    tvehicle* oversized = Vehicle(6, MovementType::Tracked);
    const Case cases[] = {
        {"human", human, 1, 25},
        {"human standing", human, 6, 25},
        {"crawling human", crawler, 2, 25},
        {"tank into the bush", tank, 1, 0},
        {"tank beside it", tank, 3, 25},
        {"clearer into the bush", clearer, 1, 25},
        {"clearer beside the bush, turning in place", clearer, 6, 35},
        {"Behemoth into the bush", behemoth, 1, 25},
        {"size 0", custom, 3, 0},
        {"size 6", oversized, 3, 0},
        {"nil", nullptr, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MoveCostFor(c.object, X, Y, c.d), c.expected) << c.what;
}

TEST_F(StepCostsTest, FreeWalkableHexesTakeCrates) {
    EXPECT_TRUE(IsFreeWalkableHex(X, Y));
    EXPECT_FALSE(IsFreeWalkableHex(-1, Y));
    MapCell(X, Y).slope = 40;  // rise 5
    EXPECT_FALSE(IsFreeWalkableHex(X, Y));
    GameStateLoading = true;  // a saved game puts its crates back wherever they were
    EXPECT_TRUE(IsFreeWalkableHex(X, Y));
    tenvelement element;
    MapCell(X, Y).element = &element;
    EXPECT_FALSE(IsFreeWalkableHex(X, Y));
    MapCell(X, Y).element = nullptr;
    MapCell(X, Y).occupant = Put<tclovek>(0, 1, X, Y);
    EXPECT_FALSE(IsFreeWalkableHex(X, Y));
}

}  // namespace
}  // namespace world
