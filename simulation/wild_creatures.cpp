/*
 * Runs the wild apemen, Mastodonts, tigers and birds, which look around on every tenth tick, pick
 * a state and give themselves orders. A scan fills the shared NearbyObjects and sums it up as
 * scores, a threat and a tamer; FleeVector reads the same list, so it has to follow the creature's
 * own scan with no other collection between. For all but the birds the state also moves a taming
 * counter, and above TamedAbove the creature goes over to the tamer found by the scan. A tiger
 * with a tamer follows him through TamedTigerTick instead, and FindTameTarget picks the creature a
 * tamer can go for.
 */
#include "simulation/wild_creatures.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/random_streams.h"
#include "core/text_table.h"
#include "platform/rounding.h"
#include "simulation/sim_hooks.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/character_names.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/step_costs.h"
#include "world/unit_activities.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// Holds the latest collection only. Code called while the list is being walked must not collect
// again, as that would replace the entries under the loop.
tnearbyobjects NearbyObjects;

// The helpers of the creature ticks. A named namespace: the sources of the library are compiled in batches, so
// their file-local names must not meet.
namespace wild {

constexpr int32_t ScanPeriod = 10;
constexpr int32_t ScanRadius = 9;
constexpr int32_t BirdScanRadius = 7;
constexpr int32_t TamingUpgrade = 42;  // the side's taming pace: the gain of a scan is divided by it
constexpr int32_t TamedMessage = 461;
constexpr int32_t TamedLogText = 386;
constexpr int32_t MessageMs = 3000;
constexpr int32_t TamedLogKind = 12;
constexpr int32_t TamedStatsEvent = 12;
constexpr int32_t ApemanTamedEvent = 17;
constexpr int32_t MastodonTamedEvent = 18;
constexpr int32_t TigerTamedEvent = 19;
constexpr int32_t TamedCategory = 2;
constexpr int32_t ApemanTamedCode = 4;
constexpr int32_t TigerTamedCode = 5;
constexpr int32_t MastodonTamedCode = 6;
constexpr int32_t WildlifePoints = 1000;
constexpr int32_t MastodontTurnTicks = 40;
constexpr int32_t TigerTurnTicks = 30;
constexpr int32_t NoAttacker = -1;

// The id staggers the creatures over the ten ticks: id 7 scans at ticks 3, 13 and 23. The sum is
// made in 64 bits so that a high tick cannot overflow it.
bool IsScanTick(const tmapobject& creature) {
    return (int64_t{CurrentTick} + creature.id) % ScanPeriod == 0;
}

// planFlag separates orders given from outside from those a creature gave itself. The wild ticks
// leave the former alone, and ClearSelfGivenOrders removes only the latter.
bool HasPlayerOrders(const tmapobject& o) {
    return o.orders != nullptr && o.planFlag;
}

void ClearSelfGivenOrders(tmapobject& o) {
    if (o.orders != nullptr && !o.planFlag) ClearOrders(&o);
}

int32_t LowByte(int32_t state) {
    return state & 0xFF;
}

tmapobject* LastAttacker(const tmapobject& o) {
    return o.lastAttackerId > 0 ? ObjectAt(o.lastAttackerId) : nullptr;
}

bool IsPlayingSide(int32_t side) {
    return side >= 1 && side < SideCount;
}

int32_t Rounded(double value) {
    return static_cast<int32_t>(platform::RoundHalfEven(value));
}

bool IsTamingIt(const tclovek& human, const tmapobject& creature) {
    return human.activity == actTame && human.actionTarget == &creature;
}

// The threat of the Mastodont's and the tiger's scan: the first scored object, replaced by a later human while the
// kept one is no human; never a human inside something.
void KeepThreat(CreatureScan& scan, tmapobject& o) {
    const tclovek* human = As<tclovek>(&o);
    if (human != nullptr && human->container.get() != nullptr) return;
    // The first human stays: after a vehicle, human A and human B in that order, A is the threat.
    // The scans add an object's score before they call this, so a human inside something still
    // counts there.
    if (scan.threat == nullptr || (As<tclovek>(scan.threat) == nullptr && human != nullptr)) scan.threat = &o;
}

// Apemen and Mastodonts leave the map to change side and come back with the new side's sight.
template <class F>
void Replaced(tmapobject& creature, F&& change) {
    // Side, state and stats may change only between these two calls: the removal then still works
    // with the old values and the placement with the new ones.
    RemoveMovingObject(creature, true);
    change();
    PlaceMovingObject(creature, true);
}

void PostToMaster(tmapobject& creature, const tmapobject& master) {
    // A postX of -1 marks the post as an object, with its id in postY, and not as a hex.
    // TamedTigerTick tests for this value.
    creature.postX = -1;
    creature.postY = master.id;
}

void TameApeman(tclovek& apeman, tclovek& tamer) {
    WorldHooks& hooks = CurrentWorldHooks();
    Replaced(apeman, [&] {
        apeman.side = tamer.side;
        PostToMaster(apeman, tamer);
        apeman.unitMode = true;
        apeman.state = TrafficState::IdleGivingWay;
        apeman.tamer = &tamer;
        hooks.recolor_class_type6(apeman);
        RecomputeHumanStats(apeman);
    });
    ClearOrders(&apeman);
    CurrentSimHooks().RequestPanelRefresh(Panel::Command);
    PostSideMessageId(tamer.side, TamedMessage, MessageMs, true);
    // The event's handler runs at once and may remove either of them: the steps after it are left out for the one
    // that is gone.
    const Ref<tclovek> apemanRef(&apeman);
    const Ref<tclovek> tamerRef(&tamer);
    RaiseScriptEvent(ApemanTamedEvent, {apeman.id, tamer.id});
    tclovek* still = apemanRef.get();
    tclovek* master = tamerRef.get();
    if (master != nullptr) {
        CurrentWorldHooks().SayExclamation(TamedCategory, master, ApemanTamedCode, 0, 0);
        AddStatsEvent(TamedStatsEvent, master->side, 0);
    }
    if (still != nullptr) {
        AddLogMessage(still, core::GetText(TamedLogText) + u": " + CharacterDisplayName(still->name.str()),
                      TamedLogKind, LogJump::ToObjectAndSelect, 0, 0);
    }
    if (master != nullptr) AwardWildlifeExperience(master, WildlifePoints);
    if (still != nullptr) SetBirthTick(*still);
}

void TameMastodont(tvehicle& mastodont, tclovek& tamer) {
    WorldHooks& hooks = CurrentWorldHooks();
    mastodont.tamingCounter() = 0;
    mastodont.beingTamed() = 0;
    Replaced(mastodont, [&] {
        mastodont.side = tamer.side;
        // The Mastodont's post is the hex it stands on, not its tamer: unlike the apeman and the
        // tiger it is not bound to a master here.
        mastodont.postX = mastodont.x;
        mastodont.postY = mastodont.y;
        mastodont.unitMode = true;
        mastodont.state = TrafficState::IdleGivingWay;
        hooks.recolor_vehicle_palettes(mastodont);
        RecomputeVehicleStats(mastodont);
    });
    ClearOrders(&mastodont);
    CurrentSimHooks().RequestPanelRefresh(Panel::Command);
    PostSideMessageId(mastodont.side, TamedMessage, MessageMs, true);
    const Ref<tvehicle> mastodontRef(&mastodont);
    const Ref<tclovek> tamerRef(&tamer);
    RaiseScriptEvent(MastodonTamedEvent, {mastodont.id, tamer.id});
    if (tclovek* master = tamerRef.get()) {
        CurrentWorldHooks().SayExclamation(TamedCategory, master, MastodonTamedCode, 0, 0);
    }
    if (tvehicle* still = mastodontRef.get()) LowerMount(*still);
}

// No side is set here: the tiger's bond is the tamer reference, by which WildTigerTick recognises
// a tamed one. That is why the message goes to the tamer's side and not to the tiger's.
void TameTiger(tclovek& tiger, tclovek& tamer) {
    WorldHooks& hooks = CurrentWorldHooks();
    tiger.tamingCounter() = 0;
    tiger.tamer = &tamer;
    ClearOrders(&tiger);
    Replaced(tiger, [&] {
        PostToMaster(tiger, tamer);
        tiger.unitMode = true;
        tiger.state = TrafficState::IdleGivingWay;
        RecomputeHumanStats(tiger);
    });
    hooks.recolor_object(&tiger);
    PostSideMessageId(tamer.side, TamedMessage, MessageMs, true);
    const Ref<tclovek> tamerRef(&tamer);
    RaiseScriptEvent(TigerTamedEvent, {tiger.id, tamer.id});
    if (tclovek* master = tamerRef.get()) {
        CurrentWorldHooks().SayExclamation(TamedCategory, master, TigerTamedCode, 0, 0);
    }
}

// Calls f(object) for every object of NearbyObjects that is still there.
template <class F>
void ForEachNearby(F&& f) {
    // The list holds references, so an object removed since the collection comes back as null and
    // is skipped.
    for (int32_t i = 0; i < NearbyObjects.count; ++i) {
        if (tmapobject* o = NearbyObjects.objects[static_cast<size_t>(i)].get()) f(*o);
    }
}

// The counter after the change, never below 0.
void ChangeCounter(int32_t& counter, int64_t change) {
    // A counter of 300 with a change of -400 ends at 0, not at -100. There is no upper bound here;
    // the ticks compare the result with TamedAbove.
    counter = static_cast<int32_t>(std::max<int64_t>(int64_t{counter} + change, 0));
}

}  // namespace wild

// ---------------------------------------------------------------------------------------------------------------
// Scans

void CollectNearby(const tmapobject& object, int32_t r) {
    NearbyObjects.count = 0;
    // The reach is r steps of 86 plus half a step: 817 for a radius of 9. An object at exactly
    // that length is already outside.
    const int32_t limit = 86 * r + 43;
    for (tmapobject& o : TableObjects()) {
        if (&o == &object || !o.placed) continue;
        if (HexDeltaLength(o.x - object.x, o.y - object.y) >= limit) continue;
        NearbyObjects.objects[static_cast<size_t>(NearbyObjects.count++)] = ObjectRef(&o);
        // The list fills in table order, not by distance, so in a crowd later objects are left out
        // even when they are nearer.
        if (NearbyObjects.count == MaxNearbyObjects) return;
    }
}

// Fear and attraction are summed apart, so that the tick can weigh each against the apeman's
// aggressivity. Vehicles and buildings add fear but never become the threat, and the tamer is the
// first human found taming, whatever he is taming.
ApemanScan ScanForApeman(tclovek& apeman) {
    CollectNearby(apeman, wild::ScanRadius);
    ApemanScan scan;
    wild::ForEachNearby([&](tmapobject& o) {
        const int32_t d = ObjectDistance(apeman, o);
        // Full weight up to distance 4, then a fifth less per step: 0.8 at 5, 0.2 at 8 and 0 from
        // 9 on. A vehicle at distance 6 adds 75 * 0.6 = 45 fear.
        const double w = d <= 4 ? 1.0 : d <= 9 ? 1.0 - (d - 4) * 0.2 : 0.0;
        const auto weighted = [w](int32_t value) { return wild::Rounded(value * w); };
        if (const tvehicle* vehicle = As<tvehicle>(&o)) {
            if (IsMastodon(vehicle)) return;
            scan.fear += weighted(75);
            scan.seen = true;
            return;
        }
        if (As<tbuilding>(&o) != nullptr) {
            scan.fear += weighted(50);
            scan.seen = true;
            return;
        }
        tclovek* human = As<tclovek>(&o);
        if (human == nullptr) return;
        if (scan.tamer == nullptr && human->activity == actTame) scan.tamer = human;
        const int32_t type = HumanClassType(human);
        switch (type) {
            case ClassType::Soldier:
                // A crawling soldier is seen only on the apeman's own hex.
                if (!human->crawl || HexDeltaLength(human->x - apeman.x, human->y - apeman.y) <= 4) {
                    scan.fear += weighted(25);
                }
                break;
            case ClassType::Engineer:
            case ClassType::Mechanic: scan.fear += weighted(10); break;
            case ClassType::Scientist:
                if (HeadOrderIs(*human, 'T')) {
                    // Skill works on both sums, and distance does not weaken it: a factor of 2
                    // adds 20 attraction and takes away 30 fear.
                    const double factor = ScientificSkillFactor(*human);
                    scan.attraction += wild::Rounded(10 * factor);
                    scan.fear -= wild::Rounded(15 * factor);
                } else if (HeadOrderIs(*human, 'A')) {
                    scan.fear += weighted(25);
                }
                break;
            case ClassType::Apeman:
                // The mood of other apemen spreads without regard to distance: a calm one lowers
                // fear by 10, while an unfit one adds 50 whatever its state.
                if (human->lives < UnfitLives) {
                    scan.fear += 50;
                } else {
                    switch (wild::LowByte(human->creatureState())) {
                        case CreatureState::Calm: scan.fear -= 10; break;
                        case CreatureState::Fleeing: scan.attraction -= 10; break;
                        case CreatureState::DrawnToTamer: scan.attraction += 10; break;
                        case CreatureState::Attacking: scan.attraction -= 20; break;
                        default: break;
                    }
                }
                scan.seen = true;
                return;
            default: return;
        }
        // Only the human classes that leave the switch with break get here and can become the
        // threat; apemen and unlisted classes have returned before.
        scan.seen = true;
        if (scan.threat == nullptr) scan.threat = human;
    });
    return scan;
}

// Adds fixed points without regard to distance and passes over objects of the Mastodont's own
// side. A Noble counts only while taming this Mastodont or attacking, and his taming lowers the
// score by 40 times his skill factor.
CreatureScan ScanForMastodon(tvehicle& mastodont) {
    CollectNearby(mastodont, wild::ScanRadius);
    CreatureScan scan;
    wild::ForEachNearby([&](tmapobject& o) {
        if (o.side == mastodont.side) return;
        if (tclovek* human = As<tclovek>(&o)) {
            const bool taming = wild::IsTamingIt(*human, mastodont);
            if (taming && scan.tamer == nullptr) scan.tamer = human;
            switch (HumanClassType(human)) {
                case ClassType::Soldier: scan.score += 15; break;
                case ClassType::Engineer:
                case ClassType::Mechanic:
                case ClassType::Scientist: scan.score += 10; break;
                case ClassType::Noble: {
                    const bool attacks = HeadOrderIs(*human, 'A');
                    if (taming) scan.score -= wild::Rounded(40 * ScientificSkillFactor(*human));
                    if (attacks) scan.score += 15;
                    if (!taming && !attacks) return;
                    break;
                }
                default: return;
            }
        } else if (const tvehicle* vehicle = As<tvehicle>(&o)) {
            if (IsMastodon(vehicle)) return;
            scan.score += 50;
        } else if (As<tbuilding>(&o) != nullptr) {
            scan.score += 20;
        } else {
            return;
        }
        wild::KeepThreat(scan, o);
    });
    return scan;
}

CreatureScan ScanForTiger(tclovek& tiger) {
    CollectNearby(tiger, wild::ScanRadius);
    CreatureScan scan;
    wild::ForEachNearby([&](tmapobject& o) {
        const int32_t a = ObjectDistance(tiger, o);
        // Keeps the divisor below valid: a distance of 10 would make 10 - a zero.
        if (a < 1 || a > 9) return;
        int32_t c = 0;
        if (tclovek* human = As<tclovek>(&o)) {
            if (scan.tamer == nullptr && human->activity == actTame) scan.tamer = human;
            switch (HumanClassType(human)) {
                case ClassType::Engineer:
                case ClassType::Mechanic:
                case ClassType::Scientist:
                case ClassType::Apeman: c = 100; break;
                case ClassType::Soldier: c = 150; break;
                case ClassType::Noble: {
                    const bool taming = wild::IsTamingIt(*human, tiger);
                    if (taming) scan.score -= wild::Rounded(40 * ScientificSkillFactor(*human));
                    if (HeadOrderIs(*human, 'A')) {
                        c = 150;
                    } else if (!taming) {
                        return;
                    }
                    break;
                }
                default: return;
            }
        } else if (const tvehicle* vehicle = As<tvehicle>(&o)) {
            if (IsMastodon(vehicle)) return;
            c = 400;
        } else if (As<tbuilding>(&o) != nullptr) {
            c = 300;
        } else {
            return;
        }
        // Both divisions are whole-number ones and make near objects count more. A soldier with c
        // = 150 adds 150 / 10 = 15 at distance 1, 150 / 18 = 8 at distance 5 and 150 / 90 = 1 at
        // distance 9.
        scan.score += c / (90 / (10 - a));
        wild::KeepThreat(scan, o);
    });
    return scan;
}

// Fills only the score. Other Phororhacos count only while they remember an attacker, and vehicles
// only with a driver and a playing side; buildings are ignored.
CreatureScan ScanForBird(tclovek& bird) {
    CollectNearby(bird, wild::BirdScanRadius);
    CreatureScan scan;
    wild::ForEachNearby([&](tmapobject& o) {
        if (const tclovek* human = As<tclovek>(&o)) {
            if (!IsPhororhacos(human) || human->lastAttackerId > 0) scan.score += 20;
        } else if (const tvehicle* vehicle = As<tvehicle>(&o)) {
            if (wild::IsPlayingSide(vehicle->side) && vehicle->driver.get() != nullptr) scan.score += 50;
        }
    });
    return scan;
}

// ---------------------------------------------------------------------------------------------------------------
// Flight and orders

HexPos FleeVector(tmapobject& creature) {
    // p and q sum up a pull per neighbour, stronger the nearer it is. A soldier 3 columns away at
    // distance 3 gives a tiger c = 6 and p = -(6 * 3 / 2) = -9, which is then cut to -8.
    int32_t p = 0;
    int32_t q = 0;
    const bool humanKind = As<tclovek>(&creature) != nullptr;
    const bool apeman = HumanClassType(&creature) == ClassType::Apeman;
    wild::ForEachNearby([&](tmapobject& o) {
        const int32_t b = ObjectDistance(creature, o);
        const int32_t dx = o.x - creature.x;
        const int32_t dy = o.y - creature.y;
        const tclovek* human = As<tclovek>(&o);
        if (humanKind) {
            if (b >= 9) return;
            const int32_t c = 9 - b;
            if (human != nullptr && apeman && HumanClassType(human) == ClassType::Apeman) {
                const int32_t state = wild::LowByte(human->creatureState());
                if (state == CreatureState::Fleeing || state == CreatureState::Attacking) {
                    p -= c * dx;
                    q -= c * dy;
                } else if ((state == CreatureState::Calm || state == CreatureState::DrawnToTamer) && human->side == 0) {
                    // Calm or drawn apemen of side 0 pull an apeman towards them, so a fleeing one
                    // tends to join its own kind.
                    p += c * dx;
                    q += c * dy;
                }
            } else if (human != nullptr) {
                p -= c * dx / 2;
                q -= c * dy / 2;
            } else if (As<tvehicle>(&o) != nullptr || As<tbuilding>(&o) != nullptr) {
                p -= c * dx;
                q -= c * dy;
            }
        } else {
            // A creature that is a vehicle, such as the Mastodont, flees from humans only;
            // vehicles and buildings add nothing to its direction.
            if (b >= 10 || human == nullptr) return;
            const int32_t c = 10 - b;
            p -= 15 * c * dx / 10 / 2;
            q -= 15 * c * dy / 10 / 2;
        }
    });
    const int32_t m = std::max(std::abs(p), std::abs(q));
    // Both parts are scaled by the same m, which keeps the direction and limits the larger one to
    // 8: -40 and 10 become -8 and 2.
    if (m > 8) {
        p = p * 8 / m;
        q = q * 8 / m;
    }
    HexPos target{creature.x + p, creature.y + q};
    // The creature is taken off the map for the cost test, since its own body could otherwise
    // count as an obstacle. It must be placed again on every path.
    RemoveMovingObject(creature, false);
    if (!IsHexOnMap(target.x, target.y) || FootCostAt(&creature, target.x, target.y, 6) < 1) {
        // A blocked or outside target is shifted at random by up to about 12 on each axis. The new
        // hex is not tested again, only brought back onto the map.
        target.x += core::RandomStream6(25) - 12;
        target.y += core::RandomStream6(25) - 12;
    }
    PlaceMovingObject(creature, false);
    ClampToMap(target.x, target.y);
    return target;
}

// A target on the creature's own hex adds no order, which is what FleeVector yields when nothing
// pushes it, but the post is still set when asked for.
void AddMoveOrder(tmapobject& creature, HexPos hex, bool setPost) {
    if (hex.x != creature.x || hex.y != creature.y) {
        OrderNode* order = AddOrder(creature, false);
        order->letter = 'M';
        order->x = hex.x;
        order->y = hex.y;
    }
    if (setPost) {
        creature.postX = hex.x;
        creature.postY = hex.y;
    }
    // Restarts the count that WildApemanTick raises each tick, on which both the age limit of
    // orders and the wait in ApproachTamer rest.
    if (tclovek* human = As<tclovek>(&creature)) human->taskDelay = 0;
}

void AddAttackOrder(tmapobject& creature, tmapobject* target, bool flag) {
    // A missing target, or a creature with no more than UnfitLives, gets no order; the delay is
    // reset all the same.
    if (target != nullptr && creature.lives > UnfitLives) {
        OrderNode* order = AddOrder(creature, flag);
        order->letter = 'A';
        order->target = ObjectRef(target);
    }
    if (tclovek* human = As<tclovek>(&creature)) human->taskDelay = 0;
}

void FollowMaster(tmapobject& creature, tmapobject& master) {
    OrderNode* order = AddOrder(creature, false);
    order->letter = 'M';
    order->x = master.x;
    order->y = master.y;
    // The target next to the coordinates marks this as a follow order: TamedTigerTick ends an 'M'
    // order early only when it points at the master.
    order->target = ObjectRef(&master);
    wild::PostToMaster(creature, master);
}

void ApproachTamer(tclovek& apeman, tclovek& tamer) {
    // Moves in about one scan of ten, or once more than 70 ticks have passed since the last
    // self-given order. The draw comes first, so it is made on every call.
    if (!(core::RandomStream16(100) < 10 || apeman.taskDelay > 70)) return;
    // The distance the apeman keeps shrinks as the taming goes on: 9 with an empty counter, 4 at
    // half of TamingFull and 0 when full.
    const int32_t wanted = (TamingFull - apeman.tamingCounter()) * 9 / TamingFull;
    const int32_t a = ObjectDistance(apeman, tamer);
    if (a == wanted) return;
    int32_t sx = Sign(tamer.x - apeman.x);
    int32_t sy = Sign(tamer.y - apeman.y);
    // An apeman closer than it dares to be yet walks away from the tamer, so both signs are turned
    // round.
    if (wanted > a) {
        sx = -sx;
        sy = -sy;
    }
    // The surplus distance bounds the random step: at distance 8 with 5 wanted, each axis draws
    // with a bound of 4.
    const int32_t reach = std::abs(a - wanted) + 1;
    const int32_t x = apeman.x + sx * core::RandomStream16(reach);
    const int32_t y = apeman.y + sy * core::RandomStream16(reach);
    OrderNode* order = AddOrder(apeman, false);
    order->letter = 'M';
    order->x = x;
    order->y = y;
    apeman.taskDelay = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The creature ticks

void WildApemanTick(tclovek& apeman) {
    if (wild::HasPlayerOrders(apeman)) return;
    ++apeman.taskDelay;
    // Drops an order that has run for more than 104 ticks, unless its letter is '>'. This runs on
    // every tick, before the scan test, as does the counting.
    if (apeman.orders != nullptr && apeman.orders->letter != '>' && apeman.taskDelay > 104) ClearOrders(&apeman);
    if (!wild::IsScanTick(apeman)) return;

    const ApemanScan scan = ScanForApeman(apeman);
    const int32_t g = apeman.aggressivity;
    const int32_t f0 = apeman.fear();
    const int32_t a0 = apeman.attraction();
    int32_t f = scan.fear;
    int32_t a = scan.attraction;
    // Fear that courage (and the taming so far) can bear does not rise; fear and attraction follow what the apeman
    // sees a tenth of the way each scan.
    if (f > f0 && g >= f - apeman.tamingCounter() * 50 / TamingFull) f = f0;
    // Only falling fear is damped: from 80 towards 40 it goes to 80 - 4 - 1 = 75. A rise that the
    // test above lets through is taken whole. The extra 1 makes small gaps close too, where a
    // tenth would round to 0.
    if (f < f0) f = f0 - (f0 - f) * 10 / 100 - 1;
    if (a > a0) {
        a = (a - a0) * 10 / 100 + a0 + 1;
    } else if (a < a0) {
        a = a0 - (a0 - a) * 10 / 100 - 1;
    }

    // The tests run in order of precedence. Being drawn needs fear <= aggressivity <= attraction.
    // Fleeing needs a threat, so fear of vehicles or buildings alone does not set it off.
    // Attacking is a draw: aggressivity 60, fear 10 and attraction 5 give a bound of 95 out of
    // 100.
    int32_t state = CreatureState::Calm;
    if (scan.tamer != nullptr && f <= g && g <= a) {
        state = CreatureState::DrawnToTamer;
    } else if (scan.threat != nullptr && f != 0 && g < f) {
        state = CreatureState::Fleeing;
    } else if (scan.threat != nullptr && a < g && f < g && core::RandomStream6(100) < g - f - a + 50) {
        state = CreatureState::Attacking;
    }

    // A change of state throws away the orders of the old one; in an unchanged state the running
    // order goes on and no new one is added below.
    if (apeman.orders != nullptr && state != wild::LowByte(apeman.creatureState())) ClearOrders(&apeman);
    if (apeman.orders == nullptr) {
        switch (state) {
            case CreatureState::Fleeing: AddMoveOrder(apeman, FleeVector(apeman), true); break;
            case CreatureState::DrawnToTamer: ApproachTamer(apeman, *scan.tamer); break;
            case CreatureState::Attacking: AddAttackOrder(apeman, scan.threat, false); break;
            default: break;
        }
    }
    // Only the low byte holds the state; the higher bits are carried over.
    apeman.creatureState() = (apeman.creatureState() & ~0xFF) | state;

    int64_t change = -200;
    if (state == CreatureState::Fleeing || state == CreatureState::Attacking) {
        change = -500;
    } else if (state == CreatureState::DrawnToTamer && scan.tamer != nullptr) {
        // A pace of 0 (rules without it) would divide by zero: the apeman is then not won over at all.
        const int32_t pace = UpgradeValue(wild::TamingUpgrade, scan.tamer->side);
        // The gain uses the damped values, and it cannot be negative, since this state requires
        // fear <= attraction. Attraction 50, fear 10 and a pace of 100 give 40 * 2000 / 100 = 800.
        change = pace > 0 ? (int64_t{a} - f) * 2000 / pace : 0;
    }
    wild::ChangeCounter(apeman.tamingCounter(), change);

    const Ref<tclovek> apemanRef(&apeman);
    if (apeman.tamingCounter() > TamedAbove && scan.tamer != nullptr) wild::TameApeman(apeman, *scan.tamer);
    // TameApeman raises a script event whose handler may remove the apeman, so its fields may be
    // written only after this test.
    if (apemanRef.get() == nullptr) return;
    apeman.fear() = f;
    apeman.attraction() = a;
}

void WildMastodonTick(tvehicle& mastodont) {
    if (wild::HasPlayerOrders(mastodont) || !wild::IsScanTick(mastodont)) return;
    const CreatureScan scan = ScanForMastodon(mastodont);
    tmapobject* threat = scan.threat;
    tclovek* tamer = scan.tamer;

    int32_t state = CreatureState::Calm;
    // One soldier scores 15 and does not scare it, but two do with 30. A Mastodont of a playing
    // side flees in only about a fifth of the scans that reach 16.
    if (!(scan.score < 16 || (wild::IsPlayingSide(mastodont.side) && core::RandomStream6(100) >= 20))) {
        state = CreatureState::Fleeing;
    } else if (tamer != nullptr && wild::IsTamingIt(*tamer, mastodont) && mastodont.orders == nullptr) {
        state = CreatureState::DrawnToTamer;
    } else if (core::RandomStream6(50000) >= 660) {
        // Most scans come here and look only at the last attacker, who is answered with a chance
        // of 660 in 5000. The rare rest, 660 in 50000, may attack the scan's threat unprovoked.
        tmapobject* attacker = wild::LastAttacker(mastodont);
        if (attacker != nullptr && core::RandomStream6(5000) < 660) {
            threat = attacker;
            if (core::RandomStream6(100) < 30) mastodont.lastAttackerId = wild::NoAttacker;
            state = CreatureState::Attacking;
        }
    } else if (threat != nullptr) {
        state = CreatureState::Attacking;
    }
    // threat cannot be null here, as both ways into this state have set or tested it. The last
    // attacker may belong to the Mastodont's own side, which the scan would have left out.
    if (state == CreatureState::Attacking && threat->side == mastodont.side) state = CreatureState::Calm;

    int32_t& counter = mastodont.tamingCounter();
    switch (state) {
        case CreatureState::Calm:
            wild::ChangeCounter(counter, -400);
            if (core::RandomStream6(1000) < 30) wild::ClearSelfGivenOrders(mastodont);
            break;
        case CreatureState::Fleeing:
            wild::ChangeCounter(counter, -400);
            if (!wild::HasPlayerOrders(mastodont)) {
                ClearOrders(&mastodont);
                AddMoveOrder(mastodont, FleeVector(mastodont), true);
            }
            break;
        case CreatureState::DrawnToTamer:
            TurnToFace(mastodont, *tamer, wild::MastodontTurnTicks);
            // A score of -40 gains (15 + 40) * 10 = 550 and one of 10 only 50. Above 15, possible
            // for a Mastodont of a playing side, the counter falls even while it is being tamed.
            wild::ChangeCounter(counter, (15 - int64_t{scan.score}) * 1000 / 100);
            mastodont.beingTamed() = 1;
            break;
        default:
            wild::ChangeCounter(counter, -400);
            if (!wild::HasPlayerOrders(mastodont)) {
                ClearOrders(&mastodont);
                AddAttackOrder(mastodont, threat, false);
            }
            break;
    }
    // Has to stay the last step: the script event inside may remove the Mastodont, and counter
    // refers to its data.
    if (counter > TamedAbove && tamer != nullptr) wild::TameMastodont(mastodont, *tamer);
}

void WildTigerTick(tclovek& tiger) {
    if (!wild::IsScanTick(tiger)) return;
    // Comes before the test for player orders, so a tamed tiger is looked after even while it
    // carries out such orders.
    if (tmapobject* master = tiger.tamer.get()) return TamedTigerTick(tiger, *master);
    if (wild::HasPlayerOrders(tiger)) return;
    const CreatureScan scan = ScanForTiger(tiger);
    tmapobject* threat = scan.threat;
    tclovek* tamer = scan.tamer;
    const int32_t g = tiger.aggressivity;

    int32_t state = CreatureState::Calm;
    if (g < scan.score) {
        state = CreatureState::Fleeing;
    } else if (tamer != nullptr && tamer->actionTarget == &tiger && tiger.orders == nullptr) {
        state = CreatureState::DrawnToTamer;
    } else {
        // Aggressivity raises both chances. At 10, v is 610: a remembered attacker is answered in
        // about 61 of 100 cases, while an unprovoked attack on the scan's threat comes in about
        // 1.5 of 100.
        const int32_t v = g * 10 + 510;
        if (core::RandomStream6(40000) >= v) {
            tmapobject* attacker = wild::LastAttacker(tiger);
            if (attacker != nullptr && core::RandomStream6(1000) < v) {
                threat = attacker;
                if (core::RandomStream6(100) < 30) tiger.lastAttackerId = wild::NoAttacker;
                state = CreatureState::Attacking;
            }
        } else if (threat != nullptr && threat->side != tiger.side && As<tbuilding>(threat) == nullptr) {
            state = CreatureState::Attacking;
        }
    }

    int32_t& counter = tiger.tamingCounter();
    switch (state) {
        case CreatureState::Calm:
            wild::ChangeCounter(counter, -400);
            if (core::RandomStream6(1000) < 30) {
                tiger.lastAttackerId = wild::NoAttacker;
                wild::ClearSelfGivenOrders(tiger);
            }
            break;
        case CreatureState::Fleeing:
            wild::ChangeCounter(counter, -400);
            wild::ClearSelfGivenOrders(tiger);
            if (tiger.orders == nullptr) AddMoveOrder(tiger, FleeVector(tiger), true);
            break;
        case CreatureState::DrawnToTamer:
            TurnToFace(tiger, *tamer, wild::TigerTurnTicks);
            // Aggressivity is at least the score in this state, so the change is never negative:
            // 50 against -40 gives 90 * 1500 / 100 = 1350.
            wild::ChangeCounter(counter, (int64_t{g} - scan.score) * 1500 / 100);
            break;
        default:
            wild::ChangeCounter(counter, -400);
            wild::ClearSelfGivenOrders(tiger);
            if (tiger.orders == nullptr) AddAttackOrder(tiger, threat, false);
            break;
    }
    // Nothing may touch the tiger or counter after this call, as the event raised in it may remove
    // the tiger.
    if (counter > TamedAbove && tamer != nullptr) wild::TameTiger(tiger, *tamer);
}

void TamedTigerTick(tclovek& tiger, tmapobject& master) {
    const int32_t a = ObjectDistance(tiger, master);
    const bool attacking = HeadOrderIs(tiger, 'A');
    // Calls off a chase that leads too far from the master: beyond 12 hexes in any case, and
    // beyond 7 when the master has no orders himself.
    if ((a > 12 && attacking) || (a > 7 && attacking && master.orders == nullptr)) {
        ClearOrders(&tiger);
        FollowMaster(tiger, master);
    } else if (a == 1 && tiger.orders != nullptr && !tiger.planFlag && tiger.orders->letter == 'M' &&
               tiger.orders->target == &master) {
        FinishHeadOrder(tiger, false);
    }
    if (tiger.postX != -1) wild::PostToMaster(tiger, master);

    const OrderNode* head = master.orders;
    // The target of the master's attack order comes first; without one, what he is firing at takes
    // its place.
    tmapobject* target = head != nullptr && head->letter == 'A' ? head->target.get() : nullptr;
    if (target == nullptr) target = master.fireTarget.get();
    if (target != nullptr) {
        // The tiger's own order is dropped and given anew on each scan, so it changes over when
        // the master picks another target. An order with planFlag stays, and then no attack is
        // added.
        wild::ClearSelfGivenOrders(tiger);
        if (tiger.orders == nullptr) AddAttackOrder(tiger, target, true);
        return;
    }
    if (tmapobject* attacker = wild::LastAttacker(master)) {
        if (attacker->side != master.side) {
            if (tiger.orders != nullptr && tiger.orders->letter != 'A') FinishHeadOrder(tiger, false);
            if (tiger.orders == nullptr) AddAttackOrder(tiger, attacker, false);
        }
        // The attacker is forgotten whether or not the tiger went for him, so one hit on the
        // master calls the tiger only once.
        master.lastAttackerId = wild::NoAttacker;
        return;
    }
    // The tiger defends itself only when it is idle and the master has neither a target nor a
    // remembered attacker.
    if (tiger.orders != nullptr) return;
    if (tmapobject* attacker = wild::LastAttacker(tiger)) {
        if (attacker->side != master.side) AddAttackOrder(tiger, attacker, false);
        tiger.lastAttackerId = wild::NoAttacker;
    }
}

void WildBirdTick(tclovek& bird) {
    if (!wild::IsScanTick(bird)) return;
    const CreatureScan scan = ScanForBird(bird);
    if (bird.aggressivity < scan.score) {
        // An attacked bird always wants to flee; otherwise boldness raises the chance:
        // aggressivity 20 gives 710 in 3000, about 24 of 100. Orders with planFlag still hold it
        // back.
        const bool flees = core::RandomStream6(3000) < bird.aggressivity * 10 + 510 || bird.lastAttackerId > 0;
        if (flees && !wild::HasPlayerOrders(bird)) {
            ClearOrders(&bird);
            AddMoveOrder(bird, FleeVector(bird), true);
        }
    } else if (core::RandomStream6(1000) < 30 && bird.orders != nullptr && !bird.planFlag) {
        ClearOrders(&bird);
        bird.lastAttackerId = wild::NoAttacker;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The tamer's choice

tmapobject* FindTameTarget(tmapobject& tamerObject, tmapobject* preferred) {
    // The tamer's class decides the prey: a scientist gets apemen of side 0, a desert warrior gets
    // Mastodonts and masterless tigers that are not on his side. Anyone else gets null, as does a
    // search without a match.
    const tclovek* tamer = As<tclovek>(&tamerObject);
    if (tamer == nullptr) return nullptr;
    const bool scientist = tamer->humanClass == HumanClass::Scientist;
    if (!scientist && tamer->humanClass != HumanClass::DesertWarrior) return nullptr;
    // The same measure as in CollectNearby, with sight capped at 9 hexes: a sight of 12 still
    // gives 86 * 9 + 43 = 817. Here a length equal to the reach is still inside.
    const int32_t reach = 86 * std::min(tamer->sight, 9) + 43;
    tmapobject* best = nullptr;
    int32_t bestLength = 0;
    for (tmapobject& o : TableObjects()) {
        if (!o.placed || &o == tamer) continue;
        bool candidate = false;
        if (scientist) {
            candidate = HumanClassType(&o) == ClassType::Apeman && o.side == 0;
        } else if (o.side != tamer->side) {
            const tclovek* tiger = As<tclovek>(&o);
            candidate = IsMastodon(&o) || (IsTiger(tiger) && tiger->tamer.get() == nullptr);
        }
        if (!candidate) continue;
        const int32_t length = HexDeltaLength(o.x - tamer->x, o.y - tamer->y);
        // Only a strictly nearer candidate replaces the best one, so of two at the same length the
        // earlier in the table stays.
        if (length > reach || (best != nullptr && length >= bestLength)) continue;
        best = &o;
        bestLength = length;
        if (&o == preferred) return best;
    }
    return best;
}

}  // namespace sim
