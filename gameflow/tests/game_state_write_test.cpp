// Writing game-state files: what the writer puts down, and that a file written, read and written again is the same
// file in both forms, so nothing of the map is lost or changed on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ai/ai_cells.h"
#include "ai/registry_task.h"
#include "ai/task_table.h"
#include "core/edition.h"
#include "core/random_streams.h"
#include "core/state_table.h"
#include "engine/blit_depth.h"
#include "engine/engine_cells.h"
#include "engine/exclamation_switches.h"
#include "engine/pixel_format.h"
#include "gameflow/area_sections.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_state_file.h"
#include "gameflow/main_definitions.h"
#include "gameflow/node_file.h"
#include "gameflow/object_sections.h"
#include "script/objectives.h"
#include "script/script_cells.h"
#include "simulation/delayed_events.h"
#include "simulation/simulation_cells.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "world/battle_flags.h"
#include "world/corpses.h"
#include "world/creation_checks.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_summaries.h"
#include "world/make_way_requests.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/map_preparation.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/seeing_places.h"
#include "world/shape.h"
#include "world/sight.h"
#include "world/state_cells.h"
#include "world/stats_history.h"

namespace flow {
namespace {

using world::MapCell;
using world::MapGrid;

const char* WrittenFormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

std::string MapFileName(GsMode form) {
    return form == GsMode::Text ? "map.txt" : "map.bin";
}

// The tables whose cells the game-state files carry.
std::vector<std::span<const core::StateCell>> FileCellTables() {
    return {world::WorldStateCells(), FlowStateCells(),           sim::SimulationStateCells(),
            zorl::ScriptStateCells(), engine::EngineStateCells(), ai::GroupTaskStateCells()};
}

// Every cell of those tables, hashed or not.
uint64_t EveryCellHash() {
    core::StateHasher h;
    for (std::span<const core::StateCell> table : FileCellTables()) {
        for (const core::StateCell& cell : table) {
            h.Add(cell.name);
            if (cell.hash != nullptr) cell.hash(h);
        }
    }
    return h.Value();
}

// The hash of every cell once the terrain data that hangs on the landscape (walk classes, slopes, the remembered
// ground) is rebuilt, as the game does after every load: what is derived from the landscape is prepared again. The
// end of a load also finishes the objects (their values, the bases, the vision); so does this.
uint64_t PreparedCellHash() {
    world::PrepareMapTerrain();
    FinishObjectsAfterLoad();
    return EveryCellHash();
}

// A soldier of side 1 on the hex, made as a map's units are.
world::tmapobject* NewSoldierAt(std::pair<int32_t, int32_t> hex) {
    world::thumancreate r;
    r.placed = true, r.x = hex.first, r.y = hex.second, r.side = 1, r.nation = 1, r.lives = 1000;
    r.name = "Kim", r.gender = world::Gender::Male, r.humanClass = 1, r.speaker = 'K', r.faceSeed = 5;
    if (!world::CanCreateHuman(r)) return nullptr;
    return world::NewHumanObject(r, false);
}

class WriteTest : public fixtures::GameStateTest {
protected:
    // A 4 x 3 map with heights and grounds, and a hex of each kind of field.
    void MakeBusyMap() {
        MakeMap({"11 22 31 40", "02 13 24 35", "50 61 72 03"});
        MapCell(1, 0).explored = 0x16;
        MapCell(2, 1).blocked = 1;
        MapCell(3, 1).borderClass = 4;
        MapCell(2, 2).topLevel = 9;
        MapCell(3, 2).ground = 20;
        MapCell(4, 2).explored = 255;
    }

    // A flat map of 6 x 5 hexes, and a hex of it: column i of row y, counted from the row's first column.
    void MakeUnitsMap() { MakeFlatMap(6, 5); }
    static std::pair<int32_t, int32_t> InnerHex(int32_t i, int32_t y) {
        return {MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i, y};
    }

    // The scenery, the interface and the main definitions of a map in play.
    void FillMainDefinitions() {
        fixtures::KeptScenery& scenery = Scenery();
        scenery.ground[1] = {1, "lava", 3, -4};
        scenery.ground[7] = {7, "two words", 0, 99};
        scenery.insects = {10, 20, 300, 400};
        scenery.birds = {5, 40};
        scenery.waves = 17;
        scenery.water = {2, 0x00123456, 7, 0x00ABCDEF};
        Interface().mouseTexts = true;
        world::CurrentTick = 4321;
        world::PlayerSide = 3;
        world::RevealAll = 2;
        for (int32_t s = 1; s <= 8; ++s) world::SideTeam[s] = 9 - s;
        world::ViewingSide = 6;  // the fog team of the player's side, as a load sets it
        engine::WaterTintColor = engine::ColorRefToPixel(0x00F8FC00);
        GroundPictureName = "steppe.gbi";
    }

    // What a load starts from: a fresh world and fresh fakes.
    void ForgetEverything() {
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        core::ResetCells(sim::SimulationStateCells());
        core::ResetCells(zorl::ScriptStateCells());
        core::ResetCells(engine::EngineStateCells());
        core::ResetCells(ai::GroupTaskStateCells());
        // The rules a soldier is made from (the world reset empties them).
        world::SkillCount = 4;
        world::DefHuman.humanClass[1].classType = 1;
        // The environment set the elements are made of: two pictures, the second one with a footprint.
        world::tdefenviroment& pines = world::DefEnvironments.element[1];
        pines.name = "pines", pines.defined = true, pines.count = 2, pines.type = 2;
        pines.pictureShape[1] = world::NewShape(1);
        world::EnvironmentCount = 1;
        Scenery() = fixtures::KeptScenery{};
        Interface().mouseTexts = false;
    }
};

TEST_F(WriteTest, WrittenReadAndWrittenAgainIsTheSameFile) {
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(WrittenFormName(form));
        ForgetEverything();
        MakeBusyMap();
        FillMainDefinitions();
        MakeFolder("first");
        MakeFolder("second");
        // A game saves a prepared map.
        const uint64_t written = PreparedCellHash();
        WriteGameState("first/", MapFileName(form), form);
        ForgetEverything();
        Load("first/" + MapFileName(form), form);
        EXPECT_EQ(PreparedCellHash(), written);
        WriteGameState("second/", MapFileName(form), form);
        EXPECT_EQ(FileBytes("second/" + MapFileName(form)), FileBytes("first/" + MapFileName(form)));
        EXPECT_EQ(FileBytes("second/nodes.bin"), FileBytes("first/nodes.bin"));
    }
}

// The hex summaries are derived from the cells and not saved: a loaded game prepared as the game prepares one has
// the summaries of its cells, heights, elements and occupants, as the game that was saved had them, and the sweeps
// kept from them are those of the loaded hexes.
TEST_F(WriteTest, ALoadedGameHasTheHexSummariesOfItsCells) {
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(WrittenFormName(form));
        ForgetEverything();
        MakeUnitsMap();
        MapCell(2, 1).heightLevel = 5;
        world::PrepareMapTerrain();
        ASSERT_NE(NewSoldierAt(InnerHex(1, 2)), nullptr) << world::LastPlacementError;
        world::tenvcreate r;
        r.x = 2, r.y = 1, r.set = 1, r.variant = 2, r.variantCheck = 2;
        ASSERT_TRUE(world::CanCreateEnvironment(r)) << world::LastPlacementError;
        ASSERT_NE(world::NewEnvironmentElement(r), nullptr);
        ASSERT_TRUE(world::HexSummariesMatchCells());
        MakeFolder("saved");
        WriteGameState("saved/", MapFileName(form), form);
        ForgetEverything();
        Load("saved/" + MapFileName(form), form);
        world::PrepareMapTerrain();
        EXPECT_TRUE(world::HexSummariesMatchCells());
        EXPECT_EQ(world::HexSummaryAt(2, 1).heightLevel, 5);
        EXPECT_EQ(world::HexSummaryAt(2, 1).flags, world::HexHoldsElement);
        const auto [sx, sy] = InnerHex(1, 2);
        ASSERT_NE(MapCell(sx, sy).occupant, nullptr);
        EXPECT_EQ(world::HexSummaryAt(sx, sy).flags, 0);
        // The sight sweeps kept from the hexes are not saved either: the soldier's sight taken back and given again
        // on the loaded map sweeps the loaded hexes, as a sweep made afresh does.
        world::tmapobject& soldier = *MapCell(sx, sy).occupant;
        world::RemoveObjectFromMap(soldier, true);
        world::PlaceObjectOnMap(soldier, true);
        EXPECT_GT(world::CheckKeptSightSweeps(), 0);
    }
}

// A saved queue of 100,000 orders loads in the time of its length (each order is appended at the tail), whole and
// in order, and the queue's tail is right afterwards.
TEST_F(WriteTest, AHundredThousandOrdersGoThroughAFile) {
    constexpr int32_t Count = 100000;
    for (GsMode form : {GsMode::Text, GsMode::Binary}) {
        SCOPED_TRACE(WrittenFormName(form));
        ForgetEverything();
        MakeUnitsMap();
        world::tmapobject* soldier = NewSoldierAt(InnerHex(2, 2));
        ASSERT_NE(soldier, nullptr);
        for (int32_t i = 0; i < Count; ++i) {
            world::OrderNode* order = world::AddOrder(*soldier, true);
            order->letter = static_cast<uint8_t>('a' + i % 26);
            order->x = 1 + i % 5;
            order->y = 1 + i % 4;
            order->param1 = i;
        }
        const int16_t number = soldier->id;
        WriteGameState("", MapFileName(form), form);
        ForgetEverything();
        Load(MapFileName(form), form);
        world::tmapobject* loaded = world::ObjectAt(number);
        ASSERT_NE(loaded, nullptr);
        int32_t inOrder = 0;
        for (const world::OrderNode* order = loaded->orders; order != nullptr; order = order->next) {
            if (order->param1 != inOrder || order->letter != 'a' + inOrder % 26 || order->x != 1 + inOrder % 5) break;
            ++inOrder;
        }
        EXPECT_EQ(inOrder, Count);
        world::AddOrder(*loaded, true)->param1 = Count;
        ASSERT_NE(loaded->ordersTail, nullptr);
        EXPECT_EQ(loaded->ordersTail->param1, Count);
    }
}

TEST_F(WriteTest, TextReadThenWrittenAsBinaryIsTheBinaryWrittenDirectly) {
    ForgetEverything();
    MakeBusyMap();
    FillMainDefinitions();
    MakeFolder("direct");
    MakeFolder("through");
    WriteGameState("direct/", "map.bin", GsMode::Binary);
    WriteGameState("text/", "map.txt", GsMode::Text);
    ForgetEverything();
    Load("text/map.txt", GsMode::Text, GsFileKind::SavedGame);
    WriteGameState("through/", "map.bin", GsMode::Binary);
    EXPECT_EQ(FileBytes("through/map.bin"), FileBytes("direct/map.bin"));
}

TEST_F(WriteTest, TheTextOfASmallMap) {
    core::ScopedEdition full(core::EditionKind::Full);
    world::CreateMapGrid(3, 2);
    MapCell(2, 0).markerIndex = 4;  // a hex with a map marker
    MapCell(1, 1).ground = 3;
    MapCell(1, 1).heightLevel = 62;
    world::CurrentTick = 7;
    world::SideTeam[8] = 1;
    WriteGameState("", "small.txt", GsMode::Text);
    // The map's sections, up to the world sections that follow them (their own tests show those).
    const std::string text = fixtures::Text(FileBytes("small.txt"));
    EXPECT_EQ(text.substr(0, text.find("ATTITUDES\r\n")),
              "MAIN_DEFINITIONS\r\n"
              "  SIZE 3 2\r\n"
              "  TICK 7\r\n"
              "  PLAYER_NUMBER 0\r\n"
              "  FOG_TYPE 0\r\n"
              "  FOGSIDES 1 2 3 4 5 6 7 1\r\n"
              "  MUCHY_RECT 0 0 0 0\r\n"
              "  EAGLES 0 0\r\n"
              "  WAVES 0\r\n"
              "  WATER_COLORS 0000 3 FFE0D0 3 FFE0D0\r\n"
              "END_OF_MAIN_DEFINITIONS\r\n"
              "\r\n"
              "HEXES\r\n"
              "  LINE 0 0 2\r\n"
              "    \"\" \"\" S\r\n"
              "  LINE 1 1 3\r\n"
              "    r3v#3E \"\" \"\"\r\n"
              "END_OF_HEXES\r\n"
              "\r\n"
              "EXTERNAL_NODES nodes.bin\r\n"
              "\r\n"
              "ENVIROMENT\r\n"
              "END_OF_ENVIROMENT\r\n"
              "\r\n"
              "EXTERNAL_SECTORS sectors.bin\r\n"
              "\r\n");
    // The marker list sets the marker indexes again; the flag in the file is not read.
    MapCell(2, 0).markerIndex = 0;
    FinishObjectsAfterLoad();  // as the load ends
    const uint64_t before = EveryCellHash();
    world::ResetWorldState();
    Load("small.txt", GsMode::Text, GsFileKind::SavedGame);
    EXPECT_EQ(EveryCellHash(), before);
}

TEST_F(WriteTest, SideFilesGoBesideTheGameStateFile) {
    fixtures::RecordingSectors& sectors = Sectors();
    world::CreateMapGrid(3, 2);
    MakeFolder("saves/slot1");
    WriteGameState("saves/slot1/", "map.bin", GsMode::Binary);
    EXPECT_TRUE(std::filesystem::is_regular_file(tree.Root() / "saves/slot1/nodes.bin"));
    EXPECT_EQ(sectors.calls, std::vector<std::string>{"SaveSectors saves/slot1/sectors.bin"});
    sectors.calls.clear();
    Load("saves/slot1/map.bin", GsMode::Binary);
    EXPECT_EQ(sectors.calls, std::vector<std::string>{"LoadSectors saves/slot1/sectors.bin"});
}

// Every cell a section names carries a change of its own through a file and back, in both forms.
TEST_F(WriteTest, EveryCellOfTheSectionsGoesThroughAFile) {
    const std::map<std::string_view, std::function<void()>> changes = {
        {"MapGrid",
         [] { MapCell(2, 1).heightLevel = 5, MapCell(1, 0).explored = 3, world::MapNode(3, 2).relief = -2; }},
        {"CurrentTick", [] { world::CurrentTick = 99; }},
        {"McTaskTable",
         [] {
             const int32_t handle = ai::McAllocate();
             ai::McSlotAt(0).handle = handle, ai::McSlotAt(0).kind = ai::McKind::Registry;
             ai::McRegistryCreate(0, 2, nullptr);
         }},
        // The player sees through the fog of its team.
        {"PlayerSide", [] { world::PlayerSide = 3, world::ViewingSide = 3; }},
        {"RevealAll", [] { world::RevealAll = 2; }},
        {"SideTeam", [] { world::SideTeam[5] = 2; }},
        {"GroundPictureName", [] { GroundPictureName = "marsh.gbi"; }},
        {"WaterTintColor", [] { engine::WaterTintColor = engine::ColorRefToPixel(0x00808000); }},
        {"SideAttitudes", [] { world::SideAttitudes[2][3] = world::Attitude::Friend; }},
        {"AlliedVictory", [] { world::AlliedVictory[4] = 0; }},
        {"SideTechState", [] { world::SideTechState[5][2].researched = 1, world::SideTechState[5][2].progress = 40; }},
        {"ArtifactResearch", [] { world::ArtifactResearch[3] = 1; }},
        {"RestrictTable", [] { world::RestrictTable[40][8] = 0; }},
        {"ArtifactUse",
         [] {
             world::ArtifactUse[2][15] = {3, -4};
         }},
        {"MapMarkerList", [] { world::AddMapMarker(1, 0, world::MarkerKind::OilSource, -1); }},
        // A new flag changes the table, the count and the last identifier.
        {"BattleFlagTable", [] { world::AddBattleFlag(2, 1, 0); }},
        {"BattleFlagCount", [] { world::AddBattleFlag(3, 2, 1); }},
        {"LastBattleFlagId", [] { world::LastBattleFlagId = 12; }},
        {"BaseList",
         [] {
             world::PoolList.push_back(std::make_unique<world::ResourcePool>());
             world::PoolList[0]->side = 2, world::PoolList[0]->cans = 100;
             world::BaseList.push_back(std::make_unique<world::BaseRecord>());
             world::BaseList[0]->side = 2, world::BaseList[0]->pool = world::PoolList[0].get();
         }},
        {"PoolPerBase", [] { world::PoolPerBase = false; }},
        {"MultiBaseMode", [] { world::MultiBaseMode = false; }},
        {"SeeingPlaceList", [] { world::NewSeeingPlace(3, 1, 1, 4, 20); }},
        {"AreaList",
         [] {
             world::NewArea("west", 0x123456, true, ' ', 0, 0, 2, 1);
             world::AreaAt(1)->hexes.At(1, 0) = 1;
             world::ComputeAreaBounds(1);
         }},
        {"AreaByShortcut", [] { world::NewArea("east", 0, false, '5', 1, 1, 0, 0), world::ComputeAreaBounds(1); }},
        {"AreaListActive", [] { AreaListActive = 3; }},
        {"AreaListLast", [] { AreaListLast = 4; }},
        // The display is rebuilt from the list as a load reads it.
        {"ObjectiveList",
         [] {
             zorl::AddObjective("Find the scouts", {zorl::ObjectiveType::Optional, zorl::ObjectiveStruck, "scouts"});
             zorl::RebuildObjectivesDisplay();
         }},
        {"ObjectivesDisplay",
         [] {
             zorl::AddObjective("Hold out", {zorl::ObjectiveType::Main, zorl::ObjectiveOld, "hold"});
             zorl::RebuildObjectivesDisplay();
         }},
        {"DelayedEventList",
         [] {
             sim::AddDelayedEvent(120, 13, nullptr, {50, 40, 30}, 2, 1, 6, -1, -1);
         }},
        {"PathSearchBudget", [] { sim::PathSearchBudget = 7; }},
        {"WorldPassStart", [] { sim::WorldPassStart = 33; }},
        {"ViewOrigin", [] { world::ViewOrigin.x = 36, world::ViewOrigin.y = 16; }},
        {"ExclamationsOff", [] { engine::ExclamationsOff = true; }},
        {"VideoExclamations", [] { engine::VideoExclamations = true; }},
        {"StatsHistory",
         [] {
             // A load makes only the lists that get samples.
             world::StatsHistory[4] = std::make_unique<world::StatsList>();
             world::StatsHistory[4]->emplace_back().cans = 300;
             world::AddStatsEvent(world::StatsEventKind::LostHuman, 4, 2);
             world::StatsHistory[4]->emplace_back().cans = 300;
         }},
        // The objects want a map with hexes inside its border.
        // A crate draws its drawing offset again when it is made, so a soldier carries the change.
        {"Objects",
         [this] {
             MakeUnitsMap();
             world::tmapobject* soldier = NewSoldierAt(InnerHex(1, 2));
             ASSERT_NE(soldier, nullptr) << world::LastPlacementError;
             soldier->poolNumber = 2, soldier->drawX = 5, soldier->sideMark[3] = 7, soldier->activityParam1 = 9;
         }},
        {"OrderQueues",
         [this] {
             MakeUnitsMap();
             world::tmapobject* soldier = NewSoldierAt(InnerHex(1, 2));
             ASSERT_NE(soldier, nullptr) << world::LastPlacementError;
             world::OrderNode* order = world::AddOrder(*soldier, true);
             order->letter = 'M', order->x = 2, order->y = 1, order->target = soldier;
         }},
        {"EnvElements",
         [] {
             world::tenvcreate r;
             r.x = 2, r.y = 1, r.set = 1, r.variant = 2, r.variantCheck = 2;
             ASSERT_TRUE(world::CanCreateEnvironment(r)) << world::LastPlacementError;
             ASSERT_NE(world::NewEnvironmentElement(r), nullptr);
         }},
        {"Corpses",
         [] {
             world::CorpseDescription d;
             d.side = 2, d.nation = 1, d.humanClass = 3, d.x = 1, d.y = 1, d.dir = 4, d.moveDir = 6;
             d.headCode = "h3", d.corpseLook = 12, d.age = 40;
             // A corpse draws its picture variant again as it is read: the file carries the seed it drew from.
             const uint32_t seed = core::RandomStreamSeed(19);
             world::NewCorpse(d);
             core::SetRandomStreamSeed(19, seed);
         }},
        {"MakeWayRequests",
         [this] {
             MakeUnitsMap();
             world::tmapobject* owner = NewSoldierAt(InnerHex(1, 2));
             world::tmapobject* follower = NewSoldierAt(InnerHex(3, 3));
             ASSERT_TRUE(owner != nullptr && follower != nullptr) << world::LastPlacementError;
             world::tmakeway* request = world::NewMakeWayRequest(*owner);
             world::SetMakeWayPointCount(*request, 2);
             world::SetMakeWayPoint(*request, 0, owner->x, owner->y);
             world::SetMakeWayPoint(*request, 1, owner->x + 1, owner->y);
             request->users = 1;
             follower->serveFor = request;
         }},
    };
    std::set<std::string_view> known;
    for (std::span<const core::StateCell> table : FileCellTables()) {
        for (const core::StateCell& cell : table) known.insert(cell.name);
    }
    for (const GsWriterSection& section : GsWriterSections()) {
        for (std::string_view name : section.cells) {
            for (GsMode form : {GsMode::Text, GsMode::Binary}) {
                SCOPED_TRACE(std::string(name) + ", " + WrittenFormName(form));
                EXPECT_TRUE(known.contains(name)) << "no table holds the cell";
                auto change = changes.find(name);
                ASSERT_NE(change, changes.end()) << "the cell has no change in this test";
                ForgetEverything();
                MakeMap({"11 22 31", "02 13 24"});
                const uint64_t fresh = EveryCellHash();
                change->second();
                const uint64_t changed = PreparedCellHash();
                EXPECT_NE(changed, fresh);
                WriteGameState("", MapFileName(form), form);
                ForgetEverything();
                Load(MapFileName(form), form);
                EXPECT_EQ(PreparedCellHash(), changed);
            }
        }
    }
}

}  // namespace
}  // namespace flow
