// The query dialog, the objectives window and the missing-pack handler in the installed game: where a window is, the
// world's query and the scripts' objectives window reach the in-game dialogs, and the display's start-up hands the
// missing pack to the game's handler; headless runs keep the neutral answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pak_link.h"
#include "ingame/dialogs/query_dialog.h"
#include "platform/error.h"
#include "script/script_hooks.h"
#include "shell/dx_control.h"
#include "shell/main_window.h"
#include "tests/fixtures/pack_builder.h"
#include "wiring/install_game.h"
#include "world/world_hooks.h"

namespace wiring {
namespace {

// The message of the error `action` raises, or "(none)".
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "(none)";
}

class QueryWiringTest : public fixtures::PakTest {
protected:
    void SetUp() override {
        PakTest::SetUp();
        shell::WidgetState = {};
        desktop.reset(shell::TDXControl::Create<shell::TDXDesktop>(nullptr, 0, 0, 640, 480, "Desktop"));
        shell::WidgetState.desktop = desktop.get();
    }
    void TearDown() override {
        UninstallGame();
        core::SetMissingPackHook({});
        desktop.reset();
        shell::WidgetState = {};
        PakTest::TearDown();
    }
    shell::ControlPtr<shell::TDXDesktop> desktop;
};

// No interface is loaded, so the in-game dialogs stop at their first step that needs it: the query at the font of
// its buttons' colour, the objectives window at showing a dialog without a size. The errors show that the calls got
// there.
TEST_F(QueryWiringTest, WhereAWindowIsTheQueryAndTheObjectivesReachTheDialogs) {
    const std::string noColour = "Unknown color: \"Button text\"";
    const std::string refused = "Cannot show form \"DialogForm\", because its size (0,0) is invalid.";
    const std::vector<std::u16string> answers = {u"OK"};
    struct Case {
        Mode mode;
        std::string query, objectives;
    };
    for (const Case& c : {Case{Mode::Window, noColour, refused}, Case{Mode::Headless, "(none)", "(none)"}}) {
        SCOPED_TRACE(c.mode == Mode::Window ? "window" : "headless");
        InstallGame(c.mode);
        int32_t answer = -1;
        EXPECT_EQ(ErrorOf([&] { answer = world::CurrentWorldHooks().ShowQuery(u"Go on", answers, true); }), c.query);
        if (c.mode == Mode::Headless) {
            EXPECT_EQ(answer, 0);
        }
        EXPECT_EQ(ErrorOf([] { zorl::CurrentScriptHooks().ShowMissionObjectives(); }), c.objectives);
        EXPECT_EQ(desktop->children.size(), 0u) << "the dialog went again";
        UninstallGame();
    }
}

TEST_F(QueryWiringTest, TheDisplaysStartUpInstallsTheMissingPackHandlerWhereAWindowIs) {
    using Handler = void (*)(const std::string&);
    InstallGame(Mode::Window);
    const shell::InstallMissingPackHandlerHook install = shell::SetInstallMissingPackHandlerHook({});
    ASSERT_TRUE(install);
    shell::SetInstallMissingPackHandlerHook(install);
    core::SetMissingPackHook([](const std::string&) {});
    install();
    const core::MissingPackHook handler = core::SetMissingPackHook({});
    ASSERT_NE(handler.target<Handler>(), nullptr);
    EXPECT_EQ(*handler.target<Handler>(), &ingame::MissingPackHandler);
    UninstallGame();
    EXPECT_FALSE(shell::SetInstallMissingPackHandlerHook({})) << "the uninstall takes it away";

    InstallGame(Mode::Headless);
    EXPECT_FALSE(shell::SetInstallMissingPackHandlerHook({})) << "no display, no handler";
}

}  // namespace
}  // namespace wiring
