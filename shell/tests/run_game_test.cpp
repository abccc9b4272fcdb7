// The program's start-up and end on the headless window and display: the command-line words with the join address,
// the settings and the first screen size; the first form; the run from the folder test to the hides; the clean-up
// and the crash path.
#include "shell/run_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/log_channels.h"
#include "core/reg_tree.h"
#include "core/text_table.h"
#include "core/text_table_build.h"
#include "engine/display_cells.h"
#include "engine/pending_errors.h"
#include "engine/soft_cursor.h"
#include "engine/sound_system.h"
#include "engine/tga_pixels.h"
#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/file_io.h"
#include "platform/headless_window.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/screen_modes.h"
#include "shell/tests/shell_display_fixture.h"
#include "shell/top_forms.h"
#include "shell/video_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/pack_builder.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/surf_fixture.h"
#include "tests/fixtures/temp_tree.h"
#include "world/game_state.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

using Address = std::array<uint8_t, 4>;

// A profile in a settings folder of its own and a program folder of its own.
class StartupSwitchesTest : public ::testing::Test {
protected:
    // The environment variable must name the temporary folder before the settings are opened, or
    // the test would read and write the settings of whoever runs it. The display state is copied
    // before anything changes it.
    void SetUp() override {
        ::setenv("TREV_CONFIG_DIR", config.Folder().c_str(), 1);
        core::OpenProgramSettings();
        core::OpenProfileSettings("Tester");
        platform::SetProgramFolder(folder.Folder());
        savedDisplay = engine::DisplayState;
        Clear();
    }
    void TearDown() override {
        Clear();
        core::ResetSettingsTrees();
        platform::SetProgramFolder("");
        engine::DisplayState = savedDisplay;
        // The settings test registers a window system that is a local of its own body, so the
        // pointer must not stay behind for the next test.
        platform::SetWindowSystem(nullptr);
    }
    // Puts back the globals that the start-up functions write. Table loops call it before each row
    // as well, so one row's switches cannot leak into the next. It leaves engine::DisplayState
    // alone; TearDown restores that from savedDisplay.
    static void Clear() {
        ResetStartupSwitches();
        DisplaySwitches = {};
        ScreenModes = {};
        engine::DisableSounds = false;
        engine::DisableAsyncMouse = false;
        engine::DisableVidMem = false;
    }

    // Declared first, so it is built before SetUp changes the variable and destroyed last, after
    // both temporary folders.
    fixtures::SavedEnvironment environment{"TREV_CONFIG_DIR"};
    fixtures::TempTree config;
    fixtures::TempTree folder;
    engine::TDisplayState savedDisplay;
};

// One row of the command-line table. The defaults are the outcome of an empty command line, so a
// row names only what differs. Designated initializers must keep the order of the fields, so a new
// field has to go where the rows can still name it in order.
struct CommandLineCase {
    const char* label;
    std::vector<std::string> parameters;
    // Integers written to the profile settings before the screen modes are read.
    std::vector<std::pair<const char*, int32_t>> profile = {};
    // File name and text, put in the program folder before the words are read. The text ends at
    // its first zero byte, as its length comes from strlen.
    std::vector<std::pair<const char*, const char*>> files = {};
    // Set: the run ends with this text and the fatal exit code.
    const char* fatal = nullptr;
    bool host = false;
    bool join = false;
    Address address = {};
    uint16_t port = DefaultJoinPort;
    bool skip = false;
    bool window = false;
    bool timeDemo = false;
    const char* demoName = "";
    bool console = false;
    ScreenModeSize screen = {640, 480};
    int32_t mode = ScreenModeVideo;  // the mode in use, the one whose size the screen starts with
    // The size kept for the game mode. It is checked apart from `screen`, because the DEMO words
    // change it while the program still starts in the video or menu mode.
    ScreenModeSize game = {1024, 768};
    // Half of what the larger menu mode has over 800x600: with YRSEL (1024 - 800) / 2 = 112 across
    // and (768 - 600) / 2 = 84 down.
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    FirstForm first = FirstForm::MainMenu;
};

// The threadsafe style starts the test program again for each fatal row and runs this test from
// its beginning up to that row, so the set-up of the rows must be repeatable.
TEST_F(StartupSwitchesTest, CommandLinesGiveTheSwitchesTheJoinAddressTheScreenAndTheFirstForm) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CommandLineCase cases[] = {
        {.label = "nothing", .parameters = {}},
        {.label = "the intro video in the folder",
         .parameters = {},
         .files = {{"data4a.tvp", "v"}},
         .first = FirstForm::IntroVideo},
        {.label = "SKIP passes over the intro",
         .parameters = {"skip"},
         .files = {{"data4a.tvp", "v"}},
         .skip = true,
         .screen = {800, 600},
         .mode = ScreenModeMenu},
        {.label = "YRSEL makes the menu larger",
         .parameters = {"SKIP", "yrsel"},
         .skip = true,
         .screen = {1024, 768},
         .mode = ScreenModeMenu,
         .offsetX = 112,
         .offsetY = 84},
        // The menu offsets centre the menu forms in the menu mode, not in the video size the screen starts with.
        {.label = "YRSEL without SKIP", .parameters = {"yrsel"}, .offsetX = 112, .offsetY = 84},
        // The parameter right after /J is skipped: the address is missing.
        {.label = "/J with the address only", .parameters = {"/J", "10.1.2.3"}, .fatal = JoinWithoutAddressText},
        {.label = "/J with a port",
         .parameters = {"/J", "x", "10.1.2.3:2000"},
         .join = true,
         .address = {10, 1, 2, 3},
         .port = 2000,
         .screen = {800, 600},
         .mode = ScreenModeMenu,
         .first = FirstForm::JoinGame},
        {.label = "/J without a port",
         .parameters = {"/j", "x", "10.1.2.3"},
         .join = true,
         .address = {10, 1, 2, 3},
         .screen = {800, 600},
         .mode = ScreenModeMenu,
         .first = FirstForm::JoinGame},
        {.label = "leading zero", .parameters = {"/J", "x", "010.1.2.3"}, .fatal = "010.1.2.3 is not valid IP address"},
        {.label = "byte above 255",
         .parameters = {"/J", "x", "300.1.2.3"},
         .fatal = "300.1.2.3 is not valid IP address"},
        {.label = "trailing blank",
         .parameters = {"/J", "x", "10.1.2.3 "},
         .fatal = "10.1.2.3  is not valid IP address"},
        {.label = "port above 65535",
         .parameters = {"/J", "x", "10.1.2.3:70000"},
         .fatal = "10.1.2.3:70000 is not valid IP address"},
        {.label = "three parts", .parameters = {"/J", "x", "10.1.2"}, .fatal = "10.1.2 is not valid IP address"},
        {.label = "/H before /J decides",
         .parameters = {"/H", "/J", "x", "10.1.2.3"},
         .host = true,
         .join = true,
         .address = {10, 1, 2, 3},
         .screen = {800, 600},
         .mode = ScreenModeMenu,
         .first = FirstForm::HostGame},
        {.label = "nothing after /J is looked at",
         .parameters = {"/J", "x", "10.1.2.3", "/H", "WINDOW", "DEMOMENU"},
         .join = true,
         .address = {10, 1, 2, 3},
         .screen = {800, 600},
         .mode = ScreenModeMenu,
         .first = FirstForm::JoinGame},
        {.label = "test stands for the first line of test.txt",
         .parameters = {"/J", "x", "test"},
         .files = {{"test.txt", "192.168.0.7:4000\r\n10.0.0.1\r\n"}},
         .join = true,
         .address = {192, 168, 0, 7},
         .port = 4000,
         .screen = {800, 600},
         .mode = ScreenModeMenu,
         .first = FirstForm::JoinGame},
        {.label = "test without test.txt",
         .parameters = {"/J", "x", "test"},
         .fatal = "test.txt in the program folder names no address for /J test"},
        {.label = "TIMEDEMO last", .parameters = {"WINDOW", "TIMEDEMO"}, .window = true, .timeDemo = true},
        {.label = "the demo name is a word too",
         .parameters = {"timedemo", "Skip"},
         .skip = true,
         .timeDemo = true,
         .demoName = "Skip",
         .screen = {800, 600},
         .mode = ScreenModeMenu},
        {.label = "DEMOMENU", .parameters = {"DemoMenu"}, .first = FirstForm::DemoMenu},
        {.label = "CONSOLE in any case", .parameters = {"console"}, .console = true},
        {.label = "DEMO800 keeps a stored width",
         .parameters = {"DEMO800"},
         .profile = {{"ScreenModeGameW", 1024}},
         .game = {1024, 600}},
        {.label = "DEMO800 alone", .parameters = {"DEMO800"}, .game = {800, 600}},
        {.label = "DEMO640 after DEMO800", .parameters = {"DEMO800", "DEMO640"}, .game = {640, 480}},
        {.label = "DEMO640 wins in either order", .parameters = {"demo640", "demo800"}, .game = {640, 480}},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.label);
        Clear();
        // An intro video or test.txt left by an earlier row would change the first form or the
        // join address of a later one.
        fs::remove_all(folder.Root());
        fs::create_directories(folder.Root());
        for (const auto& [name, text] : c.files)
            platform::WriteFileAtomic(folder.Root() / name, std::vector<uint8_t>(text, text + std::strlen(text)));
        // An empty value reads as the default.
        for (const char* name : {"ScreenModeGameW", "ScreenModeGameH"}) core::ProfileSettings().WriteString(name, "");
        // Written after the blanks, so a row's own value wins. With a stored width of 1024,
        // DEMO800 fills in only the missing height and gives 1024x600; with nothing stored it
        // gives 800x600.
        for (const auto& [name, value] : c.profile) core::ProfileSettings().WriteInt(name, value);
        ReadScreenModes(c.parameters);
        // The call ends the process, so it runs in a child and its message is matched on the
        // child's error output. The switches here stay untouched, which leaves nothing more to
        // compare for such a row.
        if (c.fatal) {
            EXPECT_EXIT(ReadCommandWords(c.parameters), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                        ::testing::HasSubstr(c.fatal));
            continue;
        }
        ReadCommandWords(c.parameters);
        // Comes last because the result depends on the words: plain start-up takes the video size
        // 640x480, SKIP the menu size 800x600, and SKIP with YRSEL 1024x768.
        ChooseStartScreenSize();
        EXPECT_EQ(StartupSwitches.hostAtStart, c.host);
        EXPECT_EQ(StartupSwitches.joinAtStart, c.join);
        EXPECT_EQ(StartupSwitches.joinAddress.bytes, c.address);
        EXPECT_EQ(StartupSwitches.joinAddress.port, c.port);
        EXPECT_EQ(StartupSwitches.joinAddress.family, JoinAddressFamily);
        EXPECT_EQ(StartupSwitches.skipIntro, c.skip);
        EXPECT_EQ(DisplaySwitches.windowMode, c.window);
        EXPECT_EQ(DisplaySwitches.timeDemo, c.timeDemo);
        EXPECT_EQ(StartupSwitches.demoName, c.demoName);
        EXPECT_EQ(StartupSwitches.console, c.console);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((ScreenModeSize{engine::DisplayState.screenWidth, engine::DisplayState.screenHeight}), c.screen);
        EXPECT_EQ(ScreenModes.sizes[ScreenModeGame], c.game);
        EXPECT_EQ(ScreenModes.current, c.mode);
        EXPECT_EQ(StartupSwitches.menuOffsetX, c.offsetX);
        EXPECT_EQ(StartupSwitches.menuOffsetY, c.offsetY);
        // The video file only matters when no word decides otherwise: with data4a.tvp in the
        // folder an empty command line gives IntroVideo, while SKIP gives MainMenu.
        EXPECT_EQ(ChooseFirstForm(FirstIntroPresent()), c.first);
    }
}

// The stored "profile" goes into folder names: one that names no profile is not taken.
TEST_F(StartupSwitchesTest, TheStartUpProfileIsTheStoredOneOrTheDefaultText) {
    core::ResetLogChannels();
    core::InitLogChannels("TESTBOX");
    // The table holds just text 419, so the "Player" expected below can only be the default name
    // taken from it.
    core::LoadTextTable(core::BuildTextTable("419\tPlayer\n", "fixture"), "fixture");
    struct Case {
        const char* label;
        // Without a value the setting is left as it stands, which differs from storing an empty
        // name.
        std::optional<std::string> stored;
        std::string current;
        bool logged;
        // What follows the quoted stored name in the log. It tells a name that is refused as such
        // from a well-formed one whose folder is missing.
        const char* line = "\" names no profile";
    };
    // Bob has his folder; Alice was stored by another game folder and has none here.
    fs::create_directories(folder.Root() / "UserProfiles" / "Bob");
    // The settings are fresh: the first case finds nothing stored.
    const Case cases[] = {
        {"none stored", std::nullopt, "Player", false},
        {"a stored name", "Bob", "Bob", false},
        {"the parent folder", "..", "Player", true},
        {"a path", "a\\b", "Player", true},
        {"a profile without its folder", "Alice", "Player", true, "\" has no folder in "},
    };
    // The log is kept open: each case looks for the line of its own stored value.
    const fs::path log = folder.Root() / "LOG_TESTBOX_Crash.txt";
    // The order of the cases matters: each run leaves a name in the settings, so the case with
    // nothing stored has to come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        world::ResetProfileName();
        if (c.stored) core::ProgramSettings().WriteString("profile", *c.stored);
        OpenStartupProfile();
        EXPECT_EQ(world::GetProfileName(), c.current);
        // The name in use is also written back, so a refused value does not survive: after a
        // stored \"..\" the setting reads \"Player\".
        EXPECT_EQ(core::ProgramSettings().ReadString("profile", ""), c.current);
        core::FlushAllLogs();
        // Cases that log nothing may leave no file at all, which counts as an empty log.
        const std::string lines = fs::exists(log) ? fixtures::Text(platform::ReadFileBytes(log)) : "";
        // For the stored value \"..\" the text looked for is: The stored profile \"..\" names no
        // profile. For the good names the same search must find nothing.
        EXPECT_EQ(lines.find("The stored profile \"" + c.stored.value_or("") + c.line) != std::string::npos, c.logged)
            << lines;
    }
    world::ResetProfileName();
    core::ResetTextTable();
    core::ResetLogChannels();
}

TEST_F(StartupSwitchesTest, TheProgramSettingsSwitchPartsOffAndTheFrameRateLineIsOffUnlessStoredOn) {
    platform::HeadlessOptions options;
    // These numbers come back in the last two checks, which shows that the desktop size is taken
    // from the window system.
    options.desktop = {1280, 1024};
    platform::HeadlessWindowSystem windows(nullptr, options);
    platform::SetWindowSystem(&windows);
    const char* names[] = {"DisableFullScreen", "DisableSounds",   "DisableAsyncMouse",
                           "DisableVidMem",     "DisableHWScroll", "DisableFpsCounter"};
    struct Case {
        const char* stored;  // every value, or none stored
        bool others;
        bool fpsOff;
    };
    // Nothing stored must come first, because Clear resets the switches but not the stored
    // settings. That case also sets the frame rate line apart: its switch defaults to disabled,
    // while the other five default to false.
    const Case cases[] = {{nullptr, false, true}, {"1", true, true}, {"0", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none stored");
        Clear();
        for (const char* name : names) {
            if (c.stored) core::ProgramSettings().WriteString(name, c.stored);
        }
        ReadWindowModeSetting();
        ReadStartupSettings();
        EXPECT_EQ(DisplaySwitches.windowMode, c.others);
        EXPECT_EQ(engine::DisableSounds, c.others);
        EXPECT_EQ(engine::DisableAsyncMouse.load(), c.others);
        EXPECT_EQ(engine::DisableVidMem, c.others);
        EXPECT_EQ(StartupSwitches.disableHWScroll, c.others);
        EXPECT_EQ(DisplaySwitches.disableFpsCounter, c.fpsOff);
        EXPECT_EQ(StartupSwitches.desktopWidth, 1280);
        EXPECT_EQ(StartupSwitches.desktopHeight, 1024);
    }
}

// A form that notes its hides, and whether the display was still there.
std::vector<std::string> gHides;
// Whether the display still exists is read at the moment of the hide, since after the run it is
// gone in either case and the order could no longer be told.
class RgRecordingForm : public TDXForm {
public:
    void FormHide() override {
        gHides.push_back(name + (engine::DisplayState.primary ? " with the display" : " without the display"));
    }

protected:
    // The protected destructor keeps these forms off the stack and from being deleted from
    // outside; they are made through TDXControl::Create.
    ~RgRecordingForm() override = default;
};

// Runs the whole program in one process on the headless window of the base fixture. Tests steer it
// through hooks: one makes the forms, one replaces the showing of the main menu, one runs per
// frame. A test has to post a close message somewhere, or the message loop would not end.
class RunGameTest : public ShellDisplayTest {
protected:
    void SetUp() override {
        ShellDisplayTest::SetUp();
        ::setenv("TREV_CONFIG_DIR", config_.Folder().c_str(), 1);
        core::OpenProgramSettings();
        core::OpenProfileSettings("Tester");
        ResetStartupSwitches();
        ResetTopForms();
        gHides.clear();
        // Stored as settings rather than set as switches, because the run starts from the stored
        // values.
        core::ProgramSettings().WriteBool("DisableFullScreen", true);
        core::ProgramSettings().WriteBool("DisableAsyncMouse", true);
        // A picture of 2 by 2 pixels (red, green, blue and black in five bits per colour) is
        // enough for the main menu to load one.
        pack_.files[engine::ResolveImagePath(MainMenuPicture)] = fixtures::Tga16(2, 2, {0x7C00, 0x03E0, 0x001F, 0});
        ReadScreenModes({});
        // The hook captures this fixture, so TearDown must put the previous one back before the
        // object goes.
        previousMusic_ = SetMusicModeHook([this](bool game) { musicModes_.push_back(game); });
    }
    void TearDown() override {
        // The forms go with the desktop while the base fixture still has its window and display. A
        // run that ended early may have made no desktop.
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        SetMusicModeHook(previousMusic_);
        ResetTopForms();
        ResetStartupSwitches();
        ShellDisplayTest::TearDown();
        core::ResetSettingsTrees();
    }

    // The main menu stand-in gives way to a hook that shows `forms` in turn and then closes the window.
    void ShowOnStart(std::vector<TopForm> forms) {
        // The list is captured by copy, as the hook is called long after this function has
        // returned. The close message is only queued, so the forms in the list are shown before
        // the loop acts on it.
        SetShowMainMenuHook([this, forms] {
            for (TopForm form : forms) TopForms.Get(form)->Show();
            windows_.PostMessage(platform::MsgClose, 0, 0);
        });
    }
    // The recording form for the demo menu, the title and the campaign form; the stand-ins for the rest.
    static void RecordHides() {
        SetTopFormFactoryHook([](const TopFormEntry& entry, TDXControl* desktop, int32_t l, int32_t t, int32_t w,
                                 int32_t h) -> TDXForm* {
            if (entry.form != TopForm::DemoMenu && entry.form != TopForm::TitleForm && entry.form != TopForm::CampForm)
                return nullptr;
            return TDXControl::Create<RgRecordingForm>(desktop, l, t, w, h, entry.name);
        });
    }
    // Returns the lines of a channel's log file without carriage returns and without blank lines.
    // Text after the last line feed is not returned, and a missing file gives an empty list, so an
    // empty result also means the channel was never written.
    std::vector<std::string> LogLines(const char* channel) {
        core::FlushAllLogs();
        std::vector<std::string> lines;
        const fs::path path = tree_.Root() / (std::string("LOG_TESTBOX_") + channel + ".txt");
        if (!fs::exists(path)) return lines;
        std::string line;
        for (uint8_t c : platform::ReadFileBytes(path)) {
            if (c == '\r') continue;
            if (c != '\n') {
                line += static_cast<char>(c);
            } else if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
        }
        return lines;
    }

    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    fixtures::TempTree config_;
    std::vector<bool> musicModes_;
    MusicModeHook previousMusic_;
};

TEST_P(RunGameTest, TheNineFormsAreMadeHiddenInTheirOrderAndTheMainMenuComesFirst) {
    // The stand-in main menu shows; once it is the active form the window closes.
    SetPerFrameHook([this] {
        // The null check comes first: before the forms exist both sides could be null, and their
        // equality would close the window too early.
        if (WidgetState.activeForm && WidgetState.activeForm == TopForms.Get(TopForm::MainMenuVer2))
            windows_.PostMessage(platform::MsgClose, 0, 0);
        return true;
    });
    std::vector<std::string> seen;
    SetTopFormFactoryHook(
        [&seen](const TopFormEntry& entry, TDXControl*, int32_t l, int32_t t, int32_t w, int32_t h) -> TDXForm* {
            seen.push_back(std::string(entry.className) + " " + entry.name + " " + std::to_string(l) + "," +
                           std::to_string(t) + " " + std::to_string(w) + "x" + std::to_string(h));
            return nullptr;
        });
    RunGameSteps({});
    SetPerFrameHook({});

    // Without SKIP the screen starts with the video size, in which the forms are made; the main menu then switches to
    // the menu mode, its picture centred there.
    const std::vector<std::string> expected = {
        "TDemoMenu DemoMenu 0,0 640x480",   "TMainMenu MainMenu 0,0 640x480",     "TMainMenu_ver2 MainMenu 0,0 640x480",
        "TTitleForm TitleForm 0,0 800x600", "TGameScreen GameScreen 0,0 640x480", "TVideoForm VideoForm 0,0 0x0",
        "TTestForm TestForm 0,0 640x480",   "TConsoleForm Console 0,0 640x306",   "TCampForm CampForm 0,0 640x480",
    };
    EXPECT_EQ(seen, expected);
    for (size_t i = 0; i < TopFormCount; ++i) {
        const TDXForm* form = TopForms.forms[i].Get();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->parent, WidgetState.desktop);
        EXPECT_FALSE(form->visible) << form->name;
    }
    EXPECT_EQ(TopForms.Get(TopForm::TestForm)->backgroundColor, 0);
    const TDXForm* menu = TopForms.Get(TopForm::MainMenuVer2);
    EXPECT_EQ(menu->requiredScreenMode, ScreenModeMenu);
    // An assertion that stops the test, since the next lines index the first child.
    ASSERT_EQ(menu->children.size(), 1u);
    EXPECT_EQ(menu->children[0]->left, 0);
    EXPECT_EQ(menu->children[0]->top, 0);
    // The forms were made at 640x480, so 800x600 here proves that showing the menu switched to the
    // mode it requires.
    EXPECT_EQ(engine::DisplayState.screenWidth, 800);
    EXPECT_EQ(engine::DisplayState.screenHeight, 600);
    EXPECT_EQ(WidgetState.activeForm, nullptr);

    EXPECT_EQ(ConsoleCells.form.Get(), TopForms.Get(TopForm::Console));
    EXPECT_EQ(engine::InterfaceIndex, 1);
    // The whole list is compared, so a second call of the hook would fail as well as a wrong
    // value.
    EXPECT_EQ(musicModes_, std::vector<bool>{true});
    EXPECT_EQ(windows_.Cursor(), platform::SystemCursor::Hidden);
    EXPECT_EQ(StartupSwitches.desktopWidth, 1024);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    const std::vector<std::string> dx = LogLines("DX");
    EXPECT_NE(std::find(dx.begin(), dx.end(), "Desktop.Hide"), dx.end());
    // The display is gone although the forms still exist, which is why they could be inspected
    // above.
    EXPECT_EQ(engine::DisplayState.primary, nullptr);
    EXPECT_TRUE(LogLines("Crash").empty());
}

TEST_P(RunGameTest, AQuitWithThreeFormsStackedHidesEachBeforeTheDisplayGoes) {
    RecordHides();
    ShowOnStart({TopForm::DemoMenu, TopForm::TitleForm, TopForm::CampForm});
    RunGameSteps({"SKIP"});
    // Showing a form puts the one before it on the stack, so the hides run backwards: CampForm was
    // shown last and is hidden first.
    const std::vector<std::string> expected = {"CampForm with the display", "TitleForm with the display",
                                               "DemoMenu with the display"};
    EXPECT_EQ(gHides, expected);
    EXPECT_EQ(WidgetState.activeForm, nullptr);
    EXPECT_TRUE(WidgetState.activeFormStack.empty());
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_P(RunGameTest, HidesStopAtTheirLimit) {
    // A form that shows itself again whenever it is hidden would keep the end waiting for ever.
    RecordHides();
    ShowOnStart({TopForm::DemoMenu});
    // Filled inside the hook, because the form does not exist before the run has made it.
    TDXForm* stubborn = nullptr;
    SetShowMainMenuHook([&] {
        stubborn = TopForms.Get(TopForm::DemoMenu);
        // Makes the form visible and active again during its own hide, so a loop that hides until
        // no form is active would find it each time.
        stubborn->onHide = [](TDXControl* form) {
            gHides.push_back(form->name);
            form->visible = true;
            WidgetState.activeForm = form;
        };
        stubborn->Show();
        windows_.PostMessage(platform::MsgClose, 0, 0);
    });
    RunGameSteps({"SKIP"});
    EXPECT_EQ(gHides.size(), static_cast<size_t>(ActiveFormHideLimit));
    // The handler set the pointer once more during the last hide, so the end must clear it itself
    // after giving up.
    EXPECT_EQ(WidgetState.activeForm, nullptr);
}

// A first film that cannot be played (and no second or third) ends the intro on the next ticks.
TEST_P(RunGameTest, TheIntroVideoComesFirstWhenItIsThereAndHandsOverToTheMainMenu) {
    // The file only has to be there to be chosen; one byte is no film, so playing it fails and the
    // intro moves on.
    platform::WriteFileAtomic(tree_.Root() / FirstIntroVideo, std::vector<uint8_t>{'v'});
    TDXControl* activeAfterShow = nullptr;
    // This hook stands for showing the menu directly at start-up. After the video the menu is
    // reached through the video form's nextForm, which does not pass through here.
    SetShowMainMenuHook([] { FAIL() << "the main menu comes after the video"; });
    SetPerFrameHook([&] {
        // The first active form seen is kept for the check below; only later ticks look for the
        // main menu, so the video must have been active before the window closes.
        if (!activeAfterShow) {
            activeAfterShow = WidgetState.activeForm;
        } else if (WidgetState.activeForm == TopForms.Get(TopForm::MainMenuVer2)) {
            windows_.PostMessage(platform::MsgClose, 0, 0);
        }
        return true;
    });
    RunGameSteps({});
    // The hook holds references to locals of this test and must be gone before they are.
    SetPerFrameHook({});
    auto* video = dynamic_cast<TVideoForm*>(TopForms.Get(TopForm::VideoForm));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(activeAfterShow, video);
    EXPECT_EQ(video->firstVideo, "data4a.tvp");
    EXPECT_EQ(video->step, 0);
    EXPECT_EQ(video->nextForm.Get(), TopForms.Get(TopForm::MainMenuVer2));
    EXPECT_FALSE(video->visible);
    EXPECT_EQ(WidgetState.activeForm, nullptr);
}

// The create-or-join form of the front end, noting its commands.
std::vector<int32_t> gCommands;
// The main menu and the create-or-join form both write to the one list, so it shows the order of
// commands across the two forms.
class RgCommandForm : public TDXForm {
public:
    void Command(int32_t id) override { gCommands.push_back(id); }

protected:
    ~RgCommandForm() override = default;
};

TEST_P(RunGameTest, HostAndJoinSendTheirCommandsOnlyToACreateOrJoinForm) {
    struct Case {
        std::vector<std::string> parameters;
        bool withForm;
        std::vector<int32_t> commands;  // to the main menu, then to the create-or-join form
    };
    const Case cases[] = {
        {{"/H"}, true, {OpenCreateJoinCommand, CreateGameCommand}},
        {{"/J", "x", "10.0.0.1"}, true, {OpenCreateJoinCommand, JoinGameCommand}},
        {{"/H"}, false, {OpenCreateJoinCommand}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters.front() + (c.withForm ? " with the form" : " without the form"));
        gCommands.clear();
        // Each case runs the whole program again in the same process, so what the last run left in
        // the globals is cleared by hand.
        ResetTopForms();
        ResetStartupSwitches();
        // Destroyed before WidgetState is wiped, because the wipe loses the pointer to the
        // desktop.
        if (WidgetState.desktop) WidgetState.desktop->Destroy();
        WidgetState = {};
        MainDisplay = {};
        // The previous run ended by closing its window; the flag must not carry over into the next
        // run.
        engine::WindowClosing = false;
        SetTopFormFactoryHook([&c](const TopFormEntry& entry, TDXControl* desktop, int32_t l, int32_t t, int32_t w,
                                   int32_t h) -> TDXForm* {
            if (entry.form != TopForm::MainMenuVer2) return nullptr;
            TDXForm* menu = TDXControl::Create<RgCommandForm>(desktop, l, t, w, h, entry.name);
            // Made together with the menu, so the handle is set before the start-up sends its
            // commands. In the last case it stays empty, and only the command to the main menu is
            // sent.
            if (c.withForm)
                CreateJoinForm = ControlHandle<TDXForm>(TDXControl::Create<RgCommandForm>(desktop, 0, 0, w, h, "CJ"));
            return menu;
        });
        SetShowMainMenuHook([this] {
            TopForms.Get(TopForm::MainMenuVer2)->Show();
            windows_.PostMessage(platform::MsgClose, 0, 0);
        });
        RunGameSteps(c.parameters);
        EXPECT_EQ(gCommands, c.commands);
        // Neither /H nor /J needs SKIP for this: both start in the menu mode, 800 wide, instead of
        // the 640 of the video mode.
        EXPECT_EQ(engine::DisplayState.screenWidth, 800);
    }
}

TEST_P(RunGameTest, AStoredThreadErrorTakesTheCrashPath) {
    // The crash channel's file is read here after the run: the run shares this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    struct Case {
        bool cleanUpRaises;
        const char* shown;
    };
    const Case cases[] = {{false, "Sound thread error:  x"}, {true, "[!] Sound thread error:  x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case compares the complete file, so the lines of the case before must not be in it.
        fs::remove(tree_.Root() / "LOG_TESTBOX_Crash.txt");
        // Set before the child process is forked, which inherits it. What the child does to it is
        // not seen here, so each case sets its own.
        engine::ThreadErrors().Set(engine::ThreadErrorSlot::Sound, "x");
        // Raises a second error while the first is being handled. The first one stays the text
        // that is shown, with \"[!] \" in front as the sign that the clean-up failed too; the
        // client's own message is not shown.
        SetStopClientHook([&c] {
            if (c.cleanUpRaises) throw platform::Error("the client would not stop");
        });
        EXPECT_EXIT(RunGameSteps({"SKIP"}), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                    ::testing::HasSubstr(c.shown));
        // The error is logged before the clean-up starts, so it is on file even if the clean-up
        // fails. Only the last line carries the \"[!] \" of the second case.
        const std::vector<std::string> expected = {"Crash:", "-> Sound thread error:  x", "Entering CleanUp sequnce.",
                                                   std::string("Fatal error: ") + c.shown};
        EXPECT_EQ(LogLines("Crash"), expected);
    }
}

TEST_P(RunGameTest, ACleanUpThatFailsAfterANormalEndIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An empty list shows no form and just closes the window, so the run itself ends without an
    // error and the clean-up's error is the one reported.
    ShowOnStart({});
    SetStopClientHook([] { throw platform::Error("the client would not stop"); });
    EXPECT_EXIT(RunGameSteps({"SKIP"}), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                ::testing::HasSubstr("[!] the client would not stop"));
}

TEST_P(RunGameTest, AProgramFolderThatCannotBeWrittenEndsBeforeAnyWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Hits the next file creation, which has to be the folder test of the run. A file created
    // between this line and the run would use the failure up.
    platform::FailNthFileOp(platform::FileOp::Create, 1);
    // The box appears in the child process, whose memory cannot be read here, so its text goes to
    // the error output that EXPECT_EXIT matches. The window state is printed with it to prove that
    // the notice came before any window.
    platform::SetMessageBoxHook([this](const std::string& text, const std::string& caption, platform::BoxButtons) {
        std::fprintf(stderr, "[%s] %s (%s)\n", caption.c_str(), text.c_str(),
                     windows_.HasWindow() ? "window" : "no window");
        return platform::BoxAnswer::Ok;
    });
    // The game did not run: the notice ends it as the failure it is.
    EXPECT_EXIT(RunGameSteps({"SKIP"}), ::testing::ExitedWithCode(core::FatalErrorExitCode),
                ::testing::HasSubstr(std::string("[Information] ") + ReadOnlyFolderText + " (no window)"));
    // The failure was used up only in the child; here it is still armed and would hit the next
    // file a test creates.
    platform::ClearFileFailures();
    EXPECT_FALSE(fs::exists(tree_.Root() / "testlog.txt"));
}

// Runs each test of the suite twice, once per display pixel format; the suffix 555 or 565 in the
// test name tells which one failed.
INSTANTIATE_TEST_SUITE_P(Formats, RunGameTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "565" : "555"; });

}  // namespace
}  // namespace shell
