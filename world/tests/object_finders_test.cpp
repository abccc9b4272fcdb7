// The nearest depot, a side's only teleport and Russian scientist, the apeman inside, a base's material and the
// unit tending an object.
#include "world/object_finders.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/tests/predicate_fixture.h"

namespace world {
namespace {

using ObjectFindersTest = PredicateTest;

// A tie keeps the building made first, so the order of the calls below is part of the test.
TEST_F(ObjectFindersTest, TheNearestOwnDepotWarehouseOrFortTheFirstOnTies) {
    tclovek* unit = Human(HumanClass::Engineer, 1, 10, 10);
    EXPECT_EQ(NearestOwnDepot(unit), nullptr);
    // Steps from (10, 10): this depot 5, the warehouse 3, the fort at (7, 10) also 3. The foreign
    // depot and the workshop are only 1 step away, so ignoring side or kind would change the
    // answer.
    Building(BuildingKind::Depot, 1, 15, 10);
    tbuilding* warehouse = Building(BuildingKind::Warehouse, 1, 10, 13);
    Building(BuildingKind::Fort, 1, 7, 10);       // as near as the warehouse, but later
    Building(BuildingKind::Depot, 2, 11, 10);     // another side's
    Building(BuildingKind::Workshop, 1, 10, 11);  // no depot
    EXPECT_EQ(NearestOwnDepot(unit), warehouse);
    // On this grid (-1, -1) is a single step, so the fort at distance 1 beats the warehouse at 3.
    tbuilding* fort = Building(BuildingKind::Fort, 1, 9, 9);
    EXPECT_EQ(NearestOwnDepot(unit), fort);
    EXPECT_EQ(NearestOwnDepot(nullptr), nullptr);
}

TEST_F(ObjectFindersTest, OnlyASingleTeleportOrRussianScientistIsFound) {
    // The finder hands back an object id, and 0 stands both for none and for more than one.
    EXPECT_EQ(FindUniqueTeleport(1), 0);
    tbuilding* teleport = Building(BuildingKind::Teleport, 1);
    teleport->placed = true;
    // If unplaced teleports counted, side 1 would have two here and the next check would get 0.
    Building(BuildingKind::Teleport, 1);  // not placed
    tbuilding* foreign = Building(BuildingKind::Teleport, 2);
    foreign->placed = true;
    EXPECT_EQ(FindUniqueTeleport(1), teleport->id);
    EXPECT_EQ(FindUniqueTeleport(2), foreign->id);
    Building(BuildingKind::Teleport, 1)->placed = true;
    EXPECT_EQ(FindUniqueTeleport(1), 0) << "two teleports";

    // The side is fixed at 3, so only nation and placement vary. Nation 3 is the one that counts
    // as Russian, and it is independent of the side number.
    const auto scientist = [](int32_t nation, bool placed) {
        tclovek* human = Human(HumanClass::Scientist, 3);
        human->nation = static_cast<uint8_t>(nation);
        human->placed = placed;
        return human;
    };
    EXPECT_EQ(FindUniqueRussianScientist(3), 0);
    tclovek* russian = scientist(3, true);
    // Neither this scientist of nation 2 nor the unplaced one after it may spoil the uniqueness of
    // the first.
    scientist(2, true);
    scientist(3, false);
    EXPECT_EQ(FindUniqueRussianScientist(3), russian->id);
    scientist(3, true);
    EXPECT_EQ(FindUniqueRussianScientist(3), 0) << "two Russian scientists";
}

TEST_F(ObjectFindersTest, TheApemanInsidePrefersClass12Then16Then15Then17) {
    struct Case {
        std::vector<int32_t> occupants;
        // An index rather than a class, so that two occupants of the same class can be told apart.
        int32_t found;  // index into the occupants; -1 none
    };
    // Rank goes before position: in {17, 15, 16, 12} the last occupant wins. Within one class the
    // earlier occupant wins, so {16, 12, 12} gives index 1. Classes 1, 4 and 14 do not count as
    // apemen.
    const Case cases[] = {
        {{17, 15, 16, 12}, 3}, {{17, 15, 16}, 2}, {{17, 15}, 1},    {{1, 17}, 1},
        {{16, 12, 12}, 1},     {{15, 16, 16}, 1}, {{1, 4, 14}, -1}, {{}, -1},
    };
    for (const Case& c : cases) {
        // Each case gets its own building, so occupants of earlier cases cannot be found.
        tbuilding* building = Building(BuildingKind::Lab);
        std::vector<tclovek*> inside;
        for (int32_t humanClass : c.occupants) {
            inside.push_back(Human(humanClass));
            PutInside(inside.back(), building);
        }
        tclovek* expected = c.found < 0 ? nullptr : inside[static_cast<size_t>(c.found)];
        EXPECT_EQ(FindApemanInside(building), expected) << ::testing::PrintToString(c.occupants);
    }
    tbuilding* building = Building(BuildingKind::Lab);
    tclovek* plain = Human(HumanClass::Apeman);
    tclovek* kamikaze = Human(HumanClass::ApemanKamikaze);
    PutInside(plain, building);
    PutInside(kamikaze, building);
    // The record is released while the apeman is still listed as an occupant, so the search has to
    // skip it and go on to the next.
    ReleaseObjectRecord(plain);
    EXPECT_EQ(FindApemanInside(building), kamikaze) << "an occupant that is gone is passed over";
    EXPECT_EQ(FindApemanInside(kamikaze), nullptr);
}

TEST_F(ObjectFindersTest, ABaseHasTheMaterialOfABuildingThatTransports) {
    const int16_t base = AddBase(1, 100, 0);
    // Taken from PoolList, so the reference still reaches the pool while the base's own link is
    // cut further down.
    ResourcePool& pool = *PoolList.back();
    tbuilding* mine = Building(BuildingKind::OilMine);
    mine->transport = Vehicle(VehicleControl::Manual);
    mine->baseNumber = base;
    struct Case {
        uint8_t material;
        int32_t cans, oil, aldurite;
        bool has;
    };
    // The amount must be above zero: -3 oil is not enough. A single material ignores the other
    // two, as Oil with 5, 0, 5 shows, while AnyOfThree is content with one aldurite alone.
    // Artefact is never met by these three stocks.
    const Case cases[] = {
        {Material::Cans, 1, 0, 0, true},       {Material::Cans, 0, 5, 5, false},
        {Material::Oil, 0, 1, 0, true},        {Material::Oil, 5, 0, 5, false},
        {Material::Aldurite, 0, 0, 1, true},   {Material::Aldurite, 5, 5, 0, false},
        {Material::AnyOfThree, 0, 0, 1, true}, {Material::AnyOfThree, 0, 0, 0, false},
        {Material::Artefact, 5, 5, 5, false},  {Material::Oil, 0, -3, 0, false},
    };
    for (const Case& c : cases) {
        mine->buildingMaterial = c.material;
        pool.cans = c.cans;
        pool.oil = c.oil;
        pool.aldurite = c.aldurite;
        EXPECT_EQ(BaseHasMaterial(mine), c.has)
            << "material " << int{c.material} << " with " << c.cans << ", " << c.oil << ", " << c.aldurite;
    }
    // Start from a state that succeeds, so that each failure below has a single cause. The base
    // number and the pool are put back before the next link is broken.
    pool.oil = 10;
    mine->buildingMaterial = Material::Oil;
    EXPECT_TRUE(BaseHasMaterial(mine));
    mine->baseNumber = 2;
    EXPECT_FALSE(BaseHasMaterial(mine)) << "no such base";
    mine->baseNumber = base;
    BaseList.back()->pool = nullptr;
    EXPECT_FALSE(BaseHasMaterial(mine)) << "a base without pool";
    BaseList.back()->pool = &pool;
    // This comes last because the released transport is not restored.
    ReleaseObjectRecord(mine->transport.get());
    EXPECT_FALSE(BaseHasMaterial(mine)) << "the transport is gone";
    EXPECT_FALSE(BaseHasMaterial(nullptr));
}

// The check also cleans up: when it fails it empties the patient's tendedBy, so both the result
// and the link are compared.
TEST_F(ObjectFindersTest, CheckTendedByKeepsOnlyAHealerStillAtWork) {
    tclovek* patient = Human(HumanClass::Soldier);
    tclovek* other = Human(HumanClass::Soldier);
    struct Case {
        const char* what;
        uint32_t activity;
        bool aimedAtPatient;
        int32_t patientLives;
        uint8_t firstOrder;  // 0: none
        bool orderAtPatient;
        bool tended;
    };
    // The limit of 500 lives is inclusive and applies to a healer already at work. An order 'l'
    // aimed at the patient is enough without it, even at 900 lives.
    const Case cases[] = {
        {"healing the wounded patient", actHeal, true, 500, 0, false, true},
        {"healing a patient above 500 lives", actHeal, true, 501, 0, false, false},
        {"healing someone else", actHeal, false, 300, 0, false, false},
        {"aimed at the patient, not healing", actWait, true, 300, 0, false, false},
        {"ordered to heal the patient", 0, false, 900, 'l', true, true},
        {"ordered to heal someone else", 0, false, 300, 'l', false, false},
        {"ordered to move", 0, false, 300, 'M', true, false},
    };
    for (const Case& c : cases) {
        tclovek* healer = Human(HumanClass::Scientist);
        healer->activity = c.activity;
        healer->actionTarget = c.aimedAtPatient ? patient : other;
        if (c.firstOrder != 0) {
            OrderNode* order = SetOrder(*healer, false);
            order->letter = c.firstOrder;
            order->target = c.orderAtPatient ? patient : other;
        }
        patient->lives = c.patientLives;
        // Set anew for every case, since a failed check in the case before has cleared it.
        patient->tendedBy = healer;
        EXPECT_EQ(CheckTendedBy(patient), c.tended) << c.what;
        EXPECT_EQ(patient->tendedBy.get(), c.tended ? healer : nullptr) << c.what;
    }
    tclovek* healer = Human(HumanClass::Scientist);
    healer->activity = actHeal;
    healer->actionTarget = patient;
    // With 300 lives and a healer at work on the patient the check would succeed, so the release
    // alone makes it fail.
    patient->lives = 300;
    patient->tendedBy = healer;
    ReleaseObjectRecord(healer);
    EXPECT_FALSE(CheckTendedBy(patient)) << "the healer is gone";
    EXPECT_FALSE(CheckTendedBy(nullptr));
}

}  // namespace
}  // namespace world
