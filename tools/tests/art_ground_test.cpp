// The ground art: a map's terrain file read back by the game (every tile kind, the water flag under the water, a
// closed shore loop of 48 steps around each water hex), and what the build made of the default maps: a terrain pack
// for each map that names one, and the animated pond's three 8-bit frames.
#include "tools/art/art_ground.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/edition.h"
#include "core/pak_bitmap.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "render/terrain_tiles.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/world_reset.h"

namespace art {
namespace {

namespace fs = std::filesystem;

// A text map of 10 x 8 hexes whose row 3 holds water from column 3 to 6 (deep and shallow).
std::string PondMap() {
    std::string text = "MAIN_DEFINITIONS\n  SIZE 10 8\nEND_OF_MAIN_DEFINITIONS\n\nHEXES\n";
    for (int32_t y = 0; y < 8; ++y) {
        const int32_t first = (y + 1) / 2;
        text += "  LINE " + std::to_string(y) + " " + std::to_string(first) + " " + std::to_string(first + 9) + "\n   ";
        for (int32_t k = 0; k < 10; ++k) {
            const int32_t x = first + k;
            text += y == 3 && x >= 3 && x <= 6 ? (x % 2 ? " \"r4\"" : " \"v1r5s0\"") : " \"\"";
        }
        text += "\n";
    }
    return text + "END_OF_HEXES\n";
}

TEST(ArtGround, TheTerrainFileHoldsEveryKindWaterFlagsAndShoreLoops) {
    const GroundMap map = ReadGroundMap(PondMap());
    EXPECT_EQ(map.columns, 10);
    EXPECT_EQ(map.rows, 8);
    EXPECT_EQ(map.water, (std::vector<std::pair<int32_t, int32_t>>{{3, 3}, {4, 3}, {5, 3}, {6, 3}}));
    EXPECT_EQ(map.grounds.size(), 4u);
    const std::vector<uint8_t> file = MakeTerrainFile(map);
    core::ScopedEdition full(core::EditionKind::Full);
    world::ResetWorldState();
    ASSERT_TRUE(render::LoadTerrainBytes(file));
    std::set<int32_t> kinds;
    for (const render::TerrainTile& t : render::Terrain()->tiles) kinds.insert(t.kind);
    EXPECT_EQ(kinds, (std::set<int32_t>{1, 2, 3, 4, 129, 130, 131}));
    // The water flag under each water hex's centre, none under a dry one.
    world::CreateMapGrid(10, 8);
    for (const auto& [x, y] : map.water) {
        const world::ScreenPos p = world::HexToScreenFlat(x, y);
        EXPECT_NE(render::TerrainDepthAt(p.x, p.y) & 0x80, 0) << x << ", " << y;
    }
    const world::ScreenPos dry = world::HexToScreenFlat(5, 6);
    EXPECT_EQ(render::TerrainDepthAt(dry.x, dry.y) & 0x80, 0);
    // The shore paths after the tiles and the value that follows them.
    platform::ByteReader r(file);
    r.Skip(20 + 512);
    const uint32_t tiles = render::Terrain()->tiles.size();
    for (uint32_t i = 0; i < tiles; ++i) {
        const uint8_t kind = r.U8();
        const std::array<size_t, 4> colour = {0, 2688, 1344, 672};
        r.Skip(kind == 4 ? 2 : colour[size_t(kind & 127)] + (kind & 128 ? 2688 : 0));
        r.U32();
    }
    r.U32();
    ASSERT_EQ(r.U32(), map.water.size());
    for (size_t k = 0; k < map.water.size(); ++k) {
        SCOPED_TRACE(k);
        int32_t x = r.I32();
        int32_t y = r.I32();
        const int32_t sx = x;
        const int32_t sy = y;
        const uint32_t steps = r.U32();
        EXPECT_GE(steps, 42u);
        EXPECT_LE(r.U32(), 7u);
        static constexpr std::array<std::pair<int32_t, int32_t>, 8> Moves = {
            std::pair{0, -1}, std::pair{1, -1}, std::pair{1, 0},  std::pair{1, 1},
            std::pair{0, 1},  std::pair{-1, 1}, std::pair{-1, 0}, std::pair{-1, -1}};
        for (uint32_t s = 0; s < steps; ++s) {
            const uint8_t step = r.U8();
            ASSERT_LT(step & 15, 8);
            x += Moves[step & 15].first;
            y += Moves[step & 15].second;
        }
        EXPECT_EQ(std::pair(x, y), std::pair(sx, sy)) << "a closed loop";
        const world::ScreenPos c = world::HexToScreenFlat(map.water[k].first, map.water[k].second);
        EXPECT_EQ(std::pair(sx, sy), std::pair(c.x + 20, c.y)) << "it starts right of the hex";
    }
    EXPECT_TRUE(r.AtEnd());
    render::FreeTerrain();
    world::ResetWorldState();
}

// The hex rows' grounds as the game reads them: the 'r' field among the others, a value in one character or "#" and
// two digits, quoted or not, comments passed over; a row without 'r' is grassland and is not listed.
TEST(ArtGround, TheMapsGroundsComeFromTheirRows) {
    struct Case {
        const char* row;
        int32_t ground;
    };
    const std::vector<Case> cases = {
        {"\"\"", 1},  {"r2", 2},  {"\"r4\"", 4}, {"v1r5s0", 5},   {"rC", 12},
        {"r#0B", 11}, {"Sr7", 7}, {"t2v3", 1},   {"\"p9r9\"", 9}, {"u1rA", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const GroundMap map = ReadGroundMap("SIZE 4 2\nHEXES\n LINE 0 0 3\n { a comment of words } \"\" " +
                                            std::string(c.row) + " \"\" \"\"\nEND_OF_HEXES\n");
        if (c.ground == 1) {
            EXPECT_TRUE(map.grounds.empty());
        } else {
            ASSERT_EQ(map.grounds.size(), 1u);
            EXPECT_EQ(map.grounds[0], std::pair(std::pair(1, 0), c.ground));
        }
        EXPECT_EQ(map.water.empty(), c.ground != 4 && c.ground != 5);
    }
}

// Each ground's texture is its own: two kinds differ in at least a quarter of their pixels, and each has texture
// (more than a few colours), in both editions' tile sizes.
TEST(ArtGround, EveryGroundHasATextureOfItsOwn) {
    for (const auto& [w, h] : {std::pair(56, 48), std::pair(36, 32)}) {
        std::vector<RgbaImage> swatches;
        for (int32_t g = 0; g <= DrawnGrounds; ++g) swatches.push_back(GroundSwatch(g, w, h));
        for (size_t a = 0; a < swatches.size(); ++a) {
            std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colours;
            int32_t opaque = 0;
            for (const RgbaPixel& p : swatches[a].pixels)
                if (p.a != 0) {
                    colours.insert({p.r, p.g, p.b});
                    ++opaque;
                }
            EXPECT_GT(opaque, w * h / 2) << a;
            EXPECT_GE(colours.size(), 5u) << "ground " << a;
            for (size_t b = a + 1; b < swatches.size(); ++b) {
                int32_t differ = 0;
                for (size_t k = 0; k < swatches[a].pixels.size(); ++k)
                    if (swatches[a].pixels[k].a != 0 && !(swatches[a].pixels[k] == swatches[b].pixels[k])) ++differ;
                EXPECT_GE(differ * 4, opaque) << "grounds " << a << " and " << b;
            }
        }
    }
}

// A map of one ground draws its pixels in that ground's colours: the dirt map's tiles inside the map hold no grass.
TEST(ArtGround, TheTilesDrawTheHexesGrounds) {
    std::string dirt = "SIZE 6 4\nHEXES\n";
    for (int32_t y = 0; y < 4; ++y) {
        dirt +=
            " LINE " + std::to_string(y) + " " + std::to_string((y + 1) / 2) + " " + std::to_string((y + 1) / 2 + 5);
        for (int32_t k = 0; k < 6; ++k) dirt += " r2";
        dirt += "\n";
    }
    dirt += "END_OF_HEXES\n";
    const RgbaImage grass = GroundSwatch(1, 56, 48), earth = GroundSwatch(2, 56, 48);
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> grassColours, earthColours;
    for (const RgbaPixel& p : grass.pixels)
        if (p.a != 0) grassColours.insert({p.r, p.g, p.b});
    for (const RgbaPixel& p : earth.pixels)
        if (p.a != 0) earthColours.insert({p.r, p.g, p.b});
    const std::vector<uint8_t> file = MakeTerrainFile(ReadGroundMap(dirt));
    core::ScopedEdition full(core::EditionKind::Full);
    world::ResetWorldState();
    ASSERT_TRUE(render::LoadTerrainBytes(file));
    const uint16_t* palette = render::TerrainPalette();
    int32_t plain = 0;
    for (const render::TerrainTile& t : render::Terrain()->tiles) {
        if (t.kind != 1) continue;
        ++plain;
        for (uint8_t v : t.block) {
            bool isEarth = false, isGrass = false;
            for (const auto& [r, g, b] : earthColours) isEarth = isEarth || engine::RGBTo565(r, g, b) == palette[v];
            for (const auto& [r, g, b] : grassColours) isGrass = isGrass || engine::RGBTo565(r, g, b) == palette[v];
            ASSERT_FALSE(isGrass && !isEarth) << int(v);
        }
    }
    EXPECT_GT(plain, 0);
    render::FreeTerrain();
    world::ResetWorldState();
}

TEST(ArtGround, TheBuildMadeTheTerrainPacksAndThePondFrames) {
    // Every default map that names a terrain file "name.gbi" has the pack "name_data.TVP".
    int32_t maps = 0;
    for (const fs::directory_entry& e :
         fs::recursive_directory_iterator(fs::path(TREV_SOURCE_DIR) / "data" / "Missions")) {
        if (e.path().filename() != "map.txt") continue;
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(e.path());
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        for (std::string word; in >> word;) {
            if (word != "MAP_GBI") continue;
            std::string name;
            in >> name;
            const fs::path pack = fs::path(TREV_BIN_DIR) / (name.substr(0, name.size() - 4) + "_data.TVP");
            EXPECT_TRUE(fs::is_regular_file(pack)) << pack;
            ++maps;
            break;
        }
    }
    EXPECT_GT(maps, 0);
    for (int32_t j = 0; j < PondFrames; ++j) {
        const fs::path frame = fs::path(TREV_GAME_TREE) / "misc" / ("pond000" + std::to_string(j) + ".bmp");
        const std::optional<core::Bitmap> bmp = core::DecodeBmp(platform::ReadFileBytes(frame));
        ASSERT_TRUE(bmp.has_value()) << frame;
        EXPECT_EQ(bmp->bitsPerPixel, 8);
        EXPECT_EQ(bmp->width, 42);
        EXPECT_EQ(bmp->height, 24);
    }
}

}  // namespace
}  // namespace art
