/*
 * Turns a carrier's cargo work into goals on the search map: crates to fetch and depots to unload
 * at. PaintCargoGoals serves an order, trying ChooseCrate first and going on to ChooseDepot when
 * the carrier holds something and has no crate to go for. Both choosers filter their candidates,
 * have the fitting ones painted and return the nearest. PaintCrateGoal and PaintDepotGoal keep a
 * fixed order: refusals, ResetGoalsOnce, the goals, then NoteCandidate, which reads the goal byte
 * just painted under the unit.
 */
#include "simulation/cargo_goals.h"

#include <algorithm>
#include <climits>

#include "simulation/auto_target.h"
#include "simulation/goal_maps.h"
#include "world/activity_codes.h"
#include "world/cargo_drops.h"
#include "world/carriers.h"
#include "world/game_state.h"
#include "world/hex_geometry.h"
#include "world/map_grid.h"
#include "world/object_predicates.h"
#include "world/object_table.h"
#include "world/step_costs.h"

namespace sim {
// The helpers keep to a namespace of their own: they are built together with the other painters.
namespace cargo_goals {
namespace {

using world::tbuilding;
using world::tcrate;
using world::tmapobject;

// Highest value a crate goal gets. With the plan flag a crate 20 hexes from the asked hex would
// score 0 + 15 * 20 = 300 and is painted at 250.
constexpr int32_t CrateGoalCap = 250;
// A carrier looks at crates this far from the asked hex, and with its plan flag at those this near itself.
constexpr int32_t CrateReach = 12;
constexpr int32_t NearCrateReach = 8;
constexpr int32_t PlanPerHex = 15;
constexpr int32_t DepotReach = 50;
// Lowest number of lives accepted: a depot with 250 is refused, one with 251 is taken.
constexpr int32_t DepotLives = 251;
// Room asked of CanCarryMore per unit of a crate's amount, so an amount of 3 needs room for 30.
constexpr int32_t OneLoad = 10;

bool IsArtefact(const tcrate& crate) {
    return crate.material == world::Material::Artefact;
}

bool TeamSeesHex(const tmapobject& unit, int32_t x, int32_t y) {
    // Hex and side are checked before they index a table; a failed check counts as not seen.
    if (!world::IsHexOnMap(x, y) || !world::IsSideNumber(unit.side)) return false;
    const int32_t team = world::SideTeam[unit.side];
    return world::IsSideNumber(team) && world::MapCell(x, y).vision[static_cast<size_t>(team)] > 0;
}

bool HexHoldsCrate(int32_t x, int32_t y) {
    return world::As<tcrate>(world::OccupantAt(x, y)) != nullptr;
}

// Calls f for every crate: those of the table in number order, then those made during play in list order.
template <class F>
void ForEachCrate(F&& f) {
    for (tmapobject& o : world::TableObjects()) {
        if (tcrate* crate = world::As<tcrate>(&o)) f(*crate);
    }
    for (tmapobject* o : world::OffTableObjects()) {
        if (tcrate* crate = world::As<tcrate>(o)) f(*crate);
    }
}

// One search for crates: the painted crate nearest the asked hex and how many were painted.
struct CrateSearch {
    tpathsearch& search;
    tmapobject& u;
    int32_t value;
    bool planFlag;
    // Keeps the material of the order while `material` may be cleared for a second pass, so that a
    // widened search still does not take in crates merely near the carrier.
    uint8_t askedMaterial;
    uint8_t material;
    bool seen;
    int32_t x;
    int32_t y;
    tcrate* nearest = nullptr;
    int32_t nearestDistance = INT_MAX;
    int32_t painted = 0;

    void Found(tcrate& k) {
        ++painted;
        const int32_t d1 = world::HexDistance(k.x, k.y, x, y);
        // Strictly nearer, so of two crates at the same distance the one met first stays the
        // result.
        if (d1 < nearestDistance) {
            nearest = &k;
            nearestDistance = d1;
        }
    }

    void ScoreCrate(tcrate& k) {
        // Material 0 lets through everything but the artefact; an artefact gets past this line
        // only when its own material is sought.
        if (k.material != material && (material != 0 || IsArtefact(k))) return;
        const int32_t d1 = world::HexDistance(k.x, k.y, x, y);
        if (planFlag) {
            // With a material given, the asked hex must itself be seen; with 0 it need not be, as
            // Pass has already checked that the crate is on a seen hex.
            const bool nearAsked = d1 <= CrateReach && (seen || material == 0);
            // The path test walks hexes one by one, so it stands last, behind the cheap distance
            // test.
            const bool nearCarrier = askedMaterial == 0 && world::HexDistance(k.x, k.y, u.x, u.y) <= NearCrateReach &&
                                     RectPathClear(u, u.x, u.y, k.x, k.y);
            // Distance from the asked hex makes a goal dearer: at `value` 0 a crate 4 hexes away
            // is painted at 60, one 12 away at 180.
            if ((nearAsked || nearCarrier) && PaintCrateGoal(search, u, k, value + PlanPerHex * d1)) Found(k);
        } else if (!IsArtefact(k) && d1 <= CrateReach && PaintCrateGoal(search, u, k, value)) {
            Found(k);
        }
    }

    void Pass() {
        // A suitable crate found here settles the pass: it is painted at the plain value and no
        // other crate is scored. The material is compared again because the crate returned may be
        // of another one.
        tcrate* n = world::FindCrateNearby(&u, material);
        if (n == nullptr || (material != 0 && n->material != material)) {
            ForEachCrate([&](tcrate& k) {
                if (k.appearTick() <= world::CurrentTick && TeamSeesHex(u, k.x, k.y)) ScoreCrate(k);
            });
        } else if (PaintCrateGoal(search, u, *n, value)) {
            Found(*n);
        }
    }
};

// A depot the carrier may unload at: of its side, on the map, not the one it fetched its load from, standing and
// finished. A depot that uses material itself takes only other material, and one that uses any takes nothing.
bool TakesLoadOf(const tmapobject& u, const tbuilding& b) {
    if (b.side != u.side || !b.placed || !world::IsDepotKind(&b) || u.transport.get() == &b) return false;
    if (b.lives < DepotLives || world::IsUnderConstruction(&b)) return false;
    if (b.transport.get() == nullptr) return true;
    if (b.buildingMaterial == world::Material::AnyOfThree) return false;
    // One carried material that differs from the depot's own is enough, so a mixed load also
    // passes.
    for (int32_t m = world::Material::Cans; m <= world::Material::Aldurite; ++m) {
        if (m != b.buildingMaterial && world::HasCargoOf(&u, m)) return true;
    }
    return false;
}

bool WalkClear(const tmapobject& u, int32_t x, int32_t y) {
    return world::IsHexOnMap(x, y) && world::MoveCostFor(&u, x, y, 0) > 0;
}

// The row y from column x1 to x2 and the column x from row y1 to y2; each walked only when its end lies beyond its
// start.
bool RowClear(const tmapobject& u, int32_t y, int32_t x1, int32_t x2) {
    // Both ends are tested: from 5 to 8 the columns 5, 6, 7 and 8. From 8 to 5 the condition fails
    // at once and the row counts as clear.
    for (int32_t x = x1; x2 > x1 && x <= x2; ++x) {
        if (!WalkClear(u, x, y)) return false;
    }
    return true;
}
bool ColumnClear(const tmapobject& u, int32_t x, int32_t y1, int32_t y2) {
    for (int32_t y = y1; y2 > y1 && y <= y2; ++y) {
        if (!WalkClear(u, x, y)) return false;
    }
    return true;
}

}  // namespace
}  // namespace cargo_goals

using namespace cargo_goals;

bool RectPathClear(const world::tmapobject& unit, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The two ways round the rectangle: by the corner (x2, y1) first, and by (x1, y2) only if that
    // one is blocked.
    const bool first = RowClear(unit, y1, x1, x2) && ColumnClear(unit, x2, y1, y2);
    return first || (ColumnClear(unit, x1, y1, y2) && RowClear(unit, y2, x1, x2));
}

void PaintCargoGoals(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, bool flag, bool planFlag,
                     uint8_t material, int32_t x, int32_t y) {
    bool found = false;
    bool wantsCrates = false;
    if (world::CanCarryMore(&carrier, OneLoad)) {
        if (const world::tcrate* k = ChooseCrate(search, carrier, crate, 0, planFlag, material, x, y)) {
            found = true;
            search.goalX = k->x;
            search.goalY = k->y;
        } else {
            search.goalX = x;
            search.goalY = y;
            // With no crate found the carrier heads for the asked hex; if that is on the map and
            // crates are wanted there, the depots below are held back while it still has room.
            wantsCrates = world::IsHexOnMap(x, y) && !flag;
        }
    }
    if (!world::IsCarrying(&carrier, true)) return;
    // Past this point the carrier is full, or no crate was found and none is awaited at the hex,
    // so the depot may replace the goal hex set above.
    if ((found || wantsCrates) && world::CanCarryMore(&carrier, OneLoad)) return;
    if (const world::tbuilding* depot = ChooseDepot(search, carrier, nullptr)) {
        search.goalX = depot->x;
        search.goalY = depot->y;
    }
}

world::tcrate* ChooseCrate(tpathsearch& search, world::tmapobject& carrier, world::tcrate* crate, int32_t value,
                           bool planFlag, uint8_t material, int32_t x, int32_t y) {
    const bool seen = TeamSeesHex(carrier, x, y);
    if (!world::CanCarryCargo(&carrier)) return nullptr;
    if (crate != nullptr && (crate->material == material || (material == 0 && !IsArtefact(*crate)))) {
        PaintCrateGoal(search, carrier, *crate, value);
        return crate;
    }
    CrateSearch s{search, carrier, value, planFlag, material, material, seen, x, y};
    s.Pass();
    // Nothing of the material to fetch, but a crate on the asked hex: any material will do.
    if (s.painted <= 1 && s.material != 0 && seen && HexHoldsCrate(x, y)) {
        // The second pass adds to the goals and the nearest crate of the first. A crate on the
        // asked hex has distance 0, so once painted it displaces any farther one.
        s.material = 0;
        s.Pass();
    }
    return s.nearest;
}

bool PaintCrateGoal(tpathsearch& search, world::tmapobject& carrier, world::tcrate& crate, int32_t value) {
    // The id test comes first so that a carrier numbered 0 or less is never matched against the
    // reservation.
    if (!carrier.planFlag && carrier.id > 0 && crate.reservedBy() == static_cast<uint32_t>(carrier.id)) return false;
    if (IsArtefact(crate) && !world::CanPickUpMaterial(&carrier)) return false;
    // Room is measured by the crate standing on the hex, which need not be the one passed in.
    const world::tcrate* onHex = world::As<world::tcrate>(world::OccupantAt(crate.x, crate.y));
    if (onHex != nullptr && IsArtefact(*onHex) && !world::CanCarryMore(&carrier, onHex->amount() * OneLoad))
        return false;
    const int32_t a = std::min(value, CrateGoalCap);
    // The reset waits until all refusals are past, so a refused crate leaves the map as it was.
    ResetGoalsOnce(search, carrier);
    if (world::tvehicle* vehicle = world::As<world::tvehicle>(&carrier)) {
        PaintApproachHex(search, *vehicle, crate.x, crate.y, a);
    } else {
        PaintNeighbourGoals(search, crate.x, crate.y, a);
    }
    NoteCandidate(search, carrier, 'C', &crate);
    return true;
}

void PaintDepotGoal(tpathsearch& search, world::tmapobject& carrier, world::tbuilding& building) {
    if (world::tvehicle* vehicle = world::As<world::tvehicle>(&carrier)) {
        // Leaves before the reset, so a vehicle of another size changes nothing on the map.
        if (vehicle->unitSize != 3 && vehicle->unitSize != 4) return;
        ResetGoalsOnce(search, carrier);
        PaintVehicleEntranceGoals(search, *vehicle, building);
    } else {
        ResetGoalsOnce(search, carrier);
        PaintEntranceGoals(search, carrier, building);
    }
    NoteCandidate(search, carrier, 'v', &building);
}

world::tbuilding* ChooseDepot(tpathsearch& search, world::tmapobject& carrier, world::tbuilding* building) {
    if (building != nullptr && !world::IsUnderConstruction(building)) {
        PaintDepotGoal(search, carrier, *building);
        return building;
    }
    world::tbuilding* nearest = nullptr;
    int32_t nearestDistance = INT_MAX;
    for (world::tmapobject& o : world::TableObjects()) {
        world::tbuilding* b = world::As<world::tbuilding>(&o);
        if (b == nullptr || !TakesLoadOf(carrier, *b)) continue;
        const int32_t d = world::ObjectDistance(carrier, *b);
        // The distance limit comes before painting, so depots beyond 50 hexes get no goals unless
        // the plan flag is set.
        if (!carrier.planFlag && d > DepotReach) continue;
        PaintDepotGoal(search, carrier, *b);
        if (d < nearestDistance) {
            nearest = b;
            nearestDistance = d;
        }
    }
    return nearest;
}

}  // namespace sim
