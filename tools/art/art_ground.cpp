#include "tools/art/art_ground.h"

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string_view>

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
constexpr int32_t MaxReference = 32767;
constexpr int32_t WaterReachLimit = 130;  // the water's ellipse, 1.3 times the hex's
constexpr int32_t ShoreReach = 175;       // the shore's, on average  // a reference is a signed 16-bit index

// The palette: 0..15 greys, eleven ramps of 16 shades (dark to bright) for the dry grounds and the shore from 16,
// and 192..255 one ramp of blues for the water (the pond's frames index them too).
constexpr int32_t FirstRamp = 16;
constexpr int32_t FirstBlue = 192;
constexpr int32_t ShoreRamp = 10;

struct Ramp {
    RgbaPixel dark, bright;
};

// The ramps in palette order: grass, dirt, rock, cliff, sand, swamp, road, gravel, forest floor, ash, shore.
constexpr std::array<Ramp, 11> Ramps = {{
    {{30, 62, 22, 255}, {128, 178, 64, 255}},
    {{66, 44, 26, 255}, {166, 124, 80, 255}},
    {{58, 58, 62, 255}, {178, 176, 168, 255}},
    {{38, 38, 44, 255}, {140, 134, 126, 255}},
    {{148, 124, 76, 255}, {240, 222, 168, 255}},
    {{30, 42, 26, 255}, {116, 126, 72, 255}},
    {{64, 62, 60, 255}, {176, 172, 162, 255}},
    {{76, 70, 62, 255}, {190, 180, 158, 255}},
    {{22, 40, 18, 255}, {104, 112, 52, 255}},
    {{36, 34, 34, 255}, {136, 130, 124, 255}},
    {{72, 62, 44, 255}, {184, 164, 114, 255}},
}};
constexpr RgbaPixel BlueDark{8, 26, 64, 255}, BlueBright{150, 200, 236, 255};

RgbaPixel Mix(RgbaPixel a, RgbaPixel b, int32_t k, int32_t of) {
    auto c = [&](uint8_t u, uint8_t v) { return uint8_t((u * (of - k) + v * k) / of); };
    return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), 255};
}

RgbaPixel PaletteColour(int32_t i) {
    if (i < FirstRamp) return {uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16), 255};
    if (i < FirstBlue) {
        const Ramp& ramp = Ramps[size_t((i - FirstRamp) / 16)];
        return Mix(ramp.dark, ramp.bright, (i - FirstRamp) % 16, 15);
    }
    return Mix(BlueDark, BlueBright, i - FirstBlue, 63);
}

std::array<uint16_t, 256> Palette() {
    std::array<uint16_t, 256> p{};
    for (int32_t i = 0; i < 256; ++i) {
        const RgbaPixel c = PaletteColour(i);
        p[size_t(i)] = engine::RGBTo565(c.r, c.g, c.b);
    }
    return p;
}

// A hash of a lattice point, 0..255.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return (h ^ (h >> 16)) & 255u;
}

// The textures repeat every four tiles across and down: tiles of one ground alone four apart are equal.
constexpr int32_t PeriodW = 4 * TileW, PeriodH = 4 * TileH;

// Value noise 0..255 over a lattice of cells cw x ch that repeats with the period (cw divides PeriodW, ch PeriodH).
int32_t Noise(int32_t x, int32_t y, int32_t cw, int32_t ch, uint32_t seed) {
    const int32_t nx = PeriodW / cw, ny = PeriodH / ch;
    const int32_t x0 = ((x / cw) % nx + nx) % nx, y0 = ((y / ch) % ny + ny) % ny;
    const int32_t x1 = (x0 + 1) % nx, y1 = (y0 + 1) % ny;
    const int32_t fx = ((x % cw) + cw) % cw, fy = ((y % ch) + ch) % ch;
    const int32_t top = int32_t(Hash(x0, y0, seed)) * (cw - fx) + int32_t(Hash(x1, y0, seed)) * fx;
    const int32_t bottom = int32_t(Hash(x0, y1, seed)) * (cw - fx) + int32_t(Hash(x1, y1, seed)) * fx;
    return (top * (ch - fy) + bottom * fy) / (cw * ch);
}

// A per-pixel hash that repeats with the period.
uint32_t Grain(int32_t x, int32_t y, uint32_t seed) {
    return Hash(((x % PeriodW) + PeriodW) % PeriodW, ((y % PeriodH) + PeriodH) % PeriodH, seed);
}

int32_t Clamp16(int32_t s) {
    return std::clamp(s, 0, 15);
}

// The palette entry of ground `ground` at terrain pixel (x, y); ground 0 is the wet shore.
uint8_t GroundPixel(int32_t ground, int32_t x, int32_t y) {
    const int32_t patch = (Noise(x, y, 56, 48, 19) + Noise(x, y, 28, 24, 1)) / 2 - 128;  // broad patches, -128..127
    const int32_t fine = Noise(x, y, 4, 4, 2) - 128;
    const uint32_t grain = Grain(x, y, 3);
    auto ramp = [](int32_t r, int32_t s) { return uint8_t(FirstRamp + r * 16 + Clamp16(s)); };
    switch (ground) {
        case 0: {  // wet shore: damp sand, the wash's lines along it and a few shells
            const int32_t wash = (y + Noise(x, y, 14, 12, 20) / 20) % 6;
            int32_t s = 7 + patch / 40 + fine / 48 + int32_t(grain % 3) - 1 + (wash == 0 ? 3 : 0);
            if (Grain(x, y, 21) % 41 == 0) s = 14;
            return ramp(ShoreRamp, s);
        }
        case 1: {  // grass: short upright blades over broad patches
            int32_t s = 7 + patch / 40 + fine / 64;
            const uint32_t blade = Grain(x, (y + int32_t(Grain(x, 0, 4) % 3)) / 3 * 3, 5) % 9;
            if (blade == 0) s += 4;
            if (blade == 1) s -= 3;
            return ramp(0, s);
        }
        case 2: {  // dirt: clods and small pebbles
            int32_t s = 7 + patch / 36 + fine / 40 + int32_t(grain % 3) - 1;
            const uint32_t pebble = Grain(x / 2 * 2, y / 2 * 2, 6) % 29;
            if (pebble == 0) s = 12;
            if (pebble == 1) s = 3;
            return ramp(1, s);
        }
        case 3: {  // rock: slabs split by dark cracks, lit along their upper edges
            const int32_t crack = std::abs(Noise(x, y, 14, 12, 7) - 128);
            int32_t s = 9 + patch / 40 + fine / 64;
            if (crack < 9)
                s = 2;
            else if (crack < 14)
                s += 3;
            return ramp(2, s);
        }
        case 6: {  // cliff: layers of stone, each with its own shade
            const int32_t layer = ((y + Noise(x, y, 14, 12, 8) / 24) / 4) % 3;
            return ramp(3, 4 + layer * 3 + int32_t(grain % 3) - 1 + fine / 96);
        }
        case 7: {  // sand: wind ripples
            const int32_t ripple = (y * 2 + x / 3 + Noise(x, y, 14, 12, 9) / 16) % 8;
            return ramp(4, 8 + (ripple < 2 ? 3 : ripple < 4 ? -2 : 0) + patch / 64 + int32_t(grain % 2));
        }
        case 8: {  // swamp: dark pools in moss
            const int32_t pool = Noise(x, y, 8, 8, 10);
            int32_t s = 7 + patch / 40 + int32_t(grain % 3) - 1;
            if (pool > 176)
                s = 1;
            else if (pool > 160)
                s = 3;
            return ramp(5, s);
        }
        case 9: {  // road: fine grey gravel, packed
            int32_t s = 8 + patch / 64 + int32_t(grain % 5) - 2;
            if (Grain(x, y, 11) % 23 == 0) s = 13;
            return ramp(6, s);
        }
        case 11: {  // forest floor: fallen leaves on dark earth
            int32_t s = 5 + patch / 40 + fine / 64;
            const uint32_t leaf = Grain(x / 2 * 2, y / 2 * 2, 12) % 7;
            if (leaf == 0) s += 5;
            if (leaf == 1) s -= 2;
            return ramp(8, s);
        }
        case 12: {  // ash: dark with pale specks
            int32_t s = 5 + patch / 40 + fine / 48;
            if (Grain(x, y, 13) % 17 == 0) s = 12;
            return ramp(9, s);
        }
        case DeepWaterGround:
        case ShallowWaterGround: {  // water: bright wave crests over a slow swell, lighter where shallow
            const int32_t swell = Noise(x, y, 14, 12, 14) - 128;
            const int32_t crest = (x / 2 + y * 3 + Noise(x, y, 8, 8, 15) / 10) % 14;
            int32_t s = (ground == DeepWaterGround ? 14 : 34) + swell / 12 + (crest == 0 ? 16 : crest == 1 ? 8 : 0);
            return uint8_t(FirstBlue + std::clamp(s, 0, 63));
        }
        default: {  // gravel: coarse stones of many shades
            const uint32_t stone = Grain(x / 2 * 2, y / 2 * 2, 16);
            return ramp(7, 4 + int32_t(stone % 9) + patch / 64);
        }
    }
}

// The hexes of the map with their grounds, for finding the hex of a pixel: centres in buckets of a hex's size.
class HexFinder {
public:
    HexFinder(const world::tmapgrid& grid, const GroundMap& map) {
        std::map<std::pair<int32_t, int32_t>, int32_t> grounds(map.grounds.begin(), map.grounds.end());
        for (int32_t y = grid.firstRow; y <= grid.lastRow; ++y)
            for (int32_t x = grid.rowFirstColumn[size_t(y)]; x <= grid.rowLastColumn[size_t(y)]; ++x) {
                const world::ScreenPos c = world::HexToScreenFlat(x, y);
                const auto it = grounds.find({x, y});
                hexes_.push_back({c.x, c.y, it == grounds.end() ? 1 : it->second});
                left_ = std::min(left_, c.x);
                top_ = std::min(top_, c.y);
                right_ = std::max(right_, c.x);
                bottom_ = std::max(bottom_, c.y);
            }
        if (hexes_.empty()) return;
        columns_ = (right_ - left_) / Bucket + 1;
        rows_ = (bottom_ - top_) / Bucket + 1;
        buckets_.resize(size_t(columns_) * rows_);
        for (size_t k = 0; k < hexes_.size(); ++k)
            buckets_[size_t(BucketOf(hexes_[k].x, hexes_[k].y))].push_back(int32_t(k));
    }

    // The ground of the hex whose centre is nearest to map pixel (x, y) (nearest in a hex's proportions).
    int32_t GroundAt(int32_t x, int32_t y) const {
        if (hexes_.empty()) return 1;
        const int32_t bx = std::clamp((x - left_) / Bucket, 0, columns_ - 1),
                      by = std::clamp((y - top_) / Bucket, 0, rows_ - 1);
        int64_t best = -1;
        int32_t ground = 1;
        for (int32_t radius = 1; best < 0 && radius <= std::max(columns_, rows_); ++radius) {
            for (int32_t j = std::max(0, by - radius); j <= std::min(rows_ - 1, by + radius); ++j)
                for (int32_t i = std::max(0, bx - radius); i <= std::min(columns_ - 1, bx + radius); ++i)
                    for (int32_t k : buckets_[size_t(i + j * columns_)]) {
                        const int64_t dx = x - hexes_[size_t(k)].x, dy = y - hexes_[size_t(k)].y;
                        const int64_t d = dx * dx * 144 + dy * dy * 196;
                        if (best < 0 || d < best) {
                            best = d;
                            ground = hexes_[size_t(k)].ground;
                        }
                    }
        }
        return ground;
    }

    // Whether a rectangle of map pixels lies wholly more than a hex beyond every hex's centre.
    bool Outside(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
        return hexes_.empty() || right <= left_ - 28 || left >= right_ + 28 || bottom <= top_ - 24 ||
               top >= bottom_ + 24;
    }

private:
    static constexpr int32_t Bucket = 32;
    struct Hex {
        int32_t x, y, ground;
    };
    int32_t BucketOf(int32_t x, int32_t y) const { return (x - left_) / Bucket + (y - top_) / Bucket * columns_; }

    std::vector<Hex> hexes_;
    std::vector<std::vector<int32_t>> buckets_;
    int32_t left_ = 1 << 30, top_ = 1 << 30, right_ = -(1 << 30), bottom_ = -(1 << 30);
    int32_t columns_ = 0, rows_ = 0;
};

struct WaterHex {
    int32_t x, y, ground;
};

// The nearest water hex to a map pixel in the measure of the hex's ellipse, in hundredths (100 its edge; the water
// reaches to WaterReachLimit), and the ground of that hex.
std::pair<int32_t, int32_t> WaterReach(const std::vector<WaterHex>& water, int32_t x, int32_t y) {
    int64_t best = -1;
    int32_t ground = DeepWaterGround;
    for (const WaterHex& c : water) {
        const int64_t dx = x - c.x, dy = y - c.y;
        const int64_t d = dx * dx * 144 + dy * dy * 196;
        if (best < 0 || d < best) {
            best = d;
            ground = c.ground;
        }
    }
    if (best < 0) return {1 << 30, 1};
    return {int32_t(std::min<int64_t>(best * 100 / (196 * 144), 1 << 30)), ground};
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int32_t k = 0; k < 4; ++k) out.push_back(uint8_t(v >> (8 * k)));
}

// Decodes the ground of a packed hex row: fields of a letter and a value (one character 0-9, A-Z, a-z, or "#" and
// two hexadecimal digits), 'S' a letter alone; 1 when it has no 'r'.
int32_t GroundOfRow(std::string_view row) {
    int32_t ground = 1;
    for (size_t i = 0; i < row.size();) {
        const char letter = row[i++];
        if (letter == 'S') continue;
        if (i >= row.size()) break;
        int32_t value = 0;
        auto digit = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
            if (c >= 'a' && c <= 'z') return c - 'a' + 36;
            return 0;
        };
        if (row[i] == '#') {
            const int32_t high = i + 1 < row.size() ? digit(row[i + 1]) : 0,
                          low = i + 2 < row.size() ? digit(row[i + 2]) : 0;
            value = (high * 16 + low) & 255;
            i += 3;
        } else {
            value = digit(row[i]);
            i += 1;
        }
        if (letter == 'r') ground = value;
    }
    return ground;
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
        if (word.front() == '{') {  // a comment, up to the word that closes it
            while (word.back() != '}' && in >> word) {
            }
            continue;
        }
        if (word == "SIZE" && map.columns == 0) {
            in >> map.columns >> map.rows;
        } else if (word == "HEXES") {
            inHexes = true;
        } else if (word == "END_OF_HEXES") {
            inHexes = false;
        } else if (inHexes && word == "LINE") {
            int32_t last = 0;
            in >> row >> column >> last;
        } else if (inHexes && row >= 0) {
            std::string_view packed = word;
            if (packed.size() >= 2 && packed.front() == '"' && packed.back() == '"')
                packed = packed.substr(1, packed.size() - 2);
            const int32_t ground = GroundOfRow(packed);
            if (ground == DeepWaterGround || ground == ShallowWaterGround) map.water.emplace_back(column, row);
            if (ground != 1) map.grounds.push_back({{column, row}, ground});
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
    std::vector<WaterHex> water;
    std::map<std::pair<int32_t, int32_t>, int32_t> grounds(map.grounds.begin(), map.grounds.end());
    for (const auto& [x, y] : map.water) {
        const world::ScreenPos c = world::HexToScreenFlat(x, y);
        const auto it = grounds.find({x, y});
        water.push_back({c.x, c.y, it == grounds.end() ? DeepWaterGround : it->second});
    }
    const HexFinder finder(*grid, map);
    world::FreeMapGrid(grid);

    const int32_t columns = (b.right + MarginX) / TileW + 1;
    const int32_t rows = (b.bottom + MarginY) / TileH + 1;
    std::vector<uint8_t> out;
    for (uint32_t v : {1u, uint32_t(TileW), uint32_t(TileH), uint32_t(columns), uint32_t(rows)}) Put32(out, v);
    for (uint16_t c : Palette()) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    }
    // The colour of a terrain-space pixel: the ground of its hex (found a little off the pixel, so that the borders
    // between kinds wander), water inside the water's ellipses, shore along them.
    auto colour = [&](int32_t tx, int32_t ty, int32_t reach, int32_t wet) {
        const int32_t mx = tx - MarginX, my = ty - MarginY;
        if (reach <= WaterReachLimit) return GroundPixel(wet, tx, ty);
        const int32_t wander = Noise(tx, ty, 7, 6, 17) - 128;
        if (reach <= ShoreReach + wander / 4) return GroundPixel(0, tx, ty);
        int32_t ground = finder.GroundAt(mx + wander / 16, my + (Noise(tx, ty, 7, 6, 18) - 128) / 16);
        if (ground == DeepWaterGround || ground == ShallowWaterGround) ground = 0;  // water beyond its ellipse
        return GroundPixel(ground, tx, ty);
    };
    std::map<std::vector<uint8_t>, int32_t> plain;  // the first plain tile of each picture
    static constexpr std::array<uint8_t, 4> MarginTurn = {2, 3, 130, 131};
    int32_t marginTiles = 0;
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t i = 0; i < columns; ++i) {
            const int32_t index = i + j * columns;
            bool wet = false;
            std::vector<uint8_t> depth(size_t(TileW) * TileH, 0);
            std::vector<uint8_t> block(size_t(TileW) * TileH, 0);
            for (int32_t y = 0; y < TileH; ++y)
                for (int32_t x = 0; x < TileW; ++x) {
                    const int32_t tx = i * TileW + x, ty = j * TileH + y;
                    const auto [reach, ground] = WaterReach(water, tx - MarginX, ty - MarginY);
                    if (reach <= WaterReachLimit) {
                        depth[size_t(y * TileW + x)] = WaterDepth;
                        wet = true;
                    }
                    block[size_t(y * TileW + x)] = colour(tx, ty, reach, ground);
                }
            // Whether the tile lies wholly in the margins, outside the map's pixels.
            const int32_t left = i * TileW - MarginX, top = j * TileH - MarginY;
            const bool outside = finder.Outside(left, top, left + TileW, top + TileH);
            uint8_t kind = 1;
            if (wet) {
                kind = 129;
            } else if (outside) {
                kind = MarginTurn[size_t(marginTiles++ % 4)];
            } else if (const auto it = plain.find(block); it != plain.end()) {
                kind = 4;
            }
            out.push_back(kind);
            if (kind == 4) {
                const int32_t reference = plain.at(block);
                out.push_back(uint8_t(reference));
                out.push_back(uint8_t(reference >> 8));
            } else {
                const int32_t sx = (kind & 127) == 1 ? 1 : 2;
                const int32_t sy = (kind & 127) == 3 ? 2 : 1;
                for (int32_t y = 0; y < TileH / sy; ++y)
                    for (int32_t x = 0; x < TileW / sx; ++x) out.push_back(block[size_t(y * sy * TileW + x * sx)]);
                if (kind & 128) out.insert(out.end(), depth.begin(), depth.end());
                if (kind == 1 && index <= MaxReference) plain.emplace(std::move(block), index);
            }
            Put32(out, 0);
        }
    Put32(out, 0);
    // A loop of 48 steps around each water hex, from its right: six steps in each of the eight directions.
    const size_t paths = std::min<size_t>(water.size(), MaxPaths);
    Put32(out, uint32_t(paths));
    for (size_t k = 0; k < paths; ++k) {
        Put32(out, uint32_t(water[k].x + 20));
        Put32(out, uint32_t(water[k].y));
        Put32(out, 48);
        Put32(out, uint32_t(k % 8));
        static constexpr std::array<uint8_t, 8> Turns = {5, 6, 7, 0, 1, 2, 3, 4};
        for (int32_t s = 0; s < 48; ++s) out.push_back(uint8_t(Turns[size_t(s / 6)] | ((1 + (s + k) % 3) << 4)));
    }
    return out;
}

RgbaImage GroundSwatch(int32_t ground, int32_t width, int32_t height) {
    RgbaImage image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // A hex of the picture's size: flat top and bottom, pointed at the sides.
            const int32_t dx = std::abs(2 * x + 1 - width), dy = std::abs(2 * y + 1 - height);
            if (dy > height || dx * height + dy * width / 2 > width * height) continue;
            image.At(x, y) = PaletteColour(GroundPixel(ground, x, y));
        }
    return image;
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
