#include "tools/art/art_ground.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "core/edition.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "tools/art/art_error.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"

namespace art {

namespace {

constexpr int32_t TileW = 56;
constexpr int32_t TileH = 48;
constexpr int32_t MarginX = 56;
constexpr int32_t MarginY = 96;
constexpr uint8_t WaterDepth = 0x80 | 12;  // the water flag over a little depth
constexpr int32_t MaxPaths = 256;

// 0..15 greys, 16..63 greens, 64..127 browns, 128..191 sand, 192..255 blues.
std::array<uint16_t, 256> Palette() {
    std::array<uint16_t, 256> p{};
    for (int32_t i = 0; i < 256; ++i) {
        int32_t r = 0, g = 0, b = 0;
        if (i < 16) {
            r = g = b = i * 16;
        } else if (i < 64) {
            const int32_t k = i - 16;
            r = 40 + k;
            g = 110 + k * 2;
            b = 30 + k / 2;
        } else if (i < 128) {
            const int32_t k = i - 64;
            r = 90 + k;
            g = 70 + k;
            b = 40 + k / 2;
        } else if (i < 192) {
            const int32_t k = i - 128;
            r = 180 + k;
            g = 160 + k;
            b = 100 + k;
        } else {
            const int32_t k = i - 192;
            r = 20 + k / 2;
            g = 60 + k;
            b = 140 + k + k / 2;
        }
        p[size_t(i)] =
            engine::RGBTo565(uint8_t(std::min(r, 255)), uint8_t(std::min(g, 255)), uint8_t(std::min(b, 255)));
    }
    return p;
}

// Whether the map pixel (full size) lies on a water hex's ellipse.
bool IsWater(const std::vector<world::ScreenPos>& centres, int32_t x, int32_t y) {
    for (const world::ScreenPos& c : centres) {
        const int32_t dx = x - c.x;
        const int32_t dy = y - c.y;
        if (dx * dx * 144 + dy * dy * 196 <= 196 * 144 * 13 / 10) return true;
    }
    return false;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int32_t k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

}  // namespace

GroundMap ReadGroundMap(const std::string& text) {
    GroundMap map;
    std::istringstream in(text);
    std::string word;
    bool inHexes = false;
    int32_t row = -1;
    int32_t column = 0;
    while (in >> word) {
        if (word == "SIZE" && map.columns == 0) {
            in >> map.columns >> map.rows;
        } else if (word == "HEXES") {
            inHexes = true;
        } else if (word == "END_OF_HEXES") {
            inHexes = false;
        } else if (inHexes && word == "LINE") {
            int32_t last = 0;
            in >> row >> column >> last;
        } else if (inHexes && word.size() >= 2 && word.front() == '"') {
            const size_t r = word.find('r');
            if (r != std::string::npos) {
                const int32_t ground = std::atoi(word.c_str() + r + 1);
                if (ground == DeepWaterGround || ground == ShallowWaterGround) map.water.emplace_back(column, row);
            }
            ++column;
        }
    }
    if (map.columns <= 0 || map.rows <= 0) throw EArtError("the map has no SIZE");
    return map;
}

std::vector<uint8_t> MakeTerrainFile(const GroundMap& map) {
    const core::ScopedEdition full(core::EditionKind::Full);
    world::tmapgrid* grid = world::CreateMapGrid(map.columns, map.rows);
    const core::Rectangle b = grid->pixelBounds;
    std::vector<world::ScreenPos> centres;
    for (const auto& [x, y] : map.water) centres.push_back(world::HexToScreenFlat(x, y));
    world::FreeMapGrid(grid);

    const int32_t columns = (b.right + MarginX) / TileW + 1;
    const int32_t rows = (b.bottom + MarginY) / TileH + 1;
    std::vector<uint8_t> out;
    for (uint32_t v : {1u, uint32_t(TileW), uint32_t(TileH), uint32_t(columns), uint32_t(rows)}) Put32(out, v);
    for (uint16_t c : Palette()) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    // The colour of a terrain-space pixel: grass and earth in slow waves, water blue.
    auto colour = [&](int32_t tx, int32_t ty, bool water) {
        if (water) return uint8_t(192 + (tx / 3 + ty * 2 + (tx * ty) % 7) % 64);
        const int32_t wave = (tx / 9 + ty / 7 + (tx * 3 + ty * 5) % 11) % 48;
        return uint8_t(((tx / 160 + ty / 120) % 4 == 3 ? 64 : 16) + wave);
    };
    std::vector<uint8_t> kinds(size_t(columns) * rows, 0);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t index = i + j * columns;
            bool wet = false;
            std::vector<uint8_t> depth(size_t(TileW) * TileH, 0);
            for (int32_t y = 0; y < TileH; ++y)
                for (int32_t x = 0; x < TileW; ++x)
                    if (IsWater(centres, i * TileW + x - MarginX, j * TileH + y - MarginY)) {
                        depth[size_t(y * TileW + x)] = WaterDepth;
                        wet = true;
                    }
            // Dry tiles take every kind in turn; a reference names the plain tile to its left.
            static constexpr std::array<uint8_t, 7> Turn = {1, 2, 3, 4, 129, 130, 131};
            uint8_t kind = wet ? 129 : Turn[size_t((i * 3 + j * 5) % 7)];
            if (kind == 4 && (i == 0 || kinds[size_t(index - 1)] != 1)) kind = 1;
            kinds[size_t(index)] = kind;
            out.push_back(kind);
            if (kind == 4) {
                out.push_back(uint8_t(index - 1));
                out.push_back(uint8_t((index - 1) >> 8));
            } else {
                const int32_t sx = (kind & 127) == 1 ? 1 : 2;
                const int32_t sy = (kind & 127) == 3 ? 2 : 1;
                for (int32_t y = 0; y < TileH / sy; ++y)
                    for (int32_t x = 0; x < TileW / sx; ++x) {
                        const int32_t px = x * sx;
                        const int32_t py = y * sy;
                        out.push_back(colour(i * TileW + px, j * TileH + py, depth[size_t(py * TileW + px)] != 0));
                    }
                if (kind & 128) out.insert(out.end(), depth.begin(), depth.end());
            }
            Put32(out, 0);
        }
    Put32(out, 0);
    // A loop of 48 steps around each water hex, from its right: six steps in each of the eight directions.
    const size_t paths = std::min<size_t>(centres.size(), MaxPaths);
    Put32(out, uint32_t(paths));
    for (size_t k = 0; k < paths; ++k) {
        Put32(out, uint32_t(centres[k].x + 20));
        Put32(out, uint32_t(centres[k].y));
        Put32(out, 48);
        Put32(out, uint32_t(k % 8));
        static constexpr std::array<uint8_t, 8> Turns = {5, 6, 7, 0, 1, 2, 3, 4};
        for (int32_t s = 0; s < 48; ++s) out.push_back(uint8_t(Turns[size_t(s / 6)] | ((1 + (s + k) % 3) << 4)));
    }
    return out;
}

std::vector<uint8_t> MakePondFrame(int32_t frame) {
    constexpr int32_t W = 42;
    constexpr int32_t H = 24;
    platform::ByteWriter w;
    constexpr int32_t Stride = (W + 3) / 4 * 4;
    const uint32_t offset = 14 + 40 + 256 * 4;
    w.String("BM");
    w.U32(offset + Stride * H);
    w.U32(0);
    w.U32(offset);
    w.U32(40);
    w.I32(W);
    w.I32(H);
    w.U16(1);
    w.U16(8);
    w.U32(0);
    w.U32(Stride * H);
    w.I32(2835);
    w.I32(2835);
    w.U32(256);
    w.U32(0);
    // The file's own palette is not used by the game; a grey ramp.
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 4; ++c) w.U8(c < 3 ? uint8_t(i) : 0);
    for (int32_t y = H - 1; y >= 0; --y) {
        for (int32_t x = 0; x < W; ++x) {
            // Rings that move outwards from frame to frame.
            const int32_t dx = 2 * x - W;
            const int32_t dy = 2 * y - H;
            const int32_t ring = (dx * dx / 4 + dy * dy + 40 * frame) / 30;
            w.U8(uint8_t(200 + (ring * 7) % 56));
        }
        for (int32_t x = W; x < Stride; ++x) w.U8(0);
    }
    return w.Take();
}

}  // namespace art
