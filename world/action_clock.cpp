#include "world/action_clock.h"

#include <cmath>

#include "platform/rounding.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/rules_upgrades.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// Technologies that make a side's units immune to the time lapsers' fields and to time-lapse effects.
constexpr int32_t FieldImmunityTech = 31;
constexpr int32_t EffectImmunityTech = 28;
// A `timeField` from this value on slows by FieldSlowdown thousandths.
constexpr int32_t FieldSlowdownThreshold = 150;
constexpr int32_t FieldSlowdown = 700;
// An effect's slowdown below this is none.
constexpr int64_t EffectSlowdownFloor = 50;

// What the walk over the time-lapse effects reads and raises. The walk's callback captures only a pointer to it,
// which std::function keeps without an allocation.
struct TimeLapseScan {
    int32_t x = 0;
    int32_t y = 0;
    int64_t slowdown = 0;
};

void ScanTimeLapseEffect(TimeLapseScan& scan, const DelayedEffectView& effect) {
    const int32_t steps = HexDistance(effect.x, effect.y, scan.x, scan.y);
    if (steps > TimeLapseEffectReach) return;
    const int64_t divisor = int64_t{UpgradeValue(UpgradeEntry::TimeLapseStrength, effect.sourceSide)} * 200 / 100;
    if (divisor == 0) return;  // a rules set without the upgrade: the effect has no strength
    const int64_t v = platform::RoundHalfEven(double(effect.countdown) * 900.0 / double(divisor));
    const int64_t w =
        platform::RoundHalfEven((TimeLapseEffectReach - std::sqrt(double(steps)) + 1.0) * double(v) / 6.0);
    if (w >= EffectSlowdownFloor && w > scan.slowdown) scan.slowdown = w;
}

}  // namespace

bool AdvanceActionClock(tmapobject& object, bool step) {
    if (!step) return object.actionClock >= 1.0f;
    const tmapobject* where = &object;
    if (const tclovek* human = As<tclovek>(&object)) {
        if (const tmapobject* container = human->container.get()) where = container;
    }
    if (object.actionClock >= 1.0f) object.actionClock -= 1.0f;
    int64_t slowdown = 0;
    if (IsHexOnMap(where->x, where->y)) {
        const tmapcell& cell = MapCell(where->x, where->y);
        if (cell.timeField >= FieldSlowdownThreshold && !SideHasTechnology(object.side, FieldImmunityTech)) {
            slowdown = FieldSlowdown;
        }
        if (cell.effectCount > 0 && !SideHasTechnology(object.side, EffectImmunityTech)) {
            TimeLapseScan scan{where->x, where->y, slowdown};
            TimeLapseScan* scanning = &scan;
            CurrentWorldHooks().ForEachDelayedEffect(TimeLapseEffectKind, [scanning](const DelayedEffectView& effect) {
                ScanTimeLapseEffect(*scanning, effect);
            });
            slowdown = scan.slowdown;
        }
    }
    if (slowdown != 0) {
        object.actionClock = static_cast<float>(double(object.actionClock) + double(1000 - slowdown) / 1000.0);
    } else {
        object.actionClock = 1.0f;
    }
    return object.actionClock >= 1.0f;
}

}  // namespace world
