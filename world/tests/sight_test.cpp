// The vision counters: what one unit's sweep gives by distance and height, shadows of obstacles and cliffs, crawling
// humans, the exact undoing of sight on a hilly map, the recounts, and the call-outs and discoveries of the player.
#include "world/sight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include "core/text_table.h"
#include "tests/fixtures/world_state.h"
#include "world/game_state.h"
#include "world/hex_summaries.h"
#include "world/message_log.h"
#include "world/occupancy.h"
#include "world/placement_seams.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"

namespace world {
namespace {

// The tests build a small map, place units and read the counters back. Terrain, rules and blockers
// have to be in place before the viewer comes, because his placement sweeps the map as it stands
// at that moment.
class SightTest : public fixtures::WorldTest {
protected:
    // A human of side 1 with the sight at (x, y), placed with it.
    tclovek* Viewer(int32_t x, int32_t y, int32_t sight, int32_t side = 1) {
        tclovek* h = Put<tclovek>(0, side, x, y);
        h->unitSize = 1;
        h->sight = sight;
        // The flag asks for the sight to be applied along with the placement, so sight must be set
        // before this call. Tests that want the two steps apart pass false and call
        // ApplyObjectSight later.
        PutOnMap(*h, true);
        return h;
    }
    static int32_t V(int32_t x, int32_t y, int32_t side = 1) { return MapCell(x, y).vision[side]; }
    // Looks at every counter of every hex one by one instead of adding them up, since a leftover
    // of 256 and another of -256 would cancel in a sum.
    static bool AllCountersZero() {
        bool zero = true;
        ForEachHex([&zero](int32_t x, int32_t y) {
            for (int32_t v : MapCell(x, y).vision) zero = zero && v == 0;
        });
        return zero;
    }
};

// With sight 0 only height opens the neighbouring hexes. Up to 2 levels above gives nothing, 3 to
// 5 gives the weak value 1, and from 6 on the full 256. Both sides of each step are in the table.
TEST_F(SightTest, SightZeroReachesANeighbourOnlyFromAbove) {
    struct Case {
        int32_t levelsAbove, neighbour;
    };
    const Case cases[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 256}, {9, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelsAbove);
        ResetWorldState();
        MakeFlatMap(9, 9);
        // Raised before the viewer is placed, as his sweep takes the height of the eye from this
        // hex.
        MapCell(5, 4).heightLevel = static_cast<uint8_t>(c.levelsAbove);
        Viewer(5, 4, 0);
        // The unit's own hex gets the full value even at sight 0.
        EXPECT_EQ(V(5, 4), 256);
        EXPECT_EQ(V(6, 4), c.neighbour);
        EXPECT_EQ(V(4, 4), c.neighbour);
    }
}

// Radius 2 covers the hex itself, 6 around it and 12 around those, which makes 19.
TEST_F(SightTest, SightTwoOnFlatGroundGivesTheFullValueToNineteenHexes) {
    MakeFlatMap(15, 15);
    Viewer(11, 7, 2);
    int32_t full = 0;
    ForEachHex([&](int32_t x, int32_t y) {
        full += V(x, y) == 256;
        // On level ground there are no partial values: a hex is seen in full or not at all.
        EXPECT_TRUE(V(x, y) == 0 || V(x, y) == 256) << x << "," << y;
    });
    EXPECT_EQ(full, 19);
}

// The crawler is seen from a counter of 256 upwards. 255 weak observers leave him hidden, one more
// makes 256 and shows him, and taking that one away must hide him again.
TEST_F(SightTest, ACrawlingHumanIsSeenOnlyWhereAStrongObserverIs) {
    MakeFlatMap(9, 9);
    tclovek* crawler = Put<tclovek>(0, 2, 5, 4);
    crawler->unitSize = 1;
    crawler->concealment = 255;
    PutOnMap(*crawler, false);
    AddVisionAt(5, 4, 1, 255);  // as many weak observers as the counter takes
    EXPECT_EQ(crawler->seenBy[1], 0);
    AddVisionAt(5, 4, 1, 1);
    EXPECT_EQ(crawler->seenBy[1], 1);
    AddVisionAt(5, 4, 1, -1);
    EXPECT_EQ(crawler->seenBy[1], 0);
}

TEST_F(SightTest, ObstacleElementsShadowFromTheThirdRingAndObstacleBuildingsAlways) {
    DefEnvironments.element[1].obstacle = true;
    DefBuildings.building[1].obstacle = true;
    struct Case {
        const char* blocker;
        int32_t ring;  // of the blocker, straight left of the viewer
        bool behindSeen;
    };
    const Case cases[] = {{"element", 1, true},
                          {"element", 2, true},
                          {"element", 3, false},
                          {"building", 1, false},
                          {"building", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blocker << " on ring " << c.ring);
        ResetWorldState();
        // Set after the reset, so that each row has its rules whatever the reset does to them.
        DefEnvironments.element[1].obstacle = true;
        DefBuildings.building[1].obstacle = true;
        MakeFlatMap(20, 5);
        // A local object whose address goes into the map, which is why the cell is cleared at the
        // end of the row, before the element goes out of scope.
        tenvelement element;
        element.set = 1;
        tbuilding* b = Put<tbuilding>(0, 3, 12 - c.ring, 2);
        b->buildingType = 1;
        // Wrapped in a string_view to compare the text; two const char pointers would be compared
        // by address.
        if (std::string_view(c.blocker) == "element") {
            MapCell(12 - c.ring, 2).element = &element;
        } else {
            MapCell(12 - c.ring, 2).occupant = b;
        }
        Viewer(12, 2, 6);
        // The hex right behind the blocker. For ring 3 the blocker stands at 9 and the hex is 8,
        // at distance 4, well within sight 6, so a zero there comes from the shadow and not from
        // the range.
        EXPECT_EQ(V(11 - c.ring, 2) > 0, c.behindSeen);
        EXPECT_GT(V(13 + c.ring, 2), 0);  // the other way is open
        MapCell(12 - c.ring, 2).element = nullptr;
        MapCell(12 - c.ring, 2).occupant = nullptr;
    }
}

// A removal takes back what its placement gave from the sweep the placement kept, unless a hex it read changed in
// between: then it sweeps the hexes as they are now, as it would with nothing kept. Kept or forgotten before the
// removal, the counters end the same.
TEST_F(SightTest, AKeptSweepServesTheRemovalOnlyWhileItsHexesStayAsTheyWere) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing and
        // get the element as an argument.
        void (*change)(tenvelement& element);
        bool backToZero;  // the removal takes back everything the placement gave
    };
    // The element stands three hexes left of the viewer at (12, 5), on its row.
    const Case cases[] = {
        {"nothing changed", [](tenvelement&) {}, true},
        {"an obstacle element put by hand and refreshed",
         [](tenvelement& e) {
             e.set = 1;
             MapCell(9, 5).element = &e;
             // The cell was written directly, so the refresh is what tells the kept sweeps that
             // this hex is no longer the one they read.
             RefreshHexSummary(9, 5);
         },
         false},
        {"the standing element turned into an obstacle where it stands",
         [](tenvelement& e) {
             MapCell(9, 5).element = &e;
             RefreshHexSummary(9, 5);
             e.set = 1;
             // The cell still points to the same element and only the element's own set changed,
             // so the change is announced here instead of through a refresh of the hex.
             NoteHexContentChange();
         },
         false},
        {"a hex raised by hand and refreshed",
         [](tenvelement&) {
             MapCell(9, 5).heightLevel = 20;
             RefreshHexSummary(9, 5);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The final counters of the two runs, indexed by forget: [0] with the sweep kept, [1] with
        // it thrown away before the removal. They must match in every row, so keeping sweeps can
        // save work but never alter a result.
        std::vector<int32_t> ends[2];
        for (const bool forget : {false, true}) {
            ResetWorldState();
            DefEnvironments.element[1].obstacle = true;
            DefEnvironments.element[2].obstacle = false;
            MakeFlatMap(20, 11);
            tenvelement element;
            // Set 2 is no obstacle. The change turns it into set 1, which is one.
            element.set = 2;
            // In the last but one case the element stands there, no obstacle, when the viewer comes.
            if (std::string_view(c.name).starts_with("the standing")) {
                MapCell(9, 5).element = &element;
                RefreshHexSummary(9, 5);
            }
            tclovek* viewer = Viewer(12, 5, 6);
            // One viewer was placed, so exactly one sweep is kept. This shows that the removal
            // below really has something to use in the run that does not forget.
            EXPECT_EQ(CheckKeptSightSweeps(), 1);
            c.change(element);
            if (forget) ForgetSightSweeps();
            TakeOffMap(*viewer, true);
            EXPECT_GE(CheckKeptSightSweeps(), 0);
            ForEachHex([&](int32_t x, int32_t y) { ends[forget].push_back(V(x, y)); });
            // In the changed rows some sight stays behind. The placement gave (8, 5) its value,
            // but with an obstacle at (9, 5) the new sweep no longer reaches it and so does not
            // take that value back.
            EXPECT_EQ(AllCountersZero(), c.backToZero);
            MapCell(9, 5).element = nullptr;
        }
        EXPECT_EQ(ends[0], ends[1]);
    }
}

// Sight 5 would reach 10 and 9 on level ground, so their zeros are the cliff's shadow. The cliff
// hex itself stays visible.
TEST_F(SightTest, AHighCliffHidesTheLevelHexBehindIt) {
    MakeFlatMap(20, 5);
    MapCell(11, 2).heightLevel = 25;  // far above the eye: a shadow line value a signed byte would wrap
    Viewer(12, 2, 5);
    EXPECT_GT(V(11, 2), 0);
    EXPECT_EQ(V(10, 2), 0);
    EXPECT_EQ(V(9, 2), 0);
}

TEST_F(SightTest, ABuildingPutOnTheMapShadowsTheViewersAroundAndTakingItOffGivesTheViewBack) {
    MakeFlatMap(20, 5);
    DefBuildings.building[1].obstacle = true;
    tclovek* viewer = Viewer(12, 2, 6);
    // The hex must be seen before the building comes, or the zero after it would prove nothing.
    ASSERT_GT(V(8, 2), 0);
    tbuilding* b = Put<tbuilding>(0, 3, 10, 2);
    b->buildingType = 1;
    b->unitSize = 1;
    // The building brings no sight of its own here. What changes is the view of the viewer already
    // standing there, which has to be swept again around the new obstacle.
    PutOnMap(*b, false);
    EXPECT_EQ(V(8, 2), 0);
    EXPECT_GT(V(10, 2), 0) << "the building itself is seen";
    TakeOffMap(*b, false);
    EXPECT_GT(V(8, 2), 0);
    TakeOffMap(*viewer, true);
    // A clean zero also shows that the sweeps repeated for the building took back exactly what
    // they had given before.
    EXPECT_TRUE(AllCountersZero());
}

TEST_F(SightTest, ManyStrongObserversOnOneHexDoNotWrapTheCounter) {
    MakeFlatMap(5, 5);
    for (int32_t i = 0; i < 200; ++i) AddVisionAt(3, 2, 1, 256);
    // 51200 does not fit into a signed 16-bit counter. It would come out as -14336, a negative
    // value, and those are what a recount can keep as a mark.
    EXPECT_EQ(V(3, 2), 200 * 256);
    // No object stands on this map, so counting anew from the objects finds no sight at all.
    RecomputeVision();
    EXPECT_EQ(V(3, 2), 0) << "counted again, not kept as a mark";
}

TEST_F(SightTest, SightsRemovedInAnotherOrderLeaveEveryCounterZeroAndTheExplorationKept) {
    // The fixed seed gives the same map and units on each run, so a failure can be repeated.
    std::mt19937 rng(31);
    MakeFlatMap(40, 30);
    ForEachHex([&rng](int32_t x, int32_t y) {
        MapCell(x, y).heightLevel = static_cast<uint8_t>(rng() % 10);
        if (rng() % 7 == 0) MapCell(x, y).topLevel = static_cast<uint8_t>(rng() % 14);
    });
    DefEnvironments.element[1].obstacle = true;
    // Sized once and never grown afterwards, because the map cells keep pointers to its members.
    std::vector<tenvelement> elements(20);
    for (tenvelement& e : elements) {
        e.set = 1;
        const int32_t y = static_cast<int32_t>(rng() % 30);
        // Columns of a row start at rowFirstColumn and not at 0, so the random offset of 0 to 39
        // is added to that start.
        MapCell(MapGrid->rowFirstColumn[y] + static_cast<int32_t>(rng() % 40), y).element = &e;
    }
    std::vector<tclovek*> units;
    std::set<std::pair<int32_t, int32_t>> taken;
    while (units.size() < 30) {
        const int32_t y = static_cast<int32_t>(rng() % 30);
        const int32_t x = MapGrid->rowFirstColumn[y] + static_cast<int32_t>(rng() % 40);
        // Keeps to one unit per hex. A hex already taken is drawn again, so the loop still ends
        // with 30 units.
        if (!taken.insert({x, y}).second) continue;
        tclovek* h = Put<tclovek>(0, 1 + static_cast<int32_t>(rng() % 8), x, y);
        h->unitSize = 1;
        // Gives -1 to 14, so units with a negative sight and with none are in the mix as well.
        h->sight = static_cast<int32_t>(rng() % 16) - 1;
        h->humanClass = rng() % 3 == 0 ? 4 : 1;
        h->concealment = static_cast<uint8_t>(rng() % 2 == 0 ? 0 : 255);
        units.push_back(h);
    }
    for (tclovek* h : units) PutOnMap(*h, true);
    // Taken after all units are placed. Removing them must bring the counters to zero but may not
    // touch what was explored.
    std::vector<uint8_t> explored;
    ForEachHex([&explored](int32_t x, int32_t y) { explored.push_back(MapCell(x, y).explored); });
    // Without a single explored hex the comparison at the end would pass on zeros alone.
    ASSERT_TRUE(std::any_of(explored.begin(), explored.end(), [](uint8_t e) { return e != 0; }));
    // Units leave in another order than they came, so the result may not depend on undoing the
    // last placement first.
    std::shuffle(units.begin(), units.end(), rng);
    for (tclovek* h : units) TakeOffMap(*h, true);
    EXPECT_TRUE(AllCountersZero());
    size_t i = 0;
    ForEachHex([&](int32_t x, int32_t y) { EXPECT_EQ(MapCell(x, y).explored, explored[i++]) << x << "," << y; });
}

TEST_F(SightTest, ATeamOutsideTheSidesAddsNothing) {
    MakeFlatMap(9, 9);
    // Sight is counted for the team of a side, not for the side. Team 9 lies past the eight sides,
    // so both the sweep and the exploring of a hex must leave the map untouched.
    SideTeam[2] = 9;
    Viewer(5, 4, 3, 2);
    EXPECT_TRUE(AllCountersZero());
    MarkHexExplored(2, 5, 4);
    EXPECT_EQ(MapCell(5, 4).explored, 0);
}

TEST_F(SightTest, RecountKeepsExplorationAndMarksAndTheResetForgetsExploration) {
    RecordHooks();
    MakeFlatMap(30, 5);
    Viewer(5, 2, 3);
    // A strongly negative counter acts as a permanent mark. The recount brings it to the one value
    // PermanentMark, which is why this hex is left out of the comparison below.
    AddVisionAt(25, 2, 1, -9000);
    // Explored but out of sight: 15 hexes from a viewer with sight 3.
    MarkHexExplored(1, 20, 2);
    std::vector<int32_t> before;
    ForEachHex([&before](int32_t x, int32_t y) { before.push_back(V(x, y)); });

    RecomputeVision();
    EXPECT_EQ(V(25, 2), PermanentMark);
    EXPECT_NE(MapCell(20, 2).explored & ExploredBit(1), 0);
    size_t i = 0;
    ForEachHex([&](int32_t x, int32_t y) {
        if (x != 25 || y != 2) {
            EXPECT_EQ(V(x, y), before[i]) << x << "," << y;
        }
        ++i;
    });
    // The three states of the fog: 1 where the unit sees now, 2 where the hex is only explored, 4
    // where it is neither.
    EXPECT_EQ(MapCell(5, 2).fog, 1);
    EXPECT_EQ(MapCell(20, 2).fog, 2);
    EXPECT_EQ(MapCell(28, 2).fog, 4);

    ResetVision();
    EXPECT_EQ(MapCell(20, 2).explored, 0);
    EXPECT_EQ(V(25, 2), 0);
    EXPECT_EQ(V(5, 2), 256) << "the unit's sight is given back";
    // The reset cleared this bit too, but giving the unit its sight back explored its surroundings
    // again. (20, 2) is out of its reach and stays forgotten.
    EXPECT_NE(MapCell(5, 2).explored & ExploredBit(1), 0);
}

class SightCallOutTest : public SightTest {
protected:
    void SetUp() override {
        SightTest::SetUp();
        Fresh();
    }
    // A fresh world with the recording hooks, the player on side 1 and an empty message log.
    void Fresh() {
        // The reset comes first, so the hooks, the sides and the map set below hold for the new
        // world. Tests with a table call this again for each row, so calls and messages of one row
        // are not counted in the next.
        ResetWorldState();
        SetWorldHooks(&RecordHooks());
        RecordHooks().ClearCalls();
        PlayerSide = 1;
        ViewingSide = 1;
        MakeFlatMap(20, 9);
        ClearMessageLog();
    }
    std::vector<std::string> Sounds() { return RecordHooks().Calls(fixtures::HookGroup::Sound); }
};

// A deposit of kind 1 is found with or without technology 20 and spoken of with code 24. Kind 2
// needs the technology and has code 25; without it the scientist stays silent and nothing is
// logged.
TEST_F(SightCallOutTest, AScientistFindsTheDepositsItsTechnologyLetsItSee) {
    struct Case {
        bool technology;
        uint8_t markerKind;
        bool known;
        int32_t code;
    };
    const Case cases[] = {{false, 1, true, 24}, {false, 2, false, 0}, {true, 2, true, 25}, {true, 1, true, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "technology " << c.technology << " kind " << int{c.markerKind});
        Fresh();
        // Past the start of the game, since the hint checked through the Shell calls does not come
        // at the first tick.
        CurrentTick = 5;
        SideTechState[20][1].researched = c.technology ? 1 : 0;
        MapMarkerList.count = 1;
        MapMarkerList.entries[1].x = 10;
        MapMarkerList.entries[1].y = 4;
        MapMarkerList.entries[1].kind = c.markerKind;
        // Ties the hex to the marker. The entries are used from 1 on, so index 1 is the first one.
        MapCell(10, 4).markerIndex = 1;
        // The id 7 comes back as #7 in the recorded call, which shows who speaks. He stands 2
        // hexes from the deposit with sight 4.
        tclovek* s = Put<tclovek>(7, 1, 8, 4);
        s->unitSize = 1;
        s->sight = 4;
        s->humanClass = 4;
        PutOnMap(*s, true);
        EXPECT_EQ(MapMarkerList.entries[1].visible[1], c.known ? 1 : 0);
        if (!c.known) {
            EXPECT_TRUE(Sounds().empty());
            EXPECT_TRUE(MessageLog->empty());
            continue;
        }
        EXPECT_EQ(Sounds(), std::vector<std::string>{"SayExclamation(6, #7, " + std::to_string(c.code) + ", 0, 0)"});
        ASSERT_EQ(MessageLog->size(), 1u);
        EXPECT_EQ((*MessageLog)[0].text, core::GetText(382));
        EXPECT_EQ((*MessageLog)[0].kind, 2);
        EXPECT_EQ((*MessageLog)[0].x, 10);
        EXPECT_EQ((*MessageLog)[0].y, 4);
        const auto shell = RecordHooks().Calls(fixtures::HookGroup::Shell);
        ASSERT_EQ(shell.size(), 1u);
        // Only the end of the call is compared, with the place of the deposit in it.
        EXPECT_NE(shell[0].find("30000, 2, 10, 4)"), std::string::npos) << shell[0];
    }
}

TEST_F(SightCallOutTest, ScientistsLookAgainWhenTheirSideLearnsToSeeAldurium) {
    MapMarkerList.count = 1;
    MapMarkerList.entries[1] = MapMarker{10, 4, 2, {}, 0};
    MapCell(10, 4).markerIndex = 1;
    tclovek* s = Put<tclovek>(7, 1, 8, 4);
    s->unitSize = 1;
    s->sight = 4;
    s->humanClass = 4;
    PutOnMap(*s, true);
    EXPECT_EQ(MapMarkerList.entries[1].visible[1], 0);
    SideTechState[20][1].researched = 1;
    // The technology alone reveals nothing to a scientist already standing there; he has to look
    // again. A refresh for side 2 must pass him by, while the one for 0 below includes him.
    RefreshScientistSight(2);
    EXPECT_EQ(MapMarkerList.entries[1].visible[1], 0) << "another side's scientists only";
    RefreshScientistSight(0);
    EXPECT_EQ(MapMarkerList.entries[1].visible[1], 1);
    // Looking again takes the sight away and gives it back. 512 here would mean it was added
    // twice, 0 that it was lost.
    EXPECT_EQ(V(8, 4), 256) << "the sight was given back once";
}

// CurrentTick is left as Fresh sets it up. The deposit is still found and logged, and only the
// Shell call is held back.
TEST_F(SightCallOutTest, NoHintAtTheFirstTickAndNoDiscoveryForAnotherSidesScientist) {
    MapMarkerList.count = 1;
    MapMarkerList.entries[1] = MapMarker{10, 4, 1, {}, 0};
    MapCell(10, 4).markerIndex = 1;
    tclovek* s = Put<tclovek>(7, 1, 8, 4);
    s->unitSize = 1;
    s->sight = 4;
    s->humanClass = 4;
    PutOnMap(*s, true);
    EXPECT_EQ(MapMarkerList.entries[1].visible[1], 1);
    EXPECT_TRUE(RecordHooks().Calls(fixtures::HookGroup::Shell).empty());
    EXPECT_EQ(MessageLog->size(), 1u);

    // A scientist of side 2 finds it for its own team, silently on this machine.
    tclovek* other = Put<tclovek>(8, 2, 12, 4);
    other->unitSize = 1;
    other->sight = 4;
    other->humanClass = 4;
    // Clears the recorded calls but not the message log, so the log must stay at the one message
    // of the first scientist.
    RecordHooks().ClearCalls();
    PutOnMap(*other, true);
    EXPECT_EQ(MapMarkerList.entries[1].visible[2], 1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(MessageLog->size(), 1u);
}

TEST_F(SightCallOutTest, ACrateOfCansComingIntoSightIsCalledOutAndAnArtefactCrateIsNot) {
    struct Case {
        uint8_t material;
        bool calledOut;
    };
    for (const Case& c : {Case{Material::Cans, true}, Case{Material::Artefact, false}}) {
        SCOPED_TRACE(int{c.material});
        Fresh();
        // Watcher and crate are put on the map without sight. It is given afterwards, so the crate
        // comes into view in one step, at a moment the test chooses.
        tclovek* watcher = Put<tclovek>(3, 1, 6, 4);
        watcher->unitSize = 1;
        PutOnMap(*watcher, false);
        tcrate* crate = Put<tcrate>(4, 0, 9, 4);
        crate->unitSize = 1;
        crate->material = c.material;
        PutOnMap(*crate, false);
        watcher->sight = 4;
        ApplyObjectSight(*watcher, true);
        // Both crates are seen, so the silence about the artefact comes from its material and not
        // from a missed sighting.
        EXPECT_EQ(crate->seenBy[1], 1);
        if (c.calledOut) {
            EXPECT_EQ(Sounds(), std::vector<std::string>{"SayExclamation(6, #3, 26, 0, 0)"});
            ASSERT_EQ(MessageLog->size(), 1u);
            EXPECT_EQ((*MessageLog)[0].text, core::GetText(381));
            EXPECT_EQ((*MessageLog)[0].x, 9);
        } else {
            EXPECT_TRUE(Sounds().empty());
            EXPECT_TRUE(MessageLog->empty());
        }
    }
}

TEST_F(SightCallOutTest, AnEnemyComingIntoSightIsCalledOutByThePlayersNearestHuman) {
    struct Case {
        uint8_t attitude;
        bool calledOut;
    };
    for (const Case& c : {Case{Attitude::Enemy, true}, Case{Attitude::Neutral, false}}) {
        SCOPED_TRACE(int{c.attitude});
        Fresh();
        SideAttitudes[1][2] = c.attitude;
        // The player's only human here, so the nearest one to the foe can be no other than #3.
        tclovek* watcher = Put<tclovek>(3, 1, 6, 4);
        watcher->unitSize = 1;
        PutOnMap(*watcher, false);
        tclovek* foe = Put<tclovek>(4, 2, 9, 4);
        foe->unitSize = 1;
        PutOnMap(*foe, false);
        watcher->sight = 4;
        ApplyObjectSight(*watcher, true);
        // The neutral soldier is seen just as the enemy is; the attitude of side 1 alone decides
        // whether he is called out.
        EXPECT_EQ(foe->seenBy[1], 1);
        EXPECT_EQ(Sounds(), c.calledOut ? std::vector<std::string>{"SayExclamation(6, #3, 27, 0, 0)"}
                                        : std::vector<std::string>{});
        // Going out of sight and back in with another viewing side says nothing here.
        RecordHooks().ClearCalls();
        ViewingSide = 2;
        // The foe leaves the view and enters it again, which is the same event that was called out
        // above, but now side 2 is the one viewing.
        ApplyObjectSight(*watcher, false);
        ApplyObjectSight(*watcher, true);
        EXPECT_TRUE(Sounds().empty());
    }
}

class SeeingPlaceTest : public SightTest {};

TEST_F(SeeingPlaceTest, ATemporaryPlaceVanishesAfterItsTimeWithItsDiscForEverySide) {
    MakeFlatMap(20, 9);
    SideTeam[4] = 3;  // side 4 sees with its team
    // Radius 2 for 3 ticks, for all sides at once.
    AddSeeingPlace(EverySideBit, 10, 4, 2, 3);
    for (int32_t s = 1; s <= 8; ++s) {
        const int32_t team = SideTeam[s];
        EXPECT_GE(V(10, 4, team), 256) << s;
        EXPECT_GE(V(12, 4, team), 256) << s;
    }
    // Sides 3 and 4 both count into team 3, which makes twice 256, and the counter of team 4
    // itself stays empty.
    EXPECT_EQ(V(10, 4, 3), 512);
    EXPECT_EQ(V(10, 4, 4), 0);
    TickSeeingPlaces();
    TickSeeingPlaces();
    EXPECT_FALSE(SeeingPlaceList.empty());
    EXPECT_EQ(V(10, 4, 1), 256);
    // The third tick ends the place. After two it was still there with its full value, so the time
    // may not run out one tick early.
    TickSeeingPlaces();
    EXPECT_TRUE(SeeingPlaceList.empty());
    EXPECT_TRUE(AllCountersZero());
}

TEST_F(SeeingPlaceTest, PlacesAreRemovedBySideAndCamerasTakeAwayTheRadiusTheyGaveEachSide) {
    MakeFlatMap(30, 9);
    // A time of 0 makes the place permanent. Two sides share the hex, so the removal for side 2
    // has to leave the place of side 5 standing, while -1 takes whatever side's place is there.
    AddSeeingPlace(2, 10, 4, 3, 0);
    AddSeeingPlace(5, 10, 4, 3, 0);
    RemoveSeeingPlace(2, 10, 4);
    EXPECT_EQ(V(10, 4, 2), 0);
    EXPECT_EQ(V(10, 4, 5), 256);
    RemoveSeeingPlace(-1, 10, 4);
    EXPECT_TRUE(SeeingPlaceList.empty());
    EXPECT_TRUE(AllCountersZero());

    // Upgrade 35: radius 4 for a side with technology 9, else 2.
    Upgrades[35].level[0] = 2;
    Upgrades[35].tech[1] = 9;
    Upgrades[35].level[1] = 4;
    // Side 6 alone has technology 9, so after the refresh it sees with radius 4 and the others
    // with 2. (24, 4) is 4 hexes from the camera and tells the two apart.
    SideTechState[9][6].researched = 1;
    AddSeeingPlace(EverySideBit, 20, 4, 3, -1);
    RefreshCameraRadii();
    EXPECT_GT(V(24, 4, 6), 0);
    EXPECT_EQ(V(24, 4, 1), 0);
    // The technology goes before the camera does. Working out the radius again would now give 2
    // and leave the outer rings of side 6 counted, so the removal has to use the radius that was
    // given.
    SideTechState[9][6].researched = 0;
    RemoveSeeingPlace(-1, 20, 4);
    EXPECT_TRUE(AllCountersZero());
}

TEST_F(SeeingPlaceTest, AHugeTemporaryRadiusSeesTheWholeMapAndEnds) {
    MakeFlatMap(12, 6);
    // The radius is the largest int32_t, so adding a coordinate to it would overflow; it has to be
    // cut to the map before the disc is laid.
    AddSeeingPlace(2, 1, 0, INT32_MAX, 5);
    for (const auto& [x, y] : {std::pair{1, 0}, std::pair{12, 5}, std::pair{8, 3}}) EXPECT_EQ(V(x, y, 2), 256);
    RemoveSeeingPlace(2, 1, 0);
    EXPECT_TRUE(AllCountersZero());
    // A permanent place sweeps with line of sight: the largest radii see as far as a radius past the map does.
    for (int32_t radius : {INT32_MAX, INT32_MIN, 1000}) {
        // INT32_MIN has no positive counterpart in 32 bits, so simply turning its sign would not
        // do. It must still reach the far corner, as 1000 does.
        AddSeeingPlace(2, 1, 0, radius, 0);
        EXPECT_GT(V(12, 5, 2), 0) << radius;
        RemoveSeeingPlace(2, 1, 0);
        // Each radius has to be taken back in full before the next one is tried, or its leftovers
        // would make the next check pass.
        EXPECT_TRUE(AllCountersZero()) << radius;
    }
}

}  // namespace
}  // namespace world
