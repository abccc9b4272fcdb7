#include "world/side_relations.h"

#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_readiness.h"
#include "world/object_records.h"
#include "world/object_table.h"
#include "world/side_options.h"
#include "world/side_summary.h"

namespace world {

namespace {

// The attitude of side a to side b; none (matching no attitude) when either is no side.
constexpr uint8_t NoAttitude = 255;

uint8_t RelationAttitude(int32_t a, int32_t b) {
    if (!IsSideNumber(a) || !IsSideNumber(b)) return NoAttitude;
    return SideAttitudes[a][b];
}

bool RelationIsEon(const tmapobject* object) {
    const tbuilding* building = As<tbuilding>(object);
    return building != nullptr && BuildingKindOf(building->buildingType) == BuildingKind::Eon;
}

// IsEnemy with side `side` for a; `asker` is a (or nil), and when it is a mastodon a wild animal's target does not
// make an enemy. An Eon is nobody's enemy. The tests only read, so the cheap ones go first (the target scans ask
// this of every object near them).
bool RelationEnemyOf(int32_t side, const tmapobject* asker, const tmapobject* b) {
    if (b == nullptr) return false;
    if (RelationAttitude(side, b->side) != Attitude::Enemy || LacksDriver(b)) {
        if (b->side != 0) return false;
        const tmapobject* target = b->fireTarget.get();
        if (target == nullptr || target->side != side || IsMastodon(asker)) return false;
    }
    return !RelationIsEon(b);
}

// Whether the last attacker of the object is an object of another side.
bool RelationAttackedByOtherSide(const tmapobject& object) {
    const tmapobject* attacker = ObjectAt(object.lastAttackerId);
    return attacker != nullptr && attacker->side != object.side;
}

bool RelationRetreatApplies(const tmapobject& object) {
    return MultiplayerGame || object.side == PlayerSide;
}

bool RelationLimitsApply() {
    return MultiplayerGame && StandaloneMission;
}

// A level that grows by `step` with each of three technologies firstTech, firstTech + 1, firstTech + 2; the highest
// the side has decides, and the top level is returned negated.
int32_t RelationLevelByTech(int32_t side, int32_t baseLevel, int32_t firstTech, int32_t step) {
    if (SideHasTechnology(side, firstTech + 2)) return -(baseLevel + 3 * step);
    if (SideHasTechnology(side, firstTech + 1)) return baseLevel + 2 * step;
    if (SideHasTechnology(side, firstTech)) return baseLevel + step;
    return baseLevel;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Side relations

bool IsPlayerSideObject(const tmapobject* object) {
    return object != nullptr && (PlayerSide == 0 || PlayerSide == object->side);
}

bool IsPlayerControllable(const tmapobject* object) {
    if (!IsPlayerSideObject(object)) return false;
    if (As<tvehicle>(object) == nullptr) return true;
    if (LacksDriver(object) && FindLinkingObject(object) == nullptr) return false;
    return HasRemoteLink(object);
}

bool IsEnemy(const tmapobject* a, const tmapobject* b) {
    return a != nullptr && RelationEnemyOf(a->side, a, b);
}

bool IsEnemyOfSide(int32_t side, const tmapobject* b) {
    return IsSideNumber(side) && RelationEnemyOf(side, nullptr, b);
}

bool IsAlliedTo(const tmapobject* a, const tmapobject* b) {
    if (a == nullptr || b == nullptr) return false;
    return RelationAttitude(a->side, b->side) == Attitude::Friend || RelationIsEon(b);
}

bool IsFriendAndFit(const tmapobject* a, const tmapobject* b) {
    return IsAlliedTo(a, b) && IsFit(b);
}

bool IsFriendOfPlayer(const tmapobject* object) {
    if (object == nullptr) return false;
    return PlayerSide == 0 || RelationAttitude(object->side, PlayerSide) == Attitude::Friend;
}

bool IsNeutralTo(const tmapobject* a, const tmapobject* b) {
    if (a == nullptr || b == nullptr) return false;
    return RelationAttitude(a->side, b->side) == Attitude::Neutral;
}

// ---------------------------------------------------------------------------------------------------------------
// Limits

int32_t ControlLimit(int32_t side, int32_t control) {
    switch (control) {
        case VehicleControl::Computer: return RelationLevelByTech(side, 6, 57, 3);
        case VehicleControl::Remote: return RelationLevelByTech(side, 6, 60, 3);
        default: return 100;
    }
}

bool UnderControlLimit(int32_t side, int32_t control) {
    if (!RelationLimitsApply()) return true;
    if (control != VehicleControl::Computer && control != VehicleControl::Remote) return true;
    if (!IsSideNumber(side)) return false;
    const SideSummaryRecord& summary = SideSummary[side];
    const int32_t count = control == VehicleControl::Computer ? summary.computerUnits : summary.remoteUnits;
    const int32_t limit = ControlLimit(side, control);
    return count < (limit < 0 ? -limit : limit);
}

int32_t SpecialistLimit(int32_t side) {
    if (!RelationLimitsApply()) return 100;
    return RelationLevelByTech(side, 2, 51, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Retreat rules

bool HumanRetreatsWhenWounded(const tmapobject* object) {
    const tclovek* human = As<tclovek>(object);
    if (human == nullptr || !IsSideNumber(human->side)) return false;
    bool nonSoldier = false;
    switch (human->humanClass) {
        case 2:
        case 3:
        case 4:
        case 12:
        case 16:
        case 17: nonSoldier = true; break;
        default: break;
    }
    const bool sideLetsGo =
        SideWoundedRetreat[human->side] != 0 || (nonSoldier && SideNonSoldierRetreat[human->side] != 0);
    return sideLetsGo && RelationAttackedByOtherSide(*human) && human->lives <= WoundedLives &&
           RelationRetreatApplies(*human);
}

bool VehicleRetreatsWhenDamaged(const tmapobject* object) {
    const tvehicle* vehicle = As<tvehicle>(object);
    if (vehicle == nullptr || !IsSideNumber(vehicle->side)) return false;
    return SideVehicleRetreat[vehicle->side] != 0 && vehicle->lives <= WoundedLives &&
           RelationRetreatApplies(*vehicle) && RelationAttackedByOtherSide(*vehicle) && !IsMastodon(vehicle);
}

bool RetreatsWhenWounded(const tmapobject* object) {
    if (As<tclovek>(object) != nullptr) return HumanRetreatsWhenWounded(object);
    if (As<tvehicle>(object) != nullptr) return VehicleRetreatsWhenDamaged(object);
    return false;
}

}  // namespace world
