/*
 * Draws one sheet that shows the art side by side, and writes a picture as a PNG file. DrawGallery
 * fills three bands from top to bottom: the sprite families of GalleryRows, one cell per entry; a
 * row of ground textures; and the command icons. Sprites are drawn by set name for the chosen
 * edition, turned into opaque colours by Shown and doubled in size inside their own cell. PngBytes
 * does not depend on the gallery: it puts a filter byte before each row, has the rows compressed
 * and wraps the parts with Chunk, which relies on PutBig32 and Crc32.
 */
#include "tools/art/art_gallery.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/pakformat/zlib_codec.h"
#include "tools/art/art_ground.h"
#include "tools/art/art_interface_pictures.h"
#include "tools/art/art_sprite_pictures.h"

namespace art {
namespace {

constexpr int32_t Cell = 72;  // every picture in a cell of its own
constexpr int32_t Columns = 16;
// The command icons below the rows: every picture of the full edition's sheet in its normal state.
constexpr int32_t IconWidth = 40, IconHeight = 36, IconRows = 120, IconsAcross = 28;

// An entry whose set yields no frames or no geometry, or whose shown lies outside 1 to the number
// of frames drawn, leaves its cell empty instead of raising an error.
struct GalleryEntry {
    const char* set;  // the set's name without extension
    int32_t frames;   // the frames it is drawn with (the first is shown, or `shown`)
    int32_t shown;    // 1-based
};

// One row per family; the names are those of the default data set.
const std::vector<std::vector<GalleryEntry>>& GalleryRows() {
    static const std::vector<std::vector<GalleryEntry>> rows = {
        {{"people\\am_sol1", 600, 3},
         {"people\\am_eng1", 600, 3},
         {"people\\am_mec1", 600, 3},
         {"people\\am_sci1", 600, 3},
         {"people\\am_baz1", 600, 3},
         {"people\\am_gre1", 600, 3},
         {"people\\am_gua1", 600, 3},
         {"people\\am_mor1", 600, 3},
         {"people\\am_sco1", 600, 3},
         {"people\\am_sni1", 600, 3},
         {"people\\ar_war1", 600, 3},
         {"people\\am_sol2", 600, 3},
         {"people\\ru_sol1", 600, 3},
         {"people\\ar_sol1", 600, 3}},
        // A soldier's, an engineer's and a desert warrior's actions, each in a frame the game shows it in: standing,
        // two strides, aiming, firing, getting down, lying, crawling, aiming lying, working; carrying, walking with
        // it, building, tending; a sword stroke.
        {{"people\\am_sol1", 6 * 86, 1},
         {"people\\am_sol1", 6 * 86, 12},
         {"people\\am_sol1", 6 * 86, 16},
         {"people\\am_sol1", 6 * 86, 28},
         {"people\\am_sol1", 6 * 86, 32},
         {"people\\am_sol1", 6 * 86, 51},
         {"people\\am_sol1", 6 * 86, 53},
         {"people\\am_sol1", 6 * 86, 56},
         {"people\\am_sol1", 6 * 86, 79},
         {"people\\am_sol1", 6 * 86, 84},
         {"people\\am_eng1", 6 * 72, 45},
         {"people\\am_eng1", 6 * 72, 50},
         {"people\\am_eng1", 6 * 72, 35},
         {"people\\am_eng1", 6 * 72, 40},
         {"people\\ar_war1", 6 * 140, 125}},
        {{"people\\na_ape1", 600, 3},
         {"people\\na_tig1", 600, 3},
         {"people\\na_bag1", 600, 3},
         {"people\\na_fis1", 600, 3},
         {"people\\na_fro1", 600, 3},
         {"people\\na_pho1", 600, 3},
         {"people\\m-1head", 72, 13},
         {"people\\w-1head", 72, 13},
         {"people\\am_sol1-fal", 72, 12},
         {"people\\a-m-eng-box1", 108, 1}},
        {{"vehicles\\p-am_lw", 72, 4},
         {"vehicles\\p-am_mw", 72, 4},
         {"vehicles\\p-am_mt", 72, 4},
         {"vehicles\\p-am_ht", 72, 4},
         {"vehicles\\p-ar_lt", 72, 4},
         {"vehicles\\p-ar_hc", 72, 4},
         {"vehicles\\p-ar_ma", 72, 4},
         {"vehicles\\p-ru_mw", 72, 4},
         {"vehicles\\p-ru_hw", 72, 4},
         {"vehicles\\p-ru_be", 72, 4},
         {"vehicles\\wheel", 108, 4},
         {"vehicles\\track", 216, 4},
         {"vehicles\\skirt", 216, 4}},
        {{"vehicles\\am_mg", 288, 4},
         {"vehicles\\am_gg", 288, 4},
         {"vehicles\\am_lg", 288, 4},
         {"vehicles\\am_hg", 288, 4},
         {"vehicles\\am_dg", 288, 4},
         {"vehicles\\am_rl", 288, 4},
         {"vehicles\\am_la", 288, 4},
         {"vehicles\\am_dl", 288, 4},
         {"vehicles\\ar_ft", 288, 4},
         {"vehicles\\am_cr", 288, 4},
         {"vehicles\\am_cb", 288, 4},
         {"vehicles\\am_bd", 288, 4},
         {"vehicles\\ru_gu", 288, 4},
         {"vehicles\\ru_tl", 288, 4},
         {"vehicles\\ru_hm", 288, 4}},
        {{"buildings\\Us\\b-am_depot\\b-am_depot_1", 2, 1},
         {"buildings\\Us\\b-am_warehouse\\b-am_warehouse_1", 2, 1},
         {"buildings\\Us\\b-am_factory\\b-am_factory_1", 2, 1},
         {"buildings\\Us\\b-am_workshop\\b-am_workshop_1", 2, 1},
         {"buildings\\Us\\b-am_lab\\b-am_lab_1", 2, 1},
         {"buildings\\Us\\b-am_barracks\\b-am_barracks_1", 2, 1},
         {"buildings\\Us\\b-am_armoury\\b-am_armoury_1", 2, 1},
         {"buildings\\Us\\b-am_bunker\\b-am_bunker_1", 2, 1},
         {"buildings\\Us\\b-am_breastwork\\b-am_breastwork_1", 2, 1},
         {"buildings\\Us\\b-am_turret\\b-am_turret_1", 2, 1},
         {"buildings\\Us\\b-am_solar_power\\b-am_solar_power_1", 2, 1},
         {"buildings\\Us\\b-am_oil_power\\b-am_oil_power_1", 2, 1},
         {"buildings\\Us\\b-am_ald_power\\b-am_ald_power_1", 2, 1},
         {"buildings\\Us\\b-am_oil_mine\\b-am_oil_mine_1", 2, 1},
         {"buildings\\Us\\b-am_ald_mine\\b-am_ald_mine_1", 2, 1},
         {"buildings\\Us\\b-am_ext_radar\\b-am_ext_radar_1", 2, 1}},
        {{"enviroment\\Symbol-Oak", 4, 1},
         {"enviroment\\Symbol-Birch", 4, 1},
         {"enviroment\\Symbol-Pine", 4, 1},
         {"enviroment\\Symbol-Boulder", 4, 1},
         {"enviroment\\Symbol-Crag", 4, 1},
         {"misc\\box1", 20, 5},
         {"misc\\box1", 20, 10},
         {"misc\\box1", 20, 15},
         {"grass\\meadow1", 15, 4},
         {"grass\\meadow1", 15, 15},
         {"grass\\meadow_flat1", 15, 10},
         {"misc\\vlnky", 8, 1},
         {"misc\\vlajka-vlajka", 8, 1}},
        {{"efects\\explosions\\expl_small", 8, 2},
         {"efects\\explosions\\expl_medium", 8, 4},
         {"efects\\explosions\\expl_large", 8, 6},
         {"efects\\explosions\\expl_large", 8, 8},
         {"efects\\smoke", 8, 4},
         {"efects\\ohen\\plamen", 8, 1},
         {"efects\\flash\\flash_1", 108, 4},
         {"efects\\missiles\\projektil_us", 72, 4},
         {"efects\\missiles\\projektil_w-u-rocket", 72, 4},
         {"efects\\missiles\\projektil_mortar", 72, 4},
         {"efects\\craters\\craters_rocket", 4, 2},
         {"efects\\lasers\\lasseg_3", 408, 30},
         {"efects\\lasers\\lasseg_end_1", 4, 1},
         {"efects\\fires\\fire_big", 8, 3},
         {"misc\\crew1", 13, 13}},
        {{"cursors\\default", 8, 1},
         {"cursors\\move", 8, 1},
         {"cursors\\attack", 8, 1},
         {"cursors\\build", 8, 1},
         {"cursors\\UnpassableTerrain-Default", 8, 1},
         {"cursors\\RepairVehicle", 8, 1},
         {"cursors\\heal", 8, 1},
         {"cursors\\Enter", 8, 1},
         {"cursors\\Clock", 8, 1},
         {"cursors\\tame", 8, 1},
         {"cursors\\Patrol", 8, 1},
         {"cursors\\SelectHuman", 8, 1},
         {"cursors\\LayMine", 8, 1}},
        {{"misc\\selekce\\ramecky", 44, 1},
         {"misc\\selekce\\ramecky", 44, 14},
         {"misc\\selekce\\ramecky", 44, 41},
         {"misc\\selekce\\hp_lidi", 42, 16},
         {"misc\\selekce\\hp_auta", 123, 70},
         {"misc\\selekce\\naklad", 4, 3},
         {"misc\\selekce\\partner", 1, 1},
         {"misc\\talk", 4, 4},
         {"misc\\kliknahex_g", 8, 1},
         {"misc\\kliknahex_r", 8, 4},
         {"misc\\textiky", 6, 2},
         {"misc\\b-dummy", 6, 2},
         {"misc\\b-enter", 1, 1},
         {"people\\sada", 34, 8},
         {"people\\figurky2", 9, 2},
         {"buildings\\place\\Symbol-am_factory", 6, 2}},
        {{"misc\\loga\\logo_benzin", 8, 1},
         {"misc\\loga\\logo_power_3", 8, 1},
         {"misc\\loga\\logo_mina", 16, 1},
         {"misc\\loga\\logo_remote", 8, 1},
         {"misc\\loga\\logo_lab", 8, 1},
         {"misc\\loga\\logo_sib", 8, 1},
         {"misc\\loga\\logo_teleport", 8, 1},
         {"misc\\loga\\logo_area_2", 8, 1},
         {"misc\\art1", 1, 1},
         {"misc\\art2", 1, 1},
         {"misc\\art4", 1, 1},
         {"efects\\sib\\sib_new_12", 2, 1},
         {"efects\\lapser\\time_lapser_0", 8, 3},
         {"efects\\sibcont\\sibcont_0", 8, 3},
         {"vehicles\\c-ar_ma-rid", 606, 100},
         {"efects\\lasers\\dlaser", 3, 1}},
    };
    return rows;
}

// The side-colour slot shown in a side's blue: a pixel of slot 1's ramp takes the blue ramp's step.
RgbaPixel Shown(const RgbaPixel& p) {
    // The ramp search below compares red, green and blue alone and returns an opaque colour, so a
    // translucent pixel in a ramp shade is not blended. Step 0 becomes 20, 40, 80 and step 23
    // becomes 112, 178, 241; the blue channel fits a byte up to step 25.
    if (p.a == 0) return {40, 44, 40, 255};
    for (int32_t step = 0; step < 24; ++step) {
        const RgbaPixel s = SlotShade(1, step);
        if (s.r == p.r && s.g == p.g && s.b == p.b)
            return {uint8_t(20 + step * 4), uint8_t(40 + step * 6), uint8_t(80 + step * 7), 255};
    }
    // Has to follow the ramp search, or an opaque pixel of the ramp would keep its own shade.
    if (p.a == 255) return p;
    // Blend a translucent pixel over the sheet's ground.
    auto mix = [&](uint8_t c, uint8_t ground) { return uint8_t((c * p.a + ground * (255 - p.a)) / 255); };
    // Alpha 128 turns a red of 200 into (200 * 128 + 40 * 127) / 255 = 120. The ground values
    // repeat the sheet's fill colour in DrawGallery and must change with it.
    return {mix(p.r, 40), mix(p.g, 44), mix(p.b, 40), 255};
}

// The CRC-32 that PNG uses, taken a byte at a time through a table. Since the value is inverted on
// entry and on return, passing an earlier result as crc carries the sum on over a further block; 0
// starts a new one.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps, lowest bit first: for n = 128 seven shifts bring c to 1, and the eighth
            // leaves 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
    return ~crc;
}

// PNG integers have their highest byte first: 1152 is 0x480 and goes out as 00 00 04 80.
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// type needs at least four characters, of which four are written. data may be empty, as for IEND,
// and has to stay below the 2^31 bytes PNG allows a chunk.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBig32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so its start is taken after
    // the length is written. An index is kept, not a pointer, because the inserts may move the
    // buffer.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

// The edition governs the sprites, their geometry and the size of the ground swatches; the icons
// are requested the same way for every edition. With the 11 rows above, the sheet is 1152 x 1196:
// 864 for the cells, 9 icon lines of 36 and 8 to spare.
RgbaImage DrawGallery(core::EditionKind edition) {
    const std::vector<std::vector<GalleryEntry>>& rows = GalleryRows();
    const int32_t icons = 2 * IconRows, iconLines = (icons + IconsAcross - 1) / IconsAcross;
    // The rows of the families, then a row of every ground's texture.
    const int32_t groundTop = int32_t(rows.size()) * Cell, familyHeight = groundTop + Cell;
    RgbaImage sheet(Columns * Cell, familyHeight + iconLines * IconHeight + 8, {40, 44, 40, 255});
    const RgbaImage buttons = DrawIconSheet("gallery", 10 * IconWidth, IconRows * IconHeight, IconWidth, IconHeight);
    for (int32_t picture = 0; picture < icons; ++picture) {
        const int32_t fromX = (picture >= IconRows ? 5 : 0) * IconWidth + IconWidth,
                      fromY = (picture % IconRows) * IconHeight;
        const int32_t toX = 8 + (picture % IconsAcross) * IconWidth,
                      toY = familyHeight + 4 + (picture / IconsAcross) * IconHeight;
        for (int32_t y = 0; y < IconHeight; ++y)
            for (int32_t x = 0; x < IconWidth; ++x) sheet.At(toX + x, toY + y) = buttons.At(fromX + x, fromY + y);
    }
    // DrawnGrounds itself is included and each ground takes one cell, so DrawnGrounds can be at
    // most 15 for the row to fit the 16 columns.
    for (int32_t ground = 0; ground <= DrawnGrounds; ++ground) {
        // A terrain tile's size in the edition (the small one resamples the full-size tiles).
        const bool small = edition == core::EditionKind::Small;
        const RgbaImage swatch = GroundSwatch(ground, small ? 36 : 56, small ? 32 : 48);
        const int32_t left = ground * Cell + (Cell - swatch.width) / 2, top = groundTop + (Cell - swatch.height) / 2;
        for (int32_t y = 0; y < swatch.height; ++y)
            for (int32_t x = 0; x < swatch.width; ++x)
                if (swatch.At(x, y).a != 0) sheet.At(left + x, top + y) = swatch.At(x, y);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < rows[r].size() && k < size_t(Columns); ++k) {
            const GalleryEntry& entry = rows[r][k];
            const std::string set = entry.set;
            // The letter is deduced from the set's path, as the table does not carry it: a new
            // family of blended or cursor sets needs a case here, or it is drawn as 'Z'.
            const char letter = set.find("explosions") != std::string::npos || set.find("smoke") != std::string::npos
                                    ? 'A'
                                : set.find("cursors") != std::string::npos ? 'X'
                                                                           : 'Z';
            const std::optional<std::vector<RgbaImage>> frames =
                DrawSpriteSet(entry.set, letter, entry.frames, edition);
            const std::optional<SpriteGeometry> geometry = SpriteGeometryOf(entry.set, edition);
            if (!frames || !geometry || entry.shown < 1 || entry.shown > int32_t(frames->size())) continue;
            const RgbaImage& picture = (*frames)[size_t(entry.shown - 1)];
            // The anchor at the cell's centre, a little low; each picture doubled.
            const int32_t ax = int32_t(k) * Cell + Cell / 2, ay = int32_t(r) * Cell + Cell * 2 / 3;
            for (int32_t y = 0; y < picture.height; ++y)
                for (int32_t x = 0; x < picture.width; ++x) {
                    if (picture.At(x, y).a == 0) continue;
                    const RgbaPixel shown = Shown(picture.At(x, y));
                    // d runs over the 2 x 2 block of one picture pixel: d % 2 is the column, d / 2
                    // the row. In cell column 2 the anchor is at 2 * 72 + 36 = 180, so x = 3 with
                    // an offsetX of -10 lands on 180 + 2 * (-7) = 166 and 167.
                    for (int32_t d = 0; d < 4; ++d) {
                        const int32_t sx = ax + 2 * (x + geometry->offsetX) + d % 2,
                                      sy = ay + 2 * (y + geometry->offsetY) + d / 2;
                        // Pixels outside the cell are dropped, so a large picture neither covers
                        // its neighbours nor writes outside the sheet.
                        if (sx >= int32_t(k) * Cell && sx < int32_t(k + 1) * Cell && sy >= int32_t(r) * Cell &&
                            sy < int32_t(r + 1) * Cell)
                            sheet.At(sx, sy) = shown;
                    }
                }
        }
    return sheet;
}

std::vector<uint8_t> PngBytes(const RgbaImage& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(image.width));
    PutBig32(header, uint32_t(image.height));
    // With the two sizes this makes the 13 bytes IHDR must have; the three zeros are the
    // compression method, the filter method and the interlace method.
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, no interlace
    Chunk(out, "IHDR", header);
    std::vector<uint8_t> raw;
    raw.reserve(size_t(image.height) * (size_t(image.width) * 4 + 1));
    for (int32_t y = 0; y < image.height; ++y) {
        // The filter byte must open every row even when no filter is used, or a reader would take
        // the first red value for it and lose step. A row of 1152 pixels is therefore 1 + 4 * 1152
        // = 4609 bytes.
        raw.push_back(0);  // no filter
        for (int32_t x = 0; x < image.width; ++x) {
            const RgbaPixel& p = image.At(x, y);
            raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
        }
    }
    // PNG expects a zlib stream in IDAT, with its header and checksum, not bare deflate data.
    Chunk(out, "IDAT", core::Deflate(raw, 6));
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace art
