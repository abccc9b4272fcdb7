/*
 * Keeps the state of one skirmish task per slot, from its setup by script lists through its
 * periodic runs to the saved game. Setters fill positions, vehicle groups, fortifications and the
 * strategy; the tick counts calls and, when a run is due, passes a fresh run record to the plan
 * step and then to the assign step. Between runs, reports of built vehicles and dropped orders
 * change the groups, the parked list and the crate lists. Access goes through the slot's kind, so
 * a state is not found until the slot is marked as a skirmish. Saving and loading must agree on
 * the order of values.
 */
#include "ai/skirmish_player.h"

#include <algorithm>
#include <initializer_list>
#include <span>

#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "script/script_events.h"
#include "world/hex_geometry.h"
#include "world/order_queue.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// The values of a script list element: a list's values in order, or the single value.
std::vector<int32_t> SkirmishElementValues(const zorl::tvar& element) {
    // An empty list gives an empty vector, so a caller has to test for that before it reads the
    // first value.
    std::vector<int32_t> values;
    if (element.kind != zorl::VarKind::List) {
        values.push_back(zorl::var_to_int(element));
        return values;
    }
    for (const zorl::ListNode* n = element.first; n != nullptr; n = n->next)
        values.push_back(zorl::var_to_int(n->value));
    return values;
}

// Whether the value fits the field [low, high]; the run-time fault otherwise.
bool SkirmishFits(int32_t value, int32_t low, int32_t high) {
    // Both bounds belong to the range. The report comes before the false, so callers just stop and
    // need not report again.
    if (value >= low && value <= high) return true;
    McReportRange(value);
    return false;
}

// Guards the narrowing casts to int16_t: a value such as 40000 is reported here instead of being
// stored as a negative number.
bool SkirmishFitsShort(int32_t value) {
    return SkirmishFits(value, INT16_MIN, INT16_MAX);
}

// An id array's used entries.
std::span<const int32_t> SkirmishUsedIds(const McIdArray& array) {
    // The count is clamped before it becomes a span length, so a count below zero or above the
    // capacity cannot lead outside the array.
    const int32_t count = std::clamp<int32_t>(array.count, 0, McIdArrayCapacity);
    return {array.ids.data(), static_cast<size_t>(count)};
}

// An id array by its used entries.
void HashSkirmishIds(core::StateHasher& h, const McIdArray& array) {
    // Entries behind the count may hold leftovers of removed ids. Leaving them out gives equal
    // hashes to two arrays that differ in those leftovers alone.
    h.Add(array.count, SkirmishUsedIds(array));
}

// The group of a number 1..20, or null.
McSVehicleGroup* SkirmishGroup(McSkirmishState& state, int32_t group) {
    // Strategy items may carry any 16-bit number as their group, so callers rely on the null here
    // as their range check.
    if (group < 1 || group > McSGroupCount) return nullptr;
    return &state.groups[static_cast<size_t>(group - 1)];
}

// The crate list k (1..7).
McIdArray& SkirmishCrates(McSkirmishState& state, int32_t k) {
    // There is no range check: the callers pass constants, loop counters or a list number already
    // checked on loading.
    return state.crates[static_cast<size_t>(k - 1)];
}

// Reads one item of the strategy from an element's values; false when the element names no item.
bool ReadStrategyItem(const std::vector<int32_t>& values, McSStrategyItem& item, bool& missing) {
    // An absent value reads as 0 and is noted in missing, but the item still counts as read. A
    // vehicles element with the group 3 and no count thus becomes an item for group 3 with count
    // 0.
    auto at = [&values, &missing](size_t k) {
        if (k < values.size()) return values[k];
        missing = true;
        return 0;
    };
    int32_t kind = 0, value = 0, position = 0, count = 0;
    switch (values[0]) {
        case McSCodeBuild:
        case McSCodeUpgrade:
            item.type = McSBuild;
            kind = at(1);
            position = at(2);
            break;
        case McSCodeTech:
            item.type = McSResearch;
            value = at(1);
            break;
        case McSCodeVeh:
            item.type = McSVehicles;
            value = at(1);
            count = at(2);
            break;
        case McSCodeFort:
        case McSCodeFortUpgrade:
            item.type = values[0] == McSCodeFort ? McSFortify : McSImproveFortification;
            value = at(1);
            position = at(2);
            break;
        case McSCodeMat:
            item.type = McSMaterials;
            count = at(1);
            break;
        case McSCodeBlank:
            item.type = McSBlank;
            // n - 1 in 64 bits: the lowest n is out of range, not wrapped.
            if (values.size() > 1) {
                const int64_t blank = int64_t{values[1]} - 1;
                if (blank < INT16_MIN) {
                    McReportRange(values[1]);
                    return false;
                }
                // A given 5 is stored as 4. A blank without a number keeps 0 and does not set
                // missing, since it does not go through the lambda.
                value = static_cast<int32_t>(blank);
            }
            break;
        // An unknown code is no item, and the false also ends the reading of the strategy in
        // McSkirmishSetStrategy.
        default: return false;
    }
    // Values that the chosen kind of item does not use are still 0 here and pass. The count is
    // left out because its field takes the full 32 bits. After a false the item has at most its
    // type set, so the caller must drop it.
    if (!SkirmishFits(kind, 0, UINT8_MAX) || !SkirmishFitsShort(value) || !SkirmishFitsShort(position)) return false;
    item.kind = static_cast<uint8_t>(kind);
    item.value = static_cast<int16_t>(value);
    item.position = static_cast<int16_t>(position);
    item.count = count;
    return true;
}

// One line of a keyword and its values.
void WriteSkirmishLine(flow::GsWriter& out, uint8_t keyword, std::initializer_list<int32_t> values) {
    out.WriteKeyword(keyword);
    for (const int32_t v : values) out.WriteInt(v);
    out.NewLine();
}

// A part or kinds list in the integer list's form, its count bounded only by what the file holds (a script may give
// any list).
McIntList ReadSkirmishList(flow::GsReader& in, uint8_t keyword) {
    const int32_t count = in.ReadCount(keyword, 1);
    McIntList list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) list.push_back(in.ReadInt());
    return list;
}

// The number is checked as 32 bits before the cast, so the range test sees the value as the file
// has it.
int16_t ReadSkirmishShort(flow::GsReader& in, uint8_t keyword) {
    return static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), INT16_MIN, INT16_MAX, keyword));
}

// Inside this block the keywords have another meaning than outside it: BUILDING is a strategy item
// here but a position list in McSkirmishLoad. Items are appended in file order, which is the order
// of the strategy, and the values of an item must be read as McSkirmishSave writes them.
void ReadSkirmishTasks(flow::GsReader& in, std::vector<McSStrategyItem>& strategy) {
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_TASKS); k != kw::END_OF_TASKS;
         k = flow::GsNextItem(in, kw::END_OF_TASKS)) {
        McSStrategyItem item;
        switch (k) {
            case kw::BUILDING:
                item.type = McSBuild;
                item.kind = static_cast<uint8_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, UINT8_MAX, k));
                item.position = ReadSkirmishShort(in, k);
                break;
            case kw::TURRET_WEAPON:
            case kw::ADVANTAGE:
                item.type = k == kw::TURRET_WEAPON ? McSFortify : McSImproveFortification;
                item.value = ReadSkirmishShort(in, k);
                item.position = ReadSkirmishShort(in, k);
                break;
            case kw::VEHICLE:
                item.type = McSVehicles;
                item.value = ReadSkirmishShort(in, k);
                item.count = in.ReadInt();
                break;
            case kw::RESEARCH:
                item.type = McSResearch;
                item.value = ReadSkirmishShort(in, k);
                break;
            case kw::CRATE:
                item.type = McSMaterials;
                item.count = in.ReadInt();
                break;
            case kw::LINES:
                item.type = McSBlank;
                item.value = ReadSkirmishShort(in, k);
                break;
            default: in.UnexpectedKeyword(k);
        }
        strategy.push_back(item);
    }
}

}  // namespace

// The defined flag has to be tested as well as the parts, because McSkirmishSetVehicles undefines
// a group by clearing the flag and leaves the old part lists in place.
bool McSMatchesGroup(const world::tvehicle& vehicle, const McSVehicleGroup& group) {
    return group.defined && IntListContains(vehicle.chassis, group.chassis) &&
           IntListContains(vehicle.engine, group.engines) && IntListContains(vehicle.control, group.controls) &&
           IntListContains(vehicle.weapon, group.weapons);
}

// The fields enter in a fixed order, and a change of that order changes the hash. Groups are
// hashed even while undefined, since their lists and vehicles stay in the state and are saved.
void McSkirmishState::Hash(core::StateHasher& h) const {
    h.Add(handle, side, nation, baseDepot, runCounter);
    h.Add(positions);
    for (const McSVehicleGroup& g : groups) {
        h.Add(g.chassis, g.controls, g.engines, g.weapons, g.parking);
        HashSkirmishIds(h, g.vehicles);
        h.Add(g.defined);
    }
    for (const McSFortification& f : fortifications) h.Add(f.kinds, f.weapons);
    h.Add(strategy);
    HashSkirmishIds(h, parked);
    h.Add(parking);
    for (const McIdArray& list : crates) HashSkirmishIds(h, list);
    h.Add(needCrates);
}

// Null for a bad slot, a slot of another kind, or a skirmish slot whose state is not made yet or
// already released. The cast is valid because the kind is tested first, so a slot marked as a
// skirmish must hold no other type of state.
McSkirmishState* McSkirmishStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Skirmish) return nullptr;
    return static_cast<McSkirmishState*>(s.state.get());
}

// Configuration -----------------------------------------------------------------------------------------------

int32_t McSkirmishCreate(int32_t slot) {
    // The slot's handle must be set before this call, as it is copied into the state. The slot
    // owns the new state, and one it held before is destroyed.
    if (!McIsSlot(slot)) return 0;
    McTaskSlot& s = McSlotAt(slot);
    auto state = std::make_unique<McSkirmishState>();
    state->handle = s.handle;
    s.state = std::move(state);
    return s.handle;
}

// An element is a bare list number or a list of that number followed by {x, y, direction} lists:
// {2, {10, 20, 3}} puts the position 10, 20, 3 into the first entry of positions[1]. The old
// positions are cleared first; a malformed element ends the reading, and what was stored up to
// there stays.
void McSkirmishSetPositions(int32_t slot, const zorl::ListNode* list) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return;
    state->positions = {};
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const zorl::tvar& element = n->value;
        int32_t code = 0;
        const zorl::ListNode* places = nullptr;
        if (element.kind != zorl::VarKind::List) {
            code = zorl::var_to_int(element);
        } else if (element.first != nullptr) {
            code = zorl::var_to_int(element.first->value);
            places = element.first->next;
        }
        // An empty element leaves the code at 0 and stops here too.
        if (code < 1 || code > McSPositionLists) return;
        std::array<McSPosition, McSPositionsPerList>& entries = state->positions[static_cast<size_t>(code - 1)];
        size_t entry = 0;
        // Positions beyond the capacity of the list are ignored. If the same list number comes
        // again, writing restarts at its first entry and overwrites only as many entries as are
        // given.
        for (const zorl::ListNode* p = places; p != nullptr && entry < entries.size(); p = p->next) {
            if (p->value.kind != zorl::VarKind::List) return;
            const std::vector<int32_t> values = SkirmishElementValues(p->value);
            // Values after the third are ignored.
            if (values.size() < 3) return;
            if (!SkirmishFitsShort(values[0]) || !SkirmishFitsShort(values[1]) || !SkirmishFitsShort(values[2])) return;
            entries[entry++] = {static_cast<int16_t>(values[0]), static_cast<int16_t>(values[1]),
                                static_cast<int16_t>(values[2])};
        }
    }
}

void McSkirmishSetStrategy(int32_t slot, const zorl::ListNode* list) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return;
    // The old strategy goes first, so a null list or a bad first element leaves the player with an
    // empty one.
    state->strategy.clear();
    for (const zorl::ListNode* n = list; n != nullptr; n = n->next) {
        const std::vector<int32_t> values = SkirmishElementValues(n->value);
        if (values.empty()) return;
        McSStrategyItem item;
        bool missing = false;
        if (!ReadStrategyItem(values, item, missing)) return;
        state->strategy.push_back(item);
        // An item with absent values is kept with zeros in their place, but it is the last one
        // taken from the list.
        if (missing) return;
    }
}

int32_t McSkirmishSetVehicles(int32_t slot, int32_t group, const zorl::ListNode* chassis, const zorl::ListNode* engines,
                              const zorl::ListNode* controls, const zorl::ListNode* weapons, int32_t area) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return 0;
    // Group 0 asks for the lowest group not yet defined. When none is free the number stays 0,
    // SkirmishGroup gives null and the caller gets 0.
    if (group == 0) {
        for (int32_t g = 1; g <= McSGroupCount && group == 0; ++g) {
            if (!SkirmishGroup(*state, g)->defined) group = g;
        }
    }
    McSVehicleGroup* g = SkirmishGroup(*state, group);
    if (g == nullptr) return 0;
    // A null list undefines the group. Its part lists and vehicles stay, but McSMatchesGroup no
    // longer accepts a vehicle for it, and its number can be handed out again.
    if (chassis == nullptr || engines == nullptr || controls == nullptr || weapons == nullptr) {
        g->defined = false;
        return 0;
    }
    // The vehicles already in the group are left alone, so a redefined group starts with its
    // former members.
    CopyIntList(chassis, g->chassis);
    CopyIntList(engines, g->engines);
    CopyIntList(controls, g->controls);
    CopyIntList(weapons, g->weapons);
    g->parking = area < 0 ? zorl::McPlace{} : zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = area};
    g->defined = true;
    return group;
}

int32_t McSkirmishSetFortification(int32_t slot, int32_t number, const zorl::ListNode* kinds,
                                   const zorl::ListNode* weapons) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return 0;
    // As with the groups, 0 asks for the first free number. Here free means that the kinds are
    // empty, so an entry that has weapons but no kinds is taken and overwritten.
    if (number == 0) {
        for (int32_t f = 1; f <= McSFortificationCount && number == 0; ++f) {
            if (state->fortifications[static_cast<size_t>(f - 1)].kinds.empty()) number = f;
        }
    }
    if (number < 1 || number > McSFortificationCount) return 0;
    McSFortification& fortification = state->fortifications[static_cast<size_t>(number - 1)];
    CopyIntList(kinds, fortification.kinds);
    CopyIntList(weapons, fortification.weapons);
    return number;
}

void McSkirmishSetParking(int32_t slot, int32_t unit, bool flag) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return;
    if (flag) {
        McIdArrayInclude(unit, state->parked);
    } else {
        McIdArrayRemove(unit, state->parked);
    }
}

// The value is the number of the area set as the player's parking place; a negative one clears it.
void McSkirmishSetOption(int32_t slot, int32_t value) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return;
    state->parking = value < 0 ? zorl::McPlace{} : zorl::McPlace{.kind = zorl::McPlace::Kind::Area, .area = value};
}

// The result is a copy, so it stays usable when the group changes later. An unknown group or slot
// gives an empty list, just like a group without vehicles.
std::vector<int32_t> McSkirmishVehicles(int32_t slot, int32_t group) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    const McSVehicleGroup* g = state != nullptr ? SkirmishGroup(*state, group) : nullptr;
    if (g == nullptr) return {};
    const std::span<const int32_t> ids = SkirmishUsedIds(g->vehicles);
    return {ids.begin(), ids.end()};
}

// The run ----------------------------------------------------------------------------------------------------------

McSkirmishSteps& McSkirmishStepsInUse() {
    // In a function: the kind table is made while the program's statics are, and puts the built steps here.
    static McSkirmishSteps steps;
    // The reference is writable: InstallMcSkirmishRow clears the steps through it, while the tick
    // takes a copy.
    return steps;
}

void McSkirmishTick(int32_t slot) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return;
    // As "add 1, and work at 15", without a wrap for a counter a saved game left near the top of its field.
    if (state->runCounter < McSkirmishRunTicks - 1) {
        ++state->runCounter;
        return;
    }
    state->runCounter = 0;
    // The handle and the flag are noted before the steps run, so that afterwards a replaced task
    // and a changed flag can be recognised.
    const int32_t handle = McSlotAt(slot).handle;
    const bool needed = state->needCrates;
    McSkirmishRun run;
    // Copies: a step may change the table it runs from.
    const McSkirmishSteps steps = McSkirmishStepsInUse();
    // Without a plan step, or when it returns false, nothing is assigned and no event is raised,
    // even if the flag has changed.
    if (!steps.plan || !steps.plan(slot, run)) return;
    if (steps.assign) steps.assign(slot, run);
    // Read again: the steps raise no event, but they work on the table the state lives in.
    state = McSkirmishStateOf(slot);
    // Ends when the slot has no skirmish any more, when it now belongs to a task with another
    // handle, or when the need for crates is as it was before the run.
    if (state == nullptr || McSlotAt(slot).handle != handle || state->needCrates == needed) return;
    // The need has ended, which is told with 0 in place of a unit.
    if (!state->needCrates) {
        zorl::ZORL_raise_event2(McSNeedCratesEvent, handle, 0);
    } else if (run.firstCrateWorker == 0) {
        // The need is new but no unit got the crate job. Taking the flag back lets a later run see
        // the change again, so the event is put off until there is a unit to name.
        state->needCrates = false;
    } else {
        zorl::ZORL_raise_event2(McSNeedCratesEvent, handle, run.firstCrateWorker);
    }
}

// The slot itself stays in the table; from here on McSkirmishStateOf gives null for it.
void McSkirmishRelease(int32_t slot) {
    McSlotAt(slot).state.reset();
}

// The simulation's reports -----------------------------------------------------------------------------------------

void McOnVehicleConstructed(world::tvehicle& vehicle) {
    // The vehicle goes to the skirmish player of its side whose depot is nearest. The strict
    // comparison gives a tie to the lower slot, and -1 marks that no player has been found yet.
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t n = 0; n < McTasks.highWater; ++n) {
        const McSkirmishState* state = McSkirmishStateOf(n);
        if (state == nullptr || state->side != vehicle.side) continue;
        // A player without a depot, or whose depot object is not found, still takes part with this
        // fixed distance.
        int32_t distance = McSNoDepotDistance;
        if (const world::tmapobject* depot = state->baseDepot > 0 ? McObjectOfUnit(state->baseDepot) : nullptr)
            distance = world::HexDistance(vehicle.x, vehicle.y, depot->x, depot->y);
        if (best < 0 || distance < bestDistance) {
            best = n;
            bestDistance = distance;
        }
    }
    if (best < 0) return;
    McSkirmishState& state = *McSkirmishStateOf(best);
    int32_t number = 0;
    // The strategy's order decides first: the vehicle joins the group of the first vehicles item
    // that it matches and that is still short. If that item wants 2 and its group has 1, the
    // vehicle goes there; with 2 already, the search moves on.
    for (const McSStrategyItem& item : state.strategy) {
        if (item.type != McSVehicles) continue;
        const McSVehicleGroup* g = SkirmishGroup(state, item.value);
        if (g != nullptr && g->vehicles.count < item.count && McSMatchesGroup(vehicle, *g)) {
            number = item.value;
            break;
        }
    }
    // When no item is short of such a vehicle, the lowest matching group takes it, whatever its
    // count. A number found above keeps this loop from running.
    for (int32_t g = 1; g <= McSGroupCount && number == 0; ++g) {
        if (McSMatchesGroup(vehicle, *SkirmishGroup(state, g))) number = g;
    }
    // A vehicle that matches no group is neither recorded nor parked, and no event is raised.
    if (number == 0) return;
    McSVehicleGroup& group = *SkirmishGroup(state, number);
    // Must come before the event, which passes the group's count with the new vehicle in it.
    McIdArrayInclude(vehicle.id, group.vehicles);
    McIdArrayInclude(vehicle.id, state.parked);
    // The handler may end the task: nothing of it is read after this.
    zorl::ZORL_raise_event4(McSVehicleAddedEvent, vehicle.id, McSlotAt(best).handle, group.vehicles.count, number);
}

// Reads the dropped order from the head of the unit's list, so it must be called while the order
// is still there. A dropped crate pick-up moves the crate's hex to the excluded list and out of
// the expected ones.
void McSkirmishOnOrderDropped(int32_t slot, world::tmapobject& unit) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    const world::OrderNode* order = unit.orders;
    if (state == nullptr || order == nullptr) return;
    // An approach to the crate is given up with the pick-up behind it.
    if (order->letter == 'P' && order->next != nullptr && order->next->letter == 's') order = order->next;
    if (order->letter != 's') return;
    // A hex is kept as one number, x plus McSCrateRow times y, so that it fits an id array; x 5
    // and y 2 give 5 + 2 * McSCrateRow. The unsigned arithmetic wraps on extreme coordinates,
    // where signed overflow would be undefined.
    const int32_t hex = static_cast<int32_t>(static_cast<uint32_t>(order->x) +
                                             static_cast<uint32_t>(McSCrateRow) * static_cast<uint32_t>(order->y));
    McIdArrayInclude(hex, SkirmishCrates(*state, McSExcludedCrates));
    for (int32_t k = 1; k <= McSExpectedCrates; ++k) {
        // The removal repeats until nothing is found, because a list may hold the same hex more
        // than once.
        while (McIdArrayRemove(hex, SkirmishCrates(*state, k))) {
        }
    }
}

// The saved block ---------------------------------------------------------------------------------------------------

void McSkirmishSave(const McSkirmishState& state, flow::GsWriter& out) {
    // Parts left at their defaults are mostly skipped, which works because McSkirmishLoad starts
    // from a fresh state. The END_OF_SPECS at which loading stops is not written here.
    WriteSkirmishLine(out, kw::IDENT, {state.handle});
    WriteSkirmishLine(out, kw::SIDE, {state.side});
    WriteSkirmishLine(out, kw::NATION, {state.nation});
    WriteSkirmishLine(out, kw::BASE, {state.baseDepot});
    WriteSkirmishLine(out, kw::SEQ_REC, {state.runCounter});
    for (int32_t list = 0; list < McSPositionLists; ++list) {
        const auto& entries = state.positions[static_cast<size_t>(list)];
        // The count reaches to the last filled entry, not the number of filled ones. With the
        // first and third filled it is 3, and the empty second is written too, so that positions
        // keep their places in the list.
        int32_t count = 0;
        for (int32_t e = 0; e < McSPositionsPerList; ++e) {
            if (!entries[static_cast<size_t>(e)].Empty()) count = e + 1;
        }
        if (count == 0) continue;
        WriteSkirmishLine(out, kw::BUILDING, {list, count});
        for (int32_t e = 0; e < count; ++e) {
            const McSPosition& p = entries[static_cast<size_t>(e)];
            for (const int32_t v : {p.x, p.y, p.direction}) out.WriteInt(v);
            out.NewLine();
        }
    }
    for (int32_t number = 1; number <= McSGroupCount; ++number) {
        const McSVehicleGroup& g = state.groups[static_cast<size_t>(number - 1)];
        // An undefined group is still written when it has lists, a parking area or vehicles left,
        // as these also enter the hash.
        if (g.chassis.empty() && g.controls.empty() && g.engines.empty() && g.weapons.empty() &&
            g.parking.kind == zorl::McPlace::Kind::None && g.vehicles.count == 0 && !g.defined)
            continue;
        WriteSkirmishLine(out, kw::VEHICLE, {number, g.defined ? 1 : 2});
        // Controls come before engines here, unlike in the parameters of McSkirmishSetVehicles;
        // the loader reads in this same order.
        for (const McIntList* list : {&g.chassis, &g.controls, &g.engines, &g.weapons}) McWriteIntList(out, *list);
        McWritePlace(out, g.parking);
        out.NewLine();
        McWriteIdArray(out, g.vehicles);
    }
    for (int32_t number = 1; number <= McSFortificationCount; ++number) {
        const McSFortification& f = state.fortifications[static_cast<size_t>(number - 1)];
        if (f.kinds.empty() && f.weapons.empty()) continue;
        WriteSkirmishLine(out, kw::TURRET_WEAPON, {number, 2});
        McWriteIntList(out, f.kinds);
        McWriteIntList(out, f.weapons);
    }
    if (!state.strategy.empty()) {
        out.WriteKeywordLine(kw::TASKS);
        for (const McSStrategyItem& item : state.strategy) {
            switch (item.type) {
                case McSBuild: WriteSkirmishLine(out, kw::BUILDING, {item.kind, item.position}); break;
                case McSFortify: WriteSkirmishLine(out, kw::TURRET_WEAPON, {item.value, item.position}); break;
                case McSImproveFortification: WriteSkirmishLine(out, kw::ADVANTAGE, {item.value, item.position}); break;
                case McSVehicles: WriteSkirmishLine(out, kw::VEHICLE, {item.value, item.count}); break;
                case McSResearch: WriteSkirmishLine(out, kw::RESEARCH, {item.value}); break;
                case McSMaterials: WriteSkirmishLine(out, kw::CRATE, {item.count}); break;
                // Blank items end up here with their stored value, already lowered by one, and the
                // loader takes it back without lowering it again.
                default: WriteSkirmishLine(out, kw::LINES, {item.value}); break;
            }
        }
        // The end of the strategy shares its line with what follows.
        out.WriteKeyword(kw::END_OF_TASKS);
    }
    if (state.parked.count > 0) {
        out.WriteKeyword(kw::UNITS);
        // The 0 is a selector: the loader takes the ids that follow only when it reads 0. The
        // parking area below is written the same way.
        out.WriteInt(0);
        McWriteIdArray(out, state.parked);
    }
    out.WriteKeyword(kw::AREA);
    out.WriteInt(0);
    McWritePlace(out, state.parking);
    out.NewLine();
    for (int32_t k = 1; k <= McSCrateLists; ++k) {
        const McIdArray& list = state.crates[static_cast<size_t>(k - 1)];
        if (list.count <= 0) continue;
        out.WriteKeyword(kw::CRATE);
        out.WriteInt(k);
        McWriteIdArray(out, list);
    }
    // The keyword alone is the flag; a file without it loads as false.
    if (state.needCrates) out.WriteKeywordLine(kw::CRATERS);
}

std::unique_ptr<McSkirmishState> McSkirmishLoad(flow::GsReader& in) {
    // The blocks may come in any order, and one that is absent leaves its default. The caller
    // receives sole ownership of the state.
    auto state = std::make_unique<McSkirmishState>();
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = ReadSkirmishShort(in, k); break;
            case kw::NATION: state->nation = ReadSkirmishShort(in, k); break;
            case kw::BASE: state->baseDepot = ReadSkirmishShort(in, k); break;
            case kw::SEQ_REC: state->runCounter = ReadSkirmishShort(in, k); break;
            case kw::BUILDING: {
                const int32_t list = flow::GsCheckNumber(in, in.ReadInt(), 0, McSPositionLists - 1, k);
                const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 1, McSPositionsPerList, k);
                // The file's count has been checked against the capacity, so the loop stays inside
                // this array. Only that many entries are copied over; the rest of the list keeps
                // its empty positions.
                std::array<McSPosition, McSPositionsPerList> read{};
                for (int32_t e = 0; e < count; ++e) {
                    McSPosition& p = read[static_cast<size_t>(e)];
                    p.x = ReadSkirmishShort(in, k);
                    p.y = ReadSkirmishShort(in, k);
                    p.direction = ReadSkirmishShort(in, k);
                }
                auto& entries = state->positions[static_cast<size_t>(list)];
                std::copy(read.begin(), read.begin() + count, entries.begin());
                break;
            }
            case kw::VEHICLE: {
                const int32_t number = flow::GsCheckNumber(in, in.ReadInt(), 1, McSGroupCount, k);
                McSVehicleGroup read;
                // The writer puts 1 for a defined group and 2 for an undefined one; any number but
                // 1 counts as undefined.
                read.defined = in.ReadInt() == 1;
                read.chassis = ReadSkirmishList(in, k);
                read.controls = ReadSkirmishList(in, k);
                read.engines = ReadSkirmishList(in, k);
                read.weapons = ReadSkirmishList(in, k);
                read.parking = McReadPlace(in, k);
                McReadIdArray(in, read.vehicles, k);
                // The group is replaced as a whole, so if a number occurs twice the later block
                // wins.
                state->groups[static_cast<size_t>(number - 1)] = std::move(read);
                break;
            }
            case kw::TURRET_WEAPON: {
                const int32_t number = flow::GsCheckNumber(in, in.ReadInt(), 1, McSFortificationCount, k);
                in.ReadInt();  // always 2
                McSFortification read;
                read.kinds = ReadSkirmishList(in, k);
                read.weapons = ReadSkirmishList(in, k);
                state->fortifications[static_cast<size_t>(number - 1)] = std::move(read);
                break;
            }
            case kw::TASKS: ReadSkirmishTasks(in, state->strategy); break;
            case kw::UNITS:
                if (in.ReadInt() == 0) McReadIdArray(in, state->parked, k);
                break;
            case kw::AREA:
                if (in.ReadInt() == 0) state->parking = McReadPlace(in, k);
                break;
            case kw::CRATE: {
                const int32_t list = flow::GsCheckNumber(in, in.ReadInt(), 1, McSCrateLists, k);
                McReadIdArray(in, SkirmishCrates(*state, list), k);
                break;
            }
            case kw::CRATERS: state->needCrates = true; break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcSkirmishRow(McKindRow& row) {
    // This empties both steps, so they have to be put in after this call. Until then the tick
    // keeps counting, but its runs end at the missing plan step.
    McSkirmishStepsInUse() = McSkirmishSteps{};
    row.create = [](int32_t slot, const McCreateArgs&) { McSkirmishCreate(slot); };
    row.step = McSkirmishTick;
    row.release = McSkirmishRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McSkirmishState* state = McSkirmishStateOf(slot)) McSkirmishSave(*state, out);
    };
    // The loaded state replaces the slot's own, and its handle is the one read from the block, not
    // the slot's.
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McSkirmishLoad(in); };
    row.orderDropped = McSkirmishOnOrderDropped;
}

}  // namespace ai
