// The double-laser links on a flat map: which lasers link, the slots and hex counts they use, how links are freed,
// the beams asked of the drawing, and which enemy link an object stands on.
#include "world/laser_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_shapes.h"
#include "world/side_summary.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

class LaserLinkTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        MakeFlatMap(44, 14);
        RecordHooks();
    }

    // An empty world again for the next case of a table, with the same map and the recording hooks.
    void Fresh() {
        ResetWorldState();
        MakeFlatMap(44, 14);
        SetWorldHooks(&RecordHooks());
        RecordHooks().ClearCalls();
    }

    // A placed computer-driven vehicle with the double laser: operational while it is fit.
    static tvehicle* Laser(int32_t x, int32_t y, int32_t side = 1) {
        tvehicle* laser = Vehicle(VehicleControl::Computer, side, x, y);
        laser->weapon = DoubleLaserWeapon;
        laser->placed = true;
        return laser;
    }

    std::vector<std::string> Beams() { return RecordHooks().Calls(fixtures::HookGroup::Drawing); }

    // The partners of the four slots.
    static std::vector<int32_t> Partners(const tmapobject& laser) {
        std::vector<int32_t> partners;
        for (const LaserLink& link : laser.laserLinks) partners.push_back(link.partner);
        return partners;
    }

    // linkCount summed over the map.
    int32_t TotalLinkCount() {
        int32_t total = 0;
        ForEachHex([&](int32_t x, int32_t y) { total += MapCell(x, y).linkCount; });
        return total;
    }

    // Every hex of the path has the count.
    static void ExpectPathCount(const tshape& path, int32_t count) {
        for (const ShapeEntry& hex : path.entries) {
            EXPECT_EQ(MapCell(hex.dx, hex.dy).linkCount, count) << "(" << hex.dx << ", " << hex.dy << ")";
        }
    }
};

TEST_F(LaserLinkTest, LasersLinkUpToThirtyFiveHexesApart) {
    struct Case {
        int32_t distance;
        bool linked;
    };
    for (const Case& c : {Case{35, true}, Case{36, false}}) {
        SCOPED_TRACE(c.distance);
        Fresh();
        tvehicle* a = Laser(3, 6);
        tvehicle* b = Laser(3 + c.distance, 6);
        LinkDoubleLasers(*b);  // the link is held by the smaller number whichever laser asks
        EXPECT_EQ(Partners(*b), (std::vector<int32_t>{0, 0, 0, 0}));
        if (c.linked) {
            EXPECT_EQ(Partners(*a), (std::vector<int32_t>{b->id, 0, 0, 0}));
            const tshape& path = a->laserLinks[1].path;
            EXPECT_EQ(path, HexLine(a->x, a->y, b->x, b->y));
            EXPECT_EQ(path.Count(), c.distance - 1);
            ExpectPathCount(path, 1);
            EXPECT_EQ(TotalLinkCount(), path.Count());
            EXPECT_EQ(Beams(), std::vector<std::string>{"AddLinkLine(#1, #2)"});
        } else {
            EXPECT_EQ(Partners(*a), (std::vector<int32_t>{0, 0, 0, 0}));
            EXPECT_EQ(TotalLinkCount(), 0);
            EXPECT_TRUE(Beams().empty());
        }
    }
}

TEST_F(LaserLinkTest, ARecordOutsideTheTableNeverLinks) {
    tvehicle* placed = Laser(3, 6);
    tvehicle* scratch = NewDetachedRecord<tvehicle>();
    scratch->weapon = DoubleLaserWeapon;
    scratch->control = VehicleControl::Computer;
    scratch->vehicleType = VehicleType::Combined;
    scratch->side = 1;
    scratch->x = 5;
    scratch->y = 6;
    scratch->lives = 1000;
    LinkDoubleLasers(*scratch);
    EXPECT_EQ(Partners(*placed), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Partners(*scratch), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(TotalLinkCount(), 0);
    EXPECT_TRUE(Beams().empty());
    ReleaseObjectRecord(scratch);
}

TEST_F(LaserLinkTest, RelinkingKeepsOneSlotAndOneCountPerHex) {
    // Neighbours take a slot with no path: no count and no beam. Lasers farther apart count each hex between once.
    for (int32_t distance : {1, 12}) {
        SCOPED_TRACE(distance);
        Fresh();
        tvehicle* a = Laser(5, 6);
        tvehicle* b = Laser(5 + distance, 6);
        for (int32_t i = 0; i < 100; ++i) LinkDoubleLasers(i % 2 == 0 ? *a : *b);
        EXPECT_EQ(Partners(*a), (std::vector<int32_t>{b->id, 0, 0, 0}));
        EXPECT_EQ(Partners(*b), (std::vector<int32_t>{0, 0, 0, 0}));
        const tshape& path = a->laserLinks[1].path;
        EXPECT_EQ(path.Count(), distance - 1);
        ExpectPathCount(path, 1);
        EXPECT_EQ(TotalLinkCount(), path.Count());
        if (distance == 1) {
            EXPECT_TRUE(Beams().empty());
        }
    }
}

TEST_F(LaserLinkTest, AFifthPartnerFindsNoFreeSlot) {
    tvehicle* centre = Laser(10, 6);
    std::vector<int32_t> partners;
    for (int32_t x : {14, 18, 22, 26, 30}) partners.push_back(Laser(x, 6)->id);
    LinkDoubleLasers(*centre);
    EXPECT_EQ(Partners(*centre), (std::vector<int32_t>{partners[0], partners[1], partners[2], partners[3]}));
    EXPECT_EQ(Partners(*ObjectAt(partners[4])), (std::vector<int32_t>{0, 0, 0, 0}));
    // Only the four links count: 3 + 7 + 11 + 15 hexes.
    EXPECT_EQ(TotalLinkCount(), 36);
    EXPECT_EQ(MapCell(29, 6).linkCount, 0);
}

TEST_F(LaserLinkTest, OnlyReadyLasersOfOneSideLink) {
    // A link made, then the partner changes; the relink frees it and asks the beam away.
    struct Case {
        const char* name;
        void (*change)(tvehicle& partner);
    };
    const Case cases[] = {
        {"unfit", [](tvehicle& p) { p.lives = 200; }},
        {"out of fuel", [](tvehicle& p) { p.outOfFuel = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        tvehicle* a = Laser(5, 6);
        tvehicle* b = Laser(9, 6);
        LinkDoubleLasers(*a);
        ASSERT_EQ(a->laserLinks[1].partner, b->id);
        RecordHooks().ClearCalls();
        c.change(*b);
        LinkDoubleLasers(*a);
        EXPECT_EQ(Partners(*a), (std::vector<int32_t>{0, 0, 0, 0}));
        EXPECT_EQ(TotalLinkCount(), 0);
        EXPECT_EQ(Beams(), std::vector<std::string>{"RemoveLinkLine(#1, #2)"});
    }
    // Another side's laser, one off the map, and a vehicle with another weapon are never partners.
    Fresh();
    tvehicle* a = Laser(5, 6);
    Laser(9, 6, 2);
    Laser(11, 6)->placed = false;
    Laser(13, 6)->weapon = 20;
    LinkDoubleLasers(*a);
    EXPECT_EQ(Partners(*a), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(TotalLinkCount(), 0);
}

TEST_F(LaserLinkTest, LinkStatusWithoutPartnerFreesTheLinksOfSmallerNumbersToo) {
    tvehicle* first = Laser(5, 6);
    tvehicle* second = Laser(10, 6);
    tvehicle* third = Laser(15, 8);
    tvehicle* neighbour = Laser(16, 8);
    for (tvehicle* laser : {first, second, third}) LinkDoubleLasers(*laser);
    ASSERT_EQ(Partners(*first), (std::vector<int32_t>{second->id, third->id, neighbour->id, 0}));
    ASSERT_EQ(Partners(*second), (std::vector<int32_t>{third->id, neighbour->id, 0, 0}));
    ASSERT_EQ(Partners(*third), (std::vector<int32_t>{neighbour->id, 0, 0, 0}));
    const tshape firstToSecond = first->laserLinks[1].path;
    RecordHooks().ClearCalls();

    EXPECT_TRUE(LinkStatus(*third, nullptr, true));
    EXPECT_EQ(Partners(*first), (std::vector<int32_t>{second->id, 0, neighbour->id, 0}));
    EXPECT_EQ(Partners(*second), (std::vector<int32_t>{0, neighbour->id, 0, 0}));
    EXPECT_EQ(Partners(*third), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(Beams(),
              (std::vector<std::string>{"RemoveLinkLine(#3, #4)", "RemoveLinkLine(#1, #3)", "RemoveLinkLine(#2, #3)"}));
    // What is left counts as the two links to the neighbour and the first pair.
    int32_t left = firstToSecond.Count();
    left += first->laserLinks[3].path.Count() + second->laserLinks[2].path.Count();
    EXPECT_EQ(TotalLinkCount(), left);

    // Freeing the neighbours' link lowers no count, though it frees the slot.
    LinkDoubleLaserPair(*third, *neighbour);
    EXPECT_FALSE(LinkStatus(*neighbour, third, false));
    EXPECT_EQ(Partners(*third), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(LaserLinkTest, CountsOnSharedHexesGoUpAndDownByOne) {
    // Two links over one row: the hexes they share count 2, and freeing one leaves 1 there.
    tvehicle* a = Laser(5, 6);
    tvehicle* b = Laser(15, 6);
    tvehicle* c = Laser(10, 6, 2);
    tvehicle* d = Laser(20, 6, 2);
    LinkDoubleLasers(*a);
    LinkDoubleLasers(*c);
    EXPECT_EQ(MapCell(12, 6).linkCount, 2);
    EXPECT_EQ(MapCell(7, 6).linkCount, 1);
    UnlinkFlags flags{false, false};
    UnlinkDoubleLasers(*b, a, flags);  // asked from the larger number: the smaller one's slot is freed
    EXPECT_TRUE(flags.changed);
    EXPECT_EQ(MapCell(12, 6).linkCount, 1);
    EXPECT_EQ(MapCell(7, 6).linkCount, 0);
    EXPECT_EQ(c->laserLinks[1].partner, d->id);
}

// ---------------------------------------------------------------------------------------------------------------
// Standing on a link

class CrossedLinkTest : public LaserLinkTest {
protected:
    void SetUp() override {
        LaserLinkTest::SetUp();
        // Side 2's lasers two hexes apart link over the one hex between them.
        enemyA = Laser(9, 6, 2);
        enemyB = Laser(11, 6, 2);
        LinkDoubleLasers(*enemyA);
        ASSERT_EQ(enemyA->laserLinks[1].path, (tshape{{{10, 6}}}));
        List(2, {enemyA, enemyB});
    }

    static void List(int32_t side, std::initializer_list<tmapobject*> lasers) {
        SideSummaryRecord& summary = SideSummary[side];
        for (tmapobject* laser : lasers) summary.doubleLasers[++summary.doubleLaserCount] = laser;
    }

    tvehicle* enemyA = nullptr;
    tvehicle* enemyB = nullptr;
};

TEST_F(CrossedLinkTest, ALargeVehicleIsFoundByItsTurnedBody) {
    // A body of its own hex and a hex two steps out in front: each facing puts the front hex elsewhere.
    ShapeDefinitions[5] = tshape{{{0, 0}, {0, -2}}};
    tvehicle* tank = Vehicle(VehicleControl::Computer, 1);
    tank->unitSize = 4;
    for (int32_t d = 0; d < 6; ++d) {
        SCOPED_TRACE(d);
        const ShapeEntry front = RotateOffset({0, -2}, d);
        tank->x = 10 - front.dx;
        tank->y = 6 - front.dy;
        tank->dir = static_cast<uint8_t>(d);
        EXPECT_EQ(FindCrossedLink(*tank), (LinkEnds{enemyA, enemyB}));
        tank->dir = static_cast<uint8_t>((d + 1) % 6);
        EXPECT_EQ(FindCrossedLink(*tank), LinkEnds{});
    }
}

TEST_F(CrossedLinkTest, EachKindStandsOnItsOwnHexes) {
    ShapeDefinitions[4] = tshape{{{0, 0}, {1, 0}}};
    struct Case {
        const char* name;
        tmapobject* object;
        bool found;
    };
    tclovek* walker = Human(HumanClass::Soldier, 1, 10, 6);
    tclovek* inside = Human(HumanClass::Soldier, 1, 10, 6);
    PutInside(inside, Vehicle(VehicleControl::Manual, 1, 30, 10));
    tvehicle* seven = Vehicle(VehicleControl::Computer, 1, 9, 6);  // its second hex is (10, 6)
    seven->unitSize = 3;
    tvehicle* small = Vehicle(VehicleControl::Computer, 1, 10, 6);  // a two-hex vehicle has no hexes here
    small->unitSize = 2;
    tbuilding* building = Building(BuildingKind::Depot, 1, 8, 5);
    building->footprint = tshape{{{0, 0}, {2, 1}}};
    tclovek* friendly = Human(HumanClass::Soldier, 2, 10, 6);
    tclovek* elsewhere = Human(HumanClass::Soldier, 1, 12, 6);
    const Case cases[] = {
        {"a human on the hex", walker, true},
        {"a human inside a vehicle", inside, false},
        {"a size-3 vehicle", seven, true},
        {"a size-2 vehicle", small, false},
        {"a building's footprint", building, true},
        {"the lasers' own side", friendly, false},
        {"a human beside the link", elsewhere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkEnds expected = c.found ? LinkEnds{enemyA, enemyB} : LinkEnds{};
        EXPECT_EQ(FindCrossedLink(*c.object), expected);
    }
}

TEST_F(CrossedLinkTest, TheLastLinkOverTheHexWins) {
    // A second pair of side 3, listed after side 2, links over (10, 6) too.
    tvehicle* otherA = Laser(10, 4, 3);
    tvehicle* otherB = Laser(10, 8, 3);
    LinkDoubleLasers(*otherA);
    List(3, {otherA, otherB});
    ASSERT_EQ(MapCell(10, 6).linkCount, 2);
    tclovek* walker = Human(HumanClass::Soldier, 1, 10, 6);
    EXPECT_EQ(FindCrossedLink(*walker), (LinkEnds{otherA, otherB}));
    // Asked for side 3 itself, only side 2's link is left.
    EXPECT_EQ(FindLinkOwnersAt(10, 6, 3, *walker), (LinkEnds{enemyA, enemyB}));
    // A hex off the map is no hex of the body.
    tvehicle* edge = Vehicle(VehicleControl::Computer, 1, 1, 1);
    edge->unitSize = 3;
    ShapeDefinitions[4] = tshape{{{-5, -5}, {0, 0}}};
    EXPECT_EQ(FindCrossedLink(*edge), LinkEnds{});
}

}  // namespace
}  // namespace world
