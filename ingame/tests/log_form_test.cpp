#include "ingame/dialogs/log_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "ingame/tests/dialog_fixture.h"
#include "platform/window.h"
#include "shell/image_compound.h"
#include "shell/image_scroll_bar.h"
#include "shell/image_widgets.h"
#include "tests/fixtures/map_makers.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/world_reset.h"

namespace ingame {
namespace {

using dialog_test::DialogTest;
using dialog_test::LetterWidth;

// The width of the list's rows: nineteen letters and a little.
constexpr int32_t StringsWidth = 80;

int32_t Colour(const char* name) {
    return shell::GetUIColor(name);
}
std::u16string Row(int32_t index, const char* colourName, std::u16string_view text) {
    const std::string head = "{" + std::to_string(index) + "}#C" + std::to_string(Colour(colourName)) + " ";
    return std::u16string(head.begin(), head.end()) + std::u16string(text);
}

// The log form of the 640-wide look, over a small log. The look's "640_Log": the window "mwin" (nx 10, ny 10), "ok"
// ("qbtn"), "hide1".."hide3" (check boxes "tick"), the list's place "box" at (10, 20); its "640_Loglistbox": the
// window "qwin", the rows "strings" StringsWidth x 6, the scroll bar "vbar".
class LogFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        world::ResetWorldState();
        std::vector<fixtures::LookColour> colours = {{"Label back", 0x000010}};
        int32_t value = 0x100000;
        for (const char* name :
             {"Log dialogs", "Log query", "Log queryanswer", "Log querychoosenanswer", "Log hints", "Log messages"})
            colours.push_back({name, value += 0x010101});
        LoadColours(colours);
        pack_.Put(std::string(shell::UIParamsFileName), "LogForm\r\n1\r\n1\r\n100 50 0 0\r\n");
        shell::LoadUIParams();

        fixtures::WidgetLook look = TestLook();
        auto element = [](const char* kind, const char* name, int32_t x, int32_t y, const char* picture) {
            fixtures::LookElement e = Element(kind, name, x, y, picture);
            e.colour = "Label text";
            return e;
        };
        fixtures::LookElement window = element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = window.ny = 10;
        fixtures::LookElement box = element("Area", "box", 10, 20, "");
        box.width = 60;
        box.height = 40;
        look.Template("640_Log").elements = {window,
                                             element("Button", "ok", 5, 100, "qbtn"),
                                             element("Checkbox", "hide1", 5, 5, "tick"),
                                             element("Checkbox", "hide2", 40, 5, "tick"),
                                             element("Checkbox", "hide3", 80, 5, "tick"),
                                             box};
        fixtures::LookElement listWindow = element("FrameFlow", "window", 0, 0, "qwin");
        fixtures::LookElement strings = element("Text", "strings", 2, 2, "");
        strings.width = StringsWidth;
        strings.height = 6;
        look.Template("640_Loglistbox").elements = {listWindow, strings, element("Scrollbar", "scroll", 0, 0, "vbar")};
        look.PutInto(pack_);
        LoadLook(1);
        fixtures::MakeFlatMapOf(40, 40);
        world::ViewOrigin = {0, 0, 200, 100, 200, 100};
        world::ClearMessageLog();
        logForm = shell::TDXControl::Create<TLogForm>(form, 0, 0, 0, 0, "LogFrom");
        logForm->Hide();
    }
    void TearDown() override {
        world::ResetWorldState();
        core::ResetRandomStreams();
        DialogTest::TearDown();
    }
    static void Log(std::u16string_view text, int32_t kind, int32_t jump = 0, int32_t x = 0, int32_t y = 0) {
        world::AddLogMessage(nullptr, text, kind, jump, x, y);
    }
    const std::vector<std::u16string>& Rows() const { return logForm->list->items; }

    TLogForm* logForm = nullptr;
};

TEST_P(LogFormTest, DialogueWrapsAtBlanksWithTheSpeakersIndent) {
    int32_t colour = 0;
    const engine::TDXFont* font = engine::GetColorFont("Label text", colour);
    // The fixture font draws letters and blanks only: "Ann: " is three letters and a blank wide, and the position
    // code of the continuation rows measures as its blank.
    const std::u16string indent = u"#14 ";
    ASSERT_EQ(font->TextWidth(u"Ann: "), 3 * LetterWidth + 2);
    struct Case {
        const char16_t* text;
        std::vector<std::u16string> rows;
    };
    const Case cases[] = {
        {u"Ann: go to the hill now and wait there for the others",
         {u"Ann: go to the hill now ", indent + u"and wait there ", indent + u"for the others"}},
        // A word wider than the list breaks before the letter that no longer fits, and the wrapping ends.
        {u"abcdefghijklmnopqrstuvwxyz", {u"abcdefghijklmnopqrs", u"tuvwxyz"}},
        {u"Ann: abcdefghijklmnopqrstuvwxyz", {u"Ann: ", indent + u"abcdefghijklmnopq", indent + u"rstuvwxyz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(WrapLogText(c.text, font, StringsWidth), c.rows);
    }
    // The speaker's ":" must come before the fortieth character (blanks: the line stays narrow); there and later
    // it is a letter like any other.
    EXPECT_EQ(WrapLogText(std::u16string(38, u' ') + u": b", font, StringsWidth),
              (std::vector<std::u16string>{std::u16string(38, u' ') + u": ", u"#78 b"}));
    EXPECT_EQ(WrapLogText(std::u16string(39, u' ') + u": b", font, StringsWidth),
              (std::vector<std::u16string>{std::u16string(39, u' ') + u": ", u"b"}));
}

TEST_P(LogFormTest, RowsByGroupAndTheBoxesThatHideThem) {
    Log(u"Ann: hi", 0);
    Log(u"Hint one\rsecond\rthird", 1);
    Log(u"Base lost", 2);
    Log(u"", 3);  // an empty text lists nothing
    Log(u"Q?", 8);
    Log(u"Yes", 9);
    Log(u"No", 10);
    Log(u"Level up", 7);
    logForm->Show();
    const std::vector<std::u16string> all = {
        Row(0, "Log dialogs", u"Ann: hi"),    Row(1, "Log hints", u"Hint onesecond"),
        Row(2, "Log messages", u"Base lost"), Row(4, "Log query", u"Q?"),
        Row(5, "Log queryanswer", u"Yes"),    Row(6, "Log querychoosenanswer", u"No"),
        Row(7, "Log messages", u"Level up")};
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(logForm->list->selection, 6);

    logForm->boxes[0]->SetChecked(true);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{all[1], all[2], all[6]}));
    logForm->boxes[0]->SetChecked(false);
    logForm->boxes[1]->SetChecked(true);
    logForm->boxes[2]->SetChecked(true);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{all[0], all[3], all[4], all[5]}));
}

TEST_P(LogFormTest, AnEntryAddedWhileShownIsListedAtTheNextTick) {
    for (int i = 0; i < 20; ++i) Log(u"Message", 2);
    logForm->Show();
    EXPECT_EQ(logForm->left, 100);
    EXPECT_EQ(logForm->top, 50);
    Log(u"The newest", 2);
    EXPECT_EQ(Rows().size(), 20u);
    logForm->Tick();
    ASSERT_EQ(Rows().size(), 21u);
    EXPECT_EQ(Rows().back(), Row(20, "Log messages", u"The newest"));
    EXPECT_EQ(logForm->list->selection, 20);
    EXPECT_EQ(logForm->list->scrollBar->position, logForm->list->scrollBar->maximum);
}

TEST_P(LogFormTest, DoubleClickGoesToTheEntryAndEnterEscOrOkHidesAndTheScreenIsDrawnAnew) {
    Log(u"Nothing here", 2);
    Log(u"Look at the hill", 2, world::LogJump::ToHex, 30, 20);
    logForm->Show();
    logForm->list->selection = 1;
    logForm->list->onDoubleClick(logForm->list);
    EXPECT_EQ(logForm->selectedEntry, 1);
    const world::ScreenPos hill = world::HexToScreen(30, 20);
    EXPECT_EQ(world::ViewOrigin.x + 100, hill.x);
    EXPECT_EQ(world::ViewOrigin.y + 50, hill.y);

    // The window lies over the map view, which copies only what changed on the map: once it is hidden the whole
    // screen is drawn anew.
    struct Way {
        const char* name;
        std::function<void()> hide;
    };
    EXPECT_EQ(logForm->okButton->caption, "OK") << "the button says what it does";
    const Way ways[] = {{"Enter", [&] { logForm->KeyDown(platform::VkReturn, 0); }},
                        {"Esc", [&] { logForm->KeyDown(platform::VkEscape, 0); }},
                        {"OK", [&] { logForm->Command(LogOkCommand); }},
                        {"its button", [&] { logForm->Hide(); }}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        logForm->Show();
        shell::WidgetState.desktop->Paint();
        ASSERT_EQ(shell::WidgetState.desktop->redrawCounter, 0);
        way.hide();
        EXPECT_FALSE(logForm->visible);
        EXPECT_GT(shell::WidgetState.desktop->redrawCounter, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Screen565, LogFormTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame
