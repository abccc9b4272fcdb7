/*
 * Shares a skirmish group's members out over the work places of one run and turns the result into
 * unit and building orders. McSkirmishAssign drives three passes that hand their results on inside
 * the run. The quota pass decides how many members of each category a place gets, the assign pass
 * spends those quotas on the best suited members, and the order pass reads the chosen workers and
 * writes into the order queues. The passes depend on that order, because assigning counts the
 * quotas down and ordering reads the worker lists that assigning fills.
 */
#include "ai/skirmish_orders.h"

#include <algorithm>
#include <vector>

#include "ai/skirmish_player.h"
#include "ai/task_table.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/order_queue.h"

namespace ai {

namespace {

constexpr int32_t EngineerClass = world::HumanClass::Engineer;
constexpr int32_t MechanicClass = world::HumanClass::Mechanic;
constexpr int32_t ScientistClass = world::HumanClass::Scientist;
constexpr int32_t ApemanEngineerClass = world::HumanClass::ApemanEngineer;
constexpr int32_t SkillCombat = 1, SkillEngineering = 2, SkillMechanical = 3, SkillScientific = 4;
constexpr int32_t LoadRoom = 10;      // what a collector must still be able to take to go for a crate
constexpr int32_t FuelOilFloor = 10;  // the pool keeps this much oil from refuelling collectors
// A vehicle's remaining room is counted against this: with a cargo total of 40 it covers 60 of a
// crate entry's need.
constexpr int32_t VehicleLoadRoom = 100;

// Research on one of these wants an apeman first and people after that; McSAccepts and
// McSSuitability both test for it.
bool IsApeTechnology(int32_t t) {
    return t == 2 || t == 3 || t == 4 || t == 11;
}

// Both overloads give null for an object that is not a human, and the callers use that to tell
// vehicles from people.
world::tclovek* HumanOf(world::tmapobject* o) {
    return world::As<world::tclovek>(o);
}
const world::tclovek* HumanOf(const world::tmapobject* o) {
    return world::As<world::tclovek>(o);
}

bool IsApeman(const world::tmapobject& o) {
    return HumanOf(&o) != nullptr && world::HumanClassType(&o) == world::ClassType::Apeman;
}
// The range test relies on the class types from Soldier to Scientist staying consecutive, with no
// other type placed between them. An apeman is a human but not a person here.
bool IsPerson(const world::tmapobject& o) {
    const int32_t type = world::HumanClassType(&o);
    return HumanOf(&o) != nullptr && type >= world::ClassType::Soldier && type <= world::ClassType::Scientist;
}

int32_t Skill(const world::tclovek& h, int32_t k) {
    return h.skillLevel[k];
}

// Null means either a human in the open or an object that is not a human, so a vehicle has no
// container as far as this code is concerned.
world::tmapobject* ContainerOf(const world::tmapobject& o) {
    const world::tclovek* h = HumanOf(&o);
    return h != nullptr ? h->container.get() : nullptr;
}

bool IsInside(const world::tmapobject& o, int32_t building) {
    const world::tmapobject* c = ContainerOf(o);
    return c != nullptr && c->id == building;
}

// An id of 0 or an object that can't be found gives distance 0, so in the suitability scores a
// missing object costs a member nothing.
int32_t DistanceTo(const world::tmapobject& o, int32_t object) {
    const world::tmapobject* t = object != 0 ? McObjectOfUnit(object) : nullptr;
    return t != nullptr ? world::ObjectDistance(o, *t) : 0;
}

// What the member carries: a human's load, a vehicle's cargo total; 0 when it carries nothing.
int32_t Carried(const world::tmapobject& o) {
    if (!world::IsCarrying(&o, false)) return 0;
    if (const world::tclovek* h = HumanOf(&o)) return h->cargoAmount;
    if (const world::tvehicle* v = world::As<world::tvehicle>(&o)) return v->cargoTotal;
    return 0;
}

// Gives 0 for an empty queue. A match with a real letter therefore also proves that orders is not
// null, which callers rely on before they read the head order's target or position.
uint8_t HeadLetter(const world::tmapobject& o) {
    return o.orders != nullptr ? o.orders->letter : 0;
}

// The parking job wants the vehicle: one of the parked units that no group task commands.
bool ParkingWants(const world::tmapobject* v, const McSkirmishState& state) {
    return v != nullptr && world::As<world::tvehicle>(v) != nullptr && v->taskHandle == 0 &&
           McIdArrayHas(v->id, state.parked);
}

// The returned node is already in the unit's queue, and the caller fills in the target, position
// or parameters afterwards. With replace off, the order goes behind those the unit has.
world::OrderNode& Give(world::tmapobject& o, uint8_t letter, bool replace) {
    world::OrderNode* node = replace ? world::SetOrder(o, false) : world::AddOrder(o, false);
    node->letter = letter;
    return *node;
}
void GiveOn(world::tmapobject& o, uint8_t letter, world::tmapobject& target, bool replace = false) {
    Give(o, letter, replace).target = &target;
}
void GiveAt(world::tmapobject& o, uint8_t letter, int32_t x, int32_t y, bool replace = false) {
    world::OrderNode& node = Give(o, letter, replace);
    node.x = x;
    node.y = y;
}
// The area goes into param2, and position and target are left as they come. IsMoveIntoArea
// recognises this shape, so the two must change together.
void GiveIntoArea(world::tmapobject& o, int32_t area, bool replace = false) {
    Give(o, 'M', replace).param2 = area;
}

// The unit leaves what it is in; gives the object that takes its further orders: its vehicle when it sits in one.
world::tmapobject& Leave(world::tmapobject& u) {
    // The old orders go first, because callers append to the queue of whatever this returns and
    // the new orders would otherwise wait behind the old ones.
    world::ClearOrders(&u);
    world::tmapobject* c = ContainerOf(u);
    if (c == nullptr) return u;
    if (world::As<world::tvehicle>(c) != nullptr) {
        // The exit order is given to the vehicle, not to the human inside it. Callers must go on
        // with the returned object, or their orders would miss the vehicle's queue.
        Give(*c, 'U', true);
        return *c;
    }
    if (world::As<world::tbuilding>(c) != nullptr) Give(u, 'u', false);
    return u;
}

// The unit goes into the building and, unless it is of the class already or retraining, changes to the class (an
// apeman to its own soldier or engineer class).
void SendForClass(world::tmapobject& u, world::tmapobject& b, int32_t c) {
    const world::tclovek* h = HumanOf(&u);
    // Soldier and engineer are the two classes with an apeman counterpart here. Another class
    // passes through unchanged, so the factory and laboratory code keep apemen away from this
    // function.
    if (IsApeman(u)) {
        if (c == world::HumanClass::Soldier) c = world::HumanClass::ApemanSoldier;
        if (c == EngineerClass) c = ApemanEngineerClass;
    }
    world::ClearOrders(&u);
    world::tmapobject* actor = &u;
    world::tmapobject* container = ContainerOf(u);
    if (container != nullptr && world::As<world::tvehicle>(container) != nullptr) {
        Give(*container, 'U', true);
        actor = container;
    } else if (container != nullptr && container != &b) {
        Give(u, 'u', false);
    }
    // Someone already inside the right building skips the entry order and goes straight on to the
    // class change.
    if (container != &b) GiveOn(*actor, 'e', b);
    // A running retraining is not ordered a second time. A worker who is inside and already has
    // the class ends up with an empty queue.
    if (h != nullptr && h->humanClass != c && u.activity != world::actRetrain) Give(*actor, '!', false).param1 = c;
}

// Item numbers count from 1, so item 1 is strategy[0]. Null covers both a place without an item
// and a number past the end of the list.
const McSStrategyItem* ItemOf(const McSWorkPlace& w, const McSkirmishState& state) {
    if (w.item < 1 || w.item > static_cast<int32_t>(state.strategy.size())) return nullptr;
    return &state.strategy[static_cast<size_t>(w.item - 1)];
}
bool IsFortificationItem(const McSStrategyItem* item) {
    return item != nullptr && (item->type == McSFortify || item->type == McSImproveFortification);
}

// Units that can no longer be found are dropped, so the result may be shorter than the place's
// worker count, or empty.
std::vector<world::tmapobject*> Workers(const McSWorkPlace& w) {
    std::vector<world::tmapobject*> units;
    for (int32_t e = 0; e < w.workers.count; ++e) {
        if (world::tmapobject* o = McObjectOfUnit(w.workers.ids[static_cast<size_t>(e)])) units.push_back(o);
    }
    return units;
}

void UpgradeOrder(world::tmapobject& t, const McSStrategyItem* item, bool replace) {
    Give(t, 'b', replace).param1 = item != nullptr ? item->kind : 0;
}

// The building's activity decides what happens: an idle one is upgraded or armed, one under
// construction gets helpers, and one that is researching or paused is stopped first. In other
// activities neither building nor workers get orders.
void ConstructionWithTarget(const McSWorkPlace& w, const McSkirmishState& state, world::tbuilding& t) {
    const McSStrategyItem* item = ItemOf(w, state);
    const std::vector<world::tmapobject*> workers = Workers(w);
    if (t.activity == world::actIdle) {
        if (IsFortificationItem(item)) {
            const int32_t kind = world::BuildingKindOf(w.buildingType);
            if (kind == world::BuildingKind::Bunker)
                Give(t, '2', true);
            else if (kind == world::BuildingKind::Turret)
                Give(t, '3', true);
            else
                world::ClearOrders(&t);
        } else {
            UpgradeOrder(t, item, true);
        }
        for (world::tmapobject* u : workers) GiveOn(*u, 'M', t, true);
        return;
    }
    if (t.activity == world::actUnderConstruction) {
        world::tmapobject* depot = state.baseDepot != 0 ? McObjectOfUnit(state.baseDepot) : nullptr;
        const bool depotWorks = depot != nullptr && world::IsOperational(depot);
        // True while activityValue2 is below half of activityValue1: 49 of 100 passes, 50 does
        // not. The 64-bit product keeps the doubling from overflowing.
        const bool early = 2 * int64_t{t.activityValue2} < int64_t{t.activityValue1};
        int32_t p = 0;
        for (world::tmapobject* u : workers) {
            // The worker's place in the list, from 1, is also the engineering skill it needs for a
            // class change below: the first needs level 1, the third level 3.
            ++p;
            const world::tclovek* h = HumanOf(u);
            bool change = false;
            world::tmapobject* actor = u;
            if (h != nullptr) {
                const int32_t c = h->humanClass;
                // These apeman classes change whenever a depot exists. People of other classes
                // also need enough skill, an early stage of the work and a depot in operation.
                const bool apemanClass = c == world::HumanClass::Apeman || c == world::HumanClass::ApemanSoldier ||
                                         c == world::HumanClass::ApemanKamikaze;
                change = apemanClass || (c != 0 && c != EngineerClass && c != ApemanEngineerClass &&
                                         Skill(*h, SkillEngineering) >= p && early && depotWorks);
            }
            if (change && depot != nullptr) {
                SendForClass(*u, *depot, EngineerClass);
                // SendForClass puts its orders on the vehicle when the worker sits in one, so the
                // helping order must join that same queue.
                if (world::tmapobject* c = ContainerOf(*u); c != nullptr && world::As<world::tvehicle>(c) != nullptr)
                    actor = c;
            } else {
                world::ClearOrders(u);
            }
            // Both branches above have dealt with the old orders, so this one comes first for a
            // ready worker and after the class change for the others.
            GiveOn(*actor, 'h', t);
        }
        return;
    }
    if (t.activity == world::actResearch || t.activity == world::actPaused) {
        // The stop order replaces the queue and the upgrade is appended behind it. Swapped round,
        // the stop would wipe out the upgrade.
        Give(t, 'x', true);
        UpgradeOrder(t, item, false);
        for (world::tmapobject* u : workers) GiveOn(*u, 'M', t, true);
    }
}

void ConstructionWithoutTarget(const McSWorkPlace& w, const McSkirmishState& state) {
    const std::vector<world::tmapobject*> workers = Workers(w);
    // One worker starts a new building: the rest of this function deals with the first in the
    // list.
    if (workers.empty()) return;
    world::tmapobject& u = *workers.front();
    const world::tclovek* h = HumanOf(&u);
    // A vehicle or an engineer can place the building at once. Anyone else is sent to the depot
    // below and gets no building order in this call.
    if (h == nullptr || h->humanClass == EngineerClass) {
        const McSStrategyItem* item = ItemOf(w, state);
        int32_t type = 0;
        if (IsFortificationItem(item)) {
            type = w.buildingType;
        } else if (item != nullptr) {
            // Kinds 9 to 15 are looked up as kind 6, so 12 becomes 6 while 8 and 16 stay as they
            // are.
            const int32_t kind = item->kind >= 9 && item->kind <= 15 ? 6 : item->kind;
            type = world::FindBuildingTypeOfNation(kind, u.nation);
        }
        type = McSFirstTypeOfChain(type, u.nation);
        world::tmapobject& actor = Leave(u);
        world::OrderNode& node = Give(actor, 'B', false);
        node.x = w.x;
        node.y = w.y;
        node.param1 = type;
        node.param2 = w.direction;
        return;
    }
    if (world::tmapobject* depot = w.object != 0 ? McObjectOfUnit(w.object) : nullptr)
        SendForClass(u, *depot, EngineerClass);
}

// For this job the place's x, y, direction and buildingType are four production values, packed in
// pairs. With x = 3 and y = 2, param1 is 3 + 256 * 2 = 515. The low value of each pair must stay
// within 0 to 255 or it spills into the other.
void ProductionOrder(world::tmapobject& f, const McSWorkPlace& w) {
    world::OrderNode& node = Give(f, 'j', false);
    node.param1 = w.x + 256 * w.y;
    node.param2 = w.direction + 256 * w.buildingType;
}

void FactoryWork(const McSWorkPlace& w, const McSkirmishState& state, world::tbuilding& f) {
    bool inside = false;
    for (world::tmapobject* u : Workers(w)) {
        if (IsApeman(*u)) {
            if (!IsInside(*u, f.id)) GiveOn(Leave(*u), 'e', f);
            continue;
        }
        // Noted before any new orders are given: production starts when a worker is already in the
        // factory, not when one is merely on the way.
        if (IsInside(*u, f.id)) inside = true;
        SendForClass(*u, f, MechanicClass);
    }
    world::ClearOrders(&f);
    if (!inside) return;
    if (f.activity == world::actPaused) {
        // A paused factory gets the stop order first and the new production behind it, both in the
        // queue cleared above.
        Give(f, 'x', false);
        ProductionOrder(f, w);
    } else if (f.activity == world::actProduce) {
        // Under way: nothing more.
    } else if (IsFortificationItem(ItemOf(w, state))) {
        // The weapon of a fortification is ordered from the fortification itself, with the factory
        // as the order's target. param2 keeps the layout of ProductionOrder with a low part of 0.
        if (world::tmapobject* fortification = w.target != 0 ? McObjectOfUnit(w.target) : nullptr) {
            world::OrderNode& node = Give(*fortification, 'W', true);
            node.target = &f;
            node.param2 = 256 * w.buildingType;
        }
    } else {
        ProductionOrder(f, w);
    }
}

// The place's x holds the technology here. Unlike the factory, the laboratory gets its research
// order whether or not a worker is inside yet.
void LaboratoryWork(const McSWorkPlace& w, world::tbuilding& l) {
    world::ClearOrders(&l);
    if (l.activity != world::actResearch) {
        Give(l, 'i', false).param1 = w.x;
    } else if (l.researchTech != w.x) {
        Give(l, 'x', false);
        Give(l, 'i', false).param1 = w.x;
    }
    for (world::tmapobject* u : Workers(w)) {
        if (IsApeman(*u)) {
            if (!IsInside(*u, l.id)) GiveOn(Leave(*u), 'e', l);
            continue;
        }
        SendForClass(*u, l, ScientistClass);
    }
}

void CrateCollecting(const McSWorkPlace& w, const McSkirmishRun& run, world::tbuilding& d) {
    const std::vector<McSDepotCrate>& entries = run.depotCrates;
    std::vector<int32_t> need;
    // A working copy of the loads still to fetch, counted down as collectors are matched, so that
    // later workers go to crates not yet covered. The run's own entries stay unchanged.
    for (const McSDepotCrate& c : entries) need.push_back(c.loads);
    const size_t n = entries.size();
    size_t k = 0;
    // Moves k on to the next entry that still needs loads; k equal to n means nothing is left to
    // fetch.
    const auto pass = [&] {
        while (k < n && need[k] <= 0) ++k;
    };
    const world::ResourcePool* pool = d.baseNumber > 0 ? world::PoolOfBase(d.baseNumber) : nullptr;
    int32_t p = 0;
    for (world::tmapobject* u : Workers(w)) {
        ++p;
        const world::tclovek* h = HumanOf(u);
        const world::tvehicle* v = world::As<world::tvehicle>(u);
        if (v != nullptr ||
            (h != nullptr && (h->humanClass == EngineerClass || h->humanClass == ApemanEngineerClass))) {
            // A human counts as one load and a vehicle as its free room. An entry of 3 loads is
            // used up by three humans, or by one vehicle with cargo 40, which covers 60.
            const int32_t covers = v != nullptr ? VehicleLoadRoom - v->cargoTotal : 1;
            if (k < n && world::CanCarryMore(u, LoadRoom)) {
                const uint8_t letter = HeadLetter(*u);
                size_t j = n;
                // A collector already heading for a listed crate keeps its orders, and its load is
                // still taken off that entry. Without this it would be sent off anew in each run.
                if (letter == 'P' || letter == 's') {
                    for (size_t e = 0; e < n && j == n; ++e) {
                        if (need[e] > 0 && entries[e].x == u->orders->x && entries[e].y == u->orders->y) j = e;
                    }
                }
                if (j < n) {
                    need[j] -= covers;
                    // k moves when its own entry may have run out; a later entry that is used up
                    // is skipped once k gets there.
                    if (j == k) pass();
                } else {
                    GiveAt(Leave(*u), 's', entries[k].x, entries[k].y);
                    need[k] -= covers;
                    pass();
                }
            } else if (world::IsCarrying(u, false)) {
                world::tmapobject* actor = u;
                if (h != nullptr) actor = &Leave(*u);
                // Refuelling is queued ahead of the delivery, for a combustion vehicle below a
                // third of its tank: with a capacity of 100, 33 qualifies and 34 does not. A depot
                // without a base number has no pool, so no refuelling is ordered.
                if (v != nullptr && v->engine == world::EngineKind::Combustion && 3 * v->fuel < v->fuelCapacity &&
                    pool != nullptr && pool->oil > FuelOilFloor)
                    GiveOn(*u, 'X', d);
                GiveOn(*actor, 'v', d);
            }
            continue;
        }
        // The first worker is trained even when no crates are left, while later ones are sent only
        // as long as an entry still needs loads.
        if (h != nullptr && (p == 1 || k < n)) SendForClass(*u, d, EngineerClass);
    }
}

void DepositSurvey(const McSWorkPlace& w) {
    const std::vector<world::tmapobject*> workers = Workers(w);
    if (workers.empty()) return;
    world::tmapobject& u = *workers.front();
    const world::tclovek* h = HumanOf(&u);
    // The survey is a plain move to the place by a scientist. Another person is first sent to the
    // laboratory named by the target, and gets no move in this call.
    if (h != nullptr && h->humanClass == ScientistClass) {
        GiveAt(Leave(u), 'M', w.x, w.y);
    } else if (world::tmapobject* lab = w.target != 0 ? McObjectOfUnit(w.target) : nullptr) {
        SendForClass(u, *lab, ScientistClass);
    }
}

bool IsMoveIntoArea(const world::OrderNode* order, int32_t area) {
    return order != nullptr && order->letter == 'M' && order->x == 0 && order->y == 0 &&
           order->target.get() == nullptr && order->param2 == area;
}

// Uses up the place's worker list while it walks the parked vehicles: a worker matched to one
// vehicle is removed, so that no second vehicle claims the same person.
void Parking(McSWorkPlace& w, const McSkirmishState& state) {
    for (int32_t e = 0; e < state.parked.count; ++e) {
        world::tvehicle* v = world::As<world::tvehicle>(McObjectOfUnit(state.parked.ids[static_cast<size_t>(e)]));
        if (v == nullptr || v->side != state.side || v->taskHandle != 0) continue;
        const zorl::McPlace* area = McSParkingArea(state, *v);
        // A vehicle already in its area needs nothing, and one for which no area is found is left
        // where it is.
        if (area == nullptr || McPlaceContains(*v, *area)) continue;
        const int32_t a = area->area;
        if (v->control == world::VehicleControl::Manual) {
            if (const world::tclovek* driver = v->driver.get()) {
                // A driver who is one of the workers takes the vehicle in himself, and a move
                // already under way is not given again. Any other driver is told to get out, which
                // frees the seat for a worker.
                if (McIdArrayRemove(driver->id, w.workers)) {
                    if (!IsMoveIntoArea(v->orders, a)) GiveIntoArea(*v, a, true);
                } else {
                    Give(*v, 'U', true);
                }
                continue;
            }
            bool coming = false;
            for (int32_t q = 0; q < w.workers.count && !coming; ++q) {
                const world::tmapobject* u = McObjectOfUnit(w.workers.ids[static_cast<size_t>(q)]);
                if (u != nullptr && HeadLetter(*u) == 'E' && u->orders->target.get() == v) {
                    // McIdArrayDeleteAt counts positions from 1, while q counts from 0. The loop
                    // ends right after the removal, so the shifted list is not walked further.
                    McIdArrayDeleteAt(q + 1, w.workers);
                    coming = true;
                }
            }
            if (coming || w.workers.count == 0) continue;
            // The id has to be read before the deletion, which takes the first worker off the
            // list. If that unit is gone, the vehicle goes without a driver in this pass.
            world::tmapobject* first = McObjectOfUnit(w.workers.ids[0]);
            McIdArrayDeleteAt(1, w.workers);
            if (first == nullptr) continue;
            world::tmapobject& actor = Leave(*first);
            GiveOn(actor, 'E', *v);
            GiveIntoArea(actor, a);
        } else if (v->control == world::VehicleControl::Computer || v->control == world::VehicleControl::Apeman) {
            GiveIntoArea(*v, a, true);
        }
    }
}

double ApemanFactor(const McSWorkPlace& w, int32_t c) {
    if (c != McSApemen) return 1.0;
    if (w.kind == McSLaboratoryWork) return 3.0;
    if (w.kind == McSCrateCollecting) return 1.5;
    return 1.0;
}

// Stops at 255, because filled is a byte and would wrap round to a small number: 253 plus a weight
// of 5 gives 255, not 2.
uint8_t AddWeight(uint8_t filled, int32_t c) {
    return static_cast<uint8_t>(std::min(255, filled + McSWorkerWeight(c)));
}

}  // namespace

// How much of a place's capacity one member takes up. Two cranes bring filled to 6, which also
// fills a place of capacity 4, because the capacity is checked before the weight is added.
int32_t McSWorkerWeight(int32_t category) {
    if (category == McSCranes) return 3;
    if (category == McSCargo) return 5;
    return 1;
}

bool McSAccepts(const McSWorkPlace& w, int32_t c, const McSkirmishRun& run) {
    switch (w.kind) {
        case McSConstruction:
            return c == McSCranes || c == McSPeople || (c == McSApemen && run.apemanSkills && w.target != 0);
        case McSFactoryWork:
        case McSDepositSurvey:
        case McSParkingWork: return c == McSPeople;
        case McSLaboratoryWork: {
            if (!IsApeTechnology(w.x)) return c == McSPeople;
            // This reads the quotas while McSQuotaPass is still building them, so the answer
            // changes during the pass: apemen until the place has one, and people from then on.
            const bool apemanGiven = w.quotas[McSApemen - 1] > 0;
            return apemanGiven ? c == McSPeople : c == McSApemen;
        }
        case McSCrateCollecting: return c == McSCargo || c == McSPeople || (c == McSApemen && run.apemanSkills);
        default: return false;
    }
}

// Deals out numbers, not particular members: each member of a category goes to the place with the
// highest priority for its filling. With priorities 10 and 6 and weights of 1, the first goes to
// the 10, the second to the 6 (6 against 10 / 2 = 5), and the third to the 10 again (5 against 3).
void McSQuotaPass(McSkirmishRun& run) {
    for (McSWorkPlace& w : run.workPlaces) {
        w.filled = 0;
        w.quotas.fill(0);
    }
    for (int32_t c = 1; c <= McSCategoryCount; ++c) {
        const size_t members = run.Category(c).size();
        for (size_t m = 0; m < members; ++m) {
            McSWorkPlace* best = nullptr;
            double bestValue = 0.0;
            for (McSWorkPlace& w : run.workPlaces) {
                if (w.filled >= w.capacity || !McSAccepts(w, c, run)) continue;
                const double value = w.priority / (w.filled + 1.0) * ApemanFactor(w, c);
                if (best == nullptr || value > bestValue) {
                    best = &w;
                    bestValue = value;
                }
            }
            // The members of a category are interchangeable in this pass, so once no place takes
            // one of them the rest can be skipped.
            if (best == nullptr) break;
            uint8_t& quota = best->quotas[static_cast<size_t>(c - 1)];
            if (quota < 255) ++quota;
            best->filled = AddWeight(best->filled, c);
        }
    }
}

// Scores are compared within one category and place. McSAssignPass picks a member only for a score
// above 0, so 0 or less means unsuited. Skill, distance and load are weighed on the same scale.
int32_t McSSuitability(const world::tmapobject& member, const McSWorkPlace& w, const McSkirmishState& state) {
    const world::tclovek* h = HumanOf(&member);
    const world::tvehicle* v = world::As<world::tvehicle>(&member);
    const int32_t e = h != nullptr ? Skill(*h, SkillEngineering) : 0;
    const int32_t m = h != nullptr ? Skill(*h, SkillMechanical) : 0;
    const int32_t s = h != nullptr ? Skill(*h, SkillScientific) : 0;
    const int32_t k = h != nullptr ? Skill(*h, SkillCombat) : 0;
    const int32_t carried = Carried(member);
    const bool carrying = world::IsCarrying(&member, false);
    const int32_t humanClass = h != nullptr ? h->humanClass : 0;
    const bool person = IsPerson(member);
    switch (w.kind) {
        case McSConstruction: {
            if (v != nullptr) {
                return v->weapon == world::ConstructionWeapon || v->weapon == world::HeavyConstructionWeapon ? 1000 : 0;
            }
            if (h == nullptr) return 0;
            const bool engineer = humanClass == EngineerClass;
            if (w.target != 0) {
                // Here the class matters little against skill: an engineer of level 4 starts at
                // 1080, and another human of level 10 at 1100. A load counts against the member.
                int32_t score = (engineer ? 1000 + 20 * e : 950 + 15 * e) - DistanceTo(member, w.target);
                if (carrying) score -= 200 + 20 * carried;
                return score;
            }
            if (!person) return 0;
            // With nothing built yet, a person who is not an engineer must retrain first, so the
            // gap is 400 points, or 40 skill levels.
            int32_t score = (engineer ? 1000 : 600) + 10 * e - world::HexDistance(member.x, member.y, w.x, w.y);
            if (carrying) score -= 20 * carried;
            return score;
        }
        case McSFactoryWork:
            if (!person) return 0;
            // The 40 points between the classes equal two skill levels. Being inside brings 300
            // points instead of a deduction for distance, which favours those already at work.
            return (humanClass == MechanicClass ? 1000 : 960) + 20 * m +
                   (IsInside(member, w.object) ? 300 : -DistanceTo(member, w.object));
        case McSLaboratoryWork:
            if (person) {
                return (humanClass == ScientistClass ? 1000 : 960) + 20 * s +
                       (IsInside(member, w.object) ? 300 : -DistanceTo(member, w.object));
            }
            // Engineering skill counts against an apeman here, so the least skilled one nearby is
            // preferred.
            if (IsApeman(member) && IsApeTechnology(w.x)) return 1000 - 10 * e - 2 * DistanceTo(member, w.object);
            return 0;
        case McSCrateCollecting: {
            if (v != nullptr) return 1000;
            if (h == nullptr) return 0;
            // The four skills are subtracted, so the least skilled go collecting. A load or a
            // collecting order under way raises the score and keeps the same members on the job.
            int32_t score = (humanClass == EngineerClass ? 1000 : 900) - e - k - m - s;
            if (carrying) score += 200 + 20 * carried;
            if (HeadLetter(member) == 's') score += 500;
            return score;
        }
        case McSDepositSurvey: {
            if (!person) return 0;
            // Among scientists the less skilled and nearer are preferred, among others the more
            // skilled. A scientist of level 5 at 20 hexes scores 1500 - 150 - 60 = 1290, another
            // person of level 5 scores 550.
            int32_t score = humanClass == ScientistClass
                                ? 1500 - 30 * s - 3 * world::HexDistance(member.x, member.y, w.x, w.y)
                                : 500 + 10 * s;
            if (HeadLetter(member) == 'M') score += 50;
            if (ContainerOf(member) != nullptr) score -= 100;
            return score;
        }
        case McSParkingWork: {
            if (!person) return 0;
            const world::tmapobject* c = ContainerOf(member);
            int32_t score = 1000;
            if (c != nullptr && world::As<world::tbuilding>(c) != nullptr) score = 800;
            // The driver of a wanted vehicle gets 2000 and stays ahead of someone walking to one,
            // who reaches 1000 + 500 before skill. Without this order, drivers would be swapped
            // needlessly.
            if (c != nullptr && world::As<world::tvehicle>(c) != nullptr) score = ParkingWants(c, state) ? 2000 : 900;
            if (member.orders == nullptr) score += 50;
            if (HeadLetter(member) == 'E' && ParkingWants(member.orders->target.get(), state)) score += 500;
            return score + m;
        }
        default: return 0;
    }
}

namespace {

// The class a work place's orders make its people take; 0 for a job that changes no one's class.
int32_t JobClass(const McSWorkPlace& w) {
    switch (w.kind) {
        case McSConstruction:
        case McSCrateCollecting: return EngineerClass;
        case McSFactoryWork: return MechanicClass;
        case McSLaboratoryWork:
        case McSDepositSurvey: return ScientistClass;
        default: return 0;
    }
}

// The people of each class against the places of the run that want that class. A person is sent to change class
// only out of a class that has more people than its places want: taking one whose class has work waiting would
// retrain them away from it, and a later run would retrain someone else back.
class ClassBalance {
public:
    // Apemen and vehicles do not count here: the heads come from the people category and the
    // demand from its quotas.
    explicit ClassBalance(const McSkirmishRun& run) {
        for (const int32_t unit : run.members[static_cast<size_t>(McSPeople - 1)]) {
            const world::tmapobject* o = McObjectOfUnit(unit);
            if (const int32_t k = o != nullptr ? Index(ClassOf(*o)) : -1; k >= 0) ++have_[static_cast<size_t>(k)];
        }
        for (const McSWorkPlace& w : run.workPlaces) {
            if (const int32_t k = Index(JobClass(w)); k >= 0)
                want_[static_cast<size_t>(k)] += w.quotas[static_cast<size_t>(McSPeople - 1)];
        }
    }
    bool MayLeave(const world::tmapobject& person, const McSWorkPlace& place) const {
        const int32_t k = Changes(person, place);
        // With 3 engineers and 2 wanted, one may leave, and after that 2 is not above 2, so the
        // others stay. A person whose class is not tracked, such as a soldier, may be taken
        // freely.
        return k < 0 || have_[static_cast<size_t>(k)] > want_[static_cast<size_t>(k)];
    }
    // Whether the place wants a class that no member holds.
    bool NobodyFor(const McSWorkPlace& place) const {
        const int32_t k = Index(JobClass(place));
        return k >= 0 && have_[static_cast<size_t>(k)] == 0;
    }
    void Take(const world::tmapobject& person, const McSWorkPlace& place) {
        if (const int32_t k = Changes(person, place); k >= 0) {
            --have_[static_cast<size_t>(k)];
            // The index can't be -1 here: a change implies a wanted class, and JobClass names just
            // the three that Index knows.
            ++have_[static_cast<size_t>(Index(JobClass(place)))];
        }
    }

private:
    static int32_t ClassOf(const world::tmapobject& o) {
        const world::tclovek* h = HumanOf(&o);
        return h != nullptr && IsPerson(o) ? h->humanClass : 0;
    }
    static int32_t Index(int32_t humanClass) {
        switch (humanClass) {
            case EngineerClass: return 0;
            case MechanicClass: return 1;
            case ScientistClass: return 2;
            default: return -1;
        }
    }
    // The index of the person's class when the place would change it, else -1.
    static int32_t Changes(const world::tmapobject& person, const McSWorkPlace& place) {
        const int32_t wanted = JobClass(place);
        const int32_t own = ClassOf(person);
        return wanted != 0 && own != wanted ? Index(own) : -1;
    }

    std::array<int32_t, 3> have_{};
    std::array<int32_t, 3> want_{};
};

}  // namespace

void McSAssignPass(const McSkirmishState& state, McSkirmishRun& run) {
    // Must be built before the loop below counts the quotas down, since they serve as the demand
    // for each class.
    ClassBalance classes(run);
    for (McSWorkPlace& w : run.workPlaces) {
        // The quota pass left its planned filling here; from now on the field counts members
        // really assigned.
        w.filled = 0;
        McIdArrayClear(w.workers);
    }
    for (int32_t c = 1; c <= McSCategoryCount; ++c) {
        std::vector<int32_t>& members = run.members[static_cast<size_t>(c - 1)];
        // Each turn either removes a member and lowers a quota or sets a quota to 0, so the loop
        // comes to an end. Members left over stay in the run's list.
        while (!members.empty()) {
            McSWorkPlace* best = nullptr;
            double bestValue = 0.0;
            for (McSWorkPlace& w : run.workPlaces) {
                if (w.quotas[static_cast<size_t>(c - 1)] == 0) continue;
                // The small 0.1 puts empty places first: an empty place of priority 1 is worth 10,
                // more than one of priority 10 with a single worker, at 10 / 1.1 = 9.09.
                const double value = w.priority / (w.filled + 0.1);
                if (best == nullptr || value > bestValue) {
                    best = &w;
                    bestValue = value;
                }
            }
            if (best == nullptr) break;
            // The best suited of those who may change class for the place; when none may and the place's class
            // has nobody at all, the best suited of all, so that no job waits for good on a class gone.
            const auto choose = [&](bool balanced) {
                size_t pick = members.size();
                // Starting at 0 with a strict comparison shuts out unsuited members, and on equal
                // scores the earlier one is kept. A result equal to the list's size means nobody
                // was found.
                int32_t bestScore = 0;
                for (size_t i = 0; i < members.size(); ++i) {
                    const world::tmapobject* o = McObjectOfUnit(members[i]);
                    if (o == nullptr || (balanced && !classes.MayLeave(*o, *best))) continue;
                    const int32_t score = McSSuitability(*o, *best, state);
                    if (score > bestScore) {
                        bestScore = score;
                        pick = i;
                    }
                }
                return pick;
            };
            size_t chosen = choose(true);
            if (chosen == members.size() && classes.NobodyFor(*best)) chosen = choose(false);
            uint8_t& quota = best->quotas[static_cast<size_t>(c - 1)];
            if (chosen == members.size()) {
                // Nobody in this category suits the place, so its remaining quota is dropped.
                // Otherwise the same place would win again and the loop would not end.
                quota = 0;
                continue;
            }
            --quota;
            best->filled = AddWeight(best->filled, c);
            // The class counts must be updated before the next choice, or several people could
            // leave a class that can spare only one.
            if (const world::tmapobject* o = McObjectOfUnit(members[chosen])) classes.Take(*o, *best);
            McIdArrayAdd(best->workers, members[chosen]);
            if (best->kind == McSCrateCollecting && run.firstCrateWorker == 0) run.firstCrateWorker = members[chosen];
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(chosen));
        }
    }
}

void McSOrderPass(McSkirmishState& state, McSkirmishRun& run) {
    for (McSWorkPlace& w : run.workPlaces) {
        // Parking is handled before the check for workers, because vehicles without a human driver
        // can be moved even when the place has none.
        if (w.kind == McSParkingWork) {
            Parking(w, state);
            continue;
        }
        if (w.workers.count == 0) continue;
        world::tbuilding* object = world::As<world::tbuilding>(w.object != 0 ? McObjectOfUnit(w.object) : nullptr);
        switch (w.kind) {
            case McSConstruction:
                if (w.target == 0) {
                    ConstructionWithoutTarget(w, state);
                } else if (auto* t = world::As<world::tbuilding>(McObjectOfUnit(w.target))) {
                    ConstructionWithTarget(w, state, *t);
                }
                break;
            case McSFactoryWork:
                if (object != nullptr) FactoryWork(w, state, *object);
                break;
            case McSLaboratoryWork:
                if (object != nullptr) LaboratoryWork(w, *object);
                break;
            case McSCrateCollecting:
                if (object != nullptr) CrateCollecting(w, run, *object);
                break;
            case McSDepositSurvey: DepositSurvey(w); break;
            default: break;
        }
    }
}

void McSkirmishAssign(int32_t slot, McSkirmishRun& run) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    // A slot without a skirmish state leaves the run untouched: no quotas, no workers and no
    // orders.
    if (state == nullptr) return;
    McSQuotaPass(run);
    McSAssignPass(*state, run);
    McSOrderPass(*state, run);
}

}  // namespace ai
