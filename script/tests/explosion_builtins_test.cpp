// The built-ins of explosions, mines and teleports run as mission scripts on a flat map of 30 x 24 hexes: the
// aldurite rocket ring by ring over the objects marked before it and over the ground around it, the effects and
// delayed effects scheduled, the mines and charges with the teams that see them, contaminated deposits, and units and
// teleport exits moved.
//
// Row y of the map holds the columns (y + 1) div 2 .. (y + 1) div 2 + 29.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scoped_hook.h"
#include "script/builtins_explosions.h"
#include "script/compile_mission.h"
#include "script/tests/script_world_fixture.h"
#include "simulation/charges.h"
#include "simulation/damage.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "world/environment_elements.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/mines.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/vision_tables.h"

namespace zorl::testing {
namespace {

// Records the effects and sounds the built-ins start.
class EffectHooks final : public sim::SimHooks {
public:
    // Each call becomes one line of text such as AddExplosion(5, 6, 6, 5, 0, 0, 1), so a test
    // compares the kind, order and arguments of the effects in a single list.
    void AddExplosion(int32_t x, int32_t y, int32_t a, int32_t type, int32_t b, int32_t c, int32_t d) override {
        calls.push_back("AddExplosion" + List({x, y, a, type, b, c, d}));
    }
    void AddWarpEffect(int32_t x, int32_t y, int32_t kind) override {
        calls.push_back("AddWarpEffect" + List({x, y, kind}));
    }
    void PlaySpecialSound(world::tmapobject& object, int32_t code) override {
        calls.push_back("PlaySpecialSound" + List({object.id, code}));
    }
    std::vector<std::string> calls;

private:
    static std::string List(std::initializer_list<int32_t> values) {
        std::string text = "(";
        for (int32_t v : values) text += (text.size() > 1 ? ", " : "") + std::to_string(v);
        return text + ")";
    }
};

// One delayed effect as the tests compare it.
struct Event {
    int32_t due, kind, x, y, spread;
    std::array<int32_t, 3> damage;
    bool sourced;
    friend bool operator==(const Event&, const Event&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Event& e) {
        return os << "{due " << e.due << ", kind " << e.kind << ", (" << e.x << ", " << e.y << "), spread " << e.spread
                  << ", " << e.damage[0] << "/" << e.damage[1] << "/" << e.damage[2]
                  << (e.sourced ? ", sourced}" : "}");
    }
};

// Sets up a flat map with two one-hex building types, a depot and a teleport, and recorders for
// the world and simulation hooks. Tests place objects with the helpers, run a script, then read
// what it left: the log, the effects, the delayed events and the markers. The delayed events are
// global, so they are cleared before and after each test.
class ExplosionBuiltinsTest : public ScriptWorldTest {
protected:
    static constexpr int32_t DepotType = 1;     // kind 0
    static constexpr int32_t TeleportType = 2;  // kind 34

    void SetUp() override {
        ScriptWorldTest::SetUp();
        worldHooks = &RecordHooks();
        MakeFlatMap(30, 24);
        world::BuildVisionTables();
        sim::ClearDelayedEvents();
        world::BuildingCount = 2;
        // Types are numbered from 1. The single shape entry {0, 0} makes a building one hex large,
        // so its distance from a blast is that of one position.
        for (int32_t type = 1; type <= 2; ++type) {
            world::tdefbuilding& b = world::DefBuildings.building[type];
            b.kind = type == DepotType ? world::BuildingKind::Depot : world::BuildingKind::Teleport;
            b.nation = 1;
            b.shape.entries = {{0, 0}};
            b.humans = 2;
        }
        effectsGuard_.emplace(sim::CurrentSimHooks, sim::SetSimHooks, &effects);
    }
    void TearDown() override {
        sim::ClearDelayedEvents();
        effectsGuard_.reset();
        ScriptWorldTest::TearDown();
    }

    static world::tclovek* Human(int32_t side, int32_t x, int32_t y) {
        world::tclovek* human = Put<world::tclovek>(0, side, x, y);
        human->unitSize = 1;
        world::PutOnMap(*human, false);
        return human;
    }
    // With onMap false the vehicle is made but not entered in the map, so it takes no hex; the
    // rocket test damages such a vehicle as a sample.
    static world::tvehicle* Vehicle(int32_t side, int32_t x, int32_t y, bool onMap = true) {
        world::tvehicle* vehicle = Put<world::tvehicle>(0, side, x, y);
        vehicle->chassis = 1;
        vehicle->vehicleType = world::VehicleType::Combined;
        vehicle->unitSize = 1;
        if (onMap) world::PutOnMap(*vehicle, false);
        return vehicle;
    }
    static world::tbuilding* Building(int32_t side, int32_t x, int32_t y, int32_t type) {
        world::tbuilding* building = Put<world::tbuilding>(0, side, x, y);
        building->buildingType = static_cast<uint8_t>(type);
        building->footprint.entries = {{0, 0}};
        world::PutOnMap(*building, false);
        return building;
    }

    // Runs the text as the body of a starting block with the variables n, m, k and l, one tick.
    void Run(const std::string& body) {
        Compile("starting var n, m, k, l; begin " + body + " end;");
        RunTicks(1);
    }

    static std::vector<Event> Events() {
        std::vector<Event> all;
        // Follows the list from its head through borrowed pointers; the list keeps ownership.
        for (const sim::DelayedEvent* e = sim::DelayedEventList.get(); e != nullptr; e = e->next.get())
            all.push_back({e->due, e->kind, e->x, e->y, e->spread, e->damage, static_cast<bool>(e->source)});
        return all;
    }

    // Each mine of the list as [x, y, kind].
    static std::vector<std::vector<int32_t>> Mines() {
        std::vector<std::vector<int32_t>> all;
        // Markers are numbered from 1, and the list can also hold deposits and teleport exits,
        // which are skipped here. The kind of a mine carries its countdown, so it belongs to the
        // comparison.
        for (int32_t n = 1; n <= world::MapMarkerList.count; ++n) {
            const world::MapMarker& m = world::MapMarkerList.entries[n];
            if (world::IsMineMarker(m)) all.push_back({m.x, m.y, m.kind});
        }
        return all;
    }

    static int32_t Ring(const world::tmapobject& object, int32_t x, int32_t y) {
        // Whole division makes each ring 258 wide, with the lower edge belonging to the ring: five
        // hexes along the row give 430 and ring 2, seven give 602 and ring 3, and exactly 258 is
        // already ring 2.
        return world::HexDeltaLength(object.x - x, object.y - y) / 258 + 1;
    }

    fixtures::RecordingWorldHooks* worldHooks = nullptr;
    EffectHooks effects;

private:
    // Declared after effects and so destroyed before it, which keeps the guard from outliving the
    // hooks object it was given.
    std::optional<platform::ScopedDevice<sim::SimHooks>> effectsGuard_;
};

// ---------------------------------------------------------------------------------------------------------------
// The aldurite rocket

TEST_F(ExplosionBuiltinsTest, TheRocketHitsEachMarkedObjectOnceWithTheValueOfTheRingThatReachesIt) {
    // The blast at (15, 12).
    world::tclovek* near = Human(1, 17, 12);
    world::tvehicle* vehicle = Vehicle(2, 20, 12);
    world::tbuilding* depot = Building(2, 22, 12, DepotType);
    world::tclovek* farHuman = Human(1, 8, 12);
    // Saved now because the human is gone after ring 1, when its pointer may no longer be read.
    const int32_t nearNumber = near->id;
    // 2500 lives outlast one hit of 1000 but show a second one: a depot hit twice would stand at
    // 500 instead of 1500. The near human keeps the lives it was made with and does not survive
    // ring 1.
    for (world::tmapobject* o : {static_cast<world::tmapobject*>(vehicle), static_cast<world::tmapobject*>(depot),
                                 static_cast<world::tmapobject*>(farHuman)})
        o->lives = 2500;
    ASSERT_EQ(Ring(*near, 15, 12), 1);
    ASSERT_EQ(world::HexDeltaLength(5, 0), 430);
    ASSERT_EQ(Ring(*vehicle, 15, 12), 2);
    ASSERT_EQ(Ring(*depot, 15, 12), 3);
    ASSERT_EQ(Ring(*farHuman, 15, 12), 3);
    // What one hit of 1000 leaves a vehicle like it.
    world::tvehicle* twin = Vehicle(2, 0, 0, false);
    twin->lives = 2500;
    sim::DamageObject(*twin, 1000, 0, false);
    // Measured on the twin instead of written as a number, so the test does not assume that a
    // vehicle loses exactly 1000 as the depot does.
    const int32_t hitVehicle = twin->lives;
    ASSERT_LT(hitVehicle, 2500);

    // The marks are set in the first tick. The Wait before the loop gives the test room to add a
    // human that is not marked, and each later tick sends out one ring and logs its number.
    Compile(
        "starting var k; begin PrepareAlduriteRocket; Wait(1);"
        "for k := 1 to 10 do begin AlduriteRocket(15, 12, k, 0); DebugLog(k); Wait(1); end; end;");
    RunTicks(1);
    // Made after the rocket was prepared, in the middle of ring 1.
    world::tclovek* late = Human(1, 16, 12);
    const int32_t lateLives = late->lives;

    struct Step {
        int32_t ring;
        bool nearGone;
        int32_t vehicle, depot, farHuman;
    };
    // Each value changes in one row only and then stays: the vehicle's at ring 2, those of the
    // depot and the far human at ring 3. The later rows show that an object already hit is not hit
    // again.
    const Step steps[] = {
        {1, true, 2500, 2500, 2500},        {2, true, hitVehicle, 2500, 2500}, {3, true, hitVehicle, 1500, 1500},
        {4, true, hitVehicle, 1500, 1500},  {5, true, hitVehicle, 1500, 1500}, {6, true, hitVehicle, 1500, 1500},
        {10, true, hitVehicle, 1500, 1500},
    };
    int32_t ring = 0;
    for (const Step& step : steps) {
        // Runs on to the ring of the next row, so rings 7 to 9 pass before the last row without a
        // check. Each tick must log one number; without the assert, a script that stopped would
        // leave nothing to read.
        while (ring < step.ring) {
            log.clear();
            RunTicks(1);
            ASSERT_EQ(LogTexts().size(), 1u);
            ring = std::stoi(LogTexts()[0]);
        }
        SCOPED_TRACE(ring);
        EXPECT_EQ(world::ObjectAt(nearNumber) == nullptr, step.nearGone);
        EXPECT_EQ(vehicle->lives, step.vehicle);
        EXPECT_EQ(depot->lives, step.depot);
        EXPECT_EQ(farHuman->lives, step.farHuman);
        EXPECT_EQ(late->lives, lateLives) << "not marked when the rocket was prepared";
    }
}

TEST_F(ExplosionBuiltinsTest, TheMarksAreClearedByTheResetAndTheRocketGivesBackACopyOfItsValue) {
    Human(1, 17, 12);
    Run("PrepareAlduriteRocket;");
    EXPECT_EQ(AlduriteRocketTargets[1], 1);
    EXPECT_EQ(AlduriteRocketTargets[2], 0) << "an empty slot";
    // The copy outlives the argument; the storage check of the fixture sees any record shared or lost.
    Run("m := 'ab'; l := AlduriteRocket(1, 1, 0, m & 'c'); m := 0; k := AlduriteRocket(1, 1, 0, [1, [2, 'x']]);"
        "DebugLog([l, l = 'abc', k, AlduriteRocket(1, 1, 0, 7)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{R"(["abc",1,[1,[2,"x"]],7])"});
    // A mission starting clears them.
    ZORL_reset();
    EXPECT_EQ(AlduriteRocketTargets[1], 0);
}

TEST_F(ExplosionBuiltinsTest, TheGroundRingOfTheStepLosesGrassAndElementsInRangeBurnOrGoByTheirOwnDistance) {
    // The sets for rock and shrub are copies of the pine's record with another name, and only the
    // shrub is destroyable. No other field of the definition can account for a different fate in
    // the blast.
    world::DefEnvironments.element[2] = {};
    world::DefEnvironments.element[2].defined = true;
    world::DefEnvironments.element[2].name = "Pine";
    world::DefEnvironments.element[2].count = 1;
    world::DefEnvironments.element[4] = world::DefEnvironments.element[2];
    world::DefEnvironments.element[4].name = "Rock";
    world::DefEnvironments.element[5] = world::DefEnvironments.element[2];
    world::DefEnvironments.element[5].name = "Shrub";
    world::DefEnvironments.element[5].destroyable = true;
    const auto element = [](int32_t x, int32_t y, int32_t set) {
        world::tenvcreate r;
        r.x = x;
        r.y = y;
        r.set = static_cast<uint8_t>(set);
        r.variant = 1;
        r.variantCheck = 1;
        return world::NewEnvironmentElement(r);
    };
    // Distances from (15, 12): (16, 12) 86 (d 1), (18, 12) 258 (d 2), (22, 12) 602 (d 3), (37, 12) 1892 (d 8).
    world::tenvelement* pine = element(22, 12, 2);
    world::tenvelement* rock = element(22, 13, 4);
    world::tenvelement* farPine = element(37, 12, 2);
    // Destroyed at distance 1 (172), whatever the ring; one at distance 8 is left.
    element(17, 12, 5);
    element(36, 13, 5);
    // The rock lies at distance 3 like the pine, so its set and not its place is what keeps it
    // from burning.
    ASSERT_EQ(world::SightDistance(7, 1) / 258 + 1, 3);
    // The level is split over two fields: the upper bits go to the low half of cover, the lower
    // three to growth. 120 is stored as 15 and 0; 20 would be 2 and 4. The masks keep the other
    // bits of both bytes.
    const auto setCover = [](int32_t x, int32_t y, int32_t level) {
        world::tmapnode& node = world::MapNode(world::HexToNode(x, y).nx, world::HexToNode(x, y).ny);
        node.cover = static_cast<uint8_t>((node.cover & 0xF0) | (level >> 3));
        node.growth = static_cast<uint8_t>((node.growth & 0xF8) | (level & 7));
    };
    const auto cover = [](int32_t x, int32_t y) {
        return world::NodeCoverLevel(world::MapNode(world::HexToNode(x, y).nx, world::HexToNode(x, y).ny));
    };
    const auto relief = [](int32_t x, int32_t y) -> int8_t& {
        return world::MapNode(world::HexToNode(x, y).nx, world::HexToNode(x, y).ny).relief;
    };
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{16, 12}, {18, 12}, {22, 12}}) {
        setCover(x, y, 120);
        relief(x, y) = -2;
    }
    worldHooks->ClearCalls();

    Run("AlduriteRocket(15, 12, 1, 0);");
    // The relief of 400 is as high as a node goes.
    struct Case {
        int32_t x, y, grass, relief;
    };
    // Step 1 changes only the hex of distance 1: its grass of 120 is used up and its relief rises
    // from -2 to 3. The hexes of distance 2 and 3 keep both.
    for (const Case& c : {Case{16, 12, 0, 3}, Case{18, 12, 120, -2}, Case{22, 12, 120, -2}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(cover(c.x, c.y), c.grass);
        EXPECT_EQ(relief(c.x, c.y), c.relief);
    }
    // This shrub was the fourth element made and the pine the first, which are the numbers in the
    // expected hook calls below.
    EXPECT_EQ(world::MapCell(17, 12).element, nullptr);
    ASSERT_NE(world::MapCell(36, 13).element, nullptr);
    EXPECT_EQ(pine->set, 33);
    EXPECT_EQ(rock->set, 4) << "a set that does not burn";
    EXPECT_EQ(farPine->set, 2) << "beyond the rings that burn";
    // The shrub's pictures go with it; only the burnt pine's are made again.
    EXPECT_EQ(worldHooks->Calls(),
              (std::vector<std::string>{"ReleaseEnvironmentPics(element(4))", "LoadEnvironmentSprites(element(1))"}));

    // Ring 2 takes 100 from the hexes of distance 2 only; the burnt pine is not burnt again.
    worldHooks->ClearCalls();
    Run("AlduriteRocket(15, 12, 2, 0);");
    // 120 less 100 leaves 20, where step 1 left nothing of the same 120.
    EXPECT_EQ(cover(18, 12), 20);
    EXPECT_EQ(relief(18, 12), 3);
    EXPECT_EQ(cover(22, 12), 120);
    EXPECT_EQ(pine->set, 33);
    EXPECT_TRUE(worldHooks->Calls().empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Effects and delayed effects

TEST_F(ExplosionBuiltinsTest, StrikesAndContaminationsAreScheduledWithTheirArgumentsOnlyOnTheMap) {
    // Some due times count from this tick: the rocket is due at 125, 85 ticks on, and the mine
    // impact at 41, one tick on. ArtContamination instead turns 50 into 3000 and 0 into 0, which
    // is 60 for each unit without the current tick added.
    world::CurrentTick = 40;
    struct Case {
        const char* call;
        const char* result;
        std::vector<Event> events;
        std::vector<std::string> effects;
    };
    // The refused hexes miss the map in different ways: row 20 starts at column 10, row 6 ends at
    // column 32, and there is no row 30. A refused call must leave neither an event nor an effect.
    // AlduriteExplosion gives no value, which the log shows as ---.
    const Case cases[] = {
        {"SendAlduriteRocket(5, 6)", "1", {{125, 24, 5, 6, 0, {2000, 20000, 17000}, false}}, {}},
        {"SendAlduriteRocket(0, 20)", "0", {}, {}},
        {"ArtContamination(5, 6, 50)", "1", {{3000, 25, 5, 6, 0, {2000, 2000, 0}, false}}, {}},
        {"ArtContamination(5, 6, 0)", "1", {{0, 25, 5, 6, 0, {2000, 2000, 0}, false}}, {}},
        {"ArtContamination(-1, 6, 50)", "0", {}, {}},
        {"MineExplosion(5, 6, 1)",
         "1",
         {{41, 13, 5, 6, 6, {1000, 1000, 1000}, false}},
         {"AddExplosion(5, 6, 6, 5, 0, 0, 1)"}},
        {"MineExplosion(5, 6, 0)", "1", {}, {"AddExplosion(5, 6, 6, 5, 0, 0, 1)"}},
        {"MineExplosion(40, 6, 1)", "0", {}, {}},
        {"AlduriteExplosion(5, 6)", "---", {}, {"AddExplosion(5, 6, 6, 7, 1, 0, 0)"}},
        {"EffectTeleport(5, 6)", "1", {}, {"AddWarpEffect(5, 6, 1)"}},
        {"EffectTeleport(5, 30)", "0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        sim::ClearDelayedEvents();
        effects.calls.clear();
        log.clear();
        Compile(std::string("starting begin DebugLog(") + c.call + "); end;");
        ZORL_tick();
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.result});
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(effects.calls, c.effects);
    }
}

TEST_F(ExplosionBuiltinsTest, ADepositIsContaminatedOnceWhileItsContaminationIsPending) {
    ASSERT_TRUE(world::AddMapMarker(8, 8, world::MarkerKind::AlduriumSource, -1));
    ASSERT_TRUE(world::AddMapMarker(9, 10, world::MarkerKind::OilSource, -1));
    // The 3 is the first argument of the calls below. Multiplying before the whole division keeps
    // the digits: a value of 150 would give 15, not 10.
    const int32_t strength = 10 * world::UpgradeValue(25, 3) / 100;
    Compile(
        "on SibDepositContaminated(a, b, c) do DebugLog(['event', a, b, c]);"
        "starting begin DebugLog([Contaminate(3, 8, 8), Contaminate(3, 8, 8), Contaminate(3, 9, 10),"
        "Contaminate(3, 7, 8), Contaminate(9, 8, 8), Contaminate(-1, 8, 8)]); end;");
    RunTicks(1);
    // The handler's line comes before the list because the event runs while the list is still
    // being built. It appears once: the second call meets the pending contamination, and the oil
    // source, the hex without a deposit and the first arguments 9 and -1 are refused without an
    // event.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{R"(["event",0,8,8])", "[1,0,0,0,0,0]"}));
    EXPECT_EQ(Events(), (std::vector<Event>{{6000, 20, 8, 8, 0, {strength, strength, 0}, false}}));

    // Once the contamination is done, the deposit can be contaminated again.
    sim::DelayedEventList->done = true;
    log.clear();
    Compile("starting DebugLog(Contaminate(0, 8, 8));");
    RunTicks(1);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
}

// ---------------------------------------------------------------------------------------------------------------
// Mines and charges

TEST_F(ExplosionBuiltinsTest, ATimedChargeCountsUpToZeroAndARemoteOneWaitsForItsLaunch) {
    // A second charge of side 1 on the same hex is refused, while side 2 may lay one there. Side 9
    // and the hex (-3, 6) are refused too.
    Run("DebugLog([PlaceMine(5, 6, 1, 150), PlaceMine(5, 6, 1, 3), PlaceMine(5, 6, 2, 0), PlaceMine(7, 6, 1, -7),"
        "PlaceMine(8, 6, 9, 5), PlaceMine(-3, 6, 1, 5)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,1,1,0,0]"});
    // New charges go to the front of the list. A timed one starts at 256 less its ticks: 150 is
    // cut to 100 and gives 156, and -7 gives 249. A count of 0 makes a remote charge, kept as 155,
    // just below the longest countdown.
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{7, 6, 249}, {5, 6, 155}, {5, 6, 156}}));
    EXPECT_EQ(world::MapMarkerList.entries[2].owner, 2) << "the remote charge keeps its side";

    // 7 ticks set the short charge off; after 100 the long one has reached 0 and goes off on the next.
    for (int k = 0; k < 99; ++k) sim::ChargesTick();
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{5, 6, 155}, {5, 6, 255}}));
    sim::ChargesTick();
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{5, 6, 155}, {5, 6, 0}}));
    // A kind of 0 marks a charge about to go off, and this tick takes it off the list.
    sim::ChargesTick();
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{5, 6, 155}}));
    // More ticks than a byte has values, so a charge that counted up from 155 would have passed 0
    // by now.
    for (int k = 0; k < 300; ++k) sim::ChargesTick();
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{5, 6, 155}}));

    log.clear();
    Run("DebugLog([LaunchMine(2), LaunchMine(0), LaunchMine(1)]);");
    // The number is the place in the marker list. One charge is left, so 2 and 0 name none; the
    // launch turns its kind from 155 to 0, and the next charge tick sets it off.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[0,0,1]"});
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{5, 6, 0}}));
    sim::ChargesTick();
    EXPECT_TRUE(Mines().empty());
    const std::vector<Event> events = Events();
    ASSERT_EQ(events.size(), 3u) << "one impact of each charge";
    for (const Event& e : events) EXPECT_EQ(e.kind, 13);
}

TEST_F(ExplosionBuiltinsTest, AMineIsLaunchedAtItsHexOnlyByASideWhoseTeamSeesIt) {
    Run("PlaceMine(5, 6, 1, 0); PlaceMine(9, 9, 1, 50);"
        "DebugLog([MineAtPos(5, 6), MineAtPos(6, 6), MineAtPos(0, 20), LaunchMineAtPos(5, 6, 2), "
        "LaunchMineAtPos(6, 6, 1), LaunchMineAtPos(5, 6, 10), ViewMineAtPos(6, 6, 2), ViewMineAtPos(5, 6, 2),"
        "ViewMineAtPos(0, 20, 2), LaunchMineAtPos(5, 6, 2)]);");
    // The same launch by side 2 gives 0 early in the list and 1 at its end, because ViewMineAtPos
    // has shown it the mine in between. The other zeros come from hexes without a mine, the hex
    // (0, 20) off the map and side 10.
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,0,0,0,0,0,1,0,1]"});
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{9, 9, 206}, {5, 6, 0}}));
    EXPECT_EQ(world::MapMarkerList.entries[2].visible[2], 1);
    EXPECT_EQ(world::MapMarkerList.entries[1].visible[2], 0) << "only the mines at the hex are shown";

    // Side 3 sees through team 1 and launches the side-1 mine.
    world::SideTeam[3] = 1;
    log.clear();
    Run("DebugLog(LaunchMineAtPos(9, 9, 3));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
    EXPECT_EQ(Mines()[0], (std::vector<int32_t>{9, 9, 0}));
}

TEST_F(ExplosionBuiltinsTest, AHumansOwnChargeIsFoundAndRemovedThroughIt) {
    world::tclovek* layer = Human(1, 5, 6);
    world::tclovek* other = Human(1, 8, 8);
    world::tvehicle* car = Vehicle(1, 10, 10);
    // Unlike PlaceMine this ties the charge to the human, whose chargeMarker holds the charge's
    // place in the list.
    ASSERT_TRUE(world::LayOwnedMine(layer));
    const std::string l = std::to_string(layer->id), o = std::to_string(other->id), c = std::to_string(car->id);
    // A mine placed later moves the charge down one place; the human follows it.
    Run("PlaceMine(7, 7, 1, 20); DebugLog([MineOfUnit(" + l + "), MineOfUnit(" + o + "), MineOfUnit(" + c +
        "), MineOfUnit(0), RemoveMineOfUnit(" + o +
        ")]);"
        "DebugLog([RemoveMineOfUnit(" +
        l + "), MineOfUnit(" + l + "), RemoveMineOfUnit(" + l + ")]);");
    // A human without a charge, a vehicle and the number 0 all give 0, and removing works once.
    // The first answer is [5,6] although PlaceMine had just put another mine in front, so the link
    // was moved along with the charge.
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"[[5,6],0,0,0,0]", "[1,0,0]"}));
    EXPECT_EQ(Mines(), (std::vector<std::vector<int32_t>>{{7, 7, 236}}));
    // Places start at 1, so 0 stands for no charge. An old number left here could later name some
    // other marker.
    EXPECT_EQ(layer->chargeMarker, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Teleports

TEST_F(ExplosionBuiltinsTest, UnitsTeleportAsTheSimulationMovesThemAndOnlyOutsideContainers) {
    world::tclovek* walker = Human(1, 5, 6);
    world::tvehicle* car = Vehicle(1, 8, 8);
    world::tbuilding* depot = Building(1, 12, 12, DepotType);
    // Made without Human() because a human in a building must not be entered on the hex that its
    // container already holds.
    world::tclovek* inside = Put<world::tclovek>(0, 1, 12, 12);
    inside->unitSize = 1;
    inside->placed = true;
    inside->container = depot;

    // The simulation's teleport shows the warp at both ends and holds the destination in the activity.
    struct Case {
        std::string call;
        const char* result;
        std::vector<std::string> calls;
    };
    const std::string w = std::to_string(walker->id), v = std::to_string(car->id);
    // The refused calls come first and must not move the car, whose own teleport then shows its
    // first warp at (8, 8). Refused are a human in a container, a building, a hex off the map and
    // the hex occupied by the depot.
    const Case cases[] = {
        {"TeleportUnit(" + std::to_string(inside->id) + ", 14, 14, 0, true)", "0", {}},
        {"TeleportUnit(" + std::to_string(depot->id) + ", 14, 14, 0, true)", "0", {}},
        {"TeleportUnit(" + v + ", 0, 20, 3, true)", "0", {}},
        {"TeleportUnit(" + v + ", 12, 12, 0, true)", "0", {}},
        {"TeleportUnit(" + v + ", 20, 8, 3, false)", "1", {"AddWarpEffect(8, 8, 1)", "AddWarpEffect(20, 8, 2)"}},
        {"TeleportUnit(" + w + ", 14, 6, 0, true)",
         "1",
         {"AddWarpEffect(5, 6, 1)", "AddWarpEffect(14, 6, 2)", "PlaySpecialSound(" + w + ", 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        effects.calls.clear();
        log.clear();
        Compile("starting DebugLog(" + c.call + ");");
        ZORL_tick();
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.result});
        EXPECT_EQ(effects.calls, c.calls);
    }
    for (const world::tmapobject* o : {static_cast<world::tmapobject*>(car), static_cast<world::tmapobject*>(walker)})
        EXPECT_EQ(o->activity, sim::TeleportingActivity);
    EXPECT_EQ(std::vector<int32_t>({car->activityParam1, car->activityParam2}), std::vector<int32_t>({20, 8}));
    EXPECT_EQ(std::vector<int32_t>({walker->activityParam1, walker->activityParam2}), std::vector<int32_t>({14, 6}));
    EXPECT_NE(inside->activity, sim::TeleportingActivity);
}

TEST_F(ExplosionBuiltinsTest, ATeleportExitMovesItsMarkerToAFreeHex) {
    world::tbuilding* teleport = Building(1, 10, 10, TeleportType);
    world::tbuilding* depot = Building(1, 14, 10, DepotType);
    Human(2, 12, 12);
    const std::string t = std::to_string(teleport->id), d = std::to_string(depot->id);
    // The last two numbers tell whether teams 1 and 2 see the exit; that of a side 1 teleport is
    // expected to show to team 1 alone.
    const auto exits = [] {
        std::vector<std::vector<int32_t>> all;
        for (int32_t n = 1; n <= world::MapMarkerList.count; ++n) {
            const world::MapMarker& m = world::MapMarkerList.entries[n];
            if (m.kind == world::MarkerKind::TeleportExit) all.push_back({m.x, m.y, m.visible[1], m.visible[2]});
        }
        return all;
    };
    Run("DebugLog([TeleportExit(" + t + ", 12, 8), TeleportExit(" + d + ", 13, 8), TeleportExit(" + t + ", 40, 8)]);");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"[1,0,0]"});
    // Row 8 ends at column 33, so column 40 is refused and the marker just placed stays. The
    // occupied hex at the end differs: that failure costs the teleport its old marker.
    EXPECT_EQ(exits(), (std::vector<std::vector<int32_t>>{{12, 8, 1, 0}}));
    EXPECT_EQ(teleport->teleportExitX, 12);
    EXPECT_EQ(teleport->teleportExitY, 8);

    log.clear();
    Run("DebugLog(TeleportExit(" + t + ", 16, 8));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"1"});
    EXPECT_EQ(exits(), (std::vector<std::vector<int32_t>>{{16, 8, 1, 0}})) << "the old marker is gone";
    // The cell has its own reference to the marker; if it stayed, the hex would name a marker that
    // is gone or has become another one.
    EXPECT_EQ(world::MapCell(12, 8).markerIndex, 0);
    EXPECT_EQ(teleport->teleportExitX, 16);

    // An occupied hex takes no marker; the old one has gone first, and the exit stays where it was.
    log.clear();
    Run("DebugLog(TeleportExit(" + t + ", 12, 12));");
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"0"});
    EXPECT_TRUE(exits().empty());
    EXPECT_EQ(teleport->teleportExitX, 16);
}

}  // namespace
}  // namespace zorl::testing
