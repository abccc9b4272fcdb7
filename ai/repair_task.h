// The repair task McRepair (kind 9): it runs the support units of a computer side. Scientists heal wounded humans,
// mechanics repair vehicles, engineers and cranes repair buildings and finish those under construction, and a worker
// of the wrong class first walks to a laboratory, factory or depot to change its class. It can move its patients
// into a healing or repair area, and pick up empty vehicles of other sides inside a capture area.
//
// It keeps three lists given by the script: the workers (candidate list 0), the patients, who are cared for and taken
// into the task (list 1), and second targets, cared for but not taken (list 2). Every 9th tick it decides afresh
// which units to command through the take-and-return step: the demand of every target, the share of the workers
// between healing, vehicles and buildings by their loads, and the best worker for each target by the score table.
// It never ends by itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"

namespace ai {

// The task runs at every McRepairRunEvery-th call of its step.
inline constexpr int32_t McRepairRunEvery = 9;
// The events of the registry's hooks, raised with the handle and the vehicle's number.
inline constexpr int32_t McRepairCapturedVehicleEvent = 53;
inline constexpr int32_t McRepairSavedVehicleEvent = 54;

// The candidate lists by their selector.
enum McRepairList : int32_t {
    McRepairWorkers = 0,
    McRepairPatients = 1,
    McRepairSecondTargets = 2,
};

struct McRepairState final : McKindState {
    int32_t handle = 0;
    int16_t side = 0;        // the side of the workers, set by every run that finds people
    int16_t runCounter = 0;  // calls of the step since the last run
    McIntList workers;
    McIntList patients;
    McIntList secondTargets;
    zorl::McRepairSettings settings;  // the option fields, which the creating built-in writes

    void Hash(core::StateHasher& hasher) const override;
};

// The repair state of the slot, or null when it holds no repair task or has none.
McRepairState* McRepairStateOf(int32_t slot);

// Demands ---------------------------------------------------------------------------------------------------------

// The need of a target for care, by the task's side and options (the area an object stands in counts at its
// container's hex). 0 for an object of a side the task's side is not friendly to, but for a vehicle of manual
// control without a driver, which has 500 there.
int32_t McRepairHumanDemand(const McRepairState& state, const world::tclovek& human);
int32_t McRepairVehicleDemand(const McRepairState& state, const world::tvehicle& vehicle);
int32_t McRepairBuildingDemand(const McRepairState& state, const world::tbuilding& building);
// The demand of any object by its kind; 0 for a crate.
int32_t McRepairDemand(const McRepairState& state, const world::tmapobject& object);
// Whether the workers may approach the target by the safety flags: an operational target always; otherwise not when
// it was hit less than 175 ticks ago (bit 1), when another placed object of a side friendly to the task's within 10
// hexes was (bit 2), or when another placed enemy of the task's side within 15 hexes can fight (bit 4).
bool McRepairSafeToApproach(const McRepairState& state, const world::tmapobject& target);

// Sharing the workers ------------------------------------------------------------------------------------------

// The workers a run may share: role counts (people of any role may count in several), and the summed demands of the
// three kinds of target, already multiplied.
struct McRepairPool {
    int32_t people = 0;
    int32_t scientists = 0;
    int32_t mechanics = 0;
    int32_t engineers = 0;
    int32_t cranes = 0;
    int32_t humanDemand = 0;
    int32_t vehicleDemand = 0;
    int32_t buildingDemand = 0;
    bool secondTargets = false;  // the second targets list is not empty: any demand above 0 counts
};

// The loads of one pass of the sharing.
struct McRepairLoads {
    int32_t human = 0;
    int32_t vehicle = 0;
    int32_t building = 0;
    friend bool operator==(const McRepairLoads&, const McRepairLoads&) = default;
};

// How many workers of each role the run uses, and the loads each pass of the sharing computed.
struct McRepairShare {
    int32_t healers = 0;
    int32_t mechanics = 0;
    int32_t engineers = 0;
    int32_t cranes = 0;
    int32_t people = 0;  // the people used
    std::vector<McRepairLoads> passes;
};

// Shares the workers by loads: one worker for each kind whose demand counts (above 500, or above 0 with second
// targets), then a worker more for the largest load (healing, vehicles, buildings among equals; buildings take a
// crane while any remain) until the human load is below 200, the vehicle load below 300 and the building load below
// 400. A kind whose role has no worker left drops to 0. A load is demand / workers, 1000 + 10 x demand without a
// worker yet, 0 for no demand; the building load counts a crane as two.
McRepairShare McRepairShareWorkers(const McRepairPool& pool);

// The task --------------------------------------------------------------------------------------------------------

// Makes the slot's state with the defaults and integer copies of the workers and the patients.
void McRepairCreate(int32_t slot, const zorl::ListNode* workers, const zorl::ListNode* patients);
// Every 9th call: the run between the take-and-return step's begin and end.
void McRepairTick(int32_t slot);
// Frees the lists and the state.
void McRepairRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McRepairSave(const McRepairState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state.
std::unique_ptr<McRepairState> McRepairLoad(flow::GsReader& in);

// Puts the repair task's calls into its row of the kind table.
void InstallMcRepairRow(McKindRow& row);

}  // namespace ai
