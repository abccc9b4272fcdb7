/*
 * Turns a unit's activity code into a running step, turn or running-gear change, or into a wait
 * when a step fails. BeginStepActivity handles turns and the gear change itself and passes step
 * codes to Step, which settles direction and facing and then asks WalkerCost or VehicleCost for a
 * price. A positive cost becomes a length in ticks; -1 goes to Blocked and 0 to Impassable. The
 * direction must be set before the cost is asked, because the cost functions read moveDir from the
 * unit.
 */
#include "simulation/step_activity.h"

#include "platform/rounding.h"
#include "simulation/sim_hooks.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/movement_tables.h"
#include "world/object_predicates.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/rules_micrologic.h"
#include "world/step_costs.h"

namespace sim {

using namespace world;

namespace {

constexpr int32_t ModeSwitchTicks = 40;
constexpr int32_t HumanTurnTicks = 3;
constexpr uint8_t WheelMode = 5;
constexpr uint8_t TrackMode = 6;
constexpr uint8_t NoMoveDir = 6;
// The step onto the vehicle a walker boards: one hex, and the two hexes of a crawling or long body.
constexpr int32_t BoardingCost = 25;
constexpr int32_t LongBoardingCost = 75;
// A water creature swims on terrain classes 4 and 5 at the cost of a plain step.
constexpr int32_t WaterCreatureClass = 20;
constexpr int32_t SwimCost = 25;
// Nervousness past which a pushing task hears of the blocked unit, and at which the unit gives up its order.
constexpr int32_t NoteBlockedNervousness = 100;
constexpr int32_t GiveUpNervousness = 401;
constexpr uint8_t PushingTaskKind = 2;
constexpr int32_t EnvironmentRings = 3;

uint8_t HeadLetter(const tmapobject& unit) {
    return unit.orders != nullptr ? unit.orders->letter : '?';
}

// Takes the code relative to the unit's facing, so a walker's absolute code must be converted
// first.
bool IsReversing(uint32_t code) {
    return code > 3;
}

// A step onto the hex that holds the target of the unit's 'E' order.
bool BoardsTarget(const tmapobject& unit, HexPos to) {
    if (HeadLetter(unit) != 'E' || !IsHexOnMap(to.x, to.y)) return false;
    const tmapobject* target = unit.orders->target.get();
    return target != nullptr && MapCell(to.x, to.y).occupant == target;
}

int32_t WalkerCost(tmapobject& unit, HexPos to, uint32_t code) {
    const tclovek* human = As<tclovek>(&unit);
    if (unit.unitSize == 1) {
        if (BoardsTarget(unit, to)) {
            // Stamps the vehicle as boarding starts. The cost is returned without an occupancy
            // test, since the target itself fills the hex.
            if (auto* vehicle = As<tvehicle>(unit.orders->target.get())) vehicle->driverLockTick = CurrentTick;
            return BoardingCost;
        }
        if (human != nullptr && human->humanClass == WaterCreatureClass) {
            if (IsInvalidHex(to.x, to.y)) return 0;
            const tmapcell& cell = MapCell(to.x, to.y);
            // An occupied hex gives 0 here, not -1, so a swimmer takes the Impassable path instead
            // of Blocked.
            return (cell.ground == 4 || cell.ground == 5) && cell.occupant == nullptr ? SwimCost : 0;
        }
        return FootCostAt(&unit, to.x, to.y, unit.moveDir);
    }
    if (BoardsTarget(unit, to)) return LongBoardingCost;
    const int32_t c = FootCostAt(&unit, to.x, to.y, unit.moveDir);
    // Only a real cost grows: 0 (impassable) and -1 (occupied) keep their meaning.
    if (c < 1 || human == nullptr || !human->crawl) return c;
    // A cost of 30 becomes 45 backwards and 90 in the forward directions.
    return IsReversing(code) ? platform::RoundHalfEven32(c * 1.5) : c * 3;
}

int32_t VehicleCost(tmapobject& unit, HexPos from, HexPos to, uint32_t code) {
    const bool reversing = IsReversing(code);
    int32_t c = 0;
    switch (unit.unitSize) {
        case 3: c = VehicleCostAt(&unit, from.x, from.y, unit.moveDir, to.x, to.y); break;
        case 4:
            // Reversing is priced as the forward step from the hex behind to the present one: Step
            // set moveDir to dir + 3, and adding 3 again restores the facing.
            c = reversing ? VehicleStepCostAt(&unit, to.x, to.y, (unit.moveDir + 3) % 6, from.x, from.y)
                          : VehicleStepCostAt(&unit, from.x, from.y, unit.moveDir, to.x, to.y);
            break;
        case 5: c = LargeVehicleCostAt(&unit, from.x, from.y, unit.moveDir, to.x, to.y); break;
        default: return 0;
    }
    return reversing && c > 0 ? c * 3 / 2 : c;
}

void Wait(tmapobject& unit, int32_t ticks) {
    unit.activity = actWait;
    unit.activityValue1 = ticks;
    unit.activityValue2 = 0;
}

void Blocked(tmapobject& unit) {
    unit.stateValue += MicroLogicParams.nervousIncr;
    if (unit.taskHandle != 0 && unit.stateValue > NoteBlockedNervousness &&
        CurrentSimHooks().McTaskKind(unit.taskHandle) == PushingTaskKind) {
        CurrentSimHooks().McNoteBlockedUnit(unit.taskHandle, unit);
    }
    if (unit.stateValue >= GiveUpNervousness) {
        // A 'Q' order survives the limit, but the nervousness starts over from the base value
        // either way.
        if (HeadLetter(unit) != 'Q') FinishHeadOrder(unit, false);
        unit.stateValue = MicroLogicParams.nervousBase;
    }
    unit.state = TrafficState::BlockedWaiting;
    unit.plan = 0;
    Wait(unit, MicroLogicParams.waitSomeone);
}

void Impassable(tmapobject& unit) {
    unit.plan = 0;
    if (!IsEnvironmentClearer(&unit)) {
        Wait(unit, MicroLogicParams.waitCannot);
        return;
    }
    unit.activity = actIdle;
    tenvelement* element = EnvironmentAhead(&unit);
    // The wider search runs only when nothing was found ahead; if it fails too, the head order is
    // ended.
    if (element == nullptr) element = PickEnvironmentInRange(&unit, EnvironmentRings);
    if (element == nullptr) {
        FinishHeadOrder(unit, false);
        return;
    }
    OrderNode* order = PushOrder(unit, unit.planFlag);
    order->letter = '|';
    order->x = element->x;
    order->y = element->y;
}

// The unit holds the hex it enters: placed there for the moment with the facing of the step, without the marks of
// an object's own hex, and back at its own hex.
void Reserve(tmapobject& unit, HexPos to) {
    const int32_t x = unit.x, y = unit.y;
    const uint8_t dir = unit.dir;
    unit.x = to.x;
    unit.y = to.y;
    unit.dir = unit.moveFacing;
    PlaceObjectOnMap(unit, true);
    unit.betweenHexes = true;
    MapCell(to.x, to.y).drawBits &= static_cast<uint8_t>(~3);
    unit.x = x;
    unit.y = y;
    unit.dir = dir;
}

void Step(tmapobject& unit) {
    const uint32_t code = unit.activity;
    unit.activityFlag = true;
    if (unit.unitSize == 1 || unit.unitSize == 2) {
        const auto d = static_cast<uint8_t>(code - 1);
        unit.moveDir = d;
        unit.moveFacing = d;
        // Makes the direction relative to the facing, with 2 as straight ahead; the 7 keeps the
        // sum positive. Facing 5 and heading 0 give (0 - 5 + 7) % 6 + 1 = 3, a front diagonal.
        unit.activity = static_cast<uint32_t>((d - unit.dir + 7) % 6 + 1);
    } else {
        // Code 2 adds 6 and so keeps the facing, while 1 and 3 go one direction to either side.
        // With facing 0, code 4 gives direction 2.
        const auto e = static_cast<uint8_t>((unit.dir + code + 4) % 6);
        unit.moveDir = e;
        // Moving backwards, the body faces against its motion: direction 2 gives facing 5, one
        // step from the old facing 0.
        unit.moveFacing = IsReversing(code) ? static_cast<uint8_t>((e + 3) % 6) : e;
        // A size 4 vehicle backs straight out whichever reversing code it got, while moveFacing,
        // already worked out above, still follows the code.
        if (unit.unitSize == 4 && IsReversing(code)) unit.moveDir = static_cast<uint8_t>((unit.dir + 3) % 6);
    }
    const HexPos from{unit.x, unit.y};
    const HexPos to = StepHex(from, unit.moveDir);
    // Despite their names these hold the hex being entered; turns and the gear change store the
    // unit's own hex.
    unit.prevX = to.x;
    unit.prevY = to.y;

    const uint32_t relative = unit.activity;
    const int32_t c = unit.unitSize <= 2 ? WalkerCost(unit, to, relative) : VehicleCost(unit, from, to, relative);
    // Without orders there is nothing to wait for or give up, so the unit goes idle before Blocked
    // or Impassable can run.
    if (c < 1 && unit.orders == nullptr) {
        unit.activity = actIdle;
        return;
    }
    if (c == -1) {
        Blocked(unit);
        return;
    }
    if (c == 0) {
        Impassable(unit);
        return;
    }
    unit.stateValue = 0;
    int32_t ticks = StepTicks(unit.speed, c);
    const tclovek* human = As<tclovek>(&unit);
    // Three quarters of the time, rounded down: 25 ticks become 18.
    if (human != nullptr && human->humanClass == HumanClass::Baggie && unit.animState2 > 0) ticks = ticks * 3 / 4;
    unit.activityValue1 = ticks;
    unit.activityValue2 = 0;
    // A boarding step enters an occupied hex; skipping the reservation there leaves the target as
    // the occupant.
    if (IsHexOnMap(to.x, to.y) && MapCell(to.x, to.y).occupant == nullptr) Reserve(unit, to);
}

}  // namespace

void BeginStepActivity(tmapobject& unit) {
    const uint32_t code = unit.activity;
    if (code == actSwitchRunning) {
        if (auto* vehicle = As<tvehicle>(&unit)) {
            vehicle->movementType = vehicle->movementType == TrackMode ? WheelMode : TrackMode;
        }
        unit.activityValue1 = ModeSwitchTicks;
        unit.activityValue2 = 0;
        unit.prevX = unit.x;
        unit.prevY = unit.y;
        unit.moveFacing = unit.dir;
        unit.moveDir = NoMoveDir;
        unit.activityFlag = true;
        return;
    }
    if (code == actTurnLeft || code == actTurnRight || code == actAimTurnLeft || code == actAimTurnRight) {
        const bool left = code == actTurnLeft || code == actAimTurnLeft;
        unit.activityFlag = true;
        unit.prevX = unit.x;
        unit.prevY = unit.y;
        // Adding 5 goes one direction back modulo 6 without turning negative: from 0, left gives 5
        // and right gives 1.
        unit.moveDir = static_cast<uint8_t>((unit.dir + (left ? 5 : 1)) % 6);
        unit.moveFacing = unit.moveDir;
        unit.state = TrafficState::Moving;
        const tvehicle* vehicle = As<tvehicle>(&unit);
        unit.activityValue1 = vehicle != nullptr ? vehicle->turnTicks : HumanTurnTicks;
        unit.activityValue2 = 0;
        return;
    }
    if (code >= actStep && code <= actStepLast) Step(unit);
}

}  // namespace sim
