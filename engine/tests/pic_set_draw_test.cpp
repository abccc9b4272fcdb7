// Frames of picture sets drawn onto layers: every operation against the blitter it stands for, and damaged set files
// drawn at random positions, which must stay inside the layer's clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/blit_depth.h"
#include "engine/blit_direct.h"
#include "engine/blit_palette.h"
#include "engine/blit_shadow.h"
#include "engine/frame_encode.h"
#include "engine/pic_exception.h"
#include "engine/pic_set.h"
#include "engine/tests/frame_fixture.h"
#include "tests/fixtures/layer_fixture.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"

namespace engine {
namespace {

using namespace testing;
using fixtures::FormatName;
using fixtures::LayerTest;
using fixtures::MemoryPack;
using fixtures::SetFile;
using fixtures::SetFrame;
using fixtures::U16;
using Bytes = std::vector<uint8_t>;

// The type letters that the tests loop over. The drawing table names blitters for A, E, S, X and Z
// only, so for C, M, Q and T its rows expect untouched layers.
constexpr std::string_view Letters = "ACEMQSTXZ";

// Valid data of any letter; 'T' pictures show pixels of their own area.
Bytes ValidData(char letter, uint16_t w, uint16_t h, Rng& rng) {
    if (letter != 'T') return RandomFrameData(letter, w, h, ScreenIs565, rng);
    FramePicture picture(w, h);
    for (FramePixel& p : picture.pixels) {
        p.opaque = Chance(rng, 70);
        // The word of a 'T' pixel is an index into the picture's own area, so it must stay below w
        // * h: 0 to 11 for a 4 x 3 picture.
        if (p.opaque) p.word = uint16_t(Pick(rng, 0, uint32_t(w) * h - 1));
    }
    return EncodeFrame('T', picture);
}

class PicSetDrawTest : public LayerTest {
protected:
    // ZFrameMode and WaterTintColor are globals that outlive a test, so the drawing state is reset
    // both before and after each one. The tint is set after the resets, so that they cannot
    // replace it.
    void SetUp() override {
        LayerTest::SetUp();
        ResetPicSetUnit();
        ResetDepthBlitState();
        WaterTintColor = 0x4A69;
    }
    void TearDown() override {
        ResetDepthBlitState();
        ResetPicSetUnit();
        LayerTest::TearDown();
    }

    // Every word of both planes, row padding included, from the seed: small depths, some with the mark bits.
    static void Fill(TLayer* l, uint32_t seed) {
        // The pitch is in bytes and the planes hold 16-bit words, hence the division by 2. Both
        // planes come from one generator in a fixed order, so two layers of equal pitch and height
        // filled from the same seed are identical. Depths of 0 to 90 lie on both sides of the 40
        // that the drawing table uses.
        Rng rng(seed);
        size_t words = size_t(l->pitch / 2) * l->height;
        for (size_t i = 0; i < words; ++i) l->pixels[i] = RandomPixel(rng, ScreenIs565);
        for (size_t i = 0; i < words; ++i)
            LayerZPlane(*l)[i] = uint16_t(Pick(rng, 0, 90) | (Chance(rng, 25) ? 0xC000 : 0));
    }

    // Tests put a set file here under a name and then construct a TPicSet with that name, so the
    // entry has to be stored first.
    MemoryPack pack_;
};

// What a row of the drawing table hands to the drawing through the frame and to its blitter.
struct Target {
    // The side that draws through the frame passes no data and leaves it null; place is filled in
    // later, for the direct blitter alone.
    Target(TLayer* l, int32_t atX, int32_t atY, const uint16_t* p, const uint8_t* d = nullptr)
        : layer(l), x(atX), y(atY), palette(p), data(d) {}

    TLayer* layer;
    int32_t x, y;
    const uint16_t* palette;
    const uint8_t* data;
    BlitPlacement place;
    int32_t shown = -1, hidden = -1;

    uint16_t* px() const { return layer->pixels; }
    int32_t pitch() const { return layer->pitch; }
    int32_t z() const { return layer->zOffset; }
    FloatingView view() const { return {layer->originX, layer->originY, layer->width, layer->height}; }
};

using Operation = std::function<void(const TPic&, Target&)>;
using Blitter = std::function<void(Target&)>;

// One operation and the result expected of it. A letter missing from drawn is an expectation too:
// the operation must then leave both planes as they were.
struct TableRow {
    const char* name;
    bool floating;
    bool zFrameMode;  // on while the frame draws
    Operation draw;
    std::map<char, Blitter> drawn;  // the letters that draw, and how; the others draw nothing
    bool counted = false;           // gives the counts of shown and hidden pixels
};

template <class F565, class F555>
auto ByFormat(F565 a, F555 b) {
    // Chosen when the call is made, so the blitter follows the current pixel format. The two
    // arguments need a common type for the conditional; here they are pairs of routines with
    // matching parameters.
    return ScreenIs565 ? a : b;
}

std::vector<TableRow> DrawingTable() {
    // Blitters shared by several rows.
    auto aZ = [](Target& t) { ByFormat(blit_a_z_565, blit_a_z_555)(t.data, t.px(), t.pitch(), t.z(), t.place, 40); };
    auto aZfix = [](Target& t) {
        ByFormat(blit_a_zfix_565, blit_a_zfix_555)(t.data, t.px(), t.pitch(), t.z(), t.place, 40);
    };
    auto sZ = [](Target& t) { ByFormat(blit_s_z_565, blit_s_z_555)(t.data, t.px(), t.pitch(), t.z(), t.place, 40); };
    // The floating blitters also take the view, because a floating layer's rows and columns start
    // at its origin and wrap round.
    auto sZFloat = [](Target& t) { blit_s_z_float(t.data, t.px(), t.pitch(), t.z(), t.place, 40, t.view()); };
    auto zFloat = [](Target& t) { blit_z_float(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40, t.view()); };
    auto x = [](Target& t) { blit_x(t.data, t.px(), t.pitch(), t.palette, t.place); };
    auto z = [](Target& t) { blit_z(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40); };
    auto zTest = [](Target& t) { blit_z_test(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40); };
    auto zMark = [](Target& t) { blit_z_mark(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40); };
    // The depth is captured by value, since the returned function is kept in the table after this
    // call has ended. A negative depth selects other routines but is drawn at its absolute value,
    // so the blitters above get 40 for -40 as well.
    auto drawZ = [](int32_t depth) {
        return [depth](const TPic& f, Target& t) { f.DrawZ(t.layer, t.x, t.y, t.palette, depth); };
    };
    // The mode picks the routine: 1 to 3 each have their own, while 0 and 4 are the values on
    // either side and must draw nothing.
    auto dither = [](int32_t mode) {
        return [mode](const TPic& f, Target& t) { f.DrawZDither(t.layer, t.x, t.y, t.palette, 40, 7, mode); };
    };
    using Dither = void (*)(const uint8_t*, uint16_t*, int32_t, int32_t, const uint16_t*, const BlitPlacement&,
                            uint16_t, uint16_t);
    auto ditherBlit = [](Dither routine) {
        return [routine](Target& t) { routine(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40, 7); };
    };

    // For DrawZ on a plain layer, the depth's sign and the Z frame mode choose the blitter. 'Z'
    // uses blit_z at 40, blit_z_mark at 40 in the mode, and blit_z_test at -40 with or without it.
    // 'A' changes with the sign only, and 'S' and 'X' with neither. On a floating layer only 'S'
    // and 'Z' draw, and the sign makes no difference.
    return {
        {"Draw",
         false,
         false,
         [](const TPic& f, Target& t) { f.Draw(t.layer, t.x, t.y, t.palette); },
         {{'A', [](Target& t) { ByFormat(blit_a_565, blit_a_555)(t.data, t.px(), t.pitch(), t.place); }},
          {'E', [](Target& t) { ByFormat(blit_e_565, blit_e_555)(t.data, t.px(), t.pitch(), t.palette, t.place); }},
          {'S', [](Target& t) { ByFormat(blit_s_565, blit_s_555)(t.data, t.px(), t.pitch(), t.place); }},
          {'X', x}}},
        {"DrawZ floating", true, false, drawZ(40), {{'S', sZFloat}, {'Z', zFloat}}},
        {"DrawZ floating below 0", true, false, drawZ(-40), {{'S', sZFloat}, {'Z', zFloat}}},
        {"DrawZ", false, false, drawZ(40), {{'A', aZ}, {'S', sZ}, {'X', x}, {'Z', z}}},
        {"DrawZ below 0", false, false, drawZ(-40), {{'A', aZfix}, {'S', sZ}, {'X', x}, {'Z', zTest}}},
        {"DrawZ in Z frame mode", false, true, drawZ(40), {{'A', aZ}, {'S', sZ}, {'X', x}, {'Z', zMark}}},
        {"DrawZ below 0 in Z frame mode", false, true, drawZ(-40), {{'A', aZfix}, {'S', sZ}, {'X', x}, {'Z', zTest}}},
        {"DrawZFloating",
         true,
         true,
         [](const TPic& f, Target& t) { f.DrawZFloating(t.layer, t.x, t.y, t.palette, -40); },
         {{'Z', zFloat}}},
        {"DrawZDither 1", false, false, dither(1), {{'Z', ditherBlit(blit_z_dither1)}}},
        {"DrawZDither 2", false, false, dither(2), {{'Z', ditherBlit(blit_z_dither2)}}},
        {"DrawZDither 3", false, false, dither(3), {{'Z', ditherBlit(blit_z_dither3)}}},
        {"DrawZDither 4", false, false, dither(4), {}},
        {"DrawZDither 0", false, false, dither(0), {}},
        {"DrawZCounted",
         false,
         false,
         [](const TPic& f, Target& t) { f.DrawZCounted(t.layer, t.x, t.y, t.palette, 40, t.shown, t.hidden); },
         {{'Z',
           [](Target& t) {
               // A Target starts with both counts at -1, so they are cleared here; the operation
               // under test has to do the same for itself.
               t.shown = t.hidden = 0;
               blit_z_counted(t.data, t.px(), t.pitch(), t.z(), t.palette, t.place, 40, t.shown, t.hidden);
           }}},
         true},
        {"DrawX",
         false,
         false,
         [](const TPic& f, Target& t) { f.DrawX(t.layer, t.x, t.y, t.palette); },
         {{'X',
           [](Target& t) {
               // DrawX uses the half routines for 'X' frames, where Draw and DrawZ use blit_x.
               ByFormat(blit_x_half_565, blit_x_half_555)(t.data, t.px(), t.pitch(), t.palette, t.place);
           }}}},
    };
}

// For each row, letter and point, two identical layers are drawn on, one through the frame and one
// by calling the blitter directly. Both planes must then match word for word, so a wrong routine,
// depth, offset or clip shows up without any stored picture.
TEST_P(PicSetDrawTest, EveryOperationDrawsWhatItsBlitterDraws) {
    Rng rng(50);
    std::vector<uint16_t> palette(512);
    for (uint16_t& p : palette) p = RandomPixel(rng, ScreenIs565);
    // One 4 x 3 frame of each letter, offset (-1, 1).
    std::map<char, std::unique_ptr<TPicSet>> sets;
    for (char letter : Letters) {
        std::string name = std::string("set.gm") + letter;
        // Mostly opaque, so that every row of the table has something to show.
        Bytes data;
        // Tries again until at least 9 of the 12 pixels decode as opaque, so a sparse frame cannot
        // make a drawing row look empty.
        do data = ValidData(letter, 4, 3, rng);
        while (std::ranges::count_if(DecodeFrame(letter, 4, 3, data).pixels, &FramePixel::opaque) < 9);
        pack_.files[name] = SetFile(letter, {{4, 3, -1, 1, {}, data}});
        sets[letter] = std::make_unique<TPicSet>(name);
        ASSERT_TRUE(sets[letter]->Loaded()) << letter;
    }
    // Inside, across each edge of the clip, and outside it.
    const std::pair<int32_t, int32_t> points[] = {{2, 1}, {0, 0}, {4, 3}, {-1, 2}, {3, -2}, {9, 1}};

    for (const TableRow& row : DrawingTable()) {
        for (char letter : Letters) {
            SCOPED_TRACE(std::string(row.name) + " '" + letter + "'");
            const TPic& frame = sets[letter]->GetFrame(1);
            auto blitter = row.drawn.find(letter);
            bool changed = false;
            for (auto [x, y] : points) {
                TLayer* viaFrame = row.floating ? Floating(6, 5, 2, 3) : Plain(6, 5);
                TLayer* direct = row.floating ? Floating(6, 5, 2, 3) : Plain(6, 5);
                for (TLayer* l : {viaFrame, direct}) {
                    // The seed depends only on the point, so both layers get the same contents. A
                    // negative sum such as -1 * 31 + 2 = -29 wraps to a large unsigned seed, which
                    // is well defined.
                    Fill(l, uint32_t(x * 31 + y));
                    set_new_cliper_r(l, {1, 1, 6, 4});
                }
                std::vector<uint16_t> before = Plane(direct, false), beforeZ = Plane(direct, true);

                Target t{viaFrame, x, y, palette.data()};
                // 99 is neither the cleared value nor a possible count for 12 pixels, so an
                // operation that forgets to set the counts is noticed.
                t.shown = t.hidden = 99;
                // Set again for each point, because DrawZFloating switches the mode off and the
                // next point would otherwise be drawn without it.
                SetZFrameMode(row.zFrameMode);
                row.draw(frame, t);

                Target d{direct, x, y, palette.data(), frame.data.data()};
                // The last four numbers are the clip as left, top, width and height: the rectangle
                // {1, 1, 6, 4} set above becomes 1, 1, 5, 3. The two forms must be changed
                // together.
                d.place = {x, y, frame.width, frame.height, frame.offsetX, frame.offsetY, 1, 1, 5, 3};
                if (blitter != row.drawn.end()) blitter->second(d);
                SetZFrameMode(false);

                EXPECT_EQ(Plane(viaFrame, false), Plane(direct, false)) << x << "," << y;
                EXPECT_EQ(Plane(viaFrame, true), Plane(direct, true)) << x << "," << y;
                if (row.counted) {
                    // Both counts are 0 first, also for the letters that draw nothing.
                    auto expected =
                        blitter != row.drawn.end() ? std::make_pair(d.shown, d.hidden) : std::make_pair(0, 0);
                    EXPECT_EQ(std::make_pair(t.shown, t.hidden), expected) << x << "," << y;
                }
                changed = changed || Plane(direct, false) != before || Plane(direct, true) != beforeZ;
            }
            // A row that draws this letter must show something somewhere, or the comparison proves nothing.
            if (blitter != row.drawn.end()) {
                EXPECT_TRUE(changed);
            }
        }
    }
}

// A 'Z' frame is read with its span list; a frame given other data draws that data, from its row table until its
// list is made again, and from the new list after that.
TEST_P(PicSetDrawTest, ZFramesDrawTheDataTheyHold) {
    Rng rng(11);
    std::vector<uint16_t> palette(256);
    for (uint16_t& p : palette) p = RandomPixel(rng, ScreenIs565);
    pack_.files["z.gmz"] = SetFile('Z', {{7, 5, 0, 0, {}, ValidData('Z', 7, 5, rng)}});
    TPicSet set("z.gmz");
    ASSERT_TRUE(set.Loaded());
    // GetFrame hands out a const frame. The cast lets the test replace the data in place while the
    // span list made at loading stays in the same frame.
    TPic& frame = const_cast<TPic&>(set.GetFrame(1));
    EXPECT_TRUE(frame.zSpans.MadeFrom(frame.data));

    frame.data = ValidData('Z', 7, 5, rng);
    for (bool remade : {false, true}) {
        SCOPED_TRACE(remade ? "list made again" : "old list");
        if (remade) frame.zSpans = MakeZSpans(frame.data, frame.width, frame.height);
        // False in the first pass, where the list still belongs to the data from the file, and
        // true once it has been rebuilt. The picture must be right in both.
        EXPECT_EQ(frame.zSpans.MadeFrom(frame.data), remade);
        TLayer* viaFrame = Plain(9, 7);
        TLayer* direct = Plain(9, 7);
        Fill(viaFrame, 3);
        Fill(direct, 3);
        frame.DrawZ(viaFrame, 1, 1, palette.data(), 40);
        // No clip was set on these layers, so the placement gives the full 9 x 7 area as its clip.
        blit_z(frame.data.data(), direct->pixels, direct->pitch, direct->zOffset, palette.data(),
               {1, 1, frame.width, frame.height, 0, 0, 0, 0, 9, 7}, 40);
        EXPECT_EQ(Plane(viaFrame, false), Plane(direct, false));
        EXPECT_EQ(Plane(viaFrame, true), Plane(direct, true));
    }
}

// The Z frame mode is switched off by drawing floating, whatever the letter; the other operations keep it.
TEST_P(PicSetDrawTest, DrawingFloatingEndsTheZFrameMode) {
    Rng rng(7);
    std::vector<uint16_t> palette(512);
    pack_.files["x.gmx"] = SetFile('X', {{2, 2, 0, 0, {}, ValidData('X', 2, 2, rng)}});
    TPicSet set("x.gmx");
    TLayer* layer = Floating(6, 5, 1, 1);
    SetZFrameMode(true);
    // An 'X' frame draws nothing on a floating layer, and this call must leave the mode on. The
    // next call draws nothing either, yet has to end the mode.
    set.DrawZ(layer, 1, 1, 1, palette.data(), 40);
    EXPECT_TRUE(ZFrameMode);
    set.GetFrame(1).DrawZFloating(layer, 1, 1, palette.data(), 40);
    EXPECT_FALSE(ZFrameMode);
}

// A clip far larger than the layer (set_new_cliper_r takes any rectangle) is cut to the layer before every drawing:
// frames larger than the layer, drawn across every edge with every operation, write only the layer's own words (the
// address sanitizer shows any write past its block; the padding of the rows stays as it was).
TEST_P(PicSetDrawTest, AClipLargerThanTheLayerIsCutToTheLayer) {
    Rng rng(GetParam() ? 1565 : 1555);
    std::vector<uint16_t> palette(512);
    for (uint16_t& p : palette) p = RandomPixel(rng, ScreenIs565);
    TLayer* plain = Plain(12, 9);
    set_new_cliper_r(plain, {-5000, -5000, 5000, 5000});
    auto padding = [&] {
        std::vector<uint16_t> words, px = Plane(plain, false);
        const size_t stride = size_t(plain->pitch / 2);
        // Word i lies in column i % stride of its row, and the columns from width up to the stride
        // are padding.
        for (size_t i = 0; i < px.size(); ++i)
            if (i % stride >= size_t(plain->width)) words.push_back(px[i]);
        return words;
    };
    for (char letter : Letters) {
        SCOPED_TRACE(::testing::Message() << "letter " << letter);
        pack_.files["big.gm"] = SetFile(letter, {{20, 15, 0, 0, {}, ValidData(letter, 20, 15, rng)}});
        TPicSet set("big.gm");
        Fill(plain, 3);
        // Taken after the fill and compared after all positions of this letter, so the drawings
        // pile up on one layer between the two.
        const std::vector<uint16_t> paddingBefore = padding();
        // The frame is 20 x 15 and the layer 12 x 9. At x = -25 it ends left of the layer, at -8
        // it covers columns 0 to 11 and overhangs both sides, and at 30 it starts beyond the right
        // edge. The y values do the same for the rows.
        for (int32_t x : {-25, -8, 0, 4, 11, 30})
            for (int32_t y : {-20, -6, 0, 3, 8, 25}) {
                // These need no starting value, as DrawZCounted sets both itself, whatever the
                // letter.
                int32_t shown, hidden;
                set.Draw(plain, x, y, 1, palette.data());
                set.DrawZ(plain, x, y, 1, palette.data(), 40);
                set.DrawZDither(plain, x, y, 1, palette.data(), 40, 2, 2);
                set.DrawZCounted(plain, x, y, 1, palette.data(), 40, shown, hidden);
                set.GetFrame(1).DrawX(plain, x, y, palette.data());
                set.GetFrame(1).DrawDistorted(plain, x, y);
            }
        EXPECT_EQ(padding(), paddingBefore);
    }
}

// Damaged sets load cleanly or raise EPicException; whatever loads draws only inside the clip, with every operation,
// at any position. Run under the sanitizers, this also shows that nothing reads outside the file's frames.
TEST_P(PicSetDrawTest, DamagedSetsDrawOnlyInsideTheClip) {
    Rng rng(GetParam() ? 565 : 555);
    std::vector<uint16_t> palette(512);
    for (uint16_t& p : palette) p = RandomPixel(rng, ScreenIs565);
    // Leaves a margin of 4 columns and 3 rows on each side of the 24 x 20 layers, so a write just
    // outside the clip still hits a word that is compared.
    const Rectangle clip{4, 3, 20, 17};
    TLayer* plain = Plain(24, 20);
    TLayer* floating = Floating(24, 20, 7, 5);
    // Which physical words of each layer lie inside the clip.
    auto insideClip = [&](TLayer* l) {
        // Words start as outside, so row padding counts as outside too. The clip is in the layer's
        // own coordinates, and adding the origin and wrapping gives the physical word: with an
        // originX of 7 and a width of 24, column 19 is stored in column 2.
        std::vector<bool> inside(size_t(l->pitch / 2) * l->height);
        for (int32_t y = clip.top; y < clip.bottom; ++y)
            for (int32_t x = clip.left; x < clip.right; ++x)
                inside[size_t(Wrap(y + l->originY, l->height)) * (l->pitch / 2) + Wrap(x + l->originX, l->width)] =
                    true;
        return inside;
    };
    const std::vector<bool> plainInside = insideClip(plain), floatingInside = insideClip(floating);
    for (TLayer* l : {plain, floating}) set_new_cliper_r(l, clip);
    auto expectOutsideKept = [&](TLayer* l, const std::vector<bool>& inside, const std::vector<uint16_t>& px,
                                 const std::vector<uint16_t>& z) {
        std::vector<uint16_t> nowPx = Plane(l, false), nowZ = Plane(l, true);
        for (size_t i = 0; i < inside.size(); ++i)
            if (!inside[i] && (nowPx[i] != px[i] || nowZ[i] != z[i])) {
                // Reports the first changed word and stops, so that one bad drawing does not
                // produce a message for each word.
                ADD_FAILURE() << (l->floatBegin ? "floating" : "plain") << " layer word " << i << " changed";
                return;
            }
    };
    auto position = [&]() -> int32_t {
        // Mostly -12 to 28, around the clip; about one in twenty lies anywhere from -100000 to
        // 100000, to exercise the clipping arithmetic far from the layer.
        return Chance(rng, 5) ? int32_t(Pick(rng, 0, 200000)) - 100000 : int32_t(Pick(rng, 0, 40)) - 12;
    };

    for (char letter : Letters) {
        std::vector<SetFrame> frames;
        for (int k = 0; k < 3; ++k) {
            uint16_t w = uint16_t(Pick(rng, 1, 9)), h = uint16_t(Pick(rng, 1, 7));
            std::vector<int16_t> spots(Pick(rng, 0, 3));
            for (int16_t& v : spots) v = int16_t(Pick(rng, 0, 40));
            frames.push_back({w, h, int16_t(int32_t(Pick(rng, 0, 8)) - 4), int16_t(int32_t(Pick(rng, 0, 8)) - 4), spots,
                              ValidData(letter, w, h, rng)});
        }
        const Bytes file = SetFile(letter, frames);
        Bytes table;
        U16(table, 0), U16(table, 0), U16(table, 0), U16(table, 1);  // frame 3 draws with frame 1's data
        int loadedCount = 0;
        for (int variant = 0; variant < 150; ++variant) {
            // Each variant starts from fresh copies, so damage does not build up from one to the
            // next. A replaced byte may happen to get its old value.
            Bytes damaged = file, damagedTable = table;
            for (uint32_t flips = Pick(rng, 1, 4); flips > 0; --flips)
                damaged[Pick(rng, 0, uint32_t(damaged.size() - 1))] = uint8_t(Pick(rng, 0, 255));
            if (Chance(rng, 15)) damaged.resize(Pick(rng, 0, uint32_t(damaged.size())));
            if (Chance(rng, 15)) damagedTable[Pick(rng, 0, uint32_t(table.size() - 1))] = uint8_t(Pick(rng, 0, 255));
            pack_.files["f.gm"] = damaged;
            pack_.files["f.fst"] = damagedTable;

            std::unique_ptr<TPicSet> set;
            try {
                // EPicException is the only accepted way to refuse a file; another exception type
                // escapes this handler and fails the test.
                set = std::make_unique<TPicSet>("f.gm", false, "f.fst");
            } catch (const EPicException&) {
                continue;
            }
            ++loadedCount;
            SCOPED_TRACE(::testing::Message() << "letter " << letter << ", variant " << variant);
            // Runs one past each end of the frame numbers, so GetFrame must return something
            // drawable for those too. As a uint16_t, -1 is passed to the set's operations as
            // 65535.
            for (int32_t k = -1; k <= set->MaxFrame() + 1; ++k) {
                const TPic& frame = set->GetFrame(k);
                HotSpotCursor cursor = frame.HotSpots();
                // Makes size / 2 + 1 calls with three outputs each, which asks for more than the
                // list holds, even when it is empty. The cursor has to cope with running out.
                for (size_t i = 0; i <= frame.hotSpots.size() / 2; ++i) {
                    int32_t a, b, c;
                    TPic::ReadPoint3(cursor, a, b, c);
                }
                for (TLayer* l : {plain, floating}) {
                    Fill(l, uint32_t(variant));
                    std::vector<uint16_t> px = Plane(l, false), z = Plane(l, true);
                    for (int round = 0; round < 4; ++round) {
                        int32_t x = position(), y = position();
                        int32_t depth = int32_t(Pick(rng, 0, 200)) - 100, shown, hidden;
                        // Chosen anew in each round and before DrawZ, since DrawZFloating below
                        // ends the mode; DrawZ is the call that gets to see it on.
                        SetZFrameMode(Chance(rng, 50));
                        uint16_t number = uint16_t(k);
                        set->DrawZ(l, x, y, number, palette.data(), depth);
                        frame.DrawZFloating(l, x, y, palette.data(), depth);
                        // The other operations take the clip as physical rows and columns: plain layers only.
                        if (l->floatBegin) continue;
                        set->Draw(l, x, y, number, palette.data());
                        set->DrawZDither(l, x, y, number, palette.data(), depth, int32_t(Pick(rng, 0, 9)),
                                         int32_t(Pick(rng, 0, 4)));
                        set->DrawZCounted(l, x, y, number, palette.data(), depth, shown, hidden);
                        frame.DrawX(l, x, y, palette.data());
                        frame.DrawDistorted(l, x, y);
                    }
                    // Checked once after all four rounds, against the planes saved before the
                    // first, because nothing outside the clip may change in any of them.
                    expectOutsideKept(l, l->floatBegin ? floatingInside : plainInside, px, z);
                }
            }
        }
        // Damage that misses the checks (a changed pixel, offset or hot spot) leaves sets to draw.
        EXPECT_GT(loadedCount, 0) << letter;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PicSetDrawTest, ::testing::Bool(), FormatName);

}  // namespace
}  // namespace engine
