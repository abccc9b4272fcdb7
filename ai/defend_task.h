// The defend task McDefend (kind 4): it defends a side against the enemies that a McRegistry task reports. At every
// scan of that registry that found enemies it calls up, in a fixed order of preference, as many of its candidates
// as it needs until its own strength exceeds the enemies' by the wanted advantage: units already in fighting
// positions, vehicles ready to act, humans sent to man empty bunkers, breastworks, barracks and vehicles (retrained
// on the way where the target wants another class), then the remaining humans. The units it no longer needs go back
// to the tasks that remember them; wounded candidates are sent to retreat places. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "ai/registry_task.h"
#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"
#include "world/object_records.h"

namespace ai {

inline constexpr int32_t McDefendAdvantage = 200;
inline constexpr int32_t McDefendRetreatLives = 250;
// A retraining building is used only when going by it lengthens the way by fewer hexes than this.
inline constexpr int32_t McDefendDetourLimit = 25;
// The categories of the humans a defend task calls up (1 to 6; 0 in a request means any).
inline constexpr int32_t McDefendCategories = 6;

// The options' numbers (mc_def_... and the shared mc_area_dont_leave, mc_retreat_...).
enum McDefendOption : int32_t {
    McDefAdvantage = 1,
    McDefAreaDontLeave = 2,
    McDefChangeToSoldiers = 3,
    McDefChangeToMechanics = 4,
    McDefRetreatLivesPeople = 5,
    McDefRetreatLivesVehicles = 6,
    McDefRetreatAreaPeople = 7,
    McDefRetreatAreaVehicles = 8,
};

struct McDefendState final : McKindState {
    int32_t handle = 0;
    int32_t side = 0;
    int32_t registryHandle = 0;
    // The watched registry's state; cleared when that task ends (it ends this one too).
    McRegistryState* registry = nullptr;
    McIntList candidates;
    McStrength ownStrength;       // of the units called up at the last plan
    bool enough = false;          // the advantage was reached at the last plan
    zorl::McPlace areaDontLeave;  // kept and saved; the step does not read it
    int32_t advantage = 0;        // per cent of the enemies' strength
    bool changeToSoldiers = false;
    bool changeToMechanics = false;
    int32_t retreatLivesPeople = 0;  // a human with fewer lives retreats
    int32_t retreatLivesVehicles = 0;
    zorl::McPlace retreatAreaPeople;
    zorl::McPlace retreatAreaVehicles;

    void Hash(core::StateHasher& hasher) const override;
};

// The way a human goes to its target.
enum class McDefendRouteKind : uint8_t {
    None,  // no way: a speed of 0 where it would have to walk or drive
    Walking,
    DriveThenWalk,  // drives to the retraining building in its vehicle, then walks on
    DriveAll,       // drives to the building, gets back in and drives on to the target
};

// The class change a target asks of the human sent to it.
enum class McDefendRetrain : uint8_t {
    None,
    Soldier,   // in a barracks or an armoury
    Special,   // the nation's special class in a barracks, a soldier in an armoury
    Mechanic,  // in a workshop or a factory
};

struct McDefendRoute {
    McDefendRouteKind kind = McDefendRouteKind::None;
    int32_t cost = 0;
    world::tbuilding* building = nullptr;  // the retraining building on the way, or none
};

// The defend state of the slot, or null when the slot holds none.
McDefendState* McDefendStateOf(int32_t slot);

// Makes the slot's state (the handle already stored) watching the registry of the handle, counts it in that
// registry's defend count, takes the candidates and applies the options: [1, v] advantage, [2, place] area don't
// leave, [5, v] and [6, v] retreat lives of people and vehicles, [7, place] and [8, place] their retreat places; an
// integer +-3 or +-4 sets or clears change to soldiers or change to mechanics. Anything else is passed over. A
// candidate is a listed number above 0 whose object exists, is placed and is of the side; a number listed twice
// stands once, at its first place.
void McDefendCreate(int32_t slot, const zorl::ListNode* units, int32_t registryHandle, const zorl::ListNode* options);
// The task's step: it ends with McDone(h, -2) when its registry is gone; otherwise, in the tick of the registry's
// scan only, the take-and-return step with the plan inside it when the registry found enemies.
void McDefendTick(int32_t slot);
// Classifies the candidates and calls up as many as the advantage asks (within the take-and-return step).
void McDefendPlan(int32_t slot);
// The cost of the human's way to the target (none: only the retraining leg), with the retraining building that the
// change asks for: the operational building of the side that lengthens the way least, by fewer than 25 hexes. A
// speed of 0 rules out a way that walks or drives at it; with no way left the kind is None.
McDefendRoute McDefendRouteCost(const world::tclovek& human, int32_t side, McDefendRetrain retrain,
                                const world::tmapobject* target);
// The special class the nation trains in a barracks once the side has its technology (American sniper, Arabian
// mortar, Russian bazooker), else 0.
int32_t McDefendSpecialClass(int32_t nation, int32_t side);
// Subtracts the task from its registry's defend count.
void McDefendRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McDefendSave(const McDefendState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state. REGID looks the registry up in its
// slot and keeps it when that state's handle is the one read; a REGID that names no slot is "Bad number".
std::unique_ptr<McDefendState> McDefendLoad(flow::GsReader& in);

// Puts the defend task's calls into its row of the kind table.
void InstallMcDefendRow(McKindRow& row);

}  // namespace ai
