/*
 * Checks where the time-lapse and contamination shimmers appear, how long they last and which
 * frame they show. Each test starts from a 20 by 20 scene with two small picture sets per effect,
 * cleared shimmer lists and a fixed random seed, then marks hexes or adds a delayed event, runs
 * ticks and reads the list back. The lists, the delayed events and the map reveal are global
 * state, so the fixture resets them after a test. Shimmers carry screen positions, which the tests
 * translate to or from hexes.
 */
#include "render/shimmers.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/random_streams.h"
#include "render/tests/overlay_fixture.h"
#include "simulation/delayed_events.h"
#include "world/game_state.h"
#include "world/hex_fog.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/vision_tables.h"

namespace render {
namespace {

class Shimmers : public testing::OverlayScene {
protected:
    // Three frames per set fix the lifetimes expected below: a new time-lapse shimmer starts at
    // countdown 3 x 4 - 1 = 11.
    static constexpr int32_t Frames = 3;
    void SetUp() override {
        MakeScene(20, 20, 0, 0, 320, 240);
        for (int32_t n = 0; n < 2; ++n) {
            lapse[size_t(n)] = GeneralFileA("efects\\lapser\\time_lapser_" + std::to_string(n) + ".gma");
            contamination[size_t(n)] = GeneralFileA("efects\\sibcont\\sibcont_" + std::to_string(n) + ".gma");
        }
        InstallShimmerStages();
        ClearTimeLapsers();
        ClearContamination();
        // The golden scatter depends on this seed and on the order of the draws, so one more draw
        // from this stream, or a reordered one, changes the expected list.
        core::SetRandomStreamSeed(core::RandomStreamOf::DrawnEffects, 12345);
    }
    void TearDown() override {
        ClearTimeLapsers();
        ClearContamination();
        RemoveShimmerStages();
        sim::ClearDelayedEvents();
        world::RevealAll = 0;
        OverlayScene::TearDown();
    }
    // Registers a set under its stem, then moves the entry to the name with its extension. Exactly
    // four characters are cut from the end, so the name must end in a dot and three letters. The
    // returned pointer owns nothing; the asset table keeps the set.
    const engine::TPicSet* GeneralFileA(const std::string& editionFree) {
        const std::string stem = editionFree.substr(0, editionFree.size() - 4);
        GeneralA(stem, Frames);
        // The slot is asked for by its file name.
        engine::GeneralAssets& t = engine::GeneralAssetTables();
        const std::string name = EditionName(stem);
        t.byName[name + ".gma"] = std::move(t.byName[name]);
        t.byName.erase(name);
        return t.byName[name + ".gma"].set.get();
    }
    static void EachHex(const std::function<void(world::tmapcell&, int32_t, int32_t)>& f) {
        world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) { f(world::MapCell(x, y), x, y); });
    }
    static void SeeAll(int32_t slowdown) {
        EachHex([&](world::tmapcell& c, int32_t, int32_t) {
            c.fog = 1;
            c.timeField = int16_t(slowdown);
        });
    }
    // The hex whose screen position the shimmer has.
    static world::HexPos HexAt(const Shimmer& s) {
        // Stays at -1, -1 when no hex has exactly this screen position, so callers can only pass
        // shimmers that were placed on a hex.
        world::HexPos found{-1, -1};
        EachHex([&](world::tmapcell&, int32_t x, int32_t y) {
            const world::ScreenPos at = world::HexToScreen(x, y);
            if (at.x == s.x && at.y == s.y) found = {x, y};
        });
        return found;
    }
    std::array<const engine::TPicSet*, 2> lapse{};
    std::array<const engine::TPicSet*, 2> contamination{};
};

// x and y are hex coordinates, turned into screen positions before the comparison; picture is the
// index of the set, 0 or 1.
struct Placed {
    int32_t x, y, picture;
};

TEST_F(Shimmers, TimeLapseScatterMatchesTheGolden) {
    // render/tests/shimmer_scatter_golden.py
    const std::vector<std::vector<Placed>> golden = {
        {{19, 3, 0}, {15, 17, 1}},
        {{17, 4, 0}, {25, 18, 0}},
        {{17, 11, 1}},
        {{5, 3, 1}, {17, 16, 1}},
        {{14, 11, 1}},
        {{20, 12, 0}},
        {{22, 8, 0}},
        {{11, 9, 0}},
        {{6, 6, 0}, {17, 19, 1}},
        {{24, 10, 0}},
        {{17, 11, 1}},
        {{10, 8, 1}},
        {{14, 0, 1}, {9, 14, 0}},
        {{9, 12, 0}},
        {{24, 9, 1}},
        {{18, 10, 0}},
        {{17, 10, 1}},
        {{11, 0, 1}, {16, 14, 0}},
        {{13, 8, 1}},
        {{5, 8, 0}},
        {{6, 10, 1}},
        {{7, 8, 0}},
        {{21, 13, 1}},
        {{15, 5, 1}, {20, 18, 1}},
        {{11, 9, 0}},
        {{15, 6, 0}, {16, 19, 0}},
        {{10, 7, 1}},
        {{10, 9, 0}},
        {{1, 0, 1}, {18, 12, 0}},
        {{7, 8, 1}},
        {{3, 4, 0}, {13, 18, 1}},
        {{18, 7, 1}},
        {{3, 0, 1}, {9, 15, 0}},
        {{14, 3, 0}, {26, 17, 0}},
        {{24, 9, 0}},
        {{15, 8, 1}},
        {{8, 0, 0}, {17, 13, 1}},
        {{12, 5, 0}, {16, 18, 1}},
        {{11, 1, 0}, {11, 14, 1}},
        {{15, 9, 0}},
        {{17, 2, 1}, {17, 15, 0}},
        {{17, 3, 1}, {24, 16, 0}},
        {{3, 1, 1}, {24, 13, 1}},
        {{9, 3, 1}, {12, 17, 0}},
        {{16, 1, 1}, {11, 16, 1}},
        {{14, 8, 1}},
        {{8, 7, 0}},
        {{13, 1, 1}, {16, 15, 0}},
        {{21, 12, 1}},
        {{12, 2, 0}, {19, 17, 0}},
    };
    SeeAll(TimeLapseLevel);
    for (size_t tick = 0; tick < golden.size(); ++tick) {
        size_t kept = 0;
        // Shimmers with a countdown above 0 survive the coming tick and stay at the front of the
        // list, so they are counted before it. Whatever stands behind them afterwards is new.
        for (const Shimmer& s : TimeLapseShimmers()) kept += s.countdown > 0 ? 1 : 0;
        TimeLapseTick();
        const std::vector<Shimmer>& list = TimeLapseShimmers();
        // Has to be an assertion that stops the test: the loop below indexes the list by the
        // golden's length.
        ASSERT_EQ(list.size() - kept, golden[tick].size()) << tick;
        for (size_t i = 0; i < golden[tick].size(); ++i) {
            const Placed& p = golden[tick][i];
            const world::ScreenPos at = world::HexToScreen(p.x, p.y);
            EXPECT_EQ(list[kept + i], (Shimmer{at.x, at.y, uint8_t(p.picture), uint8_t(Frames * 4 - 1)})) << tick;
        }
    }
}

TEST_F(Shimmers, OnlySeenAndQualifyingHexesShimmer) {
    // The left half is seen, the right half never; every hex slowed but row 0.
    EachHex([&](world::tmapcell& c, int32_t x, int32_t y) {
        // Each row starts (y + 1) / 2 columns further right, so the subtraction gives the place
        // within the row. In row 3, columns 2 to 11 are seen and 12 to 21 are not.
        c.fog = x - (y + 1) / 2 < 10 ? 1 : 4;
        // Row 0 lies one below the threshold and the other rows exactly on it, which pins down
        // that the level itself already qualifies.
        c.timeField = y == 0 ? int16_t(TimeLapseLevel - 1) : int16_t(TimeLapseLevel);
    });
    int32_t seen = 0;
    for (int32_t tick = 0; tick < 200; ++tick) {
        TimeLapseTick();
        for (const Shimmer& s : TimeLapseShimmers()) {
            const world::HexPos h = HexAt(s);
            EXPECT_EQ(world::GetHexFog(h.x, h.y), 0);
            EXPECT_NE(h.y, 0);
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
    // Revealed, the unseen half shimmers too.
    world::RevealAll = 2;
    bool unseen = false;
    for (int32_t tick = 0; tick < 200 && !unseen; ++tick) {
        TimeLapseTick();
        for (const Shimmer& s : TimeLapseShimmers()) {
            const world::HexPos h = HexAt(s);
            unseen = unseen || world::GetHexFog(h.x, h.y) != 0;
        }
    }
    EXPECT_TRUE(unseen);
}

TEST_F(Shimmers, TheLinearIndexFollowsRowZerosWidthAndEndsOffTheMap) {
    // Row 3 narrowed to five columns: its sixth sample lies off the map, where a scatter stops.
    world::MapGrid->rowLastColumn[3] = int16_t(world::MapGrid->rowFirstColumn[3] + 4);
    struct Case {
        int32_t n;
        bool onMap;
        int32_t x, y;
    };
    // The index is divided by row 0's width of 20, and the row's own first column is added to the
    // remainder. 45 is row 2, place 5, and row 2 begins at column 1, so x is 6. 65 is row 3, place
    // 5, which is column 7 and past the narrowed end at 6. 400 would be row 20, below the last
    // row.
    const Case cases[] = {
        {0, true, 0, 0},  {19, true, 19, 0}, {20, true, 1, 1},    {45, true, 6, 2},
        {64, true, 6, 3}, {65, false, 0, 0}, {399, true, 29, 19}, {400, false, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t x = -1, y = -1;
        ASSERT_EQ(SampleHex(c.n, x, y), c.onMap) << c.n;
        if (c.onMap) {
            EXPECT_EQ((world::HexPos{x, y}), (world::HexPos{c.x, c.y})) << c.n;
        }
    }
}

TEST_F(Shimmers, ContaminationNeedsASourceAndStaysWithinItsRadius) {
    SeeAll(0);
    for (int32_t tick = 0; tick < 300; ++tick) ContaminationTick();
    EXPECT_TRUE(ContaminationShimmers().empty());
    // Kinds other than 20 and 25 are no source.
    sim::AddDelayedEvent(100, 19, nullptr, {}, 10, 10, 0, -1, -1);
    for (int32_t tick = 0; tick < 300; ++tick) ContaminationTick();
    EXPECT_TRUE(ContaminationShimmers().empty());
    sim::AddDelayedEvent(100, 20, nullptr, {}, 10, 10, 0, -1, -1);
    ASSERT_EQ(ContaminationSourceList().size(), 1u);
    EXPECT_EQ(ContaminationSourceList()[0].radius, 10);
    int32_t placed = 0;
    for (int32_t tick = 0; tick < 2000; ++tick) {
        ContaminationTick();
        for (const Shimmer& s : ContaminationShimmers()) {
            const world::HexPos h = HexAt(s);
            EXPECT_LE(world::SightDistance(h.x - 10, h.y - 10) / 86, 10);
            ++placed;
        }
    }
    EXPECT_GT(placed, 0);
    // Without the source the running ones play out and no new one comes.
    sim::ClearDelayedEvents();
    // Contamination holds a frame for ten ticks, so three frames are over after 30 and one tick
    // more leaves the list empty.
    for (int32_t tick = 0; tick < Frames * 10 + 1; ++tick) ContaminationTick();
    EXPECT_TRUE(ContaminationShimmers().empty());
}

TEST_F(Shimmers, FramesPlayBackwardsFromTheLast) {
    struct Case {
        uint8_t countdown;
        int32_t contaminationFrame, lapseFrame;
    };
    // The frame is countdown / 10 + 1 for contamination and countdown / 4 + 1 for time lapse, in
    // whole numbers. Countdown 29 gives 2 + 1 = 3 and 7 + 1 = 8; countdown 9 gives 1 and 3.
    for (const Case& c :
         {Case{29, 3, 8}, Case{11, 2, 3}, Case{10, 2, 3}, Case{9, 1, 3}, Case{3, 1, 1}, Case{0, 1, 1}}) {
        EXPECT_EQ(ContaminationFrame({0, 0, 0, c.countdown}), c.contaminationFrame) << int(c.countdown);
        EXPECT_EQ(TimeLapseFrame({0, 0, 0, c.countdown}), c.lapseFrame) << int(c.countdown);
    }
    // A new shimmer starts at its picture's last frame and ends at the first.
    SeeAll(TimeLapseLevel);
    TimeLapseTick();
    ASSERT_FALSE(TimeLapseShimmers().empty());
    EXPECT_EQ(TimeLapseFrame(TimeLapseShimmers()[0]), Frames);
    DrawGameOverlays();
    const std::vector<const TRegBackItem*> items = ItemsOf(lapse[TimeLapseShimmers()[0].picture]);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0]->frame, Frames);
}

TEST_F(Shimmers, SavedTimeLapseShimmersComeBackWithTheirCountdowns) {
    SeeAll(TimeLapseLevel);
    for (int32_t tick = 0; tick < 5; ++tick) TimeLapseTick();
    std::vector<Shimmer> saved;
    for (int32_t n = 0; n < TimeLapserCount(); ++n) saved.push_back(GetTimeLapser(n));
    ASSERT_FALSE(saved.empty());
    // The list must be empty before loading, since loading appends and the comparison covers the
    // order as well as the countdowns.
    ClearTimeLapsers();
    for (const Shimmer& s : saved) LoadTimeLapser(s.x, s.y, s.picture, s.countdown);
    EXPECT_EQ(TimeLapseShimmers(), saved);
    // The list holds 300.
    for (int32_t n = 0; n < ShimmerSlots + 5; ++n) LoadTimeLapser(n, n, 0, 1);
    EXPECT_EQ(TimeLapserCount(), ShimmerSlots);
}

}  // namespace
}  // namespace render
