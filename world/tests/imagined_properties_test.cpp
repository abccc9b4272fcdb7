// The property queries: an existing object's values as they stand, and a unit that does not exist yet imagined on
// the scratch records. An imagined unit must give what the same unit with the same crew gives once it exists, so
// each case builds that unit for real beside it.
#include "world/imagined_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "world/game_state.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/tests/predicate_fixture.h"
#include "world/unit_stats.h"

namespace world {
namespace {

// Checks that the values imagined for a unit and its crew equal those of the same pair once it is
// built, computed and read back. The fixture fixes the upgrade and definition tables, and its
// helpers make real records in the world. ImagineObjectProperties works on the shared records in
// ImaginedObjects, so a test that looks into those does it after the call. The real side needs a
// strict order: board the crew, compute the human, compute the unit, then read ObjectProperties.
constexpr int32_t ImaginedGun = 3;
constexpr int32_t ImaginedChassis = 4;

class ImaginedPropertiesTest : public PredicateTest {
protected:
    void SetUp() override {
        PredicateTest::SetUp();
        // Each upgrade starts at level 100 in all its entries, and the listed ones then go back to
        // 0. Run the other way round, this loop would overwrite the zeros.
        for (int32_t k = 1; k <= MaxUpgrade; ++k) Upgrades[static_cast<size_t>(k)].level.fill(100);
        for (int32_t k : {7, 9, 13, 18, 20, 26, 27, 30, 31, 32, 33, 43, 49})
            Upgrades[static_cast<size_t>(k)].level.fill(0);
        // Soldiers: a rifle of range 8 (shot kind 1) and a second attack (shot kind 3); mechanics: a wrench.
        tdefclass& soldier = DefHuman.humanClass[HumanClass::Soldier];
        // The expected ranges come from the first attack: Crew selects attack 1, and the tests
        // find range 8, not the 12 of the second.
        soldier.attackCount = 2;
        soldier.attacks[0] = Attack(8, {100, 50, 20}, {100, 33, 0}, 1);
        soldier.attacks[1] = Attack(12, {200, 0, 0}, {10, 0, 0}, 3);
        soldier.sightBonus = 4;
        tdefclass& mechanic = DefHuman.humanClass[HumanClass::Mechanic];
        mechanic.attackCount = 1;
        mechanic.attacks[0] = Attack(1, {5, 5, 5}, {7, 7, 7}, 26);
        DefVehicles.chassis[ImaginedChassis].speed = 100;
        DefVehicles.chassis[ImaginedChassis].defence = 301;
        tdefweapon& gun = DefVehicles.weapon[ImaginedGun];
        gun.hasAttack = true;
        gun.attack = Attack(6, {200, 100, 0}, {300, 200, 100}, 7);
        gun.sight = 7;
        for (int32_t kind : {BuildingKind::Armoury, BuildingKind::Bunker, BuildingKind::Factory})
            DefBuildings.building[TypeOfKind(kind)].defence = 500;
    }

    // Frequency is the same for each attack and the shot kind goes into the middle entry of anim,
    // so two attacks differ only in what the caller passes.
    static AttackBlock Attack(int32_t range, std::array<int32_t, 3> damage, std::array<int32_t, 3> efficiency,
                              uint8_t shotKind) {
        AttackBlock a;
        a.range = range;
        a.damage = damage;
        a.efficiency = efficiency;
        a.frequency = {3, 20};
        a.anim = {0, shotKind, 0};
        return a;
    }

    // Fills in the inputs only; a test that reads the real human must call RecomputeHumanStats
    // first. The 1 in skillLevel[1] counts twice for a soldier, which is the exponent 2 behind the
    // expected attack of 117.
    static tclovek* Crew(int32_t humanClass, int32_t side = 1) {
        tclovek* human = Human(humanClass, side);
        human->nation = 1;
        human->gender = Gender::Female;
        human->attributes[1] = 300;
        human->attributes[2] = 10;
        human->skillLevel[1] = 1;
        human->skillLevel[3] = 4;
        human->selectedAttack = 1;
        return human;
    }

    // Seats nobody: a test hands the human to ImagineObjectProperties or boards it itself.
    static tvehicle* Make(int32_t control) {
        tvehicle* vehicle = Vehicle(control);
        vehicle->chassis = ImaginedChassis;
        vehicle->weapon = ImaginedGun;
        vehicle->engine = EngineKind::Combustion;
        vehicle->nation = 1;
        return vehicle;
    }

    // Level 2 raises the defence of 500 to 583. Only a bunker is given a gun here.
    static tbuilding* Structure(int32_t kind) {
        tbuilding* building = Building(kind);
        building->nation = 1;
        building->level = 2;
        if (kind == BuildingKind::Bunker) building->turretWeapon = ImaginedGun;
        return building;
    }
};

TEST_F(ImaginedPropertiesTest, AnImaginedUnitGivesWhatTheSameUnitGivesOnceItExists) {
    // The unit is a function and not a pointer, so that each object is made when its row runs and
    // not while the table is built.
    struct Case {
        const char* what;
        std::function<tmapobject*()> unit;  // nil: a human alone
        int32_t crewClass;                  // 0: no human
        // Puts the crew into the real unit as the imagined one has it.
        std::function<void(tmapobject* unit, tclovek* crew)> board;
    };
    // PutInside serves vehicles and buildings alike, so this one step seats a driver, a gunner or
    // a worker.
    const auto drive = [](tmapobject* unit, tclovek* crew) { PutInside(crew, unit); };
    // Sets the link on the vehicle only; the human is not put into a container.
    const auto operate = [](tmapobject* unit, tclovek* crew) { As<tvehicle>(unit)->remoteOperator = crew; };
    const auto none = [](tmapobject*, tclovek*) {};
    const Case cases[] = {
        {"a manual vehicle with its driver", [] { return Make(VehicleControl::Manual); }, HumanClass::Mechanic, drive},
        {"a manual vehicle without one", [] { return Make(VehicleControl::Manual); }, 0, none},
        {"a rider's vehicle", [] { return Make(VehicleControl::Rider); }, HumanClass::Mechanic, drive},
        {"a remote vehicle with its operator", [] { return Make(VehicleControl::Remote); }, HumanClass::Mechanic,
         operate},
        {"a computer vehicle: the human takes no seat", [] { return Make(VehicleControl::Computer); },
         HumanClass::Mechanic, none},
        {"a bunker with its gunner", [] { return Structure(BuildingKind::Bunker); }, HumanClass::Soldier, drive},
        {"a bunker without", [] { return Structure(BuildingKind::Bunker); }, 0, none},
        {"a factory with a worker", [] { return Structure(BuildingKind::Factory); }, HumanClass::Mechanic, drive},
        {"a human alone", nullptr, HumanClass::Soldier, none},
    };
    // Nothing is reset between rows, so the units of earlier rows stay in the world; each row
    // compares just the pair it made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row of the human alone holds an empty function, and calling that would throw.
        tmapobject* unit = c.unit ? c.unit() : nullptr;
        tclovek* crew = c.crewClass != 0 ? Crew(c.crewClass) : nullptr;
        // Must come before boarding and recomputing. The real unit still has zero speed, defence
        // and range and the human no container, so the two checks below catch a write to the real
        // records.
        const ObjectPropertyValues imagined = ImagineObjectProperties(unit, crew, 0);
        EXPECT_EQ(unit != nullptr ? unit->speed + unit->defence + unit->maxRange : 0, 0) << "the unit is unchanged";
        EXPECT_EQ(crew != nullptr ? crew->container.get() : nullptr, nullptr) << "the human stays where it is";

        if (crew != nullptr) {
            // The unit is computed last, when its crew is in place and has its own values.
            c.board(unit, crew);
            RecomputeHumanStats(*crew);
        }
        // Without a unit the human is the object compared, so such a row must name a crew class or
        // this would dereference null.
        tmapobject& real = unit != nullptr ? *unit : *crew;
        RecomputeObjectStats(real);
        const ObjectPropertyValues expected = ObjectProperties(&real);
        // Two results of all zeros would pass each comparison below, so an empty result is ruled
        // out first.
        EXPECT_NE(expected, ObjectPropertyValues{});
        EXPECT_EQ(imagined.speed, expected.speed);
        EXPECT_EQ(imagined.defence, expected.defence);
        EXPECT_EQ(imagined.sight, expected.sight);
        EXPECT_EQ(imagined.range, expected.range);
        EXPECT_EQ(imagined.attack1, expected.attack1);
        EXPECT_EQ(imagined.attack2, expected.attack2);
        EXPECT_EQ(imagined.attack3, expected.attack3);
    }
}

// Three calls in a row on the same records show that a later call clears the seat or link left by
// an earlier one.
TEST_F(ImaginedPropertiesTest, ARemoteVehiclesOperatorStaysOutside) {
    tclovek* mechanic = Crew(HumanClass::Mechanic);
    ImagineObjectProperties(Make(VehicleControl::Remote), mechanic, 0);
    // Both pointers are read again after the later calls, which works because the scratch records
    // are filled anew and not replaced.
    tvehicle* vehicle = ImaginedObjects.vehicle.get();
    tclovek* human = ImaginedObjects.human.get();
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(vehicle->remoteOperator, human);
    EXPECT_EQ(vehicle->driver, nullptr);
    EXPECT_EQ(human->container, nullptr);
    EXPECT_EQ(ImaginedObjects.current, vehicle);
    // A manual vehicle next seats the same human as its driver and drops the remote link.
    ImagineObjectProperties(Make(VehicleControl::Manual), mechanic, 0);
    EXPECT_EQ(vehicle->driver, human);
    EXPECT_EQ(vehicle->remoteOperator, nullptr);
    EXPECT_EQ(human->container, vehicle);
    // And without a human the vehicle is empty again.
    ImagineObjectProperties(Make(VehicleControl::Manual), nullptr, 0);
    EXPECT_EQ(vehicle->driver, nullptr);
}

TEST_F(ImaginedPropertiesTest, AnArmouryReportsItsHumansAttacksAndRange) {
    tclovek* soldier = Crew(HumanClass::Soldier);
    const ObjectPropertyValues values = ImagineObjectProperties(Structure(BuildingKind::Armoury), soldier, 0);
    EXPECT_EQ(values.speed, 0);
    EXPECT_EQ(values.defence, 583);  // 500 x 1.08^2 at level 2
    EXPECT_EQ(values.range, 10);     // the rifle's 8 and the campaign's 2 inside an armoury
    // The attacks come from the efficiency figures, not the damage: for the second, 33 x 1.1664 =
    // 38.49 gives 38, while the damage of 50 would give 58. The first, 116.64, shows that the
    // result is rounded, not cut off.
    EXPECT_EQ(values.attack1, 117);  // 100 x 1.08^2 (a soldier's combat level counts twice)
    EXPECT_EQ(values.attack2, 38);   // 33 x 1.08^2
    EXPECT_EQ(values.attack3, 0);
    EXPECT_EQ(ImaginedObjects.building->occupantCount, 1);
    // The first occupant sits at index 1, not 0, and the human's container must point back to the
    // building.
    EXPECT_EQ(ImaginedObjects.building->occupants[1], ImaginedObjects.human);
    EXPECT_EQ(ImaginedObjects.human->container, ImaginedObjects.building);
    // The empty armoury has no range and no attacks.
    EXPECT_EQ(ImagineObjectProperties(Structure(BuildingKind::Armoury), nullptr, 0).range, 0);
    // This is the building record that held the soldier a moment ago, so its count must have gone
    // back to 0.
    EXPECT_EQ(ImaginedObjects.building->occupantCount, 0);
}

// The third argument puts another class on the imagined human, and 0 keeps its own.
TEST_F(ImaginedPropertiesTest, AClassOverrideReplacesTheHumansClass) {
    tclovek* soldier = Crew(HumanClass::Soldier);
    const ObjectPropertyValues asMechanic = ImagineObjectProperties(nullptr, soldier, HumanClass::Mechanic);
    EXPECT_EQ(ImaginedObjects.human->humanClass, HumanClass::Mechanic);
    // Range 1 is the mechanic's wrench, so the class is replaced before the values are computed.
    EXPECT_EQ(asMechanic.range, 1);
    EXPECT_EQ(soldier->humanClass, HumanClass::Soldier);
    // The override does not stick: a call with 0 takes the class from the real human again.
    EXPECT_EQ(ImagineObjectProperties(nullptr, soldier, 0).range, 8);
}

TEST_F(ImaginedPropertiesTest, TheScratchRecordsAreMadeAgainAfterAReset) {
    tclovek* soldier = Crew(HumanClass::Soldier);
    const ObjectPropertyValues first = ImagineObjectProperties(nullptr, soldier, 0);
    // The scratch record is looked at before the reset, which drops it.
    const tclovek* scratch = ImaginedObjects.human.get();
    EXPECT_EQ(scratch->id, 0) << "a detached record";
    EXPECT_EQ(scratch->maxLives, 1000);
    ResetWorldState();
    EXPECT_EQ(ImaginedObjects.human, nullptr);
    // The reset empties the world, so the fixture is set up again and an equal soldier made before
    // the result can match the first.
    SetUp();
    soldier = Crew(HumanClass::Soldier);
    EXPECT_EQ(ImagineObjectProperties(nullptr, soldier, 0), first);
    EXPECT_NE(ImaginedObjects.human, nullptr);
}

TEST_F(ImaginedPropertiesTest, NothingToImagineGivesZeros) {
    tcrate* crate = Put<tcrate>(0, 1, 0, 0);
    EXPECT_EQ(ImagineObjectProperties(nullptr, nullptr, 0), ObjectPropertyValues{});
    // A valid human does not help when the unit given is a crate.
    EXPECT_EQ(ImagineObjectProperties(crate, Crew(HumanClass::Soldier), 0), ObjectPropertyValues{});
    EXPECT_EQ(ImagineObjectProperties(Crew(HumanClass::Soldier), nullptr, 0), ObjectPropertyValues{})
        << "a human is no unit";
}

TEST_F(ImaginedPropertiesTest, AnObjectsPropertiesAreItsValuesAndWithARangeItsAttacks) {
    tcrate* crate = Put<tcrate>(0, 1, 0, 0);
    crate->speed = 3;
    crate->defence = 40;
    crate->sight = 2;
    // The order is speed, defence, sight, range and the three attacks.
    EXPECT_EQ(ObjectProperties(crate), (ObjectPropertyValues{3, 40, 2, 0, 0, 0, 0}));
    crate->maxRange = 4;  // a range on an object that has no attacks
    // All seven values become zero, the speed of 3 and the defence of 40 included, not just the
    // range and attacks.
    EXPECT_EQ(ObjectProperties(crate), ObjectPropertyValues{});
    EXPECT_EQ(ObjectProperties(nullptr), ObjectPropertyValues{});

    tclovek* soldier = Crew(HumanClass::Soldier);
    RecomputeHumanStats(*soldier);
    const ObjectPropertyValues human = ObjectProperties(soldier);
    EXPECT_EQ(human.range, 8);
    EXPECT_EQ(human.attack1, 117);
    // Nothing else is cleared, so the range alone decides whether attacks are reported.
    soldier->maxRange = 0;
    EXPECT_EQ(ObjectProperties(soldier).attack1, 0) << "without a range no attacks";
}

}  // namespace
}  // namespace world
