// The skinned widgets on a 320 x 200 back surface, with the program's display and window on a fake clock and the
// test look, whose every state picture is one solid colour: which picture shows after the user's events, the
// widgets' names, sizes and group keys, the scroll bar's geometry and input, the coded text and the progress bar.
#include "shell/image_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/font_list.h"
#include "engine/sound_system.h"
#include "engine/surf.h"
#include "platform/event_script.h"
#include "shell/dx_widgets.h"
#include "shell/element_pictures.h"
#include "shell/image_scroll_bar.h"
#include "shell/plain_widgets.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "shell/window_procedure.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/widget_look.h"

namespace shell {
// Named apart: the test sources are compiled in batches.
namespace image_widgets_test {
namespace {

// At uses this width as the row stride of the back surface, and SetUp gives the same number to the
// display, so the two have to change together.
constexpr int32_t ScreenW = 320;
constexpr int32_t ScreenH = 200;
// Shown tests for this colour first, so it must not fall on the same 16-bit pixel as a picture's
// colour, or that picture would be reported as "ground".
constexpr int32_t Ground = 0x204020;
constexpr int32_t FontHeight = 6;
// The same value as the "Button text" entry below. The text line test takes its font by that name
// and sets this colour itself.
constexpr int32_t TextColour = 0xF8F800;

struct NamedColour {
    const char* name;
    int32_t colour;
};
// SetUp writes these into the colour file that LoadUIColors reads. Tests compare against the
// values, such as 0x00F8F8 for the label of a check box.
constexpr NamedColour Colours[] = {
    {"Label text", 0xF80000},  {"Label text hi-light", 0x00F800}, {"Label text outline", 0x800000},
    {"Button text", 0xF8F800}, {"CheckBox text", 0x00F8F8},
};

// Stands in as the widgets' parent, so a button's command arrives here. Ids are appended in order
// of arrival, which lets a test check how many clicks there were as well as whose they were.
class RecordingForm : public TDXForm {
public:
    void Command(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

// The test parameter selects the 16-bit surface format. Tests therefore compare pixels through Px,
// which converts a colour to the format in use, and not with fixed words.
class ImageWidgetsTest : public ShellDisplayTest {
protected:
    // Order matters here: the colour file, the font and the look go into the pack before the
    // loaders that need them, the display is made after the tables are filled, and the form comes
    // last because it needs the desktop as its parent.
    void SetUp() override {
        ShellDisplayTest::SetUp();
        DisplaySwitches.windowMode = true;
        engine::DisplayState.screenWidth = ScreenW;
        engine::DisplayState.screenHeight = ScreenH;
        engine::InterfaceIndex = 1;
        std::vector<fixtures::LookColour> colours;
        for (const NamedColour& c : Colours) colours.push_back({c.name, c.colour});
        // The colour file names the font "w", so the font file and the font list below have to use
        // that same name.
        pack_.Put(std::string(UIColorsFileName), fixtures::ColourFileText(colours, "w"));
        // Every letter a block of 4 x 6, the blank 2 wide.
        pack_.files["fonts\\w"] = fixtures::FontFile("w", FontHeight, fixtures::BlockLetterGlyphs(FontHeight));
        engine::SetFontList({"w"});
        LoadUIColors();
        look.PutInto(pack_);
        LoadImageSizes();
        LoadUITemplates(UITemplateState.templates);
        LoadUIComponents();
        InitDisplay(nullptr, nullptr);
        // Without extra spacing a block letter advances exactly 4 pixels. The widths expected
        // below count on it: "ab" is 8 wide and "Name" 16.
        engine::LetterSpacing = 0;
        // Empties the queue of whatever opening the window posted, so that a test starts with just
        // its own messages.
        Pump();
        // The form covers the whole surface from (0, 0). A pixel without a widget on it thus shows
        // Ground, and positions within the form equal screen positions.
        form = TDXControl::Create<RecordingForm>(WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Form");
        form->backgroundColor = Ground;
        form->Show();
    }
    // The widgets go first, while the tables and registries they were built from still exist. The
    // globals are reset afterwards, since the next test in the same process would inherit them,
    // and the base fixture closes last. The form dies with the desktop, so its pointer is stale
    // from here on.
    void TearDown() override {
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        ElementPictureRegistry.clear();
        ResetUITemplates();
        ResetUITables();
        engine::EndFontUnit();
        engine::LetterSpacing = 0;
        ShellDisplayTest::TearDown();
    }

    // Takes messages off the queue until none is left and dispatches them in order. A quit message
    // ends the loop at once and leaves any later ones queued.
    void Pump() {
        platform::Message m;
        while (windows_.PeekMessage(m, true)) {
            if (m.kind == platform::MsgQuit) return;
            windows_.DispatchMessage(m);
        }
    }
    // The user's events of a script, given at once, then a paint.
    void Play(const std::string& script) {
        // The queue is emptied after each event, so a widget has handled a move before the press
        // that follows it arrives. Painting happens once, after the whole script: states passed
        // through in the middle of a script are not drawn.
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "test")) {
            windows_.Feed(e.event);
            Pump();
        }
        PaintAll();
    }
    void PaintAll() {
        // Tests also change widget fields directly, which need not mark anything for redrawing.
        // Invalidating the desktop first makes the paint cover such changes too.
        WidgetState.desktop->Invalidate();
        WidgetState.desktop->Paint();
    }
    // Reads the surface row by row without a bounds check: x has to stay below 320 and y below
    // 200, as a larger x would silently read from the next row.
    uint16_t At(int32_t x, int32_t y) {
        return Pixels(*engine::DisplayState.back->surface)[static_cast<size_t>(y * ScreenW + x)];
    }
    // The solid picture whose colour the pixel has, "ground" for the form's, or the pixel in hex.
    std::string Shown(int32_t x, int32_t y) {
        const uint16_t pixel = At(x, y);
        if (pixel == Px(Ground)) return "ground";
        // The first picture with a matching pixel wins, so the look's colours must stay distinct
        // after conversion to 16 bits, where the low bits of each channel are lost.
        for (const auto& [picture, word] : look.colours)
            if (pixel == Px(look.RgbOf(picture))) return picture;
        // Four hex digits and the terminator fit easily. A pixel that belongs to no picture, such
        // as one of a caption, then shows its value in the failure message.
        char text[16];
        std::snprintf(text, sizeof text, "%04x", pixel);
        return text;
    }
    // The pixels of one row from x for `count`, each as the name of its picture, or of its colour.
    std::vector<std::string> Row(int32_t x, int32_t y, int32_t count) {
        std::vector<std::string> out;
        for (int32_t n = 0; n < count; ++n) out.push_back(Shown(x + n, y));
        return out;
    }

    template <class T>
    T* Make(const std::string& name) {
        // The widget starts at (0, 0) with no size, so any position or size a test finds
        // afterwards came from the element in the name or from one applied later. The form is its
        // parent and destroys it unless the test does so first.
        return TDXControl::Create<T>(form, 0, 0, 0, 0, name);
    }

    // Supplies the pictures for the pack and also the colours that Shown translates back into
    // picture names, so both come from the same table.
    fixtures::WidgetLook look = fixtures::WidgetLook::Standard();
    RecordingForm* form = nullptr;
};

// --- Names, groups and sizes ---

TEST(ImageWidgetNames, SplitAtTheFirstColonBarAndDollar) {
    struct Case {
        const char* name;
        bool buttonGrammar;
        TWidgetName parts;
    };
    // In the button grammar "a:b:c|d|e$f$g" is cut at the first colon, the first bar and the first
    // dollar, and later marks stay in the text: "a", "b:c", "d|e", "f$g". The frame grammar has no
    // caption: after the first bar all the rest is the key, dollars included. Without a colon a
    // button's text counts as the element, a frame's as the template name.
    const Case cases[] = {
        {"Options:|Cap$Sub", true, {"Options", "", "Cap", "Sub"}},
        {"Query:|Yes$3", true, {"Query", "", "Yes", "3"}},
        {"NoColon|Cap", true, {"", "NoColon", "Cap", ""}},
        {"a:b:c|d|e$f$g", true, {"a", "b:c", "d|e", "f$g"}},
        {"T:el$k", true, {"T", "el", "", "k"}},
        {"Speed:scroll|1", false, {"Speed", "scroll", "", "1"}},
        {"Alone", false, {"Alone", "", "", ""}},
        {"T:a:b", false, {"T", "a:b", "", ""}},
        {"T:a|b|c$d", false, {"T", "a", "", "b|c$d"}},
        {"Pic tree:|ImageVsc", false, {"Pic tree", "", "", "ImageVsc"}},
    };
    for (const Case& c : cases) {
        const TWidgetName got = c.buttonGrammar ? ParseButtonName(c.name) : ParseFrameName(c.name);
        EXPECT_EQ(got.templateName, c.parts.templateName) << c.name;
        EXPECT_EQ(got.element, c.parts.element) << c.name;
        EXPECT_EQ(got.caption, c.parts.caption) << c.name;
        EXPECT_EQ(got.key, c.parts.key) << c.name;
    }
}

// Makes each widget from its name alone. A name that has a template but no element gives a visible
// widget of size 0 that waits for its element, while a button with no template or with an unknown
// element is hidden and disabled.
TEST_P(ImageWidgetsTest, WidgetsBuildFromTheirNamesOrWaitForTheirElement) {
    struct Case {
        const char* name;
        const char* kind;
        bool visible, enabled;
        int32_t left, top, width, height;
        const char* groupKey;  // one of the groups built, or "" for none
    };
    // A group key is the template name, the picture name with its state and the key from the
    // widget's name, joined by blanks: "Query qbtn over 7". With an empty key the last blank
    // remains, as in "Options lone click ". The scroll bar's 37 are arrows of 8 and 9 around five
    // tiles of 4.
    const Case cases[] = {
        {"Options:|Cap$Sub", "button", true, true, 0, 0, 0, 0, ""},
        {"Query:|Yes$3", "button", true, true, 0, 0, 0, 0, ""},
        {"NoColon|Cap", "button", false, false, 0, 0, 0, 0, ""},
        {"Query:missing|Cap", "button", false, false, 0, 0, 0, 0, ""},
        {"Query:button|Go$7", "button", true, true, 5, 6, 30, 14, "Query qbtn over 7"},
        // No normal picture: the click picture's size.
        {"Options:lone|Hi", "button", true, true, 1, 2, 20, 9, "Options lone click "},
        {"Speed:scroll|1", "scroll bar", true, true, 10, 20, 37, 10, "Speed hbar sliderback 1"},
        {"Query:window|f", "frame", true, true, 2, 3, 40, 30, "Query qwin f"},
        {"Query", "frame", true, true, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty registry, so a group left by a failed case cannot satisfy
        // or upset the checks of the next.
        ElementPictureRegistry.clear();
        // The branches make different classes, and the casts to the common base give the
        // conditional expression one type.
        TDXControl* widget = std::string(c.kind) == "button" ? static_cast<TDXControl*>(Make<TDXImageButton>(c.name))
                             : std::string(c.kind) == "scroll bar"
                                 ? static_cast<TDXControl*>(Make<TDXImageScrollBar>(c.name))
                                 : Make<TDXImageFrame>(c.name);
        EXPECT_EQ(widget->visible, c.visible);
        EXPECT_EQ(widget->enabled, c.enabled);
        EXPECT_EQ(widget->GetBoundsRect(), (engine::Rectangle{c.left, c.top, c.left + c.width, c.top + c.height}));
        if (*c.groupKey) {
            ASSERT_EQ(ElementPictureRegistry.count(c.groupKey), 1u);
            // An entry of a group may have no picture piece, as it may hold a caption instead, so
            // the parent is checked where a piece exists.
            for (const TImg& img : ElementPictureRegistry.at(c.groupKey)) {
                if (img.piece.Get()) {
                    EXPECT_EQ(img.piece.Get()->parent, widget);
                }
            }
        } else {
            EXPECT_TRUE(ElementPictureRegistry.empty());
        }
        widget->Destroy();
        // The groups go with the widget.
        EXPECT_TRUE(ElementPictureRegistry.empty());
    }
}

// The name gives the template and the key 3 but no element, so nothing is registered until
// LoadElement runs. That call supplies the element and a caption of its own, while the key still
// comes from the name.
TEST_P(ImageWidgetsTest, LoadElementGivesALaterButtonItsPicturesCaptionAndSize) {
    auto* button = Make<TDXImageButton>("Query:|Yes$3");
    EXPECT_TRUE(ElementPictureRegistry.empty());
    button->LoadElement("Query", "button", "No");
    // The element places the button at (5, 6) with 30 x 14 pixels, hence the right and bottom
    // edges 35 and 20.
    EXPECT_EQ(button->GetBoundsRect(), (engine::Rectangle{5, 6, 35, 20}));
    for (const char* key : {"Query qbtn 3", "Query qbtn click 3", "Query qbtn over 3", "Query qbtn disable 3"}) {
        ASSERT_EQ(ElementPictureRegistry.count(key), 1u) << key;
        const TElementPictureGroup& group = ElementPictureRegistry.at(key);
        // Entry 0 of a group is the state's picture and entry 1 its caption. The size is asserted
        // because the lines below index both.
        ASSERT_EQ(group.size(), 2u) << key;
        ASSERT_NE(group[1].caption.Get(), nullptr) << key;
        // The caption given, not the one of the name.
        EXPECT_EQ(group[1].caption.Get()->text, u"No") << key;
        // All four states have their pieces from the start. A state is shown by making its pieces
        // visible, and at first that is the normal one.
        EXPECT_EQ(group[0].piece.Get()->visible, std::string(key) == "Query qbtn 3") << key;
    }
    PaintAll();
    // One pixel inside the corner, clear of the caption in the middle.
    EXPECT_EQ(Shown(6, 7), "qbtn");

    // A second button of the same element and key takes over the group: the first one's pieces are gone.
    auto* second = Make<TDXImageButton>("Query:button|Again$3");
    // Both buttons ask for the same group keys, and the registry holds one group per key. Building
    // the second one's group therefore removes the first one's pieces, and the first button is
    // left with nothing to draw.
    EXPECT_TRUE(button->children.empty());
    EXPECT_EQ(ElementPictureRegistry.at("Query qbtn 3")[0].piece.Get()->parent, second);
    // Another key keeps them apart.
    auto* third = Make<TDXImageButton>("Query:button|Again$4");
    EXPECT_EQ(ElementPictureRegistry.at("Query qbtn 3")[0].piece.Get()->parent, second);
    EXPECT_EQ(ElementPictureRegistry.at("Query qbtn 4")[0].piece.Get()->parent, third);
    // Four states with a picture and a caption each make 8 children. Making the third button under
    // key 4 took none of them away.
    EXPECT_EQ(second->children.size(), 8u);
}

// An element of another look names another picture: the widget builds its groups from that one and drops the groups
// of the one before, which would otherwise stay on it (or leave it without a size, where the new look lacks the old
// picture).
TEST_P(ImageWidgetsTest, AnElementOfAnotherPictureReplacesTheWidgetsGroups) {
    struct Case {
        const char* kind;
        const char* name;
        const char* templateName;
        const char* first;         // the element applied first
        const char* firstPicture;  // its picture
        const char* picture;       // the picture of the element applied next
        const char* newKey;        // a group of the next one
        int32_t width, height;     // the widget's size after it, where the widget takes one from its pictures
    };
    // The first and second pictures differ within a row, so leftover groups can be told by their
    // key. A width of 0 skips the size check for the check box and the scroll bar.
    const Case cases[] = {
        {"frame", "Query:|f", "Query", "window", "qwin", "lone click", "Query lone click f", 20, 9},
        // Only a click picture: the button takes its size from it.
        {"button", "Query:|Go$7", "Query", "button", "qbtn", "lone", "Query lone click 7", 20, 9},
        {"check box", "Options:|Box$2", "Options", "box", "tick", "qbtn", "Options qbtn 2", 0, 0},
        {"scroll bar", "Speed:|1", "Speed", "scroll", "hbar", "vbar", "Speed vbar sliderback 1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ElementPictureRegistry.clear();
        OElement element;
        FindTemplateElement(c.templateName, c.first, element);
        // A copy with just the picture name replaced: position, captions and the other settings
        // stay equal, so any difference afterwards is due to the picture.
        OElement next = element;
        next.pictureName = c.picture;
        TDXControl* widget = nullptr;
        if (std::string(c.kind) == "frame") {
            auto* frame = Make<TDXImageFrame>(c.name);
            // Both elements are applied one after the other to the same widget, with nothing in
            // between that could clear the first one's groups. The other branches do the same.
            frame->SetElement(element, true);
            frame->SetElement(next, true);
            widget = frame;
        } else if (std::string(c.kind) == "button") {
            auto* button = Make<TDXImageButton>(c.name);
            button->SetElement(element, true);
            button->SetElement(next, true);
            widget = button;
        } else if (std::string(c.kind) == "check box") {
            auto* box = Make<TDXImageCheckbox>(c.name);
            box->SetElement(element, true);
            box->SetElement(next, true);
            widget = box;
        } else {
            auto* bar = Make<TDXImageScrollBar>(c.name);
            // The scroll bar takes a length here where the other widgets take a flag: both
            // elements are built for 40 pixels.
            bar->SetElement(element, 40);
            bar->SetElement(next, 40);
            widget = bar;
        }
        EXPECT_EQ(ElementPictureRegistry.count(c.newKey), 1u);
        // The blank in front makes the search match at the start of a word of the key, behind the
        // template name. A single group of the first picture left over fails the test.
        for (const auto& [key, group] : ElementPictureRegistry)
            EXPECT_EQ(key.find(std::string(" ") + c.firstPicture), std::string::npos) << key;
        if (c.width > 0) {
            EXPECT_EQ(widget->width, c.width);
            EXPECT_EQ(widget->height, c.height);
        }
        // Every piece on the widget belongs to a group of the new picture.
        size_t pieces = 0;
        for (const auto& [key, group] : ElementPictureRegistry)
            for (const TImg& img : group) pieces += img.piece.Get() != nullptr;
        // Children of other classes are not counted. With equal totals no picture piece is left on
        // the widget without a group, and no group holds a piece that the widget has lost.
        size_t children = 0;
        for (TDXControl* child : widget->children) children += dynamic_cast<TDXImage2*>(child) != nullptr;
        EXPECT_EQ(children, pieces);
        widget->Destroy();
        EXPECT_TRUE(ElementPictureRegistry.empty());
    }
}

// --- The button ---

TEST_P(ImageWidgetsTest, AButtonShowsThePictureOfItsStateAndClicksOnlyWhenReleasedInside) {
    // Takes the place of the sound output while it is in scope, and keeps the name, volume and
    // flags of each sound played.
    fixtures::RecordingSoundCalls sounds;
    engine::EffectsVolume = -700;
    auto* button = Make<TDXImageButton>("Query:button|Yes$1");
    button->SetCommandId(42);
    // The button covers (5, 6) to (34, 19); (6, 7) lies off its caption.
    struct Step {
        const char* script;
        const char* picture;
        size_t commands;
    };
    // The steps form one continuous story, and the command counts add up. A press dragged out and
    // released outside gives no command. Pressed again, dragged out and back in, the button shows
    // the click picture once more, and the release inside gives the one command. After that
    // release the normal picture shows although the pointer is still inside, until the next move
    // brings the over picture.
    const Step steps[] = {
        {"0 move 200 150\n", "qbtn", 0},          {"0 move 10 10\n", "qbtn over", 0},
        {"0 down left 10 10\n", "qbtn click", 0}, {"0 move 100 100\n", "qbtn", 0},
        {"0 up left 100 100\n", "qbtn", 0},       {"0 move 11 11\n", "qbtn over", 0},
        {"0 down left 11 11\n", "qbtn click", 0}, {"0 move 100 100\n", "qbtn", 0},
        {"0 move 12 12\n", "qbtn click", 0},      {"0 up left 12 12\n", "qbtn", 1},
        {"0 move 13 13\n", "qbtn over", 1},       {"0 move 200 150\n", "qbtn", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.script);
        Play(s.script);
        EXPECT_EQ(Shown(6, 7), s.picture);
        // In parentheses this means that many copies of 42, so a count of 0 expects an empty list.
        // The sound is played with the command and not with the press, so both counts agree at
        // each step.
        EXPECT_EQ(form->commands, std::vector<int32_t>(s.commands, 42));
        EXPECT_EQ(sounds.plays.size(), s.commands);
    }
    ASSERT_EQ(sounds.plays.size(), 1u);
    EXPECT_EQ(sounds.plays[0].name, "Effects\\Interface\\bclick.wav");
    // The volume set at the top of the test is handed on unchanged.
    EXPECT_EQ(sounds.plays[0].volume, -700);
    EXPECT_FALSE(sounds.plays[0].loop);
    EXPECT_FALSE(sounds.plays[0].position);
    // The volume is a global, so the -700 must not stay behind for tests that run later.
    engine::EffectsVolume = -500;
}

TEST_P(ImageWidgetsTest, AButtonDisabledUnderThePointerKeepsTheDisablePictureUntilThePointerLeaves) {
    auto* button = Make<TDXImageButton>("Query:button|Yes$1");
    Play("0 move 10 10\n");
    EXPECT_EQ(Shown(6, 7), "qbtn over");
    // Setting the field sends no event. The paint finds the button disabled and changes the
    // picture.
    button->enabled = false;
    PaintAll();
    EXPECT_EQ(Shown(6, 7), "qbtn disable");
    // Enabling does not undo it: neither a paint nor a move inside picks a new picture. The
    // pointer has to leave first, which brings the normal picture, and entering again then shows
    // the over picture.
    button->enabled = true;
    PaintAll();
    EXPECT_EQ(Shown(6, 7), "qbtn disable");
    Play("0 move 11 11\n");
    EXPECT_EQ(Shown(6, 7), "qbtn disable");
    Play("0 move 100 100\n");
    EXPECT_EQ(Shown(6, 7), "qbtn");
    Play("0 move 11 11\n");
    EXPECT_EQ(Shown(6, 7), "qbtn over");
}

TEST_P(ImageWidgetsTest, AButtonsKeysClickByItsFlags) {
    struct Case {
        const char* name;
        char hotKey;
        bool enterFlag, escapeFlag;
        const char* script;
        size_t clicks;
    };
    // Hot key, Enter and Escape are separate switches. The hot key counts without Ctrl, and the
    // flag for Enter does not let Escape through.
    const Case cases[] = {
        {"hot key", 'S', false, false, "0 key S\n", 1},
        {"hot key with Ctrl", 'S', false, false, "0 key ctrl+S\n", 0},
        {"no hot key", ImageButtonNoHotKey, false, false, "0 key S\n", 0},
        {"Enter with its flag", ImageButtonNoHotKey, true, false, "0 key Return\n", 1},
        {"Escape without its flag", ImageButtonNoHotKey, true, false, "0 key Escape\n", 0},
        {"Escape with its flag", ImageButtonNoHotKey, false, true, "0 key Escape\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = Make<TDXImageButton>("Query:button|Yes$1");
        button->SetCommandId(9);
        button->hotKey = c.hotKey;
        button->enterFlag = c.enterFlag;
        button->escapeFlag = c.escapeFlag;
        form->commands.clear();
        Play(c.script);
        EXPECT_EQ(form->commands, std::vector<int32_t>(c.clicks, 9));
        // Without this the buttons of earlier cases would stay on the form and could answer the
        // next case's key as well.
        button->Destroy();
    }
}

// --- The check box ---

TEST_P(ImageWidgetsTest, TheCheckBoxLabelStandsAtOneAndAHalfBoxesAndTheWidthFollowsTheCaption) {
    struct Case {
        const char* name;
        int32_t width;
    };
    // round(1.5 x 11) = 16 (16.5 to the even), the caption "ab" 8 wide.
    for (const Case& c : {Case{"Options:box|ab", 24}, Case{"Options:box|", 11}}) {
        SCOPED_TRACE(c.name);
        auto* box = Make<TDXImageCheckbox>(c.name);
        EXPECT_EQ(box->GetBoundsRect(), (engine::Rectangle{40, 50, 40 + c.width, 60}));
        EXPECT_EQ(box->label->left, 16);
        EXPECT_EQ(box->label->top, 2);
        EXPECT_EQ(box->label->textColor, 0x00F8F8);
        box->Destroy();
    }
    // The name is put together from the three parts, prefix, caption and key, and parsed like any
    // other: "Options:box|" + "abc" + "$k".
    TDXImageCheckbox* made = TDXImageCheckbox::CreateWithCaption(form, 0, 0, 0, 0, "Options:box|", u"abc", "$k");
    EXPECT_EQ(made->name, "Options:box|abc$k");
    EXPECT_EQ(made->key, "k");
    EXPECT_EQ(made->caption, u"abc");
    EXPECT_EQ(made->label->caption, u"abc");
    // The group of the checked state exists although the box is not checked: pictures for all
    // states are made up front.
    EXPECT_EQ(ElementPictureRegistry.count("Options tick on k"), 1u);
    made->SetCaption(u"a");
    // A new caption measures the width again: 16 + 4 for one letter. The empty caption after it
    // goes back to 11.
    EXPECT_EQ(made->width, 20);
    made->SetCaption(u"");
    EXPECT_EQ(made->width, 11);
}

// The box picks its pictures on a click or a call of SetChecked, not while painting. A change of
// `enabled` alone therefore shows nothing until SetChecked runs, even with the value the box
// already has.
TEST_P(ImageWidgetsTest, TheCheckBoxPicksItsPicturesWhenCheckedOrAskedAgain) {
    auto* box = Make<TDXImageCheckbox>("Options:box|ab");
    int changes = 0;
    // Counts real changes of the checked state: a SetChecked that repeats the value picks pictures
    // anew but leaves this count as it was.
    box->onChange = [&](TDXImageCheckbox*) { ++changes; };
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick");
    Play("0 move 42 52\n");
    EXPECT_EQ(WidgetState.hover, box);
    Play("0 down left 42 52\n0 up left 42 52\n");
    EXPECT_TRUE(box->checked);
    EXPECT_EQ(Shown(41, 51), "tick on");
    EXPECT_EQ(changes, 1);
    Play("0 move 200 150\n");
    EXPECT_EQ(WidgetState.hover, nullptr);

    // Disabling alone changes no picture; SetChecked with the same value picks the disabled pair.
    box->enabled = false;
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick on");
    box->SetChecked(true);
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick disable on");
    EXPECT_EQ(changes, 1);
    // A disabled box still takes a new value from the program and reports it, so the count rises
    // to 2.
    box->SetChecked(false);
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick disable");
    EXPECT_EQ(changes, 2);
    box->enabled = true;
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick disable");
    box->SetChecked(false);
    PaintAll();
    EXPECT_EQ(Shown(41, 51), "tick");
    EXPECT_EQ(changes, 2);
}

// Three boxes share one key, one quiet flag and one list of choices. Each box's onChange passes
// its own number to CheckBoxGroupChanged, which keeps the key's box checked and the others
// unchecked.
TEST_P(ImageWidgetsTest, OneBoxOfAGroupStaysCheckedAndOnlyANewChoiceRunsTheChoice) {
    std::vector<TDXImageCheckbox*> boxes;
    int32_t key = 0;
    bool quiet = false;
    std::vector<int32_t> chosen;
    for (int n = 1; n <= 3; ++n) {
        TDXImageCheckbox* box = Make<TDXImageCheckbox>("Options:box|" + std::string(1, static_cast<char>('a' + n)));
        // The number is captured by value because the loop variable changes and ends with the
        // loop. The boxes, the key and the flag are captured by reference, so that all three
        // handlers work on the same state.
        box->onChange = [&, n](TDXImageCheckbox*) {
            CheckBoxGroupChanged(boxes, key, n, quiet, [&, n] { chosen.push_back(n); });
        };
        boxes.push_back(box);
    }
    auto checked = [&] {
        std::vector<bool> out;
        for (const TDXImageCheckbox* box : boxes) out.push_back(box->checked);
        return out;
    };
    struct Step {
        const char* what;
        int32_t box;  // 1-based; 0: none
        bool check;   // SetChecked with this
        std::vector<bool> checked;
        int32_t key;
        std::vector<int32_t> chosen;
    };
    // Each step starts from the result of the one before, so the order of the rows matters and
    // `chosen` keeps growing.
    const Step steps[] = {
        {"the first choice", 1, true, {true, false, false}, 1, {1}},
        {"another box takes over and unchecks the first", 3, true, {false, false, true}, 3, {1, 3}},
        // Unchecking the key's box checks it again, without choosing anew.
        {"the checked box clicked again", 3, false, {false, false, true}, 3, {1, 3}},
        {"a box checked by the program", 2, true, {false, true, false}, 2, {1, 3, 2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The table numbers the boxes from 1, as the group's key does, hence the 1 taken off for
        // the index.
        boxes[static_cast<size_t>(s.box - 1)]->SetChecked(s.check);
        EXPECT_EQ(checked(), s.checked);
        EXPECT_EQ(key, s.key);
        EXPECT_EQ(chosen, s.chosen);
        // The group borrows this flag by reference, so each step checks that it comes back off.
        // Left on, it would swallow the next choice.
        EXPECT_FALSE(quiet);
    }
    // While quiet, a new key is taken and the others unchecked, but nothing is chosen.
    quiet = true;
    // The key moves from 2 to 1 and box 2 is unchecked as usual, yet `chosen` keeps its three
    // entries.
    boxes[0]->SetChecked(true);
    EXPECT_EQ(checked(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(key, 1);
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 3, 2}));
    quiet = false;
    // Numbers outside the group change nothing.
    for (int32_t n : {0, 4, -1}) CheckBoxGroupChanged(boxes, key, n, quiet, [&] { chosen.push_back(99); });
    // Neither 0, 4 nor -1 names one of the three boxes: the key stays 1, and the 99 is not added.
    EXPECT_EQ(key, 1);
    EXPECT_EQ(chosen.size(), 3u);
}

// --- The scroll bar ---

class ImageScrollBarTest : public ImageWidgetsTest {
protected:
    // The name carries the template and key but no element, so the bar is built by SetElement with
    // the length asked for. The handler is attached after that, so `positions` holds just what
    // later input causes. Two bars of one element on the form need different keys, or their group
    // keys would coincide.
    TDXImageScrollBar* Bar(const char* templateName, const char* element, int32_t length, const char* key = "k") {
        auto* bar = Make<TDXImageScrollBar>(std::string(templateName) + ":|" + key);
        OElement found;
        FindTemplateElement(templateName, element, found);
        bar->SetElement(found, length);
        bar->onChange = [this](TDXImageScrollBar* b) { positions.push_back(b->position); };
        return bar;
    }
    // Presses at the bar's own position along its axis.
    void ClickAt(TDXImageScrollBar* bar, int32_t p) {
        // `p` runs along the bar and the other coordinate is one pixel in from its edge, so the
        // same call serves horizontal and vertical bars.
        const int32_t x = bar->ScreenLeft() + (bar->horizontal ? p : 1);
        const int32_t y = bar->ScreenTop() + (bar->horizontal ? 1 : p);
        // The move comes first, so the pointer is already over the bar at the press. Play paints
        // afterwards, which puts the slider at its new place before the next click.
        Play("0 move " + std::to_string(x) + " " + std::to_string(y) + "\n0 click left " + std::to_string(x) + " " +
             std::to_string(y) + "\n");
    }
    std::vector<int32_t> positions;
};

TEST_P(ImageScrollBarTest, TheBarsGeometryFollowsItsPicturesAndTheLengthAskedFor) {
    struct Case {
        const char* name;
        const char *templateName, *element;
        int32_t length;
        bool horizontal;
        int32_t width, height, trackStart, trackEnd, backCount;
    };
    // The track end is the last place where the slider can start, not the end of the track
    // pictures: 8 + 20 - 6 = 22 for five small tiles, and 7 + 90 - 5 = 92 for three large ones.
    // The bar grows by whole tiles, so 60 becomes 17 + 11 x 4 = 61 and 100 becomes 15 + 3 x 30 =
    // 105.
    const Case cases[] = {
        // Small tiles of 4 x 10, five of them: arrows 8 and 9, the track 20 less the slider's 6.
        {"small tiles", "Speed", "scroll", 0, true, 37, 10, 8, 22, 5},
        // 60 asked for: the fewest tiles with 17 + n x 4 above 60, 11.
        {"small tiles grown", "Speed", "scroll", 60, true, 61, 10, 8, 46, 11},
        {"short of one tile: not grown", "Speed", "scroll", 21, true, 37, 10, 8, 22, 5},
        // One picture of 10 x 30, higher than wide: vertical; arrows 7 and 8 high, the slider 5.
        {"large sliderback", "Tall", "scroll", 0, false, 10, 45, 7, 32, 1},
        {"large sliderback grown", "Tall", "scroll", 100, false, 10, 105, 7, 92, 3},
        {"48 long", "Speed", "inert", 0, true, 48, 10, 8, 33, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDXImageScrollBar* bar = Bar(c.templateName, c.element, c.length);
        EXPECT_EQ(bar->horizontal, c.horizontal);
        EXPECT_EQ(bar->width, c.width);
        EXPECT_EQ(bar->height, c.height);
        EXPECT_EQ(bar->trackStart, c.trackStart);
        EXPECT_EQ(bar->trackEnd, c.trackEnd);
        // The background is tiled along the bar's axis, so the count sits in nx for a horizontal
        // bar and in ny for a vertical one.
        EXPECT_EQ(c.horizontal ? bar->sliderBack.nx : bar->sliderBack.ny, c.backCount);
        // No range: no slider; the up arrow, the track and the down arrow along the bar.
        PaintAll();
        const std::string stem = bar->pictureName;
        const int32_t across = c.horizontal ? bar->ScreenTop() + 1 : bar->ScreenLeft() + 1;
        auto along = [&](int32_t p) {
            return c.horizontal ? Shown(bar->ScreenLeft() + p, across) : Shown(across, bar->ScreenTop() + p);
        };
        EXPECT_EQ(along(0), stem + " ub");
        EXPECT_EQ(along(c.trackStart), stem + " sliderback");
        // With these pictures this is the last pixel of the track: 37 - 6 - 4 = 27 where the down
        // arrow starts at 28, and 45 - 5 - 4 = 36 where it starts at 37.
        EXPECT_EQ(along(bar->Length() - bar->SliderLength() - 4), stem + " sliderback");
        EXPECT_EQ(along(bar->Length() - 1), stem + " db");
        bar->Destroy();
    }
}

TEST_P(ImageScrollBarTest, TheSliderTrackClicksAndDragsMoveThePosition) {
    // Grown to 41: the track from 8 to 26, 18 pixels.
    TDXImageScrollBar* bar = Bar("Speed", "scroll", 40);
    // All positions worked out below rest on this track, so the test stops here if it differs.
    ASSERT_EQ(bar->trackEnd, 26);
    // With the minimum and position at 0, a maximum above them gives the bar a range, and the
    // paint shows the slider at the track start, over pixels 8 to 13.
    bar->maximum = 7;
    PaintAll();
    const int32_t y = bar->ScreenTop() + 1, x0 = bar->ScreenLeft();
    EXPECT_EQ(Row(x0 + 8, y, 6), std::vector<std::string>(6, "hbar slider"));
    EXPECT_EQ(Shown(x0 + 14, y), "hbar sliderback");
    // A third of the track, just past the slider: k = round(6 / 18 x 100) = 33, the position
    // 0 + round(7 x 33 / 100) = 2, and the slider at 8 + round(2 x 18 / 7) = 13.
    ClickAt(bar, 14);
    EXPECT_EQ(positions, (std::vector<int32_t>{2}));
    // The slider covers 13 to 18, so the pixels read at 12 and 19 are track on either side of it.
    EXPECT_EQ(Row(x0 + 12, y, 8),
              (std::vector<std::string>{"hbar sliderback", "hbar slider", "hbar slider", "hbar slider", "hbar slider",
                                        "hbar slider", "hbar slider", "hbar sliderback"}));

    // The slider dragged: grabbed at 15 with the reach round(18 / 7 x 2) + 6 = 11, the offset 4; at 21 the position
    // round(7 / 18 x (21 - 6 - 4)) = round(4.28) = 4.
    positions.clear();
    Play("0 move " + std::to_string(x0 + 15) + " " + std::to_string(y) + "\n0 down left " + std::to_string(x0 + 15) +
         " " + std::to_string(y) + "\n0 move " + std::to_string(x0 + 21) + " " + std::to_string(y) + "\n");
    // The mode is 3 while the slider is held and falls back to 0 at the release. One position is
    // reported for the drag, from the move; neither the press nor the release adds another.
    EXPECT_EQ(bar->dragMode, 3);
    EXPECT_EQ(positions, (std::vector<int32_t>{4}));
    Play("0 up left " + std::to_string(x0 + 21) + " " + std::to_string(y) + "\n");
    EXPECT_EQ(bar->dragMode, 0);
    // The release also clears the hovered widget, although the pointer still lies on the bar.
    EXPECT_EQ(WidgetState.hover, nullptr);
    // 8 + round(4 x 18 / 7) = 18.
    EXPECT_EQ(Shown(x0 + 18, y), "hbar slider");

    // No range: no slider, and a track click sets the minimum.
    TDXImageScrollBar* still = Bar("Speed", "scroll", 0, "still");
    still->top = 60;
    still->minimum = still->maximum = 5;
    PaintAll();
    EXPECT_EQ(Shown(still->ScreenLeft() + 8, 61), "hbar sliderback");
    positions.clear();
    ClickAt(still, 12);
    EXPECT_EQ(positions, std::vector<int32_t>{5});
}

TEST_P(ImageScrollBarTest, ATrackClickLandsOnWholePercentStepsOfTheRange) {
    // The track from 8 to 26, the slider 6 wide at 8 while the position is the minimum.
    TDXImageScrollBar* bar = Bar("Speed", "scroll", 40);
    struct Case {
        int32_t minimum, maximum, offset;  // the click's distance from the track start
        int32_t position;
    };
    // The click is first turned into a rounded percentage k of the 18 pixels, and the position is
    // taken from k. A long range is thus reached in steps of one percent: offset 7 gives 39 and so
    // 390. In the last row k = 67 leads to 10 + round(-6 x 0.67) = 6, and the bounds turn that
    // into the minimum 10.
    const Case cases[] = {
        {0, 7, 6, 2},        // k = 33: round(2.31)
        {0, 1000, 7, 390},   // k = round(38.9) = 39, not 389
        {0, 1000, 17, 940},  // k = round(94.4) = 94, not 944
        {100, 200, 9, 150},  // k = 50 from the minimum up
        {10, 4, 12, 10},     // a minimum above the maximum wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        bar->minimum = c.minimum;
        bar->maximum = c.maximum;
        // Back at the minimum, and painted there, the slider covers the offsets 0 to 5. The clicks
        // start at offset 6 and so hit the track, not a slider left further along by the case
        // before.
        bar->position = c.minimum;
        PaintAll();
        ClickAt(bar, 8 + c.offset);
        EXPECT_EQ(bar->position, c.position);
    }
}

// Two bars whose track takes no input, for different reasons: one is exactly 48 long, the other
// has no track to move along. Clicks and drags between the arrows must report nothing, while the
// arrows go on working.
TEST_P(ImageScrollBarTest, ABar48LongAndABarWithoutTrackIgnoreTrackClicksAndDrags) {
    for (const char* element : {"inert", "flat"}) {
        SCOPED_TRACE(element);
        TDXImageScrollBar* bar = Bar("Speed", element, 0);
        bar->maximum = 10;
        // Before the first draw nothing can be grabbed: the press is a track click.
        ClickAt(bar, 12);
        PaintAll();
        // The slider grabbed and dragged along.
        const int32_t x0 = bar->ScreenLeft(), y = bar->ScreenTop() + 1;
        // Grabs at 10, inside the slider drawn from 8 on, drags it 10 pixels further and lets go.
        Play("0 move " + std::to_string(x0 + 10) + " " + std::to_string(y) + "\n0 down left " +
             std::to_string(x0 + 10) + " " + std::to_string(y) + "\n0 move " + std::to_string(x0 + 20) + " " +
             std::to_string(y) + "\n0 up left " + std::to_string(x0 + 20) + " " + std::to_string(y) + "\n");
        ClickAt(bar, 20);
        // Covers the click before the first draw, the drag and the track click after it, since
        // none of them may have reported a position.
        EXPECT_TRUE(positions.empty());
        // The arrows still step.
        ClickAt(bar, bar->Length() - 2);
        ClickAt(bar, bar->Length() - 2);
        ClickAt(bar, 1);
        // Two presses near the far end and one on the up arrow: 0 to 1, to 2, and back to 1.
        EXPECT_EQ(positions, (std::vector<int32_t>{1, 2, 1}));
        // At 1: the inert bar's slider at 8 + round(1 x 25 / 10) = 10 (2.5 to the even), the flat one's at 8.
        const bool inert = std::string(element) == "inert";
        EXPECT_EQ(Row(x0 + 8, y, 3),
                  inert ? (std::vector<std::string>{"ibar sliderback", "ibar sliderback", "ibar slider"})
                        : std::vector<std::string>(3, "fbar slider"));
        // Both elements share this list, and the check further up needs it empty for the second
        // one.
        positions.clear();
        bar->Destroy();
    }
    // The flat bar's slider stays at the track start at every position.
    TDXImageScrollBar* flat = Bar("Speed", "flat", 0);
    flat->maximum = 3;
    for (int32_t position = 0; position <= 3; ++position) {
        flat->SetPosition(position);
        // The slider's place is worked out while drawing, so the paint has to come before
        // `slider.x` is read.
        PaintAll();
        EXPECT_EQ(flat->slider.x, 8);
        EXPECT_EQ(Shown(flat->ScreenLeft() + 8, flat->ScreenTop() + 1), "fbar slider");
    }
}

TEST_P(ImageScrollBarTest, ABarWithoutTrackPicturesGrowsNothingAndKeepsItsArrows) {
    // The tiles measure 0 wide: no count of them reaches the length asked for.
    TDXImageScrollBar* bar = Bar("Speed", "bare", 60);
    EXPECT_TRUE(bar->horizontal);
    // The number of tiles keeps its value of 3 although 60 was asked for. The width is just the
    // two arrows, 8 + 9 = 17, and the track starts and ends at 8.
    EXPECT_EQ(bar->sliderBack.nx, 3);
    EXPECT_EQ(bar->GetBoundsRect(), (engine::Rectangle{0, 0, 17, 10}));
    EXPECT_EQ(bar->trackStart, 8);
    EXPECT_EQ(bar->trackEnd, 8);
    bar->maximum = 4;
    PaintAll();
    // Eight pixels of the up arrow, then resize fills up to 17 with nine of the down arrow, with
    // no pixel of track between them.
    EXPECT_EQ(Row(0, 1, 17), [] {
        std::vector<std::string> row(8, "nbar ub");
        row.resize(17, "nbar db");
        return row;
    }());
    // 12 lies on the down arrow and 2 on the up arrow, so the position goes 1, 0, 1. Neither press
    // is mistaken for a track click.
    ClickAt(bar, 12);
    ClickAt(bar, 2);
    ClickAt(bar, 12);
    EXPECT_EQ(positions, (std::vector<int32_t>{1, 0, 1}));
}

// The press itself moves by 1 whatever the step is, and the repeats move by `step`. With the step
// 3 the two show up as different distances: 10 to 11, then 14 and 17.
TEST_P(ImageScrollBarTest, AHeldArrowStepsBy1AtThePressAndByTheStepEvery50Ms) {
    TDXImageScrollBar* bar = Bar("Tall", "scroll", 0);
    bar->maximum = 100;
    bar->position = 10;
    bar->step = 3;
    PaintAll();
    // The down arrow lies from 37 to 44 down the bar at (3, 4).
    const auto where = static_cast<platform::LParam>(platform::PackWords(4, 4 + 40));
    // The messages go straight to the window procedure, so no queue is pumped in between and time
    // passes just where the test advances the clock.
    MainWndProc({platform::MsgMouseMove, 0, where});
    MainWndProc({platform::MsgLButtonDown, platform::MkLButton, where});
    EXPECT_EQ(positions, std::vector<int32_t>{11});
    EXPECT_EQ(MainDisplay.autoRepeatInterval, ImageScrollRepeatMs);
    PaintAll();
    EXPECT_EQ(Shown(4, 4 + 40), "vbar db click");
    // 49 ms and then 1 more pin down the limit: nothing happens before the full 50 ms, and the
    // first repeat comes exactly at them.
    clock_.Advance(49);
    Pump();
    EXPECT_EQ(positions, std::vector<int32_t>{11});
    clock_.Advance(1);
    Pump();
    clock_.Advance(50);
    Pump();
    EXPECT_EQ(positions, (std::vector<int32_t>{11, 14, 17}));
    MainWndProc({platform::MsgLButtonUp, 0, where});
    // The release stops the repeat by setting the interval to 0, so the 200 ms that follow add no
    // position.
    EXPECT_EQ(MainDisplay.autoRepeatInterval, 0u);
    clock_.Advance(200);
    Pump();
    PaintAll();
    EXPECT_EQ(Shown(4, 4 + 40), "vbar db");
    EXPECT_EQ(positions, (std::vector<int32_t>{11, 14, 17}));

    // The up arrow the same way down.
    const auto up = static_cast<platform::LParam>(platform::PackWords(4, 5));
    MainWndProc({platform::MsgMouseMove, 0, up});
    MainWndProc({platform::MsgLButtonDown, platform::MkLButton, up});
    PaintAll();
    EXPECT_EQ(Shown(4, 5), "vbar ub click");
    clock_.Advance(50);
    Pump();
    MainWndProc({platform::MsgLButtonUp, 0, up});
    PaintAll();
    EXPECT_EQ(Shown(4, 5), "vbar ub");
    // Upwards from 17: the press gives 16 and one repeat of the step 3 gives 13.
    EXPECT_EQ(positions, (std::vector<int32_t>{11, 14, 17, 16, 13}));
}

TEST_P(ImageScrollBarTest, PendingRequestsRunAtTheNextTick) {
    // The track of the small bar is 14 long.
    struct Case {
        const char* name;
        int32_t request, maximum, position, expected;
    };
    // With the step 2, a step from 10 leads to 12 or 8. A page is the track length, so 10 + 14 =
    // 24 and 20 - 14 = 6, while 10 - 14 is held at the minimum 0. A range of 14 is not longer than
    // the track: the page moves nothing, but the request still counts as done.
    const Case cases[] = {
        {"a step forward", ScrollRequestStepForward, 100, 10, 12},
        {"a step back", ScrollRequestStepBack, 100, 10, 8},
        {"a page forward", ScrollRequestPageForward, 100, 10, 24},
        {"a page back", ScrollRequestPageBack, 100, 20, 6},
        {"a page back past the minimum", ScrollRequestPageBack, 100, 10, 0},
        {"no page when the range is not longer than the track", ScrollRequestPageForward, 14, 0, 0},
        {"none", ScrollRequestNone, 100, 10, 10},
    };
    TDXImageScrollBar* bar = Bar("Speed", "scroll", 0);
    bar->step = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->maximum = c.maximum;
        bar->position = c.position;
        bar->pendingRequest = c.request;
        bar->Tick();
        EXPECT_EQ(bar->position, c.expected);
        EXPECT_EQ(bar->pendingRequest, ScrollRequestNone);
        // The request was cleared by the first tick, so a second tick must not move the bar again.
        bar->Tick();
        EXPECT_EQ(bar->position, c.expected);
    }
}

TEST_P(ImageScrollBarTest, AnImageGetsTheBarsItsPictureNeeds) {
    auto* image = TDXControl::Create<TDXImage>(form, 100, 100, 50, 40, "Pic");
    struct Case {
        const char* name;
        uint16_t width, height;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {"fits", 50, 40, false, false},
        {"wider", 80, 20, true, false},
        // Wider, and higher than the room the horizontal bar leaves.
        {"wider and nearly as high", 80, 30, true, true},
        {"higher", 30, 60, false, true},
    };
    image->EnableScrollBars(true, true);
    TDXImageScrollBar* horizontal = image->horizontalBar;
    TDXImageScrollBar* vertical = image->verticalBar;
    // Both bars exist from the first call on, hidden until Realign finds that the picture needs
    // them. The test stops here without them, as the lines below use both pointers.
    ASSERT_TRUE(horizontal && vertical);
    EXPECT_EQ(horizontal->name, "Pic tree:|ImageHsc");
    EXPECT_EQ(vertical->name, "Pic tree:|ImageVsc");
    EXPECT_FALSE(horizontal->visible);
    // Asking again keeps the bar already made and does not build a second one.
    image->EnableScrollBars(true, true);
    EXPECT_EQ(image->horizontalBar, horizontal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("pic_") + c.name + ".tga";
        pack_.files[engine::ResolveImagePath(file)] =
            fixtures::Tga16(c.width, c.height, std::vector<uint16_t>(size_t{c.width} * c.height, 0x0421));
        image->LoadImage(file, -1);
        // Realign compares the newly loaded picture with the 50 x 40 of the widget and shows,
        // places and measures the bars. The same image runs through all cases, so a bar shown in
        // one case has to be hidden again in the next.
        image->Realign();
        EXPECT_EQ(horizontal->visible, c.horizontal);
        EXPECT_EQ(vertical->visible, c.vertical);
        if (c.horizontal) {
            // The vertical bar takes 10 off the visible width, so the picture of 80 can scroll by
            // 80 - 40 = 40 with both bars and by 80 - 50 = 30 without the vertical one.
            const int32_t length = 50 - (c.vertical ? 10 : 0);
            EXPECT_EQ(horizontal->top, 40 - horizontal->height);
            EXPECT_EQ(horizontal->left, 0);
            EXPECT_EQ(horizontal->maximum, c.width - length);
            EXPECT_TRUE(horizontal->horizontal);
        }
        if (c.vertical) {
            EXPECT_EQ(vertical->left, 50 - vertical->width);
            // For the picture 30 high with both bars this gives 30 - (40 - 10) = 0, so the
            // vertical bar is shown with an empty range. The one 60 high alone gives 60 - 40 = 20.
            EXPECT_EQ(vertical->maximum, c.height - (40 - (c.horizontal ? 10 : 0)));
            EXPECT_FALSE(vertical->horizontal);
        }
    }
    // The bars scroll the picture.
    horizontal->SetPosition(7);
    vertical->SetPosition(3);
    // The last case left the horizontal bar hidden, yet a position set on it still reaches the
    // image.
    EXPECT_EQ(image->horizontalPosition, 7);
    EXPECT_EQ(image->verticalPosition, 3);
    // Bars that are not to be shown stay hidden.
    image->EnableScrollBars(false, false);
    // The picture 30 x 60 is still loaded and needs the vertical bar, so the bar is hidden because
    // of the switch and not because the picture fits.
    image->Realign();
    EXPECT_FALSE(horizontal->visible);
    EXPECT_FALSE(vertical->visible);
}

// --- The text line and the progress bar ---

TEST_P(ImageWidgetsTest, CodedTextDrawsItsRunsWhereTheSequencesSay) {
    auto* line = TDXControl::Create<TDXImageText>(form, 10, 100, 200, 10, "Line");
    int32_t colour = 0;
    line->font = engine::GetColorFont("Button text", colour);
    line->textColour = TextColour;
    line->coded = true;
    // Reads the line's top row from its own x 0, which is 10 on the screen. In coded mode the text
    // starts at that row, so a pixel tells which run covers it.
    auto row = [&](int32_t from, int32_t to) {
        std::vector<uint16_t> out;
        for (int32_t x = from; x < to; ++x) out.push_back(At(10 + x, 100));
        return out;
    };
    auto span = [&](int32_t count, int32_t rgb) { return std::vector<uint16_t>(static_cast<size_t>(count), Px(rgb)); };
    auto cat = [](std::vector<std::vector<uint16_t>> parts) {
        std::vector<uint16_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* text;
        std::vector<uint16_t> row;  // x 0 to 160
        const char* plain;
    };
    // Runs are drawn in order, a later one over an earlier one: "red" covers the first 12 of the
    // 20 pixels of "Value", and 8 remain. Text in braces takes no room in the drawing but stays in
    // the plain text: "{hid}den" shows three letters. In "ab#x cd" the missing number means x 0,
    // so "cd" lands on "ab".
    const Case cases[] = {
        // "Name" at 0; "Value" at 120, and "red" also at 120 in colour 255.
        {"Name#120 Value#C255 red",
         cat({span(16, TextColour), span(104, Ground), span(12, 0x0000FF), span(8, TextColour), span(20, Ground)}),
         "NameValuered"},
        {"{hid}den", cat({span(12, TextColour), span(148, Ground)}), "hidden"},
        // Without a digit: x 0, or colour 0 with a "C".
        {"ab#x cd", cat({span(8, TextColour), span(152, Ground)}), "abcd"},
        {"#C red", cat({span(12, 0), span(148, Ground)}), "red"},
        {"a#150", cat({span(4, TextColour), span(156, Ground)}), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        line->SetText(c.text);
        PaintAll();
        EXPECT_EQ(row(0, 160), c.row);
        EXPECT_EQ(line->GetPlainText(), c.plain);
    }
    // The plain text is gathered from coded runs, so with the coding off there is none.
    line->coded = false;
    EXPECT_EQ(line->GetPlainText(), "");
    // Plain mode: at x 2; centred down, over the back colour or inside its frame.
    line->SetText("ab");
    line->verticalCentre = true;
    line->SetBackColour(0x0000F8);
    PaintAll();
    // Row 100 lies above the centred text, so all 12 pixels are back colour. The text itself
    // starts at row 102 and, with the 2 pixels of indent, at x 12.
    EXPECT_EQ(row(0, 12), cat({span(2, 0x0000F8), span(8, 0x0000F8), span(2, 0x0000F8)}));
    EXPECT_EQ(At(12, 102), Px(TextColour));
    EXPECT_EQ(At(11, 102), Px(0x0000F8));
    // The back colour is now drawn as a frame one pixel wide: (10, 101) is on its left edge, and
    // (11, 101) inside it shows the form again.
    line->outlineBack = true;
    PaintAll();
    EXPECT_EQ(At(11, 101), Px(Ground));
    EXPECT_EQ(At(10, 101), Px(0x0000F8));
    EXPECT_EQ(At(12, 102), Px(TextColour));
    // Hides the text alone. The pixel that held a letter shows the form, since the outlined back
    // does not fill the inside.
    line->textShown = false;
    PaintAll();
    EXPECT_EQ(At(12, 102), Px(Ground));
}

TEST_P(ImageWidgetsTest, TheLoadProgressShowsItsPictureCutAtItsWidth) {
    std::vector<uint16_t> words;
    // Two halves of 20 pixels in different colours: if the picture were squeezed to the widget's
    // width instead of cut, the border between them would move away from x 20.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 40; ++x) words.push_back(x < 20 ? 0x7C00 : 0x0100);
    // The file has to be in the pack before the widget is created, as the surface is looked at
    // right after that.
    pack_.files[engine::ResolveImagePath("LoadingProgress.tga")] = fixtures::Tga16(40, 6, words);
    auto* progress = TDXControl::Create<TDXLoadProgress>(form, 20, 30, 25, 6, "Progress");
    EXPECT_EQ(progress->surface->name, "LoadProgressSurf");
    // 25 cuts within the second half, 10 within the first, and 40 shows the whole picture. Going
    // from 25 down to 10 also proves that the wider picture painted before is gone.
    for (int32_t width : {25, 10, 40}) {
        SCOPED_TRACE(width);
        progress->width = width;
        PaintAll();
        for (int32_t x = 0; x < 45; ++x) {
            // The 16-bit TGA words hold 5 bits per channel: 0x7C00 is full red, which is 0xF80000,
            // and 0x0100 is green 8 of 31, which is 0x40 after the shift by 3.
            const uint32_t expected = x >= width ? Ground : x < 20 ? 0xF80000 : 0x004000;
            EXPECT_EQ(At(20 + x, 33), Px(expected)) << x;
        }
    }
}

// Runs the suite once per surface format. The scroll bar fixture is a suite of its own in spite of
// its base class, so it needs the second line, and the tests of the base are not repeated under
// it.
INSTANTIATE_TEST_SUITE_P(Formats, ImageWidgetsTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, ImageScrollBarTest, ::testing::Values(false, true), fixtures::SurfFormatName);

}  // namespace
}  // namespace image_widgets_test
}  // namespace shell
