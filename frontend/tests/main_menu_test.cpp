// The main menu over a fixture look of its own (the same templates for the Alien, Amer and Rus sides), with a desktop
// picture form and a campaign screen that records what it was shown with: the layout, button 1's caption, the
// campaign road with and without an interrupted game, the side choice's results, the interface index it keeps, and
// the top-level forms the front end makes.
#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/console_output.h"
#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pakformat/pack_entry.h"
#include "engine/font.h"
#include "engine/pixel_format.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/campaign_form.h"
#include "frontend/console_form.h"
#include "frontend/credits_roll.h"
#include "frontend/profile_form.h"
#include "frontend/side_choice.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/campaign_tree.h"
#include "ingame/screen/hint_panel.h"
#include "net/create_join_form.h"
#include "net/lobby_form.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "shell/dx_canvas.h"
#include "shell/dx_image2.h"
#include "shell/image_widgets.h"
#include "shell/main_window.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/credits_files.h"
#include "tests/fixtures/font_builder.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/surf_fixture.h"

namespace frontend::test {
namespace {

using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;

// Each line is a number, a tab and the text. MergedTexts reads the number with std::stoi, so a
// line has to begin with its digits. The numbers of the six menu captions are also the command ids
// the layout test expects of the buttons, such as 502 for "Campaign".
constexpr const char* MenuTexts =
    "494\tProfile\n502\tCampaign\n539\tUnused\n545\tOptions\n582\tMultiplayer\n585\tCredits\n589\tQuit\n"
    "603\tResume the game?\n609\tResume\n616\tDelete\n";

// The menu background: one colour all over.
constexpr uint16_t BackgroundWord = 0x1234;

// The campaign screen of the tests: it records the side it was shown with and draws nothing.
class RecordingCampForm : public TCampForm {
public:
    // The base FormShow is not called, so showing this form does none of the real screen's set-up.
    // pendingSide is moved into shownSides and emptied, which gives one entry per show; a show
    // without a side set beforehand would record an empty string.
    void FormShow() override {
        shownSides.push_back(pendingSide);
        pendingSide.clear();
    }
    // The sides in the order of the shows. The list keeps growing through a test, so a test with
    // several cases has to clear it before each.
    std::vector<std::string> shownSides;

protected:
    // With a protected destructor the form can be neither a local of a test nor deleted by one. It
    // is made with TDXControl::Create and goes through the widget tree.
    ~RecordingCampForm() override = default;
};

// Each test starts with the look of index 1 loaded, profile "Bob" set and three forms on the
// desktop: the picture form, the recording campaign screen and the menu. None has been shown by
// SetUp, so a test begins with ShowMainMenu and then drives the menu through Command or fed
// events.
class MainMenuTest : public FrontendTest {
protected:
    // The order matters. Packs and texts come first, then the files and looks the forms read, then
    // the screen mode and the loaded look, and the forms last, because making them already reads
    // from these.
    void SetUp() override {
        FrontendTest::SetUp();
        // The data set-up names the profiles' folder.
        OpenFixturePacks();
        // Both text lists go into one table through MergedTexts, so the dialogs' texts and the
        // menu's captions are found together.
        core::LoadTextTable(core::BuildTextTable(MergedTexts(), "fixture"), "fixture");
        // The parameter file has to be in the pack before LoadUIParams reads it on the next line.
        pack_.Put(std::string(shell::UIParamsFileName), "CampFormDiffPanel\r\n1\r\n1\r\n200 190 100 30\r\n");
        shell::LoadUIParams();
        // A campaign of a single mission that is also the finish. This set-up writes it for "Am"
        // alone; the screen shown for "Ru" is the recording one, which reads nothing in FormShow.
        pack_.Put(
            "Campaigns\\Am\\missions.dat",
            fixtures::WideFileBytes(u"CAMPAIGN Fixture\r\nMISSION 0 NAME \"Start\" FINISH\r\nEND_OF_CAMPAIGN\r\n"));
        // The picture is 8 x 8, so it needs exactly 64 words. They are alike, so a test can check
        // one pixel of the painted result.
        pack_.Put(engine::ResolveImagePath(MenuBackground),
                  fixtures::Tga16(8, 8, std::vector<uint16_t>(64, BackgroundWord)));
        // The campaign screen's radio group loads its highlights when it is made.
        for (const char* file : DifficultyHighlightFiles)
            pack_.Put(engine::ResolveImagePath(std::string("Amer\\Tree\\") + file),
                      fixtures::Tga16(4, 4, std::vector<uint16_t>(16, 0x0421)));
        // The interface index selects one of these sides: the tests see Alien's at index 0, Amer's
        // at 1 and Rus's at 2. With the same template under all three names, changing the index
        // does not change the expected positions.
        for (const char* side : {"Alien", "Amer", "Rus"}) {
            // A new look is built in every pass, because PutInto writes it under the side name it
            // holds at that moment.
            fixtures::WidgetLook look = MenuLook();
            look.side = side;
            look.PutInto(pack_);
        }
        // The fixture's screen is the menu mode's.
        savedModes_ = shell::ScreenModes;
        // ScreenModes is a global, so the old value is kept in savedModes_ before the menu mode
        // gets the fixture's size, and TearDown puts it back.
        shell::ScreenModes.sizes[shell::ScreenModeMenu] = {ScreenW, ScreenH};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        // The program starts in index 1.
        LoadLook(1);
        // The name appears in the menu's caption, "Profile: Bob", and it must match the folder
        // that InterruptSave and WriteInterruptSave use.
        world::SetProfileName("Bob");

        // The desktop is the parent of the three forms, so it must exist by now;
        // FrontendTest::SetUp has run before this.
        shell::TDXControl* desktop = shell::WidgetState.desktop;
        desktopImage = shell::TDXControl::Create<ingame::TDesktopImg>(desktop, 0, 0, 800, 600, "Deska pro background");
        campaign = shell::TDXControl::Create<RecordingCampForm>(desktop, 0, 0, ScreenW, ScreenH, "CampForm");
        // The menu is made through its row of the form table, the same way the front end makes it,
        // and not with Create. MakeTopForm returns the base form type; the cast gives null for any
        // other class, and the failed ASSERT in SetUp then keeps the test body from running.
        menu = dynamic_cast<TMainMenu_ver2*>(MakeTopForm(
            shell::TopFormTable[static_cast<size_t>(shell::TopForm::MainMenuVer2)], desktop, 0, 0, ScreenW, ScreenH));
        ASSERT_NE(menu, nullptr);
    }

    // The base fixture is taken down first, and then the globals this fixture changed are reset:
    // campaigns, data set-up and screen modes. What a test itself installs, such as a port or a
    // registered form, it has to remove on its own.
    void TearDown() override {
        FrontendTest::TearDown();
        flow::ResetCampaigns();
        core::ResetDataSetup();
        shell::ScreenModes = savedModes_;
    }

    // The test look with the menu's template: the window "mwin" nx 14, ny 12 (160 x 140); button 1 "ubtn" (120 x
    // 14) at (10, 10), the other five "qbtn" (30 x 14) at (10, 30), (10, 50) ... (10, 110).
    static fixtures::WidgetLook MenuLook() {
        fixtures::WidgetLook look = FrontendLook();
        // A button picture comes in four versions, told apart by the suffix of the name: plain,
        // clicked, under the mouse and disabled. The wider "ubtn" set is added here for button 1.
        for (const char* suffix : {"", " click", " over", " disable"})
            look.SolidPicture(std::string("ubtn") + suffix, 120, 14);
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 14;
        window.ny = 12;
        // The list has six buttons for the seven positions of the menu. Position 4 has no element,
        // which is why the test of button 4 finds it without size, picture or command.
        std::vector<fixtures::LookElement> elements = {window,
                                                       ButtonFlow("current user", 10, 10, "ubtn"),
                                                       ButtonFlow("campaign", 10, 30, "qbtn"),
                                                       ButtonFlow("multiplayer", 10, 50, "qbtn"),
                                                       ButtonFlow("options", 10, 70, "qbtn"),
                                                       ButtonFlow("credits", 10, 90, "qbtn"),
                                                       ButtonFlow("quit", 10, 110, "qbtn")};
        look.Template(MainMenuTemplate).elements = elements;
        return look;
    }
    static fixtures::LookElement ButtonFlow(const char* name, int32_t x, int32_t y, const char* picture) {
        return Element("Button", name, x, y, picture);
    }

    // Merges the two text lists by number. The map sorts the lines by number and keeps one line
    // for each; MenuTexts is read second, so its line wins when a number is in both. std::stoi
    // stops at the tab: "494\tProfile" is stored whole under 494.
    static std::string MergedTexts() {
        std::map<int32_t, std::string> lines;
        for (const char* texts : {FrontendTexts, MenuTexts}) {
            std::istringstream in(texts);
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) lines[std::stoi(line)] = line;
        }
        std::string merged;
        for (const auto& [number, line] : lines) merged += line + "\n";
        return merged;
    }

    // The path holds the name "Bob" literally, so it is the menu's own interrupted save as long as
    // the profile set in SetUp stays in force.
    fs::path InterruptSave() const { return ProfilesPath() / "Bob" / "GameSaves" / "___interrupt.tvp"; }
    // Writes the file InterruptSave names, here given relative to the fixture's tree. The two
    // paths have to be changed together.
    void WriteInterruptSave() const { tree_.Write("UserProfiles/Bob/GameSaves/___interrupt.tvp", "save"); }

    // Whether the close request was posted to the main window.
    bool ClosePosted() {
        platform::Message m;
        bool posted = false;
        while (windows_.PeekMessage(m, true)) posted = posted || m.kind == platform::MsgClose;
        return posted;
    }

    // A run that checks it is the side choice and leaves it through the button given.
    static RunScript SideChoice(shell::TDXImageButton* TChoiceSide::*button) {
        return [button](shell::TDXForm& f) {
            auto* sides = dynamic_cast<TChoiceSide*>(&f);
            if (!sides) {
                ADD_FAILURE() << "not the side choice: " << f.name;
                return Press("Escape");
            }
            return ClickOn(*(sides->*button));
        };
    }

    // Plain pointers to children of the desktop, set anew by each SetUp. The fixture does not
    // delete them.
    ingame::TDesktopImg* desktopImage = nullptr;
    RecordingCampForm* campaign = nullptr;
    TMainMenu_ver2* menu = nullptr;

private:
    // The screen modes as they were before SetUp changed them.
    shell::TScreenModes savedModes_;
};

// The first show has to lay the form out and switch the look; the second, after the template was
// changed, must leave the layout alone and renew just the caption and the music call.
TEST_P(MainMenuTest, ItIsLaidOutFromItsTemplateOnceOverTheMenuBackground) {
    std::vector<bool> musicModes;
    // The scoped hook takes the music calls for the length of the test, one entry per call. The
    // value false stands for the menu's music, and the count of two at the end matches the two
    // shows.
    platform::ScopedHook<shell::MusicModeHook> music{shell::SetMusicModeHook,
                                                     [&](bool game) { musicModes.push_back(game); }};
    ShowMainMenu();
    ASSERT_TRUE(menu->visible);
    EXPECT_TRUE(desktopImage->visible);
    EXPECT_EQ(musicModes, std::vector<bool>{false}) << "the menu music";
    EXPECT_EQ(engine::InterfaceIndex, MenuInterfaceIndex);
    // SetUp loaded index 1, and the show switched to the menu's own. The menu keeps the 1 so that
    // quitting can put it back.
    EXPECT_EQ(menu->savedInterfaceIndex, 1);
    EXPECT_EQ(menu->laidOutIndex, MenuInterfaceIndex);

    // The frame's size, centred in the Alien band of a 480-line screen (100 to 480).
    EXPECT_EQ(menu->Frame()->width, 160);
    EXPECT_EQ(menu->Frame()->height, 140);
    EXPECT_EQ(menu->width, 160);
    EXPECT_EQ(menu->height, 140);
    EXPECT_EQ(menu->left, (ScreenW - 160) / 2);
    // The band is 380 high and begins at 100, so the 140 high form leaves 240 over, half of it
    // above: 120 + 100 = 220.
    EXPECT_EQ(menu->top, (380 - 140) / 2 + 100);

    struct Expected {
        int32_t position, x, y, width, command;
        const char* caption;
    };
    // Positions count from 1 and 4 is left out. The coordinates are those of MenuLook, relative to
    // the form. The first caption is made of text 494 and the profile name, the others are the
    // plain texts.
    const Expected buttons[] = {{1, 10, 10, 120, 494, "Profile: Bob"}, {2, 10, 30, 30, 502, "Campaign"},
                                {3, 10, 50, 30, 582, "Multiplayer"},   {5, 10, 70, 30, 545, "Options"},
                                {6, 10, 90, 30, 585, "Credits"},       {7, 10, 110, 30, 589, "Quit"}};
    for (const Expected& e : buttons) {
        SCOPED_TRACE(e.position);
        const shell::TDXImageButton* b = menu->Button(e.position);
        EXPECT_TRUE(b->visible);
        EXPECT_EQ(b->left, e.x);
        EXPECT_EQ(b->top, e.y);
        EXPECT_EQ(b->width, e.width);
        EXPECT_EQ(b->height, 14);
        EXPECT_EQ(b->commandId, e.command);
        EXPECT_EQ(b->normal.caption, e.caption);
    }

    // The background on the desktop picture form.
    shell::TDXImage2* picture = desktopImage->image;
    ASSERT_TRUE(picture->visible);
    // The whole desktop is painted before the picture's surface is read, so the check does not
    // depend on whether the image is loaded at the show or at the first paint.
    shell::WidgetState.desktop->Invalidate();
    shell::WidgetState.desktop->Paint();
    ASSERT_NE(picture->picture, nullptr);
    ASSERT_NE(picture->picture->surface, nullptr);
    uint8_t r = 0, g = 0, b = 0;
    // The file's word has five bits a channel: 0x1234 is red 4, green 17, blue 20. It is taken
    // apart and packed again in the screen's format, since the word on the surface need not equal
    // the one in the file.
    engine::Pixel555ToRGB(BackgroundWord, r, g, b);
    EXPECT_EQ(Pixels(*picture->picture->surface).at(0), engine::RGBToPixel(r, g, b));

    // A look whose template moved the buttons is not laid out again while the index stays; the caption is made
    // again at every show.
    fixtures::WidgetLook moved = MenuLook();
    // The menu runs in index 0, whose side is Alien, so this is the look that has to change.
    // Button 2 would come out at 35 if the form were laid out again; it must stay at 30.
    moved.side = "Alien";
    for (fixtures::LookElement& e : moved.Template(MainMenuTemplate).elements) e.y += 5;
    moved.PutInto(pack_);
    world::SetProfileName("Cy");
    menu->Hide();
    menu->Show();
    EXPECT_EQ(menu->Button(2)->top, 30);
    EXPECT_EQ(menu->Button(1)->normal.caption, "Profile: Cy");
    EXPECT_EQ(musicModes.size(), 2u);
    EXPECT_EQ(menu->savedInterfaceIndex, 1) << "a show in the menu's own look keeps the index remembered";
}

// Position 4 is a real button object, but without a template element it keeps command 0 and no
// size. The test checks both that it has nothing to draw and that a mouse click on its spot has no
// effect.
TEST_P(MainMenuTest, ButtonFourIsNeverDrawnAndAClickAtItsPlaceDoesNothing) {
    ShowMainMenu();
    const shell::TDXImageButton* four = menu->Button(4);
    EXPECT_EQ(four->commandId, 0);
    EXPECT_EQ(four->width, 0);
    EXPECT_EQ(four->height, 0);
    EXPECT_TRUE(four->children.empty()) << "no pictures to draw";
    EXPECT_TRUE(four->normal.pictureName.empty());

    // Its place is the form's top-left corner, inside the frame: a click there runs nothing.
    Runs({[](shell::TDXForm& f) {
        ADD_FAILURE() << "a dialog ran: " << f.name;
        return Press("Escape");
    }});
    // The event script wants screen coordinates, so the form's position on the screen is added to
    // the button's position in the form. Feeding only queues the click; Pump handles it.
    const std::string click = "0 click left " + std::to_string(menu->ScreenLeft() + four->left) + " " +
                              std::to_string(menu->ScreenTop() + four->top) + "\n";
    for (const platform::ScriptedEvent& e : platform::ParseEventScript(click, "click")) windows_.Feed(e.event);
    Pump();
    EXPECT_EQ(RunsLeft(), 1u);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(engine::InterfaceIndex, MenuInterfaceIndex);
    EXPECT_EQ(menu->modalResult, 0);
}

// The caption is shortened in steps until it fits: first the leading words become initials, then
// the initials are dropped. When a step changes nothing, the text stays as it is, even if it is
// too wide.
TEST_P(MainMenuTest, ButtonOneShortensTheProfileNameOnlyWhileThatHelps) {
    // Letters 4 wide, the blank, the full stop and the colon 2: "Profile: " is 32 wide, and button 1 (120) leaves 70
    // for the caption.
    std::vector<fixtures::FontGlyph> glyphs = fixtures::BlockLetterGlyphs(6);
    // The block letters do not cover the full stop and the colon. Both get a glyph two columns
    // wide, which the sums below count with.
    for (char16_t c : {u'.', u':'}) glyphs.push_back(fixtures::OwnGlyph(c, std::vector<std::string>(6, "#.")));
    engine::TDXFont font;
    font.Load(fixtures::FontFile("menu", 6, glyphs), "menu");
    ShowMainMenu();
    // The font is set after the show, so the caption made by the show is of no interest here; the
    // loop makes it again for each name with these known widths.
    menu->canvas->font = &font;

    struct Case {
        const char* name;
        const char* caption;
    };
    // The widths with the 32 of "Profile: ", against the limit of 70: "Al" is 40 and fits. Smith
    // goes from 92 to 68 and stops. Smithsonianus goes from 124 to 100 with initials and to 84
    // alone, still too wide. Maximilianus is 80 from the start and has nothing to give up.
    const Case cases[] = {
        {"Al", "Profile: Al"},
        // 92 wide: the leading words become initials (68).
        {"Anna Maria Smith", "Profile: A. M. Smith"},
        // Still too wide with the initials, which the next shortening takes for titles and drops; the last word
        // alone changes no more.
        {"Anna Maria Smithsonianus", "Profile: Smithsonianus"},
        // One word cannot be shortened.
        {"Maximilianus", "Profile: Maximilianus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::SetProfileName(c.name);
        // Called directly, without hiding and showing the menu. Both the button's own caption and
        // that of its normal state must follow, and the button must keep its template width
        // whatever the length of the text.
        menu->UpdateUserCaption();
        EXPECT_EQ(menu->Button(1)->caption, c.caption);
        EXPECT_EQ(menu->Button(1)->normal.caption, c.caption) << "the element applied again";
        EXPECT_EQ(menu->Button(1)->width, 120);
    }
}

// Two modal runs are nested in one command: the profile dialog, where New is clicked, and the name
// entry it opens. The scripts are used in that order, and the new profile must be the one in the
// caption afterwards.
TEST_P(MainMenuTest, TheProfileDialogRunsInThePlaceOfTheMenuAndTheCaptionFollowsIt) {
    world::SetProfileName("Al");
    ShowMainMenu();
    ASSERT_EQ(menu->Button(1)->normal.caption, "Profile: Al");
    ASSERT_NE(ProfileDialog(), nullptr);
    Runs({[&](shell::TDXForm& f) {
              EXPECT_EQ(&f, ProfileDialog());
              EXPECT_FALSE(menu->visible);
              EXPECT_TRUE(desktopImage->visible);
              return ClickOn(*ProfileDialog()->newButton);
          },
          [](shell::TDXForm&) { return Type("Bob") + Press("Return"); }});
    menu->Command(ProfileCommand);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_TRUE(HasProfile("Bob"));
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(menu->Button(1)->normal.caption, "Profile: Bob");
}

// Each row plays the campaign command once, with or without an interrupted save. The answer is the
// index of a button in the question: 1 is Delete and 2 is Cancel, and -1 stands for Esc. Leaving
// the question by Esc or Cancel must keep the save; Delete removes it and goes on to the side
// choice.
TEST_P(MainMenuTest, TheCampaignRoadAsksAboutAnInterruptedGameFirst) {
    struct Case {
        const char* label;
        bool save;
        // The answer to the question (-1: Esc), when there is one.
        int32_t answer;
        bool sideChoice;  // the side choice follows
        bool saveAfter;
    };
    const Case cases[] = {
        {"no save: the side choice at once", false, 0, true, false},
        {"Esc", true, -1, false, true},
        {"cancel", true, 2, false, true},
        {"start anew", true, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The save of the case before is removed first, so that each row starts from its own
        // state. Removing a file that does not exist is no error.
        fs::remove(InterruptSave());
        if (c.save) WriteInterruptSave();
        ShowMainMenu();
        // One script for each dialog the row expects, in the order they should open. A dialog too
        // few leaves a script over, which the RunsLeft check after the command reports.
        std::vector<RunScript> runs;
        if (c.save) {
            runs.push_back([&](shell::TDXForm& f) {
                auto* query = dynamic_cast<ingame::TDialogForm*>(&f);
                if (!query) {
                    ADD_FAILURE() << "no query: " << f.name;
                    return Press("Escape");
                }
                EXPECT_EQ(query->textLabel->caption, u"Resume the game?");
                EXPECT_TRUE(query->allowEscape);
                std::vector<std::string> captions;
                for (const shell::TDXImageButton* b : query->buttons) captions.push_back(b->caption);
                EXPECT_EQ(captions, (std::vector<std::string>{"Resume", "Delete", "Cancel"}));
                EXPECT_TRUE(menu->visible) << "the question comes over the menu";
                // The -1 has to be handled before the cast, as it would turn into a huge index in
                // size_t.
                return c.answer < 0 ? Press("Escape") : Answering(f, static_cast<size_t>(c.answer));
            });
        }
        if (c.sideChoice) {
            runs.push_back([&](shell::TDXForm& f) {
                EXPECT_FALSE(fs::exists(InterruptSave())) << "deleted before the side choice";
                EXPECT_FALSE(menu->visible);
                // SideChoice returns a script, not an answer, so it is called at once with the
                // form that is running.
                return SideChoice(&TChoiceSide::cancelButton)(f);
            });
        }
        Runs(runs);
        menu->Command(CampaignCommand);
        EXPECT_EQ(RunsLeft(), 0u);
        EXPECT_TRUE(menu->visible);
        EXPECT_EQ(fs::exists(InterruptSave()), c.saveAfter);
        EXPECT_TRUE(campaign->shownSides.empty());
        // The command is given again with a single script queued. If the question still came, it
        // would get the side choice's script, which fails on any other form.
        if (!c.saveAfter) {
            // Nothing to ask about the next time.
            Runs({SideChoice(&TChoiceSide::cancelButton)});
            menu->Command(CampaignCommand);
            EXPECT_EQ(RunsLeft(), 0u);
            EXPECT_TRUE(menu->visible);
        }
        // The menu is up at this point in each case; hiding it makes the ShowMainMenu of the next
        // one a real show.
        menu->Hide();
    }
}

// From the menu the side choice can lead to three places: the menu again, the campaign screen of a
// side, or loading. Besides the form shown, the test follows the interface index and the form the
// campaign screen will return to.
TEST_P(MainMenuTest, TheSideChoicesResultsLeadToTheCampaignScreenOrBack) {
    // The Russian side can bring a question of its own. It is marked as answered for Bob
    // beforehand, because each case queues one script, for the side choice alone.
    core::ProfileSettings().WriteString(std::string(RussianQuestionSetting) + "Bob", Confirmed);
    struct Case {
        const char* label;
        shell::TDXImageButton* TChoiceSide::*button;
        const char* side;  // the campaign screen shown with it; none: the menu again
        int32_t index;
    };
    const Case cases[] = {
        {"back", &TChoiceSide::cancelButton, nullptr, MenuInterfaceIndex},
        {"American", &TChoiceSide::americanButton, "Am", AmericanInterfaceIndex},
        {"Russian", &TChoiceSide::russianButton, "Ru", RussianInterfaceIndex},
        {"load", &TChoiceSide::loadButton, nullptr, MenuInterfaceIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The campaign screen is shared by the cases, so its record and its return form are
        // emptied; otherwise a value from the case before could satisfy the checks.
        campaign->shownSides.clear();
        campaign->returnForm = {};
        ShowMainMenu();
        // Read after the show, because the show itself may remember a new index, the one a
        // previous case left in force. The command must not change it any more.
        const int32_t saved = menu->savedInterfaceIndex;
        Runs({SideChoice(c.button)});
        menu->Command(CampaignCommand);
        EXPECT_EQ(RunsLeft(), 0u);
        // Exactly one of the two forms is up afterwards: the campaign screen when the case names a
        // side, the menu when it does not.
        EXPECT_EQ(menu->visible, c.side == nullptr);
        EXPECT_EQ(campaign->visible, c.side != nullptr);
        EXPECT_EQ(campaign->shownSides, c.side ? std::vector<std::string>{c.side} : std::vector<std::string>{});
        EXPECT_EQ(engine::InterfaceIndex, c.index);
        EXPECT_EQ(menu->savedInterfaceIndex, saved) << "the index the menu keeps";
        // Every way to the campaign screen, and the load, returns to the menu.
        const bool returns = c.button != &TChoiceSide::cancelButton;
        EXPECT_EQ(campaign->returnForm.Get(), returns ? menu : nullptr);
        if (c.side) {
            // The templates of the campaign's look are loaded.
            std::string side;
            // Asks which side's look is really loaded, since the index could be changed without
            // its templates.
            shell::GetInterfaceSide(side);
            EXPECT_EQ(side, c.index == 1 ? "Amer" : "Rus");
            campaign->Hide();
        } else {
            menu->Hide();
        }
    }
}

// The index goes 1, 0, 1, 0 and back to 1: the start, the menu, the American campaign, the menu
// again after Cancel, and the quit. On its second show the menu remembers the index the campaign
// screen had, and that is what quitting restores.
TEST_P(MainMenuTest, QuittingRestoresTheIndexInForceBeforeTheMenuLastShowed) {
    ShowMainMenu();
    EXPECT_EQ(engine::InterfaceIndex, 0);
    Runs({SideChoice(&TChoiceSide::americanButton)});
    menu->Command(CampaignCommand);
    ASSERT_TRUE(campaign->visible);
    EXPECT_EQ(engine::InterfaceIndex, 1);
    campaign->Command(CampaignCancelCommand);
    ASSERT_TRUE(menu->visible);
    EXPECT_EQ(engine::InterfaceIndex, 0);
    EXPECT_EQ(menu->savedInterfaceIndex, 1);

    // This also empties the message queue, so a close found further down can come only from the
    // quit command.
    ASSERT_FALSE(ClosePosted());
    menu->Command(QuitCommand);
    EXPECT_EQ(engine::InterfaceIndex, 1);
    EXPECT_EQ(menu->modalResult, QuitCommand);
    EXPECT_TRUE(ClosePosted());
}

// An installed close hook takes over the closing: it is called once and nothing is posted to the
// window. The menu still ends with the quit command as its result.
TEST_P(MainMenuTest, QuitCallsTheCloseHookInThePlaceOfClosingTheWindowWhenOneIsInstalled) {
    int32_t calls = 0;
    platform::ScopedHook<shell::CloseHook> close{shell::SetCloseHook, [&calls] { ++calls; }};
    ShowMainMenu();
    menu->Command(QuitCommand);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ClosePosted());
    EXPECT_EQ(menu->modalResult, QuitCommand);
}

TEST_P(MainMenuTest, TheCreditsTakeThePlaceOfTheMenuAndEscEnterOrAClickBringItBack) {
    // One credit record for the letter 'a' with a solid 10 x 5 picture is enough to build the two
    // credit files. They and the background go into the pack before the form is made.
    const fixtures::CreditFiles files =
        fixtures::BuildCreditFiles({{'a', true, fixtures::CreditRendition::Solid(10, 5, {0, 255}), {}}});
    pack_.files[CreditRecordsFile] = files.records;
    pack_.files[CreditPixelsFile] = files.pixels;
    pack_.files[engine::ResolveImagePath(CreditBackgroundPicture)] =
        fixtures::Tga16(800, 600, std::vector<uint16_t>(800 * 600, 0x0C63));
    const shell::TopFormEntry& entry = shell::TopFormTable[static_cast<size_t>(shell::TopForm::TitleForm)];
    auto* credits = dynamic_cast<TTitleForm*>(
        MakeTopForm(entry, shell::WidgetState.desktop, entry.left, entry.top, entry.width, entry.height));
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->name, "TitleForm");
    // The menu finds the credits through this table, so making the form is not enough. Without the
    // entry the command would leave the menu shown, as the test of the missing forms checks.
    shell::TopForms.forms[static_cast<size_t>(shell::TopForm::TitleForm)] =
        shell::ControlHandle<shell::TDXForm>(credits);
    // The same form is shown three times and left in a different way each time, so the loop also
    // proves that a show can follow an earlier one.
    for (const std::string& leave : {Press("Escape"), Press("Return"), std::string("0 click left 300 200\n")}) {
        SCOPED_TRACE(leave);
        ShowMainMenu();
        // The clock moves on before the show, so that a start time kept from an earlier pass would
        // differ from the current tick and fail.
        clock_.Advance(5000);
        menu->Command(CreditsCommand);
        EXPECT_FALSE(menu->visible);
        EXPECT_FALSE(desktopImage->visible);
        ASSERT_TRUE(credits->visible);
        // Every show starts the roll again below the screen.
        EXPECT_EQ(credits->startTime, clock_.TickCount());
        EXPECT_EQ(credits->endPosition, 0);
        // No time has passed since the show, so this first drawing must put the roll at its
        // starting position.
        credits->Draw();
        EXPECT_EQ(CreditLines.lastDrawn, CreditStartPosition);
        for (const platform::ScriptedEvent& e : platform::ParseEventScript(leave, "leave")) windows_.Feed(e.event);
        Pump();
        EXPECT_FALSE(credits->visible);
        EXPECT_TRUE(menu->visible);
        EXPECT_TRUE(desktopImage->visible);
        EXPECT_TRUE(desktopImage->image->visible) << "the menu picture";
        // Set back by hand, or the next pass could find the starting position left over from this
        // one.
        CreditLines.lastDrawn = 0;
    }
    // The registration is global, so it is cleared here for the tests that follow.
    shell::ResetTopForms();
}

// The recording port stands in for the network. It has to be set before the command, because the
// client starts and sends its first message as soon as the form is shown.
TEST_P(MainMenuTest, MultiplayerShowsTheCreateJoinFormInItsPlaceAndItsReturnBringsTheMenuBack) {
    fixtures::RecordingPort port;
    net::Multi().SetTestDriven(true);
    net::Multi().SetPort(&port);
    ShowMainMenu();
    auto* createJoin = dynamic_cast<net::TCreateJoinRetunForm*>(shell::CreateJoinForm.Get());
    ASSERT_NE(createJoin, nullptr);
    menu->Command(MultiplayerCommand);
    EXPECT_FALSE(menu->visible);
    EXPECT_TRUE(createJoin->visible);
    EXPECT_EQ(createJoin->returnForm.Get(), menu);
    EXPECT_TRUE(net::Multi().Running()) << "the client starts with the form";
    EXPECT_EQ(port.All<net::EmptyMessage>().size(), 1u) << "and asks for the games at once";
    // The stop is seen in a child process: a stopped client would refuse to host or join in the tests that follow.
    EXPECT_EXIT(
        {
            createJoin->Command(net::ReturnCommand);
            std::_Exit(!createJoin->visible && menu->visible && !net::Multi().Running() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The return was played in the child, so the globals are set back by hand here. The port is a
    // local of this test and must be taken off before it goes out of scope.
    net::Multi().SetPort(nullptr);
    net::Multi().SetTestDriven(false);
    net::CreateJoinClientStarted = false;
    net::WaitWindowEnabled = false;
}

TEST_P(MainMenuTest, CommandsWhoseFormsAreMissingLeaveTheMenuShown) {
    // The fixture's forms include the create-or-join form, so its handle is emptied to make it
    // missing; the credits form is not registered unless a test does so.
    shell::CreateJoinForm = {};
    ShowMainMenu();
    // Here without the credits form, the create-or-join form and the game screen with its options.
    for (int32_t command : {OptionsCommand, MultiplayerCommand, CreditsCommand, UnusedButtonCommand, 0}) {
        SCOPED_TRACE(command);
        menu->Command(command);
        EXPECT_TRUE(menu->visible);
        EXPECT_EQ(menu->modalResult, 0);
    }
    // In contrast to the commands in the loop, this one needs no other form: it ends the menu with
    // itself as the result.
    menu->Command(MenuOkCommand);
    EXPECT_EQ(menu->modalResult, MenuOkCommand);
}

// First the forms made along with the menu are checked: parent, name and hidden state. Then each
// row of the form table except the test menu's is passed to MakeTopForm, which must make four of
// them and return null for the rest.
TEST_P(MainMenuTest, TheFrontEndMakesTheMenuWithItsDialogsAndTheCampaignScreen) {
    EXPECT_EQ(MainMenu(), menu);
    EXPECT_EQ(menu->name, "MainMenu");
    EXPECT_EQ(menu->requiredScreenMode, shell::ScreenModeMenu);
    for (const shell::TDXForm* dialog :
         std::vector<const shell::TDXForm*>{ProfileDialog(), SideChoiceDialog(), SkirmishDialog()}) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->parent, shell::WidgetState.desktop);
        EXPECT_FALSE(dialog->visible);
    }
    EXPECT_EQ(ProfileDialog()->name, "Profile");
    EXPECT_EQ(SideChoiceDialog()->name, "Choose side");
    EXPECT_EQ(SkirmishDialog()->name, "Skirmish");
    shell::TDXForm* createJoin = shell::CreateJoinForm.Get();
    ASSERT_NE(dynamic_cast<net::TCreateJoinRetunForm*>(createJoin), nullptr);
    EXPECT_EQ(createJoin->name, "OPSerMulti");
    EXPECT_EQ(createJoin->parent, shell::WidgetState.desktop);
    EXPECT_FALSE(createJoin->visible);
    ASSERT_NE(net::LobbyForm(), nullptr) << "the create/join form makes the lobby";
    EXPECT_EQ(net::LobbyForm()->name, "OPMulti");

    for (const shell::TopFormEntry& entry : shell::TopFormTable) {
        // The test menu's own tests make it.
        if (entry.form == shell::TopForm::DemoMenu) continue;
        // A second instance is made beside those of the fixture. Each is destroyed within its
        // pass, so that the next row starts without it.
        shell::TDXForm* made = MakeTopForm(entry, shell::WidgetState.desktop, 0, 0, ScreenW, ScreenH);
        const bool ours = entry.form == shell::TopForm::CampForm || entry.form == shell::TopForm::MainMenuVer2 ||
                          entry.form == shell::TopForm::TitleForm || entry.form == shell::TopForm::Console;
        EXPECT_EQ(made != nullptr, ours) << entry.name;
        if (!made) continue;
        EXPECT_EQ(made->name, entry.name);
        if (entry.form == shell::TopForm::Console) {
            // The console's line sink goes with it.
            EXPECT_NE(dynamic_cast<TConsoleForm*>(made), nullptr);
            made->Destroy();
            // The sink is a global hook, so it is removed explicitly once the form is gone.
            core::SetConsoleOutputHook(nullptr);
            continue;
        }
        if (entry.form == shell::TopForm::TitleForm) {
            auto* credits = dynamic_cast<TTitleForm*>(made);
            ASSERT_NE(credits, nullptr);
            EXPECT_EQ(credits->requiredScreenMode, shell::ScreenModeMenu);
            // The roll needs two separate surfaces, the background and a copy of it in system
            // memory; the same surface in both places would fail here.
            EXPECT_NE(credits->background, credits->backgroundCopy);
            EXPECT_TRUE(credits->backgroundCopy->systemMemory);
            made->Destroy();
            continue;
        }
        if (entry.form == shell::TopForm::CampForm) {
            EXPECT_NE(dynamic_cast<TCampForm*>(made), nullptr);
            EXPECT_EQ(CampaignForm(), made);
        } else {
            EXPECT_NE(dynamic_cast<TMainMenu_ver2*>(made), nullptr);
            EXPECT_EQ(MainMenu(), made);
        }
        made->Destroy();
        // The accessors follow the form made last, and they must be null once it is destroyed,
        // even though the fixture's own menu and campaign screen still exist. The cast gives both
        // branches of the choice one pointer type.
        EXPECT_EQ(entry.form == shell::TopForm::CampForm ? static_cast<shell::TDXForm*>(CampaignForm()) : MainMenu(),
                  nullptr);
    }
}

// The tests take a bool and are run for one value, true. gtest does not run a TEST_P that no suite
// instantiates.
INSTANTIATE_TEST_SUITE_P(Screen565, MainMenuTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
