// Objects and elements written into the grid and taken out again, the questions of where things fit, where a crew
// gets out and where a falling human lands, the make-way requests and the small turn and mount activities. The
// expected marks, positions and directions were worked out by hand from the body and mark rules and from the
// recorded draws of the random streams.
#include "world/occupancy.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/random_streams.h"
#include "tests/fixtures/world_state.h"
#include "world/anim_length.h"
#include "world/game_state.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/movement_tables.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/unit_activities.h"

namespace world {
namespace {

using HexKey = std::pair<int32_t, int32_t>;
using MarkMap = std::map<HexKey, uint8_t>;

// What placement writes into one hex.
struct PlacedBytes {
    const tmapobject* occupant = nullptr;
    uint8_t neighbourBits = 0;
    uint8_t drawBits = 0;
    bool operator==(const PlacedBytes&) const = default;
};
using GridBytes = std::map<HexKey, PlacedBytes>;

class OccupancyTest : public fixtures::WorldTest {
protected:
    static tclovek* Human(int32_t x, int32_t y, uint8_t size = 1, uint8_t dir = 0) {
        tclovek* h = Put<tclovek>(0, 1, x, y);
        h->unitSize = size;
        h->dir = dir;
        return h;
    }

    static GridBytes TakeGrid() {
        GridBytes g;
        ForEachHex([&](int32_t x, int32_t y) {
            const tmapcell& c = MapCell(x, y);
            g[{x, y}] = {c.occupant, c.neighbourBits, c.drawBits};
        });
        return g;
    }

    // The hexes where the two grids differ, for the failure message.
    static std::string GridDifference(const GridBytes& a, const GridBytes& b) {
        std::ostringstream out;
        for (const auto& [hex, bytes] : a) {
            const PlacedBytes& other = b.at(hex);
            if (bytes == other) continue;
            out << " (" << hex.first << "," << hex.second << "): occupant " << (bytes.occupant != nullptr) << "/"
                << (other.occupant != nullptr) << " marks " << int(bytes.neighbourBits) << "/"
                << int(other.neighbourBits) << " draw " << int(bytes.drawBits) << "/" << int(other.drawBits);
        }
        return out.str();
    }

    // The hexes with any neighbour mark.
    static MarkMap Marks() {
        MarkMap marks;
        ForEachHex([&](int32_t x, int32_t y) {
            if (MapCell(x, y).neighbourBits != 0) marks[{x, y}] = MapCell(x, y).neighbourBits;
        });
        return marks;
    }

    static void Block(int32_t x, int32_t y, int32_t d) {
        MapCell(x + HexDx[static_cast<size_t>(d)], y + HexDy[static_cast<size_t>(d)]).blocked = 1;
    }
};

constexpr uint8_t Bit(int32_t d) {
    return HexDirBit[static_cast<size_t>(d)];
}

TEST_F(OccupancyTest, PlaceThenRemoveRestoresTheGridForEverySizeAndFacingBesideOtherObjects) {
    MakeFlatMap(20, 20);
    // The vehicle stands at F = (12, 8); its largest body reaches two hexes out, and each neighbour stands three
    // hexes out, so the bodies touch without overlapping and their marks fall on shared hexes.
    PlaceObjectOnMap(*Human(15, 8), false);         // F + 3 o(1)
    PlaceObjectOnMap(*Human(12, 11, 2, 0), false);  // F + 3 o(3), rear hex (12, 12)
    tbuilding* house = Put<tbuilding>(0, 2, 8, 8);  // (9, 8) is F + 3 o(4)
    house->footprint = tshape{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    PlaceObjectOnMap(*house, false);
    const GridBytes before = TakeGrid();

    tvehicle* v = Put<tvehicle>(0, 1, 12, 8);
    int32_t sharedMarkHexes = 0;
    for (uint8_t size = 0; size <= 5; ++size) {
        for (uint8_t dir = 0; dir < 6; ++dir) {
            SCOPED_TRACE(testing::Message() << "unitSize " << int(size) << " dir " << int(dir));
            v->unitSize = size;
            v->dir = dir;
            v->footprint = size == 0 ? tshape{{{0, 0}, {1, 0}, {0, 1}}} : tshape{};
            PlaceObjectOnMap(*v, false);
            const GridBytes placed = TakeGrid();
            for (const auto& [hex, was] : before) {
                const PlacedBytes& now = placed.at(hex);
                // The neighbours keep their hexes and their marks.
                if (was.occupant != nullptr) {
                    EXPECT_EQ(now.occupant, was.occupant);
                }
                EXPECT_EQ(now.neighbourBits & was.neighbourBits, was.neighbourBits);
                if (was.neighbourBits != 0 && now.neighbourBits != was.neighbourBits) ++sharedMarkHexes;
            }
            EXPECT_EQ(MapCell(12, 8).occupant, v);
            RemoveObjectFromMap(*v, false);
            const GridBytes after = TakeGrid();
            EXPECT_TRUE(after == before) << GridDifference(after, before);
        }
    }
    EXPECT_GT(sharedMarkHexes, 0);
    EXPECT_EQ(v->placeCount, 0);
}

TEST_F(OccupancyTest, OneHexObjectMarksItsSixNeighboursAndASharedNeighbourKeepsTheOtherBit) {
    MakeFlatMap(12, 12);
    tclovek* h = Human(8, 5);
    PlaceObjectOnMap(*h, false);
    // Each neighbour (F + o(d)) gets the bit of d + 3, the one that points back at the human.
    EXPECT_EQ(Marks(), (MarkMap{{{8, 4}, Bit(3)},
                                {{9, 5}, Bit(4)},
                                {{9, 6}, Bit(5)},
                                {{8, 6}, Bit(0)},
                                {{7, 5}, Bit(1)},
                                {{7, 4}, Bit(2)}}));
    EXPECT_EQ(MapCell(8, 5).drawBits, 3);
    EXPECT_EQ(MapCell(8, 5).occupant, h);

    // A second human two hexes east: (9, 5) lies between them and carries one bit from each.
    tclovek* east = Human(10, 5);
    PlaceObjectOnMap(*east, false);
    EXPECT_EQ(MapCell(9, 5).neighbourBits, Bit(4) | Bit(1));
    RemoveObjectFromMap(*h, false);
    EXPECT_EQ(MapCell(9, 5).neighbourBits, Bit(1));
    EXPECT_EQ(MapCell(8, 5).drawBits, 0);
    EXPECT_EQ(MapCell(8, 5).occupant, nullptr);
    RemoveObjectFromMap(*east, false);
    EXPECT_TRUE(Marks().empty());
}

TEST_F(OccupancyTest, TwoHexBodyMarksWorkedByHand) {
    MakeFlatMap(12, 12);
    struct Case {
        uint8_t dir;
        HexKey rear;
        MarkMap marks;
    };
    const Case cases[] = {
        // F = (8, 5), R = F + o(3) = (8, 6). (9, 6) touches both but is marked once, towards F; (7, 5) once,
        // towards R.
        {0,
         {8, 6},
         {{{8, 4}, Bit(3)},
          {{9, 5}, Bit(4)},
          {{9, 6}, Bit(5)},
          {{9, 7}, Bit(5)},
          {{8, 7}, Bit(0)},
          {{7, 6}, Bit(1)},
          {{7, 5}, Bit(2)},
          {{7, 4}, Bit(2)}}},
        // F = (8, 5), R = F + o(0) = (8, 4).
        {3,
         {8, 4},
         {{{8, 6}, Bit(0)},
          {{7, 5}, Bit(1)},
          {{7, 4}, Bit(2)},
          {{7, 3}, Bit(2)},
          {{8, 3}, Bit(3)},
          {{9, 4}, Bit(4)},
          {{9, 5}, Bit(5)},
          {{9, 6}, Bit(5)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        tclovek* h = Human(8, 5, 2, c.dir);
        PlaceObjectOnMap(*h, false);
        EXPECT_EQ(MapCell(8, 5).occupant, h);
        EXPECT_EQ(MapCell(c.rear.first, c.rear.second).occupant, h);
        EXPECT_EQ(MapCell(c.rear.first, c.rear.second).drawBits, 0);
        EXPECT_EQ(Marks(), c.marks);
        RemoveObjectFromMap(*h, false);
        ReleaseObjectRecord(h);
    }
}

TEST_F(OccupancyTest, TenHexBodyFacingZeroMarksWorkedByHand) {
    MakeFlatMap(14, 14);
    tvehicle* v = Put<tvehicle>(0, 1, 7, 7);
    v->unitSize = 4;
    v->dir = 0;
    PlaceObjectOnMap(*v, false);
    // F = (7, 7), R = (7, 8); B0..B7 = (7, 6), (8, 7), (8, 8), (8, 9), (7, 9), (6, 8), (6, 7), (6, 6).
    const std::set<HexKey> body{{7, 7}, {7, 8}, {7, 6}, {8, 7}, {8, 8}, {8, 9}, {7, 9}, {6, 8}, {6, 7}, {6, 6}};
    for (const HexKey& b : body) EXPECT_EQ(MapCell(b.first, b.second).occupant, v) << b.first << "," << b.second;
    EXPECT_EQ(Marks(), (MarkMap{{{7, 5}, Bit(3)},
                                {{8, 6}, Bit(3)},
                                {{9, 7}, Bit(4)},
                                {{9, 8}, Bit(4)},
                                {{9, 9}, Bit(5)},
                                {{9, 10}, Bit(5)},
                                {{8, 10}, Bit(5)},
                                {{7, 10}, Bit(0)},
                                {{6, 9}, Bit(0)},
                                {{5, 8}, Bit(1)},
                                {{5, 7}, Bit(1)},
                                {{5, 6}, Bit(2)},
                                {{5, 5}, Bit(2)},
                                {{6, 5}, Bit(2)}}));
    EXPECT_EQ(MapCell(7, 7).drawBits, 3);
}

TEST_F(OccupancyTest, ThreeRowBuildingMarksOnlyTheHexesAroundItAndStartsEachFurtherRow) {
    MakeFlatMap(12, 12);
    tbuilding* b = Put<tbuilding>(0, 1, 5, 3);
    // Rows 3, 4 and 5: (5, 3) (6, 3) / (5, 4) (6, 4) (7, 4) / (6, 5) (7, 5); (6, 4) is surrounded.
    b->footprint = tshape{{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}};
    const GridBytes empty = TakeGrid();
    PlaceObjectOnMap(*b, false);
    EXPECT_EQ(Marks(), (MarkMap{{{4, 2}, Bit(2)},
                                {{5, 2}, Bit(3) | Bit(2)},
                                {{4, 3}, Bit(1) | Bit(2)},
                                {{6, 2}, Bit(3)},
                                {{7, 3}, Bit(4) | Bit(3)},
                                {{5, 5}, Bit(0) | Bit(1)},
                                {{4, 4}, Bit(1)},
                                {{8, 4}, Bit(4)},
                                {{8, 5}, Bit(5) | Bit(4)},
                                {{7, 6}, Bit(5) | Bit(0)},
                                {{6, 6}, Bit(0)},
                                {{8, 6}, Bit(5)}}));
    const std::map<HexKey, uint8_t> drawBits{{{5, 3}, 3}, {{6, 3}, 0}, {{5, 4}, 1}, {{6, 4}, 0},
                                             {{7, 4}, 0}, {{6, 5}, 1}, {{7, 5}, 0}};
    for (const auto& [hex, bits] : drawBits) {
        EXPECT_EQ(MapCell(hex.first, hex.second).drawBits, bits) << hex.first << "," << hex.second;
        EXPECT_EQ(MapCell(hex.first, hex.second).occupant, b);
    }
    RemoveObjectFromMap(*b, false);
    EXPECT_TRUE(TakeGrid() == empty);
}

TEST_F(OccupancyTest, SeenByCountsHexesWhoseVisionExceedsTheConcealmentAndTheOwnTeam) {
    MakeFlatMap(6, 6);
    tclovek* h = Human(3, 2);
    h->concealment = 2;
    MapCell(3, 2).vision[3] = 2;  // not above: side 3 does not see it
    MapCell(3, 2).vision[4] = 3;
    PlaceObjectOnMap(*h, false);
    EXPECT_EQ(h->seenBy[3], 0);
    EXPECT_EQ(h->seenBy[4], 1);
    EXPECT_GE(h->seenBy[SideTeam[1]], 1);
    RemoveObjectFromMap(*h, false);

    // A two-hex body counts both hexes.
    h->unitSize = 2;  // rear hex (3, 3)
    MapCell(3, 3).vision[4] = 9;
    PlaceObjectOnMap(*h, false);
    EXPECT_EQ(h->seenBy[4], 2);
    RemoveObjectFromMap(*h, false);

    // A team number from a map's fog sides outside the sides counts nowhere.
    for (int32_t team : {40, -1}) {
        SideTeam[1] = team;
        PlaceObjectOnMap(*h, false);
        for (int32_t s = 1; s < SideCount; ++s) EXPECT_EQ(h->seenBy[s], s == 4 ? 2 : 0) << team << " side " << s;
        RemoveObjectFromMap(*h, false);
    }
}

TEST_F(OccupancyTest, MovingObjectIsPlacedAtBothHexesAndTheOffGridActivityIsLeftAlone) {
    MakeFlatMap(6, 6);
    tclovek* h = Human(3, 2, 2, 0);
    h->betweenHexes = true;
    h->prevX = 4;
    h->prevY = 4;
    h->moveFacing = 1;  // rear hex there: (3, 4)
    const GridBytes empty = TakeGrid();
    PlaceMovingObject(*h, false);
    for (const HexKey& hex : std::vector<HexKey>{{3, 2}, {3, 3}, {4, 4}, {3, 4}}) {
        EXPECT_EQ(MapCell(hex.first, hex.second).occupant, h) << hex.first << "," << hex.second;
    }
    EXPECT_EQ(MapCell(4, 4).drawBits, 3);
    EXPECT_EQ(h->x, 3);
    EXPECT_EQ(h->y, 2);
    EXPECT_EQ(h->dir, 0);
    EXPECT_EQ(h->placeCount, 2);
    RemoveMovingObject(*h, false);
    EXPECT_TRUE(TakeGrid() == empty);
    EXPECT_EQ(h->placeCount, 0);

    h->activity = actRecycled;
    PlaceObjectOnMap(*h, false);
    EXPECT_TRUE(TakeGrid() == empty);
    EXPECT_EQ(h->placeCount, 0);
    h->activity = 0;
    PlaceObjectOnMap(*h, false);
    h->activity = actRecycled;
    RemoveObjectFromMap(*h, false);
    EXPECT_EQ(MapCell(3, 2).occupant, h);
    EXPECT_EQ(h->placeCount, 1);
}

TEST_F(OccupancyTest, SevenHexVehicleCannotStandBesideAnyObject) {
    MakeBareMap(12, 12);
    tvehicle* v = Put<tvehicle>(0, 1, 6, 5);
    v->unitSize = 3;
    v->movementType = MovementType::Wheeled;
    EXPECT_TRUE(CanStandAt(*v));
    for (int32_t d = 0; d < 6; ++d) {
        tclovek* h = Human(6 + HexDx[static_cast<size_t>(d)], 5 + HexDy[static_cast<size_t>(d)]);
        PlaceObjectOnMap(*h, false);
        EXPECT_FALSE(CanStandAt(*v)) << "object in direction " << d;
        RemoveObjectFromMap(*h, false);
        ReleaseObjectRecord(h);
    }
    EXPECT_TRUE(CanStandAt(*v));
}

TEST_F(OccupancyTest, PlaceNearTriesRandomPositionsDrawingXThenY) {
    MakeBareMap(12, 12);
    PlaceObjectOnMap(*Human(5, 5), false);  // the wanted hex is taken
    tclovek* h = Human(5, 5);

    // r = 0 tries nothing and draws nothing.
    core::SeedRandomStreams(2);
    EXPECT_FALSE(PlaceNear(*h, 0));
    EXPECT_FALSE(h->placed);
    EXPECT_EQ(core::RandomStream15(3), 2);  // still the first draw of seed 2

    // Seed 2 gives 2 0 0 2 0 1 2 0 1 ... for range 3, so with r = 1 the tries are (4 + 2, 4 + 0) = (6, 4), then
    // (4, 6), (4, 5) and (6, 4) again.
    Block(5, 5, 0);  // (5, 4): not tried
    MapCell(6, 4).blocked = 1;
    MapCell(4, 6).blocked = 1;
    core::SeedRandomStreams(2);
    ASSERT_TRUE(PlaceNear(*h, 1));
    EXPECT_EQ(h->x, 4);
    EXPECT_EQ(h->y, 5);
    EXPECT_TRUE(h->placed);
    EXPECT_EQ(MapCell(4, 5).occupant, h);
    EXPECT_EQ(core::RandomStream15(3), 2);  // three tries took six draws; the seventh is 2
    RemoveObjectFromMap(*h, false);

    // None of the (2r)^2 = 4 tries fits: the object stays at the last one, unplaced.
    h->x = 5;
    h->y = 5;
    h->placed = false;
    MapCell(4, 5).blocked = 1;
    core::SeedRandomStreams(2);
    EXPECT_FALSE(PlaceNear(*h, 1));
    EXPECT_EQ(h->x, 6);
    EXPECT_EQ(h->y, 4);
    EXPECT_FALSE(h->placed);
    EXPECT_EQ(MapCell(6, 4).occupant, nullptr);
    EXPECT_EQ(core::RandomStream15(3), 1);  // eight draws taken; the ninth is 1
}

TEST_F(OccupancyTest, ElementsPlacedThenRemovedRestoreTheGridAndDeletionMovesTheLastIntoTheGap) {
    MakeFlatMap(12, 12);
    DefEnvironments.element[1].pictureShape[0] = tshape{{{0, 0}, {1, 0}, {0, 1}}};
    auto snapshot = [] {
        std::map<HexKey, std::pair<const tenvelement*, uint8_t>> s;
        ForEachHex([&](int32_t x, int32_t y) { s[{x, y}] = {MapCell(x, y).element, MapCell(x, y).drawBits}; });
        return s;
    };
    const auto before = snapshot();
    const HexKey at[3] = {{4, 3}, {8, 4}, {7, 8}};
    std::vector<tenvelement*> added;
    for (int32_t i = 0; i < 3; ++i) {
        auto e = std::make_unique<tenvelement>();
        e->x = at[i].first;
        e->y = at[i].second;
        e->set = 1;
        e->variant = 1;
        e->elementType = static_cast<uint8_t>(i == 2 ? 3 : i);
        added.push_back(AddEnvironmentElement(e));
        ASSERT_NE(added.back(), nullptr);
        EXPECT_EQ(added.back()->listIndex, i + 1);
    }
    // Type 0 covers its footprint, the second row's first hex with draw bit 2; type 1 only its hex; type 3 also
    // its six neighbours.
    EXPECT_EQ(MapCell(4, 3).drawBits, 12);
    EXPECT_EQ(MapCell(5, 3).element, added[0]);
    EXPECT_EQ(MapCell(5, 3).drawBits, 0);
    EXPECT_EQ(MapCell(4, 4).element, added[0]);
    EXPECT_EQ(MapCell(4, 4).drawBits, 4);
    EXPECT_EQ(MapCell(8, 4).element, added[1]);
    EXPECT_EQ(MapCell(9, 4).element, nullptr);
    for (int32_t d = 0; d < 6; ++d) {
        EXPECT_EQ(MapCell(7 + HexDx[static_cast<size_t>(d)], 8 + HexDy[static_cast<size_t>(d)]).element, added[2]);
    }
    for (tenvelement* e : added) RemoveEnvironmentElement(*e);
    EXPECT_TRUE(snapshot() == before);

    for (tenvelement* e : added) PlaceEnvironmentElement(*e);
    DeleteEnvironmentElement(added[0]);
    EXPECT_EQ(EnvElementCount(), 2);
    EXPECT_EQ(EnvElementAt(1), added[2]);
    EXPECT_EQ(added[2]->listIndex, 1);
    EXPECT_EQ(EnvElementAt(2), added[1]);
    EXPECT_EQ(added[1]->listIndex, 2);
    EXPECT_EQ(MapCell(4, 3).element, nullptr);
    EXPECT_EQ(MapCell(4, 4).element, nullptr);
    EXPECT_EQ(MapCell(7, 8).element, added[2]);
}

TEST_F(OccupancyTest, FreeDirectionTriesFacingThenAlternatelyRightAndLeftThenBehind) {
    MakeBareMap(10, 10);
    tclovek* h = Human(7, 5, 1, 1);  // order: 1, 0, 2, 5, 3, 4
    struct Case {
        std::set<int32_t> open;
        bool found;
        int32_t d;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5}, true, 1},
        {{0, 2}, true, 0},
        {{2, 5}, true, 2},
        {{5, 3}, true, 5},
        {{3, 4}, true, 3},
        {{4}, true, 4},
        {{}, false, 4},
    };
    for (const Case& c : cases) {
        for (int32_t d = 0; d < 6; ++d) {
            MapCell(7 + HexDx[static_cast<size_t>(d)], 5 + HexDy[static_cast<size_t>(d)]).blocked =
                c.open.count(d) != 0 ? 0 : 1;
        }
        int32_t d = -1;
        EXPECT_EQ(FindFreeDirection(*h, d), c.found) << c.open.size() << " open, expected " << c.d;
        EXPECT_EQ(d, c.d) << c.open.size() << " open";
    }
    // An occupied neighbour does not count as free.
    for (int32_t d = 0; d < 6; ++d)
        MapCell(7 + HexDx[static_cast<size_t>(d)], 5 + HexDy[static_cast<size_t>(d)]).blocked = 0;
    PlaceObjectOnMap(*Human(8, 5), false);
    int32_t d = -1;
    EXPECT_TRUE(FindFreeDirection(*h, d));
    EXPECT_EQ(d, 0);
}

TEST_F(OccupancyTest, ExitHexWeighsCostAndDirectionAndHalvesTheThirdAndSixthCandidate) {
    MakeBareMap(12, 12);
    tvehicle* v = Put<tvehicle>(0, 1, 6, 6);
    v->unitSize = 3;
    // Every candidate costs 25 (12 for i = 2 and 5), plus 3, 2, 1, 0, 1, 2 for absolute directions 0..5.
    struct Case {
        uint8_t dir;
        std::vector<int32_t> blocked;  // absolute directions whose candidate is impassable
        int32_t winner;                // absolute direction, or -1 for none
    };
    const Case cases[] = {
        {0, {}, 2},         // i = 2: 12 + 1 beats direction 3's 25 + 0
        {0, {2, 5}, 3},     // equal costs: direction 3 goes free of penalty
        {0, {2, 5, 3}, 4},  // then 25 + 1
        {1, {}, 3},         // i = 2 is direction 3: 12
        {4, {}, 3},         // i = 5 is direction 3
        {2, {}, 4},         // i = 2, direction 4: 13 beats i = 5, direction 1: 14
        {3, {}, 2},         // i = 5, direction 2: 13 beats i = 2, direction 5: 14
        {0, {0, 1, 2, 3, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << ", " << c.blocked.size() << " blocked");
        ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).blocked = 0; });
        // The candidate of direction d is two steps out: (x, y) + o(d) + o(d - 1).
        auto candidate = [](int32_t d) {
            const auto a = static_cast<size_t>(d);
            const auto b = static_cast<size_t>((d + 5) % 6);
            return HexKey{6 + HexDx[a] + HexDx[b], 6 + HexDy[a] + HexDy[b]};
        };
        for (int32_t d : c.blocked) MapCell(candidate(d).first, candidate(d).second).blocked = 1;
        v->dir = c.dir;
        int32_t x = -1;
        int32_t y = -1;
        ASSERT_EQ(FindExitHex(*v, x, y), c.winner >= 0);
        if (c.winner >= 0) {
            EXPECT_EQ((HexKey{x, y}), candidate(c.winner));
        }
    }
}

TEST_F(OccupancyTest, FallToNeighbourTurnsByTheFallDirectionAndTriesSidesByTheDrawnSign) {
    MakeBareMap(12, 12);
    // Seed 1 draws 1 first from stream 6 (side +1), seed 2 draws 0 (side -1).
    struct Case {
        uint32_t seed;
        int32_t fall;
        std::vector<int32_t> blocked;  // absolute directions around (6, 6)
        int32_t moveDir;
        uint8_t dir;
    };
    const Case cases[] = {
        {1, 6, {}, 6, 0},                  // does not fall
        {1, 1, {}, 1, 0},                  // turned to 1, that way is open
        {1, 1, {1}, 0, 0},                 // side +1: 1 - 1
        {2, 1, {1}, 2, 0},                 // side -1: 1 + 1
        {1, 1, {1, 0, 2}, 5, 0},           // then 1 - 2
        {1, 1, {1, 0, 2, 5, 3}, 4, 0},     // behind, 1 + 3
        {1, 1, {0, 1, 2, 3, 4, 5}, 6, 3},  // behind fails too: it stays, turned around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " fall " << c.fall << ", " << c.blocked.size()
                                        << " blocked");
        ResetGameRules();
        DefHuman.humanClass[3].fallDirections[1][0] = c.fall;
        ForEachHex([](int32_t x, int32_t y) { MapCell(x, y).blocked = 0; });
        for (int32_t d : c.blocked) Block(6, 6, d);
        tclovek* h = Human(6, 6);
        h->humanClass = 3;
        h->nation = 1;
        h->gender = 1;
        PlaceObjectOnMap(*h, false);
        core::SeedRandomStreams(c.seed);
        FallToNeighbour(*h);
        EXPECT_EQ(h->moveDir, c.moveDir);
        EXPECT_EQ(h->dir, c.dir);
        const int32_t m = c.moveDir == 6 ? 6 : c.moveDir;
        const HexKey landed{6 + HexDx[static_cast<size_t>(m)], 6 + HexDy[static_cast<size_t>(m)]};
        EXPECT_EQ((HexKey{h->x, h->y}), landed);
        EXPECT_EQ(MapCell(landed.first, landed.second).occupant, h);
        if (landed != HexKey{6, 6}) {
            EXPECT_EQ(MapCell(6, 6).occupant, nullptr);
        }
        EXPECT_EQ(h->placeCount, 1);
        RemoveObjectFromMap(*h, false);
        ReleaseObjectRecord(h);
    }
}

TEST_F(OccupancyTest, OrphanedRequestLivesUntilItsLastUserAndAFreedOneReadsAsNone) {
    tclovek* owner = Human(1, 1);
    tclovek* a = Human(2, 1);
    tclovek* b = Human(3, 1);
    const int32_t live = LiveMakeWayRequests();
    tmakeway* first = NewMakeWayRequest(*owner);
    tmakeway* second = NewMakeWayRequest(*owner);
    EXPECT_EQ(owner->request, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(second->owner.get(), owner);
    a->serveFor = second;
    b->serveFor = second;
    second->users = 2;
    CancelMakeWayRequests(*owner);
    EXPECT_EQ(owner->request, nullptr);
    EXPECT_EQ(LiveMakeWayRequests(), live + 1);  // the first had no users
    EXPECT_FALSE(second->owner);
    DropMakeWayRequest(*a);
    EXPECT_FALSE(a->serveFor);
    ASSERT_TRUE(b->serveFor);
    EXPECT_EQ(b->serveFor->users, 1);
    second->path[251] = 7;  // still alive: the sanitizers would catch a write to a freed one
    DropMakeWayRequest(*b);
    EXPECT_EQ(LiveMakeWayRequests(), live);

    // The owner frees a request that still has a follower: the follower reads none and drops nothing.
    tmakeway* third = NewMakeWayRequest(*owner);
    a->serveFor = third;
    third->users = 1;
    FreeMakeWayRequest(third, true);
    EXPECT_FALSE(a->serveFor);
    EXPECT_EQ(a->serveFor.get(), nullptr);
    tmakeway* reused = NewMakeWayRequest(*owner);  // may take the freed one's block
    EXPECT_FALSE(a->serveFor);
    DropMakeWayRequest(*a);
    EXPECT_EQ(reused->users, 0);
    EXPECT_EQ(LiveMakeWayRequests(), live + 1);

    // Without free only the owner goes; a request not in its owner's list is left alone.
    FreeMakeWayRequest(reused, false);
    EXPECT_EQ(owner->request, nullptr);
    EXPECT_FALSE(reused->owner);
    FreeMakeWayRequest(reused, true);
    EXPECT_EQ(LiveMakeWayRequests(), live);

    // A record that goes takes its requests and its served one along.
    NewMakeWayRequest(*owner);
    tmakeway* served = NewMakeWayRequest(*b);  // b's own
    owner->serveFor = served;
    served->users = 1;
    ReleaseObjectRecord(owner);
    EXPECT_EQ(b->request, nullptr);  // its last user went: unlinked and freed
    EXPECT_EQ(LiveMakeWayRequests(), live);
}

TEST_F(OccupancyTest, TurnAndMountActivities) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    tclovek* h = Human(5, 5);
    tclovek* behind = Human(5 + HexDx[3], 5 + HexDy[3]);
    tclovek* right = Human(5 + HexDx[1], 5 + HexDy[1]);
    struct Case {
        uint8_t humanClass;
        const tclovek* target;
        uint32_t activity;
    };
    const Case cases[] = {
        {0, behind, 7},  // three steps round: the first of the pair
        {0, right, 8},   // one step
        {HumanClass::Tiger, behind, (0 + 5) % 6 + 1},
        {HumanClass::Tiger, right, (0 + 1) % 6 + 1},
    };
    for (const Case& c : cases) {
        h->activity = 0;
        h->humanClass = c.humanClass;
        hooks.ClearCalls();
        EXPECT_FALSE(TurnToFace(*h, *c.target, 9));
        EXPECT_EQ(h->activity, c.activity) << int(c.humanClass);
        EXPECT_EQ(h->activityValue1, 9);
        EXPECT_EQ(h->activityValue2, 0);
        EXPECT_TRUE(h->activityFlag);
        EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Simulation).size(), 1u);
    }
    // Facing it already, or busy: no turn.
    h->activity = 0;
    h->dir = 1;
    EXPECT_TRUE(TurnToFace(*h, *right, 9));
    EXPECT_EQ(h->activity, 0u);
    h->activity = 3;
    EXPECT_FALSE(TurnToFace(*h, *behind, 9));
    EXPECT_EQ(h->activity, 3u);

    // Turning around: off the grid and back without sight, the step of the opposite direction started.
    MakeFlatMap(8, 8);
    tclovek* turner = Human(4, 4, 1, 2);
    PlaceObjectOnMap(*turner, false);
    hooks.ClearCalls();
    TurnAround(*turner);
    EXPECT_EQ(turner->activity, (2u + 3u) % 6u + 1u);
    EXPECT_EQ(hooks.Calls(fixtures::HookGroup::Simulation).size(), 1u);
    EXPECT_EQ(MapCell(4, 4).occupant, turner);
    EXPECT_EQ(MapCell(4, 4).drawBits, 3);
    EXPECT_EQ(turner->placeCount, 1);

    tclovek* m = Human(2, 2);
    m->activity = actAnimate;
    m->phase = MountLying;
    m->activityValue1 = 5;
    LowerMount(*m);
    EXPECT_EQ(m->phase, MountLying);
    EXPECT_EQ(m->activityValue1, 5);
    m->activity = 0;
    RaiseMount(*m);
    EXPECT_EQ(m->activity, 0u);
    EXPECT_EQ(m->phase, MountLying);
    LowerMount(*m);
    EXPECT_EQ(m->activity, actAnimate);
    EXPECT_EQ(m->phase, MountLowering);
    EXPECT_EQ(m->activityValue1, 20);
    EXPECT_EQ(m->activityValue2, 1);
    EXPECT_TRUE(m->activityFlag);
    RaiseMount(*m);
    EXPECT_EQ(m->phase, MountRaising);
    EXPECT_EQ(m->activityValue1, AnimLength[13]);
}

}  // namespace
}  // namespace world
