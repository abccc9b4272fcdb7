// Registered pictures, the background register and the line walk: the saved-rectangle table, line rectangles against
// a reference walk in every octant, the save-under round trip, and the palette modes of drawing and comparison.
#include "render/reg_pic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/reg_back.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "world/game_state.h"

namespace render {
namespace {

using core::Rectangle;
using Point = std::pair<int32_t, int32_t>;

class RegTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The colour words in these tests, such as 0xF800 for red and 0x07E0 for green, are in the
        // 5-6-5 layout.
        engine::ScreenIs565 = true;
        engine::ResetLayerUnit();
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ExtraOptions.fill(1);
        world::ViewOrigin = {};
    }
    void TearDown() override {
        // The sets go first and the layers next, while the units they belong to are still as the
        // test left them; the units are reset after that.
        sets_.clear();
        for (engine::TLayer*& l : layers_) engine::free_layer(l);
        engine::ResetRedrawRects();
        engine::ResetPicSetUnit();
        engine::ResetLayerUnit();
        engine::ExtraOptions.fill(1);
        world::ViewOrigin = {};
        engine::ScreenIs565 = false;
    }

    // The fixture keeps the layer and frees it in TearDown, so a test must not free it itself.
    engine::TLayer* Layer(int32_t w, int32_t h) {
        return layers_.emplace_back(engine::create_layer_zbuffer(w, h, "test"));
    }
    static uint16_t& Px(engine::TLayer* l, int32_t x, int32_t y) { return l->pixels[y * (l->pitch / 2) + x]; }
    static void Noise(engine::TLayer* l, uint32_t seed) {
        // The generator's sequence is fixed by the C++ standard, so a seed gives the same picture
        // on each run and platform.
        std::mt19937 rng(seed);
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) Px(l, x, y) = uint16_t(rng());
    }
    static std::vector<uint16_t> Pixels(engine::TLayer* l) {
        std::vector<uint16_t> out;
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) out.push_back(Px(l, x, y));
        return out;
    }

    // A one-frame set of w x h opaque pixels: 'A' of colour `word`, 'X'/'Z' of palette index `index`, 'S' shadow.
    engine::TPicSet* Set(const std::string& name, char letter, uint16_t w, uint16_t h, uint16_t word = 0x1234,
                         uint8_t index = 7) {
        engine::FramePicture pic(w, h);
        for (engine::FramePixel& p : pic.pixels) {
            p.opaque = true;
            p.index = index;
            p.word = word;
            p.level = 8;  // opaque
            p.height = 0;
        }
        // The file has to be in the memory pack before the TPicSet is made, because the set is
        // given just a name to load by. The frame is encoded for the letter, so one source picture
        // serves the four kinds.
        pack_.files[name] = fixtures::SetFile(letter, {{w, h, 0, 0, {}, engine::EncodeFrame(letter, pic)}});
        return sets_.emplace_back(std::make_unique<engine::TPicSet>(name)).get();
    }

    fixtures::MemoryPack pack_;
    std::vector<std::unique_ptr<engine::TPicSet>> sets_;
    std::vector<engine::TLayer*> layers_;
};

// --- the saved-rectangle table ---

TEST_F(RegTest, AddRectMergesWorthwhileUnionsAndRefusesPastTheLimit) {
    struct Case {
        const char* what;
        std::vector<Rectangle> before;
        Rectangle added;
        bool taken;
        // The table in order. A merge widens the older entry in place and is not followed by a
        // second round: in the fourth case {0, 0, 14, 10} then overlaps {12, 0, 22, 10}, yet both
        // stay.
        std::vector<Rectangle> after;
    };
    // Two rectangles merge when their union is no larger than their areas added. The first bars
    // cover 80 + 80 = 160 and their union 22 * 5 = 110, so they merge; the squares side by side
    // have 200 on both sides and still merge; the distant bars would need 210 * 94 = 19740 for 160
    // and stay apart.
    const Case cases[] = {
        {"overlapping bars share one", {{10, 10, 30, 14}}, {12, 11, 32, 15}, true, {{10, 10, 32, 15}}},
        {"areas exactly the union's merge", {{0, 0, 10, 10}}, {10, 0, 20, 10}, true, {{0, 0, 20, 10}}},
        {"distant bars keep apart",
         {{10, 10, 30, 14}},
         {200, 100, 220, 104},
         true,
         {{10, 10, 30, 14}, {200, 100, 220, 104}}},
        {"the first worth merging wins",
         {{0, 0, 10, 10}, {12, 0, 22, 10}},
         {8, 0, 14, 10},
         true,
         {{0, 0, 14, 10}, {12, 0, 22, 10}}},
        {"clipped to the view", {}, {-5, -5, 5, 5}, true, {{0, 0, 5, 5}}},
        {"outside the view", {}, {400, 10, 410, 20}, false, {}},
        {"touching the view edge only", {}, {320, 0, 330, 10}, false, {}},
    };
    engine::TLayer* view = Layer(320, 200);
    for (const Case& c : cases) {
        // A new register for each case, so that no saved rectangle carries over.
        TRegBack back;
        back.SetLayer(view);
        for (const Rectangle& r : c.before) ASSERT_TRUE(back.AddRect(r)) << c.what;
        EXPECT_EQ(back.AddRect(c.added), c.taken) << c.what;
        std::vector<Rectangle> saved;
        for (int32_t i = 0; i < back.RectCount(); ++i) saved.push_back(back.SavedRect(i));
        EXPECT_EQ(saved, c.after) << c.what;
        Rectangle bounds = core::UnsetRect;
        for (const Rectangle& r : c.after) bounds = core::RectUnion(bounds, r);
        EXPECT_EQ(back.SavedBounds(), bounds) << c.what;
    }
}

TEST_F(RegTest, TheThousandAndFirstUnmergeableRectangleLeavesItsItemUndrawn) {
    engine::TLayer* view = Layer(640, 480);
    Noise(view, 1);
    engine::TPicSet* bar = Set("bar.gma", 'A', 4, 2, 0xF800);
    TRegBack back;
    back.SetLayer(view);
    // 1000 single pixels far enough apart that no two merge.
    for (int32_t i = 0; i < 1000; ++i) {
        TRegBackItem* item = back.NewItem();
        // A line with equal ends is one pixel. Neighbours are 16 apart, so a union covers 17
        // pixels against 2 for the pair and is not worth merging. The last pixel is at row 384,
        // inside the view.
        item->SetLine((i % 40) * 16, (i / 40) * 16, (i % 40) * 16, (i / 40) * 16, 0x07E0);
        back.Add(item);
    }
    ASSERT_EQ(back.RectCount(), 1000);
    TRegBackItem* item = back.NewItem();
    // Row 450 is well below the grid, so this picture can merge with none of the 1000 and would
    // need an entry of its own.
    item->SetPic(300, 450, 1, bar, nullptr);
    back.Add(item);
    EXPECT_EQ(back.RectCount(), 1000);
    // The refused item is not listed either: drawing it with no saved background would leave
    // pixels that a restore cannot take back.
    EXPECT_EQ(back.Items().size(), 1000u);
    const uint16_t before = Px(view, 300, 450);
    back.DrawItems();
    EXPECT_EQ(Px(view, 300, 450), before);
    EXPECT_EQ(Px(view, 16, 16), 0x07E0);

    // At the limit a rectangle worth merging is still taken; one that merges with none is not.
    EXPECT_TRUE(back.AddRect({0, 0, 1, 1}));
    // 25 pixels here plus 1 for the nearest saved pixel make 26, while their union {0, 0, 10, 10}
    // covers 100, so it would need a new entry.
    EXPECT_FALSE(back.AddRect({5, 5, 10, 10}));
}

TEST_F(RegTest, ItemsOutsideTheViewCostNothingAndPoolsRecycle) {
    engine::TLayer* view = Layer(100, 100);
    engine::TPicSet* bar = Set("bar.gma", 'A', 4, 2);
    TRegBack back;
    back.SetLayer(view);
    TRegBackItem* item = back.NewItem();
    // The view is 100 wide, so a picture at column 150 has no pixel inside.
    item->SetPic(150, 10, 1, bar, nullptr);
    back.Add(item);
    EXPECT_EQ(back.RectCount(), 0);
    EXPECT_TRUE(back.Items().empty());
    // The refused item went back to the pool and comes out again, reset.
    TRegBackItem* again = back.NewItem();
    EXPECT_EQ(again, item);
    EXPECT_EQ(again->kind, BackNone);
    EXPECT_EQ(again->rect, core::NoneRect);
    // Created counts items made, not items handed out: the second NewItem reused the first one.
    EXPECT_EQ(back.Created(), 1);
    // This item was not added, so the register's list does not hold it and it is returned by hand.
    back.FreeItem(again);
}

TEST_F(RegTest, ANewLayerSizeMakesANewBackupAndForgetsTheSavedRectangles) {
    engine::TLayer* small = Layer(100, 80);
    engine::TLayer* big = Layer(200, 100);
    TRegBack back;
    back.SetLayer(small);
    ASSERT_TRUE(back.AddRect({0, 0, 10, 10}));
    back.SetLayer(small);
    // Setting a layer of the same size keeps the saved rectangles; the change of size below is
    // what drops them.
    EXPECT_EQ(back.RectCount(), 1);
    back.SetLayer(big);
    EXPECT_EQ(back.RectCount(), 0);
    EXPECT_TRUE(core::IsUnsetRect(back.SavedBounds()));
    EXPECT_EQ(back.BackupLayer()->width, 200);
    EXPECT_EQ(back.BackupLayer()->height, 100);
    EXPECT_EQ(back.ViewRect(), (Rectangle{0, 0, 200, 100}));
}

// --- the line walk ---

// Integer walk written apart from the one under test: the start is the end with the smaller major coordinate, and
// the minor offset at step i is i * minor / major rounded to nearest with halves down.
std::vector<Point> ReferenceLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // An exact diagonal is not steep: with equal lengths, x is the major axis.
    const bool steep = std::abs(x2 - x1) < std::abs(y2 - y1);
    if (steep ? y1 > y2 : x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t major = steep ? y2 - y1 : x2 - x1;
    const int64_t minor = steep ? x2 - x1 : y2 - y1;
    std::vector<Point> out;
    // Both ends belong to the line, so it has major + 1 points, and a line of zero length gives
    // its one point.
    for (int64_t i = 0; i <= major; ++i) {
        int64_t off = 0;
        if (major > 0) {
            const int64_t num = 2 * i * std::abs(minor) - major;
            const int64_t den = 2 * major;
            // The quotient is rounded up, which makes the whole formula round to nearest with
            // halves down. For major 4 and minor 2, steps 0 to 4 give offsets 0, 0, 1, 1, 2: the
            // exact halves 0.5 and 1.5 fall to 0 and 1. A negative numerator needs its own branch
            // because integer division cuts toward zero.
            off = num >= 0 ? (num + den - 1) / den : -((-num) / den);
        }
        // The sign is put on after rounding, so a falling line mirrors a rising one and halves go
        // toward the start in both.
        if (minor < 0) off = -off;
        const int32_t a = int32_t((steep ? y1 : x1) + i);
        const int32_t b = int32_t((steep ? x1 : y1) + off);
        out.push_back(steep ? Point{b, a} : Point{a, b});
    }
    return out;
}

TEST_F(RegTest, LineRectanglesStaySmallAndCoverExactlyTheWalkedPixels) {
    const Rectangle clip{0, 0, 400, 300};
    const Point centre{200, 150};
    // Every octant, the axes and diagonals, both directions, and a line partly outside the clip.
    std::vector<std::pair<Point, Point>> lines;
    // The offsets keep both ends inside the clip: the farthest, 170 and 140, reach column 370 and
    // row 290. The last, (0, 0), is the line of a single pixel.
    for (Point d : std::vector<Point>{{170, 37},
                                      {37, 140},
                                      {-37, 140},
                                      {-170, 37},
                                      {-170, -37},
                                      {-37, -140},
                                      {37, -140},
                                      {170, -37},
                                      {120, 0},
                                      {0, 120},
                                      {100, 100},
                                      {-100, 100},
                                      {0, 0}})
        lines.push_back({centre, {centre.first + d.first, centre.second + d.second}});
    lines.push_back({{-50, -20}, {330, 290}});

    engine::TLayer* layer = Layer(400, 300);
    for (auto [from, to] : lines) {
        SCOPED_TRACE(::testing::Message()
                     << from.first << "," << from.second << " -> " << to.first << "," << to.second);
        std::set<Point> reference;
        // The reference is clipped point by point and not by moving the ends, so the walk under
        // test must keep the unclipped line's steps when part of it lies outside.
        for (Point p : ReferenceLine(from.first, from.second, to.first, to.second))
            if (core::PointInRect(p.first, p.second, clip)) reference.insert(p);

        std::vector<Rectangle> rects;
        // With a null layer the walk draws nothing and passes its rectangles to the callback;
        // further down the same line is drawn with a layer and no callback.
        EXPECT_TRUE(BresenhamLine(
            nullptr, from.first, from.second, to.first, to.second,
            [&](const Rectangle& r) {
                rects.push_back(r);
                return true;
            },
            false, clip, 0));
        std::set<Point> covered;
        for (const Rectangle& r : rects) {
            // The limit is an area of 400 pixels, as in a 20 x 20 square on a diagonal; a flat
            // line may have longer and thinner rectangles.
            EXPECT_LE(core::RectArea(r), 400);
            // Each rectangle is exactly the box of the walked pixels inside it.
            Rectangle box = core::UnsetRect;
            for (Point p : reference)
                if (core::PointInRect(p.first, p.second, r)) {
                    core::ExtendRectToCell(box, p.first, p.second);
                    covered.insert(p);
                }
            // Equality checks two things at once: a rectangle without line pixels would leave the
            // box unset, and a loose one would be larger than its box.
            EXPECT_EQ(box, r);
        }
        // Together the rectangles must reach the whole clipped line, since a pixel left out would
        // not be saved before drawing.
        EXPECT_EQ(covered, reference);
        // A long slanted line takes several small rectangles, far less than its bounding box.
        const Rectangle whole = core::RectUnion(Rectangle{from.first, from.second, from.first + 1, from.second + 1},
                                                Rectangle{to.first, to.second, to.first + 1, to.second + 1});
        // Level, upright and single-pixel lines are left out, as their bounding box is already as
        // small as the rectangles can be.
        if (whole.right - whole.left > 30 && whole.bottom - whole.top > 30) {
            int64_t area = 0;
            for (const Rectangle& r : rects) area += core::RectArea(r);
            EXPECT_GT(rects.size(), 2u);
            // For the offset (170, 37) the bounding box is 171 * 38 = 6498 pixels, so the
            // rectangles must stay below 3249 in all.
            EXPECT_LT(area * 2, core::RectArea(whole));
        }

        // Drawn, the walk colours exactly those pixels.
        engine::fill_layer_rect(clip, layer, 0);
        EXPECT_TRUE(BresenhamLine(layer, from.first, from.second, to.first, to.second, nullptr, false, clip, 0xFFFF));
        std::set<Point> drawn;
        // The whole layer is scanned, so a pixel coloured off the line fails the test just as a
        // missing one does.
        for (int32_t y = 0; y < 300; ++y)
            for (int32_t x = 0; x < 400; ++x)
                if (Px(layer, x, y) == 0xFFFF) drawn.insert({x, y});
        EXPECT_EQ(drawn, reference);
    }
}

TEST_F(RegTest, RefusedLineRectanglesAreOfferedAgainAndFailTheWalk) {
    const Rectangle clip{0, 0, 400, 300};
    int32_t offers = 0;
    int32_t accepted = 0;
    std::vector<Rectangle> taken;
    const bool result = BresenhamLine(
        nullptr, 0, 0, 100, 100,
        [&](const Rectangle& r) {
            ++offers;
            // The first offer (20 x 20) is refused; the gathered rectangle comes again at the next point, grown.
            if (offers == 1) return false;
            ++accepted;
            taken.push_back(r);
            return true;
        },
        false, clip, 0);
    // One refusal is enough for the walk to return false, even though the later offers are
    // accepted.
    EXPECT_FALSE(result);
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken.front().left, 0);
    // At the first offer the rectangle covered 0 to 20 on both axes. It was kept after the
    // refusal, took in the point (20, 20) and came again as 21 x 21, so no pixel of the line was
    // lost.
    EXPECT_EQ(taken.front(), (Rectangle{0, 0, 21, 21}));

    // Here the flag after the callback is true. The six points make a 6 x 6 rectangle, too small
    // to be offered on the way, and with the flag set the remainder is not offered at the end
    // either.
    int32_t flushes = 0;
    BresenhamLine(
        nullptr, 0, 0, 5, 5,
        [&](const Rectangle&) {
            ++flushes;
            return true;
        },
        true, clip, 0);
    EXPECT_EQ(flushes, 0);
}

// --- save-under ---

TEST_F(RegTest, RestoringTheBackgroundGivesTheFirstLayerBackAlsoAfterAScroll) {
    engine::TPicSet* bar = Set("bar.gma", 'A', 20, 4, 0xF800);
    engine::TPicSet* fogged = Set("z.gmz", 'Z', 6, 6, 0, 9);
    std::array<uint16_t, 512> palette{};
    // The entry for index 9, the one that the 'Z' picture's pixels use.
    palette[9] = 0x07E0;
    for (Point scroll : std::vector<Point>{{0, 0}, {8, -2}}) {
        engine::ResetRedrawRects();
        engine::SetViewGeometryHook([] { return engine::ViewGeometry{0, 0, 160, 120}; });
        engine::ChListReset(160, 120);
        engine::TLayer* view = Layer(160, 120);
        // Noise instead of a flat colour, so that a background put back at the wrong place would
        // show.
        Noise(view, 7);
        const std::vector<uint16_t> first = Pixels(view);

        TRegBack back;
        back.SetLayer(view);
        auto add = [&](auto set) {
            TRegBackItem* item = back.NewItem();
            set(*item);
            back.Add(item);
        };
        add([&](TRegBackItem& i) { i.SetPic(10, 10, 1, bar, nullptr); });
        add([&](TRegBackItem& i) { i.SetPic(150, 118, 1, bar, nullptr); });  // across the corner
        add([&](TRegBackItem& i) { i.SetPicZ(40, 60, 1, fogged, palette.data(), 200); });
        // Both ends lie outside the 160 pixels of width, so the line is cut on the left and on the
        // right.
        add([&](TRegBackItem& i) { i.SetLine(-10, 100, 170, 20, 0xFFFF); });
        // Saving comes after the items are added, when their rectangles are known, and before they
        // are drawn; the other way round the backup would hold the drawn pixels.
        back.SaveBackground();
        back.DrawItems();
        ASSERT_NE(Pixels(view), first);
        EXPECT_EQ(Px(view, 12, 11), 0xF800);

        engine::ClearFullRedraw();
        if (scroll != Point{0, 0}) engine::ScrollGrRects(scroll.first, scroll.second);
        engine::ChListSwapBuffers();
        back.RestoreBackground();
        // The layer's own pixels are expected at their old places even with a scroll; what moves
        // is the rectangles reported to the change list.
        EXPECT_EQ(Pixels(view), first);
        // The change list gets the saved rectangles moved by the scroll.
        const std::vector<Rectangle> changes = engine::ChListCurrentChanges();
        for (int32_t i = 0; i < back.RectCount(); ++i) {
            Rectangle moved = core::ShiftRectTo(back.SavedRect(i), scroll.first, scroll.second);
            EXPECT_NE(std::find(changes.begin(), changes.end(), moved), changes.end()) << i;
        }
        back.Clear();
        EXPECT_EQ(back.RectCount(), 0);
        EXPECT_TRUE(back.Items().empty());
        engine::SetViewGeometryHook(nullptr);
    }
}

// --- registered pictures ---

TEST_F(RegTest, PaletteModesChooseTheFogHalfTheZeroPaletteOrSkipTheItem) {
    engine::TPicSet* indexed = Set("x.gmx", 'X', 2, 2, 0, 5);
    engine::TPicSet* own = Set("a.gma", 'A', 2, 2, 0x1111);
    engine::TPicSet* shadow = Set("s.gms", 'S', 2, 2);
    std::array<uint16_t, 512> palette{};
    palette[5] = 0xAAAA;
    // The palette's second half, from entry 256, is what PaletteFog reads; index 5 has a different
    // colour in each half to show which was used.
    palette[256 + 5] = 0x5555;
    const uint16_t background = 0x7777;

    struct Case {
        engine::TPicSet* set;
        bool withPalette;
        uint8_t mode;
        bool drawn;
        uint16_t colour;  // when drawn and known
    };
    // The set with a palette can change colour, so it is drawn in all three modes. The 'A' and 'S'
    // sets have no palette here to switch, so the fog and zero modes skip them and the background
    // must stay.
    const Case cases[] = {
        {indexed, true, PaletteOwn, true, 0xAAAA},  {indexed, true, PaletteFog, true, 0x5555},
        {indexed, true, PaletteZero, true, 0x0000}, {own, false, PaletteOwn, true, 0x1111},
        {own, false, PaletteFog, false, 0},         {own, false, PaletteZero, false, 0},
        {shadow, false, PaletteOwn, true, 0},       {shadow, false, PaletteFog, false, 0},
        {shadow, false, PaletteZero, false, 0},
    };
    world::ViewOrigin.x = 100;
    world::ViewOrigin.y = 50;
    engine::TLayer* layer = Layer(20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.set->TypeLetter() << " palette " << c.withPalette << " mode " << int(c.mode));
        // The background is not zero, so the zero palette's colour and the change made by a shadow
        // can both be told from it.
        engine::fill_layer_rect({0, 0, 20, 20}, layer, background);
        TRegPic pic("case");
        pic.AddItem(103, 54, c.withPalette ? palette.data() : nullptr, 1, c.set, -1);
        pic.paletteMode = c.mode;
        pic.Draw(layer);
        // Drawn at its map position minus the view origin.
        if (!c.drawn)
            EXPECT_EQ(Px(layer, 3, 4), background);
        else if (c.set == shadow)
            EXPECT_NE(Px(layer, 3, 4), background);
        else
            EXPECT_EQ(Px(layer, 3, 4), c.colour);
        // The picture covers columns 3 and 4, so column 5 is the first beyond it and must be
        // untouched.
        EXPECT_EQ(Px(layer, 5, 4), background);
    }
}

TEST_F(RegTest, SameAsComparesCountsModesAndItemsButSkipsAPairsWhenAsked) {
    engine::TPicSet* own = Set("a.gma", 'A', 2, 2);
    engine::TPicSet* body = Set("z.gmz", 'Z', 2, 2);
    std::array<uint16_t, 512> palette{};
    // `ax` moves the 'A' item alone and `frame` changes the 'Z' item alone, so a mismatch can be
    // laid to one of them.
    auto make = [&](int32_t ax, uint16_t frame) {
        auto pic = std::make_unique<TRegPic>("p");
        pic->AddItem(10, 10, palette.data(), frame, body, 40);
        pic->AddItem(ax, 10, nullptr, 1, own, 41);
        return pic;
    };
    auto a = make(12, 1);
    EXPECT_FALSE(a->SameAs(nullptr));
    // Two separate objects with equal contents: the comparison does not go by identity.
    EXPECT_TRUE(a->SameAs(make(12, 1).get()));
    EXPECT_FALSE(a->SameAs(make(13, 1).get()));
    EXPECT_FALSE(a->SameAs(make(12, 0).get()));
    // Each change touches one thing on an otherwise equal picture: the palette mode, the z count,
    // the extra passes, or the number of items.
    for (auto change : std::vector<void (*)(TRegPic&)>{
             [](TRegPic& p) { p.paletteMode = PaletteFog; }, [](TRegPic& p) { p.zCount = true; },
             [](TRegPic& p) { p.extraPasses = 2; }, [](TRegPic& p) { p.Clear(); }}) {
        auto b = make(12, 1);
        change(*b);
        EXPECT_FALSE(a->SameAs(b.get()));
    }
    a->skipA = true;
    // With skipA set on the left picture alone, the 'A' item's move from 12 to 13 no longer
    // counts; the line below shows that the 'Z' frame still does.
    EXPECT_TRUE(a->SameAs(make(13, 1).get()));
    EXPECT_FALSE(a->SameAs(make(12, 0).get()));
}

TEST_F(RegTest, BoundsShadowsAndTheLog) {
    engine::TPicSet* own = Set("a.gma", 'A', 4, 3);
    engine::TPicSet* shadow = Set("s.gms", 'S', 6, 2);
    // Counted beforehand, since the log is shared and the checks need only the difference.
    const size_t logged = RegPicLog().Objects().size();
    {
        TRegPic pic(std::string(150, 'n'));
        EXPECT_EQ(pic.Name().size(), 100u);
        EXPECT_EQ(RegPicLog().Objects().size(), logged + 1);
        EXPECT_TRUE(core::IsUnsetRect(pic.DirtyRect()));
        world::CurrentTick = 77;
        pic.AddItem(10, 20, nullptr, 1, own, 0);
        pic.AddItem(30, 40, nullptr, 1, shadow, 0);
        // A null set adds no item, so the count stays at two and the bounds are not pulled to (0,
        // 0).
        pic.AddItem(0, 0, nullptr, 1, nullptr, 0);
        ASSERT_EQ(pic.Items().size(), 2u);
        // The union of the 4 x 3 picture at (10, 20) and the 6 x 2 shadow at (30, 40).
        EXPECT_EQ(pic.DirtyRect(), (Rectangle{10, 20, 36, 42}));
        EXPECT_EQ(pic.tickStamp, 77);
        pic.skipA = true;
        // Setting skipA does not change the stored bounds by itself; they are worked out anew
        // here, and the 'A' item drops out of them.
        pic.ComputeBounds();
        EXPECT_EQ(pic.bounds, (Rectangle{30, 40, 36, 42}));

        // The previous picture's bounds join the dirty rectangle.
        TRegPic next("next");
        // Takes over {30, 40, 36, 42}, the bounds without the 'A' item. Joined with the new
        // picture's {50, 50, 54, 53} they give the dirty rectangle expected below.
        StoreRegPicBounds(next, pic);
        next.AddItem(50, 50, nullptr, 1, own, 0);
        EXPECT_EQ(next.DirtyRect(), (Rectangle{30, 40, 54, 53}));

        // With shadows switched off, AddItem leaves the 'S' item out of the list, so of the two
        // added below the 'A' item alone remains.
        engine::ExtraOptions[engine::EoShadows] = 0;
        pic.Clear();
        EXPECT_TRUE(pic.redraw);
        EXPECT_FALSE(pic.skipA);
        pic.AddItem(30, 40, nullptr, 1, shadow, 0);
        pic.AddItem(10, 20, nullptr, 1, own, 0);
        ASSERT_EQ(pic.Items().size(), 1u);
        EXPECT_EQ(pic.Items()[0]->type, 'A');
    }
    // Both pictures ended with the block, and their destructors took them out of the log.
    EXPECT_EQ(RegPicLog().Objects().size(), logged);
    // The fixture does not reset the tick, so the test does it itself.
    world::CurrentTick = 0;
}

}  // namespace
}  // namespace render
