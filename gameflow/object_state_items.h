// The items of an object's GAME_STATE: the common part every kind but the crate carries, the kind's own part
// (opened by the kind keyword and indented), and the crate's pool. Every item is described once, in a table: its
// keyword, the kinds that carry it, when it is written and the record fields its values come from, in file order.
// The writer writes the values of each field and the reader puts each value back into the same field, so a file
// read into a fresh object gives the object the writer saw. What the reader adds to that (an object between two
// hexes occupying both, pixel values scaled to this edition, ticks turned to this game's clock, references
// resolved once the whole file is read) is said with the item.
#pragma once

#include <cstdint>

#include "gameflow/game_state_file.h"
#include "world/object_records.h"
#include "world/order_queue.h"

namespace flow {

// Every item of the object's game state in file order, between GAME_STATE and END_OF_GAME_STATE.
void WriteObjectStateItems(GsWriteContext& context, const world::tmapobject& object);
// The kind parts alone: the kind keyword, then its items indented.
void WriteHumanState(GsWriteContext& context, const world::tclovek& human);
void WriteVehicleState(GsWriteContext& context, const world::tvehicle& vehicle);
void WriteBuildingState(GsWriteContext& context, const world::tbuilding& building);
// The one item of the keyword, from the common items or the object's kind part, when the object's state asks for it
// (an item kept on the line of another is written on its own line).
void WriteObjectStateItem(GsWriteContext& context, const world::tmapobject& object, uint8_t keyword);
// One TASK entry: the letter, the place and the target's number, PARAMS when either is set, PATROL, an empty line.
void WriteOrder(GsWriteContext& context, const world::OrderNode& order);

// One item of GAME_STATE, its keyword read. A keyword that the object's kind does not carry is an unexpected
// keyword; the layouts that a count chooses raise their own errors ("Load hits error." and the like).
void ReadObjectStateItem(GsLoadContext& context, world::tmapobject& object, uint8_t keyword);

}  // namespace flow
