/*
 * Moves a group of units along a list of waypoints, driven once per step by McMoveTick. The
 * progress of the unit at position p of the slot's member array is in record p, so both arrays
 * have to stay in step when a unit joins, leaves or is added. A tick first drops unfit units and
 * takes the group's figures, then settles a reported stuck unit, then moves each member's state
 * on, and removes the leavers last. Between ticks McNoteBlockedUnit leaves a unit number for the
 * next tick, while McMoveAskToGiveWay gives orders at once. Saving and loading carry the records,
 * the path and the group's figures.
 */
#include "ai/move_task.h"

#include <algorithm>

#include "ai/registry_task.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "script/runtime_error.h"
#include "script/script_events.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_relations.h"
#include "world/target_candidates.h"

namespace ai {

namespace kw = flow::kw;

namespace {

// The waiting option serves as switch and value in one: 1 gives a margin of 4 hexes, while 2 and
// above are taken as they stand, so a margin of 1 cannot be asked for.
constexpr int32_t OneMeansMargin = 4;
// The test is a strict less-than: a vehicle has arrived at 0 to 5 hexes, any other member at 0 to
// 3. With McMoveThrough neither limit is used and the distance has to be 0.
constexpr int32_t VehicleArrival = 6;  // arrived below this many hexes
constexpr int32_t OtherArrival = 4;
constexpr int32_t SearchReach = 3;
constexpr int32_t SideSearchReach = 2;

// Options are numbered from 1 and stored from index 0. The callers take a value above 0 as set, so
// 0 and negative values both mean off.
int8_t Option(const McTaskSlot& s, int32_t option) {
    return s.options[static_cast<size_t>(option - 1)];
}

bool IsHumanInVehicle(const world::tmapobject& object) {
    const world::tclovek* human = world::As<world::tclovek>(&object);
    return human != nullptr && world::As<world::tvehicle>(human->container.get()) != nullptr;
}

// A member entry that takes part in the group's counts.
bool Counts(int32_t unit, const world::tmapobject* object) {
    // Unit 0 is a place emptied earlier. Humans aboard and unmanned vehicles do not walk the path
    // themselves, so their records must not hold up the group's ready, finished and waiting tests.
    return unit != 0 && object != nullptr && !IsHumanInVehicle(*object) && !McIsUnmannedVehicle(*object);
}

int32_t TeamOf(const world::tmapobject& object) {
    return world::SideTeam[object.side];
}

uint8_t MoveLetter(const McTaskSlot& s) {
    return Option(s, McMoveAgressive) > 0 ? 'a' : 'M';
}

// The waypoint (1-based) of the path, clamped into it.
McPair Waypoint(const McTaskSlot& s, int32_t k) {
    // The number can be 0, because the furthest waypoint starts at 0 and is handed to humans
    // aboard vehicles; it then means the first pair. On a path of 3, number 5 gives the third
    // pair, and IsLastWaypoint likewise takes it as the last.
    if (s.pairs.empty()) return {};
    const int32_t at = std::clamp<int32_t>(k, 1, static_cast<int32_t>(s.pairs.size())) - 1;
    return s.pairs[static_cast<size_t>(at)];
}

int16_t DistanceTo(const McTaskSlot& s, const world::tmapobject& object, int32_t k) {
    const McPair p = Waypoint(s, k);
    // Capped before the cast, because a larger distance would not fit the record's 16 bits.
    return static_cast<int16_t>(std::min(world::HexDistance(object.x, object.y, p.first, p.second), 32767));
}

bool HasMoveOrder(const world::tmapobject& object, uint8_t letter, const McPair& p) {
    // The whole queue is searched, not just its head, so a move waiting behind an attack or
    // boarding order is found too. For an aggressive move an order '^' to the same hex counts as
    // well.
    for (const world::OrderNode* n = object.orders; n != nullptr; n = n->next) {
        const bool same = n->letter == letter || (letter == 'a' && n->letter == '^');
        if (same && n->x == p.first && n->y == p.second) return true;
    }
    return false;
}

void GiveMove(const McTaskSlot& s, world::tmapobject& object, int32_t k) {
    const McPair p = Waypoint(s, k);
    world::OrderNode* order = world::AddOrder(object, false);
    order->letter = MoveLetter(s);
    order->x = p.first;
    order->y = p.second;
}

void GiveMoveUnlessHas(const McTaskSlot& s, world::tmapobject& object, int32_t k) {
    // A moving member comes through here at each tick; without the test it would collect another
    // copy of the same move every time.
    if (!HasMoveOrder(object, MoveLetter(s), Waypoint(s, k))) GiveMove(s, object, k);
}

// The hold order replaces a move under way and is given in no other case.
void Hold(world::tmapobject& object) {
    // Only the head order is looked at. A member whose attack or boarding order was pushed in
    // front of its move therefore keeps its whole queue.
    if (!world::HeadOrderIs(object, 'M') && !world::HeadOrderIs(object, 'a')) return;
    world::OrderNode* order = world::SetOrder(object, false);
    order->letter = '4';
    order->param1 = 0;
}

bool IsLastWaypoint(const McTaskSlot& s, int32_t k) {
    return k >= static_cast<int32_t>(s.pairs.size());
}

// The member has reached its waypoint: arrived at the last one, else waiting at it with its ready flag.
void Reached(const McTaskSlot& s, McMoveRecord& record, world::tmapobject& object) {
    if (IsLastWaypoint(s, record.waypoint)) {
        record.state = McMoveArrived;
        return;
    }
    record.state = McMoveWaitPoint;
    // The next tick's first pass gathers these flags: with McMoveWaitWp set, nobody leaves the
    // waypoint until each counted member has its flag.
    record.ready = 1;
    Hold(object);
}

void PushTargetOrder(world::tmapobject& object, uint8_t letter, world::tmapobject& target) {
    // Pushed in front, so the member's move stays queued behind it. The hex is the target's place
    // at this moment.
    world::OrderNode* order = world::PushOrder(object, false);
    order->letter = letter;
    order->target = world::ObjectRef(&target);
    order->x = target.x;
    order->y = target.y;
}

int32_t PositionOf(const McTaskSlot& s, int32_t unit) {
    for (int32_t p = 0; p < s.memberCount; ++p) {
        if ((*s.members)[static_cast<size_t>(p)] == unit) return p;
    }
    return -1;
}

// Step 6: a stuck member either moves the group on or has the group attack what blocks it.
void ResolveStuck(int32_t slot, McMoveState& state) {
    McTaskSlot& s = McSlotAt(slot);
    world::tmapobject* stuck = McObjectOfUnit(state.stuckUnit);
    // The number was noted between ticks, so the unit may have gone or changed its task since. One
    // dropped by this tick's first pass no longer has a place either.
    if (stuck == nullptr || stuck->taskHandle != s.handle) return;
    const int32_t at = PositionOf(s, state.stuckUnit);
    if (at < 0) return;
    const McMoveBlocker blocker = McMoveFindBlocker(*stuck);
    if (blocker.kind == McMoveBlocker::Kind::Enemy) {
        McMoveAttackBlocker(slot, *blocker.object);
        return;
    }
    // The option covers only the case where nothing was found. With a friend in the way the group
    // is moved on whatever the option says.
    if (blocker.kind == McMoveBlocker::Kind::None && Option(s, McMoveOwnStuck) > 0) return;
    McMoveRecord& own = state.records[static_cast<size_t>(at)];
    // The stuck member is treated as having reached its waypoint, and the whole group takes over
    // its progress. Stuck on the way to waypoint 2 of 5, it puts everyone at 2, waiting and ready,
    // and the second pass sends them on to 3. Stuck on the way to the last one, it makes everyone
    // arrived, wherever they stand.
    Reached(s, own, *stuck);
    state.furthest = own.waypoint;
    for (int32_t p = 0; p < s.memberCount; ++p) {
        world::tmapobject* object = McObjectOfUnit((*s.members)[static_cast<size_t>(p)]);
        if ((*s.members)[static_cast<size_t>(p)] == 0 || object == nullptr) continue;
        McMoveRecord& r = state.records[static_cast<size_t>(p)];
        r.state = own.state;
        r.ready = own.ready;
        r.waypoint = state.furthest;
        if (r.state != McMoveArrived) Hold(*object);
    }
}

void Leave(std::vector<int32_t>& leaving, const world::tmapobject& object) {
    leaving.push_back(object.id);
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&object)) {
        // A driver's own record is set back to McMoveNew at each tick while it is aboard, so it
        // would never finish by itself; it leaves together with its vehicle.
        if (const world::tmapobject* driver = vehicle->driver.get()) leaving.push_back(driver->id);
    }
}

}  // namespace

void McMoveState::Hash(core::StateHasher& h) const {
    // All places are hashed, also those beyond the member count, so a leftover record there
    // changes the result.
    for (const McMoveRecord& r : records) h.Add(r.waypoint, r.state, r.distance, r.ready);
    h.Add(stuckUnit, furthest, margin);
}

McMoveState* McMoveStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    // The kind has to be tested before the cast below, because other kinds keep their own state
    // type in the same pointer.
    if (s.kind != McKind::Move) return nullptr;
    return static_cast<McMoveState*>(s.state.get());
}

void McSetUpMove(int32_t slot) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = McSlotAt(slot);
    // The cut matters for saving as well: McMoveSave writes the list's full size and McMoveLoad
    // accepts at most 200 waypoints.
    if (s.pairs.size() > static_cast<size_t>(McMovePathCapacity)) {
        s.pairs.resize(static_cast<size_t>(McMovePathCapacity));
        zorl::ZORL_runtime_error(nullptr, "McMove path longer than 200 waypoints.");
    }
    auto state = std::make_unique<McMoveState>();
    state->stuckUnit = 0;
    // Keeping together compares the members' distances to their own waypoints, which means
    // something only while they head for the same one. Waiting at each waypoint for all is
    // therefore switched on with it.
    if (Option(s, McMoveWait) > 0) s.options[static_cast<size_t>(McMoveWaitWp - 1)] = 1;
    for (int32_t p = 0; p < s.memberCount; ++p) {
        McMoveRecord& r = state->records[static_cast<size_t>(p)];
        // The state stays McMoveNew, so the move order itself is given by the first tick.
        r.waypoint = 1;
        r.ready = 1;
        world::ClearOrders(McObjectOfUnit((*s.members)[static_cast<size_t>(p)]));
    }
    s.state = std::move(state);
}

// A joining unit does not walk the part of the path the group has behind it. With the others
// heading for waypoints 2, 4 and 3 it starts at 4. When the group waits at waypoints, the record
// at position 0 speaks for all, and a unit joining at position 0 starts at 1.
void McMoveSetUpMember(int32_t slot, int32_t position) {
    McMoveState* state = McMoveStateOf(slot);
    if (state == nullptr || position < 0 || position >= McListCapacity) return;
    const McTaskSlot& s = McSlotAt(slot);
    McMoveRecord record;
    record.ready = 1;
    if (s.memberCount > 0 && !s.pairs.empty()) {
        if (Option(s, McMoveWaitWp) <= 0) {
            int16_t highest = 0;
            for (int32_t p = 0; p < s.memberCount; ++p) {
                const int32_t unit = (*s.members)[static_cast<size_t>(p)];
                // The record at the new unit's own position is skipped, since it is not yet this
                // unit's.
                if (p == position || !Counts(unit, McObjectOfUnit(unit))) continue;
                highest = std::max(highest, state->records[static_cast<size_t>(p)].waypoint);
            }
            record.waypoint = highest > 0 ? highest : 1;
        } else {
            record.waypoint = position == 0 ? 1 : state->records[0].waypoint;
        }
    }
    state->records[static_cast<size_t>(position)] = record;
}

// The group's figures (allReady, allWaiting, greatest) are fixed before the second pass changes
// any record, so a member's place in the list does not decide which figures it is judged by.
void McMoveTick(int32_t slot) {
    McMoveState* state = McMoveStateOf(slot);
    if (state == nullptr) return;
    McTaskSlot& s = McSlotAt(slot);
    const int8_t wait = Option(s, McMoveWait);
    if (wait > 0) state->margin = wait == 1 ? OneMeansMargin : wait;
    if (s.pairs.empty() || s.memberCount == 0 || s.members == nullptr) {
        McEndWithDone(McSlotAt(slot).handle, 0);
        return;
    }

    // First pass: drop what cannot go on, and measure.
    McUnitArray& members = *s.members;
    bool allReady = true;
    bool allFinished = true;
    bool allWaiting = true;
    for (int32_t p = 0; p < s.memberCount; ++p) {
        const int32_t unit = members[static_cast<size_t>(p)];
        if (unit == 0) continue;
        world::tmapobject* object = McObjectOfUnit(unit);
        bool drop = object == nullptr || !world::IsReadyForDuty(object);
        // An unmanned vehicle keeps its place only while some member holds an 'E' order on it.
        // This lets a vehicle added by McMoveAskToGiveWay stay until it is boarded, and drops it
        // once nobody is coming for it.
        if (!drop && McIsUnmannedVehicle(*object)) {
            drop = true;
            for (int32_t q = 0; q < s.memberCount && drop; ++q) {
                const world::tmapobject* other = McObjectOfUnit(members[static_cast<size_t>(q)]);
                if (members[static_cast<size_t>(q)] != 0 && other != nullptr && world::HasOrderFor(*other, object, 'E'))
                    drop = false;
            }
        }
        if (drop) {
            // The place is emptied rather than closed up, so the positions of the members and
            // their records still match in the loops that follow.
            members[static_cast<size_t>(p)] = 0;
            if (object != nullptr) object->taskHandle = 0;
            continue;
        }
        if (!Counts(unit, object)) continue;
        McMoveRecord& r = state->records[static_cast<size_t>(p)];
        allReady = allReady && r.ready != 0;
        allFinished = allFinished && r.state == McMoveFinished;
        // In the other states the distance keeps its last value, and that value still enters the
        // greatest distance below.
        if (r.state == McMoveMoving || r.state == McMoveWaitGroup) r.distance = DistanceTo(s, *object, r.waypoint);
        allWaiting = allWaiting && (r.state == McMoveWaitGroup || r.state == McMoveWaitPoint);
    }
    int32_t greatest = 0;
    if (wait > 0) {
        for (int32_t p = 0; p < s.memberCount; ++p) {
            const int32_t unit = members[static_cast<size_t>(p)];
            if (Counts(unit, McObjectOfUnit(unit)))
                greatest = std::max<int32_t>(greatest, state->records[static_cast<size_t>(p)].distance);
        }
    }
    // The flag starts as true, so a group whose places were all emptied, or hold nobody who
    // counts, ends here too.
    if (allFinished) {
        McEndWithDone(McSlotAt(slot).handle, s.memberCount > 0 ? 1 : 0);
        return;
    }
    // This runs before the second pass, so the states it sets are acted on in the same tick.
    if (state->stuckUnit != 0) ResolveStuck(slot, *state);

    // Second pass: each member's state goes on.
    std::vector<int32_t> leaving;
    bool firstWaitingArrived = false;
    for (int32_t p = 0; p < s.memberCount; ++p) {
        const int32_t unit = members[static_cast<size_t>(p)];
        world::tmapobject* object = McObjectOfUnit(unit);
        if (unit == 0 || object == nullptr) continue;
        McMoveRecord& r = state->records[static_cast<size_t>(p)];
        if (IsHumanInVehicle(*object)) {
            // While aboard, the human is kept ready for a fresh start: once it gets out it heads
            // for the furthest waypoint the group has reached, with a new move order.
            r.state = McMoveNew;
            r.waypoint = state->furthest;
            r.ready = 0;
            continue;
        }
        if (McIsUnmannedVehicle(*object)) continue;
        const bool vehicle = world::As<world::tvehicle>(object) != nullptr;
        switch (r.state) {
            case McMoveNew:
                r.state = McMoveMoving;
                r.ready = 0;
                r.distance = DistanceTo(s, *object, r.waypoint);
                GiveMove(s, *object, r.waypoint);
                break;
            case McMoveMoving: {
                // With distances 12, 5 and 9 and a margin of 4, the greatest is 12: the second
                // member is 7 ahead and waits, the third is 3 ahead and goes on.
                if (wait > 0 && greatest - r.distance > state->margin) {
                    r.state = McMoveWaitGroup;
                    Hold(*object);
                    break;
                }
                const bool arrived = Option(s, McMoveThrough) > 0
                                         ? r.distance == 0
                                         : r.distance < (vehicle ? VehicleArrival : OtherArrival);
                if (arrived) {
                    Reached(s, r, *object);
                } else {
                    GiveMoveUnlessHas(s, *object, r.waypoint);
                }
                break;
            }
            case McMoveArrived:
                r.state = McMoveFinished;
                Leave(leaving, *object);
                break;
            case McMoveWaitGroup:
                if (wait <= 0) break;
                // When all counted members wait, nobody moves to shrink the lead and the group
                // would stand for good. So one member per tick, the first by position, is taken as
                // having reached its waypoint even if it is some hexes short. Its distance is set
                // to the greatest because it is not measured again while it waits there.
                if (allWaiting) {
                    if (!firstWaitingArrived) {
                        firstWaitingArrived = true;
                        r.distance = static_cast<int16_t>(greatest);
                        Reached(s, r, *object);
                    }
                } else if (greatest - r.distance <= 1) {
                    // The lead has to fall to 1 hex, not just below the margin, which keeps a
                    // member from switching between waiting and moving at every step.
                    r.state = McMoveMoving;
                    GiveMoveUnlessHas(s, *object, r.waypoint);
                }
                break;
            case McMoveWaitPoint:
                // allReady dates from the first pass. Worked out here, it would turn false as soon
                // as the first member left and cleared its flag, and the others would be held
                // back.
                if (Option(s, McMoveWaitWp) > 0 && !allReady) break;
                r.state = McMoveMoving;
                r.ready = 0;
                // Reached gives this state only before the last waypoint, so the next number is
                // still on the path.
                r.waypoint = static_cast<int16_t>(r.waypoint + 1);
                r.distance = DistanceTo(s, *object, r.waypoint);
                GiveMove(s, *object, r.waypoint);
                state->furthest = std::max(state->furthest, r.waypoint);
                break;
            case McMoveFinished: Leave(leaving, *object); break;
            default: break;
        }
    }
    // Removal waits until the pass is over, because closing up an entry shifts the records of
    // later members down and the loop would skip one. Handle and kind are tested again before each
    // unit, so the loop stops once the slot no longer holds this task.
    const int32_t handle = s.handle;
    for (const int32_t unit : leaving) {
        if (s.handle != handle || s.kind != McKind::Move) return;
        // A vehicle taken on the way has no link to the task: its place is emptied here.
        const world::tmapobject* object = McObjectOfUnit(unit);
        const int32_t at = PositionOf(s, unit);
        if (object != nullptr && object->taskHandle != handle && at >= 0) {
            members[static_cast<size_t>(at)] = 0;
            continue;
        }
        McRemoveUnit(slot, unit, 0);
    }
    // Cleared whatever came of it, because McNoteBlockedUnit stores a unit only while this is 0.
    state->stuckUnit = 0;
}

McMoveBlocker McMoveFindBlocker(const world::tmapobject& member) {
    const world::HexPos own{member.x, member.y};
    auto decide = [&member](world::HexPos h, McMoveBlocker& found) {
        if (!world::IsHexOnMap(h.x, h.y)) return false;
        world::tmapobject* occupant = world::OccupantAt(h.x, h.y);
        // An occupant in the middle of a step is passed over, since it is moving already.
        if (occupant == nullptr || occupant->state != world::TrafficState::Standing) return false;
        // This also passes over the member itself, which the search meets on its own hex.
        if (TeamOf(*occupant) == TeamOf(member)) return false;
        found.kind =
            world::IsFriendAndFit(&member, occupant) ? McMoveBlocker::Kind::Friend : McMoveBlocker::Kind::Enemy;
        found.object = occupant;
        return true;
    };
    McMoveBlocker found;
    if (decide(own, found)) return found;
    // Direction comes before distance: an occupant 3 hexes away in direction 0 is chosen over one
    // right beside the member in direction 1. Each direction tests 7 hexes, three along and two
    // pairs at the sides, which makes 43 tests with the member's own hex.
    for (int32_t k = 0; k < 6; ++k) {
        for (int32_t d = 1; d <= SearchReach; ++d) {
            const world::HexPos along = world::StepHex(own, k, d);
            if (decide(along, found)) return found;
            if (d > SideSearchReach) continue;
            // The side directions run from -1 (k 0) to 6 (k 5), so this relies on StepHex taking
            // values just outside 0 to 5.
            if (decide(world::StepHex(along, k - 1), found)) return found;
            if (decide(world::StepHex(along, k + 1), found)) return found;
        }
    }
    return {};
}

void McMoveAttackBlocker(int32_t slot, world::tmapobject& blocker) {
    if (!McIsSlot(slot)) return;
    McTaskSlot& s = McSlotAt(slot);
    if (s.members == nullptr) return;
    bool marked = false;
    for (int32_t p = 0; p < s.memberCount; ++p) {
        const int32_t unit = (*s.members)[static_cast<size_t>(p)];
        world::tmapobject* object = McObjectOfUnit(unit);
        // Members already ordered against this blocker are skipped, so repeated calls do not pile
        // up attacks. If no new order is given, the blocker's mark is left alone too.
        if (unit == 0 || object == nullptr || world::HasOrderFor(*object, &blocker, 'A')) continue;
        PushTargetOrder(*object, 'A', blocker);
        if (!marked) {
            blocker.sideMark[object->side] = 0;
            world::NoteCandidateChange();
            marked = true;
        }
    }
}

void McMoveAskToGiveWay(int32_t handle, world::tmapobject& unit, world::tmapobject& blocker) {
    // The handle has to be checked first: the slot is only its remainder by McHandleStep, so
    // different handles can lead to the same slot.
    if (!McExists(handle) || McTaskKind(handle) != McKind::Move) return;
    // Two units without a task both have handle 0, which must not pass for a shared task.
    if (blocker.taskHandle == unit.taskHandle && blocker.taskHandle != 0) return;
    const int32_t slot = handle % McHandleStep;
    McTaskSlot& s = McSlotAt(slot);
    McMoveState* state = McMoveStateOf(slot);
    if (state == nullptr || s.members == nullptr) return;
    const bool unmanned = McIsUnmannedVehicle(blocker);
    if (!unmanned) {
        if (TeamOf(blocker) == TeamOf(unit) || world::IsFriendAndFit(&unit, &blocker)) {
            // The order goes in front, so the blocker's own orders stay queued behind it.
            world::PushOrder(blocker, false)->letter = '4';
        } else if (Option(s, McMoveDontShoot) <= 0) {
            McMoveAttackBlocker(slot, blocker);
        }
        return;
    }
    if (Option(s, McMoveDontCapture) > 0) return;
    int32_t boarder = -1;
    // The search stops at the first human that is in no container, neither vehicle nor building,
    // and is not an apeman. If there is none, the vehicle is attacked instead.
    for (int32_t p = 0; p < s.memberCount && boarder < 0; ++p) {
        const world::tclovek* human = world::As<world::tclovek>(McObjectOfUnit((*s.members)[static_cast<size_t>(p)]));
        if ((*s.members)[static_cast<size_t>(p)] == 0 || human == nullptr || human->container.get() != nullptr ||
            world::ClassTypeOfClass(human->humanClass) == world::ClassType::Apeman)
            continue;
        boarder = p;
    }
    if (boarder < 0) {
        McMoveAttackBlocker(slot, blocker);
        return;
    }
    world::tmapobject& human = *McObjectOfUnit((*s.members)[static_cast<size_t>(boarder)]);
    // The members bump into the same vehicle again and again while the human is on its way;
    // without this test each call would push another boarding order.
    if (world::HasOrderFor(human, &blocker, 'E')) return;
    PushTargetOrder(human, 'E', blocker);
    // Members and remembered units share one capacity. With no room left the boarding order still
    // stands, but the vehicle gets no place. Its task handle is not set here, which is why the
    // removal loop in McMoveTick handles such a vehicle by emptying its place.
    if (PositionOf(s, blocker.id) >= 0 || s.memberCount + s.rememberedCount >= McListCapacity) return;
    const int32_t at = s.memberCount++;
    (*s.members)[static_cast<size_t>(at)] = blocker.id;
    McMoveRecord& record = state->records[static_cast<size_t>(at)];
    // The place may still hold an earlier record, so it is reset first. The vehicle then takes
    // over the waypoint of the human sent to board it and sets off from there once it is manned.
    record = McMoveRecord{};
    record.waypoint = state->records[static_cast<size_t>(boarder)].waypoint;
    record.ready = 1;
}

void McNoteBlockedUnit(int32_t handle, world::tmapobject& unit) {
    if (!McExists(handle)) return;
    McMoveState* state = McMoveStateOf(handle % McHandleStep);
    // The unit is only noted here; ResolveStuck acts on it at the next tick, after checking that
    // it still belongs to the task.
    if (state != nullptr && state->stuckUnit == 0) state->stuckUnit = unit.id;
}

void McMoveRelease(int32_t slot) {
    if (McMoveStateOf(slot) != nullptr) McSlotAt(slot).state.reset();
}

void McMoveSave(int32_t slot, flow::GsWriter& out) {
    const McMoveState* state = McMoveStateOf(slot);
    if (state == nullptr) return;
    const McTaskSlot& s = McSlotAt(slot);
    auto line = [&out](uint8_t keyword, int32_t value) {
        out.WriteKeyword(keyword);
        out.WriteInt(value);
        out.NewLine();
    };
    // The reader depends on this layout: exactly four items per member follow the count. ACTIVE
    // and DISTANCE come again after the path with another meaning, the furthest waypoint and the
    // margin, and only their position tells them apart.
    line(kw::UNITS, s.memberCount);
    for (int32_t p = 0; p < std::min<int32_t>(s.memberCount, McListCapacity); ++p) {
        const McMoveRecord& r = state->records[static_cast<size_t>(p)];
        line(kw::ACTIVE, r.waypoint);
        line(kw::STATE, r.state);
        line(kw::POS, r.ready);
        line(kw::DISTANCE, r.distance);
    }
    line(kw::PATH, static_cast<int32_t>(s.pairs.size()));
    for (const McPair& p : s.pairs) {
        out.WriteInt(p.first);
        out.WriteInt(p.second);
        out.NewLine();
    }
    line(kw::ACTIVE, state->furthest);
    line(kw::DISTANCE, state->margin);
    // Written only when there is one; a newly made state starts with 0, so a block without this
    // line means none.
    if (state->stuckUnit != 0) line(kw::RESTRICTS, state->stuckUnit);
}

void McMoveLoad(int32_t slot, flow::GsReader& in) {
    McTaskSlot& s = McSlotAt(slot);
    // The slot's kind and members have to be in place before the call, since McMoveStateOf finds
    // nothing in a slot of another kind. The defaults set here are the ones of a fresh task and
    // remain if the block holds no member records.
    if (McMoveStateOf(slot) == nullptr) {
        auto state = std::make_unique<McMoveState>();
        for (int32_t p = 0; p < s.memberCount; ++p) {
            state->records[static_cast<size_t>(p)].waypoint = 1;
            state->records[static_cast<size_t>(p)].ready = 1;
        }
        s.state = std::move(state);
    }
    McMoveState& state = *McMoveStateOf(slot);
    auto int16 = [&in](uint8_t keyword) {
        return static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), INT16_MIN, INT16_MAX, keyword));
    };
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::UNITS: {
                in.ReadInt();  // the member count is the task's own
                for (int32_t p = 0; p < s.memberCount; ++p) {
                    McMoveRecord& r = state.records[static_cast<size_t>(p)];
                    // The four fields may come in any order, but their number is fixed: an
                    // END_OF_SPECS within them is reported as an unexpected keyword.
                    for (int32_t item = 0; item < 4; ++item) {
                        const uint8_t field = flow::GsNextItem(in, kw::END_OF_SPECS);
                        switch (field) {
                            case kw::ACTIVE: r.waypoint = int16(field); break;
                            case kw::STATE:
                                r.state = static_cast<uint8_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, 255, field));
                                break;
                            case kw::POS:
                                r.ready = static_cast<uint8_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, 255, field));
                                break;
                            case kw::DISTANCE: r.distance = int16(field); break;
                            default: in.UnexpectedKeyword(field);
                        }
                    }
                }
                break;
            }
            case kw::PATH: {
                const int32_t count = flow::GsCheckNumber(in, in.ReadInt(), 0, McMovePathCapacity, k);
                std::vector<McPair> path;
                path.reserve(static_cast<size_t>(count));
                for (int32_t n = 0; n < count; ++n) {
                    const int16_t column = int16(k);
                    const int16_t row = int16(k);
                    path.push_back({column, row});
                }
                s.pairs = std::move(path);
                break;
            }
            case kw::ACTIVE: state.furthest = int16(k); break;
            case kw::DISTANCE: state.margin = int16(k); break;
            case kw::RESTRICTS: state.stuckUnit = in.ReadInt(); break;
            default: in.UnexpectedKeyword(k);
        }
    }
}

void InstallMcMoveRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs&) { McSetUpMove(slot); };
    row.step = McMoveTick;
    row.release = McMoveRelease;
    row.writeBlock = McMoveSave;
    row.readBlock = McMoveLoad;
    row.hasBlock = [](int32_t slot) { return McMoveStateOf(slot) != nullptr; };
    row.memberGained = McMoveSetUpMember;
    row.entryRemoved = [](int32_t slot, int32_t position) {
        McMoveState* state = McMoveStateOf(slot);
        if (state == nullptr || position < 0 || position >= McListCapacity) return;
        // Closes the gap just as the member list does: taking position 1 out of A, B, C, D leaves
        // A, C, D. The last place is then cleared, as the copy would leave it doubled. Copying
        // forward is correct here because the target lies before the source.
        std::copy(state->records.begin() + position + 1, state->records.end(), state->records.begin() + position);
        state->records.back() = McMoveRecord{};
    };
}

}  // namespace ai
