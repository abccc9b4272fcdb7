// Environment elements: making one from its record (and the record's mending), freeing one with the seeing places
// on its hex, and destroying the destructible ones with the sight and movement data around them.
#include "world/environment_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "tests/fixtures/world_state.h"
#include "world/creation_checks.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_environments.h"
#include "world/seeing_places.h"
#include "world/sight.h"

namespace world {
namespace {

// Puts environment elements on a small flat map and checks that the element list, the hexes, the
// sight counters, the movement data and the recorded hook calls agree after each creation, release
// or destruction. SetUp defines the sets that the elements draw on, so it must run before any
// element is made. Tests place elements and viewers through the helpers, act, then compare the
// shared world state with fixed values or with a snapshot taken earlier. For destruction, the
// strictest check is that the local update leaves the same data as a full rebuild.
class EnvironmentElementsTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        hooks = &RecordHooks();
        MakeFlatMap(20, 9);
        // Set 1: trees that block sight and break; set 2: boulders that do not break; set 3 is not defined.
        tdefenviroment& trees = DefEnvironments.element[1];
        trees.defined = true;
        trees.name = "Tree";
        trees.type = 2;
        trees.count = 3;
        trees.obstacle = true;
        trees.destroyable = true;
        tdefenviroment& boulders = DefEnvironments.element[2];
        boulders.defined = true;
        boulders.name = "Boulder";
        boulders.type = 3;
        boulders.count = 5;
        boulders.obstacle = true;
    }

    // An element made as a script makes it: checked, then created.
    static tenvelement* Element(int32_t x, int32_t y, uint8_t set = 1, uint8_t variant = 1) {
        // The element type is left as the record has it, and a failed check is only reported:
        // creation still goes on, because a function that returns a value cannot use ASSERT.
        tenvcreate r;
        r.x = x;
        r.y = y;
        r.set = set;
        r.variant = variant;
        EXPECT_TRUE(CanCreateEnvironment(r)) << LastPlacementError;
        return NewEnvironmentElement(r);
    }

    tclovek* Viewer(int32_t x, int32_t y, int32_t sight, int32_t side = 1) {
        tclovek* h = Put<tclovek>(0, side, x, y);
        // Size and sight are filled in before PutOnMap, so the human enters the map with its final
        // values.
        h->unitSize = 1;
        h->sight = sight;
        PutOnMap(*h, true);
        return h;
    }

    // The movement data of every hex: walk flags, ground value and move indexes.
    std::vector<int32_t> MovementData() {
        // The values of all hexes go into one flat list in visiting order, so two snapshots can be
        // compared with a plain ==.
        std::vector<int32_t> all;
        ForEachHex([&all](int32_t x, int32_t y) {
            const tmapcell& c = MapCell(x, y);
            all.push_back(c.walkFlags);
            all.push_back(c.groundValue);
            for (int16_t m : c.moveIndex) all.push_back(m);
        });
        return all;
    }

    fixtures::RecordingWorldHooks* hooks = nullptr;
};

TEST_F(EnvironmentElementsTest, ANewElementStandsOnItsHexAndInTheList) {
    // Variant 3 equals the COUNT of the trees, the highest variant that is kept as given.
    tenvelement* tree = Element(12, 4, 1, 3);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(EnvElementCount(), 1);
    // Positions in the list start at 1, and listIndex holds the same number.
    EXPECT_EQ(EnvElementAt(1), tree);
    EXPECT_EQ(tree->listIndex, 1);
    EXPECT_EQ(tree->x, 12);
    EXPECT_EQ(tree->y, 4);
    EXPECT_EQ(tree->set, 1);
    EXPECT_EQ(tree->variant, 3);
    EXPECT_EQ(tree->elementType, 2);
    EXPECT_TRUE(tree->occupiesHex);
    EXPECT_EQ(MapCell(12, 4).element, tree);
    EXPECT_EQ(MapCell(12, 4).walkFlags, 10);
    // The sprites are loaded while the element still shows as 0, before it has its list position
    // 1; swapping these steps would change the recorded text.
    EXPECT_EQ(hooks->Calls(), (std::vector<std::string>{
                                  "CreateRegPic(\"prekazka(Tree)\")",
                                  "CreateRegPic(\"prekazka(Tree)\")",
                                  "LoadEnvironmentSprites(element(0))",
                              }));
    EXPECT_TRUE(tree->pic1);
    EXPECT_TRUE(tree->pic2);
}

TEST_F(EnvironmentElementsTest, TheRecordIsMendedBeforeTheElementIsMade) {
    struct Case {
        const char* what;
        uint8_t set;
        uint8_t variant;
        uint8_t elementType;
        uint8_t elementSet;     // of the element made
        uint8_t recordVariant;  // the record's and the element's afterwards
        uint8_t recordType;
    };
    // In the case with set 3 and variant 5, the set becomes 1 first, and 5 is then above the 3
    // variants of the trees, so the variant becomes 1. Against the boulders, 5 is within COUNT and
    // stays.
    const Case cases[] = {
        {"as given", 2, 5, 3, 2, 5, 3},
        {"type 1 becomes 2", 2, 4, 1, 2, 4, 2},
        {"an undefined set 0 becomes set 1", 0, 2, 2, 1, 2, 2},
        {"an undefined set 3 becomes set 1", 3, 1, 0, 1, 1, 0},
        {"a set beyond the rules becomes set 1", 200, 1, 2, 1, 1, 2},
        {"a variant above COUNT becomes 1", 1, 4, 2, 1, 1, 2},
        {"checked against the set it becomes", 3, 5, 2, 1, 1, 2},
        {"variant 0 stays", 2, 0, 3, 2, 0, 3},
    };
    int32_t y = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tenvcreate r;
        r.x = 10;
        // Each case gets a hex of its own, rows 1 to 8 of column 10, so no element meets the one
        // before it.
        r.y = y++;
        r.set = c.set;
        r.variant = c.variant;
        r.elementType = c.elementType;
        // The record goes straight to creation without CanCreateEnvironment, so the mending seen
        // here is done by NewEnvironmentElement itself.
        const tenvelement* e = NewEnvironmentElement(r);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->set, c.elementSet);
        // Variant and type are written back to the record, but the set is mended only in the
        // element: 200 stays 200 in the record while the element has 1.
        EXPECT_EQ(r.set, c.set) << "the record keeps its set";
        EXPECT_EQ(r.variant, c.recordVariant);
        EXPECT_EQ(e->variant, c.recordVariant);
        EXPECT_EQ(r.elementType, c.recordType);
        EXPECT_EQ(e->elementType, c.recordType);
    }
}

TEST_F(EnvironmentElementsTest, AFullListTakesNoMoreAndKeepsNothingOfTheNewElement) {
    std::vector<void*> released;
    // The hook writes into the vector by reference, so the vector is declared first and outlives
    // it.
    const platform::ScopedHook release(SetRenderReleaseHook,
                                       [&released](RenderResource, void* resource) { released.push_back(resource); });
    // Bare elements fill the list without touching a hex, so the map checks below speak only of
    // the refused one.
    for (int32_t i = 0; i < EnvElementCapacity; ++i) {
        auto e = std::make_unique<tenvelement>();
        AppendEnvElement(e);
    }
    hooks->ClearCalls();
    tenvcreate r;
    r.x = 12;
    r.y = 4;
    r.set = 1;
    r.variant = 1;
    EXPECT_EQ(NewEnvironmentElement(r), nullptr);
    EXPECT_EQ(EnvElementCount(), EnvElementCapacity);
    EXPECT_EQ(MapCell(12, 4).element, nullptr);
    EXPECT_EQ(MapCell(12, 4).walkFlags, 0);
    EXPECT_EQ(released.size(), 2u) << "both pictures";
    // The refused element never got a list position, so it is released as number 0.
    EXPECT_EQ(hooks->Calls().back(), "ReleaseEnvironmentPics(element(0))");
}

TEST_F(EnvironmentElementsTest, FreeingAnElementTakesItsSeeingPlacesAndMovesTheLastIntoItsPosition) {
    tenvelement* first = Element(5, 4);
    Element(8, 4);
    tenvelement* last = Element(11, 4);
    AddSeeingPlace(EverySideBit, 5, 4, 3, -1);  // a camera in the first tree
    AddSeeingPlace(2, 8, 4, 3, -1);
    // The camera must see this hex beforehand, or the zero expected after the release would prove
    // nothing.
    ASSERT_GT(MapCell(6, 4).vision[1], 0);
    hooks->ClearCalls();

    FreeEnvironmentElement(nullptr);
    EXPECT_TRUE(hooks->Calls().empty());

    FreeEnvironmentElement(first);
    const std::vector<std::string> calls = hooks->Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "ReleaseEnvironmentPics(element(1))");
    // The last element takes over number 1, so releasing it by mistake would record the same text
    // again; the count rules that out.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), calls.front()), 1);
    EXPECT_EQ(EnvElementCount(), 2);
    EXPECT_EQ(EnvElementAt(1), last);
    EXPECT_EQ(last->listIndex, 1);
    EXPECT_EQ(MapCell(5, 4).element, nullptr);
    EXPECT_EQ(std::distance(SeeingPlaceList.begin(), SeeingPlaceList.end()), 1);
    EXPECT_EQ(SeeingPlaceList.front().x, 8);
    EXPECT_EQ(MapCell(6, 4).vision[1], 0) << "the camera's sight went with it";
    // The seeing place on the second tree stands on another hex and must go on counting.
    EXPECT_GT(MapCell(9, 4).vision[2], 0);
}

TEST_F(EnvironmentElementsTest, DestroyingABreakableElementOpensTheSightAndTheWayAroundIt) {
    // A viewer three hexes right of the tree, and a camera three hexes left of it: each sees past the tree only once
    // it is gone. A viewer far away sees none of this.
    Element(10, 4);
    // As after loading: the neighbours of the tree keep vehicles out too.
    RebuildWalkFlags();
    RebuildSlopeData();
    // These two values show that the tree does affect its neighbour, so the movement comparison at
    // the end has a real change to find.
    ASSERT_EQ(MapCell(11, 4).walkFlags, 2);
    ASSERT_EQ(MapCell(11, 4).moveIndex[6], 1216);
    Viewer(13, 4, 6);
    AddSeeingPlace(2, 7, 4, 6, -1);
    Viewer(20, 8, 3, 3);
    // Hex 9 lies behind the tree as seen from 13, and hex 11 behind it as seen from 7; both counts
    // are taken while the tree still stands.
    const int32_t behindForViewer = MapCell(9, 4).vision[1];
    const int32_t behindForCamera = MapCell(11, 4).vision[2];

    DestroyEnvironmentAt(10, 4);
    EXPECT_EQ(MapCell(10, 4).element, nullptr);
    EXPECT_EQ(EnvElementCount(), 0);
    EXPECT_GT(MapCell(9, 4).vision[1], behindForViewer);
    EXPECT_GT(MapCell(11, 4).vision[2], behindForCamera);

    // Both snapshots must be taken before the recount and the rebuilds, which overwrite the data
    // that the destruction left.
    const std::vector<int32_t> counters = VisionCounters();
    const std::vector<int32_t> movement = MovementData();
    RecomputeVision();
    EXPECT_EQ(counters, VisionCounters()) << "as a recount from nothing gives";
    RebuildWalkFlags();
    RebuildSlopeData();
    EXPECT_EQ(movement, MovementData()) << "as a rebuild of the whole map gives";
}

TEST_F(EnvironmentElementsTest, DestroyingLeavesElementsWithoutDestroyAndHexesWithoutElementsAlone) {
    tenvelement* boulder = Element(10, 4, 2);
    Viewer(13, 4, 6);
    const std::vector<int32_t> counters = VisionCounters();
    const std::vector<int32_t> movement = MovementData();
    hooks->ClearCalls();
    DestroyEnvironmentAt(10, 4);
    // Hex 11 is on the map but empty, and the next call lies outside the map; both must pass
    // without effect.
    DestroyEnvironmentAt(11, 4);
    DestroyEnvironmentAt(-3, 40);
    EXPECT_EQ(MapCell(10, 4).element, boulder);
    EXPECT_EQ(EnvElementCount(), 1);
    EXPECT_EQ(VisionCounters(), counters);
    EXPECT_EQ(MovementData(), movement);
    EXPECT_TRUE(hooks->Calls().empty());
}

TEST_F(EnvironmentElementsTest, DestroyingAroundAnObjectBreaksTheTwoRingsAroundItsHex) {
    // Trees on the object's hex, on both rings in each direction from it and on the third ring.
    const std::vector<HexPos> rings{{11, 4}, {12, 4}, {9, 4}, {8, 4}, {10, 3}, {10, 2}, {11, 5}, {12, 6}, {9, 3}};
    // The object's own hex belongs here: its tree stays although both rings around it are cleared.
    // Along one diagonal, (11, 5) and (12, 6) are broken and (13, 7), the third step, is not.
    const std::vector<HexPos> beyond{{10, 4}, {13, 4}, {7, 4}, {10, 7}, {13, 7}};
    for (const HexPos& h : rings) Element(h.x, h.y);
    for (const HexPos& h : beyond) Element(h.x, h.y);
    tclovek* human = Put<tclovek>(0, 1, 10, 4);
    DestroyEnvironmentAround(*human);
    for (const HexPos& h : rings) EXPECT_EQ(MapCell(h.x, h.y).element, nullptr) << h.x << "," << h.y;
    for (const HexPos& h : beyond) EXPECT_NE(MapCell(h.x, h.y).element, nullptr) << h.x << "," << h.y;
    // Of the 14 trees made, 9 are gone and 5 remain, so the list shrank in step with the hexes.
    EXPECT_EQ(EnvElementCount(), static_cast<int32_t>(beyond.size()));
}

}  // namespace
}  // namespace world
