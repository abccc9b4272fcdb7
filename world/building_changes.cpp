/*
 * Changes an existing building or vehicle in place: its type, its construction state or its
 * weapon. Both type changes write the new type, derive the defence from it and zero the
 * construction values, then have the stats recomputed before the object returns to the map. The
 * helpers that take an object off and put it back both ask `placed`, so an object that is not on
 * the map can be changed by the same calls.
 */
#include "world/building_changes.h"

#include "platform/rounding.h"
#include "world/game_state.h"
#include "world/laser_links.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/placement_seams.h"
#include "world/rules_buildings.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace world {

namespace {

const tdefbuilding* BuildingTypeRules(int32_t type) {
    if (type < 1 || type > MaxBuilding) return nullptr;
    return &DefBuildings.building[static_cast<size_t>(type)];
}

// The progress of a construction: what activity 18 counts up while the building rises.
void ClearConstructionValues(tbuilding& b) {
    b.activityParam1 = 0;
    b.activityParam2 = 0;
    b.activityParam3 = 0;
    b.activityValue2 = 0;
}

void SetTypeDefence(tbuilding& b) {
    const tdefbuilding* type = BuildingTypeRules(b.buildingType);
    // A type outside 1..MaxBuilding has no rules and gives defence 0.
    b.defence = LevelledDefence(b.level, type != nullptr ? type->defence : 0);
}

// Must be paired with PutObjectBack around a change; buildings and moving objects leave and enter
// the map by different calls.
void TakeObjectOff(tmapobject& o) {
    if (!o.placed) return;
    if (o.kind == ObjectKind::Building) {
        TakeOffMap(o, true);
    } else {
        RemoveMovingObject(o, true);
    }
}

void PutObjectBack(tmapobject& o) {
    if (!o.placed) return;
    if (o.kind == ObjectKind::Building) {
        PutOnMap(o, true);
    } else {
        PlaceMovingObject(o, true);
    }
}

}  // namespace

void ReloadBuildingLooks(tbuilding& b) {
    WorldHooks& hooks = CurrentWorldHooks();
    hooks.LoadBuildingSpriteSets(b);
    hooks.priprav_paletu_pro_budovu(b);
}

int32_t LevelledDefence(int32_t level, int32_t defense) {
    // Level 1 gives the plain defence, and each further level adds a tenth of it: level 6 with
    // defense 15 is 1.5 x 15 = 22.5, which rounds to 22.
    const double factor = 1.0 + static_cast<double>(level - 1) / 10.0;
    return static_cast<int32_t>(platform::RoundHalfEven(factor * static_cast<double>(defense)));
}

bool UpgradeBuilding(tbuilding& building, int32_t labPartKind) {
    const tdefbuilding* current = BuildingTypeRules(building.buildingType);
    if (current == nullptr || current->upgradedTo < 0) return false;
    const int32_t newType = FindBuildingTypeOfNation(current->upgradedTo, building.nation);
    // Both refusals come before the first write, so a false result leaves the building untouched.
    if (newType == 0) return false;
    building.buildingType = static_cast<uint8_t>(newType);
    SetTypeDefence(building);
    ClearConstructionValues(building);
    building.changed = true;
    WorldHooks& hooks = CurrentWorldHooks();
    hooks.FreeFaceImage(building.id);
    if (building.isLab) {
        const auto partType = [&] {
            return static_cast<uint8_t>(FindBuildingTypeOfNation(labPartKind, building.nation));
        };
        // The new type decides which part is filled: the half lab sets part A and the full lab
        // part B, so the second upgrade keeps the first part.
        if (newType == FindBuildingTypeOfNation(BuildingKind::LabHalf, building.nation)) {
            building.labPartA = partType();
        } else if (newType == FindBuildingTypeOfNation(BuildingKind::LabFull, building.nation)) {
            building.labPartB = partType();
        }
    }
    ReloadBuildingLooks(building);
    TakeObjectOff(building);
    // Set before the recompute, so that the stats are worked out for a building under construction
    // and it goes back on the map with them.
    building.activity = actUnderConstruction;
    RecomputeBuildingStats(building);
    PutObjectBack(building);
    return true;
}

void ChangeBuildingType(tbuilding& building, int32_t newType) {
    TakeObjectOff(building);
    building.buildingType = static_cast<uint8_t>(newType);
    building.activity = actUnderConstruction;
    SetTypeDefence(building);
    ClearConstructionValues(building);
    building.changed = true;
    const int32_t kind = BuildingKindOf(building.buildingType);
    // This has to stand between its neighbours: ClearConstructionValues has just zeroed
    // activityParam3, and ChangeWeapon below overwrites turretWeapon with 0.
    building.activityParam3 = kind == BuildingKind::Bunker || kind == BuildingKind::Turret ? building.turretWeapon : 0;
    // The building is already off the map here, hence stayOnMap true; this call also recomputes
    // its stats before it is put back.
    ChangeWeapon(building, 0, true);
    PutObjectBack(building);
    CurrentWorldHooks().FreeFaceImage(building.id);
    ReloadBuildingLooks(building);
    RequestInfoRefresh(&building, false);
    ObjectsChanged = true;
    GameScreenRefreshRequest = true;  // the face panel shows the new type
}

void ChangeWeapon(tmapobject& object, int32_t weapon, bool stayOnMap) {
    if (!stayOnMap) TakeObjectOff(object);
    // Links and power drain are ended while the object still carries the old weapon, which is
    // overwritten further down.
    if (HasDoubleLaser(&object)) LinkStatus(object, nullptr, true);
    if (HasTimeLapser(&object)) StopDrainingPower(object);
    WorldHooks& hooks = CurrentWorldHooks();
    if (tbuilding* b = As<tbuilding>(&object)) {
        b->turretWeapon = static_cast<uint8_t>(weapon);
        hooks.LoadWeaponSprites(weapon);
        hooks.priprav_paletu_pro_zbran_budovy(*b);
        RecomputeBuildingStats(*b);
    } else if (tvehicle* v = As<tvehicle>(&object)) {
        v->weapon = static_cast<uint8_t>(weapon);
        hooks.LoadWeaponSprites(weapon);
        hooks.priprav_paletu_pro_zbran_auta(*v);
        RecomputeVehicleStats(*v);
    }
    if (!stayOnMap) PutObjectBack(object);
}

}  // namespace world
