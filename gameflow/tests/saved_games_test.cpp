// Saved games in a program folder of the test's own: a save loaded and saved again gives the same files, the
// description's words and their defaults, the dialog log, the quick-restart save and its copies, a save that fails
// (or whose process dies) at any file operation, and the names that must not join a path.
#include "gameflow/saved_games.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "ai/task_records.h"
#include "core/data_setup.h"
#include "core/pak_build.h"
#include "core/pak_link.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "core/text_sources.h"
#include "gameflow/campaign_store.h"
#include "gameflow/flow_cells.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_end.h"
#include "gameflow/game_start.h"
#include "gameflow/game_state_hash.h"
#include "gameflow/game_tick.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/mission_start.h"
#include "platform/file_io.h"
#include "platform/scoped_hook.h"
#include "script/mission_result.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "script/unit_names.h"
#include "simulation/command_interpreter.h"
#include "simulation/command_layouts.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/campaign_files.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/object_makers.h"
#include "tests/fixtures/tiny_rules.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_contacts.h"
#include "world/side_options.h"
#include "world/skills.h"
#include "world/state_cells.h"
#include "world/unit_stats.h"
#include "world/world_reset.h"

namespace flow {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::vector<uint8_t>>;

std::vector<uint8_t> TextBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// An empty map of 20 x 16 hexes in the text form.
std::vector<uint8_t> EmptyMap() {
    fixtures::GameStateBuilder b;
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({20, 16}).Line().Key(kw::TICK).Int(0).Line();
    b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    return b.Bytes(GsMode::Text);
}

// The drill's scripts: a starting block waiting in both kinds, blocks that come back and one that runs once, all
// drawing from the scripts' random numbers.
constexpr const char* DrillScript =
    "var n, r;\r\n"
    "starting begin n := 0; r := Rand(1, 100); Wait(37); r := r + Rand(1, 6); DWait(20); r := r * Rand(2, 9); end;\r\n"
    "every 7 do begin n := n + Rand(1, 3); enable; end;\r\n"
    "every 23 do begin r := r + n * Rand(1, 1000); enable; end;\r\n"
    "every 150 do begin n := n - Rand(1, 50); end;\r\n";

// A depot with a soldier the script put into it: the soldier was never on the map, and keeps the position of its
// creation record (none).
constexpr const char* GarrisonScript =
    "var b, h;\r\n"
    "starting begin\r\n"
    "  InitUc; InitBc; uc_side := 1; uc_nation := 1; bc_type := b_depot; uc_placed := true; uc_x := 10; uc_y := 8;\r\n"
    "  b := CreateBuilding;\r\n"
    "  InitUc; InitHc; uc_side := 1; uc_nation := 1; h := CreateHuman;\r\n"
    "  PlaceHumanInUnit(h, b);\r\n"
    "end;\r\n";

// Three objects of which the last is gone again: the numbers handed out go beyond the highest one left.
constexpr const char* GoneScript =
    "var h;\r\n"
    "starting begin\r\n"
    "  InitUc; InitHc; uc_side := 2; uc_nation := 1; uc_placed := true; uc_x := 10; uc_y := 8; CreateHuman;\r\n"
    "  uc_x := 12; CreateHuman;\r\n"
    "  uc_x := 14; h := CreateHuman;\r\n"
    "  DestroyUnit(h);\r\n"
    "end;\r\n";

class SavedGamesTest : public fixtures::CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        ResetAll();
        zorl::InstallScriptTables();
        OpenData({{"Missions\\m\\description.txt", TextBytes("MISSION\r\nMAP map.txt\r\nEND_OF_MISSION\r\n")},
                  {"Missions\\m\\map.txt", EmptyMap()},
                  {"Missions\\drill\\description.txt",
                   TextBytes("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                             "END_OF_MISSION\r\n")},
                  {"Missions\\drill\\map.txt", EmptyMap()},
                  {"Missions\\drill\\main.src", TextBytes(DrillScript)},
                  {"Missions\\garrison\\description.txt",
                   TextBytes("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                             "END_OF_MISSION\r\n")},
                  {"Missions\\garrison\\map.txt", EmptyMap()},
                  {"Missions\\garrison\\main.src", TextBytes(GarrisonScript)},
                  {"Missions\\gone\\description.txt",
                   TextBytes("MISSION\r\nMAP map.txt\r\nSOURCE_CODES ENABLED main END_OF_SOURCE_CODES\r\n"
                             "END_OF_MISSION\r\n")},
                  {"Missions\\gone\\map.txt", EmptyMap()},
                  {"Missions\\gone\\main.src", TextBytes(GoneScript)},
                  {"Campaigns\\hints.wri", fixtures::WideFileBytes(u"Restart\r\nTry again.\r\n")}});
        SelectProfile();
        fixtures::LoadTinyRules();
    }
    void TearDown() override {
        platform::ClearFileFailures();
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
        QuickRestartAvailable = false;
        CampaignAnswer = 1;
        StoreInputFile.clear();
        StoreOutputFile.clear();
    }

    // The mission started with two humans, a crate, a message, side options and contacts that differ from a start's.
    void StartPlayedMission() {
        StartMissionGame("m");
        fixtures::MakeHuman({.side = 1, .nation = 1, .x = 4, .y = 4}, 1).ident = "Hero";
        fixtures::MakeHuman({.side = 2, .nation = 2, .x = 12, .y = 9}, 1);
        fixtures::MakeCrate({.side = 0, .x = 7, .y = 7}, 1, 20);
        zorl::ZORL_build_unit_names();
        world::AddLogMessage(nullptr, u"Žluťoučký kůň — ✓", 1, world::LogJump::ToHex, 5, 6);
        world::SideHoldMode[3] = 1;
        world::SideVehicleRetreat[8] = 1;
        sim::SideUnitOptions[2][5] = 7;
        world::SideContactTable.LastContact[1][2] = 40;
        world::SideContactTable.Intensity[2][1] = 6;
        world::SideContactTable.InBattle[1][2] = true;
        for (int i = 0; i < 5; ++i) GameTick();
    }

    // The column of the map's c-th hex of row y.
    static int32_t X(int32_t c, int32_t y) { return world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + c; }
    // The drill started: 60 objects (two sides of soldiers face to face, some of them nearly dead, engineers with
    // queued moves, two vehicles with their drivers, crates) on the mission whose scripts wait and draw.
    static void StartDrill() {
        core::SeedRandomStreams(1);
        StartMissionGame("drill");
        for (int32_t i = 0; i < 18; ++i) {
            world::tclovek& a =
                fixtures::MakeHuman({.side = 1, .nation = 1, .x = X(2 + i % 6, 3 + i / 6), .y = 3 + i / 6}, 1);
            world::tclovek& b =
                fixtures::MakeHuman({.side = 2, .nation = 2, .x = X(11 + i % 6, 8 + i / 6), .y = 8 + i / 6}, 1);
            if (i % 4 == 0) a.lives = 40, b.lives = 55;
        }
        for (int32_t i = 0; i < 6; ++i) {
            world::tclovek& e = fixtures::MakeHuman({.side = 1, .nation = 1, .x = X(2 + i, 12), .y = 12}, 2);
            for (int32_t n = 0; n < 3; ++n) {
                world::OrderNode* order = world::AddOrder(e, true);
                order->letter = 'M';
                order->y = 2 + (3 * i + 4 * n) % 12;
                order->x = X(4 + (i + 5 * n) % 12, order->y);
            }
        }
        fixtures::MakeVehicle({.side = 1, .nation = 1, .x = X(9, 11), .y = 11}, 1, 1, 1, 1);
        fixtures::MakeVehicle({.side = 2, .nation = 2, .x = X(15, 4), .y = 4}, 1, 1, 1, 1);
        for (int32_t i = 0; i < 8; ++i)
            fixtures::MakeCrate({.side = 0, .x = X(2 + 2 * i, 6 + i % 2), .y = 6 + i % 2}, 1 + i % 3, 3);
        // The stats with the crews aboard, as the end of a map's load gives them.
        for (const uint8_t kind : {world::ObjectKind::Human, world::ObjectKind::Vehicle}) {
            for (world::tmapobject& o : world::TableObjects()) {
                if (o.kind == kind) world::RecomputeObjectStats(o);
            }
        }
    }
    // The commands of the drill at its tick: moves, attacks and side options.
    static void DrillCommands(int32_t tick) {
        auto post = [tick](uint8_t letter, sim::CommandFamily family, std::vector<int32_t> units,
                           std::array<int32_t, 4> params) {
            sim::ParsedCommand c;
            c.tick = tick;
            c.letter = letter;
            c.family = family;
            c.units = std::move(units);
            c.params = params;
            sim::ExecuteCommand(sim::FormatCommandText(c));
        };
        const auto option = [&](int32_t code, int32_t side, int32_t on) {
            post(sim::SideOptionLetter, sim::CommandFamily::SideOption, {}, {code, side, on, 0});
        };
        if (tick == 4) post('M', sim::CommandFamily::Units, {1, 3, 5, 7}, {X(15, 4), 4, 0, 0});
        if (tick == 12) option(150, 2, 1);
        if (tick == 60) post('M', sim::CommandFamily::Units, {2, 4, 6}, {X(5, 10), 10, 0, 0});
        if (tick == 90) option(152, 1, 1);
        if (tick == 140) option(154, 2, 1);
        if (tick == 200) post('M', sim::CommandFamily::Units, {9, 11, 13}, {X(14, 12), 12, 0, 0});
    }
    // The drill's hashes from the tick after the one it stands at up to `last`.
    static std::vector<uint64_t> PlayDrill(int32_t last) {
        std::vector<uint64_t> hashes;
        for (int32_t tick = world::CurrentTick + 1; tick <= last; ++tick) {
            DrillCommands(tick);
            GameTick();
            hashes.push_back(GameStateHash());
        }
        return hashes;
    }

    fs::path SaveFolder() const { return tree.Root() / "UserProfiles" / profile / "GameSaves"; }
    // The names in a folder, sorted; none when it is missing.
    static std::vector<std::string> Names(const fs::path& folder) {
        std::vector<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The entries of a saved game's pack (GameSaves or TempSaves), read while it is linked.
    Files Entries(const std::string& name, const std::string& folder = "GameSaves") const {
        const std::string link = "UserProfiles\\" + profile + "\\" + folder + "\\" + name;
        core::AddPakFile(core::GamePak(), link);
        Files files;
        for (std::string_view file : QuickSaveFiles()) {
            for (const std::string& entry : {std::string(file), "QuickSave\\" + std::string(file)}) {
                if (core::EntryBytes bytes = core::ReadGamePakEntry(entry)) files[entry] = *bytes;
            }
        }
        core::RemovePakFile(core::GamePak(), link);
        return files;
    }
    static size_t QuickSaveCount(const Files& files) {
        return static_cast<size_t>(std::count_if(files.begin(), files.end(),
                                                 [](const auto& f) { return f.first.rfind("QuickSave\\", 0) == 0; }));
    }
    // A plain-folder save written by hand: its description and an empty map, the folder save root + name.
    void WriteFolderSave(const std::string& name, const std::string& description) const {
        const fs::path folder = SaveFolder() / name;
        fs::create_directories(folder);
        platform::WriteFileAtomic(folder / "description.txt", TextBytes(description));
        platform::WriteFileAtomic(folder / "map.txt", EmptyMap());
    }
    // The missions of the test have no speech packs.
    platform::ScopedHook<SpeechPackLinkHook> speech{SetSpeechPackLinkHook, [](const std::string&, bool) {}};

    template <class Call>
    static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SavedGamesTest, ASaveLoadedAndSavedAgainHoldsTheSameFilesAndState) {
    StartPlayedMission();
    StoreInputFile = "Missions\\m\\in.txt";  // the store set 0 goes into the save
    ASSERT_TRUE(SaveGame("T1"));
    const int32_t tick = world::CurrentTick;
    EndGameCleanup();
    world::SideHoldMode.Fill(0);
    sim::SideUnitOptions = {};
    world::ResetSideContacts();

    StartSavedGame("T1");
    EXPECT_EQ(world::CurrentTick, tick);
    // The save's pack was linked for the load only.
    EXPECT_FALSE(core::GamePakHasEntry("description.txt"));
    EXPECT_TRUE(zorl::SavedAndLoaded);
    EXPECT_EQ(world::SideHoldMode[3], 1);
    EXPECT_EQ(world::SideVehicleRetreat[8], 1);
    EXPECT_EQ(sim::SideUnitOptions[2][5], 7);
    EXPECT_EQ(world::SideContactTable.LastContact[1][2], 40);
    EXPECT_EQ(world::SideContactTable.Intensity[2][1], 6);
    EXPECT_TRUE(world::SideContactTable.InBattle[1][2]);
    EXPECT_EQ(zorl::ZORL_find_unit_name("hero"), 1);
    ASSERT_NE(world::MessageLog, nullptr);
    ASSERT_EQ(world::MessageLog->size(), 1u);
    EXPECT_EQ((*world::MessageLog)[0].text, u"Žluťoučký kůň — ✓");
    ASSERT_TRUE(SaveGame("T2"));

    const Files first = Entries("T1");
    const Files second = Entries("T2");
    for (const char* file :
         {"map.bin", "nodes.bin", "zorl.txt", "dialogs.bin", "unit_idents.txt", "input.txt", "units.bin"}) {
        ASSERT_TRUE(first.contains(file)) << file;
        EXPECT_EQ(first.at(file), second.at(file)) << file;
    }
    // The second description carries the loaded flag the first had not; item by item they are the same.
    std::string one = fixtures::Text(first.at("description.txt"));
    const std::string two = fixtures::Text(second.at("description.txt"));
    const size_t dialogs = one.find("DIALOGS");
    ASSERT_NE(dialogs, std::string::npos);
    one.insert(dialogs, "SAVED_AND_LOADED ");
    EXPECT_EQ(one, two);
    EXPECT_EQ(
        two.rfind("SAVE\r\n  MISSION m\r\n  UNIT_IDENTIFIERS unit_idents.txt\r\n  INPUT_FILE input.txt MAP map.txt", 0),
        0u)
        << two;
    // Nothing of the working folders is left.
    EXPECT_EQ(Names(SaveFolder()), (std::vector<std::string>{"T1.tvp", "T2.tvp"}));
}

TEST_F(SavedGamesTest, ASaveFromItsPackGivesTheNodeHeightsAndTheLaterStateOfASecondSave) {
    StartPlayedMission();
    world::MapGrid->Node(3, 3).height = 77;
    ASSERT_TRUE(SaveGame("T1"));
    for (int i = 0; i < 10; ++i) GameTick();
    world::MapGrid->Node(3, 3).height = 91;
    const int32_t later = world::CurrentTick;
    ASSERT_TRUE(SaveGame("T1"));
    EndGameCleanup();
    // The load itself (the preparation of the game computes the heights again from the hexes).
    core::AddPakFile(core::GamePak(), "UserProfiles\\" + profile + "\\GameSaves\\T1");
    LoadSavedGame("T1", true);
    core::RemovePakFile(core::GamePak(), "UserProfiles\\" + profile + "\\GameSaves\\T1");
    EXPECT_EQ(world::CurrentTick, later);
    EXPECT_EQ(world::MapGrid->Node(3, 3).height, 91);
}

TEST_F(SavedGamesTest, AHandWrittenDescriptionLoadsWithItsDefaults) {
    // No ANSWER: answer 1; "map.txt" named while only the text is there reads the text, and the binary twin when the
    // folder holds one.
    WriteFolderSave("Hand", "SAVE\r\n  MISSION m\r\n  MAP map.txt\r\n  SOMETHING_NEW 3 4\r\nEND_OF_SAVE\r\n");
    CampaignAnswer = 3;
    StartSavedGame("Hand");
    EXPECT_EQ(CampaignAnswer, 1);
    EXPECT_NE(world::MapGrid, nullptr);
    EXPECT_FALSE(QuickRestartAvailable);

    StartPlayedMission();
    ASSERT_TRUE(SaveGame("T1"));
    const Files saved = Entries("T1");
    EndGameCleanup();
    const fs::path folder = SaveFolder() / "Twin";
    fs::create_directories(folder);
    for (const char* file :
         {"description.txt", "map.bin", "nodes.bin", "zorl.txt", "dialogs.bin", "unit_idents.txt", "units.bin"})
        platform::WriteFileAtomic(folder / file, saved.at(file));
    platform::WriteFileAtomic(folder / "map.txt", TextBytes("not a map"));
    StartSavedGame("Twin");
    EXPECT_EQ(world::CurrentTick, 5);
    EXPECT_EQ(world::ObjectCount(), 3);
}

TEST_F(SavedGamesTest, TheDialogLogKeepsItsTextsAndAnotherFirstStringLoadsNone) {
    world::ClearMessageLog();
    world::AddLogMessage(nullptr, u"Ďábelské ódy 日本", 7, world::LogJump::ToObject, -1, 12);
    world::AddLogMessage(nullptr, u"", 0, world::LogJump::None, 0, 0);
    const std::string path = tree.Folder() + "dialogs.bin";
    WriteDialogLog(path);
    const std::vector<world::TDialogLog> written = *world::MessageLog;
    world::ClearMessageLog();
    LoadDialogLog(path);
    ASSERT_EQ(world::MessageLog->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const world::TDialogLog& a = written[i];
        const world::TDialogLog& b = (*world::MessageLog)[i];
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(std::tie(a.kind, a.jumpKind, a.x, a.y), std::tie(b.kind, b.jumpKind, b.x, b.y));
    }
    // "Dialogs Log 1.1" in place of the tag.
    std::vector<uint8_t> bytes = platform::ReadFileBytes(path);
    bytes[15] = '1';
    platform::WriteFileAtomic(path, bytes);
    LoadDialogLog(path);
    EXPECT_TRUE(world::MessageLog->empty());
    // A count past what the file holds is a damaged file, not an allocation.
    bytes[15] = '0';
    bytes[16] = 0xFF, bytes[17] = 0xFF, bytes[18] = 0xFF, bytes[19] = 0x7F;
    platform::WriteFileAtomic(path, bytes);
    EXPECT_NE(ErrorOf([&] { LoadDialogLog(path); }), "");
}

TEST_F(SavedGamesTest, TheQuickRestartSaveIsCopiedIntoSavesAndBackOutOfThem) {
    StartPlayedMission();
    ASSERT_TRUE(SaveGame("NoQuick"));
    EXPECT_EQ(QuickSaveCount(Entries("NoQuick")), 0u);

    StoreInputFile = "Missions\\m\\in.txt";  // with the store input the copy has all seven files
    ASSERT_TRUE(SaveQuickRestart());
    EXPECT_TRUE(QuickRestartAvailable);
    ASSERT_TRUE(SaveGame("WithQuick"));
    const Files with = Entries("WithQuick");
    // The seven files of the map, the scripts and the logs, and the units' run state that the copy's description
    // names.
    EXPECT_EQ(QuickSaveCount(with), 8u);
    EXPECT_EQ(with.at("QuickSave\\map.bin"), Entries(std::string(QuickRestartSaveName)).at("map.bin"));

    // Loading a save that holds the copy makes the quick-restart save again.
    EndGameCleanup();
    fs::remove(SaveFolder() / "___tmp.tvp");
    StartSavedGame("WithQuick");
    EXPECT_TRUE(QuickRestartAvailable);
    ASSERT_TRUE(fs::exists(SaveFolder() / "___tmp.tvp"));
    EXPECT_EQ(Entries(std::string(QuickRestartSaveName)).at("map.bin"), with.at("QuickSave\\map.bin"));
    EXPECT_FALSE(fs::exists(SaveFolder() / "___tmp"));

    // The quick restart and the interrupt save leave the loaded flag clear.
    for (std::string_view name : {QuickRestartSaveName, InterruptSaveName}) {
        SCOPED_TRACE(std::string(name));
        EndGameCleanup();
        StartMissionGame("m");
        ASSERT_TRUE(SaveGame(name));
        EndGameCleanup();
        StartSavedGame(name);
        EXPECT_FALSE(zorl::SavedAndLoaded);
    }
    ASSERT_TRUE(SaveQuickRestart());
    EXPECT_TRUE(RestartFromQuickSave());
    EXPECT_FALSE(zorl::SavedAndLoaded);
    EXPECT_TRUE(QuickRestartAvailable);
    EndGameCleanup();

    // A temporary save goes to TempSaves and marks a quick restart, and takes no copy.
    StartMissionGame("m");
    EXPECT_FALSE(QuickRestartAvailable);
    EXPECT_FALSE(RestartFromQuickSave());
    ASSERT_TRUE(SaveGame("@Test"));
    EXPECT_TRUE(QuickRestartAvailable);
    EXPECT_TRUE(fs::exists(tree.Root() / "UserProfiles" / profile / "TempSaves" / "Test.tvp"));
    EXPECT_EQ(QuickSaveCount(Entries("Test", "TempSaves")), 0u);
}

TEST_F(SavedGamesTest, TheAutomaticSaveDeletesItsOldFolderFirst) {
    StartPlayedMission();
    const fs::path old = SaveFolder() / "AutoSave";
    fs::create_directories(old / "deep");
    platform::WriteFileAtomic(old / "deep" / "x.txt", TextBytes("x"));
    ASSERT_TRUE(SaveGame("AutoSave"));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(SaveFolder() / "AutoSave.tvp"));
}

// Every create, write and rename of a save failing in turn: the save is false, the old save stays byte for byte and
// loads, and nothing of the attempt is left.
TEST_F(SavedGamesTest, ASaveFailingAtAnyFileOperationKeepsTheOldSave) {
    StartPlayedMission();
    ASSERT_TRUE(SaveGame("T1"));
    const std::vector<uint8_t> old = platform::ReadFileBytes(SaveFolder() / "T1.tvp");
    for (int i = 0; i < 3; ++i) GameTick();
    for (platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write, platform::FileOp::Rename}) {
        int n = 1;
        for (; n < 400; ++n) {
            SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + ", n " + std::to_string(n));
            platform::FailNthFileOp(op, n);
            const bool saved = SaveGame("T1");
            platform::ClearFileFailures();
            if (saved) break;
            EXPECT_EQ(platform::ReadFileBytes(SaveFolder() / "T1.tvp"), old);
            EXPECT_EQ(Names(SaveFolder()), std::vector<std::string>{"T1.tvp"});
        }
        EXPECT_GT(n, 1) << "no failure reached the save";
        // The save that went through is put back to the old one for the next kind of failure.
        platform::WriteFileAtomic(SaveFolder() / "T1.tvp", old);
    }
    EXPECT_NE(FlowLogLines().back().find("SaveGame T1: "), std::string::npos) << FlowLogLines().back();
    EndGameCleanup();
    StartSavedGame("T1");
    EXPECT_EQ(world::CurrentTick, 5);
}

// The quick-restart save a load makes again from a save's copy, failing at any create, write or rename: the load
// goes on without it, and nothing of the attempt is left.
TEST_F(SavedGamesTest, AQuickRestartSaveALoadFailsToRebuildLeavesNothingBehind) {
    StartPlayedMission();
    ASSERT_TRUE(SaveQuickRestart());
    ASSERT_TRUE(SaveGame("WithQuick"));
    EndGameCleanup();
    for (platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write, platform::FileOp::Rename}) {
        // The load may do other file operations before the rebuild's: every n up to past the rebuild's last one.
        int failed = 0;
        for (int n = 1; n <= 120; ++n) {
            SCOPED_TRACE("op " + std::to_string(static_cast<int>(op)) + ", n " + std::to_string(n));
            fs::remove(SaveFolder() / "___tmp.tvp");
            platform::FailNthFileOp(op, n);
            StartSavedGame("WithQuick");
            platform::ClearFileFailures();
            const bool rebuilt = fs::exists(SaveFolder() / "___tmp.tvp");
            EXPECT_EQ(QuickRestartAvailable, rebuilt);
            EXPECT_EQ(world::CurrentTick, 5);
            EndGameCleanup();
            if (rebuilt) continue;
            ++failed;
            EXPECT_EQ(Names(SaveFolder()), std::vector<std::string>{"WithQuick.tvp"});
            EXPECT_NE(FlowLogLines().back().find("LoadSavedGame WithQuick: "), std::string::npos)
                << FlowLogLines().back();
        }
        EXPECT_GT(failed, 0) << "no failure reached the rebuild";
    }
}

// A process ending at its n-th file operation while it saves leaves a save that loads: the old one or the new one.
TEST_F(SavedGamesTest, ASaveKilledAtAnyFileOperationLeavesALoadableSave) {
    StartPlayedMission();
    ASSERT_TRUE(SaveGame("T1"));
    for (int i = 0; i < 3; ++i) GameTick();
    // The exit code of a child process running the call.
    const auto inChild = [](const std::function<int()>& call) {
        const pid_t child = fork();
        if (child == 0) _exit(call());
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    };
    bool finished = false;
    for (int n = 1; n < 400 && !finished; ++n) {
        SCOPED_TRACE("n " + std::to_string(n));
        const int saved = inChild([n] {
            platform::KillAtNthFileOp(n);
            return SaveGame("T1") ? 0 : 1;
        });
        finished = saved == 0;
        // The save on the disk starts, in a process of its own, at the tick of the old save or of the new one.
        EXPECT_EQ(inChild([] {
                      try {
                          EndGameCleanup();
                          StartSavedGame("T1");
                          return world::CurrentTick == 5 || world::CurrentTick == 8 ? 0 : 2;
                      } catch (const std::exception&) {
                          return 3;
                      }
                  }),
                  0);
    }
    EXPECT_TRUE(finished);
    EndGameCleanup();
    StartSavedGame("T1");
    EXPECT_EQ(world::CurrentTick, 8);
}

TEST_F(SavedGamesTest, BadNamesAreRefusedForSavingAndInDescriptions) {
    StartPlayedMission();
    for (const char* name : {"", "@", "a\\b", "a/b", "c:x", "..", "a..b", "@..\\x"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SaveGame(name));
        EXPECT_EQ(FlowLogLines().back(),
                  "SaveGame " + std::string(name) + ": Bad name in saved game: " + std::string(name));
    }
    EXPECT_EQ(Names(SaveFolder()), std::vector<std::string>{});

    struct Case {
        std::string item;  // the description's item
        std::string name;  // the name refused
    };
    for (const Case& c : {Case{"MISSION ..\\m", "..\\m"}, Case{"INPUT_FILE /etc/passwd", "/etc/passwd"},
                          Case{"UNIT_IDENTIFIERS a\\..\\b", "a\\..\\b"}, Case{"MAP C:\\map.txt", "C:\\map.txt"},
                          Case{"ZORL ..", ".."}, Case{"DIALOGS \\\\host\\x", "\\\\host\\x"},
                          Case{"CAMPAIGN ../Am node", "../Am"}, Case{"CAMPAIGN Am ..\\node", "..\\node"}}) {
        SCOPED_TRACE(c.item);
        WriteFolderSave("Hand", "SAVE\r\n  " + c.item + "\r\nEND_OF_SAVE\r\n");
        EXPECT_EQ(ErrorOf([] { LoadSavedGame("Hand", false); }), "Bad name in saved game: " + c.name);
    }

    // A save's pack with a bad name in it: the start fails and the pack is unlinked again.
    WriteFolderSave("Hand", "SAVE\r\n  ZORL ..\\x\r\n  MAP map.txt\r\nEND_OF_SAVE\r\n");
    core::BuildPakFile(SavePakDebugName, SaveRoot("Hand") + "Hand\\", SaveRoot("Hand") + "Hand.tvp");
    EXPECT_EQ(ErrorOf([] { StartSavedGame("Hand"); }), "Bad name in saved game: ..\\x");
    EXPECT_FALSE(core::GamePakHasEntry("description.txt"));
    fs::remove(SaveFolder() / "Hand.tvp");

    // The store output is kept only as a ".txt" below "Missions\" or the profile folder.
    struct Output {
        std::string name;
        bool kept;
    };
    for (const Output& o : {Output{"Missions\\m\\out.txt", true}, Output{"UserProfiles\\Tester\\x.TXT", true},
                            Output{"Missions\\m\\out.bin", false}, Output{"UserProfiles\\Other\\x.txt", false},
                            Output{"x.txt", false}, Output{"Missions\\..\\..\\x.txt", false}}) {
        SCOPED_TRACE(o.name);
        WriteFolderSave("Hand", "SAVE\r\n  OUTPUT_FILE \"" + o.name + "\"\r\nEND_OF_SAVE\r\n");
        LoadSavedGame("Hand", false);
        EXPECT_EQ(StoreOutputFile, o.kept ? core::GameFolder() + o.name : std::string());
    }
}

// A save pack cut at every 41st length or with every 29th byte changed: each start of it gives the caller an error
// with the running game left as it stood, or the game that was saved; never an end of the program, never another
// game.
TEST_F(SavedGamesTest, ADamagedSavePackIsAnErrorAndTheRunningGameGoesOn) {
    StartDrill();
    PlayDrill(30);
    ASSERT_TRUE(SaveGame("Good"));
    const uint64_t saved = GameStateHash();
    PlayDrill(40);
    const std::vector<uint8_t> good = platform::ReadFileBytes(SaveFolder() / "Good.tvp");
    int32_t errors = 0;
    int32_t loads = 0;
    auto start = [&](const std::vector<uint8_t>& pack, const std::string& what) {
        SCOPED_TRACE(what);
        platform::WriteFileAtomic(SaveFolder() / "Bad.tvp", pack);
        const uint64_t running = GameStateHash();
        const std::string error = ErrorOf([] { StartSavedGame("Bad"); });
        if (error.empty()) {
            ++loads;
            EXPECT_EQ(GameStateHash(), saved);
        } else {
            ++errors;
            EXPECT_TRUE(error.starts_with("The saved game Bad cannot be read: ")) << error;
            EXPECT_EQ(error.find("\\\\"), std::string::npos) << error;
            EXPECT_EQ(GameStateHash(), running);
            EXPECT_NE(world::MapGrid, nullptr);
        }
        EXPECT_FALSE(core::GamePakHasEntry("description.txt"));
    };
    for (size_t length = 0; length < good.size(); length += 41) {
        start(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)),
              "cut at " + std::to_string(length));
    }
    for (size_t at = 0; at < good.size(); at += 29) {
        std::vector<uint8_t> changed = good;
        changed[at] ^= 0x5A;
        start(changed, "byte " + std::to_string(at) + " changed");
    }
    EXPECT_GT(errors, 0);
    start(good, "whole");
    EXPECT_GT(loads, 0);
}

// Files that end early inside a whole save, in its pack or its plain folder, and a description without a map, are
// errors of the load, found while the running game is still there: it goes on as it stood.
TEST_F(SavedGamesTest, FilesCutInsideAWholePackAndADescriptionWithoutAMapAreErrors) {
    StartDrill();
    PlayDrill(30);
    ASSERT_TRUE(SaveGame("Good"));
    const Files saved = Entries("Good");
    ASSERT_TRUE(saved.contains("zorl.txt") && saved.contains("nodes.bin"));
    PlayDrill(50);
    struct Case {
        const char* file;
        size_t cut;
        std::string error;
    };
    const std::string nodeError = "The node file nodes.bin does not hold the nodes of the map";
    const Case cases[] = {
        {"zorl.txt", saved.at("zorl.txt").size() / 2, "The saved script state zorl.txt ends early"},
        {"zorl.txt", saved.at("zorl.txt").size() - 3, "The saved script state zorl.txt ends early"},
        {"nodes.bin", saved.at("nodes.bin").size() / 2, nodeError},
        {"nodes.bin", saved.at("nodes.bin").size() - 1, nodeError},
        {"nodes.bin", 0, nodeError},
    };
    for (const bool pack : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(c.cut) + (pack ? " in a pack" : ""));
            const fs::path folder = SaveFolder() / "Cut";
            fs::remove_all(folder);
            fs::remove(SaveFolder() / "Cut.tvp");
            fs::create_directories(folder);
            for (const auto& [name, bytes] : saved) {
                const size_t keep = name == c.file ? c.cut : bytes.size();
                platform::WriteFileAtomic(
                    folder / name,
                    std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
            }
            if (pack) {
                core::BuildPakFile(SavePakDebugName, SaveRoot("Cut") + "Cut\\", SaveRoot("Cut") + "Cut.tvp");
                fs::remove_all(folder);
            }
            const uint64_t running = GameStateHash();
            const int32_t tick = world::CurrentTick;
            const std::string error = ErrorOf([] { StartSavedGame("Cut"); });
            EXPECT_EQ(error, "The saved game Cut cannot be read: " + c.error);
            EXPECT_EQ(GameStateHash(), running);
            ASSERT_NE(world::MapGrid, nullptr);
            PlayDrill(tick + 1);
            EXPECT_EQ(world::CurrentTick, tick + 1);
        }
    }
    fs::remove_all(SaveFolder() / "Cut");

    StartDrill();
    const uint64_t running = GameStateHash();
    WriteFolderSave("NoMap", "SAVE\r\n  MISSION m\r\nEND_OF_SAVE\r\n");
    EXPECT_EQ(ErrorOf([] { StartSavedGame("NoMap"); }),
              "The saved game NoMap cannot be read: the saved game has no map");
    EXPECT_EQ(GameStateHash(), running);
}

// What the scripts' SetMark, SetUnitDisplayNumber and SetBName give an object is hashed, so it goes through a save.
TEST_F(SavedGamesTest, TheMarksDisplayNumbersAndBuildingNamesOfTheScriptsComeBackFromASave) {
    const std::pair<const char*, std::function<void(world::tbuilding&)>> changes[] = {
        {"a mark", [](world::tbuilding&) { world::ObjectAt(1)->mark = 200; }},
        {"a display number", [](world::tbuilding&) { world::ObjectAt(2)->displayNumber = -3000; }},
        {"a building's name", [](world::tbuilding& b) { b.name = "Ďepot 1"; }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        StartPlayedMission();
        world::tbuilding& building = fixtures::MakeBuilding({.side = 1, .nation = 1, .x = X(14, 4), .y = 4}, 1);
        const uint64_t before = GameStateHash();
        change(building);
        const uint64_t changed = GameStateHash();
        ASSERT_NE(changed, before);
        ASSERT_TRUE(SaveGame("Labels"));
        EndGameCleanup();
        StartSavedGame("Labels");
        EXPECT_EQ(GameStateHash(), changed);
        EndGameCleanup();
    }
}

// The cells the description's side items carry: each changed is saved and loaded back.
TEST_F(SavedGamesTest, EveryCellOfTheSideItemsComesBackFromASave) {
    const std::map<std::string_view, std::function<void()>> changes = {
        {"SideHoldMode", [] { world::SideHoldMode[0] = 2; }},
        {"SideWoundedRetreat", [] { world::SideWoundedRetreat[4] = 1; }},
        {"SideNonSoldierRetreat", [] { world::SideNonSoldierRetreat[8] = 1; }},
        {"SideVehicleRetreat", [] { world::SideVehicleRetreat[1] = 1; }},
        {"SideUnitOptions", [] { sim::SideUnitOptions[8][13] = 255; }},
        {"SideContactTable", [] { world::SideContactTable.LastContact[0][8] = -7; }},
    };
    std::set<std::string_view> known;
    for (std::span<const core::StateCell> table : {world::WorldStateCells(), sim::SimulationStateCells()}) {
        for (const core::StateCell& c : table) known.insert(c.name);
    }
    for (std::string_view cell : SideOptionCells()) {
        SCOPED_TRACE(std::string(cell));
        EXPECT_TRUE(known.contains(cell)) << "no table holds the cell";
        ASSERT_TRUE(changes.contains(cell)) << "the cell has no change in this test";
        StartMissionGame("m");
        const uint64_t fresh = GameStateHash();
        changes.at(cell)();
        const uint64_t changed = GameStateHash();
        EXPECT_NE(changed, fresh);
        ASSERT_TRUE(SaveGame("Cells"));
        EndGameCleanup();
        StartSavedGame("Cells");
        EXPECT_EQ(GameStateHash(), changed);
        EndGameCleanup();
    }
}

// The weights of the last strength comparison, which no section of the map state holds, come back from the
// description bit for bit, in the shortest text that reads back to each.
TEST_F(SavedGamesTest, TheStrengthWeightsComeBackBitForBit) {
    StartMissionGame("m");
    ai::McWeights = {{0.1, 1.0 / 3.0, 0.0}, {0.1 + 0.2, 1e-300, 2.0 / 3.0}};
    const ai::McWeightTable written = ai::McWeights;
    const uint64_t hash = GameStateHash();
    ASSERT_TRUE(SaveGame("Weights"));
    const std::vector<uint8_t> bytes = Entries("Weights").at("description.txt");
    const std::string description(bytes.begin(), bytes.end());
    EXPECT_NE(description.find("  MC_WEIGHTS 0.1 0.3333333333333333 0 0.30000000000000004 1E-300 0.6666666666666666\r\n"
                               "  END_OF_SAVE"),
              std::string::npos)
        << description;
    EndGameCleanup();
    ai::McWeights = {};
    StartSavedGame("Weights");
    EXPECT_EQ(ai::McWeights.w1, written.w1);
    EXPECT_EQ(ai::McWeights.w2, written.w2);
    EXPECT_EQ(GameStateHash(), hash);
    EndGameCleanup();
}

// A human a script put into a building is on no hex and keeps the position its creation gave it: the save holds it
// as off the map, and the load puts it inside again, the state as the save left it.
TEST_F(SavedGamesTest, AHumanAScriptPutIntoABuildingIsInsideItAgainAfterALoad) {
    // The building and its one occupant, each by its number; both 0 while the script has not made them.
    const auto garrison = [] {
        for (world::tmapobject& o : world::TableObjects()) {
            const auto* building = world::As<world::tbuilding>(&o);
            if (building == nullptr || building->occupantCount != 1) continue;
            const world::tclovek* human = world::As<world::tclovek>(building->occupants[1].get());
            if (human == nullptr || human->container.get() != building || !human->placed) continue;
            return std::pair<int32_t, int32_t>{building->id, human->id};
        }
        return std::pair<int32_t, int32_t>{0, 0};
    };
    const auto play = [](int32_t ticks) {
        std::vector<uint64_t> hashes;
        for (int32_t i = 0; i < ticks; ++i) {
            GameTick();
            hashes.push_back(GameStateHash());
        }
        return hashes;
    };
    core::SeedRandomStreams(1);
    StartMissionGame("garrison");
    play(3);
    const std::pair<int32_t, int32_t> inside = garrison();
    ASSERT_NE(inside.first, 0);
    const uint64_t saved = GameStateHash();
    const std::vector<uint64_t> plain = play(20);
    EndGameCleanup();

    core::SeedRandomStreams(1);
    StartMissionGame("garrison");
    play(3);
    ASSERT_TRUE(SaveGame("Garrison"));
    EndGameCleanup();
    ASSERT_EQ(ErrorOf([] { StartSavedGame("Garrison"); }), "");
    EXPECT_EQ(garrison(), inside);
    const world::tmapobject* building = world::ObjectAt(inside.first);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(world::MapCell(building->x, building->y).occupant, building);
    EXPECT_EQ(GameStateHash(), saved);
    EXPECT_EQ(play(20), plain);
}

// The numbers of objects gone before the save are used up in the loaded game too: the next object gets the number
// it would have had, and the hash (which holds the count) is the saved one.
TEST_F(SavedGamesTest, NumbersOfObjectsGoneBeforeTheSaveStayUsedUpAfterALoad) {
    core::SeedRandomStreams(1);
    StartMissionGame("gone");
    GameTick();
    const int32_t count = world::ObjectCount();
    ASSERT_EQ(count, 3);
    ASSERT_EQ(world::ObjectAt(3), nullptr);
    const uint64_t saved = GameStateHash();
    ASSERT_TRUE(SaveGame("Gone"));
    EndGameCleanup();

    ASSERT_EQ(ErrorOf([] { StartSavedGame("Gone"); }), "");
    EXPECT_EQ(world::ObjectCount(), count);
    EXPECT_EQ(GameStateHash(), saved);
    EXPECT_EQ(world::ChooseObjectNumber(0), count + 1);
    EndGameCleanup();
}

// A skill at the top level still gains experience in the game; the load keeps what was gained rather than the top
// level's threshold that a new human at that level starts with. A skill below the top keeps its value too.
TEST_F(SavedGamesTest, ExperiencePastTheTopLevelComesBackFromASave) {
    StartMissionGame("m");
    world::tclovek& human = fixtures::MakeHuman({.side = 1, .nation = 1, .x = 4, .y = 4}, 1);
    world::RecomputeObjectStats(human);  // as the end of a map's load gives them
    const int32_t number = human.id;
    world::AddSkillExperience(human, 1, world::SkillThreshold(world::MaxSkillLevel) + 12345);
    world::AddSkillExperience(human, 1, 777);
    world::AddSkillExperience(human, 2, world::SkillThreshold(2) + 5);
    ASSERT_EQ(human.skillLevel[1], world::MaxSkillLevel);
    const auto experience = human.experience;
    const auto levels = human.skillLevel;
    ASSERT_GT(experience[1], world::SkillThreshold(world::MaxSkillLevel - human.baseSkill[1]));
    GameTick();
    const uint64_t saved = GameStateHash();
    ASSERT_TRUE(SaveGame("Veteran"));
    EndGameCleanup();

    ASSERT_EQ(ErrorOf([] { StartSavedGame("Veteran"); }), "");
    const auto* loaded = world::As<world::tclovek>(world::ObjectAt(number));
    ASSERT_NE(loaded, nullptr);
    for (int32_t k = 1; k <= world::HumanSkills; ++k) {
        EXPECT_EQ(loaded->experience[k], experience[k]) << "skill " << k;
        EXPECT_EQ(loaded->skillLevel[k], levels[k]) << "skill " << k;
    }
    EXPECT_EQ(GameStateHash(), saved);
}

// The record a fallen character of the player's side leaves comes back from a save as it was, field for field (its
// creation from the file would otherwise work out a size, ranges and a sight the record never had).
TEST_F(SavedGamesTest, ADeadCharactersRecordComesBackFromASaveAsItWas) {
    StartMissionGame("m");
    world::PlayerSide = 1;  // the mission names no side of its own
    world::MarkActiveSides();
    world::tclovek& soldier = fixtures::MakeHuman({.side = 1, .nation = 1, .x = 4, .y = 4}, 1);
    world::RecomputeObjectStats(soldier);
    ASSERT_NE(soldier.maxRange, 0);
    world::RemoveGameObject(soldier, true);
    GameTick();
    const world::tclovek* dead = nullptr;
    for (const world::tmapobject& o : world::TableObjects()) {
        if (o.deadRecord) dead = world::As<world::tclovek>(&o);
    }
    ASSERT_NE(dead, nullptr);
    const int32_t number = dead->id;
    const auto fields = [](const world::tmapobject& o) {
        core::StateHasher h;
        world::HashState(h, o);
        return h.Value();
    };
    const uint64_t kept = fields(*dead);
    const uint64_t saved = GameStateHash();
    ASSERT_TRUE(SaveGame("Fallen"));
    EndGameCleanup();

    ASSERT_EQ(ErrorOf([] { StartSavedGame("Fallen"); }), "");
    const auto* loaded = world::As<world::tclovek>(world::ObjectAt(number));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->deadRecord);
    EXPECT_FALSE(loaded->placed);
    EXPECT_EQ(loaded->unitSize, 0);
    EXPECT_EQ(loaded->maxRange, 0);
    EXPECT_EQ(fields(*loaded), kept);
    EXPECT_EQ(GameStateHash(), saved);
}

// The drill saved at every tick of 300, ended and started again from the save in the same process: from the tick on
// the hashes are those of the run that never saved.
TEST_F(SavedGamesTest, TheDrillSavedAtAnyTickGoesOnAsTheRunThatDidNotSave) {
    constexpr int32_t Ticks = 300;
    StartDrill();
    const uint64_t start = GameStateHash();
    const std::vector<uint64_t> plain = PlayDrill(Ticks);
    // The drill does what it is for: units died, the side options changed, the scripts drew.
    EXPECT_LT(world::ObjectCount(), 60);
    EXPECT_EQ(world::SideHoldMode[2], 1);
    EXPECT_EQ(world::SideVehicleRetreat[2], 1);
    EndGameCleanup();
    for (int32_t t = 0; t < Ticks; ++t) {
        SCOPED_TRACE("saved at " + std::to_string(t));
        StartDrill();
        PlayDrill(t);
        ASSERT_TRUE(SaveGame("Drill"));
        EndGameCleanup();
        StartSavedGame("Drill");
        ASSERT_EQ(world::CurrentTick, t);
        ASSERT_EQ(GameStateHash(), t == 0 ? start : plain[static_cast<size_t>(t - 1)]);
        const std::vector<uint64_t> loaded = PlayDrill(Ticks);
        ASSERT_TRUE(std::equal(loaded.begin(), loaded.end(), plain.begin() + t));
        EndGameCleanup();
    }
}

}  // namespace
}  // namespace flow
