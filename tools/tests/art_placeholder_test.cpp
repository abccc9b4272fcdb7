// The placeholder art: what the built game pack holds, the list the build keeps of it, and faults of the catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/pak.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tests/fixtures/temp_tree.h"
#include "tools/art/art_catalogue.h"
#include "tools/art/art_error.h"
#include "tools/art/art_tga.h"
#include "tools/tests/art_fixture.h"

namespace art {
namespace {

namespace fs = std::filesystem;
using fixtures::ProgramRun;
using fixtures::RunProgram;

enum class CursorPoint { None, Tip, Centre };

struct PackedPicture {
    const char* name;  // as the game asks for it
    int32_t width, height;
    int bits;
    CursorPoint point;
    core::EditionKind edition;
};

// The opaque pixels' bounding box, and that nothing opaque touches the picture's edge.
struct OpaqueBox {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool edgeClear = true;
};

OpaqueBox BoxOf(const RgbaImage& image) {
    OpaqueBox box;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const RgbaPixel& p = image.At(x, y);
            if (p.r == 0 && p.g == 0 && p.b == 0) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
            if (x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) box.edgeClear = false;
        }
    return box;
}

// The cursor pictures of both editions and the screenshot templates, at their sizes and depths; the arrow's tip (the
// top-left pixel of its shape) and the centre of the other two lie at the edition's hot spot, and colour 0 is the
// transparent colour all round.
TEST(PlaceholderArt, TheGamePackHoldsTheCursorsAndTemplates) {
    using core::EditionKind;
    const std::vector<PackedPicture> pictures = {
        {"interface\\sipka2_small.tga", 64, 64, 24, CursorPoint::Tip, EditionKind::Small},
        {"interface\\sipka2.tga", 64, 64, 24, CursorPoint::Tip, EditionKind::Full},
        {"interface\\sipka_hodiny_small.tga", 64, 64, 24, CursorPoint::Centre, EditionKind::Small},
        {"interface\\sipka_hodiny.tga", 64, 64, 24, CursorPoint::Centre, EditionKind::Full},
        {"interface\\sipka_dead_small.tga", 64, 64, 24, CursorPoint::Centre, EditionKind::Small},
        {"interface\\sipka_dead.tga", 64, 64, 24, CursorPoint::Centre, EditionKind::Full},
        {"Interface\\SaveTemplate640.tga", 640, 480, 16, CursorPoint::None, EditionKind::Full},
        {"Interface\\SaveTemplate800.tga", 800, 600, 16, CursorPoint::None, EditionKind::Full},
        {"Interface\\SaveTemplate1024.tga", 1024, 768, 16, CursorPoint::None, EditionKind::Full},
        {"Interface\\SaveTemplate.tga", 160, 120, 16, CursorPoint::None, EditionKind::Full},
    };
    fixtures::TempTree scratch;
    ProgramRun list = RunProgram(TREV_TVPAK, {"list", std::string(TREV_BIN_DIR) + "/Data1.TVP"}, scratch.Root());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::map<std::string, uint64_t> listed;  // folded name -> size
    std::istringstream lines(list.out);
    for (std::string method, crc, name; lines >> method;) {
        uint64_t size = 0, stored = 0;
        lines >> size >> stored >> crc;
        // The name is the rest of the line: a pack name may hold blanks.
        std::getline(lines, name);
        name.erase(0, name.find_first_not_of(' '));
        listed[platform::FoldUpper(name)] = size;
    }

    platform::SetProgramFolder(std::string(TREV_BIN_DIR) + "/");
    {
        core::TPak game("GamePak", "", "Data1");
        for (const PackedPicture& p : pictures) {
            SCOPED_TRACE(p.name);
            auto entry = listed.find(platform::FoldUpper(p.name));
            ASSERT_NE(entry, listed.end());
            EXPECT_EQ(entry->second, 18 + uint64_t(p.width) * p.height * (p.bits / 8));
            const std::vector<uint8_t> bytes = game.LoadFile(p.name);
            ASSERT_EQ(bytes.size(), entry->second);
            // What the game reads: pixels from byte 18, the size at 12 and 14, the depth at 16.
            EXPECT_EQ(bytes[0], 0);
            EXPECT_EQ(bytes[12] | bytes[13] << 8, p.width);
            EXPECT_EQ(bytes[14] | bytes[15] << 8, p.height);
            EXPECT_EQ(bytes[16], p.bits);
            if (p.point == CursorPoint::None) continue;

            const RgbaImage image = ReadTga(bytes, p.name);
            const int32_t spot = core::EditionConstantsOf(p.edition).cursorHotSpot;
            const OpaqueBox box = BoxOf(image);
            EXPECT_TRUE(box.edgeClear);
            EXPECT_NE(image.At(spot, spot), RgbaPixel({0, 0, 0, 255}));
            if (p.point == CursorPoint::Tip) {
                EXPECT_EQ(box.left, spot);
                EXPECT_EQ(box.top, spot);
            } else {
                EXPECT_EQ(box.left + box.right, 2 * spot);
                EXPECT_EQ(box.top + box.bottom, 2 * spot);
            }
        }
    }
    platform::SetProgramFolder("");
}

// The build's list of the generator's outputs (read from the catalogue when CMake runs) is the generator's own.
TEST(PlaceholderArt, TheBuildListsWhatTheGeneratorMakes) {
    fixtures::TempTree scratch;
    ProgramRun list = RunProgram(TREV_TVGENART, {"list", TREV_ART_CATALOGUE}, scratch.Root());
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const std::vector<uint8_t> build = platform::ReadFileBytes(TREV_ART_OUTPUTS_LIST);
    EXPECT_EQ(list.out, std::string(build.begin(), build.end()));
}

TEST(PlaceholderArt, CatalogueFaultsNameTheirLine) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"# a comment\n\nx.tga blank\n", "c.txt:3: a line names an asset, its kind and its size"},
        {"..\\x.tga blank 2x2 bits=16\n", "c.txt:1: not a relative name inside the game pack: ..\\x.tga"},
        {"x.tga circle 2x2 bits=16\n", "c.txt:1: unknown kind circle"},
        {"x.tga blank 2x0 bits=16\n", "c.txt:1: not a size WxH: 2x0"},
        {"x_small.tga blank 2x2 bits=16\n", "c.txt:1: a \"_small\" asset gives the full edition's size after its own"},
        {"x.tga blank 2x2 bits=8\n", "c.txt:1: bits are 16, 24 or 32: bits=8"},
        {"x.tga blank 2x2 bits=16 colour=red\n", "c.txt:1: unknown parameter colour=red"},
        {"x.tga blank 2x2 16\n", "c.txt:1: not a parameter KEY=VALUE: 16"},
        {"x.tga blank 2x2\n", "c.txt:1: no bits=16|24|32 for x.tga"},
        {"a\\x.tga blank 2x2 bits=16\nA\\y.tga blank 2x2 bits=16\n",
         "c.txt:2: the folder A differs from a only in letter case"},
        {"x.tga blank 2x2 bits=16\nx_small.tga blank 2x2 4x4 bits=16\n", "c.txt:2: x.tga is made on line 1 already"},
        {"x.tga arrow 32x32 bits=24 fill=102030\n", "c.txt:1: the kind arrow takes no fill="},
        {"x.tga panel 2x2 bits=16\n", "c.txt:1: no fill=RRGGBB for the panel x.tga"},
        {"x.tga panel 2x2 bits=16 fill=10203\n", "c.txt:1: not a colour RRGGBB: fill=10203"},
        {"x.tga panel 2x2 bits=16 fill=10203G\n", "c.txt:1: not a colour RRGGBB: fill=10203G"},
        {"x.tga panel 2x2 bits=16 fill=102030 edge=-10203\n", "c.txt:1: not a colour RRGGBB: edge=-10203"},
        {"x.tga panel 2x2 bits=16 fill=102030 edge=405060 sides=ltl\n",
         "c.txt:1: sides are some of l, t, r, b, each once: sides=ltl"},
        {"x.tga panel 2x2 bits=16 fill=102030 edge=405060 sides=\n",
         "c.txt:1: sides are some of l, t, r, b, each once: sides="},
        {"x.tga panel 2x2 bits=16 fill=102030 sides=lt\n", "c.txt:1: no edge=RRGGBB for the sides of the panel x.tga"},
        {"x.tga panel 2x2 bits=16 fill=102030 shape=node\n", "c.txt:1: the kind panel takes no shape="},
        {"x.tga treeshape 4x4 bits=24 fill=102030\n", "c.txt:1: a tree shape takes shape= and fill=RRGGBB"},
        {"x.tga treeshape 4x4 bits=24 shape=node\n", "c.txt:1: a tree shape takes shape= and fill=RRGGBB"},
        {"x.tga treeshape 4x4 bits=24 shape=blob fill=102030\n", "c.txt:1: unknown tree shape shape=blob"},
        {"x.tga treeshape 4x4 bits=24 shape=node fill=102030 sides=l\n", "c.txt:1: the kind treeshape takes no sides="},
        {"x.tga panel 2x2 bits=24 fill=102030 label=A1\n", "c.txt:1: the kind panel takes no label="},
        {"x.tga missionpicture 64x64 bits=24 fill=102030 edge=A0B0C0 label=A-1\n",
         "c.txt:1: a label is letters and digits: label=A-1"},
        {"x.tga missionpicture 64x64 bits=24 fill=102030 edge=A0B0C0 label=\n",
         "c.txt:1: a label is letters and digits: label="},
        {"x.tga missionpicture 64x64 bits=24 fill=102030 label=A1\n",
         "c.txt:1: a mission picture takes label=, fill=RRGGBB and edge=RRGGBB"},
        {"x.tga missionpicture 64x64 bits=24 fill=102030 edge=A0B0C0\n",
         "c.txt:1: a mission picture takes label=, fill=RRGGBB and edge=RRGGBB"},
        {"x.tga panel 2x2 bits=24 fill=102030 grow=0/9\n", "c.txt:1: the kind panel takes no grow="},
        {"x.tga medal 8x8 bits=24 fill=102030 edge=A0B0C0 grow=9/9\n", "c.txt:1: grow is N/M with N below M: grow=9/9"},
        {"x.tga medal 8x8 bits=24 fill=102030 edge=A0B0C0 grow=1\n", "c.txt:1: grow is N/M with N below M: grow=1"},
        {"x.tga medal 8x8 bits=24 fill=102030 edge=A0B0C0 grow=-1/9\n",
         "c.txt:1: grow is N/M with N below M: grow=-1/9"},
        {"x.tga medal 8x8 bits=24 fill=102030 grow=0/9\n",
         "c.txt:1: a medal takes grow=N/M, fill=RRGGBB and edge=RRGGBB"},
        {"\"x y.tga blank 2x2 bits=16\n", "c.txt:1: a quoted name without its closing quote"},
        {"\"..\\x y.tga\" blank 2x2 bits=16\n", "c.txt:1: not a relative name inside the game pack: ..\\x y.tga"},
        {"\"\" blank 2x2 bits=16\n", "c.txt:1: not a relative name inside the game pack: "},
        {"\"x y.tga\"\n", "c.txt:1: a line names an asset, its kind and its size"},
        {"x.tga infopicture 12x12 bits=24 fill=102030 edge=202020\n",
         "c.txt:1: an info panel picture takes shape=, fill=RRGGBB and edge=RRGGBB"},
        {"x.tga infopicture 12x12 bits=24 shape=star fill=102030 edge=202020\n",
         "c.txt:1: unknown info panel picture shape=star"},
        {"x.tga panel 2x2 bits=24 fill=102030 shape=power\n", "c.txt:1: the kind panel takes no shape="},
    };
    for (const Case& c : cases) {
        try {
            ReadArtCatalogue(c.text, "c.txt");
            ADD_FAILURE() << "read: " << c.message;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

// A name in double quotes keeps its blanks; the words after it are read as on any line.
TEST(PlaceholderArt, QuotedNamesKeepTheirBlanks) {
    const std::vector<CatalogueAsset> assets = ReadArtCatalogue(
        "\"a b\\human skillBar.tga\" panel 10x2 bits=24 fill=102030\n"
        "   \"e f.tga\"blank 2x3 bits=16  # a comment\n"
        "plain.tga blank 1x1 bits=16\n",
        "c.txt");
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[0].name, "a b\\human skillBar.tga");
    EXPECT_EQ(assets[0].kind, "panel");
    EXPECT_EQ(assets[0].width, 10);
    EXPECT_EQ(assets[0].fill, (RgbaPixel{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(assets[1].name, "e f.tga");
    EXPECT_EQ(assets[1].height, 3);
    EXPECT_EQ(assets[1].line, 2);
    EXPECT_EQ(assets[2].name, "plain.tga");
    EXPECT_EQ(TreePathOf(assets[0]), std::filesystem::path("a b") / "human skillBar.tga");
}

// A label's word holds no blank, so "_" stands for one: the picture shows two words.
TEST(PlaceholderArt, AnUnderscoreInALabelIsABlank) {
    const std::vector<CatalogueAsset> assets =
        ReadArtCatalogue("o.tga missionpicture 400x300 bits=24 fill=2A2A2A edge=B0B0B0 label=THE_END\n", "c.txt");
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(assets[0].label, "THE END");
    EXPECT_NE(DrawPlaceholder(assets[0]).pixels,
              DrawPlaceholder(ReadArtCatalogue("q.tga missionpicture 400x300 bits=24 fill=2A2A2A "
                                               "edge=B0B0B0 label=THEEND\n",
                                               "c.txt")[0])
                  .pixels);
}

// A panel carries its border, two pixels deep, along the sides named and its fill everywhere else; the pictures cut
// into cells refuse a size their cells do not fit.
TEST(PlaceholderArt, PanelsBorderTheSidesNamedInReliefAndCellPicturesNeedTheirRoom) {
    struct Case {
        std::string sides;
        std::vector<std::string> rows;  // L lit edge, E edge, D shaded edge, s sunken fill, h raised fill, . fill
    };
    const std::vector<Case> cases = {
        {"", {"......", "......", "......", "......", "......", "......"}},
        {"sides=l", {"LEs...", "LEs...", "LEs...", "LEs...", "LEs...", "LEs..."}},
        {"sides=tb", {"LLLLLL", "EEEEEE", "ssssss", "hhhhhh", "EEEEEE", "DDDDDD"}},
        {"sides=rb", {"...hED", "...hED", "...hED", "hhhhED", "EEEEED", "DDDDDD"}},
        {"sides=t", {"LLLLLL", "EEEEEE", "ssssss", "......", "......", "......"}},
        // The corners take the shaded side where it reaches them.
        {"sides=ltrb", {"LLLLLD", "LEEEED", "LEssED", "LEshED", "LEEEED", "DDDDDD"}},
    };
    const RgbaPixel fill{0x10, 0x20, 0x30, 255}, edge{0xA0, 0xB0, 0xC0, 255};
    const RgbaPixel lit{0xCA, 0xD3, 0xDC, 255}, shaded{0x58, 0x60, 0x69, 255}, sunken{0x0B, 0x16, 0x21, 255},
        raised{0x3F, 0x4C, 0x59, 255};
    for (const Case& c : cases) {
        const std::vector<CatalogueAsset> assets =
            ReadArtCatalogue("p.tga panel 6x6 bits=24 fill=102030 edge=A0B0C0 " + c.sides + "\n", "c.txt");
        ASSERT_EQ(assets.size(), 1u);
        const RgbaImage image = DrawPlaceholder(assets[0]);
        std::vector<std::string> rows;
        for (int32_t y = 0; y < image.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < image.width; ++x) {
                const RgbaPixel p = image.At(x, y);
                row += p == edge     ? 'E'
                       : p == fill   ? '.'
                       : p == lit    ? 'L'
                       : p == shaded ? 'D'
                       : p == sunken ? 's'
                       : p == raised ? 'h'
                                     : '?';
            }
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows) << c.sides;
    }

    struct Misfit {
        std::string line, message;
    };
    const std::vector<Misfit> misfits = {
        {"s.tga scrollbar 53x96 bits=24", "s.tga: the scroll bar cells need 54 x 96 pixels"},
        {"s.tga scrollbar 54x95 bits=24", "s.tga: the scroll bar cells need 54 x 96 pixels"},
        {"f.tga faceicons 20x20 bits=24", "f.tga: status icons are 8 pixels wide and at least 20 high, side by side"},
        {"f.tga faceicons 16x19 bits=24", "f.tga: status icons are 8 pixels wide and at least 20 high, side by side"},
    };
    for (const Misfit& m : misfits) {
        const std::vector<CatalogueAsset> assets = ReadArtCatalogue(m.line + "\n", "c.txt");
        ASSERT_EQ(assets.size(), 1u);
        try {
            DrawPlaceholder(assets[0]);
            ADD_FAILURE() << m.line;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), m.message);
        }
    }
    EXPECT_EQ(DrawPlaceholder(ReadArtCatalogue("s.tga scrollbar 54x96 bits=24\n", "c.txt")[0]).width, 54);
}

// A name in quotes keeps its blanks. The info panel's pictures: a progress bar's trough above its full bar (the
// panel cuts the two halves), the skill icons' highlighted column in the edge colour, a sign on each icon; sizes a
// picture does not fit are refused.
TEST(PlaceholderArt, InfoPanelPicturesShowTheirPartsUnderQuotedNames) {
    const std::vector<CatalogueAsset> assets = ReadArtCatalogue(
        "\"i\\ProgressBar Build.tga\"  infopicture 40x8 bits=24 shape=progress fill=40A040 edge=202020\n"
        "\"i\\Human SkillsIcons.tga\" infopicture 48x40 bits=24 shape=skillicons fill=8090A0 edge=E0C040\n"
        "i\\Defend.tga infopicture 12x12 bits=24 shape=defend fill=A04040 edge=202020\n"
        "i\\Power.tga infopicture 12x12 bits=24 shape=power fill=A04040 edge=202020\n",
        "c.txt");
    ASSERT_EQ(assets.size(), 4u);
    EXPECT_EQ(assets[0].name, "i\\ProgressBar Build.tga");
    EXPECT_EQ(TreePathOf(assets[1]), std::filesystem::path("i") / "Human SkillsIcons.tga");
    const RgbaImage bar = DrawPlaceholder(assets[0]);
    const RgbaPixel trough{0x20, 0x20, 0x20, 255}, full{0x40, 0xA0, 0x40, 255};
    for (int32_t x = 0; x < bar.width; x += 8) {
        EXPECT_EQ(bar.At(x, 2), trough) << x;
        EXPECT_EQ(bar.At(x, 5), full) << x;
    }
    const RgbaImage icons = DrawPlaceholder(assets[1]);
    const RgbaPixel highlight{0xE0, 0xC0, 0x40, 255};
    for (int32_t row = 0; row < 4; ++row) {
        EXPECT_EQ(icons.At(16 + 3, row * 10 + 3), highlight) << row;
        EXPECT_NE(icons.At(3, row * 10 + 3), highlight) << row;
    }
    // Two icons of one field and edge differ by their signs.
    const RgbaImage defend = DrawPlaceholder(assets[2]), power = DrawPlaceholder(assets[3]);
    int32_t differ = 0;
    for (size_t k = 0; k < defend.pixels.size(); ++k) differ += defend.pixels[k] == power.pixels[k] ? 0 : 1;
    EXPECT_GE(differ, 8);

    struct Misfit {
        std::string line, message;
    };
    const std::vector<Misfit> misfits = {
        {"p.tga infopicture 40x7 bits=24 shape=progress fill=40A040 edge=202020",
         "p.tga: a progress bar has an even height of at least 4"},
        {"s.tga infopicture 8x20 bits=16 shape=smallbuttons fill=393939 edge=CECECE",
         "s.tga: small buttons are square cells one below the other"},
        {"k.tga infopicture 48x42 bits=24 shape=skillicons fill=8090A0 edge=E0C040",
         "k.tga: skill icons are 3 columns and 4 rows of at least 8 x 6"},
        {"d.tga infopicture 7x12 bits=24 shape=defend fill=A04040 edge=202020", "d.tga: an icon is at least 8 x 8"},
    };
    for (const Misfit& m : misfits) {
        try {
            DrawPlaceholder(ReadArtCatalogue(m.line + "\n", "c.txt")[0]);
            ADD_FAILURE() << m.line;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), m.message);
        }
    }
}

// A strip's cells are panels a shade apart; an icon sheet's cells take their state column's colour and the row's
// number, counted on into the right half; both refuse a size their cells do not divide.
TEST(PlaceholderArt, StripsAndIconSheetsDrawTheirCells) {
    const RgbaImage strip = DrawPlaceholder(
        ReadArtCatalogue("s.tga strip 12x10 bits=24 cells=3x1 fill=102030 edge=A0B0C0 sides=t\n", "c.txt")[0]);
    EXPECT_EQ(strip.At(0, 1), (RgbaPixel{0xA0, 0xB0, 0xC0, 255}));
    EXPECT_EQ(strip.At(1, 5), (RgbaPixel{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(strip.At(5, 5), (RgbaPixel{0x10 + 24, 0x20 + 24, 0x30 + 24, 255}));
    EXPECT_EQ(strip.At(9, 5), (RgbaPixel{0x10 + 48, 0x20 + 48, 0x30 + 48, 255}));

    // A caption stands in every cell, centred in the largest letters that keep clear of the border: "II" in cells of
    // 32 x 24 takes dots of 2 (22 x 14 pixels from (5, 5)), the same in each cell.
    const RgbaImage captioned = DrawPlaceholder(ReadArtCatalogue(
        "t.tga strip 32x48 bits=24 cells=1x2 fill=102030 edge=A0B0C0 sides=ltrb label=II\n", "c.txt")[0]);
    const RgbaPixel ink{0xA0, 0xB0, 0xC0, 255};
    auto inkedRow = [&](int32_t y) {
        std::string row;
        for (int32_t x = 4; x < 28; ++x) row += captioned.At(x, y) == ink ? '#' : '.';
        return row;
    };
    for (int32_t y = 0; y < 24; ++y) EXPECT_EQ(inkedRow(y), inkedRow(24 + y)) << y;
    EXPECT_EQ(inkedRow(4), std::string(24, '.'));        // above the letters
    EXPECT_EQ(inkedRow(5), "...######......######...");  // the serifs of both letters
    EXPECT_EQ(inkedRow(7), ".....##..........##.....");  // their stems
    EXPECT_EQ(inkedRow(19), std::string(24, '.'));       // below them

    const RgbaImage sheet =
        DrawPlaceholder(ReadArtCatalogue("b.tga iconsheet 200x48 bits=16 icon=20x24\n", "c.txt")[0]);
    // The five state columns differ; a column's colour is the same in both halves and every row.
    for (int32_t column = 0; column < 5; ++column) {
        for (int32_t other = column + 1; other < 5; ++other)
            EXPECT_NE(sheet.At(column * 20 + 1, 1), sheet.At(other * 20 + 1, 1)) << column << " " << other;
        EXPECT_EQ(sheet.At(column * 20 + 1, 1), sheet.At(100 + column * 20 + 1, 25));
    }
    // Row 0 shows the back arrow and the right half's second row (picture 3) the stop hand: they differ in their
    // middle row.
    auto digitRow = [&](int32_t x0, int32_t y0) {
        std::string row;
        for (int32_t x = 0; x < 20; ++x) row += sheet.At(x0 + x, y0 + 12) == sheet.At(x0 + 1, y0 + 1) ? '.' : '#';
        return row;
    };
    EXPECT_NE(digitRow(20, 0), digitRow(120, 24));
    EXPECT_EQ(digitRow(20, 0), digitRow(40, 0));  // the same glyph in the normal and the hovered column

    struct Misfit {
        std::string line, message;
    };
    const std::vector<Misfit> misfits = {
        {"s.tga strip 10x10 bits=24 cells=3x1 fill=102030", "s.tga: a strip's size divides into its cells"},
        {"s.tga strip 20x10 bits=24 cells=1x1 fill=102030 label=MENU", "s.tga: the label MENU does not fit a cell"},
        {"b.tga iconsheet 190x48 bits=16 icon=20x24",
         "b.tga: an icon sheet is ten cells of at least 10 x 12 across and whole rows down"},
    };
    for (const Misfit& m : misfits) {
        try {
            DrawPlaceholder(ReadArtCatalogue(m.line + "\n", "c.txt")[0]);
            ADD_FAILURE() << m.line;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), m.message);
        }
    }
    for (const char* line : {"s.tga strip 10x10 bits=24 fill=102030", "b.tga iconsheet 200x48 bits=16",
                             "p.tga panel 5x5 bits=24 fill=102030 cells=1x1"}) {
        EXPECT_THROW(ReadArtCatalogue(std::string(line) + "\n", "c.txt"), EArtError) << line;
    }
}

// The command icons show what their command does: the glyphs of different commands (by the pictures of the default
// button layout) differ in at least a quarter of their pixels, and icons sharing a glyph (the building kinds) are
// still told apart.
TEST(PlaceholderArt, CommandIconsShowTheirCommandsGlyph) {
    const RgbaImage sheet =
        DrawPlaceholder(ReadArtCatalogue("b.tga iconsheet 400x4320 bits=16 icon=40x36\n", "c.txt")[0]);
    const int32_t rows = 4320 / 36;
    // The glyph's pixels of a picture in the normal column: those that are not the cell's background.
    auto glyph = [&](int32_t picture) {
        const int32_t x0 = (picture >= rows ? 5 : 0) * 40 + 40, y0 = (picture % rows) * 36;
        const RgbaPixel background = sheet.At(x0 + 1, y0 + 1);
        std::vector<bool> mask;
        for (int32_t y = 1; y < 35; ++y)
            for (int32_t x = 1; x < 39; ++x) mask.push_back(!(sheet.At(x0 + x, y0 + y) == background));
        return mask;
    };
    auto share = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int32_t either = 0, differ = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            either += a[k] || b[k];
            differ += a[k] != b[k];
        }
        return either == 0 ? 0.0 : double(differ) / either;
    };
    const std::vector<std::pair<int32_t, const char*>> commands = {
        {2, "move"},      {3, "stop"},      {5, "attack"},   {9, "exit"},        {13, "sleep"},      {18, "walk"},
        {20, "charge"},   {23, "repair"},   {26, "heal"},    {36, "teleport"},   {41, "camera"},     {47, "vehicle"},
        {57, "building"}, {75, "research"}, {148, "person"}, {166, "extension"}, {176, "transport"}, {200, "build"},
        {208, "pause"},   {209, "resume"},  {211, "link"},   {219, "artefact"},  {234, "patrol"},
    };
    for (size_t i = 0; i < commands.size(); ++i)
        for (size_t j = i + 1; j < commands.size(); ++j)
            EXPECT_GE(share(glyph(commands[i].first), glyph(commands[j].first)), 0.25)
                << commands[i].second << " and " << commands[j].second;
    EXPECT_GT(share(glyph(57), glyph(58)), 0.0) << "two building kinds";
    EXPECT_GT(share(glyph(75), glyph(90)), 0.0) << "two research topics";
}

// The small buttons show the same commands' glyphs in cells of 8 x 8: different commands differ in at least a quarter
// of their glyph's pixels, commands that share a glyph are still told apart, and every cell keeps its relief (lit top
// left, shaded bottom right) round the glyph.
TEST(PlaceholderArt, SmallButtonsShowTheirCommandsGlyph) {
    const RgbaImage buttons = DrawPlaceholder(
        ReadArtCatalogue("b.tga infopicture 8x1912 bits=16 shape=smallbuttons fill=393939 edge=CECECE\n", "c.txt")[0]);
    const RgbaPixel face{0x39, 0x39, 0x39, 255};
    auto cell = [&](int32_t picture) {
        std::vector<RgbaPixel> pixels;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) pixels.push_back(buttons.At(x, picture * 8 + y));
        return pixels;
    };
    auto glyph = [&](int32_t picture) {
        std::vector<bool> mask;
        for (int32_t y = 1; y < 7; ++y)
            for (int32_t x = 1; x < 7; ++x) mask.push_back(!(buttons.At(x, picture * 8 + y) == face));
        return mask;
    };
    auto share = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int32_t either = 0, differ = 0;
        for (size_t k = 0; k < a.size(); ++k) {
            either += a[k] || b[k];
            differ += a[k] != b[k];
        }
        return either == 0 ? 0.0 : double(differ) / either;
    };
    const std::vector<std::pair<int32_t, const char*>> commands = {
        {2, "move"},      {3, "stop"},      {5, "attack"},   {9, "exit"},        {13, "sleep"},      {18, "walk"},
        {20, "charge"},   {23, "repair"},   {26, "heal"},    {36, "teleport"},   {41, "camera"},     {47, "vehicle"},
        {57, "building"}, {75, "research"}, {148, "person"}, {166, "extension"}, {176, "transport"}, {200, "build"},
        {208, "pause"},   {209, "resume"},  {211, "link"},   {219, "artefact"},  {234, "patrol"},
    };
    for (size_t i = 0; i < commands.size(); ++i)
        for (size_t j = i + 1; j < commands.size(); ++j)
            EXPECT_GE(share(glyph(commands[i].first), glyph(commands[j].first)), 0.25)
                << commands[i].second << " and " << commands[j].second;
    EXPECT_NE(cell(57), cell(58)) << "two building kinds";
    EXPECT_NE(cell(75), cell(90)) << "two research topics";
    for (const auto& [picture, what] : commands) {
        const std::vector<RgbaPixel> pixels = cell(picture);
        EXPECT_GT(pixels[0].r, face.r) << what;          // lit corner
        EXPECT_LT(pixels[7 * 8 + 7].r, face.r) << what;  // shaded corner
    }
}

// A side picture shows its emblem above its name on a bevelled field: the emblems differ, the name's letters are in
// the edge colour on the lower part, and a line it cannot draw is refused.
TEST(PlaceholderArt, SidePicturesShowTheirEmblemAndName) {
    auto draw = [](const std::string& parameters) {
        return DrawPlaceholder(ReadArtCatalogue(
            "a.tga sidepicture 260x200 bits=24 fill=3D2A52 edge=9BE3A8 " + parameters + "\n", "c.txt")[0]);
    };
    const RgbaImage star = draw("shape=star label=AMERICANS"), shield = draw("shape=shield label=AMERICANS");
    const RgbaPixel edge{0x9B, 0xE3, 0xA8, 255};
    auto edgePixels = [&](const RgbaImage& image, int32_t top, int32_t bottom) {
        int32_t count = 0;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = 4; x < image.width - 4; ++x) count += image.At(x, y) == edge;
        return count;
    };
    int32_t emblemDiffers = 0;
    for (int32_t y = 4; y < 120; ++y)
        for (int32_t x = 4; x < 256; ++x) emblemDiffers += !(star.At(x, y) == shield.At(x, y));
    EXPECT_GT(emblemDiffers, 1000);
    EXPECT_GT(edgePixels(star, 4, 120), 0);    // the emblem
    EXPECT_GT(edgePixels(star, 130, 196), 0);  // the name
    EXPECT_EQ(edgePixels(star, 130, 196), edgePixels(shield, 130, 196));
    EXPECT_NE(edgePixels(star, 130, 196), edgePixels(draw("shape=star label=RUSSIANS"), 130, 196));
    EXPECT_EQ(star.At(0, 0), edge);  // the frame

    struct Misfit {
        std::string line, message;
    };
    const std::vector<Misfit> misfits = {
        {"a.tga sidepicture 260x200 bits=24 fill=3D2A52 edge=9BE3A8 shape=moon label=X",
         "c.txt:1: unknown side emblem shape=moon"},
        {"a.tga sidepicture 260x200 bits=24 fill=3D2A52 edge=9BE3A8 shape=star",
         "c.txt:1: a side picture takes label=, shape=, fill=RRGGBB and edge=RRGGBB"},
        {"a.tga sidepicture 260x200 bits=24 fill=3D2A52 shape=star label=X",
         "c.txt:1: a side picture takes label=, shape=, fill=RRGGBB and edge=RRGGBB"},
    };
    for (const Misfit& m : misfits) {
        try {
            ReadArtCatalogue(m.line + "\n", "c.txt");
            ADD_FAILURE() << m.line;
        } catch (const EArtError& e) {
            EXPECT_EQ(std::string(e.what()), m.message);
        }
    }
    EXPECT_THROW(
        DrawPlaceholder(ReadArtCatalogue(
            "a.tga sidepicture 60x40 bits=24 fill=3D2A52 edge=9BE3A8 shape=star label=AMERICANS\n", "c.txt")[0]),
        EArtError);
}

// The campaign tree's shapes lie on the key colour: a node is its border round its fill with the corners cut, the
// selection that border alone, a corner a bar along the top and one down its side; a shape too small is refused.
TEST(PlaceholderArt, TreeShapesLieOnTheKeyColour) {
    struct Case {
        std::string shape;
        std::vector<std::string> rows;  // E edge, . fill, K key colour
    };
    const std::vector<Case> cases = {
        {"node", {"KKEEEEKK", "KEEEEEEK", "EE....EE", "EE....EE", "KEEEEEEK", "KKEEEEKK"}},
        {"ring", {"KK....KK", "K......K", "..KKKK..", "..KKKK..", "K......K", "KK....KK"}},
        {"solid", {"........", "........", "........", "........", "........", "........"}},
        {"lcorner", {"........", "........", "........", "....KKKK", "....KKKK", "....KKKK"}},
        {"rcorner", {"........", "........", "........", "KKKK....", "KKKK....", "KKKK...."}},
        {"frame", {"........", "........", "..KKKK..", "..KKKK..", "........", "........"}},
    };
    const RgbaPixel fill{0x10, 0x20, 0x30, 255}, edge{0xA0, 0xB0, 0xC0, 255};
    for (const Case& c : cases) {
        const std::vector<CatalogueAsset> assets =
            ReadArtCatalogue("t.tga treeshape 8x6 bits=24 shape=" + c.shape + " fill=102030 edge=A0B0C0\n", "c.txt");
        ASSERT_EQ(assets.size(), 1u);
        const RgbaImage image = DrawPlaceholder(assets[0]);
        std::vector<std::string> rows;
        for (int32_t y = 0; y < image.height; ++y) {
            std::string row;
            for (int32_t x = 0; x < image.width; ++x) {
                const RgbaPixel& p = image.At(x, y);
                row += p == edge ? 'E' : p == fill ? '.' : p == InterfaceKeyColour ? 'K' : '?';
            }
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows) << c.shape;
    }
    // Every other shape draws something of its colours and leaves the key colour round it.
    for (const char* shape : {"disc", "star", "camera", "question"}) {
        const RgbaImage image = DrawPlaceholder(ReadArtCatalogue(
            std::string("t.tga treeshape 16x16 bits=24 shape=") + shape + " fill=102030\n", "c.txt")[0]);
        EXPECT_EQ(image.At(0, 15), InterfaceKeyColour) << shape;
        bool drawn = false;
        for (const RgbaPixel& p : image.pixels) drawn = drawn || p == fill;
        EXPECT_TRUE(drawn) << shape;
    }
    try {
        DrawPlaceholder(ReadArtCatalogue("t.tga treeshape 3x8 bits=24 shape=node fill=102030\n", "c.txt")[0]);
        ADD_FAILURE() << "a node of 3 x 8";
    } catch (const EArtError& e) {
        EXPECT_EQ(std::string(e.what()), "t.tga: the shape node needs 4 x 4 pixels");
    }
}

// A medal grows from the centre frame by frame: each frame covers what the one before did and more, the last one
// reaches the picture's edges, and the corners stay on the key colour.
TEST(PlaceholderArt, MedalsGrowFromTheCentreFrameByFrame) {
    int32_t previous = 0;
    for (int32_t step = 0; step < 4; ++step) {
        const RgbaImage image = DrawPlaceholder(ReadArtCatalogue(
            "m.tga medal 16x16 bits=24 fill=102030 edge=A0B0C0 grow=" + std::to_string(step) + "/4\n", "c.txt")[0]);
        int32_t covered = 0;
        for (const RgbaPixel& p : image.pixels) covered += p == InterfaceKeyColour ? 0 : 1;
        EXPECT_GT(covered, previous) << step;
        EXPECT_NE(image.At(7, 7), InterfaceKeyColour) << step;
        EXPECT_EQ(image.At(0, 0), InterfaceKeyColour) << step;
        EXPECT_EQ(image.At(0, 7) != InterfaceKeyColour, step == 3) << step;
        previous = covered;
    }
}

// A mission picture: its fill inside a frame of its edge colour, and the label in block letters of the fill on a band
// of the edge colour, right-aligned one band height from the right edge; small letters are drawn as capitals.
TEST(PlaceholderArt, MissionPicturesShowTheirLabelOnTheBand) {
    const RgbaPixel fill{0x10, 0x20, 0x30, 255};
    const RgbaPixel edge{0xA0, 0xB0, 0xC0, 255};
    // 64 high: the band covers rows 40 to 51, a dot is one pixel, the 7 rows of the letters start at row 42 and the
    // 11 columns of "A1" at 64 - 12 - 11 = 41.
    const RgbaImage image = DrawPlaceholder(
        ReadArtCatalogue("m.tga missionpicture 64x64 bits=24 fill=102030 edge=A0B0C0 label=a1\n", "c.txt")[0]);
    EXPECT_EQ(image.At(0, 0), edge);
    EXPECT_EQ(image.At(63, 20), edge);
    EXPECT_EQ(image.At(20, 20), fill);
    EXPECT_EQ(image.At(20, 39), fill);
    EXPECT_EQ(image.At(20, 40), edge);
    EXPECT_EQ(image.At(20, 51), edge);
    EXPECT_EQ(image.At(20, 52), fill);
    std::vector<std::string> rows;
    for (int32_t y = 41; y <= 49; ++y) {
        std::string row;
        for (int32_t x = 40; x <= 52; ++x) row += image.At(x, y) == fill ? '#' : image.At(x, y) == edge ? '-' : '?';
        rows.push_back(row);
    }
    const std::vector<std::string> expected = {
        "-------------", "--###----#---", "-#---#--##---", "-#---#---#---", "-#####---#---",
        "-#---#---#---", "-#---#---#---", "-#---#--###--", "-------------",
    };
    EXPECT_EQ(rows, expected);
    // Another label draws another picture.
    EXPECT_NE(DrawPlaceholder(
                  ReadArtCatalogue("m.tga missionpicture 64x64 bits=24 fill=102030 edge=A0B0C0 label=A2\n", "c.txt")[0])
                  .pixels,
              image.pixels);
    // Four letters need 4 x 6 - 1 = 23 columns and the margin 12 more.
    try {
        DrawPlaceholder(
            ReadArtCatalogue("m.tga missionpicture 34x64 bits=24 fill=102030 edge=A0B0C0 label=AM01\n", "c.txt")[0]);
        ADD_FAILURE() << "a label wider than its picture";
    } catch (const EArtError& e) {
        EXPECT_EQ(std::string(e.what()), "m.tga: the label AM01 does not fit the picture");
    }
    EXPECT_NO_THROW(DrawPlaceholder(
        ReadArtCatalogue("m.tga missionpicture 35x64 bits=24 fill=102030 edge=A0B0C0 label=AM01\n", "c.txt")[0]));
}

// A "_small" line makes both editions' assets at their sizes; a cursor that does not fit its picture is refused
// before anything is written.
TEST(PlaceholderArt, SmallLinesMakeBothEditionsAndMisfitsWriteNothing) {
    const std::vector<CatalogueAsset> assets =
        ReadArtCatalogue("cursors_small\\a_small.tga arrow 64x64 50x40 bits=24\n", "c.txt");
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].name, "cursors_small\\a_small.tga");
    EXPECT_EQ(assets[0].edition, core::EditionKind::Small);
    EXPECT_EQ(assets[0].width, 64);
    EXPECT_EQ(assets[1].name, "cursors\\a.tga");
    EXPECT_EQ(assets[1].edition, core::EditionKind::Full);
    EXPECT_EQ(assets[1].width, 50);
    EXPECT_EQ(assets[1].height, 40);
    EXPECT_EQ(TreePathOf(assets[1]), fs::path("cursors") / "a.tga");

    fixtures::TempTree tree;
    tree.Write("c.txt", "b.tga blank 4x4 bits=16\na.tga arrow 32x32 bits=24\n");
    ProgramRun make = RunProgram(TREV_TVGENART, {"make", tree.Folder() + "c.txt", tree.Folder() + "out"}, tree.Root());
    EXPECT_EQ(make.exitCode, 1);
    EXPECT_EQ(make.err,
              "tvgenart: a.tga: the arrow does not fit 32 x 32 pixels around the hot spot 17, 17 with a transparent "
              "edge\n");
    EXPECT_FALSE(fs::exists(tree.Root() / "out"));
}

// A picture name from the rules that would lead outside the tree stops `sets` before anything is written, with the
// rules line that gave it.
TEST(ArtPlaceholderSets, ARulesNameOutsideTheTreeIsRefusedWithItsRule) {
    fixtures::TempTree scratch;
    const fs::path tree = scratch.Root() / "tree";
    const fs::path gameinit = tree / "data" / "gameinit";
    fs::create_directories(gameinit);
    fs::copy(TREV_GAMEINIT_DIR, gameinit, fs::copy_options::recursive);
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(gameinit / "explosions.txt");
    std::string rules(bytes.begin(), bytes.end());
    const std::string rule = "NAME expl_mine.gma";
    const size_t at = rules.find(rule);
    ASSERT_NE(at, std::string::npos);
    rules.replace(at, rule.size(), "NAME ..\\..\\..\\x.gma");
    platform::WriteFileAtomic(gameinit / "explosions.txt", std::vector<uint8_t>(rules.begin(), rules.end()));
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += rules[i] == '\n';

    ProgramRun run = RunProgram(TREV_TVGENART, {"sets", tree.string()}, scratch.Root());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("tvgenart: the rules ask for 'efects\\explosions\\..\\..\\..\\x.gma', which is not a "
                           "name inside the tree (data/gameinit/explosions.txt line " +
                           std::to_string(line) + ": NAME ..\\..\\..\\x.gma"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch.Root() / "x.gma"));
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        if (entry.is_regular_file() && entry.path().parent_path() != gameinit &&
            entry.path().parent_path().parent_path() != gameinit)
            written.push_back(entry.path().string());
    }
    EXPECT_TRUE(written.empty()) << written.front();
}

}  // namespace
}  // namespace art
