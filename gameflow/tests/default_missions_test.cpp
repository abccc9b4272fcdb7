// The missions of the default data, started from the packs of the build as the game starts them: the game and face
// packs in a program folder of their own with the speech packs on the second disc, the data opened as at start-up,
// the rules of the game pack, and no hook but the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/data_setup.h"
#include "core/pak.h"
#include "core/pak_link.h"
#include "core/pakformat/pack_entry.h"
#include "core/random_streams.h"
#include "core/reg_tree.h"
#include "core/state_table.h"
#include "core/text_table.h"
#include "core/unicode_string_list.h"
#include "engine/color_profile.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_end.h"
#include "gameflow/game_state_file.h"
#include "gameflow/game_tick.h"
#include "gameflow/main_definitions.h"
#include "gameflow/mission_start.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/scoped_hook.h"
#include "platform/text.h"
#include "script/compile_mission.h"
#include "script/lexer.h"
#include "script/mission_texts.h"
#include "script/objectives.h"
#include "script/script_events.h"
#include "script/script_game_state.h"
#include "script/script_install.h"
#include "script/script_state.h"
#include "tests/fixtures/leaving_query_hooks.h"
#include "tests/fixtures/saved_environment.h"
#include "tests/fixtures/temp_tree.h"
#include "world/bases.h"
#include "world/common_hints.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_loader.h"
#include "world/world_hooks.h"
#include "world/world_reset.h"

namespace flow {
namespace {

namespace fs = std::filesystem;

// Every start of a test draws from the same seeds, so that what the objects draw at their creation agrees.
constexpr uint32_t StartSeed = 7;

class DefaultMissionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* pack :
             {"Data1.TVP", "Data3.TVP", "Disk2/outpost.TVP", "Disk2/meadow.TVP", "Disk2/drill.TVP"}) {
            fs::create_directories((programFolder_.Root() / pack).parent_path());
            fs::copy_file(fs::path(TREV_BIN_DIR) / pack, programFolder_.Root() / pack);
        }
        // The terrain packs the maps link ("name_data.TVP" for "MAP_GBI name.gbi").
        for (const fs::directory_entry& e : fs::directory_iterator(TREV_BIN_DIR))
            if (e.path().filename().string().ends_with("_data.TVP"))
                fs::copy_file(e.path(), programFolder_.Root() / e.path().filename());
        platform::SetProgramFolder(programFolder_.Folder());
        fixtures::SavedEnvironment::Set("TREV_CONFIG_DIR", config_.Folder().c_str());
        platform::ResetRegistry();
        core::SetUpData({});
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::InstallScriptTables();
    }
    void TearDown() override {
        zorl::ResetScriptRuntime();
        zorl::ResetScriptHooks();
        zorl::ZORL_forget_sources();
        engine::FreeColorProfiles();
        UnlinkMissionSpeechPack();
        ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        core::ResetDataSetup();
        core::ResetSettingsTrees();
        platform::ResetRegistry();
        platform::SetProgramFolder("");
    }

    // The world before a start: the end of the game before (which unlinks its speech pack), fresh state, the rules
    // of the game pack, the same seeds.
    static void FreshWorld() {
        UnlinkMissionSpeechPack();
        ReleaseGroundPak();
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        world::LoadGameRules();
        core::SeedRandomStreams(StartSeed);
    }

    static void Start(const std::string& mission) {
        FreshWorld();
        StartMission(mission, true);
    }

    // The game state the world writes, with its node side file.
    std::vector<uint8_t> WrittenState() const {
        const std::string folder = scratch_.Folder();
        WriteGameState(folder, "state.bin", GsMode::Binary);
        std::vector<uint8_t> bytes = platform::ReadFileBytes(scratch_.Root() / "state.bin");
        if (fs::exists(scratch_.Root() / "nodes.bin")) {
            const std::vector<uint8_t> nodes = platform::ReadFileBytes(scratch_.Root() / "nodes.bin");
            bytes.insert(bytes.end(), nodes.begin(), nodes.end());
        }
        fs::remove_all(scratch_.Root() / "state.bin");
        fs::remove_all(scratch_.Root() / "nodes.bin");
        return bytes;
    }

    // The objects of the table by kind and side.
    static std::map<std::pair<int32_t, int32_t>, int32_t> ObjectsByKindAndSide() {
        std::map<std::pair<int32_t, int32_t>, int32_t> counts;
        for (world::tmapobject& object : world::TableObjects()) ++counts[{object.kind, object.side}];
        return counts;
    }

    static world::tmapobject* ObjectCalled(std::string_view ident) {
        for (world::tmapobject& object : world::TableObjects()) {
            if (platform::EqualsFolded(std::string_view(object.ident), ident)) return &object;
        }
        return nullptr;
    }

    fixtures::TempTree programFolder_;
    fixtures::TempTree config_;
    fixtures::TempTree scratch_;
    fixtures::SavedEnvironment environment_{"TREV_CONFIG_DIR"};
};

struct MissionCase {
    const char* name;
    std::map<std::pair<int32_t, int32_t>, int32_t> objects;  // (kind, side) -> count
    int32_t bases;
    int32_t areas;
};

TEST_F(DefaultMissionsTest, EachMissionStartsFromItsBinaryMapAsItsTextMapReads) {
    using K = world::ObjectKind;
    const MissionCase cases[] = {
        {"Outpost",
         {{{K::Human, 1}, 6},
          {{K::Vehicle, 1}, 1},
          {{K::Building, 1}, 2},
          {{K::Human, 2}, 6},
          {{K::Vehicle, 2}, 1},
          {{K::Building, 2}, 2},
          {{K::Crate, 0}, 10}},
         2,
         2},
        {"Meadow", {{{K::Human, 1}, 3}, {{K::Crate, 0}, 5}}, 0, 0},
        {"Drill", {{{K::Human, 1}, 3}}, 0, 0},
    };
    for (const MissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> asked;
        {
            platform::ScopedHook lookups(core::SetPakLookupHook,
                                         [&asked](std::string_view name) { asked.emplace(platform::FoldLower(name)); });
            Start(c.name);
        }
        const std::string folder = platform::FoldLower("Missions\\" + std::string(c.name) + "\\");
        EXPECT_TRUE(asked.contains(folder + "map.bin"));
        EXPECT_FALSE(asked.contains(folder + "map.txt"));
        EXPECT_TRUE(asked.contains(folder + "main.src"));
        EXPECT_TRUE(zorl::ScriptsLoaded);
        EXPECT_TRUE(MissionLoaded);
        EXPECT_EQ(zorl::ScriptMission(), c.name);
        EXPECT_EQ(MissionSpeechPack, platform::FoldLower(c.name));
        // The speech pack and the terrain pack of the map.
        std::set<std::string> links;
        for (const core::PakLink& link : core::GamePak().Links()) links.insert(platform::FoldLower(link.name));
        EXPECT_EQ(links, (std::set<std::string>{MissionSpeechPack, platform::FoldLower(c.name) + "_data"}));
        ASSERT_NE(world::HintTexts, nullptr);
        EXPECT_GT(world::HintTexts->Count(), 0);
        EXPECT_EQ(ObjectsByKindAndSide(), c.objects);
        EXPECT_EQ(world::BaseCount(), c.bases);
        EXPECT_EQ(world::AreaCount(), c.areas);
        const std::vector<uint8_t> fromBinary = WrittenState();

        // The text map the binary one was made from gives the same world.
        FreshWorld();
        LoadGameStateFile("Missions\\" + std::string(c.name) + "\\", "map.txt", GsMode::Text, GsFileKind::MissionMap);
        EXPECT_EQ(WrittenState(), fromBinary);

        // And so does a second start of the mission.
        Start(c.name);
        EXPECT_EQ(WrittenState(), fromBinary);
    }
}

TEST_F(DefaultMissionsTest, OutpostHoldsWhatItsMapSays) {
    Start("Outpost");

    // The drivers are in their vehicles, the guards in their bunkers, seated as the game seats them: placed, on the
    // hex of what holds them, and on no hex of the grid.
    for (const auto& [vehicleName, driverName] : {std::pair{"jeep", "Joe Wheeler"}, std::pair{"truck", "Oleg Dron"}}) {
        SCOPED_TRACE(vehicleName);
        auto* vehicle = world::As<world::tvehicle>(ObjectCalled(vehicleName));
        ASSERT_NE(vehicle, nullptr);
        ASSERT_TRUE(vehicle->driver);
        EXPECT_EQ(std::string_view(vehicle->driver->name), driverName);
        EXPECT_EQ(vehicle->driver->container.get(), vehicle);
        EXPECT_TRUE(vehicle->driver->placed);
        EXPECT_EQ(std::pair(vehicle->driver->x, vehicle->driver->y), std::pair(vehicle->x, vehicle->y));
        EXPECT_EQ(world::MapCell(vehicle->x, vehicle->y).occupant, vehicle);
    }
    for (const auto& [bunkerName, guardName] :
         {std::pair{"bunker1", "Kit Stone"}, std::pair{"bunker2", "Nina Belova"}}) {
        SCOPED_TRACE(bunkerName);
        auto* bunker = world::As<world::tbuilding>(ObjectCalled(bunkerName));
        ASSERT_NE(bunker, nullptr);
        ASSERT_EQ(bunker->occupantCount, 1);
        EXPECT_EQ(std::string_view(bunker->occupants[1]->name), guardName);
        EXPECT_EQ(bunker->occupants[1]->container.get(), bunker);
        EXPECT_TRUE(bunker->occupants[1]->placed);
        EXPECT_EQ(bunker->occupants[1]->placeCount, 0);
        EXPECT_EQ(std::pair(bunker->occupants[1]->x, bunker->occupants[1]->y), std::pair(bunker->x, bunker->y));
        EXPECT_EQ(world::MapCell(bunker->x, bunker->y).occupant, bunker);
    }

    // Each depot founds its side's base, whose pool holds the map's materials.
    struct BaseCase {
        int32_t base;
        const char* depot;
        int32_t side, cans, oil;
    };
    for (const BaseCase& b : {BaseCase{1, "depot1", 1, 120, 0}, BaseCase{2, "depot2", 2, 90, 20}}) {
        SCOPED_TRACE(b.depot);
        const world::BaseRecord* base = world::BaseAt(b.base);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->side, b.side);
        EXPECT_EQ(base->depot.get(), ObjectCalled(b.depot));
        const world::ResourcePool* pool = world::PoolOfBase(b.base);
        ASSERT_NE(pool, nullptr);
        EXPECT_EQ(pool->cans, b.cans);
        EXPECT_EQ(pool->oil, b.oil);
    }

    // The crossing covers four columns of three rows from (49, 30), and nothing beside them.
    const world::tarea* crossing = world::AreaAt(1);
    ASSERT_NE(crossing, nullptr);
    EXPECT_EQ(crossing->name, "crossing");
    for (int32_t y = 29; y <= 33; ++y) {
        for (int32_t x = 48; x <= 53; ++x) {
            EXPECT_EQ(crossing->hexes.Holds(x, y), x >= 49 && x <= 52 && y >= 30 && y <= 32) << x << "," << y;
        }
    }

    // Each side finds an oil and an aldurite source near its depot, on open ground that nothing stands on, and the
    // field between the bases holds one more oil source.
    std::map<int32_t, int32_t> sourcesOfKind;
    for (int32_t i = 1; i <= world::MapMarkerList.count; ++i) {
        const world::MapMarker& source = world::MapMarkerList.entries[i];
        SCOPED_TRACE(std::to_string(source.x) + "," + std::to_string(source.y));
        ++sourcesOfKind[source.kind];
        const world::tmapcell& cell = world::MapCell(source.x, source.y);
        EXPECT_EQ(cell.markerIndex, i);
        EXPECT_EQ(cell.occupant, nullptr);
        EXPECT_TRUE(cell.ground == 1 || cell.ground == 2) << int(cell.ground);
    }
    EXPECT_EQ(sourcesOfKind,
              (std::map<int32_t, int32_t>{{world::MarkerKind::OilSource, 3}, {world::MarkerKind::AlduriumSource, 2}}));
    for (const auto& [depotName, side] : {std::pair{"depot1", 1}, std::pair{"depot2", 2}}) {
        SCOPED_TRACE(depotName);
        const world::tmapobject* depot = ObjectCalled(depotName);
        ASSERT_NE(depot, nullptr);
        for (const int32_t kind : {world::MarkerKind::OilSource, world::MarkerKind::AlduriumSource}) {
            int32_t nearest = 1000;
            for (int32_t i = 1; i <= world::MapMarkerList.count; ++i) {
                const world::MapMarker& source = world::MapMarkerList.entries[i];
                if (source.kind == kind && source.visible[world::SideTeam[side]] != 0)
                    nearest = std::min(nearest, world::HexDistance(depot->x, depot->y, source.x, source.y));
            }
            EXPECT_LE(nearest, 12) << kind;
        }
    }

    // The defeat line of its texts.
    ASSERT_NE(zorl::MissionTexts, nullptr);
    bool defeatLine = false;
    for (int32_t i = 0; i < zorl::MissionTexts->Count(); ++i) {
        defeatLine = defeatLine || zorl::MissionTexts->Get(i).starts_with(u"| outpost_lost");
    }
    EXPECT_TRUE(defeatLine);
}

// A copy of the meadow whose script prepares two soldiers of sides 1 and 2 and places them: the starting block runs
// at the first script tick, and a second start draws the same soldiers.
TEST_F(DefaultMissionsTest, AScriptOnTheMeadowCreatesAndPlacesTwoSoldiers) {
    core::PackImageWriter writer;
    for (const char* name : {"description.txt", "map.txt", "Texts.txt"}) {
        const std::vector<uint8_t> bytes = core::GamePak().LoadFile(std::string("Missions\\Meadow\\") + name);
        writer.Add(std::string("Missions\\Pair\\") + name, core::PackMethod::Stored, bytes);
    }
    const std::string script =
        "starting var n;\n"
        "begin\n"
        "  InitUc; InitHc; uc_side := 1; uc_nation := 1; PrepareSoldier(sex_male, 3); hc_name := 'First';\n"
        "  n := CreateHuman; PlaceUnitXY(n, 6, 7, false);\n"
        "  InitUc; InitHc; uc_side := 2; uc_nation := 2; PrepareSoldier(sex_female, 5); hc_name := 'Second';\n"
        "  n := CreateHuman; PlaceUnitXY(n, 9, 7, false);\n"
        "end;\n";
    writer.Add("Missions\\Pair\\main.src", core::PackMethod::Stored,
               std::vector<uint8_t>(script.begin(), script.end()));
    const std::vector<uint8_t> pack = writer.Finish();
    platform::WriteFileAtomic(programFolder_.Root() / "Disk2" / "pair.TVP", pack);
    core::AddPakFile(core::GamePak(), "pair");

    struct Soldier {
        int32_t side = 0, humanClass = 0, gender = 0;
        std::vector<int32_t> values;  // attributes, then skill levels
        bool operator==(const Soldier&) const = default;
    };
    std::vector<std::vector<Soldier>> runs;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start("Pair");
        ++world::CurrentTick;
        zorl::ZORL_tick();
        std::vector<Soldier> soldiers;
        for (const auto& [x, y, side] : {std::tuple{6, 7, 1}, std::tuple{9, 7, 2}}) {
            auto* human = world::As<world::tclovek>(world::MapCell(x, y).occupant);
            ASSERT_NE(human, nullptr) << x << "," << y;
            EXPECT_TRUE(human->placed);
            EXPECT_EQ(human->side, side);
            EXPECT_EQ((std::pair{human->x, human->y}), (std::pair{x, y}));
            Soldier s{human->side, human->humanClass, human->gender, {}};
            s.values = {human->attributes[1], human->attributes[2]};
            for (int32_t k = 1; k <= 4; ++k) s.values.push_back(human->skillLevel[k]);
            soldiers.push_back(s);
        }
        ASSERT_EQ(soldiers.size(), 2u);
        EXPECT_EQ(soldiers[0].gender, world::Gender::Male);
        EXPECT_EQ(soldiers[1].gender, world::Gender::Female);
        EXPECT_NE(soldiers[0].values, soldiers[1].values);  // drawn, not the creation defaults
        runs.push_back(soldiers);
    }
    EXPECT_EQ(runs[0], runs[1]);
    UnlinkMissionSpeechPack();
    ReleaseGroundPak();
    core::RemovePakFile(core::GamePak(), "pair");
}

}  // namespace
}  // namespace flow

namespace flow {
namespace {

// The drill is left as a campaign mission is: its objectives listed, the end-mission button allowed, and the button's
// event ends it as lost with its own defeat message, whose leave button ends the game with the way back to the menu.
TEST_F(DefaultMissionsTest, TheDrillIsLeftThroughItsObjectivesWindow) {
    core::LoadTexts();
    Start("Drill");
    fixtures::LeavingQueryHooks query;
    world::SetWorldHooks(&query);
    for (int32_t t = 0; t < 40; ++t) GameTick();
    ASSERT_EQ(GameResult, 0);
    ASSERT_EQ(zorl::ObjectiveList.size(), 1u);
    EXPECT_EQ(zorl::ObjectiveList.front().params.type, zorl::ObjectiveType::Main);
    EXPECT_FALSE(zorl::ObjectiveList.front().text.empty());
    EXPECT_TRUE(zorl::ScriptGameState.endTheMissionAllowed);
    EXPECT_EQ(query.asked, 0) << "the objectives do not open the window by themselves";

    // The end-mission button raises its event.
    int32_t endTheMission = 0;
    ASSERT_TRUE(zorl::FindEventName("EndTheMissionRaised", endTheMission));
    zorl::ZORL_raise_event(endTheMission);
    GameTick();
    EXPECT_EQ(query.asked, 1);
    EXPECT_EQ(query.shown, DefeatMessage("drill_left"));
    EXPECT_NE(DefeatMessage("drill_left").find(u"The drill was left."), std::u16string::npos);
    EXPECT_EQ(GameResult, -4);
    EndGameCleanup();
    world::SetWorldHooks(nullptr);
    core::ResetTextTable();
}

}  // namespace
}  // namespace flow
