// A damaged map or saved game: a binary game-state file cut at every length, and with each byte changed in turn, must
// give a read error or a load, never a read outside the file or a crash (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text_sources.h"
#include "gameflow/game_state_file.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "gameflow/main_definitions.h"
#include "platform/error.h"
#include "platform/scoped_hook.h"
#include "tests/fixtures/game_state_builder.h"
#include "tests/fixtures/game_state_files.h"
#include "world/creation_checks.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_creation.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"
#include "world/shape.h"
#include "world/skills.h"

namespace flow {
namespace {

using DamageTest = fixtures::GameStateTest;

// Puts damaged binary game-state files through the loader: a small map, scenery sections, placed
// objects and objects linked to one another. The tests share one path: set up a world, write the
// file, load it undamaged, check that something recognisable came back, then hand its name to
// LoadEveryDamagedForm. Where the content depends on rules or hooks, a callback goes along that
// empties the world and fills the rules again. World, rules and scenery are global state, so one
// load's leftovers would otherwise meet the next.
TEST_F(DamageTest, CutAndChangedBinaryMapsFailCleanly) {
    fixtures::KeptScenery& scenery = Scenery();
    MakeMap({"11 22 31", "02 13 24"});
    world::MapCell(1, 0).explored = 5;
    // The scenery, wave count and picture name get values that differ from a plain map's, so that
    // the damage has these items to land in as well as the hexes.
    scenery.ground[2] = {2, "lava", 1, 2};
    scenery.waves = 3;
    GroundPictureName = "rock.gbi";
    WriteGameState("", "map.bin", GsMode::Binary);
    Load("map.bin", GsMode::Binary);  // the whole file loads
    // An ASSERT and not an EXPECT: if the undamaged file did not load as written, errors from its
    // damaged forms would say nothing about the damage.
    ASSERT_EQ(world::MapCell(1, 0).explored, 5);
    LoadEveryDamagedForm("map.bin");
}

TEST_F(DamageTest, CutAndChangedSceneryFailsCleanly) {
    // The file below names environment set 1 and building type 2, the last numbers these counts
    // allow, so a changed byte easily turns either into a number with no rule behind it.
    const auto rules = [] {
        world::tdefenviroment& set = world::DefEnvironments.element[1];
        set.name = "pines", set.defined = true, set.count = 2, set.type = 2;
        set.pictureShape[0] = world::NewShape(1);
        set.pictureShape[1] = world::NewShape(1);
        world::EnvironmentCount = 1;
        world::BuildingCount = 2;
        world::DefBuildings.building[1].nation = 1;
        world::DefBuildings.building[2].nation = 1;
    };
    // The three sections alone, so that every damaged form of the file stays quick to load.
    fixtures::GameStateBuilder f;
    // Size 3 2 gives row 0 the columns 0 to 2 and row 1 the columns 1 to 3, so the places used
    // below, 2 1, 1 1, 2 0 and 1 0, lie on the map.
    f.Key(kw::MAIN_DEFINITIONS).Key(kw::SIZE).Ints({3, 2}).Key(kw::END_OF_MAIN_DEFINITIONS).Line();
    f.Key(kw::ENVIROMENT).Key(kw::SET).Int(1).Str("pines").Key(kw::ON_HEX).Ints({2, 1}).Str("s1i2");
    f.Key(kw::TREE).Str("P123A1").Key(kw::END_OF_ENVIROMENT).Line();
    f.Key(kw::COLDMEAT).Key(kw::MEAT_DEF).Key(kw::SIDE).Int(1).Key(kw::NATION).Int(1).Key(kw::CLASS).Int(2);
    f.Key(kw::CHASSIS).Int(0).Key(kw::COLOR_CODE).Str("a1").Key(kw::POS).Ints({1, 1, 0, 2});
    f.Key(kw::STATE).Ints({12, 0}).Key(kw::END_OF_MEAT_DEF).Key(kw::END_OF_COLDMEAT).Line();
    f.Key(kw::FOGOBJ).Key(kw::FOG_BUILDING).Key(kw::DEFINITION).Key(kw::POS).Ints({2, 0, 0}).Key(kw::SIDE).Int(1);
    f.Key(kw::BUILDING).Key(kw::TYPE).Int(2).Key(kw::END_OF_DEFINITION).Key(kw::GAME_STATE);
    // FOG_SHAPE takes a 2 and then two pairs, 0 0 and 1 0, so a damaged first number no longer
    // agrees with what follows it.
    f.Key(kw::DRAW).Ints({1, 2, 3}).Key(kw::TURRET_WEAPON).Int(3).Key(kw::FOG_SHAPE).Ints({2, 0, 0, 1, 0});
    f.Key(kw::END_OF_GAME_STATE).Key(kw::END_OF_FOG_BUILDING);
    f.Key(kw::FOG_CRATE).Key(kw::POS).Ints({1, 0, 0}).Key(kw::SIZE).Int(2).Key(kw::CRATE_TYPE).Int(1);
    f.Key(kw::END_OF_FOG_CRATE).Key(kw::END_OF_FOGOBJ).Line();
    PutFile("scenery.bin", f.Bytes(GsMode::Binary));
    // The reset comes first and the rules after it, so that they are in place when the load looks
    // up the set and the building type.
    const auto fresh = [&rules] {
        world::ResetWorldState();
        rules();
    };
    fresh();
    Load("scenery.bin", GsMode::Binary);  // the whole file loads, its remembered building freed
    // One ON_HEX item was written, so one element must stand on the map; the corpse list shows
    // that the load went on past the environment section.
    ASSERT_EQ(world::EnvElementCount(), 1);
    ASSERT_FALSE(world::CorpseList().empty());
    LoadEveryDamagedForm("scenery.bin", fresh);
}

// The rules the objects below are made from.
void SetObjectRules() {
    world::SkillCount = 4;
    // Classes 1 to 4 get their own number as type and those above fall back to type 1, so a class
    // from 1 to MaxClass has a type set.
    for (int32_t c = 1; c <= world::MaxClass; ++c) world::DefHuman.humanClass[c].classType = c <= 4 ? c : 1;
    world::BuildingCount = 10;
    for (int32_t type = 1; type <= 10; ++type) {
        world::DefBuildings.building[type].nation = 1;
        // Kinds count from 0 and types from 1: the lab made below with type 7 gets kind 6. The
        // single 0 0 entry gives the building a shape of one place.
        world::DefBuildings.building[type].kind = type - 1;
        world::DefBuildings.building[type].shape.entries = {{0, 0}};
    }
    // Chassis 3 is the one the test vehicles are made with, so it needs a type and a size before
    // NewVehicleObject is called.
    world::DefVehicles.chassis[3].vehicleType = world::VehicleType::Combined;
    world::DefVehicles.chassis[3].unitSize = 1;
}

TEST_F(DamageTest, CutAndChangedObjectsFailCleanly) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    // The human below takes face 1 of this gallery, so the hooks need a size for it that covers
    // that number.
    hooks.gallerySizes["faces"] = 2;
    SetObjectRules();
    MakeFlatMap(8, 5);
    // Rows do not share a first column, so i counts from the start of row y. It reads MapGrid when
    // called and needs the map made first.
    const auto column = [](int32_t i, int32_t y) { return world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i; };
    // A human with a gallery face, a vehicle, a lab, a crate in the table and one off it.
    world::thumancreate h;
    h.placed = true;
    h.x = column(2, 1);
    h.y = 1;
    h.side = 1;
    h.nation = 1;
    h.lives = 1000;
    h.name = "Ann";
    h.gender = 1;
    h.humanClass = 2;
    h.faceSource = world::FaceSource::Gallery;
    h.galleryName = "faces";
    h.faceIndex = 1;
    h.crawl = true;
    h.speaker = 'A';
    ASSERT_NE(world::NewHumanObject(h, false), nullptr);
    world::tvehiclecreate v;
    v.placed = true;
    v.x = column(3, 3);
    v.y = 3;
    v.side = 2;
    v.lives = 900;
    v.chassis = 3;
    v.engine = 1;
    v.control = 3;
    v.weapon = 20;
    ASSERT_NE(world::NewVehicleObject(v), nullptr);
    world::tbuildingcreate b;
    b.placed = true;
    b.x = column(4, 1);
    b.y = 1;
    b.side = 1;
    b.nation = 1;
    b.lives = 800;
    b.buildingType = 7;  // a lab
    ASSERT_NE(world::NewBuildingObject(b), nullptr);
    world::tcratecreate crate;
    // A fixed number, so that the check after the load can ask for this crate with ObjectAt(7).
    crate.id = 7;
    crate.placed = true;
    crate.x = column(5, 3);
    crate.y = 3;
    crate.amount = 3;
    crate.material = 2;
    crate.timed = true;
    ASSERT_NE(world::NewCrateObject(crate), nullptr);
    // The same record makes the second crate, keeping amount 3 and material 2. The id of -1 makes
    // it the crate off the table, to be found among OffTableObjects after the load.
    crate.id = -1;
    crate.x = column(1, 3);
    crate.timed = false;
    ASSERT_NE(world::NewCrateObject(crate), nullptr);
    WriteGameState("", "units.bin", GsMode::Binary);
    world::ResetWorldState();
    // The calls the hooks record are not looked at: each load starts a fresh list, so that thousands of loads do not
    // pile them up.
    const auto fresh = [this, &hooks] {
        hooks.ClearCalls();
        world::ResetWorldState();
        // Hooks and portraits are set again after the reset, so that the load finds them when it
        // makes the human with the gallery face.
        world::SetWorldHooks(&hooks);
        world::SetPortraits(&hooks);
        SetObjectRules();
    };
    fresh();
    Load("units.bin", GsMode::Binary);  // the whole file loads
    ASSERT_NE(world::ObjectAt(7), nullptr);
    ASSERT_FALSE(world::OffTableObjects().empty());
    LoadEveryDamagedForm("units.bin", fresh);
}

// Every item of the objects' game state, the references between them and the counted lists among them.
TEST_F(DamageTest, CutAndChangedGameStatesFailCleanly) {
    fixtures::RecordingWorldHooks& hooks = RecordHooks();
    const auto rules = [] {
        SetObjectRules();
        // The turret is made with its own chassis number, which SetObjectRules does not define.
        world::DefVehicles.chassis[world::TurretVehicleChassis].vehicleType = world::VehicleType::Combined;
        world::DefVehicles.chassis[world::TurretVehicleChassis].unitSize = 1;
    };
    rules();
    MakeFlatMap(10, 7);
    const auto column = [](int32_t i, int32_t y) { return world::MapGrid->rowFirstColumn[static_cast<size_t>(y)] + i; };
    const auto human = [&](int32_t i, int32_t y, bool placed) {
        world::thumancreate h;
        h.placed = placed;
        h.x = column(i, y);
        h.y = y;
        h.side = 1;
        h.nation = 1;
        h.lives = 1000;
        h.name = "Bo";
        h.gender = 1;
        h.humanClass = 1;
        h.speaker = 'B';
        return world::NewHumanObject(h, false);
    };
    const auto vehicle = [&](int32_t i, int32_t y, int32_t chassis) {
        world::tvehiclecreate v;
        v.placed = true;
        v.x = column(i, y);
        v.y = y;
        v.side = 1;
        v.lives = 900;
        v.chassis = chassis;
        v.engine = 1;
        v.control = 1;
        return world::NewVehicleObject(v);
    };
    world::tclovek* walker = human(2, 1, true);
    // Driver and guest are made unplaced, on the hexes of the car (3, 3) and the house (7, 1) that
    // are to hold them.
    world::tclovek* driver = human(3, 3, false);
    world::tclovek* guest = human(7, 1, false);
    world::tvehicle* car = vehicle(3, 3, 3);
    world::tvehicle* turret = vehicle(7, 4, world::TurretVehicleChassis);
    world::tbuildingcreate b;
    b.placed = true;
    b.x = column(7, 1);
    b.y = 1;
    b.side = 1;
    b.lives = 800;
    b.baseNumber = 1;
    b.buildingType = 3;
    world::tbuilding* house = world::NewBuildingObject(b);
    ASSERT_TRUE(walker && driver && guest && car && turret && house);

    walker->craters[1] = 2, walker->lastAttackerId = 5, walker->poolNumber = 1, walker->sideMark[2] = 4;
    walker->betweenHexes = true, walker->prevX = walker->x + 1, walker->prevY = walker->y;
    walker->tamer = car, walker->cargoMaterial = 2, walker->cargoAmount = 10, walker->other3 = 1;
    // Car and house were made after the walker, so a reader going through the objects in that
    // order meets their numbers before the objects themselves.
    walker->transport = car, walker->actionTarget = house, walker->taskDelay = 3;
    world::OrderNode* order = world::AddOrder(*walker, true);
    order->letter = 'M', order->x = 3, order->target = house, order->param1 = 2, order->repeat = true;
    world::tmakeway* request = world::NewMakeWayRequest(*walker);
    world::SetMakeWayPointCount(*request, 2);
    // The count of one matches the single human, the guest, whose serveFor is set to this request.
    request->users = 1;
    guest->serveFor = request;
    // The link is set from both ends: the car knows its driver and the driver its container. The
    // same holds for car and turret, and for house and guest.
    car->driver = driver, driver->container = car, car->remoteOperator = walker;
    car->vehicleType = world::VehicleType::Behemoth, car->turretSlots[2] = turret;
    car->smokeIntensity[1] = 3, car->smokeCount = 2, car->smokeRing[1].kind = 1, car->cargo[3] = 20;
    car->treeFlag = true;
    turret->parentVehicle() = car, turret->mountAngle = 4;
    house->occupantCount = 1, house->occupants[1] = guest, guest->container = house, house->mason = driver;
    house->turretWeapon = 20, house->advantage = "up", house->buildingMaterial = world::Material::AnyOfThree;
    house->dismantle = 1, house->initialLives = 1000;
    // The numbers are copied now because fresh() resets the world, after which the pointers above
    // must not be used.
    const int32_t carNumber = car->id;
    const int32_t turretNumber = turret->id;
    const int32_t houseNumber = house->id;
    WriteGameState("", "state.bin", GsMode::Binary);
    const auto fresh = [&hooks, &rules] {
        hooks.ClearCalls();  // not looked at, as above
        world::ResetWorldState();
        world::SetWorldHooks(&hooks);
        world::SetPortraits(&hooks);
        rules();
    };
    fresh();
    Load("state.bin", GsMode::Binary);  // the whole file loads
    const world::tvehicle* loaded = world::As<world::tvehicle>(world::ObjectAt(carNumber));
    ASSERT_NE(loaded, nullptr) << world::LastPlacementError;
    // A driver that is not null shows that the reference was restored, not just the car's own
    // record.
    ASSERT_NE(loaded->driver, nullptr);
    ASSERT_NE(world::ObjectAt(turretNumber), nullptr);
    ASSERT_NE(world::ObjectAt(houseNumber), nullptr);
    LoadEveryDamagedForm("state.bin", fresh);
}

}  // namespace
}  // namespace flow
