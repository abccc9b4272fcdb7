/*
 * Checks layer creation, release, logging, pixel access, clipping and argument errors, once per
 * screen pixel format. Layers handed to Keep are freed by the fixture's TearDown through the slots
 * of layers_ and layers256_, so a test that frees such a layer early must do it through its slot,
 * which the call sets to null. Expected sizes are written out as numbers rather than computed from
 * the layer, so a change in row padding or plane layout fails here. The log is shared state: its
 * indexes and totals hold because each test starts with an empty one.
 */
#include "engine/layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/layer_blit.h"
#include "tests/fixtures/layer_fixture.h"

namespace engine {
namespace {

using fixtures::LayerTest;

// Gives the suite its own name while taking all state from the fixture, so every TEST_P below runs
// twice, with the suffixes F565 and F555.
class Layers : public LayerTest {};
INSTANTIATE_TEST_SUITE_P(Formats, Layers, ::testing::Values(true, false), fixtures::FormatName);

// The share of a layer's memory figure taken by the record itself. It is cast to int32_t so that
// sums with the signed memory field stay signed.
constexpr int32_t Record = static_cast<int32_t>(sizeof(TLayer));

// Rows are padded to a multiple of 4 bytes: width 5 needs 10 bytes and gets 12, width 6 fits 12
// exactly, width 7 needs 14 and gets 16. The depth plane follows the pixels, so its byte offset is
// pitch times height, 16 * 2 = 32, and having both planes doubles the pixel memory to 64.
TEST_P(Layers, CreationFixesPitchPlanesClipAndMemory) {
    struct Case {
        const char* what;
        // One signature for every way of creating a layer, so a single loop can check them all.
        std::function<TLayer*(int32_t, int32_t)> create;
        int32_t w, h;
        int32_t pitch, zOffset, memory;
        bool floating, hasPixels;
    };
    const Case cases[] = {
        {"header", [](int32_t w, int32_t h) { return create_layer_header(w, h, "h"); }, 5, 3, 12, 0, Record, false,
         false},
        {"layer 5x3", [](int32_t w, int32_t h) { return create_layer(w, h, "l"); }, 5, 3, 12, 0, Record + 36, false,
         true},
        {"layer 6x3", [](int32_t w, int32_t h) { return create_layer(w, h, "l"); }, 6, 3, 12, 0, Record + 36, false,
         true},
        {"zbuffer", [](int32_t w, int32_t h) { return create_layer_zbuffer(w, h, "z"); }, 7, 2, 16, 32, Record + 64,
         false, true},
        {"floating", [](int32_t w, int32_t h) { return create_floating_layer_zbuffer(w, h, "f"); }, 7, 2, 16, 32,
         Record, true, true},
    };
    // Sums the expected figures, not the layers' own: five records plus 36 + 36 + 64 = 136 bytes
    // of planes.
    int64_t total = 0;
    for (const Case& c : cases) {
        TLayer* layer = Keep(c.create(c.w, c.h));
        EXPECT_EQ(layer->width, c.w) << c.what;
        EXPECT_EQ(layer->pitch, c.pitch) << c.what;
        EXPECT_EQ(layer->zOffset, c.zOffset) << c.what;
        EXPECT_EQ(layer->memory, c.memory) << c.what;
        EXPECT_EQ(layer->floatBegin, c.floating) << c.what;
        EXPECT_EQ(layer->pixels != nullptr, c.hasPixels) << c.what;
        EXPECT_EQ(layer->is565, GetParam()) << c.what;
        // The OR is zero only when both origins are zero, so one check covers the two.
        EXPECT_EQ(layer->originX | layer->originY, 0);
        EXPECT_TRUE(layer_clip_is_whole(layer)) << c.what;
        EXPECT_EQ(layer->externalBuffer, nullptr);
        if (c.hasPixels) {
            // Counts words by pitch, not width, so the padding must be zero too: 5x3 gives 6 * 3 =
            // 18 words for 15 pixels.
            std::vector<uint16_t> zeros((layer->pitch / 2) * c.h, 0);
            EXPECT_EQ(Plane(layer, false), zeros) << c.what;
            if (c.zOffset) {
                EXPECT_EQ(Plane(layer, true), zeros) << c.what;
            }
        }
        total += c.memory;
        // Holds because every layer made so far in this test went through Keep, so the log and
        // layers_ grow in step.
        EXPECT_EQ(LayerLog()->IndexOf(layer), static_cast<int>(layers_.size()) - 1);
    }

    // One byte per pixel here, with the same padding to 4: width 5 gives a pitch of 8, and three
    // rows take 24 bytes.
    TLayer256* palettized = Keep(create_layer256(5, 3, "p"));
    EXPECT_EQ(palettized->pitch, 8);
    EXPECT_EQ(palettized->memory, 24 + static_cast<int32_t>(sizeof(TLayer256)));
    EXPECT_EQ(palettized->palette, nullptr);
    // Index 0 although five layers already exist, since palettized layers are listed in a log of
    // their own.
    EXPECT_EQ(Layer256Log()->IndexOf(palettized), 0);
    // The floating layer adds nothing beyond its record.
    EXPECT_EQ(layers_memory_total(), total + palettized->memory);

    // Saves the address because free_layer clears the slot. Afterwards it serves only as a value
    // to look up and must not be dereferenced.
    TLayer* gone = layers_[1];
    free_layer(layers_[1]);
    EXPECT_EQ(layers_[1], nullptr);
    EXPECT_EQ(LayerLog()->IndexOf(gone), -1);
    EXPECT_EQ(layers_memory_total(), total - (Record + 36) + palettized->memory);
    free_layer256(layers256_[0]);
    EXPECT_EQ(layers256_[0], nullptr);
    EXPECT_TRUE(Layer256Log()->Objects().empty());
    // Freeing null must do nothing. TearDown relies on this for slots that a test has already
    // emptied.
    TLayer* none = nullptr;
    free_layer(none);
    TLayer256* none256 = nullptr;
    free_layer256(none256);
}

// A failed creation must throw and leave no entry in the log, or later dumps and totals would
// include a layer that does not exist.
TEST_P(Layers, SizesThatCannotBeHeldCreateNothing) {
    size_t before = LayerLog()->Objects().size();
    EXPECT_THROW(create_layer(-1, 4, "bad"), std::bad_alloc);
    // A row takes 80000 bytes, so one plane needs 3,200,000,000, more than an int32_t can hold
    // (2,147,483,647). The size must be refused, not wrapped to a small allocation.
    EXPECT_THROW(create_layer_zbuffer(40000, 40000, "huge"), std::bad_alloc);
    EXPECT_THROW(create_layer256(4, -2, "bad"), std::bad_alloc);
    EXPECT_EQ(LayerLog()->Objects().size(), before);
    EXPECT_TRUE(Layer256Log()->Objects().empty());
}

// Global because the log writer is a plain function and has nowhere else to keep what it receives.
// A test must clear it before capturing.
std::vector<std::pair<int, std::string>> gLines;
void Capture(int channel, const std::string& text) {
    gLines.emplace_back(channel, text);
}

// Ending the unit drops the logs but not the layers, which stay alive for the fixture to free.
TEST_P(Layers, UnitEndDumpsLiveLayersAndDropsTheLogs) {
    Plain(2, 2);
    Plain(3, 3);
    Keep(create_layer256(4, 4, "p"));
    gLines.clear();
    core::SetDevLogWriter(&Capture);
    EndLayerUnit();
    // Removes the writer before the checks, so that later log output no longer lands in gLines.
    core::SetDevLogWriter(nullptr);
    const std::vector<std::pair<int, std::string>> expected = {
        {9, "start of layer"},    {9, "layer: unknow"},    {9, "layer: unknow"},   {9, "end of layer"},
        {9, "start of layer256"}, {9, "layer256: unknow"}, {9, "end of layer256"},
    };
    EXPECT_EQ(gLines, expected);
    EXPECT_EQ(LayerLog(), nullptr);
    // With no log there is nothing to add up, and -1 cannot be mistaken for a real total.
    EXPECT_EQ(layers_memory_total(), -1);
    // Layers made or freed while the logs are gone are simply not listed.
    Plain(1, 1);
    // This layer was listed in the log that has just been dropped, so freeing it must work without
    // finding its entry.
    free_layer(layers_[0]);
}

uint16_t* gUnregistered = nullptr;
// Records the address before deleting, then nulls the caller's pointer through the reference so
// that the freed address is not left behind for a second delete.
void Unregister(uint16_t*& palette) {
    gUnregistered = palette;
    delete[] palette;
    palette = nullptr;
}

// These layers are deliberately not passed to Keep: the fixture would hold a second copy of each
// pointer, which freeing through the local variable would not clear, and TearDown would free the
// layer again.
TEST_P(Layers, ReleaseRules) {
    // A palette goes through the unregister hook, which may free it; without a hook the layer frees it.
    TLayer256* a = create_layer256(4, 4, "a");
    a->palette = new uint16_t[512]();
    uint16_t* palette = a->palette;
    SetUnregisterPaletteHook(&Unregister);
    free_layer256(a);
    SetUnregisterPaletteHook(nullptr);
    EXPECT_EQ(gUnregistered, palette);
    TLayer256* b = create_layer256(4, 4, "b");
    b->palette = new uint16_t[512]();
    free_layer256(b);  // the sanitizers see a double or mismatched free here

    // Foreign pixels behind an external buffer that is not owned stay alive; an owned one is released.
    std::vector<uint16_t> foreign(16, 7);
    // A header brings no pixels of its own, so the test can attach a buffer. At 4x4 the pitch is 8
    // bytes, which makes 16 words or 32 bytes.
    TLayer* lent = create_layer_header(4, 4, "lent");
    lent->pixels = foreign.data();
    lent->externalBuffer = foreign.data();
    free_layer(lent);
    EXPECT_EQ(foreign[15], 7);
    TLayer* owning = create_layer_header(4, 4, "owning");
    // Memory from malloc must be given back with free, so this also fixes which allocator an owned
    // external buffer has to come from.
    owning->externalBuffer = std::malloc(32);
    owning->ownsExternalBuffer = true;
    owning->pixels = static_cast<uint16_t*>(owning->externalBuffer);
    free_layer(owning);
    EXPECT_EQ(owning, nullptr);
    EXPECT_TRUE(LayerLog()->Objects().empty());
}

// The origin is non-zero so that a routine that applied it would be caught: view pixel (4, 2) lies
// at physical (6 mod 5, 3 mod 3) = (1, 0), while these calls must reach (4, 2) itself.
TEST_P(Layers, PixelAndRowAccessUsePhysicalCoordinates) {
    TLayer* layer = Floating(5, 3, 2, 1);
    uint16_t c = RGBToPixel(10, 200, 30);
    layer_put_pixel(layer, 4, 2, c);
    EXPECT_EQ(Px(layer, 4, 2), c);
    EXPECT_EQ(layer_get_pixel(layer, 4, 2), c);
    // The point (5, 0) matters most: rows are 6 words long, so it would hit the padding word. The
    // limit is the width, not the pitch.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {5, 0}, {0, -1}, {0, 3}}) {
        layer_put_pixel(layer, x, y, c);  // outside: nothing
        EXPECT_EQ(layer_get_pixel(layer, x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(layer_get_pixel(nullptr, 0, 0), 0);
    const std::vector<uint16_t> plane = Plane(layer, false);
    EXPECT_EQ(plane[2 * 6 + 4], c);
    // Of the 6 * 3 = 18 words exactly one was written, so the writes outside the layer left no
    // trace, not even in the padding.
    EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), 17);

    // Unlike layer_row below, this works on a floating layer and returns the physical row, with
    // null for a row outside it.
    EXPECT_EQ(layer_zbuffer_row(layer, 2), &Z(layer, 0, 2));
    EXPECT_EQ(layer_zbuffer_row(layer, 3), nullptr);
    EXPECT_EQ(layer_zbuffer_row(layer, -1), nullptr);
    EXPECT_EQ(layer_zbuffer_row(nullptr, 0), nullptr);
    try {
        layer_row(layer, 0);
        FAIL() << "a floating layer has no rows to lend";
    } catch (const ELayerException& e) {
        EXPECT_STREQ(e.what(), "set ground_fast_scroll:=false!!");
    }

    TLayer* plain = Keep(create_layer(5, 3, "plain"));
    // Six is in 16-bit words: a pitch of 12 bytes divided by 2.
    EXPECT_EQ(layer_row(plain, 1), plain->pixels + 6);
    EXPECT_EQ(layer_row(plain, 3), nullptr);
    EXPECT_EQ(layer_row(nullptr, 0), nullptr);
    EXPECT_EQ(layer_zbuffer_row(plain, 0), nullptr);  // no z-plane
}

// Right and bottom are exclusive, so equal edges mean an empty, invalid clip. Only the overhanging
// side is clamped: for 700..800 on a width of 640, right becomes 640 while left stays 700, and
// left > right marks it invalid.
TEST_P(Layers, ClipRectangle) {
    TLayer* layer = Keep(create_layer(640, 480, "clip"));
    struct Case {
        Rectangle set;
        bool valid;
        Rectangle after;
        bool whole;
    };
    const Case cases[] = {
        {{-5, -5, 900, 900}, true, {0, 0, 640, 480}, true}, {{10, 10, 10, 20}, false, {10, 10, 10, 20}, false},
        {{10, 30, 20, 30}, false, {10, 30, 20, 30}, false}, {{700, 0, 800, 10}, false, {700, 0, 640, 10}, false},
        {{1, 2, 3, 4}, true, {1, 2, 3, 4}, false},
    };
    // All cases share one layer, so each also shows that a new clip replaces the old one instead
    // of being cut by it: right becomes 20 after a clip that ended at 10.
    for (const Case& c : cases) {
        set_new_cliper_r(layer, c.set);
        EXPECT_EQ(layer_cliper_is_valid(layer), c.valid) << c.set.left;
        EXPECT_EQ(layer->clipLeft, c.after.left);
        EXPECT_EQ(layer->clipRight, c.after.right);
        EXPECT_EQ(layer->clipTop, c.after.top);
        EXPECT_EQ(layer->clipBottom, c.after.bottom);
        EXPECT_EQ(layer_clip_is_whole(layer), c.whole);
    }
    // The last case left the clip at {1, 2, 3, 4}, so there is something to restore.
    kill_old_cliper(layer);
    EXPECT_TRUE(layer_clip_is_whole(layer));
}

// Messages are compared character for character, including those whose prefix differs from the
// routine called: paste_layer2562layer reports under paste_layer2562layer_clipxy. Changing any of
// these texts means changing this table.
TEST_P(Layers, BadArgumentsRaiseNamingTheRoutine) {
    TLayer* ok = Plain(4, 4);
    TLayer* noDepth = Keep(create_layer(4, 4, "flat"));
    TLayer* floating = Floating(4, 4, 0, 0);
    TLayer256* ok256 = Keep(create_layer256(4, 4, "p"));
    Picture16* picture = AllocPicture16(4, 4);
    Picture16* narrow = AllocPicture16(1, 4);
    uint16_t palette[512] = {};
    uint16_t buffer[16] = {};
    // Each pair differs in height alone, which is enough to be refused, since these copies do not
    // scale.
    const Rectangle r{0, 0, 2, 2}, taller{0, 0, 2, 3}, r10{0, 0, 10, 10}, r10x11{0, 0, 10, 11};
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { clear_layer(nullptr, 0); }, "clear_layer: layer=nil"},
        {[&] { clear_layer_zbuffer(nullptr, 0); }, "clear_layer_zbuffer: layer=nil"},
        {[&] { clear_layer_zbuffer(noDepth, 0); }, "clear_layer_zbuffer: no zbuffer"},
        {[&] { paste_layer2layer(nullptr, ok); }, "paste_layer2layer: layer1=nil"},
        {[&] { paste_layer2layer(ok, nullptr); }, "paste_layer2layer: layer2=nil"},
        {[&] { paste_win2layer(picture, nullptr); }, "paste_winlayer2: layer=nil"},
        {[&] { paste_win2layer(nullptr, ok); }, "paste_win2layer: win=nil"},
        {[&] { paste_win2layer(narrow, ok); }, "paste_win2layer: len=0"},
        {[&] { kill_old_cliper(nullptr); }, "kill_old_cliper: layer=nil"},
        {[&] { set_new_cliper_r(nullptr, r); }, "set_new_cliper_r: layer=nil"},
        {[&] { layer_cliper_is_valid(nullptr); }, "layer_cliper_is_valid: layer=nil"},
        {[&] { paste_layer2linear_manclip(nullptr, r, buffer); }, "paste_layer2linear_clip: layer=nil"},
        {[&] { paste_layer2linear_manclip(ok, r, nullptr); }, "paste_layer2linear_clip: backup=nil"},
        {[&] { paste_layer2linear_manclip(floating, r, buffer); },
         "paste_layer2linear_manclip: float begin not implemented!"},
        {[&] { paste_layer2562layer_clipxy(0, 0, nullptr, palette, ok); }, "paste_layer2562layer_clipxy: layer1=nil"},
        {[&] { paste_layer2562layer_clipxy(0, 0, ok256, palette, nullptr); },
         "paste_layer2562layer_clipxy: layer2=nil"},
        {[&] { paste_layer2562layer(nullptr, ok, palette); }, "paste_layer2562layer_clipxy: layer1=nil"},
        {[&] { paste_layer2562layer(ok256, nullptr, palette); }, "paste_layer2562layer_clipxy: layer2=nil"},
        {[&] { paste_layer2layer_rect(r, nullptr, r, ok); }, "paste_layer2layer_rect: srclayer=nil"},
        {[&] { paste_layer2layer_rect(r, ok, r, nullptr); }, "paste_layer2layer_rect: destlayer=nil"},
        {[&] { paste_layer2layer_rect(r10, ok, r10x11, ok); }, "!!!!!!!! a ze prej to nemuze nastat"},
        {[&] { paste_layer2layer_rect_transparent(r, nullptr, r, 0, ok); }, "paste_layer2layer_rect: srclayer=nil"},
        {[&] { paste_layer2layer_rect_transparent(r, ok, r, 0, nullptr); }, "paste_layer2layer_rect: destlayer=nil"},
        {[&] { paste_layer2layer_rect_transparent(r, ok, taller, 0, ok); }, "!!!!!!!! a ze prej to nemuze nastat"},
        {[&] { paste_layer2layer_rect_ex(r, nullptr, r, nullptr, 0, 1, ok); }, "paste_layer2layer_rect: srclayer=nil"},
        {[&] { paste_layer2layer_rect_ex(r, ok, r, nullptr, 0, 1, nullptr); }, "paste_layer2layer_rect: destlayer=nil"},
        {[&] { paste_layer2layer_rect_ex(taller, ok, r, nullptr, 0, 1, ok); }, "!!!!!!!! a ze prej to nemuze nastat"},
        {[&] { paste_layer2layer_rect_ex(r, ok, r, nullptr, 0, 1, floating); },
         "paste_layer2layer_rect: destlayer is floatign!"},
        {[&] { paste_layer2layer_clipxy_zbuffer(0, 0, nullptr, ok); }, "paste_layer2layer_clipxy_zbuffer: layer1=nil"},
        {[&] { paste_layer2layer_clipxy_zbuffer(0, 0, ok, nullptr); }, "paste_layer2layer_clipxy_zbuffer: layer2=nil"},
        {[&] { paste_layer2layer_clipxy_zbuffer(0, 0, ok, noDepth); },
         "paste_layer2layer_clipxy_zbuffer: layer2 no zbuffer"},
        {[&] { layer_scroll(nullptr, 1, 1); }, "layer_scroll: layer=nil"},
    };
    // New planes are all zero, where a stray write of 0 would go unnoticed. The pattern gives each
    // position its own value, from 1 at (0, 0) to 304 at (3, 3) in the pixel plane.
    Pattern(ok, 1);
    const std::vector<uint16_t> before = Plane(ok, false), beforeZ = Plane(ok, true);
    for (const Case& c : cases) {
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no exception, expected " << c.message;
        } catch (const ELayerException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(Plane(ok, false), before);  // nothing changes before a check fails
    EXPECT_EQ(Plane(ok, true), beforeZ);
    // The fixture keeps only layers, so the pictures are freed by hand.
    FreePicture16(picture);
    FreePicture16(narrow);
}

}  // namespace
}  // namespace engine
