// zorlc against a mission's map: on a copy of the default mission Outpost whose script names its units and its area,
// `zorlc --rules` writes the code.bin the compile at a mission start makes from the same sources, over the map as
// the game's loader reads it, and the script runs alike both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/game_state_file.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/code_file.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/unit_names.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/program_run.h"
#include "world/game_state.h"
#include "world/rules_loader.h"

namespace flow {
namespace {

namespace fs = std::filesystem;

// Names two units of each side and the area; DebugLog shows what the names became.
constexpr std::string_view NamingScript =
    "var who, where;\r\n"
    "starting\r\n"
    "begin\r\n"
    "  who := hale;\r\n"
    "  where := Crossing;\r\n"
    "  DebugLog([who, where, reed, depot2]);\r\n"
    "end;\r\n";

class ZorlcRulesTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        // The mission's files come from the program folder, the rules from the built game pack's tree.
        reader_.emplace(core::SetGamePakEntryReader, [](std::string_view name) -> core::EntryBytes {
            for (const std::optional<fs::path>& path :
                 {platform::ResolveExisting(name),
                  platform::ResolveExisting(std::string(TREV_GAME_TREE) + "/" + std::string(name))}) {
                if (path && fs::is_regular_file(*path)) return platform::ReadFileBytes(*path);
            }
            return std::nullopt;
        });
    }
    void TearDown() override {
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::SetScriptSourceReaderHook(nullptr);
        reader_.reset();
        GameStateTest::TearDown();
    }

    std::optional<platform::ScopedHook<core::EntryReader>> reader_;
};

TEST_F(ZorlcRulesTest, ACopyOfOutpostCompilesAsAtMissionStartAndRunsAlike) {
    const fs::path copy = tree.Root() / "Missions" / "Outpost";
    fs::create_directories(copy.parent_path());
    fs::copy(fs::path(TREV_SOURCE_DIR) / "data" / "Missions" / "Outpost", copy);
    tree.Write("Missions/Outpost/main.src", std::string(NamingScript));

    // Without --rules the rules come from the build's own game pack tree, the one named here.
    const fixtures::ProgramRun byDefault = fixtures::RunProgram(TREV_ZORLC, {copy.string()}, tree.Root());
    ASSERT_EQ(byDefault.exitCode, 0) << byDefault.err;
    const std::vector<uint8_t> defaultCode = platform::ReadFileBytes(copy / "code.bin");
    const fixtures::ProgramRun compiled =
        fixtures::RunProgram(TREV_ZORLC, {"--rules", TREV_GAME_TREE, copy.string()}, tree.Root());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(platform::ReadFileBytes(copy / "code.bin"), defaultCode);
    const fixtures::ProgramRun ran =
        fixtures::RunProgram(TREV_ZORLC, {"run", "--rules", TREV_GAME_TREE, copy.string()}, tree.Root());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;

    // The compile of a mission start: the rules, the mission's map as the loader reads it, then its sources.
    world::LoadGameRules();
    LoadGameStateFile("Missions\\Outpost\\", "map.txt", GsMode::Text, GsFileKind::MissionMap);
    zorl::InstallScriptTables();
    zorl::SetScriptSourceReaderHook([&copy](const std::string& name) {
        const std::vector<uint8_t> bytes = platform::ReadFileBytes(copy / (name + ".src"));
        return std::string(bytes.begin(), bytes.end());
    });
    zorl::SetScriptMission("Outpost");
    world::MissionScriptSources = {"+main"};
    std::vector<std::string> lines;
    zorl::SetRuntimeErrorSink([&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(zorl::ZORL_compile_mission());
    EXPECT_EQ(platform::ReadFileBytes(copy / "code.bin"),
              zorl::WriteCodeBin(zorl::ScriptImage(), zorl::CompiledVariableNames()));

    // The names are the numbers of the map's objects and area.
    const int32_t hale = zorl::ZORL_find_unit_name("hale");
    const int32_t reed = zorl::ZORL_find_unit_name("reed");
    const int32_t depot = zorl::ZORL_find_unit_name("depot2");
    ASSERT_GT(hale, 0);
    ASSERT_GT(reed, 0);
    ASSERT_GT(depot, 0);
    world::CurrentTick = 0;
    zorl::ZORL_tick();
    const std::string logged =
        "[" + std::to_string(hale) + ",1," + std::to_string(reed) + "," + std::to_string(depot) + "]";
    EXPECT_EQ(lines, std::vector<std::string>{logged});
    EXPECT_EQ(ran.out, "0: " + logged + "\n");
    zorl::ZORL_free_all();
}

// zorlc's run makes the map ready as the game's start does, and its placements are the game's (the same script run
// by the game prints the same lines): the driver seated in the jeep stands on the jeep's hex, and the jeep taken off
// the map is refused on the map's corner and on the depot, and goes back onto its own hex.
TEST_F(ZorlcRulesTest, TheRunPlacesOnTheMapAsTheGameDoes) {
    const fs::path copy = tree.Root() / "Missions" / "Outpost";
    fs::create_directories(copy.parent_path());
    fs::copy(fs::path(TREV_SOURCE_DIR) / "data" / "Missions" / "Outpost", copy);
    tree.Write("Missions/Outpost/main.src",
               "starting\r\n"
               "begin\r\n"
               "  DebugLog([GetX(IsDrivenBy(jeep)), GetY(IsDrivenBy(jeep))]);\r\n"
               "  RemoveUnit(jeep);\r\n"
               "  DebugLog([PlaceUnitXY(jeep, 0, 0, false), PlaceUnitXY(jeep, 38, 56, false),\r\n"
               "            PlaceUnitXY(jeep, 41, 57, false)]);\r\n"
               "end;\r\n");
    const fixtures::ProgramRun ran =
        fixtures::RunProgram(TREV_ZORLC, {"run", "--rules", TREV_GAME_TREE, copy.string()}, tree.Root());
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out, "0: [41,57]\n0: [0,0,1]\n");
}

}  // namespace
}  // namespace flow
