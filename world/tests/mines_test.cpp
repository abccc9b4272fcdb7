// Mines and charges at the head of the map marker list: laying them newest first with the positions the hexes and
// the humans keep, what is refused, and removing one.
#include "world/mines.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"

namespace world {
namespace {

class MinesTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        MakeFlatMap(10, 6);
    }

    // Appends an entry; a permanent one keeps its position in its hex.
    static void Mark(int32_t kind, int32_t x, int32_t y) {
        const int32_t n = ++MapMarkerList.count;
        MapMarkerList.entries[n].x = x;
        MapMarkerList.entries[n].y = y;
        MapMarkerList.entries[n].kind = static_cast<uint8_t>(kind);
        if (kind >= 1 && kind <= 2) MapCell(x, y).markerIndex = static_cast<uint8_t>(n);
    }

    static std::vector<int32_t> Kinds() {
        std::vector<int32_t> kinds;
        for (int32_t i = 1; i <= MapMarkerList.count; ++i) kinds.push_back(MapMarkerList.entries[i].kind);
        return kinds;
    }
};

TEST_F(MinesTest, NewMinesGoToTheHeadAndEveryPositionKeptFollowsItsEntry) {
    SideTeam[2] = 4;
    Mark(1, 3, 2);
    tclovek* sapper = Put<tclovek>(0, 2, 4, 2);
    tvehicle* layer = Put<tvehicle>(0, 3, 5, 3);

    ASSERT_TRUE(LayOwnedMine(sapper));
    const MapMarker& charge = MapMarkerList.entries[1];
    EXPECT_EQ(charge.kind, MarkerKind::OwnCharge);
    EXPECT_EQ(charge.x, 4);
    EXPECT_EQ(charge.y, 2);
    EXPECT_EQ(charge.owner, sapper->id);
    for (int32_t team = 0; team <= 8; ++team) EXPECT_EQ(charge.visible[team], team == 0 || team == 4) << team;
    EXPECT_EQ(sapper->chargeMarker, 1);
    EXPECT_EQ(MapCell(3, 2).markerIndex, 2);
    EXPECT_EQ(MapCell(4, 2).markerIndex, 0);  // a mine keeps no number in its hex

    ASSERT_TRUE(LayMine(layer));
    EXPECT_EQ(MapMarkerList.entries[1].kind, MarkerKind::LaidMine);
    EXPECT_EQ(MapMarkerList.entries[1].owner, layer->id);
    EXPECT_EQ(sapper->chargeMarker, 2);

    ASSERT_TRUE(AddMine(6, 3, 1, 200));            // a timed charge
    EXPECT_EQ(MapMarkerList.entries[1].owner, 1);  // the side, when no object laid it
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{200, 156, 155, 1}));
    EXPECT_EQ(sapper->chargeMarker, 3);
    EXPECT_EQ(MapCell(3, 2).markerIndex, 4);
    EXPECT_EQ(MapCell(6, 3).markerIndex, 0);
}

TEST_F(MinesTest, ASecondMineOnAHexIsRefusedButAnOwnedChargeIsNotTested) {
    Mark(1, 3, 2);
    ASSERT_TRUE(AddMine(3, 2, 1, MarkerKind::LaidMine));  // a source is no mine
    EXPECT_EQ(MapCell(3, 2).markerIndex, 2);
    EXPECT_FALSE(AddMine(3, 2, 2, 180));
    ASSERT_TRUE(AddOwnedMine(3, 2, 2));
    EXPECT_FALSE(AddMine(3, 2, 1, MarkerKind::LaidMine));  // found behind the charge too
    EXPECT_TRUE(AddOwnedMine(3, 2, 1));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{155, 155, 156, 1}));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 4);

    // A human with a charge lays no second one.
    tclovek* sapper = Put<tclovek>(0, 1, 5, 3);
    sapper->chargeMarker = 2;
    EXPECT_FALSE(LayOwnedMine(sapper));
    EXPECT_EQ(MapMarkerList.count, 4);
    EXPECT_FALSE(LayMine(nullptr));
    EXPECT_FALSE(LayOwnedMine(nullptr));
    EXPECT_FALSE(AddMine(5, 5, 9, MarkerKind::LaidMine));
    EXPECT_FALSE(AddOwnedMine(5, 5, -1));
    EXPECT_EQ(MapMarkerList.count, 4);
}

TEST_F(MinesTest, AFullListRefusesBothKindsOfMine) {
    tclovek* sapper = Put<tclovek>(0, 1, 5, 3);
    for (int32_t i = 0; i < MaxMapMarkers; ++i) Mark(6, 9, 9);  // dynamic entries are no room either
    EXPECT_FALSE(AddMine(1, 1, 1, MarkerKind::LaidMine));
    EXPECT_FALSE(AddOwnedMine(1, 1, 1));
    EXPECT_FALSE(LayOwnedMine(sapper));
    EXPECT_EQ(sapper->chargeMarker, 0);
    EXPECT_EQ(MapMarkerList.count, MaxMapMarkers);
    EXPECT_EQ(MapMarkerList.entries[1].kind, 6);
}

TEST_F(MinesTest, RemovingAMineClearsTheChargeThatNamedItAndLowersThoseAbove) {
    tclovek* first = Put<tclovek>(0, 1, 1, 1);
    tclovek* second = Put<tclovek>(0, 1, 2, 1);
    tclovek* third = Put<tclovek>(0, 1, 3, 1);
    Mark(155, 1, 1);
    Mark(155, 2, 1);
    Mark(0, 3, 1);  // a charge going off is still a mine
    Mark(1, 3, 2);
    first->chargeMarker = 1;
    second->chargeMarker = 2;
    third->chargeMarker = 3;

    ASSERT_TRUE(RemoveMine(2));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{155, 0, 1}));
    EXPECT_EQ(MapMarkerList.entries[2].x, 3);
    EXPECT_EQ(MapMarkerList.entries[4].kind, 0);
    EXPECT_EQ(first->chargeMarker, 1);
    EXPECT_EQ(second->chargeMarker, 0);
    EXPECT_EQ(third->chargeMarker, 2);
    EXPECT_EQ(MapCell(3, 2).markerIndex, 3);

    ASSERT_TRUE(RemoveMine(2));
    EXPECT_EQ(third->chargeMarker, 0);
    for (int32_t n : {2, 0, -1, 3, 201}) EXPECT_FALSE(RemoveMine(n)) << n;  // a source, and numbers outside
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{155, 1}));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 2);
}

TEST_F(MinesTest, ASourceKeepsItsHexNumberWhenOtherEntriesShareItsHex) {
    // A mine laid on a source and the low-power mark of an oil mine standing on it lie on the source's hex.
    Mark(1, 3, 2);
    Mark(6, 3, 2);
    ASSERT_TRUE(AddMine(3, 2, 1, MarkerKind::LaidMine));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 2);
    ASSERT_TRUE(RemoveMine(1));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 1);
    ASSERT_TRUE(RemoveMapMarker(3, 2, 6));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 1);
}

}  // namespace
}  // namespace world
