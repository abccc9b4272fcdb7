// The humans inside buildings and the change of a human's class.
#include <cstdint>
#include <string>

#include "core/text_table.h"
#include "simulation/activity_starters.h"
#include "simulation/cargo_unloading.h"
#include "simulation/class_change.h"
#include "simulation/idle_behaviour.h"
#include "simulation/immediate_orders.h"
#include "simulation/make_way_asks.h"
#include "simulation/orders_in_buildings.h"
#include "simulation/sim_hooks.h"
#include "simulation/step_activity.h"
#include "simulation/weapon_reach.h"
#include "world/activity_codes.h"
#include "world/containers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_ref.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/power.h"
#include "world/remote_control.h"
#include "world/side_relations.h"
#include "world/side_summary.h"
#include "world/step_costs.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t ArtifactMaterial = 4;
constexpr int32_t RetrainTicks = 100;
constexpr int32_t InsideAimTurnTicks = 3;
constexpr int32_t SpecialistLimitText = 415;  // 416 at the last level
constexpr int32_t LimitHintMs = 10000;
constexpr int32_t SpecialistMessageMs = 5000;
constexpr int32_t SpecialistHintKind = 2;
constexpr int32_t ExclamationCategory = 9;
constexpr int32_t WayBlockedExclamation = 29;
constexpr int32_t LeaveBuildingEvent = 29;
constexpr uint8_t OccupantTaskState = 4;
constexpr uint8_t LetterLinkRemote = 130;

// Retraining into class 5, 8 or 9 counts against the side's specialist limit; the other classes
// are not limited.
bool IsSpecialistClass(int32_t humanClass) {
    return humanClass == 5 || humanClass == 8 || humanClass == 9;
}

// The kinds whose occupants stand guard: they keep their idle behaviour and their values come from the building.
bool IsGarrisonKind(int32_t kind) {
    return kind == BuildingKind::Armoury || kind == BuildingKind::Barracks || kind == BuildingKind::Breastwork ||
           kind == BuildingKind::Fort;
}

void FinishInside(tclovek& human) {
    FinishHeadOrder(human, false);
}

// Puts a new order ahead of the present ones, under the human's current `planFlag`. The last one
// pushed runs first, so callers push in the reverse of the wanted sequence.
void PushFront(tclovek& human, uint8_t letter, tmapobject* target) {
    OrderNode* order = PushOrder(human, human.planFlag);
    order->letter = letter;
    order->target = target;
}

// The sign of `limit` picks the text and its size fills it in: 6 gives text 415 with 6, and -6
// gives text 416 with 6.
void ReportSpecialistLimit(tclovek& human, int32_t limit) {
    const std::u16string text =
        core::FormatText(limit < 0 ? SpecialistLimitText + 1 : SpecialistLimitText, {limit < 0 ? -limit : limit});
    if (IsPlayerSideObject(&human)) CurrentWorldHooks().AddHint(text, LimitHintMs, SpecialistHintKind, human.id, -1);
    PostSideMessage(human.side, text, SpecialistMessageMs, true);
}

// ---- '!'
void ChangeClassInside(tclovek& human, tbuilding* building) {
    if (building == nullptr) return FinishInside(human);
    if (human.cargoMaterial == ArtifactMaterial) {
        // Out and back in: the artefact stays outside, and the order runs again once the human is back.
        PushFront(human, 'e', building);
        // Pushed second so that it runs first: the queue then reads 'u', 'e', '!'.
        PushFront(human, 'u', nullptr);
        return;
    }
    // The class has to be read here, while the '!' order is still at the head; FinishInside ends
    // that order below.
    int32_t humanClass = human.orders->param1;
    if (CanTrainClass(&human, building, humanClass)) {
        const int32_t limit = SpecialistLimit(human.side);
        const int32_t room = limit < 0 ? -limit : limit;
        const bool specialist = IsSpecialistClass(humanClass);
        // A side number outside the summary table leaves this null. A specialist class is then
        // refused, while an ordinary class goes ahead because it does not look at the count.
        int32_t* specialists = human.side < SideCount ? &SideSummary[human.side].specialists : nullptr;
        // With room for 6 and 5 specialists counted, the retraining starts and the count becomes
        // 6; the next human to ask is refused with the message. A human that CanTrainClass turns
        // down gets no message, just the end of its order.
        if (!specialist || (specialists != nullptr && *specialists < room)) {
            human.activity = actRetrain;
            human.activityValue1 = RetrainTicks;
            human.activityValue2 = 0;
            human.activityFlag = true;
            human.other1 = humanClass;
            if (human.cargoMaterial > 0) UnloadCarried(human, *building);
            // Counted when retraining starts, not when it ends, so two humans cannot both take the
            // last place. The test above has already ruled out a null pointer for a specialist.
            if (specialist) ++*specialists;
        } else {
            ReportSpecialistLimit(human, limit);
        }
    }
    FinishInside(human);
}

// ---- '%', '&', '|', 'A', 'n': faces the hex at once, but in a breastwork, whose occupants turn step by step.
void FireFromInside(tclovek& human, const tbuilding& building, int32_t x, int32_t y, tmapobject* target) {
    // Attacks `target` if there is one, otherwise aims at the hex (x, y), once the human faces
    // that way. Until then it begins one turning step and leaves the order unfinished, so that the
    // order can be taken up again afterwards.
    const int32_t d = HexDirection(human.x, human.y, x, y);
    if (BuildingKindOf(building.buildingType) != BuildingKind::Breastwork) human.dir = static_cast<uint8_t>(d);
    if (human.dir == d) {
        if (target != nullptr) {
            StartAttack(human, *target);
        } else {
            StartAimAtHex(human, x, y);
        }
        return;
    }
    // The remainder is the number of right turns needed. From 5 to 1 it is (1 - 5 + 6) % 6 = 2, so
    // right; from 1 to 5 it is 4, so left. A half turn gives 3 and goes left, and 0 cannot occur
    // because equal directions returned above.
    human.activity = (d - human.dir + 6) % 6 < 3 ? actAimTurnRight : actAimTurnLeft;
    BeginStepActivity(human);
    // Set after BeginStepActivity so that the turn has this length whatever that call stored.
    human.activityValue1 = InsideAimTurnTicks;
}

// ---- 'u'
void LeaveTheBuilding(tclovek& human, tbuilding& building) {
    // Takes the first entrance hex with a positive foot cost. Without one, the human stays inside
    // with its 'u' order still at the head, so the exit can be tried again later.
    const HexPos* way = nullptr;
    HexPos chosen;
    bool mayClear = false;
    for (const ShapeEntry& e : building.entrances.entries) {
        const HexPos hex{building.x + e.dx, building.y + e.dy};
        const int32_t cost = FootCostAt(&human, hex.x, hex.y, 6);
        if (cost > 0) {
            chosen = hex;
            way = &chosen;
            break;
        }
        // An entrance with cost -1 may come free if its occupant is not in state 4. One such
        // entrance is enough to hold back the exclamation below, since waiting may help.
        if (cost == -1) {
            const tmapobject* occupant = MapCell(hex.x, hex.y).occupant;
            if (occupant != nullptr && occupant->state != OccupantTaskState) mayClear = true;
        }
    }
    if (way == nullptr) {
        ClearEntrances(human);
        if (!mayClear) CurrentWorldHooks().SayExclamation(ExclamationCategory, &human, WayBlockedExclamation, 0, 0);
        return;
    }
    human.x = chosen.x;
    human.y = chosen.y;
    if (human.planFlag) {
        human.postX = chosen.x;
        human.postY = chosen.y;
    }
    human.container = nullptr;
    // Remembered because the flag is cleared for the exit. A human that crawled is later turned
    // away from the building and gets a 'c' order.
    const bool crawled = human.crawl;
    human.crawl = false;
    human.unitSize = 1;
    human.activity = actIdle;
    human.activityValue2 = 0;
    human.activityFlag = true;
    LeaveContainer(building, human);
    // Ends the 'u' order while it is still at the head; the 'c' order pushed further down would
    // otherwise be the one finished.
    FinishInside(human);
    // The occupant has already left, so the building's values change. They are recomputed while it
    // is off the map, between removal and return.
    TakeOffMap(building, true);
    RecomputeBuildingStats(building);
    PutOnMap(building, true);
    RecomputeHumanStats(human);
    if (crawled) human.dir = static_cast<uint8_t>(HexDirection(building.x, building.y, human.x, human.y));
    human.placed = true;
    PlaceMovingObject(human, true);
    if (crawled) PushFront(human, 'c', nullptr);
    // If the building led the selection and the leaving human is selected too, the lead passes to
    // the human.
    if (MainSelectedObject.get() == &building && human.selected) MainSelectedObject = &human;
    CurrentWorldHooks().PropagateSelection(&building, building.selected, false);
    RecountRemoteLinks(human);
    RaiseScriptEvent(LeaveBuildingEvent, {building.id, human.id});
}

// Any other order is carried out outside: the human leaves first.
void LeaveFirst(tclovek& human, tbuilding& building) {
    OrderNode& order = *human.orders;
    // These orders need no exit, among them an 'e' into the very building the human is in, so they
    // end at once. The rest stay queued behind a new 'u'. The caller must have made sure that
    // there is a head order.
    if ((order.letter == 'e' && order.target.get() == &building) || order.letter == '^' || order.letter == '~') {
        return FinishInside(human);
    }
    if (order.letter == '<' &&
        (building.transport.get() != nullptr || (building.orders != nullptr && building.orders->letter == '<'))) {
        order.target = &building;
    }
    PushFront(human, 'u', nullptr);
}

}  // namespace

// Switches the class at once, discarding the carried material and going back to attack 1, then
// refreshes looks, panels and values. The class must be set before the sprites and values are
// redone, as these calls get just the human and not the new class.
void ChangeUnitClass(tclovek& human, int32_t humanClass) {
    WorldHooks& hooks = CurrentWorldHooks();
    hooks.FreeFaceImage(human.id);
    human.cargoMaterial = 0;
    human.humanClass = static_cast<uint8_t>(humanClass);
    human.selectedAttack = 1;
    hooks.LoadHumanSprites(human);
    hooks.free_human_palettes(human);
    hooks.priprav_paletu_pro_cloveka(human);
    RebuildFacePortrait(human);
    tmapobject* container = human.container.get();
    if (const tbuilding* building = As<tbuilding>(container)) RecountBases(building->baseNumber);
    CurrentSimHooks().RequestPanelRefresh(Panel::Command);
    RequestInfoRefresh(&human, false);
    CurrentSimHooks().RequestPanelRefresh(Panel::Base);
    // A human standing on the map by itself is recomputed while off it; one in a container has
    // just its values redone here.
    if (human.placed && container == nullptr) {
        RemoveMovingObject(human, true);
        RecomputeHumanStats(human);
        PlaceMovingObject(human, true);
    } else {
        RecomputeHumanStats(human);
    }
    if (!human.placed || container == nullptr || !container->placed) return;
    tbuilding* building = As<tbuilding>(container);
    // For other kinds of building the work ends here. A vehicle (`building` is null) and a
    // garrison building go on, because their own values have to follow the new class too.
    if (building != nullptr && !IsGarrisonKind(BuildingKindOf(building->buildingType))) return;
    TakeOffMap(*container, true);
    if (building != nullptr) {
        // Occupant slots run from 1 to `occupantCount`, and a slot may be empty.
        for (int32_t i = 1; i <= building->occupantCount; ++i) {
            if (tclovek* occupant = building->occupants[i].get()) RecomputeHumanStats(*occupant);
        }
    }
    RecomputeStatsWithContainer(*container);
    PutOnMap(*container, true);
}

// Carries out the head order of a human in a container. Orders that can be done inside are handled
// here, and the rest are put behind an exit. With no orders, just the occupants of garrison kinds
// get idle behaviour.
void ExecuteOrderInBuilding(tclovek& human) {
    tbuilding* building = As<tbuilding>(human.container.get());
    OrderNode* order = human.orders;
    if (order == nullptr) {
        if (building != nullptr && IsGarrisonKind(BuildingKindOf(building->buildingType))) IdleBehaviour(human);
        return;
    }
    // Comes before the null check because ChangeClassInside ends the order itself when there is no
    // building; other orders are then left as they are.
    if (order->letter == '!') return ChangeClassInside(human, building);
    if (building == nullptr) return;
    switch (order->letter) {
        case '%':
        case '&':
        case '|':
            if (!CanFireAtHex(&human, order->x, order->y)) return FinishInside(human);
            return FireFromInside(human, *building, order->x, order->y, nullptr);
        case '*': return ExecuteImmediateOrder(human);
        case 'A':
        case 'n': {
            tmapobject* target = order->target.get();
            if (target == nullptr || !CanFireAt(&human, target)) return FinishInside(human);
            // The target's present hex is copied into the order each time it runs, so the order
            // follows a moving target.
            order->x = target->x;
            order->y = target->y;
            return FireFromInside(human, *building, target->x, target->y, target);
        }
        case 'H': return FinishInside(human);
        // Stays at the head unfinished, holding back whatever is queued behind it.
        case '[': return;
        case 'u': return LeaveTheBuilding(human, *building);
        case LetterLinkRemote:
            // The markers are redrawn just when a link was made; the order ends either way.
            if (IsRemoteOperatorWithFreeLink(&human) && LinkRemoteVehicle(order->target.get(), &human)) {
                RefreshMapMarkers();
            }
            return FinishInside(human);
        default: return LeaveFirst(human, *building);
    }
}

}  // namespace sim
