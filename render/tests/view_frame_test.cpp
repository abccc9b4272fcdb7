// The game view's frame: incremental repaints equal a from-scratch redraw over a scripted run, the scroll decision,
// a size change, marker ageing, the extra options, the pixel tables and the statistics text.
#include "render/view_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "core/edition.h"
#include "core/reg_tree.h"
#include "engine/assets/asset_loaders.h"
#include "engine/assets/game_graphics.h"
#include "engine/color_profile.h"
#include "engine/display_cells.h"
#include "engine/drawing_state.h"
#include "engine/frame_encode.h"
#include "engine/layer.h"
#include "engine/layer_blit.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "engine/redraw_rects.h"
#include "render/ground_cache.h"
#include "render/ground_layer.h"
#include "render/hex_shapes.h"
#include "render/object_layer.h"
#include "render/reg_pic.h"
#include "render/screen_sectors.h"
#include "render/sprite_palettes.h"
#include "render/terrain_tiles.h"
#include "render/tests/stand_in_maker.h"
#include "render/view_stages.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/pic_set_builder.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/rules_grass.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::Rectangle;

class ViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        world::ResetWorldState();
        world::SetRenderReleaseHook(ReleaseRenderResource);
        engine::ResetLayerUnit();
        engine::ResetPicSetUnit();
        engine::ResetRedrawRects();
        engine::ExtraOptions.fill(1);
        ResetViewStages();
        ResetViewFrame();
        ViewStages().setTextOutColour = [] {};
        ViewStages().makeHumanSprite = [this](world::tclovek& h, uint8_t) {
            const Look& look = looks_[h.id];
            standin::MakeStandInPicture(h.pic1, h.pic2, look.x, look.y, look.set, nullptr, look.depth, 1, false);
        };
        engine::SetViewGeometryHook([] {
            const world::ViewState& v = world::ViewOrigin;
            return engine::ViewGeometry{v.x, v.y, v.width2, v.height2};
        });
    }
    void TearDown() override {
        world::ClearObjectTable();
        FreeGround();
        FreeTerrain();
        UninstallGroundStage();
        UninstallSectorStage();
        FreeSectorGrid();
        FreeSpritePalettes();
        for (auto& type : engine::GeneralAssetTables().grass)
            for (auto& state : type) state.clear();
        world::DefGrass = {};
        world::GrassCount = 0;
        engine::SetAnimatedGroundReleaseHook(nullptr);
        ResetViewFrame();
        ResetViewStages();
        world::ResetWorldState();
        engine::SetViewGeometryHook(nullptr);
        sets_.clear();
        engine::ResetRedrawRects();
        engine::ResetPicSetUnit();
        engine::ResetLayerUnit();
        engine::ExtraOptions.fill(1);
        engine::GamePaused = false;
        engine::ScreenIs565 = false;
        SetGroundCacheEnabled(true);
        core::ResetEdition();
    }

    void StartView(int32_t columns, int32_t rows, uint16_t w, uint16_t h) {
        fixtures::MakeFlatMapOf(columns, rows);
        const Rectangle& b = world::MapGrid->scrollBounds;
        world::ViewOrigin = {b.left, b.top, w, h, w, h};
        InitGameView();
        StartGameView();
    }

    engine::TPicSet* Solid(uint16_t colour, uint16_t w, uint16_t h) {
        engine::FramePicture pic(w, h);
        for (engine::FramePixel& p : pic.pixels) {
            p.opaque = true;
            p.level = 8;
            p.word = colour;
        }
        const std::string name = "solid" + std::to_string(sets_.size()) + ".gma";
        pack_.files[name] = fixtures::SetFile('A', {{w, h, 0, 0, {}, engine::EncodeFrame('A', pic)}});
        return sets_.emplace_back(std::make_unique<engine::TPicSet>(name)).get();
    }

    world::tclovek& Human(engine::TPicSet* set, int32_t x, int32_t y, int32_t depth) {
        auto* h = world::NewNumberedRecord<world::tclovek>(0);
        h->kind = world::ObjectKind::Human;
        h->placed = true;
        looks_[h->id] = {set, x, y, depth};
        return *h;
    }

    // The object layer equals a redraw of everything from scratch: compared, then given back as it was.
    ::testing::AssertionResult EqualsFullRedraw() {
        engine::TLayer* l = ObjectLayer();
        const size_t words = size_t(l->pitch / 2) * l->height;
        std::vector<uint16_t> pixels(l->pixels, l->pixels + words);
        std::vector<uint16_t> depth(engine::LayerZPlane(*l), engine::LayerZPlane(*l) + words);
        const Rectangle whole{0, 0, l->width, l->height};
        // With the ground stage, the ground layer is drawn from scratch as well, and must equal what the frames
        // left in it.
        engine::TLayer* g = ground_ ? GroundLayer() : nullptr;
        std::vector<uint16_t> groundPixels;
        std::vector<uint16_t> groundDepth;
        int32_t wrongGround = 0;
        if (g != nullptr) {
            const size_t n = size_t(g->pitch / 2) * g->height;
            groundPixels.assign(g->pixels, g->pixels + n);
            groundDepth.assign(engine::LayerZPlane(*g), engine::LayerZPlane(*g) + n);
            DrawGroundRect(world::GetViewRect());
            for (size_t i = 0; i < n; ++i)
                wrongGround += g->pixels[i] != groundPixels[i] || engine::LayerZPlane(*g)[i] != groundDepth[i];
        }
        engine::set_new_cliper_r(l, whole);
        ViewStages().copyGroundToObjectLayer(l, whole);
        DrawObjectsInRect(whole);
        engine::kill_old_cliper(l);
        int32_t wrongPixels = 0;
        int32_t wrongDepths = 0;
        for (int32_t y = 0; y < l->height; ++y)
            for (int32_t x = 0; x < l->width; ++x) {
                const size_t i = size_t(y) * (l->pitch / 2) + x;
                wrongPixels += l->pixels[i] != pixels[i];
                wrongDepths += engine::LayerZPlane(*l)[i] != depth[i];
            }
        std::copy(pixels.begin(), pixels.end(), l->pixels);
        std::copy(depth.begin(), depth.end(), engine::LayerZPlane(*l));
        if (g != nullptr) {
            std::copy(groundPixels.begin(), groundPixels.end(), g->pixels);
            std::copy(groundDepth.begin(), groundDepth.end(), engine::LayerZPlane(*g));
        }
        if (wrongPixels == 0 && wrongDepths == 0 && wrongGround == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << wrongPixels << " pixels and " << wrongDepths << " depths differ, " << wrongGround << " of the ground";
    }

    struct Look {
        engine::TPicSet* set = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        int32_t depth = -1;
    };
    // The ground stage with terrain tiles of every drawn kind under the whole map, and grass of one type with two
    // standing and two trampled variants, whose frames reach 20 pixels above a node and 8 beside it, at every node.
    void GroundWithTilesAndGrass() {
        ground_ = true;
        engine::SetAnimatedGroundReleaseHook(ReleaseAnimGround);
        InstallGroundStage();
        InstallSectorStage();
        const Rectangle& b = world::MapGrid->pixelBounds;
        fixtures::TerrainFileSpec spec;
        spec.columns = uint32_t((b.right + TerrainMarginX()) / TerrainTileWidth() + 1);
        spec.rows = uint32_t((b.bottom + TerrainMarginY()) / TerrainTileHeight() + 1);
        for (int32_t i = 0; i < 256; ++i) spec.palette[size_t(i)] = uint16_t(0x0841 * (i % 31) + i);
        auto block = [](size_t n, uint32_t seed) {
            std::vector<uint8_t> v(n);
            for (size_t k = 0; k < n; ++k) v[k] = uint8_t(k * 5 + seed * 17 + k / 56);
            return v;
        };
        for (uint32_t i = 0; i < spec.columns * spec.rows; ++i) {
            std::vector<uint8_t> depth = block(2688, i);
            switch (i % 5) {
                case 0: spec.tiles.push_back({1, block(2688, i)}); break;
                case 1: spec.tiles.push_back({2, block(1344, i)}); break;
                case 2: spec.tiles.push_back({3, block(672, i)}); break;
                case 3: spec.tiles.push_back({4, fixtures::TerrainReference(int16_t(i - 3))}); break;
                default: {
                    std::vector<uint8_t> both = block(2688, i);
                    both.insert(both.end(), depth.begin(), depth.end());
                    spec.tiles.push_back({129, both});
                }
            }
        }
        // A tile without a picture, when asked: the ground there is left as it was.
        if (hole_ >= 0) spec.tiles[size_t(hole_)] = {0, {}};
        // Set as a map's "MAP_GBI" sets it, so that the start of the view keeps it.
        pack_.files["groundbi\\test.gbi"] = fixtures::TerrainFile(spec);
        SetTerrain("groundbi\\test.gbi");
        ASSERT_TRUE(TerrainLoaded());
        world::GrassCount = 1;
        world::tdefgrasstype& t = world::DefGrass.type[1];
        t.name = "Meadow";
        t.untrampledCount = 2;
        t.trampledCount = 2;
        for (int32_t state = 1; state <= 2; ++state)
            for (int32_t v = 0; v < 2; ++v) {
                const std::string name = "grass_small\\m" + std::to_string(state) + std::to_string(v);
                (state == 1 ? t.untrampled : t.trampled)[size_t(v)] = name;
                std::vector<fixtures::SetFrame> frames;
                for (int32_t f = 1; f <= 15; ++f) {
                    engine::FramePicture pic(16, 20);
                    for (int32_t y = 0; y < 20; ++y)
                        for (int32_t x = 0; x < 16; ++x) {
                            engine::FramePixel& p = pic.At(x, y);
                            p.opaque = (x + y + f) % 3 != 0 && y > 20 - f;
                            p.index = uint8_t(1 + (x * 7 + y + 16 * state + 32 * v) % 200);
                        }
                    frames.push_back({16, 20, -8, -20, {}, engine::EncodeFrame('Z', pic)});
                }
                pack_.files[name + ".gmz"] = fixtures::SetFile('Z', frames);
                std::vector<uint8_t> colours(1024);
                for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 11 + state + v);
                pack_.files[name + ".p16"] = colours;
                engine::AssetSlot& slot = engine::GeneralAssetTables().grass[1][size_t(state - 1)].emplace_back();
                engine::LoadPicSetZ(name, slot.set, slot.palette, false);
            }
        prepare_grass_palettes();
        std::mt19937 rng(11);
        world::ForEachNode(*world::MapGrid, [&rng](int32_t nx, int32_t ny) {
            world::tmapnode& n = world::MapNode(nx, ny);
            n.rememberedCover = uint8_t(rng() & 255);
            n.rememberedGrowth = uint8_t(rng() & 0xC0);
            n.rememberedFlags = 2;
        });
    }

    // Objects appear, move and vanish, the view scrolls by small and large steps and an option toggles;
    // `beforeFrame` adds what a case changes besides. After every frame the object layer equals a full redraw.
    void ScriptedRun(const std::function<void(int32_t frame)>& beforeFrame);

    bool ground_ = false;
    int32_t hole_ = -1;
    fixtures::MemoryPack pack_;
    std::vector<std::unique_ptr<engine::TPicSet>> sets_;
    std::map<int32_t, Look> looks_;
};

TEST_F(ViewFrameTest, IncrementalFramesEqualAFullRedrawOverAScriptedRun) {
    StartView(60, 60, 160, 120);
    ScriptedRun(nullptr);
}

TEST_F(ViewFrameTest, IncrementalFramesWithGroundGrassAndAMovingFogBorderEqualAFullRedraw) {
    // The cover stays as it is during the run: a change of it repaints only around its node, by design.
    fixtures::MakeFlatMapOf(60, 60);
    GroundWithTilesAndGrass();
    const Rectangle& b = world::MapGrid->scrollBounds;
    world::ViewOrigin = {b.left, b.top, 160, 120, 160, 120};
    BuildSectorGrid();
    InitGameView();
    StartGameView();
    ASSERT_TRUE(TerrainLoaded());
    // The border runs down the map from the left: seen, then 60 pixels explored, then never seen.
    auto fogAt = [](int32_t border, int32_t x, int32_t y) -> uint8_t {
        const int32_t sx = world::HexToScreen(x, y).x - world::ViewOrigin.x;
        return sx < border ? 1 : sx < border + 60 ? 2 : 4;
    };
    world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) { world::MapCell(x, y).fog = fogAt(20, x, y); });
    ScriptedRun([&](int32_t frame) {
        const int32_t border = 20 + (frame * 3) % 120;
        world::ForEachHex(*world::MapGrid, [&](int32_t x, int32_t y) {
            const uint8_t fog = fogAt(border, x, y);
            if (world::MapCell(x, y).fog == fog) return;
            world::MapCell(x, y).fog = fog;
            MarkHexSectorsDirty(x, y);
        });
    });
}

void ViewFrameTest::ScriptedRun(const std::function<void(int32_t frame)>& beforeFrame) {
    constexpr uint16_t W = 160;
    const Rectangle bounds = world::MapGrid->scrollBounds;
    ASSERT_GT(bounds.right - bounds.left, 3 * W);
    std::mt19937 rng(5);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    std::vector<engine::TPicSet*> looks;
    for (int32_t i = 0; i < 6; ++i)
        looks.push_back(Solid(uint16_t(0x1000 * (i + 1) + 0x55), uint16_t(6 + 3 * i), uint16_t(10 + 2 * i)));
    std::vector<world::tclovek*> humans;
    // Scrolls of 2, 8 and 4/5 W - 2 pixels, to and fro on both axes.
    const int32_t steps[] = {2, 8, W * 4 / 5 - 2, -2, -8, -(W * 4 / 5 - 2)};
    for (int32_t frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(frame);
        // Objects appear, move and vanish, around the view and across its edges.
        const world::ViewState& v = world::ViewOrigin;
        if (humans.size() < 12 || pick(0, 3) == 0) {
            engine::TPicSet* set = looks[size_t(pick(0, 5))];
            // Each its own depth: the sort key follows the dirty rectangle, which may reorder two unchanged
            // pictures without a repaint, so overlaps are left to the depth test.
            humans.push_back(&Human(set, v.x + pick(-40, W + 20), v.y + pick(-40, 140), 0));
            looks_[humans.back()->id].depth = 40 + humans.back()->id;
        }
        for (world::tclovek* h : humans)
            if (pick(0, 2) == 0) {
                looks_[h->id].x += pick(-6, 6);
                looks_[h->id].y += pick(-6, 6);
            }
        if (pick(0, 4) == 0 && !humans.empty()) {
            const size_t k = size_t(pick(0, int32_t(humans.size()) - 1));
            ReleaseObjectPics(*humans[k]);
            world::ReleaseObjectRecord(humans[k]);
            humans.erase(humans.begin() + std::ptrdiff_t(k));
        }
        if (frame % 3 == 0) {
            const int32_t s = steps[size_t(pick(0, 5))];
            int32_t nx = world::ViewOrigin.x + (frame % 2 ? s : 0);
            int32_t ny = world::ViewOrigin.y + (frame % 2 ? 0 : s / 2 * 2);
            if (nx >= bounds.left && nx + W <= bounds.right) world::ViewOrigin.x = nx;
            if (ny >= bounds.top && ny + 120 <= bounds.bottom) world::ViewOrigin.y = ny;
        }
        if (frame == 100 || frame == 101) engine::ExtraOptions[engine::EoShadows] ^= 1;
        if (beforeFrame) beforeFrame(frame);
        ViewFrame();
        ASSERT_TRUE(EqualsFullRedraw());
    }
}

// The frames of a run with the composed ground kept in blocks are those of the same run drawn from the tiles and
// pictures every time, colours and depths of the ground and object layers, in both editions: scrolls in the four
// directions by small steps, one of more than four fifths of the view, a whole redraw; grass that grows or is worn
// in view (its ground queued as the node memory queues it) and out of view (seen only when the view comes to it),
// craters that lower the relief under the grass; a fog border; a tile without a picture in view, whose block is
// drawn as the ground always was.
TEST_F(ViewFrameTest, TheComposedGroundDrawsTheFramesTheTilesAndPicturesDraw) {
    struct Frame {
        std::vector<uint16_t> ground, groundDepth, objects, objectDepth;
        bool operator==(const Frame&) const = default;
    };
    constexpr uint16_t W = 200, H = 150;
    // One battlefield, drawn twice from the same start: the nodes' memory is put back before the second run.
    std::vector<world::tmapnode> start;
    auto run = [&](bool cache) {
        SetGroundCacheEnabled(cache);
        size_t k = 0;
        world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
            if (start.size() < k + 1) start.push_back(world::MapNode(nx, ny));
            world::MapNode(nx, ny) = start[k++];
        });
        const Rectangle bounds = world::MapGrid->scrollBounds;
        world::ViewOrigin = {bounds.left + 40, bounds.top + 20, W, H, W, H};
        engine::ResetRedrawRects();
        ResetViewFrame();
        InitGameView();
        StartGameView();
        EXPECT_TRUE(TerrainLoaded());
        std::mt19937 rng(3);
        // Right, down, left, up by even steps, odd ones, a jump past four fifths of the view and back, a whole redraw.
        const std::pair<int32_t, int32_t> moves[] = {{8, 0},  {0, 8},   {-8, 0},  {0, -8},   {40, 0},
                                                     {0, 24}, {-40, 0}, {0, -24}, {2, 2},    {-2, -2},
                                                     {3, 1},  {-3, -1}, {170, 0}, {-170, 0}, {0, 0}};
        std::vector<Frame> frames;
        for (int32_t f = 0; f < 60; ++f) {
            const auto [dx, dy] = moves[size_t(f) % std::size(moves)];
            world::ViewOrigin.x = std::clamp(world::ViewOrigin.x + dx, bounds.left, bounds.right - W);
            world::ViewOrigin.y = std::clamp(world::ViewOrigin.y + dy, bounds.top, bounds.bottom - H);
            if (dx == 0 && dy == 0) RequestViewRedraw();
            if (f % 4 == 1)
                world::ForEachNode(*world::MapGrid, [&](int32_t nx, int32_t ny) {
                    if (rng() % 40 != 0) return;
                    world::tmapnode& n = world::MapNode(nx, ny);
                    if (rng() % 3 == 0) {
                        // A crater: the relief lowered as a blast lowers it, the grass as it was.
                        n.relief = int8_t(std::max(-3, n.relief - 1));
                    } else {
                        n.rememberedCover = uint8_t(rng() & 255);
                        n.rememberedGrowth = uint8_t(rng() & 0xC0);
                    }
                    MarkHexGroundDirty(nx, ny);
                });
            ViewFrame();
            Frame frame;
            engine::TLayer* g = GroundLayer();
            engine::TLayer* o = ObjectLayer();
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x) {
                    const size_t at =
                        size_t((y + g->originY) % g->height) * (g->pitch / 2) + size_t((x + g->originX) % g->width);
                    frame.ground.push_back(g->pixels[at]);
                    frame.groundDepth.push_back(engine::LayerZPlane(*g)[at]);
                    const size_t here = size_t(y) * (o->pitch / 2) + size_t(x);
                    frame.objects.push_back(o->pixels[here]);
                    frame.objectDepth.push_back(engine::LayerZPlane(*o)[here]);
                }
            frames.push_back(std::move(frame));
        }
        return frames;
    };
    for (core::EditionKind edition : {core::EditionKind::Small, core::EditionKind::Full}) {
        SCOPED_TRACE(edition == core::EditionKind::Small ? "small" : "full");
        core::SetEdition(edition);
        start.clear();
        fixtures::MakeFlatMapOf(60, 60);
        hole_ = 40;
        GroundWithTilesAndGrass();
        BuildSectorGrid();
        world::ForEachHex(*world::MapGrid, [](int32_t x, int32_t y) {
            const int32_t sx = world::HexToScreen(x, y).x;
            world::MapCell(x, y).fog = sx < 400 ? 1 : sx < 460 ? 2 : 4;
        });
        const std::vector<Frame> drawn = run(false);
        const std::vector<Frame> cached = run(true);
        EXPECT_GT(GroundCacheBlocks(), 0);
        ASSERT_EQ(drawn.size(), cached.size());
        for (size_t f = 0; f < drawn.size(); ++f) {
            SCOPED_TRACE(f);
            size_t wrong[4] = {};
            for (size_t i = 0; i < drawn[f].ground.size(); ++i) {
                wrong[0] += drawn[f].ground[i] != cached[f].ground[i];
                wrong[1] += drawn[f].groundDepth[i] != cached[f].groundDepth[i];
                wrong[2] += drawn[f].objects[i] != cached[f].objects[i];
                wrong[3] += drawn[f].objectDepth[i] != cached[f].objectDepth[i];
            }
            EXPECT_EQ(wrong[0] + wrong[1] + wrong[2] + wrong[3], 0u)
                << wrong[0] << " ground pixels, " << wrong[1] << " ground depths, " << wrong[2] << " object pixels, "
                << wrong[3] << " object depths differ";
        }
        // The frames show the grass and the tiles, not an empty ground.
        EXPECT_NE(drawn.front().ground, drawn.back().ground);
        TearDown();
        SetUp();
    }
}

// A view that travels over the whole of a map larger than the blocks the cache may hold: the oldest blocks go, no
// more than MaxGroundBlocks are held, and every frame's ground is what the tiles and pictures draw, on the way out
// and on the way back over blocks composed again.
TEST_F(ViewFrameTest, TheComposedGroundHoldsABoundedNumberOfBlocksOverAWholeMap) {
    core::SetEdition(core::EditionKind::Full);
    fixtures::MakeFlatMapOf(128, 100);
    GroundWithTilesAndGrass();
    const Rectangle bounds = world::MapGrid->scrollBounds;
    ASSERT_GT(int64_t(bounds.right - bounds.left) * (bounds.bottom - bounds.top),
              int64_t(MaxGroundBlocks + 20) * GroundBlockSize * GroundBlockSize);
    world::ViewOrigin = {bounds.left, bounds.top, 320, 240, 320, 240};
    InitGameView();
    StartGameView();
    ASSERT_TRUE(TerrainLoaded());
    int32_t most = 0;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t y = bounds.top; y + 240 <= bounds.bottom; y += 230)
            for (int32_t x = bounds.left; x + 320 <= bounds.right; x += 310) {
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
                world::ViewOrigin.x = pass == 0 ? x : bounds.right - 320 - (x - bounds.left);
                world::ViewOrigin.y = y;
                ViewFrame();
                ASSERT_TRUE(EqualsFullRedraw());
                most = std::max(most, GroundCacheBlocks());
            }
    EXPECT_EQ(most, MaxGroundBlocks);
}

// The other view size in force (AltViewFlag): the layers are of the first size, the ground rectangles come from
// the view rectangle of the second, more than twice as wide. The composed ground fills what the ground layer holds, as
// the tiles and pictures do, and writes nothing past it.
TEST_F(ViewFrameTest, AViewRectangleLargerThanTheGroundLayerGetsWhatTheLayerHolds) {
    fixtures::MakeFlatMapOf(60, 60);
    GroundWithTilesAndGrass();
    const Rectangle& b = world::MapGrid->scrollBounds;
    world::ViewOrigin = {b.left + 300, b.top + 300, 160, 120, 400, 300};
    world::AltViewFlag = true;
    InitGameView();
    StartGameView();
    ViewFrame();
    engine::TLayer* g = GroundLayer();
    ASSERT_EQ(g->width, 160);
    ASSERT_EQ(world::GetViewRect().right - world::GetViewRect().left, 400);
    std::vector<uint16_t> planes[2];
    for (const bool cache : {false, true}) {
        SetGroundCacheEnabled(cache);
        engine::clear_layer(g, 0x1234);
        engine::clear_layer_zbuffer(g, 7);
        RequestViewRedraw();
        ViewFrame();
        ASSERT_EQ(GroundLayer(), g);
        const size_t words = size_t(g->pitch / 2) * g->height;
        planes[cache].assign(g->pixels, g->pixels + words);
        planes[cache].insert(planes[cache].end(), engine::LayerZPlane(*g), engine::LayerZPlane(*g) + words);
    }
    world::AltViewFlag = false;
    EXPECT_GT(GroundCacheBlocks(), 0);
    EXPECT_EQ(planes[0], planes[1]);
    EXPECT_EQ(std::count(planes[1].begin(), planes[1].end(), 0x1234), 0);
}

TEST_F(ViewFrameTest, AMoveOfFourFifthsOfTheViewRedrawsFullyAndLessScrolls) {
    StartView(60, 60, 160, 120);
    ViewFrame();
    struct Case {
        int32_t dx;
        int32_t dy;
        bool scrolled;
    };
    // 4/5 of 160 is 128, of 120 it is 96; the origin stays even.
    const Case cases[] = {{126, 0, true}, {128, 0, false}, {-126, 0, true}, {0, 94, true},
                          {0, 96, false}, {2, -2, true},   {0, 0, false}};
    for (const Case& c : cases) {
        const int32_t x = world::ViewOrigin.x;
        const int32_t y = world::ViewOrigin.y;
        world::ViewOrigin.x += c.dx;
        world::ViewOrigin.y += c.dy;
        ViewFrame();
        int32_t sx = 0;
        int32_t sy = 0;
        EXPECT_EQ(engine::GetViewScroll(sx, sy), c.scrolled) << c.dx << "," << c.dy;
        if (c.scrolled) {
            EXPECT_EQ(sx, -c.dx);
            EXPECT_EQ(sy, -c.dy);
        }
        EXPECT_EQ(engine::GrRectsFull(), !c.scrolled && (c.dx != 0 || c.dy != 0)) << c.dx << "," << c.dy;
        world::ViewOrigin.x = x + c.dx;
        world::ViewOrigin.y = y + c.dy;
    }
}

TEST_F(ViewFrameTest, ASizeChangeRecreatesTheLayersAndDropsTheSavedBackgrounds) {
    int32_t groundLayers = 0;
    int32_t overlayClears = 0;
    ViewStages().createGroundLayer = [&] { ++groundLayers; };
    ViewStages().clearGameOverlays = [&] { ++overlayClears; };
    StartView(60, 60, 160, 120);
    ViewFrame();
    EXPECT_EQ(groundLayers, 1);  // the first frame has no previous size
    ViewFrame();
    EXPECT_EQ(groundLayers, 1);
    world::ViewOrigin.width2 = 200;
    ViewFrame();
    EXPECT_EQ(groundLayers, 2);
    EXPECT_EQ(overlayClears, 2);
    EXPECT_EQ(ObjectLayer()->width, 200);
    EXPECT_EQ(ObjectLayer()->height, 120);
    EXPECT_TRUE(engine::GrRectsFull());
    // The alternative view takes the first size.
    world::AltViewFlag = true;
    ViewFrame();
    EXPECT_EQ(ObjectLayer()->width, 160);
    world::AltViewFlag = false;
}

TEST_F(ViewFrameTest, MarkersAgeOncePerStepAtMostAHundredTimesAndTheCounterStopsWhilePaused) {
    int32_t aged = 0;
    ViewStages().ageCommandMarkers = [&] { ++aged; };
    StartView(60, 60, 160, 120);
    FrameTime = 1000;
    ViewFrame();
    EXPECT_EQ(aged, 0);  // the first frame after the start ages nothing
    FrameTime = 1003;
    ViewFrame();
    EXPECT_EQ(aged, 3);
    FrameTime += 5000 / 30;  // a pause of five seconds
    ViewFrame();
    EXPECT_EQ(aged, 103);
    ViewFrame();
    EXPECT_EQ(aged, 103);

    const int32_t counter = AnimFrameCounter;
    engine::GamePaused = true;
    ViewFrame();
    engine::GamePaused = false;
    world::WorldFrozen = true;
    ViewFrame();
    world::WorldFrozen = false;
    EXPECT_EQ(AnimFrameCounter, counter);
    ViewFrame();
    EXPECT_EQ(AnimFrameCounter, counter + 1);
}

TEST_F(ViewFrameTest, ChangedOptionsRedrawTheWholeView) {
    StartView(60, 60, 160, 120);
    ViewFrame();
    ViewFrame();
    Rectangle r;
    EXPECT_FALSE(engine::PopOrRect(r));
    engine::ExtraOptions[engine::EoBirds] = 0;
    int32_t redrawn = 0;
    ViewStages().redrawGround = [&] {
        engine::MergeGrRects(world::GetViewRect());
        for (Rectangle g; engine::PopGrRect(g);) redrawn += g == world::GetViewRect();
    };
    ViewFrame();
    EXPECT_EQ(redrawn, 1);
    ViewFrame();
    EXPECT_EQ(redrawn, 1);
}

TEST_F(ViewFrameTest, AMapSmallerThanTheViewDrawsAndAClampedViewPassesTheCheck) {
    StartView(4, 4, 640, 480);
    ASSERT_LT(world::MapGrid->scrollBounds.right - world::MapGrid->scrollBounds.left, 640);
    EXPECT_NO_THROW(ViewFrame());
    EXPECT_NO_THROW(ViewFrame());
    EXPECT_EQ(ObjectLayer()->width, 640);

    StartView(60, 60, 160, 120);
    world::ViewOrigin.x = world::MapGrid->scrollBounds.right - 100;
    world::ViewOrigin.y = world::MapGrid->scrollBounds.top - 50;
    EXPECT_NO_THROW(ViewFrame());
    EXPECT_EQ(world::ViewOrigin.x + 160, world::MapGrid->scrollBounds.right);
    EXPECT_EQ(world::ViewOrigin.y, world::MapGrid->scrollBounds.top);
}

TEST_F(ViewFrameTest, PixelTablesWorkedByHand) {
    BuildPixelTables();
    struct Case {
        uint16_t index;
        std::array<int, 3> colour;
    };
    const Case falseColour[] = {{0x0000, {0, 0, 0}},    {0x121F, {0, 0, 0}}, {40, {0, 0, 128}},
                                {0xAB28, {0, 0, 128}},  {60, {0, 96, 152}},  {111, {248, 248, 124}},
                                {200, {248, 248, 124}}, {32, {0, 0, 0}},     {48, {0, 0, 248}}};
    for (const Case& c : falseColour)
        EXPECT_EQ(FalseColourTable[c.index],
                  engine::RGBToPixel(uint8_t(c.colour[0]), uint8_t(c.colour[1]), uint8_t(c.colour[2])))
            << c.index;
    // 5-6-5 white is (248, 252, 248): L = 250, faded 250/3 + c/4; grey S = 2500, S/20 = 125.
    EXPECT_EQ(engine::FogShadeTable[0xFFFF], engine::RGBToPixel(145, 146, 145));
    EXPECT_EQ(engine::GreyShadeTable[0xFFFF], engine::RGBToPixel(125, 125, 125));
    EXPECT_EQ(engine::CurrentFogTable, engine::FogShadeTable.data());
    EXPECT_EQ(engine::CurrentGreyTable, engine::GreyShadeTable.data());
}

TEST_F(ViewFrameTest, StatisticsTextHasNoFrameRateWithNothingMeasured) {
    EXPECT_EQ(FrameStatisticsLines(), (std::vector<std::string>{"ticks:0", "av tick gr/mc/tot (ms):-1 / -1 / -2",
                                                                "sum gr/mc/tot (sec):0 / 0 / 0"}));
    // The meters, which the overlay pass's set-up makes.
    ViewStages().initGameOverlays = [] {
        Meters().graphics = std::make_unique<engine::TMeter>(150, 50, 5);
        Meters().gameTick = std::make_unique<engine::TMeter>(150, 50, 5);
    };
    StartView(60, 60, 160, 120);
    EXPECT_EQ(FrameStatisticsLines().size(), 3u);
    engine::TMeter& gr = *Meters().graphics;
    engine::TMeter& mc = *Meters().gameTick;
    for (int32_t i = 0; i < 4; ++i) {
        gr.Shift();
        gr.AddSample(1500, 0);
        gr.AddSample(500, 3);
    }
    for (int32_t i = 0; i < 5; ++i) {
        mc.Shift();
        mc.AddSample(1000, 0);
    }
    EXPECT_EQ(FrameStatisticsLines(), (std::vector<std::string>{"ticks:5", "av tick gr/mc/tot (ms):2000 / 1000 / 3000",
                                                                "sum gr/mc/tot (sec):8 / 5 / 13", "av fps:0"}));
}

TEST_F(ViewFrameTest, ExtraOptionsLoadAndSave) {
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree tree;
    ::setenv("TREV_CONFIG_DIR", tree.Root().c_str(), 1);
    core::OpenProgramSettings();
    core::OpenProfileSettings("Ann");
    core::ProfileSettings().WriteString("EO_Shadows", "0");
    core::ProgramSettings().WriteString("EO_FluentAnim", "0");
    core::ProfileSettings().WriteString("EO_Subtitles", "0");
    LoadExtraOptions();
    EXPECT_EQ(engine::ExtraOptions, (std::array<uint8_t, 9>{1, 1, 0, 1, 1, 1, 1, 0, 0}));
    EXPECT_TRUE(engine::FrameTablesOn());
    engine::ExtraOptions = {0, 1, 1, 0, 1, 0, 1, 1, 1};
    SaveExtraOptions();
    EXPECT_EQ(core::ProfileSettings().ReadString("EO_GroundAnimations", ""), "0");
    EXPECT_EQ(core::ProfileSettings().ReadString("EO_Shadows", ""), "1");
    EXPECT_EQ(core::ProfileSettings().ReadString("EO_ColdMeats", ""), "0");
    EXPECT_EQ(core::ProgramSettings().ReadString("EO_FluentAnim", ""), "0");  // not written back
    LoadExtraOptions();
    EXPECT_EQ(engine::ExtraOptions, (std::array<uint8_t, 9>{0, 1, 1, 0, 1, 0, 1, 1, 0}));
    engine::SetFrameTablesOn(false);
    core::ResetSettingsTrees();
}

}  // namespace
}  // namespace render
