// The creation checks: every refusal with its message, what a yes leaves in the record (the vehicle to board, the
// driver, the footprint, a site moved onto a slot or a source), and what loading, previews and unexplored hexes
// change.
#include "world/creation_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/rules_vehicles.h"
#include "world/sight.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Row 10 of the 20 x 20 map runs from column 5 (an edge hex) to 24 (the other edge); (12, 10) lies well inside.
constexpr int32_t X = 12;
constexpr int32_t Y = 10;
// Written to LastPlacementError before a check. A yes must leave it as it is, so finding this text
// afterwards shows that the check gave no message of its own.
constexpr const char* PreviousError = "the previous failure";

// Chassis of the fixture by UNIT_SIZE code.
constexpr int32_t SevenHexChassis = 1;     // code 3
// The chassis size sets how many hexes are probed: 7 is the vehicle's hex and the ring around it,
// 10 adds the first three probes of the second ring, and 19 adds all twelve.
constexpr int32_t TenHexChassis = 2;       // code 4
constexpr int32_t NineteenHexChassis = 3;  // code 5

// The helpers are public, and those of the base are made public by the using lines, because the
// lambdas of the refusal table are not members and reach them through the alias Fx. SetUp lays
// down rules and a flat map on which a plain request is accepted, so a test states just what
// differs from that.
class CreationChecksTest : public PredicateTest {
public:
    using PredicateTest::Building;
    using PredicateTest::Human;
    using PredicateTest::PutInside;
    using PredicateTest::TypeOfKind;
    using PredicateTest::Vehicle;

    void SetUp() override {
        PredicateTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 20);
        // Every building type stands on its hex and the one to the right, with its entrance two rows below.
        for (int32_t type = 1; type <= MaxBuilding; ++type) {
            DefBuildings.building[type].shape = Shape({{0, 0}, {1, 0}});
            DefBuildings.building[type].entrances = Shape({{0, 2}});
        }
        DefVehicles.chassis[SevenHexChassis].unitSize = 3;
        DefVehicles.chassis[TenHexChassis].unitSize = 4;
        DefVehicles.chassis[NineteenHexChassis].unitSize = 5;
        // Set 1: trees that occupy their hex (no picture has a shape); set 2: ground cover whose picture 1 has a
        // shape, so that it leaves its hex free; set 5 is not defined.
        tdefenviroment& trees = DefEnvironments.element[1];
        trees.defined = true;
        trees.name = "Tree";
        trees.type = 2;
        trees.count = 3;
        trees.destroyable = true;
        tdefenviroment& cover = DefEnvironments.element[2];
        cover.defined = true;
        cover.name = "Cover";
        cover.count = 2;
        cover.pictureShape[0] = Shape({{0, 0}});
        LastPlacementError = PreviousError;
    }

    static tshape Shape(std::vector<ShapeEntry> entries) {
        tshape s;
        s.entries = std::move(entries);
        return s;
    }

    // A new map with nothing on it, for the next case of a table.
    void FreshSite() {
        // The table is cleared and the map made anew together, so that no cell keeps pointing at
        // an object of the previous case. The rules of SetUp are not laid again, and the loading
        // test sets GameStateLoading back itself between its cases.
        ClearObjectTable();
        MakeFlatMap(20, 20);
        LastPlacementError = PreviousError;
    }

    // Puts the object onto its hex of the grid.
    template <class T>
    static T* Stand(T* object) {
        // Checks that probe hexes meet an object through the cell's occupant, so making one is not
        // enough. A single cell is filled, even for a building whose type covers two, and the
        // tests therefore choose exactly the hex that is to be hit.
        object->placed = true;
        MapCell(object->x, object->y).occupant = object;
        return object;
    }
    // The object becomes the one the info panel shows.
    static tmapobject* Shown(tmapobject* object) {
        MainSelectedObject = object;
        return object;
    }
    static tclovek* StandingHuman(int32_t humanClass, int32_t side, int32_t x, int32_t y) {
        return Stand(Human(humanClass, side, x, y));
    }
    static tvehicle* StandingVehicle(int32_t control, int32_t side, int32_t x, int32_t y) {
        return Stand(Vehicle(control, side, x, y));
    }
    static tbuilding* StandingBuilding(int32_t kind, int32_t side, int32_t x, int32_t y) {
        return Stand(Building(kind, side, x, y));
    }
    static tcrate* StandingCrate(int32_t material, int32_t x, int32_t y) {
        tcrate* crate = Put<tcrate>(0, 1, x, y);
        crate->material = static_cast<uint8_t>(material);
        return Stand(crate);
    }
    static tenvelement* Element(int32_t x, int32_t y, uint8_t set = 1) {
        tenvcreate record;
        record.x = x;
        record.y = y;
        record.set = set;
        record.variant = 1;
        // Set by hand because the record goes straight to NewEnvironmentElement, without
        // CanCreateEnvironment, which otherwise works this out from the set and its picture.
        record.occupiesHex = true;
        return NewEnvironmentElement(record);
    }

    static thumancreate HumanAt(int32_t x, int32_t y, int32_t humanClass = HumanClass::Soldier) {
        thumancreate r;
        r.placed = true;
        r.x = x;
        r.y = y;
        r.side = 1;
        r.humanClass = static_cast<uint8_t>(humanClass);
        return r;
    }
    // The default chassis probes its own hex and the ring around it; tests of the second ring name
    // a larger one. The facing matters to those alone, as it sets where their second ring starts.
    static tvehiclecreate VehicleAt(int32_t x, int32_t y, int32_t control = VehicleControl::Manual,
                                    int32_t chassis = SevenHexChassis, int32_t dir = 0) {
        tvehiclecreate r;
        r.placed = true;
        r.x = x;
        r.y = y;
        r.dir = static_cast<uint8_t>(dir);
        r.side = 1;
        r.chassis = chassis;
        r.control = control;
        return r;
    }
    static tbuildingcreate BuildingAt(int32_t kind, int32_t x, int32_t y, int32_t dir = 0) {
        tbuildingcreate r;
        r.placed = true;
        r.x = x;
        r.y = y;
        r.dir = static_cast<uint8_t>(dir);
        r.side = 1;
        // The tests of extensions give their factory side 1 and nation 1 too, so that it matches
        // this record.
        r.nation = 1;
        r.buildingType = TypeOfKind(kind);
        return r;
    }
    static tcratecreate CrateAt(int32_t x, int32_t y) {
        tcratecreate r;
        r.placed = true;
        r.x = x;
        r.y = y;
        r.material = Material::Cans;
        return r;
    }
    static tenvcreate EnvironmentAt(int32_t x, int32_t y, uint8_t set = 1, uint8_t variant = 1) {
        tenvcreate r;
        r.x = x;
        r.y = y;
        r.set = set;
        r.variant = variant;
        return r;
    }

    // The building check as the scripts call it (makeShape and checkUnknown set) or as given.
    bool CheckBuilding(tbuildingcreate r, bool makeShape = true, bool checkUnknown = true) {
        // The record comes by value, so a moved site, a new facing or a footprint is lost on
        // return. Tests that look at those call CanCreateBuilding with a record of their own; what
        // remains here is the answer, LastPlacementError and messageId.
        return CanCreateBuilding(r, makeShape, messageId, checkUnknown);
    }
    bool CheckBuilding(int32_t kind, int32_t x = X, int32_t y = Y) { return CheckBuilding(BuildingAt(kind, x, y)); }

    // The building check writes 0 or the number of a message, so a -1 found here means that it did
    // not write at all.
    int32_t messageId = -1;
};

// ---------------------------------------------------------------------------------------------------------------
// One refusal per message

struct RefusalCase {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and arrange their whole scene
    // through the fixture. The argument matters to the building cases, whose message number lands
    // in the fixture's messageId.
    bool (*run)(CreationChecksTest& t);
    std::string message;
    int32_t messageId = -1;  // the building check's; -1 for the other checks
};

// Each case runs with a fixture object of its own, set up anew, so a scene needs no clearing away
// before the next one.
class CreationRefusalTest : public CreationChecksTest, public ::testing::WithParamInterface<RefusalCase> {};

using Fx = CreationChecksTest;

const RefusalCase refusalCases[] = {
    // Identifiers
    {"IdentifierTakenWhateverTheCase",
     [](Fx&) {
         Fx::Human(HumanClass::Soldier, 2, 3, 3)->ident = "BOSS";
         thumancreate r = Fx::HumanAt(X, Y);
         // The comparison ignores case, but the message quotes the identifier as the new record
         // spells it, not as the object in the table does.
         r.ident = "Boss";
         return CanCreateHuman(r);
     },
     "Identifier 'Boss' already used"},
    // Humans
    {"HumanOnAnEdgeHex",
     [](Fx&) {
         // Row 10 starts at column 5, so this hex exists but lies on the edge. It is refused to a
         // human, though an environment element may stand there.
         thumancreate r = Fx::HumanAt(5, Y);
         return CanCreateHuman(r);
     },
     "Coordinates out of map!"},
    {"HumanOnABuilding",
     [](Fx&) {
         Fx::StandingBuilding(BuildingKind::Depot, 1, X, Y);
         thumancreate r = Fx::HumanAt(X, Y);
         return CanCreateHuman(r);
     },
     "Cannot create on another object!"},
    {"HumanOnARiderVehicleOfSide0",
     [](Fx&) {
         // The class fits, so side 0 is what refuses: a desert warrior may board a mastodont of
         // side 2 in the boarding test below.
         Fx::StandingVehicle(VehicleControl::Rider, 0, X, Y);
         thumancreate r = Fx::HumanAt(X, Y, HumanClass::DesertWarrior);
         return CanCreateHuman(r);
     },
     "Cannot enter this vehicle!"},
    {"HumanOnADrivenVehicle",
     [](Fx&) {
         // A soldier may board an empty manual vehicle of this side; the driver already inside is
         // the reason for the no.
         Fx::PutInside(Fx::Human(HumanClass::Soldier), Fx::StandingVehicle(VehicleControl::Manual, 1, X, Y));
         thumancreate r = Fx::HumanAt(X, Y);
         return CanCreateHuman(r);
     },
     "Cannot enter this vehicle!"},
    {"SoldierOnAMastodont",
     [](Fx&) {
         Fx::StandingVehicle(VehicleControl::Rider, 1, X, Y);
         thumancreate r = Fx::HumanAt(X, Y);
         return CanCreateHuman(r);
     },
     "Only desert warrior can ride mastodont!"},
    // Crates
    {"CrateOnAnEdgeHex", [](Fx&) { return CanCreateCrate(Fx::CrateAt(X, 0)); }, "Coordinates out of map!"},
    {"CrateOnAUnit",
     [](Fx&) {
         Fx::StandingHuman(HumanClass::Soldier, 1, X, Y);
         return CanCreateCrate(Fx::CrateAt(X, Y));
     },
     "Cannot create here!"},
    // Vehicles
    {"VehicleNextToTheEdge",
     [](Fx&) {
         // The vehicle's own hex in column 6 would pass, but the ring around it takes in (5, 10),
         // which is an edge hex.
         tvehiclecreate r = Fx::VehicleAt(6, Y);
         return CanCreateVehicle(r);
     },
     "Vehicle out of map!"},
    {"VehicleBesideAnElement",
     [](Fx&) {
         // The six neighbours of a hex lie at (0, -1), (1, 0), (1, 1), (0, 1), (-1, 0) and (-1,
         // -1), numbered 0 to 5 as directions. So this element stands in the vehicle's ring, while
         // offset (-1, 1) would already be in the second ring.
         Fx::Element(X - 1, Y - 1);
         tvehiclecreate r = Fx::VehicleAt(X, Y);
         return CanCreateVehicle(r);
     },
     "Cannot create on environment!"},
    {"VehicleBesideABuilding",
     [](Fx&) {
         Fx::StandingBuilding(BuildingKind::Depot, 1, X + 1, Y);
         tvehiclecreate r = Fx::VehicleAt(X, Y);
         return CanCreateVehicle(r);
     },
     "Cannot create on another object!"},
    {"ComputerVehicleOnAHuman",
     [](Fx&) {
         Fx::StandingHuman(HumanClass::Soldier, 1, X, Y);
         tvehiclecreate r = Fx::VehicleAt(X, Y, VehicleControl::Computer);
         return CanCreateVehicle(r);
     },
     "This vehicle cannot be driven by human"},
    {"MastodontOnASoldier",
     [](Fx&) {
         // The human stands beside the vehicle's hex and not on it: the class is asked of a human
         // found in the ring as well.
         Fx::StandingHuman(HumanClass::Soldier, 1, X, Y + 1);
         tvehiclecreate r = Fx::VehicleAt(X, Y, VehicleControl::Rider);
         return CanCreateVehicle(r);
     },
     "This animal can be rided only by Desert Warrior"},
    {"VehicleOnTwoHumans",
     [](Fx&) {
         // One fitting human on the probed hexes becomes the driver; a second one turns the answer
         // into a no, even though one of them stands right on the vehicle's hex.
         Fx::StandingHuman(HumanClass::Soldier, 1, X, Y - 1);
         Fx::StandingHuman(HumanClass::Engineer, 1, X, Y);
         tvehiclecreate r = Fx::VehicleAt(X, Y);
         return CanCreateVehicle(r);
     },
     "Only one man can drive a vehicle!"},
    // Buildings
    {"ExtensionWithoutAFactory", [](Fx& t) { return t.CheckBuilding(BuildingKind::ExtTrack); },
     "Cannot link extension to factory", 0},
    {"ExtensionWhoseFactoryHasOneOfItsType",
     [](Fx& t) {
         tbuilding* factory = Fx::Building(BuildingKind::Factory, 1, 10, 10);
         factory->nation = 1;
         factory->placed = true;
         // The site (13, 13) is three steps along direction 2 from the factory, and that slot is
         // free. The no comes from a different slot, which already holds an extension of the same
         // type.
         factory->extensionSlots[3] = Fx::Building(BuildingKind::ExtTrack, 1, 14, 10);
         return t.CheckBuilding(BuildingKind::ExtTrack, 13, 13);
     },
     "Extension already exist", ExtensionExistsMessageId},
    {"OilMineWithoutASource", [](Fx& t) { return t.CheckBuilding(BuildingKind::OilMine); }, "Oil source not found", 0},
    {"AlduriteMineBesideAnOilSource",
     [](Fx& t) {
         // A source of the other kind does not count, even one hex away, and the message names the
         // kind the mine needs.
         AddMapMarker(X + 1, Y, MarkerKind::OilSource, -1);
         return t.CheckBuilding(BuildingKind::AlduriteMine);
     },
     "Aldurium source not found", 0},
    {"FootprintOverTheEdge", [](Fx& t) { return t.CheckBuilding(BuildingKind::Depot, 23, Y); },
     "Cannot build on map border", 0},
    {"FootprintOverABuilding",
     [](Fx& t) {
         Fx::StandingBuilding(BuildingKind::Depot, 1, X + 1, Y);
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on another unit", 0},
    {"PreviewOnUnexploredHexes",
     [](Fx& t) { return t.CheckBuilding(Fx::BuildingAt(BuildingKind::Depot, X, Y), false, true); },
     "Cannot build on uknown", 0},
    {"FootprintOverAnElement",
     [](Fx& t) {
         Fx::Element(X + 1, Y);
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on environment", 0},
    {"FootprintInWater",
     [](Fx& t) {
         // Ground 4 gives the same message in the loading test, while ground 6 falls under the
         // terrain message.
         MapCell(X + 1, Y).ground = 5;
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on water", 0},
    {"FootprintOnGround6",
     [](Fx& t) {
         MapCell(X, Y).ground = 6;
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on this terrain", 0},
    {"FootprintOnARiseOf3",
     [](Fx& t) {
         // The rise is stored above the low three bits of slope, so a rise of 3 is written as 3 <<
         // 3 = 24.
         MapCell(X + 1, Y).slope = 3 << 3;
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on this terrain", 0},
    {"FootprintOnABlockedHex",
     [](Fx& t) {
         MapCell(X, Y).blocked = 1;
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Cannot build on this terrain", 0},
    {"EntranceOnAnElement",
     [](Fx& t) {
         // The fixture's types have this one entrance, two rows below the site, so closing it
         // leaves the building without an open one.
         Fx::Element(X, Y + 2);
         return t.CheckBuilding(BuildingKind::Depot);
     },
     "Entrance cannot be on blocking hex", 0},
    {"EntranceOverTheEdge", [](Fx& t) { return t.CheckBuilding(BuildingKind::Depot, X, 17); },
     "Entrance cannot be on blocking hex", 0},
    // Environment elements
    {"ElementOffTheMap",
     [](Fx&) {
         // Row 10 begins at column 5, so column 0 is outside the map altogether. An edge hex would
         // not do for this case, since elements accept it.
         tenvcreate r = Fx::EnvironmentAt(0, Y);
         return CanCreateEnvironment(r);
     },
     "Coordinates out of map!"},
    {"ElementOfSet101",
     [](Fx&) {
         // A number past the range of sets gets another message than a number within it whose set
         // is not defined, as set 5 below shows.
         tenvcreate r = Fx::EnvironmentAt(X, Y, 101);
         return CanCreateEnvironment(r);
     },
     "No object of this number!"},
    {"ElementAskingForMoreVariantsThanTheSetHas",
     [](Fx&) {
         tenvcreate r = Fx::EnvironmentAt(X, Y);
         // Set 1 has 3 variants, so asking for 4 is one too many. The variant to be placed is 1
         // and lies within the set, so variantCheck alone causes the refusal.
         r.variantCheck = 4;
         return CanCreateEnvironment(r);
     },
     "No object of this number!"},
    {"ElementOfAnUndefinedSet",
     [](Fx&) {
         tenvcreate r = Fx::EnvironmentAt(X, Y, 5);
         return CanCreateEnvironment(r);
     },
     "This set of elements is not defined!"},
    {"ElementOnAnElement",
     [](Fx&) {
         Fx::Element(X, Y);
         tenvcreate r = Fx::EnvironmentAt(X, Y);
         return CanCreateEnvironment(r);
     },
     "Cannot create on another enviroment element!"},
    {"ElementOnAUnit",
     [](Fx&) {
         Fx::StandingHuman(HumanClass::Soldier, 1, X, Y);
         tenvcreate r = Fx::EnvironmentAt(X, Y);
         return CanCreateEnvironment(r);
     },
     "Cannot create on a unit!"},
};

TEST_P(CreationRefusalTest, AnswersNoWithItsMessage) {
    const RefusalCase& c = GetParam();
    EXPECT_FALSE(c.run(*this));
    EXPECT_EQ(LastPlacementError, c.message);
    // The checks of humans, crates, vehicles and elements report no number, so their rows keep -1
    // and this comparison is skipped.
    if (c.messageId >= 0) {
        EXPECT_EQ(messageId, c.messageId);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMessage, CreationRefusalTest, ::testing::ValuesIn(refusalCases),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) {
                             // These names become part of the test names, so gtest needs them to
                             // be unique and made of letters and digits.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------------------------------------------
// Identifiers, humans, crates

TEST_F(CreationChecksTest, IdentifiersAreComparedWithTheTableOnlyAndWithoutCase) {
    Human(HumanClass::Soldier, 1, 3, 3)->ident = "Scout";
    NewNumberedRecord<tcrate>(OffTableNumber)->ident = "CRATE";  // off the table: never compared
    struct Case {
        const char* ident;
        bool free;
    };
    // An empty identifier counts as free. The others are compared as whole words, so Scout2 is
    // free beside Scout.
    const Case cases[] = {{"", true}, {"scout", false}, {"SCOUT", false}, {"Scout2", true}, {"crate", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ident);
        // A no leaves its message behind, so the old text has to be put back before the next row
        // can look for it.
        LastPlacementError = PreviousError;
        thumancreate r;
        r.ident = c.ident;
        EXPECT_EQ(CheckIdentifierFree(r), c.free);
        EXPECT_EQ(LastPlacementError,
                  c.free ? PreviousError : "Identifier '" + std::string(c.ident) + "' already used");
    }
}

TEST_F(CreationChecksTest, AnUnplacedHumanLosesItsCrawlFlagOutsideLoadingOnly) {
    tvehicle* vehicle = Vehicle(VehicleControl::Manual);
    for (const bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "loading" : "in play");
        GameStateLoading = loading;
        thumancreate r;
        r.crawl = true;
        r.container = vehicle;
        EXPECT_TRUE(CanCreateHuman(r));
        // In play the flag is cleared and while loading it is kept. The container goes in both
        // cases: an unplaced human stands on no hex from which a vehicle could be boarded.
        EXPECT_EQ(r.crawl, loading);
        EXPECT_EQ(r.container.get(), nullptr);
    }
    EXPECT_EQ(LastPlacementError, PreviousError);
}

TEST_F(CreationChecksTest, APlacedHumanBoardsTheVehicleOnItsHexWhenItMay) {
    tvehicle* manual = StandingVehicle(VehicleControl::Manual, 1, X, Y);
    tvehicle* mastodont = StandingVehicle(VehicleControl::Rider, 2, X + 2, Y);
    tvehicle* locked = StandingVehicle(VehicleControl::Manual, 1, X + 4, Y);
    CurrentTick = 1000;
    locked->driverLockTick = 1101;  // a driver just left: nobody enters for a while
    struct Case {
        const char* what;
        int32_t x;
        int32_t humanClass;
        bool yes;
        tvehicle* boards;
    };
    const Case cases[] = {
        {"a free hex", X + 6, HumanClass::Soldier, true, nullptr},
        {"a manual vehicle", X, HumanClass::Mechanic, true, manual},
        {"a mastodont of another side, as a desert warrior", X + 2, HumanClass::DesertWarrior, true, mastodont},
        {"a vehicle whose driver lock has not passed", X + 4, HumanClass::Soldier, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thumancreate r = HumanAt(c.x, Y, c.humanClass);
        r.container = locked;  // whatever the caller left there goes
        EXPECT_EQ(CanCreateHuman(r), c.yes);
        // After a refusal the container is null as well, so the caller is not left with the locked
        // vehicle it had passed in.
        EXPECT_EQ(r.container.get(), c.boards);
    }
    // This finds the exact limit: with CurrentTick at 1000, a lock tick of 1101 still refused the
    // soldier, and 1100, which is 100 ticks ahead, lets him in.
    locked->driverLockTick = 1100;
    thumancreate r = HumanAt(X + 4, Y);
    EXPECT_TRUE(CanCreateHuman(r));
    EXPECT_EQ(r.container.get(), locked);
}

TEST_F(CreationChecksTest, ACrateNeedsOnlyItsOwnHexWhereAVehicleNeedsItsRing) {
    tvehiclecreate vehicle = VehicleAt(6, Y);
    EXPECT_FALSE(CanCreateVehicle(vehicle));
    EXPECT_EQ(LastPlacementError, "Vehicle out of map!");
    LastPlacementError = PreviousError;
    // The same hex that failed for the vehicle: it is next to the edge but not on it, and a crate
    // does not ask about its neighbours.
    EXPECT_TRUE(CanCreateCrate(CrateAt(6, Y)));
    tcratecreate named = CrateAt(7, Y);
    named.ident = "Supplies";
    Human(HumanClass::Soldier, 1, 3, 3)->ident = "SUPPLIES";  // crates never ask for their identifier
    EXPECT_TRUE(CanCreateCrate(named));
    EXPECT_EQ(LastPlacementError, PreviousError);
}

TEST_F(CreationChecksTest, ACrateNeedsAHexAWalkerCouldStandOnButNotDuringLoading) {
    MapCell(X, Y).blocked = 1;
    EXPECT_FALSE(CanCreateCrate(CrateAt(X, Y)));
    EXPECT_EQ(LastPlacementError, "Cannot create here!");
    // Loading lifts the walking test, so the blocked hex will do. The element put there next still
    // refuses, because that test holds in both modes.
    GameStateLoading = true;
    EXPECT_TRUE(CanCreateCrate(CrateAt(X, Y)));
    Element(X, Y);
    EXPECT_FALSE(CanCreateCrate(CrateAt(X, Y)));
}

// ---------------------------------------------------------------------------------------------------------------
// Vehicles

TEST_F(CreationChecksTest, TheHumanOnAProbedHexBecomesTheDriver) {
    struct Case {
        const char* what;
        int32_t control;
        int32_t humanClass;
        HexPos human;
        const char* refusal;  // nil: yes, with the human as driver
    };
    const Case cases[] = {
        {"manual, a human beside it", VehicleControl::Manual, HumanClass::Soldier, {X - 1, Y}, nullptr},
        {"manual, a human on its hex", VehicleControl::Manual, HumanClass::Scientist, {X, Y}, nullptr},
        {"a mastodont and a desert warrior", VehicleControl::Rider, HumanClass::DesertWarrior, {X, Y + 1}, nullptr},
        {"remote control",
         VehicleControl::Remote,
         HumanClass::Soldier,
         {X, Y},
         "This vehicle cannot be driven by human"},
        {"an apeman's vehicle",
         VehicleControl::Apeman,
         HumanClass::Apeman,
         {X, Y},
         "This vehicle cannot be driven by human"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After a yes the record must point at this very object, whether it stood on the vehicle's
        // own hex or beside it.
        tclovek* human = StandingHuman(c.humanClass, 1, c.human.x, c.human.y);
        LastPlacementError = PreviousError;
        tvehiclecreate r = VehicleAt(X, Y, c.control);
        r.driver = Human(HumanClass::Soldier);  // whatever the caller left there goes
        EXPECT_EQ(CanCreateVehicle(r), c.refusal == nullptr);
        EXPECT_EQ(LastPlacementError, c.refusal == nullptr ? PreviousError : c.refusal);
        if (c.refusal == nullptr) {
            EXPECT_EQ(r.driver.get(), human);
        }
        // Without this the next row would find the human of this row as well, and two humans on
        // the probed hexes are refused.
        MapCell(c.human.x, c.human.y).occupant = nullptr;
    }
    tvehiclecreate empty = VehicleAt(X, Y);
    // The driver passed in must go even when the probed hexes hold nobody, or the new vehicle
    // would start with someone who does not stand there.
    empty.driver = Human(HumanClass::Soldier);
    EXPECT_TRUE(CanCreateVehicle(empty));
    EXPECT_EQ(empty.driver.get(), nullptr);
    tvehiclecreate unplaced = VehicleAt(5, 0);  // an unplaced vehicle has no hexes to test
    unplaced.placed = false;
    unplaced.driver = Human(HumanClass::Soldier);
    EXPECT_TRUE(CanCreateVehicle(unplaced));
    EXPECT_EQ(unplaced.driver.get(), nullptr);
}

TEST_F(CreationChecksTest, TheLargeChassisProbeTheSecondRingFromTheirFacing) {
    // Offsets of the second ring from the vehicle's hex, in the order a vehicle facing 0 probes them: k = 0..5 of
    // direction d = k, first the hex one step against d and one along d + 2, then the hex two steps against d.
    struct Case {
        // Each row puts down an element and a building. Whichever is probed first settles the
        // message, so the message reveals the order of the probes, and a yes shows that neither
        // hex was probed.
        const char* what;
        int32_t chassis;
        int32_t dir;
        HexPos element;  // offsets of an element and a building in the second ring
        HexPos building;
        const char* refusal;  // nil: yes
    };
    // For facing 0 and k = 1, direction 1 is (1, 0). One step against it is (-1, 0), and one along
    // direction 3, (0, 1), leads to (-1, 1), the third probe; two steps against it give (-2, 0),
    // the fourth. Facing 3 starts with direction 3 instead, so it probes (-1, -2), then (0, -2),
    // and reaches (1, 2) much later.
    const Case cases[] = {
        {"facing 0 probes (1, 2) first", NineteenHexChassis, 0, {1, 2}, {0, -2}, "Cannot create on environment!"},
        {"facing 3 probes (0, -2) second", NineteenHexChassis, 3, {1, 2}, {0, -2}, "Cannot create on another object!"},
        {"facing 1 starts at (-1, 1)", NineteenHexChassis, 1, {-2, 0}, {-1, 1}, "Cannot create on another object!"},
        {"facing 0 meets (-1, 1) before (-2, 0)",
         NineteenHexChassis,
         0,
         {-2, 0},
         {-1, 1},
         "Cannot create on another object!"},
        {"k = 5 probes (2, 1) before (2, 2)",
         NineteenHexChassis,
         0,
         {2, 2},
         {2, 1},
         "Cannot create on another object!"},
        {"size 4 probes the third", TenHexChassis, 0, {-1, 1}, {5, 5}, "Cannot create on environment!"},
        {"size 4 stops before the fourth", TenHexChassis, 0, {-2, 0}, {0, -2}, nullptr},
        {"size 3 keeps to its ring", SevenHexChassis, 0, {1, 2}, {0, -2}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSite();
        Element(X + c.element.x, Y + c.element.y);
        StandingBuilding(BuildingKind::Depot, 1, X + c.building.x, Y + c.building.y);
        tvehiclecreate r = VehicleAt(X, Y, VehicleControl::Manual, c.chassis, c.dir);
        EXPECT_EQ(CanCreateVehicle(r), c.refusal == nullptr);
        EXPECT_EQ(LastPlacementError, c.refusal == nullptr ? PreviousError : c.refusal);
    }
}

TEST_F(CreationChecksTest, AHumanInTheSecondRingDrivesTheLargestChassis) {
    tclovek* human = StandingHuman(HumanClass::Soldier, 1, X - 2, Y - 2);
    // Offset (-2, -2) is two steps against direction 2. Facing 4 goes through the directions 4, 5,
    // 0, 1, 2, 3 with two probes each, so this hex is the tenth of twelve, beyond the reach of the
    // ten-hex chassis.
    tvehiclecreate r = VehicleAt(X, Y, VehicleControl::Manual, NineteenHexChassis, 4);
    EXPECT_TRUE(CanCreateVehicle(r));
    EXPECT_EQ(r.driver.get(), human);
    tvehiclecreate small = VehicleAt(X, Y, VehicleControl::Manual, SevenHexChassis);
    // The seven-hex chassis stops at its ring, so the same human is neither its driver nor an
    // obstacle.
    EXPECT_TRUE(CanCreateVehicle(small));
    EXPECT_EQ(small.driver.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

TEST_F(CreationChecksTest, WhatStandsOnTheFootprint) {
    // Occupied and Blocked are both a no. Occupied writes no message and leaves the footprint with
    // the caller, for units that can make way; Blocked writes the message and leaves no footprint.
    enum Outcome { Yes, Occupied, Blocked };
    struct Case {
        const char* what;
        tmapobject* (*make)();
        bool makeShape;
        Outcome outcome;
    };
    const Case cases[] = {
        {"a fit soldier of the side", []() -> tmapobject* { return StandingHuman(1, 1, X + 1, Y); }, true, Occupied},
        {"the same in a preview", []() -> tmapobject* { return StandingHuman(1, 1, X + 1, Y); }, false, Occupied},
        {"an enemy soldier", []() -> tmapobject* { return StandingHuman(1, 2, X + 1, Y); }, true, Blocked},
        {"an enemy soldier in a preview", []() -> tmapobject* { return StandingHuman(1, 2, X + 1, Y); }, false,
         Occupied},
        {"an unfit soldier of the side",
         []() -> tmapobject* {
             tclovek* h = StandingHuman(1, 1, X + 1, Y);
             h->nation = 1;
             h->lives = 200;
             return h;
         },
         true, Blocked},
        {"a soldier of the side standing still",
         []() -> tmapobject* {
             tclovek* h = StandingHuman(1, 1, X + 1, Y);
             // The same soldier without this state gives Occupied in a preview, so the state alone
             // turns the answer into Blocked.
             h->state = TrafficState::Standing;
             return h;
         },
         false, Blocked},
        {"a creature of nature",
         []() -> tmapobject* {
             // An enemy soldier in a preview counts as a unit that can make way. This creature of
             // side 0 and nation 0 does not, and blocks the site even there.
             tclovek* h = StandingHuman(HumanClass::Tiger, 0, X + 1, Y);
             h->nation = 0;
             return h;
         },
         false, Blocked},
        {"an oil crate", []() -> tmapobject* { return StandingCrate(Material::Oil, X + 1, Y); }, true, Yes},
        {"an artefact", []() -> tmapobject* { return StandingCrate(Material::Artefact, X + 1, Y); }, false, Blocked},
        {"a building of the side", []() -> tmapobject* { return StandingBuilding(0, 1, X + 1, Y); }, false, Blocked},
        {"the building the info panel shows, in a preview",
         []() -> tmapobject* { return Shown(StandingBuilding(0, 1, X + 1, Y)); }, false, Yes},
        {"the building the info panel shows, when creating",
         []() -> tmapobject* { return Shown(StandingBuilding(0, 1, X + 1, Y)); }, true, Blocked},
    };
    RevealAll = 1;  // previews ask for explored hexes
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSite();
        c.make();
        // The objects stand on (X + 1, Y), the second hex of the footprint, so a check that looked
        // at the site's own hex alone would miss them.
        tbuildingcreate r = BuildingAt(BuildingKind::Depot, X, Y);
        EXPECT_EQ(CanCreateBuilding(r, c.makeShape, messageId, true), c.outcome == Yes);
        EXPECT_EQ(LastPlacementError, c.outcome == Blocked ? "Cannot build on another unit" : PreviousError);
        // The footprint stays with the caller when the units must make way, and after a yes when creating.
        const bool kept = c.outcome == Occupied || (c.outcome == Yes && c.makeShape);
        EXPECT_EQ(r.footprintMade, kept);
        EXPECT_EQ(r.footprint.Count(), kept ? 2 : 0);
    }
}

TEST_F(CreationChecksTest, TheFootprintIsTheTypesTurnedToTheFacing) {
    struct Case {
        const char* what;
        bool makeShape;
        bool placed;
        std::vector<ShapeEntry> footprint;
        bool footprintMade;
    };
    // Offset (1, 0) turned to facing 1 is (1, 1).
    const Case cases[] = {
        {"creating", true, true, {{0, 0}, {1, 1}}, true},
        {"a preview", false, true, {}, false},
        {"creating unplaced", true, false, {{0, 0}, {1, 1}}, false},
        {"unplaced in a preview", false, false, {}, false},
    };
    RevealAll = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tbuildingcreate r = BuildingAt(BuildingKind::Depot, X, Y, 1);
        r.placed = c.placed;
        // Set to true beforehand so that the rows expecting false show that the check clears it
        // and does not merely leave it alone.
        r.footprintMade = true;
        EXPECT_TRUE(CanCreateBuilding(r, c.makeShape, messageId, true));
        // When creating, an unplaced building still gets its turned shape, but footprintMade stays
        // false, as there is no site whose hexes could be tested.
        EXPECT_EQ(r.footprint.entries, c.footprint);
        EXPECT_EQ(r.footprintMade, c.footprintMade);
        EXPECT_EQ(messageId, 0);
    }
    // A failure after the footprint was made empties it again.
    MapCell(X + 1, Y + 1).ground = 4;
    tbuildingcreate r = BuildingAt(BuildingKind::Depot, X, Y, 1);
    // The water lies at offset (1, 1), the second hex after the turn to facing 1. Unturned, the
    // footprint would cover (1, 0) instead and miss it, so this also shows that the turned hexes
    // are the ones tested.
    EXPECT_FALSE(CanCreateBuilding(r, true, messageId, true));
    EXPECT_EQ(LastPlacementError, "Cannot build on water");
    EXPECT_TRUE(r.footprint.Empty());
    EXPECT_FALSE(r.footprintMade);
}

TEST_F(CreationChecksTest, LoadingSkipsTheTestsOfPlayButNotThoseOfTheHexes) {
    struct Case {
        const char* what;
        int32_t kind;
        void (*prepare)();
        const char* refusal;  // during loading; nil: yes
    };
    // The first seven rows break rules that hold in play but not while loading: poor ground,
    // slope, factory, source and entrance. The last four concern the footprint's hexes themselves
    // and refuse in both modes, with the message given.
    const Case cases[] = {
        {"ground 3", BuildingKind::Depot, [] { MapCell(X, Y).ground = 3; }, nullptr},
        {"ground 6", BuildingKind::Depot, [] { MapCell(X + 1, Y).ground = 6; }, nullptr},
        {"a rise of 4", BuildingKind::Depot, [] { MapCell(X, Y).slope = 4 << 3; }, nullptr},
        {"no factory for the extension", BuildingKind::ExtLaser, [] {}, nullptr},
        {"no oil source", BuildingKind::OilMine, [] {}, nullptr},
        {"no aldurium source", BuildingKind::AlduriteMine, [] {}, nullptr},
        {"a blocked entrance", BuildingKind::Depot, [] { Element(X, Y + 2); }, nullptr},
        {"a building", BuildingKind::Depot, [] { StandingBuilding(0, 1, X + 1, Y); }, "Cannot build on another unit"},
        {"the edge", BuildingKind::Depot, [] { MapCell(X + 1, Y).borderClass = 4; }, "Cannot build on map border"},
        {"an element", BuildingKind::Depot, [] { Element(X + 1, Y); }, "Cannot build on environment"},
        {"water", BuildingKind::Depot, [] { MapCell(X, Y).ground = 4; }, "Cannot build on water"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshSite();
        // The scene is prepared once and judged twice, first while loading and then in play, so a
        // check that altered the map would disturb the second answer.
        c.prepare();
        GameStateLoading = true;
        tbuildingcreate r = BuildingAt(c.kind, X, Y);
        EXPECT_EQ(CanCreateBuilding(r, true, messageId, true), c.refusal == nullptr);
        EXPECT_EQ(LastPlacementError, c.refusal == nullptr ? PreviousError : c.refusal);
        // While loading, a mine or an extension is accepted without its source or factory, and the
        // place given in the record stands.
        EXPECT_EQ(r.x, X) << "the site is not moved";
        EXPECT_EQ(r.y, Y);
        GameStateLoading = false;
        LastPlacementError = PreviousError;
        // The record is built anew because the first check may have filled in its footprint.
        r = BuildingAt(c.kind, X, Y);
        EXPECT_FALSE(CanCreateBuilding(r, true, messageId, true)) << "refused in play";
        // It is enough here that some message was written; the refusal table holds the exact
        // words.
        EXPECT_NE(LastPlacementError, PreviousError);
    }
}

TEST_F(CreationChecksTest, AnUnexploredSiteIsRefusedOnlyInAPreviewThatAsks) {
    struct Case {
        bool makeShape;
        uint8_t revealAll;
        bool checkUnknown;
        bool refused;
    };
    // A refusal needs all three together: a preview, RevealAll at 0 and checkUnknown set. Each of
    // the other rows changes at least one of them and gets a yes on the same unexplored map.
    const Case cases[] = {
        {false, 0, true, true},   {true, 0, true, false},  {false, 1, true, false},
        {false, 0, false, false}, {true, 1, false, false},
    };
    // The record's side is 1, yet the answer depends on what side 3 has explored: the viewing side
    // counts, not the side that builds.
    ViewingSide = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "makeShape " << c.makeShape << ", RevealAll " << int{c.revealAll}
                                        << ", checkUnknown " << c.checkUnknown);
        RevealAll = c.revealAll;
        LastPlacementError = PreviousError;
        tbuildingcreate r = BuildingAt(BuildingKind::Depot, X, Y);
        EXPECT_EQ(CanCreateBuilding(r, c.makeShape, messageId, c.checkUnknown), !c.refused);
        EXPECT_EQ(LastPlacementError, c.refused ? "Cannot build on uknown" : PreviousError);
    }
    // Explored by another side is not enough; explored by the viewing side's bit is.
    RevealAll = 0;
    MapCell(X, Y).explored = ExploredBit(3);
    MapCell(X + 1, Y).explored = ExploredBit(2);
    tbuildingcreate r = BuildingAt(BuildingKind::Depot, X, Y);
    EXPECT_FALSE(CanCreateBuilding(r, false, messageId, true));
    // The bit is added to that of side 2, since one cell keeps the bits of several sides. With it
    // both hexes of the footprint are explored for side 3, and nothing was done for the entrance
    // hex, which needs no exploring.
    MapCell(X + 1, Y).explored |= ExploredBit(3);
    r = BuildingAt(BuildingKind::Depot, X, Y);
    EXPECT_TRUE(CanCreateBuilding(r, false, messageId, true));
}

TEST_F(CreationChecksTest, AMineMovesOntoASourceWithinFourHexes) {
    // A marker of side -1 serves the mine of side 1, while the one of side 2 below does not. The
    // first site (12, 10) is 3 hexes from this source at (15, 10).
    AddMapMarker(X + 3, Y, MarkerKind::OilSource, -1);
    AddMapMarker(X, Y + 5, MarkerKind::AlduriumSource, 2);  // seen by side 2 only
    tbuildingcreate oil = BuildingAt(BuildingKind::OilMine, X, Y);
    // This call works on a copy, so oil still lies at X for the next call, which moves the record
    // itself.
    EXPECT_TRUE(CheckBuilding(oil));
    EXPECT_TRUE(CanCreateBuilding(oil, true, messageId, true));
    EXPECT_EQ(oil.x, X + 3);
    EXPECT_EQ(oil.y, Y);
    EXPECT_FALSE(CheckBuilding(BuildingKind::OilMine, X - 2, Y)) << "5 hexes away";
    EXPECT_EQ(LastPlacementError, "Oil source not found");

    // From (X, Y + 1) to (X, Y + 5) is 4 steps, the farthest that still counts, so the refusal
    // comes from the source's side and not from the distance.
    tbuildingcreate aldurite = BuildingAt(BuildingKind::AlduriteMine, X, Y + 1);
    EXPECT_FALSE(CheckBuilding(aldurite)) << "a source side 1 does not know of";
    aldurite.labPartA = LabPartAnySources;
    aldurite.labPartB = LabPartAnySources;
    EXPECT_TRUE(CanCreateBuilding(aldurite, true, messageId, true)) << "any side's source";
    EXPECT_EQ(aldurite.y, Y + 5);
}

TEST_F(CreationChecksTest, AnExtensionMovesOntoTheNearestSlotOfItsFactory) {
    // The factory is never put onto the grid. Being in the object table and marked as placed is
    // enough for the check to find it for its extension.
    tbuilding* factory = Building(BuildingKind::Factory, 1, 10, 10);
    factory->nation = 1;
    factory->placed = true;
    // Slot 1 of a factory facing 0 lies 3 steps in direction 2 and faces 5.
    tbuildingcreate r = BuildingAt(BuildingKind::ExtTrack, 13, 12, 2);
    EXPECT_TRUE(CanCreateBuilding(r, true, messageId, true));
    // Three steps of (1, 1) from (10, 10) lead to (13, 13). The site asked for was (13, 12) facing
    // 2, one hex off, and the check rewrites both its place and its facing.
    EXPECT_EQ(r.x, 13);
    EXPECT_EQ(r.y, 13);
    EXPECT_EQ(r.dir, 5);
    // Offset (1, 0) is direction 1; turned by 5 it becomes direction 6 % 6 = 0, which is (0, -1).
    EXPECT_EQ(r.footprint.entries, (std::vector<ShapeEntry>{{0, 0}, {0, -1}})) << "turned to the slot's facing";

    // The placement preview does not snap, and an extension of another type may join one already there.
    factory->extensionSlots[2] = Building(BuildingKind::ExtTrack + 1, 1, 7, 10);
    // This global is separate from the makeShape argument, which stays true here. It has to be
    // reset afterwards, because the last part of the test depends on snapping again.
    PreviewPlacement = true;
    r = BuildingAt(BuildingKind::ExtTrack, 13, 12, 2);
    EXPECT_TRUE(CanCreateBuilding(r, true, messageId, true));
    EXPECT_EQ(r.y, 12);
    PreviewPlacement = false;

    // A refusal keeps the site where the snapping moved it.
    factory->extensionSlots[4] = Building(BuildingKind::ExtTrack, 1, 7, 10);
    r = BuildingAt(BuildingKind::ExtTrack, 13, 12, 2);
    EXPECT_FALSE(CanCreateBuilding(r, true, messageId, true));
    EXPECT_EQ(messageId, ExtensionExistsMessageId);
    EXPECT_EQ(r.y, 13);
    EXPECT_EQ(r.dir, 5);
    EXPECT_FALSE(r.footprintMade);
}

TEST_F(CreationChecksTest, ATypeTheRulesDoNotHoldHasNoHexesToTest) {
    for (const int32_t type : {0, MaxBuilding + 1, 255}) {
        SCOPED_TRACE(type);
        // Row 0 is an edge row, where a building with a shape would be refused. The yes therefore
        // shows that a type outside 1 to MaxBuilding brings no hexes to test.
        tbuildingcreate r = BuildingAt(BuildingKind::Depot, 5, 0);
        r.buildingType = type;
        EXPECT_TRUE(CanCreateBuilding(r, true, messageId, true));
        EXPECT_TRUE(r.footprint.Empty());
        EXPECT_EQ(r.x, 5);
    }
    EXPECT_EQ(LastPlacementError, PreviousError);
}

TEST_F(CreationChecksTest, AnEntranceOnAnyOpenHexWillDo) {
    // The three entrances lie off the footprint's hexes (0, 0) and (1, 0), so elements placed on
    // them below test the entrances and cannot trip the footprint test.
    for (int32_t type = 1; type <= MaxBuilding; ++type)
        DefBuildings.building[type].entrances = Shape({{0, 2}, {-1, -1}, {1, 2}});
    Element(X - 1, Y + 2);
    // An element also marks the hex beside it in walkFlags, here with 2. The assertion makes sure
    // that the mark is there, so the yes below proves that an entrance carrying it still counts as
    // open.
    ASSERT_EQ(MapCell(X, Y + 2).walkFlags, 2);
    EXPECT_TRUE(CheckBuilding(BuildingKind::Depot)) << "a hex beside an element is open";
    Element(X, Y + 2);
    EXPECT_TRUE(CheckBuilding(BuildingKind::Depot)) << "the second entrance is open";
    // This closes the second entrance and the next line the third. The first was closed by the
    // element before, so none is left open.
    Element(X - 1, Y - 1);
    Element(X + 1, Y + 2);
    EXPECT_FALSE(CheckBuilding(BuildingKind::Depot));
    EXPECT_EQ(LastPlacementError, "Entrance cannot be on blocking hex");
    // The elements still stand. With an empty list there is no entrance that would have to be
    // open, so the test is passed and not failed.
    for (int32_t type = 1; type <= MaxBuilding; ++type) DefBuildings.building[type].entrances = tshape{};
    LastPlacementError = PreviousError;
    EXPECT_TRUE(CheckBuilding(BuildingKind::Depot)) << "a type without entrances";
    EXPECT_EQ(LastPlacementError, PreviousError);
}

// ---------------------------------------------------------------------------------------------------------------
// Environment elements

TEST_F(CreationChecksTest, AnElementTakesItsTypeAndWhetherItOccupiesTheHexFromItsSet) {
    StandingHuman(HumanClass::Soldier, 1, X, Y);
    // Pictures count from 1 and pictureShape from 0, so variant 1 reads pictureShape[0], the one
    // with a shape. That makes the element ground cover, and the soldier on the hex is no
    // obstacle.
    tenvcreate cover = EnvironmentAt(X, Y, 2, 1);
    EXPECT_TRUE(CanCreateEnvironment(cover)) << "a picture with a shape leaves the unit alone";
    EXPECT_FALSE(cover.occupiesHex);
    EXPECT_EQ(cover.elementType, 0);
    tenvcreate tree = EnvironmentAt(X + 1, Y, 1, 3);
    // Equal to the number of variants in set 1, so this is the highest value that is still
    // accepted; 4 is refused in the table above.
    tree.variantCheck = 3;
    EXPECT_TRUE(CanCreateEnvironment(tree));
    EXPECT_TRUE(tree.occupiesHex);
    EXPECT_EQ(tree.elementType, 2);
    tenvcreate noPicture = EnvironmentAt(X + 2, Y, 2, 0);
    EXPECT_TRUE(CanCreateEnvironment(noPicture));
    EXPECT_TRUE(noPicture.occupiesHex) << "picture 0 has no shape";
    tenvcreate edge = EnvironmentAt(5, Y);
    EXPECT_TRUE(CanCreateEnvironment(edge)) << "an edge hex is inside the map";
    EXPECT_EQ(LastPlacementError, PreviousError);
}

}  // namespace
}  // namespace world
