/*
 * Answers script questions about what units are doing at the moment: how far away they are,
 * whether they live, who is inside whom, what they are ordered to do, and which human of a list is
 * the most skilled. Most handlers look only at objects placed on the map and reduce what they find
 * to one number or truth value. A few change the game instead: one stops a building's activity,
 * three set attack priorities and two alter the selection, and each then has the dependent state
 * brought up to date. The status of a building is worked out in two stages, first from its
 * activity and then, for producing and researching ones, from what they lack. The table of
 * function numbers must be installed before scripts can reach any of it.
 */
#include "script/builtins_unit_state.h"

#include <algorithm>

#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/unit_filter.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"
#include "world/power.h"
#include "world/target_candidates.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// The distance of something that is not there, and of an area none of whose hexes lies on the map.
constexpr int32_t NoDistance = 99999;
// Smaller than NoDistance, so a script can tell an area with no hex on the map (9999) from a
// missing unit or area (99999). BuiltinGetDistUnitArea also uses it to mark that no hex has been
// found yet.
constexpr int32_t AreaOffMapDistance = 9999;

// Building statuses (bs_ constants).
struct BuildingState {
    // These values go back to scripts as plain numbers, so existing ones must keep their meaning.
    enum : int32_t {
        Error = 0,
        Build = 1,
        Idle = 2,
        Working = 3,
        Pause = 4,
        Suspend = 5,
        NeedPeople = 6,
        NeedPower = 7,
        NeedExtension = 8,
        Waiting = 9,
        NeedApe = 10,
    };
};

// Attack priorities a side gives an object.
constexpr int16_t AttackFirst = 0;
constexpr int16_t AttackNever = -2;
// The neutral state is -1, not 0: zero is a priority of its own, so resetting an object means
// writing this value.
constexpr int16_t AttackNormally = -1;

tmapobject* PlacedObjectOfNumber(int32_t number) {
    // Folds a missing object and one that is off the map into a single null, so callers need only
    // one test.
    tmapobject* object = ObjectOfNumber(number);
    return object != nullptr && object->placed ? object : nullptr;
}

// ---- Distances

void BuiltinGetDistUnits(tvar& result, BuiltinArgs& args) {
    const tmapobject* a = ArgPlacedObject(args, 0);
    const tmapobject* b = ArgPlacedObject(args, 1);
    // The answer for a missing unit is large rather than negative, so a script's test for
    // nearness, such as distance < 10, fails by itself.
    set_var_int(result, a != nullptr && b != nullptr ? world::ObjectDistance(*a, *b) : NoDistance);
}

void BuiltinGetDistUnitXY(tvar& result, BuiltinArgs& args) {
    const tmapobject* a = ArgPlacedObject(args, 0);
    set_var_int(result, a != nullptr ? world::HexDistance(a->x, a->y, args.Int(1), args.Int(2)) : NoDistance);
}

void BuiltinGetDistXY(tvar& result, BuiltinArgs& args) {
    set_var_int(result, world::HexDistance(args.Int(0), args.Int(1), args.Int(2), args.Int(3)));
}

// The least distance from the unit's position to an area hex on the map, the area's box walked row by row.
void BuiltinGetDistUnitArea(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    const world::tarea* area = world::AreaAt(args.Int(1));
    if (unit == nullptr || area == nullptr) {
        set_var_int(result, NoDistance);
        return;
    }
    // A human inside something is measured from the hex of his container.
    const tmapobject& at = PositionHolder(*unit);
    const world::AreaBitmap& box = area->hexes;
    int32_t best = AreaOffMapDistance;
    for (int32_t j = 0; j < box.height; ++j) {
        for (int32_t i = 0; i < box.width; ++i) {
            // The loop counters are offsets within the box: with x0 = 5 and a width of 3 the
            // columns tested are 5, 6 and 7.
            const int32_t x = box.x0 + i, y = box.y0 + j;
            // The lowest bit of an entry tells whether the hex belongs to the area. The map test
            // is separate, because the box may reach over the edge.
            if ((box.At(i, j) & 1) == 0 || !HexOnMap(x, y)) continue;
            const int32_t d = world::HexDistance(at.x, at.y, x, y);
            // While best is still 9999 no hex has been taken, so the first one is accepted
            // whatever its distance.
            if (best == AreaOffMapDistance || d < best) best = d;
        }
    }
    set_var_int(result, best);
}

// ---- Life and state

void BuiltinGetFreeMode(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_bool(result, unit != nullptr && unit->unitMode);
}

void BuiltinIsLive(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_bool(result, unit != nullptr && unit->lives > 0);
}

void BuiltinIsDead(tvar& result, BuiltinArgs& args) {
    // Not the opposite of BuiltinIsLive: an object that has lives but is off the map is neither
    // live nor dead. A number that names nothing counts as dead.
    const tmapobject* unit = ArgObject(args, 0);
    set_var_bool(result, unit == nullptr || unit->lives == 0);
}

void BuiltinIsOK(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_bool(result, unit != nullptr && (unit->lives > world::UnfitLives || world::IsStimulated(unit)));
}

void BuiltinIsDying(tvar& result, BuiltinArgs& args) {
    // Not the opposite of BuiltinIsOK: a stimulated unit gets true from both, and a unit off the
    // map gets false from both.
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_bool(result, unit != nullptr && (unit->lives <= world::UnfitLives || world::IsStimulated(unit)));
}

void BuiltinIsConstructed(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    // True while the construction is still going on, not once it is finished.
    set_var_bool(result, unit != nullptr && unit->activity == world::actUnderConstruction);
}

void BuiltinIsPlaced(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, ArgPlacedObject(args, 0) != nullptr);
}

void BuiltinIsSelected(tvar& result, BuiltinArgs& args) {
    bool any = false;
    ForEachListArg(args, 0, [&](const tvar& element) {
        // One placed and selected unit is enough for true; an empty list gives false.
        const tmapobject* unit = PlacedObjectOfNumber(var_to_int(element));
        if (unit != nullptr && unit->selected) any = true;
    });
    set_var_bool(result, any);
}

void BuiltinIsAt(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_bool(result, unit != nullptr && unit->x == args.Int(1) && unit->y == args.Int(2));
}

void BuiltinIsInArea(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, IsUnitInArea(ArgObject(args, 0), args.Int(1)));
}

void BuiltinInArea(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    const world::tarea* area = world::AreaAt(args.Int(2));
    // The map test comes before the bitmap, so a hex off the map is in no area, even where an
    // area's hexes reach past the edge.
    set_var_bool(result, area != nullptr && HexOnMap(x, y) && area->hexes.Holds(x, y));
}

// ---- Who is inside whom

void BuiltinIsInUnit(tvar& result, BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    const tmapobject* container = human != nullptr ? human->container.get() : nullptr;
    // The container's own number is returned, so a script can use the answer both as a truth value
    // and as the unit. It is 0 for a human in nothing and for anything but a human.
    set_var_int(result, container != nullptr ? container->id : 0);
}

void BuiltinIsDrivenBy(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    // Only under these two kinds of control is the driver looked up; under any other the answer is
    // 0.
    const bool driven = vehicle != nullptr && (vehicle->control == world::VehicleControl::Manual ||
                                               vehicle->control == world::VehicleControl::Rider);
    const tclovek* driver = driven ? vehicle->driver.get() : nullptr;
    set_var_int(result, driver != nullptr ? driver->id : 0);
}

void BuiltinIsControledBy(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    // The counterpart of BuiltinIsDrivenBy: the operator counts only while the control is remote,
    // so for one vehicle at most one of the two built-ins names a human.
    const bool remote = vehicle != nullptr && vehicle->control == world::VehicleControl::Remote;
    const tclovek* op = remote ? vehicle->remoteOperator.get() : nullptr;
    set_var_int(result, op != nullptr ? op->id : 0);
}

// A vehicle's driver; a building's seat occupant, then its occupants in the order they entered.
void BuiltinUnitsInside(tvar& result, BuiltinArgs& args) {
    tmapobject* unit = ArgObject(args, 0);
    set_var_empty_list(result);
    ListNode* cursor = nullptr;
    if (const tvehicle* vehicle = world::As<tvehicle>(unit)) {
        // The kind of control is not asked about here, unlike in BuiltinIsDrivenBy: whoever the
        // driver reference holds is listed.
        if (const tclovek* driver = vehicle->driver.get()) list_append_int(result, cursor, driver->id);
    } else if (const tbuilding* building = world::As<tbuilding>(unit)) {
        if (const tclovek* seat = building->mason.get()) list_append_int(result, cursor, seat->id);
        // The occupants sit in slots 1 to MaxOccupants, so the count is limited to that before it
        // drives the loop. Slots with an empty reference are skipped, and the list can be shorter
        // than the count.
        const int32_t count = std::min<int32_t>(building->occupantCount, world::MaxOccupants);
        for (int32_t k = 1; k <= count; ++k) {
            if (const tclovek* occupant = building->occupants[k].get()) list_append_int(result, cursor, occupant->id);
        }
    }
}

void BuiltinIsTamedBy(tvar& result, BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    const tmapobject* tamer = human != nullptr ? human->tamer.get() : nullptr;
    set_var_int(result, tamer != nullptr ? tamer->id : 0);
}

void BuiltinUnitsLinked(tvar& result, BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    set_var_int(result, human != nullptr ? human->remoteCount : 0);
}

// ---- Orders, activity and attacks

bool IsBusyActivity(uint32_t activity) {
    // Activities that make a unit busy even with an empty order queue. Whatever is not listed
    // counts as not busy, so a new kind of work has to be entered here for BuiltinIsBusy to notice
    // it.
    switch (activity) {
        case world::actUnderConstruction:
        case world::actRetrain:
        case world::actProduce:
        case world::actResearch:
        case world::actMine:
        case world::actGenerate:
        case world::actTeleportRecharge:
        case world::actRecycle: return true;
        default: return false;
    }
}

void BuiltinHasTask(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgObject(args, 0);
    // Orders alone are not enough: planFlag must be set too, which marks a queue given by the
    // scripts.
    set_var_bool(result, unit != nullptr && unit->orders != nullptr && unit->planFlag);
}

void BuiltinIsBusy(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgObject(args, 0);
    set_var_bool(result, unit != nullptr && (unit->orders != nullptr || IsBusyActivity(unit->activity)));
}

void BuiltinIsIdle(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgObject(args, 0);
    // Stricter than not being busy. A paused building without orders is false for both, because
    // its activity is neither idle nor in the list above.
    set_var_bool(result, unit != nullptr && unit->orders == nullptr && unit->activity == world::actIdle);
}

// Answers how many humans of the list are crawling, not whether any is, and counts those off the
// map too.
void BuiltinCrawls(tvar& result, BuiltinArgs& args) {
    int32_t count = 0;
    ForEachListArg(args, 0, [&](const tvar& element) {
        const tclovek* human = world::As<tclovek>(ObjectOfNumber(var_to_int(element)));
        if (human != nullptr && human->crawl) ++count;
    });
    set_var_int(result, count);
}

void BuiltinWantsToAttack(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    // Only the order at the head of the queue counts; an attack waiting behind a move is not
    // reported. This is the unit's intention, while BuiltinAttacks reads the target it has for its
    // fire.
    const world::OrderNode* head = unit != nullptr ? unit->orders : nullptr;
    const tmapobject* target = head != nullptr && head->letter == 'A' ? head->target.get() : nullptr;
    set_var_int(result, target != nullptr ? target->id : 0);
}

void BuiltinAttacks(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    const tmapobject* target = unit != nullptr ? unit->fireTarget.get() : nullptr;
    set_var_int(result, target != nullptr ? target->id : 0);
}

void BuiltinGetUnitActivity(tvar& result, BuiltinArgs& args) {
    const tmapobject* unit = ArgPlacedObject(args, 0);
    set_var_int(result, unit != nullptr ? static_cast<int32_t>(unit->activity) : 0);
}

// ---- Hexes

void BuiltinHexInfo(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    int32_t info = 0;
    if (HexOnMap(x, y)) {
        const world::tmapcell& cell = world::MapCell(x, y);
        // An occupant takes precedence over an element in the same cell, so -1 means an element
        // with no unit on it. A free hex and one off the map both give 0.
        if (cell.occupant != nullptr) {
            info = cell.occupant->id;
        } else if (cell.element != nullptr) {
            info = -1;
        }
    }
    set_var_int(result, info);
}

void BuiltinGetUnitNumber(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(0), y = args.Int(1);
    // Differs from BuiltinHexInfo in two ways: a hex with only an element gives 0 and not -1, and
    // an occupant that is not placed is not reported.
    const tmapobject* unit = HexOnMap(x, y) ? world::MapCell(x, y).occupant : nullptr;
    set_var_int(result, unit != nullptr && unit->placed ? unit->id : 0);
}

// The pair of the flat list x1, y1, x2, y2, ... nearest to (x, y), the first of equally near ones; a last value
// without its partner is not used.
void BuiltinFindNearestPoint(tvar& result, BuiltinArgs& args) {
    const int32_t x = args.Int(1), y = args.Int(2);
    bool found = false;
    int32_t best = 0, bestX = 0, bestY = 0;
    // Both nodes of a pair are known to exist before the step of two, so the step reads no missing
    // node. The values 1, 1, 8, 8, 5 give the pairs (1, 1) and (8, 8).
    for (const ListNode* node = args.List(0); node != nullptr && node->next != nullptr; node = node->next->next) {
        const int32_t px = var_to_int(node->value), py = var_to_int(node->next->value);
        const int32_t d = world::HexDistance(px, py, x, y);
        // The flag, not a special distance, marks the first pair, so that pair is accepted however
        // far it lies. The strict comparison keeps the earlier of two equally near ones.
        if (!found || d < best) {
            found = true;
            best = d;
            bestX = px;
            bestY = py;
        }
    }
    if (found) {
        SetResultHex(result, bestX, bestY);
    } else {
        // Reached for an empty list and for one with a single value, where no pair could be
        // formed.
        set_var_empty_list(result);
    }
}

// ---- Skills

int32_t SkillSum(const tclovek& human) {
    int32_t sum = 0;
    // The levels start at index 1, so slot 0 is left out of the sum.
    for (int32_t k = 1; k <= 4; ++k) sum += human.skillLevel[k];
    return sum;
}

// The human of the list with the highest (`highest`) or lowest level of the skill, ties to the greater (or smaller)
// sum of the four levels, then to the earlier; only placed ones unless `unplacedToo`. 0 when none, and for a skill
// outside 1..4.
int32_t FindSkilled(const BuiltinArgs& args, bool highest, bool unplacedToo) {
    const int32_t skill = args.Int(1);
    if (skill < 1 || skill > 4) return 0;
    const tclovek* best = nullptr;
    int32_t bestLevel = 0, bestSum = 0;
    ForEachListArg(args, 0, [&](const tvar& element) {
        const tclovek* human = world::As<tclovek>(ObjectOfNumber(var_to_int(element)));
        if (human == nullptr || (!human->placed && !unplacedToo)) return;
        const int32_t level = human->skillLevel[skill], sum = SkillSum(*human);
        // The sign turns both searches into one test for greater than zero. When looking for the
        // lowest, level 3 against a best of 5 gives -1 * (3 - 5) = 2 and wins. On equal levels the
        // sums decide, and equal sums give 0, which keeps the earlier human.
        const int32_t sign = highest ? 1 : -1;
        const bool better =
            best == nullptr || sign * (level - bestLevel) > 0 || (level == bestLevel && sign * (sum - bestSum) > 0);
        if (better) {
            best = human;
            bestLevel = level;
            bestSum = sum;
        }
    });
    return best != nullptr ? best->id : 0;
}

void BuiltinFindMaxSkill(tvar& result, BuiltinArgs& args) {
    set_var_int(result, FindSkilled(args, true, false));
}

// The one search of the three that also considers humans off the map.
void BuiltinFindMaxSkill2(tvar& result, BuiltinArgs& args) {
    set_var_int(result, FindSkilled(args, true, true));
}

void BuiltinFindMinSkill(tvar& result, BuiltinArgs& args) {
    set_var_int(result, FindSkilled(args, false, false));
}

// ---- Buildings

void BuiltinBuildingStatus(tvar& result, BuiltinArgs& args) {
    set_var_int(result, BuildingStatusOf(ArgObject(args, 0)));
}

void BuiltinSetNoActivity(tvar& result, BuiltinArgs& args) {
    tbuilding* building = world::As<tbuilding>(ArgPlacedObject(args, 0));
    if (building != nullptr) {
        building->activity = world::actIdle;
        building->activityFlag = true;
        building->activityValue2 = 1;
        building->activityValue1 = 2;
        // Recounted because the building's activity has just changed, and only for a building that
        // has a base: passing 0 would ask for every base to be recounted.
        if (building->baseNumber > 0) world::RecountBases(building->baseNumber);
    }
    set_var_bool(result, building != nullptr);
}

// ---- Attack priorities

void SetAttackPriority(tvar& result, BuiltinArgs& args, int16_t priority) {
    // The shared body of the three built-ins below: argument 0 is the side, argument 1 the unit.
    // The priority is kept in the unit with one entry for each side, so what side 2 is told about
    // a unit leaves the other sides' entries alone.
    const int32_t side = args.Int(0);
    tmapobject* unit = ArgObject(args, 1);
    // The side is used as an index into sideMark, so it has to be valid before the write.
    const bool set = world::IsSideNumber(side) && unit != nullptr;
    if (set) {
        unit->sideMark[side] = priority;
        // Follows the write, since candidates gathered under the old priority could otherwise stay
        // in use.
        world::NoteCandidateChange();
    }
    set_var_bool(result, set);
}

void BuiltinPriorityAttack(tvar& result, BuiltinArgs& args) {
    SetAttackPriority(result, args, AttackFirst);
}

void BuiltinDoNotAttack(tvar& result, BuiltinArgs& args) {
    SetAttackPriority(result, args, AttackNever);
}

void BuiltinNormalAttack(tvar& result, BuiltinArgs& args) {
    SetAttackPriority(result, args, AttackNormally);
}

// ---- The selection

void BuiltinSelectUnits(tvar&, BuiltinArgs& args) {
    // The units are added to the present selection, which is not cleared first. The leader is
    // picked once, after all of them are marked.
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    ForEachListArg(args, 0, [&](const tvar& element) {
        if (tmapobject* unit = ObjectOfNumber(var_to_int(element))) hooks.SetObjectSelected(unit, true);
    });
    hooks.PickLeaderOfSelection();
}

void BuiltinDeselectUnits(tvar&, BuiltinArgs& args) {
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    ForEachListArg(args, 0, [&](const tvar& element) {
        tmapobject* unit = ObjectOfNumber(var_to_int(element));
        if (unit == nullptr) return;
        hooks.SetObjectSelected(unit, false);
        // A leader that is no longer selected must not survive as the main object, so the
        // reference is cleared before the pick below.
        if (world::MainSelectedObject.get() == unit) world::MainSelectedObject = nullptr;
    });
    hooks.PickLeaderOfSelection();
}

struct UnitStateRow {
    int32_t id;
    BuiltinHandler handler;
};

// The rising order is only for the reader, as the installer goes through the rows one by one. A
// handler without a row here cannot be called by scripts.
constexpr UnitStateRow UnitStateBuiltins[] = {
    {295, BuiltinGetFreeMode},
    {296, BuiltinGetDistUnits},
    {297, BuiltinGetDistUnitXY},
    {298, BuiltinGetDistXY},
    {299, BuiltinGetDistUnitArea},
    {300, BuiltinIsLive},
    {301, BuiltinIsDead},
    {302, BuiltinIsOK},
    {303, BuiltinIsDying},
    {304, BuiltinIsConstructed},
    {305, BuiltinIsPlaced},
    {306, BuiltinIsSelected},
    {307, BuiltinIsAt},
    {308, BuiltinIsInArea},
    {309, BuiltinInArea},
    {310, BuiltinIsInUnit},
    {311, BuiltinIsDrivenBy},
    {312, BuiltinIsControledBy},
    {313, BuiltinUnitsInside},
    {314, BuiltinHasTask},
    {315, BuiltinIsBusy},
    {316, BuiltinIsIdle},
    {317, BuiltinIsTamedBy},
    {318, BuiltinCrawls},
    {319, BuiltinWantsToAttack},
    {320, BuiltinAttacks},
    {428, BuiltinHexInfo},
    {432, BuiltinUnitsLinked},
    {433, BuiltinFindMaxSkill},
    {434, BuiltinFindMaxSkill2},
    {436, BuiltinGetUnitActivity},
    {438, BuiltinGetUnitNumber},
    {439, BuiltinFindNearestPoint},
    {443, BuiltinFindMinSkill},
    {461, BuiltinBuildingStatus},
    {470, BuiltinPriorityAttack},
    {471, BuiltinDoNotAttack},
    {472, BuiltinNormalAttack},
    {487, BuiltinSetNoActivity},
    {490, BuiltinSelectUnits},
    {491, BuiltinDeselectUnits},
};

// Producing (23) and researching (26) buildings: working, or what they lack.
int32_t WorkingBuildingStatus(tbuilding& building) {
    if (world::CanBuildingWork(&building)) {
        // Power matters only to a building that draws some: one without demand is reported as
        // working even in a base without power.
        const bool drawsPower = world::BuildingPowerDemand(&building) != 0;
        return drawsPower && world::BaseUnpowered(building.baseNumber) ? BuildingState::NeedPower
                                                                       : BuildingState::Working;
    }
    // From here on the building cannot work, and the first cause found is the answer, so missing
    // staff hides a missing apeman or extension.
    if (!world::IsStaffed(&building)) return BuildingState::NeedPeople;
    // A staffed building that researches but cannot work is always put down to a missing ape, so
    // the tests below concern production alone.
    if (building.activity == world::actResearch) return BuildingState::NeedApe;
    const bool apemanProduct = building.research[3] == world::VehicleControl::Apeman;
    // The apeman is asked for only during the first quarter of the work, and the quarter is an
    // integer division: with activityValue1 at 100 the test holds while activityValue2 is 0 to 24
    // and fails from 25 on.
    const bool underAQuarter = building.activityValue2 < building.activityValue1 / 4;
    if (apemanProduct && underAQuarter && world::FindApemanInside(&building) == nullptr) return BuildingState::NeedApe;
    // What remains once staff and apeman are ruled out.
    return BuildingState::NeedExtension;
}

}  // namespace

// Accepts null, which BuiltinBuildingStatus passes on for a number that names nothing; that and
// any object other than a building give Error.
int32_t BuildingStatusOf(tmapobject* object) {
    tbuilding* building = world::As<tbuilding>(object);
    if (building == nullptr) return BuildingState::Error;
    switch (building->activity) {
        case world::actUnderConstruction: return BuildingState::Build;
        case world::actProduce:
        case world::actResearch: return WorkingBuildingStatus(*building);
        case world::actDeliverVehicle:
        case world::actRollOut:
        case world::actNoFuel: return BuildingState::Waiting;
        // Mining and generating count as working straight away, without the tests of staff and
        // power that production goes through.
        case world::actMine:
        case world::actGenerate: return BuildingState::Working;
        case world::actBroken: return BuildingState::Suspend;
        case world::actPaused: return BuildingState::Pause;
        // Any activity not named above reads as idle, so a new one that deserves its own status
        // needs a case here.
        default: return BuildingState::Idle;
    }
}

// Hands each row to the game's table; until this has run, scripts cannot reach these handlers.
void InstallUnitStateBuiltins() {
    for (const UnitStateRow& row : UnitStateBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
