// The map marker list: cutting back to the mines and permanent entries, adding and removing a permanent marker with
// the hexes' numbers, and the oil and aldurium sources near a hex.
#include "world/map_markers.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/map_grid.h"

namespace world {
namespace {

// Fills the global MapMarkerList by hand and checks how cutting, adding, removing and searching
// change it. Entries are numbered from 1 to count, and a permanent marker's hex stores that number
// in markerIndex, where 0 means no marker. List and hexes therefore have to change together: when
// an entry moves down, its hex must get the new number. Adding first cuts the list back to its
// leading mines and permanent entries, so the new marker joins that part.
class MapMarkersTest : public fixtures::WorldTest {
protected:
    // Appends an entry visible to the teams given; a permanent one keeps its position in its hex on the map.
    static void Mark(int32_t kind, int32_t x, int32_t y, std::initializer_list<int32_t> teams = {}) {
        // The count goes up first because entry 0 is not used. Nothing here checks for a full
        // list, so callers add at most MaxMapMarkers entries.
        const int32_t n = ++MapMarkerList.count;
        MapMarker& marker = MapMarkerList.entries[n];
        marker.x = x;
        marker.y = y;
        marker.kind = static_cast<uint8_t>(kind);
        for (int32_t team : teams) marker.visible[team] = 1;
        // Mines and dynamic kinds get an entry but leave the hex's number alone, and so does a
        // permanent marker off the map.
        const bool permanent = (kind >= 0 && kind <= 2) || kind == 10;
        if (permanent && IsHexOnMap(x, y)) MapCell(x, y).markerIndex = static_cast<uint8_t>(n);
    }

    static std::vector<int32_t> Kinds() {
        std::vector<int32_t> kinds;
        for (int32_t i = 1; i <= MapMarkerList.count; ++i) kinds.push_back(MapMarkerList.entries[i].kind);
        return kinds;
    }
};

TEST_F(MapMarkersTest, ClearDynamicMarkersKeepsTheLeadingMinesAndPermanentEntries) {
    // Kept is the length of the leading run, not a count of permanent entries: in the first case
    // the last entry, of kind 1, goes as well because the dynamic kind 3 stands before it.
    struct Case {
        const char* name;
        std::vector<int32_t> kinds;
        size_t kept;
    };
    const Case cases[] = {
        {"mines, sources and an exit, then dynamic entries", {156, 155, 1, 2, 10, 3, 1}, 5},
        {"every kind from 128 up reads as negative", {128, 255, 0, 2}, 4},
        {"127 is no mine", {127, 1}, 0},
        {"the first dynamic entry ends the kept part", {1, 11, 2}, 1},
        {"kinds 9 and 11 are dynamic, 10 is not", {10, 10, 9}, 2},
        {"an empty list", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMapMarkerList();
        for (int32_t kind : c.kinds) Mark(kind, 3, 3);
        ClearDynamicMarkers();
        EXPECT_EQ(Kinds(), std::vector<int32_t>(c.kinds.begin(), c.kinds.begin() + static_cast<ptrdiff_t>(c.kept)));
        for (size_t i = c.kept + 1; i <= c.kinds.size(); ++i)
            EXPECT_EQ(MapMarkerList.entries[static_cast<int32_t>(i)].kind, 0) << "entry " << i << " is cleared";
    }

    // The count never grows: entries behind it stay outside the list.
    ResetMapMarkerList();
    Mark(1, 3, 3);
    Mark(2, 4, 3);
    // Entry 2 is permanent but now lies behind the count, so a cut that walked on by kind alone
    // would bring it back.
    MapMarkerList.count = 1;
    ClearDynamicMarkers();
    EXPECT_EQ(MapMarkerList.count, 1);
}

TEST_F(MapMarkersTest, AddMapMarkerAppendsAfterTheCutAndStoresItsPositionInTheHex) {
    MakeFlatMap(8, 6);
    // Side and team are given different numbers, so that a marker made visible to team 3 instead
    // of the side's team 5 would be noticed.
    SideTeam[3] = 5;
    Mark(156, 1, 1, {0});
    Mark(1, 2, 2, {0});
    Mark(6, 4, 2, {0});  // dynamic: cut before the append
    ASSERT_TRUE(AddMapMarker(4, 3, 2, 3));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{156, 1, 2}));
    const MapMarker& added = MapMarkerList.entries[3];
    EXPECT_EQ(added.x, 4);
    EXPECT_EQ(added.y, 3);
    EXPECT_EQ(added.owner, 0);
    for (int32_t team = 0; team <= 8; ++team) EXPECT_EQ(added.visible[team], team == 5 ? 1 : 0) << team;
    EXPECT_EQ(MapCell(4, 3).markerIndex, 3);
    EXPECT_EQ(MapCell(2, 2).markerIndex, 2);

    // Side -1 makes the marker visible to every team, 0 to 8.
    ASSERT_TRUE(AddMapMarker(5, 4, 10, -1));
    for (int32_t team = 0; team <= 8; ++team) EXPECT_EQ(MapMarkerList.entries[4].visible[team], 1) << team;
    EXPECT_EQ(MapCell(5, 4).markerIndex, 4);
}

TEST_F(MapMarkersTest, AddMapMarkerRefusesAMarkedOrOccupiedHexAndAFullList) {
    MakeFlatMap(8, 6);
    Mark(1, 2, 2);
    tclovek* human = Put<tclovek>(0, 1, 3, 3);
    MapCell(3, 3).occupant = human;
    struct Case {
        const char* name;
        int32_t x;
        int32_t y;
        int32_t side;
    };
    // Each case has one reason to fail and is otherwise acceptable; (4, 4), for instance, is free
    // and takes a marker further down once the side is -1. A refusal must leave the count at 1.
    const Case cases[] = {
        {"a hex with a marker", 2, 2, -1},
        {"an occupied hex", 3, 3, -1},
        {"a hex off the map", -4, 2, -1},
        {"a side outside the table", 4, 4, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(AddMapMarker(c.x, c.y, 1, c.side));
        EXPECT_EQ(MapMarkerList.count, 1);
    }

    ResetMapMarkerList();
    // The position (60, 60) is off the 8 x 6 map, so filling the list writes no hex numbers and
    // (4, 4) stays free.
    for (int32_t i = 0; i < MaxMapMarkers; ++i) Mark(1, 60, 60);
    EXPECT_FALSE(AddMapMarker(4, 4, 2, -1));
    EXPECT_EQ(MapMarkerList.count, MaxMapMarkers);
    EXPECT_EQ(MapCell(4, 4).markerIndex, 0);
    // Dynamic entries make no list full: they are cut first.
    MapMarkerList.entries[MaxMapMarkers].kind = 6;
    EXPECT_TRUE(AddMapMarker(4, 4, 2, -1));
    EXPECT_EQ(MapMarkerList.count, MaxMapMarkers);
    EXPECT_EQ(MapCell(4, 4).markerIndex, MaxMapMarkers);
}

TEST_F(MapMarkersTest, RemovingTheFirstOfTwoEqualEntriesCorrectsTheSecondsHexNumber) {
    MakeFlatMap(8, 6);
    Mark(155, 1, 1);
    tclovek* layer = Put<tclovek>(0, 1, 1, 1);
    // The charge refers to its mine by list number. Entry 1 lies before the removed entry 2, so
    // this number must not move down with the later ones.
    layer->chargeMarker = 1;
    Mark(1, 2, 2);
    Mark(1, 5, 3);
    Mark(2, 6, 4);
    ASSERT_TRUE(RemoveMapMarker(2, 2, 1));
    EXPECT_EQ(Kinds(), (std::vector<int32_t>{155, 1, 2}));
    EXPECT_EQ(MapMarkerList.entries[2].x, 5);
    EXPECT_EQ(MapCell(2, 2).markerIndex, 0);
    EXPECT_EQ(MapCell(5, 3).markerIndex, 2);
    EXPECT_EQ(MapCell(6, 4).markerIndex, 3);
    EXPECT_EQ(MapMarkerList.entries[4].kind, 0);  // the freed slot
    EXPECT_EQ(layer->chargeMarker, 1);

    // Two entries on one hex, the hex holding the second: it is the second's again after the first goes.
    ResetMapMarkerList();
    Mark(1, 3, 2);
    Mark(1, 3, 2);
    ASSERT_EQ(MapCell(3, 2).markerIndex, 2);
    ASSERT_TRUE(RemoveMapMarker(3, 2, 1));
    // Setting the hex to 0 on removal would lose the marker that is still there; its entry has
    // moved from 2 to 1 and the hex follows.
    EXPECT_EQ(MapCell(3, 2).markerIndex, 1);

    // Nothing of another kind or hex; an entry off the map leaves the grid alone.
    EXPECT_FALSE(RemoveMapMarker(3, 2, 2));
    EXPECT_FALSE(RemoveMapMarker(4, 2, 1));
    EXPECT_EQ(MapMarkerList.count, 1);
    Mark(10, -7, 300);
    EXPECT_TRUE(RemoveMapMarker(-7, 300, 10));
    EXPECT_EQ(MapCell(3, 2).markerIndex, 1);
}

TEST_F(MapMarkersTest, SourcesAreFoundWithinFourHexesAndByTheTeamThatKnowsThem) {
    SideTeam[2] = 3;
    Mark(1, 10, 10, {1});     // 1: known to team 1 only
    Mark(1, 12, 10, {0, 3});  // 2
    Mark(2, 10, 11, {0, 1});  // 3: aldurium
    Mark(1, 8, 10, {0, 1});   // 4: as near to (10, 10) as entry 2
    Mark(2, 16, 11, {3});     // 5
    // The distance is counted in hex steps and the limit of four is included: (16, 10) reaches
    // (12, 10), while (17, 10) does not. On equal distance the lower entry wins, so from (10, 10)
    // side 0 gets entry 2 and not entry 4, both two steps away. From (20, 11) the source at (16,
    // 11) is four steps off, but team 1 does not know it.
    struct Case {
        const char* name;
        int32_t side;
        int32_t kind;
        int32_t x;
        int32_t y;
        bool found;
        int32_t toX;
        int32_t toY;
    };
    const Case cases[] = {
        {"any side sees every source", -1, 1, 11, 10, true, 10, 10},
        {"team 1 knows the nearest", 1, 1, 11, 10, true, 10, 10},
        {"team 3 does not: the next one", 2, 1, 11, 10, true, 12, 10},
        {"a tie goes to the first found", 1, 1, 9, 10, true, 10, 10},
        {"a tie between two others", 0, 1, 10, 10, true, 12, 10},
        {"four hexes away", 2, 1, 16, 10, true, 12, 10},
        {"five hexes away", 2, 1, 17, 10, false, 17, 10},
        {"aldurium", 1, 2, 13, 11, true, 10, 11},
        {"aldurium unknown to the team", 2, 2, 13, 11, true, 16, 11},
        {"no source of the kind in reach", 1, 2, 20, 11, false, 20, 11},
        {"a side outside the table", 9, 1, 10, 10, false, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position is passed in and out: a hit overwrites it with the source's hex, and a
        // failed search must leave it as it was, which is why those cases expect their own start.
        int32_t x = c.x;
        int32_t y = c.y;
        const bool found = c.kind == 1 ? NearestOilSource(x, y, c.side) : NearestAlduriumSource(x, y, c.side);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(x, c.toX);
        EXPECT_EQ(y, c.toY);
    }
}

}  // namespace
}  // namespace world
