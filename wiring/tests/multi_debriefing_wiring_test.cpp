// The multiplayer debriefing in the installed game: the game screen's factory makes it for its row, the multiplayer
// layer's map name and debriefing icons reach the front end's, and the end of a multiplayer game runs it modally
// (the icons made for the run and freed after it) before the main menu shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display_cells.h"
#include "frontend/debrief_graphs.h"
#include "frontend/multi_debriefing.h"
#include "gameflow/game_tick.h"
#include "ingame/screen/game_screen.h"
#include "net/multi_game.h"
#include "net/multiplayer_screens.h"
#include "platform/scoped_hook.h"
#include "shell/message_loop.h"
#include "shell/plain_widgets.h"
#include "shell/screen_modes.h"
#include "shell/top_forms.h"
#include "tests/fixtures/surf_fixture.h"
#include "wiring/tests/installed_screen_fixture.h"
#include "world/game_state.h"
#include "world/stats_history.h"

namespace wiring {
namespace {

// Works on the debriefing form that the installed game's own factory makes. The players,
// statistics and icons it needs live in process-wide state, so TearDown has to clear them for the
// tests that follow.
class MultiDebriefingWiringTest : public InstalledScreenTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp: MakeScreen reads the flag, and while it is false puts
        // the recording factory back, so the cast below would find no TMultiDebrief.
        installedForms = true;
        InstalledScreenTest::SetUp();
        // The three modes after the empty first entry get the display's present size, so a switch
        // between them changes no dimensions.
        const shell::ScreenModeSize size{engine::DisplayState.screenWidth, engine::DisplayState.screenHeight};
        shell::ScreenModes.sizes = {{{0, 0}, size, size, size}};
        shell::ScreenModes.current = shell::ScreenModeMenu;
        LoadColours({{"Debriefing SilaLidi", 0x000010},
                     {"Debriefing SilaAut", 0x000020},
                     {"Debriefing SilaBudov", 0x000030},
                     {"Debriefing Hlavni minuty", 0x000040},
                     {"Debriefing Minuty", 0x000050},
                     {"Debriefing Pozadi", 0x000060}});
        pack_.files["interface\\Amer\\debriefing\\icons.tga"] =
            fixtures::Tga16(126, 65, std::vector<uint16_t>(126 * 65, 0x4000));
        debrief = dynamic_cast<frontend::TMultiDebrief*>(screen->InGameForm("MultiDebriefing"));
        world::MultiplayerGame = true;
        // Every side starts without a player, so just sides 1 and 3 take part.
        for (int32_t s = 1; s <= 8; ++s) world::SidePlayerTable[s] = world::NoPlayer;
        for (const int32_t side : {1, 3}) {
            world::StatsHistory[static_cast<size_t>(side)] = std::make_unique<world::StatsList>(7);
            // The side keeps the index of its player's row, so count is read here before the next
            // line raises it: from an empty table side 1 gets row 0 and side 3 row 1.
            world::SidePlayerTable[side] = world::PlayerTable.count;
            world::PlayerTable.players[world::PlayerTable.count++] = {true, "P", side};
        }
        world::PlayerSide = 1;
    }
    void TearDown() override {
        // Freed here too, because a failed assertion can leave a test before its own call.
        frontend::FreeDebriefIcons();
        frontend::MultiDebriefMapName(u"");
        world::ClearStatsHistory();
        world::PlayerSide = 0;
        world::MultiplayerGame = false;
        world::PlayerTable = {};
        world::SidePlayerTable.Fill(world::NoPlayer);
        flow::GameResult = 0;
        InstalledScreenTest::TearDown();
    }

    frontend::TMultiDebrief* debrief = nullptr;
};

TEST_P(MultiDebriefingWiringTest, TheMapNameAndTheIconsReachTheFrontEnd) {
    ASSERT_NE(debrief, nullptr);
    net::MultiplayerScreens& screens = net::CurrentMultiplayerScreens();
    screens.SetDebriefingMapName(u"Crossing");
    frontend::CreateDebriefIcons(debrief);
    debrief->Show();
    EXPECT_EQ(debrief->mapLabel->caption, u"Crossing");
    debrief->Hide();
    frontend::FreeDebriefIcons();

    // Null first, so the icon found after the next call can only come from the multiplayer layer's
    // creation.
    EXPECT_EQ(screens.DebriefIcon(2, 3), nullptr);
    screens.CreateDebriefIcons(debrief);
    ASSERT_NE(screens.DebriefIcon(2, 3), nullptr);
    EXPECT_EQ(screens.DebriefIcon(2, 3), frontend::DebriefIcon(2, 3));
    // Icon (2, 3) exists at this point, so this null is the answer for index 6 and not a sign of
    // missing icons.
    EXPECT_EQ(screens.DebriefIcon(6, 3), nullptr);
    screens.FreeDebriefIcons();
    EXPECT_EQ(screens.DebriefIcon(2, 3), nullptr);
}

TEST_P(MultiDebriefingWiringTest, TheEndOfAMultiplayerGameRunsTheDebriefingThenTheMainMenu) {
    ASSERT_NE(debrief, nullptr);
    struct Case {
        const char* name;
        int32_t result;
        bool won;
    };
    // Both cases run on the same form, so the second also shows that a won flag left true by the
    // first is set anew.
    const Case cases[] = {{"won in multiplayer", net::WonInMultiplayerEnd, true}, {"lost", 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> calls;
        // Declared after calls, so the hook is taken back before the vector it writes to is
        // destroyed.
        platform::ScopedHook menu(&shell::SetShowMainMenuHook, [&calls] { calls.push_back("main menu"); });
        flow::GameResult = c.result;
        bool ran = false;
        shell::PendingFrameCallback = [&, frames = 0](shell::TDXForm* form) mutable {
            // Only the first callback counts, and it must be for the debriefing: if another form
            // came first, no Enter would be sent and ran would stay false.
            if (frames++ != 0 || form != debrief) return;
            ran = true;
            EXPECT_EQ(debrief->won, c.won);
            EXPECT_EQ(debrief->currentTab, 3);
            EXPECT_NE(frontend::DebriefIcon(1, 1), nullptr) << "the icons exist during the run";
            // No menu yet while the form runs; with the check of calls after the run this proves
            // the order.
            EXPECT_TRUE(calls.empty());
            shell::TDXEvent enter;
            enter.kind = shell::EventKeyDown;
            enter.key = 13;
            debrief->HandleEvent(enter);
        };
        net::MultiGameEnded();
        // The callback holds references to this iteration's locals and must not outlive them.
        shell::PendingFrameCallback = nullptr;
        EXPECT_TRUE(ran);
        EXPECT_EQ(debrief->modalResult, frontend::MultiDebriefOkCommand);
        EXPECT_FALSE(debrief->visible);
        EXPECT_EQ(frontend::DebriefIcon(1, 1), nullptr);
        EXPECT_EQ(calls, std::vector<std::string>{"main menu"});
    }
}

// The value-parameterised tests run once for each value listed here, so once each.
INSTANTIATE_TEST_SUITE_P(Screen565, MultiDebriefingWiringTest, ::testing::Values(true));

}  // namespace
}  // namespace wiring
