// The objects of a game-state file: NEW_UNITS holds one UNIT entry per object, the objects of the table in table
// order, then those kept off the table in list order. An entry is
//   UNIT number
//     kind keyword (HUMAN, VEHICLE, BUILDING or CRATE)
//     DEFINITION ... END_OF_DEFINITION   what the object is: the values of its creation record
//     GAME_STATE ... END_OF_GAME_STATE   what it is doing
// The reader makes each object from its definition through the creation check and the creation of its kind, with
// the number the file gives, and then reads its game state into it.
#pragma once

#include <cstdint>

#include "gameflow/game_state_file.h"
#include "world/object_records.h"

namespace flow {

// NEW_UNITS with every object of the table and off it, END_OF_NEW_UNITS.
void WriteObjectsSection(GsWriteContext& context);
// One UNIT entry.
void WriteObject(GsWriteContext& context, const world::tmapobject& object);
// The kind parts of DEFINITION: the kind keyword on a line of its own, then its items indented.
void WriteHumanDefinition(GsWriteContext& context, const world::tclovek& human);
void WriteVehicleDefinition(GsWriteContext& context, const world::tvehicle& vehicle);
void WriteBuildingDefinition(GsWriteContext& context, const world::tbuilding& building);
void WriteCrateDefinition(GsWriteContext& context, const world::tcrate& crate);
// GAME_STATE ... END_OF_GAME_STATE of the object.
void WriteObjectState(GsWriteContext& context, const world::tmapobject& object);

// After the keyword NEW_UNITS: builds the screen sectors when there are none (loading status 428), shows loading
// status 426, empties the 2000 slots of the table, then reads the UNIT entries up to END_OF_NEW_UNITS. An entry
// whose kind word is none of the four is passed over in the text form, up to the next UNIT or END_OF_NEW_UNITS; the
// binary form has nothing to pass over by, and the word is an unexpected keyword.
void ReadObjectsSection(GsLoadContext& context);

// After the entry's kind keyword (kind 1..4): DEFINITION up to END_OF_DEFINITION, then the object of the given
// number made by its kind after its creation check. Nil when the check refuses it or the numbering gives it no
// number; in a saved game that is an error, "Unit n cannot be made again: " and the check's reason.
// A saved game holds what the game had, so its placements are those of the running game: a placed human whose hex
// holds an object is made off the map (madeOffMap is set; its state must put it inside a vehicle or building), and a
// vehicle needs only its own hex on the map and free, its driver coming from its state. A mission's map goes
// through the creation checks as a script's creations do. A value that picks a rules entry or a table slot and lies
// outside its range raises "Value v out of range lo..hi for KEYWORD" where it stands in the file, before anything is
// made.
world::tmapobject* ReadObjectDefinition(GsLoadContext& context, int32_t number, uint8_t kind,
                                        bool* madeOffMap = nullptr);

// DEFINITION up to END_OF_DEFINITION of a building, made outside the table and off the map (no number, not
// placed), with the type mapping and the direction rule of the other definitions; the caller owns it.
world::tbuilding* ReadDetachedBuildingDefinition(GsLoadContext& context);

// GAME_STATE up to END_OF_GAME_STATE into the object; a vehicle's driver lock is reset first. For an object whose
// creation failed (nil) the game state is read into a scratch record of the kind and dropped once the references
// of the file are resolved. True when the state held INSIDE (a human inside a vehicle or building).
bool ReadObjectState(GsLoadContext& context, world::tmapobject* object, uint8_t kind);

// The last step of a load, with GameStateLoading cleared: every placed human outside a vehicle or building is put on
// the map; the derived values of every human, vehicle (and its part palettes) and building are computed again; then
// the bases, the factory extensions and the vision (world::RecomputeAfterLoad).
void FinishObjectsAfterLoad();

}  // namespace flow
