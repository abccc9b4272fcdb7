// An army on the march: soldiers ordered across a 200 x 120 map past a wall that leaves a gap at the far end of
// its column. The search budget of a tick is shared by every unit that needs a plan, so a crowd must not starve:
// every soldier arrives, the last within a small multiple of the time one soldier alone takes on the longest road.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/fixtures/simulation_test.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_removal.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {
namespace {

using namespace world;
namespace tiny = fixtures::tiny;

constexpr int32_t Columns = 200, Rows = 120;
constexpr int32_t WallColumn = 100, WallLastRow = 110;  // the gap: rows 111 to 119
constexpr int32_t StartColumn = 5, GoalColumn = 190;
constexpr int32_t FirstRow = 10;  // the soldier farthest from the gap

// The hex of a row's column, counted from the row's first hex.
HexPos InRow(int32_t column, int32_t row) {
    return {(row + 1) / 2 + column, row};
}

class ArmyMarchTest : public fixtures::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        // The default data's plans of four moves.
        MicroLogicParams.minPlan = 4096;
        MakeBareMap(Columns, Rows);
        for (int32_t row = 0; row <= WallLastRow; ++row) {
            const HexPos w = InRow(WallColumn, row);
            fixtures::PutWall({w.x, w.y, w.x, w.y});
        }
    }

    void TearDown() override {
        MicroLogicParams = saved;
        SimulationTest::TearDown();
    }

    // Soldiers of speed 13 from the start column, one a row from FirstRow on, each ordered to the goal column of its
    // row; the tick at which the last arrives, 0 when one has not within `limit` ticks. The soldiers leave the map
    // afterwards.
    int32_t LastArrival(int32_t count, int32_t limit) {
        std::vector<tclovek*> soldiers;
        std::vector<HexPos> goals;
        for (int32_t k = 0; k < count; ++k) {
            // Two soldiers a row past the first hundred: the second a column behind.
            const int32_t row = FirstRow + k % 100;
            const HexPos at = InRow(StartColumn - k / 100, row);
            tclovek* s = Human({1, tiny::NationA, at.x, at.y, 1}, tiny::Soldier, {10, 13});
            if (s == nullptr) return 0;
            goals.push_back(InRow(GoalColumn - k / 100, row));
            OrderNode* order = AddOrder(*s, true);
            order->letter = 'M';
            order->x = goals.back().x;
            order->y = goals.back().y;
            soldiers.push_back(s);
        }
        const int32_t start = CurrentTick;
        int32_t arrival = 0;
        // Where each soldier stood when its move ended (an arrived soldier may step aside later for one passing).
        std::vector<int32_t> endDistance(soldiers.size(), -1);
        for (int32_t t = 1; t <= limit && arrival == 0; ++t) {
            RunTicks(1);
            bool all = true;
            for (size_t k = 0; k < soldiers.size(); ++k) {
                const tclovek* s = soldiers[k];
                if (s->orders == nullptr && endDistance[k] < 0)
                    endDistance[k] = HexDistance(s->x, s->y, goals[k].x, goals[k].y);
                all = all && s->orders == nullptr;
            }
            if (all) arrival = CurrentTick - start;
        }
        for (size_t k = 0; k < soldiers.size(); ++k) {
            // A move ends within 4 hexes of a goal that another soldier holds or heads for.
            if (arrival > 0) {
                EXPECT_LE(endDistance[k], 4) << "soldier " << k;
            }
            RemoveGameObject(*soldiers[k], false);
        }
        return arrival;
    }

    tmicrologic saved = MicroLogicParams;
};

// One soldier alone walks; a crowd shares the search budget of each tick, and each of its searches in front of the
// wall floods the ground before it (some 15,000 expansions). None may wait for ever, and the crowd is not held up
// for long by the budget: a hundred arrive within twice the time of the one soldier farthest from the gap, two
// hundred (two a row) within three times.
TEST_F(ArmyMarchTest, ACrowdArrivesWithinAFewTimesTheTimeOfOneSoldier) {
    const int32_t one = LastArrival(1, 20000);
    ASSERT_GT(one, 0);
    const struct { int32_t count, times; } cases[] = {{100, 2}, {200, 3}};
    for (const auto& c : cases) {
        EXPECT_GT(LastArrival(c.count, c.times * one), 0) << c.count << " soldiers; one alone: " << one;
    }
}

}  // namespace
}  // namespace sim
