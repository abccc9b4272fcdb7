// The developer test menu on the headless display, in a temporary program folder: its controls where they belong and
// the one that covers another, the test list of "MapList.txt" and the TIMEDEMO mission, the way back from every game
// and sequence it starts, the screen size, the menus and the quit it hands over to, the profiles it makes and
// chooses, the load form, and the development tools that may fail without ending the program.
#include "frontend/demo_menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/pakformat/pack_entry.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/surf.h"
#include "frontend/profile_form.h"
#include "frontend/tests/frontend_fixture.h"
#include "ingame/multiplayer_cells.h"
#include "ingame/screen/game_screen.h"
#include "platform/scoped_hook.h"
#include "shell/command_line.h"
#include "shell/dx_widgets.h"
#include "shell/main_window.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "shell/video_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/recording_sound_calls.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;

// The named controls' rectangles of the test's UI parameters, all inside the 640 x 480 screen.
struct NamedPlace {
    const char* name;
    int32_t x, y, w, h;
};
// The table is used twice: SetUp writes its rows into the UI parameter file that places the
// controls, and the first test reads the same rows as the expected rectangles. A changed number
// therefore moves both sides together.
constexpr NamedPlace NamedPlaces[] = {
    {"MainMenuProfLst", 10, 70, 190, 150},
    {"MainMenuNewProfEd", 10, 230, 190, 20},
    {"MainMenuNewProfBtn", 10, 255, 190, 20},
    {"MainMenuTestLst", 250, 60, 200, 150},
    {"MainMenuLoadGame", 250, 215, 95, 20},
    {"MainMenuLoadSavedGame", 355, 215, 95, 20},
    {"MainMenuCampaign", 470, 30, 160, 20},
    {"MainMenuMPLayerBtn", 470, 55, 160, 20},
    {"MainMenuTech1", 470, 80, 160, 20},
    {"MainMenuTech2", 470, 105, 160, 20},
    {"Yrsel", 470, 130, 160, 20},
    {"MainMenuQuitBtn", 470, 155, 160, 20},
    // The receiver sequence form's area.
    {"AsciiArea", 80, 60, 480, 360},
};

// Each line is a number, a tab and the text. The closing newline is needed even on the last line,
// because SetUp cuts the string at newlines and drops a tail without one.
constexpr const char* DemoTexts = "493\tMain menu\n933\tOutpost\n936\tLoad saved\n937\tStart test\n938\tMeadow\n";
constexpr uint16_t LogoWord = 0x03E0;  // green in 5-5-5

// A load form that closes as soon as it is shown, with the result and the name the test gives it.
class FakeLoadForm : public shell::TDXForm, public ingame::LoadFormAccess {
public:
    void FormShow() override {
        ++runs;
        // Setting the result while the form is being shown ends the modal run at once, so a test
        // needs no scripted click to close it.
        modalResult = result;
    }
    void SetSaveMode(bool save) override { saveMode = save ? 1 : 0; }
    std::string ChosenName() const override { return chosen; }

    int32_t result = 0;
    std::string chosen;
    // -1 means that SetSaveMode was not called, which tells a missing call apart from a call with
    // false, noted as 0.
    int32_t saveMode = -1;
    int32_t runs = 0;

protected:
    ~FakeLoadForm() override = default;
};

// Notes the commands it is sent.
class RecordingForm : public shell::TDXForm {
public:
    // The base class is not called, so a command sent here has no effect beyond the note.
    void Command(int32_t id) override { commands.push_back(id); }
    std::vector<int32_t> commands;

protected:
    ~RecordingForm() override = default;
};

class DemoMenuTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        LoadColours({{"Listbox text", 0x00F8F8},
                     {"Listbox back", 0x000080},
                     {"Listbox lista active", 0x808000},
                     {"Listbox lista inactive", 0x008000},
                     {"Edit text", 0xF8F8F8},
                     {"Edit border active", 0x80F880},
                     {"Edit border inactive", 0x408040},
                     {"Button text hi-light", 0xF800F8},
                     {"Button text hi-light disable", 0x808080},
                     {"Button text disable", 0x800080},
                     {"Scrollbar pozadi", 0x808080},
                     {"Scrollbar ramecek", 0xF80080},
                     {"GameScreen Vypisy text", 0xF8F8F8}});
        // The table wants its texts in number order.
        std::vector<std::pair<int, std::string>> texts;
        // Cuts both sources into lines keyed by their number. stoi stops at the tab, so "493\tMain
        // menu\n" gives 493 paired with the whole line; end + 1 - at keeps the newline, so the
        // lines can be joined again without adding separators.
        for (const std::string_view source : {std::string_view(FrontendTexts), std::string_view(DemoTexts)}) {
            for (size_t at = 0, end; (end = source.find('\n', at)) != std::string::npos; at = end + 1)
                texts.emplace_back(std::stoi(std::string(source.substr(at))),
                                   std::string(source.substr(at, end + 1 - at)));
        }
        // Pairs compare by their number first. Sorting the bare strings would put "1000" before
        // "933", which is not number order.
        std::sort(texts.begin(), texts.end());
        std::string table;
        for (const auto& text : texts) table += text.second;
        core::LoadTextTable(core::BuildTextTable(table, "fixture"), "fixture");
        std::string params;
        // Writes one record per control: its name, two lines with 1, then the rectangle as left,
        // top, width and height. The test list becomes "MainMenuTestLst", "1", "1", "250 60 200
        // 150", each line ended by CR LF.
        for (const NamedPlace& p : NamedPlaces) {
            params += std::string(p.name) + "\r\n1\r\n1\r\n" + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                      std::to_string(p.w) + " " + std::to_string(p.h) + "\r\n";
        }
        // The file has to be in the pack before LoadUIParams reads it, and both come before any
        // menu is made, since the menu takes its places from these parameters.
        pack_.Put(std::string(shell::UIParamsFileName), params);
        shell::LoadUIParams();
        // The picture has the logo's exact size and a single colour, so one pixel read from it can
        // stand for the whole logo when the painted screen is checked.
        pack_.files[engine::ResolveImagePath(DemoLogoPicture)] = fixtures::Tga16(
            DemoLogoWidth, DemoLogoHeight, std::vector<uint16_t>(DemoLogoWidth * DemoLogoHeight, LogoWord));
        // The lists draw their scroll bars from the shared picture.
        pack_.files[engine::ResolveImagePath("ScrollbarImage.tga")] =
            fixtures::Tga16(64, 96, std::vector<uint16_t>(64 * 96, 0x4210));
        // The missions the tests start.
        for (const char* mission : {"Outpost", "Meadow"})
            pack_.Put("Missions\\" + std::string(mission) + "\\description.txt", "MISSION\r\nEND_OF_MISSION\r\n");
        // With the same size in each mode, showing the menu does not resize the screen. A test
        // that wants a resize sets its own size for the menu mode before it makes the menu.
        shell::ScreenModes.sizes.fill({ScreenW, ScreenH});
        shell::ScreenModes.current = shell::ScreenModeNone;
        // This flag and the next live outside the fixture and would carry over from one test to
        // the next, so they are reset both here and in TearDown.
        TimeDemoStarted = false;
        ingame::MultiFrameHookOn = false;
    }
    void TearDown() override {
        // After a game start the hook leads back to this test's menu. It is cleared before the
        // base fixture is taken down, so that no later call can reach a menu that is gone.
        ingame::SetEndOfGameHook({});
        shell::ResetTopForms();
        shell::ResetStartupSwitches();
        TimeDemoStarted = false;
        ingame::MultiFrameHookOn = false;
        FrontendTest::TearDown();
        core::ResetDataSetup();
    }

    // The menu as the factory makes it, its game starts noted in `started`; shown unless asked otherwise.
    TDemoMenu* MakeMenu(bool show = true) {
        // The menu becomes a child of the desktop, so the fixture's pointer does not own it. A
        // test that makes several menus destroys each one before it makes the next.
        menu = shell::TDXControl::Create<TDemoMenu>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "DemoMenu");
        // Replaces only the last step of a start. The menu still checks the name, hides itself and
        // sets the end of game hook, while the game becomes a note of kind and name: "0 Outpost"
        // for a mission, "3 first" for a saved game.
        menu->calls.startGame = [this](int32_t kind, const std::string& name) {
            started.push_back(std::to_string(kind) + " " + name);
        };
        if (show) menu->Show();
        return menu;
    }
    // Call it before MakeMenu, as the tests here do, so that the menu finds the file when it fills
    // its list.
    void WriteMapList(const std::string& text) const { tree_.Write("MapList.txt", text); }

    // Feeds the events of a script and handles them.
    void Do(const std::string& script) {
        // All events are queued before the single Pump handles them, so a script with several
        // steps, such as a click followed by a key, runs in order within one call.
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(script, "test")) windows_.Feed(e.event);
        Pump();
        // An exception inside the window procedure does not reach the test by itself; it is kept
        // in a slot for the thread. Reading the slot here turns it into a test failure.
        const std::optional<std::string> error = engine::ThreadErrors().Get(engine::ThreadErrorSlot::WindowProcedure);
        // The streamed part is evaluated only when the expectation fails, so the optional is read
        // only when it holds a text.
        EXPECT_FALSE(error) << *error;
        // Emptied so that an error already reported does not fail the next script as well.
        engine::ThreadErrors().Clear();
    }
    shell::TDXControl* Child(const std::string& name) const {
        // Looks at direct children only and returns the first with the name, or null when there is
        // none. Callers must check for null before they use the result.
        for (shell::TDXControl* c : menu->children)
            if (c->name == name) return c;
        return nullptr;
    }
    std::vector<std::string> ListOf(const shell::TDXListBox& list) const {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < list.items.Count(); ++i) lines.push_back(platform::Utf16ToUtf8(list.items.Get(i)));
        return lines;
    }
    // The lines of log channel 7 so far.
    std::vector<std::string> FlowLogLines() const {
        // Lines may still be waiting in memory, so they are written out before the file is read. A
        // file that does not exist counts as an empty log, which is how a test sees that nothing
        // was logged.
        core::FlushAllLogs();
        const fs::path path = tree_.Root() / "LOG_TESTBOX_Multi2.txt_0_.txt";
        std::vector<std::string> lines;
        if (!fs::exists(path)) return lines;
        const std::string text = fixtures::ReadText(path);
        size_t start = 0;
        // Cuts at CR LF and steps over both characters. Empty lines are left out, and so is a last
        // piece without its line end.
        for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            if (end > start) lines.push_back(text.substr(start, end - start));
        return lines;
    }
    bool MessagePosted(uint32_t kind) {
        platform::Message m;
        // Takes messages off the queue until one of the wanted kind turns up or the queue is
        // empty, so everything ahead of it is lost. After a false result the queue is empty, and a
        // later true can only come from something posted in between.
        while (windows_.PeekMessage(m, true))
            if (m.kind == kind) return true;
        return false;
    }

    TDemoMenu* menu = nullptr;
    std::vector<std::string> started;
};

TEST_P(DemoMenuTest, EveryControlStandsWhereItBelongsWithItsCommand) {
    MakeMenu();
    struct Place {
        std::string name;
        int32_t x, y, w, h;
        int32_t command;  // 0: not a button
    };
    // These places are fixed in the menu and not read from the UI parameters. The rows from y 500
    // down lie below a 480 line screen; their bounds can be compared all the same, but a click
    // could not reach them.
    std::vector<Place> places = {
        {"Bt7", 0, 30, 200, 20, 934},
        {"Video seq1", 250, 390, 200, 20, 972},
        {"Video seq2", 250, 410, 200, 20, 973},
        {"Menu", 250, 500, 200, 25, 493},
        {"Rebuild img sizes", 250, 550, 200, 25, 970},
        {"Vexkovo sexy video", 250, 600, 200, 25, 986},
        {"Menu2", 0, 500, 200, 25, 969},
        {"LogaImage", ScreenW - 220, ScreenH - 160, 220, 160, 0},
    };
    // Two rows of six touching buttons: with a width and a step of 50 the sixth starts at 200 + 50
    // * 5 = 450. The commands run on by one, 980 to 985 for the upper row and 974 to 979 for the
    // lower.
    for (int32_t i = 0; i < 6; ++i) {
        places.push_back({"am" + std::to_string(i + 1), 200 + 50 * i, 430, 50, 20, 980 + i});
        places.push_back({"ru" + std::to_string(i + 1), 200 + 50 * i, 450, 50, 20, 974 + i});
    }
    // Controls placed by the UI parameters with the command each one sends, 0 for the edit field
    // and the lists. The campaign button is missing here because it does not stand at its own row
    // of the table; its place is checked further down.
    const std::vector<std::pair<std::string, int32_t>> named = {
        {"MainMenuTech2", 951},         {"Yrsel", 987},
        {"MainMenuQuitBtn", 945},       {"MainMenuNewProfBtn", 953},
        {"MainMenuNewProfEd", 0},       {"MainMenuProfLst", 0},
        {"MainMenuLoadSavedGame", 936}, {"MainMenuLoadGame", 937},
        {"MainMenuTestLst", 0},         {"MainMenuMPLayerBtn", 944},
        {"MainMenuTech1", 933}};
    // A name is looked up in NamedPlaces and passed over when it has no row there, so a control
    // added to this list needs a row in that table to be checked at all.
    for (const auto& [name, command] : named) {
        for (const NamedPlace& p : NamedPlaces)
            if (name == p.name) places.push_back({name, p.x, p.y, p.w, p.h, command});
    }
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        const shell::TDXControl* c = Child(p.name);
        // Stops the test here, since the lines below read through the pointer.
        ASSERT_NE(c, nullptr);
        // Rectangles hold right and bottom edges, not sizes: MainMenuTech1 at 470, 80 with 160 by
        // 20 is expected as {470, 80, 630, 100}.
        EXPECT_EQ(c->GetBoundsRect(), (engine::Rectangle{p.x, p.y, p.x + p.w, p.y + p.h}));
        const auto* button = dynamic_cast<const shell::TDXGenericButton*>(c);
        // For a control that is not a button the cast gives null and the left side becomes 0,
        // which matches the 0 in the table.
        EXPECT_EQ(button ? button->commandId : 0, p.command);
    }
    // Captions are the texts of the commands, but the screen-size button's own.
    EXPECT_EQ(menu->startTestButton->caption, u"Start test");
    EXPECT_EQ(menu->firstDevButton->caption, u"Outpost");
    EXPECT_EQ(menu->screenSizeButton->caption, u"Brenko test");

    // The two campaign buttons share their place; the later one takes the clicks, so 954 is never sent.
    EXPECT_EQ(menu->campaignButton->GetBoundsRect(), menu->secondDevButton->GetBoundsRect());
    Do(ClickOn(*menu->campaignButton));
    EXPECT_EQ(started, std::vector<std::string>{"0 Outpost"});
    menu->Show();
    // Shift stays down for the whole click, which makes the same button start the other mission.
    // It must be released at the end, or the click on the first development button below would be
    // a shifted one too.
    Do("0 keydown Left Shift\n" + ClickOn(*menu->campaignButton) + "0 keyup Left Shift\n");
    EXPECT_EQ(started, (std::vector<std::string>{"0 Outpost", "0 Meadow"}));
    // A game start hides the menu, so it has to be shown again before the next click can land on
    // it.
    menu->Show();
    Do(ClickOn(*menu->firstDevButton));
    EXPECT_EQ(started.back(), "0 Outpost");
}

TEST_P(DemoMenuTest, ItIsBlackWithTheLogoAtTheBottomRight) {
    MakeMenu();
    // The fixture's own form is hidden so that it cannot cover parts of the menu in the painted
    // picture.
    form->Hide();
    shell::WidgetState.desktop->Invalidate();
    shell::WidgetState.desktop->Paint();
    const std::vector<uint16_t> back = Pixels(*engine::DisplayState.back->surface);
    // Rows lie one after another, ScreenW pixels each: with a width of 640 the point (600, 250) is
    // entry 250 * 640 + 600 = 160600.
    auto at = [&](int32_t x, int32_t y) { return back[static_cast<size_t>(y) * ScreenW + x]; };
    // The expected colour comes from the loaded picture and not from LogoWord, because loading may
    // convert the 5-5-5 value to the screen's own format.
    const uint16_t logo = Pixels(*menu->logo->picture->surface)[0];
    // A logo colour of 0 would look like the black background, and the checks below would prove
    // nothing.
    ASSERT_NE(logo, 0);
    // On a 640 x 480 screen these are the logo's first pixel (420, 320) and its last (639, 479).
    // The next line takes (419, 479), one column to the left, so the logo's edge is checked to the
    // pixel.
    for (auto [x, y] : {std::pair{ScreenW - 220, ScreenH - 160}, {ScreenW - 1, ScreenH - 1}}) EXPECT_EQ(at(x, y), logo);
    for (auto [x, y] : {std::pair{220, 5}, {ScreenW - 221, ScreenH - 1}, {600, 250}}) EXPECT_EQ(at(x, y), 0);
}

TEST_P(DemoMenuTest, TheTestListStartsItsSelectedLineAndTheGameEndShowsTheMenuAgain) {
    // The last line has no line end and still has to become an entry.
    WriteMapList("Outpost\r\nMeadow\r\n..\\x\r\nNowhere");
    MakeMenu();
    EXPECT_EQ(ListOf(*menu->testList), (std::vector<std::string>{"Outpost", "Meadow", "..\\x", "Nowhere"}));
    EXPECT_EQ(menu->testList->selection, 0);

    Do(ClickOn(*menu->startTestButton));
    EXPECT_EQ(started, std::vector<std::string>{"0 Outpost"});
    EXPECT_FALSE(menu->visible);
    // No game runs in the test, so calling the hook by hand plays the part of the game's end.
    ingame::CallEndOfGameHook();
    EXPECT_TRUE(menu->visible);

    // A line that is no safe data name never becomes a mission path.
    menu->testList->selection = 2;
    menu->testList->UpdateSelection();
    menu->Command(DemoCommand::StartTestMission);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(menu->visible);
    // Nor does a name the game pack has no mission of.
    menu->testList->selection = 3;
    menu->testList->UpdateSelection();
    menu->Command(DemoCommand::StartTestMission);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(FlowLogLines(), (std::vector<std::string>{"Test mission not started, unsafe name: ..\\x",
                                                        "Test mission not started, no such mission: Nowhere"}));
}

TEST_P(DemoMenuTest, TheListThePlayerUsedTakesTheKeysAgainWhenTheGameEnds) {
    WriteMapList("Outpost\r\nMeadow\r\nDrill\r\n");
    MakeMenu();
    // A click below the lines picks the last; the arrows then move the line.
    Do(ClickOn(*menu->testList) + Press("Up"));
    ASSERT_EQ(menu->testList->selection, 1);
    Do(ClickOn(*menu->startTestButton));
    EXPECT_EQ(started, std::vector<std::string>{"0 Meadow"});
    // Clicking the button took the keys away from the list. Without this check the list could have
    // kept the focus all along, and the hook would get credit for nothing.
    EXPECT_NE(shell::WidgetState.focus, menu->testList);
    ingame::CallEndOfGameHook();
    EXPECT_EQ(shell::WidgetState.focus, menu->testList);
    Do(Press("Up"));
    EXPECT_EQ(menu->testList->selection, 0);
}

TEST_P(DemoMenuTest, WithoutTheListFileTheListIsEmptyAndStartsNothing) {
    MakeMenu();
    EXPECT_EQ(menu->testList->items.Count(), 0);
    // -1 stands for no selection. Starting a test then does nothing and logs nothing, unlike a
    // chosen line that is refused, which leaves a line on the log channel.
    EXPECT_EQ(menu->testList->selection, -1);
    menu->Command(DemoCommand::StartTestMission);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(FlowLogLines().empty());
}

TEST_P(DemoMenuTest, TheTimeDemoMissionStartsOnceAtTheFirstTickOfTheShownMenu) {
    struct Case {
        const char* name;
        bool demoMenu;
        std::string demoName;
        std::vector<std::string> started;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"with DEMOMENU", true, "Meadow", {"0 Meadow"}, {}},
        {"without DEMOMENU the main menu comes first", false, "Meadow", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        // Both cases write to the same file, so the old one is removed to keep one case's lines
        // out of the next.
        fs::remove(tree_.Root() / "LOG_TESTBOX_Multi2.txt_0_.txt");
        TimeDemoStarted = false;
        shell::StartupSwitches.demoMenu = c.demoMenu;
        shell::StartupSwitches.demoName = c.demoName;
        shell::DisplaySwitches.timeDemo = true;
        int32_t mainMenus = 0;
        shell::SetShowMainMenuHook([&mainMenus] { ++mainMenus; });
        MakeMenu(false);
        // The menu is made hidden and entered among the top forms, so that ShowFirstForm finds it
        // and is the one to show it, as at a real start.
        shell::TopForms.forms[static_cast<size_t>(shell::TopForm::DemoMenu)] =
            shell::ControlHandle<shell::TDXForm>(menu);
        shell::ShowFirstForm(shell::ChooseFirstForm(false));
        EXPECT_EQ(mainMenus, c.demoMenu ? 0 : 1);
        // Each round ends the game, which shows the menu again, and the next round ticks it.
        // Without the TimeDemoStarted flag the first case would note three starts instead of one.
        for (int frame = 0; frame < 3; ++frame) {
            shell::WidgetState.desktop->TickTree();
            // The end of the game shows the menu again; the time demo is not started a second time.
            ingame::CallEndOfGameHook();
        }
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(FlowLogLines(), c.log);
        // The hook still leads to this case's menu, so it goes before the menu is destroyed.
        ingame::SetEndOfGameHook({});
        menu->Destroy();
    }
    // The time demo of a mission that cannot start has nothing to show: the run ends with the reason, a line on
    // log channel 7 as the test list's refusals have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The timeDemo switch is still on from the cases above; only the values that differ are set
    // again.
    started.clear();
    TimeDemoStarted = false;
    shell::StartupSwitches.demoMenu = true;
    shell::StartupSwitches.demoName = "..\\x";
    MakeMenu(false);
    shell::TopForms.forms[static_cast<size_t>(shell::TopForm::DemoMenu)] = shell::ControlHandle<shell::TDXForm>(menu);
    shell::ShowFirstForm(shell::ChooseFirstForm(false));
    // In the threadsafe style a child process runs this test from its beginning up to this
    // statement, and only the child carries out the tick and exits. In the parent the menu has not
    // ticked and still exists, so it is destroyed below. The matcher looks at what the child wrote
    // to the error output.
    EXPECT_EXIT(shell::WidgetState.desktop->TickTree(), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                ::testing::HasSubstr("TIMEDEMO: Test mission not started, unsafe name: ..\\x (MapList.txt beside "
                                     "the game lists the test missions)"));
    menu->Destroy();
}

TEST_P(DemoMenuTest, TheMenuFillsItsScreenAndTheSizeButtonTogglesTheMenuModeBetweenTwoSizes) {
    // Set before the menu is made, because showing the menu switches to the menu mode and takes
    // its size from here.
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = {800, 600};
    // Made in the screen of the start (640 x 480 here), shown in the menu mode's.
    MakeMenu();
    ASSERT_EQ(engine::DisplayState.screenWidth, 800);
    EXPECT_EQ(menu->GetBoundsRect(), (engine::Rectangle{0, 0, 800, 600}));
    // 800 - 220 = 580 and 600 - 160 = 440: the logo keeps its size and stays in the bottom right
    // corner of the larger screen.
    EXPECT_EQ(menu->logo->GetBoundsRect(), (engine::Rectangle{580, 440, 800, 600}));
    // The first click leaves 800 x 600 for 1024 x 768 and the second comes back, so the two rounds
    // cover both directions. For 1024 x 768 the logo's corner has to be at 804, 608.
    const std::vector<shell::ScreenModeSize> expected = {{1024, 768}, {800, 600}};
    for (const shell::ScreenModeSize& size : expected) {
        Do(ClickOn(*menu->screenSizeButton));
        EXPECT_EQ(shell::ScreenModes.sizes[shell::ScreenModeMenu], size);
        EXPECT_EQ(shell::ScreenModes.current, shell::ScreenModeMenu);
        EXPECT_EQ(engine::DisplayState.screenWidth, size.width);
        EXPECT_EQ(engine::DisplayState.screenHeight, size.height);
        EXPECT_EQ(menu->GetBoundsRect(), (engine::Rectangle{0, 0, size.width, size.height}));
        EXPECT_EQ(menu->logo->left, size.width - DemoLogoWidth);
        EXPECT_EQ(menu->logo->top, size.height - DemoLogoHeight);
    }
    // Any other size becomes the smaller one.
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = {640, 480};
    menu->Command(DemoCommand::ScreenSize);
    EXPECT_EQ(shell::ScreenModes.sizes[shell::ScreenModeMenu], (shell::ScreenModeSize{800, 600}));
}

TEST_P(DemoMenuTest, TheCreditsButtonShowsTheCreditsInThePlaceOfTheMenu) {
    auto* credits = shell::TDXControl::Create<RecordingForm>(shell::WidgetState.desktop, 0, 0, 800, 600, "TitleForm");
    shell::TopForms.forms[static_cast<size_t>(shell::TopForm::TitleForm)] =
        shell::ControlHandle<shell::TDXForm>(credits);
    MakeMenu();
    menu->Command(DemoCommand::Credits);
    EXPECT_FALSE(menu->visible);
    EXPECT_TRUE(credits->visible);
}

TEST_P(DemoMenuTest, TheMenuButtonsHandOverToTheMainMenuAndQuitClosesTheWindow) {
    int32_t mainMenus = 0;
    shell::SetShowMainMenuHook([&mainMenus] { ++mainMenus; });
    auto* mainMenu =
        shell::TDXControl::Create<RecordingForm>(shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH, "MainMenu");
    // The hook only counts that the main menu is asked for. The form in this slot notes what is
    // sent to it afterwards, so the two parts of the handover can be told apart.
    shell::TopForms.forms[static_cast<size_t>(shell::TopForm::MainMenuVer2)] =
        shell::ControlHandle<shell::TDXForm>(mainMenu);
    MakeMenu();
    struct Case {
        int32_t command;
        std::vector<int32_t> mainMenuCommands;
    };
    // All three commands show the main menu once; only Multiplayer goes on to send it a command,
    // the one that opens its create and join page.
    for (const Case& c : {Case{DemoCommand::MainMenu, {}}, Case{DemoCommand::MainMenu2, {}},
                          Case{DemoCommand::Multiplayer, {shell::OpenCreateJoinCommand}}}) {
        SCOPED_TRACE(c.command);
        mainMenus = 0;
        mainMenu->commands.clear();
        menu->Show();
        menu->Command(c.command);
        EXPECT_FALSE(menu->visible);
        EXPECT_EQ(mainMenus, 1);
        EXPECT_EQ(mainMenu->commands, c.mainMenuCommands);
    }
    menu->Show();
    // Besides showing that no close was posted so far, this empties the queue, so the message
    // found below must come from Quit.
    EXPECT_FALSE(MessagePosted(platform::MsgClose));
    menu->Command(DemoCommand::Quit);
    EXPECT_TRUE(MessagePosted(platform::MsgClose));
    EXPECT_TRUE(started.empty());
}

TEST_P(DemoMenuTest, WhatIsNotBuiltYetLeavesTheMenuAsItIs) {
    MakeMenu();
    // The campaign button lies under the second development mission's and never gets a click.
    menu->Command(DemoCommand::Campaign);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(shell::WidgetState.activeForm, menu);
    Do("0 key F1\n");
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(started.empty());
}

TEST_P(DemoMenuTest, ShowingTheMenuStopsTheMultiplayerFrameWorkAndDropsTheFocus) {
    // The variable belongs to the whole process. The guard keeps its value and puts it back at the
    // end of the test, so removing it does not reach other tests.
    fixtures::SavedEnvironment devTree{"TREV_DEVTREE"};
    ::unsetenv("TREV_DEVTREE");
    MakeMenu();
    // Both the flag and the focus are set after the first show, since showing the menu clears
    // them; their loss below is then the work of the second show.
    ingame::MultiFrameHookOn = true;
    shell::TDXControl::SetFocus(menu->newProfileEdit);
    // The rebuild button hides the menu and shows it again, here after the query that reports what stopped it.
    std::vector<bool> menuShown;
    // The handler runs while the query is open, so it sees whether the menu is hidden at that
    // moment, and then answers to let the command go on. RunsLeft being 0 proves that the query
    // did appear.
    Runs({[&](shell::TDXForm& f) {
        menuShown.push_back(menu->visible);
        return Answering(f, 0);
    }});
    menu->Command(DemoCommand::RebuildImageSizes);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_EQ(menuShown, std::vector<bool>{false});
    EXPECT_TRUE(menu->visible);
    EXPECT_FALSE(ingame::MultiFrameHookOn);
    EXPECT_EQ(shell::WidgetState.focus, nullptr);
}

TEST_P(DemoMenuTest, TheProfileListChoosesProfilesAndTheNewOnesKeepTheEditorsRule) {
    MakeProfile("Al");
    MakeProfile("Bob");
    world::SetProfileName("Bob");
    MakeMenu();
    EXPECT_EQ(ListOf(*menu->profileList), (std::vector<std::string>{"Al", "Bob"}));
    EXPECT_EQ(menu->profileList->selection, 1);

    // Choosing a line makes its profile current.
    const shell::TDXListBox& list = *menu->profileList;
    // Aims at the middle of the first row: 5 pixels in from the left and half a row height down.
    // ClickOn would hit the middle of the whole list and choose the last line instead.
    Do("0 click left " + std::to_string(list.ScreenLeft() + 5) + " " +
       std::to_string(list.ScreenTop() + list.rowHeight / 2) + "\n");
    EXPECT_EQ(list.selection, 0);
    EXPECT_EQ(world::GetProfileName(), "Al");

    menu->newProfileEdit->SetText("Neo");
    Do(ClickOn(*menu->newProfileButton));
    EXPECT_TRUE(HasProfile("Neo"));
    EXPECT_EQ(ListOf(list), (std::vector<std::string>{"Al", "Bob", "Neo"}));
    EXPECT_EQ(world::GetProfileName(), "Al") << "a new profile is listed, not chosen";
    EXPECT_EQ(list.selection, 0);

    // What the editor would never have let through makes no folder anywhere.
    auto everything = [this] {
        std::vector<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(tree_.Root()))
            if (entry.is_directory()) paths.push_back(entry.path().string());
        // The order in which a folder is walked is not defined, so the paths are sorted to make
        // two listings comparable.
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::vector<std::string> before = everything();
    // Covers path separators, a drive colon, the dot names, 11 characters where 10 are allowed, a
    // leading blank, two blanks in a row and the empty name. One trailing blank is accepted, as "a
    // b " shows below.
    for (const char* name : {"..\\x", "a\\b", "a/b", "a:b", ".", "..", "abcdefghijk", " lead", "two  gaps", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsTypedProfileName(name));
        // SetText puts the name in without going through typed keys, so the command has to apply
        // the rule itself.
        menu->newProfileEdit->SetText(name);
        menu->Command(DemoCommand::NewProfile);
        EXPECT_EQ(everything(), before);
    }
    EXPECT_TRUE(IsTypedProfileName("abcdefghij"));
    EXPECT_TRUE(IsTypedProfileName("a b "));

    // Reading the folders again never changes the current profile, even one without a folder.
    world::SetProfileName("Zed");
    menu->Hide();
    menu->Show();
    EXPECT_EQ(world::GetProfileName(), "Zed");
    EXPECT_EQ(ListOf(list), (std::vector<std::string>{"Al", "Bob", "Neo"}));
}

TEST_P(DemoMenuTest, TheLoadFormStartsTheSavedGameChosenWithOk) {
    MakeMenu();
    // Without a load form there is nothing to choose from.
    menu->Command(DemoCommand::LoadSavedGame);
    EXPECT_TRUE(started.empty());
    // Made only now, because the command above had to run without any load form.
    auto* load = shell::TDXControl::Create<FakeLoadForm>(shell::WidgetState.desktop, 0, 0, 200, 100, "LoadForm");
    struct Case {
        const char* name;
        std::string script;
        int32_t result;
        std::string chosen;
        bool starts;
    };
    const Case cases[] = {
        {"OK with a name", "", ingame::OkText, "first", true},
        {"F3 acts as the button", "0 key F3\n", ingame::OkText, "second", true},
        {"cancelled", "", ingame::CancelText, "third", false},
        {"OK without a name", "", ingame::OkText, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        load->result = c.result;
        load->chosen = c.chosen;
        // One form serves all cases, so the mark is put back to -1; a 0 afterwards proves that
        // this case asked for the load list.
        load->saveMode = -1;
        menu->Show();
        if (c.script.empty())
            menu->Command(DemoCommand::LoadSavedGame);
        else
            Do(c.script);
        EXPECT_EQ(load->saveMode, 0) << "the saved games are listed to load";
        EXPECT_FALSE(load->visible);
        EXPECT_EQ(started, c.starts ? std::vector<std::string>{"3 " + c.chosen} : std::vector<std::string>{});
        // The menu gives way only when a game starts; after a cancel, or OK without a name, it
        // stays.
        EXPECT_EQ(menu->visible, !c.starts);
        if (c.starts) {
            ingame::CallEndOfGameHook();
            EXPECT_TRUE(menu->visible);
        }
    }
}

TEST_P(DemoMenuTest, ASequenceButtonPlaysItsScriptInItsFormAndTheMenuFollowsItsEnd) {
    // The game pack on disk, and the sequence pack with two of the campaign's sequences, each waiting for keys.
    pack_.files["interface\\receiver.tga"] =
        fixtures::Tga16(ScreenW, ScreenH, std::vector<uint16_t>(ScreenW * ScreenH));
    // SetUpData works on real pack files, so what the fixture holds in memory is written out as
    // the game pack. All three packs must be on disk before that call.
    core::PackImageWriter game;
    for (const auto& [name, bytes] : pack_.files) game.Add(name, core::PackMethod::Stored, bytes);
    platform::WriteFileAtomic(tree_.Root() / "Data1.TVP", game.Finish());
    core::PackImageWriter faces;
    faces.Add("Faces\\none.txt", core::PackMethod::Stored, fixtures::Bytes(""));
    platform::WriteFileAtomic(tree_.Root() / "Data3.TVP", faces.Finish());
    core::PackImageWriter intro;
    // The script jumps back to its label after each key wait and never ends by itself, so the form
    // is still open when the test looks at it and only the End key closes it.
    for (const char* script : {"Videos\\AM\\HMV1.seq", "Videos\\Ru\\HMV2.seq"})
        intro.Add(script, core::PackMethod::Stored, fixtures::Bytes("label wait\r\nkey\r\njmp wait\r\n"));
    fs::create_directories(tree_.Root() / "Disk2");
    platform::WriteFileAtomic(tree_.Root() / "Disk2" / "Data5.TVP", intro.Finish());
    core::SetUpData({});
    fixtures::RecordingSoundCalls sounds;
    auto* receiver = shell::TVexSeqForm::CreateReceiver(shell::WidgetState.desktop, "VexSeqForm", 0, 0, 800, 600);
    auto* fullScreen = shell::TVexSeqForm::CreateFullScreen(shell::WidgetState.desktop, "VexSeqForm", 0, 0, 800, 600);
    MakeMenu();

    struct Case {
        int32_t command;
        shell::TVexSeqForm* form;
        const char* script;
    };
    // The two rows of buttons play in different forms: the AM scripts full screen, the Ru scripts
    // in the receiver. Adding 1 to the first command of a row picks the script numbered 2.
    for (const Case& c : {Case{DemoCommand::FirstAmSequence, fullScreen, "Videos\\AM\\HMV1.seq"},
                          Case{DemoCommand::FirstRuSequence + 1, receiver, "Videos\\Ru\\HMV2.seq"}}) {
        SCOPED_TRACE(c.script);
        menu->Command(c.command);
        EXPECT_FALSE(menu->visible);
        EXPECT_TRUE(c.form->visible);
        EXPECT_TRUE(core::GamePakHasEntry(c.script)) << "the sequence pack is linked while it plays";
        Do("0 key End\n");
        EXPECT_FALSE(c.form->visible);
        EXPECT_FALSE(core::GamePakHasEntry(c.script));
        EXPECT_TRUE(menu->visible) << "the menu follows the sequence";
        EXPECT_EQ(shell::WidgetState.activeForm, menu);
    }

    // A sequence the pack lacks is reported, and the menu stays.
    Runs({[](shell::TDXForm& f) { return Answering(f, 0); }});
    menu->Command(DemoCommand::FirstAmSequence + 1);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_TRUE(menu->visible);
    EXPECT_FALSE(fullScreen->visible);
    EXPECT_FALSE(core::GamePakHasEntry("Videos\\AM\\HMV1.seq"));
    // Three tries give three pairs: the two sequences that played and the missing one. The pack is
    // released again even when its script is not found.
    EXPECT_EQ(sounds.links, (std::vector<std::string>{"link data5", "unlink data5", "link data5", "unlink data5",
                                                      "link data5", "unlink data5"}));
}

TEST_P(DemoMenuTest, F5PlaysTheDevelopmentSoundForThreeSecondsAndStopsItSoftly) {
    fixtures::RecordingSoundCalls sounds;
    MakeMenu();
    const uint32_t before = clock_.TickCount();
    Do("0 key F5\n");
    EXPECT_EQ(sounds.Names(), std::vector<std::string>{DevSound});
    ASSERT_EQ(sounds.plays.size(), 1u);
    // The number given to this play is carried into the checks below, so the fade and the soft
    // stop must concern the same sound.
    const int32_t id = sounds.plays[0].id;
    EXPECT_EQ(sounds.fadeSteps, (std::vector<fixtures::RecordingSoundCalls::Setting>{{id, DevSoundFadeStep, 0}}));
    EXPECT_EQ(sounds.stoppedSoftly, std::vector<int32_t>{id});
    // The test clock moves on by exactly the playing time while the key is handled, so the three
    // seconds pass inside that one call.
    EXPECT_EQ(clock_.TickCount() - before, DevSoundMs);
}

TEST_P(DemoMenuTest, TheQueryTestAsksWithItsTwoAnswers) {
    MakeMenu();
    std::vector<std::string> captions;
    Runs({[&captions](shell::TDXForm& f) {
        // If some other form opened instead of the query, the captions would stay empty and the
        // comparison below would fail.
        if (auto* query = dynamic_cast<ingame::TDialogForm*>(&f))
            for (const shell::TDXImageButton* b : query->buttons) captions.push_back(b->caption);
        return Answering(f, 1);
    }});
    Do(ClickOn(*menu->queryTestButton));
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_EQ(captions, (std::vector<std::string>{"yrsel", "Versuchen, mit dem Stutzpunkt in Kontakt zu treten."}));
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(started.empty());
}

TEST_P(DemoMenuTest, AToolThatFailsIsReportedAndTheProgramGoesOn) {
    fixtures::SavedEnvironment devTree{"TREV_DEVTREE"};
    ::unsetenv("TREV_DEVTREE");
    MakeMenu();
    std::u16string told;
    Runs({[&told](shell::TDXForm& f) {
        // The label is checked for null before it is read; a query without one leaves the text
        // empty, which fails the test instead of crashing it.
        if (auto* query = dynamic_cast<ingame::TDialogForm*>(&f); query && query->textLabel)
            told = query->textLabel->caption;
        return Answering(f, 0);
    }});
    // The font survey copies the fonts in the development tree, which is not set here.
    menu->Command(DemoCommand::FontSurvey);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_FALSE(told.empty());
    EXPECT_TRUE(menu->visible);
}

// Tests written with TEST_P need an instantiation to run. The single value runs each of them once,
// with the fixture's parameter set to true.
INSTANTIATE_TEST_SUITE_P(Screen565, DemoMenuTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
