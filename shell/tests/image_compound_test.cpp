// The list box, the combo box and the edit on a 320 x 200 back surface with the test look and a font of known
// widths: selection and scrolling of the list, the combo's drop form, the edit's refusals, caret and notifications.
#include "shell/image_compound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font_list.h"
#include "engine/surf.h"
#include "platform/event_script.h"
#include "shell/element_pictures.h"
#include "shell/floating_hint.h"
#include "shell/message_loop.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/widget_look.h"

namespace shell {
// Named apart: the test sources are compiled in batches.
namespace image_compound_test {
namespace {

constexpr int32_t ScreenW = 320;
// Two list positions depend on this: a list opened at y 60 stays on the screen, while one that
// would start at y 190 has to open upwards.
constexpr int32_t ScreenH = 200;
constexpr int32_t Ground = 0x204020;
constexpr int32_t FontHeight = 6;
// Kept apart from the table below because Shown and the selection colour check compare against it
// too.
constexpr int32_t ListBack = 0x0000F8;

struct NamedColour {
    const char* name;
    int32_t colour;
};
// The list works out the name "List back" from its template's "List text", so the two entries
// belong together and renaming one alone breaks the selection colour.
constexpr NamedColour Colours[] = {{"List text", 0xF8F8F8}, {"List back", ListBack}, {"ToolTip text", 0x000000}};

// The defaults let a picture element stop after its picture name, since its size comes from the
// picture. A text element has no picture and passes "" there, followed by its colour and the area
// it may fill.
fixtures::LookElement Element(const char* kind, const char* name, int32_t x, int32_t y, const char* picture,
                              const char* colour = "", int32_t width = 0, int32_t height = 0, int32_t nx = 0) {
    fixtures::LookElement e;
    e.kind = kind;
    e.name = name;
    e.x = x;
    e.y = y;
    e.picture = picture;
    e.colour = colour;
    e.width = width;
    e.height = height;
    e.nx = nx;
    return e;
}

// The list "listbox:window": a 50 x 40 window at (20, 30), rows of 8 in a 46 x 32 strings area at (2, 2) (four
// rows), and a scroll bar of 4-pixel tiles between arrows of 7 and 8. The combo "Combo:box": a 40 x 10 box, a
// 10 x 10 drop button. The edit "Edit:field": a 50 x 24 frame, its text in 40 x 20 at (2, 2).
fixtures::WidgetLook CompoundLook() {
    // The pictures are solid so that one pixel is enough to tell which of them was drawn there;
    // Shown turns the pixel back into the picture's name.
    fixtures::WidgetLook look = fixtures::WidgetLook::Standard();
    look.SolidPicture("lwin", 50, 40);
    look.ScrollBarPictures("lbar", 10, 7, 10, 8, 10, 5, 10, 4);
    look.Template("listbox").elements = {Element("Frame", "window", 20, 30, "lwin"),
                                         Element("Text", "strings", 2, 2, "", "List text", 46, 32),
                                         Element("Scrollbar", "scroll", 0, 0, "lbar", "", 0, 0, 1)};
    look.SolidPicture("cbox", 40, 10);
    // The template names just "cbox". The drop button's two pictures are reached through names
    // that extend it, " db" at rest and " db click" while pressed, so both must be in the look
    // under these spellings.
    look.SolidPicture("cbox db", 10, 10);
    look.SolidPicture("cbox db click", 10, 10);
    look.Template("Combo").elements = {Element("Combobox", "box", 0, 0, "cbox"),
                                       Element("Text", "caption", 2, 1, "", "List text", 36, 8)};
    look.SolidPicture("efld", 50, 24);
    look.Template("Edit").elements = {Element("Frame", "field", 0, 0, "efld"),
                                      Element("Text", "caption", 2, 2, "", "List text", 40, 20)};
    return look;
}

// Gives each test a window-mode display, a desktop and one shown form that covers the screen.
// Controls are made as children of that form, driven either through queued events (Play) or
// directly (Key), and checked by their fields or by pixels of the back surface.
class ImageCompoundTest : public ShellDisplayTest {
protected:
    // The order matters: the colour, font and look files go into the pack before the loaders run,
    // and the desktop must exist before the form is created as its child. The base fixture comes
    // first because the pack, windows and clock used here belong to it.
    void SetUp() override {
        ShellDisplayTest::SetUp();
        DisplaySwitches.windowMode = true;
        engine::DisplayState.screenWidth = ScreenW;
        engine::DisplayState.screenHeight = ScreenH;
        engine::InterfaceIndex = 1;
        std::vector<fixtures::LookColour> colours;
        for (const NamedColour& c : Colours) colours.push_back({c.name, c.colour});
        pack_.Put(std::string(UIColorsFileName), fixtures::ColourFileText(colours, "w"));
        // Letters 4 wide, the blank 2, the underscore 3.
        std::vector<fixtures::FontGlyph> glyphs = fixtures::BlockLetterGlyphs(FontHeight);
        // The edit's width rule measures the text with "__" behind it, so this glyph counts
        // towards the limit: eleven letters of 4 and two underscores of 3 make 44 + 6 = 50,
        // exactly the frame's width.
        glyphs.push_back(fixtures::OwnGlyph(u'_', std::vector<std::string>(FontHeight, "###")));
        pack_.files["fonts\\w"] = fixtures::FontFile("w", FontHeight, glyphs);
        engine::SetFontList({"w"});
        LoadUIColors();
        look.PutInto(pack_);
        LoadImageSizes();
        LoadUITemplates(UITemplateState.templates);
        LoadUIComponents();
        InitDisplay(nullptr, nullptr);
        // With no spacing, a text is as wide as the sum of its glyphs, which the expected
        // positions below rely on: "ab" is 8 and "aaaa bbbb" is 16 + 2 + 16 = 34.
        engine::LetterSpacing = 0;
        Pump();
        form = TDXControl::Create<TDXForm>(WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Form");
        form->backgroundColor = Ground;
        form->Show();
    }
    // Controls a test left alive go with the desktop, before the tables and fonts they were made
    // from are cleared. Those tables are global, so without the resets the next test would start
    // with this one's templates and pictures.
    void TearDown() override {
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        ElementPictureRegistry.clear();
        ResetUITemplates();
        ResetUITables();
        engine::EndFontUnit();
        ShellDisplayTest::TearDown();
    }

    // Takes messages off the queue until it is empty. A quit message ends the loop early and
    // leaves what is behind it queued.
    void Pump() {
        platform::Message m;
        while (windows_.PeekMessage(m, true)) {
            if (m.kind == platform::MsgQuit) return;
            windows_.DispatchMessage(m);
        }
    }
    // Each event is handled completely before the next is fed, so a release meets the state its
    // press has left, such as a focus that moved. Painting happens once, after the last event; a
    // look in between needs a separate Play.
    void Play(const std::string& script) {
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "test")) {
            windows_.Feed(e.event);
            Pump();
        }
        PaintAll();
    }
    // Invalidating the whole desktop first makes the picture independent of which controls marked
    // themselves as changed.
    void PaintAll() {
        WidgetState.desktop->Invalidate();
        WidgetState.desktop->Paint();
    }
    // Screen coordinates, which must lie within the 320 x 200 surface. The index takes a row as
    // ScreenW pixels: (62, 41) is element 41 x 320 + 62 = 13182.
    uint16_t At(int32_t x, int32_t y) {
        return Pixels(*engine::DisplayState.back->surface)[static_cast<size_t>(y * ScreenW + x)];
    }
    // Colours are compared after Px has converted them to the surface's 16-bit format, so the same
    // names come out in both formats. The first match wins, which means two colours that fall onto
    // one 16-bit value cannot be told apart. An unknown pixel comes back as four hex digits,
    // readable in a failed expectation.
    std::string Shown(int32_t x, int32_t y) {
        const uint16_t pixel = At(x, y);
        if (pixel == Px(Ground)) return "ground";
        if (pixel == Px(ListBack)) return "list back";
        for (const auto& [picture, word] : look.colours)
            if (pixel == Px(look.RgbOf(picture))) return picture;
        char text[16];
        std::snprintf(text, sizeof text, "%04x", pixel);
        return text;
    }
    // Hands the event straight to the control, past the window queue and the focus routing. The
    // result is the control's own answer: true when it took the key, false when the key is left
    // for others.
    static bool Key(TDXControl* control, int32_t key, uint8_t kind = EventKeyDown) {
        TDXEvent event;
        event.kind = kind;
        event.key = key;
        return control->HandleEvent(event);
    }

    // The handler is set before the items are selected, so a list made with items already has a 0
    // in "changes", while an empty one has nothing there. Position and size are passed as 0 and
    // come from the template.
    TDXImageListBox* List(const std::vector<std::u16string>& items) {
        auto* list = TDXControl::Create<TDXImageListBox>(form, 0, 0, 0, 0, "listbox:window|k");
        list->onChange = [this](TDXImageListBox* l) { changes.push_back(l->selection); };
        list->items = items;
        list->UpdateSelection();
        return list;
    }

    // Must stay the look that SetUp put into the pack, because Shown asks it for the colours of
    // the drawn pictures.
    fixtures::WidgetLook look = CompoundLook();
    TDXForm* form = nullptr;
    std::vector<int32_t> changes;
};

// Items differ in the last letter alone, "Itema" for index 0, "Iteme" for index 4, so a row's text
// tells which item it shows. Counts up to 26 stay within the letters.
std::vector<std::u16string> Numbered(int count) {
    std::vector<std::u16string> items;
    for (int n = 0; n < count; ++n) items.push_back(u"Item" + std::u16string(1, static_cast<char16_t>(u'a' + n)));
    return items;
}

// --- List box ---

TEST_P(ImageCompoundTest, TheListStretchesItsBarAndBuildsARowPerLineOfTheStrings) {
    // An empty list is enough here: the rows are made from the height of the strings area, 32 / 8
    // = 4, and not from the number of items.
    TDXImageListBox* list = List({});
    EXPECT_EQ(list->left, 20);
    EXPECT_EQ(list->top, 30);
    EXPECT_EQ(list->rowHeight, FontHeight + 2);
    EXPECT_EQ(list->rowCount, 4);
    ASSERT_EQ(list->rows.size(), 4u);
    EXPECT_EQ(list->rows[3]->top, 2 + 3 * 8);
    // The bar stands at the right edge of the 50-pixel window, outside it, so the list is wider
    // than its window picture.
    EXPECT_EQ(list->scrollBar->left, 50);
    EXPECT_EQ(list->width, 50 + list->scrollBar->width);
    // The bar grows past the window's 40 pixels and the list takes its length.
    EXPECT_GE(list->scrollBar->height, 40);
    EXPECT_EQ(list->height, list->scrollBar->height);
    // "List text" less its last five characters, + " back".
    EXPECT_EQ(list->selectionColour, ListBack);
}

// Traces the reports: the empty list stays at -1 and reports nothing, filling it gives 0, the
// direct move gives 2, Clear gives -1 and refilling gives 0 again. A change to "selection" or
// "items" made from outside takes effect with UpdateSelection, whereas Clear reports by itself.
TEST_P(ImageCompoundTest, TheSelectionIsNoneOnlyForAnEmptyList) {
    TDXImageListBox* list = List({});
    EXPECT_EQ(list->selection, -1);
    EXPECT_EQ(list->GetSelectedText(), "");
    EXPECT_TRUE(changes.empty());
    list->items = Numbered(3);
    list->UpdateSelection();
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(changes, std::vector<int32_t>({0}));
    list->selection = 2;
    list->UpdateSelection();
    list->Clear();
    EXPECT_EQ(list->selection, -1);
    list->items = Numbered(5);
    list->UpdateSelection();
    EXPECT_EQ(changes, std::vector<int32_t>({0, 2, -1, 0}));
    EXPECT_EQ(list->GetSelectedText(), "Itema");
}

TEST_P(ImageCompoundTest, KeysMoveTheSelectionWithinTheItems) {
    struct Case {
        int32_t from;
        int32_t key;
        int32_t selection;
        int32_t topLine;
    };
    // Ten items, four rows.
    const Case cases[] = {
        {0, platform::VkUp, 0, 0},    {0, platform::VkDown, 1, 0}, {3, platform::VkDown, 4, 1},
        {0, platform::VkNext, 3, 0},  {8, platform::VkNext, 9, 6}, {9, platform::VkNext, 9, 6},
        {2, platform::VkPrior, 0, 0}, {0, platform::VkEnd, 9, 6},  {9, platform::VkHome, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        TDXImageListBox* list = List(Numbered(10));
        TDXControl::SetFocus(list);
        list->selection = c.from;
        // The top line starts at 0 even where the selection is past the fourth row;
        // UpdateSelection has to scroll it into view before the key arrives.
        list->topLine = 0;
        list->UpdateSelection();
        // The moves are left for the form too.
        EXPECT_FALSE(Key(list, c.key));
        EXPECT_EQ(list->selection, c.selection);
        EXPECT_EQ(list->topLine, c.topLine);
        EXPECT_EQ(list->scrollBar->position, c.topLine);
        list->Destroy();
    }
}

// Both "beta" and "Bravo" begin with a b, and the earlier one is taken although the key is a
// capital. A letter without an item leaves the selection alone and the key untaken, so the form
// can still use it.
TEST_P(ImageCompoundTest, TypeAheadTakesTheFirstItemWhoseFirstLetterMatchesInEitherCase) {
    TDXImageListBox* list = List({u"Alpha", u"beta", u"Bravo"});
    TDXControl::SetFocus(list);
    EXPECT_FALSE(Key(list, 'B'));  // off
    EXPECT_EQ(list->selection, 0);
    list->typeAhead = true;
    EXPECT_TRUE(Key(list, 'B'));
    EXPECT_EQ(list->selection, 1);
    EXPECT_TRUE(Key(list, 'a'));
    EXPECT_EQ(list->selection, 0);
    EXPECT_FALSE(Key(list, 'Z'));
    EXPECT_EQ(list->selection, 0);
    // Keys reach only the focused list.
    TDXControl::SetFocus(nullptr);
    EXPECT_FALSE(Key(list, 'B'));
    EXPECT_EQ(list->selection, 0);
}

// The row is (y - 32) / 8 rounded down: 41 gives 1 and 57 gives 25 / 8 = 3. A press on the edge
// above the rows counts for the first row. The cases alternate between row 0 and others so that
// each press has to change the selection.
TEST_P(ImageCompoundTest, APressSelectsTheRowUnderThePointerAndChoosesOnRelease) {
    TDXImageListBox* list = List(Numbered(6));
    int chosen = 0;
    list->onChoose = [&](TDXImageListBox*) { ++chosen; };
    // Rows start at y 32 on the screen, 8 high; the list's own top edge (y 30, 31) lies just above them.
    struct Case {
        int32_t y;
        int32_t selection;
    };
    const Case cases[] = {{41, 1}, {30, 0}, {57, 3}, {33, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Play("0 down left 25 " + std::to_string(c.y) + "\n0 up left 25 " + std::to_string(c.y) + "\n");
        EXPECT_EQ(list->selection, c.selection);
        EXPECT_EQ(WidgetState.focus, list);
        EXPECT_EQ(WidgetState.hover, nullptr);
    }
    EXPECT_EQ(chosen, 4);
}

// The three rows cover y 32..39, 40..47 and 48..55, and the sample points lie one pixel inside
// each.
TEST_P(ImageCompoundTest, TheSelectedRowIsDrawnInTheBackColourAndRowsPastTheItemsKeepTheirTexts) {
    TDXImageListBox* list = List({u"ab", u"cd", u"ef"});
    list->selection = 1;
    list->UpdateSelection();
    PaintAll();
    // x 62 lies right of the texts, inside the rows.
    EXPECT_EQ(Shown(62, 33), "lwin");
    EXPECT_EQ(Shown(62, 41), "list back");
    EXPECT_EQ(Shown(62, 49), "lwin");
    EXPECT_EQ(list->rows[2]->text, "ef");
    list->items.pop_back();
    list->UpdateSelection();
    PaintAll();
    // With two items left, row 2 still holds the old text. A row's text therefore does not show
    // that an item stands behind it; the number of items does.
    EXPECT_EQ(list->rows[2]->text, "ef");
    list->Clear();
    for (TDXImageText* row : list->rows) EXPECT_EQ(row->text, "");
}

// A code that begins with # goes together with the blank after it, while braces go and their
// content stays: "{7} #60 Save" loses the braces, then "#60 ", and becomes "7 Save".
TEST_P(ImageCompoundTest, TheSelectedTextDropsItsCodesAndBraces) {
    struct Case {
        const char16_t* item;
        const char* text;
    };
    const Case cases[] = {
        {u"#20 Name", "Name"}, {u"{7} #60 Save", "7 Save"}, {u"#C255 Red", "Red"}, {u"Plain", "Plain"}};
    for (const Case& c : cases) {
        TDXImageListBox* list = List({c.item});
        EXPECT_EQ(list->GetSelectedText(), c.text);
        list->Destroy();
    }
}

// Ten items less four rows leave 6 as the highest top line. Moving the bar changes the top line
// directly, without UpdateSelection, and the first row then shows item 4.
TEST_P(ImageCompoundTest, TheScrollBarMovesTheTopLine) {
    TDXImageListBox* list = List(Numbered(10));
    EXPECT_EQ(list->scrollBar->maximum, 6);
    list->scrollBar->SetPosition(4);
    EXPECT_EQ(list->topLine, 4);
    PaintAll();
    EXPECT_EQ(list->rows[0]->text, "Iteme");
}

// --- Combo box ---

class ImageComboTest : public ImageCompoundTest {
protected:
    // The handler is already in place when SetText runs, yet "chosen" stays empty: setting the
    // text from code is no choice and is not reported.
    TDXImageComboBox* Combo(int32_t x, int32_t y) {
        auto* combo = TDXControl::Create<TDXImageComboBox>(form, x, y, 0, 0, "Combo:box|k");
        combo->listBox->items = {u"one", u"two", u"three"};
        combo->listBox->UpdateSelection();
        combo->onChange = [this](TDXImageComboBox* c) { chosen.push_back(c->text); };
        combo->SetText("one");
        return combo;
    }
    std::vector<std::string> chosen;
};

TEST_P(ImageComboTest, TheBoxOpensItsListBelowOrAboveNearTheBottom) {
    struct Case {
        int32_t y;
        int32_t listTop;
    };
    // The list's height follows from its stretched scroll bar, so it is measured on a combo made
    // for that purpose instead of being written down.
    TDXImageComboBox* probe = Combo(0, 0);
    const int32_t listHeight = probe->listBox->height;
    probe->Destroy();
    // At y 50 the list starts under the box, 50 + 10 = 60. At 180 it would start at 190 and, being
    // at least 40 high, run past the bottom at 200, so it ends at the box's top edge instead.
    const Case cases[] = {{50, 60}, {180, 180 - listHeight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        TDXImageComboBox* combo = Combo(100, c.y);
        EXPECT_EQ(combo->width, 50);
        EXPECT_EQ(combo->height, 10);
        Play("0 down left 105 " + std::to_string(c.y + 5) + "\n0 up left 105 " + std::to_string(c.y + 5) + "\n");
        ASSERT_TRUE(combo->DropForm()->visible);
        EXPECT_EQ(WidgetState.activeForm, combo->DropForm());
        EXPECT_EQ(combo->listBox->left, 100);
        EXPECT_EQ(combo->listBox->top, c.listTop);
        // The list is drawn over the form.
        EXPECT_EQ(Shown(130, c.listTop + 1), "lwin");
        combo->Destroy();
    }
}

// A form that moves after its boxes were made (one centred as it shows) takes them along; their lists open under them.
TEST_P(ImageComboTest, TheListOpensUnderTheBoxAfterItsFormMoved) {
    // The box is made at (10, 20) and the form moves by (90, 30), which puts the box at (100, 50)
    // on the screen. A list placed by the position at creation would open at the old spot.
    TDXImageComboBox* combo = Combo(10, 20);
    const int32_t formLeft = form->left, formTop = form->top;
    form->SetBounds(formLeft + 90, formTop + 30, form->width, form->height);
    Play("0 click left " + std::to_string(combo->ScreenLeft() + 5) + " " + std::to_string(combo->ScreenTop() + 5) +
         "\n");
    ASSERT_TRUE(combo->DropForm()->visible);
    EXPECT_EQ(combo->listBox->left, combo->ScreenLeft());
    EXPECT_EQ(combo->listBox->top, combo->ScreenTop() + combo->height);
    combo->Destroy();
    form->SetBounds(formLeft, formTop, form->width, form->height);
}

// Opening the list moves the active form to the drop form, so choosing has to undo that as well as
// store the text and the index. The single entry in "chosen" shows that following the pointer
// reports nothing.
TEST_P(ImageComboTest, ChoosingAnItemSetsTheTextClosesTheListAndGivesTheFocusBack) {
    TDXImageComboBox* combo = Combo(100, 50);
    Play("0 click left 105 55\n");
    ASSERT_TRUE(combo->DropForm()->visible);
    // Rows from y 62, 8 high: the third at 78.. 85. Hot-track follows the pointer.
    Play("0 move 110 80\n");
    EXPECT_EQ(combo->listBox->selection, 2);
    Play("0 click left 110 80\n");
    EXPECT_FALSE(combo->DropForm()->visible);
    EXPECT_EQ(combo->text, "three");
    EXPECT_EQ(combo->chosenIndex, 2);
    EXPECT_EQ(chosen, std::vector<std::string>({"three"}));
    EXPECT_EQ(WidgetState.focus, combo);
    EXPECT_EQ(WidgetState.activeForm, form);
}

// The pointer has already moved the list's selection to the third item when the press comes.
// Closing without a choice must not carry that selection over into the text.
TEST_P(ImageComboTest, APressOutsideTheListClosesItWithTheTextKept) {
    TDXImageComboBox* combo = Combo(100, 50);
    Play("0 click left 105 55\n0 move 110 80\n");
    Play("0 down left 300 10\n0 up left 300 10\n");
    EXPECT_FALSE(combo->DropForm()->visible);
    EXPECT_EQ(combo->text, "one");
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(WidgetState.focus, combo);
}

// The button takes x 140..149, to the right of the 40-pixel box. Press and release are played
// separately so that the pressed picture can be seen while the list is still closed.
TEST_P(ImageComboTest, TheDropButtonShowsItsPressAndOpensOnRelease) {
    TDXImageComboBox* combo = Combo(100, 50);
    Play("0 down left 145 55\n");
    EXPECT_EQ(Shown(145, 55), "cbox db click");
    EXPECT_FALSE(combo->DropForm()->visible);
    Play("0 up left 145 55\n");
    EXPECT_EQ(Shown(145, 55), "cbox db");
    EXPECT_TRUE(combo->DropForm()->visible);
}

TEST_P(ImageComboTest, DisabledItShowsNoDropButtonAndIgnoresPresses) {
    TDXImageComboBox* combo = Combo(100, 50);
    combo->SetDisabled(true);
    Play("0 click left 105 55\n0 click left 145 55\n");
    // The form's own colour at this point means that the button is not drawn at all, rather than
    // drawn in another picture.
    EXPECT_EQ(Shown(145, 55), "ground");
    EXPECT_FALSE(combo->DropForm()->visible);
    combo->SetDisabled(false);
    PaintAll();
    EXPECT_EQ(Shown(145, 55), "cbox db");
}

// The hint control exists as soon as the pointer is over the combo but is not drawn until its
// delay has passed on the test's clock. The sample point lies one pixel inside its corner, and 710
// ms is just past the delay.
TEST_P(ImageComboTest, HoveringShowsTheHintAfter700Ms) {
    TDXImageComboBox* combo = Combo(100, 50);
    combo->hint = u"Pick";
    Play("0 move 110 55\n");
    TDXControl* hint = FloatingHint.Get();
    ASSERT_NE(hint, nullptr);
    const int32_t x = hint->ScreenLeft() + 1, y = hint->ScreenTop() + 1;
    PaintAll();
    EXPECT_NE(At(x, y), Px(HintBackColour));
    clock_.Advance(710);
    PaintAll();
    EXPECT_EQ(At(x, y), Px(HintBackColour));
}

TEST_P(ImageComboTest, HidingTheComboClosesItsListAndItsEndEndsTheForm) {
    TDXImageComboBox* combo = Combo(100, 50);
    Play("0 click left 105 55\n");
    ASSERT_TRUE(combo->DropForm()->visible);
    combo->Hide();
    EXPECT_FALSE(combo->DropForm()->visible);
    // A handle reads null once its control has ended, so it can be asked after the combo is gone,
    // where a plain pointer would dangle. It has to be taken while the combo can still name its
    // form.
    const ControlHandle<TDXDropForm> dropForm(combo->DropForm());
    combo->Destroy();
    EXPECT_EQ(dropForm.Get(), nullptr);
}

// The drop form can end before the combo does. The combo must then answer null for it, and both
// hiding and ending the combo have to cope with the form's absence.
TEST_P(ImageComboTest, TheDesktopEndingTheDropFormFirstLeavesTheComboSafe) {
    TDXImageComboBox* combo = Combo(100, 50);
    combo->DropForm()->Destroy();
    EXPECT_EQ(combo->DropForm(), nullptr);
    combo->Hide();
    combo->Destroy();
}

// --- Edit ---

class ImageEditTest : public ImageCompoundTest {
protected:
    // The record is cleared after SetText, so a test counts just the reports of its own actions.
    // The edit has had the focus and one tick by the time it is returned.
    TDXImageEdit* Edit(const std::string& text = "") {
        auto* edit = TDXControl::Create<TDXImageEdit>(form, 10, 10, 0, 0, "Edit:field|e");
        edit->onChange = [this](TDXImageEdit* e) { changes.push_back(e->text); };
        edit->SetText(text);
        changes.clear();
        TDXControl::SetFocus(edit);
        edit->Tick();
        return edit;
    }
    // Sends characters without the key presses that come before them on a real keyboard. The cast
    // keeps bytes above 127 positive; a signed char would arrive as a negative key.
    static void Type(TDXImageEdit* edit, const std::string& text) {
        for (char c : text) Key(edit, static_cast<unsigned char>(c), EventChar);
    }
    // Hides the base fixture's "changes": the edit tests record texts here, the list tests record
    // selections there.
    std::vector<std::string> changes;
};

// A limit of -1 means none. Setting a maximum length replaces the width rule, so twelve letters
// pass with 20 although they are too wide without it. The forbidden characters are a set, tested
// one by one.
TEST_P(ImageEditTest, TypedCharactersAreRefusedByTheRules) {
    struct Case {
        const char* what;
        const char* text;
        const char* forbidden;
        int32_t maxLength;
        char c;
        const char* after;
    };
    // The edit is 50 wide: ten letters + a letter + "__" measure 50, eleven + a letter 54.
    const Case cases[] = {
        {"forbidden", "ab", ".:", -1, ':', "ab"},
        {"allowed", "ab", ".:", -1, 'c', "abc"},
        {"fits exactly", "abcdefghij", "", -1, 'k', "abcdefghijk"},
        {"too wide", "abcdefghijk", "", -1, 'l', "abcdefghijk"},
        {"width not asked with a maximum length", "abcdefghijk", "", 20, 'l', "abcdefghijkl"},
        {"fourth of four", "abc", "", 4, 'd', "abcd"},
        {"fifth of four", "abcd", "", 4, 'e', "abcd"},
        {"blank at the start", "", "", -1, ' ', ""},
        {"blank after a blank", "ab ", "", -1, ' ', "ab "},
        {"blank after a letter", "ab", "", -1, ' ', "ab "},
        {"tab", "ab", "", -1, '\t', "ab"},
        {"carriage return", "ab", "", -1, '\r', "ab"},
        {"line feed", "ab", "", -1, '\n', "ab"},
        {"another control character", "ab", "", -1, '\x01', "ab"},
        {"delete character", "ab", "", -1, '\x7f', "ab"},
        {"grave accent", "ab", "", -1, '`', "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDXImageEdit* edit = Edit(c.text);
        edit->forbidden = c.forbidden;
        edit->maxLength = c.maxLength;
        Type(edit, std::string(1, c.c));
        EXPECT_EQ(edit->text, c.after);
        // A refused character must leave the caret where it was, or the next letter would go to
        // the wrong place.
        EXPECT_EQ(edit->caret, static_cast<int32_t>(std::string(c.after).size()));
        edit->Destroy();
    }
}

// The 40-pixel lines hold "aaaa bbbb" (34) and "cccc dddd"; with " m" the latter is 34 + 2 + 4 =
// 40 and still fits, so the d is accepted. The e makes it 44, which needs a third line, and is
// taken back where two are allowed. The maximum length is there to switch the width rule off,
// which would refuse a text this long.
TEST_P(ImageEditTest, ACharacterMakingTooManyLinesIsTakenBackAtOnce) {
    struct Case {
        int32_t maxLines;
        const char* after;
    };
    // "cccc dddde m" is 44 wide: the " m" for the cursor goes onto a third line.
    const Case cases[] = {{2, "aaaa bbbb cccc dddd"}, {3, "aaaa bbbb cccc dddde"}, {-1, "aaaa bbbb cccc dddde"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxLines);
        TDXImageEdit* edit = Edit("aaaa bbbb cccc ddd");
        edit->SetWordWrap(true);
        edit->maxLength = 100;
        edit->maxLines = c.maxLines;
        Type(edit, "de");
        EXPECT_EQ(edit->text, c.after);
        EXPECT_EQ(edit->caret, static_cast<int32_t>(std::string(c.after).size()));
        edit->Destroy();
    }
}

// Delete at caret 2 removes the c and reports at once, so the count becomes 1. Backspace then
// removes the b, but the count stays 1 until the tick. Backspace at the start and Delete at the
// end change nothing and report nothing. None of these keys is taken, so the form sees them too.
TEST_P(ImageEditTest, KeysMoveTheCaretDeleteReportsAtOnceBackspaceAtTheTick) {
    TDXImageEdit* edit = Edit("abcd");
    struct Step {
        int32_t key;
        uint8_t kind;
        const char* text;
        int32_t caret;
        size_t changes;
    };
    const Step steps[] = {
        {platform::VkHome, EventKeyDown, "abcd", 0, 0},
        {platform::VkRight, EventKeyDown, "abcd", 1, 0},
        {platform::VkEnd, EventKeyDown, "abcd", 4, 0},
        {platform::VkLeft, EventKeyDown, "abcd", 3, 0},
        {platform::VkLeft, EventKeyDown, "abcd", 2, 0},
        {platform::VkDelete, EventKeyDown, "abd", 2, 1},
        {8, EventChar, "ad", 1, 1},
        {platform::VkHome, EventKeyDown, "ad", 0, 1},
        {8, EventChar, "ad", 0, 1},
        {platform::VkEnd, EventKeyDown, "ad", 2, 1},
        {platform::VkDelete, EventKeyDown, "ad", 2, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " caret " << s.caret);
        EXPECT_FALSE(Key(edit, s.key, s.kind));
        EXPECT_EQ(edit->text, s.text);
        EXPECT_EQ(edit->caret, s.caret);
        EXPECT_EQ(changes.size(), s.changes);
    }
    clock_.Advance(1);
    edit->Tick();
    // The tick brings the one outstanding report, with the text as it stands by then.
    EXPECT_EQ(changes, std::vector<std::string>({"abd", "ad"}));
}

// Enter is recognised as a key press, Escape as character 27, so the two come in as different
// event kinds. Being taken, they do not go on to the form.
TEST_P(ImageEditTest, EnterAndEscapeCallTheirMethodsAndAreTaken) {
    TDXImageEdit* edit = Edit("ab");
    std::vector<std::string> calls;
    edit->onEnter = [&](TDXImageEdit*) { calls.push_back("enter"); };
    edit->onEscape = [&](TDXImageEdit*) { calls.push_back("escape"); };
    EXPECT_TRUE(Key(edit, platform::VkReturn));
    EXPECT_TRUE(Key(edit, 27, EventChar));
    EXPECT_EQ(calls, std::vector<std::string>({"enter", "escape"}));
    EXPECT_EQ(edit->text, "ab");
}

// The 60 steps cover 3000 ms with 30 letters, below the maximum of 100. Ticks are 50 ms apart and
// a gap must exceed 1000, so reports are at least 1050 apart, and no more than three fit between 0
// and 2950.
TEST_P(ImageEditTest, TypingIsReportedAtMostOncePerDelay) {
    TDXImageEdit* edit = Edit();
    edit->changeDelay = 1000;
    edit->maxLength = 100;
    std::vector<uint32_t> times;
    edit->onChange = [&](TDXImageEdit*) { times.push_back(platform::GetTickCount()); };
    // A letter every 100 ms for 3 s, the tick every 50 ms.
    for (int step = 0; step < 60; ++step) {
        if (step % 2 == 0) Type(edit, "a");
        edit->Tick();
        clock_.Advance(50);
    }
    ASSERT_FALSE(times.empty());
    EXPECT_LE(times.size(), 3u);
    for (size_t n = 1; n < times.size(); ++n) EXPECT_GT(times[n] - times[n - 1], 1000u);
    // Letters typed since the last report must not be lost: the first tick after the delay passes
    // on the complete text.
    clock_.Advance(1100);
    edit->Tick();
    EXPECT_EQ(edit->notifiedText, edit->text);
}

// The lines begin at characters 0, 10 and 20, the blanks between them being used up by the breaks.
// Caret 12 is two letters into the second line, 2 x 4 = 8 to the right; caret 20 belongs to the
// start of the third line, not to the end of the second.
TEST_P(ImageEditTest, TheCursorFollowsTheCaretOverWrappedLines) {
    // "aaaa bbbb" (34), "cccc dddd" (34) and "eeee m" on the 40-pixel lines; the text control at (2, 2), lines 7
    // apart.
    struct Case {
        int32_t caret;
        int32_t left;
        int32_t top;
    };
    const Case cases[] = {{24, 2 + 16, 2 + 14}, {12, 2 + 8, 2 + 7}, {20, 2, 2 + 14}, {3, 2 + 12, 2}};
    TDXImageEdit* edit = Edit("aaaa bbbb cccc dddd eeee");
    edit->SetWordWrap(true);
    edit->maxLines = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        edit->caret = c.caret;
        edit->Tick();
        EXPECT_EQ(edit->cursor->left, c.left);
        EXPECT_EQ(edit->cursor->top, c.top);
    }
}

// An empty text has no line to measure, yet the cursor must stand at the text's left edge, 2, on
// the first line. The last case is the comparison: one letter puts it 4 further right.
TEST_P(ImageEditTest, AnEmptyWrappedEditHasItsCursorWhereItsFirstLetterGoes) {
    // A chat line: Enter sends the text and empties the edit; the key's press also brings its character 13.
    struct Case {
        const char* what;
        const char* typed;
        bool backspaces;  // each typed letter taken back with Backspace
        bool enter;       // then Enter, as a key press and its character
        int32_t left;
    };
    const Case cases[] = {
        {"never typed", "", false, false, 2},
        {"emptied by Backspace", "ab", true, false, 2},
        {"emptied by Enter", "ab", false, true, 2},
        {"one letter", "a", false, false, 2 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDXImageEdit* edit = Edit();
        edit->SetWordWrap(true);
        edit->maxLength = 100;
        edit->maxLines = 3;
        // The handler changes the text while the edit is still handling the key, as a chat line
        // does, so the edit must not rely on the old text or caret afterwards.
        edit->onEnter = [](TDXImageEdit* e) { e->SetText(""); };
        Type(edit, c.typed);
        if (c.backspaces)
            for (size_t n = 0; n < std::string(c.typed).size(); ++n) Key(edit, 8, EventChar);
        if (c.enter) {
            EXPECT_TRUE(Key(edit, platform::VkReturn));
            // The edit is empty by now; character 13 must not go into it as a letter, which would
            // move the cursor.
            Key(edit, 13, EventChar);
        }
        edit->Tick();
        EXPECT_EQ(edit->text, c.backspaces || c.enter ? "" : c.typed);
        EXPECT_EQ(edit->cursor->left, c.left);
        EXPECT_EQ(edit->cursor->top, edit->textControl->top);
        edit->Destroy();
    }
}

// Steps of 201 ms each cross a change of the blink. Neighbouring states are compared with each
// other because it does not matter whether the cursor starts shown or hidden.
TEST_P(ImageEditTest, TheCursorBlinksWhileFocusedAndTheTextIsDrawn) {
    TDXImageEdit* edit = Edit();
    Play("0 click left 15 15\n");
    EXPECT_EQ(WidgetState.focus, edit);
    edit->maxLength = 10;
    Type(edit, "ab");
    std::vector<bool> shown;
    for (int n = 0; n < 4; ++n) {
        clock_.Advance(201);
        edit->Tick();
        shown.push_back(edit->cursor->visible);
    }
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[1], shown[2]);
    PaintAll();
    EXPECT_EQ(edit->textControl->text, "ab");
    EXPECT_EQ(edit->cursor->left, 2 + 8);
    TDXControl::SetFocus(nullptr);
    edit->Tick();
    EXPECT_FALSE(edit->cursor->visible);
    // Losing the focus also forgets the caret's place: the marker value stands for the end of the
    // text, whatever its length.
    EXPECT_EQ(edit->caret, EditCaretAtEnd);
}

// The parameter selects the 16-bit surface format, so each test runs once per format. A derived
// fixture is a suite of its own and needs its own line here, or its tests do not run.
INSTANTIATE_TEST_SUITE_P(Formats, ImageCompoundTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, ImageComboTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, ImageEditTest, ::testing::Values(false, true), fixtures::SurfFormatName);

}  // namespace
}  // namespace image_compound_test
}  // namespace shell
