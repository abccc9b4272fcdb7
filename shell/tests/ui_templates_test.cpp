// The template files of a look: every element kind with its fields, composites and picture sizes, measuring, the
// pieces as the screen width names them, finding and copying elements, the dialog-frame pictures, and cut or
// garbled files.
#include "shell/ui_templates.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "core/keyword_reader.h"
#include "core/pak_text.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/memory_pack.h"
#include "tests/fixtures/widget_look.h"

namespace shell {
namespace {

// These paths belong to interface index 1, which SetUp selects; a test that changes the index must
// supply files under the other side's name.
constexpr const char* DialogFile = "Interface\\UIDlgAmer.txt";
constexpr const char* CompositeFile = "Interface\\UICompAmer.txt";
constexpr const char* SizesFile = "Interface\\Amer\\edit\\sizes.txt";

// Every kind once; each block is followed by a line that would open an element if it were read.
constexpr const char* EveryKindDialog =
    "[Frame before]\r\n1 1\r\n\"outside\"\r\n"
    "[TEMPLATE Dlg]\r\n"
    "a line between blocks\r\n"
    "[FrameFlow win]\r\n1 2\r\n3 4\r\n\"frame pic\"\r\n[Frame ghost]\r\n"
    "[Frame plain]\r\n5 6\r\n\"plainpic\"\r\n[Frame ghost]\r\n"
    "[ButtonFlow go]\r\n7 8\r\n9\r\n\"flowpic\"\r\n\"Flow colour\"\r\n[Frame ghost]\r\n"
    "[Button ok]\r\n10 -11\r\n\"btn\"\r\n\"Ok colour\"\r\n[Frame ghost]\r\n"
    "[Scrollbar scroll]\r\n12 13\r\n14\r\n\"sb\"\r\n[Frame ghost]\r\n"
    "[Checkbox check box]\r\n15 16\r\n\"cb\"\r\n\"Check colour\"\r\n[Frame ghost]\r\n"
    "[Combobox combo]\r\n17 18\r\n\"co\"\r\n[Frame ghost]\r\n"
    "[Area area]\r\n19 20\r\n21 22\r\n[Frame ghost]\r\n"
    "[Text label]\r\n23 24\r\n25 26\r\n\"Label colour\"\r\n[Frame ghost]\r\n"
    "[end TEMPLATE]\r\n"
    "[Frame after]\r\n1 1\r\n\"outside\"\r\n"
    "[TEMPLATE Second]\r\n[Frame only]\r\n0 0\r\n\"nine\"\r\n\r\n[end TEMPLATE]\r\n";

// Offsets relative to the origin (100, 200): a nine-slice frame with a line after its origin that is skipped and a
// line between items that opens none (written here, as the builder writes no such lines); then from the builder a
// right piece met before its middle, plain pieces round (12, 13) and (20, 11) from the origin (10, 10), an empty one,
// and a named picture of the screen width.
const std::string Composites =
    "[dialog nine]\r\n100 200\r\nskipped\r\n"
    "[item]\r\n\"lt\"\r\n100 200\r\nLeft top\r\n"
    "[item]\r\n\"mt\"\r\n104 200\r\nMiddle top\r\n"
    "[item]\r\n\"rt\"\r\n110 200\r\nRight top\r\n"
    "a line between items\r\n"
    "[item]\r\n\"lm\"\r\n100 205\r\nLeft middle\r\n"
    "[item]\r\n\"mm\"\r\n104 205\r\nMiddle middle\r\n"
    "[item]\r\n\"rm\"\r\n110 205\r\nRight middle\r\n"
    "[item]\r\n\"lb\"\r\n100 212\r\nLeft bottom\r\n"
    "[item]\r\n\"mb\"\r\n104 212\r\nMiddle bottom\r\n"
    "[item]\r\n\"rb\"\r\n110 212\r\nRight bottom\r\n"
    "[end]\r\n" +
    fixtures::CompositeFileText({
        {"early", 0, 0, {{"rt", 10, 0, "Right top"}, {"mt", 4, 0, "Middle top"}}},
        {"plain", 10, 10, {{"p1", 12, 13, ""}, {"p2", 20, 11, ""}}},
        {"empty", 0, 0, {}},
        {"screen", 0, 0, {{"1024_Foo", 1, 2, "Left top"}, {"Unlisted", 3, 4, ""}, {"a1024", 0, 0, ""}}},
    });

// Makes one block at a time so that blocks can be joined with plain string addition.
std::string TemplateSizeBlock(const std::string& name, int w, int h) {
    return fixtures::SizesFileText({{name, w, h}});
}

// Gives thirteen blocks. The corners are 4 and 3 wide and 5 and 2 high, and the middle pieces 6 by
// 7, all different so that a mixed-up edge changes the measured result. The last block is written
// by hand for its equals signs in the name and the blanks round its number.
std::string PieceSizes() {
    return TemplateSizeBlock("lt", 4, 5) + TemplateSizeBlock("mt", 6, 5) + TemplateSizeBlock("rt", 3, 5) +
           TemplateSizeBlock("lm", 4, 7) + TemplateSizeBlock("mm", 6, 7) + TemplateSizeBlock("rm", 3, 7) +
           TemplateSizeBlock("lb", 4, 2) + TemplateSizeBlock("mb", 6, 2) + TemplateSizeBlock("rb", 3, 2) +
           TemplateSizeBlock("p1", 5, 4) + TemplateSizeBlock("p2", 3, 3) + TemplateSizeBlock("800_FOO", 8, 9) +
           "title=l=t\r\nw= 40 \r\nh=50\r\n---\r\n";
}

// Puts the fields into one line, so a single comparison covers them and a failure shows which
// differs. A field added to OElement goes unchecked here until it is added to this text.
std::string DescribeElement(const OElement& e) {
    return e.kind + " '" + e.elementName + "' at " + std::to_string(e.x) + "," + std::to_string(e.y) + " n " +
           std::to_string(e.nx) + "," + std::to_string(e.ny) + " size " + std::to_string(e.width) + "," +
           std::to_string(e.height) + " origin " + std::to_string(e.originX) + "," + std::to_string(e.originY) +
           " step " + std::to_string(e.stepX) + "," + std::to_string(e.stepY) + " pic '" + e.pictureName +
           "' caption '" + e.caption + "' colour '" + e.colourName + "'";
}

// Lets a test compare a message or the lack of one in the same way; exceptions other than
// platform::Error are not held back and fail the test.
std::string TemplateErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(no error)";
}

class UITemplatesTest : public ::testing::Test {
protected:
    // Both values are global and steer the code under test: the index picks the side's files, and
    // the width picks the picture names, such as 800_foo.
    void SetUp() override {
        savedIndex = engine::InterfaceIndex;
        savedWidth = engine::DisplayState.screenWidth;
        engine::InterfaceIndex = 1;
        engine::DisplayState.screenWidth = 800;
    }
    // Runs after a failed assertion too, so templates, surfaces and the two globals do not leak
    // into the next test.
    void TearDown() override {
        ResetUITemplates();
        engine::FreeGlobalSurfaces();
        engine::InterfaceIndex = savedIndex;
        engine::DisplayState.screenWidth = savedWidth;
    }

    // All three texts go into the pack before the first load. The template loader fills the list
    // it is handed, here the shared one, while the other two write to UITemplateState themselves.
    void LoadAll() {
        pack.Put(DialogFile, EveryKindDialog);
        pack.Put(CompositeFile, Composites);
        pack.Put(SizesFile, PieceSizes());
        LoadImageSizes();
        LoadUITemplates(UITemplateState.templates);
        LoadUIComponents();
    }

    // Measures an element that was never in a template file: only the picture, which names the
    // composite, and the repeat counts are set. The sizes and composites must be loaded first.
    OElement Measured(const std::string& picture, int32_t nx, int32_t ny, bool nineSlice) {
        OElement e;
        e.kind = "FrameFlow";
        e.pictureName = picture;
        e.nx = nx;
        e.ny = ny;
        MeasureTemplateElement(e, nineSlice);
        return e;
    }

    fixtures::MemoryPack pack;
    int32_t savedIndex = 0;
    int32_t savedWidth = 0;
};

// The ghost lines stay out of the result because the reader takes one more line after each block
// without looking at it. The frames outside a template are ignored as well.
TEST_F(UITemplatesTest, EveryKindReadsItsLines) {
    LoadAll();
    const TUITemplateList& list = UITemplateState.templates;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Dlg");
    EXPECT_EQ(list[1].name, "Second");
    std::vector<std::string> described;
    for (const OElement& e : list[0].elements) described.push_back(DescribeElement(e));
    // Fields a kind does not read keep their zero or empty value, such as ny of a ButtonFlow. The
    // Area is the exception: its block has no colour line, and the reader supplies 'Button text'.
    const std::vector<std::string> expected = {
        "FrameFlow 'win' at 1,2 n 3,4 size 0,0 origin 0,0 step 0,0 pic 'frame pic' caption '' colour ''",
        "Frame 'plain' at 5,6 n 0,0 size 0,0 origin 0,0 step 0,0 pic 'plainpic' caption '' colour ''",
        "ButtonFlow 'go' at 7,8 n 9,0 size 0,0 origin 0,0 step 0,0 pic 'flowpic' caption '' colour 'Flow colour'",
        "Button 'ok' at 10,-11 n 0,0 size 0,0 origin 0,0 step 0,0 pic 'btn' caption '' colour 'Ok colour'",
        "Scrollbar 'scroll' at 12,13 n 14,0 size 0,0 origin 0,0 step 0,0 pic 'sb' caption '' colour ''",
        "Checkbox 'check box' at 15,16 n 0,0 size 0,0 origin 0,0 step 0,0 pic 'cb' caption '' colour 'Check colour'",
        "Combobox 'combo' at 17,18 n 0,0 size 0,0 origin 0,0 step 0,0 pic 'co' caption '' colour ''",
        "Area 'area' at 19,20 n 0,0 size 21,22 origin 0,0 step 0,0 pic '' caption '' colour 'Button text'",
        "Text 'label' at 23,24 n 0,0 size 25,26 origin 0,0 step 0,0 pic '' caption '' colour 'Label colour'",
    };
    EXPECT_EQ(described, expected);
    // The second template holds its own element only, so elements go to the template that is open
    // when they are read.
    ASSERT_EQ(list[1].elements.size(), 1u);
    EXPECT_EQ(list[1].elements[0].pictureName, "nine");
}

TEST_F(UITemplatesTest, CompositesAndSizes) {
    LoadAll();
    // Composite names are matched without regard to case; the file writes this one as nine.
    const TUIComposite* nine = FindComposite("NINE");
    ASSERT_NE(nine, nullptr);
    ASSERT_EQ(nine->pieces.size(), 9u);
    // Pieces keep their file order, so the last of the nine is the right bottom one. Its position
    // is stored relative to the origin: 110 - 100 = 10 and 212 - 200 = 12.
    const TComp& rb = nine->pieces[8];
    EXPECT_EQ(rb.x, 10);
    EXPECT_EQ(rb.y, 12);
    EXPECT_EQ(rb.fileName, "rb");
    EXPECT_EQ(rb.pieceName, "Right bottom");
    EXPECT_EQ(FindComposite("plain")->pieces[0].pieceName, "");
    EXPECT_TRUE(FindComposite("empty")->pieces.empty());

    const std::vector<TImageSize>& sizes = UITemplateState.imageSizes;
    // Twelve built blocks are not enough: the count includes the handwritten one, so a name
    // holding equals signs must not break its block.
    ASSERT_EQ(sizes.size(), 13u);
    EXPECT_EQ(sizes[0].name, "lt");
    EXPECT_EQ(sizes[0].width, 4);
    EXPECT_EQ(sizes[0].height, 5);
    // The value runs from the first "=", blanks round a number aside; the name of a block is taken as written.
    EXPECT_EQ(sizes[12].name, "l=t");
    EXPECT_EQ(sizes[12].width, 40);
}

TEST_F(UITemplatesTest, SizeValuesThatAreNoIntegersNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"name=a\r\nw=4\r\nh=5=x\r\n---\r\n", "Interface\\Amer\\edit\\sizes.txt, line 3: '5=x' is not a valid"},
        {"name=a\r\nw=0x10\r\n", "Interface\\Amer\\edit\\sizes.txt, line 2: '0x10' is not a valid"},
        {"name=a\r\nw=1\r\nh=2\r\n-\r\nname=b\r\n", "Interface\\Amer\\edit\\sizes.txt, line 6: '' is not a valid"},
    };
    for (const Case& c : cases) {
        pack.Put(SizesFile, c.text);
        try {
            LoadImageSizes();
            ADD_FAILURE() << c.text;
        } catch (const core::ConversionError& e) {
            // Only the beginning is compared, which leaves the wording after 'is not a valid'
            // free.
            EXPECT_TRUE(std::string(e.what()).starts_with(c.error)) << e.what();
        }
    }
    // A blank line closing the file is no block.
    pack.Put(SizesFile, "name=a\r\nw=1\r\nh=2\r\n-\r\n\r\n");
    LoadImageSizes();
    EXPECT_EQ(UITemplateState.imageSizes.size(), 1u);
}

TEST_F(UITemplatesTest, MeasuringWorksOutOriginSizeAndSteps) {
    LoadAll();
    struct Case {
        const char* name;
        const char* picture;
        int32_t nx, ny;
        bool nineSlice;
        int32_t originX, originY, width, height, stepX, stepY;
    };
    // Right and bottom pieces move out by the repeats beyond the first. For nine-slice the right
    // piece starts at 10 + 2 x 6 = 22 and ends at 25; the bottom one starts at 12 + 7 = 19 and
    // ends at 21. With one row the bottom piece stays at 12 and ends at 14. An empty or missing
    // composite leaves the origin at INT_MAX, the start value of the search for the smallest
    // offset.
    const Case cases[] = {
        // Middle pieces 3 x 6 across and 2 x 7 down, between corners of 4 and 3 across, 5 and 2 down.
        {"nine-slice", "nine", 3, 2, true, 0, 0, 25, 21, 6, 7},
        {"one row", "nine", 3, 1, true, 0, 0, 25, 14, 6, 7},
        // The right piece comes first and takes the step found so far, 0: it ends at 10 + 3; the middle one at
        // 4 + 3 x 6 = 22. Taken the other way round the right piece would end at 25.
        {"file order", "early", 3, 1, true, 4, 0, 18, 5, 6, 0},
        {"unnamed pieces: their bounding box", "plain", 5, 5, true, 2, 1, 11, 6, 0, 0},
        // Every piece named after the kind: none sets an edge.
        {"nine-slice flag clear", "nine", 3, 2, false, 0, 0, 0, 0, 0, 0},
        {"empty composite", "empty", 3, 2, true, INT_MAX, INT_MAX, 0, 0, 0, 0},
        {"missing composite", "none", 3, 2, true, INT_MAX, INT_MAX, 0, 0, 0, 0},
    };
    // For plain, the pieces lie at offsets (2, 3) and (10, 1) with sizes 5 x 4 and 3 x 3. The
    // smallest corner is (2, 1) and the largest (13, 7), which gives 11 x 6. The repeat counts of
    // 5 change nothing, since unnamed pieces set no step.
    for (const Case& c : cases) {
        const OElement e = Measured(c.picture, c.nx, c.ny, c.nineSlice);
        EXPECT_EQ(e.originX, c.originX) << c.name;
        EXPECT_EQ(e.originY, c.originY) << c.name;
        EXPECT_EQ(e.width, c.width) << c.name;
        EXPECT_EQ(e.height, c.height) << c.name;
        EXPECT_EQ(e.stepX, c.stepX) << c.name;
        EXPECT_EQ(e.stepY, c.stepY) << c.name;
    }
}

// Guards the overflow behaviour: edges must be added as wrapping 32-bit values, as wider
// arithmetic would give another width.
TEST_F(UITemplatesTest, MeasuringWrapsIn32Bits) {
    pack.Put(DialogFile, "");
    pack.Put(CompositeFile,
             fixtures::CompositeFileText(
                 {{"far", 0, 0, {{"w", 2147483600, 0, "Middle top"}, {"w", -2147483600, 0, "Left top"}}}}));
    // Both pieces use this one picture, so the left one ends at -2147483500. The wrapped edge of
    // the middle one lies 4 further right and decides the width.
    pack.Put(SizesFile, TemplateSizeBlock("w", 100, 1));
    LoadImageSizes();
    LoadUIComponents();
    const OElement e = Measured("far", 2, 0, true);
    // right = 2 x 100 + 2147483600 wraps to -2147483496, which lies 104 right of the left piece.
    EXPECT_EQ(e.originX, -2147483600);
    EXPECT_EQ(e.width, 104);
    EXPECT_EQ(e.stepX, 100);
}

TEST_F(UITemplatesTest, PiecesAreNamedForTheScreenWidth) {
    LoadAll();
    // The file says 1024_Foo. The leading 1024 is replaced by the screen width and the name is put
    // in lower case; the size, 8 x 9, is then found under 800_FOO regardless of case.
    const std::optional<TCompPiece> foo = GetCompPiece("screen", 0);
    ASSERT_TRUE(foo);
    EXPECT_EQ(foo->fileName, "800_foo");
    EXPECT_EQ(foo->pieceName, "Left top");
    EXPECT_EQ(foo->x, 1);
    EXPECT_EQ(foo->y, 2);
    EXPECT_EQ(foo->width, 8);
    EXPECT_EQ(foo->height, 9);
    // A picture without a size block still gives a piece, with size zero, so callers must not take
    // a returned piece as proof of a known size.
    const std::optional<TCompPiece> unlisted = GetCompPiece("screen", 1);
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->fileName, "unlisted");
    EXPECT_EQ(unlisted->width, 0);
    EXPECT_EQ(unlisted->height, 0);
    // The digits at the end of a name are left alone.
    EXPECT_EQ(GetCompPiece("screen", 2)->fileName, "a1024");
    EXPECT_FALSE(GetCompPiece("missing", 0));
    // The composite has three pieces, 0 to 2; an index past the last gives no piece, just as an
    // unknown composite does.
    EXPECT_FALSE(GetCompPiece("screen", 3));
}

TEST_F(UITemplatesTest, FindingAndCopyingElements) {
    LoadAll();
    // Starts with values a search could overwrite, so that both a failed and a successful one can
    // be seen in the record.
    OElement record;
    record.originX = 70;
    record.originY = 80;
    record.caption = "kept";
    const std::string before = DescribeElement(record);
    // Element names must match exactly, so OK does not find ok, whereas the template name may
    // differ in case. A search that finds nothing leaves the record untouched, and the caller gets
    // no other sign of it here.
    FindTemplateElement("Dlg", "OK", record);
    FindTemplateElement("Nope", "ok", record);
    EXPECT_EQ(DescribeElement(record), before) << "the element by exact name, a missing template";

    // A match replaces the caption, here with an empty one, but keeps the origin of the record:
    // 70,80 survives.
    FindTemplateElement("dLG", "ok", record);
    EXPECT_EQ(DescribeElement(record),
              "Button 'ok' at 10,-11 n 0,0 size 0,0 origin 70,80 step 0,0 pic 'btn' caption '' colour 'Ok colour'");

    OElement source = record;
    source.originX = 1;
    source.caption = "Yes";
    source.width = 9;
    OElement copy;
    copy.originY = 5;
    // The origin is not copied: the target keeps its own 0 and 5 although the source has 1 and 80.
    // Caption and size do come across.
    CopyOElement(source, copy);
    EXPECT_EQ(copy.originX, 0);
    EXPECT_EQ(copy.originY, 5);
    EXPECT_EQ(copy.caption, "Yes");
    EXPECT_EQ(copy.width, 9);
}

TEST_F(UITemplatesTest, SideFolderAndFilesFollowTheInterfaceIndex) {
    // From 1 on the three sides repeat, so the side follows from (index - 1) modulo 3: index 6
    // gives 2, which is Arab. Index 0 stands apart.
    const char* const sides[] = {"Alien", "Amer", "Rus", "Arab", "Amer", "Rus", "Arab", "Amer", "Rus", "Arab"};
    for (int32_t index = 0; index <= 9; ++index) {
        engine::InterfaceIndex = index;
        // Filled beforehand so that an index for which nothing is written would show up as x.
        std::string side = "x";
        GetInterfaceSide(side);
        EXPECT_EQ(side, sides[index]) << index;
    }
    engine::InterfaceIndex = 10;
    std::string side = "kept";
    // Index 10 is out of range and leaves the caller's text as it was, so the caller must set a
    // sensible value first.
    GetInterfaceSide(side);
    EXPECT_EQ(side, "kept");

    // Index 0 reads the "Alien" files and resets the applied look; other looks leave it.
    int resets = 0;
    platform::ScopedHook<AppliedLookResetHook> reset(&SetAppliedLookResetHook, [&] { ++resets; });
    fixtures::LookElement window;
    window.kind = "Frame";
    window.name = "window";
    window.picture = "m";
    pack.Put("Interface\\UIDlgAlien.txt", fixtures::TemplateFileText({{"MainMenu", {window}}}));
    // Index 4 shares the Amer file with index 1. An empty one loads without error, which lets the
    // last check tell a replaced list from one that was added to.
    pack.Put(DialogFile, "");
    engine::InterfaceIndex = 0;
    LoadUITemplates(UITemplateState.templates);
    EXPECT_EQ(resets, 1);
    ASSERT_NE(FindTemplate("mainmenu"), nullptr);
    engine::InterfaceIndex = 4;
    LoadUITemplates(UITemplateState.templates);
    // Still one: the load under index 4 did not call the hook.
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(UITemplateState.templates.empty());
}

TEST_F(UITemplatesTest, MissingFilesRaiseTheTextDriversErrorAndKeepTheOldLists) {
    LoadAll();
    // The lists are full at this point and only the files vanish, so a loader that cleared its
    // list before opening the file would be caught by the counts below.
    pack.files.clear();
    struct Case {
        std::function<void()> load;
        const char* name;
    };
    const Case cases[] = {
        {[] { LoadImageSizes(); }, SizesFile},
        {[] { LoadUITemplates(UITemplateState.templates); }, DialogFile},
        {[] { LoadUIComponents(); }, CompositeFile},
    };
    for (const Case& c : cases) {
        try {
            c.load();
            ADD_FAILURE() << c.name;
        } catch (const core::InOutError& e) {
            EXPECT_EQ(e.Code(), core::InOutAccessDenied);
            EXPECT_EQ(std::string(e.what()), std::string("Cannot open ") + c.name);
        }
    }
    // The same counts as after LoadAll: templates Dlg and Second, five composites and thirteen
    // sizes.
    EXPECT_EQ(UITemplateState.templates.size(), 2u);
    EXPECT_EQ(UITemplateState.composites.size(), 5u);
    EXPECT_EQ(UITemplateState.imageSizes.size(), 13u);
}

TEST_F(UITemplatesTest, ShortLinesGiveEmptyTextsAndBadNumbersAClearError) {
    struct Case {
        const char* dialog;
        const char* templateName;  // of the first template
        const char* element;       // the first element's name and picture, or the error
    };
    // Names and pictures are read leniently: a missing bracket, a lone quote or the end of the
    // file gives an empty text or what can be read. Number lines are strict and need exactly the
    // expected count of integers, so '3 4 5' fails for a width and height.
    const Case cases[] = {
        {"[TEMPLATE]\r\n[Frame]\r\n1 2\r\n\"\r\n", "", "'' pic ''"},
        {"[TEMPLATE\r\n[Frame x]\r\n1 2\r\n\r\n", "", "'x' pic ''"},
        {"[TEMPLATE A]\r\n[Frame ]\r\n1 2\r\n\"\"\r\n", "A", "'' pic ''"},
        {"[TEMPLATE A]\r\n[Frame x]\r\n1 2\r\n", "A", "'x' pic ''"},
        {"[TEMPLATE A]\r\n[Frame x]\r\n1\r\n\"p\"\r\n", "",
         "Interface\\UIDlgAmer.txt, line 3: expected x and y of element \"x\""},
        {"[TEMPLATE A]\r\n[Area x]\r\n1 2\r\n3 4 5\r\n", "",
         "Interface\\UIDlgAmer.txt, line 4: expected width and height of element \"x\""},
        {"[TEMPLATE A]\r\n[Scrollbar x]\r\n1 2\r\nmany\r\n", "",
         "Interface\\UIDlgAmer.txt, line 4: expected nx of element \"x\""},
        {"[TEMPLATE A]\r\n[Text x]\r\n1 2\r\n", "", "Interface\\UIDlgAmer.txt, line 4: expected width and height"},
    };
    for (const Case& c : cases) {
        pack.Put(DialogFile, c.dialog);
        // A fresh list for each case, so that nothing read from an earlier text can satisfy the
        // checks.
        TUITemplateList list;
        const std::string error = TemplateErrorOf([&] { LoadUITemplates(list); });
        // In the error cases the element column holds the beginning of the message, and there is
        // no list to look at.
        if (error != "(no error)") {
            EXPECT_TRUE(error.starts_with(c.element)) << c.dialog << ": " << error;
            continue;
        }
        ASSERT_FALSE(list.empty()) << c.dialog;
        EXPECT_EQ(list[0].name, c.templateName) << c.dialog;
        ASSERT_FALSE(list[0].elements.empty()) << c.dialog;
        const OElement& e = list[0].elements[0];
        EXPECT_EQ("'" + e.elementName + "' pic '" + e.pictureName + "'", c.element) << c.dialog;
    }

    // The blank third line is the one skipped after the origin. The item's x is 3 - 1 = 2, and the
    // file may end without a piece name or a closing [end].
    pack.Put(CompositeFile, "[dialog]\r\n1 2\r\n\r\n[item]\r\n\"\r\n3 4\r\n");
    LoadUIComponents();
    ASSERT_EQ(UITemplateState.composites.size(), 1u);
    EXPECT_EQ(UITemplateState.composites[0].name, "");
    EXPECT_EQ(UITemplateState.composites[0].pieces[0].fileName, "");
    EXPECT_EQ(UITemplateState.composites[0].pieces[0].x, 2);
    pack.Put(CompositeFile, "[dialog c]\r\n1 2 3\r\n");
    EXPECT_EQ(TemplateErrorOf(LoadUIComponents),
              "Interface\\UICompAmer.txt, line 2: expected the origin of composite \"c\"");
}

// Every cut of the three valid files reads or raises an error; none reads outside its lines.
TEST_F(UITemplatesTest, EveryCutOfTheFilesReadsOrFailsCleanly) {
    const std::string files[][2] = {
        {DialogFile, EveryKindDialog}, {CompositeFile, Composites}, {SizesFile, PieceSizes()}};
    for (const auto& [name, text] : files) {
        // Runs from the empty text up to and including the full length, so cuts fall inside
        // numbers, quotes, brackets and line ends.
        for (size_t cut = 0; cut <= text.size(); ++cut) {
            pack.Put(name, std::string_view(text).substr(0, cut));
            // Only platform::Error counts as an orderly failure; another exception type ends the
            // test as failed.
            try {
                if (name == DialogFile) LoadUITemplates(UITemplateState.templates);
                if (name == CompositeFile) LoadUIComponents();
                if (name == SizesFile) LoadImageSizes();
            } catch (const platform::Error&) {
            }
        }
    }
    // The last cut is the whole file again.
    EXPECT_EQ(UITemplateState.templates.size(), 2u);
    EXPECT_EQ(UITemplateState.composites.size(), 5u);
    EXPECT_EQ(UITemplateState.imageSizes.size(), 13u);
}

TEST_F(UITemplatesTest, TheColourNamesOfTextElementsForTheFontSurvey) {
    // Nothing is loaded first: the survey gets the names from the dialog file on its own. Kinds
    // without a colour line add none, and the Area's built-in 'Button text' is not listed either.
    pack.Put(DialogFile, EveryKindDialog);
    EXPECT_EQ(TemplateColourNames(),
              (std::vector<std::string>{"Flow colour", "Ok colour", "Check colour", "Label colour"}));
}

TEST_F(UITemplatesTest, DialogFramePicturesByLook) {
    struct Case {
        int32_t index;
        const char* folder;
    };
    // The index is passed as an argument, so these cases work although InterfaceIndex stays at 1.
    // Index 0 uses no folder, and 5 and 7 fall to the same sides as 2 and 1.
    const Case cases[] = {{0, ""}, {5, "Rus\\"}, {7, "Amer\\"}, {3, "Arab\\"}, {1, "Amer\\"}};
    // Before the first load there are no surfaces, so callers must be ready for null pointers.
    const TDialogFrameSurfaces none = DialogFrameSurfaces();
    EXPECT_EQ(none.corners, nullptr);
    engine::TSurf* firstCorners = nullptr;
    for (const Case& c : cases) {
        LoadDialogFrameImages(c.index);
        const TDialogFrameSurfaces s = DialogFrameSurfaces();
        ASSERT_NE(s.corners, nullptr);
        // Remembers the surface of the first round: later looks must change the picture file on
        // the same object, so a pointer held elsewhere stays usable across a change of look.
        if (!firstCorners) firstCorners = s.corners;
        EXPECT_EQ(s.corners, firstCorners) << "made once";
        const std::string folder = c.folder;
        EXPECT_EQ(s.corners->imageFileName, folder + "Dialogs\\Corners.tga") << c.index;
        EXPECT_EQ(s.horizontal->imageFileName, folder + "Dialogs\\Horizontal.tga") << c.index;
        EXPECT_EQ(s.vertical->imageFileName, folder + "Dialogs\\Vertical.tga") << c.index;
        EXPECT_EQ(s.texture->imageFileName, folder + "Dialogs\\Texture.tga") << c.index;
        for (engine::TSurf* surface : {s.corners, s.horizontal, s.vertical, s.texture})
            EXPECT_EQ(surface->colorKey, 255);
    }
    // The surface name carries no folder and is the same for each look; only the image file name
    // changes.
    EXPECT_EQ(DialogFrameSurfaces().texture->name, "DFrameTexture");
    // Freed with the display's surfaces: made again at the next load.
    engine::FreeGlobalSurfaces();
    // Freeing the global surfaces must also clear the pointers handed out here, or the next load
    // would write to freed objects.
    EXPECT_EQ(DialogFrameSurfaces().corners, nullptr);
    LoadDialogFrameImages(2);
    EXPECT_EQ(DialogFrameSurfaces().corners->imageFileName, "Rus\\Dialogs\\Corners.tga");
}

}  // namespace
}  // namespace shell
