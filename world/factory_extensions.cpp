/*
 * Works out where extensions stand around a factory, ties the two together and answers what a
 * workshop or factory can produce. The slot geometry serves both the snapping of a new extension
 * and the linking, so the two agree on the hexes. Linking reads the map cells and writes the
 * references at both ends; the production queries then read those slots and not the map, so they
 * see a change on the map only after the links are rebuilt. Searches go through the object table
 * in order, and the first match wins.
 */
#include "world/factory_extensions.h"

#include <array>

#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_vehicles.h"

namespace world {

namespace {

// Per slot 1..5 (index slot - 1): the direction of the slot from the factory, its distance in steps and the facing
// of the extension on it, each direction counted from the factory's facing.
struct ExtensionSlotPlace {
    int32_t direction;
    int32_t steps;
    int32_t facing;
};
// In each row the facing is the direction plus 3 (mod 6), so an extension faces opposite to the
// way one walks from the factory to it. Direction 0, straight along the factory's facing, has no
// slot.
constexpr std::array<ExtensionSlotPlace, ExtensionSlotCount> ExtensionSlotPlaces{{
    {2, 3, 5},
    {4, 3, 1},
    {1, 4, 4},
    {5, 4, 2},
    {3, 4, 0},
}};

bool IsExtensionKind(int32_t kind) {
    // A range test, which relies on the extension kinds being numbered without a gap from ExtTrack
    // to ExtLaser.
    return kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser;
}

bool IsWorkshopOrFactoryKind(int32_t kind) {
    return kind == BuildingKind::Workshop || kind == BuildingKind::Factory;
}

// A placed, operational workshop or factory of the base and nation.
bool IsWorkingFactoryOf(const tbuilding& building, int32_t baseNumber, int32_t nation) {
    return building.placed && IsWorkshopOrFactoryKind(ObjectBuildingKind(&building)) &&
           building.baseNumber == baseNumber && building.nation == nation && IsOperational(&building);
}

// Whether the factory's side has the technology (0: none needed) and the factory the extension kind of one part.
bool FactoryHasPart(const tbuilding& factory, int32_t technology, int32_t producedIn) {
    return (technology == 0 || SideHasTechnology(factory.side, technology)) &&
           FactoryHasExtension(&factory, producedIn);
}

}  // namespace

void ExtensionSlotHex(int32_t& x, int32_t& y, int32_t& facing, int32_t slot) {
    if (slot < 1 || slot > ExtensionSlotCount) return;
    const ExtensionSlotPlace& place = ExtensionSlotPlaces[static_cast<size_t>(slot - 1)];
    // Both sums need the factory's facing, so facing is overwritten last. With facing 5 and slot 2
    // the direction is (5 + 4) mod 6 = 3, the hex lies 3 steps that way, and the new facing is (5
    // + 1) mod 6 = 0. The result may lie off the map; the caller has to check.
    const auto direction = static_cast<size_t>(PositiveMod(facing + place.direction, 6));
    x += place.steps * HexDx[direction];
    y += place.steps * HexDy[direction];
    facing = PositiveMod(facing + place.facing, 6);
}

bool FindExtensionSlot(int32_t& x, int32_t& y, int32_t& facing, int32_t nation, int32_t side, tbuilding*& factory) {
    tbuilding* nearest = nullptr;
    int32_t nearestDistance = 0;
    for (tmapobject& object : TableObjects()) {
        tbuilding* building = As<tbuilding>(&object);
        if (building == nullptr || !building->placed || ObjectBuildingKind(building) != BuildingKind::Factory) continue;
        if (building->nation != nation || (side != 0 && building->side != side)) continue;
        const int32_t distance = HexDistance(x, y, building->x, building->y);
        // The strict comparison keeps the earlier factory on a tie; nearestDistance means nothing
        // until nearest is set.
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = building;
            nearestDistance = distance;
        }
    }
    // A distance of exactly 10 still snaps.
    if (nearest == nullptr || nearestDistance > ExtensionSnapDistance) return false;

    int32_t bestX = 0;
    int32_t bestY = 0;
    int32_t bestFacing = 0;
    int32_t bestDistance = -1;
    for (int32_t slot = 1; slot <= ExtensionSlotCount; ++slot) {
        // Fresh copies for each slot, because ExtensionSlotHex changes its arguments in place.
        // Distance alone decides: whether the slot's hex is on the map or already occupied is not
        // looked at.
        int32_t sx = nearest->x;
        int32_t sy = nearest->y;
        int32_t sf = nearest->dir;
        ExtensionSlotHex(sx, sy, sf, slot);
        const int32_t distance = HexDistance(x, y, sx, sy);
        if (bestDistance < 0 || distance < bestDistance) {
            bestX = sx;
            bestY = sy;
            bestFacing = sf;
            bestDistance = distance;
        }
    }
    if (bestDistance > ExtensionSnapDistance) return false;
    // The caller's values are written only after both distance tests have passed; until then x and
    // y also serve as the point measured from.
    x = bestX;
    y = bestY;
    facing = bestFacing;
    factory = nearest;
    return true;
}

void LinkFactoryExtensions(int32_t side) {
    const auto ofSide = [side](const tmapobject& object) { return side == 0 || object.side == side; };
    // Clearing needs a pass of its own. In a single pass, a factory early in the table would link
    // an extension that comes later, and the walk would then wipe that link on reaching the
    // extension.
    for (tmapobject& object : TableObjects()) {
        tbuilding* building = As<tbuilding>(&object);
        if (building != nullptr && building->placed && ofSide(*building) &&
            IsExtensionKind(ObjectBuildingKind(building)))
            building->extensionOf() = nullptr;
    }
    for (tmapobject& object : TableObjects()) {
        tbuilding* building = As<tbuilding>(&object);
        if (building == nullptr || !building->placed || !ofSide(*building)) continue;
        const int32_t kind = ObjectBuildingKind(building);
        if (kind == BuildingKind::Workshop) {
            building->extensionSlots.Fill(nullptr);
            continue;
        }
        if (kind != BuildingKind::Factory) continue;
        for (int32_t slot = 1; slot <= ExtensionSlotCount; ++slot) {
            building->extensionSlots[slot] = nullptr;
            int32_t sx = building->x;
            int32_t sy = building->y;
            int32_t sf = building->dir;
            ExtensionSlotHex(sx, sy, sf, slot);
            // Slots of a factory near the border can fall outside the map, so this test must come
            // before the cell is read.
            if (!IsHexOnMap(sx, sy)) continue;
            tbuilding* extension = As<tbuilding>(MapCell(sx, sy).occupant);
            if (extension == nullptr || extension->side != building->side || extension->nation != building->nation ||
                !IsExtensionKind(ObjectBuildingKind(extension)))
                continue;
            // An extension busy with anything else stays unlinked, and since nothing here watches
            // its activity, it is linked only by a later call made once it is idle or producing.
            if (extension->activity != 0 && extension->activity != actProduce) continue;
            // Both ends are set together. The extension has the factory's side, so the first pass
            // has already cleared its old link.
            building->extensionSlots[slot] = extension;
            extension->extensionOf() = building;
        }
    }
}

bool FactoryHasExtension(const tmapobject* building, int32_t kind) {
    const tbuilding* factory = As<tbuilding>(building);
    if (factory == nullptr) return false;
    const int32_t ownKind = ObjectBuildingKind(factory);
    if (!IsWorkshopOrFactoryKind(ownKind)) return false;
    // Answered without looking at the slots. A workshop asked for the factory kind does not pass
    // here; it goes on to its slots, which linking leaves empty.
    if (kind == 0 || kind == BuildingKind::Workshop || kind == ownKind) return true;
    for (const Ref<tbuilding>& slot : factory->extensionSlots) {
        const tbuilding* extension = slot.get();
        // Construction is tested at the time of the question, whatever the extension was doing
        // when it was linked.
        if (extension != nullptr && ObjectBuildingKind(extension) == kind && !IsUnderConstruction(extension))
            return true;
    }
    return false;
}

bool BaseHasFactoryWith(int32_t baseNumber, int32_t kind, int32_t nation) {
    // 0 means no base; without this test, buildings that belong to no base would match one
    // another.
    if (baseNumber == 0) return false;
    for (tmapobject& object : TableObjects()) {
        const tbuilding* building = As<tbuilding>(&object);
        if (building != nullptr && IsWorkingFactoryOf(*building, baseNumber, nation) &&
            FactoryHasExtension(building, kind))
            return true;
    }
    return false;
}

tbuilding* FindFactoryForPart(const tmapobject* building, int32_t weapon) {
    const tbuilding* owner = As<tbuilding>(building);
    if (owner == nullptr || owner->baseNumber == 0 || weapon < 1 || weapon > MaxWeapon) return nullptr;
    // The weapon number was checked above because it indexes the table directly. Only the
    // extension is looked up here; the side's technology is not, unlike in FactoryFitsVehicle.
    const int32_t kind = DefVehicles.weapon[static_cast<size_t>(weapon)].producedIn;
    for (tmapobject& object : TableObjects()) {
        tbuilding* factory = As<tbuilding>(&object);
        if (factory != nullptr && IsWorkingFactoryOf(*factory, owner->baseNumber, owner->nation) &&
            FactoryHasExtension(factory, kind))
            return factory;
    }
    return nullptr;
}

bool FactoryFitsVehicle(const tmapobject* factory, int32_t chassis, int32_t engine, int32_t control, int32_t weapon) {
    const tbuilding* building = As<tbuilding>(factory);
    // Neither placed nor operational is required here, so a caller that needs a working factory
    // must test that itself.
    if (building == nullptr || !IsWorkshopOrFactoryKind(ObjectBuildingKind(building))) return false;
    int32_t reason = 0;
    // The part numbers lie inside the tables from here on (a weapon below 0 is none).
    if (!CanConstructVehicle(chassis, engine, control, weapon, reason)) return false;
    const tdefchassis& c = DefVehicles.chassis[static_cast<size_t>(chassis)];
    const tdefengine& e = DefVehicles.engine[static_cast<size_t>(engine)];
    const tdefcontrol& k = DefVehicles.control[static_cast<size_t>(control)];
    // Nation is compared for the chassis and, further down, for the weapon; engine and control are
    // checked by technology and extension alone.
    if (c.nation != building->nation) return false;
    if (!FactoryHasPart(*building, c.technology, c.producedIn) ||
        !FactoryHasPart(*building, e.technology, e.producedIn) ||
        !FactoryHasPart(*building, k.technology, k.producedIn))
        return false;
    if (weapon < 0) return true;
    const tdefweapon& w = DefVehicles.weapon[static_cast<size_t>(weapon)];
    return w.nation == building->nation && FactoryHasPart(*building, w.technology, w.producedIn);
}

}  // namespace world
