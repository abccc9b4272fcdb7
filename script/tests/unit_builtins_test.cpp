// The built-ins that create, place and remove units, run as mission scripts on a 20 x 16 flat map with one area:
// the records they fill and the objects they make, the hexes the random placings draw, crates and their
// appearance, deposits in the marker list, and the removal of units from the map and from the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_streams.h"
#include "platform/scoped_hook.h"
#include "script/random_hexes.h"
#include "script/script_game_state.h"
#include "script/tests/script_world_fixture.h"
#include "simulation/sim_hooks.h"
#include "world/bases.h"
#include "world/game_state.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_vehicles.h"

namespace zorl::testing {
namespace {

using world::BuildingKind;
using world::tbuilding;
using world::tclovek;
using world::tcrate;
using world::tmapobject;
using world::tvehicle;

// The nation whose types the building rules below hold; its weapon lab is type 40.
constexpr int32_t WeaponLabType = 40;
// Two seats let a test fill a barracks with two humans and see a third one refused.
constexpr int32_t HumanSeats = 2;  // people a building of these rules holds

// Keeps the hex of each arrival effect and drops the third argument. Tests read the list to tell
// an arrival shown at once from a quiet placing or one still waiting.
class MaterializationRecorder final : public sim::SimHooks {
public:
    void AddMaterializationEffect(int32_t x, int32_t y, int32_t) override { effects.push_back({x, y}); }
    std::vector<world::HexPos> effects;
};

// The world lives through a whole test, while each Run compiles a new mission. Objects made in one
// Run are therefore still there in the next, but the script variables are not, so later scripts
// name objects by their literal numbers.
class UnitBuiltinsTest : public ScriptWorldTest {
protected:
    // The base fixture goes first because it resets the script runtime and the world that the
    // rules and the area below are written into.
    void SetUp() override {
        ScriptWorldTest::SetUp();
        RecordHooks();
        MakeFlatMap(20, 16);
        // Building type k + 1 is of kind k, one hex, nation 1; kind 10 (the weapon lab) has the extra type 40 and no
        // type of its own, kind 9 (the basic lab) type 10.
        world::BuildingCount = WeaponLabType;
        // Kind is type - 1, so type 1 is kind 0 and type 10 is kind 9. Type 40 gets kind 39 here
        // and is changed to kind 10 after the loop.
        for (int32_t type = 1; type <= world::BuildingCount; ++type) {
            world::tdefbuilding& b = world::DefBuildings.building[type];
            b.kind = type - 1;
            b.nation = 1;
            b.shape.entries = {{0, 0}};
            b.humans = HumanSeats;
        }
        // Type 11 has kind 10 from the loop. With its nation changed, a search for nation 1 and
        // kind 10 has to find type 40, so code that merely added 1 to the kind would be caught.
        world::DefBuildings.building[11].nation = 2;  // the weapon lab's own type belongs to another nation
        world::DefBuildings.building[WeaponLabType].kind = 10;
        for (int32_t chassis = 1; chassis <= 30; ++chassis) {
            world::DefVehicles.chassis[chassis].vehicleType = 1;
            world::DefVehicles.chassis[chassis].unitSize = 1;
        }
        world::DefHuman.humanClass[1].classType = world::ClassType::Soldier;
        // The area's corner is (8, 8) and it is 3 wide and 2 high, so it covers x 8..10 and y
        // 8..9. Scripts refer to it by the name field.
        area_ = world::NewArea("field", 0, false, world::NoAreaShortcut, 8, 8, 3, 2);
        // Hexes are indexed from the area's corner, and setting all six makes the whole rectangle
        // part of the area.
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t r = 0; r < 2; ++r) world::AreaAt(area_)->hexes.At(c, r) = 1;
        simGuard_.emplace(sim::CurrentSimHooks, sim::SetSimHooks, &sim_);
    }
    // Undoes SetUp in reverse: the simulation hook guard goes before the base fixture takes down
    // the world.
    void TearDown() override {
        simGuard_.reset();
        ScriptWorldTest::TearDown();
    }

    // Runs the text as the body of a starting block with the variables n, m and k, one tick.
    void Run(const std::string& body) {
        // The log is not cleared here, so a test that runs several scripts either expects the
        // lines of all of them or clears the log in between.
        Compile("starting var n, m, k; begin " + body + " end;");
        // RunTicks raises the counter before the script step, so a body started with CurrentTick
        // at 100 runs at tick 101. The tick values expected below include that step.
        RunTicks(1);
    }

    static tmapobject* Object(int32_t number) { return world::ObjectAt(number); }
    template <class T>
    static T* Object(int32_t number) {
        return world::As<T>(world::ObjectAt(number));
    }

    int32_t area_ = 0;
    MaterializationRecorder sim_;

private:
    // Optional, so that the hook can be installed at the end of SetUp and released at the start of
    // TearDown instead of with the fixture's own lifetime.
    std::optional<platform::ScopedDevice<sim::SimHooks>> simGuard_;
};

// ---------------------------------------------------------------------------------------------------------------
// Humans and their placing

TEST_F(UnitBuiltinsTest, AHumanIsCreatedOffTheMapAndPlacedOnceWithTheQuietOrTheArrivalActivity) {
    // A human already stands at the head's hex: a creation check would refuse it.
    tclovek* blocker = Put<tclovek>(0, 1, 7, 7);
    // The blocker was made first and holds number 1, which is why the script's humans come out as
    // 2 and 3.
    blocker->unitSize = 1;
    world::PutOnMap(*blocker, true);
    world::CurrentTick = 100;
    Run("InitUc; InitHc; uc_side := 2; uc_x := 7; uc_y := 7; n := CreateHuman;"
        "DebugLog([n, PlaceUnitXY(n, 5, 5, false), PlaceUnitXY(n, 6, 6, false)]);"
        "m := CreateHuman; DebugLog([m, PlaceUnitXY(m, 9, 9, true)]);");
    // The first human is number 2. Its first placing answers 1 and the second 0, because a unit
    // that already stands on the map is not placed again.
    ASSERT_EQ(LogTexts(), (std::vector<std::string>{"[2,1,0]", "[3,1]"}));
    tclovek* quiet = Object<tclovek>(2);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(quiet->side, 2);
    EXPECT_TRUE(quiet->placed);
    EXPECT_EQ(world::MapCell(5, 5).occupant, quiet);
    EXPECT_EQ(world::MapCell(6, 6).occupant, nullptr);  // the second placing changed nothing
    EXPECT_EQ(quiet->activity, 0u);
    EXPECT_EQ(std::vector<int32_t>({quiet->activityFlag, quiet->activityValue1, quiet->activityValue2}),
              std::vector<int32_t>({1, 2, 1}));
    // The previous hex is that of the placing, not the (7, 7) the human was created with.
    EXPECT_EQ(std::vector<int32_t>({quiet->prevX, quiet->prevY}), std::vector<int32_t>({5, 5}));
    // 101 is the tick at which the script ran: the 100 set above plus the step made by RunTicks.
    EXPECT_EQ(quiet->sortNumber, 101 - quiet->importance);

    tclovek* arriving = Object<tclovek>(3);
    EXPECT_TRUE(arriving->placed);
    EXPECT_EQ(arriving->activity, 21u);
    EXPECT_EQ(std::vector<int32_t>({arriving->activityFlag, arriving->activityValue1, arriving->activityValue2}),
              std::vector<int32_t>({1, 30, 0}));
    // One entry for two placings: the quiet one at (5, 5) adds no effect.
    EXPECT_EQ(sim_.effects, (std::vector<world::HexPos>{{9, 9}}));
}

// The face panel, rebuilt when an object is created, lists placed objects only: placing asks for the rebuild again.
TEST_F(UnitBuiltinsTest, PlacingAUnitCreatedOffTheMapAsksTheFacePanelToListIt) {
    Run("InitUc; InitHc; uc_side := 1; n := CreateHuman;");
    // Cleared between the two scripts so that a request left by the creation can't satisfy the
    // check at the end.
    world::GameScreenRefreshRequest = false;
    // The variable n went with the first compilation, so the human is named by its number, 1.
    Run("DebugLog(PlaceUnitXY(1, 5, 5, false));");
    ASSERT_EQ(LogTexts(), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(world::GameScreenRefreshRequest);
}

TEST_F(UnitBuiltinsTest, WithHumanPredictionAnArrivingHumanWaitsUnplacedAtDrawnOffsets) {
    world::CurrentTick = 40;
    Run("InitUc; InitHc; n := CreateHuman; m := CreateHuman;");
    struct Case {
        int32_t number, x, y;
    };
    // Near the middle the offsets stay as drawn; near the top left corner most offsets lie off the map.
    for (const Case& c : {Case{1, 11, 8}, Case{2, 2, 2}}) {
        SCOPED_TRACE(c.number);
        // The test draws the offsets itself from a known seed, then sets the same seed again for
        // the script. The order matters: the first draw is dx and the second dy.
        core::SetRandomStreamSeed(15, 4242 + static_cast<uint32_t>(c.number));
        int32_t dx = core::RandomStream15(21) - 10;
        int32_t dy = core::RandomStream15(21) - 10;
        // The stream's state after exactly two draws. Comparing it at the end shows that the
        // placing took two draws from this stream, no more and no fewer, also when the offsets are
        // turned round.
        const uint32_t after = core::RandomStreamSeed(15);
        // Both offsets change sign together, even if just one coordinate is off the map. From (2,
        // 2) a draw of (-5, -4) leads to (-3, -2), so it becomes (5, 4) and leads to (7, 6). The
        // turned pair is not tested again.
        if (!world::IsHexOnMap(c.x + dx, c.y + dy)) {
            dx = -dx;
            dy = -dy;
        }
        // Takes the stream back to where the expected offsets were drawn. Any other draw from
        // stream 15 while the script compiles or runs would break the match.
        core::SetRandomStreamSeed(15, 4242 + static_cast<uint32_t>(c.number));
        // The log still holds the line of the previous case, and the check below expects a single
        // one.
        log.clear();
        // Each compilation starts the mission again, with human prediction off.
        Run("enable_human_prediction := true; DebugLog(PlaceUnitXY(" + std::to_string(c.number) + ", " +
            std::to_string(c.x) + ", " + std::to_string(c.y) + ", true));");
        EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
        tclovek* human = Object<tclovek>(c.number);
        ASSERT_NE(human, nullptr);
        EXPECT_FALSE(human->placed);
        EXPECT_EQ(world::MapCell(c.x, c.y).occupant, nullptr);
        // Run makes one tick, so the counter read here is still the one the placing saw.
        EXPECT_EQ(human->animState3, world::CurrentTick + 525);
        EXPECT_EQ(std::vector<int32_t>({human->scatterX, human->scatterY}), std::vector<int32_t>({dx, dy}));
        EXPECT_EQ(core::RandomStreamSeed(15), after);
    }
    // While the human waits unplaced, no arrival effect has been asked for, although the last
    // argument of the placing was true.
    EXPECT_TRUE(sim_.effects.empty());
}

TEST_F(UnitBuiltinsTest, ARandomPlacingTests99HexesAndLeavesTheUnitAtTheHundredthDrawn) {
    // Every hex of the area is taken.
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t r = 0; r < 2; ++r) {
            tclovek* blocker = Put<tclovek>(0, 1, 8 + c, 8 + r);
            blocker->unitSize = 1;
            world::PutOnMap(*blocker, true);
        }
    }
    Run("InitUc; InitHc; n := CreateHuman;");
    // The human was created last, so the object count is its number: six blockers and then 7.
    const int32_t number = world::ObjectCount();
    // Random hexes of an area come from the ScriptAreaDamage stream, so that is the one to seed,
    // also for a placing.
    core::SetRandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage, 999);
    world::HexPos last{};
    // Repeats the draws the placing will make and keeps the last. The count must match the number
    // of tries in the built-in, since both the final position and the stream state depend on it.
    for (int k = 0; k < 100; ++k) last = RandomHexInArea(area_);
    const uint32_t after = core::RandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage);

    core::SetRandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage, 999);
    Run("DebugLog(PlaceUnitArea(" + std::to_string(number) + ", field, false));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"0"});
    const tmapobject* unit = Object(number);
    EXPECT_FALSE(unit->placed);
    // A failed placing still changes the record: x and y hold the hundredth hex although the unit
    // is not on the map.
    EXPECT_EQ((world::HexPos{unit->x, unit->y}), last);
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage), after);
}

TEST_F(UnitBuiltinsTest, TheOtherRandomPlacingsDrawNearAHexOrAnywhere) {
    Run("InitUc; InitHc; n := CreateHuman; m := CreateHuman;"
        "DebugLog([PlaceUnitXYR(n, 10, 8, 0, false), PlaceUnitAnywhere(m, true), PlaceUnitAnywhere(m, true)]);");
    // The last 0 is the second placing of m, which already stands somewhere on the map.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,1,0]"});
    EXPECT_EQ(world::MapCell(10, 8).occupant, Object(1));  // radius 0: the hex itself
    const tmapobject* anywhere = Object(2);
    EXPECT_TRUE(anywhere->placed);
    EXPECT_FALSE(world::IsInvalidHex(anywhere->x, anywhere->y));
    EXPECT_EQ(world::MapCell(anywhere->x, anywhere->y).occupant, anywhere);
}

TEST_F(UnitBuiltinsTest, APlacedBuildingHasItsEntrancesBesideItsFacing) {
    // The second building is turned by setting uc_direction between the two creations; the placing
    // itself takes no facing.
    Run("InitUc; InitBc; bc_type := b_barracks; n := CreateBuilding; DebugLog([n, PlaceUnitXY(n, 8, 8, false)]);"
        "uc_direction := 2; m := CreateBuilding; DebugLog([m, PlaceUnitXY(m, 12, 8, false)]);");
    ASSERT_EQ(LogTexts(), (std::vector<std::string>{"[1,1]", "[2,1]"}));
    struct Case {
        int32_t number;
        std::vector<int32_t> entrances;  // first x, y, the entrance direction, second x, y
    };
    // A step right adds (1, 0), lower right (1, 1) and lower left (0, 1); the opposite steps
    // subtract the same. For facing 0 at (8, 8), right and lower right give (10, 9), left and
    // upper left give (6, 7). The entrance direction is the facing plus 3.
    const Case cases[] = {
        // Facing 0: a step right and one lower right, facing 3, a step left and one upper left.
        {1, {10, 9, 3, 6, 7}},
        // Facing 2: a step lower left and one left, facing 5, a step upper right and one right.
        {2, {11, 9, 5, 13, 7}},
    };
    // The entrance values start at index 1 of fromToPos, so index 0 is left out of the comparison.
    for (const Case& c : cases) {
        const tbuilding* b = Object<tbuilding>(c.number);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->placed);
        EXPECT_EQ(
            std::vector<int32_t>({b->fromToPos[1], b->fromToPos[2], b->fromToPos[3], b->fromToPos[4], b->fromToPos[5]}),
            c.entrances)
            << c.number;
    }
}

// A facing outside 0..5 ends no game: each kind takes it modulo 6, from the argument or from uc_direction.
TEST_F(UnitBuiltinsTest, AFacingOutsideTheSixIsTakenModuloSix) {
    // The remainder must not be negative: 6 becomes 0 and 9 becomes 3, but -1 becomes 5, where the
    // C++ operator alone would give -1. InitHc leaves uc_direction at 9, so the human faces 3 as
    // well.
    Run("InitUc; InitBc; bc_type := b_barracks; n := CreateAndPlaceBuildingXYD(8, 8, 6);"
        "m := CreateAndPlaceBuildingXYD(12, 12, -1); DebugLog([n, m]);"
        "uc_direction := 9; uc_placed := true; uc_x := 8; uc_y := 12; n := CreateBuilding;"
        "InitHc; uc_x := 14; uc_y := 8; m := CreateHuman; DebugLog([n, m]);");
    ASSERT_EQ(LogTexts(), (std::vector<std::string>{"[1,2]", "[3,4]"}));
    const struct {
        int32_t number;
        int32_t dir;
    } cases[] = {{1, 0}, {2, 5}, {3, 3}, {4, 3}};
    for (const auto& c : cases) {
        const tmapobject* o = Object(c.number);
        ASSERT_NE(o, nullptr) << c.number;
        EXPECT_TRUE(o->placed) << c.number;
        EXPECT_EQ(o->dir, c.dir) << c.number;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Buildings

TEST_F(UnitBuiltinsTest, ABuildingTakesTheTypesOfItsKindsAndTheScriptKeepsTheKinds) {
    // Type 12 is kind 11. Without it nation 1 has no type of that kind, and the second lab part
    // falls back to type 10, the basic lab of kind 9.
    world::DefBuildings.building[12].nation = 2;  // the nation has no aldurium lab: the basic lab stands in
    // Nation 2 owns just types 11 and 12 in these rules, so its depot has no type to be built from
    // and the second creation answers 0. The script still reads back the kinds it had set, not the
    // types they were turned into.
    Run("InitUc; InitBc; uc_placed := true; uc_x := 6; uc_y := 6;"
        "bc_type := b_lab; bc_kind1 := b_lab_weapon; bc_kind2 := b_lab_aldurium; n := CreateBuilding;"
        "DebugLog([n, bc_type, bc_kind1, bc_kind2]);"
        "uc_nation := 2; bc_type := b_depot; bc_kind1 := b_lab_opto; DebugLog([CreateBuilding, bc_type, bc_kind1]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,6,10,11]", "[0,0,15]"}));
    const tbuilding* lab = Object<tbuilding>(1);
    ASSERT_NE(lab, nullptr);
    // The lab is kind 6 and therefore type 7, while bc_type above still logs 6.
    EXPECT_EQ(lab->buildingType, BuildingKind::Lab + 1);
    EXPECT_EQ(lab->labPartA, WeaponLabType);
    EXPECT_EQ(lab->labPartB, 10);
    EXPECT_TRUE(lab->placed);
    // The refused depot left no object behind.
    EXPECT_EQ(world::ObjectCount(), 1);
}

TEST_F(UnitBuiltinsTest, APlacedDepotFoundsABaseAndAWorkshopBesideItJoinsIt) {
    Run("InitUc; InitBc; uc_side := 3; bc_type := b_depot; n := CreateBuilding; bc_type := b_workshop;"
        "m := CreateBuilding; DebugLog([PlaceUnitXY(n, 8, 8, false), PlaceUnitXY(m, 12, 9, false)]);"
        "bc_type := b_barracks; uc_placed := true; uc_x := 10; uc_y := 12; k := CreateBuilding;");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,1]"});
    // One base for three buildings: the workshop and the barracks joined the depot's base and
    // founded none of their own.
    EXPECT_EQ(world::BaseCount(), 1);
    EXPECT_EQ(Object<tbuilding>(1)->baseNumber, 1);
    EXPECT_EQ(Object<tbuilding>(2)->baseNumber, 1);
    EXPECT_EQ(Object<tbuilding>(3)->baseNumber, 1);  // created placed with a new base: it joins the one in reach
}

// ---------------------------------------------------------------------------------------------------------------
// Into vehicles and buildings

TEST_F(UnitBuiltinsTest, AHumanPutIntoAVehicleDrivesItAndAFullBuildingTakesNoOne) {
    Run("InitUc; InitHc; InitVc; InitBc; vc_control := control_manual; uc_placed := true; uc_x := 6; uc_y := 6;"
        "n := CreateVehicle; uc_placed := false; m := CreateHuman;");
    // An order is given before boarding so that the check below can show that entering the vehicle
    // empties the queue.
    world::PushOrder(*Object(2), false);
    Run("DebugLog([1, 2, PlaceHumanInUnit(2, 1), PlaceHumanInUnit(2, 1)]);"
        "InitUc; InitHc; InitBc;"
        "bc_type := b_barracks; uc_placed := true; uc_x := 10; uc_y := 10; k := CreateBuilding;"
        "uc_placed := false; DebugLog([PlaceHumanInUnit(CreateHuman, k), PlaceHumanInUnit(CreateHuman, k),"
        " PlaceHumanInUnit(CreateHuman, k)]);");
    // The second try with human 2 is refused because it already sits in the vehicle. The barracks
    // is number 3, and the three humans created inside the calls are 4, 5 and 6; the two seats go
    // to 4 and 5.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,2,1,0]", "[1,1,0]"}));
    const tvehicle* vehicle = Object<tvehicle>(1);
    const tclovek* driver = Object<tclovek>(2);
    ASSERT_TRUE(vehicle != nullptr && driver != nullptr);
    EXPECT_EQ(vehicle->driver.get(), driver);
    EXPECT_EQ(driver->container.get(), vehicle);
    // A human inside a unit counts as placed although the map hex belongs to the vehicle.
    EXPECT_TRUE(driver->placed);
    EXPECT_EQ(driver->orders, nullptr);
    EXPECT_TRUE(vehicle->placed);
    EXPECT_EQ(world::MapCell(6, 6).occupant, vehicle);

    const tbuilding* barracks = Object<tbuilding>(3);
    EXPECT_EQ(barracks->occupantCount, HumanSeats);
    // Occupants are numbered from 1.
    EXPECT_EQ(barracks->occupants[1].get(), Object(4));
    EXPECT_EQ(barracks->occupants[2].get(), Object(5));
    EXPECT_TRUE(Object(4)->placed);
    // A refused human is not removed: it stays in the game, unplaced and in no container.
    EXPECT_FALSE(Object(6)->placed);
    EXPECT_EQ(world::As<tclovek>(Object(6))->container.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Crates and resource heaps

TEST_F(UnitBuiltinsTest, CratesShowAtOnceLaterOrWithTheirFallingTime) {
    // The first script runs at tick 201, the base of the appearance times expected below.
    world::CurrentTick = 200;
    Run("DebugLog([CreateCratesXY(5, 4, 4, false), CreateCratesXY(3, 6, 4, true)]); disable_prediction := true;"
        "DebugLog([CreateResourcesXY(mat_oil, 2, 8, 4, true), CreateCratesArea(5, 99, true),"
        " CreateResourcesArea(2, 5, 99, true), CreateResourcesArea(2, 5, 0, true), CreateCratesXY(1, 4, 4, false)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[1,1]", "[1,0,0,0,0]"}));
    // An area number outside the areas draws nothing.
    const uint32_t hexSeed = core::RandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage);
    // Two streams are watched: the one that picks hexes of an area and stream 15. Area 2 is just
    // past the single area, 99 is far outside and -1 is below the range.
    const uint32_t crateSeed = core::RandomStreamSeed(15);
    Run("CreateCratesArea(5, 2, true); CreateResourcesArea(2, 5, 99, false); CreateResourcesArea(3, 5, -1, true);");
    EXPECT_EQ(core::RandomStreamSeed(core::RandomStreamOf::ScriptAreaDamage), hexSeed);
    EXPECT_EQ(core::RandomStreamSeed(15), crateSeed);
    struct Case {
        int32_t x;
        bool placed;
        int32_t appearTick, amount, material;
    };
    // The first crate has no appearance time. The second was asked for while prediction was on and
    // waits off the map until 201 + 525 = 726. The third came after disable_prediction, so it lies
    // on the map at once with the time 201 + 65 = 266.
    const Case cases[] = {
        {4, true, -1, 5, world::Material::Cans},
        {6, false, 201 + 525, 3, world::Material::Cans},
        {8, true, 201 + 65, 2, world::Material::Oil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const tcrate* crate = world::As<tcrate>(world::MapCell(c.x, 4).occupant);
        const tcrate* found = crate;
        // A crate that is still waiting occupies no hex, so it is looked up by its coordinates
        // among the objects outside the numbered table.
        if (!c.placed) {
            for (tmapobject* o : world::OffTableObjects())
                if (o->x == c.x && o->y == 4) found = world::As<tcrate>(o);
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->placed, c.placed);
        EXPECT_EQ(found->appearTick(), c.appearTick);
        EXPECT_EQ(found->amount(), c.amount);
        EXPECT_EQ(found->material, c.material);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Deposits

TEST_F(UnitBuiltinsTest, DepositsAreAddedAndRemovedInTheMarkerListAndTheHexesFollow) {
    // Cans can't form a deposit, so the first call answers 0. The first oil deposit is made, and
    // the second is refused because the hex already has one. After the removal the hex is free
    // again for aldurit.
    Run("DebugLog([CreateDepositXY(3, 3, mat_cans), CreateDepositXY(3, 3, mat_oil), CreateDepositXY(3, 3, mat_oil)]);"
        "DebugLog([RemoveDepositXY(3, 3), RemoveDepositXY(3, 3), CreateDepositXY(3, 3, mat_aldurit)]);");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[0,1,0]", "[1,0,1]"}));
    ASSERT_EQ(world::MapMarkerList.count, 1);
    EXPECT_EQ(world::MapMarkerList.entries[1].kind, world::MarkerKind::AlduriumSource);
    EXPECT_EQ(world::MapCell(3, 3).markerIndex, 1);
    // A new deposit starts out unseen by each of the eight sides.
    for (int32_t side = 1; side <= 8; ++side) EXPECT_EQ(world::MapMarkerList.entries[1].visible[side], 0) << side;

    log.clear();
    // Before the removal the list holds (3, 3), (5, 3) and (7, 3). Taking out the first moves the
    // others up in order, and the index kept in each hex has to move with them: 2 becomes 1 and 3
    // becomes 2. Hexes off the map are answered with 0.
    Run("DebugLog([CreateDepositXY(5, 3, mat_oil), CreateDepositXY(7, 3, mat_oil), RemoveDepositXY(3, 3),"
        " CreateDepositXY(-1, 3, mat_oil), RemoveDepositXY(40, 3), RemoveDepositXY(0, -5)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,1,1,0,0,0]"});
    ASSERT_EQ(world::MapMarkerList.count, 2);
    // Marker indices start at 1, so 0 means that the hex has no marker.
    EXPECT_EQ(world::MapCell(3, 3).markerIndex, 0);
    EXPECT_EQ(world::MapCell(5, 3).markerIndex, 1);
    EXPECT_EQ(world::MapCell(7, 3).markerIndex, 2);
    EXPECT_EQ(world::MapMarkerList.entries[1].x, 5);
    EXPECT_EQ(world::MapMarkerList.entries[2].x, 7);
}

// ---------------------------------------------------------------------------------------------------------------
// Removal

TEST_F(UnitBuiltinsTest, RemovingAUnitTakesItOffTheMapWithWhatItHolds) {
    Run("InitUc; InitHc; InitVc; InitBc; uc_placed := true; uc_x := 6; uc_y := 6; n := CreateVehicle;"
        "uc_placed := false; m := CreateHuman; PlaceHumanInUnit(m, n);"
        "bc_type := b_depot; uc_placed := true; uc_x := 10; uc_y := 10; k := CreateBuilding;"
        "uc_placed := false; PlaceHumanInUnit(CreateHuman, k);"
        "DebugLog([RemoveUnit(m), RemoveUnit(m), RemoveUnit(k), RemoveUnit(99)]);");
    // The numbers are vehicle 1, its driver 2, depot 3 and the human inside it 4. The second
    // removal of the driver answers 0 because it is already off the map, and 99 names no object.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,1,0]"});
    const tvehicle* vehicle = Object<tvehicle>(1);
    EXPECT_TRUE(vehicle->placed);
    // Removing the driver cuts the link on both sides, and the vehicle stays where it stood.
    EXPECT_EQ(vehicle->driver.get(), nullptr);
    EXPECT_EQ(world::MapCell(6, 6).occupant, vehicle);
    EXPECT_FALSE(Object(2)->placed);
    EXPECT_EQ(world::As<tclovek>(Object(2))->container.get(), nullptr);
    const tbuilding* depot = Object<tbuilding>(3);
    EXPECT_FALSE(depot->placed);
    EXPECT_EQ(depot->baseNumber, 0);
    EXPECT_EQ(world::MapCell(10, 10).occupant, nullptr);
    EXPECT_FALSE(Object(4)->placed);
    // When the container itself is removed, its occupant leaves the map with it but keeps its
    // seat, unlike a human who is removed alone.
    EXPECT_EQ(depot->occupants[1].get(), Object(4));
}

TEST_F(UnitBuiltinsTest, DestroyingAndKillingUnits) {
    Run("InitUc; InitHc; n := CreateHuman; m := CreateHuman; PlaceUnitXY(m, 5, 5, false);"
        "DebugLog([DestroyUnit(n), DestroyUnit(n), KillUnit(n), KillUnit(m), KillUnit(m), KillUnit(0)]);");
    // Destroying also works on a human who was never placed, and afterwards its number answers 0
    // to both calls. The first kill of m answers 1000; a second kill and the number 0 give 0.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,0,1000,0,0]"});
    // A destroyed unit leaves its table entry empty, while a killed one is still found there with
    // no lives left.
    EXPECT_EQ(world::ObjectAt(1), nullptr);
    EXPECT_EQ(Object(2)->lives, 0);
}

TEST_F(UnitBuiltinsTest, AFullTableCreatesNothing) {
    while (world::ObjectCount() < world::ObjectTableSize) world::NewNumberedRecord<world::tcrate>(0);
    Run("");  // the start of a mission sets world values of its own
    // Run moves the tick counter and the refused creations set ObjectsChanged. Both are put to the
    // same values before each hash, so that a difference can only come from the rest of the world
    // state.
    world::CurrentTick = 0;
    world::ObjectsChanged = false;
    const uint64_t before = fixtures::WorldStateHash();
    Run("InitUc; InitHc; InitVc; InitBc; DebugLog([CreateHuman, CreateVehicle, CreateBuilding]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,0,0]"});
    EXPECT_TRUE(world::ObjectsChanged);  // the refused numbering says so, for the screen only
    world::ObjectsChanged = false;
    world::CurrentTick = 0;
    EXPECT_EQ(fixtures::WorldStateHash(), before);
}

}  // namespace
}  // namespace zorl::testing
