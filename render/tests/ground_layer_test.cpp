// The ground layer: the grass frame table, the decoding of a node's cover into a grass picture and palette, the copy
// into the object layer through the fog (uniform, mixed in quarters, revealed, along real hex outlines), the
// animated ground items' frames and names, the redraw of queued rectangles and the 256-colour mode's switch.
#include "render/ground_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/hex_shapes.h"
#include "render/screen_sectors.h"
#include "render/sprite_palettes.h"
#include "render/terrain_tiles.h"
#include "render/view_frame.h"
#include "render/view_stages.h"
#include "tests/fixtures/bmp_builder.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_grass.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::Rectangle;

// Each test starts from reset engine, world and view state, builds a small map and view, and
// compares single pixels of the ground layer or the object layer with values worked out from known
// patterns. View must run before ViewPx, PatternGround or Objects, since these read the ground
// layer or the view size it sets. Pictures, palettes and bitmaps come from the in-memory pack, so
// a test puts its files there before it calls a loader. TearDown frees what a test built and puts
// the globals back for the next one.
class GroundLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the pixel tables are built and before a test asks RGBToPixel for a colour, so
        // that tables and expected values use one pixel format.
        engine::ScreenIs565 = true;
        engine::ResetLayerUnit();
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        world::ResetWorldState();
        ResetViewStages();
        ResetViewFrame();
        BuildPixelTables();
        // The setter hands back the hook that was there before; TearDown reinstalls it once the
        // ground items are freed.
        previousRelease_ = engine::SetAnimatedGroundReleaseHook(ReleaseAnimGround);
        // The lambda reads ViewOrigin at the time of the call, so a test may move the view with a
        // second View without installing the hook again.
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
    }
    // Things are freed before the units that track them are reset: ground, terrain and object
    // layer go first, and ResetPicSetUnit and ResetLayerUnit come near the end.
    void TearDown() override {
        FreeGround();
        FreeTerrain();
        UninstallGroundStage();
        UninstallSectorStage();
        FreeSectorGrid();
        FreeSpritePalettes();
        // Grass appends to these lists, so entries left behind would push the next test's variants
        // away from the index v that matches their names.
        for (auto& type : engine::GeneralAssetTables().grass)
            for (auto& state : type) state.clear();
        world::DefGrass = {};
        world::GrassCount = 0;
        world::RevealAll = 0;
        engine::BlankGround = false;
        Ground256Mode = 0;
        // Null in tests that never called Objects.
        if (objects_ != nullptr) engine::free_layer(objects_);
        ResetViewFrame();
        ResetViewStages();
        world::ResetWorldState();
        engine::SetAnimatedGroundReleaseHook(previousRelease_);
        engine::SetViewGeometryHook(nullptr);
        engine::ResetRedrawRects();
        engine::ResetPicSetUnit();
        engine::ResetLayerUnit();
        engine::ScreenIs565 = false;
    }

    // A view of w x h at the map pixel (x, y) with its ground layer.
    void View(int32_t x, int32_t y, uint16_t w, uint16_t h) {
        // Both size pairs get the same w and h; the geometry hook takes its size from width2 and
        // height2.
        world::ViewOrigin = {x, y, w, h, w, h};
        ViewWidth = w;
        ViewHeight = h;
        // Comes last, after the view's position and size are in place.
        CreateGroundLayer();
    }

    // Grass type 1 with `standing` and `trampled` variants; variant v's frame f is a 4 x 4 square of palette index
    // f, drawn from the drawing point; each variant's palette maps index i to (state, variant, i).
    void Grass(int32_t standing, int32_t trampled) {
        // With one grass type in the rules, type numbers 0 and 7 in the cover test fall outside
        // the valid range.
        world::GrassCount = 1;
        world::tdefgrasstype& t = world::DefGrass.type[1];
        t.name = "Meadow";
        t.untrampledCount = uint8_t(standing);
        t.trampledCount = uint8_t(trampled);
        // State 1 is untrampled and state 2 trampled. The asset slots count states from 0, hence
        // state - 1 below.
        for (int32_t state = 1; state <= 2; ++state) {
            const int32_t n = state == 1 ? standing : trampled;
            for (int32_t v = 0; v < n; ++v) {
                const std::string name = "grass_small\\g" + std::to_string(state) + std::to_string(v);
                (state == 1 ? t.untrampled : t.trampled)[size_t(v)] = name;
                std::vector<fixtures::SetFrame> frames;
                // Frames are numbered from 1 but stored from 0: frame f lands at frames[f - 1].
                for (int32_t f = 1; f <= 15; ++f) {
                    engine::FramePicture pic(4, 4);
                    for (engine::FramePixel& p : pic.pixels) {
                        p.opaque = true;
                        // The palette index equals the frame number, so the colour that reaches
                        // the layer tells which frame was drawn.
                        p.index = uint8_t(f);
                    }
                    frames.push_back({4, 4, 0, 0, {}, engine::EncodeFrame('Z', pic)});
                }
                // Picture and palette must both be in the pack under the same base name before
                // LoadPicSetZ is called with that name.
                pack_.files[name + ".gmz"] = fixtures::SetFile('Z', frames);
                std::vector<uint8_t> colours;
                // State sits in bits 14 and up, the variant in bits 10 to 13 and the index in the
                // low byte. State 2, variant 1, index 9 gives 0x8000 + 0x400 + 9 = 0x8409.
                for (int32_t i = 0; i < 256; ++i) fixtures::U16(colours, uint16_t((state << 14) | (v << 10) | i));
                // The 256 two-byte colours take 512 bytes; zeros fill the file up to 1024.
                colours.resize(1024);
                pack_.files[name + ".p16"] = colours;
                // The reference is used up before the next emplace_back on this list, which could
                // move the slots.
                engine::AssetSlot& slot = engine::GeneralAssetTables().grass[1][size_t(state - 1)].emplace_back();
                engine::LoadPicSetZ(name, slot.set, slot.palette, false);
            }
        }
        // Runs after all slots are loaded, because it works from their palettes.
        prepare_grass_palettes();
    }

    // Reads the ground layer by view position. The layer wraps round, so the origin is added and
    // the sum taken modulo the size: at width 64 and originX 60, view x 10 is column 6. The second
    // modulo brings negative sums into range: -3 becomes 61. The pitch is in bytes, hence the
    // division by 2 for 16-bit pixels.
    uint16_t ViewPx(int32_t x, int32_t y) const {
        const engine::TLayer* l = GroundLayer();
        const int32_t px = ((x + l->originX) % l->width + l->width) % l->width;
        const int32_t py = ((y + l->originY) % l->height + l->height) % l->height;
        return l->pixels[size_t(py) * (l->pitch / 2) + px];
    }
    // Unlike the ground layer, the object layer is addressed directly, with no origin and no
    // wrapping.
    static uint16_t& ObjPx(engine::TLayer* l, int32_t x, int32_t y) {
        return l->pixels[size_t(y) * (l->pitch / 2) + x];
    }
    // The depth plane has the same row length as the pixels, so the same index serves both.
    static uint16_t& ObjZ(engine::TLayer* l, int32_t x, int32_t y) {
        return engine::LayerZPlane(*l)[size_t(y) * (l->pitch / 2) + x];
    }

    // Fills the ground layer's view pixel (x, y) with a pattern and its depth with 40 + x.
    void PatternGround() {
        // Writes by storage position and adds no origin, so the depth 40 + x belongs to view
        // column x only while the layer's origin is 0, as the fog tests expect after a new View.
        engine::TLayer* l = GroundLayer();
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) {
                // Within 64 x 48 pixels no two values are equal: 97 * dx = 31 * dy would need rows
                // 97 apart. A copy shifted by a pixel therefore shows up, and no value is 0, the
                // black of unseen ground.
                l->pixels[size_t(y) * (l->pitch / 2) + x] = uint16_t(0x2000 + 97 * x + 31 * y);
                engine::LayerZPlane(*l)[size_t(y) * (l->pitch / 2) + x] = uint16_t(40 + x);
            }
    }
    uint16_t GroundPx(int32_t x, int32_t y) const { return ViewPx(x, y); }

    // Created on first use with the view size of that moment and then kept. A test that wants a
    // new layer must free the old one first, and free_layer has to leave objects_ null for the
    // checks here and in TearDown to work.
    engine::TLayer* Objects() {
        if (objects_ == nullptr) objects_ = engine::create_layer_zbuffer(ViewWidth, ViewHeight, "obj");
        return objects_;
    }

    fixtures::MemoryPack pack_;
    engine::TLayer* objects_ = nullptr;
    engine::AnimatedGroundReleaseHook previousRelease_;
};

TEST_F(GroundLayerTest, GrassFrameTableIsTheTableOfTrampleStatesAndLevels) {
    // Rows: trample state 3, 2, 1, 0; columns: levels 1..15 as (state, frame).
    using Row = std::array<std::pair<int, int>, 15>;
    // Trample 3 keeps to untrampled pictures throughout. Trample 2 changes to the trampled ones
    // from level 9, and trample 1 and 0 use them at all levels, stopping at frames 9 and 8.
    const std::pair<int32_t, Row> rows[] = {
        {3,
         {{{1, 1},
           {1, 2},
           {1, 3},
           {1, 4},
           {1, 5},
           {1, 6},
           {1, 7},
           {1, 8},
           {1, 9},
           {1, 10},
           {1, 11},
           {1, 12},
           {1, 13},
           {1, 14},
           {1, 15}}}},
        {2,
         {{{1, 1},
           {1, 2},
           {1, 3},
           {1, 4},
           {1, 5},
           {1, 6},
           {1, 7},
           {1, 8},
           {2, 9},
           {2, 9},
           {2, 9},
           {2, 10},
           {2, 10},
           {2, 11},
           {2, 11}}}},
        {1,
         {{{2, 1},
           {2, 2},
           {2, 3},
           {2, 4},
           {2, 5},
           {2, 6},
           {2, 7},
           {2, 8},
           {2, 8},
           {2, 9},
           {2, 9},
           {2, 9},
           {2, 9},
           {2, 9},
           {2, 9}}}},
        {0,
         {{{2, 1},
           {2, 2},
           {2, 3},
           {2, 4},
           {2, 5},
           {2, 6},
           {2, 7},
           {2, 8},
           {2, 8},
           {2, 8},
           {2, 8},
           {2, 8},
           {2, 8},
           {2, 8},
           {2, 8}}}},
    };
    for (const auto& [trample, row] : rows)
        for (int32_t level = 1; level <= 15; ++level) {
            // The table is indexed by the level itself, while the expected row starts at level 1,
            // hence level - 1 below.
            const GrassFrame g = GrassFrameTable[size_t(trample)][size_t(level)];
            EXPECT_EQ(std::pair(int(g.state), int(g.frame)), row[size_t(level - 1)])
                << "trample " << trample << " level " << level;
        }
}

// Expected colours come from the prepared palette grids, so this test checks which cell and frame
// are chosen, not how the grids are shaded.
TEST_F(GroundLayerTest, ACoverByteChoosesLevelVariantStateFrameAndPalette) {
    Grass(4, 2);
    View(0, 0, 64, 48);
    struct Case {
        const char* name;
        // The low four bits are the level and the bits above them the seed: 0x75 is level 5, seed
        // 7.
        uint8_t cover;
        // Picks the row of GrassFrameTable: 0x39 is level 9, which with trample 2 gives state 2,
        // frame 9.
        int32_t trample;
        int8_t shade;
        int8_t relief;
        // The value 2 means type 1, 0 means type 0, and 14 means type 7, beyond the single type
        // defined.
        uint8_t flags;  // grass type in bits 1..7
        // Expected: nothing drawn when state is 0; else the variant (0-based), the frame and the palette cell.
        int32_t state;
        // The seed modulo the number of variants of the chosen state: seed 7 of 4 gives 3, seed 3
        // of 2 gives 1.
        int32_t variant;
        int32_t frame;
        // Equals 4 + relief: relief 2 gives row 6 and relief -3 gives row 1.
        int32_t row;     // a
        // Equals 4 + shade, less one for trample 0 and 1, but not below 1: shade -3 with trample 1
        // would give 0 and stays at 1. Trample 2 keeps the full column even when it takes a
        // trampled picture.
        int32_t column;  // b
    };
    const Case cases[] = {
        {"level 0 draws nothing", 0x30, 3, 0, 0, 2, 0, 0, 0, 0, 0},
        {"level 5, seed 3", 0x35, 3, 0, 0, 2, 1, 3, 5, 4, 4},
        {"seed 7 wraps to variant 3", 0x75, 3, 0, 0, 2, 1, 3, 5, 4, 4},
        {"trampled level 9 of seed 3: two trampled variants", 0x39, 2, 0, 0, 2, 2, 1, 9, 4, 4},
        {"flattened: state 2 frame 8, column one less", 0x2C, 0, 0, 0, 2, 2, 0, 8, 4, 3},
        {"shade -3 and relief 2", 0x01, 3, -3, 2, 2, 1, 0, 1, 6, 1},
        {"shade -3 flattened stays at column 1", 0x01, 1, -3, -3, 2, 2, 0, 1, 1, 1},
        {"shade 3 relief -3", 0x0F, 3, 3, -3, 2, 1, 0, 15, 1, 7},
        {"grass type 0 counts as 1", 0x35, 3, 0, 0, 0, 1, 3, 5, 4, 4},
        {"grass type beyond the rules counts as 1", 0x35, 3, 0, 0, 14, 1, 3, 5, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::kill_old_cliper(GroundLayer());
        // The background value 0x0001 marks pixels that no grass has touched.
        engine::clear_layer(GroundLayer(), 0x0001);
        world::tmapnode node;
        node.shade = c.shade;
        node.relief = c.relief;
        node.rememberedFlags = c.flags;
        // The square covers view columns 20 to 23 and rows 10 to 13, so (21, 11) lies inside it
        // and (24, 11) just past its right edge.
        DrawGroundCover(20, 10, c.cover, {0, 0, 64, 48}, node, c.trample);
        if (c.state == 0) {
            EXPECT_EQ(ViewPx(21, 11), 0x0001);
            continue;
        }
        // GrassPalettes counts variants from 1, while the case table counts them from 0.
        const GrassPaletteGrid* grid = GrassPalettes(1, c.state, c.variant + 1);
        ASSERT_NE(grid, nullptr);
        const uint16_t want = (*grid)[size_t(c.row - 1)][size_t(c.column - 1)][c.frame];
        EXPECT_EQ(ViewPx(21, 11), want);
        EXPECT_EQ(ViewPx(24, 11), 0x0001) << "the square is 4 wide";
    }
    // Outside the clip nothing is drawn; a state without variants draws nothing.
    engine::clear_layer(GroundLayer(), 0x0001);
    world::tmapnode node;
    node.rememberedFlags = 2;
    // The clip starts at column 30, to the right of the whole square.
    DrawGroundCover(20, 10, 0x35, {30, 0, 64, 48}, node, 3);
    EXPECT_EQ(ViewPx(21, 11), 0x0001);
    // Trample 0 asks for state 2 at level 5, and with the count at 0 there is no variant for the
    // seed to choose from.
    world::DefGrass.type[1].trampledCount = 0;
    DrawGroundCover(20, 10, 0x35, {0, 0, 64, 48}, node, 0);
    EXPECT_EQ(ViewPx(21, 11), 0x0001);
}

TEST_F(GroundLayerTest, UniformFogCopiesShadesOrBlacksAndKeepsTheDepth) {
    fixtures::MakeFlatMapOf(20, 20);
    const Rectangle& b = world::MapGrid->scrollBounds;
    View(b.left, b.top, 64, 48);
    PatternGround();
    int32_t fog = 1;
    // The stage holds a reference to the local fog, so the loop below changes the answer by
    // assignment. TearDown drops the lambda before another test could call it.
    ViewStages().getRectFog = [&fog](const Rectangle&) { return fog; };
    struct Case {
        const char* name;
        // One bit per kind of fog: 1 seen, 2 explored, 4 never seen. Several bits together mean a
        // mixed rectangle, and 0x80 must not influence the choice.
        int32_t fog;
        bool reveal;
        bool blank;
        int32_t mode;  // 0 copy, 1 shade, 2 black
    };
    const Case cases[] = {
        {"seen", 1, false, false, 0},        {"explored", 2, false, false, 1},
        {"never seen", 4, false, false, 2},  {"changed bit ignored", 0x81, false, false, 0},
        {"revealed", 4, true, false, 0},     {"revealed, mixed", 7, true, false, 0},
        {"blank ground", 1, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fog = c.fog;
        world::RevealAll = c.reveal ? 1 : 0;
        engine::BlankGround = c.blank;
        engine::TLayer* o = Objects();
        // Colour 0x7777 and depth 0 are set beforehand, so any write outside the copied rectangle
        // is noticed.
        engine::fill_layer_rect({0, 0, 64, 48}, o, 0x7777);
        engine::clear_layer_zbuffer(o, 0);
        CopyGroundToObjectLayer(o, {8, 6, 40, 30});
        // Mismatches are counted and checked once per case, which keeps a failure from printing
        // thousands of lines.
        int32_t wrong = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                // The right and bottom edges are exclusive: columns 8 to 39 and rows 6 to 29 are
                // copied.
                const bool inside = x >= 8 && x < 40 && y >= 6 && y < 30;
                const uint16_t g = GroundPx(x, y);
                const uint16_t want = !inside ? 0x7777 : c.mode == 0 ? g : c.mode == 1 ? engine::FogShadeTable[g] : 0;
                wrong += ObjPx(o, x, y) != want;
                // The depth 40 + x is expected in all modes, so black ground must still carry its
                // depth into the object layer.
                wrong += ObjZ(o, x, y) != (inside ? 40 + x : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GroundLayerTest, MixedRectanglesAboveOneHundredFiftyBothWaysSplitIntoQuarters) {
    fixtures::MakeFlatMapOf(60, 60);
    const Rectangle& b = world::MapGrid->scrollBounds;
    View(b.left, b.top, 320, 240);
    std::vector<Rectangle> asked;
    // Answers seen plus explored for whatever is asked, quarters included, and records the
    // rectangles in the order of the questions.
    ViewStages().getRectFog = [&asked](const Rectangle& r) {
        asked.push_back(r);
        return 3;
    };
    const int32_t x = b.left;
    const int32_t y = b.top;
    struct Case {
        const char* name;
        Rectangle view;
        std::vector<Rectangle> asked;  // map pixels
    };
    // The whole rectangle is asked about first, then top left, top right, bottom left and bottom
    // right. With 151 pixels the middle is 10 + 151 / 2 = 85, so the left quarters are 75 wide and
    // the right ones 76. A side of exactly 150 prevents the split.
    const Case cases[] = {
        {"151 x 151",
         {10, 10, 161, 161},
         {{x + 10, y + 10, x + 161, y + 161},
          {x + 10, y + 10, x + 85, y + 85},
          {x + 85, y + 10, x + 161, y + 85},
          {x + 10, y + 85, x + 85, y + 161},
          {x + 85, y + 85, x + 161, y + 161}}},
        {"150 x 200", {10, 10, 160, 210}, {{x + 10, y + 10, x + 160, y + 210}}},
        {"200 x 150", {10, 10, 210, 160}, {{x + 10, y + 10, x + 210, y + 160}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        CopyGroundToObjectLayer(Objects(), c.view);
        EXPECT_EQ(asked, c.asked);
    }
    // Uniform fog never splits.
    ViewStages().getRectFog = [&asked](const Rectangle& r) {
        asked.push_back(r);
        return 2;
    };
    asked.clear();
    // Larger than 150 both ways, yet the answer 2 has a single bit, so the one question about the
    // whole is enough.
    CopyGroundToObjectLayer(Objects(), {0, 0, 300, 220});
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(GroundLayerTest, InAMixedRectangleTheGroundNearEachHexCentreShowsThatHexsFog) {
    for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        // The map, sectors and hex shapes are built inside this scope and freed before it ends, so
        // none is carried over into the other edition.
        core::ScopedEdition scoped(edition);
        SCOPED_TRACE(edition == core::EditionKind::Small ? "small" : "full");
        fixtures::MakeFlatMapOf(16, 16);
        // Indexed by (hx * 2 + hy) % 3, which differs between neighbours along a row or a column,
        // so the fog changes from hex to hex.
        const uint8_t states[3] = {1, 2, 4};
        world::ForEachHex(*world::MapGrid,
                          [&](int32_t hx, int32_t hy) { world::MapCell(hx, hy).fog = states[(hx * 2 + hy) % 3]; });
        BuildSectorGrid();
        BuildHexShapes();
        InstallSectorStage();
        const Rectangle& b = world::MapGrid->scrollBounds;
        if (objects_ != nullptr) engine::free_layer(objects_);
        View(b.left, b.top, 200, 160);
        PatternGround();
        engine::TLayer* o = Objects();
        // At 200 x 160 the mixed rectangle is split into quarters of 100 x 80 before the hex
        // outlines come into play.
        CopyGroundToObjectLayer(o, {0, 0, 200, 160});
        int32_t checked = 0;
        int32_t wrong = 0;
        world::ForEachHex(*world::MapGrid, [&](int32_t hx, int32_t hy) {
            if (world::IsInvalidHex(hx, hy)) return;
            const world::ScreenPos p = world::HexToScreen(hx, hy);
            const int32_t mode = (hx * 2 + hy) % 3;
            for (int32_t dy = -3; dy <= 3; ++dy)
                for (int32_t dx = -3; dx <= 3; ++dx) {
                    // Keeps the 29 pixels within 3 of the centre, well away from the outline,
                    // where the fog of a neighbour may begin.
                    if (dx * dx + dy * dy > 9) continue;
                    const int32_t vx = p.x + dx - b.left;
                    const int32_t vy = p.y + dy - b.top;
                    if (vx < 0 || vy < 0 || vx >= 200 || vy >= 160) continue;
                    const uint16_t g = GroundPx(vx, vy);
                    const uint16_t want = mode == 0 ? g : mode == 1 ? engine::FogShadeTable[g] : 0;
                    ++checked;
                    wrong += ObjPx(o, vx, vy) != want;
                }
        });
        // Ensures that enough pixels were compared: more than 500 takes at least 18 hex centres at
        // 29 pixels each.
        EXPECT_GT(checked, 500);
        EXPECT_EQ(wrong, 0);
        // The stage goes before the shapes and the grid it draws on.
        UninstallSectorStage();
        FreeHexShapes();
        FreeSectorGrid();
        engine::free_layer(objects_);
        world::ResetWorldState();
    }
}

TEST_F(GroundLayerTest, AnimatedGroundFramesFollowTheTickAndTheirNames) {
    // Three 8-bit pictures of 14 x 12, filled with palette index 5, 6 and 7, so the drawn colour
    // names the frame.
    for (int32_t j = 0; j < 3; ++j)
        pack_.Put("misc\\water" + std::string("000") + char('0' + j) + ".bmp",
                  fixtures::BmpFile(14, 12, 8, std::vector<uint8_t>(14 * 12, uint8_t(5 + j))));
    pack_.Put("misc\\deep0000.bmp", fixtures::BmpFile(2, 2, 24, std::vector<uint8_t>(12, 1)));
    SetAnimGround(2, "misc\\water0000.bmp", 100, 60, false);
    // The pointer is read again after later View calls, so making a new ground layer must leave
    // the item in its slot.
    tanimground* item = AnimGround(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->frameCount, 3);
    // The small edition's frames are 9/14 and 8/12 of the picture.
    EXPECT_EQ(item->width, 9);
    EXPECT_EQ(item->height, 8);
    fixtures::MakeFlatMapOf(20, 20);
    View(0, 0, 64, 48);
    // Stored by the full edition at (100, 60): (64, 40) here.
    EXPECT_EQ(item->x, 64);
    EXPECT_EQ(item->y, 40);
    // The frame is tick / 7 modulo the 3 frames: tick 20 gives 2, 21 starts again at 0, and 700
    // gives 100 % 3 = 1.
    const std::pair<int32_t, int32_t> ticks[] = {{0, 0}, {6, 0}, {7, 1}, {13, 1}, {14, 2}, {20, 2}, {21, 0}, {700, 1}};
    for (const auto& [tick, frame] : ticks) {
        world::CurrentTick = tick;
        DrawAnimGround(2);
        EXPECT_EQ(item->currentFrame, frame) << "tick " << tick;
    }
    // Drawn only over terrain tiles, through the terrain palette, and handed to the objects.
    fixtures::TerrainFileSpec spec;
    spec.columns = spec.rows = 1;
    for (int32_t i = 0; i < 256; ++i) spec.palette[size_t(i)] = uint16_t(0x3000 + i);
    spec.tiles = {{1, std::vector<uint8_t>(2688, 1)}};
    ASSERT_TRUE(LoadTerrainBytes(fixtures::TerrainFile(spec)));
    // Moves the view so that the item at map pixel (64, 40) appears at view pixel (24, 20).
    View(40, 20, 64, 48);
    // Earlier draws may have queued rectangles; the one popped below must come from the next draw.
    engine::ResetRedrawRects();
    world::CurrentTick = 14;
    DrawAnimGround(2);
    // Tick 14 shows frame 2, whose index 7 becomes 0x3007 in the terrain palette. The next two
    // probes check the far corner of the 9 x 8 picture and the column left of it.
    EXPECT_EQ(ViewPx(24, 20), 0x3007);
    EXPECT_EQ(ViewPx(24 + 8, 20 + 7), 0x3007);
    EXPECT_NE(ViewPx(23, 20), 0x3007);
    Rectangle r;
    ASSERT_TRUE(engine::PopOrRect(r));
    // In map pixels, not view pixels: 64 + 9 = 73 and 40 + 8 = 48.
    EXPECT_EQ(r, (Rectangle{64, 40, 73, 48}));
    struct Case {
        const char* name;
        std::string file;
        int32_t frames;
    };
    const Case cases[] = {
        {"no dot", "misc\\water0000bmp", 0},
        {"fewer than four characters before the dot", "wa.bmp", 0},
        {"a first frame missing", "misc\\lake0000.bmp", 0},
        {"the numbering starts at 0 whatever the name says", "misc\\water0007.bmp", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetAnimGround(4, c.file, 0, 0, true);
        // A name that yields no frames still fills the slot, with an item of frame count 0 and
        // width 0.
        ASSERT_NE(AnimGround(4), nullptr);
        EXPECT_EQ(AnimGround(4)->frameCount, c.frames);
        EXPECT_EQ(AnimGround(4)->width, c.frames > 0 ? 9 : 0);
    }
    // The picture has 24 bits per pixel, and a frame must hold palette indices.
    EXPECT_THROW(SetAnimGround(5, "misc\\deep0000.bmp", 0, 0, true), AnimGroundBitmapError);
    try {
        SetAnimGround(6, "..\\water0000.bmp", 0, 0, true);
        ADD_FAILURE() << "an unsafe name was taken";
    } catch (const AnimGroundNameError& e) {
        EXPECT_STREQ(e.what(), "Bad animated ground name ..\\water0000.bmp");
    }
    // The refused name must leave the slot empty.
    EXPECT_EQ(AnimGround(6), nullptr);
    FreeAnimGrounds();
    for (int32_t s = 0; s < AnimGroundSlots; ++s) EXPECT_EQ(AnimGround(s), nullptr);
}

TEST_F(GroundLayerTest, SeventeenFramesAtMostAndAFullSizeEditionKeepsThem) {
    core::ScopedEdition full(core::EditionKind::Full);
    for (int32_t j = 0; j < 20; ++j) {
        std::string n = std::to_string(j);
        // Pads the number to four digits, so 12 becomes w0012.bmp; the twenty files run on without
        // a gap past the limit of 17.
        pack_.Put("w" + std::string(4 - n.size(), '0') + n + ".bmp",
                  fixtures::BmpFile(14, 12, 8, std::vector<uint8_t>(168, 9)));
    }
    SetAnimGround(0, "w0000.bmp", 10, 20, false);
    EXPECT_EQ(AnimGround(0)->frameCount, 17);
    // In the full edition neither the picture nor the stored position is scaled down.
    EXPECT_EQ(AnimGround(0)->width, 14);
    EXPECT_EQ(AnimGround(0)->x, 10);
}

TEST_F(GroundLayerTest, QueuedRectanglesAreDrawnEvenAlignedAndHandedToTheObjects) {
    fixtures::MakeFlatMapOf(30, 30);
    const Rectangle& b = world::MapGrid->scrollBounds;
    View(b.left, b.top, 64, 48);
    StartGround();
    // StartGround fills the layer with this red, so a pixel that is still red has not been
    // redrawn.
    const uint16_t red = engine::RGBToPixel(255, 0, 0);
    EXPECT_EQ(ViewPx(10, 10), red);
    // No terrain: the rectangle as queued, black; with tiles it would shrink to even edges.
    engine::AddGrRect({b.left + 3, b.top + 3, b.left + 9, b.top + 9});
    RedrawGround();
    EXPECT_EQ(ViewPx(3, 3), 0);
    EXPECT_EQ(ViewPx(2, 3), red);
    Rectangle r;
    ASSERT_TRUE(engine::PopOrRect(r));
    EXPECT_EQ(r, (Rectangle{b.left + 3, b.top + 3, b.left + 9, b.top + 9}));
    // A node's ground: (x - 15, y - 30, x + 15, y + 10) when it meets the view.
    world::NodePos n{-1, -1};
    world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
        const world::ScreenPos q = world::NodeToScreen(nx, ny);
        if (n.nx < 0 && q.x > b.left + 20 && q.y > b.top + 20) n = {nx, ny};
    });
    const world::ScreenPos p = world::NodeToScreen(n.nx, n.ny);
    MarkHexGroundDirty(n.nx, n.ny);
    ASSERT_TRUE(engine::PopGrRect(r));
    // The full rectangle is queued, not cut to the view, even where y - 30 reaches above it.
    EXPECT_EQ(r, (Rectangle{p.x - 15, p.y - 30, p.x + 15, p.y + 10}));
    // Hex (28, 28) lies near the far corner of the 30 x 30 map, far from the 64 x 48 view at its
    // top left. The queue is already empty here, so a failed pop shows that nothing was added.
    n = world::HexToNode(28, 28);
    MarkHexGroundDirty(n.nx, n.ny);
    EXPECT_FALSE(engine::PopGrRect(r)) << "outside the view";
}

TEST_F(GroundLayerTest, TheGroundImageModeBuildsOnceAndQueuesTheView) {
    fixtures::MakeFlatMapOf(10, 10);
    const Rectangle& b = world::MapGrid->scrollBounds;
    View(b.left, b.top, 64, 48);
    SetGround256Mode(true);
    ASSERT_NE(GroundImage256(), nullptr);
    EXPECT_EQ(Ground256Mode, 1);
    Rectangle r;
    // Counting also empties the queue, so the RedrawGround below handles just the view rectangle
    // added for it. How many pieces the view is queued in is left open.
    int32_t queued = 0;
    while (engine::PopGrRect(r)) ++queued;
    EXPECT_GE(queued, 1);
    // Drawn without tiles through the image's palette, the image's pixel (X, Y) at map pixel (X - 36, Y - 64).
    engine::AddGrRect(world::GetViewRect());
    RedrawGround();
    const engine::TLayer256& image = *GroundImage256();
    // Image columns and rows start one terrain margin before map pixel 0, so the margin is added
    // to the map position of view pixel (5, 7).
    const int32_t ix = b.left + 5 + TerrainMarginX();
    const int32_t iy = b.top + 7 + TerrainMarginY();
    // The image has one byte per pixel, so its pitch is used undivided, unlike the 16-bit layers.
    EXPECT_EQ(ViewPx(5, 7), image.palette[image.data[size_t(iy) * image.pitch + ix]]);
    // Switching off changes the mode but keeps the image; FreeGround is what releases it.
    SetGround256Mode(false);
    EXPECT_EQ(Ground256Mode, 0);
    EXPECT_NE(GroundImage256(), nullptr) << "kept until the game ends";
    FreeGround();
    EXPECT_EQ(GroundImage256(), nullptr);
}

}  // namespace
}  // namespace render
