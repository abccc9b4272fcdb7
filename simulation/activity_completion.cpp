/*
 * Carries out what follows when an object's timed activity has run out, and creates the vehicle a
 * factory delivers. FinishActivity deals with the fixed cases first, then asks ByActivity, whose
 * true result means the object has been provided for; otherwise CommonEnd makes it idle. Long jobs
 * are cut into short steps that start themselves again and add up their progress in a field of the
 * object. Where a side or stats change, the object is taken off the map first and put back
 * afterwards. DeliverVehicle reads the same research slots that ProductionComplete tests.
 */
#include "simulation/activity_completion.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/random_streams.h"
#include "platform/clock.h"
#include "simulation/activity_starters.h"
#include "simulation/class_change.h"
#include "simulation/delayed_effects.h"
#include "simulation/delayed_events.h"
#include "simulation/idle_behaviour.h"
#include "simulation/make_way_asks.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "simulation/unit_operations.h"
#include "simulation/wild_creatures.h"
#include "world/activity_codes.h"
#include "world/anim_length.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/building_changes.h"
#include "world/common_hints.h"
#include "world/creation_checks.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/laser_link_seams.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/mines.h"
#include "world/object_creation.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/reference_retarget.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/side_relations.h"
#include "world/sight.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/technology_upgrades.h"
#include "world/unit_activities.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// A named namespace: the sources of the library are compiled in batches, so their file-local names must not meet.
namespace completion {

constexpr int32_t VehicleConstructedEvent = 5;
constexpr int32_t WeaponPlacedEvent = 7;
constexpr int32_t BuildingCompleteEvent = 8;
constexpr int32_t UpgradeCompleteEvent = 9;
constexpr int32_t ResearchCompleteEvent = 10;
constexpr int32_t DepositContaminatedEvent = 11;
constexpr int32_t VehicleCapturedEvent = 13;
constexpr int32_t BuildingCapturedEvent = 14;
constexpr int32_t DeinvisibledEvent = 25;
constexpr int32_t ArtifactResearchCompleteEvent = 40;
constexpr int32_t SpecResearchCompleteEvent = 46;

constexpr int32_t VehicleCapturedText = 452;
constexpr int32_t BuildingCompleteText = 453;
constexpr int32_t UpgradeCompleteText = 454;
constexpr int32_t ResearchCompleteText = 462;
constexpr int32_t MessageMs = 1500;
constexpr int32_t CaptureMessageMs = 3000;

// These numbers go to AddStatsEvent and are counted apart from the script events: 13 means
// research here, but a captured vehicle above.
constexpr int32_t ResearchStatsEvent = 13;
constexpr int32_t VehicleCapturedStats = 2;
constexpr int32_t BuildingCapturedStats = 3;
constexpr int32_t VehicleLostStats = 4;
constexpr int32_t BuildingLostStats = 5;

constexpr int32_t FirstUpgradeTech = 48;
constexpr int32_t LastUpgradeTech = 68;
constexpr int32_t StimDrugsTech = 5;
constexpr int32_t SibDetTech = 20;
constexpr int32_t ArtifactTech = 24;

// Numbers passed to UpgradeValue, whose result is used below as a percentage of the base amount.
constexpr int32_t HackUpgrade = 29;
constexpr int32_t ContaminationUpgrade = 25;
constexpr int32_t HackStep = 10;
constexpr int32_t HackNeed = 175;
constexpr int32_t ContaminationStep = 20;
constexpr int32_t ContaminationNeed = 300;
constexpr int32_t ContaminationCountdown = 6000;
constexpr int32_t ContaminationDamage = 10;
constexpr int8_t ContaminatedMark = 127;
constexpr int32_t RocketStep = 20;
constexpr int32_t RocketNeed = 175;
constexpr int32_t StudyStep = 20;
constexpr int32_t StudyNeed = 175;
constexpr int32_t AlduriumRocket = 8;
constexpr int32_t AlduriumRocketRest = 15;
constexpr int32_t HeavyRocketRest = 55;

constexpr int32_t FullLives = 1000;
constexpr int32_t PushTicks = 100;
constexpr int32_t TameTicks = 40;
constexpr int32_t TameTurnTicks = 5;
constexpr int32_t HideTicks = 10;
constexpr int32_t TeleportWaitTicks = 10;
constexpr int32_t DeliveryTicks = 105;
constexpr int32_t RollOutTicks = 150;
constexpr int32_t RecycledTicks = 20;
constexpr int32_t MaterializeTicks = 35;
constexpr int32_t CaptureLengthLimit = 50;
constexpr int32_t MajorCaptureExperience = 5000;
constexpr int32_t CaptureExperience = 1000;
constexpr int32_t HackExperience = 1000;
constexpr int32_t MountRiseChance = 20;
constexpr int32_t MountDraws = 1000;
constexpr int32_t LoweringPhase = 11;
constexpr int32_t LoweredPhase = 12;
constexpr int32_t ClassCreature21 = 21;
constexpr uint8_t HoverMovement = 7;
constexpr int32_t HostileAttitude = 2;
constexpr int32_t CombustionOilFuel = 3334;
constexpr int32_t OilPlantKind = 26;
constexpr int32_t LastPlantKind = 28;

int32_t Now() {
    return static_cast<int32_t>(platform::GetTickCount());
}

void Replace(tmapobject& o) {
    // The removal has to see the stats the object was placed with, and the placing has to see the
    // new ones, so the recomputation stands between them.
    RemoveObjectFromMap(o, true);
    RecomputeObjectStats(o);
    PlaceObjectOnMap(o, true);
}

// Every occupant whose first order is '[' has it finished.
void FinishOccupantWaits(tbuilding& b) {
    // Occupant slots count from 1. The second bound keeps the walk inside the array whatever the
    // count says.
    for (int32_t i = 1; i <= b.occupantCount && i <= MaxOccupants; ++i) {
        tclovek* h = b.occupants[i].get();
        if (h != nullptr && HeadOrderIs(*h, '[')) FinishHeadOrder(*h, false);
    }
}

void RefreshFactoryChoicesForBuilding() {
    if (As<tbuilding>(MainSelectedObject.get()) != nullptr) CurrentSimHooks().UpdateFactoryChoices();
}

bool IsLeaper(const tmapobject& o) {
    const auto* h = As<tclovek>(&o);
    return h != nullptr && (IsTiger(h) || h->humanClass == ClassCreature21);
}

// The kinds that hold a base: capturing one brings its base along, and only these can be captured
// while they belong to a base.
bool IsBaseFounder(int32_t kind) {
    return kind == BuildingKind::Depot || kind == BuildingKind::Warehouse || kind == BuildingKind::Fort;
}

bool IsFactoryKind(int32_t kind) {
    return kind == BuildingKind::Workshop || kind == BuildingKind::Factory ||
           (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser);
}

// ---- 18
void ConstructionComplete(tbuilding& b) {
    b.maxLives = FullLives;
    if (tclovek* builder = b.mason.get()) {
        if (b.occupantCount < MaxOccupants) {
            // Slots start at 1, so the count goes up first: with two inside, the builder lands in
            // slot 3.
            ++b.occupantCount;
            b.occupants[b.occupantCount] = builder;
        }
        builder->container = &b;
        PushOrder(*builder, builder->planFlag)->letter = 'u';
        b.mason = nullptr;
        InfoRefreshPending = true;
    }
    b.activity = actIdle;
    b.activityValue2 = 0;
    b.activityFlag = true;
    // Comes after the builder has moved in and the activity is idle, so the stats are computed
    // from the finished building.
    Replace(b);
    CurrentSimHooks().RequestPanelRefresh(Panel::Base);
    b.completedAt = Now();

    const int32_t kind = ObjectBuildingKind(&b);
    // Leaves before the base, message and event steps below; for this kind the birth activity
    // takes over from here.
    if (kind == BuildingKind::Behemoth) {
        StartActivity(b, actBehemothBirth, 1, 1);
        return;
    }
    // For the armed kinds activityParam3 carries the weapon number; 0 and 1 leave the building
    // without a change of weapon.
    if ((kind == BuildingKind::Bunker || kind == BuildingKind::Turret) && b.activityParam3 > 1) {
        ChangeWeapon(b, b.activityParam3, true);
    }
    if (IsFactoryKind(kind)) LinkFactoryExtensions(b.side);
    if (kind == BuildingKind::Depot && b.lives > UnfitLives) ReassignToBase(b.baseNumber);
    if (kind == BuildingKind::Warehouse && b.lives > UnfitLives) {
        AssignBuildingsToBases();
        RecountBases(0);
    }
    const bool plant = kind >= OilPlantKind && kind <= LastPlantKind;
    const bool mine = kind == BuildingKind::OilMine || kind == BuildingKind::AlduriteMine;
    if (plant || mine) {
        const ActivityCode working = plant ? actGenerate : actMine;
        // A plant or mine starts work at once. One with too few lives goes to actBroken instead,
        // and suspend keeps the code of the activity it would otherwise be doing.
        if (b.lives > UnfitLives) {
            StartActivity(b, working, ProductionInterval(b), 1);
        } else {
            StartActivity(b, actBroken, ProductionInterval(b), 1);
            b.suspend = static_cast<uint8_t>(working);
        }
    }
    RecountBases(b.baseNumber);
    // A type number beyond the table gives no definition, and the building is then reported as
    // newly built, not as upgraded.
    const tdefbuilding* def = b.buildingType <= MaxBuilding ? &DefBuildings.building[b.buildingType] : nullptr;
    const bool upgraded = def != nullptr && def->upgradedFrom >= 0;
    PostSideMessageId(b.side, upgraded ? UpgradeCompleteText : BuildingCompleteText, MessageMs, false);
    RaiseScriptEvent(upgraded ? UpgradeCompleteEvent : BuildingCompleteEvent, {b.id});
    RefreshFactoryChoicesForBuilding();
}

// ---- 26
void ResearchComplete(tbuilding& lab) {
    const int32_t t = lab.researchTech;
    // No technology number, or a lab that targets itself, marks special research: the event is
    // raised and the lab goes idle, but no technology is credited to the side.
    if (t == 0 || lab.actionTarget == &lab) {
        RaiseScriptEvent(SpecResearchCompleteEvent, {lab.id});
        lab.actionTarget = nullptr;
        StartActivity(lab, actIdle, lab.activityValue1, 0);
        RecountBases(lab.baseNumber);
        return;
    }
    if (t <= TechnologyCount && lab.side < SideCount) {
        TechState& state = SideTechState[t][lab.side];
        // Another lab of the side may have finished the same technology first. Its effects,
        // message and event then do not come a second time, yet this lab still goes idle below.
        if (state.researched == 0) {
            state.researched = 1;
            state.enabled = 0;
            if (t >= FirstUpgradeTech && t <= LastUpgradeTech) ApplyTechnologyUpgrades(t, lab.side);
            if (t == StimDrugsTech) RecomputeStatsOfSide(true, false, false, lab.side);
            if (t == SibDetTech) RefreshScientistSight(lab.side);
            if (t == ArtifactTech) RaiseScriptEvent(ArtifactResearchCompleteEvent, {lab.id});
            RaiseScriptEvent(ResearchCompleteEvent, {t, lab.id});
            PostSideMessageId(lab.side, ResearchCompleteText, MessageMs, false);
            AddStatsEvent(ResearchStatsEvent, lab.side, 0);
            lab.completedAt = Now();
            InfoRefreshPending = true;
            if (PlayerSide == 0 || IsPlayerTeamSide(lab.side)) CurrentSimHooks().RequestPanelRefresh(Panel::Research);
        }
    }
    StartActivity(lab, actIdle, lab.activityValue1, 0);
    RefreshFactoryChoicesForBuilding();
    RecountBases(lab.baseNumber);
    FinishOccupantWaits(lab);
}

// ---- 23
// True when the activity goes on to the delivery.
bool ProductionComplete(tbuilding& factory) {
    // Slot 1 holds the chassis, as DeliverVehicle reads it. Nonzero means a vehicle was built and
    // still has to leave the factory; zero means the product was a weapon for a building.
    if (factory.research[1] != 0) {
        StartActivity(factory, actDeliverVehicle, DeliveryTicks, 1);
        RecountBases(factory.baseNumber);
        factory.completedAt = Now();
        return true;
    }
    if (auto* waiting = As<tbuilding>(factory.actionTarget.get())) {
        // The building that waited for its weapon is released together with the factory, and only
        // then gets the weapon from slot 4.
        waiting->activity = actIdle;
        factory.activity = actIdle;
        const int32_t weapon = factory.research[4];
        ChangeWeapon(*waiting, weapon, true);
        if (waiting->side == PlayerSide && waiting->turretWeapon != 0) ShowWeaponHintOnce(weapon);
        ObjectsChanged = true;
        RecountBases(factory.baseNumber);
        RaiseScriptEvent(WeaponPlacedEvent, {waiting->id, factory.id});
    }
    FinishOccupantWaits(factory);
    return false;
}

// ---- 35: true when the tamer goes on.
bool TamingDone(tclovek& tamer) {
    if (!HeadOrderIs(tamer, 'T')) return false;
    // The target named in the order comes first; the object the tamer last worked on is used when
    // the order names none.
    tmapobject* target = tamer.orders->target.get();
    if (target == nullptr) target = tamer.actionTarget.get();
    if (auto* mastodon = As<tvehicle>(target);
        mastodon != nullptr && IsMastodon(mastodon) && mastodon->side == tamer.side) {
        // The mastodon has already changed to the tamer's side, so the taming order ends and an
        // 'E' order for the same animal takes its place.
        FinishHeadOrder(tamer, false);
        OrderNode* mount = AddOrder(tamer, tamer.planFlag);
        mount->letter = 'E';
        mount->target = mastodon;
        return false;
    }
    if (auto* tiger = As<tclovek>(target); tiger != nullptr && IsTiger(tiger) && tiger->tamer == &tamer) {
        FinishHeadOrder(tamer, false);
        return false;
    }
    // The last try did not succeed, so a target is looked up anew; the old one is passed along to
    // the search.
    tmapobject* next = FindTameTarget(tamer, target);
    if (next != nullptr && next->side != tamer.side && IsOperational(&tamer)) {
        tamer.actionTarget = next;
        const int32_t direction = HexDirection(tamer.x, tamer.y, next->x, next->y);
        // A tamer that faces the target tames; otherwise it turns one direction towards it, by the
        // shorter way. From 5 to 1 the difference is (1 - 5 + 6) % 6 = 2, so it turns right to 0.
        // From 1 to 5 it is 4, so it turns left to 0. The exact opposite, 3, goes left.
        if (direction == tamer.dir) {
            StartActivity(tamer, actTame, TameTicks, 1);
        } else if ((direction - tamer.dir + 6) % 6 < 3) {
            tamer.moveDir = static_cast<uint8_t>((tamer.dir + 1) % 6);
            StartActivity(tamer, actTurnRight, TameTurnTicks, 1);
        } else {
            tamer.moveDir = static_cast<uint8_t>((tamer.dir + 5) % 6);
            StartActivity(tamer, actTurnLeft, TameTurnTicks, 1);
        }
        return true;
    }
    FinishHeadOrder(tamer, false);
    return false;
}

// ---- 36
void TakeOverBuilding(tmapobject& capturer, tbuilding& b) {
    const int32_t kind = ObjectBuildingKind(&b);
    // Ended before the early return below, so the capturer does not keep the order when the
    // building turns out to be an attached extension.
    if (HeadOrderIs(capturer, 'e') && capturer.orders->target == &b) FinishHeadOrder(capturer, false);
    LinkFactoryExtensions(b.side);
    // An extension joined to a factory is not taken by itself; it changes side in the loop below
    // when its factory is captured.
    if (b.extensionOf() != nullptr && kind != BuildingKind::Workshop && kind != BuildingKind::Factory) return;
    const int32_t oldSide = b.side;
    const uint8_t newSide = capturer.side;
    RemoveObjectFromMap(b, true);
    b.side = newSide;
    if (IsBaseFounder(kind) && b.baseNumber > 0) {
        // The base and its pool change hands with the founding building. Its other buildings do
        // not: they lose their base number here and are assigned again further down.
        if (BaseRecord* base = BaseAt(b.baseNumber)) {
            base->side = newSide;
            if (base->pool != nullptr) base->pool->side = newSide;
        }
        for (tmapobject& o : TableWalk(ObjectCount())) {
            auto* other = As<tbuilding>(&o);
            if (other != nullptr && other != &b && other->baseNumber == b.baseNumber) other->baseNumber = 0;
        }
    } else {
        b.baseNumber = 0;
    }
    if (kind == BuildingKind::Workshop || kind == BuildingKind::Factory) {
        // The five extension slots count from 1 and may be empty. Each extension goes through the
        // same removal, change of side and placing as the factory itself.
        for (int32_t i = 1; i <= 5; ++i) {
            tbuilding* ext = b.extensionSlots[i].get();
            if (ext == nullptr) continue;
            RemoveObjectFromMap(*ext, true);
            ext->side = newSide;
            ext->baseNumber = 0;
            RecomputeObjectStats(*ext);
            PlaceObjectOnMap(*ext, true);
            CurrentWorldHooks().recolor_object(ext);
        }
    }
    ClearOrders(&b);
    b.transport = nullptr;
    RecomputeObjectStats(b);
    PlaceObjectOnMap(b, true);
    // Assignment, linking and recounting wait until the building stands on the map under its new
    // side, because they work on the sides as they are now.
    AssignBuildingsToBases();
    CurrentWorldHooks().recolor_object(&b);
    LinkFactoryExtensions(newSide);
    RecountBases(0);
    // Experience goes only to a human, and only when the capturer's side regards the old one as
    // hostile: 5000 for a building that holds a base, 1000 for another.
    if (auto* human = As<tclovek>(&capturer); human != nullptr && newSide < SideCount && oldSide < SideCount &&
                                              SideAttitudes[newSide][oldSide] == HostileAttitude) {
        AwardEngineeringFinishExperience(human, IsBaseFounder(kind) ? MajorCaptureExperience : CaptureExperience);
    }
    RaiseScriptEvent(BuildingCapturedEvent, {b.id, oldSide, capturer.id});
    CurrentWorldHooks().SayExclamation(2, &capturer, 8, 0, 0);
    AddStatsEvent(BuildingCapturedStats, oldSide, newSide);
    AddStatsEvent(BuildingLostStats, newSide, oldSide);
    ObjectsChanged = true;
    b.sideMark.Fill(-1);
    // The activity that was to be resumed belonged to the old side's work and is dropped.
    b.suspend = 0;
    if (kind == BuildingKind::Workshop || kind == BuildingKind::Factory || kind == BuildingKind::Lab ||
        kind == BuildingKind::LabHalf || kind == BuildingKind::LabFull) {
        AddOrder(b, b.planFlag)->letter = 'x';
    }
    RetargetReferences(&b, nullptr);
    capturer.actionTarget = nullptr;
}

void BuildingTakeOverDone(tmapobject& capturer) {
    auto* b = As<tbuilding>(capturer.actionTarget.get());
    // Tested at the end of the capture and not only at its start: someone may have entered the
    // building, or it may have changed side, while the activity ran.
    if (b == nullptr || b->side == capturer.side || b->occupantCount != 0) return;
    const int32_t kind = ObjectBuildingKind(b);
    // A building inside a base cannot be captured singly; the way to it leads through the building
    // that holds the base.
    if (b->baseNumber > 0 && !IsBaseFounder(kind)) return;
    // The limit is inclusive: a length of 50 still takes the building, 51 does not.
    if (capturer.activityValue1 > CaptureLengthLimit) return;
    TakeOverBuilding(capturer, *b);
}

// ---- 41
void ChargeLaid(tclovek& human) {
    if (!HeadOrderIs(human, 'p')) return;
    // Read only before FinishHeadOrder, which ends the very order this refers to.
    OrderNode& order = *human.orders;
    if (order.param1 == 1) {
        // The charge is laid only when the order has a target or the human stands on its hex, and
        // when no charge of his is still out. The order ends in either case, so it cannot block
        // the queue.
        if ((order.target != nullptr || (human.x == order.x && human.y == order.y)) && human.chargeMarker == 0) {
            LayOwnedMine(&human);
        }
        FinishHeadOrder(human, false);
    } else {
        FinishHeadOrder(human, false);
        LayMine(&human);
        CallForHelp(human, human.x, human.y, 4);
    }
    CurrentWorldHooks().SayExclamation(2, &human, 3, 0, 0);
}

// ---- 43: true when the human stays hidden.
bool StaysHidden(tclovek& human) {
    bool watched = false;
    ForEachRingHex(human.x, human.y, 1, [&](int32_t x, int32_t y) {
        if (!IsHexOnMap(x, y)) return;
        tmapobject* o = MapCell(x, y).occupant;
        // Objects of nation 0 do not give the human away, nor do allied ones; one other person or
        // vehicle on a neighbouring hex is enough.
        if (o == nullptr || o == &human || o->nation == 0) return;
        if (As<tclovek>(o) == nullptr && As<tvehicle>(o) == nullptr) return;
        if (!IsAlliedTo(&human, o)) watched = true;
    });
    // Any order ends the hiding as well, since the human would have to act on it.
    return !watched && human.orders == nullptr && IsOperational(&human) && IsCamouflaged(&human);
}

// ---- 44: true when the hacker goes on.
bool HackStepDone(tmapobject& hacker) {
    auto* target = As<tvehicle>(hacker.actionTarget.get());
    // Checked at each step, because the target may have moved off or the hacker may have turned
    // since the step before.
    if (target == nullptr || !IsNeighbourObject(&hacker, target) ||
        HexDirection(hacker.x, hacker.y, target->x, target->y) != hacker.dir) {
        return false;
    }
    hacker.noStop += HackStep;
    // Progress grows by 10 a step against a need scaled by the side's upgrade. At 100 percent the
    // need is 175, so a hacker starting from 0 takes the vehicle on step 18, at 180.
    if (hacker.noStop < UpgradeValue(HackUpgrade, hacker.side) * HackNeed / 100) {
        if (!HeadOrderIs(hacker, 'k') || !IsOperational(&hacker)) return false;
        // The next step aims at the target of the order, which may no longer be the one just
        // worked on; the check at the top then tests the new target.
        tmapobject* ordered = hacker.orders->target.get();
        if (ordered == nullptr) return false;
        const int32_t direction = HexDirection(hacker.x, hacker.y, ordered->x, ordered->y);
        if (direction >= 0 && direction < 6) hacker.dir = static_cast<uint8_t>(direction);
        hacker.actionTarget = ordered;
        hacker.state = TrafficState::Standing;
        StartActivity(hacker, actHack, HackStep, 0);
        return true;
    }
    // Kept before the vehicle changes side and number, since the event, the statistics and the
    // picture's move need the old values.
    const int32_t oldNumber = target->id;
    const int32_t oldSide = target->side;
    RemoveMovingObject(*target, true);
    target->side = hacker.side;
    target->unitMode = true;
    target->state = TrafficState::IdleGivingWay;
    // A full table leaves the vehicle at its number.
    if (MoveToNewNumber(*target)) CurrentWorldHooks().MoveObjectFace(oldNumber, target->id);
    CurrentWorldHooks().recolor_vehicle_palettes(*target);
    RecomputeVehicleStats(*target);
    PlaceMovingObject(*target, true);
    // The orders given by the former owner must not be carried out for the new one.
    ClearOrders(target);
    ObjectsChanged = true;
    PostSideMessageId(hacker.side, VehicleCapturedText, CaptureMessageMs, false);
    if (HeadOrderIs(hacker, 'k')) FinishHeadOrder(hacker, false);
    target->taskHandle = 0;
    RaiseScriptEvent(VehicleCapturedEvent, {target->id, oldNumber, oldSide, hacker.id});
    if (hacker.taskHandle != 0) CurrentWorldHooks().McOnVehicleCaptured(hacker, *target);
    CurrentWorldHooks().SayExclamation(2, &hacker, 9, 0, 0);
    AwardScienceFinishExperience(As<tclovek>(&hacker), HackExperience);
    AddStatsEvent(VehicleCapturedStats, hacker.side, oldSide);
    AddStatsEvent(VehicleLostStats, oldSide, hacker.side);
    target->sideMark.Fill(-1);
    RetargetReferences(target, nullptr);
    return false;
}

// ---- 47: true when the scientist goes on.
bool ContaminationStepDone(tclovek& scientist) {
    if (!HeadOrderIs(scientist, 'G')) return false;
    // Few lives do not waste the step just done if the scientist is stimulated, but another step
    // also needs him to be operational.
    if (!(scientist.lives > UnfitLives || (scientist.lives > 0 && IsStimulated(&scientist)))) return false;
    scientist.noStop += ContaminationStep;
    // From 0, fourteen steps of 20 give 280 and another step starts; the fifteenth reaches 300 and
    // completes the work.
    if (scientist.noStop < ContaminationNeed) {
        if (!IsOperational(&scientist)) return false;
        scientist.state = TrafficState::Standing;
        StartActivity(scientist, actContaminate, ContaminationStep, 0);
        return true;
    }
    // The place is read here because the order that holds it is finished a few lines below.
    const int32_t x = scientist.orders->x;
    const int32_t y = scientist.orders->y;
    // The upgrade is a percentage: at 150 the damage is 10 * 150 / 100 = 15. It is fixed now, so
    // an upgrade made during the countdown does not change it.
    const int32_t damage = ContaminationDamage * UpgradeValue(ContaminationUpgrade, scientist.side) / 100;
    ScheduleObjectEvent(ContaminationCountdown, DepositContaminationKind, &scientist, {damage, damage, 0}, x, y, 0);
    RaiseScriptEvent(DepositContaminatedEvent, {scientist.id, x, y});
    FinishHeadOrder(scientist, false);
    CurrentWorldHooks().SayExclamation(2, &scientist, 3, 0, 0);
    scientist.contaminated() = ContaminatedMark;
    return false;
}

// ---- 52
void RecyclingComplete(tbuilding& b) {
    auto* v = As<tvehicle>(b.actionTarget.get());
    if (v == nullptr) return;
    // The vehicle returns half its cost, worked out from its four parts.
    CostRefund refund = ScaledVehicleCost(v->chassis, v->engine, v->control, v->weapon, 0.5);
    if (v->engine == EngineKind::Combustion) {
        // With a combustion engine the oil returned depends on the fuel left, not on the cost. The
        // total is corrected by the difference before the amount is replaced: fuel 6668 gives 2
        // oil, so a refund with 5 oil loses 3 from its total.
        refund.total += v->fuel / CombustionOilFuel - refund.amounts.oil;
        refund.amounts.oil = v->fuel / CombustionOilFuel;
    }
    RefundToBase(b.baseNumber, refund);
    // A vehicle that stands on the map is taken off it before the object itself goes; one that is
    // not placed has nothing to take off.
    if (v->placed) RemoveObjectFromMap(*v, true);
    RemoveGameObject(*v, false);
    ObjectsChanged = true;
    CurrentSimHooks().RequestPanelRefresh(Panel::Command);
}

// ---- 55: true when the launcher goes on.
bool RocketStepDone(tvehicle& o) {
    o.noStop += RocketStep;
    // Steps of 20 against a need of 175: a launcher starting from 0 fires on its ninth step, at
    // 180.
    if (o.noStop < RocketNeed) {
        if (!IsOperational(&o)) return false;
        StartActivity(o, actRocketLaunch, RocketStep, 1);
        return true;
    }
    // The shot comes before the change of weapon, while the launcher still carries the rocket.
    // Afterwards weapon 8 becomes 15 and any other becomes 55.
    FireShot(o, nullptr, o.activityParam1, o.activityParam2, true, 0);
    const int32_t weapon = o.weapon == AlduriumRocket ? AlduriumRocketRest : HeavyRocketRest;
    ChangeWeapon(o, weapon, true);
    return false;
}

// ---- 11: true when the mount's animation takes care of itself.
bool MountAnimationDone(tvehicle& v) {
    // Phase 11 runs into phase 12, the lowered pose. What follows is decided only when the first
    // round of that pose has run out.
    if (v.phase == LoweringPhase) {
        v.phase = LoweredPhase;
        StartActivity(v, actAnimate, AnimLength[LoweredPhase], 0);
        return true;
    }
    if (v.phase != LoweredPhase) return false;
    if (HeadOrderIs(v, 'U')) {
        ExitVehicleAtBestHex(v);
        RaiseMount(v);
        return true;
    }
    // With no driver and no orders the mount stays down round after round; after each one a draw
    // below 20 out of 1000 makes it rise. A driver or an order raises it at once.
    if (v.orders == nullptr && v.driver == nullptr) {
        if (core::RandomStream6(MountDraws) < MountRiseChance) {
            RaiseMount(v);
        } else {
            v.phase = LoweredPhase;
            StartActivity(v, actAnimate, AnimLength[LoweredPhase], 1);
        }
        return true;
    }
    RaiseMount(v);
    return true;
}

void CommonEnd(tmapobject& o) {
    o.activity = actIdle;
    o.activityValue2 = 0;
    o.activityFlag = true;
    // Only a working unit that is not a building is left ready to give way; all others stand
    // still.
    o.state = o.unitMode && As<tbuilding>(&o) == nullptr && IsOperational(&o) ? TrafficState::IdleGivingWay
                                                                              : TrafficState::Standing;
}

// The checks by activity after the fixed ones; true when the completion is over without the common end.
bool ByActivity(tmapobject& o) {
    auto* human = As<tclovek>(&o);
    auto* vehicle = As<tvehicle>(&o);
    auto* building = As<tbuilding>(&o);
    const uint32_t a = o.activity;
    switch (a) {
        case actTame:
            if (human != nullptr) return TamingDone(*human);
            return false;
        case actCapture: BuildingTakeOverDone(o); return false;
        case actPlaceCharge:
            if (human != nullptr) ChargeLaid(*human);
            return false;
        default: break;
    }
    if (a >= actStep && a <= actStep + 2 && o.orders == nullptr && IsLeaper(o)) {
        // IsLeaper holds for a tclovek only, so `human` is not null here. When the creature starts
        // something of its own, the common end must not reset it.
        const bool leapt = IsTiger(&o) ? TigerIdle(*human, 50, true) : CreatureIdle(*human, 50, true);
        if (leapt) return true;
    }
    switch (a) {
        case actBulldoze: {
            // The reload time comes from the weapon table; without a valid weapon number the
            // length of the bulldozing itself is used.
            const int32_t weapon = vehicle != nullptr ? vehicle->weapon : 0;
            const int32_t reload =
                weapon >= 1 && weapon <= MaxWeapon ? DefVehicles.weapon[weapon].attack.frequency[1] : o.activityValue1;
            StartActivity(o, actBulldozeReload, reload, 1);
            return true;
        }
        case actCamouflage:
            if (human != nullptr && IsOperational(human)) {
                StartActivity(o, actHide, HideTicks, 0);
                return true;
            }
            return false;
        case actHide:
            // Hiding is renewed 10 ticks at a time, so an approaching stranger or a new order ends
            // it at the next check, not at once.
            if (human != nullptr && StaysHidden(*human)) {
                StartActivity(o, actHide, HideTicks, 0);
                return true;
            }
            RaiseScriptEvent(DeinvisibledEvent, {o.id});
            o.activityParam1 = 0;
            return false;
        case actTeleported:
        case actTeleport:
            if (a == actTeleport && HasDoubleLaser(&o)) LinkDoubleLasers(o);
            StartActivity(o, actWait, TeleportWaitTicks, 1);
            return true;
        case actTeleportRecharge: CurrentSimHooks().RequestPanelRefresh(Panel::Command); return false;
        case actHack: return HackStepDone(o);
        case actContaminate:
            if (human != nullptr) return ContaminationStepDone(*human);
            return false;
        case actDismantle:
            // The counter is guarded against dropping below zero, as the building may already have
            // none left.
            if (auto* b = As<tbuilding>(o.actionTarget.get()); b != nullptr && b->dismantle > 0) --b->dismantle;
            if (!HeadOrderIs(o, 'Y')) {
                if (human != nullptr) SelectHumanAttack(*human, 1);
                CurrentSimHooks().RequestPanelRefresh(Panel::Command);
            }
            return false;
        case actRecycle:
            if (building != nullptr) RecyclingComplete(*building);
            return false;
        // Starts itself again without end, so the object stays in this state until something
        // outside the completion changes it.
        case actRecycled: StartActivity(o, actRecycled, RecycledTicks, 1); return true;
        case actStudyPlan:
            if (HeadOrderIs(o, 'B') || HeadOrderIs(o, 'f')) {
                const OrderNode& order = *o.orders;
                const tmapobject* there = IsHexOnMap(order.x, order.y) ? MapCell(order.x, order.y).occupant : nullptr;
                // The step is prolonged by setting the activity's fields directly. From 0, nine
                // renewals bring the count to 180, and the next completion ends the order. A
                // building that has appeared on the hex ends it early.
                if (o.activityParam3 < StudyNeed && As<tbuilding>(there) == nullptr) {
                    o.activityValue2 = 1;
                    o.activityValue1 = StudyStep;
                    o.activityParam3 += StudyStep;
                    o.activityFlag = true;
                    return true;
                }
                FinishHeadOrder(o, false);
                o.state = TrafficState::IdleGivingWay;
            }
            return false;
        case actRocketLaunch:
            if (vehicle != nullptr) return RocketStepDone(*vehicle);
            return false;
        case actArrive:
            if (human != nullptr || vehicle != nullptr) {
                CurrentWorldHooks().SayExclamation(9, &o, 35, 0, 0);
                if (tclovek* nearest = NearestHumanOfSide(o.x, o.y, o.side)) {
                    CurrentWorldHooks().SayExclamation(6, nearest, 28, 0, 0);
                }
            }
            return false;
        case actAnimate:
            if (vehicle != nullptr) return MountAnimationDone(*vehicle);
            return false;
        default: return false;
    }
}

}  // namespace completion

void FinishActivity(tmapobject& o) {
    using namespace completion;
    auto* vehicle = As<tvehicle>(&o);
    auto* building = As<tbuilding>(&o);
    const uint32_t a = o.activity;
    if (a == actEonEntered) {
        Replace(o);
        o.activity = actIdle;
        CommonEnd(o);
        return;
    }
    if (a >= actStep && a <= actStep + 2) {
        // A finished step is also a step of whoever is pushing this object. The pusher's activity
        // is set to 100 ticks, and if it is no longer behind the vehicle it becomes idle.
        if (tmapobject* pusher = FindLinkingObject(&o)) {
            pusher->activityValue2 = 1;
            pusher->activityValue1 = PushTicks;
            if (!IsAtVehicleRearHex(pusher, &o)) {
                pusher->activity = actIdle;
                pusher->activityFlag = true;
            }
        }
        if (auto* h = As<tclovek>(&o); h != nullptr && IsLeaper(o) && h->leapState == 2) h->leapState = 0;
    }
    if (vehicle != nullptr && vehicle->movementType == HoverMovement) {
        if ((a >= actStep && a <= actStepLast) || a == actTakeOff) vehicle->animState3 = 1;
        if (a == actLand) vehicle->animState3 = 0;
    }
    if (a == actUnderConstruction && building != nullptr) {
        ConstructionComplete(*building);
        // No common end here: it would overwrite the production, birth or broken activity just
        // started.
        return;
    }
    // Does not return: after the class change the unit still goes through the common end and
    // becomes idle.
    if (a == actRetrain) {
        if (auto* h = As<tclovek>(&o)) ChangeUnitClass(*h, h->other1);
    }
    if (a == actResearch && building != nullptr) {
        ResearchComplete(*building);
        return;
    }
    if (a == actProduce && building != nullptr) {
        const int32_t kind = ObjectBuildingKind(building);
        if (kind == BuildingKind::Workshop || kind == BuildingKind::Factory) {
            // A false result falls through, and the common end then leaves the factory idle. Only
            // a vehicle on its way out keeps it busy.
            if (ProductionComplete(*building)) return;
        }
    }
    // Once turned, the attacker fires without passing through idle. If the target has vanished
    // meanwhile, the turn ends like any other activity.
    if ((a == actAimTurnLeft || a == actAimTurnRight) && o.actionTarget != nullptr) {
        StartAttack(o, *o.actionTarget);
        return;
    }
    if (ByActivity(o)) return;
    CommonEnd(o);
}

// Returns false before a vehicle exists or an occupant has moved, so the factory's slots and
// occupants are as they were and the delivery can be tried again.
bool DeliverVehicle(tbuilding& factory) {
    using namespace completion;
    tvehiclecreate record;
    record.chassis = factory.research[1];
    record.engine = factory.research[2];
    record.control = factory.research[3];
    record.weapon = factory.research[4];
    const bool small =
        record.chassis >= 1 && record.chassis <= MaxChassis && DefVehicles.chassis[record.chassis].unitSize == 3;
    // The vehicle appears straight ahead of the factory, nearer for a small chassis. Facing a
    // direction with offsets (1, 0) from (20, 30), a small one starts at (24, 30), another at (25,
    // 30).
    const int32_t d = small ? 4 : 5;
    const uint8_t dir = factory.dir % 6;
    record.dir = dir;
    record.x = factory.x + d * HexDx[dir];
    record.y = factory.y + d * HexDy[dir];
    record.placed = true;
    record.side = factory.side;
    record.nation = factory.nation;
    record.lives = FullLives;
    record.energyStore = record.engine == EngineKind::Solar ? 50 : 100;
    // Must come before the creation check, which units still standing in the exit could make fail.
    ClearExitLanes(factory, d);
    if (!CanCreateVehicle(record) || record.driver != nullptr) return false;
    tvehicle* v = NewVehicleObject(record);
    if (v == nullptr) return false;
    if (record.control == VehicleControl::Manual) {
        // Slot 0 is never used, so 0 means nobody found yet and also stops both loops at the first
        // match. The first pass takes a soldier, engineer or scientist; only without one does the
        // second accept any type in the range between.
        int32_t place = 0;
        for (int32_t i = 1; i <= factory.occupantCount && i <= MaxOccupants && place == 0; ++i) {
            const int32_t type = HumanClassType(factory.occupants[i].get());
            if (type == ClassType::Soldier || type == ClassType::Engineer || type == ClassType::Scientist) place = i;
        }
        for (int32_t i = 1; i <= factory.occupantCount && i <= MaxOccupants && place == 0; ++i) {
            const int32_t type = HumanClassType(factory.occupants[i].get());
            if (type >= ClassType::Soldier && type <= ClassType::Scientist) place = i;
        }
        if (place > 0) {
            tclovek* driver = factory.occupants[place].get();
            const int32_t count = std::min<int32_t>(factory.occupantCount, MaxOccupants);
            // Closes the gap the driver leaves: with four inside and place 2, slots 3 and 4 move
            // down to 2 and 3, slot 4 is emptied and the count drops to 3.
            for (int32_t i = place; i < count; ++i) factory.occupants[i] = factory.occupants[i + 1];
            factory.occupants[count] = nullptr;
            --factory.occupantCount;
            driver->container = nullptr;
            Replace(factory);
            SeatDriver(*driver, *v);
            ClearOrders(driver);
            // The -1 is no map column; it goes with postY, which here holds the number of the
            // vehicle and not a row.
            driver->postX = -1;
            driver->postY = v->id;
            CurrentWorldHooks().PropagateSelection(&factory, factory.selected, false);
            CurrentSimHooks().RequestPanelRefresh(Panel::Command);
        }
    }
    // Comes after the seating, so the stats take the driver into account; without a suitable
    // occupant the vehicle rolls out empty.
    RecomputeVehicleStats(*v);
    StartActivity(*v, actRollOut, RollOutTicks, 1);
    // The way of the roll-out: slots 1 and 2 hold the factory's hex, slots 4 and 5 the hex where
    // the vehicle was created.
    v->fromToPos[1] = static_cast<int16_t>(factory.x);
    v->fromToPos[2] = static_cast<int16_t>(factory.y);
    v->fromToPos[4] = static_cast<int16_t>(v->x);
    v->fromToPos[5] = static_cast<int16_t>(v->y);
    RaiseScriptEvent(VehicleConstructedEvent, {v->id, factory.id});
    CurrentSimHooks().McOnVehicleConstructed(*v);
    if (v->side == PlayerSide) ShowWeaponHintOnce(v->weapon);
    return true;
}

}  // namespace sim
