#include "simulation/order_execution.h"

#include "core/random_streams.h"
#include "simulation/auto_choice.h"
#include "simulation/delayed_events.h"
#include "simulation/idle_behaviour.h"
#include "simulation/immediate_orders.h"
#include "simulation/make_way_asks.h"
#include "simulation/orders_in_buildings.h"
#include "simulation/path_search.h"
#include "simulation/sim_hooks.h"
#include "simulation/step_activity.h"
#include "simulation/target_actions.h"
#include "simulation/world_tick.h"
#include "world/action_rules.h"
#include "world/activity_codes.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/make_way_requests.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t PathLimit = 32000;
constexpr int32_t MakeWayLimit = 250;
// Ticks of failed searches after which an order that cannot be reached is given up.
constexpr int32_t UnreachableTicks = 140;
constexpr int32_t UnreachableEvent = 16;
constexpr int32_t UnreachableText = 457;
constexpr int32_t UnreachableTextMs = 3000;
constexpr int32_t AutoWaitTicks = 35;
constexpr int32_t TakeOffTicks = 20;
constexpr uint8_t HoverMovement = 7;
constexpr uint8_t NoAutoShotKind = 23;
// The action type of entering a building, for the rewrite of '}'.
constexpr int32_t EnterBuildingAction = 50;
constexpr uint8_t StraightAhead = 2;
constexpr uint8_t LetterUnpackVehicle = '\\';
constexpr uint8_t LetterLeaveBuildings = 131;
constexpr uint8_t LetterBoardVehicleInside = 130;
constexpr int32_t NationArabian = 2;
constexpr int32_t MaxNumbered = 2000;

bool InBuilding(const tmapobject& object) {
    const tclovek* human = As<tclovek>(&object);
    return human != nullptr && As<tbuilding>(human->container.get()) != nullptr;
}

int32_t TeamOf(const tmapobject& object) {
    return SideTeam[object.side < SideCount ? object.side : 0];
}

// The object's side and its team-mates see the hex (its vision counter of their team is 1 or more).
bool TeamSeesHex(const tmapobject& object, int32_t x, int32_t y) {
    const int32_t team = TeamOf(object);
    if (team < 0 || team >= SideCount || !IsHexOnMap(x, y)) return false;
    return MapCell(x, y).vision[static_cast<size_t>(team)] >= 1;
}

// The object's team sees the other object.
bool TeamSees(const tmapobject& object, const tmapobject& other) {
    const int32_t team = TeamOf(object);
    return team >= 0 && team < SideCount && other.seenBy[team] > 0;
}

// A vehicle's weapon or a building's turret weapon is one of those that do not fight.
bool HasNonCombatWeapon(const tmapobject& object) {
    if (const tvehicle* vehicle = As<tvehicle>(&object)) return IsNonCombatWeapon(vehicle->weapon);
    if (const tbuilding* building = As<tbuilding>(&object)) return IsNonCombatWeapon(building->turretWeapon);
    return false;
}

bool IsHumanOfClass(const tmapobject& object, int32_t a, int32_t b = -1) {
    const int32_t c = HumanClassOf(&object);
    return As<tclovek>(&object) != nullptr && (c == a || c == b);
}

bool HexAttackShotKind(uint8_t kind) {
    switch (kind) {
        case 4:
        case 6:
        case 7:
        case 12:
        case 19:
        case 23: return true;
        default: return false;
    }
}

// '4': a wait of param1 ticks from the first test (param2 notes its tick), or, with 0, until another order follows.
bool TimerApplies(OrderNode& o) {
    if (o.param1 == 0) return o.next == nullptr;
    if (o.param2 == 0) {
        o.param2 = CurrentTick;
        return true;
    }
    return int64_t{CurrentTick} < int64_t{o.param1} + o.param2;
}

// '>': the request the object obeys is still wanted by its owner; one that is not is dropped.
bool ServesLiveRequest(tmapobject& object) {
    tmakeway* request = object.serveFor.get();
    if (request == nullptr) return false;
    const tmapobject* owner = request->owner.get();
    if (owner != nullptr && (owner->orders != nullptr || owner->activity == actDeliverVehicle)) return true;
    DropMakeWayRequest(object);
    return false;
}

// 's': a crate to collect at the order's hex, as far as the side can tell. param2 notes that the object came
// within a hex of it; once it did and the crate is gone, a collector with more orders goes on only while it carries
// something.
bool CrateOrderApplies(tmapobject& object, OrderNode& order) {
    if (As<tbuilding>(&object) != nullptr) return false;
    bool applies = true;
    if (TeamSeesHex(object, order.x, order.y) && As<tcrate>(OccupantAt(order.x, order.y)) == nullptr) {
        order.param1 = 0;
        if (order.next != nullptr && order.param2 == 1) applies = IsCarrying(&object, false);
    }
    if (HexDistance(object.x, object.y, order.x, order.y) <= 1) order.param2 = 1;
    return applies;
}

// '[': a human inside a busy workshop or factory (a mechanic) or lab (a scientist).
bool WorkInsideApplies(const tmapobject& object) {
    const tclovek* human = As<tclovek>(&object);
    const tbuilding* building = human != nullptr ? As<tbuilding>(human->container.get()) : nullptr;
    if (building == nullptr || (building->activity == actIdle && building->orders == nullptr)) return false;
    const int32_t kind = ObjectBuildingKind(building);
    if ((kind == BuildingKind::Workshop || kind == BuildingKind::Factory) && human->humanClass == HumanClass::Mechanic)
        return true;
    return (kind == BuildingKind::Lab || kind == BuildingKind::LabHalf || kind == BuildingKind::LabFull) &&
           human->humanClass == HumanClass::Scientist;
}

// Kept on the grid while it is not planning: a numbered, placed object that is no human inside a container.
bool StandsOnGrid(const tmapobject& object) {
    if (object.id < 1 || object.id > MaxNumbered || !object.placed) return false;
    const tclovek* human = As<tclovek>(&object);
    return human == nullptr || human->container.get() == nullptr;
}

// The path search found no way: script event 16 (unless `raise` is clear), and for an order of a player or a script
// message 457 for the side and the exclamation.
void ReportUnreachable(tmapobject& object, bool raise) {
    if (raise) RaiseScriptEvent(UnreachableEvent, {object.id});
    if (!object.planFlag) return;
    PostSideMessageId(object.side, UnreachableText, UnreachableTextMs, false);
    CurrentWorldHooks().SayExclamation(8, &object, 0, 0, 0);
}

// ---- Step 5: the rewrites of the first order. False when the rewrite ended the call.

void UnpackVehicleOrder(tmapobject& object) {
    tclovek* human = As<tclovek>(&object);
    tvehicle* vehicle = human != nullptr ? As<tvehicle>(human->container.get()) : nullptr;
    if (human == nullptr) {
        vehicle = As<tvehicle>(&object);
        if (vehicle != nullptr && vehicle->driver.get() == nullptr) vehicle = nullptr;
    }
    FinishHeadOrder(object, false);
    if (vehicle == nullptr || (vehicle->orders != nullptr && vehicle->orders->letter == LetterUnpackVehicle)) return;
    // Pushed in front one by one, so that the queue runs: out (U), the automatic choice (/), back in (E).
    OrderNode* back = PushOrder(object, object.planFlag);
    back->letter = 'E';
    back->target = vehicle;
    PushOrder(object, object.planFlag)->letter = '/';
    PushOrder(object, object.planFlag)->letter = 'U';
}

void LeaveBuildings(tmapobject& object) {
    FinishHeadOrder(object, false);
    if (auto* building = As<tbuilding>(&object)) {
        for (int32_t i = 1; i <= building->occupantCount && i <= MaxOccupants; ++i) {
            tclovek* occupant = building->occupants[i].get();
            if (occupant != nullptr) PushOrder(*occupant, occupant->planFlag)->letter = 'u';
        }
    } else if (InBuilding(object)) {
        PushOrder(object, object.planFlag)->letter = 'u';
    }
}

bool RewriteHeadOrder(tmapobject& object) {
    OrderNode& order = *object.orders;
    switch (order.letter) {
        case 's':
            for (const OrderNode* n = order.next; n != nullptr; n = n->next) {
                if (n->letter == '5' || n->letter == 'm' || n->letter == 'v') {
                    order.letter = 'C';
                    break;
                }
            }
            return true;
        case '6': {
            tmapobject* seen = OccupantAt(order.x, order.y);
            if (seen != nullptr && TeamSees(object, *seen) && seen->kind == order.param1) {
                object.plan = 0;
                order.letter = 'A';
                order.target = seen;
            }
            return true;
        }
        case '}': {
            tmapobject* seen = OccupantAt(order.x, order.y);
            if (seen != nullptr && TeamSees(object, *seen)) {
                order.letter = CanDoActionAt(&object, seen, EnterBuildingAction, false, true) ? 'e' : 'A';
                order.target = seen;
            }
            return true;
        }
        case '<':
            if (auto* building = As<tbuilding>(&object)) {
                if (order.target != nullptr && order.param1 != 0) {
                    building->transport = order.target;
                    building->buildingMaterial = static_cast<uint8_t>(order.param1);
                } else {
                    building->transport = nullptr;
                }
                FinishHeadOrder(object, false);
                return false;
            }
            return true;
        case LetterUnpackVehicle: UnpackVehicleOrder(object); return false;
        case '{':
            object.postX = object.x;
            object.postY = object.y;
            return true;
        case LetterLeaveBuildings: LeaveBuildings(object); return false;
        default: return true;
    }
}

// ---- Step 9: planning

enum class Planned : uint8_t {
    Act,       // go on with the actions at the target
    NextStep,  // go straight to the start of the next step
    Done,      // the call ends (the object goes back on the grid)
};

Planned PlanAutomatic(tmapobject& object) {
    if (object.orders->letter == 'a') object.orders->letter = '^';
    object.plan = FindAutoTargetPath(object, MicroLogicParams.maxJob);
    const char chosen = AutoChoiceLetter;
    if (object.plan > 0 && chosen == '{') object.orders->letter = '{';
    if (object.plan == -1 && object.orders->letter == '/') {
        FinishHeadOrder(object, false);
        object.activity = actWait;
        object.activityValue1 = AutoWaitTicks;
        object.activityValue2 = 1;
        object.activityFlag = true;
        return Planned::NextStep;
    }
    if (chosen == '{' && IsNearOwnEmptyVehicle(&object)) {
        OrderNode& order = *object.orders;
        order.letter = 'E';
        order.target = ObjectAt(object.postY);
        order.x = 0;
        order.y = 0;
        return Planned::NextStep;
    }
    if (chosen != ' ' && AutoChoiceObject != nullptr && IsHiding(&object)) object.plan = -1;
    if (object.plan == 0) {
        const uint8_t letter = object.orders->letter;
        if (letter == '^' && object.planFlag) {
            if (chosen == ' ') object.orders->letter = 'a';
        } else if (letter != '/') {
            FinishHeadOrder(object, false);
        }
        KindOrderAction(object);
        if (object.orders == nullptr || object.activity != actIdle ||
            (object.orders->letter == '^' && object.planFlag)) {
            return Planned::Done;
        }
    } else if (object.plan == -1) {
        if (object.orders->letter == '~') {
            FinishHeadOrder(object, false);
            object.plan = 0;
            ++object.autoFailCount;
            return Planned::Done;
        }
        object.orders->letter = 'a';
    } else {
        object.homesickCount = 0;
        object.autoFailCount = 0;
        MakeWayAlongPlan(object);
    }
    return Planned::Act;
}

Planned PlanMoves(tmapobject& object, int32_t& searched) {
    const uint8_t first = object.orders->letter;
    if ((first == '/' || first == '^' || first == 'a' || first == '~') && object.shotKind != NoAutoShotKind) {
        const Planned planned = PlanAutomatic(object);
        if (planned != Planned::Act) return planned;
    }
    if (object.orders == nullptr) return Planned::Act;
    const uint8_t letter = object.orders->letter;
    if (letter == '{' || letter == '/' || letter == '^' || letter == '~') return Planned::Act;
    if (letter == '>') {
        if (object.serveFor.get() == nullptr) {
            FinishHeadOrder(object, false);
            DropMakeWayRequest(object);
            return Planned::Done;
        }
        object.plan = FindMakeWayPath(object, MakeWayLimit);
        if (object.plan < 1) {
            object.plan = 0;
        } else {
            MakeWayAlongPlan(object);
        }
        return Planned::Act;
    }
    object.plan = FindPath(object, PathLimit);
    searched = object.plan;
    if (object.plan > 0 || (object.plan == 0 && letter != 'P')) object.expireStopsAttack = 0;
    if (object.plan > 0) MakeWayAlongPlan(object);
    if (object.plan == -1) {
        if (object.expireStopsAttack == 0) object.expireStopsAttack = CurrentTick;
        if (letter != 's') ReportUnreachable(object, true);
        if (int64_t{CurrentTick} - object.expireStopsAttack > UnreachableTicks) {
            if (object.taskHandle > 0) CurrentSimHooks().McOnOrderDropped(object);
            FinishHeadOrder(object, false);
            if (letter == 'P' && object.orders != nullptr && object.orders->letter == 's') {
                FinishHeadOrder(object, false);
            }
            object.expireStopsAttack = 0;
            ReportUnreachable(object, false);
        }
        object.plan = 0;
    }
    if (auto* human = As<tclovek>(&object)) SayMovingExclamation(*human);
    return Planned::Act;
}

// A move to a hex whose search found no path this tick has not arrived: like 'P' it is searched again on the next
// ticks and given up only once more than UnreachableTicks have passed since its first failure (PlanMoves), so a way
// blocked for a moment does not end the order.
bool RetriesItsMove(const tmapobject& object, const OrderNode* searchedOrder, int32_t searched) {
    const OrderNode& order = *object.orders;
    return searched == -1 && &order == searchedOrder && order.letter == 'M' && order.target.get() == nullptr;
}

// ---- Step 12: the next move of the plan

void StartNextMove(tmapobject& object) {
    auto* vehicle = As<tvehicle>(&object);
    if (vehicle != nullptr && vehicle->movementType == HoverMovement && vehicle->animState3 == 0) {
        object.activity = actTakeOff;
        object.activityValue1 = TakeOffTicks;
        object.activityValue2 = 0;
        object.activityFlag = true;
        return;
    }
    object.homesickCount = 0;
    const int32_t move = object.plan % 16;
    object.activity = static_cast<uint32_t>(move);
    object.plan /= 16;
    BeginStepActivity(object);
    auto* leaper = As<tclovek>(&object);
    if (leaper == nullptr || (!IsTiger(leaper) && !IsClass21Creature(leaper))) return;
    if (leaper->leapState == 2) leaper->leapState = 0;
    if (leaper->leapState == 0) {
        // Two moves the same way: the first straight ahead, the next straight ahead again.
        if (object.activity == StraightAhead && object.plan % 16 == move) {
            leaper->leapState = 1;
            object.activityValue1 /= 2;
        }
    } else if (leaper->leapState == 1) {
        leaper->leapState = 2;
        object.activityValue1 /= 2;
    }
}

}  // namespace

bool IsImmediateLetter(uint8_t letter) {
    switch (letter) {
        case '*':
        case '-':
        case '2':
        case '3':
        case '7':
        case '8':
        case '9':
        case ';':
        case 'D':
        case 'F':
        case 'H':
        case 'I':
        case 'K':
        case 'R':
        case 'S':
        case 'U':
        case 'W':
        case 'Z':
        case ']':
        case '_':
        case 'b':
        case 'c':
        case 'd':
        case 'i':
        case 'j':
        case 'm':
        case 'u':
        case 'w':
        case 'x':
        case 'y':
        case 'z': return true;
        default: return false;
    }
}

bool IsMovingLetter(uint8_t letter) {
    switch (letter) {
        case '%':
        case '&':
        case '+':
        case ',':
        case '/':
        case '5':
        case '6':
        case '<':
        case '>':
        case 'A':
        case 'B':
        case 'C':
        case 'E':
        case 'G':
        case 'L':
        case 'M':
        case 'N':
        case 'O':
        case 'P':
        case 'Q':
        case 'T':
        case 'V':
        case 'X':
        case 'Y':
        case '^':
        case 'a':
        case 'e':
        case 'f':
        case 'g':
        case 'h':
        case 'k':
        case 'l':
        case 'n':
        case 'o':
        case 'p':
        case 'q':
        case 'r':
        case 's':
        case 't':
        case 'v':
        case '{':
        case '|':
        case '}':
        case '~': return true;
        default: return false;
    }
}

bool OrderIsApplicable(tmapobject& object) {
    OrderNode* order = object.orders;
    if (order == nullptr) return true;
    const tclovek* human = As<tclovek>(&object);
    const tvehicle* vehicle = As<tvehicle>(&object);
    const bool building = As<tbuilding>(&object) != nullptr;
    const tmapobject* target = order->target.get();
    const int32_t kind = ObjectBuildingKind(&object);
    switch (order->letter) {
        case '!':
        case 'u': return InBuilding(object);
        case '%':
        case '&': return IsHumanOfClass(object, HumanClass::Bazooker);
        case '2':
        case '3':
            return building &&
                   (kind == BuildingKind::Breastwork || kind == BuildingKind::Bunker || kind == BuildingKind::Turret);
        case '4': return TimerApplies(*order);
        case '6':
        case '}': return !TeamSeesHex(object, order->x, order->y) || OccupantAt(order->x, order->y) != nullptr;
        case '7':
        case '8':
            return kind == BuildingKind::ControlTower || (vehicle != nullptr && vehicle->weapon == ControlTowerWeapon);
        case '9': return building;
        case '<': {
            const bool carrier = human != nullptr || vehicle != nullptr || IsDepotKind(&object);
            return carrier && IsDepotKind(target);
        }
        case '>': return ServesLiveRequest(object);
        case 'A': return !HasNonCombatWeapon(object);
        case 'B': return IsBuilderUnit(&object);
        case 'C':
        case 'N': return CanCarryCargo(&object);
        case 'D':
        case 'd': return vehicle != nullptr && vehicle->control == VehicleControl::Remote;
        case 'G': return IsArabianScientist(&object);
        case 'I': return IsCamouflaged(&object);
        case 'K': return vehicle != nullptr && vehicle->nation == NationArabian;
        case 'L': return IsRussianScientist(&object);
        case 'M': return !building && !(human != nullptr && target != nullptr && human->container.get() == target);
        case 'O': return true;
        case 'Q': return IsMachineVehicle(&object);
        case 'T': return CanTame(&object, nullptr);
        case 'W':
        case '_':
        case 'x':
        case 'y':
        case 'b':
        case 'i':
        case 'j': return building;
        case 'Y': return IsHumanOfClass(object, HumanClass::Engineer, HumanClass::ApemanEngineer);
        case 'Z':
        case 'z': return IsHumanOfClass(object, HumanClass::DesertWarrior);
        case '[': return WorkInsideApplies(object);
        case ']': return building && As<tbuilding>(target) != nullptr;
        case '^':
        case '~': return order->next == nullptr || order->next->repeat;
        case 'c':
        case 'w': return IsOperationalSoldier(&object);
        case 'g': return IsArabianEngineerTrained(&object);
        case 'h':
        case 'o': return CanWorkOnBuilding(&object, target);
        case 'k': return IsScientistWithTech(&object) && target != nullptr && target->side != object.side;
        case 'l': return IsWorkingScientist(&object);
        case 'm': return IsCarrying(&object, false);
        case 'n': return IsHumanOfClass(object, HumanClass::Sniper);
        case 'r': return IsWorkingMechanic(&object);
        case 's': return CrateOrderApplies(object, *order);
        case '{': return order->next == nullptr && object.plan != 0;
        case '|': return !HasNonCombatWeapon(object) && HexAttackShotKind(object.shotKind);
        case LetterBoardVehicleInside: return human != nullptr && As<tvehicle>(target) != nullptr;
        case LetterLeaveBuildings: return human != nullptr;
        default: return !building;
    }
}

void SayMovingExclamation(tclovek& human) {
    if (human.plan <= 0) return;
    if (core::DrawRandomStream(core::RandomStreamOf::OrderExecution, 100) > 4) return;
    const uint8_t letter = human.orders != nullptr ? human.orders->letter : ' ';
    int32_t kind = 0;
    if (letter == 'C' || letter == 'M' || letter == 'a') {
        kind = 1;
    } else if (letter == 'A') {
        const int32_t best = PathSearch().bestScore;
        if (best < 200) {
            kind = 2;
        } else {
            kind = core::DrawRandomStream(core::RandomStreamOf::OrderExecution, 500) < best - 200 ? 1 : 2;
        }
    }
    if (!human.planFlag || kind == 0) return;
    if (kind == 1) {
        CurrentWorldHooks().SayExclamation(1, &human, 2, 0, 'M');
    } else {
        CurrentWorldHooks().SayExclamation(4, &human, 0, 0, 0);
    }
}

void ExecuteHeadOrder(tmapobject& object) {
    // 1: orders the object can no longer carry out are dropped; a repeating one ends the call.
    while (object.orders != nullptr && !OrderIsApplicable(object)) {
        object.plan = 0;
        object.expireStopsAttack = 0;
        if (object.orders->repeat) {
            FinishHeadOrder(object, true);
            return;
        }
        FinishHeadOrder(object, false);
    }
    // 2, 3, 4
    if (InBuilding(object)) {
        ExecuteOrderInBuilding(*As<tclovek>(&object));
        return;
    }
    IdleBehaviour(object);
    if (object.orders == nullptr || object.activity != actIdle) {
        object.expireStopsAttack = 0;
        return;
    }
    // 5, 6
    if (!RewriteHeadOrder(object)) return;
    const uint8_t letter = object.orders->letter;
    if (IsImmediateLetter(letter)) {
        ExecuteImmediateOrder(object);
        return;
    }
    if (!IsMovingLetter(letter) || As<tbuilding>(&object) != nullptr) return;
    // 7: without a plan the object searches only while the budget lasts; else it tries again next tick, and the
    // next pass starts with the first object that had to wait.
    if (object.plan == 0 && PathSearchBudget < 0) {
        if (WorldPassResume == 0) WorldPassResume = object.id;
        object.activity = actWait;
        object.activityValue1 = 1;
        object.activityValue2 = 0;
        return;
    }
    // 8: off the grid while it plans, so that its own body is no obstacle. Only what stands on the grid is taken
    // off it: the grid of a human inside a container holds the container.
    const bool tookOff = StandsOnGrid(object);
    if (tookOff) RemoveObjectFromMap(object, false);
    const auto putBack = [&] {
        if (tookOff && StandsOnGrid(object)) PlaceObjectOnMap(object, false);
    };
    // 9, 10, 11
    int32_t searched = object.plan;
    const OrderNode* searchedOrder = object.orders;
    Planned planned = Planned::Act;
    if (object.plan == 0) planned = PlanMoves(object, searched);
    if (planned == Planned::Done) {
        putBack();
        return;
    }
    if (planned == Planned::Act) {
        const bool taken = RunApproachActions(object, searched);
        if (!taken && object.plan == 0 && object.orders != nullptr && object.orders->letter != 'P' &&
            !RetriesItsMove(object, searchedOrder, searched)) {
            RunArrivalActions(object, searched);
        }
    }
    // 12: a plan of no path is never kept (the waits that skip the actions can leave one), nor the plan of a human
    // the actions took into a vehicle or building: it walks no further from inside.
    if (object.plan == -1 || (tookOff && !StandsOnGrid(object))) object.plan = 0;
    if (object.activity == actIdle && object.plan > 0) StartNextMove(object);
    // 13
    putBack();
}

}  // namespace sim
