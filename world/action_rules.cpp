/*
 * Decides whether an object may carry out a given action on a target or a bare hex, and which
 * action it takes by default there. CanDoAction sends each question to one of two rule tables, for
 * a hex or for a target, and falls back on the remote operator answer when the table does not list
 * the type. DefaultActionAt runs such checks in a fixed sequence and returns the first that holds,
 * so the order of its tests is the priority. Remembered objects under fog are looked up through
 * the world hooks, which turns a footprint hex into the building's own hex. No state is kept
 * between calls.
 */
#include "world/action_rules.h"

#include <algorithm>

#include "world/bases.h"
#include "world/carriers.h"
#include "world/environment_elements.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_positions.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/remote_control.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/side_relations.h"
#include "world/world_hooks.h"

namespace world {

namespace {

// How far from a remembered building's own hex a hex of its footprint may lie.
constexpr int32_t FogBuildingReach = 3;
// Artefact states that choose the targets of its use.
constexpr int16_t ArtefactNeedsNoTarget = 3;

bool ActionIsHuman(const tmapobject* o) {
    return As<tclovek>(o) != nullptr;
}
bool ActionIsVehicle(const tmapobject* o) {
    return As<tvehicle>(o) != nullptr;
}
bool ActionIsBuilding(const tmapobject* o) {
    return As<tbuilding>(o) != nullptr;
}
bool ActionIsCrate(const tmapobject* o) {
    return As<tcrate>(o) != nullptr;
}

// A human inside a vehicle or building.
bool ActionHumanInside(const tmapobject* o) {
    const tclovek* human = As<tclovek>(o);
    return human != nullptr && human->container.get() != nullptr;
}

// Anything but a vehicle answers false, so the fuel condition of DeliverCargo and TakeFromDepot
// does not hold back a human.
bool ActionVehicleOutOfFuel(const tmapobject* o) {
    const tvehicle* vehicle = As<tvehicle>(o);
    return vehicle != nullptr && vehicle->outOfFuel;
}

// Anything but a building counts as 0, which is why a vehicle as the actor fails EnterBuilding.
int32_t ActionOccupantCount(const tmapobject* o) {
    const tbuilding* building = As<tbuilding>(o);
    return building != nullptr ? building->occupantCount : 0;
}

// The crate's material when the object is a crate, else -1.
int32_t ActionCrateMaterial(const tmapobject* o) {
    return ActionIsCrate(o) ? o->material : -1;
}

// The crate standing on a hex of the map, else nil.
const tcrate* ActionCrateOnHex(int32_t x, int32_t y) {
    // The map test has to come before MapCell, since the callers pass hexes they have not checked.
    if (!IsHexOnMap(x, y)) return nullptr;
    return As<tcrate>(MapCell(x, y).occupant);
}

// A hex off the map answers false too, so Move, Attack and both charges are refused there as well
// as on a hex that holds an element.
bool ActionHexWithoutElement(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) && MapCell(x, y).element == nullptr;
}

// An element whose set carries DESTROY lies on the hex (the caller has checked the hex is on the map).
bool ActionDestroyableElementAt(int32_t x, int32_t y) {
    return IsDestroyableElement(MapCell(x, y).element);
}

// The first value of the side's use entry of the artefact the player picked; 0 without a pick.
int32_t PickedArtefactState(const tmapobject* a) {
    // Picks count from 1 and ArtifactEntryCount itself is still a legal index. The 0 for a missing
    // pick matches no state that UseArtefact accepts, with or without a target, so the action is
    // then refused.
    if (!IsSideNumber(a->side) || PickedArtifact < 1 || PickedArtifact > ArtifactEntryCount) return 0;
    return ArtifactUse[a->side][PickedArtifact][0];
}

// Reads one direction only, the attitude of `side` towards `other`. Both numbers index the table,
// so either one out of range answers false instead of being looked up.
bool SidesAreEnemies(int32_t side, int32_t other) {
    return IsSideNumber(side) && IsSideNumber(other) && SideAttitudes[side][other] == Attitude::Enemy;
}

// Looks for the exact hex in the remembered footprint. Both callers compare the distance with
// FogBuildingReach first, which spares this search for far objects.
bool FootprintHolds(const FogObject& object, int32_t x, int32_t y) {
    return std::find(object.footprint.begin(), object.footprint.end(), HexPos{x, y}) != object.footprint.end();
}

// The mark in the map cell is a quick gate: without it the resolvers below return before walking
// the list of fog objects.
bool HexUnderFogObject(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) && MapCell(x, y).fogObject != 0;
}

// The type 9 answer, which is also the answer of every type the tables below do not list.
bool OperatorLinkAnswer(tmapobject* a, tmapobject* t, bool requireAllied, int32_t type) {
    if (type != ActionType::LinkToOperator || t == nullptr || FindRemoteOperator(t) == nullptr) return false;
    // Without an actor the only question is whether the target has a remote operator. CanDoAction
    // works this answer out before its own null test, so a null actor does reach this line.
    if (a == nullptr) return true;
    return ActionIsVehicle(a) && (!requireAllied || IsAlliedTo(a, t));
}

// The rules without a target: 1 yes, 0 no, -1 for a type this table does not list.
int32_t RuleWithoutTarget(tmapobject* a, int32_t x, int32_t y, int32_t type) {
    // The boolean results become 1 and 0. Only the default gives -1, which lets CanDoAction tell a
    // refusal from a type without a rule, so a new case must not return a negative number.
    switch (type) {
        case ActionType::Move:
        case ActionType::Attack:
        case ActionType::PlaceDelayedCharge:
        case ActionType::PlaceRemoteCharge: return ActionHexWithoutElement(x, y);
        case ActionType::IsRemoteLinked: {
            // The question is about the actor itself; the hex plays no part.
            const tvehicle* vehicle = As<tvehicle>(a);
            return vehicle != nullptr && vehicle->remoteOperator.get() != nullptr;
        }
        case ActionType::GetCans:
        case ActionType::GetOil:
        case ActionType::GetAldurite:
        case ActionType::GetAnyMaterial: {
            if (!CanCarryCargo(a)) return false;
            const tcrate* crate = ActionCrateOnHex(x, y);
            if (crate == nullptr) return false;
            // GetCans gives material 1, and each following action number gives the next material.
            // The formula holds only while the action numbers and the material numbers run in the
            // same order.
            return type == ActionType::GetAnyMaterial || crate->material == type - ActionType::GetCans + 1;
        }
        case ActionType::SpaceShift:
        // Nothing is tested, not even that the hex is on the map.
        case ActionType::TimeShift: return true;
        case ActionType::SetTeleportExit: return HumanClassOf(a) == HumanClass::Scientist;
        case ActionType::HideCamera: return IsHexOnMap(x, y) && ActionDestroyableElementAt(x, y);
        case ActionType::Contaminate: return IsArabianScientist(a) && IsAlduriumSourceAt(x, y, a->side);
        case ActionType::TargetFogBuilding:
        case ActionType::TargetFogCrate: {
            // ResolveTargetHex overwrites the coordinates it is given. The copies take that, as
            // this rule needs only the yes or no.
            int32_t rx = x;
            int32_t ry = y;
            const int32_t kind = type == ActionType::TargetFogBuilding ? FogTargetKind::Building : FogTargetKind::Crate;
            return ResolveTargetHex(rx, ry, kind, a->side);
        }
        case ActionType::AttackGround: {
            // The actor's side indexes SideTeam, and the team found there indexes the cell's
            // vision, so each is range checked before use. The hex passes when the team's vision
            // entry is 0 or more.
            if (!ActionHexWithoutElement(x, y) || !IsSideNumber(a->side)) return false;
            const int32_t team = SideTeam[a->side];
            if (!IsSideNumber(team)) return false;
            return MapCell(x, y).vision[static_cast<size_t>(team)] >= 0;
        }
        case ActionType::UseArtefact: return PickedArtefactState(a) == ArtefactNeedsNoTarget;
        case ActionType::CaptureFogBuilding: {
            // Only an engineer gets as far as the fog lookup, which again works on copies because
            // it moves the coordinates to the building's own hex.
            if (HumanClassOf(a) != HumanClass::Engineer) return false;
            int32_t rx = x;
            int32_t ry = y;
            return ResolveFogBuildingHex(rx, ry, a->side);
        }
        default: return -1;
    }
}

// Which targets the picked artefact's state s accepts.
bool ArtefactAcceptsTarget(const tmapobject* a, const tmapobject* t) {
    const int32_t s = PickedArtefactState(a);
    // The states run in groups of four: any target, a human, a vehicle, a building.
    auto ofBody = [t](int32_t slot) {
        switch (slot) {
            case 0: return true;
            case 1: return ActionIsHuman(t);
            case 2: return ActionIsVehicle(t);
            default: return ActionIsBuilding(t);
        }
    };
    // The offset within the group picks the body and the group picks the relation. State 9 gives
    // slot 1 of the second group, an allied human; state 14 gives slot 2 of the third, an enemy
    // vehicle. States below 4 or above 15 accept no target, so state 3 works only through the rule
    // without a target.
    if (s >= 4 && s <= 7) return ofBody(s - 4);
    if (s >= 8 && s <= 11) return ofBody(s - 8) && IsAlliedTo(a, t);
    if (s >= 12 && s <= 15) return ofBody(s - 12) && IsEnemy(a, t);
    return false;
}

// A building that hands out fuel: a depot, warehouse, workshop or factory, an oil mine, or an extension linked to
// its factory; operational, finished and allied.
bool GivesFuel(const tmapobject* t, bool allied) {
    const tbuilding* building = As<tbuilding>(t);
    if (building == nullptr) return false;
    const int32_t kind = ObjectBuildingKind(building);
    const bool fuelKind =
        (kind >= BuildingKind::Depot && kind <= BuildingKind::Factory) || kind == BuildingKind::OilMine ||
        (kind >= BuildingKind::ExtTrack && kind <= BuildingKind::ExtLaser && building->extensionOf().get() != nullptr);
    // `allied` comes from the caller already worked out, so it is true for a foreign building when
    // the caller did not require an alliance.
    return fuelKind && IsOperational(building) && !IsUnderConstruction(building) && allied;
}

// The rules with a target: 1 yes, 0 no, -1 for a type this table does not list.
int32_t RuleWithTarget(tmapobject* a, tmapobject* t, bool allowInside, bool requireAllied, int32_t type) {
    // "allied": tested only with requireAllied; "allied always" is IsAlliedTo itself.
    const bool allied = !requireAllied || IsAlliedTo(a, t);
    switch (type) {
        case ActionType::Move:
        case ActionType::PlaceBuilding:
        case ActionType::PlaceDelayedCharge:
        case ActionType::PlaceRemoteCharge:
        case ActionType::AttackGround: return true;
        // A human in a vehicle or building can be attacked only when the caller sets allowInside.
        case ActionType::Attack: return allowInside || !ActionHumanInside(t);
        case ActionType::Heal:
            // Tigers and mastodons can be healed without an alliance, even when requireAllied is
            // set.
            return IsWorkingScientist(a) && NeedsHealing(t) && (allied || IsTiger(t) || IsMastodon(t));
        case ActionType::RepairVehicle: return IsWorkingMechanic(a) && NeedsRepair(t) && allied;
        case ActionType::RepairBuilding: return CanConstruct(a, t) && NeedsRepairBy(t, a) && allied;
        case ActionType::TameApeman: return CanTame(a, t) && HumanClassType(t) == ClassType::Apeman;
        case ActionType::GetCans:
        case ActionType::GetOil:
        case ActionType::GetAldurite:
        case ActionType::GetAnyMaterial: {
            if (!CanCarryCargo(a) && !IsDepotKind(a)) return false;
            // An allied, finished depot is accepted for all four types without a look at its
            // stock. The material is compared only for crates, and a target that is neither gives
            // -1 and is refused.
            if (IsDepotKind(t) && t != a && !IsUnderConstruction(t) && IsAlliedTo(a, t)) return true;
            const int32_t material = ActionCrateMaterial(t);
            if (material < 0) return false;
            return type == ActionType::GetAnyMaterial || material == type - ActionType::GetCans + 1;
        }
        case ActionType::SpaceShift:
        case ActionType::TimeShift: return ActionIsHuman(t) || ActionIsVehicle(t);
        case ActionType::GiveOil: return HasCargoOf(a, Material::Oil) && NeedsFuel(t) && t != a && allied;
        case ActionType::TendStranded: return HumanClassType(a) == ClassType::Mechanic && IsStrandedVehicle(t);
        case ActionType::Drive: {
            const tclovek* human = As<tclovek>(a);
            if (human == nullptr || !CanBeDrivenBy(t, human)) return false;
            const tmapobject* container = human->container.get();
            // The human may start from the open or from inside a building, but not from inside
            // another vehicle. The vehicle must have more than UnfitLives, so one at exactly that
            // value is refused.
            return (container == nullptr || ActionIsBuilding(container)) && t->lives > UnfitLives &&
                   t->activity != actUnderConstruction;
        }
        case ActionType::HelpConstruct: return CanWorkOnBuilding(a, t) && t->activity == actUnderConstruction && allied;
        case ActionType::CollectCrate: {
            if (!CanCarryCargo(a)) return false;
            const tcrate* crate = As<tcrate>(t);
            if (crate == nullptr) return false;
            // A human can take an artefact crate only when its amount is exactly 1; a vehicle is
            // not held to that.
            return !(crate->material == Material::Artefact && crate->amount() != 1 && ActionIsHuman(a));
        }
        case ActionType::EnterBuilding: {
            const tbuilding* building = As<tbuilding>(t);
            if (building == nullptr) return false;
            const int32_t buildingType = building->buildingType;
            // The type is range checked before it indexes DefBuildings, so a building with an
            // unknown type counts as holding nobody.
            const bool holdsHumans = buildingType >= 1 && buildingType <= MaxBuilding &&
                                     DefBuildings.building[static_cast<size_t>(buildingType)].humans != 0;
            if (!holdsHumans || building->lives <= UnfitLives) return false;
            // An enemy building can be entered only while it has no occupants.
            if (IsEnemy(a, t) && building->occupantCount != 0) return false;
            // A human may enter any building that passed the tests above except the one it is
            // already in. Any other actor needs occupants of its own to send, which only a
            // building can have.
            if (const tclovek* human = As<tclovek>(a)) return human->container.get() != t;
            return ActionOccupantCount(a) > 0;
        }
        case ActionType::DeliverCargo:
            return IsCarrying(a, false) && IsDepotKind(t) && !IsUnderConstruction(t) && t->lives > UnfitLives &&
                   !ActionVehicleOutOfFuel(a) && IsAlliedTo(a, t);
        case ActionType::TameBeast: return CanTame(a, t) && (IsMastodon(t) || IsTiger(t));
        case ActionType::PickTeleport: return IsRussianScientist(a) && IsTeleport(t) && IsAlliedTo(a, t);
        case ActionType::UseTeleport:
            return (ActionIsHuman(a) || (ActionIsVehicle(a) && !IsBehemoth(a))) && IsTeleport(t);
        case ActionType::HackComputer: return IsScientistWithTech(a) && IsComputerVehicle(t) && a->side != t->side;
        case ActionType::TakeFromDepot:
            return CanCarryCargo(a) && IsDepotKind(t) && t->transport.get() != nullptr && !ActionVehicleOutOfFuel(a) &&
                   !IsUnderConstruction(t) && IsAlliedTo(a, t);
        case ActionType::Contaminate:
            return IsArabianScientist(a) && ObjectBuildingKind(t) == BuildingKind::AlduriteMine;
        case ActionType::SleepDart:
            return HumanClassOf(a) == HumanClass::Sniper && (ActionIsHuman(t) || IsDrivenVehicle(t));
        case ActionType::TakeFuel: {
            const tvehicle* vehicle = As<tvehicle>(a);
            // The free room must be at least TakeFuelMissing: a capacity of 100 with 80 in the
            // tank leaves 20 to compare. The subtraction is done in 64 bits so that it cannot
            // overflow.
            if (vehicle == nullptr || !NeedsFuel(vehicle) ||
                static_cast<int64_t>(vehicle->fuelCapacity) - vehicle->fuel < TakeFuelMissing)
                return false;
            // A vehicle with oil as cargo will do whatever its side; `allied` counts only for
            // buildings.
            if (ActionIsVehicle(t)) return HasCargoOf(t, Material::Oil);
            return GivesFuel(t, allied);
        }
        case ActionType::Dismantle: return HumanClassOf(a) == HumanClass::Engineer && ActionIsBuilding(t);
        case ActionType::Recycle: {
            const int32_t kind = ObjectBuildingKind(t);
            return ActionIsVehicle(a) && (kind == BuildingKind::Workshop || kind == BuildingKind::Factory) &&
                   !IsUnderConstruction(t);
        }
        case ActionType::PickScientist: return IsTeleport(a) && IsRussianScientist(t) && IsAlliedTo(a, t);
        case ActionType::GiveCargo:
            // The receiver needs room and must be an ally. Two humans of the same side are
            // excluded, while a human of another allied side passes.
            return ActionIsHuman(a) && IsCarrying(a, false) && CanCarryMore(t, HumanCargoLimit) && IsAlliedTo(a, t) &&
                   !(ActionIsHuman(t) && t->side == a->side);
        case ActionType::LinkVehicle: {
            const tvehicle* vehicle = As<tvehicle>(t);
            // Only a remotely controlled vehicle that has no operator yet can be linked, so a
            // linked one has to be released first.
            return FindRemoteOperator(a) != nullptr && vehicle != nullptr &&
                   vehicle->control == VehicleControl::Remote && vehicle->remoteOperator.get() == nullptr && allied;
        }
        case ActionType::UnlinkVehicle: {
            const tvehicle* vehicle = As<tvehicle>(t);
            if (vehicle == nullptr || vehicle->control != VehicleControl::Remote) return false;
            const tclovek* op = vehicle->remoteOperator.get();
            if (op == nullptr) return false;
            // A human must be the operator in person. Any other actor must be the container the
            // operator sits in.
            const bool held = ActionIsHuman(a) ? op == a : op->container.get() == a;
            return held && allied;
        }
        case ActionType::UseArtefact: return ArtefactAcceptsTarget(a, t);
        case ActionType::LinkToBase: {
            const tbuilding* building = As<tbuilding>(a);
            return building != nullptr && ActionIsBuilding(t) && InBaseReach(t, building->baseNumber);
        }
        case ActionType::CaptureEmpty: {
            const tbuilding* building = As<tbuilding>(t);
            if (HumanClassType(a) != ClassType::Engineer || building == nullptr) return false;
            const int32_t kind = ObjectBuildingKind(building);
            // Inside a base only an empty depot, warehouse or fort can be captured; other kinds
            // must have baseNumber 0.
            return building->side != a->side && building->occupantCount == 0 &&
                   (building->baseNumber == 0 || kind == BuildingKind::Depot || kind == BuildingKind::Warehouse ||
                    kind == BuildingKind::Fort);
        }
        default: return -1;
    }
}

}  // namespace

bool CanDoAction(tmapobject* a, tmapobject* t, int32_t x, int32_t y, bool allowInside, bool requireAllied,
                 int32_t type) {
    const bool answer = OperatorLinkAnswer(a, t, requireAllied, type);
    // The rule tables read `a` and `t` freely, so null or unplaced objects and an actor aimed at
    // itself are turned away here. They still get the operator answer, which is false for every
    // type but LinkToOperator.
    if (a == nullptr || !a->placed || t == a || (t != nullptr && !t->placed)) return answer;
    const int32_t rule =
        t == nullptr ? RuleWithoutTarget(a, x, y, type) : RuleWithTarget(a, t, allowInside, requireAllied, type);
    // LinkToOperator has no case in either table, so it arrives here as -1 and takes the answer
    // worked out first.
    return rule < 0 ? answer : rule != 0;
}

bool CanDoActionAt(tmapobject* a, tmapobject* t, int32_t type, bool allowInside, bool requireAllied) {
    // The hex is fixed at (0, 0), which the target rules do not read. Without a target the hex
    // rules would judge that hex, so this form suits calls that have one.
    return CanDoAction(a, t, 0, 0, allowInside, requireAllied, type);
}

int32_t DefaultActionAt(tmapobject* a, tmapobject* t, int32_t x, int32_t y, bool allowInside) {
    if (a == nullptr || !a->placed) return ActionType::None;
    // Defaults are always asked with requireAllied set, so an action on a foreign object that
    // CanDoAction would permit without it is not offered through this check.
    auto allows = [&](int32_t type) { return CanDoAction(a, t, x, y, allowInside, true, type); };
    if (t == nullptr) {
        // Comes before the other fog tests, so an actor able to carry cargo collects a remembered
        // crate first.
        if (IsHexOnMap(x, y) && CanCarryCargo(a) && CurrentWorldHooks().FogCrateAt(x, y).has_value())
            return ActionType::CollectCrate;
        if (IsEnvironmentClearer(a) && !IsInvalidHex(x, y) && ActionDestroyableElementAt(x, y))
            return ActionType::Attack;
        // Capture is tried before targeting. An engineer gets capture for a remembered enemy
        // depot; for an enemy bunker, which cannot be captured, the next line answers instead.
        if (allows(ActionType::CaptureFogBuilding)) return ActionType::CaptureFogBuilding;
        if (allows(ActionType::TargetFogBuilding)) return ActionType::TargetFogBuilding;
    }
    if (t == nullptr || !t->placed) {
        // An unplaced target is treated like open ground. A building cannot move, so it answers
        // Move only when it has occupants.
        return ActionIsBuilding(a) && ActionOccupantCount(a) == 0 ? ActionType::None : ActionType::Move;
    }
    if (t == a) return ActionType::None;
    // Comes before all rules and the enemy test, so a hiding object of another side does not yield
    // Attack or any other action from here.
    if (IsHiding(t) && t->side != a->side) return ActionType::MoveOntoHiding;
    // Hex (0, 0) from here on: every remaining rule has a target.
    auto allowsOn = [&](int32_t type) { return CanDoActionAt(a, t, type, allowInside, true); };
    static constexpr int32_t firstChoices[] = {
        ActionType::GiveOil,       ActionType::TendStranded,  ActionType::Heal,          ActionType::GiveCargo,
        ActionType::Drive,         ActionType::RepairVehicle, ActionType::HelpConstruct, ActionType::CollectCrate,
        ActionType::TameApeman,    ActionType::TameBeast,     ActionType::DeliverCargo,  ActionType::TakeFuel,
        ActionType::TakeFromDepot,
    };
    // The first allowed entry wins, so the order of the list is the priority. For an actor that
    // could both give oil to a vehicle and drive it, GiveOil is returned because it stands
    // earlier.
    for (int32_t type : firstChoices) {
        if (allowsOn(type)) return type;
    }
    const bool enterAllowed = allowsOn(ActionType::EnterBuilding);
    // EnterBuilding refuses a target at UnfitLives or below, so there repair wins. Above that
    // value, an actor that may enter does so instead of repairing.
    if (allowsOn(ActionType::RepairBuilding) && (t->lives < UnfitLives || !enterAllowed))
        return ActionType::RepairBuilding;
    // Capturing is reported as EnterBuilding; CaptureEmpty itself is not returned by this
    // function.
    if (allowsOn(ActionType::CaptureEmpty)) return ActionType::EnterBuilding;
    if (allowsOn(ActionType::UseTeleport)) return ActionType::UseTeleport;
    if (IsEnemy(a, t)) {
        // Hacking is the default only for an enemy at UnfitLives or below, and it goes ahead of
        // Attack. Above that a fighter attacks, and an actor that cannot fight moves, unless it is
        // a building.
        if (t->lives <= UnfitLives && allowsOn(ActionType::HackComputer)) return ActionType::HackComputer;
        if (CanFight(a)) return ActionType::Attack;
        return ActionIsBuilding(a) ? ActionType::None : ActionType::Move;
    }
    // Stands after the enemy branch on purpose of order: a fighter facing an empty enemy building
    // that it cannot capture attacks, although entering would be allowed.
    if (enterAllowed) return ActionType::EnterBuilding;
    // Objects of side 0 and of neutral sides are attacked by default, crates excepted.
    if (CanFight(a) && !ActionIsCrate(t) && (t->side == 0 || IsNeutralTo(a, t))) return ActionType::Attack;
    // Reached only when IsEnemy said no, while the side attitudes still say Enemy. RepairVehicle
    // in the list above needs an alliance, so a damaged, driverless manual vehicle of such a side
    // gets its repair here.
    if (const tvehicle* vehicle = As<tvehicle>(t);
        vehicle != nullptr && SidesAreEnemies(a->side, t->side) && IsWorkingMechanic(a) && NeedsRepair(t) &&
        vehicle->control == VehicleControl::Manual && vehicle->driver.get() == nullptr)
        return ActionType::RepairVehicle;
    return ActionHumanInside(t) ? ActionType::None : ActionType::Move;
}

int32_t DefaultActionOn(tmapobject* a, tmapobject* t, bool allowInside) {
    return DefaultActionAt(a, t, 0, 0, allowInside);
}

bool ResolveTargetHex(int32_t& x, int32_t& y, int32_t kind, int32_t side) {
    if (!HexUnderFogObject(x, y)) return false;
    bool answer = false;
    for (const FogObject& object : CurrentWorldHooks().FogObjectList()) {
        if (object.kind != kind) continue;
        if (kind == FogTargetKind::Crate) {
            // A crate must lie on the very hex, so the coordinates are already right and stay as
            // they are.
            if (object.x == x && object.y == y) return true;
            continue;
        }
        // Only buildings of a side that `side` regards as an enemy count. On a match x and y
        // change from the footprint hex to the building's own hex; without one they keep their
        // values.
        if (SidesAreEnemies(side, object.side) && HexDistance(object.x, object.y, x, y) <= FogBuildingReach &&
            FootprintHolds(object, x, y)) {
            x = object.x;
            y = object.y;
            answer = true;
        }
    }
    return answer;
}

bool ResolveFogBuildingHex(int32_t& x, int32_t& y, int32_t side) {
    if (!HexUnderFogObject(x, y)) return false;
    bool answer = false;
    for (const FogObject& object : CurrentWorldHooks().FogObjectList()) {
        if (object.kind != FogObjectKind::Building) continue;
        if (HexDistance(object.x, object.y, x, y) > FogBuildingReach || !FootprintHolds(object, x, y)) continue;
        // The coordinates move before the answer is known, so they can change even when the result
        // is false, as for a bunker. A caller that needs the original hex must pass copies.
        x = object.x;
        y = object.y;
        const int32_t buildingKind = BuildingKindOf(object.buildingType);
        // Any side but the asking one qualifies, enemy or not, which is wider than the test in
        // ResolveTargetHex. Breastworks and bunkers are refused.
        answer =
            object.side != side && buildingKind != BuildingKind::Breastwork && buildingKind != BuildingKind::Bunker;
    }
    return answer;
}

}  // namespace world
