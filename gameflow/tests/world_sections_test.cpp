// The world sections of a game-state file: bases and pools, technologies, restrictions and attitudes, map markers and
// battle flags, areas and seeing places. Hand-made files show what the readers make of each item and what they
// refuse; whole files carry changed tables through both forms and back; damaged files fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state_table.h"
#include "core/text_sources.h"
#include "gameflow/area_sections.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "world/bases.h"
#include "world/battle_flags.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/seeing_places.h"
#include "world/state_cells.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;
using world::MapCell;

// Tests that loop over this load or write the same content once in each form, so a rule that holds
// only in the text reader or only in the binary one shows up under the name SectionFormName adds
// to the trace.
constexpr GsMode SectionForms[] = {GsMode::Text, GsMode::Binary};

const char* SectionFormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

// A 3 x 2 map (row 0 holds columns 0..2, row 1 columns 1..3), then the sections given.
GameStateBuilder MapThen(const std::function<void(GameStateBuilder&)>& sections) {
    GameStateBuilder b;
    // The size comes first because the sections after it name cells, and those are checked against
    // this map. With row 1 shifted by one column, (3, 1) is on the map while (3, 0) is not, which
    // the cases below rely on.
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({3, 2}).Line().Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    sections(b);
    return b;
}

// Every cell of the world's and the game flow's tables.
uint64_t WorldAndFlowHash() {
    // The cell's name goes into the hash even when the cell has no hash function. A change in the
    // value of such a cell is therefore not noticed here, and a test that needs it must compare
    // something else as well.
    core::StateHasher h;
    for (std::span<const core::StateCell> table : {world::WorldStateCells(), FlowStateCells()}) {
        for (const core::StateCell& cell : table) {
            h.Add(cell.name);
            if (cell.hash != nullptr) cell.hash(h);
        }
    }
    return h.Value();
}

// The round trip tests use these helpers in a fixed order: forget, fill, write, forget again,
// load, then compare. The second forgetting matters, since a value left over from the filling
// would otherwise hide that the load dropped it.
class WorldSectionsTest : public fixtures::GameStateTest {
protected:
    // What a load starts from: a fresh world and the depot (which the object section of a whole file brings back).
    void ForgetAllButTheDepot() {
        // Both the world's and the flow's tables are reset because WorldAndFlowHash covers both.
        // The grid and the depot come after the resets, so that they belong to the fresh state and
        // FillWorldSections finds them.
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        world::CreateMapGrid(3, 2);
        MakeDepot();
    }
    // Made as the object section's reader makes it, unplaced, so that a load brings back the same record.
    static world::tbuilding* MakeDepot() {
        // The building needs a type to refer to, so type 1 is defined by hand: nation 1, as in the
        // record below, and a shape of the single hex (0, 0).
        world::BuildingCount = 1;
        world::DefBuildings.building[1].nation = 1;
        world::DefBuildings.building[1].shape.entries = {{0, 0}};
        world::tbuildingcreate b;
        // The number 7 is what the bases refer to, through UNIT 7 in a hand-made file and
        // ObjectAt(7) in FillWorldSections. Change it in all these places together.
        b.id = 7;
        b.side = 2;
        b.nation = 1;
        b.lives = 1000;
        b.buildingType = 1;
        world::tbuilding* depot = world::NewBuildingObject(b);
        // EXPECT and not ASSERT, because the fatal form returns without a value and so cannot be
        // used in a function that returns one.
        EXPECT_NE(depot, nullptr);
        return depot;
    }

    // The tables changed from their resets in a few places, and an entry of every other section.
    static void FillWorldSections() {
        // Needs the 3 x 2 grid and object 7, so ForgetAllButTheDepot has to run first. The entries
        // set here include the ends of the tables, such as technology 72 of side 8, so that a loop
        // in the writer or reader that stops one short changes the hash.
        world::SideTechState[1][0].untouched = 1;
        world::SideTechState[72][8] = world::TechState{0, 0, 1, 0};
        world::SideTechState[30][4].progress = 1234;
        world::SideTechState[31][0].progress = 1;
        world::ArtifactResearch[6] = 1;
        // Rows 0 and 40 are the first and the last that the RESTRICTS reader accepts; 41 and -1
        // are refused in the table of bad numbers below.
        world::RestrictTable[0][0] = 0;
        world::RestrictTable[40][5] = 0;
        // The first index is the side, 0 to 8, and the second the entry, 1 to 15. The values
        // include a negative one and one above 255, so storing them in an unsigned byte would lose
        // them.
        world::ArtifactUse[0][1] = {5, 0};
        world::ArtifactUse[8][15] = {-7, 300};
        // Attitudes are set in one direction only: [1][2] is set here but [2][1] is left as the
        // reset made it.
        world::SideAttitudes[1][2] = world::Attitude::Friend;
        world::SideAttitudes[8][0] = world::Attitude::Enemy;
        world::AlliedVictory[3] = 0;

        // Entries count from 1, so a count of 3 means entries[1] to entries[3]. The three cells
        // lie on the map: (2, 0) in row 0, (1, 1) and (3, 1) in row 1.
        world::MapMarkerList.count = 3;
        world::MapMarkerList.entries[1] = {2, 0, world::MarkerKind::LaidMine, {}, 41};
        world::MapMarkerList.entries[2] = {1, 1, world::MarkerKind::OwnCharge, {}, 42};
        world::MapMarkerList.entries[3] = {3, 1, world::MarkerKind::OilSource, {}, 0};
        world::MapMarkerList.entries[1].visible[0] = 1;
        world::MapMarkerList.entries[3].visible[8] = 1;
        // The reader writes each marker's number into its cell, so a state made by hand must do
        // the same to match the loaded one. The number fits the byte because a file may hold at
        // most 200 markers.
        for (int32_t i = 1; i <= 3; ++i) {
            const world::MapMarker& m = world::MapMarkerList.entries[i];
            MapCell(m.x, m.y).markerIndex = static_cast<uint8_t>(i);
        }
        world::AddBattleFlag(4, 2, 1);
        world::AddBattleFlag(0, 0, 0);
        world::BattleFlagTable[2].params[5] = -3;
        // Set after the flags are added, so that 9 stands whatever AddBattleFlag leaves there. It
        // is kept apart from the count, which is 2 here.
        world::LastBattleFlagId = 9;
        // Loading a flag also creates its pictures, so the filled state gets them too before it is
        // compared with a loaded one.
        for (int32_t n = 1; n <= 2; ++n) world::CreateBattleFlagPics(n);

        // A file without PARAMS turns this flag on, so the value false comes back only if the
        // writer puts it into the file.
        world::PoolPerBase = false;
        for (int32_t n = 1; n <= 2; ++n) world::PoolList.push_back(std::make_unique<world::ResourcePool>());
        // Both bases below share this pool, while the second pool has no base at all: a reader
        // that made the pools from the bases alone would lose the second one's 8 oil. The aldurite
        // of -2 checks that amounts keep their sign.
        world::PoolList[0]->cans = 30, world::PoolList[0]->aldurite = -2, world::PoolList[0]->side = 2;
        world::PoolList[1]->oil = 8;
        for (int32_t n = 1; n <= 2; ++n) world::BaseList.push_back(std::make_unique<world::BaseRecord>());
        // The base refers to a pool owned by PoolList, so the pools have to be made before the
        // bases and must outlive them.
        world::BaseList[0]->side = 2, world::BaseList[0]->pool = world::PoolList[0].get();
        world::BaseList[0]->depot = world::As<world::tbuilding>(world::ObjectAt(7));
        world::BaseList[1]->side = 2, world::BaseList[1]->pool = world::PoolList[0].get();

        world::AddSeeingPlace(3, 1, 0, 5, 40);
        world::AddSeeingPlace(world::EverySideBit, 2, 1, 3, -1);

        AreaListActive = 2;
        AreaListLast = 1;
        // The name holds a space and the second area's name is empty, two cases where a bare word
        // in the text form would not do. The second area also has width 0 but height 2, no
        // shortcut and no colour.
        world::NewArea("north gate", 0x00ABCDEF, true, '3', 0, 0, 3, 2);
        world::AreaAt(1)->hexes.At(0, 0) = 1;
        world::AreaAt(1)->hexes.At(2, 1) = 1;
        world::AreaAt(1)->shownColour = 4;
        world::NewArea("", 0, false, world::NoAreaShortcut, 1, 1, 0, 2);
        // Bounds and painted cells are derived from the bitmaps and colours, so both steps come
        // after the hexes and shownColour are set. The reader makes them again itself, as the
        // areas test checks.
        for (int32_t n = 1; n <= 2; ++n) world::ComputeAreaBounds(n);
        world::PaintAllAreas();
        // The bases and vision recounted, as the end of a load leaves them.
        world::RecomputeAfterLoad();
    }
};

TEST_F(WorldSectionsTest, BasesTakeTheirPoolsSidesAndDepots) {
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        std::function<void()> check;
    };
    // The items of each case go between BASES and END_OF_BASES, and its check runs after the load.
    // An ASSERT inside a check leaves only that lambda, but it stops the lines after it from
    // indexing a list that is too short.
    const Case cases[] = {
        {"no POOL: each base its own pool",
         [](GameStateBuilder& b) {
             // With no POOL item, BASE 1 brings pool 1 and BASE 2 brings pool 2, and the amounts
             // after a BASE go to its pool. SIDE sets both the base and its pool, and UNIT 7 is
             // the depot made before the load.
             b.Key(kw::BASE).Int(1).Key(kw::CANS).Int(10).Key(kw::OIL).Int(20).Key(kw::ALDURIUM).Int(30);
             b.Key(kw::SIDE).Int(3).Key(kw::UNIT).Int(7);
             b.Key(kw::BASE).Int(2).Key(kw::OIL).Int(5).Key(kw::SIDE).Int(4);
         },
         [] {
             ASSERT_EQ(world::BaseCount(), 2);
             ASSERT_EQ(world::PoolList.size(), 2u);
             EXPECT_EQ(world::PoolOfBase(1), world::PoolList[0].get());
             EXPECT_EQ(world::PoolOfBase(2), world::PoolList[1].get());
             EXPECT_EQ((world::MaterialAmounts{10, 20, 30}),
                       (world::MaterialAmounts{world::PoolList[0]->cans, world::PoolList[0]->oil,
                                               world::PoolList[0]->aldurite}));
             EXPECT_EQ(world::PoolList[1]->oil, 5);
             // Base 2 gives only oil, so its cans must be 0 and not the 10 of the base before it.
             EXPECT_EQ(world::PoolList[1]->cans, 0);
             EXPECT_EQ(world::BaseAt(1)->side, 3);
             EXPECT_EQ(world::PoolList[0]->side, 3);
             EXPECT_EQ(world::PoolList[1]->side, 4);
             EXPECT_EQ(world::BaseAt(1)->depot.get(), world::ObjectAt(7));
             EXPECT_EQ(world::BaseAt(2)->depot.get(), nullptr);
             // Both flags are on in a file without PARAMS.
             EXPECT_TRUE(world::PoolPerBase);
             EXPECT_TRUE(world::MultiBaseMode);
         }},
        {"two bases sharing pool 2",
         [](GameStateBuilder& b) {
             // Pool 2 starts with 50 cans. Base 1 is linked to it by POOL_NUM, so its SIDE 5 and
             // OIL 6 land in pool 2 and not in pool 1, which shares the base's number. Pool 1
             // keeps its 1 can.
             b.Key(kw::POOL).Int(1).Key(kw::CANS).Int(1);
             b.Key(kw::POOL).Int(2).Key(kw::CANS).Int(50);
             b.Key(kw::BASE).Int(1).Key(kw::POOL_NUM).Int(2).Key(kw::SIDE).Int(5).Key(kw::OIL).Int(6);
             b.Key(kw::BASE).Int(2).Key(kw::POOL_NUM).Int(2);
         },
         [] {
             ASSERT_EQ(world::BaseCount(), 2);
             ASSERT_EQ(world::PoolList.size(), 2u);
             EXPECT_EQ(world::PoolOfBase(1), world::PoolList[1].get());
             EXPECT_EQ(world::PoolOfBase(2), world::PoolList[1].get());
             EXPECT_EQ(world::PoolList[1]->side, 5);
             EXPECT_EQ(world::PoolList[1]->cans, 50);
             EXPECT_EQ(world::PoolList[1]->oil, 6);  // the pool of the last base read
             EXPECT_EQ(world::PoolList[0]->cans, 1);
         }},
        {"a depot reference to something that is no building names none",
         [](GameStateBuilder& b) { b.Key(kw::BASE).Int(1).Key(kw::UNIT).Int(8); },
         [] { EXPECT_EQ(world::BaseAt(1)->depot.get(), nullptr); }},
    };
    for (GsMode form : SectionForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + SectionFormName(form));
            // Bases and pools of the case before would spoil the counts, so each case starts from
            // a reset world. The file has no object section, so the objects that UNIT names must
            // already be in the table before the load.
            world::ResetWorldState();
            MakeDepot();
            // Object 8 exists but is a human, so the last case shows that a reference to the wrong
            // kind of object leaves the depot empty and does not refuse the file.
            Put<world::tclovek>(8, 2, 0, 0);
            LoadBuilt(MapThen([&](GameStateBuilder& b) {
                          b.Key(kw::BASES).Line();
                          c.items(b);
                          b.Key(kw::END_OF_BASES).Line();
                      }),
                      form);
            c.check();
        }
    }
}

TEST_F(WorldSectionsTest, TheParamsOfBasesSetBothFlags) {
    GameStateBuilder b = MapThen([](GameStateBuilder& f) {
        // The two flags get different values so that reading them in the wrong order would fail:
        // the first is PoolPerBase, the second MultiBaseMode.
        f.Key(kw::BASES).Key(kw::PARAMS).Word("F").Word("T").Key(kw::BASE).Int(1).Key(kw::END_OF_BASES);
    });
    LoadBuilt(b, GsMode::Text);
    EXPECT_FALSE(world::PoolPerBase);
    EXPECT_TRUE(world::MultiBaseMode);
    // Base 1 still gets a pool of its own although PoolPerBase is off and the file has no POOL
    // item.
    EXPECT_EQ(world::PoolList.size(), 1u);
}

TEST_F(WorldSectionsTest, MarkersKeepTheirSignedKindsOwnersAndHexes) {
    world::CreateMapGrid(3, 2);
    // The markers are put in without setting markerIndex in their cells, so the check after the
    // load can pass only if the reader sets it.
    world::MapMarkerList.count = 3;
    world::MapMarkerList.entries[1] = {2, 0, world::MarkerKind::OwnCharge, {}, 12};
    world::MapMarkerList.entries[2] = {1, 1, world::MarkerKind::LaidMine, {}, 13};
    world::MapMarkerList.entries[3] = {3, 1, world::MarkerKind::AlduriumSource, {}, 0};
    world::MapMarkerList.entries[2].visible[4] = 1;
    WriteGameState("", "map.txt", GsMode::Text);
    const std::string text = fixtures::Text(FileBytes("map.txt"));
    // END_OF_SPECS ends in the same letters, but the opening keyword comes earlier in the file and
    // is found first. The slice stops before the closing keyword, so other sections do not affect
    // the comparison.
    const size_t specs = text.find("SPECS\r\n");
    ASSERT_NE(specs, std::string::npos);
    // Kinds are written as signed bytes: 155 becomes 155 - 256 = -101 and 156 becomes -100. Teams
    // 0 to 8 make nine flags a marker, so visible[4] is the fifth. UNITS lists owners 12 and 13
    // only, and the third marker reads back owner 0. FLAG 0 0 closes an empty list of battle
    // flags, its second number being LastBattleFlagId.
    EXPECT_EQ(text.substr(specs, text.find("END_OF_SPECS", specs) - specs),
              "SPECS\r\n"
              "  PARAMS 3 8\r\n"
              "    2 0 -101\r\n"
              "    F F F F F F F F F\r\n"
              "    1 1 -100\r\n"
              "    F F F F T F F F F\r\n"
              "    3 1 2\r\n"
              "    F F F F F F F F F\r\n"
              "  UNITS 2\r\n"
              "    12 13\r\n"
              "  FLAG 0 0\r\n");
    world::ResetWorldState();
    Load("map.txt", GsMode::Text);
    ASSERT_EQ(world::MapMarkerList.count, 3);
    // In memory the kinds are the unsigned bytes again, so -101 and -100 from the file have to
    // come back as 155 and 156.
    const int32_t kinds[] = {155, 156, 2};
    const int16_t owners[] = {12, 13, 0};
    for (int32_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const world::MapMarker& m = world::MapMarkerList.entries[i];
        EXPECT_EQ(m.kind, kinds[i - 1]);
        EXPECT_EQ(m.owner, owners[i - 1]);
        EXPECT_EQ(MapCell(m.x, m.y).markerIndex, i);
    }
    EXPECT_EQ(world::MapMarkerList.entries[2].visible[4], 1);
    EXPECT_EQ(world::MapMarkerList.entries[2].visible[3], 0);
}

TEST_F(WorldSectionsTest, MarkersReadAsManyVisibilityFlagsAsTheFileHasTeams) {
    // Five teams and side 0: six flags, then the next item.
    LoadBuilt(MapThen([](GameStateBuilder& b) {
                  // One marker and five teams. A reader that always took nine flags would run past
                  // the six given into the FLAG item.
                  b.Key(kw::SPECS).Key(kw::PARAMS).Ints({1, 5}).Line();
                  b.Ints({1, 0, 1}).Word("T").Word("F").Word("T").Word("F").Word("F").Word("T").Line();
                  // Number 0 ends the list of battle flags and is followed by LastBattleFlagId.
                  // Reading 3 there shows that the reader stopped exactly after the sixth flag.
                  b.Key(kw::FLAG).Ints({0, 3}).Key(kw::END_OF_SPECS);
              }),
              GsMode::Text);
    ASSERT_EQ(world::MapMarkerList.count, 1);
    const world::MapMarker& m = world::MapMarkerList.entries[1];
    // Teams 6 to 8 have no flag in the file and must stay 0.
    const uint8_t seen[9] = {1, 0, 1, 0, 0, 1, 0, 0, 0};
    for (int32_t t = 0; t <= 8; ++t) EXPECT_EQ(m.visible[t], seen[t]) << "team " << t;
    EXPECT_EQ(MapCell(1, 0).markerIndex, 1);
    EXPECT_EQ(world::LastBattleFlagId, 3);
}

TEST_F(WorldSectionsTest, BattleFlagsFollowEachOtherOnTheFifthParameterLine) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    auto flag = [](GameStateBuilder& b, int32_t n, int32_t side) {
        // There is no line end after the fifth parameter, so the next FLAG keyword follows on the
        // same line. The numbers are x, y, side and flag id, then parameters 1 to 5; flag 2 gets x
        // 2, id 12 and a fifth parameter of 52.
        b.Key(kw::FLAG).Int(n).Line().Ints({n, 1, side, 10 + n}).Line().Ints({1, 2, 3, 4}).Line().Int(50 + n);
    };
    for (GsMode form : SectionForms) {
        SCOPED_TRACE(SectionFormName(form));
        world::ResetWorldState();  // which puts the neutral hooks back
        world::SetWorldHooks(&hooks);
        // Without this the second form would count the calls of the first as well, 12 pictures
        // where 6 are expected.
        hooks.ClearCalls();
        LoadBuilt(MapThen([&](GameStateBuilder& b) {
                      b.Key(kw::SPECS).Line().Key(kw::PARAMS).Ints({0, 8}).Line();
                      flag(b, 1, 3);
                      flag(b, 2, 0);
                      flag(b, 3, 8);
                      b.Key(kw::FLAG).Ints({0, 7}).Line().Key(kw::END_OF_SPECS).Line();
                  }),
                  form);
        ASSERT_EQ(world::BattleFlagCount, 3);
        // The number in the file is taken as it stands, although the flags themselves have the
        // higher ids 11 to 13.
        EXPECT_EQ(world::LastBattleFlagId, 7);
        const int16_t sides[] = {3, 0, 8};
        for (int32_t n = 1; n <= 3; ++n) {
            const world::tbattleflag& f = world::BattleFlagTable[n];
            EXPECT_EQ(f.x, n);
            EXPECT_EQ(f.y, 1);
            EXPECT_EQ(f.side, sides[n - 1]);
            EXPECT_EQ(f.flagId, 10 + n);
            // Parameters count from 1, so params[4] is the last number of the line of four and
            // params[5] the one after it.
            EXPECT_EQ(f.params[4], 4);
            EXPECT_EQ(f.params[5], 50 + n);
        }
        size_t pictures = 0;
        size_t palettes = 0;
        for (const std::string& call : hooks.Calls(fixtures::HookGroup::Drawing)) {
            if (call.starts_with("CreateRegPic")) {
                ++pictures;
                EXPECT_NE(call.find("battleflag"), std::string::npos) << call;
            }
            if (call.starts_with("prepare_battle_flag_palette")) ++palettes;
        }
        // Two pictures and one palette for each of the three flags.
        EXPECT_EQ(pictures, 6u);
        EXPECT_EQ(palettes, 3u);
    }
}

TEST_F(WorldSectionsTest, AreasTakeTheirBitmapsShortcutsAndColours) {
    world::AreaByShortcut['7'] = 9;  // left from before: cleared before the areas are read
    LoadBuilt(MapThen([](GameStateBuilder& b) {
                  b.Key(kw::AREAS).Line().Key(kw::ACTIVE).Int(4).Key(kw::LAST).Int(5).Line();
                  // 3 x 2 from (-1, 0): the first column lies off the map; the second row is empty.
                  b.Key(kw::AREA).Int(1).Line().Key(kw::NAME).Str("ford").Key(kw::COLOR).Hex(0x00FF00);
                  // VISIBLE comes after SHORTCUT here, while the writer puts it before: the reader
                  // does not depend on the writer's order.
                  b.Key(kw::COLOR_MINIMAP).Int(3).Key(kw::SHORTCUT).Str("4").Key(kw::VISIBLE).Line();
                  // The row "+-+" covers columns -1, 0 and 1, so its first hex is off the map and
                  // its last is (1, 0). An empty row string counts as a row with no hex set.
                  b.Key(kw::LINES).Ints({-1, 0, 3, 2}).Str("+-+").Str("").Line();
                  // Width 0: the rows are "-".
                  b.Key(kw::AREA).Int(2).Key(kw::NAME).Str("none").Key(kw::LINES).Ints({1, 1, 0, 2}).Str("-").Str("-");
                  // The older form: one string for the whole bitmap, shorter than it.
                  b.Key(kw::AREA).Int(3).Key(kw::SHORTCUT).Str("7").Key(kw::DATA).Ints({1, 0, 2, 2}).Str("+-+");
                  b.Line().Key(kw::END_OF_AREAS).Line();
              }),
              GsMode::Text);
    ASSERT_EQ(world::AreaCount(), 3);
    const world::tarea& ford = *world::AreaAt(1);
    EXPECT_EQ(ford.name, "ford");
    EXPECT_EQ(ford.colour, 0x00FF00);
    EXPECT_EQ(ford.shownColour, 3);
    EXPECT_TRUE(ford.visible);
    EXPECT_EQ(ford.hexes.bytes, (std::vector<uint8_t>{1, 0, 1, 0, 0, 0}));
    // The file holds no bounds, so they must have been computed after the bitmap was read.
    EXPECT_FALSE(core::IsNoneRect(ford.bounds));
    EXPECT_EQ(world::AreaAt(2)->hexes.width, 0);
    EXPECT_EQ(world::AreaAt(2)->hexes.height, 2);
    EXPECT_FALSE(world::AreaAt(2)->visible);
    EXPECT_EQ(world::AreaAt(2)->shortcut, world::NoAreaShortcut);
    // The string fills the rows in turn: "+-" is the first row, "+" starts the second, and the
    // missing hex counts as unset. This area also covers (1, 0), but with no minimap colour it
    // must leave the 3 painted there by the first area.
    EXPECT_EQ(world::AreaAt(3)->hexes.bytes, (std::vector<uint8_t>{1, 0, 1, 0}));
    for (char digit = '0'; digit <= '9'; ++digit) {
        // The table is indexed by the character itself, not by the digit's value. The entry for
        // '7' must now hold 3, the area that claims it, and no longer the 9 put there before the
        // load.
        EXPECT_EQ(world::AreaByShortcut[digit], digit == '4' ? 1 : digit == '7' ? 3 : 0) << digit;
    }
    // Both numbers are kept as read, although the file holds only three areas.
    EXPECT_EQ(AreaListActive, 4);
    EXPECT_EQ(AreaListLast, 5);
    // Painted: only the hex of the area that lies on the map, with the area's colour; areas of colour 0 paint none.
    ForEachHex([](int32_t x, int32_t y) { EXPECT_EQ(MapCell(x, y).areaColour, x == 1 && y == 0 ? 3 : 0) << x << y; });

    WriteGameState("", "again.txt", GsMode::Text);
    const std::string text = fixtures::Text(FileBytes("again.txt"));
    const size_t areas = text.find("AREAS\r\n");
    ASSERT_NE(areas, std::string::npos);
    // AREAS is the last section here, so the comparison runs to the end of the file. Rows come out
    // at full width, the empty one as "---", and the DATA bitmap is written in the LINES form. A
    // minimap colour of 0, a missing shortcut and an invisible area leave their keywords out.
    EXPECT_EQ(text.substr(areas),
              "AREAS\r\n"
              "  ACTIVE 4\r\n"
              "  LAST 5\r\n"
              "  AREA 1\r\n"
              "    NAME ford\r\n"
              "    COLOR 00FF00\r\n"
              "    COLOR_MINIMAP 3\r\n"
              "    VISIBLE\r\n"
              "    SHORTCUT 4\r\n"
              "    LINES -1 0 3 2\r\n"
              "      +-+\r\n"
              "      ---\r\n"
              "  AREA 2\r\n"
              "    NAME none\r\n"
              "    COLOR 000000\r\n"
              "    LINES 1 1 0 2\r\n"
              "      -\r\n"
              "      -\r\n"
              "  AREA 3\r\n"
              "    NAME \"\"\r\n"
              "    COLOR 000000\r\n"
              "    SHORTCUT 7\r\n"
              "    LINES 1 0 2 2\r\n"
              "      +-\r\n"
              "      +-\r\n"
              "END_OF_AREAS\r\n"
              "\r\n");
}

TEST_F(WorldSectionsTest, SeeingPlacesComeBackInTheirOrder) {
    world::CreateMapGrid(3, 2);
    world::NewSeeingPlace(1, 0, 0, 2, 10);
    world::NewSeeingPlace(2, 1, 1, 3, 0);
    world::NewSeeingPlace(world::EverySideBit, 2, 0, 4, -1);
    for (GsMode form : SectionForms) {
        SCOPED_TRACE(SectionFormName(form));
        const std::string name = form == GsMode::Text ? "places.txt" : "places.bin";
        WriteGameState("", name, form);
        // The copies are taken before the list is cleared. In the second round the list is what
        // the text load left, so the binary form writes places that have already made one trip.
        const std::vector<world::SeeingPlace> before(world::SeeingPlaceList.begin(), world::SeeingPlaceList.end());
        // A load does not empty this list itself, so the old places have to go first for the count
        // of 3 to mean the ones read.
        world::ClearSeeingPlaces();
        Load(name, form);
        const std::vector<world::SeeingPlace> after(world::SeeingPlaceList.begin(), world::SeeingPlaceList.end());
        ASSERT_EQ(after.size(), 3u);
        // Compared index by index, so places that come back complete but in another order fail.
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].side, before[i].side);
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].y, before[i].y);
            EXPECT_EQ(after[i].radius, before[i].radius);
            EXPECT_EQ(after[i].time, before[i].time);
        }
    }
    // Without places the section is left out.
    world::ClearSeeingPlaces();
    WriteGameState("", "none.txt", GsMode::Text);
    EXPECT_EQ(fixtures::Text(FileBytes("none.txt")).find("SEE_AREA"), std::string::npos);
}

TEST_F(WorldSectionsTest, WrittenReadAndWrittenAgainIsTheSameFile) {
    for (GsMode form : SectionForms) {
        SCOPED_TRACE(SectionFormName(form));
        const std::string name = form == GsMode::Text ? "map.txt" : "map.bin";
        MakeFolder("first");
        MakeFolder("second");
        ForgetAllButTheDepot();
        FillWorldSections();
        // The hash and the file comparison catch different losses. A value the writer leaves out
        // gives two equal files but another hash, and a cell without a hash function shows only if
        // the files differ.
        const uint64_t written = WorldAndFlowHash();
        WriteGameState("first/", name, form);
        ForgetAllButTheDepot();
        Load("first/" + name, form, GsFileKind::SavedGame);
        EXPECT_EQ(WorldAndFlowHash(), written);
        WriteGameState("second/", name, form);
        EXPECT_EQ(FileBytes("second/" + name), FileBytes("first/" + name));
    }
}

TEST_F(WorldSectionsTest, TextReadThenWrittenAsBinaryIsTheBinaryWrittenDirectly) {
    MakeFolder("direct");
    MakeFolder("through");
    ForgetAllButTheDepot();
    FillWorldSections();
    // Both forms are written from one state. The binary file made after the trip through text can
    // equal the direct one only if the text carries each value that the binary form does.
    WriteGameState("direct/", "map.bin", GsMode::Binary);
    WriteGameState("", "map.txt", GsMode::Text);
    ForgetAllButTheDepot();
    Load("map.txt", GsMode::Text, GsFileKind::SavedGame);
    WriteGameState("through/", "map.bin", GsMode::Binary);
    EXPECT_EQ(FileBytes("through/map.bin"), FileBytes("direct/map.bin"));
}

// Counts and numbers beyond the tables are refused before anything is indexed with them.
TEST_F(WorldSectionsTest, NumbersBeyondTheTablesAreRefused) {
    using Items = std::function<void(GameStateBuilder&)>;
    // The section and end keywords are wrapped around the items when the file is built. The
    // message is the full text expected, and it is the same for both forms.
    struct Case {
        const char* name;
        uint8_t section;
        uint8_t end;
        Items items;
        const char* message;
    };
    const Case cases[] = {
        {"pool 0", kw::BASES, kw::END_OF_BASES, [](GameStateBuilder& b) { b.Key(kw::POOL).Int(0); },
         "Bad number 0 in POOL"},
        {"pool 51", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) {
             // Pool numbers must run on from 1 without a gap, so the first fifty are written to
             // make sure that 51 is refused for the limit and not as a skipped number.
             for (int32_t n = 1; n <= 51; ++n) b.Key(kw::POOL).Int(n);
         },
         "Bad number 51 in POOL"},
        {"a pool skipped", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) { b.Key(kw::POOL).Int(1).Key(kw::POOL).Int(3); }, "Bad number 3 in POOL"},
        {"base 51", kw::BASES, kw::END_OF_BASES, [](GameStateBuilder& b) { b.Key(kw::BASE).Int(51); },
         "Bad number 51 in BASE"},
        {"a base skipped", kw::BASES, kw::END_OF_BASES, [](GameStateBuilder& b) { b.Key(kw::BASE).Int(2); },
         "Bad number 2 in BASE"},
        {"cans before any pool", kw::BASES, kw::END_OF_BASES, [](GameStateBuilder& b) { b.Key(kw::CANS).Int(5); },
         "Bad number 5 in CANS"},
        {"oil before any pool", kw::BASES, kw::END_OF_BASES, [](GameStateBuilder& b) { b.Key(kw::OIL).Int(5); },
         "Bad number 5 in OIL"},
        {"aldurium before any pool", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) { b.Key(kw::ALDURIUM).Int(5); }, "Bad number 5 in ALDURIUM"},
        {"pool link before any base", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) { b.Key(kw::POOL).Int(1).Key(kw::POOL_NUM).Int(1); }, "Bad number 1 in POOL_NUM"},
        {"a pool not read", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) { b.Key(kw::POOL).Int(1).Key(kw::BASE).Int(1).Key(kw::POOL_NUM).Int(2); },
         "Bad number 2 in POOL_NUM"},
        {"a seeing place off the map", kw::SEE_AREA, kw::END_OF_SEE_AREA,
         [](GameStateBuilder& b) {
             // The number is one below the largest 32-bit integer, so a check that added the
             // radius to it before comparing would overflow.
             b.Key(kw::AREA).Ints({1, 2147483646, 1, 3, 5});
         },
         "Bad number 2147483646 in AREA"},
        {"a base side above 8", kw::BASES, kw::END_OF_BASES,
         [](GameStateBuilder& b) { b.Key(kw::BASE).Int(1).Key(kw::SIDE).Int(9); }, "Bad number 9 in SIDE"},
        {"73 technologies", kw::TECHS, kw::END_OF_TECHS,
         [](GameStateBuilder& b) {
             // Only the two counts are given and no technologies follow. The refusal therefore has
             // to come from the count itself, before the reader asks for any entry.
             b.Key(kw::PARAMS).Ints({73, 8});
         },
         "Too many technologies in TECHS (at most 72)"},
        {"technology sides above 8", kw::TECHS, kw::END_OF_TECHS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({1, 9});
         },
         "Too many sides in TECHS (at most 8)"},
        {"research of technology 73", kw::TECHS, kw::END_OF_TECHS,
         [](GameStateBuilder& b) {
             // The numbers are the technology, the side and the progress; here the first is out of
             // range and in the next case the second.
             b.Key(kw::RESEARCH).Ints({73, 1, 5});
         },
         "Bad number 73 in RESEARCH"},
        {"research of side 9", kw::TECHS, kw::END_OF_TECHS,
         [](GameStateBuilder& b) {
             b.Key(kw::RESEARCH).Ints({1, 9, 5});
         },
         "Bad number 9 in RESEARCH"},
        {"restriction row 41", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             // PARAMS gives the first row, the last row and the number of sides, and each is tried
             // out of range on its own.
             b.Key(kw::PARAMS).Ints({0, 41, 8});
         },
         "Bad number 41 in PARAMS"},
        {"restriction row -1", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({-1, 40, 8});
         },
         "Bad number -1 in PARAMS"},
        {"restriction sides above 8", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({0, 0, 9});
         },
         "Too many sides in RESTRICTS (at most 8)"},
        {"artefact entry 16", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             b.Key(kw::ARTIFACT).Ints({1, 16, 2, 1, 1});
         },
         "Bad number 16 in ARTIFACT"},
        {"artefact entry 0", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             // Artefact entries start at 1, so 0 is refused just as 16 is.
             b.Key(kw::ARTIFACT).Ints({1, 0, 2, 1, 1});
         },
         "Bad number 0 in ARTIFACT"},
        {"artefact side 9", kw::RESTRICTS, kw::END_OF_RESTRICTS,
         [](GameStateBuilder& b) {
             b.Key(kw::ARTIFACT).Ints({9, 1, 2, 1, 1});
         },
         "Bad number 9 in ARTIFACT"},
        {"attitude sides above 8", kw::ATTITUDES, kw::END_OF_ATTITUDES,
         [](GameStateBuilder& b) { b.Key(kw::PARAMS).Int(9); }, "Too many sides in ATTITUDES (at most 8)"},
        {"attitude flags above side 8", kw::ATTITUDES, kw::END_OF_ATTITUDES,
         [](GameStateBuilder& b) { b.Key(kw::FLAG).Int(9); }, "Too many sides in ATTITUDES (at most 8)"},
        {"201 markers", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({201, 8});
         },
         "Too many markers in SPECS (at most 200)"},
        {"marker teams above 8", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({1, 9});
         },
         "Too many teams in SPECS (at most 8)"},
        {"a marker right of its row", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             // After the counts of markers and teams come x 3, y 0 and the kind. Column 3 exists
             // in row 1 but not in row 0, so x has to be checked against its own row and not
             // against one width for the map.
             b.Key(kw::PARAMS).Ints({1, 0, 3, 0, 1});
         },
         "Bad number 3 in PARAMS"},
        {"a marker below the map", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             // Column 1 would be valid in either row, so here it is y that is refused: the map has
             // rows 0 and 1 only.
             b.Key(kw::PARAMS).Ints({1, 0, 1, 2, 1});
         },
         "Bad number 2 in PARAMS"},
        {"more owners than markers", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             b.Key(kw::PARAMS).Ints({0, 0}).Key(kw::UNITS).Ints({1, 5});
         },
         "Bad number 1 in UNITS"},
        {"battle flag 33", kw::SPECS, kw::END_OF_SPECS, [](GameStateBuilder& b) { b.Key(kw::FLAG).Int(33); },
         "Bad number 33 in FLAG"},
        {"battle flag -1", kw::SPECS, kw::END_OF_SPECS, [](GameStateBuilder& b) { b.Key(kw::FLAG).Int(-1); },
         "Bad number -1 in FLAG"},
        {"a battle flag of side 9", kw::SPECS, kw::END_OF_SPECS,
         [](GameStateBuilder& b) {
             b.Key(kw::FLAG).Ints({1, 0, 0, 9, 1});
         },
         "Bad number 9 in FLAG"},
        {"area 2 first", kw::AREAS, kw::END_OF_AREAS, [](GameStateBuilder& b) { b.Key(kw::AREA).Int(2); },
         "Bad number 2 in AREA"},
        {"area 1 twice", kw::AREAS, kw::END_OF_AREAS,
         [](GameStateBuilder& b) { b.Key(kw::AREA).Int(1).Key(kw::AREA).Int(1); }, "Bad number 1 in AREA"},
        {"area 51", kw::AREAS, kw::END_OF_AREAS,
         [](GameStateBuilder& b) {
             // The areas have their own message for the limit, unlike pools, where number 51 is
             // reported as a bad number.
             for (int32_t n = 1; n <= 51; ++n) b.Key(kw::AREA).Int(n);
         },
         "Too many areas in AREAS (at most 50)"},
        {"an area wider than any map", kw::AREAS, kw::END_OF_AREAS,
         [](GameStateBuilder& b) {
             // No row strings follow the size, so the width must be refused before the bitmap is
             // read. The next case does the same for the height in the DATA form.
             b.Key(kw::AREA).Int(1).Key(kw::LINES).Ints({0, 0, 262, 1});
         },
         "Bad number 262 in LINES"},
        {"an area taller than any map", kw::AREAS, kw::END_OF_AREAS,
         [](GameStateBuilder& b) {
             b.Key(kw::AREA).Int(1).Key(kw::DATA).Ints({0, 0, 1, 201});
         },
         "Bad number 201 in DATA"},
    };
    for (GsMode form : SectionForms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + SectionFormName(form));
            // A refused load may stop halfway through a section, so each case starts again from a
            // reset world.
            world::ResetWorldState();
            const GameStateBuilder file = MapThen([&](GameStateBuilder& b) {
                b.Key(c.section).Line();
                c.items(b);
                b.Line().Key(c.end).Line();
            });
            try {
                LoadBuilt(file, form);
                ADD_FAILURE() << "loaded";
            } catch (const EGameStateError& e) {
                // The whole text is compared, not just a part of it, so the message must name both
                // the right number and the right keyword.
                EXPECT_EQ(e.Text(), c.message);
            }
        }
    }
}

// A damaged file: every section cut at every length and changed byte by byte gives an error or a load, never a read
// outside the file or a crash (the sanitizer build runs this too).
TEST_F(WorldSectionsTest, CutAndChangedWorldSectionsFailCleanly) {
    ForgetAllButTheDepot();
    FillWorldSections();
    WriteGameState("", "map.bin", GsMode::Binary);
    // What a load does not start afresh itself.
    auto fresh = [] {
        // FillWorldSections makes two areas and two seeing places, which would still be there when
        // the file is loaded again.
        world::FreeAllAreas();
        world::ClearSeeingPlaces();
    };
    fresh();
    Load("map.bin", GsMode::Binary);
    // The undamaged file has to load first. If it did not, the damaged forms could all be refused
    // for some other reason and the test would show nothing. The areas made by hand are gone by
    // now, so the two counted here come from the file.
    ASSERT_EQ(world::AreaCount(), 2);
    LoadEveryDamagedForm("map.bin", fresh);
}

}  // namespace
}  // namespace flow
