// The terrain tiles: a file of every kind read and drawn pixel by pixel against palette look-ups, the row stepping
// of the reduced kinds, the wrap at the floating layer's edge, the small edition's resampling, the depth answers,
// files that are cut, flipped or contradict themselves; and the 256-colour ground image's palette and a golden
// image.
#include "render/terrain_tiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "engine/color_profile.h"
#include "engine/layer.h"
#include "engine/pixel_format.h"
#include "render/ground_layer.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/terrain_file_builder.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/rules_grounds.h"
#include "world/world_reset.h"

namespace render {
namespace {

using core::EditionKind;
using core::Rectangle;
using fixtures::TerrainTileBytes;

constexpr int32_t FW = 56;
constexpr int32_t FH = 48;

// Distinct palette colours, none equal to the marker the layer is filled with.
uint16_t PaletteColour(int32_t i) {
    return uint16_t(0x1000 + i * 37);
}
constexpr uint16_t Marker = 0xFFFF;

std::vector<uint8_t> Block(size_t n, uint32_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t k = 0; k < n; ++k) b[k] = uint8_t((k * 7 + seed * 31 + k / 13) & 255);
    return b;
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Nine tiles, every kind: 1, 2, 3, 4 (naming the kind-129 tile), 129, 130, 131, a kind without a picture (7) and a
// reference to a reference (4 naming tile 3).
struct EveryKind {
    std::vector<TerrainTileBytes> tiles;
    fixtures::TerrainFileSpec spec;
    EveryKind() {
        spec.columns = 3;
        spec.rows = 3;
        for (int32_t i = 0; i < 256; ++i) spec.palette[size_t(i)] = PaletteColour(i);
        const std::vector<uint8_t> depth = Block(2688, 99);
        spec.tiles = {
            {1, Block(2688, 1)},
            {2, Block(1344, 2)},
            {3, Block(672, 3)},
            {4, fixtures::TerrainReference(4)},
            {129, Join(Block(2688, 5), depth)},
            {130, Join(Block(1344, 6), depth)},
            {131, Join(Block(672, 7), depth)},
            {7, {}},
            {4, fixtures::TerrainReference(3)},
        };
        spec.shorePaths = {1, 2, 3, 4};
    }
    std::vector<uint8_t> Bytes() const { return fixtures::TerrainFile(spec); }
};

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ScreenIs565 = true;
        engine::ResetLayerUnit();
        world::ResetWorldState();
        FreeTerrain();
        core::SetDevLogWriter([this](int channel, const std::string& text) { lines_.emplace_back(channel, text); });
    }
    void TearDown() override {
        core::SetDevLogWriter(nullptr);
        FreeTerrain();
        FreeGroundImage256();
        Ground256Mode = 0;
        if (layer_ != nullptr) engine::free_layer(layer_);
        world::ResetWorldState();
        engine::ResetLayerUnit();
        engine::ScreenIs565 = false;
    }

    // A layer whose view begins at terrain-space (0, 0), both planes filled with the marker.
    engine::TLayer* Layer(int32_t w, int32_t h, bool floating = false) {
        layer_ = floating ? engine::create_floating_layer_zbuffer(w, h, "t") : engine::create_layer_zbuffer(w, h, "t");
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) Px(x, y) = Z(x, y) = Marker;
        world::ViewOrigin.x = -TerrainMarginX();
        world::ViewOrigin.y = -TerrainMarginY();
        return layer_;
    }
    uint16_t& Px(int32_t x, int32_t y) { return layer_->pixels[size_t(y) * (layer_->pitch / 2) + x]; }
    uint16_t& Z(int32_t x, int32_t y) { return engine::LayerZPlane(*layer_)[size_t(y) * (layer_->pitch / 2) + x]; }

    engine::TLayer* layer_ = nullptr;
    std::vector<std::pair<int, std::string>> lines_;
};

uint16_t DepthWord(uint8_t d) {
    return uint16_t(((d & 192) << 8) | (32 + (d & 63)));
}

// What pixel (x, y) of a tile of the file shows at full size: its colour index and its raw depth (-1 flat), or
// {-1, -1} when the tile draws nothing.
std::pair<int32_t, int32_t> Expected(const EveryKind& f, int32_t index, int32_t x, int32_t y) {
    const TerrainTileBytes* t = &f.spec.tiles[size_t(index)];
    if (t->kind == 4) {
        const int32_t r = int16_t(t->payload[0] | (t->payload[1] << 8));
        t = &f.spec.tiles[size_t(r)];
        if (t->kind == 4) return {-1, -1};
    }
    const std::vector<uint8_t>& b = t->payload;
    switch (t->kind) {
        case 1: return {b[size_t(y * FW + x)], -1};
        case 129: return {b[size_t(y * FW + x)], b[size_t(FW * FH + y * FW + x)]};
        case 2:
        case 130: return {b[size_t(y * 28 + x / 2)], -1};
        case 3:
        case 131: return {b[size_t((y / 2) * 28 + x / 2)], -1};
        default: return {-1, -1};
    }
}

TEST_F(TerrainTest, EveryKindDrawsPaletteLookUpsAndItsDepth) {
    core::ScopedEdition full(EditionKind::Full);
    const EveryKind file;
    ASSERT_TRUE(LoadTerrainBytes(file.Bytes()));
    ASSERT_TRUE(TerrainLoaded());
    EXPECT_EQ(Terrain()->columns, 3);
    EXPECT_EQ(Terrain()->rows, 3);
    Layer(3 * FW, 3 * FH);
    DrawTerrainRect(layer_, {0, 0, 3 * FW, 3 * FH});
    int32_t wrong = 0;
    for (int32_t index = 0; index < 9; ++index)
        for (int32_t y = 0; y < FH; ++y)
            for (int32_t x = 0; x < FW; ++x) {
                const auto [colour, depth] = Expected(file, index, x, y);
                const int32_t lx = (index % 3) * FW + x;
                const int32_t ly = (index / 3) * FH + y;
                const uint16_t wantPx = colour < 0 ? Marker : PaletteColour(colour);
                const uint16_t wantZ = colour < 0 ? Marker : depth < 0 ? 32 : DepthWord(uint8_t(depth));
                if (Px(lx, ly) != wantPx || Z(lx, ly) != wantZ) {
                    if (wrong++ < 5) ADD_FAILURE() << "tile " << index << " at " << x << ", " << y;
                }
            }
    EXPECT_EQ(wrong, 0);
    // The depth answers: only the kind-129 tile itself, not the reference to it nor 130 and 131.
    const int32_t mx = TerrainMarginX();
    const int32_t my = TerrainMarginY();
    const std::vector<uint8_t>& depth = file.spec.tiles[4].payload;
    EXPECT_EQ(TerrainDepthAt(FW + 5 - mx, FH + 7 - my), depth[size_t(FW * FH + 7 * FW + 5)]);
    EXPECT_EQ(TerrainDepthAt(5 - mx, FH + 7 - my), 0) << "the reference to it";
    EXPECT_EQ(TerrainDepthAt(2 * FW + 5 - mx, FH + 7 - my), 0) << "kind 130";
    EXPECT_EQ(TerrainDepthAt(-mx - 1, -my), 0) << "left of the terrain";
    EXPECT_EQ(TerrainDepthAt(3 * FW - mx, 0), 0) << "right of it";
}

TEST_F(TerrainTest, AReferenceToNoPictureDrawsNothing) {
    core::ScopedEdition full(EditionKind::Full);
    struct Case {
        const char* name;
        int16_t reference;
        bool draws;
    };
    // Tile 3 refers; tile 7 is an empty kind, tile 8 a reference itself.
    const Case cases[] = {{"the plain tile", 0, true},  {"the depth tile", 4, true}, {"below the table", -1, false},
                          {"past the table", 9, false}, {"itself", 3, false},        {"an empty kind", 7, false},
                          {"a reference", 8, false},    {"far past", 32767, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EveryKind file;
        file.spec.tiles[3].payload = fixtures::TerrainReference(c.reference);
        ASSERT_TRUE(LoadTerrainBytes(file.Bytes()));
        Layer(FW, FH);
        DrawTerrainTile(layer_, 0, 1, {0, 0, FW, FH}, {0, 0, FW, FH});
        EXPECT_EQ(Px(10, 10) != Marker, c.draws);
        if (c.draws) {
            EXPECT_EQ(Px(10, 10), PaletteColour(file.spec.tiles[size_t(c.reference)].payload[10 * FW + 10]));
        }
        engine::free_layer(layer_);
    }
}

TEST_F(TerrainTest, ReducedKindsStepTheirBlockRowsFromTheFirstDrawnRow) {
    core::ScopedEdition full(EditionKind::Full);
    const EveryKind file;
    ASSERT_TRUE(LoadTerrainBytes(file.Bytes()));
    struct Case {
        const char* name;
        int32_t tile;                      // column of row 0
        int32_t firstRow;                  // tile-local
        std::array<int32_t, 3> blockRows;  // of the three rows drawn
    };
    const Case cases[] = {
        {"kind 2 from row 10", 1, 10, {10, 11, 12}},
        {"kind 3 from row 11", 2, 11, {5, 6, 6}},
        {"kind 3 from row 10", 2, 10, {5, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer(FW, 3);
        DrawTerrainTile(layer_, c.tile, 0, {0, 0, FW, 3}, {0, c.firstRow, FW, c.firstRow + 3});
        const std::vector<uint8_t>& b = file.spec.tiles[size_t(c.tile)].payload;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t x = 0; x < FW; ++x)
                ASSERT_EQ(Px(x, row), PaletteColour(b[size_t(c.blockRows[size_t(row)] * 28 + x / 2)]))
                    << "row " << row << " x " << x;
        engine::free_layer(layer_);
    }
}

TEST_F(TerrainTest, ARowAcrossTheFloatingLayersRightEdgeLandsInTwoPiecesOfOneRow) {
    core::ScopedEdition full(EditionKind::Full);
    const EveryKind file;
    ASSERT_TRUE(LoadTerrainBytes(file.Bytes()));
    struct Case {
        int32_t tile;
        int32_t originX;
        int32_t originY;
    };
    // Kind 1 and kind 2 (whose wrapped part starts half as far on), with a row wrap at the bottom as well.
    for (const Case& c : {Case{0, 80, 0}, Case{1, 80, 0}, Case{0, 90, 30}, Case{4, 70, 35}}) {
        SCOPED_TRACE(c.tile * 1000 + c.originX);
        Layer(100, 40, true);
        layer_->originX = c.originX;
        layer_->originY = c.originY;
        // View columns 0..39 of rows 0..9 of the tile.
        DrawTerrainTile(layer_, c.tile % 3, c.tile / 3, {0, 0, 40, 10}, {6, 2, 46, 12});
        int32_t wrong = 0;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const auto [colour, depth] = Expected(file, c.tile, 6 + x, 2 + y);
                const int32_t px = (x + c.originX) % 100;
                const int32_t py = (y + c.originY) % 40;
                wrong += Px(px, py) != PaletteColour(colour);
                wrong += Z(px, py) != (depth < 0 ? 32 : DepthWord(uint8_t(depth)));
            }
        EXPECT_EQ(wrong, 0);
        // Nothing else of the layer was touched.
        int32_t touched = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 100; ++x) touched += Px(x, y) != Marker;
        EXPECT_EQ(touched, 400);
        engine::free_layer(layer_);
    }
}

TEST_F(TerrainTest, TheSmallEditionResamplesEachKindByTheNearestFormula) {
    core::ScopedEdition small(EditionKind::Small);
    EveryKind file;
    // A gradient in the first tile, so that a wrong source column or row shows.
    for (int32_t y = 0; y < FH; ++y)
        for (int32_t x = 0; x < FW; ++x) file.spec.tiles[0].payload[size_t(y * FW + x)] = uint8_t(x * 4 + y);
    ASSERT_TRUE(LoadTerrainBytes(file.Bytes()));
    constexpr int32_t SW = 36;
    constexpr int32_t SH = 32;
    Layer(3 * SW, 3 * SH);
    DrawTerrainRect(layer_, {0, 0, 3 * SW, 3 * SH});
    struct Case {
        int32_t tile;
        int32_t srcW;  // of the colour block in the file
        int32_t srcH;
        int32_t dstW;  // of the block kept
        int32_t dstH;
        bool halfRows;  // each block row two pixel rows
        bool hasDepth;
    };
    const Case cases[] = {
        {0, 56, 48, 36, 32, false, false}, {1, 28, 48, 18, 32, false, false}, {2, 28, 24, 18, 16, true, false},
        {4, 56, 48, 36, 32, false, true},  {5, 28, 48, 18, 32, false, false}, {6, 28, 24, 18, 16, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const std::vector<uint8_t>& b = file.spec.tiles[size_t(c.tile)].payload;
        const bool half = c.dstW == 18;
        int32_t wrong = 0;
        for (int32_t y = 0; y < SH; ++y)
            for (int32_t x = 0; x < SW; ++x) {
                const int32_t bx = half ? x / 2 : x;
                const int32_t by = c.halfRows ? y / 2 : y;
                const uint8_t colour = b[size_t((by * c.srcH / c.dstH) * c.srcW + bx * c.srcW / c.dstW)];
                const int32_t lx = (c.tile % 3) * SW + x;
                const int32_t ly = (c.tile / 3) * SH + y;
                wrong += Px(lx, ly) != PaletteColour(colour);
                uint16_t wantZ = 32;
                if (c.hasDepth) wantZ = DepthWord(b[size_t(FW * FH + (y * FH / SH) * FW + x * FW / SW)]);
                wrong += Z(lx, ly) != wantZ;
            }
        EXPECT_EQ(wrong, 0);
    }
    // The reference to the kind-129 tile draws its resampled picture too.
    EXPECT_EQ(Px(5, SH + 3), Px(SW + 5, SH + 3));
}

TEST_F(TerrainTest, FilesThatAreForeignShortOrInconsistentLeaveNoTerrain) {
    core::ScopedEdition full(EditionKind::Full);
    struct Case {
        const char* name;
        std::function<void(fixtures::TerrainFileSpec&)> change;
        bool logged;  // one line on the error channel (foreign files are passed over silently)
    };
    const Case cases[] = {
        {"version 2", [](auto& s) { s.version = 2; }, false},
        {"tiles 36 wide", [](auto& s) { s.tileWidth = 36; }, false},
        {"tiles 32 high", [](auto& s) { s.tileHeight = 32; }, false},
        {"more tiles than the file holds", [](auto& s) { s.rows = 4; }, true},
        {"65,792 tiles", [](auto& s) { s.columns = 257, s.rows = 256; }, true},
        {"a short last tile", [](auto& s) { s.tiles[8].payload.resize(1), s.shorePaths.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        EveryKind file;
        c.change(file.spec);
        EXPECT_FALSE(LoadTerrainBytes(file.Bytes()));
        EXPECT_TRUE(TerrainMissing());
        EXPECT_EQ(TerrainPalette(), nullptr);
        EXPECT_EQ(lines_.size(), c.logged ? 1u : 0u);
        if (c.logged && !lines_.empty()) {
            EXPECT_EQ(lines_[0].first, core::LogGrError);
        }
    }
    // The palette registered with the colour profile goes with the terrain.
    ASSERT_TRUE(LoadTerrainBytes(EveryKind().Bytes()));
    const size_t registered = engine::RegisteredPalettes().size();
    FreeTerrain();
    EXPECT_EQ(engine::RegisteredPalettes().size(), registered - 1);
}

TEST_F(TerrainTest, EveryCutAndEveryFlippedByteLoadsOrRefusesCleanly) {
    core::ScopedEdition small(EditionKind::Small);
    EveryKind file;
    file.spec.shorePaths.clear();
    const std::vector<uint8_t> bytes = file.Bytes();
    for (size_t n = 0; n < bytes.size(); ++n) {
        if (LoadTerrainBytes(std::span(bytes).first(n))) {
            ADD_FAILURE() << "a file cut at " << n << " loaded";
            break;
        }
    }
    ASSERT_TRUE(LoadTerrainBytes(bytes));
    // A flipped byte in the header, the palette, the kind bytes or the references: whatever loads must draw.
    Layer(3 * 36, 3 * 32);
    std::vector<size_t> places;
    for (size_t k = 0; k < 560; ++k) places.push_back(k);
    for (size_t k = 560; k < bytes.size(); k += 97) places.push_back(k);
    for (size_t k : places) {
        std::vector<uint8_t> bad = bytes;
        bad[k] ^= uint8_t(k % 2 ? 0x80 : 0x5A);
        if (LoadTerrainBytes(bad)) {
            DrawTerrainRect(layer_, {-40, -40, 200, 200});
            TerrainDepthAt(40, 40);
        }
    }
}

TEST_F(TerrainTest, TerrainIsSetOncePerPathAndFreedWithItsName) {
    // The game pack has no such file: nothing loads, but the path is remembered and the terrain counts as set.
    SetTerrain("groundbi\\none.gbi");
    EXPECT_TRUE(TerrainSetFlag());
    EXPECT_TRUE(TerrainMissing());
    EXPECT_EQ(TerrainName(), "groundbi\\none.gbi");
    ClearTerrainSetFlag();
    FreeTerrain();
    EXPECT_EQ(TerrainName(), "");
}

// ---- The 256-colour ground image

class GroundImageTest : public TerrainTest {};

TEST_F(GroundImageTest, ShadesScaleTheDummyColourByTenthsUpTo255) {
    world::DefGrounds.ground[1].dummyColor = 0x00C86432;  // red 50, green 100, blue 200
    world::DefGrounds.ground[16].dummyColor = 0x00102030;
    world::DefGrounds.ground[17].dummyColor = 0x00FFFFFF;
    EXPECT_EQ(GroundShadeColour(1, 10), engine::ColorRefToPixel(0x00C86432));
    EXPECT_EQ(GroundShadeColour(1, 15), engine::RGBToPixel(75, 150, 255));
    EXPECT_EQ(GroundShadeColour(1, 0), engine::RGBToPixel(0, 0, 0));
    EXPECT_EQ(GroundShadeColour(1, 7), engine::RGBToPixel(35, 70, 140));
    EXPECT_EQ(GroundShadeColour(17, 10), GroundShadeColour(16, 10)) << "types above 16 take type 16's colours";
}

// FNV-1a over the image's rows.
uint64_t ImageHash(const engine::TLayer256& image) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            h ^= image.data[size_t(y) * image.pitch + x];
            h *= 1099511628211ull;
        }
    return h;
}

TEST_F(GroundImageTest, AFourByFourMapGivesTheImageOfTheTriangleRule) {
    // Hills and three ground types, so that shades and types vary; the hash comes from
    // render/tests/ground_image_golden.py, which follows the triangle rule on the corners this map gives.
    core::ScopedEdition small(EditionKind::Small);
    core::SetRandomStreamSeed(3, 7);
    fixtures::MakeMapOfRows({"01 02 31 02", "21 41 31 11", "03 01 31 02", "11 21 03 01"});
    for (int32_t t = 1; t <= 4; ++t) world::DefGrounds.ground[size_t(t)].dummyColor = 0x00204060u * uint32_t(t);
    core::SetRandomStreamSeed(2, 12345);
    CreateGroundImage256();
    ASSERT_NE(GroundImage256(), nullptr);
    EXPECT_EQ(Ground256Mode, 1);
    const engine::TLayer256& image = *GroundImage256();
    const Rectangle& b = world::MapGrid->pixelBounds;
    EXPECT_EQ(image.width, b.right - b.left);
    EXPECT_EQ(image.height, b.bottom - b.top);
    EXPECT_EQ(image.palette[16 * 2 + 10], GroundShadeColour(3, 10));
    EXPECT_EQ(ImageHash(image), 17978825484534072694ull);
    // Built again from the same seed it is the same image; the old one is freed first.
    const size_t registered = engine::RegisteredPalettes().size();
    core::SetRandomStreamSeed(2, 12345);
    const uint64_t first = ImageHash(image);
    CreateGroundImage256();
    EXPECT_EQ(ImageHash(*GroundImage256()), first);
    EXPECT_EQ(engine::RegisteredPalettes().size(), registered);
}

}  // namespace
}  // namespace render
