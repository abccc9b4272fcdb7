/*
 * Brings a side's placed objects up to date after a technology changes upgrade values.
 * ApplyTechnologyUpgrades first scans the upgrade table and only collects flags, then walks the
 * object table for the marked kinds, so an object is recomputed once even when several entries
 * name the same technology. Cameras and fields come last, after the objects have their new values.
 */
#include "world/technology_upgrades.h"

#include "world/object_predicates.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/rules_upgrades.h"
#include "world/seeing_places.h"
#include "world/slowdown_fields.h"
#include "world/unit_stats.h"

namespace world {

namespace {

// What one kind of object needs; replace is set only together with recompute.
struct UpgradeKinds {
    bool recompute = false;
    bool replace = false;
};

void RecomputeForUpgrade(tmapobject& object, bool replace) {
    const tclovek* human = As<tclovek>(&object);
    const bool onGrid = replace && (human == nullptr || human->container.get() == nullptr);
    // Removal has to come before the recomputation, while the object still holds the values it was
    // placed with; placing it afterwards uses the new ones.
    if (onGrid) RemoveMovingObject(object, true);
    RecomputeObjectStats(object);
    if (onGrid) PlaceMovingObject(object, true);
}

}  // namespace

void ApplyTechnologyUpgrades(int32_t t, int32_t side) {
    UpgradeKinds humans;
    UpgradeKinds vehicles;
    UpgradeKinds buildings;
    bool cameras = false;
    bool fields = false;
    const bool researched = SideHasTechnology(side, t);
    for (int32_t n = 1; n <= UpgradeCount && n <= MaxUpgrade; ++n) {
        const UpgradeRecord& entry = Upgrades[static_cast<size_t>(n)];
        for (size_t j = 1; j <= MaxUpgradeLevel; ++j) {
            if (entry.tech[j] != t) continue;
            // Index 0 is the value below level 1, so j - 1 is valid from the start. With values
            // 10, 10, 15, a researched technology giving level 1 is skipped, while one giving
            // level 2 counts.
            if (entry.level[j] == entry.level[j - 1] && researched) continue;
            humans.recompute |= entry.uhp;
            vehicles.recompute |= entry.uvp;
            buildings.recompute |= entry.ubp;
            // Sight is tied to the kinds of the same entry: a sight entry for humans and a plain
            // one for vehicles re-place the humans but only recompute the vehicles.
            humans.replace |= entry.los && entry.uhp;
            vehicles.replace |= entry.los && entry.uvp;
            buildings.replace |= entry.los && entry.ubp;
            cameras |= n == UpgradeEntry::CameraRadius;
            fields |= n == UpgradeEntry::LapserStrength;
        }
    }
    if (humans.recompute) {
        for (tmapobject& object : TableObjects()) {
            if (object.placed && object.side == side && As<tclovek>(&object) != nullptr) {
                RecomputeForUpgrade(object, humans.replace);
            }
        }
    }
    if (vehicles.recompute || buildings.recompute) {
        for (tmapobject& object : TableObjects()) {
            if (!object.placed || object.side != side) continue;
            if (vehicles.recompute && As<tvehicle>(&object) != nullptr) RecomputeForUpgrade(object, vehicles.replace);
            if (buildings.recompute && As<tbuilding>(&object) != nullptr) {
                RecomputeForUpgrade(object, buildings.replace);
            }
        }
    }
    if (cameras) RefreshCameraRadii();
    if (fields) ResetDrainFields();
}

}  // namespace world
