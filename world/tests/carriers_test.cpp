// The carrier tests: who carries, what and how much more, and the recount of a vehicle's load.
#include "world/carriers.h"

#include <gtest/gtest.h>

#include <array>

#include "world/game_state.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

// Checks the carrier predicates and the load recount against small tables of objects with known
// cargo. The fixture's helpers build a vehicle from a weapon and four amounts, or a human from a
// class and one material, and the tests put the same object through several questions so that the
// answers can be compared. One test covers who counts as a carrier, two cover what humans and
// vehicles hold and may still take, and the last changes the cargo fields directly to make the
// stored total wrong before recounting.
class CarriersTest : public PredicateTest {
protected:
    // A vehicle with the weapon and the amounts of materials 1..4; `cargoTotal` is their sum.
    static tvehicle* Loaded(uint8_t weapon, std::array<int32_t, 4> amounts) {
        // The total is built up with +=, so this relies on a new vehicle starting with a
        // cargoTotal of 0.
        tvehicle* vehicle = Vehicle(VehicleControl::Manual);
        vehicle->weapon = weapon;
        // Materials count from 1 while the array counts from 0, so amounts {30, 20, 0, 10} become
        // cargo[1] = 30 up to cargo[4] = 10, with a total of 60.
        for (int32_t m = 1; m <= 4; ++m) {
            vehicle->cargo[m] = amounts[static_cast<size_t>(m - 1)];
            vehicle->cargoTotal += vehicle->cargo[m];
        }
        return vehicle;
    }
    static tclovek* Carrying(int32_t humanClass, int32_t material) {
        tclovek* human = Human(humanClass);
        human->cargoMaterial = material;
        // A human has one material and one amount; the two are kept consistent, so no material
        // means 0 units and any other means a full load of 10.
        human->cargoAmount = material == 0 ? 0 : 10;
        return human;
    }
};

TEST_F(CarriersTest, OnlyEngineersApemanEngineersAndCargoBaysCarry) {
    struct Case {
        const char* name;
        tmapobject* object;
        bool carries;
    };
    tcrate* crate = Put<tcrate>(0, 1, 0, 0);
    // Among vehicles the weapon decides: the loads are all empty, so only the weapon number
    // separates a cargo bay from the gun and construction vehicles.
    const Case cases[] = {
        {"engineer", Human(HumanClass::Engineer), true},
        {"apeman engineer", Human(HumanClass::ApemanEngineer), true},
        {"soldier", Human(HumanClass::Soldier), false},
        {"apeman soldier", Human(HumanClass::ApemanSoldier), false},
        {"mechanic", Human(HumanClass::Mechanic), false},
        {"cargo bay 12", Loaded(12, {}), true},
        {"cargo bay 32", Loaded(32, {}), true},
        {"cargo bay 51", Loaded(51, {}), true},
        {"gun vehicle", Loaded(20, {}), false},
        {"construction vehicle", Loaded(ConstructionWeapon, {}), false},
        {"depot", Building(BuildingKind::Depot), false},
        {"crate", crate, false},
        {"nil", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanCarryCargo(c.object), c.carries);
        // A non-carrier answers no to every question, whatever its fields say.
        if (!c.carries) {
            // Asking for 0 more units rules out lack of room as the reason for the refusal.
            EXPECT_FALSE(CanCarryMore(c.object, 0));
            EXPECT_FALSE(CanPickUpMaterial(c.object));
            EXPECT_FALSE(IsCarrying(c.object, true));
        }
    }
}

TEST_F(CarriersTest, WhatAHumanCarrierHoldsAndMayTake) {
    struct Case {
        const char* name;
        int32_t material;
        bool carryingWithoutArtefact;
        bool carryingWithArtefact;
        bool hasOil;
        bool takesTen;
        bool takesEleven;
        bool takesArtefact;
    };
    // Room and the artefact are separate questions: a human with 10 cans has no room for 10 more,
    // yet may still pick up the artefact. Only holding an artefact already forbids that.
    const Case cases[] = {
        {"empty", Material::None, false, false, false, true, false, true},
        {"cans", Material::Cans, true, true, false, false, false, true},
        {"oil", Material::Oil, true, true, true, false, false, true},
        {"artefact", Material::Artefact, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tclovek* engineer = Carrying(HumanClass::Engineer, c.material);
        EXPECT_EQ(IsCarrying(engineer, false), c.carryingWithoutArtefact);
        EXPECT_EQ(IsCarrying(engineer, true), c.carryingWithArtefact);
        EXPECT_EQ(HasCargoOf(engineer, Material::Oil), c.hasOil);
        EXPECT_EQ(CanCarryMore(engineer, 10), c.takesTen);
        // Eleven units exceed a human's load even when empty.
        EXPECT_EQ(CanCarryMore(engineer, 11), c.takesEleven);
        EXPECT_EQ(CanPickUpMaterial(engineer), c.takesArtefact);
    }
    // A soldier with a material set is still no carrier.
    EXPECT_FALSE(HasCargoOf(Carrying(HumanClass::Soldier, Material::Oil), Material::Oil));
}

TEST_F(CarriersTest, WhatAVehicleCarrierHoldsAndMayTake) {
    struct Case {
        const char* name;
        std::array<int32_t, 4> amounts;
        int32_t more;
        bool takesMore;
        bool carryingWithoutArtefact;
        bool carryingWithArtefact;
        bool takesArtefact;
    };
    // The limit is 100 units over all materials together: 30 + 20 + 10 = 60 leaves room for 40,
    // while 41 would make 101. Any artefact aboard bars picking up another, even with room left.
    const Case cases[] = {
        {"empty takes a full load", {0, 0, 0, 0}, 100, true, false, false, true},
        {"empty refuses more than a full load", {0, 0, 0, 0}, 101, false, false, false, true},
        {"the total counts every material", {30, 20, 0, 10}, 40, true, true, true, false},
        {"one unit over the total", {30, 20, 0, 10}, 41, false, true, true, false},
        {"an artefact-only load", {0, 0, 0, 20}, 10, true, false, true, false},
        {"aldurite", {0, 0, 50, 0}, 50, true, true, true, true},
        {"a huge request does not wrap", {0, 0, 0, 0}, INT32_MAX, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tvehicle* vehicle = Loaded(32, c.amounts);
        EXPECT_EQ(CanCarryMore(vehicle, c.more), c.takesMore);
        EXPECT_EQ(IsCarrying(vehicle, false), c.carryingWithoutArtefact);
        EXPECT_EQ(IsCarrying(vehicle, true), c.carryingWithArtefact);
        EXPECT_EQ(CanPickUpMaterial(vehicle), c.takesArtefact);
        for (int32_t m = 1; m <= 4; ++m) EXPECT_EQ(HasCargoOf(vehicle, m), c.amounts[static_cast<size_t>(m - 1)] > 0);
        // Materials 0 and 5 lie just outside the range 1..4 and must read as not held.
        EXPECT_FALSE(HasCargoOf(vehicle, 0));
        EXPECT_FALSE(HasCargoOf(vehicle, 5));
    }
}

TEST_F(CarriersTest, RecountSumsTheFourAmountsAndAsksForARefresh) {
    tvehicle* vehicle = Loaded(12, {});
    vehicle->cargo[1] = 7;
    vehicle->cargo[2] = 20;
    vehicle->cargo[3] = 3;
    vehicle->cargo[4] = 40;
    // A deliberately stale total: the result must be 7 + 20 + 3 + 40 = 70, whereas adding to the
    // old value would give 75.
    vehicle->cargoTotal = 5;
    MainSelectedObject = vehicle;
    // Both flags are lowered first, so a raised one can only come from the recount of the selected
    // vehicle.
    InfoRefreshPending = false;
    InfoFullRefreshPending = false;
    RecountVehicleCargo(vehicle);
    EXPECT_EQ(vehicle->cargoTotal, 70);
    EXPECT_TRUE(InfoRefreshPending);
    EXPECT_FALSE(InfoFullRefreshPending);

    // Any vehicle is recounted, carrier or not; other objects and nil are left alone.
    tvehicle* gun = Loaded(20, {});
    // Set after Loaded has summed the amounts, so cargoTotal is still 0 until the recount.
    gun->cargo[2] = 9;
    RecountVehicleCargo(gun);
    EXPECT_EQ(gun->cargoTotal, 9);
    tclovek* engineer = Carrying(HumanClass::Engineer, Material::Cans);
    RecountVehicleCargo(engineer);
    RecountVehicleCargo(nullptr);
    EXPECT_EQ(engineer->cargoMaterial, Material::Cans);
    EXPECT_EQ(engineer->cargoAmount, 10);
}

}  // namespace
}  // namespace world
