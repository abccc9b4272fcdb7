// The default multiplayer maps, from the packs of the build in a program folder of their own, the data opened as at
// start-up: what the lobby lists and reads of them, their scripts compiled by zorlc against their maps, and games on
// them started as a multiplayer game starts them, run to their ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/data_setup.h"
#include "core/log_channels.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "core/unicode_string_list.h"
#include "engine/color_profile.h"
#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "net/game_setup.h"
#include "net/map_description.h"
#include "net/multi_game.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "script/game_variables.h"
#include "script/lexer.h"
#include "script/runtime_error.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/world_reset.h"

namespace net {
namespace default_maps_test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const MapOptionLayout Layout{12, 40, 600, 300, 20};

// The game flow's hooks of a multiplayer start: the definition the lobby made.
class DefinitionHooks final : public flow::GameFlowHooks {
public:
    flow::MultiplayerDefinition GameMultiplayerDefinition() override { return definition; }
    flow::MultiplayerDefinition definition;
};

class DefaultMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack : {"Data1.TVP", "Data3.TVP", "Disk2/multiplayercrossing.TVP",
                                 "Disk2/multiplayernarrows.TVP", "crossing_data.TVP", "narrows_data.TVP"}) {
            fs::create_directories((programFolder_.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, programFolder_.Root() / pack);
        }
        platform::SetProgramFolder(programFolder_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
        CurrentMapDescription = MapDescription();
    }
    void TearDown() override {
        flow::SetGameFlowHooks(nullptr);
        zorl::SetRuntimeErrorSink(nullptr);
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        engine::FreeColorProfiles();
        flow::UnlinkMissionSpeechPack();
        flow::ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        platform::SetProgramFolder("");
        CurrentMapDescription = MapDescription();
        world::MultiDescTexts.Clear();
    }

    // A multiplayer game on the map (its folder) with the sides of `setup`, this machine playing `localSide`, and
    // the options; the script log's lines are kept.
    void StartGame(const std::string& map, world::MultiplayerSetupState setup, int32_t localSide,
                   std::array<int32_t, 30> options) {
        world::ResetWorldState();
        core::ResetCells(flow::FlowStateCells());
        world::LoadGameRules();
        core::SeedRandomStreams(1);
        setup.seed = 4711;
        setup.localSide = localSide;
        setup.localTeam = setup.sides[localSide].team;
        world::MultiplayerSetup = setup;
        world::MultiplayerGame = true;
        // Each side in play has its player, as the game start gives them.
        int32_t player = 0;
        for (int32_t s = 1; s <= 8; ++s) {
            if (setup.sides[s].playerCount > 0) world::SidePlayerTable[s] = player++;
        }
        hooks_.definition.mapName = map;
        hooks_.definition.mapParams = options;
        flow::SetGameFlowHooks(&hooks_);
        zorl::SetRuntimeErrorSink([this](const std::string& line) { log.push_back(line); });
        flow::StartMultiplayerMap();
    }

    // Ticks until the game has a result or `lastTick` has run; the tick of the result. The state hash after each
    // tick is kept.
    int32_t RunToEnd(int32_t lastTick) {
        while (flow::GameResult == 0 && world::CurrentTick < lastTick) {
            flow::GameTick();
            hashes.push_back(flow::GameStateHash());
        }
        return world::CurrentTick;
    }

    static std::vector<world::tmapobject*> HumansOf(int32_t side) {
        std::vector<world::tmapobject*> humans;
        for (world::tmapobject& object : world::TableObjects()) {
            if (object.kind == world::ObjectKind::Human && object.side == side && object.placed) {
                humans.push_back(&object);
            }
        }
        return humans;
    }

    std::vector<std::string> log;
    std::vector<uint64_t> hashes;
    fixtures::TempTree programFolder_;
    fixtures::TempTree config_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
    DefinitionHooks hooks_;
};

world::MultiplayerSideSetup Side(int32_t team, int32_t nation, int32_t position) {
    return {team, nation, position, 1};
}

TEST_F(DefaultMapsTest, TheMapsAreListedWithTheirVariantsPicturesAndShownNames) {
    const std::vector<std::u16string> maps = ListMultiplayerMaps();
    EXPECT_THAT(maps, ::testing::IsSupersetOf({u"Crossing", u"Narrows"}));
    EXPECT_EQ(ListMapVariants(u"Crossing"), (std::vector<std::u16string>{u"", u"Teams"}));
    EXPECT_EQ(ListMapVariants(u"Narrows"), std::vector<std::u16string>{u""});
    LoadMultiDescTexts();
    for (const std::u16string& map : maps) {
        const std::string folder = platform::Utf16ToUtf8(map);
        SCOPED_TRACE(folder);
        EXPECT_TRUE(core::GamePakHasEntry("Missions\\_multiplayer\\" + folder + "\\mappic.tga"));
        EXPECT_GE(world::MultiDescTexts.IndexOf(map), 1) << "no shown name";
        for (const std::u16string& variant : ListMapVariants(map)) {
            SCOPED_TRACE(platform::Utf16ToUtf8(variant));
            EXPECT_GE(world::MultiDescTexts.IndexOf(variant), 1) << "no shown name";
            ASSERT_TRUE(LoadMapDescription(map + u"\\" + variant, Layout));
            const MapDescription& d = CurrentMapDescription;
            EXPECT_FALSE(d.name.empty());
            EXPECT_GT(d.gameType, 0);
            // Every position belongs to one team entry, and every list option has a hint for each entry (the options
            // of an earlier reading stay, as the lobby shows only those a reading placed).
            for (int32_t p = 1; p <= d.positionCount; ++p) {
                int32_t teams = 0;
                for (const MapTeamDef& team : d.mapTeams) teams += team.member[p];
                EXPECT_EQ(teams, 1) << "position " << p;
                EXPECT_EQ(d.mapPositions[p].inUse, 1) << "position " << p;
            }
            for (const MapOption& option : d.options) {
                if (option.kind == MapOptionKind::ListBox) {
                    EXPECT_EQ(option.hints.size(), option.entries.size());
                }
            }
        }
    }
}

TEST_F(DefaultMapsTest, EachDescriptionReadsAsItsMapIsMeant) {
    const NationSet all = NationBit(1) | NationBit(2) | NationBit(3);
    ASSERT_TRUE(LoadMapDescription(u"Crossing\\", Layout));
    {
        const MapDescription& d = CurrentMapDescription;
        EXPECT_EQ(d.gameType, 1);
        EXPECT_EQ(d.positionCount, 4);
        EXPECT_EQ(d.teamDefCount, 0);
        EXPECT_EQ(d.mapTeams[0].minimum, 2);
        EXPECT_EQ(d.mapTeams[0].maximum, 4);
        EXPECT_EQ(d.mapTeams[0].positionCount, 4);
        for (int32_t p = 1; p <= 4; ++p) EXPECT_EQ(d.mapPositions[p].nations, all);
        EXPECT_EQ(d.options[0].kind, MapOptionKind::ListBox);
        EXPECT_EQ(d.options[0].entries, (std::vector<std::u16string>{u"2", u"4", u"6"}));
        EXPECT_EQ(d.options[1].kind, MapOptionKind::ListBox);
        EXPECT_EQ(d.options[1].entries.size(), 3u);
        EXPECT_EQ(d.options[2].kind, MapOptionKind::CheckBox);
        EXPECT_EQ(d.highestOption, 2);
        EXPECT_EQ(d.randomNations, 0);
    }
    ASSERT_TRUE(LoadMapDescription(u"Crossing\\Teams", Layout));
    {
        const MapDescription& d = CurrentMapDescription;
        EXPECT_EQ(d.gameType, 2);
        EXPECT_EQ(d.teamDefCount, 2);
        EXPECT_EQ(d.mapTeams[0].minimum, 2);
        EXPECT_EQ(d.mapTeams[0].maximum, 2);
        EXPECT_EQ(d.mapTeams[1].name, u"North");
        EXPECT_EQ(d.mapTeams[2].name, u"South");
        for (int32_t p = 1; p <= 4; ++p) {
            EXPECT_EQ(d.mapTeams[1].member[p], p <= 2 ? 1 : 0);
            EXPECT_EQ(d.mapTeams[2].member[p], p <= 2 ? 0 : 1);
        }
        EXPECT_EQ(d.options[2].kind, MapOptionKind::CheckBox);
    }
    CurrentMapDescription = MapDescription();
    ASSERT_TRUE(LoadMapDescription(u"Narrows\\", Layout));
    {
        const MapDescription& d = CurrentMapDescription;
        EXPECT_EQ(d.gameType, 3);
        EXPECT_EQ(d.randomNations, 1);
        EXPECT_EQ(d.positionCount, 2);
        EXPECT_EQ(d.options[0].kind, MapOptionKind::ListBox);
        EXPECT_EQ(d.options[1].kind, MapOptionKind::ListBox);
        EXPECT_EQ(d.options[2].kind, MapOptionKind::None);
    }
}

TEST_F(DefaultMapsTest, ZorlcCompilesEachMapsScriptAgainstItsMap) {
    for (const char* map : {"Crossing", "Narrows"}) {
        SCOPED_TRACE(map);
        const fs::path copy = programFolder_.Root() / "maps" / map;
        fs::create_directories(copy);
        fs::copy(fs::path(TREV_SOURCE_DIR) / "data" / "Missions" / "_multiplayer" / map, copy);
        const fixtures::ProgramRun run = fixtures::RunProgram(TREV_ZORLC, {copy.string()}, programFolder_.Root());
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(fs::exists(copy / "code.bin"));
    }
}

// North (sides 1 and 2) against South (side 3), two soldiers and an engineer each, one minute: at the limit the
// North holds six humans to three and wins, on each machine as that machine's player sees it.
TEST_F(DefaultMapsTest, AtTheTimeLimitTheTeamWithMoreHumansWins) {
    world::MultiplayerSetupState setup;
    setup.gameType = 2;
    setup.sides[1] = Side(1, 1, 1);
    setup.sides[2] = Side(1, 2, 2);
    setup.sides[3] = Side(2, 3, 3);
    setup.teamSides[1] = {1, 2};
    setup.teamSides[2] = {3};
    std::array<int32_t, 30> options{};
    options[0] = 0;  // 2 soldiers
    options[1] = 0;  // 1 minute
    options[2] = 1;  // an engineer
    const int32_t starts[][2] = {{12, 8}, {55, 8}, {37, 57}};
    std::vector<std::vector<uint64_t>> runs;
    for (const auto& [localSide, result] : {std::pair{1, 11}, std::pair{3, 10}}) {
        SCOPED_TRACE(localSide);
        log.clear();
        hashes.clear();
        StartGame("Crossing", setup, localSide, options);
        flow::GameTick();
        for (int32_t side = 1; side <= 3; ++side) {
            const std::vector<world::tmapobject*> humans = HumansOf(side);
            EXPECT_EQ(humans.size(), 3u) << "side " << side;
            for (const world::tmapobject* human : humans) {
                EXPECT_EQ(human->nation, side);
                EXPECT_LE(world::HexDistance(human->x, human->y, starts[side - 1][0], starts[side - 1][1]), 4);
            }
        }
        EXPECT_TRUE(HumansOf(4).empty());
        const int32_t end = RunToEnd(2200);
        EXPECT_EQ(flow::GameResult, result);
        EXPECT_EQ(end, 2100);
        // A line every five seconds, and no fault.
        EXPECT_EQ(log.size(), 2100u / 175u);
        EXPECT_THAT(log.front(), ::testing::StartsWith("[175,[1,["));
        for (const std::string& line : log) EXPECT_THAT(line, ::testing::Not(HasSubstr("Runtime error")));
        // Each line ends with every side's attitudes to the others, as the table holds them.
        std::string attitudes = "[";
        for (int32_t s = 1; s <= 3; ++s) {
            attitudes += (s > 1 ? ",[" : "[") + std::to_string(s);
            for (int32_t t = 1; t <= 3; ++t)
                if (t != s)
                    attitudes += ",[" + std::to_string(t) + "," + std::to_string(world::SideAttitudes[s][t]) + "]";
            attitudes += "]";
        }
        EXPECT_THAT(log.back(), ::testing::EndsWith(attitudes + "]]"));
        runs.push_back(hashes);
    }
    // The two machines compute the same game to its last tick, where each player learns its own result.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    ASSERT_GE(runs[0].size(), 3u);
    EXPECT_EQ(runs[0], runs[1]);
}

// The lobby's set-up on the two-team variant, started as the game starts it: the map's scripts read what it wrote.
TEST_F(DefaultMapsTest, TheStartedMapsScriptsReadTheDefinitionTheSetUpWrote) {
    ASSERT_TRUE(LoadMapDescription(u"Crossing\\Teams", Layout));
    MultiGame game;
    game.seed = 12345;
    game.playerCount = 3;
    game.localIndex = 2;
    game.mapName = u"Crossing\\Teams";
    const char16_t* names[] = {u"Ann", u"Bob", u"Cy"};
    const int32_t teams[] = {1, 1, 2}, sides[] = {0, 1, 0};
    for (size_t p = 0; p < 3; ++p) {
        MultiPlayer& player = game.players[p];
        player.name = names[p];
        player.team = teams[p];
        player.side = sides[p];
        player.colour = static_cast<int32_t>(p) + 1;
        player.ready = 1;
        player.present = 1;
    }
    const GameSetupResult setup = RunGameSetup(game, CurrentMapDescription);
    ASSERT_TRUE(setup.allowed) << setup.reason.text;
    game.def = setup.def;
    EXPECT_EQ(game.def.localSide, 3);

    world::ResetWorldState();
    core::ResetCells(flow::FlowStateCells());
    world::LoadGameRules();
    world::MultiplayerSetup = MultiplayerSetupOf(game, CurrentMapDescription.gameType);
    world::MultiplayerGame = true;
    world::PlayerTable.count = 3;
    for (int32_t s = 1; s <= 3; ++s) world::SidePlayerTable[s] = s - 1;
    hooks_.definition = MultiplayerDefinitionOf(game);
    EXPECT_EQ(hooks_.definition.mapName, "Crossing");
    flow::SetGameFlowHooks(&hooks_);
    // Log channel 7 of this machine's player, as the lobby's set-up numbers it.
    core::ResetLogChannels();
    core::InitLogChannels("TESTBOX");
    core::SwitchOnDebugLog();
    core::LogPlayerNumber.store(game.localIndex);
    flow::StartMultiplayerMap();

    auto get = [](const char* name) {
        int32_t n = 0;
        EXPECT_TRUE(zorl::ZORL_find_game_var(name, n)) << name;
        return zorl::var_to_string(zorl::ZORL_get_game_var(n));
    };
    std::string positions = "[", nations = "[";
    for (size_t k = 0; k < 8; ++k) positions += (k ? "," : "") + std::to_string(game.def.colors[k].position);
    for (size_t k = 0; k < 3; ++k) nations += (k ? "," : "") + std::to_string(game.def.colors[k].nation);
    EXPECT_EQ(get("mp_game_type"), "2");
    EXPECT_EQ(get("mp_player_side"), "3");
    EXPECT_EQ(get("mp_sides_positions"), positions + "]");
    EXPECT_EQ(get("mp_nations"), nations + "]");
    // Team 1's two sides play the North's positions, team 2's side the South's.
    for (size_t k = 0; k < 2; ++k) EXPECT_LE(game.def.colors[k].position, 2);
    EXPECT_GE(game.def.colors[2].position, 3);
    EXPECT_EQ(world::PlayerSide, 3);
    zorl::ZORL_get_game_var(10);  // reading empty releases the value of the last read

    // Channel 7 shows the definition the set-up wrote: each colour's nation, lobby team, position, extra, player
    // count and players, each team's positions and colours, and the options.
    core::FlushAllLogs();
    const std::string text = fixtures::ReadText(programFolder_.Root() / "LOG_TESTBOX_Multi2.txt_2_.txt");
    core::ResetLogChannels();
    std::vector<std::vector<int32_t>> shown;
    std::vector<int32_t> sideCounts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("SideCount: ", 0) == 0) sideCounts.push_back(std::stoi(line.substr(11)));
        if (line.rfind("MultiDef.Colors[", 0) == 0) line = line.substr(line.find(']') + 1);
        if (line.rfind("MultiMap.MapParams", 0) == 0) line = line.substr(18);
        if (line.empty() || line[0] != ' ') continue;
        std::istringstream words(line);
        std::vector<int32_t> numbers;
        for (std::string word; words >> word;) {
            if (word != "Players:") numbers.push_back(std::stoi(word));
        }
        shown.push_back(numbers);
    }
    std::vector<std::vector<int32_t>> written;
    std::vector<int32_t> writtenCounts;
    for (const MultiSide& side : game.def.colors) {
        std::vector<int32_t> numbers = {side.nation, side.team, side.position, side.extra, side.playerCount};
        numbers.insert(numbers.end(), side.players.begin(), side.players.end());
        written.push_back(numbers);
    }
    for (const MultiTeamDef& team : game.def.teams) {
        writtenCounts.push_back(team.sideCount);
        written.emplace_back(team.positions.begin(), team.positions.end());
        written.emplace_back(team.colours.begin(), team.colours.end());
    }
    written.emplace_back(game.mapParams.begin(), game.mapParams.end());
    EXPECT_EQ(shown, written) << text;
    EXPECT_EQ(sideCounts, writtenCounts) << text;
    EXPECT_EQ(writtenCounts[0] + writtenCounts[1], 3);
}

// Narrows with four soldiers a side and the one-minute limit: nobody fights, the two sides tie and both win.
TEST_F(DefaultMapsTest, OnATieAtTheLimitEverySideWins) {
    world::MultiplayerSetupState setup;
    setup.gameType = 3;
    setup.sides[4] = Side(0, 2, 1);
    setup.sides[7] = Side(0, 1, 2);
    std::array<int32_t, 30> options{};
    options[0] = 1;  // 4 soldiers
    options[1] = 0;  // 1 minute
    options[2] = 1;  // not offered here: no engineer
    for (int32_t localSide : {4, 7}) {
        SCOPED_TRACE(localSide);
        StartGame("Narrows", setup, localSide, options);
        flow::GameTick();
        EXPECT_EQ(HumansOf(4).size(), 4u);
        EXPECT_EQ(HumansOf(7).size(), 4u);
        for (const world::tmapobject* human : HumansOf(7)) {
            EXPECT_LE(world::HexDistance(human->x, human->y, 74, 33), 4);
        }
        EXPECT_EQ(RunToEnd(2200), 2100);
        EXPECT_EQ(flow::GameResult, 11);
    }
}

// Every side alone with no time limit: once the second side has no humans, the first is the last standing.
TEST_F(DefaultMapsTest, TheLastSideStandingWins) {
    world::MultiplayerSetupState setup;
    setup.gameType = 1;
    setup.sides[1] = Side(0, 1, 4);
    setup.sides[2] = Side(0, 3, 2);
    std::array<int32_t, 30> options{};
    options[0] = 2;  // 6 soldiers
    options[1] = 2;  // no limit
    StartGame("Crossing", setup, 1, options);
    flow::GameTick();
    EXPECT_EQ(HumansOf(1).size(), 6u);
    ASSERT_EQ(HumansOf(2).size(), 6u);
    EXPECT_EQ(RunToEnd(400), 400);
    EXPECT_EQ(flow::GameResult, 0);
    for (world::tmapobject* human : HumansOf(2)) human->lives = 0;
    const int32_t end = RunToEnd(800);
    EXPECT_EQ(flow::GameResult, 11);
    EXPECT_LE(end, 400 + 36);
}

}  // namespace
}  // namespace default_maps_test
}  // namespace net
