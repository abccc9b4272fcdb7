// The default fonts that tvfont renders into the game pack of the build: the fixed fonts start from it, every font
// holds every code unit it promises, and a text drawn with one is exactly the tool's renderings of its letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/reg_tree.h"
#include "engine/ascii_video.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "platform/registry.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;

// The names of data/fonts/fonts.txt: the first word of each line that is neither blank nor a comment.
std::vector<std::string> ListedFontNames() {
    std::ifstream in(TREV_FONT_LIST);
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name;
        if ((words >> name) && name[0] != '#') names.push_back(name);
    }
    return names;
}

// The code units every default font holds.
std::vector<char16_t> PromisedCodeUnits() {
    std::vector<char16_t> codes;
    for (char16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (char16_t c = 0xA0; c <= 0x17F; ++c) codes.push_back(c);
    for (char16_t c : {u'\u2013', u'\u2014', u'\u2018', u'\u2019', u'\u201A', u'\u201B', u'\u201C', u'\u201D',
                       u'\u201E', u'\u2022', u'\u2026', u'\u20AC'})
        codes.push_back(c);
    return codes;
}

bool AnyPixelSet(const TFontCell& glyph) {
    for (int32_t i = 0; i < glyph.width * glyph.height; ++i)
        if (glyph.bitmap[i]) return true;
    return false;
}

// The game pack, the sound pack and the face pack of the build in the program folder, opened as at start-up.
class DefaultFonts : public SurfTest {
protected:
    void SetUp() override {
        SurfTest::SetUp();
        for (const char* pack : {"Data1.TVP", "Data2.TVP", "Data3.TVP"})
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, tree_.Root() / pack, fs::copy_options::overwrite_existing);
        SavedEnvironment::Set("TREV_CONFIG_DIR", config.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        StartFontUnit();
    }
    void TearDown() override {
        EndFontUnit();
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        LetterSpacing = 0;
        SurfTest::TearDown();
    }

    SavedEnvironment environment{"TREV_CONFIG_DIR"};
    TempTree config;
};

TEST_P(DefaultFonts, TheFixedFontsAndTheFontListComeFromTheGamePack) {
    for (size_t i = 0; i < FixedFontFiles.size(); ++i) {
        ASSERT_NE(FixedFont(i), nullptr) << i;
        EXPECT_EQ(FixedFont(i)->name.rfind("DejaVu Sans Bold ", 0), 0u) << FixedFont(i)->name;
        if (i > 0) {
            EXPECT_GE(FixedFont(i)->lineHeight, FixedFont(i - 1)->lineHeight) << i;
        }
    }
    TSurf* s = Blank(4, 4);
    EXPECT_EQ(s->font, FixedFont(0));
    const std::vector<std::string> listed = FontListNames();
    for (const std::string& name : ListedFontNames())
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    // The default of GetColorFontName is among them.
    EXPECT_EQ(GetColorFontName("no such colour", 0), DefaultListedFontName);
}

TEST_P(DefaultFonts, EveryFontHoldsEveryPromisedCodeUnit) {
    for (const std::string& name : ListedFontNames()) {
        TDXFont font("fonts\\" + name);
        ASSERT_GT(font.lineHeight, 0) << name;
        std::set<std::pair<int32_t, std::vector<uint8_t>>> bitmaps;
        for (char16_t code : PromisedCodeUnits()) {
            const TFontCell& cell = font.Cell(code);
            const TFontCell& glyph = font.Cell(cell.glyph);
            EXPECT_GT(cell.width, 0) << name << " " << int(code);
            EXPECT_EQ(cell.height, font.lineHeight) << name << " " << int(code);
            ASSERT_NE(glyph.bitmap, nullptr) << name << " " << int(code);
            EXPECT_EQ(glyph.width, cell.width) << name << " " << int(code);
            if (cell.glyph != code) continue;
            // No two cells of their own have the same width and bitmap: those share one.
            const std::vector<uint8_t> bitmap(cell.bitmap, cell.bitmap + cell.width * cell.height);
            EXPECT_TRUE(bitmaps.insert({cell.width, bitmap}).second) << name << " " << int(code);
        }
        EXPECT_FALSE(AnyPixelSet(font.Cell(font.Cell(u' ').glyph))) << name;
        EXPECT_TRUE(AnyPixelSet(font.Cell(font.Cell(u'I').glyph))) << name;
    }
}

// The rendering of each letter as tvfont prints it: "U+XXXX WxH", then H rows of W characters.
struct ToolGlyph {
    int32_t width = 0, height = 0;
    std::vector<std::string> rows;
};

std::vector<ToolGlyph> ToolRenderings(const std::string& font, const std::string& text, const fs::path& scratch) {
    const ProgramRun run = RunProgram(TREV_TVFONT, {"show", TREV_FONT_LIST, TREV_DEJAVU_FACES, font, text}, scratch);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream in(run.out);
    std::vector<ToolGlyph> glyphs;
    std::string code, size;
    while (in >> code >> size) {
        ToolGlyph g;
        const size_t x = size.find('x');
        g.width = std::stoi(size.substr(0, x));
        g.height = std::stoi(size.substr(x + 1));
        for (int32_t k = 0; k < g.height; ++k) {
            std::string row;
            in >> row;
            g.rows.push_back(row);
        }
        glyphs.push_back(g);
    }
    return glyphs;
}

TEST_P(DefaultFonts, HelloIsDrawnAsTheToolRendersItsLetters) {
    LetterSpacing = 1;
    for (const std::string& name : ListedFontNames()) {
        const std::vector<ToolGlyph> glyphs = ToolRenderings(name, "Hello", tree_.Root());
        ASSERT_EQ(glyphs.size(), 5u) << name;
        // Each letter one advance (its width plus the spacing) after the last, from (2, 1).
        std::set<std::pair<int32_t, int32_t>> expected;
        int32_t advance = 0;
        for (const ToolGlyph& g : glyphs) {
            for (int32_t k = 0; k < g.height; ++k)
                for (int32_t l = 0; l < g.width; ++l)
                    if (g.rows[static_cast<size_t>(k)][static_cast<size_t>(l)] == '#')
                        expected.insert({2 + advance + l, 1 + k});
            advance += g.width + LetterSpacing;
        }
        ASSERT_FALSE(expected.empty()) << name;

        TDXFont font("fonts\\" + name);
        TSurf* s = Blank(advance + 4, font.lineHeight + 2);
        ASSERT_TRUE(s->Activate());
        s->surface->Fill(0);
        s->font = &font;
        ASSERT_TRUE(s->Lock());
        s->DrawTextLine(2, 1, 0, 0, 0, u"Hello", RgbColor(0xFFFFFF), RgbColor(0xFFFFFF), Pixel16(0));
        s->Unlock();
        const std::vector<uint16_t> pixels = Pixels(*s->surface);
        std::set<std::pair<int32_t, int32_t>> drawn;
        for (size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] == 0) continue;
            EXPECT_EQ(pixels[i], Px(0xFFFFFF));
            drawn.insert({static_cast<int32_t>(i % static_cast<size_t>(s->width)),
                          static_cast<int32_t>(i / static_cast<size_t>(s->width))});
        }
        EXPECT_EQ(drawn, expected) << name;
        EXPECT_EQ(font.TextWidth(u"Hello"), advance) << name;
        delete s;
    }
}

// The ASCII videos' glyph sheet: the printable characters have ink, the blank and the unused codes none, the full
// block is white throughout.
TEST_P(DefaultFonts, TheGlyphSheetOfTheAsciiVideosHasItsGlyphs) {
    TAsciiVideo video;
    const uint16_t white = RGBToPixel(255, 255, 255);
    auto ink = [&](int32_t g) {
        const AsciiGlyph& glyph = video.Player().Glyph(g);
        return std::count(glyph.begin(), glyph.end(), white);
    };
    int32_t inked = 0;
    for (int32_t g = 0; g < AsciiGlyphCount; ++g) inked += ink(g) > 0;
    EXPECT_EQ(inked, 94 + 4);  // "!" to "~", the three shades and the full block
    EXPECT_GT(ink(u'A'), 10);
    EXPECT_EQ(ink(u' '), 0);
    EXPECT_EQ(ink(200), 0);
    EXPECT_EQ(ink(219), AsciiGlyphWidth * AsciiGlyphHeight);
}

INSTANTIATE_TEST_SUITE_P(Formats, DefaultFonts, ::testing::Values(true), SurfFormatName);

}  // namespace
}  // namespace engine
