// The query dialog answered by the user's events: what each answer returns, the focus and the nesting in another
// modal run, the answer lists; its layout worked out by hand from the default looks' "Query" templates and the
// fixture font; and the objectives window with its lines, buttons and the end of the mission.
#include "ingame/dialogs/query_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ingame/tests/dialog_fixture.h"
#include "platform/error.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_game_state.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "tests/fixtures/script_sources.h"
#include "world/world_reset.h"

namespace ingame::dialog_test {
namespace {

const std::vector<std::u16string> YesNo = {u"Yes", u"No"};
const std::vector<std::u16string> Single = {u"OK"};

class QueryTest : public DialogTest {};

TEST_P(QueryTest, EachAnswerOfTheUserGivesItsResult) {
    struct Case {
        const char* name;
        std::vector<std::u16string> captions;
        bool allowEscape;
        std::function<std::string(const ShownDialog&)> script;
        int32_t result;
    };
    const Case cases[] = {
        {"one answer, Enter", Single, false, [](const ShownDialog&) { return Key("Return"); }, 0},
        {"one answer, Space", Single, false, [](const ShownDialog&) { return Key("Space"); }, 0},
        {"one answer, a click", Single, false, [](const ShownDialog& d) { return Click(d.buttons[0]); }, 0},
        // Esc is always allowed with a single answer.
        {"one answer, Esc", Single, false, [](const ShownDialog&) { return Key("Escape"); }, QueryEscaped},
        // Without escape Esc changes nothing, nor do Enter and Space with two answers: the click decides.
        {"two answers, Esc not allowed", YesNo, false,
         [](const ShownDialog& d) { return Key("Escape") + Key("Return") + Key("Space") + Click(d.buttons[1]); }, 1},
        {"two answers, Esc allowed", YesNo, true, [](const ShownDialog&) { return Key("Escape"); }, QueryEscaped},
        {"two answers, the first clicked", YesNo, true, [](const ShownDialog& d) { return Click(d.buttons[0]); }, 0},
        // The dialog holds the focus: the marked letter of a caption, as its button shows it, chooses that answer.
        {"a hot key", {u"|Yes", u"|No"}, false, [](const ShownDialog&) { return Key("N"); }, 1},
        {"a marked lower-case letter", {u"Y|es", u"N|o"}, false, [](const ShownDialog&) { return Key("E"); }, 0},
        // With Ctrl held, or a letter no caption marks, nothing is chosen: the click decides.
        {"a hot key with Ctrl",
         {u"|Yes", u"|No"},
         false,
         [](const ShownDialog& d) { return Key("ctrl+N") + Click(d.buttons[0]); },
         0},
        {"an unmarked letter",
         {u"|Yes", u"|No"},
         false,
         [](const ShownDialog& d) { return Key("E") + Key("S") + Click(d.buttons[1]); },
         1},
    };
    const size_t forms = shell::WidgetState.desktop->children.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::u16string> captions = c.captions;
        Answer(c.script);
        EXPECT_EQ(ShowQuery(u"Go on", captions, c.allowEscape), c.result);
        EXPECT_TRUE(shown.shown);
        EXPECT_TRUE(shown.focused);
        EXPECT_EQ(captions, c.captions) << "the caller's list";
        // The text box's own colour name, not the look's label colours.
        ASSERT_TRUE(shown.text);
        EXPECT_EQ(shown.text->colour, 0xF8F800);
        EXPECT_EQ(shell::WidgetState.desktop->children.size(), forms) << "the dialog is freed";
    }
}

TEST_P(QueryTest, NothingIsShownForNoAnswerAndTooManyAnswersAreRefused) {
    const size_t forms = shell::WidgetState.desktop->children.size();
    bool ran = false;
    shell::PendingFrameCallback = [&ran](shell::TDXForm*) { ran = true; };
    EXPECT_EQ(ShowQuery(u"Nobody asks", {}, false), 0);
    const std::vector<std::u16string> twelve(12, u"A");
    try {
        ShowQuery(u"Too many", twelve, true);
        ADD_FAILURE() << "twelve answers were shown";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), "ShowQuery: at most 11 answers");
    }
    EXPECT_EQ(shell::WidgetState.desktop->children.size(), forms);
    EXPECT_TRUE(shell::PendingFrameCallback) << "no modal run took the callback";
    EXPECT_FALSE(ran);
    const std::vector<std::u16string> eleven(11, u"A");
    Answer([](const ShownDialog& d) { return Click(d.buttons[10]); });
    EXPECT_EQ(ShowQuery(u"Many", eleven, false), 10);
}

TEST_P(QueryTest, TheFocusComesBackAndAQueryInsideAModalRunReturnsIntoIt) {
    Holder* holder = shell::TDXControl::Create<Holder>(form, 0, 0, 10, 10, "Holder");
    shell::WidgetState.focus = holder;
    Answer([](const ShownDialog&) { return Key("Return"); });
    EXPECT_EQ(ShowQuery(u"Go on", Single, false), 0);
    EXPECT_EQ(shell::WidgetState.focus, holder);

    // An outer modal form asks on Q and ends on X.
    class Outer : public shell::TDXForm {
    public:
        void KeyDown(int32_t key, int32_t) override {
            if (key == 'Q') {
                arm();
                answer = ShowQuery(u"Inner", YesNo, false);
                focusAfter = shell::WidgetState.focus;
            } else if (key == 'X') {
                modalResult = 5;
            }
        }
        std::function<void()> arm;
        int32_t answer = -99;
        shell::TDXControl* focusAfter = nullptr;
    };
    Outer* outer = shell::TDXControl::Create<Outer>(shell::WidgetState.desktop, 0, 0, 100, 100, "Outer");
    outer->arm = [this] { Answer([](const ShownDialog& d) { return Click(d.buttons[1]); }); };
    shell::WidgetState.focus = nullptr;
    int32_t frames = 0;
    shell::PendingFrameCallback = [&](shell::TDXForm*) {
        if (++frames == 1)
            for (const platform::ScriptedEvent& e : platform::ParseEventScript(Key("Q"), "q")) windows_.Feed(e.event);
        if (outer->answer != -99 && frames < 100) {
            for (const platform::ScriptedEvent& e : platform::ParseEventScript(Key("X"), "x")) windows_.Feed(e.event);
            frames = 100;
        }
        if (frames == 60) windows_.PostQuitMessage(0);
    };
    EXPECT_EQ(outer->ShowModal(), 5) << "the outer run went on after the query";
    EXPECT_EQ(outer->answer, 1);
    EXPECT_EQ(outer->focusAfter, nullptr) << "the outer run's focus is back";
    outer->Destroy();
}

TEST_P(QueryTest, TheAnswerListsHoldTheirTextsAndFollowTheLoadedTable) {
    struct Case {
        const QueryCaptionList* list;
        std::vector<std::u16string> captions;
    };
    const Case cases[] = {{&QueryYesNo, {u"Yes", u"No"}},
                          {&QueryOk, {u"OK"}},
                          {&QueryOkGoTo, {u"OK", u"Go there"}},
                          {&QueryCancel, {u"Cancel"}},
                          {&QueryOkCancel, {u"OK", u"Cancel"}}};
    for (const Case& c : cases) EXPECT_EQ(c.list->Captions(), c.captions);
    core::LoadTextTable(core::BuildTextTable("483\tJa\n484\tNein\n", "german"), "german");
    EXPECT_EQ(QueryYesNo.Captions(), (std::vector<std::u16string>{u"Ja", u"Nein"}));
    // They stand where the answers go.
    Answer([](const ShownDialog& d) { return Click(d.buttons[1]); });
    EXPECT_EQ(ShowQuery(u"Weiter?", QueryYesNo, false), 1);
}

// --- Layout of the default looks ---

// The default "Query" templates. Amer: window (0, 0), nx 24, ny 5, 280 x 100 (20 + 10 nx + 20 by 20 + 12 ny + 20);
// text box (20, 18), 240 x 34; button (82, 58), nx 16, 116 x 24 (10 + 6 nx + 10): margin x 40, gap 6, bottom
// margin 18. Alien: window nx 22, ny 1, 312 x 116 (24 + 12 nx + 24 by 48 + 44 ny + 24); text box (24, 14),
// 264 x 30; button (64, 56), nx 20, 184 x 28 (12 + 8 nx + 12): margin x 48, gap 12, bottom margin 32. On 640 x 480
// the Amer band runs from 15, 345 high; the Alien band from 100, 380 high.
class QueryLayoutTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        UseOnlyDefaultLooks();
    }
    // The dialog of a query with the answers, clicked away at once.
    ShownDialog Layout(int32_t look, std::u16string_view text, const std::vector<std::u16string>& captions) {
        LoadLook(look);
        Answer([](const ShownDialog& d) { return Click(d.buttons.back()); });
        EXPECT_EQ(ShowQuery(text, captions, false), static_cast<int32_t>(captions.size()) - 1);
        return shown;
    }
};

struct Box {
    int32_t left, top, width, height;
};
void ExpectAt(const ShownControl& c, const Box& b, const std::string& what) {
    EXPECT_EQ(c.left, b.left) << what;
    EXPECT_EQ(c.top, b.top) << what;
    EXPECT_EQ(c.width, b.width) << what;
    EXPECT_EQ(c.height, b.height) << what;
}

TEST_P(QueryLayoutTest, TheDialogIsSizedFromTheTemplateAndTheText) {
    const std::u16string sixty(60, u'A'), seventy(70, u'A'), twentyFive(25, u'A');
    // Sixty words of 4 letters: 13 to a line of 240 (13 * 16 + 12 blanks of 2 = 232), five lines.
    std::u16string fiveLines = u"AAAA";
    for (int n = 1; n < 60; ++n) fiveLines += u" AAAA";
    struct Case {
        const char* name;
        int32_t look;
        std::u16string text;
        std::vector<std::u16string> captions;
        Box dialog;
        Box label;  // on the screen
        std::vector<Box> buttons;
    };
    const Case cases[] = {
        // Needed 2 * 24 + label bottom 24 + 6 + 18 = 96: ny 5 (100) is the first above, and the template's own.
        // Dialog at ((640 - 280) / 2, (345 - 100) / 2 + 15); buttons at x (280 - 116) / 2 = 82, the last at
        // 100 - 18 - 24 = 58, the first 24 above.
        {"Amer, one line, two answers",
         1,
         u"Go on",
         {u"Yes", u"No"},
         {180, 137, 280, 100},
         {200, 155, 240, 6},
         {{262, 171, 116, 24}, {262, 195, 116, 24}}},
        // A caption of 25 letters needs 100 + 10: 116 - 6 = 110 is not less, so the button stays.
        {"Amer, a caption that just fits",
         1,
         u"Go on",
         {twentyFive},
         {180, 137, 280, 100},
         {200, 155, 240, 6},
         {{262, 195, 116, 24}}},
        // 240 + 10 = 250 wide: 116 + 6k > 250 first for k = 23 (254), wider than the text box, so the label takes
        // 254 and the window the least nx with 10 nx > 254 + 40: 30 (340); the label is then 340 - 40 = 300 wide.
        {"Amer, a caption wider than the text box",
         1,
         u"Go on",
         {sixty},
         {150, 137, 340, 100},
         {170, 155, 300, 6},
         {{193, 195, 254, 24}}},
        // 30 high, the label's bottom 48: needed 48 + 48 + 6 + 18 = 120, ny 7 (124) the first above.
        {"Amer, five wrapped lines",
         1,
         fiveLines,
         {u"Yes", u"No"},
         {180, 125, 280, 124},
         {200, 143, 240, 30},
         {{262, 183, 116, 24}, {262, 207, 116, 24}}},
        // The rows equal the answers: 48 + 44 * 2 + 24 = 160; at ((640 - 312) / 2, (380 - 160) / 2 + 100).
        {"Alien, two answers",
         0,
         u"Go on",
         {u"Yes", u"No"},
         {164, 210, 312, 160},
         {188, 224, 264, 6},
         {{228, 282, 184, 28}, {228, 310, 184, 28}}},
        // 290 wide: 184 + 8k > 290 first for k = 14 (296); the window 12 nx > 296 + 48 first for nx 29 (396), but the
        // label keeps the text box's 264.
        {"Alien, a wide caption",
         0,
         u"Go on",
         {seventy},
         {122, 232, 396, 116},
         {146, 246, 264, 6},
         {{172, 288, 296, 28}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShownDialog d = Layout(c.look, c.text, c.captions);
        ExpectAt(d.dialog, c.dialog, "dialog");
        ExpectAt(d.frame, c.dialog, "frame");
        ASSERT_TRUE(d.text);
        ExpectAt(d.text->at, c.label, "label");
        EXPECT_EQ(d.text->caption, c.text);
        EXPECT_EQ(d.text->flags, shell::WordWrapFlag);
        EXPECT_EQ(d.background, -1);
        ASSERT_EQ(d.buttons.size(), c.buttons.size());
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            ExpectAt(d.buttons[i], c.buttons[i], "button " + std::to_string(i));
            EXPECT_EQ(d.commands[i], static_cast<int32_t>(i) + 1);
        }
    }
}

// The default objectives window and a query stand in both looks, with every element they ask for.
TEST_P(QueryLayoutTest, TheDefaultLooksHoldTheQueryAndTheObjectivesWindow) {
    for (int32_t look : {1, 0}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        for (const char* element : {"window", "textbox", "button"}) {
            shell::OElement e;
            shell::FindTemplateElement("Query", element, e);
            EXPECT_FALSE(e.kind.empty()) << element;
        }
        for (const char* element : {"window", "textbox", "continue", "endmission"}) {
            shell::OElement e;
            shell::FindTemplateElement("Mission objectives", element, e);
            EXPECT_FALSE(e.kind.empty()) << element;
        }
        const ShownDialog query = Layout(look, u"Go on", {u"OK"});
        EXPECT_GT(query.dialog.width, 0);
        EXPECT_GT(query.dialog.height, 0);
        zorl::ScriptGameState.endTheMissionAllowed = true;
        Answer([](const ShownDialog& d) { return Click(d.buttons[0]); });
        ShowMissionObjectives(std::vector<std::string>{"Tcaption", "Nnew"});
        zorl::ScriptGameState.endTheMissionAllowed = false;
        ASSERT_EQ(shown.buttons.size(), 2u);
        EXPECT_GT(shown.dialog.width, 0);
        EXPECT_GT(shown.dialog.height, 0);
        for (const ShownControl& b : shown.buttons) {
            EXPECT_GT(b.width, 0) << b.name;
            EXPECT_GT(b.height, 0) << b.name;
            EXPECT_TRUE(b.left >= shown.dialog.left && b.left + b.width <= shown.dialog.left + shown.dialog.width &&
                        b.top >= shown.dialog.top && b.top + b.height <= shown.dialog.top + shown.dialog.height)
                << b.name;
        }
    }
}

// --- The objectives window ---

class ObjectivesTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        world::ResetWorldState();
        zorl::InstallScriptTables();
        zorl::SetScriptMission("test");
        sources.Add("main", "on EndTheMissionRaised(x) do DebugLog('mission ended');\n");
        zorl::ZORL_compile_mission();
        zorl::ZORL_alloc_runtime();
        previousSink = zorl::SetRuntimeErrorSink([this](const std::string& line) { scriptLog.push_back(line); });
    }
    void TearDown() override {
        zorl::SetRuntimeErrorSink(previousSink);
        zorl::ZORL_free_all();
        zorl::ZORL_forget_sources();
        zorl::SetScriptMission("");
        zorl::ResetScriptRuntime();
        world::ResetWorldState();
        zorl::ScriptGameState.endTheMissionAllowed = false;
        DialogTest::TearDown();
    }

    fixtures::ScriptSources sources;
    std::vector<std::string> scriptLog;
    zorl::RuntimeErrorSink previousSink;
};

// The window of the test look: lines from (10, 10), 100 wide, each its height + 10 below the one before; the form
// height is the last y + bottom margin 2 + 14 + gap 4, and the window grows by rows of 10 until it is higher.
TEST_P(ObjectivesTest, EachLineShowsItsTextInTheColoursOfItsKind) {
    const std::vector<std::string> lines = {"Tcaption", "Nnew", "Oold", "Xgone", "?plain"};
    Answer([](const ShownDialog& d) { return Click(d.buttons[0]); });
    ShowMissionObjectives(lines);
    struct Expected {
        std::u16string caption;
        int32_t colour;
        uint16_t flags;
    };
    const Expected expected[] = {{u"caption", 0x0000F8, 0x04},
                                 {u"new", 0x00F8F8, 0x04},
                                 {u"old", 0xF800F8, 0x04},
                                 {u"gone", 0x808080, 0x104},
                                 {u"plain", 0xF80000, 0x04}};  // the label's own "Label text"
    ASSERT_EQ(shown.lines.size(), std::size(expected));
    // 5 lines: y 10 + 5 * 16 = 90; form height 110; 40 + 10k > 110 first for k = 8: 120 high. At
    // ((640 - 120) / 2, (345 - 120) / 2 + 15).
    ExpectAt(shown.dialog, {260, 127, 120, 120}, "dialog");
    EXPECT_EQ(shown.background, -1);
    EXPECT_FALSE(shown.focused);
    EXPECT_TRUE(shown.allowEscape);
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown.lines[i].caption, expected[i].caption);
        EXPECT_EQ(shown.lines[i].colour, expected[i].colour);
        EXPECT_EQ(shown.lines[i].flags, expected[i].flags);
        ExpectAt(shown.lines[i].at, {270, 137 + 16 * static_cast<int32_t>(i), 100, FontHeight}, "line");
    }
}

TEST_P(ObjectivesTest, TheEndMissionButtonIsThereOnlyWhenAllowedAndRaisesTheEventOnce) {
    struct Case {
        const char* name;
        bool allowed;
        std::function<std::string(const ShownDialog&)> script;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"not allowed, continue clicked", false, [](const ShownDialog& d) { return Click(d.buttons[0]); }, {}},
        {"not allowed, Esc", false, [](const ShownDialog&) { return Key("Escape"); }, {}},
        // The hidden button's hot key does nothing; the continue button's closes.
        {"not allowed, hot keys", false, [](const ShownDialog&) { return Key("E") + Key("C"); }, {}},
        {"allowed, continue", true, [](const ShownDialog&) { return Key("C"); }, {}},
        {"allowed, end mission clicked",
         true,
         [](const ShownDialog& d) { return Click(d.buttons[1]); },
         {"\"mission ended\""}},
        {"allowed, end mission's hot key", true, [](const ShownDialog&) { return Key("E"); }, {"\"mission ended\""}},
    };
    const size_t forms = shell::WidgetState.desktop->children.size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptLog.clear();
        zorl::ScriptGameState.endTheMissionAllowed = c.allowed;
        Answer(c.script);
        ShowMissionObjectives(std::vector<std::string>{"Nnew"});
        EXPECT_EQ(scriptLog, c.log);
        ASSERT_EQ(shown.buttons.size(), 2u);
        EXPECT_EQ(shown.commands, (std::vector<int32_t>{632, 631}));
        EXPECT_EQ(shown.hotKeys, (std::vector<char>{'C', 'E'}));
        // One line: y 26, form height 46; 40 + 10k > 46 for k = 1: 50 high, the buttons at 50 - 14 - 2 = 34.
        EXPECT_EQ(shown.dialog.height, 50);
        const ShownControl& cont = shown.buttons[0];
        const ShownControl& end = shown.buttons[1];
        EXPECT_EQ(cont.top - shown.dialog.top, 34);
        if (c.allowed) {
            EXPECT_EQ(cont.left - shown.dialog.left, 10);
            EXPECT_TRUE(end.visible);
            EXPECT_EQ(end.left - shown.dialog.left, 80);
            EXPECT_EQ(end.top - shown.dialog.top, 34);
            EXPECT_EQ(end.width, 30);
        } else {
            EXPECT_EQ(cont.left - shown.dialog.left, (120 - 30) / 2);
            EXPECT_FALSE(end.visible);
            EXPECT_EQ(end.width, 0);
        }
        EXPECT_EQ(shell::WidgetState.desktop->children.size(), forms);
    }
}

TEST_P(ObjectivesTest, EveryLineIsShownHoweverManyThereAre) {
    std::vector<std::string> lines;
    for (int n = 0; n < 14; ++n) lines.push_back("Oline");
    Answer([](const ShownDialog&) { return Key("Escape"); });
    ShowMissionObjectives(lines);
    ASSERT_EQ(shown.lines.size(), 14u);
    for (const ShownLabel& line : shown.lines) {
        EXPECT_TRUE(line.at.visible);
        EXPECT_EQ(line.caption, u"line");
    }
    // y 10 + 14 * 16 = 234; form height 254; 40 + 10k > 254 first for k = 22: 260 high, every line inside.
    EXPECT_EQ(shown.dialog.height, 260);
    EXPECT_LE(shown.lines.back().at.top + FontHeight, shown.buttons[0].top);
}

INSTANTIATE_TEST_SUITE_P(Screen565, QueryTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, QueryLayoutTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Screen565, ObjectivesTest, ::testing::Values(true));

}  // namespace
}  // namespace ingame::dialog_test
