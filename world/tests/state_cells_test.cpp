// The world's tables of game state: every hashed cell is seen by the state hash, the cells one machine keeps for
// itself are not, and the reset brings the hash back to that of a fresh start.
#include "world/state_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>

#include "core/random_streams.h"
#include "platform/file_io.h"
#include "tests/fixtures/world_state.h"
#include "world/character_names.h"
#include "world/common_hints.h"
#include "world/face_galleries.h"
#include "world/game_state.h"
#include "world/hex_debug_values.h"
#include "world/imagined_properties.h"
#include "world/make_way_requests.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/movement_tables.h"
#include "world/object_hash_fields.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rate_table.h"
#include "world/rules_biographies.h"
#include "world/rules_buildings.h"
#include "world/rules_display_names.h"
#include "world/rules_effects.h"
#include "world/rules_environments.h"
#include "world/rules_grass.h"
#include "world/rules_grounds.h"
#include "world/rules_loader.h"
#include "world/rules_micrologic.h"
#include "world/rules_nations.h"
#include "world/rules_objects.h"
#include "world/rules_people.h"
#include "world/rules_shapes.h"
#include "world/rules_sides.h"
#include "world/rules_technologies.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/seeing_places.h"
#include "world/side_contacts.h"
#include "world/side_options.h"
#include "world/side_summary.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/ticking_object.h"
#include "world/vision_tables.h"

namespace world {
namespace {

// The state and rules tables are globals shared by all tests of the program, so the fixture puts
// the rules back both before and after each test. A test that failed half way, or one that loaded
// rules, then leaves nothing behind for the next.
class StateCellsTest : public fixtures::WorldTest {
protected:
    void SetUp() override {
        // The base fixture goes first and the rules after it; TearDown runs the other way round
        // and leaves the base for last.
        WorldTest::SetUp();
        ResetGameRules();
    }
    void TearDown() override {
        // BuildBattlefield and the map grid test seed the shared random streams with 5 and 9.
        // Without this reset the seed would carry over into tests of other fixtures.
        core::ResetRandomStreams();
        ResetGameRules();
        WorldTest::TearDown();
    }
};

// The state hash covers the world's cells and, through a digest, the rules. The first test changes
// cells of both tables, so resetting only one of them would leave the other's change in the hash.
void ResetAll() {
    ResetWorldState();
    ResetGameRules();
}

// One change per cell; cells whose fields are taken apart one by one change a field deep inside.
const std::map<std::string, std::function<void()>>& CellChanges() {
    // The keys are the names under which the cells are registered, and a new cell needs an entry
    // spelt the same way. A change to a hashed cell must differ from the value after a reset, or
    // the test fails. Many entries write at the far end of a table, such as side 8 of the sides 0
    // to 8, so that a hash stopping short of the end shows. The lambdas look up the globals when
    // called, so one static map serves all calls.
    static const std::map<std::string, std::function<void()>> changes{
        {"Objects", [] { NewNumberedRecord<tclovek>(3); }},
        {"Corpses", [] { PushCorpse(std::make_unique<tcorpse>()); }},
        {"EnvElements",
         [] {
             auto element = std::make_unique<tenvelement>();
             AppendEnvElement(element);
         }},
        {"BattleFlagTable", [] { BattleFlagTable[32].params[5] = 1; }},
        {"BattleFlagCount", [] { BattleFlagCount = 1; }},
        {"LastBattleFlagId", [] { LastBattleFlagId = 1; }},
        {"GameStateLoading", [] { GameStateLoading = true; }},
        {"PreviewPlacement", [] { PreviewPlacement = true; }},
        {"CreatingObject", [] { CreatingObject = true; }},
        {"LastPlacementError", [] { LastPlacementError = "no room"; }},
        {"ObjectsChanged", [] { ObjectsChanged = true; }},
        {"MapGrid", [] { CreateMapGrid(3, 3); }},
        {"FootSpeed", [] { FootSpeed[0][0][0] = 1; }},
        {"VehicleSpeed", [] { VehicleSpeed[1][4] = 1; }},
        {"LastHexDebugMode", [] { LastHexDebugMode = 18; }},
        {"ViewOrigin", [] { ViewOrigin.x = 40; }},
        {"AltViewFlag", [] { AltViewFlag = true; }},
        {"SideAttitudes", [] { SideAttitudes[8][7] = Attitude::Friend; }},
        {"AlliedVictory", [] { AlliedVictory[8] = 0; }},
        {"SideTeam", [] { SideTeam[8] = 1; }},
        {"PlayerSide", [] { PlayerSide = 3; }},
        {"SideActive", [] { SideActive[2] = 1; }},
        {"SideTechState", [] { SideTechState[72][8].progress = 1; }},
        {"AlduriumDetectionSwitch", [] { AlduriumDetectionSwitch[3] = 1; }},
        {"RestrictTable", [] { RestrictTable[40][8] = 0; }},
        {"ArtifactResearch", [] { ArtifactResearch[8] = 1; }},
        {"ArtifactUse", [] { ArtifactUse[8][15][1] = 1; }},
        {"MainSelectedObject", [] { MainSelectedObject = IconPrototypes.human; }},
        {"SingleSelectedObject", [] { SingleSelectedObject = IconPrototypes.human; }},
        {"InfoRefreshPending", [] { InfoRefreshPending = true; }},
        {"InfoFullRefreshPending", [] { InfoFullRefreshPending = true; }},
        {"CurrentCampaign", [] { CurrentCampaign = 2; }},
        {"CurrentMission", [] { CurrentMission = 5; }},
        {"StandaloneMission", [] { StandaloneMission = true; }},
        {"GameOptions", [] { GameOptions[4] = 1; }},
        {"MissionScriptSources", [] { MissionScriptSources.push_back("#main"); }},
        {"IconPrototypes", [] { IconPrototypes.vehicle->fuel = 9; }},
        {"ImaginedObjects", [] { ImagineObjectProperties(nullptr, IconPrototypes.human.get(), 1); }},
        {"RevealAll", [] { RevealAll = 2; }},
        {"SeeingPlaceList", [] { NewSeeingPlace(3, 4, 5, 6, 7); }},
        {"SightDistanceTable", [] { SightDistanceTable[100][101] = 1; }},
        {"RateTable", [] { RateTable[2][-10] = 0.5; }},
        {"RingAngleFirst", [] { RingAngleFirst[100][5][100] = 1; }},
        {"RingAngleLast", [] { RingAngleLast[100][5][100] = 1; }},
        {"RingOffset",
         [] {
             RingOffset[100][119] = {1, 1};
         }},
        {"MapMarkerList", [] { MapMarkerList.entries[200].visible[8] = 1; }},
        {"AreaList", [] { NewArea("north", 0, false, ' ', 0, 0, 1, 1); }},
        {"AreaByShortcut", [] { AreaByShortcut['9'] = 1; }},
        {"SideContactTable", [] { SideContactTable.InBattle[7][8] = true; }},
        {"BaseList", [] { PoolList.push_back(std::make_unique<ResourcePool>()); }},
        {"MultiBaseMode", [] { MultiBaseMode = false; }},
        {"PoolPerBase", [] { PoolPerBase = false; }},
        {"BaseRecountActive", [] { BaseRecountActive = true; }},
        {"MultiplayerGame", [] { MultiplayerGame = true; }},
        {"PlayerTable", [] { PlayerTable.players[7].name = "Ann"; }},
        {"SidePlayerTable", [] { SidePlayerTable[8] = 0; }},
        {"OrderQueues", [] { AddOrder(*NewNumberedRecord<tcrate>(OffTableNumber), true)->repeat = true; }},
        {"MultiplayerSetup", [] { MultiplayerSetup.teamSides[8].push_back(8); }},
        {"WorldFrozen", [] { WorldFrozen = true; }},
        {"GameSpeedIndex", [] { GameSpeedIndex = 7; }},
        {"HostileOnAttack", [] { HostileOnAttack = true; }},
        {"GodMode", [] { GodMode = true; }},
        {"Armageddon", [] { Armageddon = true; }},
        {"MakeWayRequests", [] { NewMakeWayRequest(*NewNumberedRecord<tcrate>(OffTableNumber))->users = 1; }},
        {"SideHoldMode", [] { SideHoldMode[8] = 1; }},
        {"SideWoundedRetreat", [] { SideWoundedRetreat[8] = 1; }},
        {"SideNonSoldierRetreat", [] { SideNonSoldierRetreat[8] = 1; }},
        {"SideVehicleRetreat", [] { SideVehicleRetreat[8] = 1; }},
        {"TickingObjectId", [] { TickingObjectId = 12; }},
        {"DeferredRemovalId", [] { DeferredRemovalId = 12; }},
        {"SideSummary", [] { SideSummary[8].doubleLasers[50] = IconPrototypes.human; }},
        {"SideSummaryAnyLaser", [] { SideSummaryAnyLaser = true; }},
        {"CurrentTick", [] { CurrentTick = 350; }},
        {"GameRunning", [] { GameRunning = true; }},
        {"ViewingSide", [] { ViewingSide = 3; }},
        {"PickedArtifact", [] { PickedArtifact = 15; }},
        {"StatsHistory",
         [] {
             // The order matters. After a reset the nine lists do not exist, so they are made
             // first. Side 8 then needs an open sample, because AddStatsEvent drops an event for a
             // side that has none.
             ClearStatsHistory();
             StatsHistory[8]->emplace_back();
             AddStatsEvent(9, 8, 3);
         }},
        {"MessageLog", [] { AddLogMessage(nullptr, u"hello", 0, 0, 1, 2); }},
        {"SkillLevelUpFlags", [] { SkillLevelUpFlags[4] = true; }},
        {"GalleryCache",
         [] {
             GalleryCache.push_back({"heroes", {}});
         }},
        {"CommonHintsShown", [] { CommonHintsShown = 16; }},
        {"WeaponHintsShown", [] { WeaponHintsShown[15] = 1; }},
        {"HintTexts", [] { HintTexts = std::make_unique<core::TUnicodeStringList>(); }},

        {"DefObjects", [] { DefObjects.randomLabel = "RANDOM"; }},
        {"DefSides", [] { DefSides.side[8].defaultNation = 2; }},
        {"DefGrounds", [] { DefGrounds.ground[20].spare = 1; }},
        {"DefGrass", [] { DefGrass.type[10].trampled[0] = "t"; }},
        {"DefNations", [] { DefNations.nation[1].symbol = "A"; }},
        {"DefHuman", [] { DefHuman.humanClass[1].soundCycles = true; }},
        {"DefBuildings", [] { DefBuildings.effect[300].name = "smoke"; }},
        {"DefVehicles", [] { DefVehicles.weapon[1].selY = 4; }},
        {"DefEnvironments", [] { EnvironmentCount = 1; }},
        {"MicroLogicParams", [] { MicroLogicParams.nervousIncr = 1; }},
        {"DefTechnologies", [] { DefinedTechnologyCount = 1; }},
        {"Upgrades", [] { Upgrades[1].los = true; }},
        {"ShapeDefinitions",
         [] {
             ShapeDefinitions[1].entries.push_back({1, 0});
         }},
        {"NameDatabase", [] { NameDatabase.lists[1][1][1].push_back(4); }},
        {"DefExplosions", [] { DefExplosions[1].type[0] = true; }},
        {"Exclamations", [] { Exclamations[1].items[2][0].link = 1; }},
        {"VoiceItems", [] { VoiceItems[1].name = "v"; }},
        {"DefMusic", [] { MusicCategoryCount[1][1] = 1; }},
        {"DisplayNames", [] { VehicleNames[4][100] = u"Hog"; }},
        {"BNamesTexts", [] { BNamesTexts.Add(u"depot"); }},
        {"CharNameTexts", [] { CharNameTexts.Add(u"jsmith"); }},
        {"MultiDescTexts", [] { MultiDescTexts.Add(u"map"); }},
    };
    return changes;
}

TEST_F(StateCellsTest, EveryHashedCellChangesTheHashAndTheResetBringsBackTheFreshHash) {
    const uint64_t fresh = fixtures::WorldStateHash();
    std::set<std::string> names;
    // Both tables go through one loop and one set of names, so a name used in the world table and
    // again in the rules table counts as a duplicate too.
    for (std::span<const core::StateCell> table : {WorldStateCells(), RulesStateCells()}) {
        for (const core::StateCell& cell : table) {
            const std::string name(cell.name);
            SCOPED_TRACE(name);
            EXPECT_TRUE(names.insert(name).second) << "registered twice";
            const auto change = CellChanges().find(name);
            // This must be an assertion that ends the test, not an expectation: the next step
            // calls through the iterator, which would be the map's end.
            ASSERT_NE(change, CellChanges().end()) << "a registered cell without a change in this test";
            change->second();
            TakeRulesDigest();  // nothing writes the rules during play: a change outside a load takes it again
            // A cell that is not hashed must be changed as well. The equality then proves that the
            // change stays out of the hash, which an untouched cell would not show.
            if (cell.hashed) {
                EXPECT_NE(fixtures::WorldStateHash(), fresh);
            } else {
                EXPECT_EQ(fixtures::WorldStateHash(), fresh);
            }
            ResetAll();
            // The reset keeps a digest of the fresh rules, taken once: it must be what the reset tables give.
            EXPECT_EQ(fixtures::WorldStateHash(), fresh);
            // The comparison above used the digest kept by the reset. Taking it again reads the
            // rules tables themselves, so a rules cell that the reset forgot shows up only in the
            // second comparison.
            TakeRulesDigest();
            EXPECT_EQ(fixtures::WorldStateHash(), fresh);
        }
    }
    // Each name in the set was found among the changes, so the set can only be equal or smaller.
    // Equal sizes therefore mean that both hold the same names, and a smaller set means that a
    // change has lost its cell.
    EXPECT_EQ(names.size(), CellChanges().size()) << "a change in this test for a cell that is not registered";
}

// Builds a small battlefield: two objects that refer to each other, a building with an occupant, a map.
void BuildBattlefield() {
    core::SeedRandomStreams(5);  // the grid's relief draws from a stream
    // The grid must come after the seeding. With the streams at the same start, each build gets
    // the same relief, and two builds can be compared by hash.
    CreateMapGrid(4, 4);
    // Number 0 asks for the next free number. After a reset the vehicle gets 1 and the driver 2,
    // and the test cases find them by those numbers, so the order of these two lines must stay.
    // The building asks for 7 outright.
    auto* vehicle = NewNumberedRecord<tvehicle>(0);
    auto* driver = NewNumberedRecord<tclovek>(0);
    auto* building = NewNumberedRecord<tbuilding>(7);
    vehicle->driver = driver;
    driver->container = vehicle;
    building->occupants[1] = driver;
    building->occupantCount = 1;
    MapCell(1, 1).occupant = vehicle;
    PoolList.push_back(std::make_unique<ResourcePool>());
    BaseList.push_back(std::make_unique<BaseRecord>());
    BaseList.back()->pool = PoolList.back().get();
    BaseList.back()->depot = building;
    // Two requests are made on the vehicle because the cases need a second one: they write to
    // request->next and make the driver follow it. The driver starts out following the later
    // request, so pointing it at request->next is a real change.
    NewMakeWayRequest(*vehicle);
    driver->serveFor = NewMakeWayRequest(*vehicle);
    // One user is counted, to match the single driver that follows this request.
    driver->serveFor->users = 1;
}

// The hash follows the state, never where the records lie: the same battlefield built twice over records at other
// addresses hashes alike, and each kind's own fields and the references count.
TEST_F(StateCellsTest, TheHashFollowsTheStateNotTheAddresses) {
    NewDetachedRecord<tbuilding>();  // the second build's records land elsewhere
    BuildBattlefield();
    const uint64_t first = fixtures::WorldStateHash();
    ResetAll();
    // Two records of other kinds are made here, where one building came before the first build.
    // That shifts the allocations, so a hash that took in pointer values would be expected to
    // differ between the builds.
    NewDetachedRecord<tvehicle>();
    NewDetachedRecord<tclovek>();
    BuildBattlefield();
    EXPECT_EQ(fixtures::WorldStateHash(), first);

    // The change is a function and not a stored reference, because the battlefield is torn down
    // and built again before each case. ObjectAt and MapCell must look up the new records when the
    // change runs.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a vehicle's own field", [] { As<tvehicle>(ObjectAt(1))->fuel = 5; }},
        {"a human's own field", [] { As<tclovek>(ObjectAt(2))->name = "Bob"; }},
        {"a building's own field", [] { As<tbuilding>(ObjectAt(7))->research[4] = 1; }},
        {"a reference to another object", [] { As<tvehicle>(ObjectAt(1))->driver = nullptr; }},
        {"a hex's occupant", [] { MapCell(1, 1).occupant = ObjectAt(7); }},
        {"a make-way request's path", [] { ObjectAt(1)->request->next->path[100] = 1; }},
        {"the make-way request followed", [] { ObjectAt(2)->serveFor = ObjectAt(1)->request->next; }},
        {"a make-way request given up", [] { FreeMakeWayRequest(ObjectAt(1)->request, false); }},
        {"a base's pool", [] { BaseList.back()->pool = nullptr; }},
        {"a node's height",
         [] {
             // The heights are kept per node, not per hex, so the hex 2, 2 is first turned into
             // the position of its centre node.
             const NodePos centre = HexToNode(2, 2);
             MapNode(centre.nx, centre.ny).height = 9;
         }},
    };
    // Each case starts from a new battlefield, so the changes do not add up. A difference from the
    // first hash can then come only from the one change made, since the unchanged build has just
    // been shown to hash alike.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        BuildBattlefield();
        c.change();
        EXPECT_NE(fixtures::WorldStateHash(), first);
    }

    // What only the drawing or the local panel reads stays out: the ground spots on a hex, a vehicle's smoke puffs, a
    // factory's chosen parts.
    const Case drawing[] = {
        {"a hex's ground spots", [] { MapCell(1, 1).spotCount = 3; }},
        {"a vehicle's smoke",
         [] {
             // Several smoke fields change in one case. That is enough when the hash must stay
             // equal, as any one of them being hashed would already make the case fail.
             tvehicle& v = *As<tvehicle>(ObjectAt(1));
             v.smokeIntensity[1] = 4;
             v.smokeRing[3].kind = 2;
             v.smokeStart = 3;
             v.smokeCount = 1;
         }},
        // The factory panel writes the chosen parts on the machine whose player has the factory selected.
        {"a factory's chosen parts", [] { As<tbuilding>(ObjectAt(7))->userInterface[2] = 4; }},
    };
    for (const Case& c : drawing) {
        SCOPED_TRACE(c.name);
        ResetAll();
        BuildBattlefield();
        c.change();
        EXPECT_EQ(fixtures::WorldStateHash(), first);
    }
}

// Each hashed field of a hex and of a node is seen wherever on the map it lies, the first and the last of a row
// too; the display's fields are not, nor the columns of a row that lie off the map.
TEST_F(StateCellsTest, EveryHashedFieldOfTheMapIsSeenAndNothingOffTheMap) {
    BuildBattlefield();  // rows 0..3; row 3 holds the hexes of columns 2..5
    const uint64_t first = fixtures::WorldStateHash();
    // The row's bounds are read at the moment of the call, because each case builds a new grid.
    // The explicit reference as return type is needed: without it the lambda would return a copy,
    // and the cases would write to that instead of the map.
    const auto firstNode = [](int32_t ny) -> tmapnode& { return MapNode(MapGrid->nodeRowFirst[ny], ny); };
    const auto lastNode = [](int32_t ny) -> tmapnode& { return MapNode(MapGrid->nodeRowLast[ny], ny); };
    // The third member tells which result the case needs: true when the change must alter the
    // hash, false when it must leave it alone.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool seen;
    };
    // Row 3 suits the edges on both sides. Its hexes run from column 2 to 5, so 2 and 5 are its
    // first and last, while 0 and 6 can be written but lie outside the map. The same value 3 in
    // the ground field must count at column 5 and must not count at column 0.
    const Case cases[] = {
        {"borderClass", [] { MapCell(2, 3).borderClass = 2; }, true},
        {"ground", [] { MapCell(2, 3).ground = 3; }, true},
        {"heightLevel", [] { MapCell(2, 3).heightLevel = 1; }, true},
        {"slope", [] { MapCell(2, 3).slope = 9; }, true},
        {"topLevel", [] { MapCell(2, 3).topLevel = 2; }, true},
        {"occupant", [] { MapCell(2, 3).occupant = ObjectAt(7); }, true},
        {"neighbourBits", [] { MapCell(2, 3).neighbourBits = 4; }, true},
        {"vision", [] { MapCell(2, 3).vision[8] = 1; }, true},
        {"lastSeenKind", [] { MapCell(2, 3).lastSeenKind[0] = 1; }, true},
        {"walkFlags", [] { MapCell(2, 3).walkFlags = 10; }, true},
        {"groundValue", [] { MapCell(2, 3).groundValue = 64; }, true},
        {"moveIndex", [] { MapCell(2, 3).moveIndex[6] = 1216; }, true},
        {"explored", [] { MapCell(2, 3).explored = 2; }, true},
        {"areaColour", [] { MapCell(2, 3).areaColour = 5; }, true},
        {"markerIndex", [] { MapCell(2, 3).markerIndex = 1; }, true},
        {"linkCount", [] { MapCell(2, 3).linkCount = 1; }, true},
        {"timeField", [] { MapCell(2, 3).timeField = -3; }, true},
        {"effectCount", [] { MapCell(2, 3).effectCount = 1; }, true},
        {"blocked", [] { MapCell(2, 3).blocked = 1; }, true},
        {"the last hex of a row", [] { MapCell(5, 3).ground = 3; }, true},
        {"the first hex of the map", [] { MapCell(0, 0).blocked = 1; }, true},
        {"a node's height", [&] { firstNode(3).height = 7; }, true},
        {"a node's relief", [&] { firstNode(3).relief = -3; }, true},
        {"a node's cover", [&] { firstNode(3).cover = 0x15; }, true},
        {"a node's growth", [&] { firstNode(3).growth = 1; }, true},
        {"a node's spare bytes", [&] { firstNode(3).spare[2] = 1; }, true},
        {"a node's kind", [&] { firstNode(3).kind = NodeCentre; }, true},
        {"the last node of a row", [&] { lastNode(3).height = 7; }, true},
        {"the last node of the map", [&] { lastNode(MapGrid->lastNodeRow).growth = 1; }, true},

        {"a hex of the row off the map", [] { MapCell(0, 3).ground = 3; }, false},
        {"a hex beyond the row's last", [] { MapCell(6, 3).vision[0] = 1; }, false},
        {"a node of the row off the map", [] { MapNode(MapGrid->nodeRowLast[3] + 1, 3).height = 7; }, false},
        {"spotCount", [] { MapCell(2, 3).spotCount = 1; }, false},
        {"drawBits", [] { MapCell(2, 3).drawBits = 1; }, false},
        {"fog", [] { MapCell(2, 3).fog = 1; }, false},
        {"fogObject", [] { MapCell(2, 3).fogObject = 1; }, false},
        {"debugValue", [] { MapCell(2, 3).debugValue = 1; }, false},
        {"sectorLink1", [] { MapCell(2, 3).sectorLink1 = 1; }, false},
        {"sectorLink2", [] { MapCell(2, 3).sectorLink2 = 1; }, false},
        {"sectorFlag", [] { MapCell(2, 3).sectorFlag = 1; }, false},
        {"a node's shade", [&] { firstNode(3).shade = 2; }, false},
        {"a node's flags", [&] { firstNode(3).flags = 1; }, false},
        {"a node's light sum", [&] { firstNode(3).lightSum = 5; }, false},
        {"a node's sector byte", [&] { firstNode(3).sectorByte = 1; }, false},
        {"a node's remembered look",
         [&] {
             tmapnode& n = firstNode(3);
             n.rememberedCover = 1, n.rememberedGrowth = 1, n.rememberedFlags = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAll();
        BuildBattlefield();
        c.change();
        // Whether the hash differs is compared with what the case expects, so this one line checks
        // both the fields that must be seen and those that must not.
        EXPECT_EQ(fixtures::WorldStateHash() != first, c.seen);
    }
}

// The grid's cell, written a batch of records at a time, is the stream of its fields and of each row's part on the
// map record by record: a map wider than a batch of the hasher's buffer, every byte of every record drawn.
TEST_F(StateCellsTest, TheMapGridHashesAsItsRowsOnTheMapRecordByRecord) {
    core::SeedRandomStreams(9);
    CreateMapGrid(120, 60);
    uint32_t draw = 12345;
    // A small generator of its own makes the bytes repeat from run to run without drawing on the
    // game's streams. The unsigned product wraps at 32 bits, and bits 16 to 23 are returned. From
    // 12345 the first state is 3554416254; shifted by 16 that is 54236, whose low byte is 220.
    const auto next = [&draw] { return static_cast<uint8_t>((draw = draw * 1103515245u + 12345u) >> 16); };
    // Overwriting raw bytes also fills any padding and the display's fields, so a batch that
    // copied too much would give another stream. It is used for nodes only. A hex refers to an
    // object through its occupant, and random bytes there would not be a valid reference.
    const auto scramble = [&next](auto& record) {
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof record; ++i) bytes[i] = next();
    };
    world::ForEachNode(*MapGrid, [&](int32_t nx, int32_t ny) { scramble(MapNode(nx, ny)); });
    world::ForEachHex(*MapGrid, [&](int32_t x, int32_t y) {
        tmapcell& c = MapCell(x, y);
        // The remainders keep the indices inside the arrays. The factor 70000 carries values past
        // 16 bits, up to 17850000, so that upper bytes count too. The factor 300 can pass the
        // signed 16-bit range, and the cast wraps it: 255 times 300 is 76500, stored as 10964.
        c.vision[static_cast<size_t>(next()) % SideCount] = next() * 70000;
        c.moveIndex[static_cast<size_t>(next()) % 7] = static_cast<int16_t>(next() * 300);
        c.lastSeenKind[static_cast<size_t>(next()) % SideCount] = next();
        c.ground = next(), c.slope = next(), c.explored = next(), c.timeField = static_cast<int16_t>(next() - 128);
    });
    // One hex gets an occupant, so that a reference to an object goes through the batched writing
    // as well.
    MapCell(5, 7).occupant = NewNumberedRecord<tcrate>(12);

    core::StateHasher batched;
    for (const core::StateCell& cell : WorldStateCells()) {
        if (cell.name == "MapGrid") cell.hash(batched);
    }
    const tmapgrid& g = *MapGrid;
    core::StateHasher one;
    // This spells out the expected stream by hand. The hash depends on the order and width of what
    // is added, so a field added to the grid's cell, or moved in it, has to be changed here in the
    // same way.
    one.Add(true, g.rowFirstColumn, g.rowLastColumn, g.firstRow, g.lastRow, g.nodeRowFirst, g.nodeRowLast,
            g.firstNodeRow, g.lastNodeRow, g.nodeColumnFirstRow, g.nodeColumnLastRow, g.firstNodeColumn,
            g.lastNodeColumn, g.pixelBounds, g.scrollBounds);
    for (int32_t ny = 0; ny < NodeRowCount; ++ny) {
        one.Add(g.nodeRows[ny] != nullptr);
        if (g.nodeRows[ny] == nullptr) continue;
        // A row's last node may lie before its first, and the count is held at 0 before the cast.
        // Otherwise a count of -1 would enter the stream as 4294967295, although the loop below
        // adds no node.
        one.Add(static_cast<uint32_t>(std::max(0, g.nodeRowLast[ny] - g.nodeRowFirst[ny] + 1)));
        for (int32_t nx = g.nodeRowFirst[ny]; nx <= g.nodeRowLast[ny]; ++nx) HashState(one, g.Node(nx, ny));
    }
    for (int32_t y = 0; y < MaxMapRows; ++y) {
        one.Add(g.hexRows[y] != nullptr);
        if (g.hexRows[y] == nullptr) continue;
        // Both ends belong to the row, hence the 1: columns 2 to 5 give 4 hexes.
        one.Add(static_cast<uint32_t>(g.rowLastColumn[y] - g.rowFirstColumn[y] + 1));
        for (int32_t x = g.rowFirstColumn[y]; x <= g.rowLastColumn[y]; ++x) HashState(one, g.Cell(x, y));
    }
    // This guards the test itself. If the stream fitted into the hasher's buffer, the equality
    // below would say nothing about batches that cross its end.
    EXPECT_GT(one.ByteCount(), 3 * core::StateHasher::BufferSize);
    // The lengths are compared apart from the values, so a failure tells missing or extra bytes
    // from bytes that are merely wrong.
    EXPECT_EQ(batched.ByteCount(), one.ByteCount());
    EXPECT_EQ(batched.Value(), one.Value());
}

// The hash of one cell of the world table.
core::StateHasher& HashCell(core::StateHasher& h, std::string_view name) {
    // An unknown name adds nothing and raises no error. The caller notices it by comparing the
    // byte count with that of a stream known to be long.
    for (const core::StateCell& cell : WorldStateCells()) {
        if (cell.name == name) cell.hash(h);
    }
    return h;
}

// Gives every field its own value: scalars (and each element of a fixed array) the next of a count, bools true,
// texts, shapes and laser links some content, each reference an object of its own.
struct FieldScrambler {
    // The count starts at 1 and is shared by all fields of a scrambler, so two scalars do not draw
    // the same number.
    uint32_t next = 1;

    template <class T>
    void Set(T& field) {
        // The test for bool must come before the one for arithmetic types, which bool would pass
        // too. A type matched by no branch ends in the last one and must be iterable there; its
        // elements go through Set again, which also handles nested arrays.
        if constexpr (std::is_same_v<T, bool>) {
            field = true;
        } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            // The factor 37 spreads the count, and the cast keeps the low bits. The seventh number
            // gives 259, which a one-byte field stores as 3. As 37 is odd, 256 counts in a row
            // give 256 different bytes.
            field = static_cast<T>(next++ * 37);
        } else if constexpr (std::is_same_v<T, ShortText<IdentLength>>) {
            field = "tower-" + std::to_string(next++);
        } else if constexpr (std::is_same_v<T, tshape>) {
            // Braced lists are evaluated from left to right, so the result is fixed. With the
            // count at 4 the entries become 4, -3 and 7, -5, and the count moves on to 6.
            field.entries = {{static_cast<int16_t>(next++), -3}, {7, static_cast<int16_t>(-next++)}};
        } else if constexpr (std::is_same_v<T, IndexedArray<LaserLink, 1, 4>>) {
            for (LaserLink& link : field) link.partner = static_cast<int32_t>(next++);
            // Only the third of the four links gets a path, so links with and without path entries
            // both go into the comparison.
            field[3].path.entries = {{1, 2}};
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
            field = NewNumberedRecord<tcrate>(0);
        } else {
            for (auto& element : field) Set(element);
        }
    }
};

// The object records go into the hash as a few wide copies of the fields that lie side by side: the same stream as
// their fields one by one, with every field set to a value of its own (a copy that took a neighbour's bytes, or
// padding, shows).
TEST_F(StateCellsTest, AnObjectsCommonPartHashesAsItsFieldsOneByOne) {
    auto* crate = NewNumberedRecord<tcrate>(5);
    FieldScrambler scrambler;
    // The fold over the comma operator calls Set on the fields in the order CommonHashedFields
    // passes them, so the values are the same in each run.
    CommonHashedFields(*crate, [&scrambler](auto&... fields) { (scrambler.Set(fields), ...); });
    // The number is set back to 5, so that the record again agrees with its place in the object
    // table.
    crate->id = 5;
    ASSERT_NE(crate->displayNumber, 0) << "every field set";

    core::StateHasher fast;
    HashState(fast, *crate);
    core::StateHasher one;
    HashObjectFieldByField(one, *crate);
    EXPECT_EQ(fast.ByteCount(), one.ByteCount());
    EXPECT_EQ(fast.Value(), one.Value());

    // A crate's drawing offset is left out in both forms, and only those two bytes.
    crate->kind = ObjectKind::Crate;
    // The scrambler gave the kind an arbitrary value. Now that the record is marked as a crate,
    // the special rule for a crate's offset applies, and both forms are compared again under it.
    core::StateHasher fastCrate;
    HashState(fastCrate, *crate);
    core::StateHasher oneCrate;
    HashObjectFieldByField(oneCrate, *crate);
    EXPECT_EQ(fastCrate.Value(), oneCrate.Value());
    // Both offset bytes move by one, wrapping from 127 to -128 if need be, and the hash must stay
    // the same. The change to idleTicks further down must show, which proves that the gap left for
    // the offset does not swallow that field.
    crate->scatterX = static_cast<int8_t>(crate->scatterX + 1);
    crate->scatterY = static_cast<int8_t>(crate->scatterY + 1);
    core::StateHasher moved;
    HashState(moved, *crate);
    EXPECT_EQ(moved.Value(), fastCrate.Value());
    crate->idleTicks = static_cast<decltype(crate->idleTicks)>(crate->idleTicks + 1);
    core::StateHasher neighbour;
    HashState(neighbour, *crate);
    EXPECT_NE(neighbour.Value(), fastCrate.Value());
}

// The statistics' samples go in as blocks: the same stream as the history field by field, with lists missing,
// empty and long, and samples with and without events.
TEST_F(StateCellsTest, TheStatsHistoryHashesAsItsFieldsOneByOne) {
    ClearStatsHistory();
    // Clearing has made all nine lists, so one is taken away again to have a missing list beside
    // the empty ones and the filled ones.
    StatsHistory[2] = nullptr;
    for (int32_t n = 0; n < 900; ++n) {
        StatsSample& sample = StatsHistory[1]->emplace_back();
        sample.humans = static_cast<int16_t>(n), sample.oil = static_cast<int16_t>(-n), sample.aldurium = 3;
        // Of the 900 samples, 129 get an event here. The next line replaces the list of 43 of them
        // with an empty one, as each multiple of 21 is also one of 7. That leaves 86 samples with
        // an event, 43 with an empty list and 771 without a list. The event keeps the low 8 bits
        // of its value, so 301 is stored as 45.
        if (n % 7 == 0) AddStatsEvent(n % 12, 1, n);
        if (n % 21 == 0) sample.events = std::make_unique<std::vector<StatsEvent>>();
    }
    // The last side has a short list, so the stream also holds a block of a single sample after
    // the long one.
    StatsHistory[8]->emplace_back().cans = -1;
    AddStatsEvent(3, 8, 300);
    core::StateHasher blocks;
    HashCell(blocks, "StatsHistory");
    core::StateHasher one;
    one.Add(StatsHistory);
    // The stream must be longer than two buffers, or the blocks would not be tried across a
    // buffer's end.
    EXPECT_GT(one.ByteCount(), 2 * core::StateHasher::BufferSize);
    EXPECT_EQ(blocks.ByteCount(), one.ByteCount());
    EXPECT_EQ(blocks.Value(), one.Value());
}

// The rules digest follows the rules loaded and comes back to the fresh one with their reset.
TEST_F(StateCellsTest, TheRulesDigestFollowsTheRulesLoadedAndTheirReset) {
    const uint64_t fresh = RulesDigest();
    LoadRulesText(platform::ReadFileBytes(std::string(TREV_GAMEINIT_DIR) + "/micrologic.txt"));
    const uint64_t loaded = RulesDigest();
    EXPECT_NE(loaded, fresh);
    // The table is changed directly, without a load. The digest must stay at the loaded value,
    // which shows that RulesDigest returns what was stored. The reset that follows has to undo
    // both this change and the load.
    MicroLogicParams.nervousIncr += 1;
    EXPECT_EQ(RulesDigest(), loaded) << "taken on load, not on every call";
    ResetGameRules();
    EXPECT_EQ(RulesDigest(), fresh);
}

}  // namespace
}  // namespace world
