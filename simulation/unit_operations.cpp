/*
 * Changes a unit's place or its orders at once and leaves the slower part to the world code. A
 * teleport takes the object off the map, tries coordinates on the object itself and puts it back
 * where it stood, while the chosen hex is kept in its activity fields; a throw is a series of such
 * teleports with no spread. The order helpers push a node in front under the unit's planFlag and
 * then fill it in, so the earlier orders stay beneath it. Draws share one stream, so their number
 * and order are part of the result.
 */
#include "simulation/unit_operations.h"

#include "core/random_streams.h"
#include "simulation/sim_hooks.h"
#include "world/boarding.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/movement_data.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/shape.h"
#include "world/side_relations.h"
#include "world/unit_activities.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

namespace {

using world::ObjectKind;
using world::tmapobject;

constexpr int32_t VehicleLeftDyingEvent = 61;

// Each call advances the shared stream, so adding, dropping or reordering a draw changes what
// later callers get, even where the value is unused.
int32_t Draw6(int32_t n) {
    return core::DrawRandomStream(core::RandomStreamOf::UnitSimulation, n);
}

bool FirstOrderIsMoveOrCharge(const tmapobject& o) {
    return o.orders != nullptr && (o.orders->letter == 'M' || o.orders->letter == 'p');
}

void PushHelpOrder(tmapobject& o, int32_t x, int32_t y, int32_t radius) {
    if (FirstOrderIsMoveOrCharge(o)) return;
    world::OrderNode* node = world::PushOrder(o, o.planFlag);
    node->letter = '+';
    node->x = x;
    node->y = y;
    node->param1 = radius;
}

}  // namespace

bool TeleportObject(world::tmapobject* object, int32_t x, int32_t y, int32_t spread) {
    if (object == nullptr || x == 0 || y == 0 || object->lives == 0) return false;
    tmapobject& o = *object;
    const int32_t oldX = o.x, oldY = o.y;
    const uint8_t oldDir = o.dir;
    // Taken off the map first, so that the object's own hexes do not stand in the way when a new
    // place is tested.
    world::RemoveMovingObject(o, true);

    const bool mover = o.kind == ObjectKind::Human || o.kind == ObjectKind::Vehicle;
    // With no spread only the exact place is tried and nothing is drawn, which keeps
    // DisplaceObject at three draws a try.
    const int32_t tries = spread == 0 ? 1 : 101;
    bool found = false;
    for (int32_t i = 0; i < tries && !found; ++i) {
        if (i == 0) {
            o.x = x;
            o.y = y;
            o.dir = oldDir;
        } else {
            // The reach grows with the tries: a spread of 10 gives c = 0 up to try 9, where only
            // the facing varies, c = 5 at try 50 and c = 10 at try 100. Taking c off centres the
            // draw, so c = 5 gives offsets from -5 to 5.
            const int32_t c = spread * i / 100;
            const int32_t r1 = Draw6(2 * c + 1);
            const int32_t r2 = Draw6(2 * c + 1);
            const int32_t r3 = Draw6(6);
            o.x = x + r1 - c;
            o.y = y + r2 - c;
            o.dir = static_cast<uint8_t>(r3);
        }
        // The test reads the place and facing just put into the object. Other kinds never pass, so
        // they run through the tries and are put back.
        found = mover && world::CanStandAt(o);
    }
    if (!found) {
        o.x = oldX;
        o.y = oldY;
        o.dir = oldDir;
        world::PlaceMovingObject(o, true);
        return false;
    }
    // Kept in locals because the object's own coordinates go back to the old hex below, while the
    // activity still needs the new one.
    const int32_t toX = o.x, toY = o.y, toDir = o.dir;
    // The destination is held for the object until it moves there.
    world::PlaceObjectOnMap(o, false);
    o.activityParam1 = toX;
    o.activityParam2 = toY;
    o.activityParam3 = toDir;
    o.activity = TeleportingActivity;
    o.activityFlag = true;
    o.activityValue2 = 1;
    o.activityValue1 = 60;
    CurrentSimHooks().AddWarpEffect(oldX, oldY, 1);
    CurrentSimHooks().AddWarpEffect(toX, toY, 2);
    o.x = oldX;
    o.y = oldY;
    o.dir = oldDir;
    world::PlaceMovingObject(o, true);
    return true;
}

// A failed teleport restores the object, so every try is measured from the same hex.
void DisplaceObject(world::tmapobject* object, int32_t distance, int32_t direction) {
    if (object == nullptr || object->kind == ObjectKind::Building || object->activity == TeleportingActivity) return;
    if (const auto* human = world::As<world::tclovek>(object); human != nullptr && human->container) return;
    if (const auto* v = world::As<world::tvehicle>(object);
        v != nullptr && v->vehicleType == world::VehicleType::Behemoth)
        return;
    // A direction is a facing; any other value has no rotation to throw along.
    if (direction < 0 || direction > 5) return;
    const auto& m = world::ShapeRotation[static_cast<size_t>(direction)];
    // Later tries scatter wider: g is 0 up to i = 13, 1 up to 26, 2 up to 39 and 3 at 40. For a
    // distance of 8 the first try has s of -8 or -7 and u from -2 to 1, which the rotation turns
    // into map offsets.
    for (int32_t i = 0; i <= 40; ++i) {
        Draw6(6);  // drawn and not used, as every machine does
        const int32_t g = i * 3 / 40;
        const int32_t s = Draw6(g + distance / 4) - distance;
        const int32_t u = Draw6(g + distance / 2) - (g + distance / 4);
        const int32_t dx = m[0] * u + m[1] * s;
        const int32_t dy = m[2] * u + m[3] * s;
        if (TeleportObject(object, object->x + dx, object->y + dy, 0)) return;
    }
}

// The caller gets its order first, without the unit mode test; the others are found through the
// occupants of the ring hexes.
void CallForHelp(world::tmapobject& object, int32_t x, int32_t y, int32_t radius) {
    PushHelpOrder(object, x, y, radius);
    for (int32_t r = 1; r <= radius; ++r) {
        world::ForEachHexOfRing(x, y, r, [&](int32_t hx, int32_t hy) {
            if (!world::IsHexOnMap(hx, hy)) return;
            tmapobject* o = world::MapCell(hx, hy).occupant;
            if (o == nullptr || (o->kind != ObjectKind::Human && o->kind != ObjectKind::Vehicle)) return;
            if (!o->unitMode || !world::IsAlliedTo(o, &object)) return;
            PushHelpOrder(*o, x, y, radius);
        });
    }
}

bool SendToUnload(world::tmapobject& object, bool force) {
    if (!world::CanCarryCargo(&object)) return false;
    if (!force) {
        bool loaded = false;
        if (const auto* human = world::As<world::tclovek>(&object)) {
            loaded = human->cargoAmount > 0 && human->cargoMaterial != world::Material::Artefact;
        } else if (const auto* vehicle = world::As<world::tvehicle>(&object)) {
            loaded = vehicle->cargoTotal >= 100;
        }
        // True here means only that the object can carry, not that an order was pushed.
        if (!loaded) return true;
    }
    world::OrderNode* node = world::PushOrder(object, object.planFlag);
    node->letter = 'V';
    // The order is already in front when the depot is looked up, so without a depot it must be
    // deleted again or it would stay there with no place.
    const tmapobject* depot = world::NearestOwnDepot(&object);
    if (depot == nullptr) {
        world::DeleteOrder(object, node);
        return false;
    }
    node->x = depot->x;
    node->y = depot->y;
    return true;
}

bool ApproachFirstOrder(world::tmapobject& object) {
    const world::OrderNode* first = object.orders;
    if (first == nullptr) return false;
    int32_t px = first->x, py = first->y;
    if (const tmapobject* t = first->target.get()) {
        px = t->x;
        py = t->y;
    }
    // At a distance of 2 the orders are left alone; at 3 the approach is pushed.
    if (world::HexDistance(object.x, object.y, px, py) <= 2) return false;
    world::OrderNode* node = world::PushOrder(object, object.planFlag);
    node->letter = 'P';
    node->x = px;
    node->y = py;
    return true;
}

// Both lookups come before the first change, so a vehicle with no exit hex or no driver is left
// untouched.
void ExitVehicleAtBestHex(world::tvehicle& vehicle) {
    int32_t ex = 0, ey = 0;
    if (!world::FindExitHex(vehicle, ex, ey)) return;
    world::tclovek* driver = vehicle.driver.get();
    if (driver == nullptr) return;
    const bool crawled = driver->crawl;
    // A crawling driver leaves upright at size 1 and gets the order 'c' in front once outside.
    if (crawled) {
        driver->crawl = false;
        driver->unitSize = 1;
    }
    // The post is either the exit hex or the pair -1 and vehicle id, so postY is a coordinate only
    // when postX is not -1.
    if (vehicle.planFlag || (!world::MultiplayerGame && vehicle.side != world::PlayerSide)) {
        driver->postX = ex;
        driver->postY = ey;
    } else {
        driver->postX = -1;
        driver->postY = vehicle.id;
    }
    world::LeaveVehicle(*driver, ex, ey);
    if (crawled) world::PushOrder(*driver, true)->letter = 'c';
    if (world::IsMastodon(&vehicle)) world::RaiseMount(vehicle);
    if (driver->remoteCount > 0) world::RecountRemoteLinks(*driver);
    if (vehicle.dying != 0) {
        const int32_t args[] = {driver->id, vehicle.id};
        world::CurrentWorldHooks().RaiseScriptEvent(VehicleLeftDyingEvent, args);
    }
}

}  // namespace sim
