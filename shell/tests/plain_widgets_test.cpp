// The plain widgets on a 160 x 120 back surface, with the display and window of the program on a fake clock, a font
// of blocks and a colour table whose colours all differ: what each widget draws, and how it answers input given as
// the user's events.
#include "shell/plain_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/font_list.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "platform/event_script.h"
#include "platform/scoped_hook.h"
#include "shell/dx_canvas.h"
#include "shell/floating_hint.h"
#include "shell/message_loop.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/ui_tables.h"
#include "shell/window_procedure.h"
#include "tests/fixtures/font_builder.h"

namespace shell {
namespace {

// The size of the back surface, and also the row stride that `At` and `Area` use to turn (x, y)
// into an index. The form covers all of it from (0, 0), so a position in the form is the same
// position in a script or a pixel check.
constexpr int32_t ScreenW = 160;
constexpr int32_t ScreenH = 120;
// The form's background: what lies where no widget draws.
constexpr int32_t Ground = 0x204020;
// Glyph rows in the test font. A list row is this plus 2, a wrapped label grows by this per line,
// and a centred text starts at (height - 6) / 2.
constexpr int32_t FontHeight = 6;

// Every colour of the widgets, each its own.
struct NamedColour {
    // Must match, letter for letter, the name written to the colour file in `SetUp`; the tests ask
    // for a colour by this name.
    const char* name;
    int32_t colour;
};
// Each channel is a multiple of 8, so cutting it to five bits loses nothing and two entries that
// differ here still differ in 16 bits. Keep to that when adding a colour, or a pixel check could
// pass on the wrong one.
constexpr NamedColour Colours[] = {
    {"Label text", 0xF80000},           {"Label text hi-light", 0x00F800},
    {"Label text outline", 0x800000},   {"Button text", 0xF8F800},
    {"Button text hi-light", 0xF800F8}, {"Button text hi-light disable", 0x808000},
    {"Button text disable", 0x800080},  {"Listbox back", 0x008080},
    {"Listbox lista active", 0xF88000}, {"Listbox lista inactive", 0x80F800},
    {"Listbox text", 0x0080F8},         {"Scrollbar pozadi", 0x808080},
    {"Scrollbar ramecek", 0xF80080},    {"Edit border active", 0x80F880},
    {"Edit border inactive", 0x408040}, {"Edit text", 0xF8F8F8},
    {"CheckBox text", 0x00F8F8},        {"CheckBox border", 0x880000},
    {"CheckBox checked", 0x008800},     {"ToolTip text", 0x404040},
};
// An unknown name fails the test but does not stop it: the 0 returned is black, which some widgets
// also draw, so the failure has to come from here.
int32_t ColourOf(std::string_view name) {
    for (const NamedColour& c : Colours)
        if (name == c.name) return c.colour;
    ADD_FAILURE() << name;
    return 0;
}

// The cells of the scroll bar picture, as 5-5-5 words.
// Green stays below 16, where widening it to six bits adds nothing.
constexpr uint16_t UpCell = 0x7C00, DownCell = 0x0100, LeftCell = 0x7D00, RightCell = 0x7C1F, SliderCell = 0x011F;
// Moves each five-bit channel to the top of its byte and leaves the low three bits zero. 0x7D00
// has red 31, green 8 and blue 0, which gives 0xF84000.
uint32_t Rgb555(uint16_t word) {
    return static_cast<uint32_t>(((word >> 10) & 31) << 19 | ((word >> 5) & 31) << 11 | (word & 31) << 3);
}

// Stands in for the program's form and keeps the ids in order of arrival, so a test sees both how
// often a button clicked and which command it sent.
class RecordingForm : public TDXForm {
public:
    void Command(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;
};

// Notes key presses but returns false, so it leaves the event unhandled.
class KeySink : public TDXControl {
public:
    bool HandleEvent(TDXEvent& event) override {
        if (event.kind == EventKeyDown) keys.push_back(event.key);
        return false;
    }
    std::vector<int32_t> keys;
};

// Common ground of all the widget tests. It takes a bool parameter, and the list box, scroll bar
// and edit fixtures derive from it to add a maker for their widget and a record of its callbacks.
class PlainWidgetsTest : public ShellDisplayTest {
protected:
    // The order matters: the colour file, the font and the scroll bar picture go into the pack
    // before anything loads them, and the display exists before the form is made on its desktop.
    void SetUp() override {
        ShellDisplayTest::SetUp();
        DisplaySwitches.windowMode = true;
        engine::DisplayState.screenWidth = ScreenW;
        engine::DisplayState.screenHeight = ScreenH;
        engine::InterfaceIndex = 1;
        std::string colours;
        // The colours start after a fixed number of leading lines, so filler has to take their
        // place.
        for (int i = 0; i < UIColorsLeadingLines; ++i) colours += "0 0 0 0\r\n";
        for (const NamedColour& c : Colours) {
            const std::string value = std::to_string(c.colour);
            // One entry is a name line, a line of four numbers and four font lines. All four
            // numbers are equal, so it does not matter which of them a widget reads: "Label text"
            // gives 16252928 four times.
            colours += std::string(c.name) + "\r\n" + value + " " + value + " " + value + " " + value + "\r\n";
            for (int n = 0; n < 4; ++n) colours += "\"w\"\r\n";
        }
        pack_.Put(std::string(UIColorsFileName), colours);
        // Blocks of 4 x 6, the blank 2 wide; "|" draws nothing.
        const std::vector<std::string> block(FontHeight, "####"), blank(FontHeight, "..");
        pack_.files["fonts\\w"] = fixtures::FontFile(
            "w", FontHeight,
            {fixtures::OwnGlyph(u'a', block), fixtures::OwnGlyph(u'S', block), fixtures::OwnGlyph(u' ', blank),
             fixtures::OwnGlyph(u'\x00e9', block), fixtures::OwnGlyph(u'c', block), fixtures::OwnGlyph(u'b', block)});
        // Two cells across and three down, each 16 x 16, in rows of 32 words. The cell at (16, 32)
        // is never filled and stays 0.
        std::vector<uint16_t> cells(32 * 48, 0);
        auto cell = [&](int32_t x, int32_t y, uint16_t word) {
            for (int32_t dy = 0; dy < 16; ++dy)
                for (int32_t dx = 0; dx < 16; ++dx) cells[static_cast<size_t>((y + dy) * 32 + x + dx)] = word;
        };
        cell(0, 0, UpCell);
        cell(0, 16, DownCell);
        cell(16, 0, LeftCell);
        cell(16, 16, RightCell);
        cell(0, 32, SliderCell);
        pack_.files[engine::ResolveImagePath("ScrollbarImage.tga")] = fixtures::Tga16(32, 48, cells);
        // Names the one font in the list, "w", which is also the font named on the lines of the
        // colour file above.
        engine::SetFontList({"w"});
        LoadUIColors();
        InitDisplay(nullptr, nullptr);
        // Without spacing a text is as wide as its glyphs: "aa" is 8 and "aa aa" is 18. The caret
        // and label tests count on these widths.
        engine::LetterSpacing = 0;
        Pump();
        form = TDXControl::Create<RecordingForm>(WidgetState.desktop, 0, 0, ScreenW, ScreenH, "Form");
        form->backgroundColor = Ground;
        form->Show();
    }
    // What is set here is global and would outlive the test, so it is put back before the base
    // class takes the display down. The desktop is checked for null because a `SetUp` that failed
    // early may have made none.
    void TearDown() override {
        SetGlobalMessageHook({});
        FloatingHint = {};
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        engine::SetColorLookupHook({});
        ResetUITables();
        engine::EndFontUnit();
        engine::LetterSpacing = 0;
        ShellDisplayTest::TearDown();
    }

    // Dispatches every waiting message.
    void Pump() {
        platform::Message m;
        while (windows_.PeekMessage(m, true)) {
            // Stops at a quit message without dispatching it; whatever is queued behind it stays
            // there.
            if (m.kind == platform::MsgQuit) return;
            windows_.DispatchMessage(m);
        }
    }
    // The user's events of a script, given at once (the delays are not waited for).
    void Play(const std::string& script) {
        // Each event is fed and fully handled before the next one, so a release already sees the
        // state its press left. The fake clock does not move here; tests that need time advance it
        // themselves.
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "test")) {
            windows_.Feed(e.event);
            Pump();
        }
    }
    void PaintAll() {
        // Marks everything for redrawing first, because the tests set widget fields directly and a
        // plain `Paint` need not notice that.
        WidgetState.desktop->Invalidate();
        WidgetState.desktop->Paint();
    }
    std::vector<uint16_t> Back() { return Pixels(*engine::DisplayState.back->surface); }
    // Copies the whole surface for one pixel and does not check the range: x 160 would read the
    // first pixel of the next row. For many pixels `Area` copies only once.
    uint16_t At(int32_t x, int32_t y) { return Back()[static_cast<size_t>(y * ScreenW + x)]; }
    // The pixels of the rectangle, row by row, and those `pixel` expects there.
    std::vector<uint16_t> Area(int32_t left, int32_t top, int32_t width, int32_t height) {
        const std::vector<uint16_t> all = Back();
        std::vector<uint16_t> out;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x) out.push_back(all[static_cast<size_t>(y * ScreenW + x)]);
        return out;
    }
    static std::vector<uint16_t> Expect(int32_t left, int32_t top, int32_t width, int32_t height,
                                        const std::function<uint32_t(int32_t x, int32_t y)>& pixel) {
        // `pixel` gets screen positions, not positions inside the rectangle, and returns a 24-bit
        // colour that `Px` turns into a surface word. The order is the same as in `Area`, so the
        // two vectors compare directly.
        std::vector<uint16_t> out;
        for (int32_t y = top; y < top + height; ++y)
            for (int32_t x = left; x < left + width; ++x) out.push_back(Px(pixel(x, y)));
        return out;
    }
    // The right and bottom edges are outside: 20 x 12 at (10, 10) covers x 10 to 29 and y 10 to
    // 21.
    static bool Within(int32_t x, int32_t y, int32_t left, int32_t top, int32_t width, int32_t height) {
        return x >= left && x < left + width && y >= top && y < top + height;
    }
    static uint32_t C(const char* name) { return static_cast<uint32_t>(ColourOf(name)); }

    // Made in `SetUp` as a child of the desktop; the tests create their widgets on it and read its
    // commands.
    RecordingForm* form = nullptr;
};

// --- The generic button ---

TEST_P(PlainWidgetsTest, AButtonWithoutAPictureFramesItsCentredCaptionByItsState) {
    auto* button = TDXControl::Create<TDXGenericButton>(form, 10, 10, 20, 12, "Go");
    button->SetCaption(u"a");
    // The border is 1 pixel wide at rest, 2 when hot and 3 when hot and pressed. Pressed alone
    // looks idle, since that is a press whose pointer has left the button.
    struct Case {
        const char* name;
        bool hot, pressed, enabled;
        int32_t border;
        const char *borderColour, *textColour;
    };
    const Case cases[] = {
        {"idle", false, false, true, 1, "Button text hi-light", "Button text"},
        {"pressed, pointer off", false, true, true, 1, "Button text hi-light", "Button text"},
        {"hot", true, false, true, 2, "Button text hi-light", "Button text"},
        {"hot and pressed", true, true, true, 3, "Button text hi-light", "Button text"},
        {"disabled", false, false, false, 1, "Button text hi-light disable", "Button text disable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is set by hand to test the drawing alone; how events lead to these states is
        // tested further down.
        button->hot = c.hot;
        button->pressed = c.pressed;
        button->enabled = c.enabled;
        PaintAll();
        const int32_t b = c.border;
        // The caption's block of 4 x 6 centred in 20 x 12: at (18, 13) on the screen.
        EXPECT_EQ(Area(8, 8, 24, 16), Expect(8, 8, 24, 16, [&](int32_t x, int32_t y) -> uint32_t {
                      // The area compared reaches 2 pixels past the button on each side, so
                      // drawing outside its bounds would show up against the ground colour.
                      if (!Within(x, y, 10, 10, 20, 12)) return Ground;
                      // The text is tested before the interior because it lies on top of it. With
                      // the 3 pixel border the interior is y 13 to 18, exactly the six rows of the
                      // caption.
                      if (Within(x, y, 18, 13, 4, 6)) return C(c.textColour);
                      if (Within(x, y, 10 + b, 10 + b, 20 - 2 * b, 12 - 2 * b)) return 0;
                      return C(c.borderColour);
                  }));
    }
}

TEST_P(PlainWidgetsTest, AButtonWithAPictureDrawsTheCellOfItsState) {
    // Has to be in place before the button is created: the picture comes into being with the
    // button, and the check on `surfaces` below expects it to be listed already.
    platform::ScopedHook<engine::SurfaceRegistrationHook> registration{&engine::SetSurfaceRegistrationHook,
                                                                       &RegisterControlSurface};
    constexpr uint16_t Cells[3] = {0x7C00, 0x0100, 0x7D00};
    struct Case {
        const char* name;
        bool sideBySide;
        uint16_t width, height;
    };
    // Both pictures hold the same three cells of 20 x 12, once in a row (3 x 20 = 60 wide) and
    // once in a column (3 x 12 = 36 high).
    for (const Case& c : {Case{"side by side", true, 60, 12}, Case{"stacked", false, 20, 36}}) {
        std::vector<uint16_t> words;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) words.push_back(Cells[c.sideBySide ? x / 20 : y / 12]);
        const std::string file = std::string("button_") + (c.sideBySide ? "row" : "column") + ".tga";
        pack_.files[engine::ResolveImagePath(file)] = fixtures::Tga16(c.width, c.height, words);
        auto* button = TDXControl::Create<TDXGenericButton>(form, 10, 10, 20, 12, "Pic");
        // Its own picture, listed with the button as its owner.
        EXPECT_EQ(button->picture->name, "PicImSurf");
        EXPECT_EQ(button->surfaces, std::vector<engine::TSurf*>{button->picture.get()});
        button->picture->InitImage(file);
        button->sideBySide = c.sideBySide;
        struct State {
            bool hot, pressed;
            int cell;
        };
        // Cell 0 is idle, 1 hot, 2 hot and pressed. Pressed without hot falls back to cell 0, the
        // same rule as for the frame of a button without a picture.
        for (const State& s :
             {State{false, false, 0}, State{true, false, 1}, State{true, true, 2}, State{false, true, 0}}) {
            SCOPED_TRACE(std::string(c.name) + " cell " + std::to_string(s.cell));
            button->hot = s.hot;
            button->pressed = s.pressed;
            PaintAll();
            EXPECT_EQ(Area(8, 8, 24, 16), Expect(8, 8, 24, 16, [&](int32_t x, int32_t y) -> uint32_t {
                          return Within(x, y, 10, 10, 20, 12) ? Rgb555(Cells[s.cell]) : Ground;
                      }));
        }
        // The next layout puts its button on the same spot, so this one has to go first.
        button->Destroy();
    }
}

TEST_P(PlainWidgetsTest, ButtonEventsClickOnlyWhenPressedAndReleasedInside) {
    // The button covers (20, 20) to (59, 39).
    struct Case {
        const char* name;
        bool keepHot;
        char16_t hotKey;
        bool enterFlag, escapeFlag;
        std::string script;
        size_t clicks;
        bool hot, pressed, hovered;
    };
    // A press binds the mouse to the button: dragged off it is no longer hot but stays pressed and
    // hovered, so it can still see the release. Only a release inside clicks, and it then clears
    // all three states unless `keepHot` is set. The key rows click without touching the mouse
    // state.
    const Case cases[] = {
        {"click", false, NoHotKey, false, false, "0 move 30 30\n0 down left 30 30\n0 up left 30 30\n", 1, false, false,
         false},
        {"press, drag off, release outside", false, NoHotKey, false, false,
         "0 move 30 30\n0 down left 30 30\n0 move 90 90\n0 up left 90 90\n", 0, false, false, false},
        {"press, drag off: the button keeps the mouse", false, NoHotKey, false, false,
         "0 move 30 30\n0 down left 30 30\n0 move 90 90\n", 0, false, true, true},
        {"dragged back in shows the press", false, NoHotKey, false, false,
         "0 move 30 30\n0 down left 30 30\n0 move 90 90\n0 move 31 31\n", 0, true, true, true},
        {"dragged back in and released", false, NoHotKey, false, false,
         "0 move 30 30\n0 down left 30 30\n0 move 90 90\n0 move 31 31\n0 up left 31 31\n", 1, false, false, false},
        {"keep-hot stays hot", true, NoHotKey, false, false, "0 move 30 30\n0 down left 30 30\n0 up left 30 30\n", 1,
         true, false, true},
        {"hot key", false, u'S', false, false, "0 key S\n", 1, false, false, false},
        {"the hot key with Ctrl", false, u'S', false, false, "0 key ctrl+S\n", 0, false, false, false},
        {"another key", false, u'S', false, false, "0 key D\n", 0, false, false, false},
        {"Enter with its flag", false, NoHotKey, true, false, "0 key Return\n", 1, false, false, false},
        {"Enter without", false, NoHotKey, false, true, "0 key Return\n", 0, false, false, false},
        {"Escape with its flag", false, NoHotKey, false, true, "0 key Escape\n", 1, false, false, false},
        {"Escape without", false, NoHotKey, true, false, "0 key Escape\n", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = TDXControl::Create<TDXGenericButton>(form, 20, 20, 40, 20, "Go");
        button->commandId = 77;
        button->keepHot = c.keepHot;
        button->hotKey = c.hotKey;
        button->enterFlag = c.enterFlag;
        button->escapeFlag = c.escapeFlag;
        // Forgets the clicks of the previous case, as the form is shared by all of them.
        form->commands.clear();
        Play(c.script);
        // This builds `clicks` copies of 77, so the count and the id are checked together; with 0
        // the vector is empty.
        EXPECT_EQ(form->commands, std::vector<int32_t>(c.clicks, 77));
        EXPECT_EQ(button->hot, c.hot);
        EXPECT_EQ(button->pressed, c.pressed);
        EXPECT_EQ(WidgetState.hover == button, c.hovered);
        // Some rows end with the mouse button still down. Releasing it outside and moving away
        // keeps that from reaching the next case, and it cannot click. The hover is cleared by
        // hand because a keep-hot button holds on to it, and the button is about to be destroyed.
        Play("0 up left 100 100\n0 move 100 100\n");
        WidgetState.hover = nullptr;
        button->Destroy();
    }
}

TEST_P(PlainWidgetsTest, SetCommandTakesTheHotKeyAfterTheBarAndTheStatusHintClearsTheMessageLine) {
    auto* button = TDXControl::Create<TDXGenericButton>(form, 20, 20, 40, 20, "Go");
    // "*" stands for the bar in the text table.
    core::LoadTextTable(core::BuildTextTable("5\tGo *sail\n6\tNo key\n7\tTwo *bars *here\n8\tLast*\n", "fixture"),
                        "fixture");
    // What `SetCommand` should leave in the button for one text id.
    struct Case {
        int32_t id;
        std::u16string caption;
        char16_t hotKey;
    };
    // The hot key is the upper-case form of the character after the first bar: "Two |bars |here"
    // gives B. A bar at the very end has nothing after it and gives none, which also shows that
    // the B of the row before is dropped. Id 5 must stay last, because the key press below relies
    // on its S and its command.
    const Case cases[] = {
        {6, u"No key", NoHotKey}, {7, u"Two |bars |here", u'B'}, {8, u"Last|", NoHotKey}, {5, u"Go |sail", u'S'}};
    for (const Case& c : cases) {
        button->SetCommand(c.id);
        EXPECT_EQ(button->commandId, c.id);
        EXPECT_EQ(button->caption, c.caption);
        EXPECT_EQ(button->hotKey, c.hotKey) << c.id;
    }
    Play("0 key S\n");
    EXPECT_EQ(form->commands, std::vector<int32_t>{5});
    core::ResetTextTable();
    std::vector<std::u16string> lines;
    // The hook refers to the local `lines`, which is gone once the test body ends; `TearDown`
    // removes the hook as its first step.
    SetGlobalMessageHook([&](std::u16string_view text) { lines.emplace_back(text); });
    // Without a status hint, entering and leaving send nothing to the message line.
    Play("0 move 30 30\n0 move 90 90\n");
    EXPECT_TRUE(lines.empty());
    // From here on leaving the button and releasing the mouse on it each send an empty line, while
    // entering sends none. The script enters, leaves, enters again and clicks, which makes two.
    button->statusHint = 12;
    Play("0 move 30 30\n0 move 90 90\n0 move 30 30\n0 click left 30 30\n");
    // Leaving, and the release.
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"", u""}));
}

TEST_P(PlainWidgetsTest, TheFloatingHintComesAfter500MsOfHoverAndNotWhenThePointerLeftBefore) {
    auto* button = TDXControl::Create<TDXGenericButton>(form, 20, 20, 40, 20, "Go");
    struct Case {
        const char* name;
        uint32_t leaveAt;  // 0: the pointer stays
        uint32_t waited;
        bool shown;
    };
    // The wait has to be longer than 500 ms, not equal to it, so 500 shows nothing and 501 does.
    const Case cases[] = {
        {"500 ms", 0, 500, false},
        {"501 ms", 0, 501, true},
        {"left at 400 ms", 400, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play("0 move 30 30\n");
        for (uint32_t elapsed = 0; elapsed < c.waited;) {
            // Time runs in steps of 10 ms with a shorter last one: 501 is fifty steps of 10 and
            // one of 1. `leaveAt` therefore has to be a multiple of 10 to be hit, and its 0 never
            // matches, since `elapsed` has already grown when it is compared.
            const uint32_t step = std::min<uint32_t>(10, c.waited - elapsed);
            clock_.Advance(step);
            elapsed += step;
            if (elapsed == c.leaveAt) Play("0 move 100 100\n");
            // The hint is looked at on the forms' tick, so advancing the clock alone would not
            // bring it up.
            TickForms();
        }
        EXPECT_EQ(FloatingHint.Get() != nullptr, c.shown);
        if (FloatingHint.Get()) {
            EXPECT_EQ(static_cast<TDXHint*>(FloatingHint.Get())->owner.Get(), button);
        }
        // Brings everything back to a pointer that has never been over the button, so the next
        // case starts its wait from zero.
        HideFloatingHint();
        TickForms();
        Play("0 move 100 100\n");
        WidgetState.hover = nullptr;
        button->hoverStart = 0;
    }
}

// --- The list box ---

class ListBoxTest : public PlainWidgetsTest {
protected:
    // 10 rows of 8 (the font's 6 + 2) in 80 pixels; 30 items.
    TDXListBox* MakeList(int32_t count = 30) {
        TDXListBox* list = TDXControl::Create<TDXListBox>(form, 10, 10, 60, 80, "List");
        for (int32_t n = 0; n < count; ++n) list->items.Add(u"a");
        // Moves the selection from none to the first item. It runs before `onChange` is attached,
        // so `changes` starts empty.
        list->UpdateSelection();
        list->onChange = [this](TDXListBox* l) { changes.push_back(l->selection); };
        return list;
    }
    std::vector<int32_t> changes;
};

TEST_P(ListBoxTest, KeysMoveTheSelectionInsideTheList) {
    TDXListBox* list = MakeList();
    EXPECT_EQ(list->rowHeight, 8);
    EXPECT_EQ(list->rowCount, 10);
    EXPECT_EQ(list->selection, 0);
    TDXControl::SetFocus(list);
    struct Case {
        int32_t from, key, to, topLine;
    };
    // Page keys move by 9, one less than the rows in view: 5 goes to 14. The top line then moves
    // just far enough to show the selection, 14 - 10 + 1 = 5, and never past 30 - 10 = 20. Moves
    // beyond either end stop at item 0 or 29.
    const Case cases[] = {
        {3, platform::VkPrior, 0, 0},   {0, platform::VkPrior, 0, 0}, {5, platform::VkNext, 14, 5},
        {29, platform::VkNext, 29, 20}, {0, platform::VkEnd, 29, 20}, {17, platform::VkHome, 0, 0},
        {0, platform::VkUp, 0, 0},      {5, platform::VkDown, 6, 0},  {29, platform::VkDown, 29, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        list->selection = c.from;
        list->topLine = 0;
        // Fields written directly take effect here. From item 17 this first scrolls down, so Home
        // has to bring the top line back as well.
        list->UpdateSelection();
        // Goes in at the desktop and not at the list, so the way to the focused control is tested
        // too.
        WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, static_cast<platform::WParam>(c.key), 0);
        EXPECT_EQ(list->selection, c.to);
        EXPECT_EQ(list->topLine, c.topLine);
        EXPECT_EQ(list->scrollBar->position, c.topLine);
        EXPECT_EQ(list->scrollBar->maximum, 20);
    }
    // A key the list does not use goes on to the key-forward control; the list's keys do not.
    auto* sink = TDXControl::Create<KeySink>(form, 0, 0, 1, 1, "Sink");
    list->keyForward = sink;
    // X reaches the sink through the list, which still has the focus; the Down key after it is
    // used by the list and stops there.
    WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, 'X', 0);
    WidgetState.desktop->DispatchMessage(platform::MsgKeyDown, platform::VkDown, 0);
    EXPECT_EQ(sink->keys, std::vector<int32_t>{'X'});
    // Without the focus the list takes no key.
    TDXControl::SetFocus(nullptr);
    list->selection = 4;
    list->UpdateSelection();
    TDXEvent home;
    home.kind = EventKeyDown;
    home.key = platform::VkHome;
    // Called directly, since without a focused control the desktop would have no reason to bring
    // the key to the list, and the list's own check would go untested.
    list->HandleEvent(home);
    EXPECT_EQ(list->selection, 4);
}

TEST_P(ListBoxTest, AClearedListGivenItemsSelectsTheFirstWithOneChange) {
    TDXListBox* list = MakeList(5);
    list->selection = 3;
    list->UpdateSelection();
    list->Clear();
    EXPECT_EQ(list->selection, -1);
    // The selection was changed and the list cleared above; only what follows should be counted.
    changes.clear();
    list->items.Add(u"a");
    list->items.Add(u"b");
    list->UpdateSelection();
    // The second call finds item 0 still selected and reports nothing, so the move from -1 to 0 is
    // the one change.
    list->UpdateSelection();
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(changes, std::vector<int32_t>{0});
    // The scroll bar moves the top line.
    TDXListBox* longList = MakeList(30);
    longList->scrollBar->SetPosition(7);
    EXPECT_EQ(longList->topLine, 7);
    // Held at the last top line that still fills the view: 30 items - 10 rows = 20.
    longList->scrollBar->SetPosition(50);
    EXPECT_EQ(longList->topLine, 20);
}

TEST_P(ListBoxTest, RowsAreFilledInTheSelectionAndBackColours) {
    TDXListBox* list = MakeList();
    struct Case {
        const char* name;
        int32_t topLine, selection;
        bool focused;
        int32_t selectedRow;
    };
    const Case cases[] = {
        {"focused", 0, 2, true, 2},
        {"not focused", 0, 2, false, 2},
        {"scrolled", 5, 7, true, 2},
        {"the top line follows the selection", 8, 3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->topLine = c.topLine;
        list->selection = c.selection;
        list->UpdateSelection();
        TDXControl::SetFocus(c.focused ? list : nullptr);
        PaintAll();
        for (int32_t row = 0; row < 10; ++row) {
            // The focus changes only the colour of the selected row; the others keep the back
            // colour either way.
            const char* colour = row != c.selectedRow ? "Listbox back"
                                 : c.focused          ? "Listbox lista active"
                                                      : "Listbox lista inactive";
            // Left of the text, between the text and the scroll bar, on the row's first and last line.
            for (int32_t x : {10, 11, 16, 53})
                for (int32_t y : {10 + row * 8, 17 + row * 8})
                    EXPECT_EQ(At(x, y), Px(C(colour))) << "row " << row << " at " << x << ", " << y;
            // The item's text at (2, row y).
            EXPECT_EQ(At(12, 10 + row * 8), Px(C("Listbox text"))) << row;
        }
        // The scroll bar of the rows' height on the right: its up arrow, its down arrow.
        EXPECT_EQ(At(54, 10), Px(Rgb555(UpCell)));
        // The last pixel of the list, 10 + 60 - 1 by 10 + 80 - 1.
        EXPECT_EQ(At(69, 89), Px(Rgb555(DownCell)));
    }
}

TEST_P(ListBoxTest, ARowWhoseOwnerDrawRaisesIsSkippedAndTheNextIsDrawn) {
    TDXListBox* list = MakeList(4);
    std::vector<int32_t> drawn;
    list->ownerDraw = [&](TDXListBox* l, int32_t item, int32_t height, int32_t, int32_t y, int32_t) {
        // Noted before the throw, so `drawn` shows that row 1 was tried and that rows 2 and 3 were
        // still reached after it.
        drawn.push_back(item);
        if (item == 1) throw std::runtime_error("row 1 broke");
        // Position 30 in the list is x 40 on the screen and the block is 4 wide, so the check at x
        // 42 below falls inside it.
        l->canvas->TextOut(30, y, 0xFFFFFF, -1, 0, u"a", 0, height, 10);
    };
    PaintAll();
    EXPECT_EQ(drawn, (std::vector<int32_t>{0, 1, 2, 3}));
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(At(42, 12 + row * 8) == Px(0xFFFFFF), row != 1) << row;
    // The canvas was unlocked again: the next frame draws.
    drawn.clear();
    PaintAll();
    EXPECT_EQ(drawn.size(), 4u);
}

TEST_P(ListBoxTest, APressSelectsTheRowUnderThePointerAndTakesTheFocus) {
    TDXListBox* list = MakeList();
    list->topLine = 4;
    list->selection = 4;
    list->UpdateSelection();
    int32_t doubles = 0, releases = 0;
    list->onDoubleClick = [&](TDXListBox*) { ++doubles; };
    list->onRelease = [&](TDXListBox*, int32_t) { ++releases; };
    Play("0 down left 20 35\n");  // row 3 of the view
    EXPECT_EQ(list->selection, 7);
    EXPECT_EQ(WidgetState.focus, list);
    // The pressed list holds the hover until the release, so the drag that follows goes on
    // reaching it.
    EXPECT_EQ(WidgetState.hover, list);
    Play("0 move 20 52\n");  // dragged down two rows
    EXPECT_EQ(list->selection, 9);
    Play("0 up left 20 52\n");
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(WidgetState.hover, nullptr);
    Play("0 move 20 60\n0 dblclick left 20 60\n");
    EXPECT_EQ(list->selection, 10);
    EXPECT_EQ(doubles, 1);
}

// --- The scroll bar ---

class ScrollBarTest : public PlainWidgetsTest {
protected:
    // Puts a bar 16 thick at y 60 or x 60. Position and range are written straight to the fields,
    // without a call to `SetPosition`.
    TDXScrollBar* MakeBar(bool horizontal, int32_t length, int32_t maximum, int32_t position) {
        auto* bar = horizontal ? TDXControl::Create<TDXScrollBar>(form, 0, 60, length, 16, "Bar")
                               : TDXControl::Create<TDXScrollBar>(form, 60, 0, 16, length, "Bar");
        bar->horizontal = horizontal;
        bar->maximum = maximum;
        bar->position = position;
        bar->onChange = [this](TDXScrollBar* b) { positions.push_back(b->position); };
        return bar;
    }
    std::vector<int32_t> positions;
};

TEST_P(ScrollBarTest, TheSliderStandsInProportionToThePosition) {
    struct Case {
        const char* name;
        int32_t length, maximum, position, place;
    };
    // The slider travels the length less two arrows and itself, 100 - 48 = 52 pixels, and starts
    // at 16 behind the first arrow. Halves round to the even number: at 1 of 8 it is 6.5, so 6 +
    // 16 = 22, and at 3 of 8 it is 19.5, so 20 + 16 = 36. Place 0 means that no slider is drawn.
    const Case cases[] = {
        {"round(52 / 10 x 5) + 16", 100, 10, 5, 42}, {"at the minimum", 100, 10, 0, 16},
        {"at the maximum", 100, 10, 10, 68},         {"6.5 goes to the even 6", 100, 8, 1, 22},
        {"19.5 goes to the even 20", 100, 8, 3, 36}, {"no range: no slider", 100, 0, 0, 0},
        {"48 long: always at 16", 48, 10, 7, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDXScrollBar* bar = MakeBar(true, c.length, c.maximum, c.position);
        PaintAll();
        EXPECT_EQ(bar->sliderPlace, c.place);
        std::vector<uint16_t> row = Area(0, 65, c.length, 1);
        for (int32_t x = 0; x < c.length; ++x) {
            // The expected colour is built in the order of the layers: the arrows at the ends,
            // then the track between them, then the slider over the track. A 48 long bar has no
            // track left to see.
            uint32_t expected = Rgb555(x < 16 ? LeftCell : x >= c.length - 16 ? RightCell : 0);
            if (x >= 16 && x < c.length - 16) expected = C("Scrollbar pozadi");
            if (c.place != 0 && x >= c.place && x < c.place + 16) expected = Rgb555(SliderCell);
            EXPECT_EQ(row[static_cast<size_t>(x)], Px(expected)) << x;
        }
        // The line under the track.
        EXPECT_EQ(At(30, 75),
                  Px(c.place != 0 && 30 >= c.place && 30 < c.place + 16 ? Rgb555(SliderCell) : C("Scrollbar ramecek")));
        bar->Destroy();
    }
    // Vertical: arrows above and below, the track and its line on the right.
    TDXScrollBar* bar = MakeBar(false, 100, 10, 5);
    bar->inputFlag = true;
    PaintAll();
    // The place is measured along the bar, so it is the same 42 as for the horizontal bar with
    // these values.
    EXPECT_EQ(bar->sliderPlace, 42);
    EXPECT_EQ(At(65, 5), Px(Rgb555(UpCell)));
    EXPECT_EQ(At(65, 90), Px(Rgb555(DownCell)));
    EXPECT_EQ(At(65, 30), Px(C("Scrollbar pozadi")));
    EXPECT_EQ(At(75, 30), Px(C("Scrollbar ramecek")));
    EXPECT_EQ(At(65, 50), Px(Rgb555(SliderCell)));
}

TEST_P(ScrollBarTest, ArrowsStepTheSliderDragsAndTheTrackDoesNothing) {
    struct Case {
        const char* name;
        int32_t length;
        std::string script;
        // Every value reported through `onChange`, in order; an empty list means that the position
        // never changed.
        std::vector<int32_t> positions;
    };
    // The bar lies at y 60 to 75; range 0..10 from 5.
    const Case cases[] = {
        {"first arrow", 100, "0 click left 5 65\n", {4}},
        {"second arrow", 100, "0 click left 95 65\n", {6}},
        {"the track", 100, "0 click left 30 65\n0 click left 70 65\n", {}},
        // 88 long, 40 pixels for 10 steps: the slider at 36, grabbed 3 pixels in; 10 pixels on is 2.5, even 2, 14
        // is 3.5, even 4; far off is past the maximum.
        {"slider dragged",
         88,
         "0 down left 39 65\n0 move 29 65\n0 move 33 65\n0 move 200 65\n0 up left 200 65\n",
         {2, 4, 10}},
        {"48 long: the drag is ignored", 48, "0 down left 20 65\n0 move 40 65\n0 up left 40 65\n", {}},
        {"48 long: the first arrow", 48, "0 click left 3 65\n", {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDXScrollBar* bar = MakeBar(true, c.length, 10, 5);
        PaintAll();
        // Only what the script causes should be compared, not the reports of earlier cases.
        positions.clear();
        Play(c.script);
        EXPECT_EQ(positions, c.positions);
        PaintAll();
        // With no room to travel the slider stays at 16, even in the case where the arrow has
        // moved the position to 4.
        if (c.length == 48) {
            EXPECT_EQ(bar->sliderPlace, 16);
        }
        // The release has to let go of both the mouse and the drag, or the next pointer move would
        // still belong to the bar.
        EXPECT_EQ(WidgetState.hover, nullptr);
        EXPECT_EQ(bar->dragMode, 0);
        bar->Destroy();
    }
}

TEST_P(ScrollBarTest, AVerticalBarWithoutItsInputFlagIgnoresClicks) {
    TDXScrollBar* bar = MakeBar(false, 100, 10, 5);
    PaintAll();
    // One click on each arrow. A horizontal bar answers these without the flag, as the tests above
    // show; a vertical one needs it.
    Play("0 click left 65 5\n0 click left 65 95\n");
    EXPECT_EQ(bar->position, 5);
    bar->inputFlag = true;
    // Up once and down twice from 5: the reports are 4, 5 and 6.
    Play("0 click left 65 5\n0 click left 65 95\n0 click left 65 95\n");
    EXPECT_EQ(positions, (std::vector<int32_t>{4, 5, 6}));
}

TEST_P(ScrollBarTest, AHeldArrowStepsEvery50MsThroughTheRepeatTimerUntilTheRelease) {
    TDXScrollBar* bar = MakeBar(true, 100, 10, 8);
    // Point (95, 65) lies in the second arrow, which covers x 84 to 99.
    const auto where = static_cast<platform::LParam>(platform::PackWords(95, 65));
    MainWndProc({platform::MsgMouseMove, 0, where});
    // Sent straight to the window procedure, not through `Play`, so no message is taken from the
    // queue and the timer message can be examined below. The press itself already makes the first
    // step, 8 to 9.
    MainWndProc({platform::MsgLButtonDown, platform::MkLButton, where});
    EXPECT_EQ(bar->position, 9);
    EXPECT_EQ(MainDisplay.autoRepeatInterval, ScrollArrowRepeatMs);
    platform::Message m;
    clock_.Advance(49);
    // At 49 ms nothing is due yet; one more millisecond brings the first repeat.
    EXPECT_FALSE(windows_.PeekMessage(m, true));
    clock_.Advance(1);
    ASSERT_TRUE(windows_.PeekMessage(m, true));
    EXPECT_EQ(m, (platform::Message{platform::MsgTimer, AutoRepeatTimerId, 0}));
    windows_.DispatchMessage(m);
    Pump();
    EXPECT_EQ(bar->position, 10);
    // At the maximum it stays.
    clock_.Advance(50);
    Pump();
    EXPECT_EQ(bar->position, 10);
    // The repeat at the maximum changed nothing, so it was not reported either.
    EXPECT_EQ(positions, (std::vector<int32_t>{9, 10}));
    MainWndProc({platform::MsgLButtonUp, 0, where});
    // An interval of 0 means that no repeat is running.
    EXPECT_EQ(MainDisplay.autoRepeatInterval, 0u);
    // The first arrow held the same way goes down.
    const auto first = static_cast<platform::LParam>(platform::PackWords(5, 65));
    MainWndProc({platform::MsgMouseMove, 0, first});
    MainWndProc({platform::MsgLButtonDown, platform::MkLButton, first});
    // The press goes from 10 to 9, and the three repeats then reach 8, 7 and 6.
    for (int round = 0; round < 3; ++round) {
        clock_.Advance(50);
        Pump();
    }
    MainWndProc({platform::MsgLButtonUp, 0, first});
    // Long enough for four more repeats, so a timer that survived the release would show in
    // `positions`.
    clock_.Advance(200);
    Pump();
    EXPECT_EQ(positions, (std::vector<int32_t>{9, 10, 9, 8, 7, 6}));
    EXPECT_EQ(MainDisplay.autoRepeatInterval, 0u);
}

// --- The edit ---

class EditTest : public PlainWidgetsTest {
protected:
    // 60 x 14 at (10, 80): the text's line at y 84.
    TDXEdit* MakeEdit() {
        auto* edit = TDXControl::Create<TDXEdit>(form, 10, 80, 60, 14, "Edit");
        // Keeps a copy of the text at each report, so later typing does not change what was
        // recorded.
        edit->onChange = [this](TDXEdit* e) { reported.push_back(e->text); };
        return edit;
    }
    std::vector<std::string> reported;
};

TEST_P(EditTest, TypedCharactersGoToTheEnd) {
    struct Case {
        const char* name;
        std::string script;
        std::string text;
        int enters;
    };
    // Home and Left do not move the place where text is added, so "c" still lands after "ab". Text
    // is held as UTF-8 and Backspace removes a whole character, both bytes of the accented one.
    // Tab, Escape and the grave accent add nothing.
    const Case cases[] = {
        {"after Home", "0 text \"ab\"\n0 key Home\n0 key Left\n0 text \"c\"\n", "abc", 0},
        {"Backspace", "0 text \"abc\"\n0 key Backspace\n", "ab", 0},
        {"Backspace takes a whole character", "0 text \"a\xc3\xa9\"\n0 key Backspace\n", "a", 0},
        {"Backspace on nothing", "0 key Backspace\n0 text \"a\"\n", "a", 0},
        {"Tab and the grave accent", "0 text \"a`b\"\n0 key Tab\n", "ab", 0},
        {"a character beyond the page", "0 text \"\xf0\x9f\x98\x80\"\n", "\xf0\x9f\x98\x80", 0},
        {"Enter reports and adds nothing", "0 text \"a\"\n0 key Return\n0 key Escape\n", "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDXEdit* edit = MakeEdit();
        int enters = 0;
        edit->onEnter = [&](TDXEdit*, int32_t) { ++enters; };
        Play("0 click left 20 85\n");
        // Ends the test here on failure, as without the focus the script would not reach the edit
        // and the checks below would mean nothing.
        ASSERT_EQ(WidgetState.focus, edit);
        Play(c.script);
        EXPECT_EQ(edit->text, c.text);
        EXPECT_EQ(enters, c.enters);
        edit->Destroy();
    }
}

TEST_P(EditTest, TheCaretBlinksEvery200MsAfterTheText) {
    TDXEdit* edit = MakeEdit();
    edit->SetText("aa");
    TDXControl::SetFocus(edit);
    // Compares the caret's full block, so it is false both when the caret is hidden and when it
    // stands elsewhere. On the screen it starts at x 10 + 8 + 5 = 23 and y 80 + 4 + 6 = 90.
    auto caretShown = [&] {
        PaintAll();
        // The block 10 x 3 at (text width 8 + 5, y 4 + 6) in the edit.
        return Area(23, 90, 10, 3) == Expect(23, 90, 10, 3, [&](int32_t, int32_t) { return C("Edit border active"); });
    };
    TickForms();
    EXPECT_TRUE(edit->caretVisible);
    EXPECT_TRUE(caretShown());
    // The steps below count from the moment the caret last changed, whatever the clock read then.
    const uint32_t toggled = edit->lastBlink;
    struct Step {
        uint32_t after;
        bool visible;
    };
    // The caret changes once more than 200 ms have passed since its last change. It is still on at
    // 200 and goes off at 201; 401 is exactly 200 later, so it stays off until 402.
    for (const Step& s : {Step{200, true}, Step{201, false}, Step{401, false}, Step{402, true}}) {
        clock_.Set(toggled + s.after);
        TickForms();
        EXPECT_EQ(edit->caretVisible, s.visible) << s.after;
        EXPECT_EQ(caretShown(), s.visible) << s.after;
    }
    // The frame, and the text at (5, y).
    EXPECT_EQ(At(10, 80), Px(C("Edit border active")));
    EXPECT_EQ(At(15, 84), Px(C("Edit text")));
    EXPECT_EQ(At(12, 82), Px(0));
    // The last step left the caret on, so its absence below comes from losing the focus and not
    // from the blink.
    TDXControl::SetFocus(nullptr);
    PaintAll();
    EXPECT_EQ(At(69, 93), Px(C("Edit border inactive")));
    EXPECT_FALSE(caretShown());
}

TEST_P(EditTest, ChangesAreReportedAtMostOncePerChangeDelayAndSetTextReportsNothing) {
    TDXEdit* edit = MakeEdit();
    edit->changeDelay = 1000;
    TDXControl::SetFocus(edit);
    // A character every 100 ms for 3 s, a tick every 10 ms.
    for (uint32_t t = 0; t < 3000; t += 10) {
        // Comes round at 0, 100 and so on up to 2900, which makes the 30 characters expected at
        // the end.
        if (t % 100 == 0) Play("0 text \"a\"\n");
        TickForms();
        clock_.Advance(10);
    }
    // Three seconds of steady typing at a delay of 1000 ms allow two or three reports, depending
    // on when the first delay starts.
    EXPECT_LE(reported.size(), 3u);
    EXPECT_GE(reported.size(), 2u);
    // Lets a full delay pass after the typing, so the last characters are reported too and the
    // final report holds the whole text.
    clock_.Advance(1001);
    TickForms();
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), std::string(30, 'a'));
    const size_t before = reported.size();
    // Five seconds on there is still no new report: text set by the program is not treated as the
    // user's change.
    edit->SetText("xyz");
    clock_.Advance(5000);
    TickForms();
    EXPECT_EQ(edit->text, "xyz");
    EXPECT_EQ(reported.size(), before);
}

// --- The label, the check box and the colour panel ---

TEST_P(PlainWidgetsTest, AWrappingLabelGrowsAndTheSameCaptionInvalidatesNothing) {
    auto* label = TDXControl::Create<TDXLabel>(form, 10, 10, 12, 6, "Label");
    label->textFlags = WordWrapFlag;
    label->SetCaption(u"aa");
    EXPECT_EQ(label->height, FontHeight);
    // Two words and a blank take 4 + 4 + 2 + 4 + 4 = 18 pixels and only 12 are there, so each word
    // gets its own line.
    label->SetCaption(u"aa aa aa");
    EXPECT_EQ(label->height, 3 * FontHeight);
    // Both counters start from zero, so any redraw asked for by the repeated caption would be seen
    // on the label or on the form.
    form->redrawCounter = 0;
    label->redrawCounter = 0;
    label->SetCaption(u"aa aa aa");
    EXPECT_EQ(form->redrawCounter, 0);
    EXPECT_EQ(label->redrawCounter, 0);
    label->SetCaption(u"aa");
    // A label that shrinks from three lines to one uncovers part of the form, so the form has to
    // be redrawn as well.
    EXPECT_GT(form->redrawCounter, 0);
    EXPECT_EQ(label->height, FontHeight);
    // Auto-size follows the caption.
    auto* sized = TDXControl::Create<TDXLabel>(form, 10, 40, 0, 0, "Sized");
    sized->autoSize = true;
    // Three blocks of 4 make the width of 12; the label was created with no size at all.
    sized->SetCaption(u"aaa");
    EXPECT_EQ(sized->width, 12);
    EXPECT_EQ(sized->height, FontHeight);
}

TEST_P(PlainWidgetsTest, ALabelDrawsInEveryFrameInItsTableColours) {
    auto* label = TDXControl::Create<TDXLabel>(form, 10, 10, 40, 20, "Label");
    EXPECT_EQ(label->textColor, ColourOf("Label text"));
    EXPECT_EQ(label->highlightColor, ColourOf("Label text hi-light"));
    EXPECT_EQ(label->outlineColor, ColourOf("Label text outline"));
    // The bar switches to the highlight colour and takes up no room, so the second letter starts
    // right at x 14.
    label->SetCaption(u"a|a");
    PaintAll();
    EXPECT_EQ(At(10, 10), Px(C("Label text")));
    EXPECT_EQ(At(14, 10), Px(C("Label text hi-light")));
    // Nothing changed, but something drew over it: the next frame draws it again.
    engine::DisplayState.back->FillRect(0, 0, ScreenW, ScreenH, engine::RgbColor(0x0000F8));
    // Deliberately without the `Invalidate` that `PaintAll` does, since the point is that a label
    // draws even when nothing was marked.
    WidgetState.desktop->Paint();
    EXPECT_EQ(At(10, 10), Px(C("Label text")));
    // At the bottom.
    label->textFlags = LabelAlignBottom;
    PaintAll();
    EXPECT_EQ(At(10, 10), Px(Ground));
    // The bottom line starts at 10 + 20 - 6 = 24, and the old place at the top is bare ground
    // again.
    EXPECT_EQ(At(10, 24), Px(C("Label text")));
    // The hover goes when the pointer is outside.
    WidgetState.hover = label;
    TDXEvent outside{EventMouseMove, 1, 0, -5, -5};
    // Given to the label directly, at a point outside its bounds. It drops the hover but returns
    // false, so the event is not used up.
    EXPECT_FALSE(label->HandleEvent(outside));
    EXPECT_EQ(WidgetState.hover, nullptr);
}

TEST_P(PlainWidgetsTest, ACheckBoxTogglesBySpaceAndPressAndDrawsItsSquares) {
    auto* box = TDXControl::Create<TDXCheckBox>(form, 10, 100, 60, 16, "Box");
    box->caption = u"a";
    std::vector<bool> changes;
    box->onChange = [&](TDXCheckBox* b) { changes.push_back(b->checked); };
    // The click checks the box and gives it the focus, which is what lets the Space below reach it
    // and uncheck it again.
    Play("0 click left 15 105\n");
    EXPECT_EQ(WidgetState.focus, box);
    Play("0 key Space\n");
    // The box is already unchecked, so this adds no third entry to `changes`.
    box->SetChecked(false);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    box->SetChecked(true);
    PaintAll();
    // From the outside in: a black edge, a one pixel ring of 14 x 14, black again, and a 4 x 4
    // mark in the middle at (16 - 4) / 2 = 6.
    EXPECT_EQ(Area(10, 100, 16, 16), Expect(10, 100, 16, 16, [&](int32_t x, int32_t y) -> uint32_t {
                  if (Within(x, y, 16, 106, 4, 4)) return C("CheckBox checked");
                  if (Within(x, y, 11, 101, 14, 14) && !Within(x, y, 12, 102, 12, 12)) return C("CheckBox border");
                  return 0;
              }));
    // The caption at height + 3, centred in the height: (29, 105).
    EXPECT_EQ(At(29, 105), Px(C("CheckBox text")));
    EXPECT_EQ(At(29, 104), Px(Ground));
    box->SetChecked(false);
    PaintAll();
    // A point inside the mark, black once the box is unchecked.
    EXPECT_EQ(At(17, 107), Px(0));
}

TEST_P(PlainWidgetsTest, AColourPanelWithBlockMouseTakesEveryMouseEvent) {
    for (bool block : {false, true}) {
        SCOPED_TRACE(block);
        auto* button = TDXControl::Create<TDXGenericButton>(form, 20, 20, 40, 20, "Under");
        button->commandId = 3;
        // Created after the button and covering all of it, so the panel decides whether a click
        // gets through to what lies beneath.
        auto* panel = TDXControl::Create<TDXColorPanel>(form, 10, 10, 60, 40, "Panel");
        panel->color = 0x0080F8;
        panel->blockMouse = block;
        form->commands.clear();
        Play("0 move 30 30\n0 click left 30 30\n");
        EXPECT_EQ(form->commands.size(), block ? 0u : 1u);
        for (uint8_t kind : {EventLeftDown, EventRightDown, EventLeftUp, EventMouseMove, EventWheel}) {
            // Asks the panel itself for each kind, because the click above shows only the way
            // through the desktop. The answer has to follow `blockMouse` exactly.
            TDXEvent event{kind, 1};
            EXPECT_EQ(panel->HandleEvent(event), block) << int(kind);
        }
        TDXEvent key{EventKeyDown, 0};
        // Keys pass in both cases; only the mouse is blocked.
        EXPECT_FALSE(panel->HandleEvent(key));
        PaintAll();
        EXPECT_EQ(At(12, 12), Px(0x0080F8));
        // The button may still be the hovered control after its click, so this is cleared before
        // both widgets are destroyed.
        WidgetState.hover = nullptr;
        panel->Destroy();
        button->Destroy();
    }
}

// The parameter runs each test once per surface format. Derived fixtures are suites of their own
// to GoogleTest, so a new one needs its own line here before its tests run.
INSTANTIATE_TEST_SUITE_P(Formats, PlainWidgetsTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, ListBoxTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, ScrollBarTest, ::testing::Values(false, true), fixtures::SurfFormatName);
INSTANTIATE_TEST_SUITE_P(Formats, EditTest, ::testing::Values(false, true), fixtures::SurfFormatName);

}  // namespace
}  // namespace shell
