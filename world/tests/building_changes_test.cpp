// Changing what a building or vehicle is: the defence of a level, upgrades (and the nation without one), a change of
// type that keeps a bunker's weapon for later, and a change of weapon that drops laser links and lifts a lapser's
// field.
#include "world/building_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/game_state.h"
#include "world/laser_links.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/slowdown_fields.h"
#include "world/tests/predicate_fixture.h"
#include "world/unit_stats.h"

namespace world {
namespace {

// Checks the defence formula alone, then the operations that change a placed building or an armed
// vehicle. The fixture gives the building types known rules, and a throwaway twin computed from
// the same rules supplies the expected defence. Type changes and upgrades must leave the building
// under construction and still on its cell, while weapon changes must first undo what the old
// weapon left on the map.
TEST(LevelledDefenceTest, GrowsATenthPerLevelRoundedHalfToEven) {
    struct Case {
        int32_t level;
        int32_t defense;
        int32_t expected;
    };
    // Level 1 gives the plain value. Level 11 adds ten tenths, so 40 becomes 80, and level 0 falls
    // one tenth below, so 100 becomes 90.
    const Case cases[] = {
        {1, 40, 40},  {6, 25, 38},  // 37.5 up to the even 38
        {6, 35, 52},                // 52.5 down to the even 52
        {11, 40, 80}, {0, 100, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelledDefence(c.level, c.defense), c.expected) << c.level << " " << c.defense;
}

class BuildingChangesTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        fake_ = &RecordHooks();
        MakeFlatMap(20, 16);
        BuildingCount = BuildingKind::Eon + 1;
        for (int32_t type = 1; type <= BuildingCount; ++type) {
            // One nation owns all the types, so an upgrade is found unless a test gives its type
            // to another nation.
            DefBuildings.building[type].nation = 1;
            DefBuildings.building[type].shape.entries = {{0, 0}};
            // A different defence for each type exposes a building that kept the value of its old
            // one.
            DefBuildings.building[type].defence = 10 * type;
        }
        // The table is indexed by type, but upgradedTo holds a kind; TypeOfKind converts between
        // them.
        DefBuildings.building[TypeOfKind(BuildingKind::Lab)].upgradedTo = BuildingKind::LabHalf;
        DefBuildings.building[TypeOfKind(BuildingKind::LabHalf)].upgradedTo = BuildingKind::LabFull;
    }

    tbuilding* PlacedBuilding(int32_t kind, int32_t x = 9, int32_t y = 8) {
        tbuilding* b = Building(kind, 1, x, y);
        b->nation = 1;
        b->level = 6;
        b->footprint.entries = {{0, 0}};
        b->placed = true;
        // The cell is written directly, which suffices because the footprint is the single cell
        // {0, 0}.
        MapCell(x, y).occupant = b;
        return b;
    }

    // The defence a level-6 building of the kind has once its values are computed, off the map.
    static int32_t DefenceOfNew(int32_t kind) {
        tbuilding* twin = Building(kind, 1, 0, 0);
        twin->nation = 1;
        // Must match the level in PlacedBuilding, or the two defences would not be comparable.
        twin->level = 6;
        RecomputeBuildingStats(*twin);
        const int32_t defence = twin->defence;
        // The record is released after its defence is read, so the twin does not linger in the
        // test's world.
        ReleaseObjectRecord(twin);
        return defence;
    }

    fixtures::RecordingWorldHooks* fake_ = nullptr;
};

TEST_F(BuildingChangesTest, AnUpgradeTakesTheNationsTypeOfTheNextKind) {
    tbuilding* lab = PlacedBuilding(BuildingKind::Lab);
    lab->isLab = true;
    // The parts and the parameter start nonzero, so that a value replaced, reset or left alone can
    // be told apart.
    lab->labPartA = 3;
    lab->labPartB = 4;
    lab->activityParam1 = 7;
    ASSERT_TRUE(UpgradeBuilding(*lab, 12));
    EXPECT_EQ(lab->buildingType, TypeOfKind(BuildingKind::LabHalf));
    EXPECT_EQ(lab->defence, DefenceOfNew(BuildingKind::LabHalf));
    EXPECT_EQ(lab->activity, actUnderConstruction);
    EXPECT_EQ(lab->activityParam1, 0);
    EXPECT_EQ(lab->labPartA, TypeOfKind(12));  // the half lab takes its first part
    EXPECT_EQ(lab->labPartB, 4);
    EXPECT_TRUE(lab->changed);
    EXPECT_EQ(MapCell(9, 8).occupant, lab);  // taken off and put back

    ASSERT_TRUE(UpgradeBuilding(*lab, 13));
    EXPECT_EQ(lab->buildingType, TypeOfKind(BuildingKind::LabFull));
    EXPECT_EQ(lab->labPartA, TypeOfKind(12));
    EXPECT_EQ(lab->labPartB, TypeOfKind(13));  // the full lab its second
}

TEST_F(BuildingChangesTest, ANationWithoutTheUpgradeChangesNothing) {
    // The lab still names the half lab as its upgrade, but nation 1 no longer has a type of that
    // kind.
    DefBuildings.building[TypeOfKind(BuildingKind::LabHalf)].nation = 2;
    tbuilding* lab = PlacedBuilding(BuildingKind::Lab);
    // A value the rules would not produce, so a recomputation on the refused path would show.
    lab->defence = 123;
    fake_->ClearCalls();
    EXPECT_FALSE(UpgradeBuilding(*lab, 12));
    EXPECT_EQ(lab->buildingType, TypeOfKind(BuildingKind::Lab));
    EXPECT_EQ(lab->defence, 123);
    EXPECT_EQ(lab->activity, 0u);
    EXPECT_EQ(fake_->Calls(), std::vector<std::string>{});

    // A type that names no upgrade at all.
    tbuilding* depot = PlacedBuilding(BuildingKind::Depot, 12, 8);
    EXPECT_FALSE(UpgradeBuilding(*depot, 12));
    EXPECT_EQ(depot->buildingType, TypeOfKind(BuildingKind::Depot));
}

TEST_F(BuildingChangesTest, ANewTypeStartsBuildingAndABunkerKeepsItsWeaponForLater) {
    struct Case {
        int32_t newKind;
        int32_t param3;
    };
    // A new bunker or turret holds the weapon 20 in activityParam3 while it is being built; an
    // armoury gets 0. The turret itself is emptied in all three cases.
    const Case cases[] = {{BuildingKind::Bunker, 20}, {BuildingKind::Turret, 20}, {BuildingKind::Armoury, 0}};
    int32_t x = 6;
    for (const Case& c : cases) {
        // The step is taken inside the call: the buildings stand at x 8, 10 and 12, and the cell
        // check below relies on the updated x.
        tbuilding* b = PlacedBuilding(BuildingKind::Breastwork, x += 2, 8);
        b->turretWeapon = 20;
        ObjectsChanged = false;
        ChangeBuildingType(*b, TypeOfKind(c.newKind));
        EXPECT_EQ(b->buildingType, TypeOfKind(c.newKind));
        EXPECT_EQ(b->activity, actUnderConstruction);
        EXPECT_EQ(b->activityParam3, c.param3) << c.newKind;
        EXPECT_EQ(b->turretWeapon, 0);
        EXPECT_EQ(b->defence, DefenceOfNew(c.newKind));
        EXPECT_TRUE(ObjectsChanged);
        EXPECT_EQ(MapCell(x, 8).occupant, b);
    }
}

TEST_F(BuildingChangesTest, ADoubleLaserDropsItsLinksWhenItsWeaponChanges) {
    tvehicle* a = Vehicle(VehicleControl::Computer, 1, 9, 8);
    tvehicle* b = Vehicle(VehicleControl::Computer, 1, 12, 8);
    a->weapon = b->weapon = DoubleLaserWeapon;
    LinkDoubleLaserPair(*a, *b);
    // Links name their partner by object number, with 0 for none. Cell (10, 8) lies between the
    // two vehicles and counts the beam crossing it.
    ASSERT_EQ(a->laserLinks[1].partner, b->id);
    ASSERT_EQ(MapCell(10, 8).linkCount, 1);
    ChangeWeapon(*a, 20, true);
    EXPECT_EQ(a->weapon, 20);
    EXPECT_EQ(a->laserLinks[1].partner, 0);
    EXPECT_EQ(MapCell(10, 8).linkCount, 0);

    // Another weapon has no links to drop; a building takes the weapon as its turret's.
    tbuilding* bunker = PlacedBuilding(BuildingKind::Bunker, 12, 10);
    fake_->ClearCalls();
    ChangeWeapon(*bunker, 21, false);
    EXPECT_EQ(bunker->turretWeapon, 21);
    EXPECT_EQ(MapCell(12, 10).occupant, bunker);
}

TEST_F(BuildingChangesTest, ATimeLapserLiftsItsFieldWhenItsWeaponChanges) {
    DefVehicles.weapon[TimeLapserWeapon].hasAttack = true;
    // The range of 3 makes the field reach (11, 8), two cells from the lapser at (9, 8).
    DefVehicles.weapon[TimeLapserWeapon].attack.range = 3;
    Upgrades[38].level.fill(10);
    tvehicle* lapser = Vehicle(VehicleControl::Computer, 1, 9, 8);
    lapser->weapon = TimeLapserWeapon;
    lapser->placed = true;
    StartDrainingPower(*lapser);
    ASSERT_EQ(lapser->drainX, 9);
    // Without this check, the zero expected after the weapon change would also pass if no field
    // had ever been laid.
    ASSERT_NE(MapCell(11, 8).timeField, 0);
    ChangeWeapon(*lapser, 20, true);
    // A drainX of 0 means that no field is held; while draining it was the lapser's own x, 9.
    EXPECT_EQ(lapser->drainX, 0);
    EXPECT_EQ(MapCell(11, 8).timeField, 0);
    EXPECT_EQ(lapser->weapon, 20);
}

}  // namespace
}  // namespace world
