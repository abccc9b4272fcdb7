/*
 * Advances the whole world by one tick. WorldTick first gathers a summary for each side, then lets
 * waiting crates and humans appear, runs ObjectTick over the placed objects, and ends with a
 * weapon pass that also handles fuel. ObjectTick finishes a completed activity, hands an idle unit
 * its next order and then steps the activity, first through WorkActivityStep and otherwise through
 * ActivityStep. The order matters: later passes read the summary, and the weapon pass reads the
 * skipsTick flag that ObjectTick sets. When the world is frozen the object pass is left out, and
 * the weapon pass still runs but picks no targets.
 */
#include "simulation/world_tick.h"

#include <algorithm>
#include <string>

#include "core/text_table.h"
#include "platform/clock.h"
#include "simulation/activity_completion.h"
#include "simulation/delayed_events.h"
#include "simulation/fire_ticks.h"
#include "simulation/order_execution.h"
#include "simulation/shots.h"
#include "simulation/sim_hooks.h"
#include "simulation/target_choice.h"
#include "simulation/weapon_reach.h"
#include "simulation/wild_creatures.h"
#include "simulation/work_activities.h"
#include "simulation/work_steps.h"
#include "world/action_clock.h"
#include "world/activity_codes.h"
#include "world/base_seams.h"
#include "world/boarding.h"
#include "world/character_names.h"
#include "world/common_hints.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/ground_cover.h"
#include "world/hex_geometry.h"
#include "world/laser_link_seams.h"
#include "world/laser_links.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/map_markers.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_removal.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_vehicles.h"
#include "world/shape.h"
#include "world/side_options.h"
#include "world/side_relations.h"
#include "world/side_summary.h"
#include "world/sight.h"
#include "world/stats_history.h"
#include "world/target_candidates.h"
#include "world/ticking_object.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

// Cleared before each object pass. If it is above 0 afterwards, the next pass starts at that slot
// instead of the old one, and all slots still get their turn because WorldPassSlot wraps round.
int32_t WorldPassResume = 0;

namespace {

constexpr int32_t StatsSampleTicks = 350;
constexpr int32_t AppearWindow = 525;
constexpr int32_t LandingWindow = 60;
constexpr int32_t DetectionSoundLead = 520;
constexpr int32_t PlaceRadius = 3;
constexpr int32_t BunkerHint = 15;
constexpr int32_t FuelHint = 10;
constexpr int32_t QuakeEffectKind = 24;
constexpr int32_t TechMatDet = 7;
constexpr int32_t TechMatPred = 9;
constexpr int32_t LongIdleTicks = 4200;
constexpr int32_t LongIdleText = 380;
constexpr int32_t CrateText = 381;
constexpr int32_t FuelText = 388;
constexpr int32_t AttackerMemoryTicks = 350;
constexpr int32_t UnlinkedTickLimit = 140;
constexpr int32_t DoubleLaserPeriod = 25;
constexpr uint8_t CrossedLinkShot = 0;
constexpr uint8_t DoubleLaserShot = 28;
constexpr int32_t OilFuel = 3334;
constexpr int32_t SolarRefill = 10;
constexpr int32_t SolarRestartFuel = 1000;
constexpr int32_t ContaminatedMark = 127;
constexpr uint8_t HoverMovement = 7;
constexpr int32_t LandingTicks = 20;
constexpr int32_t BehemothTurretSlots = 9;

// Relies on the step codes forming one unbroken range from actStep to actStepLast.
bool IsStepActivity(uint32_t a) {
    return a >= actStep && a <= actStepLast;
}

bool IsLabKindValue(int32_t kind) {
    return kind == BuildingKind::Lab || kind == BuildingKind::LabHalf || kind == BuildingKind::LabFull;
}

// Reads the side summary, so it is meaningful only after the summary walk of the same tick. A
// player without a valid side gets no forecast.
bool ForecastByPrediction() {
    return PlayerSide < SideCount && SideHasTechnology(PlayerSide, TechMatPred) && SideSummary[PlayerSide].labComputer;
}

// ---- The summary pass

void SelectionFlags(SideSummaryRecord& s, const tmapobject& o) {
    // Both flags can be set in one tick, when the selection mixes units in and out of unit mode.
    if (o.unitMode) {
        s.selectionFree = true;
    } else {
        s.selectionHeld = true;
    }
}

void CountProductControl(SideSummaryRecord& s, int32_t control) {
    if (control == VehicleControl::Remote) ++s.remoteUnits;
    if (control == VehicleControl::Computer) ++s.computerUnits;
}

// Adds one object to its side's record, which WorldTick has cleared just before. `hintShown` is
// shared by the whole walk, so the bunker hint comes up at most once however many unarmed bunkers
// there are.
void SummariseObject(tmapobject& o, bool& hintShown) {
    if (o.side >= SideCount) return;
    SideSummaryRecord& s = SideSummary[o.side];
    if (auto* human = As<tclovek>(&o)) {
        const int32_t c = human->humanClass;
        const auto specialist = [](int32_t k) {
            return k == HumanClass::Sniper || k == HumanClass::Mortarman || k == HumanClass::Bazooker;
        };
        if (specialist(c)) ++s.specialists;
        // A human in retraining is counted by the class in other1 as well, so a specialist on the
        // way already shows in the total.
        if (human->activity == actRetrain && specialist(human->other1)) ++s.specialists;
        if (human->nation <= 3) s.nationPresent[human->nation] = true;
        // Someone inside a container does not decide the state of the selection, even if still
        // marked as selected.
        if (human->selected && human->container == nullptr) SelectionFlags(s, o);
    } else if (auto* vehicle = As<tvehicle>(&o)) {
        CountProductControl(s, vehicle->control);
        if (vehicle->selected) SelectionFlags(s, o);
    } else if (auto* building = As<tbuilding>(&o)) {
        const int32_t kind = ObjectBuildingKind(building);
        if (IsOperational(building)) {
            if (IsLabKindValue(kind)) {
                // Both parts are read, so one operational lab can switch on two abilities.
                for (const uint8_t part : {building->labPartA, building->labPartB}) {
                    switch (BuildingKindOf(part)) {
                        case 11: s.labAldurium = true; break;
                        case 12: s.labComputer = true; break;
                        case 13: s.labBiological = true; break;
                        case 15: s.labOpto = true; break;
                        default: break;
                    }
                }
            }
            if (kind == BuildingKind::Workshop || kind == BuildingKind::Factory) {
                s.hasWorkshop = true;
                // A vehicle still being built or delivered already counts towards its control
                // type. Once the counter equals the length, as DeliveryStep sets it on success,
                // the factory stops counting it and the vehicle is counted as an object of its
                // own.
                if ((building->activity == actProduce || building->activity == actDeliverVehicle) &&
                    building->activityValue2 != building->activityValue1) {
                    CountProductControl(s, building->research[3]);
                }
            }
        }
        if (kind == BuildingKind::Turret) ++s.computerUnits;
        if (!hintShown && building->side == PlayerSide &&
            (kind == BuildingKind::Bunker || kind == BuildingKind::Turret) && building->turretWeapon == 0 &&
            building->activity != actUnderConstruction && building->activity != actBroken) {
            ShowCommonHintOnce(BunkerHint);
            hintShown = true;
        }
    }
    if (HasDoubleLaser(&o) && s.doubleLaserCount < MaxListedDoubleLasers) {
        // The list starts at index 1, so the count is raised before the slot is written. Lasers
        // beyond the limit are left out.
        ++s.doubleLaserCount;
        s.doubleLasers[s.doubleLaserCount] = &o;
        // Lets WeaponTick skip the search for crossed links in a tick without any listed double
        // laser.
        SideSummaryAnyLaser = true;
    }
}

// ---- Crates and humans waiting to appear

void CrateAppearance(tmapobject& crate) {
    const int32_t t = crate.animState3;
    if (t < 0 || t < CurrentTick || t > CurrentTick + AppearWindow) return;
    const bool player = PlayerSide < SideCount;
    bool byDetection = false;
    if (t <= CurrentTick + LandingWindow) {
        byDetection = player && SideHasTechnology(PlayerSide, TechMatDet) && SideSummary[PlayerSide].labOpto;
        const bool forecast = byDetection || PlayerTeamSees(crate) || RevealAll != 0;
        // Inside the landing window the forecast is written afresh, so a crate the player cannot
        // know of clears the flag an earlier one had set. The prediction test further down can set
        // it again.
        if (player) SideSummary[PlayerSide].crateForecast = forecast;
        // Placing is tried only while the crate is off the map. If no spot within the radius is
        // found the crate is removed, and the return is needed because it may not be touched after
        // that.
        if (!crate.placed && !PlaceNear(crate, PlaceRadius)) {
            RemoveGameObject(crate, true);
            return;
        }
        TrampleGroundUnder(&crate, crate.x, crate.y, 0);
        if (t == CurrentTick + LandingWindow) CurrentSimHooks().AddMaterializationEffect(crate.x, crate.y, forecast);
    }
    if (ForecastByPrediction()) {
        SideSummary[PlayerSide].crateForecast = true;
        if (t == CurrentTick + DetectionSoundLead) CurrentSimHooks().PlayDetectionSound(0);
    }
    if (player && SideSummary[PlayerSide].crateForecast && t == CurrentTick) {
        CurrentWorldHooks().SayExclamation(6, NearestHumanOfSide(crate.x, crate.y, PlayerSide), 26, 0, 0);
        AddLogMessage(nullptr, core::GetText(CrateText), 2, LogJump::ToHex, crate.x, crate.y);
        // A crate known only through detection, with nobody of the team seeing it, is remembered
        // under the fog instead.
        if (byDetection && !PlayerTeamSees(crate) && RevealAll == 0) CurrentWorldHooks().RememberFogCrateAt(crate);
    }
}

// Unlike a crate, which is placed up to 60 ticks early, a human is put on the map only on the due
// tick itself. The effect still plays 60 ticks before, and always as visible.
void HumanAppearance(tclovek& human) {
    const int32_t t = human.animState3;
    if (t < CurrentTick || t > CurrentTick + AppearWindow) return;
    if (t == CurrentTick && PlaceNear(human, PlaceRadius)) {
        TrampleGroundUnder(&human, human.x, human.y, 0);
        SetBirthTick(human);
    }
    if (ForecastByPrediction()) SideSummary[PlayerSide].crateForecast = true;
    if (t == CurrentTick + LandingWindow) CurrentSimHooks().AddMaterializationEffect(human.x, human.y, 1);
}

bool QuakeQueued() {
    for (const DelayedEvent* e = DelayedEventList.get(); e != nullptr; e = e->next.get()) {
        // Events already done can still be in the list, so they are passed over.
        if (e->kind == QuakeEffectKind && !e->done) return true;
    }
    return false;
}

// ---- The weapon pass

void WeaponTick(tmapobject& o) {
    if (o.skipsTick) return;
    if (auto* v = As<tvehicle>(&o); v != nullptr && IsBehemoth(v)) {
        BehemothFireTick(*v, false);
        return;
    }
    if (HasDoubleLaser(&o)) {
        // Adding the id spreads the double lasers over the 25 ticks: object 7 chooses a target
        // when the tick number leaves a remainder of 18.
        if (!WorldFrozen && CanFight(&o) && o.reloadLeft == 0 &&
            static_cast<uint32_t>(o.id + CurrentTick) % DoubleLaserPeriod == 0) {
            ChooseTarget(o, true);
        } else {
            o.fireTarget = nullptr;
        }
        tmapobject* target = o.fireTarget.get();
        if (target != nullptr && CanFireAt(&o, target))
            FireShot(o, target, target->x, target->y, true, DoubleLaserShot);
        // The shot was fired directly above, so the target is cleared to keep the ordinary fire
        // tick below from firing at it again.
        o.fireTarget = nullptr;
    } else if (WorldFrozen || !CanFight(&o)) {
        o.fireTarget = nullptr;
    } else {
        ChooseTarget(o, false);
    }
    // The target may have left the map since it was chosen, or be left over from an earlier tick.
    if (o.fireTarget != nullptr && !o.fireTarget->placed) o.fireTarget = nullptr;
    if (auto* h = As<tclovek>(&o)) {
        HumanFireTick(*h);
    } else if (auto* v = As<tvehicle>(&o)) {
        VehicleFireTick(*v);
        if (!WorldFrozen) VehicleFuelTick(*v);
    } else if (auto* b = As<tbuilding>(&o)) {
        BuildingTick(*b);
    }
    // The fire tick may have taken the object itself off the map, so this is asked again before
    // looking for a link.
    if (!SideSummaryAnyLaser || !o.placed) return;
    const LinkEnds ends = FindCrossedLink(o);
    if (ends.holder == nullptr || ends.partner == nullptr) return;
    // Both ends must be loaded and powered, since the link fires as a pair, and both are then
    // given the same reload time.
    if (ends.holder->reloadLeft != 0 || ends.partner->reloadLeft != 0) return;
    if (!HasPowerSource(ends.holder) || !HasPowerSource(ends.partner) || WorldFrozen) return;
    FireShot(*ends.holder, &o, o.x, o.y, true, CrossedLinkShot);
    FireShot(*ends.partner, &o, o.x, o.y, true, CrossedLinkShot);
    const auto reload = static_cast<uint8_t>(DefVehicles.weapon[DoubleLaserWeapon].attack.frequency[1]);
    ends.holder->reloadLeft = reload;
    ends.partner->reloadLeft = reload;
}

// ---- The object tick

void IdleCounter(tmapobject& o) {
    if (o.orders != nullptr && o.orders->letter != '[') {
        o.idleTicks = 0;
    } else if (auto* h = As<tclovek>(&o); h != nullptr && o.idleTicks > 10 &&
                                          (As<tvehicle>(h->container.get()) != nullptr || h->remoteCount > 0 || [&] {
                                              const int32_t k = ObjectBuildingKind(h->container.get());
                                              return k == BuildingKind::Armoury || k == BuildingKind::Barracks ||
                                                     k == BuildingKind::Breastwork || k == BuildingKind::Bunker;
                                          }())) {
        o.idleTicks = 0;
    } else if (As<tbuilding>(&o) != nullptr && o.idleTicks > 10 && [&] {
                   const int32_t k = ObjectBuildingKind(&o);
                   return k != BuildingKind::Workshop && k != BuildingKind::Factory && !IsLabKindValue(k);
               }()) {
        o.idleTicks = 0;
    } else {
        ++o.idleTicks;
    }
    auto* human = As<tclovek>(&o);
    if (human == nullptr || o.idleTicks < LongIdleTicks) return;
    // The log line comes once per idle spell, at a moment that depends on the id: object 7 is
    // named at 4200 + 700 = 4900 ticks. People who fell idle together are therefore not all listed
    // at once. The 64-bit sum keeps large ids from overflowing.
    const bool announce = static_cast<int64_t>(o.idleTicks) == LongIdleTicks + 100LL * o.id;
    CurrentWorldHooks().SayExclamation(9, &o, 34, announce ? 1 : 0, 0);
    if (announce) {
        std::u16string text = core::GetText(LongIdleText);
        text += u": ";
        text += CharacterDisplayName(human->name.str());
        AddLogMessage(&o, text, 6, LogJump::ToObjectAndSelect, 0, 0);
    }
}

void SmokeByDamage(tvehicle& v) {
    if (IsMastodon(&v)) return;
    // At -1 lives the share would divide by zero: taken as the largest share, the level stays as it is.
    if (v.lives == -1) {
        CurrentSimHooks().SmokeTick(v);
        return;
    }
    // The share is a whole-number division, so with 1000 maximum lives 600 gives 1 and no smoke,
    // 400 gives 2, 300 gives 3 and 200 gives 4. At 5 or more no branch applies and the level set
    // earlier stays.
    const int32_t q = v.maxLives / (v.lives + 1);
    if (q < 2) {
        CurrentSimHooks().SetSmokeLevel(v, 0);
    } else if (q == 2) {
        CurrentSimHooks().SetSmokeLevel(v, 4);
    } else if (q == 3) {
        CurrentSimHooks().SetSmokeLevel(v, 2);
    } else if (q == 4) {
        CurrentSimHooks().SetSmokeLevel(v, 1);
    }
    CurrentSimHooks().SmokeTick(v);
}

// animState4 remembers the link: -1 while linked, and a count from 1 upwards while not. The
// vehicle is taken off the map and put back only when that state changes, with the flag false
// while unlinked. A vehicle in the middle of an activity is treated as linked, so losing control
// takes effect once it is idle.
void RemoteLinkUpkeep(tvehicle& v) {
    if (v.control != VehicleControl::Remote) return;
    if (HasRemoteLink(&v) || v.activity != actIdle) {
        if (v.animState4 != -1) {
            RemoveObjectFromMap(v, true);
            PlaceObjectOnMap(v, true);
            RecomputeVehicleStats(v);
            v.animState4 = -1;
            RefreshMapMarkers();
        }
        return;
    }
    if (v.animState4 < 1) {
        RemoveObjectFromMap(v, true);
        PlaceObjectOnMap(v, false);
        RecomputeVehicleStats(v);
        v.animState4 = 1;
        RefreshMapMarkers();
    }
    ++v.animState4;
    // The count starts at 1 and is raised in the same tick, so orders are dropped from the 140th
    // unlinked tick on. The 'D' and 'd' orders are spared.
    if (v.animState4 > UnlinkedTickLimit && !HeadOrderIs(v, 'D') && !HeadOrderIs(v, 'd')) ClearOrders(&v);
}

// Orders are looked at only between activities. A unit that is not ready may still carry out the
// few letters listed here. Failing that, a human sitting in a vehicle hands his orders to it, or
// loses them if the vehicle already has its own.
void RunOrders(tmapobject& o) {
    if (o.activity != actIdle) return;
    if (UnitIsReady(&o)) {
        ExecuteHeadOrder(o);
        return;
    }
    if (o.orders != nullptr) {
        switch (o.orders->letter) {
            case 'D':
            case 'K':
            case 'U':
            case 'd':
            case 'm':
            case 'u': ExecuteHeadOrder(o); return;
            default: break;
        }
    }
    auto* human = As<tclovek>(&o);
    if (human == nullptr || o.orders == nullptr) return;
    if (auto* vehicle = As<tvehicle>(human->container.get())) {
        if (vehicle->orders == nullptr) {
            MoveOrders(human, vehicle);
        } else {
            ClearOrders(human);
        }
    }
}

// The post goes where the object now stands, when it follows the object.
void PostFollows(tmapobject& o) {
    if (!o.planFlag) return;
    o.postX = o.x;
    o.postY = o.y;
}

// One 36th of a turn of the weapon per sixth of the activity: `back` turns it the other way.
void SwingWeapon(tmapobject& o, bool back) {
    // The first test also keeps the divisor from being 0. With a length of 24 the weapon moves on
    // every fourth step, and adding 35 modulo 36 is one step back without going negative.
    if (o.activityValue1 < 6 || o.activityValue2 % (o.activityValue1 / 6) != 0) return;
    o.turretAngle = static_cast<int8_t>(back ? (o.turretAngle + 35) % 36 : (o.turretAngle + 1) % 36);
}

// Moves an object from hex to hex. prevX and prevY hold the hex being entered, and the object
// takes it over once, just past the middle of the activity. A linked pusher copies the counter and
// changes hex on the same step, so the two stay together.
void StepActivity(tmapobject& o) {
    o.state = TrafficState::Moving;
    ++o.activityValue2;
    if (tmapobject* pusher = FindLinkingObject(&o)) {
        pusher->activityValue2 = o.activityValue2;
        pusher->activityValue1 = o.activityValue1;
    }
    // The hex being entered may lie off the map, in which case there is no occupant to look for.
    tmapobject* t = IsHexOnMap(o.prevX, o.prevY) ? MapCell(o.prevX, o.prevY).occupant : nullptr;
    auto* human = As<tclovek>(&o);
    auto* vehicle = As<tvehicle>(t);
    // If the hex ahead holds a vehicle without a driver, a human on foot boards it one step before
    // the end of the move.
    if (vehicle != nullptr && t != &o && human != nullptr && vehicle->driver == nullptr &&
        o.activityValue2 == o.activityValue1 - 1) {
        const bool post = o.planFlag;
        BoardVehicle(*human, *vehicle);
        if (post) {
            // A post of -1 with the vehicle's id in postY ties the post to the vehicle instead of
            // to a hex.
            human->postX = -1;
            human->postY = vehicle->id;
        }
        CurrentWorldHooks().SayExclamation(2, human, 15, 0, 0);
        return;
    }
    // With a length of 24 the middle is (24 + 1) / 2 = 12, so the change comes on step 13.
    // Clearing betweenHexes keeps it from happening twice. The object is removed before its
    // coordinates change and placed after, so that the map lets go of the hexes it really held.
    if (o.betweenHexes && (o.activityValue1 + 1) / 2 < o.activityValue2) {
        RemoveMovingObject(o, true);
        o.betweenHexes = false;
        o.x = o.prevX;
        o.y = o.prevY;
        o.dir = o.moveFacing;
        PostFollows(o);
        TrampleGroundUnder(&o, o.x, o.y, o.dir);
        PlaceMovingObject(o, true);
        if (tmapobject* pusher = FindLinkingObject(&o)) {
            RemoveMovingObject(*pusher, true);
            pusher->betweenHexes = false;
            pusher->x = pusher->prevX;
            pusher->y = pusher->prevY;
            pusher->dir = pusher->moveFacing;
            PlaceMovingObject(*pusher, true);
        }
        if (IsBehemoth(&o) && o.activity == 2) DestroyEnvironmentAround(o);
    }
    if (auto* v = As<tvehicle>(&o)) {
        const bool swings = v->rotateType == 3 || v->rotateType == 4 || v->rotateType == 7;
        // The weapon swings along with the step only while it is not held on a target.
        if (swings && v->aimHold == 0) {
            if (o.activity == 1 || o.activity == 4) SwingWeapon(o, true);
            if (o.activity == 3 || o.activity == 6) SwingWeapon(o, false);
        }
    }
}

// Turns an object on the spot. The new direction is taken once, just past the middle, while the
// visible angles move in small steps. One of the six directions equals 6 of the 36 angle units, so
// a Behemoth's hull, moving one unit every 6 steps, covers a full change of direction in 36 steps.
void TurnActivity(tmapobject& o) {
    o.state = TrafficState::Moving;
    ++o.activityValue2;
    const bool back = o.activity == actTurnLeft || o.activity == actAimTurnLeft;
    if (auto* v = As<tvehicle>(&o)) {
        if (IsBehemoth(v) && v->aimHold == 0 && o.activityValue2 % 6 == 0) {
            v->hullAngle = static_cast<int16_t>(back ? (v->hullAngle + 35) % 36 : (v->hullAngle + 1) % 36);
        }
        if (IsMastodon(v) && v->driver != nullptr) SwingWeapon(*v->driver, back);
    }
    if (o.moveDir != o.dir && (o.activityValue1 + 1) / 2 < o.activityValue2) {
        o.dir = o.moveDir;
        TrampleGroundUnder(&o, o.x, o.y, o.dir);
    }
}

void IdleStep(tmapobject& o) {
    if (auto* b = As<tbuilding>(&o)) {
        o.state = TrafficState::Standing;
        const int32_t kind = ObjectBuildingKind(b);
        // A mine needs no order: whenever it is idle it goes to work by itself, at the interval
        // worked out for it.
        if (kind == BuildingKind::OilMine || kind == BuildingKind::AlduriteMine) {
            o.activity = actMine;
            o.activityValue2 = 1;
            o.activityValue1 = ProductionInterval(*b);
        }
        // These buildings train their occupants on watch; a bunker does so only while its base has
        // power.
        const bool garrison = kind == BuildingKind::Armoury || kind == BuildingKind::Barracks ||
                              kind == BuildingKind::Breastwork || kind == BuildingKind::Fort ||
                              (kind == BuildingKind::Bunker && !BaseUnpowered(b->baseNumber));
        if (garrison) {
            for (int32_t i = 1; i <= b->occupantCount && i <= MaxOccupants; ++i) {
                tclovek* h = b->occupants[i].get();
                // Adding the id staggers the occupants, so each gets his turn once in 25 counts
                // but not all on the same tick.
                if (h != nullptr && h->activity == actIdle && (h->activityValue2 + h->id) % 25 == 0) {
                    GarrisonStep(*h, *b);
                }
            }
        }
    } else {
        o.state = o.unitMode && IsOperational(&o) ? TrafficState::IdleGivingWay : TrafficState::Standing;
    }
    ++o.activityValue2;
}

// The site's own counter is not raised here: it moves only when ConstructionStep adds the
// builder's rate. The builder works when his counter stands at 1, and wrapping it past 24 gives
// him one turn per round of 25.
void ConstructionSiteStep(tbuilding& b) {
    tclovek* builder = b.mason.get();
    if (b.activityValue2 >= b.activityValue1 || builder == nullptr) return;
    if (builder->activityValue2 > 24) builder->activityValue2 = 0;
    if (builder->activityValue2 == 1) ConstructionStep(*builder, b);
}

// Steps the activities that WorkActivityStep did not take. For heal, repair and construct, the
// work falls on the step where the counter reaches 1, so an activity started at 0 takes effect on
// its first step and then only plays out.
void ActivityStep(tmapobject& o) {
    const uint32_t a = o.activity;
    auto* human = As<tclovek>(&o);
    switch (a) {
        case actIdle: IdleStep(o); return;
        case actTurnLeft:
        case actTurnRight:
        case actAimTurnLeft:
        case actAimTurnRight: TurnActivity(o); return;
        case actSwitchRunning:
            o.state = TrafficState::Moving;
            ++o.activityValue2;
            return;
        case actAnimate:
            ++o.activityValue2;
            if (o.phase == 10 && o.activityValue2 == o.activityValue1 / 2) {
                const HexPos ahead = StepHex({o.x, o.y}, o.dir, 2);
                TrampleGrassAt(ahead.x, ahead.y);
            }
            return;
        case actHeal:
        case actRepairVehicle:
            ++o.activityValue2;
            if (human != nullptr && o.actionTarget != nullptr) {
                tmapobject& target = *o.actionTarget;
                if (a == actRepairVehicle) {
                    if (o.activityValue2 == 1) RepairVehicleStep(*human, target);
                    return;
                }
                if (o.activityValue2 == 1) HealStep(*human, target);
                // The target is checked again because the healing step can have ended the link to
                // it.
                if (o.actionTarget == nullptr) return;
                target.tendedBy = &o;
                // A patient without orders drops its plan when the healer has more to do or the
                // patient is still at WoundedLives or below.
                if (target.orders == nullptr && (o.orders != nullptr || target.lives <= WoundedLives)) target.plan = 0;
            }
            return;
        case actStandUp:
            ++o.activityValue2;
            // Standing up takes effect on the last step. The human shrinks to one hex and moves
            // into the one ahead, so he is taken off the map at his old size and put back at the
            // new one.
            if (human != nullptr && o.activityValue2 == o.activityValue1) {
                RemoveObjectFromMap(o, true);
                o.unitSize = 1;
                human->crawl = false;
                const HexPos next = StepHex({o.x, o.y}, o.moveDir);
                o.x = next.x;
                o.y = next.y;
                PostFollows(o);
                RecomputeHumanStats(*human);
                PlaceObjectOnMap(o, true);
                InfoRefreshPending = true;
            }
            return;
        case actUnderConstruction:
            if (auto* b = As<tbuilding>(&o)) ConstructionSiteStep(*b);
            return;
        case actConstruct:
            ++o.activityValue2;
            if (o.activityValue2 == 1) {
                if (auto* b = As<tbuilding>(o.actionTarget.get())) ConstructionStep(o, *b);
            }
            return;
        case actRepairBuilding: {
            ++o.activityValue2;
            auto* b = As<tbuilding>(o.actionTarget.get());
            if (b == nullptr) return;
            // A damaged building is repaired at the start of the round. One at full lives is
            // visited one step before the end, where RepairBuildingStep can raise its level, so
            // gaining a level costs nearly a whole round.
            if ((o.activityValue2 == 1 && b->lives < b->maxLives) ||
                (o.activityValue2 == o.activityValue1 - 1 && b->lives >= b->maxLives)) {
                RepairBuildingStep(o, b);
            }
            return;
        }
        case actArrive:
            o.state = TrafficState::Standing;
            ++o.activityValue2;
            return;
        case actRetrain:
        case actTame:
        case actHack:
        case actContaminate:
        case actTeleportRecharge:
        case actEonEntered:
            // Activities in this group stand still while the world is frozen.
            if (!WorldFrozen) ++o.activityValue2;
            return;
        case actCapture:
            if (WorldFrozen) return;
            ++o.activityValue2;
            // While the 'e' order remains at the head, the counter goes back to 1 and the length
            // shrinks by one: 100, 99, 98 and so on down to 50. Only then can the counter stay at
            // the length and the activity finish.
            if (o.activityValue2 >= o.activityValue1 && o.activityValue1 > 50 && IsOperational(&o) &&
                HeadOrderIs(o, 'e')) {
                o.activityValue2 = 1;
                --o.activityValue1;
                o.activityFlag = true;
            }
            return;
        // Held below the length, so a broken building with a length above 1 does not leave this
        // state through the finish check.
        case actBroken: o.activityValue2 = std::clamp(o.activityValue2, 1, std::max(o.activityValue1 - 1, 1)); return;
        case actHeld: o.activityValue2 = std::clamp(o.activityValue2, 1, std::max(o.activityValue1, 1)); return;
        case actGenerateIdle:
            // A plant in reserve goes round its cycle for as long as it stands by: the counter restarts when it
            // reaches the length, where the finish check would end the activity and leave the plant idle until the
            // next recount.
            ++o.activityValue2;
            if (o.activityValue2 >= o.activityValue1) o.activityValue2 = 1;
            return;
        case actAim: return;
        case actWaitMaterial:
            ++o.activityValue2;
            // Cancelling while waiting clears all the orders, not just the 'x' at their head.
            if (HeadOrderIs(o, 'x')) {
                ClearOrders(&o);
                o.activity = actIdle;
                o.activityValue2 = 1;
                o.activityFlag = true;
                CurrentSimHooks().RequestPanelRefresh(Panel::Command);
            }
            return;
        default:
            if (IsStepActivity(a)) {
                StepActivity(o);
                return;
            }
            // Every other code, and until their steps are built the work codes, count up.
            ++o.activityValue2;
            return;
    }
}

// Brings dependent things into line after the step, by comparing with the position saved before
// it. Laser and power links depend on where the object stands, a driver shares his vehicle's
// coordinates, and a Behemoth's turrets must follow both its moves and its turns.
void AfterStep(tmapobject& o, int32_t oldX, int32_t oldY, uint8_t oldDir) {
    const bool moved = o.x != oldX || o.y != oldY;
    auto* v = As<tvehicle>(&o);
    if (v != nullptr && !IsStepActivity(o.activity) && v->movementType == HoverMovement && v->animState3 > 0) {
        ++v->animState3;
    }
    if (moved && HasDoubleLaser(&o)) LinkDoubleLasers(o);
    if (moved && HasTimeLapser(&o)) RestartPowerLink(o);
    if (v == nullptr) return;
    if ((v->control == VehicleControl::Manual || v->control == VehicleControl::Rider) && v->driver != nullptr) {
        v->driver->x = v->x;
        v->driver->y = v->y;
    }
    if (IsBehemoth(v) && (moved || v->dir != oldDir)) PlaceBehemothTurrets(*v);
}

// Must run on every way out of ObjectTick. A removal asked for while the object was ticking is
// carried out here, when nothing in the tick needs the object any more. TickingObjectId is cleared
// first, so the object no longer counts as ticking when it is removed.
void EndObjectTick(tmapobject& o) {
    TickingObjectId = 0;
    if (DeferredRemovalId != 0 && DeferredRemovalId == o.id) {
        DeferredRemovalId = 0;
        RemoveGameObject(o, true);
        return;
    }
    DeferredRemovalId = 0;
}

}  // namespace

void ResetWorldTick() {
    PathSearchBudget = 0;
    WorldPassStart = 1;
}

// Gives the slot for the i-th turn of a pass that begins at `start` and wraps round. With start 5
// and count 8, turn 1 is slot 5, turn 4 is slot 8 and turn 5 is slot 1. The second modulo handles
// a negative remainder, the 64-bit sum prevents overflow, and `count` must not be 0.
int32_t WorldPassSlot(int32_t i, int32_t start, int32_t count) {
    return static_cast<int32_t>(((static_cast<int64_t>(i) + start - 2) % count + count) % count + 1);
}

// For a start from 1 to `count`, each slot appears exactly once; a count of 0 or less gives an
// empty list.
std::vector<int32_t> WorldPassOrder(int32_t start, int32_t count) {
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int32_t i = 1; i <= count; ++i) order.push_back(WorldPassSlot(i, start, count));
    return order;
}

void WorldTick() {
    // At most one tick's worth of unused search budget is carried over, so a tick never starts
    // with more than twice the regular amount.
    if (PathSearchBudget > SearchBudgetPerTick) PathSearchBudget = SearchBudgetPerTick;
    PathSearchBudget += SearchBudgetPerTick;
    if (CurrentTick % StatsSampleTicks == 0) TakeStatsSample(false);
    // If the hint was shown earlier, the walk starts with it marked as done. Hint numbers start at
    // 1 and the table at 0.
    bool hintShown = (CommonHintsShown & CommonHintTable[BunkerHint - 1].mask) != 0;
    ClearSideSummary();

    const int32_t count = ObjectCount();
    for (tmapobject& o : TableWalk(count)) {
        if (o.placed) SummariseObject(o, hintShown);
    }
    // A crate can be removed on the way; the next one is taken first.
    const auto& waiting = OffTableObjects();
    for (auto it = waiting.begin(); it != waiting.end();) {
        tmapobject* o = *it++;
        if (As<tcrate>(o) != nullptr) CrateAppearance(*o);
    }
    for (tmapobject& o : TableWalk(count)) {
        if (!o.placed) {
            // Off the map, without a container and not a dead record: only such a human can still
            // be waiting to appear. Others are unplaced because they sit inside something or are
            // dead.
            if (auto* h = As<tclovek>(&o); h != nullptr && h->container == nullptr && !h->deadRecord) {
                HumanAppearance(*h);
            }
        }
    }
    if (PlayerSide < SideCount && QuakeQueued()) SideSummary[PlayerSide].quakePending = true;
    if (MainSelectedObject == nullptr && SingleSelectedObject != nullptr &&
        IsPlayerControllable(SingleSelectedObject.get())) {
        MainSelectedObject = SingleSelectedObject;
    }

    if (!WorldFrozen) {
        WorldPassResume = 0;
        // Counted afresh, since the appearances above come in between. Each slot is also looked up
        // at its own turn, because an earlier object's tick may have emptied it or taken its
        // object off the map.
        const int32_t passCount = ObjectCount();
        for (int32_t i = 1; i <= passCount; ++i) {
            tmapobject* o = ObjectAt(WorldPassSlot(i, WorldPassStart, passCount));
            if (o != nullptr && o->placed) ObjectTick(*o);
        }
        if (WorldPassResume > 0) WorldPassStart = WorldPassResume;
    }

    // If the leader of the selection can no longer act after the object pass, another is picked
    // before the weapons fire.
    if (tmapobject* main = MainSelectedObject.get();
        main != nullptr && main->activity != actUnderConstruction && main->lives <= UnfitLives && !IsStimulated(main)) {
        CurrentWorldHooks().PickLeaderOfSelection();
    }

    const int32_t weaponCount = ObjectCount();
    for (int32_t n = 1; n <= weaponCount; ++n) {
        tmapobject* o = ObjectAt(n);
        if (o != nullptr && o->placed) WeaponTick(*o);
    }
}

// One object's turn, in a fixed order: selection, clock, fuel and health upkeep, finishing the old
// activity, orders, the step, and its consequences. TickingObjectId marks the object for the whole
// turn, so every return has to pass through EndObjectTick.
void ObjectTick(tmapobject& o) {
    TickingObjectId = o.id;
    DeferredRemovalId = 0;
    auto* human = As<tclovek>(&o);
    auto* vehicle = As<tvehicle>(&o);

    // 2, 3: the selection.
    if (o.selected && PlayerSide != 0 && o.side != PlayerSide && !PlayerTeamSees(o) && RevealAll == 0) {
        CurrentWorldHooks().SetObjectSelected(&o, false);
    }
    if (o.selected && MainSelectedObject == nullptr && SingleSelectedObject == nullptr && IsPlayerControllable(&o) &&
        IsOperational(&o)) {
        MainSelectedObject = &o;
    }
    // 4: sleep, and the damage flash the interface shows.
    if (human != nullptr) {
        if (human->sleepTicks > 0) --human->sleepTicks;
        if (o.hitFlashMs > 0 &&
            platform::TicksElapsed(static_cast<uint32_t>(o.hitFlashMs), platform::GetTickCount()) > 2000)
            o.hitFlashMs = 0;
    }
    // 5: the action clock.
    o.skipsTick = !AdvanceActionClock(o, true);
    if (o.skipsTick) {
        EndObjectTick(o);
        return;
    }
    IdleCounter(o);
    // 7: refuelling from the cargo bay.
    if (vehicle != nullptr && vehicle->engine == EngineKind::Combustion &&
        (vehicle->weapon == 12 || vehicle->weapon == 32 || vehicle->weapon == 51) &&
        vehicle->fuel < vehicle->fuelCapacity / 5 && vehicle->cargo[Material::Oil] > 0) {
        vehicle->outOfFuel = false;
        vehicle->fuel += OilFuel;
        --vehicle->cargo[Material::Oil];
        --vehicle->cargoTotal;
        RecomputeVehicleStats(*vehicle);
    }
    // 8: a contaminated scientist.
    if (human != nullptr && human->humanClass == HumanClass::Scientist && human->contaminated() == ContaminatedMark &&
        o.lives > 0) {
        --o.lives;
    }
    // 9: an airborne hover vehicle that cannot fly on lands.
    if (vehicle != nullptr && vehicle->movementType == HoverMovement && vehicle->animState3 != 0 &&
        o.activity == actIdle && !IsOperational(&o)) {
        o.activity = actLand;
        o.activityValue1 = LandingTicks;
        o.activityValue2 = 0;
        o.activityFlag = true;
    }
    // 10: unit mode.
    if (o.side < SideCount && SideHoldMode[o.side] == 0 && !o.unitMode && o.orders != nullptr && o.planFlag &&
        As<tbuilding>(&o) == nullptr && !HeadOrderIs(o, 'H')) {
        o.unitMode = true;
        if (IsOperational(&o)) o.state = TrafficState::IdleGivingWay;
        if (o.selected) CurrentSimHooks().RequestPanelRefresh(Panel::Command);
    }
    if (vehicle != nullptr && vehicle->vehicleType == VehicleType::Behemoth) o.unitMode = false;
    // 11: the last attacker.
    if (o.lastAttackerId != 0 &&
        (ObjectAt(o.lastAttackerId) == nullptr || CurrentTick - o.lastHitTick > AttackerMemoryTicks)) {
        o.lastAttackerId = 0;
        o.lastHitTick = 0;
    }
    // 12: smoke.
    if (vehicle != nullptr) SmokeByDamage(*vehicle);
    // 13: wild creatures.
    if (o.nation == 0) {
        if (human != nullptr && human->humanClass == HumanClass::Apeman && o.side == 0) {
            WildApemanTick(*human);
        } else if (vehicle != nullptr && IsMastodon(vehicle) && vehicle->driver == nullptr) {
            WildMastodonTick(*vehicle);
        } else if (human != nullptr && IsTiger(human)) {
            WildTigerTick(*human);
        } else if (human != nullptr && IsPhororhacos(human)) {
            WildBirdTick(*human);
        }
    }
    // 14: a finished activity.
    if (o.activity > actLast) {
        o.activity = actIdle;
        o.activityValue2 = 0;
    }
    // The test is for equality, which is why the steps either stop exactly at the length or stay
    // below it. Finishing comes before RunOrders, so a unit left idle here can begin its next
    // order in the same tick.
    if (o.activity > actIdle && o.activityValue2 == o.activityValue1) FinishActivity(o);
    // 15: the remote link.
    if (vehicle != nullptr) RemoteLinkUpkeep(*vehicle);
    // 16: orders.
    RunOrders(o);
    // 17, 18: the activity step and its consequences.
    if (o.activity > actLast) {
        o.activity = actIdle;
        o.activityValue2 = 0;
    }
    const int32_t oldX = o.x, oldY = o.y;
    const uint8_t oldDir = o.dir;
    const WorkStep work = WorkActivityStep(o);
    // The step has taken the object off the map or removed it, so the upkeep in AfterStep must not
    // run.
    if (work == WorkStep::EndsTick) {
        EndObjectTick(o);
        return;
    }
    if (work == WorkStep::NotWork) ActivityStep(o);
    AfterStep(o, oldX, oldY, oldDir);
    EndObjectTick(o);
}

// Burns fuel while the vehicle moves, turns or takes off; engines other than solar and combustion
// use none here. Solar vehicles also recharge, moving or not.
void VehicleFuelTick(tvehicle& v) {
    const uint32_t a = v.activity;
    const bool running = (a >= actStep && a <= actTurnRight) || a == actSwitchRunning || a == actTakeOff;
    tclovek* driver = v.driver.get();
    if (running && v.fuelCapacity > 0) {
        if (v.fuel > 0) {
            const int32_t use = v.engine == EngineKind::Solar        ? UpgradeValue(2, v.side)
                                : v.engine == EngineKind::Combustion ? UpgradeValue(3, v.side)
                                                                     : 0;
            v.fuel = std::max(0, v.fuel - use);
            if (v.fuel == 0) {
                // The hint is shown on the tick the tank runs dry, and only to the vehicle's
                // owner.
                if (!v.outOfFuel && v.side == PlayerSide) {
                    CurrentWorldHooks().AddHint(core::GetText(FuelText), 30000, 2, v.id, -1);
                    ShowCommonHintOnce(FuelHint);
                }
                v.outOfFuel = true;
                RecomputeVehicleStats(v);
            }
            // The driver of a stranded combustion vehicle is given work at once: a 'U' order, and
            // before it, if he is a mechanic, a 't' order aimed at the vehicle itself.
            if (v.outOfFuel && v.engine == EngineKind::Combustion && driver != nullptr) {
                if (HumanClassType(driver) == ClassType::Mechanic) {
                    OrderNode* push = PushOrder(v, v.planFlag);
                    push->letter = 't';
                    push->target = &v;
                }
                PushOrder(v, v.planFlag)->letter = 'U';
            }
            if (v.outOfFuel) {
                CurrentWorldHooks().SayExclamation(9, &v, 33, 1, 0);
            } else if (v.fuel < v.fuelCapacity / 4 && v.engine != EngineKind::Solar) {
                CurrentWorldHooks().SayExclamation(9, &v, 32, 0, 0);
            }
        } else if (v.outOfFuel) {
            tmapobject* speaker = driver != nullptr ? driver : FindLinkingObject(&v);
            CurrentWorldHooks().SayExclamation(9, speaker, 33, 0, 0);
        }
    }
    if (v.engine != EngineKind::Solar) return;
    // Each solar vehicle gains 10 fuel every fourth tick, and the id spreads these gains over
    // different ticks.
    if (static_cast<uint32_t>(CurrentTick + v.id) % 4 == 0 && v.fuel < v.fuelCapacity) {
        v.fuel = std::min(v.fuel + SolarRefill, v.fuelCapacity);
    }
    // It starts again only above 1000 fuel, not at the first gain. From empty that takes 101 gains
    // of 10, so it does not stop and start with every few drops.
    if (v.outOfFuel && v.fuel > SolarRestartFuel) {
        v.outOfFuel = false;
        RecomputeVehicleStats(v);
    }
}

// Turns each turret's mounting offsets by the hull's direction and adds the Behemoth's position.
// The rotation row holds a 2 by 2 matrix: its first two numbers give x and the last two give y.
// Turrets also take over the drawing position and direction, so they stay fixed to the hull; empty
// slots are skipped.
void PlaceBehemothTurrets(tvehicle& b) {
    // The turrets move without being put on the map again.
    NoteCandidateChange();
    b.hullAngle = static_cast<int16_t>(6 * b.dir);
    const auto& r = ShapeRotation[b.dir % 6];
    for (int32_t i = 1; i <= BehemothTurretSlots; ++i) {
        tvehicle* t = b.turretSlots[i].get();
        if (t == nullptr) continue;
        t->x = b.x + r[0] * t->mountOffsetA + r[1] * t->mountOffsetB;
        t->y = b.y + r[2] * t->mountOffsetA + r[3] * t->mountOffsetB;
        t->drawX = b.drawX;
        t->drawY = b.drawY;
        t->dir = b.dir;
        t->hullAngle = static_cast<int16_t>(6 * b.dir);
    }
}

}  // namespace sim
