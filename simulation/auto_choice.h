// The automatic target choice: a unit without a player order paints the goals of every task within reach into one
// goal map, and the choice notes which order letter and object it would take up where it stands.
//
// The choice is scratch of one goal set-up: every automatic set-up sets it anew and order execution reads it right
// after the search, so it is neither game state nor saved.
#pragma once

#include <cstdint>

#include "simulation/path_search.h"
#include "world/object_records.h"
#include "world/object_ref.h"

namespace sim {

// The order letter chosen (' ' none) and its object (none for the retreat '{').
extern char AutoChoiceLetter;
extern world::ObjectRef AutoChoiceObject;
// The lowest goal byte at the unit's own position seen so far.
extern int32_t AutoChoiceValue;
// The best target a human can fire at from where it stands, and its cost.
extern int32_t AutoAttackCost;
extern world::ObjectRef AutoAttackObject;
// The reach of the automatic search in hexes, for work and for attacks.
extern int32_t WorkRadius;
extern int32_t AttackRadius;

// The automatic goals of a walker (head order '/', '^' or '~') and of a vehicle (head order '^' or '~').
void ChooseHumanTarget(tpathsearch& search, world::tclovek& human);
void ChooseVehicleTarget(tpathsearch& search, world::tvehicle& vehicle, bool twoMode);

}  // namespace sim
