// The hex summaries the ring walks read instead of the cells: kept in step with every write of a hex's occupant,
// element and height that the game makes, through a battle as through each single write, so that they equal the
// summaries built afresh from the cells.
#include "world/hex_summaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simulation/firing_positions.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_ref.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/sight.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

class HexSummariesTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        MakeBareMap(40, 30);
    }
};

// Each write, then the summaries of every hex against the cells, and the flags of the hex it wrote.
TEST_F(HexSummariesTest, EachWriteOfAHexKeepsItsSummary) {
    tclovek* soldier = nullptr;
    tbuilding* bunker = nullptr;
    struct Step {
        const char* name;
        std::function<void()> write;
        HexPos hex;
        int32_t heightLevel;
        uint8_t flags;
    };
    const std::vector<Step> steps = {
        {"a soldier placed",
         [&] {
             soldier = Human({1, tiny::NationA, 12, 10, 1}, tiny::Soldier);
         },
         {12, 10},
         0,
         0},
        {"a bunker placed",
         [&] {
             bunker = Building({2, tiny::NationB, 20, 12, 0}, tiny::Bunker + 10);
         },
         {20, 12},
         0,
         HexHoldsBuilding},
        {"obstacles put",
         [] {
             fixtures::PutObstacles({15, 20, 17, 20});
         },
         {16, 20},
         0,
         HexHoldsElement},
        {"a height step",
         [] {
             fixtures::PutHeightStep({14, 4, 18, 6}, 3);
         },
         {16, 5},
         3,
         0},
        {"the soldier taken off and put on again elsewhere",
         [&] {
             RemoveObjectFromMap(*soldier, true);
             soldier->x = 13;
             PlaceObjectOnMap(*soldier, true);
         },
         {12, 10},
         0,
         0},
        {"an element removed", [] { RemoveEnvironmentElement(*MapCell(16, 20).element); }, {16, 20}, 0, 0},
        {"the bunker removed", [&] { RemoveGameObject(*bunker, false); }, {20, 12}, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.write();
        if (HasFailure()) return;
        EXPECT_TRUE(HexSummariesMatchCells());
        EXPECT_EQ(HexSummaryAt(s.hex.x, s.hex.y).heightLevel, s.heightLevel);
        EXPECT_EQ(HexSummaryAt(s.hex.x, s.hex.y).flags, s.flags);
    }
    EXPECT_EQ(HexSummaryAt(13, 10).flags, 0) << "a soldier is no building";
    ASSERT_NE(MapCell(13, 10).occupant, nullptr);
}

// A battle on a map with heights, obstacles and bunkers, the front lines within sight of each other, its units
// turning, firing, dying and leaving their vehicles:
// the grid check after every tick compares the summaries with the cells, and at the end they are still the
// summaries the cells give. What the sweeps and walks keep from the hexes holds through it as well.
TEST_F(HexSummariesTest, ABattleKeepsTheSummariesInStep) {
    fixtures::PutHeightStep({18, 2, 22, 26}, 2);
    fixtures::PutObstacles({25, 9, 26, 9});
    std::vector<tmapobject*> units;
    for (int32_t side = 1; side <= 2; ++side) {
        for (int32_t k = 0; k < 16; ++k) {
            const int32_t row = 4 + 3 * (k % 8);
            const int32_t column = side == 1 ? 16 - 2 * (k / 8) : 24 + 2 * (k / 8);
            const int32_t x = (row + 1) / 2 + column;
            tmapobject* u =
                k % 5 == 2 ? static_cast<tmapobject*>(Vehicle({side, 1, x, row, side == 1 ? 1 : 4}, tiny::SmallChassis,
                                                              tiny::Combustion, tiny::Manual, tiny::Rifle))
                           : Human({side, side, x, row, side == 1 ? 1 : 4}, tiny::Soldier, {10, 11});
            if (u != nullptr) units.push_back(u);
        }
        Building({side, side, side == 1 ? 12 : 36, 15, 0}, side == 1 ? tiny::Bunker : tiny::Bunker + 10);
    }
    ASSERT_GT(units.size(), 24u);
    int64_t lives = 0;
    for (const tmapobject* u : units) lives += u->lives;
    // The sight sweeps and the firing-position walks kept from the hexes: after every tick each equals one made
    // afresh, and some were kept.
    int32_t mostSweeps = 0, mostWalks = 0;
    for (int32_t t = 0; t < 400 && !HasFailure(); ++t) {
        RunTicks(1);
        const int32_t sweeps = CheckKeptSightSweeps();
        const int32_t walks = CheckKeptFiringWalks();
        ASSERT_GE(sweeps, 0) << "a kept sweep differs at tick " << t;
        ASSERT_GE(walks, 0) << "a kept walk differs at tick " << t;
        mostSweeps = std::max(mostSweeps, sweeps);
        mostWalks = std::max(mostWalks, walks);
    }
    EXPECT_GT(mostSweeps, 0);
    EXPECT_GT(mostWalks, 0);
    EXPECT_TRUE(HexSummariesMatchCells());
    int64_t livesAfter = 0;
    for (const tmapobject* u : units) {
        const tmapobject* o = ObjectAt(u->id);
        if (o == u) livesAfter += o->lives;
    }
    EXPECT_LT(livesAfter, lives) << "the armies never fought";
}

}  // namespace
}  // namespace sim
