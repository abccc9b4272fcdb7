// The main menu with the real game screen on the default interface data and a small fixture mission, through the
// installed game: a game the menu starts returns to it at its end, and the interrupted game a real save left is
// resumed at its saved tick, its save deleted, and the end of it shows the desktop picture form and the menu again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/text_sources.h"
#include "engine/display_cells.h"
#include "frontend/main_menu.h"
#include "frontend/side_choice.h"
#include "frontend/tests/frontend_fixture.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_tick.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "gameflow/saved_games.h"
#include "ingame/screen/game_screen.h"
#include "ingame/screen/game_screen_start.h"
#include "ingame/screen/hint_panel.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "script/script_state.h"
#include "shell/screen_modes.h"
#include "shell/ui_tables.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/tiny_rules.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/world_reset.h"

namespace wiring {
namespace {

namespace fs = std::filesystem;

using ingame::dialog_test::ScreenH;
using ingame::dialog_test::ScreenW;

class MainMenuWiringTest : public frontend::test::FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // Only the default interface data: the fixture's look and colours go.
        for (auto it = pack_.files.begin(); it != pack_.files.end();) {
            const bool look = it->first.rfind("Interface\\", 0) == 0;
            it = look ? pack_.files.erase(it) : std::next(it);
        }
        // The default packs as the program opens them; the fixture mission comes from the memory pack first.
        for (const char* pack : {"Data1.TVP", "Data3.TVP"})
            fs::copy_file(fs::path(TREV_GAME_PACK).parent_path() / pack, tree_.Root() / pack);
        core::SetUpData({});
        core::SetGamePakEntryReader([this](std::string_view name) -> core::EntryBytes {
            const auto it = pack_.files.find(std::string(name));
            if (it != pack_.files.end()) return it->second;
            return core::GamePak().ReadFileBuffer(name);
        });
        core::SetGamePakLocalizer([](std::string_view name) { return std::string(name); });
        core::LoadTexts();
        shell::LoadUIParams();
        shell::LoadUIColors();
        LoadLook(1);
        PutFixtureMission();
        fixtures::LoadTinyRules();
        world::ResetWorldState();
        zorl::ResetScriptRuntime();
        InstallGame(Mode::Headless);
        // Every mode the size of the fixture's screen.
        savedModes_ = shell::ScreenModes;
        for (shell::ScreenModeSize& size : shell::ScreenModes.sizes) size = {ScreenW, ScreenH};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        world::SetProfileName("Bob");

        shell::TDXControl* desktop = shell::WidgetState.desktop;
        for (shell::TopForm made :
             {shell::TopForm::GameScreen, shell::TopForm::MainMenuVer2, shell::TopForm::CampForm}) {
            const shell::TopFormEntry& entry = shell::TopFormTable[static_cast<size_t>(made)];
            if (made == shell::TopForm::GameScreen)
                shell::TDXControl::Create<ingame::TGameScreen>(desktop, 0, 0, ScreenW, ScreenH, entry.name);
            else
                ASSERT_NE(frontend::MakeTopForm(entry, desktop, 0, 0, ScreenW, ScreenH), nullptr);
        }
        screen = ingame::GameScreen();
        menu = frontend::MainMenu();
        desktopImage = frontend::DesktopImageForm();
        ASSERT_TRUE(screen && menu && desktopImage);
    }
    void TearDown() override {
        ingame::SetEndOfGameHook({});
        flow::EndGameCleanup();
        UninstallGame();
        zorl::ResetScriptRuntime();
        world::ResetWorldState();
        shell::ScreenModes = savedModes_;
        FrontendTest::TearDown();
        flow::ResetCampaigns();
        core::ResetDataSetup();
    }

    // A mission of a small empty map.
    void PutFixtureMission() {
        fixtures::GameStateBuilder map;
        map.Key(flow::kw::MAIN_DEFINITIONS).Line().Key(flow::kw::SIZE).Ints({6, 4}).Line();
        map.Key(flow::kw::END_OF_MAIN_DEFINITIONS).Line();
        pack_.files["Missions\\Fixture\\description.txt"] =
            fixtures::Bytes("MISSION\r\nMAP map.txt\r\nEND_OF_MISSION\r\n");
        pack_.files["Missions\\Fixture\\map.txt"] = map.Bytes(flow::GsMode::Text);
    }

    fs::path InterruptSave() const { return ProfilesPath() / "Bob" / "GameSaves" / "___interrupt.tvp"; }

    ingame::TGameScreen* screen = nullptr;
    frontend::TMainMenu_ver2* menu = nullptr;
    ingame::TDesktopImg* desktopImage = nullptr;
    platform::ScopedHook<flow::SpeechPackLinkHook> speech_{flow::SetSpeechPackLinkHook,
                                                           [](const std::string&, bool) {}};

private:
    shell::TScreenModes savedModes_;
};

TEST_P(MainMenuWiringTest, TheInterruptedGameIsResumedAtItsTickAndItsEndShowsTheMenu) {
    // A game the menu starts, played a few ticks and left as the file menu leaves it, in the save of the interrupted
    // game; its end brings the menu back.
    frontend::ShowMainMenu();
    ASSERT_TRUE(menu->visible);
    // As the campaign road leaves the menu once the load form has chosen a save.
    menu->Hide();
    frontend::StartGameFromMenu(ingame::StartKind::Mission, "Fixture");
    EXPECT_TRUE(screen->visible);
    EXPECT_FALSE(desktopImage->visible);
    for (int i = 0; i < 7; ++i) flow::GameTick();
    const int32_t savedTick = world::CurrentTick;
    ASSERT_GT(savedTick, 0);
    ASSERT_TRUE(flow::SaveGame(flow::InterruptSaveName));
    ASSERT_TRUE(fs::exists(InterruptSave()));
    flow::RunGameEnd(-4);
    EXPECT_FALSE(screen->visible);
    EXPECT_TRUE(menu->visible);
    EXPECT_TRUE(desktopImage->visible);

    // Resumed: the game screen with the saved game, the save gone.
    Runs({[](shell::TDXForm& f) { return Answering(f, frontend::ResumeAnswer); }});
    menu->Command(frontend::CampaignCommand);
    EXPECT_EQ(RunsLeft(), 0u);
    EXPECT_TRUE(screen->visible);
    EXPECT_FALSE(menu->visible);
    EXPECT_FALSE(desktopImage->visible);
    EXPECT_EQ(world::CurrentTick, savedTick);
    EXPECT_FALSE(fs::exists(InterruptSave()));
    EXPECT_FALSE(fs::exists(ProfilesPath() / "Bob" / "GameSaves" / "___interrupt"));

    // The end of the game: the desktop picture form and the menu.
    flow::RunGameEnd(-4);
    EXPECT_FALSE(screen->visible);
    EXPECT_TRUE(desktopImage->visible);
    EXPECT_TRUE(menu->visible);
    EXPECT_EQ(engine::InterfaceIndex, frontend::MenuInterfaceIndex);
}

INSTANTIATE_TEST_SUITE_P(Screen565, MainMenuWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring
