#include "simulation/weapon_reach.h"

#include <array>
#include <cstdlib>

#include "world/game_state.h"
#include "world/helpers.h"
#include "world/hex_geometry.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/side_relations.h"

namespace sim {

using namespace world;

namespace {

constexpr std::array<ReachClass, 256> ReachClasses = [] {
    std::array<ReachClass, 256> table{};
    table.fill(ReachClass::Indirect);
    table[0] = ReachClass::Never;
    for (const int kind : {1, 2, 3, 5, 8}) table[static_cast<size_t>(kind)] = ReachClass::DirectFire;
    for (const int kind : {11, 12, 19, 26}) table[static_cast<size_t>(kind)] = ReachClass::CloseCombat;
    return table;
}();

constexpr uint8_t DesertWarriorClass = HumanClass::DesertWarrior;

// The reach test of the shot kind at a hex, with the ranges given; a direct-fire weapon tests the line to the object
// on the hex.
bool ReachesHex(tmapobject& shooter, int32_t x, int32_t y, int32_t minRange, int32_t maxRange) {
    switch (ReachClassOf(shooter.shotKind)) {
        case ReachClass::Never: return false;
        case ReachClass::DirectFire: {
            const tmapobject* occupant = OccupantAt(x, y);
            return occupant != nullptr && HasLineOfFire(shooter, *occupant, minRange, maxRange);
        }
        case ReachClass::CloseCombat: return IsTargetInReach(shooter, x, y);
        case ReachClass::Indirect: return InFireRange(shooter, x, y, maxRange, minRange);
    }
    return false;
}

// The reach test of the shot kind at an object, with the ranges given.
bool ReachesObject(tmapobject& shooter, const tmapobject& target, int32_t minRange, int32_t maxRange) {
    switch (ReachClassOf(shooter.shotKind)) {
        case ReachClass::Never: return false;
        case ReachClass::DirectFire: return HasLineOfFire(shooter, target, minRange, maxRange);
        case ReachClass::CloseCombat: return IsTargetInReach(shooter, target.x, target.y);
        case ReachClass::Indirect: return InFireRange(shooter, target.x, target.y, maxRange, minRange);
    }
    return false;
}

bool IsLimitedVehicle(const tmapobject& object) {
    const tvehicle* vehicle = As<tvehicle>(&object);
    return vehicle != nullptr && vehicle->rotateType == RotateType::Limited;
}

bool Faces(const tmapobject& shooter, int32_t x, int32_t y) {
    return HexDirection(shooter.x, shooter.y, x, y) == shooter.dir;
}

// Whether the target must be seen by the shooter's team: in a multiplayer game, and for the player's own units; the
// computer sides of a single-player game fire at what they do not see. A building is always a target, and revealing
// everything lifts the test.
bool PassesSight(const tmapobject& shooter, const tmapobject& target) {
    if (As<tbuilding>(&target) != nullptr || RevealAll != 0) return true;
    if (!MultiplayerGame && !IsPlayerSideObject(&shooter)) return true;
    const int32_t team = IsSideNumber(shooter.side) ? SideTeam[shooter.side] : -1;
    return IsSideNumber(team) && target.seenBy[team] != 0;
}

// A turret vehicle of a Behemoth with a "Limited" weapon keeps within its arc around the rest angle, the carrier's
// hull angle plus its own mounting angle.
bool WithinTurretArc(const tvehicle& turret, const tmapobject& target) {
    const tvehicle* carrier = turret.parentVehicle().get();
    const int32_t hull = carrier != nullptr ? carrier->hullAngle : 0;
    const int32_t a = HexAngle(turret.x, turret.y, target.x, target.y);
    const int32_t rest = PositiveMod(hull + turret.mountAngle, 36);
    const int32_t d = PositiveMod(a - rest + 54, 36) - 18;
    return std::abs(d) <= TurretArc(turret.weapon) / 2;
}

// A desert warrior on a Mastodont fires within 9 steps (90 degrees) of the Mastodont's facing.
bool WithinRiderArc(const tmapobject& mastodont, const tmapobject& rider, const tmapobject& target) {
    const int32_t a = HexAngle(rider.x, rider.y, target.x, target.y);
    int32_t d = PositiveMod(mastodont.dir * 6 - a + 36, 36);
    if (d > 18) d -= 36;
    return std::abs(d) <= 9;
}

}  // namespace

ReachClass ReachClassOf(uint8_t shotKind) {
    return ReachClasses[shotKind];
}

int32_t TurretArc(int32_t weapon) {
    switch (weapon) {
        case 56:
        case 57: return 10;
        case 58: return 12;
        default: return 4;
    }
}

bool CanFireAtHex(tmapobject* shooter, int32_t x, int32_t y) {
    if (shooter == nullptr || shooter->shotKind == 0) return false;
    if (!ReachesHex(*shooter, x, y, shooter->minRange, shooter->maxRange)) return false;
    return !IsLimitedVehicle(*shooter) || Faces(*shooter, x, y);
}

bool CanFireAt(tmapobject* shooter, tmapobject* target) {
    if (shooter == nullptr || target == nullptr) return false;
    if (!PassesSight(*shooter, *target)) return false;
    const tvehicle* vehicle = As<tvehicle>(shooter);
    const bool turret = vehicle != nullptr && vehicle->chassis == TurretVehicleChassis;
    if (turret && vehicle->rotateType == RotateType::Limited && !WithinTurretArc(*vehicle, *target)) return false;
    if (const tclovek* rider = As<tclovek>(shooter); rider != nullptr && rider->humanClass == DesertWarriorClass) {
        const tmapobject* mount = rider->container.get();
        if (IsMastodon(mount) && !WithinRiderArc(*mount, *rider, *target)) return false;
    }
    if (!ReachesObject(*shooter, *target, shooter->minRange, shooter->maxRange)) return false;
    return turret || !IsLimitedVehicle(*shooter) || Faces(*shooter, target->x, target->y);
}

bool WeaponCanReach(tmapobject* shooter, tmapobject* target, int32_t minRange, int32_t maxRange) {
    if (shooter == nullptr || target == nullptr) return false;
    return ReachesObject(*shooter, *target, minRange, maxRange);
}

}  // namespace sim
