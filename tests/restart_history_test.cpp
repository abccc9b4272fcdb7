// A long history of commands and ticks on a mission of the packs, broken by restarts and by saved games loaded
// between its parts: every record the history made is freed once by the reset of the next start, whatever the
// commands did to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/core_startup.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "engine/engine_startup.h"
#include "engine/pixel_format.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_tick.h"
#include "gameflow/saved_games.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "shell/interface_startup.h"
#include "shell/main_window.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/sim_scenario.h"
#include "tests/fixtures/temp_tree.h"
#include "wiring/install_game.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_records.h"
#include "world/world_hooks.h"

namespace {

namespace fs = std::filesystem;

// The command texts of a scenario's "at" lines, in order, each "\xNN" turned into its byte.
std::vector<std::string> CommandTexts(const std::string& scenario) {
    // A line counts only when "at " stands at its very start. The search for the next blank begins
    // at 3, just past that prefix, so it skips the word after "at", and everything behind that
    // blank is the command.
    std::vector<std::string> commands;
    std::istringstream in(scenario);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("at ", 0) != 0) continue;
        const size_t text = line.find(' ', 3);
        if (text == std::string::npos) continue;
        std::string out;
        for (size_t i = text + 1; i < line.size(); ++i) {
            // The bound on i + 3 makes sure both digits are on the line. For "\x41" stoi reads
            // "41" as 65, the byte 'A' is added, and i moves by 3 here and by 1 in the loop, past
            // all four characters.
            if (line[i] == '\\' && i + 3 < line.size() && line[i + 1] == 'x') {
                out += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                out += line[i];
            }
        }
        commands.push_back(out);
    }
    return commands;
}

class RestartHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_.CopyPacksFrom(TREV_BIN_DIR);
        platform::SetProgramFolder(game_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        engine::ScreenIs565 = true;
        core::StartCoreServices({});
        engine::StartEngine({});
        wiring::InstallGame(wiring::Mode::Headless);
        core::OpenProfileSettings(core::ProgramSettings().ReadString("profile", ""));
        shell::StartInterfaceTables({});
        core::SetMissingPackHook({});
        flow::GameInitOnce();
        core::SeedRandomStreams(1);
    }
    // The running game ends first, while the tables, hooks and engine that SetUp started before it
    // still stand; those then stop in roughly the reverse of their starting order.
    void TearDown() override {
        flow::EndGameCleanup();
        shell::EndInterfaceTables();
        wiring::UninstallGame();
        engine::StopEngine();
        core::ShutdownCoreServices();
        engine::ScreenIs565 = false;
        platform::ResetRegistry();
        platform::SetProgramFolder("");
    }

    // One command a tick, from `from` on, for `count` ticks (or until the mission ends).
    void Play(const std::vector<std::string>& commands, size_t& next, size_t count) {
        // next is the caller's place in the history, so a later call goes on from there. When the
        // mission ends, the return skips ++next, and the command just posted is posted again first
        // by the next call.
        for (size_t i = 0; i < count && next < commands.size(); ++i, ++next) {
            world::CurrentWorldHooks().PostCommand(commands[next]);
            flow::GameTick();
            if (flow::GameResult != 0 || world::MapGrid == nullptr) return;
        }
    }

    fixtures::TempTree game_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
};

TEST_F(RestartHistoryTest, RestartsAndLoadsBetweenThePartsOfALongHistoryFreeEveryRecordOnce) {
    for (const std::string& scenario : {fixtures::SimScenario(7, 8000), fixtures::HostileScenario(7, 8000)}) {
        const std::vector<std::string> commands = CommandTexts(scenario);
        // A part uses at most 120 commands, so with more than 400 at least four parts run,
        // starting no later than commands 0, 120, 240 and 360. Both ways of restarting therefore
        // come up.
        ASSERT_GT(commands.size(), 400u) << "commands";
        size_t next = 0;
        flow::StartMissionGame("Outpost");
        for (int32_t part = 0; part < 6 && next < commands.size(); ++part) {
            SCOPED_TRACE("part " + std::to_string(part) + " at command " + std::to_string(next));
            Play(commands, next, 80);
            ASSERT_TRUE(flow::SaveGame("History"));
            // These 40 commands change the game after the save. Loading it in an odd part throws
            // their effects away, but next is not wound back, so the history goes on with new
            // commands.
            Play(commands, next, 40);
            if (part % 2 == 0) {
                flow::EndGameCleanup();
                flow::StartMissionGame("Outpost");
            } else {
                flow::StartSavedGame("History");
            }
            ASSERT_NE(world::MapGrid, nullptr);
        }
        // The second scenario must start with no mission running. After the last one TearDown
        // calls this again, so the cleanup has to bear a second call in a row.
        flow::EndGameCleanup();
    }
}

}  // namespace
