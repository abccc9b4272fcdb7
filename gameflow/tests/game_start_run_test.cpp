// Whole starts from a game pack: the calls of a mission start in order, the tick counter and the statuses, what a
// damaged map leaves behind, the reset of every table of game state and what a start keeps, a second start against a
// first start in a fresh process, the store files of a mission and of a campaign, the multiplayer start with its
// definition in the log, the campaign start, the restart and the change of map a script asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/random_streams.h"
#include "core/state_table.h"
#include "gameflow/campaign_store.h"
#include "gameflow/campaign_tree.h"
#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "gameflow/message_lines.h"
#include "gameflow/mission_start.h"
#include "platform/scoped_hook.h"
#include "script/builtins_interface.h"
#include "script/compile_mission.h"
#include "script/script_game_state.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/values.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/game_state_files.h"
#include "tests/fixtures/map_makers.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/program_run.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/side_options.h"
#include "world/side_relations.h"
#include "world/world_reset.h"

namespace flow {
namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;
using fixtures::GameStateBuilder;

// An empty map of 20 x 16 hexes at the tick.
std::vector<uint8_t> RunMapAtTick(int32_t tick) {
    GameStateBuilder b;
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({20, 16}).Line().Key(kw::TICK).Int(tick).Line();
    b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    return b.Bytes(GsMode::Text);
}

std::vector<uint8_t> TextBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The text of a store holding the one variable (none for an empty name), as a store file holds it.
std::vector<uint8_t> StoreWith(const std::string& name) {
    ClearCampaignStore(0);
    if (!name.empty()) {
        zorl::ScopedVar value;
        zorl::set_var_int(value.v, 7);
        StoreVariable(name, value.v, 0);
    }
    const std::string text = CampaignStoreText(0);
    ClearCampaignStore(0);
    return TextBytes(text);
}

// The hooks of the start, noted in order.
class RecordingRunHooks final : public GameFlowHooks {
public:
    explicit RecordingRunHooks(Log& log) : log_(log) {}
    void StopMusic() override { Note("StopMusic"); }
    void CreateMissionDialogueTexts() override { Note("CreateMissionDialogueTexts"); }
    void StopAllSounds() override { Note("StopAllSounds"); }
    void ResetGameView() override { Note("ResetGameView"); }
    void SwitchOffGround256() override { Note("SwitchOffGround256"); }
    void ResetInputState() override { Note("ResetInputState"); }
    void LayoutMinimap() override { Note("LayoutMinimap"); }
    void StartGameView() override { Note("StartGameView"); }
    void RequestViewRedraw() override { Note("RequestViewRedraw"); }
    void StartAmbientSounds() override { Note("StartAmbientSounds"); }
    void AfterStart() override { Note(std::string("AfterStart") + (StartInProgress ? " (starting)" : "")); }
    void FirstCleanupHook() override { Note("Cleanup"); }
    MultiplayerDefinition GameMultiplayerDefinition() override { return multiplayer; }

    MultiplayerDefinition multiplayer;

private:
    void Note(std::string text) { log_.push_back(std::move(text)); }
    Log& log_;
};

class GameStartRunTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        ResetAll();
        zorl::InstallScriptTables();
    }
    void TearDown() override {
        EndGameCleanup();
        ResetAll();
        CampaignTest::TearDown();
    }
    static void ResetAll() {
        world::ResetWorldState();
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(FlowStateCells());
        core::ResetRandomStreams();
        StartInProgress = false;
        CampaignMode = false;
        CampaignAnswer = 1;
        PendingCampaignSave.clear();
        StoreInputFile.clear();
        StoreOutputFile.clear();
    }

    // The game pack: each mission's description and map (at tick 77), a script source when given, and the entries.
    struct Mission {
        std::string name;
        std::string description = "MISSION\r\nMAP map.txt\r\nEND_OF_MISSION\r\n";
        std::string script = {};
    };
    void OpenMissions(const std::vector<Mission>& missions, std::map<std::string, std::vector<uint8_t>> entries = {}) {
        for (const Mission& m : missions) {
            const std::string folder = "Missions\\" + m.name + "\\";
            entries[folder + "description.txt"] = TextBytes(m.description);
            entries[folder + "map.txt"] = RunMapAtTick(77);
            if (!m.script.empty()) entries[folder + "main.src"] = TextBytes(m.script);
        }
        entries.try_emplace("Campaigns\\hints.wri", fixtures::WideFileBytes(u"Restart\r\nTry again.\r\n---\r\n"));
        OpenData(entries);
    }
    static std::string ScriptedDescription() {
        return "MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\nEND_OF_MISSION\r\n";
    }

    // The error a call raises; "" when none.
    template <class Call>
    static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    Log log;
    RecordingRunHooks hooks{log};
    platform::ScopedDevice<GameFlowHooks> hooksScope{CurrentGameFlowHooks, SetGameFlowHooks, &hooks};
    platform::ScopedHook<LoadingStatusHook> status{SetLoadingStatusHook,
                                                   [this](int32_t n) { log.push_back("status " + std::to_string(n)); }};
    platform::ScopedHook<SpeechPackLinkHook> speech{SetSpeechPackLinkHook, [this](const std::string& name, bool link) {
                                                        log.push_back((link ? "link " : "unlink ") + name);
                                                    }};
};

TEST_F(GameStartRunTest, AMissionStartMakesItsCallsInOrderAndStartsAtTickZero) {
    OpenMissions({{"m"}});
    StartMissionGame("m");
    EXPECT_EQ(
        log, (Log{"StopMusic", "CreateMissionDialogueTexts", "StopAllSounds", "ResetGameView", "link m", "status 421",
                  "status 422", "status 434", "SwitchOffGround256", "ResetInputState", "LayoutMinimap", "StartGameView",
                  "RequestViewRedraw", "StartAmbientSounds", "AfterStart (starting)", "status 435"}));
    EXPECT_EQ(world::CurrentTick, 0);
    EXPECT_TRUE(world::GameRunning);
    EXPECT_FALSE(StartInProgress);
    EXPECT_TRUE(MissionLoaded);
}

TEST_F(GameStartRunTest, ADamagedMapGivesItsErrorAndLinksNoPackTwice) {
    OpenMissions({{"m"}},
                 {{"Missions\\bad\\description.txt", TextBytes("MISSION\r\nMAP map.txt\r\nEND_OF_MISSION\r\n")},
                  {"Missions\\bad\\map.txt", TextBytes("MAIN_DEFINITIONS SIZE 3 2 NONSENSE")}});
    StartMissionGame("m");
    log.clear();
    const std::string error = ErrorOf([] { StartMissionGame("bad"); });
    EXPECT_NE(error.find("map.txt"), std::string::npos) << error;
    EXPECT_FALSE(StartInProgress);
    EXPECT_FALSE(world::GameRunning);
    EXPECT_EQ(world::MapGrid, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "status 435"), 0);

    StartMissionGame("m");
    EXPECT_TRUE(world::GameRunning);
    EXPECT_EQ(world::CurrentTick, 0);
    // Every link is undone before the next: unlink m (the reset), link bad, unlink bad (the clean-up), link m.
    Log links;
    for (const std::string& line : log)
        if (line.rfind("link ", 0) == 0 || line.rfind("unlink ", 0) == 0) links.push_back(line);
    EXPECT_EQ(links, (Log{"unlink m", "link bad", "unlink bad", "link m"}));
}

// The reset for a start leaves nothing of the game before in any table, but for what the start takes from before
// it; the options the player chose are then applied at tick 1.
TEST_F(GameStartRunTest, AStartResetsEveryTableButWhatItTakesFromBefore) {
    OpenMissions({{"m", ScriptedDescription(), "var n;\r\nstarting begin n := 3; end;\r\n"}});
    fixtures::LoadTinyRules();
    StartMissionGame("m");
    // The game before: objects, an area, a hostile side, a score, a result.
    fixtures::MakeHuman({.side = 2, .nation = 1, .x = 6, .y = 6}, 1);
    world::NewArea("Ford", 1, true, ' ', 0, 0, 1, 1);
    const auto freshAttitude = world::SideAttitudes[1][2];
    world::SideAttitudes[1][2] = freshAttitude == 0 ? 1 : 0;
    zorl::MultiplayerScores[3] = 9;
    GameResult = 5;
    world::GameOptions = {0, 1, 1, 0, 1};
    world::CommonHintsShown = 6;
    world::ViewOrigin.width2 = 320;
    zorl::SetDifficulty(3);  // as the campaign screen chooses it for the mission it starts

    StartMissionGame("m");
    EXPECT_EQ(world::ObjectCount(), 0);
    EXPECT_EQ(world::AreaList().size(), 0u);
    EXPECT_EQ(world::SideAttitudes[1][2], freshAttitude);
    EXPECT_EQ(zorl::MultiplayerScores[3], 0);
    EXPECT_EQ(GameResult, 0);
    // What the start takes from before it.
    EXPECT_EQ(world::GameOptions, (std::array<uint8_t, 5>{0, 1, 1, 0, 1}));
    EXPECT_EQ(world::CommonHintsShown, 6);
    EXPECT_EQ(world::ViewOrigin.width2, 320);
    EXPECT_EQ(zorl::ScriptGameState.difficulty, 3);

    // Tick 1 applies the options to the own side.
    world::PlayerSide = 2;
    GameTick();
    GameTick();
    EXPECT_EQ(world::CurrentTick, 2);
    EXPECT_EQ(world::SideHoldMode[2], 1);
    EXPECT_EQ(world::SideWoundedRetreat[2], 1);
    EXPECT_EQ(world::SideNonSoldierRetreat[2], 0);
    EXPECT_EQ(world::SideVehicleRetreat[2], 1);
}

// The per-tick hashes of a mission started by a fresh process. A test of its own, run alone by the test below in a
// program of its own; skipped in any other run.
const char* const FreshHashesVariable = "TREV_FRESH_START_HASHES";

std::vector<std::string> PlayStartedMission() {
    std::vector<std::string> lines;
    fixtures::MakeHuman({.side = 1, .nation = 1, .x = 7, .y = 6}, 1);
    fixtures::MakeHuman({.side = 2, .nation = 2, .x = 9, .y = 8}, 1);
    for (int32_t k = 0; k < 6; ++k) {
        GameTick();
        lines.push_back(std::to_string(world::CurrentTick) + " " + std::to_string(GameStateHash()));
    }
    return lines;
}

const char* const PlayedScript =
    "var n;\r\n"
    "starting begin n := 1; end;\r\n"
    "every 1 do begin n := n + 1; enable; end;\r\n";

TEST_F(GameStartRunTest, FreshProcessHashes) {
    const char* out = std::getenv(FreshHashesVariable);
    if (out == nullptr) GTEST_SKIP() << "run by ASecondStartEqualsAFirstStartInAFreshProcess";
    OpenMissions({{"m", ScriptedDescription(), PlayedScript}});
    fixtures::LoadTinyRules();
    core::SeedRandomStreams(5);
    StartMissionGame("m");
    std::ofstream file(out);
    for (const std::string& line : PlayStartedMission()) file << line << "\n";
}

TEST_F(GameStartRunTest, ASecondStartEqualsAFirstStartInAFreshProcess) {
    const fs::path hashes = tree.Root() / "fresh.txt";
    fixtures::ProgramOptions options;
    options.environment = {std::string(FreshHashesVariable) + "=" + hashes.string()};
    options.killAfterSeconds = 120;
    const fixtures::ProgramRun run =
        fixtures::RunProgram(fs::read_symlink("/proc/self/exe").string(),
                             {"--gtest_filter=GameStartRunTest.FreshProcessHashes"}, tree.Root(), options);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> fresh;
    std::ifstream file(hashes);
    for (std::string line; std::getline(file, line);) fresh.push_back(line);
    ASSERT_EQ(fresh.size(), 6u) << run.out;

    OpenMissions({{"m", ScriptedDescription(), PlayedScript}});
    fixtures::LoadTinyRules();
    // A game played first, with more on the map than the fresh one ever has, ended as the game screen ends it.
    core::SeedRandomStreams(9);
    StartMissionGame("m");
    fixtures::MakeHuman({.side = 3, .nation = 1, .x = 6, .y = 9}, 2);
    world::NewArea("Ford", 1, true, ' ', 0, 0, 1, 1);
    PlayStartedMission();
    MessageLines.lines[0] = u"^FFFFFFHold on";
    MessageLines.count = 1;
    EndGameCleanup();
    // The clean-up leaves nothing of the game behind.
    EXPECT_EQ(world::ObjectCount(), 0);
    EXPECT_TRUE(world::AreaList().empty());
    EXPECT_EQ(world::MapGrid, nullptr);
    EXPECT_TRUE(MissionSpeechPack.empty());
    EXPECT_TRUE(GroundPakName.empty());
    EXPECT_EQ(MessageLines.count, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "link m"), std::count(log.begin(), log.end(), "unlink m"));

    core::SeedRandomStreams(5);
    StartMissionGame("m");
    EXPECT_EQ(PlayStartedMission(), fresh);
}

TEST_F(GameStartRunTest, TheStoreFilesOfAMission) {
    struct Case {
        const char* name;
        const char* description;
        bool loaded;  // the input store became set 0
        std::string output;
    } const cases[] = {
        {"enabled", "ENABLED_INPUT_OUTPUT in out", true, "out.txt"},
        {"disabled", "DISABLED_INPUT_OUTPUT in out", false, ""},
        {"none", "", false, ""},
    };
    std::map<std::string, std::vector<uint8_t>> entries;
    std::vector<Mission> missions;
    for (const Case& c : cases) {
        missions.push_back(
            {c.name, std::string("MISSION\r\nMAP map.txt\r\n") + c.description + "\r\nEND_OF_MISSION\r\n"});
        entries["Missions\\" + std::string(c.name) + "\\in.txt"] = StoreWith("carried");
    }
    OpenMissions(missions, entries);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartMissionGame(c.name);
        EXPECT_EQ(HasStoredVariable("carried", 0), c.loaded);
        const std::string expected =
            c.output.empty() ? "" : core::GameFolder() + "Missions\\" + c.name + "\\" + c.output;
        EXPECT_EQ(StoreOutputFile, expected);
        EXPECT_TRUE(StoreOutputFile.empty() || StoreOutputAllowed(StoreOutputFile));
    }
}

TEST_F(GameStartRunTest, AMultiplayerStartNeedsAMultiplayerGame) {
    OpenMissions({{"_Multiplayer\\Duel"}});
    world::MultiplayerGame = false;
    EXPECT_EQ(ErrorOf([] { StartMultiplayerMap(); }), "Tak se rozhodni, jestli to je nebo neni multiplayer");
    EXPECT_FALSE(world::GameRunning);
    EXPECT_TRUE(log.empty());
}

// Two sides: colour 1 (nation 1, team 1, position 2, player 0) and colour 3 (nation 2, team 2, position 1, players
// 1 and 2); the other colours out of play; map parameters 27 and 29 set.
MultiplayerDefinition TwoSides() {
    MultiplayerDefinition d;
    d.mapName = "Duel";
    d.colours[0] = {1, 1, 2, 0, 1, {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
    d.colours[2] = {2, 2, 1, 5, 2, {1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};
    d.teams[0] = {1, {2, -1, -1, -1, -1, -1, -1, -1}, {1, -1, -1, -1, -1, -1, -1, -1}};
    d.teams[1] = {1, {1, -1, -1, -1, -1, -1, -1, -1}, {3, -1, -1, -1, -1, -1, -1, -1}};
    d.mapParams[27] = 1;
    d.mapParams[29] = 100;
    return d;
}

TEST_F(GameStartRunTest, AMultiplayerStartDumpsItsDefinitionAndTakesItsSideAndSeed) {
    OpenMissions({{"_Multiplayer\\Duel"}});
    hooks.multiplayer = TwoSides();
    world::MultiplayerGame = true;
    world::MultiplayerSetup.seed = 4242;
    world::MultiplayerSetup.localSide = 3;
    StartMultiplayerMap();
    EXPECT_TRUE(world::GameRunning);
    EXPECT_EQ(world::PlayerSide, 3);
    EXPECT_EQ(world::ViewingSide, world::SideTeam[3]);
    EXPECT_EQ(zorl::MultiplayerSettings[27], 1);
    EXPECT_EQ(zorl::MultiplayerSettings[29], 100);
    EXPECT_TRUE(world::MultiplayerGame);
    const uint64_t seeded = GameStateHash();
    core::SeedRandomStreams(4242);
    EXPECT_EQ(GameStateHash(), seeded);

    // Written by hand from the definition above.
    const Log golden = {
        "MultiDef.Colors[1]   1    1    2    0    1  Players:    0   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[2]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[3]   2    2    1    5    2  Players:    1    2   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[4]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[5]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[6]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[7]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "MultiDef.Colors[8]  -1    0    0    0    0  Players:   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1   -1 "
        "  -1 ",
        "SideCount: 1",
        "   2   -1   -1   -1   -1   -1   -1   -1 ",
        "   1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 1",
        "   1   -1   -1   -1   -1   -1   -1   -1 ",
        "   3   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "SideCount: 0",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "  -1   -1   -1   -1   -1   -1   -1   -1 ",
        "END OF DumpMultiDef",
        "MultiMap.MapParams   0    0    0    0    0    0    0    0    0    0    0    0    0    0    0    0    0    0 "
        "   0    0    0    0    0    0    0    0    0    1    0  100 ",
    };
    EXPECT_EQ(FlowLogLines(), golden);
}

TEST_F(GameStartRunTest, ACampaignMissionStartsFromItsNodeAndRestartsFromIt) {
    const std::u16string definition =
        u"CAMPAIGN Tree\r\n"
        u"MISSION 1 MAP 01 NEXTQ Which 2 ANSWER 2 ANSWER 3\r\n"
        u"MISSION 2 MAP 02 FINISH\r\n"
        u"MISSION 3 MAP 03 FINISH\r\n"
        u"END_OF_CAMPAIGN\r\n";
    std::vector<Mission> missions;
    for (const char* m : {"__Am\\01", "__Am\\02", "__Am\\03"}) {
        missions.push_back({m, "MISSION\r\nMAP map.txt\r\nCAMPAIGN 1 1\r\nEND_OF_MISSION\r\n"});
    }
    OpenMissions(missions, {{"Campaigns\\Am\\missions.dat", fixtures::WideFileBytes(definition)},
                            {"Campaigns\\Am\\Start.txt", StoreWith("begun")}});
    SelectProfile();
    LoadCampaignDefinition("Am");
    // The root: the campaign's first mission, with the campaign's start store.
    StartCampaignMission("Am", 3);
    EXPECT_EQ(zorl::ScriptMission(), "__Am\\01");
    EXPECT_EQ(CurrentCampaignNode.get(), CampaignRoot());
    EXPECT_EQ(CampaignAnswer, 1);
    EXPECT_EQ(StoreInputFile, "Campaigns\\Am\\Start.txt");
    EXPECT_TRUE(StoreOutputFile.empty());
    EXPECT_TRUE(HasStoredVariable("begun", 0));
    EXPECT_TRUE(HasStoredVariable("begun", 1));
    EXPECT_EQ(CampaignNation, 1);
    EXPECT_EQ(world::CurrentTick, 0);

    // A won first mission: its node's answers lead to missions 2 and 3; an answer past the count takes the last.
    zorl::set_var_int(zorl::ScriptGameState.gainedMedals, 1);
    ASSERT_EQ(VictoryResult(), 1);
    const std::string saved = CurrentCampaignNode->name + ".txt";
    struct Case {
        int32_t answer;
        const char* mission;
        int32_t kept;
    } const cases[] = {{2, "__Am\\03", 2}, {7, "__Am\\03", 2}, {0, "__Am\\02", 1}, {1, "__Am\\02", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        StartCampaignMission(saved, c.answer);
        EXPECT_EQ(zorl::ScriptMission(), c.mission);
        EXPECT_EQ(CampaignAnswer, c.kept);
        EXPECT_EQ(StoreInputFile, CampaignSavesFolder() + saved);
    }

    // The restart starts the same mission from the same node; the restart hint is seen once.
    const tcampsave* node = CurrentCampaignNode.get();
    world::CommonHintsShown = 0;
    RestartMission();
    EXPECT_EQ(zorl::ScriptMission(), "__Am\\02");
    EXPECT_EQ(CurrentCampaignNode.get(), node);
    EXPECT_EQ(CampaignAnswer, 1);
    EXPECT_EQ(world::CommonHintsShown & world::CommonHintTable[RestartHint - 1].mask,
              world::CommonHintTable[RestartHint - 1].mask);

    EXPECT_NE(ErrorOf([] { StartCampaignMission("Am99-0$1$A.txt", 1); }), "");
    EXPECT_FALSE(StartInProgress);
}

TEST_F(GameStartRunTest, AChangeOfMapStandsThroughTheTickAndStartsTheNamedMissionInsideTheCampaign) {
    const std::u16string definition =
        u"CAMPAIGN Tree\r\nMISSION 1 MAP 01 NEXT 2\r\nMISSION 2 MAP 02 FINISH\r\nEND_OF_CAMPAIGN\r\n";
    OpenMissions({{"__Am\\01"}, {"__Am\\01b"}, {"m"}, {"n"}},
                 {{"Campaigns\\Am\\missions.dat", fixtures::WideFileBytes(definition)},
                  {"Campaigns\\Am\\Start.txt", StoreWith("")}});
    SelectProfile();
    LoadCampaignDefinition("Am");

    // Inside a campaign: the tick goes on in the running mission and leaves the request to whoever drives it; the
    // new mission's store comes from the profile's temporary file and the node stays current.
    StartCampaignMission("Am", 1);
    zorl::ScopedVar carried;
    zorl::set_var_int(carried.v, 11);
    StoreVariable("carried", carried.v, 0);
    SaveCampaignStore(zorl::TemporaryCampaignStorePath(), 0, true);
    zorl::PendingMapChange = "__Am\\01b";
    zorl::ChangeMapRequested = true;
    GameTick();
    EXPECT_EQ(zorl::ScriptMission(), "__Am\\01");
    EXPECT_EQ(world::CurrentTick, 1);
    EXPECT_TRUE(zorl::ChangeMapRequested);
    EXPECT_EQ(zorl::PendingMapChange, "__Am\\01b");
    EXPECT_TRUE(StartFollowOnMission());
    EXPECT_EQ(zorl::ScriptMission(), "__Am\\01b");
    EXPECT_FALSE(zorl::ChangeMapRequested);
    EXPECT_EQ(zorl::PendingMapChange, "");
    EXPECT_EQ(CurrentCampaignNode.get(), CampaignRoot());
    EXPECT_TRUE(HasStoredVariable("carried", 0));
    EXPECT_FALSE(CampaignMode);
    EXPECT_EQ(world::CurrentTick, 0);

    // Outside one: only the mission changes.
    StartMissionGame("m");
    zorl::PendingMapChange = "n";
    zorl::ChangeMapRequested = true;
    EXPECT_TRUE(StartFollowOnMission());
    EXPECT_EQ(zorl::ScriptMission(), "n");
    EXPECT_EQ(CurrentCampaignNode.get(), nullptr);
    EXPECT_FALSE(HasStoredVariable("carried", 0));
    EXPECT_FALSE(StartFollowOnMission());

    // A name that would leave the missions' folder is refused and dropped: the game goes on where it was.
    GameTick();
    zorl::PendingMapChange = "..\\m";
    zorl::ChangeMapRequested = true;
    EXPECT_FALSE(StartFollowOnMission());
    EXPECT_FALSE(zorl::ChangeMapRequested);
    EXPECT_EQ(zorl::PendingMapChange, "");
    EXPECT_TRUE(world::GameRunning);
    EXPECT_EQ(zorl::ScriptMission(), "n");
    EXPECT_EQ(world::CurrentTick, 1);
}

}  // namespace
}  // namespace flow
