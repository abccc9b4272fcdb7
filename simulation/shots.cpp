/*
 * Carries out one shot of an object, choosing by shot kind between an immediate hit and an
 * explosion queued for a later tick. FireShot first reveals the shooter, then reads the damage and
 * works out delay, impact hex and spread. Queued kinds go through ScheduleExplosion, which files
 * the event and, for some kinds, launches a visible projectile. Impact randomness comes from
 * RandomStream11, so the number and order of draws are part of the result and must stay as they
 * are.
 */
#include "simulation/shots.h"

#include <cmath>

#include "core/edition.h"
#include "core/portable_math.h"
#include "core/random_streams.h"
#include "platform/rounding.h"
#include "simulation/damage.h"
#include "simulation/delayed_events.h"
#include "simulation/sim_hooks.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/point_to_hex.h"
#include "world/rules_shared_readers.h"
#include "world/seeing_places.h"
#include "world/side_contacts.h"
#include "world/unit_stats.h"

namespace sim {

using namespace world;

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr int32_t SureAimUpgrade = 19;
constexpr int32_t OwnHex = 6;
// Directions a kind-10 impact may stray to; the first entry becomes the firing direction.
constexpr std::array<uint8_t, 10> StrayTable{6, 0, 1, 2, 3, 4, 5, 6, 6, 6};

// `side` is the side being fired at: it gains a seeing place on the shooter's hex, and the contact
// between the two sides is recorded.
void RevealShooter(const tmapobject& shooter, int32_t side) {
    AddSeeingPlace(side, shooter.x, shooter.y, 1, 50);
    RecordSideContact(shooter.side, side);
}

// Burst plus reload ticks of an attack; 0 without one.
int32_t AttackCycle(const AttackBlock* attack) {
    return attack != nullptr ? attack->frequency[0] + attack->frequency[1] : 0;
}

void StartShotActivity(tmapobject& o, uint32_t code, uint32_t phase, int32_t length) {
    o.activity = code;
    o.phase = phase;
    o.activityValue1 = length;
    o.activityValue2 = 0;
    o.activityFlag = true;
}

void CloseCombatAnimation(tmapobject& shooter, const tmapobject* target, int32_t x, int32_t y) {
    if (auto* mastodon = As<tvehicle>(&shooter);
        mastodon != nullptr && mastodon->vehicleType == VehicleType::Mastodont) {
        StartShotActivity(shooter, actAnimate, 14, AttackCycle(WeaponAttackOf(mastodon->weapon)));
        CurrentSimHooks().PlaySpecialSound(shooter, 8);
        return;
    }
    auto* human = As<tclovek>(&shooter);
    if (human == nullptr) return;
    if (IsTiger(human)) {
        StartShotActivity(shooter, actAnimate, 19, AttackCycle(SelectedAttackOf(*human)));
        const int32_t tx = target != nullptr ? target->x : x;
        const int32_t ty = target != nullptr ? target->y : y;
        // The turn relative to the body is stored as -2 to 1. With dir 0, direction 5 gives 5 and
        // wraps to -1, while direction 3 wraps to -3 and is replaced by 0.
        int32_t angle = HexDirection(shooter.x, shooter.y, tx, ty) - shooter.dir;
        if (angle > 1) angle -= 6;
        if (angle < -2) angle = 0;
        shooter.turretAngle = static_cast<int8_t>(angle);
        CurrentSimHooks().PlaySpecialSound(shooter, 5);
    } else if (human->humanClass == 12 || human->humanClass == 16) {
        StartShotActivity(shooter, actAnimate, 15, AttackCycle(SelectedAttackOf(*human)));
        CurrentSimHooks().PlaySpecialSound(shooter, 3);
    } else if (human->humanClass == 11) {
        // The phase, 22 to 25, is drawn from stream 6, so choosing an animation does not shift the
        // impact draws of stream 11.
        StartShotActivity(shooter, actAnimate, 22 + static_cast<uint32_t>(core::RandomStream6(4)), 20);
    }
}

bool LaunchesOwnProjectile(uint8_t kind) {
    switch (kind) {
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 15:
        case 16:
        case 17:
        case 23: return true;
        default: return false;
    }
}

}  // namespace

// `delay` counts ticks from CurrentTick. The event is filed even without a source; only the
// projectile needs one.
void ScheduleExplosion(int32_t delay, uint8_t kind, tmapobject* source, const std::array<int32_t, 3>& damage, int32_t x,
                       int32_t y, uint8_t spread) {
    const int32_t due = CurrentTick + delay;
    if (kind == 10) {
        std::array<uint8_t, 10> table = StrayTable;
        // For kind 10, `spread` carries a direction, raised by 7 for a close shot. A value of 11
        // therefore means direction 4 at close range and is turned back into 4 before it is passed
        // on.
        if (spread < 7) {
            table[0] = spread;
        } else {
            table[0] = OwnHex;
            spread = static_cast<uint8_t>(spread - 7);
        }
        // At longer range the firing direction fills two of the ten entries, the aimed hex three
        // and each other neighbour one. At close range the aimed hex has four and each neighbour
        // one.
        const uint8_t d = table[static_cast<size_t>(core::RandomStream11(10))];
        ScheduleObjectEvent(due, kind, source, damage, x + HexDx[d], y + HexDy[d], spread);
        // The projectile flies to the aimed hex, not to the strayed one, and takes a quarter
        // longer than the event: a delay of 26 gives 32.
        if (source != nullptr) CurrentSimHooks().LaunchShot(*source, delay * 5 / 4, x, y, spread, -1);
        return;
    }
    ScheduleObjectEvent(due, kind, source, damage, x, y, spread);
    if (source == nullptr) return;
    if (LaunchesOwnProjectile(kind))
        CurrentSimHooks().LaunchShot(*source, delay, x, y, spread, -1);
    else if (kind == 28)
        CurrentSimHooks().LaunchShot(*source, delay, x, y, spread, 28);
}

std::array<ScatterImpact, 5> ScatterImpacts(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
    const double k = core::CurrentEdition().small ? 173.0 / 225.0 : 519.0 / 700.0;
    const ScreenPos s = HexToScreen(sx, sy);
    const ScreenPos t = HexToScreen(tx, ty);
    const double dx = t.x - s.x;
    // Screen rows are compressed by k. Dividing here gives undistorted angles and lengths, and
    // multiplying by k again below returns the impact to screen coordinates.
    const double dy = (t.y - s.y) / k;
    const double length = std::sqrt(dx * dx + dy * dy);
    double heading = 0;
    // The heading is 0 straight up the screen and grows clockwise. The arctangent covers only the
    // upper half, so targets further down get half a turn added, and level ones are handled apart
    // to avoid dividing by zero.
    if (dy != 0) {
        heading = core::PortableAtan(-dx / dy);
        if (dy > 0) heading += Pi;
    } else {
        heading = dx >= 0 ? Pi / 2 : 3 * Pi / 2;
    }
    std::array<ScatterImpact, 5> impacts{};
    for (int32_t i = 1; i <= 5; ++i) {
        // The angle is drawn before the reach, for each impact in turn; swapping the two would
        // change where the impacts fall.
        const int32_t a = core::RandomStream11(41);
        const int32_t r = core::RandomStream11(41);
        // The five shots fan out at -20, -10, 0, 10 and 20 degrees, each scaled by 0.8 to 1.2. The
        // last one lands 16 to 24 degrees off, and the third stays exactly on the line, varying
        // only in reach.
        const double phi = heading + (10.0 * i - 30.0) * (a + 80) / 100.0 * Pi / 180.0;
        const double reach = length * (r + 80) / 100.0;
        const auto px = platform::RoundHalfEven32(s.x + reach * core::PortableSin(phi));
        const auto py = platform::RoundHalfEven32(s.y - reach * core::PortableCos(phi) * k);
        const PointHex hex = PointToHex(px, py);
        impacts[static_cast<size_t>(i - 1)] = {hex.x, hex.y, hex.node};
    }
    return impacts;
}

void FireShot(tmapobject& shooter, tmapobject* target, int32_t x, int32_t y, bool first, uint8_t kind) {
    if (first) {
        if (target != nullptr) {
            RevealShooter(shooter, target->side);
        } else if (IsHexOnMap(x, y)) {
            const tmapobject* standing = MapCell(x, y).occupant;
            if (standing != nullptr && AllocatedKind(*standing) != ObjectKind::Crate)
                RevealShooter(shooter, standing->side);
        }
    }
    // A kind of 0 asks for the shooter's own shotKind; any other value overrides it.
    if (kind == 0) kind = shooter.shotKind;
    const int32_t distance = HexDistance(shooter.x, shooter.y, x, y);
    std::array<int32_t, 3> damage = DamageValues(shooter);
    const auto randomSpread = [] { return static_cast<uint8_t>(core::RandomStream11(6)); };

    switch (kind) {
        case 0:
        case 1:
        case 3:
        case 5: HitObject(damage, target, shooter.side, 1.0, &shooter, 1.0); return;
        case 11:
            HitObject(damage, target, shooter.side, 1.0, &shooter, 1.0);
            if (first) CloseCombatAnimation(shooter, target, x, y);
            return;
        case 26: HitObject(damage, target, shooter.side, 1.0, &shooter, 0.5); return;
        case 2: ScheduleExplosion(distance, kind, &shooter, damage, x, y, randomSpread()); return;
        case 4:
        case 7:
        case 15:
        case 16:
        case 23: ScheduleExplosion(2 * distance, kind, &shooter, damage, x, y, randomSpread()); return;
        case 6: {
            const int32_t s1 = UpgradeValue(SureAimUpgrade, shooter.side) >= 1 ? OwnHex : core::RandomStream11(7);
            // The result is dropped, but the draw still advances the stream. Removing it would
            // change every later result taken from stream 11.
            core::RandomStream11(7);
            const int32_t s2 = OwnHex;
            int32_t ix = x + HexDx[static_cast<size_t>(s1)] + HexDx[s2];
            int32_t iy = y + HexDy[static_cast<size_t>(s1)] + HexDy[s2];
            // A stray that leaves the map falls back to the aimed hex, so the shot is not lost.
            if (!IsHexOnMap(ix, iy)) {
                ix = x;
                iy = y;
            }
            ScheduleExplosion(3 * distance, kind, &shooter, damage, ix, iy, OwnHex);
            return;
        }
        case 8: ScheduleExplosion(distance / 3 + 3, kind, &shooter, damage, x, y, OwnHex); return;
        case 9:
            for (const ScatterImpact& impact : ScatterImpacts(shooter.x, shooter.y, x, y)) {
                // Impacts with a negative column are dropped, so fewer than five explosions may be
                // queued.
                if (impact.x < 0) continue;
                ScheduleExplosion(3 * distance, kind, &shooter, damage, impact.x, impact.y,
                                  static_cast<uint8_t>(impact.spread));
            }
            return;
        case 10: {
            int32_t spread = HexDirection(shooter.x, shooter.y, x, y);
            // Marks a shot of at most two hexes as close, in the form that ScheduleExplosion
            // decodes.
            if (distance <= 2) spread += 7;
            ScheduleExplosion(4 * distance + 10, kind, &shooter, damage, x, y, static_cast<uint8_t>(spread));
            return;
        }
        case 12: {
            // The blow falls two hexes ahead along the shooter's own direction; the x and y passed
            // in do not affect where it lands.
            const HexPos ahead = StepHex({shooter.x, shooter.y}, shooter.dir, 2);
            ScheduleExplosion(1, kind, &shooter, damage, ahead.x, ahead.y, shooter.dir);
            if (first) {
                const auto* vehicle = As<tvehicle>(&shooter);
                const AttackBlock* attack = vehicle != nullptr ? WeaponAttackOf(vehicle->weapon) : nullptr;
                StartShotActivity(shooter, actBulldoze, shooter.phase, attack != nullptr ? attack->frequency[0] : 0);
            }
            return;
        }
        case 17:
            for (int32_t& v : damage) v *= 4;
            ScheduleExplosion(10, kind, &shooter, damage, x, y, OwnHex);
            return;
        case 19: ScheduleExplosion(1, kind, &shooter, damage, shooter.x, shooter.y, OwnHex); return;
        case 28:
            // Integer division truncates: 30 becomes 7, and anything below 4 becomes 0.
            for (int32_t& v : damage) v /= 4;
            ScheduleExplosion(10, kind, &shooter, damage, x, y, OwnHex);
            return;
        default: return;
    }
}

}  // namespace sim
