// The front end's in-game forms in the installed game: where a window is, the game screen's factory makes the victory
// form, the skills-up form, the review form and the debriefing for their rows (and nothing for the load form, which
// the screen makes itself), the loading screen's mission name reaches the debriefing, and the game flow's debriefing
// call runs it: outside a campaign a continue leaves the game as a leave does. Headless nothing of it is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "engine/tga_pixels.h"
#include "frontend/debrief_graphs.h"
#include "frontend/debriefing_form.h"
#include "frontend/review_form.h"
#include "frontend/skills_up_form.h"
#include "frontend/unit_info_panel.h"
#include "frontend/victory_form.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_hooks.h"
#include "ingame/dialogs/loading_form.h"
#include "ingame/input/selection.h"
#include "ingame/screen/game_screen.h"
#include "net/chat_form.h"
#include "net/diplomacy_form.h"
#include "net/multi.h"
#include "platform/text.h"
#include "platform/window.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/script_events.h"
#include "shell/image_compound.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/script_sources.h"
#include "tests/fixtures/surf_fixture.h"
#include "wiring/game_in_game_forms.h"
#include "wiring/install_game.h"
#include "wiring/tests/installed_screen_fixture.h"
#include "world/game_state.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

class InGameFormsWiringTest : public InstalledScreenTest {
protected:
    void SetUp() override {
        installedForms = true;
        InstalledScreenTest::SetUp();
        // The debriefing asks for the menu mode, of the display's size here.
        const shell::ScreenModeSize size{engine::DisplayState.screenWidth, engine::DisplayState.screenHeight};
        shell::ScreenModes.sizes = {{{0, 0}, size, size, size}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", 0x000040},
                     {"Debriefing Minuty", 0x000050},
                     {"Debriefing Pozadi", 0x000060},
                     {"Friend", 0x00C000},
                     {"Neutral", 0xC0C000},
                     {"Enemy", 0xC00000}});
        pack_.files["interface\\Amer\\debriefing\\icons.tga"] =
            fixtures::Tga16(126, 65, std::vector<uint16_t>(126 * 65, 0x4000));
        pack_.files["interface\\Amer\\debriefing\\deb1.tga"] = fixtures::Tga16(4, 4, std::vector<uint16_t>(16, 1));
    }
    void SpecialPicture(const std::string& side, const std::string& file) {
        pack_.Put(engine::ResolveImagePath(side + "\\edit\\special\\" + file),
                  fixtures::Tga16(10, 4, std::vector<uint16_t>(40, 0x1234)));
    }
    void TearDown() override {
        flow::ResetCampaigns();
        InstalledScreenTest::TearDown();
    }
};

TEST_P(InGameFormsWiringTest, TheGameScreensFactoryMakesTheFrontEndsFormsAndLeavesTheLoadFormToTheScreen) {
    EXPECT_NE(dynamic_cast<frontend::TVictoryForm*>(screen->InGameForm("VictoryForm")), nullptr);
    EXPECT_NE(dynamic_cast<frontend::TSkillsUp*>(screen->InGameForm("SkillsUpForm")), nullptr);
    EXPECT_NE(dynamic_cast<frontend::TReview*>(screen->InGameForm("ReviewTeamForm")), nullptr);
    auto* debrief = dynamic_cast<frontend::TDebrief*>(screen->InGameForm("Debriefing"));
    ASSERT_NE(debrief, nullptr);
    const ingame::InGameFormRow load{"TLoadForm", "LoadForm", 0, 0, true};
    const ingame::InGameFormRow other{"TNoSuchForm", "NoSuchForm", 0, 0, true};
    for (const ingame::InGameFormRow* row : {&load, &other})
        EXPECT_EQ(MakeInGameForm(*row, shell::WidgetState.desktop, 0, 0, 10, 10), nullptr) << row->className;
    // The loading screen names the mission on the debriefing's mission label.
    const ingame::DebriefMissionNameHook missionName = ingame::SetDebriefMissionNameHook({});
    ingame::SetDebriefMissionNameHook(missionName);
    ASSERT_TRUE(missionName);
    missionName(u"The Landing");
    EXPECT_EQ(debrief->missionLabel->caption, u"The Landing");
}

// The multiplayer layer's forms come after the front end's: the game screen's diplomacy window and chat form, which
// the screen's hooks show. The diplomacy window runs modally with the debriefing icons until its OK.
TEST_P(InGameFormsWiringTest, TheScreensHooksShowTheMultiplayerLayersChatAndDiplomacyForms) {
    auto* diplomacy = dynamic_cast<net::TDiplomacyForm*>(screen->InGameForm("DiplomacyForm"));
    auto* chat = dynamic_cast<net::TChatForm*>(screen->InGameForm("ChatForm"));
    ASSERT_NE(diplomacy, nullptr);
    ASSERT_NE(chat, nullptr);
    ingame::ScreenHooks& hooks = ingame::CurrentScreenHooks();
    hooks.ShowChatForm();
    EXPECT_TRUE(chat->visible);
    chat->Command(net::ChatCancelCommand);
    EXPECT_FALSE(chat->visible);

    bool iconsMade = false;
    shell::PendingFrameCallback = [&](shell::TDXForm* form) {
        if (form != diplomacy) return;
        iconsMade = frontend::DebriefIcon(net::PlayerIconKind, 1) != nullptr;
        diplomacy->okButton->Click();
    };
    hooks.ShowDiplomacyForm();
    shell::PendingFrameCallback = nullptr;
    EXPECT_TRUE(iconsMade);
    EXPECT_FALSE(diplomacy->visible);
    EXPECT_EQ(frontend::DebriefIcon(net::PlayerIconKind, 1), nullptr) << "freed after the run";
    EXPECT_EQ(diplomacy->laidOutIndex, engine::InterfaceIndex);
    hooks.RelayoutDiplomacyForm();
    EXPECT_EQ(diplomacy->laidOutIndex, -1);
}

// The chat line as a player uses it in a multiplayer game, the keys through the desktop as the window gives them (a
// press, Enter's own character after it, the release): Enter on the game screen opens the line empty; Enter on the
// empty line closes it and sends nothing; a typed line goes once; Escape drops the line.
TEST_P(InGameFormsWiringTest, EnterOpensTheChatLineEmptyAndOnlyATypedLineIsSent) {
    auto* chat = dynamic_cast<net::TChatForm*>(screen->InGameForm("ChatForm"));
    ASSERT_NE(chat, nullptr);
    world::MultiplayerGame = true;
    shell::TDXControl* desktop = shell::WidgetState.desktop;
    auto press = [desktop](platform::WParam key) {
        desktop->DispatchMessage(platform::MsgKeyDown, key, 0);
        if (key == platform::VkReturn || key == platform::VkEscape) desktop->DispatchMessage(platform::MsgChar, key, 0);
        desktop->DispatchMessage(platform::MsgKeyUp, key, 0);
    };
    const std::vector<std::u16string> before = net::Multi().ChatTexts();
    struct Case {
        const char* typed;
        int closeKey;
        size_t sent;
    };
    const Case cases[] = {{"", platform::VkReturn, 0}, {"gg", platform::VkReturn, 1}, {"gone", platform::VkEscape, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        press(platform::VkReturn);
        ASSERT_TRUE(chat->visible) << "Enter opens the chat line";
        EXPECT_EQ(chat->edit->text, "") << "the opening key is not typed";
        for (const char* t = c.typed; *t != 0; ++t) desktop->DispatchMessage(platform::MsgChar, *t, 0);
        press(c.closeKey);
        EXPECT_FALSE(chat->visible);
        const std::vector<std::u16string> texts = net::Multi().ChatTexts();
        ASSERT_EQ(texts.size(), before.size() + c.sent);
        if (c.sent > 0) {
            EXPECT_TRUE(texts.back().ends_with(u"]  gg")) << platform::Utf16ToUtf8(texts.back());
        }
    }
    world::MultiplayerGame = false;
}

TEST_P(InGameFormsWiringTest, OutsideACampaignContinuingTheDebriefingLeavesTheGame) {
    world::GameRunning = false;
    flow::tcampsave node;
    node.mission = 2;
    flow::LoadedCampaign.missions[2].successorCount = 1;
    struct Case {
        const char* name;
        bool inCampaign;
        bool leave;  // the leave button, else the continue button
        int32_t answer;
    };
    const Case cases[] = {{"no node, continued", false, false, 700},
                          {"no node, left", false, true, 700},
                          {"a campaign mission, continued", true, false, 701},
                          {"a campaign mission, left", true, true, 700}};
    for (const Case& c : cases) {
        flow::CurrentCampaignNode = c.inCampaign ? &node : nullptr;
        int32_t offered = 0;
        // The button is clicked at the run's first frame.
        shell::PendingFrameCallback = [&c, &offered, frames = 0](shell::TDXForm* form) mutable {
            auto* debrief = dynamic_cast<frontend::TDebrief*>(form);
            if (frames++ != 0 || !debrief) return;
            offered = debrief->continueButton->commandId;
            (c.leave ? debrief->leaveButton : debrief->continueButton)->Click();
        };
        EXPECT_EQ(flow::CurrentGameFlowHooks().RunDebriefing(), c.answer) << c.name;
        EXPECT_EQ(offered, 701) << c.name;
        EXPECT_FALSE(screen->visible) << c.name;
        EXPECT_EQ(frontend::DebriefIcon(1, 0), nullptr) << c.name;
    }
    flow::CurrentCampaignNode = nullptr;
}

// A campaign mission's script rewards two characters: the skills-up form shows over the game screen, skill row 3 is
// chosen for each and OK closes it; each then holds mission 3's 18000 points in skill 3 and a quarter in the others.
TEST_P(InGameFormsWiringTest, TheRewardOfAMissionScriptRunsTheSkillsUpForm) {
    const std::string width = std::to_string(engine::DisplayState.screenWidth);
    fixtures::WidgetLook look = TestLook();
    fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
    window.nx = window.ny = 20;
    fixtures::LookElement people = Element("Area", "people", 10, 10, "");
    people.width = 200;
    people.height = 150;
    fixtures::LookElement current = Element("Area", "current", 220, 10, "");
    current.width = current.height = 100;
    look.Template(width + "_TeamSkillsUp").elements = {window, Element("Button", "ok", 100, 180, "qbtn"), people,
                                                       current};
    look.PutInto(pack_);
    LoadLook(engine::InterfaceIndex);
    std::string side;
    shell::GetInterfaceSide(side);
    for (const char* f : frontend::BarPictureFiles) SpecialPicture(side, f);
    for (const char* f : frontend::LifePictureFiles) SpecialPicture(side, f);
    for (const char* f : frontend::LevelBarFiles) SpecialPicture(side, width + f);
    for (const char* f : frontend::ProfessionIconFiles) SpecialPicture(side, width + f);

    world::ResetWorldState();
    for (int32_t c : {1, 3}) world::DefHuman.humanClass[static_cast<size_t>(c)].classType = static_cast<uint8_t>(c);
    for (const auto& [number, humanClass] : {std::pair{5, 1}, std::pair{6, 3}}) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->side = 1;
        h->placed = true;
        h->lives = h->maxLives = 1000;
        h->humanClass = static_cast<uint8_t>(humanClass);
    }
    world::CurrentCampaign = 1;
    world::CurrentMission = 3;
    fixtures::ScriptSources sources;
    sources.Add("main", "starting begin RewardPeople([5, 6]); end;\r\n");
    ASSERT_TRUE(zorl::ZORL_compile_mission());
    std::vector<int32_t> shown;
    shell::PendingFrameCallback = [&shown, frames = 0](shell::TDXForm* form) mutable {
        auto* skills = dynamic_cast<frontend::TSkillsUp*>(form);
        if (frames++ != 0 || !skills) return;
        for (size_t i = 0; i < skills->panel->entries.size(); ++i) {
            shown.push_back(skills->panel->entries[i]->object);
            skills->panel->SelectEntry(static_cast<int32_t>(i));
            skills->Command(frontend::SkillButtonCommands[2]);
        }
        skills->okButton->Click();
    };
    zorl::ZORL_tick();
    shell::PendingFrameCallback = nullptr;
    EXPECT_EQ(shown, (std::vector<int32_t>{5, 6}));
    for (int32_t n : {5, 6}) {
        const auto* h = world::As<world::tclovek>(world::ObjectAt(n));
        for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(h->experience[k], k == 3 ? 18000 : 4500) << n << " skill " << k;
    }
    zorl::ZORL_free_all();
    zorl::ZORL_forget_sources();
    world::CurrentMission = 0;
    world::CurrentCampaign = 0;
    world::DefHuman = {};
}

// The top bar's review command opens the review form over the game screen with the player's units collected, the
// battlefield selection taken into it and the unit groups loaded; a group defined there is a unit group after OK.
TEST_P(InGameFormsWiringTest, TheReviewCommandRunsTheReviewFormAndWritesItsGroupsBack) {
    const std::string width = std::to_string(engine::DisplayState.screenWidth);
    fixtures::WidgetLook look = TestLook();
    fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
    window.nx = window.ny = 20;
    fixtures::LookElement review = Element("Area", "review", 10, 10, "");
    review.width = 200;
    review.height = 150;
    fixtures::LookElement current = Element("Area", "current", 220, 10, "");
    current.width = current.height = 100;
    look.Template(width + "_Reviewteam").elements = {window, Element("Button", "ok", 100, 180, "qbtn"), review, current,
                                                     Element("Checkbox", "show sold", 10, 170, "tick")};
    look.PutInto(pack_);
    LoadLook(engine::InterfaceIndex);
    std::string side;
    shell::GetInterfaceSide(side);
    for (const char* f : frontend::BarPictureFiles) SpecialPicture(side, f);
    for (const char* f : frontend::LifePictureFiles) SpecialPicture(side, f);
    for (const char* f : frontend::LevelBarFiles) SpecialPicture(side, width + f);
    for (const char* f : frontend::ProfessionIconFiles) SpecialPicture(side, width + f);

    world::ResetWorldState();
    world::PlayerSide = 1;
    for (int32_t number : {5, 6}) {
        auto* h = world::NewNumberedRecord<world::tclovek>(number);
        h->side = 1;
        h->placed = true;
        h->lives = h->maxLives = 1000;
        h->humanClass = 1;
    }
    ingame::ResetUnitGroups();
    ingame::UnitGroupOf(2).members = {world::ObjectAt(6)};
    ingame::UnitGroupOf(2).active = true;
    ingame::SetObjectSelected(world::ObjectAt(5), true);
    std::vector<int32_t> faces, selected, group2;
    shell::PendingFrameCallback = [&, frames = 0](shell::TDXForm* form) mutable {
        auto* reviewForm = dynamic_cast<frontend::TReview*>(form);
        if (frames++ != 0 || !reviewForm) return;
        faces = frontend::TReview::PanelObjects(*reviewForm->peoplePanel);
        selected = frontend::TReview::SelectedObjects(*reviewForm->peoplePanel);
        group2 = reviewForm->groups[2];
        reviewForm->Command(frontend::ReviewDefineCommand + 4);
        reviewForm->okButton->Click();
    };
    screen->Command(ingame::ScreenCommand::ReviewTeam);
    shell::PendingFrameCallback = nullptr;
    EXPECT_EQ(faces, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(selected, (std::vector<int32_t>{5}));
    EXPECT_EQ(group2, (std::vector<int32_t>{6}));
    EXPECT_FALSE(world::ObjectAt(5)->selected);
    ASSERT_EQ(ingame::UnitGroupOf(4).members.size(), 1U);
    EXPECT_EQ(ingame::UnitGroupOf(4).members[0].get(), world::ObjectAt(5));
    ASSERT_EQ(ingame::UnitGroupOf(2).members.size(), 1U);
    EXPECT_FALSE(ingame::UnitGroupOf(2).active);
    EXPECT_TRUE(screen->visible);
    ingame::FreeUnitGroups();
    world::ResetWorldState();
}

INSTANTIATE_TEST_SUITE_P(Screen565, InGameFormsWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring
