/*
 * Reads the seven property values off an existing object, or works them out for an imagined unit
 * on three scratch records. ImagineObjectProperties makes the records when they are missing,
 * copies the make and the crew into them, recomputes the statistics and then mostly hands the
 * result to ObjectProperties. The records are shared by successive queries, so links between crew
 * and unit left by an earlier query must be cut before the next recompute.
 */
#include "world/imagined_properties.h"

#include <array>

#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/placement_seams.h"
#include "world/rules_people.h"
#include "world/unit_stats.h"

namespace world {

ImaginedObjectSet ImaginedObjects;

namespace {

// Used for both lives and maxLives, so a scratch unit counts as undamaged whatever the state of
// the unit it copies.
constexpr int16_t ImaginedLives = 1000;

template <class T>
void MakeImaginedRecord(Ref<T>& ref) {
    // A record already held is kept, with whatever the last query wrote in it.
    if (ref) return;
    T* record = NewDetachedRecord<T>();
    record->lives = ImaginedLives;
    record->maxLives = ImaginedLives;
    ref = record;
}

void MakeImaginedObjects() {
    // The outer test limits the attack selection to the moment the human is made.
    if (!ImaginedObjects.human) {
        MakeImaginedRecord(ImaginedObjects.human);
        ImaginedObjects.human->selectedAttack = 1;
    }
    MakeImaginedRecord(ImaginedObjects.vehicle);
    MakeImaginedRecord(ImaginedObjects.building);
}

// The scratch human takes what its values depend on from the given human.
void FillImaginedHuman(tclovek& imagined, const tclovek& human, int32_t classOverride) {
    imagined.side = human.side;
    imagined.nation = human.nation;
    imagined.gender = human.gender;
    // An override of 0 keeps the human's own class: for a human of class 1, override 3 gives 3 and
    // override 0 gives 1.
    imagined.humanClass = classOverride != 0 ? static_cast<uint8_t>(classOverride) : human.humanClass;
    imagined.attributes = human.attributes;
    imagined.skillLevel = human.skillLevel;
    imagined.shotKind = human.shotKind;
}

// The shot kind of the first attack of the human's class; its own when the class has no attacks.
void TakeFirstAttackShotKind(tclovek& human) {
    // The class is used as an index below, so one outside 1 to MaxClass leaves the shot kind as
    // copied.
    if (human.humanClass < 1 || human.humanClass > MaxClass) return;
    const tdefclass& c = DefHuman.humanClass[human.humanClass];
    if (c.attackCount >= 1) human.shotKind = c.attacks[0].anim[1];
}

// The effective attack values 1 to 3 of a human, vehicle or building into the values; false for any other kind.
bool EffectiveAttacksByKind(const tmapobject& object, ObjectPropertyValues& values) {
    // Attacks are numbered from 1 but stored from 0, so attack 3 lands in attacks[2]. The values
    // are written only once the kind is known, so a false answer leaves them untouched.
    std::array<int32_t, 3> attacks{};
    if (const tclovek* human = As<tclovek>(&object)) {
        for (int32_t k = 1; k <= 3; ++k) attacks[static_cast<size_t>(k - 1)] = EffectiveHumanAttack(*human, k);
    } else if (const tvehicle* vehicle = As<tvehicle>(&object)) {
        for (int32_t k = 1; k <= 3; ++k) attacks[static_cast<size_t>(k - 1)] = EffectiveVehicleAttack(*vehicle, k);
    } else if (const tbuilding* building = As<tbuilding>(&object)) {
        for (int32_t k = 1; k <= 3; ++k) attacks[static_cast<size_t>(k - 1)] = EffectiveBuildingAttack(*building, k);
    } else {
        return false;
    }
    values.attack1 = attacks[0];
    values.attack2 = attacks[1];
    values.attack3 = attacks[2];
    return true;
}

bool HoldsProtectedHumans(int32_t kind) {
    return kind == BuildingKind::Armoury || kind == BuildingKind::Barracks || kind == BuildingKind::Breastwork ||
           kind == BuildingKind::Fort;
}

}  // namespace

void ResetImaginedObjects() {
    // The records are freed through the references before the set is overwritten, which would lose
    // them. The overwrite also empties current, which may point to one of the freed records.
    RecordAllocator::Free(ImaginedObjects.human.get());
    RecordAllocator::Free(ImaginedObjects.vehicle.get());
    RecordAllocator::Free(ImaginedObjects.building.get());
    ImaginedObjects = ImaginedObjectSet{};
}

ObjectPropertyValues ObjectProperties(const tmapobject* object) {
    ObjectPropertyValues values;
    if (object == nullptr) return values;
    values.speed = object->speed;
    values.defence = object->defence;
    values.sight = object->sight;
    values.range = object->maxRange;
    // With range 0 the attacks are never computed and stay 0. An object of another kind that has a
    // range drops the speed, defence and sight already read.
    if (values.range != 0 && !EffectiveAttacksByKind(*object, values)) return ObjectPropertyValues{};
    return values;
}

ObjectPropertyValues ImagineObjectProperties(const tmapobject* unit, const tclovek* human, int32_t classOverride) {
    const tvehicle* vehicleUnit = As<tvehicle>(unit);
    const tbuilding* buildingUnit = As<tbuilding>(unit);
    // A unit of another kind is refused even with a human given, and without a unit the human is
    // required. The last branch below relies on this when it dereferences human.
    if (vehicleUnit == nullptr && buildingUnit == nullptr && (unit != nullptr || human == nullptr)) return {};
    MakeImaginedObjects();
    tclovek& h = *ImaginedObjects.human;
    tmapobject* interest = nullptr;

    if (vehicleUnit != nullptr) {
        tvehicle& v = *ImaginedObjects.vehicle;
        v.side = vehicleUnit->side;
        v.nation = vehicleUnit->nation;
        v.chassis = vehicleUnit->chassis;
        v.engine = vehicleUnit->engine;
        v.control = vehicleUnit->control;
        v.weapon = vehicleUnit->weapon;
        v.vehicleType = vehicleUnit->vehicleType;
        v.movementType = vehicleUnit->movementType;
        v.shotKind = vehicleUnit->shotKind;
        // Both crew links are cut first, or a query without a human would still count the crew of
        // the previous one.
        v.driver = nullptr;
        v.remoteOperator = nullptr;
        if (human != nullptr) {
            FillImaginedHuman(h, *human, classOverride);
            v.side = human->side;
            // An earlier query may have left the scratch human inside the building or the vehicle.
            // Only manual and rider control put it inside again.
            h.container = nullptr;
            if (v.control == VehicleControl::Manual || v.control == VehicleControl::Rider) {
                v.driver = &h;
                h.container = &v;
            } else if (v.control == VehicleControl::Remote) {
                v.remoteOperator = &h;
            }
            RecomputeHumanStats(h);
        }
        interest = &v;
    } else if (buildingUnit != nullptr) {
        tbuilding& b = *ImaginedObjects.building;
        b.side = buildingUnit->side;
        b.nation = buildingUnit->nation;
        b.buildingType = buildingUnit->buildingType;
        b.level = buildingUnit->level;
        b.turretWeapon = buildingUnit->turretWeapon;
        b.shotKind = buildingUnit->shotKind;
        // The scratch building carries the real one's number without taking its place in the
        // object table. LinkDoubleLasers compares the record in the table with the one it is
        // given, and so leaves scratch units unlinked.
        b.id = buildingUnit->id;
        // Emptied for the same reason as the vehicle's crew links; the one occupant then goes into
        // slot 1, not slot 0.
        b.occupants.Fill(nullptr);
        b.occupantCount = 0;
        if (human != nullptr) {
            FillImaginedHuman(h, *human, classOverride);
            b.side = human->side;
            b.occupants[1] = &h;
            b.occupantCount = 1;
            h.container = &b;
            h.x = b.x;
            h.y = b.y;
            // The shot kind is one of the fields the human's values depend on, so it is replaced
            // before the recompute.
            TakeFirstAttackShotKind(h);
            RecomputeHumanStats(h);
        }
        interest = &b;
    } else {
        FillImaginedHuman(h, *human, classOverride);
        h.container = nullptr;
        TakeFirstAttackShotKind(h);
        interest = &h;
    }

    ImaginedObjects.current = interest;
    // This covers the lone human too, which its branch does not recompute itself.
    RecomputeStatsWithContainer(*interest);
    // Speed, defence and sight still come from the building here. Unlike in ObjectProperties, the
    // attack values are filled in even when the human's range is 0.
    if (human != nullptr && interest == ImaginedObjects.building.get() &&
        HoldsProtectedHumans(ObjectBuildingKind(interest))) {
        ObjectPropertyValues values;
        values.speed = interest->speed;
        values.defence = interest->defence;
        values.sight = interest->sight;
        values.range = h.maxRange;
        values.attack1 = EffectiveHumanAttack(h, 1);
        values.attack2 = EffectiveHumanAttack(h, 2);
        values.attack3 = EffectiveHumanAttack(h, 3);
        return values;
    }
    return ObjectProperties(interest);
}

}  // namespace world
