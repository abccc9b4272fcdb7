/*
 * Runs a unit that has nothing pressing to do: it takes automatic actions, obeys make-way
 * requests, heads back to its post and plays small idle moves. IdleBehaviour tries these in a
 * fixed order and can return early once a step has given the unit something to do. Homesickness
 * keeps its counter on the unit between calls. Wandering and turning are drawn from a shared
 * random stream, where an added draw shifts the later ones. FleeFromEnemies stands apart from
 * these steps and picks a direction by the foes nearby.
 */
#include "simulation/idle_behaviour.h"

#include <algorithm>

#include "core/random_streams.h"
#include "simulation/animal_idle.h"
#include "simulation/auto_actions.h"
#include "simulation/step_activity.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/object_finders.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"

namespace sim {

using namespace world;

// The helpers of the idle steps. A named namespace: the sources of the library are compiled in batches, so their
// file-local names must not meet.
namespace idle {

constexpr int32_t FleeingClass = 13;
constexpr int32_t FleeRings = 10;
// The random start of a score, 0 to 2999, can outweigh a small difference between directions, as
// one hex of distance to one foe counts 1000.
constexpr int32_t FleeStartDraw = 3000;
// Foes are looked for up to 10 rings out, so they are at most 11 hexes from a neighbour hex, and
// 11000 - 1000 x 11 is 0: a foe adds to a score or leaves it, but does not lower it.
constexpr int32_t FoeWeight = 11000;
constexpr int32_t FoeWeightPerHex = 1000;
constexpr int32_t HoldingPostReach = 2;
// Spreads the idle animations over the ticks by unit id: id 7 has remainder 3, so it gets its turn
// on ticks 3, 7, 11 and so on.
constexpr int32_t AnimationEvery = 4;
constexpr int32_t HoverRestLimit = 250;
constexpr int32_t LandingTicks = 20;
constexpr int32_t WanderChance = 20;
constexpr int32_t TurnChance = 20;
constexpr int32_t WanderLives = 500;
constexpr int32_t HumanTurnTicks = 3;
constexpr int32_t MakeWayAwayHexes = 4;
// The wander weights by the distance from the post after the step.
constexpr std::array<int32_t, 8> WanderWeight{128, 64, 32, 16, 8, 4, 2, 1};

bool InContainer(const tmapobject& unit) {
    const tclovek* human = As<tclovek>(&unit);
    return human != nullptr && human->container.get() != nullptr;
}

uint8_t HeadLetter(const tmapobject& unit) {
    return unit.orders != nullptr ? unit.orders->letter : 0;
}

// Step 2: whether the head order lets the unit obey a make-way request.
bool MayMakeWay(const tmapobject& unit) {
    if (unit.orders == nullptr) return true;
    const uint8_t letter = unit.orders->letter;
    if (letter == '4') return true;
    if (letter != 'Q') return false;
    const tmapobject* target = unit.orders->target.get();
    // A 'Q' order refuses the request just while the unit stands exactly 4 hexes from a target
    // that is not delivering a vehicle; at 3 or 5 hexes it obeys.
    return target == nullptr || ObjectDistance(unit, *target) != MakeWayAwayHexes ||
           target->activity == actDeliverVehicle;
}

// The unit standing on the post hex holds it when it keeps a hex post of its own within 2 hexes of it.
bool PostHeldByOther(const tmapobject& unit) {
    if (!IsHexOnMap(unit.postX, unit.postY)) return false;
    const tmapobject* occupant = MapCell(unit.postX, unit.postY).occupant;
    if (occupant == nullptr || occupant == &unit) return false;
    if (occupant->kind != ObjectKind::Human && occupant->kind != ObjectKind::Vehicle) return false;
    // An occupant whose postX is negative keeps an object and not a hex as its post, so it does
    // not count as holding this one.
    return occupant->unitMode && occupant->postX >= 0 &&
           HexDistance(occupant->postX, occupant->postY, unit.postX, unit.postY) <= HoldingPostReach;
}

}  // namespace idle

void IdleBehaviour(tmapobject& unit) {
    // 1
    if (unit.orders == nullptr) {
        AutoActions(unit);
        if (unit.orders != nullptr || unit.activity != actIdle) return;
    }
    // 2
    if (idle::MayMakeWay(unit) && unit.serveFor.get() != nullptr && !idle::InContainer(unit)) {
        // The new head letter '>' makes MayMakeWay answer no, so the same request does not push a
        // second order on the next call.
        PushOrder(unit, false)->letter = '>';
        return;
    }
    // 3
    if (idle::HeadLetter(unit) == '4') {
        AutoActions(unit);
        // The '4' order itself is enough to return here, so while it lasts the unit gets no
        // homesickness and no idle animation.
        if (unit.orders != nullptr || unit.activity != actIdle) return;
    }
    // 4
    if (idle::HeadLetter(unit) == '>') {
        const tmakeway* request = unit.serveFor.get();
        // The request outlived the unit that asked for it, so there is nobody left to make way
        // for.
        if (request != nullptr && request->owner.get() == nullptr) {
            DropMakeWayRequest(unit);
            FinishHeadOrder(unit, false);
            unit.plan = 0;
        }
    }
    // 5
    if (unit.orders != nullptr && unit.orders->target.get() == &unit) {
        FinishHeadOrder(unit, false);
        unit.plan = 0;
    }
    // 6
    Homesickness(unit);
    if (unit.orders != nullptr) return;
    // 7
    if (CurrentTick % idle::AnimationEvery != unit.id % idle::AnimationEvery) return;
    if (auto* human = As<tclovek>(&unit)) {
        if (human->container.get() == nullptr) IdleAnimation(*human);
    } else if (auto* vehicle = As<tvehicle>(&unit)) {
        if (vehicle->vehicleType == VehicleType::Mastodont) {
            MastodontIdle(*vehicle);
        } else if (vehicle->movementType == MovementType::Hover && vehicle->animState3 > idle::HoverRestLimit) {
            vehicle->activity = actLand;
            vehicle->activityValue1 = idle::LandingTicks;
            vehicle->activityValue2 = 0;
            vehicle->activityFlag = true;
        }
    }
}

void Homesickness(tmapobject& unit) {
    if (!unit.unitMode || (unit.orders != nullptr && unit.planFlag) || unit.activity >= actWait) return;
    const int32_t delay = MicroLogicParams.homeDelay;
    // A negative postX means that the post is an object and postY holds its number, not a row.
    if (unit.postX < 0) {
        tmapobject* post = ObjectAt(unit.postY);
        // Just a human outside a container returns to an object post, and then just while that
        // object is on the map.
        if (post == nullptr || !post->placed || As<tclovek>(&unit) == nullptr || idle::InContainer(unit)) {
            unit.homesickCount = 0;
            return;
        }
        // The order comes on the call after the delay is used up: with a delay of 100, the first
        // 100 calls wait and the 101st acts.
        if (++unit.homesickCount <= delay) return;
        unit.homesickCount = 0;
        OrderNode* order = SetOrder(unit, false);
        // The letter settles where the walker's search ends: 'E' at the corners of a vehicle, 'e'
        // at the entrances of a building, 'M' next to another object.
        order->letter = post->kind == ObjectKind::Vehicle ? 'E' : post->kind == ObjectKind::Building ? 'e' : 'M';
        order->target = ObjectRef(post);
        return;
    }
    if (HexDistance(unit.x, unit.y, unit.postX, unit.postY) <= MicroLogicParams.homeDistance) {
        unit.homesickCount = 0;
        return;
    }
    if (++unit.homesickCount <= delay) return;
    if (idle::PostHeldByOther(unit)) {
        // Halving makes the unit try again sooner than a full wait: with a delay of 100 the count
        // falls from 101 to 50, and the next try comes 51 calls later.
        unit.homesickCount /= 2;
        return;
    }
    unit.homesickCount = 0;
    OrderNode* order = SetOrder(unit, false);
    order->letter = 'a';
    order->x = unit.postX;
    order->y = unit.postY;
}

void IdleAnimation(tclovek& human) {
    if (human.crawl || CheckTendedBy(&human)) return;
    switch (human.humanClass) {
        case 12: ApemanIdle(human); return;
        case 14: TigerIdle(human, 20, false); return;
        case 18: PhororhacosIdle(human); return;
        case 19: FrogIdle(human); return;
        case 20: FishIdle(human); return;
        case 21: CreatureIdle(human, 10, false); return;
        default: break;
    }
    // The chance is 20 in 1000 a call. A human that fails the first two tests makes no wander draw
    // and goes straight to the turn draw.
    if (human.unitMode && human.lives > idle::WanderLives && core::RandomStream6(1000) < idle::WanderChance) {
        HumanWander(human);
    } else if (core::RandomStream6(1000) < idle::TurnChance) {
        human.activity = actTurnLeft + static_cast<uint32_t>(core::RandomStream6(2));
        BeginStepActivity(human);
        // Written after BeginStepActivity so that the 3 ticks stand whatever that call put there.
        human.activityValue1 = idle::HumanTurnTicks;
    }
}

// Weights the six steps by how near the post they end. Two hexes from it in a straight line, the
// steps end at distances 1, 2, 2, 3, 3 and 3 and weigh 64, 32, 32, 16, 16 and 16. A step ending 8
// or more hexes away weighs 0, and a post object that is gone leaves six zeros, on which
// HumanWander stays put.
std::array<int32_t, 6> WanderWeights(const tclovek& human) {
    std::array<int32_t, 6> weights{};
    int32_t postX = human.postX;
    int32_t postY = human.postY;
    if (postX < 0) {
        const tmapobject* post = ObjectAt(postY);
        if (post == nullptr) return weights;
        postX = post->x;
        postY = post->y;
    }
    for (int32_t k = 0; k < 6; ++k) {
        const HexPos n = StepHex({human.x, human.y}, k);
        const int32_t d = HexDistance(n.x, n.y, postX, postY);
        weights[static_cast<size_t>(k)] =
            d < static_cast<int32_t>(idle::WanderWeight.size()) ? idle::WanderWeight[static_cast<size_t>(d)] : 0;
    }
    return weights;
}

void HumanWander(tclovek& human) {
    const std::array<int32_t, 6> weights = WanderWeights(human);
    int32_t total = 0;
    for (int32_t w : weights) total += w;
    if (total <= 0) return;
    const int32_t r = core::RandomStream6(total);
    int32_t k = 0;
    // Walks the running sum until it passes r. With weights 64 and 32 first, r = 70 is not below
    // 64 but is below 96, so k = 1. A direction of weight 0 cannot be drawn, and r below the total
    // keeps k within 5.
    for (int32_t sum = weights[0]; sum <= r; sum += weights[static_cast<size_t>(k)]) ++k;
    human.activity = static_cast<uint32_t>(k + 1);
    BeginStepActivity(human);
    if (human.activity >= actStep && human.activity <= actStepLast) {
        // Makes a stroll half as long again as a normal step, rounded down: 8 becomes 12 and 5
        // becomes 7.
        human.activityValue1 = human.activityValue1 * 3 / 2;
    }
}

void FleeFromEnemies(tclovek& human) {
    if (human.animState2 <= 0) return;
    std::array<int32_t, 6> score{};
    for (int32_t& s : score) s = core::RandomStream6(idle::FleeStartDraw);
    for (int32_t r = 1; r <= idle::FleeRings; ++r) {
        ForEachRingHex(human.x, human.y, r, [&](int32_t hx, int32_t hy) {
            tmapobject* occupant = MapCell(hx, hy).occupant;
            if (occupant == nullptr || occupant == &human) return;
            if (occupant->dying == 0 && occupant->side != human.side) {
                for (int32_t k = 0; k < 6; ++k) {
                    const HexPos n = StepHex({human.x, human.y}, k);
                    // Closeness to a foe raises the score of a direction. A foe that occupies
                    // several hexes is met once for each of them within the rings and weighs more
                    // accordingly.
                    score[static_cast<size_t>(k)] +=
                        idle::FoeWeight - idle::FoeWeightPerHex * HexDistance(hx, hy, n.x, n.y);
                }
            }
            tclovek* other = As<tclovek>(occupant);
            if (other != nullptr && other->humanClass == idle::FleeingClass) {
                // Fright passes on at half strength, 40 giving 20, and so fades from one to the
                // next; the maximum keeps a stronger fright already there.
                other->animState2 = std::max(other->animState2, human.animState2 / 2);
            }
        });
    }
    // The lowest score is the direction with the least foe weight; on a tie the first one wins.
    const auto best = std::min_element(score.begin(), score.end()) - score.begin();
    const bool wasPlaced = human.placed;
    // The human is taken off the map before its activity changes and put back after, and one that
    // was not on the map stays off it.
    if (wasPlaced) RemoveObjectFromMap(human, false);
    human.activity = static_cast<uint32_t>(best + 1);
    BeginStepActivity(human);
    if (wasPlaced) PlaceObjectOnMap(human, false);
}

}  // namespace sim
