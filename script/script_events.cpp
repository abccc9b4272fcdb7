/*
 * Turns game events, due triggers and the starting block into script threads and drives those
 * threads once per game tick. All three get their thread from StartBlockThread. An event's thread
 * is run inside the raising call, while the others wait for ZORL_tick to reach ZORL_run_threads.
 * ScriptsLoaded gates both raising and the step. The marks ExclusiveThread and InterruptedThread
 * decide what the step may start, run and sweep, so the order of the steps in ZORL_tick matters.
 */
#include "script/script_events.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"
#include "script/script_state.h"
#include "script/threads.h"
#include "script/unit_names.h"
#include "world/game_state.h"

namespace zorl {

// The position is the event number: UnitGoesToRed is 1 and EvacuateVehicle is 61, so inserting or
// moving a row renumbers the rows after it. The count decides how many slots of P
// RaiseScriptEventWith writes; the largest is 10.
const std::array<EventName, EventCount> EventNameTable = {{
    {"UnitGoesToRed", 1},
    {"UnitDestroyed", 1},
    {"UnitKamikazed", 1},
    {"UnitGoesToSleep", 1},
    {"VehicleConstructed", 2},
    {"VehicleConstructionStarted", 5},
    {"WeaponPlaced", 2},
    {"BuildingComplete", 1},
    {"UpgradeComplete", 1},
    {"ResearchComplete", 2},
    {"SibDepositContaminated", 3},
    {"AlduriteRocketExploded", 3},
    {"VehicleCaptured", 4},
    {"BuildingCaptured", 3},
    {"UnitTeleported", 2},
    {"DestinationUnreachable", 1},
    {"ApemanTamed", 2},
    {"MastodonTamed", 2},
    {"TigerTamed", 2},
    {"AlduriteDepositDestroyed", 2},
    {"EndTheMissionRaised", 1},
    {"DialogueSkipped", 1},
    {"ZorlEvent", 1},
    {"McDone", 2},
    {"Deinvisibled", 1},
    {"HumanDestroyed", 8},
    {"VehicleDestroyed", 10},
    {"EnterBuilding", 2},
    {"LeaveBuilding", 2},
    {"Contact", 2},
    {"ActiveUnitChanged", 1},
    {"McRegistryResultChanges", 3},
    {"McDefendTakesUnit", 2},
    {"McDefendReturnsUnit", 2},
    {"McAttackOutOfFuel", 2},
    {"McAttackDone", 2},
    {"McPatrolOutOfFuel", 2},
    {"McPatrolSeesEnemy", 2},
    {"BuildingStarted", 2},
    {"ArtifactResearchComplete", 1},
    {"ArtifactUsed", 4},
    {"ArtifactLoaded", 2},
    {"ArtifactUnloaded", 2},
    {"BehemothConstructed", 1},
    {"SpontaneousTeleported", 1},
    {"SpecResearchComplete", 1},
    {"SpecResearchCancel", 2},
    {"Command", 1},
    {"McSVehicleAdded", 4},
    {"McSNeedCrates", 2},
    {"McRepairTakesUnit", 2},
    {"McRepairReturnsUnit", 2},
    {"McRepairCapturedVehicle", 2},
    {"McRepairSavedVehicle", 2},
    {"McWithdrawTakesUnit", 2},
    {"McWithdrawReturnsUnit", 2},
    {"ResearchStarted", 2},
    {"ResearchCancel", 2},
    {"UnitGoesFromRed", 1},
    {"StartHeal", 2},
    {"EvacuateVehicle", 4},
}};

bool ScriptsLoaded = false;
bool FirstTickDone = false;
int32_t ScriptClockOffset = 0;

namespace {

// The event names in folded order, each with its number.
const std::vector<std::pair<std::string_view, int32_t>>& SortedEventNames() {
    // Built at the first lookup and then kept; the table is const, so the sorted copy cannot go
    // stale.
    static const std::vector<std::pair<std::string_view, int32_t>> sorted = [] {
        std::vector<std::pair<std::string_view, int32_t>> names;
        for (int32_t n = 1; n <= EventCount; ++n)
            names.emplace_back(EventNameTable[static_cast<size_t>(n) - 1].name, n);
        // FindEventName searches with this same folded comparison; sorting by another order would
        // make its binary search miss names.
        std::sort(names.begin(), names.end(),
                  [](const auto& a, const auto& b) { return platform::CompareFolded(a.first, b.first) < 0; });
        return names;
    }();
    return sorted;
}

// Callers rely on the block not running yet: RaiseScriptEventWith still has to write the
// parameters before it hands the thread to ZORL_run_threads.
tscriptthread* StartBlockThread(ScriptBlock& block) {
    tscriptthread* t = alloc_thread();
    thread_start(*t, block);
    return t;
}

// The offset tick itself is not due. With offset 100 and period 35 the trigger is due at 135, 170
// and so on; with period 0 it is due at every clock value from 101.
bool TriggerDue(const ScriptBlock& trigger, int32_t clock) {
    if (!trigger.enabled || clock <= trigger.offset) return false;
    const int64_t period = trigger.period > 0 ? trigger.period : 1;
    // The difference is taken in 64 bits, since a large clock minus a negative offset could
    // overflow 32.
    return (static_cast<int64_t>(clock) - trigger.offset) % period == 0;
}

}  // namespace

// Leaves `number` untouched when the name is not found.
bool FindEventName(std::string_view name, int32_t& number) {
    const auto& names = SortedEventNames();
    auto it = std::lower_bound(names.begin(), names.end(), name, [](const auto& entry, std::string_view key) {
        return platform::CompareFolded(entry.first, key) < 0;
    });
    // The search yields the first entry not below the name, which may be a different name or the
    // end, so equality is tested separately.
    if (it == names.end() || platform::CompareFolded(it->first, name) != 0) return false;
    number = it->second;
    return true;
}

// The sum is made unsigned because signed overflow is undefined; 2147483647 plus 1 wraps to
// -2147483648.
int32_t ScriptClock() {
    return static_cast<int32_t>(static_cast<uint32_t>(world::CurrentTick) + static_cast<uint32_t>(ScriptClockOffset));
}

void RaiseScriptEventWith(int32_t event, std::span<const int32_t> values) {
    if (!ScriptsLoaded) return;
    ScriptBlock* handler = ScriptBlocks().Handler(event);
    // An event number outside the table also gives a null handler, so the index event - 1 below is
    // reached only with a valid number.
    if (handler == nullptr || !handler->enabled) return;
    tscriptthread* t = StartBlockThread(*handler);
    const int32_t count = EventNameTable[static_cast<size_t>(event) - 1].params;
    for (int32_t k = 0; k < count; ++k) {
        // For McDone, which declares 2 parameters, a raise with one value fills P[0] with it and
        // P[1] with 0, and a raise with three drops the third.
        set_var_int(t->P[static_cast<size_t>(k)], static_cast<size_t>(k) < values.size() ? values[k] : 0);
    }
    t->paramDepth = count;
    // Script code runs before this returns, so the raiser must expect the game state to have
    // changed after the call.
    ZORL_run_threads(t);
}

void ZORL_raise_event(int32_t event) {
    RaiseScriptEventWith(event, {});
}

void ZORL_raise_event1(int32_t event, int32_t a1) {
    // A local array is enough here and in the variants below, because the values are copied into
    // the thread before the call returns.
    const int32_t values[] = {a1};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event2(int32_t event, int32_t a1, int32_t a2) {
    const int32_t values[] = {a1, a2};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event3(int32_t event, int32_t a1, int32_t a2, int32_t a3) {
    const int32_t values[] = {a1, a2, a3};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event4(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    const int32_t values[] = {a1, a2, a3, a4};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event5(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
    const int32_t values[] = {a1, a2, a3, a4, a5};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event8(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                       int32_t a7, int32_t a8) {
    const int32_t values[] = {a1, a2, a3, a4, a5, a6, a7, a8};
    RaiseScriptEventWith(event, values);
}

void ZORL_raise_event10(int32_t event, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6,
                        int32_t a7, int32_t a8, int32_t a9, int32_t a10) {
    const int32_t values[] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    RaiseScriptEventWith(event, values);
}

void ZORL_start_triggers() {
    // Triggers that fall due meanwhile are not made up later: the test needs an exact multiple, so
    // one missed at 135 with period 35 comes again at 170.
    if (ExclusiveThread != nullptr) return;
    const int32_t clock = ScriptClock();
    for (const std::unique_ptr<ScriptBlock>& trigger : ScriptBlocks().Triggers()) {
        if (TriggerDue(*trigger, clock)) StartBlockThread(*trigger);
    }
}

void ZORL_tick() {
    if (!ScriptsLoaded) return;
    if (!FirstTickDone) {
        // Set before anything is started, so this part runs once until the flag is cleared again.
        FirstTickDone = true;
        ZORL_build_unit_names();
        ScriptBlock* starting = ScriptBlocks().Starting();
        if (starting != nullptr) StartBlockThread(*starting);
    }
    const bool interruptedPath = InterruptedThread != nullptr && InterruptedThread->waitKind == WaitKind::None;
    if (interruptedPath) {
        ZORL_run_threads(InterruptedThread);
    } else {
        if (world::CurrentTick != 0) ZORL_start_triggers();
        // Triggers start and waits count down before the run, so a new trigger thread, or one
        // whose wait ends now, can already run in this step.
        ZORL_update_waits();
        ZORL_run_threads(ThreadList);
    }
    // Both marks are dropped before the sweep, which removes ended threads and would leave them
    // pointing at a thread that is gone.
    if (ExclusiveThread != nullptr && !ExclusiveThread->live) ExclusiveThread = nullptr;
    // An interrupted thread that has ended would otherwise keep the step on its path for good.
    if (InterruptedThread != nullptr && !InterruptedThread->live) InterruptedThread = nullptr;
    // Tested afresh instead of using `interruptedPath`, because the run above may have set, ended
    // or put to wait the interrupted thread.
    if (InterruptedThread == nullptr || InterruptedThread->waitKind != WaitKind::None) ZORL_sweep_threads();
}

}  // namespace zorl
