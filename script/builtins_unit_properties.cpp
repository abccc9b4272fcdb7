/*
 * Script calls that read or rewrite stored fields of units end up here, each as a handler that
 * takes its arguments from a list and writes one answer into the result slot. A setter turns its
 * argument into objects, narrows them to the kind it needs, stores the value and then has the
 * derived stats computed again where they depend on it. Changes of side, and the revival of a
 * downed vehicle, take a unit standing on the map off it first and put it back afterwards, and
 * work on whole bases waits until the last object is done. Getters mostly answer a fixed neutral
 * value for a missing object. The table near the end ties script function numbers to handlers, and
 * nothing can be called until the installer has walked it.
 */
#include "script/builtins_unit_properties.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/rounding.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "script/script_events.h"
#include "script/unit_filter.h"
#include "simulation/class_change.h"
#include "world/bases.h"
#include "world/boarding.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/imagined_properties.h"
#include "world/object_creation.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/occupancy.h"
#include "world/order_queue.h"
#include "world/placement_seams.h"
#include "world/power.h"
#include "world/rules_people.h"
#include "world/skills.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

constexpr int32_t MaxLives = 1000;
// Both level limits are applied before the value is narrowed to a byte, so a script's 300 is
// stored as 10 and not as 44.
constexpr int32_t MaxSkillLevel = 10;
constexpr int32_t MaxBuildingLevel = 10;
// The event raised as the last step of BringBackVehicle, with the vehicle's id as its argument.
constexpr int32_t UnitGoesFromRed = 59;

template <class T>
T* ObjectOfKind(int32_t number) {
    return world::As<T>(ObjectOfNumber(number));
}

// Skills are numbered from 1 and the number indexes skillLevel and baseSkill directly, so a
// handler that takes a skill number from a script tests it here before it indexes.
bool IsSkill(int32_t skill) {
    return skill >= 1 && skill <= world::HumanSkills;
}

// Attributes use slots 1 and 2 of their array in the same way; 0 and 3 are turned away before the
// array is touched.
bool IsAttribute(int32_t attr) {
    return attr >= 1 && attr <= 2;
}

// Combustion and solar engines carry fuel; an aldurium engine needs none.
bool BurnsFuel(const tvehicle& vehicle) {
    // BuiltinSetFuel and BuiltinGetFuel both filter through this test, so a vehicle that fails it
    // neither takes fuel nor counts in the mean.
    return vehicle.engine == world::EngineKind::Combustion || vehicle.engine == world::EngineKind::Solar;
}

// The mean of the values summed over `count` elements, truncated; 0 for none.
int32_t MeanOf(int64_t sum, int64_t count) {
    // The quotient is cut toward zero: a sum of 5 over 2 elements gives 2, and -5 over 2 gives -2.
    // Testing the count keeps an empty list from dividing by zero.
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

// x + n * step in 32 bits, wrapping as the game's integers do.
int32_t Shifted(int32_t x, int32_t step, int32_t n) {
    // The arithmetic is done unsigned because unsigned overflow wraps by definition, while signed
    // overflow is undefined. With x = 10, step = -1 and n = 3 the product wraps to 2^32 - 3, and
    // adding 10 brings the sum round to 7.
    return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(n) * static_cast<uint32_t>(step));
}

// ---- Remembered hex and direction

void BuiltinSetRememberedX(tvar& result, BuiltinArgs& args) {
    tmapobject* object = ArgObject(args, 0);
    if (object != nullptr) object->rememberX = args.Int(1);
    set_var_bool(result, object != nullptr);
}

// The two coordinates are stored by separate calls and without a map test. A script that moves the
// remembered hex makes both calls, and between them the object holds the new x with the old y.
void BuiltinSetRememberedY(tvar& result, BuiltinArgs& args) {
    tmapobject* object = ArgObject(args, 0);
    if (object != nullptr) object->rememberY = args.Int(1);
    set_var_bool(result, object != nullptr);
}

// Only an object waiting off the map turns; any direction, however negative, falls into 0..5.
void BuiltinSetDir(tvar& result, BuiltinArgs& args) {
    tmapobject* object = ArgObject(args, 0);
    const bool set = object != nullptr && !object->placed;
    if (set) object->dir = world::WrapDirection(args.Int(1));
    // False stands both for a missing object and for one that is on the map, so a script cannot
    // tell the two apart by this answer.
    set_var_bool(result, set);
}

// ---- Lives

// A downed vehicle given its lives back stands up at once: off the map, its down counter cleared and its values
// computed again, back on, its orders dropped, and the scripts told.
void BringBackVehicle(tvehicle& vehicle) {
    // Noted before the removal so that the placement below is its exact counterpart: a vehicle
    // that was off the map is revived but not put on it.
    const bool onMap = vehicle.placed;
    if (onMap) world::RemoveObjectFromMap(vehicle, true);
    // Cleared before the stats are computed, so that the computation already sees a vehicle that
    // is no longer down.
    vehicle.dying = 0;
    world::RecomputeStatsWithContainer(vehicle);
    if (onMap) world::PlaceObjectOnMap(vehicle, true);
    world::ClearOrders(&vehicle);
    // Raised last, when the stats, the place on the map and the order queue have reached their
    // final state.
    ZORL_raise_event1(UnitGoesFromRed, vehicle.id);
}

// Gives each object of the list the same lives, clamped once to 0..1000. Elements that name no
// object are passed over, and the result slot is not written.
void BuiltinSetLives(tvar&, BuiltinArgs& args) {
    const int32_t lives = std::clamp(args.Int(1), 0, MaxLives);
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (object == nullptr) return;
        object->lives = lives;
        // A building's initial lives are written along with its lives, so the two are equal after
        // the call whatever they were before.
        if (tbuilding* building = world::As<tbuilding>(object)) building->initialLives = lives;
        tvehicle* vehicle = world::As<tvehicle>(object);
        // The test reads the lives just stored. A downed vehicle given UnfitLives or fewer
        // therefore stays down, with its counter untouched.
        if (vehicle != nullptr && vehicle->dying > 0 && vehicle->lives > world::UnfitLives) BringBackVehicle(*vehicle);
    });
}

// ---- Side

// Every placed building of the base but `except` leaves it.
void DetachBaseBuildings(int32_t baseNumber, const tbuilding* except) {
    // Object numbers run from 1 to ObjectCount inclusive. Only the buildings' own link to the base
    // is cleared here; the recount of the bases is left to RecountAllBases, which BuiltinSetSide
    // runs after its whole list.
    for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
        tbuilding* building = world::As<tbuilding>(world::ObjectAt(n));
        if (building != nullptr && building != except && building->placed && building->baseNumber == baseNumber)
            building->baseNumber = 0;
    }
}

// The side is held twice, in the base record and in its pool where there is one. Both are written
// together so that they cannot disagree.
void SetBaseSide(world::BaseRecord& base, int32_t side) {
    base.side = static_cast<uint8_t>(side);
    if (base.pool != nullptr) base.pool->side = static_cast<uint8_t>(side);
}

// A building that changed side while on the map: the depot of its base takes the base along and the base's other
// buildings leave it; any other building of a base leaves it.
void CarryBase(tbuilding& building, int32_t side) {
    // A base number of 0 or less means that the building belongs to no base, so there is nothing
    // to carry or to leave.
    if (building.baseNumber <= 0) return;
    world::BaseRecord* base = world::BaseAt(building.baseNumber);
    // The depot is recognised by the base's own reference to it, not by the building's type. If
    // the depot of base 2 goes to side 1, base 2 goes with it and its other placed buildings get
    // base number 0; if another building of base 2 goes to side 1, only that building's number
    // becomes 0.
    if (base != nullptr && base->depot.get() == &building) {
        SetBaseSide(*base, side);
        DetachBaseBuildings(building.baseNumber, &building);
    } else {
        building.baseNumber = 0;
    }
}

// The buildings find their bases again, the extensions their factories, and every base is recounted.
void RecountAllBases() {
    // Membership is settled first, because CarryBase may just have cleared the base numbers of
    // several buildings, and a recount made before the assignment would work on those cleared
    // links.
    world::AssignBuildingsToBases();
    world::LinkFactoryExtensions(0);
    world::RecountBases(0);
}

// Gives every object of the list a new side. An object standing on the map is removed under its
// old side and placed under the new one, so both map steps match the side the object has at that
// moment. The recount of the bases and the choice of a new selection leader wait until the list is
// finished, so they run at most once however long it is.
void BuiltinSetSide(tvar& result, BuiltinArgs& args) {
    const int32_t side = args.Int(1);
    if (!world::IsSideNumber(side)) {
        set_var_bool(result, false);
        return;
    }
    // From here on the answer is true: it tells only that the side number was valid, even when the
    // list names no object at all.
    set_var_bool(result, true);
    world::GameScreenRefreshRequest = true;
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    bool buildingStood = false;
    bool leaderLost = false;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (object == nullptr) return;
        tclovek* human = world::As<tclovek>(object);
        // A human inside a container does not stand on the map himself, so he changes side and
        // gets new stats and colours without being removed or placed.
        const bool standing = object->placed && (human == nullptr || !human->container);
        if (standing) world::RemoveMovingObject(*object, true);
        object->side = static_cast<uint8_t>(side);
        world::RecomputeObjectStats(*object);
        hooks.recolor_object(object);
        if (human != nullptr) {
            // The old face image is freed first, and then the face is recoloured for the side
            // stored above.
            hooks.FreeFaceImage(human->id);
            world::GameScreenRefreshRequest = true;
            world::RecolorFace(*human);
        }
        // An object that changes side leaves the selection. If it was the main selected one, the
        // reference is cleared here but the successor is picked only after the loop; picked at
        // once, it could be a later element of the same list that is about to be deselected too.
        if (object->selected) {
            hooks.SetObjectSelected(object, false);
            if (world::MainSelectedObject.get() == object) {
                world::MainSelectedObject = nullptr;
                leaderLost = true;
            }
        }
        if (standing) {
            world::PlaceMovingObject(*object, true);
            if (tbuilding* building = world::As<tbuilding>(object)) {
                // If the list holds a depot and then another building of its base, the depot sets
                // the other's base number to 0, and the other one's own call returns at once.
                // RecountAllBases then assigns the buildings afresh.
                CarryBase(*building, side);
                buildingStood = true;
            }
        }
        world::SetBirthTick(*object);
    });
    if (buildingStood) RecountAllBases();
    if (leaderLost) hooks.PickLeaderOfSelection();
}

// The base and every placed building of it change side; the humans inside keep theirs.
void BuiltinSetSideBase(tvar& result, BuiltinArgs& args) {
    const int32_t baseNumber = args.Int(0);
    const int32_t side = args.Int(1);
    // The answer depends on the side alone: a valid side with a base number outside 1..BaseCount
    // gives true although nothing is changed.
    set_var_bool(result, world::IsSideNumber(side));
    if (!world::IsSideNumber(side) || baseNumber < 1 || baseNumber > world::BaseCount()) return;
    world::GameScreenRefreshRequest = true;
    if (world::BaseRecord* base = world::BaseAt(baseNumber)) SetBaseSide(*base, side);
    world::WorldHooks& hooks = world::CurrentWorldHooks();
    for (int32_t n = 1; n <= world::ObjectCount(); ++n) {
        tbuilding* building = world::As<tbuilding>(world::ObjectAt(n));
        if (building == nullptr || !building->placed || building->baseNumber != baseNumber) continue;
        // Removed before the side is written and placed after it, as in BuiltinSetSide, so that
        // the removal still sees the old side.
        world::RemoveMovingObject(*building, true);
        building->side = static_cast<uint8_t>(side);
        world::RecomputeStatsWithContainer(*building);
        hooks.recolor_object(building);
        world::PlaceMovingObject(*building, true);
    }
    // Runs once all members have the new side. Their base numbers stay untouched during the loop,
    // because the loop finds the members by them.
    RecountAllBases();
}

// ---- Skills, attributes and campaign values of humans

void BuiltinSetSkill(tvar&, BuiltinArgs& args) {
    // An invalid skill number ends the call before any unit is touched.
    const int32_t skill = args.Int(1);
    if (!IsSkill(skill)) return;
    const auto level = static_cast<uint8_t>(std::clamp(args.Int(2), 0, MaxSkillLevel));
    ForEachListObject(args, 0, [&](tmapobject* object) {
        tclovek* human = world::As<tclovek>(object);
        if (human == nullptr) return;
        // SetSkillLevel is given only the human and the skill number, so the new level can reach
        // it only through this field and must be stored first. The stats come last, when the skill
        // is settled.
        human->skillLevel[skill] = level;
        world::SetSkillLevel(*human, skill);
        world::RecomputeHumanStats(*human);
    });
}

// Both levels of the skill move by the bonus, within 0..10; a lowered level stays at or above its base.
void BuiltinGiveSkillBonus(tvar&, BuiltinArgs& args) {
    const int32_t skill = args.Int(1);
    if (!IsSkill(skill)) return;
    // Widened to 64 bits so that adding an extreme bonus from a script cannot overflow before the
    // clamp.
    const int64_t bonus = args.Int(2);
    ForEachListObject(args, 0, [&](tmapobject* object) {
        tclovek* human = world::As<tclovek>(object);
        if (human == nullptr) return;
        // The new base is the lower bound for the new level. Base 3, level 5 and bonus -4 give
        // base 0 and level 1; the same human with bonus 7 gets 10 for both. A level that stood
        // below its base is lifted to it: base 4, level 2 and bonus 1 give 5 and 5.
        const int64_t base = std::clamp<int64_t>(human->baseSkill[skill] + bonus, 0, MaxSkillLevel);
        const int64_t level = std::clamp<int64_t>(human->skillLevel[skill] + bonus, base, MaxSkillLevel);
        human->baseSkill[skill] = static_cast<uint8_t>(base);
        human->skillLevel[skill] = static_cast<uint8_t>(level);
        world::RecomputeHumanStats(*human);
        // A refresh is asked for only when the changed human is the main selected object.
        if (world::MainSelectedObject.get() == human) world::InfoRefreshPending = true;
    });
}

void BuiltinSetAttr(tvar&, BuiltinArgs& args) {
    const int32_t attr = args.Int(1);
    if (!IsAttribute(attr)) return;
    // Stored in 16 bits without a clamp, so 70000 is kept as 4464.
    const auto value = static_cast<int16_t>(args.Int(2));
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (tclovek* human = world::As<tclovek>(object)) human->attributes[attr] = value;
    });
}

void BuiltinSetLastMission(tvar&, BuiltinArgs& args) {
    // Kept as a byte, so mission numbers are taken modulo 256.
    const auto mission = static_cast<uint8_t>(args.Int(1));
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (tclovek* human = world::As<tclovek>(object)) human->lastMission = mission;
    });
}

void BuiltinGiveMissionExperience(tvar&, BuiltinArgs& args) {
    const int32_t mission = args.Int(1);
    ForEachListObject(args, 0, [&](tmapobject* object) {
        // The amount is worked out for each human by AddMissionExperience. Other elements are
        // passed over, and the script gets no sign of it.
        if (tclovek* human = world::As<tclovek>(object)) world::AddMissionExperience(*human, mission);
    });
}

void BuiltinSetClass(tvar& result, BuiltinArgs& args) {
    const int32_t humanClass = args.Int(1);
    if (humanClass < 1 || humanClass > world::MaxClass) {
        set_var_bool(result, false);
        return;
    }
    // One element that is no human, or names nothing, makes the answer false, but the humans
    // before and after it still change class. An empty list gives true.
    bool allHumans = true;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        tclovek* human = world::As<tclovek>(object);
        if (human == nullptr) {
            allHumans = false;
            return;
        }
        sim::ChangeUnitClass(*human, humanClass);
    });
    set_var_bool(result, allHumans);
}

void BuiltinAddExperience(tvar& result, BuiltinArgs& args) {
    tclovek* human = ArgObjectOf<tclovek>(args, 0);
    const int32_t skill = args.Int(1);
    // Nothing is awarded unless there is a human and the skill number is valid; the answer tells
    // whether both held.
    const bool done = human != nullptr && IsSkill(skill);
    if (done) world::AwardSkillExperience(human, skill, args.Int(2));
    set_var_bool(result, done);
}

void BuiltinCopySkills(tvar& result, BuiltinArgs& args) {
    const tclovek* from = ArgObjectOf<tclovek>(args, 0);
    tclovek* to = ArgObjectOf<tclovek>(args, 1);
    const bool both = from != nullptr && to != nullptr;
    if (both) {
        // Levels, base levels and experience go over together, so the receiver's three records
        // agree with one another just as the giver's do. Only the receiver needs new stats.
        to->skillLevel = from->skillLevel;
        to->baseSkill = from->baseSkill;
        to->experience = from->experience;
        world::RecomputeHumanStats(*to);
    }
    set_var_bool(result, both);
}

// ---- Vehicles and buildings

void BuiltinSetFuel(tvar& result, BuiltinArgs& args) {
    // Held in 64 bits so that the product with the capacity below is not formed in 32-bit
    // arithmetic.
    const int64_t percent = std::clamp(args.Int(1), 0, 100);
    bool any = false;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        tvehicle* vehicle = world::As<tvehicle>(object);
        if (vehicle == nullptr || !BurnsFuel(*vehicle)) return;
        // Halves go to the even neighbour: 50 percent of a capacity of 25 is 12.5 and becomes 12,
        // while 50 percent of 27 is 13.5 and becomes 14.
        const double fuel = static_cast<double>(percent * vehicle->fuelCapacity) / 100.0;
        vehicle->fuel = platform::RoundHalfEven32(fuel);
        // A tank that rounds down to nothing counts as out of fuel even for a percentage above 0:
        // 1 percent of 40 is 0.4 and is stored as 0.
        vehicle->outOfFuel = vehicle->fuel == 0;
        world::RecomputeVehicleStats(*vehicle);
        // One vehicle that took the fuel is enough for true, while in BuiltinSetClass or
        // BuiltinSetBLevel one unsuitable element is enough for false.
        any = true;
    });
    set_var_bool(result, any);
}

void BuiltinSetBLevel(tvar& result, BuiltinArgs& args) {
    const auto level = static_cast<uint8_t>(std::clamp(args.Int(1), 0, MaxBuildingLevel));
    bool allBuildings = true;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        tbuilding* building = world::As<tbuilding>(object);
        // An element that names no object counts as unsuitable here, whereas BuiltinSetBName
        // passes over it.
        if (building == nullptr) {
            allBuildings = false;
            return;
        }
        building->level = level;
        world::RecomputeBuildingStats(*building);
    });
    set_var_bool(result, allBuildings);
}

// Every building of the list takes the first nine characters of the name; an element that names no object is
// passed over, any other object makes the answer false.
void BuiltinSetBName(tvar& result, BuiltinArgs& args) {
    const world::ShortText<world::BuildingNameLength> name(args.String(1));
    bool allBuildings = true;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (object == nullptr) return;
        tbuilding* building = world::As<tbuilding>(object);
        if (building == nullptr) {
            allBuildings = false;
            return;
        }
        building->name = name;
    });
    set_var_bool(result, allBuildings);
}

// ---- Mark and display number

void BuiltinSetMark(tvar& result, BuiltinArgs& args) {
    // A mark is a byte: a script's 256 is stored as 0, and BuiltinGetMark then reads 0 back.
    const auto mark = static_cast<uint8_t>(args.Int(1));
    bool allObjects = true;
    ForEachListObject(args, 0, [&](tmapobject* object) {
        if (object == nullptr) {
            allObjects = false;
            return;
        }
        object->mark = mark;
    });
    set_var_bool(result, allObjects);
}

void BuiltinSetUnitDisplayNumber(tvar&, BuiltinArgs& args) {
    if (tmapobject* object = ArgObject(args, 0)) object->displayNumber = static_cast<int16_t>(args.Int(1));
}

// ---- Getters of any object

void BuiltinGetType(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->kind : 0);
}

void BuiltinGetNation(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->nation : 0);
}

void BuiltinGetIdent(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_string(result, object != nullptr ? new_str_rec(object->ident.str()) : empty_str_rec());
}

// A placed object's hex; a human inside something stands where its container does.
void BuiltinGetX(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgPlacedObject(args, 0);
    set_var_int(result, object != nullptr ? PositionHolder(*object).x : -1);
}

void BuiltinGetY(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgPlacedObject(args, 0);
    set_var_int(result, object != nullptr ? PositionHolder(*object).y : -1);
}

void BuiltinGetRememberedX(tvar& result, BuiltinArgs& args) {
    // The object need not be on the map, unlike in BuiltinGetX: the remembered hex is part of its
    // record and not of its position.
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->rememberX : -1);
}

void BuiltinGetRememberedY(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->rememberY : -1);
}

void BuiltinGetDir(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->dir : -1);
}

void BuiltinGetSide(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->side : -1);
}

void BuiltinGetLives(tvar& result, BuiltinArgs& args) {
    int64_t sum = 0, count = 0;
    ForEachListObject(args, 0, [&](const tmapobject* object) {
        // Missing objects enter neither the sum nor the count. Lives of 100 and 51 with a missing
        // object between them give 151 / 2 = 75.
        if (object == nullptr) return;
        sum += object->lives;
        ++count;
    });
    set_var_int(result, MeanOf(sum, count));
}

void BuiltinGetMark(tvar& result, BuiltinArgs& args) {
    // The result is written only when the object exists; otherwise the slot stays as it came in.
    if (const tmapobject* object = ArgObject(args, 0)) set_var_int(result, object->mark);
}

// The side of the last object that hit this one, kept in a byte: -1 until the first hit.
void BuiltinSideShoot(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    // Read as signed, the byte 255 becomes -1, while a small side number such as 3 stays as it is.
    set_var_int(result, object != nullptr ? static_cast<int8_t>(object->lastAttackerSide) : -1);
}

void BuiltinUnitShoot(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    set_var_int(result, object != nullptr ? object->lastAttackerId : -1);
}

void BuiltinGetProperties(tvar& result, BuiltinArgs& args) {
    const tmapobject* object = ArgObject(args, 0);
    world::ObjectPropertyValues v;
    // For a missing object or a crate the values stay as constructed, and the script still gets a
    // list of seven numbers that it can index without testing its length.
    if (object != nullptr && object->kind != world::ObjectKind::Crate) v = world::ObjectProperties(object);
    SetResultInts(result, {v.speed, v.defence, v.sight, v.range, v.attack1, v.attack2, v.attack3});
}

// ---- Getters of humans

void BuiltinGetClass(tvar& result, BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    set_var_int(result, human != nullptr ? human->humanClass : 0);
}

void BuiltinGetSex(tvar& result, BuiltinArgs& args) {
    const tclovek* human = ArgObjectOf<tclovek>(args, 0);
    set_var_int(result, human != nullptr ? human->gender : 0);
}

// The mean of value(human) over the humans of list argument 0.
template <class F>
int32_t MeanOverHumans(const BuiltinArgs& args, F&& value) {
    int64_t sum = 0, count = 0;
    ForEachListObject(args, 0, [&](const tmapobject* object) {
        const tclovek* human = world::As<tclovek>(object);
        // What is no human enters neither the sum nor the count, so vehicles or dead numbers in
        // the list do not pull the mean down.
        if (human == nullptr) return;
        sum += value(*human);
        ++count;
    });
    return MeanOf(sum, count);
}

void BuiltinGetSkill(tvar& result, BuiltinArgs& args) {
    const int32_t skill = args.Int(1);
    // With an invalid skill each human counts as 0 and the array is not indexed, so the mean is 0.
    // Levels of 3, 4 and 4 give 11 / 3 = 3.
    set_var_int(result, MeanOverHumans(
                            args, [&](const tclovek& h) { return IsSkill(skill) ? int32_t{h.skillLevel[skill]} : 0; }));
}

void BuiltinGetAttr(tvar& result, BuiltinArgs& args) {
    const int32_t attr = args.Int(1);
    set_var_int(result, MeanOverHumans(args, [&](const tclovek& h) {
                    // Attributes can be negative, and the mean is then cut toward zero: -3 and 0
                    // give -1.
                    return IsAttribute(attr) ? int32_t{h.attributes[attr]} : 0;
                }));
}

// ---- Getters of vehicles

// The mean percentage of the tank over the vehicles that burn fuel; a tank of no size counts as empty.
void BuiltinGetFuel(tvar& result, BuiltinArgs& args) {
    int64_t sum = 0, count = 0;
    ForEachListObject(args, 0, [&](const tmapobject* object) {
        const tvehicle* vehicle = world::As<tvehicle>(object);
        if (vehicle == nullptr || !BurnsFuel(*vehicle)) return;
        // Each vehicle's percentage is truncated before it is added, and the mean is truncated
        // again: 7 of 9 is 77, 1 of 3 is 33, and together they give 110 / 2 = 55.
        if (vehicle->fuelCapacity != 0) sum += int64_t{vehicle->fuel} * 100 / vehicle->fuelCapacity;
        ++count;
    });
    set_var_int(result, MeanOf(sum, count));
}

void BuiltinGetEngine(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    set_var_int(result, vehicle != nullptr ? vehicle->engine : 0);
}

void BuiltinGetControl(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    set_var_int(result, vehicle != nullptr ? vehicle->control : 0);
}

void BuiltinGetWeapon(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    set_var_int(result, vehicle != nullptr ? vehicle->weapon : 0);
}

void BuiltinGetChassis(tvar& result, BuiltinArgs& args) {
    const tvehicle* vehicle = ArgObjectOf<tvehicle>(args, 0);
    set_var_int(result, vehicle != nullptr ? vehicle->chassis : 0);
}

// ---- Getters of buildings

void BuiltinGetBType(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    set_var_int(result, building != nullptr ? world::BuildingKindOf(building->buildingType) : -1);
}

void BuiltinGetBLevel(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    set_var_int(result, building != nullptr ? building->level : -1);
}

// The kind of a laboratory's first (1) or second (2) half; 0 for a half not built and for anything but a lab.
void BuiltinGetLabKind(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    const int32_t kind =
        building != nullptr ? world::BuildingKindOf(building->buildingType) : world::BuildingKind::None;
    // A missing building has the kind None and leaves here as well, so the pointer is never null
    // below.
    if (kind != world::BuildingKind::Lab && kind != world::BuildingKind::LabHalf &&
        kind != world::BuildingKind::LabFull) {
        set_var_int(result, 0);
        return;
    }
    const int32_t half = args.Int(1);
    // Any half other than 1 or 2 returns without writing the result, which stays as it came in.
    if (half != 1 && half != 2) return;
    const uint8_t type = half == 1 ? building->labPartA : building->labPartB;
    set_var_int(result, type != 0 ? world::BuildingKindOf(type) : 0);
}

void BuiltinGetBWeapon(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    set_var_int(result, building != nullptr ? building->turretWeapon : 0);
}

// The hexes of a factory's five extension slots, [[x, y], ...]; the empty list for anything else.
void BuiltinGetExtPositions(tvar& result, BuiltinArgs& args) {
    const tbuilding* factory = ArgObjectOf<tbuilding>(args, 0);
    // Set before the test so that an early return already leaves a valid list behind.
    set_var_empty_list(result);
    if (factory == nullptr || world::BuildingKindOf(factory->buildingType) != world::BuildingKind::Factory) return;
    ListNode* cursor = nullptr;
    for (int32_t slot = 1; slot <= world::ExtensionSlotCount; ++slot) {
        // Copied anew for each slot, because ExtensionSlotHex writes the slot's hex over the
        // coordinates it is given, and one slot's hex must not be the starting point of the next.
        int32_t x = factory->x, y = factory->y, facing = factory->dir;
        world::ExtensionSlotHex(x, y, facing, slot);
        tvar hex{};
        SetResultHex(hex, x, y);
        list_append_var(result, cursor, hex);
        // The temporary is finalized in every round, after its append, since each round builds a
        // new one.
        finalize_var(hex);
    }
}

void BuiltinGetBase(tvar& result, BuiltinArgs& args) {
    // A building off the map answers 0, the same as one that belongs to no base.
    const tbuilding* building = world::As<tbuilding>(ArgPlacedObject(args, 0));
    set_var_int(result, building != nullptr ? building->baseNumber : 0);
}

// ---- Hex arithmetic

// Direction 6, the table's own hex, and any number outside it move nothing.
int32_t Step(const std::array<int32_t, 7>& table, int32_t dir) {
    return dir >= 0 && dir <= 5 ? table[static_cast<size_t>(dir)] : 0;
}

// Moves one coordinate only, so a script calls this and BuiltinShiftY with the same direction and
// distance to get a whole hex. The step is multiplied by the distance, so a negative distance goes
// backwards, and an invalid direction returns the coordinate unchanged.
void BuiltinShiftX(tvar& result, BuiltinArgs& args) {
    set_var_int(result, Shifted(args.Int(0), Step(world::HexDx, args.Int(1)), args.Int(2)));
}

void BuiltinShiftY(tvar& result, BuiltinArgs& args) {
    set_var_int(result, Shifted(args.Int(0), Step(world::HexDy, args.Int(1)), args.Int(2)));
}

struct UnitPropertyRow {
    int32_t id;
    BuiltinHandler handler;
};

// The numbers are those under which scripts reach the handlers, so they cannot be renumbered
// freely, and they need not be contiguous: 245 follows 242. A new handler has no effect until it
// has a row here.
constexpr UnitPropertyRow UnitPropertyBuiltins[] = {
    {231, BuiltinSetRememberedX},
    {232, BuiltinSetRememberedY},
    {233, BuiltinSetDir},
    {234, BuiltinSetLives},
    {235, BuiltinSetSide},
    {236, BuiltinSetSideBase},
    {237, BuiltinSetSkill},
    {238, BuiltinGiveSkillBonus},
    {239, BuiltinSetAttr},
    {240, BuiltinSetFuel},
    {241, BuiltinSetBLevel},
    {242, BuiltinSetMark},
    {245, BuiltinSetLastMission},
    {246, BuiltinGiveMissionExperience},
    {247, BuiltinGetType},
    {248, BuiltinGetNation},
    {249, BuiltinGetIdent},
    {250, BuiltinGetX},
    {251, BuiltinGetY},
    {252, BuiltinGetRememberedX},
    {253, BuiltinGetRememberedY},
    {254, BuiltinGetDir},
    {255, BuiltinGetSide},
    {256, BuiltinGetLives},
    {257, BuiltinGetClass},
    {258, BuiltinGetSex},
    {259, BuiltinGetSkill},
    {260, BuiltinGetAttr},
    {261, BuiltinGetFuel},
    {262, BuiltinGetEngine},
    {263, BuiltinGetControl},
    {264, BuiltinGetWeapon},
    {265, BuiltinGetChassis},
    {266, BuiltinGetBType},
    {267, BuiltinGetBLevel},
    {268, BuiltinGetLabKind},
    {269, BuiltinGetBWeapon},
    {270, BuiltinGetExtPositions},
    {271, BuiltinGetMark},
    {272, BuiltinShiftX},
    {273, BuiltinShiftY},
    {274, BuiltinGetBase},
    {336, BuiltinSetClass},
    {464, BuiltinGetProperties},
    {492, BuiltinAddExperience},
    {500, BuiltinSetBName},
    {503, BuiltinSideShoot},
    {504, BuiltinUnitShoot},
    {505, BuiltinSetUnitDisplayNumber},
    {510, BuiltinCopySkills},
};

}  // namespace

// Has to run before a script calls any of these numbers, since nothing else in this family
// registers them.
void InstallUnitPropertyBuiltins() {
    for (const UnitPropertyRow& row : UnitPropertyBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
