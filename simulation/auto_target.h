// The pieces of the automatic target choice that its painters share: the tasks each class type of human takes up on
// its own, the note of the candidate a unit would take where it stands, the reset a painter runs before the first
// goal of a choice, and the weapons that never attack on their own. The choice itself is in auto_choice.h.
#pragma once

#include <cstdint>

#include "simulation/auto_choice.h"
#include "simulation/path_search.h"
#include "world/object_records.h"

namespace sim {

// The base value of each automatic task of a human (lower is preferred), -1 where the task is not taken up: attack
// (`A`), help build (`h`), repair a building (`o`), repair a vehicle (`r`), heal (`l`), pick up a crate (`C`) and
// fetch material for a building that uses it (`<`).
struct AutoTasks {
    int32_t attack = -1;
    int32_t build = -1;
    int32_t repairBuilding = -1;
    int32_t repairVehicle = -1;
    int32_t heal = -1;
    int32_t crate = -1;
    int32_t transport = -1;
};

// The tasks of a class type; none for the class types from 7 on and outside the table.
AutoTasks ClassAutoTasks(int32_t classType);
// The tasks left under a head order: '^' and 'a' keep away from crates, transport and buildings, '/' only repairs
// vehicles; any other letter keeps them all.
AutoTasks TasksUnderOrder(AutoTasks tasks, uint8_t letter);

// Notes the candidate just painted when the goal byte under the unit (for a vehicle at its present facing) is below
// the lowest seen so far in this choice.
void NoteCandidate(tpathsearch& search, const world::tclovek& human, char letter, world::tmapobject* target);
void NoteCandidate(tpathsearch& search, const world::tvehicle& vehicle, char letter, world::tmapobject* target);
// The form by the unit's kind.
void NoteCandidate(tpathsearch& search, const world::tmapobject& unit, char letter, world::tmapobject* target);

// Before the first goal of a choice (`goalMarked` 0): the reset of the unit's kind (a vehicle that changes between
// wheels and tracks gets the two-mode one); the map is marked prepared.
void ResetGoalsOnce(tpathsearch& search, const world::tmapobject& unit);

// A vehicle's weapon that never attacks anything on its own: the non-combat weapons, and weapon 29.
bool NeverAttacksAutomatically(int32_t weapon);

}  // namespace sim
