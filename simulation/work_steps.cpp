/*
 * Carries out a single turn of work by one worker and applies its whole effect: progress or lives,
 * experience, announcements and the reset of the idle counters. The activity code decides when a
 * turn is due and calls in here; the functions only check that there is still something to do.
 * Healing and repair pass through FriendlyWorkEarns, which decides whether the worker learns from
 * it. Research and production stop exactly at the activity's length, because the object tick
 * recognises a finished activity by equality.
 */
#include "simulation/work_steps.h"

#include <algorithm>

#include "core/text_table.h"
#include "platform/rounding.h"
#include "simulation/damage.h"
#include "simulation/lives_tick.h"
#include "simulation/sim_hooks.h"
#include "world/activity_codes.h"
#include "world/boarding.h"
#include "world/building_changes.h"
#include "world/game_state.h"
#include "world/message_log.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/skills.h"
#include "world/stats_history.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t UnitGoesFromRedEvent = 59;

constexpr int32_t WorkCategory = 2;
constexpr int32_t HealedCode = 14;
constexpr int32_t BuiltCode = 10;
constexpr int32_t ResearchedCode = 12;
constexpr int32_t ProducedCode = 13;

constexpr int32_t ProducedText = 383;
constexpr int32_t BuiltText = 453;
constexpr int32_t ResearchedText = 462;
constexpr int32_t ResearchLogKind = 3;
constexpr int32_t BuiltLogKind = 4;
constexpr int32_t ProducedLogKind = 5;

constexpr int32_t BuiltStatsEvent = 1;
constexpr int32_t ProducedStatsEvent = 0;

constexpr int32_t MaxLives = 1000;
constexpr int32_t MaxBuildingLevel = 10;
constexpr int32_t EngineeringSkill = 2;
constexpr int32_t GarrisonPoints = 10;
// A scientist of this nation researches a tenth faster in a multiplayer game.
constexpr int32_t QuickResearchNation = 1;

// This reads only the attitude of the worker's side towards the target's, not the reverse. A side
// number outside the table makes the two no friends.
bool IsFriendOf(const tmapobject& worker, const tmapobject& target) {
    if (!IsSideNumber(worker.side) || !IsSideNumber(target.side)) return false;
    return SideAttitudes[worker.side][target.side] == Attitude::Friend;
}

// Work on a friend's unit first makes up for the damage its own side did to it (a negative `expShield`), and only
// work on a unit whose shield is then 0 or more is worth experience; work on anyone else's raises the shield and is
// worth nothing. Whether the worker earns experience.
bool FriendlyWorkEarns(const tmapobject& worker, tmapobject& target, int32_t amount) {
    if (!IsFriendOf(worker, target)) {
        target.expShield += amount;
        return false;
    }
    // With a shield of -30, work of 20 brings it to -10 and earns nothing. The next 20 is capped
    // at 0, and that turn already earns experience.
    if (target.expShield < 0) target.expShield = std::min(target.expShield + amount, 0);
    return target.expShield >= 0;
}

void Say(tmapobject& worker, int32_t code) {
    CurrentWorldHooks().SayExclamation(WorkCategory, &worker, code, 0, 0);
}

void Log(const tmapobject& object, int32_t text, int32_t kind) {
    AddLogMessage(&object, core::GetText(text), kind, LogJump::ToObjectAndSelect, 0, 0);
}

// Takes the object off the map, lets `change` run, recomputes its values and puts it back.
template <class F>
void Replaced(tmapobject& object, F&& change) {
    RemoveObjectFromMap(object, true);
    change();
    RecomputeStatsWithContainer(object);
    PlaceObjectOnMap(object, true);
}

// Building types are numbered from 1; null for any other number lets the callers leave out what
// depends on the type.
const tdefbuilding* TypeOf(const tbuilding& building) {
    if (building.buildingType < 1 || building.buildingType > MaxBuilding) return nullptr;
    return &DefBuildings.building[building.buildingType];
}

// Progress is scaled to a thousand lives, so 25 of 200 gives 125.
int32_t LivesForProgress(int32_t progress, int32_t total) {
    return platform::RoundHalfEven32(static_cast<double>(progress) * 1000.0 / total);
}

}  // namespace

// Adds the healer's rate in lives up to MaxLives. A negative `dying` or no lives left is beyond
// healing, while a positive one marks a patient who can still be brought back. That happens once
// the lives pass UnfitLives: he is set idle, loses his old orders, and the rescue is passed on to
// the experience award.
void HealStep(tclovek& healer, tmapobject& patient) {
    if (patient.dying < 0 || patient.lives <= 0 || patient.lives >= MaxLives) return;
    const int32_t rate = healer.workRate;
    patient.lives += rate;
    LivesChanged = true;
    if (patient.lives >= MaxLives) {
        patient.lives = MaxLives;
        Say(healer, HealedCode);
    }
    bool rescue = false;
    if (patient.dying > 0 && patient.lives > UnfitLives) {
        Replaced(patient, [&] {
            patient.dying = 0;
            patient.activity = actIdle;
            patient.activityValue1 = 1;
            patient.activityValue2 = 1;
        });
        ClearOrders(&patient);
        patient.tendedBy = &healer;
        rescue = true;
    }
    if (FriendlyWorkEarns(healer, patient, rate)) AwardHealExperience(&healer, rate, rescue);
    healer.idleTicks = 0;
}

// Adds lives, brings a disabled vehicle back above UnfitLives and may take it over. The script
// event and the hook can run code that removes either object, so both are held by ObjectRef and
// looked at again after each call.
void RepairVehicleStep(tclovek& mechanic, tmapobject& target) {
    auto* vehicle = As<tvehicle>(&target);
    if (vehicle == nullptr || vehicle->dying < 0 || vehicle->lives <= 0) return;
    const ObjectRef mechanicRef(&mechanic);
    const ObjectRef vehicleRef(vehicle);
    const int32_t rate = mechanic.workRate;
    // This is a whole-number division: a rate of 100 against a defence of 30 gives 3 lives, and a
    // rate below the defence gives none.
    const int32_t b = rate / ChassisDefend(*vehicle);
    vehicle->lives = std::min(vehicle->lives + b, MaxLives);
    if (vehicle->dying > 0 && vehicle->lives > UnfitLives) {
        Replaced(*vehicle, [&] { vehicle->dying = 0; });
        ClearOrders(vehicle);
        RaiseScriptEvent(UnitGoesFromRedEvent, {vehicle->id});
        if (mechanicRef.get() == nullptr || vehicleRef.get() == nullptr) return;
        if (mechanic.taskHandle != 0) CurrentSimHooks().McOnVehicleRepaired(mechanic, *vehicle);
        if (mechanicRef.get() == nullptr || vehicleRef.get() == nullptr) return;
    }
    if (FriendlyWorkEarns(mechanic, *vehicle, b)) AwardRepairExperience(&mechanic, rate);
    mechanic.idleTicks = 0;
    // Repairing an empty, manually controlled vehicle that is not a friend's also captures it.
    if (!IsFriendOf(mechanic, *vehicle) && vehicle->control == VehicleControl::Manual &&
        vehicle->driver.get() == nullptr) {
        CaptureObject(mechanic, *vehicle);
        // The capture can leave the vehicle removed or off the map, and then it must not be placed
        // again. Otherwise the empty change below only recomputes its values and renews its place.
        if (vehicleRef.get() == nullptr || !vehicle->placed) return;
        Replaced(*vehicle, [] {});
    }
}

// Adds the worker's rate to the site's counter and turns the new progress into lives. A human uses
// the mechanical rate on a Behemoth and the engineering rate on everything else. Experience is
// awarded for the full rate, even when the last turn needs less.
void ConstructionStep(tmapobject& worker, tbuilding& building) {
    if (building.lives <= 0 || building.activityValue2 >= building.activityValue1) return;
    const tdefbuilding* type = TypeOf(building);
    int32_t rate = 0;
    if (auto* human = As<tclovek>(&worker)) {
        if (ObjectBuildingKind(&building) == BuildingKind::Behemoth) {
            rate = MechanicalRate(*human);
            AwardMechanicalWorkExperience(human, rate);
        } else {
            rate = EngineeringRate(*human);
            AwardBuildExperience(human, rate);
        }
    } else if (auto* vehicle = As<tvehicle>(&worker)) {
        rate = VehicleWorkRate(*vehicle);
        AwardVehicleWorkExperience(vehicle, rate);
    }
    const int32_t total = building.activityValue1;
    const int32_t before = building.activityValue2;
    building.activityValue2 += rate;
    if (building.activityValue2 >= total) {
        building.activityValue2 = total;
        Say(worker, BuiltCode);
        AddStatsEvent(BuiltStatsEvent, building.side, 0);
        Log(building, BuiltText, BuiltLogKind);
    }
    const int32_t lives = LivesForProgress(building.activityValue2, total);
    // Only the lives gained this turn are added, so damage taken during construction stays. Going
    // from 50 to 60 of 200 adds 300 - 250 = 50, and a site shot down to 220 lives rises to 270,
    // not to 300.
    building.lives += lives - LivesForProgress(before, total);
    int32_t maxLives = building.maxLives;
    // For a building that is no upgrade the maximum grows with the progress. An upgrade keeps the
    // maximum it already had.
    if (type != nullptr && type->upgradedFrom == -1) maxLives = lives;
    maxLives = std::clamp(maxLives, 1, MaxLives);
    building.maxLives = static_cast<int16_t>(maxLives);
    building.lives = std::clamp(building.lives, 1, maxLives);
    LivesChanged = true;
    building.initialLives = building.lives;
    worker.idleTicks = 0;
}

// One turn either raises the level or repairs, never both. The level goes up by one if the
// building is at its full lives, the worker is a human whose engineering skill is above its level,
// and the level is below 10.
void RepairBuildingStep(tmapobject& worker, tbuilding* building) {
    if (building == nullptr || building->lives <= 0) return;
    const tdefbuilding* type = TypeOf(*building);
    if (type == nullptr || type->defence <= 0) return;
    auto* human = As<tclovek>(&worker);
    auto* vehicle = As<tvehicle>(&worker);
    if (building->lives == building->maxLives && human != nullptr &&
        human->skillLevel[EngineeringSkill] > building->level && building->level < MaxBuildingLevel) {
        ++building->level;
        RecomputeBuildingStats(*building);
        // The pictures come by level: the raised building is drawn with those of its new level.
        ReloadBuildingLooks(*building);
        InfoRefreshPending = true;
    } else {
        const int32_t rate = human != nullptr     ? EngineeringRate(*human)
                             : vehicle != nullptr ? VehicleWorkRate(*vehicle)
                                                  : 0;
        // Multiplying before dividing keeps the precision: a rate of 20 against a defence of 50
        // gives 700 / 50 = 14 lives.
        const int32_t d = rate * 35 / type->defence;
        building->lives += d;
        if (human != nullptr) {
            // A vehicle without a driver repairs just as well, but skips FriendlyWorkEarns, so it
            // neither earns experience nor changes the shield.
            if (FriendlyWorkEarns(worker, *building, d)) AwardBuildExperience(human, d);
        } else if (vehicle != nullptr && vehicle->driver.get() != nullptr) {
            if (FriendlyWorkEarns(worker, *building, d)) AwardVehicleWorkExperience(vehicle, d);
        }
        building->lives = std::clamp(building->lives, 1, std::max<int32_t>(building->maxLives, 1));
        // The starting lives are only ever raised here, never lowered to a damaged building's
        // present lives.
        building->initialLives = std::max(building->initialLives, building->lives);
    }
    LivesChanged = true;
    worker.idleTicks = 0;
}

void ResearchStep(tclovek& scientist, tbuilding& lab) {
    if (lab.activityValue2 >= lab.activityValue1) return;
    const int32_t rate = ScientificRate(scientist);
    int32_t a = rate;
    // The bonus speeds up the research only: a rate of 20 adds 22 to the counter, while the
    // experience below is still counted from 20.
    if (MultiplayerGame && scientist.nation == QuickResearchNation) a = platform::RoundHalfEven32(a * 1.1);
    lab.activityValue2 += a;
    if (lab.activityValue2 >= lab.activityValue1) {
        // Overshoot is cut to the exact length because the object tick tests for equality; a
        // counter beyond it would never be seen as finished.
        lab.activityValue2 = lab.activityValue1;
        Say(scientist, ResearchedCode);
        Log(lab, ResearchedText, ResearchLogKind);
    }
    LivesChanged = true;
    AwardResearchExperience(&scientist, rate);
    scientist.idleTicks = 0;
    lab.idleTicks = 0;
}

// Serves both production and recycling, which differ only in `quiet`. A factory already at its
// full length gives the mechanic no experience, because the step returns before the award.
void ProductionStep(tclovek& mechanic, tbuilding& factory, bool quiet) {
    if (factory.activityValue2 >= factory.activityValue1) return;
    const int32_t rate = MechanicalProductionRate(mechanic);
    factory.activityValue2 += rate;
    if (factory.activityValue2 >= factory.activityValue1) {
        factory.activityValue2 = factory.activityValue1;
        if (!quiet) {
            Say(mechanic, ProducedCode);
            AddStatsEvent(ProducedStatsEvent, factory.side, 0);
            Log(factory, ProducedText, ProducedLogKind);
        }
    }
    LivesChanged = true;
    AwardProductionExperience(&mechanic, rate);
    mechanic.idleTicks = 0;
    factory.idleTicks = 0;
}

void GarrisonStep(tclovek& human, tbuilding&) {
    // The watch is worth experience only in multiplayer and standalone missions, but it keeps the
    // human from counting as idle in any game.
    if (MultiplayerGame || StandaloneMission) AwardGarrisonExperience(&human, GarrisonPoints);
    human.idleTicks = 0;
}

}  // namespace sim
