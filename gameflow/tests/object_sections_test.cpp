// The objects of a game-state file: units written with their definitions, read back through the creation checks and
// the creation of their kind into a cleared world, the values the reader turns (old items, renumbered building
// types, crate ticks), the refused values of damaged files and what a load finishes at its end.
#include "gameflow/object_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/edition.h"
#include "core/state_table.h"
#include "gameflow/flow_cells.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_error.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/game_state_files.h"
#include "world/activity_codes.h"
#include "world/creation_checks.h"
#include "world/game_state.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/unit_stats.h"

namespace flow {
namespace {

using fixtures::GameStateBuilder;
using world::ObjectAt;
using world::tbuilding;
using world::tclovek;
using world::tcrate;
using world::tvehicle;

// Most tests run once for each form, because text and binary files must give the same world and
// the same errors. A test that differs between them says so where it skips a form.
constexpr GsMode UnitFileForms[] = {GsMode::Text, GsMode::Binary};

const char* UnitFormName(GsMode form) {
    return form == GsMode::Text ? "text" : "binary";
}

// The two forms get different names, so a round trip in one form does not read what the other left
// in the same folder.
std::string FileOf(GsMode form) {
    return form == GsMode::Text ? "units.txt" : "units.bin";
}

// Building types of this world: type t is of kind t - 1, but type 13, of kind 22 (the kind whose old types 13 and
// 46 are now 11 and 44). Type 7 is a lab, type 10 the lab part its nation builds by default.
constexpr int32_t LabType = 7;
constexpr int32_t DefaultLabPart = 10;
// The rules end at type 50, which makes 51 the first building type the reader must refuse. The
// range test writes that 51 into its expected message, so the two have to change together.
constexpr int32_t TestBuildingCount = 50;

// Gives each test a small set of rules, a flat map and recording hooks. The helpers go two ways:
// the Make functions create objects through the game's own creation, for files the writer makes,
// while MapWithUnits and the Entry and Items functions put files together by hand, also ones the
// writer would not produce.
class ObjectSectionTest : public fixtures::GameStateTest {
protected:
    void SetUp() override {
        GameStateTest::SetUp();
        hooks_ = &RecordHooks();
        // Three pictures in the gallery "faces", so the face index 2 used for the hero below lies
        // inside it.
        hooks_->gallerySizes["faces"] = 3;
        Scenery();
        Sectors();
        SetRules();
        MakeFlatMap(10, 8);
    }

    // The rules the objects are made from; the world reset empties them.
    static void SetRules() {
        using world::DefBuildings;
        // Four skills make the BSKILLS and EXPERIENCES lines of a written human four values long.
        world::SkillCount = 4;
        // Classes 1 to 4 are their own type and the higher ones count as type 1, so every class
        // number up to MaxClass has a usable rule.
        for (int32_t c = 1; c <= world::MaxClass; ++c) world::DefHuman.humanClass[c].classType = c <= 4 ? c : 1;
        world::BuildingCount = TestBuildingCount;
        for (int32_t type = 1; type <= TestBuildingCount; ++type) {
            DefBuildings.building[type].nation = 1;
            // The kind is one less than the type: type 7 is of kind 6 and type 14 of kind 13. The
            // single shape entry makes a building cover just its own hex, so the tests can reckon
            // with one occupied hex per building.
            DefBuildings.building[type].kind = type - 1;
            DefBuildings.building[type].shape.entries = {{0, 0}};
            DefBuildings.building[type].defence = 100;
        }
        // Must come after the loop, which gave type 13 the kind 12. Kind 22 is what makes the
        // reader turn 13 into 11.
        DefBuildings.building[13].kind = 22;
        // Chassis 31 to 100 pass the reader's range check of 1..100 but get no rule here; the
        // tests that build a vehicle use chassis 3.
        for (int32_t chassis = 1; chassis <= 30; ++chassis) {
            world::DefVehicles.chassis[chassis].vehicleType = world::VehicleType::Combined;
            world::DefVehicles.chassis[chassis].unitSize = 1;
        }
    }

    // What a load starts from: a fresh world with the same rules and fakes.
    void ForgetEverything() {
        // The order matters: the rules are set last because the world reset before them would
        // empty them again. No map is made here. A test that loads gets its map from the file, and
        // a test that creates objects first has to call MakeFlatMap after this.
        world::ResetWorldState();
        core::ResetCells(FlowStateCells());
        // The same hooks object goes back in, so what a test has set on it, such as the voice or
        // the gallery sizes, and the calls it has recorded outlive the reset.
        world::SetWorldHooks(hooks_);
        world::SetPortraits(hooks_);
        SetRules();
    }

    // A hex of the map: column i of row y, counted from the row's first column.
    static std::pair<int32_t, int32_t> Hex(int32_t i, int32_t y) {
        // Rows start at different columns, so a test names a hex by its place in the row and gets
        // the map's x from here. A crate at place 5 of row 4 is written as POS 7 4, so that row
        // starts at x 2.
        return {world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i, y};
    }

    // Works for the creation record of any kind, as each has an x and a y. The map must exist
    // before the call, because the row's first column is read from it.
    template <class Record>
    static void At(Record& r, int32_t i, int32_t y) {
        const auto [x, row] = Hex(i, y);
        r.x = x;
        r.y = row;
    }

    static tclovek* MakeHuman(world::thumancreate& r) {
        // The check comes before the creation, in the order the game uses. These are EXPECT and
        // not ASSERT because an ASSERT can only stand in a function that returns nothing; a caller
        // that goes on to use the pointer has to test it itself.
        EXPECT_TRUE(world::CanCreateHuman(r)) << world::LastPlacementError;
        tclovek* human = world::NewHumanObject(r, false);
        EXPECT_NE(human, nullptr);
        return human;
    }

    // A soldier of side 1 standing at column 3 of row 3.
    static world::thumancreate SoldierRecord() {
        // The base record of the human tests, which change a field or two of it. The attributes
        // are stored from index 1, so 11 and 12 are written as ATTR 11 12, and the gender Female
        // as SEX 2.
        world::thumancreate r;
        r.placed = true;
        At(r, 3, 3);
        r.side = 1;
        r.nation = 1;
        r.lives = 900;
        r.name = "Ann Lee";
        r.gender = world::Gender::Female;
        r.humanClass = 1;
        r.attributes[1] = 11;
        r.attributes[2] = 12;
        r.speaker = 'A';
        return r;
    }

    // The number is either a place in the object table or OffTableNumber for a crate kept outside
    // it. The crate takes its hex at once, so two calls must not name the same one.
    static tcrate* MakeCrate(int32_t number, int32_t i, int32_t y, int32_t amount, uint8_t material) {
        world::tcratecreate r;
        r.id = number;
        r.placed = true;
        At(r, i, y);
        r.amount = amount;
        r.material = material;
        EXPECT_TRUE(world::CanCreateCrate(r)) << world::LastPlacementError;
        return world::NewCrateObject(r);
    }

    // One object of each kind in the table, and three crates off it.
    void MakeObjectsOfEveryKind() {
        // The tick is set before anything is created, since the timed crate below reckons the tick
        // it appears at from it: 700 + 525.
        world::CurrentTick = 700;
        world::thumancreate h = SoldierRecord();
        h.ident = "Hero";
        // A face out of a gallery takes other fields than the face made from a seed, which the
        // test of the written text covers.
        h.faceSource = world::FaceSource::Gallery;
        h.galleryName = "faces";
        h.faceIndex = 2;
        h.crawl = true;
        h.importance = 5;
        h.aggressivity = -7;
        h.baseSkills[2] = 3;
        // The experience skills start from nothing, so just the first and the third are set, while
        // the basic skill is set for the second. Values written into the wrong list or one place
        // off would then differ.
        h.skills = {};
        h.skills[1] = 4;
        h.skills[3] = 2;
        hooks_->voice = 0;
        MakeHuman(h);

        // The soldier took number 1, so this vehicle becomes 2 and the building after it 3. The
        // round trip looks them up by these numbers.
        world::tvehiclecreate v;
        v.placed = true;
        At(v, 6, 3);
        v.dir = 4;
        v.side = 2;
        v.nation = 3;
        v.lives = 750;
        v.chassis = 3;
        v.engine = world::EngineKind::Combustion;
        v.control = world::VehicleControl::Computer;
        v.weapon = 20;
        v.energyStore = 50;
        ASSERT_TRUE(world::CanCreateVehicle(v)) << world::LastPlacementError;
        ASSERT_NE(world::NewVehicleObject(v), nullptr);

        // A lab of level 2 with a chosen part, so that the level and the part have values worth
        // carrying through the file.
        world::tbuildingcreate b;
        b.placed = true;
        At(b, 4, 5);
        b.dir = 1;
        b.side = 1;
        b.nation = 1;
        b.lives = 800;
        b.buildingType = LabType;
        b.level = 2;
        b.labPartA = 21;
        int32_t message = 0;
        ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true)) << world::LastPlacementError;
        ASSERT_NE(world::NewBuildingObject(b), nullptr);

        // Created directly and not through MakeCrate, because this crate is not placed yet: it
        // appears later. Its number 9 leaves a gap after 3, which the file has to keep.
        world::tcratecreate timed;
        timed.id = 9;
        At(timed, 7, 5);
        timed.amount = 4;
        timed.material = world::Material::Oil;
        timed.timed = true;
        timed.placeLater = true;
        ASSERT_NE(world::NewCrateObject(timed), nullptr);

        // These stand side by side in row 6 with the amounts 1, 2 and 3. New ones go to the front
        // of the list, so it reads 3, 2, 1, and the amounts are enough to check the order.
        for (int32_t n = 1; n <= 3; ++n) MakeCrate(world::OffTableNumber, n, 6, n, static_cast<uint8_t>(n));
    }

    // The amounts of the off-table crates in list order.
    static std::vector<int32_t> OffTableAmounts() {
        std::vector<int32_t> amounts;
        for (const world::tmapobject* o : world::OffTableObjects()) amounts.push_back(world::As<tcrate>(o)->amount());
        return amounts;
    }

    // The text of the NEW_UNITS section of a text file.
    static std::string UnitsSection(const std::string& text) {
        // The opening word is also the tail of the closing one, but the search returns the first
        // match, and the section opens before it closes.
        const size_t begin = text.find("NEW_UNITS\r\n");
        const size_t end = text.find("END_OF_NEW_UNITS\r\n");
        if (begin == std::string::npos || end == std::string::npos) return "";
        // 18 is the length of the closing word with its line end: 16 letters and underscores, then
        // the carriage return and the line feed. The closing line thus belongs to the text
        // returned.
        return text.substr(begin, end - begin + 18);
    }

    // A map of 10 x 8 hexes and the NEW_UNITS section holding the entries given.
    static GameStateBuilder MapWithUnits(const std::function<void(GameStateBuilder&)>& entries) {
        // The map size stands before the units, because the creation checks need the hexes. The
        // entries are given as a function that writes into the same builder, so one call can add
        // one unit, several, or something malformed.
        GameStateBuilder b;
        b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({10, 8}).Key(kw::END_OF_MAIN_DEFINITIONS).Line();
        b.Key(kw::NEW_UNITS).Line();
        entries(b);
        b.Key(kw::END_OF_NEW_UNITS).Line();
        return b;
    }

    // A UNIT entry of the kind whose definition holds the items given, and an empty game state.
    static std::function<void(GameStateBuilder&)> Entry(int32_t number, uint8_t kindWord,
                                                        const std::function<void(GameStateBuilder&)>& items) {
        // Captures by value: the function returned is kept in the case tables and runs long after
        // this call has ended. Inside a larger entry it is called at once with the builder, as in
        // Entry(...)(b).
        return [=](GameStateBuilder& b) {
            b.Key(kw::UNIT).Int(number).Line().Key(kindWord).Key(kw::DEFINITION).Line();
            items(b);
            b.Key(kw::END_OF_DEFINITION).Key(kw::GAME_STATE).Key(kw::END_OF_GAME_STATE).Line();
        };
    }

    // A UNIT entry with the definition items and the game-state items given.
    static std::function<void(GameStateBuilder&)> StateEntry(int32_t number, uint8_t kindWord,
                                                             const std::function<void(GameStateBuilder&)>& items,
                                                             const std::function<void(GameStateBuilder&)>& state) {
        // Like Entry, but the state is filled in too. The definition is read first and makes the
        // object; the items between GAME_STATE and its end are then applied to it.
        return [=](GameStateBuilder& b) {
            b.Key(kw::UNIT).Int(number).Line().Key(kindWord).Key(kw::DEFINITION).Line();
            items(b);
            b.Key(kw::END_OF_DEFINITION).Key(kw::GAME_STATE).Line();
            state(b);
            b.Key(kw::END_OF_GAME_STATE).Line();
        };
    }

    // The items of a computer-driven vehicle of side 2 at column 5 of row 3 with the engine given.
    static void VehicleItems(GameStateBuilder& b, int32_t engine = world::EngineKind::Combustion) {
        // The three values of COMBINATION are the engine, the control and the weapon, here the
        // engine given, 3 for computer-driven and 0 for no weapon. No driver is needed that way,
        // and the entry stands on its own.
        b.Key(kw::POS).Ints({5, 3, 0}).Key(kw::SIDE).Int(2).Key(kw::HP).Int(1000).Line();
        b.Key(kw::VEHICLE).Key(kw::CHASSIS).Int(3).Key(kw::COMBINATION).Ints({engine, 3, 0}).Line();
    }

    // The items of a building of type 2 at column 4 of row 5.
    static void BuildingItems(GameStateBuilder& b) {
        // The x of POS is the map's own, not a place counted from the row's start as in At.
        b.Key(kw::POS).Ints({6, 5, 0}).Key(kw::SIDE).Int(1).Key(kw::HP).Int(1000).Line();
        b.Key(kw::BUILDING).Key(kw::TYPE).Int(2).Key(kw::LEVEL).Int(1).Key(kw::BASE).Int(0).Line();
    }

    // The text of the object's GAME_STATE as the writer puts it.
    std::string StateText() const {
        // What comes back is the whole file, not one section. A search for a word that should be
        // missing therefore also covers the map's part and the definitions, so the word must not
        // occur there for another reason.
        WriteGameState("", "state.txt", GsMode::Text);
        return fixtures::Text(FileBytes("state.txt"));
    }

    // The items of a placed soldier of side 1 at column i of row 3 (a 10 x 8 map: row 3 starts at column 1).
    static void SoldierItems(GameStateBuilder& b, int32_t column = 4) {
        // Tests add further items after these, and a keyword given twice takes the later value: a
        // second POS replaces this one. That lets a case change one value and keep the rest of a
        // valid soldier.
        b.Key(kw::POS).Ints({column, 3, 2}).Key(kw::SIDE).Int(1).Key(kw::NATION).Int(1).Key(kw::HP).Int(1000).Line();
        // HUMAN opens the values that a human has beyond those of every object. CLASS has to be
        // among them, as a definition without it is refused.
        b.Key(kw::HUMAN)
            .Key(kw::NAME)
            .Str("Bo")
            .Key(kw::SEX)
            .Int(1)
            .Key(kw::CLASS)
            .Int(1)
            .Key(kw::ATTR)
            .Ints({10, 9})
            .Line();
    }

    // Set in SetUp from what RecordHooks returns by reference; nothing here deletes it.
    fixtures::RecordingWorldHooks* hooks_ = nullptr;
};

// Comparing the two files byte for byte catches each value that is written but lost or changed on
// reading, without naming it. The single checks in between tell apart a value that comes back
// right and one that is dropped by writer and reader alike.
TEST_F(ObjectSectionTest, WrittenReadIntoAClearedWorldAndWrittenAgainIsTheSameFile) {
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        MakeFlatMap(10, 8);
        MakeObjectsOfEveryKind();
        // Checked before the write as well, so a changed list order is found here and not mistaken
        // for a fault of the load.
        ASSERT_EQ(OffTableAmounts(), (std::vector<int32_t>{3, 2, 1}));
        // Each writing has a folder of its own, so the second does not replace the first before
        // they are compared.
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", FileOf(form), form);
        ForgetEverything();
        Load("first/" + FileOf(form), form, GsFileKind::SavedGame);
        EXPECT_EQ(OffTableAmounts(), (std::vector<int32_t>{3, 2, 1}));  // the order written
        ASSERT_NE(world::As<tclovek>(ObjectAt(1)), nullptr);
        EXPECT_EQ(world::As<tclovek>(ObjectAt(1))->galleryName, "faces");
        EXPECT_TRUE(world::As<tclovek>(ObjectAt(1))->crawl);
        EXPECT_EQ(world::As<tbuilding>(ObjectAt(3))->labPartA, 21);
        // The crate is 525 ticks ahead when written at tick 700. The saved game brings back the
        // tick and the distance, so the sum is the same as before.
        EXPECT_EQ(world::As<tcrate>(ObjectAt(9))->appearTick(), 700 + 525);
        WriteGameState("second/", FileOf(form), form);
        EXPECT_EQ(FileBytes("second/" + FileOf(form)), FileBytes("first/" + FileOf(form)));
    }
}

// A speaker of zero is a character that would end a string, so both forms are tried, and a crate
// follows the human to show whether the reader is still in step with the file.
TEST_F(ObjectSectionTest, AHumanWithoutASpeakerKeepsNoneAndTheRestOfTheFile) {
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        MakeFlatMap(10, 8);
        world::thumancreate h = SoldierRecord();
        // Set to zero explicitly: a human from a file without any SPEAKER gets '@' instead, as
        // another test shows, so the two cases must stay apart in the file.
        h.speaker = '\0';
        MakeHuman(h);
        MakeCrate(5, 5, 4, 2, world::Material::Cans);
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", FileOf(form), form);
        ForgetEverything();
        Load("first/" + FileOf(form), form, GsFileKind::SavedGame);
        ASSERT_NE(world::As<tclovek>(ObjectAt(1)), nullptr);
        EXPECT_EQ(world::As<tclovek>(ObjectAt(1))->speaker, '\0');
        EXPECT_NE(world::As<tcrate>(ObjectAt(5)), nullptr);  // written after the human
        WriteGameState("second/", FileOf(form), form);
        EXPECT_EQ(FileBytes("second/" + FileOf(form)), FileBytes("first/" + FileOf(form)));
    }
}

// Fixes the exact text the writer gives, down to the two spaces per level and the line ends. A new
// item, a changed order or another default in the writer shows up here first.
TEST_F(ObjectSectionTest, TheTextOfAnUnplacedHumanWithoutIdentifierAndACrate) {
    world::thumancreate h = SoldierRecord();
    // An unplaced human is marked by the word UNPLACED, and its position is written all the same.
    h.placed = false;
    // With a face made from a seed the entry has FACE 0 and RANDOM_SEED 77, and no line names a
    // gallery.
    h.faceSeed = 77;
    // Makes the skills count as experience, so the values stand under EXPERIENCES and not under
    // SKILLS.
    h.skillsAreExperience = true;
    // The hooks choose the voice during the creation, so this has to be set before MakeHuman; it
    // comes out as VOICE 3.
    hooks_->voice = 3;
    MakeHuman(h);
    MakeCrate(5, 5, 4, 2, world::Material::Cans);
    WriteGameState("", "units.txt", GsMode::Text);
    // The human is number 1 and has no identifier, so no line for one appears. The crate is not
    // timed, which SIZE shows as -1 after the amount 2. It has no state to write, but its
    // GAME_STATE still opens and closes, as the reader requires.
    EXPECT_EQ(UnitsSection(fixtures::Text(FileBytes("units.txt"))),
              "NEW_UNITS\r\n"
              "  UNIT 1\r\n"
              "    HUMAN\r\n"
              "    DEFINITION\r\n"
              "      UNPLACED\r\n"
              "      POS 5 3 0\r\n"
              "      SIDE 1\r\n"
              "      NATION 1\r\n"
              "      HP 900\r\n"
              "      HUMAN\r\n"
              "        NAME \"Ann Lee\"\r\n"
              "        SEX 2\r\n"
              "        ATTR 11 12\r\n"
              "        CLASS 1\r\n"
              "        LAST_MISSION 0\r\n"
              "        BSKILLS 0 0 0 0\r\n"
              "        EXPERIENCES 0 0 0 0\r\n"
              "        COLORS 1122867 4478310\r\n"
              "        COLOR_CODE 3234567\r\n"
              "        FACE 0\r\n"
              "        SPEAKER A\r\n"
              "        VOICE 3\r\n"
              "        RANDOM_SEED 77\r\n"
              "    END_OF_DEFINITION\r\n"
              "    GAME_STATE\r\n"
              "      ACTION 0 T 0 0\r\n"
              "      MOVE 5 3 0 6 F\r\n"
              "      UNITMODE T 5 3\r\n"
              "      STATE 4 0\r\n"
              "      WEAPON_LOADING 0 0\r\n"
              "      ATTACK 0 0 F 0\r\n"
              "      PLAN 0 T\r\n"
              "      ANIM_STATES 0 0 0 0\r\n"
              "      KAVRA_FLAG 0 DYING 0\r\n"
              "      SELECTION F 0 0 F\r\n"
              "      DRAW 0 0 0\r\n"
              "      FROM_TO_POS 0 0 0 0 0 0\r\n"
              "      FROM_TO_XY 0 0 0 0\r\n"
              "      LAST_ACTION 32\r\n"
              "      HIT 3 -1 0 255\r\n"
              "      HUMAN\r\n"
              "        LIMITS -1 -1 -1 -1\r\n"
              "        ANIM_LEGS T\r\n"
              "        ACTIVE_ATTACK 1\r\n"
              "    END_OF_GAME_STATE\r\n"
              "  UNIT 5\r\n"
              "    CRATE\r\n"
              "    DEFINITION\r\n"
              "      POS 7 4 0\r\n"
              "      SIDE 0\r\n"
              "      NATION 0\r\n"
              "      HP 200\r\n"
              "      CRATE\r\n"
              "        SIZE 2 -1 CRATE_TYPE 1\r\n"
              "    END_OF_DEFINITION\r\n"
              "    GAME_STATE\r\n"
              "    END_OF_GAME_STATE\r\n"
              "END_OF_NEW_UNITS\r\n");
}

// The file stores how far ahead of the current tick a crate appears and not the tick itself: 1030
// - 1000 is written as 30.
TEST_F(ObjectSectionTest, ACrateKeepsItsTicksAheadOfTheTickItWasWrittenAt) {
    world::CurrentTick = 1000;
    tcrate* crate = MakeCrate(4, 5, 4, 1, world::Material::Cans);
    ASSERT_NE(crate, nullptr);
    // Set by hand after the creation, so the distance is a round number that does not depend on
    // the rules for falling crates.
    crate->appearTick() = 1030;
    WriteGameState("", "units.txt", GsMode::Text);
    EXPECT_NE(UnitsSection(fixtures::Text(FileBytes("units.txt"))).find("SIZE 1 30 CRATE_TYPE 1"), std::string::npos);
    // One file is read in both ways. The tick is 1000 each time; a saved game adds it to the 30,
    // which gives 1030, and a mission map keeps the bare 30.
    struct Case {
        GsFileKind kind;
        int32_t tick;
        int32_t expected;
    };
    // The saved game's tick comes from the file: the crate falls in 30 ticks after it.
    for (const Case& c : {Case{GsFileKind::SavedGame, 1000, 1030}, Case{GsFileKind::MissionMap, 1000, 30}}) {
        SCOPED_TRACE(c.kind == GsFileKind::SavedGame ? "saved game" : "mission map");
        // Clears the tick as well, so the 1000 checked below must have come out of the file.
        ForgetEverything();
        Load("units.txt", GsMode::Text, c.kind);
        EXPECT_EQ(world::CurrentTick, c.tick);
        ASSERT_NE(world::As<tcrate>(ObjectAt(4)), nullptr);
        EXPECT_EQ(world::As<tcrate>(ObjectAt(4))->appearTick(), c.expected);
    }
}

TEST_F(ObjectSectionTest, ValuesTheReaderTurns) {
    // The entry is what the file holds and the check looks at the world after the load. Failures
    // inside the check are reported under the case's name and the form through SCOPED_TRACE.
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> entry;
        std::function<void()> check;
    };
    // Units in these cases stand in row 3 and carry different numbers, which the checks use to
    // find them again. Each case begins with an empty world, so numbers and hexes can repeat from
    // case to case.
    const Case cases[] = {
        {"type 13 of kind 22 is type 11",
         Entry(3, kw::BUILDING,
               [](GameStateBuilder& b) {
                   // SetRules gave type 13 the kind 22, so the reader lowers the type by two.
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::SIDE).Int(1).Key(kw::NATION).Int(1).Key(kw::HP).Int(500);
                   b.Key(kw::BUILDING).Key(kw::TYPE).Int(13).Key(kw::LEVEL).Int(1).Key(kw::BASE).Int(0);
               }),
         [] {
             ASSERT_NE(world::As<tbuilding>(ObjectAt(3)), nullptr);
             EXPECT_EQ(world::As<tbuilding>(ObjectAt(3))->buildingType, 11);
         }},
        {"type 14 of kind 13 stays",
         Entry(3, kw::BUILDING,
               [](GameStateBuilder& b) {
                   // Here the kind and not the type is 13. The type stays as it is, which shows
                   // that the reader goes by the kind 22 and does not mix up the two numbers.
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::SIDE).Int(1).Key(kw::NATION).Int(1).Key(kw::HP).Int(500);
                   b.Key(kw::BUILDING).Key(kw::TYPE).Int(14).Key(kw::LEVEL).Int(1).Key(kw::BASE).Int(0);
               }),
         [] {
             ASSERT_NE(world::As<tbuilding>(ObjectAt(3)), nullptr);
             EXPECT_EQ(world::As<tbuilding>(ObjectAt(3))->buildingType, 14);
         }},
        {"direction 7 is 0",
         Entry(2, kw::HUMAN,
               [](GameStateBuilder& b) {
                   SoldierItems(b);
                   // Replaces the position of SoldierItems, which faces 2. The valid directions
                   // are 0 to 5; 7 is turned to 0 and does not stop the load.
                   b.Key(kw::POS).Ints({4, 3, 7});
               }),
         [] {
             ASSERT_NE(ObjectAt(2), nullptr);
             EXPECT_EQ(ObjectAt(2)->dir, 0);
         }},
        {"direction 5 stays",
         Entry(2, kw::HUMAN,
               [](GameStateBuilder& b) {
                   SoldierItems(b);
                   // 5 is the highest valid direction, so this is the border at which the turning
                   // must not yet begin.
                   b.Key(kw::POS).Ints({4, 3, 5});
               }),
         [] {
             ASSERT_NE(ObjectAt(2), nullptr);
             EXPECT_EQ(ObjectAt(2)->dir, 5);
         }},
        {"SKILLS of older files are experience, with basic skills 0",
         Entry(2, kw::HUMAN,
               [](GameStateBuilder& b) {
                   SoldierItems(b);
                   // The four values are numbered from 1 in the object, so 3000 is experience[2]
                   // and 40 is experience[4]. The basic skills of 2 given just before do not last:
                   // reading SKILLS leaves them 0.
                   b.Key(kw::BSKILLS).Ints({2, 2, 2, 2}).Key(kw::SKILLS).Ints({0, 3000, 0, 40});
                   b.Key(kw::STATE).Int(4);  // older files, dropped
               }),
         [] {
             const tclovek* h = world::As<tclovek>(ObjectAt(2));
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(h->experience[1], 0);
             EXPECT_EQ(h->experience[2], 3000);
             EXPECT_EQ(h->experience[4], 40);
             EXPECT_EQ(h->baseSkill[2], 0);
         }},
        {"the colours, the head code and the face come from the creation",
         Entry(2, kw::HUMAN,
               [](GameStateBuilder& b) {
                   SoldierItems(b);
                   // These three are read and then have no effect: the object shows the hooks'
                   // colours and the head code they give. VOICE and SPEAKER below do count, and of
                   // the speaker's name the first letter is kept.
                   b.Key(kw::COLORS).Ints({1, 2}).Key(kw::COLOR_CODE).Str("9").Key(kw::FACE).Int(5);
                   b.Key(kw::VOICE).Int(4).Key(kw::SPEAKER).Str("Zed");
               }),
         [this] {
             const tclovek* h = world::As<tclovek>(ObjectAt(2));
             ASSERT_NE(h, nullptr);
             EXPECT_EQ(h->skinColor, hooks_->skinColor);
             EXPECT_EQ(h->hairColor, hooks_->hairColor);
             EXPECT_EQ(h->headCode.str(), "3234567");
             EXPECT_EQ(h->voice, 4);
             EXPECT_EQ(h->speaker, 'Z');
         }},
        {"start values: placed, speaker 64, the running mission",
         Entry(2, kw::HUMAN, [](GameStateBuilder& b) { SoldierItems(b); }),
         [] {
             const tclovek* h = world::As<tclovek>(ObjectAt(2));
             ASSERT_NE(h, nullptr);
             EXPECT_TRUE(h->placed);
             // '@' is character 64, the start value for a definition without a SPEAKER.
             EXPECT_EQ(h->speaker, '@');
             // No item in the entry says that the human is placed, so standing on its hex comes
             // from the start value too.
             EXPECT_EQ(world::MapCell(h->x, h->y).occupant, h);
         }},
        {"an entry of a kind no one knows is passed over in the text",
         [](GameStateBuilder& b) {
             // The reader of a text skips word by word to END_OF_DEFINITION, over known keywords,
             // an unknown word and a quoted text with a blank in it. The proper entry after it
             // shows that it stopped at the right place.
             b.Key(kw::UNIT).Int(7).Key(kw::TREE).Key(kw::DEFINITION).Key(kw::POS).Ints({1, 1, 1});
             b.Word("odd").Str("two words").Key(kw::END_OF_DEFINITION).Line();
             Entry(2, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
         },
         [] {
             EXPECT_EQ(ObjectAt(7), nullptr);
             EXPECT_NE(world::As<tclovek>(ObjectAt(2)), nullptr);
         }},
        {"a negative number is an object off the table",
         Entry(-5, kw::HUMAN, [](GameStateBuilder& b) { SoldierItems(b); }),
         [] {
             ASSERT_FALSE(world::OffTableObjects().empty());
             EXPECT_EQ(world::OffTableObjects().front()->id, -5);
             // An object off the table does not count here, whatever its number.
             EXPECT_EQ(world::ObjectCount(), 0);
         }},
        {"a number above the table makes nothing, and the rest of the file loads",
         [](GameStateBuilder& b) {
             // The soldier numbered 2001 stands on column 4 and the next one on column 6, so the
             // second cannot fail because of the first's hex.
             Entry(2001, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
             Entry(4, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e, 6); })(b);
         },
         [] {
             // Number 4 is the one object on the table, yet the count is 4: it gives the highest
             // number in use and not how many objects there are.
             EXPECT_EQ(world::ObjectCount(), 4);
             EXPECT_NE(world::As<tclovek>(ObjectAt(4)), nullptr);
         }},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            // The binary form has no words to pass an unknown entry over by.
            if (form == GsMode::Binary && std::string(c.name).find("passed over") != std::string::npos) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            // Needed for each form and not just each case, since the second load would otherwise
            // find the first one's objects on the hexes.
            ForgetEverything();
            LoadBuilt(MapWithUnits(c.entry), form);
            c.check();
        }
    }
}

// Both soldiers stand on the hex 4, 3. The creation check refuses the second, the reader drops it
// with its state, and the crate after it is still made.
TEST_F(ObjectSectionTest, TheSecondOfTwoHumansOnOneHexIsNotMadeAndTheFileGoesOn) {
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        LoadBuilt(MapWithUnits([](GameStateBuilder& b) {
                      Entry(1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
                      Entry(2, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
                      Entry(3, kw::CRATE, [](GameStateBuilder& e) {
                          // The crate stands on another hex and gives neither side nor lives, so
                          // its creation also shows that an entry may leave these out.
                          e.Key(kw::POS).Ints({6, 3, 0}).Key(kw::CRATE).Key(kw::SIZE).Ints({2, -1});
                      })(b);
                  }),
                  form);
        const tclovek* first = world::As<tclovek>(ObjectAt(1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ObjectAt(2), nullptr);
        // The reason is still there after the crate was made, so a later success does not clear
        // it.
        EXPECT_EQ(world::LastPlacementError, "Cannot create on another object!");
        EXPECT_NE(world::As<tcrate>(ObjectAt(3)), nullptr);
        EXPECT_EQ(world::MapCell(4, 3).occupant, first);
    }
}

// The occupants of a saved game come back inside, whichever of them and their container comes first in the file: a
// human numbered before the building it went into and one after it (both keep the building's hex), a driver numbered
// after its vehicle who boarded from the hex beside it, and a computer's vehicle beside a soldier made before it.
TEST_F(ObjectSectionTest, OccupantsOfASavedGameComeBackInsideInEitherOrder) {
    // Puts a placed human into a building the way the game leaves them: off the map, at the
    // building's position, and each naming the other. The human has to leave the map before x and
    // y change, while they still name the hex it stands on.
    const auto enterBuilding = [](tclovek& human, tbuilding& building) {
        world::RemoveMovingObject(human, true);
        human.x = building.x;
        human.y = building.y;
        human.container = &building;
        // The count is raised first because the occupants are numbered from 1; slot 0 stays
        // unused.
        building.occupants[++building.occupantCount] = &human;
        // The building sees with its occupants, as the game's entering has it.
        world::RemoveObjectFromMap(building, true);
        world::RecomputeBuildingStats(building);
        world::PlaceObjectOnMap(building, true);
    };
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        MakeFlatMap(10, 8);
        world::tvehiclecreate robot;
        // The numbers are given out of order on purpose. The robot is created first but is number
        // 2, and the soldier beside it, created after, is number 1 and so comes first in the file.
        robot.id = 2;
        robot.placed = true;
        At(robot, 4, 3);
        robot.side = 2;
        robot.lives = 1000;
        robot.chassis = 3;
        robot.engine = world::EngineKind::Solar;
        // A computer's vehicle has no one inside, so it must come back by itself although a
        // soldier already stands next to it.
        robot.control = world::VehicleControl::Computer;
        ASSERT_TRUE(world::CanCreateVehicle(robot)) << world::LastPlacementError;
        ASSERT_NE(world::NewVehicleObject(robot), nullptr);
        world::thumancreate first = SoldierRecord();  // beside the robot
        first.id = 1;
        tclovek* early = MakeHuman(first);
        world::tbuildingcreate b;
        b.placed = true;
        At(b, 4, 5);
        b.side = 1;
        b.lives = 1000;
        b.buildingType = 2;
        int32_t message = 0;
        ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true)) << world::LastPlacementError;
        tbuilding* building = world::NewBuildingObject(b);  // number 3
        world::thumancreate later = SoldierRecord();
        // Away from the building for now, since a placed human cannot be created on a hex that is
        // taken; enterBuilding moves him in below.
        At(later, 2, 5);
        tclovek* late = MakeHuman(later);  // number 4
        world::tvehiclecreate jeep;
        jeep.placed = true;
        At(jeep, 6, 2);
        jeep.side = 1;
        jeep.lives = 1000;
        jeep.chassis = 3;
        jeep.engine = world::EngineKind::Solar;
        // This vehicle is driven by a human, so its state names a driver, who comes later in the
        // file than the vehicle.
        jeep.control = world::VehicleControl::Manual;
        ASSERT_TRUE(world::CanCreateVehicle(jeep)) << world::LastPlacementError;
        tvehicle* vehicle = world::NewVehicleObject(jeep);  // number 5
        world::thumancreate driverRecord = SoldierRecord();
        // Place 7 is next to the jeep's place 6. The driver keeps this position after he has got
        // in, unlike the occupants of the building, who take over its position.
        At(driverRecord, 7, 2);
        tclovek* driver = MakeHuman(driverRecord);  // number 6, beside the jeep
        ASSERT_TRUE(early && building && late && vehicle && driver);
        enterBuilding(*early, *building);
        enterBuilding(*late, *building);
        // Taken off the map before he is put inside, so his hex is free for the bystander.
        world::RemoveMovingObject(*driver, true);
        driver->container = vehicle;
        vehicle->driver = driver;
        // Another soldier stands where the driver got in.
        world::thumancreate bystander = SoldierRecord();
        // He becomes number 7, one after the driver. If the load left driver 6 standing on the hex
        // he boarded from, this soldier would find it taken and could not be made again.
        At(bystander, 7, 2);
        MakeHuman(bystander);
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", FileOf(form), form);

        ForgetEverything();
        Load("first/" + FileOf(form), form, GsFileKind::SavedGame);
        const auto* inBuilding = world::As<tbuilding>(ObjectAt(3));
        const auto* inVehicle = world::As<tvehicle>(ObjectAt(5));
        // Stops before the pointers are used. Objects 2, 3 and 5 are the robot, the building and
        // the jeep.
        ASSERT_TRUE(inBuilding != nullptr && inVehicle != nullptr && world::As<tvehicle>(ObjectAt(2)) != nullptr);
        ASSERT_EQ(inBuilding->occupantCount, 2);
        // Number 1 comes before the building 3 in the file and number 4 after it; both must end up
        // inside.
        for (int32_t n : {1, 4}) {
            const tclovek* human = world::As<tclovek>(ObjectAt(n));
            ASSERT_NE(human, nullptr) << n;
            EXPECT_EQ(human->container.get(), inBuilding) << n;
            // A place count of 0 says that the human stands on no hex, though the building's
            // position is also his own. He still counts as placed, which the next check shows.
            EXPECT_EQ(human->placeCount, 0) << n;
            EXPECT_TRUE(human->placed) << n;
        }
        // The order inside is that of entering, so it must come from the file's list and not from
        // the order in which the humans were made.
        EXPECT_EQ(inBuilding->occupants[1].get(), ObjectAt(1));
        EXPECT_EQ(inBuilding->occupants[2].get(), ObjectAt(4));
        // The hex belongs to the building, not to one of the two humans who share its position.
        EXPECT_EQ(world::MapCell(inBuilding->x, inBuilding->y).occupant, inBuilding);
        ASSERT_NE(world::As<tclovek>(ObjectAt(6)), nullptr);
        EXPECT_EQ(world::As<tclovek>(ObjectAt(6))->container.get(), inVehicle);
        EXPECT_EQ(world::As<tclovek>(ObjectAt(6))->placeCount, 0);
        EXPECT_EQ(inVehicle->driver.get(), ObjectAt(6));
        EXPECT_EQ(world::MapCell(inVehicle->x, inVehicle->y).occupant, inVehicle);
        // The bystander holds the hex from which the driver boarded, so the driver gave it up
        // again or did not take it.
        EXPECT_EQ(world::MapCell(Hex(7, 2).first, 2).occupant, ObjectAt(7));
        WriteGameState("second/", FileOf(form), form);
        EXPECT_EQ(FileBytes("second/" + FileOf(form)), FileBytes("first/" + FileOf(form)));
    }
}

// An object a saved game holds that cannot be made again stops the load with its number and the reason; a mission's
// map passes over it (the test above this one).
TEST_F(ObjectSectionTest, AnObjectOfASavedGameThatCannotBeMadeAgainIsAnError) {
    // Each case breaks off at a creation check and not at a range check: the values can be read,
    // but the object cannot stand there. The message joins the unit's number and the reason from
    // the check.
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> entries;
        std::string error;
    };
    const Case cases[] = {
        {"two soldiers on one hex",
         [](GameStateBuilder& b) {
             Entry(1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
             Entry(2, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b);
         },
         "Unit 2 cannot be made again: Cannot create on another object!"},
        {"a building on a soldier",
         [](GameStateBuilder& b) {
             // The soldier stands on column 6 of row 3, which is the one hex the building of type
             // 2 would cover.
             Entry(1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e, 6); })(b);
             Entry(2, kw::BUILDING, [](GameStateBuilder& e) {
                 e.Key(kw::POS).Ints({6, 3, 0}).Key(kw::SIDE).Int(1).Key(kw::HP).Int(1000).Line();
                 e.Key(kw::BUILDING).Key(kw::TYPE).Int(2).Key(kw::LEVEL).Int(1).Key(kw::BASE).Int(0).Line();
             })(b);
         },
         "Unit 2 cannot be made again: Cannot build on another unit"},
        {"a vehicle off the map",
         [](GameStateBuilder& b) {
             Entry(1, kw::VEHICLE, [](GameStateBuilder& e) {
                 // Column 40 fits the range allowed for POS but lies outside the map of 10
                 // columns, so the vehicle's own check is the one that refuses it.
                 e.Key(kw::POS).Ints({40, 3, 0}).Key(kw::SIDE).Int(2).Key(kw::HP).Int(1000).Line();
                 e.Key(kw::VEHICLE).Key(kw::CHASSIS).Int(3).Key(kw::COMBINATION).Ints({2, 3, 0}).Line();
             })(b);
         },
         "Unit 1 cannot be made again: Vehicle out of map!"},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            ForgetEverything();
            const std::string name = form == GsMode::Text ? "hand.txt" : "hand.bin";
            // Put into a file by hand so that Load can be told that it is a saved game.
            PutFile(name, MapWithUnits(c.entries).Bytes(form));
            try {
                Load(name, form, GsFileKind::SavedGame);
                ADD_FAILURE() << "loaded";
            } catch (const EGameStateError& e) {
                EXPECT_EQ(e.Text(), c.error);
            }
            // The loading flag has to be down again after an error too, or the next test would run
            // as if a load were under way.
            EXPECT_FALSE(world::GameStateLoading);
        }
    }
}

TEST_F(ObjectSectionTest, ValuesOutsideTheirRangeAndMissingKeywords) {
    // Adds the case's items to a complete soldier. The later value of a repeated keyword counts,
    // so the error can only come from what the case adds.
    const auto human = [](const std::function<void(GameStateBuilder&)>& more) {
        return Entry(1, kw::HUMAN, [more](GameStateBuilder& b) {
            SoldierItems(b);
            more(b);
        });
    };
    // Gives a chassis but no combination. A case that adds a bad value is stopped while that value
    // is read; the case that adds nothing gets as far as the end of the definition and fails for
    // the missing keyword.
    const auto vehicle = [](const std::function<void(GameStateBuilder&)>& more) {
        return Entry(1, kw::VEHICLE, [more](GameStateBuilder& b) {
            b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::VEHICLE).Key(kw::CHASSIS).Int(3);
            more(b);
        });
    };
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> entry;
        std::string error;
        bool madeFirst = false;  // the error comes after the object was made
    };
    // Built from the same count as the rules, so the upper bound in the message follows
    // TestBuildingCount.
    const std::string noType = "Value 51 out of range 1.." + std::to_string(TestBuildingCount) + " for TYPE";
    const Case cases[] = {
        {"a column no step may leave", human([](GameStateBuilder& b) {
             // Three above the smallest 32-bit number, where stepping to a neighbouring hex could
             // run past the end of the type. The reader allows a position 16 bits and refuses this
             // before any step is reckoned.
             b.Key(kw::POS).Ints({-2147483645, 3, 0});
         }),
         "Value -2147483645 out of range -32768..32767 for POS"},
        {"a row no step may leave", human([](GameStateBuilder& b) {
             // 40000 would fit 32 bits without trouble but is above 32767, so the same limit holds
             // for the row.
             b.Key(kw::POS).Ints({4, 40000, 0});
         }),
         "Value 40000 out of range -32768..32767 for POS"},
        {"side 9", human([](GameStateBuilder& b) { b.Key(kw::SIDE).Int(9); }), "Value 9 out of range 0..8 for SIDE"},
        {"side -1", human([](GameStateBuilder& b) { b.Key(kw::SIDE).Int(-1); }), "Value -1 out of range 0..8 for SIDE"},
        {"nation 4", human([](GameStateBuilder& b) { b.Key(kw::NATION).Int(4); }),
         "Value 4 out of range 0..3 for NATION"},
        {"class 0", human([](GameStateBuilder& b) { b.Key(kw::CLASS).Int(0); }),
         "Value 0 out of range 1..21 for CLASS"},
        {"class 22", human([](GameStateBuilder& b) { b.Key(kw::CLASS).Int(22); }),
         "Value 22 out of range 1..21 for CLASS"},
        // A human of class 0 could be played, but the game saved from it would never load.
        {"a human without its class",
         Entry(1, kw::HUMAN,
               [](GameStateBuilder& b) {
                   b.Key(kw::POS).Ints({4, 3, 2}).Key(kw::SIDE).Int(1).Key(kw::NATION).Int(1).Line();
                   b.Key(kw::HUMAN).Key(kw::NAME).Str("Bo").Key(kw::SEX).Int(1).Key(kw::ATTR).Ints({10, 9}).Line();
               }),
         "Keyword 'CLASS' expected"},
        {"a vehicle without its chassis",
         Entry(1, kw::VEHICLE,
               [](GameStateBuilder& b) {
                   // The combination is there and valid, so the missing chassis is the first fault
                   // found.
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::VEHICLE).Key(kw::COMBINATION).Ints({1, 1, 0});
               }),
         "Keyword 'CHASSIS' expected"},
        {"a vehicle without its combination", vehicle([](GameStateBuilder&) {}), "Keyword 'COMBINATION' expected"},
        {"a building without its type",
         Entry(1, kw::BUILDING,
               [](GameStateBuilder& b) {
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::BUILDING).Key(kw::LEVEL).Int(1);
               }),
         "Keyword 'TYPE' expected"},
        {"chassis 101", vehicle([](GameStateBuilder& b) { b.Key(kw::CHASSIS).Int(101); }),
         "Value 101 out of range 1..100 for CHASSIS"},
        {"chassis 0", vehicle([](GameStateBuilder& b) { b.Key(kw::CHASSIS).Int(0); }),
         "Value 0 out of range 1..100 for CHASSIS"},
        {"engine 6", vehicle([](GameStateBuilder& b) {
             // The three values of COMBINATION have ranges of their own, 1..5 for the engine, 1..5
             // for the control and 0..200 for the weapon, but the message names the keyword for
             // each of them. These three cases put the bad value in each place in turn.
             b.Key(kw::COMBINATION).Ints({6, 1, 0});
         }),
         "Value 6 out of range 1..5 for COMBINATION"},
        {"control 0", vehicle([](GameStateBuilder& b) {
             b.Key(kw::COMBINATION).Ints({1, 0, 0});
         }),
         "Value 0 out of range 1..5 for COMBINATION"},
        {"weapon 201", vehicle([](GameStateBuilder& b) {
             b.Key(kw::COMBINATION).Ints({1, 1, 201});
         }),
         "Value 201 out of range 0..200 for COMBINATION"},
        {"building type past the rules",
         Entry(1, kw::BUILDING,
               [](GameStateBuilder& b) {
                   // One past the last type of the rules: 51 against 1..50.
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::BUILDING).Key(kw::TYPE).Int(TestBuildingCount + 1);
               }),
         noType},
        {"crate material 5",
         Entry(1, kw::CRATE,
               [](GameStateBuilder& b) {
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::CRATE).Key(kw::SIZE).Ints({1, -1});
                   b.Key(kw::CRATE_TYPE).Int(5);
               }),
         "Value 5 out of range 1..4 for CRATE_TYPE"},
        {"crate material 0",
         Entry(1, kw::CRATE,
               [](GameStateBuilder& b) {
                   // The materials run from 1 to 4, so 0 does not stand for "none" in a crate's
                   // definition and is refused like 5.
                   b.Key(kw::POS).Ints({4, 3, 0}).Key(kw::CRATE_TYPE).Int(0);
               }),
         "Value 0 out of range 1..4 for CRATE_TYPE"},
        {"no DEFINITION after the kind",
         [](GameStateBuilder& b) {
             b.Key(kw::UNIT).Int(1).Key(kw::HUMAN).Key(kw::POS).Ints({4, 3, 0});
         },
         "Keyword 'DEFINITION' expected"},
        {"no GAME_STATE after the definition",
         [](GameStateBuilder& b) {
             b.Key(kw::UNIT).Int(1).Key(kw::HUMAN).Key(kw::DEFINITION);
             SoldierItems(b);
             // The object is made at END_OF_DEFINITION, before the reader finds UNIT where
             // GAME_STATE should be. That is why this case has madeFirst set and the check for an
             // empty place is left out.
             b.Key(kw::END_OF_DEFINITION).Key(kw::UNIT);
         },
         "Keyword 'GAME_STATE' expected", true},
        {"an item in the game state",
         [](GameStateBuilder& b) {
             b.Key(kw::UNIT).Int(1).Key(kw::CRATE).Key(kw::DEFINITION).Key(kw::POS).Ints({4, 3, 0});
             // PLAN is a proper item in a human's state, but a crate has no state items, so the
             // same word is an error here.
             b.Key(kw::END_OF_DEFINITION).Key(kw::GAME_STATE).Key(kw::PLAN).Ints({0, 0});
         },
         "Unexpected keyword 'PLAN'", true},
        {"a game-state item in the definition", human([](GameStateBuilder& b) { b.Key(kw::PLAN); }),
         "Unexpected keyword 'PLAN'"},
        {"a word in the definition", human([](GameStateBuilder& b) { b.Word("BOGUS"); }), "Unknown keyword found"},
        {"something else than UNIT", [](GameStateBuilder& b) { b.Key(kw::HEXES); }, "Unexpected keyword 'HEXES'"},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            ForgetEverything();
            try {
                LoadBuilt(MapWithUnits(c.entry), form);
                ADD_FAILURE() << "no error";
            } catch (const EGameStateError& e) {
                EXPECT_EQ(e.Text(), c.error);
            }
            if (!c.madeFirst) {
                EXPECT_EQ(world::ObjectAt(1), nullptr);  // nothing was made of the entry
            }
            // Both flags must be down after a load that failed at any point, be it in the middle
            // of a definition or after an object was made.
            EXPECT_FALSE(world::GameStateLoading);
            EXPECT_FALSE(GameStateAfterLoad);
        }
    }
}

// The text form passes over an entry of an unknown kind; the binary form cannot, so the same kind
// stops the load with its name.
TEST_F(ObjectSectionTest, AnUnknownKindInABinaryFileIsAnUnexpectedKeyword) {
    try {
        LoadBuilt(MapWithUnits([](GameStateBuilder& b) {
                      b.Key(kw::UNIT).Int(7).Key(kw::TREE).Key(kw::DEFINITION).Key(kw::END_OF_DEFINITION);
                  }),
                  GsMode::Binary);
        ADD_FAILURE() << "no error";
    } catch (const EGameStateError& e) {
        EXPECT_EQ(e.Text(), "Unexpected keyword 'TREE'");
    }
}

// Saves one object of each of the three main kinds and looks at what the end of a load works out
// for them, which the file itself does not hold.
TEST_F(ObjectSectionTest, ALoadEndsWithTheHumansOnTheirHexesAndEveryUnitsValues) {
    world::thumancreate h = SoldierRecord();
    MakeHuman(h);
    world::tvehiclecreate v;
    v.placed = true;
    At(v, 6, 3);
    v.side = 2;
    v.lives = 1000;
    v.chassis = 3;
    v.engine = world::EngineKind::Solar;
    v.control = world::VehicleControl::Computer;
    ASSERT_TRUE(world::CanCreateVehicle(v));
    ASSERT_NE(world::NewVehicleObject(v), nullptr);
    world::tbuildingcreate b;
    b.placed = true;
    At(b, 4, 5);
    b.side = 1;
    b.lives = 1000;
    b.buildingType = 2;
    int32_t message = 0;
    ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true));
    ASSERT_NE(world::NewBuildingObject(b), nullptr);
    WriteGameState("", "units.bin", GsMode::Binary);

    ForgetEverything();
    // Forgets the calls made while the objects were first created, so that the palette call found
    // below can only come from the load.
    hooks_->ClearCalls();
    Load("units.bin", GsMode::Binary);
    const tclovek* human = world::As<tclovek>(ObjectAt(1));
    const tvehicle* vehicle = world::As<tvehicle>(ObjectAt(2));
    const tbuilding* building = world::As<tbuilding>(ObjectAt(3));
    ASSERT_TRUE(human != nullptr && vehicle != nullptr && building != nullptr);
    EXPECT_EQ(world::MapCell(human->x, human->y).occupant, human);
    EXPECT_EQ(world::MapCell(vehicle->x, vehicle->y).occupant, vehicle);
    EXPECT_EQ(world::MapCell(building->x, building->y).occupant, building);
    // The values are computed only once the loading flag is down.
    EXPECT_EQ(human->speed, 12);
    // The 100 is the defence that SetRules gives each building type.
    EXPECT_EQ(building->defence, 100);
    const std::vector<std::string> calls = hooks_->Calls();
    // Number 2 is the vehicle, the second object created above.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "recolor_vehicle_palettes(#2)"), calls.end());
    EXPECT_FALSE(world::GameStateLoading);
    EXPECT_FALSE(GameStateAfterLoad);
}

// The file holds no maximum of lives: a load gives a new building under construction as many as its lives, as its
// construction keeps them, and every other building the full 1000 (a load that gave the site 1000 would send the
// engineers to repair it).
TEST_F(ObjectSectionTest, ALoadGivesABuildingSiteTheMaximumItsConstructionKeeps) {
    // All three buildings are saved with 300 lives. What differs is whether the type is an upgrade
    // of another, with -1 for none, and whether the building is under construction; both must hold
    // for a maximum of 300.
    struct Case {
        const char* name;
        int32_t upgradedFrom;
        bool underConstruction;
        int32_t maxLives;
    };
    const Case cases[] = {
        {"a new building's site", -1, true, 300},
        {"an upgrade under way", 1, true, 1000},
        {"a standing building", -1, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetEverything();
        MakeFlatMap(10, 8);
        // Set after ForgetEverything, which fills the rules anew, and set again before the load,
        // since the reader has to know whether the type is an upgrade.
        world::DefBuildings.building[2].upgradedFrom = c.upgradedFrom;
        world::tbuildingcreate b;
        b.placed = true;
        At(b, 4, 5);
        b.side = 1;
        b.lives = 300;
        b.buildingType = 2;
        int32_t message = 0;
        ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true));
        tbuilding* made = world::NewBuildingObject(b);
        ASSERT_NE(made, nullptr);
        // Written straight into the object: a building from a record starts as finished, and the
        // file carries the activity.
        if (c.underConstruction) made->activity = world::actUnderConstruction;
        // The value the running game would have. It is not in the file, so the load has to arrive
        // at it by itself.
        made->maxLives = static_cast<int16_t>(c.maxLives);
        WriteGameState("", "site.bin", GsMode::Binary);

        ForgetEverything();
        world::DefBuildings.building[2].upgradedFrom = c.upgradedFrom;
        Load("site.bin", GsMode::Binary);
        const tbuilding* building = world::As<tbuilding>(ObjectAt(1));
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(world::IsUnderConstruction(building), c.underConstruction);
        EXPECT_EQ(building->lives, 300);
        EXPECT_EQ(building->maxLives, c.maxLives);
    }
    // The other tests expect type 2 to be no upgrade.
    world::DefBuildings.building[2].upgradedFrom = -1;
}

// A workshop keeps its product after the delivery, idle: a load gives it back, as it does while it works.
TEST_F(ObjectSectionTest, AWorkshopKeepsItsLastProductThroughALoad) {
    // The workshop is looked up by its kind, so the test does not depend on the type numbers. The
    // search ends at the first match, and 0 means that there is none.
    int32_t type = 0;
    for (int32_t t = 1; t <= world::BuildingCount && type == 0; ++t) {
        if (world::BuildingKindOf(t) == world::BuildingKind::Workshop) type = t;
    }
    ASSERT_NE(type, 0) << "no workshop in the rules";
    // Idle and producing are tried in turn, because the product must not be dropped just because
    // no work is going on.
    for (const world::ActivityCode activity : {world::actIdle, world::actProduce}) {
        SCOPED_TRACE(activity);
        ForgetEverything();
        MakeFlatMap(10, 8);
        world::tbuildingcreate b;
        b.placed = true;
        At(b, 4, 5);
        b.side = 1;
        b.lives = 1000;
        b.buildingType = static_cast<uint8_t>(type);
        int32_t message = 0;
        ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true));
        tbuilding* made = world::NewBuildingObject(b);
        ASSERT_NE(made, nullptr);
        made->activity = activity;
        // Slots 1 to 4 hold the product. The values are not all alike, so slots that change places
        // in the file show up.
        made->research[1] = 2, made->research[2] = 1, made->research[3] = 1, made->research[4] = 2;
        WriteGameState("", "workshop.bin", GsMode::Binary);

        ForgetEverything();
        Load("workshop.bin", GsMode::Binary);
        const tbuilding* building = world::As<tbuilding>(ObjectAt(1));
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->research[1], 2);
        EXPECT_EQ(building->research[2], 1);
        EXPECT_EQ(building->research[3], 1);
        EXPECT_EQ(building->research[4], 2);
    }
}

TEST_F(ObjectSectionTest, ASecondObjectSectionFreesTheFirstsObjectsFromTheGrid) {
    // The grid of the first section stays (no SIZE before the second), so its hexes must not keep the freed units.
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        // Both sections put their soldier on the hex 4, 3. If the hex still named the first one,
        // the second would be refused as standing on another object.
        GameStateBuilder file = MapWithUnits(
            [](GameStateBuilder& b) { Entry(1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(b); });
        file.Key(kw::NEW_UNITS).Line();
        Entry(2, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); })(file);
        file.Key(kw::END_OF_NEW_UNITS).Line();
        LoadBuilt(file, form);
        // Number 1 is gone: a new section replaces the objects of the one before and does not add
        // to them.
        EXPECT_EQ(ObjectAt(1), nullptr);
        ASSERT_NE(ObjectAt(2), nullptr);
        EXPECT_EQ(world::MapCell(4, 3).occupant, ObjectAt(2));
    }
}

// What the writer leaves out and how it lays out the values it writes.
TEST_F(ObjectSectionTest, TheWhenRulesAndLayoutsOfTheGameStateItems) {
    // Returns a function that makes the soldier and then changes one thing on him, so that a case
    // states just what differs from a freshly made human. It runs later, after the world has been
    // cleared for the case.
    const auto soldier = [this](const std::function<void(tclovek&)>& change) {
        return [this, change] {
            // MakeHuman takes its record by a reference that is not const, which a temporary
            // cannot bind to; the pointer gives it an object that lives until the call is over.
            tclovek* human = MakeHuman(*std::make_unique<world::thumancreate>(SoldierRecord()));
            ASSERT_NE(human, nullptr);
            change(*human);
        };
    };
    // A computer's vehicle with the engine given. The engine alone decides whether the fuel is
    // written.
    const auto vehicle = [](uint8_t engine) {
        return [engine] {
            world::tvehiclecreate v;
            v.placed = true;
            At(v, 6, 3);
            v.side = 2;
            v.lives = 1000;
            v.chassis = 3;
            v.engine = engine;
            v.control = world::VehicleControl::Computer;
            ASSERT_TRUE(world::CanCreateVehicle(v)) << world::LastPlacementError;
            ASSERT_NE(world::NewVehicleObject(v), nullptr);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* text;
        bool written;
    };
    // HIT and OTHER begin with the number of values that follow. HIT is left out when its first
    // two values are both -1, whatever the third is. OTHER goes up to the last value set: a 4 in
    // the third place gives 3, then 0 and F for the two before it, then 4. UNSUITABLE writes all
    // nine marks as soon as one is set.
    const Case cases[] = {
        {"a vehicle whose engine is of kind 3 has no fuel", vehicle(world::EngineKind::Aldurium), "NEW_FUEL", false},
        {"a vehicle with another engine has", vehicle(world::EngineKind::Solar), "      NEW_FUEL ", true},
        {"a human without orders has no queue", soldier([](tclovek&) {}), "TASKS", false},
        {"hits: the first -1 and the second 5",
         soldier([](tclovek& h) { h.lastAttackerId = -1, h.lastHitTick = 5, h.lastAttackerSide = 7; }),
         "      HIT 3 -1 5 7\r\n", true},
        {"hits: both -1", soldier([](tclovek& h) { h.lastAttackerId = -1, h.lastHitTick = -1; }), "HIT", false},
        {"other: the layout up to the last value set", soldier([](tclovek& h) { h.other3 = 4; }),
         "        OTHER 3 0 F 4\r\n", true},
        {"other: a boolean alone", soldier([](tclovek& h) { h.other2 = true; }), "        OTHER 2 0 T\r\n", true},
        {"other: nothing set", soldier([](tclovek&) {}), "OTHER", false},
        {"one target mark of nine set", soldier([](tclovek& h) { h.sideMark[8] = 3; }),
         "      UNSUITABLE -1 -1 -1 -1 -1 -1 -1 -1 3\r\n", true},
        {"the flag and the dying counter on one line", soldier([](tclovek& h) { h.carriedFlag = 2, h.dying = 9; }),
         "      KAVRA_FLAG 2 DYING 9\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each state is searched for words that must be missing, so nothing of the case before may
        // be left in the world.
        ForgetEverything();
        MakeFlatMap(10, 8);
        c.make();
        const std::string state = StateText();
        // One comparison serves both kinds of case: the text must be found where it is expected
        // and missing where it is not. The whole file is shown on failure.
        EXPECT_EQ(state.find(c.text) != std::string::npos, c.written) << state;
    }
}

TEST_F(ObjectSectionTest, PixelPositionsAreScaledToTheEditionThatReads) {
    struct Case {
        const char* name;
        core::EditionKind edition;
        bool smallFile;
        // The pairs are an x and a y each, and the two directions have ratios of their own. From
        // full to small, x goes 28 to 18 and 14 to 9, and y goes 24 to 16 and 12 to 8; the other
        // way round gives the first numbers back.
        std::array<int32_t, 6> stored;  // DRAW x y, FROM_TO_XY x1 y1 x2 y2
        std::array<int32_t, 6> read;
    };
    // Where the file and the reader agree, numbers such as 5 and 7 are used, which a scaling
    // applied by mistake would change.
    const Case cases[] = {
        {"full file, small edition", core::EditionKind::Small, false, {28, 24, 28, 24, 14, 12}, {18, 16, 18, 16, 9, 8}},
        {"small file, full edition", core::EditionKind::Full, true, {18, 16, 18, 16, 9, 8}, {28, 24, 28, 24, 14, 12}},
        {"small file, small edition", core::EditionKind::Small, true, {18, 16, 5, 6, 7, 8}, {18, 16, 5, 6, 7, 8}},
        {"full file, full edition", core::EditionKind::Full, false, {28, 24, 5, 6, 7, 8}, {28, 24, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            ForgetEverything();
            // Holds for the rest of this pass and ends with it, so the next case starts from the
            // usual edition.
            core::ScopedEdition edition(c.edition);
            const std::array<int32_t, 6> v = c.stored;
            GameStateBuilder b;
            b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({10, 8});
            // This word in the main definitions is how the file says which edition wrote it;
            // without it the file counts as the full edition's.
            if (c.smallFile) b.Key(kw::SMALL_VERSION);
            b.Key(kw::END_OF_MAIN_DEFINITIONS).Line().Key(kw::NEW_UNITS).Line();
            StateEntry(
                1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); },
                [&v](GameStateBuilder& e) {
                    e.Key(kw::DRAW).Ints({v[0], v[1], 3}).Line();
                    e.Key(kw::FROM_TO_XY).Ints({v[2], v[3], v[4], v[5]}).Line();
                })(b);
            b.Key(kw::END_OF_NEW_UNITS).Line();
            LoadBuilt(b, form);
            const world::tmapobject* o = ObjectAt(1);
            ASSERT_NE(o, nullptr);
            // The four values of FROM_TO_XY are kept from index 1.
            EXPECT_EQ((std::array<int32_t, 6>{o->drawX, o->drawY, o->fromToXY[1], o->fromToXY[2], o->fromToXY[3],
                                              o->fromToXY[4]}),
                      c.read);
            // The third value of DRAW is no position, so it stays 3 in all four cases.
            EXPECT_EQ(o->drawValue, 3);
        }
    }
}

// The items whose count chooses their layout, and the counts of outside input, each checked before use.
TEST_F(ObjectSectionTest, LayoutErrorsAndBadCountsStopTheLoad) {
    using Items = std::function<void(GameStateBuilder&)>;
    // Wraps the items of a case in the state of a complete soldier; the two below do the same for
    // a vehicle and a building. The definitions are valid, so the load gets as far as the state.
    const auto human = [](const Items& state) {
        return StateEntry(
            1, kw::HUMAN, [](GameStateBuilder& b) { SoldierItems(b); }, state);
    };
    const auto vehicle = [](const Items& state) {
        return StateEntry(
            1, kw::VEHICLE, [](GameStateBuilder& b) { VehicleItems(b); }, state);
    };
    const auto building = [](const Items& state) {
        return StateEntry(
            1, kw::BUILDING, [](GameStateBuilder& b) { BuildingItems(b); }, state);
    };
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> entry;
        std::string error;
        bool textOnly = false;  // a boolean stands before the error
    };
    // Where a count is too high, the case also supplies that many values. The file is then
    // complete, and it can only be the count itself that is refused, not an early end of the data.
    const Case cases[] = {
        {"craters", human([](GameStateBuilder& b) {
             b.Key(kw::CRATERS).Ints({3, 1, 2, 3});
         }),
         "Load crate(rs) error."},
        {"hits", human([](GameStateBuilder& b) {
             // Three is the count the writer uses for HIT; with four there is no layout to read
             // the values by.
             b.Key(kw::HIT).Ints({4, 1, 2, 3, 4});
         }),
         "Load hits error."},
        {"turret specs", vehicle([](GameStateBuilder& b) {
             b.Key(kw::VEHICLE).Key(kw::SPECS).Ints({2, 1, 2});
         }),
         "Load behemoth weapon error."},
        {"other on a vehicle", vehicle([](GameStateBuilder& b) {
             // A vehicle has no OTHER values at all, so the count of 1 does not matter and the
             // message is a different one from that of a bad count.
             b.Key(kw::OTHER).Ints({1, 5});
         }),
         "Load \"other\" type error."},
        {"other 5", human([](GameStateBuilder& b) {
             b.Key(kw::OTHER).Ints({5, 1});
         }),
         "Load \"other\" error."},
        {"other 0", human([](GameStateBuilder& b) {
             // 0 and 5 lie on either side of the counts that have a layout, and both give the same
             // error.
             b.Key(kw::OTHER).Ints({0, 1});
         }),
         "Load \"other\" error."},
        {"dismantle F", building([](GameStateBuilder& b) {
             b.Key(kw::DISMANTLE).Word("F").Ints({1, 900});
         }),
         "Load dismantle error.", true},
        {"31 points after the own hex", human([](GameStateBuilder& b) {
             // The count leaves out the unit's own hex, which comes first, so a count of n is
             // followed by n + 1 pairs: 32 of them for 31.
             b.Key(kw::REQUEST).Int(31);
             for (int32_t i = 0; i < 32; ++i) b.Ints({4, 3});
         }),
         "Bad count 31 in REQUEST"},
        {"17 inside", building([](GameStateBuilder& b) {
             b.Key(kw::IS_INSIDE).Int(17);
             for (int32_t i = 0; i < 17; ++i) b.Int(0);
         }),
         "Bad count 17 in IS_INSIDE"},
        {"16 smoke elements", vehicle([](GameStateBuilder& b) {
             b.Key(kw::SMOKE_ELEMENTS).Int(16);
             for (int32_t i = 0; i < 16; ++i) b.Int(0);
         }),
         "Bad count 16 in SMOKE_ELEMENTS"},
        {"10 copies", vehicle([](GameStateBuilder& b) {
             b.Key(kw::COPY).Int(10);
             for (int32_t i = 0; i < 10; ++i) b.Int(0);
         }),
         "Bad count 10 in COPY"},
        {"a negative count", human([](GameStateBuilder& b) {
             // A negative count must be caught before it is used as a loop bound or a size; the
             // one pair after it is the own hex.
             b.Key(kw::REQUEST).Ints({-1, 4, 3});
         }),
         "Bad count -1 in REQUEST"},
        {"a cargo material of none", vehicle([](GameStateBuilder& b) {
             // The same limit as for crates: the materials end at 4.
             b.Key(kw::CARGO).Ints({5, 10});
         }),
         "Bad number 5 in CARGO"},
        {"a previous hex off the map", human([](GameStateBuilder& b) {
             // Column 40 passes the 16-bit range but is not on the map, so it gets the message
             // about the hex. The case further down with 40000 fails at the range before the map
             // is asked.
             b.Key(kw::MOVE).Ints({40, 3, 0, 2}).Word("T");
         }),
         "Bad previous hex 40 3 in MOVE", true},
        {"a letter of two characters", human([](GameStateBuilder& b) {
             // An order is known by a single letter, so a text of two cannot name one.
             b.Key(kw::TASKS).Key(kw::TASK).Str("MM").Ints({1, 1, 0}).Key(kw::END_OF_TASKS);
         }),
         "Bad order letter \"MM\" in TASK"},
        {"an order's values before any order", human([](GameStateBuilder& b) {
             // PARAMS belongs to the order read last, and here no TASK came before it that could
             // take the values.
             b.Key(kw::TASKS).Key(kw::PARAMS).Ints({1, 1}).Key(kw::END_OF_TASKS);
         }),
         "Unexpected keyword 'PARAMS'"},
        {"an item of another kind", human([](GameStateBuilder& b) { b.Key(kw::IS_MASON).Int(0); }),
         "Unexpected keyword 'IS_MASON'"},
        {"a turret weapon of none", building([](GameStateBuilder& b) { b.Key(kw::TURRET_WEAPON).Int(201); }),
         "Value 201 out of range 0..200 for TURRET_WEAPON"},
        {"a turret weapon past its field", building([](GameStateBuilder& b) { b.Key(kw::TURRET_WEAPON).Int(300); }),
         "Value 300 out of range 0..200 for TURRET_WEAPON"},
        {"a previous hex no step may leave", human([](GameStateBuilder& b) {
             b.Key(kw::MOVE).Ints({40000, 3});
         }),
         "Value 40000 out of range -32768..32767 for MOVE"},
        {"a facing of none on the previous hex", human([](GameStateBuilder& b) {
             // The third value is a facing, from 0 to 5. The hex before it is on the map, so the
             // facing is the first thing wrong.
             b.Key(kw::MOVE).Ints({3, 3, 9, 2}).Word("T");
         }),
         "Value 9 out of range 0..5 for MOVE", true},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            // A word such as T or F is how the text form writes a boolean, so these entries are
            // tried in the text form alone.
            if (c.textOnly && form == GsMode::Binary) continue;
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            ForgetEverything();
            try {
                LoadBuilt(MapWithUnits(c.entry), form);
                ADD_FAILURE() << "no error";
            } catch (const EGameStateError& e) {
                EXPECT_EQ(e.Text(), c.error);
            }
            EXPECT_FALSE(world::GameStateLoading);
        }
    }
}

TEST_F(ObjectSectionTest, ALockFuelAndCargoAreTurnedAsTheyAreRead) {
    using Items = std::function<void(GameStateBuilder&)>;
    // Opens the vehicle's own part of the state before the case's items, since the lock, the fuel,
    // the cargo and the smoke are found there. Both lambdas copy the items they are given, because
    // the entry is used after this one returns.
    const auto vehicle = [](const Items& state) {
        return StateEntry(
            1, kw::VEHICLE, [](GameStateBuilder& b) { VehicleItems(b); },
            [state](GameStateBuilder& b) {
                b.Key(kw::VEHICLE);
                state(b);
            });
    };
    struct Case {
        const char* name;
        GsFileKind kind;
        Items state;
        std::function<void(const tvehicle&)> check;
    };
    // The lock is just a T or F in the file and becomes a tick: 100 in a mission map, 5000 + 100
    // in a saved game at tick 5000, and 0 when not set. The older fuel is multiplied by ten, so 5
    // gives 50; 2000000000 times ten would not fit 32 bits, so the limit of 100000 must hold
    // without that product overflowing.
    const Case cases[] = {
        {"a set lock in a mission map", GsFileKind::MissionMap,
         [](GameStateBuilder& b) { b.Key(kw::IS_DRIVER).Int(0).Word("T"); },
         [](const tvehicle& v) { EXPECT_EQ(v.driverLockTick, 100); }},
        {"a set lock in a saved game", GsFileKind::SavedGame,
         [](GameStateBuilder& b) { b.Key(kw::IS_DRIVER).Int(0).Word("T"); },
         [](const tvehicle& v) { EXPECT_EQ(v.driverLockTick, 5000 + 100); }},
        {"a lock not set", GsFileKind::SavedGame, [](GameStateBuilder& b) { b.Key(kw::IS_DRIVER).Int(0).Word("F"); },
         [](const tvehicle& v) { EXPECT_EQ(v.driverLockTick, 0); }},
        {"fuel above the tank", GsFileKind::SavedGame,
         [](GameStateBuilder& b) { b.Key(kw::NEW_FUEL).Int(100001).Word("T"); },
         [](const tvehicle& v) {
             // One more than the tank takes is cut to the full 100000, and a vehicle with fuel
             // does not come back as out of it, although the file says T.
             EXPECT_EQ(v.fuel, 100000);
             EXPECT_FALSE(v.outOfFuel);
         }},
        {"fuel in the tank", GsFileKind::SavedGame, [](GameStateBuilder& b) { b.Key(kw::NEW_FUEL).Int(0).Word("T"); },
         [](const tvehicle& v) {
             EXPECT_EQ(v.fuel, 0);
             EXPECT_TRUE(v.outOfFuel);
         }},
        {"the older fuel in tenths", GsFileKind::SavedGame, [](GameStateBuilder& b) { b.Key(kw::FUEL).Int(5); },
         [](const tvehicle& v) { EXPECT_EQ(v.fuel, 50); }},
        {"the older fuel above the tank", GsFileKind::SavedGame,
         [](GameStateBuilder& b) { b.Key(kw::FUEL).Int(2000000000); },
         [](const tvehicle& v) { EXPECT_EQ(v.fuel, 100000); }},
        {"cargo adds to the total", GsFileKind::SavedGame,
         [](GameStateBuilder& b) {
             // Each CARGO names one material and its amount. The total is not in the file; it
             // grows as the amounts are read: 30, then 35.
             b.Key(kw::CARGO).Ints({2, 30}).Line().Key(kw::CARGO).Ints({4, 5});
         },
         [](const tvehicle& v) {
             EXPECT_EQ(v.cargo[2], 30);
             EXPECT_EQ(v.cargo[4], 5);
             EXPECT_EQ(v.cargoTotal, 35);
         }},
        {"the smoke ring from its first slot", GsFileKind::SavedGame,
         [](GameStateBuilder& b) {
             // Two elements follow the count. The first is of kind 0 and has no values, so the
             // next number, 3, is already the kind of the second, and 1 to 5 are its values, kept
             // from index 1.
             b.Key(kw::SMOKE_ELEMENTS).Ints({2, 0, 3, 1, 2, 3, 4, 5});
         },
         [](const tvehicle& v) {
             EXPECT_EQ(v.smokeStart, 0);
             EXPECT_EQ(v.smokeCount, 2);
             EXPECT_EQ(v.smokeRing[0].kind, 0);
             EXPECT_EQ(v.smokeRing[1].kind, 3);
             EXPECT_EQ(v.smokeRing[1].values[5], 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForgetEverything();
        GameStateBuilder b;
        // The tick is what tells a lock in a saved game from one in a mission map.
        b.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({10, 8}).Key(kw::TICK).Int(5000);
        b.Key(kw::END_OF_MAIN_DEFINITIONS).Line().Key(kw::NEW_UNITS).Line();
        vehicle(c.state)(b);
        b.Key(kw::END_OF_NEW_UNITS).Line();
        PutFile("hand.txt", b.Bytes(GsMode::Text));
        // The kind differs from case to case, so the file is loaded by name with the kind given.
        Load("hand.txt", GsMode::Text, c.kind);
        const tvehicle* v = world::As<tvehicle>(ObjectAt(1));
        ASSERT_NE(v, nullptr);
        c.check(*v);
    }
}

// A world whose objects name each other, written, read into a cleared world and written again.
class ObjectReferenceTest : public ObjectSectionTest {
protected:
    // An unplaced human takes no hex, so several can be made at one position, and it may even be
    // one where a building is to stand.
    tclovek* Human(int32_t i, int32_t y, bool placed) {
        world::thumancreate r = SoldierRecord();
        At(r, i, y);
        r.placed = placed;
        return MakeHuman(r);
    }

    // Builds the links between objects by hand, for each pair in both directions where the game
    // keeps both. The pointers in the fixture are filled again on each call.
    void MakeWorld() {
        world::CurrentTick = 300;
        tamer = Human(2, 2, true);
        animal = Human(4, 2, true);
        walker = Human(6, 5, true);
        // These five are inside something or attached to it, so they are made unplaced. The guests
        // and the mason have the position of the building that is created below; placed, they
        // would block it.
        driver = Human(8, 6, false);
        carried = Human(8, 6, false);
        guest1 = Human(3, 5, false);
        guest2 = Human(3, 5, false);
        mason = Human(3, 5, false);
        ASSERT_TRUE(tamer && animal && walker && driver && carried && guest1 && guest2 && mason);

        world::tvehiclecreate v;
        v.placed = true;
        At(v, 7, 3);
        v.side = 1;
        v.lives = 1000;
        v.chassis = 3;
        v.engine = world::EngineKind::Combustion;
        v.control = world::VehicleControl::Manual;
        ASSERT_TRUE(world::CanCreateVehicle(v)) << world::LastPlacementError;
        vehicle = world::As<tvehicle>(world::NewVehicleObject(v));
        world::tbuildingcreate b;
        b.placed = true;
        At(b, 3, 5);
        b.side = 1;
        b.lives = 1000;
        b.buildingType = 2;
        int32_t message = 0;
        ASSERT_TRUE(world::CanCreateBuilding(b, true, message, true)) << world::LastPlacementError;
        building = world::As<tbuilding>(world::NewBuildingObject(b));
        ASSERT_TRUE(vehicle && building);

        vehicle->driver = driver;
        // The lock is 40 ticks away here, yet the test expects 100 after the load: the file keeps
        // just that there is a lock, not how long it still lasts.
        vehicle->driverLockTick = world::CurrentTick + 40;
        driver->container = vehicle;
        carried->container = vehicle;
        carried->transport = vehicle;
        building->occupantCount = 2;
        // The slots count from 1, so a count of 2 means slots 1 and 2.
        building->occupants[1] = guest1;
        building->occupants[2] = guest2;
        guest1->container = building;
        guest2->container = building;
        // The building names its mason, but he is not one of its occupants and has no container.
        building->mason = mason;
        animal->tamer = tamer;

        // The walker steps from the hex on its left.
        walker->betweenHexes = true;
        walker->prevX = walker->x - 1;
        // Between two hexes the walker holds both, so the load must place him on the one he came
        // from as well.
        walker->prevY = walker->y;
        walker->moveFacing = 3;
        walker->moveDir = 0;

        world::OrderNode* order = world::AddOrder(*tamer, true);
        // The target has a higher number than the human who holds the order, so it is not there
        // yet when the order is read.
        order->letter = 'a', order->target = animal, order->param1 = 4;
        for (int32_t i = 0; i < 2; ++i) {
            world::OrderNode* leg = world::AddOrder(*tamer, true);
            // Two legs that repeat, after an order that does not. They go to different columns and
            // check that the queue keeps its order and each order its own flag.
            leg->letter = 'M', leg->x = 5 + i, leg->y = 1, leg->repeat = true;
        }
        world::OrderNode* fetch = world::AddOrder(*walker, true);
        // A negative parameter and a building as target, where the order above has a positive one
        // and a human.
        fetch->letter = 'g', fetch->target = building, fetch->param2 = -3;

        world::tmakeway* request = world::NewMakeWayRequest(*walker);
        // The number of points is set before the points are filled in. Point 0 is the walker's own
        // hex and the other two lie to its right.
        world::SetMakeWayPointCount(*request, 3);
        for (int32_t i = 0; i < 3; ++i) world::SetMakeWayPoint(*request, i, walker->x + i, walker->y);
        // The number of users has to match those who follow the request, here the tamer and the
        // animal.
        request->users = 2;
        tamer->serveFor = request;
        animal->serveFor = request;
        // A request its owner gave up: the vehicle follows it alone.
        world::tmakeway* orphan = world::NewMakeWayRequest(*animal);
        world::FreeMakeWayRequest(orphan, false);
        world::SetMakeWayPointCount(*orphan, 1);
        orphan->users = 1;
        vehicle->serveFor = orphan;
    }

    // These point into the current world and are stale as soon as ForgetEverything has run; a test
    // that needs the objects after a load has to remember their numbers.
    tclovek* tamer = nullptr;
    tclovek* animal = nullptr;
    tclovek* walker = nullptr;
    tclovek* driver = nullptr;
    tclovek* carried = nullptr;
    tclovek* guest1 = nullptr;
    tclovek* guest2 = nullptr;
    tclovek* mason = nullptr;
    tvehicle* vehicle = nullptr;
    tbuilding* building = nullptr;
};

TEST_F(ObjectReferenceTest, EveryReferenceNamesTheSameObjectsAfterARoundTrip) {
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        MakeFlatMap(10, 8);
        MakeWorld();
        // Taken now, because the numbers are what stays the same when the objects are made anew.
        const int32_t t = tamer->id, a = animal->id, w = walker->id, d = driver->id, c = carried->id;
        const int32_t g1 = guest1->id, g2 = guest2->id, m = mason->id, v = vehicle->id, b = building->id;
        // The sides' vision and the explored hexes as a game in play has them.
        FinishObjectsAfterLoad();
        MakeFolder("first");
        MakeFolder("second");
        WriteGameState("first/", FileOf(form), form);
        ForgetEverything();
        Load("first/" + FileOf(form), form, GsFileKind::SavedGame);
        WriteGameState("second/", FileOf(form), form);
        EXPECT_EQ(FileBytes("second/" + FileOf(form)), FileBytes("first/" + FileOf(form)));

        const auto human = [](int32_t n) { return world::As<tclovek>(ObjectAt(n)); };
        const tvehicle* car = world::As<tvehicle>(ObjectAt(v));
        const tbuilding* house = world::As<tbuilding>(ObjectAt(b));
        ASSERT_TRUE(car != nullptr && house != nullptr && human(t) && human(a) && human(w));
        EXPECT_EQ(car->driver, ObjectAt(d));
        // The tick is 300 again, so the lock that ended at 340 now ends at 400.
        EXPECT_EQ(car->driverLockTick, world::CurrentTick + 100);
        EXPECT_EQ(human(d)->container, car);
        EXPECT_EQ(human(c)->container, car);
        EXPECT_EQ(human(c)->transport, car);
        EXPECT_EQ(house->occupantCount, 2);
        EXPECT_EQ(house->occupants[1], ObjectAt(g1));
        EXPECT_EQ(house->occupants[2], ObjectAt(g2));
        EXPECT_EQ(house->mason, ObjectAt(m));
        EXPECT_EQ(human(a)->tamer, ObjectAt(t));

        // The tamer had three orders: the one with the target and then the two legs. The checks
        // follow the list to its end, so a lost or doubled order is found.
        const world::OrderNode* first = human(t)->orders;
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->target, ObjectAt(a));
        EXPECT_EQ(first->param1, 4);
        ASSERT_TRUE(first->next != nullptr && first->next->next != nullptr);
        EXPECT_FALSE(first->repeat);
        EXPECT_TRUE(first->next->repeat && first->next->next->repeat);
        EXPECT_EQ(first->next->next->next, nullptr);
        ASSERT_NE(human(w)->orders, nullptr);
        EXPECT_EQ(human(w)->orders->target, house);
        EXPECT_EQ(human(w)->orders->param2, -3);

        // The walker occupies both hexes, and each placement counts once.
        const tclovek& walking = *human(w);
        EXPECT_EQ(world::MapCell(walking.x, walking.y).occupant, &walking);
        EXPECT_EQ(world::MapCell(walking.x - 1, walking.y).occupant, &walking);
        // One for each of the two hexes. A load that placed the walker twice on the same hex would
        // give a higher count and leave the hex occupied after he has gone.
        EXPECT_EQ(walking.placeCount, 2);
        EXPECT_EQ(human(t)->placeCount, 1);

        const world::tmakeway* request = walking.request;
        ASSERT_NE(request, nullptr);
        // Two again: the tamer and the animal are counted once each as their references are
        // resolved.
        EXPECT_EQ(request->users, 2);
        EXPECT_EQ(world::MakeWayPointCount(*request), 3);
        EXPECT_EQ(world::MakeWayPoint(*request, 2), std::make_pair(walking.x + 2, walking.y));
        EXPECT_EQ(human(t)->serveFor, request);
        EXPECT_EQ(human(a)->serveFor, request);
        // The given-up request comes back as a new one of nobody's on the vehicle's own hex.
        const world::tmakeway* orphan = car->serveFor.get();
        ASSERT_NE(orphan, nullptr);
        EXPECT_EQ(orphan->owner, nullptr);
        EXPECT_EQ(orphan->users, 1);
        // The request was made for the animal, but with no owner left to write its points, its
        // place is taken from the vehicle that follows it.
        EXPECT_EQ(world::MakeWayPoint(*orphan, 0), std::make_pair(car->x, car->y));
    }
}

// A reference to an object whose creation failed resolves to none; the references of its dropped state go with it.
TEST_F(ObjectReferenceTest, AReferenceToAnObjectThatWasNotMadeIsNone) {
    for (GsMode form : UnitFileForms) {
        SCOPED_TRACE(UnitFormName(form));
        ForgetEverything();
        // Two humans on one hex: the second is not made; the first names it as its tamer, and it serves the first.
        LoadBuilt(MapWithUnits([](GameStateBuilder& b) {
                      StateEntry(
                          1, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); },
                          [](GameStateBuilder& e) {
                              // A count of 0 is followed by one pair, the own hex, so the first
                              // human has a request that the second could follow.
                              e.Key(kw::REQUEST).Ints({0, 4, 3}).Line();
                              // Names a unit that has not been read yet. Whether it exists is
                              // known only once its own entry has been tried, so the number cannot
                              // be turned into a pointer here.
                              e.Key(kw::HUMAN).Key(kw::TAMER).Int(2).Line();
                          })(b);
                      StateEntry(
                          2, kw::HUMAN, [](GameStateBuilder& e) { SoldierItems(e); },
                          [](GameStateBuilder& e) {
                              // This state belongs to a human that is not made, yet it has to be
                              // read to its end for the file to go on. Its references must not
                              // reach the first human.
                              e.Key(kw::SERVE_FOR).Int(1).Line();
                              e.Key(kw::HUMAN).Key(kw::TAMER).Int(1).Line();
                          })(b);
                  }),
                  form);
        const tclovek* first = world::As<tclovek>(ObjectAt(1));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(ObjectAt(2), nullptr);
        EXPECT_EQ(first->tamer, nullptr);
    }
}

// The building weapon comes with its sprites and palette; the stored-material marks add up as they are read.
TEST_F(ObjectSectionTest, ABuildingsWeaponAndMaterialMarksAsTheyAreRead) {
    // The mark is what the building must hold after all items of the case were read. A single word
    // gives that material; cans and oil together give the mark for any of the three, not that of
    // the last word.
    struct Case {
        const char* name;
        std::function<void(GameStateBuilder&)> items;
        uint8_t mark;
    };
    const Case cases[] = {
        {"cans", [](GameStateBuilder& b) { b.Key(kw::CANS); }, world::Material::Cans},
        {"oil", [](GameStateBuilder& b) { b.Key(kw::OIL); }, world::Material::Oil},
        {"aldurium", [](GameStateBuilder& b) { b.Key(kw::ALDURIUM); }, world::Material::Aldurite},
        {"cans and oil", [](GameStateBuilder& b) { b.Key(kw::CANS).Key(kw::OIL); }, world::Material::AnyOfThree},
    };
    for (const Case& c : cases) {
        for (GsMode form : UnitFileForms) {
            SCOPED_TRACE(std::string(c.name) + ", " + UnitFormName(form));
            ForgetEverything();
            // The loop reuses the same hooks, so calls recorded by the pass before would satisfy
            // the checks below.
            hooks_->ClearCalls();
            LoadBuilt(MapWithUnits(StateEntry(
                          1, kw::BUILDING, [](GameStateBuilder& b) { BuildingItems(b); },
                          [&c](GameStateBuilder& b) {
                              // The keyword BUILDING opens the building's part of the state; the
                              // material words of the case follow in it.
                              b.Key(kw::BUILDING).Key(kw::TURRET_WEAPON).Int(20).Line();
                              c.items(b);
                          })),
                      form);
            const tbuilding* building = world::As<tbuilding>(ObjectAt(1));
            ASSERT_NE(building, nullptr);
            EXPECT_EQ(building->buildingMaterial, c.mark);
            EXPECT_EQ(building->turretWeapon, 20);
            const std::vector<std::string> calls = hooks_->Calls();
            // The sprites are asked for by the weapon's number, 20, and the palette below by the
            // building's, 1.
            EXPECT_NE(std::find(calls.begin(), calls.end(), "LoadWeaponSprites(20)"), calls.end());
            EXPECT_NE(std::find(calls.begin(), calls.end(), "priprav_paletu_pro_zbran_budovy(#1)"), calls.end());
        }
    }
}

}  // namespace
}  // namespace flow
