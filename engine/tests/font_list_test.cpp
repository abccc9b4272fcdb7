// The fonts of the program: the fixed fonts at start-up, the font list, the fonts and colours of named interface
// colours, and the development list of the fonts in use.
#include "engine/font_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/surf.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"

namespace engine {
namespace {

using fixtures::FontFile;
using fixtures::OwnGlyph;

// A colour table of the fixture: four colours and four font names per colour.
const std::map<std::string, TColorParam>& FixtureColours() {
    // Each value encodes its place, so a result names its row and column: 0x12 is column 2 of
    // "Button text". "RUS" is in capitals while the font list has "rus", which tests the matching.
    static const std::map<std::string, TColorParam> table = {
        {"Button text", {{0x10, 0x11, 0x12, 0x13}, {"alien", "amer", "RUS", "arab"}}},
        {"No fonts", {{0x20, 0x21, 0x22, 0x23}, {"", "", "", ""}}},
        {"Unlisted", {{0x30, 0x31, 0x32, 0x33}, {"elsewhere", "elsewhere", "elsewhere", "elsewhere"}}},
    };
    return table;
}

// An unknown name gives nullopt, which GetColorFont turns into its error. The map is keyed by
// std::string without a transparent comparison, so the view is copied for the search.
std::optional<TColorParam> LookUpFixtureColour(std::string_view name) {
    auto it = FixtureColours().find(std::string(name));
    if (it == FixtureColours().end()) return std::nullopt;
    return it->second;
}

// Gives each test a pack of five small fonts, a font list naming them and the fixture's colour
// table. TearDown ends the font unit while the pack and the hook still exist, since members are
// destroyed only after it. InterfaceIndex is global and is put back as it was.
class FontListTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = InterfaceIndex;
        // Each listed font names itself.
        for (const char* name : {"alien", "amer", "rus", "arab", "tahoma_bold_10"})
            pack.files[std::string("fonts\\") + name] = FontFile(name, 4, {OwnGlyph(u'x', {"#"})});
        SetFontList({"alien", "amer", "rus", "arab", "tahoma_bold_10"});
    }
    void TearDown() override {
        EndFontUnit();
        InterfaceIndex = saved;
    }

    fixtures::MemoryPack pack;
    platform::ScopedHook<ColorLookupHook> colours{&SetColorLookupHook, &LookUpFixtureColour};
    int32_t saved = 0;
};

// Colour and font come from the same column. Indexes 0 to 3 are the columns themselves, while 4, 8
// and 9 read columns 1, 2 and 3. A blank font name gives tahoma_bold_10; a name missing from the
// list gives the list's first entry.
TEST_F(FontListTest, GetColorFontTakesTheColumnOfTheInterfaceIndex) {
    const struct {
        int32_t index;
        const char* colour;
        int32_t value;
        const char* font;
    } cases[] = {
        {0, "Button text", 0x10, "alien"},
        {1, "Button text", 0x11, "amer"},
        {2, "Button text", 0x12, "rus"},  // listed without regard to case
        {3, "Button text", 0x13, "arab"},
        {4, "Button text", 0x11, "amer"},  // the same column as 1
        {8, "Button text", 0x12, "rus"},
        {9, "Button text", 0x13, "arab"},
        {1, "", 0x11, "amer"},  // the empty name means "Button text"
        {2, "No fonts", 0x22, "tahoma_bold_10"},
        {3, "Unlisted", 0x33, "alien"},  // the first entry of the list
    };
    for (const auto& c : cases) {
        InterfaceIndex = c.index;
        // No fixture colour is -1, so a value left unwritten would show.
        int32_t colour = -1;
        TDXFont* font = GetColorFont(c.colour, colour);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, c.font) << c.index << " " << c.colour;
        EXPECT_EQ(colour, c.value) << c.index << " " << c.colour;
    }
    // Loaded once and kept in the list.
    int32_t colour = 0;
    InterfaceIndex = 1;
    // Compares pointers, not names: the second call must return the very object the first one
    // loaded.
    EXPECT_EQ(GetColorFont("Button text", colour), GetColorFont("Button text", colour));
}

TEST_F(FontListTest, GetColorFontErrors) {
    int32_t colour = 0;
    try {
        GetColorFont("x", colour);
        FAIL() << "found the colour x";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unknown color: \"x\"");
    }
    // A listed font the pack does not hold.
    SetFontList({"gone"});
    // None of the fonts of "Button text" is listed now, so whatever the interface index, the
    // choice falls to the first entry, "gone", and loading it fails.
    try {
        GetColorFont("Button text", colour);
        FAIL() << "loaded a missing font";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot load fonts\\gone");
    }
    // With an empty list there is no first entry to fall back on, so the call raises an error.
    SetFontList({});
    EXPECT_THROW(GetColorFont("Button text", colour), platform::Error);
}

// Unlike GetColorFont, this takes the index as an argument and answers an unknown colour with a
// name instead of an error. A blank font or unknown colour starts from ADMUI3Lg10x10; if that is
// not listed, the first entry is given.
TEST_F(FontListTest, GetColorFontNameGivesTheListedName) {
    const struct {
        const char* colour;
        int32_t index;
        const char* font;
    } cases[] = {
        {"Button text", 0, "alien"}, {"Button text", 2, "rus"},
        {"Button text", 3, "arab"},  {"No fonts", 1, "alien"},  // ADMUI3Lg10x10, not listed here
        {"x", 0, "alien"},                                      // nor for an unknown colour
        {"Unlisted", 2, "alien"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetColorFontName(c.colour, c.index), c.font) << c.colour << " " << c.index;
    // The match ignores case and the answer has the spelling of the list, not that of the default.
    SetFontList({"ADMUI3LG10X10", "amer"});
    EXPECT_EQ(GetColorFontName("No fonts", 0), "ADMUI3LG10X10");
    // With nothing listed, the wanted name is returned unchanged, be it the default or the
    // colour's own font.
    SetFontList({});
    EXPECT_EQ(GetColorFontName("No fonts", 0), "ADMUI3Lg10x10");
    EXPECT_EQ(GetColorFontName("Button text", 3), "arab");
}

// Adds a program folder, where the list is written, and a development tree, from which fonts are
// copied. Each font file there contains its own name, so a copy can be recognised. tahoma_bold_20
// is left out on purpose, to make one copy fail.
class ListUsedFontsTest : public FontListTest {
protected:
    void SetUp() override {
        FontListTest::SetUp();
        platform::SetProgramFolder(program.Folder());
        fixtures::SavedEnvironment::Set("TREV_DEVTREE", dev.Folder().c_str());
        for (const char* name :
             {"alien", "amer", "rus", "arab", "tahoma_bold_10", "tahoma_bold_11", "tahoma_bold_12", "tahoma_bold_13"})
            dev.Write(std::string("Gamedata/fonts/") + name, name);
    }
    void TearDown() override {
        // The program folder setting is cleared before the temporary tree it names is destroyed.
        platform::SetProgramFolder("");
        FontListTest::TearDown();
    }

    fixtures::SavedEnvironment environment{"TREV_DEVTREE"};
    fixtures::TempTree program;
    fixtures::TempTree dev;
};

TEST_F(ListUsedFontsTest, WritesTheListAndCopiesTheFontsItCan) {
    // "Button text" is named twice to show that a font used repeatedly is listed once.
    platform::ScopedHook<TemplateColorNamesHook> names(&SetTemplateColorNamesHook, [] {
        return std::vector<std::string>{"Button text", "No fonts", "Button text"};
    });
    try {
        ListUsedFonts();
        FAIL() << "copied a font the development tree does not hold";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot copy from R:\\Gamedata\\fonts\\: tahoma_bold_20");
    }
    // The list is complete despite the error: four fonts of "Button text", then the five
    // tahoma_bold fonts. It even names tahoma_bold_20, whose copy failed.
    EXPECT_EQ(fixtures::ReadText(program.Root() / "Pouzite fonty.txt"),
              "alien\r\namer\r\nrus\r\narab\r\ntahoma_bold_10\r\ntahoma_bold_11\r\ntahoma_bold_12\r\n"
              "tahoma_bold_13\r\ntahoma_bold_20\r\n");
    for (const char* name : {"alien", "amer", "rus", "arab", "tahoma_bold_10", "tahoma_bold_13"})
        EXPECT_EQ(fixtures::ReadText(dev.Root() / "Gamedata/fonts/pouzite" / name), name);
}

TEST_F(ListUsedFontsTest, WithoutTemplatesTheFixedFontsAreListed) {
    // Supplies the one font the fixture leaves out, so the call finishes without an error.
    dev.Write("Gamedata/fonts/tahoma_bold_20", "20");
    ListUsedFonts();
    EXPECT_EQ(fixtures::ReadText(program.Root() / "Pouzite fonty.txt"),
              "tahoma_bold_10\r\ntahoma_bold_11\r\ntahoma_bold_12\r\ntahoma_bold_13\r\ntahoma_bold_20\r\n");
    EXPECT_EQ(fixtures::ReadText(dev.Root() / "Gamedata/fonts/pouzite/tahoma_bold_20"), "20");
    // alien is in the development tree, but no template colour uses it here, so it is not copied.
    EXPECT_FALSE(std::filesystem::exists(dev.Root() / "Gamedata/fonts/pouzite/alien"));
}

// Runs without the fixture, so that StartFontUnit alone decides what is loaded and listed.
TEST(FontUnit, TheFixedFontsLoadAtStartAndTheFirstIsEverySurfacesFont) {
    fixtures::MemoryPack pack;
    fixtures::PutFixedFonts(pack);
    StartFontUnit();
    for (size_t i = 0; i < FixedFontFiles.size(); ++i) {
        ASSERT_NE(FixedFont(i), nullptr);
        EXPECT_EQ(FixedFont(i)->name, "fixed " + std::to_string(i));
    }
    EXPECT_EQ(DefaultFont(), FixedFont(0));
    // No data packs open: nothing listed.
    EXPECT_TRUE(FontListNames().empty());
    // The surface takes the default font when constructed and holds a pointer to it, so it is
    // deleted before EndFontUnit drops the fonts.
    TSurf* s = new TSurf("with font", nullptr);
    EXPECT_EQ(s->font, DefaultFont());
    delete s;
    EndFontUnit();
    EXPECT_EQ(DefaultFont(), nullptr);

    // A missing fixed font stops the start with an error naming the file.
    pack.files.erase("fonts\\tahoma_bold_13");
    try {
        StartFontUnit();
        FAIL() << "started without a fixed font";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Cannot load fonts\\tahoma_bold_13");
    }
    // Still needed after the failed start, as fixed fonts may have been loaded before the error.
    EndFontUnit();
}

}  // namespace
}  // namespace engine
