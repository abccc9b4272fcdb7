// Target choice: what an armed object fires at this tick. Its head order decides first (attack an object or a hex,
// the special attacks of the second and third fire modes, the close-combat blow); then the object it is aiming at;
// a Behemoth's turret follows its carrier; otherwise it keeps its last target or scans the table for the nearest
// enemy on its regular ticks. Also the ranking of attack targets that the scan and the automatic target choice share.
// Main thread only.
#pragma once

#include <cstdint>

#include "world/object_records.h"

namespace sim {

// The scan's reach in hexes, and the score every candidate must beat.
inline constexpr int32_t TargetScanRadius = 37;
inline constexpr int32_t TargetScanStartScore = 100000;
// The scan cadences: every 8th tick (by object number) without a target, every 10th with one.
inline constexpr int32_t ScanPeriodWithoutTarget = 8;
inline constexpr int32_t ScanPeriodWithTarget = 10;

// Sets the shooter's `fireTarget` (or `fireX`, `fireY`), `fireMode` and `fireTargetId` for this tick; `force`
// searches for the nearest target at once instead of on the regular ticks.
void ChooseTarget(world::tmapobject& shooter, bool force);

// The candidate of the object table with the lowest AttackApproachCost that is placed, seen by the shooter's team,
// no human inside a container, an enemy or marked for the shooter's side, within 37 hexes, not hiding, and that
// CanFireAt accepts. Among equal scores the lowest object number wins. Nil when none.
// The scan reads the team's target candidates near the shooter (world/target_candidates.h).
world::tmapobject* FindNearestTarget(world::tmapobject& shooter);
// The same scan as a walk over the whole object table in number order: the plain form FindNearestTarget must agree
// with.
world::tmapobject* FindNearestTargetByTable(world::tmapobject& shooter);

// The ranking of t as a target of u, lower first: -1 when t is no target. A human ranks by its importance, 250 more
// while badly hurt or asleep; a fit vehicle 70 when armed, 220 when not; a fit defence building 120 while manned (a
// turret while it belongs to a base); any other fit building 200 while manned. A side mark of t for u's side of 0 or
// more takes the place of that ranking, one below -1 makes t no target, unless u's group task attacks and t is
// badly hurt (finishing off humans aside). The hex distance is added to any ranking.
int32_t AttackApproachCost(const world::tmapobject& u, const world::tmapobject& t);

// What the scans have done since the counts were last cleared, for the benchmarks: the scans run, the table slots they
// walked and the candidates that reached the reach test. Not game state.
struct TargetScanStats {
    int64_t scans = 0;
    int64_t examined = 0;
    int64_t reachTests = 0;
    // While the check is on: the scans compared with the table walk, and those that chose another object.
    int64_t checked = 0;
    int64_t disagreements = 0;
};
const TargetScanStats& TargetScanCounts();
void ClearTargetScanCounts();
// Turns on or off a check of every scan against FindNearestTargetByTable (a scan whose reach test turns the shooter
// excepted), counted in TargetScanCounts; for tests, off by default.
void SetTargetScanCheck(bool on);

}  // namespace sim
