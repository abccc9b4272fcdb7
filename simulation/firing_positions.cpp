#include "simulation/firing_positions.h"

#include <algorithm>
#include <array>
#include <vector>

#include "simulation/goal_maps.h"
#include "simulation/weapon_reach.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/hex_summaries.h"
#include "world/line_of_fire.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/rules_shapes.h"
#include "world/shape.h"
#include "world/vision_tables.h"

namespace sim {
namespace {

using world::IsHexOnMap;
using world::tmapobject;

constexpr int32_t UnitsPerHex = 86;
// A position standing higher than the target reaches this much further per height level.
constexpr int32_t HeightReach = 24;
// Every weapon reaches this far past its range in hexes.
constexpr int32_t RangeSlack = 30;
// Eyes and gun barrels are this many height units above the ground.
constexpr int32_t EyeHeight = 8;
constexpr int32_t LowestSlope = -128;
constexpr int32_t HighestSlope = 127;
// An obstacle element hides what lies this many rings behind it and further.
constexpr int32_t ObstacleShadow = 3;
constexpr int32_t EdgeOfRangePenalty = 5;
constexpr int32_t HighestGoal = tpathsearch::NoGoal - 1;
constexpr int32_t FacingAnyIndex = 6;
constexpr uint8_t ClearingShotKind = 12;

FiringWalkStats walkStats;

int32_t StrikeDx(int32_t d) {
    return world::HexDx[static_cast<size_t>(((d % 6) + 6) % 6)];
}
int32_t StrikeDy(int32_t d) {
    return world::HexDy[static_cast<size_t>(((d % 6) + 6) % 6)];
}

uint8_t GoalByte(int32_t value) {
    return static_cast<uint8_t>(std::clamp(value, 0, HighestGoal));
}

// A whole hex, at every facing in the vehicle layouts; `lower` only where the byte there is higher.
void MarkHex(tpathsearch& search, int32_t x, int32_t y, int32_t value, bool lower) {
    if (!IsHexOnMap(x, y)) return;
    const uint8_t byte = GoalByte(value);
    if (search.layout == SearchLayout::Walker) {
        uint8_t& goal = search.Goal(x, y);
        if (!lower || byte < goal) goal = byte;
        return;
    }
    for (int32_t f = 0; f < tpathsearch::Facings; ++f) {
        uint8_t& goal = search.Goal(x, y, f);
        if (!lower || byte < goal) goal = byte;
    }
}
void LowerHex(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    MarkHex(search, x, y, value, true);
}
void SetHex(tpathsearch& search, int32_t x, int32_t y, int32_t value) {
    MarkHex(search, x, y, value, false);
}
// A vehicle position: the hex at one facing and at facing 6, set.
void SetPositionAt(tpathsearch& search, int32_t x, int32_t y, int32_t facing, int32_t value) {
    if (!IsHexOnMap(x, y)) return;
    const uint8_t byte = GoalByte(value);
    search.Goal(x, y, ((facing % 6) + 6) % 6) = byte;
    search.Goal(x, y, FacingAnyIndex) = byte;
}

// A unit of a player, or any unit in a multiplayer game, closes in on a target its team does not see.
bool ClosesInUnseen(const tmapobject& shooter, const tmapobject* target) {
    if (target == nullptr || world::As<world::tbuilding>(target) != nullptr) return false;
    if (!world::MultiplayerGame && shooter.side != world::PlayerSide) return false;
    if (world::RevealAll != 0) return false;
    const int32_t team = world::IsSideNumber(shooter.side) ? world::SideTeam[shooter.side] : -1;
    return !world::IsSideNumber(team) || target->seenBy[team] == 0;
}

// A firing position the walk found: its hex, and whether it lies at the very edge of range (value + 5).
struct FiringSpot {
    int16_t x;
    int16_t y;
    bool edge;
};

// What a walk's positions depend on: the target hex, the shooter's ranges and whether it needs a line of fire, and
// a building target (whose own hexes do not hide it, and whose positions are never at the edge). A shooter is a
// walker or a vehicle, never the occupant of a building's hex, so which one it is does not count.
struct WalkKey {
    int32_t tx = 0;
    int32_t ty = 0;
    int32_t minRange = 0;
    int32_t maxRange = 0;
    const tmapobject* building = nullptr;
    bool needsLine = false;
    bool buildingTarget = false;

    bool operator==(const WalkKey&) const = default;
};

// The walks of this tick, kept while nothing they read of the hexes changes: the units of one side choosing among
// the same enemies walk each target's rings once. Derived scratch, not game state; the storage is reused.
struct KeptWalk {
    WalkKey key;
    std::vector<FiringSpot> spots;
};
struct KeptWalks {
    std::vector<KeptWalk> walks;
    size_t used = 0;
    int32_t tick = -1;
    uint64_t revision = 0;
};
KeptWalks keptWalks;

// The walk outward from the target hex (tx, ty) on the map: every firing position, nearest rings first.
void WalkFiringRings(const WalkKey& key, const tmapobject* target, std::vector<FiringSpot>& spots) {
    spots.clear();
    const int32_t tx = key.tx;
    const int32_t ty = key.ty;
    const bool needsLine = key.needsLine;
    const world::tmapcell& targetCell = world::MapCell(tx, ty);
    const int32_t targetLevel = targetCell.heightLevel;
    const int32_t eye = std::max(targetCell.heightLevel, targetCell.topLevel) + EyeHeight;
    const int32_t minLength = key.minRange * UnitsPerHex;
    const int32_t reach = key.maxRange * UnitsPerHex + RangeSlack;
    // Per direction: the highest slope seen so far, and the ring of the last obstacle element met (0 none).
    std::array<int32_t, world::RingAngles> horizon;
    std::array<int32_t, world::RingAngles> obstacleRing;
    horizon.fill(LowestSlope);
    obstacleRing.fill(0);
    for (int32_t r = 1;; ++r) {
        ++walkStats.rings;
        bool inReach = false;
        world::WalkRing(tx, ty, r, [&](int32_t hx, int32_t hy, int32_t side, int32_t step) {
            if (!IsHexOnMap(hx, hy)) return;
            ++walkStats.hexes;
            // The hex's summary serves but for an element or a building there, whose cell is read then.
            const world::HexSummary& hex = world::HexSummaryAt(hx, hy);
            const int32_t dx = hx - tx;
            const int32_t dy = hy - ty;
            const int32_t length =
                world::InSightTable(dx, dy) ? world::SightDistance(dx, dy) : world::HexDeltaLength(dx, dy);
            bool sees = true;
            if (needsLine) {
                const bool blocksAhead = (hex.flags & world::HexHoldsElement) != 0 &&
                                         world::IsObstacleElement(world::MapCell(hx, hy).element);
                const tmapobject* occupant =
                    (hex.flags & world::HexHoldsBuilding) != 0 ? world::MapCell(hx, hy).occupant : nullptr;
                // A slope beyond the horizon's range is held at its end: such a direction stays blocked.
                const int32_t groundSlope =
                    occupant != nullptr && occupant != target && world::IsObstacleBuilding(occupant)
                        ? HighestSlope
                        : std::clamp(world::DivideByDistance((hex.heightLevel - eye) * 1000, length), LowestSlope,
                                     HighestSlope);
                int32_t lowest = HighestSlope;
                const world::RingAngleSpan span = world::RingAnglesOf(r, side, step);
                world::ForEachRingAngle(span.first, span.last, [&](int32_t a) {
                    const auto d = static_cast<size_t>(a);
                    if (obstacleRing[d] > 0 && r == obstacleRing[d] + ObstacleShadow) horizon[d] = HighestSlope;
                    lowest = std::min(lowest, horizon[d]);
                    horizon[d] = std::max(horizon[d], groundSlope);
                    if (blocksAhead) obstacleRing[d] = r;
                });
                // The eye at the hex sees over the horizon: its slope (height + 8 - eye) * 1000 / length above the
                // lowest.
                sees = world::BelowQuotient(lowest, (hex.heightLevel + EyeHeight - eye) * 1000, length);
            }
            // The walk goes on through the rings inside the minimum range.
            if (length < minLength) inReach = true;
            if (!sees || length < minLength) return;
            const int32_t margin = reach + HeightReach * std::max(0, hex.heightLevel - targetLevel) - length;
            if (margin < 0) return;
            inReach = true;
            spots.push_back(
                {static_cast<int16_t>(hx), static_cast<int16_t>(hy), !(margin >= UnitsPerHex || key.buildingTarget)});
        });
        if (!inReach) return;
    }
}

// The firing positions of the shooter at the target hex (tx, ty) on the map: this tick's walk of the same key while
// the hexes stay as they were, else a new walk.
const std::vector<FiringSpot>& FiringSpotsAt(const tmapobject& shooter, const tmapobject* target, int32_t tx,
                                             int32_t ty, bool buildingTarget) {
    ++walkStats.walks;
    WalkKey key;
    key.tx = tx;
    key.ty = ty;
    key.minRange = shooter.minRange;
    key.maxRange = shooter.maxRange;
    key.building = world::As<world::tbuilding>(target);
    key.needsLine = ReachClassOf(shooter.shotKind) == ReachClass::DirectFire;
    key.buildingTarget = buildingTarget;
    KeptWalks& kept = keptWalks;
    if (kept.tick != world::CurrentTick || kept.revision != world::HexSummaryRevision()) {
        kept.used = 0;
        kept.tick = world::CurrentTick;
        kept.revision = world::HexSummaryRevision();
    }
    for (size_t i = 0; i < kept.used; ++i) {
        if (kept.walks[i].key == key) {
            ++walkStats.reused;
            return kept.walks[i].spots;
        }
    }
    if (kept.used == kept.walks.size()) kept.walks.emplace_back();
    KeptWalk& walk = kept.walks[kept.used++];
    walk.key = key;
    WalkFiringRings(key, target, walk.spots);
    return walk.spots;
}

// paint(x, y, value) for every firing position of the shooter at the target hex, nearest rings first.
template <class Paint>
void PaintFiringSpots(const tmapobject& shooter, const tmapobject* target, int32_t tx, int32_t ty, int32_t value,
                      bool buildingTarget, Paint&& paint) {
    for (const FiringSpot& s : FiringSpotsAt(shooter, target, tx, ty, buildingTarget))
        paint(s.x, s.y, s.edge ? value + EdgeOfRangePenalty : value);
}

// The offsets around a vehicle of `unitSize` 4 (facing 0) from which a vehicle strikes it, with the facings it
// strikes at there (relative to the target's facing; 6 none).
struct LongTargetPosition {
    int16_t dx;
    int16_t dy;
    uint8_t first;
    uint8_t second;
};
constexpr std::array<LongTargetPosition, 20> LongTargetPositions{{
    {0, -3, 3, 6}, {1, -2, 3, 4},  {2, -1, 3, 4},  {3, 0, 4, 6},   {3, 1, 4, 5},   {3, 2, 4, 5},   {3, 3, 4, 5},
    {3, 4, 5, 6},  {2, 4, 5, 0},   {1, 4, 5, 0},   {0, 4, 0, 6},   {-1, 3, 0, 1},  {-2, 2, 0, 1},  {-3, 1, 1, 6},
    {-3, 0, 1, 2}, {-3, -1, 1, 2}, {-3, -2, 1, 2}, {-3, -3, 2, 6}, {-2, -3, 2, 3}, {-1, -3, 2, 3},
}};

// The twelve hexes two steps from a vehicle of `unitSize` 3's hex, from which a walker strikes it.
constexpr std::array<world::HexPos, 12> SmallTargetPositions{{
    {0, -2},
    {1, -1},
    {2, 0},
    {2, 1},
    {2, 2},
    {1, 2},
    {0, 2},
    {-1, 1},
    {-2, 0},
    {-2, -1},
    {-2, -2},
    {-1, -2},
}};

}  // namespace

void PaintFiringPositions(tpathsearch& search, world::tclovek& walker, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target) {
    if (walker.maxRange == 1) {
        PaintCloseCombatGoals(search, walker, x, y, value, target);
        return;
    }
    if (ClosesInUnseen(walker, target)) {
        PaintAroundObject(search, *target, 0);
        return;
    }
    if (!IsHexOnMap(x, y)) return;
    const bool buildingTarget = world::As<world::tbuilding>(target) != nullptr;
    PaintFiringSpots(walker, target, x, y, value, buildingTarget,
                     [&search](int32_t hx, int32_t hy, int32_t v) { LowerHex(search, hx, hy, v); });
}

void PaintFiringPositions(tpathsearch& search, world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value,
                          world::tmapobject* target) {
    if (vehicle.maxRange == 1) {
        PaintCloseCombatGoals(search, vehicle, x, y, value, target);
        return;
    }
    if (ClosesInUnseen(vehicle, target)) {
        PaintVehicleAroundObject(search, *target, 0);
        return;
    }
    int32_t tx = x;
    int32_t ty = y;
    bool buildingTarget = false;
    if (target != nullptr && IsHexOnMap(target->x, target->y)) {
        tx = target->x;
        ty = target->y;
        buildingTarget = world::As<world::tbuilding>(target) != nullptr;
    }
    if (!IsHexOnMap(tx, ty)) return;
    switch (vehicle.rotateType) {
        case world::RotateType::Firm:
        case world::RotateType::Limited:
        case world::RotateType::Bulldozer:
        case world::RotateType::Head:
            // The weapon fires ahead: the vehicle must face the target.
            PaintFiringSpots(vehicle, target, tx, ty, value, buildingTarget, [&](int32_t hx, int32_t hy, int32_t v) {
                SetPositionAt(search, hx, hy, world::HexDirection(hx, hy, tx, ty), v);
            });
            break;
        case world::RotateType::Free:
        case world::RotateType::FreeGyro:
            PaintFiringSpots(vehicle, target, tx, ty, value, buildingTarget,
                             [&search](int32_t hx, int32_t hy, int32_t v) { SetHex(search, hx, hy, v); });
            break;
        default:
            PaintFiringSpots(vehicle, target, tx, ty, value, buildingTarget, [](int32_t, int32_t, int32_t) {});
            break;
    }
}

void PaintCloseCombatGoals(tpathsearch& search, world::tclovek&, int32_t x, int32_t y, int32_t value,
                           world::tmapobject* target) {
    if (const world::tvehicle* vehicle = world::As<world::tvehicle>(target)) {
        if (vehicle->unitSize == 3) {
            for (const world::HexPos& o : SmallTargetPositions) SetHex(search, x + o.x, y + o.y, value);
        } else if (vehicle->unitSize == 4 || vehicle->unitSize == 5) {
            const world::tshape& offsets = world::ShapeDefinitions[vehicle->unitSize == 4 ? 1 : 2];
            for (const world::ShapeEntry& e : offsets.entries) {
                const world::ShapeEntry r = world::RotateOffset(e, vehicle->dir % 6);
                SetHex(search, x + r.dx, y + r.dy, value);
            }
        }
        return;
    }
    if (const world::tbuilding* building = world::As<world::tbuilding>(target)) {
        const bool hasEntrances = !building->entrances.Empty();
        for (const world::ShapeEntry& e : building->ring.entries) {
            const bool entrance = hasEntrances && world::in_shape(world::PackShapeEntry(e), building->entrances);
            LowerHex(search, building->x + e.dx, building->y + e.dy, entrance ? value + 5 : value);
        }
        return;
    }
    // A human, a crate or no object: next to it, or on its hex when that is free and a little worse around it.
    int32_t a = value;
    if (!IsHexOnMap(x, y) || world::MapCell(x, y).occupant == nullptr) {
        SetHex(search, x, y, a);
        a += 20;
    }
    for (int32_t d = 0; d < 6; ++d) SetHex(search, x + StrikeDx(d), y + StrikeDy(d), a);
}

void PaintCloseCombatGoals(tpathsearch& search, world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value,
                           world::tmapobject* target) {
    const bool onMap = IsHexOnMap(x, y);
    tmapobject* o = target;
    if (o == nullptr && onMap && world::MapCell(x, y).occupant != &vehicle) o = world::MapCell(x, y).occupant;
    if (o != nullptr) {
        if (WantsFullFacing(vehicle, *o)) search.facingDepthLimit = tpathsearch::FullFacingDepth;
    } else if (x != 0 || y != 0) {
        if (WantsFullFacing(vehicle, world::HexDistance(vehicle.x, vehicle.y, x, y)))
            search.facingDepthLimit = tpathsearch::FullFacingDepth;
    }
    const bool mastodon = world::IsMastodon(&vehicle);

    if (const world::tbuilding* building = world::As<world::tbuilding>(o)) {
        // Two hexes out from the footprint and its ring, facing a hex of the building two steps ahead.
        const world::tshape ring = world::ShapeRing(world::ShapeUnion(building->footprint, building->ring));
        for (const world::ShapeEntry& e : ring.entries) {
            const int32_t rx = building->x + e.dx;
            const int32_t ry = building->y + e.dy;
            if (!IsHexOnMap(rx, ry)) continue;
            for (int32_t j = 0; j < 6; ++j) {
                const int32_t bx = rx + 2 * StrikeDx(j);
                const int32_t by = ry + 2 * StrikeDy(j);
                if (IsHexOnMap(bx, by) && world::MapCell(bx, by).occupant == building)
                    SetPositionAt(search, rx, ry, j, value);
            }
        }
        return;
    }

    if (const world::tvehicle* other = world::As<world::tvehicle>(o)) {
        const int32_t c = other->dir % 6;
        switch (other->unitSize) {
            case 3:
                for (int32_t i = 0; i < 6; ++i) {
                    const int32_t px = x - 3 * StrikeDx(i);
                    const int32_t py = y - 3 * StrikeDy(i);
                    SetPositionAt(search, px, py, i, value);
                    if (mastodon) continue;
                    SetPositionAt(search, px + StrikeDx(i + 1), py + StrikeDy(i + 1), i, value + 10);
                    SetPositionAt(search, px + StrikeDx(i + 5), py + StrikeDy(i + 5), i, value + 10);
                }
                break;
            case 4:
                for (const LongTargetPosition& p : LongTargetPositions) {
                    const world::ShapeEntry r = world::RotateOffset({p.dx, p.dy}, c);
                    SetPositionAt(search, x + r.dx, y + r.dy, (p.first + c) % 6, value);
                    if (!mastodon && p.second < 6) SetPositionAt(search, x + r.dx, y + r.dy, (p.second + c) % 6, value);
                }
                break;
            case 5:
                world::WalkRing(x, y, 4, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
                    SetPositionAt(search, hx, hy, world::HexDirection(hx, hy, x, y), value);
                });
                break;
            default: break;
        }
        return;
    }

    // A human, a crate or no object.
    if (onMap && world::MapCell(x, y).occupant == nullptr && world::MapCell(x, y).element == nullptr) {
        // Nothing stands there: the vehicle may drive onto the hex, or stop next to it facing away.
        SetHex(search, x, y, value);
        for (int32_t i = 0; i < 6; ++i) SetPositionAt(search, x + StrikeDx(i), y + StrikeDy(i), i, value);
        return;
    }
    // Two hexes away facing the hex, and a little worse beside those (not for a Mastodont or a vehicle clearing
    // its way, which strike straight ahead only).
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t px = x - 2 * StrikeDx(i);
        const int32_t py = y - 2 * StrikeDy(i);
        SetPositionAt(search, px, py, i, value);
        if (mastodon || vehicle.shotKind == ClearingShotKind) continue;
        SetPositionAt(search, px + StrikeDx(i + 1), py + StrikeDy(i + 1), i, value + 5);
        SetPositionAt(search, px + StrikeDx(i + 5), py + StrikeDy(i + 5), i, value + 5);
    }
}

const FiringWalkStats& FiringWalkCounts() {
    return walkStats;
}

void ClearFiringWalkCounts() {
    walkStats = {};
}

void ForgetFiringWalks() {
    keptWalks.used = 0;
    keptWalks.tick = -1;
}

int32_t CheckKeptFiringWalks() {
    // Walks of an earlier tick still give what a walk gives while the hexes stay as they were.
    if (keptWalks.revision != world::HexSummaryRevision()) return 0;
    std::vector<FiringSpot> fresh;
    for (size_t i = 0; i < keptWalks.used; ++i) {
        const KeptWalk& walk = keptWalks.walks[i];
        WalkFiringRings(walk.key, walk.key.building, fresh);
        const auto same = [](const FiringSpot& a, const FiringSpot& b) {
            return a.x == b.x && a.y == b.y && a.edge == b.edge;
        };
        if (!std::equal(fresh.begin(), fresh.end(), walk.spots.begin(), walk.spots.end(), same)) return -1;
    }
    return static_cast<int32_t>(keptWalks.used);
}

}  // namespace sim
