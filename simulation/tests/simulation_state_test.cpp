// The simulation's game state: every cell of its table back at its start after ResetSimulationState, and the
// delayed effect an object schedules.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "simulation/command_interpreter.h"
#include "simulation/delayed_effects.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "simulation/sync_check.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"

namespace sim {
namespace {

// Resets on both sides of every test: before it, so that state left by an earlier test cannot
// matter, and after it, so that nothing leaks into the next one.
class SimulationStateTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ResetSimulationState();
    }
    void TearDown() override {
        // Runs before the world is torn down, the reverse of the order in SetUp.
        ResetSimulationState();
        WorldTest::TearDown();
    }
};

TEST_F(SimulationStateTest, ResetBringsBackEveryCellOfTheTable) {
    // One row per cell: change moves it off its start value and atStart tells whether it holds
    // that value. Two cells start at something other than zero, WorldPassStart at 1 and
    // RocketRememberedSpeed at the normal speed index, so a reset that merely zeroed everything
    // would fail.
    struct Case {
        std::string_view cell;
        std::function<void()> change;
        std::function<bool()> atStart;
    };
    const Case cases[] = {
        {"DelayedEventList",
         [] {
             AddDelayedEvent(5, 13, nullptr, {1, 2, 3}, 4, 5, 6, -1, -1);
         },
         [] { return DelayedEventList == nullptr; }},
        {"PathSearchBudget", [] { PathSearchBudget = -33001; }, [] { return PathSearchBudget == 0; }},
        {"WorldPassStart", [] { WorldPassStart = 7; }, [] { return WorldPassStart == 1; }},
        {"SideUnitOptions", [] { SideUnitOptions[8][13] = 4; }, [] { return SideUnitOptions[8][13] == 0; }},
        {"RocketRememberedSpeed", [] { RocketRememberedSpeed = 0; },
         [] { return RocketRememberedSpeed == world::NormalGameSpeedIndex; }},
        {"RocketSlowMotion", [] { RocketSlowMotion = true; }, [] { return !RocketSlowMotion; }},
        {"SyncCheckList",
         [] {
             SyncCheckList = std::make_unique<SyncCheckRecord>();
             // SyncFailure is a plain pointer into the list's record. The row checks both, because
             // freeing the list alone would leave the pointer dangling.
             SyncFailure = SyncCheckList.get();
         },
         [] { return SyncCheckList == nullptr && SyncFailure == nullptr; }},
    };
    // One case per cell of the table, in its order: a cell added without its case fails here.
    std::vector<std::string_view> cells, covered;
    // The comparison covers names and order, so a missing, extra or misplaced row fails.
    for (const core::StateCell& cell : SimulationStateCells()) cells.push_back(cell.name);
    for (const Case& c : cases) covered.push_back(c.cell);
    EXPECT_EQ(cells, covered);

    for (const Case& c : cases) {
        // The start value must hold before the change and be gone after it. Otherwise a change
        // that did nothing would let the final check pass without proving anything.
        ASSERT_TRUE(c.atStart()) << c.cell;
        c.change();
        EXPECT_FALSE(c.atStart()) << c.cell;
    }
    // A single reset follows all the changes, so every cell is off its start at once when it runs.
    ResetSimulationState();
    for (const Case& c : cases) EXPECT_TRUE(c.atStart()) << c.cell;
}

// The entry names its source by number and side (none: -1 and -1), and its due tick is kept as given, a countdown
// below zero included.
TEST_F(SimulationStateTest, AnObjectEventTakesItsSourcesNumberAndSide) {
    // The first two arguments come back below as the expected sourceId 17 and sourceSide 3.
    world::tclovek* soldier = Put<world::tclovek>(17, 3, 4, 5);
    struct Case {
        const char* what;
        world::tmapobject* source;
        int32_t due;
        int32_t sourceId;
        int32_t sourceSide;
    };
    const Case cases[] = {{"no source", nullptr, 905, -1, -1}, {"a soldier", soldier, -40, 17, 3}};
    for (const Case& c : cases) {
        const DelayedEvent* e = ScheduleObjectEvent(c.due, 20, c.source, {10, 20, 30}, 8, 9, 6);
        // The list is not cleared between rows, so the second entry, due at -40, must be the head
        // although one due at 905 was scheduled before it. The assertion also guards the reads
        // through e that follow.
        ASSERT_EQ(e, DelayedEventList.get()) << c.what;
        EXPECT_EQ(e->due, c.due) << c.what;
        EXPECT_EQ(e->kind, 20) << c.what;
        EXPECT_EQ(e->x, 8) << c.what;
        EXPECT_EQ(e->y, 9) << c.what;
        EXPECT_EQ(e->spread, 6) << c.what;
        EXPECT_EQ(e->damage, (std::array<int32_t, 3>{10, 20, 30})) << c.what;
        EXPECT_EQ(e->source.get(), c.source) << c.what;
        EXPECT_EQ(e->sourceId, c.sourceId) << c.what;
        EXPECT_EQ(e->sourceSide, c.sourceSide) << c.what;
        EXPECT_FALSE(e->done) << c.what;
    }
}

}  // namespace
}  // namespace sim
