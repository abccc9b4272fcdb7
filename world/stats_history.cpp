/*
 * Keeps for each side a growing list of samples and works out the strength figures stored in them.
 * The last sample of a list is the open one: AddStatsEvent hangs events on it, and
 * RecordObjectLoss feeds that from both sides of a loss. TakeStatsSample appends a new open sample
 * and fills the one just closed from the object table, the bases and SideStrength. Events arriving
 * before a side has its first sample are dropped, so a start-only TakeStatsSample has to follow
 * ClearStatsHistory.
 */
#include "world/stats_history.h"

#include <algorithm>
#include <cmath>

#include "world/bases.h"
#include "world/game_state.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_vehicles.h"
#include "world/unit_stats.h"

namespace world {

// Indexed by side number. An entry stays null until ClearStatsHistory or SideStatsList makes its
// list, so direct readers must test it, as AddStatsEvent does.
std::array<std::unique_ptr<StatsList>, 9> StatsHistory;

namespace {

// Technologies that change the strength figures, named by what they change here.
struct StrengthTech {
    enum : int32_t {
        StimDrugs = 5,           // nation 2: its humans count down to 1 life, from a life base of -5
        SniperFactor = 13,       // N
        SoldierFactorHigh = 18,  // M 115
        Nation3LifeBase = 30,    // nation 3: a life base of 230
        SoldierFactorLow = 42,   // M 110 without the other
        VehicleBonus = 43,       // D
    };
};

// A human at or below the floor adds nothing; above it the base is taken off its lives. With 250
// and 240 the smallest life factor is 251 - 240 = 11, so it never reaches zero or below.
constexpr int32_t StrengthLifeFloor = 250;
constexpr int32_t StrengthLifeBase = 240;
constexpr int32_t VehicleLifeBase = 240;
constexpr int32_t BuildingLifeBase = 235;
constexpr int32_t StrengthCap = 65535;

// Sums in 16 bits, as the sample fields keep them.
int16_t Add16(int16_t a, int32_t b) {
    // Adding as unsigned makes an overflow wrap: 32767 + 1 gives -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

StatsList& SideStatsList(int32_t side) {
    std::unique_ptr<StatsList>& list = StatsHistory[static_cast<size_t>(side)];
    if (list == nullptr) list = std::make_unique<StatsList>();
    return *list;
}

// The life floor F and the life base B of a nation's humans for the side's research; a nation the table does not
// name takes those of nations 0 and 1.
struct LifeTerms {
    int32_t floor = StrengthLifeFloor;
    int32_t base = StrengthLifeBase;
};

// The side is the one being rated, not the human's own, so a tamed tiger is judged by its tamer's
// research.
LifeTerms StrengthLifeTerms(int32_t nation, int32_t side) {
    LifeTerms terms;
    if (nation == 2 && SideHasTechnology(side, StrengthTech::StimDrugs)) {
        terms.floor = 1;
        terms.base = -5;
    } else if (nation == 3 && SideHasTechnology(side, StrengthTech::Nation3LifeBase)) {
        terms.base = 230;
    }
    return terms;
}

// The DEFEND of the vehicle's chassis (the mastodon by its rules number); 0 outside the table.
int64_t StrengthChassisDefence(const tvehicle& vehicle) {
    const int32_t chassis = vehicle.chassis == MastodonChassis ? MastodonChassisInRules : vehicle.chassis;
    // Guards the table index. A zero defence cancels the vehicle's weapon part but not its flat
    // technology bonus.
    if (chassis < 1 || chassis > MaxChassis) return 0;
    return DefVehicles.chassis[static_cast<size_t>(chassis)].defence;
}

int64_t StrengthBuildingHumans(int32_t buildingType) {
    if (buildingType < 1 || buildingType > MaxBuilding) return 0;
    return DefBuildings.building[static_cast<size_t>(buildingType)].humans;
}

// The power percentage p of a bunker's or turret's base, below 100 raised to the whole part of 10 x sqrt(p + 1).
int64_t StrengthPowerPercent(int32_t baseNumber) {
    const ResourcePool* pool = PoolOfBase(baseNumber);
    const int32_t p = pool != nullptr ? pool->powerLevel : 0;
    if (p >= 100) return p;
    // Level 0, also used when the base has no pool, gives 10 percent; level 24 gives 50 and level
    // 99 gives 100, which meets the unchanged range above without a jump.
    return static_cast<int64_t>(std::floor(10.0 * std::sqrt(static_cast<double>(p) + 1.0)));
}

uint16_t StrengthFigure(int64_t sum, int64_t divisor) {
    // Clamping comes before the narrowing, so a large sum stops at 65535 instead of wrapping and a
    // negative one becomes 0.
    return static_cast<uint16_t>(std::clamp<int64_t>(sum / divisor, 0, StrengthCap));
}

}  // namespace

void ClearStatsHistory() {
    for (std::unique_ptr<StatsList>& list : StatsHistory) {
        if (list == nullptr) {
            list = std::make_unique<StatsList>();
        } else {
            list->clear();
        }
    }
}

void AddStatsEvent(int32_t kind, int32_t side, int32_t value) {
    if (side < 0 || side >= static_cast<int32_t>(StatsHistory.size())) return;
    StatsList* list = StatsHistory[static_cast<size_t>(side)].get();
    if (list == nullptr || list->empty()) return;
    StatsSample& open = list->back();
    if (open.events == nullptr) open.events = std::make_unique<std::vector<StatsEvent>>();
    // Only the low byte of the value is kept.
    open.events->push_back({static_cast<uint8_t>(kind), static_cast<uint8_t>(value & 0xFF)});
}

void TakeStatsSample(bool startOnly) {
    // Refreshes SideActive, which both the loop below and closedSample read.
    MarkActiveSides();
    for (int32_t s = 0; s < SideCount; ++s) {
        StatsList& list = SideStatsList(s);
        // An empty list gets a sample in either mode, so every side ends up with at least one.
        // Otherwise only active sides grow, and not at all when startOnly is set.
        if ((!startOnly && SideActive[s] != 0) || list.empty()) list.emplace_back();
    }
    if (startOnly || !IsSideNumber(PlayerSide)) return;
    const size_t playerSamples = SideStatsList(PlayerSide).size();
    if (playerSamples < 2) return;
    // The player's list sets the index for all sides: with 5 samples after the append, index 4 is
    // open and index 3 is filled. No list grows after this point, so pointers to samples stay
    // valid.
    const size_t closed = playerSamples - 2;

    // The closed sample of an active side, nil when the side is not active or its list is too short.
    const auto closedSample = [closed](int32_t side) -> StatsSample* {
        if (!IsSideNumber(side) || SideActive[side] == 0) return nullptr;
        StatsList& list = SideStatsList(side);
        return closed < list.size() ? &list[closed] : nullptr;
    };
    for (const tmapobject& object : TableObjects()) {
        if (!object.placed) continue;
        StatsSample* sample = closedSample(object.side);
        if (sample == nullptr) continue;
        switch (AllocatedKind(object)) {
            case ObjectKind::Human: sample->humans = Add16(sample->humans, 1); break;
            case ObjectKind::Vehicle: sample->vehicles = Add16(sample->vehicles, 1); break;
            case ObjectKind::Building: sample->buildings = Add16(sample->buildings, 1); break;
            default: break;
        }
    }
    for (const std::unique_ptr<BaseRecord>& base : BaseList) {
        StatsSample* sample = closedSample(base->side);
        if (sample == nullptr || base->pool == nullptr) continue;
        sample->cans = Add16(sample->cans, base->pool->cans);
        sample->oil = Add16(sample->oil, base->pool->oil);
        sample->aldurium = Add16(sample->aldurium, base->pool->aldurite);
    }
    for (int32_t s = 0; s < SideCount; ++s) {
        StatsSample* sample = closedSample(s);
        if (sample == nullptr) continue;
        // Walks the whole object table once for each side that has a closed sample.
        const SideStrengthValues strength = SideStrength(s);
        // Stored in the sample's 16 bits as they are: a figure above 32767 reads back negative.
        sample->humanStrength = static_cast<int16_t>(strength.humans);
        sample->vehicleStrength = static_cast<int16_t>(strength.vehicles);
        sample->buildingStrength = static_cast<int16_t>(strength.buildings);
    }
}

void RecordObjectLoss(const tmapobject* object, int32_t destroyerSide) {
    if (object == nullptr || (object->side == 0 && object->nation == 0)) return;
    // AddStatsEvent refuses a negative side, so a loss without a destroyer is credited to side 0.
    if (destroyerSide == -1) destroyerSide = 0;
    int32_t lost = 0;
    switch (AllocatedKind(*object)) {
        case ObjectKind::Human: lost = StatsEventKind::LostHuman; break;
        case ObjectKind::Vehicle: lost = StatsEventKind::LostVehicle; break;
        case ObjectKind::Building: lost = StatsEventKind::LostBuilding; break;
        default: return;
    }
    // Relies on the destroyed kinds following the same human, vehicle, building spacing as the
    // lost kinds.
    const int32_t destroyed = lost + (StatsEventKind::DestroyedHuman - StatsEventKind::LostHuman);
    AddStatsEvent(lost, object->side, destroyerSide);
    AddStatsEvent(destroyed, destroyerSide, object->side);
}

SideStrengthValues SideStrength(int32_t side) {
    const int64_t m = SideHasTechnology(side, StrengthTech::SoldierFactorHigh)  ? 115
                      : SideHasTechnology(side, StrengthTech::SoldierFactorLow) ? 110
                                                                                : 100;
    const int64_t n = SideHasTechnology(side, StrengthTech::SniperFactor) ? 115 : 100;
    const int64_t d = SideHasTechnology(side, StrengthTech::VehicleBonus) ? 195 : 0;
    // Shared by vehicles and buildings, so one double laser in all is passed over, whichever comes
    // first in table order.
    bool doubleLaserSeen = false;
    // Whether an armed unit with this weapon is the first double laser met, which adds nothing.
    const auto firstDoubleLaser = [&doubleLaserSeen](int32_t weapon) {
        if (weapon != DoubleLaserWeapon || doubleLaserSeen) return false;
        doubleLaserSeen = true;
        return true;
    };
    int64_t h = 0;
    int64_t v = 0;
    int64_t b = 0;
    for (const tmapobject& object : TableObjects()) {
        if (!object.placed) continue;
        const int64_t lives = object.lives;
        const int64_t defence = object.defence;
        if (const tclovek* human = As<tclovek>(&object)) {
            const bool own = human->side == side;
            const bool tamedTiger = human->side == 0 && human->humanClass == HumanClass::Tiger && human->tamer &&
                                    human->tamer->side == side;
            const LifeTerms terms = StrengthLifeTerms(human->nation, side);
            if ((!own && !tamedTiger) || lives <= terms.floor) continue;
            const int64_t f = ClassAttackStrength(human->humanClass, human->skillLevel[1]);
            // With strength 100, defence 10, 1000 lives and base 240, x is 760000. The plain case
            // adds 760000 / 256 = 2968, and a soldier factor of 115 makes it 3414. Each unit's
            // share is truncated before it is summed.
            const int64_t x = f * defence * (lives - terms.base);
            if (!own) {
                h += x / 365;
            } else if (human->humanClass == HumanClass::DesertWarrior) {
                h += x / 196;
            } else if (human->humanClass == HumanClass::Soldier && human->nation == 2 && m != 100) {
                h += m * x / 25600;
            } else if (human->humanClass == HumanClass::Sniper && n != 100) {
                h += n * x / 25600;
            } else {
                h += x / 256;
            }
        } else if (const tvehicle* vehicle = As<tvehicle>(&object)) {
            if (vehicle->side != side || lives <= UnfitLives || vehicle->outOfFuel) continue;
            const int64_t g = VehicleWeaponStrength(*vehicle);
            // The strength test must come first, or an unarmed vehicle could use up the double
            // laser exemption.
            if (g > 0 && !firstDoubleLaser(vehicle->weapon)) {
                v += StrengthChassisDefence(*vehicle) * g * (lives - VehicleLifeBase) / 256;
            }
            // Added even for unarmed vehicles and the skipped double laser. Four such vehicles
            // give 780, which is 3 points after the division by 260.
            if (d != 0 && vehicle->nation == 2) v += d;
        } else if (const tbuilding* building = As<tbuilding>(&object)) {
            if (building->side != side || lives <= UnfitLives) continue;
            const int32_t kind = BuildingKindOf(building->buildingType);
            if ((kind == BuildingKind::Bunker || kind == BuildingKind::Turret) && building->baseNumber > 0) {
                const int64_t p = StrengthPowerPercent(building->baseNumber);
                // Truncation can disarm a weak turret: strength 9 at 10 percent gives 0, which
                // adds nothing and leaves the exemption unused.
                const int64_t w = TurretWeaponStrength(*building) * p / 100;
                if (w > 0 && !firstDoubleLaser(building->turretWeapon)) {
                    b += defence * w * (lives - BuildingLifeBase) / 256;
                }
            }
            if (kind == BuildingKind::Armoury || kind == BuildingKind::Barracks || kind == BuildingKind::Breastwork ||
                kind == BuildingKind::Fort) {
                // The added 1 keeps a building type with no humans in the count: 0 humans give a
                // factor of 10, 6 give 70.
                b += (StrengthBuildingHumans(building->buildingType) + 1) * 10 * defence * (lives - BuildingLifeBase) /
                     256;
            }
        }
    }
    return {StrengthFigure(h, 200), StrengthFigure(v, 260), StrengthFigure(b, 330)};
}

}  // namespace world
