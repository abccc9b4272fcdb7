/*
 * Applies explosions to the map and to the objects on it. A destroyed object leaves a small crater
 * through ExplosionDamage, which treats one hex at a time with CraterHex. The rocket blast is
 * worked off one ring per BlastRing call: objects first, then terrain. The delayed event supplies
 * the centre, side and source, and its spread field carries back the mark that an element was
 * freed. Damage and script handlers can remove objects, so blast targets are gathered before the
 * first one is harmed. ConvertEnvironment burns single elements for the middle rings.
 */
#include "simulation/explosions.h"

#include <cmath>
#include <vector>

#include "core/random_streams.h"
#include "platform/rounding.h"
#include "simulation/damage.h"
#include "simulation/delayed_effects.h"
#include "world/environment_elements.h"
#include "world/ground_cover.h"
#include "world/hex_summaries.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/rules_environments.h"
#include "world/seeing_places.h"
#include "world/stats_history.h"
#include "world/vision_tables.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t CraterRelief = -300;
constexpr int32_t UnitDestroyedEvent = 2;
// The blast destroys everything up to this ring outright, and frees the elements there.
constexpr int32_t DestroyingRings = 4;
// Elements are burnt out to this ring (not included).
constexpr int32_t BurningRings = 20;
// Serves both as the burnt form of sets without one of their own and as the mark by which
// ConvertEnvironment leaves an element alone.
constexpr uint8_t BurntSet = 45;

// The destruction blast's value against the occupant; 0 for a crate, which it leaves alone.
int32_t BlastValue(const tmapobject& object) {
    switch (AllocatedKind(object)) {
        case ObjectKind::Human: return HumanBlastDamage;
        case ObjectKind::Vehicle: return VehicleBlastDamage;
        case ObjectKind::Building: return BuildingBlastDamage;
        default: return 0;
    }
}

// One hex of a crater: its grass and relief, and the blast on its occupant when asked.
void CraterHex(int32_t x, int32_t y, int32_t grass, bool blast) {
    // Callers pass neighbour, ring and shape hexes unchecked, so this test has to come before the
    // map cell is read.
    if (!IsHexOnMap(x, y)) return;
    ReduceHexGrass(x, y, grass);
    AddHexNodesRelief(x, y, CraterRelief);
    if (!blast) return;
    tmapobject* occupant = MapCell(x, y).occupant;
    if (occupant == nullptr) return;
    const int32_t value = BlastValue(*occupant);
    if (value > 0) DamageObject(*occupant, value, 0, false);
}

// The band of distances that belongs to ring r.
bool InRingBand(int32_t d, int32_t r) {
    // The lower bound is open and the upper one closed, so neighbouring bands never share a
    // distance: ring 5 takes 388 to 473, ring 6 starts at 474.
    return d > MapUnitsPerHex * r - MapUnitsPerHex / 2 && d <= MapUnitsPerHex * r + MapUnitsPerHex / 2;
}

// The distance of the object from the hex in map units; none beyond the distance table.
bool DistanceFrom(const tmapobject& object, int32_t x, int32_t y, int32_t& d) {
    const int32_t dx = object.x - x;
    const int32_t dy = object.y - y;
    // The offset must be checked before the table is read; on false, d keeps its old value.
    if (!InSightTable(dx, dy)) return false;
    d = SightDistance(dx, dy);
    return true;
}

bool IsHumanInside(const tmapobject& object) {
    const auto* human = As<tclovek>(&object);
    return human != nullptr && human->container;
}

// The handlers of the events run at once and may remove the object themselves.
void DestroyOutright(tmapobject& object) {
    const ObjectRef held(&object);
    RecordObjectLoss(&object, -1);
    const auto* vehicle = As<tvehicle>(&object);
    const tclovek* driver = vehicle != nullptr ? vehicle->driver.get() : nullptr;
    // The number is copied before the first event, because a handler may remove the driver.
    // Afterwards the driver pointer is only compared with null, not followed.
    const int32_t driverNumber = driver != nullptr ? driver->id : 0;
    RaiseScriptEvent(UnitDestroyedEvent, {object.id});
    if (driver != nullptr) RaiseScriptEvent(UnitDestroyedEvent, {driverNumber});
    if (tmapobject* still = held.get()) RemoveGameObject(*still, true);
}

void FreeElementAt(DelayedEvent& event, int32_t x, int32_t y) {
    tenvelement* element = MapCell(x, y).element;
    if (element == nullptr) return;
    FreeEnvironmentElement(element);
    event.spread = ElementFreedFlag;
}

}  // namespace

void ExplosionDamage(tmapobject* object, int32_t x, int32_t y) {
    int32_t hx = x;
    int32_t hy = y;
    if (object != nullptr && (x == 0 || y == 0)) {
        hx = object->x;
        hy = object->y;
    }
    const uint8_t kind = object != nullptr ? AllocatedKind(*object) : uint8_t{ObjectKind::Crate};
    switch (kind) {
        case ObjectKind::Vehicle:
            CraterHex(hx, hy, 50, false);
            for (int32_t r = 1; r <= 2; ++r)
                WalkRing(hx, hy, r, [&](int32_t rx, int32_t ry, int32_t, int32_t) { CraterHex(rx, ry, 20 / r, true); });
            RebuildSlopesAround(hx, hy, 2);
            return;
        case ObjectKind::Building:
            // The shape is copied: a blast on the building's own ring may end in its removal.
            for (const ShapeEntry& e : tshape(static_cast<tbuilding*>(object)->ring).entries)
                CraterHex(hx + e.dx, hy + e.dy, 10, true);
            RebuildSlopesAround(hx, hy, 6);
            return;
        default:
            CraterHex(hx, hy, 20, false);
            for (int32_t d = 0; d < 6; ++d) CraterHex(hx + HexDx[d], hy + HexDy[d], 10, false);
            RebuildSlopesAround(hx, hy, 1);
            return;
    }
}

void BlastRing(DelayedEvent& event, int32_t r) {
    BlastRingDamage(event, r);
    BlastRingTerrain(event, r);
}

void BlastRingDamage(DelayedEvent& event, int32_t r) {
    struct Candidate {
        ObjectRef object;
        int32_t distance;
    };
    std::vector<Candidate> candidates;
    // With nobody on the centre hex, ring 0 falls through to the band search, which then accepts
    // distances up to 43.
    tmapobject* occupant = r == 0 ? OccupantAt(event.x, event.y) : nullptr;
    if (occupant != nullptr) {
        candidates.push_back({occupant, 0});
    } else {
        const auto consider = [&](tmapobject& object) {
            int32_t d = 0;
            if (DistanceFrom(object, event.x, event.y, d) && InRingBand(d, r)) candidates.push_back({&object, d});
        };
        for (tmapobject& object : TableObjects())
            if (object.placed && !IsHumanInside(object)) consider(object);
        for (tmapobject* object : OffTableObjects()) consider(*object);
    }
    // Every candidate is held by reference: a removal, a hit or a script handler may take later ones away.
    for (const Candidate& c : candidates) {
        tmapobject* object = c.object.get();
        // An earlier pass of this loop may have removed this object, for example a target's
        // handler that destroys its neighbour.
        if (object == nullptr) continue;
        if (r <= DestroyingRings) {
            DestroyOutright(*object);
        } else {
            // The scale falls with distance in steps of a thousandth: 430 units gives 1806000 /
            // 2150 = 840, so 0.84. At 2107, the far edge of ring 24, it is still 0.06.
            const double scale = double(platform::RoundHalfEven((2236000.0 - 1000.0 * c.distance) / 2150.0)) / 1000.0;
            HitObject(RocketBlastDamage, object, event.sourceSide, scale, event.source.get(), 1.0);
        }
    }
}

void BlastRingTerrain(DelayedEvent& event, int32_t r) {
    if (r == 0) {
        if (!IsHexOnMap(event.x, event.y)) return;
        FreeElementAt(event, event.x, event.y);
        ClearGrassAt(event.x, event.y);
        return;
    }
    // A hex's ring number and its table distance can differ, so farther hex rings are searched
    // too. The band test then keeps each hex to a single r, so grass and relief are not reduced
    // twice.
    for (int32_t ring = r; ring <= r + 3; ++ring) {
        WalkRing(event.x, event.y, ring, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            if (!IsHexOnMap(hx, hy)) return;
            const int32_t dx = hx - event.x;
            const int32_t dy = hy - event.y;
            if (!InSightTable(dx, dy)) return;
            const int32_t d = SightDistance(dx, dy);
            if (!InRingBand(d, r)) return;
            // The division truncates, so the near half of a band counts as one hex closer. In ring
            // 5, distance 400 gives k = 4, grass 50 and relief -3529, while 430 gives k = 5, grass
            // 44 and relief -2308.
            const int32_t k = d / MapUnitsPerHex;
            ReduceHexGrass(hx, hy, static_cast<int32_t>(100.0 / std::sqrt(double(k))));
            AddHexNodesRelief(hx, hy, platform::RoundHalfEven32(-60000.0 / (double(k) * k + 1.0)));
            if (r <= DestroyingRings)
                FreeElementAt(event, hx, hy);
            else if (r < BurningRings)
                ConvertEnvironment(hx, hy);
        });
    }
}

void ConvertEnvironment(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return;
    tenvelement* element = MapCell(x, y).element;
    // This test must also turn away a null element, since the set is read through the pointer
    // right after it.
    if (!IsDestroyableElement(element)) return;
    uint8_t set = BurntSet;
    switch (element->set) {
        case 4: set = 5; break;
        case 10: set = 31; break;
        case 22: set = 23; break;
        case 24: set = 25; break;
        case BurntSet: return;
        default: break;
    }
    element->set = set;
    world::NoteHexContentChange();
    // The count is that of the new set, and the added 1 makes variants start at 1. Set and variant
    // must both be stored before the sprites are loaded from the element.
    element->variant = static_cast<uint8_t>(core::RandomStream15(DefEnvironments.element[set].count) + 1);
    CurrentWorldHooks().LoadEnvironmentSprites(*element);
    RemoveSeeingPlace(-1, element->x, element->y);
}

}  // namespace sim
