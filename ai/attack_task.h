// The attack task McAttack (kind 5): it commands a group of units against the enemies an area watch task reports.
// While the watch has reported nothing the attackers roam free hexes of the guarded area; from the first report on,
// every step rates the reported enemies, writes the ratings into their attack priorities for the task's side (which
// steer the units' own choice of target) and sends every able attacker in an aggressive move to the first of them.
// Wounded attackers fall back to the retreat places. The task ends by itself, with McAttackDone, when the fight is
// over or its attackers are spent, and when its watch task is gone. It steps only in the ticks in which its watch
// has just scanned. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "ai/registry_task.h"
#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/group_task_calls.h"
#include "world/hex_geometry.h"

namespace ai {

// The options' numbers of the kinds that watch through a McRegistry task (mc_...).
enum class McWatchOption : int32_t {
    AreaDontLeave = 2,
    RetreatLivesPeople = 5,
    RetreatLivesVehicles = 6,
    RetreatAreaPeople = 7,
    RetreatAreaVehicles = 8,
    OutOfFuel = 9,
    NoStop = 10,
    PatAggresive = 11,
    Murder = 12,
};

inline constexpr int32_t McAttackOutOfFuelEvent = 35;
inline constexpr int32_t McAttackDoneEvent = 36;
inline constexpr int32_t McWatchRetreatLives = 250;
// Fighters and targets a step takes at most.
inline constexpr int32_t McAttackMostUnits = 200;
// Draws of a random free hex before it gives up.
inline constexpr int32_t McFreeHexDraws = 100;

struct McAttackState final : McKindState {
    // Scratch of the rating: the fighters' strength, rebuilt by every step before it is read, so neither saved nor
    // hashed.
    McStrength strength;
    // The watch task's state while the task is counted in it; null once the watch has dropped it (or a loaded task
    // found none). Owned by the watch's slot.
    McRegistryState* watch = nullptr;
    int32_t handle = 0;
    int32_t side = 0;
    int32_t watchHandle = 0;
    McIntList attackers;
    McIntList marked;  // the enemies whose attack priority for the side the last step set
    bool waiting = true;
    bool noStop = false;
    bool murder = false;
    zorl::McPlace keepIn;  // kept and saved; the step does not use it
    int32_t retreatLivesPeople = McWatchRetreatLives;
    int32_t retreatLivesVehicles = McWatchRetreatLives;
    zorl::McPlace retreatPeople;
    zorl::McPlace retreatVehicles;
    int32_t fuelLimit = -1;  // -1 none

    void Hash(core::StateHasher& hasher) const override;
};

// A list option [option, value] that the attack and the patrol task share: the keep-in area, the retreat lives and
// places and the fuel limit. False for any other option.
template <class State>
bool McApplyWatchListOption(State& state, int32_t option, const zorl::tvar& value) {
    switch (static_cast<McWatchOption>(option)) {
        case McWatchOption::AreaDontLeave: zorl::McPlaceFromVar(state.keepIn, value); return true;
        case McWatchOption::RetreatLivesPeople: state.retreatLivesPeople = zorl::var_to_int(value); return true;
        case McWatchOption::RetreatLivesVehicles: state.retreatLivesVehicles = zorl::var_to_int(value); return true;
        case McWatchOption::RetreatAreaPeople: zorl::McPlaceFromVar(state.retreatPeople, value); return true;
        case McWatchOption::RetreatAreaVehicles: zorl::McPlaceFromVar(state.retreatVehicles, value); return true;
        case McWatchOption::OutOfFuel: state.fuelLimit = zorl::var_to_int(value); return true;
        default: return false;
    }
}

// The unit number at the place of the slot's member list, or 0.
int32_t McMemberAt(int32_t slot, int32_t position);

// The attack state of the slot, or null when the slot holds no attack task or has none.
McAttackState* McAttackStateOf(int32_t slot);
// The murder flag of the live attack task of the handle; none for any other handle.
std::optional<bool> McAttackMurder(int32_t handle);

// Whether a hex is free for a group task's unit to go to: on the map, with no occupant, no environment element and
// no blocked mark.
bool McHexIsFree(int32_t x, int32_t y);
// A free hex of the place: up to 100 draws (an area's random hex, or a circle's hex at a random distance up to its
// radius), the first free one taken; none for a place of kind 0 or when every draw failed.
std::optional<world::HexPos> McRandomFreeHex(const zorl::McPlace& place);

// Takes into `into` (once each, orders cleared) every listed unit that the task of the slot commands: it exists, is
// placed, is of the side, is a member of the task and is held by the task itself (one that a stronger task holds, a
// remembered member, joins when it is handed over).
void McTakeCommandedUnits(int32_t slot, const zorl::ListNode* units, int32_t side, McIntList& into);

// Creates the state for the watch task of the handle: counted in the watch's attack count, the defaults, every
// listed unit that exists, is placed, is of the watch's side and is a member of the task as an attacker (its orders
// cleared), then the options: +-10 no stop, +-12 murder, [2, place], [5, lives], [6, lives], [7, place],
// [8, place], [9, fuel].
void McAttackCreate(int32_t slot, const zorl::ListNode* units, int32_t watchHandle, const zorl::ListNode* options);
// The task's tick: the step when the watch task lives and has scanned in this tick; when the watch is gone,
// McAttackDone(own handle, -1) and the task's end.
void McAttackTick(int32_t slot);
// What a target of the rating needs of its object.
struct McAttackTarget {
    bool canFight = false;
    int32_t lives = 0;
    int32_t defence = 0;
    std::array<int32_t, 3> attack{};
    bool human = false;
    int32_t age = 0;  // a human's importance
};
// The attack priorities of the targets with the comparison's second weight vector: a target that cannot fight is
// rated highest rating + 1 times 1.2, one of lives x defence 0 or less 100, any other B / F (100 for F 0, 1 for a
// rating 0); priority round(100 / best rating x rating), for a human + round(age / 5).
std::vector<int32_t> McAttackPriorities(std::span<const McAttackTarget> targets, const std::array<double, 3>& w2);
// Resets the side's priorities of the marked targets, leaves the watch's count and drops the state.
void McAttackRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McAttackSave(const McAttackState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state; REGID finds the watch state when the
// slot of the watch handle holds a watch state of that handle.
std::unique_ptr<McAttackState> McAttackLoad(flow::GsReader& in);

// The watch state of the handle's slot when it is a watch state of that handle (live or not), or null.
McRegistryState* McWatchStateOfHandle(int32_t handle);

// Puts the attack task's calls into its row of the kind table.
void InstallMcAttackRow(McKindRow& row);

}  // namespace ai
