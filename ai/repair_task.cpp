/*
 * Matches a repair task's workers, people and cranes, with hurt humans, damaged or unmanned
 * vehicles and buildings, and gives the orders. McRepairTick starts a run every few ticks:
 * RunRepair sorts the workers, collects targets with a demand each, has McRepairShareWorkers split
 * the workforce among the three kinds, orders workers to targets by falling demand, and last moves
 * the patients. The stages share one Run, and their order matters, since ClassifyWorkers sets the
 * side by which demands are measured. Taking a unit can end the task through an event's handler,
 * so Run::Live is asked after each take. The remaining functions save, load and release the state.
 */
#include "ai/repair_task.h"

#include <algorithm>
#include <limits>

#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "world/activity_codes.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/side_relations.h"

namespace ai {

namespace kw = flow::kw;

// The helpers stay in a namespace of their own: unity batches join this file with other kinds' files.
namespace repair_detail {
namespace {

// Every working array of a run holds at most this many objects; the ordered target list at most the second.
constexpr size_t RunArrayCapacity = 200;
constexpr size_t RunTargetCapacity = 300;
// Upper bound on the worker counts that go into the sharing, applied before a depot, factory or
// laboratory raises a role's count to the count of people.
constexpr int32_t CounterCap = 200;
constexpr int32_t OrderPasses = 4;

// A hit at tick 1000 counts as recent up to tick 1174 and no longer at 1175.
constexpr int32_t RecentHitTicks = 175;
constexpr int32_t FriendHitReach = 10;
constexpr int32_t EnemyReach = 15;
// Bits of the safety setting, so they combine: 5 refuses a target that was hit recently or has a
// fighting enemy within 15 hexes, but pays no heed to friends that were hit nearby.
constexpr uint8_t SafetyHit = 1;
constexpr uint8_t SafetyFriendHit = 2;
constexpr uint8_t SafetyEnemy = 4;

// The loads, demand per worker, below which the sharing stops adding workers. All three must be
// met at once, and a load equal to its limit is still too high.
constexpr int32_t HumanLoadLimit = 200;
constexpr int32_t VehicleLoadLimit = 300;
constexpr int32_t BuildingLoadLimit = 400;

constexpr uint8_t CraneWeapon = 13;
constexpr uint8_t HeavyCraneWeapon = 52;
constexpr int32_t EngineerClass = 2;
constexpr int32_t MechanicClass = 3;
constexpr int32_t ScientistClass = 4;
constexpr int32_t EngineeringSkill = 2;
constexpr int32_t MechanicalSkill = 3;
constexpr int32_t ScientificSkill = 4;

// Reaches (hexes) within which a worker counts as at its target.
constexpr int32_t ScientistNear = 2;
// The near reaches raise a score from 1500 to 2000 for people and from 3000 to 3700 for cranes.
// TendReach and RepairReach below play no part in scoring: they decide whether the order goes
// straight to the target or into the care area.
constexpr int32_t MechanicNear = 3;
constexpr int32_t EngineerNear = 4;
constexpr int32_t CraneNear = 5;
constexpr int32_t TendReach = 5;
constexpr int32_t RepairReach = 9;

// The kind is checked before the cast, because a slot's state pointer is of the common base type
// and another kind's state would be misread. The result can still be null for a repair slot whose
// state has not been made yet.
McRepairState* RepairStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Repair) return nullptr;
    return static_cast<McRepairState*>(s.state.get());
}

// Reads the attitude of the first side towards the second. Both numbers are checked first because
// they index the table directly.
bool FriendOfSide(int32_t side, int32_t other) {
    return world::IsSideNumber(side) && world::IsSideNumber(other) &&
           world::SideAttitudes[side][other] == world::Attitude::Friend;
}

// An area option is set when it is not negative.
bool InArea(const world::tmapobject& object, int16_t area) {
    if (area < 0) return false;
    zorl::McPlace place;
    place.kind = zorl::McPlace::Kind::Area;
    place.area = area;
    return McPlaceContains(object, place);
}

bool RecentlyHit(const world::tmapobject& object) {
    // Widened to 64 bits before subtracting, so that an extreme value of lastHitTick cannot
    // overflow.
    return int64_t{world::CurrentTick} - object.lastHitTick < RecentHitTicks;
}

bool IsCrane(const world::tvehicle& vehicle) {
    return vehicle.weapon == CraneWeapon || vehicle.weapon == HeavyCraneWeapon;
}

// A wreck: burnt out to nothing.
bool OutOfAction(const world::tvehicle& vehicle) {
    // Either sign is enough: lives used up, or a negative dying value while lives remain.
    return vehicle.lives <= 0 || vehicle.dying < 0;
}

// A range test, so it holds as long as the laboratory kinds stay next to each other in the
// numbering, from Lab to LabFull.
bool IsLaboratoryKind(int32_t kind) {
    return kind >= world::BuildingKind::Lab && kind <= world::BuildingKind::LabFull;
}

bool IsVehicleWorksKind(int32_t kind) {
    return kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory;
}

// The hex an object counts at: a human inside a vehicle or building at its container's.
world::HexPos HexOf(const world::tmapobject& object) {
    // A human with a container is measured from the container's hex, so distances for people
    // riding or housed do not depend on their own stored position.
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) {
        if (const world::tmapobject* container = human->container.get()) return {container->x, container->y};
    }
    return {object.x, object.y};
}

int32_t Distance(const world::tmapobject& a, const world::tmapobject& b) {
    const world::HexPos p = HexOf(a);
    const world::HexPos q = HexOf(b);
    return world::HexDistance(p.x, p.y, q.x, q.y);
}

// The worker's current order is one that takes it to the target.
bool IsApproachLetter(uint8_t letter) {
    // E, M, e, l, o and r are letters this file gives to workers itself. A new approach letter
    // given by the order functions has to be added here, or workers already on their way would be
    // scored as far from their target.
    switch (letter) {
        case 'E':
        case 'M':
        case 'e':
        case 'h':
        case 'l':
        case 'o':
        case 'r': return true;
        default: return false;
    }
}

// Looks at the first order of the queue only; a target named further back does not count as headed
// for.
bool HeadsTo(const world::tmapobject& worker, const world::tmapobject& target) {
    const world::OrderNode* order = worker.orders;
    return order != nullptr && IsApproachLetter(order->letter) && order->target.get() == &target;
}

// Into the area: a move into it, or an approach of a target that stands in it.
bool HeadsToArea(const world::tmapobject& worker, int16_t area) {
    const world::OrderNode* order = worker.orders;
    if (order == nullptr || area < 0 || !IsApproachLetter(order->letter)) return false;
    // Recognises the order OrderWriter::MoveIntoArea writes: letter M, the area in param2 and no
    // hex. If that function began to fill in x and y, workers walking to the area would lose their
    // bonus here.
    if (order->letter == 'M' && order->x == 0 && order->y == 0 && order->param2 == area) return true;
    const world::tmapobject* target = order->target.get();
    return target != nullptr && InArea(*target, area);
}

// The worker is inside a building of the kinds, or its current order takes it to one.
template <class Kinds>
bool InOrHeadingToKind(const world::tclovek& worker, Kinds kinds) {
    if (const world::tmapobject* container = worker.container.get()) {
        // A vehicle as container does not count, so a worker riding in one is judged by its
        // current order instead.
        if (world::As<world::tbuilding>(container) != nullptr && kinds(world::ObjectBuildingKind(container)))
            return true;
    }
    const world::OrderNode* order = worker.orders;
    if (order == nullptr || !IsApproachLetter(order->letter)) return false;
    const world::tmapobject* target = order->target.get();
    return world::As<world::tbuilding>(target) != nullptr && kinds(world::ObjectBuildingKind(target));
}

// Keeps a usable worker eligible however much its own wounds cost it, since Best passes over
// scores of 0. The score functions return a plain 0 for a worker that cannot serve at all.
int32_t AtLeastOne(int32_t score) {
    return std::max(score, 1);
}

// The run's working values --------------------------------------------------------------------------------------

using HumanRef = world::Ref<world::tclovek>;
using VehicleRef = world::Ref<world::tvehicle>;
using BuildingRef = world::Ref<world::tbuilding>;

// Compares identities. The object must not be null, as it would then match a reference that gives
// null.
template <class R>
bool Holds(const std::vector<R>& array, const world::tmapobject* object) {
    return std::any_of(array.begin(), array.end(), [object](const R& r) { return r.get() == object; });
}

// False both for a full array and for an object already in it, so a caller that counts on true
// counts a number listed twice once.
template <class R, class T>
bool AddOnce(std::vector<R>& array, T* object) {
    if (array.size() >= RunArrayCapacity || Holds(array, object)) return false;
    array.emplace_back(object);
    return true;
}

enum class TargetKind : uint8_t { Human, Vehicle, Building };

// One object in need of care. The reference is held instead of a pointer because the object may
// vanish while orders are being given.
struct Target {
    world::ObjectRef object;
    TargetKind kind = TargetKind::Human;
    int32_t demand = 0;  // before the multiplying
};

// The working values of one run, made on RunRepair's stack and gone with it. The state pointer is
// borrowed from the task slot and holds only until the next call that can raise an event; Live
// renews it.
struct Run {
    int32_t slot = 0;
    int32_t handle = 0;
    McRepairState* state = nullptr;

    std::vector<HumanRef> people;
    std::vector<VehicleRef> cranes;
    std::vector<BuildingRef> depots;
    std::vector<BuildingRef> factories;
    std::vector<BuildingRef> labs;
    int32_t peopleCount = 0;
    int32_t engineers = 0;
    int32_t mechanics = 0;
    int32_t scientists = 0;
    int32_t craneCount = 0;

    std::vector<Target> humans;
    std::vector<Target> vehicles;
    std::vector<Target> buildings;
    int32_t humanSum = 0;
    int32_t vehicleSum = 0;
    int32_t buildingSum = 0;
    std::vector<world::ObjectRef> area;  // the targets found through the area options
    std::vector<Target> list;            // the targets by falling demand

    // What the sharing left to hand out.
    int32_t healersLeft = 0;
    int32_t mechanicsLeft = 0;
    int32_t engineersLeft = 0;
    int32_t cranesLeft = 0;
    int32_t peopleLeft = 0;

    // Whether the task still runs: an event's handler may have ended it.
    bool Live() {
        // The handle is compared as well as the kind, because the slot may meanwhile belong to a
        // newer repair task. On true the state pointer is read afresh; on false it is left stale,
        // so the caller has to leave the run without touching it.
        const McTaskSlot& s = McSlotAt(slot);
        if (s.handle != handle || s.kind != McKind::Repair || s.state == nullptr) return false;
        state = static_cast<McRepairState*>(s.state.get());
        return true;
    }
    const zorl::McRepairSettings& Settings() const { return state->settings; }
};

// A building of the task's joins the array of its kind, when it stands.
void JoinBuildingArrays(Run& run, world::tbuilding& building) {
    // These arrays are places where a worker can change its class. A building at or below
    // UnfitLives or still being built is no such place, though it can well be a target.
    if (building.lives <= world::UnfitLives || world::IsUnderConstruction(&building)) return;
    const int32_t kind = world::ObjectBuildingKind(&building);
    if (kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse) {
        AddOnce(run.depots, &building);
    } else if (IsVehicleWorksKind(kind)) {
        AddOnce(run.factories, &building);
    } else if (IsLaboratoryKind(kind)) {
        AddOnce(run.labs, &building);
    }
}

// Step 1: the workers the task may take and that are ready, by what they can do. False when there are neither
// people nor cranes.
bool ClassifyWorkers(Run& run) {
    // A copy, so the loop does not depend on the state's list staying unchanged.
    const McIntList workers = run.state->workers;
    for (const int32_t number : workers) {
        world::tmapobject* object = McObjectOfUnit(number);
        if (object == nullptr || !McCanTake(run.slot, *object) || !world::IsReadyForDuty(object)) continue;
        if (world::tvehicle* vehicle = world::As<world::tvehicle>(object)) {
            if (IsCrane(*vehicle)) AddOnce(run.cranes, vehicle);
        } else if (world::tbuilding* building = world::As<world::tbuilding>(object)) {
            // Buildings in the worker list do no work themselves; they only offer a class change,
            // and they do not make the run go on when there are no people or cranes.
            JoinBuildingArrays(run, *building);
        } else if (world::tclovek* human = world::As<world::tclovek>(object)) {
            const int32_t type = world::ClassTypeOfClass(human->humanClass);
            // Classes outside types 1 to 4 cannot be used as workers. The counts below are reached
            // only when the human was really added, so duplicates and people beyond the 200th
            // leave them unchanged.
            if (type < 1 || type > 4 || !AddOnce(run.people, human)) continue;
            run.engineers += human->humanClass == EngineerClass;
            run.mechanics += human->humanClass == MechanicClass;
            run.scientists += human->humanClass == ScientistClass;
            // The task's side follows its people: the last one accepted decides. With cranes alone
            // it keeps the value of an earlier run, and the friend and enemy tests of later stages
            // use it.
            run.state->side = human->side;
        }
    }
    run.peopleCount = static_cast<int32_t>(run.people.size());
    run.craneCount = static_cast<int32_t>(run.cranes.size());
    return run.peopleCount > 0 || run.craneCount > 0;
}

// A target joins its kind's array when it needs care and may be approached; true when it did.
bool AddTarget(Run& run, world::tmapobject& object) {
    // Picks the array and sum by kind, turns away duplicates and a full array, then asks for the
    // demand and last for safety, since that check may walk the whole object table. The sum has to
    // grow with the array, because the sharing works from the sums and not from the entries.
    std::vector<Target>* array = nullptr;
    int32_t* sum = nullptr;
    TargetKind kind = TargetKind::Human;
    switch (world::AllocatedKind(object)) {
        case world::ObjectKind::Human:
            array = &run.humans;
            sum = &run.humanSum;
            break;
        case world::ObjectKind::Vehicle:
            array = &run.vehicles;
            sum = &run.vehicleSum;
            kind = TargetKind::Vehicle;
            break;
        case world::ObjectKind::Building:
            array = &run.buildings;
            sum = &run.buildingSum;
            kind = TargetKind::Building;
            break;
        default: return false;
    }
    if (array->size() >= RunArrayCapacity) return false;
    if (std::any_of(array->begin(), array->end(), [&object](const Target& t) { return t.object.get() == &object; }))
        return false;
    const int32_t demand = McRepairDemand(*run.state, object);
    if (demand <= 0 || !McRepairSafeToApproach(*run.state, object)) return false;
    array->push_back({world::ObjectRef(&object), kind, demand});
    *sum += demand;
    return true;
}

// A patient or a second target: the area-only rule, the limits for patients, no mastodon or wreck.
void ConsiderListed(Run& run, world::tmapobject& object, bool patient) {
    const zorl::McRepairSettings& s = run.Settings();
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) {
        // With the area-only rule and no area set there is nowhere to care for humans, so they are
        // left out altogether; vehicles follow the same rule with their own area.
        if (s.areaOnly && s.humanArea < 0) return;
        if (patient && human->lives > s.humanLimit) return;
    } else if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&object)) {
        if (s.areaOnly && s.vehicleArea < 0) return;
        // The limits bind patients only. A second target with more lives still goes on, and is
        // turned away later only if its demand is 0 or it is not safe to approach.
        if (patient && vehicle->lives > s.vehicleLimit) return;
        if (world::IsMastodon(vehicle) || OutOfAction(*vehicle)) return;
        if (!patient) {
            const world::tclovek* driver = vehicle->driver.get();
            // A second target already driven by one of the task's own workers needs nobody sent to
            // it.
            if (driver != nullptr && IntListContains(driver->id, run.state->workers)) return;
        }
    } else if (world::tbuilding* building = world::As<world::tbuilding>(&object)) {
        // Done before the limit test, so an undamaged depot, factory or laboratory named as a
        // patient still serves for class changes even though it is no target.
        JoinBuildingArrays(run, *building);
        if (patient && building->lives > s.buildingLimit) return;
    } else {
        return;
    }
    AddTarget(run, object);
}

// Step 2: the patients, the second targets and what the area options find in the world.
void CollectTargets(Run& run) {
    const McIntList patients = run.state->patients;
    for (const int32_t number : patients) {
        world::tmapobject* object = McObjectOfUnit(number);
        // Patients must be free for the task to take, while the second targets below skip that
        // test, as they may belong to another side.
        if (object != nullptr && McCanTake(run.slot, *object)) ConsiderListed(run, *object, true);
    }
    const McIntList second = run.state->secondTargets;
    for (const int32_t number : second) {
        if (world::tmapobject* object = McObjectOfUnit(number)) ConsiderListed(run, *object, false);
    }
    const zorl::McRepairSettings& s = run.Settings();
    const int32_t side = run.state->side;
    const int32_t last = world::ObjectCount();
    for (int32_t n = 1; n <= last; ++n) {
        world::tmapobject* object = world::ObjectAt(n);
        if (object == nullptr || !object->placed) continue;
        // Listed objects have been judged above by their own rules; skipping them here keeps a
        // rejected one from coming back in through an area.
        if (IntListContains(n, patients) || IntListContains(n, second)) continue;
        bool found = false;
        if (const world::tvehicle* vehicle = world::As<world::tvehicle>(object)) {
            if (world::IsMastodon(vehicle)) continue;
            if (vehicle->side == side) {
                // Vehicles of the own side must be unfit but not wrecked to be fetched through
                // this area; lighter damage is left alone.
                found = InArea(*vehicle, s.repairVehicleArea) && McCanTake(run.slot, *vehicle) &&
                        vehicle->lives <= world::UnfitLives && !OutOfAction(*vehicle);
            } else {
                // Any vehicle of another side in the capture area goes on to AddTarget, where the
                // demand sorts it: an unmanned one of a side that is no friend counts 500, a
                // manned one 0 and is dropped.
                found = InArea(*vehicle, s.captureVehicleArea);
            }
        } else if (const world::tbuilding* building = world::As<world::tbuilding>(object)) {
            found = building->side == side && InArea(*building, s.repairBuildingArea) &&
                    McCanTake(run.slot, *building) && building->lives <= s.buildingLimit;
        }
        // AddTarget stands before the size test, so once the area array is full an object still
        // becomes a target, but TakeAndMovePatients no longer treats it as found through an area.
        if (found && AddTarget(run, *object) && run.area.size() < RunArrayCapacity) run.area.emplace_back(object);
    }
}

// The targets by falling demand, equal demands in the order found; at most 300.
void OrderTargets(Run& run) {
    for (const std::vector<Target>* array : {&run.humans, &run.vehicles, &run.buildings}) {
        for (const Target& t : *array) {
            if (run.list.size() >= RunTargetCapacity) return;
            // Inserts before the first entry of smaller demand, which keeps equals in order: 500,
            // 800 and another 500 give 800, first 500, second 500. At 300 entries collecting
            // stops, with humans entered first, then vehicles, then buildings.
            const auto at = std::find_if(run.list.begin(), run.list.end(),
                                         [&t](const Target& entry) { return entry.demand < t.demand; });
            run.list.insert(at, t);
        }
    }
}

// Scores --------------------------------------------------------------------------------------------------------

// A worker of another class is worth the trip only where there is a building to change its class in.
int32_t HumanScore(const Run& run, const world::tclovek& worker, const world::tmapobject& target) {
    const zorl::McRepairSettings& s = run.Settings();
    const int32_t skill = 100 * worker.skillLevel[ScientificSkill];
    // Half the worker's own need for care is added when the work is done in the care area, where
    // it can be treated too, and taken off otherwise. With skill 5, own demand 400 and a far
    // target, a scientist scores 2000, so 2200 towards the area and 1800 in the field.
    const int32_t ownHalf = McRepairHumanDemand(*run.state, worker) / 2;
    // Only an operational patient can walk to the area itself; for one that cannot, the distance
    // to the patient counts instead.
    const bool toArea = s.humanArea >= 0 && world::IsOperational(&target);
    int32_t score = 0;
    if (worker.humanClass == ScientistClass) {
        if (toArea) {
            score = skill + (InArea(worker, s.humanArea) || HeadsToArea(worker, s.humanArea) ? 2000 : 1500);
        } else {
            const bool far = Distance(worker, target) > ScientistNear && !HeadsTo(worker, target);
            score = skill + (far ? 1500 : 2000);
        }
    } else {
        if (run.labs.empty()) return 0;
        // The small base keeps class changers behind real scientists of like skill: one of skill 4
        // already in a laboratory gets 701, an unskilled scientist far away 1500. The 300 extra
        // for being on the way makes later runs choose the same worker again.
        score = skill + (InOrHeadingToKind(worker, IsLaboratoryKind) ? 301 : 1);
    }
    return toArea ? score + ownHalf : AtLeastOne(score - ownHalf);
}

int32_t VehicleScore(const Run& run, const world::tclovek& worker, const world::tmapobject& target) {
    const zorl::McRepairSettings& s = run.Settings();
    const int32_t skill = 100 * worker.skillLevel[MechanicalSkill];
    // Here the worker's own demand always counts against it, halved when the work is in the area.
    // Skill 2, own demand 300 and a far target give 1700, so 1550 with the area and 1400 without.
    const int32_t own = McRepairHumanDemand(*run.state, worker);
    const bool toArea = s.vehicleArea >= 0 && world::IsOperational(&target);
    int32_t score = 0;
    if (worker.humanClass == MechanicClass) {
        if (toArea) {
            score = skill + (InArea(worker, s.vehicleArea) || HeadsToArea(worker, s.vehicleArea) ? 2000 : 1500);
        } else {
            const bool far = Distance(worker, target) > MechanicNear && !HeadsTo(worker, target);
            score = skill + (far ? 1500 : 2000);
        }
    } else {
        if (run.factories.empty()) return 0;
        score = skill + (InOrHeadingToKind(worker, IsVehicleWorksKind) ? 301 : 1);
    }
    return AtLeastOne(score - (toArea ? own / 2 : own));
}

int32_t CraneScore(const Run& run, const world::tvehicle& crane, const world::tmapobject& target) {
    const bool near = Distance(crane, target) <= CraneNear || HeadsTo(crane, target);
    // Distance matters more than moderate damage: a near crane with a demand of 600 scores 3400
    // and beats an undamaged far one at 3000.
    return AtLeastOne((near ? 3700 : 3000) - McRepairVehicleDemand(*run.state, crane) / 2);
}

int32_t BuilderScore(const Run& run, const world::tclovek& worker, const world::tmapobject& target) {
    // Works like the other two scores but has no area rule, since a building cannot be brought
    // anywhere; half the worker's own demand is always taken off.
    const int32_t skill = 100 * worker.skillLevel[EngineeringSkill];
    int32_t score = 0;
    if (worker.humanClass == EngineerClass) {
        const bool far = Distance(worker, target) > EngineerNear && !HeadsTo(worker, target);
        score = skill + (far ? 1500 : 2000);
    } else {
        if (run.depots.empty()) return 0;
        const auto depotKind = [](int32_t kind) {
            return kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse ||
                   kind == world::BuildingKind::Fort;
        };
        score = skill + (InOrHeadingToKind(worker, depotKind) ? 301 : 1);
    }
    return AtLeastOne(score - McRepairHumanDemand(*run.state, worker) / 2);
}

// The best of the array by the score above 0, the first among equals; its place, or -1.
template <class R, class Score>
int32_t Best(const std::vector<R>& array, Score score) {
    // Starting from 0 with a strict comparison does two things: a score of 0 is never chosen, and
    // the first of several equals wins, which keeps the choice repeatable.
    int32_t best = -1;
    int32_t bestScore = 0;
    for (size_t k = 0; k < array.size(); ++k) {
        const auto* worker = array[k].get();
        if (worker == nullptr) continue;
        const int32_t value = score(*worker);
        if (value > bestScore) {
            best = static_cast<int32_t>(k);
            bestScore = value;
        }
    }
    return best;
}

// Orders --------------------------------------------------------------------------------------------------------

// The worker's orders of one assignment: the first replaces its orders, the later ones follow it.
class OrderWriter {
public:
    // Make one writer per assignment and keep it for the whole chain of orders: a second writer
    // for the same worker would replace what the first one wrote.
    explicit OrderWriter(world::tmapobject& worker) : worker_(worker) {}
    world::OrderNode& Next() {
        world::OrderNode* node = first_ ? world::SetOrder(worker_, false) : world::AddOrder(worker_, false);
        first_ = false;
        return *node;
    }
    // The hex is the target's position at the time of the order; the reference goes along with it.
    void Target(uint8_t letter, world::tmapobject& target) {
        world::OrderNode& node = Next();
        node.letter = letter;
        node.target = world::ObjectRef(&target);
        node.x = target.x;
        node.y = target.y;
    }
    // A move with the target into the area (no hex).
    void MoveIntoArea(world::tmapobject* target, int16_t area) {
        // The hex is deliberately not written, as HeadsToArea tells such a move by its empty hex.
        // The target may be null, which is how patients are sent.
        world::OrderNode& node = Next();
        node.letter = 'M';
        node.target = world::ObjectRef(target);
        node.param2 = area;
    }

private:
    world::tmapobject& worker_;
    bool first_ = true;
};

// The worker walks to the nearest building of the array and changes its class there: out of a building of another
// array first, its vehicle emptied when it sits in one.
void GoForClass(world::tclovek& worker, const std::vector<BuildingRef>& array, int32_t humanClass) {
    // Read before the first order is written, since that replaces the orders it is taken from.
    const world::tmapobject* aimed = worker.orders != nullptr ? worker.orders->target.get() : nullptr;
    const world::HexPos from = HexOf(worker);
    world::tbuilding* nearest = nullptr;
    int32_t nearestDistance = std::numeric_limits<int32_t>::max();
    for (const BuildingRef& ref : array) {
        world::tbuilding* building = ref.get();
        if (building == nullptr) continue;
        // The building the worker already heads for counts as distance 0, so a worker halfway
        // between two depots does not turn round in a later run when the other becomes nearer.
        const int32_t d = building == aimed ? 0 : world::HexDistance(from.x, from.y, building->x, building->y);
        if (d < nearestDistance) {
            nearest = building;
            nearestDistance = d;
        }
    }
    OrderWriter orders(worker);
    world::tmapobject* container = worker.container.get();
    // Being inside a suitable building is enough, even if it is not the nearest: no leaving and no
    // entering, just the class change.
    const bool inArray = container != nullptr && Holds(array, container);
    if (world::As<world::tbuilding>(container) != nullptr && !inArray) {
        // A scientist inside a laboratory who is to become an engineer gets three orders: u, then
        // e with the nearest depot, then the change with class 2.
        orders.Next().letter = 'u';
    } else if (world::tvehicle* vehicle = world::As<world::tvehicle>(container)) {
        // Both queues are emptied before the vehicle gets its own U order, so that neither the
        // driver nor the vehicle carries on with earlier work.
        world::ClearOrders(vehicle);
        world::ClearOrders(&worker);
        world::SetOrder(*vehicle, false)->letter = 'U';
    }
    if (!inArray && nearest != nullptr) orders.Target('e', *nearest);
    // Comes last in the chain, after the order to enter, because the change takes place in the
    // building. The wanted class travels in param1.
    world::OrderNode& change = orders.Next();
    change.letter = '!';
    change.param1 = humanClass;
}

void OrderForHuman(Run& run, world::tclovek& worker, world::tmapobject& target) {
    if (worker.humanClass != ScientistClass) {
        // This assignment ends with the class change. No order for the patient is queued behind
        // it, so the care itself is left to a later run that finds the worker a scientist.
        GoForClass(worker, run.labs, ScientistClass);
        return;
    }
    const int16_t area = run.Settings().humanArea;
    OrderWriter orders(worker);
    // Beyond 5 hexes an operational patient is met in the area, where TakeAndMovePatients sends it
    // as well. Within 5 hexes, without an area or with a helpless patient, the worker goes
    // straight to it.
    if (Distance(worker, target) > TendReach && area >= 0 && world::IsOperational(&target)) {
        orders.MoveIntoArea(&target, area);
    } else {
        orders.Target('l', target);
    }
}

void OrderForVehicle(Run& run, world::tclovek& worker, world::tmapobject& target) {
    if (worker.humanClass != MechanicClass) {
        GoForClass(worker, run.factories, MechanicClass);
        return;
    }
    const int16_t area = run.Settings().vehicleArea;
    OrderWriter orders(worker);
    // An operational vehicle comes to the area by itself, so a mechanic within 9 hexes repairs it
    // at once and one further off goes to the area. A helpless one is handled below.
    if (area >= 0 && world::IsOperational(&target)) {
        if (Distance(worker, target) <= RepairReach) {
            orders.Target('r', target);
        } else {
            orders.MoveIntoArea(&target, area);
        }
        return;
    }
    // A second target that stands outside the area and is ready for duty gets an E order instead
    // of a repair order. Without an area this is false and the mechanic repairs on the spot.
    const bool drive = area >= 0 && !InArea(target, area) && world::IsReadyForDuty(&target) &&
                       IntListContains(target.id, run.state->secondTargets);
    orders.Target(drive ? 'E' : 'r', target);
}

// Giving the orders: one worker per remaining target and pass. False when the task has ended.
bool AssignWorker(Run& run, size_t& at) {
    // A copy, because erasing from the list below would leave a reference to the entry dangling.
    const Target target = run.list[at];
    world::tmapobject* object = target.object.get();
    // Removes the target for all later passes. The index stays where it is, as the next target
    // slides into the freed place.
    auto drop = [&run, at]() { run.list.erase(run.list.begin() + static_cast<std::ptrdiff_t>(at)); };
    if (object == nullptr) {
        drop();
        return true;
    }
    world::tmapobject* chosen = nullptr;
    switch (target.kind) {
        case TargetKind::Human: {
            // A role with no workers left leaves nobody chosen, so the target is dropped below
            // instead of being tried again in each pass.
            if (run.healersLeft <= 0) break;
            const int32_t k = Best(run.people, [&](const world::tclovek& w) { return HumanScore(run, w, *object); });
            if (k < 0) break;
            chosen = run.people[static_cast<size_t>(k)].get();
            // A worker leaves the array once chosen, so it gets one target per run; the counter of
            // its role goes down with it to keep to the share.
            run.people.erase(run.people.begin() + k);
            --run.healersLeft;
            --run.peopleLeft;
            break;
        }
        case TargetKind::Vehicle: {
            if (run.mechanicsLeft <= 0) break;
            const int32_t k = Best(run.people, [&](const world::tclovek& w) { return VehicleScore(run, w, *object); });
            if (k < 0) break;
            chosen = run.people[static_cast<size_t>(k)].get();
            run.people.erase(run.people.begin() + k);
            --run.mechanicsLeft;
            --run.peopleLeft;
            break;
        }
        case TargetKind::Building: {
            // Cranes are used up first, and people build only when no crane is left to hand out.
            if (run.cranesLeft > 0) {
                const int32_t k =
                    Best(run.cranes, [&](const world::tvehicle& c) { return CraneScore(run, c, *object); });
                if (k < 0) break;
                chosen = run.cranes[static_cast<size_t>(k)].get();
                run.cranes.erase(run.cranes.begin() + k);
                --run.cranesLeft;
            } else if (run.engineersLeft > 0) {
                const int32_t k =
                    Best(run.people, [&](const world::tclovek& w) { return BuilderScore(run, w, *object); });
                if (k < 0) break;
                chosen = run.people[static_cast<size_t>(k)].get();
                run.people.erase(run.people.begin() + k);
                --run.engineersLeft;
                --run.peopleLeft;
            }
            break;
        }
    }
    if (chosen == nullptr) {
        drop();
        return true;
    }
    // McStepTake can raise an event whose handler removes objects or ends the task. Both objects
    // are therefore held by reference across the call and read again afterwards, and Live is asked
    // before the run's state is used.
    const world::ObjectRef targetRef(object);
    const world::ObjectRef workerRef(chosen);
    McStepTake(run.slot, *chosen);
    if (!run.Live()) return false;
    object = targetRef.get();
    chosen = workerRef.get();
    // If either has vanished no order is given, yet the target still moves on and the worker stays
    // used up.
    if (object != nullptr && chosen != nullptr) {
        if (world::tclovek* human = world::As<world::tclovek>(chosen)) {
            switch (target.kind) {
                case TargetKind::Human: OrderForHuman(run, *human, *object); break;
                case TargetKind::Vehicle: OrderForVehicle(run, *human, *object); break;
                case TargetKind::Building:
                    if (human->humanClass == EngineerClass) {
                        OrderWriter(*human).Target('o', *object);
                    } else {
                        GoForClass(*human, run.depots, EngineerClass);
                    }
                    break;
            }
        } else {
            // What is not a human here came from the crane array and gets the same o order as an
            // engineer.
            OrderWriter(*chosen).Target('o', *object);
        }
    }
    // A worker that was a target itself needs no other worker.
    const auto self =
        std::find_if(run.list.begin(), run.list.end(), [&workerRef](const Target& t) { return t.object == workerRef; });
    // The null test keeps a worker that is gone from removing an entry.
    if (self != run.list.end() && workerRef.get() != nullptr) {
        const size_t place = static_cast<size_t>(self - run.list.begin());
        run.list.erase(self);
        // Erasing at or before the current place shifts the following targets down by one, so the
        // same index already names the next one. With the current place 3 and the worker at place
        // 1, old entry 4 is now at 3; advancing would skip it.
        if (place <= at) return true;
    }
    ++at;
    return true;
}

// A target gets at most one worker per pass and four per run, so each is served once before the
// most needy get a second helper. Every call either drops an entry or advances, which ends the
// inner loop.
bool GiveOrders(Run& run) {
    for (int32_t pass = 0; pass < OrderPasses; ++pass) {
        size_t at = 0;
        while (at < run.list.size()) {
            if (!AssignWorker(run, at)) return false;
        }
    }
    return true;
}

bool IsAreaFound(const Run& run, const world::tmapobject& object) {
    return std::any_of(run.area.begin(), run.area.end(),
                       [&object](const world::ObjectRef& r) { return r.get() == &object; });
}

// The patients and what the area options found are taken (those of the task's side), and moved into their areas.
bool TakeAndMovePatients(Run& run) {
    // Second targets are not included here: they are worked on where they are and are not sent
    // into the care areas.
    auto cared = [&run](const world::tmapobject& object) {
        return IntListContains(object.id, run.state->patients) || IsAreaFound(run, object);
    };
    // Gathered in full before the first take, so that handlers run by the takes cannot disturb the
    // selection.
    std::vector<world::ObjectRef> taken;
    for (const std::vector<Target>* array : {&run.humans, &run.vehicles}) {
        for (const Target& t : *array) {
            const world::tmapobject* object = t.object.get();
            if (object != nullptr && cared(*object) && object->side == run.state->side) taken.push_back(t.object);
        }
    }
    for (const world::ObjectRef& ref : taken) {
        world::tmapobject* object = ref.get();
        if (object == nullptr) continue;
        McStepTake(run.slot, *object);
        if (!run.Live()) return false;
    }
    const auto move = [&run, &cared](const std::vector<Target>& array, int16_t area) {
        if (area < 0) return;
        for (const Target& t : array) {
            world::tmapobject* object = t.object.get();
            // Whoever is not operational cannot follow an order to move and waits for a worker to
            // come.
            if (object == nullptr || !cared(*object) || !world::IsOperational(object)) continue;
            if (InArea(*object, area)) {
                // Already in place: its remaining orders are dropped so that it stays in the area
                // and can be treated.
                world::ClearOrders(object);
            } else {
                OrderWriter(*object).MoveIntoArea(nullptr, area);
            }
        }
    };
    move(run.humans, run.Settings().humanArea);
    move(run.vehicles, run.Settings().vehicleArea);
    return true;
}

void RunRepair(int32_t slot, int32_t handle) {
    Run run;
    run.slot = slot;
    run.handle = handle;
    // Live comes first because it fills in the state pointer that ClassifyWorkers uses.
    if (!run.Live() || !ClassifyWorkers(run)) return;
    CollectTargets(run);

    run.peopleCount = std::min(run.peopleCount, CounterCap);
    run.engineers = std::min(run.engineers, CounterCap);
    run.mechanics = std::min(run.mechanics, CounterCap);
    run.scientists = std::min(run.scientists, CounterCap);
    run.craneCount = std::min(run.craneCount, CounterCap);
    // Where a depot stands anyone can become an engineer, so the role may draw on all people; the
    // same goes for mechanics and scientists below. The roles can then add up to more than the
    // people there are, and the sharing limits them by the common count.
    if (!run.depots.empty()) run.engineers = run.peopleCount;
    if (!run.factories.empty()) run.mechanics = run.peopleCount;
    if (!run.labs.empty()) run.scientists = run.peopleCount;
    const bool anyTarget = !run.humans.empty() || !run.vehicles.empty() || !run.buildings.empty();
    if (run.peopleCount <= 0 || !anyTarget) return;

    McRepairPool pool;
    pool.people = run.peopleCount;
    pool.scientists = run.scientists;
    pool.mechanics = run.mechanics;
    pool.engineers = run.engineers;
    pool.cranes = run.craneCount;
    // Humans weigh more than machines: equal sums of 800 become 1400 for humans and 900 for
    // vehicles or buildings. Multiplying before dividing keeps the integer result exact to within
    // one.
    pool.humanDemand = run.humanSum * 140 / 80;
    pool.vehicleDemand = run.vehicleSum * 90 / 80;
    pool.buildingDemand = run.buildingSum * 90 / 80;
    pool.secondTargets = !run.state->secondTargets.empty();
    const McRepairShare share = McRepairShareWorkers(pool);
    run.healersLeft = share.healers;
    run.mechanicsLeft = share.mechanics;
    run.engineersLeft = share.engineers;
    run.cranesLeft = share.cranes;
    run.peopleLeft = share.people;

    OrderTargets(run);
    // False means the task has ended and the state is gone, so the patients must not be touched.
    if (!GiveOrders(run)) return;
    TakeAndMovePatients(run);
}

// Sharing ------------------------------------------------------------------------------------------------------

int32_t Load(int32_t demand, int32_t workers) {
    // Demand with no worker gives a load far above the limits, so that such a kind is served
    // early: 600 gives 7000 with nobody, 600 with one worker and 200 with three.
    if (demand == 0) return 0;
    if (workers <= 0) return 1000 + 10 * demand;
    return demand / workers;
}

// The saved block ----------------------------------------------------------------------------------------------

void RepairLine(flow::GsWriter& out, uint8_t keyword, std::initializer_list<int32_t> values) {
    out.WriteKeyword(keyword);
    for (int32_t v : values) out.WriteInt(v);
    out.NewLine();
}

void RepairArea(flow::GsWriter& out, int32_t k, int16_t area) {
    out.WriteKeyword(kw::AREA);
    out.WriteInt(k);
    McWriteOptionalId(out, area);
    out.NewLine();
}

int16_t RepairInt16(flow::GsReader& in, uint8_t keyword) {
    // The range is checked before the cast, so a number too large for 16 bits is reported to the
    // reader's check and not wrapped silently.
    return static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), INT16_MIN, INT16_MAX, keyword));
}

// A candidate list: its count is checked against what the file still holds before anything is made for it.
McIntList ReadCandidates(flow::GsReader& in, uint8_t keyword) {
    const int32_t count = in.ReadCount(keyword, 1);
    McIntList list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) list.push_back(in.ReadInt());
    return list;
}

// These numbers are part of the saved format and must stay in step with the ones McRepairSave
// writes before each area.
int16_t* AreaField(zorl::McRepairSettings& s, int32_t k) {
    switch (k) {
        case 1: return &s.humanArea;
        case 2: return &s.vehicleArea;
        case 3: return &s.repairVehicleArea;
        case 4: return &s.captureVehicleArea;
        case 5: return &s.repairBuildingArea;
        case 6: return &s.captureBuildingArea;
        default: return nullptr;
    }
}

McIntList* ListOf(McRepairState& state, int32_t selector) {
    switch (selector) {
        case McRepairWorkers: return &state.workers;
        case McRepairPatients: return &state.patients;
        case McRepairSecondTargets: return &state.secondTargets;
        default: return nullptr;
    }
}

}  // namespace
}  // namespace repair_detail

// Takes in the same values that the save block holds. The order of the arguments is part of the
// result, so a new field that steers the task should be added here and in the save and load
// functions together.
void McRepairState::Hash(core::StateHasher& h) const {
    h.Add(handle, side, runCounter, workers, patients, secondTargets);
    h.Add(settings);
}

McRepairState* McRepairStateOf(int32_t slot) {
    return repair_detail::RepairStateOf(slot);
}

// Demands ---------------------------------------------------------------------------------------------------------

int32_t McRepairHumanDemand(const McRepairState& state, const world::tclovek& human) {
    if (!repair_detail::FriendOfSide(state.side, human.side)) return 0;
    const int32_t lives = human.lives;
    if (lives > 1000) return 0;
    // The final 1 keeps the demand above 0 even at full health: 1000 lives give 1 and 940 give 41.
    // Such a patient is held back by the human limit in ConsiderListed, not by its demand.
    if (lives > world::WoundedLives) return (1000 - lives) * 2 / 3 + 1;
    if (lives > world::UnfitLives) return 1050 - lives;
    // A stimulated human counts wherever it is, slightly below the others of this band: with 200
    // lives 1000 instead of 1100.
    if (world::IsStimulated(&human)) return 1400 - 2 * lives;
    // Under the area-only rule a badly hurt human outside the area gets 0 and so is no target,
    // while the lighter wounds above count anywhere.
    if (!state.settings.areaOnly || repair_detail::InArea(human, state.settings.humanArea)) return 1500 - 2 * lives;
    return 0;
}

int32_t McRepairVehicleDemand(const McRepairState& state, const world::tvehicle& vehicle) {
    // For a side that is no friend the damage plays no part: an unmanned vehicle is worth a flat
    // 500, a manned one nothing.
    if (!repair_detail::FriendOfSide(state.side, vehicle.side)) return McIsUnmannedVehicle(vehicle) ? 500 : 0;
    const int32_t lives = vehicle.lives;
    if (lives >= 1000) return 0;
    if (lives > world::UnfitLives) return 1000 - lives;
    if (!state.settings.areaOnly || repair_detail::InArea(vehicle, state.settings.vehicleArea)) return 1400 - 2 * lives;
    return 0;
}

// The later rules override the earlier ones: construction beats ownership, and both replace the
// demand from damage. A depot kind is doubled at the end, so one of another side counts 1000, and
// one under construction with 400 of 1000 lives counts 200 doubled to 400.
int32_t McRepairBuildingDemand(const McRepairState& state, const world::tbuilding& building) {
    const int32_t lives = building.lives;
    int32_t demand = 0;
    if (lives < 1000) demand = lives <= world::UnfitLives ? 1500 - 2 * lives : 1000 - lives;
    if (world::IsUnderConstruction(&building)) {
        demand = (building.maxLives - lives) / 3;
    } else if (building.side != state.side) {
        demand = 500;
    }
    if (world::IsDepotKind(&building)) demand *= 2;
    return demand;
}

int32_t McRepairDemand(const McRepairState& state, const world::tmapobject& object) {
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) return McRepairHumanDemand(state, *human);
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(&object))
        return McRepairVehicleDemand(state, *vehicle);
    if (const world::tbuilding* building = world::As<world::tbuilding>(&object))
        return McRepairBuildingDemand(state, *building);
    return 0;
}

bool McRepairSafeToApproach(const McRepairState& state, const world::tmapobject& target) {
    // An operational target passes whatever the safety bits say; the checks guard trips to targets
    // that cannot come themselves.
    if (world::IsOperational(&target)) return true;
    const uint8_t safety = state.settings.safety;
    if ((safety & repair_detail::SafetyHit) != 0 && repair_detail::RecentlyHit(target)) return false;
    // With neither of the two neighbourhood bits set the answer is known, which saves the walk
    // over the object table.
    if ((safety & (repair_detail::SafetyFriendHit | repair_detail::SafetyEnemy)) == 0) return true;
    const int32_t last = world::ObjectCount();
    for (int32_t n = 1; n <= last; ++n) {
        const world::tmapobject* other = world::ObjectAt(n);
        // The target itself is left out, so its own recent hit counts through SafetyHit alone and
        // not as that of a friend nearby.
        if (other == nullptr || other == &target || !other->placed) continue;
        const int32_t d = world::ObjectDistance(*other, target);
        if ((safety & repair_detail::SafetyFriendHit) != 0 && d <= repair_detail::FriendHitReach &&
            repair_detail::FriendOfSide(state.side, other->side) && repair_detail::RecentlyHit(*other))
            return false;
        if ((safety & repair_detail::SafetyEnemy) != 0 && d <= repair_detail::EnemyReach &&
            world::IsEnemyOfSide(state.side, other) && world::CanFight(other))
            return false;
    }
    return true;
}

// Sharing the workers ------------------------------------------------------------------------------------------

McRepairShare McRepairShareWorkers(const McRepairPool& pool) {
    // Small needs are ignored unless second targets are listed: a vehicle sum of 440 is weighted
    // to 495 and does not count, one of 450 becomes 506 and does. With second targets anything
    // above 0 counts.
    auto counts = [&pool](int32_t demand) { return demand > 500 || (demand > 0 && pool.secondTargets); };
    int32_t human = counts(pool.humanDemand) ? pool.humanDemand : 0;
    int32_t vehicle = counts(pool.vehicleDemand) ? pool.vehicleDemand : 0;
    int32_t building = counts(pool.buildingDemand) ? pool.buildingDemand : 0;
    int32_t people = pool.people;
    int32_t scientists = pool.scientists;
    int32_t mechanics = pool.mechanics;
    int32_t engineers = pool.engineers;
    int32_t cranes = pool.cranes;
    McRepairShare share;
    auto addHealer = [&]() {
        ++share.healers;
        --scientists;
        --people;
    };
    auto addMechanic = [&]() {
        ++share.mechanics;
        --mechanics;
        --people;
    };
    // A crane is preferred and costs no person, so building work can go on after the people have
    // run out.
    auto addBuilder = [&]() {
        if (cranes > 0) {
            ++share.cranes;
            --cranes;
        } else {
            ++share.engineers;
            --engineers;
            --people;
        }
    };
    // Gives each kind in need one worker before the loads are weighed, humans first. People are
    // not tested here because RunRepair does not call this with none.
    if (human > 0 && scientists > 0) addHealer();
    if (vehicle > 0 && mechanics > 0 && people > 0) addMechanic();
    if (building > 0 && (cranes > 0 || (engineers > 0 && people > 0))) addBuilder();
    // Each pass: the loads; done when all are low enough; a kind whose role has no worker left drops to 0 (and is
    // weighed again); otherwise the largest load gets one worker more.
    for (;;) {
        // A crane weighs as two engineers: a building demand of 900 with one crane and one
        // engineer makes a load of 300.
        const McRepairLoads loads{repair_detail::Load(human, share.healers),
                                  repair_detail::Load(vehicle, share.mechanics),
                                  repair_detail::Load(building, share.engineers + 2 * share.cranes)};
        share.passes.push_back(loads);
        // For a human demand of 1400, seven healers leave a load of 200, which is not below the
        // limit; the eighth brings it to 175 and ends the loop if the other loads are low.
        if (loads.human < repair_detail::HumanLoadLimit && loads.vehicle < repair_detail::VehicleLoadLimit &&
            loads.building < repair_detail::BuildingLoadLimit)
            break;
        const int32_t before = human + vehicle + building;
        // Dropping a demand to 0 keeps the workers already given to that kind; it just stops
        // asking for more. Each turn of the loop drops a demand, uses up a worker or ends, so it
        // cannot run forever.
        if (scientists <= 0 || people <= 0) human = 0;
        if (mechanics <= 0 || people <= 0) vehicle = 0;
        if (cranes <= 0 && (engineers <= 0 || people <= 0)) building = 0;
        if (human + vehicle + building != before) continue;
        // The raw loads are compared, not how far they exceed their limits: with 190, 350 and 390
        // the building gets the worker although only the vehicles are over theirs. The largest
        // load is above 0 here, so its kind still has a worker left to give.
        if (loads.human >= loads.vehicle && loads.human >= loads.building) {
            addHealer();
        } else if (loads.vehicle >= loads.building) {
            addMechanic();
        } else {
            addBuilder();
        }
    }
    // The number of people handed out, cranes not included, and not the number still free.
    share.people = pool.people - people;
    return share;
}

// The task --------------------------------------------------------------------------------------------------------

void McRepairCreate(int32_t slot, const zorl::ListNode* workers, const zorl::ListNode* patients) {
    if (!McIsSlot(slot)) return;
    auto state = std::make_unique<McRepairState>();
    // The slot's handle must be stored before this call, as it is copied into the state. The
    // second targets start empty and the settings keep their defaults.
    state->handle = McSlotAt(slot).handle;
    CopyIntList(workers, state->workers);
    CopyIntList(patients, state->patients);
    McSlotAt(slot).state = std::move(state);
}

void McRepairTick(int32_t slot) {
    McRepairState* state = repair_detail::RepairStateOf(slot);
    if (state == nullptr) return;
    state->runCounter = static_cast<int16_t>(state->runCounter + 1);
    // The counter is set back to 0 at each run and is saved, so a loaded game goes on at the same
    // point between two runs.
    if (state->runCounter % McRepairRunEvery != 0) return;
    state->runCounter = 0;
    // Kept aside because the run may end the task; comparing it afterwards makes sure the step is
    // closed only for the task that opened it, even if the slot has been given to another.
    const int32_t handle = McSlotAt(slot).handle;
    McStepBegin(slot);
    repair_detail::RunRepair(slot, handle);
    const McTaskSlot& s = McSlotAt(slot);
    if (s.handle == handle && s.kind == McKind::Repair) McStepEnd(slot);
}

void McRepairRelease(int32_t slot) {
    // The kind test keeps a wrong call from dropping the state of another kind of task.
    if (repair_detail::RepairStateOf(slot) != nullptr) McSlotAt(slot).state.reset();
}

void McRepairSave(const McRepairState& state, flow::GsWriter& out) {
    const zorl::McRepairSettings& s = state.settings;
    repair_detail::RepairLine(out, kw::IDENT, {state.handle});
    repair_detail::RepairLine(out, kw::SIDE, {state.side});
    repair_detail::RepairLine(out, kw::SEQ_REC, {state.runCounter});
    const McIntList* lists[] = {&state.workers, &state.patients, &state.secondTargets};
    // The number written is the list's position, 0 to 2, and the loader passes it to ListOf, so
    // this order must match the selector constants. Empty lists are left out, which is harmless
    // because a loaded state starts with empty ones.
    for (int32_t k = 0; k < 3; ++k) {
        const McIntList& list = *lists[k];
        if (list.empty()) continue;
        out.WriteKeyword(kw::UNITS);
        out.WriteInt(k);
        McWriteIntList(out, list);
    }
    repair_detail::RepairArea(out, 1, s.humanArea);
    repair_detail::RepairArea(out, 2, s.vehicleArea);
    if (s.areaOnly) out.WriteKeywordLine(kw::ONLY_IMPORTANT);
    repair_detail::RepairLine(out, kw::FLAG, {s.safety});
    // The leading 3 is the count of the limits that follow; the loader takes the values only when
    // it finds that count.
    repair_detail::RepairLine(out, kw::LIMITS, {3, s.humanLimit, s.vehicleLimit, s.buildingLimit});
    repair_detail::RepairArea(out, 3, s.repairVehicleArea);
    repair_detail::RepairArea(out, 4, s.captureVehicleArea);
    repair_detail::RepairArea(out, 5, s.repairBuildingArea);
    repair_detail::RepairArea(out, 6, s.captureBuildingArea);
}

std::unique_ptr<McRepairState> McRepairLoad(flow::GsReader& in) {
    auto state = std::make_unique<McRepairState>();
    zorl::McRepairSettings& s = state->settings;
    s = zorl::McRepairSettings{};
    // Clears the defaults of a new task, so whatever a block leaves out reads as 0. For an area
    // that differs from unset, which is negative; McRepairSave therefore writes all six areas even
    // when unset.
    s.humanArea = s.vehicleArea = s.repairVehicleArea = s.captureVehicleArea = 0;
    s.repairBuildingArea = s.captureBuildingArea = 0;
    s.humanLimit = s.vehicleLimit = s.buildingLimit = 0;
    s.safety = 0;
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = static_cast<int16_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, 8, k)); break;
            case kw::SEQ_REC: state->runCounter = repair_detail::RepairInt16(in, k); break;
            case kw::UNITS: {
                McIntList* list = repair_detail::ListOf(*state, in.ReadInt());
                if (list != nullptr) *list = repair_detail::ReadCandidates(in, k);
                break;
            }
            case kw::AREA: {
                int16_t* area = repair_detail::AreaField(s, in.ReadInt());
                // The value -1 is accepted because it stands for an unset area; anything beyond 16
                // bits is caught before the cast.
                if (area != nullptr)
                    *area = static_cast<int16_t>(flow::GsCheckNumber(in, McReadOptionalId(in), -1, INT16_MAX, k));
                break;
            }
            case kw::ONLY_IMPORTANT: s.areaOnly = true; break;
            case kw::FLAG: s.safety = static_cast<uint8_t>(flow::GsCheckNumber(in, in.ReadInt(), 0, 255, k)); break;
            case kw::LIMITS:
                if (in.ReadInt() == 3) {
                    s.humanLimit = repair_detail::RepairInt16(in, k);
                    s.vehicleLimit = repair_detail::RepairInt16(in, k);
                    s.buildingLimit = repair_detail::RepairInt16(in, k);
                }
                break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcRepairRow(McKindRow& row) {
    // The first unit list of the create call becomes the workers and the second the patients.
    row.create = [](int32_t slot, const McCreateArgs& args) { McRepairCreate(slot, args.units, args.second); };
    row.step = McRepairTick;
    row.release = McRepairRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McRepairState* state = repair_detail::RepairStateOf(slot)) McRepairSave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McRepairLoad(in); };
    // Hands out a pointer into the live state, not a copy: changes through it take effect at the
    // next run, and it must not be kept beyond the task's end. An unknown selector or a slot of
    // another kind gives null.
    row.candidates = [](int32_t slot, int32_t selector) -> McIntList* {
        McRepairState* state = repair_detail::RepairStateOf(slot);
        return state != nullptr ? repair_detail::ListOf(*state, selector) : nullptr;
    };
}

}  // namespace ai
