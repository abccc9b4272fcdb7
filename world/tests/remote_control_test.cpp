// Remote control: which operator a tower, a control vehicle or a human offers, and linking and unlinking remote
// vehicles with what that changes on the map.
#include "world/remote_control.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

class RemoteControlTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        MakeFlatMap(12, 12);
        tower = Building(BuildingKind::ControlTower);
        tower->baseNumber = AddBase(1, 100, 10);
    }

    // A human of the class in the tower, of mechanical skill `skill`, holding `holding` vehicles.
    tclovek* InTower(int32_t humanClass, int32_t skill, int32_t holding) {
        tclovek* human = Human(humanClass);
        human->skillLevel[3] = static_cast<uint8_t>(skill);
        human->remoteCount = static_cast<uint8_t>(holding);
        PutInside(human, tower);
        return human;
    }

    // A vehicle standing on the map at (x, y), its speed a value no recomputation gives.
    static tvehicle* Standing(int32_t control, int32_t x, int32_t y) {
        tvehicle* vehicle = Vehicle(control, 1, x, y);
        vehicle->unitSize = 1;
        vehicle->placed = true;
        PlaceObjectOnMap(*vehicle, true);
        vehicle->speed = -7;
        return vehicle;
    }

    static void ClearFlags() {
        InfoRefreshPending = false;
        ObjectsChanged = false;
    }

    tbuilding* tower = nullptr;
};

TEST_F(RemoteControlTest, TheTowerOffersTheOperatorWithTheBestScore) {
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 3>> occupants;  // class, skill, holding
        int32_t picked;                                 // index of the occupant, -1 none
        int32_t active;                                 // FindActiveOperator's pick, -1 none
    };
    const Case cases[] = {
        // Scores 6 - 2 x 2 = 2 and 3 - 0 = 3.
        {"fewer held beats more skill", {{3, 6, 2}, {3, 3, 0}}, 1, 0},
        {"a full operator passes to the next", {{3, 3, 3}, {3, 2, 1}}, 1, 0},
        {"equal scores keep the earlier", {{3, 4, 1}, {3, 2, 0}}, 0, 0},
        {"no free link anywhere", {{3, 3, 3}, {3, 1, 1}}, -1, 0},
        {"a soldier is no operator", {{1, 6, 0}}, -1, -1},
        {"the most skilled of those holding", {{3, 2, 1}, {3, 5, 1}, {3, 9, 0}}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tower->occupantCount = 0;
        std::vector<tclovek*> humans;
        for (const auto& [humanClass, skill, holding] : c.occupants)
            humans.push_back(InTower(humanClass, skill, holding));
        EXPECT_EQ(FindRemoteOperator(tower), c.picked < 0 ? nullptr : humans[static_cast<size_t>(c.picked)]);
        EXPECT_EQ(FindActiveOperator(tower), c.active < 0 ? nullptr : humans[static_cast<size_t>(c.active)]);
    }
}

TEST_F(RemoteControlTest, HumansAndControlVehiclesOfferThemselvesOrTheirDriver) {
    tclovek* mechanic = InTower(HumanClass::Mechanic, 3, 0);
    tclovek* soldier = InTower(HumanClass::Soldier, 3, 0);
    tclovek* outside = Human(HumanClass::Mechanic);
    outside->skillLevel[3] = 3;
    outside->remoteCount = 1;  // holds a vehicle, though it is no operator out here
    tvehicle* control = Vehicle(VehicleControl::Manual);
    control->weapon = ControlTowerWeapon;
    tclovek* driver = Human(HumanClass::Mechanic);
    driver->skillLevel[3] = 2;
    PutInside(driver, control);
    tvehicle* gun = Vehicle(VehicleControl::Manual);
    tclovek* gunDriver = Human(HumanClass::Mechanic);
    gunDriver->skillLevel[3] = 2;
    PutInside(gunDriver, gun);

    EXPECT_EQ(FindRemoteOperator(nullptr), nullptr);
    EXPECT_EQ(FindRemoteOperator(mechanic), mechanic);
    EXPECT_EQ(FindRemoteOperator(soldier), nullptr);
    EXPECT_EQ(FindRemoteOperator(outside), nullptr);
    EXPECT_EQ(FindRemoteOperator(control), driver);
    EXPECT_EQ(FindRemoteOperator(gun), nullptr);
    EXPECT_EQ(FindRemoteOperator(Building(BuildingKind::Depot)), nullptr);
    EXPECT_EQ(FindActiveOperator(nullptr), nullptr);
    EXPECT_EQ(FindActiveOperator(outside), outside);
    EXPECT_EQ(FindActiveOperator(control), nullptr);
    driver->remoteCount = 2;  // full
    EXPECT_EQ(FindRemoteOperator(control), nullptr);
    EXPECT_EQ(FindActiveOperator(control), driver);
}

TEST_F(RemoteControlTest, LinkingAManualVehicleFailsAndChangesNothing) {
    tclovek* op = InTower(HumanClass::Mechanic, 3, 0);
    tvehicle* manual = Standing(VehicleControl::Manual, 4, 4);
    ClearFlags();
    EXPECT_FALSE(LinkRemoteVehicle(manual, op));
    EXPECT_FALSE(LinkRemoteVehicle(nullptr, op));
    EXPECT_FALSE(LinkRemoteVehicle(manual, nullptr));
    EXPECT_FALSE(manual->remoteOperator);
    EXPECT_EQ(manual->speed, -7);  // not recomputed
    EXPECT_EQ(op->remoteCount, 0);
    EXPECT_FALSE(InfoRefreshPending);
    EXPECT_FALSE(ObjectsChanged);
    EXPECT_FALSE(UnlinkRemoteVehicle(manual));
}

TEST_F(RemoteControlTest, LinkingToANonOperatorLeavesNoOperatorButReplacesTheVehicle) {
    tclovek* soldier = InTower(HumanClass::Soldier, 3, 0);
    tvehicle* remote = Standing(VehicleControl::Remote, 4, 4);
    MapCell(4, 4).occupant = nullptr;  // a stale grid shows whether the vehicle is put back
    ClearFlags();
    EXPECT_FALSE(LinkRemoteVehicle(remote, soldier));
    EXPECT_FALSE(remote->remoteOperator);
    EXPECT_EQ(soldier->remoteCount, 0);
    EXPECT_EQ(MapCell(4, 4).occupant, remote);
    EXPECT_EQ(remote->placeCount, 1);
    EXPECT_NE(remote->speed, -7);
    EXPECT_TRUE(InfoRefreshPending);
    EXPECT_TRUE(ObjectsChanged);
}

TEST_F(RemoteControlTest, LinksMoveBetweenOperatorsAndEndWithTheirHuman) {
    tclovek* first = InTower(HumanClass::Mechanic, 5, 0);
    tclovek* second = InTower(HumanClass::Mechanic, 5, 0);
    tvehicle* a = Standing(VehicleControl::Remote, 2, 2);
    tvehicle* b = Standing(VehicleControl::Remote, 5, 5);
    tvehicle* c = Standing(VehicleControl::Remote, 8, 8);
    EXPECT_TRUE(LinkRemoteVehicle(a, first));
    EXPECT_TRUE(LinkRemoteVehicle(b, first));
    EXPECT_TRUE(LinkRemoteVehicle(c, second));
    EXPECT_EQ(first->remoteCount, 2);
    EXPECT_NE(a->speed, -7);

    // Linked again elsewhere, a vehicle leaves its first operator.
    EXPECT_TRUE(LinkRemoteVehicle(b, second));
    EXPECT_EQ(b->remoteOperator, second);
    EXPECT_EQ(first->remoteCount, 1);
    EXPECT_EQ(second->remoteCount, 2);

    UnlinkVehiclesOf(*second);
    EXPECT_FALSE(b->remoteOperator);
    EXPECT_FALSE(c->remoteOperator);
    EXPECT_EQ(second->remoteCount, 0);
    EXPECT_EQ(a->remoteOperator, first);
    EXPECT_EQ(first->remoteCount, 1);
    for (tvehicle* v : {a, b, c}) {
        EXPECT_EQ(MapCell(v->x, v->y).occupant, v);
        EXPECT_EQ(v->placeCount, 1);
    }
    EXPECT_FALSE(UnlinkRemoteVehicle(c));  // nothing left to end
}

TEST_F(RemoteControlTest, AVehicleOffTheMapIsRecomputedButNotPlaced) {
    // A vehicle off the map whose position is another object's hex: linking it leaves that object where it is.
    tclovek* op = InTower(HumanClass::Mechanic, 3, 0);
    tvehicle* standing = Standing(VehicleControl::Manual, 6, 6);
    tvehicle* carried = Vehicle(VehicleControl::Remote, 1, 6, 6);
    carried->unitSize = 1;
    carried->speed = -7;
    EXPECT_TRUE(LinkRemoteVehicle(carried, op));
    EXPECT_EQ(carried->remoteOperator, op);
    EXPECT_EQ(op->remoteCount, 0);  // only vehicles on the map are counted
    EXPECT_NE(carried->speed, -7);
    EXPECT_EQ(MapCell(6, 6).occupant, standing);
    EXPECT_EQ(carried->placeCount, 0);
}

}  // namespace
}  // namespace world
