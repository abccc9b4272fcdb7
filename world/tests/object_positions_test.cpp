// Neighbours, the rear of large vehicles, building entrances, the room in front of a building and what a hex holds.
#include "world/object_positions.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/object_table.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// A flat 20 x 20 map.
class ObjectPositionsTest : public PredicateTest {
protected:
    // Overriding SetUp replaces the inherited one, so the base version must be called here. Rows
    // shift to the right going down the map: row 8 ends at column 23, and (0, 19) is not on the
    // map.
    void SetUp() override {
        PredicateTest::SetUp();
        MakeFlatMap(20, 20);
    }

    // The object becomes the occupant of the hex.
    static void Occupy(tmapobject* object, int32_t x, int32_t y) { MapCell(x, y).occupant = object; }

    // Only size and facing are set here. The tests derive the hexes behind the vehicle from these
    // two and its position.
    static tvehicle* LargeVehicle(int32_t size, int32_t dir, int32_t x, int32_t y) {
        tvehicle* vehicle = Vehicle(VehicleControl::Manual, 1, x, y);
        vehicle->unitSize = static_cast<uint8_t>(size);
        vehicle->dir = static_cast<uint8_t>(dir);
        return vehicle;
    }
};

// Direction 4 is (-1, 0), so a ring of radius 2 around (10, 10) starts at (8, 10). It then takes
// two steps in each direction from 0 to 5, giving 12 hexes, and stops before repeating the first.
// The order is compared as well as the set.
TEST_F(ObjectPositionsTest, TheRingWalkStartsInDirectionFourAndSkipsHexesOffTheMap) {
    std::vector<HexPos> ring;
    ForEachRingHex(10, 10, 2, [&ring](int32_t x, int32_t y) { ring.push_back({x, y}); });
    const std::vector<HexPos> expected = {{8, 10},  {8, 9},   {8, 8},   {9, 8},   {10, 8},  {11, 9},
                                          {12, 10}, {12, 11}, {12, 12}, {11, 12}, {10, 12}, {9, 11}};
    EXPECT_EQ(ring, expected);
    int32_t corner = 0;
    // Three of the neighbours have a negative coordinate, and (0, 1) is lost because row 1 starts
    // further right. That leaves (1, 0) and (1, 1).
    ForEachRingHex(0, 0, 1, [&corner](int32_t, int32_t) { ++corner; });
    EXPECT_EQ(corner, 2) << "of the six hexes around the corner (0, 0), two lie on the map";
}

TEST_F(ObjectPositionsTest, NeighboursOfHumansAndTheHexBehindAVehicle) {
    tclovek* human = Human(HumanClass::Soldier, 1, 10, 10);
    tclovek* other = Human(HumanClass::Soldier, 2);
    for (int32_t d = 0; d < 6; ++d) {
        // The neighbour is found through the occupant of the hex, not through its own coordinates,
        // so the test moves it by changing the map alone.
        Occupy(other, 10 + HexDx[d], 10 + HexDy[d]);
        EXPECT_TRUE(IsNeighbourObject(human, other)) << "direction " << d;
        EXPECT_TRUE(TouchesObject(human, other)) << "direction " << d;
        // Cleared before the next direction, or the old hex would keep the check true.
        Occupy(nullptr, 10 + HexDx[d], 10 + HexDy[d]);
    }
    Occupy(other, 12, 10);
    EXPECT_FALSE(IsNeighbourObject(human, other));

    // A vehicle facing 0 at (10, 10): behind it lies direction 3, (0, +1) per step.
    struct Case {
        int32_t size;
        int32_t dir;
        HexPos other;
        bool neighbour;
    };
    // Sizes 1 and 2 look one step behind, size 3 two steps and size 4 three, and only at that one
    // hex. Facing 1, a size-3 vehicle looks two steps in direction 4, from (10, 10) to (8, 10).
    const Case cases[] = {
        {1, 0, {10, 11}, true}, {1, 0, {10, 9}, false},  {1, 0, {11, 10}, false}, {2, 0, {10, 11}, true},
        {3, 0, {10, 12}, true}, {3, 0, {10, 11}, false}, {4, 0, {10, 13}, true},  {4, 0, {10, 12}, false},
        {3, 3, {10, 8}, true},  {4, 3, {10, 7}, true},   {3, 1, {8, 10}, true},
    };
    for (const Case& c : cases) {
        tvehicle* vehicle = LargeVehicle(c.size, c.dir, 10, 10);
        Occupy(other, c.other.x, c.other.y);
        EXPECT_EQ(IsNeighbourObject(vehicle, other), c.neighbour)
            << "size " << c.size << " facing " << c.dir << " at " << c.other.x << ", " << c.other.y;
        Occupy(nullptr, c.other.x, c.other.y);
        // Released so that vehicles of earlier cases do not pile up at (10, 10).
        ReleaseObjectRecord(vehicle);
    }
    EXPECT_FALSE(IsNeighbourObject(nullptr, other));
    EXPECT_FALSE(IsNeighbourObject(human, nullptr)) << "an empty hex holds no object";
}

// Unlike the hex behind the vehicle, the rings count all round it, whatever its facing.
TEST_F(ObjectPositionsTest, BigVehiclesTouchWhatStandsOnTheirSecondRingAndTheThirdUnlessOfSizeThree) {
    tclovek* other = Human(HumanClass::Soldier, 2);
    struct Case {
        int32_t size;
        HexPos other;
        bool near;
    };
    // Distances are hex steps: (9, 11) is two steps from (10, 10) because its offsets have
    // opposite signs, while (13, 13) is three because (1, 1) is one step. The adjacent hex (11,
    // 10) does not count for these sizes, nor does the fourth ring.
    const Case cases[] = {
        {3, {12, 10}, true}, {3, {9, 11}, true}, {3, {13, 10}, false}, {3, {11, 10}, false}, {4, {12, 10}, true},
        {4, {13, 13}, true}, {4, {10, 7}, true}, {4, {11, 10}, false}, {5, {7, 10}, true},   {4, {14, 10}, false},
    };
    for (const Case& c : cases) {
        tvehicle* vehicle = LargeVehicle(c.size, 0, 10, 10);
        Occupy(other, c.other.x, c.other.y);
        EXPECT_EQ(IsNearBigVehicle(vehicle, other), c.near)
            << "size " << c.size << ", other at " << c.other.x << ", " << c.other.y;
        EXPECT_EQ(TouchesObject(vehicle, other), c.near);
        Occupy(nullptr, c.other.x, c.other.y);
        ReleaseObjectRecord(vehicle);
    }
    // Near the corner of the map the rings lose their hexes off the map.
    tvehicle* cornered = LargeVehicle(4, 0, 1, 1);
    // (3, 1) is two steps from (1, 1), so it is on the second ring. The hexes missing from the
    // ring must not end the search early.
    Occupy(other, 3, 1);
    EXPECT_TRUE(IsNearBigVehicle(cornered, other));
    // The building and the soldier below stand on the same hex (1, 1) as the vehicle, so the
    // refusals come from what they are, not from where they are.
    tbuilding* building = Building(BuildingKind::Depot, 1, 1, 1);
    EXPECT_FALSE(TouchesObject(building, other));
    EXPECT_FALSE(IsNearBigVehicle(Human(HumanClass::Soldier, 1, 1, 1), other));
}

TEST_F(ObjectPositionsTest, TheRearOfVehiclesOfSizeThreeAndFourFacingZeroAndThree) {
    struct Case {
        int32_t size;
        int32_t dir;
        HexPos at;
        // The first flag covers three hexes, the rear hex and the two beside it, the second the
        // rear hex alone. The second therefore never holds without the first in these cases.
        bool rear, rearHex;
    };
    // Behind a vehicle at (10, 10) facing 0 lies (0, +1) per step, facing 3 (0, -1); the hexes beside the rear hex
    // lie in directions dir + 1 and dir + 5.
    const Case cases[] = {
        {3, 0, {10, 12}, true, true},   {3, 0, {11, 12}, true, false},  {3, 0, {9, 11}, true, false},
        {3, 0, {9, 12}, false, false},  {3, 0, {10, 11}, false, false}, {3, 0, {10, 13}, false, false},
        {4, 0, {10, 13}, true, true},   {4, 0, {11, 13}, true, false},  {4, 0, {9, 12}, true, false},
        {4, 0, {10, 12}, false, false}, {3, 3, {10, 8}, true, true},    {3, 3, {9, 8}, true, false},
        {3, 3, {11, 9}, true, false},   {3, 3, {11, 8}, false, false},  {4, 3, {10, 7}, true, true},
        {4, 3, {9, 7}, true, false},    {4, 3, {11, 8}, true, false},   {4, 3, {10, 8}, false, false},
        {2, 0, {10, 11}, false, false}, {5, 0, {10, 13}, false, false},
    };
    // One mechanic serves all cases. Only his coordinates are changed, not the map, because the
    // rear checks go by position.
    tclovek* human = Human(HumanClass::Mechanic);
    for (const Case& c : cases) {
        tvehicle* vehicle = LargeVehicle(c.size, c.dir, 10, 10);
        human->x = c.at.x;
        human->y = c.at.y;
        EXPECT_EQ(IsAtVehicleRear(human, vehicle), c.rear)
            << "size " << c.size << " facing " << c.dir << " at " << c.at.x << ", " << c.at.y;
        EXPECT_EQ(IsAtVehicleRearHex(human, vehicle), c.rearHex)
            << "size " << c.size << " facing " << c.dir << " at " << c.at.x << ", " << c.at.y;
        ReleaseObjectRecord(vehicle);
    }
    tbuilding* building = Building(BuildingKind::Depot, 1, 10, 10);
    // Size 3 and a human two steps below would fit a vehicle facing 0, so a matching size is not
    // enough for an object of another type.
    building->unitSize = 3;
    human->x = 10;
    human->y = 12;
    EXPECT_FALSE(IsAtVehicleRear(human, building));
    EXPECT_FALSE(IsAtVehicleRear(nullptr, LargeVehicle(3, 0, 10, 10)));
}

TEST_F(ObjectPositionsTest, AnEntranceIsFoundFromTheReferenceHexOfHumansAndLargeVehicles) {
    tbuilding* depot = Building(BuildingKind::Depot, 1, 10, 10);
    // Entrances are offsets from the building's position: (-2, 0) from (10, 10) is the hex (8,
    // 10).
    depot->entrances.entries = {{-2, 0}};
    struct Case {
        const char* what;
        int32_t size;  // 0: a human
        int32_t dir;
        HexPos at;
        bool atEntrance;
    };
    // Each true case resolves to (8, 10): size 3 facing 0 at (8, 9) adds one step (0, +1), and
    // size 4 facing 3 at (8, 12) adds two steps (0, -1). A vehicle standing on the entrance itself
    // therefore misses it.
    const Case cases[] = {
        {"human on the entrance", 0, 0, {8, 10}, true},
        {"human beside it", 0, 0, {8, 9}, false},
        // A size-3 vehicle counts from one step behind it, a size-4 vehicle from two.
        {"size 3 facing 0", 3, 0, {8, 9}, true},
        {"size 3 facing 0 on the entrance", 3, 0, {8, 10}, false},
        {"size 3 facing 3", 3, 3, {8, 11}, true},
        {"size 4 facing 0", 4, 0, {8, 8}, true},
        {"size 4 facing 0, one step short", 4, 0, {8, 9}, false},
        {"size 4 facing 3", 4, 3, {8, 12}, true},
        {"size 2 on the entrance", 2, 0, {8, 10}, false},
    };
    for (const Case& c : cases) {
        // The cast gives both branches a common pointer type, which the conditional operator needs
        // for two unrelated derived classes.
        tmapobject* unit = c.size == 0 ? static_cast<tmapobject*>(Human(HumanClass::Soldier, 1, c.at.x, c.at.y))
                                       : LargeVehicle(c.size, c.dir, c.at.x, c.at.y);
        EXPECT_EQ(IsAtBuildingEntrance(unit, depot), c.atEntrance) << c.what;
        EXPECT_EQ(FindBuildingAtEntrance(unit), c.atEntrance ? depot : nullptr) << c.what;
        ReleaseObjectRecord(unit);
    }

    // Without entrances the ring counts; with entrances it does not.
    tclovek* human = Human(HumanClass::Soldier, 1, 11, 10);
    // The ring offset (1, 0) leads to (11, 10), where the human stands, yet it is ignored as long
    // as there are entrances.
    depot->ring.entries = {{1, 0}};
    EXPECT_FALSE(IsAtBuildingEntrance(human, depot));
    depot->entrances.entries.clear();
    EXPECT_TRUE(IsAtBuildingEntrance(human, depot));
    depot->ring.entries.clear();
    EXPECT_FALSE(IsAtBuildingEntrance(human, depot)) << "no shape to look in";

    // Entrances more than 32 columns or rows away are not looked for.
    depot->entrances.entries = {{32, 0}, {-33, 0}};
    // 2 + 32 = 34 is exactly at the limit and still found. Column 34 is off this map, so the
    // comparison does not depend on the map's size.
    depot->x = 2;
    human->x = 34;
    EXPECT_TRUE(IsAtBuildingEntrance(human, depot));
    // 40 - 33 = 7 would match the human's column, so only the limit of 32 rules it out.
    depot->x = 40;
    human->x = 7;
    EXPECT_FALSE(IsAtBuildingEntrance(human, depot));

    // Any other object stands for the hex (0, 0), wherever it is.
    depot->x = 2;
    depot->y = 1;
    // (2, 1) plus (-2, -1) is (0, 0), so the crate matches although it stands at (15, 15).
    depot->entrances.entries = {{-2, -1}};
    tcrate* crate = Put<tcrate>(0, 0, 15, 15);
    EXPECT_TRUE(IsAtBuildingEntrance(crate, depot));

    // The first building of the table wins.
    tbuilding* second = Building(BuildingKind::Warehouse, 1, 2, 1);
    // Both buildings now have an entrance at (0, 0), so only their order in the table decides.
    // Once the depot is released, the second one is found.
    second->entrances.entries = {{-2, -1}};
    EXPECT_EQ(FindBuildingAtEntrance(crate), depot);
    ReleaseObjectRecord(depot);
    EXPECT_EQ(FindBuildingAtEntrance(crate), second);
    EXPECT_EQ(FindBuildingAtEntrance(nullptr), nullptr);
}

TEST_F(ObjectPositionsTest, ABuildingNeedsFreeGroundFiveStepsInFront) {
    // From (5, 8) facing 1 the front hex is (10, 8).
    EXPECT_TRUE(IsBuildingFrontFree(5, 8, 1));
    // This soldier shows that occupants as such do not block the front. The hex is then
    // overwritten or emptied step by step, so that each check below has one obstacle.
    MapCell(10, 8).occupant = Human(HumanClass::Soldier);
    EXPECT_TRUE(IsBuildingFrontFree(5, 8, 1)) << "only buildings are in the way";
    tbuilding* building = Building(BuildingKind::Depot);
    // (11, 9) is the neighbour of (10, 8) in direction 2, so the check reaches beyond the front
    // hex itself.
    MapCell(11, 9).occupant = building;
    EXPECT_FALSE(IsBuildingFrontFree(5, 8, 1)) << "a building beside the front hex";
    MapCell(11, 9).occupant = nullptr;
    MapCell(10, 8).occupant = building;
    EXPECT_FALSE(IsBuildingFrontFree(5, 8, 1)) << "a building on the front hex";
    MapCell(10, 8).occupant = nullptr;
    // The blocked flag counts without any building nearby, so both parts of the check are needed.
    MapCell(10, 8).blocked = 1;
    EXPECT_FALSE(IsBuildingFrontFree(5, 8, 1)) << "no vehicle could stand there";
    MapCell(10, 8).blocked = 0;
    // The step onto the front hex in its slope direction (0 on flat ground) counts, not a step beyond it.
    MapCell(10, 7).blocked = 1;
    // (10, 7) is the hex one step further in direction 0 from the front hex.
    EXPECT_TRUE(IsBuildingFrontFree(5, 8, 1));
    MapCell(10, 7).blocked = 0;
    // Row 8 ends at column 23. Vehicles keep off the hexes next to the edge, the edge hex has a neighbour off the
    // map, and the hex beyond is off the map.
    EXPECT_TRUE(IsBuildingFrontFree(16, 8, 1));
    // The front hexes are five columns on: 16 leads to column 21, which is free, 17 to 22 next to
    // the edge, 18 to the edge at 23 and 19 to 24, off the map.
    EXPECT_FALSE(IsBuildingFrontFree(17, 8, 1));
    EXPECT_FALSE(IsBuildingFrontFree(18, 8, 1));
    EXPECT_FALSE(IsBuildingFrontFree(19, 8, 1));
    // Direction 0 lowers the row by one per step, so the front hex would be in row -3.
    EXPECT_FALSE(IsBuildingFrontFree(10, 2, 0)) << "five steps up from row 2";
}

// The content code is 1 for an occupant, 2 for an element and 0 for nothing. An occupant hides an
// element on the same hex, and a position off the map reads as empty instead of failing.
TEST_F(ObjectPositionsTest, WhatAHexHoldsAndTheMarkerEachTeamSees) {
    tenvelement element;
    MapCell(4, 4).occupant = Human(HumanClass::Soldier);
    MapCell(5, 4).element = &element;
    MapCell(6, 4).occupant = Human(HumanClass::Soldier);
    MapCell(6, 4).element = &element;
    EXPECT_EQ(MapCellContent(4, 4), 1);
    EXPECT_EQ(MapCellContent(5, 4), 2);
    EXPECT_EQ(MapCellContent(6, 4), 1);
    EXPECT_EQ(MapCellContent(7, 4), 0);
    EXPECT_EQ(MapCellContent(-1, 4), 0);
    EXPECT_EQ(MapCellContent(0, 19), 0) << "off the map";
    // The element is a local variable, so the map must not keep pointers to it after the test
    // ends.
    for (int32_t x : {5, 6}) MapCell(x, 4).element = nullptr;

    // A visibleTeam of -1 sets no flag, so the marker is seen by no team.
    const auto mark = [](int32_t i, int32_t x, int32_t y, uint8_t kind, int32_t visibleTeam) {
        MapMarker& marker = MapMarkerList.entries[i];
        marker.x = x;
        marker.y = y;
        marker.kind = kind;
        if (visibleTeam >= 0) marker.visible[visibleTeam] = 1;
    };
    mark(1, 5, 5, AlduriumSourceMarker, 1);
    mark(2, 5, 5, 7, 2);
    mark(3, 6, 6, 3, -1);
    mark(4, 7, 7, 2, 1);  // beyond the count
    // Markers are numbered from 1 and the count is inclusive: number 3 is still found, number 4 is
    // not.
    MapMarkerList.count = 3;
    // Visibility is kept per team, so side 3 sees the first marker through team 1 although it has
    // no flag of its own.
    SideTeam[3] = 1;
    struct Case {
        int32_t x, y, side;
        int32_t kind;
    };
    // Side -1 skips the visibility test, which is why it gets kind 3 at (6, 6) where side 1 gets
    // -1. The first marker on the hex settles the answer even when it is hidden from the side.
    // Side 9 sees nothing.
    const Case cases[] = {
        {5, 5, -1, 2},
        {5, 5, 1, 2},
        {5, 5, 3, 2},
        // Side 2 does not see the first marker, and the second is not looked at.
        {5, 5, 2, -1},
        {6, 6, -1, 3},
        {6, 6, 1, -1},
        {7, 7, -1, -1},
        {8, 8, -1, -1},
        {5, 5, 9, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapMarkerKindAt(c.x, c.y, c.side), c.kind) << c.x << ", " << c.y << " for side " << c.side;
    }
    // The source check follows the same visibility: side 2 is refused on the hex where side 1
    // succeeds. At (6, 6) the marker is visible to side -1 but has another kind.
    EXPECT_TRUE(IsAlduriumSourceAt(5, 5, 1));
    EXPECT_FALSE(IsAlduriumSourceAt(5, 5, 2));
    EXPECT_FALSE(IsAlduriumSourceAt(6, 6, -1));
}

}  // namespace
}  // namespace world
