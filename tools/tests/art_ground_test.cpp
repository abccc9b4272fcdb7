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
#include <vector>

#include "core/edition.h"
#include "core/pak_bitmap.h"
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
