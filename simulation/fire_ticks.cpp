#include "simulation/fire_ticks.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/random_streams.h"
#include "platform/rounding.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "simulation/target_choice.h"
#include "simulation/weapon_reach.h"
#include "world/activity_codes.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/rules_shared_readers.h"
#include "world/rules_upgrades.h"
#include "world/rules_vehicles.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

FireTickStats fireStats;

// The columns of the shot tables. A Behemoth's turrets fire as the Behemoth does.
enum Shooter : uint8_t { HumanShooter, VehicleShooter, BuildingShooter, BehemothShooter, ShooterKinds };

// What one burst tick fires, by shot kind and shooter (p is `shotPhase`; "sound" the weapon sound of the shooter).
enum class ShotRule : uint8_t {
    None,             // nothing is fired; the burst still counts
    AtSevenTenths,    // p + 1; one shot, first, when p reaches 7/10 of the unscaled burst
    Stream,           // sound at p 0; p + 1; a shot when p mod 4 = 1, first at p 1
    StreamCallOut,    // Stream with a 1 in 300 call before the count
    StreamCallAfter,  // Stream with a 20 in 100 call after the shot
    Single,           // p := 1; one shot, first; sound
    SingleCallOut,    // Single with a 20 in 100 call
    SingleDraw,       // p := 1; one shot, first; a stream-7 draw of 100 that nothing uses; no sound
    SecondAttack,     // humans, kind 3: p + 1; at B - 30 the shot (of the second attack in fire mode 2), p := -30
    SpecialAttack,    // humans, kind 4: the shot of attack 2 or 3 in fire mode 2 or 3
    Charged,          // humans, kind 5: p + 1; at B - 10 the shot, p := -10
    EveryOther,       // sound at p 0; p + 1; a shot (never first) when p is even
    Blade,            // vehicles, kind 12: engine sound at p 0; every fourth tick a shot; clears the hex at B div 4
    CloseCallOut,     // humans, kind 19: sound; p + 1; a call; a shot, first at p 1
    Close,            // vehicles, kind 19: a shot, first at p 1
    Launch,           // kind 23: the launch activity at the aimed hex; no shot here
};

// How the shot phase runs down on a tick without a shot.
enum class PhaseRule : uint8_t {
    Keep,
    Zero,
    CountTo12,  // while above 0: + 1, and 0 once past 12
    CountTo20,
    Cycle12,  // + 1 every tick, 0 once past 12
    Pulse,    // 2 after 1, else 0
    Silence,  // the weapon sound stops while above 0; then 0
};

constexpr int32_t ShotKinds = 256;

constexpr std::array<std::array<ShotRule, ShooterKinds>, ShotKinds> ShotRules = [] {
    using R = ShotRule;
    std::array<std::array<R, ShooterKinds>, ShotKinds> t{};
    for (auto& row : t) row.fill(R::None);
    // Each row: humans, vehicles, buildings, the Behemoth and its turrets.
    t[0] = {R::None, R::AtSevenTenths, R::None, R::None};
    t[1] = {R::StreamCallOut, R::Stream, R::Stream, R::Stream};
    t[2] = {R::None, R::Single, R::Single, R::Single};
    t[3] = {R::SecondAttack, R::None, R::None, R::None};
    t[4] = {R::SpecialAttack, R::Single, R::Single, R::Single};
    t[5] = {R::Charged, R::None, R::None, R::None};
    t[6] = {R::SingleCallOut, R::None, R::None, R::None};
    t[7] = {R::None, R::Single, R::Single, R::Single};
    t[8] = {R::None, R::Single, R::Single, R::None};
    t[9] = {R::None, R::Single, R::Single, R::None};
    t[10] = {R::None, R::EveryOther, R::EveryOther, R::EveryOther};
    t[11] = {R::StreamCallAfter, R::Stream, R::None, R::None};
    t[12] = {R::None, R::Blade, R::None, R::None};
    t[19] = {R::CloseCallOut, R::Close, R::None, R::None};
    t[23] = {R::None, R::Launch, R::Launch, R::None};
    t[26] = {R::SingleDraw, R::None, R::None, R::None};
    return t;
}();

constexpr std::array<std::array<PhaseRule, ShooterKinds>, ShotKinds> PhaseRules = [] {
    using P = PhaseRule;
    std::array<std::array<P, ShooterKinds>, ShotKinds> t{};
    for (auto& row : t) row.fill(P::Keep);
    for (const int k : {1, 3, 11}) t[static_cast<size_t>(k)][HumanShooter] = P::Zero;
    t[2][HumanShooter] = P::Cycle12;
    t[4][HumanShooter] = P::CountTo12;
    t[5][HumanShooter] = P::Pulse;
    t[6][HumanShooter] = P::CountTo20;
    for (const int k : {0, 1, 7, 9, 10, 23}) t[static_cast<size_t>(k)][VehicleShooter] = P::Zero;
    for (const int k : {11, 12}) t[static_cast<size_t>(k)][VehicleShooter] = P::Silence;
    for (const int k : {1, 7, 8, 9, 10, 23}) t[static_cast<size_t>(k)][BuildingShooter] = P::Zero;
    for (const int k : {1, 7, 10, 23}) t[static_cast<size_t>(k)][BehemothShooter] = P::Zero;
    for (const Shooter s : {VehicleShooter, BuildingShooter, BehemothShooter}) {
        t[2][s] = P::CountTo12;
        t[4][s] = P::CountTo12;
    }
    return t;
}();

constexpr int32_t ShotAimHold = 10;
constexpr int32_t TurretAimHold = 20;
constexpr int32_t BehemothAimHold = 50;
constexpr int32_t FiringCallCategory = 4;
constexpr int32_t SolarFuelUpgrade = 2;
constexpr int32_t CombustionFuelUpgrade = 3;
constexpr uint8_t ShotKindConstruct = 14;
constexpr uint8_t ShotKindLaunch = 23;
constexpr uint8_t ShotKindRocket = 7;
constexpr int32_t LaunchLength = 20;

// ---- Small helpers

// A count kept in a byte: held at 0..255 (a longer burst or reload would wrap to a short one).
uint8_t ByteCount(int32_t value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

bool ActivityIn(const tmapobject& o, std::initializer_list<ActivityCode> codes) {
    return std::find(codes.begin(), codes.end(), o.activity) != codes.end();
}

// The angle from the object to a hex; 0 for its own hex.
int32_t AngleTo(const tmapobject& o, int32_t x, int32_t y) {
    return x == o.x && y == o.y ? 0 : HexAngle(o.x, o.y, x, y);
}

// One step of an absolute angle towards another, the shorter way round.
int8_t TurnToward(int32_t angle, int32_t goal) {
    const int32_t d = PositiveMod(goal - angle, 36);
    if (d == 0) return static_cast<int8_t>(PositiveMod(angle, 36));
    return static_cast<int8_t>(PositiveMod(angle + (d <= 18 ? 1 : -1), 36));
}

// One step of a relative angle towards another.
int32_t StepToward(int32_t angle, int32_t goal) {
    return angle + Sign(goal - angle);
}

// A difference of angles folded into -18..17.
int32_t Fold(int32_t d) {
    return PositiveMod(d + 18, 36) - 18;
}

// B of an attack as the rules give it; 0 without one.
int32_t AttackBurst(const AttackBlock* attack) {
    return attack != nullptr ? attack->frequency[0] : 0;
}

uint8_t WeaponRotateType(int32_t weapon) {
    return weapon >= 1 && weapon <= MaxWeapon ? DefVehicles.weapon[static_cast<size_t>(weapon)].rotateType : 0;
}

void SelectAttack(tclovek& human, int32_t n) {
    if (SelectHumanAttack(human, n)) ++fireStats.recomputations;
}

void CallOut(tmapobject& o) {
    CurrentWorldHooks().SayExclamation(FiringCallCategory, &o, 0, 0, 0);
}

// A call with the chance `in` out of `of`; the draw is made whatever the voice does with it.
void MaybeCallOut(tmapobject& o, int32_t in, int32_t of) {
    if (core::RandomStream7(of) < in) CallOut(o);
}

void WeaponSound(tmapobject& o, Shooter who) {
    switch (who) {
        case HumanShooter: CurrentSimHooks().PlayHumanWeaponSound(*static_cast<tclovek*>(&o)); break;
        case BuildingShooter: CurrentSimHooks().PlayBuildingWeaponSound(*static_cast<tbuilding*>(&o)); break;
        default: CurrentSimHooks().PlayVehicleWeaponSound(*static_cast<tvehicle*>(&o)); break;
    }
}

// ---- Aiming

// Where a fire tick aims: the target's hex (or the fire hex), the hex the shot goes to and the angle to turn to.
struct Aim {
    bool valid = false;
    int32_t angle = 0;
    int32_t tx = 0, ty = 0;  // where the target stands
    int32_t x = 0, y = 0;    // the aimed hex
};

// The angle to a target blended between the hexes it is leaving and entering by the progress of its step.
int32_t BlendedAngle(const tmapobject& o, const tmapobject& t) {
    const int32_t d = t.activityValue1;
    const bool stepping = t.activity >= actStep && t.activity <= actStepLast;
    if (AllocatedKind(t) == ObjectKind::Crate || !stepping || d <= 0) return AngleTo(o, t.x, t.y);
    // Until it crosses the middle of the step the target stands on the hex it leaves and has reserved the other;
    // then it stands on the hex entered.
    HexPos from{t.x, t.y};
    HexPos to{t.prevX, t.prevY};
    if (from.x == to.x && from.y == to.y) {
        if (t.moveDir >= 6) return AngleTo(o, t.x, t.y);
        from = StepHex(to, t.moveDir + 3);
    }
    const int32_t e = std::clamp(t.activityValue2, 0, d);
    const double a =
        (static_cast<double>(AngleTo(o, from.x, from.y)) * (d - e) + static_cast<double>(AngleTo(o, to.x, to.y)) * e) /
        d;
    return platform::RoundHalfEven32(a);
}

// The aim of a vehicle, building or Behemoth; `lead` moves the aimed hex one hex ahead of a target stepping forward.
Aim VehicleAim(const tmapobject& o, bool lead) {
    Aim aim;
    if (const tmapobject* t = o.fireTarget.get()) {
        aim = {true, BlendedAngle(o, *t), t->x, t->y, t->x, t->y};
        if (lead && t->activity >= actStep && t->activity <= 3 && t->moveDir < 6) {
            const HexPos ahead = StepHex({t->x, t->y}, t->moveDir);
            aim.x = ahead.x;
            aim.y = ahead.y;
        }
    } else if (o.fireX != 0 || o.fireY != 0) {
        aim = {true, AngleTo(o, o.fireX, o.fireY), o.fireX, o.fireY, o.fireX, o.fireY};
    }
    return aim;
}

Aim HumanAim(const tmapobject& o) {
    Aim aim;
    if (const tmapobject* t = o.fireTarget.get()) {
        aim = {true, AngleTo(o, t->x, t->y), t->x, t->y, t->x, t->y};
    } else if (o.fireX != 0 || o.fireY != 0) {
        aim = {true, AngleTo(o, o.fireX, o.fireY), o.fireX, o.fireY, o.fireX, o.fireY};
    }
    return aim;
}

bool HullFaces(const tmapobject& o, int32_t x, int32_t y) {
    return HexDirection(o.x, o.y, x, y) == o.dir;
}

// A hex target of a vehicle or building: whoever stands on it is fired at.
void TakeOccupant(tmapobject& o, int32_t x, int32_t y) {
    if (o.fireTarget != nullptr || !IsHexOnMap(x, y)) return;
    tmapobject* occupant = MapCell(x, y).occupant;
    if (occupant != nullptr && occupant != &o) o.fireTarget = occupant;
}

// ---- The burst steps

// Step 1: the aim flag drops and a running reload counts down; when it runs out, a burst cut short is lost.
void CountDown(tmapobject& o, bool counts) {
    o.aiming = false;
    if (o.reloadLeft > 0 && counts) {
        --o.reloadLeft;
        if (o.reloadLeft == 0) o.burstLeft = 0;
    }
}

// An object that cannot fight loses its burst at once (its reload runs on).
void Disarm(tmapobject& o) {
    o.shotPhase = 0;
    o.burstLeft = 0;
    o.fireTargetId = 0;
}

bool CanPullTrigger(const tmapobject& o) {
    return o.burstLeft > 0 || o.reloadLeft == 0;
}

enum class Trigger : uint8_t {
    Idle,      // not on target, or on target on the first tick of a reload: the aiming activities end
    Held,      // on target while reloading: the aim is kept
    Fired,     // a burst tick
    NewBurst,  // the first tick of a burst
};

bool Fired(Trigger t) {
    return t == Trigger::Fired || t == Trigger::NewBurst;
}

struct BurstTick {
    tmapobject& o;
    Shooter who;
    int32_t burst;     // B as fired
    int32_t rawBurst;  // B of the attack, without the upgrade
    int32_t x, y;      // the aimed hex
};

// One shot through FireShot at the fire target, read afresh (a hit may have removed the last one), or at the hex.
void Shoot(const BurstTick& b, bool first) {
    if (b.who != HumanShooter && b.o.shotPhase == -128) b.o.shotPhase = 1;
    ++fireStats.shots;
    FireShot(b.o, b.o.fireTarget.get(), b.x, b.y, first, 0);
}

// The target of the head order 'n' sleeps: a human, or a vehicle whose driver does.
bool HeadTargetSleeps(const tmapobject& o) {
    const OrderNode* head = o.orders;
    if (head == nullptr || head->letter != 'n') return false;
    const tmapobject* t = head->target.get();
    if (const tclovek* human = As<tclovek>(t)) return human->sleepTicks > 0;
    if (const tvehicle* vehicle = As<tvehicle>(t)) {
        const tclovek* driver = vehicle->driver.get();
        return driver != nullptr && driver->sleepTicks > 0;
    }
    return false;
}

bool HeadOrderIs(const tmapobject& o, std::initializer_list<char> letters) {
    return o.orders != nullptr &&
           std::find(letters.begin(), letters.end(), static_cast<char>(o.orders->letter)) != letters.end();
}

// What the burst tick fires, by the shot table.
void ApplyShotRule(const BurstTick& b) {
    tmapobject& o = b.o;
    int8_t& p = o.shotPhase;
    const auto count = [&p] { p = static_cast<int8_t>(p + 1); };
    auto* human = As<tclovek>(&o);
    switch (ShotRules[o.shotKind][b.who]) {
        case ShotRule::None: return;
        case ShotRule::AtSevenTenths:
            count();
            if (p == b.rawBurst * 7 / 10) Shoot(b, true);
            return;
        case ShotRule::Stream:
        case ShotRule::StreamCallOut:
        case ShotRule::StreamCallAfter: {
            const ShotRule rule = ShotRules[o.shotKind][b.who];
            if (p == 0) WeaponSound(o, b.who);
            if (rule == ShotRule::StreamCallOut) MaybeCallOut(o, 1, 300);
            count();
            if (p % 4 == 1) Shoot(b, p == 1);
            if (rule == ShotRule::StreamCallAfter) MaybeCallOut(o, 20, 100);
            return;
        }
        case ShotRule::Single:
        case ShotRule::SingleCallOut:
            p = 1;
            Shoot(b, true);
            WeaponSound(o, b.who);
            if (ShotRules[o.shotKind][b.who] == ShotRule::SingleCallOut) MaybeCallOut(o, 20, 100);
            return;
        case ShotRule::SingleDraw:
            p = 1;
            Shoot(b, true);
            core::RandomStream7(100);
            return;
        case ShotRule::SecondAttack:
            count();
            if (p == b.burst - 30) {
                const bool second = o.fireMode == 2;
                if (second) SelectAttack(*human, 2);
                Shoot(b, true);
                WeaponSound(o, b.who);
                p = -30;
                if (second && HeadTargetSleeps(o)) {
                    FinishHeadOrder(o, false);
                    SelectAttack(*human, 1);
                }
            }
            if (p == 1) MaybeCallOut(o, 20, 100);
            return;
        case ShotRule::SpecialAttack: {
            p = 1;
            const bool special = o.fireMode == 2 || o.fireMode == 3;
            if (special) SelectAttack(*human, o.fireMode);
            Shoot(b, true);
            WeaponSound(o, b.who);
            MaybeCallOut(o, 20, 100);
            if (special && HeadOrderIs(o, {'%', '&'})) {
                FinishHeadOrder(o, false);
                SelectAttack(*human, 1);
            }
            return;
        }
        case ShotRule::Charged:
            count();
            if (p == b.burst - 10) {
                Shoot(b, true);
                WeaponSound(o, b.who);
                p = -10;
            }
            if (p == 1) MaybeCallOut(o, 20, 100);
            return;
        case ShotRule::EveryOther:
            if (p == 0) WeaponSound(o, b.who);
            count();
            if (p % 2 == 0) Shoot(b, false);
            return;
        case ShotRule::Blade: {
            if (p == 0) CurrentSimHooks().PlayVehicleEngineSound(*static_cast<tvehicle*>(&o));
            count();
            const auto element = [&b] { return IsHexOnMap(b.x, b.y) && MapCell(b.x, b.y).element != nullptr; };
            if (p % 4 == 1 && (o.fireTarget != nullptr || element())) Shoot(b, p == 1);
            if (o.burstLeft == b.burst / 4) {
                if (element()) DestroyEnvironmentAt(b.x, b.y);
                if (HeadOrderIs(o, {'|'}) && o.orders->x == b.x && o.orders->y == b.y) FinishHeadOrder(o, false);
            }
            return;
        }
        case ShotRule::CloseCallOut:
            WeaponSound(o, b.who);
            count();
            CallOut(o);
            Shoot(b, p == 1);
            return;
        case ShotRule::Close: Shoot(b, p == 1); return;
        case ShotRule::Launch:
            o.activity = actRocketLaunch;
            o.activityParam1 = b.x;
            o.activityParam2 = b.y;
            o.activityValue1 = LaunchLength;
            o.activityValue2 = 0;
            o.activityFlag = true;
            WeaponSound(o, b.who);
            if (HeadOrderIs(o, {'A', '|'})) FinishHeadOrder(o, false);
            return;
    }
}

// Steps 2 and 3 for an object on target: a burst tick when the burst lasts or the reload is over (the tick ends
// there), else whether the aim is kept. The reload mark is the first tick after a burst.
Trigger PullTrigger(const BurstTick& b, int32_t reload, int32_t hold) {
    tmapobject& o = b.o;
    const uint8_t reloadStart = ByteCount(reload + 1);
    if (!CanPullTrigger(o)) return o.reloadLeft + 1 != reloadStart ? Trigger::Held : Trigger::Idle;
    const bool newBurst = o.burstLeft == 0;
    if (newBurst) o.burstLeft = ByteCount(b.burst);
    o.reloadLeft = reloadStart;
    if (o.burstLeft > 0) --o.burstLeft;
    ApplyShotRule(b);
    o.aimHold = hold;
    return newBurst ? Trigger::NewBurst : Trigger::Fired;
}

// Step 4: the aiming activities fall back to the ones they came from.
void LeaveAim(tmapobject& o) {
    if (o.activity == actAim) o.activity = actIdle;
    if (o.activity == actAimTurnLeft) o.activity = actTurnLeft;
    if (o.activity == actAimTurnRight) o.activity = actTurnRight;
    if (o.aimHold > 0) --o.aimHold;
}

// Step 5: the shot phase on a tick without a shot.
void StepPhase(tmapobject& o, Shooter who) {
    int8_t& p = o.shotPhase;
    const auto countTo = [&p](int32_t limit) {
        if (p <= 0) return;
        p = static_cast<int8_t>(p + 1);
        if (p > limit) p = 0;
    };
    switch (PhaseRules[o.shotKind][who]) {
        case PhaseRule::Keep: return;
        case PhaseRule::Zero: p = 0; return;
        case PhaseRule::CountTo12: countTo(12); return;
        case PhaseRule::CountTo20: countTo(20); return;
        case PhaseRule::Cycle12:
            p = static_cast<int8_t>(p + 1);
            if (p > 12) p = 0;
            return;
        case PhaseRule::Pulse: p = p == 1 ? 2 : 0; return;
        case PhaseRule::Silence:
            if (p > 0) CurrentSimHooks().StopWeaponSound(o);
            p = 0;
            return;
    }
}

// The tick's end for an object that did not fire: the idle turn (when asked) comes first.
void EndWithoutShot(tmapobject& o, Shooter who, Trigger trigger) {
    if (trigger != Trigger::Held) LeaveAim(o);
    StepPhase(o, who);
    if (who != HumanShooter && o.aimHold > 0) --o.aimHold;
}

// ---- Humans

const tvehicle* RiddenMastodon(const tclovek& h) {
    const tmapobject* mount = h.container.get();
    return h.humanClass == HumanClass::DesertWarrior && IsMastodon(mount) ? static_cast<const tvehicle*>(mount)
                                                                          : nullptr;
}

// Step 3: whether the human faces its aim, turning a Mastodont rider's weapon on the way.
bool HumanFaces(tclovek& h, const Aim& aim) {
    if (const tvehicle* mount = RiddenMastodon(h)) {
        if (std::abs(Fold(aim.angle - 6 * mount->dir)) > 9) return false;
        h.turretAngle = TurnToward(h.turretAngle, aim.angle);
        return h.turretAngle == aim.angle;
    }
    if (IsTiger(&h)) return true;
    h.turretAngle = static_cast<int8_t>(aim.angle);
    return h.crawl || HullFaces(h, aim.x, aim.y);
}

// Step 4: the activities a human fires in (shot kind 1 in any).
bool HumanMayFire(const tclovek& h) {
    if (h.shotKind == 1 || ActivityIn(h, {actIdle, actWait, actAim, actDismantle})) return true;
    return h.activity == actAnimate && ((h.phase >= 14 && h.phase <= 16) || (h.phase >= 22 && h.phase <= 26));
}

// Step 5: an idle Mastodont rider's weapon swings back to the Mastodont's facing.
void RiderSwingsBack(tclovek& h) {
    const tvehicle* mount = RiddenMastodon(h);
    if (mount == nullptr || h.fireTarget != nullptr || h.aimHold != 0) return;
    if (ActivityIn(*mount, {actTurnLeft, actTurnRight, actAimTurnLeft, actAimTurnRight})) return;
    h.turretAngle = TurnToward(h.turretAngle, 6 * mount->dir);
}

// ---- Vehicles

enum class Turn : uint8_t { OnTarget, Off, Idle };

// Step 4 of the vehicle tick: the weapon turns by its rotate type; whether it is on target.
Turn TurnVehicleWeapon(tvehicle& v, const Aim& aim) {
    switch (v.rotateType) {
        case RotateType::Firm:
            v.turretAngle = static_cast<int8_t>(aim.angle);
            if ((v.shotKind == ShotKindRocket || v.shotKind == ShotKindLaunch) && !HullFaces(v, aim.x, aim.y))
                return Turn::Off;
            return ActivityIn(v, {actIdle, actWait, actAim}) ? Turn::OnTarget : Turn::Off;
        case RotateType::Limited: {
            const int32_t r = Fold(aim.angle - 6 * v.dir);
            v.turretAngle = static_cast<int8_t>(std::clamp(StepToward(v.turretAngle, r), -2, 2));
            return HullFaces(v, aim.x, aim.y) ? Turn::OnTarget : Turn::Off;
        }
        case RotateType::Bulldozer:
            return ActivityIn(v, {actIdle, actWait, actAim, actBulldoze, actBulldozeReload}) ? Turn::OnTarget
                                                                                             : Turn::Off;
        case RotateType::Head: {
            if (!ActivityIn(v, {actIdle, actWait, actAnimate, actAim})) return Turn::Idle;
            const HexPos ahead = StepHex({v.x, v.y}, v.dir, 2);
            if (aim.tx == ahead.x && aim.ty == ahead.y) return Turn::OnTarget;
            const int32_t r = Fold(aim.angle - 6 * v.dir);
            if (std::abs(r) > 5) return Turn::Off;
            v.turretAngle = static_cast<int8_t>(StepToward(v.turretAngle, r));
            return Turn::OnTarget;
        }
        default:
            v.turretAngle = TurnToward(v.turretAngle, aim.angle);
            return v.turretAngle == aim.angle ? Turn::OnTarget : Turn::Off;
    }
}

// Step 7: the weapon of a vehicle without a target settles: when it can fight, on every 12th tick, or for shot
// kind 14.
void VehicleIdlePart(tvehicle& v, bool fights) {
    const bool due = fights || PositiveMod(static_cast<int32_t>((int64_t{CurrentTick} + v.id) % 12), 12) == 1 ||
                     v.shotKind == ShotKindConstruct;
    if (due) {
        switch (v.rotateType) {
            case RotateType::Limited:
                if (v.aimHold == 0) v.turretAngle = static_cast<int8_t>(StepToward(v.turretAngle, 0));
                break;
            case RotateType::Free:
            case RotateType::FreeGyro:
                if (v.aimHold == 0 && !ActivityIn(v, {1, 3, 4, 6}))
                    v.turretAngle = TurnToward(v.turretAngle, 6 * v.dir);
                break;
            case RotateType::Head: v.turretAngle = static_cast<int8_t>(StepToward(v.turretAngle, 0)); break;
            default: break;
        }
    }
    v.aiming = false;
}

// Step 6: a new burst costs fuel; a vehicle that runs dry is out of fuel and its values are recomputed.
void SpendFuel(tvehicle& v, const BurstCycle& c) {
    if (v.fuelCapacity <= 0) return;
    const int64_t n = int64_t{c.burst} + c.reload + 1;
    int64_t fuel = v.fuel - n / 3;
    if (v.engine == EngineKind::Solar) fuel -= UpgradeValue(SolarFuelUpgrade, v.side) * n / 3;
    if (v.engine == EngineKind::Combustion) fuel -= UpgradeValue(CombustionFuelUpgrade, v.side) * n / 3;
    v.fuel = static_cast<int32_t>(std::max<int64_t>(fuel, 0));
    if (v.fuel == 0) {
        v.outOfFuel = true;
        ++fireStats.recomputations;
        RecomputeVehicleStats(v);
    }
}

// ---- Buildings

// Step 5 of the building tick: the idle sweep of a weapon that is not "Firm".
void IdleSweep(tbuilding& b, uint8_t rotateType, bool turns) {
    if (rotateType == RotateType::Firm) return;
    uint8_t& sweep = b.idleTurn();
    if (b.sight < 0) {
        sweep = 1;
    } else if (b.turretWeapon != 0) {
        const int32_t draw = core::RandomStream6(100);
        if (draw >= 10 && draw <= 15)
            sweep = 6;
        else if (sweep == 6 && draw == 50)
            sweep = 1;
        else if (sweep == 6 && draw == 51)
            sweep = 2;
    }
    if (turns && sweep != 6) {
        const int32_t step = sweep == 1 ? 1 : sweep == 2 ? -1 : 0;
        b.turretAngle = static_cast<int8_t>(PositiveMod(b.turretAngle + step, 36));
    }
}

void BuildingFireTick(tbuilding& b) {
    const uint8_t rotateType = WeaponRotateType(b.turretWeapon);
    const int32_t base = b.baseNumber;
    // Step 1: whether the weapon may turn this tick.
    bool turns = false;
    if (b.lives >= UnfitLives && base > 0 && HasPowerSource(&b)) {
        const bool slow = rotateType == RotateType::Firm || rotateType == RotateType::Limited;
        const bool quick = rotateType == RotateType::Free || rotateType == RotateType::FreeGyro;
        if ((slow && CurrentTick % 8 == 0) || (quick && CurrentTick % 2 == 0)) turns = BasePowerRoll(base);
    }
    CountDown(b, b.reloadLeft > 0 && BasePowerRoll(base));

    Trigger trigger = Trigger::Idle;
    bool sweep = false;
    if (!CanFight(&b)) {
        Disarm(b);
        sweep = true;
    } else if (const Aim aim = VehicleAim(b, true); !aim.valid || b.maxRange == 0) {
        sweep = true;
    } else {
        if (turns) b.turretAngle = TurnToward(b.turretAngle, aim.angle);
        b.aiming = b.turretAngle == aim.angle;
        if (b.aiming && CanFireAtHex(&b, aim.x, aim.y) && HasPowerSource(&b)) {
            if (CanPullTrigger(b)) TakeOccupant(b, aim.x, aim.y);
            const BurstCycle c = WeaponBurstCycle(b.turretWeapon, b.side);
            const int32_t raw = AttackBurst(WeaponAttackOf(b.turretWeapon));
            trigger = PullTrigger({b, BuildingShooter, c.burst, raw, aim.x, aim.y}, c.reload, ShotAimHold);
        }
    }
    if (!Fired(trigger)) {
        if (sweep) IdleSweep(b, rotateType, turns);
        EndWithoutShot(b, BuildingShooter, trigger);
    }
    // Step 6: a firing building draws power.
    const uint8_t firing = b.burstLeft > 0 || b.reloadLeft > 0 ? 1 : 0;
    if (firing != b.firing) {
        b.firing = firing;
        if (base > 0) RecountBases(base);
    }
}

// ---- The Behemoth and its turrets

// Step 3: the weapon of the Behemoth or a turret turns; whether it is on target.
bool TurnBehemothWeapon(tvehicle& v, const Aim& aim) {
    if (v.rotateType == RotateType::Limited) {
        const int32_t rest = PositiveMod(v.hullAngle + v.mountAngle, 36);
        const int32_t half = TurretArc(v.weapon) / 2;
        if (CurrentTick % 2 == 0 && PositiveMod(v.turretAngle + rest, 36) != aim.angle) {
            const int32_t r = PositiveMod(aim.angle - rest + 54, 36) - 18;
            if (std::abs(r) > half) return false;
            v.turretAngle = static_cast<int8_t>(std::clamp(StepToward(v.turretAngle, r), -half, half));
        }
        return PositiveMod(v.turretAngle + rest, 36) == aim.angle;
    }
    if (CurrentTick % 3 == 0) v.turretAngle = TurnToward(v.turretAngle, aim.angle);
    return v.turretAngle == aim.angle;
}

// Step 5: a weapon without a target settles.
void BehemothIdleTurn(tvehicle& v) {
    if (v.aimHold != 0) return;
    if (v.rotateType == RotateType::Limited) {
        if (CurrentTick % 2 == 0) v.turretAngle = static_cast<int8_t>(StepToward(v.turretAngle, 0));
    } else if (v.rotateType == RotateType::Free || v.rotateType == RotateType::FreeGyro) {
        if (!ActivityIn(v, {actTurnLeft, actTurnRight, actAimTurnLeft, actAimTurnRight}) && CurrentTick % 3 == 0)
            v.turretAngle = TurnToward(v.turretAngle, 6 * v.dir);
    }
}

}  // namespace

BurstCycle WeaponBurstCycle(int32_t weapon, int32_t side) {
    const AttackBlock* attack = WeaponAttackOf(weapon);
    if (attack == nullptr) return {};
    int64_t burst = attack->frequency[0];
    int64_t reload = attack->frequency[1];
    if (IsMachineGunWeapon(weapon)) burst = burst * UpgradeValue(UpgradeEntry::MachineGunRate, side) / 100;
    if (IsHeavyGunWeapon(weapon)) reload = reload * UpgradeValue(UpgradeEntry::HeavyGunRate, side) / 100;
    return {static_cast<int32_t>(std::clamp<int64_t>(burst, INT32_MIN, INT32_MAX)),
            static_cast<int32_t>(std::clamp<int64_t>(reload, INT32_MIN, INT32_MAX))};
}

const FireTickStats& FireTickCounts() {
    return fireStats;
}

void ClearFireTickCounts() {
    fireStats = {};
}

void HumanFireTick(tclovek& h) {
    CountDown(h, true);
    Trigger trigger = Trigger::Idle;
    if (!CanFight(&h)) {
        Disarm(h);
    } else if (const Aim aim = HumanAim(h); h.maxRange > 0 && aim.valid &&
                                            (!h.crawl || ActivityIn(h, {actIdle, actAim})) && HumanFaces(h, aim) &&
                                            HumanMayFire(h)) {
        h.aiming = true;
        const AttackBlock* attack = SelectedAttackOf(h);
        const int32_t burst = AttackBurst(attack);
        const int32_t reload = attack != nullptr ? attack->frequency[1] : 0;
        trigger = PullTrigger({h, HumanShooter, burst, burst, aim.x, aim.y}, reload, ShotAimHold);
    }
    if (Fired(trigger)) return;
    EndWithoutShot(h, HumanShooter, trigger);
    RiderSwingsBack(h);
}

void VehicleFireTick(tvehicle& v) {
    CountDown(v, true);
    const bool fights = CanFight(&v);
    bool idle = false;
    Trigger trigger = Trigger::Idle;
    if (v.shotKind == ShotKindConstruct && v.fireTarget == nullptr &&
        ActivityIn(v, {actConstruct, actRepairBuilding})) {
        v.fireTarget = v.actionTarget;
    } else if (!fights) {
        Disarm(v);
        idle = true;
    }
    if (!idle) {
        const Aim aim = VehicleAim(v, true);
        const Turn turn = v.maxRange == 0 || !aim.valid ? Turn::Idle : TurnVehicleWeapon(v, aim);
        if (turn == Turn::Idle) {
            idle = true;
        } else if (turn == Turn::OnTarget) {
            v.aiming = true;
            if (v.fireTarget == nullptr || CanFireAt(&v, v.fireTarget.get())) {
                if (CanPullTrigger(v)) TakeOccupant(v, aim.x, aim.y);
                const BurstCycle c = WeaponBurstCycle(v.weapon, v.side);
                const int32_t raw = AttackBurst(WeaponAttackOf(v.weapon));
                trigger = PullTrigger({v, VehicleShooter, c.burst, raw, aim.x, aim.y}, c.reload, ShotAimHold);
                if (trigger == Trigger::NewBurst) SpendFuel(v, c);
            }
        }
    }
    if (Fired(trigger)) return;
    if (idle) VehicleIdlePart(v, fights);
    EndWithoutShot(v, VehicleShooter, trigger);
}

void BuildingTick(tbuilding& building) {
    const int32_t kind = ObjectBuildingKind(&building);
    if (kind == BuildingKind::Bunker || kind == BuildingKind::Turret) BuildingFireTick(building);
}

void BehemothFireTick(tvehicle& v, bool isTurret) {
    CountDown(v, true);
    const tvehicle* carrier = isTurret ? v.parentVehicle().get() : &v;
    Trigger trigger = Trigger::Idle;
    bool aimed = false;
    if (WorldFrozen || carrier == nullptr || carrier->lives <= UnfitLives) {
        if (!WorldFrozen) {
            v.fireTarget = nullptr;
            v.fireTargetId = 0;
        }
    } else {
        ChooseTarget(v, false);
        if (const Aim aim = VehicleAim(v, false); aim.valid) {
            aimed = true;
            if (TurnBehemothWeapon(v, aim)) {
                v.aiming = true;
                if (v.fireTarget == nullptr || CanFireAt(&v, v.fireTarget.get())) {
                    const BurstCycle c = WeaponBurstCycle(v.weapon, v.side);
                    const int32_t raw = AttackBurst(WeaponAttackOf(v.weapon));
                    trigger = PullTrigger({v, BehemothShooter, c.burst, raw, aim.x, aim.y}, c.reload,
                                          isTurret ? TurretAimHold : BehemothAimHold);
                }
            }
        }
    }
    if (!Fired(trigger)) {
        if (!aimed) BehemothIdleTurn(v);
        EndWithoutShot(v, BehemothShooter, trigger);
    }
    if (isTurret) return;
    tmapobject* handed = v.activity == actAim ? v.actionTarget.get() : nullptr;
    for (int32_t i = 1; i <= 9; ++i) {
        tvehicle* turret = v.turretSlots[i].get();
        if (turret == nullptr) continue;
        if (handed != nullptr) {
            turret->activity = actAim;
            turret->actionTarget = handed;
        }
        BehemothFireTick(*turret, true);
    }
}

}  // namespace sim
