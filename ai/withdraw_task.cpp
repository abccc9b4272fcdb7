/*
 * Pulls units whose lives fall below a low limit out to a chosen place and holds them there until
 * they reach a high limit. Once every McWithdrawStepEvery ticks a step tidies the withdrawn list,
 * selects units from it and from the script's candidates, takes them and gives them orders, all
 * between McStepBegin and McStepEnd. The withdrawn list carries the choice from one step to the
 * next. A linked repair task lends its areas at creation and is told of each unit that starts or
 * stops withdrawing. The state belongs to the task slot, which a script handler may empty in the
 * middle of a step.
 */
#include "ai/withdraw_task.h"

#include <algorithm>
#include <span>

#include "ai/repair_task.h"
#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"

namespace ai {

namespace kw = flow::kw;

// The helpers stay in a namespace of their own: unity batches join this file with other kinds' files.
namespace withdraw_detail {
namespace {

// Adding and removing both use this selector, so a unit leaves the same partner list it entered.
constexpr int32_t PartnerList = McRepairSecondTargets;

// Null for a slot out of range, a slot of another kind or one without state. The test of the kind
// is what makes the cast valid.
McWithdrawState* WithdrawStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Withdraw) return nullptr;
    return static_cast<McWithdrawState*>(s.state.get());
}

// The handle is compared as well as the kind, because a handler could end this task and start
// another withdraw task in the same slot. The slot number must already be known to be in range.
bool WithdrawLive(int32_t slot, int32_t handle) {
    const McTaskSlot& s = McSlotAt(slot);
    return s.handle == handle && s.kind == McKind::Withdraw && s.state != nullptr;
}

// The slot of the partner while it is a live repair task, or -1.
int32_t PartnerSlot(const McWithdrawState& state) {
    // The remainder turns a handle into its slot: in the tests 256 is slot 0 and 1 is slot 1. Slot
    // 0 is a real answer, so callers must test for >= 0, not for nonzero.
    if (state.repairTask <= 0 || !McExists(state.repairTask) || McTaskKind(state.repairTask) != McKind::Repair)
        return -1;
    return state.repairTask % McHandleStep;
}

// Inside the collecting place even an unready unit qualifies, such as a sleeping soldier;
// elsewhere the unit must be ready. The same rule decides both who starts and who goes on.
bool MayGoOn(const McWithdrawState& state, const world::tmapobject& object) {
    return McPlaceContains(object, state.settings.corpsePlace) || world::UnitIsReady(&object);
}

zorl::McPlace AreaNumber(int16_t area) {
    zorl::McPlace place;
    place.kind = zorl::McPlace::Kind::Area;
    place.area = area;
    return place;
}

// A replacing move to the place: into an area by its number, or to a circle's centre hex.
void MoveTo(world::tmapobject& unit, const zorl::McPlace& place) {
    // Tested before SetOrder, so a unit with no place to go keeps the orders it has.
    if (place.kind == zorl::McPlace::Kind::None) return;
    world::OrderNode* order = world::SetOrder(unit, false);
    order->letter = 'M';
    if (place.kind == zorl::McPlace::Kind::Area) {
        order->param2 = place.area;
    } else {
        order->x = place.x;
        order->y = place.y;
    }
}

// Runs for each commanded unit at each step, so the answer follows the unit's position: outside
// its place it is sent there, inside it is told to get out of what holds it, and with nothing left
// to do its queue is emptied. A place changed between steps takes effect at the next one.
void GiveOrder(const McWithdrawState& state, world::tmapobject& unit) {
    if (world::tclovek* human = world::As<world::tclovek>(&unit)) {
        if (!McPlaceContains(*human, state.settings.humanPlace)) {
            MoveTo(*human, state.settings.humanPlace);
            return;
        }
        world::tmapobject* container = human->container.get();
        if (world::tvehicle* vehicle = world::As<world::tvehicle>(container)) {
            // The order goes to the vehicle holding the soldier, while in a building the soldier
            // gets it himself.
            world::SetOrder(*vehicle, false)->letter = 'U';
        } else if (world::As<world::tbuilding>(container) != nullptr) {
            world::SetOrder(*human, false)->letter = 'u';
        } else {
            world::ClearOrders(human);
        }
    } else if (world::tvehicle* vehicle = world::As<world::tvehicle>(&unit)) {
        if (!McPlaceContains(*vehicle, state.settings.vehiclePlace)) {
            MoveTo(*vehicle, state.settings.vehiclePlace);
        } else if (vehicle->driver.get() != nullptr) {
            // Once the driver is out, the next step finds no driver and clears the vehicle's
            // orders instead.
            world::SetOrder(*vehicle, false)->letter = 'U';
        } else {
            world::ClearOrders(vehicle);
        }
    }
}

void WithdrawLine(flow::GsWriter& out, uint8_t keyword, std::initializer_list<int32_t> values) {
    out.WriteKeyword(keyword);
    for (int32_t v : values) out.WriteInt(v);
    out.NewLine();
}

// The number k tells the three places apart and must match the cases in McWithdrawLoad.
void WithdrawArea(flow::GsWriter& out, int32_t k, const zorl::McPlace& place) {
    out.WriteKeyword(kw::AREA);
    out.WriteInt(k);
    McWritePlace(out, place);
    out.NewLine();
}

// The range is checked before the cast, which on its own would turn 40000 into -25536.
int16_t WithdrawInt16(flow::GsReader& in, uint8_t keyword) {
    return static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), INT16_MIN, INT16_MAX, keyword));
}

}  // namespace
}  // namespace withdraw_detail

// The count is hashed as it stands, but clamped for the span, so a count outside the array's range
// cannot make the hash read past the ids. Entries beyond the count do not affect the result.
void McWithdrawState::Hash(core::StateHasher& h) const {
    h.Add(handle, repairTask, tickCount, candidates);
    const int32_t count = std::clamp<int32_t>(withdrawn.count, 0, McIdArrayCapacity);
    h.Add(withdrawn.count, std::span<const int32_t>(withdrawn.ids.data(), static_cast<size_t>(count)));
    h.Add(settings);
}

McWithdrawState* McWithdrawStateOf(int32_t slot) {
    return withdraw_detail::WithdrawStateOf(slot);
}

// With McWithdrawHurt this leaves a gap between the limits where neither holds. At 400 and 800, a
// soldier with 600 lives stays if already withdrawn and is not picked if he is not. An object that
// is neither soldier nor vehicle counts as healed and never as hurt, so it cannot be selected.
bool McWithdrawHealed(const McWithdrawState& state, const world::tmapobject& object) {
    if (world::As<world::tclovek>(&object) != nullptr) return object.lives >= state.settings.humanHigh;
    if (world::As<world::tvehicle>(&object) != nullptr) return object.lives >= state.settings.vehicleHigh;
    return true;
}

bool McWithdrawHurt(const McWithdrawState& state, const world::tmapobject& object) {
    if (world::As<world::tclovek>(&object) != nullptr) return object.lives < state.settings.humanLow;
    if (world::As<world::tvehicle>(&object) != nullptr) return object.lives < state.settings.vehicleLow;
    return false;
}

// The slot must have its handle before this call, since the state copies it.
void McWithdrawCreate(int32_t slot, const zorl::ListNode* units, int32_t repairTask) {
    if (!McIsSlot(slot)) return;
    auto state = std::make_unique<McWithdrawState>();
    state->handle = McSlotAt(slot).handle;
    CopyIntList(units, state->candidates);
    // The remainder is checked against the slot count before it is used as a slot. A handle that
    // leads to no repair task is still stored, and the first step sets it to 0.
    if (repairTask > 0 && repairTask % McHandleStep < McSlotCount) {
        state->repairTask = repairTask;
        if (const McRepairState* repair = McRepairStateOf(repairTask % McHandleStep)) {
            const zorl::McRepairSettings& r = repair->settings;
            // A negative number means the partner has no such area, and the place keeps its
            // default. The areas are copied once, so later changes to the partner's settings are
            // not followed.
            if (r.humanArea >= 0) state->settings.humanPlace = withdraw_detail::AreaNumber(r.humanArea);
            if (r.vehicleArea >= 0) state->settings.vehiclePlace = withdraw_detail::AreaNumber(r.vehicleArea);
            if (r.repairVehicleArea >= 0)
                state->settings.corpsePlace = withdraw_detail::AreaNumber(r.repairVehicleArea);
        }
    }
    McSlotAt(slot).state = std::move(state);
}

void McWithdrawTick(int32_t slot) {
    McWithdrawState* state = withdraw_detail::WithdrawStateOf(slot);
    if (state == nullptr) return;
    // Resetting the count at each step keeps it below McWithdrawStepEvery. With a step every 5
    // ticks, 7 ticks give one step and leave 2.
    state->tickCount = static_cast<int16_t>(state->tickCount + 1);
    if (state->tickCount % McWithdrawStepEvery != 0) return;
    state->tickCount = 0;
    const int32_t handle = McSlotAt(slot).handle;
    McStepBegin(slot);

    // Tidy: units that are gone, and a partner that ended.
    for (int32_t k = std::min(state->withdrawn.count, McIdArrayCapacity); k >= 1; --k) {
        // Places in the array count from 1, hence k - 1 for the index and k for the deletion.
        // Going downwards keeps a deletion from moving an entry that is still to be visited.
        if (McObjectOfUnit(state->withdrawn.ids[static_cast<size_t>(k - 1)]) == nullptr)
            McIdArrayDeleteAt(k, state->withdrawn);
    }
    // Clearing the handle also keeps an ended partner out of the hash and the saved block.
    if (withdraw_detail::PartnerSlot(*state) < 0) state->repairTask = 0;

    // Select: the withdrawing units that go on, then the candidates newly hurt. The partner's calls reach no
    // script, so the state stays in place through them.
    McIdArray command;
    // The command list holds the units to take and order in this step alone. It differs from the
    // withdrawn list, where a unit stays even while McCanTake refuses it, so that it can be
    // commanded again later.
    for (int32_t k = std::min(state->withdrawn.count, McIdArrayCapacity); k >= 1; --k) {
        const int32_t unit = state->withdrawn.ids[static_cast<size_t>(k - 1)];
        world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr) continue;
        // A unit leaves for either of two reasons: it has healed, or it became unready outside the
        // collecting place. Both ways the partner is told to drop it.
        if (McWithdrawHealed(*state, *object) || !withdraw_detail::MayGoOn(*state, *object)) {
            McIdArrayDeleteAt(k, state->withdrawn);
            if (const int32_t partner = withdraw_detail::PartnerSlot(*state); partner >= 0)
                McRemoveUnit(partner, unit, withdraw_detail::PartnerList);
        } else if (McCanTake(slot, *object)) {
            McIdArrayAdd(command, unit);
        }
    }
    for (const int32_t unit : McIntList(state->candidates)) {
        // Also handles a unit listed twice among the candidates: its first entry puts it in the
        // withdrawn list and the second is skipped here.
        if (McIdArrayHas(unit, state->withdrawn)) continue;
        world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr || !McWithdrawHurt(*state, *object) || !withdraw_detail::MayGoOn(*state, *object) ||
            !McCanTake(slot, *object))
            continue;
        // Unlike a unit already withdrawing, a new one must pass McCanTake before it enters the
        // list, so a refused candidate is simply looked at again in the next step.
        McIdArrayAdd(state->withdrawn, unit);
        McIdArrayAdd(command, unit);
        if (const int32_t partner = withdraw_detail::PartnerSlot(*state); partner >= 0)
            McAddUnit(partner, unit, withdraw_detail::PartnerList);
    }

    // Take: a vehicle brings its driver. The taking event's handler may end the task.
    const std::span<const int32_t> list(command.ids.data(), static_cast<size_t>(command.count));
    // The ids come from a local array, so this walk stays valid even if a handler frees the state.
    // Each unit is looked up afresh because an earlier handler may have removed it.
    for (const int32_t unit : list) {
        world::tmapobject* object = McObjectOfUnit(unit);
        if (object == nullptr) continue;
        const world::tvehicle* vehicle = world::As<world::tvehicle>(object);
        // The driver is noted before the vehicle is taken, because the handler that runs then may
        // change who sits in it.
        const world::Ref<world::tclovek> driver = vehicle != nullptr ? vehicle->driver : nullptr;
        McStepTake(slot, *object);
        // The task has ended, so the step stops without McStepEnd and without touching the old
        // state pointer.
        if (!withdraw_detail::WithdrawLive(slot, handle)) return;
        world::tclovek* human = driver.get();
        // A driver who was selected himself is taken in his own turn. Any other driver joins
        // neither list: he gets no orders here, need not be hurt, and is taken only while he sits
        // in the vehicle.
        if (human != nullptr && !McIdArrayHas(human->id, command) && McCanTake(slot, *human)) {
            McStepTake(slot, *human);
            if (!withdraw_detail::WithdrawLive(slot, handle)) return;
        }
    }

    // Orders.
    state = withdraw_detail::WithdrawStateOf(slot);
    // Orders wait until the taking events have run, so GiveOrder sees the units as the handlers
    // left them. The state was fetched again just before for the same reason.
    for (const int32_t unit : list) {
        if (world::tmapobject* object = McObjectOfUnit(unit)) withdraw_detail::GiveOrder(*state, *object);
    }
    // A unit dropped in this step was not taken again; the tests see a healed soldier returned
    // within the same step.
    McStepEnd(slot);
}

void McWithdrawRelease(int32_t slot) {
    if (withdraw_detail::WithdrawStateOf(slot) != nullptr) McSlotAt(slot).state.reset();
}

// Empty lists are left out and read back as empty, while the limits and the three places are
// written each time. IDENT holds the task's own handle, REGID the partner's and SEQ_REC the tick
// count, so a loaded task steps on the same tick as one that ran on.
void McWithdrawSave(const McWithdrawState& state, flow::GsWriter& out) {
    const zorl::McWithdrawSettings& s = state.settings;
    withdraw_detail::WithdrawLine(out, kw::IDENT, {state.handle});
    withdraw_detail::WithdrawLine(out, kw::REGID, {state.repairTask});
    withdraw_detail::WithdrawLine(out, kw::SEQ_REC, {state.tickCount});
    if (!state.candidates.empty()) {
        withdraw_detail::WithdrawLine(out, kw::UNITS, {0});
        out.Indent();
        McWriteIntList(out, state.candidates);
        out.Unindent();
    }
    if (state.withdrawn.count > 0) {
        withdraw_detail::WithdrawLine(out, kw::UNITS, {1});
        out.Indent();
        McWriteIdArray(out, state.withdrawn);
        out.Unindent();
    }
    withdraw_detail::WithdrawLine(out, kw::LIMITS, {4});
    out.Indent();
    // McWithdrawLoad reads these by position, so the order high, low, people before vehicles, must
    // stay the same in both.
    for (const int32_t value : {s.humanHigh, s.humanLow, s.vehicleHigh, s.vehicleLow}) out.WriteInt(value);
    out.NewLine();
    out.Unindent();
    withdraw_detail::WithdrawArea(out, 1, s.humanPlace);
    withdraw_detail::WithdrawArea(out, 2, s.vehiclePlace);
    withdraw_detail::WithdrawArea(out, 0, s.corpsePlace);
}

std::unique_ptr<McWithdrawState> McWithdrawLoad(flow::GsReader& in) {
    auto state = std::make_unique<McWithdrawState>();
    zorl::McWithdrawSettings& s = state->settings;
    // Replaces the default limits, so a block without usable LIMITS leaves zeros. At 0 a unit with
    // no negative lives counts as healed, and none is picked.
    s.humanHigh = s.humanLow = s.vehicleHigh = s.vehicleLow = 0;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::REGID: state->repairTask = in.ReadInt(); break;
            case kw::SEQ_REC: state->tickCount = withdraw_detail::WithdrawInt16(in, k); break;
            case kw::UNITS:
                switch (in.ReadInt()) {
                    case 0: {
                        // A script's list may be longer than an id array: its count is checked against the file.
                        const int32_t count = in.ReadCount(k, 1);
                        // Filled apart and then moved in, so a second UNITS 0 line replaces the
                        // first list instead of adding to it.
                        McIntList list;
                        list.reserve(static_cast<size_t>(count));
                        for (int32_t n = 0; n < count; ++n) list.push_back(in.ReadInt());
                        state->candidates = std::move(list);
                        break;
                    }
                    case 1: McReadIdArray(in, state->withdrawn, k); break;
                    default: break;
                }
                break;
            case kw::LIMITS:
                if (in.ReadInt() == 4) {
                    s.humanHigh = withdraw_detail::WithdrawInt16(in, k);
                    s.humanLow = withdraw_detail::WithdrawInt16(in, k);
                    s.vehicleHigh = withdraw_detail::WithdrawInt16(in, k);
                    s.vehicleLow = withdraw_detail::WithdrawInt16(in, k);
                }
                break;
            case kw::AREA:
                switch (in.ReadInt()) {
                    case 0: s.corpsePlace = McReadPlace(in, k); break;
                    case 1: s.humanPlace = McReadPlace(in, k); break;
                    case 2: s.vehiclePlace = McReadPlace(in, k); break;
                    default: break;
                }
                break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

// Connects the functions above to the shared task table. The linked handle in the creation
// arguments is the repair partner's. Writing, listing candidates and removing one do nothing, or
// give null, when the slot has no withdraw state.
void InstallMcWithdrawRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs& args) { McWithdrawCreate(slot, args.units, args.linked); };
    row.step = McWithdrawTick;
    row.release = McWithdrawRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McWithdrawState* state = withdraw_detail::WithdrawStateOf(slot)) McWithdrawSave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McWithdrawLoad(in); };
    // One candidate list, whatever the selector.
    row.candidates = [](int32_t slot, int32_t) -> McIntList* {
        McWithdrawState* state = withdraw_detail::WithdrawStateOf(slot);
        return state != nullptr ? &state->candidates : nullptr;
    };
    // Without this a unit struck from the candidates would go on withdrawing until it healed,
    // since a step does not check the withdrawn list against the candidates.
    row.candidateRemoved = [](int32_t slot, int32_t unit) {
        if (McWithdrawState* state = withdraw_detail::WithdrawStateOf(slot)) McIdArrayRemove(unit, state->withdrawn);
    };
}

}  // namespace ai
