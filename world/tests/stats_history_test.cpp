// The statistics history: clearing makes or empties the nine lists, and events go into the open sample of a side.
#include "world/stats_history.h"

#include <gtest/gtest.h>

#include "tests/fixtures/world_state.h"

namespace world {
namespace {

using StatsHistoryTest = fixtures::WorldTest;

// One open sample per side, as the mission start leaves the lists.
void OpenOneSamplePerSide() {
    ClearStatsHistory();
    for (auto& list : StatsHistory) list->emplace_back();
}

TEST_F(StatsHistoryTest, ClearMakesTheNineListsThenEmptiesThem) {
    for (const auto& list : StatsHistory) EXPECT_EQ(list, nullptr);
    ClearStatsHistory();
    for (const auto& list : StatsHistory) {
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    const StatsList* side4 = StatsHistory[4].get();
    OpenOneSamplePerSide();
    AddStatsEvent(StatsEventKind::LostHuman, 4, 2);
    StatsHistory[4]->emplace_back();
    ClearStatsHistory();
    EXPECT_EQ(StatsHistory[4].get(), side4) << "an existing list is emptied, not made again";
    for (const auto& list : StatsHistory) EXPECT_TRUE(list->empty());
}

TEST_F(StatsHistoryTest, AnEventGoesIntoTheSidesLastSampleWithItsLow8Bits) {
    OpenOneSamplePerSide();
    StatsHistory[3]->emplace_back();
    EXPECT_EQ(StatsHistory[3]->back().events, nullptr);
    AddStatsEvent(StatsEventKind::DestroyedVehicle, 3, 300);
    AddStatsEvent(StatsEventKind::LostBuilding, 3, -1);
    AddStatsEvent(12, 3, 5);
    ASSERT_NE(StatsHistory[3]->back().events, nullptr) << "the missing event list is made";
    const std::vector<StatsEvent>& events = *StatsHistory[3]->back().events;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, 10);
    EXPECT_EQ(events[0].value, 44);
    EXPECT_EQ(events[1].kind, 8);
    EXPECT_EQ(events[1].value, 255);
    EXPECT_EQ(events[2].kind, 12);
    EXPECT_EQ(events[2].value, 5);
    EXPECT_EQ(StatsHistory[3]->front().events, nullptr) << "a closed sample takes no events";
    for (int32_t side : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(StatsHistory[static_cast<size_t>(side)]->back().events, nullptr) << side;
}

TEST_F(StatsHistoryTest, AnEventOfNoSideOrBeforeTheFirstSampleIsDropped) {
    AddStatsEvent(6, 2, 1);  // no lists yet
    ClearStatsHistory();
    AddStatsEvent(6, 2, 1);  // no sample yet
    EXPECT_TRUE(StatsHistory[2]->empty());
    OpenOneSamplePerSide();
    for (int32_t side : {-1, 9, 1000}) AddStatsEvent(6, side, 1);
    for (const auto& list : StatsHistory) EXPECT_EQ(list->back().events, nullptr);
}

}  // namespace
}  // namespace world
