#include "ai/defend_task.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "ai/task_persistence.h"
#include "gameflow/gsformat/gs_checks.h"
#include "gameflow/gsformat/gs_keywords.h"
#include "simulation/weapon_reach.h"
#include "world/hex_geometry.h"
#include "world/imagined_properties.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_table.h"
#include "world/order_queue.h"
#include "world/rules_buildings.h"
#include "world/rules_people.h"
#include "world/rules_upgrades.h"

namespace ai {

namespace kw = flow::kw;
using world::BuildingKind;
using world::HumanClass;

namespace {

// The technologies that open the nations' special classes (tech_LasSight, tech_Mortar, tech_Bazooka).
constexpr int32_t DefendLasSightTech = 12;
constexpr int32_t DefendMortarTech = 41;
constexpr int32_t DefendBazookaTech = 44;
// Shot kinds that make a vehicle no fighter.
constexpr uint8_t DefendNonFightingShotA = 17;
constexpr uint8_t DefendNonFightingShotB = 18;
// A building's occupant in this place stays where it is when the building's occupants are called up.
constexpr int32_t DefendKeptOccupantPlace = 6;
constexpr int32_t DefendMostFreePlaces = 5;
constexpr int32_t DefendWalkFactor = 100;
constexpr int32_t DefendDriveFactor = 130;
constexpr int32_t DefendDriveStart = 50;
constexpr int32_t DefendStepsInFront = 5;

McDefendState* DefendStateOf(int32_t slot) {
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Defend) return nullptr;
    return static_cast<McDefendState*>(s.state.get());
}

// The registry state in the slot of a handle whose state has that handle, or null.
McRegistryState* DefendRegistryInSlotOf(int32_t handle) {
    const int32_t slot = handle % McHandleStep;
    if (!McIsSlot(slot)) return nullptr;
    McTaskSlot& s = McSlotAt(slot);
    if (s.kind != McKind::Registry || s.state == nullptr) return nullptr;
    auto* state = static_cast<McRegistryState*>(s.state.get());
    return state->handle == handle ? state : nullptr;
}

// The hex a unit stands on: a human inside something at its container's hex.
world::HexPos DefendHexOf(const world::tmapobject& object) {
    if (const world::tclovek* human = world::As<world::tclovek>(&object)) {
        if (const world::tmapobject* container = human->container.get()) return {container->x, container->y};
    }
    return {object.x, object.y};
}

int32_t DefendDistance(world::HexPos a, world::HexPos b) {
    return world::HexDistance(a.x, a.y, b.x, b.y);
}

// An order appended to the unit's queue.
world::OrderNode& DefendOrder(world::tmapobject& unit, uint8_t letter) {
    world::OrderNode* node = world::AddOrder(unit, false);
    node->letter = letter;
    return *node;
}

void DefendOrderAt(world::tmapobject& unit, uint8_t letter, world::HexPos hex) {
    world::OrderNode& node = DefendOrder(unit, letter);
    node.x = hex.x;
    node.y = hex.y;
}

void DefendOrderOn(world::tmapobject& unit, uint8_t letter, world::tmapobject& target) {
    DefendOrder(unit, letter).target = &target;
}

// A move into a place: an area by its number, a circle to its centre hex.
void DefendMoveToPlace(world::tmapobject& unit, const zorl::McPlace& place) {
    if (place.kind == zorl::McPlace::Kind::Area) {
        DefendOrder(unit, 'M').param2 = place.area;
    } else if (place.kind == zorl::McPlace::Kind::Circle) {
        DefendOrderAt(unit, 'M', {place.x, place.y});
    }
}

// Driving to an object: to the hex five steps in front of it, then the crew gets out.
void DefendDriveTo(world::tmapobject& vehicle, const world::tmapobject& target) {
    DefendOrderAt(vehicle, 'M', world::StepHex({target.x, target.y}, target.dir, DefendStepsInFront));
    DefendOrder(vehicle, 'U');
}

// An armed vehicle: an ordinary one with an attack, whose shot kind is a fighting one.
bool IsDefendArmedVehicle(const world::tvehicle& vehicle) {
    return vehicle.vehicleType == world::VehicleType::Combined && vehicle.maxRange > 0 &&
           vehicle.shotKind != DefendNonFightingShotA && vehicle.shotKind != DefendNonFightingShotB;
}

// The category of a human's class; 0 for a class that is never called up.
int32_t DefendCategoryOfClass(int32_t humanClass) {
    switch (humanClass) {
        case HumanClass::Soldier: return 1;
        case HumanClass::Sniper:
        case HumanClass::Mortarman:
        case HumanClass::Bazooker: return 2;
        case HumanClass::Mechanic: return 3;
        case HumanClass::Engineer:
        case HumanClass::Scientist: return 4;
        case HumanClass::DesertWarrior:
        case HumanClass::ApemanSoldier: return 5;
        case HumanClass::Apeman:
        case HumanClass::ApemanEngineer:
        case HumanClass::ApemanKamikaze: return 6;
        default: return 0;
    }
}

// The classes that fight as they are: the others retrain on their way to an attack when a barracks is near.
bool DefendFightsAsItIs(int32_t humanClass) {
    return humanClass == HumanClass::Soldier || humanClass == HumanClass::Sniper ||
           humanClass == HumanClass::Mortarman || humanClass == HumanClass::Bazooker ||
           humanClass == HumanClass::ApemanSoldier;
}

// The range of the first attack of a class in the rules.
int32_t DefendClassRange(int32_t humanClass) {
    if (humanClass < 1 || humanClass > world::MaxClass) return 0;
    const world::tdefclass& c = world::DefHuman.humanClass[static_cast<size_t>(humanClass)];
    return c.attackCount >= 1 ? c.attacks[0].range : 0;
}

// The reach the defend task reckons for a human of the class in a barracks or an armoury: the class's range and 1,
// with the side's range upgrade of a soldier, a sniper or a bazooker.
int32_t DefendTrainedReach(int32_t humanClass, int32_t side) {
    int32_t reach = DefendClassRange(humanClass) + 1;
    switch (humanClass) {
        case HumanClass::Soldier: reach += world::UpgradeValue(world::UpgradeEntry::SoldierRange, side); break;
        case HumanClass::Sniper: reach += world::UpgradeValue(world::UpgradeEntry::SniperRange, side); break;
        case HumanClass::Bazooker: reach += world::UpgradeValue(world::UpgradeEntry::MortarRange, side); break;
        default: break;
    }
    return reach;
}

// The capacity of a building's type for humans.
int32_t DefendHumansRoom(const world::tbuilding& building) {
    if (building.buildingType < 1 || building.buildingType > world::MaxBuilding) return 0;
    return world::DefBuildings.building[building.buildingType].humans;
}

// A value of a script list element, or null when the list has no such element.
const zorl::tvar* DefendOptionValue(const zorl::tvar& element) {
    if (element.kind != zorl::VarKind::List || element.first == nullptr || element.first->next == nullptr)
        return nullptr;
    return &element.first->next->value;
}

void ApplyDefendOption(McDefendState& state, const zorl::tvar& element) {
    if (element.kind != zorl::VarKind::List) {
        const int32_t flag = zorl::var_to_int(element);
        const bool on = flag > 0;
        switch (flag < 0 ? -flag : flag) {
            case McDefChangeToSoldiers: state.changeToSoldiers = on; break;
            case McDefChangeToMechanics: state.changeToMechanics = on; break;
            default: break;
        }
        return;
    }
    const zorl::tvar* value = DefendOptionValue(element);
    if (value == nullptr) return;
    switch (zorl::var_to_int(element.first->value)) {
        case McDefAdvantage: state.advantage = zorl::var_to_int(*value); break;
        case McDefAreaDontLeave: zorl::McPlaceFromVar(state.areaDontLeave, *value); break;
        case McDefRetreatLivesPeople: state.retreatLivesPeople = zorl::var_to_int(*value); break;
        case McDefRetreatLivesVehicles: state.retreatLivesVehicles = zorl::var_to_int(*value); break;
        case McDefRetreatAreaPeople: zorl::McPlaceFromVar(state.retreatAreaPeople, *value); break;
        case McDefRetreatAreaVehicles: zorl::McPlaceFromVar(state.retreatAreaVehicles, *value); break;
        default: break;
    }
}

void WriteDefendInt(flow::GsWriter& out, uint8_t keyword, int32_t value) {
    out.WriteKeyword(keyword);
    out.WriteInt(value);
    out.NewLine();
}

void WriteDefendBool(flow::GsWriter& out, uint8_t keyword, bool value) {
    out.WriteKeyword(keyword);
    out.WriteBool(value);
    out.NewLine();
}

void WriteDefendPlace(flow::GsWriter& out, uint8_t keyword, const zorl::McPlace& place) {
    McWritePlaceKeyword(out, keyword, place);
    out.NewLine();
}

// The retraining building a change asks for, lengthening the way from `from` to the target least (by fewer hexes
// than the limit): barracks before armouries, workshops before factories, each in object-number order, the first
// of equal ways.
world::tbuilding* FindDefendRetrainingBuilding(int32_t side, world::HexPos from, const world::tmapobject* target,
                                               McDefendRetrain retrain) {
    std::array<int32_t, 2> kinds{};
    switch (retrain) {
        case McDefendRetrain::None: return nullptr;
        case McDefendRetrain::Soldier:
        case McDefendRetrain::Special: kinds = {BuildingKind::Barracks, BuildingKind::Armoury}; break;
        case McDefendRetrain::Mechanic: kinds = {BuildingKind::Workshop, BuildingKind::Factory}; break;
    }
    const int32_t direct = target != nullptr ? DefendDistance(from, {target->x, target->y}) : 0;
    world::tbuilding* best = nullptr;
    int32_t bestWay = 0;
    const int32_t last = world::ObjectCount();
    for (const int32_t kind : kinds) {
        for (int32_t n = 1; n <= last; ++n) {
            world::tbuilding* building = world::As<world::tbuilding>(world::ObjectAt(n));
            if (building == nullptr || !building->placed || building->side != side ||
                world::ObjectBuildingKind(building) != kind || !world::IsOperational(building))
                continue;
            const world::HexPos at{building->x, building->y};
            const int32_t way =
                DefendDistance(from, at) + (target != nullptr ? DefendDistance(at, {target->x, target->y}) : 0);
            if (way - direct >= McDefendDetourLimit) continue;
            if (best == nullptr || way < bestWay) {
                best = building;
                bestWay = way;
            }
        }
    }
    return best;
}

// A leg at a speed: distance x factor div speed, or none at a speed of 0.
bool DefendLeg(int32_t distance, int32_t factor, int32_t speed, int32_t& cost) {
    if (speed <= 0) return false;
    cost = distance * factor / speed;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The plan

class DefendPlanner {
public:
    DefendPlanner(int32_t slot, McDefendState& state, McRegistryState& registry)
        : slot_(slot), handle_(state.handle), state_(state), registry_(registry) {}

    void Run();
    // The wounded units sent back at this plan, with their places.
    struct Retreat {
        world::ObjectRef unit;
        zorl::McPlace place;
    };
    const std::vector<Retreat>& Retreats() const { return retreats_; }

private:
    using HumanList = std::vector<world::Ref<world::tclovek>>;
    using Groups = std::array<HumanList, McDefendCategories + 1>;  // category c at index c
    enum Group : size_t { Outside = 0, Inside = 1 };

    // A script handler may remove any object while the task takes a unit: objects are held by references, which
    // read as none once their object is gone.
    struct Target {
        world::ObjectRef object;
        McDefendRetrain retrain;  // the change asked of the human sent to it
    };

    bool Alive() const { return McExists(handle_) && McSlotAt(slot_).state.get() == &state_; }
    // Takes the unit into the task; false when the event's handler ended the task.
    bool Take(world::tmapobject& unit) {
        McStepTake(slot_, unit);
        return Alive();
    }
    // Whether the plan stops: the task has gone, or the advantage is reached after the unit just added.
    bool Stop() const { return !Alive() || state_.enough; }
    void Recount() {
        state_.enough = 100.0 * McCompareStrength(state_.ownStrength, registry_.foundStrength) > state_.advantage;
    }

    bool Reaches(const world::tmapobject& from, uint8_t kind, uint8_t shotKind, int32_t minRange,
                 int32_t maxRange) const;
    bool ImaginedReaches(const world::tbuilding& building, const world::tclovek& human, int32_t humanClass,
                         int32_t maxRange) const;
    bool TrainedReaches(const world::tbuilding& building, const world::tclovek* human) const;
    bool Wounded(const world::tmapobject& unit) const;
    void Classify();
    void ClassifyHuman(world::tclovek& human);
    void ClassifyVehicle(world::tvehicle& vehicle);
    void ClassifyBuilding(world::tbuilding& building);

    bool TakeOccupants(world::tbuilding& building);
    bool TakeFromLists(world::tclovek* human);
    bool CallUpPositions();
    bool DeployVehicles();
    bool Man(Group group, std::vector<Target>& targets, int32_t category);
    bool ManBuildings(Group group, int32_t a, int32_t b);
    bool ManVehicles(Group group, int32_t c);
    bool DeployHumans(Group group, std::initializer_list<int32_t> categories);
    bool Deploy(const world::ObjectRef& unit);
    world::tmapobject* NearestEnemy(world::HexPos from) const;
    world::tclovek* ChooseUnit(Group group, int32_t category, McDefendRetrain retrain, const world::tmapobject& target,
                               McDefendRoute& route, int32_t& newClass);
    void SendUnit(world::tclovek& human, const McDefendRoute& route, int32_t newClass, world::tmapobject* target);
    void SortByValue(std::vector<Target>& list) const;
    int64_t Value(const world::tmapobject& unit) const;

    int32_t slot_;
    int32_t handle_;
    McDefendState& state_;
    McRegistryState& registry_;
    const world::tclovek* strongest_ = nullptr;
    std::array<Groups, 2> humans_;
    std::vector<world::Ref<world::tbuilding>> occupiedBunkers_;  // with the turrets
    std::vector<world::Ref<world::tbuilding>> occupiedBreastworks_;
    std::vector<world::Ref<world::tbuilding>> occupiedBarracks_;  // and armouries
    std::vector<Target> emptyBunkers_;
    std::vector<Target> emptyBreastworks_;
    std::vector<Target> freePlaces_;  // a barracks or armoury once per free place, up to 5
    std::vector<world::Ref<world::tvehicle>> readyVehicles_;
    std::vector<Target> unmannedVehicles_;
    std::vector<Retreat> retreats_;
};

// Whether a shooter of the kind and shot kind standing where `from` stands reaches an object of the found list with
// the ranges given. The test runs on a probe of its own, so that no unit is touched by it.
bool DefendPlanner::Reaches(const world::tmapobject& from, uint8_t kind, uint8_t shotKind, int32_t minRange,
                            int32_t maxRange) const {
    world::tclovek probe;
    probe.kind = kind;
    probe.side = from.side;
    probe.x = from.x;
    probe.y = from.y;
    probe.dir = from.dir;
    probe.shotKind = shotKind;
    const int32_t count = std::clamp<int32_t>(registry_.foundCount, 0, McRegistryObjects);
    for (int32_t k = 0; k < count; ++k) {
        world::tmapobject* enemy = McObjectOfUnit(registry_.foundList[static_cast<size_t>(k)]);
        if (enemy != nullptr && sim::WeaponCanReach(&probe, enemy, minRange, maxRange)) return true;
    }
    return false;
}

// The human imagined in the building in the class, with the shot kind and least range it would have there.
bool DefendPlanner::ImaginedReaches(const world::tbuilding& building, const world::tclovek& human, int32_t humanClass,
                                    int32_t maxRange) const {
    world::ImagineObjectProperties(&building, &human, humanClass);
    const world::tclovek& imagined = *world::ImaginedObjects.human;
    return Reaches(building, world::ObjectKind::Human, imagined.shotKind, imagined.minRange, maxRange);
}

// Whether a soldier in the barracks or armoury would reach an enemy, or in a barracks the nation's special class
// when the side has its technology; the soldier is imagined after the human given.
bool DefendPlanner::TrainedReaches(const world::tbuilding& building, const world::tclovek* human) const {
    if (human == nullptr) return false;
    if (ImaginedReaches(building, *human, HumanClass::Soldier, DefendTrainedReach(HumanClass::Soldier, state_.side)))
        return true;
    if (world::ObjectBuildingKind(&building) != BuildingKind::Barracks) return false;
    const int32_t special = McDefendSpecialClass(building.nation, state_.side);
    return special != 0 && ImaginedReaches(building, *human, special, DefendTrainedReach(special, state_.side));
}

bool DefendPlanner::Wounded(const world::tmapobject& unit) const {
    if (unit.lives <= 0) return false;
    if (world::As<world::tclovek>(&unit) != nullptr) return unit.lives < state_.retreatLivesPeople;
    const world::tvehicle* vehicle = world::As<world::tvehicle>(&unit);
    return vehicle != nullptr && IsDefendArmedVehicle(*vehicle) && unit.lives < state_.retreatLivesVehicles;
}

void DefendPlanner::Classify() {
    const McIntList candidates = state_.candidates;
    int32_t strongestRange = -1;
    for (const int32_t number : candidates) {
        const world::tclovek* human = world::As<world::tclovek>(McObjectOfUnit(number));
        if (human == nullptr || !McCanTake(slot_, *human) || !human->placed || human->side != state_.side) continue;
        if (human->maxRange > strongestRange) {
            strongest_ = human;
            strongestRange = human->maxRange;
        }
    }
    for (const int32_t number : candidates) {
        world::tmapobject* unit = McObjectOfUnit(number);
        if (unit == nullptr || !McCanTake(slot_, *unit) || !unit->placed || unit->side != state_.side) continue;
        // A unit below its retreat limit is unfit for duty at the default limits (250 lives and fewer), yet it is
        // the one that is to retreat: the wounded are classified without the readiness test.
        if (!Wounded(*unit) && !world::IsReadyForDuty(unit)) continue;
        world::ClearOrders(unit);
        if (auto* human = world::As<world::tclovek>(unit)) {
            ClassifyHuman(*human);
        } else if (auto* vehicle = world::As<world::tvehicle>(unit)) {
            ClassifyVehicle(*vehicle);
        } else if (auto* building = world::As<world::tbuilding>(unit)) {
            ClassifyBuilding(*building);
        }
    }
}

void DefendPlanner::ClassifyHuman(world::tclovek& human) {
    if (human.lives < state_.retreatLivesPeople) {
        DefendMoveToPlace(human, state_.retreatAreaPeople);
        retreats_.push_back({world::ObjectRef(&human), state_.retreatAreaPeople});
        return;
    }
    const int32_t category = DefendCategoryOfClass(human.humanClass);
    if (category == 0) return;
    const world::tmapobject* container = human.container.get();
    if (container == nullptr) {
        humans_[Outside][static_cast<size_t>(category)].emplace_back(&human);
        return;
    }
    // A human in an armed vehicle comes with its vehicle.
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(container);
        vehicle && IsDefendArmedVehicle(*vehicle))
        return;
    humans_[Inside][static_cast<size_t>(category)].emplace_back(&human);
}

void DefendPlanner::ClassifyVehicle(world::tvehicle& vehicle) {
    if (!IsDefendArmedVehicle(vehicle)) return;
    if (vehicle.lives < state_.retreatLivesVehicles) {
        DefendMoveToPlace(vehicle, state_.retreatAreaVehicles);
        retreats_.push_back({world::ObjectRef(&vehicle), state_.retreatAreaVehicles});
        return;
    }
    switch (vehicle.control) {
        case world::VehicleControl::Manual:
            if (vehicle.driver) {
                readyVehicles_.emplace_back(&vehicle);
            } else {
                unmannedVehicles_.push_back({world::ObjectRef(&vehicle), McDefendRetrain::Mechanic});
            }
            break;
        case world::VehicleControl::Remote:
            // A remote vehicle without its operator's link waits for one; the plan does not call it up.
            if (world::HasRemoteLink(&vehicle)) readyVehicles_.emplace_back(&vehicle);
            break;
        case world::VehicleControl::Computer:
        case world::VehicleControl::Apeman: readyVehicles_.emplace_back(&vehicle); break;
        default: break;  // a ridden vehicle comes with its rider
    }
}

void DefendPlanner::ClassifyBuilding(world::tbuilding& building) {
    if (world::IsUnderConstruction(&building)) return;
    const world::tclovek* occupant = building.occupantCount > 0 ? building.occupants[1].get() : nullptr;
    switch (world::ObjectBuildingKind(&building)) {
        case BuildingKind::Breastwork:
            if (occupant != nullptr) {
                if (Reaches(building, world::ObjectKind::Human, occupant->shotKind, occupant->minRange,
                            occupant->maxRange))
                    occupiedBreastworks_.emplace_back(&building);
            } else if (strongest_ != nullptr &&
                       ImaginedReaches(building, *strongest_, 0,
                                       world::UpgradeValue(world::UpgradeEntry::SoldierRange, state_.side) +
                                           DefendClassRange(HumanClass::Soldier) + 1)) {
                emptyBreastworks_.push_back({world::ObjectRef(&building), McDefendRetrain::Special});
            }
            break;
        case BuildingKind::Bunker: {
            int32_t maxRange = building.maxRange;
            if (building.occupantCount == 0 && strongest_ != nullptr)
                maxRange = world::ImagineObjectProperties(&building, strongest_, 0).range;
            if (!Reaches(building, world::ObjectKind::Building, building.shotKind, building.minRange, maxRange)) break;
            if (building.occupantCount > 0) {
                occupiedBunkers_.emplace_back(&building);
            } else {
                emptyBunkers_.push_back({world::ObjectRef(&building), McDefendRetrain::Soldier});
            }
            break;
        }
        case BuildingKind::Turret:
            if (Reaches(building, world::ObjectKind::Building, building.shotKind, building.minRange, building.maxRange))
                occupiedBunkers_.emplace_back(&building);
            break;
        case BuildingKind::Barracks:
        case BuildingKind::Armoury: {
            if (!TrainedReaches(building, strongest_ != nullptr ? strongest_ : occupant)) break;
            if (building.occupantCount > 0) occupiedBarracks_.emplace_back(&building);
            const int32_t free = std::min(DefendHumansRoom(building) - building.occupantCount, DefendMostFreePlaces);
            for (int32_t k = 0; k < free; ++k)
                freePlaces_.push_back({world::ObjectRef(&building), McDefendRetrain::None});
            break;
        }
        default: break;
    }
}

// Takes the human when it stands in a category list, out of that list; false when the task has gone.
bool DefendPlanner::TakeFromLists(world::tclovek* human) {
    if (human == nullptr) return true;
    for (Groups& groups : humans_) {
        for (HumanList& list : groups) {
            const auto at = std::find_if(list.begin(), list.end(), [human](const auto& r) { return r.get() == human; });
            if (at == list.end()) continue;
            list.erase(at);
            return Take(*human);
        }
    }
    return true;
}

bool DefendPlanner::TakeOccupants(world::tbuilding& building) {
    std::vector<world::Ref<world::tclovek>> occupants;
    for (int32_t k = 1; k <= std::min<int32_t>(building.occupantCount, world::MaxOccupants); ++k)
        if (k != DefendKeptOccupantPlace) occupants.push_back(building.occupants[k]);
    for (const auto& occupant : occupants)
        if (!TakeFromLists(occupant.get())) return false;
    return true;
}

// The units in fighting positions, all of them: bunkers and turrets come themselves with their occupants; of the
// breastworks, barracks and armouries the occupants come.
bool DefendPlanner::CallUpPositions() {
    for (const auto& ref : occupiedBunkers_) {
        world::tbuilding* building = ref.get();
        if (building == nullptr) continue;
        McAddObjectStrength(state_.ownStrength, *building);
        Recount();
        if (!Take(*building)) return false;
        if (ref.get() != nullptr && !TakeOccupants(*ref.get())) return false;
    }
    for (const auto* list : {&occupiedBreastworks_, &occupiedBarracks_}) {
        for (const auto& ref : *list) {
            world::tbuilding* building = ref.get();
            if (building == nullptr) continue;
            McAddObjectStrength(state_.ownStrength, *building);
            Recount();
            if (!TakeOccupants(*building)) return false;
        }
    }
    return Alive();
}

int64_t DefendPlanner::Value(const world::tmapobject& unit) const {
    const McContribution contribution = McUnitStrength(unit);
    int64_t value = 0;
    for (size_t k = 0; k < contribution.size(); ++k)
        value += int64_t{registry_.foundStrength.ceff[k]} * contribution[k];
    return value;
}

void DefendPlanner::SortByValue(std::vector<Target>& list) const {
    std::vector<std::pair<int64_t, Target>> valued;
    for (const Target& t : list) valued.push_back({t.object ? Value(*t.object.get()) : 0, t});
    std::stable_sort(valued.begin(), valued.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; k < list.size(); ++k) list[k] = valued[k].second;
}

bool DefendPlanner::DeployVehicles() {
    std::vector<Target> vehicles;
    for (const auto& ref : readyVehicles_)
        if (ref) vehicles.push_back({world::ObjectRef(ref.get()), McDefendRetrain::None});
    SortByValue(vehicles);
    for (const Target& t : vehicles) {
        if (!Deploy(t.object)) return true;
        world::tvehicle* vehicle = world::As<world::tvehicle>(t.object.get());
        if (vehicle == nullptr) continue;
        McAddObjectStrength(state_.ownStrength, *vehicle);
        Recount();
        if (!TakeFromLists(vehicle->driver.get()) || Stop()) return true;
    }
    return false;
}

world::tmapobject* DefendPlanner::NearestEnemy(world::HexPos from) const {
    world::tmapobject* nearest = nullptr;
    int32_t best = 0;
    const int32_t count = std::clamp<int32_t>(registry_.foundCount, 0, McRegistryObjects);
    for (int32_t k = 0; k < count; ++k) {
        world::tmapobject* enemy = McObjectOfUnit(registry_.foundList[static_cast<size_t>(k)]);
        if (enemy == nullptr) continue;
        const int32_t d = DefendDistance(from, {enemy->x, enemy->y});
        if (nearest == nullptr || d < best) {
            nearest = enemy;
            best = d;
        }
    }
    return nearest;
}

// Sends a unit against the nearest enemy; a human of a class that does not fight as it is goes to a barracks or an
// armoury on the way instead and retrains there. False when the task has gone.
bool DefendPlanner::Deploy(const world::ObjectRef& ref) {
    if (ref.get() == nullptr) return true;
    if (!Take(*ref.get())) return false;
    if (ref.get() == nullptr) return true;
    world::tmapobject& unit = *ref.get();
    world::ClearOrders(&unit);
    world::tclovek* human = world::As<world::tclovek>(&unit);
    if (human != nullptr && world::As<world::tbuilding>(human->container.get()) != nullptr) DefendOrder(unit, 'u');
    world::tmapobject* enemy = NearestEnemy(DefendHexOf(unit));
    if (human != nullptr && !DefendFightsAsItIs(human->humanClass)) {
        world::tbuilding* building =
            FindDefendRetrainingBuilding(state_.side, DefendHexOf(*human), enemy, McDefendRetrain::Soldier);
        if (building != nullptr) {
            int32_t newClass = HumanClass::Soldier;
            if (world::ObjectBuildingKind(building) == BuildingKind::Barracks) {
                if (const int32_t special = McDefendSpecialClass(human->nation, state_.side); special != 0)
                    newClass = special;
            }
            DefendOrderOn(unit, 'e', *building);
            if (newClass != human->humanClass) DefendOrder(unit, '!').param1 = newClass;
            return true;
        }
    }
    if (enemy != nullptr) DefendOrderAt(unit, 'a', {enemy->x, enemy->y});
    return true;
}

// The cheapest human of the group for the target: of the category given, as it is; of any category (0), the
// categories 1 to 6 (1 to 4 when the special class is asked), retraining where the target asks for it, except the
// categories 5 and 6 and the one the change would give.
world::tclovek* DefendPlanner::ChooseUnit(Group group, int32_t category, McDefendRetrain retrain,
                                          const world::tmapobject& target, McDefendRoute& route, int32_t& newClass) {
    int32_t first = category;
    int32_t last = category;
    if (category == 0) {
        first = 1;
        last = retrain == McDefendRetrain::Special ? 4 : McDefendCategories;
    }
    int32_t given = 0;
    switch (retrain) {
        case McDefendRetrain::None: break;
        case McDefendRetrain::Soldier: given = 1; break;
        case McDefendRetrain::Special: given = 2; break;
        case McDefendRetrain::Mechanic: given = 3; break;
    }
    HumanList* bestList = nullptr;
    size_t bestAt = 0;
    McDefendRetrain bestRetrain = McDefendRetrain::None;
    for (int32_t c = first; c <= last; ++c) {
        const McDefendRetrain asked = category == 0 && c != given && c < 5 ? retrain : McDefendRetrain::None;
        HumanList& list = humans_[group][static_cast<size_t>(c)];
        for (size_t k = 0; k < list.size(); ++k) {
            const world::tclovek* human = list[k].get();
            if (human == nullptr) continue;
            const McDefendRoute r = McDefendRouteCost(*human, state_.side, asked, &target);
            if (r.kind == McDefendRouteKind::None) continue;
            if (bestList == nullptr || r.cost < route.cost) {
                bestList = &list;
                bestAt = k;
                bestRetrain = asked;
                route = r;
            }
        }
    }
    if (bestList == nullptr) return nullptr;
    world::tclovek* human = (*bestList)[bestAt].get();
    bestList->erase(bestList->begin() + static_cast<std::ptrdiff_t>(bestAt));
    newClass = human->humanClass;
    if (route.building != nullptr) {
        switch (bestRetrain) {
            case McDefendRetrain::None: break;
            case McDefendRetrain::Soldier: newClass = HumanClass::Soldier; break;
            case McDefendRetrain::Special: {
                newClass = HumanClass::Soldier;
                if (world::ObjectBuildingKind(route.building) == BuildingKind::Barracks) {
                    if (const int32_t special = McDefendSpecialClass(route.building->nation, state_.side); special != 0)
                        newClass = special;
                }
                break;
            }
            case McDefendRetrain::Mechanic: newClass = HumanClass::Mechanic; break;
        }
    }
    return human;
}

// The orders that take the human (or the vehicle it sits in) by the retraining building to the target.
void DefendPlanner::SendUnit(world::tclovek& human, const McDefendRoute& route, int32_t newClass,
                             world::tmapobject* target) {
    world::tbuilding* building = route.building;
    if (building == nullptr && target == nullptr) return;
    world::tvehicle* vehicle = world::As<world::tvehicle>(human.container.get());
    world::tmapobject& actor = vehicle != nullptr ? static_cast<world::tmapobject&>(*vehicle) : human;
    world::ClearOrders(&actor);
    const bool driving = route.kind == McDefendRouteKind::DriveThenWalk || route.kind == McDefendRouteKind::DriveAll;
    const bool driveAll = route.kind == McDefendRouteKind::DriveAll;
    if (!driving) {
        if (vehicle != nullptr) {
            DefendOrder(actor, 'U');
            DefendOrder(actor, 'U');
        } else if (world::As<world::tbuilding>(human.container.get()) != nullptr) {
            DefendOrder(actor, 'u');
        }
    }
    if (building != nullptr) {
        if (driving) DefendDriveTo(actor, *building);
        DefendOrderOn(actor, 'e', *building);
        if (newClass != human.humanClass) DefendOrder(actor, '!').param1 = newClass;
        if (target != nullptr) {
            DefendOrder(actor, 'u');
            if (driveAll && vehicle != nullptr) DefendOrderOn(actor, 'E', *vehicle);
        }
    } else if (vehicle != nullptr && !driveAll) {
        DefendOrder(actor, 'U');
    }
    if (target == nullptr) return;
    if (driveAll) DefendDriveTo(actor, *target);
    if (world::As<world::tbuilding>(target) != nullptr) {
        DefendOrderOn(actor, 'e', *target);
    } else if (world::As<world::tvehicle>(target) != nullptr) {
        DefendOrderOn(actor, 'E', *target);
    }
}

// Mans the targets of the list in order, each with the cheapest human of the group; the targets used leave the
// front of the list. True when the plan stops.
bool DefendPlanner::Man(Group group, std::vector<Target>& targets, int32_t category) {
    size_t used = 0;
    bool stop = false;
    for (; used < targets.size(); ++used) {
        const Target t = targets[used];
        world::tmapobject* object = t.object.get();
        if (object == nullptr) continue;
        McDefendRoute route;
        int32_t newClass = 0;
        McDefendRetrain retrain = category == 0 ? t.retrain : McDefendRetrain::None;
        const bool soldiersAsked = retrain == McDefendRetrain::Soldier || retrain == McDefendRetrain::Special;
        if ((soldiersAsked && !state_.changeToSoldiers) ||
            (retrain == McDefendRetrain::Mechanic && !state_.changeToMechanics))
            retrain = McDefendRetrain::None;
        world::tclovek* chosen = ChooseUnit(group, category, retrain, *object, route, newClass);
        if (chosen == nullptr) break;
        const world::Ref<world::tclovek> human(chosen);
        const world::Ref<world::tbuilding> building(route.building);
        if (!Take(*chosen)) {
            stop = true;
            ++used;
            break;
        }
        object = t.object.get();
        route.building = building.get();
        if (human.get() == nullptr || object == nullptr) continue;
        SendUnit(*human.get(), route, newClass, object);
        McAddStrength(state_.ownStrength, world::BodyKind(object),
                      world::ImagineObjectProperties(object, human.get(), newClass), object->lives);
        Recount();
        if (Stop()) {
            stop = true;
            ++used;
            break;
        }
    }
    targets.erase(targets.begin(), targets.begin() + static_cast<std::ptrdiff_t>(used));
    return stop;
}

bool DefendPlanner::ManBuildings(Group group, int32_t a, int32_t b) {
    return Man(group, emptyBunkers_, a) || Man(group, emptyBreastworks_, b) || Man(group, freePlaces_, b);
}

bool DefendPlanner::ManVehicles(Group group, int32_t c) {
    return Man(group, unmannedVehicles_, c);
}

bool DefendPlanner::DeployHumans(Group group, std::initializer_list<int32_t> categories) {
    for (const int32_t c : categories) {
        const HumanList list = humans_[group][static_cast<size_t>(c)];
        humans_[group][static_cast<size_t>(c)].clear();
        for (const auto& ref : list) {
            const world::tclovek* human = ref.get();
            // A human that cannot move has nowhere to go.
            if (human == nullptr || human->speed <= 0) continue;
            const world::ObjectRef unit(ref.get());
            if (!Deploy(unit)) return true;
            if (unit.get() == nullptr) continue;
            McAddObjectStrength(state_.ownStrength, *unit.get());
            Recount();
            if (Stop()) return true;
        }
    }
    return false;
}

void DefendPlanner::Run() {
    Classify();
    McClearStrength(state_.ownStrength);
    state_.enough = false;
    if (!CallUpPositions() || Stop()) return;
    if (DeployVehicles()) return;
    SortByValue(emptyBunkers_);
    SortByValue(unmannedVehicles_);
    for (const Group group : {Outside, Inside}) {
        if (ManBuildings(group, 1, 2) || ManBuildings(group, 2, 1) || ManVehicles(group, 3)) return;
    }
    for (const Group group : {Outside, Inside}) {
        if (ManVehicles(group, 0) || ManBuildings(group, 0, 0)) return;
    }
    for (const Group group : {Outside, Inside})
        if (DeployHumans(group, {5, 2, 1})) return;
    for (const Group group : {Outside, Inside})
        if (DeployHumans(group, {6, 3, 4})) return;
}

}  // namespace

void McDefendState::Hash(core::StateHasher& h) const {
    h.Add(handle, side, registryHandle, registry != nullptr);
    h.Add(candidates);
    h.Add(ownStrength.reff, ownStrength.ceff, ownStrength.sum, enough);
    h.Add(areaDontLeave, advantage, changeToSoldiers, changeToMechanics);
    h.Add(retreatLivesPeople, retreatLivesVehicles, retreatAreaPeople, retreatAreaVehicles);
}

McDefendState* McDefendStateOf(int32_t slot) {
    return DefendStateOf(slot);
}

void McDefendCreate(int32_t slot, const zorl::ListNode* units, int32_t registryHandle, const zorl::ListNode* options) {
    if (!McIsSlot(slot)) return;
    auto state = std::make_unique<McDefendState>();
    state->handle = McSlotAt(slot).handle;
    state->registryHandle = registryHandle;
    state->registry = McRegistryOf(registryHandle);
    if (state->registry != nullptr) {
        state->side = state->registry->side;
        ++state->registry->defendCount;
    }
    state->advantage = McDefendAdvantage;
    state->changeToSoldiers = true;
    state->changeToMechanics = true;
    state->retreatLivesPeople = McDefendRetreatLives;
    state->retreatLivesVehicles = McDefendRetreatLives;
    for (const zorl::ListNode* n = units; n != nullptr; n = n->next) {
        const int32_t number = zorl::var_to_int(n->value);
        const world::tmapobject* unit = number > 0 ? McObjectOfUnit(number) : nullptr;
        if (unit == nullptr || !unit->placed || unit->side != state->side) continue;
        if (!IntListContains(number, state->candidates)) state->candidates.push_back(number);
    }
    for (const zorl::ListNode* n = options; n != nullptr; n = n->next) ApplyDefendOption(*state, n->value);
    McSlotAt(slot).state = std::move(state);
}

void McDefendTick(int32_t slot) {
    McDefendState* state = DefendStateOf(slot);
    if (state == nullptr) return;
    const int32_t handle = state->handle;
    if (!McExists(state->registryHandle) || McTaskKind(state->registryHandle) != McKind::Registry) {
        McEndWithDone(handle, McDoneKilledByRegistry);
        return;
    }
    McRegistryState* registry = state->registry;
    if (registry == nullptr || registry != McRegistryOf(state->registryHandle) || registry->countdown != 1) return;
    McStepBegin(slot);
    std::vector<DefendPlanner::Retreat> retreats;
    if (registry->foundStrength.sum > 0) {
        DefendPlanner planner(slot, *state, *registry);
        planner.Run();
        retreats = planner.Retreats();
    }
    // A handler may have ended the task (and given its slot to another) while it took its units.
    if (McExists(handle)) {
        McStepEnd(slot);
    } else if (McTasks.stepSlot == slot) {
        McTasks.stepSlot = -1;
    }
    // A wounded unit that was called up at the last plan has just gone back, and its going back cleared its
    // orders: one that no task took and no handler gave orders to still retreats.
    for (const DefendPlanner::Retreat& r : retreats) {
        world::tmapobject* unit = r.unit.get();
        if (unit != nullptr && unit->taskHandle == 0 && unit->orders == nullptr) DefendMoveToPlace(*unit, r.place);
    }
}

void McDefendPlan(int32_t slot) {
    McDefendState* state = DefendStateOf(slot);
    if (state == nullptr || state->registry == nullptr) return;
    DefendPlanner(slot, *state, *state->registry).Run();
}

McDefendRoute McDefendRouteCost(const world::tclovek& human, int32_t side, McDefendRetrain retrain,
                                const world::tmapobject* target) {
    McDefendRoute route;
    const world::HexPos from = DefendHexOf(human);
    world::tbuilding* building = FindDefendRetrainingBuilding(side, from, target, retrain);
    route.building = building;
    const world::HexPos via = building != nullptr ? world::HexPos{building->x, building->y} : from;
    const int32_t toBuilding = building != nullptr ? DefendDistance(from, via) : 0;
    const int32_t toTarget = target != nullptr ? DefendDistance(via, {target->x, target->y}) : 0;
    const int32_t walkSpeed = human.speed;
    const world::tvehicle* vehicle = world::As<world::tvehicle>(human.container.get());
    const int32_t driveSpeed = vehicle != nullptr ? vehicle->speed : 0;

    // Each way, when it is possible at these speeds.
    int32_t walkOn = 0;
    const bool canWalkOn = DefendLeg(toTarget, DefendWalkFactor, walkSpeed, walkOn);
    int32_t walkThere = 0;
    const bool canWalk =
        canWalkOn && (building == nullptr || DefendLeg(toBuilding, DefendWalkFactor, walkSpeed, walkThere));
    // Driving exists only for a human inside a vehicle that moves; without a building its first leg is 0.
    int32_t driveThere = 0;
    const bool canDrive = DefendLeg(toBuilding, DefendDriveFactor, driveSpeed, driveThere);
    if (building != nullptr) driveThere += DefendDriveStart;
    int32_t driveOn = 0;
    const bool canDriveOn = DefendLeg(toTarget, DefendDriveFactor, driveSpeed, driveOn);
    if (target != nullptr) driveOn += DefendDriveStart;

    struct Way {
        McDefendRouteKind kind;
        bool possible;
        int32_t cost;
    };
    const Way ways[] = {
        {McDefendRouteKind::Walking, canWalk, walkThere + walkOn},
        {McDefendRouteKind::DriveThenWalk, canDrive && canWalkOn, driveThere + walkOn},
        {McDefendRouteKind::DriveAll, canDrive && canDriveOn, driveThere + driveOn},
    };
    // The first of the cheapest: walking when it is no dearer than driving, then driving to the building.
    for (const Way& w : ways) {
        if (!w.possible) continue;
        if (route.kind == McDefendRouteKind::None || w.cost < route.cost) {
            route.kind = w.kind;
            route.cost = w.cost;
        }
    }
    return route;
}

int32_t McDefendSpecialClass(int32_t nation, int32_t side) {
    switch (nation) {
        case 1: return world::SideHasTechnology(side, DefendLasSightTech) ? HumanClass::Sniper : 0;
        case 2: return world::SideHasTechnology(side, DefendMortarTech) ? HumanClass::Mortarman : 0;
        case 3: return world::SideHasTechnology(side, DefendBazookaTech) ? HumanClass::Bazooker : 0;
        default: return 0;
    }
}

void McDefendRelease(int32_t slot) {
    McDefendState* state = DefendStateOf(slot);
    if (state == nullptr || state->registry == nullptr) return;
    if (state->registry == McRegistryOf(state->registryHandle)) --state->registry->defendCount;
    state->registry = nullptr;
}

void McDefendSave(const McDefendState& state, flow::GsWriter& out) {
    WriteDefendInt(out, kw::IDENT, state.handle);
    WriteDefendInt(out, kw::SIDE, state.side);
    WriteDefendInt(out, kw::REGID, state.registryHandle);
    if (!state.candidates.empty()) {
        out.WriteKeyword(kw::UNITS);
        McWriteIntList(out, state.candidates);
    }
    McWriteStrength(out, state.ownStrength);
    WriteDefendBool(out, kw::ENOUGH, state.enough);
    WriteDefendInt(out, kw::ADVANTAGE, state.advantage);
    WriteDefendBool(out, kw::CHANGE_TO_SOLDIERS, state.changeToSoldiers);
    WriteDefendBool(out, kw::CHANGE_TO_MECHANICS, state.changeToMechanics);
    WriteDefendPlace(out, kw::AREA_DONT_LEAVE, state.areaDontLeave);
    WriteDefendPlace(out, kw::AREA_RETREAT_PEOPLE, state.retreatAreaPeople);
    WriteDefendPlace(out, kw::AREA_RETREAT_VEHICLES, state.retreatAreaVehicles);
    WriteDefendInt(out, kw::RETREAT_LIVES_PEOPLE, state.retreatLivesPeople);
    WriteDefendInt(out, kw::RETREAT_LIVES_VEHICLES, state.retreatLivesVehicles);
}

std::unique_ptr<McDefendState> McDefendLoad(flow::GsReader& in) {
    auto state = std::make_unique<McDefendState>();
    for (uint8_t k = flow::GsNextItem(in, kw::END_OF_SPECS); k != kw::END_OF_SPECS;
         k = flow::GsNextItem(in, kw::END_OF_SPECS)) {
        switch (k) {
            case kw::IDENT: state->handle = in.ReadInt(); break;
            case kw::SIDE: state->side = in.ReadInt(); break;
            case kw::REGID: {
                const int32_t handle = in.ReadInt();
                if (handle <= 0 || handle % McHandleStep >= McSlotCount) flow::GsBadNumber(in, handle, kw::REGID);
                state->registryHandle = handle;
                state->registry = DefendRegistryInSlotOf(handle);
                break;
            }
            case kw::UNITS: state->candidates = McReadIntList(in, kw::UNITS, McLastUnit); break;
            case kw::STRENGTH: McReadStrength(in, state->ownStrength); break;
            case kw::ENOUGH: state->enough = in.ReadBool(); break;
            case kw::ADVANTAGE: state->advantage = in.ReadInt(); break;
            case kw::CHANGE_TO_SOLDIERS: state->changeToSoldiers = in.ReadBool(); break;
            case kw::CHANGE_TO_MECHANICS: state->changeToMechanics = in.ReadBool(); break;
            case kw::AREA_DONT_LEAVE: state->areaDontLeave = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_PEOPLE: state->retreatAreaPeople = McReadPlace(in, k); break;
            case kw::AREA_RETREAT_VEHICLES: state->retreatAreaVehicles = McReadPlace(in, k); break;
            case kw::RETREAT_LIVES_PEOPLE: state->retreatLivesPeople = in.ReadInt(); break;
            case kw::RETREAT_LIVES_VEHICLES: state->retreatLivesVehicles = in.ReadInt(); break;
            default: in.UnexpectedKeyword(k);
        }
    }
    return state;
}

void InstallMcDefendRow(McKindRow& row) {
    row.create = [](int32_t slot, const McCreateArgs& args) {
        McDefendCreate(slot, args.units, args.linked, args.options);
    };
    row.step = McDefendTick;
    row.release = McDefendRelease;
    row.writeBlock = [](int32_t slot, flow::GsWriter& out) {
        if (const McDefendState* state = DefendStateOf(slot)) McDefendSave(*state, out);
    };
    row.readBlock = [](int32_t slot, flow::GsReader& in) { McSlotAt(slot).state = McDefendLoad(in); };
    row.dropWatch = [](int32_t slot, const McKindState* registry) {
        McDefendState* state = DefendStateOf(slot);
        if (state == nullptr || state->registry == nullptr || state->registry != registry) return false;
        state->registry = nullptr;
        return true;
    };
    row.candidates = [](int32_t slot, int32_t /*selector*/) -> McIntList* {
        McDefendState* state = DefendStateOf(slot);
        return state != nullptr ? &state->candidates : nullptr;
    };
}

}  // namespace ai
