// The dynamic map markers: which building or vehicle gets which kind, the low-power flag, who sees the entries, and
// the list's limit.
#include <gtest/gtest.h>

#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/map_markers.h"
#include "world/power.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Puts one building at a time, or a few vehicles and teleports, into a small test world, runs
// RefreshMapMarkers and reads the result back from MapMarkerList and from the building's
// lowPowerMark. The fixture prepares a base of side 1, and its helpers create buildings that
// already belong to that base, so a test changes only the detail it is about. The list is read
// from entry 1 up to its count. The table test runs SetUp again for each row, so whatever a row
// changes has to be made inside its own function.
class MarkerRefreshTest : public PredicateTest {
public:
    void SetUp() override {
        PredicateTest::SetUp();
        // These kinds get a power need of 10 because their rows depend on the power level or must
        // pass that check before another cause can show.
        for (int32_t kind : {BuildingKind::Factory, BuildingKind::Lab, BuildingKind::Bunker})
            DefBuildings.building[TypeOfKind(kind)].power = 10;
        base_ = AddBase(1, 100, 50);
    }

    // Side 1 and hex 5, 6 are what the marker checks below rely on. The building must be marked as
    // placed, since a building off the map gets no entry.
    tbuilding* InBase(int32_t kind, uint32_t activity = 0) const {
        tbuilding* building = Building(kind, 1, 5, 6);
        building->placed = true;
        building->baseNumber = base_;
        building->activity = activity;
        return building;
    }
    // The mechanic matters: with the same activity but nobody inside, the refresh reports kind 8
    // instead of looking at power.
    tbuilding* ProducingFactory() const {
        tbuilding* factory = InBase(BuildingKind::Factory, actProduce);
        PutInside(Human(HumanClass::Mechanic), factory);
        return factory;
    }
    // Looks the pool up by the current base_ on each call, so it stays right after SetUp has made
    // a new base.
    ResourcePool& Pool() const { return *PoolOfBase(base_); }

    int16_t base_ = 0;
};

TEST_F(MarkerRefreshTest, EachBuildingGetsTheKindItsStateCallsFor) {
    struct Case {
        const char* name;
        // Runs after the world has been rebuilt, so it may change the base's pool and the
        // definitions as well as the building it returns.
        tbuilding* (*make)(MarkerRefreshTest& t);
        int32_t kind;  // 0: no entry
        bool lowPower;
    };
    // The first rows walk down the power level of a working factory: 85 gives kind 3, 60 gives 4,
    // 59 gives 5 and 24 gives 6. The low-power flag turns on between 60 and 59, together with the
    // step from kind 4 to 5. The comma expressions set the level first and then yield the
    // building.
    const Case cases[] = {
        {"a producing factory at 60 %",
         [](MarkerRefreshTest& t) { return (t.Pool().powerLevel = 60, t.ProducingFactory()); }, 4, false},
        {"at 59 %", [](MarkerRefreshTest& t) { return (t.Pool().powerLevel = 59, t.ProducingFactory()); }, 5, true},
        {"at 85 %", [](MarkerRefreshTest& t) { return (t.Pool().powerLevel = 85, t.ProducingFactory()); }, 3, false},
        {"at 24 %", [](MarkerRefreshTest& t) { return (t.Pool().powerLevel = 24, t.ProducingFactory()); }, 6, true},
        {"at full power", [](MarkerRefreshTest& t) { return t.ProducingFactory(); }, 0, false},
        {"a factory without a base",
         [](MarkerRefreshTest& t) {
             tbuilding* f = t.ProducingFactory();
             // Taken away only after the helper has assigned it, so the factory is complete except
             // for its base; it is then treated like one with hardly any power.
             f->baseNumber = 0;
             return f;
         },
         6, true},
        {"a producing factory without a mechanic",
         [](MarkerRefreshTest& t) { return t.InBase(BuildingKind::Factory, actProduce); }, 8, false},
        {"a factory waiting for its mechanic", [](MarkerRefreshTest& t) { return t.InBase(BuildingKind::Factory, 52); },
         8, false},
        {"a factory missing the extension of its product",
         [](MarkerRefreshTest& t) {
             DefVehicles.chassis[1] = {};
             // Chassis 1 now asks for an extension that this base lacks, and research[1] = 1 below
             // makes it the chassis being produced.
             DefVehicles.chassis[1].producedIn = BuildingKind::ExtTrack;
             tbuilding* f = t.ProducingFactory();
             f->research[1] = 1;
             return f;
         },
         9, false},
        {"a factory whose apeman-controlled product needs an apeman",
         [](MarkerRefreshTest& t) {
             tbuilding* f = t.ProducingFactory();
             // A mechanic is already inside, so kind 8 is ruled out and the missing apeman is the
             // remaining cause.
             f->research[3] = VehicleControl::Apeman;
             f->activityValue1 = 40;
             return f;
         },
         13, false},
        {"a teleport without exit", [](MarkerRefreshTest& t) { return t.InBase(BuildingKind::Teleport); }, 11, false},
        {"a teleport with its exit",
         [](MarkerRefreshTest& t) {
             tbuilding* teleport = t.InBase(BuildingKind::Teleport);
             // The x coordinate alone is enough for the exit to count as set.
             teleport->teleportExitX = 3;
             return teleport;
         },
         0, false},
        {"a researching lab without scientist",
         [](MarkerRefreshTest& t) { return t.InBase(BuildingKind::Lab, actResearch); }, 7, false},
        {"a researching lab that needs an apeman",
         [](MarkerRefreshTest& t) {
             tbuilding* lab = t.InBase(BuildingKind::Lab, actResearch);
             lab->researchTech = 2;
             // With the scientist present the row cannot end in kind 7, as the row before it does.
             PutInside(Human(HumanClass::Scientist), lab);
             return lab;
         },
         13, false},
        {"a construction step about to end",
         [](MarkerRefreshTest& t) {
             tbuilding* b = t.InBase(BuildingKind::Armoury, 24);
             // The two values are 2 apart here, which gives the marker; in the next row 13 and 10
             // are 3 apart and give none.
             b->activityValue1 = 12;
             b->activityValue2 = 10;
             return b;
         },
         12, false},
        {"a construction step further from its end",
         [](MarkerRefreshTest& t) {
             tbuilding* b = t.InBase(BuildingKind::Armoury, 24);
             b->activityValue1 = 13;
             b->activityValue2 = 10;
             return b;
         },
         0, false},
        {"an armed turret of a base without output",
         [](MarkerRefreshTest& t) {
             // The turret rows cut the pool's output rather than its power level. Kind 6 comes
             // without the low-power flag here, so the flag cannot be derived from the kind.
             t.Pool().output = 0;
             tbuilding* turret = t.InBase(BuildingKind::Turret);
             turret->turretWeapon = 20;
             return turret;
         },
         6, false},
        {"a turret with a weapon that needs no power",
         [](MarkerRefreshTest& t) {
             t.Pool().output = 0;
             tbuilding* turret = t.InBase(BuildingKind::Turret);
             turret->turretWeapon = 11;
             return turret;
         },
         0, false},
        {"a firing bunker at 70 %",
         [](MarkerRefreshTest& t) {
             // 70 lies between the factory's 60 and 85, and the bunker gets the same kind 4 as the
             // factory at 60.
             t.Pool().powerLevel = 70;
             tbuilding* bunker = t.InBase(BuildingKind::Bunker);
             bunker->turretWeapon = 20;
             bunker->firing = 1;
             PutInside(Human(HumanClass::Soldier), bunker);
             return bunker;
         },
         4, false},
        {"a staffed control tower of an unpowered base",
         [](MarkerRefreshTest& t) {
             t.Pool().powerLevel = 0;
             tbuilding* tower = t.InBase(BuildingKind::ControlTower);
             PutInside(Human(HumanClass::Mechanic), tower);
             return tower;
         },
         6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs an empty marker list and a new base, or the entries and pool values of
        // the row before would leak into it.
        ResetWorldState();
        SetUp();
        SideTeam[1] = 3;
        tbuilding* building = c.make(*this);
        // Starts from the opposite of the expected value, so the refresh has to write the flag
        // both when it sets it and when it clears it.
        building->lowPowerMark = !c.lowPower;
        RefreshMapMarkers();
        EXPECT_EQ(building->lowPowerMark, c.lowPower);
        if (c.kind == 0) {
            EXPECT_EQ(MapMarkerList.count, 0);
            continue;
        }
        ASSERT_EQ(MapMarkerList.count, 1);
        const MapMarker& marker = MapMarkerList.entries[1];
        EXPECT_EQ(marker.kind, c.kind);
        EXPECT_EQ(marker.x, 5);
        EXPECT_EQ(marker.y, 6);
        // Team 3 is the team given to side 1 above; slot 0 is set as well, and the other teams
        // must not see the entry.
        for (int32_t team = 0; team <= 8; ++team)
            EXPECT_EQ(marker.visible[team], team == 0 || team == 3 ? 1 : 0) << "team " << team;
    }
}

TEST_F(MarkerRefreshTest, RemoteVehiclesAndWhatIsNotOnTheMap) {
    tvehicle* remote = Vehicle(VehicleControl::Remote, 1, 8, 9);
    remote->placed = true;
    remote->remoteOperator = Human(HumanClass::Mechanic);
    remote->animState4 = 1;
    // Differs from the first vehicle in animState4, which stays unset, and in its hex, so y tells
    // which of the two got the entry.
    tvehicle* waiting = Vehicle(VehicleControl::Remote, 1, 8, 10);
    waiting->placed = true;
    waiting->remoteOperator = Human(HumanClass::Mechanic);
    tbuilding* stored = InBase(BuildingKind::Teleport);
    // A teleport without exit would get kind 11 if it were on the map.
    stored->placed = false;
    RefreshMapMarkers();
    ASSERT_EQ(MapMarkerList.count, 1);
    EXPECT_EQ(MapMarkerList.entries[1].kind, 6);
    EXPECT_EQ(MapMarkerList.entries[1].y, 9);
}

TEST_F(MarkerRefreshTest, TheRefreshKeepsThePermanentEntriesAndStopsAtTheLimit) {
    // Written straight into the list: two entries the refresh must leave in place and one it must
    // discard before adding its own.
    MapMarkerList.count = 3;
    MapMarkerList.entries[1].kind = 156;  // a mine
    MapMarkerList.entries[2].kind = 1;    // an oil source
    MapMarkerList.entries[3].kind = 11;   // a stale dynamic entry
    // One teleport for each slot, though two slots are already taken, so not all of them can get
    // an entry.
    for (int32_t i = 0; i < MaxMapMarkers; ++i) InBase(BuildingKind::Teleport);
    RefreshMapMarkers();
    EXPECT_EQ(MapMarkerList.count, MaxMapMarkers);
    EXPECT_EQ(MapMarkerList.entries[1].kind, 156);
    EXPECT_EQ(MapMarkerList.entries[2].kind, 1);
    EXPECT_EQ(MapMarkerList.entries[MaxMapMarkers].kind, 11);

    // Leaves two of the teleports placed. With the two permanent entries that makes 4, which also
    // shows that the entries of the previous refresh are not carried over.
    for (int32_t i = 1; i <= MaxMapMarkers - 2; ++i) ObjectAt(i)->placed = false;
    RefreshMapMarkers();
    EXPECT_EQ(MapMarkerList.count, 4);  // the two teleports still on the map
    // The slot behind the last entry must be emptied too, not just left outside the count.
    EXPECT_EQ(MapMarkerList.entries[5].kind, 0);
}

}  // namespace
}  // namespace world
