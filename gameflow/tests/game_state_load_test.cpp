// Reading game-state files: the top level, the main definitions, the hex and node tables and the side-file items,
// from files made by hand in both forms.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/blit_depth.h"
#include "engine/pixel_format.h"
#include "gameflow/deferred_refs.h"
#include "gameflow/flow_hooks.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "tests/fixtures/game_state_files.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;
using world::MapGrid;

// Loads small game-state files put together in memory and compares the resulting global state, or
// the error text, with what is expected. MapWith wraps a case's items and sections in the main
// definitions of a 3 x 2 map, and the fixture loads the result, mostly in both the text and the
// binary form, which must behave alike. Fixture objects stand in for scenery, interface and screen
// sectors and keep what the load gives them, so they are cleared between loads where leftovers
// would blur a check. The last test resolves object references without a file.
constexpr GsMode BothForms[] = {GsMode::Text, GsMode::Binary};

// Used in the trace messages, to show which of the two forms a failing case was loaded in.
const char* FormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

// MAIN_DEFINITIONS SIZE 3 2, the items given, END_OF_MAIN_DEFINITIONS, then the sections given.
GameStateBuilder MapWith(const std::function<void(GameStateBuilder&)>& items,
                         const std::function<void(GameStateBuilder&)>& sections = nullptr) {
    GameStateBuilder b;
    b.Key(kw::MAIN_DEFINITIONS).Line().Key(kw::SIZE).Ints({3, 2}).Line();
    // An empty std::function tests as false, so nullptr for items or sections leaves that part
    // out.
    if (items) items(b);
    b.Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    if (sections) sections(b);
    return b;
}

using LoadTest = fixtures::GameStateTest;

TEST_F(LoadTest, MainDefinitionsAloneMakeAnEmptyMapAtTheirTick) {
    // MAIN_DEFINITIONS SIZE 3 2 TICK 7 END_OF_MAIN_DEFINITIONS, the binary form written out byte by byte.
    const std::vector<uint8_t> handBinary = {1, 3, 3, 0, 0, 0, 2, 0, 0, 0, 4, 7, 0, 0, 0, 2, 255};
    GameStateBuilder text;
    text.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({3, 2}).Key(kw::TICK).Int(7).Key(kw::END_OF_MAIN_DEFINITIONS);
    struct Case {
        const char* name;
        GsMode form;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"text", GsMode::Text, text.Bytes(GsMode::Text)},
        {"binary by hand", GsMode::Binary, handBinary},
        {"binary from the builder", GsMode::Binary, text.Bytes(GsMode::Binary)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world::ResetWorldState();
        PutFile("map", c.bytes);
        Load("map", c.form);
        // An ASSERT, because the checks below go through the MapGrid pointer.
        ASSERT_NE(MapGrid, nullptr);
        EXPECT_EQ(world::CurrentTick, 7);
        EXPECT_EQ(MapGrid->firstRow, 0);
        EXPECT_EQ(MapGrid->lastRow, 1);
        EXPECT_EQ(MapGrid->rowFirstColumn[0], 0);
        EXPECT_EQ(MapGrid->rowLastColumn[0], 2);
        // A row's columns need not start at 0: row 1 is also three wide but runs from 1 to 3. The
        // loop below therefore takes its limits from the grid for each row.
        EXPECT_EQ(MapGrid->rowFirstColumn[1], 1);
        EXPECT_EQ(MapGrid->rowLastColumn[1], 3);
        for (int32_t y = 0; y <= 1; ++y) {
            for (int32_t x = MapGrid->rowFirstColumn[y]; x <= MapGrid->rowLastColumn[y]; ++x) {
                const world::tmapcell& cell = MapGrid->Cell(x, y);
                // The file has no hex section, so these are the values the load gives a cell by
                // itself.
                EXPECT_EQ(cell.ground, 1);
                EXPECT_EQ(cell.heightLevel, 0);
                EXPECT_EQ(cell.borderClass, 1);
            }
        }
        EXPECT_FALSE(world::GameStateLoading);
    }
}

TEST_F(LoadTest, ItemsOfTheMainDefinitions) {
    // References to the fixture's own objects. The loop below assigns new content to them, and the
    // checks, which capture them by reference, see what the latest load left.
    fixtures::KeptScenery& scenery = Scenery();
    fixtures::KeptInterfaceState& ui = Interface();
    std::vector<int32_t> statuses;
    // Declared after the vector it writes to, so it is destroyed first and the hook does not
    // outlive statuses.
    platform::ScopedHook statusGuard(SetLoadingStatusHook, [&statuses](int32_t n) { statuses.push_back(n); });
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"WAVES keeps at most 50", [](GameStateBuilder& b) { b.Key(kw::WAVES).Int(80); },
         [&] { EXPECT_EQ(scenery.waves, 50); }},
        {"WAVES below 50 as it is", [](GameStateBuilder& b) { b.Key(kw::WAVES).Int(12); },
         [&] { EXPECT_EQ(scenery.waves, 12); }},
        {"items of older maps are passed over",
         [](GameStateBuilder& b) {
             // The passed-over items carry strings, pairs, a colour or nothing at all. TICK 9
             // stands last on purpose: it reads correctly only if the arguments of the items
             // before it were consumed exactly.
             b.Key(kw::GROUND_BMP).Str("old ground.bmp").Key(kw::WATERFALL).Ints({4, 5}).Key(kw::IS_LAKE);
             b.Key(kw::GRASS_COLOR).Hex(0x123456).Key(kw::WATER_BINIMAGE).Str("w.bin").Key(kw::TICK).Int(9);
         },
         [&] {
             EXPECT_EQ(world::CurrentTick, 9);
             EXPECT_EQ(statuses, std::vector<int32_t>{424});
             EXPECT_TRUE(scenery.terrains.empty());
         }},
        {"the player, the fog kind and the fog teams",
         [](GameStateBuilder& b) {
             // The eight teams belong to sides 1 to 8 in order, so side 2 gets team 5, and with
             // player 2 the viewing side becomes 5.
             b.Key(kw::PLAYER_NUMBER).Int(2).Key(kw::FOG_TYPE).Int(2);
             b.Key(kw::FOGSIDES).Ints({1, 5, 3, 4, 5, 6, 7, 8});
         },
         [&] {
             EXPECT_EQ(world::PlayerSide, 2);
             EXPECT_EQ(world::RevealAll, 2);
             EXPECT_EQ(world::SideTeam[2], 5);
             EXPECT_EQ(world::ViewingSide, 5);  // the player sees what its fog team sees
         }},
        {"no player: the viewing side stays",
         [](GameStateBuilder& b) {
             b.Key(kw::FOGSIDES).Ints({4, 4, 4, 4, 4, 4, 4, 4});
         },
         [&] { EXPECT_EQ(world::ViewingSide, 1); }},
        {"animated ground, mouse texts, insects, birds",
         [](GameStateBuilder& b) {
             // The 2 counts the items, which follow as slot, name and two numbers. Slots 8 and 0
             // are the two ends of the allowed range, and the name with a space tests the string
             // in the text form.
             b.Key(kw::SMALL_VERSION).Key(kw::ANIMGROUND).Int(2).Int(8).Str("fire").Ints({-3, 4});
             b.Int(0).Str("smoke 2").Ints({5, 6}).Key(kw::END_OF_ANIMGROUND);
             b.Key(kw::MOUSE_TEXTS).Key(kw::MUCHY_RECT).Ints({1, 2, 30, 40}).Key(kw::EAGLES).Ints({6, 25});
         },
         [&] {
             ASSERT_EQ(scenery.ground.size(), 2u);
             EXPECT_EQ(scenery.ground[8], (AnimatedGroundItem{8, "fire", -3, 4}));
             EXPECT_EQ(scenery.ground[0], (AnimatedGroundItem{0, "smoke 2", 5, 6}));
             // SMALL_VERSION stands before the animated ground, and the flag arrives with both of
             // its items.
             EXPECT_EQ(scenery.groundSmallFlags, (std::vector<bool>{true, true}));
             EXPECT_TRUE(ui.mouseTexts);
             EXPECT_EQ(scenery.insects, (core::Rectangle{1, 2, 30, 40}));
             EXPECT_EQ(scenery.birds, (BirdsState{6, 25}));
         }},
        {"water colours: the first one becomes the tint pixel",
         [](GameStateBuilder& b) {
             // The first colour stands alone and becomes the tint; after it come two pairs of a
             // number and a colour, 5 with 0x00102030 and 6 with 0x00405060.
             b.Key(kw::WATER_COLORS).Hex(0x0000F800).Int(5).Hex(0x00102030).Int(6).Hex(0x00405060);
         },
         [&] {
             EXPECT_EQ(engine::WaterTintColor, engine::ColorRefToPixel(0x0000F800));
             EXPECT_EQ(scenery.water, (WaterColours{5, 0x00102030, 6, 0x00405060}));
         }},
        {"start values before the items",
         [](GameStateBuilder&) {
             // Writes nothing to the file. MapWith runs this function after the world reset and
             // before the load, so putting these three values back is left to the load itself.
             world::PlayerSide = 4;
             world::RevealAll = 2;
             GroundPictureName = "old";
         },
         [&] {
             EXPECT_EQ(world::PlayerSide, 0);
             EXPECT_EQ(world::RevealAll, 0);
             EXPECT_EQ(GroundPictureName, "");
             EXPECT_EQ(engine::WaterTintColor, engine::ColorRefToPixel(DefaultWaterTintRef));
             EXPECT_EQ(scenery.water, WaterColours{});
             EXPECT_EQ(scenery.waves, 0);
             EXPECT_FALSE(ui.mouseTexts);
             EXPECT_TRUE(scenery.ground.empty());
         }},
    };
    for (const Case& c : cases) {
        for (GsMode form : BothForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + FormName(form));
            world::ResetWorldState();
            scenery = fixtures::KeptScenery{};
            // Leftovers planted on purpose: the start values case expects waves 0, no animated
            // ground and no mouse texts, which holds only if the load clears what it finds.
            scenery.waves = 33;
            scenery.ground[3] = {3, "left over", 0, 0};
            ui.mouseTexts = true;
            statuses.clear();
            LoadBuilt(MapWith(c.items), form);
            c.check();
        }
    }
}

TEST_F(LoadTest, BadFilesGiveTheirErrorAndLeaveTheFogTeams) {
    struct Case {
        const char* name;
        // Kept as a builder and not as bytes, so that the loop can turn the same file into either
        // form.
        GameStateBuilder file;
        std::string error;
    };
    const auto hexes = [](std::initializer_list<std::string> rows, int32_t row = 0, int32_t first = 0,
                          int32_t last = 2) {
        // The capture copies the initializer list but not the strings behind it, so the function
        // has to run within the full expression that made it. The uses here keep to that: MapWith
        // calls it before returning, and the one direct use calls it at once.
        return [=](GameStateBuilder& b) {
            b.Key(kw::HEXES).Key(kw::LINE).Ints({row, first, last});
            for (const std::string& r : rows) b.Str(r);
            b.Key(kw::END_OF_HEXES);
        };
    };
    GameStateBuilder unitsOnTop;
    unitsOnTop.Key(kw::UNITS);
    GameStateBuilder wordOnTop;
    wordOnTop.Word("BOGUS");
    GameStateBuilder lineOnTop;
    lineOnTop.Key(kw::LINE).Ints({0, 0, 2});
    GameStateBuilder hexesBeforeSize;
    // Run straight on an empty builder, without MapWith, so the section comes before a size has
    // made a map.
    hexes({"", "", ""})(hexesBeforeSize);
    GameStateBuilder cutMainDefinitions;
    cutMainDefinitions.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({3, 2});
    GameStateBuilder badSize;
    badSize.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({0, 2}).Key(kw::END_OF_MAIN_DEFINITIONS);

    // The LINE cases each break one limit of the 3 x 2 map: row 2 is past the last row 1, column 0
    // is before row 1's first column 1, and 2 to 1 runs backwards. In the ground case the digits
    // go on after 9 with A as 10, so L is 21, one above the limit.
    const Case cases[] = {
        {"UNITS at the top", unitsOnTop, "Unknown keyword found"},
        {"a word that is no keyword", wordOnTop, "Unknown keyword found"},
        {"LINE at the top", lineOnTop, "Unexpected keyword 'LINE'"},
        {"FOGSIDES team 0", MapWith([](GameStateBuilder& b) {
             // Good values stand before the bad one, so that teams stored one at a time, before
             // the whole list was checked, would show in the comparison of SideTeam below.
             b.Key(kw::FOGSIDES).Ints({2, 2, 2, 0, 2, 2, 2, 2});
         }),
         "Value 0 out of range 1..8 for FOGSIDES"},
        {"FOGSIDES team 9", MapWith([](GameStateBuilder& b) {
             b.Key(kw::FOGSIDES).Ints({2, 2, 2, 2, 2, 2, 2, 9});
         }),
         "Value 9 out of range 1..8 for FOGSIDES"},
        {"PLAYER_NUMBER 9", MapWith([](GameStateBuilder& b) { b.Key(kw::PLAYER_NUMBER).Int(9); }),
         "Value 9 out of range 0..8 for PLAYER_NUMBER"},
        // A game counts its ticks up from 0: a tick below it runs the differences to later ticks past an integer.
        {"TICK below 0", MapWith([](GameStateBuilder& b) { b.Key(kw::TICK).Int(-2147483600); }),
         "Value -2147483600 out of range 0..2147483647 for TICK"},
        {"ANIMGROUND slot 9", MapWith([](GameStateBuilder& b) {
             // Slot 9 is one past the last slot, 8.
             b.Key(kw::ANIMGROUND).Int(1).Int(9).Str("a").Ints({0, 0}).Key(kw::END_OF_ANIMGROUND);
         }),
         "Value 9 out of range 0..8 for ANIMGROUND"},
        {"ANIMGROUND not closed", MapWith([](GameStateBuilder& b) {
             b.Key(kw::ANIMGROUND).Int(1).Int(2).Str("a").Ints({0, 0}).Key(kw::TICK);
         }),
         "Keyword 'END_OF_ANIMGROUND' expected"},
        {"ANIMGROUND count below 0", MapWith([](GameStateBuilder& b) { b.Key(kw::ANIMGROUND).Int(-1); }),
         "Bad count -1 in ANIMGROUND"},
        {"ANIMGROUND count beyond the file", MapWith([](GameStateBuilder& b) {
             // One item follows the huge count. The expected error names the count, so it must be
             // refused before the reader runs out of items.
             b.Key(kw::ANIMGROUND).Int(1000000).Int(2).Str("a").Ints({0, 0}).Key(kw::END_OF_ANIMGROUND);
         }),
         "Bad count 1000000 in ANIMGROUND"},
        {"WAVES below 0", MapWith([](GameStateBuilder& b) { b.Key(kw::WAVES).Int(-1); }), "Bad count -1 in WAVES"},
        {"a size the grid cannot hold", badSize,
         "Map size out of range: 0 x 2 (1 to 200 rows, and the width plus half the rows at most 261)"},
        {"main definitions never closed", cutMainDefinitions, "Keyword 'END_OF_MAIN_DEFINITIONS' expected"},
        {"hexes before the map is made", hexesBeforeSize, "LINE 0 0 2 lies outside the map"},
        {"a hex row below the map", MapWith(nullptr, hexes({"", "", ""}, 2, 1, 3)), "LINE 2 1 3 lies outside the map"},
        {"a hex row past its columns", MapWith(nullptr, hexes({"", "", "", ""}, 1, 0, 3)),
         "LINE 1 0 3 lies outside the map"},
        {"a hex row backwards", MapWith(nullptr, hexes({}, 0, 2, 1)), "LINE 0 2 1 lies outside the map"},
        {"a hex ground above 20", MapWith(nullptr, hexes({"", "rL", ""})), "Value 21 out of range 0..20 for HEXES"},
        {"a field no hex has", MapWith(nullptr, hexes({"q1", "", ""})), "Unknown field 'q' in HEXES"},
        {"a ground picture outside the game",
         MapWith([](GameStateBuilder& b) { b.Key(kw::MAP_GBI).Str("..\\..\\x.gbi"); }),
         "Unsafe file name \"..\\..\\x.gbi\" in MAP_GBI"},
        {"a node file by absolute name",
         MapWith(nullptr, [](GameStateBuilder& b) { b.Key(kw::EXTERNAL_NODES).Str("/etc/passwd"); }),
         "Unsafe file name \"/etc/passwd\" in EXTERNAL_NODES"},
        {"a sector file on a drive",
         MapWith(nullptr, [](GameStateBuilder& b) { b.Key(kw::EXTERNAL_SECTORS).Str("C:\\s.bin"); }),
         "Unsafe file name \"C:\\s.bin\" in EXTERNAL_SECTORS"},
        {"a node row off the map",
         MapWith(nullptr,
                 [](GameStateBuilder& b) {
                     b.Key(kw::NODES).Key(kw::LINE).Ints({400, 0, 0}).Str("v1");
                 }),
         "LINE 400 0 0 lies outside the map"},
    };
    const world::SideArray<int32_t> freshTeams = world::SideTeam;
    for (const Case& c : cases) {
        for (GsMode form : BothForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + FormName(form));
            world::ResetWorldState();
            try {
                LoadBuilt(c.file, form);
                // Reached when the load did not throw; without it a file that is wrongly accepted
                // would pass this part unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const EGameStateError& e) {
                // The whole text is compared, and it is the same for both forms, so a message must
                // not depend on how the file was stored.
                EXPECT_EQ(e.Text(), c.error);
            }
            EXPECT_EQ(world::SideTeam, freshTeams);
            // The loading flag must be down again even when an exception ended the load.
            EXPECT_FALSE(world::GameStateLoading);
        }
    }
}

TEST_F(LoadTest, GroundPictureAndScreenSectors) {
    fixtures::KeptScenery& scenery = Scenery();
    fixtures::RecordingSectors& sectors = Sectors();
    std::vector<int32_t> statuses;
    platform::ScopedHook statusGuard(SetLoadingStatusHook, [&statuses](int32_t n) { statuses.push_back(n); });
    for (GsMode form : BothForms) {
        SCOPED_TRACE(FormName(form));
        // The recorders add up from load to load, so they are emptied for each form.
        scenery.terrains.clear();
        sectors.calls.clear();
        sectors.ready = false;
        statuses.clear();
        LoadBuilt(MapWith([](GameStateBuilder& b) { b.Key(kw::MAP_GBI).Str("dunes.gbi"); },
                          [](GameStateBuilder& b) { b.Key(kw::EXTERNAL_SECTORS).Str("sectors.bin"); }),
                  form);
        // The file gives a bare name; the load adds the folder before asking for the terrain,
        // while GroundPictureName below keeps the name as written.
        EXPECT_EQ(scenery.terrains, std::vector<std::string>{"groundbi\\dunes.gbi"});
        EXPECT_EQ(GroundPictureName, "dunes.gbi");
        // Without the data packs there is no game pack to link the ground pack into.
        EXPECT_EQ(GroundPakName, "");
        // The order matters: the file's sectors are loaded first, and since the recorder still
        // reports none ready, the load builds them at its end.
        EXPECT_EQ(sectors.calls, (std::vector<std::string>{"LoadSectors sectors.bin", "FreeSectorsAndReset"}));
        EXPECT_EQ(statuses, (std::vector<int32_t>{424, 427}));
    }
}

// A map whose units the script places has no objects section, which is where the screen sectors are built: the
// load builds them at its end, once, and leaves sectors that stand as they are.
TEST_F(LoadTest, AMapWithoutObjectsGetsItsScreenSectors) {
    fixtures::RecordingSectors& sectors = Sectors();
    for (GsMode form : BothForms) {
        SCOPED_TRACE(FormName(form));
        for (const bool ready : {false, true}) {
            sectors.calls.clear();
            // Tells the load whether sectors already stand. With true it must make no call at all,
            // with false exactly one.
            sectors.ready = ready;
            LoadBuilt(MapWith(nullptr), form);
            EXPECT_EQ(sectors.calls,
                      ready ? std::vector<std::string>{} : std::vector<std::string>{"FreeSectorsAndReset"});
        }
    }
}

TEST_F(LoadTest, NodeRowsOfMapsMadeOutsideTheGame) {
    for (GsMode form : BothForms) {
        SCOPED_TRACE(FormName(form));
        world::ResetWorldState();
        // This grid serves only to look up where node row 1 begins. The load makes its own map of
        // the same size, and the number was copied, so it stays usable.
        world::CreateMapGrid(3, 2);
        const int32_t first = MapGrid->nodeRowFirst[1];
        // Node row 1 of a 3 x 2 map: its first node, every field set; the one after it with none.
        LoadBuilt(MapWith(nullptr,
                          [first](GameStateBuilder& b) {
                              // The row covers two nodes, and so takes two strings. In the first,
                              // #7F gives height 127, t9 cover 9 and xA the spare value 10; the
                              // empty one leaves its node as the map was made.
                              b.Key(kw::NODES).Key(kw::LINE).Ints({1, first, first + 1});
                              b.Str("v#7Fc1h2t9~5o7xA").Str("").Key(kw::END_OF_NODES);
                          }),
                  form);
        const world::tmapnode& n = MapGrid->Node(first, 1);
        EXPECT_EQ(n.height, 0x7F);
        EXPECT_EQ(n.shade, 1);
        EXPECT_EQ(n.relief, 2);
        EXPECT_EQ(n.cover, 9);
        // The 9 occurs once in the string, so the remembered cover has to be filled from the same
        // field as the current one.
        EXPECT_EQ(n.rememberedCover, 9);
        EXPECT_EQ(n.growth, 0xC5);
        EXPECT_EQ(n.rememberedGrowth, 0xC5);
        EXPECT_EQ(n.flags, 6);
        EXPECT_EQ(n.spare[1], 10);
        const world::tmapnode& untouched = MapGrid->Node(first + 1, 1);
        EXPECT_EQ(untouched.height, 0);
        // A node without growth holds 255, not 0, unlike its height.
        EXPECT_EQ(untouched.growth, 255);
    }
}

TEST(DeferredRefs, EachPlaceGetsTheObjectOfItsNumber) {
    world::ResetWorldState();
    world::tmapobject* five = world::NewNumberedRecord<world::tclovek>(5);
    world::tmapobject* last = world::NewNumberedRecord<world::tclovek>(2000);
    struct Case {
        int32_t number;
        world::tmapobject* expected;
    };
    // Two numbers have an object. The others must give null: 0, the free number 6, 2001 just past
    // the highest one used, and -1, which must not be taken as an index.
    const Case cases[] = {{5, five}, {2000, last}, {0, nullptr}, {6, nullptr}, {2001, nullptr}, {-1, nullptr}};
    // The places start out pointing at an object, so a null afterwards shows that Resolve wrote it
    // and did not merely skip the number.
    std::vector<world::ObjectRef> places(std::size(cases), world::ObjectRef(five));
    DeferredRefs refs;
    // The address of a vector element is handed over, so places must not grow or move before
    // Resolve has run.
    for (size_t i = 0; i < std::size(cases); ++i) refs.Add(cases[i].number, &places[i]);
    refs.Resolve();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].number);
        EXPECT_EQ(places[i].get(), cases[i].expected);
    }
    // Resolving also empties the list, so a second Resolve would have no old addresses to write
    // to.
    EXPECT_EQ(refs.Size(), 0u);
    // A plain TEST has no fixture to clean up after it, so the two records are removed here.
    world::ResetWorldState();
}

}  // namespace
}  // namespace flow
