// The goal maps: before every search the goal set-up resets the search record and paints, from the head order, which
// hexes end the path (goal byte 0), which count as approximate goals and with what byte, where the distance estimate
// aims and with what weight; then it pushes the start (the object's hex, cost 0, no move).
//
// A painter that "lowers" writes a byte only when it is below the one there; one that "sets" writes it regardless.
// Hexes off the map are passed over. In the vehicle layouts a painter of a whole hex marks every facing.
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"
#include "world/shape.h"

namespace sim {

// The walkers' set-up (`unitSize` 1 and 2), by the letter of the head order. The automatic letters ('/', '^', '~')
// leave the reset to the painters of the automatic choice and push the start only when one painted a goal. An order
// with a target gets the target's hex as its own first.
void SetUpWalkerGoals(tpathsearch& search, world::tmapobject& object);

// The hex the search's estimate of the rest of a way aims at, and the weight of that estimate.
inline void AimAt(tpathsearch& search, int32_t x, int32_t y, int32_t weight) {
    search.goalX = x;
    search.goalY = y;
    search.heuristicWeight = weight;
}

// The hex itself gets 0. When a walker cannot stand there (impassable, or a standing occupant), the rings r = 1 ..
// `SUBST_TARGET_COUNT` around it are lowered to r x `SUBST_TARGET_INCR` while that is below 255.
void PaintHexGoal(tpathsearch& search, const world::tmapobject& object, int32_t x, int32_t y);
// The substitute rings of PaintHexGoal around (x, y).
void PaintSubstituteRings(tpathsearch& search, int32_t x, int32_t y);
// Every hex of map area n (1 .. the number of areas) gets 0.
void PaintAreaGoal(tpathsearch& search, int32_t n);
void PaintExactHex(tpathsearch& search, int32_t x, int32_t y);
// The six neighbours of (x, y) are lowered to `value`; the first form also marks the goal map prepared.
void PaintNeighbourGoals(tpathsearch& search, int32_t x, int32_t y, int32_t value);
void PaintAdjacentGoals(tpathsearch& search, int32_t x, int32_t y, int32_t value);
// The ring around a building is lowered to `value`, its entrances to `value` + 10.
void PaintBuildingRing(tpathsearch& search, const world::tbuilding& building, int32_t value);
// The entrances (the ring when it has none) that a walker can enter or that a unit holds get 0; when none does, the
// substitute rings around the building's hex.
void PaintEntranceGoals(tpathsearch& search, const world::tmapobject& object, const world::tbuilding& building);
// The hexes next to the target's body are lowered to `value`; a human inside a vehicle or building stands for it.
void PaintAroundObject(tpathsearch& search, const world::tmapobject& target, int32_t value);
// The rings 1 to 8 around the target get 0, ring 9 gets 10.
void PaintNearTarget(tpathsearch& search, const world::tmapobject& target);
// A flee: the place gets 250 and its rings r = 1 .. `rings` 230 - 20 (r - 1), at least 1, so the outermost ring
// reached cheaply wins.
void PaintFleePlace(tpathsearch& search, int32_t x, int32_t y, int32_t rings);
// The hex behind a vehicle (two steps, three for `unitSize` 4) gets 0, the hexes beside it 50.
void PaintBehindVehicle(tpathsearch& search, const world::tmapobject& vehicle);
// The six hexes at the corners of a vehicle's body get 0.
void PaintVehicleCorners(tpathsearch& search, const world::tmapobject& vehicle);

// ---- The vehicles' painters. A vehicle's goal is a hex at a facing; whatever marks a facing 0..5 marks facing 6
// (any facing, what states beyond the facing depth read) with the same rule. The painters that lead a vehicle close
// to its goal make the search model the facing all the way when WantsFullFacing says so.

// The hex at every facing; when the vehicle cannot stand there (impassable, or occupants that are not all moving)
// also the substitute rings.
void PaintVehicleHexGoal(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y);
// The hexes two steps from the target's body (its own hexes and those next to them) are lowered to `value`.
void PaintVehicleAroundObject(tpathsearch& search, const world::tmapobject& target, int32_t value);
// A flee: the place gets 250; its rings r = 1 .. `rings` + 1 (+ 2 for a vehicle larger than `unitSize` 3) are
// lowered to 250 - 20 r, at least 1, each hex at the facing that its ring side runs in.
void PaintVehicleFleePlace(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t rings);
// Around (x, y), one step away for `unitSize` 3 and two for larger vehicles, each hex at the facing pointing away.
void PaintFacingRing(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value);
// The facing rings of the entrances that a walker could step on.
void PaintVehicleEntranceGoals(tpathsearch& search, const world::tvehicle& vehicle, const world::tbuilding& building);
// The places to stand facing away from (x, y): straight out beyond the facing ring, and 10 worse beside it.
void PaintApproachHex(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value);
// Two hexes from (x, y), facing it.
void PaintFaceTarget(tpathsearch& search, const world::tvehicle& vehicle, int32_t x, int32_t y, int32_t value);
// Four hexes ahead of the other vehicle facing it, and four (five for `unitSize` 4) ahead facing as it does.
void PaintDockingGoal(tpathsearch& search, const world::tvehicle& vehicle, const world::tmapobject& other,
                      int32_t value);
// Where the vehicle stands to work on the target: around a vehicle by its size, along the outer ring of a building
// facing it, around a human or a crate.
void PaintWorkPositions(tpathsearch& search, const world::tvehicle& vehicle, const world::tmapobject* target,
                        int32_t value);

// The goals of a unit making way for a mover, of a building site and of a retreat from a threat (an object, or the
// hex when there is none).
void PaintMakeWayGoals(tpathsearch& search, world::tmapobject& object);
void PaintBuildOrderSite(tpathsearch& search, world::tmapobject& object);
// The places to build from around a footprint at (x, y): a walker on the ring next to it (the search reset first
// when nothing is marked yet); a vehicle two rings out (`unitSize` 3) or three, facing the footprint, where its body
// as it stands now keeps off the footprint.
void PaintBuildSite(tpathsearch& search, const world::tmapobject& object, const world::tshape& footprint, int32_t x,
                    int32_t y, int32_t value);
void PaintRetreatGoal(tpathsearch& search, world::tmapobject& object, world::tmapobject* threat, int32_t x, int32_t y);

}  // namespace sim
