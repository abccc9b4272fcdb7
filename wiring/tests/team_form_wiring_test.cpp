// The team selection's hooks. Where no form shows (headless, or no game screen made) each panel holds what the
// script offered, as if OK were clicked at once. In the installed game a mission script's CharacterSelection runs
// the form over the game screen on a fixture look: the panels it fills, a drag that hires, a double click that
// removes, the class buttons of a marked character and the class change they make in the world. The multiplayer
// game's frame work in team selection runs the same form cleared.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/text_table.h"
#include "engine/display_cells.h"
#include "engine/surf.h"
#include "engine/tga_pixels.h"
#include "frontend/team_form.h"
#include "frontend/unit_info_panel.h"
#include "gameflow/campaign_store.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "ingame/screen/game_screen.h"
#include "net/multi.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "net/server.h"
#include "platform/text.h"
#include "script/builtin_support.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/script_events.h"
#include "script/values.h"
#include "shell/image_widgets.h"
#include "shell/key_to_char.h"
#include "shell/main_window.h"
#include "shell/message_loop.h"
#include "shell/ui_templates.h"
#include "tests/fixtures/recording_port.h"
#include "tests/fixtures/script_sources.h"
#include "wiring/game_multiplayer_screens.h"
#include "wiring/game_script_hooks.h"
#include "wiring/tests/installed_screen_fixture.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_people.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

using frontend::TeamPanel;

class TeamHooksWiringTest : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override { world::ResetWorldState(); }
    void TearDown() override { world::ResetWorldState(); }
};

TEST_P(TeamHooksWiringTest, EachPanelHoldsWhatTheScriptOffered) {
    for (int32_t n : {5, 6, 7, 8}) world::NewNumberedRecord<world::tclovek>(n);
    world::NewNumberedRecord<world::tvehicle>(9);
    GameScriptHooks hooks(GetParam());
    hooks.ClearTeamForm("team", 3, 3);
    hooks.AddTeamCharacter(TeamPanel::Selectable, 5, true, false);
    hooks.AddTeamCharacter(TeamPanel::Selected, 7, true, true);
    hooks.AddTeamCharacter(TeamPanel::Selected, 6, true, false);
    hooks.AddTeamCharacter(TeamPanel::Fixed, 8, false, false);
    // No human, no object, a panel of none: nothing.
    hooks.AddTeamCharacter(TeamPanel::Selected, 9, true, false);
    hooks.AddTeamCharacter(TeamPanel::Selected, 3000, true, false);
    hooks.AddTeamCharacter(1, 5, true, false);
    hooks.EnableTeamOption(1, 2, std::nullopt);
    // The limits are not checked: two of exactly three.
    hooks.RunTeamForm();
    struct Case {
        int32_t panel;
        std::vector<int32_t> objects;
    };
    for (const Case& c : {Case{2, {8}}, Case{3, {7, 6}}, Case{4, {5}}, Case{5, {}}, Case{1, {}}, Case{6, {}}})
        EXPECT_EQ(hooks.TeamPanel(c.panel), c.objects) << c.panel;
    // A new selection starts empty.
    hooks.ClearTeamForm("team", 0, 1000);
    EXPECT_TRUE(hooks.TeamPanel(TeamPanel::Selected).empty());
}

// Window mode without a game screen has no form to show either.
INSTANTIATE_TEST_SUITE_P(Modes, TeamHooksWiringTest, ::testing::Values(Mode::Headless, Mode::Window));

class TeamFormWiringTest : public InstalledScreenTest {
protected:
    void SetUp() override {
        installedForms = true;
        InstalledScreenTest::SetUp();
        const std::string width = std::to_string(engine::DisplayState.screenWidth);
        fixtures::WidgetLook look = TestLook();
        fixtures::LookElement window = Element("FrameFlow", "window", 0, 0, "mwin");
        window.nx = 58;
        window.ny = 38;
        std::vector<fixtures::LookElement> elements = {window,
                                                       Element("Button", "select", 100, 300, "qbtn"),
                                                       Element("Button", "unselect", 140, 300, "qbtn"),
                                                       Element("Button", "ok", 300, 360, "qbtn"),
                                                       Element("Button", "cancel", 340, 360, "qbtn"),
                                                       Area("info", 420, 10, 150, 150),
                                                       Area("non-unselectable", 10, 20, 200, 80),
                                                       Area("selected", 10, 110, 200, 90),
                                                       Area("selectable", 220, 20, 190, 170),
                                                       Area("unselectable", 220, 210, 190, 80)};
        for (size_t b = 0; b < frontend::TeamClassButtons.size(); ++b)
            elements.push_back(Element("Button", frontend::TeamClassButtons[b].element,
                                       10 + 40 * static_cast<int32_t>(b), 330, "qbtn"));
        look.Template(width + "_Teamform").elements = elements;
        look.PutInto(pack_);
        LoadLook(engine::InterfaceIndex);
        std::string side;
        shell::GetInterfaceSide(side);
        std::vector<std::string> pictures(frontend::BarPictureFiles.begin(), frontend::BarPictureFiles.end());
        pictures.insert(pictures.end(), frontend::LifePictureFiles.begin(), frontend::LifePictureFiles.end());
        for (const char* f : frontend::LevelBarFiles) pictures.push_back(width + f);
        for (const char* f : frontend::ProfessionIconFiles) pictures.push_back(width + f);
        for (const std::string& f : pictures)
            pack_.Put(engine::ResolveImagePath(side + "\\edit\\special\\" + f),
                      fixtures::Tga16(10, 4, std::vector<uint16_t>(40, 0x1234)));
        world::ResetWorldState();
        for (int32_t n : {5, 6}) {
            auto* h = world::NewNumberedRecord<world::tclovek>(n);
            h->side = 1;
            // Off the map: a class change has no map to take them off.
            h->placed = false;
            h->lives = h->maxLives = 1000;
            h->humanClass = 2;
            h->lastMission = 4;
        }
        form = dynamic_cast<frontend::TTeamForm*>(screen->InGameForm("TeamForm"));
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override {
        shell::PendingFrameCallback = nullptr;
        flow::GameEndRequest = 0;
        flow::GameResult = 0;
        flow::ClearCampaignStores();
        zorl::ZORL_free_all();
        zorl::ZORL_forget_sources();
        world::ResetWorldState();
        InstalledScreenTest::TearDown();
    }
    static fixtures::LookElement Area(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
        fixtures::LookElement e = Element("Area", name, x, y, "");
        e.width = w;
        e.height = h;
        return e;
    }
    // The mission's script calls the selection once, at its start.
    void RunSelection(const std::string& call, std::function<void()> onOpen) {
        fixtures::ScriptSources sources;
        sources.Add("main", "starting begin " + call + "; end;\r\n");
        ASSERT_TRUE(zorl::ZORL_compile_mission());
        shell::PendingFrameCallback = [this, onOpen = std::move(onOpen), frames = 0](shell::TDXForm* f) mutable {
            if (frames++ != 0 || f != form) return;
            onOpen();
            if (form->modalResult == 0) form->okButton->Click();
        };
        zorl::ZORL_tick();
        shell::PendingFrameCallback = nullptr;
    }
    // Draws the desktop, so that the faces have their cells.
    static void Paint() {
        shell::WidgetState.desktop->Invalidate();
        shell::WidgetState.desktop->Paint();
    }
    static void Mouse(frontend::TFacePanel& panel, uint8_t kind, int32_t x, int32_t y, uint8_t shift = 0) {
        shell::TDXEvent e;
        e.kind = kind;
        e.isMouse = 1;
        e.x = e.x2 = x;
        e.y = e.y2 = y;
        e.shift = shift;
        panel.HandleEvent(e);
    }

    frontend::TTeamForm* form = nullptr;
};

TEST_P(TeamFormWiringTest, TheScriptsSelectionShowsTheFormAndTheTeamLeftBehindMissesTheMission) {
    std::vector<int32_t> selected, selectable;
    bool classButtonShown = true;
    // The result goes to the campaign store, where the test reads it.
    RunSelection("SaveVariable(CharacterSelection('t', 0, 1000, [-2, -3, 5, -1, 6], []), 'team')", [&] {
        selected = form->PanelObjects(TeamPanel::Selected);
        selectable = form->PanelObjects(TeamPanel::Selectable);
        form->selectedPanel->SelectEntry(0);
        for (const shell::TDXImageButton* b : form->classButtons) classButtonShown = classButtonShown && b->visible;
    });
    EXPECT_EQ(selected, std::vector<int32_t>{6});
    EXPECT_EQ(selectable, std::vector<int32_t>{5});
    EXPECT_FALSE(classButtonShown);
    EXPECT_EQ(form->scriptText, "t");
    zorl::tvar team{};
    ASSERT_TRUE(flow::FetchStoredVariable("team", team, 0));
    ASSERT_EQ(team.kind, zorl::VarKind::List);
    ASSERT_EQ(team.word, 1);
    EXPECT_EQ(zorl::var_to_int(*zorl::ListElement(team.first, 1)), 6);
    zorl::finalize_var(team);
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(5))->lastMission, 3);
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(6))->lastMission, 4);
}

TEST_P(TeamFormWiringTest, ADragHiresADoubleClickRemoves) {
    std::vector<int32_t> afterDrag, afterDoubleClick;
    RunSelection("CharacterSelection('t', 0, 1000, [-2, -3, 5, -1, 6], [])", [&] {
        Paint();
        frontend::TFacePanel& from = *form->selectablePanel;
        frontend::TFacePanel& to = *form->selectedPanel;
        const std::array<int32_t, 4> cell = from.entries.at(0)->cell;
        Mouse(from, shell::EventLeftDown, cell[0] + 5, cell[1] + 5);
        // Onto the team panel, in the selectable panel's coordinates.
        const int32_t x = to.left - from.left + 20, y = to.top - from.top + 20;
        Mouse(from, shell::EventMouseMove, x, y);
        Mouse(from, shell::EventLeftUp, x, y);
        afterDrag = form->PanelObjects(TeamPanel::Selected);
        Paint();
        const std::array<int32_t, 4> six = to.entries.at(0)->cell;
        Mouse(to, shell::EventLeftDown, six[0] + 5, six[1] + 5, shell::DoubleClicked);
        Mouse(to, shell::EventLeftUp, six[0] + 5, six[1] + 5);
        afterDoubleClick = form->PanelObjects(TeamPanel::Selected);
    });
    EXPECT_EQ(afterDrag, (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(afterDoubleClick, std::vector<int32_t>{5});
    // The one left behind is 6.
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(6))->lastMission, 3);
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(5))->lastMission, 4);
}

TEST_P(TeamFormWiringTest, AMarkedCharacterTakesAnAllowedClassInTheWorld) {
    std::vector<bool> shownFor5, shownFor6;
    uint64_t before = 0, after = 0;
    RunSelection("CharacterSelection('t', 0, 1000, [-3, 5, -5, 6], [1, [3, 0, 2]])", [&] {
        auto shown = [this] {
            std::vector<bool> visible;
            for (const shell::TDXImageButton* b : form->classButtons) visible.push_back(b->visible);
            return visible;
        };
        form->selectedPanel->current = 0;
        form->selectedPanel->SelectEntry(0);
        shownFor5 = shown();
        form->selectedPanel->current = 1;
        form->selectedPanel->SelectEntry(1);
        shownFor6 = shown();
        before = flow::GameStateHash();
        form->Command(frontend::TeamClassCommandBase + 1);
        after = flow::GameStateHash();
    });
    // Soldier and mechanic allowed, only for the marked 6.
    EXPECT_EQ(shownFor5, std::vector<bool>(7, false));
    EXPECT_EQ(shownFor6, (std::vector<bool>{true, false, true, false, false, false, false}));
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(6))->humanClass, 1);
    EXPECT_EQ(world::As<world::tclovek>(world::ObjectAt(5))->humanClass, 2);
    EXPECT_NE(after, before);
    EXPECT_EQ(form->classMaximum[3], 2);
}

// Cancel, confirmed: the form closes, the script goes on, and the next tick ends the game with -4, leaving the game
// screen.
TEST_P(TeamFormWiringTest, AConfirmedCancelLeavesTheGameAtTheNextTick) {
    std::string question;
    RunSelection("CharacterSelection('t', 0, 1000, [5], [])", [&] {
        AnswerQuery(0, &question);
        form->Command(frontend::TeamCancelCommand);
    });
    EXPECT_EQ(question, platform::Utf16ToUtf8(core::GetText(frontend::TeamCancelQuestionText)));
    EXPECT_FALSE(form->visible);
    EXPECT_EQ(flow::GameEndRequest, -4);
    screen->Show();
    flow::GameTick();
    EXPECT_EQ(flow::GameResult, -4);
    EXPECT_EQ(flow::GameEndRequest, 0);
    EXPECT_FALSE(screen->visible);
}

// The multiplayer game's frame work while the host is in team selection (put there by the test: no host enters it
// yet) runs the form with nothing a script left in it, and OK marks the team selection done.
TEST_P(TeamFormWiringTest, TheMultiplayerTeamSelectionRunsTheClearedForm) {
    const net::NetAddress host = net::IpAddress({192, 168, 9, 1}, 27963);
    fixtures::RecordingPort port;
    fixtures::JoinAtOnce(net::Multi(), port, host);
    net::Status status;
    status.member = 1;
    status.hostState = static_cast<uint8_t>(net::ServerState::TeamSelection);
    status.connectedMask = 0b11;
    status.msPerTick = 30;
    net::Multi().Dispatch(host, status);
    form->AddCharacter(TeamPanel::Selected, 5, false, true);
    form->teamMinimum = 3;
    bool empty = false;
    shell::PendingFrameCallback = [&, frames = 0](shell::TDXForm* f) mutable {
        if (frames++ != 0 || f != form) return;
        empty = form->PanelObjects(TeamPanel::Selected).empty() && form->teamMinimum == 0;
        form->okButton->Click();
    };
    ASSERT_FALSE(net::Multi().TeamSelectionDone());
    net::MultiFrameWork();
    EXPECT_TRUE(empty);
    EXPECT_FALSE(form->visible);
    EXPECT_TRUE(net::Multi().TeamSelectionDone());
    net::Multi().Dispatch(host, net::Status{});
    net::Multi().SetPort(nullptr);
}

// The form in the default Amer look at 1024 x 768, drawn over the game screen: each picture button and sort box
// shows its own picture where the look puts it (the fill of its normal state, or of the checked state for the
// first sort box of each group), and the window's fill lies round them.
class TeamFormLookWiringTest : public TeamFormWiringTest {
protected:
    void SetUp() override {
        TeamFormWiringTest::SetUp();
        UseOnlyDefaultLooks();
        LoadLook(1);
        // The surfaces made again at the game's 1024 x 768, as a switch of the screen mode makes them in the game.
        shell::RecreateForScreenSize();
    }
    // The colour 3 pixels inside the control's top left corner, past the picture's border.
    static uint16_t Inside(const shell::TDXControl& c) {
        const engine::TSurf* back = engine::DisplayState.back;
        const std::vector<uint16_t> pixels = Pixels(*back->surface);
        return pixels.at(static_cast<size_t>((c.ScreenTop() + 3) * back->width + c.ScreenLeft() + 3));
    }
};

TEST_P(TeamFormLookWiringTest, EveryElementIsDrawnAtItsPlace) {
    ASSERT_EQ(engine::DisplayState.screenWidth, 1024);
    ASSERT_EQ(engine::DisplayState.back->width, 1024);
    constexpr uint32_t ButtonFill = 0x2F5F8F, CheckedFill = 0xD8A830, WindowFill = 0x3A4A5C;
    std::vector<std::string> wrong;
    auto expect = [&](const shell::TDXControl& c, uint32_t rgb) {
        if (!c.visible) {
            wrong.push_back(c.name + " hidden");
        } else if (Inside(c) != Px(rgb)) {
            wrong.push_back(c.name);
        }
    };
    bool fits = false;
    RunSelection("CharacterSelection('t', 0, 1000, [-2, -3, -5, 5, -1, -6, 6], [1, 2, 3, 4, 5, 8, 9])", [&] {
        fits = form->ScreenLeft() >= 0 && form->ScreenTop() >= 0 && form->ScreenLeft() + form->width <= 1024 &&
               form->ScreenTop() + form->height <= 768;
        // The candidate, marked: Hire and the seven class buttons.
        form->selectablePanel->SelectEntry(0);
        Paint();
        expect(*form->hireButton, ButtonFill);
        for (const shell::TDXImageButton* b : form->classButtons) expect(*b, ButtonFill);
        for (const auto* boxes : {&form->teamSortBoxes, &form->candidateSortBoxes})
            for (size_t n = 0; n < boxes->size(); ++n) expect(*(*boxes)[n], n == 0 ? CheckedFill : ButtonFill);
        expect(*form->okButton, ButtonFill);
        expect(*form->cancelButton, ButtonFill);
        expect(*form, WindowFill);
        // The team member: Remove.
        form->selectedPanel->SelectEntry(0);
        Paint();
        expect(*form->removeButton, ButtonFill);
    });
    EXPECT_TRUE(fits);
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

INSTANTIATE_TEST_SUITE_P(Screen565, TeamFormLookWiringTest, ::testing::Values(true));

INSTANTIATE_TEST_SUITE_P(Screen565, TeamFormWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring
