/*
 * Works out what one hit does to one object. HitObject picks the damage value for the target's
 * class, awards experience, scales the damage by defence and protections, and then sends crates to
 * a loop over their stock and other targets to DamageObject, which takes lives or puts humans to
 * sleep. Afterwards it deals with a vehicle's driver, the attitudes between the sides and lost
 * cargo. DamageObject can be called alone with an amount already in lives. Both read and change
 * shared world state and draw from random streams, so the order of steps and draws affects the
 * result.
 */
#include "simulation/damage.h"

#include <algorithm>

#include "core/random_streams.h"
#include "platform/clock.h"
#include "platform/rounding.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "world/bases.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_relations.h"
#include "world/skills.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// Set by each hit that is not soporific, even when GodMode leaves the lives as they were.
bool LivesChanged = false;
bool VoicePriorityCall = false;
bool RadiationVoiceCall = false;

namespace {

constexpr int32_t SoporificShotKind = 3;
constexpr int32_t SoporificAttack = 2;
constexpr int32_t HalfExperienceShotKind = 26;
constexpr int32_t BulldozerShotKind = 12;
constexpr int32_t OilBlastKind = 27;
constexpr int32_t TauFieldTechnology = 30;
constexpr int32_t TauFieldUpgrade = 36;
constexpr int32_t SleepUpgrade = 47;
constexpr int32_t HeavyHit = 1000;
constexpr int32_t HitCategory = 7;

int32_t Round(double value) {
    return platform::RoundHalfEven32(value);
}

// Gives row a, column b: how a regards b, which may differ from how b regards a. Numbers that are
// not sides are caught before the lookup and count as neutral.
uint8_t AttitudeOf(int32_t a, int32_t b) {
    if (!IsSideNumber(a) || !IsSideNumber(b)) return Attitude::Neutral;
    return SideAttitudes[a][b];
}

// Every order of the queue is an attack order ('A' or '|'), and there is one at least.
bool OnlyAttackOrders(const tmapobject& object) {
    if (object.orders == nullptr) return false;
    for (const OrderNode* n = object.orders; n != nullptr; n = n->next)
        if (n->letter != 'A' && n->letter != '|') return false;
    return true;
}

// The chance rises steeply with the amount. An unstimulated target with 1000 lives has t = 750; an
// amount of 375 gives x = 0.5 and a limit of (1 - 0.25) * 1000 = 750, so it sleeps when the draw
// is at most 750. For amounts of 0 or more, the early return also covers t of 0 or less, so the
// division is by a positive number. That path makes no draw.
bool PutsToSleep(const tmapobject& object, int32_t amount) {
    const int32_t lives = object.lives;
    const int32_t t = IsStimulated(&object) ? lives : lives - 250;
    if (amount >= t) return true;
    const int32_t r = core::RandomStream6(1000);
    const double x = 1.0 - static_cast<double>(amount) / t;
    return Round((1.0 - x * x) * 1000.0) >= r;
}

void SayHit(tmapobject& object, int32_t code) {
    CurrentWorldHooks().SayExclamation(HitCategory, &object, code, 0, 0);
}

// The cry of a hit human; the chances are drawn whatever the voice does with them.
void HitExclamation(tclovek& human, int32_t amount) {
    const int32_t lives = human.lives;
    // The lives are already reduced here, so adding the amount back stands for the lives before
    // the hit. A fall from 300 to 200 crosses 250 and cries out with priority, without a draw.
    if (lives < 250 && lives + amount >= 250) {
        ScopedVoiceFlag priority(VoicePriorityCall);
        SayHit(human, 18);
        return;
    }
    // A human already at 250 or below stays silent unless stimulated, and so does one hit for less
    // than 10.
    if (!(lives + amount > 250 || IsStimulated(&human)) || amount < 10) return;
    if (core::RandomStream7(250) >= amount) return;
    if (core::RandomStream7(100) < 30) {
        SayHit(human, 3);
        return;
    }
    // The draw stands before the lives test so that it is made whatever the lives are; swapping
    // the two would change how many numbers the stream gives out.
    if (core::RandomStream7(100) < 50 || lives > 500) {
        SayHit(human, 17);
        return;
    }
    SayHit(human, lives <= 250 ? 18 : 19);
}

bool IsHumanWithShotKind(const tmapobject* object, int32_t kind) {
    return As<tclovek>(object) != nullptr && object->shotKind == kind;
}

// The floor of 1 keeps the divisions by defence away from zero.
int32_t Defence(const tmapobject& object) {
    return std::max(object.defence, 1);
}

// The defend bonus of a battle flag against the object's kind; 100 (none) for crates.
int32_t FlagBonus(const tbattleflag& flag, const tmapobject& target) {
    switch (AllocatedKind(target)) {
        case ObjectKind::Human: return flag.params[1];
        case ObjectKind::Vehicle: return flag.params[2];
        case ObjectKind::Building: return flag.params[3];
        default: return 100;
    }
}

// Flags of the target's side add up, each working on the damage the previous one left. With d =
// 200, p = 60 and r = 4, a distance of up to 4 gives 120. At 6 the edge is 100 - (2 - 1.5) * 40 =
// 80, which gives 160, and at 8 the effect has faded out.
int32_t BattleFlagProtection(const tmapobject& target, int32_t d) {
    for (int32_t n = 1; n <= BattleFlagCount; ++n) {
        const tbattleflag& flag = BattleFlagTable[n];
        if (flag.side != target.side) continue;
        const int32_t p = FlagBonus(flag, target);
        const int32_t r = flag.params[4];
        const int32_t h = HexDistance(target.x, target.y, flag.x, flag.y);
        // A bonus of 100 inside the range fails this test and reaches the edge formula, where 100
        // - p is 0 and the damage stays as it is.
        if (p != 100 && h <= r) {
            d = Round(static_cast<double>(d) * p / 100.0);
        } else if (r > 0 && h <= 2 * r) {
            // A flag of range 0 protects its own hex only (above); the fading edge needs a range.
            const double edge = 100.0 - (2.0 - static_cast<double>(h) / r) * (100 - p);
            d = Round(edge * d / 100.0);
        }
    }
    return d;
}

// The lives belong to the top unit of the pile, and each unit lost adds maxLives while d stays the
// same. With 50 lives, maxLives 100, 3 units and d = 120, one unit goes, the lives become 150 and
// then 30, and 2 units remain. The loop ends at the latest when the amount reaches 0, and the
// crate is then removed.
void CrateHit(tcrate& crate, int32_t d, const tmapobject* attacker) {
    if (crate.dying < 0 || crate.material == Material::Artefact) return;
    for (;;) {
        if (crate.lives >= d || crate.amount() < 1) {
            if (crate.amount() != 0)
                crate.lives -= d;
            else
                RemoveGameObject(crate, true);
            return;
        }
        // The first unit of oil to be lost sets off the whole pile. The damage must be multiplied
        // by the amount before DamageValues copies it, and dying = -1 makes later hits return at
        // the top, so the pile cannot go off twice.
        if (crate.material == Material::Oil && (attacker == nullptr || attacker->shotKind != BulldozerShotKind)) {
            for (int32_t i = 1; i <= 3; ++i) crate.damage[i] *= crate.amount();
            ScheduleExplosion(4, OilBlastKind, &crate, DamageValues(crate), crate.x, crate.y, 0);
            crate.dying = -1;
            return;
        }
        crate.lives += crate.maxLives;
        --crate.amount();
    }
}

void HeavyHitLosses(tmapobject& target) {
    if (auto* human = As<tclovek>(&target)) {
        if (human->cargoMaterial != Material::Artefact) human->cargoMaterial = 0;
    } else if (auto* vehicle = As<tvehicle>(&target)) {
        for (int32_t m = Material::Cans; m <= Material::Aldurite; ++m) vehicle->cargo[m] = 0;
        // The cargo slots were written directly, so the vehicle's totals have to be brought up to
        // date.
        RecountVehicleCargo(vehicle);
    } else if (auto* building = As<tbuilding>(&target)) {
        if (!IsDepotKind(building)) return;
        // The stock belongs to the base, so a heavy hit on one depot empties what the whole base
        // shares.
        if (ResourcePool* pool = PoolOfBase(building->baseNumber)) {
            pool->cans = 0;
            pool->oil = 0;
            pool->aldurite = 0;
        }
    }
}

double HumanFactor(int32_t classType) {
    switch (classType) {
        case 0: return 1.0;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: return 1.1;
        case 6: return 0.9;
        case 7: return 0.2;
        case 8: return 1.0;
        default: return 0.5;
    }
}

double ArmedFactor(const tmapobject& object, int32_t weapon) {
    if (object.maxRange > 0) return 1.0;
    return weapon == 10 || weapon == 49 ? 0.8 : 0.4;
}

double BuildingFactor(const tbuilding& b) {
    const int32_t kind = ObjectBuildingKind(&b);
    const bool powered = !BaseUnpowered(b.baseNumber);
    const auto occupants = static_cast<int8_t>(b.occupantCount);
    switch (kind) {
        case 0:
        case 1: return 0.8;
        case 2:
        case 3: return powered ? 0.5 : 0.3;
        case 4:
        case 5:
        // Each occupant adds a tenth: 3 of them give 1.3, an empty building 0.7.
        case 31: return occupants != 0 ? 1.0 + 0.1 * occupants : 0.7;
        case 6:
        case 7:
        case 8: return 0.6;
        case 26:
        case 27:
        case 28: return b.baseNumber != 0 ? 0.5 : 0.3;
        case 29:
        case 30: return 0.3;
        case 32:
        case 33:
            if (!powered) return 0.4;
            // Kind 32 needs an occupant as well as power to count as armed; kind 33 needs power
            // only.
            if (kind == 32 && occupants == 0) return 0.4;
            return ArmedFactor(b, b.turretWeapon);
        case 34: return 0.2;
        case 36: return occupants != 0 && powered ? 0.7 : 0.3;
        default:
            if (kind >= 16 && kind <= 25) return powered ? 0.4 : 0.3;
            return 0.2;
    }
}

}  // namespace

// Shifts the object's slots 1 to 3 to indexes 0 to 2, which is why HitObject reads index c - 1.
std::array<int32_t, 3> DamageValues(const tmapobject& object) {
    return {object.damage[1], object.damage[2], object.damage[3]};
}

// Chooses which of the three damage values applies. A Mastodont counts with humans although it is
// a vehicle, and crates share class 3 with buildings.
int32_t DamageClass(const tmapobject& target) {
    switch (AllocatedKind(target)) {
        case ObjectKind::Human: return 1;
        case ObjectKind::Vehicle:
            return static_cast<const tvehicle&>(target).vehicleType == VehicleType::Mastodont ? 1 : 2;
        default: return 3;
    }
}

// Class 1 is tested first, so a Mastodont is valued through HumanClassType and not by its weapon.
double ExperienceFactor(const tmapobject& target) {
    if (DamageClass(target) == 1) return HumanFactor(HumanClassType(&target));
    if (const auto* vehicle = As<tvehicle>(&target)) {
        if (vehicle->maxRange > 0) return 1.0;
        const int32_t w = vehicle->weapon;
        return w == 10 || w == 31 || w == 49 ? 0.8 : 0.4;
    }
    if (const auto* building = As<tbuilding>(&target)) return BuildingFactor(*building);
    return 0.2;
}

void DamageObject(tmapobject& object, int32_t amount, int32_t attackerSide, bool soporific) {
    const int32_t before = object.lives;
    if (soporific) {
        auto* human = As<tclovek>(&object);
        // The sleep test runs before the check for a human, so its draw is made for other objects
        // too. The sleep time is replaced, not added to: an upgrade value of 20 gives 700 ticks.
        if (PutsToSleep(object, amount) && human != nullptr)
            human->sleepTicks = UpgradeValue(SleepUpgrade, attackerSide) * 35;
    } else {
        if (!GodMode) object.lives = std::max(object.lives - amount, 0);
        LivesChanged = true;
    }

    // Comparing with the lives before the hit makes this happen only on the hit that crosses the
    // threshold, not on later hits to a unit already wounded.
    if (before > WoundedLives && object.lives <= WoundedLives && RetreatsWhenWounded(&object) &&
        OnlyAttackOrders(object))
        FinishHeadOrder(object, false);

    auto* building = As<tbuilding>(&object);
    if (building != nullptr && building->dismantle == 0) building->initialLives = building->lives;
    if (!(building != nullptr && building->side == PlayerSide && building->dismantle > 0))
        object.hitFlashMs = static_cast<int32_t>(platform::GetTickCount());

    // HitObject gives no experience while expShield is 1 or more. Hits from sides that are not
    // friends wear it down to 0 at the lowest, so 50 hit for 80 becomes 0; a friend's hit
    // subtracts without that floor.
    if (attackerSide != 0) {
        if (AttitudeOf(attackerSide, object.side) == Attitude::Friend)
            object.expShield -= amount;
        else if (object.expShield > 0)
            object.expShield = std::max(object.expShield - amount, 0);
    }

    if (auto* human = As<tclovek>(&object)) HitExclamation(*human, amount);
}

void HitObject(const std::array<int32_t, 3>& damage, tmapobject* target, int32_t attackerSide, double damageScale,
               tmapobject* attacker, double expScale) {
    if (target == nullptr) return;
    const double s = damageScale;

    if (attacker != nullptr) {
        target->lastAttackerId = attacker->id;
        target->lastHitTick = CurrentTick;
        target->lastAttackerSide = attacker->side;
    } else if (target->lives > UnfitLives) {
        target->lastAttackerId = -1;
        target->lastHitTick = 0;
        target->lastAttackerSide = 0;
    }

    const auto* shooter = As<tclovek>(attacker);
    const bool soporific =
        shooter != nullptr && shooter->shotKind == SoporificShotKind && shooter->selectedAttack == SoporificAttack;
    const bool crate = AllocatedKind(*target) == ObjectKind::Crate;
    const int32_t c = DamageClass(*target);
    const int32_t value = damage[static_cast<size_t>(c - 1)];

    // Runs before any lives are taken, so it sees the lives and expShield from before this hit,
    // and it uses the damage before defence. A value of 40 with scale 0.5, factor 0.6 and expScale
    // 1 earns 12.
    if (attacker != nullptr && !crate) {
        const int32_t team = IsSideNumber(attacker->side) ? SideTeam[attacker->side] : -1;
        const bool seen = RevealAll != 0 || (IsSideNumber(team) && target->seenBy[team] != 0);
        if (seen && AttitudeOf(attacker->side, target->side) != Attitude::Friend && target->expShield < 1) {
            double f = ExperienceFactor(*target);
            if (target->lives <= UnfitLives && !IsStimulated(target)) f /= 3.0;
            AwardCombatExperience(attacker, target, Round(value * s * f * expScale));
        }
    }

    // A value of 40 at scale 1 becomes 400. Against defence 100 that is 4 lives, or 3 for a
    // crawling human, whose defence counts one and a half times.
    int32_t d = Round(s * 10.0 * value);
    const auto* human = As<tclovek>(target);
    if (human != nullptr && human->crawl)
        d = Round(d / (Defence(*target) * 1.5));
    else
        d = Round(static_cast<double>(d) / Defence(*target));

    if (human != nullptr && human->dying > 0 && SideHasTechnology(human->side, TauFieldTechnology) &&
        (human->nation == 0 || human->nation == 3))
        d = static_cast<int32_t>(static_cast<int64_t>(d) * UpgradeValue(TauFieldUpgrade, human->side) / 100);

    // Crates leave here, so flags, drivers and attitudes do not concern them. Under GodMode they
    // go on to DamageObject, which leaves their lives alone.
    if (crate && !GodMode) {
        CrateHit(*static_cast<tcrate*>(target), d, attacker);
        return;
    }
    // Even a fully protected target takes a hit of 1.
    d = std::max(BattleFlagProtection(*target, d), 1);
    const int32_t hitSide = attacker != nullptr ? attacker->side : 0;
    if (attacker != nullptr)
        DamageObject(*target, d, hitSide, soporific);
    else
        DamageObject(*target, d, 0, false);

    if (auto* building = As<tbuilding>(target)) {
        // DamageObject has done this already for a building not being dismantled; here it also
        // covers one that is, unless a human with shot kind 26 made the hit.
        if (!IsHumanWithShotKind(attacker, HalfExperienceShotKind)) building->initialLives = building->lives;
    } else if (human != nullptr) {
        target->animState2 = 250;
    }

    if (auto* vehicle = As<tvehicle>(target)) {
        tclovek* driver = vehicle->driver.get();
        if (driver != nullptr &&
            (vehicle->control == VehicleControl::Manual || vehicle->control == VehicleControl::Rider)) {
            // The driver suffers from the class 1 value. Soporific shots ignore the vehicle: 40 at
            // scale 1 against driver defence 20 gives 400 / 20 / 4 = 5. Other hits are weakened by
            // both defences and leave out the scale: 100 against vehicle defence 50 and driver
            // defence 20 gives 2 * 150 / 3 / 20 = 5.
            int32_t dd = 0;
            if (IsHumanWithShotKind(attacker, SoporificShotKind))
                dd = Round(damage[0] * 10.0 * s / Defence(*driver) / 4.0);
            else
                dd = Round(static_cast<double>(damage[0]) / Defence(*vehicle) * 150.0 / 3.0 / Defence(*driver));
            DamageObject(*driver, dd, hitSide, soporific);
        }
    }
    if (attacker != nullptr) CurrentSimHooks().NoteUnitHit(*target, *attacker);

    // Uses the attackerSide argument, so it works without an attacker object. Only a target side
    // that is neutral to the attacker's changes, and then both directions become Enemy, whatever
    // the attacker's side held before.
    const int32_t targetSide = target->side;
    if (attackerSide >= 0 && HostileOnAttack && targetSide != attackerSide && targetSide > 0 && attackerSide > 0 &&
        IsSideNumber(attackerSide) && IsSideNumber(targetSide) &&
        SideAttitudes[targetSide][attackerSide] == Attitude::Neutral) {
        SideAttitudes[targetSide][attackerSide] = Attitude::Enemy;
        SideAttitudes[attackerSide][targetSide] = Attitude::Enemy;
    }

    // Judged by the damage after all reductions, not by the lives lost; exactly 1000 is not
    // enough.
    if (d > HeavyHit) HeavyHitLosses(*target);
}

}  // namespace sim
