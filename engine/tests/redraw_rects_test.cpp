// The redraw pools, the change lists and the overlay list, on rectangles worked out by hand.
#include "engine/redraw_rects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/layer.h"
#include "platform/scoped_hook.h"

namespace engine {
namespace {

using R = Rectangle;

// The pools and lists under test are program-wide state behind free functions, so rectangles left
// by one test would turn up in the next without a reset on both sides.
class RedrawRects : public ::testing::Test {
protected:
    void SetUp() override { ResetRedrawRects(); }
    void TearDown() override { ResetRedrawRects(); }

    // Reading empties the pool: the rectangles are gone afterwards, so a case can check its ground
    // rectangles once.
    static std::vector<R> PopAllGround() {
        std::vector<R> out;
        for (R r; PopGrRect(r);) out.push_back(r);
        return out;
    }
    // What ChListGet hands out after ChListPrepare.
    static std::vector<R> Presented() {
        ChListPrepare();
        std::vector<R> out;
        for (R r; ChListGet(r);) out.push_back(r);
        return out;
    }
    // The first ChListGet of a run hands out the screen; spend it.
    static void SpendFullPresent() {
        R r;
        ASSERT_TRUE(ChListGet(r));
    }
};

TEST_F(RedrawRects, EdgeCases) {
    platform::ScopedHook view(&SetViewGeometryHook, [] { return ViewGeometry{100, 50, 640, 480}; });
    const struct {
        const char* name;
        std::function<void()> run;
        // The ground pool as PopGrRect hands it out (last added first), or the change list of the current buffer.
        std::vector<R> ground;
        std::vector<R> changes;
    } cases[] = {
        {"full redraw ignores rectangles and the scroll",
         [] {
             AddFullGrRect({0, 0, 640, 480});
             AddGrRect({1, 1, 2, 2});
             ScrollGrRects(10, 0);
             int32_t dx = 5, dy = 5;
             EXPECT_FALSE(GetViewScroll(dx, dy));
             EXPECT_EQ(dx, 0);
             EXPECT_EQ(dy, 0);
             EXPECT_TRUE(GrRectsFull());
         },
         {{0, 0, 640, 480}},
         {}},
        {"after ClearFullRedraw rectangles count again",
         [] {
             // ClearFullRedraw drops the full state but leaves the screen rectangle in the pool,
             // so it comes out after the later one.
             AddFullGrRect({0, 0, 640, 480});
             ClearFullRedraw();
             AddGrRect({1, 1, 2, 2});
             EXPECT_FALSE(GrRectsFull());
         },
         {{1, 1, 2, 2}, {0, 0, 640, 480}},
         {}},
        {"scroll right at (100, 50) adds one strip one pixel wider",
         [] {
             // Ten pixels right exposes 100 to 100 + 10 + 1 = 111 over the whole height, 50 to 50
             // + 480 = 530; dy = 0 adds no strip.
             ScrollGrRects(10, 0);
             int32_t dx = 0, dy = 0;
             EXPECT_TRUE(GetViewScroll(dx, dy));
             EXPECT_EQ(dx, 10);
             EXPECT_EQ(dy, 0);
         },
         {{100, 50, 111, 530}},
         {}},
        {"scroll left and up: strips at the far edges, x first",
         [] { ScrollGrRects(-4, -6); },
         {{100, 50 + 480 - 7, 740, 530}, {100 + 640 - 5, 50, 740, 530}},
         {}},
        {"touching ground rectangles merge",
         [] {
             // Areas 100 + 100 equal the 20 x 10 = 200 of the box around both, so merging adds no
             // pixel to redraw.
             AddGrRect({0, 0, 10, 10});
             AddGrRect({10, 0, 20, 10});
             MergeGrRects({0, 0, 640, 480});
         },
         {{0, 0, 20, 10}},
         {}},
        {"ground rectangles with a gap stay apart (100 + 100 < 300)",
         [] {
             AddGrRect({0, 0, 10, 10});
             AddGrRect({20, 0, 30, 10});
             MergeGrRects({0, 0, 640, 480});
         },
         {{20, 0, 30, 10}, {0, 0, 10, 10}},
         {}},
        {"merging drops what misses the bounds and grows a slot within one pass",
         [] {
             // The first and third do not join by themselves, since 200 is less than their box's
             // 300. The fourth fills the gap: once it has joined one of them, 200 + 100 reaches
             // 300 and the rest follows.
             AddGrRect({0, 0, 10, 10});
             AddGrRect({900, 0, 910, 10});
             AddGrRect({20, 0, 30, 10});
             AddGrRect({10, 0, 20, 10});
             MergeGrRects({0, 0, 640, 480});
         },
         {{0, 0, 30, 10}},
         {}},
        {"PopGrRect hands out the last added first",
         [] {
             AddGrRect({1, 0, 2, 1});
             AddGrRect({2, 0, 3, 1});
             AddGrRect({3, 0, 4, 1});
         },
         {{3, 0, 4, 1}, {2, 0, 3, 1}, {1, 0, 2, 1}},
         {}},
        {"change rectangles merge at 200 >= 199.5",
         [] {
             // The box around both is 21 x 10 = 210, and 0.95 x 210 = 199.5, so a gap of one pixel
             // is merged over.
             AddChangeRect({0, 0, 10, 10});
             AddChangeRect({11, 0, 21, 10});
         },
         {},
         {{0, 0, 21, 10}}},
        {"change rectangles stay apart at 200 < 209",
         [] {
             AddChangeRect({0, 0, 10, 10});
             AddChangeRect({12, 0, 22, 10});
         },
         {},
         {{0, 0, 10, 10}, {12, 0, 22, 10}}},
        {"change rectangles merge at exactly 380 = 0.95 x 400, and stay apart at 380 < 0.95 x 410",
         [] {
             // The first two pairs cover 2 x 190 = 380 of a 40 x 10 box and sit on the limit
             // itself, so a factor rounded slightly above 0.95 would keep them apart. The third
             // pair's box is 41 wide, with a limit of 389.5. The rows lie too far apart to join
             // one another.
             AddChangeRect({0, 0, 19, 10});
             AddChangeRect({21, 0, 40, 10});
             AddChangeRect({0, 20, 19, 30});
             AddChangeRect({21, 20, 40, 30});
             AddChangeRect({0, 40, 19, 50});
             AddChangeRect({22, 40, 41, 50});
         },
         {},
         {{0, 0, 40, 10}, {0, 20, 40, 30}, {0, 40, 19, 50}, {22, 40, 41, 50}}},
        {"a change rectangle of a huge area merges as a small one does: its one long side is the other's",
         [] {
             // Each area is 200000000 x 10000 = 2 x 10^12, far past 32 bits, so the comparison
             // holds only if the areas are computed in a wider type.
             AddChangeRect({-100000000, -10000, 100000000, 0});
             AddChangeRect({-100000000, 0, 100000000, 10000});
         },
         {},
         {{-100000000, -10000, 100000000, 10000}}},
        {"a change rectangle touching the screen's left edge is recorded, one left of it is not",
         [] {
             // A right edge at 0 still meets the screen and is recorded unclipped; -1 lies
             // outside, as does a left edge of 700 on a screen 640 wide.
             AddChangeRect({-10, 5, 0, 8});
             AddChangeRect({-10, 100, -1, 108});
             AddChangeRect({700, 100, 710, 108});
         },
         {},
         {{-10, 5, 0, 8}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRedrawRects();
        ChListReset(640, 480);
        c.run();
        EXPECT_EQ(ChListCurrentChanges(), c.changes);
        EXPECT_EQ(PopAllGround(), c.ground);
        EXPECT_FALSE(HasGrRects());
    }
}

// With two buffers, what changed in one frame is missing from the other buffer and must be copied
// again a frame later, moved by that frame's scroll.
TEST_F(RedrawRects, AChangeIsPresentedInItsFrameAndShiftedInTheNext) {
    ChListReset(640, 480);
    // The first frame of the run copies the whole screen, whatever was listed.
    AddChangeRect({5, 5, 9, 9});
    ChListPrepare();
    R r;
    ASSERT_TRUE(ChListGet(r));
    EXPECT_EQ(r, (R{0, 0, 640, 480}));
    EXPECT_FALSE(ChListGet(r));

    // Two swaps, because after one {5, 5, 9, 9} would still belong to the frame before and be
    // listed again.
    ChListSwapBuffers();
    ChListSwapBuffers();
    AddChangeRect({10, 20, 30, 40});
    EXPECT_EQ(Presented(), (std::vector<R>{{10, 20, 30, 40}}));

    ChListSwapBuffers();
    // This frame's own rectangle comes first and unshifted; {10, 20, 30, 40} from the frame before
    // follows, moved by (3, -2) to {13, 18, 33, 38}.
    ChListSetScroll(3, -2);
    AddChangeRect({600, 400, 610, 410});
    EXPECT_EQ(Presented(), (std::vector<R>{{600, 400, 610, 410}, {13, 18, 33, 38}}));
    int32_t dx = 0, dy = 0;
    EXPECT_TRUE(GetLastBufferScroll(dx, dy));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, -2);

    // Two frames on the rectangle is gone; the scroll of the frame before adds to this frame's.
    ChListSwapBuffers();
    // GetBufferScroll sums both frames, 3 + 1 = 4 and -2 + 1 = -1, while the old rectangle moves
    // by the new (1, 1) alone.
    ChListSetScroll(1, 1);
    EXPECT_TRUE(GetBufferScroll(dx, dy));
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -1);
    EXPECT_EQ(Presented(), (std::vector<R>{{601, 401, 611, 411}}));
    ChListSwapBuffers();
    ChListSwapBuffers();
    EXPECT_EQ(Presented(), std::vector<R>{});
    EXPECT_FALSE(GetBufferScroll(dx, dy));
    EXPECT_FALSE(GetLastBufferScroll(dx, dy));
}

TEST_F(RedrawRects, AFullPoolRaisesAndKeepsItsRectangles) {
    const struct {
        const char* message;
        void (*add)(const R&);
        bool (*pop)(R&);
    } pools[] = {{"out of free gr_rect!", &AddGrRect, &PopGrRect}, {"out of free or_rect!", &AddOrRect, &PopOrRect}};
    for (const auto& p : pools) {
        for (int32_t i = 0; i < RedrawPoolSlots; ++i) p.add({i, 0, i + 1, 1});
        try {
            // Its negative edges match no stored rectangle: had it replaced one before the throw,
            // the countdown below would break.
            p.add({-5, -5, -4, -4});
            ADD_FAILURE() << "no exception";
        } catch (const ERectException& e) {
            EXPECT_EQ(std::string(e.what()), p.message);
        }
        int32_t held = 0;
        R r;
        // last starts one past the stored range, so the first pop must give RedrawPoolSlots - 1
        // and the following ones count down to 0.
        for (R last{RedrawPoolSlots, 0, RedrawPoolSlots + 1, 1}; p.pop(r); ++held) {
            EXPECT_EQ(r.left, last.left - 1);
            last = r;
        }
        EXPECT_EQ(held, RedrawPoolSlots);
    }
}

TEST_F(RedrawRects, OverflowingListsBecomeTheScreenWithoutWritingPastThem) {
    ChListReset(640, 480);
    SpendFullPresent();
    // 600 one-pixel rectangles two pixels apart never merge.
    for (int32_t i = 0; i < 600; ++i)
        AddChangeRect({(i % 300) * 2, (i / 300) * 2, (i % 300) * 2 + 1, (i / 300) * 2 + 1});
    // Two neighbours cover 2 of the 3 pixels of their box, below 0.95 x 3 = 2.85, so they stay
    // apart and outgrow the list, which then turns into a single screen rectangle.
    EXPECT_EQ(ChListCurrentChanges(), (std::vector<R>{{0, 0, 640, 480}}));
    EXPECT_EQ(Presented(), (std::vector<R>{{0, 0, 640, 480}}));
    // The next frame copies the whole screen too, scroll or not.
    ChListSwapBuffers();
    ChListSetScroll(7, 7);
    EXPECT_EQ(Presented(), (std::vector<R>{{0, 0, 640, 480}}));

    // The present list: 400 rectangles now and 400 from the frame before.
    ResetRedrawRects();
    ChListReset(2000, 2000);
    SpendFullPresent();
    for (int32_t i = 0; i < 400; ++i) AddChangeRect({i * 4, 0, i * 4 + 1, 1});
    ChListSwapBuffers();
    for (int32_t i = 0; i < 400; ++i) AddChangeRect({i * 4, 10, i * 4 + 1, 11});
    const std::vector<R> out = Presented();
    ASSERT_FALSE(out.empty());
    // The size and the first entry are fixed; what follows the screen rectangle is left open.
    EXPECT_LE(out.size(), size_t(ChangeListSlots));
    EXPECT_EQ(out.front(), (R{0, 0, 2000, 2000}));
}

TEST_F(RedrawRects, OverlayListClipsHandsOnAndRaisesOnInvertedRectangles) {
    platform::ScopedHook view(&SetViewGeometryHook, [] { return ViewGeometry{0, 0, 100, 80}; });
    ResetRedrawGroups(0, 0);
    SyncRedrawBounds();
    ChListReset(100, 80);
    AddRedrawRect({-5, -5, 10, 10});
    // Cut twice: the 100 x 80 view leaves {90, 70, 100, 80} and the smaller layer below {90, 70,
    // 95, 75}.
    AddRedrawRect({90, 70, 120, 90});
    AddRedrawRect({100, 0, 110, 10});  // outside: ignored
    try {
        // Left 30 beyond right 20 raises, and the two rectangles stored before stay in the list.
        AddRedrawRect({30, 0, 20, 10});
        ADD_FAILURE() << "no exception";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "to by se stavat nemelo, ale klidne to nahrad  exitem...");
    }
    TLayer* layer = create_layer(95, 75, "overlay");
    // A clip of one pixel must not narrow the redraw; RedrawRectGroups leaves the layer with its
    // whole clip.
    set_new_cliper_r(layer, {1, 1, 2, 2});
    RedrawRectGroups(layer);
    EXPECT_EQ(ChListCurrentChanges(), (std::vector<R>{{0, 0, 10, 10}, {90, 70, 95, 75}}));
    EXPECT_TRUE(layer_clip_is_whole(layer));
    // The list was emptied; a full one ignores what comes after.
    ResetRedrawRects();
    ChListReset(100, 80);
    ResetRedrawGroups(100, 80);
    for (int32_t i = 0; i < ChangeListSlots; ++i) AddRedrawRect({0, 0, 50, 40});
    // Dropped without an exception, unlike an addition to a full ground pool.
    AddRedrawRect({60, 60, 70, 70});
    RedrawRectGroups(layer);
    EXPECT_EQ(ChListCurrentChanges(), (std::vector<R>{{0, 0, 50, 40}}));
    free_layer(layer);
}

}  // namespace
}  // namespace engine
