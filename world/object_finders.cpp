/*
 * Answers questions about objects by scanning the whole table or by following links from one
 * object to its occupants, its base's resource pool or the unit tending it. Nothing found comes
 * back as nil, 0 or false, and a nil argument is accepted by the functions that take an object.
 * CheckTendedBy also writes: it drops a tending link that no longer holds.
 */
#include "world/object_finders.h"

#include "world/bases.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/order_queue.h"

namespace world {

namespace {

// The order letter of the heal order.
constexpr uint8_t FinderHealLetter = 'l';

// The number of the only placed object of the side that passes the test; 0 for none or several.
template <typename F>
int32_t FinderUniqueOfSide(int32_t side, F&& test) {
    int32_t found = 0;
    for (tmapobject& object : TableObjects()) {
        if (!object.placed || object.side != side || !test(&object)) continue;
        // A second match ends the search at once: teleports 12 and 40 give 0, while 12 alone gives
        // 12.
        if (found != 0) return 0;
        found = object.id;
    }
    return found;
}

// Rank of an apeman class in FindApemanInside, best first; 0 for any other class.
int32_t FinderApemanRank(int32_t humanClass) {
    switch (humanClass) {
        case HumanClass::Apeman: return 4;
        case HumanClass::ApemanEngineer: return 3;
        case HumanClass::ApemanSoldier: return 2;
        case HumanClass::ApemanKamikaze: return 1;
        default: return 0;
    }
}

}  // namespace

tmapobject* NearestOwnDepot(const tmapobject* object) {
    if (object == nullptr) return nullptr;
    tmapobject* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (tmapobject& candidate : TableObjects()) {
        if (candidate.side != object->side || !IsDepotKind(&candidate)) continue;
        const int32_t distance = ObjectDistance(*object, candidate);
        // The nil test accepts the first depot whatever its distance, so the starting 0 is not
        // compared. At equal distance the one earlier in the table stays.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = &candidate;
            nearestDistance = distance;
        }
    }
    return nearest;
}

int32_t FindUniqueTeleport(int32_t side) {
    return FinderUniqueOfSide(side, [](const tmapobject* o) { return IsTeleport(o); });
}

int32_t FindUniqueRussianScientist(int32_t side) {
    return FinderUniqueOfSide(side, [](const tmapobject* o) { return IsRussianScientist(o); });
}

tclovek* FindApemanInside(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    if (building == nullptr) return nullptr;
    tclovek* best = nullptr;
    int32_t bestRank = 0;
    // Occupant slots count from 1, and the limit keeps the loop inside the array; empty slots are
    // skipped.
    const int32_t count = Min(static_cast<int32_t>(building->occupantCount), MaxOccupants);
    for (int32_t i = 1; i <= count; ++i) {
        tclovek* occupant = building->occupants[i].get();
        if (occupant == nullptr) continue;
        const int32_t rank = FinderApemanRank(occupant->humanClass);
        // The strict comparison keeps the first of equal rank and shuts out rank 0. An engineer in
        // slot 1 (3) gives way to an Apeman in slot 3 (4).
        if (rank > bestRank) {
            best = occupant;
            bestRank = rank;
        }
    }
    return best;
}

bool BaseHasMaterial(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    // Without a transport the answer is false, however full the base's pool is.
    if (building == nullptr || building->transport.get() == nullptr) return false;
    const ResourcePool* pool = PoolOfBase(building->baseNumber);
    if (pool == nullptr) return false;
    switch (building->buildingMaterial) {
        case Material::Cans: return pool->cans > 0;
        case Material::Oil: return pool->oil > 0;
        case Material::Aldurite: return pool->aldurite > 0;
        case Material::AnyOfThree: return pool->cans > 0 || pool->oil > 0 || pool->aldurite > 0;
        default: return false;
    }
}

bool CheckTendedBy(tmapobject* object) {
    if (object == nullptr) return false;
    const tmapobject* unit = object->tendedBy.get();
    if (unit != nullptr) {
        // The link holds while the unit is healing this object and its lives are still at or below
        // WoundedLives. Once they rise above that, only a pending order can keep it.
        const bool healing = unit->activity == actHeal && unit->actionTarget == object && object->lives <= WoundedLives;
        const OrderNode* head = unit->orders;
        // Only the first order counts; a heal order queued behind another does not keep the link.
        const bool ordered = head != nullptr && head->letter == FinderHealLetter && head->target == object;
        if (healing || ordered) return true;
    }
    object->tendedBy = nullptr;
    return false;
}

}  // namespace world
