// The automatic target choice: a human hunts the enemies it sees, helps its friends by their need, builds, repairs,
// fetches material, crates and depots and, attacked, runs; a vehicle runs, carries cargo, attacks or, as a crane,
// builds and repairs. Every candidate paints its goals into one map with a value that ranks it, and the choice notes
// what the unit would take up where it stands.
#include "simulation/auto_target.h"

#include <algorithm>

#include "simulation/cargo_goals.h"
#include "simulation/firing_positions.h"
#include "simulation/goal_maps.h"
#include "simulation/target_choice.h"
#include "simulation/weapon_reach.h"
#include "world/activity_codes.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/map_grid.h"
#include "world/object_finders.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_options.h"
#include "world/side_relations.h"

namespace sim {
// The helpers keep to a namespace of their own: they are built together with the other painters.
namespace auto_target {
namespace {

using world::tbuilding;
using world::tclovek;
using world::tmapobject;
using world::tvehicle;

// Lies above every goal byte, so the first candidate painted for a human is noted even if the byte
// where it stands is still 255, no goal.
constexpr int32_t HumanStartValue = 1000;
// Equal to the no-goal byte: a vehicle notes a candidate only if a real goal, 254 or less, was
// painted where it stands.
constexpr int32_t VehicleStartValue = 255;
// Goal bytes hold 0..254 as approximate goals; a higher value stays the least wanted one instead of none.
constexpr int32_t HighestGoal = tpathsearch::NoGoal - 1;
// While attacked every task counts this many times its value.
constexpr int32_t AttackedFactor = 100;
// Used with `<`, while RetreatLives is used with `<=`, so both take effect at 500 lives.
constexpr int32_t CautiousLives = 501;
constexpr int32_t RetreatLives = 500;
constexpr uint8_t PacifistShotKind = 19;
constexpr int32_t PacifistAggressivity = 50;
constexpr int32_t CraneWeaponA = 13;
constexpr int32_t CraneWeaponB = 52;
constexpr int32_t NoAttackWeapon = 29;
constexpr int32_t FullLives = 1000;
constexpr int32_t NoNeed = 255;

int32_t Held(int32_t value) {
    // A rank of 300 becomes 254, still a goal but the least wanted; unheld, it would not fit the
    // goal byte.
    return std::min(value, HighestGoal);
}

int32_t TeamOf(const tmapobject& unit) {
    // -1 stands for no team, and SeenByTeam then answers that nothing is seen.
    return world::IsSideNumber(unit.side) ? world::SideTeam[unit.side] : -1;
}

bool SeenByTeam(const tmapobject& o, int32_t team) {
    return world::IsSideNumber(team) && o.seenBy[team] > 0;
}

bool InsideSomething(const tmapobject& o) {
    const tclovek* human = world::As<tclovek>(&o);
    return human != nullptr && human->container.get() != nullptr;
}

// What the scans look at: on the map, not the unit itself, no human inside a vehicle or building, not hiding.
bool Scannable(const tmapobject& o, const tmapobject& unit) {
    return o.placed && &o != &unit && !InsideSomething(o) && o.activity != world::actHide;
}

// These classes fall under the side's option that lets non-soldiers run.
bool IsNonSoldierClass(int32_t humanClass) {
    switch (humanClass) {
        case 2:
        case 3:
        case 4:
        case 12:
        case 16:
        case 17: return true;
        default: return false;
    }
}

// How much a friend needs care, lower first: none (255) at full lives or below 0.
int32_t NeedOf(const tmapobject& o) {
    if (o.lives >= o.maxLives || o.lives < 0) return NoNeed;
    // The limits are tested from the lightest wound down, so each return covers the range below
    // the one before. With a heal value of 0, a lightly hurt friend ranks 20 and a badly hurt one
    // 5, or 0 if it is a scientist.
    if (o.lives >= world::WoundedLives) return 20;
    if (o.lives >= world::UnfitLives) return 10;
    return world::HumanClassOf(&o) == world::HumanClass::Scientist ? 0 : 5;
}

AutoTasks Scaled(AutoTasks t, int32_t factor) {
    for (int32_t* v : {&t.attack, &t.build, &t.repairBuilding, &t.repairVehicle, &t.heal, &t.crate, &t.transport}) {
        // A negative value means that the task is switched off and has to stay negative; 0 stays
        // 0. With factor 100, 30 becomes 3000, which Held later lowers to 254.
        if (*v > 0) *v *= factor;
    }
    return t;
}

// The walk over the table of one human's choice.
struct HumanScan {
    tpathsearch& search;
    tclovek& u;
    AutoTasks tasks;
    bool attacked;
    bool cautious;
    int32_t team;

    // Works in two ways. A unit free to hunt gets firing positions painted around the enemy; a
    // cautious one that is not under attack just remembers the cheapest enemy it can hit from its
    // place, and ChooseHumanTarget decides whether to use it.
    void Enemy(tmapobject& o, int32_t d) {
        const int32_t v = tasks.attack;
        if (v < 0) return;
        // With this shot kind a human hunts only at exactly the one aggressivity value.
        if (u.shotKind == PacifistShotKind && u.aggressivity != PacifistAggressivity) return;
        if (!SeenByTeam(o, team) || d > AttackRadius) return;
        if (!cautious) {
            const int32_t c = AttackApproachCost(u, o);
            // A negative cost means that the enemy is no usable target.
            if (c < 0) return;
            ResetGoalsOnce(search, u);
            // A fifth of the approach cost is added to the task's value: with attack 30 and cost
            // 40 the positions are painted from 38.
            PaintFiringPositions(search, u, o.x, o.y, v + c / 5, &o);
            // Has to follow the painting, because it reads the goal byte the painting has just
            // left under the unit.
            NoteCandidate(search, u, 'A', &o);
        } else if (!attacked && CanFireAt(&u, &o)) {
            const int32_t c = AttackApproachCost(u, o);
            // Here the whole cost counts, not a fifth. The strict comparison keeps the earlier of
            // two equally cheap enemies.
            if (c >= 0 && v + c < AutoAttackCost) {
                AutoAttackCost = v + c;
                AutoAttackObject = &o;
            }
        }
    }

    void BuildingRing(tbuilding& b, int32_t value, char letter) {
        ResetGoalsOnce(search, u);
        PaintBuildingRing(search, b, Held(value));
        NoteCandidate(search, u, letter, &b);
    }

    void Around(tmapobject& o, int32_t value, char letter) {
        ResetGoalsOnce(search, u);
        PaintAroundObject(search, o, Held(value));
        NoteCandidate(search, u, letter, &o);
    }

    // Care and fetching material are decided separately, so one building can be painted for both.
    // Within care the first matching case wins.
    void Friend(tmapobject& o, int32_t d) {
        tbuilding* building = world::As<tbuilding>(&o);
        const int32_t w = NeedOf(o);
        // Tested before the need for repair, since a building site usually lacks lives too and
        // would otherwise be painted as a repair.
        if (building != nullptr && o.activity == world::actUnderConstruction) {
            if (tasks.build >= 0 && world::CanWorkOnBuilding(&u, &o) && d <= WorkRadius + 1)
                BuildingRing(*building, tasks.build, 'h');
        } else if (w != NoNeed) {
            if (world::IsLivingUnit(&o) && tasks.heal >= 0 && d <= WorkRadius) {
                Around(o, tasks.heal + w, 'l');
            } else if (world::IsMachineVehicle(&o) && tasks.repairVehicle >= 0 && d <= WorkRadius + 1) {
                Around(o, tasks.repairVehicle + w, 'r');
            } else if (building != nullptr && tasks.repairBuilding >= 0 && world::CanConstruct(&u, &o) &&
                       d <= WorkRadius + 2 && building->dismantle == 0) {
                BuildingRing(*building, tasks.repairBuilding + w, 'o');
            }
        } else if (building != nullptr && o.lives >= o.maxLives && tasks.repairBuilding >= 0 &&
                   world::CanConstruct(&u, &o) && world::NeedsRepairBy(&o, &u) && d <= WorkRadius) {
            // A building at full lives can still need work by NeedsRepairBy. The test on lives is
            // repeated because NeedOf also answers 255 for lives below 0.
            BuildingRing(*building, tasks.repairBuilding, 'o');
        }
        // The building that is already the unit's `transport` is left out, so it is not sent to
        // fetch from the place it is tied to.
        if (!attacked && tasks.transport >= 0 && building != nullptr && world::CanCarryCargo(&u) &&
            building->transport.get() != nullptr && u.transport.get() != &o && d <= WorkRadius &&
            world::BaseHasMaterial(&o)) {
            ResetGoalsOnce(search, u);
            PaintEntranceGoals(search, u, *building);
            NoteCandidate(search, u, '<', &o);
        }
    }

    void Run() {
        // Every choice wants its object within the attack radius (an enemy) or two hexes past the work radius (a
        // friend), so an object farther away is passed over before its sides are compared.
        const int32_t farthest = std::max(AttackRadius, WorkRadius + 2);
        for (tmapobject& o : world::TableObjects()) {
            if (!Scannable(o, u)) continue;
            const int32_t d = world::ObjectDistance(u, o);
            if (d > farthest) continue;
            // Objects that are neither enemies nor allies are passed over.
            if (world::IsEnemy(&u, &o)) {
                Enemy(o, d);
            } else if (world::IsAlliedTo(&u, &o)) {
                Friend(o, d);
            }
        }
    }
};

// Leaves WorkRadius and AttackRadius as they are, unlike ResetAutoChoice, because the scans that
// follow depend on them.
void StartChoice(int32_t value) {
    AutoChoiceLetter = ' ';
    AutoChoiceObject = nullptr;
    AutoChoiceValue = value;
    AutoAttackCost = HumanStartValue;
    AutoAttackObject = nullptr;
}

// Without an attacker no goal is painted, but the letter '{' is still chosen.
void Retreat(tpathsearch& search, tmapobject& unit, tmapobject* attacker) {
    ResetGoalsOnce(search, unit);
    if (attacker != nullptr) {
        if (world::IsNearOwnEmptyVehicle(&unit)) {
            // The unit gets into its vehicle instead; order execution sees to that.
            search.goalMarked = 0;
            search.goalX = 0;
            search.goalY = 0;
        } else {
            PaintRetreatGoal(search, unit, attacker, attacker->x, attacker->y);
        }
    }
    AutoChoiceLetter = '{';
    AutoChoiceObject = nullptr;
    // 0 is the lowest value a goal can have, so no later candidate could replace the retreat.
    AutoChoiceValue = 0;
    // Forgetting the attack makes the retreat happen once for it; the next choice treats the unit
    // as not attacked until it is hit again.
    unit.lastAttackerId = 0;
    unit.lastHitTick = 0;
}

bool IsCrane(const tvehicle& v) {
    return v.weapon == CraneWeaponA || v.weapon == CraneWeaponB;
}

bool UsesMaterialWithStock(const tmapobject& o) {
    return world::As<tbuilding>(&o) != nullptr && o.transport.get() != nullptr && world::BaseHasMaterial(&o);
}

void VehicleCargo(tpathsearch& search, tvehicle& u) {
    // Runs before the loop so that crates and depots are already in the map when the buildings
    // needing material are compared with them.
    PaintCargoGoals(search, u, nullptr, false, u.planFlag, world::Material::None, u.x, u.y);
    for (tmapobject& o : world::TableObjects()) {
        tbuilding* building = world::As<tbuilding>(&o);
        if (building == nullptr || !o.placed || !world::IsAlliedTo(&u, &o)) continue;
        // Passes over the building the vehicle is already tied to, those out of reach and those
        // whose base has no material to fetch.
        if (u.transport.get() == &o || world::ObjectDistance(u, o) > WorkRadius || !UsesMaterialWithStock(o)) continue;
        ResetGoalsOnce(search, u);
        if (u.unitSize == 3 || u.unitSize == 4) PaintVehicleEntranceGoals(search, u, *building);
        NoteCandidate(search, u, '<', &o);
    }
}

void VehicleAttack(tpathsearch& search, tvehicle& u) {
    // Leaves before the table walk, so an unarmed vehicle paints nothing and `goalMarked` stays 0.
    if (u.maxRange == 0 || NeverAttacksAutomatically(u.weapon)) return;
    const int32_t team = TeamOf(u);
    for (tmapobject& o : world::TableObjects()) {
        if (!Scannable(o, u) || world::ObjectDistance(u, o) > AttackRadius || !world::IsEnemy(&u, &o)) continue;
        if (!SeenByTeam(o, team)) continue;
        const int32_t c = AttackApproachCost(u, o);
        if (c < 0) continue;
        // A vehicle at 499 lives or less no longer drives after enemies; it takes those it can hit
        // from where it stands. Mastodons hunt on regardless.
        if (!world::IsMastodon(&u) && u.lives <= 499 && !CanFireAt(&u, &o)) continue;
        ResetGoalsOnce(search, u);
        PaintFiringPositions(search, u, o.x, o.y, c / 5, &o);
        const tmapobject* last = u.fireTargetId != 0 ? world::ObjectAt(u.fireTargetId) : nullptr;
        // Holds on to the previous target: once the choice has fallen on the object last fired at,
        // later enemies are still painted but cannot take its place.
        if (last == nullptr || last != AutoChoiceObject.get()) NoteCandidate(search, u, 'A', &o);
    }
}

void VehicleCrane(tpathsearch& search, tvehicle& u) {
    for (tmapobject& o : world::TableObjects()) {
        if (world::As<tbuilding>(&o) == nullptr || !o.placed || !world::IsAlliedTo(&u, &o)) continue;
        if (world::ObjectDistance(u, o) > WorkRadius + 2) continue;
        const tbuilding& building = static_cast<const tbuilding&>(o);
        char letter = ' ';
        if (o.activity == world::actUnderConstruction) {
            // A building site that the crane may not work on keeps the blank letter and is
            // skipped; it does not count as damaged instead.
            if (world::CanWorkOnBuilding(&u, &o)) letter = 'h';
        } else if (o.lives < FullLives && building.dismantle == 0 && world::CanConstruct(&u, &o)) {
            // Damage is measured against a fixed 1000 lives here, not against the building's
            // `maxLives`, and a building being dismantled is left alone.
            letter = 'o';
        }
        if (letter == ' ') continue;
        ResetGoalsOnce(search, u);
        // Every job is painted with base value 0, so building and repairing rank alike and the
        // order of the table settles a tie.
        PaintWorkPositions(search, u, &o, 0);
        NoteCandidate(search, u, letter, &o);
    }
}

}  // namespace
}  // namespace auto_target

using namespace auto_target;

// Lower values are wanted more, and a task that is not set keeps the default of AutoTasks. Class
// type 4 shows the effect: healing ranks at most 0 + 20 = 20, while an attack starts at 30, so a
// hurt friend in reach is painted with a better goal than an enemy.
AutoTasks ClassAutoTasks(int32_t classType) {
    AutoTasks t;
    switch (classType) {
        case 1:
            t.attack = 0;
            t.build = 30;
            break;
        case 2:
            t.repairBuilding = 0;
            t.build = 10;
            t.attack = 0;
            t.crate = 30;
            t.transport = 30;
            break;
        case 3:
            t.repairVehicle = 0;
            t.attack = 0;
            t.build = 30;
            break;
        case 4:
            t.heal = 0;
            t.attack = 30;
            t.build = 30;
            break;
        case 5: t.attack = 0; break;
        case 6:
            t.attack = 0;
            t.crate = 0;
            t.repairBuilding = 0;
            t.build = 10;
            t.transport = 30;
            break;
        default: break;
    }
    return t;
}

AutoTasks TasksUnderOrder(AutoTasks tasks, uint8_t letter) {
    // On these orders the unit does not stop for buildings or material, but attacking, healing and
    // vehicle repair stay open.
    if (letter == '^' || letter == 'a') {
        tasks.crate = -1;
        tasks.transport = -1;
        tasks.repairBuilding = -1;
        tasks.build = -1;
    } else if (letter == '/') {
        // Starts from a fresh set and copies one value, so under '/' vehicle repair is the one
        // task taken over from the class.
        AutoTasks only;
        only.repairVehicle = tasks.repairVehicle;
        return only;
    }
    return tasks;
}

void NoteCandidate(tpathsearch& search, const world::tclovek& human, char letter, world::tmapobject* target) {
    if (!tpathsearch::InTable(human.x, human.y)) return;
    const int32_t g = search.Goal(human.x, human.y);
    // A candidate must beat the value noted before. If its painting did not lower the byte under
    // the unit, the earlier candidate stays, and so it does on a tie.
    if (g >= AutoChoiceValue) return;
    AutoChoiceLetter = letter;
    AutoChoiceObject = target;
    AutoChoiceValue = g;
}

void NoteCandidate(tpathsearch& search, const world::tvehicle& vehicle, char letter, world::tmapobject* target) {
    if (!tpathsearch::InTable(vehicle.x, vehicle.y)) return;
    // Vehicle goals depend on the direction too, so a vehicle on the right hex but facing another
    // way may not count as being at its goal.
    const int32_t g = search.Goal(vehicle.x, vehicle.y, vehicle.dir % 6);
    if (g >= AutoChoiceValue) return;
    AutoChoiceLetter = letter;
    AutoChoiceObject = target;
    AutoChoiceValue = g;
}

void NoteCandidate(tpathsearch& search, const world::tmapobject& unit, char letter, world::tmapobject* target) {
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&unit)) {
        NoteCandidate(search, *vehicle, letter, target);
    } else if (const world::tclovek* human = world::As<world::tclovek>(&unit)) {
        NoteCandidate(search, *human, letter, target);
    }
}

void ResetGoalsOnce(tpathsearch& search, const world::tmapobject& unit) {
    // The map is cleared at the first painting and not before. This saves the work when there is
    // no candidate, and `goalMarked` still at 0 afterwards tells ChooseHumanTarget that nothing
    // was painted.
    if (search.goalMarked != 0) return;
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&unit)) {
        // These two movement types need the two-mode reset, since their search covers more than
        // that of other vehicles.
        if (vehicle->movementType == 5 || vehicle->movementType == 6) {
            ResetTwoModeSearch(search);
        } else {
            ResetVehicleSearch(search);
        }
    } else {
        ResetWalkerSearch(search);
    }
    search.goalMarked = 1;
}

bool NeverAttacksAutomatically(int32_t weapon) {
    return world::IsNonCombatWeapon(weapon) || weapon == NoAttackWeapon;
}

void ChooseHumanTarget(tpathsearch& search, world::tclovek& human) {
    const world::OrderNode* head = human.orders;
    // Without an order the letter is a blank, which leaves the class's tasks as they are.
    const uint8_t letter = head != nullptr ? head->letter : ' ';
    AutoTasks tasks = TasksUnderOrder(ClassAutoTasks(world::HumanClassType(&human)), letter);
    // Must be cleared before the scan, or ResetGoalsOnce would paint over the map of an earlier
    // search.
    search.goalMarked = 0;
    StartChoice(HumanStartValue);

    const int32_t side = human.side;
    const bool sideKnown = world::IsSideNumber(side);
    const bool nonSoldier = IsNonSoldierClass(human.humanClass);
    const bool nonSoldierRetreat = sideKnown && nonSoldier && world::SideNonSoldierRetreat[side] != 0;
    const bool retreatOption = (sideKnown && world::SideWoundedRetreat[side] != 0) || nonSoldierRetreat;
    world::tmapobject* attacker = world::ObjectAt(human.lastAttackerId);
    // A hit from the unit's own side does not count as an attack, nor does any hit while the
    // side's options do not let this unit run.
    const bool attacked = retreatOption && attacker != nullptr && attacker->side != human.side;
    // Caution applies to the player's units, or to everyone in a multiplayer game; computer sides
    // in a single game hunt on when wounded.
    const bool cautious = (human.lives < CautiousLives || nonSoldierRetreat) &&
                          (world::MultiplayerGame || human.side == world::PlayerSide);

    // A unit both attacked and cautious looks for no task at all. Nothing is then painted, which
    // leads to the retreat at the end.
    if (!(attacked && cautious)) {
        if (attacked) tasks = Scaled(tasks, AttackedFactor);
        HumanScan{search, human, tasks, attacked, cautious, TeamOf(human)}.Run();
    }
    // Comes after the scan, so a crate or depot has to beat the tasks already noted.
    if (!attacked && tasks.crate >= 0 && human.side != 0 && world::CanCarryCargo(&human)) {
        if (!world::IsCarrying(&human, true)) {
            ChooseCrate(search, human, nullptr, tasks.crate, human.planFlag, world::Material::None, human.x, human.y);
        } else if (world::IsCarrying(&human, false)) {
            ChooseDepot(search, human, nullptr);
        }
    }
    const bool nothingPainted = search.goalMarked == 0;
    // Both values start at 1000, so without a target at hand this stays false. With a target
    // costing 12 and a task noted at 20, the unit fires from its place. A scientist does so only
    // if it has nothing else to do.
    if (!attacked && AutoAttackCost < AutoChoiceValue &&
        (human.humanClass != world::HumanClass::Scientist || nothingPainted)) {
        search.immediateTarget = 1;
        AutoChoiceObject = AutoAttackObject;
        AutoChoiceLetter = 'A';
    }
    // Comes last because it overwrites the choice. An attacked unit with more than 500 lives and
    // some task in reach carries on with that task.
    if (attacked && (human.lives <= RetreatLives || nothingPainted)) Retreat(search, human, attacker);
}

// The lazy reset tells the vehicles that change between wheels and tracks by their movement type.
void ChooseVehicleTarget(tpathsearch& search, world::tvehicle& vehicle, bool /*twoMode*/) {
    StartChoice(VehicleStartValue);
    search.goalMarked = 0;
    const world::OrderNode* head = vehicle.orders;
    const uint8_t letter = head != nullptr ? head->letter : ' ';
    const bool hunting = letter == '^' || letter == 'a';
    // Retreat comes before all other goals, and no target is looked for in the same choice.
    if (world::VehicleRetreatsWhenDamaged(&vehicle)) {
        Retreat(search, vehicle, world::ObjectAt(vehicle.lastAttackerId));
        return;
    }
    // A hunting order takes precedence over the vehicle's trade: carriers and cranes then go to
    // VehicleAttack, which turns away those without a fighting weapon.
    if (world::CanCarryCargo(&vehicle) && !hunting) {
        VehicleCargo(search, vehicle);
    } else if (!IsCrane(vehicle) || hunting) {
        VehicleAttack(search, vehicle);
    } else {
        VehicleCrane(search, vehicle);
    }
}

}  // namespace sim
