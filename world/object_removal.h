// Removing an object from the battlefield and clearing the whole world. Removal undoes what creation and play
// attached to the object: it keeps a record of a dead character of the player's side, ends its links, clears the
// references other objects hold to it, puts the humans inside a building out around it, drops a carried artefact as
// a crate, takes the object off the map and frees its record. Removal asked during the object's own tick is only
// noted (DeferredRemovalId) and done by the per-tick pass when the tick ends. Main thread only.
#pragma once

#include "world/object_records.h"

namespace world {

// The object numbers stop here: a dead-character record needs a free number below it.
inline constexpr int32_t DeadRecordNumberLimit = 2000;
// The text that heads the log entry of a character of the player's side who died (the text, ": ", the name).
inline constexpr int32_t DeadCharacterText = 385;
inline constexpr uint8_t DeadCharacterLogKind = 11;
// Lives a human loses when the building it is inside goes.
inline constexpr int32_t PutOutOfBuildingDamage = 200;

// Removes the object. With keepRecord a human that dies while a game runs leaves a dead-character record (of
// PlayerSide; in a multiplayer game another side's human uses up one object number instead, as its own machine makes
// the record there). Nested removals (occupants, turrets, a mason, the target of activity 52) go through here too.
// Raises nothing of its own.
void RemoveGameObject(tmapobject& object, bool keepRecord);

// A dead-character record of the human under number ObjectCount + 1, never placed, with `noStop` the human's number
// and a shaded copy of its portrait; nil when ObjectCount has reached DeadRecordNumberLimit.
tclovek* KeepDeadCharacter(const tclovek& human);

// The values a human's creation works out that a dead-character record does not keep (its size, damage, ranges, work
// rate and step-animation flag), back to those KeepDeadCharacter leaves: a saved game's dead record made again by the
// creation is then the record the game held.
void ClearDeadCharacterDerivedValues(tclovek& record);

// Empties the world at the end of a mission: the ground spots, every corpse, every object of the table (lower
// numbers first) and off it, every environment element and battle flag; ObjectCount 0, the base and pool lists
// emptied, and the map grid freed. Makes no dead-character records once GameRunning has been cleared.
void ClearWorld();

}  // namespace world
