/*
 * Reads a tile file into a grid of 8-bit pictures with one 16-bit palette, and copies those
 * pictures to 16-bit layers together with a depth word per pixel. SetTerrain goes through
 * LoadTerrainFile to LoadTerrainBytes, which publishes grid and palette together; FreeTerrain
 * drops both, and the draw and query functions do nothing or return a neutral value while they are
 * absent. Drawing goes from a view rectangle to single tiles to row pieces. Apart from that,
 * CreateGroundImage256 paints an 8-bit picture of the ground from the map's hexes, using ground
 * types and node light, with a palette of its own.
 */
#include "render/terrain_tiles.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "core/edition.h"
#include "core/log_channels.h"
#include "core/obj_log.h"
#include "core/random_streams.h"
#include "core/text_sources.h"
#include "engine/color_profile.h"
#include "engine/layer_blit.h"
#include "engine/pixel_format.h"
#include "platform/byte_io.h"
#include "platform/rounding.h"
#include "render/ground_cache.h"
#include "render/ground_layer.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/rules_grounds.h"

namespace render {

namespace {

constexpr int32_t FileTileWidth = 56;
constexpr int32_t FileTileHeight = 48;
// Bounds the tile count read from a file before memory is reserved for it.
constexpr int32_t MaxTiles = 65536;
// The depth of a pixel without a depth byte; DepthWord also starts from it, so a depth byte of 0
// equals flat ground.
constexpr int32_t FlatDepth = 32;

std::unique_ptr<TerrainGrid> gTerrain;
uint16_t* gPalette = nullptr;
std::string gTerrainName;
// Raised by each SetTerrain call, even when the path is the current one and nothing is reloaded;
// FreeTerrain leaves it alone.
bool gTerrainSet = false;
engine::TLayer256* gImage = nullptr;

// A file that contradicts itself.
class TerrainFileError : public platform::Error {
public:
    using Error::Error;
};

bool Small() {
    return core::CurrentEdition().small;
}

// The colour bytes of a kind's block at the file's size.
size_t ColourBytes(int32_t resolution) {
    // At full size this gives 2688, 1344 and 672 bytes: kind 2 halves the width, kind 3 halves the
    // height as well.
    switch (resolution) {
        case 1: return size_t(FileTileWidth) * FileTileHeight;
        case 2: return size_t(FileTileWidth / 2) * FileTileHeight;
        case 3: return size_t(FileTileWidth / 2) * (FileTileHeight / 2);
        default: return 0;
    }
}

std::vector<uint8_t> Resample(std::span<const uint8_t> src, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    std::vector<uint8_t> out(size_t(dw) * dh);
    // Nearest sample, rounded down: from 56 to 36 columns, x = 35 reads column 35 * 56 / 36 = 54.
    // As x stays below dw, the source index stays below sw.
    for (int32_t y = 0; y < dh; ++y)
        for (int32_t x = 0; x < dw; ++x) out[size_t(y) * dw + x] = src[size_t(y * sh / dh) * sw + x * sw / dw];
    return out;
}

// The small edition's block of a tile read at full size.
std::vector<uint8_t> SmallBlock(uint8_t kind, std::span<const uint8_t> block) {
    const int32_t w = TerrainTileWidth();
    const int32_t h = TerrainTileHeight();
    switch (kind) {
        case 1: return Resample(block, FileTileWidth, FileTileHeight, w, h);
        case 129: {
            // Colours and depth are scaled separately and joined in the same order, because
            // DrawTerrainTile and TerrainDepthAt expect the depth right after w * h colour bytes,
            // 1152 in the small edition.
            std::vector<uint8_t> out = Resample(block.first(ColourBytes(1)), FileTileWidth, FileTileHeight, w, h);
            const std::vector<uint8_t> depth =
                Resample(block.subspan(ColourBytes(1)), FileTileWidth, FileTileHeight, w, h);
            out.insert(out.end(), depth.begin(), depth.end());
            return out;
        }
        // The depth blocks of 130 and 131 are never drawn; their colours are drawn with the small strides.
        case 2:
        case 130: return Resample(block.first(ColourBytes(2)), FileTileWidth / 2, FileTileHeight, w / 2, h);
        case 3:
        case 131: return Resample(block.first(ColourBytes(3)), FileTileWidth / 2, FileTileHeight / 2, w / 2, h / 2);
        default: return {block.begin(), block.end()};
    }
}

uint16_t DepthWord(uint8_t d) {
    // The upper two bits of the byte move to the top of the word, the lower six are added to the
    // flat depth. For 197 that is 192 << 8 = 49152 plus 32 + 5, so 49189.
    return uint16_t(((d & 192) << 8) | (FlatDepth + (d & 63)));
}

// The tile whose picture a tile shows: itself, or the one a kind-4 tile names when that one has a picture.
const TerrainTile* PictureOf(const TerrainGrid& g, int32_t index) {
    const TerrainTile& t = g.tiles[size_t(index)];
    // A tile of another kind is returned even if its block is empty, so callers must still test
    // the block.
    if (t.kind != 4) return &t;
    const int32_t r = t.reference;
    if (r < 0 || r >= int32_t(g.tiles.size()) || r == index) return nullptr;
    const TerrainTile& target = g.tiles[size_t(r)];
    // Just one step is followed: a reference to another kind-4 tile counts as no picture, which
    // rules out endless loops.
    if (target.kind == 4 || target.block.empty()) return nullptr;
    return &target;
}

// One row piece of a tile: `count` pixels of the layer row from `src` (kind 1: a byte a pixel; kinds 2 and 3: a
// byte two pixels), the depth from `depth` (kind 129) or flat.
void WritePiece(uint16_t* row, uint16_t* zrow, int32_t count, int32_t resolution, const uint8_t* src,
                const uint8_t* depth, const uint16_t* palette) {
    if (resolution == 1) {
        for (int32_t k = 0; k < count; ++k) row[k] = palette[src[k]];
    } else {
        for (int32_t k = 0; k < count / 2; ++k) row[2 * k] = row[2 * k + 1] = palette[src[k]];
    }
    // A layer without a depth plane gets colours only.
    if (zrow == nullptr) return;
    if (depth != nullptr) {
        for (int32_t k = 0; k < count; ++k) zrow[k] = DepthWord(depth[k]);
    } else {
        std::fill(zrow, zrow + count, uint16_t(FlatDepth));
    }
}

void Log(const std::string& line) {
    core::WriteDevLog(core::LogGrError, line);
}

}  // namespace

int32_t TerrainTileWidth() {
    return Small() ? 36 : 56;
}
int32_t TerrainTileHeight() {
    return Small() ? 32 : 48;
}
// The margins turn world pixels into grid pixels, one tile across and two down: world point (0, 0)
// is grid pixel (56, 96) at full size, the corner of column 1, row 2.
int32_t TerrainMarginX() {
    return Small() ? 36 : 56;
}
int32_t TerrainMarginY() {
    return Small() ? 64 : 96;
}

const TerrainGrid* Terrain() {
    return gTerrain.get();
}
uint16_t* TerrainPalette() {
    return gPalette;
}
const std::string& TerrainName() {
    return gTerrainName;
}
bool TerrainSetFlag() {
    return gTerrainSet;
}
void ClearTerrainSetFlag() {
    gTerrainSet = false;
}

void SetTerrain(std::string_view path) {
    gTerrainSet = true;
    if (path == gTerrainName) return;
    // The name is stored after the load because both this call and LoadTerrainBytes clear it. It
    // is stored even if the load failed, so the same path is not tried again until the name
    // changes or is cleared.
    FreeTerrain();
    LoadTerrainFile(path);
    gTerrainName = std::string(path);
}

void LoadTerrainFile(std::string_view path) {
    core::EntryBytes bytes = core::ReadGamePakEntry(path);
    // Without bytes nothing is touched here and a terrain in place stays; SetTerrain has already
    // freed it by then.
    if (bytes) LoadTerrainBytes(*bytes);
}

bool LoadTerrainBytes(std::span<const uint8_t> bytes) {
    // The old terrain goes before the header is checked, so a refused file leaves no terrain at
    // all. A wrong header returns false silently, while a platform error further on is logged.
    FreeTerrain();
    platform::ByteReader r(bytes, "terrain file");
    try {
        if (r.Remaining() < 12) return false;
        if (r.U32() != 1) return false;
        const uint32_t tw = r.U32();
        const uint32_t th = r.U32();
        if (tw != FileTileWidth || th != FileTileHeight) return false;
        const uint32_t columns = r.U32();
        const uint32_t rows = r.U32();
        // Every tile takes at least its kind byte and its 32-bit value.
        const uint64_t count = uint64_t(columns) * rows;
        if (count > MaxTiles) throw TerrainFileError("too many tiles");
        if (count * 5 > r.Remaining()) throw TerrainFileError("fewer bytes than tiles");
        auto grid = std::make_unique<TerrainGrid>();
        grid->columns = int32_t(columns);
        grid->rows = int32_t(rows);
        grid->tiles.resize(size_t(count));
        // Grid and palette are built in local owners, so an exception while reading tiles releases
        // them. The file fills the first 256 of the 512 entries; the rest stay 0.
        auto palette = std::make_unique<uint16_t[]>(512);
        std::fill(palette.get(), palette.get() + 512, uint16_t(0));
        for (int32_t i = 0; i < 256; ++i) palette[size_t(i)] = r.U16();
        if (!engine::ScreenIs565) engine::Pixels565To555(palette.get(), 256);
        const bool small = Small();
        for (TerrainTile& t : grid->tiles) {
            t.kind = r.U8();
            // The low seven bits choose the colour resolution, the top bit announces a depth
            // block. That block has full size whatever the resolution: kind 130 takes 1344 + 2688
            // = 4032 bytes.
            const int32_t resolution = t.kind & 127;
            const bool depth = (t.kind & 128) != 0;
            if (t.kind == 4) {
                t.reference = r.I16();
            } else if (resolution >= 1 && resolution <= 3) {
                const size_t n = ColourBytes(resolution) + (depth ? ColourBytes(1) : 0);
                std::span<const uint8_t> block = r.Bytes(n);
                t.block = small ? SmallBlock(t.kind, block) : std::vector<uint8_t>(block.begin(), block.end());
            }
            // Each tile ends with a 32-bit value that is not kept, but it must be consumed for the
            // next tile to start at the right byte.
            r.U32();
        }
        r.U32();
        gTerrain = std::move(grid);
        gPalette = palette.release();
        engine::RegisterPalette(gPalette, engine::PaletteTerrain, 0, "Terrain", 0);
        // The shore paths take whatever follows the tiles and the closing 32-bit value, so the
        // reader's position must be exact here.
        LoadShorePaths(r.Data().subspan(r.Position()));
        return true;
    } catch (const platform::Error& e) {
        // The globals are already set when the shore paths are read, so a failure there has to be
        // undone as well.
        FreeTerrain();
        Log(std::string("Terrain file refused: ") + e.what());
        return false;
    }
}

void FreeTerrain() {
    // The cache is dropped while grid and palette still exist. Calling this with nothing loaded is
    // allowed, and clearing the name lets the next SetTerrain load the same path again.
    DropGroundCache();
    gTerrain.reset();
    if (gPalette != nullptr) engine::UnregisterPalette(gPalette);
    gPalette = nullptr;
    FreeShorePaths();
    gTerrainName.clear();
}

bool TerrainLoaded() {
    return gTerrain != nullptr && gPalette != nullptr;
}
bool TerrainMissing() {
    return !TerrainLoaded();
}

void DrawTerrainRect(engine::TLayer* layer, const core::Rectangle& viewRect) {
    DrawTerrainRectAt(layer, viewRect, world::ViewOrigin.x, world::ViewOrigin.y);
}

namespace {

int32_t TerrainFloorDiv(int32_t a, int32_t b) {
    // Rounds towards minus infinity for a positive b: -1 by 56 gives -(56 / 56) = -1, where plain
    // division would give 0 and place the pixel in the wrong tile.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

void DrawTerrainRectAt(engine::TLayer* layer, const core::Rectangle& layerRect, int32_t originX, int32_t originY) {
    if (!TerrainLoaded() || layer == nullptr) return;
    const core::Rectangle& viewRect = layerRect;
    const int32_t w = TerrainTileWidth();
    const int32_t h = TerrainTileHeight();
    const int32_t ox = originX + TerrainMarginX();
    const int32_t oy = originY + TerrainMarginY();
    // The rectangle in grid pixels, used to find the tiles it touches.
    const core::Rectangle t = core::ShiftRectTo(viewRect, ox, oy);
    if (t.right <= t.left || t.bottom <= t.top) return;
    auto floorDiv = TerrainFloorDiv;
    const int32_t i0 = std::max(floorDiv(t.left, w), 0);
    const int32_t j0 = std::max(floorDiv(t.top, h), 0);
    // The end index is exclusive and rounded up: a right edge at 113 with w = 56 gives 2 + 1 = 3
    // columns, one at 112 gives 2.
    const int32_t i1 = std::min(floorDiv(t.right, w) + (t.right % w != 0), gTerrain->columns);
    const int32_t j1 = std::min(floorDiv(t.bottom, h) + (t.bottom % h != 0), gTerrain->rows);
    for (int32_t j = j0; j < j1; ++j)
        for (int32_t i = i0; i < i1; ++i) {
            // The tile's place in layer pixels, clipped to the request; the same piece is then
            // shifted to the tile's own corner to tell which source pixels to read.
            core::Rectangle part{i * w - ox, j * h - oy, i * w + w - ox, j * h + h - oy};
            core::ClipRect(part, viewRect);
            if (part.right <= part.left || part.bottom <= part.top) continue;
            const core::Rectangle local = core::ShiftRectTo(part, ox - i * w, oy - j * h);
            DrawTerrainTile(layer, i, j, part, local);
        }
}

void DrawTerrainTile(engine::TLayer* layer, int32_t i, int32_t j, const core::Rectangle& layerRect,
                     const core::Rectangle& tileRect) {
    if (!TerrainLoaded() || layer == nullptr) return;
    const TerrainGrid& g = *gTerrain;
    if (i < 0 || j < 0 || i >= g.columns || j >= g.rows) return;
    const int32_t w = TerrainTileWidth();
    const int32_t h = TerrainTileHeight();
    // The source offsets below rely on the piece lying inside the tile, so one that does not is
    // refused instead of clipped.
    if (tileRect.left < 0 || tileRect.top < 0 || tileRect.right > w || tileRect.bottom > h) return;
    core::Rectangle lr = layerRect;
    // A floatBegin layer is a ring in both directions whose first pixel is at (originX, originY).
    // One subtraction per axis brings a start beyond the edge back into range.
    if (layer->floatBegin) {
        core::ShiftRect(lr, layer->originX, layer->originY);
        if (lr.left >= layer->width) {
            lr.left -= layer->width;
            lr.right -= layer->width;
        }
        if (lr.top >= layer->height) {
            lr.top -= layer->height;
            lr.bottom -= layer->height;
        }
    }
    int32_t count = lr.right - lr.left;
    int32_t wrap = 0;
    if (lr.right > layer->width) {
        // A piece crossing the right edge is split. With width 800, left 790 and right 846, count
        // is 10 and the other 46 pixels go to the start of the same row. Without floatBegin they
        // are cut off.
        if (layer->floatBegin) wrap = lr.right - layer->width;
        count = layer->width - lr.left;
    }
    if (count < 0 || lr.left < 0 || lr.top < 0 || wrap > layer->width) return;
    const TerrainTile* tile = PictureOf(g, i + j * g.columns);
    if (tile == nullptr || tile->block.empty()) return;
    const int32_t resolution = tile->kind & 127;
    if (resolution < 1 || resolution > 3) return;
    // The byte offset of the first source pixel. At kind 3 and w = 56, left 10 and top 5 give 5 +
    // 2 * 28 = 61.
    size_t src = 0;
    if (resolution == 1)
        src = size_t(tileRect.left + tileRect.top * w);
    else if (resolution == 2)
        src = size_t(tileRect.left / 2 + tileRect.top * (w / 2));
    else
        src = size_t(tileRect.left / 2 + (tileRect.top / 2) * (w / 2));
    // Kinds 130 and 131 are drawn flat although their files carry depth.
    const uint8_t* depth = tile->kind == 129 ? tile->block.data() + size_t(w) * h : nullptr;
    const size_t wrapOffset = size_t(resolution == 1 ? count : count / 2);
    size_t depthAt = size_t(tileRect.left + tileRect.top * w);
    const bool hasZ = layer->zOffset != 0;
    int32_t y = lr.top;
    for (int32_t row = tileRect.top; row < tileRect.bottom; ++row, ++y) {
        // The row wraps as well, so a piece crossing the bottom edge continues at the top; an
        // ordinary layer stops there.
        if (layer->floatBegin && y >= layer->height) y -= layer->height;
        if (y >= layer->height) break;
        // The pitch is in bytes and a pixel takes two. The depth plane uses the same offset as the
        // colours.
        const size_t at = size_t(y) * size_t(layer->pitch / 2);
        uint16_t* pixels = layer->pixels + at;
        uint16_t* z = hasZ ? engine::LayerZPlane(*layer) + at : nullptr;
        const uint8_t* s = tile->block.data() + src;
        const uint8_t* d = depth ? depth + depthAt : nullptr;
        WritePiece(pixels + lr.left, z ? z + lr.left : nullptr, count, resolution, s, d, gPalette);
        if (wrap > 0) WritePiece(pixels, z, wrap, resolution, s + wrapOffset, d ? d + count : nullptr, gPalette);
        // A kind-3 source row serves two tile rows, so it advances after odd ones. The parity is
        // that of the tile row, which keeps a clipped start right: from row 5, source row 2 is
        // used once, then row 3.
        if (resolution == 1)
            src += size_t(w);
        else if (resolution == 2 || (row & 1) != 0)
            src += size_t(w / 2);
        depthAt += size_t(w);
    }
}

bool TerrainCoversRect(const core::Rectangle& worldRect) {
    if (!TerrainLoaded()) return false;
    const TerrainGrid& g = *gTerrain;
    const int32_t w = TerrainTileWidth();
    const int32_t h = TerrainTileHeight();
    const core::Rectangle t = core::ShiftRectTo(worldRect, TerrainMarginX(), TerrainMarginY());
    // With a terrain loaded, an empty rectangle counts as covered.
    if (t.right <= t.left || t.bottom <= t.top) return true;
    // Past this test no coordinate is negative, so plain division suffices below.
    if (t.left < 0 || t.top < 0) return false;
    const int32_t i1 = t.right / w + (t.right % w != 0);
    const int32_t j1 = t.bottom / h + (t.bottom % h != 0);
    if (i1 > g.columns || j1 > g.rows) return false;
    for (int32_t j = t.top / h; j < j1; ++j)
        for (int32_t i = t.left / w; i < i1; ++i) {
            const TerrainTile* tile = PictureOf(g, i + j * g.columns);
            if (tile == nullptr || tile->block.empty()) return false;
            const int32_t resolution = tile->kind & 127;
            if (resolution < 1 || resolution > 3) return false;
        }
    return true;
}

uint8_t TerrainDepthAt(int32_t x, int32_t y) {
    if (!TerrainLoaded()) return 0;
    const int32_t w = TerrainTileWidth();
    const int32_t h = TerrainTileHeight();
    const int32_t tx = x + TerrainMarginX();
    const int32_t ty = y + TerrainMarginY();
    if (tx < 0 || ty < 0) return 0;
    const int32_t i = tx / w;
    const int32_t j = ty / h;
    if (i >= gTerrain->columns || j >= gTerrain->rows) return 0;
    const TerrainTile& t = gTerrain->tiles[size_t(i + j * gTerrain->columns)];
    if (t.kind != 129) return 0;
    // The depth bytes follow the w * h colour bytes. World point (0, 0) at full size is the first
    // pixel of its tile and reads byte 2688.
    return t.block[size_t(w) * h + size_t(ty % h) * w + size_t(tx % w)];
}

engine::TLayer256* GroundImage256() {
    return gImage;
}

void FreeGroundImage256() {
    if (gImage == nullptr) return;
    // The palette pointer is read from the image, so this has to come before the layer is freed.
    if (gImage->palette != nullptr) engine::UnregisterPalette(gImage->palette);
    engine::free_layer256(gImage);
}

uint16_t GroundShadeColour(int32_t groundType, int32_t shade) {
    const uint32_t c = world::DefGrounds.ground[size_t(std::clamp(groundType, 1, 16))].dummyColor;
    // Shade 10 keeps the ground's colour: a channel of 200 becomes 100 at shade 5, and at shade 15
    // it would be 300 and is capped at 255.
    auto channel = [shade](uint32_t v) { return uint8_t(std::min<int32_t>(int32_t(v & 255) * shade / 10, 255)); };
    return engine::RGBToPixel(channel(c), channel(c >> 8), channel(c >> 16));
}

void CreateGroundImage256() {
    // The previous image goes even when there is no map to paint a new one from.
    FreeGroundImage256();
    const world::tmapgrid* g = world::MapGrid;
    if (g == nullptr) return;
    const core::Rectangle& b = g->pixelBounds;
    engine::TLayer256* image =
        engine::create_layer256(std::max(b.right - b.left, 1), std::max(b.bottom - b.top, 1), "ground create image256");
    std::fill(image->data, image->data + size_t(image->pitch) * image->height, uint8_t(0));
    image->palette = new uint16_t[512]();
    // Sixteen shades for each of sixteen ground types: type 3, shade 8 is entry 40.
    // FillGroundTriangle computes its pixel values by the same formula, so both must change
    // together.
    for (int32_t t = 1; t <= 16; ++t)
        for (int32_t s = 0; s < 16; ++s) image->palette[16 * (t - 1) + s] = GroundShadeColour(t, s);
    // The corner nodes relative to the centre node, in order around the hex, so that two
    // successive ones and the centre form a triangle.
    static constexpr std::array<std::pair<int32_t, int32_t>, 6> Ring = {
        std::pair{0, -1}, std::pair{1, 0}, std::pair{1, 1}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{-1, -1}};
    auto corner = [&](int32_t nx, int32_t ny) {
        const world::ScreenPos p = world::NodeScreenPos(nx, ny);
        return GroundCorner{p.x - b.left, p.y - b.top, world::MapNode(nx, ny).lightSum};
    };
    world::ForEachHex(*g, [&](int32_t x, int32_t y) {
        const world::NodePos c = world::HexToNode(x, y);
        const GroundCorner centre = corner(c.nx, c.ny);
        std::array<GroundCorner, 6> ring;
        for (size_t k = 0; k < 6; ++k) ring[k] = corner(c.nx + Ring[k].first, c.ny + Ring[k].second);
        const int32_t type = std::clamp<int32_t>(world::MapCell(x, y).ground, 1, 16);
        // A fan of six triangles fills the hex; the modulo joins the last corner to the first.
        for (size_t k = 0; k < 6; ++k) FillGroundTriangle(image, type, centre, ring[k], ring[(k + 1) % 6]);
    });
    engine::MakeFogPalette(image->palette);
    engine::RegisterPalette(image->palette, engine::PaletteTerrain, 0, "Terrain", 0);
    gImage = image;
    Ground256Mode = 1;
}

void FillGroundTriangle(engine::TLayer256* image, int32_t groundType, GroundCorner a, GroundCorner b, GroundCorner c) {
    if (image == nullptr) return;
    // Three swaps sort the corners by y, so a is the top, b the middle and c the bottom.
    if (a.y > b.y) std::swap(a, b);
    if (b.y > c.y) std::swap(b, c);
    if (a.y > b.y) std::swap(a, b);
    const int32_t base = 16 * (std::clamp(groundType, 1, 16) - 1);
    auto along = [](const GroundCorner& p, const GroundCorner& q, int32_t y, int32_t& x, int32_t& shade) {
        // A level edge has no slope to divide by, so its first point stands for it.
        if (q.y == p.y) {
            x = p.x;
            shade = p.shade;
            return;
        }
        x = int32_t(platform::RoundHalfEven(double((q.x - p.x) * (y - p.y)) / double(q.y - p.y) + p.x));
        shade = int32_t(platform::RoundHalfEven(double((q.shade - p.shade) * (y - p.y)) / double(q.y - p.y) + p.shade));
    };
    // Both end rows and both end columns are painted, so neighbouring triangles overlap on their
    // common edge instead of leaving gaps.
    for (int32_t y = std::max(a.y, 0); y <= c.y && y < image->height; ++y) {
        int32_t xa = 0, ha = 0, xb = 0, hb = 0;
        // One side of each row lies on the long edge from a to c, the other on the edge above or
        // below b; at b's own height it is b itself.
        along(a, c, y, xa, ha);
        if (y < b.y)
            along(a, b, y, xb, hb);
        else if (y > b.y)
            along(b, c, y, xb, hb);
        else {
            xb = b.x;
            hb = b.shade;
        }
        if (xa > xb) {
            std::swap(xa, xb);
            std::swap(ha, hb);
        }
        uint8_t* row = image->data + size_t(y) * image->pitch;
        for (int32_t x = xa; x <= xb; ++x) {
            // Pixels outside the image are skipped before the random draws, so clipping changes
            // how many numbers the stream gives up.
            if (x < 0 || x >= image->width) continue;
            const int32_t r1 = core::RandomStream2(600);
            double h = xa == xb ? double(ha) : double(ha) + double((hb - ha) * (x - xa)) / double(xb - xa);
            h += r1 / 100.0;
            const int32_t r2 = core::RandomStream2(600);
            // The two draws pull the light in opposite directions and roughen the shade. With
            // equal draws a light of 12 gives 12 / 6 + 8 = 10, the unchanged ground colour. The
            // clamp keeps the value within its type's sixteen entries, at most 240 + 15 = 255.
            const int32_t s = std::clamp(int32_t(platform::RoundHalfEven((h - r2 / 100.0) / 6.0)) + 8, 0, 15);
            row[x] = uint8_t(base + s);
        }
    }
}

}  // namespace render
