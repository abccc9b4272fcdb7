// The list of delayed effects: the newest first, every field kept, and a long list freed without trouble.
#include "simulation/delayed_events.h"

#include <gtest/gtest.h>

#include "simulation/simulation_cells.h"

namespace sim {
namespace {

class DelayedEventsTest : public ::testing::Test {
protected:
    void SetUp() override { core::ResetCells(SimulationStateCells()); }
    void TearDown() override { core::ResetCells(SimulationStateCells()); }
};

TEST_F(DelayedEventsTest, NewEntriesGoToTheHeadWithTheirFields) {
    AddDelayedEvent(10, 13, nullptr, {1, 2, 3}, 4, 5, 6, 7, 8);
    const DelayedEvent* newest = AddDelayedEvent(20, 24, nullptr, {9, 10, 11}, 12, 13, 100, -1, -1);
    ASSERT_EQ(DelayedEventList.get(), newest);
    EXPECT_EQ(newest->due, 20);
    EXPECT_EQ(newest->spread, 100);
    const DelayedEvent* older = newest->next.get();
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->due, 10);
    EXPECT_EQ(older->kind, 13);
    EXPECT_EQ(older->damage, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(older->x, 4);
    EXPECT_EQ(older->y, 5);
    EXPECT_EQ(older->spread, 6);
    EXPECT_EQ(older->sourceId, 7);
    EXPECT_EQ(older->sourceSide, 8);
    EXPECT_FALSE(older->done);
    EXPECT_EQ(older->next, nullptr);
}

// A list as long as a loaded file can make is freed entry by entry, not by a chain of destructors that would run
// out of stack.
TEST_F(DelayedEventsTest, AVeryLongListIsFreed) {
    for (int32_t i = 0; i < 1'000'000; ++i) AddDelayedEvent(i, 13, nullptr, {}, 0, 0, 6, -1, -1);
    ClearDelayedEvents();
    EXPECT_EQ(DelayedEventList, nullptr);
}

}  // namespace
}  // namespace sim
