/*
 * Exercises the two text tables of the interface look, element rectangles and named colours with
 * their fonts, by parsing files kept in memory. Each test writes a text into the pack, runs the
 * loader and then queries the table by name, with engine::InterfaceIndex choosing the look when a
 * colour is asked for. The tables and that index are global, so the fixture saves the index before
 * a test and resets both after it. Failures are checked by their exact message, including the
 * number of the line where parsing stopped.
 */
#include "shell/ui_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak_text.h"
#include "engine/display_cells.h"
#include "engine/font.h"
#include "engine/font_list.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/memory_pack.h"

namespace shell {
namespace {

struct Rect {
    int32_t x, y, width, height;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Leaves out the given flag, so a copied entry compares equal to the one read from the file; tests
// check the flag apart.
Rect RectOf(const UIParamEntry& e) {
    return {e.x, e.y, e.width, e.height};
}

// Turns a platform::Error into its text for comparison. Another exception type passes through and
// fails the test, and an action that throws nothing yields a text no expected message equals.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(no error)";
}

class UITablesTest : public ::testing::Test {
protected:
    void SetUp() override { savedIndex = engine::InterfaceIndex; }
    void TearDown() override {
        ResetUITables();
        engine::InterfaceIndex = savedIndex;
    }

    // A parse error leaves through here to the caller, which is why the error cases can wrap this
    // call in ErrorOf.
    void LoadParams(std::string_view text) {
        pack.Put(std::string(UIParamsFileName), text);
        LoadUIParams();
    }

    fixtures::MemoryPack pack;
    int32_t savedIndex = 0;
};

// An entry spreads from its index to others: 1 fills 1 to 9, 2 fills 2, 5 and 8, 3 fills 3, 6 and
// 9, 4 fills 4 to 6, and 0 fills itself alone. Entries apply in file order, so a later one
// overwrites earlier copies.
TEST_F(UITablesTest, EntriesAreCopiedByIndexAndLaterEntriesWin) {
    const Rect a{1, 2, 3, 4}, b{10, 20, 30, 40};
    LoadParams(
        "  One  \r\n1\r\n1\r\n1 2 3 4\r\n"
        "\r\n"
        "OneThenTwo\r\n2\r\n1\r\n1 2 3 4\r\n2\r\n10 20 30 40\r\n"
        "TwoThenOne\r\n2\r\n2\r\n10 20 30 40\r\n1\r\n1  2\t3 4\r\n"
        "Arab\r\n1\r\n3\r\n10 20 30 40\r\n"
        "Amer800\r\n1\r\n4\r\n10 20 30 40\r\n"
        "Skipped\r\n2\r\n10\r\n10 20 30 40\r\n-1\r\n10 20 30 40\r\n"
        "Alien\r\n1\r\n0\r\n-5 6 7 8\r\n");

    const UIParam& one = GetUIParam("one");
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(RectOf(one.entries[0]), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(one.entries[0].given, 0);
    for (int i = 1; i < UIParamEntries; ++i) {
        EXPECT_EQ(RectOf(one.entries[i]), a) << i;
        // The flag marks an index written in the file, not one filled by copying.
        EXPECT_EQ(one.entries[i].given, i == 1 ? 1 : 0) << i;
    }

    const UIParam& oneThenTwo = GetUIParam("OneThenTwo");
    EXPECT_EQ(oneThenTwo.count, 2);
    for (int i = 1; i < UIParamEntries; ++i) {
        // Index 2 comes second here and takes back 2, 5 and 8 from the copies of index 1.
        const bool rus = i == 2 || i == 5 || i == 8;
        EXPECT_EQ(RectOf(oneThenTwo.entries[i]), rus ? b : a) << i;
        EXPECT_EQ(oneThenTwo.entries[i].given, i <= 2 ? 1 : 0) << i;
    }
    const UIParam& twoThenOne = GetUIParam("TWOTHENONE");
    for (int i = 1; i < UIParamEntries; ++i) EXPECT_EQ(RectOf(twoThenOne.entries[i]), a) << i;
    // The rectangle of 2 was overwritten by index 1, yet its flag stays set because the file did
    // name it.
    EXPECT_EQ(twoThenOne.entries[2].given, 1);

    const struct {
        const char* name;
        std::vector<int> filled;
    } copies[] = {{"Arab", {3, 6, 9}}, {"Amer800", {4, 5, 6}}, {"Alien", {}}};
    for (const auto& c : copies) {
        const UIParam& p = GetUIParam(c.name);
        for (int i = 1; i < UIParamEntries; ++i) {
            const bool filled = std::find(c.filled.begin(), c.filled.end(), i) != c.filled.end();
            EXPECT_EQ(RectOf(p.entries[i]), filled ? b : Rect{}) << c.name << " " << i;
        }
    }
    EXPECT_EQ(RectOf(GetUIParam("Alien").entries[0]), (Rect{-5, 6, 7, 8}));
    EXPECT_EQ(GetUIParam("Alien").entries[0].given, 1);

    // Indices outside 0..9 are read and passed over.
    const UIParam& skipped = GetUIParam("Skipped");
    // The count is the number stated in the file, 2, though neither entry was stored.
    EXPECT_EQ(skipped.count, 2);
    for (const UIParamEntry& e : skipped.entries) {
        EXPECT_EQ(RectOf(e), Rect{});
        EXPECT_EQ(e.given, 0);
    }
}

TEST_F(UITablesTest, AReloadOverwritesEveryRecordInPlace) {
    LoadParams("Panel\r\n1\r\n1\r\n1 2 3 4\r\nHint\r\n1\r\n0\r\n5 6 7 8\r\n");
    // These addresses are held across the reload, which also adds a record; callers may keep a
    // reference only while records stay where they are.
    UIParam* panel = &GetUIParam("Panel");
    UIParam* hint = &GetUIParam("Hint");
    // Panel moves from index 1 to index 2, so a leftover of the first reading would show in entry
    // 1, which index 2 does not fill.
    LoadParams("Panel\r\n1\r\n2\r\n9 9 9 9\r\nHint\r\n1\r\n0\r\n1 1 1 1\r\nNew\r\n0\r\n");
    EXPECT_EQ(&GetUIParam("panel"), panel);
    EXPECT_EQ(&GetUIParam("hint"), hint);
    // A fresh record each time: nothing of the first reading is left.
    EXPECT_EQ(RectOf(panel->entries[1]), Rect{});
    EXPECT_EQ(panel->entries[1].given, 0);
    EXPECT_EQ(RectOf(panel->entries[5]), (Rect{9, 9, 9, 9}));
    EXPECT_EQ(RectOf(hint->entries[0]), (Rect{1, 1, 1, 1}));
    EXPECT_EQ(GetUIParam("NEW").count, 0);
}

TEST_F(UITablesTest, ParameterErrorsNameTheFileTheLineOrTheName) {
    LoadParams("Panel\r\n0\r\n");
    EXPECT_EQ(ErrorOf([] { GetUIParam("x"); }), "Unknown UI parameter \"x\"");

    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"Panel\r\nmany\r\n", "Interface\\ui.txt, line 2: expected the entry count of \"Panel\""},
        {"Panel\r\n", "Interface\\ui.txt, line 2: expected the entry count of \"Panel\""},
        {"Panel\r\n2\r\n1\r\n1 2 3 4\r\n", "Interface\\ui.txt, line 5: expected an interface index of \"Panel\""},
        {"Panel\r\n1\r\n1\r\n1 2 3\r\n", "Interface\\ui.txt, line 4: expected x, y, width and height of \"Panel\""},
        {"Panel\r\n1\r\n1\r\n1 2 3 4 5\r\n", "Interface\\ui.txt, line 4: expected x, y, width and height of \"Panel\""},
        {"Panel\r\n1\r\n1\r\n1 2 3 4x\r\n", "Interface\\ui.txt, line 4: expected x, y, width and height of \"Panel\""},
        {"Panel\r\n1\r\n1\r\n1 2 3 99999999999\r\n",
         "Interface\\ui.txt, line 4: expected x, y, width and height of \"Panel\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { LoadParams(c.text); }), c.error) << c.text;

    pack.files.clear();
    try {
        LoadUIParams();
        FAIL() << "read a missing file";
    } catch (const core::InOutError& e) {
        EXPECT_EQ(e.Code(), core::InOutAccessDenied);
    }
}

std::string LeadingColourLines(int count = UIColorsLeadingLines) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + " 0 -1 255\r\n";
    return text;
}

class UIColorsTest : public UITablesTest {
protected:
    void LoadColours(const std::string& text) {
        pack.Put(std::string(UIColorsFileName), text);
        LoadUIColors();
    }
    // Starts each test with no lookup installed, so a colour found through the engine shows that
    // loading the table connected it.
    platform::ScopedHook<engine::ColorLookupHook> restoreColourLookup{&engine::SetColorLookupHook, nullptr};
};

TEST_F(UIColorsTest, ColoursAndFontsByLook) {
    LoadColours(LeadingColourLines() +
                "\r\n  Button text \r\n1 2 3 4\r\n\"amer\"\r\n\"rus\"\r\n\"arab\"\r\n\"alien\"\r\n"
                "Hint\r\n16711680 65280 255 0\r\n\"\"\r\n\"x\"\r\n\"a b\"\r\n\"\"\r\n"
                "\r\n\r\nhint\r\n5 6 7 8\r\n\"f1\"\r\n\"f2\"\r\n\"f3\"\r\n\"f4\"\r\n");

    const engine::TColorParam* button = FindUIColor("BUTTON TEXT");
    ASSERT_NE(button, nullptr);
    // The file lists colours and fonts for looks 1, 2, 3 and then 0, while the arrays are indexed
    // by look: 1 2 3 4 is stored as 4, 1, 2, 3.
    EXPECT_EQ(button->colours, (std::array<int32_t, 4>{4, 1, 2, 3}));
    EXPECT_EQ(button->fontNames, (std::array<std::string, 4>{"alien", "amer", "rus", "arab"}));
    // Given twice: the second block wins.
    EXPECT_EQ(FindUIColor("Hint")->colours, (std::array<int32_t, 4>{8, 5, 6, 7}));
    EXPECT_EQ(FindUIColor("Hint")->fontNames, (std::array<std::string, 4>{"f4", "f1", "f2", "f3"}));

    // Looks 4 to 9 repeat the colours of 1 to 3, so 5 and 8 both give the colour of 2; look 0 has
    // its own.
    const struct {
        int32_t index;
        int32_t colour;
    } looks[] = {{0, 4}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 2}, {6, 3}, {7, 1}, {8, 2}, {9, 3}};
    for (const auto& l : looks) {
        engine::InterfaceIndex = l.index;
        EXPECT_EQ(GetUIColor("button text"), l.colour) << l.index;
    }
    EXPECT_EQ(ErrorOf([] { GetUIColor("x"); }), "Unknown color: \"x\"");
}

TEST_F(UIColorsTest, TheFontsLookColoursUpThroughTheTable) {
    for (const char* name : {"amer", "rus", "arab", "alien"})
        pack.files[std::string("fonts\\") + name] = fixtures::FontFile(name, 4, {fixtures::OwnGlyph(u'x', {"#"})});
    engine::SetFontList({"amer", "rus", "arab", "alien"});
    LoadColours(LeadingColourLines() + "Title\r\n1 2 3 4\r\n\"amer\"\r\n\"rus\"\r\n\"arab\"\r\n\"alien\"\r\n");

    // Look 5 uses the second column, which gives the font rus and colour 2 from the same block.
    engine::InterfaceIndex = 5;
    int32_t colour = 0;
    engine::TDXFont* font = engine::GetColorFont("title", colour);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "rus");
    EXPECT_EQ(colour, 2);
    engine::InterfaceIndex = 0;
    EXPECT_EQ(engine::GetColorFont("Title", colour)->name, "alien");
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(ErrorOf([&] { engine::GetColorFont("Missing", colour); }), "Unknown color: \"Missing\"");
    // TearDown resets only the interface tables and the index, so the font unit is ended here.
    engine::EndFontUnit();
}

TEST_F(UIColorsTest, ColourErrorsNameTheFileAndTheLine) {
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {LeadingColourLines(255), "Interface\\UIColors.txt, line 256: expected four integers"},
        {LeadingColourLines(3) + "1 2 3\r\n", "Interface\\UIColors.txt, line 4: expected four integers"},
        {LeadingColourLines() + "Title\r\n1 2 3\r\n",
         "Interface\\UIColors.txt, line 258: expected the four colours of \"Title\""},
        {LeadingColourLines() + "Title\r\n",
         "Interface\\UIColors.txt, line 258: expected the four colours of \"Title\""},
        {LeadingColourLines() + "Title\r\n1 2 3 4\r\n\"a\"\r\n\"b\"\r\n",
         "Interface\\UIColors.txt, line 261: expected a font name of \"Title\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { LoadColours(c.text); }), c.error);
}

}  // namespace
}  // namespace shell
