/*
 * Runs an attack task through its whole life: creation from script arguments, the tick, release,
 * and the saved block. The row filled in at the end is how the kind table reaches these calls. A
 * tick does its work only when the linked watch task is at the right point of its countdown; the
 * step then sorts attackers, takes over the watch's finds, rates them and gives orders. Script
 * events raised in between may end the task, so the step works from copied handles and unit
 * numbers and checks that its state still sits in the slot before touching it again.
 */
#include "ai/attack_task.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "platform/rounding.h"
#include "script/random_hexes.h"
#include "script/script_events.h"
#include "world/imagined_properties.h"
#include "world/map_grid.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"
#include "world/target_candidates.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// Guards the index into sideMark: a loaded state takes its side straight from the saved block, so
// it can hold any number.
bool IsMarkSide(int32_t side) {
    return side >= 0 && side < world::SideCount;
}

// The side's attack priority of the object back to none.
void ClearMarkOf(int32_t unit, int32_t side) {
    // The marked lists hold unit numbers, not pointers, so a unit that has since left the world or
    // the map is looked up anew and skipped. A mark of -1 means no priority.
    world::tmapobject* object = McObjectOfUnit(unit);
    if (object != nullptr && object->placed && IsMarkSide(side)) object->sideMark[side] = -1;
}

// Whether the slot still holds the task of the handle with this state (an event's handler may have ended it).
bool AttackStillLive(int32_t slot, int32_t handle, const McAttackState* state) {
    // The state pointer is only compared here, not followed, so a caller may pass one whose state
    // has already been destroyed. The handle is compared as well because a new task may have taken
    // the slot.
    const McTaskSlot& s = McSlotAt(slot);
    return s.handle == handle && s.kind == McKind::Attack && s.state.get() == state;
}

// Does not clear the unit's orders itself: callers either clear them first or pick a unit that has
// none. The letter is 'M' for a retreat and 'a' for the aggressive move.
void GiveMoveTo(world::tmapobject& unit, uint8_t letter, int32_t x, int32_t y) {
    world::OrderNode* order = world::AddOrder(unit, false);
    order->letter = letter;
    order->x = x;
    order->y = y;
}

// A wounded attacker falls back: its orders cleared, then a move into the retreat area or to the circle's centre.
void Retreat(world::tmapobject& unit, const zorl::McPlace& place) {
    // The orders go before the place is looked at, so with no retreat place set a wounded unit
    // simply loses its orders and stays out of the fight.
    world::ClearOrders(&unit);
    switch (place.kind) {
        case zorl::McPlace::Kind::Area: {
            world::OrderNode* order = world::AddOrder(unit, false);
            order->letter = 'M';
            order->param2 = place.area;
            break;
        }
        case zorl::McPlace::Kind::Circle: GiveMoveTo(unit, 'M', place.x, place.y); break;
        case zorl::McPlace::Kind::None: break;
    }
}

// A plain number is a switch whose size names the option and whose sign turns it on or off: 12
// sets murder, -12 clears it, -10 clears noStop. A list carries an option with a value. Unknown
// options change nothing.
void ApplyAttackOption(McAttackState& state, const zorl::tvar& element) {
    if (element.kind != zorl::VarKind::List) {
        const int32_t v = zorl::var_to_int(element);
        // Widened before the negation, since the smallest 32-bit number has no positive
        // counterpart in 32 bits.
        const int64_t option = v < 0 ? -int64_t{v} : v;
        if (option == static_cast<int32_t>(McWatchOption::NoStop)) state.noStop = v > 0;
        if (option == static_cast<int32_t>(McWatchOption::Murder)) state.murder = v > 0;
        return;
    }
    // A list needs both the option and its value; a shorter one is ignored, and elements after the
    // second are not read.
    if (element.first == nullptr || element.first->next == nullptr) return;
    McApplyWatchListOption(state, zorl::var_to_int(element.first->value), element.first->next->value);
}

// Copies what the rating needs out of the object, so that McAttackPriorities works on plain
// numbers and needs no map. The age stays 0 for anything that is not human.
McAttackTarget TargetOf(const world::tmapobject& object) {
    const world::ObjectPropertyValues values = world::ObjectProperties(&object);
    McAttackTarget target;
    target.canFight = world::CanFight(&object);
    target.lives = object.lives;
    target.defence = object.defence;
    target.attack = {values.attack1, values.attack2, values.attack3};
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) {
        target.human = true;
        target.age = human->importance;
    }
    return target;
}

// The step of a scan tick (the task's watch lives and has just scanned).
void AttackStep(int32_t slot, McAttackState& state, const McRegistryState& watch) {
    // Handle and side are copied up front because the state they belong to may be gone after an
    // event.
    const int32_t handle = McSlotAt(slot).handle;
    const int32_t side = state.side;

    // The marks of the last step go.
    for (const int32_t unit : state.marked) ClearMarkOf(unit, side);
    // The list is rebuilt below from this scan's finds, so a target that has dropped out of the
    // scan keeps no mark from this task.
    state.marked.clear();

    // The able attackers: the wounded fall back, the others fight.
    int32_t able = 0;
    // Unit numbers rather than pointers, because an event handler later in the step may remove
    // objects; each use looks the unit up again.
    std::vector<int32_t> fighters;
    for (const int32_t unit : state.attackers) {
        world::tmapobject* object = McObjectOfUnit(unit);
        // A unit that fails here is only passed over, not taken off the attackers, so it joins in
        // again once it is ready.
        if (object == nullptr || !object->placed || object->side != watch.side || !world::IsReadyForDuty(object))
            continue;
        // A vehicle whose driver got out moves and fights no more until someone takes the wheel.
        if (McIsUnmannedVehicle(*object)) continue;
        // Counted before the wounded are split off, so retreating units still keep the task alive.
        // With three attackers all under the limit, able is 3 while fighters stays empty.
        ++able;
        // The comparison is strict: at the default limit of 250 a human with 250 lives fights on
        // and one with 249 retreats. The retreat order is given anew at each step while the unit
        // stays below the limit.
        if (object->kind == world::ObjectKind::Human && object->lives < state.retreatLivesPeople) {
            Retreat(*object, state.retreatPeople);
        } else if (object->kind == world::ObjectKind::Vehicle && object->lives < state.retreatLivesVehicles) {
            Retreat(*object, state.retreatVehicles);
        } else if (fighters.size() < static_cast<size_t>(McAttackMostUnits)) {
            fighters.push_back(unit);
        }
    }

    // The enemies the watch found; with murder, the disabled ones keep their marks out of the next reset.
    std::vector<int32_t> targets;
    // Keeps the index into foundList within bounds whatever count the watch state holds.
    const int32_t found = std::clamp<int32_t>(watch.foundCount, 0, McRegistryObjects);
    for (int32_t k = 0; k < found && targets.size() < static_cast<size_t>(McAttackMostUnits); ++k) {
        const int32_t unit = watch.foundList[static_cast<size_t>(k)];
        const world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr) continue;
        targets.push_back(unit);
        // A disabled target under murder is still rated and marked below, but it is not remembered
        // here, so neither the next step nor McAttackRelease takes its mark away by way of this
        // list.
        if (!state.murder || world::IsReadyForDuty(object)) state.marked.push_back(unit);
    }

    // While waiting, an empty scan is normal and must not end the task. After the first report, a
    // scan with no finds or a group with no able unit ends it, unless noStop is set; the step then
    // goes on even with empty lists.
    if (!state.waiting && !state.noStop && (watch.foundCount <= 0 || able == 0)) {
        // Raised while the task still exists, with the watch's handle and the number of able
        // attackers, so a handler can look the task up or end it itself.
        zorl::ZORL_raise_event2(McAttackDoneEvent, state.watchHandle, able);
        // Covers the targets left out of the marked list under murder, which the release would
        // miss. It uses only local copies and so works even if the handler has ended the task.
        for (const int32_t unit : targets) ClearMarkOf(unit, side);
        // Releasing only a task that is still the same one avoids ending it twice after the
        // handler has already done so.
        if (AttackStillLive(slot, handle, &state)) McRelease(handle);
        return;
    }

    if (state.fuelLimit != -1) {
        // Both values are copied because the state may be destroyed by the handler of the first
        // event in this loop.
        const int32_t watchHandle = state.watchHandle;
        const int32_t limit = state.fuelLimit;
        for (const int32_t unit : fighters) {
            const world::tvehicle* vehicle = world::As<world::tvehicle>(McObjectOfUnit(unit));
            // Only vehicles strictly below the limit report, and they do so again at each step
            // until they have fuel or leave the fighters.
            if (vehicle == nullptr || vehicle->fuel >= limit) continue;
            zorl::ZORL_raise_event2(McAttackOutOfFuelEvent, watchHandle, unit);
            // Once a handler has ended the task, the state must not be read again, so the step
            // stops in the middle of the loop.
            if (!AttackStillLive(slot, handle, &state)) return;
        }
        // A handler may have removed a target from the world.
        std::erase_if(targets, [](int32_t unit) { return McObjectOfUnit(unit) == nullptr; });
    }

    // Waiting ends for good with the first report; this step never sets it again, so the next
    // empty scan can end the task.
    if (state.waiting && watch.foundCount > 0) state.waiting = false;

    if (state.waiting) {
        for (const int32_t unit : fighters) {
            world::tmapobject* object = McObjectOfUnit(unit);
            // Only a fighter without orders is sent roaming, so a move already under way is not
            // cut short by each new scan.
            if (object == nullptr || object->orders != nullptr) continue;
            if (const std::optional<world::HexPos> hex = McRandomFreeHex(watch.areaToGuard))
                GiveMoveTo(*object, 'a', hex->x, hex->y);
        }
        return;
    }

    // The order matters: the strength is emptied, filled from the present fighters and compared
    // with the watch's finds, and only then are the weights in McWeights the ones that fit this
    // fight.
    McClearStrength(state.strength);
    for (const int32_t unit : fighters) {
        if (const world::tmapobject* object = McObjectOfUnit(unit)) McAddObjectStrength(state.strength, *object);
    }
    McCompareStrength(state.strength, watch.foundStrength);
    std::vector<McAttackTarget> rated;
    rated.reserve(targets.size());
    // Each entry is dereferenced without a null check, here and in the mark loop, so targets may
    // hold only units that still exist. The rated and priority lists share its order and index.
    for (const int32_t unit : targets) rated.push_back(TargetOf(*McObjectOfUnit(unit)));
    const std::vector<int32_t> priorities = McAttackPriorities(rated, McWeights.w2);
    if (IsMarkSide(side)) {
        for (size_t k = 0; k < targets.size(); ++k) {
            // A mark has 16 bits, so a priority of 40000 is stored as 32767 instead of wrapping to
            // a negative number.
            McObjectOfUnit(targets[k])->sideMark[side] = static_cast<int16_t>(
                std::clamp<int32_t>(priorities[k], std::numeric_limits<int16_t>::min(), INT16_MAX));
        }
        world::NoteCandidateChange();
    }

    // With noStop and an empty scan the step gets this far; returning here leaves the fighters
    // with the orders they already have.
    if (targets.empty()) return;
    const world::tmapobject* first = McObjectOfUnit(targets.front());
    // All fighters head for the first target in the scan's order, not the one with the highest
    // rating; the marks written above carry the ratings.
    const int32_t x = first->x;
    const int32_t y = first->y;
    for (const int32_t unit : fighters) {
        world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr) continue;
        // Old orders go first, so each scan redirects the group to the present position of the
        // target. A fighter that is neither human nor vehicle only loses its orders.
        world::ClearOrders(object);
        if (object->kind == world::ObjectKind::Human || object->kind == world::ObjectKind::Vehicle)
            GiveMoveTo(*object, 'a', x, y);
    }
}

// A priority as a whole number: a quotient that is no number (a best rating of 0) counts as 0.
int32_t RoundedPriority(double value) {
    // Halves go to the even neighbour, so 62.5 becomes 62 and 63.5 becomes 64.
    return std::isfinite(value) ? platform::RoundHalfEven32(value) : 0;
}

void WriteValueLine(flow::GsWriter& out, uint8_t keyword, int32_t value) {
    out.WriteKeyword(keyword);
    out.WriteInt(value);
    out.NewLine();
}

void WriteFlagLine(flow::GsWriter& out, uint8_t keyword, bool value) {
    out.WriteKeyword(keyword);
    out.WriteBool(value);
    out.NewLine();
}

// The count and the numbers on one line.
void WriteNumbersLine(flow::GsWriter& out, uint8_t keyword, const McIntList& list) {
    out.WriteKeyword(keyword);
    out.WriteInt(static_cast<int32_t>(list.size()));
    for (const int32_t v : list) out.WriteInt(v);
    out.NewLine();
}

// The check of the kind is what makes the cast valid. The slot must be in range already, and the
// result is null when the slot has no state yet.
McAttackState* AttackStateAt(int32_t slot) {
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Attack) return nullptr;
    return static_cast<McAttackState*>(s.state.get());
}

}  // namespace

void McAttackState::Hash(core::StateHasher& h) const {
    // The watch goes in only as present or absent, since its address may differ between two runs
    // of the same game.
    h.Add(watch != nullptr, handle, side, watchHandle);
    h.Add(attackers, marked);
    h.Add(waiting, noStop, murder, keepIn);
    h.Add(retreatLivesPeople, retreatLivesVehicles, retreatPeople, retreatVehicles, fuelLimit);
}

int32_t McMemberAt(int32_t slot, int32_t position) {
    if (!McIsSlot(slot)) return 0;
    const McTaskSlot& s = McSlotAt(slot);
    // The stored count is capped at the list's capacity, so a count that is too large cannot lead
    // past the end of the array.
    if (s.members == nullptr || position < 0 || position >= std::min<int32_t>(s.memberCount, McListCapacity)) return 0;
    return (*s.members)[static_cast<size_t>(position)];
}

McAttackState* McAttackStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    return AttackStateAt(slot);
}

// An empty result means there is no such attack task, which a caller must keep apart from a task
// whose murder flag is off.
std::optional<bool> McAttackMurder(int32_t handle) {
    if (!McExists(handle)) return std::nullopt;
    const McAttackState* state = McAttackStateOf(handle % McHandleStep);
    if (state == nullptr) return std::nullopt;
    return state->murder;
}

McRegistryState* McWatchStateOfHandle(int32_t handle) {
    // Handles of 0 or less are turned away first, because the remainder of a negative number would
    // be a negative slot.
    if (handle <= 0 || handle % McHandleStep >= McSlotCount) return nullptr;
    McTaskSlot& s = McSlotAt(handle % McHandleStep);
    if (s.kind != McKind::Registry || s.state == nullptr) return nullptr;
    auto* state = static_cast<McRegistryState*>(s.state.get());
    // The slot may have passed to a newer watch, so the handle kept in the state decides, not the
    // slot alone.
    return state->handle == handle ? state : nullptr;
}

bool McHexIsFree(int32_t x, int32_t y) {
    // The map check must come first, as the cell is read right after it.
    if (!world::IsHexOnMap(x, y)) return false;
    const world::tmapcell& cell = world::MapCell(x, y);
    return cell.occupant == nullptr && cell.element == nullptr && cell.blocked == 0;
}

// The number of draws is bounded, so a place without free hexes cannot hang the tick. The waiting
// step then gives the unit no order and tries again at the next scan.
std::optional<world::HexPos> McRandomFreeHex(const zorl::McPlace& place) {
    if (place.kind == zorl::McPlace::Kind::None) return std::nullopt;
    for (int32_t k = 0; k < McFreeHexDraws; ++k) {
        const world::HexPos hex = place.kind == zorl::McPlace::Kind::Area
                                      ? zorl::RandomHexInArea(place.area)
                                      : zorl::RandomHexNear(place.x, place.y, place.radius);
        if (McHexIsFree(hex.x, hex.y)) return hex;
    }
    return std::nullopt;
}

void McTakeCommandedUnits(int32_t slot, const zorl::ListNode* units, int32_t side, McIntList& into) {
    const int32_t handle = McSlotAt(slot).handle;
    for (const zorl::ListNode* n = units; n != nullptr; n = n->next) {
        world::tmapobject* object = McObjectOfUnit(zorl::var_to_int(n->value));
        if (object == nullptr || !object->placed || object->side != side || !McIsMember(slot, *object) ||
            object->taskHandle != handle)
            continue;
        // Cleared before the duplicate check: a unit listed twice enters the list once, and its
        // old orders do not compete with the attack.
        world::ClearOrders(object);
        if (!IntListContains(object->id, into)) into.push_back(object->id);
    }
}

void McAttackCreate(int32_t slot, const zorl::ListNode* units, int32_t watchHandle, const zorl::ListNode* options) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = McSlotAt(slot);
    auto state = std::make_unique<McAttackState>();
    state->handle = s.handle;
    state->watchHandle = watchHandle;
    // The watch comes first because the side is taken from it, and the choice of units below
    // depends on that side. Without a watch the side stays 0.
    state->watch = McRegistryOf(watchHandle);
    if (state->watch != nullptr) {
        state->side = state->watch->side;
        // Paired with the decrement in McAttackRelease, which runs only while the pointer is set.
        // McAttackLoad sets the pointer but leaves the count alone.
        ++state->watch->attackCount;
    }
    McTakeCommandedUnits(slot, units, state->side, state->attackers);
    // Options apply in list order, so a later one wins: 12 followed by -12 leaves murder off.
    for (const zorl::ListNode* n = options; n != nullptr; n = n->next) ApplyAttackOption(*state, n->value);
    s.state = std::move(state);
}

void McAttackTick(int32_t slot) {
    McAttackState* state = McAttackStateOf(slot);
    if (state == nullptr) return;
    const int32_t handle = McSlotAt(slot).handle;
    // The watch is looked up by its handle at each tick rather than through the stored pointer,
    // which serves the attack count.
    if (McExists(state->watchHandle) && McTaskKind(state->watchHandle) == McKind::Registry) {
        const McRegistryState* watch = McRegistryOf(state->watchHandle);
        if (watch != nullptr && watch->countdown == 1) AttackStep(slot, *state, *watch);
        return;
    }
    // This ending passes the task's own handle and -1, while the one in AttackStep passes the
    // watch's handle and the able count, so a handler has to tell the two apart.
    zorl::ZORL_raise_event2(McAttackDoneEvent, handle, -1);
    if (AttackStillLive(slot, handle, state)) McRelease(handle);
}

// With w2 {0.5, 0.3, 0.2}, a vehicle of 100 lives, defence 10 and attack {20, 0, 0} has a = 1000,
// b = 10 and f = 0.001, so it rates 10000. A second vehicle that cannot fight gets 10001 x 1.2 =
// 12001.2 and becomes the best. The priorities are then 83 and 100.
std::vector<int32_t> McAttackPriorities(std::span<const McAttackTarget> targets, const std::array<double, 3>& w2) {
    std::vector<double> ratings;
    ratings.reserve(targets.size());
    double highest = 0.0;
    size_t best = 0;
    for (const McAttackTarget& t : targets) {
        // -1 marks a target that cannot fight until the highest rating is known and the second
        // loop can replace it.
        double rating = -1.0;
        if (t.canFight) {
            // Multiplied in 64 bits, as two 32-bit numbers can overflow their own type.
            const double a = static_cast<double>(static_cast<int64_t>(t.lives) * t.defence);
            if (a <= 0.0) {
                rating = 100.0;
            } else {
                const double b = t.attack[0] * w2[0] + t.attack[1] * w2[1] + t.attack[2] * w2[2];
                const double f = w2[0] / a + w2[1] / a + w2[2] / a;
                // The quotient equals lives x defence x weighted attack divided by the sum of the
                // weights, so it grows with both toughness and firepower. A weight sum of 0 would
                // divide by zero, hence the fixed 100.
                rating = f == 0.0 ? 100.0 : b / f;
                if (rating == 0.0) rating = 1.0;
            }
        }
        // Strictly greater, so the first of several equal ratings stays the best.
        if (rating > highest) {
            highest = rating;
            best = ratings.size();
        }
        ratings.push_back(rating);
    }
    // Lies above every other rating; with only disabled targets it is (0 + 1) x 1.2 = 1.2 and each
    // of them gets priority 100.
    const double unfit = (highest + 1.0) * 1.2;
    bool anyUnfit = false;
    for (size_t k = 0; k < ratings.size(); ++k) {
        if (ratings[k] != -1.0) continue;
        ratings[k] = unfit;
        best = k;
        anyUnfit = true;
    }
    if (anyUnfit) highest = unfit;
    std::vector<int32_t> priorities;
    priorities.reserve(targets.size());
    for (size_t k = 0; k < targets.size(); ++k) {
        // Scales the best rating to 100. With no targets the loop does not run, so ratings[best]
        // is not read from an empty list.
        int64_t priority = RoundedPriority(100.0 / ratings[best] * ratings[k]);
        // The bonus comes after the scaling, so a human can pass 100: an importance of 12 adds 2.
        if (targets[k].human) priority += platform::RoundHalfEven(targets[k].age / 5.0);
        priorities.push_back(static_cast<int32_t>(std::clamp<int64_t>(priority, INT32_MIN, INT32_MAX)));
    }
    return priorities;
}

void McAttackRelease(int32_t slot) {
    McAttackState* state = McAttackStateOf(slot);
    if (state == nullptr) return;
    // The state leaves the slot first, so that nothing below finds it half released.
    const std::unique_ptr<McKindState> owned = std::move(McSlotAt(slot).state);
    // The raw pointer stays valid to the end of the call because the local owner still holds the
    // state.
    for (const int32_t unit : state->marked) ClearMarkOf(unit, state->side);
    // Only while the watch's slot still holds that state: a damaged saved game may have put another in its place.
    if (state->watch != nullptr && state->watch == McWatchStateOfHandle(state->watchHandle))
        --state->watch->attackCount;
}

void McAttackSave(const McAttackState& state, flow::GsWriter& out) {
    WriteValueLine(out, kw::IDENT, state.handle);
    WriteValueLine(out, kw::SIDE, state.side);
    WriteValueLine(out, kw::REGID, state.watchHandle);
    // An empty list is left out, which the loader reads back as empty. Numbers and flags are
    // always written, because the loader's starting values differ from those of a newly created
    // task.
    if (!state.attackers.empty()) WriteNumbersLine(out, kw::UNITS, state.attackers);
    if (!state.marked.empty()) WriteNumbersLine(out, kw::NEW_UNITS, state.marked);
    McWritePlaceKeyword(out, kw::AREA_DONT_LEAVE, state.keepIn);
    out.NewLine();
    McWritePlaceKeyword(out, kw::AREA_RETREAT_PEOPLE, state.retreatPeople);
    out.NewLine();
    McWritePlaceKeyword(out, kw::AREA_RETREAT_VEHICLES, state.retreatVehicles);
    out.NewLine();
    // The keyword ACTIVE carries the waiting flag, and DEADUNIT further down carries murder;
    // McAttackLoad pairs them the same way.
    WriteFlagLine(out, kw::ACTIVE, state.waiting);
    WriteValueLine(out, kw::OUT_OF_FUEL, state.fuelLimit);
    WriteValueLine(out, kw::RETREAT_LIVES_PEOPLE, state.retreatLivesPeople);
    WriteValueLine(out, kw::RETREAT_LIVES_VEHICLES, state.retreatLivesVehicles);
    WriteFlagLine(out, kw::NOSTOP, state.noStop);
    WriteFlagLine(out, kw::DEADUNIT, state.murder);
}

std::unique_ptr<McAttackState> McAttackLoad(flow::GsReader& in) {
    auto state = std::make_unique<McAttackState>();
    // Replaces the creation defaults, so a keyword absent from the block reads as 0 or false:
    // without OUT_OF_FUEL the limit is 0, not the -1 that turns the check off.
    state->waiting = false;
    state->retreatLivesPeople = 0;
    state->retreatLivesVehicles = 0;
    state->fuelLimit = 0;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = in.ReadInt(); break;
            case kw::REGID:
                state->watchHandle = in.ReadInt();
                // Found only if the watch's state already lies in its slot at this point of the
                // load; otherwise the pointer stays null and the release leaves the count alone.
                state->watch = McWatchStateOfHandle(state->watchHandle);
                break;
            case kw::UNITS: state->attackers = McReadIntList(in, k, McListCapacity); break;
            case kw::NEW_UNITS: state->marked = McReadIntList(in, k, McAttackMostUnits); break;
            case kw::AREA_DONT_LEAVE: state->keepIn = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_PEOPLE: state->retreatPeople = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_VEHICLES: state->retreatVehicles = McReadPlace(in, k); break;
            case kw::ACTIVE: state->waiting = in.ReadBool(); break;
            case kw::OUT_OF_FUEL: state->fuelLimit = in.ReadInt(); break;
            case kw::RETREAT_LIVES_PEOPLE: state->retreatLivesPeople = in.ReadInt(); break;
            case kw::RETREAT_LIVES_VEHICLES: state->retreatLivesVehicles = in.ReadInt(); break;
            case kw::NOSTOP: state->noStop = in.ReadBool(); break;
            case kw::DEADUNIT: state->murder = in.ReadBool(); break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcAttackRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs& args) {
        McAttackCreate(slot, args.units, args.linked, args.options);
    };
    row.step = McAttackTick;
    row.release = McAttackRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McAttackState* state = McAttackStateOf(slot)) McAttackSave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McAttackLoad(in); };
    row.dropWatch = [](int32_t slot, const McKindState* registry) {
        McAttackState* state = McAttackStateOf(slot);
        // Null is excluded first, so a task without a watch does not report a match when asked
        // about a null registry.
        if (state == nullptr || state->watch == nullptr || state->watch != registry) return false;
        // Keeps the release from touching a watch that is going away. The handle stays, so the
        // tick can still notice that the watch is gone and end the task.
        state->watch = nullptr;
        return true;
    };
    row.memberGained = [](int32_t slot, int32_t position) {
        McAttackState* state = McAttackStateOf(slot);
        // The call hands over a position in the member list, not a unit number; 0 means there is
        // nobody at that place.
        const int32_t unit = McMemberAt(slot, position);
        if (state != nullptr && unit > 0 && !IntListContains(unit, state->attackers)) state->attackers.push_back(unit);
    };
    row.memberLost = [](int32_t slot, int32_t unit) {
        if (McAttackState* state = McAttackStateOf(slot)) std::erase(state->attackers, unit);
    };
}

}  // namespace ai
