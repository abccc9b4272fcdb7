/*
 * Turns one skirmish player's strategy list into prioritised work places for the assignment step.
 * A run sorts the members into worker categories, corrects the remembered crate lists and vehicle
 * groups, lays out free work places around the base depot, and walks the strategy to give those
 * places jobs. McSkirmishState holds what lasts between runs; McSkirmishRun is scratch with the
 * places and a running budget of materials. Each step reads what an earlier one wrote, so the
 * order of calls in McSkirmishPlan matters. Jobs are only recorded here; no unit is given an
 * order.
 */
#include "ai/skirmish_planning.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ai/skirmish_player.h"
#include "world/activity_codes.h"
#include "world/bases.h"
#include "world/creation_checks.h"
#include "world/factory_extensions.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_areas.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_technologies.h"
#include "world/rules_vehicles.h"
#include "world/shape.h"

namespace ai {

namespace {

// Returned by reference so that SetSkirmishDiagnosticHook can swap the one stored hook in place.
SkirmishDiagnosticHook& PlanningDiagnostics() {
    static SkirmishDiagnosticHook hook;
    return hook;
}

// With no hook set the text is dropped, so a skipped item leaves no trace.
void PlanningSkip(std::string_view text) {
    if (PlanningDiagnostics()) PlanningDiagnostics()(text);
}

constexpr std::string_view TotallyOutText = "Totally out of building position list.";
constexpr std::string_view OutText = "Out of building position list.";
constexpr std::string_view UnsupportedText = "Unsupported kind of building.";

// Weapon numbers that make a vehicle a crane or a cargo vehicle in Classify.
constexpr int32_t PlanCraneA = 13, PlanCraneB = 52;
constexpr int32_t PlanCargoA = 12, PlanCargoB = 32, PlanCargoC = 51;
constexpr int32_t TechApePsych = 2, TechMatDet = 7, TechMatPred = 9, TechSibDet = 20, TechAI = 32;
constexpr int32_t ExpectedCrateLoads = 14;  // a crate expected but unseen ranks 14 hexes farther
constexpr int32_t CrateForesight = 90;      // ticks after its drop that an unseen crate is still expected
// Crates whose distance plus loads reaches this are not listed: a one-load crate counts up to 148
// hexes from the depot (key 149).
constexpr int32_t CrateKeyLimit = 150;
// The building kind of the oil power plant, which burns the base's oil.
constexpr int32_t PlanOilPlantKind = 26;
// Cans set aside for a vehicle or a fortification weapon that no free factory can make now, so
// that later items do not spend them.
constexpr int32_t NoFactoryVehicleCans = 30;
constexpr int32_t NoFactoryWeaponCans = 10;
// The parking job ranks as if it stood at counter 3 of the strategy, close to the top.
constexpr int32_t ParkingItem = 3;
constexpr int32_t OilPoint = 1, AldurPoint = 2;

// The position list (1..12) a building kind is placed from; 0 for a kind without one.
int32_t PositionListOfKind(int32_t kind) {
    // Kinds in one group share positions. Kinds 6 to 15 all use list 4, so a laboratory and its
    // extensions are planned on the same hex, which Build relies on to find the laboratory an
    // extension belongs to.
    if (kind == 0 || kind == 1) return 1;
    if (kind == 4 || kind == 5) return 2;
    if (kind == 2 || kind == 3) return 3;
    if (kind >= 6 && kind <= 15) return 4;
    if (kind >= 26 && kind <= 28) return 5;
    if (kind >= world::BuildingKind::Breastwork && kind <= world::BuildingKind::Turret) return 6;
    if (kind >= 16 && kind <= 25) return 7;
    if (kind == world::BuildingKind::OilMine) return 8;
    if (kind == world::BuildingKind::AlduriteMine) return 9;
    if (kind == 34) return 10;
    if (kind == 36) return 11;
    if (kind == 37) return 12;
    return 0;
}

// Kinds that found a base of their own. They are planned without a cost, get a head start while
// under construction, and can become the player's base depot.
bool IsAnchorKind(int32_t kind) {
    return kind == world::BuildingKind::Depot || kind == world::BuildingKind::Warehouse ||
           kind == world::BuildingKind::Fort;
}

// The kinds that get a laboratory work place. Kinds 9 to 15 are looked for as parts of such a
// building, not as buildings of their own.
bool IsStandingLabKind(int32_t kind) {
    return kind >= 6 && kind <= 8;
}

bool IsSpecialisation(int32_t kind) {
    return kind >= 9 && kind <= 15;
}

// Null for type 0, the answer for "the nation has no such type", so callers can pass a lookup
// result straight in.
const world::tdefbuilding* PlanningDef(int32_t type) {
    if (type < 1 || type > world::MaxBuilding) return nullptr;
    return &world::DefBuildings.building[static_cast<size_t>(type)];
}

bool PlanningResearched(int32_t side, int32_t tech) {
    return world::SideHasTechnology(side, tech);
}

// A side out of range gives -1, which HexSeenByTeam answers with false.
int32_t PlanningTeam(int32_t side) {
    return side >= 0 && side < world::SideCount ? world::SideTeam[side] : -1;
}

// Both the team and the hex are checked before they are used as indexes, so remembered hexes may
// be passed without a test.
bool HexSeenByTeam(int32_t x, int32_t y, int32_t team) {
    if (team < 0 || team >= world::SideCount || !world::IsHexOnMap(x, y)) return false;
    return world::MapCell(x, y).vision[static_cast<size_t>(team)] > 0;
}

// Every crate of the world, those in the table first in number order, then those kept beside it.
template <class F>
void ForEachPlanningCrate(F&& f) {
    for (world::tmapobject& o : world::TableObjects()) {
        if (world::tcrate* crate = world::As<world::tcrate>(&o)) f(*crate);
    }
    for (world::tmapobject* o : world::OffTableObjects()) {
        if (world::tcrate* crate = world::As<world::tcrate>(o)) f(*crate);
    }
}

// The crate placed on the hex, or null.
const world::tcrate* PlanningCrateAt(int32_t x, int32_t y) {
    // The walk cannot be stopped early, so the null test makes the first match win.
    const world::tcrate* found = nullptr;
    ForEachPlanningCrate([&](const world::tcrate& crate) {
        if (found == nullptr && crate.placed && crate.x == x && crate.y == y) found = &crate;
    });
    return found;
}

// The crate list (1..6) for a number of loads: its own list for 1..5, the expected crates' list for any other.
int32_t CrateListOfLoads(int32_t loads) {
    return loads >= 1 && loads <= 5 ? loads : McSExpectedCrates;
}

// Packs a hex into one number for the crate lists. It is undone by hex % McSCrateRow for x and hex
// / McSCrateRow for y, which holds as long as x stays below McSCrateRow.
int32_t HexKey(int32_t x, int32_t y) {
    return x + McSCrateRow * y;
}

// Runs one planning pass over state that it only refers to: the slot, state and run must outlive
// it. The public methods are meant to be called once each in the order declared. Classify sets the
// side and the members, RefreshCrates the lists that BuildWorkPlaces ranks, and WalkStrategy can
// give jobs only to places that BuildWorkPlaces added.
class SkirmishPlanner {
public:
    SkirmishPlanner(McTaskSlot& slot, McSkirmishState& state, McSkirmishRun& run)
        : slot_(slot), state_(state), run_(run) {}

    bool Classify();
    void RefreshCrates();
    void PruneGroups();
    void BuildWorkPlaces();
    void WalkStrategy();
    void CleanUp();

private:
    // k counts from 1 and is not checked.
    McIdArray& Crates(int32_t k) { return state_.crates[static_cast<size_t>(k - 1)]; }
    int32_t Count(int32_t category) const { return static_cast<int32_t>(run_.Category(category).size()); }
    bool Researched(int32_t tech) const { return PlanningResearched(state_.side, tech); }

    // Null once the list is full, so callers must test it. The pointer goes into a vector and may
    // dangle after the next add; WalkStrategy adds no places, so pointers found there hold for the
    // whole walk.
    McSWorkPlace* AddWorkPlace(uint8_t kind, int32_t object) {
        if (static_cast<int32_t>(run_.workPlaces.size()) >= McSWorkPlaceCapacity) return nullptr;
        McSWorkPlace& w = run_.workPlaces.emplace_back();
        w.kind = kind;
        w.object = object;
        return &w;
    }
    void FillDepotCrates(const world::tmapobject& depot);

    // The job of the current item in the work place.
    void Give(McSWorkPlace& w, int32_t counterOffset = 0) {
        // The priority comes from the counter, not from item_, because blanks move the counter on
        // without being jobs. A negative offset raises it: -5 gives 1.25^5, about 3 times the
        // priority.
        w.state = McSGivenJob;
        w.item = item_;
        w.priority = McSPriority(run_.itemCounter + counterOffset);
    }
    // The first match in creation order. A place marked McSKeptFree is passed over like one with a
    // job.
    McSWorkPlace* FreePlace(uint8_t kind) {
        for (McSWorkPlace& w : run_.workPlaces) {
            if (w.kind == kind && w.state == McSFree) return &w;
        }
        return nullptr;
    }
    // Whether the cost finds the materials short; cans lacking raise the crate job to the item.
    bool Short(int32_t cans, int32_t oil, int32_t aldurite) {
        // Only a free crate place is raised, so the first item short of cans sets its priority and
        // later shortages leave it alone. The budget can be negative: with -10 cans and a cost of
        // 0 the crate job is still raised, though the item itself is not held back for cans.
        if (run_.cans < cans) {
            if (McSWorkPlace* crates = FreePlace(McSCrateCollecting)) Give(*crates);
        }
        return (cans > 0 && run_.cans < cans) || (oil > 0 && run_.oil < oil) ||
               (aldurite > 0 && run_.aldurite < aldurite);
    }
    // Callers reserve even when the item was short, so that cheaper items further down cannot use
    // up what an earlier one is waiting for. With 40 cans and a cost of 50, the budget becomes -10
    // and a later item costing 20 is short too.
    void Reserve(int32_t cans, int32_t oil, int32_t aldurite) {
        run_.cans -= cans;
        run_.oil -= oil;
        run_.aldurite -= aldurite;
    }
    uint8_t FootprintCapacity(const world::tbuilding& building) const;
    bool CanPlace(int32_t type, const McSPosition& at) const;
    // The item's position: entry p of the kind's list, or null (the reason to the hook when `report`).
    const McSPosition* PositionOf(int32_t kind, int32_t p, bool report) const;

    void Build(const McSStrategyItem& item);
    void StartBuilding(int32_t kind, const McSPosition& at);
    void Survey(int32_t kind, const McSPosition& at);
    void Fortify(const McSStrategyItem& item);
    void Vehicles(const McSStrategyItem& item);
    void Research(const McSStrategyItem& item);

    // The fortification's choice of building kind (0 none); with the weapon test the bunker and turret need a free
    // factory that can make one of its weapons.
    int32_t FortificationChoice(const McSFortification& f, bool weaponTest);
    // The best free factory work place for the group, or for the fortification's weapons alone; run_.best holds its
    // production.
    McSWorkPlace* SearchFactories(const McSVehicleGroup* group, const McIntList& weapons);

    McSWorkPlace* ChooseLaboratory(int32_t labKind);
    bool InParkingArea(const world::tmapobject& vehicle) const;

    McTaskSlot& slot_;
    McSkirmishState& state_;
    McSkirmishRun& run_;
    int32_t item_ = 0;  // the 1-based number of the item being walked
};

// Fills the four member lists and takes the player's side and nation from the members, the first
// nonzero value of each. Members of no worker category are left out and do not count for the side.
// Without any worker it returns false before touching the state, and the run ends there.
bool SkirmishPlanner::Classify() {
    // The run may be used again, so the lists of an earlier pass have to go first.
    for (std::vector<int32_t>& c : run_.members) c.clear();
    int32_t side = 0, nation = 0;
    for (int32_t i = 0; i < slot_.memberCount && slot_.members; ++i) {
        const world::tmapobject* o = McObjectOfUnit((*slot_.members)[static_cast<size_t>(i)]);
        if (o == nullptr) continue;
        int32_t category = 0;
        if (const world::tclovek* h = world::As<world::tclovek>(o)) {
            // The driver of a vehicle that another group task commands stays at the wheel: taken out for work
            // here, he would leave that task a vehicle that nobody can move.
            const world::tmapobject* c = h->container.get();
            if (c != nullptr && world::As<world::tvehicle>(c) != nullptr && c->taskHandle != 0 &&
                c->taskHandle != slot_.handle)
                continue;
            // A person inside a vehicle with no group task, or with this slot's own, is counted as
            // a worker like one on foot.
            const int32_t type = world::HumanClassType(o);
            if (type >= world::ClassType::Soldier && type <= world::ClassType::Scientist) category = McSPeople;
            if (type == world::ClassType::Apeman) category = McSApemen;
        } else if (const world::tvehicle* v = world::As<world::tvehicle>(o); v != nullptr && world::IsOperational(o)) {
            // A vehicle that is not operational never gets here, so it is in no category and does
            // no work.
            if (v->weapon == PlanCraneA || v->weapon == PlanCraneB) category = McSCranes;
            if (v->weapon == PlanCargoA || v->weapon == PlanCargoB || v->weapon == PlanCargoC) category = McSCargo;
        }
        if (category == 0) continue;
        std::vector<int32_t>& list = run_.members[static_cast<size_t>(category - 1)];
        // Members beyond the capacity of the list are left out of the run without notice.
        if (static_cast<int32_t>(list.size()) < McIdArrayCapacity) list.push_back(o->id);
        if (side == 0) side = o->side;
        if (nation == 0) nation = o->nation;
    }
    if (side == 0) return false;
    state_.side = static_cast<int16_t>(side);
    state_.nation = static_cast<int16_t>(nation);
    // Needs the side set just above, since Researched asks for state_.side.
    run_.apemanSkills = Researched(TechApePsych);
    return true;
}

// Works in two passes. The first corrects entries whose hex is in sight now; the second adds
// crates from the world. Entries out of sight are kept as they were last seen, so the lists are a
// memory and not a picture of the map.
void SkirmishPlanner::RefreshCrates() {
    const int32_t team = PlanningTeam(state_.side);
    for (int32_t list = 1; list <= McSExpectedCrates; ++list) {
        // An expected entry is compared with 14 loads, so a seen crate of 1 to 5 loads differs
        // from it and moves to the list of its real loads.
        const int32_t k = list == McSExpectedCrates ? ExpectedCrateLoads : list;
        McIdArray& here = Crates(list);
        // From the end down, because deleting entry e moves the later ones, which have been dealt
        // with already.
        for (int32_t e = here.count; e >= 1; --e) {
            const int32_t hex = here.ids[static_cast<size_t>(e - 1)];
            const int32_t x = hex % McSCrateRow, y = hex / McSCrateRow;
            if (!HexSeenByTeam(x, y, team)) continue;
            // When the loads changed, the hex is put into the matching list and then falls through
            // to the deletion below, as does a hex whose crate is gone.
            if (const world::tcrate* crate = PlanningCrateAt(x, y); crate != nullptr && crate->amount() != k)
                McIdArrayIncludeBounded(hex, Crates(CrateListOfLoads(crate->amount())));
            else if (crate != nullptr)
                continue;  // still the loads of this list
            McIdArrayDeleteAt(e, here);
        }
    }
    // Predicting lists crates out of sight even before they are placed; detecting lists them only
    // once they are.
    const bool predicts = Researched(TechMatPred), detects = Researched(TechMatDet);
    ForEachPlanningCrate([&](const world::tcrate& crate) {
        const int32_t hex = HexKey(crate.x, crate.y);
        if (crate.placed && HexSeenByTeam(crate.x, crate.y, team)) {
            // A visible crate on an excluded hex is left alone altogether, so it does not come
            // back into the lists by being seen.
            if (McIdArrayHas(hex, Crates(McSExcludedCrates))) return;
            if (crate.amount() >= 1 && crate.amount() <= 5) McIdArrayIncludeBounded(hex, Crates(crate.amount()));
            // The crate is in sight now, so it no longer has to be expected.
            McIdArrayRemove(hex, Crates(McSExpectedCrates));
            return;
        }
        if (!(predicts || (crate.placed && detects))) return;
        // At tick 1000 a crate that appeared at tick 910 or earlier is not expected any more,
        // while one of tick 911 is. A crate still to come has a later tick and passes.
        if (crate.appearTick() <= world::CurrentTick - CrateForesight) return;
        // A hex already known in one of the lists stays there, so a crate seen earlier keeps its
        // real loads instead of becoming an expected one.
        for (int32_t list = 1; list <= McSCrateLists; ++list) {
            if (McIdArrayHas(hex, Crates(list))) return;
        }
        McIdArrayIncludeBounded(hex, Crates(McSExpectedCrates));
    });
}

// Drops vehicles that are gone or off the map. Vehicles compares the group's count with the wanted
// number, so a lost vehicle left in the list would not be replaced.
void SkirmishPlanner::PruneGroups() {
    for (McSVehicleGroup& g : state_.groups) {
        if (!g.defined) continue;
        // Backwards, so that a deletion does not skip an entry.
        for (int32_t e = g.vehicles.count; e >= 1; --e) {
            const world::tmapobject* o = McObjectOfUnit(g.vehicles.ids[static_cast<size_t>(e - 1)]);
            if (o == nullptr || !o->placed) McIdArrayDeleteAt(e, g.vehicles);
        }
    }
}

// Keeps the m crates with the lowest key, sorted by key, where m is at most the number of members
// that can carry: cargo vehicles, apemen and people, but not cranes. Without carriers the list
// stays empty.
void SkirmishPlanner::FillDepotCrates(const world::tmapobject& depot) {
    const size_t m =
        static_cast<size_t>(std::min(McSDepotCrateCapacity, Count(McSCargo) + Count(McSApemen) + Count(McSPeople)));
    if (m == 0) return;
    std::vector<McSDepotCrate>& list = run_.depotCrates;
    for (int32_t l = 1; l <= McSExpectedCrates; ++l) {
        const int32_t k = l == McSExpectedCrates ? ExpectedCrateLoads : l;
        const McIdArray& hexes = Crates(l);
        for (int32_t e = 0; e < hexes.count; ++e) {
            const int32_t hex = hexes.ids[static_cast<size_t>(e)];
            const int32_t x = hex % McSCrateRow, y = hex / McSCrateRow;
            // Distance plus loads, so fewer loads rank first at equal distance: 10 hexes away, a
            // three-load crate has key 13 and an expected one key 24.
            const int32_t key = world::HexDistance(x, y, depot.x, depot.y) + k;
            if (key >= CrateKeyLimit) continue;
            // The list is full and sorted, so a key no lower than the last one cannot get in.
            if (list.size() == m && key >= list.back().key) continue;
            const auto at =
                std::find_if(list.begin(), list.end(), [key](const McSDepotCrate& c) { return c.key >= key; });
            // An expected crate is ranked with 14 but counted as 5 loads in the capacity of the
            // crate job.
            list.insert(at, McSDepotCrate{static_cast<int16_t>(x), static_cast<int16_t>(y),
                                          static_cast<int16_t>(std::min(k, 5)), static_cast<int16_t>(key)});
            // The insertion above made the list one too long; the worst key leaves.
            if (list.size() > m) list.pop_back();
        }
    }
}

// Rebuilds the free places from nothing. It needs the members from Classify and the crate lists
// from RefreshCrates. Places go in as crate collecting, construction, then the base's workshops,
// factories and laboratories, and that is the order in which FreePlace and the searches meet them.
void SkirmishPlanner::BuildWorkPlaces() {
    run_.workPlaces.clear();
    run_.depotCrates.clear();
    run_.baseNumber = 0;
    run_.oilMine = run_.aldurMine = run_.oilPlant = false;
    const world::tbuilding* depot = nullptr;
    if (state_.baseDepot != 0) {
        const world::tmapobject* o = McObjectOfUnit(state_.baseDepot);
        depot = world::As<world::tbuilding>(o);
        if (o == nullptr || o->side != state_.side) {
            // The depot is gone or has changed sides. The run then goes on without a base, until
            // Build finds another finished depot, warehouse or fort on a planned position.
            state_.baseDepot = 0;
            depot = nullptr;
        }
    }
    // Read after the check above, so the places of a player without a depot carry object 0.
    const int32_t depotNumber = state_.baseDepot;
    if (state_.baseDepot != 0) {
        run_.baseNumber = depot != nullptr ? depot->baseNumber : 0;
        // The object exists here, because the check above cleared baseDepot otherwise.
        const world::tmapobject& d = *McObjectOfUnit(state_.baseDepot);
        if (world::IsOperational(&d)) {
            FillDepotCrates(d);
            const int32_t cargo = Count(McSCargo);
            const int32_t entries = static_cast<int32_t>(run_.depotCrates.size());
            // Each cargo vehicle takes one entry, and the entries left over count by their loads.
            // With 2 cargo vehicles and entries of 1, 1, 2, 3 and 5 loads the capacity is 2 + 2 +
            // 3 + 5 = 12.
            int32_t capacity = std::min(cargo, entries);
            for (int32_t e = cargo; e < entries; ++e) capacity += run_.depotCrates[static_cast<size_t>(e)].loads;
            if (McSWorkPlace* w = AddWorkPlace(McSCrateCollecting, depotNumber))
                w->capacity = static_cast<uint8_t>(std::clamp(capacity, 1, 255));
        }
        // A crane counts as 3, an apeman as a half, and six units make one place. With 2 cranes, 4
        // apemen and 5 people it is (6 + 2 + 5) / 6 = 2 places, besides the one added below.
        const int32_t builders = (3 * Count(McSCranes) + Count(McSApemen) / 2 + Count(McSPeople)) / 6;
        for (int32_t k = 0; k < builders; ++k) AddWorkPlace(McSConstruction, depotNumber);
    }
    // One construction place exists even without a depot; through it a player without a base can
    // start the first one.
    AddWorkPlace(McSConstruction, depotNumber);
    if (run_.baseNumber > 0) {
        for (world::tmapobject& o : world::TableObjects()) {
            const world::tbuilding* b = world::As<world::tbuilding>(&o);
            // Only finished buildings of the player's own base count, so a mine or plant under
            // construction does not set the flags below.
            if (b == nullptr || !b->placed || b->side != state_.side || b->baseNumber != run_.baseNumber ||
                !world::IsOperational(b))
                continue;
            const int32_t kind = world::ObjectBuildingKind(b);
            if (kind == world::BuildingKind::OilMine) run_.oilMine = true;
            if (kind == world::BuildingKind::AlduriteMine) run_.aldurMine = true;
            if (kind == PlanOilPlantKind) run_.oilPlant = true;
            McSWorkPlace* w = nullptr;
            if (kind == world::BuildingKind::Workshop || kind == world::BuildingKind::Factory)
                w = AddWorkPlace(McSFactoryWork, b->id);
            else if (IsStandingLabKind(kind))
                w = AddWorkPlace(McSLaboratoryWork, b->id);
            // Workshops, factories and laboratories have room for six.
            if (w != nullptr) w->capacity = 6;
        }
    }
    // Also true when the depot is not operational or nobody can carry, because the crate list is
    // left empty in these cases too.
    state_.needCrates = run_.depotCrates.empty() && state_.baseDepot != 0;
}

// How many workers fit around the building: two thirds of the usable hexes of its ring, at least
// 1, then one more for a depot, warehouse or fort below 5 and one fewer for other kinds above 4.
// With 9 usable hexes the result is 6 for a depot and 5 for a factory; with 6 it is 5 and 4.
uint8_t SkirmishPlanner::FootprintCapacity(const world::tbuilding& building) const {
    // The stored ring is used when there is one; otherwise it is worked out from the footprint.
    const world::tshape ring = building.ring.Empty() ? world::ShapeRing(building.footprint) : building.ring;
    int32_t count = 0;
    for (const world::ShapeEntry& e : ring.entries) {
        const int32_t x = building.x + e.dx, y = building.y + e.dy;
        if (!world::IsHexOnMap(x, y)) continue;
        const world::tmapcell& cell = world::MapCell(x, y);
        const world::tmapobject* o = cell.occupant;
        const bool walkable = (cell.walkFlags & 0x0C) == 0 && cell.groundValue < 64;
        // A hex held by one of the player's own units counts as usable, since otherwise workers
        // already standing there would lower the capacity.
        if ((o == nullptr && walkable) ||
            (o != nullptr && world::As<world::tbuilding>(o) == nullptr && o->side == state_.side))
            ++count;
    }
    int32_t capacity = std::max(1, count * 2 / 3);
    if (IsAnchorKind(world::ObjectBuildingKind(&building))) {
        if (capacity < 5) ++capacity;
    } else if (capacity > 4) {
        --capacity;
    }
    return static_cast<uint8_t>(capacity);
}

// Puts the planned building to the world's own creation check, so a site is judged by the world's
// rules and not by a copy of them.
bool SkirmishPlanner::CanPlace(int32_t type, const McSPosition& at) const {
    world::tbuildingcreate record;
    record.placed = true;
    record.buildingType = type;
    record.x = at.x;
    record.y = at.y;
    record.dir = static_cast<uint8_t>(at.direction);
    record.side = static_cast<uint8_t>(state_.side);
    record.nation = static_cast<uint8_t>(state_.nation);
    int32_t message = 0;
    // With the footprint asked for, "acceptable but occupied" (only units that can make way stand on the site)
    // keeps it: units on the site are no obstacle to the plan.
    return world::CanCreateBuilding(record, true, message, true) || record.footprintMade;
}

// p counts from 1. The pointer goes into the state's position lists and is not a copy. Fortify
// passes report = false, so its missing positions are skipped without a message.
const McSPosition* SkirmishPlanner::PositionOf(int32_t kind, int32_t p, bool report) const {
    const int32_t list = PositionListOfKind(kind);
    if (list == 0) {
        if (report) PlanningSkip(UnsupportedText);
        return nullptr;
    }
    if (p < 1 || p > McSPositionsPerList) {
        if (report) PlanningSkip(TotallyOutText);
        return nullptr;
    }
    const McSPosition& at = state_.positions[static_cast<size_t>(list - 1)][static_cast<size_t>(p - 1)];
    if (at.Empty() || !world::IsHexOnMap(at.x, at.y)) {
        if (report) PlanningSkip(OutText);
        return nullptr;
    }
    return &at;
}

// What stands on the planned hex decides. The wanted kind there means helping to finish it or
// nothing to do; an own building that can become the kind is upgraded; another building there ends
// the item; and a hex without a building, even with a unit on it, goes to StartBuilding.
void SkirmishPlanner::Build(const McSStrategyItem& item) {
    const int32_t k = item.kind;
    const McSPosition* at = PositionOf(k, item.position, true);
    if (at == nullptr) return;
    world::tmapobject* o = world::OccupantAt(at->x, at->y);
    world::tbuilding* b = world::As<world::tbuilding>(o);
    if (b != nullptr && b->side == state_.side) {
        const int32_t kind = world::ObjectBuildingKind(b);
        // An extension has no building of its own: it counts as present when the laboratory on the
        // hex carries it as either part.
        const bool labPart = IsStandingLabKind(kind) &&
                             (world::BuildingKindOf(b->labPartA) == k || world::BuildingKindOf(b->labPartB) == k);
        if (kind == k || labPart) {
            if (world::IsUnderConstruction(b)) {
                if (McSWorkPlace* w = FreePlace(McSConstruction)) {
                    // A depot, warehouse or fort is finished ahead of its turn: at counter 10 it
                    // gets the priority of counter 5. Its cost is neither tested nor reserved
                    // here.
                    Give(*w, IsAnchorKind(k) ? -5 : 0);
                    w->target = b->id;
                    w->capacity = FootprintCapacity(*b);
                }
            } else if (state_.baseDepot == 0 && IsAnchorKind(k)) {
                // The work places of this run were laid out before this, so the depot gets its
                // crate job and its base's places from the next run on.
                state_.baseDepot = b->id;
            }
            return;
        }
        const world::tdefbuilding* def = PlanningDef(b->buildingType);
        // Either the rules name k as the next kind, or a laboratory of kind 6 or 7 takes an
        // extension.
        const bool upgrades =
            (def != nullptr && def->upgradedTo == k) || ((kind == 6 || kind == 7) && IsSpecialisation(k));
        // The nation has no type of the kind (the Russians lack some extensions): no job that cannot be done.
        const int32_t type = world::FindBuildingTypeOfNation(k, b->nation);
        if (!upgrades || world::IsUnderConstruction(b) || type == 0) return;
        const world::MaterialAmounts cost = world::BuildingTypeCost(type);
        if (!Short(cost.cans, cost.oil, cost.aldurite)) {
            // An earlier item may have given the building a production or research job, and the
            // upgrade then waits. Crate and construction places carry the base depot's number as
            // their object, so an upgrade of the depot itself waits for those jobs too.
            const bool busy = std::any_of(run_.workPlaces.begin(), run_.workPlaces.end(), [b](const McSWorkPlace& w) {
                return w.object == b->id && w.state == McSGivenJob;
            });
            if (b->activity != world::actProduce && !busy) {
                // Taken before the loop below, which for the base depot would mark the free
                // construction places as well.
                McSWorkPlace* place = FreePlace(McSConstruction);
                if (place != nullptr) {
                    Give(*place);
                    place->target = b->id;
                    place->capacity = FootprintCapacity(*b);
                }
                // Keeps later items from giving work to a building about to be upgraded. This
                // happens even when no construction place was left for the upgrade.
                for (McSWorkPlace& w : run_.workPlaces) {
                    if (w.object == b->id && w.state == McSFree) w.state = McSKeptFree;
                }
            }
        }
        // Reserved whether or not the job was given, so the upgrade keeps its claim on the
        // materials.
        Reserve(cost.cans, cost.oil, cost.aldurite);
        return;
    }
    if (b != nullptr) return;  // another side's building
    StartBuilding(k, *at);
}

// Starts from the first type of the upgrade chain: for a kind that is reached by upgrading, the
// basic building goes up now, and a later run finds it on the hex and upgrades it in Build. An
// extension starts with a laboratory of kind 6 in the same way.
void SkirmishPlanner::StartBuilding(int32_t kind, const McSPosition& at) {
    const int32_t type = McSFirstTypeOfChain(
        world::FindBuildingTypeOfNation(IsSpecialisation(kind) ? 6 : kind, state_.nation), state_.nation);
    const world::tdefbuilding* def = PlanningDef(type);
    // A mine may fail here because its deposit has not been found yet; Survey tells that apart
    // from other reasons and does nothing for other kinds.
    if (def == nullptr || (def->technology != 0 && !Researched(def->technology)) || !CanPlace(type, at)) {
        Survey(kind, at);
        return;
    }
    // A new depot, warehouse or fort takes nothing from a pool (it founds a base of its own), so it is planned
    // without a cost: a side without a base, whose materials are all 0, can still start its first depot.
    const world::MaterialAmounts cost =
        IsAnchorKind(world::BuildingKindOf(type)) ? world::MaterialAmounts{} : world::BuildingTypeCost(type);
    if (!Short(cost.cans, cost.oil, cost.aldurite)) {
        if (McSWorkPlace* w = FreePlace(McSConstruction)) {
            Give(*w);
            // Target 0 means a new building, placed by the hex and direction that follow.
            w->target = 0;
            w->x = at.x;
            w->y = at.y;
            w->direction = at.direction;
            w->capacity = 1;
        }
    }
    Reserve(cost.cans, cost.oil, cost.aldurite);
}

// Plans a look for the deposit under a mine's position. It needs a map marker of the right kind on
// the hex that the player's team does not see yet; a deposit already visible needs no survey, so
// something else blocked the mine.
void SkirmishPlanner::Survey(int32_t kind, const McSPosition& at) {
    if (kind != world::BuildingKind::OilMine && kind != world::BuildingKind::AlduriteMine) return;
    const uint8_t index = world::MapCell(at.x, at.y).markerIndex;
    // Marker entries count from 1, so an index equal to the count is still valid and 0 means no
    // marker.
    if (index == 0 || index > world::MapMarkerList.count) return;
    const world::MapMarker& point = world::MapMarkerList.entries[index];
    const int32_t wanted = kind == world::BuildingKind::OilMine ? OilPoint : AldurPoint;
    const int32_t team = PlanningTeam(state_.side);
    if (point.kind != wanted || (team >= 0 && team < world::SideCount && point.visible[team] != 0)) return;
    if (kind == world::BuildingKind::AlduriteMine && !Researched(TechSibDet)) return;
    McSWorkPlace* w = FreePlace(McSConstruction);
    if (w == nullptr) return;
    Give(*w);
    // A construction place is turned into a survey place, so each survey leaves one place fewer
    // for building in this run.
    w->kind = McSDepositSurvey;
    w->x = at.x;
    w->y = at.y;
    w->direction = at.direction;
    w->capacity = 1;
    w->target = 0;
    // The first laboratory becomes the target, whatever its own job; without one the target stays
    // 0.
    for (const McSWorkPlace& lab : run_.workPlaces) {
        if (lab.kind == McSLaboratoryWork) {
            w->target = lab.object;
            break;
        }
    }
}

// Goes through the kinds in the order of the player's wishes and returns the first that can be had
// now. A breastwork needs no weapon, and a turret needs its technology. With the weapon test, a
// successful search also overwrites run_.best.
int32_t SkirmishPlanner::FortificationChoice(const McSFortification& f, bool weaponTest) {
    for (const int32_t kind : f.kinds) {
        if (kind == world::BuildingKind::Breastwork) return kind;
        if (kind != world::BuildingKind::Bunker && kind != world::BuildingKind::Turret) continue;
        if (kind == world::BuildingKind::Turret && !Researched(TechAI)) continue;
        if (!weaponTest || SearchFactories(nullptr, f.weapons) != nullptr) return kind;
    }
    return 0;
}

// Brings one fortification position towards the wish list, at most one step a run: build it,
// change its kind, help finish it, or give it a weapon. A McSFortify item is content with any
// listed kind and weapon, while a McSImproveFortification item goes on as long as a better one can
// be had.
void SkirmishPlanner::Fortify(const McSStrategyItem& item) {
    if (item.value < 1 || item.value > McSFortificationCount) return;
    const McSFortification& f = state_.fortifications[static_cast<size_t>(item.value - 1)];
    if (f.kinds.empty()) return;
    // Breastwork, bunker and turret share one position list, so asking for the breastwork gives
    // the hex for whichever kind is chosen.
    const McSPosition* at = PositionOf(world::BuildingKind::Breastwork, item.position, false);
    if (at == nullptr) return;
    world::tbuilding* b = world::As<world::tbuilding>(world::OccupantAt(at->x, at->y));
    // Three uses: target 0 with a type and hex for a new building, a target with a type for a
    // change of kind, and a target with type 0 for helping to finish what is already going up.
    const auto construct = [&](int32_t target, int32_t type, uint8_t capacity, bool onHex) {
        McSWorkPlace* w = FreePlace(McSConstruction);
        if (w == nullptr) return;
        Give(*w);
        w->target = target;
        w->buildingType = static_cast<int16_t>(type);
        w->capacity = capacity;
        if (onHex) {
            w->x = at->x;
            w->y = at->y;
            w->direction = at->direction;
        }
    };
    if (b == nullptr) {
        // Nothing stands here to bring a weapon along, so a bunker or turret is chosen only if a
        // factory can make one.
        const int32_t q = FortificationChoice(f, true);
        const int32_t type = q > 0 ? world::FindBuildingTypeOfNation(q, state_.nation) : 0;
        if (type == 0 || !CanPlace(type, *at)) return;
        const world::MaterialAmounts cost = world::BuildingTypeCost(type);
        if (!Short(cost.cans, cost.oil, cost.aldurite)) construct(0, type, 1, true);
        Reserve(cost.cans, cost.oil, cost.aldurite);
        return;
    }
    const int32_t kind = world::ObjectBuildingKind(b);
    if (b->side != state_.side || kind < world::BuildingKind::Breastwork || kind > world::BuildingKind::Turret) return;
    // A building that already has a weapon skips the factory test, since a change of kind does not
    // depend on making a new one.
    const bool acceptable =
        item.type == McSFortify ? IntListContains(kind, f.kinds) : kind == FortificationChoice(f, b->turretWeapon == 0);
    if (!acceptable) {
        if (world::IsUnderConstruction(b)) return;
        const int32_t q = FortificationChoice(f, b->turretWeapon == 0);
        if (q <= 0) return;
        const int32_t type = world::FindBuildingTypeOfNation(q, b->nation);
        if (type == 0) return;
        const world::MaterialAmounts cost = world::BuildingTypeCost(type);
        if (!Short(cost.cans, cost.oil, cost.aldurite)) construct(b->id, type, FootprintCapacity(*b), false);
        Reserve(cost.cans, cost.oil, cost.aldurite);
        return;
    }
    if (world::IsUnderConstruction(b)) {
        // No cost is tested or reserved for helping to finish a building.
        construct(b->id, 0, FootprintCapacity(*b), false);
        return;
    }
    if (kind != world::BuildingKind::Bunker && kind != world::BuildingKind::Turret) return;
    // The rank of the mounted weapon in the wish list; the end when the weapon is not listed or
    // there is none.
    const auto place = std::find(f.weapons.begin(), f.weapons.end(), static_cast<int32_t>(b->turretWeapon));
    if (item.type == McSFortify && place != f.weapons.end()) return;
    McSWorkPlace* factory = SearchFactories(nullptr, f.weapons);
    if (item.type == McSImproveFortification) {
        if (factory == nullptr) return;
        const auto best = std::find(f.weapons.begin(), f.weapons.end(), static_cast<int32_t>(run_.best.weapon));
        // Only a weapon that stands earlier in the list is worth making. With the second one
        // mounted, only the first leads to a job; with an unlisted one, any listed weapon does.
        if (place != f.weapons.end() && best >= place) return;
    }
    const McSProduction cost = factory != nullptr ? run_.best : McSProduction{.cans = NoFactoryWeaponCans};
    // Short comes first on purpose of its side effect: lacking cans raise the crate job even when
    // no factory is free.
    if (!Short(cost.cans, cost.oil, cost.aldurite) && factory != nullptr) {
        Give(*factory);
        factory->target = b->id;
        // The place's hex, direction and type fields carry the parts of the production here. For a
        // weapon alone the chassis, engine and control are 0.
        factory->x = cost.chassis;
        factory->y = cost.engine;
        factory->direction = cost.control;
        factory->buildingType = cost.weapon;
    }
    Reserve(cost.cans, cost.oil, cost.aldurite);
}

// The free factory place with the highest score, the first among equals. run_.best is written
// together with the choice and keeps its older content when the result is null, so callers may
// read it only after a hit.
McSWorkPlace* SkirmishPlanner::SearchFactories(const McSVehicleGroup* group, const McIntList& weapons) {
    McSWorkPlace* best = nullptr;
    int32_t bestScore = 0;
    for (McSWorkPlace& w : run_.workPlaces) {
        if (w.kind != McSFactoryWork || w.state != McSFree) continue;
        const world::tbuilding* factory = world::As<world::tbuilding>(McObjectOfUnit(w.object));
        if (factory == nullptr) continue;
        McSProduction production;
        const int32_t score = McSFactoryScore(*factory, group, weapons, run_.oilMine, run_.aldurMine, production);
        if (score > bestScore) {
            bestScore = score;
            best = &w;
            run_.best = production;
        }
    }
    return best;
}

// Gives one factory a job when the group has fewer vehicles than the item wants. One item starts
// at most one vehicle a run, and larger gaps close over several runs.
void SkirmishPlanner::Vehicles(const McSStrategyItem& item) {
    if (item.count < 1 || item.count > McSGroupCount || item.value < 1 || item.value > McSGroupCount) return;
    const McSVehicleGroup& g = state_.groups[static_cast<size_t>(item.value - 1)];
    // The count is of vehicles still on the map, because PruneGroups ran before.
    if (!g.defined || g.vehicles.count >= item.count) return;
    McSWorkPlace* factory = SearchFactories(&g, g.weapons);
    const McSProduction cost = factory != nullptr ? run_.best : McSProduction{.cans = NoFactoryVehicleCans};
    if (!Short(cost.cans, cost.oil, cost.aldurite) && factory != nullptr) {
        Give(*factory);
        factory->x = cost.chassis;
        factory->y = cost.engine;
        factory->direction = cost.control;
        factory->buildingType = cost.weapon;
    }
    Reserve(cost.cans, cost.oil, cost.aldurite);
}

// For a laboratory kind up to 9 any laboratory will do: an idle one scores 200 - 2 * kind and a
// busy one 100 - kind, so kinds 6 to 8 give 188 to 184 against 94 to 92, and idle comes first.
// Above 9 the building must carry the extension, and the power of its base decides.
McSWorkPlace* SkirmishPlanner::ChooseLaboratory(int32_t labKind) {
    McSWorkPlace* best = nullptr;
    int32_t bestScore = 0;
    for (McSWorkPlace& w : run_.workPlaces) {
        if (w.kind != McSLaboratoryWork || w.state != McSFree) continue;
        const world::tbuilding* lab = world::As<world::tbuilding>(McObjectOfUnit(w.object));
        if (lab == nullptr) continue;
        const int32_t kind = world::ObjectBuildingKind(lab);
        const bool idle = lab->activity == 0;
        int32_t score = 0;
        if (labKind <= 9) {
            score = idle ? 200 - 2 * kind : 100 - kind;
        } else if (lab->baseNumber > 0 && (world::BuildingKindOf(lab->labPartA) == labKind ||
                                           world::BuildingKindOf(lab->labPartB) == labKind)) {
            const world::ResourcePool* pool = world::PoolOfBase(lab->baseNumber);
            // Without power the score is 0 and the laboratory is not chosen. At a power level of
            // 50, a busy laboratory of kind 8 scores 50 and an idle one of kind 7 scores 200.
            score = pool != nullptr ? pool->powerLevel : 0;
            if (kind == 7) score *= 2;
            if (idle) score *= 2;
        }
        if (score > bestScore) {
            bestScore = score;
            best = &w;
        }
    }
    return best;
}

// Works on the item's technology or, while that still needs others, on one that can be researched
// first. Research takes nothing from the material budget, and the item is done once its own
// technology is known.
void SkirmishPlanner::Research(const McSStrategyItem& item) {
    int32_t t = item.value;
    if (t < 1 || t > world::MaxTechnology || Researched(t)) return;
    // Down the first unresearched prerequisite, else the second, to a technology that needs nothing more (bounded:
    // prerequisites in the rules that loop end there).
    for (int32_t step = 0; step < world::MaxTechnology; ++step) {
        const auto& required = world::DefTechnologies[static_cast<size_t>(t)].required;
        const auto open = [this](int32_t r) { return r >= 1 && r <= world::MaxTechnology && !Researched(r); };
        if (open(required[0]))
            t = required[0];
        else if (open(required[1]))
            t = required[1];
        else
            break;
    }
    // These four technologies get no job while the player has no apeman among the members.
    if ((t == 2 || t == 3 || t == 4 || t == 11) && Count(McSApemen) == 0) return;
    McSWorkPlace* lab = ChooseLaboratory(world::DefTechnologies[static_cast<size_t>(t)].laboratory);
    if (lab == nullptr) return;
    Give(*lab);
    // The hex field carries the technology number for laboratory work.
    lab->x = static_cast<int16_t>(t);
}

// Gives out jobs in strategy order, so earlier items get first call on the free places and on the
// materials. The budget starts from the base's pool, or at 0 without a base.
void SkirmishPlanner::WalkStrategy() {
    const world::ResourcePool* pool = run_.baseNumber > 0 ? world::PoolOfBase(run_.baseNumber) : nullptr;
    run_.cans = pool != nullptr ? pool->cans : 0;
    run_.oil = pool != nullptr ? pool->oil : 0;
    run_.aldurite = pool != nullptr ? pool->aldurite : 0;
    run_.itemCounter = 1;
    // An oil power plant without oil gives the base no power, and then no work place asks for oil: the crates,
    // which bring oil as well as cans, come first.
    if (run_.oilPlant && run_.oil <= 0) {
        if (McSWorkPlace* crates = FreePlace(McSCrateCollecting)) Give(*crates);
    }
    // By index: a copy of nothing, and the strategy is not changed while it is walked.
    for (size_t i = 0; i < state_.strategy.size(); ++i) {
        // item_ is the place in the list and counts from 1; the counter sets the priority and runs
        // ahead of it after a blank.
        const McSStrategyItem item = state_.strategy[i];
        item_ = static_cast<int32_t>(i + 1);
        switch (item.type) {
            case McSBuild: Build(item); break;
            case McSFortify:
            case McSImproveFortification: Fortify(item); break;
            case McSVehicles: Vehicles(item); break;
            case McSResearch: Research(item); break;
            // Called only for its side effect: when cans are below the wanted stock, the crate job
            // is raised to this item. Nothing is reserved.
            case McSMaterials: Short(item.count, 0, 0); break;
            // Lowers everything after it: a blank of value 4 at counter 3 puts the next item at
            // counter 8, including the step below.
            case McSBlank: run_.itemCounter += item.value; break;
            default: break;
        }
        ++run_.itemCounter;
    }
    item_ = 0;
}

// A vehicle without a parking area counts as inside, so it is not sent anywhere.
bool SkirmishPlanner::InParkingArea(const world::tmapobject& vehicle) const {
    const zorl::McPlace* area = McSParkingArea(state_, vehicle);
    return area == nullptr || McPlaceContains(vehicle, *area);
}

// Drops the places that got no job, and adds the parking job when the player has parked vehicles.
void SkirmishPlanner::CleanUp() {
    std::vector<McSWorkPlace> kept;
    for (McSWorkPlace& w : run_.workPlaces) {
        if (w.state == McSGivenJob) {
            kept.push_back(std::move(w));
        } else if (w.kind == McSCrateCollecting) {
            // Unwanted crate collecting stays as a job of priority 0, below the others, instead of
            // vanishing.
            w.priority = 0.0;
            w.state = McSGivenJob;
            kept.push_back(std::move(w));
        }
    }
    run_.workPlaces = std::move(kept);
    if (state_.parked.count == 0) return;
    int32_t outside = 0;
    for (int32_t e = 0; e < state_.parked.count; ++e) {
        const world::tvehicle* v =
            world::As<world::tvehicle>(McObjectOfUnit(state_.parked.ids[static_cast<size_t>(e)]));
        // Only vehicles that need a driver, have no group task and stand outside their area call
        // for workers.
        if (v != nullptr && v->control == world::VehicleControl::Manual && v->taskHandle == 0 && !InParkingArea(*v))
            ++outside;
    }
    // Added after the unused places are gone. With no vehicle outside it still exists, with
    // capacity 0.
    if (McSWorkPlace* w = AddWorkPlace(McSParkingWork, 0)) {
        w->state = McSGivenJob;
        w->priority = McSPriority(ParkingItem);
        w->capacity = static_cast<uint8_t>(std::min(outside, 255));
    }
}

}  // namespace

// Follows upgradedFrom, which is a building kind, back to the type that is built from the ground;
// a negative value means there is no earlier one. It stops at the current type when the nation has
// no type of the earlier kind, and type 0 comes back as 0.
int32_t McSFirstTypeOfChain(int32_t type, int32_t nation) {
    // Bounded: a chain in the rules that loops ends there.
    for (int32_t step = 0; step < world::MaxBuilding && type != 0; ++step) {
        const world::tdefbuilding* def = PlanningDef(type);
        if (def == nullptr || def->upgradedFrom < 0) break;
        const int32_t from = world::FindBuildingTypeOfNation(def->upgradedFrom, nation);
        if (from == 0 || from == type) break;
        type = from;
    }
    return type;
}

// The area of the first group that holds the vehicle and has one, else the player's own. When the
// chosen area does not exist on the map the result is null; a group's missing area does not fall
// back to the player's. The pointer goes into the state.
const zorl::McPlace* McSParkingArea(const McSkirmishState& state, const world::tmapobject& vehicle) {
    const zorl::McPlace* area = nullptr;
    for (const McSVehicleGroup& g : state.groups) {
        if (g.defined && g.parking.kind == zorl::McPlace::Kind::Area && McIdArrayHas(vehicle.id, g.vehicles)) {
            area = &g.parking;
            break;
        }
    }
    if (area == nullptr && state.parking.kind == zorl::McPlace::Kind::Area) area = &state.parking;
    if (area == nullptr || world::AreaAt(area->area) == nullptr) return nullptr;
    return area;
}

// 1.25 to the power of 100 - n, so each step down the strategy divides the priority by 1.25: n =
// 97 gives 1.953, n = 100 gives 1 and n = 103 gives 0.512. The loops stop at infinity or 0, where
// further steps change nothing.
double McSPriority(int32_t n) {
    double p = 1.0;
    if (n <= 100) {
        for (int32_t e = 100 - n; e > 0 && !std::isinf(p); --e) p *= 1.25;
    } else {
        for (int32_t e = n - 100; e > 0 && p != 0.0; --e) p /= 1.25;
    }
    return p;
}

// Walks weapon, chassis, engine and control in wish order and scores the first combination the
// factory can make: 10000, or 20000 for a factory already producing a match, less the entries
// tried. When the first of each list works, 4 entries were tried and the score is 9996. 0 means
// nothing suits. The production is filled only on success.
int32_t McSFactoryScore(const world::tbuilding& factory, const McSVehicleGroup* group, const McIntList& weapons,
                        bool oilMine, bool aldurMine, McSProduction& production) {
    const bool producing = factory.activity == world::actProduce;
    // Only an idle, paused or producing factory is considered.
    if (!producing && factory.activity != 0 && factory.activity != world::actPaused) return 0;
    const auto& r = factory.research;
    int32_t count = 0;
    // Whether the combination ends the walk; fills the production.
    const auto take = [&](int32_t c, int32_t e, int32_t k, int32_t w) {
        if (producing) {
            // A busy factory matches only what it is making now, with the weapon alone compared
            // when there is no group. This lets an item carry on its production in a later run.
            if (group != nullptr ? (c != r[1] || e != r[2] || k != r[3] || w != r[4]) : w != r[4]) return false;
            // The costs are left at their defaults, so a production already under way is not
            // charged its price again.
            production = {static_cast<int16_t>(c), static_cast<int16_t>(e), static_cast<int16_t>(k),
                          static_cast<int16_t>(w)};
            return true;
        }
        int32_t reason = 0;
        if (group != nullptr && !world::CanConstructVehicle(c, e, k, w, reason)) return false;
        const world::MaterialAmounts cost = world::VehicleCost(c, e, k, w);
        // Oil or aldurite must come from a mine of the base; a stock in the pool is not enough
        // here.
        if ((cost.oil > 0 && !oilMine) || (cost.aldurite > 0 && !aldurMine)) return false;
        production = {static_cast<int16_t>(c),
                      static_cast<int16_t>(e),
                      static_cast<int16_t>(k),
                      static_cast<int16_t>(w),
                      cost.cans,
                      cost.oil,
                      cost.aldurite};
        return true;
    };
    const auto usable = [&](const auto& table, int32_t last, int32_t part) {
        // What is already being made needs no test of technology or extension.
        if (producing) return true;
        if (part < 1 || part > last) return false;
        const auto& def = table[static_cast<size_t>(part)];
        return (def.technology == 0 || PlanningResearched(factory.side, def.technology)) &&
               world::FactoryHasExtension(&factory, def.producedIn);
    };
    const world::tdefvehicles& v = world::DefVehicles;
    const int32_t base = producing ? 20000 : 10000;
    const McIntList& weaponList = group != nullptr ? group->weapons : weapons;
    for (const int32_t w : weaponList) {
        ++count;
        if (!usable(v.weapon, world::MaxWeapon, w)) continue;
        if (group == nullptr) {
            // Without a group only the weapon list is walked, so the third weapon scores 9997.
            if (take(0, 0, 0, w)) return base - count;
            continue;
        }
        for (const int32_t c : group->chassis) {
            ++count;
            if (!usable(v.chassis, world::MaxChassis, c)) continue;
            for (const int32_t e : group->engines) {
                ++count;
                if (!usable(v.engine, world::MaxEngine, e)) continue;
                for (const int32_t k : group->controls) {
                    ++count;
                    if (!usable(v.control, world::MaxControl, k)) continue;
                    if (take(c, e, k, w)) return base - count;
                }
            }
        }
    }
    return 0;
}

// False when the slot has no skirmish state or no usable worker; the caller must not go on to the
// assignment then, as the work places were not rebuilt.
bool McSkirmishPlan(int32_t slot, McSkirmishRun& run) {
    McSkirmishState* state = McSkirmishStateOf(slot);
    if (state == nullptr) return false;
    SkirmishPlanner planner(McSlotAt(slot), *state, run);
    if (!planner.Classify()) return false;
    planner.RefreshCrates();
    planner.PruneGroups();
    planner.BuildWorkPlaces();
    planner.WalkStrategy();
    planner.CleanUp();
    return true;
}

// Returns the former hook so that a caller can put it back; an empty hook turns the messages off.
SkirmishDiagnosticHook SetSkirmishDiagnosticHook(SkirmishDiagnosticHook hook) {
    return std::exchange(PlanningDiagnostics(), std::move(hook));
}

}  // namespace ai
