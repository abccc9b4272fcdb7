// The drawn picture sets of the default data: kinds of one family told apart by their shapes, the sets read back by
// the game's reader, the sprite palette's entries each its own colour, and no drawn set left a placeholder.
#include "tools/art/art_sprite_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/edition.h"
#include "engine/pic_set.h"
#include "engine/pixel_format.h"
#include "platform/file_io.h"
#include "render/human_sprites.h"
#include "render/status_marks.h"
#include "tests/fixtures/memory_pack.h"
#include "tools/art/art_gallery.h"
#include "tools/art/art_placeholder_sets.h"

namespace art {
namespace {

using core::EditionKind;

// The share of the pixels opaque in either picture that differ in opacity or colour (pictures of one size).
double DifferingShare(const RgbaImage& a, const RgbaImage& b) {
    int64_t opaque = 0, differing = 0;
    for (size_t k = 0; k < a.pixels.size(); ++k) {
        const RgbaPixel &p = a.pixels[k], &q = b.pixels[k];
        if (p.a == 0 && q.a == 0) continue;
        ++opaque;
        if (p.a != q.a || p.r != q.r || p.g != q.g || p.b != q.b) ++differing;
    }
    return opaque == 0 ? 0.0 : double(differing) / double(opaque);
}

struct FamilyCase {
    const char* family;
    std::vector<std::string> sets;
    int32_t frames;
    int32_t shown;  // 1-based: a frame every kind has in the same pose
};

// Every two kinds of a family differ in at least a quarter of their opaque pixels, in both editions: a kind that
// falls back to another's look, or a look that only its colour tells apart, fails here.
TEST(ArtSpritePictures, KindsOfOneFamilyDifferInAQuarterOfTheirPixels) {
    const std::vector<FamilyCase> cases = {
        {"human",
         {"people\\am_sol1", "people\\am_eng1", "people\\am_mec1", "people\\am_sci1", "people\\am_baz1",
          "people\\am_gre1", "people\\am_gua1", "people\\am_mor1", "people\\am_sco1", "people\\am_sni1",
          "people\\ar_war1", "people\\na_ape1", "people\\na_tig1", "people\\na_fis1", "people\\na_pho1"},
         600,
         3},
        {"chassis",
         {"vehicles\\p-am_lw", "vehicles\\p-am_mt", "vehicles\\p-am_ht", "vehicles\\p-ar_hc", "vehicles\\p-ar_ma",
          "vehicles\\p-ru_be"},
         72,
         4},
        {"weapon",
         {"vehicles\\am_mg", "vehicles\\am_hg", "vehicles\\am_rl", "vehicles\\am_la", "vehicles\\ar_ft",
          "vehicles\\am_cr", "vehicles\\am_bd", "vehicles\\ru_gu"},
         288,
         4},
        {"building",
         {"buildings\\Us\\b-am_depot\\b-am_depot_1", "buildings\\Us\\b-am_factory\\b-am_factory_1",
          "buildings\\Us\\b-am_lab\\b-am_lab_1", "buildings\\Us\\b-am_barracks\\b-am_barracks_1",
          "buildings\\Us\\b-am_bunker\\b-am_bunker_1", "buildings\\Us\\b-am_solar_power\\b-am_solar_power_1",
          "buildings\\Us\\b-am_oil_mine\\b-am_oil_mine_1", "buildings\\Us\\b-am_turret\\b-am_turret_1",
          "buildings\\Us\\b-am_warehouse\\b-am_warehouse_1"},
         2,
         1},
        {"environment",
         {"enviroment\\Symbol-Oak", "enviroment\\Symbol-Birch", "enviroment\\Symbol-Pine",
          "enviroment\\Symbol-Boulder"},
         4,
         1},
        {"cursor",
         {"cursors\\default", "cursors\\move", "cursors\\attack", "cursors\\UnpassableTerrain-Default",
          "cursors\\Clock", "cursors\\build"},
         8,
         1},
        {"logo",
         {"misc\\loga\\logo_benzin", "misc\\loga\\logo_power_2", "misc\\loga\\logo_mina", "misc\\loga\\logo_remote",
          "misc\\loga\\logo_lab", "misc\\loga\\logo_ropa", "misc\\loga\\logo_sib", "misc\\loga\\logo_teleport",
          "misc\\loga\\logo_weapon", "misc\\loga\\logo_auto", "misc\\loga\\logo_mech", "misc\\loga\\logo_ape",
          "misc\\loga\\logo_exten", "misc\\loga\\logo_area_1"},
         8,
         1},
        {"artefact", {"misc\\art1", "misc\\art2", "misc\\art3", "misc\\art4", "misc\\art5"}, 1, 1},
        {"blast", {"efects\\sib\\sib_new_02", "efects\\sib\\sib_new_15", "efects\\sib\\sib_new_29"}, 2, 1},
        {"shimmer", {"efects\\lapser\\time_lapser_0", "efects\\sibcont\\sibcont_0"}, 8, 1},
    };
    for (EditionKind edition : {EditionKind::Small, EditionKind::Full})
        for (const FamilyCase& c : cases) {
            std::vector<RgbaImage> shown;
            for (const std::string& set : c.sets) {
                ASSERT_EQ(SpriteFamilyOf(set), c.family) << set;
                const std::optional<std::vector<RgbaImage>> frames = DrawSpriteSet(set, 'Z', c.frames, edition);
                ASSERT_TRUE(frames.has_value()) << set;
                ASSERT_EQ(int32_t(frames->size()), c.frames) << set;
                shown.push_back((*frames)[size_t(c.shown - 1)]);
            }
            for (size_t i = 0; i < shown.size(); ++i)
                for (size_t j = i + 1; j < shown.size(); ++j)
                    EXPECT_GE(DifferingShare(shown[i], shown[j]), 0.25) << c.sets[i] << " and " << c.sets[j];
        }
}

// A human turns: its six directions are six pictures, and the figure of one direction moves as it walks (through
// the frames the class's walk takes).
TEST(ArtSpritePictures, AHumanTurnsAndWalks) {
    const std::vector<RgbaImage> frames = *DrawSpriteSet("people\\am_sol1", 'Z', 6 * 40, EditionKind::Full);
    const int32_t walk = render::HumanRangeRecord(1, 1, 1, 1, 0)[1].first;  // the frame before the first stride
    std::set<std::vector<uint8_t>> directions;
    for (int32_t d = 0; d < 6; ++d) {
        const RgbaImage& first = frames[size_t(d * 40)];
        std::vector<uint8_t> bytes;
        for (const RgbaPixel& p : first.pixels) bytes.insert(bytes.end(), {p.r, p.g, p.b, p.a});
        directions.insert(bytes);
        EXPECT_GT(DifferingShare(frames[size_t(d * 40 + walk)], frames[size_t(d * 40 + walk + 2)]), 0.0)
            << "direction " << d;
    }
    EXPECT_EQ(directions.size(), 6u);
}

struct ReadBackCase {
    const char* set;
    char letter;
    int32_t frames;
    std::vector<int16_t> hotSpots;
};

// Each family's sets as the game reads them: their letter, every frame with the family's offsets and the hot-spot
// values given, the palette colours found in the sprite palette; the names of the small edition draw too.
TEST(ArtSpritePictures, DrawnSetsReadBackWithTheirFramesOffsetsAndHotSpots) {
    const std::vector<ReadBackCase> cases = {
        {"people\\am_sol1", 'Z', 6 * 12, {0, 30, -24, 6, 24, -16, 10, 24, -17}},
        {"people_small\\am_eng2", 'S', 6 * 12, {}},
        {"people\\m-1head", 'Z', 72, {}},
        {"vehicles\\p-am_mw", 'Z', 72, {0, 14, -12}},
        {"vehicles_small\\am_hg", 'Z', 681, {6, 2, -2, 6, 2, 2}},
        {"vehicles\\wheel", 'Z', 108, {1, 0, 1}},
        {"buildings\\Us\\b-am_depot\\b-am_depot_0", 'Z', 3, {}},
        {"buildings_small\\Us\\b-am_depot\\b-am_depot_0", 'S', 3, {}},
        {"enviroment\\Symbol-Oak", 'Z', 8, {}},
        {"grass_small\\meadow1", 'Z', 15, {}},
        {"misc\\box2", 'Z', 20, {}},
        {"efects\\explosions\\expl_large", 'A', 8, {}},
        {"efects\\missiles\\projektil_us", 'A', 72, {}},
        {"cursors\\default", 'X', 8, {}},
        {"efects\\lasers\\lasseg_3", 'A', 408, {}},
        {"efects\\craters\\craters_rocket", 'A', 4, {}},
        {"misc\\crew1", 'Z', 13, {}},
        {"cursors_small\\attack", 'X', 8, {}},
        {"misc\\selekce\\ramecky", 'X', 44, {}},
        {"misc_small\\selekce\\hp_auta", 'X', 123, {}},
        {"misc\\talk", 'A', 4, {}},
        {"misc\\loga\\logo_mina", 'A', 16, {}},
        {"efects\\warp\\warp2", 'T', 8, {}},
        {"people\\sada", 'Z', 34, {}},
        {"people_small\\figurky2", 'Z', 9, {}},
        {"vehicles\\c-am_mw-rid", 'Z', 606, {0, 8, -10}},
        {"buildings\\place\\Symbol-ru_depot", 'X', 6, {}},
        {"misc\\art2", 'Z', 1, {}},
        {"misc\\b-enter", 'X', 1, {}},
    };
    for (const ReadBackCase& c : cases) {
        SCOPED_TRACE(c.set);
        const EditionKind edition =
            std::string(c.set).find("_small") != std::string::npos ? EditionKind::Small : EditionKind::Full;
        const std::optional<SpriteGeometry> geometry = SpriteGeometryOf(c.set, edition);
        ASSERT_TRUE(geometry.has_value());
        fixtures::MemoryPack pack;
        pack.files["set.gm"] = SpriteSetBytes(c.set, c.letter, c.frames, c.hotSpots, edition);
        engine::TPicSet pictures("set.gm");
        ASSERT_TRUE(pictures.Loaded());
        EXPECT_EQ(pictures.TypeLetter(), c.letter);
        ASSERT_EQ(pictures.MaxFrame(), c.frames);
        for (int32_t n = 1; n <= c.frames; ++n) {
            const engine::TPic& frame = pictures.GetFrame(n);
            ASSERT_EQ(frame.width, geometry->width) << "frame " << n;
            ASSERT_EQ(frame.height, geometry->height) << "frame " << n;
            ASSERT_EQ(frame.offsetX, geometry->offsetX) << "frame " << n;
            ASSERT_EQ(frame.offsetY, geometry->offsetY) << "frame " << n;
            engine::HotSpotCursor cursor = frame.HotSpots();
            if (c.hotSpots.empty()) continue;
            engine::TPic::SkipPoint(cursor);
            int32_t a = 0, b = 0, d = 0;
            engine::TPic::ReadPoint3(cursor, a, b, d);
            ASSERT_EQ(std::vector<int32_t>({a, b, d}),
                      std::vector<int32_t>({c.hotSpots[0], c.hotSpots[1], c.hotSpots[2]}))
                << "frame " << n;
        }
    }
}

// The bars have the steps the status marks count in each edition: frame k of a block lights k - 1 steps of its middle
// row, so that the frame the marks pick for a value shows that value's share.
TEST(ArtSpritePictures, BarsLightTheStepsOfTheirFrames) {
    for (EditionKind edition : {EditionKind::Small, EditionKind::Full}) {
        core::ScopedEdition scoped(edition);
        const render::BarSteps steps = render::CurrentBarSteps();
        const std::vector<std::pair<const char*, int32_t>> bars = {{"misc\\selekce\\hp_lidi", steps.human},
                                                                   {"misc\\selekce\\hp_auta", steps.vehicle},
                                                                   {"misc\\selekce\\hp_auta", steps.smallBuilding},
                                                                   {"misc\\selekce\\hp_budovy", steps.largeBuilding}};
        for (const auto& [set, n] : bars) {
            SCOPED_TRACE(set);
            const std::vector<RgbaImage> frames = *DrawSpriteSet(set, 'X', 2 * (n + 1), edition);
            for (const auto& [v, m] : {std::pair(0, 10), std::pair(1, 3), std::pair(5, 10), std::pair(10, 10)}) {
                const int32_t frame = render::LifeBarFrame(n, v, m, 1);
                const RgbaImage& bar = frames[size_t(frame - 1)];
                ASSERT_EQ(bar.width, n + 2);
                // Against the block's first frame, which lights none.
                const RgbaImage& none = frames[size_t(n + 1)];
                int32_t lit = 0;
                for (int32_t x = 1; x <= n; ++x) lit += bar.At(x, 1) == none.At(x, 1) ? 0 : 1;
                EXPECT_EQ(lit, (n * v + m - 1) / m) << v << " of " << m;
            }
        }
    }
}

// The ramp slots and the fixed colours are each their own palette word, so that a drawn colour maps to its own
// entry: a fixed colour equal to a step of the side-colour slot would take the side's colour in the game.
TEST(ArtSpritePictures, EveryDrawnColourIsItsOwnPaletteEntry) {
    const std::vector<uint16_t>& palette = PlaceholderPalette();
    ASSERT_EQ(palette.size(), 256u);
    std::set<uint16_t> seen;
    for (int32_t entry = 1; entry < FirstFixedEntry + int32_t(Fixed::Count); ++entry) {
        if (entry > 168 && entry < FirstFixedEntry) continue;
        EXPECT_TRUE(seen.insert(palette[size_t(entry)]).second) << "entry " << entry;
    }
    for (int32_t slot = 1; slot <= 7; ++slot)
        for (int32_t step = 0; step < 24; ++step) {
            const RgbaPixel c = SlotShade(slot, step);
            EXPECT_EQ(palette[size_t((slot - 1) * 24 + step + 1)], engine::RGBTo565(c.r, c.g, c.b));
        }
}

// The families come from the names in either edition; names of no family are none.
TEST(ArtSpritePictures, FamiliesComeFromTheNamesInEitherEdition) {
    const std::vector<std::pair<const char*, const char*>> names = {
        {"people\\am_sol1", "human"},
        {"PEOPLE_SMALL\\AM_SOL1", "human"},
        {"people\\am_sol1-fal", "fallen"},
        {"people\\w-3head", "head"},
        {"people\\a-m-eng-box1", "carried"},
        {"people\\figurky2", "mannequin"},
        {"people\\sada", "digits"},
        {"people\\am_sol1_map", ""},
        {"vehicles_small\\p-ru_be", "chassis"},
        {"vehicles\\c-am_mw-com", "part"},
        {"vehicles\\c-am_mw-rid", "rider"},
        {"vehicles\\p-", "chassis"},
        {"vehicles\\track", "running"},
        {"vehicles\\ru_tl", "weapon"},
        {"buildings\\Ru\\b-ru_depot\\b-ru_depot_3", "building"},
        {"buildings\\efects\\smoke_thick", "smoke"},
        {"buildings\\place\\Symbol-am_depot", "placement"},
        {"grass_small\\meadow_flat1", "grass"},
        {"misc\\box3", "crate"},
        {"misc\\selekce\\ramecky", "selection"},
        {"misc_small\\selekce\\hp_budovy", "bar"},
        {"misc\\selekce\\naklad", "cargo"},
        {"misc\\selekce\\other", ""},
        {"misc\\talk", "talk"},
        {"misc\\kliknahex_y", "click"},
        {"misc\\loga\\logo_mina_remote", "logo"},
        {"misc\\textiky", "letters"},
        {"misc\\b-dummy", "dummy"},
        {"misc\\b-enter", "entrance"},
        {"misc\\art3", "artefact"},
        {"misc\\vlajka", "flag"},
        {"efects\\warp\\warp2", "warp"},
        {"efects\\lapser\\time_lapser_3", "shimmer"},
        {"efects\\sibcont\\sibcont_0", "shimmer"},
        {"cursors_small\\attack-default", "cursor"},
        {"efects\\craters\\craters_car", "crater"},
        {"efects_small\\lasers\\lasseg_2", "laser"},
        {"efects\\fires\\fire_big", "fire"},
        {"misc\\crew2", "pool"},
        {"efects\\sib\\sib_new_03", "blast"},
        {"sounds\\shot", ""},
    };
    for (const auto& [name, family] : names) EXPECT_EQ(SpriteFamilyOf(name), family) << name;
}

// Every set of the built tree is drawn by its family, and none of its frames is the placeholder diamond of its letter
// and edition.
TEST(ArtSpritePictures, NoSetOfTheBuiltTreeIsThePlaceholderDiamond) {
    namespace fs = std::filesystem;
    const fs::path tree = TREV_GAME_TREE;
    int32_t checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), tree).generic_string();
        const char letter = PlaceholderSetLetter(relative);
        if (letter == 0) continue;
        std::string stem = relative.substr(0, relative.size() - 4);
        for (char& ch : stem)
            if (ch == '/') ch = '\\';
        EXPECT_NE(SpriteFamilyOf(stem), "") << relative;
        const EditionKind edition = stem.find("_small") != std::string::npos ? EditionKind::Small : EditionKind::Full;
        fixtures::MemoryPack pack;
        pack.files["set.gm"] = platform::ReadFileBytes(entry.path());
        pack.files["diamond.gm"] = PlaceholderSetBytes(letter, 1, 0, edition);
        engine::TPicSet set("set.gm"), diamond("diamond.gm");
        ASSERT_TRUE(set.Loaded()) << relative;
        ASSERT_TRUE(diamond.Loaded());
        const engine::TPic& placeholder = diamond.GetFrame(1);
        for (int32_t n = 1; n <= set.MaxFrame(); ++n) {
            const engine::TPic& frame = set.GetFrame(n);
            ASSERT_FALSE(frame.width == placeholder.width && frame.height == placeholder.height &&
                         frame.data == placeholder.data)
                << relative << " frame " << n;
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The gallery is a PNG picture of the sheet's size with every family's row drawn.
TEST(ArtSpritePictures, TheGalleryIsAPngOfEveryRow) {
    const RgbaImage sheet = DrawGallery(EditionKind::Full);
    const std::vector<uint8_t> png = PngBytes(sheet);
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8),
              std::vector<uint8_t>({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    auto big32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
    };
    EXPECT_EQ(big32(16), uint32_t(sheet.width));
    EXPECT_EQ(big32(20), uint32_t(sheet.height));
    // Each row of cells holds pixels other than the sheet's ground.
    const RgbaPixel ground = sheet.At(0, 0);
    for (int32_t top = 0; top < sheet.height; top += 72) {
        bool drawn = false;
        for (int32_t y = top; y < top + 72 && !drawn; ++y)
            for (int32_t x = 0; x < sheet.width && !drawn; ++x) {
                const RgbaPixel& p = sheet.At(x, y);
                drawn = p.r != ground.r || p.g != ground.g || p.b != ground.b;
            }
        EXPECT_TRUE(drawn) << "the row at " << top;
    }
}

}  // namespace
}  // namespace art
