#include "world/slowdown_fields.h"

#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/vision_tables.h"

namespace world {

namespace {

// 10 x 86^2: a hex one step away (86 map units) gets ten times the strength.
constexpr int64_t LapserFieldScale = 73960;

// Worked out in 64 bits and narrowed as a 32-bit value wraps, so that an outsized upgrade of a self-made rules set
// cannot overflow.
int32_t LapserStrengthOf(const tmapobject& object) {
    const int64_t strength = int64_t{UpgradeValue(UpgradeEntry::LapserStrength, object.side)} * 1000 / 100;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(strength)));
}

int32_t LapserRadiusOf(const tmapobject& object) {
    int32_t weapon = 0;
    if (const tvehicle* vehicle = As<tvehicle>(&object)) weapon = vehicle->weapon;
    if (const tbuilding* building = As<tbuilding>(&object)) weapon = building->turretWeapon;
    if (weapon < 1 || weapon > MaxWeapon) return 0;
    const tdefweapon& record = DefVehicles.weapon[static_cast<size_t>(weapon)];
    return record.hasAttack ? record.attack.range : 0;
}

// Adds sign x the field to every hex it covers.
void ApplyLapserField(int32_t x, int32_t y, int32_t n, int32_t b, int64_t sign) {
    // Every hex of a ring wider than twice the distance table's reach lies beyond it.
    const int32_t last = n < 2 * MaxSightOffset ? n : 2 * MaxSightOffset;
    for (int32_t r = 2; r <= last; ++r) {
        WalkRing(x, y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            const int32_t dx = hx - x;
            const int32_t dy = hy - y;
            if (!IsHexOnMap(hx, hy) || !InSightTable(dx, dy)) return;
            tmapcell& cell = MapCell(hx, hy);
            const int64_t sum = cell.timeField + sign * LapserFieldValue(b, SightDistance(dx, dy));
            // The field keeps the low 16 bits of the sum.
            cell.timeField = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(sum)));
        });
    }
}

}  // namespace

int64_t LapserFieldValue(int64_t b, int32_t f) {
    if (f == 0) return 0;
    const int64_t p = b * LapserFieldScale;
    const int64_t q = int64_t{f} * f;
    // Floor division, then the remainder decides: above half up, below half down, a half to the even quotient.
    int64_t quotient = p / q;
    int64_t remainder = p % q;
    if (remainder < 0) {
        remainder += q;
        --quotient;
    }
    if (2 * remainder > q || (2 * remainder == q && (quotient & 1) != 0)) ++quotient;
    return quotient;
}

void AddLapserField(int32_t x, int32_t y, int32_t n, int32_t b) {
    ApplyLapserField(x, y, n, b, 1);
}

void RemoveLapserField(int32_t x, int32_t y, int32_t n, int32_t b) {
    ApplyLapserField(x, y, n, b, -1);
}

void StartDrainingPower(tmapobject& object) {
    if (!IsStaffedOperational(&object)) return;
    if (As<tbuilding>(&object) != nullptr && !HasPowerSource(&object)) return;
    if (object.drainX == object.x && object.drainY == object.y) return;
    const int32_t n = LapserRadiusOf(object);
    const int32_t b = LapserStrengthOf(object);
    if (object.drainX != 0) RemoveLapserField(object.drainX, object.drainY, n, b);
    AddLapserField(object.x, object.y, n, b);
    object.drainX = object.x;
    object.drainY = object.y;
}

void StopDrainingPower(tmapobject& object) {
    if (object.drainX == 0) return;
    RemoveLapserField(object.drainX, object.drainY, LapserRadiusOf(object), LapserStrengthOf(object));
    object.drainX = 0;
    object.drainY = 0;
}

void RestartPowerLink(tmapobject& object) {
    if (!object.placed) return;
    StopDrainingPower(object);
    if (IsOperational(&object)) StartDrainingPower(object);
}

void ResetDrainFields() {
    if (MapGrid != nullptr) {
        for (int32_t y = MapGrid->firstRow; y <= MapGrid->lastRow; ++y) {
            if (MapGrid->hexRows[static_cast<size_t>(y)] == nullptr) continue;
            for (tmapcell& cell : *MapGrid->hexRows[static_cast<size_t>(y)]) cell.timeField = 0;
        }
    }
    for (tmapobject& object : TableObjects()) {
        if (!HasTimeLapser(&object)) continue;
        object.drainX = 0;
        object.drainY = 0;
        RestartPowerLink(object);
    }
}

}  // namespace world
