/*
 * Decides whether a unit sees a hex, has it in range, has a clear line of fire or reaches it in
 * its current activity, and finds humans and environment elements near a place. The sight and
 * range tests share one scale, 86 distance units to a hex, and one allowance: 24 units for each
 * level the unit stands above the hex, plus 30. Standing lower costs nothing. Most functions only
 * read the world, but IsTargetInReach can turn a tiger around and PickEnvironmentInRange draws
 * from a shared random stream, so extra calls to these two have effects.
 */
#include "world/line_of_fire.h"

#include <algorithm>
#include <cstdlib>

#include "core/random_streams.h"
#include "world/environment_elements.h"
#include "world/helpers.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/rules_buildings.h"
#include "world/rules_environments.h"
#include "world/unit_activities.h"
#include "world/vision_tables.h"

namespace world {

namespace {

constexpr int32_t UnitsPerHex = 86;
constexpr int32_t FireLineLimit = 100;
constexpr int32_t SpeakerSearchDistance = 20;

int32_t LevelOfHex(int32_t x, int32_t y) {
    return IsHexOnMap(x, y) ? MapCell(x, y).heightLevel : 0;
}

int32_t TopOfHex(int32_t x, int32_t y) {
    if (!IsHexOnMap(x, y)) return 0;
    const tmapcell& c = MapCell(x, y);
    // Takes the higher of the two, so a topLevel below the ground cannot lower the hex.
    return std::max(c.heightLevel, c.topLevel);
}

bool HoldsTarget(int32_t hx, int32_t hy, const tmapobject* target) {
    // Without the null test a missing target would match every empty hex, whose occupant is null
    // as well.
    return target != nullptr && IsHexOnMap(hx, hy) && MapCell(hx, hy).occupant == target;
}

// Whether (hx, hy) is (x, y) or holds the target.
bool ReachesHex(int32_t hx, int32_t hy, int32_t x, int32_t y, const tmapobject* target) {
    if (hx == x && hy == y) return true;
    return HoldsTarget(hx, hy, target);
}

}  // namespace

bool IsObstacleElement(const tenvelement* element) {
    // Sets are numbered from 1; anything outside the table of definitions is no obstacle.
    if (element == nullptr || element->set < 1 || element->set > MaxEnvironment) return false;
    return DefEnvironments.element[element->set].obstacle;
}

bool IsObstacleBuilding(const tmapobject* object) {
    const auto* b = As<tbuilding>(object);
    if (b == nullptr || b->buildingType > MaxBuilding) return false;
    return DefBuildings.building[b->buildingType].obstacle;
}

bool CanSeeHex(const tmapobject& object, int32_t x, int32_t y, int32_t extra) {
    const int32_t dx = x - object.x;
    const int32_t dy = y - object.y;
    if (!InSightTable(dx, dy)) return false;
    const int32_t dh = std::max(LevelOfHex(object.x, object.y) - LevelOfHex(x, y), 0);
    // With sight 8, no extra and the unit two levels higher, the reach is 8 * 86 + 2 * 24 + 30 =
    // 766 units.
    return (extra + object.sight) * UnitsPerHex + dh * 24 + 30 >= SightDistance(dx, dy);
}

bool InFireRange(const tmapobject& object, int32_t x, int32_t y, int32_t maxRange, int32_t minRange) {
    const int32_t dx = x - object.x;
    const int32_t dy = y - object.y;
    // SightDistance is asked only for offsets inside its table; HexDeltaLength answers for the
    // others.
    const int32_t dist = InSightTable(dx, dy) ? SightDistance(dx, dy) : HexDeltaLength(dx, dy);
    // The minimum gets no height allowance: with minRange 2, anything nearer than 172 units is too
    // close.
    if (dist < minRange * UnitsPerHex) return false;
    const int32_t dh = std::max(LevelOfHex(object.x, object.y) - LevelOfHex(x, y), 0);
    return maxRange * UnitsPerHex + dh * 24 + 30 >= dist;
}

bool HasLineOfFire(const tmapobject& shooter, const tmapobject& target, int32_t minRange, int32_t maxRange) {
    const int32_t d = HexDistance(shooter.x, shooter.y, target.x, target.y);
    // This must come first, since d later serves as an index into the ring tables.
    if (d > FireLineLimit) return false;
    const int32_t dist = SightDistance(shooter.x - target.x, shooter.y - target.y);
    if (dist < minRange * UnitsPerHex) return false;
    const int32_t g = TopOfHex(target.x, target.y);
    const int32_t hs = LevelOfHex(shooter.x, shooter.y);
    if (maxRange * UnitsPerHex + std::max(hs - LevelOfHex(target.x, target.y), 0) * 24 + 30 < dist) return false;
    // Neighbours, and a shooter on the target's own hex, need no walk (and the slope below would divide by 0).
    if (d <= 1) return true;
    // The slope from the top of the target's hex up to the shooter, times 1000: 3 levels over 500
    // units give 6. Ground on the way is measured from the same point with 8 levels taken off. At
    // 250 units, ground 10 levels above g gives 2000 / 250 = 8 and is too high, while ground 9
    // levels above gives 4 and is not.
    const int32_t e = DivideByDistance((hs - g) * 1000, dist);
    // The angles the shooter's hex covers on its ring around the target.
    int32_t first = 0;
    int32_t last = -1;
    if (const RingStep place = RingPlaceOf(shooter.x - target.x, shooter.y - target.y); place.step != 0) {
        first = RingAngleFirst[static_cast<size_t>(d)][place.side][place.step];
        last = RingAngleLast[static_cast<size_t>(d)][place.side][place.step];
    }
    // Walks the rings around the target outwards to the shooter, within the shooter's angles. A
    // ring blocks only when its lowest hex reaches the slope, so one low hex is enough to pass it,
    // and different rings may be passed at different angles.
    for (int32_t u = 1; u < d; ++u) {
        int32_t lowest = 127;
        HexPos previous{INT32_MIN, INT32_MIN};
        for (int32_t a = first; a <= last; ++a) {
            // RingAngles is added before the remainder because the first angle may be negative.
            const HexPos o = RingOffset[static_cast<size_t>(u)][static_cast<size_t>((a + RingAngles) % RingAngles)];
            // Neighbouring angles can fall on the same hex, above all on small rings. The starting
            // value of previous matches no offset.
            if (o == previous) continue;
            previous = o;
            const int32_t px = target.x + o.x;
            const int32_t py = target.y + o.y;
            if (!IsHexOnMap(px, py)) continue;
            const tmapcell& c = MapCell(px, py);
            int32_t ground = 0;
            const tmapobject* b = c.occupant;
            // Obstacle elements within two hexes of the shooter count as bare ground: at distance
            // 6, those on rings 1 to 3 count and those on rings 4 and 5 do not. Obstacle buildings
            // count at any distance, except the shooter, the target and a building at the
            // shooter's own position.
            if ((d - u > 2 && IsObstacleElement(c.element)) ||
                (IsObstacleBuilding(b) && b != &shooter && b != &target && (b->x != shooter.x || b->y != shooter.y))) {
                // The same value lowest starts from, so this hex cannot open the ring.
                ground = 127;
            } else {
                ground = DivideByDistance((c.heightLevel - g - 8) * 1000, SightDistance(o.x, o.y));
            }
            lowest = std::min(lowest, ground);
        }
        if (lowest >= e) return false;
    }
    return true;
}

bool IsTargetInReach(tmapobject& object, int32_t x, int32_t y) {
    switch (object.activity) {
        case 0:
        case 9:
        case 11:
        case 32:
        case 39:
        case 40:
        case 50: break;
        default: return false;
    }
    const tmapobject* target = IsHexOnMap(x, y) ? MapCell(x, y).occupant : nullptr;
    const auto neighbour = [&object](int32_t d, int32_t steps) {
        // Wraps directions outside 0 to 5: facing 0 with a turn of -2 gives direction 4.
        const auto i = static_cast<size_t>(PositiveMod(d, 6));
        return HexPos{object.x + steps * HexDx[i], object.y + steps * HexDy[i]};
    };
    if (object.kind == ObjectKind::Human) {
        if (IsTiger(&object)) {
            // Covers four of the six neighbours: facing 0, these are directions 4, 5, 0 and 1.
            // Direction 2 only makes the tiger turn around, with false as the answer for this
            // call, and direction 3 is not tested.
            for (int32_t i = -2; i <= 1; ++i) {
                const HexPos n = neighbour(object.dir + i, 1);
                if (ReachesHex(n.x, n.y, x, y, target)) return true;
            }
            const HexPos behind = neighbour(object.dir + 2, 1);
            if (ReachesHex(behind.x, behind.y, x, y, target) && (object.activity == 0 || object.activity == 9)) {
                TurnAround(object);
                object.activityValue2 = 1;
            }
            return false;
        }
        if (object.x == x && object.y == y) return true;
        for (int32_t d = 0; d < 6; ++d) {
            const HexPos n = neighbour(d, 1);
            if (ReachesHex(n.x, n.y, x, y, target)) return true;
        }
        return false;
    }
    if (object.kind != ObjectKind::Vehicle) return false;
    if (IsMastodon(&object)) {
        // Only the hex two steps ahead counts, neither the nearer one nor its own.
        const HexPos ahead = neighbour(object.dir, 2);
        return ReachesHex(ahead.x, ahead.y, x, y, target);
    }
    if (object.x == x && object.y == y) return true;
    const HexPos ahead = neighbour(object.dir, 1);
    if (object.shotKind == ClearingShotKind) {
        // Tests the three hexes beyond the one ahead, in the facing direction and one to either
        // side of it. A match by position is enough, so an empty hex can be reached.
        for (int32_t i = -1; i <= 1; ++i) {
            const auto j = static_cast<size_t>(PositiveMod(object.dir + i, 6));
            if (ReachesHex(ahead.x + HexDx[j], ahead.y + HexDy[j], x, y, target)) return true;
        }
        return false;
    }
    // For other shot kinds the hex must hold the target, so an empty hex is never reached from
    // here on. The area is the hex ahead and its six neighbours.
    if (HoldsTarget(ahead.x, ahead.y, target)) return true;
    for (size_t j = 0; j < 6; ++j) {
        if (HoldsTarget(ahead.x + HexDx[j], ahead.y + HexDy[j], target)) return true;
    }
    return false;
}

tclovek* NearestHumanOfSide(int32_t x, int32_t y, int32_t side) {
    tclovek* best = nullptr;
    int32_t bestDistance = 0;
    for (tmapobject& o : TableObjects()) {
        auto* h = As<tclovek>(&o);
        if (h == nullptr || !h->placed || h->side != side || h->sight <= 0 || h->container) continue;
        const int32_t d = HexDistance(h->x, h->y, x, y);
        if (d >= SpeakerSearchDistance || !CanSeeHex(*h, x, y, 0)) continue;
        // The strict comparison keeps the first human in table order when two are equally near.
        if (best == nullptr || d < bestDistance) {
            best = h;
            bestDistance = d;
        }
    }
    return best;
}

tenvelement* EnvironmentAhead(const tmapobject* vehicle) {
    const auto* v = As<tvehicle>(vehicle);
    if (v == nullptr) return nullptr;
    const auto f = static_cast<size_t>(PositiveMod(v->dir, 6));
    // The same three hexes the clearing shot reaches in IsTargetInReach; the first element found,
    // from dir - 1 to dir + 1, is the answer.
    for (int32_t i = -1; i <= 1; ++i) {
        const auto j = static_cast<size_t>(PositiveMod(v->dir + i, 6));
        const int32_t hx = v->x + HexDx[f] + HexDx[j];
        const int32_t hy = v->y + HexDy[f] + HexDy[j];
        if (IsHexOnMap(hx, hy) && MapCell(hx, hy).element != nullptr) return MapCell(hx, hy).element;
    }
    return nullptr;
}

tenvelement* PickEnvironmentInRange(const tmapobject* vehicle, int32_t n) {
    const auto* v = As<tvehicle>(vehicle);
    if (v == nullptr || n <= 1) return nullptr;
    tenvelement* picked = nullptr;
    // Nearer rings are tried first and the search ends with the ring that gave a pick. The result
    // can be null even with destroyable elements in range, when no draw succeeds.
    for (int32_t r = 2; r <= n && picked == nullptr; ++r) {
        WalkRing(v->x, v->y, r, [&](int32_t hx, int32_t hy, int32_t, int32_t) {
            // The callback does not end the walk, so after a pick the remaining hexes are passed
            // over without further draws.
            if (picked != nullptr || !IsHexOnMap(hx, hy)) return;
            tenvelement* e = MapCell(hx, hy).element;
            // Tested before the draw, so only destroyable elements use up a random number.
            // Swapping the two would shift the later draws of the stream.
            if (!IsDestroyableElement(e)) return;
            if (core::DrawRandomStream(core::RandomStreamOf::WorldPlacement, 100) > 70) picked = e;
        });
    }
    return picked;
}

}  // namespace world
