/*
 * Each handler here takes its arguments by position, tests the numbers that will index a table,
 * then reads or writes the world's state and leaves its answer in the result. Technology handlers
 * reach one entry per technology and side through TechEntry, and permission handlers use
 * RestrictEntry in the same way. The lists of parts for workshops and factories share one filter,
 * PartList, which compares a part's terms with the factory's nation, technologies and extensions.
 * Changes that other parts of the game show or count are followed by a refresh request, a
 * recomputing of stats or a recount of the base. The table at the end ties the handlers to their
 * numbers, and the install function enters them.
 */
#include "script/builtins_research.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/rounding.h"
#include "script/builtin_support.h"
#include "script/game_builtins.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/imagined_properties.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/occupancy.h"
#include "world/power.h"
#include "world/rate_table.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/technology_upgrades.h"
#include "world/unit_stats.h"
#include "world/world_hooks.h"

namespace zorl {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;

// The three states are a script's view of two stored flags: 0 is neither flag, 1 is enabled
// without researched, and 2 is written as both flags together.
constexpr int32_t StateDisabled = 0;
constexpr int32_t StateEnabled = 1;
constexpr int32_t StateResearched = 2;
// The technologies whose gain re-applies upgrades (tech_Tech1 .. tech_Bio3), and the stimulant drugs.
constexpr int32_t FirstUpgradeTech = 48;
constexpr int32_t LastUpgradeTech = 68;
constexpr int32_t StimDrugsTech = 5;
// A technology needs its research time times this many points; so does one unit of special research.
constexpr int32_t PointsPerTime = 50;
// Any laboratory researches a technology of this laboratory kind.
constexpr int32_t BasicLabKind = 9;

// Number 0 is refused because it means "no technology" elsewhere, as in Offers. Code that indexes
// DefTechnologies or SideTechState relies on this test having passed.
bool IsTech(int32_t tech) {
    return tech >= 1 && tech <= world::TechnologyCount;
}

// Callers index availableToNation with nation - 1, so nation 0 would wrap to a huge index if it
// got past this test.
bool IsNation(int32_t nation) {
    return nation >= 1 && nation <= 3;
}

// The state entry of technology tech of side, or none outside the ranges.
world::TechState* TechEntry(int32_t tech, int32_t side) {
    // The technology is the first index and the side the second. The address is formed once both
    // numbers have passed, so a null answer is the callers' one sign of a bad argument.
    return IsTech(tech) && world::IsSideNumber(side) ? &world::SideTechState[tech][side] : nullptr;
}

// The points technology tech needs in all (research time x 50).
int64_t PointsNeeded(int32_t tech) {
    // The technology must already have passed IsTech, since nothing is tested here. The product is
    // made in 64 bits, so a long research time cannot overflow; a time of 30 gives 1500 points.
    return int64_t{world::DefTechnologies[static_cast<size_t>(tech)].researchTime} * PointsPerTime;
}

// Values outside the 32-bit range stop at its ends instead of wrapping, so an oversized product
// cannot turn negative.
int32_t ClampedToInt32(int64_t value) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- Technology state

void BuiltinGetTech(tvar& result, BuiltinArgs& args) {
    const world::TechState* state = TechEntry(args.Int(0), args.Int(1));
    int32_t value = StateDisabled;
    // Researched is tested before enabled, because a researched technology normally has both flags
    // set and must read 2, not 1. A missing entry falls through both tests and reads 0.
    if (state != nullptr && state->researched != 0) {
        value = StateResearched;
    } else if (state != nullptr && state->enabled != 0) {
        value = StateEnabled;
    }
    set_var_int(result, value);
}

// The wanted state is turned back into the two flags: 2 sets both, 1 leaves enabled alone set, and
// 0 clears both. Any other number stores nothing and answers false. A technology or side out of
// range returns earlier, before the info panel is asked to refresh.
void BuiltinSetTech(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0);
    const int32_t side = args.Int(1);
    world::TechState* state = TechEntry(tech, side);
    if (state == nullptr) {
        set_var_bool(result, false);
        return;
    }
    const int32_t wanted = args.Int(2);
    const bool stored = wanted == StateDisabled || wanted == StateEnabled || wanted == StateResearched;
    if (stored) {
        state->researched = wanted == StateResearched ? 1 : 0;
        state->enabled = wanted != StateDisabled ? 1 : 0;
        if (side == world::PlayerSide) world::GameScreenRefreshRequest = true;
        // Cleared on each accepted call, even when the state written equals the one already there.
        state->untouched = 0;
        // The flags are stored before the upgrades and stats are worked out again, so keep this
        // order. The test looks at the technology's number alone, so setting state 0 or 1 comes
        // through here as well as setting 2.
        if (tech >= FirstUpgradeTech && tech <= LastUpgradeTech) world::ApplyTechnologyUpgrades(tech, side);
        if (tech == StimDrugsTech) world::RecomputeStatsOfSide(true, false, false, side);
    }
    world::InfoRefreshPending = true;
    set_var_bool(result, stored);
}

// Note the order of the arguments: side first.
void BuiltinResearched(tvar& result, BuiltinArgs& args) {
    set_var_bool(result, world::SideHasTechnology(args.Int(0), args.Int(1)));
}

// A technology that needs no points (research time 0) reads 0 %.
void BuiltinGetTechProgress(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0);
    const world::TechState* state = TechEntry(tech, args.Int(1));
    const int64_t needed = state != nullptr ? PointsNeeded(tech) : 0;
    // The product is made in 64 bits and the division cuts off the fraction: 749 of 1500 points is
    // 49.93 and reads 49. The test for needed above 0 covers both a bad argument and a research
    // time of 0, and keeps the division from dividing by zero.
    set_var_int(result, needed > 0 ? ClampedToInt32(int64_t{state->progress} * 100 / needed) : 0);
}

// This writes the points only. Even 100 percent leaves the researched and enabled flags as they
// are; BuiltinSetTech is what changes those.
void BuiltinSetTechProgress(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0);
    world::TechState* state = TechEntry(tech, args.Int(1));
    if (state != nullptr) {
        const int64_t percent = std::clamp(args.Int(2), 0, 100);
        // The fraction is dropped here and again when reading, so a value may come back lower.
        // With a research time of 1 (50 points), 33 percent stores 16 points, and
        // BuiltinGetTechProgress then reads 32.
        state->progress = ClampedToInt32(PointsNeeded(tech) * percent / 100);
    }
    set_var_bool(result, state != nullptr);
}

// ---- Building permissions

uint8_t* RestrictEntry(int32_t kind, int32_t side) {
    // Building kinds start at 0, unlike technologies, so kind 0 is a valid row here.
    const bool valid = kind >= 0 && kind < world::RestrictionCount && world::IsSideNumber(side);
    return valid ? &world::RestrictTable[kind][side] : nullptr;
}

// An entry out of range reads the same as a stored 0, so a script cannot tell the two apart from
// this answer.
void BuiltinGetRestrict(tvar& result, BuiltinArgs& args) {
    const uint8_t* entry = RestrictEntry(args.Int(0), args.Int(1));
    set_var_bool(result, entry != nullptr && *entry != 0);
}

// The argument is stored as exactly 0 or 1, and the answer tells whether there was an entry to
// write, not what was written.
void BuiltinSetRestrict(tvar& result, BuiltinArgs& args) {
    uint8_t* entry = RestrictEntry(args.Int(0), args.Int(1));
    if (entry != nullptr) *entry = args.Bool(2) ? 1 : 0;
    set_var_bool(result, entry != nullptr);
}

// ---- Work progress

// Calls f(object) for each object of list argument k that has an activity with a length above 1.
template <class F>
void ForEachWorkingObject(const BuiltinArgs& args, int k, F&& f) {
    ForEachListArg(args, k, [&](const tvar& element) {
        tmapobject* object = ObjectOfNumber(var_to_int(element));
        // The length test protects both callers: BuiltinGetWorkingProgress divides by the length,
        // and BuiltinSetWorkingProgress clamps to 1..length, which needs an upper end of at least
        // 1.
        if (object != nullptr && object->activity != world::actIdle && object->activityValue1 > 1) f(*object);
    });
}

// The answer is the plain mean of the objects' percentages, whatever the length of their work.
// Each one is cut to a whole number first: 1 of 3 steps (33) and 3 of 4 (75) give 108 / 2 = 54.
// Idle objects are left out of the count instead of counting as 0.
void BuiltinGetWorkingProgress(tvar& result, BuiltinArgs& args) {
    int64_t sum = 0, count = 0;
    ForEachWorkingObject(args, 0, [&](const tmapobject& object) {
        sum += int64_t{object.activityValue2} * 100 / object.activityValue1;
        ++count;
    });
    set_var_int(result, count > 0 ? ClampedToInt32(sum / count) : 0);
}

// The work done becomes the share of the total, rounded half to even, at least 1 and at most the total.
void BuiltinSetWorkingProgress(tvar& result, BuiltinArgs& args) {
    const int64_t percent = args.Int(1);
    bool any = false;
    ForEachWorkingObject(args, 0, [&](tmapobject& object) {
        const int64_t total = object.activityValue1;
        // The percentage is not limited beforehand; the clamp on the next line catches what is too
        // low or too high. For a total of 5, 50 percent is 2.5 and rounds to 2, while 70 percent
        // is 3.5 and rounds to 4. With 0 percent the counter becomes 1, and with 250 it becomes 5.
        const int64_t done = platform::RoundHalfEven(static_cast<double>(percent * total) / 100.0);
        object.activityValue2 = static_cast<int32_t>(std::clamp<int64_t>(done, 1, total));
        any = true;
    });
    set_var_bool(result, any);
}

// ---- Laboratories

void BuiltinCanBeResearched(tvar& result, BuiltinArgs& args) {
    const tbuilding* lab = ArgObjectOf<tbuilding>(args, 0);
    const int32_t tech = args.Int(1);
    // These tests come first because the block below indexes its tables with the technology and
    // the laboratory's side, and a missing laboratory must not be dereferenced.
    bool can =
        lab != nullptr && IsTech(tech) && IsLabKind(world::ObjectBuildingKind(lab)) && world::IsSideNumber(lab->side);
    if (can) {
        const world::TechState& state = world::SideTechState[tech][lab->side];
        const world::tdeftech& rules = world::DefTechnologies[static_cast<size_t>(tech)];
        const int32_t needs = rules.laboratory;
        // The nation is tested before it is used as an index. The laboratory qualifies through
        // either of its two parts, unless the technology asks for the basic kind, which needs no
        // matching part. The technology's own prerequisites are not walked here; the enabled flag
        // is what counts.
        can = state.enabled != 0 && state.researched == 0 && IsNation(lab->nation) &&
              rules.availableToNation[static_cast<size_t>(lab->nation - 1)] &&
              (needs == BasicLabKind || needs == world::BuildingKindOf(lab->labPartA) ||
               needs == world::BuildingKindOf(lab->labPartB));
    }
    set_var_bool(result, can);
}

// An answer of 0 has two meanings: the building is not researching, or it runs a special research,
// which BuiltinSetSpecResearch starts with technology 0.
void BuiltinGetActResearch(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    const bool researching = building != nullptr && building->activity == world::actResearch;
    set_var_int(result, researching ? building->researchTech : 0);
}

// A research without a technology: it ends with the scripts' own event when the laboratory is its own target.
void BuiltinSetSpecResearch(tvar& result, BuiltinArgs& args) {
    tbuilding* lab = world::As<tbuilding>(ArgPlacedObject(args, 0));
    const int32_t n = args.Int(1);
    // An unfinished building is refused because starting the research overwrites its activity and
    // counters, and with them the construction in progress.
    const bool start = lab != nullptr && !world::IsUnderConstruction(lab) && n > 0;
    if (start) {
        lab->changed = true;
        lab->activity = world::actResearch;
        // The counter starts at 1, the same lowest value that BuiltinSetWorkingProgress allows.
        lab->activityValue2 = 1;
        // Zero is what marks the research as one without a technology. A number left from an
        // earlier research would make BuiltinGetActResearch report that one.
        lab->researchTech = 0;
        // The length uses the same scale as a technology's research time, so n = 20 gives 1000
        // points. A huge n stops at the 32-bit maximum.
        lab->activityValue1 = ClampedToInt32(int64_t{n} * PointsPerTime);
        lab->activityFlag = true;
        // The third argument chooses between a reference to the laboratory itself and an empty
        // one. The field is written in both cases, so an earlier target cannot remain.
        lab->actionTarget = args.Bool(2) ? world::ObjectRef(lab) : world::ObjectRef();
        if (lab->baseNumber > 0) world::RecountBases(lab->baseNumber);
    }
    set_var_bool(result, start);
}

// ---- Turrets

bool IsWeapon(int32_t weapon) {
    // Weapon 0 is refused, so handlers using this test treat "no weapon" as a bad argument.
    // Passing it is also what allows the number to index the weapon table.
    return weapon >= 1 && weapon <= world::MaxWeapon;
}

// Both the mounting of a weapon and the choice of list in BuiltinAvailableWeaponList rest on this
// test, so a further kind added here changes both.
bool IsTurretKind(int32_t kind) {
    return kind == world::BuildingKind::Bunker || kind == world::BuildingKind::Turret;
}

// The weapon has to be in range, but its nation, technology and IsMountable are not asked, so a
// script can mount weapons that BuiltinAvailableWeaponList would not offer for the building.
void BuiltinPlaceWeaponTurret(tvar& result, BuiltinArgs& args) {
    tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    const int32_t weapon = args.Int(1);
    const bool mount = building != nullptr && IsTurretKind(world::ObjectBuildingKind(building)) && IsWeapon(weapon);
    if (mount) {
        // Remembered before the removal, so that a building which stood on the map is put back and
        // one which did not is left off it. Removal happens with the old weapon and stats, and
        // placing with the new ones, so weapon and stats must change between the two.
        const bool onMap = building->placed;
        if (onMap) world::RemoveObjectFromMap(*building, true);
        building->turretWeapon = static_cast<uint8_t>(weapon);
        world::WorldHooks& hooks = world::CurrentWorldHooks();
        hooks.LoadWeaponSprites(weapon);
        hooks.priprav_paletu_pro_zbran_budovy(*building);
        // The weapon number must be stored before this call, or the stats would be worked out for
        // the previous weapon.
        world::RecomputeBuildingStats(*building);
        if (onMap) world::PlaceObjectOnMap(*building, true);
        world::GameScreenRefreshRequest = true;
        if (building->baseNumber > 0) world::RecountBases(building->baseNumber);
    }
    set_var_bool(result, mount);
}

// ---- Factories and costs

void BuiltinCanBeConstructed(tvar& result, BuiltinArgs& args) {
    const tmapobject* factory = ArgObject(args, 0);
    set_var_bool(result, factory != nullptr &&
                             world::FactoryFitsVehicle(factory, args.Int(1), args.Int(2), args.Int(3), args.Int(4)));
}

// Unlike BuiltinCanBeConstructed, this takes no factory, just the four numbers of the vehicle.
// CanConstructVehicle also hands back a reason, which is dropped because the script gets a plain
// yes or no.
void BuiltinConstructable(tvar& result, BuiltinArgs& args) {
    int32_t reason = 0;
    set_var_bool(result, world::CanConstructVehicle(args.Int(0), args.Int(1), args.Int(2), args.Int(3), reason));
}

// The three cost handlers answer through here, so a script finds the amounts in one fixed order:
// cans, oil, aldurite.
void SetResultCosts(tvar& result, const world::MaterialAmounts& costs) {
    SetResultInts(result, {costs.cans, costs.oil, costs.aldurite});
}

// Engines are 1..3 here, whatever the table holds.
void BuiltinCostOfVehicle(tvar& result, BuiltinArgs& args) {
    const int32_t chassis = args.Int(0), engine = args.Int(1), control = args.Int(2), weapon = args.Int(3);
    // One number out of range is enough to skip VehicleCost and answer with the default amounts,
    // so the result is a list of three numbers in either case.
    const bool valid = chassis >= 1 && chassis <= world::MaxChassis && engine >= 1 && engine <= 3 && control >= 1 &&
                       control <= world::MaxControl && IsWeapon(weapon);
    SetResultCosts(result, valid ? world::VehicleCost(chassis, engine, control, weapon) : world::MaterialAmounts{});
}

void BuiltinCostOfBuilding(tvar& result, BuiltinArgs& args) {
    // A type of 0 means that no building type matches the two arguments. BuiltinGetBuildingTechReq
    // makes the same test but answers -1 instead of default costs.
    const int32_t type = world::FindBuildingType(args.Int(0), args.Int(1));
    SetResultCosts(result, type != 0 ? world::BuildingTypeCost(type) : world::MaterialAmounts{});
}

void BuiltinCostOfWeapon(tvar& result, BuiltinArgs& args) {
    const int32_t weapon = args.Int(0);
    world::MaterialAmounts costs;
    if (IsWeapon(weapon)) {
        const world::tdefweapon& w = world::DefVehicles.weapon[static_cast<size_t>(weapon)];
        costs = {w.cansCost, w.oilCost, w.aldurCost};
    }
    SetResultCosts(result, costs);
}

// A unit number that names no object gives zeros; unit 0 asks for the human alone.
void BuiltinImagineProperties(tvar& result, BuiltinArgs& args) {
    const int32_t unitNumber = args.Int(0);
    const tmapobject* unit = ArgObject(args, 0);
    const tclovek* human = ArgObjectOf<tclovek>(args, 1);
    world::ObjectPropertyValues v;
    // The unit pointer is null both for unit 0 and for a number that names no object, so the raw
    // number is needed to tell them apart. With 0 the human's values are asked for; with a wrong
    // number the values keep their defaults.
    if (unitNumber == 0 || unit != nullptr) v = world::ImagineObjectProperties(unit, human, args.Int(2));
    SetResultInts(result, {v.speed, v.defence, v.sight, v.range, v.attack1, v.attack2, v.attack3});
}

// ---- What a factory offers

bool IsFactoryKind(int32_t kind) {
    // PartList tests this before anything else, so a building of another kind gets an empty list
    // whatever its extensions are.
    return kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory;
}

// The factory's side has the technology (0 none) and the factory the extension kind of a part.
bool Offers(const tbuilding& factory, int32_t technology, int32_t producedIn) {
    return (technology == 0 || world::SideHasTechnology(factory.side, technology)) &&
           world::FactoryHasExtension(&factory, producedIn);
}

// What a part asks of a factory: its nation (none to test for engines and controls), technology and extension.
struct PartTerms {
    // When this is false the nation field is ignored, and engines and controls pass 0 there.
    bool nationTested;
    int32_t nation;
    int32_t technology;
    int32_t producedIn;
};

// The numbers 1..count (table order) of the parts whose terms `part(n)` the factory meets; the empty list for
// anything but a workshop or factory.
template <class Part>
void PartList(tvar& result, const tbuilding* factory, int32_t count, Part&& part) {
    // The empty list is set before the first return, so a missing or unsuitable building still
    // gives a list and not an untouched result.
    set_var_empty_list(result);
    if (factory == nullptr || !IsFactoryKind(world::ObjectBuildingKind(factory))) return;
    ListNode* cursor = nullptr;
    for (int32_t n = 1; n <= count; ++n) {
        const PartTerms terms = part(static_cast<size_t>(n));
        // A part is listed when three things hold together: its nation matches or is not tested,
        // its technology is 0 or the side has it, and the factory has the extension that makes it.
        // Numbers are appended in rising order.
        if ((!terms.nationTested || terms.nation == factory->nation) &&
            Offers(*factory, terms.technology, terms.producedIn))
            list_append_int(result, cursor, n);
    }
}

void BuiltinAvailableChassisList(tvar& result, BuiltinArgs& args) {
    // The smaller of the table's count and the highest chassis number is the limit, so the lambda
    // cannot be asked for an entry past the latter. The engine, control and weapon lists are
    // limited in the same way.
    PartList(result, ArgObjectOf<tbuilding>(args, 0), std::min(world::ChassisCount, world::MaxChassis), [](size_t n) {
        const world::tdefchassis& c = world::DefVehicles.chassis[n];
        return PartTerms{true, c.nation, c.technology, c.producedIn};
    });
}

void BuiltinAvailableEngineList(tvar& result, BuiltinArgs& args) {
    PartList(result, ArgObjectOf<tbuilding>(args, 0), std::min(world::EngineCount, world::MaxEngine), [](size_t n) {
        const world::tdefengine& e = world::DefVehicles.engine[n];
        return PartTerms{false, 0, e.technology, e.producedIn};
    });
}

void BuiltinAvailableControlList(tvar& result, BuiltinArgs& args) {
    PartList(result, ArgObjectOf<tbuilding>(args, 0), std::min(world::ControlCount, world::MaxControl), [](size_t n) {
        const world::tdefcontrol& k = world::DefVehicles.control[n];
        return PartTerms{false, 0, k.technology, k.producedIn};
    });
}

// A weapon a bunker or turret may mount: one that fires farther than the next hex, or that sees nothing of its
// own (a negative sight).
bool IsMountable(const world::tdefweapon& w) {
    // A range of 1 fails and a range of 2 passes. The negative sight is a separate way in, so such
    // a weapon passes even without an attack.
    return (w.hasAttack && w.attack.range > 1) || w.sight < 0;
}

void BuiltinAvailableWeaponList(tvar& result, BuiltinArgs& args) {
    const tbuilding* building = ArgObjectOf<tbuilding>(args, 0);
    const int32_t count = std::min(world::WeaponCount, world::MaxWeapon);
    const int32_t kind = world::ObjectBuildingKind(building);
    // A bunker or turret makes nothing itself and would get an empty list from PartList. Its
    // weapons are therefore looked for in its base: a weapon counts when the base has a factory of
    // the building's nation with the needed extension.
    if (building != nullptr && IsTurretKind(kind)) {
        set_var_empty_list(result);
        ListNode* cursor = nullptr;
        for (int32_t n = 1; n <= count; ++n) {
            const world::tdefweapon& w = world::DefVehicles.weapon[static_cast<size_t>(n)];
            if (w.nation != building->nation || !IsMountable(w)) continue;
            if (w.technology != 0 && !world::SideHasTechnology(building->side, w.technology)) continue;
            if (world::BaseHasFactoryWith(building->baseNumber, w.producedIn, building->nation))
                list_append_int(result, cursor, n);
        }
        return;
    }
    // The other buildings, and a missing one, go through the common filter. IsMountable is not
    // asked here, so a factory's list can hold weapons that a turret's list leaves out.
    PartList(result, building, count, [](size_t n) {
        const world::tdefweapon& w = world::DefVehicles.weapon[n];
        return PartTerms{true, w.nation, w.technology, w.producedIn};
    });
}

// ---- The technology tree

void BuiltinGetBuildingTechReq(tvar& result, BuiltinArgs& args) {
    const int32_t type = world::FindBuildingType(args.Int(0), args.Int(1));
    // The -1 keeps an unknown building apart from a type whose technology field holds 0.
    set_var_int(result, type != 0 ? world::DefBuildings.building[static_cast<size_t>(type)].technology : -1);
}

void BuiltinGetTechTechsReq(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0);
    set_var_empty_list(result);
    if (!IsTech(tech)) return;
    ListNode* cursor = nullptr;
    for (const uint8_t required : world::DefTechnologies[static_cast<size_t>(tech)].required) {
        // Zeros are unused places and are skipped, so a row of 12, 0, 30 gives the list 12, 30. A
        // technology without prerequisites and a number out of range both give an empty list.
        if (required > 0) list_append_int(result, cursor, required);
    }
}

void BuiltinGetTechLab(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0);
    // An answer equal to BasicLabKind is a real one and means that any laboratory will do, while
    // -1 means there is no such technology.
    set_var_int(result, IsTech(tech) ? world::DefTechnologies[static_cast<size_t>(tech)].laboratory : -1);
}

void BuiltinTechNationAvailable(tvar& result, BuiltinArgs& args) {
    const int32_t tech = args.Int(0), nation = args.Int(1);
    set_var_bool(
        result,
        IsTech(tech) && IsNation(nation) &&
            world::DefTechnologies[static_cast<size_t>(tech)].availableToNation[static_cast<size_t>(nation - 1)]);
}

void BuiltinGetCustomRate(tvar& result, BuiltinArgs& args) {
    set_var_int(result, world::CustomRate(args.Int(0), args.Int(1), args.Int(2)));
}

struct ResearchRow {
    int32_t id;
    BuiltinHandler handler;
};

// The id is what SetBuiltinHandler files a handler under, so changing one ties the handler to
// another built-in. The rows are entered one by one, so their order does not matter, but an id
// should stand here once.
constexpr ResearchRow ResearchBuiltins[] = {
    {321, BuiltinGetTech},
    {322, BuiltinSetTech},
    {323, BuiltinGetRestrict},
    {324, BuiltinSetRestrict},
    {325, BuiltinResearched},
    {326, BuiltinGetTechProgress},
    {327, BuiltinSetTechProgress},
    {328, BuiltinGetWorkingProgress},
    {329, BuiltinSetWorkingProgress},
    {430, BuiltinCanBeResearched},
    {431, BuiltinPlaceWeaponTurret},
    {448, BuiltinCanBeConstructed},
    {449, BuiltinCostOfVehicle},
    {450, BuiltinCostOfBuilding},
    {451, BuiltinCostOfWeapon},
    {465, BuiltinImagineProperties},
    {475, BuiltinAvailableChassisList},
    {476, BuiltinAvailableEngineList},
    {477, BuiltinAvailableControlList},
    {478, BuiltinAvailableWeaponList},
    {479, BuiltinGetBuildingTechReq},
    {480, BuiltinGetTechTechsReq},
    {481, BuiltinGetTechLab},
    {482, BuiltinTechNationAvailable},
    {484, BuiltinGetCustomRate},
    {485, BuiltinGetActResearch},
    {486, BuiltinSetSpecResearch},
    {509, BuiltinConstructable},
};

}  // namespace

void InstallResearchBuiltins() {
    for (const ResearchRow& row : ResearchBuiltins) SetBuiltinHandler(row.id, row.handler);
}

}  // namespace zorl
