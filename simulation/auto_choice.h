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
// Puts the choice's scratch back to its start values (the simulation's reset does).
void ResetAutoChoice();

// The automatic goals of a walker (head order '/', '^' or '~'). Its class type's tasks paint every candidate in
// reach: the firing positions of the enemies its team sees (within AttackRadius), friends by their need, building
// sites, repairs, buildings to fetch material for (within WorkRadius and a little more), then crates or depots. A
// unit that would sooner fire from where it stands, or one that must not go hunting (wounded, or a non-soldier that
// its side lets run, of the player or in a multiplayer game), takes its best target at hand (`immediateTarget`); a
// unit attacked by another side while its side lets it run counts every task 100 times and, badly hurt or with
// nothing to do, retreats (`{`) once per attack.
void ChooseHumanTarget(tpathsearch& search, world::tclovek& human);
// The automatic goals of a vehicle (head order '^' or '~'), the first that applies: a damaged vehicle's retreat;
// a carrier's cargo and the buildings that use material; an armed vehicle's targets; a crane's building sites and
// damaged buildings.
void ChooseVehicleTarget(tpathsearch& search, world::tvehicle& vehicle, bool twoMode);

}  // namespace sim
