// The four dialogs and the main menu in the default Alien look of the built game pack, at 800 x 600, the campaign
// screen in the default Amer and Rus looks, and the test menu on the default UI parameters: each is laid out with a
// size, every template element it asks for is there, and every text it shows is in the built text table; the campaign
// screen loads its pictures and draws the tree's root, the test menu draws its logo and lists missions of the pack.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "engine/font_list.h"
#include "engine/layer.h"
#include "engine/surf.h"
#include "frontend/campaign_form.h"
#include "frontend/debrief_graphs.h"
#include "frontend/debriefing_form.h"
#include "frontend/demo_menu.h"
#include "frontend/main_menu.h"
#include "frontend/multi_debriefing.h"
#include "frontend/profile_form.h"
#include "frontend/review_form.h"
#include "frontend/side_choice.h"
#include "frontend/skills_up_form.h"
#include "frontend/team_form.h"
#include "frontend/tests/frontend_fixture.h"
#include "frontend/unit_info_panel.h"
#include "frontend/victory_form.h"
#include "gameflow/campaign_tree.h"
#include "shell/anim_panel.h"
#include "shell/dx_image2.h"
#include "shell/dx_widgets.h"
#include "shell/image_compound.h"
#include "shell/image_widgets.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "shell/ui_tables.h"
#include "shell/ui_templates.h"
#include "world/game_state.h"
#include "world/stats_history.h"

namespace frontend::test {
namespace {

class DefaultLookTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Only what the default pack holds: the fixture's look and texts are taken out again.
        for (auto it = pack_.files.begin(); it != pack_.files.end();) {
            // rfind with position 0 matches only at the start of the path, so the first two
            // conditions test for a prefix. The third finds "\edit\" anywhere in the path.
            const bool fixtureLook = it->first.rfind("Interface\\UIDlg", 0) == 0 ||
                                     it->first.rfind("Interface\\UIComp", 0) == 0 ||
                                     it->first.find("\\edit\\") != std::string::npos;
            // erase returns the iterator after the removed entry, so the loop header must not
            // advance it too. An entry that is kept is stepped over with std::next.
            it = fixtureLook ? pack_.files.erase(it) : std::next(it);
        }
        // The order matters: the fixture's entries are gone before the default looks and texts are
        // loaded, and the screen size is set before LoadLook so that the first look already finds
        // 800 by 600.
        UseDefaultLooks();
        core::LoadTexts();
        engine::DisplayState.screenWidth = 800;
        engine::DisplayState.screenHeight = 600;
        LoadLook(0);
    }

    // Every element of the template named in `elements` is found.
    static void ExpectElements(const std::string& templateName, const std::vector<std::string>& elements) {
        // A missing template ends only this helper, because ASSERT returns from the function it
        // stands in. The calling test goes on with its next check, and the missing template's
        // elements are not reported one by one.
        const shell::TUITemplate* found = shell::FindTemplate(templateName);
        ASSERT_NE(found, nullptr) << templateName;
        for (const std::string& name : elements) {
            bool there = false;
            // The flag is only ever raised, so one match anywhere in the template is enough and a
            // repeated element name does no harm.
            for (const shell::OElement& e : found->elements) there = there || e.elementName == name;
            EXPECT_TRUE(there) << templateName << "/" << name;
        }
    }
    // Takes a reference, so a caller must hold a control that exists. Both checks are EXPECTs, so
    // one run reports each unsized control by name instead of stopping at the first.
    static void ExpectSized(const shell::TDXControl& c) {
        EXPECT_GT(c.width, 0) << c.name;
        EXPECT_GT(c.height, 0) << c.name;
    }
    // A number counts as present when its text is not empty. Command constants may be passed too
    // where the command's number is also the number of its button's text.
    static void ExpectTexts(const std::vector<int32_t>& numbers) {
        for (int32_t n : numbers) EXPECT_FALSE(core::GetText(n).empty()) << "text " << n;
    }
};

TEST_P(DefaultLookTest, TheFourDialogsAreLaidOutFromTheAlienLook) {
    ExpectElements("Profile", {"window", "ok", "new", "erase", "rename", "listbox"});
    ExpectElements("Profile listbox", {"window", "strings", "scroll"});
    ExpectElements("Add_or_Rename", {"window", "ok", "edit"});
    ExpectElements("Profile edit", {"window", "caption"});
    ExpectElements("Choose side", {"window", "amer", "rus", "load", "cancel", "why"});
    ExpectElements("Skirmish", {"window", "load", "cancel", "listbox"});
    ExpectElements("Skirmish listbox", {"window", "strings", "scroll"});
    ExpectTexts({419, 483, 484, 485, 486, 496, 497, 498, 499, 501, 504, 520, 534, 614});

    MakeProfile("Bob");
    // The dialog is created 0 by 0, so a size found later was given by its layout and not by this
    // call. The same holds for the other controls in these tests that are created with zeros.
    auto* profile = shell::TDXControl::Create<TProfile>(shell::WidgetState.desktop, 0, 0, 0, 0, "Profile");
    // The step is handed to Runs before ShowModal, because ShowModal does not return until the
    // dialog is closed. The step checks the laid-out controls and returns the input to play, here
    // a click on OK, which gives ShowModal its result.
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c :
             std::vector<shell::TDXControl*>{profile, profile->frame, profile->list, profile->okButton,
                                             profile->newButton, profile->eraseButton, profile->renameButton})
            ExpectSized(*c);
        EXPECT_GT(profile->list->rowCount, 0);
        return ClickOn(*profile->okButton);
    }});
    EXPECT_EQ(profile->ShowModal(), ProfileOkCommand);

    shell::ControlPtr<TEditor> editor(
        shell::TDXControl::Create<TEditor>(shell::WidgetState.desktop, 0, 0, 0, 0, "Add player"));
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c :
             std::vector<shell::TDXControl*>{editor.get(), editor->frame, editor->nameField, editor->okButton})
            ExpectSized(*c);
        // The input strings are joined into one script: the name is typed first, then Return
        // closes the editor as OK does. Both effects are checked below, the command and the text
        // left in the field.
        return Type("Al") + Press("Return");
    }});
    EXPECT_EQ(editor->ShowModal(), ProfileOkCommand);
    EXPECT_EQ(editor->nameField->text, "Al");

    auto* side = shell::TDXControl::Create<TChoiceSide>(shell::WidgetState.desktop, 0, 0, 0, 0, "Choose side");
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{
                 side->frame, side->americanButton, side->russianButton, side->loadButton, side->cancelButton})
            ExpectSized(*c);
        EXPECT_GT(side->description->width, 0);
        // Resting the pointer on the Russian button, without a click, is what brings up its
        // description. Escape then leaves the dialog, so the result is SideBack although a side
        // was pointed at.
        return "0 move " + ShownOf(*side->russianButton).Centre() + "\n" + Press("Escape");
    }});
    EXPECT_EQ(side->ShowModal(), SideBack);
    // The form was created 0 wide, so 800 is the screen width set in SetUp. The caption is read
    // after the dialog has closed, which means that leaving must not clear it.
    EXPECT_EQ(side->width, 800);
    EXPECT_EQ(side->description->caption, core::GetText(RussianDescriptionText));

    // The mission folder is made before the pack is opened on its parent, so the pack finds one
    // skirmish mission, m1, on disk.
    fs::create_directories(tree_.Root() / "pack" / "missions" / "_skirmish" / "m1");
    core::TPak pack("Skirmish pack", tree_.Folder() + "pack", "");
    auto* skirmish = shell::TDXControl::Create<TSkirmish>(shell::WidgetState.desktop, 0, 0, 0, 0, "Skirmish");
    // The dialog keeps a plain pointer to the local pack and does not own it. It is set before
    // ShowModal, and the dialog is destroyed at the end of the test, while the pack is still
    // alive.
    skirmish->pack = &pack;
    Runs({[&](shell::TDXForm&) {
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{skirmish, skirmish->frame, skirmish->list,
                                                                    skirmish->loadButton, skirmish->cancelButton})
            ExpectSized(*c);
        return ClickOn(*skirmish->cancelButton);
    }});
    EXPECT_EQ(skirmish->ShowModal(), 2);
    skirmish->Destroy();
}

TEST_P(DefaultLookTest, TheCampaignScreenIsLaidOutFromTheAmerAndTheRusLook) {
    ExpectTexts({483, 484, 486, 505, 506, 508, 509, 510, 511, 512, 513, 514, 515, 516, 517});
    // The colours the screen takes fonts from, in the fixture's font.
    LoadColours({{"Listbox text", 0x00F8F8},
                 {"CheckBox text", 0xF8F8F8},
                 {MissionListColour, 0x00F800},
                 {"Campaign kecy text", 0xF8F8F8}});
    world::SetProfileName("Bob");
    shell::LoadUIParams();
    // The index goes to LoadLook, the side only labels failures, and the campaign name is both put
    // into the form and expected back from flow::CampaignName.
    struct Look {
        int32_t index;
        const char* side;
        const char* campaign;
    };
    for (const Look& look : {Look{1, "Amer", "Am"}, Look{2, "Rus", "Ru"}}) {
        SCOPED_TRACE(look.side);
        LoadLook(look.index);
        ExpectElements("Campaign", {"window", "open", "delete", "cancel", "radio", "kecy", "texttree", "tree"});
        ExpectElements("CampaignRadio", {"check", "podklad"});
        ExpectElements("Query", {"window", "textbox", "button"});
        ExpectElements("Mission objectives", {"window", "textbox", "continue", "endmission"});
        ExpectElements("Tree", {"Hscroll", "Vscroll"});
        shell::OElement kecy;
        shell::FindTemplateElement("Campaign", "kecy", kecy);
        // The colour name must be one of those loaded above, since the check of the explanation's
        // colour further down looks it up by this name.
        EXPECT_EQ(kecy.colourName, "Campaign kecy text");

        // Each look starts without campaign state, so the Rus round does not inherit the tree that
        // the Amer round built. The checks of the root and of mission 1 depend on this.
        flow::ResetCampaigns();
        auto* form = shell::TDXControl::Create<TCampForm>(shell::WidgetState.desktop, 0, 0, 800, 600, "CampForm");
        // The side is left in pendingSide before Show, and it is Show that makes it the current
        // campaign, as the next check confirms.
        form->pendingSide = look.campaign;
        form->Show();
        EXPECT_EQ(flow::CampaignName, look.campaign);
        for (shell::TDXControl* c : std::vector<shell::TDXControl*>{
                 form, form->frame, form->openButton, form->deleteButton, form->cancelButton, form->radio,
                 form->treePane, form->textPane, form->treePane->image, form->textPane->image, form->difficultyPanel})
            ExpectSized(*c);
        for (shell::TDXImageCheckbox* box : form->radio->boxes) ExpectSized(*box);
        EXPECT_GT(form->explanation->width, 0);
        // A look's reload realigns the labels: the explanation keeps the colour of its text box.
        int32_t kecyColour = 0;
        // The colour comes back through the reference argument and the returned font is not
        // needed. Realign is then called by hand, as a reload of the look would, and the label
        // must come out with this same colour.
        engine::GetColorFont(kecy.colourName, kecyColour);
        form->explanation->Realign();
        EXPECT_EQ(form->explanation->textColor, kecyColour);
        // The 31 tree pictures and the three highlights of the radio group.
        for (size_t i = 0; i < TreePictureCount; ++i)
            EXPECT_TRUE(form->pictures[i] && form->pictures[i]->width > 0) << TreePictureFiles[i];
        for (int32_t choice = 1; choice <= 3; ++choice) {
            // The group has one highlight whose picture changes with the choice, so it is measured
            // again after each call. Its height must equal one row, or it would spill over the
            // neighbouring choice.
            form->radio->ShowDifficulty(choice);
            EXPECT_GT(form->radio->highlight->width, 0) << choice;
            EXPECT_EQ(form->radio->highlight->height, form->radio->rowHeight) << choice;
        }
        // No saves: the root is selected (2 px up and left, the outline round it) with the next mission below.
        ASSERT_TRUE(SelectedCampaignNode);
        ASSERT_EQ(SelectedCampaignNode.get(), flow::CampaignRoot());
        ASSERT_TRUE(NextMissionNode);
        EXPECT_EQ(NextMissionNode->mission, 1);
        const flow::tcampsave& root = *flow::CampaignRoot();
        engine::TSurf* tree = form->treePane->image->picture;
        const engine::TLayer& first = *form->pictures[static_cast<size_t>(TreePicture::First)];
        const std::vector<uint16_t> pixels = Pixels(*tree->surface);
        // Node position minus 19 and minus 14 is the picture's top left corner on the tree, and
        // half the picture's size leads to its middle. For a picture 38 wide, x is TreeNodeX - 19
        // + 19, the node's own x. The middle is used because the selection outline runs round the
        // edge and would hide the picture's own pixels there.
        const int32_t x = TreeNodeX(root) - 19 + first.width / 2, y = TreeNodeY(root) - 14 + first.height / 2;
        // The two pixel arrays are indexed differently. The copied surface has rows of exactly the
        // picture's width, while the layer's rows are pitch bytes long, halved because a pixel
        // takes two bytes: a pitch of 80 means 40 pixels a row. at() throws if the computed place
        // falls outside the tree.
        EXPECT_EQ(pixels.at(static_cast<size_t>(y) * tree->width + x),
                  first.pixels[(first.height / 2) * (first.pitch / 2) + first.width / 2]);
        form->Hide();
        form->Destroy();
    }
    // Both node pointers are globals that outlast the form. They are dropped together with the
    // campaign state, so no later test starts with a node selected.
    SelectedCampaignNode = nullptr;
    NextMissionNode = nullptr;
    flow::ResetCampaigns();
}

TEST_P(DefaultLookTest, TheMainMenuIsLaidOutFromTheAlienLook) {
    ExpectElements("MainMenu", {"window", "current user", "campaign", "multiplayer", "options", "credits", "quit"});
    ExpectTexts({486, 494, 502, 539, 545, 582, 585, 589, 603, 609, 616});
    // The whole table of modes is copied so that the change to the menu mode below can be undone
    // in one assignment at the end.
    const shell::TScreenModes modes = shell::ScreenModes;
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = {800, 600};
    shell::ScreenModes.current = shell::ScreenModeMenu;
    world::SetProfileName("Bob");
    // The form is made through the table of top forms, as the shell makes it, so the table entry
    // is tested as well. The cast gives null if that entry makes some other class.
    auto* menu = dynamic_cast<TMainMenu_ver2*>(
        MakeTopForm(shell::TopFormTable[static_cast<size_t>(shell::TopForm::MainMenuVer2)], shell::WidgetState.desktop,
                    0, 0, 800, 600));
    ASSERT_NE(menu, nullptr);
    menu->Show();
    // The frame of 24 + 19 x 12 + 24 by 48 + 6 x 44 + 24, centred in the Alien band from 100 to 600; the six
    // buttons 12 + 26 x 8 + 12 wide, 28 high.
    EXPECT_EQ(menu->width, 276);
    EXPECT_EQ(menu->height, 336);
    // Centring gives the two places: (800 - 276) / 2 = 262 across, and 100 + (500 - 336) / 2 = 182
    // down, where 500 is the height of the band.
    EXPECT_EQ(menu->left, 262);
    EXPECT_EQ(menu->top, 182);
    // Position 4 is left out because its button exists but takes no room in this menu. It is
    // checked for a width of 0 after the loop.
    for (int32_t position : {1, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(menu->Button(position)->width, 232) << position;
        EXPECT_EQ(menu->Button(position)->height, 28) << position;
    }
    EXPECT_EQ(menu->Button(4)->width, 0);
    menu->Hide();
    menu->Destroy();
    shell::ScreenModes = modes;
}

TEST_P(DefaultLookTest, TheTestMenuIsMadeFromTheDefaultDataAndListsMissionsOfTheGamePack) {
    std::vector<int32_t> captions = {493, 933, 936, 937, 938, 944, 945, 951, 953, 954, 969, 970};
    // The run 972 to 987 adds 16 numbers to the 12 listed above, so 28 texts are looked up in all.
    for (int32_t n = 972; n <= 987; ++n) captions.push_back(n);
    ExpectTexts(captions);
    // The plain widgets' colours and the UI parameters of the default data.
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    shell::LoadUIParams();
    const std::string pack = TREV_GAME_PACK;
    // The mission list lies beside the game pack, not inside it, hence the parent folder. It must
    // be in the test's folder before the menu is made. copy_file throws if the target already
    // exists, so the folder has to be fresh.
    fs::copy_file(fs::path(pack).parent_path() / TestMissionListFile, tree_.Root() / TestMissionListFile);
    const shell::TScreenModes modes = shell::ScreenModes;
    shell::ScreenModes.sizes[shell::ScreenModeMenu] = {800, 600};
    shell::ScreenModes.current = shell::ScreenModeMenu;
    auto* menu =
        dynamic_cast<TDemoMenu*>(MakeTopForm(shell::TopFormTable[static_cast<size_t>(shell::TopForm::DemoMenu)],
                                             shell::WidgetState.desktop, 0, 0, 800, 600));
    ASSERT_NE(menu, nullptr);
    menu->Show();
    for (const shell::TDXControl* c : menu->children) ExpectSized(*c);
    // The logo is drawn from its picture at the bottom right.
    shell::WidgetState.desktop->Paint();
    ASSERT_NE(menu->logo->picture, nullptr);
    EXPECT_EQ(menu->logo->picture->width, DemoLogoWidth);
    EXPECT_EQ(menu->logo->picture->height, DemoLogoHeight);
    // Every line of the build's list names a mission of the game pack.
    ASSERT_GT(menu->testList->items.Count(), 0);
    for (int32_t i = 0; i < menu->testList->items.Count(); ++i) {
        // List items are UTF-16 while pack paths are UTF-8. An item "abc" leads to
        // Missions\abc\description.txt, and a mission counts as present when that entry can be
        // read.
        const std::string mission = platform::Utf16ToUtf8(menu->testList->items.Get(i));
        EXPECT_TRUE(core::ReadGamePakEntry("Missions\\" + mission + "\\description.txt")) << mission;
    }
    menu->Hide();
    menu->Destroy();
    shell::ScreenModes = modes;
}

// The debriefings' drawing library on the default looks: the icon sheet of 126 x 65, the six colours, the template
// elements the graphs read.
TEST_P(DefaultLookTest, TheDebriefingIconsColoursAndRowsAreInTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    for (const int32_t look : {1, 2}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        // A throw here is recorded as a failure, and the remaining checks of this look still run.
        EXPECT_NO_THROW(LoadDebriefColours());
        ExpectElements("Debriefing", {"lide", "auta", "budovy", "technologie", "text", "cas"});
        ExpectElements("MultiDebriefing", {"text", "cas", "text2"});
        // The icons are made under the fixture's own form, and the sheet becomes one of its
        // children. That is why the loop below can find it by its name, "Icony". The cast leaves
        // null if a child of that name is not an image.
        CreateDebriefIcons(form);
        ASSERT_NE(DebriefIcon(5, 8), nullptr);
        const shell::TDXImage* sheet = nullptr;
        for (shell::TDXControl* child : form->children)
            if (child->name == "Icony") sheet = dynamic_cast<shell::TDXImage*>(child);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->width, 126);
        EXPECT_EQ(sheet->height, 65);
        // Icons belong to the look they were made from, so they are freed before the next round
        // loads another look and makes them again.
        FreeDebriefIcons();
    }
}

// The victory form on the default Amer and Rus looks with every medal gained: the plate and all frames of every
// medal load, each medal lies on the plate, and the plate and the OK button inside the window.
TEST_P(DefaultLookTest, TheVictoryFormsMedalsLieOnThePlateInsideTheWindow) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    ExpectTexts({VictoryOkCommand, VictoryCaptionText});
    // One form serves both looks. It is created before either is loaded, so every place and size
    // checked below has to come from the Show of that round.
    auto* victory = shell::TDXControl::Create<TVictoryForm>(shell::WidgetState.desktop, 0, 0, 0, 0, "VictoryForm");
    zorl::TMissionResult result;
    // All four flags are set so that no medal is left out of the layout. The form only points to
    // this result, so it is declared outside the loop and set before each Show.
    result.medalGained = {1, 1, 1, 1};
    for (const int32_t look : {1, 2}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        ExpectElements(VictoryTemplate, {"window", "pad", "ok", "label", "hint", "victory"});
        victory->result = &result;
        victory->Show();
        const shell::TDXImage& plate = *victory->plate;
        ExpectSized(plate);
        for (const shell::TDXAnimPanel* medal : victory->medals) {
            ExpectSized(*medal);
            // The frames really loaded are compared with the count the panel expects. The cast
            // keeps the comparison between signed numbers.
            EXPECT_EQ(static_cast<int32_t>(medal->frames.size()), medal->frameCount);
            // Medals and plate are measured from the same origin, so their edges compare directly.
            // With a plate at 10 and 100 wide, a medal at 20 and 30 wide ends at 50, inside the
            // plate's edge at 110.
            EXPECT_GE(medal->left, plate.left) << medal->name;
            EXPECT_GE(medal->top, plate.top) << medal->name;
            EXPECT_LE(medal->left + medal->width, plate.left + plate.width) << medal->name;
            EXPECT_LE(medal->top + medal->height, plate.top + plate.height) << medal->name;
        }
        // The casts bring both pointers to the common base type, because a braced list in a
        // range-for needs one element type.
        for (const shell::TDXControl* c : {static_cast<const shell::TDXControl*>(&plate),
                                           static_cast<const shell::TDXControl*>(victory->okButton)}) {
            ExpectSized(*c);
            EXPECT_LE(c->left + c->width, victory->width) << c->name;
            EXPECT_LE(c->top + c->height, victory->height) << c->name;
        }
        victory->Hide();
    }
}

// The skills-up form on the default Amer and Rus looks at the three widths: the colours its face panel reads are
// there, every element it asks for, the texts it shows (the explanation with its one "%s"), and the faces, the info
// panel and OK lie inside a window that fits the screen.
TEST_P(DefaultLookTest, TheSkillsUpFormFitsEachWidthOfTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    ExpectTexts({NamelessCharacterText, SkillsUpCaptionText, SkillsUpExplanationText, SkillsUpHintText});
    const std::u16string explanation = core::GetText(SkillsUpExplanationText);
    // The two checks together mean exactly one "%s". The second alone would also pass with none,
    // since find and rfind would then both give npos.
    EXPECT_NE(explanation.find(u"%s"), std::u16string::npos);
    EXPECT_EQ(explanation.find(u"%s"), explanation.rfind(u"%s"));
    int32_t colour = 0;
    EXPECT_NE(engine::GetColorFont(FaceTextColourName, colour), nullptr);
    auto* form = shell::TDXControl::Create<TSkillsUp>(shell::WidgetState.desktop, 0, 0, 800, 600, "SkillsUpForm");
    struct Screen {
        int32_t width, height;
    };
    for (const int32_t look : {1, 2}) {
        LoadLook(look);
        for (const Screen screen : {Screen{640, 480}, Screen{800, 600}, Screen{1024, 768}}) {
            SCOPED_TRACE(std::to_string(look) + " at " + std::to_string(screen.width));
            engine::DisplayState.screenWidth = screen.width;
            engine::DisplayState.screenHeight = screen.height;
            // The template is chosen by screen width: at 640 the name is "640_" followed by
            // SkillsUpTemplate. A new width would need a template of its own in both looks.
            ExpectElements(std::to_string(screen.width) + "_" + SkillsUpTemplate,
                           {"window", "ok", "people", "current", "caption", "explanation", "hint"});
            // FormShow is called directly to lay the same form out again, six times in all for two
            // looks at three sizes. Look and screen size must both be set before it.
            form->FormShow();
            ExpectSized(*form);
            EXPECT_LE(form->width, screen.width);
            EXPECT_LE(form->height, screen.height);
            for (const shell::TDXControl* c :
                 {static_cast<const shell::TDXControl*>(form->panel), static_cast<const shell::TDXControl*>(form->info),
                  static_cast<const shell::TDXControl*>(form->okButton)}) {
                ExpectSized(*c);
                EXPECT_GE(c->left, 0) << c->name;
                EXPECT_LE(c->left + c->width, form->width) << c->name;
                EXPECT_LE(c->top + c->height, form->height) << c->name;
            }
            EXPECT_TRUE(form->info->skillMode);
        }
    }
    // The screen size is global, so it goes back to the 800 by 600 of SetUp after the loop has
    // ended on 1024 by 768.
    engine::DisplayState.screenWidth = 800;
    engine::DisplayState.screenHeight = 600;
}

// The team selection on the default Amer and Rus looks at the three widths: every element it asks for, its texts
// (each limit's text with one "%s" per value it takes), and every control inside a window that fits the screen,
// none of them over another.
TEST_P(DefaultLookTest, TheTeamFormFitsEachWidthOfTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    struct Marks {
        int32_t text, marks;
    };
    for (const Marks m : {Marks{721, 1}, Marks{722, 1}, Marks{723, 2}, Marks{724, 2}, Marks{725, 3}, Marks{726, 1},
                          Marks{727, 2}, Marks{728, 1}, Marks{729, 2}}) {
        const std::u16string text = core::GetText(m.text);
        int32_t found = 0;
        // Each search starts two characters on, the length of "%s", so no mark is counted twice.
        // In "%s of %s" the marks are found at 0 and 6, the next search gives npos, and the count
        // is 2.
        for (size_t at = text.find(u"%s"); at != std::u16string::npos; at = text.find(u"%s", at + 2)) ++found;
        EXPECT_EQ(found, m.marks) << "text " << m.text;
    }
    std::vector<int32_t> texts = {TeamCancelQuestionText, TeamCaptionText, TeamLabelText, TeamCandidatesText};
    // Hints and element names are taken from the form's own tables, so a button or box added there
    // is tested without a change here. Each sort box gives one hint but two elements, one for the
    // team's list and one for the candidates'.
    for (const TeamClassButton& b : TeamClassButtons) texts.push_back(b.hint);
    for (const TeamSortBox& b : TeamSortBoxes) texts.push_back(b.hint);
    ExpectTexts(texts);
    std::vector<std::string> elements = {
        "window",   "select",           "unselect", "ok",         "cancel",       "info",    "hint",
        "why",      "non-unselectable", "selected", "selectable", "unselectable", "caption", "selected_people",
        "to_select"};
    for (const TeamClassButton& b : TeamClassButtons) elements.emplace_back(b.element);
    for (const TeamSortBox& b : TeamSortBoxes) {
        elements.emplace_back(b.teamElement);
        elements.emplace_back(b.candidateElement);
    }
    auto* form = shell::TDXControl::Create<TTeamForm>(shell::WidgetState.desktop, 0, 0, 800, 600, "TeamForm");
    struct Screen {
        int32_t width, height;
    };
    for (const int32_t look : {1, 2}) {
        LoadLook(look);
        for (const Screen screen : {Screen{640, 480}, Screen{800, 600}, Screen{1024, 768}}) {
            SCOPED_TRACE(std::to_string(look) + " at " + std::to_string(screen.width));
            engine::DisplayState.screenWidth = screen.width;
            engine::DisplayState.screenHeight = screen.height;
            ExpectElements(std::to_string(screen.width) + "_" + TeamFormTemplate, elements);
            form->FormShow();
            ExpectSized(*form);
            EXPECT_LE(form->width, screen.width);
            EXPECT_LE(form->height, screen.height);
            // The list is built after FormShow and covers what is visible together. Only the first
            // message label stands in it, for the place where messages appear.
            std::vector<const shell::TDXControl*> controls = {
                form->fixedPanel,   form->selectedPanel,   form->selectablePanel, form->unavailablePanel,
                form->info,         form->hireButton,      form->removeButton,    form->okButton,
                form->cancelButton, form->captionLabel,    form->teamLabel,       form->candidatesLabel,
                form->hintLabel,    form->messageLabels[0]};
            controls.insert(controls.end(), form->classButtons.begin(), form->classButtons.end());
            controls.insert(controls.end(), form->teamSortBoxes.begin(), form->teamSortBoxes.end());
            controls.insert(controls.end(), form->candidateSortBoxes.begin(), form->candidateSortBoxes.end());
            for (const shell::TDXControl* c : controls) {
                ExpectSized(*c);
                EXPECT_GE(c->left, 0) << c->name;
                EXPECT_GE(c->top, 0) << c->name;
                EXPECT_LE(c->left + c->width, form->width) << c->name;
                EXPECT_LE(c->top + c->height, form->height) << c->name;
            }
            for (size_t i = 0; i < controls.size(); ++i) {
                // Starting at i + 1 takes each pair once and never sets a control against itself.
                for (size_t j = i + 1; j < controls.size(); ++j) {
                    const shell::TDXControl& a = *controls[i];
                    const shell::TDXControl& b = *controls[j];
                    // Two rectangles are apart if a gap separates them along either axis. Touching
                    // edges count as apart: with a from 0 to 100 wide, b may start at 100, but at
                    // 99 it must lie wholly above or below a.
                    const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                                       a.top + a.height <= b.top || b.top + b.height <= a.top;
                    EXPECT_TRUE(apart) << a.name << " over " << b.name;
                }
            }
        }
    }
    engine::DisplayState.screenWidth = 800;
    engine::DisplayState.screenHeight = 600;
}

// The team review on the default Amer and Rus looks at the three widths: every element it asks for, its texts, and
// every control inside a window that fits the screen; on each tab none of the controls shown together lies over
// another (the tabs' own boxes share their places).
TEST_P(DefaultLookTest, TheReviewFormFitsEachWidthOfTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    std::vector<int32_t> texts = {ReviewCaptionText, ReviewGroupHintText, ReviewOkCommand};
    std::vector<std::string> elements = {"window", "ok", "review", "current", "caption", "hint"};
    for (const ReviewTabBox& b : ReviewTabBoxes) {
        texts.push_back(b.hint);
        elements.emplace_back(b.element);
    }
    for (const ReviewFilterBox& b : ReviewFilterBoxes) {
        texts.push_back(b.hint);
        elements.emplace_back(b.element);
    }
    for (const ReviewSortBox& b : ReviewPeopleSorts) {
        texts.push_back(b.hint);
        elements.emplace_back(b.element);
    }
    for (const ReviewSortBox& b : ReviewVehicleSorts) {
        texts.push_back(b.hint);
        elements.emplace_back(b.element);
    }
    // The group elements are named by number from g0 up to ReviewGroupCount - 1, so the templates
    // must hold one for each group.
    for (int32_t g = 0; g < ReviewGroupCount; ++g) elements.push_back("g" + std::to_string(g));
    ExpectTexts(texts);
    auto* form = shell::TDXControl::Create<TReview>(shell::WidgetState.desktop, 0, 0, 800, 600, "ReviewTeamForm");
    struct Screen {
        int32_t width, height;
    };
    for (const int32_t look : {1, 2}) {
        LoadLook(look);
        for (const Screen screen : {Screen{640, 480}, Screen{800, 600}, Screen{1024, 768}}) {
            SCOPED_TRACE(std::to_string(look) + " at " + std::to_string(screen.width));
            engine::DisplayState.screenWidth = screen.width;
            engine::DisplayState.screenHeight = screen.height;
            ExpectElements(std::to_string(screen.width) + "_" + ReviewTemplate, elements);
            form->FormShow();
            ExpectSized(*form);
            EXPECT_LE(form->width, screen.width);
            EXPECT_LE(form->height, screen.height);
            // The form is laid out once per screen size and is not switched from tab to tab. For
            // each tab the loop gathers the controls that would be shown together, so only their
            // places are compared and not what is visible at the moment.
            for (int32_t tab = ReviewTab::People; tab <= ReviewTab::Buildings; ++tab) {
                std::vector<const shell::TDXControl*> controls = {form->PanelOfTab(tab), form->info, form->okButton,
                                                                  form->captionLabel, form->hintLabel};
                controls.insert(controls.end(), form->tabBoxes.begin(), form->tabBoxes.end());
                const ReviewFilterRange filters = ReviewFiltersOfTab(tab);
                // Filter numbers count from 1 while the boxes are stored from 0. A tab with first
                // 4 and count 3 uses filters 4, 5 and 6, which are boxes 3, 4 and 5.
                for (int32_t n = filters.first; n < filters.first + filters.count; ++n)
                    controls.push_back(form->filterBoxes[static_cast<size_t>(n - 1)]);
                if (tab == ReviewTab::People)
                    controls.insert(controls.end(), form->peopleSortBoxes.begin(), form->peopleSortBoxes.end());
                if (tab == ReviewTab::Vehicles)
                    controls.insert(controls.end(), form->vehicleSortBoxes.begin(), form->vehicleSortBoxes.end());
                // Only the select button of each group goes in. The redefine and define buttons
                // lie on the same spot, so the overlap check would fail on them; their place is
                // compared separately below.
                for (const TReview::GroupButtons& buttons : form->groupButtons) controls.push_back(buttons.select);
                for (const shell::TDXControl* c : controls) {
                    ExpectSized(*c);
                    EXPECT_GE(c->left, 0) << c->name;
                    EXPECT_GE(c->top, 0) << c->name;
                    EXPECT_LE(c->left + c->width, form->width) << c->name;
                    EXPECT_LE(c->top + c->height, form->height) << c->name;
                }
                for (size_t i = 0; i < controls.size(); ++i) {
                    for (size_t j = i + 1; j < controls.size(); ++j) {
                        const shell::TDXControl& a = *controls[i];
                        const shell::TDXControl& b = *controls[j];
                        const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                                           a.top + a.height <= b.top || b.top + b.height <= a.top;
                        EXPECT_TRUE(apart) << "tab " << tab << ": " << a.name << " over " << b.name;
                    }
                }
            }
            // The group buttons of one group share their place.
            const TReview::GroupButtons& three = form->groupButtons[3];
            for (const shell::TDXControl* other : {three.redefine, three.define}) {
                EXPECT_EQ(other->left, three.select->left) << other->name;
                EXPECT_EQ(other->top, three.select->top) << other->name;
            }
        }
    }
    form->Hide();
    engine::DisplayState.screenWidth = 800;
    engine::DisplayState.screenHeight = 600;
}

// The debriefing on the default Amer and Rus looks: its texts, the chapter pictures 1..5, the graphs sized, and the
// three timelines of the first graph each within its third of it.
TEST_P(DefaultLookTest, TheDebriefingsPicturesGraphsAndTextsAreInTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    ExpectTexts({LeaveCommand, ContinueCommand, LastMissionCommand, TotalTimeText});
    // The loop walks one unbroken run of numbers, from the first chapter of the first campaign to
    // the fifth of the third. It relies on the three constants ascending, and any number lying
    // between their blocks must have a text as well.
    for (int32_t t = FirstCampaignChapterText + 1; t <= ThirdCampaignChapterText + 5; ++t) ExpectTexts({t});
    // The player's side is 1, so the history must hold a list at index 1 before the form is shown.
    // The global table owns the list until ClearStatsHistory at the end.
    world::StatsHistory[1] = std::make_unique<world::StatsList>(20);
    world::PlayerSide = 1;
    world::CurrentCampaign = 1;
    auto* debrief = shell::TDXControl::Create<TDebrief>(shell::WidgetState.desktop, 0, 0, 0, 0, "Debriefing");
    for (const int32_t look : {1, 2}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        ExpectElements(DebriefingTemplate,
                       {"window", "leave", "cont", "campaign", "subcampaign", "total time", "img", "graf1", "graf2"});
        CreateDebriefIcons(debrief);
        for (int32_t chapter = 1; chapter <= 5; ++chapter) {
            // The chapter is read from the loaded mission when the form is shown, so it is set
            // before each Show, and the form is hidden again so that the next one picks its
            // picture anew.
            flow::LoadedCampaign.missions[0].subcampaign = chapter;
            debrief->Show();
            EXPECT_GT(debrief->picture->image->width, 0) << chapter;
            debrief->Hide();
        }
        for (const shell::TDXControl* c : {static_cast<const shell::TDXControl*>(debrief->graph1),
                                           static_cast<const shell::TDXControl*>(debrief->graph2),
                                           static_cast<const shell::TDXControl*>(debrief->leaveButton),
                                           static_cast<const shell::TDXControl*>(debrief->continueButton)}) {
            ExpectSized(*c);
            EXPECT_LE(c->left + c->width, 800) << c->name;
            EXPECT_LE(c->top + c->height, 600) << c->name;
        }
        shell::OElement caption;
        shell::FindTemplateElement(DebriefingTemplate, "text", caption);
        const DebriefRows& rows = DebriefRowLayout;
        // The left side is the height of one timeline: its caption, the way from the first row to
        // the fourth, and two row heights. For instance, with a caption of 12, offsets of 4 and 40
        // and rows of 8, that is 12 + 40 + 16 - 4 = 64, so the graph would have to be at least 192
        // high to hold three.
        EXPECT_LE(caption.height + rows.offsets[3] + 2 * rows.height - rows.offsets[0], debrief->graph1->height / 3);
        FreeDebriefIcons();
    }
    flow::ResetCampaigns();
    world::ClearStatsHistory();
    world::PlayerSide = 0;
    world::CurrentCampaign = 0;
}

// The multiplayer debriefing on the default Amer and Rus looks with all eight sides in play: its texts, every element
// it asks for, each box and button with its pictures inside the form, a timeline of four rows within each half of
// the compared graphs, the ten summary charts each within its fifth of the summary graph, and the lower slots below
// the upper ones.
TEST_P(DefaultLookTest, TheMultiplayerDebriefingFitsTheAmerAndRusLooks) {
    pack_.files.erase(std::string(shell::UIColorsFileName));
    shell::LoadUIColors();
    ExpectTexts({MultiDebriefOkCommand, TotalTimeText, MultiWonText, MultiLostText, MultiSyncLostText,
                 SummaryTabHintText, StrengthTabHintText, LossesTabHintText, ScoreTabHintText});
    for (int32_t t = FirstSummaryCaptionText; t < FirstSummaryCaptionText + 10; ++t) ExpectTexts({t});
    world::PlayerSide = 1;
    for (size_t s = 1; s <= 8; ++s) world::StatsHistory[s] = std::make_unique<world::StatsList>(20);
    world::MultiplayerGame = true;
    // The two tables must mirror each other: player s - 1 has side s, and side s points back to
    // player s - 1. Side 3, for example, belongs to players[2], and SidePlayerTable[3] is 2.
    for (int32_t s = 1; s <= 8; ++s) {
        world::PlayerTable.players[s - 1] = {true, "P", s};
        world::SidePlayerTable[s] = s - 1;
    }
    world::PlayerTable.count = 8;
    auto* debrief = shell::TDXControl::Create<TMultiDebrief>(shell::WidgetState.desktop, 0, 0, 0, 0, "MultiDebriefing");
    std::vector<std::string> elements = {"window",     "window1", "window2", "window3", "ok",    "map",
                                         "total time", "game",    "graf1",   "graf2",   "graf3", "poradi",
                                         "jmeno",      "score",   "text",    "cas",     "text2"};
    for (int32_t n = 1; n <= 8; ++n) {
        elements.push_back("s" + std::to_string(n));
        if (n <= 4) elements.push_back("zalozka" + std::to_string(n));
    }
    for (const int32_t look : {1, 2}) {
        SCOPED_TRACE(look);
        LoadLook(look);
        ExpectElements(MultiDebriefingTemplate, elements);
        CreateDebriefIcons(debrief);
        debrief->Show();
        // The compared graphs are represented by one upper and one lower graph. The loop adds the
        // eight boxes of both rows and, for the first four indices only, the tabs.
        std::vector<const shell::TDXControl*> inside = {debrief->okButton, debrief->summaryGraph, debrief->upperGraph1,
                                                        debrief->lowerGraph2};
        for (size_t i = 0; i < 8; ++i) {
            inside.push_back(debrief->upperBoxes[i]);
            inside.push_back(debrief->lowerBoxes[i]);
            if (i < 4) inside.push_back(debrief->tabBoxes[i]);
        }
        for (const shell::TDXControl* c : inside) {
            ExpectSized(*c);
            EXPECT_GE(c->left, 0) << c->name;
            EXPECT_LE(c->left + c->width, 800) << c->name;
            EXPECT_LE(c->top + c->height, 600) << c->name;
        }
        // The last upper box must end no lower than the first lower one begins, or the two rows of
        // slots would run into each other.
        EXPECT_LE(debrief->upperBoxes[7]->top + debrief->upperBoxes[7]->height, debrief->lowerBoxes[0]->top);
        shell::OElement caption, small, cas;
        shell::FindTemplateElement(MultiDebriefingTemplate, "text", caption);
        shell::FindTemplateElement(MultiDebriefingTemplate, "text2", small);
        shell::FindTemplateElement(MultiDebriefingTemplate, "cas", cas);
        const DebriefRows& rows = DebriefRowLayout;
        // The height of a timeline is worked out as in the single player debriefing, but here it
        // may fill the whole graph and not just a third of it.
        EXPECT_LE(caption.height + rows.offsets[3] + 2 * rows.height - rows.offsets[0], debrief->upperGraph1->height);
        // The charts stand five high in the summary graph, so each has a fifth of its height. With
        // a small caption of 10 and a time line of 12 this is 10 + 50 + 3 + 12 = 75, which needs a
        // graph at least 375 high.
        EXPECT_LE(small.height + 50 + cas.height / 4 + cas.height, debrief->summaryGraph->height / 5);
        debrief->Hide();
        FreeDebriefIcons();
    }
    world::ClearStatsHistory();
    world::PlayerSide = 0;
    world::MultiplayerGame = false;
    world::PlayerTable = {};
    // The table is filled with NoPlayer and not with zeros, because 0 is a real player index: it
    // is the one side 1 had above.
    world::SidePlayerTable.Fill(world::NoPlayer);
}

// Parameterised tests run only once a suite is instantiated. The single value true makes each test
// above run once, and the parameter is not read in the tests themselves.
INSTANTIATE_TEST_SUITE_P(Screen565, DefaultLookTest, ::testing::Values(true));

}  // namespace
}  // namespace frontend::test
