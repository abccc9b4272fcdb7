// Ground spots: the greedy walks that replace a spot beyond ten and drop one from a crowded hex, the serial counter
// of loaded spots and the records passed over, the footprints' counts at the map's edge, and the fog byte that
// decides the drawing.
#include "render/ground_spots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/reg_pic.h"
#include "render/tests/effects_fixture.h"

namespace render {
namespace {

using testing::EffectsScene;

class GroundSpots : public EffectsScene {
protected:
    // The serials of the used slots in slot order.
    static std::vector<int32_t> Serials() {
        std::vector<int32_t> serials;
        for (const SpotValues& v : SavedSpots()) serials.push_back(v[0]);
        return serials;
    }
};

TEST_F(GroundSpots, AnEleventhSpotReplacesThePickOfTheGreedyWalk) {
    // Ten kind-1 spots loaded into slots 0..9 on hexes (s + 1, 2), seen now, with these serials and fog bytes.
    const std::vector<int32_t> serials{7, 3, 9, 1, 5, 2, 8, 4, 10, 6};
    struct Case {
        const char* what;
        std::vector<int32_t> fog;
        int32_t replaced;
    };
    const Case cases[] = {
        {"every fog 0: the oldest", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
        // Slot 1 (serial 3, fog 1) becomes the pick; the older slots 3 and 5 have a smaller fog byte.
        {"a remembered spot stops the walk", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllSpots();
        SpotCounter = 0;
        for (int32_t s = 0; s < SpotSlots; ++s) LoadSpot({serials[size_t(s)], s + 1, 2, 6, 1, 1, c.fog[size_t(s)]});
        ASSERT_EQ(SpotCounter, 11);
        See(12, 12, true);
        EXPECT_EQ(PickSpotToReplace(), c.replaced);
        EXPECT_EQ(AddSpot(12, 12, 6, 1), c.replaced);
        std::vector<int32_t> expected = serials;
        expected[size_t(c.replaced)] = 12;
        EXPECT_EQ(Serials(), expected);
        EXPECT_EQ(world::MapCell(c.replaced + 1, 2).spotCount, 0);
        EXPECT_EQ(world::MapCell(12, 12).spotCount, 1);
    }
}

TEST_F(GroundSpots, TheNinthSpotOnAHexDropsOneInTheSameCall) {
    struct Case {
        const char* what;
        // Eight spots made while the hex is seen, in slots 1..8; the ninth finds slot 0 free.
        bool seenForTheNinth;
        int32_t dropped;    // the slot
        int32_t ninthSlot;  // what AddSpot returns
    };
    const Case cases[] = {
        {"the oldest goes", true, 1, 0},
        // The ninth is made under the fog (fog byte 1) and stands first: the older ones, fog 0, never take over.
        {"the new spot goes itself", false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllSpots();
        See(5, 5, true);
        SpotPool()[0].used = true;  // keep slot 0 for the ninth
        for (int32_t i = 0; i < 8; ++i) AddSpot(5, 5, 6, 1);
        SpotPool()[0].used = false;
        ASSERT_EQ(world::MapCell(5, 5).spotCount, 8);
        world::MapCell(5, 5).fog = c.seenForTheNinth ? 1 : 2;
        EXPECT_EQ(AddSpot(5, 5, 6, 1), c.ninthSlot);
        EXPECT_EQ(world::MapCell(5, 5).spotCount, 8);
        EXPECT_FALSE(SpotPool()[size_t(c.dropped)].used);
        EXPECT_EQ(SavedSpots().size(), 8u);
    }
}

TEST_F(GroundSpots, LoadedSerialsMoveTheCounterAndUnsafeRecordsArePassedOver) {
    SpotCounter = 0;
    LoadSpot({5, 3, 3, 6, 1, 2, 0});
    LoadSpot({12, 4, 4, 0, 2, 3, 1});
    LoadSpot({9, 5, 5, 6, 1, 1, 0});  // below the counter: the counter stays
    EXPECT_EQ(SpotCounter, 13);
    const std::vector<SpotValues> refused = {
        {20, 40, 3, 6, 1, 1, 0},  // off the map
        {20, -1, 3, 6, 1, 1, 0},  //
        {20, 3, 3, 6, 5, 1, 0},   // no such kind
        {20, 3, 3, 6, 0, 1, 0},   //
        {20, 3, 3, 7, 1, 1, 0},   // no such corner
    };
    for (const SpotValues& v : refused) LoadSpot(v);
    EXPECT_EQ(SpotCounter, 13);
    EXPECT_EQ(SavedSpots().size(), 3u);
    EXPECT_EQ(SavedSpots()[1], (SpotValues{12, 4, 4, 0, 2, 3, 1}));
    AddSpot(6, 6, 6, 1);
    EXPECT_EQ(SavedSpots().back()[0], 14);
    // The kind-2 footprint (0, 0), (1, 0) covers both hexes.
    EXPECT_EQ(world::MapCell(4, 4).spotCount, 1);
    EXPECT_EQ(world::MapCell(5, 4).spotCount, 1);
}

TEST_F(GroundSpots, FootprintHexesOffTheMapAreNotCounted) {
    // The last column of row 5.
    int32_t last = 5;
    while (world::IsHexOnMap(last + 1, 5)) ++last;
    See(last, 5, true);
    const int32_t slot = AddSpot(last, 5, 6, 4);  // (0, 0), (1, 0), (0, 1)
    ASSERT_GE(slot, 0);
    EXPECT_EQ(world::MapCell(last, 5).spotCount, 1);
    EXPECT_EQ(world::MapCell(last, 6).spotCount, 1);
    EXPECT_EQ(SpotPool()[size_t(slot)].footprint.Count(), 3);
    RemoveSpot(slot);
    EXPECT_EQ(world::MapCell(last, 5).spotCount, 0);
    EXPECT_EQ(world::MapCell(last, 6).spotCount, 0);
}

TEST_F(GroundSpots, ASpotUnderNeverSeenFogIsDrawnOnceARefreshFindsItSeenAndStaysDrawnUnderFog) {
    InstallExplosionStages();
    world::MapCell(5, 5).fog = 4;  // never seen
    const int32_t slot = AddSpot(5, 5, 6, 2);
    ASSERT_EQ(slot, 0);
    GroundSpot& spot = SpotPool()[0];
    EXPECT_EQ(spot.fog, 2);
    auto drawn = [] {
        std::vector<const TRegPicItem*> items;
        ViewStages().groundSpotPictures([&](TRegPic* pic) {
            for (const TRegPicItem* item : pic->Items()) items.push_back(item);
            EXPECT_EQ(pic->paletteMode, SpotPool()[0].fog);
        });
        return items;
    };
    struct Step {
        const char* what;
        void (*act)();
        uint8_t fog;
    };
    const Step steps[] = {
        {"never seen", [] {}, 2},
        {"seen, no refresh yet", [] { See(5, 5, true); }, 2},
        {"a refresh of the other footprint hex", [] { RefreshSpotFog(6, 5); }, 0},
        {"back under the fog, a refresh",
         [] {
             See(5, 5, false);
             RefreshSpotFog(5, 5);
         },
         0},
        {"every spot refreshed", [] { RefreshAllSpotFog(); }, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(spot.fog, s.fog);
        const std::vector<const TRegPicItem*> items = drawn();
        ASSERT_EQ(items.size(), s.fog == 0 ? 1u : 0u);
        if (s.fog == 0) {
            EXPECT_EQ(items[0]->depth, SpotDepth);
            EXPECT_EQ(items[0]->frame, spot.frame);
            EXPECT_EQ(items[0]->set, SpotPictureSet(2));
            EXPECT_EQ(items[0]->x, spot.picX);
            EXPECT_EQ(items[0]->y, spot.picY);
        }
    }
    EXPECT_GE(spot.frame, 1);
    EXPECT_LE(spot.frame, 4);
}

TEST_F(GroundSpots, RemovingAllLeavesNoCountAndNoPicture) {
    See(5, 5, true);
    for (int32_t i = 0; i < 3; ++i) AddSpot(5, 5, i, 4);
    AddSpotPictures([](TRegPic*) {});
    RemoveAllSpots();
    EXPECT_TRUE(SavedSpots().empty());
    for (const world::ShapeEntry& e : SpotFootprint(4).entries)
        EXPECT_EQ(world::MapCell(5 + e.dx, 5 + e.dy).spotCount, 0);
    for (const GroundSpot& s : SpotPool()) {
        EXPECT_FALSE(s.pic1);
        EXPECT_TRUE(s.footprint.Empty());
    }
}

}  // namespace
}  // namespace render
