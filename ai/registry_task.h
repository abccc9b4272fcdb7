// The area watch task McRegistry (kind 3): it commands no units but watches, for one side, the enemy objects that
// threaten what the side wants to keep: enemies inside an area or among units to guard, and enemies that attack
// units or an area to protect. Every refresh time it scans the object table, keeps the enemies of interest with
// their summed strength, and raises McRegistryResultChanges when that result has changed. The defend, attack and
// patrol tasks watch through one and end with it. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "ai/task_records.h"
#include "ai/task_table.h"
#include "gameflow/gsformat/gs_reader.h"
#include "gameflow/gsformat/gs_writer.h"
#include "script/values.h"

namespace ai {

inline constexpr int32_t McRegistryRefreshTime = 35;
inline constexpr int32_t McRegistryExpireStopsToAttack = 105;
inline constexpr int32_t McRegistryExpireLeavesArea = 70;
// The object numbers a registry follows: 1 to 2000.
inline constexpr int32_t McRegistryObjects = 2000;
// The script event raised with the handle, the found count and the found strength's SUM.
inline constexpr int32_t McRegistryResultChangesEvent = 32;
// McDone's event and the reason it gives a task that ends with its registry (mc_done_killed_by_reg).
inline constexpr int32_t McDoneEvent = 24;
inline constexpr int32_t McDoneKilledByRegistry = -2;

// The options' numbers (mc_reg_...).
enum McRegistryOption : int32_t {
    McRegRefreshTime = 1,
    McRegAreaToGuard = 2,
    McRegAreaToProtect = 3,
    McRegUnitsToProtect = 4,
    McRegExpireStopsToAttack = 5,
    McRegExpireLeavesArea = 6,
    McRegIgnoreFog = 7,
    McRegOnlyImportant = 8,
    McRegBuildings = 9,
    McRegUnitsToGuard = 10,
};

struct McRegistryState final : McKindState {
    int32_t handle = 0;
    int32_t side = 0;  // 0..8
    int32_t defendCount = 0;
    int32_t attackCount = 0;
    int32_t patrolCount = 0;
    int32_t countdown = 0;  // ticks counted since the last scan; 1 in the tick of a scan
    int32_t refreshTime = McRegistryRefreshTime;
    zorl::McPlace areaToGuard;
    zorl::McPlace areaToProtect;
    McIdArray unitsToGuard;
    McIdArray unitsToProtect;
    int32_t expireStopsToAttack = McRegistryExpireStopsToAttack;
    int32_t expireLeavesArea = McRegistryExpireLeavesArea;
    bool ignoreFog = false;
    bool onlyImportant = false;
    bool buildings = false;
    // Ticks of interest left per object number: counters[n - 1] for object n.
    std::array<int32_t, McRegistryObjects> counters{};
    McStrength foundStrength;
    int32_t foundCount = 0;
    // The objects found at the last scan, in object-number order: the first foundCount entries.
    std::array<int32_t, McRegistryObjects> foundList{};
    int32_t previousSum = 0;
    int32_t previousCount = 0;

    void Hash(core::StateHasher& hasher) const override;
};

// The registry state of a live McRegistry task's handle, or null.
McRegistryState* McRegistryOf(int32_t handle);

// Makes the slot's state for the side (the handle already stored), applies the options and sets the countdown to
// the refresh time, so that the first scan runs at the task's first tick.
void McRegistryCreate(int32_t slot, int32_t side, const zorl::ListNode* options);
// Applies an options list: [1, t] refresh time; [2, place], [3, place] the areas to guard and to protect; [4, units]
// and [10, units] the units to protect and to guard (emptied, then up to 200 numbers of a list or a single one);
// [5, t], [6, t] the two expiry times; an integer +-7, +-8, +-9 sets or clears ignore fog, only important,
// buildings. Anything else is passed over; the countdown is not touched.
void McRegistrySetOptions(McRegistryState& state, const zorl::ListNode* options);
// The task's step: a scan when the countdown equals the refresh time (then the countdown becomes 1, and a changed
// result raises McRegistryResultChanges), else one more tick counted.
void McRegistryTick(int32_t slot);
// Scans every object of the table and gives whether the result changed.
bool McRegistryScan(McRegistryState& state);
// Ends every defend, attack and patrol task watching through the slot's state, each with McDone(handle, -2), then
// drops the state.
void McRegistryRelease(int32_t slot);
// The block between SPECS and END_OF_SPECS.
void McRegistrySave(const McRegistryState& state, flow::GsWriter& out);
// Reads a block up to and including END_OF_SPECS into a new zero-filled state.
std::unique_ptr<McRegistryState> McRegistryLoad(flow::GsReader& in);

// Puts the registry's calls into its row of the kind table.
void InstallMcRegistryRow(McKindRow& row);

}  // namespace ai
