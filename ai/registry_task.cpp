/*
 * Scans the world's objects at a set interval for enemies that threaten what a side guards or
 * protects, and tells the script when the result changes. Each object has a counter: a visible
 * threat refills it, each scan drains it by the refresh time, and the object counts as found while
 * it is above 0. The patrol task reads the found list right after a scan, which it recognises by a
 * countdown of 1. Other tasks may hold pointers into this state, so its release makes them let go
 * and ends them before the state is destroyed.
 */
#include "ai/registry_task.h"

#include <algorithm>
#include <limits>
#include <span>

#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "script/script_events.h"
#include "world/game_state.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/side_relations.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// The kind is tested before the cast. Null also comes back for a registry slot whose state is not
// set or has been moved out by the release.
McRegistryState* StateOf(int32_t slot) {
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Registry) return nullptr;
    return static_cast<McRegistryState*>(s.state.get());
}

void HashIds(core::StateHasher& h, const McIdArray& array) {
    // The raw count is hashed, but the span is clamped so that a bad count cannot read past the
    // array.
    const int32_t count = std::clamp<int32_t>(array.count, 0, McIdArrayCapacity);
    h.Add(array.count, std::span<const int32_t>(array.ids.data(), static_cast<size_t>(count)));
}

// The ids of a script value: a list's values, or a single number.
void FillIds(McIdArray& array, const zorl::tvar& value) {
    // Cleared first, so a new value replaces the old ids and an empty list leaves none.
    McIdArrayClear(array);
    if (value.kind != zorl::VarKind::List) {
        McIdArrayAdd(array, zorl::var_to_int(value));
        return;
    }
    for (const zorl::ListNode* n = value.first; n != nullptr; n = n->next)
        McIdArrayAdd(array, zorl::var_to_int(n->value));
}

// A plain number is a switch: its size picks the flag and a positive sign turns it on, a negative
// one off. A list carries a code and a value. Unknown codes change nothing.
void ApplyOption(McRegistryState& state, const zorl::tvar& element) {
    if (element.kind != zorl::VarKind::List) {
        const int32_t flag = zorl::var_to_int(element);
        const bool on = flag > 0;
        switch (flag < 0 ? -flag : flag) {
            case McRegIgnoreFog: state.ignoreFog = on; break;
            case McRegOnlyImportant: state.onlyImportant = on; break;
            case McRegBuildings: state.buildings = on; break;
            default: break;
        }
        return;
    }
    // A list needs both a code and a value; a shorter one is ignored, and elements after the
    // second are not read.
    if (element.first == nullptr || element.first->next == nullptr) return;
    const zorl::tvar& value = element.first->next->value;
    switch (zorl::var_to_int(element.first->value)) {
        case McRegRefreshTime: state.refreshTime = zorl::var_to_int(value); break;
        case McRegAreaToGuard: zorl::McPlaceFromVar(state.areaToGuard, value); break;
        case McRegAreaToProtect: zorl::McPlaceFromVar(state.areaToProtect, value); break;
        case McRegUnitsToProtect: FillIds(state.unitsToProtect, value); break;
        case McRegUnitsToGuard: FillIds(state.unitsToGuard, value); break;
        case McRegExpireStopsToAttack: state.expireStopsToAttack = zorl::var_to_int(value); break;
        case McRegExpireLeavesArea: state.expireLeavesArea = zorl::var_to_int(value); break;
        default: break;
    }
}

// Whether the side's team sees the object now.
bool SeenBySide(const world::tmapobject& object, int32_t side) {
    // Both numbers are used as indexes, so a side or team outside 0 to 8 counts as seeing nothing.
    if (side < 0 || side > 8) return false;
    const int32_t team = world::SideTeam[side];
    return team >= 0 && team <= 8 && object.seenBy[team] > 0;
}

// The kinds that McRegistryRelease asks to let go of the registry. Another kind that keeps a
// pointer to this state must be listed here and provide dropWatch, or its pointer would dangle.
bool IsWatchedDependant(McKind kind) {
    return kind == McKind::Defend || kind == McKind::Attack || kind == McKind::Patrol;
}

void WriteIntLine(flow::GsWriter& out, uint8_t keyword, std::initializer_list<int32_t> values) {
    out.WriteKeyword(keyword);
    for (int32_t v : values) out.WriteInt(v);
    out.NewLine();
}

void WriteBoolLine(flow::GsWriter& out, uint8_t keyword, bool value) {
    out.WriteKeyword(keyword);
    out.WriteBool(value);
    out.NewLine();
}

// UNITS: the found count, the found list, then each listed object's counter. Every number must name an object.
void ReadFound(flow::GsReader& in, McRegistryState& state) {
    // Objects 4 and 9 with counters 30 and 12 stand as 2, 4, 9, 30, 12. Each number is checked to
    // be at least 1 before it becomes the index number - 1.
    const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, McRegistryObjects, kw::UNITS);
    std::array<int32_t, McRegistryObjects> list{};
    for (int32_t k = 0; k < count; ++k)
        list[static_cast<size_t>(k)] = flow::GsCheckNumber(in, in.ReadInt(), 1, McRegistryObjects, kw::UNITS);
    for (int32_t k = 0; k < count; ++k)
        state.counters[static_cast<size_t>(list[static_cast<size_t>(k)] - 1)] = in.ReadInt();
    state.foundList = list;
    state.foundCount = count;
}

}  // namespace

void McRegistryState::Hash(core::StateHasher& h) const {
    h.Add(handle, side, defendCount, attackCount, patrolCount, countdown, refreshTime);
    h.Add(areaToGuard, areaToProtect);
    HashIds(h, unitsToGuard);
    HashIds(h, unitsToProtect);
    h.Add(expireStopsToAttack, expireLeavesArea, ignoreFog, onlyImportant, buildings);
    h.Add(counters);
    h.Add(foundStrength.reff, foundStrength.ceff, foundStrength.sum);
    // Only the first foundCount entries are hashed. A scan does not clear the list, so the rest
    // may be left from earlier scans and carries no meaning.
    const int32_t count = std::clamp<int32_t>(foundCount, 0, McRegistryObjects);
    h.Add(foundCount, std::span<const int32_t>(foundList.data(), static_cast<size_t>(count)));
    h.Add(previousSum, previousCount);
}

// The remainder by McHandleStep is the slot. McExists comes first, so an old handle does not reach
// a newer task in the same slot.
McRegistryState* McRegistryOf(int32_t handle) {
    if (!McExists(handle)) return nullptr;
    return StateOf(handle % McHandleStep);
}

void McRegistryCreate(int32_t slot, int32_t side, const zorl::ListNode* options) {
    if (!McIsSlot(slot)) return;
    auto state = std::make_unique<McRegistryState>();
    state->handle = McSlotAt(slot).handle;
    state->side = side;
    McRegistrySetOptions(*state, options);
    // Starting at the refresh time makes the first tick scan at once. The options must be applied
    // before this line.
    state->countdown = state->refreshTime;
    McSlotAt(slot).state = std::move(state);
}

// Options not named keep their values, so this also serves to change a running task. If a code
// comes twice the later one wins.
void McRegistrySetOptions(McRegistryState& state, const zorl::ListNode* options) {
    for (const zorl::ListNode* n = options; n != nullptr; n = n->next) ApplyOption(state, n->value);
}

// Counts up to the refresh time, then scans: with 20, the countdown goes from 1 to 20 in 19 ticks
// and the twentieth scans.
void McRegistryTick(int32_t slot) {
    McRegistryState* state = StateOf(slot);
    if (state == nullptr) return;
    if (state->countdown != state->refreshTime) {
        // Added as an unsigned number, so a loaded countdown of any size wraps without signed
        // overflow.
        state->countdown = static_cast<int32_t>(static_cast<uint32_t>(state->countdown) + 1u);
        return;
    }
    // Must be 1 after a scan, because McPatrolTick takes that value as the sign that fresh results
    // are ready.
    state->countdown = 1;
    // The event is the last act of the tick, since its handler may end this task and destroy the
    // state.
    if (McRegistryScan(*state))
        zorl::ZORL_raise_event3(McRegistryResultChangesEvent, state->handle, state->foundCount,
                                state->foundStrength.sum);
}

// Rebuilds the found list and its strength from nothing; only the counters and the previous totals
// carry over from scan to scan. Returns whether the result differs enough to report.
bool McRegistryScan(McRegistryState& state) {
    state.foundCount = 0;
    McClearStrength(state.foundStrength);
    // The counters cover McRegistryObjects objects, so higher object numbers are not looked at.
    const int32_t last = std::min(world::ObjectCount(), McRegistryObjects);
    for (int32_t n = 1; n <= last; ++n) {
        int32_t& counter = state.counters[static_cast<size_t>(n - 1)];
        const world::tmapobject* object = world::ObjectAt(n);
        // A building that can fight is watched like any other fighter; one that cannot is watched
        // only with the buildings option.
        const bool watched =
            object != nullptr && object->placed && world::IsEnemyOfSide(state.side, object) &&
            (world::CanFight(object) || (object->kind == world::ObjectKind::Building && state.buildings));
        // An object that is gone, unplaced or no longer an enemy is forgotten at once and does not
        // run down slowly.
        if (!watched) {
            counter = 0;
            continue;
        }
        // In 64 bits: a refresh time of any size (a script's, a saved game's) runs the counter down without a wrap.
        counter = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{counter} - state.refreshTime, 0, std::numeric_limits<int32_t>::max()));
        // Only a visible object can refill its counter. An unseen one just runs down: with a
        // refresh time of 20, a counter of 50 goes to 30, 10 and 0, so the object stays found for
        // two more scans.
        if (state.ignoreFog || SeenBySide(*object, state.side)) {
            int32_t c = 0;
            // Attacking a protected unit or a target in the protected area counts wherever the
            // attacker stands.
            if (const world::tmapobject* target = object->fireTarget.get()) {
                if (McIdArrayHas(target->id, state.unitsToProtect) || McPlaceContains(*target, state.areaToProtect))
                    c = state.expireStopsToAttack;
            }
            if (McIdArrayHas(object->id, state.unitsToGuard) || McPlaceContains(*object, state.areaToGuard))
                c = std::max(c, state.expireLeavesArea);
            // Taking the larger value means a weaker reason does not shorten the time left from a
            // stronger one: 30 left and a refill of 10 stays 30.
            counter = std::max(counter, c);
        }
        // The list comes out in rising object number. A patrol therefore reports the
        // lowest-numbered enemy that still exists.
        if (counter > 0) {
            state.foundList[static_cast<size_t>(state.foundCount++)] = n;
            McAddObjectStrength(state.foundStrength, *object);
        }
    }
    const int32_t sum = state.foundStrength.sum;
    bool changed = false;
    // Here only a total going to or from zero counts. Going from 3 enemies to 5 is no change while
    // the strength is nonzero both times; going from 3 to none is one.
    if (state.onlyImportant) {
        changed = (sum == 0) != (state.previousSum == 0) || (state.foundCount == 0) != (state.previousCount == 0);
    } else {
        changed = sum != state.previousSum || state.foundCount != state.previousCount;
    }
    // Stored even when no change is reported, so the next comparison is with this scan and not
    // with the last report.
    state.previousCount = state.foundCount;
    state.previousSum = sum;
    return changed;
}

void McRegistryRelease(int32_t slot) {
    McTaskSlot& s = McSlotAt(slot);
    if (s.state == nullptr) return;
    // The state leaves the slot first: a McDone handler that ends this task again finds nothing left to release.
    const std::unique_ptr<McKindState> state = std::move(s.state);
    // The limit and the slots are read afresh on every pass, because the event handlers run inside
    // this loop and can change the task table.
    for (int32_t n = 0; n < McTasks.highWater; ++n) {
        const McTaskSlot& other = McSlotAt(n);
        if (!IsWatchedDependant(other.kind)) continue;
        const McKindRow& row = McKindRowOf(other.kind);
        // dropWatch returns true only for a task tied to this very state, so tasks of other
        // registries live on. It must run before McRelease, so that the task no longer refers to
        // this registry when it is released.
        if (!row.dropWatch || !row.dropWatch(n, state.get())) continue;
        // Copied out, because other refers to the slot that the next line releases and the event
        // still needs the handle.
        const int32_t handle = other.handle;
        McRelease(handle);
        zorl::ZORL_raise_event2(McDoneEvent, handle, McDoneKilledByRegistry);
    }
}

void McRegistrySave(const McRegistryState& state, flow::GsWriter& out) {
    WriteIntLine(out, kw::IDENT, {state.handle});
    WriteIntLine(out, kw::SIDE, {state.side});
    WriteIntLine(out, kw::DEFEND, {state.defendCount});
    WriteIntLine(out, kw::ATTACK, {state.attackCount});
    WriteIntLine(out, kw::PATROL, {state.patrolCount});
    // The countdown goes first, then the refresh time; the loader reads them in that order, so a
    // loaded task scans on the same tick it would have.
    WriteIntLine(out, kw::REFRESH_TIME, {state.countdown, state.refreshTime});
    McWritePlaceKeyword(out, kw::AREA_TO_GUARD, state.areaToGuard);
    out.NewLine();
    McWritePlaceKeyword(out, kw::AREA_TO_PROTECT, state.areaToProtect);
    out.NewLine();
    WriteBoolLine(out, kw::IGNORE_FOG, state.ignoreFog);
    WriteBoolLine(out, kw::ONLY_IMPORTANT, state.onlyImportant);
    McWriteStrength(out, state.foundStrength);
    WriteIntLine(out, kw::EXPIRE_STOPS_TO_ATTACK, {state.expireStopsToAttack});
    WriteIntLine(out, kw::EXPIRE_LEAVES_AREA, {state.expireLeavesArea});
    if (state.unitsToProtect.count > 0) {
        out.WriteKeyword(kw::UNITS_TO_PROTECT);
        McWriteIdArray(out, state.unitsToProtect);
    }
    if (state.unitsToGuard.count > 0) {
        // The guarded units go under DEADUNIT; the loader uses the same keyword, so both must
        // change together.
        out.WriteKeyword(kw::DEADUNIT);
        McWriteIdArray(out, state.unitsToGuard);
    }
    // Saving only the found objects' counters is enough: after a scan every object outside the
    // list has a counter of 0.
    if (state.foundCount > 0) {
        const std::span<const int32_t> found(state.foundList.data(), static_cast<size_t>(state.foundCount));
        std::vector<int32_t> counters;
        counters.reserve(found.size());
        for (int32_t n : found) counters.push_back(state.counters[static_cast<size_t>(n - 1)]);
        out.WriteKeyword(kw::UNITS);
        McWriteIntList(out, found);
        McWriteListValues(out, counters);
    }
    WriteIntLine(out, kw::LAST, {state.previousCount, state.previousSum});
    WriteBoolLine(out, kw::BUILDING, state.buildings);
}

std::unique_ptr<McRegistryState> McRegistryLoad(flow::GsReader& in) {
    auto state = std::make_unique<McRegistryState>();
    // Replaces the defaults for new tasks, so a value whose keyword is missing loads as 0.
    state->refreshTime = 0;
    state->expireStopsToAttack = 0;
    state->expireLeavesArea = 0;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = in.ReadInt(); break;
            case kw::DEFEND: state->defendCount = in.ReadInt(); break;
            // The counts of dependent tasks are restored as saved. Loading a patrol does not add
            // to them, which would count it twice.
            case kw::ATTACK: state->attackCount = in.ReadInt(); break;
            case kw::PATROL: state->patrolCount = in.ReadInt(); break;
            case kw::REFRESH_TIME:
                state->countdown = in.ReadInt();
                state->refreshTime = in.ReadInt();
                break;
            case kw::AREA_TO_GUARD: state->areaToGuard = McReadPlace(in, k); break;
            case kw::AREA_TO_PROTECT: state->areaToProtect = McReadPlace(in, k); break;
            case kw::IGNORE_FOG: state->ignoreFog = in.ReadBool(); break;
            case kw::ONLY_IMPORTANT: state->onlyImportant = in.ReadBool(); break;
            case kw::STRENGTH: McReadStrength(in, state->foundStrength); break;
            case kw::EXPIRE_STOPS_TO_ATTACK: state->expireStopsToAttack = in.ReadInt(); break;
            case kw::EXPIRE_LEAVES_AREA: state->expireLeavesArea = in.ReadInt(); break;
            case kw::UNITS_TO_PROTECT: McReadIdArray(in, state->unitsToProtect, k); break;
            case kw::DEADUNIT: McReadIdArray(in, state->unitsToGuard, k); break;
            case kw::UNITS: ReadFound(in, *state); break;
            case kw::LAST:
                state->previousCount = in.ReadInt();
                state->previousSum = in.ReadInt();
                break;
            case kw::BUILDING: state->buildings = in.ReadBool(); break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcRegistryRow(McKindRow& row) {
    // The linked argument carries the side here, whereas the patrol task's row reads it as the
    // handle of its watch.
    row.create = [](int32_t slot, const McCreateArgs& args) { McRegistryCreate(slot, args.linked, args.options); };
    row.step = McRegistryTick;
    row.release = McRegistryRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McRegistryState* state = StateOf(slot)) McRegistrySave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McRegistryLoad(in); };
}

}  // namespace ai
